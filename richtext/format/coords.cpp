// Positions in a formatted document: rotation between document and screen,
// item and draw-item positions, searches over draw items by Y, line bounds,
// the selection's bounds and the draw item under a point.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "richtext/format/formatted_data.h"
#include "richtext/format/graphic_interface.h"

namespace richtext {

// --- rotation ---

namespace {

// The shift of centred content; the same rounding both ways so that a
// conversion and its inverse meet again when the difference is odd.
int Half(int v) { return (v + 1) / 2; }

}  // namespace

void TCustomRVFormattedData::RotateCoordsFromDocToScreen(int& X, int& Y, TRVTransformBase Base) {
  int W = GetWidth(), H = GetHeight();
  if (Base != rvtrbRoot) GetPrerotatedSize(W, H);
  const int DH = DocumentHeight;
  const TRVVerticalAlign va = GetVerticalAlign();
  switch (GetRotation()) {
    case rvrot90: {
      const int x = W - Y;
      Y = X;
      X = x;
      if (va == rvveraMiddle) X -= Half(W - DH);
      else if (va == rvveraBottom) X += DH - W;
      break;
    }
    case rvrot180:
      X = W - X;
      Y = H - Y;
      if (va == rvveraMiddle) Y -= Half(H - DH);
      else if (va == rvveraBottom) Y += DH - H;
      break;
    case rvrot270: {
      const int x = Y;
      Y = H - X;
      X = x;
      if (va == rvveraMiddle) X += Half(W - DH);
      else if (va == rvveraBottom) X += W - DH;
      break;
    }
    case rvrotNone:
      if (va == rvveraMiddle) Y += Half(H - DH);
      else if (va == rvveraBottom) Y += H - DH;
      break;
  }
  // Sub-documents inside parents arrive with the table cells; a document
  // here has no parent to convert further in.
}

void TCustomRVFormattedData::RotateRectFromDocToScreen(gdi::Rect& R, TRVTransformBase Base) {
  RotateCoordsFromDocToScreen(R.left, R.top, Base);
  RotateCoordsFromDocToScreen(R.right, R.bottom, Base);
  if (R.left > R.right) std::swap(R.left, R.right);
  if (R.top > R.bottom) std::swap(R.top, R.bottom);
}

void TCustomRVFormattedData::RotateCoordsFromScreenToDoc(int& X, int& Y, bool AlwaysLocal, bool ParentInplace) {
  int W = GetWidth(), H = GetHeight();
  TRVVerticalAlign va = GetVerticalAlign();
  const TRVDocRotation rot = GetRotation();
  if (AlwaysLocal) {
    GetPrerotatedSize(W, H);
  } else if (ParentInplace) {
    va = rvveraTop;
  } else if (rot == rvrotNone && GetParentData()) {
    return;
  }
  const int DH = DocumentHeight;
  switch (rot) {
    case rvrot90: {
      if (va == rvveraMiddle) X += Half(W - DH);
      else if (va == rvveraBottom) X += W - DH;
      const int x = Y;
      Y = W - X;
      X = x;
      break;
    }
    case rvrot180:
      if (va == rvveraMiddle) Y += Half(H - DH);
      else if (va == rvveraBottom) Y += H - DH;
      X = W - X;
      Y = H - Y;
      break;
    case rvrot270: {
      if (va == rvveraMiddle) X -= Half(W - DH);
      else if (va == rvveraBottom) X += DH - W;
      const int x = H - Y;
      Y = X;
      X = x;
      break;
    }
    case rvrotNone:
      if (va == rvveraMiddle) Y -= Half(H - DH);
      else if (va == rvveraBottom) Y -= H - DH;
      break;
  }
}

// --- item and draw-item positions ---

int TCustomRVFormattedData::FindDrawItemByItem(int ItemNo) const {
  if (ItemNo < 0) return -1;
  for (int i = 0; i < DrawItems.Count(); ++i)
    if (DrawItems[i]->ItemNo == ItemNo) return i;
  return -1;
}

void TCustomRVFormattedData::Item2DrawItem(int ItemNo, int ItemOffs, int& DrawItemNo, int& DrawItemOffs,
                                           int PosIfHidden) {
  DrawItemNo = -1;
  DrawItemOffs = 0;
  if (ItemNo < 0 || ItemNo >= ItemCount() || DrawItems.Count() == 0) return;
  auto firstDI = [&](int item) {
    const int d = GetItem(item)->DrawItemNo;
    if (d >= 0 && d < DrawItems.Count() && DrawItems[d]->ItemNo == item) return d;
    return FindDrawItemByItem(item);
  };
  int d = firstDI(ItemNo);
  if (d < 0) {
    if (PosIfHidden == 0) return;
    int prev = ItemNo - 1, next = ItemNo + 1;
    while (prev >= 0 && firstDI(prev) < 0) --prev;
    while (next < ItemCount() && firstDI(next) < 0) ++next;
    const bool hasPrev = prev >= 0, hasNext = next < ItemCount();
    const bool toPrev = PosIfHidden == 1 ? hasPrev : !hasNext;
    if (!hasPrev && !hasNext) return;
    if (toPrev) {
      ItemNo = prev;
      ItemOffs = GetOffsAfterItem(prev);
    } else {
      ItemNo = next;
      ItemOffs = GetOffsBeforeItem(next);
    }
    d = firstDI(ItemNo);
  }
  if (GetItem(ItemNo)->StyleNo < 0) {
    DrawItemNo = d;
    DrawItemOffs = ItemOffs - DrawItems[d]->Offs;
    return;
  }
  const int last = DrawItems.Count() - 1;
  while (d < last) {
    const TRVDrawLineInfo* r = DrawItems[d];
    const TRVDrawLineInfo* next = DrawItems[d + 1];
    if (next->ItemNo != ItemNo) break;
    if (next->Offs >= ItemOffs && r->Offs + r->Length >= ItemOffs) break;
    ++d;
  }
  const TRVDrawLineInfo* r = DrawItems[d];
  DrawItemNo = d;
  DrawItemOffs = ItemOffs - r->Offs + 1;
  if (DrawItemOffs > r->Length + 1) {
    // In the gap a wrap left after the run (a cut space).
    if (d < last && DrawItems[d + 1]->ItemNo == ItemNo) {
      DrawItemOffs = GetOffsAfterDrawItem(d);
    } else if (d < last) {
      DrawItemNo = d + 1;
      DrawItemOffs = GetOffsBeforeDrawItem(d + 1);
    } else {
      DrawItemOffs = GetOffsAfterDrawItem(d);
    }
  } else if (DrawItemOffs < 1) {
    DrawItemOffs = 1;
  }
}

void TCustomRVFormattedData::Item2FirstDrawItem(int ItemNo, int& DrawItemNo) {
  int offs = 0;
  Item2DrawItem(ItemNo, GetOffsBeforeItem(ItemNo), DrawItemNo, offs, 2);
}

void TCustomRVFormattedData::Item2LastDrawItem(int ItemNo, int& DrawItemNo) {
  int offs = 0;
  Item2DrawItem(ItemNo, GetOffsAfterItem(ItemNo), DrawItemNo, offs, 2);
}

int TCustomRVFormattedData::GetDrawItemNo(int BoundLine, int Option) const {
  const int n = DrawItems.Count();
  if (n == 0) return -1;
  if (DrawItems[0]->Top >= BoundLine) return 0;
  if (Option == 3 && DrawItems[n - 1]->Top < BoundLine) return n - 1;
  // The first draw item (from 1) at or below BoundLine; the last when none.
  int lo = 1, hi = n - 1;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (DrawItems[mid]->Top >= BoundLine) hi = mid;
    else lo = mid + 1;
  }
  int a = lo;
  if (Option == 1) {
    // One line of margin above: the last draw item of the line two lines up.
    auto lineStart = [&](int i) {
      while (i > 0 && !DrawItems[i]->FromNewLine) --i;
      return i;
    };
    a = lineStart(a);
    if (a > 0) a = lineStart(a - 1);
    if (a > 0) --a;
    return a;
  }
  while (a < n - 1 && DrawItems[a]->Top < BoundLine) ++a;
  return a;
}

