// Drawing on bitmaps: raster operations, blending, GDI's pixel rules, text,
// and metafiles played onto pixels matching the same drawing done directly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gdi/canvas.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/metafile_play.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/png.h"
#include "tests/platform/gdi/paper.h"
#include "tests/support/test_support.h"

namespace gdi {
namespace {

[[maybe_unused]] const bool kPinned = [] { return setenv("QUIRELLE_FONT_SET", "pinned", 1) == 0; }();

constexpr COLORREF kWhite = 0xFFFFFF, kBlack = 0, kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00;


// A memory context holding a 32-bit picture given by its top-down pixels.
struct Picture {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  Picture(int w, int h, const std::vector<COLORREF>& pixels) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateCompatibleBitmap(dc, w, h);
    SelectObject(dc, bitmap);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) SetPixel(dc, x, y, pixels[size_t(y) * w + x]);
  }
  ~Picture() {
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
};

TEST(RasterRop, BlitsFollowThePublishedTruthTables) {
  // Source and destination bits over the four pixels; the pattern is all
  // black in one pass and all white in the other, so the eight input
  // combinations are all seen. Expected: the index byte of each code.
  struct Case { const char* name; uint32_t rop; uint8_t table; };
  const Case cases[] = {
      {"SRCCOPY", SRCCOPY, 0xCC},     {"SRCPAINT", SRCPAINT, 0xEE},   {"SRCAND", SRCAND, 0x88},
      {"SRCINVERT", SRCINVERT, 0x66}, {"NOTSRCCOPY", NOTSRCCOPY, 0x33}, {"PATCOPY", PATCOPY, 0xF0},
      {"PATINVERT", PATINVERT, 0x5A}, {"DSTINVERT", DSTINVERT, 0x55}, {"BLACKNESS", BLACKNESS, 0x00},
      {"WHITENESS", WHITENESS, 0xFF}, {"MERGECOPY", MERGECOPY, 0xC0},
  };
  const int s[4] = {0, 0, 1, 1}, d[4] = {0, 1, 0, 1};
  Picture source(2, 2, {s[0] ? kWhite : kBlack, s[1] ? kWhite : kBlack, s[2] ? kWhite : kBlack, s[3] ? kWhite : kBlack});
  for (const Case& c : cases) {
    for (int p = 0; p < 2; ++p) {
      Paper paper(2, 2);
      for (int i = 0; i < 4; ++i) SetPixel(paper.dc, i % 2, i / 2, d[i] ? kWhite : kBlack);
      HBRUSH brush = CreateSolidBrush(p ? kWhite : kBlack);
      SelectObject(paper.dc, brush);
      ASSERT_TRUE(BitBlt(paper.dc, 0, 0, 2, 2, source.dc, 0, 0, c.rop));
      for (int i = 0; i < 4; ++i) {
        const bool bit = c.table >> (p << 2 | s[i] << 1 | d[i]) & 1;
        EXPECT_EQ(paper.At(i % 2, i / 2), bit ? kWhite : kBlack) << c.name << " P=" << p << " pixel " << i;
      }
      SelectObject(paper.dc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      DeleteObject(brush);
    }
  }
}

TEST(RasterRop, MixesColourBitsNotJustBlackAndWhite) {
  Paper paper(1, 1);
  SetPixel(paper.dc, 0, 0, 0x00F0F0);
  Picture source(1, 1, {0x0F00FF});
  BitBlt(paper.dc, 0, 0, 1, 1, source.dc, 0, 0, SRCINVERT);
  EXPECT_EQ(paper.At(0, 0), 0x0FF00Fu);
  PatBlt(paper.dc, 0, 0, 1, 1, DSTINVERT);
  EXPECT_EQ(paper.At(0, 0), 0xF00FF0u);
  EXPECT_FALSE(PatBlt(paper.dc, 0, 0, 1, 1, SRCCOPY)) << "a source operation without a source";
}

TEST(RasterBlit, ReplayIdiomShowsThePictureWhereTheMaskIsBlack) {
  // Picture XOR, mask AND, picture XOR, stretched 2x: the white paper stays
  // where the mask is white.
  Picture picture(2, 2, {kRed, kBlue, kGreen, kRed});
  Picture mask(2, 2, {kBlack, kWhite, kWhite, kBlack});
  Paper paper(4, 4);
  StretchBlt(paper.dc, 0, 0, 4, 4, picture.dc, 0, 0, 2, 2, SRCINVERT);
  StretchBlt(paper.dc, 0, 0, 4, 4, mask.dc, 0, 0, 2, 2, SRCAND);
  StretchBlt(paper.dc, 0, 0, 4, 4, picture.dc, 0, 0, 2, 2, SRCINVERT);
  paper.Save("replay_idiom");
  EXPECT_EQ(paper.At(0, 0), kRed);
  EXPECT_EQ(paper.At(1, 1), kRed);
  EXPECT_EQ(paper.At(3, 3), kRed);
  EXPECT_EQ(paper.At(2, 0), kWhite);
  EXPECT_EQ(paper.At(0, 3), kWhite);
}

TEST(RasterBlit, MirroredAndClippedStretches) {
  Picture picture(2, 1, {kRed, kBlue});
  Paper paper(4, 2);
  // A negative width mirrors.
  StretchBlt(paper.dc, 2, 0, -2, 1, picture.dc, 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(paper.At(0, 0), kBlue);
  EXPECT_EQ(paper.At(1, 0), kRed);
  // Outside the clip nothing changes; a source rectangle past the picture draws only what exists.
  IntersectClipRect(paper.dc, 0, 1, 3, 2);
  BitBlt(paper.dc, 0, 0, 4, 2, picture.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(paper.At(0, 0), CLR_INVALID) << "outside the clip there is nothing to read";
  SelectClipRgn(paper.dc, nullptr);
  EXPECT_EQ(paper.At(0, 0), kBlue);
  EXPECT_EQ(paper.At(3, 1), kWhite);
  EXPECT_EQ(paper.At(2, 1), kWhite) << "source column 2 does not exist";
}

TEST(RasterBlit, StretchModesDecideWhatAShrinkKeeps) {
  struct Case {
    int mode;
    std::vector<COLORREF> row;
    COLORREF kept;
  };
  const Case cases[] = {{BLACKONWHITE, {kWhite, kBlack, kWhite, kWhite}, kBlack},
                        {WHITEONBLACK, {kBlack, kWhite, kBlack, kBlack}, kWhite},
                        {COLORONCOLOR, {kRed, kGreen, kBlue, kWhite}, kRed},
                        {HALFTONE, {kWhite, kBlack, kWhite, kBlack}, 0x808080}};
  for (const Case& c : cases) {
    Picture row(4, 1, c.row);
    Paper paper(1, 1);
    SetStretchBltMode(paper.dc, c.mode);
    StretchBlt(paper.dc, 0, 0, 1, 1, row.dc, 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(paper.At(0, 0), c.kept) << c.mode;
  }
}

TEST(RasterBlend, HalfRedOverWhite) {
  Picture red(1, 1, {kRed});
  Paper paper(1, 1);
  BlendFunction bf;
  bf.SourceConstantAlpha = 128;
  ASSERT_TRUE(AlphaBlend(paper.dc, 0, 0, 1, 1, red.dc, 0, 0, 1, 1, bf));
  const COLORREF c = paper.At(0, 0);
  EXPECT_EQ(c & 0xFF, 255u);
  EXPECT_NEAR(double(c >> 8 & 0xFF), 127.5, 0.5);
  EXPECT_NEAR(double(c >> 16 & 0xFF), 127.5, 0.5);
}

TEST(RasterBlend, PerPixelAlphaIsPremultiplied) {
  // Half-transparent premultiplied blue (0, 0, 128, alpha 128) over white.
  HDC src = CreateCompatibleDC(nullptr);
  HBITMAP b = CreateCompatibleBitmap(src, 1, 1);
  const uint32_t px = 0x80000080;  // A R G B
  std::memcpy(b->bits.data(), &px, 4);
  SelectObject(src, b);
  Paper paper(1, 1);
  BlendFunction bf;
  bf.AlphaFormat = AC_SRC_ALPHA;
  AlphaBlend(paper.dc, 0, 0, 1, 1, src, 0, 0, 1, 1, bf);
  const COLORREF c = paper.At(0, 0);
  EXPECT_NEAR(double(c & 0xFF), 127, 1);
  EXPECT_NEAR(double(c >> 16), 255, 1);
  DeleteDC(src);
  DeleteObject(b);
}

TEST(RasterShapes, RectanglesExcludeTheirRightAndBottomEdge) {
  Paper paper(10, 10);
  HBRUSH red = CreateSolidBrush(kRed);
  SelectObject(paper.dc, red);
  Rectangle(paper.dc, 1, 1, 6, 6);  // black outline at 1 and 5, red inside
  EXPECT_EQ(paper.At(1, 1), kBlack);
  EXPECT_EQ(paper.At(5, 5), kBlack);
  EXPECT_EQ(paper.At(3, 3), kRed);
  EXPECT_EQ(paper.At(6, 6), kWhite);
  EXPECT_EQ(paper.At(0, 0), kWhite);
  // Without a pen the fill stops one pixel short on the right and bottom.
  SelectObject(paper.dc, static_cast<HPEN>(GetStockObject(NULL_PEN)));
  PatBlt(paper.dc, 0, 0, 10, 10, WHITENESS);
  Rectangle(paper.dc, 1, 1, 6, 6);
  EXPECT_EQ(paper.At(1, 1), kRed);
  EXPECT_EQ(paper.At(4, 4), kRed);
  EXPECT_EQ(paper.At(5, 5), kWhite);
  // FillRect fills right up to the exclusive edges.
  const Rect r{6, 6, 9, 9};
  FillRect(paper.dc, r, red);
  EXPECT_EQ(paper.At(8, 8), kRed);
  EXPECT_EQ(paper.At(9, 9), kWhite);
  SelectObject(paper.dc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DeleteObject(red);
}

TEST(RasterShapes, EllipsesStayInsideTheirBoxAndFill) {
  Paper paper(20, 20);
  SelectObject(paper.dc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  Ellipse(paper.dc, 2, 2, 18, 12);
  EXPECT_EQ(paper.At(10, 7), kBlack);
  EXPECT_EQ(paper.At(2, 2), kWhite) << "corner of the box";
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(paper.At(18, i), kWhite);
    EXPECT_EQ(paper.At(i, 12), kWhite);
  }
}

TEST(RasterShapes, HatchesDashesRop2AndPolyFill) {
  Paper paper(40, 40);
  SelectObject(paper.dc, static_cast<HPEN>(GetStockObject(NULL_PEN)));
  HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, kBlue);
  SelectObject(paper.dc, hatch);
  SetBkMode(paper.dc, TRANSPARENT);
  const Point square[4] = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
  Polygon(paper.dc, square, 4);
  // Lines every eighth row, the rows between untouched.
  EXPECT_EQ(paper.At(3, 0), kBlue);
  EXPECT_EQ(paper.At(3, 8), kBlue);
  EXPECT_EQ(paper.At(3, 4), kWhite);

  // A self-overlapping pentagram: ALTERNATE leaves the centre empty, WINDING fills it.
  const Point star[5] = {{20, 39}, {30, 20}, {39, 39}, {20, 27}, {39, 27}};
  SelectObject(paper.dc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  Polygon(paper.dc, star, 5);
  EXPECT_EQ(paper.At(30, 30), kWhite);
  SetPolyFillMode(paper.dc, WINDING);
  Polygon(paper.dc, star, 5);
  EXPECT_EQ(paper.At(30, 30), kBlack);

  // A dashed cosmetic line: 18 on, 6 off.
  HPEN dash = CreatePen(PS_DASH, 1, kRed);
  SelectObject(paper.dc, dash);
  MoveToEx(paper.dc, 0, 18, nullptr);
  LineTo(paper.dc, 40, 18);
  EXPECT_EQ(paper.At(0, 18), kRed);
  EXPECT_EQ(paper.At(17, 18), kRed);
  EXPECT_EQ(paper.At(20, 18), kWhite);
  EXPECT_EQ(paper.At(24, 18), kRed);
  // R2_XORPEN twice gives the paper back.
  HPEN solid = CreatePen(PS_SOLID, 1, kRed);
  SelectObject(paper.dc, solid);
  SetROP2(paper.dc, R2_XORPEN);
  MoveToEx(paper.dc, 0, 19, nullptr);
  LineTo(paper.dc, 10, 19);
  EXPECT_EQ(paper.At(5, 19), 0xFFFF00u);
  MoveToEx(paper.dc, 0, 19, nullptr);
  LineTo(paper.dc, 10, 19);
  EXPECT_EQ(paper.At(5, 19), kWhite);
  EXPECT_EQ(paper.At(10, 19), kWhite) << "the last point of a line is not drawn";
  paper.Save("shapes");
  SelectObject(paper.dc, static_cast<HPEN>(GetStockObject(BLACK_PEN)));
  DeleteObject(dash);
  DeleteObject(solid);
  DeleteObject(hatch);
}

TEST(RasterPixels, OutsideTheBitmapAndOnContextsWithoutPixels) {
  Paper paper(2, 2);
  EXPECT_EQ(SetPixel(paper.dc, 1, 1, kRed), kRed);
  EXPECT_EQ(paper.At(1, 1), kRed);
  EXPECT_EQ(paper.At(2, 0), CLR_INVALID);
  EXPECT_EQ(SetPixel(paper.dc, -1, 0, kRed), CLR_INVALID);
  HDC screen = GetDC();
  EXPECT_EQ(GetPixel(screen, 0, 0), CLR_INVALID);
  ReleaseDC(screen);
  EXPECT_EQ(CreateCompatibleBitmap(nullptr, 0, 5), nullptr);
  EXPECT_EQ(CreateCompatibleBitmap(nullptr, 1 << 20, 1 << 20), nullptr);
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), kWhite);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), 0xF0F0F0u);
}

// Draws the scene on any context: the same calls go to a recorder and to pixels.
void Scene(HDC dc, Size* textCell) {
  HBRUSH red = CreateSolidBrush(kRed);
  HGDIOBJ oldBrush = SelectObject(dc, static_cast<HGDIOBJ>(red));
  Rectangle(dc, 10, 10, 60, 40);
  HBRUSH green = CreateSolidBrush(kGreen);
  SelectObject(dc, green);
  Ellipse(dc, 70, 10, 120, 50);
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, kBlue);
  SelectObject(dc, hatch);
  const Point tri[3] = {{130, 10}, {180, 10}, {155, 60}};
  Polygon(dc, tri, 3);
  HPEN dash = CreatePen(PS_DASH, 1, kBlack);
  HGDIOBJ oldPen = SelectObject(dc, static_cast<HGDIOBJ>(dash));
  MoveToEx(dc, 10, 70, nullptr);
  LineTo(dc, 180, 70);
  SelectObject(dc, oldPen);

  LogFont lf;
  lf.lfHeight = -16;  // 12 pt at 96 dpi
  lf.SetFaceName(u"Arial");
  HFONT font = CreateFontIndirect(lf);
  HFONT oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  TextOutW(dc, 10, 80, u"Hello");
  if (textCell) GetTextExtentPoint32W(dc, u"Hello", *textCell);
  SelectObject(dc, oldFont);

  // A clipped rectangle, a small bitmap, a rotated square.
  SaveDC(dc);
  IntersectClipRect(dc, 100, 100, 130, 120);
  SelectObject(dc, red);
  Rectangle(dc, 90, 90, 150, 150);
  RestoreDC(dc, -1);
  std::vector<COLORREF> pixels(100);
  for (int i = 0; i < 100; ++i) pixels[i] = (i / 10 + i % 10) % 2 ? kBlue : kGreen;
  {
    Picture picture(10, 10, pixels);
    BitBlt(dc, 20, 110, 10, 10, picture.dc, 0, 0, SRCCOPY);
  }
  SaveDC(dc);
  SetGraphicsMode(dc, GM_ADVANCED);
  XForm turn{0.7071f, 0.7071f, -0.7071f, 0.7071f, 160, 130};
  SetWorldTransform(dc, turn);
  SelectObject(dc, green);
  Rectangle(dc, -10, -10, 10, 10);
  RestoreDC(dc, -1);

  SelectObject(dc, oldBrush);
  DeleteObject(red);
  DeleteObject(green);
  DeleteObject(hatch);
  DeleteObject(dash);
  DeleteObject(font);
}

TEST(RasterPlay, RecordedSceneEqualsDirectDrawing) {
  constexpr int kSide = 192;  // two inches: the frame below is exact in pixels
  Paper direct(kSide, kSide);
  Size cell;
  Scene(direct.dc, &cell);
  direct.Save("scene_direct");

  const Rect frame{0, 0, 5080, 5080};
  HDC rec = CreateEnhMetaFileW(nullptr, &frame, u"test\0scene\0\0");
  Scene(rec, nullptr);
  const std::string emf = CloseEnhMetaFile(rec);
  Paper played(kSide, kSide);
  ASSERT_TRUE(PlayEnhMetaFile(played.dc, emf, {0, 0, kSide, kSide}));
  played.Save("scene_played");

  int differing = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) differing += played.At(x, y) != direct.At(x, y);
  EXPECT_EQ(differing, 0);

