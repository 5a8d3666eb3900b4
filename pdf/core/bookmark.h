#pragma once
// The view over one outline dictionary: the outline root or an item. It
// reads title, style, colour, count, destination and action, walks to
// parent, siblings and children (loading child views one at a time into
// the parent's owning list), adds, links and deletes items and searches by
// title. Every change reaches the dictionaries at once; Update adds
// nothing. Walks never visit an outline dictionary twice and stop at
// kMaxOutlineDepth levels, so a cyclic outline ends.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/core/containers.h"
#include "pdf/core/element.h"
#include "pdf/interactive/action.h"
#include "pdf/interactive/destination.h"

namespace pdf {

class TgtPDDocument;
class TgtPDBookmark;

inline constexpr int32_t kMaxOutlineDepth = 256;

struct TgtPDOutlineFlag {
  bool Italic = false, Bold = false, Underline = false, StrikeOut = false;
};

enum TgtPDColorSpaceType : uint8_t { Transparent, DeviceGray, DeviceRGB, DeviceCMYK };

struct TgtPDColorValue {
  TgtPDColorSpaceType ColorSpace = Transparent;
  double Value[4] = {0, 0, 0, 0};
};

enum TgtOutlineTaversalType : uint8_t { ottDepthFirst };
enum TgtOutlineTraversalDepth : uint8_t { otdSiblingsOnly, otdChildrenOnly, otdFullSubtree };

// The child views loaded so far, in sibling order; owns them.
class TgtBookmarkList {
 public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // rtl::ListError outside the list.
  TgtPDBookmark* Items(int32_t Index) const;
  TgtPDBookmark* Add(std::unique_ptr<TgtPDBookmark> Item);
  // Index clamped to 0..Count.
  TgtPDBookmark* Insert(int32_t Index, std::unique_ptr<TgtPDBookmark> Item);
  // Frees the view; an index outside does nothing.
  void Delete(int32_t Index);
  int32_t IndexOf(const TgtPDBookmark* Item) const;
  // The loaded view over that dictionary, or nullptr.
  TgtPDBookmark* Find(const TgtPDBaseObject* Dict) const;

 private:
  std::vector<std::unique_ptr<TgtPDBookmark>> FItems;
};

class TgtPDBookmark : public TgtPDElement {
 public:
  TgtPDBookmark();
  // The three stay their owners'; the level is the parent bookmark's plus
  // one, 0 under any other parent element.
  TgtPDBookmark(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject);
  ~TgtPDBookmark() override;

  // ---- reading ------------------------------------------------------------
  // /Title decoded (UTF-16 with "FEFF", else the 8-bit code page), cached
  // while not empty.
  std::u16string Title();
  void SetTitle(const std::u16string& Value);
  // /F: bit 1 italic, bit 2 bold; no /F reads neither.
  TgtPDOutlineFlag Flags();
  void SetFlags(const TgtPDOutlineFlag& Value);
  // /Count when it is an integer, else the last value read.
  int32_t Count();
  // /C read into AColor (DeviceRGB); true when /C is an array.
  bool GetColor(TgtPDColorValue& AColor);
  void SetColor(const TgtPDColorValue& AColor);
  // Cached. /Dest an array: a view over it. /Dest a name: the catalog's
  // /Dests entry of that name, else an empty destination of that view kind
  // with edges 0. /Dest a string: the named destination of that exact name,
  // else nullptr.
  TgtPDDestination* Destination();
  // Cached: /A through MakeAction.
  TgtPDAction* Action();
  // Takes ownership. With a dictionary /Dest becomes the destination array
  // (numbers as stored) and /A goes.
  void SetDestination(std::unique_ptr<TgtPDDestination> ADestination);
  // Takes ownership. With a dictionary /A and /Dest go and /A refers to a
  // new action dictionary.
  void SetAction(std::unique_ptr<TgtPDAction> AAction);
  // Removes /A; one that was not a dictionary raises ExBadAction.
  void RemoveAction();
  bool IsSame(const TgtPDBookmark* Other) const;

  // ---- walking --------------------------------------------------------------
  TgtPDBookmark* Parent();
  TgtPDBookmark* FirstChild();
  TgtPDBookmark* LastChild();
  TgtPDBookmark* Next();
  TgtPDBookmark* Prev();
  bool HasChildren() { return FirstChild() != nullptr; }
  // Position Index (0-based), loading siblings as needed; nullptr beyond.
  TgtPDBookmark* GetChild(int32_t Index);
  // The first view from this one on whose title equals AName ignoring
  // letter case; each dictionary is searched once.
  TgtPDBookmark* GetByTitle(const std::u16string& AName, TgtOutlineTaversalType AType,
                            TgtOutlineTraversalDepth ADepth);
  bool TitleFound() const { return FTitleFound; }
  int32_t Level() const { return FLevel; }
  void SetLevel(int32_t Value) { FLevel = Value; }
  int32_t GetIndent() const { return FLevel; }
  int32_t BookmarkIndex() const { return FIndex; }
  void SetBookmarkIndex(int32_t Value) { FIndex = Value; }
  TgtBookmarkList* Children() const { return FBookmarkList.get(); }

