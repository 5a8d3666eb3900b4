#include "docs/readers/docx/docx_parser.h"

#include <gtest/gtest.h>

#include <chrono>

#include "docs/framework/word_content.h"
#include "docs/framework/word_style.h"
#include "docs/framework/word_tables.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/docs/readers/docx_fixture.h"
#include "tests/docs/readers/docx_loaded.h"

namespace readers {
namespace {

using namespace framework;

using docxtest::Load;
using docxtest::Loaded;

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
  ASSERT_EQ(l.body.size(), 8u);
  EXPECT_TRUE(dynamic_cast<TgtTable*>(l.body[6]));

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
  EXPECT_EQ(Text(l.P(7)), "in a tag|");

  ASSERT_EQ(l.sections.size(), 1u);
  EXPECT_EQ(l.sections[0]->PageWidth(), 794);
  EXPECT_EQ(l.sections[0]->PageHeight(), 1123);
  EXPECT_EQ(l.sections[0]->PageMargin()->Left, 96);
  EXPECT_EQ(l.sections[0]->PageMargin()->Header, 47);
}

TEST(DocxParser, TablesRowsCellsAndTheirProperties) {
  const std::string tc0 =
      "<w:tc><w:tcPr><w:tcW w:w=\"2880\" w:type=\"dxa\"/><w:vMerge w:val=\"restart\"/>"
      "<w:tcMar><w:left w:w=\"144\"/><w:top w:w=\"72\"/></w:tcMar><w:vAlign w:val=\"center\"/>"
      "<w:shd w:val=\"pct25\" w:color=\"FF0000\" w:fill=\"FFFFFF\"/>"
      "<w:tcBorders><w:top w:val=\"single\" w:sz=\"12\" w:color=\"00FF00\"/>"
      "<w:bottom w:val=\"none\" w:sz=\"12\"/></w:tcBorders></w:tcPr>" +
      Para(WRun("first")) + "<w:tbl><w:tr><w:tc>" + Para(WRun("nested")) + "</w:tc></w:tr></w:tbl>" +
      Para(WRun("last")) + "</w:tc>";
  const std::string tc1 = "<w:tc><w:tcPr><w:tcW w:w=\"2500\" w:type=\"pct\"/><w:gridSpan w:val=\"2\"/>"
                          "<w:vMerge/><w:tcMar><w:right w:w=\"288\"/></w:tcMar></w:tcPr>" + Para(WRun("x")) + "</w:tc>";
  const std::string tbl =
      "<w:tbl><w:tblPr><w:jc w:val=\"center\"/><w:tblInd w:w=\"720\"/>"
      "<w:tblBorders><w:top w:val=\"single\" w:sz=\"4\" w:color=\"auto\" w:space=\"3\" w:shadow=\"1\"/>"
      "<w:insideH w:val=\"single\" w:sz=\"4\" w:color=\"112233\"/></w:tblBorders>"
      "<w:tblLook w:firstRow=\"1\" w:lastRow=\"0\" w:noHBand=\"1\"/>"
      "<w:tblCellMar><w:left w:w=\"108\"/><w:bottom w:w=\"15\"/></w:tblCellMar></w:tblPr>"
      "<w:tr><w:trPr><w:trHeight w:val=\"360\" w:hRule=\"exact\"/><w:tblHeader/><w:cantSplit/>"
      "<w:gridBefore w:val=\"1\"/><w:cnfStyle w:firstRow=\"1\" w:oddHBand=\"true\" w:lastRow=\"0\"/></w:trPr>" +
      tc0 + tc1 + "</w:tr><w:tr><w:trPr><w:trHeight w:val=\"720\"/></w:trPr>" + tc0 + "</w:tr>"
      // A row and a cell inside content controls are read as well.
      "<w:sdt><w:sdtContent><w:tr><w:sdt><w:sdtContent>" + tc1 + "</w:sdtContent></w:sdt></w:tr></w:sdtContent></w:sdt>"
      "</w:tbl>";
  const Loaded l = Load(docxtest::Docx(tbl + docxtest::A4Section()));
  ASSERT_EQ(l.body.size(), 1u);
  auto* table = dynamic_cast<TgtTable*>(l.body[0]);
  ASSERT_TRUE(table);
  auto* tag = dynamic_cast<TgtTableTag*>(table->Tag());
  ASSERT_TRUE(tag);
  EXPECT_EQ(tag->HeaderRowIndices(), (std::vector<int32_t>{0}));
  // No grid: the first row's cell widths as their properties hold them.
  EXPECT_EQ(table->GridColumnWidths(), (std::vector<int32_t>{192, 2500}));

  const TgtTableProperties& tp = *table->TableProperties();
  EXPECT_EQ(tp.TableAlignment(), haCenter);
  EXPECT_EQ(tp.Indent(), 48);
  const TgtBorder& top = *tp.borders().at(TgtBorderType::Top);
  EXPECT_EQ(top.BorderWidth, 2);
  EXPECT_EQ(top.Color, (TgtRGBColor{0, 0, 0}));
  EXPECT_EQ(top.space, 4);
  EXPECT_TRUE(top.Shadow);
  EXPECT_EQ(tp.borders().at(TgtBorderType::InsideH)->Color, (TgtRGBColor{0x11, 0x22, 0x33}));
  EXPECT_EQ(tp.Look(), (std::map<TgtTableRegions, bool>{{trFirstRow, true}, {trLastRow, false},
                                                        {trBandedRows, false}, {trEvenRowBanding, false}}));
  EXPECT_EQ(tp.Margins()->Left, 7);
  EXPECT_EQ(tp.Margins()->Bottom, 1);

  const TgtTableRowProperties& r0 = *table->Rows()[0]->TableRowProperties();
  EXPECT_EQ(r0.Height, 360);  // twips: the layout converts
  EXPECT_EQ(r0.HeightSpacingRule, srExact);
  EXPECT_TRUE(r0.IsHeader);
  EXPECT_TRUE(r0.CantSplit);
  EXPECT_EQ(r0.GridBefore, 1);
  EXPECT_EQ(r0.CNFStyles, (std::map<TgtTableRegions, bool>{{trFirstRow, true}, {trBandedRows, true}}));
  EXPECT_EQ(table->Rows()[1]->TableRowProperties()->HeightSpacingRule, srAtleast);
  ASSERT_EQ(table->Rows().size(), 3u);
  ASSERT_EQ(table->Rows()[2]->Cells().size(), 1u);
  EXPECT_EQ(Text(table->Rows()[2]->Cells()[0]->DocItems().GetItem(0)), "x|");
  // The nested table's cells stay its own.
  EXPECT_EQ(table->Rows()[1]->Cells().size(), 1u);

  ASSERT_EQ(table->Rows()[0]->Cells().size(), 2u);
  const TgtTableCell& c0 = *table->Rows()[0]->Cells()[0];
  const TgtTableCellProperties& p0 = *c0.TableCellProperties();
  EXPECT_EQ(c0.Width(), 192);
  EXPECT_EQ(p0.WidthType(), wtUnits);
  EXPECT_EQ(p0.VMergeCells(), mcoRestart);
  EXPECT_EQ(p0.CellVerticalAlignment(), vaCenter);
  EXPECT_EQ(p0.FillColor(), (TgtRGBColor{255, 0, 0}));  // the pattern's colour, not a blend
  EXPECT_EQ(p0.borders().at(TgtBorderType::Top)->BorderWidth, 3);
  EXPECT_EQ(p0.borders().at(TgtBorderType::Bottom)->BorderWidth, 0);
  EXPECT_EQ(p0.CellMargins()->Left, 10);
  EXPECT_EQ(p0.CellMargins()->Top, 5);
  // The nested table is one item, between the cell's paragraphs.
  ASSERT_EQ(c0.DocItems().Count(), 3);
  EXPECT_EQ(Text(c0.DocItems().GetItem(0)), "first|");
  auto* nested = dynamic_cast<TgtTable*>(c0.DocItems().GetItem(1));
  ASSERT_TRUE(nested);
  EXPECT_EQ(Text(nested->Rows()[0]->Cells()[0]->DocItems().GetItem(0)), "nested|");
  EXPECT_EQ(Text(c0.DocItems().GetItem(2)), "last|");

  const TgtTableCellProperties& p1 = *table->Rows()[0]->Cells()[1]->TableCellProperties();
  EXPECT_EQ(p1.Width(), 2500);  // fiftieths of a percent, as written
  EXPECT_EQ(p1.WidthType(), wtPercent);
  EXPECT_EQ(p1.GridSpan(), 2);
  EXPECT_EQ(p1.VMergeCells(), mcoContinue);
  EXPECT_EQ(p1.CellMargins()->Right, 19);  // a merged cell keeps its margins
}

TEST(DocxParser, TableStylesKeepTheirConditionalRegions) {
  const std::string styles =
      "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      "<w:style w:type=\"table\" w:styleId=\"Grid\"><w:name w:val=\"Grid Table\"/>"
      "<w:tblPr><w:tblBorders><w:left w:val=\"single\" w:sz=\"8\"/></w:tblBorders></w:tblPr>"
      "<w:tcPr><w:shd w:val=\"clear\" w:fill=\"EEEEEE\"/></w:tcPr>"
      "<w:tblStylePr w:type=\"firstRow\"><w:rPr><w:b/></w:rPr><w:tcPr><w:shd w:fill=\"333333\"/></w:tcPr>"
      "</w:tblStylePr><w:tblStylePr w:type=\"band1Horz\"><w:tblPr/></w:tblStylePr>"
      "<w:tblStylePr w:type=\"unknownRegion\"/></w:style></w:styles>";
  const std::string tbl = "<w:tbl><w:tblPr><w:tblStyle w:val=\"Grid\"/><w:tblLook w:firstRow=\"1\"/></w:tblPr>"
                          "<w:tr><w:trPr><w:cnfStyle w:firstRow=\"1\"/></w:trPr><w:tc>" + Para(WRun("head")) +
                          "</w:tc></w:tr><w:tr><w:tc>" + Para(WRun("body")) + "</w:tc></w:tr></w:tbl>";
  const Loaded l = Load(docxtest::Docx(tbl + docxtest::A4Section(), {{"word/styles.xml", styles}}));
  auto* style = dynamic_cast<TgtTableStyle*>(l.mediator->WordStyles().Find(u"Grid"));
  ASSERT_TRUE(style);
  EXPECT_EQ(style->StyleType(), stTable);
  EXPECT_EQ(style->TableProperties()->borders().at(TgtBorderType::Left)->BorderWidth, 2);
  EXPECT_EQ(style->TableCellProperties()->FillColor(), (TgtRGBColor{0xEE, 0xEE, 0xEE}));
  ASSERT_EQ(style->ConditionalStyles().size(), 2u);
  EXPECT_TRUE(style->ConditionalStyles().count(trFirstRow));
  EXPECT_TRUE(style->ConditionalStyles().count(trBandedRows));

  // The header row's region reaches its run and its cell.
  auto* table = dynamic_cast<TgtTable*>(l.body.at(0));
  ASSERT_TRUE(table);
  const TgtTableCell& head = *table->Rows()[0]->Cells()[0];
  auto* headPara = static_cast<TgtParagraph*>(head.DocItems().GetItem(0));
  auto* headRun = static_cast<TgtRun*>(headPara->GetItem(0));
  EXPECT_TRUE(InSet(headRun->FinalRunProperties()->FontStyle(), fsBold));
  EXPECT_EQ(head.TableCellProperties()->FillColor(), (TgtRGBColor{0x33, 0x33, 0x33}));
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

std::string NumPr(int numId, int ilvl) {
  return "<w:numPr><w:ilvl w:val=\"" + std::to_string(ilvl) + "\"/><w:numId w:val=\"" + std::to_string(numId) +
         "\"/></w:numPr>";
}

// The label the resolver put before the text ("" when none).
std::string Label(const TgtParagraph* p) {
  const std::string text = Text(p);
  return text == "item|" ? "" : text.substr(0, text.find('|'));
}

TEST(DocxParser, ListLabelsFollowTheNumberingPart) {
  // Ids 3-5 share abstract list 0 with id 1; 6 names a missing abstract
  // list; 7 uses abstract list 2 (Roman from 4, then formats the reader
  // takes as decimal).
  const std::string nums =
      "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"0\"/></w:num>"
      "<w:num w:numId=\"4\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\"><w:lvl w:ilvl=\"0\">"
      "<w:start w:val=\"3\"/></w:lvl></w:lvlOverride></w:num>"
      "<w:num w:numId=\"5\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\">"
      "<w:startOverride w:val=\"5\"/></w:lvlOverride></w:num>"
      "<w:num w:numId=\"6\"><w:abstractNumId w:val=\"99\"/></w:num>"
      "<w:num w:numId=\"7\"><w:abstractNumId w:val=\"2\"/></w:num>";
  const std::string abstract =
      "<w:abstractNum w:abstractNumId=\"2\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"4\"/>"
      "<w:numFmt w:val=\"upperRoman\"/><w:lvlText w:val=\"%1.\"/></w:lvl><w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/>"
      "<w:numFmt w:val=\"custom\" w:format=\"001, 002, 003\"/><w:lvlText w:val=\"(%2)\"/></w:lvl>"
      "<w:lvl w:ilvl=\"2\"><w:numFmt w:val=\"lowerLetter\"/><w:lvlText w:val=\"%3)\"/></w:lvl>"
      "<w:lvl w:ilvl=\"3\"><mc:AlternateContent><mc:Choice Requires=\"w14\"><w:numFmt w:val=\"custom\" "
      "w:format=\"\xCE\xB1, \xCE\xB2, \xCE\xB3, ...\"/></mc:Choice><mc:Fallback><w:numFmt w:val=\"decimal\"/>"
      "</mc:Fallback></mc:AlternateContent><w:lvlText w:val=\"%4.\"/></w:lvl></w:abstractNum>";
  const struct {
    int numId, ilvl;
    const char* label;
  } cases[] = {
      {1, 0, "1."}, {1, 1, "1.1."}, {1, 1, "1.2."}, {1, 2, "1.2.1."}, {1, 0, "2."},
      {3, 0, "1."},   // a second list over the same definition counts on its own
      {4, 0, "3."},   // its level override starts at 3
      {4, 0, "4."},
      {5, 0, "1."},   // a start override alone gives no level
      {6, 0, ""},     // no abstract list: no definition, no label
      {2, 0, "\xE2\x80\xA2"},
      {7, 0, "IV."}, {7, 1, "(1)"}, {7, 2, "a)"},
      {7, 3, "1."},   // a custom format written as alternate content
  };
  std::string body;
  for (const auto& c : cases) body += Para(WRun("item"), NumPr(c.numId, c.ilvl));
  const Loaded l = Load(docxtest::Docx(body, docxtest::StyledListParts(nums, abstract)));
  ASSERT_EQ(l.body.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Label(l.P(i)), cases[i].label) << "paragraph " << i;

  const TgtNumbers& concrete = l.mediator->ConcreteNumbers();
  EXPECT_FALSE(concrete.contains(6));
  ASSERT_TRUE(concrete.contains(5));
  EXPECT_TRUE(concrete.at(5)->NumberingLevels().empty());
  ASSERT_NE(concrete.at(4)->GetNumberingLevel(0), nullptr);
  // The override is a changed copy: the abstract level keeps its start.
  EXPECT_EQ(concrete.at(4)->GetNumberingLevel(0)->StartValue(), 3);
  EXPECT_EQ(l.mediator->AbstractNumbers().at(0)->GetNumberingLevel(0)->StartValue(), 1);
  EXPECT_EQ(l.mediator->AbstractNumbers().at(0)->NumberDefinitionType(), ndtMultilevel);
  const TgtNumberLevel* bullet = l.mediator->AbstractNumbers().at(1)->GetNumberingLevel(0);
  EXPECT_EQ(bullet->NumberFormat(), nfBullet);
  EXPECT_EQ(bullet->RunProperties()->FontName(), u"Arial");
  EXPECT_EQ(bullet->ParagraphProperties()->LeftIndent(), 48);
}

TEST(DocxParser, StylesTakeTheirDefaultsAndThemeFonts) {
  const std::string body = Para(WRun("heading"), "<w:pStyle w:val=\"Heading1\"/>") + Para(WRun("plain")) +
                           Para(WRun("strong", "<w:rStyle w:val=\"Strong\"/>")) +
                           Para(WRun("loop"), "<w:pStyle w:val=\"Loop\"/>");
  std::vector<docxtest::Part> parts = docxtest::StyledListParts();
  // A style based on itself; defaults flagged off in the ways ST_OnOff allows.
  const std::string extra =
      "<w:style w:type=\"paragraph\" w:styleId=\"Loop\"><w:basedOn w:val=\"Loop\"/></w:style>"
      "<w:style w:type=\"paragraph\" w:default=\"0\" w:styleId=\"Off0\"/>"
      "<w:style w:type=\"paragraph\" w:default=\"false\" w:styleId=\"OffFalse\"/>"
      "<w:style w:type=\"character\" w:default=\"off\" w:styleId=\"OffOff\"/>"
      "<w:style w:type=\"character\" w:default=\"on\" w:styleId=\"CharDefault\"/>"
      "<w:style w:type=\"numbering\" w:styleId=\"ListStyle\"/><w:style w:type=\"paragraph\">"
      "<w:name w:val=\"no id\"/></w:style>";
  std::string& styles = parts[0].data;
  styles.insert(styles.find("</w:styles>"), extra);
  const Loaded l = Load(docxtest::Docx(body, parts));
  const TgtWordStyles& table = l.mediator->WordStyles();

  // The defaults name the minor theme font, read after the theme is known.
  EXPECT_EQ(table.DocDefaultRunProperty()->ASCII(), u"Times New Roman");
  EXPECT_EQ(table.DocDefaultRunProperty()->FontSize(), 11);
  // Only scripts go into the groups: a:latin always, a:ea and a:cs not.
  EXPECT_EQ(l.mediator->MinorFontGroup().size(), 2u);
  EXPECT_EQ(l.mediator->MinorFontGroup().at(u"Grek").Typeface, u"Times New Roman");
  EXPECT_EQ(l.mediator->MajorFontGroup().at(u"latin").Typeface, u"Arial");

  EXPECT_EQ(table.DefaultStyles().at(stParagraph)->StyleID(), u"Normal");
  EXPECT_EQ(table.DefaultStyles().at(stCharecter)->StyleID(), u"CharDefault");
  const TgtStyle* heading = table.Find(u"Heading1");
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->BasedOn(), u"Normal");
  EXPECT_EQ(heading->Next(), u"Normal");
  EXPECT_EQ(heading->StyleName(), u"heading 1");
  EXPECT_TRUE(table.NumrStyles().contains(u"ListStyle"));
  EXPECT_TRUE(table.StyleExists(u"Normal"));  // the style without an id

  auto final = [&](size_t i) { return static_cast<TgtRun*>(l.P(i)->GetItem(0))->FinalRunProperties(); };
  EXPECT_EQ(final(0)->FontName(), u"Arial");
  EXPECT_EQ(final(0)->FontSize(), 16);
  EXPECT_TRUE(InSet(final(0)->FontStyle(), fsBold));
  EXPECT_EQ(final(1)->FontName(), u"Times New Roman");
  EXPECT_FALSE(InSet(final(1)->FontStyle(), fsBold));
  EXPECT_TRUE(InSet(final(2)->FontStyle(), fsBold));
  EXPECT_EQ(Text(l.P(3)), "loop|");
}

// A handler whose document information the load fills.
class InfoDocument : public TgtBaseDocumentHandler {
 public:
  void LoadFromFile(const std::u16string&, const std::u16string&) override {}
};

TEST(DocxParser, CorePropertiesBecomeTheDocumentInformation) {
  const std::string core =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><cp:coreProperties "
      "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
      "<dc:title>The &amp; title</dc:title><dc:subject>Subject</dc:subject><dc:creator>Ann</dc:creator>"
      "<cp:keywords>k1, k2</cp:keywords><dc:description>Comments</dc:description>"
      "<cp:lastModifiedBy>Bob</cp:lastModifiedBy><cp:revision>7</cp:revision>"
      "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2020-01-02T03:04:05Z</dcterms:created>"
      "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">2021-01-02T03:04:05Z</dcterms:modified>"
      "<cp:lastPrinted>2019-05-06T00:00:00Z</cp:lastPrinted><cp:category>Cat</cp:category>"
      "<cp:contentStatus>Draft</cp:contentStatus><cp:language>de-DE</cp:language><cp:version>1.2</cp:version>"
      "</cp:coreProperties>";
  InfoDocument document;
  Load(docxtest::Docx(Para(WRun("x")), {{"docProps/core.xml", core}}), &document);
  const auto* info = dynamic_cast<const TgtWordDocumentInfo*>(document.DocumentInfo());
  ASSERT_NE(info, nullptr);
  const std::pair<std::u16string, std::u16string> fields[] = {
      {info->Title(), u"The & title"}, {info->Subject(), u"Subject"},     {info->Creator(), u"Ann"},
      {info->KeyWords(), u"k1, k2"},   {info->Comments(), u"Comments"},   {info->LastModifiedBy, u"Bob"},
      {info->Revision, u"7"},          {info->Created, u"2020-01-02T03:04:05Z"},
      {info->Modified, u"2021-01-02T03:04:05Z"}, {info->LastPrinted, u"2019-05-06T00:00:00Z"},
      {info->Category, u"Cat"},        {info->ContentStatus, u"Draft"},   {info->Language, u"de-DE"},
      {info->Version, u"1.2"},         {info->Author(), u""}};
  for (const auto& [got, want] : fields) EXPECT_EQ(rtl::ToUtf8(got), rtl::ToUtf8(want));

  // No core-properties part: no information.
  InfoDocument bare;
  Load(docxtest::Docx(Para(WRun("x"))), &bare);
  EXPECT_EQ(bare.DocumentInfo(), nullptr);
}

TEST(DocxParser, BadNumberingAndThemeParts) {
  const std::string abstract0 = "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"/></w:abstractNum>";
  // A definition id met twice ends the load with the dictionary's message.
  for (const std::string& numbering :
       {docxtest::Numbering(abstract0 + abstract0),
        docxtest::Numbering(abstract0 + "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
                                        "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>")}) {
    try {
      Load(docxtest::Docx(Para(WRun("x")), {{"word/numbering.xml", numbering}}));
      ADD_FAILURE() << "loaded";
    } catch (const rtl::ListError& e) {
      EXPECT_EQ(rtl::ToUtf8(e.Message()), "Duplicates not allowed");
    }
  }
  // So does a script listed twice in one theme group.
  EXPECT_THROW(Load(docxtest::Docx(Para(WRun("x")),
                                   {{"word/theme/theme1.xml",
                                     docxtest::Theme("<a:font script=\"Jpan\" typeface=\"A\"/>"
                                                     "<a:font script=\"Jpan\" typeface=\"B\"/>",
                                                     "")}})),
               rtl::ListError);

  // Unreadable definitions and levels are left out; the rest still counts.
  const std::string odd = docxtest::Numbering(
      "<w:abstractNum w:abstractNumId=\"x\"><w:lvl w:ilvl=\"0\"/></w:abstractNum>"
      "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"one\"/></w:lvl>"
      "<w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%2.\"/></w:lvl></w:abstractNum>"
      "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num><w:num w:numId=\"2\"/>"
      "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"1\"/><w:lvlOverride><w:lvl w:ilvl=\"1\">"
      "<w:start w:val=\"?\"/></w:lvl></w:lvlOverride></w:num>");
  const Loaded l = Load(docxtest::Docx(Para(WRun("item"), NumPr(1, 1)), {{"word/numbering.xml", odd}}));
  EXPECT_EQ(l.mediator->AbstractNumbers().size(), 1u);
  EXPECT_EQ(l.mediator->AbstractNumbers().at(1)->NumberingLevels().size(), 1u);
  EXPECT_EQ(l.mediator->ConcreteNumbers().size(), 2u);
  EXPECT_TRUE(l.mediator->ConcreteNumbers().at(3)->NumberingLevels().empty());
  EXPECT_EQ(Label(l.P(0)), "1.");
}

TEST(DocxParser, LargeNumberingPartsReadPromptly) {
  // 10,000 definitions, a 100,000-character level text and a reference
  // too long for any character.
  std::string content;
  for (int i = 0; i < 10000; ++i)
    content += "<w:abstractNum w:abstractNumId=\"" + std::to_string(i) +
               "\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum>";
  const std::string longText(100000, 'x');
  const std::string longReference = "&amp;#x" + std::string(100000, 'F') + ";";
  content += "<w:abstractNum w:abstractNumId=\"10000\"><w:lvl w:ilvl=\"0\"><w:lvlText w:val=\"" + longText +
             "\"/></w:lvl><w:lvl w:ilvl=\"1\"><w:lvlText w:val=\"" + longReference + "\"/></w:lvl></w:abstractNum>";
  for (int i = 1; i <= 10000; ++i)
    content += "<w:num w:numId=\"" + std::to_string(i) + "\"><w:abstractNumId w:val=\"" + std::to_string(i - 1) +
               "\"/></w:num>";
  const auto started = std::chrono::steady_clock::now();
  const Loaded l =
      Load(docxtest::Docx(Para(WRun("item"), NumPr(10000, 0)), {{"word/numbering.xml", docxtest::Numbering(content)}}));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  EXPECT_EQ(l.mediator->ConcreteNumbers().size(), 10000u);
  EXPECT_EQ(Label(l.P(0)), "1.");  // the last list, over abstract list 9999
  const TgtNumber& big = *l.mediator->AbstractNumbers().at(10000);
  EXPECT_EQ(big.GetNumberingLevel(0)->LevelText().size(), 100000u);
  EXPECT_EQ(big.GetNumberingLevel(1)->LevelText().size(), longReference.size() - 4);  // "&amp;" read as "&"
}

TEST(DocxParser, LevelTextReferencesLeftUndecoded) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"&#xF0B7;", u"\uF0B7"},       {u"&#x1F600;", u"\U0001F600"}, {u"&#61623;", u"&#61623;"},
      {u"%1.", u"%1."},               {u"&#xZZ;", u"&#xZZ;"},         {u"&#x41;;", u"&#x41;;"},
      {u"&#xD800;", u"&#xD800;"},     {u"&#x110000;", u"&#x110000;"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(DecodeLevelText(in), want) << rtl::ToUtf8(in);
}

}  // namespace
}  // namespace readers
