// Laid-out Word pages and their text lines: metrics that only rise, lines
// set on their baseline for every spacing rule and script, the clip around
// short exact lines, justification, shifts, and one owner for the items.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "docs/framework/word_content.h"
#include "docs/framework/word_drawings.h"
#include "docs/framework/word_graphics.h"
#include "docs/framework/word_pages.h"
#include "docs/framework/word_properties.h"
#include "platform/rtl/streams.h"
#include "tests/docs/framework/support/recording_canvas.h"

using namespace framework;

namespace word_pages_test {

// A page as the layout fills it: it owns every item; lines borrow them.
struct Layout {
  TgtWordPage page{816, 1056};
  TgtRunProperties baseline, superscript, subscript;
  Layout() {
    superscript.SetTextAlignment(taSuperscript);
    subscript.SetTextAlignment(taSubscript);
  }
  TgtRunProperties* Script(TgtTextAlignment a) {
    return a == taSuperscript ? &superscript : a == taSubscript ? &subscript : &baseline;
  }
  TgtTextitem* Text(TgtTextLine& line, const std::u16string& s, const gdi::Rect& r,
                    TgtTextAlignment a = taBaseline, int32_t offset = 0) {
    auto* item = page.Own(std::make_unique<TgtTextitem>(s, Script(a)));
    item->SetBoundingRect(r);
    item->SetbaseLineOffset(offset);
    line.Add(item);
    return item;
  }
  TgtTextLine& Line(TgtSpacingRule rule, int32_t lh, int32_t alh, int32_t ld) {
    auto* line = page.Own(std::make_unique<TgtTextLine>());
    line->SetSpacingRule(rule);
    line->SetLineHeight(lh);
    line->SetActualLineHeight(alh);
    line->SetLineDescent(ld);
    return *line;
  }
};

TEST(TextLine, MoveToBaseLineFollowsTheRuleAndScriptTable) {
  struct Case {
    TgtSpacingRule rule;
    TgtTextAlignment script;
    int32_t lh, alh, ld, offset;
    int32_t top, bottom;  // of the item (10, 100, 60, 116) afterwards
  };
  const Case cases[] = {
      // Halves go to the even neighbour.
      {srExact, taSuperscript, 20, 25, 4, 2, 120, 136},  // 120.5, 136.5
      {srExact, taSubscript, 20, 25, 4, 2, 122, 140},    // D = -3: 121.5, 140.5
      {srExact, taBaseline, 20, 15, 4, 2, 113, 129},
      {srExact, taBaseline, 20, 25, 4, 2, 124, 140},  // 124.5, 140.5
      {srAtleast, taSuperscript, 20, 25, 4, 2, 119, 135},
      {srAtleast, taBaseline, 20, 25, 4, 2, 119, 135},
      // Kept as the table gives it: the top moves by twice the actual
      // height, the bottom once.
      {srAtleast, taSubscript, 20, 25, 4, 2, 152, 143},
      {srAuto, taSuperscript, 20, 0, 4, 2, 89, 130},
      {srAuto, taSuperscript, 18, 0, 4, 2, 90, 128},  // N(4.5) = 4
      {srAuto, taSubscript, 20, 0, 4, 2, 112, 138},
      {srAuto, taBaseline, 20, 0, 4, 2, 98, 114},
      {srAuto, taBaseline, 20, 0, 4, 0, 100, 116},  // stays where it was
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "rule " << int(k.rule) << ", script " << int(k.script) << ", LH " << k.lh
                                    << ", ALH " << k.alh);
    Layout l;
    TgtTextLine& line = l.Line(k.rule, k.lh, k.alh, k.ld);
    TgtTextitem* item = l.Text(line, u"x", {10, 100, 60, 116}, k.script, k.offset);
    int32_t endY = 0;
    line.MoveToBaseLine(endY);
    EXPECT_EQ(item->BoundingRect(), (gdi::Rect{10, k.top, 60, k.bottom}));
    EXPECT_EQ(line.Count(), 1);
    EXPECT_EQ(endY, 0);
  }
}

TEST(TextLine, ShortExactLineIsBracketedByAClip) {
  for (int32_t lh : {30, 25}) {
    SCOPED_TRACE(lh);
    Layout l;
    TgtTextLine& line = l.Line(srExact, lh, 18, 4);
    l.Text(line, u"ab", {12, 100, 40, 130});
    l.Text(line, u"cd", {40, 100, 70, 130});
    int32_t endY = 140;
    line.MoveToBaseLine(endY);
    if (lh == 25) {
      EXPECT_EQ(line.Count(), 2);
      continue;
    }
    ASSERT_EQ(line.Count(), 4);
    auto* clip = dynamic_cast<TgtClipRect*>(line.GetItem(0));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->BoundingRect(), (gdi::Rect{12, 140, 70, 158}));
    EXPECT_EQ(clip->CombineMode(), cmIntersect);
    EXPECT_EQ(typeid(*line.GetItem(3)), typeid(TgtResetClip));
  }

  Layout l;
  TgtTextLine& empty = l.Line(srExact, 30, 18, 4);
  int32_t endY = 77;
  empty.MoveToBaseLine(endY);
  EXPECT_EQ(endY, 77);
  EXPECT_EQ(empty.Count(), 0);
}

