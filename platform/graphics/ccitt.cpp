#include "platform/graphics/ccitt.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/graphics/bitmap.h"

namespace graphics {

namespace {

// The code tables of ITU-T T.4, as the standard prints them.
const char* const kWhiteTerminating[64] = {
    "00110101", "000111",   "0111",     "1000",     "1011",     "1100",     "1110",     "1111",
    "10011",    "10100",    "00111",    "01000",    "001000",   "000011",   "110100",   "110101",
    "101010",   "101011",   "0100111",  "0001100",  "0001000",  "0010111",  "0000011",  "0000100",
    "0101000",  "0101011",  "0010011",  "0100100",  "0011000",  "00000010", "00000011", "00011010",
    "00011011", "00010010", "00010011", "00010100", "00010101", "00010110", "00010111", "00101000",
    "00101001", "00101010", "00101011", "00101100", "00101101", "00000100", "00000101", "00001010",
    "00001011", "01010010", "01010011", "01010100", "01010101", "00100100", "00100101", "01011000",
    "01011001", "01011010", "01011011", "01001010", "01001011", "00110010", "00110011", "00110100"};

const char* const kBlackTerminating[64] = {
    "0000110111",   "010",          "11",           "10",           "011",          "0011",
    "0010",         "00011",        "000101",       "000100",       "0000100",      "0000101",
    "0000111",      "00000100",     "00000111",     "000011000",    "0000010111",   "0000011000",
    "0000001000",   "00001100111",  "00001101000",  "00001101100",  "00000110111",  "00000101000",
    "00000010111",  "00000011000",  "000011001010", "000011001011", "000011001100", "000011001101",
    "000001101000", "000001101001", "000001101010", "000001101011", "000011010010", "000011010011",
    "000011010100", "000011010101", "000011010110", "000011010111", "000001101100", "000001101101",
    "000011011010", "000011011011", "000001010100", "000001010101", "000001010110", "000001010111",
    "000001100100", "000001100101", "000001010010", "000001010011", "000000100100", "000000110111",
    "000000111000", "000000100111", "000000101000", "000001011000", "000001011001", "000000101011",
    "000000101100", "000001011010", "000001100110", "000001100111"};

// Make-up codes for 64 .. 1728 in steps of 64.
const char* const kWhiteMakeUp[27] = {
    "11011",     "10010",     "010111",    "0110111",   "00110110",  "00110111",  "01100100",
    "01100101",  "01101000",  "01100111",  "011001100", "011001101", "011010010", "011010011",
    "011010100", "011010101", "011010110", "011010111", "011011000", "011011001", "011011010",
    "011011011", "010011000", "010011001", "010011010", "011000",    "010011011"};

const char* const kBlackMakeUp[27] = {
    "0000001111",    "000011001000",  "000011001001",  "000001011011",  "000000110011",  "000000110100",
    "000000110101",  "0000001101100", "0000001101101", "0000001001010", "0000001001011", "0000001001100",
    "0000001001101", "0000001110010", "0000001110011", "0000001110100", "0000001110101", "0000001110110",
    "0000001110111", "0000001010010", "0000001010011", "0000001010100", "0000001010101", "0000001011010",
    "0000001011011", "0000001100100", "0000001100101"};

// Make-up codes for 1792 .. 2560 that both colours share.
const char* const kExtendedMakeUp[13] = {"00000001000",  "00000001100",  "00000001101",  "000000010010",
                                         "000000010011", "000000010100", "000000010101", "000000010110",
                                         "000000010111", "000000011100", "000000011101", "000000011110",
                                         "000000011111"};

using Code = FaxCode;

Code Parse(const char* text) {
  Code c;
  for (; *text; ++text) {
    c.bits = static_cast<uint16_t>(c.bits << 1 | (*text == '1'));
    ++c.length;
  }
  return c;
}

// Run codes of one colour: terminating codes 0..63, make-up codes by
// length / 64 (1..40).
struct RunTable {
  Code terminating[64];
  Code makeUp[41];
};

RunTable BuildTable(const char* const* terminating, const char* const* makeUp) {
  RunTable t;
  for (int i = 0; i < 64; ++i) t.terminating[i] = Parse(terminating[i]);
  for (int i = 1; i <= 27; ++i) t.makeUp[i] = Parse(makeUp[i - 1]);
  for (int i = 28; i <= 40; ++i) t.makeUp[i] = Parse(kExtendedMakeUp[i - 28]);
  return t;
}

const RunTable& Table(bool black) {
  static const RunTable white = BuildTable(kWhiteTerminating, kWhiteMakeUp);
  static const RunTable blackTable = BuildTable(kBlackTerminating, kBlackMakeUp);
  return black ? blackTable : white;
}

constexpr Code kPass = kFaxPass;
constexpr Code kHorizontal = kFaxHorizontal;
constexpr const Code* kVertical = kFaxVertical;
// End of facsimile block: two end-of-line codes.
constexpr Code kEndOfLine = kFaxEndOfLine;

void Put(BitWriter& out, Code c) { out.Put(c.bits, c.length); }

// The 0-based position of the first pixel at or after `from` whose colour
// is not `black`; the width when there is none.
int NextChange(const uint8_t* row, int from, int width, bool black) {
  if (from >= width) return width;
  const uint8_t same = black ? 0xFF : 0x00;
  int byte = from >> 3;
  unsigned differing = static_cast<uint8_t>(row[byte] ^ same) & (0xFFu >> (from & 7));
  const int bytes = (width + 7) >> 3;
  while (!differing) {
    if (++byte >= bytes) return width;
    differing = static_cast<uint8_t>(row[byte] ^ same);
  }
  const int at = byte * 8 + __builtin_clz(differing) - 24;
  return at < width ? at : width;
}

// The changing elements of a row as 1-based positions, then width + 1.
// Returns the number of changing elements.
int FindChanges(const uint8_t* row, int width, std::vector<int>& changes) {
  int n = 0;
  bool black = false;
  for (int at = NextChange(row, 0, width, false); at < width; at = NextChange(row, at, width, black)) {
    changes[n++] = at + 1;
    black = !black;
  }
  changes[n] = width + 1;
  return n;
}

}  // namespace

FaxCode FaxTerminatingCode(bool black, int run) { return Table(black).terminating[run]; }
FaxCode FaxMakeUpCode(bool black, int index) { return Table(black).makeUp[index]; }

void BitWriter::PutText(const char* code) {
  const Code c = Parse(code);
  Put(c.bits, c.length);
}

void PutFaxRun(BitWriter& out, int length, bool black) {
  const RunTable& t = Table(black);
  while (length >= 2560) {
    Put(out, t.makeUp[40]);
    length -= 2560;
  }
  if (length > 63) {
    Put(out, t.makeUp[length / 64]);
    length %= 64;
  }
  Put(out, t.terminating[length]);
}

std::string EncodeFaxOneDimensional(const MonoRows& rows) {
  BitWriter out;
  std::vector<int> changes(static_cast<size_t>(rows.width) + 2);
  for (int y = 0; y < rows.height; ++y) {
    const int n = FindChanges(rows.data + rows.stride * static_cast<size_t>(y), rows.width, changes);
    // Runs alternate from white, the first one possibly empty.
    int from = 1;
    for (int i = 0; i <= n; ++i) {
      PutFaxRun(out, changes[i] - from, i % 2 == 1);
      from = changes[i];
    }
  }
  out.Finish();
  return std::move(out.Bytes());
}

std::string EncodeFaxTwoDimensional(const MonoRows& rows) {
  BitWriter out;
  const int width = rows.width;
  const int end = width + 1;
  std::vector<int> coding(static_cast<size_t>(width) + 2);
  std::vector<int> reference(static_cast<size_t>(width) + 2);
  int refCount = 0;  // the reference line starts as an imaginary white line
  reference[0] = end;
  for (int y = 0; y < rows.height; ++y) {
    const int n = FindChanges(rows.data + rows.stride * static_cast<size_t>(y), width, coding);
    int a0 = 0;
    bool black = false;  // the colour of a0
    int ci = 0, ri = 0;
    while (a0 != end) {
      while (coding[ci] <= a0) ++ci;
      const int a1 = coding[ci];
      int a2 = ci < n ? coding[ci + 1] : -1;
      // b1: the first change of the reference line after a0 to the colour
      // opposite a0's (even indices turn to black).
      while (ri < refCount && reference[ri] <= a0) ++ri;
      int j = ri;
      if (j < refCount && (j % 2 == 1) != black) ++j;
      const int b1 = j < refCount ? reference[j] : end;
      const int b2 = j < refCount ? reference[j + 1] : -1;
      if (b2 != -1 && b2 < a1) {
        Put(out, kPass);
        a0 = b2;
      } else if (std::abs(a1 - b1) <= 3) {
        Put(out, kVertical[a1 - b1 + 3]);
        a0 = a1;
        black = !black;
      } else {
        if (a2 == -1) a2 = a1;
        Put(out, kHorizontal);
        PutFaxRun(out, a0 == 0 ? a1 - 1 : a1 - a0, black);
        PutFaxRun(out, a2 - a1, !black);
        a0 = a2;
      }
    }
    coding.swap(reference);
    refCount = n;
  }
  Put(out, kEndOfLine);
  Put(out, kEndOfLine);
  out.Finish();
  return std::move(out.Bytes());
}

std::string EncodeFaxBitmap(const Bitmap& bitmap, bool twoDimensional) {
  const graphics::Bitmap* source = &bitmap;
  graphics::Bitmap converted;
  if (bitmap.PixelFormat() != graphics::pf1bit) {
    converted = bitmap;
    converted.SetPixelFormat(graphics::pf1bit);
    source = &converted;
  }
  const auto isBlack = [&](size_t index) {
    const std::vector<graphics::Color>& palette = source->Palette();
    const graphics::Color c = index < palette.size() ? palette[index] : graphics::clBlack;
    return (graphics::GetRValue(c) * 77 + graphics::GetGValue(c) * 150 + graphics::GetBValue(c) * 29) >> 8 < 128;
  };
  const bool black0 = isBlack(0), black1 = isBlack(1);
  const int width = source->Width(), height = source->Height();
  const size_t stride = (static_cast<size_t>(width) + 7) / 8;
  std::vector<uint8_t> bits(stride * static_cast<size_t>(std::max(height, 0)));
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = source->ScanLine(y);
    uint8_t* row = &bits[stride * static_cast<size_t>(y)];
    for (size_t i = 0; i < stride; ++i) {
      const uint8_t b = in[i];
      row[i] = black0 == black1 ? (black0 ? 0xFF : 0x00) : black1 ? b : static_cast<uint8_t>(~b);
    }
  }
  const MonoRows rows{bits.data(), stride, width, height};
  return twoDimensional ? EncodeFaxTwoDimensional(rows) : EncodeFaxOneDimensional(rows);
}

}  // namespace graphics
