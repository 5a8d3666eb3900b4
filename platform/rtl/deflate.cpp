#include "platform/rtl/deflate.h"

#include <zlib.h>

#include "platform/rtl/unicode.h"

namespace rtl {

namespace {

// One compressor per thread, reset between inputs: a fresh one allocates
// and clears about 256 KB, which dominated saves of many small streams.
struct DeflateState {
  z_stream z{};
  bool open = false;
  int level = 0;
  ~DeflateState() {
    if (open) deflateEnd(&z);
  }
};

thread_local DeflateState cached;

[[noreturn]] void Fail(const z_stream& z, int rc) {
  const char* text = z.msg ? z.msg : zError(rc);
  throw DeflateError(FromUtf8(text), rc);
}

}  // namespace

void Deflate(std::string_view input, int level, const std::function<void(const char*, size_t)>& sink) {
  z_stream& z = cached.z;
  int rc = Z_OK;
  if (cached.open && cached.level == level) {
    rc = deflateReset(&z);
  } else {
    if (cached.open) deflateEnd(&z);
    cached.open = false;
    z = z_stream{};
    rc = deflateInit(&z, level);
    if (rc == Z_OK) cached.open = true, cached.level = level;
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

std::string DeflateBytes(std::string_view input, int level) {
  std::string out;
  Deflate(input, level, [&](const char* data, size_t count) { out.append(data, count); });
  return out;
}

}  // namespace rtl
