// The canvas over a recording context, metafiles drawn into metafiles, and
// the metafile canvas's picture size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <ctime>
#include <vector>

#include <cairo.h>

#include "platform/gdi/cairo_dc.h"
#include "platform/gdi/canvas.h"
#include "platform/gdi/emf_records.h"
#include "platform/gdi/emf_writer.h"
#include "platform/gdi/metafile_play.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/png.h"
#include "tests/platform/gdi/record_list.h"

namespace gdi {
namespace {

using testing::Rec;
using testing::Records;
using testing::TypesOf;

[[maybe_unused]] const bool kPinned = [] { return setenv("QUIRELLE_FONT_SET", "pinned", 1) == 0; }();

// Follows the object table through the records: a creation must take a free
// index, every use must name a live object or a stock one.
struct HandleCheck {
  std::set<uint32_t> live;
  std::vector<std::string> errors;
  void Apply(const Rec& r, size_t at) {
    switch (r.type) {
      case EMR_CREATEPEN: case EMR_CREATEBRUSHINDIRECT: case EMR_EXTCREATEFONTINDIRECTW: case EMR_CREATEPALETTE:
      case EMR_CREATEMONOBRUSH: case EMR_CREATEDIBPATTERNBRUSHPT: case EMR_EXTCREATEPEN:
        if (!live.insert(r.U32(8)).second) errors.push_back("index reused while live at record " + std::to_string(at));
        break;
      case EMR_SELECTOBJECT: case EMR_SELECTPALETTE: case EMR_DELETEOBJECT: {
        const uint32_t i = r.U32(8);
        if (i & ENHMETA_STOCK_OBJECT) break;
        if (!live.count(i)) errors.push_back("index " + std::to_string(i) + " not live at record " + std::to_string(at));
        if (r.type == EMR_DELETEOBJECT) live.erase(i);
        break;
      }
      default: break;
    }
  }
};

const std::vector<uint32_t> kDrawing = {EMR_RECTANGLE, EMR_ELLIPSE, EMR_EXTTEXTOUTW, EMR_LINETO, EMR_MOVETOEX,
                                        EMR_POLYGON16, EMR_POLYGON, EMR_INTERSECTCLIPRECT};

// 320 x 240 pixels drawn with raw calls: a saved state, text, and a pen the
// file never deletes.
std::string InnerEmf() {
  const Rect frame{0, 0, 8467, 6350};
  HDC dc = CreateEnhMetaFileW(nullptr, &frame, u"");
  HPEN pen = CreatePen(PS_SOLID, 3, 0x0000FF);
  HBRUSH brush = CreateSolidBrush(0x00FFFF);
  SelectObject(dc, pen);
  SelectObject(dc, brush);
  Rectangle(dc, 10, 10, 100, 60);
  SaveDC(dc);
  IntersectClipRect(dc, 0, 0, 200, 200);
  Ellipse(dc, 0, 0, 50, 50);
  RestoreDC(dc, -1);
  LogFont lf;
  lf.lfHeight = -16;
  lf.SetFaceName(u"Arial");
  HFONT font = CreateFontIndirectW(lf);
  SelectObject(dc, font);
  TextOutW(dc, 20, 80, u"Inner");
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(brush);
  const std::string emf = CloseEnhMetaFile(dc);
  DeleteObject(pen);
  DeleteObject(font);
  return emf;
}

graphics::Metafile Picture(std::string emf) {
  graphics::Metafile m;
  m.SetEmfData(std::move(emf));
  return m;
}

// Records canvas drawing on a metafile of the given pixel size.
std::string OnCanvas(int w, int h, const std::function<void(Canvas&)>& draw) {
  graphics::Metafile m;
  m.SetWidth(w);
  m.SetHeight(h);
  {
    MetafileCanvas canvas(m);
    draw(canvas);
  }
  return m.Data();
}

// Inserts raw records before the EOF record and fixes the header's counts.
std::string Splice(std::string emf, const std::vector<std::string>& extra) {
  const auto recs = Records(emf);
  size_t eof = emf.size() - recs.back().bytes.size();
  std::string added;
  for (const std::string& r : extra) added += r;
  emf.insert(eof, added);
  uint32_t bytes = static_cast<uint32_t>(emf.size()), count = static_cast<uint32_t>(recs.size() + extra.size());
  std::memcpy(&emf[48], &bytes, 4);
  std::memcpy(&emf[52], &count, 4);
  return emf;
}

TEST(CanvasPlay, InnerMetafileIsScaledInsideASavedStateWithItsOwnObjects) {
  const std::string inner = InnerEmf();
  const std::string outer = OnCanvas(640, 480, [&](Canvas& c) {
    c.Pen().SetColor(graphics::clBlue);
    c.LineTo(5, 5);  // the outer pen and brush take indices 1 and 2 first
    c.StretchDraw({0, 0, 640, 480}, Picture(inner));
    c.LineTo(600, 400);
  });
  const auto recs = Records(outer);
  HandleCheck check;
  std::optional<size_t> save, restore;
  std::set<uint32_t> liveBefore;
  for (size_t i = 0; i < recs.size(); ++i) {
    if (recs[i].type == EMR_SAVEDC && !save) {
      save = i;
      liveBefore = check.live;
    }
    check.Apply(recs[i], i);
    if (recs[i].type == EMR_RESTOREDC) restore = i;
  }
  EXPECT_EQ(check.errors, std::vector<std::string>{});
  ASSERT_TRUE(save && restore);
  // No inner object outlives the pair.
  HandleCheck upTo;
  for (size_t i = 0; i < *restore; ++i) upTo.Apply(recs[i], i);
  EXPECT_EQ(upTo.live, liveBefore);
  const Rec& xf = recs[*save + 1];
  ASSERT_EQ(xf.type, EMR_MODIFYWORLDTRANSFORM);
  EXPECT_NEAR(xf.F32(8), 2.0, 1e-3);
  EXPECT_NEAR(xf.F32(20), 2.0, 1e-3);
  EXPECT_NEAR(xf.F32(24), 0.0, 1e-2);
  EXPECT_EQ(xf.U32(32), MWT_LEFTMULTIPLY);
  EXPECT_EQ(recs[*restore].I32(8), -1);

  // The inner drawing, in order and byte for byte, between the pair.
  const auto innerRecs = Records(inner);
  std::vector<Rec> between(recs.begin() + *save + 2, recs.begin() + *restore);
  EXPECT_EQ(TypesOf(between, kDrawing), TypesOf(innerRecs, kDrawing));
  for (const Rec& r : innerRecs) {
    if (r.type == EMR_RECTANGLE) {
      EXPECT_TRUE(std::any_of(between.begin(), between.end(), [&](const Rec& o) { return o.bytes == r.bytes; }));
    }
  }
  // The outer drawing after the play still has its pen: the last LINETO
  // follows no new pen creation.
  EXPECT_EQ(recs.back().type, EMR_EOF);
  EXPECT_EQ(TypesOf(std::vector<Rec>(recs.begin() + *restore, recs.end()), {EMR_CREATEPEN, EMR_LINETO}),
            std::vector<uint32_t>{EMR_LINETO});
}

TEST(CanvasPlay, InnerRecordsCannotReachOuterStateOrObjects) {
  auto raw = [](uint32_t type, std::vector<uint32_t> fields) {
    EmfRecordBuilder b(type);
    for (uint32_t f : fields) b.U32(f);
    return b.Finish();
  };
  EmfRecordBuilder world(EMR_SETWORLDTRANSFORM);
  world.XFormL({3, 0, 0, 3, 0, 0});
  const std::string hostile = Splice(InnerEmf(), {
      raw(EMR_RESTOREDC, {static_cast<uint32_t>(-1)}),  // no inner save to go back to
      raw(EMR_SELECTOBJECT, {1}),                       // an index the inner file never made
      world.Finish(),
  });
  const std::string outer = OnCanvas(640, 480, [&](Canvas& c) {
    c.LineTo(5, 5);
    c.StretchDraw({0, 0, 640, 480}, Picture(hostile));
  });
  const auto recs = Records(outer);
  HandleCheck check;
  for (size_t i = 0; i < recs.size(); ++i) check.Apply(recs[i], i);
  EXPECT_EQ(check.errors, std::vector<std::string>{});
  EXPECT_EQ(TypesOf(recs, {EMR_SAVEDC}).size(), 2u);  // ours and the inner file's own
  EXPECT_EQ(TypesOf(recs, {EMR_RESTOREDC}).size(), 2u);
  const auto set = std::find_if(recs.begin(), recs.end(), [](const Rec& r) { return r.type == EMR_SETWORLDTRANSFORM; });
  ASSERT_NE(set, recs.end());
  EXPECT_NEAR(set->F32(8), 6.0, 1e-2);  // the inner transform composed with the placement

  // A damaged inner file raises before anything reaches the outer recording.
  std::string damaged = InnerEmf();
  damaged[damaged.size() - 20 + 4] = 0x7F;  // EOF size past the end
  const std::string untouched = OnCanvas(100, 100, [&](Canvas& c) {
    EXPECT_THROW(PlayEnhMetaFile(c.Handle(), damaged, {0, 0, 10, 10}), EmfError);
  });
  EXPECT_EQ(TypesOf(Records(untouched), {EMR_SAVEDC, EMR_MODIFYWORLDTRANSFORM}), std::vector<uint32_t>{});
}

TEST(CanvasPlay, InnerMappingComposesWithThePlacement) {
  // 96 x 48 pixels whose window of 1440 x 720 units fills the viewport.
  const Rect frame{0, 0, 2540, 1270};
  HDC dc = CreateEnhMetaFileW(nullptr, &frame, u"");
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 1440, 720, nullptr);
  SetViewportExtEx(dc, 96, 48, nullptr);
  HRGN clip = CreateRectRgn(10, 10, 20, 20);  // device pixels of the inner file
  SelectClipRgn(dc, clip);
  DeleteObject(clip);
  Rectangle(dc, 144, 72, 720, 360);
  const std::string inner = CloseEnhMetaFile(dc);

