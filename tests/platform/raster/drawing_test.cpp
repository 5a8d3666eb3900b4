// Paths, pens and brushes drawn on bitmaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/raster/bitmap.h"
#include "platform/raster/graphics.h"
#include "platform/raster/path.h"
#include "platform/raster/pen.h"
#include "platform/raster/status.h"

namespace raster {
namespace {

TEST(Status, ErrorMessageIsTheStatusName) {
  const std::pair<Status, const char*> cases[] = {{Status::Ok, "Ok"},
                                                  {Status::GenericError, "GenericError"},
                                                  {Status::InvalidParameter, "InvalidParameter"},
                                                  {Status::OutOfMemory, "OutOfMemory"},
                                                  {Status::FileNotFound, "FileNotFound"},
                                                  {Status::Win32Error, "Win32Error"},
                                                  {Status::FontFamilyNotFound, "FontFamilyNotFound"},
                                                  {Status::ProfileNotFound, "ProfileNotFound"}};
  for (const auto& [status, name] : cases) EXPECT_EQ(StatusName(status), name);
  try {
    Check(Status::InvalidParameter);
    FAIL();
  } catch (const GdipError& e) {
    EXPECT_STREQ(e.what(), "InvalidParameter");
    EXPECT_EQ(e.GetStatus(), Status::InvalidParameter);
  }
  EXPECT_NO_THROW(Check(Status::Ok));
}

TEST(Matrix, OrderInversionAndPoints) {
  Matrix m;
  m.Translate(10, 20);
  m.Scale(2, 3);  // prepended: scales before the translation
  PointF p{1, 1};
  m.TransformPoints(&p, 1);
  EXPECT_EQ(p, (PointF{12, 23}));
  Matrix a;
  a.Translate(10, 20);
  a.Scale(2, 3, MatrixOrder::Append);  // scales the translation too
  p = {1, 1};
  a.TransformPoints(&p, 1);
  EXPECT_EQ(p, (PointF{22, 63}));
  PointF v{1, 1};
  a.TransformVectors(&v, 1);
  EXPECT_EQ(v, (PointF{2, 3}));

  Matrix r;
  r.Rotate(90);  // clockwise on a y-down page, exact
  p = {1, 0};
  r.TransformPoints(&p, 1);
  EXPECT_EQ(p, (PointF{0, 1}));

  Matrix inv = m;
  inv.Invert();
  PointF q{12, 23};
  inv.TransformPoints(&q, 1);
  EXPECT_NEAR(q.X, 1, 1e-5);
  EXPECT_NEAR(q.Y, 1, 1e-5);

  Matrix singular(1, 2, 2, 4, 0, 0);
  EXPECT_FALSE(singular.IsInvertible());
  EXPECT_THROW(singular.Invert(), GdipError);
  EXPECT_EQ(singular, Matrix(1, 2, 2, 4, 0, 0));  // unchanged
}

// The kept box of the points follows every change of them.
TEST(Path, ControlBoxFollowsThePoints) {
  auto expectBox = [](const Path& p) {
    PointF lo, hi;
    ASSERT_TRUE(p.GetControlBox(lo, hi));
    float l = INFINITY, t = INFINITY, r = -INFINITY, b = -INFINITY;
    for (PointF q : p.GetPathPoints()) l = std::min(l, q.X), t = std::min(t, q.Y), r = std::max(r, q.X), b = std::max(b, q.Y);
    EXPECT_EQ(lo, (PointF{l, t}));
    EXPECT_EQ(hi, (PointF{r, b}));
  };
  Path p;
  PointF lo, hi;
  EXPECT_FALSE(p.GetControlBox(lo, hi));
  p.AddBezier({3, 4}, {-5, 20}, {9, -7}, {2, 2});
  expectBox(p);
  p.GetControlBox(lo, hi);
  EXPECT_EQ(lo, (PointF{-5, -7}));  // the control points, not the curve
  Matrix turn;
  turn.Rotate(30);
  turn.Translate(100, -50, MatrixOrder::Append);
  p.Transform(turn);
  expectBox(p);
  p.Flatten(nullptr, 0.1f);
  expectBox(p);
  Path other;
  other.AddRectangle({-40, 60, 5, 5});
  p.AddPath(other, false);
  expectBox(p);
  p.Reset();
  EXPECT_FALSE(p.GetControlBox(lo, hi));
  p.AddLine({7, 8}, {7, 8});
  expectBox(p);
}

// Points and types are taken whole only when the builders would have made
// just them: a taken path then goes on as the built one does.
TEST(Path, TakesFiguresOnlyAsTheBuildersMakeThem) {
  std::vector<Path> built(3);
  built[0].AddLine({0, 0}, {10, 0});
  built[0].AddBezier({10, 0}, {12, 4}, {8, 9}, {1, 7});
  built[0].CloseFigure();
  built[0].AddLine({-3, 5}, {4, -6});  // a second, open figure
  built[1].AddBezier({5, 5}, {6, 6}, {7, 5}, {8, 8});
  built[2].AddRectangle({1, 2, 3, 4});
  for (size_t k = 0; k < built.size(); ++k) {
    std::vector<PointF> points = built[k].GetPathPoints();
    std::vector<uint8_t> types = built[k].GetPathTypes();
    Path taken;
    ASSERT_TRUE(taken.TakeFigures(points, types)) << k;
    PointF lo, hi, wantLo, wantHi;
    taken.GetControlBox(lo, hi);
    built[k].GetControlBox(wantLo, wantHi);
    EXPECT_EQ(lo, wantLo) << k;
    EXPECT_EQ(hi, wantHi) << k;
    taken.AddLine({50, 50}, {60, 50});
    built[k].AddLine({50, 50}, {60, 50});
    EXPECT_EQ(taken.GetPathPoints(), built[k].GetPathPoints()) << k;
    EXPECT_EQ(taken.GetPathTypes(), built[k].GetPathTypes()) << k;
  }

  constexpr uint8_t S = PathPointTypeStart, L = PathPointTypeLine, B = PathPointTypeBezier,
                    C = PathPointTypeCloseSubpath;
  const std::vector<std::vector<uint8_t>> refused = {
      {S},                              // a figure of one point
      {S, S, L},                        // the same within
      {L, L},                           // no start
      {S | C, L},                       // a start closed
      {S, L | C, L},                    // a segment after a close
      {S, B, L, B},                     // a broken curve
      {S, B, B},                        // a short one
      {S, B | C, B, B},                 // closed inside a curve
      {S, L | 0x20},                    // a marker
      {S, 2},                           // no kind of point
  };
  for (const auto& t : refused) {
    std::vector<PointF> points(t.size(), PointF{1, 2});
    std::vector<uint8_t> types = t;
    Path p;
    EXPECT_FALSE(p.TakeFigures(points, types)) << testing::PrintToString(t);
    EXPECT_EQ(p.GetPointCount(), 0u);
    EXPECT_EQ(points.size(), t.size());
    EXPECT_EQ(types, t);
  }
  std::vector<PointF> points = {{0, 0}, {1, 1}};
  std::vector<uint8_t> types = {S, L};
  Path full;
  full.AddLine({5, 5}, {6, 6});
  EXPECT_FALSE(full.TakeFigures(points, types));  // only an empty path takes them
  types.pop_back();
  EXPECT_FALSE(Path().TakeFigures(points, types));  // sizes that differ
}

// Bounds are those of the flattened points, to the bit, without making
// them: rings far larger than a page (whose curves flattening splits to its
// limit) are no exception.
TEST(Path, BoundsAreThoseOfTheFlattenedPoints) {
  Path ring(FillMode::Alternate);
  ring.AddEllipse(RectF{-1e6f, -1e6f, 2e6f + 637, 2e6f});
  ring.AddEllipse(RectF{-999999.5f, -999999.5f, 1999999.f + 637, 1999999.f});
  Path wave;
  wave.AddBezier({0, 0}, {30, -40}, {60, 80}, {90, 3});
  wave.AddBezier({90, 3}, {95, 9}, {70, 15}, {-7, 2});
  Matrix turned;
  turned.Rotate(33);
  turned.Scale(3, 0.5);
  for (const Path* p : {&ring, &wave}) {
    for (const Matrix* m : {static_cast<const Matrix*>(nullptr), static_cast<const Matrix*>(&turned)}) {
      Path flat(*p);
      flat.Flatten(m);
      float l = INFINITY, t = INFINITY, r = -INFINITY, b = -INFINITY;
      for (PointF q : flat.GetPathPoints())
        l = std::min(l, q.X), t = std::min(t, q.Y), r = std::max(r, q.X), b = std::max(b, q.Y);
      const RectF got = p->GetBounds(m);
      EXPECT_EQ(got.X, l);
      EXPECT_EQ(got.Y, t);
      EXPECT_EQ(got.Width, r - l);
      EXPECT_EQ(got.Height, b - t);
    }
  }
}

TEST(Path, FiguresBoundsFlattenAndTransform) {
  Path p;
  p.AddLine({0, 0}, {10, 0});
  p.AddLine({10, 0}, {10, 10});  // joins without repeating the point
  p.AddBezier({10, 10}, {10, 20}, {0, 20}, {0, 10});
  p.CloseFigure();
  EXPECT_EQ(p.GetPointCount(), 6u);
  EXPECT_EQ(p.GetPathTypes()[0], PathPointTypeStart);
  EXPECT_EQ(p.GetPathTypes()[5], PathPointTypeBezier | PathPointTypeCloseSubpath);
  // Bounds follow the curve, not its control points (which reach y = 20).
  const RectF b = p.GetBounds();
  EXPECT_NEAR(b.GetBottom(), 17.5, 0.05);
  EXPECT_EQ(b.X, 0);
  Pen pen(Color(0, 0, 0), 4);
  EXPECT_NEAR(p.GetBounds(nullptr, &pen).X, -2, 1e-5);
  Matrix twice;
  twice.Scale(2, 2);
  EXPECT_NEAR(p.GetBounds(&twice).Width, 20, 1e-4);

  Path flat(p);
  flat.Flatten(nullptr, 0.1f);
  for (uint8_t t : flat.GetPathTypes()) EXPECT_NE(t & PathPointTypeMask, PathPointTypeBezier);
  EXPECT_TRUE(flat.GetPathTypes().back() & PathPointTypeCloseSubpath);
  EXPECT_GT(flat.GetPointCount(), 6u);

  p.Transform(twice);
  EXPECT_EQ(p.GetPathPoints()[1], (PointF{20, 0}));

  Path bad;
  const PointF three[3] = {};
  EXPECT_THROW(bad.AddBeziers(three, 3), GdipError);
}

uint32_t Rgb(Color c) { return c.GetValue() & 0xFFFFFF; }

TEST(Drawing, HalfTransparentFillOnWhiteAndStraightReadBack) {
  // A rectangle with a Bézier bulge, filled anti-aliased.
  Path shape;
  shape.AddLine({10, 10}, {40, 10});
  shape.AddBezier({40, 10}, {55, 20}, {55, 30}, {40, 40});
  shape.AddLine({40, 40}, {10, 40});
  shape.CloseFigure();
  const SolidBrush red(Color(128, 255, 0, 0));

  Bitmap white(64, 64, PixelFormat32bppRGB);
  {
    Graphics g(white);
    g.Clear(Color(255, 255, 255));
    g.SetSmoothingMode(SmoothingMode::AntiAlias);
    g.FillPath(red, shape);
  }
  const Color inside = white.GetPixel(25, 25);
  EXPECT_EQ(inside.GetR(), 255);
  EXPECT_NEAR(inside.GetG(), 127.5, 0.5);
  EXPECT_NEAR(inside.GetB(), 127.5, 0.5);
  EXPECT_EQ(Rgb(white.GetPixel(5, 5)), 0xFFFFFFu);
  // Values between pure white and the fill appear only next to the outline.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const uint32_t c = Rgb(white.GetPixel(x, y));
      if (c == 0xFFFFFF || c == Rgb(inside)) continue;
      EXPECT_TRUE((x >= 9 && x <= 11) || (y >= 9 && y <= 11) || (y >= 39 && y <= 41) || x >= 39)
          << x << "," << y;
    }

