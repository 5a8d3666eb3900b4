// DOCX tables through the document converter: a bordered 3 x 3 table with
// a grey centred header, a cell over two grid columns, a cell merged over
// three rows and centred in them, an exact and an at-least row, a row that
// cannot split, a nested table, and a 120-row table whose two header rows
// repeat on the pages it crosses; judged by qpdf, pdftotext and pdftoppm.
// Hostile tables must end in bounded time without a crash.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "docs/framework/converter.h"
#include "docs/framework/errors.h"
#include "docs/readers/document_classes.h"
#include "platform/rtl/unicode.h"
#include "tests/docs/readers/docx_fixture.h"
#include "tests/docs/readers/pdf_judges.h"
#include "tests/support/confined_run.h"
#include "tests/support/test_support.h"

namespace word_docx_table_test {

namespace fs = std::filesystem;

const std::string kBorders =
    "<w:tblBorders><w:top w:val=\"single\" w:sz=\"4\" w:color=\"000000\"/><w:left w:val=\"single\" w:sz=\"4\" "
    "w:color=\"000000\"/><w:bottom w:val=\"single\" w:sz=\"4\" w:color=\"000000\"/><w:right w:val=\"single\" "
    "w:sz=\"4\" w:color=\"000000\"/><w:insideH w:val=\"single\" w:sz=\"4\" w:color=\"000000\"/><w:insideV "
    "w:val=\"single\" w:sz=\"4\" w:color=\"000000\"/></w:tblBorders>";

std::string P(const std::string& text, const std::string& ppr = "") {
  return "<w:p><w:pPr>" + ppr + "</w:pPr><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
}
std::string Tc(const std::string& content, const std::string& tcpr = "") {
  return "<w:tc><w:tcPr>" + tcpr + "</w:tcPr>" + content + "</w:tc>";
}
std::string Tr(const std::string& cells, const std::string& trpr = "") {
  return "<w:tr><w:trPr>" + trpr + "</w:trPr>" + cells + "</w:tr>";
}
std::string Tbl(const std::string& tblpr, const std::vector<int>& grid, const std::string& rows) {
  std::string g = "<w:tblGrid>";
  for (int w : grid) g += "<w:gridCol w:w=\"" + std::to_string(w) + "\"/>";
  return "<w:tbl><w:tblPr>" + tblpr + "</w:tblPr>" + g + "</w:tblGrid>" + rows + "</w:tbl>";
}

const std::string kSection =
    "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" "
    "w:left=\"1440\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/></w:sectPr>";

struct Converted {
  fs::path dir, pdf;
};

Converted Convert(const std::string& name, const std::string& body) {
  readers::RegisterDocumentClasses();
  const std::string styles =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:styles "
      "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:docDefaults><w:rPrDefault>"
      "<w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/><w:sz w:val=\"20\"/></w:rPr></w:rPrDefault>"
      "</w:docDefaults></w:styles>";
  Converted c;
  c.dir = testsupport::MakeTempDir(name);
  const fs::path docx = c.dir / (name + ".docx");
  std::ofstream(docx, std::ios::binary) << docxtest::Docx(body, {{"word/styles.xml", styles}});
  // bench/make_doc_fixtures.sh takes the package from here for its DOC twin.
  if (const char* keep = std::getenv("QUIRELLE_FIXTURE_OUT"))
    fs::copy_file(docx, fs::path(keep) / docx.filename(), fs::copy_options::overwrite_existing);
  framework::TgtDocumentConverter converter;
  converter.ConvertToFile(rtl::FromUtf8(docx.string()), u".pdf", rtl::FromUtf8(c.dir.string()),
                          rtl::FromUtf8(name), u"", nullptr);
  c.pdf = c.dir / (name + ".pdf");
  return c;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Runs of blanks between cells read as one.
    std::string squeezed;
    std::istringstream words(line);
    for (std::string w; words >> w;) squeezed += (squeezed.empty() ? "" : " ") + w;
    if (!squeezed.empty()) out.push_back(squeezed);
  }
  return out;
}

std::vector<std::string> PageLines(const fs::path& pdf, int page) {
  return Lines(pdfjudges::Tool({"pdftotext", "-layout", "-f", std::to_string(page), "-l", std::to_string(page),
                                pdf.string(), "-"}));
}

// The grey of a pixel at (x, y) of a 72-dpi greyscale render of page 1.
struct Pgm {
  int width = 0, height = 0;
  std::string data;
  int At(int x, int y) const { return static_cast<unsigned char>(data[static_cast<size_t>(y * width + x)]); }
};
Pgm Render(const fs::path& pdf, const fs::path& dir) {
  const fs::path out = dir / "page";
  pdfjudges::Tool({"pdftoppm", "-r", "72", "-f", "1", "-l", "1", "-gray", pdf.string(), out.string()});
  Pgm pgm;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".pgm") {
      std::ifstream in(e.path(), std::ios::binary);
      std::string magic;
      int maxval = 0;
      in >> magic >> pgm.width >> pgm.height >> maxval;
      in.get();
      pgm.data.assign(std::istreambuf_iterator<char>(in), {});
    }
  return pgm;
}

