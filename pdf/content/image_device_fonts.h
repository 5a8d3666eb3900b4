#pragma once
// The render device's glyph sources (private to the device's sources): a
// loaded font program with its outlines, and an installed face with the
// outlines of the characters drawn in it.
#include <memory>
#include <string>
#include <unordered_map>

#include "pdf/content/glyph_outlines.h"
#include "pdf/content/image_device.h"
#include "pdf/content/text_glyph_cache.h"
#include "pdf/fonts/font_processor.h"
#include "platform/raster/font_family.h"
#include "platform/raster/path.h"

namespace pdf {

struct TgtPDImageDevice::FontProgram {
  std::string key;
  const void* dictionary = nullptr;  // identity of a direct font dictionary
  // The opened program and its outlines: the document's (kept from page to
  // page, as every page of a document draws with the same programs), or
  // the device's own for a program the document cannot key. Null when it
  // could not be opened.
  std::shared_ptr<TgtTextProgram> shared;
  std::unique_ptr<TgtFontProcessor> ownProcessor;
  std::unique_ptr<TgtGlyphOutlines> ownOutlines;
  bool standard = false;  // an installed standard face standing in for no program
  TgtFontProcessor* Processor() const { return shared ? shared->processor.get() : ownProcessor.get(); }
  TgtGlyphOutlines* Outlines() const { return shared ? shared->outlines.get() : ownOutlines.get(); }
};

struct TgtPDImageDevice::SystemGlyphs {
  std::unique_ptr<raster::FontFamily> family;
  int style = 0;
  double emHeight = 2048, cellAscent = 0;
  // The face that draws the characters the family lacks (the CJK face has
  // no Latin letters), with its own metrics; null when none.
  std::unique_ptr<raster::FontFamily> lacking;
  double lackingEmHeight = 2048, lackingCellAscent = 0;
  // Characters at em size kGlyphOutlineSize, baseline at y = 0.
  std::unordered_map<char32_t, raster::Path> glyphs;
  size_t points = 0;
};

}  // namespace pdf
