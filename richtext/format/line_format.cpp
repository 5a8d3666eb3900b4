// Line formatting: items become draw items placed on lines. Text is cut into
// pieces that fit, at the break positions of its classes; objects and tabs
// are placed among the runs; a finished line is aligned, justified, spaced
// and reordered for right-to-left text.
#include <algorithm>
#include <cmath>

#include "platform/rtl/codepage.h"
#include "platform/rtl/numbers.h"
#include "richtext/format/formatted_data.h"
#include "richtext/format/graphic_interface.h"
#include "richtext/format/line_breaks.h"
#include "richtext/model/rv_rect_items.h"

namespace richtext {

namespace {

constexpr char16_t kSoftHyphen = 0x00AD;

bool IsUnicodeItem(const TCustomRVItemInfo& item) { return item.ItemOptions & ItemOpt(rvioUnicode); }

int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

int LineStartOf(const TRVDrawLines& d, int Index) {
  while (Index > 0 && !d[Index]->FromNewLine) --Index;
  return Index;
}

}  // namespace

void TCustomRVFormattedData::SetFormatTextStyle(TRVLineFormatState& State, TRVScreenAndDevice& SaD,
                                                TRVBiDiMode BiDiMode, int StyleNo) {
  TRVFontInfoCache* cache = State.FontCache;
  if (!cache) return;
  if (StyleNo == State.CurTextStyle && State.CurFontItem && State.CurFontItem->LastBiDiMode == BiDiMode &&
      cache->CurParaBiDiMode == BiDiMode)
    return;
  cache->CurParaBiDiMode = BiDiMode;
  TRVFontInfoCacheItem* item = cache->GetItems(StyleNo);
  State.CurFontItem = item;
  State.CurTextStyle = StyleNo;
  State.CurBiDiMode = item->LastBiDiMode;
  State.Metrics = item->TextMetric;
  State.FontVOffset = item->VerticalOffset;
  State.MeasureCanvas = item->Canvas;
  const TFontInfo& f = Sheet().TextStyles().ItemOrInvalid(StyleNo);
  if (f.CharSpacing != 0 && (SaD.ppixScreen != SaD.ppixDevice))
    Sheet().GraphicInterface().SetTextCharacterExtra(*item->Canvas, Sheet().GetAsDevicePixelsX(f.CharSpacing, &SaD));
}

int TCustomRVFormattedData::MeasurePiece(TRVLineFormatState& S, int ItemNo, const std::u16string& Display, int Start,
                                         int Count, bool Unicode, int* Height) {
  (void)ItemNo;
  (void)Unicode;
  if (Height) *Height = S.Metrics.tmHeight;
  if (Count <= 0 || !S.MeasureCanvas) return 0;
  const bool bidi = S.CurBiDiMode != rvbdUnspecified;
  uint64_t key = 0;
  if (Count == 1 && S.CurTextStyle >= 0) {
    key = uint64_t(uint32_t(S.CurTextStyle)) << 20 | uint64_t(bidi) << 17 | uint64_t(1) << 16 | Display[size_t(Start)];
    const auto it = S.CharSizes.find(key);
    if (it != S.CharSizes.end()) {
      if (Height && it->second.second > 0) *Height = it->second.second;
      return it->second.first;
    }
  }
  gdi::Size size = Sheet().GraphicInterface().TextSize(*S.MeasureCanvas, Display.data() + Start, Count, true, bidi);
  if (Height && size.cy > 0) *Height = size.cy;
  if (key && !S.ScaledCanvas) S.CharSizes.emplace(key, std::make_pair(int(size.cx), int(size.cy)));
  return S.ScaledCanvas ? RoundHalfEven(double(size.cx) / FormatCanvasFactor) : size.cx;
}

// The number of leading characters of Display[Start, Start + Count) that fit
// Avail, found from an estimate and interpolation; Width gets their width.
int TCustomRVFormattedData::FitPrefix(TRVLineFormatState& S, int ItemNo, const std::u16string& Display,
                                      const std::u16string& Stored, int Start, int Count, int Avail, bool Unicode,
                                      int& Width) {
  int cnt = Count;
  if (S.MaxLength > 0) cnt = std::max(0, std::min(cnt, S.MaxLength - S.CharsOnLine));
  if (cnt == 0) {
    Width = 0;
    return 0;
  }
  const int paraNo = S.ParaNo;
  if (!S.WordWrap || IsParaNoWrap(paraNo)) {
    Width = MeasurePiece(S, ItemNo, Display, Start, cnt, Unicode);
    return cnt;
  }
  const int hyphen = S.CurFontItem ? S.CurFontItem->HyphenWidth : 0;
  const int avg = std::max(1, S.CurFontItem ? S.CurFontItem->AverageCharWidth : 1);
  auto measure = [&](int k) {
    int w = MeasurePiece(S, ItemNo, Display, Start, k, Unicode);
    if (Unicode && k > 0 && Stored[size_t(Start + k - 1)] == kSoftHyphen) w += hyphen;
    return w;
  };
  TRVGraphicInterface& gi = Sheet().GraphicInterface();
  const bool bidi = S.CurBiDiMode != rvbdUnspecified;
  if (cnt == 1) {
    Width = measure(1);
    return Width <= Avail ? 1 : 0;
  }
  // The interface fits a window of about twice the estimate, widened while
  // all of it fits: text past it cannot be on this line anyway.
  int window = std::min(cnt, std::max(16, rtl::MulDiv(std::max(0, Avail), 2, avg)));
  bool useMaxFit = RVMaxFitMode == 1;
  if (RVMaxFitMode == 0 && S.MeasureCanvas && !S.ScaledCanvas)
    useMaxFit = gi.PreferMaxFit(*S.MeasureCanvas, bidi, true, window, std::max(1, Avail / avg));
  int n = 0, w = 0;
  if (useMaxFit && S.MeasureCanvas) {
    gdi::Size size;
    for (;;) {
      gi.MaxFit(*S.MeasureCanvas, Display.data() + Start, window, std::max(0, Avail), true, bidi, n, size);
      n = std::clamp(n, 0, window);
      if (n < window || window >= cnt) break;
      window = static_cast<int>(std::min<int64_t>(cnt, int64_t{window} * 2));
    }
    w = -1;  // measured when the line keeps this count
    if (Unicode && n > 0 && Stored[size_t(Start + n - 1)] == kSoftHyphen) {
      w = measure(n);
      if (w > Avail) {
        --n;
        w = -1;
      }
    }
  } else {
    int q = std::clamp(rtl::MulDiv(std::max(0, Avail), 2, avg), 10, 1 << 30);
    q = std::min(q, cnt);
    if (q <= 0) q = 1;
    int wq = measure(q);
    while (wq < Avail && q < cnt) {
      q = std::min(cnt, q * 2);
      wq = measure(q);
    }
    if (wq > Avail || wq < 0) {
      int lo = 0, hi = q;
      int64_t wlo = 0, whi = wq;
      int lastMeasured = q, lastW = wq;
      while (lo + 1 < hi) {
        if (whi == wlo) ++whi;
        int next = lo + static_cast<int>(int64_t{hi - lo} * (Avail - wlo) / (whi - wlo));
        next = std::clamp(next, lo + 1, hi - 1);
        const int wn = measure(next);
        lastMeasured = next;
        lastW = wn;
        if (wn == Avail) {
          lo = hi = next;
          wlo = wn;
        } else if (wn < Avail && wn >= 0) {
          lo = next;
          wlo = wn;
        } else {
          hi = next;
          whi = wn;
        }
      }
      n = lo;
      w = lastMeasured == lo ? lastW : (lo > 0 ? measure(lo) : 0);
    } else {
      n = q;
      w = wq;
    }
  }
  if (Unicode && n > 0 && n < cnt) {
    bool changed = false;
    if (Stored[size_t(Start + n)] == kSoftHyphen) {
      --n;
      changed = true;
    }
    // Never between the halves of a surrogate pair.
    if (n > 0 && n < cnt && (Display[size_t(Start + n)] & 0xFC00) == 0xDC00) {
      --n;
      changed = true;
    }
    if (changed) w = -1;
  }
  Width = w;
  return n;
}

void TCustomRVFormattedData::CompletePendingTab(TRVLineFormatState& S) {
  if (S.PendingTabIndex < 0) return;
  const int tab = S.PendingTabIndex;
  S.PendingTabIndex = -1;
  const int last = S.DrawItemIndex - 1;
  if (tab >= DrawItems.Count() || last < tab) return;
  TRVDrawLineInfo* t = DrawItems[tab];
  TRVDrawLineInfo* l = DrawItems[last];
  const int pos = std::min(S.PendingTabPos, S.LineStartX + S.LineWidth);
  int64_t shift;
  if (S.PendingTabAlign == rvtaRight) {
    shift = int64_t{pos} - (int64_t{l->Left} + l->Width);
  } else {
    shift = (2 * int64_t{pos} - t->Left - t->Width - l->Left - l->Width) / 2;
  }
  if (shift <= 0) return;
  const int s = static_cast<int>(std::min<int64_t>(shift, 1 << 28));
  t->Width += s;
  for (int i = tab + 1; i <= last; ++i) DrawItems[i]->Left += s;
  S.LineX += s;
}

void TCustomRVFormattedData::StartLine(TRVLineFormatState& S, TRVScreenAndDevice& SaD, int ItemNo, bool Wrapped) {
  TRVStyle& sheet = Sheet();
  // 1. A wrapped line does not end in the space it broke at.
  if (Wrapped && !S.TrailingSpaceCut && S.DrawItemIndex > 0) {
    const int e = S.DrawItemIndex - 1;
    TRVDrawLineInfo* d = DrawItems[e];
    const TCustomRVItemInfo* item = GetItem(d->ItemNo);
    if (item->StyleNo >= 0 && d->Length > 0 && !d->FromNewLine &&
        !(e > 0 && DrawItems[e - 1]->ItemNo != d->ItemNo && GetItem(DrawItems[e - 1]->ItemNo)->StyleNo == rvsnListMarker)) {
      if (RunText(d->ItemNo, d->Offs + d->Length - 1, 1) == u" ") {
        if (d->Length == 1 && e > 0 && DrawItems[e - 1]->ItemNo == d->ItemNo && !d->FromNewLine) {
          DrawItems.Delete(e);
          --S.DrawItemIndex;
        } else {
          --d->Length;
          const int keep = S.CurTextStyle;
          const TRVBiDiMode keepBiDi = S.FontCache ? S.FontCache->CurParaBiDiMode : rvbdUnspecified;
          SetFormatTextStyle(S, SaD, keepBiDi, GetActualStyle(*item));
          const std::u16string disp = RunDisplayText(d->ItemNo, d->Offs, d->Length);
          d->Width = MeasurePiece(S, d->ItemNo, disp, 0, d->Length, IsUnicodeItem(*item));
          if (keep >= 0) SetFormatTextStyle(S, SaD, keepBiDi, keep);
          else S.CurTextStyle = -1;
        }
        S.TrailingSpaceCut = true;
      }
    }
  }
  // 2. A soft hyphen at the break is drawn: its width counts.
  if (S.DrawItemIndex > 0 && !S.SkipFirstFinish) {
    TRVDrawLineInfo* d = DrawItems[S.DrawItemIndex - 1];
    const TCustomRVItemInfo* item = GetItem(d->ItemNo);
    if (item->StyleNo >= 0 && IsUnicodeItem(*item) && d->Length > 0 && !ShowSpecialSoftHyphen()) {
      const std::string& raw = item->ItemText;
      const size_t at = size_t(d->Offs - 1 + d->Length - 1) * 2;
      if (at + 1 < raw.size() && uint8_t(raw[at]) == 0xAD && raw[at + 1] == 0 && S.FontCache) {
        d->Width += S.FontCache->GetItems(GetActualStyle(*item))->HyphenWidth;
        S.CurTextStyle = -1;  // another style's font may now be on the shared canvas
      }
    }
  }
  // 3. The previous line is done.
  CompletePendingTab(S);
  int extra = 0;
  FinishLine(SaD, S.HardLineStart && !Wrapped, S, extra);
  S.BaseLineY += extra;
  S.LineParaNo = S.ParaNo;
  // 4. Indents.
  const bool hard = !Wrapped;
  const bool paraStart = hard && IsVisibleParaStart(ItemNo);
  S.LineFromBR = hard && !paraStart;
  const TParaInfo& p = sheet.ParaStyles().ItemOrInvalid(S.ParaNo);
  S.LeftIndent = sheet.GetAsDevicePixelsX(p.LeftIndent, &SaD);
  S.RightIndent = sheet.GetAsDevicePixelsX(p.RightIndent, &SaD);
  S.FirstIndent = 0;
  const bool abortedFirst = (State & StateBit(rvstFirstParaAborted)) && S.ParaFirstItem == GetFirstVisibleItemNo();
  if (paraStart && !IsFullWidth(ItemNo) && !abortedFirst) S.FirstIndent = sheet.GetAsDevicePixelsX(p.FirstIndent, &SaD);
  // 5. Paragraph spacing and the line's horizontal room.
  if (paraStart) {
    const int prev = GetPrevVisibleItemNo(ItemNo);
    if (prev >= 0)
      S.PendingBelow += sheet.GetAsDevicePixelsY(sheet.ParaStyles().ItemOrInvalid(GetVisibleItemParaNo(prev)).SpaceAfter(), &SaD);
    S.PendingBelow += sheet.GetAsDevicePixelsY(p.SpaceBefore(), &SaD);
  }
  int y = S.BaseLineY + S.PendingBelow;
  const int source = IsParaNoWrap(S.ParaNo) ? DocumentWidth : TextWidth;
  S.LineWidth = source - S.LeftIndent - S.RightIndent;
  S.LineMinX = SaD.LeftMargin + S.LeftIndent;
  S.LineMaxX = source + SaD.LeftMargin - S.RightIndent;
  if (hard) S.ClearIgnore.clear();
  int floatShift = 0;
  bool moved = false;
  if (S.Floats && !S.Floats->Items.empty()) {
    int left = S.LineMinX, width = S.LineWidth;
    const int y0 = y;
    AdjustLineForFloats(S, SaD, ItemNo, y, left, width, true, false);
    S.BaseLineY += y - y0;
    moved = y != y0;
    floatShift = left - S.LineMinX;
    S.LineWidth = width;
  }
  S.LineWidth -= S.FirstIndent;
  S.LineStartX = SaD.LeftMargin + S.LeftIndent + S.FirstIndent + floatShift;
  // 6. The line itself.
  S.LineTopY = y;
  S.CharsOnLine = 0;
  S.HasAbsAlignedItems = S.HasFloats = S.HasPlaceholders = false;
  if (p.LineSpacingType == rvlsLineHeightAtLeast || p.LineSpacingType == rvlsLineHeightExact) {
    const int h = std::max(4, sheet.GetAsDevicePixelsY(p.LineSpacing, &SaD));
    S.LineHeightAbove = RoundHalfEven(0.8 * h);
    S.LineHeightBelow = h - S.LineHeightAbove;
  } else {
    S.LineHeightAbove = S.LineHeightBelow = 0;
  }
  S.LineEmpty = true;
  S.LineX = 0;
  S.MovedByFloats = moved;
}

void TCustomRVFormattedData::AddTextRun(TRVLineFormatState& S, int ItemNo, int Offs, int Len, int Width, int Height,
                                        bool FirstOfItem) {
  const TParaInfo& p = Sheet().ParaStyles().ItemOrInvalid(S.ParaNo);
  std::unique_ptr<TRVDrawLineInfo> d = CreateStandardDrawLineInfo(ItemNo, p);
  d->ItemNo = ItemNo;
  d->Offs = Offs;
  d->Length = Len;
  d->Width = Width;
  d->Height = Height;
  const int ascent = S.Metrics.tmAscent;
  const int descent = S.Metrics.tmDescent;
  const bool exact = p.LineSpacingType == rvlsLineHeightExact;
  const bool atLeast = p.LineSpacingType == rvlsLineHeightAtLeast;
  if (S.LineEmpty) {
    d->FromNewLine = true;
    d->FromNewPara = Offs <= 1 && IsVisibleLineStart(ItemNo);
    d->FloatingAboveUsed = S.MovedByFloats;
    S.LineX = 0;
    S.LineAscent = ascent + S.FontVOffset;
    if (exact || (atLeast && S.LineAscent < S.LineHeightAbove)) S.LineAscent = S.LineHeightAbove;
    S.BaseLineY += S.PendingBelow + S.LineAscent;
    S.PendingBelow = descent - S.FontVOffset;
  } else {
    const int a = ascent + S.FontVOffset;
    if (a > S.LineAscent && !exact) {
      const int diff = a - S.LineAscent;
      for (int i = LineStartOf(DrawItems, S.DrawItemIndex - 1); i < S.DrawItemIndex; ++i) DrawItems[i]->Top += diff;
      S.BaseLineY += diff;
      S.LineAscent = a;
    }
    d->FromNewLine = false;
    d->FloatingAboveUsed = S.DrawItemIndex > 0 && DrawItems[S.DrawItemIndex - 1]->FloatingAboveUsed;
    S.PendingBelow = std::max(S.PendingBelow, descent - S.FontVOffset);
  }
  if (exact) S.PendingBelow = S.LineHeightBelow;
  else if (atLeast) S.PendingBelow = std::max(S.PendingBelow, S.LineHeightBelow);
  d->Top = S.BaseLineY - ascent - S.FontVOffset;
  d->Left = S.LineStartX + S.LineX;
  const int index = S.DrawItemIndex;
  DrawItems.Insert(index, std::move(d));
  ++S.DrawItemIndex;
  if (FirstOfItem && !SharedItems()) GetItem(ItemNo)->DrawItemNo = index;
  S.CharsOnLine += Len;
  S.LineX += Width;
  S.LineEmpty = false;
}

// --- words across items ---

bool TCustomRVFormattedData::GetWordEndAcrossItems(int ItemNo, int& EndItem, int& EndOffs) {
  EndItem = ItemNo;
  EndOffs = GetOffsAfterItem(ItemNo);
  const TCustomRVItemInfo* item = GetItem(ItemNo);
  char16_t prevChar = 0;
  bool spaceAfter = false;
  bool prevText = item->StyleNo >= 0;
  bool prevAnsi = prevText && !IsUnicodeItem(*item);
  if (prevText) {
    const std::u16string t = GetItemTextW(ItemNo);
    if (prevAnsi) {
      if (!t.empty() && t.back() == u' ') return false;
    } else {
      int k = static_cast<int>(t.size());
      while (k > 0 && t[size_t(k - 1)] == u' ') --k;
      spaceAfter = k < static_cast<int>(t.size());
      if (k > 0) {
        prevChar = t[size_t(k - 1)];
      } else {
        // All blanks: the character before them on the same line.
        for (int j = ItemNo - 1; j >= 0 && !prevChar; --j) {
          const TCustomRVItemInfo* pj = GetItem(j);
          if (pj->StyleNo < 0 || !IsUnicodeItem(*pj)) break;
          const std::u16string tj = GetItemTextW(j);
          for (size_t m = tj.size(); m > 0; --m)
            if (tj[m - 1] != u' ') {
              prevChar = tj[m - 1];
              break;
            }
          if (IsVisibleLineStart(j)) break;
        }
        spaceAfter = true;
      }
    }
  }
  int candItem = ItemNo, candOffs = EndOffs;
  bool hasCand = true, spaceSeen = false, firstAllBlank = true;
  for (int n = ItemNo + 1;; ++n) {
    if (n >= ItemCount() || (!IsItemHidden(n) && IsVisibleLineStart(n))) break;
    if (IsItemHidden(n)) continue;
    const TCustomRVItemInfo* ni = GetItem(n);
    if (ni->StyleNo >= 0 && !prevText) break;
    if (ni->StyleNo >= 0 && IsUnicodeItem(*ni)) {
      const std::u16string t = GetItemTextW(n);
      if (prevAnsi) {
        if (t == u" ") {
          candItem = ItemNo;
          candOffs = GetOffsAfterItem(ItemNo);
          hasCand = true;
          break;
        }
        prevChar = u'A';
        spaceAfter = false;
      }
      char16_t last = 0;
      const int p = FindFirstLineBreak(t, prevChar, spaceAfter, last);
      int trimmed = static_cast<int>(t.size());
      while (trimmed > 0 && t[size_t(trimmed - 1)] == u' ') --trimmed;
      if (p == -1) break;  // a break right at its start
      // A break inside the text: found before its trimmed end, or before a
      // character that follows blanks inside it.
      bool inside = p < trimmed;
      if (!inside && p == trimmed && trimmed == 0 && !t.empty()) {
        // All blanks.
        if (prevChar == 0) break;
        if (firstAllBlank) {
          candItem = n - 1;
          candOffs = GetOffsAfterItem(n - 1);
          hasCand = true;
          firstAllBlank = false;
        }
        spaceSeen = true;
        spaceAfter = true;
        prevText = true;
        prevAnsi = false;
        continue;
      }
      if (inside) {
        candItem = n;
        candOffs = p + 1;
        hasCand = true;
        break;
      }
      candItem = n;
      candOffs = p + 1;
      hasCand = true;
      spaceSeen = p != static_cast<int>(t.size());
      spaceAfter = spaceSeen;
      if (last != 0 && last != u' ') prevChar = last;
      prevText = true;
      prevAnsi = false;
      continue;
    }
    if (ni->StyleNo >= 0) {  // ANSI text
      if (spaceSeen && hasCand) break;
      const std::string& raw = ni->ItemText;
      const size_t sp = raw.find(' ');
      if (sp == 0) {
        candItem = ItemNo;
        candOffs = GetOffsAfterItem(ItemNo);
        hasCand = true;
        break;
      }
      if (sp != std::string::npos) {
        candItem = n;
        candOffs = static_cast<int>(sp) + 1;
        hasCand = true;
        break;
      }
      hasCand = false;
      candItem = n;
      candOffs = GetOffsAfterItem(n);
      prevText = true;
      prevAnsi = true;
      continue;
    }
    if (!ni->GetBoolValue(rvbpKeepWithPrior)) break;
    candItem = n;
    candOffs = 1;
    hasCand = true;
    prevText = false;
  }
  EndItem = candItem;
  EndOffs = candOffs;
  return EndItem != ItemNo;
}

int TCustomRVFormattedData::ItemWidthInWord(TRVLineFormatState& S, TRVScreenAndDevice& SaD, int ItemNo, int EndOffs) {
  if (IsItemHidden(ItemNo)) return 0;
  TCustomRVItemInfo* item = GetItem(ItemNo);
  if (item->StyleNo >= 0) {
    SetFormatTextStyle(S, SaD, S.FontCache ? S.FontCache->CurParaBiDiMode : rvbdUnspecified, GetActualStyle(*item));
    const std::u16string disp = RunDisplayText(ItemNo, 1, std::max(0, EndOffs - 1));
    return MeasurePiece(S, ItemNo, disp, 0, static_cast<int>(disp.size()), IsUnicodeItem(*item));
  }
  TRVDrawLineInfo tmp;
  int hshift = 0, desc = 0;
  const TParaInfo& p = Sheet().ParaStyles().ItemOrInvalid(S.ParaNo);
  const int w = TextWidth - Sheet().GetAsDevicePixelsX(p.LeftIndent, &SaD) - Sheet().GetAsDevicePixelsX(p.RightIndent, &SaD);
  if (S.MeasureCanvas)
    item->OnDocWidthChange(w, tmp, GetFlags() & FlagBit(rvflPrinting), *S.MeasureCanvas, this, &SaD, hshift, desc,
                           S.NoCaching, S.Reformatting, true);
  if (item->GetBoolValue(rvbpDrawingChangesFont)) S.CurTextStyle = -1;
  return tmp.Width;
}

// Whether the rest of the word that continues after ItemNo fits WidthLeft.
// The word's end and the running widths of its items are kept in the state,
// so a word glued over many items is walked and measured once.
bool TCustomRVFormattedData::WordFits(TRVLineFormatState& S, TRVScreenAndDevice& SaD, int ItemNo, int WidthLeft) {
  auto& w = S.Word;
  if (!(w.Valid && w.FromItem <= ItemNo && ItemNo < w.EndItem)) {
    int endItem = ItemNo, endOffs = 0;
    GetWordEndAcrossItems(ItemNo, endItem, endOffs);
    w.Valid = true;
    w.FromItem = ItemNo;
    w.EndItem = endItem;
    w.EndOffs = endOffs;
    w.Widths.clear();
  }
  const TCustomRVItemInfo* item = GetItem(ItemNo);
  if (w.EndItem <= ItemNo) {
    if (item->StyleNo >= 0 && IsUnicodeItem(*item) && item->ItemText.size() >= 2) {
      const std::string& raw = item->ItemText;
      if (uint8_t(raw[raw.size() - 2]) == 0xAD && raw.back() == 0 && S.CurFontItem)
        WidthLeft -= S.CurFontItem->HyphenWidth;
    }
    return WidthLeft >= 0;
  }
  const int keepStyle = S.CurTextStyle;
  const TRVBiDiMode keepBiDi = S.FontCache ? S.FontCache->CurParaBiDiMode : rvbdUnspecified;
  // Widths[k]: summed widths of items FromItem + 1 .. FromItem + 1 + k.
  const int base = ItemNo - w.FromItem - 1;  // entries before ours
  auto fill = [&](int k) {
    while (static_cast<int>(w.Widths.size()) <= k) {
      const int n = w.FromItem + 1 + static_cast<int>(w.Widths.size());
      const int width = ItemWidthInWord(S, SaD, n, n == w.EndItem ? w.EndOffs : GetOffsAfterItem(n));
      w.Widths.push_back((w.Widths.empty() ? 0 : w.Widths.back()) + width);
    }
  };
  if (base >= 0) fill(base);
  const int64_t before = base >= 0 ? w.Widths[size_t(base)] : 0;
  const int64_t target = before + WidthLeft;
  const int lastIndex = w.EndItem - w.FromItem - 1;
  // The running widths only grow: measure on while they stay within reach.
  while (static_cast<int>(w.Widths.size()) <= lastIndex && (w.Widths.empty() || w.Widths.back() <= target))
    fill(static_cast<int>(w.Widths.size()));
  bool fits = WidthLeft >= 0 && (lastIndex <= base || (static_cast<int>(w.Widths.size()) > lastIndex &&
                                                        w.Widths[size_t(lastIndex)] <= target));
  if (fits && S.MaxLength > 0) {
    int chars = S.CharsOnLine;
    for (int n = ItemNo + 1; n <= w.EndItem; ++n)
      chars += GetItem(n)->StyleNo >= 0 ? (n == w.EndItem ? w.EndOffs - 1 : ItemLength(n)) : 1;
    fits = chars <= S.MaxLength;
  }
  if (S.CurTextStyle != keepStyle) {
    if (keepStyle >= 0) SetFormatTextStyle(S, SaD, keepBiDi, keepStyle);
    else S.CurTextStyle = -1;
  }
  return fits;
}

bool TCustomRVFormattedData::GluedToPrevious(TRVLineFormatState& S, int ItemNo) {
  if (Sheet().LineWrapMode != rvWrapNormal || IsVisibleLineStart(ItemNo)) return false;
  const int prev = GetPrevVisibleItemNo(ItemNo);
  if (prev < 0 || GetItem(prev)->StyleNo < 0) return false;
  auto& w = S.Word;
  if (w.Valid && w.FromItem <= prev && prev < w.EndItem) return w.EndItem >= ItemNo;
  int endItem = prev, endOffs = 0;
  GetWordEndAcrossItems(prev, endItem, endOffs);
  return endItem >= ItemNo;
}

// --- items ---

void TCustomRVFormattedData::FormatItem(const std::u16string& DisplayText, const std::string& RawText,
                                        TRVLineFormatState& State, TRVScreenAndDevice& SaD, gdi::Canvas& Canvas,
                                        int ItemNo, int CharCount) {
  (void)RawText;
  TCustomRVItemInfo* item = GetItem(ItemNo);
  // The paragraph's first visible item is known to the run: no walk back.
  State.ParaNo = State.ParaFirstItem >= 0 && State.ParaFirstItem <= ItemNo && !(GetOptions() & rvoShowHiddenText)
                     ? GetItem(State.ParaFirstItem)->ParaNo
                     : GetVisibleItemParaNo(ItemNo);
  if (IsVisibleLineStart(ItemNo)) {
    State.HardLineStart = true;
    State.TrailingSpaceCut = false;
  }
  if (item->StyleNo >= 0) {
    FormatText(DisplayText, RawText, State, SaD, ItemNo, CharCount);
    return;
  }
  if (dynamic_cast<TRVSimpleRectItemInfo*>(item) || item->StyleNo == rvsnListMarker) {
    PlaceObject(State, SaD, Canvas, ItemNo);
    if (item->GetBoolValue(rvbpDrawingChangesFont)) State.CurTextStyle = -1;
    if (item->GetBoolValueEx(rvbpJump, &Sheet()) && !SharedItems()) item->JumpID = nJmps++;
    return;
  }
  PlaceFullLineItem(State, SaD, Canvas, ItemNo);
}

void TCustomRVFormattedData::FormatText(const std::u16string& Display, const std::string& Raw,
                                        TRVLineFormatState& S, TRVScreenAndDevice& SaD, int ItemNo, int CharCount) {
  (void)Raw;
  TCustomRVItemInfo* item = GetItem(ItemNo);
  const int styleNo = GetActualStyle(*item);
  const bool unicode = IsUnicodeItem(*item);
  const std::u16string storedOwn = storedText_ ? std::u16string() : GetItemTextW(ItemNo);
  const std::u16string& stored = storedText_ ? *storedText_ : storedOwn;
  const int n = std::min<int>(CharCount, static_cast<int>(Display.size()));
  const TRVBiDiMode paraBiDi = GetParaBiDiMode(S.ParaNo);
  SetFormatTextStyle(S, SaD, paraBiDi, styleNo);
  const bool lineStart = IsVisibleLineStart(ItemNo);
  if (lineStart) StartLine(S, SaD, ItemNo, false);
  const bool afterMarker = ItemNo > 0 && GetItem(ItemNo - 1)->StyleNo == rvsnListMarker;
  const bool trim = WantsTrim();
  const bool wrapping = S.WordWrap && !IsParaNoWrap(S.ParaNo);
  const TRVLineWrapMode mode = Sheet().LineWrapMode;
  if (n == 0) {
    SetFormatTextStyle(S, SaD, paraBiDi, styleNo);
    const int h = S.CurFontItem ? S.CurFontItem->EmptyLineHeight : S.Metrics.tmHeight;
    AddTextRun(S, ItemNo, 1, 0, 0, h, true);
    if (Sheet().TextStyles().ItemOrInvalid(styleNo).Jump && !SharedItems()) item->JumpID = -3;
    S.HardLineStart = false;
    return;
  }
  int pos = 0;
  bool firstPiece = true;
  bool skipLeadingChecked = false;
  while (pos < n) {
    if (!firstPiece && !skipLeadingChecked) {
      // A wrapped line does not start with the space it broke at.
      skipLeadingChecked = true;
      if (trim && !S.TrailingSpaceCut && n - pos > 1 && stored[size_t(pos)] == u' ') ++pos;
    }
    SetFormatTextStyle(S, SaD, paraBiDi, styleNo);
    const int remaining = n - pos;
    const int avail = std::max(0, S.LineWidth - S.LineX);
    bool second = false;
    int count = 0, width = -1;
    bool skipSpace = false;
    int wraps = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
      width = -1;
      skipSpace = false;
      const bool maxed = S.MaxLength > 0 && S.CharsOnLine >= S.MaxLength && wrapping;
      if (maxed) {
        count = 0;
      } else if (second) {
        int trailing = 0;
        while (trailing < remaining && stored[size_t(pos + remaining - 1 - trailing)] == u' ') ++trailing;
        count = unicode ? (trailing == remaining ? remaining - 1 : remaining - (trailing + 1)) : remaining - 1;
        if (S.MaxLength > 0) count = std::min(count, S.MaxLength - S.CharsOnLine);
        count = std::max(0, count);
      } else {
        count = FitPrefix(S, ItemNo, Display, stored, pos, remaining, avail, unicode, width);
      }
      const bool glued = (firstPiece && second) ? GluedToPrevious(S, ItemNo) : false;
      if (count == 0) {
        if (second && glued) {
          count = remaining;
          width = -1;
        } else if (S.LineEmpty || (firstPiece && afterMarker)) {
          count = 1;
          if (unicode && remaining > 1 && (Display[size_t(pos)] & 0xFC00) == 0xD800) count = 2;
          width = -1;
        } else if (wraps++ < 2) {
          StartLine(S, SaD, ItemNo, true);
          SetFormatTextStyle(S, SaD, paraBiDi, styleNo);
          second = false;
          attempt = -1;  // retried from the start on the new line
          continue;
        } else {
          count = 1;
        }
      } else if (count < remaining && mode != rvWrapAnywhere && wrapping) {
        int brk = -1;
        const std::u16string_view rest(stored.data() + pos, size_t(remaining));
        if (unicode) {
          brk = FindLineBreakBefore(rest, count, count + 1 == remaining, second);
        } else {
          const int lim = count + 1 < remaining ? count + 1 : count;
          for (int k = lim - 1; k >= 0; --k)
            if (rest[size_t(k)] == u' ') {
              brk = k;
              break;
            }
        }
        if (brk < 0 && trim && !second && rest[size_t(count)] == u' ') brk = count;
        if (brk >= 0) {
          if (trim && rest[size_t(brk)] == u' ') {
            if (brk == 0) {
              count = 1;
            } else {
              count = brk;
              skipSpace = true;
            }
          } else {
            count = brk + 1;
          }
          width = -1;
        } else if (S.LineEmpty || (firstPiece && afterMarker) || (firstPiece && GluedToPrevious(S, ItemNo))) {
          if (second) {
            count = remaining;
            width = -1;
          }
        } else if (wraps++ < 2) {
          StartLine(S, SaD, ItemNo, true);
          SetFormatTextStyle(S, SaD, paraBiDi, styleNo);
          second = false;
          attempt = -1;
          continue;
        }
      }
      // The word that goes on into the following items must fit too.
      if (!second && mode == rvWrapNormal && wrapping && count + (skipSpace ? 1 : 0) == remaining) {
        if (width < 0) width = MeasurePiece(S, ItemNo, Display, pos, count, unicode);
        if (!WordFits(S, SaD, ItemNo, std::max(0, S.LineWidth - S.LineX) - width)) {
          SetFormatTextStyle(S, SaD, paraBiDi, styleNo);
          second = true;
          continue;
        }
        SetFormatTextStyle(S, SaD, paraBiDi, styleNo);
      }
      break;
    }
    if (count <= 0) count = 1;
    count = std::min(count, remaining);
    // A soft hyphen at the end is drawn only at a wrap, which adds its width then.
    if (unicode && stored[size_t(pos + count - 1)] == kSoftHyphen) width = -1;
    int height = S.Metrics.tmHeight;
    if (width < 0) width = MeasurePiece(S, ItemNo, Display, pos, count, unicode, &height);
    else MeasurePiece(S, ItemNo, Display, pos, 0, unicode, &height);
    AddTextRun(S, ItemNo, pos + 1, count, width, height, firstPiece);
    pos += count;
    if (skipSpace) ++pos;
    S.TrailingSpaceCut = skipSpace;
    S.HardLineStart = false;
    firstPiece = false;
    skipLeadingChecked = false;
    if (pos < n) {
      StartLine(S, SaD, ItemNo, true);
      if (skipSpace) S.TrailingSpaceCut = true;
      SetFormatTextStyle(S, SaD, paraBiDi, styleNo);
      if (skipSpace) skipLeadingChecked = true;
    }
  }
  if (Sheet().TextStyles().ItemOrInvalid(styleNo).Jump && !SharedItems()) item->JumpID = nJmps++;
}

