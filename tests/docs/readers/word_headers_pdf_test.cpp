// Headers and footers on the pages of converted DOCX files: the title-page,
// even-page and default headers where their pages are, page numbers and the
// page count in the footer, headers a later section inherits, a date field
// on a pinned clock; the body kept clear of tall headers and footers; and
// inputs that must neither crash nor hang.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "docs/framework/converter.h"
#include "docs/framework/vcl_canvas.h"
#include "docs/framework/word_pages.h"
#include "docs/readers/document_classes.h"
#include "docs/readers/docx/docx_parser.h"
#include "docs/readers/layout/layout_engine.h"
#include "platform/rtl/date_settings.h"
#include "platform/rtl/unicode.h"
#include "tests/docs/readers/docx_fixture.h"
#include "tests/docs/readers/pdf_judges.h"
#include "tests/support/confined_run.h"
#include "tests/support/test_support.h"

namespace word_headers_pdf_test {

namespace fs = std::filesystem;
using namespace framework;

std::string R(const std::string& text) { return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>"; }
std::string P(const std::string& content) { return "<w:p>" + content + "</w:p>"; }
std::string Mark(const std::string& type) { return "<w:r><w:fldChar w:fldCharType=\"" + type + "\"/></w:r>"; }
// A field as Word writes it, with a result Word last saw.
std::string Field(const std::string& instr, const std::string& result) {
  return Mark("begin") + "<w:r><w:instrText xml:space=\"preserve\">" + instr + "</w:instrText></w:r>" +
         Mark("separate") + R(result) + Mark("end");
}
const std::string kNs =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
std::string Part(const std::string& root, const std::string& content) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + root + " " + kNs + ">" + content + "</" + root + ">";
}
// Word's page-number footer: a centred paragraph inside a content control.
std::string PageFooter() {
  return Part("w:ftr", "<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val=\"Page Numbers (Bottom of Page)\"/>"
                       "</w:docPartObj></w:sdtPr><w:sdtContent><w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>" +
                           R("Page ") + Field(" PAGE ", "1") + R(" of ") + Field(" NUMPAGES ", "1") +
                           "</w:p></w:sdtContent></w:sdt>");
}
std::string Ref(const std::string& kind, const std::string& type, const std::string& id) {
  return "<w:" + kind + "Reference w:type=\"" + type + "\" r:id=\"" + id + "\"/>";
}
const std::string kMargins =
    "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" "
    "w:left=\"1440\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/>";
const std::string kPageBreak = "<w:r><w:br w:type=\"page\"/></w:r>";

// Body paragraphs "Body N" for pages 1..n, one page each.
std::string Pages(int n) {
  std::string body;
  for (int i = 1; i <= n; ++i) body += P(R("Body " + std::to_string(i)) + (i < n ? kPageBreak : ""));
  return body;
}

std::string PageText(const fs::path& pdf, int page) {
  const std::string n = std::to_string(page);
  return pdfjudges::Tool({"pdftotext", "-f", n, "-l", n, pdf.string(), "-"});
}

int PageCount(const fs::path& pdf) {
  std::smatch m;
  const std::string info = pdfjudges::Tool({"pdfinfo", pdf.string()});
  return std::regex_search(info, m, std::regex("Pages: +([0-9]+)")) ? std::stoi(m[1]) : -1;
}

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// The package written to a fresh folder and converted in process.
fs::path Convert(const std::string& stem, const std::string& docx) {
  readers::RegisterDocumentClasses();
  const fs::path dir = testsupport::MakeTempDir(stem);
  std::ofstream(dir / (stem + ".docx"), std::ios::binary) << docx;
  TgtDocumentConverter converter;
  converter.ConvertToFile(rtl::FromUtf8((dir / (stem + ".docx")).string()), u".pdf", rtl::FromUtf8(dir.string()),
                          rtl::FromUtf8(stem), u"", nullptr);
  return dir / (stem + ".pdf");
}

// Five pages, each with "Page N of 5" in its footer, the title header on
// page 1 only, the even header on pages 2 and 4, the default one on 3 and 5.
void ExpectQuarterlyPages(const fs::path& pdf) {
  EXPECT_TRUE(pdfjudges::QpdfClean(pdf));
  ASSERT_EQ(PageCount(pdf), 5);
  for (int page = 1; page <= 5; ++page) {
    const std::string text = PageText(pdf, page);
    EXPECT_TRUE(Has(text, "Page " + std::to_string(page) + " of 5")) << page << ": " << text;
    EXPECT_TRUE(Has(text, "Body " + std::to_string(page))) << page << ": " << text;
    EXPECT_EQ(Has(text, "Title page header"), page == 1) << page << ": " << text;
    EXPECT_EQ(Has(text, "Even page header"), page % 2 == 0) << page << ": " << text;
    EXPECT_EQ(Has(text, "Quarterly report"), page == 3 || page == 5) << page << ": " << text;
  }
}

TEST(WordHeadersPdf, TitleEvenAndDefaultHeadersWithPageNumbersThroughTheTool) {
  const fs::path tool = testsupport::BinaryDir() / "bench/convert_document/convert_document";
  if (!fs::exists(tool)) GTEST_SKIP() << tool << " is built with QUIRELLE_BENCH";
  // rId1 settings, then the parts in order.
  const std::vector<docxtest::Part> parts = {
      {"word/settings.xml", Part("w:settings", "<w:evenAndOddHeaders/>")},
      {"word/header1.xml", Part("w:hdr", P(R("Quarterly report")))},
      {"word/header2.xml", Part("w:hdr", P(R("Title page header")))},
      {"word/header3.xml", Part("w:hdr", P(R("Even page header")))},
      {"word/footer1.xml", PageFooter()},
      {"word/footer2.xml", PageFooter()},
      {"word/footer3.xml", PageFooter()}};
  const std::string body = Pages(5) + "<w:sectPr>" + Ref("header", "default", "rId2") +
                           Ref("header", "first", "rId3") + Ref("header", "even", "rId4") +
                           Ref("footer", "default", "rId5") + Ref("footer", "first", "rId6") +
                           Ref("footer", "even", "rId7") + kMargins + "<w:titlePg/></w:sectPr>";
  const fs::path dir = testsupport::MakeTempDir("quarterly");
  std::ofstream(dir / "quarterly.docx", std::ios::binary) << docxtest::Docx(body, parts);
  // bench/make_doc_fixtures.sh takes the package from here for its DOC twin.
  if (const char* keep = std::getenv("QUIRELLE_FIXTURE_OUT"))
    fs::copy_file(dir / "quarterly.docx", fs::path(keep) / "quarterly.docx", fs::copy_options::overwrite_existing);
  const testsupport::ConfinedRun run =
      testsupport::RunConfined({tool.string(), "--out", dir.string(), (dir / "quarterly.docx").string()}, 300, dir);
  ASSERT_EQ(run.run.code, 0) << run.run.out;
  EXPECT_FALSE(run.sanitizerReport) << run.run.out;
  ExpectQuarterlyPages(dir / "quarterly.pdf");
}

// The same document saved as a Word 97-2003 file (by LibreOffice, with
// bench/make_doc_fixtures.sh): the same five pages.
TEST(WordHeadersPdf, TheDocTwinShowsTheSameHeadersAndPageNumbers) {
  const fs::path tool = testsupport::BinaryDir() / "bench/convert_document/convert_document";
  if (!fs::exists(tool)) GTEST_SKIP() << tool << " is built with QUIRELLE_BENCH";
  const fs::path doc = testsupport::SourceDir() / "tests/docs/readers/data/quarterly.doc";
  const fs::path dir = testsupport::MakeTempDir("quarterlydoc");
  const testsupport::ConfinedRun run =
      testsupport::RunConfined({tool.string(), "--out", dir.string(), doc.string()}, 300, dir);
  ASSERT_EQ(run.run.code, 0) << run.run.out;
  EXPECT_FALSE(run.sanitizerReport) << run.run.out;
  ExpectQuarterlyPages(dir / "quarterly.pdf");
}

TEST(WordHeadersPdf, ALaterSectionInheritsHeadersAndADateTakesTheClock) {
  rtl::SetClock([] { return rtl::EncodeDate(2031, 7, 4); });
  const std::vector<docxtest::Part> parts = {{"word/header1.xml", Part("w:hdr", P(R("Quarterly report")))},
                                             {"word/footer1.xml", PageFooter()}};
  const std::string body =
      P("<w:pPr><w:sectPr>" + Ref("header", "default", "rId1") + Ref("footer", "default", "rId2") + kMargins +
        "</w:sectPr></w:pPr>" + R("Year ") + Field(" DATE \\@ \"yyyy\" ", "2019")) +
      P(R("Second section")) + "<w:sectPr>" + kMargins + "</w:sectPr>";
  const fs::path pdf = Convert("inherit", docxtest::Docx(body, parts));
  rtl::SetClock({});
  ASSERT_EQ(PageCount(pdf), 2);
  EXPECT_TRUE(pdfjudges::QpdfClean(pdf));
  const std::string first = PageText(pdf, 1), second = PageText(pdf, 2);
  EXPECT_TRUE(Has(first, "Year 2031")) << first;
  EXPECT_TRUE(Has(first, "Quarterly report")) << first;
  EXPECT_TRUE(Has(first, "Page 1 of 2")) << first;
  EXPECT_TRUE(Has(second, "Quarterly report")) << second;
  EXPECT_TRUE(Has(second, "Page 2 of 2")) << second;
}

TEST(WordHeadersPdf, ThePageCountIsKnownOnTheFirstPage) {
  // In the footer (copied onto every page) and in the body.
  const std::string body = P(R("Pages in all: ") + "<w:fldSimple w:instr=\" NUMPAGES \">" + R("1") + "</w:fldSimple>") +
                           Pages(10) + "<w:sectPr>" + Ref("footer", "default", "rId1") + kMargins + "</w:sectPr>";
  const fs::path pdf = Convert("tenpages", docxtest::Docx(body, {{"word/footer1.xml", PageFooter()}}));
  ASSERT_EQ(PageCount(pdf), 10);
  const std::string first = PageText(pdf, 1);
  EXPECT_TRUE(Has(first, "Pages in all: 10")) << first;
  EXPECT_TRUE(Has(first, "Page 1 of 10")) << first;
  EXPECT_TRUE(Has(PageText(pdf, 7), "Page 7 of 10"));
  EXPECT_TRUE(Has(PageText(pdf, 10), "Page 10 of 10"));
}

// Word puts multi-column headers and footers in tables: their cells show on
// every page, a page number in a footer cell too.
TEST(WordHeadersPdf, TablesInHeadersAndFootersShowOnEveryPage) {
  auto cell = [](const std::string& content) {
    return "<w:tc><w:tcPr><w:tcW w:w=\"4000\" w:type=\"dxa\"/></w:tcPr>" + P(content) + "</w:tc>";
  };
  auto table = [](const std::string& cells) {
    return "<w:tbl><w:tblPr><w:tblW w:w=\"8000\" w:type=\"dxa\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"4000\"/>"
           "<w:gridCol w:w=\"4000\"/></w:tblGrid><w:tr>" +
           cells + "</w:tr></w:tbl>";
  };
  const std::vector<docxtest::Part> parts = {
      {"word/header1.xml", Part("w:hdr", table(cell(R("Left header cell")) + cell(R("Right header cell"))) + P(""))},
      {"word/footer1.xml",
       Part("w:ftr", table(cell(R("Footer cell")) + cell(R("Sheet ") + Field(" PAGE ", "1"))) + P(""))}};
  const std::string body = Pages(3) + "<w:sectPr>" + Ref("header", "default", "rId1") +
                           Ref("footer", "default", "rId2") + kMargins + "</w:sectPr>";
  const fs::path pdf = Convert("headertables", docxtest::Docx(body, parts));
  ASSERT_EQ(PageCount(pdf), 3);
  EXPECT_TRUE(pdfjudges::QpdfClean(pdf));
  for (int page = 1; page <= 3; ++page) {
    const std::string text = PageText(pdf, page);
    EXPECT_TRUE(Has(text, "Left header cell") && Has(text, "Right header cell")) << text;
    EXPECT_TRUE(Has(text, "Body " + std::to_string(page))) << text;
    EXPECT_TRUE(Has(text, "Footer cell")) << text;
    EXPECT_TRUE(Has(text, "Sheet " + std::to_string(page))) << text;
  }
}

// Tall headers and footers: the body goes between them, and a footer
// reaching past the page bottom is moved up to end at the footer distance.
class WordHeadersLayout : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterCanvasClass(&MakeVCLCanvas); }
  static void TearDownTestSuite() { RegisterCanvasClass(nullptr); }
};

