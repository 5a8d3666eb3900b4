// The formatted document: its life cycle, the format entry, the layout
// stream, width changes after formatting and the tests over visible items
// and draw items.
#include "richtext/format/formatted_data.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/numbers.h"
#include "richtext/format/graphic_interface.h"
#include "richtext/import/raw_unicode.h"

namespace richtext {

int RVMaxFitMode = 0;
bool RVLastLineDetection = false;
int RVMinFloatingLineHeight = 5;
uint32_t RVVisibleSpecialCharacters = 0xFFFFFFFFu;
int RVFormattingPixelsPerInch = 0;

namespace {

void PutI32(rtl::Stream& s, int32_t v) {
  uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  s.WriteBuffer(b, 4);
}

int32_t GetI32(rtl::Stream& s) {
  uint8_t b[4];
  s.ReadBuffer(b, 4);
  return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

}  // namespace

TCustomRVFormattedData::TCustomRVFormattedData() = default;

TCustomRVFormattedData::~TCustomRVFormattedData() { DrawItems.Clear(); }

std::unique_ptr<TRVFontInfoCache> TCustomRVFormattedData::CreateFontInfoCache(gdi::Canvas* ACanvas,
                                                                              gdi::Canvas* AFormatCanvas) {
  TRVStyle* s = GetRVStyle();
  if (!s || !ACanvas) return nullptr;
  const bool customPPI = GetFlags() & FlagBit(rvflCanUseCustomPPI);
  if (GetOptions() & rvoFastFormatting)
    return std::make_unique<TRVFontInfoCacheFast>(this, s, AFormatCanvas ? AFormatCanvas : ACanvas, ACanvas,
                                                  customPPI);
  return std::make_unique<TRVFontInfoCacheLowResource>(this, s, AFormatCanvas ? AFormatCanvas : ACanvas, ACanvas,
                                                       customPPI);
}

TRVFontInfoCache* TCustomRVFormattedData::GetFontInfoCache(gdi::Canvas* ACanvas, gdi::Canvas* AFormatCanvas,
                                                           TCustomRVFormattedData* RVData) {
  auto* root = dynamic_cast<TCustomRVFormattedData*>(GetRootData());
  if (root && root != this) return root->GetFontInfoCache(ACanvas, AFormatCanvas, RVData);
  if (!FontInfoCache) FontInfoCache = CreateFontInfoCache(ACanvas, AFormatCanvas);
  return FontInfoCache.get();
}

gdi::Canvas* TCustomRVFormattedData::GetCanvas() {
  auto* root = dynamic_cast<TCustomRVFormattedData*>(GetRootData());
  return root && root != this ? root->GetCanvas() : nullptr;
}

gdi::Canvas* TCustomRVFormattedData::GetFormatCanvasEx(gdi::Canvas* DefCanvas) {
  auto* root = dynamic_cast<TCustomRVFormattedData*>(GetRootData());
  return root && root != this ? root->GetFormatCanvasEx(DefCanvas) : DefCanvas;
}

gdi::Canvas* TCustomRVFormattedData::GetFormatCanvas() {
  auto* root = dynamic_cast<TCustomRVFormattedData*>(GetRootData());
  TCustomRVFormattedData* r = root ? root : this;
  return r->GetFormatCanvasEx(GetCanvas());
}

void TCustomRVFormattedData::InitScreenAndDeviceRecord(TRVScreenAndDevice& sad, gdi::Canvas& Canvas) {
  if (RVFormattingPixelsPerInch > 0) {
    sad.ppixScreen = sad.ppiyScreen = sad.ppixDevice = sad.ppiyDevice = RVFormattingPixelsPerInch;
    return;
  }
  InitScreenAndDevice(sad, Canvas, Sheet().GraphicInterface());
}

void TCustomRVFormattedData::ClearTemporal() {
  DrawItems.Clear();
  LastJumpDIMovedAboveFirst = LastJumpDIMovedAboveLast = LastJumpDIDowned = -1;
  State &= ~(StateBit(rvstDrawHover) | StateBit(rvstMakingSelection) | StateBit(rvstLineSelection));
  nJmps = 0;
  LastDIMovedAbove = -1;
  FClickedDrawItemNo = -1;
  LastItemFormatted = -1;
  FSelStartNo = FSelEndNo = -1;
  FSelStartOffs = FSelEndOffs = 0;
  DocumentHeight = GetTopMargin() + GetBottomMargin();
}

void TCustomRVFormattedData::Clear() {
  const bool wasClearing = State & StateBit(rvstClearing);
  State |= StateBit(rvstClearing);
  try {
    ClearTemporal();
    TCustomRVData::Clear();
  } catch (...) {
    if (!wasClearing) State &= ~StateBit(rvstClearing);
    throw;
  }
  if (!wasClearing) State &= ~StateBit(rvstClearing);
}

void TCustomRVFormattedData::Normalize() {
  for (int i = ItemCount() - 1; i > 0; --i) {
    TCustomRVItemInfo* a = GetItem(i - 1);
    TCustomRVItemInfo* b = GetItem(i);
    if (!CanMergeItems(i, a, b, false, false)) continue;
    const bool ua = a->ItemOptions & ItemOpt(rvioUnicode), ub = b->ItemOptions & ItemOpt(rvioUnicode);
    if (ua != ub && !b->ItemText.empty()) {
      // The first is dropped: the second keeps the text kind it has.
      b->ItemOptions = static_cast<TRVItemOptions>(
          (b->ItemOptions & ~(ItemOpt(rvioSameAsPrev) | ItemOpt(rvioBR))) |
          (a->ItemOptions & (ItemOpt(rvioSameAsPrev) | ItemOpt(rvioBR))));
      DeleteItems(i - 1, 1);
    } else {
      SimpleConcate(i - 1, a, b);
    }
  }
}

bool TCustomRVFormattedData::ShowSpecialSoftHyphen() {
  return (GetOptions() & rvoShowSpecialCharacters) && !(State & StateBit(rvstNoSpecialCharacters)) &&
         (RVVisibleSpecialCharacters & 16);
}

std::u16string TCustomRVFormattedData::DisplayTextOf(int ItemNo) {
  const TCustomRVItemInfo* item = GetItem(ItemNo);
  const TFontInfo& f = Sheet().TextStyles().ItemOrInvalid(GetActualStyle(*item));
  const bool special = (GetOptions() & rvoShowSpecialCharacters) && !(State & StateBit(rvstNoSpecialCharacters));
  return PrepareDisplayTextSimple(GetItemTextW(ItemNo), f.AllCaps, false, special);
}

std::u16string TCustomRVFormattedData::RunText(int ItemNo, int Offs, int Len) {
  const TCustomRVItemInfo* item = GetItem(ItemNo);
  const std::string& raw = item->ItemText;
  const bool unicode = item->ItemOptions & ItemOpt(rvioUnicode);
  const size_t unit = unicode ? 2 : 1;
  const size_t from = std::min(raw.size(), size_t(std::max(0, Offs - 1)) * unit);
  const size_t len = std::min(raw.size() - from, size_t(std::max(0, Len)) * unit);
  return RawItemTextToString(std::string_view(raw).substr(from, len), unicode, GetItemCodePage(ItemNo));
}

std::u16string TCustomRVFormattedData::RunDisplayText(int ItemNo, int Offs, int Len) {
  const TCustomRVItemInfo* item = GetItem(ItemNo);
  const TFontInfo& f = Sheet().TextStyles().ItemOrInvalid(GetActualStyle(*item));
  const bool special = (GetOptions() & rvoShowSpecialCharacters) && !(State & StateBit(rvstNoSpecialCharacters));
  return PrepareDisplayTextSimple(RunText(ItemNo, Offs, Len), f.AllCaps, false, special);
}

bool TCustomRVFormattedData::Format_(bool OnlyResized, bool ForceFormat, bool NoScroll, int depth,
                                     gdi::Canvas* Canvas, bool OnlyTail, bool NoCaching, bool Reformatting,
                                     bool CallOnFormat, bool AbsRotation) {
  (void)NoScroll;
  (void)CallOnFormat;
  (void)AbsRotation;
  if (AlreadyFormatted) {
    AlreadyFormatted = false;
    return false;
  }
  if (depth > 1 || !GetRVStyle() || (State & StateBit(rvstSkipFormatting)) ||
      (OnlyTail && LastItemFormatted == ItemCount() - 1))
    return false;
  if (!Canvas) Canvas = GetFormatCanvas();
  if (!Canvas) return false;
  const TRVStates busy = StateBit(rvstSkipFormatting) | StateBit(rvstFormatting);
  const bool top = depth == 0;
  if (top) {
    State |= busy;
    if (GetFlags() & FlagBit(rvflRoot)) BeforeFormat();
  }
  // Nothing can be hidden without a hidden style or a hidden object: the
  // visibility tests need not look.
  mayHide_ = false;
  for (int i = 0; i < Sheet().TextStyles().Count() && !mayHide_; ++i)
    mayHide_ = Sheet().TextStyles()[i].Options & rvteoHidden;
  for (int i = 0; i < ItemCount() && !mayHide_; ++i) {
    const auto* nt = dynamic_cast<const TRVNonTextItemInfo*>(GetItem(i));
    mayHide_ = nt && nt->Hidden;
  }
  struct MayHide {
    bool& f;
    ~MayHide() { f = true; }
  } mayHideReset{mayHide_};
  bool rebuilt = false;
  TRVLineFormatState S;
  try {
    TRVScreenAndDevice sad;
    InitScreenAndDeviceRecord(sad, *Canvas);
    sad.LeftMargin = ScreenToDeviceX(GetLeftMargin(), sad);
    sad.RightMargin = ScreenToDeviceX(GetRightMargin(), sad);
    const int oldTextWidth = TextWidth, oldDocumentWidth = DocumentWidth;
    int first = OnlyTail ? LastItemFormatted + 1 : 0;
    const int margins = sad.LeftMargin + sad.RightMargin;
    DocumentWidth = GetWidthRot();
    DocumentWidth = std::max(GetWidthRot() - margins, CalculateMinDocWidthPlus(first, &sad, Canvas));
    const int minW = ScreenToDeviceX(GetMinTextWidth(), sad), maxW = ScreenToDeviceX(GetMaxTextWidth(), sad);
    DocumentWidth = std::max(DocumentWidth, minW);
    if (GetOptions() & rvoClientTextWidth) TextWidth = std::max(GetWidthRot() - margins, minW);
    else TextWidth = maxW < 1 ? DocumentWidth : std::min(maxW, DocumentWidth);
    const bool isRoot = GetFlags() & FlagBit(rvflRoot);
    if ((!OnlyResized && top) || TextWidth != oldTextWidth || (!isRoot && DocumentWidth != oldDocumentWidth) ||
        ForceFormat) {
      rebuilt = true;
      const int topMargin = ScreenToDeviceY(GetTopMargin(), sad);
      const int bottomMargin = ScreenToDeviceY(GetBottomMargin(), sad);
      int startY = topMargin;
      if (OnlyTail && LastItemFormatted >= 0) {
        const int lastPara = GetVisibleItemParaNo(LastItemFormatted);
        startY = DocumentHeight - bottomMargin -
                 Sheet().GetAsDevicePixelsY(Sheet().ParaStyles().ItemOrInvalid(lastPara).SpaceAfter(), &sad);
      } else {
        ClearTemporal();
        first = 0;
      }
      S.BaseLineY = startY;
      S.DrawItemIndex = DrawItems.Count();
      S.MaxLength = GetMaxLength();
      S.WordWrap = GetWordWrap();
      S.NoCaching = NoCaching;
      S.Reformatting = Reformatting;
      S.FontCache = GetFontInfoCache(Canvas, Canvas, this);
      if (first > 0) S.SkipFirstFinish = false;
      for (int i = first; i < ItemCount(); ++i) {
        TCustomRVItemInfo* item = GetItem(i);
        if (IsItemHidden(i)) {
          if (!SharedItems()) {
            item->DrawItemNo = -1;
            item->JumpID = -1;
            item->Hiding();
          }
          continue;
        }
        if (IsVisibleParaStart(i)) S.ParaFirstItem = i;
        if (GetActualStyle(*item) >= 0) {
          const std::u16string stored = GetItemTextW(i);
          const TFontInfo& f = Sheet().TextStyles().ItemOrInvalid(GetActualStyle(*item));
          const bool plain = !f.AllCaps && std::none_of(stored.begin(), stored.end(), [](char16_t c) {
            return c == 0x00AD || c == 0x2011;
          });
          storedText_ = &stored;
          struct Reset {
            const std::u16string*& p;
            ~Reset() { p = nullptr; }
          } reset{storedText_};
          FormatItem(plain ? stored : DisplayTextOf(i), item->ItemText, S, sad, *Canvas, i,
                     static_cast<int>(stored.size()));
        } else {
          FormatItem(std::u16string(), std::string(), S, sad, *Canvas, i, 0);
        }
      }
      CompletePendingTab(S);
      int extra = 0;
      FinishLine(sad, !(State & StateBit(rvstLastParaAborted)), S, extra);
      S.BaseLineY += extra;
      auto* root = dynamic_cast<TCustomRVFormattedData*>(GetRootData());
      if (!root || root == this) DestroyFontInfoCache(FontInfoCache);
      if (DrawItems.Count() > 0) {
        const int last = GetLastVisibleItemNo();
        const int spaceAfter =
            last < 0 ? 0
                     : Sheet().GetAsDevicePixelsY(
                           Sheet().ParaStyles().ItemOrInvalid(GetVisibleItemParaNo(last)).SpaceAfter(), &sad);
        DocumentHeight = bottomMargin + S.BaseLineY + S.PendingBelow + spaceAfter;
        // A floating box may reach below the last line.
        if (S.Floats)
          DocumentHeight = static_cast<int>(std::clamp<int64_t>(
              std::max<int64_t>(DocumentHeight, S.Floats->GetFloatBottom() + bottomMargin), 0, 1 << 30));
      } else {
        DocumentHeight = topMargin + bottomMargin;
      }
      AdjustVScrollUnits();
    }
    const int oldWidth = GetWidth(), oldHeight = GetHeight();
    AlreadyFormatted = true;
    SetDocumentAreaSize(sad.LeftMargin + DocumentWidth + sad.RightMargin, DocumentHeight, true, true);
    AlreadyFormatted = false;
    if (GetWidth() != oldWidth || GetHeight() != oldHeight) {
      State &= ~busy;
      try {
        Format_(OnlyResized, false, false, depth + 1, Canvas, false, NoCaching, Reformatting, false, AbsRotation);
      } catch (...) {
        State |= busy;
        throw;
      }
      State |= busy;
    }
  } catch (...) {
    if (top) {
      State &= ~busy;
      LastItemFormatted = ItemCount() - 1;
      FontInfoCache.reset();
    }
    throw;
  }
  if (top) {
    State &= ~busy;
    LastItemFormatted = ItemCount() - 1;
  }
  return rebuilt;
}

void TCustomRVFormattedData::SaveFormattingToStream(rtl::Stream& Stream) {
  PutI32(Stream, LastItemFormatted);
  PutI32(Stream, DocumentWidth);
  PutI32(Stream, DocumentHeight);
  PutI32(Stream, TextWidth);
  DrawItems.SaveToStream(Stream, Items());
}

void TCustomRVFormattedData::LoadFormattingFromStream(rtl::Stream& Stream) {
  LastItemFormatted = GetI32(Stream);
  DocumentWidth = GetI32(Stream);
  DocumentHeight = GetI32(Stream);
  TextWidth = GetI32(Stream);
  DrawItems.LoadFromStream(Stream, Items());
  // A layout made for other items is worth nothing: it must name ours only.
  if (LastItemFormatted >= ItemCount()) LastItemFormatted = ItemCount() - 1;
}

std::unique_ptr<TRVDrawLineInfo> TCustomRVFormattedData::CreateStandardDrawLineInfo(int ItemNo,
                                                                                   const TParaInfo& Para) {
  const TCustomRVItemInfo* item = GetItem(ItemNo);
  if (item->GetBoolValue(rvbpFloating)) return std::make_unique<TRVFloatingDrawLineInfo>();
  switch (Para.LineSpacingType) {
    case rvlsLineHeightAtLeast:
    case rvlsLineHeightExact: return std::make_unique<TRVComplexLineHeightDrawLineInfo>();
    case rvlsPercent:
      if (Para.LineSpacing != 100) return std::make_unique<TRVSimpleLineHeightDrawLineInfo>();
      break;
    case rvlsSpaceBetween:
      if (Para.LineSpacing != 0) return std::make_unique<TRVSimpleLineHeightDrawLineInfo>();
      break;
  }
  if (Para.Alignment == rvaJustify || Para.Alignment == rvaDistribute || item->StyleNo == rvsnListMarker)
    return std::make_unique<TRVJustifyDrawLineInfo>();
  return std::make_unique<TRVDrawLineInfo>();
}

int TCustomRVFormattedData::GetOffsBeforeDrawItem(int DrawItemNo) const {
  return GetItem(DrawItems[DrawItemNo]->ItemNo)->StyleNo >= 0 ? 1 : 0;
}

int TCustomRVFormattedData::GetOffsAfterDrawItem(int DrawItemNo) const {
  const TRVDrawLineInfo* d = DrawItems[DrawItemNo];
  return GetItem(d->ItemNo)->StyleNo >= 0 ? d->Length + 1 : 1;
}

void TCustomRVFormattedData::DrawItem2Item(int DrawItemNo, int DrawItemOffs, int& ItemNo, int& ItemOffs) const {
  if (DrawItemNo < 0 || DrawItemNo >= DrawItems.Count()) {
    ItemNo = -1;
    return;
  }
  const TRVDrawLineInfo* d = DrawItems[DrawItemNo];
  ItemNo = d->ItemNo;
  ItemOffs = GetItem(ItemNo)->StyleNo >= 0 ? DrawItemOffs + d->Offs - 1 : DrawItemOffs;
}

void TCustomRVFormattedData::ChangeDItemWidth(int DItemNo, int NewWidth) {
  if (DItemNo < 0 || DItemNo >= DrawItems.Count()) return;
  TRVDrawLineInfo* di = DrawItems[DItemNo];
  int delta = NewWidth - di->Width;
  di->Width = NewWidth;
  if (delta == 0) return;
  int first = DItemNo, last = DItemNo;
  while (first > 0 && !DrawItems[first]->FromNewLine) --first;
  while (last + 1 < DrawItems.Count() && !DrawItems[last + 1]->FromNewLine) ++last;
  std::vector<TRVDrawLineInfo*> line;
  for (int i = first; i <= last; ++i) line.push_back(DrawItems[i]);
  std::stable_sort(line.begin(), line.end(), [](auto* a, auto* b) { return a->Left < b->Left; });
  const size_t pos = size_t(std::find(line.begin(), line.end(), di) - line.begin());
  const int paraNo = GetVisibleItemParaNo(di->ItemNo);
  const TParaInfo& p = Sheet().ParaStyles().ItemOrInvalid(paraNo);
  const bool rtl = ParaIsRTL(paraNo);
  auto simple = [&](int align) {
    if (align == rvaLeft) {
      for (size_t i = pos + 1; i < line.size(); ++i) line[i]->Left += delta;
    } else if (align == rvaRight) {
      for (size_t i = 0; i <= pos; ++i) line[i]->Left -= delta;
    } else {
      for (size_t i = 0; i <= pos; ++i) line[i]->Left -= delta / 2;
      for (size_t i = pos + 1; i < line.size(); ++i) line[i]->Left += delta - delta / 2;
    }
  };
  if (p.Alignment == rvaLeft || p.Alignment == rvaRight || p.Alignment == rvaCenter) {
    simple(p.Alignment);
    return;
  }
  int L = LastLineAlign(p, rtl);
  const bool lastLine = last + 1 >= DrawItems.Count() ||
                        (RVLastLineDetection ? IsDrawItemParaStart(last + 1) : IsDrawItemParaSectionStart(last + 1));
  if (lastLine && (L == rvaLeft || L == rvaRight || L == rvaCenter)) {
    simple(L);
    return;
  }
  int64_t total = 0;
  for (auto* d : line) total += d->GetSpaceCount() != 0 ? d->Width - d->GetTextWidth() : 0;
  if (total == 0) {
    simple(rtl ? rvaRight : rvaLeft);
    return;
  }
  int x = line[0]->Left;
  for (auto* d : line) {
    d->Left = x;
    if (d->GetSpaceCount() != 0 && total > 0) {
      const int extra = d->Width - d->GetTextWidth();
      int h = static_cast<int>(int64_t{extra} * delta / total);
      if (h > extra) h = extra;
      d->Width -= h;
      delta -= h;
      total -= extra;
    }
    x = d->Left + d->Width;
  }
  if (L == rvaJustify || L == rvaDistribute) L = rtl ? rvaRight : rvaLeft;
  const int shift = L == rvaRight ? delta : L == rvaCenter ? delta / 2 : 0;
  if (shift)
    for (auto* d : line) d->Left -= shift;
}

// --- visibility ---

bool TCustomRVFormattedData::IsItemObjectHidden(const TCustomRVItemInfo& Item) {
  if (GetOptions() & rvoShowHiddenText) return false;
  if (Item.StyleNo >= 0) {
    const int st = GetActualStyle(const_cast<TCustomRVItemInfo&>(Item));
    return Sheet().TextStyles().ItemOrInvalid(st).Options & rvteoHidden;
  }
  const auto* nt = dynamic_cast<const TRVNonTextItemInfo*>(&Item);
  return nt && nt->Hidden;
}

bool TCustomRVFormattedData::IsItemHidden(int ItemNo) {
  if (!mayHide_ || (GetOptions() & rvoShowHiddenText)) return false;
  const TCustomRVItemInfo* item = GetItem(ItemNo);
  if (IsItemObjectHidden(*item)) return true;
  if (item->StyleNo == rvsnListMarker) {
    for (int i = ItemNo + 1; i < ItemCount() && !IsFromNewLine(i); ++i)
      if (!IsItemObjectHidden(*GetItem(i))) return false;
    return ItemNo + 1 < ItemCount() && !IsFromNewLine(ItemNo + 1);
  }
  return false;
}

int TCustomRVFormattedData::GetPrevVisibleItemNo(int ItemNo) {
  if (!mayHide_) return std::min(ItemNo, ItemCount()) - 1;
  for (int i = ItemNo - 1; i >= 0; --i)
    if (!IsItemHidden(i)) return i;
  return -1;
}

int TCustomRVFormattedData::GetNextVisibleItemNo(int ItemNo) {
  for (int i = ItemNo + 1; i < ItemCount(); ++i)
    if (!IsItemHidden(i)) return i;
  return -1;
}

int TCustomRVFormattedData::GetFirstVisibleItemNo() { return GetNextVisibleItemNo(-1); }
int TCustomRVFormattedData::GetLastVisibleItemNo() { return GetPrevVisibleItemNo(ItemCount()); }

namespace {
// Whether the first hidden item after the visible item Prev (the items up to
// ItemNo) starts a paragraph or line.
template <class Test>
bool HiddenRunStarts(int Prev, int ItemNo, Test test) {
  for (int i = Prev + 1; i <= ItemNo; ++i)
    if (test(i)) return true;
  return false;
}
}  // namespace

bool TCustomRVFormattedData::IsVisibleParaStart(int ItemNo) {
  if (!mayHide_) return ItemNo == 0 || IsParaStart(ItemNo) || IsFullWidth(ItemNo - 1);
  if (GetOptions() & rvoShowHiddenText) return IsParaStart(ItemNo);
  if (IsParaStart(ItemNo)) return true;
  const int prev = GetPrevVisibleItemNo(ItemNo);
  if (prev < 0) return true;
  if (IsFullWidth(prev)) return true;
  return HiddenRunStarts(prev, ItemNo, [&](int i) { return IsParaStart(i); });
}

bool TCustomRVFormattedData::IsVisibleLineStart(int ItemNo) {
  if (!mayHide_) return ItemNo == 0 || IsFromNewLine(ItemNo) || IsFullWidth(ItemNo - 1);
  if (GetOptions() & rvoShowHiddenText) return IsFromNewLine(ItemNo) || (ItemNo > 0 && IsFullWidth(ItemNo - 1));
  if (IsFromNewLine(ItemNo)) return true;
  const int prev = GetPrevVisibleItemNo(ItemNo);
  if (prev < 0) return true;
  if (IsFullWidth(prev)) return true;
  return HiddenRunStarts(prev, ItemNo, [&](int i) { return IsFromNewLine(i); });
}

bool TCustomRVFormattedData::IsNextVisibleLineStart(int ItemNo) {
  const int n = GetNextVisibleItemNo(ItemNo);
  return n < 0 || IsVisibleLineStart(n);
}

bool TCustomRVFormattedData::IsNextVisibleParaStart(int ItemNo) {
  const int n = GetNextVisibleItemNo(ItemNo);
  return n < 0 || IsVisibleParaStart(n);
}

int TCustomRVFormattedData::FindVisibleParaStart(int ItemNo) {
  const int from = ItemNo;
  while (ItemNo > 0 && (IsItemHidden(ItemNo) || !IsVisibleParaStart(ItemNo))) {
    // The item asked about last is no paragraph start either: its start is ours.
    if (paraMemoDepth_ > 0 && ItemNo == paraMemoItem_) {
      ItemNo = paraMemoStart_;
      break;
    }
    --ItemNo;
  }
  if (paraMemoDepth_ > 0) {
    paraMemoItem_ = from;
    paraMemoStart_ = ItemNo;
  }
  return ItemNo;
}

int TCustomRVFormattedData::FindVisibleLineStart(int ItemNo) {
  while (ItemNo > 0 && (IsItemHidden(ItemNo) || !IsVisibleLineStart(ItemNo))) --ItemNo;
  return ItemNo;
}

int TCustomRVFormattedData::GetVisibleItemParaNo(int ItemNo) {
  if ((GetOptions() & rvoShowHiddenText) || IsItemHidden(ItemNo)) return GetItem(ItemNo)->ParaNo;
  return GetItem(FindVisibleParaStart(ItemNo))->ParaNo;
}

int TCustomRVFormattedData::CarryVisibleParaNo(int ItemNo, int PrevParaNo) {
  const TCustomRVItemInfo* item = GetItem(ItemNo);
  if ((GetOptions() & rvoShowHiddenText) || IsItemHidden(ItemNo)) return item->ParaNo;
  const int prev = GetPrevVisibleItemNo(ItemNo);
  if (prev < 0 || IsParaStart(ItemNo)) return item->ParaNo;
  if (prev + 1 < ItemNo && IsParaStart(prev + 1)) return GetItem(prev + 1)->ParaNo;
  return PrevParaNo;
}

void TCustomRVFormattedData::ExpandToVisibleParas(int& First, int& Last) {
  while (First > 0 && (IsItemHidden(First) || !IsVisibleParaStart(First))) --First;
  while (Last + 1 < ItemCount() && (IsItemHidden(Last + 1) || !IsVisibleParaStart(Last + 1))) ++Last;
}

void TCustomRVFormattedData::ExpandToVisibleLines(int& First, int& Last) {
  while (First > 0 && (IsItemHidden(First) || !IsVisibleLineStart(First))) --First;
  while (Last + 1 < ItemCount() && (IsItemHidden(Last + 1) || !IsVisibleLineStart(Last + 1))) ++Last;
}

bool TCustomRVFormattedData::IsDrawItemItemStart(int d) const {
  return d == 0 || DrawItems[d]->ItemNo != DrawItems[d - 1]->ItemNo;
}

bool TCustomRVFormattedData::IsDrawItemParaStart(int d) {
  return d == 0 || (IsDrawItemItemStart(d) && DrawItems[d]->Offs <= 1 && IsVisibleParaStart(DrawItems[d]->ItemNo));
}

bool TCustomRVFormattedData::IsDrawItemParaSectionStart(int d) {
  return d == 0 || (IsDrawItemItemStart(d) && DrawItems[d]->Offs <= 1 && IsVisibleLineStart(DrawItems[d]->ItemNo));
}

bool TCustomRVFormattedData::IsDrawItemParaEnd(int d) {
  return d < 0 || d + 1 >= DrawItems.Count() || IsDrawItemParaStart(d + 1);
}

bool TCustomRVFormattedData::IsDrawItemFromNewLine(int d) const {
  if (DrawItems[d]->FromNewLine) return true;
  return d > 0 && DrawItems[d - 1]->ItemNo != DrawItems[d]->ItemNo &&
         GetItem(DrawItems[d - 1]->ItemNo)->StyleNo == rvsnListMarker;
}

bool TCustomRVFormattedData::IsDrawItemLastOnWrappedLine(int d) {
  if (d + 1 >= DrawItems.Count() || !DrawItems[d + 1]->FromNewLine) return false;
  const int next = DrawItems[d + 1]->ItemNo;
  return next == DrawItems[d]->ItemNo || !IsVisibleLineStart(next);
}

bool TCustomRVFormattedData::IsDrawItemStartsTheSecondParaLine(int d) {
  if (d <= 0 || !DrawItems[d]->FromNewLine || IsDrawItemParaStart(d)) return false;
  int p = d - 1;
  while (p > 0 && !DrawItems[p]->FromNewLine) --p;
  return IsDrawItemParaStart(p);
}

bool TCustomRVFormattedData::IsDrawItemStartsTheLastParaLine(int d) {
  if (d <= 0 || !DrawItems[d]->FromNewLine || IsDrawItemParaStart(d)) return false;
  int n = d + 1;
  while (n < DrawItems.Count() && !DrawItems[n]->FromNewLine) ++n;
  return n >= DrawItems.Count() || IsDrawItemParaStart(n);
}

int TCustomRVFormattedData::GetItemPart(int ItemNo, int OffsetInItem, bool PreferPartAfter) const {
  if (ItemNo < 0 || ItemNo >= ItemCount()) return -1;
  const int first = GetItem(ItemNo)->DrawItemNo;
  if (first < 0 || first >= DrawItems.Count()) return -1;
  if (GetItem(ItemNo)->StyleNo < 0) return 0;
  int part = 0;
  for (int d = first; d < DrawItems.Count() && DrawItems[d]->ItemNo == ItemNo; ++d, ++part) {
    const TRVDrawLineInfo* di = DrawItems[d];
    const int end = di->Offs + di->Length;
    const bool lastPart = d + 1 >= DrawItems.Count() || DrawItems[d + 1]->ItemNo != ItemNo;
    if (OffsetInItem < end || lastPart) return part;
    if (OffsetInItem == end && !PreferPartAfter) return part;
  }
  return -1;
}

int TCustomRVFormattedData::GetLineNo(int ItemNo, int ItemOffs) {
  if (ItemNo < 0 || ItemNo >= ItemCount()) return 0;
  int item = ItemNo;
  if (IsItemHidden(item)) {
    item = GetNextVisibleItemNo(item);
    if (item < 0) return 0;
    ItemOffs = GetOffsBeforeItem(item);
  }
  const int part = GetItemPart(item, ItemOffs, true);
  if (part < 0) return 0;
  const int d = GetItem(item)->DrawItemNo + part;
  if (d < 0 || d >= DrawItems.Count()) return 0;
  int lines = 0;
  for (int i = 0; i <= d; ++i)
    if (DrawItems[i]->FromNewLine) ++lines;
  return lines;
}

bool TCustomRVFormattedData::IsParaNoWrap(int ParaNo) {
  return (Sheet().ParaStyles().ItemOrInvalid(ParaNo).Options & (1u << rvpaoNoWrap)) || !GetWordWrap();
}

bool TCustomRVFormattedData::ParaIsRTL(int ParaNo) { return GetParaBiDiMode(ParaNo) == rvbdRightToLeft; }

int TCustomRVFormattedData::LastLineAlign(const TParaInfo& P, bool rtl) const {
  switch (P.LastLineAlignment) {
    case rvllaLeft: return rvaLeft;
    case rvllaRight: return rvaRight;
    case rvllaCenter: return rvaCenter;
    case rvllaJustify: return P.Alignment;
    default: return rtl ? rvaRight : rvaLeft;
  }
}

}  // namespace richtext
