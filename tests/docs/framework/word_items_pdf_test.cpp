// Word-model items drawn on test pages, converted to PDF by the framework's
// output document and judged by qpdf, mutool and pdftotext.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "docs/framework/vcl_canvas.h"
#include "docs/framework/word_content.h"
#include "docs/framework/word_graphics.h"
#include "docs/readers/pdf_document.h"
#include "platform/rtl/streams.h"
#include "tests/docs/framework/support/items_document.h"
#include "tests/docs/framework/support/items_pdf.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

using namespace framework;
using framework::test::ItemsDocument;
using framework::test::ItemsPage;
using framework::test::SaveItemsAsPdf;

namespace word_items_pdf_test {

constexpr int kToolSeconds = 60;
constexpr TgtRGBColor kRed{255, 0, 0}, kYellow{255, 255, 0}, kBlue{0, 0, 255}, kGreen{0, 160, 0};
// 0x00BBGGRR, as the page rasters give them.
constexpr uint32_t cRed = 0x0000FF, cYellow = 0x00FFFF, cBlue = 0xFF0000, cGreen = 0x00A000, cWhite = 0xFFFFFF;

std::unique_ptr<TgtFont> Font(const std::u16string& name, int32_t size, TgtFontStyles style = 0) {
  auto f = std::make_unique<TgtFont>();
  f->Name = name;
  f->Size = size;
  f->Style = style;
  return f;
}

// Run properties of the given font and script, kept alive by the suite.
struct Props {
  std::vector<std::unique_ptr<TgtRunProperties>> all;
  TgtRunProperties* Make(std::unique_ptr<TgtFont> font, TgtTextAlignment alignment = taBaseline) {
    all.push_back(std::make_unique<TgtRunProperties>());
    if (font) all.back()->SetFont(std::move(font));
    all.back()->SetTextAlignment(alignment);
    return all.back().get();
  }
};

void AddText(ItemsPage& page, const std::u16string& text, TgtRunProperties* props, int32_t x, int32_t y) {
  auto item = std::make_unique<TgtTextitem>(text, props);
  item->SetX(x);
  item->SetY(y);
  page.Add(std::move(item));
}

class WordItemsPdf : public ::testing::Test {
 protected:
  // Page 1: text; page 2: the line; page 3: the rectangles.
  static void SetUpTestSuite() {
    RegisterCanvasClass(&MakeVCLCanvas);
    props = new Props;
    ItemsDocument doc;

    ItemsPage& text = doc.AddPage(400, 300);
    AddText(text, u"H", props->Make(Font(u"Arial", 11)), 20, 20);
    AddText(text, u"2", props->Make(Font(u"Arial", 11), taSubscript), 40, 20);
    AddText(text, u"O", props->Make(Font(u"Arial", 11)), 60, 20);
    AddText(text, u"9", props->Make(Font(u"Arial", 9), taSuperscript), 100, 20);

    TgtRunProperties* marked = props->Make(Font(u"Arial", 24));
    marked->Brush()->Color = kRed;
    marked->SetHighLightColor(kYellow);
    AddText(text, u"WWW", marked, 20, 60);
    noFont = props->Make(nullptr);
    AddText(text, u"Plain", noFont, 200, 60);

    // Black text with the font's underline, asked to draw a blue line
    // 16 pixels below its baseline instead.
    underlined = props->Make(Font(u"Arial", 16, SetBit(fsUnderline)));
    auto under = std::make_unique<TgtTextitem>(u"under", underlined);
    under->SetX(20);
    under->SetY(110);
    auto line = std::make_unique<TgtLine>(20, 150, 120, 150);
    line->SetWidth(2);
    line->Pen()->Color = kBlue;
    under->SetUnderline(std::move(line));
    under->SetDrawUnderlineAsALine(true);
    text.Add(std::move(under));

    // A clip rectangle far smaller than the text it brackets.
    text.Add(std::make_unique<TgtClipRect>(20, 200, 10, 5, cmIntersect));
    AddText(text, u"Clipped", props->Make(Font(u"Arial", 20)), 20, 200);
    text.Add(std::make_unique<TgtResetClip>());

    ItemsPage& lines = doc.AddPage(200, 100);
    auto red = std::make_unique<TgtLine>(10, 20, 110, 20);
    red->SetWidth(3);
    red->Pen()->Color = kRed;
    lines.Add(std::move(red));

    ItemsPage& rects = doc.AddPage(200, 100);
    auto filled = std::make_unique<TgtGraphicRect>(gdi::Rect{10, 10, 50, 30});
    filled->Brush()->Color = kGreen;
    std::unique_ptr<TgtDocItem> framed = filled->Clone();
    framed->SetX(110);
    auto pen = std::make_unique<TgtPen>();
    pen->Color = kBlue;
    static_cast<TgtGraphicRect&>(*framed).SetPen(std::move(pen));
    rects.Add(std::move(filled));
    rects.Add(std::move(framed));

    pdf = new std::filesystem::path(SaveItemsAsPdf(doc, "items"));
  }
  static void TearDownTestSuite() {
    delete props;
    delete pdf;
    RegisterCanvasClass(nullptr);
  }

