// The framework's RTF reader: the tokenizer's elements, the tag handler's
// Word model (fonts, colours, formatting and its group scope, paragraphs,
// sections, columns, headers, document information, code pages and
// Unicode, tables, pictures, shapes, text boxes, fields), its clear errors,
// and hostile inputs through the document class.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "docs/framework/documents.h"
#include "docs/framework/word_content.h"
#include "docs/framework/word_drawings.h"
#include "docs/framework/word_fields.h"
#include "docs/framework/word_graphics.h"
#include "docs/framework/word_mediator.h"
#include "docs/framework/word_tables.h"
#include "docs/framework/registry.h"
#include "docs/readers/document_classes.h"
#include "docs/readers/rtf/rtf_document.h"
#include "docs/readers/rtf/rtf_parser.h"
#include "docs/readers/rtf/rtf_tag_handler.h"
#include "docs/readers/rtf/rtf_tokenizer.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

namespace rtf_reader_test {

using namespace framework;
using readers::TgtRTFElement;
using readers::TgtRTFTagHandler;
using readers::TgtRTFTokenizer;

// Each element as "C\word:param", "G{...}", "T text" or "B<bytes>", groups
// read again by their own tokenizer and listed inside "[...]".
void Describe(TgtRTFTokenizer& T, std::vector<std::string>& out) {
  for (TgtRTFElement e = T.Get(); !e.RTFString.empty(); e = T.Get()) {
    const std::string s(e.RTFString);
    switch (e.ReturnElementType) {
      case readers::rtfetControlString: out.push_back("C" + s + ":" + std::string(e.Arguement)); break;
      case readers::rtfetText: out.push_back("T" + s); break;
      case readers::rtfetHexData: out.push_back("B" + s); break;
      case readers::rtfetGroup: {
        out.push_back("G" + s + "[");
        TgtRTFTokenizer inner = T.GroupTokenizer(e);
        Describe(inner, out);
        out.push_back("]");
        break;
      }
      default: out.push_back("N" + s); break;
    }
  }
}

std::vector<std::string> Elements(const std::string& rtf) {
  rtl::MemoryStream stream(rtf);
  TgtRTFTokenizer T(stream);
  std::vector<std::string> out;
  Describe(T, out);
  return out;
}

TEST(RtfTokenizer, ElementsOfControlWordsSymbolsTextAndGroups) {
  using V = std::vector<std::string>;
  const struct {
    std::string rtf;
    V expected;
  } cases[] = {
      // The stream's opening brace is never examined, the closing one is no text.
      {"{\\rtf1\\ansi Hello}", V{"C\\rtf:1", "C\\ansi:", "THello"}},
      {"{\\fs24 Big}", V{"C\\fs:24", "TBig"}},
      // A parameter is a sign and digits; only a blank delimits.
      {"{\\fs24Big}", V{"C\\fs:24", "TBig"}},
      {"{\\b0, and\\li-360x}", V{"C\\b:0", "T, and", "C\\li:-360", "Tx"}},
      {"{\\b-x}", V{"C\\b:", "T-x"}},
      // Control symbols keep their symbol; "\'" takes its two digits.
      {"{caf\\'e9}", V{"Tcaf", "C\\':e9"}},
      {"{\\'zz}", V{"C\\':", "Tzz"}},
      {"{\\~\\-\\_\\*\\|}", V{"C\\~:", "C\\-:", "C\\_:", "C\\*:", "C\\|:"}},
      {"{\\u8364?x}", V{"C\\u:8364", "T?x"}},
      // Escaped backslash and braces are text.
      {"{a\\\\b\\{x\\}}", V{"Ta", "T\\b", "T{x", "T}"}},
      // A tab character is the tab word.
      {"{a\tb}", V{"Ta", "C\t:", "Tb"}},
      // Line ends between words are no text.
      {"{\\par\r\nNext}", V{"C\\par:", "TNext"}},
      // A group comes back whole; its own tokenizer reads it.
      {"{x{\\b bold}y}", V{"Tx", "G{\\b bold}[", "C\\b:", "Tbold", "]", "Ty"}},
      {"{{\\a{\\b{\\c deep}}}}", V{"G{\\a{\\b{\\c deep}}}[", "C\\a:", "G{\\b{\\c deep}}[", "C\\b:", "G{\\c deep}[",
                                   "C\\c:", "Tdeep", "]", "]", "]"}},
      // "\binN" data is handed back as it is, braces and all.
      {"{\\bin3 {}}x}", V{"C\\bin:3", "B{}}", "Tx"}},
      {"{{\\pict\\bin2 }}}x}", V{"G{\\pict\\bin2 }}}[", "C\\pict:", "C\\bin:2", "B}}", "]", "Tx"}},
      {"{\\bin999999999 abc}", V{"C\\bin:999999999", "Babc}"}},
      // A group never closed runs to the end; surplus closing braces go.
      {"{\\rtf1 {\\b bold", V{"C\\rtf:1", "G{\\b bold[", "C\\b:", "Tbold", "]"}},
      {"{}}}x", V{"Tx"}},
      // A backslash that ends the input.
      {"{a\\", V{"Ta", "N\\"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Elements(c.rtf), c.expected) << c.rtf;
}

TEST(RtfTokenizer, PictureDataRunsToTheClosingBrace) {
  TgtRTFTokenizer T("{\\pict 0a1b\r\n2c}", true);
  EXPECT_EQ(std::string(T.Get().RTFString), "\\pict");
  EXPECT_EQ(T.GetPicData("ff"), "ff0a1b\r\n2c");
  // Standing on the brace, nothing more is read.
  EXPECT_EQ(T.GetPicData("x"), "x");
  EXPECT_TRUE(T.Get().RTFString.empty());
}

TEST(RtfTokenizer, CapsAreClearErrors) {
  const std::string deep = "{\\rtf1 " + std::string(1001, '{') + "x" + std::string(1001, '}') + "}";
  rtl::MemoryStream deepStream(deep);
  EXPECT_THROW(TgtRTFTokenizer{deepStream}, readers::ERTFError);
  const std::string fine = "{\\rtf1 " + std::string(999, '{') + "x" + std::string(999, '}') + "}";
  rtl::MemoryStream fineStream(fine);
  EXPECT_NO_THROW(TgtRTFTokenizer{fineStream});
}

std::string Repeat(const std::string& s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// --- the tag handler ----------------------------------------------------------------------

struct Parsed {
  readers::TgtRTFDocument document;
  std::unique_ptr<TgtDocumentMediator> mediator = std::make_unique<TgtDocumentMediator>(&document);
  std::unique_ptr<TgtRTFTagHandler> handler = std::make_unique<TgtRTFTagHandler>(*mediator);

  explicit Parsed(const std::string& rtf) {
    rtl::MemoryStream stream(rtf);
    TgtRTFTokenizer T(stream);
    handler->StartParsing(T);
  }
  TgtParagraph& Para(size_t i) { return dynamic_cast<TgtParagraph&>(*handler->Elements().at(i)); }
  size_t Count() { return handler->Elements().size(); }
  TgtSection& Section(size_t i) { return *handler->Sections().at(i); }
};

std::vector<TgtRun*> Runs(TgtParagraph& p) {
  std::vector<TgtRun*> out;
  for (const auto& item : p.Items())
    if (auto* run = dynamic_cast<TgtRun*>(item.get())) out.push_back(run);
  return out;
}

std::string Text(TgtParagraph& p) {
  std::u16string text;
  for (TgtRun* run : Runs(p))
    for (const auto& item : run->Items()) {
      if (auto* t = dynamic_cast<TgtTextitem*>(item.get())) text += t->Text();
      if (auto* b = dynamic_cast<TgtBreak*>(item.get())) text += b->BreakType() == btTab ? u"<tab>" : u"<br>";
    }
  return rtl::ToUtf8(text);
}

std::string Doc(const std::string& body) {
  return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\froman Times New Roman;}}"
         "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}" +
         body + "}";
}

TEST(RtfTagHandler, AFontColourAndSizeReachTheRun) {
  Parsed d(Doc("\\pard\\f0\\fs24\\cf1 Hello\\par"));
  ASSERT_EQ(d.handler->Sections().size(), 1u);
  EXPECT_EQ(d.Section(0).PageWidth(), 793);
  EXPECT_EQ(d.Section(0).PageHeight(), 1122);
  EXPECT_EQ(d.Section(0).PageMargin()->Left, 96);
  EXPECT_EQ(d.Section(0).PageMargin()->Bottom, 96);
  ASSERT_EQ(d.Count(), 1u);
  const std::vector<TgtRun*> runs = Runs(d.Para(0));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(Text(d.Para(0)), "Hello");
  const TgtRunProperties& props = *runs[0]->RunProperties();
  EXPECT_EQ(props.FontName(), u"Arial");
  EXPECT_EQ(props.FontSize(), 12);
  EXPECT_EQ(props.Brush()->Color, (TgtRGBColor{255, 0, 0}));
  ASSERT_NE(props.Font(), nullptr);
  EXPECT_EQ(props.Font()->Name, u"Arial");
  // Colour numbers count the colours defined; one outside the table is
  // black, and a highlight outside it only sets the flag.
  Parsed colours(Doc("\\pard\\cf2\\highlight1 a\\cf7\\highlight9 b\\highlight0 c\\par"));
  const std::vector<TgtRun*> runs2 = Runs(colours.Para(0));
  ASSERT_EQ(runs2.size(), 3u);
  EXPECT_EQ(runs2[0]->RunProperties()->Brush()->Color, (TgtRGBColor{0, 0, 255}));
  EXPECT_TRUE(runs2[0]->RunProperties()->IsHighLightColor());
  EXPECT_EQ(runs2[0]->RunProperties()->HighLightColor(), (TgtRGBColor{255, 0, 0}));
  EXPECT_EQ(runs2[1]->RunProperties()->Brush()->Color, (TgtRGBColor{0, 0, 0}));
  EXPECT_TRUE(runs2[1]->RunProperties()->IsHighLightColor());
  EXPECT_FALSE(runs2[2]->RunProperties()->IsHighLightColor());
}

TEST(RtfTagHandler, CharacterFormattingAndItsScope) {
  // RTF fragment; whether each run is bold, italic, underlined; sizes.
  const struct {
    std::string body;
    std::vector<std::string> styles;  // per run: b, i, u, s letters
    std::vector<int32_t> sizes;
  } cases[] = {
      // Formatting set inside a group ends with it.
      {"{\\b bold} plain\\par", {"b", ""}, {12, 12}},
      {"\\b {\\i both}{\\b0 neither} bold\\par", {"bi", "", "b"}, {12, 12, 12}},
      {"{\\rtlch\\i x} y\\par", {"i", ""}, {12, 12}},
      {"\\ul a\\ul0 b\\ul c\\ulnone d\\strike e\\par", {"u", "", "u", "", "s"}, {12, 12, 12, 12, 12}},
      // Half-points to points, halves to the even one; no size is 12.
      {"\\fs21 a\\fs23 b\\fs25 c\\par", {"", "", ""}, {10, 12, 12}},
      {"{\\fs40 big} normal\\par", {"", ""}, {20, 12}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    Parsed d(Doc("\\pard " + c.body));
    ASSERT_EQ(d.Count(), 1u);
    const std::vector<TgtRun*> runs = Runs(d.Para(0));
    ASSERT_EQ(runs.size(), c.styles.size());
    for (size_t i = 0; i < runs.size(); ++i) {
      const TgtFontStyles s = runs[i]->RunProperties()->FontStyle();
      std::string letters;
      if (InSet(s, fsBold)) letters += "b";
      if (InSet(s, fsItalic)) letters += "i";
      if (InSet(s, fsUnderline)) letters += "u";
      if (InSet(s, fsStrikeOut)) letters += "s";
      EXPECT_EQ(letters, c.styles[i]) << "run " << i;
      EXPECT_EQ(runs[i]->RunProperties()->FontSize(), c.sizes[i]) << "run " << i;
    }
  }
}

TEST(RtfTagHandler, FontsOfTheTableDefaultAndPlain) {
  const struct {
    std::string rtf;
    std::u16string font;
    int32_t size;
  } cases[] = {
      {Doc("\\pard\\f1 x\\par"), u"Times New Roman", 12},
      // "\deff" names the font of text without "\f".
      {"{\\rtf1\\deff1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}} x\\par}", u"Courier New", 12},
      {"{\\rtf1\\deff1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}\\plain x\\par}", u"Courier New", 12},
      {"{\\rtf1\\ansi\\plain\\fs20 x\\par}", u"Arial", 10},
      // Entries written without a group of their own, and without their
      // closing semicolon.
      {"{\\rtf1{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;}\\f0 x\\par}", u"Helvetica", 12},
      {"{\\rtf1{\\fonttbl{\\f0 Arial{\\*\\falt Helvetica};}{\\f1 Georgia}}\\f0 x\\f1 y\\par}", u"Arial", 12},
      // Defaults of "\defchp" through "\plain".
      {"{\\rtf1{\\fonttbl{\\f2 Georgia;}}{\\*\\defchp \\f2\\fs18}\\plain x\\par}", u"Georgia", 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rtf);
    Parsed d(c.rtf);
    ASSERT_GE(d.Count(), 1u);
    const TgtRunProperties& props = *Runs(d.Para(0)).at(0)->RunProperties();
    EXPECT_EQ(props.FontName(), c.font);
    EXPECT_EQ(props.FontSize(), c.size);
  }
  Parsed georgia("{\\rtf1{\\fonttbl{\\f0 Arial{\\*\\falt Helvetica};}{\\f1 Georgia}}\\f0 x\\f1 y\\par}");
  EXPECT_EQ(Runs(georgia.Para(0)).at(1)->RunProperties()->FontName(), u"Georgia");
}

TEST(RtfTagHandler, CharactersCodePagesAndUnicode) {
  const struct {
    std::string rtf;
    std::u16string text;
  } cases[] = {
      {"{\\rtf1\\ansi caf\\'e9\\par}", u"café"},
      {"{\\rtf1\\ansi\\ansicpg1251 \\'c0\\'e1\\par}", u"Аб"},
      // The font's character set decides over the document's code page.
      {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset161 Greek;}}\\f1\\'e1{\\f0\\'e1}\\par}", u"αá"},
      // A double-byte character from two escapes.
      {"{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\par}", u"あ"},
      // "\u" and its fallback characters.
      {"{\\rtf1 \\u8364?5\\u-3913?\\u945a\\par}", u"€5\uF0B7α"},
      {"{\\rtf1 {\\uc2\\u228\\'E8a}b\\uc0\\u8226 x\\par}", u"äb•x"},
      {"{\\rtf1 \\u8216\\'93hi\\u8217\\'94\\par}", u"‘hi’"},
      // Symbols and named characters.
      {"{\\rtf1 a\\~b\\-c\\_d\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote\\par}",
       u"a\u00A0bc-d—–•‘’“”"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rtf);
    Parsed d(c.rtf);
    ASSERT_EQ(d.Count(), 1u);
    EXPECT_EQ(Text(d.Para(0)), rtl::ToUtf8(c.text));
  }
}

