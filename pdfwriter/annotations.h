#pragma once
// Value objects for the annotations, actions, page and document events and
// custom document information of a generated file. The caller fills them;
// the extended engine takes them over, places and writes them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "docengine/types.h"
#include "pdfwriter/common/enums.h"
#include "platform/graphics/color.h"
#include "platform/graphics/font.h"

namespace pdfwriter {

// --- actions -------------------------------------------------------------------------------

enum TgtAnnotActionType : uint8_t { aaGoTo, aaURI, aaNamed, aaGoToR, aaLaunch, aaJavaScript };

// The kinds below set FSubType to name themselves; the annotation form of
// an action writes it as /S.
class TgtAnnotAction {
 public:
  virtual ~TgtAnnotAction() = default;
  TgtAnnotActionType SubType() const { return FSubType; }

 protected:
  explicit TgtAnnotAction(TgtAnnotActionType subType) : FSubType(subType) {}

 private:
  TgtAnnotActionType FSubType;
};

// FFitType indexes "/XYZ", "/Fit", "/FitH", "/FitV", "/FitR"; FDestRect is
// in the engine's measurement unit.
class TgtAnnotGoToAction : public TgtAnnotAction {
 public:
  TgtAnnotGoToAction() : TgtAnnotAction(aaGoTo) {}
  int32_t FDestPage = 1;  // 1-based page of this document
  uint8_t FZoom = 0;
  uint8_t FFitType = 0;
  docengine::TgtRect FDestRect;
};

class TgtAnnotURIAction : public TgtAnnotAction {
 public:
  TgtAnnotURIAction() : TgtAnnotAction(aaURI) {}
  std::u16string FURI;
};

// FNamedAction indexes next, previous, first and last page.
class TgtAnnotNamedAction : public TgtAnnotAction {
 public:
  TgtAnnotNamedAction() : TgtAnnotAction(aaNamed) {}
  uint8_t FNamedAction = 0;
};

// A page of another document; FDestPage is 1-based there.
class TgtAnnotGoToRAction : public TgtAnnotAction {
 public:
  TgtAnnotGoToRAction() : TgtAnnotAction(aaGoToR) {}
  std::u16string FFileName;
  int32_t FDestPage = 1;
  uint8_t FFitType = 0;
  docengine::TgtRect FDestRect;
  uint8_t FZoom = 0;
  bool FNewWindow = false;
};

class TgtAnnotLaunchAction : public TgtAnnotAction {
 public:
  TgtAnnotLaunchAction() : TgtAnnotAction(aaLaunch) {}
  std::u16string FFileName;
  bool FNewWindow = false;
};

class TgtAnnotJavaScriptAction : public TgtAnnotAction {
 public:
  TgtAnnotJavaScriptAction() : TgtAnnotAction(aaJavaScript) {}
  std::u16string FScript;
};

// What a viewer runs when page PageNo opens or closes; owns both actions.
class TgtPageEventAction {
 public:
  int32_t PageNo() const { return FPageNo; }
  void SetPageNo(int32_t value) { FPageNo = value; }
  TgtAnnotAction* OpenAction() const { return FOpenAction.get(); }
  void SetOpenAction(std::unique_ptr<TgtAnnotAction> value) { FOpenAction = std::move(value); }
  TgtAnnotAction* CloseAction() const { return FCloseAction.get(); }
  void SetCloseAction(std::unique_ptr<TgtAnnotAction> value) { FCloseAction = std::move(value); }

 private:
  int32_t FPageNo = -1;
  std::unique_ptr<TgtAnnotAction> FOpenAction;
  std::unique_ptr<TgtAnnotAction> FCloseAction;
};

// JavaScript run at five document events.
class TgtDocEventJSAction {
 public:
  const std::u16string& BeforeClose() const { return FBeforeClose; }
  void SetBeforeClose(std::u16string value) { FBeforeClose = std::move(value); }
  const std::u16string& BeforeSave() const { return FBeforeSave; }
  void SetBeforeSave(std::u16string value) { FBeforeSave = std::move(value); }
  const std::u16string& AfterSave() const { return FAfterSave; }
  void SetAfterSave(std::u16string value) { FAfterSave = std::move(value); }
  const std::u16string& BeforePrint() const { return FBeforePrint; }
  void SetBeforePrint(std::u16string value) { FBeforePrint = std::move(value); }
  const std::u16string& AfterPrint() const { return FAfterPrint; }
  void SetAfterPrint(std::u16string value) { FAfterPrint = std::move(value); }

