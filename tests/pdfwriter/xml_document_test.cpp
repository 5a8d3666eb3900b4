#include "pdfwriter/xml_document.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

namespace pdfwriter {
namespace {

std::string U8(const std::u16string& s) { return rtl::ToUtf8(s); }

std::unique_ptr<TXmlSimpleDocument> Load(const std::string& bytes, TXmlOptions options = {doNodeAutoIndent, doWriteBOM},
                                         int bufferSize = 4096) {
  auto doc = std::make_unique<TXmlSimpleDocument>();
  doc->SetOptions(options);
  rtl::MemoryStream stream(bytes);
  doc->LoadFromStream(stream, bufferSize);
  return doc;
}

std::string Saved(TXmlSimpleDocument& doc) {
  rtl::MemoryStream out;
  doc.SaveToStream(out);
  return out.Bytes();
}

struct ParseCase {
  const char* name;
  std::string input;
  TXmlOptions options;
  std::function<void(TXmlSimpleDocument&)> check;
};

TEST(XmlDocument, ForgivingParserAndWriterCases) {
  const TXmlOptions plain{doNodeAutoIndent, doWriteBOM};
  const TXmlOptions compact{doCompact};
  const ParseCase cases[] = {
      {"unquoted values keep the first attribute, empty, and lose the rest", "<a x=1 y=2/>", compact,
       [](TXmlSimpleDocument& d) {
         TXmlNode* a = d.DocumentElement();
         ASSERT_NE(a, nullptr);
         ASSERT_EQ(a->AttributeList().Count(), 1);
         EXPECT_EQ(U8(a->AttributeList().Get(0).Name()), "x");
         EXPECT_EQ(a->AttributeList().Get(0).AttributeType(), atValue);
         EXPECT_EQ(a->AttributeList().Get(0).Value(), u"");
         EXPECT_EQ(Saved(d), "<a x=\"\"/>");
       }},
      {"a bare attribute is written back bare", "<a b c='1'/>", compact,
       [](TXmlSimpleDocument& d) {
         EXPECT_EQ(d.DocumentElement()->AttributeList().Get(0).AttributeType(), atSingle);
         EXPECT_EQ(U8(d.DocumentElement()->Attribute(u"c")), "1");
         EXPECT_EQ(Saved(d), "<a b c=\"1\"/>");
       }},
      {"entities: element text unescaped and escaped again; text after a child kept as read",
       "<r q=\"&quot;x&apos;\"><a>1 &lt; 2 &amp;#65;</a><b/>tail &amp; more</r>", compact,
       [](TXmlSimpleDocument& d) {
         TXmlNode* r = d.DocumentElement();
         EXPECT_EQ(U8(r->Attribute(u"q")), "\"x'");
         EXPECT_EQ(U8(r->FirstChild()->Text()), "1 < 2 &#65;");  // no character references
         ASSERT_EQ(r->ChildNodes().Count(), 3);
         EXPECT_EQ(r->ChildNodes().Get(2)->NodeType(), ntText);
         EXPECT_EQ(U8(r->ChildNodes().Get(2)->Text()), "tail &amp; more");
         EXPECT_EQ(Saved(d), "<r q=\"&quot;x'\"><a>1 &lt; 2 &amp;#65;</a><b/>tail &amp; more</r>");
       }},
      {"whitespace between elements is dropped", "<r>\n  <a/>\n\t<b/>\r\n</r>", plain,
       [](TXmlSimpleDocument& d) {
         EXPECT_EQ(d.DocumentElement()->ChildNodes().Count(), 2);
         EXPECT_EQ(d.DocumentElement()->Text(), u"");
       }},
      {"whitespace kept when asked", "<r>\n  <a/>\n\t<b/>\r\n</r>", TXmlOptions{doPreserveWhiteSpace},
       [](TXmlSimpleDocument& d) {
         EXPECT_EQ(U8(d.DocumentElement()->Text()), "\n  ");
         EXPECT_EQ(d.DocumentElement()->ChildNodes().Count(), 4);  // a, text, b, text
       }},
      {"a lower-case doctype is an open element with bare attributes", "<!doctype html><p>x</p>", plain,
       [](TXmlSimpleDocument& d) {
         TXmlNode* e = d.ChildNodes().Get(0);
         EXPECT_EQ(U8(e->Name()), "!doctype");
         EXPECT_EQ(e->AttributeList().Get(0).AttributeType(), atSingle);
         EXPECT_EQ(U8(e->AttributeList().Get(0).Name()), "html");
         EXPECT_EQ(U8(e->FirstChild()->Name()), "p");
         EXPECT_EQ(d.DocumentElement(), nullptr);  // a "!" tag never becomes the document element
       }},
      {"declaration, comment, doctype, CDATA and processing instruction",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!-- c --><!DOCTYPE r [<!ENTITY e \"v\">]>"
       "<r><![CDATA[<raw>]]><?pi some data?></r>",
       compact,
       [](TXmlSimpleDocument& d) {
         ASSERT_NE(d.Header(), nullptr);
         EXPECT_EQ(U8(d.Encoding()), "ISO-8859-1");
         EXPECT_EQ(d.ChildNodes().Get(1)->NodeType(), ntComment);
         EXPECT_EQ(U8(d.ChildNodes().Get(2)->Text()), " r [<!ENTITY e \"v\">]");
         TXmlNode* r = d.DocumentElement();
         EXPECT_EQ(U8(r->FirstChild()->Text()), "<raw>");
         EXPECT_EQ(U8(r->LastChild()->Text()), "pi some data");
         EXPECT_EQ(r->LastChild()->NodeType(), ntProcessingInstr);
       }},
      {"unbalanced and unterminated input climbs to the root", "</x></y><a><b>text", plain,
       [](TXmlSimpleDocument& d) {
         // The document element is only known once its closing tag is read.
         EXPECT_EQ(d.DocumentElement(), nullptr);
         ASSERT_EQ(d.ChildNodes().Count(), 1);
         EXPECT_EQ(U8(d.ChildNodes().Get(0)->Name()), "a");
         EXPECT_EQ(U8(d.ChildNodes().Get(0)->FirstChild()->Text()), "text");
       }},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The small buffer cuts stop texts and characters across reads.
    for (int buffer : {4096, 1}) {
      auto doc = Load(c.input, c.options, buffer);
      c.check(*doc);
    }
  }
}

TEST(XmlDocument, NewDocumentSavesBomDeclarationAndIndentedTree) {
  TXmlSimpleDocument doc;
  TXmlNode* root = doc.AddChild(u"root");
  root->AddChild(u"child")->SetText(u"a < b 'c'");
  root->AddChild(u"empty")->AddChild(u"inner")->SetAttribute(u"k", u"\"v\"");
  EXPECT_EQ(Saved(doc),
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<root>\r\n  <child>a &lt; b &apos;c&apos;</child>"
            "\r\n  <empty>\r\n    <inner k=\"&quot;v&quot;\"/>\r\n  </empty>\r\n</root>");
  // Saved without its BOM and loaded again, the tree is the same.
  const std::u16string text = doc.Text();
  TXmlSimpleDocument again;
  again.SetText(text);
  EXPECT_EQ(again.Text(), text);
  EXPECT_EQ(U8(again.DocumentElement()->FirstChild()->Text()), "a < b 'c'");
}

TEST(XmlDocument, EncodingsOnLoadAndSave) {
  // A declared non-UTF-8 encoding saves in the ANSI code page without BOM,
  // and governs the next load into the same document.
  TXmlSimpleDocument doc;
  doc.SetText(u"<?xml version=\"1.0\" encoding=\"windows-1252\"?><t>\u00e9</t>");
  EXPECT_EQ(U8(doc.DocumentElement()->Text()), "\u00e9");
  EXPECT_EQ(Saved(doc), "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<t>\xE9</t>");
  rtl::MemoryStream latin("<t>\xE9</t>");
  doc.LoadFromStream(latin, 4096);
  EXPECT_EQ(U8(doc.DocumentElement()->Text()), "\u00e9");
  EXPECT_EQ(doc.Header(), nullptr);
  EXPECT_EQ(doc.Encoding(), u"");
  // Without a header a UTF-16 BOM is detected.
  rtl::MemoryStream utf16(std::string("\xFF\xFE<\0t\0>\0\xE9\0<\0/\0t\0>\0", 18));
  doc.LoadFromStream(utf16, 4096);
  EXPECT_EQ(U8(doc.DocumentElement()->Text()), "\u00e9");
}

TEST(XmlDocument, SearchesCompareNamesByOption) {
  auto doc = Load("<Invoice><Line ID=\"A1\"/><line id=\"b2\"/></Invoice>");
  TXmlNode* invoice = doc->DocumentElement();
  EXPECT_EQ(invoice->Find(u"LINE"), nullptr);
  EXPECT_EQ(invoice->Find(u"line", u"ID"), nullptr);
  EXPECT_EQ(invoice->FindNodes(u"Line")->Count(), 1);
  doc->SetOptions({doCaseInsensitive});
  EXPECT_EQ(invoice->Find(u"LINE"), invoice->ChildNodes().Get(0));
  EXPECT_EQ(invoice->Find(u"line", u"id", u"B2"), invoice->ChildNodes().Get(1));
  auto all = invoice->FindNodes(u"LINE");
  EXPECT_EQ(all->Count(), 2);
  all.reset();  // does not free the nodes
  EXPECT_EQ(invoice->ChildNodes().Count(), 2);
  EXPECT_EQ(invoice->LastChild()->PreviousSibling(), invoice->FirstChild());
  EXPECT_EQ(invoice->LastChild()->NextSibling(), nullptr);
  EXPECT_THROW(invoice->FirstChild()->FirstChild(), rtl::ListError);
}

TEST(XmlDocument, DeepNestingLoadsWritesAndFreesWithoutRecursion) {
  constexpr int kDepth = 100000;
  std::string text;
  for (int i = 0; i < kDepth; ++i) text += "<a>";
  text += "x";
  for (int i = 0; i < kDepth; ++i) text += "</a>";
  auto doc = Load(text, {doCompact});
  EXPECT_EQ(Saved(*doc), text);
  doc.reset();
}

}  // namespace
}  // namespace pdfwriter
