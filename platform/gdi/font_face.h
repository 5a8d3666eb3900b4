#pragma once
// One face of a font file, read once and kept for the life of the process:
// the file bytes (for font data and subsets), the metric fields of the OS/2,
// hhea, head and post tables, the names, the unscaled advance of every glyph
// and the character map. Everything but the glyph outlines is immutable after
// loading, so measuring needs no lock.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/rtl/exceptions.h"

struct FT_FaceRec_;

namespace gdi {

// A font file that cannot serve as a face, or no face at all.
class FontError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

// The bytes of a font file, mapped read-only: measuring a face touches only
// the few tables it reads, so the rest of the file is never copied or even
// paged in. Where the file cannot be mapped it is read into memory.
class FontFileBytes {
 public:
  // Throws FontError when the file cannot be opened or read, or is empty or
  // beyond the size the program accepts for a font.
  explicit FontFileBytes(const std::string& path);
  ~FontFileBytes();
  FontFileBytes(const FontFileBytes&) = delete;
  FontFileBytes& operator=(const FontFileBytes&) = delete;

  const char* data() const { return data_; }
  size_t size() const { return size_; }
  std::string_view View() const { return {data_, size_}; }

 private:
  const char* data_ = nullptr;
  size_t size_ = 0;
  bool mapped_ = false;
  std::unique_ptr<char[]> read_;  // when the file is read, not mapped
};

struct FaceData {
  std::string path;
  int index = 0;
  std::shared_ptr<const FontFileBytes> file;  // the whole file, shared by the faces of a collection
  bool inCollection = false;
  uint32_t directoryOffset = 0;  // of this face's table directory inside the file

  uint16_t unitsPerEm = 0;
  int32_t glyphCount = 0;

  // OS/2
  uint16_t os2Version = 0;
  int16_t xAvgCharWidth = 0;
  uint16_t usWeightClass = 400;
  uint16_t fsType = 0;
  uint16_t fsSelection = 0;
  int16_t sFamilyClass = 0;
  uint8_t panose[10] = {};
  uint32_t ulUnicodeRange[4] = {};
  uint32_t ulCodePageRange[2] = {};
  uint16_t usFirstCharIndex = 0, usLastCharIndex = 0, usDefaultChar = 0, usBreakChar = 0x20;
  int16_t sTypoAscender = 0, sTypoDescender = 0, sTypoLineGap = 0;
  uint16_t usWinAscent = 0, usWinDescent = 0;
  int16_t sxHeight = 0, sCapHeight = 0;
  int16_t ySubscriptXSize = 0, ySubscriptYSize = 0, ySubscriptXOffset = 0, ySubscriptYOffset = 0;
  int16_t ySuperscriptXSize = 0, ySuperscriptYSize = 0, ySuperscriptXOffset = 0, ySuperscriptYOffset = 0;
  int16_t yStrikeoutSize = 0, yStrikeoutPosition = 0;

  // hhea
  int16_t ascender = 0, descender = 0, lineGap = 0;
  uint16_t advanceWidthMax = 0;
  int16_t caretSlopeRise = 1, caretSlopeRun = 0;

  // head
  int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  uint16_t lowestRecPPEM = 0;
  uint16_t macStyle = 0;

  // post
  int32_t italicAngle = 0;  // 16.16 degrees
  int16_t underlinePosition = 0, underlineThickness = 0;
  bool isFixedPitch = false;

  std::u16string familyName, styleName, fullName, postScriptName;

  bool hasLigatures = false;      // GSUB offers "liga" or "rlig"
  bool coversRightToLeft = false;  // maps Hebrew or Arabic letters
  bool symbolCmap = false;        // only a (3,0) symbol map

  std::vector<uint16_t> advances;  // per glyph, font units

  // Glyph for a code point, 0 when the face has none.
  uint16_t Glyph(char32_t cp) const;
  // The face's cell: usWinAscent + usWinDescent, never 0.
  int32_t CellHeight() const;

  // Bearing and black-box width of a glyph in font units, from its outline.
  struct GlyphBox { int32_t lsb = 0, width = 0, advance = 0; };
  GlyphBox Box(uint16_t glyph) const;

  // A table of this face, bounds-checked against the file; empty when absent.
  std::string_view Table(uint32_t tagBigEndian) const;

  ~FaceData();

  // internal
  // The character map of the Basic Multilingual Plane in pages of 256 codes,
  // a page only where the face maps something; the rest in a hash map.
  using GlyphPage = std::array<uint16_t, 256>;
  std::vector<std::unique_ptr<GlyphPage>> bmpPages;
  std::unordered_map<char32_t, uint16_t> otherGlyphs;
  void SetGlyph(char32_t cp, uint16_t glyph);
  FT_FaceRec_* ftFace = nullptr;
  mutable std::mutex ftLock;
};

// The face of a file, loaded and checked on first use and cached by path and
// index. Throws FontError for a file that cannot serve (not a font, damaged,
// no TrueType outlines, a required table missing).
const FaceData& LoadFace(const std::string& path, int index);

// Checks a face from its table directory, without loading it: an sfnt with
// TrueType outlines and the tables the metrics come from. The message of the
// failure, or empty when the face is usable.
std::string CheckFace(const std::string& path, int index);

constexpr uint32_t TagBE(const char (&t)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(t[0])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(t[3]));
}

}  // namespace gdi
