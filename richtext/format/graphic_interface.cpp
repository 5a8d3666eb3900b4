#include "richtext/format/graphic_interface.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphic.h"
#include "platform/rtl/codepage.h"
#include "richtext/format/text_args.h"

namespace richtext {

using detail::Shifts;

namespace {

constexpr char16_t kSoftHyphen = 0x00AD, kZeroWidthSpace = 0x200B, kWordJoiner = 0x2060;

bool IsSpace(const void* Str, bool Unicode, int i) {
  return Unicode ? static_cast<const char16_t*>(Str)[i] == u' ' : static_cast<const char*>(Str)[i] == ' ';
}

// The clip rectangle of device space for a logical rectangle.
gdi::HRGN DeviceRectRgn(gdi::HDC dc, int x1, int y1, int x2, int y2) {
  gdi::Point p[2] = {{x1, y1}, {x2, y2}};
  gdi::LPtoDP(dc, p, 2);
  return gdi::CreateRectRgn(std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y), std::max(p[0].x, p[1].x),
                            std::max(p[0].y, p[1].y));
}

}  // namespace

TRVCoordRangeRecord::~TRVCoordRangeRecord() {
  std::unique_ptr<TRVCoordRangeRecord> next = std::move(PNext);
  while (next) next = std::move(next->PNext);
}

// --- glyph data ------------------------------------------------------------------------------

bool TRVWinGlyphDXData::CheckOrder(int Length) const {
  if (Length <= 0) return true;
  const int n = std::min<int>(Length, static_cast<int>(POrder.size()));
  for (int i = 0; i < n; ++i)
    if (POrder[size_t(i)] != 0) return true;
  return false;
}

void TRVWinGlyphDXData::FillReverseOrder(int Length) {
  POrderRev.assign(size_t(std::max(0, Length)), -1);
  for (int i = 0; i < Length && size_t(i) < POrder.size(); ++i) {
    const int pos = POrder[size_t(i)];
    if (pos >= 0 && pos < Length) POrderRev[size_t(pos)] = i;
  }
}

void TRVWinGlyphDXData::FillCoordsBiDi(int Length) {
  PXL.assign(size_t(std::max(0, Length)), -1);
  PXR.assign(size_t(std::max(0, Length)), -1);
  int x = 0;
  for (int pos = 0; pos < Length; ++pos) {
    const int c = size_t(pos) < POrderRev.size() ? POrderRev[size_t(pos)] : -1;
    const int dx = size_t(pos) < PDX.size() ? PDX[size_t(pos)] : 0;
    if (c >= 0 && c < Length) PXL[size_t(c)] = x;
    x += dx;
    if (c >= 0 && c < Length) PXR[size_t(c)] = x;
  }
}

void TRVWinGlyphDXData::FillCoordsLTR(int Length) {
  PXL.assign(size_t(std::max(0, Length)), 0);
  PXR.assign(size_t(std::max(0, Length)), 0);
  int previous = 0;
  for (int i = 0; i < Length && size_t(i) < PDX.size(); ++i) {
    PXL[size_t(i)] = previous;
    PXR[size_t(i)] = previous = PDX[size_t(i)];
  }
}

void TRVWinGlyphDXData::FillCoordsLTR2(int Length) {
  PXL.assign(size_t(std::max(0, Length)), 0);
  PXR.assign(size_t(std::max(0, Length)), 0);
  int x = 0;
  for (int i = 0; i < Length && size_t(i) < PDX.size(); ++i) {
    PXL[size_t(i)] = x;
    PXR[size_t(i)] = x += PDX[size_t(i)];
  }
}

void TRVWinGlyphDXData::MakeCharWidthsLTR(int Length) {
  for (int i = std::min<int>(Length, static_cast<int>(PDX.size())) - 1; i >= 1; --i)
    PDX[size_t(i)] -= PDX[size_t(i - 1)];
}

// --- clusters ----------------------------------------------------------------------------------

std::vector<bool> RVClusterStarts(const void* Str, int Length, bool Unicode) {
  const size_t n = size_t(std::max(0, Length));
  if (!Str || !Unicode) return std::vector<bool>(n, true);
  std::vector<bool> starts(n, false);
  const std::u16string_view text(static_cast<const char16_t*>(Str), n);
  for (size_t i = 0; i < n; i = std::max(i + 1, rtl::CharNext(text, i))) starts[i] = true;
  return starts;
}

// --- virtual operations implemented here ------------------------------------------------------

