#include <gtest/gtest.h>

#include "platform/graphics/bitmap.h"
#include "platform/rtl/streams.h"

using namespace graphics;

namespace {

std::string U16(uint16_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string U32(uint32_t v) { return U16(static_cast<uint16_t>(v)) + U16(static_cast<uint16_t>(v >> 16)); }
std::string Raw(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// A BMP file written by hand, independent of the writer under test. The
// tail (masks, colour table, pixel bits) goes in as bytes; offBits points
// right after it unless given.
std::string MakeBmp(uint32_t headerSize, int32_t width, int32_t height, int bits, uint32_t compression,
                    const std::string& tail, const std::string& pixels, uint32_t clrUsed = 0,
                    int64_t offBits = -1) {
  std::string h = U32(headerSize);
  if (headerSize == 12) {
    h += U16(static_cast<uint16_t>(width)) + U16(static_cast<uint16_t>(height)) + U16(1) + U16(bits);
  } else {
    h += U32(width) + U32(height) + U16(1) + U16(bits) + U32(compression) +
         U32(static_cast<uint32_t>(pixels.size())) + U32(2835) + U32(2835) + U32(clrUsed) + U32(0);
    h.resize(headerSize, '\0');
  }
  uint32_t off = offBits >= 0 ? static_cast<uint32_t>(offBits) : static_cast<uint32_t>(14 + h.size() + tail.size());
  return "BM" + U32(static_cast<uint32_t>(14 + h.size() + tail.size() + pixels.size())) + U32(0) + U32(off) + h +
         tail + pixels;
}

std::string Quad(int r, int g, int b) { return Raw({b, g, r, 0}); }
// red, lime, blue, white, black, yellow: the six colours of the fixture.
const std::string kPalette6 = Quad(255, 0, 0) + Quad(0, 255, 0) + Quad(0, 0, 255) + Quad(255, 255, 255) +
                              Quad(0, 0, 0) + Quad(255, 255, 0);
// The fixture is 3 x 2: top row red, lime, blue; bottom row white, black,
// yellow.
const Color kExpected[2][3] = {{clRed, clLime, clBlue}, {clWhite, clBlack, clYellow}};
const Color k1Bit[2][3] = {{clBlack, clWhite, clBlack}, {clWhite, clBlack, clWhite}};

Bitmap Load(const std::string& bytes) {
  rtl::MemoryStream s(bytes);
  Bitmap b;
  b.LoadFromStream(s);
  return b;
}

std::string Save(const Bitmap& b) {
  rtl::MemoryStream s;
  b.SaveToStream(s);
  return s.Bytes();
}

struct BmpCase {
  const char* name;
  std::string file;
  PixelFormat format;
};

std::vector<BmpCase> Cases() {
  const std::string rgb24Bottom = Raw({255, 255, 255, 0, 0, 0, 0, 255, 255, 0, 0, 0});
  const std::string rgb24Top = Raw({0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0});
  std::string v5 = U32(124) + U32(3) + U32(2) + U16(1) + U16(32) + U32(3) + U32(24) + U32(0) + U32(0) +
                   U32(0) + U32(0) + U32(0xFF0000) + U32(0xFF00) + U32(0xFF) + U32(0xFF000000);
  v5.resize(124, '\0');
  const std::string px32 = Raw({255, 255, 255, 9, 0, 0, 0, 9, 0, 255, 255, 9}) +
                           Raw({0, 0, 255, 9, 0, 255, 0, 9, 255, 0, 0, 9});
  return {
      {"1bit", MakeBmp(40, 3, 2, 1, 0, Quad(0, 0, 0) + Quad(255, 255, 255), Raw({0xA0, 0, 0, 0, 0x40, 0, 0, 0})),
       pf1bit},
      {"4bit", MakeBmp(40, 3, 2, 4, 0, kPalette6, Raw({0x34, 0x50, 0, 0, 0x01, 0x20, 0, 0}), 6), pf4bit},
      {"8bit", MakeBmp(40, 3, 2, 8, 0, kPalette6, Raw({3, 4, 5, 0, 0, 1, 2, 0}), 6), pf8bit},
      // clrUsed 0 implies 256 entries, but the bits start after six: the
      // table is cut short, as in bitmaps rebuilt from metafile records.
      {"8bit short table", MakeBmp(40, 3, 2, 8, 0, kPalette6, Raw({3, 4, 5, 0, 0, 1, 2, 0}), 0), pf8bit},
      {"8bit core header",
       MakeBmp(12, 3, 2, 8, 0, Raw({0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 255}),
               Raw({3, 4, 5, 0, 0, 1, 2, 0})),
       pf8bit},
      {"15bit", MakeBmp(40, 3, 2, 16, 0, "", U16(0x7FFF) + U16(0) + U16(0x7FE0) + U16(0) +
                                                  U16(0x7C00) + U16(0x03E0) + U16(0x001F) + U16(0)),
       pf15bit},
      {"16bit bitfields", MakeBmp(40, 3, 2, 16, 3, U32(0xF800) + U32(0x07E0) + U32(0x1F),
                                  U16(0xFFFF) + U16(0) + U16(0xFFE0) + U16(0) + U16(0xF800) + U16(0x07E0) +
                                      U16(0x001F) + U16(0)),
       pf16bit},
      {"16bit 4-4-4 bitfields", MakeBmp(40, 3, 2, 16, 3, U32(0xF00) + U32(0x0F0) + U32(0x00F),
                                        U16(0xFFF) + U16(0) + U16(0xFF0) + U16(0) + U16(0xF00) + U16(0x0F0) +
                                            U16(0x00F) + U16(0)),
       pfCustom},
      {"24bit", MakeBmp(40, 3, 2, 24, 0, "", rgb24Bottom + rgb24Top), pf24bit},
      {"24bit top-down", MakeBmp(40, 3, -2, 24, 0, "", rgb24Top + rgb24Bottom), pf24bit},
      {"24bit V4 header", MakeBmp(108, 3, 2, 24, 0, "", rgb24Bottom + rgb24Top), pf24bit},
      {"32bit", MakeBmp(40, 3, 2, 32, 0, "", px32), pf32bit},
      {"32bit V5 bitfields", "BM" + U32(14 + 124 + 24) + U32(0) + U32(14 + 124) + v5 + px32, pf32bit},
      // Bottom row as an absolute run, top row as three encoded runs.
      {"rle8", MakeBmp(40, 3, 2, 8, 1, kPalette6,
                       Raw({0, 3, 3, 4, 5, 0, 0, 0, 1, 0, 1, 1, 1, 2, 0, 1}), 6),
       pf8bit},
      {"rle4", MakeBmp(40, 3, 2, 4, 2, kPalette6, Raw({0, 3, 0x34, 0x50, 0, 0, 1, 0x00, 1, 0x11, 1, 0x22, 0, 1}), 6),
       pf4bit},
  };
}

}  // namespace

TEST(Bmp, DecodesEveryFormAndSavesPixelIdentical) {
  for (const BmpCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    Bitmap b = Load(c.file);
    ASSERT_EQ(b.Width(), 3);
    ASSERT_EQ(b.Height(), 2);
    EXPECT_EQ(b.PixelFormat(), c.format);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        Color want = c.format == pf1bit ? k1Bit[y][x] : kExpected[y][x];
        EXPECT_EQ(b.Pixel(x, y), want) << x << "," << y;
      }
    Bitmap again = Load(Save(b));
    EXPECT_EQ(again.PixelFormat(), c.format == pfCustom ? pf32bit : c.format);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(again.Pixel(x, y), b.Pixel(x, y)) << x << "," << y;
  }
}

TEST(Bmp, KeepsAlphaBytesOf32BitFiles) {
  Bitmap b = Load(Cases()[11].file);
  EXPECT_EQ(b.ScanLine(0)[3], 9);
  EXPECT_EQ(Load(Save(b)).ScanLine(1)[7], 9);
}

// A header's alpha mask is what makes the fourth byte alpha, on reading
// and on writing it back.
TEST(Bmp, AlphaMaskMeansStraightAlphaBothWays) {
  EXPECT_EQ(Load(Cases()[11].file).AlphaFormat(), afIgnored);
  EXPECT_EQ(Load(Cases()[12].file).AlphaFormat(), afDefined);

  Bitmap b(3, 2, pf32bit);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      uint8_t* p = b.ScanLine(y) + 4 * x;
      p[0] = static_cast<uint8_t>(10 * x), p[1] = static_cast<uint8_t>(20 * y), p[2] = 30, p[3] = static_cast<uint8_t>(x * 100);
    }
  b.SetAlphaFormat(afDefined);
  rtl::MemoryStream s;
  SaveBmpWithAlpha(b, s);
  const Bitmap again = Load(s.Bytes());
  EXPECT_EQ(again.PixelFormat(), pf32bit);
  EXPECT_EQ(again.AlphaFormat(), afDefined);
  for (int y = 0; y < 2; ++y)
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(again.ScanLine(y)), 12),
              std::string(reinterpret_cast<const char*>(b.ScanLine(y)), 12));
  // Without straight alpha the file is the plain one.
  b.SetAlphaFormat(afIgnored);
  rtl::MemoryStream plain;
  SaveBmpWithAlpha(b, plain);
  EXPECT_EQ(plain.Bytes(), Save(b));
  EXPECT_EQ(Load(plain.Bytes()).AlphaFormat(), afIgnored);
}