TEST_F(WordHeadersLayout, TheBodyStaysBetweenATallHeaderAndATallFooter) {
  std::string lines;
  for (int i = 0; i < 6; ++i) lines += P(R("Line " + std::to_string(i)));
  std::string body;
  for (int i = 0; i < 120; ++i) body += P(R("Body paragraph " + std::to_string(i)));
  body += "<w:sectPr>" + Ref("header", "default", "rId1") + Ref("footer", "default", "rId2") + kMargins +
          "</w:sectPr>";
  const std::string docx =
      docxtest::Docx(body, {{"word/header1.xml", Part("w:hdr", lines)}, {"word/footer1.xml", Part("w:ftr", lines)}});
  rtl::MemoryStream stream(docx);
  TgtDocumentMediator mediator(nullptr);
  readers::TgtDOCXParser parser(std::make_unique<readers::TgtDOCXPackage>(stream, readers::tfOpened), mediator);
  parser.GetDocumentParser()->Initialize();
  std::vector<std::unique_ptr<TgtWordPage>> pages;
  std::vector<std::unique_ptr<TgtSection>> sections;
  {
    readers::TgtWordLayoutEngine engine(&parser);
    while (auto page = engine.GetNextPage()) pages.push_back(std::move(page));
    sections = engine.ElementExtractor()->TakeSections();
  }
  ASSERT_GE(pages.size(), 2u);
  const TgtSection& section = *sections.at(0);
  const int32_t pageHeight = section.PageHeight();
  const TgtHeaderFooterElement& header = *section.DefaultPageHeader();
  const TgtHeaderFooterElement& footer = *section.DefaultPageFooter();
  EXPECT_EQ(header.startY(), 47);  // 708 twips
  EXPECT_GT(header.endY(), 96 + 20) << "six lines reach below the top margin";
  // Moved up once: the footer ends at the footer distance from the bottom.
  EXPECT_NEAR(footer.endY(), pageHeight - 47, 2);
  EXPECT_LT(footer.startY(), pageHeight - 96 - 20);
  for (auto& page : pages) {
    const std::vector<TgtDocItem*>& items = page->PageElements();
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(items.front(), &header);
    EXPECT_EQ(items.back(), &footer);
    for (size_t k = 1; k + 1 < items.size(); ++k) {
      auto* line = dynamic_cast<TgtTextLine*>(items[k]);
      ASSERT_TRUE(line);
      EXPECT_GE(line->Y(), header.endY());
      EXPECT_LE(line->Y() + line->LineHeight(), footer.startY());
    }
  }
}