TEST(RtfTagHandler, ParagraphsBreaksAndTheirProperties) {
  Parsed d(Doc("Before any pard\\par"
               "\\pard\\qc\\li720\\ri360\\sb120\\sa240 Centred\\tab tabbed\\line broken\\page paged\\par "
               "Same props\\par "
               "Kept \\pard Joined\\par"
               "\\pard\\sl-360 Exact\\par"
               "\\pard\\qr Last without par"));
  ASSERT_EQ(d.Count(), 6u);
  EXPECT_EQ(Text(d.Para(0)), "Before any pard");
  EXPECT_EQ(Text(d.Para(1)), "Centred<tab>tabbed<br>broken<br>paged");
  const TgtParagraphProperties& pp = *d.Para(1).ParagraphProperties();
  EXPECT_EQ(pp.HAlignment(), haCenter);
  EXPECT_EQ(pp.LeftIndent(), 48);
  EXPECT_EQ(pp.RightIndent(), 24);
  EXPECT_EQ(pp.SpaceBefore(), 8);
  EXPECT_EQ(pp.SpaceAfter(), 16);
  // The paragraph opened by a paragraph end goes on with the formatting.
  EXPECT_EQ(d.Para(2).ParagraphProperties()->HAlignment(), haCenter);
  // "\pard" resets the formatting; the open paragraph keeps its text.
  EXPECT_EQ(Text(d.Para(3)), "Kept Joined");
  EXPECT_EQ(d.Para(3).ParagraphProperties()->HAlignment(), haLeft);
  EXPECT_EQ(d.Para(3).ParagraphProperties()->LineSpacing(), 240);
  EXPECT_EQ(d.Para(4).ParagraphProperties()->LineSpacingRule(), srExact);
  EXPECT_EQ(d.Para(4).ParagraphProperties()->LineSpacing(), 360);
  // Text after the last paragraph end is a paragraph of its own.
  EXPECT_EQ(Text(d.Para(5)), "Last without par");
  EXPECT_EQ(d.Para(5).ParagraphProperties()->HAlignment(), haRight);
  // Breaks of a page and a line.
  int pages = 0;
  for (TgtRun* run : Runs(d.Para(1)))
    for (const auto& item : run->Items())
      if (auto* b = dynamic_cast<TgtBreak*>(item.get())) pages += b->BreakType() == btPage;
  EXPECT_EQ(pages, 1);
}

