#pragma once
// The document component's views over bookmarks, their targets and their
// actions. A bookmark view wraps one core outline item; child views are made
// when first reached and kept in their parent's owning list, so a view stays
// valid until its item is deleted through the views, the component is reset
// or another document is opened. Destinations hold a page number of the
// component's document; action rectangles are in the component's unit.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "pdf/interactive/action.h"
#include "pdf/interactive/destination.h"
#include "platform/graphics/color.h"
#include "platform/graphics/font.h"

namespace pdf {

class TgtCustomPDFDocument;
class TgtPDBookmark;
class TgtPDFOutline;

enum TgtPDFDestinationType : uint8_t { dtXYZ, dtFit, dtFitH, dtFitV, dtFitR, dtFitB, dtFitBH, dtFitBV };
enum TgtBookmarkTraversalType : uint8_t { bttDepthFirst };
enum TgtBookmarkTraversalDepth : uint8_t { btdSiblingsOnly, btdChildrenOnly, btdFullSubTree };
// The core's launch kinds are ltOpen and ltPrint; these are the component's.
enum TgtPDFLaunchActionType : uint8_t { atOpen, atPrint };

// Style and colour of a bookmark's title.
struct TgtPDColorValue;

// The DeviceRGB value of a colour, system colours resolved (bookmark and
// form-field colours alike).
TgtPDColorValue DeviceRGBValue(graphics::Color Value);

class TgtBookmarkAttribute {
 public:
  TgtBookmarkAttribute() = default;
  TgtBookmarkAttribute(graphics::FontStyles AFontStyle, graphics::Color AOutlinecolor)
      : FFontStyles(AFontStyle), FOutlineColor(AOutlinecolor) {}

  graphics::FontStyles FontStyles() const { return FFontStyles; }
  void SetFontStyles(graphics::FontStyles Value) { FFontStyles = Value; }
  graphics::Color OutlineColor() const { return FOutlineColor; }
  void SetOutlineColor(graphics::Color Value) { FOutlineColor = Value; }

 private:
  graphics::FontStyles FFontStyles;
  graphics::Color FOutlineColor = 0;
};

// A page of the component's document and the view there. Made here it owns
// its core destination; a bookmark's destination view only borrows the
// bookmark's. Edges are in points, measured down from the top of the page
// when the destination is added to a bookmark.
class TgtPDFDestination {
 public:
  // Page 1, a new core destination of the kind its type reads (dtFit).
  TgtPDFDestination();
  TgtPDFDestination(int32_t PageNo, TgtPDFDestinationType DestinationType);
  // The top for dtFitH, the left for dtFitV; other types ignore it.
  TgtPDFDestination(int32_t PageNo, TgtPDFDestinationType DestinationType, double TopOrLeft);
  // Bottom -1; the zoom is kept in the right edge.
  TgtPDFDestination(int32_t PageNo, TgtPDFDestinationType DestinationType, double Left, double Top, double Zoom);
  TgtPDFDestination(int32_t PageNo, TgtPDFDestinationType DestinationType, double Left, double Bottom, double Right,
                    double Top);
  ~TgtPDFDestination();
  TgtPDFDestination(const TgtPDFDestination&) = delete;
  TgtPDFDestination& operator=(const TgtPDFDestination&) = delete;

  int32_t PageNo() const { return FPageNo; }
  void SetPageNo(int32_t Value) { FPageNo = Value; }
  // FitZoom reads dtXYZ, FitHeight .. FitBoundingBoxWidth read dtFitH ..
  // dtFitBV, None and FitAll read dtFit.
  TgtPDFDestinationType DestinationType() const;
  void SetDestinationType(TgtPDFDestinationType Value);
  double Left() const;
  void SetLeft(double Value);
  double Bottom() const;
  void SetBottom(double Value);
  double Right() const;
  void SetRight(double Value);
  double Top() const;
  void SetTop(double Value);
  double Zoom() const { return Right(); }
  void SetZoom(double Value) { SetRight(Value); }

  // Borrows ADestination from now on; an owned one is freed.
  void TakeOver(TgtPDDestination* ADestination);
  TgtPDDestination* PDDestination() const { return FDestination; }

 private:
  TgtPDDestination* FDestination = nullptr;
  std::unique_ptr<TgtPDDestination> FOwned;
  int32_t FPageNo = 1;
};

// Actions made here own their core action; those over a document's action
// (a bookmark's) borrow it.
class TgtPDFAction {
 public:
  virtual ~TgtPDFAction();
  TgtPDFAction(const TgtPDFAction&) = delete;
  TgtPDFAction& operator=(const TgtPDFAction&) = delete;

