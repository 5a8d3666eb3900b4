#include "platform/graphics/icon.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/png.h"
#include "platform/rtl/streams.h"

using namespace graphics;

namespace {

std::string U16(uint16_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string U32(uint32_t v) { return U16(static_cast<uint16_t>(v)) + U16(static_cast<uint16_t>(v >> 16)); }
std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// An icon image as stored: info header with the doubled height, colour
// table, colour rows and AND rows, both bottom-up.
std::string Dib(int w, int h, int bits, const std::string& table, uint32_t clrUsed, const std::string& xorRows,
                const std::string& andRows) {
  std::string header = U32(40) + U32(static_cast<uint32_t>(w)) + U32(static_cast<uint32_t>(2 * h)) + U16(1) +
                       U16(static_cast<uint16_t>(bits)) + U32(0) + U32(0) + U32(0) + U32(0) + U32(clrUsed) + U32(0);
  return header + table + xorRows + andRows;
}

// The directory (type 1 icon, 2 cursor) followed by the images.
std::string IconFile(uint16_t type, const std::vector<std::string>& images, uint16_t hotX = 0, uint16_t hotY = 0) {
  std::string out = U16(0) + U16(type) + U16(static_cast<uint16_t>(images.size()));
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (const std::string& image : images) {
    out += B({0, 0, 0, 0}) + U16(hotX) + U16(hotY) + U32(static_cast<uint32_t>(image.size())) + U32(offset);
    offset += static_cast<uint32_t>(image.size());
  }
  for (const std::string& image : images) out += image;
  return out;
}

// 2 x 2, 24 bits: top row red, green; bottom row blue, white. The top right
// pixel is transparent in the mask.
const std::string kDib24 = Dib(2, 2, 24, "", 0,
                               B({255, 0, 0, 255, 255, 255, 0, 0}) + B({0, 0, 255, 0, 255, 0, 0, 0}),
                               B({0, 0, 0, 0}) + B({0x40, 0, 0, 0}));
// 1 x 1, 32 bits with alpha 128.
const std::string kDib32 = Dib(1, 1, 32, "", 0, B({30, 20, 10, 128}), B({0, 0, 0, 0}));
// 2 x 1, 8 bits with a two-entry table (red, blue): indices 1, 0.
const std::string kDib8 = Dib(2, 1, 8, B({0, 0, 255, 0, 255, 0, 0, 0}), 2, B({1, 0, 0, 0}), B({0x80, 0, 0, 0}));

std::string PngEntry() {
  PngImage png;
  png.SetSize(2, 1);
  png.CreateAlpha();
  uint8_t* row = png.Scanline(0);
  row[0] = 3, row[1] = 2, row[2] = 1;
  png.AlphaScanline(0)[1] = 0;
  rtl::MemoryStream out;
  png.SaveToStream(out);
  return out.Bytes();
}

Icon Load(const std::string& bytes) {
  rtl::MemoryStream in(bytes);
  Icon icon;
  icon.LoadFromStream(in);
  return icon;
}

uint32_t Bgra(const Bitmap& b, int x, int y) {
  const uint8_t* p = b.ScanLine(y) + 4 * x;
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool MaskBit(const Bitmap& m, int x, int y) { return m.ScanLine(y)[x >> 3] & (0x80 >> (x & 7)); }

}  // namespace

TEST(Icon, DecodesTheFirstImageWithItsMask) {
  // Each file holds a second, different image that must not be chosen.
  struct Case {
    const char* name;
    std::string file;
    int w, h;
    std::vector<uint32_t> bgra;  // row by row, top first
    std::vector<bool> transparent;
  } cases[] = {
      {"24-bit", IconFile(1, {kDib24, kDib32}), 2, 2, {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF},
       {false, true, false, false}},
      {"32-bit", IconFile(1, {kDib32, kDib24}), 1, 1, {0x800A141E}, {false}},
      {"8-bit table", IconFile(1, {kDib8, kDib24}), 2, 1, {0x000000FF, 0x00FF0000}, {true, false}},
      {"png", IconFile(1, {PngEntry(), kDib24}), 2, 1, {0xFF010203, 0x00000000}, {false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Icon icon = Load(c.file);
    ASSERT_EQ(icon.Width(), c.w);
    ASSERT_EQ(icon.Height(), c.h);
    EXPECT_TRUE(icon.HandleAllocated());
    EXPECT_FALSE(icon.IsCursor());
    ASSERT_EQ(icon.ColorBitmap().PixelFormat(), pf32bit);
    ASSERT_EQ(icon.MaskBitmap().PixelFormat(), pf1bit);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        EXPECT_EQ(Bgra(icon.ColorBitmap(), x, y), c.bgra[static_cast<size_t>(y * c.w + x)]) << x << "," << y;
        EXPECT_EQ(MaskBit(icon.MaskBitmap(), x, y), c.transparent[static_cast<size_t>(y * c.w + x)]) << x << "," << y;
      }
  }
}

TEST(Icon, BitmapTakesAlphaFromTheMaskWhenTheImageHasNone) {
  Bitmap b;
  b.Assign(Load(IconFile(1, {kDib24})));
  ASSERT_EQ(b.PixelFormat(), pf32bit);
  EXPECT_EQ(b.AlphaFormat(), afDefined);
  EXPECT_EQ(b.ScanLine(0)[3], 255);
  EXPECT_EQ(b.ScanLine(0)[7], 0);

  b.Assign(Load(IconFile(1, {kDib32})));
  EXPECT_EQ(b.ScanLine(0)[3], 128);
}

TEST(Icon, CursorKeepsItsHotSpotAndFileBytes) {
  const std::string file = IconFile(2, {kDib24}, 1, 0);
  Icon cursor = Load(file);
  EXPECT_TRUE(cursor.IsCursor());
  EXPECT_EQ(cursor.HotSpotX(), 1);
  EXPECT_EQ(cursor.HotSpotY(), 0);
  rtl::MemoryStream out;
  cursor.SaveToStream(out);
  EXPECT_EQ(out.Bytes(), file);
}

TEST(Icon, DamagedDataRaisesClearErrors) {
  const std::string good = IconFile(1, {kDib24});
  std::string pastEnd = good;
  pastEnd[18] = '\x7F';  // image offset far beyond the file
  for (const std::string& bad : {good.substr(0, good.size() - 3), good.substr(0, 10), pastEnd,
                                 IconFile(3, {kDib24}), IconFile(1, {}), std::string("\0\0\1\0", 4)}) {
    Icon icon;
    rtl::MemoryStream in(bad);
    EXPECT_THROW(icon.LoadFromStream(in), InvalidGraphic);
    EXPECT_TRUE(icon.Empty());
  }
}
