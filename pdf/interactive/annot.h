#pragma once
// The typed view over one annotation dictionary: the entries every
// annotation has, the drawing of its normal appearance, and MakeAnnot, which
// picks the class by /Subtype. An annotation made without a dictionary only
// keeps its values, for the page that later builds its dictionary.
//
// Getters read the dictionary when the entry is there and of the expected
// kind, keep what they read and otherwise answer the kept value; setters
// change an entry of the expected kind in place, else add one, and keep the
// value. Destroying a view frees what it made, never its dictionary, page
// or document.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/core/bookmark.h"
#include "pdf/core/element.h"
#include "pdf/core/pd_date.h"
#include "pdf/interactive/action.h"
#include "pdf/pages/rect.h"

namespace pdf {

class TgtPDDocument;
class TgtPDPage;
class TgtPDAppearanceStream;
class TgtPDExportDevice;
class TgtPDInheritedProperty;

enum TgtPDAnnotType : uint8_t {
  annotText,
  annotLink,
  annotFreeText,
  annotLine,
  annotSquare,
  annotCircle,
  annotPolygon,
  annotPolyLine,
  annotHighlight,
  annotUnderline,
  annotSquiggly,
  annotStrikeOut,
  annotStamp,
  annotCaret,
  annotInk,
  annotPopup,
  annotFileAttachment,
  annotSound,
  annotMovie,
  annotWidget,
  annotScreen,
  annotPrinterMark,
  annotTrapNet,
  annotWatermark,
  annot3D,
};

// Bit n of the set is member n, so the set's bits are the /F value.
enum TgtPDAnnotFlag : uint8_t {
  afInvisible,
  afHidden,
  afPrint,
  afNoZoom,
  afNoRotate,
  afNoView,
  afReadOnly,
  afLocked,
  afToggleNoView,
  afLockedContents,
};

struct TgtPDAnnotFlags {
  uint16_t Bits = 0;
  bool Contains(TgtPDAnnotFlag f) const { return (Bits >> f) & 1u; }
  void Include(TgtPDAnnotFlag f) { Bits = static_cast<uint16_t>(Bits | (1u << f)); }
  void Exclude(TgtPDAnnotFlag f) { Bits = static_cast<uint16_t>(Bits & ~(1u << f)); }
  bool operator==(const TgtPDAnnotFlags&) const = default;
};

enum TgtAnnotBorderStyle : uint8_t { absSolid, absDashed, absBeveled, absInset, absUnderline };

enum TgtLineStyle : uint8_t {
  laSquare,
  laCircle,
  laDiamond,
  laOpenArrow,
  laClosedArrow,
  laNone,
  laButt,
  laROpenArrow,
  laRClosedArrow,
  laSlash,
};

// The /Subtype name of each type, in type order.
const char* AnnotTypeName(TgtPDAnnotType AType);

class TgtPDAnnot;

// What MakeAnnot gives: a new annotation the holder owns, or the document's
// form field of a widget, which stays the document's.
class TgtPDAnnotRef {
 public:
  TgtPDAnnotRef() = default;
  explicit TgtPDAnnotRef(std::unique_ptr<TgtPDAnnot> Owned);
  explicit TgtPDAnnotRef(TgtPDAnnot* Borrowed) : ptr_(Borrowed) {}
  TgtPDAnnot* get() const { return ptr_; }
  TgtPDAnnot* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  bool IsOwned() const { return owned_ != nullptr; }

 private:
  std::unique_ptr<TgtPDAnnot> owned_;
  TgtPDAnnot* ptr_ = nullptr;
};

class TgtPDAnnot : public TgtPDElement {
 public:
  // Without a dictionary: an empty kept rectangle (edges -1), BorderWidth
  // 1.0, Opacity 0.0.
  TgtPDAnnot();
  // Over an existing dictionary; Opacity 100.0, no kept rectangle.
  TgtPDAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject);
  ~TgtPDAnnot() override;

