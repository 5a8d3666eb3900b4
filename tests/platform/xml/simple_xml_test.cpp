#include "platform/xml/simple_xml.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

namespace xml {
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

TEST(SimpleXml, ForgivingParserAndWriterCases) {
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

TEST(SimpleXml, NewDocumentSavesBomDeclarationAndIndentedTree) {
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

TEST(SimpleXml, EncodingsOnLoadAndSave) {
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

TEST(SimpleXml, SearchesCompareNamesByOption) {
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

TEST(SimpleXml, DeepNestingLoadsWritesAndFreesWithoutRecursion) {
  constexpr int kDepth = 100000;
  std::string text;
  for (int i = 0; i < kDepth; ++i) text += "<a>";
  text += "x";
  for (int i = 0; i < kDepth; ++i) text += "</a>";
  auto doc = Load(text, {doCompact});
  EXPECT_EQ(Saved(*doc), text);
  doc.reset();
}


// The readers' mends: each row loads with doReaderMends and checks the
// document element's first child (or the element itself).
TEST(SimpleXml, ReaderMendsCases) {
  const TXmlOptions mends{doNodeAutoIndent, doWriteBOM, doReaderMends};
  struct Case {
    const char* what;
    std::string xml;
    std::function<void(TXmlSimpleDocument&)> check;
  };
  const Case cases[] = {
      {"entities in one pass", "<r><t>&amp;lt; &#x2013;&#8212;&#x1F600; &bogus; &#xD800; a&b</t></r>",
       [](TXmlSimpleDocument& d) {
         EXPECT_EQ(d.DocumentElement()->FirstChild()->Text(), u"&lt; \u2013\u2014\U0001F600 &bogus; &#xD800; a&b");
       }},
      {"attribute values too", "<r a=\"&amp;quot;&#65;\"/>",
       [](TXmlSimpleDocument& d) { EXPECT_EQ(d.DocumentElement()->Attribute(u"a"), u"&quot;A"); }},
      {"names end at any white space", "<r\n\tw:val=\"1\"\r\nb='2'/>",
       [](TXmlSimpleDocument& d) {
         EXPECT_EQ(d.DocumentElement()->Name(), u"r");
         EXPECT_EQ(d.DocumentElement()->Attribute(u"w:val"), u"1");
         EXPECT_EQ(d.DocumentElement()->Attribute(u"b"), u"2");
       }},
      {"a quoted > does not end the tag", "<r a=\"x>y\" b='>'><c/></r>",
       [](TXmlSimpleDocument& d) {
         EXPECT_EQ(d.DocumentElement()->Attribute(u"a"), u"x>y");
         EXPECT_EQ(d.DocumentElement()->Attribute(u"b"), u">");
         EXPECT_EQ(d.DocumentElement()->FirstChild()->Name(), u"c");
       }},
      {"space kept under xml:space", "<r><t xml:space=\"preserve\"> </t><t>  </t></r>",
       [](TXmlSimpleDocument& d) {
         EXPECT_EQ(d.DocumentElement()->ChildNodes().Get(0)->Text(), u" ");
         EXPECT_EQ(d.DocumentElement()->ChildNodes().Get(1)->Text(), u"");
       }},
      {"UTF-16 with its BOM", std::string("\xFF\xFE<\0r\0>\0\x13 <\0/\0r\0>\0", 16),
       [](TXmlSimpleDocument& d) {
         ASSERT_TRUE(d.DocumentElement());
         EXPECT_EQ(d.DocumentElement()->Text(), u"\u2013");
       }},
      {"prefixes renamed to the usual ones, in scope",
       "<ns0:document xmlns:ns0=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
       "xmlns:x=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
       "<ns0:p x:id=\"7\" ns0:rsid=\"1\"/>"
       "<ns0:q xmlns:ns0=\"urn:other\"><ns0:p/></ns0:q>"
       "<p xmlns=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><r/></p><ns0:z/></ns0:document>",
       [](TXmlSimpleDocument& d) {
         TXmlNode* e = d.DocumentElement();
         EXPECT_EQ(e->Name(), u"w:document");
         const TXmlNodeList& c = e->ChildNodes();
         EXPECT_EQ(c.Get(0)->Name(), u"w:p");
         EXPECT_EQ(c.Get(0)->Attribute(u"r:id"), u"7");
         EXPECT_EQ(c.Get(0)->Attribute(u"w:rsid"), u"1");
         EXPECT_EQ(c.Get(1)->Name(), u"ns0:q");
         EXPECT_EQ(c.Get(1)->FirstChild()->Name(), u"ns0:p");
         EXPECT_EQ(c.Get(2)->Name(), u"w:p");
         EXPECT_EQ(c.Get(2)->FirstChild()->Name(), u"w:r");
         EXPECT_EQ(c.Get(3)->Name(), u"w:z");
       }},
      {"a DOCTYPE stays text, its entity unexpanded",
       "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><r>&e;</r>",
       [](TXmlSimpleDocument& d) {
         EXPECT_EQ(d.DocumentElement()->Text(), u"&e;");
         EXPECT_EQ(d.ChildNodes().Get(0)->NodeType(), ntDocType);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = Load(c.xml, mends, 128);
    ASSERT_TRUE(doc->DocumentElement());
    c.check(*doc);
  }
  // Without the option the writer's documents read as they always did.
  auto plain = Load("<r a=\"x>y\">&amp;lt;&#65;</r>");
  EXPECT_EQ(plain->DocumentElement()->Attribute(u"a"), u"x");
}

TEST(SimpleXml, StreamReaderReadsLinesCharactersAndRest) {
  EXPECT_THROW(TgtStreamReader(nullptr), ArgumentError);
  rtl::MemoryStream none;
  try {
    TgtStreamReader reader(&none, std::nullopt);
    FAIL();
  } catch (const ArgumentError& e) {
    EXPECT_EQ(e.Message(), u"Invalid Encoding");
  }
  // A long first line crosses several 128-byte fills; "\u00e9" is split at one.
  std::string text = "\xEF\xBB\xBF" + std::string(126, 'a') + "\xC3\xA9" + "b\r\nc\rd\ne";
  rtl::MemoryStream stream(text);
  TgtStreamReader reader(&stream, rtl::TextEncoding::Utf8, true, 10);
  EXPECT_EQ(reader.Peek(), u'a');
  EXPECT_EQ(reader.ReadLine(), std::u16string(126, u'a') + u"\u00e9b");
  EXPECT_EQ(reader.Read(), u'c');
  EXPECT_EQ(reader.ReadLine(), u"");
  EXPECT_EQ(reader.ReadLine(), u"d");
  EXPECT_EQ(reader.ReadToEnd(), u"e");
  EXPECT_EQ(reader.Peek(), -1);
  EXPECT_FALSE(reader.ReadLine().has_value());
  EXPECT_TRUE(reader.EndOfStream());
}

}  // namespace
}  // namespace xml
