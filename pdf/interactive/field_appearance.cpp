#include "pdf/interactive/field_appearance.h"

#include <cmath>
#include <utility>

#include "pdf/core/catalog.h"
#include "pdf/core/gt_methods.h"
#include "pdf/core/pd_document.h"
#include "pdf/core/streams.h"
#include "pdf/fonts/font_processor.h"
#include "pdf/fonts/pd_8bit_font.h"
#include "pdf/interactive/form_fields.h"
#include "pdf/pages/new_object.h"
#include "pdf/pages/page.h"
#include "platform/gdi/font_engine.h"
#include "platform/gdi/font_face.h"
#include "platform/gdi/screen.h"
#include "platform/rtl/codepage.h"

namespace pdf {

namespace {

using gtMethods::FloatToPDFStr;

TgtPDDictionary* AsDict(TgtPDBaseObject* o) { return o && o->IsDict() ? static_cast<TgtPDDictionary*>(o) : nullptr; }

std::string N(double v) { return FloatToPDFStr(v); }
std::string I(double v) { return std::to_string(std::llround(v)); }

// Three components for "rg" and "RG": gray and RGB as kept, CMYK turned
// into RGB (four operands would make the operator fail).
std::array<double, 3> Rgb(const TgtPDColorValue& c) {
  if (c.ColorSpace == DeviceCMYK) {
    const double k = 1 - c.Value[3];
    return {(1 - c.Value[0]) * k, (1 - c.Value[1]) * k, (1 - c.Value[2]) * k};
  }
  return {c.Value[0], c.Value[1], c.Value[2]};
}

std::string Components(const std::array<double, 3>& c) { return N(c[0]) + " " + N(c[1]) + " " + N(c[2]); }

// The colour, or white when its first three components are all 0.
std::array<double, 3> OrWhite(const TgtPDColorValue& c) {
  if (c.Value[0] != 0 || c.Value[1] != 0 || c.Value[2] != 0) return Rgb(c);
  return {1, 1, 1};
}

std::string FontRgb(graphics::Color c) {
  return gtMethods::RGBToPDFColorStr(graphics::GetRValue(c), graphics::GetGValue(c), graphics::GetBValue(c));
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur += c;
    }
  }
  if (!cur.empty() || lines.empty()) lines.push_back(cur);
  return lines;
}

std::unique_ptr<TgtPDArray> Numbers(TgtPDBaseDoc* base, std::initializer_list<double> values) {
  auto a = std::make_unique<TgtPDArray>(base);
  for (double v : values) {
    if (v == std::floor(v) && std::fabs(v) < 1e15)
      a->Add(std::make_unique<TgtPDInteger>(static_cast<int64_t>(v)));
    else
      a->Add(std::make_unique<TgtPDReal>(v));
  }
  return a;
}

}  // namespace

// ---- measuring ------------------------------------------------------------

TgtFieldTextMeasure::TgtFieldTextMeasure(const graphics::Font& Font) {
  FWidths.fill(-1);
  try {
    FSized = std::make_unique<gdi::SizedFont>(gdi::LogFontFromFont(Font));
  } catch (const rtl::Exception&) {
    FWidths.fill(0);
  }
}

TgtFieldTextMeasure::~TgtFieldTextMeasure() = default;

int32_t TgtFieldTextMeasure::CharWidth(char C) {
  int32_t& w = FWidths[static_cast<uint8_t>(C)];
  if (w < 0) w = static_cast<int32_t>(FSized->Extent(rtl::AnsiToWide(std::string(1, C)), 0));
  return w;
}

std::string WrapFieldText(const std::string& Text, TgtFieldTextMeasure& Measure, double AWidth) {
  std::string out, segment;
  double sum = 0;
  for (char c : Text) {
    sum += Measure.CharWidth(c);
    segment += c;
    if (c == '\r') {
      out += segment;
      segment.clear();
      sum = 0;
    } else if (c == ' ' || c == ',' || c == '-' || c == '.' || c == ':' || c == ';') {
      out += segment;
      segment.clear();
    }
    if (sum >= AWidth) {
      out += "\r\n" + segment;
      segment.clear();
      sum = 0;
    }
  }
  return out + segment;
}

std::string ShownString(const std::string& Text) { return SimpleText(TgtPDString(Text, false)); }

// ---- the builder ----------------------------------------------------------

