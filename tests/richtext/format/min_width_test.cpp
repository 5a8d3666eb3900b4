// The narrowest width documents can be laid out in, and the tests over
// visible items and draw items used around it.
#include <gtest/gtest.h>

#include <string>

#include "tests/richtext/format/formatted_root.h"

namespace richtext {
namespace {

using test::FormattedRoot;

int AddPara(FormattedRoot& doc, int left, int right, int first, bool noWrap = false) {
  TParaInfo& p = doc.Sheet().ParaStyles().Add();
  p.LeftIndent = left;
  p.RightIndent = right;
  p.FirstIndent = first;
  if (noWrap) p.Options |= 1u << rvpaoNoWrap;
  return doc.Sheet().ParaStyles().Count() - 1;
}

int Extent(FormattedRoot& doc, const std::u16string& s) {
  doc.Sheet().ApplyStyle(doc.Canvas(), 0, rvbdUnspecified, false, false, nullptr, false, false, false);
  return doc.Sheet().GraphicInterface().TextSize(doc.Canvas(), s.data(), int(s.size()), true, false).cx;
}

TEST(MinWidth, SectionsOfTheDocument) {
  {
    FormattedRoot doc;  // indents plus the 5-pixel text minimum
    doc.AddNL(u"some words here", 0, AddPara(doc, 20, 10, 0));
    EXPECT_EQ(doc.CalculateMinDocWidthPlus(0, nullptr, &doc.Canvas()), 35);
    EXPECT_EQ(doc.CalculateParaSectionsMinWidthDef(0, 0), 35);
  }
  {
    FormattedRoot doc;  // a negative first indent counts only where it is asked for
    doc.AddNL(u"abc", 0, AddPara(doc, 20, 10, -15));
    int first = -1;
    EXPECT_EQ(doc.CalculateEmptyParaSectionWidth(0, first, nullptr, &doc.Canvas(), true), 15);
    EXPECT_EQ(doc.CalculateEmptyParaSectionWidth(0, first, nullptr, &doc.Canvas(), false), 30);
  }
  {
    FormattedRoot doc;  // no wrapping: the whole line measured as one
    const int p = AddPara(doc, 0, 0, 0, true);
    doc.AddNL(u"a fairly long line that does not wrap", 0, p);
    doc.AddNL(u"short", 0, p);
    EXPECT_EQ(doc.CalculateMinDocWidthPlus(0, nullptr, &doc.Canvas()),
              Extent(doc, u"a fairly long line that does not wrap"));
  }
  {
    FormattedRoot doc;  // a right tab at 100 pulls the text after it back
    TRVStyle& s = doc.Sheet();
    const int p = AddPara(doc, 0, 0, 0, true);
    s.ParaStyles()[p].Tabs.Add(100, rvtaRight);
    doc.AddNL(u"i", 0, p);
    doc.AddTab(0, p);
    doc.AddNL(u"www", 0, -1);
    doc.GetItem(2)->SetSameAsPrev(true);
    ASSERT_LT(Extent(doc, u"www"), 95);
    EXPECT_EQ(doc.CalculateMinDocWidthPlus(0, nullptr, &doc.Canvas()), 100);
  }
}

TEST(MinWidth, FormattedWidthNeverBelowTheMinimum) {
  FormattedRoot doc;
  doc.AddNL(u"abc def", 0, AddPara(doc, 900, 0, 0));
  doc.Format(false);
  EXPECT_EQ(doc.DocumentWidth, 905);
  EXPECT_EQ(doc.TextWidth, 905);
  EXPECT_FALSE(doc.DrawItems.Count() == 0);
}

TEST(DrawItemTests, PositionsOfLinesAndParagraphs) {
  FormattedRoot doc;
  doc.SetTextWidth(60);
  ASSERT_TRUE(doc.LoadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\fs20 \\pard aaa bbb ccc ddd\\par\\pard eee\\line fff\\par}"));
  doc.Format(false);
  const auto lines = doc.Lines();
  ASSERT_GE(lines.size(), 4u);
  const int second = lines[1].front(), lastOfFirst = lines[1].front() - 1;
  EXPECT_TRUE(doc.IsDrawItemParaStart(0));
  EXPECT_FALSE(doc.IsDrawItemParaStart(second));
  EXPECT_TRUE(doc.IsDrawItemStartsTheSecondParaLine(second));
  EXPECT_TRUE(doc.IsDrawItemLastOnWrappedLine(lastOfFirst));
  EXPECT_EQ(doc.GetLineNo(0, 1), 1);
  EXPECT_EQ(doc.GetLineNo(0, doc.DrawItems[second]->Offs), 2);
  // The end of the first part, before the space cut at the wrap.
  const int end = doc.DrawItems[0]->Offs + doc.DrawItems[0]->Length;
  EXPECT_EQ(doc.GetItemPart(0, end, true), 1);
  EXPECT_EQ(doc.GetItemPart(0, end, false), 0);
  int item = 0, offs = 0;
  doc.DrawItem2Item(second, 2, item, offs);
  EXPECT_EQ(item, 0);
  EXPECT_EQ(offs, doc.DrawItems[second]->Offs + 1);
  doc.DrawItem2Item(-1, 1, item, offs);
  EXPECT_EQ(item, -1);
  const int eee = doc.ItemCount() - 2, fff = doc.ItemCount() - 1;
  EXPECT_TRUE(doc.IsVisibleParaStart(eee));
  EXPECT_FALSE(doc.IsVisibleParaStart(fff));
  EXPECT_TRUE(doc.IsVisibleLineStart(fff));
  EXPECT_EQ(doc.FindVisibleParaStart(fff), eee);
  int first = fff, last = fff;
  doc.ExpandToVisibleParas(first, last);
  EXPECT_EQ(first, eee);
  EXPECT_TRUE(doc.IsDrawItemParaEnd(doc.DrawItems.Count() - 1));
}

TEST(DrawItemTests, HiddenTextGetsNoDrawItems) {
  FormattedRoot doc;
  const int hidden = doc.Sheet().AddTextStyle();
  doc.Sheet().TextStyles()[hidden].Options |= rvteoHidden;
  doc.AddNL(u"seen", 0, 0);
  doc.AddNL(u"unseen", hidden, 0);
  doc.AddNL(u"after", 0, 0);
  doc.Format(false);
  ASSERT_EQ(doc.Lines().size(), 2u);
  EXPECT_EQ(doc.GetItem(1)->DrawItemNo, -1);
  EXPECT_TRUE(doc.IsItemHidden(1));
  EXPECT_TRUE(doc.IsVisibleParaStart(2));
  EXPECT_EQ(doc.GetPrevVisibleItemNo(2), 0);
  EXPECT_EQ(doc.GetLineNo(1, 1), 2);  // a hidden item maps to the next visible one
  doc.options |= rvoShowHiddenText;
  doc.Format(false);
  EXPECT_EQ(doc.Lines().size(), 3u);
  EXPECT_GE(doc.GetItem(1)->DrawItemNo, 0);
}

}  // namespace
}  // namespace richtext