  const auto recs = Records(OnCanvas(400, 400, [&](Canvas& c) {
    c.StretchDraw({100, 200, 196, 248}, Picture(inner));
  }));
  EXPECT_EQ(TypesOf(recs, {EMR_SETMAPMODE, EMR_SETWINDOWEXTEX, EMR_SETVIEWPORTEXTEX}), std::vector<uint32_t>{});
  const Rec* world = nullptr;
  for (const Rec& r : recs) {
    if (r.type == EMR_SETWORLDTRANSFORM) world = &r;
    if (r.type == EMR_RECTANGLE) break;
  }
  ASSERT_NE(world, nullptr);
  auto map = [&](double x, double y) {
    return std::pair{x * world->F32(8) + y * world->F32(16) + world->F32(24),
                     x * world->F32(12) + y * world->F32(20) + world->F32(28)};
  };
  const auto [x0, y0] = map(144, 72);
  const auto [x1, y1] = map(720, 360);
  EXPECT_NEAR(x0, 109.6, 0.01);
  EXPECT_NEAR(y0, 204.8, 0.01);
  EXPECT_NEAR(x1, 148.0, 0.01);
  EXPECT_NEAR(y1, 224.0, 0.01);
  const auto clipRec = std::find_if(recs.begin(), recs.end(), [](const Rec& r) { return r.type == EMR_EXTSELECTCLIPRGN; });
  ASSERT_NE(clipRec, recs.end());
  EXPECT_EQ(ReadRegion(EmfRecord(clipRec->bytes, 0)).region.rects, (std::vector<Rect>{{110, 210, 120, 220}}));
}

// A picture recorded on a 300-dpi device (1000 px on 85 mm) whose frame
// starts 10 mm in: drawn into a rectangle, its frame fills the rectangle and
// the device bounds its records carry move with the drawing.
TEST(CanvasPlay, AnotherDevicesPictureFillsTheRectangleWithItsBounds) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1000, 1000);
  HDC device = CreateCairoSurfaceDC(surface, 300);
  ASSERT_NE(device, nullptr);
  ASSERT_EQ(GetDeviceCaps(device, HORZSIZE), 85);
  const Rect frame{1000, 1000, 6000, 6000};  // 10 to 60 mm
  HDC dc = CreateEnhMetaFileW(device, &frame, u"");
  const double perMm = 1000.0 / 85;
  const Point line[2] = {{static_cast<int32_t>(std::lround(10 * perMm)), static_cast<int32_t>(std::lround(10 * perMm))},
                         {static_cast<int32_t>(std::lround(60 * perMm)), static_cast<int32_t>(std::lround(60 * perMm))}};
  Polyline(dc, line, 2);
  const std::string inner = CloseEnhMetaFile(dc);
  DeleteDC(device);
  cairo_surface_destroy(surface);

  const auto recs = Records(OnCanvas(400, 400, [&](Canvas& c) { c.StretchDraw({100, 100, 300, 300}, Picture(inner)); }));
  const auto poly = std::find_if(recs.begin(), recs.end(),
                                 [](const Rec& r) { return r.type == EMR_POLYLINE16 || r.type == EMR_POLYLINE; });
  ASSERT_NE(poly, recs.end());
  EXPECT_NEAR(poly->I32(8), 100, 1);  // left, top, right, bottom
  EXPECT_NEAR(poly->I32(12), 100, 1);
  EXPECT_NEAR(poly->I32(16), 300, 1);
  EXPECT_NEAR(poly->I32(20), 300, 1);
}