gdi::HFONT TRVGraphicInterface::GetFontHandle(gdi::Canvas& Canvas) { return gdi::GetCurrentFont(FontDC(Canvas)); }

void TRVGraphicInterface::FillRect(gdi::Canvas& Canvas, const gdi::Rect& R) { Canvas.FillRect(R); }

void TRVGraphicInterface::Rectangle(gdi::Canvas& Canvas, int X1, int Y1, int X2, int Y2) {
  Canvas.Rectangle(X1, Y1, X2, Y2);
}

void TRVGraphicInterface::Polygon(gdi::Canvas& Canvas, const gdi::Point* Points, int Count) {
  Canvas.Polygon(Points, Count);
}

void TRVGraphicInterface::DrawFocusRect(gdi::Canvas& Canvas, const gdi::Rect& Rect) {
  gdi::DrawFocusRect(DrawDC(Canvas), Rect);
}

void TRVGraphicInterface::MoveTo(gdi::Canvas& Canvas, int X, int Y) { Canvas.MoveTo(X, Y); }
void TRVGraphicInterface::LineTo(gdi::Canvas& Canvas, int X, int Y) { Canvas.LineTo(X, Y); }

void TRVGraphicInterface::DrawGraphic(gdi::Canvas& Canvas, int X, int Y, const graphics::Graphic& Graphic) {
  Canvas.Draw(X, Y, Graphic);
}

void TRVGraphicInterface::StretchDrawGraphic(gdi::Canvas& Canvas, const gdi::Rect& R,
                                             const graphics::Graphic& Graphic) {
  Canvas.StretchDraw(R, Graphic);
}

void TRVGraphicInterface::PrintBitmap(gdi::Canvas& Canvas, const gdi::Rect& R, const graphics::Bitmap& bmp) {
  StretchDrawGraphic(Canvas, R, bmp);
}

void TRVGraphicInterface::CopyRect(gdi::Canvas& DestCanvas, const gdi::Rect& Dest, gdi::Canvas& SourceCanvas,
                                   const gdi::Rect& Source) {
  DestCanvas.CopyRect(Dest, SourceCanvas, Source);
}

// --- invisible characters ----------------------------------------------------------------------

int TRVGraphicInterface::GetTextWidthAdjustingDeltaEx(gdi::Canvas& Canvas, const void* Str, int Length,
                                                      bool Unicode, TRVStringAdjRecord& Rec) {
  if (!Unicode || !Str || Length <= 0) return 0;
  const char16_t* s = static_cast<const char16_t*>(Str);
  const bool olderSystem = !rtl::IsWindowsNT6OrLater();
  auto measured = [&](int& cached, char16_t c) {
    if (cached < 0) cached = TextSizeBasic(Canvas, &c, 1, true, false).cx;
    return cached;
  };
  int64_t delta = 0;
  for (int i = 0; i < Length; ++i) {
    if (s[i] == kSoftHyphen) delta -= measured(Rec.SHRWidth, kSoftHyphen);
    else if (olderSystem && s[i] == kZeroWidthSpace) delta -= measured(Rec.ZWSWidth, kZeroWidthSpace);
    else if (olderSystem && s[i] == kWordJoiner) delta -= measured(Rec.WJWidth, kWordJoiner);
  }
  return static_cast<int>(std::max<int64_t>(delta, INT32_MIN));
}

int TRVGraphicInterface::GetTextWidthAdjustingDelta(gdi::Canvas& Canvas, const void* Str, int Length,
                                                    bool Unicode) {
  TRVStringAdjRecord rec;
  return GetTextWidthAdjustingDeltaEx(Canvas, Str, Length, Unicode, rec);
}

void TRVGraphicInterface::AdjustCoordArray(const char16_t* Str, int Length, int* PCoords) {
  if (!Str || !PCoords) return;
  const bool olderSystem = !rtl::IsWindowsNT6OrLater();
  // Every earlier removal moved both edges of a later character alike, so
  // each width is the difference of the edges as given.
  int removed = 0, previous = 0;
  for (int i = 0; i < Length; ++i) {
    const int edge = PCoords[i];
    const char16_t c = Str[i];
    if (c == kSoftHyphen || c == kWordJoiner || (olderSystem && c == kZeroWidthSpace))
      removed += edge - (i == 0 ? 0 : previous);
    previous = edge;
    PCoords[i] = edge - removed;
  }
}

