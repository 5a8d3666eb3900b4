// Flattening: a field's visible value drawn into its page as a text mark at
// the field's place, then the field removed. Check marks and radio dots are
// one character of the standard ZapfDingbats font, written by name and not
// embedded: no installed font carries those glyphs, and a substitute would
// draw the digit itself. A value with a character outside the single-byte
// code page is written in an embedded composite font instead (the simple
// font would show "?"); every other value keeps the simple font.
#include <cmath>
#include <memory>
#include <unordered_set>

#include "pdf/components/component_utils.h"
#include "pdf/components/errors.h"
#include "pdf/components/ex_document.h"
#include "pdf/components/page_range.h"
#include "pdf/components/watermark.h"
#include "pdf/fonts/builtin_font.h"
#include "pdf/fonts/font_processor.h"
#include "pdf/fonts/font_tables.h"
#include "pdf/fonts/glyph_info.h"
#include "pdf/fonts/gt_font.h"
#include "pdf/fonts/pd_cid_font.h"
#include "pdf/interactive/form_fields.h"
#include "pdf/pages/page.h"
#include "pdf/pages/page_drawing.h"
#include "pdf/pages/rect.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/numbers.h"

namespace pdf {

namespace {

// By TgtSelectionSymbol: check, circle, cross, diamond, square, star.
constexpr const char16_t* kSymbols[] = {u"4", u"l", u"6", u"u", u"n", u"H"};

std::u16string SymbolText(TgtSelectionSymbol Symbol) {
  return Symbol < std::size(kSymbols) ? kSymbols[Symbol] : kSymbols[0];
}

bool FitsCodePage(const std::u16string& Text) {
  bool lost = false;
  rtl::WideToAnsi(Text, &lost);
  return !lost;
}

// The installed face a composite font is made from: a standard face is
// not embeddable, so its metric twin stands in.
std::u16string UnicodeFace(const std::u16string& Name) {
  if (Name == u"Helv" || Name.starts_with(u"Helvetica")) return u"Arial";
  if (Name == u"TiRo" || Name.starts_with(u"Times-")) return u"Times New Roman";
  if (Name == u"Cour" || Name.starts_with(u"Courier")) return u"Courier New";
  return Name;
}

// Points at the font's size, summed over the shaped glyphs as the
// composite road draws them (fallback faces included); line breaks and
// other controls take no room.
double ShapedWidth(const std::u16string& Text, const graphics::Font& Font) {
  std::u16string shown;
  for (char16_t c : Text)
    if (c >= 0x20) shown += c;
  graphics::Font face;
  face.SetName(UnicodeFace(Font.Name()));
  face.SetSize(1000);
  double units = 0;
  TgtGlyphInfo::StringAnalyze(shown, face, [&](const std::u16string&, int, int, bool, TgtGlyphInfoList& Glyphs) {
    for (const TgtGlyphInfo& g : Glyphs) units += TgtPDCIDFont::PixelsToPoints(g.AdvWidth());
  });
  return units * Font.Size() / 1000.0;
}

// Text in a composite font at the place the text watermark would put it:
// (X, Y) points from the page's top left, lines one size apart. The
// composite writer sets the first baseline a whole size below its Y on an
// unturned page, the simple one three quarters of it; the quarter is
// taken back here.
void DrawUnicodeText(TgtPDPage& Page, const std::u16string& Text, const graphics::Font& Font, double X, double Y) {
  const std::string face = rtl::WideToAnsi(UnicodeFace(Font.Name()));
  const int32_t r = Page.Rotate();
  double y = r == 90 || r == 180 || r == 270 ? Y : Y - Font.Size() / 4.0;
  Page.SetRenderMode(rmOverLay);
  std::u16string line;
  const auto flush = [&] {
    if (!line.empty()) {
      TgtFont font(face, Font.Size(), Font.Style(), Font.GetColor());
      Page.UniCodeTextOut(line, font, X, y, wmHorizontal, 0);
    }
    line.clear();
    y += Font.Size();
  };
  for (size_t i = 0; i < Text.size(); ++i) {
    const char16_t c = Text[i];
    if (c == u'\n' || (c == u'\r' && (i + 1 >= Text.size() || Text[i + 1] != u'\n')))
      flush();
    else if (c == u'\t')
      line += u"        ";
    else if (c >= 0x20)
      line += c;
  }
  flush();
}

// Points at the font's size. A standard face (as a field's "Helv") is
// written unembedded, so its own metrics are what a viewer draws; other
// faces are measured from the outlines of the installed font when a
// processor can be made for it, else by their screen extent.
double TextWidth(const std::u16string& Text, const graphics::Font& Font) {
  if (!FitsCodePage(Text)) return ShapedWidth(Text, Font);
  if (auto builtIn = TgtBuiltInFont::MakeBuiltInFont(rtl::WideToAnsi(Font.Name()))) {
    double units = 0;
    for (char c : rtl::WideToAnsi(Text)) units += std::max(0.0, builtIn->GetWidth(WinAnsiEncoding[static_cast<uint8_t>(c)]));
    return units * Font.Size() / 1000.0;
  }
  int32_t error = 0;
  std::unique_ptr<TgtFontProcessor> processor;
  try {
    processor = std::make_unique<TgtFontProcessor>(Font, error);
  } catch (const std::exception&) {
    error = -1;
  }
  if (processor && error == 0) return processor->GetTextWidth(Text);
  return PixelsToPoints(GetTextExtentInFont(Text, Font).cx);
}

bool IsWordBreak(char16_t c) {
  const auto b = static_cast<uint8_t>(c & 0xFF);
  return b == ' ' || b == ',' || b == '-' || b == '.' || b == ':' || b == ';';
}

// Breaks Value into lines no wider than Width at word breaks where it can,
// measured in a face two sizes smaller; at most Lines lines.
std::u16string Wrap(const std::u16string& Value, int32_t Lines, const graphics::Font& Font, double Width) {
  graphics::Font small;
  small.SetName(Font.Name());
  small.SetSize(std::max(1, Font.Size() - 2));
  const auto width = [&](char16_t c) {
    return static_cast<double>(GetTextExtentInFont(std::u16string(1, c), small).cx);
  };
  std::u16string out, piece;
  double running = 0;
  int32_t counted = 1;
  bool stopped = false;
  for (size_t i = 0; i < Value.size() && !stopped; ++i) {
    const char16_t c = Value[i];
    if (c == u'\r' || c == u'\n') {
      if (c == u'\n' && i > 0 && Value[i - 1] == u'\r') continue;
      out += piece;
      piece.clear();
      if (++counted > Lines) break;
      out += u"\r\n";
      running = 0;
      continue;
    }
    running += width(c);
    piece += c;
    if (IsWordBreak(c)) {
      out += piece;
      piece.clear();
    }
    if (running >= Width) {
      const bool nextBreaks = i + 1 >= Value.size() || IsWordBreak(Value[i + 1]);
      running = 0;
      if (!nextBreaks)
        for (char16_t p : piece) running += width(p);
      if (counted >= Lines) {
        stopped = true;
        piece.clear();
        break;
      }
      // A break right after a word-break character leaves nothing pending.
      if (!out.empty() || !piece.empty()) {
        out += u"\r\n" + piece;
        piece.clear();
        ++counted;
      }
    }
  }
  return out + piece;
}

// Restores the caller's unit however the drawing ends.
class UnitGuard {
 public:
  explicit UnitGuard(TgtCustomPDFDocument& Doc) : FDoc(Doc), FUnit(Doc.MeasurementUnit()) {
    Doc.SetMeasurementUnit(muPoints);
  }
  ~UnitGuard() { FDoc.SetMeasurementUnit(FUnit); }
  UnitGuard(const UnitGuard&) = delete;
  UnitGuard& operator=(const UnitGuard&) = delete;