void TCustomRVFormattedData::PlaceObject(TRVLineFormatState& S, TRVScreenAndDevice& SaD, gdi::Canvas& Canvas,
                                         int ItemNo) {
  TRVStyle& sheet = Sheet();
  TCustomRVItemInfo* item = GetItem(ItemNo);
  auto* nt = dynamic_cast<TRVNonTextItemInfo*>(item);
  if (!SharedItems()) item->Unhiding(this);
  const TParaInfo& p = sheet.ParaStyles().ItemOrInvalid(S.ParaNo);
  auto* rect = dynamic_cast<TRVRectItemInfo*>(item);
  const bool floating = item->GetBoolValue(rvbpFloating);
  std::unique_ptr<TRVDrawLineInfo> d;
  // A paginated document lets items that may run over a page end make
  // their own draw item.
  if (GetFlags() & FlagBit(rvflAllowCustomDrawItems)) d = item->CreatePrintingDrawItem(this, SaD);
  if (!d) d = CreateStandardDrawLineInfo(ItemNo, p);
  const bool multiPage = dynamic_cast<TRVMultiDrawItemInfo*>(d.get()) != nullptr;
  d->ItemNo = ItemNo;
  int hshift = 0, desc = 0;
  const bool printing = GetFlags() & FlagBit(rvflPrinting);
  const int indents = sheet.GetAsDevicePixelsX(p.FirstIndent, &SaD) + sheet.GetAsDevicePixelsX(p.LeftIndent, &SaD) +
                      sheet.GetAsDevicePixelsX(p.RightIndent, &SaD);
  item->OnDocWidthChange(TextWidth - indents, *d, printing, Canvas, this, &SaD, hshift, desc, S.NoCaching,
                         S.Reformatting, true);
  if (item->GetBoolValue(rvbpDrawingChangesFont)) S.CurTextStyle = -1;
  int w = d->Width, h = d->Height;
  if (!item->GetBoolValueEx(rvbpActualPrintSize, &sheet) && nt) {
    w = printing ? nt->GetWidthEx(&sheet, &SaD) : nt->GetWidth(&sheet);
    h = printing ? nt->GetHeightEx(&sheet, &SaD) : nt->GetHeight(&sheet);
  }
  // A floating box keeps only an anchor on its line.
  const int boxWidth = w, boxHeight = h;
  if (floating) {
    w = 0;
    h = 1;
  }
  const bool isTab = item->StyleNo == rvsnTab;
  auto tabStop = [&](int& stop, TRVTabAlign& align, std::u16string& leader) {
    sheet.GetNextTab(S.ParaNo, S.LineStartX + S.LineX, SaD, stop, leader, align, GetParaBiDiMode(S.ParaNo),
                     S.LeftIndent, S.RightIndent);
  };
  int stop = 0;
  TRVTabAlign align = rvtaLeft;
  std::u16string leader;
  if (isTab) {
    CompletePendingTab(S);
    tabStop(stop, align, leader);
    w = stop - (S.LineStartX + S.LineX);
    if (stop - S.LineStartX <= S.LineWidth) {
      if (align == rvtaRight) w = 0;
      else if (align == rvtaCenter) w = std::max(0, w + (stop - S.LineStartX - S.LineWidth));
    }
    w = std::max(0, w);
  }
  int voff = 0;
  const int assoc = item->AssociatedTextStyleNo();
  if (assoc >= 0 && S.FontCache) {
    voff = S.FontCache->GetItems(GetActualTextStyle(*item))->VerticalOffset;
    S.CurTextStyle = -1;
  } else if (rect && !floating && rect->VShift != 0) {
    voff = rect->VShiftAbs ? sheet.GetAsDevicePixelsY(rect->VShift, &SaD) : rtl::MulDiv(h, rect->VShift, 100);
  }
  const TRVVAlign valign = rect ? rect->VAlign : rvvaBaseline;
  const bool absAligned = valign == rvvaAbsTop || valign == rvvaAbsBottom || valign == rvvaAbsMiddle;
  int ascent = h - desc;
  if (valign == rvvaMiddle) ascent = h / 2;
  if (absAligned) {
    ascent = 0;
    voff = 0;
    S.HasAbsAlignedItems = true;
  }
  const bool lineStart = IsVisibleLineStart(ItemNo);
  const bool wrapping = S.WordWrap && !IsParaNoWrap(S.ParaNo);
  const bool afterMarker = ItemNo > 0 && GetItem(ItemNo - 1)->StyleNo == rvsnListMarker;
  bool stays = false;
  if (!lineStart && !S.LineEmpty && !multiPage) {
    if (!wrapping || afterMarker) {
      stays = true;
    } else if (sheet.LineWrapMode == rvWrapNormal) {
      const int left = S.LineWidth - S.LineX - w;
      stays = left >= 0 && WordFits(S, SaD, ItemNo, left);
    } else {
      stays = S.LineWidth >= w + S.LineX && !(S.MaxLength > 0 && S.CharsOnLine == S.MaxLength);
    }
  }
  const bool exact = p.LineSpacingType == rvlsLineHeightExact;
  const bool atLeast = p.LineSpacingType == rvlsLineHeightAtLeast;
  if (stays) {
    const int a = ascent + voff;
    if (a > S.LineAscent && !exact) {
      const int diff = a - S.LineAscent;
      for (int i = LineStartOf(DrawItems, S.DrawItemIndex - 1); i < S.DrawItemIndex; ++i) DrawItems[i]->Top += diff;
      S.BaseLineY += diff;
      S.LineAscent = a;
    }
    d->Top = S.BaseLineY - ascent - voff;
    if (!absAligned) S.PendingBelow = std::max(S.PendingBelow, h - ascent - voff);
    if (exact) S.PendingBelow = S.LineHeightBelow;
    else if (atLeast) S.PendingBelow = std::max(S.PendingBelow, S.LineHeightBelow);
    d->FromNewLine = false;
  } else {
    StartLine(S, SaD, ItemNo, !lineStart);
    if (isTab) {
      tabStop(stop, align, leader);
      w = std::max(0, stop - (S.LineStartX + S.LineX));
    }
    S.LineAscent = ascent + voff;
    d->Top = S.LineTopY;
    if (exact || (atLeast && S.LineAscent < S.LineHeightAbove)) {
      S.LineAscent = S.LineHeightAbove;
      d->Top = S.LineTopY + S.LineHeightAbove - (ascent + voff);
    }
    S.BaseLineY += S.PendingBelow + S.LineAscent;
    S.PendingBelow = absAligned ? 0 : h - S.LineAscent;
    if (exact) S.PendingBelow = S.LineHeightBelow;
    else if (atLeast) S.PendingBelow = std::max(S.PendingBelow, S.LineHeightBelow);
    d->FromNewLine = true;
    d->FromNewPara = lineStart && IsVisibleParaStart(ItemNo);
  }
  d->Left = S.LineStartX + S.LineX + hshift;
  if (isTab) {
    if (align == rvtaRight || align == rvtaCenter) {
      S.PendingTabIndex = S.DrawItemIndex;
      S.PendingTabAlign = align;
      S.PendingTabPos = stop;
      w = align == rvtaRight ? 0 : std::max(0, stop - d->Left + (stop - S.LineStartX - S.LineWidth));
    } else {
      w = std::max(0, stop - d->Left);
    }
    if (auto* tab = dynamic_cast<TRVTabItemInfo*>(item)) tab->Leader = leader;
  }
  d->Width = w;
  d->Height = h;
  if (auto* f = dynamic_cast<TRVFloatingDrawLineInfo*>(d.get())) {
    f->FloatWidth = boxWidth;
    f->FloatHeight = boxHeight;
    f->FloatType = valign == rvvaRight ? rvdifRight : rvdifLeft;
  }
  S.LineX += w + hshift;
  const int index = S.DrawItemIndex;
  DrawItems.Insert(index, std::move(d));
  ++S.DrawItemIndex;
  if (!SharedItems()) item->DrawItemNo = index;
  if (item->GetBoolValue(rvbpPlaceholder)) S.HasPlaceholders = true;
  S.CharsOnLine += 1;
  S.HardLineStart = false;
  if (!floating) {
    S.LineEmpty = false;
    return;
  }
  S.HasFloats = true;
  if (!S.LineEmpty) return;  // placed below the line when it is finished
  // The box stands at the line's top; the line goes on beside it.
  int y = S.LineTopY;
  PlaceFloatingBox(S, SaD, y, index);
  int left = S.LineMinX, width = S.LineMaxX - S.LineMinX;
  int top = S.LineTopY;
  S.Floats->AdjustLineSize(S.LineMinX, 1, S.LineMaxX, top, left, width, false, false, false, &S.ClearIgnore);
  const int newStart = left + S.FirstIndent;
  const int shift = newStart - S.LineStartX;
  S.LineWidth = width - S.FirstIndent;
  S.LineStartX = newStart;
  for (int i = LineStartOf(DrawItems, S.DrawItemIndex - 1); i < S.DrawItemIndex; ++i) DrawItems[i]->Left += shift;
}

