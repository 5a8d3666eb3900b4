// Wide pens on pixels: end caps, joins with the miter limit, inside-frame
// outlines and dash patterns, each pixel painted once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/metafile_play.h"
#include "tests/platform/gdi/paper.h"

namespace gdi {
namespace {

constexpr COLORREF kWhite = 0xFFFFFF, kRed = 0x0000FF;

// Paper with no brush, so that shapes show only their outline.
struct Sheet : Paper {
  Sheet(int width, int height) : Paper(width, height) {
    SelectObject(dc, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
  }
  ~Sheet() { SelectObject(dc, static_cast<HPEN>(GetStockObject(BLACK_PEN))); }
  // Selects a pen, deleting the one this sheet selected before.
  void Use(HPEN pen) {
    HPEN old = SelectObject(dc, pen);
    if (old != GetStockObject(BLACK_PEN)) DeleteObject(old);
  }
};

HPEN Geometric(uint32_t style, uint32_t width, uint32_t count = 0, const uint32_t* entries = nullptr) {
  return ExtCreatePen(PS_GEOMETRIC | style, width, LogBrush{BS_SOLID, kRed, 0}, count, entries);
}

TEST(RasterPens, EndCapsReachAsFarAsTheirShape) {
  // A 6-pixel line along row 10 from x 10 to 30: flat ends at the end
  // points, square ones half the width further, round ones with the corners cut.
  struct Case {
    uint32_t cap;
    COLORREF beforeStart, corner, afterEnd;
  };
  const Case cases[] = {{PS_ENDCAP_FLAT, kWhite, kWhite, kWhite},
                        {PS_ENDCAP_SQUARE, kRed, kRed, kRed},
                        {PS_ENDCAP_ROUND, kRed, kWhite, kRed}};
  for (const Case& c : cases) {
    Sheet sheet(40, 20);
    sheet.Use(Geometric(c.cap, 6));
    MoveToEx(sheet.dc, 10, 10, nullptr);
    LineTo(sheet.dc, 30, 10);
    EXPECT_EQ(sheet.At(10, 10), kRed) << c.cap;
    EXPECT_EQ(sheet.At(29, 7), kRed) << c.cap;
    EXPECT_EQ(sheet.At(20, 6), kWhite) << c.cap;
    EXPECT_EQ(sheet.At(20, 13), kWhite) << c.cap << " six rows: 7 to 12";
    EXPECT_EQ(sheet.At(8, 10), c.beforeStart) << c.cap;
    EXPECT_EQ(sheet.At(7, 7), c.corner) << c.cap;
    EXPECT_EQ(sheet.At(32, 10), c.afterEnd) << c.cap;
    EXPECT_EQ(sheet.At(34, 10), kWhite) << c.cap;
  }
}

TEST(RasterPens, JoinsFollowTheirStyleAndTheMiterLimit) {
  // A right-angled corner of an 8-pixel pen at (30, 30); probes outside the corner.
  struct Case {
    uint32_t join;
    float miterLimit;
    COLORREF near, tip;
  };
  const Case cases[] = {{PS_JOIN_MITER, 10, kRed, kRed},
                        {PS_JOIN_MITER, 1, kWhite, kWhite},
                        {PS_JOIN_BEVEL, 10, kWhite, kWhite},
                        {PS_JOIN_ROUND, 10, kRed, kWhite}};
  for (const Case& c : cases) {
    Sheet sheet(50, 50);
    sheet.Use(Geometric(PS_ENDCAP_FLAT | c.join, 8));
    SetMiterLimit(sheet.dc, c.miterLimit, nullptr);
    const Point corner[3] = {{10, 30}, {30, 30}, {30, 48}};
    Polyline(sheet.dc, corner, 3);
    EXPECT_EQ(sheet.At(30, 30), kRed);
    EXPECT_EQ(sheet.At(33, 28), c.near) << c.join << " " << c.miterLimit;
    EXPECT_EQ(sheet.At(33, 27), c.tip) << c.join << " " << c.miterLimit;
    EXPECT_EQ(sheet.At(35, 25), kWhite);
  }
}

TEST(RasterPens, EachPixelOfAWideOutlineIsMixedOnce) {
  // XOR shows overlaps: segments, joins and caps overlap at the corners,
  // yet every pixel is inverted only once.
  Sheet sheet(50, 50);
  sheet.Use(CreatePen(PS_SOLID, 7, kRed));
  SetROP2(sheet.dc, R2_XORPEN);
  const Point zigzag[4] = {{5, 5}, {40, 10}, {10, 40}, {45, 45}};
  Polyline(sheet.dc, zigzag, 4);
  int inverted = 0, other = 0;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x) {
      const COLORREF c = sheet.At(x, y);
      inverted += c == 0xFFFF00u;
      other += c != kWhite && c != 0xFFFF00u;
    }
  EXPECT_GT(inverted, 300);
  EXPECT_EQ(other, 0);
  EXPECT_EQ(sheet.At(40, 10), 0xFFFF00u) << "a join";
}

TEST(RasterPens, InsideFrameKeepsTheOutlineInTheBox) {
  for (uint32_t width : {4u, 5u}) {
    Sheet sheet(40, 40);
    sheet.Use(CreatePen(PS_INSIDEFRAME, static_cast<int>(width), kRed));
    Rectangle(sheet.dc, 10, 10, 30, 30);
    for (int x = 0; x < 40; ++x) {
      const bool pen = (x >= 10 && x < 10 + int(width)) || (x >= 30 - int(width) && x < 30);
      EXPECT_EQ(sheet.At(x, 20), pen ? kRed : kWhite) << width << " x " << x;
    }
    Ellipse(sheet.dc, 0, 0, 8, 8);
    EXPECT_EQ(sheet.At(0, 4), kRed);
    EXPECT_EQ(sheet.At(8, 4), kWhite);
  }
  // A centred pen of the same width reaches outside the box.
  Sheet centred(40, 40);
  centred.Use(CreatePen(PS_SOLID, 5, kRed));
  Rectangle(centred.dc, 10, 10, 30, 30);
  EXPECT_EQ(centred.At(8, 20), kRed);
}

TEST(RasterPens, DashPatternsOfWideAndUserStyledPens) {
  Sheet sheet(60, 40);
  // Geometric dashes are three widths on, one off.
  sheet.Use(Geometric(PS_DASH | PS_ENDCAP_FLAT, 3));
  MoveToEx(sheet.dc, 0, 5, nullptr);
  LineTo(sheet.dc, 60, 5);
  EXPECT_EQ(sheet.At(0, 5), kRed);
  EXPECT_EQ(sheet.At(8, 5), kRed);
  EXPECT_EQ(sheet.At(9, 5), kWhite);
  EXPECT_EQ(sheet.At(11, 5), kWhite);
  EXPECT_EQ(sheet.At(12, 5), kRed);

  // User styles: lengths along the line, logical for geometric pens ...
  const uint32_t twoTwo[2] = {2, 2};
  sheet.Use(Geometric(PS_USERSTYLE | PS_ENDCAP_FLAT, 4, 2, twoTwo));
  MoveToEx(sheet.dc, 0, 15, nullptr);
  LineTo(sheet.dc, 60, 15);
  const COLORREF expected[8] = {kRed, kRed, kWhite, kWhite, kRed, kRed, kWhite, kWhite};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(sheet.At(x, 15), expected[x]) << x;

  // ... pixels for cosmetic ones; an odd list swaps on and off each pass.
  const uint32_t odd[1] = {3};
  sheet.Use(ExtCreatePen(PS_COSMETIC | PS_USERSTYLE, 1, LogBrush{BS_SOLID, kRed, 0}, 1, odd));
  MoveToEx(sheet.dc, 0, 25, nullptr);
  LineTo(sheet.dc, 60, 25);
  for (int x = 0; x < 12; ++x) EXPECT_EQ(sheet.At(x, 25), (x / 3) % 2 ? kWhite : kRed) << x;

  // CreatePen's styles draw solid once the pen is wider than a pixel.
  sheet.Use(CreatePen(PS_DOT, 3, kRed));
  MoveToEx(sheet.dc, 0, 35, nullptr);
  LineTo(sheet.dc, 60, 35);
  for (int x = 2; x < 58; ++x) EXPECT_EQ(sheet.At(x, 35), kRed) << x;
  sheet.Save("pen_dashes");
}

}  // namespace
}  // namespace gdi