 private:
  TgtCustomPDFDocument& FDoc;
  TgtMeasurementUnit FUnit;
};

}  // namespace

void TgtExPDFDocument::DrawFieldText(TgtFormField& Field, const std::u16string& Text, const graphics::Font& Font,
                                     double xLeft, double xRight, double yTop, double yBottom) {
  const TgtAdditionalPreferences prefs = Field.AdditionalPreferences();
  if (prefs.Contains(afpInvisible) || prefs.Contains(afpHidden)) return;
  TgtTextWatermarkTemplate mark;
  mark.SetOverlay(true);
  mark.SetOpacityStroke(100);
  mark.SetText(Text);
  mark.SetFont(Font);
  const double w = TextWidth(Text, Font);
  double X = xLeft + 2;
  if (Field.Justification() == fjRightJustified)
    X = xRight - w - 2;
  else if (Field.Justification() == fjCentered)
    X = xLeft + (xRight - xLeft) / 2 - w / 2;
  const int32_t rotation = GetPageRotate(Field.PageNum());
  double base = yTop;
  if (rotation == 0 || rotation == 180)
    base = yTop > yBottom ? std::fabs(yBottom) : std::fabs(yTop);
  else if (rotation == 90 || rotation == 270)
    base = std::fabs(yTop);
  if (!FitsCodePage(Text)) {
    // The text mark's own shift for a field beyond the page's height.
    const double dx = Flag() == 1 ? 20 : 0, dy = Flag() == 1 ? 18 : 0;
    if (TgtPDPage* page = PDDoc()->GetPage(Field.PageNum()))
      DrawUnicodeText(*page, Text, Font, X + dx, base + Font.Size() / 2.0 - 1 + dy);
    return;
  }
  mark.SetX(X);
  mark.SetY(base + Font.Size() / 2.0 - 1);
  UnitGuard unit(*this);
  InsertWatermark(mark, rtl::IntToStr(Field.PageNum()));
}

void TgtExPDFDocument::DrawFormField(TgtFormField& Field) {
  SetFlag(0);
  TgtPDFormField* core = Field.FormField();
  if (!core) return;
  std::u16string value = Field.FieldValue();
  const int32_t page = Field.PageNum();
  const double cropTop = GetPageCropBox(page, muPoints).Top;
  TgtPDRect* rect = core->Rect();
  double xLeft = 0, xRight = 0, yTop = 0, yBottom = 0;
  if (core->FormFieldType() != ftRadio && rect) {
    const double H = GetPageSize(page, muPixels).Height;
    if (rect->Top() > H) {
      SetFlag(1);
      yTop = std::round(H - rect->Top());
    } else {
      yTop = rect->Top() + cropTop;
    }
    SetFlag(0);
    xLeft = rect->Left();
    xRight = rect->Right();
    if (rect->Bottom() > H) {
      SetFlag(1);
      yBottom = H - rect->Bottom();
    } else {
      yBottom = rect->Bottom() + cropTop;
    }
  }
  TgtFontInfo& info = Field.DefaultFont();
  graphics::Font font;
  font.SetName(info.Name);
  font.SetSize(static_cast<int32_t>(std::lround(info.ActualSize)));
  graphics::Color color = graphics::clBlack;
  graphics::StringToColor(rtl::WideToAnsi(info.Color), color);
  font.SetColor(color);
  if (const TgtFont* coreFont = core->Font()) font.SetStyle(coreFont->Style());
  // An automatic size (0) would draw nothing: start from 12 and let the
  // fitting below shrink it.
  if (font.Size() <= 0) font.SetSize(12);
  if (font.Name().empty()) font.SetName(u"Helvetica");

  switch (core->FormFieldType()) {
    case ftText: {
      const double W = std::fabs(xLeft - xRight);
      const double Hf = std::fabs(yTop - yBottom);
      const double lineHeight = std::max(1.0, std::round(font.Size() * 96.0 / 72.0));
      const auto lines = static_cast<int32_t>(std::fabs(Hf / lineHeight));
      if (TextWidth(value, font) > W && Field.MultiLine()) {
        DrawFieldText(Field, Wrap(value, std::max(1, lines), font, W), font, xLeft, xRight, yTop, yBottom);
      } else {
        while (TextWidth(value, font) > W && font.Size() > 3) font.SetSize(font.Size() - 1);
        DrawFieldText(Field, value, font, xLeft, xRight, yTop, yBottom);
      }
      break;
    }
    case ftCheckBox: {
      value.clear();
      auto* box = dynamic_cast<TgtPDFormCheckBox*>(core);
      if (!box || !box->IsChecked()) break;
      font.SetName(u"ZapfDingbats");
      if (info.ActualSize == 0) font.SetSize(8);
      DrawFieldText(Field, SymbolText(box->Symbol()), font, xLeft, xRight, yTop, yBottom);
      break;
    }
    case ftRadio: {
      auto* radio = dynamic_cast<TgtPDFormRadioButton*>(core);
      if (!radio || value.empty() || !radio->AtleastOneSelectedItem()) break;
      TgtPDFormField* item = radio->GetRadioItem(radio->SelectedItemIndex());
      if (!item) item = radio;
      TgtPDRect* r = item->Rect();
      if (!r) break;
      xLeft = r->Left();
      yTop = r->Top() + cropTop;
      xRight = r->Right();
      yBottom = r->Bottom() + cropTop;
      font.SetName(u"ZapfDingbats");
      if (info.ActualSize == 0) font.SetSize(8);
      DrawFieldText(Field, SymbolText(radio->Symbol()), font, xLeft, xRight, yTop, yBottom);
      break;
    }
    case ftButton: {
      if (auto* button = dynamic_cast<TgtPDFormPushButton*>(core))
        DrawFieldText(Field, button->NormalCaption(), font, xLeft, xRight, yTop, yBottom);
      break;
    }
    case ftListBox:
    case ftComboBox: DrawFieldText(Field, value, font, xLeft, xRight, yTop, yBottom); break;
    case ftSignature: break;
  }
}

void TgtExPDFDocument::FlattenFormFields(int32_t FieldNo) {
  std::unique_ptr<TgtFormField> field = GetFormField(FieldNo);
  if (!field) return;
  DrawFormField(*field);
  if (TgtPDPage* page = PDDoc()->GetPage(field->PageNum())) page->RemoveFormField(field->IndexOnPage());
}

void TgtExPDFDocument::FlattenFormFields(const std::u16string& FieldName) {
  std::unique_ptr<TgtFormField> field = GetFormField(FieldName);
  if (!field) return;
  DrawFormField(*field);
  // By its place: a removal by name would miss a field found in another
  // letter case and leave it live over its drawn value.
  if (TgtPDPage* page = PDDoc()->GetPage(field->PageNum())) page->RemoveFormField(field->IndexOnPage());
}

void TgtExPDFDocument::FlattenFormFieldsOnPage(const std::u16string& APageRange) {
  if (!PDDoc() || !IsLoaded()) return;
  TgtPageNumbers pages;
  ParsePageRange(APageRange, PageCount(), pages);
  for (int32_t p : pages) {
    TgtPDPage* page = PDDoc()->GetPage(p);
    if (!page) continue;
    // A radio group is listed once per widget: it is drawn and removed at
    // its first sighting only.
    std::unordered_set<const TgtPDFormField*> done;
    for (int32_t i = page->GetFormFieldCount(); i >= 1; --i) {
      TgtPDFormField* core = PDDoc()->GetFormField(p, i);
      if (!core || !done.insert(core).second) continue;
      TgtFormField field(core, p, i);
      DrawFormField(field);
      page->RemoveFormField(i);
    }
  }
}

}  // namespace pdf
