#pragma once
// One FreeType face behind a PDF font: loads a font program from a file, a
// stream or an installed font, computes the PDF metrics of the font (names,
// ascent, descent, bounding box, stem, cap height, flags, widths of codes
// 32..255), measures text, and turns glyphs into outline point lists for the
// page renderer. Nothing is raised: constructors and decompositions report
// an error code (kFP...), or FreeType's own.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/core/object.h"
#include "platform/graphics/font.h"
#include "platform/rtl/streams.h"

namespace pdf {

enum : int32_t {
  kFPOk = 0,
  kFPNoFontData = 24,    // the installed font has no font data
  kFPNoGlyph = 25,       // no glyph for the code or name
  kFPNotOutline = 26,    // the glyph is not an outline
  kFPFaceNotOpened = 27, // the face failed to open, or its index is beyond the face count
  kFPInitFailed = 33,    // FreeType failed to initialise
};

// Point-list commands: 1 move (x, y), 2 line (x, y), 3 conic (cx, cy, x, y),
// 4 cubic (c1x, c1y, c2x, c2y, x, y); points at the font size and 72 dpi,
// y negated (baseline 0, y grows downward).
enum : int { kOutlineMove = 1, kOutlineLine = 2, kOutlineConic = 3, kOutlineCubic = 4 };

// What a text decomposition hands its device for each glyph; points are
// already moved to the pen position.
using TgtGlyphDrawCallback = std::function<void(void* Device, const std::vector<double>& Points, bool EvenOddFill,
                                                bool ReverseFill, double AdvanceY, double AdvanceX)>;

class TgtFontProcessor : public TgtObject {
 public:
  // Face 0 of a font file, metrics computed.
  TgtFontProcessor(const std::string& FileName, int32_t Size, int32_t HorzRes, int32_t VertRes, int32_t& Error);
  // The whole stream (from its start) kept in memory; no metrics (the
  // renderer only decomposes glyphs). FaceIndex picks a member of a
  // collection.
  TgtFontProcessor(rtl::Stream& Stream, int32_t Size, int32_t HorzRes, int32_t VertRes, int32_t& Error,
                   int32_t FaceIndex = 0);
  // The program of an installed font as the font mapper resolves it (the
  // whole collection when it lives in one, opened at the resolved member),
  // at the font's size, metrics computed.
  TgtFontProcessor(const graphics::Font& VclFont, int32_t& Error);
  ~TgtFontProcessor() override;
  TgtFontProcessor(const TgtFontProcessor&) = delete;
  TgtFontProcessor& operator=(const TgtFontProcessor&) = delete;

  // Sum of the characters' rounded advances at the font size, in points.
  int32_t GetTextWidth(std::u16string_view WideText);
  // The rounded vertical advance of the first character; 0 for "".
  int32_t GetTextHeight(std::u16string_view Text);

  // The outline of one glyph at Size points into Points (cleared first);
  // returns 0 or an error code (Points then empty).
  int32_t DecomposeOutlineGlyph(uint32_t Code, int32_t Size, bool& ReverseFill, bool& EvenOddFill, double& AdvanceY,
                                double& AdvanceX, std::vector<double>& Points);
  int32_t DecomposeOutlineGlyphIndex(uint32_t GlyphIndex, int32_t Size, bool& ReverseFill, bool& EvenOddFill,
                                     double& AdvanceY, double& AdvanceX, std::vector<double>& Points);
  int32_t DecomposeOutlineGlyphName(std::string_view GlyphName, int32_t Size, bool& ReverseFill, bool& EvenOddFill,
                                    double& AdvanceY, double& AdvanceX, std::vector<double>& Points);
  // The first character of Text (Kind 0: a character code, 1: a glyph index,
  // 2: Text is a glyph name) drawn at (PenX, Y) through DrawCallback; PenX
  // then moves by the glyph's advance.
  int32_t DecomposeOutlineGlyph(std::u16string_view Text, int32_t Size, int Kind, const TgtGlyphDrawCallback& DrawCallback,
                                void* Device, bool UseKerning, double& Y, double& PenX);
  // Every character of Text in the same way; stops at the first error.
  int32_t DecomposeOutlineText(std::u16string_view Text, int32_t Size, int Kind,
                               const TgtGlyphDrawCallback& DrawCallback, void* Device, bool UseKerning, double& Y,
                               double& PenX);

