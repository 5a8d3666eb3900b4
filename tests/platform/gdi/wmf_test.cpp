// Windows metafiles: headers, records played into an enhanced metafile,
// sizes, and damaged files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <optional>

#include "platform/gdi/emf_records.h"
#include "platform/gdi/metafile_play.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/streams.h"
#include "tests/platform/gdi/record_list.h"

namespace gdi {
namespace {

using testing::Rec;
using testing::Records;
using testing::TypesOf;

[[maybe_unused]] const bool kPinned = [] { return setenv("QUIRELLE_FONT_SET", "pinned", 1) == 0; }();

void Put16(std::string& s, int v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, static_cast<int>(v & 0xFFFF));
  Put16(s, static_cast<int>(v >> 16));
}

// One record: parameter words, then raw bytes padded to a word.
std::string WRec(uint16_t function, std::initializer_list<int> words, std::string tail = {}) {
  std::string params;
  for (int w : words) Put16(params, w);
  params += tail;
  if (params.size() % 2) params.push_back('\0');
  std::string r;
  Put32(r, static_cast<uint32_t>(3 + params.size() / 2));
  Put16(r, function);
  return r + params;
}

struct Box {
  int left, top, right, bottom, inch;
};

std::string Wmf(const std::vector<std::string>& records, std::optional<Box> placeable = {}) {
  std::string body;
  for (const std::string& r : records) body += r;
  body += WRec(0x0000, {});
  std::string header;
  Put16(header, 1);
  Put16(header, 9);
  Put16(header, 0x0300);
  Put32(header, static_cast<uint32_t>((18 + body.size()) / 2));
  Put16(header, 4);  // objects
  Put32(header, 64);
  Put16(header, 0);
  std::string out;
  if (placeable) {
    std::string p;
    Put32(p, 0x9AC6CDD7);
    Put16(p, 0);
    Put16(p, placeable->left);
    Put16(p, placeable->top);
    Put16(p, placeable->right);
    Put16(p, placeable->bottom);
    Put16(p, placeable->inch);
    Put32(p, 0);
    uint16_t sum = 0;
    for (size_t i = 0; i < p.size(); i += 2) sum ^= static_cast<uint16_t>(static_cast<uint8_t>(p[i]) | static_cast<uint8_t>(p[i + 1]) << 8);
    Put16(p, sum);
    out = p;
  }
  return out + header + body;
}

const Rec& First(const std::vector<Rec>& recs, uint32_t type) {
  for (const Rec& r : recs)
    if (r.type == type) return r;
  throw std::runtime_error("no record of type " + std::to_string(type));
}

// A 2 x 2 24-bit packed DIB.
std::string Dib() {
  std::string d;
  Put32(d, 40);
  Put32(d, 2);
  Put32(d, 2);
  Put16(d, 1);
  Put16(d, 24);
  for (int i = 0; i < 6; ++i) Put32(d, 0);
  d += std::string(16, '\x55');
  return d;
}

TEST(Wmf, PlaceableFileLoadsAsMappedEmfAndKeepsItsBytes) {
  InitGraphicsHooks();
  const std::string wmf = Wmf(
      {WRec(0x020C, {720, 1440}),                  // SETWINDOWEXT y, x
       WRec(0x02FA, {0, 20, 0, 0x00FF, 0}),        // CREATEPENINDIRECT solid, width 20, red
       WRec(0x012D, {0}),                          // SELECTOBJECT
       WRec(0x041B, {360, 720, 72, 144}),          // RECTANGLE bottom, right, top, left
       WRec(0x0521, {2}, std::string("Hi") + std::string("\x64\0\xC8\0", 4))},  // TEXTOUT y 100, x 200
      Box{0, 0, 1440, 720, 1440});
  graphics::Metafile m;
  rtl::MemoryStream in(wmf);
  m.LoadFromStream(in);
  EXPECT_FALSE(m.Enhanced());
  EXPECT_EQ(m.Inch(), 1440);
  EXPECT_EQ(m.Width(), 96);
  EXPECT_EQ(m.Height(), 48);
  rtl::MemoryStream out;
  m.SaveToStream(out);
  EXPECT_EQ(out.Bytes(), wmf);

  const std::string& emf = m.EnhancedData();
  const EnhMetaHeader h = ReadEnhMetaHeader(emf);
  EXPECT_EQ(h.rclFrame, (Rect{0, 0, 2540, 1270}));
  const auto recs = Records(emf);
  EXPECT_EQ(First(recs, EMR_SETMAPMODE).U32(8), uint32_t{MM_ANISOTROPIC});
  EXPECT_EQ(First(recs, EMR_SETVIEWPORTEXTEX).I32(8), 96);
  const Rec& pen = First(recs, EMR_CREATEPEN);
  EXPECT_EQ(pen.I32(16), 20);
  EXPECT_EQ(pen.U32(24), 0x0000FFu);
  const Rec& rect = First(recs, EMR_RECTANGLE);
  EXPECT_EQ(EmfRecord(rect.bytes, 0).RectL(8), (Rect{144, 72, 720, 360}));
  const EmrExtTextOut text = ReadExtTextOut(EmfRecord(First(recs, EMR_EXTTEXTOUTW).bytes, 0));
  EXPECT_EQ(text.textW, u"Hi");
  EXPECT_EQ(text.ptlReference, (Point{200, 100}));
  // Device bounds: 1440 units across 96 pixels, 15 units a pixel.
  EXPECT_NEAR(text.rclBounds.left, 13, 1);
  EXPECT_NEAR(text.rclBounds.top, 7, 1);
  EXPECT_NEAR(h.rclBounds.left, 10, 1);
  EXPECT_NEAR(h.rclBounds.top, 5, 1);
  EXPECT_LE(h.rclBounds.right, 96);
  // The pen the file left selected is deleted after the file's state is undone.
  EXPECT_EQ(TypesOf(recs, {EMR_RESTOREDC, EMR_DELETEOBJECT}),
            (std::vector<uint32_t>{EMR_RESTOREDC, EMR_DELETEOBJECT}));
}

TEST(Wmf, RecordsBecomeTheirEnhancedForms) {
  struct Case {
    const char* name;
    std::string record;
    std::vector<uint32_t> types;  // any of these
    size_t offset;
    int32_t value;
  };
  const std::vector<Case> cases = {
      {"ellipse", WRec(0x0418, {40, 30, 20, 10}), {EMR_ELLIPSE}, 8, 10},
      {"round rect", WRec(0x061C, {6, 5, 40, 30, 20, 10}), {EMR_ROUNDRECT}, 24, 5},
      {"pie", WRec(0x081A, {1, 2, 3, 4, 40, 30, 20, 10}), {EMR_PIE}, 8, 10},
      {"chord", WRec(0x0830, {1, 2, 3, 4, 40, 30, 20, 11}), {EMR_CHORD}, 8, 11},
      {"polygon", WRec(0x0324, {3, 0, 0, 10, 0, 5, 8}), {EMR_POLYGON16, EMR_POLYGON}, 0, 0},
      {"polypolygon", WRec(0x0538, {2, 3, 3, 0, 0, 1, 0, 1, 1, 5, 5, 6, 5, 6, 6}),
       {EMR_POLYPOLYGON16, EMR_POLYPOLYGON}, 0, 0},
      {"line", WRec(0x0213, {9, 7}), {EMR_LINETO}, 8, 7},
      {"text colour", WRec(0x0209, {0xFF00, 0}), {EMR_SETTEXTCOLOR}, 8, 0x00FF00},
      {"clip", WRec(0x0416, {40, 30, 20, 10}), {EMR_INTERSECTCLIPRECT}, 8, 10},
      {"dib stretch blit", WRec(0x0B41, {0x0020, 0x00CC, 2, 2, 0, 0, 20, 20, 5, 6}, Dib()), {EMR_STRETCHDIBITS}, 24, 6},
      {"stretch dib", WRec(0x0F43, {0x0020, 0x00CC, 0, 2, 2, 0, 0, 20, 20, 5, 7}, Dib()), {EMR_STRETCHDIBITS}, 24, 7},
      {"dib to device", WRec(0x0D33, {0, 2, 0, 0, 0, 2, 2, 5, 8}, Dib()), {EMR_SETDIBITSTODEVICE}, 24, 8},
      {"device bitmap blit", WRec(0x0922, {0x0020, 0x00CC, 0, 0, 2, 2, 5, 4, 0, 2, 2, 6, 0x1801}, std::string(12, 'x')),
       {EMR_STRETCHDIBITS}, 24, 4},
      {"blit without source", WRec(0x0940, {0x0021, 0x00F0, 0, 0, 0, 4, 4, 5, 9}), {EMR_BITBLT}, 24, 9},
      {"ext text", WRec(0x0A32, {5, 12, 2, ETO_OPAQUE, 0, 0, 50, 20}, "Hi"), {EMR_EXTTEXTOUTW}, 36, 12},
  };
  for (const Case& c : cases) {
    const auto recs = Records(ConvertWmfToEmf(Wmf({c.record})));
    const Rec* found = nullptr;
    for (const Rec& r : recs)
      if (std::find(c.types.begin(), c.types.end(), r.type) != c.types.end()) found = &r;
    ASSERT_NE(found, nullptr) << c.name;
    if (c.offset) {
      EXPECT_EQ(found->I32(c.offset), c.value) << c.name;
    }
  }
  // An escape leaves nothing behind.
  const auto plain = TypesOf(Records(ConvertWmfToEmf(Wmf({}))));
  EXPECT_EQ(TypesOf(Records(ConvertWmfToEmf(Wmf({WRec(0x0626, {15, 2, 0x4241})})))), plain);
}

TEST(Wmf, ObjectsTakeTheLowestFreeEntry) {
  const std::string wmf = Wmf({
      WRec(0x02FC, {0, 0x00FF, 0, 0}),  // brush red -> 0
      WRec(0x02FC, {0, 0xFF00, 0, 0}),  // brush green -> 1
      WRec(0x01F0, {0}),                // delete 0
      WRec(0x02FC, {0, 0, 0x00FF, 0}),  // brush blue -> 0 again
      WRec(0x012D, {0}),                // select entry 0: blue
      WRec(0x041B, {10, 10, 0, 0}),
  });
  const auto recs = Records(ConvertWmfToEmf(wmf));
  const Rec* selected = nullptr;
  for (const Rec& r : recs) {
    if (r.type == EMR_SELECTOBJECT && !(r.U32(8) & ENHMETA_STOCK_OBJECT)) selected = &r;
  }
  ASSERT_NE(selected, nullptr);
  const Rec* made = nullptr;
  for (const Rec& r : recs)
    if (r.type == EMR_CREATEBRUSHINDIRECT && r.U32(8) == selected->U32(8)) made = &r;
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->U32(16), 0xFF0000u);
}