gdi::Size TRVGraphicInterface::TextSize(gdi::Canvas& Canvas, const void* Str, int Length, bool Unicode,
                                        bool BiDi) {
  gdi::Size size = TextSizeBasic(Canvas, Str, Length, Unicode, BiDi);
  size.cx += GetTextWidthAdjustingDelta(Canvas, Str, Length, Unicode);
  return size;
}

int TRVGraphicInterface::TextWidth(gdi::Canvas& Canvas, const std::u16string& S) {
  return TextSize(Canvas, S.data(), static_cast<int>(S.size()), true, false).cx;
}

int TRVGraphicInterface::TextHeight(gdi::Canvas& Canvas, const std::u16string& S) {
  return TextSize(Canvas, S.data(), static_cast<int>(S.size()), true, false).cy;
}

void TRVGraphicInterface::MaxFit(gdi::Canvas& Canvas, const void* Str, int Length, int Width, bool Unicode,
                                 bool BiDi, int& Fit, gdi::Size& Size) {
  if (Length > 0) {
    GetTextExtentExPoint(Canvas, Str, Length, Width, Unicode, BiDi, nullptr, Fit, Size);
  } else {
    Fit = 0;
    Size = TextSize(Canvas, Str, 0, Unicode, BiDi);
  }
}

// --- lines -------------------------------------------------------------------------------------

void TRVGraphicInterface::Ellipse(gdi::Canvas& Canvas, int X1, int Y1, int X2, int Y2) {
  Canvas.Ellipse(X1, Y1, X2, Y2);
}

void TRVGraphicInterface::Line(gdi::Canvas& Canvas, int X1, int Y1, int X2, int Y2) {
  MoveTo(Canvas, X1, Y1);
  LineTo(Canvas, X2, Y2);
}

void TRVGraphicInterface::LineDragDropCaret(gdi::Canvas& Canvas, int X, int Y1, int Y2) {
  for (int64_t y = Y1 + (Y1 % 2 != 0 ? 1 : 0); y <= Y2; y += 2)
    Line(Canvas, X, static_cast<int>(y), X + 2, static_cast<int>(y));
}

void TRVGraphicInterface::DrawTableResizeVLine(gdi::Canvas& Canvas, int X, int Y1, int Y2) {
  for (int64_t y = Y1; y < Y2; y += 8)
    for (int offset : {0, 2, 4}) {
      MoveTo(Canvas, X, static_cast<int>(y + offset));
      LineTo(Canvas, X, static_cast<int>(y + offset + 1));
    }
}

void TRVGraphicInterface::DrawTableResizeHLine(gdi::Canvas& Canvas, int X1, int X2, int Y) {
  for (int64_t x = X1; x < X2; x += 8)
    for (int offset : {0, 2, 4}) {
      MoveTo(Canvas, static_cast<int>(x + offset), Y);
      LineTo(Canvas, static_cast<int>(x + offset + 1), Y);
    }
}

// --- transforms and fonts ----------------------------------------------------------------------

void TRVGraphicInterface::MoveWindowOrgAdvanced(gdi::Canvas& Canvas, int DX, int DY) {
  if (IsAdvancedGraphicsMode(Canvas)) {
    gdi::XForm shift;
    shift.eDx = static_cast<float>(DX);
    shift.eDy = static_cast<float>(DY);
    ModifyWorldTransform(Canvas, shift);
  } else {
    gdi::Point origin;
    GetWindowOrgEx(Canvas, origin);
    SetWindowOrgEx(Canvas, origin.x - DX, origin.y - DY, nullptr);
  }
}

void TRVGraphicInterface::CopyCanvasFont(gdi::Canvas& SourceCanvas, gdi::Canvas& DestCanvas,
                                         TRVCanvasStoreFontParams& OldState) {
  SetTextAlign(DestCanvas, GetTextAlign(SourceCanvas));
  SetTextCharacterExtra(DestCanvas, GetTextCharacterExtra(SourceCanvas));
  OldState.Charset = DestCanvas.Font().Charset();
  if (OldState.Charset != SourceCanvas.Font().Charset()) DestCanvas.Font().SetCharset(SourceCanvas.Font().Charset());
  OldState.FontHandle = SetFontHandle(DestCanvas, GetFontHandle(SourceCanvas));
}

void TRVGraphicInterface::FinalizeCopyCanvasFont(gdi::Canvas& SourceCanvas, gdi::Canvas& DestCanvas,
                                                 const TRVCanvasStoreFontParams& OldState) {
  SetFontHandle(DestCanvas, OldState.FontHandle);
  if (OldState.Charset != DestCanvas.Font().Charset()) DestCanvas.Font().SetCharset(OldState.Charset);
  (void)SourceCanvas;
}