TEST(CanvasPlay, ReferenceResolutionPrefersAgreeingMicrometres) {
  struct Case {
    Size device, mm, um;
    bool known;
    double perMmX, perMmY;
  };
  const Case cases[] = {
      {{1920, 1440}, {508, 381}, {508000, 381000}, true, 1920 / 508.0, 1440 / 381.0},
      {{1680, 1050}, {593, 370}, {592666, 370416}, true, 1680 / 592.666, 1050 / 370.416},  // finer than mm
      {{1024, 768}, {270, 203}, {6619244, 4390944}, true, 1024 / 270.0, 768 / 203.0},     // not a size at all
      {{1024, 768}, {270, 203}, {0, 0}, true, 1024 / 270.0, 768 / 203.0},                 // short header
      {{0, 0}, {270, 203}, {0, 0}, false, -1, -1},
      {{1024, 768}, {0, 203}, {0, 0}, false, -1, -1},
  };
  for (const Case& c : cases) {
    EnhMetaHeader h;
    h.szlDevice = c.device;
    h.szlMillimeters = c.mm;
    h.szlMicrometers = c.um;
    double x = -1, y = -1;
    EXPECT_EQ(ReferenceResolution(h, x, y), c.known) << c.device.cx << " on " << c.mm.cx;
    EXPECT_NEAR(x, c.perMmX, 1e-9) << c.device.cx << " on " << c.mm.cx;
    EXPECT_NEAR(y, c.perMmY, 1e-9) << c.device.cx << " on " << c.mm.cx;
  }
}