// The fixture's three pages: each row's cells left to right, rows in
// order, every body row of the long table once; with AHeaderRows, pages 2
// and 3 start with its two header rows.
void ExpectRowsInOrder(const fs::path& pdf, bool AHeaderRows) {
  const std::string info = pdfjudges::Tool({"pdfinfo", pdf.string()});
  EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
  // Each row's cells left to right, rows in order.
  const std::vector<std::string> page1 = PageLines(pdf, 1);
  std::string all;
  for (const std::string& l : page1) all += l + "\n";
  for (const std::string row : {"Head1 Head2 Head3", "a1 a2 a3", "b1 b2 b3", "Wide span c3", "d2 d3", "e2 e3",
                                "f2 f3", "HA HB", "HC HD", "r1 s1"})
    EXPECT_NE(all.find(row + "\n"), std::string::npos) << row << " in\n" << all;
  EXPECT_LT(all.find("Head1"), all.find("a1"));
  EXPECT_LT(all.find("e2 e3"), all.find("f2 f3"));
  EXPECT_LT(all.find("outer1"), all.find("n11 n12"));
  EXPECT_LT(all.find("n11 n12"), all.find("n21 n22"));

  // Every body row once, in order, and pages 2 and 3 start with the two
  // header rows.
  int next = 1;
  for (int page = 1; page <= 3; ++page) {
    const std::vector<std::string> lines = PageLines(pdf, page);
    if (page > 1 && AHeaderRows) {
      ASSERT_GE(lines.size(), 3u);
      EXPECT_EQ(lines[0], "HA HB") << page;
      EXPECT_EQ(lines[1], "HC HD") << page;
    }
    for (const std::string& l : lines)
      if (l.rfind("r", 0) == 0 && l.find(" s") != std::string::npos) {
        EXPECT_EQ(l, "r" + std::to_string(next) + " s" + std::to_string(next)) << page;
        ++next;
      }
  }
  EXPECT_EQ(next, 121);
}

TEST(WordDocxTable, TablesReadRowByRowWithHeaderRowsOnEveryPage) {
  std::string body;
  // 3 x 3, single borders, grey header row, centred; 1 inch columns.
  const std::string shade = "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"A0A0A0\"/>";
  body += Tbl("<w:jc w:val=\"center\"/>" + kBorders, {1440, 1440, 1440},
              Tr(Tc(P("Head1"), shade) + Tc(P("Head2"), shade) + Tc(P("Head3"), shade)) +
                  Tr(Tc(P("a1")) + Tc(P("a2")) + Tc(P("a3"))) + Tr(Tc(P("b1")) + Tc(P("b2")) + Tc(P("b3"))));
  body += P("Between one.");
  // A span over two columns; a merge over three rows, centred; an exact
  // row of 360 and an at-least row of 720; a row that cannot split.
  body += Tbl(kBorders, {1440, 1440, 1440},
              Tr(Tc(P("Wide span"), "<w:gridSpan w:val=\"2\"/>") + Tc(P("c3"))) +
                  Tr(Tc(P("Merged"), "<w:vMerge w:val=\"restart\"/><w:vAlign w:val=\"center\"/>") + Tc(P("d2")) +
                         Tc(P("d3")),
                     "<w:trHeight w:val=\"360\" w:hRule=\"exact\"/>") +
                  Tr(Tc(P(""), "<w:vMerge/>") + Tc(P("e2")) + Tc(P("e3")), "<w:trHeight w:val=\"720\"/>") +
                  Tr(Tc(P(""), "<w:vMerge/>") + Tc(P("f2")) + Tc(P("f3")), "<w:cantSplit/>"));
  body += P("Between two.");
  // A nested 2 x 2 table in a cell, after a paragraph of that cell.
  const std::string inner =
      Tbl(kBorders, {700, 700}, Tr(Tc(P("n11")) + Tc(P("n12"))) + Tr(Tc(P("n21")) + Tc(P("n22"))));
  body += Tbl(kBorders, {2880, 2880}, Tr(Tc(P("outer1") + inner) + Tc(P("outer2"))));
  // 120 rows after two header rows: three pages.
  std::string rows = Tr(Tc(P("HA")) + Tc(P("HB")), "<w:tblHeader/>") + Tr(Tc(P("HC")) + Tc(P("HD")), "<w:tblHeader/>");
  for (int i = 1; i <= 120; ++i) rows += Tr(Tc(P("r" + std::to_string(i))) + Tc(P("s" + std::to_string(i))));
  body += Tbl(kBorders, {2880, 2880}, rows);
  body += kSection;

  const Converted c = Convert("tables", body);
  ASSERT_TRUE(fs::exists(c.pdf));
  EXPECT_TRUE(pdfjudges::QpdfClean(c.pdf));
  ExpectRowsInOrder(c.pdf, true);

  // The render: the header cells are grey, and the merged cell's text sits
  // in the middle of its three rows (not at the top of the first).
  const Pgm pgm = Render(c.pdf, c.dir);
  ASSERT_GT(pgm.width, 0);
  // The centred table: 3 inches in the middle of the A4 body; its header
  // row is the page's first row, 1 inch down.
  const int centreX = pgm.width / 2;
  EXPECT_LT(pgm.At(centreX - 60, 72 + 3), 200);
  EXPECT_GT(pgm.At(centreX - 60, 72 + 3), 100);
  const std::string bbox = pdfjudges::Tool({"pdftotext", "-bbox", "-f", "1", "-l", "1", c.pdf.string(), "-"});
  auto yOf = [&](const std::string& word) {
    const size_t at = bbox.find(">" + word + "<");
    const size_t y = bbox.rfind("yMin=\"", at);
    return at == std::string::npos ? -1.0 : std::stod(bbox.substr(y + 6));
  };
  const double merged = yOf("Merged"), d2 = yOf("d2"), f2 = yOf("f2");
  ASSERT_GT(merged, 0);
  EXPECT_GT(merged, d2 + 10);
  EXPECT_LT(merged, f2);
}