  virtual int32_t GetPageNo() { return 0; }
  virtual void SetPageNo(int32_t) {}
  int32_t PageNo() { return GetPageNo(); }
  bool IsCompositeAction() const { return FisComposite; }
  TgtPDAction* PDAction() const { return FAction; }
  // The core action this wrapper made, for a list that takes it over; the
  // wrapper then borrows it. nullptr for a borrowed one.
  std::unique_ptr<TgtPDAction> ReleaseOwned() { return std::move(FOwned); }

 protected:
  TgtPDFAction() = default;
  void Own(std::unique_ptr<TgtPDAction> AAction);
  void Borrow(TgtPDAction* AAction) { FAction = AAction; }

  TgtPDAction* FAction = nullptr;
  bool FisComposite = false;

 private:
  std::unique_ptr<TgtPDAction> FOwned;
};

class TgtPDFURIAction : public TgtPDFAction {
 public:
  TgtPDFURIAction();
  explicit TgtPDFURIAction(const std::u16string& AURI);
  // Over a document's URI action.
  explicit TgtPDFURIAction(TgtPDAction* AAction) { Borrow(AAction); }
  std::u16string URI();
  void SetURI(const std::u16string& Value);
};

class TgtPDFGoToAction : public TgtPDFAction {
 public:
  // Page 1, no view kind yet (reads dtXYZ).
  TgtPDFGoToAction();
  TgtPDFGoToAction(int32_t APageNo, TgtPDFDestinationType ADestinationType);
  TgtPDFGoToAction(int32_t APageNo, TgtPDFDestinationType ADestinationType, double ATopOrLeft);
  TgtPDFGoToAction(int32_t APageNo, TgtPDFDestinationType ADestinationType, double ALeft, double ATop, double AZoom);
  TgtPDFGoToAction(int32_t APageNo, TgtPDFDestinationType ADestinationType, double ALeft, double ABottom,
                   double ARight, double ATop);
  // Over a document's go-to action; the page is that of its destination.
  explicit TgtPDFGoToAction(TgtPDAction* AAction);

  int32_t GetPageNo() override { return FPageNo; }
  void SetPageNo(int32_t Value) override { FPageNo = Value; }
  // FitAll reads dtFit, FitHeight .. FitBoundingBoxWidth read dtFitH ..
  // dtFitBV, anything else dtXYZ.
  TgtPDFDestinationType DestinationType();
  void SetDestinationType(TgtPDFDestinationType Value);
  // 0, and no change, when the action has no destination.
  double Left();
  void SetLeft(double Value);
  double Bottom();
  void SetBottom(double Value);
  double Right();
  void SetRight(double Value);
  double Top();
  void SetTop(double Value);
  double Zoom() { return Right(); }
  void SetZoom(double Value) { SetRight(Value); }

 protected:
  struct Remote {};
  // For the remote form: a new core remote go-to action.
  explicit TgtPDFGoToAction(Remote);
  // The page, type and edges of the constructors, in that order; NEdges
  // says which form (0, 1, 3 or 4 numbers).
  void Init(int32_t APageNo, TgtPDFDestinationType AType, int NEdges, double A = 0, double B = 0, double C = 0,
            double D = 0);

  int32_t FPageNo = 0;
};

class TgtPDFGoToRAction : public TgtPDFGoToAction {
 public:
  TgtPDFGoToRAction();
  TgtPDFGoToRAction(int32_t APageNo, TgtPDFDestinationType ADestinationType);
  TgtPDFGoToRAction(int32_t APageNo, TgtPDFDestinationType ADestinationType, double ATopOrLeft);
  TgtPDFGoToRAction(int32_t APageNo, TgtPDFDestinationType ADestinationType, double ALeft, double ATop, double AZoom);
  TgtPDFGoToRAction(int32_t APageNo, TgtPDFDestinationType ADestinationType, double ALeft, double ABottom,
                    double ARight, double ATop);
  explicit TgtPDFGoToRAction(TgtPDAction* AAction);

  // The file keeps the page counted from 0: writing 3 stores 2.
  int32_t GetPageNo() override { return FRemotePage + 1; }
  void SetPageNo(int32_t Value) override;
  std::u16string FileName();
  void SetFileName(const std::u16string& Value);
  bool OpenInNewWindow();
  void SetOpenInNewWindow(bool Value);