TEST(RtfTagHandler, SectionsColumnsHeadersAndFooters) {
  Parsed d(Doc("\\paperw11906\\paperh16838\\margl1440\\facingp"
               "\\sectd\\titlepg{\\headerf\\pard First header\\par}{\\header\\pard Header}{\\footerl\\pard Even}"
               "\\pard One\\par\\sect"
               "\\sectd\\pgwsxn15840\\cols2 \\pard Two\\par\\sect"
               "\\pard Three\\par"
               "\\sect"));
  ASSERT_EQ(d.handler->Sections().size(), 3u);
  ASSERT_EQ(d.Count(), 3u);
  EXPECT_TRUE(d.Para(0).ContainsSection());
  EXPECT_TRUE(d.Para(1).ContainsSection());
  TgtSection& first = d.Section(0);
  EXPECT_EQ(first.PageWidth(), 794);
  EXPECT_EQ(first.PageHeight(), 1123);
  EXPECT_EQ(first.PageMargin()->Left, 96);
  EXPECT_TRUE(first.IsTitlePage());
  EXPECT_TRUE(first.IsEvenOddHeaders());
  ASSERT_EQ(first.FirstPageHeader()->elements().size(), 1u);
  EXPECT_EQ(Text(dynamic_cast<TgtParagraph&>(*first.FirstPageHeader()->elements()[0])), "First header");
  // A header without a paragraph end keeps its text.
  ASSERT_EQ(first.DefaultPageHeader()->elements().size(), 1u);
  EXPECT_EQ(first.EvenPageFooter()->elements().size(), 1u);
  // "\sectd" starts from the document's settings; headers carry over.
  TgtSection& second = d.Section(1);
  EXPECT_EQ(second.PageWidth(), 1056);
  EXPECT_FALSE(second.IsTitlePage());
  EXPECT_EQ(second.DefaultPageHeader()->elements().size(), 1u);
  // Equal columns share the width between the margins: 1056 - 96 - 96 - 48.
  ASSERT_EQ(second.Columns().size(), 2u);
  EXPECT_EQ(second.Columns()[0]->Width, 408);
  EXPECT_EQ(second.Columns()[1]->Width, 408);
  EXPECT_EQ(second.Columns()[0]->space, 48);
  // A section without "\sectd" goes on with the one before; a final
  // "\sect" adds no empty section.
  EXPECT_EQ(d.Section(2).PageWidth(), 1056);
  EXPECT_EQ(d.Section(2).ColumnsCount(), 2);
}

