// Sections, columns and borders on the pages of converted DOCX files: a
// one-column section, balanced columns after a continuous break, a
// landscape section with a page border; ruled, boxed and framed text; and
// section input that must end with a clear error or in bounded time.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "docs/framework/converter.h"
#include "docs/readers/document_classes.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/docs/readers/docx_fixture.h"
#include "tests/docs/readers/convert_error.h"
#include "tests/docs/readers/pdf_judges.h"
#include "tests/support/confined_run.h"
#include "tests/support/pagediff.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace word_sections_pdf_test {

namespace fs = std::filesystem;
using namespace framework;

std::string R(const std::string& text, const std::string& rPr = "") {
  return "<w:r>" + (rPr.empty() ? "" : "<w:rPr>" + rPr + "</w:rPr>") + "<w:t xml:space=\"preserve\">" + text +
         "</w:t></w:r>";
}
std::string P(const std::string& content, const std::string& pPr = "") {
  return "<w:p>" + (pPr.empty() ? "" : "<w:pPr>" + pPr + "</w:pPr>") + content + "</w:p>";
}
std::string Side(const std::string& name, int size, int space, const std::string& color = "000000") {
  return "<w:" + name + " w:val=\"single\" w:sz=\"" + std::to_string(size) + "\" w:space=\"" + std::to_string(space) +
         "\" w:color=\"" + color + "\"/>";
}
std::string Box(const std::string& color) {
  return "<w:pBdr>" + Side("top", 8, 4, color) + Side("left", 8, 4, color) + Side("bottom", 8, 4, color) +
         Side("right", 8, 4, color) + "</w:pBdr>";
}
const std::string kA4 =
    "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" "
    "w:left=\"1440\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/>";

// Column text: "ParaNN" leads paragraph NN, so that reading order shows.
std::string ColumnParagraph(int n) {
  std::string text = "Para" + std::string(n < 10 ? "0" : "") + std::to_string(n);
  for (int k = 0; k < 14; ++k) text += " word" + std::to_string(k);
  return P(R(text));
}

// The fixture: one column, balanced columns after a continuous
// break, a ruled title, a boxed paragraph, three paragraphs in one box, a
// framed word; then a landscape section with a page border off the text.
std::string Fixture(int AColumnParagraphs) {
  std::string body = P(R("Quarterly Newsletter", "<w:sz w:val=\"40\"/>"),
                       "<w:pBdr>" + Side("bottom", 12, 1) + "</w:pBdr><w:spacing w:after=\"240\"/>");
  body += P(R("This paragraph stands in a box of its own."), Box("1F4E79") + "<w:spacing w:after=\"240\"/>");
  for (const char* line : {"First boxed line.", "Second boxed line.", "Third boxed line."})
    body += P(R(line), Box("000000"));
  body += P(R("A word in a ") + R("frame", "<w:bdr w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>") +
            R(" and after it."));
  body += P(R("End of the first section."), "<w:sectPr>" + kA4 + "</w:sectPr>");
  for (int n = 1; n <= AColumnParagraphs; ++n) body += ColumnParagraph(n);
  body += P(R("Last column paragraph."),
            "<w:sectPr><w:type w:val=\"continuous\"/>" + kA4 + "<w:cols w:num=\"2\" w:space=\"720\"/></w:sectPr>");
  body += P(R("After the columns."));
  body += P("<w:r><w:br w:type=\"page\"/></w:r>" + R("Second page text."));
  body += P(R("End of the portrait pages."), "<w:sectPr><w:type w:val=\"continuous\"/>" + kA4 + "</w:sectPr>");
  body += P(R("Landscape page with a border."));
  body += "<w:sectPr><w:type w:val=\"nextPage\"/><w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/>"
          "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" "
          "w:footer=\"708\" w:gutter=\"0\"/><w:pgBorders w:offsetFrom=\"text\">" +
          Side("top", 12, 24) + Side("left", 12, 24) + Side("bottom", 12, 24) + Side("right", 12, 24) +
          "</w:pgBorders></w:sectPr>";
  return docxtest::Docx(body);
}

std::string PageText(const fs::path& pdf, int page) {
  const std::string n = std::to_string(page);
  return pdfjudges::Tool({"pdftotext", "-f", n, "-l", n, pdf.string(), "-"});
}

testsupport::Ppm Render(const fs::path& pdf, int page) {
  const std::string n = std::to_string(page);
  testsupport::Ppm picture;
  testsupport::ParsePpm(
      testsupport::RunProgram({"pdftoppm", "-r", "72", "-f", n, "-l", n, pdf.string()}, pdfjudges::kToolSeconds).out,
      picture);
  return picture;
}

bool Dark(const testsupport::Ppm& p, int x, int y) {
  const size_t at = (static_cast<size_t>(y) * p.width + x) * 3;
  return static_cast<unsigned char>(p.rgb[at]) < 128 && static_cast<unsigned char>(p.rgb[at + 1]) < 128 &&
         static_cast<unsigned char>(p.rgb[at + 2]) < 128;
}

