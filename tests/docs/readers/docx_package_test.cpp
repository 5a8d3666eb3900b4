#include "docs/readers/docx/docx_package.h"

#include <gtest/gtest.h>

#include "platform/rtl/unicode.h"
#include "tests/docs/readers/docx_fixture.h"

namespace readers {
namespace {

std::string Rels(const std::string& relationships) {
  return "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
         "relationships\">" +
         relationships + "</Relationships>";
}

std::string Bytes(std::unique_ptr<rtl::MemoryStream> s) { return s ? s->Bytes() : std::string("<none>"); }

const std::string kOfficeDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
const std::string kStyles = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";

TEST(DocxPackage, TargetsResolveInsideThePackage) {
  struct Case {
    const char16_t* folder;
    const char16_t* target;
    const char16_t* want;
  } cases[] = {
      {u"", u"word/document.xml", u"word/document.xml"},
      {u"", u"/word/document2.xml", u"word/document2.xml"},
      {u"word", u"media/image1.png", u"word/media/image1.png"},
      {u"word", u"../media/image1.png", u"media/image1.png"},
      {u"word", u"/customXml/item1.xml", u"customXml/item1.xml"},
      {u"word", u"../../../../etc/passwd", u"etc/passwd"},
      {u"word", u"./a/./b/../c.xml#frag", u"word/a/c.xml"},
      {u"word/sub", u"..//x.xml?q=1", u"word/x.xml"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveTarget(c.folder, c.target), c.want) << rtl::ToUtf8(c.target);
}

TEST(DocxPackage, FindsTheMainDocumentAndItsParts) {
  // The main document sits at an absolute target with a BOM; of two styles
  // relationships the later counts; external and Id-less ones are skipped;
  // entry names match whatever their ASCII case.
  const std::string zip = docxtest::Zip({
      {"_rels/.rels", Rels("<Relationship Type=\"" + kOfficeDocument + "\" Target=\"word/ignored.xml\"/>"
                           "<Relationship Id=\"rId1\" Type=\"" + kOfficeDocument + "\" Target=\"/word/document2.xml\"/>")},
      {"word/document2.xml", "\xEF\xBB\xBF<w:document/>"},
      {"word/_rels/document2.xml.rels",
       Rels("<Relationship Id=\"s1\" Type=\"" + kStyles + "\" Target=\"styles1.xml\"/>"
            "<Relationship Id=\"s2\" Type=\"" + kStyles + "\" Target=\"Styles2.XML\"/>"
            "<Relationship Id=\"img\" Type=\"x\" Target=\"../media/a.png\"/>"
            "<Relationship Id=\"ext\" Type=\"x\" Target=\"file:///etc/passwd\" TargetMode=\"External\"/>")},
      {"word/styles1.xml", "one"},
      {"word/styles2.xml", "two"},
      {"media/a.png", "png"},
  });
  rtl::MemoryStream stream(zip);
  TgtDOCXPackage package(stream, tfOpened);
  ASSERT_TRUE(package.DocLoaded());
  EXPECT_EQ(Bytes(package.GetMainDocumentStream()), "\xEF\xBB\xBF<w:document/>");
  EXPECT_EQ(Bytes(package.GetStyleStream()), "two");
  EXPECT_EQ(Bytes(package.GetNumberingStream()), "<none>");
  EXPECT_EQ(Bytes(package.GetResourceStream(u"img")), "png");
  EXPECT_EQ(Bytes(package.GetResourceStream(u"ext")), "<none>");
  EXPECT_EQ(Bytes(package.GetResourceStream(u"")), "<none>");
  EXPECT_EQ(package.GetPackagePart(u"ext"), nullptr);
  EXPECT_EQ(package.GetPackagePart(u"nope"), nullptr);
  ASSERT_NE(package.GetPackagePart(u"s1"), nullptr);
  EXPECT_EQ(package.GetPackagePart(u"s1")->PackagePart().URI(), u"word/styles1.xml");
}

TEST(DocxPackage, BadPackages) {
  {
    // No officeDocument relationship, and no package relationships at all.
    rtl::MemoryStream a(docxtest::Zip({{"_rels/.rels", Rels("")}, {"word/document.xml", "<w:document/>"}}));
    EXPECT_FALSE(TgtDOCXPackage(a, tfOpened).DocLoaded());
    rtl::MemoryStream b(docxtest::Zip({{"word/document.xml", "<w:document/>"}}));
    EXPECT_FALSE(TgtDOCXPackage(b, tfOpened).DocLoaded());
  }
  {
    rtl::MemoryStream notZip(std::string("PK\x03\x04 truncated", 14));
    try {
      TgtDOCXPackage package(notZip, tfOpened);
      FAIL();
    } catch (const ziparchive::ZipError& e) {
      EXPECT_EQ(rtl::ToUtf8(e.Message()).rfind("Not a valid ZIP archive: ", 0), 0u) << e.what();
    }
  }
  {
    // An XML part over 64 MiB is refused before it is inflated.
    std::vector<docxtest::Part> parts;
    parts.push_back({"_rels/.rels",
                     Rels("<Relationship Id=\"rId1\" Type=\"" + kOfficeDocument + "\" Target=\"word/document.xml\"/>")});
    parts.push_back({"word/document.xml", std::string(kMaxXmlPartSize + 1, ' ')});
    rtl::MemoryStream s(docxtest::Zip(parts));
    parts.clear();
    TgtDOCXPackage package(s, tfOpened);
    EXPECT_THROW(package.GetMainDocumentStream(), ziparchive::ZipError);
  }
}

}  // namespace
}  // namespace readers
