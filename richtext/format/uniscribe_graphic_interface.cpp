// The text operations through whole-string analysis. Every one of them
// falls back to the plain operations for an empty string or a string the
// analysis refuses (an unusable font, a run too long to shape).
#include <algorithm>
#include <climits>

#include "platform/rtl/codepage.h"
#include "platform/shaping/string_analysis.h"
#include "richtext/format/text_args.h"
#include "richtext/format/win_graphic_interface.h"

namespace richtext {

using detail::A;
using detail::NoLetterSpacing;
using detail::W;

namespace {

// The analysed string: the text as analysed (byte text widened) and the
// analysis, with letter spacing folded into its widths.
struct Analysed {
  std::u16string text;
  std::unique_ptr<shaping::StringAnalysis> sa;
  explicit operator bool() const { return sa != nullptr; }
};

// Letter spacing must already be 0 on the context (extra is what it was).
Analysed Analyse(gdi::HDC dc, const void* Str, int Length, bool Unicode, int extra, uint32_t flags = 0,
                 int reqWidth = -1, const int* widths = nullptr) {
  Analysed a;
  if (Unicode) a.text.assign(W(Str, Length));
  else if (!detail::WidenOneToOne(dc, Str, Length, a.text)) return a;
  flags |= shaping::SSA_GLYPHS | shaping::SSA_FALLBACK;
  if (gdi::GetTextAlign(dc) & gdi::TA_RTLREADING) flags |= shaping::SSA_RTL;
  a.sa = shaping::StringAnalysis::Analyse(dc, a.text, flags, reqWidth, widths);
  if (a.sa && extra != 0 && !widths) {
    std::vector<int> spaced = a.sa->LogicalWidths();
    spaced.resize(a.text.size(), 0);
    TRVGraphicInterface::ApplyCharSpacingToDX(Unicode ? a.text.data() : nullptr, static_cast<int>(spaced.size()),
                                              extra, spaced.data(), Unicode);
    a.sa = shaping::StringAnalysis::Analyse(dc, a.text, flags, reqWidth, spaced.data());
  }
  return a;
}

bool ExtTextOut(gdi::HDC dc, int X, int Y, const void* Str, int Length, bool Unicode, const int* dx) {
  return Unicode ? gdi::ExtTextOutW(dc, X, Y, 0, nullptr, W(Str, Length), dx)
                 : gdi::ExtTextOutA(dc, X, Y, 0, nullptr, A(Str, Length), dx);
}

}  // namespace

void TRVUniscribeGraphicInterface::TextOut(gdi::Canvas& Canvas, int X, int Y, const void* Str, int Length,
                                           bool Unicode, bool ForMetafile) {
  if (Length <= 0) {
    TRVWinGraphicInterface::TextOut(Canvas, X, Y, Str, Length, Unicode, ForMetafile);
    return;
  }
  const gdi::HDC dc = DrawDC(Canvas);
  {
    NoLetterSpacing noSpacing(dc);
    Analysed a = Analyse(dc, Str, Length, Unicode, noSpacing.Saved());
    if (!ForMetafile) {
      if (a) a.sa->Out(dc, X, Y, Canvas.Brush().Style() != graphics::bsClear);
      return;
    }
    if (a) {
      // The analysed widths travel with the characters, so that letter
      // spacing reaches the reader of the metafile too.
      std::vector<int> widths = a.sa->LogicalWidths();
      ExtTextOut(dc, X, Y, Str, Length, Unicode, widths.size() >= size_t(Length) ? widths.data() : nullptr);
      return;
    }
  }
  TRVWinGraphicInterface::TextOut(Canvas, X, Y, Str, Length, Unicode, ForMetafile);
}

gdi::Size TRVUniscribeGraphicInterface::TextSizeBasic(gdi::Canvas& Canvas, const void* Str, int Length, bool Unicode,
                                                      bool BiDi) {
  if (Length > 0) {
    const gdi::HDC dc = FontDC(Canvas);
    NoLetterSpacing noSpacing(dc);
    if (Analysed a = Analyse(dc, Str, Length, Unicode, noSpacing.Saved())) {
      const shaping::AnalysisSize s = a.sa->Size();
      return {s.cx, s.cy};
    }
  }
  return TRVWinGraphicInterface::TextSizeBasic(Canvas, Str, Length, Unicode, BiDi);
}

void TRVUniscribeGraphicInterface::GetTextExtentExPoint(gdi::Canvas& Canvas, const void* Str, int Length,
                                                        int MaxExtent, bool Unicode, bool BiDi, int* PCoords,
                                                        int& Fit, gdi::Size& Size) {
  if (Length > 0 && !PCoords) {
    const int d = GetTextWidthAdjustingDelta(Canvas, Str, Length, Unicode);
    const int req = MaxExtent == INT_MAX ? MaxExtent
                                         : static_cast<int>(std::clamp<int64_t>(int64_t{MaxExtent} - d, INT_MIN, INT_MAX));
    const gdi::HDC dc = FontDC(Canvas);
    bool refit = false;
    {
      NoLetterSpacing noSpacing(dc);
      const int extra = noSpacing.Saved();
      const bool clip = req >= 0 && extra == 0;
      Analysed a = Analyse(dc, Str, Length, Unicode, extra, clip ? uint32_t{shaping::SSA_CLIP} : 0u, clip ? req : -1);
      if (a) {
        const shaping::AnalysisSize s = a.sa->Size();
        Size = {s.cx, s.cy};
        const std::vector<int> widths = a.sa->LogicalWidths();
        const char16_t* w = Unicode ? static_cast<const char16_t*>(Str) : nullptr;
        auto counted = [&](int i) {
          if (size_t(i) >= widths.size() || (w && detail::IsInvisibleForWidth(w[i]))) return 0;
          return widths[size_t(i)];
        };
        if (extra != 0) {
          int64_t sum = 0;
          Fit = static_cast<int>(std::min(widths.size(), size_t(Length)));
          for (int i = 0; i < Fit; ++i) {
            if (sum + counted(i) > MaxExtent) {
              Fit = i;
              break;
            }
            sum += counted(i);
          }
          Size.cx = static_cast<int>(std::min<int64_t>(sum, INT_MAX));
          return;
        }
        Fit = std::min(a.sa->OutChars(), Length);
        if (d != 0) {
          // The fitting part without its invisible characters, dropping
          // characters from its end until it fits.
          int64_t sum = 0;
          for (int i = 0; i < Fit; ++i) sum += counted(i);
          const int kept = Fit;
          while (Fit > 0 && sum > MaxExtent) sum -= counted(--Fit);
          refit = Fit != kept;
        }
        if (!refit) return;
      }
    }
    if (refit) {
      Size = TextSizeBasic(Canvas, Str, Fit, Unicode, false);
      return;
    }
  }
  TRVWinGraphicInterface::GetTextExtentExPoint(Canvas, Str, Length, MaxExtent, Unicode, BiDi, PCoords, Fit, Size);
}

std::unique_ptr<TCustomRVGlyphDXData> TRVUniscribeGraphicInterface::GetGlyphDX(
    gdi::Canvas& Canvas, const void* Str, int Length, int SpaceCount, int ExtraSpaceWidth, bool Unicode, bool BiDi,
    bool NeedDX, bool NeedCoords, int LeftNoExpIndex, int RightNoExpIndex) {
  if (Length > 0) {
    const gdi::HDC dc = FontDC(Canvas);
    NoLetterSpacing noSpacing(dc);
    if (Analysed a = Analyse(dc, Str, Length, Unicode, noSpacing.Saved())) {
      auto data = std::make_unique<TRVUniscribeGlyphDXData>();
      const size_t n = size_t(Length);
      if (NeedDX) {
        data->PDX = a.sa->LogicalWidths();
        data->PDX.resize(n, 0);
        if (SpaceCount > 0)
          ExpandSpacesInDX(Str, Length, Unicode, data->PDX.data(), SpaceCount, ExtraSpaceWidth, nullptr);
        else if (SpaceCount == RV_DISTRIBUTE_SPACING)
          DistributeSpacingToDX(Str, Length, Unicode, data->PDX.data(), ExtraSpaceWidth, LeftNoExpIndex,
                                RightNoExpIndex, nullptr);
      }
      if (NeedCoords) {
        data->PXL.resize(n);
        data->PXR.resize(n);
        for (int i = 0; i < Length; ++i) {
          const int leading = a.sa->CPtoX(i, false), trailing = a.sa->CPtoX(i, true);
          data->PXL[size_t(i)] = std::min(leading, trailing);
          data->PXR[size_t(i)] = std::max(leading, trailing);
        }
        if (SpaceCount > 0)
          ExpandSpacesInCoords(Str, Length, Unicode, data->PXL.data(), data->PXR.data(), nullptr, SpaceCount,
                               ExtraSpaceWidth);
        else if (SpaceCount == RV_DISTRIBUTE_SPACING)
          DistributeSpacingInCoords(Str, Length, Unicode, data->PXL.data(), data->PXR.data(), nullptr,
                                    ExtraSpaceWidth, LeftNoExpIndex, RightNoExpIndex);
      }
      return data;
    }
  }
  return TRVWinGraphicInterface::GetGlyphDX(Canvas, Str, Length, SpaceCount, ExtraSpaceWidth, Unicode, BiDi, NeedDX,
                                            NeedCoords, LeftNoExpIndex, RightNoExpIndex);
}

void TRVUniscribeGraphicInterface::TextOutWithDX(gdi::Canvas& Canvas, int X, int Y, const void* Str, int Length,
                                                 bool Unicode, bool ForMetafile, const TCustomRVGlyphDXData& Data) {
  if (Length <= 0 || dynamic_cast<const TRVWinGlyphDXData*>(&Data)) {
    TRVWinGraphicInterface::TextOutWithDX(Canvas, X, Y, Str, Length, Unicode, ForMetafile, Data);
    return;
  }
  const gdi::HDC dc = DrawDC(Canvas);
  {
    NoLetterSpacing noSpacing(dc);
    const int* widths = Data.PDX.size() >= size_t(Length) ? Data.PDX.data() : nullptr;
    Analysed a = Analyse(dc, Str, Length, Unicode, widths ? 0 : noSpacing.Saved(), 0, -1, widths);
    if (!ForMetafile) {
      if (a) a.sa->Out(dc, X, Y, Canvas.Brush().Style() != graphics::bsClear);
      return;
    }
    if (a) {
      std::vector<int> own;
      if (!widths) {
        own = a.sa->LogicalWidths();
        if (own.size() >= size_t(Length)) widths = own.data();
      }
      ExtTextOut(dc, X, Y, Str, Length, Unicode, widths);
      return;
    }
  }
  TRVWinGraphicInterface::TextOut(Canvas, X, Y, Str, Length, Unicode, ForMetafile);
}

int TRVUniscribeGraphicInterface::GetExpandableCharCount(gdi::Canvas& Canvas, const void* Str, int Length,
                                                         bool Unicode, bool BiDi) {
  if (Length > 0) {
    const gdi::HDC dc = FontDC(Canvas);
    NoLetterSpacing noSpacing(dc);
    if (Analysed a = Analyse(dc, Str, Length, Unicode, noSpacing.Saved())) {
      const std::vector<int> widths = a.sa->LogicalWidths();
      const std::vector<bool> starts = RVClusterStarts(Str, Length, Unicode);
      int count = 0;
      for (int i = 0; i < Length && size_t(i) < widths.size(); ++i)
        if (widths[size_t(i)] != 0 && starts[size_t(i)]) ++count;
      return count;
    }
  }
  return TRVWinGraphicInterface::GetExpandableCharCount(Canvas, Str, Length, Unicode, BiDi);
}

void TRVUniscribeGraphicInterface::GetOutermostNonExpandableCharacters(gdi::Canvas& Canvas, const void* Str,
                                                                       int Length, bool Unicode, bool BiDi, bool Left,
                                                                       bool Right, int& LeftIndex, int& RightIndex) {
  LeftIndex = RightIndex = -1;
  if (Length <= 0 || (!Left && !Right)) return;
  const gdi::HDC dc = FontDC(Canvas);
  std::vector<int> order, widths;
  std::u16string text;
  {
    NoLetterSpacing noSpacing(dc);
    Analysed a = Analyse(dc, Str, Length, Unicode, noSpacing.Saved());
    if (a) {
      order = a.sa->Order();
      widths = a.sa->LogicalWidths();
      text = std::move(a.text);
    }
  }
  if (order.size() < size_t(Length) || widths.size() < size_t(Length)) {
    TRVWinGraphicInterface::GetOutermostNonExpandableCharacters(Canvas, Str, Length, Unicode, BiDi, Left, Right,
                                                                LeftIndex, RightIndex);
    return;
  }
  const std::vector<bool> starts = RVClusterStarts(Str, Length, Unicode);
  int leftIndex = 0, rightIndex = Length - 1;
  bool found = false;
  for (int i = 0; i < Length; ++i) {
    if (widths[size_t(i)] == 0 || !starts[size_t(i)]) continue;
    if (!found || order[size_t(i)] < order[size_t(leftIndex)]) leftIndex = i;
    if (!found || order[size_t(i)] > order[size_t(rightIndex)]) rightIndex = i;
    found = true;
  }
  const bool rtlReading = (gdi::GetTextAlign(dc) & gdi::TA_RTLREADING) != 0;
  // Whether character k runs left to right: by its neighbour in visual
  // order when one lies elsewhere, else by its own type.
  auto leftToRight = [&](int k) {
    for (int j = k - 1; j >= 0; --j)
      if (order[size_t(j)] != order[size_t(k)]) return order[size_t(j)] < order[size_t(k)];
    uint16_t type = rtl::C2_NOTAPPLICABLE;
    rtl::GetStringTypeEx(rtl::CT_CTYPE2, std::u16string_view(text).substr(size_t(k), 1), &type);
    if (!rtlReading) return type != rtl::C2_RIGHTTOLEFT;
    return type == rtl::C2_LEFTTORIGHT || type == rtl::C2_EUROPENUMBER || type == rtl::C2_ARABICNUMBER;
  };
  if (Left && !leftToRight(leftIndex)) LeftIndex = leftIndex;
  if (Right && leftToRight(rightIndex)) RightIndex = rightIndex;
}

bool TRVUniscribeGraphicInterface::GetCaretPositions(gdi::Canvas& Canvas, const void* Str, int Length, int SpaceCount,
                                                     int ExtraSpaceWidth, bool Unicode, bool BiDi, int* PCP,
                                                     int LeftNoExpIndex, int RightNoExpIndex) {
  if (!PCP) return false;
  const gdi::HDC dc = FontDC(Canvas);
  Analysed a;
  {
    NoLetterSpacing noSpacing(dc);
    if (Length > 0) a = Analyse(dc, Str, Length, Unicode, noSpacing.Saved());
  }
  // Carets left unfilled would be read all the same: a string the analysis
  // refuses takes the plain positions.
  if (!a)
    return TRVWinGraphicInterface::GetCaretPositions(Canvas, Str, Length, SpaceCount, ExtraSpaceWidth, Unicode, BiDi,
                                                     PCP, LeftNoExpIndex, RightNoExpIndex);
  const size_t n = size_t(Length);
  std::vector<int> left(n), right(n);
  PCP[0] = a.sa->CPtoX(0, false);
  for (int i = 0; i < Length; ++i) {
    const int leading = a.sa->CPtoX(i, false), trailing = a.sa->CPtoX(i, true);
    PCP[i + 1] = trailing;
    left[size_t(i)] = std::min(leading, trailing);
    right[size_t(i)] = std::max(leading, trailing);
  }
  if (Unicode) {
    const char16_t* w = static_cast<const char16_t*>(Str);
    detail::Shifts invisible;
    for (int i = 0; i < Length; ++i)
      if (detail::IsInvisibleForWidth(w[i]) && right[size_t(i)] != left[size_t(i)])
        invisible.Add(left[size_t(i)], left[size_t(i)] - right[size_t(i)]);
    invisible.Apply(left.data(), Length);
    invisible.Apply(right.data(), Length);
    invisible.Apply(PCP, Length + 1);
  }
  if (SpaceCount > 0)
    ExpandSpacesInCoords(Str, Length, Unicode, left.data(), right.data(), PCP, SpaceCount, ExtraSpaceWidth);
  else if (SpaceCount == RV_DISTRIBUTE_SPACING)
    DistributeSpacingInCoords(Str, Length, Unicode, left.data(), right.data(), PCP, ExtraSpaceWidth, LeftNoExpIndex,
                              RightNoExpIndex);
  return true;
}

bool TRVUniscribeGraphicInterface::DoesTextOutSupportSpacing(int Length, bool BiDi) {
  return Length > 0 ? true : TRVWinGraphicInterface::DoesTextOutSupportSpacing(Length, BiDi);
}

bool TRVUniscribeGraphicInterface::PreferMaxFit(gdi::Canvas& Canvas, bool, bool, int Length, int EstimFit) {
  const int limit = GetTextCharacterExtra(Canvas) != 0 ? 8 : 4;
  return Length / std::max(1, EstimFit) < limit;
}

// --- choice of interface ----------------------------------------------------------------------

bool RVUsp10Loaded() { return true; }

std::unique_ptr<TRVGraphicInterface> CreateRVGraphicInterface(TRVTextEngine Engine) {
  if (Engine == rvteUniscribe && RVUsp10Loaded()) return std::make_unique<TRVUniscribeGraphicInterface>();
  return std::make_unique<TRVWinGraphicInterface>();
}

}  // namespace richtext
