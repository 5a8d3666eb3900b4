// The XFA packets: the tree operations on hand-made template and datasets
// packets, the write-back judged by xmllint and qpdf, field kinds made from
// XFA nodes, and packets that are malformed or hostile.
#include <gtest/gtest.h>

#include <filesystem>

#include "pdf/core/pd_stream.h"
#include "pdf/interactive/form_fields.h"
#include "pdf/interactive/xfa_document.h"
#include "tests/pdf/interactive/interactive_fixture.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;
using interactivefixture::MemDoc;
using interactivefixture::Q;
using interactivefixture::ThreePages;

const std::string kTemplate =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<template xmlns=\"http://www.xfa.org/schema/xfa-template/3.0/\"><subform name=\"form1\">"
    "<field name=\"f\"><ui><textEdit/></ui></field><field name=\"f\"/>"
    "<field name=\"g\"><field name=\"f\"/></field>"
    "<exclGroup name=\"grp\" access=\"open\"/><subform name=\"inner\"><field name=\"f\"/></subform>"
    "</subform></template>\n";
const std::string kDatasets =
    "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data><form1>"
    "<name>Ann</name><city>Oslo</city></form1></xfa:data></xfa:datasets>";

struct Packets {
  rtl::MemoryStream datasets, tmpl;
  Packets(const std::string& d, const std::string& t) : datasets(d), tmpl(t) {}
};

std::unique_ptr<TgtPDXFADocument> Make(TgtPDDocument* doc, const std::string& d = kDatasets,
                                       const std::string& t = kTemplate) {
  Packets p(d, t);
  return std::make_unique<TgtPDXFADocument>(doc, doc ? doc->Catalog() : nullptr, p.datasets, p.tmpl);
}

std::string Saved(const xml::XmlDocument& d) { return d.SaveToBytes(); }

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(XFADocument, TreeOperationsWalkDepthFirstAndStopPerLevel) {
  auto x = Make(nullptr);
  EXPECT_EQ(x->GetNodeValue(x->DataRootNode(), u"name"), u"Ann") << "three levels below the root";
  EXPECT_EQ(x->GetNodeValue(x->DataRootNode(), u"nothing"), u"");

  // Only the first "f" of the subform's level goes, which ends that level:
  // the "f" inside field "g" and the one in the inner subform stay.
  x->DeleteNodeInTemplate(x->TempRootNode(), u"f");
  const std::string t = Saved(x->TemplateDoc());
  EXPECT_EQ(Count(t, "<field name=\"f\""), 3u) << t;
  EXPECT_EQ(t.find("<textEdit/>"), std::string::npos) << "the first one went";
  EXPECT_NE(t.find("<subform name=\"inner\"><field name=\"f\"/></subform>"), std::string::npos) << t;

  x->SetNodeName(x->TempRootNode(), u"grp", u"group2");
  x->SetAttributes(x->TempRootNode(), u"access", u"open", u"readOnly");
  EXPECT_NE(Saved(x->TemplateDoc()).find("<exclGroup name=\"group2\" access=\"readOnly\"/>"), std::string::npos);

  x->SetNodeValue(x->DataRootNode(), u"city", u"Bergen");
  x->UpdateNodeAt(x->DataRootNode(), u"name", u"fullName", u"Ann Lee");
  x->DeleteNodeInDataSets(x->DataRootNode(), u"nothing");
  EXPECT_NE(Saved(x->DataSetDoc()).find("<form1><fullName>Ann Lee</fullName><city>Bergen</city></form1>"),
            std::string::npos)
      << Saved(x->DataSetDoc());
  x->DeleteNodeInDataSets(x->DataRootNode(), u"city");
  EXPECT_EQ(x->GetNodeValue(x->DataRootNode(), u"city"), u"");
}

TEST(XFADocument, FieldKindsFromXFANodes) {
  struct Case {
    const char* ui;
    int type;  // -1: no field
  };
  const Case cases[] = {
      {"<button/>", ftButton},
      {"<checkButton shape=\"square\"/>", ftCheckBox},
      {"<checkButton shape=\"round\"/>", ftRadio},
      {"<checkButton/>", -1},
      {"<choiceList open=\"onEntry\"/>", ftComboBox},
      {"<choiceList open=\"always\"/>", ftListBox},
      {"<choiceList open=\"userControl\"/>", -1},
      {"<textEdit/>", ftText},
      {"<passwordEdit/>", -1},
      {"<textEdit/><button/>", ftButton},  // the last match decides
  };
  for (const Case& c : cases) {
    xml::XmlDocument d;
    d.LoadFromBytes(std::string("<field name=\"n\"><ui>") + c.ui + "</ui></field>");
    TgtFormFieldVals vals;
    vals.FieldName = u"n";
    auto f = TgtPDFormField::MakeFormField(d.DocumentElement(), vals);
    if (c.type < 0) {
      EXPECT_FALSE(f) << c.ui;
      continue;
    }
    ASSERT_TRUE(f) << c.ui;
    EXPECT_EQ(f->FormFieldType(), c.type) << c.ui;
    EXPECT_EQ(f->BaseObject(), nullptr);
    EXPECT_EQ(f->FieldVals().FieldName, u"n");
  }
}