void TCustomRVFormattedData::PlaceFloatingBox(TRVLineFormatState& S, TRVScreenAndDevice& SaD, int& Y,
                                              int DrawItemNo) {
  (void)SaD;
  if (!S.Floats) S.Floats = std::make_unique<TRVFloatingDrawItems>();
  auto* f = dynamic_cast<TRVFloatingDrawLineInfo*>(DrawItems[DrawItemNo]);
  if (!f) return;
  const TCustomRVItemInfo* item = GetItem(f->ItemNo);
  int left = S.LineMinX, width = S.LineMaxX - S.LineMinX;
  S.Floats->AdjustLineSize(S.LineMinX, f->FloatWidth, S.LineMaxX, Y, left, width, false, item->ClearLeft(),
                           item->ClearRight(), &S.ClearIgnore);
  f->FloatTop = Y;
  f->FloatLeft = left;
  if (f->FloatType == rvdifRight) f->FloatLeft += width - f->FloatWidth;
  S.Floats->Items.push_back(f);
  S.ClearIgnore.push_back(f);
}

void TCustomRVFormattedData::AdjustLineForFloats(TRVLineFormatState& S, TRVScreenAndDevice& SaD, int ItemNo, int& Y,
                                                 int& Left, int& Width, bool AllowDelete, bool BreakClears) {
  TCustomRVItemInfo* item = GetItem(ItemNo);
  bool clearLeft = item->ClearLeft(), clearRight = item->ClearRight();
  if (BreakClears && item->PageBreakBefore()) clearLeft = clearRight = true;
  // The room the item's first piece needs: a whole object, else a character.
  int minWidth = 1;
  if (auto* r = dynamic_cast<TRVRectItemInfo*>(item); r && !item->GetBoolValue(rvbpFloating))
    minWidth = std::max(1, r->GetWidthEx(&Sheet(), &SaD));
  minWidth = std::min(minWidth, std::max(1, S.LineMaxX - S.LineMinX));
  S.Floats->AdjustLineSize(S.LineMinX, minWidth, S.LineMaxX, Y, Left, Width, AllowDelete, clearLeft, clearRight,
                           &S.ClearIgnore);
}

