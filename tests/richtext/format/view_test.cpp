// What a formatted document asks of its window: repaints, scrolling a
// rectangle into view, the checkpoint-visible event, caret coordinates,
// XOR feedback and protection tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/canvas.h"
#include "platform/graphics/bitmap.h"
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

namespace richtext {
namespace {

// A document shown on a bitmap: the drop caret is drawn there.
class PaintedRoot : public ScrolledRoot {
 public:
  PaintedRoot() : bmp(300, 200), canvas(gdi::BitmapCanvas(bmp)) {
    Sheet().GraphicInterface().FillColorRect(*canvas, gdi::Rect{0, 0, 300, 200}, 0xFFFFFF);
  }
  gdi::Canvas* GetCanvas() override { return canvas.get(); }
  int GetHeight() override { return 200; }
  // Rows of the caret's height at X from Top that are not white. The
  // canvas hands its pixels back to the bitmap when freed.
  int InkedRows(int X, int Top, int Height) {
    canvas.reset();
    canvas = gdi::BitmapCanvas(bmp);
    int n = 0;
    for (int y = std::max(0, Top); y < std::min(200, Top + Height); ++y) {
      const uint8_t* p = bmp.ScanLine(y) + 4 * X;
      n += (p[0] & p[1] & p[2]) != 255;
    }
    return n;
  }
  graphics::Bitmap bmp;
  std::unique_ptr<gdi::Canvas> canvas;
};

TEST(View, DropCaretFollowsThePointErasingTheOldOne) {
  PaintedRoot doc;
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ";
  for (int i = 0; i < 40; ++i) rtf += "line " + std::to_string(i) + "\\par ";
  ASSERT_TRUE(doc.LoadRtf(rtf + "}"));
  doc.Format(false);
  Host host;
  doc.ViewHost = &host;
  const TRVDrawLineInfo* first = doc.DrawItems[0];
  doc.SetDragDropCaretTo(first->Left + first->Width, first->Top + 2);
  const TRVDragDropCaretInfo a = doc.DragDropCaret;
  EXPECT_EQ(a.ItemNo, 0);
  EXPECT_EQ(a.ItemOffs, doc.GetOffsAfterItem(0));
  EXPECT_EQ(a.X, first->Left + first->Width);
  EXPECT_GT(doc.InkedRows(a.X, a.Y, a.Height), 0);
  EXPECT_TRUE(host.scrolls.empty());
  // To the third line: the first caret is gone, the new one drawn.
  const TRVDrawLineInfo* third = doc.DrawItems[2];
  doc.SetDragDropCaretTo(third->Left, third->Top + 2);
  EXPECT_EQ(doc.DragDropCaret.ItemNo, 2);
  EXPECT_EQ(doc.DragDropCaret.ItemOffs, 1);
  EXPECT_EQ(doc.InkedRows(a.X, a.Y, a.Height), 0);
  EXPECT_GT(doc.InkedRows(doc.DragDropCaret.X, doc.DragDropCaret.Y, doc.DragDropCaret.Height), 0);
  // Dragged below the window: the caret's line is scrolled into view.
  doc.SetDragDropCaretTo(5, 500);
  ASSERT_EQ(host.scrolls.size(), 1u);
  EXPECT_EQ(host.scrolls[0], doc.DragDropCaret.Y + doc.DragDropCaret.Height + host.GetVSmallStep() - 200);
  // Nothing under the point of an empty document: no caret left behind.
  PaintedRoot empty;
  empty.SetDragDropCaretTo(5, 5);
  EXPECT_EQ(empty.DragDropCaret.ItemNo, -1);
}

}  // namespace
}  // namespace richtext
