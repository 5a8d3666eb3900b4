#pragma once
// Value objects describing the AcroForm fields of a generated file. The
// caller fills them; the extended engine places and writes them.
#include <cstdint>
#include <memory>
#include <string>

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

}  // namespace pdfwriter
