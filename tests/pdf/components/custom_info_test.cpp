// Custom properties of the XMP packet: what the component stores, read back
// from the saved file by qpdf and judged by xmllint; the packet edits on
// their own; and the names and values that would break the packet.
#include <gtest/gtest.h>

#include <vector>

#include "fixtures.h"
#include "pdf/components/pdf_document.h"
#include "platform/rtl/unicode.h"
#include "platform/xml/xml_text.h"

namespace {

using namespace componenttest;
using namespace pdf;
using testsupport::ReadFile;
using testsupport::WriteFile;

std::u16string U(const fs::path& p) { return rtl::FromUtf8(p.string()); }
std::u16string U(const char* s) { return rtl::FromUtf8(s); }

constexpr char kPdfNs[] = "http://ns.adobe.com/pdf/1.3/";

// Objects 1..n (1 the catalog) with their cross-reference table.
std::string MakePdf(const std::vector<std::string>& objects) {
  std::string out = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t o : offsets) {
    char line[24];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    out += line;
  }
  return out + "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
}

// A 1-page file; the catalog's /Metadata is object 5 when a packet is given.
std::string OnePage(const std::string& packet = "") {
  std::vector<std::string> objects = {
      std::string("<< /Type /Catalog /Pages 2 0 R") + (packet.empty() ? "" : " /Metadata 5 0 R") + " >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
      "<< /Length 0 >>\nstream\n\nendstream"};
  if (!packet.empty())
    objects.push_back("<< /Type /Metadata /Subtype /XML /Length " + std::to_string(packet.size()) + " >>\nstream\n" +
                      packet + "\nendstream");
  return MakePdf(objects);
}

int Number(const std::string& text, const std::string& key) {
  const size_t at = text.find(key);
  return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + key.size());
}

// The saved file's catalog metadata stream as qpdf reads it.
struct Stored {
  std::string dict, data, raw;
  bool checked = false;
};
Stored ReadBack(const fs::path& file, const std::string& password = "") {
  const std::string pw = password.empty() ? "" : "--password=" + password + " ";
  Stored s;
  s.checked = Capture("qpdf --check " + pw + Q(file)).find("No syntax or stream encoding errors") != std::string::npos;
  const int root = Number(Capture("qpdf " + pw + "--show-object=trailer " + Q(file)), "/Root ");
  const int meta = Number(Capture("qpdf " + pw + "--show-object=" + std::to_string(root) + " " + Q(file)), "/Metadata ");
  if (meta == 0) return s;
  const std::string obj = "--show-object=" + std::to_string(meta) + " ";
  s.dict = Capture("qpdf " + pw + obj + Q(file));
  s.data = Capture("qpdf " + pw + obj + "--filtered-stream-data " + Q(file));
  s.raw = Capture("qpdf " + pw + obj + "--raw-stream-data " + Q(file));
  return s;
}

bool XmllintAccepts(const fs::path& dir, const std::string& packet) {
  WriteFile(dir / "packet.xml", packet);
  return testsupport::RunTool("timeout 30 xmllint --noout " + Q(dir / "packet.xml") + " 2>/dev/null") == 0;
}

// What libxml2 reads for the property of that name in the pdf namespace,
// as an element or an attribute.
std::string XmllintValue(const fs::path& dir, const std::string& packet, const std::string& name) {
  WriteFile(dir / "packet.xml", packet);
  const std::string test = "local-name()='" + name + "' and namespace-uri()='" + kPdfNs + "'";
  std::string out =
      Capture("xmllint --xpath \"string((//*[" + test + "] | //@*[" + test + "])[1])\" " + Q(dir / "packet.xml"));
  if (!out.empty() && out.back() == '\n') out.pop_back();  // the line end xmllint adds
  return out;
}

// Opens the bytes, applies the edit, saves; the stored packet.
template <class Edit>
Stored EditAndSave(const fs::path& dir, const std::string& source, Edit edit) {
  WriteFile(dir / "in.pdf", source);
  TgtPDFDocument doc;
  EXPECT_TRUE(doc.LoadFromFile(U(dir / "in.pdf"), u""));
  edit(doc);
  doc.SaveToFile(U(dir / "out.pdf"), false, false);
  doc.Reset();
  EXPECT_EQ(ReadFile(dir / "in.pdf"), source);
  Stored s = ReadBack(dir / "out.pdf");
  EXPECT_TRUE(s.checked);
  return s;
}