TEST(RtfTagHandler, ColumnWidthsSplitTheRemainder) {
  Parsed d(Doc("\\sectd\\cols2\\pard x\\par"));
  TgtSection& s = d.Section(0);
  ASSERT_EQ(s.Columns().size(), 2u);
  EXPECT_EQ(s.Columns()[0]->Width, 276);
  EXPECT_EQ(s.Columns()[1]->Width, 277);
  EXPECT_EQ(s.Columns()[0]->space, 48);
  Parsed explicitColumns(Doc("\\sectd\\cols2\\colno1\\colw3000\\colsr200\\colno2\\colw4000\\pard x\\par"));
  TgtSection& e = explicitColumns.Section(0);
  EXPECT_FALSE(e.EqualWidthColumns());
  ASSERT_EQ(e.Columns().size(), 2u);
  EXPECT_EQ(e.Columns()[0]->Width, 200);
  EXPECT_EQ(e.Columns()[0]->space, 13);
  EXPECT_EQ(e.Columns()[1]->Width, 267);
}

TEST(RtfTagHandler, DestinationsThatLeaveNoTraceAndListLabels) {
  Parsed d("{\\rtf1{\\*\\generator Writer;}{\\stylesheet{\\s1 Heading;}}{\\*\\panose 020b0604}"
           "{\\*\\themedata 504b0304}{\\*\\rsidtbl \\rsid1}{\\*\\listtable{\\list x}}"
           "\\pard{\\*\\bkmkstart mark}Visible{\\*\\bkmkend mark}"
           "{\\*\\unknown hidden}{\\pict\\pngblip 89504e47}\\par"
           "{\\listtext 1.\\tab}Item\\par}");
  ASSERT_EQ(d.Count(), 2u);
  EXPECT_EQ(Text(d.Para(0)), "Visible");
  // A list label shows as written.
  EXPECT_EQ(Text(d.Para(1)), "1.<tab>Item");
}

TEST(RtfTagHandler, DocumentInformationAndDates) {
  Parsed d("{\\rtf1{\\info{\\title Report}{\\author Ann}{\\operator Bob}{\\company Acme}"
           "{\\creatim\\yr2021\\mo10\\dy27\\hr9\\min5}{\\revtim\\yr2022\\mo1\\dy2\\hr13\\min45}}x\\par}");
  const auto* info = dynamic_cast<const TgtWordDocumentInfo*>(d.document.DocumentInfo());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->Title(), u"Report");
  EXPECT_EQ(info->Author(), u"Bob");
  EXPECT_EQ(info->Creator(), u"Acme");
  EXPECT_EQ(info->Created, u"2021-10-27T09-05-00Z");
  EXPECT_EQ(info->Modified, u"2022-01-02T13-45-00Z");
  EXPECT_EQ(info->LastPrinted, u"1899-12-30T00-00-00Z");
  ASSERT_EQ(d.Count(), 1u);
  EXPECT_EQ(Text(d.Para(0)), "x");
  // All zeros, as LibreOffice writes a date it does not have: no date.
  Parsed zero("{\\rtf1{\\info{\\creatim\\yr0\\mo0\\dy0\\hr0\\min0}{\\revtim\\yr0\\mo0\\dy0\\hr0\\min0}}x\\par}");
  info = dynamic_cast<const TgtWordDocumentInfo*>(zero.document.DocumentInfo());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->Created, u"1899-12-30T00-00-00Z");
  EXPECT_EQ(info->Modified, u"1899-12-30T00-00-00Z");
}

