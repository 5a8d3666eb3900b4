#pragma once
// How a line of text is written: split into runs of one script and one
// direction in display order; plain Latin-1 runs go out as characters of a
// simple font, all others are shaped (with another installed face when the
// requested one lacks glyphs; when no face has them all, each character the
// requested face lacks goes to a face that has it) and go out as glyph
// indices of a composite font. The face map lives as long as its owner, so faces chosen for one
// line are preferred for the next.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/font.h"

namespace pdfwriter {

struct TgtABCWidth {
  int32_t abcA = 0;
  uint32_t abcB = 0;
  int32_t abcC = 0;
};

// One shaped glyph; widths are pixels of the analysis font.
class TgtGlyphInfo {
 public:
  TgtGlyphInfo() = default;
  TgtGlyphInfo(uint16_t id, int32_t advWidth, TgtABCWidth abc, int32_t position, std::u16string fontName)
      : FID(id), FAdvWidth(advWidth), FABCWidth(abc), FPosition(position), FFontName(std::move(fontName)) {}
  void Assign(const TgtGlyphInfo& source) { *this = source; }

  uint16_t ID() const { return FID; }
  int32_t AdvWidth() const { return FAdvWidth; }
  const TgtABCWidth& ABCWidth() const { return FABCWidth; }
  // Sequence number over the shaped glyphs of the whole line.
  int32_t Position() const { return FPosition; }
  const std::u16string& FontName() const { return FFontName; }

  uint16_t FID = 0;
  int32_t FAdvWidth = 0;
  TgtABCWidth FABCWidth;
  int32_t FPosition = 0;
  std::u16string FFontName;
};

// Glyph infos in glyph order. Held by value, so a list that is moved on
// takes its glyphs with it.
using TgtGlyphInfoList = std::vector<TgtGlyphInfo>;

// For each character of a run, the index of its cluster's first glyph.
using TgtWordArray = std::vector<uint16_t>;

enum TgtGlyphType : uint8_t { gdComplex = 1, gdLigature = 2, gdRTL = 4 };
enum TgtScriptVisAttr : uint8_t { svClusterStart = 1, svDiacritic = 2, svZeroWidth = 4 };
// One set of TgtScriptVisAttr bits per glyph.
using TgtScriptVisAttrs = std::vector<uint8_t>;

struct TgtRunInfo {
  uint8_t GlyphType = 0;  // TgtGlyphType bits
  int32_t StartPos = 0;
  int32_t EndPos = 0;     // exclusive
  bool IsFontMapped = false;
  TgtScriptVisAttrs VisAttr;
  bool ScriptProcessingRequired = false;
  std::u16string MappedFontName;
  bool Has(TgtGlyphType type) const { return (GlyphType & type) != 0; }
};

// Called once per run in display order; a run of one script that no face
// shows whole comes as one run per face. The glyph list of a shaped run is
// the callback's to take (move from it); unshaped runs carry an empty list
// and cluster map.
using TgtScriptRunCallback =
    std::function<void(const std::u16string& AText, int ARunIndex, int ARunCount, TgtGlyphInfoList& AGlyphInfoList,
                       const TgtRunInfo& AGlyphDetail, const TgtWordArray& ALogClust)>;

// Whether a face covers Basic Latin (its first Unicode subrange bit).
struct TgtFontUnicodeSubRangeInfo {
  bool FLatinCharRange = true;
  bool LatinCharRange() const { return FLatinCharRange; }
};

// Where the search for a face that has all of a run's glyphs stands; one per
// run, starting at the first candidate.
struct TgtFallbackCursor {
  int UsedFontIndex = 0;
  int InstalledFontIndex = 0;
  bool MappedFontTried = false;
};

// Which faces text is written with, and the order of faces tried when one
// lacks glyphs. The virtual members are where a writer with other rules
// for substitutes and fallback changes them.
class TgtMapFont {
 public:
  // Takes the installed families; the first "Arial Unicode MS" goes last.
  TgtMapFont();
  explicit TgtMapFont(std::vector<std::u16string> installedFamilies);
  virtual ~TgtMapFont() = default;
  TgtMapFont(const TgtMapFont&) = delete;
  TgtMapFont& operator=(const TgtMapFont&) = delete;

  // Puts an embeddable face name into AFont: installed TrueType families
  // keep theirs, anything else takes the face GetMappedFont finds for the
  // text. Decided once per name.
  graphics::Font& GetTrueTypeFont(const std::u16string& AText, graphics::Font& AFont);
  // Whether the face covers Basic Latin; cached by face name.
  bool IsLatinUnicodeRangePresent(const graphics::Font& AFont);
  // The substitute for a face that cannot be embedded: here a copy of AFont
  // named "Arial".
  virtual graphics::Font GetMappedFont(const std::u16string& AText, const graphics::Font& AFont);
  // The next face to shape ARunText with after AFont lacked glyphs: here the
  // used faces, then the installed ones. Nothing once the candidates are
  // used up; every source is walked at most once per cursor.
  virtual std::optional<graphics::Font> GetNextFallbackFont(const std::u16string& ARunText,
                                                            const graphics::Font& AFont, TgtFallbackCursor& ACursor);
  // Told when a Latin-1 run of a face without Basic Latin was shaped in
  // `selected`; nothing is kept here.
  virtual void AddUnicodeRangeMappedFont(const std::u16string& requested, const std::u16string& selected) {
    (void)requested;
    (void)selected;
  }
  // Fallback candidates, in regular style with AFont's size and character
  // set: the faces that shaped earlier runs, most recent first, then the
  // installed faces not among them (the last one included). Nothing once a
  // list is exhausted; the index moves past the candidate returned.
  std::optional<graphics::Font> GetNextFontFromUsedList(const graphics::Font& AFont, int& AUsedFontIndex) const;
  std::optional<graphics::Font> GetNextInstalledFont(const graphics::Font& AFont, int& AIndex) const;

  // Records a face that shaped a run (each once, in the order first used).
  void AddUsedFont(const std::u16string& name);
  const std::vector<std::u16string>& SysFontList() const { return FSysFontList; }
  const std::vector<std::u16string>& AllUsedFonts() const { return FAllUsedFonts; }

 private:
  std::vector<std::u16string> FSysFontList;
  std::vector<std::u16string> FAllUsedFonts;
  // Keys in upper case: names compare without regard to case.
  std::map<std::u16string, std::u16string> FMappedFonts;
  std::map<std::u16string, TgtFontUnicodeSubRangeInfo> FUnicodeSubRangeInfo;
};

class TgtStringAnalyzer {
 public:
  // Analyses one line and calls back once per run in display order.
  // rightToLeft is the paragraph direction; AFont should be the text's font
  // at 1000 points, so that advances become thousandths of the em in points.
  void StringAnalyze(const std::u16string& AText, bool rightToLeft, const graphics::Font& AFont,
                     const TgtScriptRunCallback& AScriptRunCallback, TgtMapFont& AMapFont);

 private:
  TgtMapFont* FMapFont = nullptr;
};

}  // namespace pdfwriter