TEST(TextLine, ShortPicturesDropOntoTheLineHeight) {
  Layout l;
  TgtTextLine& line = l.Line(srAuto, 30, 0, 5);
  rtl::MemoryStream bytes;
  auto* small = l.page.Own(std::make_unique<TgtWordImage>(&bytes));
  small->SetBoundingRect({50, 200, 70, 220});
  auto* tall = l.page.Own(std::make_unique<TgtWordImage>(&bytes));
  tall->SetBoundingRect({80, 200, 120, 240});
  l.Text(line, u"x", {10, 200, 40, 230});
  line.Add(small);
  line.Add(tall);
  int32_t endY = 200;
  line.MoveToBaseLine(endY);
  EXPECT_EQ(small->BoundingRect(), (gdi::Rect{50, 210, 70, 230}));
  EXPECT_EQ(endY, 210);
  EXPECT_EQ(tall->Y(), 200);
  // An end already lower stays.
  small->SetY(200);
  endY = 500;
  line.MoveToBaseLine(endY);
  EXPECT_EQ(endY, 500);
}

TEST(TextLine, MetricsOnlyRise) {
  TgtTextLine line;
  line.SetLineHeight(20);
  line.SetLineHeight(15);
  EXPECT_EQ(line.LineHeight(), 20);
  EXPECT_EQ(line.Height(), 20);
  line.SetLineHeight(25);
  EXPECT_EQ(line.Height(), 25);
  for (auto [set, get] : {std::pair{&TgtTextLine::SetLineAscent, &TgtTextLine::LineAscent},
                          {&TgtTextLine::SetLineDescent, &TgtTextLine::LineDescent},
                          {&TgtTextLine::SetTextHeight, &TgtTextLine::TextHeight}}) {
    (line.*set)(9);
    (line.*set)(4);
    EXPECT_EQ((line.*get)(), 9);
  }
}

TEST(TextLine, CopyOwnsCopiesOfItsItemsAndKeepsTheMetrics) {
  std::unique_ptr<TgtDocItem> copy;
  {
    Layout l;
    TgtTextLine& line = l.Line(srExact, 30, 18, 4);
    line.SetLineAscent(22);
    line.SetTextHeight(26);
    line.SetTabCounter(2);
    line.SetLineSpace(3);
    line.SetPageNumber(5);
    l.Text(line, u"kept", {1, 2, 3, 4});
    copy = line.Clone();
  }  // the page and its items are gone
  auto& c = dynamic_cast<TgtTextLine&>(*copy);
  ASSERT_EQ(c.Count(), 1);
  EXPECT_EQ(dynamic_cast<TgtTextitem&>(*c.GetItem(0)).Text(), u"kept");
  EXPECT_EQ(c.LineHeight(), 30);
  EXPECT_EQ(c.Height(), 30);
  EXPECT_EQ(c.ActualLineHeight(), 18);
  EXPECT_EQ(c.LineDescent(), 4);
  EXPECT_EQ(c.LineAscent(), 22);
  EXPECT_EQ(c.TextHeight(), 26);
  EXPECT_EQ(c.TabCounter(), 2);
  EXPECT_EQ(c.LineSpace(), 3);
  EXPECT_EQ(c.SpacingRule(), srExact);
  EXPECT_EQ(c.PageNumber(), 5);
}

TEST(TextLine, JustifyingSpreadsTheShiftOverTheBlanks) {
  struct Case {
    std::vector<std::u16string> texts;
    int32_t shift;
    std::vector<int32_t> moved;
  };
  const Case cases[] = {
      {{u"a", u" ", u"b", u" ", u"c"}, 7, {0, 0, 3, 3, 7}},
      {{u"a", u" ", u"b", u" ", u"c"}, 0, {0, 0, 0, 0, 0}},
      {{u"a", u" ", u"b", u" ", u"c"}, -7, {0, 0, -3, -3, -6}},
      {{u"a", u" ", u"b", u" ", u"c", u" ", u"d"}, 8, {0, 0, 2, 2, 5, 5, 8}},
      {{u"ab", u"cd"}, 7, {0, 0}},
      // An item holding a blank among other text makes room too, though
      // only lone blanks are counted.
      {{u"a b", u"c"}, 7, {0, 7}},
  };
  for (const Case& k : cases) {
    Layout l;
    TgtTextLine& line = l.Line(srAuto, 20, 0, 4);
    std::vector<TgtTextitem*> items;
    for (size_t i = 0; i < k.texts.size(); ++i)
      items.push_back(l.Text(line, k.texts[i], {int32_t(i) * 10, 0, int32_t(i) * 10 + 8, 20}));
    line.JustifyTextLine(k.shift);
    for (size_t i = 0; i < items.size(); ++i)
      EXPECT_EQ(items[i]->X(), int32_t(i) * 10 + k.moved[i]) << "shift " << k.shift << ", item " << i;
  }
}