void TRVGraphicInterface::ScaleCanvasTransform(gdi::Canvas& Canvas, TRVCanvasStoreTransformParams& OldState,
                                               int ScaleFactor) {
  if (ScaleFactor == 0) return;
  if (IsAdvancedGraphicsMode(Canvas)) {
    GetWorldTransform(Canvas, OldState.Transform);
    gdi::XForm x = OldState.Transform;
    x.eM11 /= ScaleFactor;
    x.eM12 /= ScaleFactor;
    x.eM21 /= ScaleFactor;
    x.eM22 /= ScaleFactor;
    SetWorldTransform(Canvas, x);
  } else {
    GetWindowOrgEx(Canvas, OldState.WindowOrg);
    GetWindowExtEx(Canvas, OldState.WindowExt);
    const auto scale = [&](int v) {
      return static_cast<int>(std::clamp<int64_t>(int64_t{v} * ScaleFactor, INT32_MIN, INT32_MAX));
    };
    SetWindowExtEx(Canvas, scale(OldState.WindowExt.cx), scale(OldState.WindowExt.cy), nullptr);
    SetWindowOrgEx(Canvas, scale(OldState.WindowOrg.x), scale(OldState.WindowOrg.y), nullptr);
  }
}

void TRVGraphicInterface::RestoreCanvasTransform(gdi::Canvas& Canvas, const TRVCanvasStoreTransformParams& OldState) {
  if (IsAdvancedGraphicsMode(Canvas)) {
    SetWorldTransform(Canvas, OldState.Transform);
  } else {
    SetWindowExtEx(Canvas, OldState.WindowExt.cx, OldState.WindowExt.cy, nullptr);
    SetWindowOrgEx(Canvas, OldState.WindowOrg.x, OldState.WindowOrg.y, nullptr);
  }
}

// --- text measured on another canvas -----------------------------------------------------------

void TRVGraphicInterface::TextOutRef(gdi::Canvas& Canvas, gdi::Canvas& RefCanvas, int X, int Y, const void* Str,
                                     int Length, bool Unicode, bool BiDi, bool ForMetafile, int LeftNoExpIndex,
                                     int RightNoExpIndex) {
  if (&Canvas == &RefCanvas) {
    TextOut(Canvas, X, Y, Str, Length, Unicode, ForMetafile);
    return;
  }
  const std::unique_ptr<TCustomRVGlyphDXData> data =
      GetGlyphDX(RefCanvas, Str, Length, 0, 0, Unicode, BiDi, true, false, LeftNoExpIndex, RightNoExpIndex);
  if (data) TextOutWithDX(Canvas, X, Y, Str, Length, Unicode, ForMetafile, *data);
}

void TRVGraphicInterface::GetTextRangeCoords(gdi::Canvas& Canvas, const void* Str, int Length, int SpaceCount,
                                             int ExtraSpaceWidth, bool Unicode, bool BiDi, int CharIndex1,
                                             int CharIndex2, TRVCoordRangeRecord& Coords, int LeftNoExpIndex,
                                             int RightNoExpIndex) {
  Coords.Left = Coords.Right = 0;
  Coords.PNext.reset();
  if (Length <= 0) return;
  CharIndex1 = std::clamp(CharIndex1, 0, Length - 1);
  CharIndex2 = std::clamp(CharIndex2, 0, Length - 1);
  const std::unique_ptr<TCustomRVGlyphDXData> data = GetGlyphDX(
      Canvas, Str, Length, SpaceCount, ExtraSpaceWidth, Unicode, BiDi, false, true, LeftNoExpIndex, RightNoExpIndex);
  if (!data || data->PXL.size() < size_t(Length) || data->PXR.size() < size_t(Length)) return;
  Coords.Left = data->PXL[size_t(CharIndex1)];
  Coords.Right = data->PXR[size_t(CharIndex1)];
  TRVCoordRangeRecord* current = &Coords;
  for (int i = CharIndex1 + 1; i <= CharIndex2; ++i) {
    const int left = data->PXL[size_t(i)], right = data->PXR[size_t(i)];
    if (left > current->Right || right < current->Left) {
      current->PNext = std::make_unique<TRVCoordRangeRecord>(left, right);
      current = current->PNext.get();
    } else {
      current->Left = std::min(current->Left, left);
      current->Right = std::max(current->Right, right);
    }
  }
}

