// An RTF of two sections (A4 portrait, then landscape) with a header and a
// footer, fonts, colours, italic groups, code-page and Unicode characters,
// a tab, a line break and a page break, named with an upper-case extension
// and converted by bench/convert_document as the main window converts it;
// judged by qpdf, pdfinfo, pdftotext and mutool.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/docs/readers/pdf_judges.h"
#include "tests/support/confined_run.h"
#include "tests/support/test_support.h"

namespace word_rtf_pdf_test {

namespace fs = std::filesystem;

const std::string kJustified =
    "Justified Times text runs on for long enough to wrap over the width of the page more than once, "
    "so that its lines are spread to both margins by the layout of the paragraph. ";

std::string NotesRtf() {
  return std::string(
             "{\\rtf1\\ansi\\ansicpg1252\\deff0\n"
             "{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}{\\f1\\fswiss\\fcharset0 Arial;}}\n"
             "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}\n"
             "{\\info{\\title Meeting notes}{\\author Quirelle}}\n"
             "\\paperw11906\\paperh16838\\margl1440\\margr1440\\margt1440\\margb1440\n"
             "\\sectd\n"
             "{\\header\\pard\\qr\\f1\\fs16 Running header\\par}\n"
             "{\\footer\\pard\\qc\\f1\\fs16 Running footer\\par}\n"
             "\\pard\\qc\\sa240\\f1\\fs32\\b\\cf2 Notes title\\par\n"
             "\\pard\\qj\\sa120\\plain\\f0\\fs24 Opening words {\\i leaning words} upright words. "
             "The Caf\\'e9 bill was 12 \\u8364? in all.\\par\n"
             "\\pard\\qj\\f0\\fs24 Before\\tab Tabbed after the tab.\\line Next line.\\par\n"
             "\\pard\\qj\\cf1 ") +
         kJustified + kJustified +
         "\\par\n"
         "\\pard\\f0\\fs24 Last words of page one.\\page Top of page two.\\par\n"
         "\\sect\\sectd\\pgwsxn16838\\pghsxn11906\\marglsxn1440\\margrsxn1440\\margtsxn1440\\margbsxn1440\n"
         "\\pard\\f0\\fs24 Landscape section text.\\par\n"
         "}\n";
}

int PageCount(const fs::path& pdf) { return static_cast<int>(pdfjudges::PageSizes(pdf).size()); }

std::string PageText(const fs::path& pdf, int page) {
  const std::string n = std::to_string(page);
  return pdfjudges::Tool({"pdftotext", "-enc", "UTF-8", "-f", n, "-l", n, pdf.string(), "-"});
}

// The font mutool names for the span that holds the word's first letter.
std::string FontOfWord(const fs::path& pdf, const std::string& word) {
  const std::string xml = pdfjudges::Tool({"mutool", "draw", "-q", "-F", "stext", "-o", "-", pdf.string(), "1"});
  std::string font;
  std::string letters;
  const std::regex token("<font name=\"([^\"]*)\"|<char [^>]*c=\"([^\"]*)\"");
  for (std::sregex_iterator it(xml.begin(), xml.end(), token), end; it != end; ++it) {
    if ((*it)[1].matched) {
      font = (*it)[1];
      continue;
    }
    letters += (*it)[2].str();
    if (letters.size() >= word.size() && letters.compare(letters.size() - word.size(), word.size(), word) == 0)
      return font;
  }
  return "";
}

TEST(WordRtfPdf, NotesConvertWithTheirPagesHeadersAndCharacters) {
  const fs::path tool = testsupport::BinaryDir() / "bench/convert_document/convert_document";
  if (!fs::exists(tool)) GTEST_SKIP() << tool << " is built with QUIRELLE_BENCH";
  const fs::path dir = testsupport::MakeTempDir("notesrtf");
  std::ofstream(dir / "notes.RTF", std::ios::binary) << NotesRtf();
  const testsupport::ConfinedRun run =
      testsupport::RunConfined({tool.string(), "--out", dir.string(), (dir / "notes.RTF").string()}, 300, dir);
  ASSERT_EQ(run.run.code, 0) << run.run.out;
  EXPECT_FALSE(run.sanitizerReport) << run.run.out;
  const fs::path pdf = dir / "notes.pdf";
  EXPECT_TRUE(pdfjudges::QpdfClean(pdf));
  EXPECT_EQ(pdfjudges::PageSizes(pdf), (std::vector<std::string>{"595.5 x 842.25", "595.5 x 842.25", "842.25 x 595.5"}));
  ASSERT_EQ(PageCount(pdf), 3);

  const std::string first = PageText(pdf, 1);
  for (const char* text : {"Notes title", "Opening words leaning words upright words.", "Café", "12 €", "Next line."})
    EXPECT_NE(first.find(text), std::string::npos) << text << " in: " << first;
  EXPECT_TRUE(std::regex_search(first, std::regex("Before\\s+Tabbed"))) << first;
  EXPECT_EQ(first.find("Top of page two"), std::string::npos);
  EXPECT_NE(PageText(pdf, 2).find("Top of page two"), std::string::npos);
  EXPECT_NE(PageText(pdf, 3).find("Landscape section text."), std::string::npos);
  for (int page = 1; page <= 3; ++page) {
    const std::string text = PageText(pdf, page);
    EXPECT_NE(text.find("Running header"), std::string::npos) << page << ": " << text;
    EXPECT_NE(text.find("Running footer"), std::string::npos) << page << ": " << text;
  }
  // Character formatting ends with its group.
  EXPECT_NE(FontOfWord(pdf, "leaning").find("Italic"), std::string::npos);
  const std::string upright = FontOfWord(pdf, "upright");
  EXPECT_NE(upright, "");
  EXPECT_EQ(upright.find("Italic"), std::string::npos) << upright;
  EXPECT_NE(FontOfWord(pdf, "Notes").find("Bold"), std::string::npos);
}

}  // namespace word_rtf_pdf_test
