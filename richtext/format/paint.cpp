// Painting a formatted document: the layers in their order (paragraph
// backgrounds and borders, text backgrounds, page-break marks, items and
// text, end marks), clipped to the visible band, with the selection drawn in
// the selection colours.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/symbol_maps.h"
#include "platform/graphics/bitmap.h"
#include "richtext/format/formatted_data.h"
#include "richtext/tables/printable.h"
#include "richtext/format/graphic_interface.h"

namespace richtext {

namespace {

// Coordinates handed to the canvas: far-away draw items are clamped so that
// subtracting the scroll shift never wraps.
int ClampCoord(int64_t v) {
  constexpr int64_t lim = int64_t{1} << 30;
  return static_cast<int>(std::clamp<int64_t>(v, -lim, lim));
}

bool IsSymbolFont(const graphics::Font& f) {
  const std::u16string& n = f.Name();
  auto eq = [&](std::u16string_view w) {
    if (n.size() != w.size()) return false;
    for (size_t i = 0; i < n.size(); ++i) {
      char16_t a = n[i], b = w[i];
      if (a >= u'A' && a <= u'Z') a = char16_t(a + 32);
      if (b >= u'A' && b <= u'Z') b = char16_t(b + 32);
      if (a != b) return false;
    }
    return true;
  };
  return f.Charset() == gdi::SYMBOL_CHARSET || eq(u"symbol") || eq(u"wingdings");
}

// The line-high selection band of a partly selected run, cut to the
// selected characters First..Last (1-based, display text): filled with the
// canvas's brush. Positions come from the canvas the text was measured on.
void FillSelectedRangeBand(TRVStyle& Sheet, gdi::Canvas& Canvas, gdi::Canvas* FormatCanvas,
                           const std::u16string& Text, const gdi::Rect& Band, int TextLeft, int ExtraSpace,
                           int SpaceCount, bool BiDi, int First, int Last, int LeftNoExp, int RightNoExp) {
  TRVGraphicInterface& gi = Sheet.GraphicInterface();
  const bool ref = FormatCanvas && FormatCanvas != &Canvas;
  auto scaled = [&](int v) { return ref ? ScaleToFormatCanvas(v, true) : v; };
  const int len = static_cast<int>(std::min<size_t>(Text.size(), INT32_MAX));
  gdi::HRGN saved = nullptr;
  bool savedValid = false;
  gi.GetClipRgn(Canvas, saved, savedValid);
  try {
    bool any = false;
    {
      TRVCanvasStoreTransformParams oldTransform;
      TRVCanvasStoreFontParams oldFont;
      if (ref) {
        gi.ScaleCanvasTransform(Canvas, oldTransform, FormatCanvasFactor);
        gi.CopyCanvasFont(*FormatCanvas, Canvas, oldFont);
      }
      any = gi.ApplyTextRangeRegion(Canvas, ref ? *FormatCanvas : Canvas, Text.data(), len, SpaceCount,
                                    scaled(ExtraSpace), true, BiDi, First - 1, Last - 1, scaled(Band.left),
                                    scaled(TextLeft), scaled(Band.top), scaled(Band.bottom), LeftNoExp, RightNoExp);
      if (ref) {
        gi.FinalizeCopyCanvasFont(*FormatCanvas, Canvas, oldFont);
        gi.RestoreCanvasTransform(Canvas, oldTransform);
      }
    }
    if (any) gi.FillRect(Canvas, Band);
  } catch (...) {
    gi.RestoreClipRgn(Canvas, saved, savedValid);
    throw;
  }
  gi.RestoreClipRgn(Canvas, saved, savedValid);
}

}  // namespace

void TCustomRVFormattedData::PaintTo(gdi::Canvas& Canvas, gdi::Rect AClipRect, bool StrictTop, bool StrictBottom,
                                     bool InplaceOnMainCanvas, bool PrintMode, bool UseWordPainters,
                                     int ExtraXOffs, int ExtraYOffs, int MinDItemNo, int MaxDItemNo,
                                     const TRVPaintItemPart* MinItemPart, const TRVPaintItemPart* MaxItemPart,
                                     bool ForMetafile) {
  (void)UseWordPainters;
  const int n = DrawItems.Count();
  if (n == 0) return;
  TRVStyle& sheet = Sheet();
  TRVGraphicInterface& gi = sheet.GraphicInterface();
  gdi::Canvas* formatCanvas = GetFormatCanvasEx(&Canvas);
  const TRVOptions options = GetOptions();

  // 1. Shifts, clip, selection and the states every item starts from.
  int selStart = -1, selEnd = -1, selStartOffs = 0, selEndOffs = 0;
  GetSelBounds(selStart, selEnd, selStartOffs, selEndOffs, true);
  const bool hasSel = !PrintMode && SelectionExists();
  const bool allSelected = !PrintMode && (State & StateBit(rvstCompletelySelected));
  const bool zeroClip = AClipRect.left == 0 && AClipRect.top == 0 && AClipRect.right == 0 && AClipRect.bottom == 0;
  // Rotated content and reversed lines do not follow the clip's Y order.
  const bool useClip = !zeroClip && !IsRotationUsed() && !IsLineOrderReversed();
  const int64_t xShift = int64_t{GetHOffs()} + AClipRect.left + ExtraXOffs;
  const int64_t yShift = int64_t{GetVOffs()} + AClipRect.top + ExtraYOffs;
  const int64_t clipTop = int64_t{GetVOffs()} + AClipRect.top;
  const int64_t clipBottom = int64_t{GetVOffs()} + AClipRect.bottom;
  const gdi::Rect relClip{0, 0, AClipRect.right - AClipRect.left, AClipRect.bottom - AClipRect.top};
  Canvas.Brush().SetStyle(graphics::bsClear);
  const bool showSpecial = (options & rvoShowSpecialCharacters) && !(State & StateBit(rvstNoSpecialCharacters)) &&
                           !PrintMode;
  const TRVTextDrawStates textStatesBase = rvtsControlFocused;
  const TRVItemDrawStates itemStatesBase = rvidsControlFocused;
  if (MaxDItemNo < 0 || MaxDItemNo >= n) MaxDItemNo = n - 1;
  if (MinDItemNo < 0) MinDItemNo = 0;
  auto X = [&](int64_t x) { return ClampCoord(x - xShift); };
  auto Y = [&](int64_t y) { return ClampCoord(y - yShift); };

  // 2-3. The window of draw items.
  // Without a clip the caller's range bounds the walk (a page of a long
  // document must not walk every draw item before it).
  int firstDI = useClip ? GetFirstVisible(ClampCoord(clipTop)) : MinDItemNo;
  if (firstDI < 0) return;
  // Backgrounds of paragraphs that cross the band, and far-away items
  // clamped on the way, stay inside it.
  struct SavedClip {
    gdi::Canvas& c;
    int saved = 0;
    ~SavedClip() {
      if (saved) gdi::RestoreDC(c.Handle(), saved);
    }
  } savedClip{Canvas};
  if (useClip && Canvas.Handle()) {
    savedClip.saved = gdi::SaveDC(Canvas.Handle());
    gi.IntersectClipRect(Canvas, relClip.left, relClip.top, relClip.right, relClip.bottom);
  }
  int lastDI = MaxDItemNo;
  if (StrictTop) {
    bool seen = false;
    for (int i = firstDI; i <= lastDI; ++i) {
      const TRVDrawLineInfo* d = DrawItems[i];
      if (d->FromNewLine) {
        if (seen) break;
        firstDI = i;
      }
      if (useClip && d->Top >= clipTop) seen = true;
    }
  }

  // 4-5. Paragraph backgrounds and borders; the pass also finds the first
  // line below the clip.
  {
    // A paragraph starts a line: the line test is the cheap one.
    auto paraStart = [&](int k) { return k == 0 || (DrawItems[k]->FromNewLine && IsDrawItemParaStart(k)); };
    int i = firstDI;
    while (i > 0 && !paraStart(i)) --i;
    const int maxTextWidth = GetMaxTextWidth();
    auto below = [&](int64_t top) { return useClip && top > clipBottom; };
    while (i < n) {
      const TRVDrawLineInfo* d = DrawItems[i];
      if (d->FromNewLine && below(d->Top)) {
        lastDI = std::min(lastDI, i);
        break;
      }
      const int itemNo = d->ItemNo;
      if (!paraStart(i) || i > MaxDItemNo || GetItem(itemNo)->StyleNo == rvsnBreak) {
        ++i;
        continue;
      }
      const int paraNo = GetVisibleItemParaNo(itemNo);
      const TParaInfo& para = sheet.ParaStyles().ItemOrInvalid(paraNo);
      // The paragraph's draw items, up to its end or to its first line below
      // the clip, which ends the window even when nothing is drawn here.
      int j = i + 1;
      bool cut = false;
      for (; j < n && !paraStart(j); ++j)
        if (DrawItems[j]->FromNewLine && below(DrawItems[j]->Top)) {
          cut = true;
          break;
        }
      if (para.Border.Style != rvbNone || para.Background.Color != clNone || sheet.OnDrawParaBack) {
        int64_t left = int64_t{GetLeftMargin()} + sheet.GetAsPixels(para.LeftIndent);
        if (para.FirstIndent < 0) left += sheet.GetAsPixels(para.FirstIndent);
        int64_t right;
        if (options & rvoClientTextWidth) right = int64_t{GetWidthRot()} - GetRightMargin() - sheet.GetAsPixels(para.RightIndent);
        else if (maxTextWidth < 1) right = int64_t{GetAreaWidth()} - GetRightMargin() - sheet.GetAsPixels(para.RightIndent);
        else right = int64_t{GetLeftMargin()} + maxTextWidth - sheet.GetAsPixels(para.RightIndent);
        int64_t top = 0, bottom = 0;
        bool any = false;
        int lastItem = itemNo;
        for (int k = i; k < j && k <= MaxDItemNo; ++k) {
          const TRVDrawLineInfo* e = DrawItems[k];
          if (k < MinDItemNo) continue;
          right = std::max(right, int64_t{e->Left} + e->Width);
          const int64_t t = int64_t{e->Top} - e->GetExtraSpaceAbove();
          const int64_t b = int64_t{e->Top} + e->Height + e->GetExtraSpaceBelow();
          top = any ? std::min(top, t) : t;
          bottom = any ? std::max(bottom, b) : b;
          any = true;
          lastItem = e->ItemNo;
        }
        if (any) {
          gdi::Rect r{X(left), Y(top), X(right) - 1, Y(bottom) - 1};
          gdi::Rect grown = r;
          para.Background.PrepareDraw(grown, sheet);
          sheet.ItemNo = lastItem;
          if (PrintMode && para.Background.Color != clNone && para.Background.Opacity < 100000) {
            PaintComposedParaBack(Canvas, itemNo, grown, xShift, yShift);
          } else {
            sheet.DrawParaBack(Canvas, paraNo, grown, false, rvcmColor, true);
          }
          para.Border.Draw(r, Canvas, sheet, gi);
        }
      }
      if (cut) {
        lastDI = std::min(lastDI, j);
        break;
      }
      i = j;
    }
  }

  const TRVItemDrawStates prePassStates = itemStatesBase;
  const int lastDIBeforeMain = lastDI;
  int paraNo = GetVisibleItemParaNo(DrawItems[firstDI]->ItemNo);
  const int selStartDI = selStart, selEndDI = selEnd;

  // 6. Floating boxes anchored in lines above the window that reach into it.
  if (firstDI >= 1) {
    std::vector<int> above;
    DrawItems.AssignFloatingAboveDrawItem(firstDI, above);
    for (int f : above) {
      if (f < MinDItemNo || f > MaxDItemNo) continue;
      PaintNonTextItem(Canvas, f, GetVisibleItemParaNo(DrawItems[f]->ItemNo), prePassStates, hasSel, allSelected,
                       selStartDI, selEndDI, selStartOffs, selEndOffs, PrintMode, ForMetafile, xShift, yShift,
                       ExtraXOffs, ExtraYOffs, relClip, nullptr, false, 0, 0, showSpecial, true);
    }
  }

  // 7. Text backgrounds: one call for a run of equal style on a line.
  if (sheet.OnDrawTextBack || sheet.TextBackgroundKind != rvtbkSimple) {
    const bool byLines = sheet.TextBackgroundKind == rvtbkLines;
    int i = firstDI;
    if (byLines)
      while (i > 0 && !DrawItems[i]->FromNewLine) --i;
    int64_t lineTop = 0, lineBottom = 0;
    while (i <= lastDI) {
      const TRVDrawLineInfo* d = DrawItems[i];
      if (byLines && d->FromNewLine) LineBounds(i, lineTop, lineBottom);
      const TCustomRVItemInfo* item = GetItem(d->ItemNo);
      if (item->StyleNo < 0 || i < firstDI || i < MinDItemNo || i > MaxDItemNo) {
        ++i;
        continue;
      }
      const int style = GetActualStyle(*item);
      int k = i + 1;
      int64_t right = int64_t{d->Left} + d->Width;
      while (k <= lastDI && k <= MaxDItemNo && !DrawItems[k]->FromNewLine && GetItem(DrawItems[k]->ItemNo)->StyleNo >= 0 &&
             GetActualStyle(*GetItem(DrawItems[k]->ItemNo)) == style) {
        right = std::max(right, int64_t{DrawItems[k]->Left} + DrawItems[k]->Width);
        ++k;
      }
      const int64_t top = byLines ? lineTop : d->Top;
      const int64_t height = byLines ? lineBottom - lineTop : d->Height;
      TRVTextDrawStates st = 0;
      if (sheet.TextStyles().ItemOrInvalid(style).Jump && (State & StateBit(rvstDrawHover)) &&
          i >= LastJumpDIMovedAboveFirst && i <= LastJumpDIMovedAboveLast)
        st = rvtsHover;
      sheet.DrawTextBack(Canvas, d->ItemNo, style, X(d->Left), Y(top), ClampCoord(right - d->Left),
                         ClampCoord(height), st, false, rvcmColor);
      i = k;
    }
  }

  // 9. The main pass.
  int lastStyleNo = -1;
  TRVBiDiMode lastBiDi = rvbdUnspecified;
  int64_t lineTop = 0, lineBottom = 0;
  const bool lineSel = hasSel && sheet.SelectionStyle == rvssLines;
  auto applyStyle = [&](int style, int paraNo) {
    const TRVBiDiMode bidi = sheet.ParaStyles().ItemOrInvalid(paraNo).BiDiMode;
    if (style != lastStyleNo) {
      sheet.ApplyStyle(Canvas, style, bidi, true, !(InplaceOnMainCanvas && PrintMode), nullptr, false,
                       formatCanvas && formatCanvas != &Canvas, UseVerticalFonts());
      lastStyleNo = style;
    }
    lastBiDi = bidi;
  };
  bool placeholdersLeft = false;
  auto isActive = [&](const TCustomRVItemInfo* item) { return FActiveItem && item == FActiveItem; };
  const bool showPlaceholders = showSpecial && (RVVisibleSpecialCharacters & (1u << 6));
  for (int i = firstDI; i <= lastDI; ++i) {
    TRVDrawLineInfo* d = DrawItems[i];
    const int itemNo = d->ItemNo;
    const bool itemStart = i == 0 || DrawItems[i - 1]->ItemNo != itemNo;
    // Carried item by item, whether or not the draw item is painted.
    if (i > firstDI && itemStart) paraNo = CarryVisibleParaNo(itemNo, paraNo);
    if (useClip && StrictBottom && int64_t{d->Top} + d->Height > clipBottom) continue;
    if (i < MinDItemNo) continue;
    if (i > MaxDItemNo) break;
    TCustomRVItemInfo* item = GetItem(itemNo);
    if (d->FromNewLine && lineSel) LineBounds(i, lineTop, lineBottom);
    if ((item->ItemOptions & ItemOpt(rvioPageBreakBefore)) && (options & rvoShowPageBreaks) && itemStart) {
      sheet.DrawPageBreak(Canvas, Y(int64_t{LineTopOf(i)} - 1), ClampCoord(xShift), rvpbPageBreak, GetWidth(),
                          itemNo);
      lastStyleNo = -1;
    }
    if (!PrintMode && item->Checkpoint && (options & rvoShowCheckpoints) && itemStart) {
      sheet.DrawCheckpoint(Canvas, X(d->Left), Y(d->Top), 0, GetWidth(), itemNo, ClampCoord(xShift),
                           item->Checkpoint->RaiseEvent);
      lastStyleNo = -1;
    }
    if (item->GetBoolValueEx(rvbpJump, &sheet)) {
      const gdi::Rect r{d->Left, d->Top, ClampCoord(int64_t{d->Left} + d->Width),
                        ClampCoord(int64_t{d->Top} + d->Height)};
      DoDrawHyperlink(this, itemNo, r);
    }
    if (item->StyleNo < 0) {
      if (!item->GetBoolValue(rvbpPlaceholder))
        PaintNonTextItem(Canvas, i, paraNo, itemStatesBase, hasSel, allSelected, selStart, selEnd, selStartOffs,
                         selEndOffs, PrintMode, ForMetafile, xShift, yShift, ExtraXOffs, ExtraYOffs, relClip,
                         i == MinDItemNo ? MinItemPart : (i == MaxDItemNo ? MaxItemPart : nullptr), lineSel,
                         lineTop, lineBottom, showSpecial, false);
      else if (!PrintMode && (showPlaceholders || isActive(item)))
        placeholdersLeft = true;
      if (item->GetBoolValue(rvbpDrawingChangesFont) || item->StyleNo == rvsnTab) lastStyleNo = -1;
      if (showSpecial) PaintEndMark(Canvas, i, paraNo, lastStyleNo, xShift, yShift);
      continue;
    }
    const int style = GetActualStyle(*item);
    applyStyle(style, paraNo);
    const TFontInfo& font = sheet.TextStyles().ItemOrInvalid(style);
    const bool hot = font.Jump && (State & StateBit(rvstDrawHover)) && i >= LastJumpDIMovedAboveFirst &&
                     i <= LastJumpDIMovedAboveLast;
    const TRVBiDiMode bidi = lastBiDi;
    const bool lastOnWrapped = IsDrawItemLastOnWrappedLine(i);
    const std::u16string text =
        PrepareDisplayTextSimple(RunText(itemNo, d->Offs, d->Length), font.AllCaps, lastOnWrapped, showSpecial);
    const int width = d->Width + (formatCanvas == &Canvas ? d->GetSpaceAtLeft() : 0);
    auto draw = [&](bool selected, int idx1, int idx2) {
      TRVTextDrawStates st = textStatesBase;
      if (selected) st |= rvtsSelected;
      if (hot) st |= rvtsHover;
      if (sheet.OnDrawStyleText) {
        st |= rvtsDrawItemStart | rvtsDrawItemEnd;
        if (d->Offs == 1) st |= rvtsItemStart;
        if (d->Offs + d->Length == ItemLength(itemNo) + 1) st |= rvtsItemEnd;
      }
      if (showSpecial) st |= rvtsSpecialCharacters;
      if (sheet.TextBackgroundKind != rvtbkSimple && !selected) {
        sheet.ApplyStyleTextColor(Canvas, style, st, false, rvcmColor);
        Canvas.Brush().SetStyle(graphics::bsClear);
      } else {
        sheet.ApplyStyleColor(Canvas, style, st, false, rvcmColor);
      }
      if (selected && lineSel && width > 0) {
        const gdi::Rect band{X(d->Left), Y(lineTop), X(int64_t{d->Left} + width), Y(lineBottom)};
        if (idx1 == 0) gi.FillRect(Canvas, band);
        else FillSelectedRangeBand(sheet, Canvas, formatCanvas, text, band, X(int64_t{d->Left} + d->GetSpaceAtLeft()),
                                   width - d->GetSpaceAtLeft() - d->GetTextWidth(), d->GetSpaceCount(),
                                   bidi != rvbdUnspecified || font.BiDiMode != rvbdUnspecified, idx1, idx2,
                                   d->GetLeftNoExpandIndex() - 1, d->GetRightNoExpandIndex() - 1);
        Canvas.Brush().SetStyle(graphics::bsClear);
      }
      if (idx1 == 0)
        sheet.DrawStyleText(text, Canvas, itemNo, d->Offs, style, d->GetSpaceAtLeft(), X(d->Left), Y(d->Top),
                            width, d->Height, d->GetTextWidth(), d->GetSpaceCount(), st, InplaceOnMainCanvas,
                            ForMetafile, bidi, formatCanvas, d->GetLeftNoExpandIndex() - 1,
                            d->GetRightNoExpandIndex() - 1);
      else
        sheet.DrawSelectedStyleText(text, Canvas, itemNo, d->Offs, style, d->GetSpaceAtLeft(), X(d->Left),
                                    Y(d->Top), width, d->Height, d->GetTextWidth(), d->GetSpaceCount(), st,
                                    InplaceOnMainCanvas, InplaceOnMainCanvas, ForMetafile, bidi, formatCanvas, idx1,
                                    idx2, d->GetLeftNoExpandIndex() - 1, d->GetRightNoExpandIndex() - 1);
    };
    const bool inSel = hasSel && i >= selStart && i <= selEnd;
    if (PrintMode || (!inSel && !allSelected)) {
      draw(false, 0, 0);
    } else if (allSelected || ((i > selStart || (i == selStart && selStartOffs <= 1)) &&
                               (i < selEnd || (i == selEnd && d->Length < selEndOffs)))) {
      draw(true, 0, 0);
    } else {
      draw(false, 0, 0);
      const int first = (i == selStart && selStartOffs > 1) ? selStartOffs : 1;
      const int last = (i == selEnd && d->Length >= selEndOffs) ? selEndOffs - 1 : d->Length;
      // The display text keeps one character per stored one, so the range
      // carries over unchanged.
      if (last >= first) {
        applyStyle(style, paraNo);
        draw(true, first, last);
      }
    }
    if (showSpecial) PaintEndMark(Canvas, i, paraNo, lastStyleNo, xShift, yShift);
  }

  // 10. Placeholders over everything else.
  if (placeholdersLeft) {
    int pn = GetVisibleItemParaNo(DrawItems[firstDI]->ItemNo);
    for (int i = firstDI; i <= lastDIBeforeMain && i <= MaxDItemNo; ++i) {
      const TRVDrawLineInfo* d = DrawItems[i];
      const bool itemStart = i == 0 || DrawItems[i - 1]->ItemNo != d->ItemNo;
      if (i > firstDI && itemStart) pn = CarryVisibleParaNo(d->ItemNo, pn);
      if (i < MinDItemNo) continue;
      const TCustomRVItemInfo* item = GetItem(d->ItemNo);
      if (item->StyleNo >= 0 || !item->GetBoolValue(rvbpPlaceholder) || !(showPlaceholders || isActive(item)))
        continue;
      PaintNonTextItem(Canvas, i, pn, itemStatesBase, hasSel, allSelected, selStart, selEnd, selStartOffs,
                       selEndOffs, PrintMode, ForMetafile, xShift, yShift, ExtraXOffs, ExtraYOffs, relClip,
                       nullptr, lineSel, lineTop, lineBottom, showSpecial, false);
      lastStyleNo = -1;
    }
  }

  // 12. A checkpoint after the last item.
  if (!PrintMode && NotAddedCP() && (options & rvoShowCheckpoints) && DrawItems[MinDItemNo]->ItemNo < ItemCount() &&
      DrawItems[MaxDItemNo]->ItemNo == ItemCount() - 1)
    sheet.DrawCheckpoint(Canvas, -1, Y(int64_t{DocumentHeight} - GetBottomMargin()), 0, GetWidth(), -1,
                         ClampCoord(xShift), NotAddedCP()->RaiseEvent);
  AfterPaint(Canvas, ClampCoord(xShift), StrictBottom, StrictTop, PrintMode, lastDI, firstDI, ClampCoord(yShift));
}

void TCustomRVFormattedData::PaintNonTextItem(gdi::Canvas& Canvas, int i, int ParaNo, TRVItemDrawStates Base,
                                              bool HasSel, bool AllSelected, int SelStart, int SelEnd,
                                              int SelStartOffs, int SelEndOffs, bool PrintMode, bool ForMetafile,
                                              int64_t XShift, int64_t YShift, int ExtraXOffs, int ExtraYOffs,
                                              const gdi::Rect& RelClip, const TRVPaintItemPart* Part, bool LineSel,
                                              int64_t LineTop, int64_t LineBottom, bool ShowSpecial, bool PrePass) {
  (void)ParaNo;
  TRVStyle& sheet = Sheet();
  TRVDrawLineInfo* d = DrawItems[i];
  TCustomRVItemInfo* item = GetItem(d->ItemNo);
  TRVItemDrawStates st = Base;
  if (!PrintMode && ((HasSel && i >= SelStart && i <= SelEnd && !(i == SelEnd && SelEndOffs == 0) &&
                      !(i == SelStart && SelStartOffs == 1)) ||
                     AllSelected))
    st |= rvidsSelected;
  if (PrintMode) st |= rvidsPrinting;
  if ((State & StateBit(rvstDrawHover)) && i >= LastJumpDIMovedAboveFirst && i <= LastJumpDIMovedAboveLast &&
      item->GetBoolValueEx(rvbpJump, &sheet))
    st |= rvidsHover;
  if (GetFlags() & FlagBit(rvflCanUseCustomPPI)) st |= rvidsCanUseCustomPPI;
  if (FActiveItem && item == FActiveItem) st |= rvidsCurrent;
  if (item->GetBoolValue(rvbpFullWidth)) {
    int width = (GetOptions() & rvoClientTextWidth) ? GetWidthRot() : GetAreaWidth();
    const int maxw = GetMaxTextWidth();
    if (maxw > 0 && int64_t{maxw} + GetLeftMargin() + GetRightMargin() < width)
      width = maxw + GetLeftMargin() + GetRightMargin();
    item->PaintFullWidth(ClampCoord(int64_t{d->Left} + ExtraXOffs - XShift),
                         ClampCoord(int64_t{width} + ExtraXOffs - GetRightMargin() - XShift),
                         ClampCoord(int64_t{d->Top} + ExtraYOffs - YShift), Canvas, st, sheet, RelClip, this, *d,
                         ExtraXOffs, ExtraYOffs, Part, ForMetafile);
    return;
  }
  if ((st & rvidsSelected) && LineSel && item->StyleNo != rvsnListMarker && sheet.SelColor != clNone) {
    sheet.GraphicInterface().FillColorRect(
        Canvas,
        gdi::Rect{ClampCoord(d->Left - XShift), ClampCoord(LineTop - YShift),
                  ClampCoord(int64_t{d->Left} + d->Width - XShift), ClampCoord(LineBottom - YShift)},
        graphics::ColorToRGB(sheet.SelColor));
  }
  const int x = ClampCoord(int64_t{d->GetObjectLeft()} - XShift);
  const int y = ClampCoord(int64_t{d->GetObjectTop()} - YShift);
  if (auto* f = dynamic_cast<const TRVFloatingDrawLineInfo*>(d);
      f && !PrePass && !PrintMode && sheet.FloatingLineColor != clNone &&
      ((FActiveItem && item == FActiveItem) || (ShowSpecial && (RVVisibleSpecialCharacters & (1u << 7))))) {
    // The anchor: a line over the anchor's place in its line, joined to the box.
    TRVGraphicInterface& gi = sheet.GraphicInterface();
    const int ax = ClampCoord(int64_t{d->Left} - XShift), ay = ClampCoord(int64_t{d->Top} - YShift);
    const int ah = d->Height;
    Canvas.Pen().SetColor(graphics::ColorToRGB(sheet.FloatingLineColor));
    Canvas.Pen().SetStyle(graphics::psSolid);
    Canvas.Pen().SetWidth(1);
    Canvas.Pen().SetMode(graphics::pmCopy);
    gi.Line(Canvas, ax, ay, ax, ClampCoord(int64_t{ay} + ah));
    DrawConnectorLine(ax, ay, 0, ah, x, y, f->FloatWidth, f->FloatHeight, Canvas, gi);
  }
  if (PrintMode && item->GetBoolValueEx(rvbpPrintToBMP, &sheet) && PrintItemThroughBitmap(Canvas, i, x, y)) return;
  item->Paint(x, y, Canvas, st, *d, this, ForMetafile);
}

bool TCustomRVFormattedData::PrintItemThroughBitmap(gdi::Canvas& Canvas, int i, int X, int Y) {
  TRVStyle& sheet = Sheet();
  TCustomRVItemInfo* item = GetItem(DrawItems[i]->ItemNo);
  const int w = item->GetImageWidth(&sheet);
  int h = item->GetImageHeight(&sheet);
  // A picture split between pages prints the slice of this page.
  int part = -1;  // the whole item
  if (auto* m = dynamic_cast<TRVMultiDrawItemInfo*>(DrawItems[i]); m && !m->PartsList.empty()) {
    part = i == PrintPageFirstDrawItem && PrintPagePart >= 0 ? PrintPagePart : 0;
    if (part >= static_cast<int>(m->PartsList.size())) return false;
    h = m->PartsList[static_cast<size_t>(part)]->GetImageHeight();
  }
  if (w <= 0 || h <= 0 || int64_t{w} * h > (int64_t{1} << 26)) return false;
  graphics::Bitmap bmp(w, h);
  int own = int(clNone);
  TColor color = clNone;
  bool useBitmap = false;
  if (item->GetExtraIntProperty(rvepColor, own) && TColor(own) != clNone) {
    color = TColor(own);
  } else {
    gdi::Rect r{};
    GetItemBackground(DrawItems[i]->ItemNo, r, true, color, bmp, useBitmap, sheet.GraphicInterface(), false, true);
    if (bmp.Width() != w || bmp.Height() != h) bmp.SetSize(w, h);
  }
  if (!useBitmap) {
    auto c = gdi::BitmapCanvas(bmp);
    sheet.GraphicInterface().FillColorRect(*c, gdi::Rect{0, 0, w, h},
                                           graphics::ColorToRGB(color == clNone ? clWhite : color));
  }
  if (!item->PrintToBitmap(bmp, false, this, i, part, rvcmColor)) return false;
  const int bx = X + sheet.GetAsPixels(item->GetBorderWidth()), by = Y + sheet.GetAsPixels(item->GetBorderHeight());
  sheet.GraphicInterface().StretchDrawBitmap(Canvas, gdi::Rect{bx, by, bx + w, by + h}, bmp);
  return true;
}

void TCustomRVFormattedData::PaintEndMark(gdi::Canvas& Canvas, int i, int ParaNo, int& LastStyleNo,
                                          int64_t XShift, int64_t YShift) {
  if (!(RVVisibleSpecialCharacters & (1u << 3))) return;
  const TRVDrawLineInfo* d = DrawItems[i];
  const int n = DrawItems.Count();
  const bool last = i == n - 1;
  const bool itemEnd = last || DrawItems[i + 1]->ItemNo != d->ItemNo;
  if (!itemEnd) return;
  const int nextItem = last ? -1 : DrawItems[i + 1]->ItemNo;
  if (!last && !IsDrawItemFromNewLine(i + 1)) return;
  const bool paraEnd = last || IsVisibleParaStart(nextItem);
  TRVStyle& sheet = Sheet();
  TCustomRVItemInfo* item = GetItem(d->ItemNo);
  const int style = LastStyleNo >= 0 ? LastStyleNo : (item->StyleNo >= 0 ? GetActualStyle(*item) : 0);
  const int paraNo = ParaNo;
  const TRVBiDiMode bidi = sheet.ParaStyles().ItemOrInvalid(paraNo).BiDiMode;
  sheet.ApplyStyle(Canvas, style, bidi, true, true, nullptr, false, false, UseVerticalFonts());
  if (sheet.TextBackgroundKind != rvtbkSimple) {
    sheet.ApplyStyleTextColor(Canvas, style, 0, false, rvcmColor);
    Canvas.Brush().SetStyle(graphics::bsClear);
  } else {
    sheet.ApplyStyleColor(Canvas, style, 0, false, rvcmColor);
  }
  LastStyleNo = -1;
  if (sheet.SpecialCharactersColor != clNone) Canvas.Font().SetColor(sheet.SpecialCharactersColor);
  if (IsSymbolFont(Canvas.Font())) {
    Canvas.Font().SetName(u"Arial");
    Canvas.Font().SetCharset(gdi::DEFAULT_CHARSET);
  }
  std::u16string mark;
  if (paraEnd) {
    mark = u"\u00B6";
  } else {
    // A line break: the return arrow of the Symbol face.
    Canvas.Font().SetName(u"Symbol");
    Canvas.Font().SetCharset(gdi::SYMBOL_CHARSET);
    mark = std::u16string(1, gdi::SymbolFaceCharacter(u"Symbol", 0xBF));
  }
  const gdi::Size size = Canvas.TextExtent(mark);
  const int64_t x = bidi == rvbdRightToLeft ? int64_t{d->Left} - size.cx : int64_t{d->Left} + d->Width;
  const int64_t y = int64_t{d->Top} + d->Height - size.cy;
  Canvas.Brush().SetStyle(graphics::bsClear);
  const int X = ClampCoord(x - XShift), Y = ClampCoord(y - YShift);
  Sheet().GraphicInterface().TextOut(Canvas, X, Y, mark.data(), int(mark.size()), true, false);
  if (!paraEnd || !(RVVisibleSpecialCharacters & (1u << 5))) return;
  // Paragraph attribute marks after the pilcrow: direction, keeping, heading level.
  const TParaInfo& para = sheet.ParaStyles().ItemOrInvalid(paraNo);
  const int S = size.cy * 2 / 5;
  const graphics::Color ink = graphics::ColorToRGB(Canvas.Font().GetColor());
  Canvas.Brush().SetStyle(graphics::bsSolid);
  Canvas.Brush().SetColor(ink);
  Canvas.Pen().SetStyle(graphics::psSolid);
  Canvas.Pen().SetColor(ink);
  int nx = X + size.cx + 2, ny = Y;
  bool shape = false;
  if (para.BiDiMode != rvbdUnspecified) {
    const bool ltr = para.BiDiMode == rvbdLeftToRight;
    const int x0 = ltr ? X + size.cx + 2 : X - 2;
    const gdi::Point pts[3] = {{x0, Y}, {x0, Y + S}, {ltr ? x0 + S / 2 : x0 - S / 2, (2 * Y + S) / 2}};
    Canvas.Polygon(pts, 3);
    nx = ltr ? x0 : x0 - S / 2;
    ny = Y + S + 2;
    shape = true;
  }
  const bool heading = para.OutlineLevel >= 1 && para.OutlineLevel <= 9;
  constexpr uint8_t keep = (1u << rvpaoKeepLinesTogether) | (1u << rvpaoKeepWithNext) | (1u << rvpaoWidowOrphanControl);
  if (!heading && (para.Options & keep)) {
    Sheet().GraphicInterface().FillColorRect(Canvas, gdi::Rect{nx, ny, nx + S, ny + S}, ink);
    shape = true;
  }
  if (heading) {
    Canvas.Font().SetName(u"Wingdings");
    Canvas.Font().SetStyle(graphics::FontStyles{});
    Canvas.Font().SetCharset(gdi::SYMBOL_CHARSET);
    Canvas.Brush().SetStyle(graphics::bsClear);
    const std::u16string num(1, gdi::SymbolFaceCharacter(u"Wingdings", char32_t((para.OutlineLevel + 139) % 256)));
    const int w = Canvas.TextWidth(num);
    const int hx = bidi == rvbdRightToLeft ? X - w - (shape ? S : 0) : X + size.cx + (shape ? S : 0);
    Sheet().GraphicInterface().TextOut(Canvas, hx, Y, num.data(), int(num.size()), true, false);
  }
  Canvas.Brush().SetStyle(graphics::bsClear);
}

void TCustomRVFormattedData::PaintComposedParaBack(gdi::Canvas& Canvas, int ItemNo, const gdi::Rect& R,
                                                   int64_t XShift, int64_t YShift) {
  const int w = R.right - R.left, h = R.bottom - R.top;
  if (w <= 0 || h <= 0) return;
  graphics::Bitmap bmp;
  bmp.SetPixelFormat(graphics::pf32bit);
  bmp.SetSize(w, h);
  TColor color = clNone;
  bool useBitmap = false;
  gdi::Rect docRect{ClampCoord(R.left + XShift), ClampCoord(R.top + YShift), ClampCoord(R.right + XShift),
                    ClampCoord(R.bottom + YShift)};
  GetItemBackground(ItemNo, docRect, false, color, bmp, useBitmap, Sheet().GraphicInterface(), false, true);
  if (!useBitmap) {
    auto c = gdi::BitmapCanvas(bmp);
    Sheet().GraphicInterface().FillColorRect(*c, gdi::Rect{0, 0, w, h}, graphics::ColorToRGB(color));
  }
  Sheet().GraphicInterface().StretchDrawBitmap(Canvas, R, bmp);
}

void TCustomRVFormattedData::GetItemBackground(int ItemNo, gdi::Rect& R, bool MakeImageRect, TColor& Color,
                                               graphics::Bitmap& bmp, bool& UseBitmap, TRVGraphicInterface& GI,
                                               bool AllowThumbnails, bool Printing) {
  (void)AllowThumbnails;
  UseBitmap = false;
  TRVStyle& sheet = Sheet();
  const TRVBackgroundRect& back = sheet.ParaStyles().ItemOrInvalid(GetVisibleItemParaNo(ItemNo)).Background;
  Color = back.Color;
  if (Color != clNone && back.Opacity == 100000) return;
  Color = GetColor();
  if (!HasBackgroundPicture()) {
    if (back.Color != clNone && back.Opacity > 0) Color = back.Color;
    return;
  }
  TCustomRVItemInfo* item = GetItem(ItemNo);
  int d = -1, offs = 0;
  Item2DrawItem(ItemNo, item->StyleNo < 0 ? 0 : 1, d, offs);
  if (d < 0) return;
  UseBitmap = true;
  if (MakeImageRect) {
    const TRVDrawLineInfo* di = DrawItems[d];
    const int left = di->Left + sheet.GetAsPixels(item->GetBorderWidth());
    const int top = di->Top + sheet.GetAsPixels(item->GetBorderHeight());
    R = gdi::Rect{left, top, left + item->GetImageWidth(&sheet), top + item->GetImageHeight(&sheet)};
  }
  const int w = std::max(1, R.right - R.left), h = std::max(1, R.bottom - R.top);
  bmp.SetPixelFormat(graphics::pf32bit);
  bmp.SetSize(w, h);
  auto c = gdi::BitmapCanvas(bmp);
  GI.FillColorRect(*c, gdi::Rect{0, 0, w, h}, graphics::ColorToRGB(Color == clNone ? clWhite : Color));
  gdi::Rect bg{R.left - GetHOffs(), R.top - GetVOffs(), R.right - GetHOffs(), R.bottom - GetVOffs()};
  DrawBackground(*c, bg, GI, false, Printing);
  back.Draw(gdi::Rect{0, 0, w, h}, *c, true, rvcmColor, GI, true);
}

void TCustomRVFormattedData::DrawBackground(gdi::Canvas& Canvas, const gdi::Rect& R, TRVGraphicInterface& GI,
                                            bool AllowThumbnails, bool Printing) {
  (void)Printing;
  TRVBackground* back = GetBackground();
  if (!back) {
    const TColor c = GetColor();
    if (c != clNone) GI.FillColorRect(Canvas, R, graphics::ColorToRGB(c));
    return;
  }
  back->Draw(Canvas, R, GetHOffs(), GetVOffs(), 0, 0, GetWidth(), GetHeight(), GetColor(), 100000, false, false, GI,
             this, GetSourceRVData(), AllowThumbnails);
}

}  // namespace richtext
