#pragma once
// Value objects describing the AcroForm fields of a generated file. The
// caller fills them; the extended engine places and writes them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "docengine/types.h"
#include "platform/graphics/font.h"

namespace pdfwriter {

class TgtSignature;

enum TgtAcroFieldPreferencesType {
  afpReadOnly, afpRequired, afpNoExport, afpInvisible, afpHidden, afpPrint, afpNoPrint, afpNoZoom,
  afpNoRotate, afpNoView, afpReadOnlyAnnots, afpLocked, afpToggleNoView
};

// A set of TgtAcroFieldPreferencesType values, bit n for value n.
using TgtAcroFieldPreferences = uint32_t;
inline constexpr TgtAcroFieldPreferences AcroPref(TgtAcroFieldPreferencesType p) { return 1u << p; }
inline constexpr bool HasAcroPref(TgtAcroFieldPreferences set, TgtAcroFieldPreferencesType p) {
  return (set & AcroPref(p)) != 0;
}

// Horizontal alignment of a text box's value.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

class TgtPDFFormField {
 public:
  TgtPDFFormField();
  virtual ~TgtPDFFormField();
  TgtPDFFormField(const TgtPDFFormField&) = delete;
  TgtPDFFormField& operator=(const TgtPDFFormField&) = delete;

  const std::u16string& FieldName() const { return FFieldName; }
  void SetFieldName(std::u16string value) { FFieldName = std::move(value); }
  const docengine::TgtRect& Rect() const { return FRect; }
  void SetRect(const docengine::TgtRect& value) { FRect = value; }
  int32_t PageNo() const { return FPageNo; }
  void SetPageNo(int32_t value) { FPageNo = value; }
  graphics::Color BackgroundColor() const { return FBackgroundColor; }
  void SetBackgroundColor(graphics::Color value) { FBackgroundColor = value; }
  graphics::Font& Font() const { return *FFont; }
  // Copies the font; the field keeps its own.
  void SetFont(const graphics::Font& value);

  std::u16string FFieldName;
  std::u16string FDefaultValue;
  TgtAcroFieldPreferences FPreferences = 0;
  graphics::Color FBorderColor = 0;
  graphics::Color FBackgroundColor = 0xFFFFFF;
  docengine::TgtRect FRect;
  std::u16string FValue;
  std::unique_ptr<graphics::Font> FFont;
  std::u16string FAltFeildName;
  bool FVisible = true;
  int32_t FPageNo = 0;
  int32_t FFontIndex = -1;
};

// The signature field of a signed document.
class TgtPDFFormSignatureField : public TgtPDFFormField {
 public:
  TgtPDFFormSignatureField();
  ~TgtPDFFormSignatureField() override;

  TgtSignature& Signature() const { return *FSignature; }

  std::unique_ptr<TgtSignature> FSignature;
  bool FEnable = false;
};

// A button that submits or resets the form or runs a script.
class TgtPDFFormPushButtonField : public TgtPDFFormField {
 public:
  std::u16string FCaption;
  std::u16string FRolloverCaption;
  std::u16string FDownCaption;
  std::u16string FJavaScript;
  std::u16string FSubmitURL;
  uint8_t FActionKind = 0;    // 0 none, 1 submit the form, 2 reset the form, 3 run FJavaScript
  uint8_t FSubmitFormat = 0;  // 0 HTML, 1 FDF, 2 XML
};

// FCheckSymbol: 0 check, 1 circle, 2 cross, 3 diamond, 4 square, 5 star;
// a larger value draws the check.
class TgtPDFFormCheckBoxField : public TgtPDFFormField {
 public:
  uint8_t FCheckSymbol = 0;
  bool FChecked = false;
};

// One button of a radio group: of its field only the rectangle, the two
// colours and FValue (the state name) are used. Text is the caller's
// label; ObjNo is drawn when the item's page ends. A null Field is an item
// dropped for lying outside the page band.
struct TgtRadioItem {
  std::u16string Text;
  std::unique_ptr<TgtPDFFormField> Field;
  int32_t ObjNo = 0;
};

class TgtPDFFormRadioGroupField : public TgtPDFFormField {
 public:
  // Appends an item with the rectangle (measurement unit, relative to the
  // page band) and the state name; answers the item's field for colours.
  TgtPDFFormField& AddItem(const std::u16string& text, const docengine::TgtRect& rect, const std::u16string& state);

  std::vector<TgtRadioItem> FItems;
  // -1 for none; a position outside FItems counts as none.
  int32_t FSelectedIndex = -1;
  bool FNoToggleToOff = false;
  uint8_t FCheckSymbol = 0;
};

class TgtPDFFormTextBoxField : public TgtPDFFormField {
 public:
  bool FMultiline = false;
  bool FPassword = false;
  bool FFileSelect = false;
  bool FDoNotSpellCheck = false;
  bool FDoNotScroll = false;
  int32_t FMaxLength = -1;  // -1 for no limit
  bool FBorder = false;
  TAlignment FAlignment = taLeftJustify;
};

class TgtPDFFormComboBoxField : public TgtPDFFormField {
 public:
  bool FEditable = false;
  // -1 for none; a position outside FItems counts as none.
  int32_t FSelectedIndex = -1;
  std::vector<std::u16string> FItems;
};

class TgtPDFFormListBoxField : public TgtPDFFormField {
 public:
  bool FMultiSelect = false;
  std::vector<std::u16string> FItems;
};

// The character of a check symbol in the ZapfDingbats encoding.
char16_t CheckSymbolCharacter(uint8_t symbol);

}  // namespace pdfwriter
