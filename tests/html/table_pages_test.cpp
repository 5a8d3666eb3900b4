// Tables that repeat their head and foot rows across pages: which tables
// hand their parts to the page loop, and end to end, page by page in the
// text of pdftotext -layout, the heads that open and the foots that close
// the pages a table crosses, every body row once and in order, and the
// hostile heads, foots and sizes converted to a PDF in time.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "html/document.h"
#include "html/viewer.h"
#include "platform/gdi/canvas.h"
#include "platform/graphics/metafile.h"
#include "tests/html/html_test_support.h"
#include "tests/support/confined_run.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunProgram;

std::string Rows(int n, const std::string& prefix) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "<tr><td>" + prefix + std::to_string(i) + "</td></tr>";
  return s;
}

const std::string kHead = "<thead><tr><th>HeadA</th></tr><tr><th>HeadB</th></tr></thead>";
const std::string kFoot = "<tfoot><tr><td>FootRow</td></tr></tfoot>";

TEST(HtmlTablePages, OnlyTheOutermostTableCrossingAPageHandsOverItsParts) {
  const struct {
    const char* name;
    std::string markup;
    bool handed;
    html::TablePartType next;
  } cases[] = {
      {"fits", "<table border=1>" + kHead + kFoot + "<tbody>" + Rows(5, "b") + "</tbody></table>", false, {}},
      {"no head or foot", "<table border=1>" + Rows(300, "b") + "</table>", false, {}},
      {"head", "<table border=1>" + kHead + "<tbody>" + Rows(300, "b") + "</tbody></table>", true,
       html::TablePartType::DoHead},
      {"foot", "<table border=1>" + kFoot + "<tbody>" + Rows(300, "b") + "</tbody></table>", true,
       html::TablePartType::DoFoot},
      {"nested head", "<table border=1><tr><td><table border=1>" + kHead + "<tbody>" + Rows(300, "b") +
                          "</tbody></table></td></tr></table>",
       false, {}},
  };
  for (const auto& c : cases) {
    html::RARIDAzuvav viewer;
    viewer.LoadFromString(html::HtmlSourceFromBytes(c.markup));
    html::TSectionList copy(viewer.SectionList());
    graphics::Metafile metafile;
    metafile.SetWidth(600);
    metafile.SetHeight(1000);
    gdi::MetafileCanvas canvas(metafile);
    int scroll = 0, curs = 0;
    copy.DoLogic(canvas, 0, 600, 1000, 0, scroll, curs);
    copy.Printing = true;
    copy.PageHeight = 1000;
    copy.SetYOffset(0);
    copy.Draw(canvas, {0, 0, 600, 1000}, 600, 0, 0, 0, 0);
    EXPECT_EQ(copy.TablePartRec != nullptr, c.handed) << c.name;
    if (c.handed && copy.TablePartRec) {
      EXPECT_EQ(copy.TablePartRec->TablePart, c.next) << c.name;
      EXPECT_LT(copy.PageBottom, 1000) << c.name;
    }
  }
}

// --- end to end

#define SKIP_WITHOUT_TOOL() \
  if (!fs::exists(htmltest::ConvertTool())) GTEST_SKIP() << htmltest::ConvertTool() << " is built with QUIRELLE_BENCH"

// Each page's non-empty lines of pdftotext -layout, trimmed.
std::vector<std::vector<std::string>> PageLines(const fs::path& pdf) {
  const std::string text = RunProgram({"pdftotext", "-layout", pdf.string(), "-"}, 120).out;
  std::vector<std::vector<std::string>> pages(1);
  std::string line;
  auto flush = [&] {
    const size_t a = line.find_first_not_of(' ');
    if (a != std::string::npos) pages.back().push_back(line.substr(a, line.find_last_not_of(' ') - a + 1));
    line.clear();
  };
  for (char ch : text) {
    if (ch == '\f') {
      flush();
      pages.emplace_back();
    } else if (ch == '\n') {
      flush();
    } else {
      line += ch;
    }
  }
  flush();
  while (!pages.empty() && pages.back().empty()) pages.pop_back();
  return pages;
}

struct TableSpec {
  std::vector<std::string> head;  // the head's lines
  std::string foot;               // the foot's line, or empty
  std::string prefix;             // body rows read prefix0, prefix1, ...
  int rows = 0;
};

