// Block and text layout: margins, widths, paint order, floats and line
// breaking.
#include <gtest/gtest.h>

#include "html/document.h"
#include "tests/html/html_test_support.h"
#include "platform/gdi/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/unicode.h"

namespace {

using namespace html;

using Fixture = htmltest::SectionListOnMetafile;

TEST(HtmlLayout, AdjacentMarginsCollapse) {
  struct Case {
    PropValue first, second;
    int expected;
  } cases[] = {{AutoParagraphValue, AutoParagraphValue, 14}, {10, -4, 6}, {-10, -4, -10}, {20, 30, 30}};
  for (const Case& c : cases) {
    Fixture f;
    TBlockCell cell(&f.list);
    cell.OwnersTag = u"div";
    auto p1 = f.Prop(u"p");
    p1->Props[MarginBottom] = c.first;
    cell.Items.push_back(std::make_unique<TBlock>(&f.list, *p1, &cell));
    auto p2 = f.Prop(u"p");
    p2->Props[MarginTop] = c.second;
    TBlock second(&f.list, *p2, &cell);
    EXPECT_EQ(second.MargArray[MarginTop], c.expected);
    EXPECT_EQ(static_cast<TBlock&>(*cell.Items[0]).MargArray[MarginBottom], 0);
  }
}

TEST(HtmlLayout, FirstBlockOfTheBodyGivesUpTheBodysMargin) {
  struct Case {
    PropValue own;
    int expected;
  } cases[] = {{20, 12}, {AutoParagraphValue, 0}};
  for (const Case& c : cases) {
    Fixture f;
    auto bodyProp = f.Prop(u"body");
    bodyProp->Props[MarginTop] = 8;
    TBodyBlock body(&f.list, *bodyProp, &f.list);
    auto p = f.Prop(u"div");
    p->Props[MarginTop] = c.own;
    TBlock block(&f.list, *p, body.MyCell.get());
    EXPECT_EQ(block.MargArray[MarginTop], c.expected);
  }
}

TEST(HtmlLayout, BlockWidthsAndMargins) {
  struct Case {
    PropValue width, left, right;
    const char16_t* align;
    int ml, mr, newWidth;
  } cases[] = {
      {std::u16string(u"300px"), 0, 0, u"center", 100, 100, 300},
      {std::u16string(u"300px"), 0, 0, u"right", 200, 0, 300},
      {std::u16string(u"300px"), 5, 0, u"center", 5, 0, 300},
      {std::u16string(u"300px"), std::u16string(u"auto"), std::u16string(u"auto"), u"left", 100, 100, 300},
      {NoValue, std::u16string(u"auto"), std::u16string(u"auto"), u"left", 0, 0, 500},
  };
  for (const Case& c : cases) {
    Fixture f;
    TBlockCell cell(&f.list);
    auto p = f.Prop(u"div");
    p->Props[Width] = c.width;
    p->Props[MarginLeft] = c.left;
    p->Props[MarginRight] = c.right;
    p->Props[TextAlign] = std::u16string(c.align);
    TBlock block(&f.list, *p, &cell);
    IndentManager mgr;
    mgr.Reset(0, 500);
    mgr.Width = 500;
    int maxWidth = 0, curs = 0;
    block.DrawLogic(*f.canvas, 0, 0, 0, 0, 500, 0, 0, mgr, maxWidth, curs);
    EXPECT_EQ(block.MargArray[MarginLeft], c.ml) << rtl::ToUtf8(c.align);
    EXPECT_EQ(block.MargArray[MarginRight], c.mr) << rtl::ToUtf8(c.align);
    EXPECT_EQ(block.NewWidth, c.newWidth) << rtl::ToUtf8(c.align);
  }
}

struct Plain : TSectionBase {
  using TSectionBase::TSectionBase;
  std::unique_ptr<TSectionBase> CreateCopy(TSectionList* master) const override {
    auto c = std::make_unique<Plain>(master);
    c->ZIndex = ZIndex;
    return c;
  }
};

TEST(HtmlLayout, PaintOrderFollowsZIndexKeepingDocumentOrder) {
  Fixture f;
  auto p = f.Prop(u"div");
  TBlock block(&f.list, *p, nullptr);
  const int z[] = {-1, 0, 2, 0, -1};
  for (int v : z) {
    auto s = std::make_unique<Plain>(&f.list);
    s->ZIndex = v;
    block.MyCell->Items.push_back(std::move(s));
  }
  block.DrawSort();
  const std::vector<TSectionBase*> expected{block.MyCell->Items[0].get(), block.MyCell->Items[4].get(),
                                            block.MyCell->Items[1].get(), block.MyCell->Items[3].get(),
                                            block.MyCell->Items[2].get()};
  EXPECT_EQ(block.DrawList, expected);
}

TEST(HtmlLayout, IndentManagerFindsTheNextWiderPlace) {
  IndentManager mgr;
  mgr.Reset(0, 500);
  mgr.UpdateBlock(0, 100, ALeft, 120);
  mgr.UpdateBlock(0, 100, ARight, 80);
  EXPECT_EQ(mgr.GetNextWiderY(50), 80);
  EXPECT_EQ(mgr.LeftIndent(50), 100);
  EXPECT_EQ(mgr.RightSide(50), 400);
  EXPECT_EQ(mgr.RightSide(90), 500);
  int cl, cr;
  mgr.GetClearY(cl, cr);
  EXPECT_EQ(cl, 121);
  EXPECT_EQ(cr, 81);
}

// A text section filled as the parser fills it, then laid out at a width.
struct TextCase {
  Fixture f;
  std::unique_ptr<TProperties> prop = f.Prop(u"p");
  TBlockCell cell{&f.list};
  TSection* section = nullptr;
  int maxWidth = 0;
  void Lay(const std::u16string& text, int width, bool breakWord = false) {
    if (breakWord) prop->Props[WordWrap] = std::u16string(u"break-word");
    auto s = std::make_unique<TSection>(&f.list, *prop, &cell, true);
    TokenObj t;
    for (size_t i = 0; i < text.size(); ++i) t.AddUnicodeChar(text[i], static_cast<int32_t>(i));
    s->AddTokenObj(t, false);
    section = s.get();
    cell.Add(std::move(s), static_cast<int>(text.size()));
    IndentManager mgr;
    mgr.Reset(0, width);
    int curs = 0;
    section->DrawLogic(*f.canvas, 0, 0, 0, 0, width, 0, 0, mgr, maxWidth, curs);
  }
  std::u16string Line(size_t i) const {
    const LineRec& l = section->Lines[i];
    return section->Text->BuffS.substr(static_cast<size_t>(l.Start), static_cast<size_t>(l.Ln));
  }
};

TEST(HtmlLayout, TextBreaksBetweenWords) {
  TextCase c;
  c.Lay(u"alpha  beta gamma delta epsilon zeta eta theta", 120);
  ASSERT_GT(c.section->Lines.size(), 2u);
  std::u16string joined;
  for (size_t i = 0; i < c.section->Lines.size(); ++i) {
    const std::u16string line = c.Line(i);
    EXPECT_NE(line.front(), u' ');
    EXPECT_LE(c.section->FindTextWidth(*c.f.canvas, c.section->Lines[i].Start, c.section->Lines[i].Ln, true), 120);
    joined += line;
  }
  EXPECT_EQ(joined, u"alpha beta gamma delta epsilon zeta eta theta ");  // double space folded
  EXPECT_EQ(c.maxWidth, 120);
}

TEST(HtmlLayout, ALongWordOverflowsUnlessItMayBreak) {
  const std::u16string word(60, u'm');
  TextCase overflow;
  overflow.Lay(u"a " + word + u" b", 100);
  EXPECT_EQ(overflow.Line(1), word + u" ");
  EXPECT_GT(overflow.maxWidth, 300);
  TextCase cut;
  cut.Lay(u"a " + word + u" b", 100, true);
  EXPECT_GT(cut.section->Lines.size(), 3u);
  EXPECT_LE(cut.maxWidth, 100);
}

TEST(HtmlLayout, ASoftHyphenIsRemovedAndShownWhereTheLineBreaks) {
  TextCase c;
  c.Lay(u"aaaaaaaaaaaaaaa\u00ADbbbbbbbbbbbbbbb", 200);
  EXPECT_EQ(c.section->Text->BuffS.find(u'\u00AD'), std::u16string::npos);
  ASSERT_EQ(c.section->Lines.size(), 2u);
  EXPECT_TRUE(c.section->Lines[0].Shy);
  EXPECT_EQ(c.Line(0), std::u16string(15, u'a'));
}

}  // namespace