int TCustomRVFormattedData::GetFirstItemVisible() {
  if (DrawItems.Count() == 0) return -1;
  const int d = std::min(GetDrawItemNo(GetVOffs(), 1), DrawItems.Count() - 1);
  return DrawItems[d]->ItemNo;
}

int TCustomRVFormattedData::GetLastItemVisible() {
  if (DrawItems.Count() == 0) return -1;
  return DrawItems[GetDrawItemNo(GetVOffs() + GetHeight(), 3)]->ItemNo;
}

void TCustomRVFormattedData::ShiftPosToTheNewLine(int& DItemNo, int& DOffs) const {
  if (DItemNo < 0 || DItemNo + 1 >= DrawItems.Count()) return;
  const TRVDrawLineInfo* d = DrawItems[DItemNo];
  const TRVDrawLineInfo* next = DrawItems[DItemNo + 1];
  if (DOffs == GetOffsAfterDrawItem(DItemNo) && GetItem(d->ItemNo)->StyleNo >= 0 && next->ItemNo == d->ItemNo &&
      next->Offs == d->Offs + d->Length) {
    ++DItemNo;
    DOffs = 1;
  }
}

// --- line bounds ---

int TCustomRVFormattedData::LineTopOf(int DItemNo) const {
  int top = 0, bottom = 0, first = 0, last = 0;
  GetLineVerticalBoundsOrigEx(DItemNo, top, bottom, first, last);
  return top;
}