TEST(Bmp, RleDeltaSkipsPixelsAndLongRunsAreClipped) {
  // 4 x 3: a run of 9 on the bottom row (clipped to 4), end of line, a
  // delta of (1, 1) over the middle row, one pixel, then end of bitmap.
  std::string file = MakeBmp(40, 4, 3, 8, 1, kPalette6, Raw({9, 1, 0, 0, 0, 2, 1, 1, 1, 5, 0, 1}), 6);
  Bitmap b = Load(file);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(b.Pixel(x, 2), clLime);
  EXPECT_EQ(b.Pixel(0, 1), clRed);  // skipped: index 0
  EXPECT_EQ(b.Pixel(1, 0), clYellow);
  EXPECT_EQ(b.Pixel(0, 0), clRed);
}

TEST(Bmp, DamagedFilesRaiseInvalidGraphic) {
  const std::string good = MakeBmp(40, 3, 2, 24, 0, "", std::string(24, '\x10'));
  struct Bad {
    const char* name;
    std::string file;
  };
  std::string badMagic = good;
  badMagic[0] = 'X';
  std::string hugeHeader = good;
  hugeHeader.replace(14, 4, U32(0xFFFFFFF0));
  const Bad cases[] = {
      {"truncated bits", good.substr(0, good.size() - 5)},
      {"truncated header", good.substr(0, 30)},
      {"cut inside colour table", MakeBmp(40, 3, 2, 8, 0, kPalette6, "", 6).substr(0, 60)},
      {"not BM", badMagic},
      {"header size past end", hugeHeader},
      {"zero width", MakeBmp(40, 0, 2, 24, 0, "", "")},
      {"over 2^28 pixels", MakeBmp(40, 65536, 65536, 24, 0, "", "")},
      {"2 bits per pixel", MakeBmp(40, 3, 2, 2, 0, "", std::string(8, '\0'))},
      {"embedded JPEG", MakeBmp(40, 3, 2, 0, 4, "", "\xFF\xD8\xFF")},
      {"bitfields at 24 bits", MakeBmp(40, 3, 2, 24, 3, U32(0xFF) + U32(0xFF00) + U32(0xFF0000), std::string(24, 0))},
      {"rle absolute run past end", MakeBmp(40, 3, 2, 8, 1, kPalette6, Raw({0, 20, 1, 2}), 6)},
      {"rle delta cut short", MakeBmp(40, 3, 2, 8, 1, kPalette6, Raw({0, 2, 1}), 6)},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap b(2, 2, pf24bit);
    rtl::MemoryStream s(c.file);
    EXPECT_THROW(b.LoadFromStream(s), InvalidGraphic);
    EXPECT_EQ(b.Width(), 2);  // a failed load leaves the bitmap as it was
  }
}