void TCustomRVFormattedData::PlaceFullLineItem(TRVLineFormatState& S, TRVScreenAndDevice& SaD, gdi::Canvas& Canvas,
                                               int ItemNo) {
  TRVStyle& sheet = Sheet();
  TCustomRVItemInfo* item = GetItem(ItemNo);
  auto* nt = dynamic_cast<TRVNonTextItemInfo*>(item);
  CompletePendingTab(S);
  int extra = 0;
  FinishLine(SaD, true, S, extra);
  S.BaseLineY += extra;
  const int prev = GetPrevVisibleItemNo(ItemNo);
  if (prev >= 0)
    S.PendingBelow += sheet.GetAsDevicePixelsY(sheet.ParaStyles().ItemOrInvalid(GetVisibleItemParaNo(prev)).SpaceAfter(), &SaD);
  const bool ignorePara = item->GetBoolValue(rvbpIgnorePara);
  int left = 0, right = 0;
  const TParaInfo& p = sheet.ParaStyles().ItemOrInvalid(ignorePara ? 0 : S.ParaNo);
  S.PendingBelow += sheet.GetAsDevicePixelsY(p.SpaceBefore(), &SaD);
  if (!ignorePara) {
    left = sheet.GetAsDevicePixelsX(p.LeftIndent, &SaD);
    right = sheet.GetAsDevicePixelsX(p.RightIndent, &SaD);
  }
  int y = S.BaseLineY + S.PendingBelow;
  S.LineParaNo = S.ParaNo;
  S.LineWidth = TextWidth - left - right;
  S.LineMinX = SaD.LeftMargin + left;
  S.LineMaxX = S.LineMinX + S.LineWidth;
  S.ClearIgnore.clear();
  const int y0 = y;
  const bool floats = S.Floats && !S.Floats->Items.empty();
  if (floats) {
    int l = S.LineMinX, w = S.LineWidth;
    AdjustLineForFloats(S, SaD, ItemNo, y, l, w, true, true);
    S.LineMinX = l;
    S.LineWidth = w;
  }
  const bool printing = GetFlags() & FlagBit(rvflPrinting);
  // An item that makes its own printing draw item sizes it itself (device pixels).
  std::unique_ptr<TRVDrawLineInfo> d;
  if (printing && (GetFlags() & FlagBit(rvflAllowCustomDrawItems))) d = item->CreatePrintingDrawItem(this, p, SaD);
  const bool ownDrawItem = d != nullptr;
  if (!d) d = CreateStandardDrawLineInfo(ItemNo, p);
  d->ItemNo = ItemNo;
  int hshift = 0, desc = 0;
  item->OnDocWidthChange(S.LineWidth, *d, printing, Canvas, this, &SaD, hshift, desc, S.NoCaching, S.Reformatting,
                         true);
  if (item->GetBoolValue(rvbpDrawingChangesFont)) S.CurTextStyle = -1;
  if (!ownDrawItem && !item->GetBoolValueEx(rvbpActualPrintSize, &sheet) && nt) {
    d->Width = printing ? nt->GetWidthEx(&sheet, &SaD) : nt->GetWidth(&sheet);
    d->Height = printing ? nt->GetHeightEx(&sheet, &SaD) : nt->GetHeight(&sheet);
  }
  int x = S.LineMinX;
  if (ignorePara || p.Alignment == rvaCenter) x += std::max(0, (S.LineWidth - d->Width) / 2);
  else if (p.Alignment == rvaRight) x += S.LineWidth - d->Width;
  d->Left = x + hshift;
  d->Top = y;
  d->FromNewLine = true;
  d->FromNewPara = true;
  d->FloatingAboveUsed = floats;
  const int h = d->Height;
  const int index = S.DrawItemIndex;
  DrawItems.Insert(index, std::move(d));
  ++S.DrawItemIndex;
  if (!SharedItems()) item->DrawItemNo = index;
  S.BaseLineY += S.PendingBelow + h + (y - y0);
  S.LineAscent = h;
  S.PendingBelow = 0;
  S.LineEmpty = false;
  S.SkipFirstFinish = false;
  S.HardLineStart = false;
}

