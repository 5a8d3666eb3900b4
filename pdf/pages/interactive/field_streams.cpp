// The appearance streams of new fields: the /AP dictionary per field kind,
// one form XObject per state with its own new font resource, and the exact
// content of every kind and state.
#include <cmath>

#include "pdf/core/gt_methods.h"
#include "pdf/core/pd_document.h"
#include "pdf/core/streams.h"
#include "pdf/fonts/font_processor.h"
#include "pdf/fonts/pd_8bit_font.h"
#include "pdf/interactive/field_appearance.h"
#include "pdf/pages/interactive/page_field_writer.h"
#include "pdf/pages/new_object.h"
#include "pdf/pages/page_drawing.h"
#include "platform/rtl/codepage.h"

namespace pdf {

namespace {

using gtMethods::FloatToPDFStr;

std::string N(double v) { return FloatToPDFStr(v); }

std::string Comps(const TgtPDColorValue& c) { return N(c.Value[0]) + " " + N(c.Value[1]) + " " + N(c.Value[2]); }

std::string Q(int32_t size) { return std::to_string(ThreeQuarters(size)); }

std::unique_ptr<TgtPDArray> Reals(TgtPDBaseDoc* base, std::initializer_list<double> values) {
  auto a = std::make_unique<TgtPDArray>(base);
  for (double v : values) a->Add(std::make_unique<TgtPDReal>(v));
  return a;
}

// The common start of check boxes and radio widgets (normal look).
std::string BoxFrame(const TgtFieldLook& L) {
  return Comps(L.Back) + " rg 0 w 0.6 0.6 " + N(L.W - 2) + " " + N(L.H - 2) + " re f " + Comps(L.Border) +
         " RG 1 w 0.5 0.5 " + N(L.W - 1) + " " + N(L.H - 1) + " re s";
}

std::string Symbol(const TgtFieldLook& L, char C) {
  return " q 1 1 " + N(L.W - 2) + " " + N(L.H - 2) + " re W n BT /" + L.FontName + " " +
         std::to_string(L.FontSize) + " Tf " + L.FontColor + " rg  1 0 0 1 0.77 1.405 Tm " +
         ShownString(std::string(1, C)) + " Tj ET Q";
}

std::string FontColor(const TgtFont& font) {
  const graphics::Color c = font.Color();
  return gtMethods::RGBToPDFColorStr(graphics::GetRValue(c), graphics::GetGValue(c), graphics::GetBValue(c));
}

}  // namespace

// ---- contents -----------------------------------------------------------------

std::string PushButtonAppearance(const TgtFieldLook& L, int, const std::string& Caption, double X, double Y) {
  const double w = L.W, h = L.H;
  return Comps(L.Back) + " rg 0 0 " + N(w) + " " + N(h) + " re f " + Comps(L.Border) + " RG 0 w 1 1 " + N(w - 2) +
         " " + N(h - 2) + " re s 1 g 2 2 m 2 " + N(h - 2) + " l " + N(w - 2) + " " + N(h - 2) + " l " + N(w - 4) +
         " " + N(h - 4) + " l 4 " + N(h - 4) + " l 4 4 l f 0.502 g " + N(w - 2) + " " + N(h - 2) + " m " +
         N(w - 2) + " 2 l 2 2 l 4 4 l " + N(w - 4) + " 4 l " + N(w - 4) + " " + N(h - 4) + " l f q 4 4 " +
         N(w - 8) + " " + N(h - 8) + " re W n BT /" + L.FontName + " " + Q(L.FontSize) + " Tf " + L.FontColor +
         " rg  1 0 0 1 " + N(X) + " " + N(Y) + " Tm " + ShownString(Caption) + " Tj ET Q";
}

std::string CheckBoxAppearance(const TgtFieldLook& L, int State) {
  if (State == 2) return {};
  if (State == 1) return BoxFrame(L);
  return BoxFrame(L) + Symbol(L, '4');
}

std::string RadioItemAppearance(const TgtFieldLook& L, bool On, bool Down, char C) {
  if (!Down) return On ? BoxFrame(L) + Symbol(L, C) : BoxFrame(L);
  const std::string frame = Comps(L.Back) + " rg 0 w 0.6 0.6 " + N(L.W - 2) + " " + N(L.H - 2) + " re f " +
                            Comps(L.Border) + " RG 0 0 " + N(L.W) + " " + N(L.H) + " re f 0 G 1 w 0.5 0.5 " +
                            N(L.W - 1) + " " + N(L.H - 1) + " re s";
  return On ? frame + Symbol(L, C) : frame;
}

std::string TextFieldAppearance(const TgtFieldLook& L, bool MultiLine, const std::string& Value) {
  const double s = L.FontSize;
  std::string c = Comps(L.Back) + " rg 0 0 " + N(L.W) + " " + N(L.H) + " re f " + Comps(L.Border) +
                  " RG 0.5 0.5 " + N(L.W - 1) + " " + N(L.H - 1) + " re S /Tx BMC q 1 1 " + N(L.W - 2) + " " +
                  N(L.H - 2) + " re W n BT /" + L.FontName + " " + Q(L.FontSize) + " Tf " + L.FontColor + " rg ";
  if (MultiLine)
    c += " 2 " + N(L.H - s - 2);
  else
    c += "2 " + N((L.H - std::fabs(s)) / 2 + s * 3 / 20);
  return c + " Td " + ShownString(Value) + " Tj ET Q EMC";
}

std::string ChoiceBoxAppearance(const TgtFieldLook& L, const std::string& Value) {
  const double w = L.W, h = L.H;
  return Comps(L.Back) + " rg 0 0 " + N(w) + " " + N(h) + " re f " + Comps(L.Border) + " RG 1 w 0.5 0.5 " +
         N(w - 1) + " " + N(h - 1) + " re s 0.502 g 1 1 m 1 " + N(h - 1) + " l " + N(w - 1) + " " + N(h - 1) +
         " l " + N(w - 2) + " " + N(h - 2) + " l 2 " + N(h - 2) + " l 2 2 l f 0.7529 g " + N(w - 1) + " " +
         N(h - 1) + " m " + N(w - 1) + " 1 l 1 1 l 2 2 l " + N(w - 2) + " 2 l " + N(w - 2) + " " + N(h - 2) +
         " l f /Tx BMC q 2 2 " + N(w - 4) + " " + N(h - 4) + " re W n BT /" + L.FontName + " " + Q(L.FontSize) +
         " Tf " + L.FontColor + " rg  1 0 0 1 4 4.59 Tm " + ShownString(Value) + " Tj ET Q EMC";
}

// ---- /AP and its streams ------------------------------------------------------------

std::unique_ptr<TgtPDDictionary> TgtPageFieldWriter::CreateFieldAppearance(TgtPDFormField& F, std::string& FontName,
                                                                           TgtPDRadioItem* Widget) {
  auto ap = std::make_unique<TgtPDDictionary>(FBase);
  const auto ref = [&](int look, int state) {
    return std::make_unique<TgtPDIndirectRef>(CreateAppearanceStream(F, FontName, look, Widget, state), 0);
  };
  if (Widget) {
    const std::string on = rtl::WideToAnsi(Widget->Value());
    for (int look = 0; look < 2; ++look) {
      auto states = std::make_unique<TgtPDDictionary>(FBase);
      states->Add(on, ref(look, 0));
      states->Add("Off", ref(look, 1));
      ap->Add(look == 0 ? "N" : "D", std::move(states));
    }
    return ap;
  }
  if (dynamic_cast<TgtPDFormPushButton*>(&F)) {
    ap->Add("N", ref(0, 0));
    ap->Add("D", ref(0, 2));
    ap->Add("R", ref(0, 1));
  } else if (dynamic_cast<TgtPDFormCheckBox*>(&F)) {
    auto n = std::make_unique<TgtPDDictionary>(FBase);
    n->Add("Yes", ref(0, 0));
    n->Add("Off", ref(0, 1));
    ap->Add("N", std::move(n));
    ap->Add("D", ref(0, 2));
  } else if (auto* text = dynamic_cast<TgtPDFormTextField*>(&F)) {
    ap->Add("N", ref(0, text->IsMultiLine() ? 0 : 1));
  } else {
    ap->Add("N", ref(0, 0));
  }
  return ap;
}

std::string TgtPageFieldWriter::CreateFieldFont(TgtFont& Font, TgtPDBaseObject*& FontDict) {
  if (!FPage.Resource()) {
    // A page without resources gets an indirect dictionary of its own.
    int32_t n = 0;
    NewDict(n);
    FPage.Dictionary()->SetKeyValue("Resources", std::make_unique<TgtPDIndirectRef>(n, 0));
  }
  TgtPDResource* res = FPage.Resource();
  auto font = std::make_unique<TgtPD8bitFont>(&FDoc, Font, res);
  const std::string tag = res->GetResourceName(resFont);
  font->SetTag(tag);
  font->CreateFontDict();
  FontDict = font->BaseObject();
  if (!FontDict) return {};
  FPage.AddResource(resFont, tag, FontDict);
  if (!res->LookUpFont(tag)) res->AddFont(std::move(font));
  return tag;
}

int32_t TgtPageFieldWriter::CreateAppearanceStream(TgtPDFormField& F, std::string& FontName, int Look,
                                                   TgtPDRadioItem* Widget, int State) {
  TgtPDFormField& geometry = Widget ? static_cast<TgtPDFormField&>(*Widget) : F;
  const TgtPDFormFieldOrientation o = F.Orientation();
  const TgtPDRect* own = geometry.Rect();
  const TgtPDRect r = RotateFieldRect(own ? *own : TgtPDRect(), o, FPage.GetPageWidth(), FPage.GetPageHeight());
  double w = std::fabs(r.Right() - r.Left()), h = std::fabs(r.Bottom() - r.Top());
  if (o == ffo90 || o == ffo270) std::swap(w, h);

  TgtFont& font = *F.Font();
  if (font.Name().empty()) font.SetName("Arial");
  TgtPDBaseObject* fontDict = nullptr;
  FontName = CreateFieldFont(font, fontDict);

  auto dict = std::make_unique<TgtPDDictionary>(FBase);
  dict->Add("Subtype", std::make_unique<TgtPDName>("Form"));
  dict->Add("BBox", Reals(FBase, {0, 0, w, h}));
  switch (o) {
    case ffo90: dict->Add("Matrix", Reals(FBase, {0, 1, -1, 0, h, 0})); break;
    case ffo180: dict->Add("Matrix", Reals(FBase, {-1, 0, 0, -1, w, h})); break;
    case ffo270: dict->Add("Matrix", Reals(FBase, {0, -1, 1, 0, 0, w})); break;
    default: dict->Add("Matrix", Reals(FBase, {1, 0, 0, 1, 0, 0})); break;
  }
  auto resources = std::make_unique<TgtPDDictionary>(FBase);
  auto procSet = std::make_unique<TgtPDArray>(FBase);
  procSet->Add(std::make_unique<TgtPDName>("PDF"));
  procSet->Add(std::make_unique<TgtPDName>("Text"));
  resources->Add("ProcSet", std::move(procSet));
  if (fontDict && !(Widget && State == 1)) {
    auto fonts = std::make_unique<TgtPDDictionary>(FBase);
    fonts->Add(FontName, std::make_unique<TgtPDIndirectRef>(fontDict->GetObjNumber(), 0));
    resources->Add("Font", std::move(fonts));
  }
  dict->Add("Resources", std::move(resources));

  TgtFieldLook look{w, h, FontName, geometry.BackGroundColor(), geometry.BorderColor(), font.Size(),
                    FontColor(font)};
  std::string content;
  if (auto* push = dynamic_cast<TgtPDFormPushButton*>(&F)) {
    double x = 0, y = 0;
    int32_t error = 0;
    TgtFontProcessor processor(font.ToGraphicsFont(), error);
    if (error == kFPOk) {
      const std::u16string caption = push->NormalCaption();
      x = (w - GetTextExtentInFont(caption, font.ToGraphicsFont()).cx) / 2;
      y = h - (std::floor(std::fabs(h - font.Size()) / 2) + font.Size() * 0.75);
    }
    const std::u16string caption =
        State == 2 ? push->DownCaption() : State == 1 ? push->RollOverCaption() : push->NormalCaption();
    content = PushButtonAppearance(look, State, rtl::WideToAnsi(caption), x, y);
  } else if (dynamic_cast<TgtPDFormCheckBox*>(&F)) {
    if (font.Size() == 0) {
      font.SetSize(16);
      look.FontSize = 16;
    }
    content = CheckBoxAppearance(look, State);
  } else if (auto* group = dynamic_cast<TgtPDFormRadioButton*>(&F)) {
    content = RadioItemAppearance(look, State == 0, Look == 1, SymbolCode(group->Symbol()));
  } else if (dynamic_cast<TgtPDFormTextField*>(&F)) {
    content = TextFieldAppearance(look, State == 0, rtl::WideToAnsi(F.Value()));
  } else if (dynamic_cast<TgtPDFormChoiceBox*>(&F)) {
    content = ChoiceBoxAppearance(look, rtl::WideToAnsi(F.Value()));
  } else if (auto* signature = dynamic_cast<TgtPDSignatureField*>(&F)) {
    content = SignatureAppearanceContent(*signature, look);
  }
  dict->Add("Length", std::make_unique<TgtPDInteger>(static_cast<int64_t>(content.size())));
  TgtStreamRef data(new TgtMemoryStream(new rtl::MemoryStream(std::move(content)), true));
  const int32_t number = NextObjectNumber(FDoc);
  auto stream = std::make_unique<TgtPDStream>(std::move(data), std::move(dict), number, 0);
  stream->SetIsChanged(true);
  FBase->AddToCollection(std::move(stream));
  return number;
}

}  // namespace pdf
