// The device-independent algorithms of the graphic interface: justification
// spacing, letter spacing, the caret and guide lines, and the clip of a
// partly selected text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "richtext/format/win_graphic_interface.h"

namespace richtext {
namespace {

using GI = TRVGraphicInterface;

std::vector<int> Added(const std::vector<int>& before, const std::vector<int>& after) {
  std::vector<int> d;
  for (size_t i = 0; i < before.size(); ++i) d.push_back(after[i] - before[i]);
  return d;
}

TEST(Spacing, ExpandSpacesGivesTheRemainderToTheLastSpaces) {
  const std::u16string s = u"a b c d";
  std::vector<int> dx(s.size(), 7);
  const std::vector<int> before = dx;
  GI::ExpandSpacesInDX(s.data(), int(s.size()), true, dx.data(), 3, 10, nullptr);
  EXPECT_EQ(Added(before, dx), (std::vector<int>{0, 3, 0, 3, 0, 4, 0}));

  // Through an order the shares land on the spaces' visual entries; byte text too.
  const std::string a = "x y";
  std::vector<int> visual{5, 6, 7};
  const int order[] = {2, 1, 0};
  GI::ExpandSpacesInDX(a.data(), 3, false, visual.data(), 1, 4, order);
  EXPECT_EQ(visual, (std::vector<int>{5, 10, 7}));

  // Cell coordinates and carets right of each space move by its share.
  std::vector<int> left{0, 10, 20}, right{10, 20, 30}, carets{0, 10, 20, 30};
  GI::ExpandSpacesInCoords(a.data(), 3, false, left.data(), right.data(), carets.data(), 1, 4);
  EXPECT_EQ(left, (std::vector<int>{0, 10, 24}));
  EXPECT_EQ(right, (std::vector<int>{10, 24, 34}));
  EXPECT_EQ(carets, (std::vector<int>{0, 10, 24, 34}));
}

TEST(Spacing, DistributeSpreadsPixelsEvenly) {
  struct Case {
    int count, extra, leftNo, rightNo;
    std::vector<int> added;
  } cases[] = {
      {10, 3, -1, -1, {0, 0, 1, 0, 0, 1, 0, 1, 0, 0}},
      {10, 23, -1, -1, {2, 2, 3, 2, 2, 3, 2, 3, 2, 2}},
      {5, -2, -1, -1, {0, -1, 0, -1, 0}},
      {5, 5, 0, 4, {0, 2, 2, 1, 0}},  // the excluded ends get nothing
      {4, 0, -1, -1, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const std::u16string s(size_t(c.count), u'x');
    std::vector<int> dx(s.size(), 8);
    const std::vector<int> before = dx;
    GI::DistributeSpacingToDX(s.data(), c.count, true, dx.data(), c.extra, c.leftNo, c.rightNo, nullptr);
    EXPECT_EQ(Added(before, dx), c.added) << c.count << " " << c.extra;
  }
  // Zero advances and marks that continue a cluster are not eligible.
  const std::u16string marks = u"ae\u0301b";
  std::vector<int> dx{8, 8, 0, 8};
  GI::DistributeSpacingToDX(marks.data(), 4, true, dx.data(), 6, -1, -1, nullptr);
  EXPECT_EQ(dx, (std::vector<int>{10, 10, 0, 10}));
}

TEST(Spacing, DistributeInCoordinatesMovesEverythingRightOfEachCell) {
  const std::u16string s(10, u'x');
  std::vector<int> left(10), right(10), carets(11);
  for (int i = 0; i < 10; ++i) left[size_t(i)] = 10 * i, right[size_t(i)] = 10 * i + 10, carets[size_t(i)] = 10 * i;
  carets[10] = 100;
  GI::DistributeSpacingInCoords(s.data(), 10, true, left.data(), right.data(), carets.data(), 23, -1, -1);
  std::vector<int> widths;
  for (int i = 0; i < 10; ++i) widths.push_back(right[size_t(i)] - left[size_t(i)]);
  // The same shares as on advances: 2 each, one more on the 3rd, 6th and 8th.
  EXPECT_EQ(widths, (std::vector<int>{12, 12, 13, 12, 12, 13, 12, 13, 12, 12}));
  EXPECT_EQ(carets.back(), 123);
  EXPECT_EQ(left.front(), 0);
}

TEST(Spacing, LetterSpacingNeverCollapsesAVisibleCharacter) {
  struct Case {
    int extra;
    std::vector<int> dx, after;
  } cases[] = {
      {2, {5, 0, 1}, {7, 0, 3}},
      {-3, {5, 2, 0, 3}, {2, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    std::vector<int> dx = c.dx;
    const int delta = GI::GetCharSpacingWidthDelta(nullptr, int(dx.size()), c.extra, dx.data(), false);
    GI::ApplyCharSpacingToDX(nullptr, int(dx.size()), c.extra, dx.data(), false);
    EXPECT_EQ(dx, c.after) << c.extra;
    int sumBefore = 0, sumAfter = 0;
    for (size_t i = 0; i < dx.size(); ++i) sumBefore += c.dx[i], sumAfter += dx[i];
    EXPECT_EQ(delta, sumAfter - sumBefore);
  }
}

// Records the pen moves instead of drawing them.
class LineTrace : public TRVUniscribeGraphicInterface {
 public:
  std::vector<std::pair<gdi::Point, gdi::Point>> lines;
  void MoveTo(gdi::Canvas&, int X, int Y) override { at_ = {X, Y}; }
  void LineTo(gdi::Canvas&, int X, int Y) override {
    lines.push_back({at_, {X, Y}});
    at_ = {X, Y};
  }

 private:
  gdi::Point at_;
};

TEST(GuideLines, CaretAndTableResizeDots) {
  gdi::Canvas none;
  LineTrace t;
  t.LineDragDropCaret(none, 5, 3, 8);
  ASSERT_EQ(t.lines.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(t.lines[i].first, (gdi::Point{5, 4 + 2 * int(i)}));
    EXPECT_EQ(t.lines[i].second, (gdi::Point{7, 4 + 2 * int(i)}));
  }
  t.lines.clear();
  t.LineDragDropCaret(none, 5, 8, 3);
  EXPECT_TRUE(t.lines.empty());

  t.DrawTableResizeVLine(none, 2, 0, 10);  // steps at 0 and 8
  std::vector<int> ys;
  for (const auto& l : t.lines) {
    EXPECT_EQ(l.second.y, l.first.y + 1);
    ys.push_back(l.first.y);
  }
  EXPECT_EQ(ys, (std::vector<int>{0, 2, 4, 8, 10, 12}));
}

class OnBitmap : public ::testing::Test {
 protected:
  graphics::Bitmap bitmap{200, 40};
  std::unique_ptr<gdi::Canvas> canvas = gdi::BitmapCanvas(bitmap);
  TRVUniscribeGraphicInterface gi;

  gdi::Rect ClipBox() {
    gdi::Rect box;
    gdi::GetClipBox(canvas->Handle(), box);
    return box;
  }
};

TEST_F(OnBitmap, TextRangeRegion) {
  canvas->Font().SetName(u"Arial");
  canvas->Font().SetHeight(-13);
  const std::u16string s = u"abcd";
  gi.IntersectClipRect(*canvas, 0, 0, 150, 30);
  const gdi::Rect before = ClipBox();
  EXPECT_FALSE(gi.ApplyTextRangeRegion(*canvas, *canvas, s.data(), 4, 0, 0, true, false, 2, 1, 10, 10, 0, 30, -1, -1));
  EXPECT_EQ(ClipBox(), before);

  // Characters 1 and 2: from the end of "a" to the end of "abc".
  const int a = gi.TextWidth(*canvas, u"a"), abc = gi.TextWidth(*canvas, u"abc");
  EXPECT_TRUE(gi.ApplyTextRangeRegion(*canvas, *canvas, s.data(), 4, 0, 0, true, false, 1, 2, 10, 10, 5, 25, -1, -1));
  EXPECT_EQ(ClipBox(), (gdi::Rect{10 + a, 5, 10 + abc, 25}));

  // One range from the first character with the item's area starting left
  // of the text: the strip before the text is selected too.
  gdi::SelectClipRgn(canvas->Handle(), nullptr);
  EXPECT_TRUE(gi.ApplyTextRangeRegion(*canvas, *canvas, s.data(), 4, 0, 0, true, false, 0, 0, 4, 10, 5, 25, -1, -1));
  EXPECT_EQ(ClipBox(), (gdi::Rect{4, 5, 10 + a, 25}));
}

TEST_F(OnBitmap, TextRangeCoordsMergeTouchingCellsAndSplitAcrossDirections) {
  canvas->Font().SetName(u"Arial");
  canvas->Font().SetHeight(-13);
  TRVCoordRangeRecord coords;
  const std::u16string latin = u"abcd";
  gi.GetTextRangeCoords(*canvas, latin.data(), 4, 0, 0, true, false, 0, 3, coords, -1, -1);
  EXPECT_EQ(coords.Left, 0);
  EXPECT_EQ(coords.Right, gi.TextWidth(*canvas, latin));
  EXPECT_EQ(coords.PNext, nullptr);

  // "ab" then Hebrew: from "b" to the first Hebrew letter, which lies at the
  // far right of its run, the range splits in two.
  const std::u16string mixed = u"ab \u05D0\u05D1\u05D2";
  gi.GetTextRangeCoords(*canvas, mixed.data(), int(mixed.size()), 0, 0, true, true, 1, 3, coords, -1, -1);
  ASSERT_NE(coords.PNext, nullptr);
  EXPECT_LT(coords.Right, coords.PNext->Left);
  GI::FreeAdditionalCoordRangeRecords(coords);
  EXPECT_EQ(coords.PNext, nullptr);
}

TEST_F(OnBitmap, TransformsOriginsAndBorrowedFonts) {
  // Compatible mode moves the window origin the other way; advanced mode
  // puts a translation before the transform.
  gi.MoveWindowOrgAdvanced(*canvas, 5, 7);
  gdi::Point origin;
  gi.GetWindowOrgEx(*canvas, origin);
  EXPECT_EQ(origin, (gdi::Point{-5, -7}));
  TRVCanvasStoreTransformParams saved;
  gi.ScaleCanvasTransform(*canvas, saved, 10);
  gi.GetWindowOrgEx(*canvas, origin);
  EXPECT_EQ(origin, (gdi::Point{-50, -70}));
  gi.RestoreCanvasTransform(*canvas, saved);
  gi.GetWindowOrgEx(*canvas, origin);
  EXPECT_EQ(origin, (gdi::Point{-5, -7}));

  EXPECT_FALSE(gi.SetGraphicsMode(*canvas, true));
  gi.SetWorldTransform(*canvas, gdi::XForm{2, 0, 0, 2, 1, 1});
  gi.MoveWindowOrgAdvanced(*canvas, 3, 4);
  gdi::XForm x;
  gi.GetWorldTransform(*canvas, x);
  EXPECT_EQ(x, (gdi::XForm{2, 0, 0, 2, 7, 9}));
  gi.ScaleCanvasTransform(*canvas, saved, 4);
  gi.GetWorldTransform(*canvas, x);
  EXPECT_EQ(x, (gdi::XForm{0.5, 0, 0, 0.5, 7, 9}));
  gi.RestoreCanvasTransform(*canvas, saved);
  // Leaving advanced mode drops the transform.
  EXPECT_TRUE(gi.SetGraphicsMode(*canvas, false));
  EXPECT_TRUE(gi.SetGraphicsMode(*canvas, true) == false);
  gi.GetWorldTransform(*canvas, x);
  EXPECT_EQ(x, gdi::XForm{});

  // A canvas that borrows another's font measures with it until it gives it back.
  auto other = gi.CreateCompatibleCanvas(*canvas);
  canvas->Font().SetName(u"Arial");
  canvas->Font().SetHeight(-30);
  gi.SetTextCharacterExtra(*canvas, 3);
  other->Font().SetName(u"Arial");
  other->Font().SetHeight(-10);
  const int small = gi.TextWidth(*other, u"Hello"), large = gi.TextWidth(*canvas, u"Hello");
  TRVCanvasStoreFontParams old;
  gi.CopyCanvasFont(*canvas, *other, old);
  EXPECT_EQ(gi.TextWidth(*other, u"Hello"), large);
  gi.FinalizeCopyCanvasFont(*canvas, *other, old);
  gi.SetTextCharacterExtra(*other, 0);
  EXPECT_EQ(gi.TextWidth(*other, u"Hello"), small);
  gi.DestroyCompatibleCanvas(std::move(other));
}

}  // namespace
}  // namespace richtext