bool TRVGraphicInterface::ApplyTextRangeRegion(gdi::Canvas& Canvas, gdi::Canvas& RefCanvas, const void* Str,
                                               int Length, int SpaceCount, int ExtraSpaceWidth, bool Unicode,
                                               bool BiDi, int CharIndex1, int CharIndex2, int Left, int TextLeft,
                                               int Top, int Bottom, int LeftNoExpIndex, int RightNoExpIndex) {
  if (CharIndex2 < CharIndex1) return false;
  TRVCoordRangeRecord coords;
  GetTextRangeCoords(RefCanvas, Str, Length, SpaceCount, ExtraSpaceWidth, Unicode, BiDi, CharIndex1, CharIndex2,
                     coords, LeftNoExpIndex, RightNoExpIndex);
  if (!coords.PNext && (CharIndex1 > 0 || coords.Left == 0 || Left == TextLeft)) {
    IntersectClipRect(Canvas, (CharIndex1 > 0 ? TextLeft : Left) + coords.Left, Top, TextLeft + coords.Right,
                      Bottom);
    return true;
  }
  gdi::HRGN saved = nullptr;
  bool savedValid = false;
  RemoveClipRgn(Canvas, saved, savedValid);
  try {
    const gdi::HDC dc = FontDC(Canvas);
    gdi::HRGN area = DeviceRectRgn(dc, Left + coords.Left, Top, Left + coords.Right, Bottom);
    auto unite = [&](int x1, int x2) {
      gdi::HRGN r = DeviceRectRgn(dc, x1, Top, x2, Bottom);
      gdi::CombineRgn(area, area, r, gdi::RGN_OR);
      gdi::DeleteObject(r);
    };
    for (const TRVCoordRangeRecord* r = coords.PNext.get(); r; r = r->PNext.get())
      unite(TextLeft + r->Left, TextLeft + r->Right);
    if (CharIndex1 == 0 && Left != TextLeft) unite(std::min(Left, TextLeft), std::max(Left, TextLeft));
    gdi::SelectClipRgn(dc, area);
    gdi::DeleteObject(area);
    // Without an earlier clip the ranges alone clip: intersecting with "no
    // clip" must not remove them again.
    if (savedValid) IntersectClipRgn(Canvas, saved, savedValid);
  } catch (...) {
    FreeClipRgn(saved, savedValid);
    throw;
  }
  FreeClipRgn(saved, savedValid);
  return true;
}

// --- justification -----------------------------------------------------------------------------

void TRVGraphicInterface::ExpandSpacesInDX(const void* Str, int Length, bool Unicode, int* PDX, int SpaceCount,
                                           int ExtraSpacing, const int* POrder) {
  if (SpaceCount <= 0 || ExtraSpacing == 0 || !Str || !PDX) return;
  for (int i = 0; i < Length && SpaceCount > 0; ++i) {
    if (!IsSpace(Str, Unicode, i)) continue;
    const int share = ExtraSpacing / SpaceCount;
    const int at = POrder ? POrder[i] : i;
    if (at >= 0 && at < Length) PDX[at] += share;
    ExtraSpacing -= share;
    --SpaceCount;
  }
}

void TRVGraphicInterface::ExpandSpacesInCoords(const void* Str, int Length, bool Unicode, int* PCoordsL,
                                               int* PCoordsR, int* PCP, int SpaceCount, int ExtraSpacing) {
  if (SpaceCount <= 0 || ExtraSpacing == 0 || !Str || !PCoordsL || !PCoordsR) return;
  Shifts shifts;
  for (int i = 0; i < Length && SpaceCount > 0; ++i) {
    if (!IsSpace(Str, Unicode, i)) continue;
    const int share = ExtraSpacing / SpaceCount;
    shifts.Add(PCoordsL[i], share);
    ExtraSpacing -= share;
    --SpaceCount;
  }
  shifts.Apply(PCoordsL, Length);
  shifts.Apply(PCoordsR, Length);
  shifts.Apply(PCP, Length + 1);
}