TgtCustomPDFInfo Info(TgtCustomInfoSchema schema, const char* name, const char* value) {
  TgtCustomPDFInfo info(schema);
  info.SetName(U(name));
  info.SetValue(U(value));
  return info;
}

const std::string kEmptyHead =
    "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\r\n<x:xmpmeta xmlns:x='adobe:ns:meta/'>\r\n"
    "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'\r\nxmlns:iX='http://ns.adobe.com/iX/1.0/'>";
const std::string kEmptyTail = "\r\n</rdf:RDF>\r\n</x:xmpmeta>\r\n<?xpacket end='w'?>\r\n";

}  // namespace

TEST(CustomPDFInfo, DocumentWithoutMetadataGetsTheEmptyPacketWithANewDescription) {
  const fs::path dir = testsupport::MakeTempDir("xmp");
  const Stored s = EditAndSave(dir, OnePage(), [](TgtPDFDocument& doc) {
    doc.AddCustomPDFInfo(Info(scAdobePDF, "Foo", "Bar"));
    // The second of the same schema goes in element form before the first.
    doc.AddCustomPDFInfo(Info(scAdobePDF, "Second", "2"));
  });
  EXPECT_EQ(s.data, kEmptyHead +
                        "\r\n\r\n<rdf:Description about=''\r\nxmlns:pdf='http://ns.adobe.com/pdf/1.3/'>\r\n"
                        "<pdf:Second>2</pdf:Second>\r\n<pdf:Foo>Bar</pdf:Foo>\r\n</rdf:Description>\r\n" +
                        kEmptyTail);
  EXPECT_EQ(s.raw, s.data) << "stored uncompressed";
  EXPECT_EQ(s.dict.find("/Filter"), std::string::npos) << s.dict;
  EXPECT_NE(s.dict.find("/Type /Metadata"), std::string::npos) << s.dict;
  EXPECT_NE(s.dict.find("/Subtype /XML"), std::string::npos) << s.dict;
  EXPECT_EQ(Number(s.dict, "/Length "), static_cast<int>(s.data.size())) << s.dict;
  EXPECT_TRUE(XmllintAccepts(dir, s.data));
  EXPECT_EQ(XmllintValue(dir, s.data, "Foo"), "Bar");
}

TEST(CustomPDFInfo, ExistingPacketsTakeTheAttributeFormAndTheByteCount) {
  const fs::path dir = testsupport::MakeTempDir("xmp");
  const std::string attributes =
      "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
      "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
      "<rdf:Description rdf:about='' xmlns:pdf='http://ns.adobe.com/pdf/1.3/' pdf:Producer='Maker'/>\n"
      "</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end='w'?>";
  {
    const Stored s = EditAndSave(dir, OnePage(attributes), [](TgtPDFDocument& doc) {
      doc.AddCustomPDFInfo(Info(scAdobePDF, "Name", "Value"));
    });
    std::string expected = attributes;
    expected.insert(expected.find("pdf:Producer"), "pdf:Name='Value' ");
    EXPECT_EQ(s.data, expected);
    EXPECT_TRUE(XmllintAccepts(dir, s.data));
  }
  {
    const std::string counted =
        "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d' bytes='0000'?>\n"
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
        "<rdf:Description rdf:about='' xmlns:pdf='http://ns.adobe.com/pdf/1.3/'><pdf:Producer>M</pdf:Producer>"
        "</rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end='w'?>";
    const Stored s = EditAndSave(dir, OnePage(counted), [](TgtPDFDocument& doc) {
      doc.AddCustomPDFInfo(Info(scAdobePDF, "Name", "V"));
    });
    std::string expected = counted;
    expected.insert(expected.find("<pdf:Producer>"), "<pdf:Name>V</pdf:Name>\r\n");
    // The count is the length of the packet before the count is written.
    const std::string count = std::to_string(expected.size());
    expected.replace(expected.find("0000"), 4, count);
    EXPECT_EQ(s.data, expected);
    EXPECT_TRUE(XmllintAccepts(dir, s.data));
  }
}

