// Form fields of a generated file: placing them on their page, their widget
// references in the page's /Annots, and at document end their dictionaries,
// appearance streams and the AcroForm dictionary.
#include <algorithm>
#include <cmath>

#include "docengine/utils.h"
#include "pdfwriter/annotations.h"
#include "pdfwriter/common/object_writer.h"
#include "pdfwriter/common/operators.h"
#include "pdfwriter/common/syntax.h"
#include "pdfwriter/form_fields.h"
#include "pdfwriter/pdf_engine.h"
#include "pdfwriter/pdf_fonts.h"
#include "pdfwriter/settings.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/streams.h"

namespace pdfwriter {

namespace {

constexpr uint8_t kSymbolCharset = 2;

std::string Ansi(std::u16string_view text) { return rtl::WideToAnsi(text); }
std::string Num(double value) { return FormatNumber(value); }
std::string Rgb(graphics::Color color) { return Ansi(docengine::ColorToPDFRGB(color)); }
// The body of a literal string in appearance content: ( ) and \ escaped.
std::string Literal(std::u16string_view text) { return Ansi(docengine::EscapePDFString(text)); }

// A state name after "/": delimiters, blanks, "#" and bytes outside 33-126
// as "#xx", so that any value stays one name token.
std::string NameToken(std::u16string_view text) {
  static const std::string kDelimiters = "()<>[]{}/%#";
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : Ansi(text)) {
    if (c < 33 || c > 126 || kDelimiters.find(static_cast<char>(c)) != std::string::npos) {
      out += '#';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

uint32_t FieldFlags(TgtAcroFieldPreferences p) {
  return (HasAcroPref(p, afpReadOnly) ? 1u : 0u) | (HasAcroPref(p, afpRequired) ? 2u : 0u) |
         (HasAcroPref(p, afpNoExport) ? 4u : 0u);
}

// afpNoPrint and afpReadOnlyAnnots have no widget flag of their own; the
// print flag is always set.
uint32_t WidgetFlags(TgtAcroFieldPreferences p) {
  static constexpr std::pair<TgtAcroFieldPreferencesType, uint32_t> kBits[] = {
      {afpInvisible, 1}, {afpHidden, 2},   {afpPrint, 4},     {afpNoZoom, 8},          {afpNoRotate, 16},
      {afpNoView, 32},   {afpReadOnly, 64}, {afpLocked, 128}, {afpToggleNoView, 256}};
  uint32_t flags = 4;
  for (const auto& [pref, bit] : kBits)
    if (HasAcroPref(p, pref)) flags |= bit;
  return flags;
}

}  // namespace

// Writes the fields of one document end: each field's appearances, then
// the field object. Lives only inside WriteAcroForm.
class FormFieldWriter {
 public:
  explicit FormFieldWriter(TgtExPDFEngine& engine) : e_(engine) {}

  // False when the field was not written (a radio group whose page never
  // started).
  bool Write(int32_t key, TgtPDFFormField& field, size_t position);

 private:
  struct Box {
    double W = 0, H = 0;
  };

  TgtPDFFont& FontOf(const TgtPDFFormField& f) const { return *e_.FFontTable[f.FFontIndex]; }
  std::string Fi(const TgtPDFFormField& f) const { return std::to_string(f.FFontIndex); }
  std::string Size(const TgtPDFFormField& f) const { return std::to_string(f.Font().Size()); }
  std::string Fc(const TgtPDFFormField& f) const { return Rgb(f.Font().GetColor()); }
  std::string Fonts(const TgtPDFFormField& f) const {
    return "/Font << /F" + Fi(f) + " " + ObjectReference(FontOf(f).FontInfo().FfiFontObjRef);
  }
  // Colours of the push button and normal check-box appearances: through the
  // engine's colour space where the writer's rules ask for it.
  std::string FillColour(const std::string& rgb) const {
    return e_.ExWriterRules().AppearanceColourSpace ? e_.GetCSForFill(rgb) : rgb + " rg";
  }
  std::string StrokeColour(const std::string& rgb) const {
    return e_.ExWriterRules().AppearanceColourSpace ? e_.GetCSForStroke(rgb) : rgb + " RG";
  }
  // Hex digits of the text in the ANSI code page, encrypted for the object.
  std::string Hex(std::u16string_view text, int32_t objNo) {
    return docengine::AnsiToHex(e_.EncryptObjectString(Ansi(text), objNo, 0));
  }
  // Text shown in the field's font: a subset of it must keep its glyphs.
  std::string Shown(const TgtPDFFormField& f, const std::u16string& text) {
    FontOf(f).AddUsedCharacters(text);
    return Literal(text);
  }
  // Null for a page that never started.
  const TgtPageInfo* Page(int32_t pageNo) const {
    if (pageNo < 1 || static_cast<size_t>(pageNo) > e_.FPageList.size()) return nullptr;
    return e_.FPageList[pageNo - 1].get();
  }
  double PageHeight(int32_t pageNo) const { return Page(pageNo) ? Page(pageNo)->Height : 0; }
  int32_t PageObject(int32_t pageNo) const { return Page(pageNo) ? Page(pageNo)->ObjNo : 0; }
  std::string FourNumbers(const docengine::TgtRect& r, int32_t pageNo) const {
    const double m = e_.FPixelToPointMultiplier;
    const double h = PageHeight(pageNo);
    auto y = [&](double v) { return h != 0 ? h - v * m : v * m; };
    return Num(r.Left * m) + " " + Num(y(r.Top)) + " " + Num(r.Right * m) + " " + Num(y(r.Bottom));
  }
  Box SizeOf(const docengine::TgtRect& r) const {
    const double m = e_.FPixelToPointMultiplier;
    return Box{(r.Right - r.Left) * m, (r.Bottom - r.Top) * m};
  }
  std::string DA(const TgtPDFFormField& f) const { return "/F" + Fi(f) + " " + Size(f) + " Tf " + Fc(f) + " rg "; }
  std::string DAEntry(const std::string& da, int32_t key) {
    return "/DA <" + docengine::AnsiToHex(e_.EncryptObjectString(da, key, 0)) + "> ";
  }
  std::string Name(const TgtPDFFormField& f, const char* prefix, size_t position) const {
    if (!f.FFieldName.empty()) return Ansi(f.FFieldName);
    return prefix + std::to_string(position);
  }
  std::string HexName(const TgtPDFFormField& f, const char* prefix, size_t position, int32_t key) {
    return docengine::AnsiToHex(e_.EncryptObjectString(Name(f, prefix, position), key, 0));
  }
  std::string Ending(const TgtPDFFormField& f, bool widgetFlags, bool fieldFlags, uint32_t kindBits) const {
    std::string text;
    if (widgetFlags && e_.ExWriterRules().FieldWidgetFlags)
      text += "/F " + std::to_string(WidgetFlags(f.FPreferences));
    if (fieldFlags) text += "/Ff " + std::to_string(FieldFlags(f.FPreferences) + kindBits);
    return text + kCRLF;
  }

  // One appearance stream; the content is never compressed.
  void WriteStream(int32_t number, const std::string& dictionaryTail, const std::string& content) {
    e_.WriteObject("/Length " + std::to_string(content.size()) + dictionaryTail, number, false);
    rtl::MemoryStream data;
    data.WriteBytes(content);
    e_.EncryptObjectStream(data, static_cast<int64_t>(content.size()), 0, number);
    e_.FWriter->WriteStreamData(data.Bytes());
  }

  void WriteSignature(int32_t key, TgtPDFFormField& f, size_t position);
  void WritePushButton(int32_t key, TgtPDFFormPushButtonField& f, size_t position);
  void WriteCheckBox(int32_t key, TgtPDFFormCheckBoxField& f, size_t position);
  bool WriteRadioGroup(int32_t key, TgtPDFFormRadioGroupField& f, size_t position);
  void WriteTextBox(int32_t key, TgtPDFFormTextBoxField& f, size_t position);
  void WriteComboBox(int32_t key, TgtPDFFormComboBoxField& f, size_t position);
  void WriteListBox(int32_t key, TgtPDFFormListBoxField& f, size_t position);

  void PushButtonAppearance(int32_t number, const TgtPDFFormField& f, Box b, const std::u16string& caption,
                            bool pressed);
  // The four states of a check box or radio item: normal on, normal off,
  // down on, down off. `colours` gives background and border, `font` the
  // font and symbol.
  void CheckAppearances(const int32_t numbers[4], const TgtPDFFormField& colours, const TgtPDFFormField& font,
                        Box b, char16_t symbol);
  void TextAppearance(int32_t number, TgtPDFFormTextBoxField& f, Box b);
  std::string MultiLineText(TgtPDFFormTextBoxField& f, Box b, int alignment);
  // Background, border and inset bevel of the combo and list boxes, up to
  // the clip.
  std::string InsetFrame(const TgtPDFFormField& f, Box b) const;
  std::string ChoiceDictionary(const TgtPDFFormField& f, Box b) const {
    return "/Subtype /Form /BBox [ 0 0 " + Num(b.W) + " " + Num(b.H) + " ] /Resources << /ProcSet [ /PDF /Text ] " +
           Fonts(f) + " >> >>" + kCRLF;
  }

  TgtExPDFEngine& e_;
};

bool FormFieldWriter::Write(int32_t key, TgtPDFFormField& field, size_t position) {
  if (auto* f = dynamic_cast<TgtPDFFormSignatureField*>(&field)) {
    WriteSignature(key, *f, position);
  } else if (auto* f = dynamic_cast<TgtPDFFormPushButtonField*>(&field)) {
    WritePushButton(key, *f, position);
  } else if (auto* f = dynamic_cast<TgtPDFFormCheckBoxField*>(&field)) {
    WriteCheckBox(key, *f, position);
  } else if (auto* f = dynamic_cast<TgtPDFFormRadioGroupField*>(&field)) {
    return WriteRadioGroup(key, *f, position);
  } else if (auto* f = dynamic_cast<TgtPDFFormTextBoxField*>(&field)) {
    WriteTextBox(key, *f, position);
  } else if (auto* f = dynamic_cast<TgtPDFFormComboBoxField*>(&field)) {
    WriteComboBox(key, *f, position);
  } else if (auto* f = dynamic_cast<TgtPDFFormListBoxField*>(&field)) {
    WriteListBox(key, *f, position);
  } else {
    e_.WriteObject(Ending(field, true, true, 0), key, true);
  }
  return true;
}

void FormFieldWriter::WriteSignature(int32_t key, TgtPDFFormField& f, size_t position) {
  std::string text = "/Type /Annot /Subtype /Widget /Rect [ " + FourNumbers(f.Rect(), f.FPageNo) + " ] ";
  // A page that never started has no object to point to.
  if (const int32_t page = PageObject(f.FPageNo); page > 0) text += "/P " + ObjectReference(page);
  text += "/FT /Sig /Ff 0 /MK <<>> /T (" +
          EscapeLiteralBytes(e_.EncryptObjectString(Name(f, "Signature", position), key, 0)) + ") ";
  e_.WriteObject(text + Ending(f, true, false, 0), key, true);
}

void FormFieldWriter::WritePushButton(int32_t key, TgtPDFFormPushButtonField& f, size_t position) {
  const int32_t n = e_.NextObjectNumber(), d = e_.NextObjectNumber(), r = e_.NextObjectNumber();
  std::string text = "/Type /Annot /Subtype /Widget /Rect [ " + FourNumbers(f.Rect(), f.FPageNo) + " ] " +
                     GetBorderStyle(2, absBeveled) + "/TU <" + Hex(f.FAltFeildName, key) + "> " +
                     DAEntry(DA(f), key) + "/FT /Btn ";
  if (f.FVisible) {
    text += "/MK << /BG [ " + Rgb(f.FBackgroundColor) + " ] /BC [ " + Rgb(f.FBorderColor) + " ] /AC <" +
            Hex(f.FDownCaption, key) + "> /RC <" + Hex(f.FRolloverCaption, key) + "> /CA <" + Hex(f.FCaption, key) +
            ">>> /H /P /AP << /N " + ObjectReference(n) + " /D " + ObjectReference(d) + " /R " +
            ObjectReference(r) + " >>";
  } else {
    text += "/H /N ";
  }
  text += "/T <" + HexName(f, "Btn", position, key) + "> ";
  switch (f.FActionKind) {
    case 1:
      text += "/A << /S /SubmitForm ";
      if (f.FSubmitFormat == 0) text += "/Flags 4 ";
      if (f.FSubmitFormat == 2) text += "/Flags 32 ";
      text += "/F <" + Hex(f.FSubmitURL, key) + "> >>";
      break;
    case 2:
      text += "/A << /S /ResetForm >>";
      break;
    case 3:
      text += "/A << /S /JavaScript /JS <" + Hex(f.FJavaScript, key) + "> >>";
      break;
    default:
      break;
  }
  const Box b = SizeOf(f.Rect());
  PushButtonAppearance(n, f, b, f.FCaption, false);
  PushButtonAppearance(d, f, b, f.FDownCaption, true);
  PushButtonAppearance(r, f, b, f.FRolloverCaption, false);
  e_.WriteObject(text + Ending(f, true, true, 65536), key, true);
}

void FormFieldWriter::WriteCheckBox(int32_t key, TgtPDFFormCheckBoxField& f, size_t position) {
  int32_t numbers[4];
  for (int32_t& number : numbers) number = e_.NextObjectNumber();
  const char16_t symbol = CheckSymbolCharacter(f.FCheckSymbol);
  std::string text = "/Type /Annot /Rect [ " + FourNumbers(f.Rect(), f.FPageNo) + " ] " +
                     GetBorderStyle(1, absSolid) + " /H /N /FT /Btn /Subtype /Widget " + DAEntry(DA(f), key) +
                     "/MK << /BC [ " + Rgb(f.FBorderColor) + " ] /BG [ " + Rgb(f.FBackgroundColor) + " ] /CA <" +
                     Hex(std::u16string(1, symbol), key) + ">>> /AP << /N << /Yes " + ObjectReference(numbers[0]) +
                     " /Off " + ObjectReference(numbers[1]) + " >> /D << /Yes " + ObjectReference(numbers[2]) +
                     " /Off " + ObjectReference(numbers[3]) + " >> >> ";
  text += "/T <" + HexName(f, "ChBtn", position, key) + "> ";
  text += f.FChecked ? "/V /Yes /DV /Yes /AS /Yes " : "/V /Off /DV /Off /AS /Off ";
  CheckAppearances(numbers, f, f, SizeOf(f.Rect()), symbol);
  e_.WriteObject(text + Ending(f, true, true, 0), key, true);
}

bool FormFieldWriter::WriteRadioGroup(int32_t key, TgtPDFFormRadioGroupField& f, size_t position) {
  const int32_t pageObj = PageObject(f.FPageNo);
  if (pageObj == 0) return false;
  std::string text;
  const bool selected = f.FSelectedIndex >= 0 && static_cast<size_t>(f.FSelectedIndex) < f.FItems.size() &&
                        f.FItems[f.FSelectedIndex].Field;
  if (selected) {
    const std::string state = NameToken(f.FItems[f.FSelectedIndex].Field->FValue);
    text += "/DV /" + state + " /V /" + state;
  }
  text += "/T <" + HexName(f, "RBtn", position, key) + "> " + DAEntry(DA(f), key) + "/FT /Btn/Kids [";
  const char16_t symbol = CheckSymbolCharacter(f.FCheckSymbol);
  const bool spaced = e_.ExWriterRules().SpacedRadioItemRect;
  const std::string rectOpen = spaced ? "/Rect [ " : "/Rect [", rectClose = spaced ? " ] /Parent " : "] /Parent ";
  for (size_t i = 0; i < f.FItems.size(); ++i) {
    const TgtRadioItem& item = f.FItems[i];
    // Dropped when added, or never numbered (its page has not ended).
    if (!item.Field || item.ObjNo == 0) continue;
    const TgtPDFFormField& button = *item.Field;
    text += " " + std::to_string(item.ObjNo) + " 0 R";
    const std::string state = NameToken(button.FValue);
    std::string itemText = "/Type /Annot/Subtype /Widget/P " + ObjectReference(pageObj) + rectOpen +
                           FourNumbers(button.Rect(), f.FPageNo) + rectClose + std::to_string(key) +
                           " 0 R /MK <</BG [" + Rgb(button.FBackgroundColor) + "]/BC [" + Rgb(button.FBorderColor) +
                           "]/CA <" + Hex(std::u16string(1, symbol), item.ObjNo) + ">>>" +
                           (selected && i == static_cast<size_t>(f.FSelectedIndex) ? "/AS /" + state : "/AS /Off") +
                           "/F 4";
    int32_t numbers[4];
    for (int32_t& number : numbers) number = e_.NextObjectNumber();
    itemText += "/AP <</N <</" + state + " " + ObjectReference(numbers[0]) + "/Off " + ObjectReference(numbers[1]) +
                ">> /D <</" + state + " " + ObjectReference(numbers[2]) + "/Off " + ObjectReference(numbers[3]) +
                ">> >>" + kCRLF;
    CheckAppearances(numbers, button, f, SizeOf(button.Rect()), symbol);
    e_.WriteObject(itemText, item.ObjNo, true);
  }
  text += "]";
  e_.WriteObject(text + Ending(f, false, true, 32768 + (f.FNoToggleToOff ? 16384 : 0)), key, true);
  return true;
}

void FormFieldWriter::WriteTextBox(int32_t key, TgtPDFFormTextBoxField& f, size_t position) {
  const int32_t n = e_.NextObjectNumber();
  std::string text = "/Type /Annot /Subtype /Widget " + GetBorderStyle(1, absSolid) + " /MK << ";
  if (f.FBorder) text += "/BC [ " + Rgb(f.FBorderColor) + " ] ";
  text += "/BG [ " + Rgb(f.FBackgroundColor) + " ] >> /Rect [ " + FourNumbers(f.Rect(), f.FPageNo) + " ] " +
          DAEntry(DA(f), key) + "/FT /Tx " +
          (f.FAlignment == taRightJustify ? "/Q 2" : f.FAlignment == taCenter ? "/Q 1" : "/Q 0") + " /V <" +
          Hex(f.FValue, key) + "> /DV <" + Hex(f.FValue, key) + ">/AP << /N " + ObjectReference(n) + " >> /T <" +
          HexName(f, "Text", position, key) + "> ";
  if (f.FMaxLength != -1) text += "/MaxLen " + std::to_string(f.FMaxLength);
  TextAppearance(n, f, SizeOf(f.Rect()));
  const uint32_t bits = (f.FMultiline ? 4096 : 0) + (f.FPassword ? 8192 : 0) + (f.FFileSelect ? 1048576 : 0) +
                        (f.FDoNotSpellCheck ? 4194304 : 0) + (f.FDoNotScroll ? 8388608 : 0);
  e_.WriteObject(text + Ending(f, true, true, bits), key, true);
}

void FormFieldWriter::WriteComboBox(int32_t key, TgtPDFFormComboBoxField& f, size_t position) {
  std::string options;
  for (const std::u16string& item : f.FItems) options += " <" + Hex(item, key) + ">";
  const int32_t n = e_.NextObjectNumber();
  const bool indexed = f.FSelectedIndex >= 0 && static_cast<size_t>(f.FSelectedIndex) < f.FItems.size();
  const std::u16string shown = indexed ? f.FItems[f.FSelectedIndex] : !f.FValue.empty() ? f.FValue : u"Choice";
  const Box b = SizeOf(f.Rect());
  std::string text = "/Type /Annot /Subtype /Widget /Rect [ " + FourNumbers(f.Rect(), f.FPageNo) + " ]" +
                     GetBorderStyle(1, absSolid) + " /Opt [ " + options + " ] " + DAEntry("3 14.5 Td " + DA(f), key) +
                     "/FT /Ch /MK << /BC [ " + Rgb(f.FBorderColor) + " ] /BG [ " + Rgb(f.FBackgroundColor) +
                     " ] >> /AP << /N " + ObjectReference(n) + " >> /T <" + HexName(f, "Combo", position, key) +
                     "> /V <" + Hex(shown, key) + "> /DV <" + Hex(shown, key) + "> ";
  WriteStream(n, ChoiceDictionary(f, b),
              InsetFrame(f, b) + "/Tx BMC q 2 2 " + Num(b.W - 4) + " " + Num(b.H - 4) + " re W n BT /F" + Fi(f) +
                  " " + Size(f) + " Tf " + Fc(f) + " rg  1 0 0 1 4 4.59 Tm (" + Shown(f, shown) + ") Tj ET Q EMC");
  e_.WriteObject(text + Ending(f, true, true, f.FEditable ? 393216 : 131072), key, true);
}

void FormFieldWriter::WriteListBox(int32_t key, TgtPDFFormListBoxField& f, size_t position) {
  std::string options;
  for (const std::u16string& item : f.FItems) options += " <" + Hex(item, key) + ">";
  const int32_t n = e_.NextObjectNumber();
  std::string text = "/Type /Annot /Subtype /Widget /Rect [ " + FourNumbers(f.Rect(), f.FPageNo) + " ]" +
                     GetBorderStyle(1, absInset) + " /Opt [ " + options + " ] " + DAEntry(DA(f), key) +
                     "/FT /Ch /MK << /BC [ " + Rgb(f.FBorderColor) + " ] /BG [ " + Rgb(f.FBackgroundColor) + " ] >> ";
  if (!f.FItems.empty())
    text += "/V <" + Hex(f.FItems[0], key) + "> /DV <" + Hex(f.FItems[0], key) + "> ";
  text += "/AP << /N " + ObjectReference(n) + " >> /T <" + HexName(f, "List", position, key) + "> ";

  const Box b = SizeOf(f.Rect());
  const int s = f.Font().Size();
  const std::string ns = std::to_string(-s);
  std::string content = InsetFrame(f, b) + "/Tx BMC q 2 2 " + Num(b.W - 4) + " " + Num(b.H - 4) +
                        " re W n 0 0 0.502 rg 2 " + Num(b.H - s - 2) + " " + Num(b.W - 4) + " " + Num(s) +
                        " re f BT /F" + Fi(f) + " " + Size(f) + " Tf " + Fc(f) + " rg  1 0 0 1 2 " + Num(b.H) +
                        " Tm 1 g 2 " + ns + " Td (" + (f.FItems.empty() ? "" : Shown(f, f.FItems[0])) + ") Tj ";
  size_t drawn = 1;
  for (size_t i = 1; i < f.FItems.size() && b.H > static_cast<double>(drawn + 1) * s; ++i, ++drawn)
    content += Fc(f) + " rg 0 " + ns + " Td (" + Shown(f, f.FItems[i]) + ") Tj ";
  WriteStream(n, ChoiceDictionary(f, b), content + " ET Q EMC");
  e_.WriteObject(text + Ending(f, true, true, f.FMultiSelect ? 2097152 : 0), key, true);
}

// --- appearances ---------------------------------------------------------------------------

void FormFieldWriter::PushButtonAppearance(int32_t number, const TgtPDFFormField& f, Box b,
                                           const std::u16string& caption, bool pressed) {
  const double W = b.W, H = b.H;
  const graphics::Font& measured = FontOf(f).Font();
  const double tx = W / 2 - e_.GetTextSize(caption, measured).cx * e_.FPixelToPointMultiplier / 2;
  const double ty = std::floor((H - measured.Size()) / 2);
  const std::string content =
      FillColour(Rgb(f.FBackgroundColor)) + " 0 0 " + Num(W) + " " + Num(H) + " re f " +
      StrokeColour(Rgb(f.FBorderColor)) + " 2 w 1 1 " + Num(W - 2) + " " + Num(H - 2) +
      (pressed ? " re s 0.502 g 2 2 m 2 " : " re s 1 g 2 2 m 2 ") + Num(H - 2) + " l " + Num(W - 2) + " " +
      Num(H - 2) + " l " + Num(W - 4) + " " + Num(H - 4) + " l 4 " +
      Num(H - 4) + (pressed ? " l 4 4 l f 1 g " : " l 4 4 l f 0.502 g ") + Num(W - 2) + " " + Num(H - 2) + " m " +
      Num(W - 2) + " 2 l 2 2 l 4 4 l " + Num(W - 4) + " 4 l " + Num(W - 4) + " " + Num(H - 4) + " l f q 4 4 " +
      Num(W - 8) + " " + Num(H - 8) + (pressed ? " re W n 1 0 0 1 2 -2 cm BT /F" : " re W n BT /F") + Fi(f) + " " +
      Size(f) + " Tf " + FillColour(Fc(f)) + "  1 0 0 1 " + Num(tx) + " " + Num(ty) + " Tm (" + Shown(f, caption) +
      ") Tj ET Q";
  WriteStream(number,
              "/Subtype/Form /BBox [ 0 0 " + Num(W) + " " + Num(H) + " ] /Resources << /ProcSet [ /PDF /Text ] " +
                  Fonts(f) + " >>  >>" + kCRLF,
              content);
}

void FormFieldWriter::CheckAppearances(const int32_t numbers[4], const TgtPDFFormField& colours,
                                       const TgtPDFFormField& font, Box b, char16_t symbol) {
  const double W = b.W, H = b.H;
  const std::string bg = Rgb(colours.FBackgroundColor), bc = Rgb(colours.FBorderColor);
  auto mark = [&](const std::string& fontColour) {
    return " q 1 1 " + Num(W - 2) + " " + Num(H - 2) + " re W n BT /F" + Fi(font) + " " + Size(font) + " Tf " +
           fontColour + "  1 0 0 1 0.77 1.405 Tm (" + Literal(std::u16string(1, symbol)) + ") Tj ET Q";
  };
  const std::string normal = FillColour(bg) + " 0 w 0.6 0.6 " + Num(W - 2) + " " + Num(H - 2) + " re f " +
                             StrokeColour(bc) + " 1 w 0.5 0.5 " + Num(W - 1) + " " + Num(H - 1) + " re s";
  const std::string down = bg + " rg 0 w 0.6 0.6 " + Num(W - 1) + " " + Num(H - 1) + " re f " + bc + " RG 0 0 " +
                           Num(W) + " " + Num(H) + " re f 0 G 1 w 0.5 0.5 " + Num(W - 1) + " " + Num(H - 1) +
                           " re s";
  const std::string head = "/Subtype /Form /BBox [ 0 0 " + Num(W) + " " + Num(H) + " ] ";
  WriteStream(numbers[0], head + "/Resources << /ProcSet [ /PDF /Text ] " + Fonts(font) + " >>  >>" + kCRLF,
              normal + mark(FillColour(Fc(font))));
  WriteStream(numbers[1], head + "/Resources << /ProcSet [ /PDF ]>>" + kCRLF, normal);
  WriteStream(numbers[2], head + "/Resources <</ProcSet [ /PDF /Text ]" + Fonts(font) + " >> >>" + kCRLF,
              down + mark(Fc(font) + " rg"));
  WriteStream(numbers[3], head + "/Resources << /ProcSet [ /PDF ]>>" + kCRLF, down);
}

void FormFieldWriter::TextAppearance(int32_t number, TgtPDFFormTextBoxField& f, Box b) {
  const double W = b.W, H = b.H;
  std::string content = Rgb(f.FBackgroundColor) + " rg 0 0 " + Num(W) + " " + Num(H) + " re f ";
  if (f.FBorder)
    content += Rgb(f.FBorderColor) + " RG 0.5 0.5 " + Num(W - 1) + " " + Num(H - 1) + " re S ";
  // The size is written before the multi-line layout may change it.
  content += "/Tx BMC q 1 1 " + Num(W - 2) + " " + Num(H - 2) + " re W n BT /F" + Fi(f) + " " + Size(f) + " Tf ";
  if (f.FMultiline) {
    content += MultiLineText(f, b, 0);
  } else {
    const graphics::Font& measured = FontOf(f).Font();
    const double tx = W / 2 - e_.GetTextSize(f.FValue, measured).cx * e_.FPixelToPointMultiplier / 2;
    const double ty = std::floor((H - measured.Size()) / 2);
    content += Fc(f) + " rg " + Num(tx) + " " + Num(ty) + " Td (" + Shown(f, f.FValue) + ") Tj";
  }
  WriteStream(number,
              "/Subtype /Form /BBox [0 0 " + Num(W) + " " + Num(H) + "]/Resources << /ProcSet [/PDF /Text] " +
                  Fonts(f) + ">> >>" + kCRLF,
              content + " ET Q EMC");
}

std::string FormFieldWriter::MultiLineText(TgtPDFFormTextBoxField& f, Box b, int alignment) {
  graphics::Font& font = f.Font();
  // Size 0 (automatic for viewers) is laid out at 11 points.
  if (font.Size() == 0) font.SetSize(11);
  const double L = docengine::PixelsToPoints(e_.GetTextSize(f.FValue, font).cy);
  rtl::StringList lines;
  const double width = docengine::PointsToPixels(b.W);
  e_.WrapText(f.FValue, lines, font, false, width, width);
  std::string text;
  double y = b.H - L;
  for (int i = 0; i < lines.Count(); ++i) {
    const std::u16string& line = lines.Strings(i);
    const docengine::TSize size = e_.GetTextSize(i + 1 == lines.Count() ? line + u"\r" : line, font);
    const double w = docengine::PixelsToPoints(size.cx), h = docengine::PixelsToPoints(size.cy);
    const double x = alignment == 1 ? b.W - w : alignment == 2 && b.W > w ? b.W / 2 - w / 2 + 2 : 2;
    text += " " + Fc(f) + " rg 1 0 0 1 " + rtl::FloatToTextDotA(x) + " " + rtl::FloatToTextDotA(y) + " Tm (" +
            Shown(f, line) + ") Tj";
    y -= h;
  }
  return text;
}

std::string FormFieldWriter::InsetFrame(const TgtPDFFormField& f, Box b) const {
  const double W = b.W, H = b.H;
  return Rgb(f.FBackgroundColor) + " rg 0 0 " + Num(W) + " " + Num(H) + " re f " + Rgb(f.FBorderColor) +
         " RG 1 w 0.5 0.5 " + Num(W - 1) + " " + Num(H - 1) + " re s 0.502 g 1 1 m 1 " + Num(H - 1) + " l " +
         Num(W - 1) + " " + Num(H - 1) + " l " + Num(W - 2) + " " + Num(H - 2) + " l 2 " + Num(H - 2) +
         " l 2 2 l f 0.7529 g " + Num(W - 1) + " " + Num(H - 1) + " m " + Num(W - 1) + " 1 l 1 1 l 2 2 l " +
         Num(W - 2) + " 2 l " + Num(W - 2) + " " + Num(H - 2) + " l f ";
}

// --- the engine's side ---------------------------------------------------------------------

void TgtExPDFEngine::AddFormItem(std::unique_ptr<TgtPDFFormField> AField) {
  if (!AField || !IsDocumentStarted() || !FWriter) return;
  auto* radio = dynamic_cast<TgtPDFFormRadioGroupField*>(AField.get());
  if (radio && radio->FItems.empty()) return;
  AField->SetRect(ToNativeRect(AField->Rect()));

  const docengine::TgtBandType saved = FBandType;
  SetBandType(docengine::btContent);
  const docengine::TgtRect band = FBandRect;
  // Moves the rectangle into the band; false when its top-left corner
  // falls outside.
  auto place = [&band](TgtPDFFormField& f) {
    docengine::TgtRect r = f.Rect();
    r.Left += band.Left;
    r.Right += band.Left;
    r.Top += band.Top;
    r.Bottom += band.Top;
    f.SetRect(r);
    return r.Left >= band.Left && r.Left <= band.Right && r.Top >= band.Top && r.Top <= band.Bottom;
  };
  bool inside = true;
  if (radio) {
    for (TgtRadioItem& item : radio->FItems) {
      if (!item.Field) continue;
      item.Field->SetRect(ToNativeRect(item.Field->Rect()));
      if (!place(*item.Field)) item.Field.reset();
    }
  } else {
    inside = place(*AField);
  }
  SetBandType(saved);
  if (!inside) return;

  const int32_t key = NextObjectNumber();
  AField->SetPageNo(CurrentPage());
  // Check marks are ZapfDingbats codes: the standard Type 1 face shows them
  // on every system.
  const bool dingbats = radio || dynamic_cast<TgtPDFFormCheckBoxField*>(AField.get());
  if (dingbats) {
    AField->Font().SetName(u"ZapfDingbats");
    AField->Font().SetCharset(kSymbolCharset);
  }
  AField->FFontIndex = FindFormFont(AField->Font(), dingbats);
  FPDFFormFields.push_back(TgtFormFieldEntry{key, std::move(AField)});
}

int TgtExPDFEngine::FindFormFont(const graphics::Font& font, bool standardType1) {
  // Appearances write one byte per character, so a field's font is always
  // a simple (WinAnsi) one.
  for (size_t k = FFontTable.size(); k-- > 0;) {
    const TgtPDFFont& entry = *FFontTable[k];
    if (entry.StandardType1() == standardType1 && entry.FontEncoding() == feWinAnsi && entry.IsEqual(font))
      return static_cast<int>(k);
  }
  const int32_t number = NextObjectNumber();
  auto created = std::make_unique<TgtPDFFont>(font, number, false, false, true);
  if (!standardType1 && created->FontInfo().FfiType == ftType1) {
    // A Type 1 face would get a resource entry without any object behind it.
    graphics::Font arial(font);
    arial.SetName(u"Arial");
    created = std::make_unique<TgtPDFFont>(arial, number, false, false, true);
  }
  created->SetStandardType1(standardType1);
  FFontTable.push_back(std::move(created));
  return static_cast<int>(FFontTable.size() - 1);
}

void TgtExPDFEngine::FinishPage() {
  if (FWriter) {
    // After the text's links: the annotations, then the fields.
    for (const TgtAnnotEntry& entry : FAnnotList)
      if (entry.Annot->PageNo() == CurrentPage()) FAnnots += " " + ObjectReference(entry.Key);
    for (TgtFormFieldEntry& entry : FPDFFormFields) {
      if (entry.Field->PageNo() != CurrentPage()) continue;
      auto* radio = dynamic_cast<TgtPDFFormRadioGroupField*>(entry.Field.get());
      if (!radio) {
        FAnnots += " " + ObjectReference(entry.Key);
        continue;
      }
      for (TgtRadioItem& item : radio->FItems) {
        if (!item.Field) continue;
        item.ObjNo = NextObjectNumber();
        FAnnots += " " + ObjectReference(item.ObjNo);
      }
    }
  }
  TgtCustomPDFEngine::FinishPage();
}

void TgtExPDFEngine::WriteAcroForm() {
  FAcroForms = NextObjectNumber();
  if (FPDFFormFields.empty()) {
    WriteObject("/Fields [" + std::to_string(FSigObjNumber) + " 0 R ] /NeedAppearances false /Resources " +
                    ObjectReference(5) + (ExWriterRules().SigFlagsInAcroForm ? "/SigFlags 3" : "") + kCRLF,
                FAcroForms, true);
    return;
  }
  FormFieldWriter writer(*this);
  std::string fields, fonts;
  std::vector<int32_t> listedFonts;
  for (size_t i = 0; i < FPDFFormFields.size(); ++i) {
    TgtFormFieldEntry& entry = FPDFFormFields[i];
    if (!writer.Write(entry.Key, *entry.Field, i)) continue;
    fields += std::to_string(entry.Key) + " 0 R ";
    // Each font once: repeated keys in /DR would be an error.
    const int32_t index = entry.Field->FFontIndex;
    if (std::find(listedFonts.begin(), listedFonts.end(), index) != listedFonts.end()) continue;
    listedFonts.push_back(index);
    fonts += " /F" + std::to_string(index) + " " + ObjectReference(FFontTable[index]->FontInfo().FfiFontObjRef);
  }
  // The signature widget of a signed document is a field of the form too.
  if (FSignDoc && FSigObjNumber > 0) fields += std::to_string(FSigObjNumber) + " 0 R ";
  const std::string da = "/F" + std::to_string(FPDFFormFields.front().Field->FFontIndex) + " 12 Tf 0 g";
  WriteObject("/Fields [" + fields + "]/NeedAppearances false/DA <" +
                  docengine::AnsiToHex(EncryptObjectString(da, FAcroForms, 0)) + ">/DR << /Font <<" + fonts +
                  ">> >>" + (FSignDoc && ExWriterRules().SigFlagsInAcroForm ? "/SigFlags 3" : "") + kCRLF,
              FAcroForms, true);
}

}  // namespace pdfwriter
