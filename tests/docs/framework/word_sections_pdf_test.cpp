// A section's header and footer and a table cell's laid-out shading and
// border lines, drawn on one letter page, converted to PDF by the
// framework's output document and judged by qpdf, pdftotext and mutool.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "docs/framework/vcl_canvas.h"
#include "docs/framework/word_content.h"
#include "docs/framework/word_graphics.h"
#include "docs/framework/word_pages.h"
#include "docs/framework/word_sections.h"
#include "docs/framework/word_tables.h"
#include "docs/readers/pdf_document.h"
#include "tests/docs/framework/support/items_document.h"
#include "tests/docs/framework/support/items_pdf.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

using namespace framework;
using framework::test::ItemsDocument;
using framework::test::ItemsPage;
using framework::test::SaveItemsAsPdf;

namespace word_sections_pdf_test {

constexpr int kToolSeconds = 60;
// The cell: (200, 300) to (400, 360).
constexpr int32_t kCellX = 200, kCellY = 300, kCellW = 200, kCellH = 60;
constexpr TgtRGBColor kGreen{0, 160, 0};
constexpr uint32_t cGreen = 0x00A000, cBlack = 0x000000, cWhite = 0xFFFFFF;

// Lets a page draw an item that stays its owner's.
class Drawn : public TgtDocItem {
 public:
  explicit Drawn(TgtDocItem& AItem) : FItem(AItem) {}
  void Draw(TgtBaseCanvas& ACanvas) override { FItem.Draw(ACanvas); }

 private:
  TgtDocItem& FItem;
};

// The layout's part, done by hand: one text line at the top given, its
// items kept by the store page.
void LayOut(TgtHeaderFooterElement& AElement, TgtWordPage& AStore, TgtRunProperties& AProps,
            const std::u16string& AText, int32_t ATop) {
  auto* item = AStore.Own(std::make_unique<TgtTextitem>(AText, &AProps));
  item->SetBoundingRect({96, ATop, 196, ATop + 18});
  auto* line = AStore.Own(std::make_unique<TgtTextLine>());
  line->Add(item);
  AElement.SetstartY(ATop);
  AElement.SetendY(ATop + 18);
  AElement.SetlayoutedElements(std::make_unique<std::vector<TgtDocItem*>>(std::vector<TgtDocItem*>{line}));
}

class WordSectionsPdf : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterCanvasClass(&MakeVCLCanvas);
    TgtWordPage store(816, 1056);
    TgtRunProperties arial;
    auto font = std::make_unique<TgtFont>();
    font->Name = u"Arial";
    font->Size = 12;
    arial.SetFont(std::move(font));

    TgtSection section;
    LayOut(*section.DefaultPageHeader(), store, arial, u"Heading", 40);
    LayOut(*section.DefaultPageFooter(), store, arial, u"Footing", 1000);

    TgtTable table(1, 1, kCellH);
    TgtTableCell& cell = *table.Rows()[0]->Cells()[0];
    auto* shade = static_cast<TgtGraphicRect*>(
        cell.ShadingElements().Add(std::make_unique<TgtGraphicRect>(kCellX, kCellY, kCellW, kCellH)));
    shade->Brush()->Color = kGreen;
    shade->SetIsFill(true);
    const int32_t x0 = kCellX, y0 = kCellY, x1 = kCellX + kCellW, y1 = kCellY + kCellH;
    for (auto [ax, ay, bx, by] : {std::array{x0, y0, x1, y0}, {x0, y1, x1, y1}, {x0, y1, x0, y0}, {x1, y1, x1, y0}}) {
      auto* line = static_cast<TgtLine*>(cell.BorderElements().Add(std::make_unique<TgtLine>(ax, ay, bx, by)));
      line->SetWidth(2);
    }

    ItemsDocument doc;
    ItemsPage& page = doc.AddPage(816, 1056);
    page.Add(std::make_unique<Drawn>(*section.DefaultPageHeader()));
    page.Add(std::make_unique<Drawn>(*section.DefaultPageFooter()));
    for (const TgtCellItems* list : {&cell.ShadingElements(), &cell.BorderElements()})
      for (const auto& item : list->Items()) page.Add(std::make_unique<Drawn>(*item));

    pdf = new std::filesystem::path(SaveItemsAsPdf(doc, "sections"));
  }
  static void TearDownTestSuite() {
    delete pdf;
    RegisterCanvasClass(nullptr);
  }

  static std::filesystem::path* pdf;
};

std::filesystem::path* WordSectionsPdf::pdf = nullptr;

TEST_F(WordSectionsPdf, FileIsClean) {
  ASSERT_TRUE(std::filesystem::exists(*pdf));
  EXPECT_EQ(testsupport::RunProgram({"qpdf", "--check", pdf->string()}, kToolSeconds).code, 0);
}

TEST_F(WordSectionsPdf, HeaderTextStandsAtTheTopAndFooterTextAtTheBottom) {
  const std::string bbox =
      testsupport::RunProgram({"pdftotext", "-bbox", pdf->string(), "-"}, kToolSeconds, testsupport::Stderr::Merge)
          .out;
  const std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)">([^<]*)</word>)re");
  std::map<std::string, std::pair<double, double>> rows;
  for (std::sregex_iterator it(bbox.begin(), bbox.end(), word), end; it != end; ++it)
    rows[(*it)[4]] = {std::stod((*it)[2]), std::stod((*it)[3])};
  ASSERT_TRUE(rows.count("Heading") && rows.count("Footing")) << bbox;
  // Each word's box lies within its line, 40 to 58 and 1000 to 1018 pixels
  // (three quarters of that in points), give or take 2 points: the PDF
  // writer sets replayed text 1.5 pixels higher than the screen does, and
  // pdftotext's box is the font's, not the glyphs'. The two stand exactly
  // 960 pixels apart.
  for (auto [w, top] : {std::pair{"Heading", 40}, {"Footing", 1000}}) {
    EXPECT_GE(rows[w].first, top * 0.75 - 2) << w;
    EXPECT_LE(rows[w].second, (top + 18) * 0.75 + 2) << w;
  }
  EXPECT_NEAR(rows["Footing"].first - rows["Heading"].first, 960 * 0.75, 0.05);
}

TEST_F(WordSectionsPdf, CellIsGreenInsideItsBlackFrame) {
  const testsupport::PageRaster page = testsupport::RenderPage(*pdf, 1);
  ASSERT_EQ(page.width, 816);
  for (auto [x, y] : {std::pair{300, 330}, {205, 305}, {394, 354}})
    EXPECT_LT(testsupport::ColorDistance(page.At(x, y), cGreen), 40) << x << "," << y;
  // The 2-pixel lines lie on the cell's edges.
  for (auto [x, y] : {std::pair{300, kCellY}, {300, kCellY + kCellH}, {kCellX, 330}, {kCellX + kCellW, 330}})
    EXPECT_LT(testsupport::ColorDistance(page.At(x, y), cBlack), 60) << x << "," << y;
  for (auto [x, y] : {std::pair{300, kCellY - 5}, {kCellX - 5, 330}, {kCellX + kCellW + 5, 330}})
    EXPECT_LT(testsupport::ColorDistance(page.At(x, y), cWhite), 10) << x << "," << y;
}

}  // namespace word_sections_pdf_test