  // The class that /Subtype names (a dictionary without /Subtype, or an
  // object that is no dictionary, counts as "Widget", which gives the
  // document's field for it with AParentElement as its parent element).
  // Empty for no object, an /Subtype that is no name, "PrinterMark",
  // "TrapNet", "Watermark", "3D" and every unknown name.
  static TgtPDAnnotRef MakeAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement,
                                 TgtPDBaseObject* ABaseObject);

  void SetBaseObject(TgtPDBaseObject* ABaseObject) { FBaseObject = ABaseObject; }
  void SetParentDoc(TgtPDDocument* AParentDoc);
  void SetParentElement(TgtPDElement* AParentElement) { FParentElement = AParentElement; }

  // /Subtype compared exactly with the type names; other names keep.
  TgtPDAnnotType AnnotType();
  void SetAnnotType(TgtPDAnnotType Value) { FAnnotType = Value; }

  // Top-down page coordinates: Top = page height - /Rect element 1. A
  // widget without /Rect takes the array of the last kid (searching from
  // the end) whose /P is this page, or that has no /P; without a known page
  // the last kid with an array /Rect. nullptr when there is none.
  TgtPDRect* Rect();
  // Into the /Rect behind the rectangle read (flipped against the page
  // height when a page is known); a read afterwards gives V as written.
  void SetRect(const TgtPDRect& V);

  // Read while the kept text is empty; hex strings are decoded ("FEFF"
  // ones as UTF-16BE), literal strings give their bytes.
  std::u16string Contents();
  void SetContents(const std::u16string& Value);
  std::u16string Name();
  void SetName(const std::u16string& Value);
  // A /T that is no string raises ExBadAnnotation "Bad Annotation object".
  std::u16string Title();
  void SetTitle(const std::u16string& Value);
  // From /M, made once; nullptr without a string /M.
  TgtPDDate* Date();

  // /C: the elements present (up to three), DeviceRGB.
  TgtPDColorValue Color();
  void SetColor(const TgtPDColorValue& Value);
  TgtPDAnnotFlags Flags();
  void SetFlags(TgtPDAnnotFlags Value);
  TgtAnnotBorderStyle BorderStyle();
  void SetBorderStyle(TgtAnnotBorderStyle Value);
  double BorderWidth();
  void SetBorderWidth(double Value);
  int32_t Rotate();
  void SetRotate(int32_t Value);
  double Opacity() const { return FOpacity; }
  void SetOpacity(double Value) { FOpacity = Value; }
  bool PDFCord() const { return FPDFCord; }
  void SetPDFCord(bool Value) { FPDFCord = Value; }

  // Made once from /A (an empty list without one); the list owns them.
  std::vector<std::unique_ptr<TgtPDAction>>& Actions();
  void SetActions(std::vector<std::unique_ptr<TgtPDAction>> Value);
  // Made once from /AA; nullptr without.
  TgtPDAction* AdditionalAction();
  // The /OC dictionary; /OC that is not a dictionary of /Type /OCG or
  // /OCMD raises ExBadAnnotation.
  TgtPDDictionary* OCMDL();
  // /P through the document's page lookup, else the parent element when it
  // is a page; found once.
  TgtPDElement* Page();
  // The page whose /Annots lists the annotation, for one without /P.
  void SetPage(TgtPDElement* Value) { FPage = Value; }
  // Made once over the dictionary; nullptr without one.
  TgtPDAppearanceStream* NormalAP();

  // The normal appearance as a page of its own: StartPage, DrawFormXObject,
  // EndPage, over the /BBox moved by the /Matrix translation.
  void Display(TgtPDExportDevice* OutDev, double hDPI, double vDPI);
  // /Parent becomes a reference to the parent element's dictionary (left
  // alone when that dictionary is no indirect object).
  void Update() override;
  // /Type /Annot and an array /Rect.
  bool IsValid();
  bool IsCurrentlyVisible(TgtObject* /*OCContext*/) { return false; }
  void RemoveOCMD() {}

 protected:
  // Only the three references: the kept values of a new annotation's
  // dictionary view stay zero (Opacity 0).
  struct RefsOnly {};
  TgtPDAnnot(RefsOnly, TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject);

  TgtPDDocument* Doc() const;
  TgtPDDictionary* Dict() const;
  // The entry when the annotation has a dictionary, else nullptr.
  TgtPDBaseObject* Entry(std::string_view Key) const;
  // Height of the annotation's page, 0 without one.
  double PageHeight();
  // A direct dictionary under Key, created (or replacing a non-dictionary)
  // when needed.
  TgtPDDictionary* SubDict(std::string_view Key);
  // Reads a text entry into Kept while Kept is empty.
  std::u16string ReadText(std::string_view Key, std::u16string& Kept);
  void WriteText(std::string_view Key, std::u16string& Kept, const std::u16string& Value, bool HexWhenAdded);

  TgtPDColorValue FColor;
  std::unique_ptr<TgtPDDate> FDate;
  TgtPDAnnotFlags FFlags;
  TgtPDAnnotType FAnnotType = annotText;
  std::vector<std::unique_ptr<TgtPDAction>> FActions;
  bool FActionsMade = false;
  std::unique_ptr<TgtPDAction> FAdditionalAction;
  std::u16string FTitle;
  TgtPDDictionary* FOCMD = nullptr;
  std::u16string FContents;
  std::u16string FName;
  TgtPDElement* FPage = nullptr;
  double FBorderWidth = 0;
  TgtAnnotBorderStyle FBorderStyle = absSolid;
  double FOpacity = 0;
  bool FPDFCord = false;
  std::unique_ptr<TgtPDAppearanceStream> FNormalAP;
  int32_t FRotate = 0;
  TgtPDInheritedProperty* FInheritedProp = nullptr;

 private:
  TgtPDArray* FindRectArray();

  // The PDF rectangle over /Rect, and the kept top-down one.
  std::unique_ptr<TgtPDRect> FPDFRect;
  std::unique_ptr<TgtPDRect> FRect;
};

}  // namespace pdf