void TCustomRVFormattedData::LineBounds(int DItemNo, int64_t& Top, int64_t& Bottom) const {
  bool any = false;
  for (int j = DItemNo; j < DrawItems.Count() && (j == DItemNo || !DrawItems[j]->FromNewLine); ++j) {
    const TRVDrawLineInfo* e = DrawItems[j];
    const int64_t t = e->Top, b = int64_t{e->Top} + e->Height + e->GetExtraSpaceBelow();
    Top = any ? std::min(Top, t) : t;
    Bottom = any ? std::max(Bottom, b) : b;
    any = true;
  }
}

void TCustomRVFormattedData::GetLineVerticalBoundsOrig(int FirstDrawItemNo, int& LineTopY, int& LineBottomY,
                                                       int& LastDrawItemNo) const {
  int64_t t = 0, b = 0;
  LineBounds(FirstDrawItemNo, t, b);
  LineTopY = int(t);
  LineBottomY = int(std::min<int64_t>(b, INT32_MAX));
  LastDrawItemNo = FirstDrawItemNo;
  while (LastDrawItemNo + 1 < DrawItems.Count() && !DrawItems[LastDrawItemNo + 1]->FromNewLine) ++LastDrawItemNo;
}

void TCustomRVFormattedData::GetLineVerticalBoundsOrigEx(int DrawItemNo, int& LineTopY, int& LineBottomY,
                                                         int& FirstDrawItemNo, int& LastDrawItemNo) const {
  FirstDrawItemNo = DrawItemNo;
  while (FirstDrawItemNo > 0 && !DrawItems[FirstDrawItemNo]->FromNewLine) --FirstDrawItemNo;
  GetLineVerticalBoundsOrig(FirstDrawItemNo, LineTopY, LineBottomY, LastDrawItemNo);
}

// --- selection bounds ---

void TCustomRVFormattedData::GetSelBounds(int& StartNo, int& EndNo, int& StartOffs, int& EndOffs,
                                          bool Normalize) const {
  StartNo = FSelStartNo;
  EndNo = FSelEndNo;
  StartOffs = FSelStartOffs;
  EndOffs = FSelEndOffs;
  if (Normalize && (StartNo > EndNo || (StartNo == EndNo && StartOffs > EndOffs))) {
    std::swap(StartNo, EndNo);
    std::swap(StartOffs, EndOffs);
  }
}