// --- finishing a line ---

void TCustomRVFormattedData::FinishLine(TRVScreenAndDevice& SaD, bool IsLastParaLine, TRVLineFormatState& S,
                                        int& ExtraBelow) {
  ExtraBelow = 0;
  if (S.SkipFirstFinish) {
    S.SkipFirstFinish = false;
    return;
  }
  if (S.DrawItemIndex <= 0) return;
  const int last = S.DrawItemIndex - 1;
  const int lastItem = DrawItems[last]->ItemNo;
  if (IsFullWidth(lastItem)) return;
  if (RVLastLineDetection) IsLastParaLine = IsNextVisibleParaStart(lastItem);
  const int first = LineStartOf(DrawItems, last);
  const int paraNo = S.LineParaNo;
  const TParaInfo& p = Sheet().ParaStyles().ItemOrInvalid(paraNo);
  const bool rtl = ParaIsRTL(paraNo);
  int A = p.Alignment;
  int L = A;
  if (A == rvaJustify || A == rvaDistribute) {
    L = LastLineAlign(p, rtl);
    if (IsLastParaLine) A = L;
    if (L == rvaJustify || L == rvaDistribute) L = rtl ? rvaRight : rvaLeft;
  }
  const TRVDrawLineInfo* ld = DrawItems[last];
  const int64_t room = int64_t{S.LineStartX} + S.LineWidth - (int64_t{ld->Left} + ld->Width);
  auto freeFor = [&](int align) -> int {
    if (align == rvaLeft) return 0;
    int64_t f = align == rvaCenter ? room / 2 : room;
    return f < 0 ? 0 : static_cast<int>(std::min<int64_t>(f, 1 << 28));
  };
  const int F = freeFor(A == rvaJustify || A == rvaDistribute ? rvaRight : A);
  const int shiftL = freeFor(L);
  const int grown = S.HasAbsAlignedItems ? AlignAbsoluteObjects(S, first, last, p) : 0;
  ExtraBelow = ApplyLineSpacing(S, SaD, first, last, p) + grown;
  if (p.LineSpacingType == rvlsLineHeightAtLeast || p.LineSpacingType == rvlsLineHeightExact) ExtraBelow = 0;
  if (A == rvaJustify || A == rvaDistribute) {
    Justify(S, first, last, F, shiftL, A == rvaDistribute);
  } else if (F) {
    for (int i = first; i <= last; ++i) DrawItems[i]->Left += F;
  }
  ReorderBiDi(S, first, last, p);
  if (S.HasFloats || S.HasPlaceholders) FitFloatsToLine(S, SaD, first, last);
}

