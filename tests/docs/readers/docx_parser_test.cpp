#include "docs/readers/docx/docx_parser.h"

#include <gtest/gtest.h>

#include "docs/framework/word_content.h"
#include "platform/rtl/unicode.h"
#include "tests/docs/readers/docx_fixture.h"

namespace readers {
namespace {

using namespace framework;

struct Loaded {
  std::unique_ptr<rtl::MemoryStream> stream;
  std::unique_ptr<TgtDocumentMediator> mediator;
  std::unique_ptr<TgtDOCXParser> parser;
  std::vector<TgtSection*> sections;
  std::vector<TgtDocItem*> body;
  TgtParagraph* P(size_t i) const { return dynamic_cast<TgtParagraph*>(body.at(i)); }
};

Loaded Load(const std::string& docx) {
  Loaded l;
  l.stream = std::make_unique<rtl::MemoryStream>(docx);
  l.mediator = std::make_unique<TgtDocumentMediator>(nullptr);
  l.parser = std::make_unique<TgtDOCXParser>(std::make_unique<TgtDOCXPackage>(*l.stream, tfOpened), *l.mediator);
  l.parser->GetDocumentParser()->Initialize();
  l.sections = *l.parser->GetDocumentParser()->Sections();
  l.body = l.parser->GetDocumentParser()->GetEnumerator();
  return l;
}

// Texts and breaks in reading order: "\n" a line break, "\t" a tab, "\f" a
// page break; "|" ends each direct child of the paragraph.
std::string Text(const TgtDocItem* item) {
  std::string out;
  if (auto* t = dynamic_cast<const TgtTextitem*>(item)) return rtl::ToUtf8(t->Text());
  if (auto* b = dynamic_cast<const TgtBreak*>(item))
    return b->BreakType() == btLine ? "\n" : b->BreakType() == btTab ? "\t" : b->BreakType() == btPage ? "\f" : "?";
  if (auto* c = dynamic_cast<const TgtCompositeDocItem*>(item))
    for (const auto& child : c->Items()) out += Text(child.get()) + (dynamic_cast<const TgtParagraph*>(item) ? "|" : "");
  return out;
}

std::string Para(const std::string& content, const std::string& pPr = "") {
  return "<w:p>" + (pPr.empty() ? "" : "<w:pPr>" + pPr + "</w:pPr>") + content + "</w:p>";
}
std::string WRun(const std::string& text, const std::string& rPr = "") {
  return "<w:r>" + (rPr.empty() ? "" : "<w:rPr>" + rPr + "</w:rPr>") + "<w:t xml:space=\"preserve\">" + text +
         "</w:t></w:r>";
}

TEST(DocxParser, ParagraphsRunsAndTheirProperties) {
  const std::string body =
      Para(WRun("Centred"), "<w:jc w:val=\"center\"/><w:ind w:left=\"720\" w:start=\"1440\" w:hanging=\"360\"/>"
                           "<w:spacing w:before=\"240\" w:after=\"120\" w:line=\"360\" w:lineRule=\"exact\"/>") +
      // Runs in containers go into the paragraph itself, nested smart tags
      // keep a space-only text, and the same run is not taken twice.
      Para("<w:hyperlink r:id=\"x\">" + WRun("link") + WRun(" two") + "</w:hyperlink>"
           "<w:smartTag><w:smartTag>" + WRun(" ") + "</w:smartTag></w:smartTag>" + WRun("end")) +
      Para("<mc:AlternateContent><mc:Choice Requires=\"w14\">" + WRun("choice") +
           "</mc:Choice><mc:Fallback>" + WRun("fallback") + "</mc:Fallback></mc:AlternateContent>"
           "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing/></mc:Choice>"
           "<mc:Fallback><w:r><w:t>pict</w:t></w:r></mc:Fallback></mc:AlternateContent></w:r>") +
      Para("<w:r><w:t>a&amp;lt;b&#x2013;c</w:t><w:br/><w:t>d</w:t><w:tab/><w:t>e</w:t>"
           "<w:br w:type=\"page\"/><w:br w:type=\"column\"/></w:r>") +
      Para(WRun("big", "<w:b/><w:sz w:val=\"99999999999\"/><w:i/>") + WRun("off", "<w:b w:val=\"off\"/>") +
           WRun("s21", "<w:sz w:val=\"21\"/><w:color w:val=\"FF0000\"/>") + WRun("s23", "<w:sz w:val=\"23\"/>") +
           WRun("fonts", "<w:rFonts w:ascii=\"A\" w:hAnsi=\"B\" w:eastAsia=\"C\"/><w:highlight w:val=\"none\"/>")) +
      Para(WRun("tabbed"), "<w:tabs><w:tab w:val=\"right\" w:leader=\"dot\" w:pos=\"9026\"/></w:tabs>") +
      "<w:tbl><w:tr><w:tc>" + Para(WRun("in a table")) + "</w:tc></w:tr></w:tbl>" +
      "<w:sdt><w:sdtContent>" + Para(WRun("in a tag")) + "</w:sdtContent></w:sdt>" + docxtest::A4Section();
  const Loaded l = Load(docxtest::Docx(body));
  ASSERT_EQ(l.body.size(), 7u);  // the table is not read yet

  const TgtParagraphProperties* p0 = l.P(0)->ParagraphProperties();
  EXPECT_EQ(p0->HAlignment(), haCenter);
  EXPECT_EQ(p0->LeftIndent(), 48);  // w:left wins over w:start
  EXPECT_EQ(p0->Hanging(), 24);
  EXPECT_EQ(p0->SpaceBefore(), 16);
  EXPECT_EQ(p0->SpaceAfter(), 8);
  EXPECT_EQ(p0->LineSpacing(), 360);
  EXPECT_EQ(p0->LineSpacingRule(), srExact);

  EXPECT_EQ(Text(l.P(1)), "link| two| |end|");
  for (const auto& item : l.P(1)->Items()) EXPECT_TRUE(dynamic_cast<TgtRun*>(item.get()));
  EXPECT_EQ(Text(l.P(2)), "choice|pict|");
  EXPECT_EQ(Text(l.P(3)), "a&lt;b\u2013c\nd\te\f?|");

  auto run = [&](size_t p, size_t r) { return static_cast<TgtRun*>(l.P(p)->GetItem(static_cast<int32_t>(r)))->RunProperties(); };
  // A size that is no integer ends the run's mapping: what comes after it
  // (bold, italic) is not read either.
  EXPECT_FALSE(InSet(run(4, 0)->FontStyle(), fsBold));
  EXPECT_FALSE(InSet(run(4, 0)->FontStyle(), fsItalic));
  EXPECT_EQ(run(4, 0)->FontSize(), kNotSetValue);
  EXPECT_FALSE(InSet(run(4, 1)->FontStyle(), fsBold));
  EXPECT_TRUE(run(4, 1)->ExplicitlySetVal().Contains(esvBold));
  EXPECT_EQ(run(4, 2)->FontSize(), 10);
  EXPECT_EQ(run(4, 2)->Brush()->Color, (TgtRGBColor{255, 0, 0}));
  EXPECT_EQ(run(4, 3)->FontSize(), 12);
  EXPECT_EQ(run(4, 4)->FontName(), u"B");
  EXPECT_EQ(run(4, 4)->ASCII(), u"A");
  EXPECT_EQ(run(4, 4)->ANSI(), u"B");
  EXPECT_EQ(run(4, 4)->EastAsia(), u"C");
  EXPECT_FALSE(run(4, 4)->IsHighLightColor());

  const auto& tabs = l.P(5)->ParagraphProperties()->Tabs();
  ASSERT_EQ(tabs.size(), 1u);
  EXPECT_EQ(tabs[0].Position, 602);
  EXPECT_EQ(tabs[0].TabStopValue, tsvEnd);
  EXPECT_EQ(tabs[0].LeadingChar, tscDot);
  EXPECT_EQ(Text(l.P(6)), "in a tag|");

  ASSERT_EQ(l.sections.size(), 1u);
  EXPECT_EQ(l.sections[0]->PageWidth(), 794);
  EXPECT_EQ(l.sections[0]->PageHeight(), 1123);
  EXPECT_EQ(l.sections[0]->PageMargin()->Left, 96);
  EXPECT_EQ(l.sections[0]->PageMargin()->Header, 47);
}

TEST(DocxParser, SectionsStylesAndSettings) {
  const std::string styles =
      "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"24\"/></w:rPr></w:rPrDefault></w:docDefaults>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
      "<w:rPr><w:b/></w:rPr></w:style><w:style w:styleId=\"NoType\"/></w:styles>";
  const std::string settings =
      "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      "<w:zoom w:percent=\"120\"/><w:defaultTabStop w:val=\"720\"/><w:evenAndOddHeaders w:val=\"1\"/></w:settings>";
  const std::string body = Para(WRun("one"), "<w:sectPr><w:type w:val=\"continuous\"/>"
                                            "<w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/></w:sectPr>") +
                           Para(WRun("two"), "<w:pStyle w:val=\"Heading1\"/>") + docxtest::A4Section();
  const Loaded l = Load(docxtest::Docx(body, {{"word/styles.xml", styles}, {"word/settings.xml", settings}}));
  ASSERT_EQ(l.sections.size(), 2u);
  EXPECT_EQ(l.sections[0]->SectionType(), stContinuous);
  EXPECT_EQ(l.sections[0]->Orientation(), oLandscape);
  EXPECT_EQ(l.sections[0]->PageWidth(), 1123);
  EXPECT_TRUE(l.sections[0]->IsEvenOddHeaders());
  EXPECT_EQ(l.sections[1]->PageWidth(), 794);
  ASSERT_EQ(l.body.size(), 2u);
  EXPECT_TRUE(l.P(0)->ContainsSection());
  EXPECT_FALSE(l.P(1)->ContainsSection());

  EXPECT_EQ(l.mediator->DefaultTabStop(), 48);  // twips in the part, pixels in the mediator
  EXPECT_TRUE(l.mediator->EvenOddHeaders());
  EXPECT_EQ(l.mediator->WordStyles().DocDefaultRunProperty()->FontSize(), 12);
  EXPECT_TRUE(l.mediator->WordStyles().StyleExists(u"Heading1"));
  EXPECT_FALSE(l.mediator->WordStyles().StyleExists(u"NoType"));
  // Resolved at once: the style's bold reaches the run.
  auto* run = static_cast<TgtRun*>(l.P(1)->GetItem(0));
  EXPECT_TRUE(InSet(run->FinalRunProperties()->FontStyle(), fsBold));
}

TEST(DocxParser, OddButReadablePackages) {
  {
    // Another prefix bound to WordprocessingML; no section at all.
    const std::string doc =
        "<ns0:document xmlns:ns0=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><ns0:body>"
        "<ns0:p><ns0:r><ns0:t>prefixed</ns0:t></ns0:r></ns0:p></ns0:body></ns0:document>";
    const std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
        "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/></Relationships>";
    const Loaded l = Load(docxtest::Zip({{"_rels/.rels", rels}, {"word/document.xml", doc}}));
    ASSERT_EQ(l.body.size(), 1u);
    EXPECT_EQ(Text(l.P(0)), "prefixed|");
    ASSERT_EQ(l.sections.size(), 1u);
    EXPECT_EQ(l.sections[0]->PageWidth(), 816);  // the model's default
  }
  {
    // 100,000 nested containers around a run are walked without recursion.
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<w:ins>";
    deep += WRun("deep");
    for (int i = 0; i < 100000; ++i) deep += "</w:ins>";
    const Loaded l = Load(docxtest::Docx(Para(deep)));
    ASSERT_EQ(l.body.size(), 1u);
    EXPECT_EQ(Text(l.P(0)), "deep|");
  }
  {
    // Runs nested in runs past the depth limit end the load clearly.
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += "<w:r><w:sdt>";
    for (int i = 0; i < 300; ++i) deep += "</w:sdt></w:r>";
    EXPECT_THROW(Load(docxtest::Docx(Para(deep))), EDOCXNestingError);
  }
}

}  // namespace
}  // namespace readers