void TCustomRVFormattedData::StoreSelBounds(int& StartNo, int& EndNo, int& StartOffs, int& EndOffs,
                                            bool Normalize) const {
  int sn, en, so, eo;
  GetSelBounds(sn, en, so, eo, Normalize);
  DrawItem2Item(sn, so, StartNo, StartOffs);
  DrawItem2Item(en, eo, EndNo, EndOffs);
}

void TCustomRVFormattedData::RestoreSelBounds(int StartNo, int EndNo, int StartOffs, int EndOffs,
                                              bool PreferLineBeginning) {
  Item2DrawItem(StartNo, StartOffs, FSelStartNo, FSelStartOffs, 2);
  Item2DrawItem(EndNo, EndOffs, FSelEndNo, FSelEndOffs, 2);
  if (PreferLineBeginning) {
    ShiftPosToTheNewLine(FSelStartNo, FSelStartOffs);
    ShiftPosToTheNewLine(FSelEndNo, FSelEndOffs);
  }
}

bool TCustomRVFormattedData::SelectionExists() const {
  if (FSelStartNo < 0 || FSelEndNo < 0) return false;
  return FSelStartNo != FSelEndNo || FSelStartOffs != FSelEndOffs;
}

void TCustomRVFormattedData::Deselect(TCustomRVItemInfo* NewPartiallySelected, bool MakeEvent) {
  (void)MakeEvent;  // selection-change reports belong to the control
  if (deselecting_) return;
  deselecting_ = true;
  State &= ~(StateBit(rvstMakingSelection) | StateBit(rvstLineSelection) | StateBit(rvstCompletelySelected));
  FSelStartNo = FSelEndNo = -1;
  FSelStartOffs = FSelEndOffs = 0;
  if (FocusedItemNo >= 0 && FocusedItemNo < ItemCount()) GetItem(FocusedItemNo)->ClearFocus();
  FocusedItemNo = -1;
  PartiallySelectedItem = NewPartiallySelected;
  deselecting_ = false;
}

void TCustomRVFormattedData::SelectAll() {
  if (ItemCount() == 0 || DrawItems.Count() == 0) return;
  PartiallySelectedItem = nullptr;
  FSelStartNo = 0;
  FSelStartOffs = GetOffsBeforeDrawItem(0);
  FSelEndNo = DrawItems.Count() - 1;
  FSelEndOffs = GetOffsAfterDrawItem(FSelEndNo);
}

// --- word selection bookkeeping ---

void TRVSelectingInfo::InitE(TRVSelectingState ASWordState) {
  DrawItemENo = DrawItemSNo;
  DrawItemEOffs = DrawItemSOffs;
  DrawItemEWordOffs1 = DrawItemSWordOffs1;
  DrawItemEWordOffs2 = DrawItemSWordOffs2;
  if (ASWordState == rvsesParaMode) {
    SWordState = EWordState = rvsesParaMode;
  } else {
    SWordState = ASWordState;
    EWordState = rvsesInWord;
  }
}

bool TRVSelectingInfo::IsInSWord(int ADrawItemNo, int ADrawItemOffs) const {
  return ADrawItemNo == DrawItemSNo && ADrawItemOffs >= DrawItemSWordOffs1 && ADrawItemOffs <= DrawItemSWordOffs2;
}

bool TRVSelectingInfo::IsBelowSWord(int ADrawItemNo, int ADrawItemOffs) const {
  return ADrawItemNo > DrawItemSNo || (ADrawItemNo == DrawItemSNo && ADrawItemOffs > DrawItemSWordOffs2);
}

bool TRVSelectingInfo::IsAboveSWord(int ADrawItemNo, int ADrawItemOffs) const {
  return ADrawItemNo < DrawItemSNo || (ADrawItemNo == DrawItemSNo && ADrawItemOffs < DrawItemSWordOffs1);
}

