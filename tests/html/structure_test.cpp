// How markup becomes blocks: paragraphs and headings as nested blocks ended
// by their callers' terminators, BODY's attributes, pre-formatted text with
// the elements it holds, BR with CLEAR, and the case and small-caps
// settings applied as text is taken.
#include <gtest/gtest.h>

#include <algorithm>

#include "html/parser.h"
#include "html/viewer.h"
#include "platform/rtl/unicode.h"

namespace {

// The document as a bracketed outline: a block as "[tag.class ...]", a text
// section as its text in quotes (only sections that hold text).
std::string Outline(const html::TCellBasic& cell) {
  std::string out;
  for (const auto& item : cell.Items) {
    if (const auto* block = dynamic_cast<const html::TBlock*>(item.get())) {
      std::string tag = block->IsBody() ? "body" : rtl::ToUtf8(block->TagClass);
      if (!tag.empty() && tag.back() == '.') tag.pop_back();
      // A list item with its number and bullet ("3i": roman, "d" disc, "c"
      // circle, "s" square, "-" none).
      if (const auto* li = dynamic_cast<const html::TBlockLI*>(block)) {
        static const char* kBullet[] = {"", "c", "1", "d", "a", "i", "-", "s", "A", "I"};
        tag += " " + std::to_string(li->ListNumb) + kBullet[li->ListStyleType];
      }
      out += "[" + tag + " " + Outline(*block->MyCell) + "]";
    } else if (const auto* section = dynamic_cast<const html::TSection*>(item.get())) {
      std::string text;
      for (char16_t c : section->Text->BuffS)
        if (c != html::BrkCh) text += rtl::ToUtf8(std::u16string(1, c));
      while (!text.empty() && text.back() == ' ') text.pop_back();
      if (!text.empty()) out += "'" + text + "'";
    }
  }
  return out;
}

std::string OutlineOf(const std::string& markup) {
  html::RARIDAzuvav viewer;
  viewer.LoadFromString(html::HtmlSourceFromBytes(markup));
  // The root holds the body block.
  return Outline(viewer.SectionList());
}

TEST(HtmlStructure, ParagraphsAndHeadingsEndWhereTheirCallersSay) {
  const struct {
    const char* markup;
    const char* outline;
  } cases[] = {
      // Empty paragraphs in a row make one, of the last one's class.
      {"<p><p></p><p class=x>text", "[body [p.x 'text']]"},
      {"a<p>b</p>c", "[body 'a'[p 'b']'c']"},
      // Any block symbol ends a paragraph; inline ones stay in it.
      {"<p>a<b>b</b><br>c<h2>d</h2>e", "[body [p 'ab''c'][h2 'd']'e']"},
      {"<p>a<pre>b</pre>c", "[body [p 'a'][pre 'b']'c']"},
      // A heading holds paragraphs; another heading ends it.
      {"<h1>a<p>b</p>c<h3>d</h3>", "[body [h1 'a'[p 'b']'c'][h3 'd']]"},
      {"<h1>a</h2>b", "[body [h1 'a']'b']"},
      {"<h1 align=center><center>a</center></h1>", "[body [h1 'a']]"},
      // A level outside 1 to 6 is no heading; H7 is no tag at all.
      {"<h7>a</h7> b", "[body 'a b']"},
      // A paragraph's unknown tags are skipped inside it.
      {"<p>a<blink>b</blink>c</p>", "[body [p 'abc']]"},
  };
  for (const auto& c : cases) EXPECT_EQ(OutlineOf(c.markup), c.outline) << c.markup;
}

TEST(HtmlStructure, ListsItemsDivisionsAndRulesNest) {
  const struct {
    const char* markup;
    const char* outline;
  } cases[] = {
      {"<ol type=i start=-3><li>a<li value=7>b<li>c</ol>d",
       "[body [ol [li 1i 'a'][li 7i 'b'][li 8i 'c']]'d']"},
      {"<ol type=A><li>a</ol>", "[body [ol [li 1A 'a']]]"},
      {"<ul><li>a<ul><li>b<ul><li>c<ul><li>d</ul></ul></ul></ul>",
       "[body [ul [li 1d 'a'[ul [li 1c 'b'[ul [li 1s 'c'[ul [li 1d 'd']]]]]]]]]"},
      {"<ul type=plain><li>a</ul>", "[body [ul [li 1- 'a']]]"},
      // An empty item still has a line for its bullet.
      {"<ul><li></ul>", "[body [ul [li 1d '\xC2\xA0']]]"},
      // An empty list leaves an empty block.
      {"<ul></ul>x", "[body [ul ]'x']"},
      // A DIV directly in a list ends at the next item; elsewhere it holds blocks.
      {"<ul><div>b<li>c</ul>", "[body [ul [div 'b'][li 1d 'c']]]"},
      {"<div>a<div>b</div>c</div>d", "[body [div 'a'[div 'b']'c']'d']"},
      {"<dl><dt>t<dd>d</dl>", "[body [dl [dt 1- 't'][dd 2- 'd']]]"},
      {"<li>alone<p>x", "[body [li 1d 'alone'][p 'x']]"},
      {"<blockquote>q</blockquote><address>a</address>", "[body [blockquote 'q'][address 'a']]"},
      // CENTER makes no block of its own.
      {"<center>c</center>", "[body 'c']"},
      {"<form>f</form>", "[body [form 'f']]"},
      {"a<hr>b", "[body 'a'[hr ]'b']"},
      {"<h1>a<div>b</div></h1>", "[body [h1 'a'[div 'b']]]"},
  };
  for (const auto& c : cases) EXPECT_EQ(OutlineOf(c.markup), c.outline) << c.markup;
}

TEST(HtmlStructure, BlockNestingPastTheCapJoinsTheEnclosingElement) {
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<div>";
  deep += "x";
  const std::string outline = OutlineOf(deep);
  const size_t blocks = std::count(outline.begin(), outline.end(), '[');
  EXPECT_LT(blocks, 260u);
  EXPECT_GT(blocks, 200u);
  EXPECT_NE(outline.find("'x'"), std::string::npos);
}

TEST(HtmlStructure, BlocksAnswerForTheirIdsUntilTheyGo) {
  html::RARIDAzuvav viewer;
  viewer.LoadFromString(html::HtmlSourceFromBytes("<p>a</p><div id=Box>b</div><ul id=list><li id=item>c</ul>"));
  for (const char16_t* id : {u"Box", u"list", u"item"})
    EXPECT_NE(dynamic_cast<const html::TBlock*>(viewer.SectionList().IDNameList.Find(id)), nullptr)
        << rtl::ToUtf8(id);
  // A new document forgets the blocks of the old one.
  viewer.LoadFromString(html::HtmlSourceFromBytes("<p>other</p>"));
  EXPECT_EQ(viewer.SectionList().IDNameList.Find(u"Box"), nullptr);
}

TEST(HtmlStructure, ATableEndsAParagraphWithoutItsBottomMargin) {
  html::RARIDAzuvav viewer;
  viewer.LoadFromString(html::HtmlSourceFromBytes("<p>a<table><tr><td>b</table><p>c"));
  const auto& body = dynamic_cast<const html::TBlock&>(*viewer.SectionList().Items.at(0));
  std::vector<const html::TBlock*> paragraphs;
  for (const auto& item : body.MyCell->Items)
    if (const auto* b = dynamic_cast<const html::TBlock*>(item.get()); b && !dynamic_cast<const html::TTableBlock*>(b))
      paragraphs.push_back(b);
  ASSERT_EQ(paragraphs.size(), 2u);
  // The table's block stands between them.
  ASSERT_EQ(body.MyCell->Items.size(), 3u);
  EXPECT_NE(dynamic_cast<const html::TTableBlock*>(body.MyCell->Items[1].get()), nullptr);
  EXPECT_EQ(paragraphs[0]->MargArrayO[html::MarginBottom], html::PropValue(int32_t{0}));
  EXPECT_NE(paragraphs[1]->MargArrayO[html::MarginBottom], html::PropValue(int32_t{0}));
}

TEST(HtmlStructure, BodyTakesItsAttributesOnlyBeforeContent) {
  html::RARIDAzuvav viewer;
  viewer.LoadFromString(
      html::HtmlSourceFromBytes("dropped<body bgcolor=red text=#00ff00 marginwidth=300 topmargin=7>kept"));
  EXPECT_EQ(Outline(viewer.SectionList()), "[body 'kept']");
  const auto& body = dynamic_cast<const html::TBlock&>(*viewer.SectionList().Items.at(0));
  EXPECT_EQ(body.MargArrayO[html::MarginLeft], html::PropValue(int32_t{200}));
  EXPECT_EQ(body.MargArrayO[html::MarginTop], html::PropValue(int32_t{7}));
  EXPECT_EQ(body.FGColor & 0xFFFFFF, 0x00FF00u);
  // Link colours change the default sheet's link rules.
  viewer.LoadFromString(html::HtmlSourceFromBytes("<body link=#ff0000 vlink=#00ff00><a href=x>link</a>"));
  const auto& rules = *viewer.SectionList().Styles;
  ASSERT_NE(rules.Find(u"::link"), nullptr);
  ASSERT_NE(rules.Find(u"::visited"), nullptr);
  EXPECT_EQ(std::get<int32_t>(rules.Find(u"::link")->Props[html::Color_]) & 0xFFFFFF, 0x0000FF);
  EXPECT_EQ(std::get<int32_t>(rules.Find(u"::visited")->Props[html::Color_]) & 0xFFFFFF, 0x00FF00);
  // After content, and a second time, BODY is ignored.
  viewer.LoadFromString(html::HtmlSourceFromBytes("<p>a</p><body marginwidth=50>b"));
  EXPECT_EQ(Outline(viewer.SectionList()), "[body [p 'a']'b']");
  const auto& second = dynamic_cast<const html::TBlock&>(*viewer.SectionList().Items.at(0));
  EXPECT_EQ(second.MargArrayO[html::MarginLeft], html::PropValue(int32_t{10}));
}

TEST(HtmlStructure, PreformattedTextHoldsParagraphsLinksAndDropsScripts) {
  EXPECT_EQ(OutlineOf("<pre>one\n<p>two</p>three<script>x = '<b>'; y\n</script>four\n<a href=x>five</a></pre>six"),
            "[body [pre 'one'[p 'two']'threefour''five']'six']");
  // PRE with WRAP flows as ordinary text until its end tag.
  EXPECT_EQ(OutlineOf("<pre wrap>a\n   b</pre>c"), "[body 'a b''c']");
}

TEST(HtmlStructure, BreaksWithClearStartASectionThatClears) {
  html::RARIDAzuvav viewer;
  viewer.LoadFromString(html::HtmlSourceFromBytes("a<br clear=left>b<br clear=all>c<br>d"));
  std::vector<html::ClearAttrType> clears;
  const auto& body = dynamic_cast<const html::TBlock&>(*viewer.SectionList().Items.at(0));
  for (const auto& item : body.MyCell->Items)
    if (const auto* s = dynamic_cast<const html::TSection*>(item.get())) clears.push_back(s->ClearAttr);
  ASSERT_EQ(clears.size(), 4u);
  EXPECT_EQ(clears[0], html::clrNone);
  EXPECT_EQ(clears[1], html::clLeft);
  EXPECT_EQ(clears[2], html::clAll);
  EXPECT_EQ(clears[3], html::clrNone);
}

TEST(HtmlStructure, TextTransformAndSmallCapsApplyAsTextIsTaken) {
  html::RARIDAzuvav viewer;
  viewer.OnParseBegin = [](html::RARIDAzuvav* v, std::u16string&) {
    v->SectionList().Styles->AddObject(u"em").Props[html::TextTransform] = int32_t{html::txUpper};
    v->SectionList().Styles->AddObject(u"kbd").Props[html::TextTransform] = int32_t{html::txLower};
    v->SectionList().Styles->AddObject(u"var").Props[html::FontVariant] = std::u16string(u"small-caps");
  };
  viewer.LoadFromString(html::HtmlSourceFromBytes("\xef\xbb\xbf<em>straße ab</em> <kbd>ÀB</kbd> <var>Ab 12c</var>"));
  EXPECT_EQ(Outline(viewer.SectionList()), "[body 'STRAßE AB àb AB 12C']");
  // Small caps: the letters that were lower case are set smaller.
  const auto& body = dynamic_cast<const html::TBlock&>(*viewer.SectionList().Items.at(0));
  const auto& section = dynamic_cast<const html::TSection&>(*body.MyCell->Items.at(0));
  const std::u16string& text = section.Text->BuffS;
  const auto& fonts = section.Text->Fonts.Items;
  auto sizeAt = [&](size_t pos) {
    int32_t size = 0;
    for (const auto& f : fonts)
      if (static_cast<size_t>(f->Pos) <= pos) size = f->TheFont->Size();
    return size;
  };
  const size_t a = text.find(u"AB 12C");
  ASSERT_NE(a, std::u16string::npos);
  EXPECT_GT(sizeAt(a), sizeAt(a + 1));      // "A" against "b"
  EXPECT_EQ(sizeAt(a + 1), sizeAt(a + 3));  // the space and digits keep the small font
  EXPECT_EQ(sizeAt(a + 1), sizeAt(a + 5));  // "c"
}

}  // namespace
