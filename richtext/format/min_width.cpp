// The narrowest width the content can be laid out in, per paragraph section
// (a run of items from a visible line start): indents plus the widest piece
// that cannot be broken, or the whole line of a paragraph that does not wrap.
#include <algorithm>

#include "platform/rtl/numbers.h"
#include "richtext/format/formatted_data.h"
#include "richtext/format/graphic_interface.h"

namespace richtext {

namespace {
// A screen/device record equal on both axes does not scale anything.
const TRVScreenAndDevice* Effective(const TRVScreenAndDevice* sad) {
  if (sad && sad->ppixScreen == sad->ppixDevice && sad->ppiyScreen == sad->ppiyDevice) return nullptr;
  return sad;
}
}  // namespace

int TCustomRVFormattedData::CalculateMinDocWidthPlus(int FirstItemNo, const TRVScreenAndDevice* sad,
                                                     gdi::Canvas* Canvas) {
  if (ItemCount() == 0 || FirstItemNo >= ItemCount()) return 0;
  int first = -1;
  return CalculateParaSectionsMinWidth(std::max(0, FirstItemNo), ItemCount() - 1, first, Effective(sad), Canvas);
}

int TCustomRVFormattedData::CalculateParaSectionsMinWidth(int StartItemNo, int EndItemNo, int& FirstParaItemNo,
                                                          const TRVScreenAndDevice* sad, gdi::Canvas* Canvas) {
  if (StartItemNo > EndItemNo || ItemCount() == 0) return 0;
  ExpandToVisibleLines(StartItemNo, EndItemNo);
  int result = 0;
  for (int i = StartItemNo; i <= EndItemNo; ++i) {
    if (IsItemHidden(i)) continue;
    if (IsVisibleParaStart(i)) FirstParaItemNo = i;
    if (IsVisibleLineStart(i) || i == StartItemNo)
      result = std::max(result, CalculateParaSectionMinWidth(i, FirstParaItemNo, sad, Canvas));
  }
  return result;
}

int TCustomRVFormattedData::CalculateParaSectionsMinWidthDef(int StartItemNo, int EndItemNo) {
  int first = -1;
  return CalculateParaSectionsMinWidth(StartItemNo, EndItemNo, first, nullptr, nullptr);
}

int TCustomRVFormattedData::CalculateParaSectionMinWidth(int StartItemNo, int& FirstParaItemNo,
                                                         const TRVScreenAndDevice* sad, gdi::Canvas* Canvas) {
  if (!Canvas) Canvas = GetFormatCanvas();
  int start = StartItemNo, end = StartItemNo;
  ExpandToVisibleLines(start, end);
  if (FirstParaItemNo < 0) FirstParaItemNo = FindVisibleParaStart(start);
  const int paraNo = GetVisibleItemParaNo(start);
  if (IsParaNoWrap(paraNo)) {
    return CalculateEmptyParaSectionWidth(start, FirstParaItemNo, sad, Canvas, true) +
           CalculateMinItemsWidthNoWrap(start, end, sad, Canvas, false, true);
  }
  return CalculateMinItemsWidthPlusWrap(start, end, FirstParaItemNo, sad, Canvas);
}

int TCustomRVFormattedData::CalculateParaSectionMinWidthDef(int StartItemNo) {
  int first = -1;
  return CalculateParaSectionMinWidth(StartItemNo, first, nullptr, nullptr);
}

int TCustomRVFormattedData::CalculateMinItemWidthPlusEx(int ItemNo) {
  int first = -1;
  return CalculateParaSectionMinWidth(ItemNo, first, nullptr, GetFormatCanvas());
}

int TCustomRVFormattedData::CalculateMinItemsWidthPlusWrap(int StartItemNo, int EndItemNo, int& FirstParaItemNo,
                                                           const TRVScreenAndDevice* sad, gdi::Canvas* Canvas) {
  if (StartItemNo > EndItemNo) return 0;
  int w = std::max(0, CalculateEmptyParaSectionWidth(StartItemNo, FirstParaItemNo, sad, Canvas, false));
  int result = 0;
  for (int i = StartItemNo; i <= EndItemNo; ++i) {
    if (!IsItemHidden(i) && IsVisibleParaStart(i)) FirstParaItemNo = i;
    if (i != StartItemNo && !IsItemHidden(i) && IsVisibleLineStart(i))
      w = std::max(0, CalculateEmptyParaSectionWidth(i, FirstParaItemNo, sad, Canvas, false));
    const int need = IsListMarker(i) ? w : w + CalculateMinItemWidthWrap(i, sad, Canvas, false, true);
    result = std::max(result, need);
  }
  return result;
}

int TCustomRVFormattedData::CalculateMinItemWidthWrap(int ItemNo, const TRVScreenAndDevice* sad, gdi::Canvas* Canvas,
                                                      bool IgnoreFloating, bool IgnoreMarkers) {
  if (IsItemHidden(ItemNo)) return 0;
  TCustomRVItemInfo* item = GetItem(ItemNo);
  if (IgnoreFloating && item->GetBoolValue(rvbpFloating)) return 0;
  int w = item->GetMinWidth(sad, Canvas, this);
  if (!IgnoreMarkers && ItemNo > 0 && item->SameAsPrev()) {
    const int prev = GetPrevVisibleItemNo(ItemNo);
    if (prev >= 0 && IsListMarker(prev)) w += GetItem(prev)->GetMinWidth(sad, Canvas, this);
  }
  return w;
}

int TCustomRVFormattedData::CalculateMinItemsWidthNoWrap(int StartItemNo, int EndItemNo, const TRVScreenAndDevice* sad,
                                                         gdi::Canvas* Canvas, bool IgnoreFloating, bool IgnoreMarkers) {
  if (!Canvas) Canvas = GetFormatCanvas();
  TRVStyle& sheet = Sheet();
  TRVGraphicInterface& gi = sheet.GraphicInterface();
  int64_t sum = 0, widestFloat = 0;
  bool tabsStarted = false;
  int64_t x0 = 0;
  TRVScreenAndDevice own;
  const TRVScreenAndDevice* tsad = sad;
  int tabIndex = -1;
  TRVTabAlign tabAlign = rvtaLeft;
  int64_t tabStart = 0, tabWidth = 0;
  auto settle = [&] {
    if (tabIndex < 0 || tabAlign == rvtaLeft) {
      tabIndex = -1;
      return;
    }
    const int64_t after = sum - (tabStart + tabWidth);
    int64_t pull = tabAlign == rvtaRight ? after : after / 2;
    pull = std::clamp<int64_t>(pull, 0, tabWidth);
    sum -= pull;
    tabIndex = -1;
  };
  for (int i = StartItemNo; i <= EndItemNo; ++i) {
    if (IsItemHidden(i)) {
      if (!SharedItems()) GetItem(i)->DrawItemNo = -1;
      continue;
    }
    TCustomRVItemInfo* item = GetItem(i);
    if (IgnoreMarkers && item->StyleNo == rvsnListMarker) continue;
    if (item->StyleNo >= 0) {
      if (!Canvas) continue;
      const int st = GetActualStyle(*item);
      sheet.ApplyStyle(*Canvas, st, GetParaBiDiMode(GetVisibleItemParaNo(i)), false, false, nullptr, false, false,
                       UseVerticalFonts());
      const std::u16string t = DisplayTextOf(i);
      if (!t.empty()) sum += gi.TextSize(*Canvas, t.data(), static_cast<int>(t.size()), true, false).cx;
    } else if (item->StyleNo == rvsnTab) {
      const int paraNo = GetVisibleItemParaNo(i);
      const TParaInfo& p = sheet.ParaStyles().ItemOrInvalid(paraNo);
      if (!tabsStarted) {
        tabsStarted = true;
        if (!tsad) {
          if (Canvas) InitScreenAndDeviceRecord(own, *Canvas);
          own.LeftMargin = own.ppixScreen ? ScreenToDeviceX(GetLeftMargin(), own) : GetLeftMargin();
          own.RightMargin = own.ppixScreen ? ScreenToDeviceX(GetRightMargin(), own) : GetRightMargin();
          tsad = &own;
        }
        x0 = int64_t{tsad->LeftMargin} + sheet.GetAsDevicePixelsX(p.LeftIndent, tsad) +
             sheet.GetAsDevicePixelsX(p.FirstIndent, tsad);
      }
      settle();
      int stop = 0;
      std::u16string leader;
      TRVTabAlign align = rvtaLeft;
      TRVScreenAndDevice s2 = *tsad;
      sheet.GetNextTab(paraNo, static_cast<int>(std::clamp<int64_t>(x0 + sum, INT32_MIN, INT32_MAX)), s2, stop,
                       leader, align, GetParaBiDiMode(paraNo), sheet.GetAsDevicePixelsX(p.LeftIndent, tsad),
                       sheet.GetAsDevicePixelsX(p.RightIndent, tsad));
      tabStart = sum;
      sum = std::max<int64_t>(sum, stop - x0);
      tabWidth = sum - tabStart;
      tabIndex = i;
      tabAlign = align;
    } else if (item->GetBoolValue(rvbpFloating)) {
      if (!IgnoreFloating) widestFloat = std::max<int64_t>(widestFloat, item->GetMinWidth(sad, Canvas, this));
    } else {
      sum += item->GetMinWidth(sad, Canvas, this);
    }
  }
  settle();
  sum = std::max(sum, widestFloat);
  return static_cast<int>(std::clamp<int64_t>(sum, 0, INT32_MAX));
}

int TCustomRVFormattedData::CalculateEmptyParaSectionWidth(int ItemNo, int& FirstParaItemNo,
                                                           const TRVScreenAndDevice* sad, gdi::Canvas* Canvas,
                                                           bool EventNegativeFirstIndent) {
  (void)Canvas;
  const int L = FindVisibleLineStart(ItemNo);
  bool allHidden = true;
  for (int i = L; i < ItemCount() && (i == L || !IsVisibleLineStart(i) || IsItemHidden(i)); ++i)
    if (!IsItemHidden(i)) {
      allHidden = false;
      break;
    }
  if (allHidden) return 0;
  if (FirstParaItemNo < 0) FirstParaItemNo = FindVisibleParaStart(ItemNo);
  TRVStyle& sheet = Sheet();
  const TParaInfo& p = sheet.ParaStyles().ItemOrInvalid(GetVisibleItemParaNo(L));
  int64_t w = int64_t{sheet.GetAsDevicePixelsX(p.LeftIndent, sad)} + sheet.GetAsDevicePixelsX(p.RightIndent, sad);
  const int first = sheet.GetAsDevicePixelsX(p.FirstIndent, sad);
  if ((first > 0 || EventNegativeFirstIndent) && !IsFullWidth(L)) w += first;
  return static_cast<int>(std::clamp<int64_t>(w, INT32_MIN, INT32_MAX));
}

int TCustomRVFormattedData::CalculateMinLineWidth(int FirstItemNo, const TRVScreenAndDevice* sad, gdi::Canvas* Canvas) {
  const int paraNo = GetVisibleItemParaNo(FirstItemNo);
  if (IsParaNoWrap(paraNo)) {
    int s = FirstItemNo, e = FirstItemNo;
    ExpandToVisibleLines(s, e);
    return CalculateMinItemsWidthNoWrap(s, e, sad, Canvas, true, false);
  }
  int item = FirstItemNo;
  if (IsListMarker(item) && item + 1 < ItemCount()) ++item;
  int w = CalculateMinItemWidthWrap(item, sad, Canvas, true, false);
  if (FirstItemNo == FindVisibleParaStart(FirstItemNo) && IsVisibleParaStart(FirstItemNo) && !IsFullWidth(FirstItemNo))
    w += Sheet().GetAsDevicePixelsX(Sheet().ParaStyles().ItemOrInvalid(paraNo).FirstIndent, sad);
  return w;
}

int TCustomRVFormattedData::CalculateMinItemsWidthPlusEx(int StartItemNo, int EndItemNo) {
  if (StartItemNo > EndItemNo || ItemCount() == 0) return 0;
  gdi::Canvas* canvas = GetFormatCanvas();
  auto sectionEnd = [&](int i) {
    int s = i, e = i;
    ExpandToVisibleLines(s, e);
    return e;
  };
  auto sectionMin = [&](int from, int to) {
    if (IsParaNoWrap(GetVisibleItemParaNo(from))) return CalculateParaSectionMinWidthDef(from);
    int first = -1;
    return CalculateMinItemsWidthPlusWrap(from, to, first, nullptr, canvas);
  };
  const int end1 = sectionEnd(StartItemNo);
  int c = sectionMin(StartItemNo, std::min(end1, EndItemNo));
  if (end1 >= EndItemNo) return c;
  const int start2 = FindVisibleLineStart(EndItemNo);
  c = std::max(c, sectionMin(start2, EndItemNo));
  if (end1 + 1 < start2) c = std::max(c, CalculateParaSectionsMinWidthDef(end1 + 1, start2 - 1));
  return c;
}

int TCustomRVFormattedData::CalculateMinWidthAfterInsert(TCustomRVItemInfo& Item, int InsertItemNo) {
  if (IsItemObjectHidden(Item)) return 0;
  int w = Item.GetMinWidth(nullptr, GetFormatCanvas(), this);
  if (InsertItemNo >= 0 && InsertItemNo < ItemCount() && IsParaNoWrap(GetVisibleItemParaNo(InsertItemNo)))
    w += CalculateParaSectionMinWidthDef(InsertItemNo);
  return w;
}

}  // namespace richtext