  static Props* props;
  static TgtRunProperties* noFont;
  static TgtRunProperties* underlined;
  static std::filesystem::path* pdf;
};

Props* WordItemsPdf::props = nullptr;
TgtRunProperties* WordItemsPdf::noFont = nullptr;
TgtRunProperties* WordItemsPdf::underlined = nullptr;
std::filesystem::path* WordItemsPdf::pdf = nullptr;

std::string Tool(const std::vector<std::string>& argv) {
  return testsupport::RunProgram(argv, kToolSeconds, testsupport::Stderr::Merge).out;
}

// The font name and size mutool gives each character of page 1, "c name size".
std::vector<std::string> CharFonts(const std::filesystem::path& pdf) {
  const std::string xml = Tool({"mutool", "draw", "-F", "stext", "-o", "-", pdf.string(), "1"});
  std::vector<std::string> out;
  const std::regex token(R"re(<font name="([^"]*)" size="([0-9.]+)"|<char [^>]*c="([^"]*)")re");
  std::string font, size;
  for (std::sregex_iterator it(xml.begin(), xml.end(), token), end; it != end; ++it) {
    if ((*it)[1].matched) {
      font = (*it)[1], size = (*it)[2];
    } else {
      out.push_back((*it)[3].str() + " " + font + " " + size);
    }
  }
  return out;
}

TEST_F(WordItemsPdf, FileIsCleanAndHasThePagesSizes) {
  ASSERT_TRUE(std::filesystem::exists(*pdf));
  EXPECT_EQ(testsupport::RunProgram({"qpdf", "--check", pdf->string()}, kToolSeconds).code, 0);
  const std::string info = Tool({"pdfinfo", "-f", "1", "-l", "3", pdf->string()});
  EXPECT_TRUE(std::regex_search(info, std::regex("Page +1 size: +300 x 225 pts"))) << info;
  EXPECT_TRUE(std::regex_search(info, std::regex("Page +2 size: +150 x 75 pts"))) << info;
}

TEST_F(WordItemsPdf, ScriptTextIsTwoThirdsTheSizeAndMovedByItsGap) {
  const std::vector<std::string> chars = CharFonts(*pdf);
  auto sizeOf = [&](const std::string& c) -> double {
    for (const std::string& line : chars)
      if (line.rfind(c + " ", 0) == 0) return std::stod(line.substr(line.rfind(' ') + 1));
    return 0;
  };
  EXPECT_NEAR(sizeOf("H"), 11, 0.05);
  EXPECT_NEAR(sizeOf("2"), 7, 0.05);
  EXPECT_NEAR(sizeOf("O"), 11, 0.05);
  EXPECT_NEAR(sizeOf("9"), 6, 0.05);
  // The subscript's left edge: (X + 1) * 0.75 points.
  const std::string bbox = Tool({"pdftotext", "-f", "1", "-l", "1", "-bbox", pdf->string(), "-"});
  const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="[0-9.]+" xMax="[0-9.]+" yMax="[0-9.]+">2</word>)re");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(bbox, m, word)) << bbox;
  EXPECT_NEAR(std::stod(m[1]), (40 + 1) * 0.75, 0.25);
}

TEST_F(WordItemsPdf, ItemWithoutAFontDrawsInArial10AndKeepsIt) {
  for (const std::string& line : CharFonts(*pdf))
    if (line.rfind("P ", 0) == 0) {
      EXPECT_NE(line.find("Arial"), std::string::npos) << line;
      EXPECT_NEAR(std::stod(line.substr(line.rfind(' ') + 1)), 10, 0.05) << line;
    }
  ASSERT_NE(noFont->Font(), nullptr);
  EXPECT_EQ(noFont->Font()->Name, u"Arial");
  EXPECT_EQ(noFont->Font()->Size, 10);
}