TEST(Bmp, SavesBottomUpInfoHeaderWithPaletteAndResolution) {
  Bitmap b(3, 2, pf8bit);
  b.ScanLine(0)[0] = 7;   // top-left
  b.ScanLine(1)[0] = 200;  // bottom-left
  const std::string f = Save(b);
  ASSERT_EQ(f.size(), 14u + 40 + 1024 + 8);
  EXPECT_EQ(f.substr(0, 2), "BM");
  EXPECT_EQ(f.substr(10, 4), U32(14 + 40 + 1024));
  EXPECT_EQ(f.substr(14, 4), U32(40));
  EXPECT_EQ(f.substr(22, 4), U32(2));  // positive height: bottom-up
  EXPECT_EQ(f.substr(28, 2), U16(8));
  EXPECT_EQ(f[14 + 40 + 4 * 200], '\xC8');  // gray ramp entry 200
  EXPECT_EQ(static_cast<uint8_t>(f[14 + 40 + 1024]), 200);  // first stored row is the bottom one
  EXPECT_EQ(static_cast<uint8_t>(f[14 + 40 + 1024 + 4]), 7);

  // Resolution: 96 dpi becomes 3781 pixels per metre at offsets 38 and 42,
  // and a loaded file's resolution survives a save.
  SetBitmapResolution(b, 96);
  const std::string r = Save(b);
  EXPECT_EQ(r.substr(38, 4), U32(3781));
  EXPECT_EQ(r.substr(42, 4), U32(3781));
  SetBitmapResolution(b, 300);
  EXPECT_EQ(b.XPelsPerMeter(), 11812);
  const std::string loaded = Save(Load(Cases()[8].file));
  EXPECT_EQ(loaded.substr(38, 4), U32(2835));
}

