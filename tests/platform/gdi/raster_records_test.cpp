// Metafile records that have no drawing call of their own, played onto
// pixels: gradients, flood fills, region frames, angle arcs, poly-draw
// figures, parallelogram blits, and DIB scan windows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/emf_records.h"
#include "platform/gdi/emf_writer.h"
#include "platform/gdi/metafile_play.h"
#include "platform/gdi/raster.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"
#include "platform/graphics/png.h"
#include "platform/rtl/streams.h"
#include "tests/platform/gdi/paper.h"

namespace gdi {
namespace {

constexpr COLORREF kWhite = 0xFFFFFF, kBlack = 0, kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;
constexpr int kSide = 96;  // pixels; a frame of 2540 x 2540 (0.01 mm) plays one to one

struct Page : Paper {
  Page() : Paper(kSide, kSide) {}
};

// A recording made by draw, with extra records put in before its end.
std::string WithRecords(void (*draw)(HDC), const std::vector<std::string>& extra) {
  const Rect frame{0, 0, 2540, 2540};
  HDC rec = CreateEnhMetaFileW(nullptr, &frame, u"");
  if (draw) draw(rec);
  std::string emf = CloseEnhMetaFile(rec);
  std::string tail;
  EnumEnhMetaFile(emf, [&](const EmfRecord& r) {
    if (r.Type() == EMR_EOF) tail = std::string(r.Bytes());
    return true;
  });
  emf.resize(emf.size() - tail.size());
  uint32_t count, bytes;
  std::memcpy(&count, emf.data() + 52, 4);
  for (const std::string& r : extra) emf += r, ++count;
  emf += tail;
  bytes = static_cast<uint32_t>(emf.size());
  std::memcpy(&emf[48], &bytes, 4);
  std::memcpy(&emf[52], &count, 4);
  return emf;
}

std::string Vertex(int x, int y, COLORREF c) {
  EmfRecordBuilder b(0);
  b.I32(x).I32(y).U16(static_cast<uint16_t>((c & 0xFF) << 8)).U16(static_cast<uint16_t>(c & 0xFF00));
  b.U16(static_cast<uint16_t>((c >> 16 & 0xFF) << 8)).U16(0);
  return b.Finish().substr(8);
}

std::string Gradient(uint32_t mode, const std::vector<std::string>& vertices, const std::vector<uint32_t>& indices) {
  EmfRecordBuilder b(EMR_GRADIENTFILL);
  b.RectL({0, 0, 0, 0}).U32(static_cast<uint32_t>(vertices.size()));
  b.U32(static_cast<uint32_t>(indices.size() / (mode == 2 ? 3 : 2))).U32(mode);
  for (const std::string& v : vertices) b.Bytes(v);
  for (uint32_t i : indices) b.U32(i);
  return b.Finish();
}

// A 32-bit bottom-up DIB from top-down pixels.
void Dib(int w, int h, const std::vector<COLORREF>& top, std::string& bmi, std::string& bits) {
  EmfRecordBuilder b(0);
  b.U32(40).I32(w).I32(h).U16(1).U16(32).U32(0).U32(static_cast<uint32_t>(w * h * 4)).Zeros(16);
  bmi = b.Finish().substr(8);
  bits.clear();
  for (int y = h - 1; y >= 0; --y)
    for (int x = 0; x < w; ++x) {
      const COLORREF c = top[size_t(y) * w + x];
      const uint32_t px = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
      bits.append(reinterpret_cast<const char*>(&px), 4);
    }
}

TEST(RasterRecords, GradientsShadeRectanglesAndTriangles) {
  Page page;
  const std::string emf = WithRecords(nullptr, {
      Gradient(0, {Vertex(0, 0, kRed), Vertex(40, 10, kBlue)}, {0, 1}),
      Gradient(1, {Vertex(0, 20, kBlack), Vertex(10, 60, kWhite)}, {0, 1}),
      Gradient(2, {Vertex(50, 10, kRed), Vertex(90, 10, kGreen), Vertex(50, 60, kBlue)}, {0, 1, 2}),
      // Bad indices and a bad mode are skipped.
      Gradient(0, {Vertex(0, 70, kRed)}, {0, 5}),
  });
  ASSERT_TRUE(PlayEnhMetaFile(page.dc, emf, {0, 0, kSide, kSide}));
  EXPECT_GT(page.At(0, 5) & 0xFF, 245u);
  EXPECT_LT(page.At(0, 5) >> 16, 10u);
  EXPECT_GT(page.At(39, 5) >> 16, 245u);
  EXPECT_LT(page.At(39, 5) & 0xFF, 10u);
  const COLORREF middle = page.At(20, 5);
  EXPECT_NEAR(double(middle & 0xFF), 128, 6);
  EXPECT_NEAR(double(middle >> 16), 128, 6);
  EXPECT_EQ(page.At(40, 5), kWhite) << "right edge excluded";
  EXPECT_LT(page.At(5, 20) & 0xFF, 10u);
  EXPECT_GT(page.At(5, 59) & 0xFF, 245u);
  EXPECT_EQ(page.At(5, 40) & 0xFF, page.At(5, 40) >> 16 & 0xFF) << "grey";
  const COLORREF nearRed = page.At(51, 11), nearGreen = page.At(86, 11), nearBlue = page.At(51, 55);
  EXPECT_GT(nearRed & 0xFF, 220u);
  EXPECT_GT(nearGreen >> 8 & 0xFF, 200u);
  EXPECT_GT(nearBlue >> 16 & 0xFF, 200u);
  EXPECT_EQ(page.At(85, 50), kWhite) << "outside the triangle";
  EXPECT_EQ(page.At(0, 75), kWhite);
}

TEST(RasterRecords, FloodFillsRegionFramesAndLineRecords) {
  Page page;
  const auto draw = [](HDC dc) {
    SelectObject(dc, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    Rectangle(dc, 0, 0, 30, 30);
    Rectangle(dc, 10, 10, 20, 20);
    SelectObject(dc, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  };
  EmfRecordBuilder border(EMR_EXTFLOODFILL);
  border.I32(5).I32(5).U32(kBlack).U32(0);
  EmfRecordBuilder surface(EMR_EXTFLOODFILL);
  surface.I32(15).I32(15).U32(kWhite).U32(1);
  EmfRecordBuilder far(EMR_EXTFLOODFILL);
  far.I32(-5000000).I32(5).U32(kWhite).U32(1);

  const Rect regionRect{40, 0, 60, 20};
  EmfRecordBuilder frame(EMR_FRAMERGN);
  frame.RectL(regionRect).U32(48).U32(0x80000000u | BLACK_BRUSH).I32(2).I32(3);
  frame.U32(32).U32(1).U32(1).U32(16).RectL(regionRect).RectL(regionRect);

  EmfRecordBuilder move(EMR_MOVETOEX);
  move.I32(70).I32(50);
  EmfRecordBuilder arc(EMR_ANGLEARC);
  arc.I32(80).I32(50).U32(10).F32(0).F32(90);
  EmfRecordBuilder line(EMR_LINETO);
  line.I32(80).I32(30);

  // Move, line, line with close: the closing line runs back to the move.
  EmfRecordBuilder polydraw(EMR_POLYDRAW16);
  polydraw.RectL({0, 0, 0, 0}).U32(3);
  polydraw.U16(10).U16(60).U16(30).U16(60).U16(30).U16(80);
  polydraw.U8(6).U8(2).U8(3).Align4();

  const std::string emf = WithRecords(+draw, {border.Finish(), surface.Finish(), far.Finish(), frame.Finish(),
                                              move.Finish(), arc.Finish(), line.Finish(), polydraw.Finish()});
  ASSERT_TRUE(PlayEnhMetaFile(page.dc, emf, {0, 0, kSide, kSide}));
  constexpr COLORREF kGray = 0x808080;
  EXPECT_EQ(page.At(5, 5), kGray) << "between the two outlines";
  EXPECT_EQ(page.At(25, 12), kGray);
  EXPECT_EQ(page.At(10, 15), kBlack) << "the border stays";
  EXPECT_EQ(page.At(15, 15), kGray) << "the white surface inside";
  EXPECT_EQ(page.At(35, 5), kWhite) << "outside the outer border";

  EXPECT_EQ(page.At(40, 10), kBlack);
  EXPECT_EQ(page.At(41, 10), kBlack);
  EXPECT_EQ(page.At(42, 10), kWhite);
  EXPECT_EQ(page.At(59, 10), kBlack);
  EXPECT_EQ(page.At(50, 2), kBlack);
  EXPECT_EQ(page.At(50, 3), kWhite);
  EXPECT_EQ(page.At(50, 17), kBlack);

  EXPECT_EQ(page.At(75, 50), kBlack) << "line from the current position to the arc";
  int onArc = 0;
  for (int y = 42; y <= 44; ++y)
    for (int x = 86; x <= 88; ++x) onArc += page.At(x, y) == kBlack;
  EXPECT_GT(onArc, 0) << "on the arc";
  EXPECT_EQ(page.At(80, 35), kBlack) << "the arc's end became the current position";
  EXPECT_EQ(page.At(72, 43), kWhite) << "a quarter arc only";

  EXPECT_EQ(page.At(20, 60), kBlack);
  EXPECT_EQ(page.At(30, 70), kBlack);
  EXPECT_EQ(page.At(20, 70), kBlack) << "the closing line";
  EXPECT_EQ(page.At(25, 65), kWhite);
}

TEST(RasterRecords, ParallelogramBlitsAndDibScanWindows) {
  std::string bmi, bits, maskBmi, maskBits;
  Dib(2, 2, {kRed, kGreen, kBlue, kBlack}, bmi, bits);
  Dib(2, 2, {kWhite, kWhite, kBlack, kWhite}, maskBmi, maskBits);
  const auto plg = [&](Point a, Point b, Point c, bool masked) {
    EmfRecordBuilder r(EMR_PLGBLT);
    r.RectL({0, 0, 0, 0}).PointL(a).PointL(b).PointL(c).I32(0).I32(0).I32(2).I32(2).XFormL(XForm{}).U32(0).U32(0);
    const uint32_t offBmi = 140, offBits = offBmi + static_cast<uint32_t>(bmi.size());
    const uint32_t offMask = offBits + static_cast<uint32_t>(bits.size());
    const uint32_t offMaskBits = offMask + static_cast<uint32_t>(maskBmi.size());
    r.U32(offBmi).U32(static_cast<uint32_t>(bmi.size())).U32(offBits).U32(static_cast<uint32_t>(bits.size()));
    r.I32(0).I32(0).U32(0);
    if (masked) {
      r.U32(offMask).U32(static_cast<uint32_t>(maskBmi.size())).U32(offMaskBits);
      r.U32(static_cast<uint32_t>(maskBits.size()));
    } else {
      r.U32(0).U32(0).U32(0).U32(0);
    }
    r.Bytes(bmi).Bytes(bits);
    if (masked) r.Bytes(maskBmi).Bytes(maskBits);
    return r.Finish();
  };
  Page page;
  const std::string emf = WithRecords(nullptr, {plg({0, 0}, {20, 0}, {0, 20}, false),
                                                plg({50, 0}, {30, 0}, {50, 20}, false),
                                                plg({60, 0}, {80, 0}, {60, 20}, true)});
  ASSERT_TRUE(PlayEnhMetaFile(page.dc, emf, {0, 0, kSide, kSide}));
  EXPECT_EQ(page.At(5, 5), kRed);
  EXPECT_EQ(page.At(15, 5), kGreen);
  EXPECT_EQ(page.At(5, 15), kBlue);
  EXPECT_EQ(page.At(20, 5), kWhite);
  EXPECT_EQ(page.At(35, 5), kGreen) << "mirrored";
  EXPECT_EQ(page.At(45, 5), kRed);
  EXPECT_EQ(page.At(65, 15), kWhite) << "masked out";
  EXPECT_EQ(page.At(75, 15), kBlack);

  // A window of two scan lines (rows 1 and 2 from the bottom) of a
  // four-row DIB lands on rows 2 and 1 of the destination.
  std::string full, fullBits;
  Dib(1, 4, {kBlue, kGreen, kRed, kBlue}, full, fullBits);
  const std::string window = fullBits.substr(4, 8);
  Page direct;
  EXPECT_EQ(SetDIBitsToDevice(direct.dc, 0, 90, 1, 4, 0, 0, 1, 2, window, full, DIB_RGB_COLORS), 2);
  EXPECT_EQ(direct.At(0, 90), kWhite);
  EXPECT_EQ(direct.At(0, 91), kGreen);
  EXPECT_EQ(direct.At(0, 92), kRed);
  EXPECT_EQ(direct.At(0, 93), kWhite);
}

TEST(RasterRecords, JpegAndPngBitsDrawTheirPictures) {
  // 8 x 8: the left half red, the right half blue.
  graphics::Bitmap picture(8, 8, graphics::pf24bit);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) picture.SetPixel(x, y, x < 4 ? kRed : kBlue);
  graphics::PngImage png;
  png.Assign(picture);
  rtl::MemoryStream pngFile;
  png.SaveToStream(pngFile);
  struct Case {
    const char* what;
    uint32_t compression;
    std::string bits;
    int tolerance;
  };
  for (const Case& c : {Case{"jpeg", 4, graphics::EncodeJpeg(picture, 95, false), 40},
                        Case{"png", 5, pngFile.Bytes(), 0}}) {
    SCOPED_TRACE(c.what);
    EmfRecordBuilder b(0);
    b.U32(40).I32(8).I32(-8).U16(1).U16(0).U32(c.compression).U32(static_cast<uint32_t>(c.bits.size())).Zeros(16);
    const std::string bmi = b.Finish().substr(8);
    Page page;
    StretchDIBits(page.dc, 10, 10, 16, 16, 0, 0, 8, 8, c.bits, bmi, DIB_RGB_COLORS, SRCCOPY);
    auto near = [&](COLORREF a, COLORREF e) {
      for (int shift : {0, 8, 16})
        if (std::abs(int(a >> shift & 0xFF) - int(e >> shift & 0xFF)) > c.tolerance) return false;
      return true;
    };
    EXPECT_TRUE(near(page.At(12, 20), kRed)) << std::hex << page.At(12, 20);
    EXPECT_TRUE(near(page.At(23, 20), kBlue)) << std::hex << page.At(23, 20);
    EXPECT_EQ(page.At(30, 20), kWhite);
    // Damaged data draws nothing.
    Page damaged;
    StretchDIBits(damaged.dc, 10, 10, 16, 16, 0, 0, 8, 8, c.bits.substr(0, 20), bmi, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(damaged.At(12, 20), kWhite);
  }
}

TEST(RasterRecords, HostileRecordsRaiseOrDrawNothing) {
  Page page;
  // Counts beyond the record, and a bitmap offset past its end.
  EmfRecordBuilder many(EMR_GRADIENTFILL);
  many.RectL({0, 0, 0, 0}).U32(0x10000000).U32(1).U32(0);
  EmfRecordBuilder plg(EMR_PLGBLT);
  plg.RectL({0, 0, 0, 0}).Zeros(64).U32(0).U32(0).U32(1u << 30).U32(40).U32(140).U32(4).Zeros(28);
  for (const std::string& bad : {many.Finish(), plg.Finish()}) {
    EXPECT_THROW(PlayEnhMetaFile(page.dc, WithRecords(nullptr, {bad}), {0, 0, kSide, kSide}), EmfError);
  }
  // A clip of thirty thousand rectangles, most far off the page, is taken
  // in quickly (the rectangles on the page still clip).
  EmfRecordBuilder clip(EMR_EXTSELECTCLIPRGN);
  constexpr uint32_t kRects = 30000;
  clip.U32(32 + 16 * kRects).U32(RGN_COPY).U32(32).U32(1).U32(kRects).U32(16 * kRects).RectL({0, 0, 0, 0});
  for (uint32_t i = 0; i < kRects; ++i) {
    const int32_t x = static_cast<int32_t>(i % 2 ? i * 7919 % 1000000 + 1000 : i % 40), y = static_cast<int32_t>(i % 173);
    clip.RectL({x, y, x + 1, y + 3});
  }
  EmfRecordBuilder fill(EMR_BITBLT);
  fill.RectL({0, 0, 0, 0}).I32(0).I32(0).I32(kSide).I32(kSide).U32(BLACKNESS).Zeros(56);
  Page clipped;
  EXPECT_TRUE(PlayEnhMetaFile(clipped.dc, WithRecords(nullptr, {clip.Finish(), fill.Finish()}), {0, 0, kSide, kSide}));
  EXPECT_EQ(clipped.At(0, 0), kBlack);
  EXPECT_EQ(clipped.At(50, 50), kWhite);

  // A poly-draw with a curve cut short and unknown point types draws nothing.
  EmfRecordBuilder cut(EMR_POLYDRAW);
  cut.RectL({0, 0, 0, 0}).U32(2).PointL({0, 0}).PointL({50, 50}).U8(4).U8(4).Align4();
  EmfRecordBuilder odd(EMR_POLYDRAW);
  odd.RectL({0, 0, 0, 0}).U32(1).PointL({50, 50}).U8(9).Align4();
  EXPECT_TRUE(PlayEnhMetaFile(page.dc, WithRecords(nullptr, {cut.Finish(), odd.Finish()}), {0, 0, kSide, kSide}));
  for (int i = 0; i < kSide; ++i) EXPECT_EQ(page.At(i, i), kWhite) << i;
}

// A recording with most kinds of record, bitmaps, text and paths included.
void Busy(HDC dc) {
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, kBlue);
  const uint32_t dashes[3] = {4, 2, 1};
  HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_JOIN_MITER, 5, LogBrush{BS_SOLID, kRed, 0}, 3, dashes);
  SelectObject(dc, hatch);
  SelectObject(dc, pen);
  Rectangle(dc, 2, 2, 40, 30);
  Ellipse(dc, 10, 10, 80, 60);
  RoundRect(dc, 5, 50, 60, 90, 12, 12);
  Pie(dc, 40, 40, 90, 90, 90, 60, 60, 40);
  const Point star[5] = {{20, 90}, {30, 60}, {40, 90}, {15, 70}, {45, 70}};
  Polygon(dc, star, 5);
  Polyline(dc, star, 5);
  PolyBezier(dc, star, 4);
  IntersectClipRect(dc, 0, 0, 70, 70);
  LogFont lf;
  lf.lfHeight = -14;
  lf.lfUnderline = 1;
  lf.SetFaceName(u"Arial");
  HFONT font = CreateFontIndirect(lf);
  SelectObject(dc, font);
  TextOutW(dc, 5, 5, u"Fuzz");
  BeginPath(dc);
  TextOutW(dc, 30, 40, u"P");
  Rectangle(dc, 50, 50, 70, 70);
  EndPath(dc);
  StrokeAndFillPath(dc);
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP bits = CreateCompatibleBitmap(mem, 6, 6);
  SelectObject(mem, bits);
  PatBlt(mem, 0, 0, 6, 6, WHITENESS);
  StretchBlt(dc, 60, 5, 20, 20, mem, 0, 0, 6, 6, SRCINVERT);
  BlendFunction bf;
  bf.SourceConstantAlpha = 128;
  AlphaBlend(dc, 70, 70, 12, 12, mem, 0, 0, 6, 6, bf);
  DeleteDC(mem);
  DeleteObject(bits);
  SelectObject(dc, static_cast<HPEN>(GetStockObject(BLACK_PEN)));
  SelectObject(dc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SelectObject(dc, static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
  DeleteObject(pen);
  DeleteObject(hatch);
  DeleteObject(font);
}

TEST(RasterRecords, MutatedFilesPlayOrRaiseButNeverCrash) {
  EmfRecordBuilder flood(EMR_EXTFLOODFILL);
  flood.I32(50).I32(20).U32(kWhite).U32(1);
  EmfRecordBuilder arc(EMR_ANGLEARC);
  arc.I32(50).I32(50).U32(30).F32(10).F32(300);
  const std::string original = WithRecords(&Busy, {
      flood.Finish(), arc.Finish(),
      Gradient(2, {Vertex(0, 0, kRed), Vertex(90, 10, kGreen), Vertex(10, 90, kBlue)}, {0, 1, 2})});
  {
    Page page;
    ASSERT_TRUE(PlayEnhMetaFile(page.dc, original, {0, 0, kSide, kSide}));
  }
  // Changed bytes anywhere after the header: sizes, counts, offsets,
  // coordinates and object indices all get their turn.
  uint32_t seed = 12345;
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  int raised = 0, played = 0;
  for (int round = 0; round < 300; ++round) {
    std::string emf = original;
    const int changes = 1 + static_cast<int>(next() % 4);
    for (int k = 0; k < changes; ++k) {
      const size_t at = 108 + next() % (emf.size() - 108);
      const uint32_t v = next();
      emf[at] = static_cast<char>(next() % 3 == 0 ? (v & 1 ? 0xFF : 0x7F) : v);
    }
    Page page;
    try {
      PlayEnhMetaFile(page.dc, emf, {0, 0, kSide, kSide});
      ++played;
    } catch (const rtl::Exception&) {
      ++raised;
    }
  }
  EXPECT_GT(played, 0);
  EXPECT_GT(raised, 0);
}

// Deleted while selected, the font stays in use for later records.
void ArialText(HDC dc, int x, int y) {
  LogFont lf;
  lf.lfHeight = -20;
  lf.SetFaceName(u"Arial");
  HFONT font = CreateFontIndirect(lf);
  SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  TextOutW(dc, x, y, u"Hi");
  TextOutW(dc, x, y + 30, u"Ho");
  DeleteObject(font);
}

TEST(RasterRecords, PolyAndSmallTextRecordsDrawLikeExtTextOut) {
  Page expected;
  ASSERT_TRUE(PlayEnhMetaFile(expected.dc, WithRecords(+[](HDC dc) { ArialText(dc, 10, 10); }, {}),
                              {0, 0, kSide, kSide}));
  // The same font chosen by text far off the page, then the two strings as
  // one poly record, and again as small records over a white box.
  const auto text = [](EmfRecordBuilder& b, size_t at, Point p, std::u16string_view s) {
    b.PointL(p).U32(static_cast<uint32_t>(s.size())).U32(static_cast<uint32_t>(at)).U32(0).RectL({0, 0, 0, 0}).U32(0);
  };
  EmfRecordBuilder poly(EMR_POLYTEXTOUTW);
  poly.RectL({0, 0, 0, 0}).U32(GM_COMPATIBLE).F32(1).F32(1).U32(2);
  text(poly, 120, {10, 10}, u"Hi");
  text(poly, 124, {10, 40}, u"Ho");
  poly.Utf16(u"HiHo");
  const auto small = [](Point p, std::string_view s) {
    EmfRecordBuilder b(EMR_SMALLTEXTOUT);
    b.I32(p.x).I32(p.y).U32(static_cast<uint32_t>(s.size())).U32(0x300).U32(GM_COMPATIBLE).F32(1).F32(1).Bytes(s);
    return b.Finish();
  };
  for (const std::vector<std::string>& records : {std::vector<std::string>{poly.Finish()},
                                                   std::vector<std::string>{small({10, 10}, "Hi"), small({10, 40}, "Ho")}}) {
    Page page;
    ASSERT_TRUE(PlayEnhMetaFile(page.dc, WithRecords(+[](HDC dc) { ArialText(dc, -500, -500); }, records),
                                {0, 0, kSide, kSide}));
    int differing = 0, ink = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        differing += page.At(x, y) != expected.At(x, y);
        ink += expected.At(x, y) != kWhite;
      }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(ink, 50);
  }
}

TEST(RasterRecords, ClipOffsetsAndBrushOrigins) {
  Page page;
  const auto draw = [](HDC dc) {
    SelectObject(dc, static_cast<HPEN>(GetStockObject(NULL_PEN)));
    HBRUSH hatch = CreateHatchBrush(HS_VERTICAL, kBlack);
    SelectObject(dc, hatch);
    DeleteObject(hatch);  // stays selected
    IntersectClipRect(dc, 0, 0, 10, 10);
  };
  EmfRecordBuilder offset(EMR_OFFSETCLIPRGN);
  offset.I32(20).I32(0);
  EmfRecordBuilder origin(EMR_SETBRUSHORGEX);
  origin.I32(3).I32(0);
  EmfRecordBuilder box(EMR_RECTANGLE);
  box.RectL({0, 0, 60, 20});
  const std::string emf = WithRecords(+draw, {offset.Finish(), origin.Finish(), box.Finish()});
  ASSERT_TRUE(PlayEnhMetaFile(page.dc, emf, {0, 0, kSide, kSide}));
  for (int x = 0; x < 40; ++x)
    EXPECT_EQ(page.At(x, 5), x >= 20 && x < 30 && x % 8 == 3 ? kBlack : kWhite) << x;
}

// Each band of ten rows is drawn full width under a different clip state;
// the meta region keeps every band inside it.
TEST(RasterRecords, MetaRegionBoundsEveryLaterClip) {
  Page page;
  const auto draw = [](HDC dc) {
    SelectObject(dc, static_cast<HPEN>(GetStockObject(NULL_PEN)));
    SelectObject(dc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const auto band = [dc](int i) { Rectangle(dc, 0, i * 10, kSide + 1, i * 10 + 11); };
    IntersectClipRect(dc, 10, 0, 50, kSide);
    SetMetaRgn(dc);
    HRGN wide = CreateRectRgn(30, 0, kSide, kSide);
    SelectClipRgn(dc, wide);  // cannot reach past the meta region
    band(0);
    SaveDC(dc);
    SelectClipRgn(dc, nullptr);  // the meta region alone
    band(1);
    IntersectClipRect(dc, 20, 0, kSide, kSide);
    SetMetaRgn(dc);  // narrows it: 20..50
    SelectClipRgn(dc, nullptr);
    band(2);
    RestoreDC(dc, -1);  // 10..50 again, the clip 30..50
    band(3);
    ExtSelectClipRgn(dc, wide, RGN_OR);
    band(4);
    SelectClipRgn(dc, nullptr);
    band(5);
    DeleteObject(wide);
  };
  const std::string emf = WithRecords(+draw, {});
  ASSERT_TRUE(PlayEnhMetaFile(page.dc, emf, {0, 0, kSide, kSide}));
  const struct {
    int left, right;
  } bands[] = {{30, 50}, {10, 50}, {20, 50}, {30, 50}, {30, 50}, {10, 50}};
  for (int i = 0; i < 6; ++i)
    for (int x = 0; x < kSide; ++x)
      EXPECT_EQ(page.At(x, i * 10 + 5), x >= bands[i].left && x < bands[i].right ? kBlack : kWhite) << i << " " << x;
  // The played file's meta region went with its saved state.
  HRGN probe = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetMetaRgn(page.dc, probe), 0);
  SelectClipRgn(page.dc, nullptr);
  IntersectClipRect(page.dc, 5, 5, 15, 15);
  EXPECT_EQ(SetMetaRgn(page.dc), SIMPLEREGION);
  ASSERT_EQ(GetMetaRgn(page.dc, probe), 1);
  EXPECT_EQ(probe->region.Box(), (Rect{5, 5, 15, 15}));
  EXPECT_EQ(GetClipRgn(page.dc, probe), 0) << "the clip went into the meta region";
  // The own clip moves and is queried apart from the meta region.
  IntersectClipRect(page.dc, 10, 0, 40, 40);
  OffsetClipRgn(page.dc, -8, 0);
  ASSERT_EQ(GetClipRgn(page.dc, probe), 1);
  EXPECT_EQ(probe->region.Box(), (Rect{2, 0, 32, 40}));
  Rect box;
  EXPECT_EQ(GetClipBox(page.dc, box), SIMPLEREGION);
  EXPECT_EQ(box, (Rect{5, 5, 15, 15}));
  DeleteObject(probe);
}

// A box, a three-pixel picture, a pixel and a word twice, drawn under a layout.
void MirrorScene(HDC dc, uint32_t layout) {
  EXPECT_EQ(SetLayout(dc, layout), 0u);
  EXPECT_EQ(GetLayout(dc), layout);
  SelectObject(dc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  Rectangle(dc, 2, 2, 8, 6);
  std::string bmi, bits;
  Dib(3, 1, {kRed, kGreen, kBlue}, bmi, bits);
  StretchDIBits(dc, 10, 20, 3, 1, 0, 0, 3, 1, bits, bmi, DIB_RGB_COLORS, SRCCOPY);
  SetPixel(dc, 0, 40, kRed);
  LogFont lf;
  lf.lfHeight = -20;
  lf.SetFaceName(u"Arial");
  HFONT font = CreateFontIndirect(lf);
  SelectObject(dc, font);
  TextOutW(dc, 10, 50, u"Fb");
  BeginPath(dc);
  TextOutW(dc, 10, 72, u"Fb");
  EndPath(dc);
  FillPath(dc);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

TEST(RasterRecords, RightToLeftLayoutMirrorsTheDevice) {
  const struct {
    uint32_t layout;
    bool played;
  } cases[] = {{0, false},
               {LAYOUT_RTL, false},
               {LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED, false},
               {LAYOUT_RTL, true},
               {LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED, true}};
  // The word (painted, and filled as a path) as it reads unmirrored, placed
  // where the mirrored one must land.
  Page reference;
  {
    LogFont lf;
    lf.lfHeight = -20;
    lf.SetFaceName(u"Arial");
    HFONT font = CreateFontIndirect(lf);
    SelectObject(reference.dc, font);
    SelectObject(reference.dc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    Size extent;
    ASSERT_TRUE(GetTextExtentPoint32W(reference.dc, u"Fb", extent));
    TextOutW(reference.dc, kSide - 10 - extent.cx, 50, u"Fb");
    BeginPath(reference.dc);
    TextOutW(reference.dc, kSide - 10 - extent.cx, 72, u"Fb");
    EndPath(reference.dc);
    FillPath(reference.dc);
    SelectObject(reference.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.layout << (c.played ? " played" : " direct"));
    Page page;
    if (c.played) {
      const Rect frame{0, 0, 2540, 2540};
      HDC rec = CreateEnhMetaFileW(nullptr, &frame, u"");
      MirrorScene(rec, c.layout);
      const std::string emf = CloseEnhMetaFile(rec);
      ASSERT_TRUE(PlayEnhMetaFile(page.dc, emf, {0, 0, kSide, kSide}));
      EXPECT_EQ(GetLayout(page.dc), 0u) << "the file's layout ends with it";
    } else {
      MirrorScene(page.dc, c.layout);
      if (c.layout) EXPECT_EQ(GetPixel(page.dc, 0, 40), kRed) << "read back through the layout";
      SetLayout(page.dc, 0);
    }
    const bool rtl = c.layout & LAYOUT_RTL, kept = c.layout & LAYOUT_BITMAPORIENTATIONPRESERVED;
    const COLORREF picture[3] = {kRed, kGreen, kBlue};
    for (int x = 0; x < kSide; ++x) {
      const int lx = rtl ? kSide - 1 - x : x;  // the logical column drawn there
      EXPECT_EQ(page.At(x, 3), lx >= 2 && lx < 8 ? kBlack : kWhite) << x;
      const int i = kept ? 12 - lx : lx - 10;
      EXPECT_EQ(page.At(x, 20), lx >= 10 && lx < 13 ? picture[i] : kWhite) << x;
      EXPECT_EQ(page.At(x, 40), lx == 0 ? kRed : kWhite) << x;
    }
    if (!rtl) continue;
    int ink = 0, differ = 0;
    for (int y = 48; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        ink += reference.At(x, y) != kWhite;
        differ += page.At(x, y) != reference.At(x, y);
      }
    EXPECT_GT(ink, 20);
    EXPECT_EQ(differ, 0) << "the words read left to right at the mirrored place";
  }
}

TEST(RasterRecords, PlayingStopsWhenThePaintingBudgetIsSpent) {
  // Ten squares down the page; a budget of about four of them (scanning
  // counts too) paints the first few, and the player stops there.
  const auto draw = [](HDC dc) {
    SelectObject(dc, static_cast<HPEN>(GetStockObject(NULL_PEN)));
    SelectObject(dc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    for (int i = 0; i < 10; ++i) Rectangle(dc, 0, 9 * i, 10, 9 * i + 10);  // 9 x 9 pixels each
  };
  const std::string emf = WithRecords(+draw, {});
  Page page;
  {
    const WorkBudget budget(4 * 81 + 40);
    ASSERT_TRUE(PlayEnhMetaFile(page.dc, emf, {0, 0, kSide, kSide}));
    EXPECT_TRUE(WorkBudget::Exhausted());
  }
  EXPECT_FALSE(WorkBudget::Exhausted()) << "the budget ends with its scope";
  EXPECT_EQ(page.At(4, 4), kBlack);
  EXPECT_EQ(page.At(4, 2 * 9 + 4), kBlack);
  EXPECT_EQ(page.At(4, 6 * 9 + 4), kWhite);
  EXPECT_EQ(page.At(4, 9 * 9 + 4), kWhite);
  // Without a budget of its own the player has one for its surface.
  Page full;
  ASSERT_TRUE(PlayEnhMetaFile(full.dc, emf, {0, 0, kSide, kSide}));
  EXPECT_EQ(full.At(4, 9 * 9 + 4), kBlack);
}

void RegionScene(HDC dc) {
  SelectObject(dc, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
  Rectangle(dc, 0, 0, 40, 40);
  SelectObject(dc, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  EXPECT_TRUE(ExtFloodFill(dc, 10, 10, kBlack, FLOODFILLBORDER));
  HRGN frame = CreateRectRgn(50, 0, 80, 30);
  EXPECT_TRUE(FrameRgn(dc, frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 3, 2));
  HRGN invert = CreateRectRgn(0, 50, 20, 70);
  EXPECT_TRUE(InvertRgn(dc, invert));
  IntersectClipRect(dc, 0, 80, 10, 90);
  EXPECT_EQ(OffsetClipRgn(dc, 30, 0), SIMPLEREGION);
  PatBlt(dc, 0, 80, 90, 10, BLACKNESS);
  SelectClipRgn(dc, nullptr);
  DeleteObject(frame);
  DeleteObject(invert);
}

TEST(RasterRecords, RegionFramesFloodsAndClipOffsetsRecordAndPlay) {
  Page direct;
  RegionScene(direct.dc);
  EXPECT_EQ(direct.At(10, 10), 0x808080u);
  EXPECT_EQ(direct.At(45, 10), kWhite) << "outside the outline";
  EXPECT_EQ(direct.At(52, 10), kBlack);
  EXPECT_EQ(direct.At(53, 10), kWhite);
  EXPECT_EQ(direct.At(60, 1), kBlack);
  EXPECT_EQ(direct.At(60, 2), kWhite);
  EXPECT_EQ(direct.At(10, 60), kBlack) << "white inverted";
  EXPECT_EQ(direct.At(5, 85), kWhite) << "the clip moved away";
  EXPECT_EQ(direct.At(35, 85), kBlack);
  EXPECT_EQ(direct.At(45, 85), kWhite);

  const Rect frame{0, 0, 2540, 2540};
  HDC rec = CreateEnhMetaFileW(nullptr, &frame, u"");
  RegionScene(rec);
  const std::string emf = CloseEnhMetaFile(rec);
  Page played;
  ASSERT_TRUE(PlayEnhMetaFile(played.dc, emf, {0, 0, kSide, kSide}));
  int differing = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) differing += played.At(x, y) != direct.At(x, y);
  EXPECT_EQ(differing, 0);
  EXPECT_FALSE(ExtFloodFill(direct.dc, 10, 10, kBlack, 2));
  EXPECT_FALSE(FrameRgn(direct.dc, nullptr, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 1, 1));
}

TEST(RasterRecords, WindowsMetafileFloodFillsAndClipOffsets) {
  // Words, little-endian; each record is its size in words, function, parameters.
  const auto words = [](std::initializer_list<int> w) {
    std::string out;
    for (int v : w) out.push_back(static_cast<char>(v & 0xFF)), out.push_back(static_cast<char>(v >> 8 & 0xFF));
    return out;
  };
  std::string body = words({7, 0, 0x02FC, 0, 0x00FF, 0, 0}) +   // CREATEBRUSHINDIRECT solid red
                     words({4, 0, 0x012D, 0}) +                   // SELECTOBJECT 0
                     words({7, 0, 0x0416, 20, 10, 0, 0}) +        // INTERSECTCLIPRECT 0, 0, 10, 20
                     words({5, 0, 0x0220, 0, 30}) +               // OFFSETCLIPRGN x 30
                     words({7, 0, 0x0419, 0, 0, 5, 35}) +         // FLOODFILL at (35, 5), border black
                     words({3, 0, 0});
  std::string header = words({1, 9, 0x0300}) + words({static_cast<int>((18 + body.size()) / 2), 0}) +
                       words({1, 7, 0, 0});
  Page page;
  ASSERT_TRUE(PlayMetaFile(page.dc, header + body));
  EXPECT_EQ(page.At(35, 5), kRed);
  EXPECT_EQ(page.At(39, 19), kRed);
  EXPECT_EQ(page.At(41, 5), kWhite) << "the moved clip bounds the flood";
  EXPECT_EQ(page.At(5, 5), kWhite);
}

}  // namespace
}  // namespace gdi