TEST(Wmf, SetWinMetaFileBitsMapsTheWindowOntoTheGivenSize) {
  const std::string wmf = Wmf({WRec(0x020C, {100, 200}), WRec(0x041B, {100, 200, 0, 0})});
  const std::string emf = SetWinMetaFileBits(wmf, MM_ANISOTROPIC, 2540, 1270);
  const EnhMetaHeader h = ReadEnhMetaHeader(emf);
  EXPECT_EQ(h.rclFrame, (Rect{0, 0, 2540, 1270}));
  EXPECT_NEAR(h.rclBounds.right, 95, 1);
  EXPECT_NEAR(h.rclBounds.bottom, 47, 1);
}

TEST(Wmf, DamagedFilesEndWithAClearError) {
  InitGraphicsHooks();
  std::string badChecksum = Wmf({}, Box{0, 0, 10, 10, 1440});
  badChecksum[20] ^= 1;
  std::string tooLong = WRec(0x041B, {1, 2, 3, 4});
  tooLong[0] = static_cast<char>(200);  // 200 words in a 7-word record
  std::string tooShort = WRec(0x041B, {1, 2, 3, 4});
  tooShort[0] = 2;
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"record past the end", Wmf({tooLong})},
      {"record shorter than its header", Wmf({tooShort})},
      {"rectangle without its fields", Wmf({WRec(0x041B, {1, 2})})},
      {"text longer than its record", Wmf({WRec(0x0521, {50}, "Hi")})},
      {"placeable checksum", badChecksum},
      {"polygon counts beyond the record", Wmf({WRec(0x0538, {2, -1, -1, 0, 0})})},
  };
  for (const auto& [name, bytes] : cases) {
    EXPECT_THROW(ConvertWmfToEmf(bytes), WmfError) << name;
    graphics::Metafile m;
    rtl::MemoryStream in(bytes);
    EXPECT_THROW(m.LoadFromStream(in), graphics::InvalidGraphic) << name;
    EXPECT_TRUE(m.Empty()) << name;
  }
  EXPECT_THROW(ConvertWmfToEmf(std::string("\3\0\x09\0", 4) + std::string(14, '\0')), WmfError);
  // A bitmap whose rows are narrower than its width claims is skipped.
  const std::string narrow = WRec(0x0922, {0x0020, 0x00CC, 0, 0, 100, 0x7FFF, 0, 0,
                                  0, 0x7FFF, 100, 1 /* bytes a row */, 0x2001 /* 1 plane, 32 bits */},
                                  std::string(100, '\0'));
  EXPECT_EQ(TypesOf(Records(ConvertWmfToEmf(Wmf({narrow}))), {EMR_STRETCHDIBITS, EMR_BITBLT}), std::vector<uint32_t>{});
}

