#pragma once
// zlib deflate through the program's deflate loop (platform/rtl/deflate.h):
// every stream the writers compress goes through here, at zlib's default
// level unless the writer asks for another (0..9).
#include <cstdint>
#include <string>
#include <string_view>

namespace rtl {
class Stream;
}

namespace pdfwriter {

// Deflates the whole source (from its start) and appends the result at the
// destination's position. Returns the number of bytes written.
int64_t CompressStream(rtl::Stream& source, rtl::Stream& destination, int level = -1);
std::string CompressBytes(std::string_view bytes, int level = -1);
// The same for large data (a picture's samples), deflated in pieces on
// several threads (rtl::DeflateInPieces): slightly different bytes, read
// back to the same data.
std::string CompressBytesInPieces(std::string_view bytes, int level = -1);

}  // namespace pdfwriter
