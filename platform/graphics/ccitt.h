#pragma once
// CCITT fax coding of black-and-white pictures for /CCITTFaxDecode streams:
// one-dimensional Modified Huffman (the K = 0 case, no end-of-line codes, no
// byte alignment between rows) and two-dimensional T.6 (the K < 0 case,
// ending with the end-of-facsimile-block code). The last byte is filled up
// with zero bits. The code tables live here once: the fax decoders build
// their look-up tables from them.
#include <cstddef>
#include <cstdint>
#include <string>

namespace graphics {

class Bitmap;

// One code of the T.4 / T.6 tables: `length` bits, held in the low bits of
// `bits`.
struct FaxCode {
  uint16_t bits = 0;
  uint8_t length = 0;
};

// The terminating code of a run of 0..63 pixels.
FaxCode FaxTerminatingCode(bool black, int run);
// The make-up code of a run of 64 x index pixels, index 1..40; 28..40 (1792
// to 2560) are the extended codes both colours share.
FaxCode FaxMakeUpCode(bool black, int index);
inline constexpr int kFaxMakeUpCount = 40;

// Two-dimensional mode codes.
inline constexpr FaxCode kFaxPass{0b0001, 4};
inline constexpr FaxCode kFaxHorizontal{0b001, 3};
// Vertical codes for a1 - b1 = -3 .. 3.
inline constexpr FaxCode kFaxVertical[7] = {{0b0000010, 7}, {0b000010, 6}, {0b010, 3}, {0b1, 1},
                                            {0b011, 3},     {0b000011, 6}, {0b0000011, 7}};
inline constexpr FaxCode kFaxEndOfLine{0b000000000001, 12};

// Collects codes most significant bit first.
class BitWriter {
 public:
  // The low `count` bits of code, highest first; count at most 24.
  void Put(uint32_t code, int count) {
    acc_ = (acc_ << count) | (code & ((1u << count) - 1));
    bits_ += count;
    while (bits_ >= 8) {
      bits_ -= 8;
      out_ += static_cast<char>((acc_ >> bits_) & 0xFF);
    }
  }
  // A code written as its "0"/"1" characters.
  void PutText(const char* code);
  // Fills the last byte up with zero bits.
  void Finish() {
    if (bits_ > 0) Put(0, 8 - bits_);
  }
  std::string& Bytes() { return out_; }

 private:
  uint64_t acc_ = 0;
  int bits_ = 0;
  std::string out_;
};

// One picture row as black bits, most significant bit first: bit 1 is black.
// Rows are `stride` bytes apart; bits past the width are ignored.
struct MonoRows {
  const uint8_t* data = nullptr;
  size_t stride = 0;
  int width = 0;
  int height = 0;
};

// A run of `length` pixels (white or black) with its make-up and
// terminating codes.
void PutFaxRun(BitWriter& out, int length, bool black);

std::string EncodeFaxOneDimensional(const MonoRows& rows);
std::string EncodeFaxTwoDimensional(const MonoRows& rows);

// The bitmap's pixels as black bits: a pixel is black when its colour is
// darker than middle gray (the 1-bit conversion's threshold), so a 1-bit
// black-and-white picture is taken exactly. Then coded one- or
// two-dimensionally.
std::string EncodeFaxBitmap(const Bitmap& bitmap, bool twoDimensional);

}  // namespace graphics