void TRVGraphicInterface::DistributeSpacingToDX(const void* Str, int Length, bool Unicode, int* PDX,
                                                int ExtraSpacing, int LeftNoExpIndex, int RightNoExpIndex,
                                                const int* POrder) {
  if (ExtraSpacing == 0 || !PDX || Length <= 0) return;
  const std::vector<bool> starts = RVClusterStarts(Str, Length, Unicode);
  std::vector<int> eligible;  // entries of PDX
  for (int i = 0; i < Length; ++i) {
    const int at = POrder ? POrder[i] : i;
    if (at < 0 || at >= Length || PDX[at] == 0 || i == LeftNoExpIndex || i == RightNoExpIndex || !starts[size_t(i)])
      continue;
    eligible.push_back(at);
  }
  int n = static_cast<int>(eligible.size());
  if (n == 0) return;
  if (std::abs(ExtraSpacing) >= n) {
    const int each = ExtraSpacing / n;
    if (each != 0)
      for (int at : eligible) PDX[at] += each;
    ExtraSpacing %= n;
  }
  int r = ExtraSpacing;
  if (r == 0) return;
  const int s = r > 0 ? 1 : -1;
  int gap = (n - 1) / (std::abs(r) + 1);
  size_t k = 0;
  while (k < eligible.size()) {
    k += size_t(gap);
    if (k >= eligible.size()) break;
    PDX[eligible[k++]] += s;
    r -= s;
    n -= gap + 1;
    if (r == 0 || n <= 0) break;
    gap = (n - 1) / (std::abs(r) + 1);
  }
}

void TRVGraphicInterface::DistributeSpacingInCoords(const void* Str, int Length, bool Unicode, int* PCoordsL,
                                                    int* PCoordsR, int* PCP, int ExtraSpacing, int LeftNoExpIndex,
                                                    int RightNoExpIndex) {
  if (ExtraSpacing == 0 || !PCoordsL || !PCoordsR || Length <= 0) return;
  const std::vector<bool> starts = RVClusterStarts(Str, Length, Unicode);
  std::vector<int> eligible;
  for (int i = 0; i < Length; ++i)
    if (PCoordsL[i] != PCoordsR[i] && i != LeftNoExpIndex && i != RightNoExpIndex && starts[size_t(i)])
      eligible.push_back(i);
  int n = static_cast<int>(eligible.size());
  if (n == 0) return;
  const int base = ExtraSpacing / n;
  int r = ExtraSpacing % n;
  const int s = r > 0 ? 1 : -1;
  bool giving = r != 0;
  int gap = giving ? (n - 1) / (std::abs(r) + 1) : 0;
  int skip = gap;
  Shifts shifts;
  for (int c : eligible) {
    if (!giving || skip > 0) {
      if (giving) --skip;
      shifts.Add(PCoordsL[c], base);
      continue;
    }
    shifts.Add(PCoordsL[c], base + s);
    n -= gap + 1;
    if (r == s || n < 1) {
      giving = false;
    } else {
      gap = (n - 1) / (std::abs(r - s) + 1);
      skip = gap;
    }
    r -= s;
  }
  shifts.Apply(PCoordsL, Length);
  shifts.Apply(PCoordsR, Length);
  shifts.Apply(PCP, Length + 1);
}

namespace {

int SpacingChange(int d, int e) {
  if (d == 0) return 0;
  if (e >= 1) return d > 0 ? e : 0;
  if (d > -e) return e;
  return d > 0 ? 1 - d : 0;  // a visible character keeps at least one pixel
}

}  // namespace

void TRVGraphicInterface::ApplyCharSpacingToDX(const void* Str, int Length, int CharExtra, int* PDX, bool Unicode) {
  if (CharExtra == 0 || !PDX || Length <= 0) return;
  const std::vector<bool> starts = RVClusterStarts(Str, Length, Unicode);
  for (int i = 0; i < Length; ++i)
    if (starts[size_t(i)])
      PDX[i] = static_cast<int>(std::clamp<int64_t>(int64_t{PDX[i]} + SpacingChange(PDX[i], CharExtra), INT32_MIN,
                                                    INT32_MAX));
}

int TRVGraphicInterface::GetCharSpacingWidthDelta(const void* Str, int Length, int CharExtra, const int* PDX,
                                                  bool Unicode) {
  if (CharExtra == 0 || !PDX || Length <= 0) return 0;
  const std::vector<bool> starts = RVClusterStarts(Str, Length, Unicode);
  int64_t delta = 0;
  for (int i = 0; i < Length; ++i)
    if (starts[size_t(i)]) delta += SpacingChange(PDX[i], CharExtra);
  return static_cast<int>(std::clamp<int64_t>(delta, INT32_MIN, INT32_MAX));
}

}  // namespace richtext
