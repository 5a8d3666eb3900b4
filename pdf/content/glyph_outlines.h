#pragma once
// Glyph outlines of an embedded font program as raster paths, and their
// placement in text space. The render device and the text-collecting
// devices share this, so that a glyph lands on the same pixels whichever
// device asks. Each program's outlines are decomposed once, at a fixed size,
// and kept: a page repeats its glyphs many times.
//
// Coordinates follow the render device's convention: y grows downwards
// from the glyph origin (the font processor's point lists), and text space
// is the text matrix's space with y negated.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/raster/matrix.h"
#include "platform/raster/path.h"

namespace pdf {

class TgtFontProcessor;
class TgtPDFont;

// One decomposed glyph at kGlyphOutlineSize. Found is false when the program
// has no outline for it (Path is then empty and Result holds the font
// processor's error).
struct TgtGlyphOutline {
  raster::Path Path;
  bool Found = false;
  int32_t Result = 0;
};

// The size the outlines are asked at; placement scales from it.
inline constexpr int32_t kGlyphOutlineSize = 50;

// Appends a font processor point list (move 1, line 2, conic 3, cubic 4)
// to Path: a move closes the figure before it and starts a new one, a
// conic becomes the cubic with controls P0 + 2/3 (C - P0) and
// P2 + 2/3 (C - P2), the last figure is closed. EvenOdd sets the alternate
// fill mode; otherwise the path keeps the winding mode font outlines are
// drawn with (overlapping contours must not cut holes). A truncated list
// ends at its last whole command.
void AddGlyphOutline(raster::Path& Path, const std::vector<double>& Points, bool EvenOdd);

// The matrix from an outline at kGlyphOutlineSize to text space: scale by
// FontSize / kGlyphOutlineSize, scale x by HorizScaling (1 = 100 %), then
// move to (X, -Y - Rise).
raster::Matrix GlyphPlacement(double FontSize, double X, double Y, double Rise, double HorizScaling);

// A copy of Outline placed in text space (GlyphPlacement).
raster::Path PlaceGlyph(const raster::Path& Outline, double FontSize, double X, double Y, double Rise,
                        double HorizScaling);

// The outlines of one font program (not owned; it must outlive this),
// decomposed on first request and kept. Kerning is never applied: the
// interpreter places each glyph itself.
class TgtGlyphOutlines {
 public:
  explicit TgtGlyphOutlines(TgtFontProcessor& Program);
  ~TgtGlyphOutlines();
  TgtGlyphOutlines(const TgtGlyphOutlines&) = delete;
  TgtGlyphOutlines& operator=(const TgtGlyphOutlines&) = delete;

  TgtFontProcessor& Program() const { return program_; }

  // By character code through the program's preferred character map, by
  // glyph index, or by glyph name. The reference stays valid until the
  // next request or Clear.
  const TgtGlyphOutline& ByCode(uint32_t Code);
  const TgtGlyphOutline& ByIndex(uint32_t GlyphIndex);
  const TgtGlyphOutline& ByName(std::string_view GlyphName);

  // The glyph the render device draws for a character of Font: Type 1 kinds
  // by CharName when it is not empty (else by Code); composite fonts by
  // glyph index Code; other fonts by Code, then (when the program has no
  // glyph for it) by the Unicode value of the font's glyph name for Code
  // (the ZapfDingbats list for a font whose name holds "ZapfDingbats"),
  // then by 0xF000 + Code taken to 16 bits.
  const TgtGlyphOutline& ForChar(const TgtPDFont& Font, uint32_t Code, const std::string& CharName);

  // Outlines kept and their points, for tests and budgets.
  size_t Count() const;
  size_t PointCount() const { return points_; }
  void Clear();

  // Beyond this many kept points new outlines are decomposed each time and
  // no longer kept (a hostile program could hold huge outlines for every
  // code).
  static constexpr size_t kMaxPoints = size_t{8} << 20;

 private:
  // kind 0 code, 1 index, 2 name.
  const TgtGlyphOutline& Get(int kind, uint32_t value, std::string_view name);

  TgtFontProcessor& program_;
  std::unordered_map<uint64_t, std::unique_ptr<TgtGlyphOutline>> numbered_;
  std::unordered_map<std::string, std::unique_ptr<TgtGlyphOutline>> named_;
  size_t points_ = 0;
  TgtGlyphOutline unkept_;
  std::vector<double> scratch_;
};

}  // namespace pdf