TEST(RtfTagHandler, BadParametersAndCapsAreClearErrors) {
  const struct {
    std::string body;
    std::string message;
  } cases[] = {
      {"\\fs99999999999 x", "'99999999999' is not a valid integer value"},
      {"\\fs x", "'' is not a valid integer value"},
      {"\\cols2000000000 x", "The RTF document asks for more than 64 columns"},
      {"\\colno2000000000 x", "The RTF document asks for more than 64 columns"},
      {"{\\info{\\creatim\\mo2\\dy3}}", ""},
      {Repeat("\\defchp ", 2100),
       "The RTF document nests its destinations deeper than 2000 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.substr(0, 40));
    try {
      Parsed d("{\\rtf1 " + c.body + "}");
      ADD_FAILURE() << "no error";
    } catch (const rtl::Exception& e) {
      if (!c.message.empty()) EXPECT_EQ(rtl::ToUtf8(e.Message()), c.message);
      else EXPECT_FALSE(e.Message().empty());
    }
  }
}

// --- tables --------------------------------------------------------------------------------

std::string Describe(const TgtDocItem& item);

// A table as "[cell|cell/next row]", each cell its items joined by spaces
// (empty paragraphs left out) and its width after a colon.
std::string DescribeTable(const TgtTable& table) {
  std::string out = "[";
  for (size_t r = 0; r < table.Rows().size(); ++r) {
    if (r) out += "/";
    const auto& cells = table.Rows()[r]->Cells();
    for (size_t c = 0; c < cells.size(); ++c) {
      if (c) out += "|";
      std::string content;
      for (const auto& item : cells[c]->DocItems().Items()) {
        const std::string text = Describe(*item);
        if (!text.empty()) content += (content.empty() ? "" : " ") + text;
      }
      out += content + ":" + std::to_string(cells[c]->Width());
    }
  }
  return out + "]";
}

std::string Describe(const TgtDocItem& item) {
  if (auto* table = dynamic_cast<const TgtTable*>(&item)) return DescribeTable(*table);
  return Text(const_cast<TgtParagraph&>(dynamic_cast<const TgtParagraph&>(item)));
}

std::string Body(Parsed& d) {
  std::string out;
  for (const auto& item : d.handler->Elements()) out += (out.empty() ? "" : " ") + Describe(*item);
  return out;
}

TEST(RtfTables, RowsCellsWidthsAndNesting) {
  const std::string row = "\\trowd\\cellx1440\\cellx4320";
  const struct {
    const char* name;
    std::string body;
    std::string expected;
  } cases[] = {
      {"a row, a paragraph after it, and a new table", row + "\\pard\\intbl A\\cell B\\cell\\row\\pard C\\par" + row +
                                                           "\\pard\\intbl D\\cell E\\cell\\row",
       "[A:96|B:192] C [D:96|E:192]"},
      {"the definition repeated before the row's end",
       row + "\\pard\\intbl A\\cell B\\cell\\pard\\intbl" + row + "\\row", "[A:96|B:192]"},
      {"two rows without a paragraph between",
       row + "\\pard\\intbl A\\cell B\\cell\\row" + row + "\\pard\\intbl C\\cell D\\cell\\row\\pard E\\par",
       "[A:96|B:192/C:96|D:192] E"},
      {"rows written in groups, paragraphs ended inside the cells",
       "{\\trowd\\cellx1440\\intbl{{\\pard\\intbl a\\par}\\cell}\\intbl\\row}"
       "{\\trowd\\cellx1440\\intbl{{\\pard\\intbl b\\par}\\cell}\\intbl\\row}",
       "[a:96/b:96]"},
      {"more cells of text than defined share the last cell's span",
       "\\trowd\\cellx1500\\cellx3000\\pard\\intbl A\\cell B\\cell C\\cell D\\cell\\row", "[A:100|B:33|C:33|D:34]"},
      {"boundaries out of order give an empty cell", "\\trowd\\cellx3000\\cellx1500\\pard\\intbl A\\cell B\\cell\\row",
       "[A:200|B:0]"},
      {"nested rows in the first cell, between its paragraphs",
       "\\trowd\\cellx4500\\cellx6000\\pard\\intbl before\\par"
       "\\pard\\intbl\\itap2 X\\nestcell Y\\nestcell{\\*\\nesttableprops\\trowd\\cellx1500\\cellx3000\\nestrow}"
       "{\\nonesttables fallback\\par}"
       "\\pard\\intbl\\itap2 Z\\nestcell W\\nestcell{\\*\\nesttableprops\\trowd\\cellx1500\\cellx3000\\nestrow}"
       "\\pard\\intbl\\itap1 after\\cell last\\cell\\row",
       "[before [X:100|Y:100/Z:100|W:100] after:300|last:100]"},
      {"a skipped nesting level keeps its text",
       "\\trowd\\cellx1500\\pard\\intbl\\itap2 P\\par\\pard\\intbl\\itap5 Child\\nestcell"
       "{\\*\\nesttableprops\\trowd\\cellx1500\\nestrow}\\pard\\intbl\\itap2 Q\\nestcell"
       "{\\*\\nesttableprops\\trowd\\cellx1500\\nestrow}\\pard\\intbl\\itap1 R\\cell\\row",
       "[[P [[[Child:100]:96]:96] Q:100] R:100]"},
      {"a last row without its end, a nested one inside it",
       row + "\\pard\\intbl A\\cell\\pard\\intbl\\itap2 N\\nestcell", "[A:96|[N:96]:192]"},
      {"a width word after leaving a level whose row had a border",
       "\\trowd\\cellx105\\pard\\intbl\\itap3\\trowd\\clbrdrb\\brdrs\\pard\\intbl\\itap1\\brdrw10 x\\cell\\row", "[x:7]"},
      {"a list label that resets the paragraph formatting in a cell",
       row + "\\pard\\intbl{\\listtext\\pard\\plain 1.\\tab}A\\cell B\\cell\\row", "[1.<tab>A:96|B:192]"},
      {"a table in a header leaves the body's table going on",
       row + "\\pard\\intbl A\\cell B\\cell\\row{\\header\\trowd\\cellx1440\\pard\\intbl h\\cell\\row\\pard h2\\par}" +
           row + "\\pard\\intbl C\\cell D\\cell\\row",
       "[A:96|B:192/C:96|D:192]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Parsed d(Doc(c.body));
    EXPECT_EQ(Body(d), c.expected);
    for (const auto& item : d.handler->Elements())
      if (auto* table = dynamic_cast<TgtTable*>(item.get())) {
        EXPECT_NE(dynamic_cast<TgtTableTag*>(table->Tag()), nullptr);
        for (const auto& r : table->Rows())
          for (const auto& cell : r->Cells()) EXPECT_EQ(cell->StartX(), 0);
      }
  }
}

TEST(RtfTables, BordersShadingMergesAndMargins) {
  Parsed d(Doc("\\trowd\\trpaddl60\\trpaddt30\\trbrdrt\\brdrs\\brdrw20\\brdrcf1\\trbrdrl\\brdrs\\brdrw12"
               "\\clbrdrb\\brdrs\\brdrw10\\brdrcf2\\clcbpat1\\clvmgf\\clvertalc\\clftsWidth3\\clwWidth1440\\cellx1440"
               "\\clbrdrr\\brdrdb\\brdrw10\\clcbpat9\\cellx2880"
               "\\pard\\intbl A\\cell B\\cell\\row"
               "\\trowd\\trbrdrt\\brdrs\\brdrw40\\clvmrg\\clvertalb\\cellx1440\\brdrw99\\cellx2880"
               "\\pard\\intbl\\cell C\\cell\\row"));
  ASSERT_EQ(d.Count(), 1u);
  auto& table = dynamic_cast<TgtTable&>(*d.handler->Elements()[0]);
  ASSERT_EQ(table.Rows().size(), 2u);
  // The table takes its first row's borders; 20 / 8 is 2 (a half to the
  // even), 12 / 8 is 2.
  const auto& borders = table.TableProperties()->borders();
  ASSERT_EQ(borders.size(), 2u);
  EXPECT_EQ(borders.at(TgtBorderType::Top)->BorderWidth, 2);
  EXPECT_EQ(borders.at(TgtBorderType::Top)->Color, (TgtRGBColor{255, 0, 0}));
  EXPECT_EQ(borders.at(TgtBorderType::Left)->BorderWidth, 2);

  const TgtTableCell& a = *table.Rows()[0]->Cells()[0];
  const TgtTableCellProperties& ap = *a.TableCellProperties();
  ASSERT_EQ(ap.borders().size(), 1u);
  EXPECT_EQ(ap.borders().at(TgtBorderType::Bottom)->BorderWidth, 1);
  EXPECT_EQ(ap.borders().at(TgtBorderType::Bottom)->Color, (TgtRGBColor{0, 0, 255}));
  EXPECT_TRUE(ap.ShadeApplied());
  EXPECT_EQ(ap.FillColor(), (TgtRGBColor{255, 0, 0}));
  EXPECT_EQ(ap.VMergeCells(), mcoRestart);
  EXPECT_EQ(ap.CellVerticalAlignment(), vaCenter);
  EXPECT_EQ(a.VAlignment(), vaCenter);
  EXPECT_EQ(ap.WidthType(), wtUnits);
  EXPECT_EQ(ap.Width(), 96);
  ASSERT_NE(ap.CellMargins(), nullptr);
  EXPECT_EQ(ap.CellMargins()->Left, 4);
  EXPECT_EQ(ap.CellMargins()->Top, 2);
  EXPECT_EQ(ap.CellMargins()->Right, 0);
  // A double border has no handler: nothing is made, and its width word
  // changes the border made before it. A colour outside the table is no
  // shading.
  const TgtTableCellProperties& bp = *table.Rows()[0]->Cells()[1]->TableCellProperties();
  EXPECT_TRUE(bp.borders().empty());
  EXPECT_FALSE(bp.ShadeApplied());
  const TgtTableCellProperties& cp = *table.Rows()[1]->Cells()[0]->TableCellProperties();
  EXPECT_EQ(cp.VMergeCells(), mcoContinue);
  EXPECT_EQ(cp.CellVerticalAlignment(), vaBottom);
  // A width word after the row's last "\cellx" still changes the border
  // made last, the row's top one: 99 / 8 is 12.
  EXPECT_EQ(table.Rows()[1]->TablePropertiesException()->borders().at(TgtBorderType::Top)->BorderWidth, 12);
  // Width and colour words before any border, and a border in paragraph
  // formatting, go nowhere.
  Parsed loose(Doc("\\brdrw10\\brdrcf1\\pard\\brdrs\\brdrw10 x\\par"));
  EXPECT_EQ(Body(loose), "x");
}

TEST(RtfTables, TableErrorsAreClear) {
  const struct {
    std::string body;
    std::string message;
  } cases[] = {
      {"a\\cell b\\par", "RTF table text before any row definition"},
      {"\\intbl a\\par", "RTF table text before any row definition"},
      {"\\intbl a\\cell", "RTF table text before any row definition"},
      {"\\clcbpat1\\cellx100", "RTF table text before any row definition"},
      {"\\itap2000000000 x\\par", "The RTF document nests tables deeper than 64 levels"},
      {"\\trowd" + Repeat("\\cellx100", 100000), "The RTF document has a table row of more than 1000 cells"},
      {"\\trowd\\cellx100\\pard\\intbl " + Repeat("x\\cell ", 100000), "The RTF document has a table row of more than 1000 cells"},
      {"\\trowd\\cellx100\\pard\\intbl x\\nestcell\\nestrow", "RTF nested table row outside a nested table"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.substr(0, 40));
    try {
      Parsed d(Doc(c.body));
      ADD_FAILURE() << "no error";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(rtl::ToUtf8(e.Message()), c.message);
    }
  }
}

// Rows are appended, never searched: 100,000 of them read in linear time.
TEST(RtfTables, ManyRowsReadInLinearTime) {
  auto seconds = [](size_t rows) {
    const auto start = std::chrono::steady_clock::now();
    Parsed d(Doc(Repeat("\\trowd\\cellx1440\\pard\\intbl x\\cell\\row", rows)));
    EXPECT_EQ(dynamic_cast<TgtTable&>(*d.handler->Elements().at(0)).Rows().size(), rows);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  const double small = seconds(10000), large = seconds(100000);
  std::cout << "10,000 rows " << small << " s, 100,000 rows " << large << " s\n";
  EXPECT_LT(large, 30 * small + 1);
}

// --- pictures, shapes, text boxes and fields -----------------------------------------------

template <class T>
std::vector<T*> ItemsOf(TgtParagraph& p) {
  std::vector<T*> out;
  for (const auto& item : p.Items())
    if (auto* t = dynamic_cast<T*>(item.get())) out.push_back(t);
  return out;
}

std::string Bytes(TgtWordImage& image) {
  rtl::Stream* stream = image.ImageStream();
  if (!stream) return "<none>";
  stream->Seek(0, rtl::SeekOrigin::Beginning);
  return stream->ReadAll();
}

TEST(RtfPictures, HexDecodingSkipsWhiteSpaceAndZeroesBadPairs) {
  const struct {
    std::string hex, bytes;
  } cases[] = {
      {"", ""},
      {"0a1B2c", "\x0a\x1b\x2c"},
      {"0a 1B\r\n2\tc\x0b\x0c", "\x0a\x1b\x2c"},
      {"0a\xa0\x85"
       "1b",
       "\x0a\x1b"},
      // A pair that is no hexadecimal gives 0; an unpaired last digit goes.
      {"zz41g1", std::string("\0A\0", 3)},
      {"414", "A"},
  };
  for (const auto& c : cases) EXPECT_EQ(TgtRTFTagHandler::DecodePictureHex(c.hex), c.bytes) << c.hex;
}

TEST(RtfPictures, PicturesStandingAloneAreInlineAtTheirScaledSize) {
  // Goal sizes in twips, scales in percent: 96 x 48 pixels at 50 %.
  Parsed d(Doc("\\pard Before {\\pict\\pngblip\\picw8\\pich4\\picwgoal1440\\pichgoal720\\picscalex50\\picscaley50 "
               "8950\r\n4e 47\r\n0d0a}after\\par"
               // The scale holds for the next picture; data after "\\bin" without a count is hexadecimal.
               "\\pard{\\pict\\jpegblip\\picwgoal300\\pichgoal150\\bin ffd8ff}"
               // "\\binN" data is taken as it is, braces and all.
               "{\\pict\\pngblip\\picwgoal150\\pichgoal150\\bin4 {}\x01\xff}"
               // A group without data builds nothing and leaves the text after it alone.
               "{\\pict\\pngblip\\picwgoal150\\pichgoal150}Text after\\par"));
  ASSERT_EQ(d.Count(), 2u);
  std::vector<TgtWordImage*> images = ItemsOf<TgtWordImage>(d.Para(0));
  ASSERT_EQ(images.size(), 1u);
  EXPECT_TRUE(images[0]->IsInLine());
  EXPECT_EQ(images[0]->BoundingRect(), (gdi::Rect{0, 0, 48, 24}));
  EXPECT_EQ(Bytes(*images[0]), "\x89PNG\r\n");
  EXPECT_EQ(Text(d.Para(0)), "Before after");
  images = ItemsOf<TgtWordImage>(d.Para(1));
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0]->BoundingRect(), (gdi::Rect{0, 0, 10, 5}));
  EXPECT_EQ(Bytes(*images[0]), "\xff\xd8\xff");
  EXPECT_EQ(Bytes(*images[1]), "{}\x01\xff");
  EXPECT_EQ(Text(d.Para(1)), "Text after");
}

TEST(RtfPictures, ShapePicturesShowOnceAndOddFormatsBecomeFiles) {
  // Word's pair: the picture, and an alternative for older readers.
  Parsed pair(Doc("\\pard{\\*\\shppict{\\pict{\\*\\picprop{\\sp{\\sn shapeType}{\\sv 75}}}\\pngblip\\picwgoal300"
                  "\\pichgoal300 89504e47}}{\\nonshppict{\\pict\\wmetafile8 0100}}\\par"));
  std::vector<TgtWordImage*> images = ItemsOf<TgtWordImage>(pair.Para(0));
  ASSERT_EQ(images.size(), 1u);
  EXPECT_TRUE(images[0]->IsInLine());
  EXPECT_EQ(Bytes(*images[0]), "\x89PNG");

  // A DIB of 2 x 1 pixels at 8 bits with 2 colours used gets a file
  // header whose offset passes the info header and the colour table.
  const std::string dib = "28000000" "02000000" "01000000" "0100" "0800" "00000000" "04000000" "00000000"
                          "00000000" "02000000" "00000000" "00000000" "ffffff00" "01000000";
  // Without a goal size, a bitmap is as many pixels as "\\picw" says.
  Parsed bitmap(Doc("\\pard{\\pict\\dibitmap0\\picw2\\pich1 " + dib + "}\\par"));
  images = ItemsOf<TgtWordImage>(bitmap.Para(0));
  ASSERT_EQ(images.size(), 1u);
  const std::string file = Bytes(*images[0]);
  ASSERT_EQ(file.size(), 14 + dib.size() / 2);
  EXPECT_EQ(file.substr(0, 2), "BM");
  EXPECT_EQ(file.substr(10, 4), std::string("\x3e\0\0\0", 4));
  EXPECT_EQ(images[0]->BoundingRect(), (gdi::Rect{0, 0, 2, 1}));

  // A bare Windows metafile becomes an enhanced one: its header record
  // and signature.
  const std::string wmf = "010009000003" "0c000000" "0000" "0300" "0000" "0000" "03000000" "0000";
  Parsed metafile(Doc("\\pard{\\pict\\wmetafile8\\picw2646\\pich1323 " + wmf + "}\\par"));
  images = ItemsOf<TgtWordImage>(metafile.Para(0));
  ASSERT_EQ(images.size(), 1u);
  const std::string emf = Bytes(*images[0]);
  ASSERT_GT(emf.size(), 44u);
  EXPECT_EQ(emf.substr(0, 4), std::string("\x01\0\0\0", 4));
  EXPECT_EQ(emf.substr(40, 4), " EMF");
  EXPECT_EQ(images[0]->BoundingRect(), (gdi::Rect{0, 0, 100, 50}));
}

// A shape at (1440, 720) twips, 2880 x 1440 in size.
std::string Shape(const std::string& inside) {
  return "{\\shp{\\*\\shpinst\\shpleft1440\\shptop720\\shpright4320\\shpbottom2160" + inside +
         "}{\\shprslt{\\pict\\pngblip 00}}}";
}

std::string Property(const std::string& name, const std::string& value) {
  return "{\\sp{\\sn " + name + "}{\\sv " + value + "}}";
}

TEST(RtfShapes, APicturePropertyFloatsAtTheShapesPlaceWithItsWrap) {
  Parsed d(Doc("\\pard Lead " +
               Shape("\\shpwr2\\shpwrk1\\shpfblwtxt0" + Property("posrelh", "3") + Property("posrelv", "3") +
                     Property("posh", "0") + Property("posv", "2") + Property("fBehindDocument", "0") +
                     Property("pib", "{\\pict\\pngblip\\picscalex100\\picscaley100 89504e47}")) +
               "text\\par"));
  ASSERT_EQ(d.Count(), 1u);
  const std::vector<TgtWordImage*> images = ItemsOf<TgtWordImage>(d.Para(0));
  ASSERT_EQ(images.size(), 1u);
  const TgtWordImage& image = *images[0];
  EXPECT_FALSE(image.IsInLine());
  EXPECT_EQ(Bytes(*images[0]), "\x89PNG");
  EXPECT_EQ(image.BoundingRect(), (gdi::Rect{96, 48, 288, 144}));
  EXPECT_EQ(image.PositionX(), 96);
  EXPECT_EQ(image.PositionY(), 48);
  EXPECT_EQ(image.HRelativePosition(), hrpCharacter);
  EXPECT_EQ(image.VRelativePosition(), vrpLine);
  // "posh" 0 is no alignment of the list: the alignment stays unset.
  EXPECT_EQ(image.HAlignment(), dhaNoAlignment);
  EXPECT_EQ(image.VAlignment(), dvaCenter);
  ASSERT_NE(dynamic_cast<TgtWrapSquare*>(image.Wrap()), nullptr);
  EXPECT_EQ(image.Wrap()->WrapText, wtLeft);
  EXPECT_FALSE(image.BehindDoc());
  EXPECT_EQ(Text(d.Para(0)), "Lead text");

  // Behind the text, the wrap too; the wrap side holds for the next shape.
  Parsed behind(Doc("\\pard " + Shape("\\shpwrk2\\shpwr3\\shpwr4\\shpfblwtxt1{\\sp{\\sn pib}{\\sv {\\pict 00}}}") +
                    Shape("\\shpwr5{\\sp{\\sn pib}{\\sv {\\pict 00}}}") + "\\par"));
  const std::vector<TgtWordImage*> two = ItemsOf<TgtWordImage>(behind.Para(0));
  ASSERT_EQ(two.size(), 2u);
  ASSERT_NE(dynamic_cast<TgtWrapTight*>(two[0]->Wrap()), nullptr);
  EXPECT_TRUE(two[0]->BehindDoc());
  EXPECT_TRUE(two[0]->Wrap()->BehindDoc);
  EXPECT_EQ(two[0]->Wrap()->WrapText, wtRight);
  ASSERT_NE(dynamic_cast<TgtWrapThrough*>(two[1]->Wrap()), nullptr);
  EXPECT_EQ(two[1]->Wrap()->WrapText, wtRight);
}

TEST(RtfShapes, TextBoxesHoldTheirOwnParagraphsAtTheShapesPlace) {
  Parsed d(Doc("\\pard Lead " +
               Shape("\\shpwr1" + Property("fFitShapeToText", "1") +
                     "{\\shptxt\\pard Boxed one\\par\\pard Boxed {\\pict\\pngblip\\picwgoal150\\pichgoal150 00} two\\par}") +
               "tail\\par\\pard Next\\par"));
  ASSERT_EQ(d.Count(), 2u);
  EXPECT_EQ(Text(d.Para(0)), "Lead tail");
  // No picture data: the shape adds its box alone.
  EXPECT_TRUE(ItemsOf<TgtWordImage>(d.Para(0)).empty());
  const std::vector<TgtTextBox*> boxes = ItemsOf<TgtTextBox>(d.Para(0));
  ASSERT_EQ(boxes.size(), 1u);
  const TgtTextBox& box = *boxes[0];
  EXPECT_FALSE(box.IsInLine());
  EXPECT_EQ(box.BoundingRect(), (gdi::Rect{96, 48, 288, 144}));
  EXPECT_EQ(box.PositionX(), 96);
  EXPECT_EQ(box.BodyProperties()->AutoFit, afShapeAutoFit);
  EXPECT_EQ(box.ShapeProperties()->LineProperties()->Width, 2);
  EXPECT_NE(dynamic_cast<TgtWrapTopAndBottom*>(box.Wrap()), nullptr);
  ASSERT_EQ(box.Count(), 2);
  EXPECT_EQ(Text(dynamic_cast<TgtParagraph&>(*box.GetItem(0))), "Boxed one");
  auto& second = dynamic_cast<TgtParagraph&>(*box.GetItem(1));
  EXPECT_EQ(Text(second), "Boxed  two");
  // A picture standing alone in the box is the box's, inline.
  ASSERT_EQ(ItemsOf<TgtWordImage>(second).size(), 1u);
  EXPECT_TRUE(ItemsOf<TgtWordImage>(second)[0]->IsInLine());
  EXPECT_EQ(Text(d.Para(1)), "Next");

  // Outside a shape the box stands at the origin, empty in size; the
  // auto-fit was used by the box before.
  Parsed loose(Doc("\\pard a{\\shptxt\\pard inside\\par}b\\par"));
  const std::vector<TgtTextBox*> looseBoxes = ItemsOf<TgtTextBox>(loose.Para(0));
  ASSERT_EQ(looseBoxes.size(), 1u);
  EXPECT_EQ(looseBoxes[0]->BoundingRect(), (gdi::Rect{0, 0, 0, 0}));
  EXPECT_EQ(looseBoxes[0]->BodyProperties()->AutoFit, afNoAutoFit);
  EXPECT_EQ(Text(loose.Para(0)), "ab");
}

TEST(RtfFields, InstructionsResultsAndTheFieldClass) {
  // The instruction split over runs by formatting is joined.
  Parsed d(Doc("\\pard See {\\field{\\*\\fldinst {\\b HYPER}{LINK \"http://pandoc.org\"}}{\\fldrslt {\\ul pandoc}}} now\\par"
               "\\pard Page {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} of {\\field{\\*\\fldinst { NUMPAGES }}{\\fldrslt}}\\par"));
  ASSERT_EQ(d.Count(), 2u);
  std::vector<TgtField*> fields = ItemsOf<TgtField>(d.Para(0));
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0]->FieldCode().Code(), u"HYPERLINK \"http://pandoc.org\"");
  EXPECT_EQ(fields[0]->FieldCode().Instruction(), u"HYPERLINK");
  ASSERT_EQ(fields[0]->Result()->size(), 1u);
  auto* result = dynamic_cast<TgtTextitem*>(fields[0]->Result()->at(0)->GetItem(0));
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->Text(), u"pandoc");
  EXPECT_EQ(Text(d.Para(0)), "See  now");
  fields = ItemsOf<TgtField>(d.Para(1));
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_NE(dynamic_cast<TgtPageField*>(fields[0]), nullptr);
  EXPECT_NE(dynamic_cast<TgtNumPagesField*>(fields[1]), nullptr);
  // A count stored without a result still has a run for the layout to fill.
  EXPECT_EQ(fields[1]->Result()->size(), 1u);

  // A shape's result, and results of several paragraphs, a picture or a
  // field, are ordinary content; the instruction and result words outside
  // a field are text.
  Parsed content(Doc("\\pard Lead {\\field{\\*\\fldinst SHAPE  \\\\* MERGEFORMAT}{\\fldrslt shown}} tail\\par"
                     "\\pard Contents {\\field{\\*\\fldinst TOC \\\\o}{\\fldrslt One\\par Two\\par Three}} end\\par"
                     "\\pard {\\*\\fldinst loose} and {\\fldrslt words}\\par"
                     "\\pard {\\field{\\*\\fldinst INCLUDEPICTURE \"a.png\"}{\\fldrslt {\\pict\\pngblip 00}}}\\par"
                     "\\pard {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt {\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}}}\\par"));
  EXPECT_EQ(Body(content), "Lead shown tail Contents One Two Three end loose and words  ");
  ASSERT_EQ(content.Count(), 7u);
  for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(ItemsOf<TgtField>(content.Para(i)).empty()) << i;
  EXPECT_EQ(ItemsOf<TgtWordImage>(content.Para(5)).size(), 1u);
  fields = ItemsOf<TgtField>(content.Para(6));
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_NE(dynamic_cast<TgtPageField*>(fields[0]), nullptr);
}