bool TRVSelectingInfo::AreWordsEqual() const {
  return DrawItemSNo == DrawItemENo && DrawItemSWordOffs1 == DrawItemEWordOffs1 &&
         DrawItemSWordOffs2 == DrawItemEWordOffs2;
}

bool TRVSelectingInfo::IsEWord(int ADrawItemNo, int ADrawItemWordOffs1, int ADrawItemWordOffs2) const {
  return ADrawItemNo == DrawItemENo && ADrawItemWordOffs1 == DrawItemEWordOffs1 &&
         ADrawItemWordOffs2 == DrawItemEWordOffs2;
}

bool TRVSelectingInfo::IsEFreeStateNeeded(int ADrawItemNo, int ADrawItemOffs) const {
  const bool beforeE = ADrawItemNo < DrawItemENo || (ADrawItemNo == DrawItemENo && ADrawItemOffs < DrawItemEOffs);
  const bool afterE = ADrawItemNo > DrawItemENo || (ADrawItemNo == DrawItemENo && ADrawItemOffs > DrawItemEOffs);
  return (IsAboveSWord(ADrawItemNo, ADrawItemOffs) && afterE) || (IsBelowSWord(ADrawItemNo, ADrawItemOffs) && beforeE);
}

// --- the draw item under a point ---

void TCustomRVFormattedData::FindDrawItemForSel(int X, int Y, int& No, int& Offs, bool FStrict, bool IgnoreFloating,
                                                bool XYAlreadyRotated, bool XYLocalRotation) {
  if (!XYAlreadyRotated) RotateCoordsFromScreenToDoc(X, Y, XYLocalRotation, false);
  No = -1;
  Offs = -1;
  const int n = DrawItems.Count();
  if (n == 0) return;
  // 2. The line.
  int found = 0;
  if (int64_t{Y} >= int64_t{DrawItems[0]->Top} + DrawItems[0]->Height) {
    int lo = 0, hi = n - 1;
    while (lo < hi) {
      const int mid = lo + (hi - lo + 1) / 2;
      if (DrawItems[mid]->Top - DrawItems[mid]->GetExtraSpaceAbove() <= Y) lo = mid;
      else hi = mid - 1;
    }
    found = lo;
  }
  int first = 0, last = 0, top = 0, bottom = 0;
  GetLineVerticalBoundsOrigEx(found, top, bottom, first, last);
  if (last + 1 < n) {
    int nf = 0, nl = 0, nt = 0, nb = 0;
    GetLineVerticalBoundsOrig(last + 1, nt, nb, nl);
    (void)nf;
    if (nt <= Y) {
      first = last + 1;
      last = nl;
    }
  }
  // 3. Floating boxes over the point.
  if (!IgnoreFloating) {
    for (int i = last; i >= 0; --i) {
      const auto* f = dynamic_cast<const TRVFloatingDrawLineInfo*>(DrawItems[i]);
      if (f && X >= f->FloatLeft && X <= f->FloatRight() && Y >= f->FloatTop && Y <= f->FloatBottom()) {
        No = i;
        Offs = 1;
        return;
      }
      if (DrawItems[i]->FromNewLine && DrawItems[i]->Top < Y && !DrawItems[i]->FloatingAboveUsed && i < first) break;
    }
  }
  // 4-5. The draw item, in visual order.
  std::vector<int> order(size_t(last - first + 1));
  std::iota(order.begin(), order.end(), first);
  const bool rtl = ParaIsRTL(GetVisibleItemParaNo(DrawItems[first]->ItemNo));
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return DrawItems[a]->Left < DrawItems[b]->Left; });
  int pick = -1;
  if (FStrict) {
    for (int i : order) {
      const TRVDrawLineInfo* d = DrawItems[i];
      if (X >= d->Left && int64_t{X} < int64_t{d->Left} + d->Width && Y >= d->Top - d->GetExtraSpaceAbove() &&
          int64_t{Y} <= int64_t{d->Top} + d->Height) {
        pick = i;
        break;
      }
    }
    if (pick < 0) return;
  } else if (X < DrawItems[order.front()]->Left) {
    pick = order.front();
  } else {
    pick = order.back();
    for (size_t k = 0; k + 1 < order.size(); ++k)
      if (X < DrawItems[order[k + 1]]->Left) {
        pick = order[k];
        break;
      }
  }
  (void)rtl;
  No = pick;
  const TRVDrawLineInfo* d = DrawItems[pick];
  const TCustomRVItemInfo* item = GetItem(d->ItemNo);
  // 6. The offset.
  if (item->StyleNo < 0) {
    Offs = int64_t{X} > int64_t{d->Left} + d->Width / 2 ? 1 : 0;
  } else {
    const std::u16string text = RunDisplayText(d->ItemNo, d->Offs, d->Length);
    if (text.empty()) {
      Offs = 1;
    } else {
      gdi::Canvas* canvas = GetFormatCanvasEx(GetCanvas());
      std::vector<int> pcp(text.size() + 1, 0);
      bool ok = false;
      if (canvas) {
        Sheet().ApplyStyle(*canvas, GetActualStyle(*item), rvbdUnspecified, true, true, nullptr, false, false,
                           UseVerticalFonts());
        ok = Sheet().GraphicInterface().GetCaretPositions(
            *canvas, text.data(), int(text.size()), d->GetSpaceCount(),
            d->Width - d->GetSpaceAtLeft() - d->GetTextWidth(), true, false, pcp.data(),
            d->GetLeftNoExpandIndex() - 1, d->GetRightNoExpandIndex() - 1);
      }
      if (!ok)
        for (size_t k = 0; k <= text.size(); ++k) pcp[k] = int(int64_t{d->Width} * int64_t(k) / int64_t(text.size()));
      int best = 0;
      int64_t bestDist = INT64_MAX;
      const int64_t base = int64_t{d->Left} + d->GetSpaceAtLeft();
      for (size_t k = 0; k < pcp.size(); ++k) {
        const int64_t pos = base + pcp[k];
        const int64_t dist = std::llabs(pos - X);
        if (dist < bestDist || (dist == bestDist && pos <= X)) {
          best = int(k);
          bestDist = dist;
        }
      }
      Offs = std::clamp(best + 1, 1, d->Length + 1);
    }
  }
  // 7. A list marker hands the caret to what follows it.
  if (!FStrict && item->StyleNo == rvsnListMarker && No + 1 < n) {
    ++No;
    Offs = GetOffsBeforeDrawItem(No);
  }
}