TEST_F(WordItemsPdf, HighlightLiesBehindTheRedGlyphs) {
  const testsupport::PageRaster page = testsupport::RenderPage(*pdf, 1);
  ASSERT_GT(page.width, 0);
  // "WWW" at 24 pt from (20, 60): its cell holds red glyphs on yellow and
  // nothing else but their anti-aliased edges.
  int red = 0, yellow = 0;
  for (int y = 62; y < 88; ++y)
    for (int x = 22; x < 70; ++x) {
      red += testsupport::ColorDistance(page.At(x, y), cRed) < 60;
      yellow += testsupport::ColorDistance(page.At(x, y), cYellow) < 60;
    }
  EXPECT_GT(red, 50);
  EXPECT_GT(yellow, 200);
  EXPECT_LT(testsupport::ColorDistance(page.At(19, 50), cWhite), 10);
}

TEST_F(WordItemsPdf, UnderlineDrawnAsALineIsTheOnlyUnderline) {
  const testsupport::PageRaster page = testsupport::RenderPage(*pdf, 1);
  ASSERT_GT(page.width, 0);
  // Between the glyphs' baseline and the line no row is dark across the
  // word, as the font's own underline would be.
  auto darkRun = [&](int y, uint32_t colour) {
    int longest = 0, run = 0;
    for (int x = 15; x < 130; ++x) {
      run = testsupport::ColorDistance(page.At(x, y), colour) < 100 ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    return longest;
  };
  for (int y = 128; y < 146; ++y) EXPECT_LT(darkRun(y, 0), 30) << "row " << y;
  int blueRows = 0;
  for (int y = 146; y < 154; ++y) blueRows += darkRun(y, cBlue) >= 95;
  EXPECT_GE(blueRows, 2);
  EXPECT_LE(blueRows, 3);
  EXPECT_EQ(underlined->Font()->Style, SetBit(fsUnderline));
}

TEST_F(WordItemsPdf, ClipMarkersLeaveTheirTextWhole) {
  const testsupport::PageRaster page = testsupport::RenderPage(*pdf, 1);
  ASSERT_GT(page.width, 0);
  // "Clipped" at 20 pt runs some 60 pixels past its 10-pixel clip rectangle.
  int darkBeyond = 0;
  for (int y = 200; y < 230; ++y)
    for (int x = 60; x < 100; ++x) darkBeyond += testsupport::ColorDistance(page.At(x, y), 0) < 100;
  EXPECT_GT(darkBeyond, 20);
  EXPECT_NE(Tool({"pdftotext", "-f", "1", "-l", "1", pdf->string(), "-"}).find("Clipped"), std::string::npos);
}

TEST_F(WordItemsPdf, LineIsThreeRedPixels) {
  const testsupport::PageRaster page = testsupport::RenderPage(*pdf, 2);
  ASSERT_GT(page.width, 0);
  // Centred on y 20, it covers 18.5 to 21.5: red throughout, its green
  // channel gone over three pixels' height in all.
  double covered = 0;
  for (int y = 14; y < 27; ++y) {
    const uint32_t c = page.At(60, y);
    EXPECT_EQ(c & 0xFF, 0xFFu) << "row " << y;
    covered += 1 - (c >> 8 & 0xFF) / 255.0;
  }
  EXPECT_NEAR(covered, 3, 0.35);
  EXPECT_LT(testsupport::ColorDistance(page.At(5, 20), cWhite), 10);
  EXPECT_LT(testsupport::ColorDistance(page.At(116, 20), cWhite), 10);
}

TEST_F(WordItemsPdf, RectangleFillsInItsBrushAndIsFramedOnceItHasAPen) {
  const testsupport::PageRaster page = testsupport::RenderPage(*pdf, 3);
  ASSERT_GT(page.width, 0);
  // The first fills (10, 10)-(50, 30) in green, edge included.
  for (auto [x, y] : {std::pair{10, 10}, {30, 20}, {49, 29}, {10, 29}, {49, 10}})
    EXPECT_LT(testsupport::ColorDistance(page.At(x, y), cGreen), 40) << x << "," << y;
  EXPECT_LT(testsupport::ColorDistance(page.At(9, 20), cWhite), 10);
  EXPECT_LT(testsupport::ColorDistance(page.At(50, 20), cWhite), 10);
  // The copy at X 110, given a blue pen, has a blue frame round green.
  for (auto [x, y] : {std::pair{110, 20}, {149, 20}, {130, 10}, {130, 29}})
    EXPECT_LT(testsupport::ColorDistance(page.At(x, y), cBlue), 60) << x << "," << y;
  EXPECT_LT(testsupport::ColorDistance(page.At(130, 20), cGreen), 40);
}

}  // namespace word_items_pdf_test
