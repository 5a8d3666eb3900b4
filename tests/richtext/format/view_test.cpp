// What a formatted document asks of its window: repaints, scrolling a
// rectangle into view, the checkpoint-visible event, caret coordinates,
// XOR feedback and protection tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/richtext/format/formatted_root.h"

namespace richtext {
namespace {

class Host : public TRVViewHost {
 public:
  void Invalidate() override { ++whole; }
  void InvalidateRect(const gdi::Rect& R) override { rects.push_back(R); }
  void ScrollTo(int Y, bool) override { scrolls.push_back(Y); }
  void HScrollTo(int X) override { hscrolls.push_back(X); }
  void CheckpointVisible(TRVCPInfo* CP) override { reported.push_back(CP); }
  int whole = 0;
  std::vector<gdi::Rect> rects;
  std::vector<int> scrolls, hscrolls;
  std::vector<TRVCPInfo*> reported;
};

class ScrolledRoot : public test::FormattedRoot {
 public:
  int GetVOffs() override { return voffs; }
  TRVDocRotation GetRotation() override { return rotation; }
  int voffs = 0;
  TRVDocRotation rotation = rvrotNone;
};

TEST(View, ShowRectangleScrollsOnlyWhatIsNotShown) {
  ScrolledRoot doc;
  Host host;
  doc.ViewHost = &host;
  doc.voffs = 1000;
  const int h = doc.GetHeight();
  struct Case {
    int top, height;
    std::vector<int> scrolls;
  } cases[] = {
      {1005, 3 * h, {}},                          // taller than the view, top shown: stays
      {1010, 20, {}},                             // inside
      {1000 + h + 50, 20, {1000 + h + 70 + 10 - h}},  // below: its bottom plus a step reaches the view's bottom
      {400, 20, {400}},                           // above: its top becomes the view's top
  };
  for (const Case& c : cases) {
    host.scrolls.clear();
    doc.ShowRectangle(10, c.top, 5, c.height);
    EXPECT_EQ(host.scrolls, c.scrolls) << c.top;
  }
  EXPECT_TRUE(host.hscrolls.empty());
}

TEST(View, RepaintsGoToTheHostAndRotatedDataRepaintsWhole) {
  ScrolledRoot doc;
  ASSERT_TRUE(doc.LoadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Some text\\par}"));
  doc.Format(false);
  doc.InvalidateDrawItem(0, 5);  // headless: nobody to ask, nothing happens
  Host host;
  doc.ViewHost = &host;
  doc.InvalidateDrawItem(0, 5);
  ASSERT_EQ(host.rects.size(), 1u);
  EXPECT_EQ(host.rects[0].left, doc.DrawItems[0]->Left - 5);
  doc.rotation = rvrot90;
  doc.InvalidateDrawItem(0, 5);
  EXPECT_EQ(host.rects.size(), 1u);
  EXPECT_EQ(host.whole, 1);
}

TEST(View, CheckpointVisibleReportsNilOnceAfterTheLast) {
  ScrolledRoot doc;
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ";
  for (int i = 0; i < 200; ++i) rtf += "Line\\par ";
  ASSERT_TRUE(doc.LoadRtf(rtf + "}"));
  doc.CreateItemCheckpoint(10, u"", u"a", true);
  doc.CreateItemCheckpoint(20, u"", u"b", true);
  doc.Format(false);
  Host host;
  doc.ViewHost = &host;
  doc.CPEventKind = cpeWhenVisible;
  const int y20 = doc.DrawItems[doc.FindDrawItemByItem(20)]->Top;
  doc.voffs = 0;
  doc.AfterVScroll();
  doc.voffs = y20 + 1;  // past both checkpoints
  doc.AfterVScroll();
  doc.AfterVScroll();
  doc.voffs = y20 + 50;
  doc.AfterVScroll();
  ASSERT_EQ(host.reported.size(), 2u);
  EXPECT_EQ(host.reported[0], doc.GetItemCheckpoint(10));
  EXPECT_EQ(host.reported[1], nullptr);
  doc.voffs = y20 - 5;
  doc.AfterVScroll();
  ASSERT_EQ(host.reported.size(), 3u);
  EXPECT_EQ(host.reported[2], doc.GetItemCheckpoint(20));
}

TEST(View, CaretCoordinatesXorFeedbackAndProtection) {
  test::FormattedRoot doc;
  ASSERT_TRUE(doc.LoadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs40 MMMM\\par}"));
  doc.Format(false);
  const TRVDrawLineInfo* d = doc.DrawItems[0];
  int x = 0, top = 0, bottom = 0;
  doc.GetCoordsOf(0, 1, x, top, bottom);
  EXPECT_EQ(x, d->Left);
  EXPECT_EQ(bottom - top, d->Height);
  doc.GetCoordsOf(0, 5, x, top, bottom);
  EXPECT_NEAR(x, d->Left + d->Width, 1);
  doc.GetCoordsOf(0, 3, x, top, bottom);
  EXPECT_NEAR(x, d->Left + d->Width / 2, 2);

  int calls = 0;
  const int owner = 0;
  doc.AssignXorDrawing([&](TCustomRVFormattedData*, int, int, int) { ++calls; }, &owner);
  doc.XorDrawingEx(3, 4);
  EXPECT_TRUE(doc.XorImageDrawn);
  EXPECT_EQ(doc.MouseX, 3);
  doc.UnAssignXorDrawing(&owner);  // erases what it drew
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(doc.XorImageDrawn);
  EXPECT_FALSE(doc.ClearXorDrawing());

  doc.Sheet().TextStyles().ItemOrInvalid(doc.GetItemStyle(0)).Protection = rvprModifyProtect;
  EXPECT_FALSE(doc.CanInsertHere(0, 2));
  EXPECT_TRUE(doc.CanInsertHere(0, 1));
  EXPECT_TRUE(doc.IsProtected(0, rvprModifyProtect));
  EXPECT_FALSE(doc.IsProtected(0, rvprDeleteProtect));
  doc.Sheet().TextStyles().ItemOrInvalid(doc.GetItemStyle(0)).Protection = rvprStickToTop;
  EXPECT_FALSE(doc.CanInsertHere(0, 1));
}

}  // namespace
}  // namespace richtext
