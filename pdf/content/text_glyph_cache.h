#pragma once
// What the text devices keep for a whole document: each embedded font
// program parsed once (by its object) while it is among the ones used
// last, each glyph's outline walked once
// (per program and glyph, or per installed face and character), and the
// exact box of each outline. Devices are made one per page, so without this
// every page would parse its fonts again.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "pdf/content/glyph_outlines.h"
#include "pdf/core/object.h"
#include "pdf/fonts/font_program_cache.h"
#include "platform/raster/path.h"

namespace raster {
class FontFamily;
}

namespace pdf {

class TgtFontProcessor;

class TgtPDFont;
class TgtPDDocument;

// An affine map in PDF's convention: (x, y) -> (x a + y c + e, x b + y d + f).
struct TgtAffine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  // this, then M.
  TgtAffine Then(const TgtAffine& M) const {
    return {a * M.a + b * M.c, a * M.b + b * M.d, c * M.a + d * M.c, c * M.b + d * M.d, e * M.a + f * M.c + M.e,
            e * M.b + f * M.d + M.f};
  }
};

// A glyph outline and its exact box (curves at their extremes), in the
// units it was read in, y down from the glyph origin.
struct TgtTextGlyph {
  raster::Path path;
  bool empty = true;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The box of a glyph under a map: (left, top, width, height); false for an
// empty glyph or a box that is not finite.
bool BoundGlyph(const TgtTextGlyph& Glyph, const TgtAffine& M, double& Left, double& Top, double& Width,
                double& Height);

// An installed face serving a family name and style, with the ratio of its
// cell ascent to its em; its glyphs at an em of 1.
struct TgtSystemFace {
  std::unique_ptr<raster::FontFamily> family;
  int style = 0;
  double ascent = 0;
  std::unordered_map<int32_t, TgtTextGlyph> glyphs;
};

// One embedded program opened for one character-map preference, with its
// outlines (at kGlyphOutlineSize) and their boxes.
struct TgtTextProgram {
  std::unique_ptr<TgtFontProcessor> processor;  // nullptr when it could not be opened
  std::unique_ptr<TgtGlyphOutlines> outlines;
  std::unordered_map<const TgtGlyphOutline*, TgtTextGlyph> glyphs;
};

class TgtTextGlyphCache : public TgtFontProgramCache {
 public:
  TgtTextGlyphCache();
  ~TgtTextGlyphCache() override;

  // The cache a document keeps for its text devices (made on first use);
  // nullptr without a document.
  static TgtTextGlyphCache* Of(TgtPDDocument* Doc);

  // Font's embedded program, opened on the first call for the program's
  // object and EncodingTag (the FreeType tag of the preferred character
  // map, 0 for none); nullptr when the font holds no program. A program
  // FreeType refuses has no processor, which is remembered too.
  std::shared_ptr<TgtTextProgram> SharedProgramFor(TgtPDFont& Font, uint32_t EncodingTag);
  // An installed program file (a standard font's face), opened on the first
  // call for it.
  std::shared_ptr<TgtTextProgram> SharedFileProgram(const std::string& File);
  // The glyph the render device draws for a character (by index when
  // ByIndex, else as TgtGlyphOutlines::ForChar picks it), with its box;
  // empty when the program has none.
  const TgtTextGlyph& ProgramGlyph(TgtTextProgram& Program, const TgtPDFont& Font, uint32_t Code,
                                   const std::string& CharName, bool ByIndex);

  // The installed face for a family name and style (raster::FontStyleBold,
  // FontStyleItalic bits).
  TgtSystemFace& SystemFace(const std::u16string& Family, int Style);
  const TgtTextGlyph& SystemGlyph(TgtSystemFace& Face, int32_t Code);

  // Embedded programs kept: the ones asked for last, at most kMaxPrograms.
  // A file of thousands of fonts would otherwise hold every program with
  // its outlines for as long as it is open; one let go is opened again
  // when asked for, and holders of it keep it meanwhile.
  static constexpr size_t kMaxPrograms = 64;
  size_t ProgramCount() const { return programs_.size(); }

 private:
  using ProgramKey = std::pair<int32_t, uint32_t>;
  using ProgramList = std::list<std::pair<ProgramKey, std::shared_ptr<TgtTextProgram>>>;
  ProgramList used_;  // the kept programs, the one asked for last first
  std::map<ProgramKey, ProgramList::iterator> programs_;
  std::map<std::string, std::shared_ptr<TgtTextProgram>> filePrograms_;
  std::map<std::pair<std::u16string, int>, std::unique_ptr<TgtSystemFace>> faces_;
  TgtTextGlyph none_;
};

}  // namespace pdf
