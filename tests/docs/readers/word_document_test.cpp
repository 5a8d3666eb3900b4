// Word documents over a reader built in code: loading through the parser
// factory, the format check of LoadFromFile, pages and their sizes, and
// pages drawn through the output document into a PDF.
#include "docs/readers/word_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "docs/framework/vcl_canvas.h"
#include "docs/readers/pdf_document.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/docs/readers/pdf_judges.h"
#include "tests/docs/readers/support/code_word_parser.h"
#include "tests/support/test_support.h"

using namespace framework;
using namespace readers;
namespace fs = std::filesystem;

namespace word_document_test {

// Two pages: a paragraph, a page break, a paragraph.
std::unique_ptr<TgtWordParser> TwoPages(rtl::Stream&, TgtDocumentMediator& AMediator) {
  auto parser = std::make_unique<codeword::Parser>(AMediator);
  parser->Paragraph({codeword::T(u"Quirelle lays words out "), codeword::PageBreak()});
  parser->Paragraph({codeword::T(u"second page")});
  return parser;
}

class CodeDocument : public TgtWordDocument {
 public:
  explicit CodeDocument(TgtWordParserFactory factory = &TwoPages) : TgtWordDocument(std::move(factory), {u".zip"}) {}
  std::u16string refused;

 protected:
  void RefuseFormat(rtl::Stream&, const std::u16string& APrediction) override { refused = APrediction; }
};

fs::path WriteFile(const std::string& name, const std::string& bytes) {
  const fs::path path = testsupport::MakeTempDir("word") / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

class WordDocument : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterCanvasClass(&MakeVCLCanvas); }
  static void TearDownTestSuite() { RegisterCanvasClass(nullptr); }
};

TEST_F(WordDocument, LoadsPagesThroughTheReader) {
  CodeDocument doc;
  EXPECT_EQ(doc.GetPageCount(), 0);
  rtl::MemoryStream source(std::string("anything"));
  doc.LoadFromStream(source, u"");
  ASSERT_EQ(doc.GetPageCount(), 2);
  EXPECT_EQ(doc.GetPage(2), doc.GetPage(2));
  EXPECT_EQ(doc.GetPage(3), nullptr);
  auto* page = dynamic_cast<TgtxWordDocumentPage*>(doc.GetPage(1));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetPageSize(), (TgtPageSize{1123, 794}));
  doc.SetMeasurementUnit(muPoints);
  EXPECT_EQ(page->GetPageSize(), (TgtPageSize{842.25, 595.5}));
  // The page lists its paragraph; the lines are its laid-out items.
  ASSERT_EQ(page->GetPageElements().size(), 1u);
  EXPECT_NE(dynamic_cast<TgtParagraph*>(page->GetPageElements()[0]), nullptr);
  EXPECT_FALSE(page->PageElements().empty());
  EXPECT_EQ(doc.DOCHandler().GetPageElements(2).size(), 1u);  // one line
  EXPECT_THROW(doc.DOCHandler().GetPageElements(3), rtl::ListError);
}

TEST_F(WordDocument, LoadFromFileTakesOnlyTheFormatsOfItsClass) {
  CodeDocument missing;
  missing.LoadFromFile(u"/nonexistent/a.docx", u"");
  EXPECT_FALSE(missing.IsLoaded());

  CodeDocument pdf;
  pdf.LoadFromFile(rtl::FromUtf8(WriteFile("a.docx", "%PDF-1.4\n").string()), u"");
  EXPECT_FALSE(pdf.IsLoaded());
  EXPECT_EQ(pdf.GetPageCount(), 0);
  EXPECT_EQ(pdf.refused, u".pdf");

  CodeDocument zip;
  zip.LoadFromFile(rtl::FromUtf8(WriteFile("b.docx", std::string("PK\x03\x04\x0A\0\0\0", 8)).string()), u"");
  EXPECT_TRUE(zip.IsLoaded());
  EXPECT_EQ(zip.GetPageCount(), 2);
}

TEST_F(WordDocument, HandlerErrorsAndReaderErrorsPassOn) {
  CodeDocument doc;
  EXPECT_THROW(doc.DOCHandler().LoadDocument(u"/nonexistent/a.docx"), ExFileNotFound);
  CodeDocument failing([](rtl::Stream&, TgtDocumentMediator&) -> std::unique_ptr<TgtWordParser> {
    throw ExgtException("Not a valid ZIP archive: test");
  });
  rtl::MemoryStream source(std::string("x"));
  EXPECT_THROW(failing.LoadFromStream(source, u""), ExgtException);
  CodeDocument none([](rtl::Stream&, TgtDocumentMediator&) -> std::unique_ptr<TgtWordParser> { return nullptr; });
  try {
    none.LoadFromStream(source, u"");
    FAIL();
  } catch (const ExgtException& e) {
    EXPECT_EQ(e.Message(), u"The package holds no Word document");
  }
}

TEST_F(WordDocument, PagesDrawIntoAPdf) {
  CodeDocument doc;
  rtl::MemoryStream source(std::string("x"));
  doc.LoadFromStream(source, u"");
  TgtxPDFDocument out;
  out.Assign(doc, u"");
  const fs::path pdf = testsupport::MakeTempDir("wordpdf") / "out.pdf";
  out.OnNeedOutputFileName = [pdf](rtl::Object*, TgtNeedOutputFileNameEventArgs& a) {
    a.FileName = rtl::FromUtf8(pdf.string());
  };
  out.Save();
  EXPECT_TRUE(pdfjudges::QpdfClean(pdf));
  EXPECT_EQ(pdfjudges::PageSizes(pdf), (std::vector<std::string>{"595.5 x 842.25", "595.5 x 842.25"}));
  const std::string text = pdfjudges::Text(pdf);
  const size_t first = text.find("Quirelle lays words out");
  const size_t feed = text.find('\f');
  const size_t second = text.find("second page");
  EXPECT_NE(first, std::string::npos);
  EXPECT_LT(first, feed);
  EXPECT_LT(feed, second);
  EXPECT_NE(second, std::string::npos);
}

}  // namespace word_document_test
