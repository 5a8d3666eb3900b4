#pragma once
// A resolved face at one size: the single place where design units become
// device units. Every measuring path (extents, metrics, PDF widths, shaping)
// goes through it so that they agree to the pixel: no hinting, no kerning,
// and each glyph's advance is rounded once.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/font_mapper.h"
#include "platform/gdi/gdi.h"

namespace gdi {

struct FaceData;

class SizedFont {
 public:
  // Resolves through the process-wide mapper; throws FontError when no face
  // can serve.
  explicit SizedFont(const LogFont& lf);
  SizedFont(const LogFont& lf, const Face& face);

  const Face& GetFace() const { return face_; }
  const FaceData& Data() const { return *data_; }
  const LogFont& Log() const { return lf_; }

  // Design units to device units, rounded half away from zero.
  int32_t ScaleY(int64_t v) const;
  int32_t ScaleX(int64_t v) const;
  // The em height in pixels, rounded.
  int32_t Ppem() const { return ppem_; }

  // Glyph for a character; 0 when the face has none. Symbol faces take
  // byte codes (also as U+F0xx).
  uint16_t GlyphFor(char32_t cp) const;
  // Advance of one glyph in pixels, rounded, plus 1 for simulated bold.
  int32_t Advance(uint16_t glyph) const;

  TextMetricW Metrics() const { return metrics_; }
  OutlineTextMetricW OutlineMetrics() const;
  uint8_t Charset() const { return metrics_.tmCharSet; }

  // Width of the text (code points, surrogate pairs as one) plus extra after
  // each character; edges (optional) gets one cumulative right edge per code
  // unit. A character the face lacks takes the advance it has in the face
  // that draws it (StandInFamilyFor), in regular style at this height.
  int64_t Extent(std::u16string_view text, int32_t extra, std::vector<int64_t>* edges = nullptr) const;

 private:
  void Init();
  int32_t ComputeTmCharset() const;
  int32_t StandInAdvance(char32_t cp, std::vector<std::unique_ptr<SizedFont>>& sized) const;

  LogFont lf_;
  Face face_;
  const FaceData* data_ = nullptr;
  int64_t yNum_ = 0, yDen_ = 1;  // device = design * yNum / yDen
  int64_t xNum_ = 0, xDen_ = 1;
  int32_t ppem_ = 0;
  TextMetricW metrics_;
};

// The family that draws characters a face lacks: the CJK stand-in, else
// the first installed family (in list order) that has them all. Symbol
// faces are left out, as they show every byte code as a picture. Empty when
// no family has every character. The PDF writer draws such characters in
// this family and the extents measure them in it, so text is measured as
// it is drawn.
std::u16string StandInFamilyFor(std::u16string_view text);

// SizedFont::GlyphFor for a face without a size (text added to paths).
uint16_t GlyphForFace(const Face& face, const FaceData& data, char32_t cp);

// The character sets whose code pages a face covers, in code-page-bit order;
// exactly SYMBOL_CHARSET for the symbol faces.
std::vector<uint8_t> FaceCharsets(const FaceData& data, bool symbolFace);

// Name of a character set as font enumeration reports it ("Western", ...).
std::u16string CharsetScriptName(uint8_t charset);

}  // namespace gdi
