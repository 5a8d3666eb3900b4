// Pages copied in from other documents: appended, inserted or merged whole,
// with the merged files' bookmarks. The sources stay open, read in place,
// for as long as the copies may read their stream data.
#include <unordered_set>

#include "pdf/components/blank_template.h"
#include "pdf/components/custom_document.h"
#include "pdf/components/errors.h"
#include "pdf/components/page_range.h"
#include "pdf/core/bookmark.h"
#include "pdf/core/catalog.h"
#include "pdf/core/exceptions.h"
#include "pdf/pages/page.h"
#include "pdf/pages/page_tree.h"
#include "platform/rtl/format.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/paths.h"

namespace pdf {

namespace {

// The page tree's old-to-new map of a source: cleared after a copy, so that
// the next copy from it duplicates shared objects afresh.
void ClearCopyMap(TgtPDDocument& Source) {
  if (TgtPDCatalog* catalog = Source.Catalog()) catalog->PageTree()->OldObjNumberMappingList().Clear();
}

// A source opened by the component that its handler did not unlock: its
// pages cannot be copied, so the operation stops rather than copy nothing.
void RequireLoaded(bool Loaded) {
  if (!Loaded) throw PDModelException::ExPasswordRequired();
}

}  // namespace

void TgtCustomPDFDocument::ReleaseMergeSources() {
  FMergeObjectList.clear();
  FAppendPagesObjList.clear();
  FInsertDocObjList.clear();
}

void TgtCustomPDFDocument::StartEmpty() {
  if (!FBlankDoc) FBlankDoc = std::make_unique<rtl::MemoryStream>(std::string(kBlankDocumentTemplate));
  LoadFromStream(*FBlankDoc, u"");
  // Through the core: the template's page is no deletion to report.
  FPDDoc->DeletePage(1);
}

void TgtCustomPDFDocument::CopyPages(TgtPDDocument& Source, const std::vector<int32_t>& Pages, int32_t AfterPage,
                                     TgtOperation Operation) {
  const int32_t total = static_cast<int32_t>(Pages.size());
  for (int32_t i = 0; i < total; ++i) {
    const int32_t page = Pages[static_cast<size_t>(i)];
    if (AfterPage < 0)
      FPDDoc->AppendPages(&Source, page, 1, InsertAll);
    else
      FPDDoc->InsertPages(AfterPage + i, &Source, page, 1, InsertAll);
    if (OnOperationProgress) OnOperationProgress(this, Operation, i + 1, total);
  }
  ClearCopyMap(Source);
}

// ---- append and insert ------------------------------------------------------------

void TgtCustomPDFDocument::AppendPagesFrom(TgtCustomPDFDocument& Document, const std::u16string& PageRange) {
  // From itself the pages would be read while they grow: nothing happens.
  if (&Document == this) return;
  if (!FIsLoaded) StartEmpty();
  if (!FPDDoc) return;
  if (OnStatusMessage) OnStatusMessage(this, u"Appending Pages...");
  TgtPageNumbers pages;
  ParsePageRange(PageRange, Document.PageCount(), pages);
  if (!pages.empty()) CopyPages(*Document.FPDDoc, pages, -1, opAppend);
}

void TgtCustomPDFDocument::AppendPagesFrom(rtl::Stream& AStream, const std::u16string& PageRange) {
  if (!FPDDoc) return;
  if (OnStatusMessage) OnStatusMessage(this, u"Appending Pages...");
  // The core document reads a copy of the whole stream, which it owns.
  auto copy = std::make_unique<rtl::MemoryStream>();
  copy->CopyFrom(AStream, 0);
  Keeper().FAppendPagesObjList.push_back(std::make_unique<TgtPDDocument>());
  TgtPDDocument& source = *Keeper().FAppendPagesObjList.back();
  source.LoadDocument(copy.release(), false, true);
  TgtPageNumbers pages;
  ParsePageRange(PageRange, static_cast<int32_t>(source.PageCount()), pages);
  CopyPages(source, pages, -1, opAppend);
}

void TgtCustomPDFDocument::AppendPagesFrom(const std::u16string& FileName, const std::u16string& PageRange) {
  if (!FPDDoc) return;
  if (OnStatusMessage) OnStatusMessage(this, u"Appending Pages...");
  Keeper().FAppendPagesObjList.push_back(std::make_unique<TgtPDDocument>());
  TgtPDDocument& source = *Keeper().FAppendPagesObjList.back();
  source.LoadDocument(FileName);
  TgtPageNumbers pages;
  ParsePageRange(PageRange, static_cast<int32_t>(source.PageCount()), pages);
  CopyPages(source, pages, -1, opAppend);
}

void TgtCustomPDFDocument::InsertPagesFrom(TgtCustomPDFDocument& Document, const std::u16string& Pages,
                                           int32_t InsertAfterPage) {
  if (!FPDDoc || &Document == this || !Document.FPDDoc) return;
  if (OnStatusMessage) OnStatusMessage(this, u"Inserting Pages...");
  TgtPageNumbers pages;
  ParsePageRange(Pages, Document.PageCount(), pages);
  CopyPages(*Document.FPDDoc, pages, InsertAfterPage, opInsert);
}

void TgtCustomPDFDocument::InsertPagesFrom(const std::u16string& FileName, const std::u16string& Pages,
                                           int32_t InsertAfterPage) {
  if (!FPDDoc) return;
  if (OnStatusMessage) OnStatusMessage(this, u"Inserting Pages...");
  Keeper().FInsertDocObjList.push_back(std::make_unique<TgtPDDocument>());
  TgtPDDocument& source = *Keeper().FInsertDocObjList.back();
  source.LoadDocument(FileName);
  TgtPageNumbers pages;
  ParsePageRange(Pages, static_cast<int32_t>(source.PageCount()), pages);
  CopyPages(source, pages, InsertAfterPage, opInsert);
}

// ---- merging whole documents ---------------------------------------------------------

void TgtCustomPDFDocument::MergeDocs(const rtl::StringList& DocList) {
  CoreDocument();
  if (!FIsLoaded) StartEmpty();
  const int32_t count = DocList.Count();
  auto status = [&](const std::u16string& Text) {
    if (OnStatusMessage) OnStatusMessage(this, Text);
  };
  auto progress = [&](int32_t Done) {
    if (OnOperationProgress) OnOperationProgress(this, opMerge, Done, count);
  };
  if (count > 0) {
    status(u"Merging File: " + rtl::ExtractFileName(DocList[0]));
    progress(1);
  }
  for (int32_t i = 0; i < count; ++i) {
    status(u"Merging File: " + rtl::ExtractFileName(DocList[i]));
    // Kept, opened or not, as long as the copies may read it; earlier
    // merges' sources stay too.
    Keeper().FMergeObjectList.push_back(std::make_unique<TgtCustomPDFDocument>());
    TgtCustomPDFDocument& source = *Keeper().FMergeObjectList.back();
    source.OnPassword = OnPassword;
    RequireLoaded(source.LoadFromFile(DocList[i], u""));
    const int32_t before = PageCount();
    // A merge of many files does not keep every source parsed until the save.
    TgtPDPage::CopyAndForget(*source.FPDDoc, [&] {
      FPDDoc->InsertPages(before, source.FPDDoc.get(), 1, source.PageCount(), InsertAll);
      ClearCopyMap(*source.FPDDoc);
    });
    MergeOutlinesOf(source, before);
    progress(i + 1);
  }
  status(rtl::Format(u"%d documents merged successfully", count));
}

void TgtCustomPDFDocument::MergeDocs(const std::vector<TgtMergeEntry>& DocList) {
  CoreDocument();
  const int32_t count = static_cast<int32_t>(DocList.size());
  int32_t last = count;
  // Lends Other's core document to this component, which then counts as
  // loaded; false when Other has no open document.
  auto borrow = [&](TgtCustomPDFDocument& Other) {
    if (&Other == this || !Other.FPDDoc || !Other.FIsLoaded) return false;
    FOutlines.reset();
    if (FSharedDocumentObj) (void)FPDDoc.release();
    FPDDoc.reset(Other.FPDDoc.get());
    FSharedDocumentObj = true;
    FSharedFrom = &Other;
    FIsLoaded = true;
    return true;
  };
  // Without a document of its own, the last entry that opens becomes it.
  while (!FIsLoaded && last > 0) {
    const TgtMergeEntry& entry = DocList[static_cast<size_t>(--last)];
    if (auto* stream = std::get_if<rtl::Stream*>(&entry); stream && *stream)
      RequireLoaded(LoadFromStream(**stream, u""));
    else if (auto* other = std::get_if<TgtCustomPDFDocument*>(&entry); other && *other)
      borrow(**other);
  }
  if (OnStatusMessage) OnStatusMessage(this, u"Merging File: ");
  if (OnOperationProgress) OnOperationProgress(this, opMerge, 1, count);
  for (int32_t i = last - 1; i >= 0; --i) {
    if (OnStatusMessage) OnStatusMessage(this, u"Merging File: ");
    const TgtMergeEntry& entry = DocList[static_cast<size_t>(i)];
    if (auto* other = std::get_if<TgtCustomPDFDocument*>(&entry)) {
      // Its pages go straight to the front; it brings no bookmarks.
      if (*other && *other != this && (*other)->FPDDoc && (*other)->FIsLoaded) {
        FPDDoc->InsertPages(0, (*other)->FPDDoc.get(), 1, (*other)->PageCount(), InsertAll);
        ClearCopyMap(*(*other)->FPDDoc);
      }
    } else if (rtl::Stream* stream = std::get<rtl::Stream*>(entry)) {
      Keeper().FMergeObjectList.push_back(std::make_unique<TgtCustomPDFDocument>());
      TgtCustomPDFDocument& source = *Keeper().FMergeObjectList.back();
      source.OnPassword = OnPassword;
      RequireLoaded(source.LoadFromStream(*stream, u""));
      FPDDoc->InsertPages(0, source.FPDDoc.get(), 1, source.PageCount(), InsertAll);
      ClearCopyMap(*source.FPDDoc);
      MergeOutlinesOf(source, 0);
    }
    if (OnOperationProgress) OnOperationProgress(this, opMerge, i + 1, count);
  }
  if (OnStatusMessage) OnStatusMessage(this, rtl::Format(u"%d documents merged successfully", count));
}

// ---- bookmarks of merged documents ------------------------------------------------------

void TgtCustomPDFDocument::MergeOutlinesOf(TgtCustomPDFDocument& Source, int32_t AfterPage) {
  if (!(FMergeOptions & moIncludeOutlines)) return;
  std::unique_ptr<TgtPDFAction> action = std::make_unique<TgtPDFGoToAction>(1, dtFit);
  auto attribute = std::make_unique<TgtBookmarkAttribute>();
  std::u16string fileName = Source.FileName(), title;
  if (OnBookmarkMerge) OnBookmarkMerge(this, fileName, title, action, attribute);
  const TgtBookmarkAttribute plain;
  TgtPDFGoToAction noAction(1, dtFit);
  AddMergedOutlines(Source, AfterPage, attribute ? *attribute : plain, action ? *action : noAction, title);
}

void TgtCustomPDFDocument::AddMergedOutlines(TgtCustomPDFDocument& Doc, int32_t AfterPage,
                                             const TgtBookmarkAttribute& Attribute, TgtPDFAction& Action,
                                             const std::u16string& Title) {
  // Doc's outline is only read: a document without one gets none made.
  TgtPDCatalog* catalog = Doc.FPDDoc ? Doc.FPDDoc->Catalog() : nullptr;
  TgtPDDictionary* catalogDict = catalog ? catalog->Dictionary() : nullptr;
  const TgtPDBaseObject* outlines = catalogDict ? catalogDict->LookUp("Outlines") : nullptr;
  if (!outlines || !outlines->IsDict()) return;
  TgtPDFOutline* sourceRoot = Doc.GetBookmarkRoot();
  TgtPDFOutline* first = sourceRoot ? sourceRoot->Child() : nullptr;
  if (!first) return;
  TgtPDFOutline* parent = GetBookmarkRoot();
  if (!parent) return;
  if (!Title.empty()) parent = parent->AddChild(Title, Action, Attribute);
  if (!parent) return;
  std::unordered_set<const void*> seen;
  CopyOutlineTree(first, parent, AfterPage, kMaxOutlineDepth, seen);
}

void TgtCustomPDFDocument::CopyOutlineTree(TgtPDFOutline* AFrom, TgtPDFOutline* AUnder, int32_t AfterPage,
                                           int32_t ADepthLeft, std::unordered_set<const void*>& ASeen) {
  // Siblings in a loop, children one level deeper each: every source item
  // is copied once, so an outline that loops back ends.
  for (; AFrom; AFrom = AFrom->Next()) {
    if (!ASeen.insert(AFrom->PDBookmark() ? AFrom->PDBookmark()->BaseObject() : nullptr).second) return;
    // The top of the page; a bookmark whose target names no page of its
    // file keeps page 1.
    TgtPDFDestination destination(1, dtFitH, 0);
    if (TgtPDFDestination* target = AFrom->Destination(); target && target->PageNo() > 0)
      destination.SetPageNo(AfterPage + target->PageNo());
    const TgtBookmarkAttribute attribute;
    TgtPDFOutline* made = AUnder->AddChild(AFrom->Title(), destination, attribute);
    if (made && ADepthLeft > 0) CopyOutlineTree(AFrom->Child(), made, AfterPage, ADepthLeft - 1, ASeen);
  }
}

}  // namespace pdf
