// Headers, footers and fields as the DOCX reader builds them: header and
// footer references by type, title pages, inheritance between sections,
// content inside structured-document tags, references that lead nowhere;
// simple fields and fields spread over runs, with the marks Word leaves
// unbalanced.
#include <gtest/gtest.h>

#include <chrono>

#include "docs/framework/word_content.h"
#include "docs/framework/word_fields.h"
#include "docs/readers/docx/docx_parser.h"
#include "platform/rtl/unicode.h"
#include "tests/docs/readers/docx_fixture.h"
#include "tests/docs/readers/docx_loaded.h"

namespace docx_headers_fields_test {

using namespace readers;
using namespace framework;

using docxtest::Load;
using docxtest::Loaded;

// Texts in reading order, a field as {its result}.
std::string Text(const TgtDocItem* item) {
  if (auto* t = dynamic_cast<const TgtTextitem*>(item)) return rtl::ToUtf8(t->Text());
  std::string out;
  if (auto* f = dynamic_cast<const TgtField*>(item)) {
    out = "{";
    if (f->Result())
      for (const auto& run : *f->Result()) out += Text(run.get());
    return out + "}";
  }
  if (auto* c = dynamic_cast<const TgtCompositeDocItem*>(item))
    for (const auto& child : c->Items()) out += Text(child.get());
  return out;
}

std::string Text(const TgtHeaderFooterElement* e) {
  std::string out;
  for (const TgtDocItem* item : e->elements()) out += (out.empty() ? "" : "|") + Text(item);
  return out;
}

std::string R(const std::string& text) { return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>"; }
std::string P(const std::string& content) { return "<w:p>" + content + "</w:p>"; }
std::string Mark(const std::string& type) { return "<w:r><w:fldChar w:fldCharType=\"" + type + "\"/></w:r>"; }
std::string Instr(const std::string& text) {
  return "<w:r><w:instrText xml:space=\"preserve\">" + text + "</w:instrText></w:r>";
}
// A field as Word writes it: begin, instruction, separate, result, end.
std::string Field(const std::string& instr, const std::string& result) {
  return Mark("begin") + Instr(instr) + Mark("separate") + R(result) + Mark("end");
}

const std::string kNs =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
std::string Part(const std::string& root, const std::string& content) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + root + " " + kNs + ">" + content + "</" + root + ">";
}
std::string Ref(const std::string& kind, const std::string& type, const std::string& id) {
  return "<w:" + kind + "Reference " + (type.empty() ? "" : "w:type=\"" + type + "\" ") + "r:id=\"" + id + "\"/>";
}
const std::string kSettingsEvenOdd = Part("w:settings", "<w:evenAndOddHeaders/>");

TEST(DocxHeadersFooters, SlotsByTypeAndWhatTheNextSectionInherits) {
  // rId1 settings, rId2..rId6 the parts in this order.
  const std::vector<docxtest::Part> parts = {
      {"word/settings.xml", kSettingsEvenOdd},
      {"word/header1.xml", Part("w:hdr", P(R("Default")))},
      {"word/header2.xml", Part("w:hdr", P(R("First")))},
      {"word/header3.xml", Part("w:hdr", P(R("Even")))},
      // Word's page-number footer: the paragraph inside w:sdt.
      {"word/footer1.xml", Part("w:ftr", "<w:sdt><w:sdtPr/><w:sdtContent>" + P(R("Page ") + Field(" PAGE ", "1")) +
                                             "</w:sdtContent></w:sdt>")},
      // Some writers put the content element below another root.
      {"word/header4.xml", Part("w:wrapper", "<w:hdr>" + P(R("More")) + "</w:hdr>")}};
  const std::string body =
      P("<w:pPr><w:sectPr>" + Ref("header", "default", "rId2") + Ref("header", "first", "rId3") +
        Ref("header", "even", "rId4") + Ref("footer", "", "rId5") + Ref("header", "default", "rId6") +
        "<w:pgMar w:top=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:right=\"1440\" w:header=\"720\" w:footer=\"720\"/>"
        "<w:titlePg/></w:sectPr></w:pPr>" + R("one")) +
      P(R("two")) +
      "<w:sectPr><w:pgMar w:top=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:right=\"1440\" w:header=\"720\" "
      "w:footer=\"720\"/><w:titlePg w:val=\"1\"/></w:sectPr>";
  Loaded l = Load(docxtest::Docx(body, parts));
  ASSERT_EQ(l.sections.size(), 2u);
  const TgtSection& first = *l.sections[0];
  EXPECT_TRUE(first.IsTitlePage());
  EXPECT_TRUE(first.IsEvenOddHeaders());
  // Two default references append to one header.
  EXPECT_EQ(Text(first.DefaultPageHeader()), "Default|More");
  EXPECT_EQ(Text(first.FirstPageHeader()), "First");
  EXPECT_EQ(Text(first.EvenPageHeader()), "Even");
  EXPECT_EQ(Text(first.DefaultPageFooter()), "Page {1}");
  EXPECT_EQ(Text(first.FirstPageFooter()), "");
  EXPECT_EQ(first.PageMargin()->Header, 48);
  // The second section names no parts: it shows copies of the first's, and
  // its distances become those headers' and footers' heights (nothing is
  // laid out yet: 0).
  const TgtSection& second = *l.sections[1];
  EXPECT_TRUE(second.IsTitlePage());
  EXPECT_EQ(Text(second.DefaultPageHeader()), "Default|More");
  EXPECT_EQ(Text(second.FirstPageHeader()), "First");
  EXPECT_EQ(Text(second.EvenPageHeader()), "Even");
  EXPECT_EQ(Text(second.DefaultPageFooter()), "Page {1}");
  EXPECT_NE(second.DefaultPageHeader()->elements().front(), first.DefaultPageHeader()->elements().front());
  EXPECT_EQ(second.PageMargin()->Header, first.DefaultPageHeader()->Height());
  EXPECT_EQ(second.PageMargin()->Footer, first.DefaultPageFooter()->Height());
}

TEST(DocxHeadersFooters, TitlePageValues) {
  const struct {
    std::string element;
    bool titlePage;
  } cases[] = {{"<w:titlePg/>", true},           {"<w:titlePg w:val=\"true\"/>", true},
               {"<w:titlePg w:val=\"1\"/>", true}, {"<w:titlePg w:val=\"on\"/>", true},
               {"<w:titlePg w:val=\"0\"/>", false}, {"<w:titlePg w:val=\"false\"/>", false},
               {"<w:titlePg w:val=\"off\"/>", false}, {"", false}};
  for (const auto& c : cases) {
    Loaded l = Load(docxtest::Docx(P(R("x")) + "<w:sectPr>" + c.element + "</w:sectPr>"));
    EXPECT_EQ(l.sections.at(0)->IsTitlePage(), c.titlePage) << c.element;
  }
}

TEST(DocxHeadersFooters, ReferencesThatLeadNowhereAreSkipped) {
  const std::string rels =
      "<Relationship Id=\"rIdUp\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
      "header\" Target=\"../../../etc/passwd\"/>"
      "<Relationship Id=\"rIdOut\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
      "header\" Target=\"file:///etc/passwd\" TargetMode=\"External\"/>";
  const std::string body = P(R("body text")) + "<w:sectPr>" + Ref("header", "default", "rIdNone") +
                           Ref("header", "first", "rIdUp") + Ref("footer", "default", "rIdOut") +
                           "<w:headerReference w:type=\"even\"/><w:titlePg/></w:sectPr>";
  Loaded l = Load(docxtest::Docx(body, {{"word/settings.xml", kSettingsEvenOdd}}, rels));
  const TgtSection& s = *l.sections.at(0);
  for (const TgtHeaderFooterElement* e : std::initializer_list<const TgtHeaderFooterElement*>{
           s.DefaultPageHeader(), s.FirstPageHeader(), s.EvenPageHeader(), s.DefaultPageFooter()})
    EXPECT_TRUE(e->elements().empty());
  ASSERT_EQ(l.body.size(), 1u);
  EXPECT_EQ(Text(l.body[0]), "body text");
}

TEST(DocxFields, SimpleAndComplexFieldsBecomeFieldItems) {
  const struct {
    std::string name;
    std::string content;
    std::string text;  // the paragraph, fields in braces
    const std::type_info* kind;  // of the paragraph's field; null: none
    bool simple;
    bool merge;
  } cases[] = {
      {"page", R("Page ") + Field(" PAGE ", "3"), "Page {3}", &typeid(TgtPageField), false, false},
      {"numpages simple", "<w:fldSimple w:instr=\" NUMPAGES \\* MERGEFORMAT \">" + R("5") + "</w:fldSimple>", "{5}",
       &typeid(TgtNumPages), true, false},
      {"date", Field(" DATE \\@ \"yyyy\" ", "2020"), "{2020}", &typeid(TgtDateField), false, false},
      {"merge", Field(" MERGEFIELD Name ", "«Name»"), "{«Name»}", &typeid(TgtMergeField), false, true},
      // Form fields keep their results.
      {"checkbox", Field(" FORMCHECKBOX ", "\xE2\x98\x90"), "{\xE2\x98\x90}", &typeid(TgtField), false, false},
      // No result: an empty one.
      {"no result", R("a ") + Mark("begin") + Instr(" PAGE ") + Mark("end") + R("b"), "a {}b",
       &typeid(TgtPageField), false, false},
      // A table of contents shows its stored result as ordinary content.
      {"toc", Field(" TOC \\o \"1-3\" ", "Chapter 1"), "Chapter 1", nullptr, false, false},
      // Marks the paragraph does not close keep the runs as ordinary content
      // rather than losing the paragraph.
      {"begin without end", R("kept ") + Mark("begin") + Instr(" PAGE ") + R("too"), "kept too", nullptr, false,
       false},
      {"separate without end", Mark("begin") + Instr(" PAGE ") + Mark("separate") + R("7") + R(" tail"), "7 tail",
       nullptr, false, false},
      // A field inside another's instruction: no outer field; the inner one's
      // result and the outer one's are read as text.
      {"nested", Mark("begin") + Instr(" IF ") + Field(" PAGE ", "1") + Instr(" = 1 ") + Mark("separate") +
                     R("yes") + Mark("end"),
       "1yes", nullptr, false, false},
      // One inside another's result: the result read up to it stays.
      {"nested in a result", Mark("begin") + Instr(" HYPERLINK \"x\" ") + Mark("separate") + R("Title, ") +
                                 Field(" CREATEDATE ", "1/16/18") + R(", 2nd") + Mark("end"),
       "Title, 1/16/18, 2nd", nullptr, false, false},
  };
  for (const auto& c : cases) {
    Loaded l = Load(docxtest::Docx(P(c.content)));
    ASSERT_EQ(l.body.size(), 1u) << c.name;
    auto* paragraph = dynamic_cast<TgtParagraph*>(l.body[0]);
    ASSERT_TRUE(paragraph) << c.name;
    EXPECT_EQ(Text(paragraph), c.text) << c.name;
    TgtField* field = nullptr;
    for (const auto& item : paragraph->Items())
      if (auto* f = dynamic_cast<TgtField*>(item.get())) field = f;
    if (!c.kind) {
      EXPECT_FALSE(field) << c.name;
      EXPECT_EQ(l.mediator->Fields.Count(), 0) << c.name;
      continue;
    }
    ASSERT_TRUE(field) << c.name;
    EXPECT_EQ(typeid(*field), *c.kind) << c.name;
    EXPECT_EQ(field->IsSimpleField(), c.simple) << c.name;
    EXPECT_EQ(field->Parent(), paragraph) << c.name;
    EXPECT_EQ(l.mediator->Fields.GetEnumerator(), std::vector<TgtDocItem*>{field}) << c.name;
    EXPECT_EQ(l.mediator->MergeFields.Count(), c.merge ? 1 : 0) << c.name;
  }
}

TEST(DocxFields, TenThousandNestedBeginsReadPromptly) {
  std::string content = R("start ");
  for (int i = 0; i < 10000; ++i) content += Mark("begin");
  content += R("end");
  const auto t0 = std::chrono::steady_clock::now();
  Loaded l = Load(docxtest::Docx(P(content)));
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20));
  ASSERT_EQ(l.body.size(), 1u);
  EXPECT_EQ(Text(l.body[0]), "start end");
}

}  // namespace docx_headers_fields_test