struct Expect {
  uint32_t type;
  std::optional<uint32_t> field;  // the first field after type and size
};

TEST(CanvasState, ObjectsAndModesAreRecordedJustBeforeTheDrawingThatNeedsThem) {
  struct Case {
    const char* name;
    std::function<void(Canvas&)> draw;
    std::vector<Expect> inOrder;
  };
  const std::vector<Case> cases = {
      {"clear brush makes text transparent",
       [](Canvas& c) {
         c.Brush().SetStyle(graphics::bsClear);
         c.TextOut(0, 0, u"A");
       },
       {{EMR_SETBKMODE, TRANSPARENT}, {EMR_EXTTEXTOUTW, {}}}},
      {"solid brush paints the text background in its colour",
       [](Canvas& c) {
         c.Brush().SetColor(graphics::clRed);
         c.Font().SetColor(graphics::clBlue);
         c.TextOut(0, 0, u"A");
       },
       {{EMR_SETTEXTCOLOR, 0xFF0000}, {EMR_CREATEBRUSHINDIRECT, 2}, {EMR_SETBKCOLOR, 0x0000FF},
        {EMR_SETBKMODE, OPAQUE}, {EMR_EXTTEXTOUTW, {}}}},
      {"a new font size makes a new font and frees the old one",
       [](Canvas& c) {
         c.TextOut(0, 0, u"A");
         c.TextOut(0, 20, u"B");  // unchanged: nothing recreated
         c.Font().SetSize(20);
         c.TextOut(0, 40, u"C");
       },
       {{EMR_EXTCREATEFONTINDIRECTW, 1}, {EMR_EXTTEXTOUTW, {}}, {EMR_EXTTEXTOUTW, {}},
        {EMR_EXTCREATEFONTINDIRECTW, 3}, {EMR_SELECTOBJECT, 3}, {EMR_DELETEOBJECT, 1}, {EMR_EXTTEXTOUTW, {}}}},
      {"pen mode and style",
       [](Canvas& c) {
         c.Pen().SetMode(graphics::pmXor);
         c.Pen().SetStyle(graphics::psDot);
         c.LineTo(10, 10);
       },
       {{EMR_CREATEPEN, 1}, {EMR_SELECTOBJECT, 1}, {EMR_SETROP2, R2_XORPEN}, {EMR_LINETO, {}}}},
  };
  for (const Case& c : cases) {
    const auto recs = Records(OnCanvas(100, 100, c.draw));
    size_t next = 0;
    for (const Rec& r : recs) {
      if (next == c.inOrder.size()) break;
      const Expect& e = c.inOrder[next];
      if (r.type == e.type && (!e.field || r.U32(8) == *e.field)) ++next;
    }
    EXPECT_EQ(next, c.inOrder.size()) << c.name << ": stopped before expectation " << next;
    EXPECT_LE(TypesOf(recs, {EMR_EXTCREATEFONTINDIRECTW}).size(), 2u) << c.name;
  }
}