TEST(CustomPDFInfo, SchemaTable) {
  struct Row {
    TgtCustomInfoSchema schema;
    const char* prefix;
    const char* uri;
  };
  for (const Row& r : {Row{scAdobePDF, "pdf", "http://ns.adobe.com/pdf/1.3/"},
                       Row{scBasic, "xmp", "http://ns.adobe.com/xap/1.0/"},
                       Row{scDublinCore, "dc", "http://purl.org/dc/elements/1.1/"},
                       Row{scJobTicket, "xmpBJ", "http://ns.adobe.com/xap/1.0/bj/"},
                       Row{scRightsManagement, "xmpRights", "http://ns.adobe.com/xap/1.0/rights/"},
                       Row{scPagedText, "xmpTPg", "http://ns.adobe.com/xap/1.0/t/pg/"}}) {
    SCOPED_TRACE(r.prefix);
    EXPECT_EQ(rtl::ToUtf8(SchemaPrefix(r.schema)), r.prefix);
    EXPECT_EQ(rtl::ToUtf8(SchemaNamespace(r.schema)), r.uri);
  }
  TgtCustomPDFInfo plain;
  EXPECT_EQ(plain.Schema(), scAdobePDF);
  EXPECT_TRUE(plain.Name().empty() && plain.Value().empty() && plain.URI().empty());

  // A new description declares the dc namespace; the packet's first ">" is
  // the place when the iX declaration is missing, its end without any ">".
  const std::string dc = rtl::ToUtf8(InsertCustomPDFInfo(u"<a>", Info(scDublinCore, "title", "T")));
  EXPECT_EQ(dc, "<a>\r\n\r\n<rdf:Description about=''\r\nxmlns:dc='http://purl.org/dc/elements/1.1/'>\r\n"
                "<dc:title>T</dc:title>\r\n</rdf:Description>\r\n");
  EXPECT_EQ(rtl::ToUtf8(InsertCustomPDFInfo(u"no tag", Info(scBasic, "N", "v"))),
            "no tag\r\n\r\n<rdf:Description about=''\r\nxmlns:xmp='http://ns.adobe.com/xap/1.0/'>\r\n<xmp:N>v</xmp:N>"
            "\r\n</rdf:Description>\r\n");
  {
    // A packet without the iX line: inside rdf:RDF, not after the xpacket
    // instruction, where the description would make a second root.
    const std::string head =
        "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">";
    const std::string tail = "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
    const std::string out = rtl::ToUtf8(InsertCustomPDFInfo(U((head + tail).c_str()), Info(scAdobePDF, "N", "v")));
    EXPECT_EQ(out, head + "\r\n\r\n<rdf:Description about=''\r\nxmlns:pdf='http://ns.adobe.com/pdf/1.3/'>\r\n"
                          "<pdf:N>v</pdf:N>\r\n</rdf:Description>\r\n" + tail);
    EXPECT_TRUE(XmllintAccepts(testsupport::MakeTempDir("xmp"), out));
  }
  // A count without its closing apostrophe stays as it is.
  EXPECT_EQ(rtl::ToUtf8(InsertCustomPDFInfo(u"<pdf:A/> bytes='12", Info(scAdobePDF, "N", "v"))),
            "<pdf:N>v</pdf:N>\r\n<pdf:A/> bytes='12");
}

TEST(CustomPDFInfo, SetXMLMetadataStoresTheTextUnchanged) {
  const fs::path dir = testsupport::MakeTempDir("xmp");
  const std::u16string text = u"<x>caf\u00E9 \u20AC 1 & 2 \u0416</x>";
  const Stored s = EditAndSave(dir, OnePage(), [&](TgtPDFDocument& doc) { doc.SetXMLMetadata(text); });
  // Windows-1252: é E9, € 80; a character outside it is lost.
  EXPECT_EQ(s.data, "<x>caf\xE9 \x80 1 & 2 ?</x>");
}