TgtFieldAppearance::TgtFieldAppearance(TgtPDFormField& Field, TgtPDPage& Page) : FField(Field), FPage(Page) {
  if (TgtPDRect* r = Field.Rect()) {
    FW = std::fabs(r->Right() - r->Left());
    FH = std::fabs(r->Bottom() - r->Top());
  }
  const TgtPDFormFieldOrientation o = Field.Orientation();
  if (o == ffo90 || o == ffo270) std::swap(FW, FH);
}

graphics::Font TgtFieldAppearance::PlatformFont(int32_t Size) const {
  const TgtFont& f = *FField.Font();
  return TgtFont(f.Name().empty() ? "Arial" : f.Name(), Size, f.Style(), f.Color()).ToGraphicsFont();
}

std::unique_ptr<TgtPDDictionary> TgtFieldAppearance::CreateFieldAppearance() {
  auto ap = std::make_unique<TgtPDDictionary>(FField.Dict()->GetParentDoc());
  auto Entry = [&](const char* key, TgtFieldAPState state) {
    ap->Add(key, std::make_unique<TgtPDIndirectRef>(CreateFieldAppearanceStream(state), 0));
  };
  switch (FField.FormFieldType()) {
    case ftText:
    case ftListBox:
    case ftComboBox:
      Entry("N", apsNormal);
      break;
    case ftButton:
      Entry("N", apsNormal);
      Entry("D", apsDown);
      Entry("R", apsRollOver);
      break;
    default:
      break;
  }
  return ap;
}

const std::string& TgtFieldAppearance::FontName() {
  if (!FFontResolved) {
    FFontResolved = true;
    GetFieldFont();
  }
  return FFontName;
}

void TgtFieldAppearance::GetFieldFont() {
  TgtFont& field = *FField.Font();
  if (field.Name().empty()) field.SetName("Arial");
  const std::string& name = field.Name();
  TgtPDDocument* doc = FField.Doc();
  if (TgtPDResource* res = FPage.Resource()) {
    if (TgtPDFont* font = res->GetFontByName(name)) {
      FFontName = font->Tag();
      FFontDict = font->BaseObject();
      return;
    }
  }
  TgtPDDictionary* form = FField.AcroForm();
  TgtPDDictionary* dr = form ? AsDict(form->LookUp("DR")) : nullptr;
  TgtPDDictionary* fonts = dr ? AsDict(dr->LookUp("Font")) : nullptr;
  for (int32_t i = 0; fonts && i < fonts->GetLength(); ++i) {
    if (fonts->GetKey(i).find(name) == std::string::npos) continue;
    TgtPDDictionary* dict = AsDict(fonts->GetValue(i));
    std::unique_ptr<TgtPDFont> font = dict ? TgtPDFont::MakeFont(doc, FPage.Resource(), dict, name) : nullptr;
    if (font && font->EmbeddingType() == 0) {  // not embedded
      FFontName = name;
      FFontDict = font->BaseObject();
      if (TgtPDResource* res = FPage.Resource()) res->AddFont(std::move(font));
      return;
    }
    break;
  }
  // A new font; a page without resources gets them, so that the name
  // always exists.
  auto font = std::make_unique<TgtPD8bitFont>(doc, field, &FPage);
  TgtPDResource* res = FPage.Resource();
  const std::string tag =
      res ? res->GetResourceName(resFont) : TgtPDResource(doc, nullptr, &FPage).GetResourceName(resFont);
  font->SetTag(tag);
  font->CreateFontDict();
  if (!font->BaseObject()) return;
  FFontName = tag;
  FFontDict = font->BaseObject();
  FPage.AddResource(resFont, tag, FFontDict);
  if (TgtPDResource* now = FPage.Resource(); now && !now->LookUpFont(tag)) now->AddFont(std::move(font));
  // Otherwise AddResource listed its own view of the dictionary, which the
  // font (the dictionary's maker, not its owner) need not outlive.
}

void TgtFieldAppearance::CaptionPosition(double& X, double& Y) {
  X = Y = 0;
  auto* button = dynamic_cast<TgtPDFormPushButton*>(&FField);
  if (!button) return;
  int32_t error = 0;
  TgtFontProcessor processor(PlatformFont(FField.Font()->Size()), error);
  if (error != kFPOk) return;
  const double size = FField.Font()->Size();
  const std::u16string caption = rtl::AnsiToWide(rtl::WideToAnsi(button->NormalCaption()));
  X = (FW - processor.GetTextWidth(caption)) / 2;
  Y = FH - (std::floor(std::fabs(FH - size) / 2) + size * 0.75);
}

