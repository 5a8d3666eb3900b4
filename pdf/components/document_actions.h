#pragma once
// Action holders for document and page triggers, and the read-only font
// views the component lists.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pdf/core/pd_document.h"
#include "pdf/fonts/pd_font.h"

namespace pdf {

class TgtPDFAction;

enum TgtPageActionTriggers : uint8_t { aatBeforePageOpen, aatAfterPageClose };
// In the core's trigger order: aatBeforeDocOpen is the catalog's /OpenAction.
enum TgtDocActionTriggers : uint8_t {
  aatBeforeDocClose,
  aatBeforeDocSave,
  aatAfterDocSave,
  aatBeforeDocPrint,
  aatAfterDocPrint,
  aatBeforeDocOpen,
};

// Plain holders: the actions stay the caller's.
class TgtPDFPageLevelAction {
 public:
  virtual ~TgtPDFPageLevelAction() = default;
  TgtPDFAction* AdditionalAction = nullptr;
  TgtPageActionTriggers TriggerType = aatBeforePageOpen;
};

class TgtPDFDocumentLevelAction : public TgtPDFPageLevelAction {
 public:
  TgtPDFAction* OpenAction = nullptr;
  // Hides the page trigger: a document action has its own.
  TgtDocActionTriggers TriggerType = aatBeforeDocClose;
};

class TgtPDFFont {
 public:
  virtual ~TgtPDFFont() = default;
};

// A view of one font of the document; the font stays the page resources'.
class TgtPDFFontObject : public TgtPDFFont {
 public:
  explicit TgtPDFFontObject(TgtPDFont* AFont) : FFont(AFont) {}
  std::u16string FontName() const;
  std::u16string BaseFont() const;
  std::u16string EncodingName() const;
  bool IsBold() const { return FFont->IsBold(); }
  bool IsItalic() const { return FFont->IsItalic(); }
  TgtPDFFontEmbeddingType EmbeddingType() const;
  // "UnknowType", "Type1", ... "CIDType2OT" by the core's kind.
  std::u16string FontType() const;
  TgtPDFont* PDFont() const { return FFont; }

 private:
  TgtPDFont* FFont;
};

using TgtPDFFontList = std::vector<std::unique_ptr<TgtPDFFontObject>>;

}  // namespace pdf
