#pragma once
// libtiff, opened when the first TIFF picture is read or written rather than
// when the program starts: it brings seven libraries (WebP, Zstandard, LZMA,
// LERC...) bound at load time, a cost every start would pay for a format
// few runs touch.
#include <tiffio.h>

namespace graphics {

#define QUIRELLE_TIFF_FUNCTIONS(X)                                                                          \
  X(TIFFClientOpenExt) X(TIFFClose) X(TIFFDefaultStripSize) X(TIFFGetField) X(TIFFGetFieldDefaulted)     \
  X(TIFFNumberOfDirectories) X(TIFFOpenOptionsAlloc) X(TIFFOpenOptionsFree)                             \
  X(TIFFOpenOptionsSetErrorHandlerExtR) X(TIFFOpenOptionsSetMaxSingleMemAlloc)                          \
  X(TIFFOpenOptionsSetWarningHandlerExtR) X(TIFFRGBAImageOK) X(TIFFReadRGBAImageOriented)               \
  X(TIFFSetDirectory) X(TIFFSetField) X(TIFFWriteDirectory) X(TIFFWriteScanline)

struct TiffLibrary {
#define QUIRELLE_TIFF_FIELD(name) decltype(&::name) name = nullptr;
  QUIRELLE_TIFF_FUNCTIONS(QUIRELLE_TIFF_FIELD)
#undef QUIRELLE_TIFF_FIELD
};

// The library's functions, loaded on the first call; throws rtl::Exception
// when libtiff or one of its functions cannot be found.
const TiffLibrary& Tiff();

}  // namespace graphics