int TCustomRVFormattedData::AlignAbsoluteObjects(TRVLineFormatState& S, int First, int Last, const TParaInfo& P) {
  auto alignOf = [&](int i) {
    auto* r = dynamic_cast<const TRVRectItemInfo*>(GetItem(DrawItems[i]->ItemNo));
    return r ? r->VAlign : rvvaBaseline;
  };
  auto isAbs = [&](int i) {
    const TRVVAlign a = alignOf(i);
    return a == rvvaAbsTop || a == rvvaAbsBottom || a == rvvaAbsMiddle;
  };
  const bool exact = P.LineSpacingType == rvlsLineHeightExact;
  const bool atLeast = P.LineSpacingType == rvlsLineHeightAtLeast;
  int64_t top = INT64_MAX, bottom = INT64_MIN;
  for (int i = First; i <= Last; ++i) {
    if (isAbs(i) || dynamic_cast<const TRVFloatingDrawLineInfo*>(DrawItems[i])) continue;
    top = std::min<int64_t>(top, DrawItems[i]->Top);
    bottom = std::max<int64_t>(bottom, int64_t{DrawItems[i]->Top} + DrawItems[i]->Height);
  }
  if (exact || atLeast) {
    const int64_t t = int64_t{S.BaseLineY} - S.LineHeightAbove, b = int64_t{S.BaseLineY} + S.LineHeightBelow;
    top = exact || top > t ? t : top;
    bottom = exact || bottom < b ? b : bottom;
  }
  if (top > bottom) top = bottom = S.BaseLineY;  // nothing but such objects
  int64_t overhang = 0, lowest = bottom;
  for (int i = First; i <= Last; ++i) {
    if (!isAbs(i)) continue;
    TRVDrawLineInfo* d = DrawItems[i];
    int64_t y = top;
    if (alignOf(i) == rvvaAbsBottom) y = bottom - d->Height;
    else if (alignOf(i) == rvvaAbsMiddle) y = (top + bottom - d->Height) / 2;
    d->Top = static_cast<int>(y);
    overhang = std::max(overhang, top - y);
    lowest = std::max(lowest, y + d->Height);
  }
  if (overhang > 0 && !exact) {
    // An object taller than the line pushes the whole line down.
    for (int i = First; i <= Last; ++i) DrawItems[i]->Top += static_cast<int>(overhang);
    S.BaseLineY += static_cast<int>(overhang);
    bottom += overhang;
    lowest += overhang;
  }
  return static_cast<int>(std::max<int64_t>(0, lowest - bottom));
}