// Values with characters XML 1.0 cannot hold lose them, in the element and
// the attribute form, and text in any language is stored as UTF-8: the
// packet stays well-formed and reads back as the value without them.
TEST(CustomPDFInfo, ControlCharactersAndOtherLanguagesKeepThePacketWellFormed) {
  const fs::path dir = testsupport::MakeTempDir("xmp");
  const std::string attributes =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description rdf:about='' xmlns:pdf='http://ns.adobe.com/pdf/1.3/' pdf:Producer='M'/></rdf:RDF>"
      "</x:xmpmeta>";
  const struct {
    std::u16string value;
    const char* read;
  } cases[] = {
      {u"a\u0001b\u0008c", "abc"},
      {u"x\u000By\u000Cz\u000E\u001F!", "xyz!"},
      {std::u16string(u"lone ") + char16_t(0xD800) + u"high " + char16_t(0xDC00) + u"low", "lone high low"},
      {u"\uFFFE\uFFFFend", "end"},
      {u"tab\tkept", "tab\tkept"},
      {u"Gr\u00FC\u00DFe \u20AC", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"},
      {u"\u0416 \u4E2D\u6587 \U0001F600", "\xD0\x96 \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.read);
    for (const std::string& source : {OnePage(), OnePage(attributes)}) {
      const Stored s = EditAndSave(dir, source, [&](TgtPDFDocument& doc) {
        TgtCustomPDFInfo info;
        info.SetSchema(scAdobePDF);
        info.SetName(u"QrTest");
        info.SetValue(c.value);
        doc.AddCustomPDFInfo(info);
      });
      EXPECT_TRUE(XmllintAccepts(dir, s.data)) << s.data;
      EXPECT_EQ(XmllintValue(dir, s.data, "QrTest"), c.read);
    }
  }
}

TEST(CustomPDFInfo, BadNamesAndValues) {
  const fs::path dir = testsupport::MakeTempDir("xmp");
  const std::string value = "a<b & 'c'";
  // Element form (in a new description), then attribute form.
  const Stored element = EditAndSave(dir, OnePage(), [&](TgtPDFDocument& doc) {
    doc.AddCustomPDFInfo(Info(scAdobePDF, "QrTest", value.c_str()));
  });
  EXPECT_TRUE(XmllintAccepts(dir, element.data)) << element.data;
  EXPECT_EQ(XmllintValue(dir, element.data, "QrTest"), value);
  const std::string attributes =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description rdf:about='' xmlns:pdf='http://ns.adobe.com/pdf/1.3/' pdf:Producer='M'/></rdf:RDF>"
      "</x:xmpmeta>";
  const Stored attribute = EditAndSave(dir, OnePage(attributes), [&](TgtPDFDocument& doc) {
    doc.AddCustomPDFInfo(Info(scAdobePDF, "QrTest", value.c_str()));
  });
  EXPECT_TRUE(XmllintAccepts(dir, attribute.data)) << attribute.data;
  EXPECT_EQ(XmllintValue(dir, attribute.data, "QrTest"), value);

  // Names that are no XML names: refused, the packet untouched.
  WriteFile(dir / "named.pdf", OnePage(attributes));
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(dir / "named.pdf"), u""));
  for (const char* name : {"", "1st", "a b", "p:q", "a<b", "-x"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(doc.AddCustomPDFInfo(Info(scAdobePDF, name, "v")), EInvalidPropertyName);
    EXPECT_EQ(doc.PDDoc()->GetXMPMetadata(), attributes);
  }
  try {
    doc.AddCustomPDFInfo(Info(scAdobePDF, "1st", "v"));
  } catch (const EInvalidPropertyName& e) {
    EXPECT_EQ(rtl::ToUtf8(e.Message()), "Invalid custom property name");
  }
  for (const char* name : {"_x", "caf\xC3\xA9", "a.b-c1"}) EXPECT_TRUE(xml::IsNCName(U(name))) << name;

  // A component without a document does nothing.
  TgtPDFDocument empty;
  EXPECT_NO_THROW(empty.AddCustomPDFInfo(Info(scAdobePDF, "N", "v")));
  EXPECT_NO_THROW(empty.SetXMLMetadata(u"<x/>"));

  WriteFile(dir / "damaged.pdf", "%PDF-1.4\nnothing here\n");
  TgtPDFDocument damaged;
  try {
    damaged.LoadFromFile(U(dir / "damaged.pdf"), u"");
    ADD_FAILURE() << "a damaged file opened";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(rtl::ToUtf8(e.Message()), "Invalid PDF Document");
  }
  EXPECT_EQ(ReadFile(dir / "damaged.pdf"), "%PDF-1.4\nnothing here\n");
}
