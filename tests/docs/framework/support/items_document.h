#pragma once
// A document made in a test: pages of given pixel sizes, each drawing its
// list of items through a canvas of the registered class. It lets tests
// take Word-model items to a PDF file before any reader builds them.
#include <cstdint>
#include <memory>
#include <vector>

#include "docs/framework/documents.h"

namespace framework::test {

class ItemsPage : public TgtBasePage {
 public:
  ItemsPage(int32_t APixelWidth, int32_t APixelHeight);
  ~ItemsPage() override;

  // Takes the item; it draws after those added before.
  bool Add(std::unique_ptr<TgtDocItem> AItem) override;
  std::vector<TgtDocItem*> GetPageElements() override;
  // Pixels at 96 per inch.
  TgtPageSize GetPageSize() override;
  // Every item, in order, through a canvas of the registered class over
  // ACanvas, at the page's own size; nothing at all while no canvas class
  // is registered. The size, resolution and rotation asked for are not
  // used: the output document asks for the page's own size at 96 per inch.
  void Draw(gdi::Canvas& ACanvas, int32_t AWidth, int32_t AHeight, int32_t AxDPI, int32_t AyDPI,
            int32_t ARotation) override;
  using TgtBasePage::Draw;

 private:
  int32_t FPixelWidth;
  int32_t FPixelHeight;
  std::vector<std::unique_ptr<TgtDocItem>> FItems;
};

class ItemsDocument : public TgtBaseDocument {
 public:
  ItemsDocument();
  ~ItemsDocument() override;

  // A new last page; it stays the document's.
  ItemsPage& AddPage(int32_t APixelWidth, int32_t APixelHeight);

  // 1-based; nullptr outside 1..GetPageCount().
  TgtPage* GetPage(int32_t Index) override;
  int32_t GetPageCount() override { return static_cast<int32_t>(FPages.size()); }
  // A test document is built, not loaded: these do nothing.
  void LoadFromFile(const std::u16string&, const std::u16string&) override {}
  void Assign(TgtBaseDocument&, const std::u16string&) override {}

 private:
  std::vector<std::unique_ptr<ItemsPage>> FPages;
};

}  // namespace framework::test