  EXPECT_EQ(direct.At(30, 25), kRed);
  EXPECT_EQ(direct.At(10, 10), kBlack);
  EXPECT_EQ(direct.At(95, 30), kGreen);
  EXPECT_EQ(direct.At(5, 5), kWhite);
  EXPECT_EQ(direct.At(110, 110), kRed) << "inside the clip";
  EXPECT_EQ(direct.At(140, 110), kWhite) << "outside the clip";
  EXPECT_EQ(direct.At(20, 110), kGreen);
  EXPECT_EQ(direct.At(21, 110), kBlue);
  EXPECT_EQ(direct.At(160, 130), kGreen) << "centre of the turned square";
  EXPECT_EQ(direct.At(160 + 13, 130), kGreen) << "a corner turned onto the axis";
  EXPECT_EQ(direct.At(160 + 9, 130 + 9), kWhite) << "the unturned corner";
  int hatchPixels = 0;
  for (int x = 140; x < 170; ++x) hatchPixels += direct.At(x, 20) == kBlue;
  EXPECT_GT(hatchPixels, 2);
  EXPECT_LT(hatchPixels, 20);

  // The ink of "Hello" lies within its cell at (10, 80).
  int inkLeft = kSide, inkRight = -1, inkTop = kSide, inkBottom = -1;
  for (int y = 75; y < 110; ++y)
    for (int x = 0; x < 100; ++x)
      if (direct.At(x, y) != kWhite && !(y == 70)) {
        inkLeft = std::min(inkLeft, x), inkRight = std::max(inkRight, x);
        inkTop = std::min(inkTop, y), inkBottom = std::max(inkBottom, y);
      }
  ASSERT_GE(inkRight, 0) << "no text drawn";
  EXPECT_GE(inkLeft, 10);
  EXPECT_LT(inkRight, 10 + cell.cx);
  EXPECT_GE(inkTop, 80);
  EXPECT_LT(inkBottom, 80 + cell.cy);
}