// A document whose form names "datasets" twice.
std::vector<std::string> XFAObjects() {
  return ThreePages({"<< /Fields [] /XFA [(preamble) 7 0 R (template) 8 0 R (datasets) 9 0 R (datasets) 10 0 R] >>",
                     pagefixture::Stream("", "<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\">"),
                     pagefixture::Stream("", kTemplate), pagefixture::Stream("", kDatasets),
                     pagefixture::Stream("", kDatasets)},
                    "/AcroForm 6 0 R");
}

std::string StreamBytes(TgtPDBaseObject* o) {
  auto* s = static_cast<TgtPDStream*>(o);
  std::string out;
  s->Reset();
  uint8_t buf[4096];
  for (uint32_t got; (got = s->Read(buf, sizeof buf)) > 0;) out.append(reinterpret_cast<char*>(buf), got);
  return out;
}

TEST(XFADocument, UpdateWritesBothPacketsAsNewStreams) {
  if (testsupport::RunTool("timeout 20 qpdf --version") != 0) GTEST_SKIP() << "no qpdf";
  const fs::path dir = testsupport::MakeTempDir("xfa");
  {
    MemDoc m(XFAObjects());
    auto x = Make(&m.doc);
    x->SetNodeValue(x->DataRootNode(), u"name", u"Bo");
    x->Update();
    auto* xfa = static_cast<TgtPDArray*>(
        static_cast<TgtPDDictionary*>(m.doc.Catalog()->Dictionary()->LookUp("AcroForm"))->LookUp("XFA"));
    EXPECT_GT(xfa->GetRefObj(3)->GetObjNumber(), 10) << interactivefixture::Text(xfa);
    TgtPDSaveFlags flags;
    flags.Full = true;
    m.doc.SaveDocument(rtl::FromUtf8((dir / "out.pdf").string()), flags);
  }
  EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --check " + Q(dir / "out.pdf")), 0);
  TgtPDDocument again;
  again.LoadDocument(rtl::FromUtf8((dir / "out.pdf").string()));
  auto* form = static_cast<TgtPDDictionary*>(again.Catalog()->Dictionary()->LookUp("AcroForm"));
  auto* xfa = static_cast<TgtPDArray*>(form->LookUp("XFA"));
  ASSERT_EQ(xfa->GetLength(), 8);
  // The writer renumbers objects: the packets are told apart by content.
  EXPECT_EQ(StreamBytes(xfa->Get(1)).rfind("<xdp:xdp", 0), 0u) << "other packets stay";
  struct Packet {
    int index;
    const char* root;
  };
  for (const Packet& p : {Packet{3, "<template"}, Packet{5, "<xfa:datasets"}, Packet{7, "<xfa:datasets"}}) {
    const std::string body = StreamBytes(xfa->Get(p.index));
    EXPECT_EQ(body.rfind(p.root, 0), 0u) << body;
    EXPECT_EQ(body.back(), '>') << "no byte lost at the end";
    testsupport::WriteFile(dir / "packet.xml", body);
    EXPECT_EQ(testsupport::RunTool("timeout 20 xmllint --noout " + Q(dir / "packet.xml")), 0) << body;
  }
  EXPECT_NE(StreamBytes(xfa->Get(5)).find("<name>Bo</name>"), std::string::npos);
  EXPECT_NE(StreamBytes(xfa->Get(7)).find("<name>Bo</name>"), std::string::npos) << "both datasets replaced";
}

TEST(XFADocument, PacketBodySkipsTheLineBreaksActuallyWritten) {
  const std::pair<std::string, std::string> cases[] = {
      {"<?xml version=\"1.0\"?>\r\n<a/>\r\n", "<a/>"},
      {"<?xml version=\"1.0\"?>\n<a/>\n", "<a/>"},
      {"<?xml version=\"1.0\"?><a/>", "<a/>"},
      {"<?xml version=\"1.0\"?>\n<a>\n</a>\n\n", "<a>\n</a>\n"},
  };
  for (const auto& [saved, body] : cases) EXPECT_EQ(TgtPDXFADocument::PacketBody(saved), body) << saved;
}

TEST(XFADocument, BadPacketsRaiseOrStayInert) {
  if (testsupport::RunTool("timeout 20 qpdf --version") != 0) GTEST_SKIP() << "no qpdf";
  const fs::path dir = testsupport::MakeTempDir("xfa-bad");
  {
    MemDoc m(XFAObjects());
    EXPECT_THROW(Make(&m.doc, "<xfa:datasets><unclosed>"), xml::XmlError);
    EXPECT_THROW(Make(&m.doc, kDatasets, ""), xml::XmlError);
    TgtPDSaveFlags flags;
    flags.Full = true;
    m.doc.SaveDocument(rtl::FromUtf8((dir / "out.pdf").string()), flags);
  }
  EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --check " + Q(dir / "out.pdf")), 0);

  // An external entity and nested entity definitions: nothing fetched,
  // nothing expanded.
  const std::string hostile =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE d [<!ENTITY ext SYSTEM \"file:///etc/passwd\">"
      "<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
      "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>\n"
      "<d><name>&ext;</name><big>&f;&f;&f;&f;</big></d>";
  try {
    auto x = Make(nullptr, hostile);
    EXPECT_EQ(x->GetNodeValue(x->DataRootNode(), u"name").find(u"root:"), std::u16string::npos);
    EXPECT_LT(x->GetNodeValue(x->DataRootNode(), u"big").size(), 1000u);
    EXPECT_LT(Saved(x->DataSetDoc()).size(), 10000u);
  } catch (const xml::XmlError&) {
    // Refusing the packet is as good.
  }
}

}  // namespace