TEST(Wmf, MutatedFilesPlayOntoPixelsOrRaiseButNeverCrash) {
  std::string rop(4, '\0');
  rop[0] = 0x20, rop[1] = 0x00, rop[2] = static_cast<char>(0xCC);  // SRCCOPY, low word first
  const std::string original = Wmf(
      {WRec(0x020C, {64, 64}),                                   // SETWINDOWEXT
       WRec(0x02FA, {0, 3, 0, 0x00FF, 0}),                       // CREATEPENINDIRECT
       WRec(0x012D, {0}),                                        // SELECTOBJECT
       WRec(0x02FC, {2, 0xFF00, 0, 5}),                          // CREATEBRUSHINDIRECT hatched
       WRec(0x012D, {1}),
       WRec(0x041B, {40, 40, 4, 4}),                             // RECTANGLE
       WRec(0x0418, {60, 60, 20, 10}),                           // ELLIPSE
       WRec(0x0324, {4, 0, 0, 60, 10, 30, 60, 5, 30}),           // POLYGON
       WRec(0x0538, {2, 3, 3, 0, 0, 9, 0, 0, 9, 20, 20, 29, 20, 20, 29}),  // POLYPOLYGON
       WRec(0x0521, {4}, std::string("Fuzz") + std::string("\x0A\0\x0A\0", 4)),  // TEXTOUT
       WRec(0x0B41, {}, rop + std::string("\2\0\2\0\0\0\0\0\x10\0\x10\0\x20\0\x20\0", 16) + Dib())});
  gdi::HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP page = CreateCompatibleBitmap(dc, 64, 64);
  SelectObject(dc, page);
  ASSERT_TRUE(PlayMetaFile(dc, original));
  uint32_t seed = 777;
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  int raised = 0, played = 0;
  for (int round = 0; round < 300; ++round) {
    std::string wmf = original;
    const int changes = 1 + static_cast<int>(next() % 4);
    for (int k = 0; k < changes; ++k) {
      const size_t at = 18 + next() % (wmf.size() - 18);
      const uint32_t v = next();
      wmf[at] = static_cast<char>(next() % 3 == 0 ? (v & 1 ? 0xFF : 0x7F) : v);
    }
    PatBlt(dc, 0, 0, 64, 64, WHITENESS);
    try {
      PlayMetaFile(dc, wmf);
      ++played;
    } catch (const rtl::Exception&) {
      ++raised;
    }
  }
  EXPECT_GT(played, 0);
  EXPECT_EQ(played + raised, 300);
  DeleteDC(dc);
  DeleteObject(page);
}

}  // namespace
}  // namespace gdi