TEST(RasterPlay, PlaceableWmfLandsWhereItsHeaderPutsIt) {
  // One inch by half an inch at 1440 units per inch, a filled rectangle
  // from (144, 72) to (720, 360): pixels 9.6 to 48 across, 4.8 to 24 down.
  auto w16 = [](std::string& s, int v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8 & 0xFF));
  };
  auto rec = [&](int function, std::initializer_list<int> words) {
    std::string r;
    w16(r, 3 + static_cast<int>(words.size()));
    w16(r, 0);
    w16(r, function);
    for (int w : words) w16(r, w);
    return r;
  };
  std::string body = rec(0x020C, {720, 1440}) + rec(0x02FC, {0, 0x00FF, 0, 0}) /* red solid brush */ +
                     rec(0x012D, {0}) + rec(0x041B, {360, 720, 72, 144}) + rec(0, {});
  std::string header;
  for (int v : {1, 9, 0x0300}) w16(header, v);
  const int words = static_cast<int>((18 + body.size()) / 2);
  w16(header, words & 0xFFFF), w16(header, words >> 16), w16(header, 1), w16(header, 8), w16(header, 0), w16(header, 0);
  std::string placeable;
  for (int v : {0xCDD7, 0x9AC6, 0, 0, 0, 1440, 720, 1440, 0, 0}) w16(placeable, v);
  int sum = 0;
  for (size_t i = 0; i < placeable.size(); i += 2) sum ^= static_cast<uint8_t>(placeable[i]) | static_cast<uint8_t>(placeable[i + 1]) << 8;
  w16(placeable, sum);
  const std::string wmf = placeable + header + body;

  Paper paper(96, 48);
  ASSERT_TRUE(PlayEnhMetaFile(paper.dc, ConvertWmfToEmf(wmf), {0, 0, 96, 48}));
  paper.Save("wmf");
  EXPECT_EQ(paper.At(30, 15), kRed);
  EXPECT_EQ(paper.At(5, 15), kWhite);
  EXPECT_EQ(paper.At(30, 2), kWhite);
  EXPECT_EQ(paper.At(60, 15), kWhite);
  EXPECT_EQ(paper.At(30, 30), kWhite);

  // Played straight, in a mapping the caller sets up.
  Paper direct(96, 48);
  SetMapMode(direct.dc, MM_ANISOTROPIC);
  SetViewportExtEx(direct.dc, 96, 48, nullptr);
  ASSERT_TRUE(PlayMetaFile(direct.dc, wmf));
  SetMapMode(direct.dc, MM_TEXT);  // pixels are read in device units again
  EXPECT_EQ(direct.At(30, 15), kRed);
  EXPECT_EQ(direct.At(5, 15), kWhite);
}

