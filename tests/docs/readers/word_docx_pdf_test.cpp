// A DOCX on an A4 page through the document converter, as the main window
// converts it: paragraphs in the four alignments, exact and automatic line
// spacing, space before and after, left and hanging indents, a dot-leader
// tab, a line break, a hyperlink of two runs, alternate content, a page
// break and a last paragraph; judged by qpdf, pdfinfo and pdftotext. And a
// styled document with lists through bench/convert_document, judged by
// pdftotext, pdffonts and qpdf.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "docs/framework/converter.h"
#include "docs/readers/document_classes.h"
#include "platform/rtl/unicode.h"
#include "tests/docs/readers/docx_fixture.h"
#include "tests/docs/readers/pdf_judges.h"
#include "tests/support/confined_run.h"
#include "tests/support/test_support.h"

namespace word_docx_pdf_test {

namespace fs = std::filesystem;

std::string P(const std::string& text, const std::string& ppr = "") {
  return "<w:p><w:pPr>" + ppr + "</w:pPr><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct Fixture {
  std::string body;
  std::string words;  // what pdftotext should give, in order
};

Fixture A4Fixture() {
  Fixture f;
  auto add = [&](const std::string& xml, const std::string& text) {
    f.body += xml;
    f.words += text + " ";
  };
  add(P("Left aligned paragraph one.", "<w:jc w:val=\"left\"/>"), "Left aligned paragraph one.");
  add(P("Centred paragraph two.", "<w:jc w:val=\"center\"/>"), "Centred paragraph two.");
  add(P("Right aligned paragraph three.", "<w:jc w:val=\"right\"/>"), "Right aligned paragraph three.");
  const std::string justified = "Justified four " + Repeat("with enough words to wrap over the line ", 4) + "end.";
  add(P(justified, "<w:jc w:val=\"both\"/>"), justified);
  add(P("Exact spacing five.", "<w:spacing w:line=\"480\" w:lineRule=\"exact\" w:before=\"240\" w:after=\"240\"/>"),
      "Exact spacing five.");
  const std::string spaced = "Auto spacing six " + Repeat("double spaced words ", 8);
  add(P(spaced, "<w:spacing w:line=\"480\" w:lineRule=\"auto\"/>"), spaced);
  const std::string indented = "Left indent seven " + Repeat("indented words ", 10);
  add(P(indented, "<w:ind w:left=\"1440\"/>"), indented);
  const std::string hanging = "Hanging indent eight " + Repeat("hanging words ", 10);
  add(P(hanging, "<w:ind w:left=\"1440\" w:hanging=\"720\"/>"), hanging);
  add("<w:p><w:pPr><w:tabs><w:tab w:val=\"right\" w:leader=\"dot\" w:pos=\"9000\"/></w:tabs></w:pPr>"
      "<w:r><w:t>Chapter nine</w:t></w:r><w:r><w:tab/><w:t>42</w:t></w:r></w:p>",
      "Chapter nine 42");
  add("<w:p><w:r><w:t>Before the break ten</w:t><w:br/><w:t>after the break eleven</w:t></w:r></w:p>",
      "Before the break ten after the break eleven");
  add("<w:p><w:r><w:t xml:space=\"preserve\">A link </w:t></w:r><w:hyperlink r:id=\"rIdLink\">"
      "<w:r><w:t xml:space=\"preserve\">first part </w:t></w:r><w:r><w:t>second part</w:t></w:r></w:hyperlink></w:p>",
      "A link first part second part");
  add("<w:p><mc:AlternateContent><mc:Choice Requires=\"w14\"><w:r><w:t>Chosen twelve</w:t></w:r></mc:Choice>"
      "<mc:Fallback><w:r><w:t>Fallback</w:t></w:r></mc:Fallback></mc:AlternateContent></w:p>",
      "Chosen twelve");
  add("<w:p><w:r><w:t>Page break follows</w:t></w:r><w:r><w:br w:type=\"page\"/></w:r></w:p>", "Page break follows");
  add(P("The last paragraph alone."), "The last paragraph alone.");
  f.body += "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
            "w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/></w:sectPr>";
  return f;
}

std::vector<std::string> Words(std::string text) {
  // A dot leader runs into the word before it.
  text = std::regex_replace(text, std::regex("\\.{3,}"), " ");
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

TEST(WordDocxPdf, AnA4DocumentBecomesTwoPagesWithEveryWordInOrder) {
  readers::RegisterDocumentClasses();
  const Fixture fixture = A4Fixture();
  const std::string styles =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:styles "
      "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:docDefaults><w:rPrDefault>"
      "<w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/><w:sz w:val=\"24\"/></w:rPr></w:rPrDefault>"
      "</w:docDefaults></w:styles>";
  const fs::path dir = testsupport::MakeTempDir("a4docx");
  const fs::path docx = dir / "a4.docx";
  std::ofstream(docx, std::ios::binary) << docxtest::Docx(fixture.body, {{"word/styles.xml", styles}});
  // bench/make_doc_fixtures.sh takes the package from here for its DOC twin.
  if (const char* keep = std::getenv("QUIRELLE_FIXTURE_OUT"))
    fs::copy_file(docx, fs::path(keep) / "a4.docx", fs::copy_options::overwrite_existing);

  framework::TgtDocumentConverter converter;
  converter.ConvertToFile(rtl::FromUtf8(docx.string()), u".pdf", rtl::FromUtf8(dir.string()), u"a4", u"", nullptr);
  const fs::path pdf = dir / "a4.pdf";
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_TRUE(pdfjudges::QpdfClean(pdf));
  const std::string info = pdfjudges::Tool({"pdfinfo", pdf.string()});
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  EXPECT_NE(info.find("Page size:       595.5 x 842.25 pts"), std::string::npos) << info;
  EXPECT_EQ(Words(pdfjudges::Text(pdf)), Words(fixture.words));
  EXPECT_EQ(Words(pdfjudges::Tool({"pdftotext", "-f", "2", "-l", "2", pdf.string(), "-"})),
            Words("The last paragraph alone."));
}

const std::string kListWords =
    "Heading one 1. First item 1.1. Sub item a 1.2. Sub item b 2. Second item \xE2\x80\xA2 Bullet item "
    "Plain text with strong words";

TEST(WordDocxPdf, ListsShowTheirLabelsAndStylesTheirThemeFonts) {
  const fs::path tool = testsupport::BinaryDir() / "bench/convert_document/convert_document";
  if (!fs::exists(tool)) GTEST_SKIP() << tool << " is built with QUIRELLE_BENCH";
  auto item = [](int numId, int ilvl, const std::string& text) {
    return "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"" + std::to_string(ilvl) + "\"/><w:numId w:val=\"" +
           std::to_string(numId) + "\"/></w:numPr></w:pPr><w:r><w:t>" + text + "</w:t></w:r></w:p>";
  };
  const std::string body =
      P("Heading one", "<w:pStyle w:val=\"Heading1\"/>") + item(1, 0, "First item") + item(1, 1, "Sub item a") +
      item(1, 1, "Sub item b") + item(1, 0, "Second item") + item(2, 0, "Bullet item") +
      "<w:p><w:r><w:t xml:space=\"preserve\">Plain text with </w:t></w:r><w:r><w:rPr><w:rStyle w:val=\"Strong\"/>"
      "</w:rPr><w:t>strong words</w:t></w:r></w:p>" +
      docxtest::A4Section();
  const fs::path dir = testsupport::MakeTempDir("listdocx");
  std::ofstream(dir / "lists.docx", std::ios::binary) << docxtest::Docx(body, docxtest::StyledListParts());
  if (const char* keep = std::getenv("QUIRELLE_FIXTURE_OUT"))
    fs::copy_file(dir / "lists.docx", fs::path(keep) / "lists.docx", fs::copy_options::overwrite_existing);
  const testsupport::ConfinedRun run =
      testsupport::RunConfined({tool.string(), "--out", dir.string(), (dir / "lists.docx").string()}, 300, dir);
  ASSERT_EQ(run.run.code, 0) << run.run.out;
  EXPECT_FALSE(run.sanitizerReport) << run.run.out;
  const fs::path pdf = dir / "lists.pdf";
  EXPECT_TRUE(pdfjudges::QpdfClean(pdf));
  EXPECT_EQ(Words(pdfjudges::Tool({"pdftotext", "-enc", "UTF-8", pdf.string(), "-"})), Words(kListWords));
  // The theme's Times New Roman for the body, Arial bold for the heading
  // (the fixture names no Calibri: the font mapper and LibreOffice put
  // different faces in its place).
  const std::string fonts = pdfjudges::Tool({"pdffonts", pdf.string()});
  EXPECT_TRUE(std::regex_search(fonts, std::regex(R"([A-Z]{6}\+\S*(TimesNewRoman|LiberationSerif)\S*\s)"))) << fonts;
  EXPECT_TRUE(std::regex_search(fonts, std::regex(R"([A-Z]{6}\+\S*(Arial|LiberationSans)\S*Bold\S*\s)"))) << fonts;
}

// The same document saved as a Word 97-2003 file (by LibreOffice, with
// bench/make_doc_fixtures.sh) gives the same pages and words.
TEST(WordDocxPdf, TheDocTwinGivesTheSamePagesAndWords) {
  readers::RegisterDocumentClasses();
  const fs::path doc = testsupport::SourceDir() / "tests/docs/readers/data/a4.doc";
  ASSERT_TRUE(fs::exists(doc));
  const fs::path dir = testsupport::MakeTempDir("a4doc");
  framework::TgtDocumentConverter converter;
  converter.ConvertToFile(rtl::FromUtf8(doc.string()), u".pdf", rtl::FromUtf8(dir.string()), u"a4", u"", nullptr);
  const fs::path pdf = dir / "a4.pdf";
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_TRUE(pdfjudges::QpdfClean(pdf));
  const std::string info = pdfjudges::Tool({"pdfinfo", pdf.string()});
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  EXPECT_NE(info.find("Page size:       595.5 x 842.25 pts"), std::string::npos) << info;
  EXPECT_EQ(Words(pdfjudges::Text(pdf)), Words(A4Fixture().words));
  EXPECT_EQ(Words(pdfjudges::Tool({"pdftotext", "-f", "2", "-l", "2", pdf.string(), "-"})),
            Words("The last paragraph alone."));
}

// The list document saved as a Word 97-2003 file: the same labels before
// the same texts, on one page.
TEST(WordDocxPdf, TheListDocTwinShowsTheSameLabels) {
  const fs::path tool = testsupport::BinaryDir() / "bench/convert_document/convert_document";
  if (!fs::exists(tool)) GTEST_SKIP() << tool << " is built with QUIRELLE_BENCH";
  const fs::path doc = testsupport::SourceDir() / "tests/docs/readers/data/lists.doc";
  const fs::path dir = testsupport::MakeTempDir("listdoc");
  const testsupport::ConfinedRun run =
      testsupport::RunConfined({tool.string(), "--out", dir.string(), doc.string()}, 300, dir);
  ASSERT_EQ(run.run.code, 0) << run.run.out;
  EXPECT_FALSE(run.sanitizerReport) << run.run.out;
  const fs::path pdf = dir / "lists.pdf";
  EXPECT_TRUE(pdfjudges::QpdfClean(pdf));
  EXPECT_NE(pdfjudges::Tool({"pdfinfo", pdf.string()}).find("Pages:           1"), std::string::npos);
  EXPECT_EQ(Words(pdfjudges::Tool({"pdftotext", "-enc", "UTF-8", pdf.string(), "-"})), Words(kListWords));
}

}  // namespace word_docx_pdf_test