  // The FreeType encoding tag of the character map that code lookups prefer
  // (0: any).
  void SetEncodingType(uint32_t Value) { FEncodingType = Value; }
  uint32_t EncodingType() const { return FEncodingType; }
  bool UseKerning() const { return FUseKerning; }
  void SetUseKerning(bool Value) { FUseKerning = Value; }
  // Kerning starts again from the next glyph (each DecomposeOutlineText
  // does this itself).
  void ResetKerning() {
    FPreviousGlyphIndex = 0;
    FKerningValue = 0;
  }

  // The program bytes, made on first use, positioned at the end (callers
  // rewind).
  rtl::MemoryStream* FontStream();

  double Ascent() const { return FAscent; }
  double Descent() const { return FDescent; }
  int32_t FaceCount() const { return FFaceCount; }
  // The member of a collection the face was opened at (0 for a plain font).
  int32_t FaceIndex() const { return FFaceIndex; }
  const std::string& FamilyName() const { return FFamilyName; }
  const std::array<double, 4>& GlobalBBox() const { return FBBox; }
  double Leading() const { return FLeading; }
  const std::string& PostscriptName() const { return FpsName; }
  const std::string& StyleName() const { return FstyleName; }
  double UnderscorePosition() const { return FunderscorePosition; }
  double UnderscoreSize() const { return FunderscoreSize; }
  double UnitsPerEm() const { return FunitsPerEm; }
  int32_t HorzRes() const { return FHorzRes; }
  int32_t VertRes() const { return FVertRes; }
  double CapHeight() const { return FCapHeight; }
  double StemV() const { return FStemV; }
  int32_t MaxWidth() const { return FMaxWidth; }
  int32_t ItalicAngle() const { return FItalicAngle; }
  int32_t Flag() const { return FFlag; }
  int32_t GlyphCount() const { return FGlyphCount; }
  // Indexed by code; codes FirstCharCode..LastCharCode once metrics exist.
  const std::vector<double>& GlyphWidths() const { return FGlyphWidths; }
  int32_t FirstCharCode() const { return FFirstCharCode; }
  int32_t LastCharCode() const { return FLastCharCode; }

 private:
  struct Cache;
  struct ActiveFace;

  void Init(int32_t Size, int32_t& Error);
  // Opens the face through the cache and computes the metrics.
  int32_t OpenAndMeasure();
  // Checks the member against the face count and opens it.
  int32_t OpenFace(bool measure);
  void ComputeMetrics(ActiveFace& face);
  // Glyph index for a code: every character map in turn (first hit wins),
  // or for decomposing only the preferred maps and always the last one.
  uint32_t GlyphIndexOf(ActiveFace& face, uint32_t code, bool forDecompose);
  int32_t Decompose(ActiveFace& face, uint32_t glyphIndex, bool& ReverseFill, bool& EvenOddFill, double& AdvanceY,
                    double& AdvanceX, std::vector<double>& Points);
  int32_t DecomposeOne(char16_t ch, std::string_view name, int Kind, int32_t Size, bool& ReverseFill,
                       bool& EvenOddFill, double& AdvanceY, double& AdvanceX, std::vector<double>& Points);

  double FAscent = 0, FDescent = 0;
  int32_t FFaceCount = 0;
  int32_t FFaceIndex = 0;  // the member of a collection
  std::string FFontFileName;
  std::string FFamilyName, FpsName, FstyleName;
  std::string FFontStreamArray;
  std::unique_ptr<rtl::MemoryStream> FFontStream;
  std::array<double, 4> FBBox{};
  int32_t FGlyphCount = 0;
  double FLeading = 0;
  bool FUseKerning = false;
  double FunderscorePosition = 0, FunderscoreSize = 0;
  double FunitsPerEm = 0;
  uint32_t FEncodingType = 0;
  uint32_t FPreviousGlyphIndex = 0;
  std::vector<double> FGlyphWidths;
  int32_t FFirstCharCode = 0, FLastCharCode = 0;
  int32_t FHorzRes = 0, FVertRes = 0;
  double FCapHeight = 0, FStemV = 0;
  int32_t FMaxWidth = 0;
  int32_t FItalicAngle = 0;
  int32_t FFlag = 0;
  int32_t FFontSize = 0;
  std::array<int32_t, 4> FCBox{};
  double FNextXPos = 0, FKerningValue = 0;
  std::unique_ptr<Cache> cache_;  // FreeType library and cache manager, kept for the processor's life
};

}  // namespace pdf