TEST(CanvasState, ANewColourAloneKeepsTheFont) {
  const auto recs = Records(OnCanvas(100, 100, [](Canvas& c) {
    c.TextOut(0, 0, u"A");
    c.Font().SetColor(graphics::clBlue);
    c.TextOut(0, 20, u"B");
    c.Font().SetColor(graphics::clRed);
    c.Font().SetSize(20);
    c.TextOut(0, 40, u"C");
  }));
  // One font for A and B, the text colour between them, a second font for C.
  EXPECT_EQ(TypesOf(recs, {EMR_EXTCREATEFONTINDIRECTW, EMR_SETTEXTCOLOR, EMR_EXTTEXTOUTW}),
            (std::vector<uint32_t>{EMR_EXTCREATEFONTINDIRECTW, EMR_SETTEXTCOLOR, EMR_EXTTEXTOUTW, EMR_SETTEXTCOLOR,
                                   EMR_EXTTEXTOUTW, EMR_EXTCREATEFONTINDIRECTW, EMR_SETTEXTCOLOR, EMR_EXTTEXTOUTW}));
}

TEST(CanvasDraw, BitmapsAsBlitsTransparentOnesAsXorAndXor) {
  graphics::Bitmap b(8, 8, graphics::pf24bit);  // white, so the lower-left pixel keys white
  for (int y = 2; y < 6; ++y)
    for (int x = 2; x < 6; ++x) b.SetPixel(x, y, graphics::clRed);
  b.SetTransparent(true);
  graphics::Bitmap opaque(b);
  opaque.SetTransparent(false);
  graphics::Bitmap alpha(2, 1, graphics::pf32bit);
  alpha.SetAlphaFormat(graphics::afDefined);
  for (int x = 0; x < 2; ++x) {
    uint8_t* p = alpha.ScanLine(0) + 4 * x;
    p[0] = 200, p[1] = 100, p[2] = 50, p[3] = 128;
  }
  graphics::PngImage png;
  png.Assign(alpha);
  const auto recs = Records(OnCanvas(100, 100, [&](Canvas& c) {
    c.Draw(10, 20, b);
    c.SetCopyMode(SRCPAINT);
    c.StretchDraw({0, 0, 16, 16}, opaque);
    c.Draw(0, 0, alpha);
    c.Draw(0, 0, png);  // a codec picture goes through its bitmap
  }));
  std::vector<EmrBlt> blts;
  std::vector<uint32_t> types;
  for (const Rec& r : recs)
    if (r.type == EMR_STRETCHBLT || r.type == EMR_ALPHABLEND) {
      blts.push_back(ReadBlt(EmfRecord(r.bytes, 0)));
      types.push_back(r.type);
    }
  ASSERT_EQ(types, (std::vector<uint32_t>{EMR_STRETCHBLT, EMR_STRETCHBLT, EMR_STRETCHBLT, EMR_STRETCHBLT,
                                          EMR_ALPHABLEND, EMR_ALPHABLEND}));
  const uint32_t rops[4] = {SRCINVERT, SRCAND, SRCINVERT, SRCPAINT};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(blts[i].dwRop, rops[i]) << i;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(blts[i].xDest, 10);
    EXPECT_EQ(blts[i].yDest, 20);
    EXPECT_EQ(blts[i].cxDest, 8);
    EXPECT_EQ(blts[i].cyDest, 8);
  }
  EXPECT_EQ(blts[3].cxDest, 16);

  // The picture: a complete 24-bit header with its true image size.
  auto u32 = [](std::string_view s, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, s.data() + at, 4);
    return v;
  };
  const std::string_view pic = blts[0].src.bmi;
  EXPECT_EQ(pic.size(), 40u);
  EXPECT_EQ(u32(pic, 12) >> 16, 24u);
  EXPECT_EQ(u32(pic, 20), 24u * 8);
  EXPECT_EQ(blts[0].src.bits, blts[2].src.bits);
  // The mask: black/white table, 1 where the picture is transparent; rows
  // bottom-up, so the first row is the picture's last (all white).
  const std::string_view mask = blts[1].src.bmi;
  ASSERT_EQ(mask.size(), 48u);
  EXPECT_EQ(u32(mask, 12) >> 16, 1u);
  EXPECT_EQ(u32(mask, 32), 2u);
  EXPECT_EQ(u32(mask, 40), 0x000000u);
  EXPECT_EQ(u32(mask, 44), 0xFFFFFFu);
  EXPECT_EQ(u32(mask, 20), 4u * 8);
  EXPECT_EQ(static_cast<uint8_t>(blts[1].src.bits[0]), 0xFF);
  EXPECT_EQ(static_cast<uint8_t>(blts[1].src.bits[4 * 3]), 0xC3);  // row 4 from the bottom: red in x 2..5
  // Alpha pictures go premultiplied.
  EXPECT_EQ(blts[4].dwRop >> 24, AC_SRC_ALPHA);
  EXPECT_EQ(static_cast<uint8_t>(blts[4].src.bits[0]), 100);
  EXPECT_EQ(static_cast<uint8_t>(blts[4].src.bits[3]), 128);
  EXPECT_EQ(blts[5].src.bits, blts[4].src.bits);
}

