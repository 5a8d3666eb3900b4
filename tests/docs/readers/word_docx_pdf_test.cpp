// A DOCX on an A4 page through the document converter, as the main window
// converts it: paragraphs in the four alignments, exact and automatic line
// spacing, space before and after, left and hanging indents, a dot-leader
// tab, a line break, a hyperlink of two runs, alternate content, a page
// break and a last paragraph; judged by qpdf, pdfinfo and pdftotext.
#include <gtest/gtest.h>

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

}  // namespace word_docx_pdf_test
