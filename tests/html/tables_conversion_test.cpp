// End to end: tables of HTML pages converted by bench/convert_document in a
// confined process, judged in the text of pdftotext -layout (cells in
// reading order), in word boxes and in the first page at 96 dpi, page by
// page for the page rules, and for hostile tables by a PDF in time.
#include <gtest/gtest.h>

#include <regex>

#include "tests/html/html_test_support.h"
#include "tests/support/confined_run.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using htmltest::Box;
using htmltest::Pages;
using htmltest::PageText;
using htmltest::Picture;
using htmltest::WordBox;
using testsupport::RunProgram;

fs::path Convert(const fs::path& dir, const std::string& name, const std::string& bytes) {
  return htmltest::ConvertConfined(dir, name, bytes);
}

std::string LayoutText(const fs::path& pdf) {
  return RunProgram({"pdftotext", "-layout", pdf.string(), "-"}, 60).out;
}

// The words on one line of the text, in this order, with anything between.
bool OnOneLine(const std::string& text, const std::vector<std::string>& words) {
  std::string pattern = "(^|\n)[^\n]*";
  for (const auto& w : words) pattern += w + "[^\n]*";
  return std::regex_search(text, std::regex(pattern));
}

#define SKIP_WITHOUT_TOOL() \
  if (!fs::exists(htmltest::ConvertTool())) GTEST_SKIP() << htmltest::ConvertTool() << " is built with QUIRELLE_BENCH"

TEST(HtmlTableConversion, CellsReadInRowOrderWithSpansCaptionsAndNesting) {
  SKIP_WITHOUT_TOOL();
  const fs::path dir = testsupport::MakeTempDir("e2e-tables");
  const fs::path pdf = Convert(
      dir, "cells.html",
      "<table border=1 cellpadding=4 cellspacing=3>"
      "<tr><th>HeadA</th><th>HeadB</th><th>HeadC</th></tr>"
      "<tr><td>a1</td><td>b1</td><td>c1 is a longer cell</td></tr><tr><td>a2</td><td>b2</td><td>c2</td></tr></table>"
      "<p>gap</p><table border=1><tr><td rowspan=2>tall</td><td colspan=2>wide</td></tr>"
      "<tr><td>r2x</td><td>r2y</td><td>ragged</td></tr><tr><td>last</td></tr></table>"
      "<p>gap</p><table border=1><caption>TopCaption</caption><tr><td>under</td></tr></table>"
      "<table border=1><caption align=bottom>BottomCaption</caption><tr><td>over</td></tr></table>"
      "<table border=1><tr><td>outer</td><td><table border=1><tr><td>inner1</td><td>inner2</td></tr></table>"
      "</td><td>after</td></tr></table>"
      "<table border=1 width=400><col><col align=right><tr><td rowspan=2>spanned</td><td>right1</td></tr>"
      "<tr><td>right2</td></tr><tr><td>left3</td><td>right3</td></tr></table>");
  const std::string text = LayoutText(pdf);
  EXPECT_TRUE(OnOneLine(text, {"HeadA", "HeadB", "HeadC"})) << text;
  EXPECT_TRUE(OnOneLine(text, {"a1", "b1", "c1"})) << text;
  EXPECT_TRUE(OnOneLine(text, {"a2", "b2", "c2"})) << text;
  EXPECT_TRUE(OnOneLine(text, {"r2x", "r2y", "ragged"})) << text;
  EXPECT_TRUE(OnOneLine(text, {"inner1", "inner2", "after"})) << text;
  // A header is centred in its column, data start at the left.
  EXPECT_GT(WordBox(pdf, "HeadC").left, WordBox(pdf, "c1").left + 20);
  // The row span stands beside both its rows; the column span over two.
  const Box tall = WordBox(pdf, "tall"), wide = WordBox(pdf, "wide"), x = WordBox(pdf, "r2x");
  EXPECT_GT(tall.top, wide.top);
  EXPECT_LT(tall.top, x.bottom);
  EXPECT_GE(x.left, tall.right);
  EXPECT_LT(WordBox(pdf, "last").left, x.left);
  EXPECT_LT(WordBox(pdf, "TopCaption").bottom, WordBox(pdf, "under").top);
  EXPECT_GT(WordBox(pdf, "BottomCaption").top, WordBox(pdf, "over").bottom);
  const Box outer = WordBox(pdf, "outer"), inner = WordBox(pdf, "inner1");
  EXPECT_GT(inner.left, outer.right);
  EXPECT_LT(inner.right, WordBox(pdf, "after").left);
  // The second column is right-aligned by its COL; under the row span the
  // next row's first cell is in that column.
  const Box r1 = WordBox(pdf, "right1"), r2 = WordBox(pdf, "right2"), r3 = WordBox(pdf, "right3");
  EXPECT_NEAR(r1.right, r3.right, 2);
  EXPECT_NEAR(r2.right, r3.right, 2);
  EXPECT_GT(r1.left, WordBox(pdf, "spanned").right + 100);
  EXPECT_NEAR(WordBox(pdf, "left3").left, WordBox(pdf, "spanned").left, 2);
}