TEST(CanvasDraw, BitmapDeletedWhileSelectedGoesWhenItIsReplaced) {
  graphics::Bitmap picture(2, 2, graphics::pf24bit);
  HBITMAP a = CreateBitmapFromGraphic(picture);
  HBITMAP b = CreateBitmapFromGraphic(picture);
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP original = SelectObject(mem, a);
  EXPECT_TRUE(DeleteObject(a));        // only marked: still selected
  EXPECT_EQ(SelectObject(mem, b), a);  // freed now; the old handle comes back untouched
  EXPECT_EQ(SelectObject(mem, original), b);
  EXPECT_TRUE(DeleteObject(b));
  EXPECT_FALSE(DeleteObject(a));
  DeleteDC(mem);
}

TEST(CanvasMetafile, FrameIsTheMetafileSizeAndTheCanvasCleansUp) {
  graphics::Metafile m;
  m.SetWidth(640);
  m.SetHeight(480);
  {
    MetafileCanvas c(m);
    c.Brush().SetColor(graphics::clYellow);
    c.Font().SetName(u"Arial");
    c.Rectangle(0, 0, 100, 100);
    c.TextOut(10, 10, u"Page");
  }
  const EnhMetaHeader h = ReadEnhMetaHeader(m.Data());
  EXPECT_EQ(std::lround((h.rclFrame.right - h.rclFrame.left) * 96.0 / 2540), 640);
  EXPECT_EQ(std::lround((h.rclFrame.bottom - h.rclFrame.top) * 96.0 / 2540), 480);
  EXPECT_EQ(m.Width(), 640);
  EXPECT_EQ(m.Height(), 480);
  EXPECT_TRUE(m.Enhanced());
  HandleCheck check;
  const auto recs = Records(m.Data());
  for (size_t i = 0; i < recs.size(); ++i) check.Apply(recs[i], i);
  EXPECT_EQ(check.errors, std::vector<std::string>{});
  EXPECT_EQ(check.live, std::set<uint32_t>{});  // every canvas object deleted before the end
}

// Pseudo-random rows in the format (a short palette for indexed ones).
graphics::Bitmap Noise(graphics::PixelFormat format, int width, int height, uint32_t seed) {
  graphics::Bitmap b(width, height, format);
  if (format == graphics::pf4bit || format == graphics::pf8bit) {
    std::vector<graphics::Color> palette;
    for (uint32_t i = 0; i < (format == graphics::pf4bit ? 16u : 256u); ++i)
      palette.push_back(static_cast<graphics::Color>((i * 0x2F1D3Bu + 0x10) & 0xFFFFFF));
    b.SetPalette(palette);
  }
  for (int y = 0; y < height; ++y)
    for (int i = 0; i < b.BytesPerLine(); ++i) {
      seed = seed * 1664525u + 1013904223u;
      b.ScanLine(y)[i] = static_cast<uint8_t>(seed >> 24);
    }
  return b;
}