TEST(Bmp, EmptyBitmapSavesNothingAndEmptyStreamLoadsEmpty) {
  EXPECT_EQ(Save(Bitmap()), "");
  Bitmap b(4, 4);
  rtl::MemoryStream empty;
  b.LoadFromStream(empty);
  EXPECT_TRUE(b.Empty());
}

// A stream that is not a memory stream: the row writer takes its other road.
class PlainStream : public rtl::Stream {
 public:
  int64_t Read(void* buffer, int64_t count) override { return bytes.Read(buffer, count); }
  int64_t Write(const void* buffer, int64_t count) override { return bytes.Write(buffer, count); }
  int64_t Seek(int64_t offset, rtl::SeekOrigin origin) override { return bytes.Seek(offset, origin); }
  int64_t Size() override { return bytes.Size(); }
  void SetSize(int64_t size) override { bytes.SetSize(size); }
  rtl::MemoryStream bytes;
};

// The row writer gives the bytes a bitmap of the same rows saves, whatever
// the order of the rows, wherever the file starts in the stream and
// whatever the stream held there before (the rows' padding comes out zero).
TEST(Bmp, RowWriterWritesTheFileTheBitmapSaves) {
  for (PixelFormat format : {pf8bit, pf24bit, pf32bit}) {
    for (int width : {1, 2, 3, 5}) {
      for (int kind : {0, 1, 2}) {  // memory stream, one holding older bytes, another stream
        SCOPED_TRACE(testing::Message() << "format " << format << ", width " << width << ", stream " << kind);
        const int height = 3, bytes = width * (format == pf8bit ? 1 : format == pf24bit ? 3 : 4);
        Bitmap b(width, height, format);
        for (int y = 0; y < height; ++y)
          for (int i = 0; i < bytes; ++i) b.ScanLine(y)[i] = static_cast<uint8_t>(31 * y + 7 * i + 1);
        const std::string older = kind == 1 ? std::string(2000, '\xEE') : "";
        PlainStream plain;
        rtl::MemoryStream memory;
        rtl::Stream& s = kind == 2 ? static_cast<rtl::Stream&>(plain) : memory;
        s.WriteBytes("prefix" + older);
        s.SetPosition(6);
        BmpRowWriter w(s, width, height, format);
        for (int y : {1, 2, 0}) {
          std::copy(b.ScanLine(y), b.ScanLine(y) + bytes, w.Row(y));
          w.WriteRow(y);
        }
        w.Finish();
        const std::string file = "prefix" + Save(b);
        const std::string& got = kind == 2 ? plain.bytes.Bytes() : memory.Bytes();
        EXPECT_EQ(got.substr(0, file.size()), file);
        EXPECT_EQ(got.size(), std::max(file.size(), 6 + older.size()));
        EXPECT_EQ(s.Position(), static_cast<int64_t>(file.size()));
      }
    }
  }
  rtl::MemoryStream s;
  EXPECT_THROW(BmpRowWriter(s, 2, 2, pf16bit), InvalidGraphicOperation);
}