TEST(HtmlTableConversion, WidthsPlacesAndColours) {
  SKIP_WITHOUT_TOOL();
  const fs::path dir = testsupport::MakeTempDir("e2e-table-widths");
  const fs::path pdf = Convert(
      dir, "widths.html",
      "<style>p {margin: 0}</style>"
      "<div style=\"width: 600px\"><table width=50% border=1 cellspacing=0><tr><td>half</td></tr></table></div>"
      "<table width=600 cellspacing=0 cellpadding=0><tr><td width=25%>qa</td><td width=200>qb</td>"
      "<td>qc</td></tr></table>"
      "<table bgcolor=#00ff00 cellpadding=10><tr bgcolor=#0000ff><td>blue</td><td bgcolor=#ff0000>red</td></tr>"
      "<tr><td>green</td><td>green</td></tr></table>"
      "<table align=left hspace=10 border=1><tr><td>floated<br>table<br>three<br>lines</td></tr></table>"
      "<p>beside</p>");
  const Picture pic(pdf);
  ASSERT_GT(pic.w, 0);
  // WIDTH=50% of 600 pixels: the frame's outer pixels are 300 apart.
  const Box half = WordBox(pdf, "half");
  const int y = static_cast<int>((half.top + half.bottom) / 2);
  int left = -1, right = -1;
  for (int x = 0; x < pic.w; ++x)
    if (pic.At(x, y) != 0xFFFFFF && !Picture::Near(pic.At(x, y), 0)) {
      if (left < 0) left = x;
      right = x;
    }
  EXPECT_NEAR(right - left + 1, 300, 2) << left << " " << right;
  // Percent and pixel widths: 150 and 200 pixels.
  EXPECT_NEAR(WordBox(pdf, "qb").left - WordBox(pdf, "qa").left, 150, 3);
  EXPECT_NEAR(WordBox(pdf, "qc").left - WordBox(pdf, "qb").left, 200, 3);
  // Centred in a centred element: the middle of the page's content, under
  // a centred line of text.
  const fs::path centred =
      Convert(dir, "centred.html", "<center>a centred line<table border=1><tr><td>middle</td></tr></table></center>");
  const Box mid = WordBox(centred, "middle");
  EXPECT_NEAR((mid.left + mid.right) / 2, 397, 3);
  // Colours of table, row and cell.
  EXPECT_GT(pic.Count(0x00FF00), 500);
  EXPECT_GT(pic.Count(0x0000FF), 500);
  EXPECT_GT(pic.Count(0xFF0000), 500);
  // Text flows beside a left table, 10 pixels of space right of it.
  const Box floated = WordBox(pdf, "floated"), beside = WordBox(pdf, "beside");
  EXPECT_GT(beside.left, floated.right + 10);
  EXPECT_LT(beside.top, WordBox(pdf, "lines").top);
}

