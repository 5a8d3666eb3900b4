#pragma once
// A whole string analysed for display on a context: itemized, shaped with
// the selected font (and, when asked, a linked font for runs it cannot
// show), placed and ordered; then measured, hit-tested and drawn as a unit.
// Also the context's character placement call, which answers the same
// questions in the older form.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gdi {
class DC;
}  // namespace gdi

namespace shaping {

// Analysis flags, with their documented values.
enum : uint32_t { SSA_CLIP = 0x4, SSA_FALLBACK = 0x20, SSA_GLYPHS = 0x80, SSA_RTL = 0x100 };

struct AnalysisSize {
  int32_t cx = 0, cy = 0;
};

struct HitTest {
  int cp = 0;
  int trailing = 0;  // 1 when x lies in the trailing half of the character
};

class StringAnalysis {
 public:
  // Null when the text is empty, the context has no usable font, or
  // logicalWidths (one per code unit when given) cannot be imposed. With
  // SSA_CLIP and reqWidth >= 0 only the leading clusters whose logical
  // widths fit into reqWidth are kept. Imposed logical widths replace the
  // widths of the clusters they cover. Widths are in the context's device
  // pixels.
  static std::unique_ptr<StringAnalysis> Analyse(gdi::DC* dc, std::u16string_view text, uint32_t flags,
                                                 int reqWidth = -1, const int* logicalWidths = nullptr);
  ~StringAnalysis();
  StringAnalysis(const StringAnalysis&) = delete;
  StringAnalysis& operator=(const StringAnalysis&) = delete;

  AnalysisSize Size() const;
  // Characters (code units) kept, fewer than the text when clipped.
  int OutChars() const;
  // x of the leading (or trailing) edge of a character; positions before
  // the first or after the last character give the string's own edges.
  int CPtoX(int cp, bool trailing) const;
  // The character at x. Left or right of the string: one position before
  // the first character (trailing 1) or the position after the last (0),
  // whichever edge of the string lies on that side.
  HitTest XtoCP(int x) const;
  // One width per character; a cluster's width is shared among its
  // characters in whole pixels.
  std::vector<int> LogicalWidths() const;
  // For each character, the visual position of its cluster's glyph.
  std::vector<int> Order() const;
  // Draws the glyph indices at x, y (ETO_GLYPH_INDEX). Only raster contexts
  // take glyph indices: a metafile context refuses (metafiles carry
  // characters), and so does a context without drawing.
  bool Out(gdi::DC* dc, int x, int y, bool opaque) const;

  struct Impl;

 private:
  explicit StringAnalysis(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Character placement flags and classes, with their documented values.
enum : uint32_t { GCP_CLASSIN = 0x80000 };
enum : uint8_t {
  GCPCLASS_LATIN = 1, GCPCLASS_HEBREW = 2, GCPCLASS_ARABIC = 2, GCPCLASS_NEUTRAL = 3, GCPCLASS_LOCALNUMBER = 4,
};

struct GcpResults {
  std::vector<uint32_t> order;   // per character: visual position of its glyph
  std::vector<int32_t> dx;       // per glyph, visual order, device pixels of the context
  std::vector<uint16_t> glyphs;  // visual order
  std::vector<uint8_t> classes;  // per character; input as well with GCP_CLASSIN
};

// Places the text with the selected font. GCP_REORDER orders it by the bidi
// algorithm (paragraph direction from TA_RTLREADING of the context);
// GCP_GLYPHSHAPE, GCP_LIGATE and GCP_DIACRITIC shape it (without
// GCP_LIGATE optional ligatures stay apart); GCP_CLASSIN takes the classes
// in results.classes as the characters' directions. The result packs the
// height (high word) and width (low word) of the text; 0 on failure.
uint32_t GetCharacterPlacementW(gdi::DC* dc, std::u16string_view text, GcpResults& results, uint32_t flags);

}  // namespace shaping