void TCustomRVFormattedData::FitFloatsToLine(TRVLineFormatState& S, TRVScreenAndDevice& SaD, int First, int Last) {
  int64_t top = INT64_MAX, bottom = INT64_MIN;
  for (int i = First; i <= Last; ++i) {
    top = std::min<int64_t>(top, DrawItems[i]->Top);
    bottom = std::max<int64_t>(bottom, int64_t{DrawItems[i]->Top} + DrawItems[i]->Height);
  }
  if (bottom - top < RVMinFloatingLineHeight) top = bottom - RVMinFloatingLineHeight;
  const int below = DrawItems[Last]->GetExtraSpaceBelow();
  bool afterOther = false;
  for (int i = First; i <= Last; ++i) {
    TRVDrawLineInfo* d = DrawItems[i];
    auto* f = dynamic_cast<TRVFloatingDrawLineInfo*>(d);
    if (f || GetItem(d->ItemNo)->GetBoolValue(rvbpPlaceholder)) {
      d->Top = static_cast<int>(top);
      d->Height = static_cast<int>(bottom - top);
    }
    if (!f) {
      afterOther = true;
      continue;
    }
    const bool placed = S.Floats && std::find(S.Floats->Items.begin(), S.Floats->Items.end(), f) != S.Floats->Items.end();
    if (afterOther && !placed) {
      int y = static_cast<int>(bottom + below);
      PlaceFloatingBox(S, SaD, y, i);
    }
  }
}

