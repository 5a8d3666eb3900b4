#pragma once
// The enumerations of the writer's settings, in their declared order (the
// ordinals matter: settings are stored and compared by them).
#include <cstdint>

namespace pdfwriter {

enum TgtPDFVersion { PDF_VER14, PDF_VER15, PDF_VER16, PDF_VER17, PDFA_VER1B, PDFA_VER2B, PDFA_VER3B };
inline bool IsPDFAVersion(TgtPDFVersion v) { return v == PDFA_VER1B || v == PDFA_VER2B || v == PDFA_VER3B; }

enum TgtCompressionLevel { clFastest, clNormal, clMaxCompress };
enum TgtTTFontEmbedding { etfNone, etfFull, etfSubset };
enum TgtPDFFontEncoding {
  feWinAnsiEncoding, feMacRomanEncoding, feMacExpertEncoding, feStandardEncoding, fePDFDocEncoding
};
enum TgtPageLayout { plSinglePage, plOneColumn, plTwoColumnLeft, plTwoColumnRight };
enum TgtPageMode { pmUseNone, pmUseOutlines, pmUseThumbs, pmFullScreen };
enum TgtNonFullScreenPageMode { nfspmUseNone, nfspmUseOutlines, nfspmUseThumbs };
enum TgtTransitionEffect {
  teNone, teSplitHorizontalInward, teSplitHorizontalOutward, teSplitVerticalInward, teSplitVerticalOutward,
  teBlindsHorizontal, teBlindsVertical, teBoxInward, teBoxOutward, teWipeLeftToRight, teWipeBottomToTop,
  teWipeRightToLeft, teWipeTopToBottom, teDissolve, teGlitterLeftToRight, teGlitterTopToBottom,
  teGlitterTopLeftToBottomRight
};
enum TgtSigFieldAppearenceOption { sfaoShowName, sfaoShowReason, sfaoShowLocation, sfaoShowDate, sfaoShowLabels };
enum TgtAnnotBrushStyle { absSolid, absDashed, absBeveled, absInset, absUnderline };
enum TgtPathStatus { psPathBegins, psPathEnds, psNoPath };

// A set of TgtSigFieldAppearenceOption values.
class TgtSigFieldAppearenceOptions {
 public:
  constexpr TgtSigFieldAppearenceOptions() = default;
  static constexpr TgtSigFieldAppearenceOptions All() { return FromBits(0x1F); }
  static constexpr TgtSigFieldAppearenceOptions FromBits(unsigned bits) {
    TgtSigFieldAppearenceOptions s;
    s.bits_ = static_cast<uint8_t>(bits & 0x1F);
    return s;
  }
  constexpr bool Has(TgtSigFieldAppearenceOption o) const { return (bits_ >> o) & 1; }
  constexpr TgtSigFieldAppearenceOptions& Include(TgtSigFieldAppearenceOption o) {
    bits_ |= static_cast<uint8_t>(1u << o);
    return *this;
  }
  constexpr TgtSigFieldAppearenceOptions& Exclude(TgtSigFieldAppearenceOption o) {
    bits_ &= static_cast<uint8_t>(~(1u << o));
    return *this;
  }
  constexpr uint8_t Bits() const { return bits_; }
  friend constexpr bool operator==(TgtSigFieldAppearenceOptions, TgtSigFieldAppearenceOptions) = default;

 private:
  uint8_t bits_ = 0;
};

}  // namespace pdfwriter
