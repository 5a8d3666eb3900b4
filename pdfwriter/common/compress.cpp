#include "pdfwriter/common/compress.h"

#include <zlib.h>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

namespace pdfwriter {

namespace {

// Hands each filled output buffer to sink, so the compressed bytes are never
// held twice.
template <class Sink>
void Deflate(std::string_view input, Sink&& sink) {
  z_stream z{};
  if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) throw rtl::OutOfMemory(u"Out of memory");
  unsigned char buffer[16384];
  const char* next = input.data();
  size_t remaining = input.size();
  int rc = Z_OK;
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
      if (rc == Z_STREAM_ERROR) {
        deflateEnd(&z);
        throw rtl::StreamError(u"Compression error");
      }
      sink(reinterpret_cast<const char*>(buffer), sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
  } while (remaining > 0);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw rtl::StreamError(u"Compression error");
}

}  // namespace

int64_t CompressStream(rtl::Stream& source, rtl::Stream& destination) {
  source.SetPosition(0);
  const std::string input = source.ReadAll();
  int64_t written = 0;
  Deflate(input, [&](const char* data, size_t count) {
    destination.WriteBuffer(data, static_cast<int64_t>(count));
    written += static_cast<int64_t>(count);
  });
  return written;
}

std::string CompressBytes(std::string_view bytes) {
  std::string out;
  Deflate(bytes, [&](const char* data, size_t count) { out.append(data, count); });
  return out;
}

}  // namespace pdfwriter