int32_t TgtFieldAppearance::CreateFieldAppearanceStream(TgtFieldAPState State) {
  TgtPDDocument& doc = *FField.Doc();
  TgtPDBaseDoc* base = FField.Dict()->GetParentDoc();
  const std::string& fontName = FontName();

  std::string content;
  switch (FField.FormFieldType()) {
    case ftText: {
      auto* text = dynamic_cast<TgtPDFormTextField*>(&FField);
      content = TextFieldContent(text && text->IsMultiLine());
      break;
    }
    case ftListBox:
      content = TextFieldContent(true);
      break;
    case ftComboBox:
      content = ComboBoxContent();
      break;
    case ftButton: {
      double x = 0, y = 0;
      CaptionPosition(x, y);
      content = PushButtonContent(State, x, y);
      break;
    }
    default:
      break;
  }

  auto dict = std::make_unique<TgtPDDictionary>(base);
  dict->Add("Subtype", std::make_unique<TgtPDName>("Form"));
  dict->Add("BBox", Numbers(base, {0, 0, FW, FH}));
  switch (FField.Orientation()) {
    case ffo90: dict->Add("Matrix", Numbers(base, {0, 1, -1, 0, FH, 0})); break;
    case ffo180: dict->Add("Matrix", Numbers(base, {-1, 0, 0, -1, FW, FH})); break;
    case ffo270: dict->Add("Matrix", Numbers(base, {0, -1, 1, 0, 0, FW})); break;
    default: dict->Add("Matrix", Numbers(base, {1, 0, 0, 1, 0, 0})); break;
  }
  auto resources = std::make_unique<TgtPDDictionary>(base);
  auto procSet = std::make_unique<TgtPDArray>(base);
  procSet->Add(std::make_unique<TgtPDName>("PDF"));
  procSet->Add(std::make_unique<TgtPDName>("Text"));
  resources->Add("ProcSet", std::move(procSet));
  if (FFontDict && !fontName.empty()) {
    auto fonts = std::make_unique<TgtPDDictionary>(base);
    if (FFontDict->IsDirect())
      fonts->Add(fontName, FFontDict->Clone());
    else
      fonts->Add(fontName, std::make_unique<TgtPDIndirectRef>(FFontDict->GetObjNumber(), 0));
    resources->Add("Font", std::move(fonts));
  }
  dict->Add("Resources", std::move(resources));
  dict->Add("Length", std::make_unique<TgtPDInteger>(static_cast<int64_t>(content.size())));

  TgtStreamRef data(new TgtMemoryStream(new rtl::MemoryStream(std::move(content)), true));
  auto stream = std::make_unique<TgtPDStream>(std::move(data), std::move(dict), NextObjectNumber(doc), 0);
  stream->SetIsChanged(true);
  const int32_t number = stream->GetObjNumber();
  doc.BaseDoc()->AddToCollection(std::move(stream));
  return number;
}

// ---- contents ---------------------------------------------------------------

std::string TgtFieldAppearance::TextFieldContent(bool MultiLine) {
  const std::string text = rtl::WideToAnsi(FField.Value());
  const std::array<double, 3> border = OrWhite(FField.BorderColor());
  const std::array<double, 3> back = OrWhite(FField.BackGroundColor());
  const int32_t fontSize = FField.Font()->Size();
  const int32_t s = fontSize == 0 ? 8 : fontSize;
  const std::string& name = FontName();
  const std::string clip = "/Tx BMC q 1 1 " + N(FW - 2) + " " + N(FH - 2) + " re W n BT /" + name + " " +
                           std::to_string(s) + " Tf ";
  std::string c;
  if (back == std::array<double, 3>{1, 1, 1} && FField.Opacity() == 0) {
    c = clip;
  } else {
    c = Components(back) + " rg 0 0 " + N(FW) + " " + N(FH) + " re f " + Components(border) + " RG 0.5 0.5 " +
        N(FW - 1) + " " + N(FH - 1) + " re S " + clip;
  }
  const graphics::Color color = FField.Font()->Color();
  c += graphics::GetRValue(color) == 0 && graphics::GetGValue(color) == 0 && graphics::GetBValue(color) == 0
           ? " 0 g "
           : FontRgb(color) + " rg ";

  if (!MultiLine) {
    double x = 2, y = std::round(FH - fontSize - 2);
    switch (FField.Justification()) {
      case fjCentered: {
        const gdi::Size extent = gdi::TextExtent(rtl::AnsiToWide(text), PlatformFont(s));
        x = std::round((FW - extent.cx) / 2);
        y = std::round((FH - extent.cy) / 2);
        break;
      }
      case fjRightJustified: {
        // The text ends 2 points inside the right edge: its width in
        // points is the screen width at 96 dpi times 0.75.
        const gdi::Size extent = gdi::TextExtent(rtl::AnsiToWide(text), PlatformFont(s));
        x = FW - 2 - extent.cx * 0.75;
        break;
      }
      default:
        break;
    }
    return c + N(x) + " " + N(y) + "  Td " + ShownString(text) + " Tj ET Q EMC";
  }

  TgtFieldTextMeasure measure(PlatformFont(s));
  const std::vector<std::string> lines = SplitLines(WrapFieldText(text, measure, FW));
  c += " 2 " + N(FH - s) + " TD ";
  double height = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    height += s;
    if (height > FH) break;
    c += ShownString(lines[i]) + " Tj ";
    if (i + 1 < lines.size()) c += "0 " + I(-s) + " TD ";
  }
  return c + "ET Q EMC";
}

