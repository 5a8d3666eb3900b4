// The page tree's copies of pages from another document and its sharing of
// resources between pages.
#include "pdf/core/pd_document.h"
#include "pdf/interactive/form_field.h"
#include "pdf/pages/new_object.h"
#include "pdf/pages/page_tree.h"

namespace pdf {

void TgtPDPageTree::GatherFieldNames(TgtPDPage& Page) {
  for (int32_t i = 1; i <= Page.GetFormFieldCount(); ++i) {
    TgtPDFormField* field = Page.GetFormField(i);
    const std::u16string name = field ? field->FieldName() : std::u16string();
    if (!name.empty()) FFormFieldMappingList.Add(name);
  }
}

void TgtPDPageTree::GatherFieldNames() {
  for (auto& page : FPageList) GatherFieldNames(*page);
}

bool TgtPDPageTree::CanInsertAt(int64_t AfterPage, const TgtPDPage* Page) {
  BuildPageList();
  return Page && AfterPage >= 0 && AfterPage <= static_cast<int64_t>(FPageList.size());
}

void TgtPDPageTree::InsertPage(int64_t AfterPage, TgtPDPage* Page, int32_t /*InserFlags*/,
                               TgtObjNumberMapping& AOldObjNumberMappingList) {
  if (!CanInsertAt(AfterPage, Page)) return;
  GatherFieldNames();
  InsertGathered(AfterPage, *Page, AOldObjNumberMappingList);
}

bool TgtPDPageTree::InsertGathered(int64_t AfterPage, TgtPDPage& Source,
                                   TgtObjNumberMapping& AOldObjNumberMappingList) {
  auto page = std::make_unique<TgtPDPage>(Doc(), this, nullptr);
  const int32_t last = Doc() ? Doc()->LastObjectNumber() : 0;
  page->Assign(Source, AOldObjNumberMappingList, FFormFieldMappingList);
  TgtPDDictionary* dict = page->Dictionary();
  if (!dict) return false;
  // The map gave the copy of an earlier insertion: a page object listed
  // twice in /Kids would break the tree, so this page gets a dictionary of
  // its own that shares the earlier copy's contents and resources.
  if (dict->GetObjNumber() <= last && Doc()) {
    TgtPDObjectPtr twin = dict->Clone();
    twin->SetObjNumber(NextObjectNumber(*Doc()));
    twin->SetGenNumber(0);
    twin->SetIsChanged(true);
    dict = static_cast<TgtPDDictionary*>(twin.get());
    Doc()->BaseDoc()->AddToCollection(std::move(twin));
    page->FBaseObject = dict;
  }
  page->SetRotate(Source.Rotate());
  const size_t at = static_cast<size_t>(AfterPage);
  FPageList.insert(FPageList.begin() + at, std::move(page));
  FPageRefs.insert(FPageRefs.begin() + at, PageRef{dict->GetObjNumber(), 0});
  Renumber(at);
  FIsChanged = true;
  return true;
}

void TgtPDPageTree::InsertPages(int64_t AfterPage, TgtPDPageTree* SourceDoc, int64_t SourceStartPage,
                                int64_t NumOfPages, int32_t InsertFlags) {
  if (!SourceDoc || AfterPage < 0 || AfterPage > Count() || NumOfPages <= 0) return;
  const int64_t sourceCount = SourceDoc->Count();
  if (SourceStartPage < 1 || SourceStartPage > sourceCount || SourceStartPage + NumOfPages - 1 > sourceCount) return;
  // Each insertion needs the names of every field in the tree. They are
  // gathered from all pages once, then from the page inserted last, just
  // before the next insertion, which is when a full gathering would first
  // see it (reading a page's fields may build their appearances): a full
  // gathering per page made copying n pages with fields cost n^2.
  bool gathered = false;
  TgtPDPage* lastInserted = nullptr;
  for (int64_t i = 1; i <= NumOfPages; ++i) {
    const int64_t after = AfterPage + i - 1;
    TgtPDPage* source = SourceDoc->GetPage(SourceStartPage + i - 1);
    if (!CanInsertAt(after, source)) continue;
    if (!gathered) GatherFieldNames();
    if (lastInserted) GatherFieldNames(*lastInserted);
    gathered = true;
    lastInserted = nullptr;
    // A page whose dictionary could not be copied is not counted.
    if (!InsertGathered(after, *source, SourceDoc->FOldObjNumberMappingList)) continue;
    AdjustCount(+1);
    lastInserted = FPageList[static_cast<size_t>(after)].get();
  }
}

void TgtPDPageTree::ReplacePages(int64_t StartPage, TgtPDPageTree* SourceDoc, int64_t SourceStartPage,
                                 int64_t NumOfPages, bool /*MergeTextAnnots*/) {
  if (!SourceDoc || NumOfPages <= 0 || StartPage < 1 || StartPage + NumOfPages - 1 > Count()) return;
  const int64_t sourceCount = SourceDoc->Count();
  if (SourceStartPage < 1 || SourceStartPage + NumOfPages - 1 > sourceCount) return;
  DeletePages(StartPage, StartPage + NumOfPages - 1);
  InsertPages(StartPage - 1, SourceDoc, SourceStartPage, NumOfPages, 2);
}

void TgtPDPageTree::CopyResource(int64_t AFromPage, int64_t AToPage) {
  TgtPDPage* from = GetPage(AFromPage);
  TgtPDPage* to = GetPage(AToPage);
  if (!from || !to) return;
  TgtPDResource* resources = from->Resource();
  if (!resources) return;
  // Taken first: the two pages may share their resources, and adding
  // rewrites the very dictionary being read.
  struct Entry {
    TgtPDResourceType kind;
    std::string name;
    TgtPDObjectPtr object;  // a reference, or a direct value
  };
  std::vector<Entry> entries;
  for (TgtPDResourceType kind : {resFont, resExtGState, resColorSpace, resXObject}) {
    const TgtPDDictionary* sub = resources->GetSubDictionary(kind);
    if (!sub) continue;
    for (int32_t i = 0; i < sub->GetLength(); ++i) {
      const TgtPDBaseObject* stored = sub->GetValueRefObj(i);
      // A reference that does not resolve is dropped with its name.
      if (!stored || (stored->IsIndirectRef() && !sub->GetValue(i))) continue;
      entries.push_back({kind, sub->GetKey(i), stored->Clone()});
    }
  }
  for (const Entry& e : entries) to->AddResource(e.kind, e.name, e.object.get());
}

}  // namespace pdf
