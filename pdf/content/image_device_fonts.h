#pragma once
// The render device's glyph sources (private to the device's sources): a
// loaded font program with its outlines, and an installed face with the
// outlines of the characters drawn in it.
#include <memory>
#include <string>
#include <unordered_map>

#include "pdf/content/glyph_outlines.h"
#include "pdf/content/image_device.h"
#include "pdf/fonts/font_processor.h"
#include "platform/raster/font_family.h"
#include "platform/raster/path.h"

namespace pdf {

struct TgtPDImageDevice::FontProgram {
  std::string key;
  const void* dictionary = nullptr;  // identity of a direct font dictionary
  std::unique_ptr<TgtFontProcessor> processor;  // null when it could not be opened
  std::unique_ptr<TgtGlyphOutlines> outlines;
};

struct TgtPDImageDevice::SystemGlyphs {
  std::unique_ptr<raster::FontFamily> family;
  int style = 0;
  double emHeight = 2048, cellAscent = 0;
  // Characters at em size kGlyphOutlineSize, baseline at y = 0.
  std::unordered_map<char32_t, raster::Path> glyphs;
  size_t points = 0;
};

}  // namespace pdf
