// The document's page insertion: the page tree copies the pages, the
// document then carries over the form's appearance request and the
// resources the source's page tree root gives all its pages.
#include <atomic>

#include "pdf/core/catalog.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/page_tree.h"

namespace pdf {

namespace {

TgtPDDictionary* AsDict(TgtPDBaseObject* o) { return o && o->IsDict() ? static_cast<TgtPDDictionary*>(o) : nullptr; }

TgtPDDictionary* CatalogDict(TgtPDDocument& Doc) { return Doc.Catalog() ? Doc.Catalog()->Dictionary() : nullptr; }

TgtPDDictionary* PagesRoot(TgtPDDocument& Doc) {
  TgtPDDictionary* catalog = CatalogDict(Doc);
  return catalog ? AsDict(catalog->LookUp("Pages")) : nullptr;
}

}  // namespace

void TgtPDDocument::InsertPages(int64_t AfterPage, TgtPDDocument* SourceDoc, int64_t SourceStartPage,
                                int64_t NumOfPages, TgtPageInsertFlages InsertFlags) {
  if (!FCatalog || !SourceDoc || !SourceDoc->Catalog()) return;
  TgtPDDictionary* catalog = CatalogDict(*this);
  // Asked before the copy: copied widgets give a form-less target an
  // /AcroForm of their own, which must not hide that the target had none.
  const bool hadForm = catalog && catalog->LookUp("AcroForm");
  TgtPDPageTree* source = SourceDoc->Catalog()->PageTree();
  // The source keeps its map across insertions into one target (shared
  // objects are copied once), never into the next.
  static std::atomic<uint64_t> serials{0};
  if (FCopySerial == 0) FCopySerial = ++serials;
  if (SourceDoc->FCopiedInto != FCopySerial) {
    source->OldObjNumberMappingList().Clear();
    SourceDoc->FCopiedInto = FCopySerial;
  }
  FCatalog->PageTree()->InsertPages(AfterPage, source, SourceStartPage, NumOfPages, InsertFlags);

  TgtPDDictionary* sourceCatalog = CatalogDict(*SourceDoc);
  TgtPDDictionary* sourceForm = sourceCatalog ? AsDict(sourceCatalog->LookUp("AcroForm")) : nullptr;
  TgtPDBaseObject* need = sourceForm ? sourceForm->LookUp("NeedAppearances") : nullptr;
  // A source whose widgets wait for the viewer to draw them asks so of a
  // target with a form too: without it a merged check box shows no mark.
  const bool needed = need && need->IsBoolean() && static_cast<TgtPDBoolean*>(need)->GetValue();
  if (catalog && need && (!hadForm || needed)) {
    if (TgtPDDictionary* made = AsDict(catalog->LookUp("AcroForm"))) {
      made->SetKeyValue("NeedAppearances", need->Clone());
      made->SetIsChanged(true);
    } else {
      auto form = std::make_unique<TgtPDDictionary>(FBaseDoc.get());
      form->Add("NeedAppearances", need->Clone());
      catalog->SetKeyValue("AcroForm", std::move(form));
    }
  }

  TgtPDDictionary* targetRoot = PagesRoot(*this);
  TgtPDDictionary* sourceRoot = PagesRoot(*SourceDoc);
  TgtPDDictionary* resources = sourceRoot ? AsDict(sourceRoot->LookUp("Resources")) : nullptr;
  TgtPDPage* first = GetPage(1);
  if (!targetRoot || !resources || resources->GetLength() == 0 || targetRoot->LookUp("Resources") || !first) return;
  // Through the source tree's map: a dictionary the copied pages already
  // share is not copied again.
  if (TgtPDObjectPtr copy = first->DuplicateObject(resources, source->OldObjNumberMappingList())) {
    targetRoot->Add("Resources", std::move(copy));
    targetRoot->SetIsChanged(true);
  }
}

void TgtPDDocument::AppendPages(TgtPDDocument* SourceDoc, int64_t SourceStartPage, int64_t NumOfPages,
                                TgtPageInsertFlages InsertFlags) {
  InsertPages(PageCount(), SourceDoc, SourceStartPage, NumOfPages, InsertFlags);
}

void TgtPDDocument::MergeDocs(TgtPDDocument* SourceDoc, TgtPageInsertFlages InsertFlags) {
  if (!SourceDoc) return;
  InsertPages(PageCount(), SourceDoc, 1, SourceDoc->PageCount(), InsertFlags);
}

void TgtPDDocument::ReplacePages(int64_t StartPage, TgtPDDocument* SourceDoc, int64_t SourceStartPage,
                                 int64_t NumOfPages, bool MergeTextAnnots) {
  if (!FCatalog || !SourceDoc || !SourceDoc->Catalog()) return;
  FCatalog->PageTree()->ReplacePages(StartPage, SourceDoc->Catalog()->PageTree(), SourceStartPage, NumOfPages,
                                     MergeTextAnnots);
}

void TgtPDDocument::Stitch(int64_t AStitchToPage, int64_t AStitchFromPage) {
  if (FCatalog) FCatalog->PageTree()->StitchPages(AStitchToPage, AStitchFromPage);
}

void TgtPDDocument::StitchPagesSideBySide(int64_t AStitchToPage, int64_t AStitchFromPage) {
  if (FCatalog) FCatalog->PageTree()->StitchPagesSideBySide(AStitchToPage, AStitchFromPage);
}

}  // namespace pdf