// The body rows once and in order; on every page after the table's first
// the head opens the page; on every page the table leaves the foot closes
// it, and on its last the foot follows the last row.
void ExpectPagedTable(const std::vector<std::vector<std::string>>& pages, const TableSpec& t,
                      const std::string& name) {
  int next = 0, first = -1, last = -1;
  for (size_t p = 0; p < pages.size(); ++p)
    for (const std::string& l : pages[p]) {
      if (l.rfind(t.prefix, 0) != 0 || l.size() == t.prefix.size() ||
          l.find_first_not_of("0123456789", t.prefix.size()) != std::string::npos)
        continue;
      EXPECT_EQ(l, t.prefix + std::to_string(next)) << name << " page " << p + 1;
      ++next;
      if (first < 0) first = static_cast<int>(p);
      last = static_cast<int>(p);
    }
  EXPECT_EQ(next, t.rows) << name;
  ASSERT_GE(first, 0) << name;
  for (int p = first; p <= last; ++p) {
    const std::vector<std::string>& lines = pages[static_cast<size_t>(p)];
    if (p > first) {
      for (size_t h = 0; h < t.head.size(); ++h)
        EXPECT_TRUE(h < lines.size() && lines[h] == t.head[h]) << name << " page " << p + 1 << " line " << h;
    }
    if (t.foot.empty()) continue;
    if (p < last) {
      EXPECT_EQ(lines.back(), t.foot) << name << " page " << p + 1;
    } else {
      const auto row = std::find(lines.begin(), lines.end(), t.prefix + std::to_string(t.rows - 1));
      EXPECT_TRUE(row != lines.end() && row + 1 != lines.end() && row[1] == t.foot) << name << " last page";
    }
  }
}

// The lines holding the word.
int Count(const std::vector<std::vector<std::string>>& pages, const std::string& word) {
  int n = 0;
  for (const auto& page : pages)
    for (const std::string& l : page) n += l.find(word) != std::string::npos;
  return n;
}

TEST(HtmlTablePages, HeadAndFootRepeatOnEveryPageTheTableCrosses) {
  SKIP_WITHOUT_TOOL();
  const fs::path dir = testsupport::MakeTempDir("e2e-table-heads");
  const TableSpec both{{"HeadA", "HeadB"}, "FootRow", "b", 300};
  const TableSpec head{{"HeadA", "HeadB"}, "", "b", 300};
  const TableSpec foot{{}, "FootRow", "b", 300};
  const std::string body = "<tbody>" + Rows(300, "b") + "</tbody>";
  const struct {
    const char* name;
    std::string markup;
    std::vector<TableSpec> tables;
    std::vector<std::string> once;  // words found on one line only
    int firstPage = 1;              // the page the first table starts on
  } cases[] = {
      {"both.html", "<p>Intro</p><table border=1>" + kHead + kFoot + body + "</table><p>After</p>", {both},
       {"Intro", "After"}},
      {"head.html", "<table border=1>" + kHead + body + "</table><p>After</p>", {head}, {"After"}},
      {"foot.html", "<table border=1>" + kFoot + body + "</table><p>After</p>", {foot}, {"After"}},
      // Written first, the foot still closes the table.
      {"footfirst.html", "<table border=1>" + kFoot + kHead + body + "</table>", {both}, {}},
      // Head, first row and foot do not fit under the text above.
      {"low.html", "<div style=\"height: 1050px\">Top</div><table border=1>" + kHead + kFoot + body + "</table>",
       {both}, {"Top"}, 2},
      {"fits.html", "<table border=1>" + kHead + kFoot + "<tbody>" + Rows(5, "b") + "</tbody></table>",
       {{{"HeadA", "HeadB"}, "FootRow", "b", 5}}, {"HeadA", "HeadB", "FootRow"}},
      {"two.html",
       "<table border=1>" + kHead + kFoot + "<tbody>" + Rows(60, "a") + "</tbody></table><p>Between</p>"
           "<table border=1><thead><tr><th>SecondHead</th></tr></thead><tfoot><tr><td>SecondFoot</td></tr></tfoot>"
           "<tbody>" + Rows(60, "c") + "</tbody></table>",
       {{{"HeadA", "HeadB"}, "FootRow", "a", 60}, {{"SecondHead"}, "SecondFoot", "c", 60}}, {"Between"}},
      // Only the outermost table pages: the inner head shows once.
      {"nested.html", "<table border=1><tr><td>Outer</td><td><table border=1>" + kHead + body +
                          "</table></td></tr></table>",
       {{{}, "", "b", 300}}, {"HeadA", "HeadB"}},
      // What stands beside the head is not repeated with it.
      {"float.html", "<div style=\"float: left; width: 100px; height: 300px\">Floated</div><table border=1>" + kHead +
                         kFoot + body + "</table>",
       {both}, {"Floated"}},
      {"floattable.html", "<table align=left border=1>" + kHead + kFoot + body + "</table><p>Beside</p>", {both},
       {"Beside"}},
  };
  for (const auto& c : cases) {
    const auto pages = PageLines(htmltest::ConvertConfined(dir, c.name, c.markup));
    ASSERT_FALSE(pages.empty()) << c.name;
    for (const TableSpec& t : c.tables) ExpectPagedTable(pages, t, c.name);
    for (const std::string& l : c.once) EXPECT_EQ(Count(pages, l), 1) << c.name << " " << l;
    for (int p = 0; p + 1 < c.firstPage; ++p)
      EXPECT_EQ(std::count(pages[static_cast<size_t>(p)].begin(), pages[static_cast<size_t>(p)].end(), "HeadA"), 0)
          << c.name;
    if (c.firstPage > 1) {
      EXPECT_EQ(pages[static_cast<size_t>(c.firstPage - 1)].front(), "HeadA") << c.name;
    }
  }
}

