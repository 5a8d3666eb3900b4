#pragma once
// Text turned into runs of positioned glyphs for composite fonts: the text
// is split into runs of one script and direction, taken in display order,
// and each run is shaped with the given font at its size on the 96-dpi
// screen, or with the first installed face (in list order) that has all of
// the run's glyphs; when none has, each character the given font lacks is
// shaped in the family that has it. A run of which no face has any character
// the given font lacks is left out.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/font.h"

namespace pdf {

struct TgtABCWidth {
  int32_t abcA = 0;   // left side bearing
  uint32_t abcB = 0;  // ink width
  int32_t abcC = 0;   // advance - A - B
};

class TgtGlyphInfo;
using TgtGlyphInfoList = std::vector<TgtGlyphInfo>;

// Called once per shaped run, in display order: the run's text, its visual
// position (0-based), the number of runs of the whole text, whether the run
// needs complex shaping, and its glyphs (the callback may take them).
using TgtScriptRunCallback = std::function<void(const std::u16string& RunText, int RunIndex, int ItemCount,
                                                bool IsComplex, TgtGlyphInfoList& GlyphList)>;

// One shaped glyph; widths in pixels of the screen.
class TgtGlyphInfo {
 public:
  TgtGlyphInfo(uint32_t GlyphIndex, std::u16string Font, int32_t Position, TgtABCWidth ABC, int32_t Advance)
      : FID(GlyphIndex), FAdvWidth(Advance), FABCWidth(ABC), FPosition(Position), FFontName(std::move(Font)) {}

  // Does nothing for an empty text or without a callback.
  static void StringAnalyze(const std::u16string& Text, const graphics::Font& VclFont,
                            const TgtScriptRunCallback& Callback);

  uint32_t ID() const { return FID; }
  int32_t AdvWidth() const { return FAdvWidth; }
  const TgtABCWidth& ABCWidth() const { return FABCWidth; }
  // Running number of the glyph over the whole text, from 0.
  int32_t Position() const { return FPosition; }
  // The face that shaped the run.
  const std::u16string& FontName() const { return FFontName; }

 private:
  uint32_t FID;
  int32_t FAdvWidth;
  TgtABCWidth FABCWidth;
  int32_t FPosition;
  std::u16string FFontName;
};

}  // namespace pdf
