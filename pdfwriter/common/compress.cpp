#include "pdfwriter/common/compress.h"

#include <zlib.h>

#include "platform/rtl/deflate.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

namespace pdfwriter {

namespace {

// The writers' failures keep their own texts.
template <class Sink>
void Deflate(std::string_view input, Sink&& sink) {
  try {
    rtl::Deflate(input, rtl::kDeflateDefaultLevel, sink);
  } catch (const rtl::DeflateError& e) {
    if (e.Code() == Z_MEM_ERROR) throw rtl::OutOfMemory(u"Out of memory");
    throw rtl::StreamError(u"Compression error");
  }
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
