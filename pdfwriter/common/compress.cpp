#include "pdfwriter/common/compress.h"

#include <zlib.h>

#include "platform/rtl/deflate.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

namespace pdfwriter {

namespace {

// The writers' failures keep their own texts.
template <class Compress>
void Mapped(Compress&& compress) {
  try {
    compress();
  } catch (const rtl::DeflateError& e) {
    if (e.Code() == Z_MEM_ERROR) throw rtl::OutOfMemory(u"Out of memory");
    throw rtl::StreamError(u"Compression error");
  }
}

template <class Sink>
void Deflate(std::string_view input, int level, Sink&& sink) {
  Mapped([&] { rtl::Deflate(input, level, sink); });
}

}  // namespace

int64_t CompressStream(rtl::Stream& source, rtl::Stream& destination, int level) {
  source.SetPosition(0);
  const std::string input = source.ReadAll();
  int64_t written = 0;
  Deflate(input, level, [&](const char* data, size_t count) {
    destination.WriteBuffer(data, static_cast<int64_t>(count));
    written += static_cast<int64_t>(count);
  });
  return written;
}

std::string CompressBytes(std::string_view bytes, int level) {
  std::string out;
  Deflate(bytes, level, [&](const char* data, size_t count) { out.append(data, count); });
  return out;
}

std::string CompressBytesInPieces(std::string_view bytes, int level) {
  std::string out;
  Mapped([&] { out = rtl::DeflateInPieces(bytes, level); });
  return out;
}

}  // namespace pdfwriter