 private:
  int32_t FRemotePage = 0;
};

class TgtPDFLaunchAction : public TgtPDFAction {
 public:
  TgtPDFLaunchAction();
  explicit TgtPDFLaunchAction(TgtPDAction* AAction) { Borrow(AAction); }
  std::u16string ApplicationToLaunch();
  void SetApplicationToLaunch(const std::u16string& Value);
  std::u16string ParameterToApplication();
  void SetParameterToApplication(const std::u16string& Value);
  bool OpenInNewWindow();
  void SetOpenInNewWindow(bool Value);
  TgtPDFLaunchActionType LaunchActionType();
  // Only atOpen and atPrint are taken.
  void SetLaunchActionType(TgtPDFLaunchActionType Value);
};

class TgtPDFJavaScriptAction : public TgtPDFAction {
 public:
  TgtPDFJavaScriptAction();
  explicit TgtPDFJavaScriptAction(TgtPDAction* AAction) { Borrow(AAction); }
  std::u16string JavaScript();
  void SetJavaScript(const std::u16string& Value);
};

// Any core action, borrowed, for the component's own extensions.
class THackgtPDFAction : public TgtPDFAction {
 public:
  explicit THackgtPDFAction(TgtPDAction* AAction) { Borrow(AAction); }
};

// The core action to write for Action: for a go-to or remote go-to action a
// new one whose Left, Top and Bottom (and Right, unless it holds the zoom)
// are turned from the component's unit into points, a go-to action's
// destination on page PageNo of the document; nullptr for the other kinds,
// which are written as they are. Action itself is left unchanged, so it can
// be added more than once.
std::unique_ptr<TgtPDAction> ConvertActionUnits(TgtCustomPDFDocument& Doc, TgtPDFAction& Action);

// The child views made so far; owns them.
class TgtOutlineList {
 public:
  TgtOutlineList();
  ~TgtOutlineList();
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // nullptr outside the list.
  TgtPDFOutline* Get(int32_t Index) const;
  TgtPDFOutline* Insert(int32_t Index, std::unique_ptr<TgtPDFOutline> Item);
  // Frees the item.
  void Delete(int32_t Index);
  int32_t IndexOf(const TgtPDFOutline* Item) const;
  // The view over that core item, or nullptr; AHint is where it most
  // likely sits.
  TgtPDFOutline* Find(const TgtPDBookmark* ABookmark, int32_t AHint) const;

 private:
  std::vector<std::unique_ptr<TgtPDFOutline>> FItems;
};

class TgtPDFOutline {
 public:
  // The root view has no parent.
  TgtPDFOutline(TgtCustomPDFDocument* AParentDoc, TgtPDFOutline* AParent, TgtPDBookmark* ABookmark);
  ~TgtPDFOutline();
  TgtPDFOutline(const TgtPDFOutline&) = delete;
  TgtPDFOutline& operator=(const TgtPDFOutline&) = delete;

  // ---- walking (views made on first use, nullptr where there is none) -------
  TgtPDFOutline* Parent() const { return FParent; }
  TgtPDFOutline* Child();
  TgtPDFOutline* LastChild();
  TgtPDFOutline* Next();
  TgtPDFOutline* Prev();
  TgtPDFOutline* GetFirstChild() { return Child(); }
  TgtPDFOutline* GetNextNode() { return Next(); }
  TgtPDFOutline* GetPrevNode() { return Prev(); }
  std::u16string Title();
  // The bookmark's destination (borrowed), or its go-to action's page, as a
  // dtXYZ view made once; nullptr when it has neither.
  TgtPDFDestination* Destination();
  // By the kind of the bookmark's action, made once: go-to, remote go-to,
  // launch, URI, JavaScript; nullptr for other kinds and no action.
  TgtPDFAction* Action();
  // Among its siblings, from 0; 0 without a bookmark.
  int32_t BookmarkIndex() const;
  // 0 for the top level; 0 without a bookmark.
  int32_t Level() const;
  TgtPDBookmark* PDBookmark() const { return FPDBookmark; }