  // ---- adding and removing --------------------------------------------------
  // New indirect items filled with /Parent, /Title, the links, /C (this
  // view's colour), /F and /Dest (a destination of a view kind, converted
  // from top-of-page measure) or /A. /Count is never written. Next and Prev
  // give nullptr on a view without a parent view.
  TgtPDBookmark* AddNewChild(const std::u16string& Title, TgtPDDestination* ADestination,
                             const TgtPDOutlineFlag& AOutlineFlag);
  TgtPDBookmark* AddNewChild(const std::u16string& Title, TgtPDAction* AAction, const TgtPDOutlineFlag& AOutlineFlag);
  TgtPDBookmark* AddNewNext(const std::u16string& Title, TgtPDDestination* ADestination,
                            const TgtPDOutlineFlag& AOutlineFlag);
  TgtPDBookmark* AddNewNext(const std::u16string& Title, TgtPDAction* AAction, const TgtPDOutlineFlag& AOutlineFlag);
  TgtPDBookmark* AddNewPrev(const std::u16string& Title, TgtPDDestination* ADestination,
                            const TgtPDOutlineFlag& AOutlineFlag);
  TgtPDBookmark* AddNewPrev(const std::u16string& Title, TgtPDAction* AAction, const TgtPDOutlineFlag& AOutlineFlag);
  // Link an existing item's dictionary; the view joins no list.
  void AddChild(TgtPDBookmark* AItem);
  void AddNext(TgtPDBookmark* AItem);
  void AddPrev(TgtPDBookmark* AItem);
  bool DeleteChild(int32_t Index);
  bool DeleteNext();
  bool DeletePrev();
  // /Next and /Prev become null; neighbours and parent keep theirs.
  void UnLink();
  TgtPDBookmark* AddNewSibling(const std::u16string&) { return nullptr; }
  void AddSubTree(TgtPDBookmark*, const std::u16string&) {}

  // A new array: the page reference, the view name and the numbers, the
  // rectangle first turned from top-of-page measure in place.
  std::unique_ptr<TgtPDArray> MakeDestArray(TgtPDDestination& ADestination);
  // Sets /A to a new indirect action dictionary (GoToR numbers unconverted).
  void AttachAction(TgtPDAction& AAction);

 private:
  TgtPDDocument* Doc() const;
  TgtPDDictionary* Dict() const;
  TgtPDBookmark* ParentBookmark() const;
  // A sibling view over the dictionary under Key, at position APos of the
  // parent's list, unless that dictionary is already loaded there.
  TgtPDBookmark* Sibling(const char* Key, int32_t APos);
  // The dictionary is this view's or an ancestor's.
  bool OnPath(const TgtPDBaseObject* ADict) const;
  // A new indirect item dictionary with /Parent, /Title, /C, /F and the
  // destination or action, already in the document's collection.
  TgtPDDictionary* NewItem(TgtPDDictionary& AParentDict, const std::u16string& Title, TgtPDDestination* ADestination,
                           TgtPDAction* AAction, const TgtPDOutlineFlag& AOutlineFlag);
  TgtPDBookmark* AddNewChildItem(const std::u16string& Title, TgtPDDestination* ADestination, TgtPDAction* AAction,
                                 const TgtPDOutlineFlag& AOutlineFlag);
  TgtPDBookmark* AddNewSiblingItem(bool ANext, const std::u16string& Title, TgtPDDestination* ADestination,
                                   TgtPDAction* AAction, const TgtPDOutlineFlag& AOutlineFlag);
  void Renumber(TgtBookmarkList& AList, int32_t AFrom);
  TgtPDBookmark* SearchTitle(TgtPDBookmark* B, const std::u16string& AName, TgtOutlineTraversalDepth ADepth,
                             std::vector<const TgtPDBaseObject*>& ASeen, int32_t ADepthLeft);

  TgtPDBookmark* FParent = nullptr;
  std::unique_ptr<TgtPDAction> FAction;
  int32_t FCount = 0;
  TgtPDOutlineFlag FOutlineFlags;
  TgtPDColorValue FColor;
  std::u16string FTitle;
  std::unique_ptr<TgtPDDestination> FDestination;
  int32_t FLevel = 0;
  int32_t FIndex = 0;
  std::unique_ptr<TgtBookmarkList> FBookmarkList;
  bool FTitleFound = false;
};

// Shared by the catalog and the outline views.
namespace outline {

// A reference to the page's dictionary, or null without a page.
TgtPDObjectPtr PageRef(TgtPDPage* APage);
// The view name and numbers of a destination appended to AArray: "XYZ"
// Left Top Right, "FitH"/"FitBH" Top, "FitV"/"FitBV" Left, "FitR" Left Top
// Right Bottom (with AActionOrder Left Bottom Right Top), as reals; None
// appends nothing.
void AppendView(TgtPDArray& AArray, TgtPDDestination& ADestination, bool AActionOrder);
// Top := height - Top, Bottom := height - Bottom, in place.
void FlipRect(TgtPDDestination& ADestination, double AHeight);
// An indirect object numbered after the document's last, in its collection;
// the reference to it.
TgtPDObjectPtr AddIndirect(TgtPDDocument& ADoc, std::unique_ptr<TgtPDDictionary> ADict);

}  // namespace outline

}  // namespace pdf
