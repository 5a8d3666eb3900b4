// Pagination of a formatted document: where each page begins and ends, the
// rules that move a break up (keeping lines, paragraphs and headings
// together, widows and orphans, at least one line a page), and the page
// queries built on the page list.
#include <algorithm>
#include <climits>

#include "richtext/model/engine_error.h"
#include "richtext/tables/printable.h"

namespace richtext {

void TRVPageInfo::Assign(const TRVPageInfo& Source) {
  StartY = Source.StartY;
  StartDrawItemNo = Source.StartDrawItemNo;
  StartPart = Source.StartPart;
  StartY2 = Source.StartY2;
  DocumentHeight = Source.DocumentHeight;
  FootnoteRVDataList.reset();
  if (Source.FootnoteRVDataList) FootnoteRVDataList = std::make_unique<TRVFootnoteRefList>(*Source.FootnoteRVDataList);
}

// --- printable data ---

TCustomPrintableRVData::TCustomPrintableRVData(TCustomDuvoZare* Control) : TDuvoZareRVData(Control) {}

TCustomPrintableRV& TCustomPrintableRVData::Printable() const { return static_cast<TCustomPrintableRV&>(*FDuvoZare); }
TCustomRVPrint* TCustomPrintableRVData::GetRVPrint() const { return Printable().RVPrint; }
int TCustomPrintableRVData::GetWidth() { return Printable().StoredClientWidth; }
int TCustomPrintableRVData::GetHeight() { return Printable().StoredClientHeight; }
int TCustomPrintableRVData::GetContentHeightForPage(int) { return Printable().StoredClientHeight; }

void TCustomPrintableRVData::GetDrawItemsRange(int, int& StartNo, int& EndNo, int& Part) {
  StartNo = 0;
  EndNo = DrawItems.Count() - 1;
  Part = -1;
}

void TCustomPrintableRVData::GetPrintableItemsRange(int& MinItemNo, int& MaxItemNo) {
  MinItemNo = 0;
  MaxItemNo = ItemCount() - 1;
}

void TCustomPrintableRVData::PostFormat(int GlobalPageNo) {
  TCustomRVPrint* print = GetRVPrint();
  if (print) AdjustPageItemsPrintingWidth(1, print->GetDispPageNo(GlobalPageNo), print->PagesCount());
}

int TCustomPrintableRVData::SpaceBefore(int DrawItemNo, const TRVScreenAndDevice& sad) {
  TRVStyle& sheet = Sheet();
  const int p = GetItemPara(DrawItems[DrawItemNo]->ItemNo);
  if (p < 0 || p >= sheet.ParaStyles().Count()) return 0;
  return sheet.GetAsDevicePixelsY(sheet.ParaStyles()[p].SpaceBefore(), &sad);
}

int TCustomPrintableRVData::SpaceAfter(int DrawItemNo, const TRVScreenAndDevice& sad) {
  TRVStyle& sheet = Sheet();
  const int p = GetItemPara(DrawItems[DrawItemNo]->ItemNo);
  if (p < 0 || p >= sheet.ParaStyles().Count()) return 0;
  return sheet.GetAsDevicePixelsY(sheet.ParaStyles()[p].SpaceAfter(), &sad);
}

bool TCustomPrintableRVData::ParaHas(int DrawItemNo, TRVParaOption Option) {
  if (DrawItemNo < 0) return false;
  TRVStyle& sheet = Sheet();
  const int p = GetItemPara(DrawItems[DrawItemNo]->ItemNo);
  if (p < 0 || p >= sheet.ParaStyles().Count()) return false;
  return sheet.ParaStyles()[p].Options & (1u << Option);
}

void TCustomPrintableRVData::DrawPage(int PageNo, int GlobalPageNo, gdi::Canvas& Canvas, bool Preview,
                                      bool Correction) {
  if (!GetRVStyle()) throw EDuvoZareError(u"Style of printable TDuvoZare component is not assigned");
  const bool forMetafile = GetRVPrint() && GetRVPrint()->MetafileCompatibility;
  Canvas.Brush().SetStyle(graphics::bsClear);
  int startNo = 0, endNo = 0, part = -1;
  GetDrawItemsRange(PageNo, startNo, endNo, part);
  int minItemNo = 0, maxItemNo = 0;
  GetPrintableItemsRange(minItemNo, maxItemNo);
  auto printable = [&](int d) {
    if (d < 0 || d >= DrawItems.Count()) return true;
    const int item = DrawItems[d]->ItemNo;
    return item >= minItemNo && item <= maxItemNo;
  };
  BeforeDrawPage(Canvas, GlobalPageNo, Preview, Correction, startNo < 0 || endNo < 0 || printable(startNo));
  const bool endPrintable = startNo < 0 || endNo < 0 || printable(endNo);
  if (!PageExists(PageNo) || startNo < 0 || endNo < startNo) {
    AfterDrawPage(Canvas, GlobalPageNo, Preview, endPrintable);
    return;
  }
  const int offset = GetPageStartY(PageNo, GlobalPageNo);
  const int areaLeft = GetPrintableAreaLeft(GlobalPageNo);
  // Only the items in the printed range: skip those before, stop at the first after.
  while (startNo <= endNo && DrawItems[startNo]->ItemNo < minItemNo) ++startNo;
  int last = startNo - 1;
  while (last + 1 <= endNo && DrawItems[last + 1]->ItemNo <= maxItemNo) ++last;
  if (last >= startNo) {
    PrintPagePart = part;
    PrintPageFirstDrawItem = startNo;
    struct Reset {
      TCustomPrintableRVData& d;
      ~Reset() { d.PrintPagePart = d.PrintPageFirstDrawItem = -1; }
    } reset{*this};
    PaintTo(Canvas, gdi::Rect{0, 0, 0, 0}, false, false, false, true, false, -areaLeft, offset, startNo, last,
            nullptr, nullptr, forMetafile);
    TCustomRVData* source = GetSourceRVDataForPrinting();
    if (!source) source = this;
    for (int i = startNo; i <= last; ++i) {
      const TRVDrawLineInfo* d = DrawItems[i];
      TCustomRVItemInfo* item = GetItem(d->ItemNo);
      if (item->GetBoolValueEx(rvbpJump, GetRVStyle()))
        NotifyHyperlinkDrawn(source, d->ItemNo,
                             gdi::Rect{d->Left + areaLeft, d->Top - offset, d->Left + areaLeft + d->Width,
                                       d->Top - offset + d->Height});
      if (item->Checkpoint && IsDrawItemItemStart(i) && part < 1)
        NotifyCheckpointDrawn(source, d->ItemNo, d->Left + areaLeft, d->Top - offset);
    }
  }
  AfterDrawPage(Canvas, GlobalPageNo, Preview, endPrintable);
}

// --- pages ---

TCustomMultiPagePtblRVData::TCustomMultiPagePtblRVData(TCustomDuvoZare* Control)
    : TCustomPrintableRVData(Control), Pages(std::make_unique<TRVPageCollection>()) {}

struct TCustomMultiPagePtblRVData::Cursor {
  int& i;
  int& StartAt;
  int& StartY;
  int& Y;
  bool& Splitting;
  int& MaxHeight;
  TRVFootnoteRefList*& Footnotes;
  bool FootnotesChangeHeight;
  int C = 0;
  bool NewPage = false;
  bool IgnoreBreaks = false;
  TRVScreenAndDevice sad;
};

int TCustomMultiPagePtblRVData::Bottom(int d) const {
  const TRVDrawLineInfo* x = DrawItems[d];
  return x->GetExtraSpaceBelow() + x->Top + x->Height;
}

int TCustomMultiPagePtblRVData::NextLineStart(int d) const {
  const int n = DrawItems.Count();
  for (++d; d < n; ++d)
    if (IsDrawItemFromNewLine(d)) return d;
  return n;
}

int TCustomMultiPagePtblRVData::LineTop(int k, const TRVScreenAndDevice& sad) {
  const int end = NextLineStart(k);
  int top = INT_MAX;
  for (int d = k; d < end; ++d) top = std::min(top, DrawItems[d]->Top - DrawItems[d]->GetExtraSpaceAbove());
  return top - SpaceBefore(k, sad);
}

int TCustomMultiPagePtblRVData::LineBottom(int k, const TRVScreenAndDevice& sad) {
  if (k < 0) return 0;
  int bottom = INT_MIN;
  for (int d = k; d >= 0; --d) {
    bottom = std::max(bottom, Bottom(d));
    if (auto* f = dynamic_cast<const TRVFloatingDrawLineInfo*>(DrawItems[d]))
      bottom = static_cast<int>(std::max<int64_t>(bottom, f->FloatBottom()));
    if (IsDrawItemFromNewLine(d) && !DrawItems[d]->FloatingAboveUsed) break;
  }
  return bottom + SpaceAfter(k, sad);
}

void TCustomMultiPagePtblRVData::FinishPage(int PageIndex, int bottom) {
  TRVPageInfo& p = (*Pages)[PageIndex];
  p.DocumentHeight = bottom - (p.StartPart > 0 ? p.StartY2 : p.StartY);
}

bool TCustomMultiPagePtblRVData::LineStartAllowsBreak(int L, int paraDItem, bool Together) {
  if (IsDrawItemParaStart(L)) return true;
  if (Together) return false;
  if (ParaHas(paraDItem, rvpaoKeepLinesTogether) || ParaHas(paraDItem, rvpaoKeepWithNext)) return false;
  if (ParaHas(paraDItem, rvpaoWidowOrphanControl) &&
      (IsDrawItemStartsTheSecondParaLine(L) || IsDrawItemStartsTheLastParaLine(L)))
    return false;
  return true;
}

bool TCustomMultiPagePtblRVData::BreakStep(Cursor& c, bool MultiItem, bool KeepCurrentFootnotes, bool AtEnd,
                                           int paraDItem) {
  (void)KeepCurrentFootnotes;  // no footnotes are collected yet
  const int n = DrawItems.Count();
  const int i0 = c.i;
  const bool together = KeepTogether();
  const int k0 = i0 < n ? i0 : n - 1;
  const int S = (*Pages)[c.C - 1].StartDrawItemNo;
  const int afterFirstLine = NextLineStart(S);
  const int E = afterFirstLine < n ? afterFirstLine - 1 : S;
  const int64_t pageBottom = int64_t{c.StartY} + c.MaxHeight - c.StartAt;
  int B = i0;
  // Floats on the last line that reach below the page take that line along.
  if (!AtEnd && i0 > 0) {
    int lineStart = i0 - 1;
    while (lineStart > E + 1 && !IsDrawItemFromNewLine(lineStart)) --lineStart;
    for (int d = i0 - 1; d >= std::max(lineStart, E + 1); --d) {
      auto* f = dynamic_cast<const TRVFloatingDrawLineInfo*>(DrawItems[d]);
      if (f && f->FloatBottom() > pageBottom && lineStart > S && IsDrawItemFromNewLine(lineStart)) {
        B = lineStart;
        break;
      }
    }
  }
  int searchFrom = B, candidate = -1;
  for (;;) {
    B = searchFrom;
    int H = -1;
    if (!AtEnd && B < n) {
      // The scan stops at the page's first line: below it the page would be empty either way.
      for (int L = B; L >= 0; --L) {
        if (!IsDrawItemFromNewLine(L) && L > S) continue;
        if (H < 0) H = L;
        if (L <= S || LineStartAllowsBreak(L, paraDItem, together)) {
          B = L;
          break;
        }
      }
    }
    if (c.StartAt <= 0 && H >= 0 && B <= S) {
      B = candidate >= 0 ? candidate : H;
      break;
    }
    if ((c.StartAt > 0 || (B > S && B > 0)) && B != 0 && B < n && IsDrawItemParaStart(B) &&
        (together || ParaHas(B - 1, rvpaoKeepWithNext)) &&
        !(!c.IgnoreBreaks && GetItem(DrawItems[B]->ItemNo)->PageBreakBefore())) {
      if (candidate < 0) candidate = B;
      paraDItem = B - 1;
      searchFrom = B - 1;
      continue;
    }
    break;
  }
  // Floats of earlier lines reaching the top of the line that moves move with it.
  if (B < n && B > E + 1) {
    const int lineEnd = NextLineStart(B);
    int fTop = INT_MAX;
    for (int d = B; d < lineEnd; ++d) fTop = std::min(fTop, DrawItems[d]->Top);
    int G = -1;
    for (int d = B - 1; d > E; --d) {
      if (auto* f = dynamic_cast<const TRVFloatingDrawLineInfo*>(DrawItems[d]))
        if (AtEnd ? f->FloatBottom() >= pageBottom + 1 : f->FloatBottom() > fTop) G = d;
      if (IsDrawItemFromNewLine(d) && !DrawItems[d]->FloatingAboveUsed) break;
    }
    if (G >= 0 && G < B) {
      AtEnd = false;
      B = G;
    }
  }
  // At least one line a page.
  if (!AtEnd && (c.StartAt <= 0 || !AllowsEmptyFirstPart())) {
    if (B <= S) B = NextLineStart(B);
    if (B < i0 && !IsDrawItemParaStart(B)) {
      // The paragraph begun on the page stays whole on it: the break moves
      // to the next paragraph's start (not to the draw item before it, which
      // would cut that paragraph's last line in two).
      for (int P = B + 1; P <= i0 && P < n; ++P)
        if (IsDrawItemParaStart(P)) {
          B = P;
          break;
        }
    }
  }
  if (B != i0) {
    for (int x = k0; x >= B && x >= 0; --x)
      if (auto* m = dynamic_cast<TRVMultiDrawItemInfo*>(DrawItems[x])) {
        int released = 0;
        m->ResetPages(c.Footnotes, released, c.FootnotesChangeHeight);
      }
  }
  if (B < n && (B != i0 || !MultiItem)) {
    const int newStartY = LineTop(B, c.sad);
    TRVPageInfo& page = Pages->Add();
    page.StartDrawItemNo = B;
    page.StartY = newStartY;
    c.NewPage = true;
    c.StartAt = GetNextPageStartAt();
    FinishPage(c.C - 1, LineBottom(B - 1, c.sad));
    c.StartY = newStartY;
    c.Splitting = false;
    if (MultiItem) {
      if (auto* m = dynamic_cast<TRVMultiDrawItemInfo*>(DrawItems[i0])) m->PartsList.clear();
      NotifyFormatting(c.C, rvpsProceeding);
    }
  }
  c.i = B;
  return B != i0;
}

void TCustomMultiPagePtblRVData::FormatNextPage(int& i, int& StartAt, int& StartY, int& Y, bool& Splitting,
                                                int& MaxHeight, TRVFootnoteRefList*& FootnoteRVDataList,
                                                bool FootnotesChangeHeight) {
  const int n = DrawItems.Count();
  if (n == 0) return;
  Cursor c{i, StartAt, StartY, Y, Splitting, MaxHeight, FootnoteRVDataList, FootnotesChangeHeight, 0, false, false, {}};
  c.IgnoreBreaks = IgnorePageBreaks();
  if (gdi::Canvas* canvas = GetCanvas()) InitScreenAndDeviceRecord(c.sad, *canvas);
  else c.sad = TRVScreenAndDevice{96, 96, 96, 96, 0, 0};
  if (Pages->Count() == 0) {
    Pages->Add();
    StartY = 0;
    i = 0;
    StartAt = GetFirstPageStartAt();
    Splitting = false;
  }
  c.C = Pages->Count();
  auto pageStartsAt = [&](int d) { return (*Pages)[c.C - 1].StartDrawItemNo == d; };

  if (Splitting) {
    Y += MaxHeight;
    auto* q = dynamic_cast<TRVMultiDrawItemInfo*>(DrawItems[i]);
    if (!q) {
      Splitting = false;
    } else {
      const int sb = SpaceBefore(i, c.sad), sa = SpaceAfter(i, c.sad);
      const bool first = pageStartsAt(i);
      if (q->SplitAt(Y, c.sad, first, FootnoteRVDataList, MaxHeight, FootnotesChangeHeight, c.IgnoreBreaks)) {
        const int parts = static_cast<int>(q->PartsList.size());
        const int secondLast = parts >= 2 ? q->PartsList[static_cast<size_t>(parts - 2)]->Height : 0;
        TRVPageInfo& next = Pages->Add();
        next.StartDrawItemNo = i;
        next.StartY = q->Top - sb;
        next.StartPart = parts;
        TRVPageInfo& cur = (*Pages)[c.C - 1];
        if (first) {
          cur.StartY2 = q->Top + q->Height - secondLast - sb;
          cur.DocumentHeight = sb + secondLast + sa;
        } else {
          FinishPage(c.C - 1, sb + secondLast + q->Top + sa);
        }
        NotifyFormatting(c.C, rvpsProceeding);
        StartAt = GetNextPageStartAt();
        StartY = 0;
        Y = StartY + next.StartY - StartAt - q->Top - sa;
        return;
      }
      if (first && !q->PartsList.empty()) {
        StartY = q->Top + q->Height - q->PartsList.back()->Height - sb;
        (*Pages)[c.C - 1].StartY2 = StartY;
      }
      ++i;
      Splitting = false;
    }
  }

  while (i < n) {
    TRVDrawLineInfo* q = DrawItems[i];
    const bool forced = i > 0 && DrawItems[i - 1]->ItemNo != q->ItemNo && !c.IgnoreBreaks &&
                        GetItem(q->ItemNo)->PageBreakBefore() && !pageStartsAt(i);
    if (auto* m = dynamic_cast<TRVMultiDrawItemInfo*>(q); m && m->InitSplit(c.sad, c.IgnoreBreaks)) {
      const int sb = SpaceBefore(i, c.sad), sa = SpaceAfter(i, c.sad);
      if (pageStartsAt(i)) {
        (*Pages)[c.C - 1].StartPart = 1;
        (*Pages)[c.C - 1].StartY = q->Top - sb;
      }
      Y = StartY + MaxHeight - StartAt - q->Top - sa;
      if (!forced && (pageStartsAt(i) || m->CanSplitFirst(Y, c.sad, false, FootnoteRVDataList != nullptr,
                                                          FootnotesChangeHeight, c.IgnoreBreaks))) {
        if (BreakStep(c, true, false, true, i)) return;
        Splitting = true;
        Y -= MaxHeight;
        FormatNextPage(i, StartAt, StartY, Y, Splitting, MaxHeight, FootnoteRVDataList, FootnotesChangeHeight);
        return;
      }
      if (!forced && BreakStep(c, true, false, false, i)) return;
      TRVPageInfo& next = Pages->Add();
      next.StartDrawItemNo = i;
      next.StartY = q->Top - sb;
      next.StartPart = 1;
      FinishPage(c.C - 1, LineBottom(i - 1, c.sad));
      NotifyFormatting(c.C, rvpsProceeding);
      StartY = 0;
      StartAt = GetNextPageStartAt();
      Y = StartY - StartAt + next.StartY - q->Top - sa;
      Splitting = true;
      return;
    }
    Y = Bottom(i);
    // Every line of a paragraph leaves room for the paragraph's space after.
    if (!forced) Y += SpaceAfter(i, c.sad);
    if (forced || int64_t{Y} > int64_t{StartY} + MaxHeight - StartAt) {
      BreakStep(c, false, true, false, i);
      break;
    }
    ++i;
  }
  if (!c.NewPage) {
    BreakStep(c, false, false, true, -1);
    const int bottom = LineBottom(i - 1, c.sad);
    FinishPage(c.C - 1, bottom);
    const TRVPageInfo& p = (*Pages)[c.C - 1];
    SetEndAt(bottom - (p.StartPart > 0 ? p.StartY2 : p.StartY));
    AdjustEndAt(c.C);
    NotifyFormatting(c.C, rvpsProceeding);
  }
}

bool TCustomMultiPagePtblRVData::CanPlaceFirstPageHere(int& Height, bool ParentIsFirstItemOnPage,
                                                       const TRVScreenAndDevice& sad, bool ThisPageHasFootnotes,
                                                       bool FootnotesChangeHeight) {
  (void)ParentIsFirstItemOnPage;
  (void)ThisPageHasFootnotes;
  (void)FootnotesChangeHeight;
  const int n = DrawItems.Count();
  if (n == 0) return true;
  const bool together = KeepTogether() || IsLineOrderReversed();
  int paraD = 0;
  int sa = SpaceAfter(0, sad);
  auto canSplitHere = [&](int d) {
    auto* m = dynamic_cast<TRVMultiDrawItemInfo*>(DrawItems[d]);
    if (!m || IsLineOrderReversed() || !m->InitSplit(sad, IgnorePageBreaks())) return false;
    const bool ok = m->CanSplitFirst(Height - m->GetExtraSpaceBelow() - m->Top - sa, sad, false, false,
                                     FootnotesChangeHeight, IgnorePageBreaks());
    m->PartsList.clear();
    return ok;
  };
  auto fits = [&](int d) {
    if (Bottom(d) + sa >= Height) return false;
    if (auto* f = dynamic_cast<const TRVFloatingDrawLineInfo*>(DrawItems[d]))
      if (f->FloatBottom() >= Height) return false;
    return true;
  };
  if (canSplitHere(0)) return true;
  if (!fits(0)) return false;
  int lines = 0;
  for (int k = 1; k < n; ++k) {
    if (IsDrawItemFromNewLine(k)) {
      if (IsDrawItemParaStart(k)) {
        if ((!together && !ParaHas(paraD, rvpaoKeepWithNext)) ||
            (!IgnorePageBreaks() && GetItem(DrawItems[k]->ItemNo)->PageBreakBefore()))
          return true;
        paraD = k;
        sa = SpaceAfter(k, sad);
      } else if (!together && !ParaHas(paraD, rvpaoKeepLinesTogether) && !ParaHas(paraD, rvpaoKeepWithNext) &&
                 (!ParaHas(paraD, rvpaoWidowOrphanControl) || lines != 0)) {
        return true;
      }
      ++lines;
    }
    if (canSplitHere(k)) return true;
    if (!fits(k)) return false;
  }
  return true;
}

void TCustomMultiPagePtblRVData::GetDrawItemsRange(int PageNo, int& StartNo, int& EndNo, int& Part) {
  if (Pages->Count() == 0) return TCustomPrintableRVData::GetDrawItemsRange(PageNo, StartNo, EndNo, Part);
  if (PageNo < 1 || PageNo > Pages->Count()) {
    StartNo = EndNo = Part = -1;
    return;
  }
  const TRVPageInfo& p = (*Pages)[PageNo - 1];
  StartNo = p.StartDrawItemNo;
  Part = p.StartPart - 1;
  if (PageNo == Pages->Count()) {
    EndNo = DrawItems.Count() - 1;
  } else {
    const TRVPageInfo& next = (*Pages)[PageNo];
    EndNo = next.StartDrawItemNo - 1;
    if (next.StartPart > 1) ++EndNo;
  }
}

void TCustomMultiPagePtblRVData::PostFormat(int GlobalPageNo) {
  if (Pages->Count() == 0) return TCustomPrintableRVData::PostFormat(GlobalPageNo);
  TCustomRVPrint* print = GetRVPrint();
  if (!print) return;
  for (int n = 1; n <= Pages->Count(); ++n)
    AdjustPageItemsPrintingWidth(n, print->GetDispPageNo(GlobalPageNo + n - 1), print->PagesCount());
}

int TCustomMultiPagePtblRVData::GetPageStartY(int PageNo, int) {
  return PageNo >= 1 && PageNo <= Pages->Count() ? (*Pages)[PageNo - 1].StartY : 0;
}

int TCustomMultiPagePtblRVData::GetPageStartY2(int PageNo, int) {
  return PageNo >= 1 && PageNo <= Pages->Count() ? (*Pages)[PageNo - 1].StartY2 : 0;
}

bool TCustomMultiPagePtblRVData::PageExists(int PageNo) {
  return Pages->Count() > 0 ? PageNo <= Pages->Count() : PageNo < 2;
}

bool TCustomMultiPagePtblRVData::GetPageNo(TCustomRVData* RVData, int ItemNo, int OffsetInItem,
                                           TCustomRVData* PrintSourceRVData, int& PageNo, int& LocalPageNo,
                                           int& LocalPageCount, TCustomRVData*& PtRVData) {
  PtRVData = this;
  LocalPageCount = 1;
  if (RVData != this && RVData != PrintSourceRVData) {
    // A position inside a split item: the item knows its part.
    for (int d = 0; d < DrawItems.Count(); ++d) {
      auto* m = dynamic_cast<TRVMultiDrawItemInfo*>(DrawItems[d]);
      int partNo = -1;
      if (!m || !m->GetPartNo(RVData, ItemNo, OffsetInItem, partNo, LocalPageNo, LocalPageCount, PtRVData))
        continue;
      partNo = std::max(partNo, 0);
      PageNo = Pages->Count();
      for (int p = 0; p < Pages->Count(); ++p) {
        const TRVPageInfo& page = (*Pages)[p];
        if (page.StartDrawItemNo == d) {
          PageNo = m->PartsList.empty() ? p + 1 : p + partNo - page.StartPart + 2;
          break;
        }
        if (page.StartDrawItemNo > d) {
          PageNo = p;
          break;
        }
      }
      return true;
    }
    return false;
  }
  if (Pages->Count() == 0) {
    PageNo = LocalPageNo = 1;
    return true;
  }
  int found = -1;
  for (int p = 0; p < Pages->Count(); ++p) {
    const int d = (*Pages)[p].StartDrawItemNo;
    if (d >= DrawItems.Count()) break;
    const int item = DrawItems[d]->ItemNo;
    if (item < ItemNo || (item == ItemNo && PageStartOffs(d) <= OffsetInItem)) found = p;
    else break;
  }
  if (found < 0) return false;
  PageNo = LocalPageNo = found + 1;
  return true;
}

void TCustomMultiPagePtblRVData::GetFirstItemOnPageEx(int PageNo, int& ItemNo, int& OffsetInItem, int& ExtraData) {
  ItemNo = OffsetInItem = ExtraData = -1;
  if (PageNo < 1 || PageNo > Pages->Count()) return;
  const int d = (*Pages)[PageNo - 1].StartDrawItemNo;
  if (d >= DrawItems.Count()) return;
  ItemNo = DrawItems[d]->ItemNo;
  OffsetInItem = PageStartOffs(d);
}

int TCustomMultiPagePtblRVData::PageStartOffs(int d) const {
  // A text run may begin inside its item: its own first character.
  return GetItem(DrawItems[d]->ItemNo)->StyleNo >= 0 ? DrawItems[d]->Offs : GetOffsBeforeDrawItem(d);
}

bool TCustomMultiPagePtblRVData::IsComplexSoftPageBreak(int) { return false; }

// --- the print component's document ---

TCustomMainPtblRVData::TCustomMainPtblRVData(TCustomDuvoZare* Control) : TCustomMultiPagePtblRVData(Control) {}

TColor TCustomMainPtblRVData::GetColor() { return Transparent ? clNone : TCustomMultiPagePtblRVData::GetColor(); }
bool TCustomMainPtblRVData::IgnorePageBreaks() { return GetRVPrint() && GetRVPrint()->IgnorePageBreaks; }

void TCustomMainPtblRVData::GetPrintableItemsRange(int& MinItemNo, int& MaxItemNo) {
  TCustomRVPrint* print = GetRVPrint();
  MinItemNo = print ? print->MinPrintedItemNo : 0;
  MaxItemNo = print ? print->MaxPrintedItemNo : -1;
  if (MaxItemNo < 0) MaxItemNo = ItemCount() - 1;
}

int TCustomMainPtblRVData::GetFirstPageStartAt() { return GetRVPrint() ? GetRVPrint()->StartAt : 0; }
void TCustomMainPtblRVData::SetEndAt(int Value) {
  if (GetRVPrint()) GetRVPrint()->EndAt = Value;
}
void TCustomMainPtblRVData::AdjustEndAt(int PageCount) {
  if (PageCount == 1 && GetRVPrint()) GetRVPrint()->EndAt += GetRVPrint()->StartAt;
}

int TCustomMainPtblRVData::GetPageStartY(int PageNo, int GlobalPageNo) {
  int y = TCustomMultiPagePtblRVData::GetPageStartY(PageNo, GlobalPageNo) -
          (GetTmpMForPage(GlobalPageNo).top + TmpTMPix);
  if (PageNo == 1 && GetRVPrint()) y -= GetRVPrint()->StartAt;
  return y;
}

int TCustomMainPtblRVData::GetPageStartY2(int PageNo, int GlobalPageNo) {
  int y = TCustomMultiPagePtblRVData::GetPageStartY2(PageNo, GlobalPageNo) -
          (GetTmpMForPage(GlobalPageNo).top + TmpTMPix);
  if (PageNo == 1 && GetRVPrint()) y -= GetRVPrint()->StartAt;
  return y;
}

void TCustomMainPtblRVData::PreparePrinterResolution() {
  InitScreenAndDevice(PrnSad, *PrinterCanvas, Sheet().GraphicInterface());
  TmpTMPix = ScreenToDeviceY(FTopMarginPix, PrnSad);
  TmpBMPix = ScreenToDeviceY(FBottomMarginPix, PrnSad);
}

void TCustomMainPtblRVData::CheckPageNo(int PageNo) {
  if (PageNo <= 0 || PageNo > Pages->Count())
    throw EDuvoZareError(u"Invalid page number is specified for printing");
}

void TCustomMainPtblRVData::DrawPage(int PageNo, int GlobalPageNo, gdi::Canvas& Canvas, bool Preview,
                                     bool Correction) {
  if (PageNo > 0) TCustomMultiPagePtblRVData::DrawPage(PageNo, GlobalPageNo, Canvas, Preview, Correction);
}

void TCustomMainPtblRVData::StoreMargins() {
  FTopMarginPix = FDuvoZare->TopMargin;
  FBottomMarginPix = FDuvoZare->BottomMargin;
  FDuvoZare->TopMargin = FDuvoZare->BottomMargin = 0;
}

void TCustomMainPtblRVData::RestoreMargins() {
  FDuvoZare->TopMargin = FTopMarginPix;
  FDuvoZare->BottomMargin = FBottomMarginPix;
}

}  // namespace richtext
