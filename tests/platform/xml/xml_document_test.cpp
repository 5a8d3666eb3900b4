#include "platform/xml/xml_document.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/rtl/unicode.h"
#include "tests/support/test_support.h"

using xml::NodeKind;
using xml::XmlDocument;
using xml::XmlError;
using xml::XmlNode;

namespace {

const std::string kDatasets =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\">"
    "<xfa:data><form1><name>Ann</name><!-- note --><city a=\"1\">Oslo</city></form1></xfa:data>"
    "</xfa:datasets>\n";

std::vector<std::u16string> Names(const std::vector<XmlNode>& nodes) {
  std::vector<std::u16string> names;
  for (const XmlNode& n : nodes) names.push_back(n.NodeName());
  return names;
}

XmlNode Form(const XmlDocument& doc) {
  return doc.DocumentElement().ChildNodes().at(0).ChildNodes().at(0);
}

int XmllintAccepts(const std::string& bytes) {
  auto path = testsupport::MakeTempDir("xml") / "saved.xml";
  testsupport::WriteFile(path, bytes);
  return testsupport::RunTool("timeout 60 xmllint --noout --nonet '" + path.string() + "' 2>/dev/null");
}

}  // namespace

TEST(XmlDocument, WalksNamesAttributesAndTextsInDocumentOrder) {
  XmlDocument doc;
  rtl::MemoryStream in(kDatasets);
  doc.LoadFromStream(in);
  XmlNode root = doc.DocumentElement();
  EXPECT_EQ(root.NodeName(), u"xfa:datasets");
  EXPECT_FALSE(root.Parent());
  XmlNode form = Form(doc);
  EXPECT_EQ(form.NodeName(), u"form1");
  EXPECT_EQ(form.Parent().NodeName(), u"xfa:data");
  auto children = form.ChildNodes();
  EXPECT_EQ(Names(children), (std::vector<std::u16string>{u"name", u"#comment", u"city"}));
  EXPECT_EQ(children[1].Kind(), NodeKind::Comment);
  EXPECT_EQ(children[0].Text(), u"Ann");
  EXPECT_EQ(form.Text(), u"AnnOslo");  // comments give no text
  EXPECT_EQ(children[2].Attribute(u"a"), u"1");
  EXPECT_EQ(children[2].Attribute(u"b"), std::nullopt);
  EXPECT_EQ(root.Attribute(u"xmlns:xfa"), std::nullopt);  // a declaration, not an attribute
  EXPECT_TRUE(children[0].HasChildNodes());
  EXPECT_EQ(children[0].ChildNodes()[0].Kind(), NodeKind::Text);
}

TEST(XmlDocument, EditsSurviveSaveAndReload) {
  XmlDocument doc;
  doc.LoadFromBytes(kDatasets);
  XmlNode form = Form(doc);
  auto children = form.ChildNodes();
  children[0].SetText(u"A & <B> \u00e9\u6807");
  children[2].SetAttribute(u"a", u"q\"'<&");
  children[2].SetAttribute(u"xfa:new", u"2");
  form.DeleteChild(children[1]);
  XmlNode first = form.InsertElement(0, u"zip");
  first.SetText(u"0150");
  form.InsertElement(99, u"last");
  form.DeleteChild(doc.DocumentElement());  // not a child: left alone

  std::string saved = doc.SaveToBytes();
  EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<xfa:datasets", 0), 0u) << saved;
  EXPECT_EQ(saved.substr(saved.size() - 17), "</xfa:datasets>\r\n");
  EXPECT_EQ(XmllintAccepts(saved), 0) << saved;

  XmlDocument again;
  rtl::MemoryStream in(saved);
  again.LoadFromStream(in);
  auto reread = Form(again).ChildNodes();
  EXPECT_EQ(Names(reread), (std::vector<std::u16string>{u"zip", u"name", u"city", u"last"}));
  EXPECT_EQ(reread[0].Text(), u"0150");
  EXPECT_EQ(reread[1].Text(), u"A & <B> \u00e9\u6807");
  EXPECT_EQ(reread[2].Attribute(u"a"), u"q\"'<&");
  EXPECT_EQ(reread[2].Attribute(u"xfa:new"), u"2");
  EXPECT_FALSE(reread[3].HasChildNodes());
}

TEST(XmlDocument, NewElementTakesTheDefaultNamespaceInScope) {
  XmlDocument doc;
  doc.LoadFromText(u"<r xmlns=\"urn:x\"><a/></r>");
  doc.DocumentElement().InsertElement(1, u"b");
  EXPECT_NE(doc.SaveToBytes().find("<r xmlns=\"urn:x\"><a/><b/></r>"), std::string::npos) << doc.SaveToBytes();
}

