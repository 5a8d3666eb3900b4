#pragma once
// CCITT fax coding of black-and-white pictures for /CCITTFaxDecode streams:
// one-dimensional Modified Huffman (the K = 0 case, no end-of-line codes, no
// byte alignment between rows) and two-dimensional T.6 (the K < 0 case,
// ending with the end-of-facsimile-block code). The last byte is filled up
// with zero bits.
#include <cstddef>
#include <cstdint>
#include <string>

namespace graphics {

class Bitmap;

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
std::string EncodeFaxBitmap(const graphics::Bitmap& bitmap, bool twoDimensional);

// The run-length code tables of ITU-T T.4 as the standard prints them ("0"
// and "1" characters), for decoders that build their look-up tables from
// the same table the encoder writes with.
struct FaxCodeTexts {
  const char* const* whiteTerminating;  // runs 0..63
  const char* const* blackTerminating;
  const char* const* whiteMakeUp;  // runs 64..1728 in steps of 64
  const char* const* blackMakeUp;
  const char* const* extendedMakeUp;  // runs 1792..2560, both colours
};
const FaxCodeTexts& FaxCodes();

}  // namespace graphics