TEST(WordHeadersPdf, BadInputEndsInPagesNotInACrashOrAHang) {
  // A footer far taller than the page.
  std::string tall;
  for (int i = 0; i < 200; ++i) tall += P(R("Footer line " + std::to_string(i)));
  const fs::path tallPdf = Convert(
      "tallfooter", docxtest::Docx(Pages(2) + "<w:sectPr>" + Ref("footer", "default", "rId1") + kMargins +
                                       "</w:sectPr>",
                                   {{"word/footer1.xml", Part("w:ftr", tall)}}));
  EXPECT_TRUE(pdfjudges::QpdfClean(tallPdf));
  EXPECT_EQ(PageCount(tallPdf), 2);
  // Moved up once, it covers the page from above the top edge down to the
  // footer distance; the body is drawn under it.
  const std::string second = PageText(tallPdf, 2);
  EXPECT_TRUE(Has(second, "Footer line 20")) << second;
  EXPECT_FALSE(Has(second, "Footer line 199")) << second;

  // A thousand sections, each with a header part of its own.
  std::vector<docxtest::Part> parts;
  std::string body;
  constexpr int kSections = 1000;
  for (int i = 1; i <= kSections; ++i) {
    const std::string n = std::to_string(i);
    parts.push_back({"word/header" + n + ".xml", Part("w:hdr", P(R("Header " + n)))});
    const std::string sectPr = "<w:sectPr>" + Ref("header", "default", "rId" + n) + kMargins + "</w:sectPr>";
    body += i < kSections ? P("<w:pPr>" + sectPr + "</w:pPr>" + R("Section " + n)) : P(R("Section " + n)) + sectPr;
  }
  const fs::path manyPdf = Convert("sections", docxtest::Docx(body, parts));
  ASSERT_EQ(PageCount(manyPdf), kSections);
  EXPECT_TRUE(Has(PageText(manyPdf, 1), "Header 1"));
  const std::string last = PageText(manyPdf, kSections);
  EXPECT_TRUE(Has(last, "Header 1000")) << last;
  EXPECT_TRUE(Has(last, "Section 1000")) << last;
}

}  // namespace word_headers_pdf_test
