#include "tests/docs/framework/support/items_document.h"

namespace framework::test {

ItemsPage::ItemsPage(int32_t APixelWidth, int32_t APixelHeight)
    : FPixelWidth(APixelWidth), FPixelHeight(APixelHeight) {
  SetWidth(APixelWidth);
  SetHeight(APixelHeight);
}

ItemsPage::~ItemsPage() = default;

bool ItemsPage::Add(std::unique_ptr<TgtDocItem> AItem) {
  if (AItem) FItems.push_back(std::move(AItem));
  return true;
}

std::vector<TgtDocItem*> ItemsPage::GetPageElements() {
  std::vector<TgtDocItem*> out;
  for (const auto& item : FItems) out.push_back(item.get());
  return out;
}

TgtPageSize ItemsPage::GetPageSize() { return {static_cast<double>(FPixelHeight), static_cast<double>(FPixelWidth)}; }

void ItemsPage::Draw(gdi::Canvas& ACanvas, int32_t, int32_t, int32_t, int32_t, int32_t) {
  std::unique_ptr<TgtBaseCanvas> canvas = CreateRegisteredCanvas(&ACanvas);
  if (!canvas) return;
  for (const auto& item : FItems) item->Draw(*canvas);
}

ItemsDocument::ItemsDocument() { FIsLoaded = true; }
ItemsDocument::~ItemsDocument() = default;

ItemsPage& ItemsDocument::AddPage(int32_t APixelWidth, int32_t APixelHeight) {
  FPages.push_back(std::make_unique<ItemsPage>(APixelWidth, APixelHeight));
  FPages.back()->SetPageNumber(static_cast<int32_t>(FPages.size()));
  return *FPages.back();
}

TgtPage* ItemsDocument::GetPage(int32_t Index) {
  if (Index < 1 || Index > GetPageCount()) return nullptr;
  return FPages[static_cast<size_t>(Index - 1)].get();
}

}  // namespace framework::test