int TCustomRVFormattedData::FindDrawItemAtPos(int X, int Y) {
  const int n = DrawItems.Count();
  if (n == 0) return -1;
  // The last draw item whose top lies at or above Y, then back over
  // neighbours that still overlap, then forward at most two lines.
  int lo = 0, hi = n - 1;
  while (lo < hi) {
    const int mid = lo + (hi - lo + 1) / 2;
    if (DrawItems[mid]->Top - DrawItems[mid]->GetExtraSpaceAbove() <= Y) lo = mid;
    else hi = mid - 1;
  }
  int i = lo;
  while (i > 0 && int64_t{DrawItems[i - 1]->Top} + DrawItems[i - 1]->Height > Y) --i;
  int lines = 0;
  for (; i < n; ++i) {
    const TRVDrawLineInfo* d = DrawItems[i];
    if (d->FromNewLine && d->Top - d->GetExtraSpaceAbove() > Y && ++lines > 2) break;
    if (X >= d->Left && int64_t{X} < int64_t{d->Left} + d->Width && Y >= d->Top - d->GetExtraSpaceAbove() &&
        int64_t{Y} < int64_t{d->Top} + d->Height)
      return i;
  }
  for (int k = n - 1; k >= 0; --k) {
    const auto* f = dynamic_cast<const TRVFloatingDrawLineInfo*>(DrawItems[k]);
    if (f && X >= f->FloatLeft && X <= f->FloatRight() && Y >= f->FloatTop && Y <= f->FloatBottom()) return k;
  }
  return -1;
}

}  // namespace richtext