std::string Bytes(const graphics::Bitmap& b) {
  return std::string(reinterpret_cast<const char*>(b.Bits()), size_t(b.BytesPerLine()) * size_t(b.Height()));
}

TEST(BitmapCanvas, RoundTripOfEveryFormatIsThePixelByPixelOne) {
  using namespace graphics;
  for (PixelFormat f : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
    for (int w : {1, 5, 7, 13}) {
      SCOPED_TRACE(::testing::Message() << "format " << f << " width " << w);
      Bitmap b = Noise(f, w, 4, 31u * w + f), expected = b;
      // What the canvas did pixel by pixel: each colour read and written back.
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < w; ++x) expected.SetPixel(x, y, b.Pixel(x, y));
      if (f == pf32bit)
        for (int y = 0; y < 4; ++y) std::memcpy(expected.ScanLine(y), b.ScanLine(y), size_t(w) * 4);
      BitmapCanvas(b);
      EXPECT_EQ(Bytes(b), Bytes(expected));
    }
  }
}

TEST(BitmapCanvas, UnstretchedPicturesLandPixelForPixelWhereverTheyAreClipped) {
  using namespace graphics;
  struct Case {
    int x, y;
    uint32_t rop;
    bool clip;
  };
  const Bitmap picture = Noise(pf24bit, 13, 7, 5);
  for (const Case& c : {Case{0, 0, SRCCOPY, false}, Case{-3, 2, SRCCOPY, false}, Case{4, -5, SRCCOPY, false},
                        Case{6, 1, SRCCOPY, true}, Case{-2, -1, SRCINVERT, false}, Case{1, 3, SRCPAINT, true}}) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " rop " << std::hex << c.rop << " clip " << c.clip);
    Bitmap target = Noise(pf24bit, 11, 9, 77);
    const Bitmap before = target;
    {
      std::unique_ptr<Canvas> canvas = BitmapCanvas(target);
      if (c.clip) IntersectClipRect(canvas->Handle(), 2, 1, 9, 6);
      canvas->SetCopyMode(c.rop);
      canvas->Draw(c.x, c.y, picture);
    }
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 11; ++x) {
        Color want = before.Pixel(x, y);
        const bool inside = x - c.x >= 0 && x - c.x < 13 && y - c.y >= 0 && y - c.y < 7;
        const bool clipped = c.clip && !(x >= 2 && x < 9 && y >= 1 && y < 6);
        if (inside && !clipped) {
          const Color s = picture.Pixel(x - c.x, y - c.y);
          want = c.rop == SRCCOPY ? s : c.rop == SRCINVERT ? (want ^ s) : (want | s);
        }
        ASSERT_EQ(target.Pixel(x, y), want) << x << "," << y;
      }
  }
}

TEST(CanvasErrors, NoContextOrNoPixelsIsAClearError) {
  Canvas none;
  EXPECT_THROW(none.TextOut(0, 0, u"x"), CanvasError);
  EXPECT_THROW(none.Rectangle(0, 0, 1, 1), CanvasError);
  graphics::Bitmap empty;
  EXPECT_THROW(BitmapCanvas(empty), CanvasError);
}

}  // namespace
}  // namespace gdi

namespace gdi {
namespace {

// A document with a style a run keeps a context a style: deleting a font
// must not walk every live context (20,000 of each took seconds).
TEST(ContextRegistry, DeletingObjectsAmongManyContextsStaysFast) {
  constexpr int kContexts = 20000;
  std::vector<HDC> dcs;
  const HDC screen = GetDC();
  for (int i = 0; i < kContexts; ++i) dcs.push_back(CreateCompatibleDC(screen));
  const HDC recorder = CreateEnhMetaFileW(nullptr, nullptr, u"");
  const auto t0 = std::clock();
  LogFont lf{};
  lf.lfHeight = -12;
  for (int i = 0; i < kContexts; ++i) {
    const HFONT f = CreateFontIndirect(lf);
    SelectObject(dcs[size_t(i)], f);
    SelectObject(dcs[size_t(i)], GetStockObject(SYSTEM_FONT));
    EXPECT_TRUE(DeleteObject(f));
  }
  EXPECT_LT(double(std::clock() - t0) / CLOCKS_PER_SEC, 2.0);
  CloseEnhMetaFile(recorder);
  for (HDC dc : dcs) DeleteDC(dc);
  ReleaseDC(screen);
}

}  // namespace
}  // namespace gdi