 private:
  std::u16string FBeforeClose;
  std::u16string FBeforePrint;
  std::u16string FBeforeSave;
  std::u16string FAfterSave;
  std::u16string FAfterPrint;
};

// --- annotations ---------------------------------------------------------------------------

enum TgtAnnotationPreferenceType {
  apInvisible, apHidden, apPrint, apNoZoom, apNoRotate, apNoView, apReadOnly, apLocked, apToggleNoView,
  apLockedContents
};
// A set of TgtAnnotationPreferenceType values, bit n for value n: the /F flags.
using TgtAnnotationPreference = uint32_t;
inline constexpr TgtAnnotationPreference AnnotPref(TgtAnnotationPreferenceType p) { return 1u << p; }

class TgtAnnotBrush {
 public:
  int32_t Width() const { return FWidth; }
  // A width of 0 or less is ignored.
  void SetWidth(int32_t value) {
    if (value > 0) FWidth = value;
  }
  TgtAnnotBrushStyle Style() const { return FStyle; }
  void SetStyle(TgtAnnotBrushStyle value) { FStyle = value; }

 private:
  int32_t FWidth = 1;
  TgtAnnotBrushStyle FStyle = absSolid;
};

// An annotation on the page that is current when the engine accepts it.
// FRect is given in the engine's measurement unit relative to the page
// band; the engine replaces it by pixels from the page's top-left corner.
// Index fields below select a name from the kind's table by position.
class TgtPDFAnnot {
 public:
  TgtPDFAnnot() = default;
  virtual ~TgtPDFAnnot() = default;
  TgtPDFAnnot(const TgtPDFAnnot&) = delete;
  TgtPDFAnnot& operator=(const TgtPDFAnnot&) = delete;

  const docengine::TgtRect& Rect() const { return FRect; }
  void SetRect(const docengine::TgtRect& value) { FRect = value; }
  int32_t PageNo() const { return FPageNo; }