  // ---- adding: the new view, or nullptr without a bookmark or document -----
  // The destination is a page of this document; it and the attribute stay
  // the caller's and unchanged.
  TgtPDFOutline* AddChild(const std::u16string& Title, TgtPDFDestination& ADestination,
                          const TgtBookmarkAttribute& OutLineAttribute);
  TgtPDFOutline* AddChild(const std::u16string& Title, TgtPDFAction& Action,
                          const TgtBookmarkAttribute& OutLineAttribute);
  TgtPDFOutline* AppendChild(const std::u16string& Title, TgtPDFDestination& ADestination,
                             const TgtBookmarkAttribute& OutLineAttribute) {
    return AddChild(Title, ADestination, OutLineAttribute);
  }
  TgtPDFOutline* AppendChild(const std::u16string& Title, TgtPDFAction& Action,
                             const TgtBookmarkAttribute& OutLineAttribute) {
    return AddChild(Title, Action, OutLineAttribute);
  }
  TgtPDFOutline* AddNext(const std::u16string& Title, TgtPDFDestination& ADestination,
                         const TgtBookmarkAttribute& OutLineAttribute);
  TgtPDFOutline* AddNext(const std::u16string& Title, TgtPDFAction& Action,
                         const TgtBookmarkAttribute& OutLineAttribute);
  TgtPDFOutline* AddPrev(const std::u16string& Title, TgtPDFDestination& ADestination,
                         const TgtBookmarkAttribute& OutLineAttribute);
  TgtPDFOutline* AddPrev(const std::u16string& Title, TgtPDFAction& Action,
                         const TgtBookmarkAttribute& OutLineAttribute);

  // ---- changing this, the next or the previous bookmark ---------------------
  // Destination and Action views read before are freed.
  void Modify(const std::u16string& Title, TgtPDFDestination& ADestination,
              const TgtBookmarkAttribute& OutLineAttribute);
  void Modify(const std::u16string& Title, TgtPDFAction& Action, const TgtBookmarkAttribute& OutLineAttribute);
  void ModifyNext(const std::u16string& Title, TgtPDFDestination& ADestination,
                  const TgtBookmarkAttribute& OutLineAttribute);
  void ModifyNext(const std::u16string& Title, TgtPDFAction& Action, const TgtBookmarkAttribute& OutLineAttribute);
  void ModifyPrev(const std::u16string& Title, TgtPDFDestination& ADestination,
                  const TgtBookmarkAttribute& OutLineAttribute);
  void ModifyPrev(const std::u16string& Title, TgtPDFAction& Action, const TgtBookmarkAttribute& OutLineAttribute);

  // ---- deleting (the deleted item's views go with it) -----------------------
  void DeleteChild();
  void DeleteNext();
  void DeletePrev();

  // The first bookmark from this one on whose title equals ATitle exactly:
  // btdSiblingsOnly along the siblings, btdChildrenOnly also one level
  // down, btdFullSubTree through every level. Each item is searched once.
  TgtPDFOutline* GetByTitle(const std::u16string& ATitle, TgtBookmarkTraversalType ATraversalType,
                            TgtBookmarkTraversalDepth AMaxDepth);
  bool TitleFound() const { return FTitleFound; }

 private:
  // The child view over that core child, made and listed when missing.
  TgtPDFOutline* ViewOf(TgtPDBookmark* ACore);
  TgtOutlineList& List();
  bool CanEdit() const;
  TgtPDFOutline* Adopt(TgtPDBookmark* ACore, TgtPDFOutline* AParent);
  TgtPDFOutline* AddItem(int AWhere, const std::u16string& Title, TgtPDFDestination* ADestination,
                         TgtPDFAction* AAction, const TgtBookmarkAttribute& OutLineAttribute);
  void ModifyItem(const std::u16string& Title, TgtPDFDestination* ADestination, TgtPDFAction* AAction,
                  const TgtBookmarkAttribute& OutLineAttribute);
  TgtPDFOutline* Search(TgtPDFOutline* ANode, const std::u16string& ATitle, TgtBookmarkTraversalDepth ADepth,
                        std::unordered_set<const void*>& ASeen, int32_t ADepthLeft);

  TgtPDBookmark* FPDBookmark = nullptr;
  std::unique_ptr<TgtOutlineList> FBookmarkList;
  TgtPDFOutline* FParent = nullptr;
  TgtCustomPDFDocument* FParentDoc = nullptr;
  std::unique_ptr<TgtPDFDestination> FDestination;
  std::unique_ptr<TgtPDFAction> FOutlineAction;
  bool FTitleFound = false;
};

// Where GetBookMarks puts the bookmark tree: the application adapts its
// tree control to it. Nodes are the sink's own handles.
class TgtBookmarkTreeSink {
 public:
  using Node = void*;
  virtual ~TgtBookmarkTreeSink() = default;
  // A new last node under Parent (nullptr: the top level).
  virtual Node AddNode(Node Parent, const std::u16string& Text) = 0;
};

}  // namespace pdf
