// Positions in a formatted document: item and draw-item positions across
// wrapped runs and hidden items, the search by Y, rotation there and back,
// and the draw item and caret offset under a point.
#include <gtest/gtest.h>

#include <string>

#include "tests/richtext/format/formatted_root.h"

namespace richtext {
namespace {

using test::FormattedRoot;

class RotatedRoot : public FormattedRoot {
 public:
  TRVDocRotation GetRotation() override { return rotation; }
  TRVVerticalAlign GetVerticalAlign() override { return align; }
  TRVDocRotation rotation = rvrotNone;
  TRVVerticalAlign align = rvveraTop;
};

// One long word wrapped by characters: runs that touch.
void LoadWrappedWord(FormattedRoot& doc) {
  doc.SetTextWidth(60);
  ASSERT_TRUE(doc.LoadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 MMMMMMMMMMMMMMMMMMMMMMMM\\par}"));
  doc.Format(false);
  ASSERT_GE(doc.DrawItems.Count(), 2);
  ASSERT_EQ(doc.DrawItems[1]->ItemNo, 0);
}

TEST(Positions, ContiguousRunsMapBothWays) {
  FormattedRoot doc;
  LoadWrappedWord(doc);
  const TRVDrawLineInfo* first = doc.DrawItems[0];
  const TRVDrawLineInfo* second = doc.DrawItems[1];
  ASSERT_EQ(second->Offs, first->Offs + first->Length);
  int item = -1, offs = -1;
  doc.DrawItem2Item(1, 1, item, offs);
  EXPECT_EQ(item, 0);
  EXPECT_EQ(offs, second->Offs);
  doc.DrawItem2Item(doc.DrawItems.Count(), 1, item, offs);
  EXPECT_EQ(item, -1);

  // The offset where both runs meet belongs to the first run's end, or to
  // the second run's start when the line beginning is preferred.
  int d = -1, o = -1;
  doc.Item2DrawItem(0, second->Offs, d, o);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(o, first->Length + 1);
  doc.RestoreSelBounds(0, 0, second->Offs, second->Offs, true);
  EXPECT_EQ(doc.FSelStartNo, 1);
  EXPECT_EQ(doc.FSelStartOffs, 1);
  doc.RestoreSelBounds(0, 0, second->Offs, second->Offs, false);
  EXPECT_EQ(doc.FSelStartNo, 0);
  int sn, en, so, eo;
  doc.StoreSelBounds(sn, en, so, eo, true);
  EXPECT_EQ(sn, 0);
  EXPECT_EQ(so, second->Offs);
}

TEST(Positions, HiddenItemsMoveByPosIfHidden) {
  FormattedRoot doc;
  TFontInfo& hidden = doc.Sheet().TextStyles().Add();
  hidden.Options |= rvteoHidden;
  const int hiddenStyle = doc.Sheet().TextStyles().Count() - 1;
  doc.AddNL(u"before ", 0, 0);
  doc.AddNL(u"hidden", hiddenStyle, -1);
  doc.AddNL(u" after", 0, -1);
  doc.Format(false);
  ASSERT_EQ(doc.ItemCount(), 3);
  ASSERT_EQ(doc.FindDrawItemByItem(1), -1);
  const int lastOfFirst = doc.FindDrawItemByItem(2) - 1;
  struct Case {
    int posIfHidden, drawItem, offs;
  } cases[] = {
      {0, -1, 0},
      {1, lastOfFirst, doc.DrawItems[lastOfFirst]->Length + 1},
      {2, lastOfFirst + 1, 1},
  };
  for (const Case& c : cases) {
    int d = -2, o = -2;
    doc.Item2DrawItem(1, 1, d, o, c.posIfHidden);
    EXPECT_EQ(d, c.drawItem) << c.posIfHidden;
    if (d >= 0) EXPECT_EQ(o, c.offs) << c.posIfHidden;
  }
}

TEST(Positions, SearchByYKeepsALineOfMarginAbove) {
  FormattedRoot doc;
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ";
  for (int i = 0; i < 8; ++i) rtf += "Line\\par ";
  ASSERT_TRUE(doc.LoadRtf(rtf + "}"));
  doc.Format(false);
  ASSERT_EQ(doc.DrawItems.Count(), 8);
  const int fifth = doc.DrawItems[4]->Top;
  EXPECT_EQ(doc.GetDrawItemNo(fifth, 1), 2);
  EXPECT_EQ(doc.GetDrawItemNo(fifth, 0), 4);
  EXPECT_EQ(doc.GetDrawItemNo(fifth - 1, 0), 4);
  EXPECT_EQ(doc.GetDrawItemNo(1 << 30, 3), 7);
  EXPECT_EQ(doc.GetDrawItemNo(-5, 1), 0);
  EXPECT_EQ(doc.GetFirstVisible(doc.DrawItems[1]->Top), 0);
}

TEST(Rotation, ThereAndBackReturnsThePointForEveryAlignment) {
  RotatedRoot doc;
  ASSERT_TRUE(doc.LoadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Text\\par}"));
  doc.Format(false);
  doc.DocumentHeight = 301;  // an odd difference to the area's width and height
  for (TRVDocRotation r : {rvrotNone, rvrot90, rvrot180, rvrot270})
    for (TRVVerticalAlign a : {rvveraTop, rvveraMiddle, rvveraBottom}) {
      doc.rotation = r;
      doc.align = a;
      for (auto [x0, y0] : {std::pair{0, 0}, std::pair{17, 250}, std::pair{600, 3}}) {
        int x = x0, y = y0;
        doc.RotateCoordsFromDocToScreen(x, y, rvtrbLocal);
        doc.RotateCoordsFromScreenToDoc(x, y, true, false);
        EXPECT_EQ(x, x0) << r << "/" << a;
        EXPECT_EQ(y, y0) << r << "/" << a;
      }
    }
  // A quarter turn puts the document's top-left corner at the area's right edge.
  doc.rotation = rvrot90;
  doc.align = rvveraTop;
  int x = 0, y = 0;
  doc.RotateCoordsFromDocToScreen(x, y, rvtrbLocal);
  EXPECT_EQ(x, doc.GetWidth());
  EXPECT_EQ(y, 0);
  gdi::Rect r{0, 0, 10, 20};
  doc.RotateRectFromDocToScreen(r, rvtrbLocal);
  EXPECT_LE(r.left, r.right);
  EXPECT_EQ(r.right - r.left, 20);
  EXPECT_EQ(r.bottom - r.top, 10);
}

TEST(HitTest, CaretOffsetsAndExactBoxes) {
  FormattedRoot doc;
  ASSERT_TRUE(doc.LoadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs40 MMMM\\tab MM\\par}"));
  doc.Format(false);
  ASSERT_EQ(doc.DrawItems.Count(), 3);
  const TRVDrawLineInfo* d = doc.DrawItems[0];
  const TRVDrawLineInfo* tab = doc.DrawItems[1];
  const int y = d->Top + d->Height / 2;
  const int charW = d->Width / 4;
  struct Case {
    int x;
    int no, offs;
  } cases[] = {
      {d->Left - 3, 0, 1},                        // left of the line: before the first character
      {d->Left + charW + charW / 4, 0, 2},        // nearer the second character's left edge
      {d->Left + 2 * charW - charW / 4, 0, 3},    // nearer the third's
      {tab->Left + 1, 1, 0},                      // left half of the tab
      {tab->Left + tab->Width - 1, 1, 1},         // right half: after it
      {doc.DrawItems[2]->Left + 2000, 2, 3},      // right of the line: after the last character
  };
  for (const Case& c : cases) {
    int no = -9, offs = -9;
    doc.FindDrawItemForSel(c.x, y, no, offs, false);
    EXPECT_EQ(no, c.no) << c.x;
    EXPECT_EQ(offs, c.offs) << c.x;
  }
  int no = 0, offs = 0;
  doc.FindDrawItemForSel(d->Left - 3, y, no, offs, true);
  EXPECT_EQ(no, -1);
  EXPECT_EQ(doc.FindDrawItemAtPos(d->Left + 1, y), 0);
  EXPECT_EQ(doc.FindDrawItemAtPos(tab->Left + 1, y), 1);
  EXPECT_EQ(doc.FindDrawItemAtPos(d->Left + 1, d->Top + d->Height + 50), -1);
}

TEST(Selection, SelectAllDeselectAndWordBookkeeping) {
  FormattedRoot doc;
  ASSERT_TRUE(doc.LoadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 one\\par two\\par}"));
  doc.Format(false);
  doc.SelectAll();
  int sn, en, so, eo;
  doc.GetSelBounds(sn, en, so, eo, true);
  EXPECT_EQ(sn, 0);
  EXPECT_EQ(so, 1);
  EXPECT_EQ(en, doc.DrawItems.Count() - 1);
  EXPECT_EQ(eo, 4);
  EXPECT_TRUE(doc.SelectionExists());
  doc.FSelStartNo = en;
  doc.FSelStartOffs = 4;
  doc.FSelEndNo = 0;
  doc.FSelEndOffs = 1;
  doc.GetSelBounds(sn, en, so, eo, true);
  EXPECT_EQ(sn, 0);
  EXPECT_EQ(so, 1);
  doc.State |= StateBit(rvstMakingSelection);
  doc.Deselect();
  EXPECT_FALSE(doc.SelectionExists());
  EXPECT_FALSE(doc.State & StateBit(rvstMakingSelection));

  TRVSelectingInfo s;
  s.DrawItemSNo = 2;
  s.DrawItemSOffs = 4;
  s.DrawItemSWordOffs1 = 3;
  s.DrawItemSWordOffs2 = 6;
  s.InitE(rvsesOutsideWord);
  EXPECT_EQ(s.SWordState, rvsesOutsideWord);
  EXPECT_EQ(s.EWordState, rvsesInWord);
  EXPECT_TRUE(s.AreWordsEqual());
  EXPECT_TRUE(s.IsInSWord(2, 6));
  EXPECT_FALSE(s.IsInSWord(2, 7));
  EXPECT_TRUE(s.IsBelowSWord(2, 7));
  EXPECT_TRUE(s.IsAboveSWord(1, 9));
  s.DrawItemEOffs = 9;
  s.DrawItemENo = 3;
  EXPECT_TRUE(s.IsEFreeStateNeeded(3, 2));   // below the start word, back before the end
  EXPECT_FALSE(s.IsEFreeStateNeeded(3, 12));
  s.InitE(rvsesParaMode);
  EXPECT_EQ(s.EWordState, rvsesParaMode);
}

}  // namespace
}  // namespace richtext
