#pragma once
// A fast 128-bit digest (XXH3) for recognising repeated data inside the
// program, where no file or reader ever sees the digest. Not a security
// hash: the file identifier and anything else written out use MD5.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace rtl {

class Stream;

using FastDigest = std::array<uint8_t, 16>;

class FastHash {
 public:
  FastHash();
  ~FastHash();
  FastHash(const FastHash&) = delete;
  FastHash& operator=(const FastHash&) = delete;

  void Update(const void* data, size_t length);
  void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
  // Numbers as their 8 little-endian bytes, so that fields cannot run into
  // each other.
  void UpdateNumber(int64_t value);
  // The digest of everything fed so far; feeding may go on afterwards.
  FastDigest Digest() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

FastDigest FastDigestOf(std::string_view bytes);
// The whole stream from its start; the position is left at the end.
FastDigest FastDigestOf(Stream& stream);

}  // namespace rtl
