// DOCX files through the registered document class: a small package lays
// out into pages, and bad files end with a clear message or a document.
#include "docs/readers/docx/docx_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "docs/framework/vcl_canvas.h"
#include "docs/readers/document_classes.h"
#include "platform/rtl/unicode.h"
#include "platform/zip/zip_reader.h"
#include "tests/docs/readers/doc_fixture.h"
#include "tests/docs/readers/docx_fixture.h"
#include "tests/support/test_support.h"

namespace readers {
namespace {

std::string P(const std::string& text, const std::string& after = "") {
  return "<w:p><w:r><w:t>" + text + "</w:t>" + after + "</w:r></w:p>";
}

class DocxDocument : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { framework::RegisterCanvasClass(&framework::MakeVCLCanvas); }
  static void TearDownTestSuite() { framework::RegisterCanvasClass(nullptr); }
};

TEST_F(DocxDocument, LoadsAPackageIntoPages) {
  rtl::MemoryStream stream(
      docxtest::Docx(P("first", "<w:br w:type=\"page\"/>") + P("second") + docxtest::A4Section()));
  TgtxDOCXDocument doc;
  doc.LoadFromStream(stream, u"");
  ASSERT_EQ(doc.GetPageCount(), 2);
  doc.SetMeasurementUnit(framework::muPoints);
  const framework::TgtPageSize size = doc.GetPage(1)->GetPageSize();
  EXPECT_DOUBLE_EQ(size.Width, 595.5);
  EXPECT_DOUBLE_EQ(size.Height, 842.25);
}

TEST_F(DocxDocument, BadFilesEndClearly) {
  const std::string rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>";
  const std::string compound =
      doctest::MakeCfb({{u"EncryptionInfo", std::string(200, 'i')}, {u"EncryptedPackage", std::string(5000, 'p')}})
          .bytes;
  const std::string external =
      "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY xxe SYSTEM \"http://127.0.0.1:9/x\">]>"
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
      "<w:p><w:r><w:t>before &xxe; after</w:t></w:r></w:p></w:body></w:document>";
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;  // the message's start; null: the file loads
  } cases[] = {
      {"no officeDocument relationship", docxtest::Zip({{"_rels/.rels", rels}}), "The package holds no Word document"},
      {"encrypted", compound, "Encrypted Word documents are not supported"},
      {"truncated", docxtest::Docx(P("x")).substr(0, 200), "Not a valid ZIP archive: "},
      {"external entity", docxtest::Zip({{"_rels/.rels",
                                          "<Relationships><Relationship Id=\"a\" Type=\"http://schemas.openxmlformats."
                                          "org/officeDocument/2006/relationships/officeDocument\" "
                                          "Target=\"document.xml\"/></Relationships>"},
                                         {"document.xml", external}}),
       nullptr},
  };
  const auto dir = testsupport::MakeTempDir("docx");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto path = dir / (std::string(c.what) + ".docx");
    std::ofstream(path, std::ios::binary) << c.bytes;
    TgtxDOCXDocument doc;
    try {
      doc.LoadFromFile(rtl::FromUtf8(path.string()), u"");
      EXPECT_EQ(c.error, nullptr);
      EXPECT_EQ(doc.GetPageCount(), 1);
    } catch (const rtl::Exception& e) {
      ASSERT_NE(c.error, nullptr) << e.what();
      EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
    }
  }
}

TEST_F(DocxDocument, RegisteredForDocxAndDotxOnly) {
  framework::TgtXDOCFramework registry;
  RegisterDocumentClasses(registry);
  EXPECT_NE(registry.LookupDocument(u"a.docx"), nullptr);
  EXPECT_EQ(registry.LookupDocument(u"a.DOTX"), registry.LookupDocument(u"a.docx"));
  EXPECT_EQ(registry.LookupDocument(u"45690.docm"), nullptr);
}

}  // namespace
}  // namespace readers