std::string TgtFieldAppearance::ComboBoxContent() {
  const TgtPDColorValue bg = FField.BackGroundColor();
  return Components(Rgb(bg)) + " rg 0 0 " + N(FW) + " " + N(FH) + " re f /Tx BMC q 2 2 " + N(FW - 4) + " " +
         N(FH - 4) + " re W n BT /" + FontName() + " " + I(FField.Font()->Size() * 0.75) + " Tf " +
         FontRgb(FField.Font()->Color()) + " rg  1 0 0 1 4 4.59 Tm " + ShownString(rtl::WideToAnsi(FField.Value())) +
         " Tj ET Q EMC";
}

std::string TgtFieldAppearance::PushButtonContent(TgtFieldAPState State, double X, double Y) {
  auto* button = dynamic_cast<TgtPDFormPushButton*>(&FField);
  std::u16string caption;
  if (button)
    caption = State == apsDown       ? button->DownCaption()
              : State == apsRollOver ? button->RollOverCaption()
                                     : button->NormalCaption();
  const double w = FW, h = FH;
  const double frameW = State == apsNormal ? w : w - 2;
  std::string c = Components(Rgb(FField.BackGroundColor())) + " rg 0 0 " + N(w) + " " + N(h) + " re f ";
  c += Components(Rgb(FField.BorderColor())) + " RG 0 w 1 1 " + N(frameW) + " " + N(h - 2) + " re s 1 g 2 2 m 2 " +
       N(h - 2) + " l " + N(w - 2) + " " + N(h - 2) + " l " + N(w - 4) + " " + N(h - 4) + " l 4 " + N(h - 4) +
       " l 4 4 l f 0.502 g ";
  c += N(w - 2) + " " + N(h - 2) + " m " + N(w - 2) + " 2 l 2 2 l 4 4 l " + N(w - 4) + " 4 l " + N(w - 4) + " " +
       N(h - 4) + " l f q 4 4 " + N(w - 8) + " " + N(h - 8) + " re W n BT /" + FontName() + " ";
  c += I(FField.Font()->Size() * 0.75) + " Tf " + FontRgb(FField.Font()->Color()) + " rg  1 0 0 1 " + N(X) + " " +
       N(Y) + " Tm " + ShownString(rtl::WideToAnsi(caption)) + " Tj ET Q";
  return c;
}

// ---- PrepareAP --------------------------------------------------------------

void TgtPDFormField::PrepareAP() {
  TgtPDDictionary* d = Dict();
  const bool changed = FIsChanged || (FFormFieldType == ftText && d && !Value().empty() && !d->LookUp("AP"));
  if (!changed) return;
  auto* page = dynamic_cast<TgtPDPage*>(Page());
  if (page && d && FFormFieldType != ftCheckBox && FFormFieldType != ftRadio) {
    d->Remove("AP");
    TgtFieldAppearance builder(*this, *page);
    d->Add("AP", builder.CreateFieldAppearance());
  }
  RequestAppearances();
  if (ParentElement() && Doc() && Doc()->Catalog()) Doc()->Catalog()->RemoveXFA();
}

}  // namespace pdf
