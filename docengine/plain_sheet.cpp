#include "docengine/plain_sheet.h"

namespace docengine {

void TgtPlainSheetPreferences::Assign(const rtl::Persistent& source) {
  TgtPreferences::Assign(source);
  if (const auto* s = dynamic_cast<const TgtPlainSheetPreferences*>(&source)) FActiveHyperLinks = s->FActiveHyperLinks;
}

TgtCustomPlainSheetEngine::TgtCustomPlainSheetEngine(rtl::Component* owner)
    : TgtCustomDocumentEngine(owner, std::make_unique<TgtPlainSheetPreferences>()) {}

TgtCustomPlainSheetEngine::~TgtCustomPlainSheetEngine() = default;

void TgtCustomPlainSheetEngine::BeginDoc() {
  // A second BeginDoc on an open document must not throw away its entries.
  if (!FIsDocumentStarted) FTOCItemList = std::make_unique<TgtTOCItemList>();
  TgtCustomDocumentEngine::BeginDoc();
}

void TgtCustomPlainSheetEngine::EndDoc() {
  TgtCustomDocumentEngine::EndDoc();
  // The entries belong to the document just finished (or never opened).
  if (!FIsDocumentStarted) FTOCItemList.reset();
}

bool TgtCustomPlainSheetEngine::ParentExists(int parentIndex) const {
  return parentIndex >= -1 && parentIndex < static_cast<int>(FTOCItemList->size());
}

int TgtCustomPlainSheetEngine::AddTOCItem(const std::u16string& title, int parentIndex, int pageNumber,
                                          double top) {
  if (!FIsDocumentStarted || !FTOCItemList || !ParentExists(parentIndex)) return -1;
  if (pageNumber <= 0 || pageNumber > FPageCount) return -1;
  auto item = std::make_unique<TgtTOCItem>();
  item->FTitle = title;
  item->FPageNumber = pageNumber;
  item->FParentNode = parentIndex;
  item->FY = top;
  FTOCItemList->push_back(std::move(item));
  return static_cast<int>(FTOCItemList->size()) - 1;
}

int TgtCustomPlainSheetEngine::AddTOCItem(const std::u16string& title, int parentIndex, const std::u16string& url) {
  if (!FIsDocumentStarted || !FTOCItemList || !ParentExists(parentIndex)) return -1;
  auto item = std::make_unique<TgtTOCItem>();
  item->FTitle = title;
  item->FParentNode = parentIndex;
  item->FURL = url;
  FTOCItemList->push_back(std::move(item));
  return static_cast<int>(FTOCItemList->size()) - 1;
}

}  // namespace docengine