TEST(HtmlTableConversion, PageRulesKeepRowsAndShortTablesWhole) {
  SKIP_WITHOUT_TOOL();
  const fs::path dir = testsupport::MakeTempDir("e2e-table-pages");
  auto rows = [](int n, const std::string& tr = "<tr>", int at = -1, const std::string& extra = "") {
    std::string s = "<table border=1>";
    for (int i = 0; i < n; ++i) s += (i == at ? extra : tr) + "<td>row" + std::to_string(i) + "</td></tr>";
    return s + "</table>";
  };
  const std::string low = "<div style=\"height: 850px\">top</div>";
  {
    // Low on the page, crossing its end, fitting on one: moves whole.
    const fs::path pdf = Convert(dir, "low.html", low + rows(15));
    EXPECT_EQ(PageText(pdf, 1).find("row0"), std::string::npos) << PageText(pdf, 1);
    EXPECT_NE(PageText(pdf, 2).find("row0"), std::string::npos);
  }
  {
    // Taller than a page: cut between rows, every row once.
    const fs::path pdf = Convert(dir, "long.html", low + rows(120));
    EXPECT_NE(PageText(pdf, 1).find("row0"), std::string::npos);
    std::string all;
    for (int p = 1; p <= Pages(pdf); ++p) all += PageText(pdf, p);
    for (int i = 0; i < 120; ++i) {
      const std::string w = "row" + std::to_string(i) + "\n";
      const size_t at = all.find(w);
      EXPECT_NE(at, std::string::npos) << w;
      if (at != std::string::npos) EXPECT_EQ(all.find(w, at + 1), std::string::npos) << w;
    }
  }
  {
    // Rows of five lines (under 100 pixels) never straddle a page end.
    std::string t = "<table border=1>";
    for (int i = 0; i < 40; ++i) {
      t += "<tr><td>";
      for (int l = 0; l < 5; ++l) t += "r" + std::to_string(i) + "l" + std::to_string(l) + "<br>";
      t += "</td></tr>";
    }
    const fs::path pdf = Convert(dir, "rows.html", t + "</table>");
    ASSERT_GE(Pages(pdf), 2);
    for (int p = 1; p <= Pages(pdf); ++p) {
      const std::string text = PageText(pdf, p);
      for (int i = 0; i < 40; ++i) {
        const std::string r = "r" + std::to_string(i);
        EXPECT_EQ(text.find(r + "l0\n") != std::string::npos, text.find(r + "l4\n") != std::string::npos)
            << "page " << p << " row " << i;
      }
    }
  }
  {
    const std::string breakRow = "<tr style=\"page-break-before: always\">";
    const fs::path pdf = Convert(dir, "break.html", rows(6, "<tr>", 3, breakRow));
    EXPECT_EQ(Pages(pdf), 2);
    EXPECT_EQ(PageText(pdf, 2).rfind("row3", 0), 0u) << PageText(pdf, 2);
    // At the top of the page it does nothing.
    const fs::path top = Convert(dir, "break0.html", rows(6, "<tr>", 0, breakRow));
    EXPECT_EQ(Pages(top), 1);
  }
}

TEST(HtmlTableConversion, HostileTablesGiveAPdfInTime) {
  SKIP_WITHOUT_TOOL();
  const fs::path dir = testsupport::MakeTempDir("e2e-tables-hostile");
  std::string grid = "<table border=1>", text = "<table border=1><tr><td>", spanned = "<table border=1>";
  for (int r = 0; r < 200; ++r) {
    grid += "<tr>";
    for (int c = 0; c < 200; ++c) grid += "<td>" + std::to_string(r * 200 + c) + "</td>";
    grid += "</tr>";
  }
  grid += "</table><p>end</p>";
  for (int i = 0; i < 200000; ++i) text += "word ";
  text += "</td><td>end</td></tr></table>";
  spanned += "<tr><td rowspan=50000>span</td><td>r0</td></tr>";
  for (int i = 1; i < 50000; ++i) spanned += "<tr><td>r" + std::to_string(i) + "</td></tr>";
  spanned += "</table><p>end</p>";
  const struct {
    const char* name;
    std::string page;
    const char* word;
  } cases[] = {
      {"colspan.html", "<table border=1><tr><td colspan=2147483647>wide<tr><td>a<td>end</table>", "end"},
      {"rowspan.html", "<table border=1><tr><td rowspan=2147483647>tall<td>1<tr><td>2<tr><td>end</table>", "end"},
      {"grid.html", grid, "end"},
      {"text.html", text, "end"},
      {"stray.html", "<p>before</p><td>stray</td><tr><td>cell</tr><p>end</p>", "end"},
      {"spanned.html", spanned, "end"},
      // A million pixels wide (the saturated width), on a page of the widest
      // size: the second cell lies beyond the page.
      {"huge.html", "<table style=\"width: 1000000000px\" cellpadding=2147483647 border=1><tr><td>first<td>b</table>",
       "first"},
  };
  for (const auto& c : cases) {
    const fs::path pdf = Convert(dir, c.name, c.page);
    ASSERT_GT(Pages(pdf), 0) << c.name;
    const std::string all = RunProgram({"pdftotext", pdf.string(), "-"}, 120).out;
    EXPECT_NE(all.find(c.word), std::string::npos) << c.name;
  }
  EXPECT_NE(RunProgram({"pdfinfo", (dir / "huge.pdf").string()}, 60).out.find("14400 x"), std::string::npos);
}

}  // namespace