  docengine::TgtRect FRect;
  std::unique_ptr<TgtAnnotBrush> FBrush;
  std::unique_ptr<TgtAnnotAction> FAction;
  graphics::Color FBorderColor = 0;
  std::u16string FContents;
  std::u16string FTitle;
  std::u16string FSubject;
  TgtAnnotationPreference FPreferences = 0;
  int32_t FPageNo = 0;
};

// A point in the engine's measurement unit.
using TgtAnnotPoints = std::vector<docengine::TgtPoint>;

class TgtAnnotText : public TgtPDFAnnot {
 public:
  uint8_t FIcon = 0;  // Comment, Key, Note, Help, NewParagraph, Paragraph, Insert
  bool FOpen = false;
};

class TgtAnnotFreeText : public TgtPDFAnnot {
 public:
  graphics::Font FFont;  // name and size are written
  uint8_t FAlignment = 0;  // left, right, center
  graphics::Color FFontColor = 0;
};

class TgtAnnotLink : public TgtPDFAnnot {
 public:
  uint8_t FHighlightMode = 0;  // /N, /I, /O, /P
  uint8_t FBorderWidth = 0;
};

// Border style indices select /S, /D, /B, /I, /U; line endings None, Butt,
// Square, Circle, Diamond, OpenArrow, ClosedArrow, ROpenArrow, RClosedArrow;
// border effects /S, /C; intensities 0, 1, 2. A dash pattern is the numbers
// of the dash array separated by blanks.
class TgtAnnotLine : public TgtPDFAnnot {
 public:
  double FX1 = 0, FY1 = 0, FX2 = 0, FY2 = 0;
  uint8_t FLineBeginStyle = 0;
  uint8_t FLineEndStyle = 0;
  uint8_t FBorderStyle = 0;
  uint8_t FBorderWidth = 1;
  std::string FDashPattern;
  graphics::Color FInteriorColor = 0;
};

class TgtAnnotSquare : public TgtPDFAnnot {
 public:
  uint8_t FBorderWidth = 1;
  uint8_t FBorderStyle = 0;
  std::string FDashPattern;
  graphics::Color FInteriorColor = 0;
  uint8_t FBorderEffect = 0;
  uint8_t FIntensity = 0;
  docengine::TgtRect FRectDifferences;
};

class TgtAnnotCircle : public TgtPDFAnnot {
 public:
  uint8_t FBorderWidth = 1;
  uint8_t FBorderStyle = 0;
  std::string FDashPattern;
  graphics::Color FInteriorColor = 0;
  uint8_t FBorderEffect = 0;
  uint8_t FIntensity = 0;
  docengine::TgtRect FRectDifferences;
};

class TgtAnnotPolygon : public TgtPDFAnnot {
 public:
  uint8_t FBorderEffect = 0;
  uint8_t FBorderWidth = 1;
  std::string FDashPattern;
  graphics::Color FInteriorColor = 0;
  uint8_t FBorderStyle = 0;
  uint8_t FIntensity = 0;
  TgtAnnotPoints FVertices;
};

class TgtAnnotPolyLine : public TgtPDFAnnot {
 public:
  uint8_t FBorderEffect = 0;
  uint8_t FBorderWidth = 1;
  std::string FDashPattern;
  graphics::Color FInteriorColor = 0;
  uint8_t FBorderStyle = 0;
  uint8_t FIntensity = 0;
  TgtAnnotPoints FVertices;
  uint8_t FLineBeginStyle = 0;
  uint8_t FLineEndStyle = 0;
};

// Approved, Experimental, NotApproved, AsIs, Expired, NotForPublicRelease,
// Confidential, Final, Sold, Departmental, ForComment, TopSecret, Draft,
// ForPublicRelease.
class TgtAnnotStamp : public TgtPDFAnnot {
 public:
  uint8_t FStampName = 0;
};

class TgtAnnotMarkup : public TgtPDFAnnot {
 public:
  uint8_t FMarkupType = 0;  // Highlight, Underline, Squiggly, StrikeOut
  TgtAnnotPoints FQuadPoints;
};

class TgtAnnotCaret : public TgtPDFAnnot {
 public:
  uint8_t FCaretSymbol = 0;  // /P, /None
  docengine::TgtRect FRectDifferences;
};

// One ink path.
class TgtAnnotInk : public TgtPDFAnnot {
 public:
  TgtAnnotPoints FInkPoints;
};

// Embeds the file at FFileName (a full path), which must exist when the
// annotation is handed to the engine.
class TgtAnnotFileAttachment : public TgtPDFAnnot {
 public:
  uint8_t FIcon = 0;  // /Graph, /Paperclip, /PushPin, /Tag
  std::u16string FFileName;
};

// --- custom document information ---------------------------------------------------------

enum TgtCustomDocInfoSchema : uint8_t {
  schAdobePDF, schBasic, schDublinCore, schJobTicket, schRightsManagement, schPagedText
};

// The namespace written for a schema.
const char* CustomDocInfoNamespace(TgtCustomDocInfoSchema schema);
// The prefix written for a schema.
const char* CustomDocInfoPrefix(TgtCustomDocInfoSchema schema);

// One property of the document's XMP metadata. The writer takes the
// namespace from Schema; URI is kept only.
class TgtPDFCustomDocInfo {
 public:
  TgtCustomDocInfoSchema Schema() const { return FSchema; }
  void SetSchema(TgtCustomDocInfoSchema value) { FSchema = value; }
  const std::u16string& URI() const { return FURI; }
  void SetURI(std::u16string value) { FURI = std::move(value); }
  const std::u16string& Name() const { return FName; }
  void SetName(std::u16string value) { FName = std::move(value); }
  const std::u16string& Value() const { return FValue; }
  void SetValue(std::u16string value) { FValue = std::move(value); }

 private:
  TgtCustomDocInfoSchema FSchema = schAdobePDF;
  std::u16string FURI = u"http://ns.adobe.com/pdf/1.3/";
  std::u16string FName;
  std::u16string FValue;
};

}  // namespace pdfwriter
