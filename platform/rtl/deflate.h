#pragma once
// The program's one deflate loop (zlib format: header, deflate data,
// Adler-32 trailer). Every compressor of the program calls it with the
// level it needs.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/rtl/exceptions.h"

namespace rtl {

// zlib's own level choice.
inline constexpr int kDeflateDefaultLevel = -1;

// How much memory the compressor works with. Standard is zlib's default (a
// 32 KiB window and a 64 KiB hash table), so the bytes equal compress2's.
// FitInput takes the smallest window that still reaches back over the whole
// input and a hash table of the same size: the data format is the same (the
// stream header names the window), but a small input no longer pays for
// clearing 64 KiB, which dominated saves of many small streams.
enum class DeflateMemory { Standard, FitInput };

// A failure inside zlib: the message is zlib's, the code zlib's return code.
class DeflateError : public StreamError {
 public:
  DeflateError(std::u16string message, int code) : StreamError(std::move(message)), code_(code) {}
  int Code() const { return code_; }

 private:
  int code_;
};

// Deflates input at level (0..9, or kDeflateDefaultLevel) and hands each
// filled output block to sink, so the compressed bytes are never held twice.
// Raises DeflateError; zlib's state is released on every path, also when
// sink throws.
void Deflate(std::string_view input, int level, const std::function<void(const char*, size_t)>& sink,
             DeflateMemory memory = DeflateMemory::Standard);
std::string DeflateBytes(std::string_view input, int level, DeflateMemory memory = DeflateMemory::Standard);

// The same zlib format, for large input, made on several threads: the
// input is cut into pieces of pieceSize bytes, each deflated with the 32 KiB
// before it as its dictionary (so matches reach back as far as in one
// stream) and ended byte-aligned, and the pieces are joined under one header
// and one Adler-32. The bytes depend on the input, level and piece size
// only, not on the number of threads. Input of one piece or less is
// DeflateBytes's. Raises DeflateError.
std::string DeflateInPieces(std::string_view input, int level, size_t pieceSize = size_t{1} << 19);

// Inflates deflate data: zlib format when the input starts with a zlib
// header, raw deflate otherwise. The output never grows past limit bytes:
// data that would inflate to more raises DeflateError (Z_BUF_ERROR), as do
// damaged data and data that ends before its last block. The input is not
// trusted, so the limit is what keeps a small stream from claiming
// gigabytes.
std::string Inflate(std::string_view input, size_t limit);

}  // namespace rtl
