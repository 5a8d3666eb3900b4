// EMF+ playback onto bitmaps: small files built byte by byte, checked by
// their pixels; damaged records are skipped, mutated files never crash.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "platform/gdi/emf_records.h"
#include "platform/gdi/metafile_dc.h"
#include "platform/gdi/metafile_play.h"
#include "platform/raster/bitmap.h"
#include "platform/raster/emfplus.h"
#include "platform/raster/graphics.h"
#include "platform/raster/status.h"
#include "tests/support/test_support.h"

namespace raster {
namespace {

// Little-endian fields appended in order.
struct Bytes {
  std::string b;
  Bytes& u8(uint8_t v) { return b.push_back(static_cast<char>(v)), *this; }
  Bytes& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
  Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Bytes& i16(int16_t v) { return u16(static_cast<uint16_t>(v)); }
  Bytes& f32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return u32(v);
  }
  Bytes& rect(float x, float y, float w, float h) { return f32(x).f32(y).f32(w).f32(h); }
  Bytes& add(const std::string& s) { return b += s, *this; }
};

constexpr uint32_t kVersion = 0xDBC01002;

// One EMF+ record: type, flags, size, data size, data.
std::string Rec(uint16_t type, uint16_t flags, const std::string& data = {}) {
  std::string padded = data;
  padded.resize((data.size() + 3) / 4 * 4, '\0');
  Bytes r;
  r.u16(type).u16(flags).u32(12 + static_cast<uint32_t>(padded.size())).u32(static_cast<uint32_t>(data.size()));
  return r.b + padded;
}

std::string Header() { return Rec(0x4001, 0, Bytes().u32(kVersion).u32(1).u32(96).u32(96).b); }

std::string SolidBrush(uint32_t argb) { return Bytes().u32(kVersion).u32(0).u32(argb).b; }

// A path object of lines (each figure closed when close is set).
std::string PathObject(const std::vector<PointF>& pts, bool close) {
  Bytes p;
  p.u32(kVersion).u32(static_cast<uint32_t>(pts.size())).u32(0);
  for (PointF q : pts) p.f32(q.X).f32(q.Y);
  for (size_t i = 0; i < pts.size(); ++i)
    p.u8(i == 0 ? 0 : (i + 1 == pts.size() && close ? 0x81 : 1));
  while (p.b.size() % 4) p.u8(0);
  return p.b;
}

std::string Obj(uint8_t id, uint8_t type, const std::string& data) {
  return Rec(0x4008, static_cast<uint16_t>(type << 8 | id), data);
}

std::string FillRect(uint32_t argb, float x, float y, float w, float h) {
  return Rec(0x400A, 0x8000, Bytes().u32(argb).u32(1).rect(x, y, w, h).b);
}

// An EMF of a 100 x 100 pixel frame (a reference device of 100 dpi) whose
// records after the header are EMR_GDICOMMENT "EMF+" records, one per string.
std::string Emf(const std::vector<std::string>& comments) {
  const gdi::Rect frame{0, 0, 2540, 2540};
  gdi::HDC dc = gdi::CreateEnhMetaFileW(nullptr, &frame, u"");
  std::string emf = gdi::CloseEnhMetaFile(dc);
  auto put = [&](size_t at, uint32_t v) { std::memcpy(&emf[at], &v, 4); };
  auto at = [&](size_t off) {
    uint32_t v;
    std::memcpy(&v, &emf[off], 4);
    return v;
  };
  put(72, 1000), put(76, 1000), put(80, 254), put(84, 254), put(100, 254000), put(104, 254000);
  std::string body;
  for (const std::string& c : comments) {
    Bytes r;
    r.u32(gdi::EMR_GDICOMMENT).u32(static_cast<uint32_t>(16 + c.size())).u32(static_cast<uint32_t>(4 + c.size()));
    r.u32(0x2B464D45).add(c);
    body += r.b;
  }
  emf.insert(at(4), body);
  put(48, static_cast<uint32_t>(emf.size()));
  put(52, at(52) + static_cast<uint32_t>(comments.size()));
  return emf;
}

std::string Page(const std::string& records) { return Emf({Header() + records + Rec(0x4002, 0)}); }

struct Played {
  std::unique_ptr<Bitmap> bitmap;
  EmfPlusPlayResult result;
  Color at(int x, int y) const { return bitmap->GetPixel(x, y); }
};

Played Play(const std::string& emf) {
  Played p{std::make_unique<Bitmap>(100, 100), {}};
  Graphics g(*p.bitmap);
  g.Clear(Color(255, 255, 255));
  p.result = PlayEmfPlus(g, emf, RectF{0, 0, 100, 100});
  return p;
}

::testing::AssertionResult Near(Color got, Color want, int tolerance = 2) {
  auto d = [](int a, int b) { return std::abs(a - b); };
  if (d(got.GetR(), want.GetR()) <= tolerance && d(got.GetG(), want.GetG()) <= tolerance &&
      d(got.GetB(), want.GetB()) <= tolerance && d(got.GetA(), want.GetA()) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::hex << "got 0x" << got.GetValue() << ", want 0x" << want.GetValue();
}

constexpr Color kWhite(255, 255, 255), kRed(255, 0, 0), kBlue(0, 0, 255);

// Each case's records, a pixel that must be painted and one that must not.
struct Case {
  const char* name;
  std::string records;
  int x, y;
  Color inside;
  int ox, oy;
};

TEST(EmfPlusPlay, DrawingRecordsPaintTheirPixels) {
  const std::string square = PathObject({{20, 20}, {60, 20}, {60, 60}, {20, 60}}, true);
  // A 2 x 1 image, 32-bit ARGB rows: opaque red, then half-transparent blue.
  const std::string image = Bytes().u32(kVersion).u32(1).u32(2).u32(1).u32(8).u32(PixelFormat32bppARGB).u32(0)
                                .u32(0xFFFF0000).u32(0x800000FF).b;
  Bytes dashedPen;
  dashedPen.u32(kVersion).u32(0).u32(0x0020).u32(0).f32(4).u32(1).add(SolidBrush(0xFF0000FF));
  Bytes gradient;
  gradient.u32(kVersion).u32(4).u32(0).u32(0).rect(0, 0, 100, 100).u32(0xFF000000).u32(0xFFFFFFFF).u32(0).u32(0);
  Bytes relative;  // a triangle from (10, 10): +40 in one byte, then two-byte -40 / +80
  relative.u32(0xFFFF0000).u32(3).u8(10).u8(10).u8(40).u8(0).u8(0xFF).u8(0xD8).u8(0x80).u8(80);
  Bytes widePen;
  widePen.u32(kVersion).u32(0).u32(0).u32(0).f32(6).add(SolidBrush(0xFF0000FF));
  Bytes exclusion;  // everything but the left half
  exclusion.u32(kVersion).u32(3).u32(4).u32(0x10000000).rect(0, 0, 100, 100).u32(0x10000000).rect(0, 0, 50, 100);
  const Case cases[] = {
      {"solid rectangle", FillRect(0xFFFF0000, 10, 10, 20, 20), 15, 15, kRed, 35, 15},
      {"path with half-alpha brush object",
       Obj(1, 3, square) + Obj(2, 1, SolidBrush(0x800000FF)) + Rec(0x4014, 1, Bytes().u32(2).b), 40, 40,
       Color(127, 127, 255), 70, 40},
      {"dashed pen stroke",
       Obj(0, 3, PathObject({{0, 50}, {100, 50}}, false)) + Obj(1, 2, dashedPen.b) + Rec(0x4015, 0, Bytes().u32(1).b),
       2, 50, kBlue, 14, 50},
      {"linear gradient", Obj(3, 1, gradient.b) + Rec(0x400A, 0, Bytes().u32(3).u32(1).rect(0, 0, 100, 100).b), 50,
       50, Color(127, 127, 127), -1, -1},
      {"compressed ellipse", Rec(0x400E, 0xC000, Bytes().u32(0xFFFF0000).i16(20).i16(20).i16(60).i16(60).b), 50, 50,
       kRed, 22, 22},
      {"relative polygon points", Rec(0x400C, 0x8800, relative.b), 40, 25, kRed, 60, 80},
      {"world transform", Rec(0x402D, 0, Bytes().f32(50).f32(0).b) + FillRect(0xFFFF0000, 0, 0, 10, 10), 55, 5, kRed,
       5, 5},
      {"save and restore",
       Rec(0x4025, 0, Bytes().u32(7).b) + Rec(0x402E, 0, Bytes().f32(4).f32(4).b) + Rec(0x4026, 0, Bytes().u32(7).b) +
           FillRect(0xFFFF0000, 0, 0, 10, 10),
       5, 5, kRed, 15, 15},
      {"page transform in inches", Rec(0x4030, 4, Bytes().f32(0.5f).b) + FillRect(0xFFFF0000, 0, 0, 1, 1), 40, 40,
       kRed, 52, 52},
      {"clip rectangle", Rec(0x4032, 0, Bytes().rect(0, 0, 50, 100).b) + FillRect(0xFFFF0000, 0, 0, 100, 100), 25, 50,
       kRed, 75, 50},
      {"clip path", Obj(5, 3, square) + Rec(0x4033, 5, {}) + FillRect(0xFFFF0000, 0, 0, 100, 100), 30, 30, kRed, 10,
       10},
      {"image with alpha", Obj(4, 5, image) + Rec(0x401A, 4, Bytes().u32(0xFFFFFFFF).u32(2).rect(0, 0, 2, 1)
                                                                 .rect(0, 0, 100, 100).b),
       20, 50, kRed, -1, -1},
      {"image through three points",
       Obj(4, 5, image) + Rec(0x401B, 4, Bytes().u32(0xFFFFFFFF).u32(2).rect(0, 0, 2, 1).u32(3)
                                             .f32(100).f32(0).f32(0).f32(0).f32(100).f32(100).b),
       80, 50, kRed, -1, -1},
      {"pie", Rec(0x4010, 0x8000, Bytes().u32(0xFFFF0000).f32(0).f32(90).rect(0, 0, 100, 100).b), 70, 70, kRed, 30,
       30},
      {"arc", Obj(1, 2, widePen.b) + Rec(0x4012, 1, Bytes().f32(180).f32(180).rect(10, 10, 80, 80).b), 50, 10, kBlue,
       50, 90},
      {"clip region", Obj(6, 4, exclusion.b) + Rec(0x4034, 6, {}) + FillRect(0xFFFF0000, 0, 0, 100, 100), 75, 50, kRed,
       25, 50},
      {"fill region",
       Obj(6, 4, Bytes().u32(kVersion).u32(1).u32(0x10000000).rect(10, 10, 20, 20).b) +
           Rec(0x4013, 0x8006, Bytes().u32(0xFFFF0000).b),
       15, 15, kRed, 35, 15},
      {"closed curve through four points",
       Rec(0x4016, 0x8000, Bytes().u32(0xFFFF0000).f32(0.5f).u32(4).f32(50).f32(10).f32(90).f32(50).f32(50).f32(90)
                               .f32(10).f32(50).b),
       50, 50, kRed, 15, 15},
      {"curve segment by offset",
       Obj(1, 2, widePen.b) + Rec(0x4018, 1, Bytes().f32(0.5f).u32(1).u32(1).u32(3).f32(0).f32(20).f32(50).f32(20)
                                                 .f32(100).f32(20).b),
       75, 20, kBlue, 25, 20},
      {"8-bit indexed image",
       Obj(4, 5, Bytes().u32(kVersion).u32(1).u32(2).u32(1).u32(4).u32(PixelFormat8bppIndexed).u32(0).u32(0).u32(2)
                     .u32(0xFF0000FF).u32(0xFFFF0000).u8(1).u8(0).u16(0).b) +
           Rec(0x401A, 4, Bytes().u32(0xFFFFFFFF).u32(0).rect(0, 0, 2, 1).rect(0, 0, 100, 100).b),
       20, 50, kRed, -1, -1},
      {"1-bit indexed image, high bit first",
       Obj(4, 5, Bytes().u32(kVersion).u32(1).u32(2).u32(1).u32(4).u32(PixelFormat1bppIndexed).u32(0).u32(0).u32(2)
                     .u32(0xFF0000FF).u32(0xFFFF0000).u8(0x40).u8(0).u16(0).b) +
           Rec(0x401A, 4, Bytes().u32(0xFFFFFFFF).u32(2).rect(0, 0, 2, 1).rect(0, 0, 100, 100).b),
       80, 50, kRed, -1, -1},
      {"path gradient: centre colour in the middle",
       Obj(1, 1, Bytes().u32(kVersion).u32(3).u32(0).u32(0).u32(0xFFFF0000).f32(50).f32(50).u32(1).u32(0xFF0000FF)
                     .u32(4).f32(0).f32(0).f32(100).f32(0).f32(100).f32(100).f32(0).f32(100).b) +
           Rec(0x400A, 0, Bytes().u32(1).u32(1).rect(0, 0, 100, 100).b),
       50, 50, kRed, -1, -1},
      {"image attributes: tiled beyond the picture",
       Rec(0x4021, 5) + Obj(7, 8, Bytes().u32(kVersion).u32(0).u32(0).u32(0).u32(0).u32(0).b) + Obj(4, 5, image) +
           Rec(0x401A, 4, Bytes().u32(7).u32(2).rect(0, 0, 4, 1).rect(0, 0, 100, 100).b),
       60, 50, kRed, -1, -1},
      {"pen transform widens the line",
       Obj(0, 3, PathObject({{0, 50}, {100, 50}}, false)) +
           Obj(1, 2, Bytes().u32(kVersion).u32(0).u32(1).u32(0).f32(2).f32(5).f32(0).f32(0).f32(5).f32(0).f32(0)
                         .add(SolidBrush(0xFF0000FF)).b) +
           Rec(0x4015, 0, Bytes().u32(1).b),
       50, 54, kBlue, 50, 57},
      {"fill region: a rectangle less another",
       Obj(6, 4, exclusion.b) + Rec(0x4013, 0x8006, Bytes().u32(0xFFFF0000).b), 75, 50, kRed, 25, 50},
      {"offset clip",
       Rec(0x4032, 0, Bytes().rect(0, 0, 50, 100).b) + Rec(0x4035, 0, Bytes().f32(50).f32(0).b) +
           FillRect(0xFFFF0000, 0, 0, 100, 100),
       75, 50, kRed, 25, 50},
      {"clear under a clip", Rec(0x4032, 0, Bytes().rect(50, 0, 50, 100).b) + Rec(0x4009, 0, Bytes().u32(0x00000000).b),
       75, 50, Color(0, 0, 0, 0), 25, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Played p = Play(Page(c.records));
    EXPECT_TRUE(p.result.emfPlus);
    EXPECT_TRUE(p.result.skipped.empty()) << EmfPlusRecordName(p.result.skipped.front());
    EXPECT_TRUE(Near(p.at(c.x, c.y), c.inside, 3));
    if (c.ox >= 0) {
      EXPECT_TRUE(Near(p.at(c.ox, c.oy), kWhite));
    }
  }
  // A horizontal hatch: one row in eight in the fore colour.
  const Played hatch =
      Play(Page(Obj(1, 1, Bytes().u32(kVersion).u32(1).u32(0).u32(0xFFFF0000).u32(0xFFFFFFFF).b) +
                Rec(0x400A, 0, Bytes().u32(1).u32(1).rect(0, 0, 100, 100).b)));
  int red = 0;
  for (int y = 0; y < 64; ++y) red += hatch.at(20, y) == kRed;
  EXPECT_EQ(red, 8);
  EXPECT_TRUE(hatch.result.skipped.empty());
  // The image's second pixel: half-transparent blue over white.
  EXPECT_TRUE(Near(Play(Page(cases[11].records)).at(80, 50), Color(127, 127, 255), 3));
}

// An object split over records is joined before it is read; a frame places
// the picture wherever it is drawn.
TEST(EmfPlusPlay, ContinuedObjectsAndPlacement) {
  const std::string path = PathObject({{0, 0}, {50, 0}, {50, 50}, {0, 50}}, true);
  const uint32_t total = static_cast<uint32_t>(path.size());
  const std::string split = Rec(0x4008, 0x8300 | 9, Bytes().u32(total).add(path.substr(0, 10)).b) +
                            Rec(0x4008, 0x8300 | 9, Bytes().u32(total).add(path.substr(10)).b);
  const std::string emf = Page(split + Rec(0x4014, 0x8000 | 9, Bytes().u32(0xFFFF0000).b));
  EXPECT_TRUE(Near(Play(emf).at(25, 25), kRed));

  Bitmap bitmap(100, 100);
  Graphics g(bitmap);
  g.Clear(kWhite);
  g.TranslateTransform(10, 0);
  PlayEmfPlus(g, emf, RectF{40, 40, 50, 50});  // half size, at (50, 40) in pixels
  EXPECT_TRUE(Near(bitmap.GetPixel(60, 50), kRed));
  EXPECT_TRUE(Near(bitmap.GetPixel(45, 50), kWhite));
  EXPECT_TRUE(Near(bitmap.GetPixel(80, 50), kWhite));
  EXPECT_EQ(g.GetTransform(), Matrix(1, 0, 0, 1, 10, 0));  // the caller's state is back
}

// A raw image split over continued records is read from its parts where
// they lie, however the parts cut its rows and pixels; a head cut short is
// joined first. Parts that end before the rows are damage.
TEST(EmfPlusPlay, ContinuedImagesAreReadFromTheirParts) {
  Bytes image;  // 10 x 10 pixels, each its own colour, one half transparent
  image.u32(kVersion).u32(1).u32(10).u32(10).u32(40).u32(PixelFormat32bppARGB).u32(0);
  for (uint32_t y = 0; y < 10; ++y)
    for (uint32_t x = 0; x < 10; ++x) image.u32((x == 3 && y == 4 ? 0x80000000u : 0xFF000000u) | x * 25 << 16 | y * 25 << 8);
  const std::string& bytes = image.b;
  const uint32_t total = static_cast<uint32_t>(bytes.size());
  // The object in parts ending at the cuts; the last part carries no flag.
  auto split = [&](std::vector<size_t> cuts, size_t end) {
    std::string records;
    size_t from = 0;
    cuts.push_back(end);
    for (size_t i = 0; i < cuts.size(); ++i) {
      const bool last = i + 1 == cuts.size();
      const std::string part = bytes.substr(from, cuts[i] - from);
      records += last ? Rec(0x4008, 0x0504, part) : Rec(0x4008, 0x8504, Bytes().u32(total).add(part).b);
      from = cuts[i];
    }
    return records;
  };
  const std::string draw = Rec(0x401A, 4, Bytes().u32(0xFFFFFFFF).u32(2).rect(0, 0, 10, 10).rect(0, 0, 100, 100).b);
  const Played whole = Play(Page(Obj(4, 5, bytes) + draw));
  EXPECT_TRUE(Near(whole.at(95, 95), Color(225, 225, 0)));
  const std::pair<const char*, std::vector<size_t>> cases[] = {
      {"cuts inside pixels and rows", {30, 43, 44, 201}},
      {"a cut on every row", {68, 108, 148, 188, 228, 268, 308, 348, 388}},
      {"a head over two parts", {20}},
  };
  for (const auto& [name, cuts] : cases) {
    SCOPED_TRACE(name);
    const Played parts = Play(Page(split(cuts, bytes.size()) + draw));
    for (int y = 5; y < 100; y += 10)
      for (int x = 5; x < 100; x += 10) ASSERT_EQ(parts.at(x, y).GetValue(), whole.at(x, y).GetValue()) << x << "," << y;
  }
  const Played cut = Play(Page(split({100}, bytes.size() - 50) + draw));
  EXPECT_TRUE(Near(cut.at(95, 95), kWhite));
  EXPECT_EQ(cut.result.skipped, (std::vector<uint16_t>{0x4008, 0x401A}));
}

// Premultiplied ARGB rows are taken as they are; a row with a colour above
// its alpha is straightened first, as ever.
TEST(EmfPlusPlay, PremultipliedImagesKeepTheirPixels) {
  const std::string image = Bytes().u32(kVersion).u32(1).u32(1).u32(2).u32(4).u32(0x000E200B).u32(0)
                                .u32(0x80400000).u32(0x40FF0000).b;
  const Played p = Play(Page(Obj(4, 5, image) + Rec(0x401A, 4, Bytes().u32(0xFFFFFFFF).u32(2).rect(0, 0, 1, 2)
                                                                   .rect(0, 0, 100, 100).b)));
  EXPECT_TRUE(Near(p.at(50, 25), Color(191, 127, 127)));  // half red-brown over white
  EXPECT_TRUE(Near(p.at(50, 75), Color(255, 191, 191)));  // red at a quarter
}

TEST(EmfPlusPlay, LackingRecordsAndObjectsAreReported) {
  Bytes unknownBrush;
  unknownBrush.u32(kVersion).u32(9).u32(0).u32(0xFF000000).u32(0xFFFFFFFF);
  const Played p = Play(Page(Rec(0x4018, 0, Bytes().f32(0.5f).u32(0).u32(1).u32(2).rect(0, 0, 9, 9).b) +
                             Obj(1, 1, unknownBrush.b) + Rec(0x400A, 0, Bytes().u32(1).u32(1).rect(0, 0, 9, 9).b) +
                             FillRect(0xFFFF0000, 50, 50, 10, 10)));
  std::vector<std::string_view> names;
  for (uint16_t t : p.result.skipped) names.push_back(EmfPlusRecordName(t));
  EXPECT_EQ(names, (std::vector<std::string_view>{"DrawCurve", "Object", "FillRects"}));
  EXPECT_TRUE(Near(p.at(55, 55), kRed));  // drawing goes on after them
  EXPECT_FALSE(HasEmfPlus(Emf({})));
  EXPECT_TRUE(HasEmfPlus(Page("")));
}

// A damaged record is skipped and listed, and the drawing goes on after it;
// one whose size leaves its comment ends that comment, and the next plays.
TEST(EmfPlusPlay, DamagedRecordsAreSkipped) {
  const std::string before = FillRect(0xFFFF0000, 0, 0, 10, 10);
  std::string shortSize = Rec(0x400A, 0x8000, Bytes().u32(0xFF000000).u32(1).rect(0, 0, 5, 5).b);
  shortSize[4] = 8;  // size below the record header
  std::string pastComment = Rec(0x400A, 0x8000, Bytes().u32(0xFF000000).u32(1).rect(0, 0, 5, 5).b);
  pastComment[4] = 100;
  Bytes badTypes;
  badTypes.u32(kVersion).u32(2).u32(0).f32(0).f32(0).f32(1).f32(1).u8(0).u8(5).u16(0);
  const struct {
    const char* name;
    std::string record;
    bool framed;  // the comment's later records are still found
  } cases[] = {
      {"size below the header", shortSize, false},
      {"size past the comment", pastComment, false},
      {"count past the record", Rec(0x400A, 0x8000, Bytes().u32(0xFF000000).u32(1000).rect(0, 0, 5, 5).b), true},
      {"object id 64", Obj(64, 1, SolidBrush(0xFF000000)), true},
      {"path id 70 in FillPath", Rec(0x4014, 70, Bytes().u32(0xFF000000).b), true},
      {"brush id 64", Rec(0x400A, 0, Bytes().u32(64).u32(1).rect(0, 0, 5, 5).b), true},
      {"unknown object type", Obj(1, 0x55, SolidBrush(0xFF000000)), true},
      {"path point type 5", Obj(1, 3, badTypes.b), true},
      {"image rows past the data",
       Obj(1, 5, Bytes().u32(kVersion).u32(1).u32(4).u32(4).u32(16).u32(PixelFormat32bppARGB).u32(0).b), true},
      {"stride below the width",
       Obj(1, 5, Bytes().u32(kVersion).u32(1).u32(4).u32(1).u32(4).u32(PixelFormat32bppARGB).u32(0).u32(0).b), true},
      {"NaN coordinate", Rec(0x400A, 0x8000, Bytes().u32(0xFF000000).u32(1).u32(0x7FC00000).f32(0).f32(1).f32(1).b),
       true},
      {"continued object above the cap", Rec(0x4008, 0x8101, Bytes().u32(0x7FFFFFFF).u32(0).b), true},
      {"curve segments past the points",
       Rec(0x4018, 0, Bytes().f32(0.5f).u32(1).u32(5).u32(3).f32(0).f32(0).f32(1).f32(1).f32(2).f32(2).b), true},
      // The second scale is the damage; the first is undone by the restore.
      {"transform beyond any device",
       Rec(0x4025, 0, Bytes().u32(1).b) + Rec(0x402E, 0, Bytes().f32(1e6f).f32(1e6f).b) +
           Rec(0x402E, 0, Bytes().f32(1e6f).f32(1e6f).b) + Rec(0x4026, 0, Bytes().u32(1).b),
       true},
      {"clip combine mode 9", Rec(0x4032, 0x0900, Bytes().rect(0, 0, 1, 1).b), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap bitmap(100, 100);
    Graphics g(bitmap);
    g.Clear(kWhite);
    const EmfPlusPlayResult result =
        PlayEmfPlus(g, Emf({Header() + before + c.record + FillRect(0xFF0000FF, 50, 50, 10, 10),
                            FillRect(0xFF00FF00, 80, 80, 10, 10) + Rec(0x4002, 0)}),
                    RectF{0, 0, 100, 100});
    EXPECT_FALSE(result.skipped.empty());
    EXPECT_TRUE(Near(bitmap.GetPixel(5, 5), kRed));
    EXPECT_TRUE(Near(bitmap.GetPixel(55, 55), c.framed ? kBlue : kWhite));
    EXPECT_TRUE(Near(bitmap.GetPixel(85, 85), Color(0, 255, 0)));
  }
  // A damaged object leaves its slot empty: the brush it replaces is not
  // drawn with.
  const Played emptied = Play(Page(Obj(1, 1, SolidBrush(0xFFFF0000)) + Obj(1, 1, Bytes().u32(kVersion).b) +
                                   Rec(0x400A, 0, Bytes().u32(1).u32(1).rect(50, 50, 10, 10).b)));
  EXPECT_TRUE(Near(emptied.at(55, 55), kWhite));
}

// A world that maps the plane onto a line (a zero scale, equal rows, an
// image placed on a line) paints nothing: that drawing is skipped, the
// ones after it are drawn.
TEST(EmfPlusPlay, AFlatWorldSkipsItsDrawingOnly) {
  const std::string image = Bytes().u32(kVersion).u32(1).u32(1).u32(1).u32(4).u32(PixelFormat32bppARGB).u32(0)
                                .u32(0xFFFF0000).b;
  const std::pair<const char*, std::string> cases[] = {
      {"zero scale", Rec(0x402E, 0, Bytes().f32(0).f32(1).b) + FillRect(0xFFFF0000, 0, 0, 100, 100)},
      {"equal rows",
       Rec(0x402A, 0, Bytes().f32(1).f32(1).f32(1).f32(1).f32(0).f32(0).b) + FillRect(0xFFFF0000, 0, 0, 100, 100)},
      {"stroke", Rec(0x402E, 0, Bytes().f32(1).f32(0).b) +
                     Obj(2, 2, Bytes().u32(kVersion).u32(0).u32(0).u32(0).f32(20).add(SolidBrush(0xFFFF0000)).b) +
                     Obj(3, 3, PathObject({{0, 0}, {100, 100}}, false)) + Rec(0x4015, 3, Bytes().u32(2).b)},
      {"image on a line", Obj(4, 5, image) + Rec(0x401B, 4, Bytes().u32(0xFFFFFFFF).u32(2).rect(0, 0, 1, 1).u32(3)
                                                               .f32(0).f32(0).f32(100).f32(100).f32(50).f32(50).b)},
  };
  for (const auto& [name, records] : cases) {
    SCOPED_TRACE(name);
    const Played p = Play(Page(records + Rec(0x402B, 0) + FillRect(0xFF0000FF, 50, 50, 10, 10)));
    EXPECT_TRUE(Near(p.at(55, 55), kBlue));
    EXPECT_TRUE(Near(p.at(20, 80), kWhite));
  }
}

// The recorder carries EMF+ records in comments: the file enumerates as
// header, comments, EOF, counts as EMF+ only, and plays.
TEST(EmfPlusPlay, RecordedCommentsCarryEmfPlus) {
  const gdi::Rect frame{0, 0, 2000, 1000};
  gdi::HDC dc = gdi::CreateEnhMetaFileW(nullptr, &frame, u"");
  ASSERT_TRUE(gdi::GdiComment(dc, Bytes().u32(0x2B464D45).add(Header()).b));
  ASSERT_TRUE(gdi::GdiComment(dc, Bytes().u32(0x2B464D45).add(Rec(0x4009, 0, Bytes().u32(0xFF00FF00).b))
                                      .add(Rec(0x4002, 0)).b));
  ASSERT_TRUE(gdi::GdiComment(dc, "odd"));  // padded to four bytes, data size kept
  const std::string emf = gdi::CloseEnhMetaFile(dc);
  std::vector<uint32_t> types;
  std::vector<uint32_t> sizes;
  gdi::EnumEnhMetaFile(emf, [&](const gdi::EmfRecord& r) {
    types.push_back(r.Type());
    if (r.Type() == gdi::EMR_GDICOMMENT) sizes.push_back(r.U32(8));
    return true;
  });
  EXPECT_EQ(types, (std::vector<uint32_t>{gdi::EMR_HEADER, gdi::EMR_GDICOMMENT, gdi::EMR_GDICOMMENT,
                                          gdi::EMR_GDICOMMENT, gdi::EMR_EOF}));
  EXPECT_EQ(sizes, (std::vector<uint32_t>{32, 4 + 16 + 12, 3}));
  EXPECT_TRUE(gdi::IsEmfPlusOnly(emf));
  EXPECT_TRUE(Near(Play(emf).at(50, 50), Color(0, 255, 0)));
  EXPECT_FALSE(gdi::GdiComment(nullptr, "x"));
}

// Text is filled as glyph outlines of the font's family at its size; a
// family that is not installed is reported, not guessed.
TEST(EmfPlusPlay, StringsAreFilledAsGlyphOutlines) {
  auto font = [](std::u16string_view family) {
    Bytes f;
    f.u32(kVersion).f32(40).u32(2).u32(0).u32(0).u32(static_cast<uint32_t>(family.size()));
    for (char16_t c : family) f.u16(c);
    return Obj(2, 6, f.b);
  };
  auto text = [](std::u16string_view t) {
    Bytes d;
    d.u32(0xFF000000).u32(0xFFFFFFFF).u32(static_cast<uint32_t>(t.size())).rect(0, 20, 100, 60);
    for (char16_t c : t) d.u16(c);
    return Rec(0x401C, 0x8002, d.b);
  };
  const Played hello = Play(Page(font(u"Arial") + text(u"Hello")));
  EXPECT_TRUE(hello.result.skipped.empty());
  int dark = 0, outside = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      const bool ink = hello.at(x, y).GetR() < 128;
      (y >= 20 && y < 70 ? dark : outside) += ink;
    }
  EXPECT_GT(dark, 100);
  EXPECT_EQ(outside, 0);
  const Played missing = Play(Page(font(u"No Such Family 54") + text(u"Hello")));
  EXPECT_EQ(missing.result.skipped, (std::vector<uint16_t>{0x401C}));

  // Driver strings: characters looked up in the font (options 1) placed by
  // their advances from the first position (options 4), on the baseline.
  auto glyphs = [](std::u16string_view t, uint32_t options) {
    Bytes d;
    d.u32(0xFF000000).u32(options).u32(0).u32(static_cast<uint32_t>(t.size()));
    for (char16_t c : t) d.u16(c);
    for (size_t i = 0; i < t.size(); ++i) d.f32(5 + 25.0f * i).f32(60);
    return Rec(0x4036, 0x8002, d.b);
  };
  for (uint32_t options : {1u, 5u}) {
    SCOPED_TRACE(options);
    const Played run = Play(Page(font(u"Arial") + glyphs(u"HH", options)));
    EXPECT_TRUE(run.result.skipped.empty());
    EXPECT_LT(run.at(10, 50).GetR(), 128);  // the first H's left stem, above the baseline
    EXPECT_EQ(run.at(10, 65), kWhite);       // nothing below it
  }
  EXPECT_EQ(Play(Page(font(u"No Such Family 54") + glyphs(u"H", 1))).result.skipped,
            (std::vector<uint16_t>{0x4036}));
}

// Once installed, the context-level player draws EMF+-only pictures onto
// raster contexts, where their classic records would draw nothing; a file
// with classic drawing still plays its classic records.
TEST(EmfPlusPlay, ContextPlaybackDrawsEmfPlusOnlyPictures) {
  InstallEmfPlusPlayer();
  gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
  gdi::HBITMAP bitmap = gdi::CreateCompatibleBitmap(dc, 60, 60);
  gdi::HGDIOBJ old = gdi::SelectObject(dc, reinterpret_cast<gdi::HGDIOBJ>(bitmap));
  const gdi::Rect all{0, 0, 60, 60};
  gdi::FillRect(dc, all, reinterpret_cast<gdi::HBRUSH>(gdi::GetStockObject(gdi::WHITE_BRUSH)));
  gdi::SetViewportOrgEx(dc, 10, 10, nullptr);  // logical (0, 0) is pixel (10, 10)
  const std::string emf = Page(FillRect(0xFFFF0000, 0, 0, 50, 100));
  ASSERT_TRUE(gdi::PlayEnhMetaFile(dc, emf, gdi::Rect{0, 0, 40, 40}));
  EXPECT_EQ(gdi::GetPixel(dc, 5, 5), 0x0000FFu);     // 0x00BBGGRR; (15, 15) in pixels
  EXPECT_EQ(gdi::GetPixel(dc, 25, 5), 0xFFFFFFu);   // right of the half the rectangle covers
  EXPECT_EQ(gdi::GetPixel(dc, -5, -5), 0xFFFFFFu);  // outside the placed picture
  gdi::SelectObject(dc, old);
  gdi::DeleteObject(bitmap);
  gdi::DeleteDC(dc);
}

// A page of every kind of record, mutated at random: each copy plays to the
// end, skipping what is damaged, or stops with GdipError or EmfError; never
// a crash (ASan).
TEST(EmfPlusPlay, MutatedPagesNeverCrash) {
  const std::string square = PathObject({{20, 20}, {60, 20}, {60, 60}, {20, 60}}, true);
  Bytes pen;
  pen.u32(kVersion).u32(0).u32(0x01A0).u32(0).f32(3).u32(5).f32(1).u32(2).f32(2).f32(1).add(SolidBrush(0xFF00FF00));
  const std::string image = Bytes().u32(kVersion).u32(1).u32(2).u32(2).u32(8).u32(PixelFormat32bppARGB).u32(0)
                                .u32(0xFFFF0000).u32(0x800000FF).u32(0xFF00FF00).u32(0).b;
  const std::string page =
      Page(Rec(0x4009, 0, Bytes().u32(0xFFFFFFFF).b) + Obj(1, 3, square) + Obj(2, 2, pen.b) +
           Obj(3, 1, SolidBrush(0x80FF0000)) + Obj(4, 5, image) + Rec(0x4025, 0, Bytes().u32(1).b) +
           Rec(0x402F, 0, Bytes().f32(30).b) + Rec(0x4033, 0x0101, {}) + Rec(0x4014, 1, Bytes().u32(3).b) +
           Rec(0x4015, 1, Bytes().u32(2).b) + Rec(0x4026, 0, Bytes().u32(1).b) +
           Rec(0x401A, 4, Bytes().u32(0xFFFFFFFF).u32(2).rect(0, 0, 2, 2).rect(10, 10, 30, 30).b) +
           Rec(0x400D, 0x2002, Bytes().u32(3).f32(0).f32(0).f32(90).f32(10).f32(50).f32(90).b));
  std::mt19937 random(54);
  uint32_t start;  // the EMF header is left whole: its own reader is tested elsewhere
  std::memcpy(&start, &page[4], 4);
  int ended = 0;
  for (int i = 0; i < 300; ++i) {
    std::string copy = page;
    const int changes = 1 + static_cast<int>(random() % 8);
    for (int c = 0; c < changes; ++c) {
      const size_t at = start + random() % (copy.size() - start);
      copy[at] = static_cast<char>(random() % 4 == 0 ? 0xFF : random());
    }
    Bitmap bitmap(64, 64);
    Graphics g(bitmap);
    try {
      ended += !PlayEmfPlus(g, copy, RectF{0, 0, 64, 64}).skipped.empty();
    } catch (const GdipError&) {
      ++ended;
    } catch (const gdi::EmfError&) {
      ++ended;
    }
  }
  EXPECT_GT(ended, 0);
}

}  // namespace
}  // namespace raster