namespace gdi {
namespace {

void Zigzag(HDC dc) {
  BeginPath(dc);
  const Point zigzag[4] = {{5, 5}, {40, 10}, {10, 40}, {45, 45}};
  Polyline(dc, zigzag, 4);
  EndPath(dc);
}

TEST(RasterPens, WidenedPathFillsWhatTheStrokePaints) {
  for (uint32_t style : {PS_ENDCAP_ROUND | PS_JOIN_ROUND, PS_ENDCAP_FLAT | PS_JOIN_MITER, PS_ENDCAP_SQUARE | PS_JOIN_BEVEL}) {
    Sheet stroked(50, 50), widened(50, 50);
    stroked.Use(Geometric(style, 7));
    Zigzag(stroked.dc);
    ASSERT_TRUE(StrokePath(stroked.dc));

    widened.Use(Geometric(style, 7));
    Zigzag(widened.dc);
    ASSERT_TRUE(WidenPath(widened.dc));
    HBRUSH red = CreateSolidBrush(kRed);
    SelectObject(widened.dc, red);
    widened.Use(static_cast<HPEN>(GetStockObject(NULL_PEN)));
    ASSERT_TRUE(FillPath(widened.dc));
    SelectObject(widened.dc, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    DeleteObject(red);
    int differing = 0, painted = 0;
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 50; ++x) {
        differing += stroked.At(x, y) != widened.At(x, y);
        painted += stroked.At(x, y) == kRed;
      }
    EXPECT_EQ(differing, 0) << style;
    EXPECT_GT(painted, 300) << style;
  }
  // Nothing to widen, or nothing to widen with.
  Sheet sheet(10, 10);
  EXPECT_FALSE(WidenPath(sheet.dc));
  Zigzag(sheet.dc);
  SelectObject(sheet.dc, static_cast<HPEN>(GetStockObject(NULL_PEN)));
  EXPECT_FALSE(WidenPath(sheet.dc));
}

TEST(RasterPens, LinesFromFarAwayAreCutToThePaper) {
  Sheet sheet(20, 20);
  sheet.Use(CreatePen(PS_SOLID, 1, kRed));
  MoveToEx(sheet.dc, -300000000, 5, nullptr);
  LineTo(sheet.dc, 300000000, 5);
  EXPECT_EQ(sheet.At(0, 5), kRed);
  EXPECT_EQ(sheet.At(19, 5), kRed);
  // Many segments crossing the paper from far away each cost a few pixels.
  std::vector<Point> zigzag;
  for (int i = 0; i < 100000; ++i) zigzag.push_back(i % 2 ? Point{100000000, 100000010} : Point{-100000000, -99999990});
  Polyline(sheet.dc, zigzag.data(), static_cast<int>(zigzag.size()));
  EXPECT_EQ(sheet.At(5, 15), kRed) << "the diagonal y = x + 10 through the paper";
  // The dash pattern keeps its phase across the cut: dots on even pixels from 0.
  Sheet dots(20, 20);
  dots.Use(CreatePen(PS_DOT, 1, kRed));
  MoveToEx(dots.dc, -3000000, 3, nullptr);
  LineTo(dots.dc, 20, 3);
  MoveToEx(dots.dc, 0, 6, nullptr);
  LineTo(dots.dc, 20, 6);
  for (int x = 0; x < 20; ++x) EXPECT_EQ(dots.At(x, 3), dots.At(x, 6)) << x;
}

// Wide pens of every kind, widened paths and text in paths, drawn the same
// on any context.
void PenScene(HDC dc) {
  const uint32_t dashes[4] = {6, 2, 1, 2};
  HPEN pens[4] = {ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_SQUARE | PS_JOIN_MITER, 5,
                               LogBrush{BS_SOLID, kRed, 0}, 4, dashes),
                  ExtCreatePen(PS_GEOMETRIC | PS_DASHDOT | PS_ENDCAP_FLAT | PS_JOIN_BEVEL, 4,
                               LogBrush{BS_HATCHED, 0xFF0000, HS_CROSS}, 0, nullptr),
                  CreatePen(PS_INSIDEFRAME, 7, 0x008000), CreatePen(PS_SOLID, 9, 0x800080)};
  SelectObject(dc, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  SelectObject(dc, pens[0]);
  const Point zigzag[5] = {{10, 10}, {80, 20}, {20, 60}, {90, 90}, {30, 95}};
  Polyline(dc, zigzag, 5);
  SelectObject(dc, pens[1]);
  Polygon(dc, zigzag, 5);
  SelectObject(dc, pens[2]);
  Ellipse(dc, 100, 10, 180, 60);
  RoundRect(dc, 100, 70, 180, 120, 20, 20);
  SelectObject(dc, pens[3]);
  BeginPath(dc);
  MoveToEx(dc, 20, 130, nullptr);
  LineTo(dc, 90, 180);
  LineTo(dc, 20, 180);
  EndPath(dc);
  WidenPath(dc);
  FillPath(dc);
  LogFont lf;
  lf.lfHeight = -40;
  lf.SetFaceName(u"Times New Roman");
  HFONT font = CreateFontIndirect(lf);
  SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  BeginPath(dc);
  TextOutW(dc, 100, 130, u"Ag");
  EndPath(dc);
  StrokeAndFillPath(dc);
  SelectObject(dc, static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
  SelectObject(dc, static_cast<HPEN>(GetStockObject(BLACK_PEN)));
  DeleteObject(font);
  for (HPEN p : pens) DeleteObject(p);
}

TEST(RasterPens, RecordedPenSceneEqualsDirectDrawing) {
  constexpr int kSide = 192;
  Sheet direct(kSide, kSide);
  PenScene(direct.dc);
  direct.Save("pens_direct");
  const Rect frame{0, 0, 5080, 5080};
  HDC rec = CreateEnhMetaFileW(nullptr, &frame, u"test\0pens\0\0");
  PenScene(rec);
  const std::string emf = CloseEnhMetaFile(rec);
  Sheet played(kSide, kSide);
  ASSERT_TRUE(PlayEnhMetaFile(played.dc, emf, {0, 0, kSide, kSide}));
  played.Save("pens_played");
  int differing = 0, painted = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      differing += played.At(x, y) != direct.At(x, y);
      painted += direct.At(x, y) != kWhite;
    }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(painted, 3000);
  EXPECT_EQ(direct.At(140, 12), 0x008000u) << "inside-frame outline at the top of its box";
  EXPECT_EQ(direct.At(140, 9), kWhite);
}

}  // namespace
}  // namespace gdi