TEST(XmlDocument, BadNamesAreRefusedAndChangeNothing) {
  XmlDocument doc;
  doc.LoadFromText(u"<r><a/></r>");
  XmlNode root = doc.DocumentElement();
  for (std::u16string_view bad : {u"", u"1a", u"a b", u"a<", u"a:b:c"}) {
    EXPECT_THROW(root.InsertElement(0, bad), XmlError) << rtl::ToUtf8(bad);
    EXPECT_THROW(root.SetAttribute(bad, u"v"), XmlError) << rtl::ToUtf8(bad);
  }
  EXPECT_EQ(root.ChildNodes().size(), 1u);
  EXPECT_NE(doc.SaveToBytes().find("<r><a/></r>"), std::string::npos);
}

TEST(XmlDocument, MalformedInputRaisesAndKeepsTheTree) {
  XmlDocument doc;
  doc.LoadFromText(u"<kept/>");
  const std::string cases[] = {"", "   ", "<a>", "<a></b>", "text only", "<a/><b/>", "<a x='1' x='2'/>",
                               "<?xml version=\"1.0\"?>", "<a>&undefined;</a>", std::string("<a>\0</a>", 8)};
  for (const std::string& bad : cases) {
    try {
      doc.LoadFromBytes(bad);
      ADD_FAILURE() << "loaded: " << bad;
    } catch (const XmlError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Invalid XML: ", 0), 0u) << e.what();
    }
  }
  EXPECT_EQ(doc.DocumentElement().NodeName(), u"kept");
}

TEST(XmlDocument, DeclaredEncodingIsHonouredForBytes) {
  XmlDocument doc;
  doc.LoadFromBytes("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xE9</a>");
  EXPECT_EQ(doc.DocumentElement().Text(), u"caf\u00e9");
  EXPECT_NE(doc.SaveToBytes().find("<a>caf\xC3\xA9</a>"), std::string::npos);
}

std::string NestedEntities(int levels) {
  std::string dtd = "<!ENTITY l0 \"lol\">";
  for (int i = 1; i <= levels; ++i) {
    dtd += "<!ENTITY l" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) dtd += "&l" + std::to_string(i - 1) + ";";
    dtd += "\">";
  }
  return dtd;
}

// A hostile packet: external entities naming a local file and a network
// address, and nested entity definitions. Nothing is read and nothing
// expanded into the tree; the references stay references.
TEST(XmlDocument, EntitiesAreNeverLoadedOrExpanded) {
  auto dir = testsupport::MakeTempDir("xxe");
  testsupport::WriteFile(dir / "secret.txt", "SECRET-MARKER");
  std::string dtd = "<!DOCTYPE r [<!ENTITY ext SYSTEM \"file://" + (dir / "secret.txt").string() + "\">"
                    "<!ENTITY net SYSTEM \"http://127.0.0.1:9/x\">" + NestedEntities(3) + "]>";
  XmlDocument doc;
  doc.LoadFromBytes(dtd + "<r><a>&ext;</a><b>&l0;</b><c>&net;</c><d x=\"y\">plain</d></r>");
  XmlNode root = doc.DocumentElement();
  EXPECT_EQ(root.Text(), u"plain");
  auto kids = root.ChildNodes();
  ASSERT_EQ(kids.size(), 4u);
  EXPECT_EQ(kids[0].ChildNodes().at(0).Kind(), NodeKind::EntityReference);
  EXPECT_TRUE(kids[0].ChildNodes()[0].ChildNodes().empty());
  std::string saved = doc.SaveToBytes();
  EXPECT_EQ(saved.find("SECRET-MARKER"), std::string::npos);
  EXPECT_EQ(saved.find("<b>lol"), std::string::npos);
  EXPECT_NE(saved.find("<b>&l0;</b>"), std::string::npos) << saved;
}

// A reference to nested definitions is refused by the parser's amplification
// bound (as xmllint refuses it), quickly and in little memory, even for a
// billion characters.
TEST(XmlDocument, ExplodingEntitiesAreRefusedQuickly) {
  auto start = std::chrono::steady_clock::now();
  XmlDocument doc;
  for (int levels : {2, 9})
    EXPECT_THROW(doc.LoadFromBytes("<!DOCTYPE r [" + NestedEntities(levels) + "]><r>&l" + std::to_string(levels) +
                                   ";</r>"),
                 XmlError);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}
