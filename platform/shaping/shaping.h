#pragma once
// Complex-script text: splitting a line into runs of one script and one
// direction, ordering the runs for display, turning a run into glyphs of a
// resolved face and placing them. Glyph ids are those of the very font file
// gdi resolves for the face (the file GetFontData hands out), so glyphs
// shaped here can be subset and embedded as they are. Placement rounds each
// glyph's advance once, as gdi's extents do, so a shaped run is exactly as
// wide as the same text measured through gdi.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gdi {
class SizedFont;
struct LogFont;
}  // namespace gdi

namespace shaping {

// The shaping engine is built in, so it always counts as loaded.
inline bool Available() { return true; }

// One run of the text: one script, one embedding level.
struct Item {
  int32_t position = 0;  // first code unit of the run
  uint32_t script = 0;   // ISO 15924 tag, packed as HarfBuzz packs it ('Arab', 'Latn', ...)
  uint8_t bidiLevel = 0;
  bool fRTL = false;     // odd level
};

// The runs of the text in logical order, followed by a terminating item
// whose position is text.size(). Levels come from the Unicode bidi
// algorithm for a paragraph of the given direction; a new run starts where
// the level or the script changes, and characters of no particular script
// (spaces, punctuation, combining marks) belong to the run around them.
// Digits are not substituted. Empty text gives only the terminating item.
std::vector<Item> Itemize(std::u16string_view text, bool rtlParagraph);

// For each visual position, the logical index of the run shown there, by
// the standard reordering of embedding levels.
std::vector<int> Layout(const std::vector<uint8_t>& levels);

// True when some character needs shaping or reordering: a character of a
// script with contextual forms, reordering or stacking (Arabic, Hebrew,
// Syriac, Thaana, N'Ko, the Indic scripts, Thai, Lao, Tibetan, Myanmar,
// Khmer, Mongolian and their like; not Latin, Greek, Cyrillic, Han, Kana or
// Hangul), a combining mark or a bidi control.
bool IsComplex(std::u16string_view text);

struct VisAttr {
  bool fClusterStart = false;  // first glyph (in glyph order) of its cluster
  bool fDiacritic = false;     // stands for a non-spacing mark (general category Mn)
  bool fZeroWidth = false;     // the shaper gave it no advance
};

struct Offset {
  int32_t du = 0, dv = 0;  // dv positive upwards
};

struct ShapedRun {
  std::vector<uint16_t> glyphs;    // visual order: right-to-left runs come reversed
  // Per code unit: its cluster's first glyph in glyph order (the leftmost,
  // also in right-to-left runs), so a cluster's glyphs run from there to the
  // next glyph that starts a cluster.
  std::vector<uint16_t> logClust;
  std::vector<VisAttr> visAttrs;   // per glyph
  std::vector<Offset> designOffsets;  // per glyph, font units; Place scales them
  // True when a character found no glyph in the face (glyph 0 somewhere).
  bool MissesGlyphs() const;
};

// Shapes one run (runText is the item's characters) with the face at its
// size. A vertical face ("@" + family) takes the family's vertical glyph
// forms. A character the face cannot show gives glyph 0; callers take that
// as the sign to try another face. Symbol faces map their byte codes one
// glyph per character, as gdi measures them. A run longer than 65535 code
// units, or giving more than 65535 glyphs, cannot be described by the
// cluster map and throws rtl::Exception.
ShapedRun Shape(const gdi::SizedFont& font, std::u16string_view runText, const Item& item);

struct Abc {
  int32_t abcA = 0;   // left side bearing
  uint32_t abcB = 0;  // ink width
  int32_t abcC = 0;   // advance - A - B
};

struct Placement {
  std::vector<int32_t> advances;  // per glyph, device pixels
  std::vector<Offset> offsets;    // per glyph, device pixels
  Abc abc;                        // the whole run: A of its first glyph, C of its last
};

// Advances are gdi's per-glyph rounded advances, 0 for zero-width glyphs.
Placement Place(const gdi::SizedFont& font, const ShapedRun& run);

// One glyph's widths at the font's size, from its outline: A the left side
// bearing, B the ink width, C the advance - A - B, so A + B + C is the
// advance. The first form takes the glyph's own advance; the second the
// advance the glyph got in a placed run (0 for a mark the shaper zeroed), so
// that the three add up to what the run really advances. For widths in
// thousandths of the em, measure with a font of lfHeight -1333 (1000 points
// at 96 dpi) and convert pixels to points.
Abc GlyphABC(const gdi::SizedFont& font, uint16_t glyph);
Abc GlyphABC(const gdi::SizedFont& font, uint16_t glyph, int32_t advance);

// A run shaped with the first face that has all its glyphs.
struct FallbackRun {
  std::shared_ptr<const gdi::SizedFont> font;
  std::u16string faceName;  // the requested face, or the candidate that served
  bool fontMapped = false;  // served by a candidate
  ShapedRun run;
};

// Shapes the run with the requested font, then with each candidate face in
// the given order (the candidates take the font's height and character set
// only, in regular style) until one leaves no glyph 0. Nothing when no face
// can show the run. Callers prepare the list (drop vertical "@" faces, move
// faces to the end) as their own rules say.
std::optional<FallbackRun> ShapeWithFallback(const gdi::LogFont& lf, std::u16string_view runText, const Item& item,
                                             const std::vector<std::u16string>& candidates);

// Code units [start, end) of a run and the family that draws them; an empty
// family is the face the run was shaped with.
struct FacePart {
  size_t start = 0, end = 0;
  std::u16string family;
};

// A run shaped with a face that lacks some of its glyphs, cut where the face
// that draws the characters changes: a cluster the face shows stays with
// it, one it lacks goes to gdi::StandInFamilyFor (the family the extents
// measure it in) or, when no family has it, stays as glyph 0. Logical order.
std::vector<FacePart> SplitByFace(std::u16string_view runText, const ShapedRun& run);

// One part of a run and its shaping.
struct FallbackPart {
  size_t start = 0, end = 0;  // code units of the run
  FallbackRun shaped;
};

// The run as ShapeWithFallback shapes it, as one part; when no face shows it
// whole, the requested face's parts by SplitByFace, each shaped in its
// family (taking the font's height and character set, in regular style).
// What no family has stays glyph 0 of the requested face. Logical order;
// empty when no face has any of the characters the requested one lacks, or
// the requested face cannot be loaded.
std::vector<FallbackPart> ShapeInParts(const gdi::LogFont& lf, std::u16string_view runText, const Item& item,
                                       const std::vector<std::u16string>& candidates);

}  // namespace shaping