// Rows holding a dark run at least ALength long (neighbouring rows count
// once), and columns holding a dark run at least ALength high.
int RuleCount(const testsupport::Ppm& p, int ALength, bool AVertical) {
  const int outer = AVertical ? p.width : p.height, inner = AVertical ? p.height : p.width;
  int rules = 0;
  bool previous = false;
  for (int a = 0; a < outer; ++a) {
    int run = 0, best = 0;
    for (int b = 0; b < inner; ++b) {
      run = (AVertical ? Dark(p, a, b) : Dark(p, b, a)) ? run + 1 : 0;
      best = std::max(best, run);
    }
    const bool rule = best >= ALength;
    if (rule && !previous) ++rules;
    previous = rule;
  }
  return rules;
}

TEST(WordSectionsPdf, ColumnsLandscapeAndBordersThroughTheTool) {
  const fs::path tool = testsupport::BinaryDir() / "bench/convert_document/convert_document";
  if (!fs::exists(tool)) GTEST_SKIP() << tool << " is built with QUIRELLE_BENCH";
  const int columnParagraphs = 24;
  const fs::path dir = testsupport::MakeTempDir("newsletter");
  std::ofstream(dir / "newsletter.docx", std::ios::binary) << Fixture(columnParagraphs);
  const testsupport::ConfinedRun run =
      testsupport::RunConfined({tool.string(), "--out", dir.string(), (dir / "newsletter.docx").string()}, 300, dir);
  ASSERT_EQ(run.run.code, 0) << run.run.out;
  EXPECT_FALSE(run.sanitizerReport) << run.run.out;
  const fs::path pdf = dir / "newsletter.pdf";
  EXPECT_TRUE(pdfjudges::QpdfClean(pdf));
  EXPECT_EQ(pdfjudges::PageSizes(pdf),
            (std::vector<std::string>{"595.5 x 842.25", "595.5 x 842.25", "842.25 x 595.5"}));

  // Page 1: the left column is read whole before the right one, and the
  // balanced columns leave room for the next section below them.
  const std::string first = PageText(pdf, 1);
  size_t at = 0;
  for (int n = 1; n <= columnParagraphs; ++n) {
    const std::string marker = "Para" + std::string(n < 10 ? "0" : "") + std::to_string(n);
    const size_t found = first.find(marker, at);
    ASSERT_NE(found, std::string::npos) << marker << " out of order in:\n" << first;
    at = found;
  }
  EXPECT_NE(first.find("After the columns."), std::string::npos) << first;
  EXPECT_NE(PageText(pdf, 2).find("Second page text."), std::string::npos);
  EXPECT_NE(PageText(pdf, 3).find("Landscape page with a border."), std::string::npos);

  // The render: the rule under the title and the top and bottom lines of
  // the two boxes (five rules across the text width), the sides of the box
  // round the three paragraphs (the one-line box is lower); on page 3 the
  // page border's four sides.
  const testsupport::Ppm page1 = Render(pdf, 1);
  ASSERT_FALSE(page1.Empty());
  EXPECT_EQ(RuleCount(page1, 400, false), 5);
  EXPECT_EQ(RuleCount(page1, 30, true), 2);
  const testsupport::Ppm page3 = Render(pdf, 3);
  ASSERT_FALSE(page3.Empty());
  EXPECT_EQ(RuleCount(page3, 600, false), 2);
  EXPECT_EQ(RuleCount(page3, 400, true), 2);
}


TEST(WordSectionsPdf, BadSectionsEndWithAClearErrorOrConvertPromptly) {
  auto section = [](const std::string& more) { return "<w:sectPr>" + kA4 + more + "</w:sectPr>"; };
  struct Case {
    const char* name;
    std::string body;
    const char* error;  // empty: converts
  };
  std::string thousands;
  for (int i = 0; i < 10000; ++i)
    thousands += P(R("Section " + std::to_string(i)),
                   section(i % 2 ? "<w:type w:val=\"continuous\"/><w:cols w:num=\"2\" w:space=\"720\"/>"
                                 : "<w:type w:val=\"continuous\"/>"));
  const Case cases[] = {
      {"two billion columns", P(R("x")) + section("<w:cols w:num=\"2000000000\"/>"), "more than 64 columns"},
      {"a border past the integers", P(R("x")) + section("<w:pgBorders><w:top w:sz=\"99999999999\"/></w:pgBorders>"),
       "'99999999999' is not a valid integer value"},
      {"the widest border", P(R("x")) + section("<w:pgBorders><w:top w:sz=\"2147483647\"/></w:pgBorders>"), ""},
      {"a negative gap", P(R("x")) + section("<w:cols w:num=\"3\" w:space=\"-99999\"/>"), ""},
      {"10,000 sections", thousands + section(""), ""},
  };
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    const std::string error = readerstest::ConvertError("bad.docx", docxtest::Docx(c.body));
    if (*c.error) EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    else EXPECT_EQ(error, "") << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60)) << c.name;
  }
}

}  // namespace word_sections_pdf_test