void TCustomRVFormattedData::Justify(TRVLineFormatState& S, int First, int Last, int F, int Shift, bool Distribute) {
  int start = First;
  for (int i = Last; i >= First; --i)
    if (GetItem(DrawItems[i]->ItemNo)->StyleNo == rvsnTab) {
      start = i + 1;
      break;
    }
  std::vector<int> counts;
  int64_t W = 0;
  TRVGraphicInterface& gi = Sheet().GraphicInterface();
  for (int i = start; i <= Last; ++i) {
    const TRVDrawLineInfo* d = DrawItems[i];
    int k = 0;
    const TCustomRVItemInfo* item = GetItem(d->ItemNo);
    if (item->StyleNo >= 0 && d->Length > 0) {
      const std::u16string t = RunText(d->ItemNo, d->Offs, d->Length);
      const size_t from = 0, to = t.size();
      if (Distribute) {
        if (S.MeasureCanvas && from < to)
          k = gi.GetExpandableCharCount(*S.MeasureCanvas, t.data() + from, int(to - from), true, false);
      } else {
        for (size_t c = from; c < to; ++c)
          if (t[c] == u' ') ++k;
      }
    }
    counts.push_back(k);
    W += int64_t{k} * d->Height;
  }
  if (start > Last) return;
  if (W == 0) {
    if (Shift)
      for (int i = start; i <= Last; ++i) DrawItems[i]->Left += Shift;
    return;
  }
  int64_t f = F;
  for (int i = start; i <= Last; ++i) {
    TRVDrawLineInfo* d = DrawItems[i];
    const int k = counts[size_t(i - start)];
    if (k > 0) {
      d->SetSpaceCount(Distribute ? RV_DISTRIBUTE_SPACING : k);
      const int64_t extra = W > 0 ? f * k * d->Height / W : 0;
      d->SetTextWidth(d->Width);
      d->Width += static_cast<int>(extra);
      W -= int64_t{k} * d->Height;
      f -= extra;
    }
    if (i > First && !d->FromNewLine) d->Left = DrawItems[i - 1]->Left + DrawItems[i - 1]->Width;
  }
}

namespace {

// The first and last strong direction in a text; Unspecified for none.
void StrongEnds(std::u16string_view t, TRVBiDiMode& lead, TRVBiDiMode& trail) {
  lead = trail = rvbdUnspecified;
  if (t.empty()) return;
  std::vector<uint16_t> types(t.size());
  if (!rtl::GetStringTypeEx(rtl::CT_CTYPE2, t, types.data())) return;
  for (uint16_t ty : types) {
    if (ty == rtl::C2_LEFTTORIGHT || ty == rtl::C2_RIGHTTOLEFT) {
      lead = ty == rtl::C2_LEFTTORIGHT ? rvbdLeftToRight : rvbdRightToLeft;
      break;
    }
  }
  for (size_t i = types.size(); i > 0; --i) {
    const uint16_t ty = types[i - 1];
    if (ty == rtl::C2_LEFTTORIGHT || ty == rtl::C2_RIGHTTOLEFT) {
      trail = ty == rtl::C2_LEFTTORIGHT ? rvbdLeftToRight : rvbdRightToLeft;
      break;
    }
  }
}

}  // namespace

void TCustomRVFormattedData::ReorderBiDi(TRVLineFormatState& S, int First, int Last, const TParaInfo& P) {
  (void)P;
  const int paraNo = S.LineParaNo;
  const TRVBiDiMode paraMode = GetParaBiDiMode(paraNo);
  if (paraMode == rvbdUnspecified) return;
  const bool rtl = paraMode == rvbdRightToLeft;
  if (rtl) {
    const TRVDrawLineInfo* d0 = DrawItems[First];
    const TCustomRVItemInfo* item = GetItem(d0->ItemNo);
    if (d0->Offs <= 1 && IsVisibleParaStart(d0->ItemNo) && !item->SameAsPrev() && !item->BR()) {
      const int fi = Sheet().GetAsDevicePixelsX(Sheet().ParaStyles().ItemOrInvalid(paraNo).FirstIndent, nullptr);
      if (fi)
        for (int i = First; i <= Last; ++i) DrawItems[i]->Left -= fi;
    }
  }
  if (Last <= First) return;
  const int count = Last - First + 1;
  std::vector<TRVBiDiMode> lead(static_cast<size_t>(count)), trail(static_cast<size_t>(count));
  std::vector<int> gap(static_cast<size_t>(count), 0);
  for (int k = 0; k < count; ++k) {
    const TRVDrawLineInfo* d = DrawItems[First + k];
    const TCustomRVItemInfo* item = GetItem(d->ItemNo);
    TRVBiDiMode l = rvbdUnspecified, t = rvbdUnspecified;
    if (item->StyleNo >= 0 && d->Length > 0) {
      StrongEnds(RunText(d->ItemNo, d->Offs, d->Length), l, t);
    }
    const int st = GetActualTextStyle(*item);
    TRVBiDiMode own = st >= 0 ? Sheet().TextStyles().ItemOrInvalid(st).BiDiMode : rvbdUnspecified;
    if (own == rvbdUnspecified) own = paraMode;
    lead[size_t(k)] = l == rvbdUnspecified ? own : l;
    trail[size_t(k)] = t == rvbdUnspecified ? own : t;
    if (k > 0) {
      const TRVDrawLineInfo* p = DrawItems[First + k - 1];
      gap[size_t(k)] = d->Left - (p->Left + p->Width);
    }
  }
  std::vector<int> vis{0};
  size_t prevPos = 0;
  for (int k = 1; k < count; ++k) {
    const TRVBiDiMode join = trail[size_t(k - 1)] == lead[size_t(k)] ? lead[size_t(k)] : paraMode;
    size_t at;
    if (join == rvbdRightToLeft) at = rtl ? 0 : prevPos;
    else at = rtl ? prevPos + 1 : vis.size();
    at = std::min(at, vis.size());
    vis.insert(vis.begin() + static_cast<std::ptrdiff_t>(at), k);
    prevPos = at;
  }
  int x = DrawItems[First]->Left;
  for (int k : vis) {
    TRVDrawLineInfo* d = DrawItems[First + k];
    x += gap[size_t(k)];
    d->Left = x;
    x += d->Width;
  }
}

int TCustomRVFormattedData::ApplyLineSpacing(TRVLineFormatState& S, TRVScreenAndDevice& SaD, int First, int Last,
                                             const TParaInfo& P) {
  int extra = 0;
  switch (P.LineSpacingType) {
    case rvlsPercent: {
      if (P.LineSpacing < 50 || P.LineSpacing == 100) return 0;
      int top = INT32_MAX, bottom = INT32_MIN;
      for (int i = First; i <= Last; ++i) {
        const TRVDrawLineInfo* d = DrawItems[i];
        if (GetItem(d->ItemNo)->StyleNo < 0) continue;
        top = std::min(top, d->Top);
        bottom = std::max(bottom, d->Top + d->Height);
      }
      if (top > bottom) return 0;
      extra = static_cast<int>(int64_t{bottom - top} * (P.LineSpacing - 100) / 100);
      break;
    }
    case rvlsSpaceBetween:
      if (P.LineSpacing < 0) return 0;
      extra = Sheet().GetAsDevicePixelsY(P.LineSpacing, &SaD);
      break;
    case rvlsLineHeightAtLeast:
    case rvlsLineHeightExact: {
      const bool atLeast = P.LineSpacingType == rvlsLineHeightAtLeast;
      int top = INT32_MAX, bottom = INT32_MIN;
      for (int i = First; i <= Last; ++i) {
        top = std::min(top, DrawItems[i]->Top);
        bottom = std::max(bottom, DrawItems[i]->Top + DrawItems[i]->Height);
      }
      int above = S.LineHeightAbove + top - S.BaseLineY;
      if (atLeast && above < 0) above = 0;
      if (above != 0)
        for (int i = First; i <= Last; ++i) DrawItems[i]->SetExtraSpaceAbove(above);
      extra = S.LineHeightBelow + S.BaseLineY - bottom;
      if (atLeast && extra < 0) extra = 0;
      break;
    }
  }
  if (extra != 0)
    for (int i = First; i <= Last; ++i) DrawItems[i]->SetExtraSpaceBelow(extra);
  return extra;
}

}  // namespace richtext