TEST(RasterPlay, DamagedMetafilesRaiseAndLeaveThePaper) {
  Paper paper(8, 8);
  const Rect frame{0, 0, 100, 100};
  HDC rec = CreateEnhMetaFileW(nullptr, &frame, u"");
  Rectangle(rec, 0, 0, 5, 5);
  std::string emf = CloseEnhMetaFile(rec);
  emf.resize(emf.size() - 6);
  EXPECT_THROW(PlayEnhMetaFile(paper.dc, emf, {0, 0, 8, 8}), rtl::Exception);
  EXPECT_EQ(paper.At(1, 1), kWhite);

  // Coordinates far outside any device draw what falls on the paper and nothing else.
  constexpr int kFar = 2000000000;
  SelectObject(paper.dc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  Rectangle(paper.dc, -kFar, -kFar, kFar, 4);
  Ellipse(paper.dc, -kFar, -kFar, kFar, kFar);
  const Point far[3] = {{-kFar, 6}, {kFar, 6}, {0, kFar}};
  Polygon(paper.dc, far, 3);
  MoveToEx(paper.dc, -kFar, -kFar, nullptr);
  LineTo(paper.dc, kFar, kFar);
  TextOutW(paper.dc, kFar, -kFar, u"x");
  EXPECT_EQ(paper.At(1, 1), kBlack);
}

}  // namespace
}  // namespace gdi

