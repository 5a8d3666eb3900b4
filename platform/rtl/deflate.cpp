#include "platform/rtl/deflate.h"

#include <zlib.h>

#include "platform/rtl/unicode.h"

namespace rtl {

namespace {

// One compressor per thread and window size, reset between inputs: a fresh
// one allocates and clears about 256 KB, which dominated saves of many small
// streams.
struct DeflateState {
  z_stream z{};
  bool open = false;
  int level = 0;
  ~DeflateState() {
    if (open) deflateEnd(&z);
  }
};

constexpr int kMinWindowBits = 9, kMaxWindowBits = 15;
thread_local DeflateState cached[kMaxWindowBits - kMinWindowBits + 1];

// zlib keeps this much lookahead out of the window's reach.
constexpr size_t kLookahead = 262;

int WindowBitsFor(size_t size, DeflateMemory memory) {
  if (memory == DeflateMemory::Standard) return kMaxWindowBits;
  int bits = kMinWindowBits;
  while (bits < kMaxWindowBits && size + kLookahead > (size_t{1} << bits)) ++bits;
  return bits;
}

[[noreturn]] void Fail(const z_stream& z, int rc) {
  const char* text = z.msg ? z.msg : zError(rc);
  throw DeflateError(FromUtf8(text), rc);
}

}  // namespace

void Deflate(std::string_view input, int level, const std::function<void(const char*, size_t)>& sink,
             DeflateMemory memory) {
  const int windowBits = WindowBitsFor(input.size(), memory);
  DeflateState& state = cached[windowBits - kMinWindowBits];
  z_stream& z = state.z;
  int rc = Z_OK;
  if (state.open && state.level == level) {
    rc = deflateReset(&z);
  } else {
    if (state.open) deflateEnd(&z);
    state.open = false;
    z = z_stream{};
    // memLevel 8 (zlib's default) at the full window; a smaller window gets a
    // hash table and symbol buffer scaled down with it.
    rc = deflateInit2(&z, level, Z_DEFLATED, windowBits, windowBits - 7, Z_DEFAULT_STRATEGY);
    if (rc == Z_OK) state.open = true, state.level = level;
  }
  if (rc != Z_OK) Fail(z, rc);
  unsigned char buffer[16384];
  const char* next = input.data();
  size_t remaining = input.size();
  do {
    // avail_in is 32 bits wide: hand very large input over in slices.
    const size_t slice = remaining > (size_t{1} << 30) ? (size_t{1} << 30) : remaining;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(next));
    z.avail_in = static_cast<uInt>(slice);
    next += slice;
    remaining -= slice;
    const int flush = remaining == 0 ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = buffer;
      z.avail_out = sizeof buffer;
      rc = deflate(&z, flush);
      if (rc == Z_STREAM_ERROR) Fail(z, rc);
      sink(reinterpret_cast<const char*>(buffer), sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
  } while (remaining > 0);
  if (rc != Z_STREAM_END) Fail(z, rc);
}

std::string DeflateBytes(std::string_view input, int level, DeflateMemory memory) {
  std::string out;
  Deflate(input, level, [&](const char* data, size_t count) { out.append(data, count); }, memory);
  return out;
}

}  // namespace rtl
