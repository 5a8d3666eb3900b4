// Laid-out text lines taken to PDF: set on their baseline and justified,
// drawn through the framework's output document and judged by pdfinfo,
// pdftotext, mutool and qpdf.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "docs/framework/vcl_canvas.h"
#include "docs/framework/word_content.h"
#include "docs/framework/word_pages.h"
#include "docs/framework/word_properties.h"
#include "docs/readers/pdf_document.h"
#include "platform/gdi/gdi.h"
#include "tests/docs/framework/support/items_document.h"
#include "tests/docs/framework/support/items_pdf.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

using namespace framework;
using framework::test::ItemsDocument;
using framework::test::ItemsPage;
using framework::test::SaveItemsAsPdf;

namespace word_lines_pdf_test {

constexpr int kToolSeconds = 60;
constexpr int32_t kLineHeight = 18, kDescent = 4, kJustify = 7;

struct Piece {
  std::u16string text;
  int32_t x;
};
// Three lines, their tops, and the second one justified.
const std::vector<std::vector<Piece>> kLines = {
    {{u"first", 100}},
    {{u"a", 100}, {u" ", 110}, {u"b", 115}, {u" ", 125}, {u"c", 130}},
    {{u"last", 100}},
};
constexpr int32_t kTops[] = {100, 130, 160};

class WordLinesPdf : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterCanvasClass(&MakeVCLCanvas);
    // The Word page keeps the items; the test page draws the lines.
    TgtWordPage store(816, 1056);
    TgtRunProperties arial;
    auto font = std::make_unique<TgtFont>();
    font->Name = u"Arial";
    font->Size = 12;
    arial.SetFont(std::move(font));

    ItemsDocument doc;
    ItemsPage& page = doc.AddPage(816, 1056);
    for (size_t i = 0; i < kLines.size(); ++i) {
      auto line = std::make_unique<TgtTextLine>();
      line->SetLineHeight(kLineHeight);
      line->SetLineDescent(kDescent);
      line->SetSpacingRule(srAuto);
      for (const Piece& p : kLines[i]) {
        auto* item = store.Own(std::make_unique<TgtTextitem>(p.text, &arial));
        item->SetBoundingRect({p.x, kTops[i], p.x + 8, kTops[i] + kLineHeight});
        line->Add(item);
      }
      int32_t endY = kTops[i];
      line->MoveToBaseLine(endY);
      if (i == 1) line->JustifyTextLine(kJustify);
      page.Add(std::move(line));
    }

    pdf = new std::filesystem::path(SaveItemsAsPdf(doc, "lines"));
  }
  static void TearDownTestSuite() {
    delete pdf;
    RegisterCanvasClass(nullptr);
  }

  static std::filesystem::path* pdf;
};

std::filesystem::path* WordLinesPdf::pdf = nullptr;

std::string Tool(const std::vector<std::string>& argv) {
  return testsupport::RunProgram(argv, kToolSeconds, testsupport::Stderr::Merge).out;
}

// How far Arial 12 (16 pixels) rises above its baseline, as the font
// engine measures it.
int32_t ArialAscent() {
  gdi::LogFont lf;
  lf.lfHeight = -16;
  lf.SetFaceName(u"Arial");
  gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
  gdi::HFONT font = gdi::CreateFontIndirectW(lf);
  gdi::HFONT old = gdi::SelectObject(dc, font);
  gdi::TextMetricW tm;
  gdi::GetTextMetricsW(dc, tm);
  gdi::SelectObject(dc, old);
  gdi::DeleteObject(font);
  gdi::DeleteDC(dc);
  return tm.tmAscent;
}

// The table's new top of a baseline item under srAuto, placed at the line
// top with the line's height: top + LH - LD - (B - T).
int32_t NewTop(int32_t top) { return top + kLineHeight - kDescent - kLineHeight; }

TEST_F(WordLinesPdf, PageIsCleanAndLetterSized) {
  ASSERT_TRUE(std::filesystem::exists(*pdf));
  EXPECT_EQ(testsupport::RunProgram({"qpdf", "--check", pdf->string()}, kToolSeconds).code, 0);
  EXPECT_TRUE(std::regex_search(Tool({"pdfinfo", pdf->string()}), std::regex("Page size: +612 x 792 pts")));
}

TEST_F(WordLinesPdf, JustifiedWordsMoveByTheirShareOfTheBlanks) {
  const std::string bbox = Tool({"pdftotext", "-bbox", pdf->string(), "-"});
  const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="[0-9.]+" xMax="[0-9.]+" yMax="[0-9.]+">([^<]*)</word>)re");
  std::map<std::string, double> left;
  for (std::sregex_iterator it(bbox.begin(), bbox.end(), word), end; it != end; ++it)
    left[(*it)[2]] = std::stod((*it)[1]);
  for (auto [w, x] : {std::pair{"a", 100 + 0}, {"b", 115 + 3}, {"c", 130 + 7}, {"first", 100}}) {
    ASSERT_TRUE(left.count(w)) << w << "\n" << bbox;
    EXPECT_NEAR(left[w], x * 0.75, 0.5) << w;
  }
}

TEST_F(WordLinesPdf, GlyphsStandOnTheBaselineOfTheirNewTop) {
  const std::string xml = Tool({"mutool", "draw", "-F", "stext", "-o", "-", pdf->string(), "1"});
  const std::regex glyph(R"re(<char [^>]*x="([0-9.]+)" y="([0-9.]+)"[^>]*c="([^"]*)")re");
  std::map<std::string, double> baseline;
  for (std::sregex_iterator it(xml.begin(), xml.end(), glyph), end; it != end; ++it)
    baseline.emplace((*it)[3], std::stod((*it)[2]));
  const int32_t ascent = ArialAscent();
  ASSERT_GT(ascent, 10);
  const char* firstOfLine[] = {"f", "b", "l"};
  for (int line = 0; line < 3; ++line) {
    const char* c = firstOfLine[line];
    ASSERT_TRUE(baseline.count(c)) << c << "\n" << xml.substr(0, 2000);
    // The lines keep exactly the distance of their new tops.
    EXPECT_NEAR(baseline[c] - baseline["f"], (NewTop(kTops[line]) - NewTop(kTops[0])) * 0.75, 0.05) << c;
    // The PDF writer sets a replayed text's baseline by the font box's top
    // (0.905 em) below a point the replay puts one em above the screen's
    // baseline (at the rounded ascent): 1.5 px higher than the screen shows
    // it. The tolerance holds that difference.
    EXPECT_NEAR(baseline[c], (NewTop(kTops[line]) + ascent) * 0.75, 1.25) << c;
  }
}

}  // namespace word_lines_pdf_test