  Bitmap clear(64, 64, PixelFormat32bppARGB);
  {
    Graphics g(clear);
    g.FillPath(red, shape);
  }
  EXPECT_EQ(clear.GetPixel(25, 25), Color(128, 255, 0, 0));
  EXPECT_EQ(clear.GetPixel(5, 5).GetA(), 0);
  BitmapData data;
  clear.LockBits({25, 25, 1, 1}, ImageLockModeRead, PixelFormat32bppARGB, data);
  const auto* px = static_cast<const uint8_t*>(data.Scan0);
  EXPECT_EQ(px[0], 0);
  EXPECT_EQ(px[2], 255);
  EXPECT_EQ(px[3], 128);
  clear.UnlockBits(data);
}

// The pixels of row y that are dark, as runs "on,off,on,...".
std::vector<int> Runs(const Bitmap& b, int y) {
  std::vector<int> runs;
  bool on = false;
  int length = 0;
  for (int x = 0; x < b.GetWidth(); ++x) {
    const bool dark = b.GetPixel(x, y).GetR() < 128;
    if (dark != on && (length || on)) runs.push_back(length), length = 0;
    on = dark;
    ++length;
  }
  return runs;
}

TEST(Drawing, DashPatternScalesWithTheWidth) {
  Bitmap b(40, 20, PixelFormat24bppRGB);
  Graphics g(b);
  g.Clear(Color(255, 255, 255));
  g.SetPixelOffsetMode(PixelOffsetMode::Half);
  Pen pen(Color(0, 0, 0), 2);
  const float dashes[] = {1.5f, 1.5f};
  pen.SetDashPattern(dashes, 2);
  g.DrawLine(pen, {0, 10}, {30, 10});
  g.Flush();
  const std::vector<int> runs = Runs(b, 10);
  ASSERT_GE(runs.size(), 9u);
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(runs[i], 3) << i;  // dash, gap, dash ...
  EXPECT_EQ(Runs(b, 9), runs);                                // two rows thick
  EXPECT_TRUE(Runs(b, 11).empty() || Runs(b, 11).size() == 1);
}

TEST(Drawing, ZeroWidthPenIsOneDevicePixelUnderAnyScale) {
  Bitmap b(40, 40, PixelFormat24bppRGB);
  Graphics g(b);
  g.Clear(Color(255, 255, 255));
  g.ScaleTransform(8, 8);
  g.DrawLine(Pen(Color(0, 0, 0), 0), {0, 2}, {4, 2});  // device row 16
  g.Flush();
  for (int y = 12; y < 21; ++y) EXPECT_EQ(b.GetPixel(10, y).GetR(), y == 16 ? 0 : 255) << y;
}

TEST(Drawing, TransformClipAndState) {
  Bitmap b(40, 40, PixelFormat24bppRGB);
  Graphics g(b);
  g.Clear(Color(255, 255, 255));
  const GraphicsState s = g.Save();
  g.TranslateTransform(20, 0);
  g.SetClip(RectF{0, 0, 10, 40});  // device x 20..30
  g.ResetTransform();
  g.FillRectangle(SolidBrush(Color(0, 0, 255)), {0, 0, 40, 10});
  g.Restore(s);
  g.FillRectangle(SolidBrush(Color(0, 255, 0)), {0, 30, 40, 10});  // clip gone again
  g.Flush();
  EXPECT_EQ(Rgb(b.GetPixel(25, 5)), 0x0000FFu);
  EXPECT_EQ(Rgb(b.GetPixel(15, 5)), 0xFFFFFFu);
  EXPECT_EQ(Rgb(b.GetPixel(35, 5)), 0xFFFFFFu);
  EXPECT_EQ(Rgb(b.GetPixel(5, 35)), 0x00FF00u);

  // Exclude and Union need a mask: a frame with a hole.
  g.SetClip(RectF{0, 0, 40, 40});
  g.SetClip(RectF{10, 10, 20, 20}, CombineMode::Exclude);
  g.Clear(Color(255, 0, 0));
  g.Flush();
  EXPECT_EQ(Rgb(b.GetPixel(2, 2)), 0xFF0000u);
  EXPECT_EQ(Rgb(b.GetPixel(20, 20)), 0xFFFFFFu);
  g.SetClip(RectF{15, 15, 2, 2}, CombineMode::Union);
  g.Clear(Color(0, 0, 0));
  g.Flush();
  EXPECT_EQ(Rgb(b.GetPixel(16, 16)), 0u);
  EXPECT_EQ(Rgb(b.GetPixel(20, 20)), 0xFFFFFFu);
}

TEST(Drawing, MultiplyTransformOrder) {
  Bitmap b(10, 10);
  Graphics g(b);
  g.TranslateTransform(5, 0);
  g.MultiplyTransform(Matrix(2, 0, 0, 2, 0, 0), MatrixOrder::Append);
  EXPECT_EQ(g.GetTransform(), Matrix(2, 0, 0, 2, 10, 0));
  g.MultiplyTransform(Matrix(1, 0, 0, 1, 1, 0), MatrixOrder::Prepend);
  EXPECT_EQ(g.GetTransform(), Matrix(2, 0, 0, 2, 12, 0));
  EXPECT_THROW(g.SetPageUnit(Unit::Inch), GdipError);
}

TEST(Drawing, IndexedBitmapsTakeNoGraphics) {
  Bitmap mono(8, 8, PixelFormat1bppIndexed);
  try {
    Graphics g(mono);
    FAIL();
  } catch (const GdipError& e) {
    EXPECT_STREQ(e.what(), "OutOfMemory");
  }
}

}  // namespace
}  // namespace raster
