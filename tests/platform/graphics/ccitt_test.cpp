#include "platform/graphics/ccitt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"

using namespace graphics;

namespace {

// A picture drawn from text rows: '#' is black, anything else white.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> bits;
  size_t stride = 0;
  explicit Picture(const std::vector<std::string>& rows) {
    height = static_cast<int>(rows.size());
    width = height ? static_cast<int>(rows[0].size()) : 0;
    stride = (static_cast<size_t>(width) + 7) / 8 + 1;  // a spare byte shows reads past the width
    bits.assign(stride * rows.size(), 0xA5);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        uint8_t& b = bits[stride * y + x / 8];
        const uint8_t mask = static_cast<uint8_t>(0x80 >> (x % 8));
        b = rows[y][x] == '#' ? (b | mask) : (b & ~mask);
      }
  }
  MonoRows Rows() const { return {bits.data(), stride, width, height}; }
};

std::string Bits(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes)
    for (int i = 7; i >= 0; --i) out += (c >> i & 1) ? '1' : '0';
  return out;
}

// The coded bits must be `expected` and then zero bits up to the byte end.
void ExpectCode(const std::string& coded, const std::string& expected, const std::string& what) {
  const std::string bits = Bits(coded);
  EXPECT_EQ(bits.size(), (expected.size() + 7) / 8 * 8) << what;
  EXPECT_EQ(bits.substr(0, expected.size()), expected) << what;
  EXPECT_EQ(bits.find('1', expected.size()), std::string::npos) << what;
}

const std::string kEndOfBlock = "000000000001000000000001";

}  // namespace

TEST(Ccitt, OneDimensionalRuns) {
  const struct {
    const char* what;
    std::vector<std::string> rows;
    std::string code;
  } cases[] = {
      {"all-white row of 8", {"........"}, "10011"},
      {"all-white row of 1", {"."}, "000111"},
      {"all-black row of 3 starts with white 0", {"###"}, "00110101" "10"},
      {"white 2 black 1 white 4", {"..#...."}, "0111" "010" "1011"},
      {"white run of 64: make-up and white 0", {std::string(64, '.')}, "11011" "00110101"},
      {"black run of 64", {std::string(64, '#')}, "00110101" "0000001111" "0000110111"},
      {"white run of 1728", {std::string(1728, '.')}, "010011011" "00110101"},
      {"white run of 1792: shared make-up", {std::string(1792, '.')}, "00000001000" "00110101"},
      {"white run of 2560", {std::string(2560, '.')}, "000000011111" "00110101"},
      {"white run of 2600", {std::string(2600, '.')}, "000000011111" "00101001"},
      {"black run of 5200 repeats 2560", {std::string(5200, '#')},
       "00110101" "000000011111" "000000011111" "0000001111" "0000010111"},
      {"rows follow without end-of-line or alignment", {"#", "."}, "00110101" "010" "000111"},
  };
  for (const auto& c : cases) ExpectCode(EncodeFaxOneDimensional(Picture(c.rows).Rows()), c.code, c.what);
  EXPECT_EQ(EncodeFaxOneDimensional(Picture({}).Rows()), "");
}

TEST(Ccitt, TwoDimensionalModes) {
  const struct {
    const char* what;
    std::vector<std::string> rows;
    std::string code;
  } cases[] = {
      {"all-white page: one V0 a row", {"....", "....", "...."}, "111"},
      // Horizontal: white 0 then black 5; then V0 for the row end.
      {"row starting black", {"#####....."}, "001" "00110101" "0011" "1"},
      {"vertical and pass modes",
       {"..##....", "..##....", "...##...", "......##"},
       "001" "0111" "11" "1"    // row 1: H(white 2, black 2), V0 at the row end
       "1" "1" "1"              // row 2 repeats row 1: V0 V0 V0
       "011" "011" "1"          // row 3 shifted right by one: VR1 VR1 V0
       "0001" "000010" "1"},    // row 4: the black run above ends before a1: pass, VL2, V0
      {"pass, then changes left of the row end",
       {"##......", "......#."},
       "001" "00110101" "11" "1"  // H(white 0, black 2), V0
       "0001" "000010" "010" "1"},
      {"no rows: the end code alone", {}, ""},
  };
  for (const auto& c : cases)
    ExpectCode(EncodeFaxTwoDimensional(Picture(c.rows).Rows()), c.code + kEndOfBlock, c.what);
  EXPECT_EQ(EncodeFaxTwoDimensional(Picture({}).Rows()).size(), 3u);
}

TEST(Ccitt, BitmapColoursWhateverThePalette) {
  // The same picture as a 1-bit bitmap with either palette order and as a
  // 24-bit bitmap codes to the same bytes.
  graphics::Bitmap rgb(20, 3, graphics::pf24bit);
  rgb.Fill(graphics::clWhite);
  for (int x = 3; x < 11; ++x) rgb.SetPixel(x, 1, graphics::clBlack);
  rgb.SetPixel(19, 2, graphics::RGB(40, 40, 40));  // dark: black
  rgb.SetPixel(0, 0, graphics::RGB(200, 200, 200));  // light: white
  graphics::Bitmap mono(rgb);
  mono.SetPixelFormat(graphics::pf1bit);
  graphics::Bitmap inverted(mono);
  inverted.SetPalette({graphics::clWhite, graphics::clBlack});
  for (int y = 0; y < inverted.Height(); ++y)
    for (int i = 0; i < inverted.BytesPerLine(); ++i) inverted.ScanLine(y)[i] = ~inverted.ScanLine(y)[i];

  const std::vector<std::string> rows = {std::string(20, '.'), "...########.........", "...................#"};
  for (bool twoDimensional : {false, true}) {
    const std::string expected = twoDimensional ? EncodeFaxTwoDimensional(Picture(rows).Rows())
                                                : EncodeFaxOneDimensional(Picture(rows).Rows());
    EXPECT_EQ(EncodeFaxBitmap(rgb, twoDimensional), expected) << twoDimensional;
    EXPECT_EQ(EncodeFaxBitmap(mono, twoDimensional), expected) << twoDimensional;
    EXPECT_EQ(EncodeFaxBitmap(inverted, twoDimensional), expected) << twoDimensional;
  }
  EXPECT_EQ(rgb.PixelFormat(), graphics::pf24bit);  // the caller's bitmap stays as it was
}
