#pragma once
// The document's /Pages tree as one flat, ordered list of page views: the
// only place where pages are added, removed or moved. Edits stay in memory
// (lists and /Count) until Update writes a flat tree: every page a direct
// kid of the root node.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pdf/core/element.h"
#include "pdf/core/inherited_property.h"
#include "pdf/pages/page.h"

namespace pdf {

class TgtPDDocument;

class TgtPDPageTree : public TgtPDElement {
 public:
  // APages: the root /Pages dictionary; AParentElement: the catalog view
  // (may be nullptr). All three stay their owners'.
  TgtPDPageTree(TgtPDDocument* AParentDoc, TgtPDBaseObject* APages, TgtPDElement* AParentElement);
  ~TgtPDPageTree() override;

  // The pages found: the list is built on first use. The root's /Count is
  // kept and edited beside the list, but a /Count that disagrees with the
  // walk never makes up pages.
  int64_t Count();
  // Page PageNumber (1-based); nullptr outside 1..Count.
  TgtPDPage* GetPage(int64_t Index);
  TgtPDDictionary* GetPageBaseObject(int64_t PageNumber);
  // The first page whose reference has APageRef's object number.
  TgtPDPage* GetPageByIndRef(const TgtPDBaseObject* APageRef);
  // A new empty page that becomes page AfterPage (Count + 1 appends), with
  // MediaBox's edges as its media box; nullptr outside 0..Count + 1.
  TgtPDPage* CreatePage(int64_t AfterPage, const TgtPDRect& MediaBox);
  // Out-of-range numbers do nothing.
  void DeletePage(int64_t PageNumber);
  // LastPage down to FirstPage; the removed dictionaries lose /Parent.
  void DeletePages(int64_t FirstPage, int64_t LastPage);
  // Entry PageToMove - 1 goes to 0-based position MoveToAfterPage.
  void MovePage(int64_t MoveToAfterPage, int64_t PageToMove);
  // Fetches pages StartPages .. StartPages + NumOfPages - 1 through GetPage;
  // the event is never called.
  void RequestPages(int64_t StartPages, int64_t NumOfPages, const std::function<void()>& RequestPagesEvent = {});

  // Copies pages SourceStartPage .. SourceStartPage + NumOfPages - 1 of the
  // source document's tree behind page AfterPage (0: before the first),
  // /Count raised once per page. Pages share the copies of their common
  // objects through the source tree's map. Nothing happens unless AfterPage
  // lies in 0..Count, NumOfPages > 0 and the pages exist in the source.
  // InsertFlags changes nothing (callers pass 2).
  void InsertPages(int64_t AfterPage, TgtPDPageTree* SourceDoc, int64_t SourceStartPage, int64_t NumOfPages,
                   int32_t InsertFlags);
  // One copy of Page at 0-based list position AfterPage (0..list length),
  // with the page's rotation; /Count is its caller's to raise.
  void InsertPage(int64_t AfterPage, TgtPDPage* Page, int32_t InserFlags,
                  TgtObjNumberMapping& AOldObjNumberMappingList);
  // DeletePages of StartPage .. StartPage + NumOfPages - 1, then InsertPages
  // of the source pages in their place; nothing happens unless both ranges
  // exist. MergeTextAnnots changes nothing.
  void ReplacePages(int64_t StartPage, TgtPDPageTree* SourceDoc, int64_t SourceStartPage, int64_t NumOfPages,
                    bool MergeTextAnnots);
  // Registers every font, graphics state, colour space and XObject of page
  // AFromPage's resources on page AToPage under the same names; the objects
  // are shared, not copied.
  void CopyResource(int64_t AFromPage, int64_t AToPage);
  // Lays page AStitchFromPage's content over page AStitchToPage (after the
  // to-page's own), the to-page taking the from-page's media box when it is
  // narrower. Both numbers in 1..Count, else nothing.
  void StitchPages(int64_t AStitchToPage, int64_t AStitchFromPage);
  // Widens page AStitchToPage and places page AStitchFromPage's content
  // beside its own (below it when the to-page is turned by 90 or 270
  // degrees). Both numbers in 1..Count, else nothing. The from-page stays.
  void StitchPagesSideBySide(int64_t AStitchToPage, int64_t AStitchFromPage);

  // Of this document as a copy source; its owner clears it when a copy of
  // several calls is done.
  TgtObjNumberMapping& OldObjNumberMappingList() { return FOldObjNumberMappingList; }
  // The target's field names gathered for the last insertion.
  const TgtFieldNameList& FormFieldMappingList() const { return FFormFieldMappingList; }
  // Every page's Update, then a flat /Kids and /Count of the list. A page
  // under an inner node first takes in the attributes it inherited from
  // there (/MediaBox, /CropBox, /Rotate, /Resources), which a flat tree
  // would otherwise lose.
  void Update() override;

  bool IsChanged() const { return FIsChanged; }
  // One per node of the tree met in the walk.
  int32_t HolderCount() const { return static_cast<int32_t>(FInheritedPropList.size()); }

 private:
  TgtPDDocument* Doc() const;
  void BuildPageList();
  // Adds the page found under Holder's node at the end of both lists; the
  // page asks Holder for what it inherits, as do the node's other pages.
  // Fresh: the walk read the dictionary (it was not in memory before).
  void AddFoundPage(TgtPDDictionary* Page, const TgtPDBaseObject* Ref, TgtPDInheritedProperty* Holder, bool Fresh);
  void AdjustCount(int64_t Delta);
  void Renumber(size_t From);
  void TakeInheritedAttributes(TgtPDPage& Page);
  // The field names of the widgets of every page (the pages' field lists) into
  // FFormFieldMappingList; the second form takes one page's.
  void GatherFieldNames();
  void GatherFieldNames(TgtPDPage& Page);
  // The page list built; false when Page is null or AfterPage outside 0..Count.
  bool CanInsertAt(int64_t AfterPage, const TgtPDPage* Page);
  // InsertPage's copy once the names are gathered; false when the copy has
  // no dictionary and nothing was inserted.
  bool InsertGathered(int64_t AfterPage, TgtPDPage& Source, TgtObjNumberMapping& AOldObjNumberMappingList);
  // The page's own /MediaBox (Media) or /CropBox view; an inherited box is
  // first copied into the page. nullptr when there is none at all.
  static TgtPDRect* OwnBox(TgtPDPage& Page, bool Media);

  std::vector<std::unique_ptr<TgtPDPage>> FPageList;
  // Object and generation numbers of each entry's dictionary: the /Kids
  // that Update writes. Numbers, not reference objects: a large file has a
  // page per entry.
  struct PageRef {
    int32_t ObjNumber, GenNumber;
  };
  std::vector<PageRef> FPageRefs;
  TgtPDInteger* FCount = nullptr;
  int32_t FPageNumber = 0;
  bool FListBuilt = false;
  std::vector<std::unique_ptr<TgtPDInheritedProperty>> FInheritedPropList;
  std::vector<TgtPDObjectPtr> FReplacedKids;
  TgtObjNumberMapping FOldObjNumberMappingList;
  TgtFieldNameList FFormFieldMappingList;
};

}  // namespace pdf
