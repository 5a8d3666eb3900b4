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
  // Every page's Update, then a flat /Kids and /Count of the list. A page
  // under an inner node first takes in the attributes it inherited from
  // there (/MediaBox, /CropBox, /Rotate, /Resources), which a flat tree
  // would otherwise lose.
  void Update() override;

  bool IsChanged() const { return FIsChanged; }
  int32_t HolderCount() const { return static_cast<int32_t>(FInheritedPropList.size()); }

 private:
  TgtPDDocument* Doc() const;
  void BuildPageList();
  // Adds the page found under Holder's node at the end of both lists.
  void AddFoundPage(TgtPDDictionary* Page, const TgtPDBaseObject* Ref, TgtPDInheritedProperty* Holder);
  void AdjustCount(int64_t Delta);
  void Renumber(size_t From);
  void TakeInheritedAttributes(TgtPDPage& Page);

  std::vector<std::unique_ptr<TgtPDPage>> FPageList;
  std::vector<std::unique_ptr<TgtPDIndirectRef>> FPageRefs;
  TgtPDInteger* FCount = nullptr;
  int32_t FPageNumber = 0;
  bool FListBuilt = false;
  std::vector<std::unique_ptr<TgtPDInheritedProperty>> FInheritedPropList;
  std::vector<TgtPDObjectPtr> FReplacedKids;
  std::vector<std::string> FOldObjNumberMappingList;
  std::vector<std::string> FFormFieldMappingList;
};

}  // namespace pdf