TEST(TextLine, ShiftsMoveTextAndPicturesOnly) {
  Layout l;
  TgtTextLine& line = l.Line(srAuto, 20, 0, 4);
  TgtTextitem* text = l.Text(line, u"x", {10, 10, 20, 30});
  rtl::MemoryStream bytes;
  auto* picture = l.page.Own(std::make_unique<TgtWordImage>(&bytes));
  picture->SetBoundingRect({30, 12, 40, 22});
  auto* rule = l.page.Own(std::make_unique<TgtLine>(0, 5, 50, 5));
  auto* clip = l.page.Own(std::make_unique<TgtClipRect>(0, 0, 50, 20, cmIntersect));
  for (TgtDocItem* item : std::initializer_list<TgtDocItem*>{picture, rule, clip}) line.Add(item);

  line.ShiftTextItems(3, 4);
  line.ShiftTextItemsHorizontally(2);
  EXPECT_EQ(text->BoundingRect(), (gdi::Rect{15, 14, 25, 34}));
  EXPECT_EQ(picture->BoundingRect(), (gdi::Rect{35, 16, 45, 26}));
  line.ShiftYPosTo(50);
  EXPECT_EQ(text->BoundingRect(), (gdi::Rect{15, 50, 25, 70}));
  EXPECT_EQ(picture->BoundingRect(), (gdi::Rect{35, 50, 45, 60}));
  EXPECT_EQ(rule->BoundingRect(), (gdi::Rect{0, 0, 0, 0}));
  EXPECT_EQ(rule->startY(), 5);
  EXPECT_EQ(clip->BoundingRect(), (gdi::Rect{0, 0, 50, 20}));
}

TEST(WordPage, KeepsItsSizeAndElementsAndFreesSharedItemsOnce) {
  auto page = std::make_unique<TgtWordPage>(816, 1056, 96, 96, 96, 96);
  page->SetMeasurementUnit(muInches);
  EXPECT_EQ(page->GetPageSize(), (TgtPageSize{1056, 816}));
  EXPECT_EQ(TgtWordPage().GetPageSize(), (TgtPageSize{0, 0}));

  // A text item on a line in a column, also listed on the page itself.
  TgtRunProperties props;
  auto* text = page->Own(std::make_unique<TgtTextitem>(u"shared", &props));
  auto* line = page->Own(std::make_unique<TgtTextLine>());
  line->Add(text);
  auto column = std::make_unique<TgtColumn>();
  column->Add(line);
  column->Add(text);
  EXPECT_TRUE(page->Add(std::move(column)));
  page->PageElements().push_back(text);
  page->PageElements().push_back(line);
  EXPECT_EQ(page->GetPageElements().size(), 3u);
  TgtParagraph paragraph;
  page->SetRawElements({&paragraph});
  page->SetRawElements({&paragraph});
  EXPECT_EQ(page->PageRawElements().size(), 2u);

  test::RecordingCanvas canvas;
  for (TgtDocItem* item : page->GetPageElements()) item->Draw(canvas);
  page.reset();  // the leak and double-free checks judge this
}

TEST(PageText, InsertTakesTheSourcesPiecesAndItsTextWhenItHasOne) {
  TgtRunProperties props;
  TgtTextitem item(u"i", &props);
  struct Case {
    std::u16string sourceText, expected;
  };
  for (const Case& k : {Case{u"abc", u"abc"}, Case{u"", u"xyz"}}) {
    TgtRawPageTextItems page, region;
    page.SetText(u"xyz");
    page.TextBuilder() = u"one ";
    page.IndexInTextItem().push_back(4);
    region.SetText(k.sourceText);
    region.TextBuilder() = u"two";
    region.BoundingRects().push_back({1, 2, 3, 4});
    region.Items().push_back(&item);
    region.IndexInTextItem().push_back(9);
    page.Insert(region);
    EXPECT_EQ(page.Text(), k.expected);
    EXPECT_EQ(page.TextBuilder(), u"one two");
    EXPECT_EQ(page.BoundingRects(), (std::vector<gdi::Rect>{{1, 2, 3, 4}}));
    EXPECT_EQ(page.Items(), (std::vector<TgtTextitem*>{&item}));
    EXPECT_EQ(page.IndexInTextItem(), (std::vector<int32_t>{4}));
  }
  const TgTRectF r(10, 20, 30, 40);
  EXPECT_EQ(r.Right(), 40);
  EXPECT_EQ(r.Bottom(), 60);
  EXPECT_EQ(r.Left(), 10);
  EXPECT_EQ(r.Top(), 20);
}

}  // namespace word_pages_test