// The same document saved as a Word 97-2003 file (by LibreOffice, with
// bench/make_doc_fixtures.sh) through bench/convert_document: the same
// pages and rows. LibreOffice's DOC keeps no header-row flags.
TEST(WordDocxTable, TheDocTwinReadsRowByRowOnAsManyPages) {
  const fs::path tool = testsupport::BinaryDir() / "bench/convert_document/convert_document";
  if (!fs::exists(tool)) GTEST_SKIP() << tool << " is built with QUIRELLE_BENCH";
  const fs::path doc = testsupport::SourceDir() / "tests/docs/readers/data/tables.doc";
  const fs::path dir = testsupport::MakeTempDir("tablesdoc");
  const testsupport::ConfinedRun run =
      testsupport::RunConfined({tool.string(), "--out", dir.string(), doc.string()}, 300, dir);
  ASSERT_EQ(run.run.code, 0) << run.run.out;
  EXPECT_FALSE(run.sanitizerReport) << run.run.out;
  EXPECT_TRUE(pdfjudges::QpdfClean(dir / "tables.pdf"));
  ExpectRowsInOrder(dir / "tables.pdf", false);
}

TEST(WordDocxTable, HostileTablesEndInBoundedTime) {
  struct Case {
    std::string name, body;
    bool fails;
  };
  std::string deep = P("x");
  for (int i = 0; i < 500; ++i) deep = Tbl("", {1000}, Tr(Tc(deep)));
  std::string wideGrid = "<w:tbl><w:tblPr/><w:tblGrid>";
  for (int i = 0; i < 1000000; ++i) wideGrid += "<w:gridCol w:w=\"1440\"/>";
  wideGrid += "</w:tblGrid>" + Tr(Tc(P("grid"), "<w:gridSpan w:val=\"2147483647\"/>") + Tc(P("after"))) + "</w:tbl>";
  std::string tall;
  for (int i = 0; i < 4; ++i)
    tall += P("tall paragraph " + std::to_string(i), "<w:spacing w:line=\"8000\" w:lineRule=\"exact\"/>");
  const Case cases[] = {
      {"deep", deep + kSection, true},
      {"grid", wideGrid + kSection, false},
      // Taller than any page, and unsplittable: laid out where it starts.
      {"cantsplit", Tbl(kBorders, {4000}, Tr(Tc(tall), "<w:cantSplit/>") + Tr(Tc(P("below")))) + kSection, false},
      {"exact", Tbl(kBorders, {4000}, Tr(Tc(P("exact")), "<w:trHeight w:val=\"30000\" w:hRule=\"exact\"/>") +
                                         Tr(Tc(P("below")))) + kSection,
       false},
  };
  for (const Case& test : cases) {
    const auto start = std::chrono::steady_clock::now();
    Converted c;
    std::string error;
    try {
      c = Convert(test.name, test.body);
    } catch (const std::exception& e) {
      error = e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(120)) << test.name;
    if (test.fails) {
      EXPECT_NE(error.find("deeper than 256"), std::string::npos) << test.name << ": " << error;
      EXPECT_FALSE(fs::exists(c.pdf)) << test.name;
      continue;
    }
    ASSERT_EQ(error, "") << test.name;
    ASSERT_TRUE(fs::exists(c.pdf)) << test.name;
    EXPECT_TRUE(pdfjudges::QpdfClean(c.pdf)) << test.name;
    const std::string text = pdfjudges::Text(c.pdf);
    EXPECT_NE(text.find(test.name == "grid" ? "grid" : "below"), std::string::npos) << test.name << text;
    // Split where it would not fit rather than cut: every paragraph shows.
    if (test.name == "cantsplit") {
      EXPECT_NE(text.find("tall paragraph 3"), std::string::npos) << text;
    }
  }
}

}  // namespace word_docx_table_test
