// Device-context state and the enhanced-metafile recorder, read back through
// our own enumeration and, for the byte layout, through raw offsets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/emf_records.h"
#include "platform/gdi/gdi.h"
#include "platform/graphics/metafile.h"

namespace gdi {
namespace {

[[maybe_unused]] const bool kPinned = [] { return setenv("QUIRELLE_FONT_SET", "pinned", 1) == 0; }();

uint32_t At32(std::string_view b, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
void Put32(std::string& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

struct Rec {
  uint32_t type;
  std::string bytes;
};

std::vector<Rec> Records(const std::string& emf) {
  std::vector<Rec> out;
  EnumEnhMetaFile(emf, [&](const EmfRecord& r) {
    out.push_back({r.Type(), std::string(r.Bytes())});
    return true;
  });
  return out;
}

EmfRecord View(const Rec& r) { return EmfRecord(r.bytes, 0); }

std::vector<uint32_t> Types(const std::vector<Rec>& recs) {
  std::vector<uint32_t> t;
  for (const Rec& r : recs) t.push_back(r.type);
  return t;
}

const Rec& Only(const std::vector<Rec>& recs, uint32_t type) {
  const Rec* found = nullptr;
  for (const Rec& r : recs)
    if (r.type == type) {
      EXPECT_EQ(found, nullptr) << "more than one record of type " << type;
      found = &r;
    }
  if (!found) throw std::runtime_error("no record of type " + std::to_string(type));
  return *found;
}

// A 24-bit bottom-up DIB whose pixel (x, y) has blue x, green y, red 7.
std::string Dib24Info(int w, int h) {
  std::string bmi(40, '\0');
  Put32(bmi, 0, 40);
  Put32(bmi, 4, static_cast<uint32_t>(w));
  Put32(bmi, 8, static_cast<uint32_t>(h));
  Put32(bmi, 12, 1 | 24 << 16);
  return bmi;
}
std::string Dib24Bits(int w, int h) {
  const size_t stride = (size_t(w) * 3 + 3) & ~size_t{3};
  std::string bits(stride * h, '\0');
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      char* p = &bits[(h - 1 - y) * stride + x * 3];
      p[0] = static_cast<char>(x);
      p[1] = static_cast<char>(y);
      p[2] = 7;
    }
  return bits;
}

HFONT Arial(int height) {
  LogFont lf;
  lf.lfHeight = height;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = ANSI_CHARSET;
  lf.SetFaceName(u"Arial");
  return CreateFontIndirectW(lf);
}

// Records drawing through a fresh metafile context and returns the bytes.
std::string Record(const std::function<void(HDC)>& draw, const Rect* frame = nullptr) {
  HDC dc = CreateEnhMetaFileW(nullptr, frame, std::u16string(u"Quirelle\0Test\0\0", 15));
  EXPECT_NE(dc, nullptr);
  draw(dc);
  return CloseEnhMetaFile(dc);
}

TEST(EmfRecording, PictureEnumeratesAsTableOfRecords) {
  HPEN pen = CreatePen(PS_DASH, 2, 0x0000FF);
  HBRUSH brush = CreateSolidBrush(0x00FF00);
  HFONT font = Arial(-16);
  HBITMAP bitmap = CreateDIBitmap(Dib24Info(10, 10), Dib24Bits(10, 10));
  ASSERT_NE(bitmap, nullptr);
  HDC mem = CreateCompatibleDC(nullptr);
  ASSERT_NE(SelectObject(mem, bitmap), nullptr);
  const Point tri[3] = {{0, 0}, {30, 0}, {15, 20}};
  const Point two[6] = {{0, 0}, {10, 0}, {5, 8}, {20, 0}, {30, 0}, {25, 8}};
  const int counts[2] = {3, 3};
  const Point bez[4] = {{0, 0}, {10, 30}, {20, -30}, {30, 0}};

  const std::string emf = Record([&](HDC dc) {
    SelectObject(dc, pen);
    SelectObject(dc, brush);
    Rectangle(dc, 10, 20, 110, 70);
    Ellipse(dc, 0, 0, 40, 30);
    Polygon(dc, tri, 3);
    PolyPolygon(dc, two, counts, 2);
    Polyline(dc, tri, 3);
    PolyBezier(dc, bez, 4);
    MoveToEx(dc, 1, 2, nullptr);
    LineTo(dc, 50, 60);
    SelectObject(dc, font);
    TextOutW(dc, 5, 100, u"Hello");
    EXPECT_EQ(SaveDC(dc), 1);
    IntersectClipRect(dc, 0, 0, 200, 150);
    BitBlt(dc, 300, 200, 10, 10, mem, 0, 0, SRCCOPY);
    EXPECT_TRUE(RestoreDC(dc, -1));
    SetGraphicsMode(dc, GM_ADVANCED);
    SetWorldTransform(dc, XForm{2, 0, 0, 2, 100, 0});
    Rectangle(dc, 0, 0, 10, 10);
  });
  const std::vector<Rec> recs = Records(emf);
  const std::vector<uint32_t> expected = {
      EMR_HEADER, EMR_CREATEPEN, EMR_SELECTOBJECT, EMR_CREATEBRUSHINDIRECT, EMR_SELECTOBJECT, EMR_RECTANGLE,
      EMR_ELLIPSE, EMR_POLYGON, EMR_POLYPOLYGON, EMR_POLYLINE, EMR_POLYBEZIER, EMR_MOVETOEX, EMR_LINETO,
      EMR_EXTCREATEFONTINDIRECTW, EMR_SELECTOBJECT, EMR_EXTTEXTOUTW, EMR_SAVEDC, EMR_INTERSECTCLIPRECT,
      EMR_BITBLT, EMR_RESTOREDC, EMR_SETWORLDTRANSFORM, EMR_RECTANGLE, EMR_EOF};
  ASSERT_EQ(Types(recs), expected);

  // Key fields, record by record.
  EXPECT_EQ(View(recs[1]).U32(8), 1u);                // pen at handle 1
  EXPECT_EQ(View(recs[1]).U32(12), PS_DASH);
  EXPECT_EQ(View(recs[1]).I32(16), 2);
  EXPECT_EQ(View(recs[1]).U32(24), 0x0000FFu);
  EXPECT_EQ(View(recs[2]).U32(8), 1u);
  EXPECT_EQ(ReadCreateBrushIndirect(View(recs[3])).ihBrush, 2u);
  EXPECT_EQ(ReadCreateBrushIndirect(View(recs[3])).lbColor, 0x00FF00u);
  EXPECT_EQ(View(recs[5]).RectL(8), (Rect{10, 20, 110, 70}));
  EXPECT_EQ(ReadPoly(View(recs[7])).points, std::vector<Point>(tri, tri + 3));
  EXPECT_EQ(ReadPoly(View(recs[7])).rclBounds, (Rect{0, 0, 30, 20}));
  const EmrPolyPoly pp = ReadPolyPoly(View(recs[8]));
  EXPECT_EQ(pp.counts, (std::vector<uint32_t>{3, 3}));
  EXPECT_EQ(pp.points, std::vector<Point>(two, two + 6));
  EXPECT_EQ(ReadPoly(View(recs[10])).points.size(), 4u);
  EXPECT_EQ(View(recs[11]).PointL(8), (Point{1, 2}));
  EXPECT_EQ(View(recs[12]).PointL(8), (Point{50, 60}));

  EXPECT_EQ(recs[13].bytes.size(), 332u);
  const EmrExtCreateFont f = ReadExtCreateFont(View(recs[13]));
  EXPECT_EQ(f.ihFont, 3u);
  EXPECT_EQ(f.elfLogFont.lfHeight, -16);
  EXPECT_EQ(f.elfLogFont.FaceName(), u"Arial");
  EXPECT_EQ(View(recs[14]).U32(8), 3u);

  const EmrExtTextOut t = ReadExtTextOut(View(recs[15]));
  EXPECT_EQ(t.textW, u"Hello");
  EXPECT_EQ(t.ptlReference, (Point{5, 100}));
  EXPECT_EQ(t.iGraphicsMode, uint32_t{GM_COMPATIBLE});
  EXPECT_EQ(t.fOptions, 0u);
  EXPECT_EQ(t.rcl, (Rect{0, 0, -1, -1}));
  EXPECT_EQ(t.dx.size(), 5u);

  EXPECT_EQ(View(recs[17]).RectL(8), (Rect{0, 0, 200, 150}));
  const EmrBlt blt = ReadBlt(View(recs[18]));
  EXPECT_EQ(blt.dwRop, SRCCOPY);
  EXPECT_EQ((Rect{blt.xDest, blt.yDest, blt.cxDest, blt.cyDest}), (Rect{300, 200, 10, 10}));
  EXPECT_EQ(blt.src.cbBmi, 40u);
  EXPECT_EQ(blt.src.bits, Dib24Bits(10, 10));
  EXPECT_EQ(View(recs[19]).I32(8), -1);
  EXPECT_EQ(View(recs[20]).XFormAt(8), (XForm{2, 0, 0, 2, 100, 0}));
  EXPECT_EQ(View(recs[21]).RectL(8), (Rect{0, 0, 10, 10}));

  // The header describes the file and the reference screen.
  const EnhMetaHeader h = ReadEnhMetaHeader(emf);
  EXPECT_EQ(h.nBytes, emf.size());
  EXPECT_EQ(h.nRecords, recs.size());
  EXPECT_EQ(h.nHandles, 4);
  EXPECT_EQ(h.szlDevice, (Size{1920, 1440}));
  EXPECT_EQ(h.szlMillimeters, (Size{508, 381}));
  EXPECT_EQ(h.szlMicrometers, (Size{508000, 381000}));
  EXPECT_EQ(h.description, std::u16string(u"Quirelle\0Test\0\0", 15));
  // Bounds: from the figures at the origin (the Bezier's control points
  // reach 30 above it) to the blit's last pixel.
  EXPECT_EQ(h.rclBounds, (Rect{0, -30, 309, 209}));

  DeleteDC(mem);
  DeleteObject(bitmap);
  DeleteObject(pen);
  DeleteObject(brush);
  DeleteObject(font);
}

TEST(EmfRecording, FrameConvertsBackToPixelsAndDefaultsToBounds) {
  // 794 x 1123 pixels at 96 per inch, in 0.01 mm.
  const Rect frame{0, 0, 21008, 29713};
  graphics::Metafile framed;
  framed.SetEmfData(Record([](HDC dc) { Rectangle(dc, 0, 0, 10, 10); }, &frame));
  EXPECT_EQ(framed.Width(), 794);
  EXPECT_EQ(framed.Height(), 1123);
  EXPECT_EQ(ReadEnhMetaHeader(framed.Data()).rclFrame, frame);

  // Without a frame the drawing's bounds give it: 96 px = 2540 hundredths.
  const EnhMetaHeader h = ReadEnhMetaHeader(Record([](HDC dc) { Rectangle(dc, 0, 0, 97, 49); }));
  EXPECT_EQ(h.rclBounds, (Rect{0, 0, 96, 48}));
  EXPECT_EQ(h.rclFrame, (Rect{0, 0, 2540, 1270}));
  const EnhMetaHeader empty = ReadEnhMetaHeader(Record([](HDC) {}));
  EXPECT_EQ(empty.rclBounds, (Rect{0, 0, -1, -1}));
  EXPECT_EQ(empty.nRecords, 2u);
}

std::vector<int32_t> RecordedDx(const std::function<void(HDC)>& setup, std::u16string_view text, HFONT font) {
  const std::string emf = Record([&](HDC dc) {
    SelectObject(dc, font);
    setup(dc);
    TextOutW(dc, 0, 0, text);
  });
  return ReadExtTextOut(View(Only(Records(emf), EMR_EXTTEXTOUTW))).dx;
}

TEST(EmfText, DxComesFromTheTextLayoutWithExtraAndJustification) {
  HFONT font = Arial(-16);
  HDC screen = GetDC();
  SelectObject(screen, font);
  const std::u16string text = u"Hello world";
  std::vector<int> widths(text.size());
  for (size_t i = 0; i < text.size(); ++i) GetCharWidth32W(screen, text[i], text[i], &widths[i]);
  Size hello;
  GetTextExtentPoint32W(screen, u"Hello", hello);

  const std::vector<int32_t> plain = RecordedDx([](HDC) {}, u"Hello", font);
  int64_t sum = 0;
  for (int32_t v : plain) sum += v;
  EXPECT_EQ(sum, hello.cx);
  EXPECT_EQ(plain, std::vector<int32_t>(widths.begin(), widths.begin() + 5));

  struct Case {
    const char* name;
    std::function<void(HDC)> setup;
    std::function<int(size_t)> growth;  // expected dx minus the glyph width
  };
  const Case cases[] = {
      {"extra", [](HDC dc) { SetTextCharacterExtra(dc, 2); }, [](size_t) { return 2; }},
      {"justify", [](HDC dc) { SetTextJustification(dc, 10, 1); }, [&](size_t i) { return text[i] == u' ' ? 10 : 0; }},
      {"both", [](HDC dc) { SetTextCharacterExtra(dc, 1); SetTextJustification(dc, 7, 1); },
       [&](size_t i) { return 1 + (text[i] == u' ' ? 7 : 0); }},
  };
  for (const Case& c : cases) {
    const std::vector<int32_t> dx = RecordedDx(c.setup, text, font);
    ASSERT_EQ(dx.size(), text.size()) << c.name;
    for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(dx[i], widths[i] + c.growth(i)) << c.name << " at " << i;
    // The extent calls agree with what is recorded.
    HDC probe = CreateEnhMetaFileW(nullptr, nullptr, u"");
    SelectObject(probe, font);
    c.setup(probe);
    Size s;
    GetTextExtentPoint32W(probe, text, s);
    int64_t total = 0;
    for (int32_t v : dx) total += v;
    EXPECT_EQ(s.cx, total) << c.name;
    CloseEnhMetaFile(probe);
  }
  ReleaseDC(screen);
  DeleteObject(font);
}

TEST(EmfText, HundredfoldCoordinatesUnderWorldTransformRoundInDeviceUnits) {
  // Font heights and coordinates x 100 under a 0.01 world transform: the
  // font is realised at 16 pixels and each advance rounds in pixels.
  HFONT small = Arial(-16);
  HFONT big = Arial(-1600);
  HDC screen = GetDC();
  SelectObject(screen, small);
  std::vector<int> widths(5);
  for (size_t i = 0; i < 5; ++i) GetCharWidth32W(screen, u"Hello"[i], u"Hello"[i], &widths[i]);
  const std::vector<int32_t> dx = RecordedDx(
      [](HDC dc) {
        SetGraphicsMode(dc, GM_ADVANCED);
        SetWorldTransform(dc, XForm{0.01f, 0, 0, 0.01f, 0, 0});
      },
      u"Hello", big);
  ASSERT_EQ(dx.size(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(dx[i], widths[i] * 100) << i;
  ReleaseDC(screen);
  DeleteObject(small);
  DeleteObject(big);
}

TEST(EmfText, EveryTextFollowsItsFontAndKeepsCharacters) {
  HFONT font = Arial(-12);
  const std::vector<Rec> recs = Records(Record([&](HDC dc) {
    TextOutW(dc, 0, 0, u"a");  // the stock font: still created and selected first
    SelectObject(dc, font);
    TextOutA(dc, 0, 20, "b");
    TextOutW(dc, 0, 40, u"c");
  }));
  const std::vector<uint32_t> expected = {EMR_HEADER,       EMR_EXTCREATEFONTINDIRECTW, EMR_SELECTOBJECT,
                                          EMR_EXTTEXTOUTW,  EMR_EXTCREATEFONTINDIRECTW, EMR_SELECTOBJECT,
                                          EMR_EXTTEXTOUTA,  EMR_EXTTEXTOUTW,            EMR_EOF};
  ASSERT_EQ(Types(recs), expected);
  EXPECT_EQ(ReadExtCreateFont(View(recs[1])).elfLogFont.FaceName(), u"System");
  const EmrExtTextOut a = ReadExtTextOut(View(recs[6]));
  EXPECT_EQ(a.textA, "b");
  EXPECT_EQ(a.dx.size(), 1u);
  EXPECT_EQ(ReadExtTextOut(View(recs[7])).fOptions & ETO_GLYPH_INDEX, 0u);
  DeleteObject(font);
}

TEST(EmfText, OptionsRectangleAndCallerSpacingAreRecordedAsCalled) {
  HFONT font = Arial(-16);
  const int given[3] = {7, 8, 9};
  const Rect box{1, 2, 30, 40};
  Point after;
  const std::vector<Rec> recs = Records(Record([&](HDC dc) {
    SelectObject(dc, font);
    ExtTextOutW(dc, 10, 20, ETO_OPAQUE | ETO_CLIPPED, &box, u"abc", given);
    SetTextAlign(dc, TA_UPDATECP);
    MoveToEx(dc, 100, 50, nullptr);
    ExtTextOutW(dc, 0, 0, 0, nullptr, u"abc", given);
    GetCurrentPositionEx(dc, after);
  }));
  std::vector<EmrExtTextOut> texts;
  for (const Rec& r : recs)
    if (r.type == EMR_EXTTEXTOUTW) texts.push_back(ReadExtTextOut(View(r)));
  ASSERT_EQ(texts.size(), 2u);
  const EmrExtTextOut& t = texts[0];
  EXPECT_EQ(t.fOptions, ETO_OPAQUE | ETO_CLIPPED);
  EXPECT_EQ(t.rcl, box);
  EXPECT_EQ(t.dx, (std::vector<int32_t>{7, 8, 9}));
  EXPECT_EQ(t.ptlReference, (Point{10, 20}));
  EXPECT_EQ(texts[1].fOptions, 0u);
  EXPECT_EQ(texts[1].rcl, (Rect{0, 0, -1, -1}));
  EXPECT_EQ(after, (Point{124, 50}));  // the current position moved by the text's advance
  DeleteObject(font);
}

TEST(EmfState, PathBracketRecordsAndBoundsTheFigures) {
  HRGN got = CreateRectRgn(0, 0, 0, 0);
  Rect clipBox;
  const std::string emf = Record([&](HDC dc) {
    EXPECT_FALSE(EndPath(dc));  // no bracket open
    BeginPath(dc);
    Rectangle(dc, 10, 10, 20, 30);
    CloseFigure(dc);
    EndPath(dc);
    EXPECT_TRUE(FillPath(dc));
    BeginPath(dc);
    Ellipse(dc, 50, 50, 60, 60);
    EndPath(dc);
    SelectClipPath(dc, RGN_COPY);
    GetClipRgn(dc, got);
    GetRgnBox(got, clipBox);
  });
  const std::vector<Rec> recs = Records(emf);
  const std::vector<uint32_t> expected = {EMR_HEADER, EMR_BEGINPATH, EMR_RECTANGLE, EMR_CLOSEFIGURE, EMR_ENDPATH,
                                          EMR_FILLPATH, EMR_BEGINPATH, EMR_ELLIPSE,  EMR_ENDPATH,     EMR_SELECTCLIPPATH,
                                          EMR_EOF};
  ASSERT_EQ(Types(recs), expected);
  EXPECT_EQ(View(recs[5]).RectL(8), (Rect{10, 10, 19, 29}));
  EXPECT_EQ(View(recs[9]).U32(8), uint32_t{RGN_COPY});
  EXPECT_EQ(clipBox, (Rect{50, 50, 60, 60}));
  // Only the filled path counts towards the picture's bounds.
  EXPECT_EQ(ReadEnhMetaHeader(emf).rclBounds, (Rect{10, 10, 19, 29}));
  DeleteObject(got);
}

TEST(EmfObjects, HandlesAreLowestFreeIndexAndStockObjectsAreNotCreated) {
  HPEN p1 = CreatePen(PS_SOLID, 1, 0);
  HPEN p2 = CreatePen(PS_SOLID, 2, 0);
  LogBrush lb{BS_SOLID, 0x123456, 0};
  HPEN p3 = ExtCreatePen(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT | PS_JOIN_MITER, 5, lb, 0, nullptr);
  HBRUSH b1 = CreateHatchBrush(HS_DIAGCROSS, 0xFF);
  const std::vector<Rec> recs = Records(Record([&](HDC dc) {
    SelectObject(dc, p1);
    SelectObject(dc, p2);
    SelectObject(dc, p3);
    SelectObject(dc, static_cast<HPEN>(GetStockObject(BLACK_PEN)));
    DeleteObject(p2);
    SelectObject(dc, b1);
    SelectObject(dc, p1);  // already in the table: selected again, not created
  }));
  const std::vector<uint32_t> expected = {
      EMR_HEADER,        EMR_CREATEPEN,           EMR_SELECTOBJECT, EMR_CREATEPEN,    EMR_SELECTOBJECT,
      EMR_EXTCREATEPEN,  EMR_SELECTOBJECT,        EMR_SELECTOBJECT, EMR_DELETEOBJECT, EMR_CREATEBRUSHINDIRECT,
      EMR_SELECTOBJECT,  EMR_SELECTOBJECT,        EMR_EOF};
  ASSERT_EQ(Types(recs), expected);
  EXPECT_EQ(View(recs[7]).U32(8), 0x80000000u | BLACK_PEN);
  EXPECT_EQ(View(recs[8]).U32(8), 2u);
  const EmrCreateBrushIndirect brush = ReadCreateBrushIndirect(View(recs[9]));
  EXPECT_EQ(brush.ihBrush, 2u);  // the freed index comes back first
  EXPECT_EQ(brush.lbStyle, BS_HATCHED);
  EXPECT_EQ(brush.lbHatch, uint32_t{HS_DIAGCROSS});
  EXPECT_EQ(View(recs[11]).U32(8), 1u);
  const EmrExtCreatePen ext = ReadExtCreatePen(View(recs[5]));
  EXPECT_EQ(ext.ihPen, 3u);
  EXPECT_EQ(ext.elpPenStyle, PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT | PS_JOIN_MITER);
  EXPECT_EQ(ext.elpWidth, 5u);
  EXPECT_EQ(ext.elpColor, 0x123456u);
  for (HGDIOBJ o : std::initializer_list<HGDIOBJ>{p1, p3, b1}) DeleteObject(o);
}

TEST(EmfObjects, PatternBrushesPalettesAndFills) {
  HBITMAP mono = nullptr;
  {
    std::string bmi(48, '\0');
    Put32(bmi, 0, 40);
    Put32(bmi, 4, 8);
    Put32(bmi, 8, 8);
    Put32(bmi, 12, 1 | 1 << 16);
    Put32(bmi, 44, 0xFFFFFF);
    mono = CreateDIBitmap(bmi, std::string(32, '\x55'));
  }
  ASSERT_NE(mono, nullptr);
  HBRUSH pattern = CreatePatternBrush(mono);
  const std::string packed = Dib24Info(2, 2) + Dib24Bits(2, 2);
  HBRUSH dib = CreateDIBPatternBrushPt(packed, DIB_RGB_COLORS);
  ASSERT_NE(dib, nullptr);
  const PaletteEntry entries[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
  HPALETTE pal = CreatePalette(entries, 2);
  HBRUSH red = CreateSolidBrush(0x0000FF);
  const std::vector<Rec> recs = Records(Record([&](HDC dc) {
    SelectObject(dc, pattern);
    SelectObject(dc, dib);
    SelectPalette(dc, pal, false);
    FillRect(dc, Rect{1, 2, 11, 22}, red);
    PatBlt(dc, 0, 0, 5, 5, BLACKNESS);
  }));
  const std::vector<uint32_t> expected = {
      EMR_HEADER,       EMR_CREATEMONOBRUSH, EMR_SELECTOBJECT, EMR_CREATEDIBPATTERNBRUSHPT, EMR_SELECTOBJECT,
      EMR_CREATEPALETTE, EMR_SELECTPALETTE,  EMR_CREATEBRUSHINDIRECT, EMR_SELECTOBJECT, EMR_BITBLT,
      EMR_SELECTOBJECT, EMR_BITBLT,          EMR_EOF};
  ASSERT_EQ(Types(recs), expected);
  const EmrCreateDibBrush m = ReadCreateDibBrush(View(recs[1]));
  EXPECT_EQ(m.dib.cbBmi, 48u);
  EXPECT_EQ(m.dib.bits, std::string(32, '\x55'));
  EXPECT_EQ(ReadCreateDibBrush(View(recs[3])).dib.bits, Dib24Bits(2, 2));
  const EmrCreatePalette p = ReadCreatePalette(View(recs[5]));
  EXPECT_EQ(p.palVersion, 0x300);
  ASSERT_EQ(p.entries.size(), 2u);
  EXPECT_EQ(p.entries[1].peBlue, 6);
  // FillRect: the brush selected around a pattern blit without a bitmap,
  // then the previous brush (handle 2) back.
  const EmrBlt fill = ReadBlt(View(recs[9]));
  EXPECT_EQ(fill.dwRop, PATCOPY);
  EXPECT_EQ((Rect{fill.xDest, fill.yDest, fill.cxDest, fill.cyDest}), (Rect{1, 2, 10, 20}));
  EXPECT_FALSE(fill.src.Present());
  EXPECT_EQ(View(recs[10]).U32(8), 2u);
  EXPECT_EQ(ReadBlt(View(recs[11])).dwRop, BLACKNESS);
  for (HGDIOBJ o : std::initializer_list<HGDIOBJ>{mono, pattern, dib, pal, red}) DeleteObject(o);
}

TEST(EmfBitmaps, BlitRecordsCarryTheSourcePartAndTheirFields) {
  HBITMAP bitmap = CreateDIBitmap(Dib24Info(10, 10), Dib24Bits(10, 10));
  HDC mem = CreateCompatibleDC(nullptr);
  SelectObject(mem, bitmap);
  const std::string info = Dib24Info(4, 3), bits = Dib24Bits(4, 3);
  const std::vector<Rec> recs = Records(Record([&](HDC dc) {
    BitBlt(dc, 0, 0, 3, 2, mem, 4, 5, SRCCOPY);
    StretchBlt(dc, 0, 0, 20, 20, mem, 0, 0, 10, 10, SRCAND);
    AlphaBlend(dc, 0, 0, 10, 10, mem, 0, 0, 10, 10, BlendFunction{AC_SRC_OVER, 0, 128, AC_SRC_ALPHA});
    MaskBlt(dc, 0, 0, 10, 10, mem, 0, 0, bitmap, 0, 0, SRCCOPY);
    StretchDIBits(dc, 5, 6, 8, 9, 0, 0, 4, 3, bits, info, DIB_RGB_COLORS, SRCCOPY);
    SetDIBitsToDevice(dc, 1, 2, 4, 3, 0, 0, 0, 3, bits, info, DIB_RGB_COLORS);
  }));
  ASSERT_EQ(recs.size(), 8u);
  // The 3 x 2 part from (4, 5): bottom-up, so its first stored row is y = 6.
  const EmrBlt bit = ReadBlt(View(recs[1]));
  EXPECT_EQ(recs[1].type, EMR_BITBLT);
  EXPECT_EQ(At32(bit.src.bmi, 4), 3u);
  EXPECT_EQ(At32(bit.src.bmi, 8), 2u);
  ASSERT_EQ(bit.src.bits.size(), 2u * 12);
  EXPECT_EQ(bit.src.bits.substr(0, 3), std::string("\x04\x06\x07", 3));
  EXPECT_EQ(bit.src.bits.substr(12, 3), std::string("\x04\x05\x07", 3));
  const EmrBlt stretch = ReadBlt(View(recs[2]));
  EXPECT_EQ(recs[2].type, EMR_STRETCHBLT);
  EXPECT_EQ((Size{stretch.cxSrc, stretch.cySrc}), (Size{10, 10}));
  EXPECT_EQ(stretch.dwRop, SRCAND);
  EXPECT_EQ(recs[3].type, EMR_ALPHABLEND);
  EXPECT_EQ(ReadBlt(View(recs[3])).dwRop, 0x01800000u);
  const EmrBlt mask = ReadBlt(View(recs[4]));
  EXPECT_EQ(recs[4].type, EMR_MASKBLT);
  EXPECT_TRUE(mask.mask.Present());
  EXPECT_EQ(mask.mask.bits, Dib24Bits(10, 10));
  const EmrBlt sdib = ReadBlt(View(recs[5]));
  EXPECT_EQ(recs[5].type, EMR_STRETCHDIBITS);
  EXPECT_EQ((Rect{sdib.xDest, sdib.yDest, sdib.cxDest, sdib.cyDest}), (Rect{5, 6, 8, 9}));
  EXPECT_EQ(sdib.src.bits, bits);
  const EmrBlt set = ReadBlt(View(recs[6]));
  EXPECT_EQ(recs[6].type, EMR_SETDIBITSTODEVICE);
  EXPECT_EQ(set.cScans, 3u);
  EXPECT_EQ(set.src.bmi, info);
  DeleteDC(mem);
  DeleteObject(bitmap);
}

TEST(EmfRegions, BandedCombineAndRegionData) {
  HRGN a = CreateRectRgn(0, 0, 10, 10);
  HRGN b = CreateRectRgn(5, 5, 15, 15);
  HRGN out = CreateRectRgn(0, 0, 0, 0);
  struct Case {
    int mode;
    int kind;
    std::vector<Rect> rects;
  };
  const Case cases[] = {
      {RGN_AND, SIMPLEREGION, {{5, 5, 10, 10}}},
      {RGN_OR, COMPLEXREGION, {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
      {RGN_XOR, COMPLEXREGION, {{0, 0, 10, 5}, {0, 5, 5, 10}, {10, 5, 15, 10}, {5, 10, 15, 15}}},
      {RGN_DIFF, COMPLEXREGION, {{0, 0, 10, 5}, {0, 5, 5, 10}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.kind) << c.mode;
    const uint32_t size = GetRegionData(out, 0, nullptr);
    std::string data(size, '\0');
    ASSERT_EQ(GetRegionData(out, size, data.data()), size);
    const EmfRegionData parsed = ParseRgnData(data);
    EXPECT_EQ(parsed.rects, c.rects) << c.mode;
  }
  // Two halves of a square merge back into one rectangle.
  HRGN left = CreateRectRgn(0, 0, 5, 10), right = CreateRectRgn(5, 0, 10, 10);
  EXPECT_EQ(CombineRgn(out, left, right, RGN_OR), SIMPLEREGION);
  EXPECT_TRUE(EqualRgn(out, a));
  EXPECT_EQ(CombineRgn(out, a, a, RGN_DIFF), NULLREGION);
  for (HGDIOBJ o : std::initializer_list<HGDIOBJ>{a, b, out, left, right}) DeleteObject(o);
}

TEST(EmfRegions, ClipCallsKeepDeviceRegionAndRecordIt) {
  HRGN rgn = CreateRectRgn(10, 10, 50, 50);
  HRGN got = CreateRectRgn(0, 0, 0, 0);
  const std::vector<Rec> recs = Records(Record([&](HDC dc) {
    SetMapMode(dc, MM_ANISOTROPIC);
    SetViewportExtEx(dc, 2, 2, nullptr);  // one logical unit = two pixels
    EXPECT_EQ(IntersectClipRect(dc, 0, 0, 20, 20), SIMPLEREGION);
    EXPECT_EQ(GetClipRgn(dc, got), 1);
    Rect box;
    GetRgnBox(got, box);
    EXPECT_EQ(box, (Rect{0, 0, 40, 40}));
    EXPECT_EQ(ExcludeClipRect(dc, 0, 0, 10, 10), COMPLEXREGION);
    EXPECT_EQ(ExtSelectClipRgn(dc, rgn, RGN_AND), COMPLEXREGION);
    GetClipRgn(dc, got);
    GetRgnBox(got, box);
    EXPECT_EQ(box, (Rect{10, 10, 40, 40}));
    EXPECT_FALSE(PtInRegion(got, 15, 15));
    EXPECT_EQ(SelectClipRgn(dc, nullptr), SIMPLEREGION);
    EXPECT_EQ(GetClipRgn(dc, got), 0);
  }));
  const std::vector<uint32_t> expected = {EMR_HEADER,           EMR_SETMAPMODE,         EMR_SETVIEWPORTEXTEX,
                                          EMR_INTERSECTCLIPRECT, EMR_EXCLUDECLIPRECT,   EMR_EXTSELECTCLIPRGN,
                                          EMR_EXTSELECTCLIPRGN, EMR_EOF};
  ASSERT_EQ(Types(recs), expected);
  const EmrRegion sel = ReadRegion(View(recs[5]));
  EXPECT_EQ(sel.iMode, uint32_t{RGN_AND});
  EXPECT_EQ(sel.region.rects, (std::vector<Rect>{{10, 10, 50, 50}}));
  EXPECT_EQ(sel.region.rcBound, (Rect{10, 10, 50, 50}));
  const EmrRegion reset = ReadRegion(View(recs[6]));
  EXPECT_EQ(reset.cbRgnData, 0u);
  EXPECT_EQ(reset.iMode, uint32_t{RGN_COPY});
  DeleteObject(rgn);
  DeleteObject(got);
}

TEST(EmfState, MappingTransformsAndSavedStates) {
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, u"");
  // A metafile context answers with its reference device.
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1920);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);

  struct MapCase {
    int mode;
    Point logical;
    Point device;
  };
  const MapCase maps[] = {
      {MM_TEXT, {10, 20}, {10, 20}},
      {MM_LOMETRIC, {254, -254}, {96, 96}},     // 25.4 mm = one inch = 96 pixels, y up
      {MM_HIENGLISH, {1000, -500}, {96, 48}},
      {MM_TWIPS, {1440, 0}, {96, 0}},
  };
  for (const MapCase& c : maps) {
    SetMapMode(dc, c.mode);
    Point p = c.logical;
    LPtoDP(dc, &p, 1);
    EXPECT_EQ(p, c.device) << c.mode;
    DPtoLP(dc, &p, 1);
    EXPECT_EQ(p, c.logical) << c.mode;
  }
  // Isotropic keeps equal units: the larger viewport scale is reduced.
  SetMapMode(dc, MM_ISOTROPIC);
  SetWindowExtEx(dc, 100, 100, nullptr);
  SetViewportExtEx(dc, 400, 200, nullptr);
  Size vp;
  GetViewportExtEx(dc, vp);
  EXPECT_EQ(vp, (Size{200, 200}));
  // Anisotropic scales each axis on its own; the Scale calls multiply the
  // extents by whole fractions.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetViewportExtEx(dc, 100, 100, nullptr);
  SetViewportOrgEx(dc, 7, 0, nullptr);
  EXPECT_TRUE(ScaleViewportExtEx(dc, 3, 1, 1, 2, nullptr));
  EXPECT_FALSE(ScaleWindowExtEx(dc, 1, 0, 1, 1, nullptr));
  Point q{10, 10};
  LPtoDP(dc, &q, 1);
  EXPECT_EQ(q, (Point{37, 5}));
  SetViewportOrgEx(dc, 0, 0, nullptr);
  SetMapMode(dc, MM_TEXT);

  // World transforms: left multiply applies the new transform first.
  EXPECT_FALSE(SetWorldTransform(dc, XForm{2, 0, 0, 2, 0, 0}));  // compatible mode refuses
  SetGraphicsMode(dc, GM_ADVANCED);
  SetWorldTransform(dc, XForm{2, 0, 0, 2, 0, 0});
  const XForm shift{1, 0, 0, 1, 5, 0};
  ModifyWorldTransform(dc, &shift, MWT_LEFTMULTIPLY);
  Point p{1, 1};
  LPtoDP(dc, &p, 1);
  EXPECT_EQ(p, (Point{12, 2}));
  ModifyWorldTransform(dc, &shift, MWT_RIGHTMULTIPLY);
  p = {1, 1};
  LPtoDP(dc, &p, 1);
  EXPECT_EQ(p, (Point{17, 2}));
  EXPECT_EQ(SetGraphicsMode(dc, GM_COMPATIBLE), 0);  // not while a transform is set
  ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
  EXPECT_EQ(SetGraphicsMode(dc, GM_COMPATIBLE), GM_ADVANCED);

  // Saved states: absolute and relative restores, and what they bring back.
  SetTextColor(dc, 1);
  EXPECT_EQ(SaveDC(dc), 1);
  SetTextColor(dc, 2);
  SetBkMode(dc, TRANSPARENT);
  EXPECT_EQ(SaveDC(dc), 2);
  SetTextColor(dc, 3);
  EXPECT_EQ(SaveDC(dc), 3);
  EXPECT_TRUE(RestoreDC(dc, -1));
  EXPECT_EQ(GetTextColor(dc), 3u);
  EXPECT_TRUE(RestoreDC(dc, 1));  // drops state 2 as well
  EXPECT_EQ(GetTextColor(dc), 1u);
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_FALSE(RestoreDC(dc, -1));
  EXPECT_FALSE(RestoreDC(dc, 0));

  const std::vector<Rec> recs = Records(CloseEnhMetaFile(dc));
  std::vector<int32_t> restores;
  for (const Rec& r : recs)
    if (r.type == EMR_RESTOREDC) restores.push_back(View(r).I32(8));
  EXPECT_EQ(restores, (std::vector<int32_t>{-1, -2}));  // always relative to the newest state
}

TEST(EmfState, ObjectsOutliveDeletionWhileSelectedOrSaved) {
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, u"");
  HPEN pen = CreatePen(PS_SOLID, 3, 0);
  SelectObject(dc, pen);
  SaveDC(dc);
  SelectObject(dc, static_cast<HPEN>(GetStockObject(NULL_PEN)));
  EXPECT_TRUE(DeleteObject(pen));  // still held by the saved state
  EXPECT_TRUE(RestoreDC(dc, -1));
  EXPECT_TRUE(LineTo(dc, 5, 5));
  EXPECT_FALSE(DeleteObject(GetStockObject(42)));
  EXPECT_FALSE(ReleaseDC(dc));  // metafile contexts end by closing
  EXPECT_FALSE(CloseEnhMetaFile(dc).empty());
  EXPECT_TRUE(CloseEnhMetaFile(dc).empty());  // a stale handle fails quietly
}

// --- reading damaged files -----------------------------------------------------------

std::string Sample() {
  HBITMAP bitmap = CreateDIBitmap(Dib24Info(2, 2), Dib24Bits(2, 2));
  HDC mem = CreateCompatibleDC(nullptr);
  SelectObject(mem, bitmap);
  HRGN rgn = CreateRectRgn(0, 0, 5, 5);
  const Point tri[3] = {{0, 0}, {3, 0}, {0, 3}};
  const std::string emf = Record([&](HDC dc) {
    Polygon(dc, tri, 3);
    TextOutW(dc, 0, 0, u"Hi");
    BitBlt(dc, 0, 0, 2, 2, mem, 0, 0, SRCCOPY);
    ExtSelectClipRgn(dc, rgn, RGN_COPY);
  });
  DeleteDC(mem);
  DeleteObject(bitmap);
  DeleteObject(rgn);
  return emf;
}

size_t OffsetOf(const std::string& emf, uint32_t type) {
  size_t at = 0;
  while (At32(emf, at) != type) at += At32(emf, at + 4);
  return at;
}

TEST(EmfReader, DamagedFilesStopWithAClearError) {
  const std::string good = Sample();
  ASSERT_NO_THROW(Records(good));
  const size_t poly = OffsetOf(good, EMR_POLYGON);
  const size_t text = OffsetOf(good, EMR_EXTTEXTOUTW);
  const size_t blt = OffsetOf(good, EMR_BITBLT);
  const size_t clip = OffsetOf(good, EMR_EXTSELECTCLIPRGN);
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
  };
  const Case cases[] = {
      {"truncated", [](std::string& b) { b.resize(b.size() - 20); }},
      {"no header", [](std::string& b) { Put32(b, 0, EMR_EOF); }},
      {"size below 8", [&](std::string& b) { Put32(b, poly + 4, 4); }},
      {"size not a multiple of 4", [&](std::string& b) { Put32(b, poly + 4, At32(b, poly + 4) + 2); }},
      {"size past the end", [&](std::string& b) { Put32(b, poly + 4, 0x7FFFFFF0); }},
      {"point count past the record", [&](std::string& b) { Put32(b, poly + 24, 1000); }},
      {"point count overflowing", [&](std::string& b) { Put32(b, poly + 24, 0x40000000); }},
      {"string offset outside", [&](std::string& b) { Put32(b, text + 48, 0xFFFFFFF0); }},
      {"character count too large", [&](std::string& b) { Put32(b, text + 44, 500); }},
      {"dx offset outside", [&](std::string& b) { Put32(b, text + 72, At32(b, text + 4)); }},
      {"bitmap info outside", [&](std::string& b) { Put32(b, blt + 84, 0x10000); }},
      {"bits size too large", [&](std::string& b) { Put32(b, blt + 96, 0xFFFFFFFF); }},
      {"region count too large", [&](std::string& b) { Put32(b, clip + 16 + 8, 99); }},
      {"region size too large", [&](std::string& b) { Put32(b, clip + 8, 4096); }},
      {"no end record", [](std::string& b) {
         b.resize(b.size() - 20);
         Put32(b, 48, static_cast<uint32_t>(b.size()));
       }},
  };
  for (const Case& c : cases) {
    std::string bad = good;
    c.damage(bad);
    size_t seen = 0;
    EXPECT_THROW(EnumEnhMetaFile(bad, [&](const EmfRecord&) { return ++seen, true; }), EmfError) << c.name;
  }
  // A damaged record is found before it is handed out.
  std::string bad = good;
  Put32(bad, text + 48, 0xFFFFFFF0);
  std::vector<uint32_t> seen;
  EXPECT_THROW(EnumEnhMetaFile(bad, [&](const EmfRecord& r) { return seen.push_back(r.Type()), true; }), EmfError);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), EMR_SELECTOBJECT);  // the text's font came last
  EXPECT_THROW(ReadEnhMetaHeader(std::string(40, '\0')), EmfError);
}

// A picture whose drawing is all in EMF+ records is told apart from one that
// also draws with classic records; the EMF+ header's "dual" flag is not
// trusted (such files set it too).
TEST(EmfReader, EmfPlusOnlyPicturesAreRecognised) {
  auto rec = [](uint32_t type, std::vector<uint32_t> words) {
    std::string b(8 + 4 * words.size(), '\0');
    Put32(b, 0, type);
    Put32(b, 4, static_cast<uint32_t>(b.size()));
    for (size_t i = 0; i < words.size(); ++i) Put32(b, 8 + 4 * i, words[i]);
    return b;
  };
  // GDICOMMENT: data size, "EMF+", then an EMF+ header record (type 0x4001,
  // flags 1 = dual, size 28, data size 16, version, flags, dpi x, dpi y).
  const std::string emfPlusHeader = rec(EMR_GDICOMMENT, {32, 0x2B464D45, 0x00014001, 28, 16, 0xDBC01002, 1, 96, 96});
  const std::string otherComment = rec(EMR_GDICOMMENT, {4, 0x12345678});
  const std::string rectangle = rec(EMR_RECTANGLE, {0, 0, 10, 10});
  const std::string selectClip = rec(EMR_INTERSECTCLIPRECT, {0, 0, 10, 10});
  auto file = [&](const std::vector<std::string>& records) {
    const Rect frame{0, 0, 100, 100};
    HDC dc = CreateEnhMetaFileW(nullptr, &frame, u"");
    std::string emf = CloseEnhMetaFile(dc);
    std::string body;
    for (const std::string& r : records) body += r;
    emf.insert(At32(emf, 4), body);  // after the header
    Put32(emf, 48, static_cast<uint32_t>(emf.size()));
    Put32(emf, 52, At32(emf, 52) + static_cast<uint32_t>(records.size()));
    return emf;
  };
  EXPECT_TRUE(IsEmfPlusOnly(file({emfPlusHeader, selectClip})));
  EXPECT_FALSE(IsEmfPlusOnly(file({emfPlusHeader, rectangle})));
  EXPECT_FALSE(IsEmfPlusOnly(file({otherComment})));
  EXPECT_FALSE(IsEmfPlusOnly(file({})));
  std::string damaged = file({emfPlusHeader});
  damaged.resize(damaged.size() - 8);
  EXPECT_FALSE(IsEmfPlusOnly(damaged));
}

TEST(EmfReader, ReadsSixteenBitFormsAndShortLogFont) {
  auto rec = [](uint32_t type, std::vector<uint32_t> words) {
    std::string b(8 + 4 * words.size(), '\0');
    Put32(b, 0, type);
    Put32(b, 4, static_cast<uint32_t>(b.size()));
    for (size_t i = 0; i < words.size(); ++i) Put32(b, 8 + 4 * i, words[i]);
    return b;
  };
  // POLYGON16 with (1, -2) and (300, 4).
  const std::string poly16 = rec(EMR_POLYGON16, {0, 0, 0, 0, 2, 0xFFFE0001u, 0x0004012Cu});
  EXPECT_EQ(ReadPoly(EmfRecord(poly16, 0)).points, (std::vector<Point>{{1, -2}, {300, 4}}));
  // POLYPOLYGON16: counts 1 and 1, two points.
  const std::string pp16 = rec(EMR_POLYPOLYGON16, {0, 0, 0, 0, 2, 2, 1, 1, 0x00020001u, 0x00040003u});
  const EmrPolyPoly pp = ReadPolyPoly(EmfRecord(pp16, 0));
  EXPECT_EQ(pp.points, (std::vector<Point>{{1, 2}, {3, 4}}));
  const std::string badCounts = rec(EMR_POLYPOLYGON16, {0, 0, 0, 0, 2, 3, 1, 1, 0x00020001u, 0x00040003u});
  EXPECT_THROW(ReadPolyPoly(EmfRecord(badCounts, 0)), EmfError);
  // The plain 92-byte LOGFONTW form.
  std::vector<uint32_t> words(1 + 23, 0);
  words[0] = 7;
  words[1] = static_cast<uint32_t>(-20);
  words[5] = 700;
  words[8] = 'T' | 'a' << 16;
  words[9] = 'h' | 'o' << 16;
  const EmrExtCreateFont f = ReadExtCreateFont(EmfRecord(rec(EMR_EXTCREATEFONTINDIRECTW, words), 0));
  EXPECT_EQ(f.ihFont, 7u);
  EXPECT_FALSE(f.extended);
  EXPECT_EQ(f.elfLogFont.lfHeight, -20);
  EXPECT_EQ(f.elfLogFont.lfWeight, 700);
  EXPECT_EQ(f.elfLogFont.FaceName(), u"Taho");
}

}  // namespace
}  // namespace gdi