namespace gdi {
namespace {

TEST(RasterCanvas, DrawsIntoTheBitmapInItsOwnFormat) {
  for (graphics::PixelFormat format : {graphics::pf32bit, graphics::pf24bit, graphics::pf8bit}) {
    graphics::Bitmap b(6, 6, format);
    if (format == graphics::pf8bit) b.SetPalette({graphics::clWhite, graphics::clRed, graphics::clBlack});
    b.Fill(graphics::clWhite);
    {
      std::unique_ptr<Canvas> canvas = BitmapCanvas(b);
      canvas->Brush().SetColor(graphics::clRed);
      canvas->Pen().SetStyle(graphics::psClear);
      canvas->Rectangle(1, 1, 5, 5);
    }
    EXPECT_EQ(b.Pixel(2, 2), graphics::clRed) << int(format);
    EXPECT_EQ(b.Pixel(0, 0), graphics::clWhite) << int(format);
    EXPECT_EQ(b.Pixel(4, 4), graphics::clWhite) << int(format);
    EXPECT_EQ(b.PixelFormat(), format);
  }
}

}  // namespace
}  // namespace gdi

namespace gdi {
namespace {

TEST(RasterControls, EdgesFramesFocusAndTransparentBlits) {
  Paper paper(12, 12);
  Rect r{0, 0, 12, 12};
  DrawEdge(paper.dc, r, EDGE_SUNKEN, BF_RECT | BF_MIDDLE | BF_ADJUST);
  EXPECT_EQ(r, (Rect{2, 2, 10, 10}));
  EXPECT_EQ(paper.At(0, 0), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(paper.At(11, 5), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(paper.At(1, 5), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(paper.At(5, 5), GetSysColor(COLOR_BTNFACE));

  // The focus mark inverts every other frame pixel; drawn twice it is gone.
  Paper white(6, 6);
  DrawFocusRect(white.dc, {0, 0, 6, 6});
  EXPECT_EQ(white.At(0, 0), kBlack);
  EXPECT_EQ(white.At(1, 0), kWhite);
  EXPECT_EQ(white.At(2, 2), kWhite);
  DrawFocusRect(white.dc, {0, 0, 6, 6});
  EXPECT_EQ(white.At(0, 0), kWhite);

  HBRUSH red = CreateSolidBrush(kRed);
  FrameRect(white.dc, {1, 1, 5, 5}, red);
  EXPECT_EQ(white.At(1, 3), kRed);
  EXPECT_EQ(white.At(4, 4), kRed);
  EXPECT_EQ(white.At(2, 2), kWhite);
  DeleteObject(red);
  InvertRect(white.dc, {2, 2, 3, 3});
  EXPECT_EQ(white.At(2, 2), kBlack);

  Picture keyed(2, 1, {kGreen, kBlue});
  Paper under(2, 1);
  EXPECT_TRUE(TransparentBlt(under.dc, 0, 0, 2, 1, keyed.dc, 0, 0, 2, 1, kGreen));
  EXPECT_EQ(under.At(0, 0), kWhite);
  EXPECT_EQ(under.At(1, 0), kBlue);
}

TEST(RasterText, DrawTextMeasuresBreaksAndAligns) {
  Paper paper(200, 80);
  LogFont lf;
  lf.lfHeight = -16;
  lf.SetFaceName(u"Arial");
  HFONT font = CreateFontIndirect(lf);
  SelectObject(paper.dc, font);
  TextMetricW tm;
  GetTextMetricsW(paper.dc, tm);
  Size word;
  GetTextExtentPoint32W(paper.dc, u"alpha", word);

  Rect calc{0, 0, word.cx + 5, 0};
  EXPECT_EQ(DrawTextW(paper.dc, u"alpha beta gamma", calc, DT_CALCRECT | DT_WORDBREAK), 3 * tm.tmHeight);
  EXPECT_EQ(calc.bottom, 3 * tm.tmHeight);
  Rect one{0, 0, 0, 0};
  DrawTextW(paper.dc, u"&alpha", one, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(one.right, word.cx) << "the prefix mark takes no room";
  DrawTextW(paper.dc, u"a\nb", one, DT_CALCRECT);
  EXPECT_EQ(one.bottom, 2 * tm.tmHeight);

  // Right-aligned, vertically centred ink stays in the right part of the box.
  Rect box{0, 0, 200, 80};
  SetBkMode(paper.dc, TRANSPARENT);
  DrawTextW(paper.dc, u"alpha", box, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  int inkLeft = 200, inkTop = 80, inkBottom = -1;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 200; ++x)
      if (paper.At(x, y) != kWhite) inkLeft = std::min(inkLeft, x), inkTop = std::min(inkTop, y), inkBottom = std::max(inkBottom, y);
  EXPECT_GE(inkLeft, 200 - word.cx);
  EXPECT_GE(inkTop, (80 - tm.tmHeight) / 2);
  EXPECT_LT(inkBottom, (80 + tm.tmHeight) / 2 + 1);
  paper.Save("drawtext");
  SelectObject(paper.dc, static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
  DeleteObject(font);
}

}  // namespace
}  // namespace gdi

namespace gdi {
namespace {

// A right triangle (10,10) (50,10) (10,50) as a path, closed when asked.
void TrianglePath(HDC dc, bool close) {
  BeginPath(dc);
  MoveToEx(dc, 10, 10, nullptr);
  LineTo(dc, 50, 10);
  LineTo(dc, 10, 50);
  if (close) CloseFigure(dc);
  EndPath(dc);
}

// Selects a red brush and a blue cosmetic pen; frees them with the context.
struct RedOnBlue {
  HBRUSH brush = CreateSolidBrush(kRed);
  HPEN pen = CreatePen(PS_SOLID, 1, kBlue);
  explicit RedOnBlue(HDC dc) {
    SelectObject(dc, brush);
    SelectObject(dc, pen);
  }
  ~RedOnBlue() {
    DeleteObject(brush);
    DeleteObject(pen);
  }
};

TEST(RasterPaths, FillStrokeAndBothUseBrushPenAndFigures) {
  struct Case {
    bool (*use)(HDC);
    bool close;
    COLORREF inside, topEdge, closingEdge;
  };
  const Case cases[] = {
      {FillPath, true, kRed, kRed, kRed},
      {StrokePath, true, kWhite, kBlue, kBlue},
      {StrokePath, false, kWhite, kBlue, kWhite},  // an open figure has no closing edge
      {StrokeAndFillPath, true, kRed, kBlue, kBlue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    Paper paper(64, 64);
    RedOnBlue tools(paper.dc);
    TrianglePath(paper.dc, c.close);
    EXPECT_EQ(paper.At(15, 15), kWhite) << "the bracket paints nothing";
    ASSERT_TRUE(c.use(paper.dc));
    EXPECT_EQ(paper.At(15, 15), c.inside);
    EXPECT_EQ(paper.At(30, 10), c.topEdge);
    EXPECT_EQ(paper.At(10, 30), c.closingEdge);
    EXPECT_EQ(paper.At(40, 40), kWhite) << "outside the hypotenuse";
    EXPECT_EQ(paper.At(5, 5), kWhite);
    EXPECT_FALSE(FillPath(paper.dc)) << "the path is used up";
  }
}

TEST(RasterPaths, PolyFillModeDecidesOverlapsAndAbortDropsThePath) {
  for (int mode : {ALTERNATE, WINDING}) {
    Paper paper(64, 64);
    RedOnBlue tools(paper.dc);
    SetPolyFillMode(paper.dc, mode);
    BeginPath(paper.dc);
    Rectangle(paper.dc, 10, 10, 40, 40);
    const Point curve[3] = {{60, 50}, {60, 60}, {50, 60}};
    MoveToEx(paper.dc, 20, 20, nullptr);
    LineTo(paper.dc, 50, 20);
    PolyBezierTo(paper.dc, curve, 3);
    LineTo(paper.dc, 20, 50);
    CloseFigure(paper.dc);
    EndPath(paper.dc);
    FillPath(paper.dc);
    EXPECT_EQ(paper.At(15, 15), kRed);
    EXPECT_EQ(paper.At(30, 30), mode == WINDING ? kRed : kWhite) << "both figures run the same way";
    EXPECT_EQ(paper.At(45, 45), kRed) << "inside the curve";
    EXPECT_EQ(paper.At(58, 58), kWhite) << "outside the curve";

    BeginPath(paper.dc);
    Rectangle(paper.dc, 0, 0, 64, 64);
    AbortPath(paper.dc);
    EXPECT_FALSE(FillPath(paper.dc));
    EXPECT_EQ(paper.At(2, 2), kWhite);
  }
}

TEST(RasterPaths, SelectClipPathClipsLaterDrawingByMode) {
  struct Case {
    int mode;
    COLORREF inBoth, triangleOnly, rectOnly, neither;
  };
  // The earlier clip is the rectangle (0,0)-(30,64); the path the triangle.
  const Case cases[] = {
      {RGN_COPY, kRed, kRed, kWhite, kWhite},
      {RGN_AND, kRed, kWhite, kWhite, kWhite},
      {RGN_OR, kRed, kRed, kRed, kWhite},
      {RGN_DIFF, kWhite, kWhite, kRed, kWhite},
      {RGN_XOR, kWhite, kRed, kRed, kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    Paper paper(64, 64);
    RedOnBlue tools(paper.dc);
    IntersectClipRect(paper.dc, 0, 0, 30, 64);
    TrianglePath(paper.dc, true);
    ASSERT_TRUE(SelectClipPath(paper.dc, c.mode));
    FillRect(paper.dc, {0, 0, 64, 64}, tools.brush);
    SelectClipRgn(paper.dc, nullptr);
    EXPECT_EQ(paper.At(15, 15), c.inBoth);
    EXPECT_EQ(paper.At(40, 12), c.triangleOnly);
    EXPECT_EQ(paper.At(15, 55), c.rectOnly);
    EXPECT_EQ(paper.At(50, 50), c.neither);
    EXPECT_FALSE(SelectClipPath(paper.dc, RGN_COPY)) << "the path is used up";
  }
}

// Paths in a scene with a mapping, so the recorded logical figures must be
// turned into the same device figures on playback.
void PathScene(HDC dc) {
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 200, 200, nullptr);
  SetViewportExtEx(dc, 100, 100, nullptr);
  HBRUSH hatch = CreateHatchBrush(HS_CROSS, kGreen);
  HPEN pen = CreatePen(PS_DASH, 1, kBlue);
  HGDIOBJ oldBrush = SelectObject(dc, hatch);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  BeginPath(dc);
  MoveToEx(dc, 20, 20, nullptr);
  const Point curve[3] = {{120, 0}, {180, 60}, {160, 160}};
  PolyBezierTo(dc, curve, 3);
  CloseFigure(dc);
  Ellipse(dc, 100, 20, 180, 100);
  EndPath(dc);
  StrokeAndFillPath(dc);

  BeginPath(dc);
  const Point tri[3] = {{20, 200}, {200, 200}, {20, 380}};
  Polygon(dc, tri, 3);
  EndPath(dc);
  SelectClipPath(dc, RGN_COPY);
  HBRUSH red = CreateSolidBrush(kRed);
  FillRect(dc, {0, 180, 200, 400}, red);
  SelectClipRgn(dc, nullptr);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(hatch);
  DeleteObject(pen);
  DeleteObject(red);
  SetMapMode(dc, MM_TEXT);  // pixels are read back in device units
}

TEST(RasterPaths, RecordedPathsPlayLikeDirectDrawing) {
  constexpr int kSide = 192;
  Paper direct(kSide, kSide);
  PathScene(direct.dc);
  direct.Save("paths_direct");
  EXPECT_EQ(direct.At(20, 110), kRed) << "inside the clipping triangle";
  EXPECT_EQ(direct.At(80, 170), kWhite) << "clipped away";
  EXPECT_EQ(direct.At(5, 150), kWhite);
  int hatch = 0, outline = 0;
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 100; ++x) hatch += direct.At(x, y) == kGreen, outline += direct.At(x, y) == kBlue;
  EXPECT_GT(hatch, 20);
  EXPECT_GT(outline, 20);

  const Rect frame{0, 0, 5080, 5080};
  HDC rec = CreateEnhMetaFileW(nullptr, &frame, u"test\0paths\0\0");
  PathScene(rec);
  const std::string emf = CloseEnhMetaFile(rec);
  Paper played(kSide, kSide);
  ASSERT_TRUE(PlayEnhMetaFile(played.dc, emf, {0, 0, kSide, kSide}));
  played.Save("paths_played");
  int differing = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) differing += played.At(x, y) != direct.At(x, y);
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace gdi