// --- the document class over hostile input -------------------------------------------------

// What loading the bytes through the RTF document class gives: its page
// count, or the error's message.
std::string Load(const std::string& rtf, double& seconds) {
  readers::RegisterDocumentClasses();
  const auto start = std::chrono::steady_clock::now();
  std::string outcome;
  try {
    readers::TgtRTFDocument document;
    rtl::MemoryStream stream(rtf);
    document.LoadFromStream(stream, u"");
    outcome = std::to_string(document.GetPageCount()) + " pages";
  } catch (const rtl::Exception& e) {
    outcome = rtl::ToUtf8(e.Message());
  }
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return outcome;
}

TEST(RtfDocument, HostileInputsGiveADocumentOrAClearError) {
  const struct {
    std::string name;
    std::string rtf;
    std::string outcome;
  } cases[] = {
      {"a million nested braces", "{\\rtf1 " + std::string(1000000, '{') + "x" + std::string(1000000, '}') + "}",
       "The RTF document nests its groups deeper than 1000 levels"},
      {"unbalanced braces", "{\\rtf1 }}}} text {{{ more {\\b bold", "1 pages"},
      {"a huge binary count", "{\\rtf1 before\\par{\\pict\\bin999999999 }}x}", "1 pages"},
      {"a huge font size", "{\\rtf1 \\fs99999999999 x\\par}", "'99999999999' is not a valid integer value"},
      {"two billion columns", "{\\rtf1 \\sectd\\cols2000000000 x\\par}", "The RTF document asks for more than 64 columns"},
      {"two billion column numbers", "{\\rtf1 \\sectd\\colno2000000000 x\\par}",
       "The RTF document asks for more than 64 columns"},
      {"50 MB of paragraph ends", "{\\rtf1 " + Repeat("\\par", 50 * 1024 * 1024 / 4) + "}",
       "The RTF document holds more than 500000 paragraphs and runs"},
      {"paragraph ends in a header", "{\\rtf1 {\\header " + Repeat("\\par", 600000) + "}}",
       "The RTF document holds more than 500000 paragraphs and runs"},
      {"sections", "{\\rtf1 " + Repeat("x\\sect ", 600000) + "}",
       "The RTF document holds more than 500000 paragraphs and runs"},
      {"100 MB of picture digits", "{\\rtf1 Picture:{\\pict\\pngblip " + Repeat("0123456789abcdef", 100 * 1024 * 1024 / 16) + "}\\par}",
       "1 pages"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double seconds = 0;
    EXPECT_EQ(Load(c.rtf, seconds), c.outcome);
    EXPECT_LT(seconds, 120) << c.name;
    std::cout << c.name << ": " << seconds << " s\n";
  }
}

TEST(RtfDocument, RegisteredForTheExtensionInAnyCaseWithItsCapabilities) {
  TgtXDOCFramework registry;
  readers::RegisterDocumentClasses(registry);
  for (const char16_t* name : {u"a.rtf", u"a.RTF", u"a.Rtf"})
    EXPECT_EQ(registry.LookupDocument(name), DocumentClassOf<readers::TgtRTFDocument>());
  EXPECT_EQ(readers::TgtRTFDocument::GetEngineCapabilities(), 3);
  readers::TgtRTFDocument document;
  rtl::MemoryStream stream(Doc("\\pard One\\page Two\\par"));
  document.LoadFromStream(stream, u"");
  ASSERT_EQ(document.GetPageCount(), 2);
  document.SetMeasurementUnit(muPoints);
  const TgtPageSize size = document.GetPage(1)->GetPageSize();
  EXPECT_DOUBLE_EQ(size.Height, 841.5);
  EXPECT_DOUBLE_EQ(size.Width, 594.75);
  EXPECT_EQ(document.GetPage(2), document.GetPage(2));
}

}  // namespace rtf_reader_test