TEST(HtmlTablePages, HostileHeadsFootsAndSizesGiveAPdfInTime) {
  SKIP_WITHOUT_TOOL();
  const fs::path dir = testsupport::MakeTempDir("e2e-table-heads-hostile");
  const std::string tall = "<div style=\"height: 1200px\">x</div>", half = "<div style=\"height: 600px\">x</div>";
  const std::string body = "<tbody>" + Rows(100, "b") + "</tbody>";
  std::string nested = "<table border=1><thead><tr><th>Inner9</th></tr></thead><tbody>" + Rows(30, "n") +
                       "</tbody></table>";
  for (int level = 8; level >= 0; --level)
    nested = "<table border=1><thead><tr><th>Head" + std::to_string(level) + "</th></tr></thead><tbody><tr><td>" +
             nested + "</td></tr>" + Rows(20, "l" + std::to_string(level) + "x") + "</tbody></table>";
  std::string tallRows = "<table border=1><thead><tr><th>HeadA</th></tr></thead>" + kFoot + "<tbody>";
  for (int i = 0; i < 10; ++i) tallRows += "<tr><td><div style=\"height: 1000px\">r" + std::to_string(i) + "</div></td></tr>";
  tallRows += "</tbody></table>";
  const struct {
    const char* name;
    std::string markup;
    TableSpec table;
    bool noted;  // the head and foot are not repeated, and the notes say so
  } cases[] = {
      {"tallhead.html", "<table border=1><thead><tr><th>" + tall + "HeadEnd</th></tr></thead>" + kFoot + body +
                            "</table>",
       {{}, "", "b", 100}, true},
      {"tallfoot.html", "<table border=1>" + kHead + "<tfoot><tr><td>" + tall + "FootEnd</td></tr></tfoot>" + body +
                            "</table>",
       {{}, "", "b", 100}, true},
      {"headfoot.html", "<table border=1><thead><tr><th>" + half + "HeadEnd</th></tr></thead><tfoot><tr><td>" +
                            half + "FootEnd</td></tr></tfoot>" + body + "</table>",
       {{}, "", "b", 100}, true},
      {"tallrows.html", tallRows, {{"HeadA"}, "FootRow", "r", 10}, false},
      {"nested.html", nested, {{"Head0"}, "", "l0x", 20}, false},
      {"rows50000.html", "<table border=1><thead><tr><th>HeadA</th></tr></thead>" + kFoot + "<tbody>" +
                             Rows(50000, "b") + "</tbody></table>",
       {{"HeadA"}, "FootRow", "b", 50000}, false},
  };
  for (const auto& c : cases) {
    testsupport::WriteFile(dir / c.name, c.markup);
    const testsupport::ConfinedRun run = testsupport::RunConfined(
        {htmltest::ConvertTool().string(), "--out", dir.string(), "--", (dir / c.name).string()}, 300, dir);
    ASSERT_EQ(run.run.code, 0) << c.name << run.run.out;
    EXPECT_FALSE(run.sanitizerReport) << c.name << run.run.out;
    const fs::path pdf = dir / (fs::path(c.name).stem().string() + ".pdf");
    EXPECT_EQ(RunProgram({"qpdf", "--check", pdf.string()}, 120).code, 0) << c.name;
    EXPECT_EQ(run.run.out.find("not repeated") != std::string::npos, c.noted) << c.name << run.run.out;
    const auto pages = PageLines(pdf);
    ExpectPagedTable(pages, c.table, c.name);
    if (c.noted) {
      EXPECT_LE(Count(pages, "HeadA") + Count(pages, "HeadEnd"), 1) << c.name;
    }
  }
  // Rows of about 22 pixels under a head and above a foot of as much: some
  // 45 rows a page.
  const int pages = htmltest::Pages(dir / "rows50000.pdf");
  EXPECT_GT(pages, 1000);
  EXPECT_LT(pages, 1250);
  // The inner heads show once each.
  const auto inner = PageLines(dir / "nested.pdf");
  for (const char* h : {"Head1", "Head8", "Inner9"}) EXPECT_EQ(Count(inner, h), 1) << h;
}

}  // namespace
