#include "richtext/format/draw_items.h"

#include <algorithm>

#include "richtext/import/raw_unicode.h"
#include "richtext/model/rv_item.h"

namespace richtext {

namespace {

void PutI32(rtl::Stream& s, int32_t v) { s.WriteBuffer(&v, 4); }
int32_t GetI32(rtl::Stream& s) {
  int32_t v = 0;
  s.ReadBuffer(&v, 4);
  return v;
}
void PutBytes(rtl::Stream& s, std::initializer_list<uint8_t> b) {
  for (uint8_t x : b) s.WriteBuffer(&x, 1);
}
uint8_t GetByte(rtl::Stream& s) {
  uint8_t v = 0;
  s.ReadBuffer(&v, 1);
  return v;
}

[[noreturn]] void AssertFailed() { throw EAssertionFailed(u"Assertion failed (DLines)"); }

std::unique_ptr<TRVDrawLineInfo> NewDrawItem(int code) {
  switch (code) {
    case 1: return std::make_unique<TRVJustifyDrawLineInfo>();
    case 2: return std::make_unique<TRVSimpleLineHeightDrawLineInfo>();
    case 3: return std::make_unique<TRVComplexLineHeightDrawLineInfo>();
    case 4: return std::make_unique<TRVFloatingDrawLineInfo>();
    case 0: return std::make_unique<TRVDrawLineInfo>();
    default: return nullptr;
  }
}

}  // namespace

void TRVDrawLineInfo::SaveToStream(rtl::Stream& Stream) const {
  PutI32(Stream, TypeCode() & 0x7F);
  WriteFields(Stream);
}

void TRVDrawLineInfo::LoadFromStream(rtl::Stream& Stream) { ReadFields(Stream); }

void TRVDrawLineInfo::WriteFields(rtl::Stream& s) const {
  for (int32_t v : {Left, Top, Width, Height, ItemNo, Offs, Length}) PutI32(s, v);
  PutBytes(s, {uint8_t(FromNewLine), uint8_t(FromNewPara), uint8_t(FloatingAboveUsed), 0});
}

void TRVDrawLineInfo::ReadFields(rtl::Stream& s) {
  for (int32_t* v : {&Left, &Top, &Width, &Height, &ItemNo, &Offs, &Length}) *v = GetI32(s);
  FromNewLine = GetByte(s) != 0;
  FromNewPara = GetByte(s) != 0;
  FloatingAboveUsed = GetByte(s) != 0;
  GetByte(s);
}

void TRVJustifyDrawLineInfo::WriteFields(rtl::Stream& s) const {
  TRVDrawLineInfo::WriteFields(s);
  for (int32_t v : {FTextWidth, FSpaceCount, FLeftNoExpandIndex, FRightNoExpandIndex}) PutI32(s, v);
}
void TRVJustifyDrawLineInfo::ReadFields(rtl::Stream& s) {
  TRVDrawLineInfo::ReadFields(s);
  for (int32_t* v : {&FTextWidth, &FSpaceCount, &FLeftNoExpandIndex, &FRightNoExpandIndex}) *v = GetI32(s);
}
void TRVSimpleLineHeightDrawLineInfo::WriteFields(rtl::Stream& s) const {
  TRVJustifyDrawLineInfo::WriteFields(s);
  PutI32(s, FExtraSpaceBelow);
}
void TRVSimpleLineHeightDrawLineInfo::ReadFields(rtl::Stream& s) {
  TRVJustifyDrawLineInfo::ReadFields(s);
  FExtraSpaceBelow = GetI32(s);
}
void TRVComplexLineHeightDrawLineInfo::WriteFields(rtl::Stream& s) const {
  TRVSimpleLineHeightDrawLineInfo::WriteFields(s);
  PutI32(s, FExtraSpaceAbove);
}
void TRVComplexLineHeightDrawLineInfo::ReadFields(rtl::Stream& s) {
  TRVSimpleLineHeightDrawLineInfo::ReadFields(s);
  FExtraSpaceAbove = GetI32(s);
}
void TRVFloatingDrawLineInfo::WriteFields(rtl::Stream& s) const {
  TRVComplexLineHeightDrawLineInfo::WriteFields(s);
  for (int32_t v : {FloatLeft, FloatTop, FloatWidth, FloatHeight}) PutI32(s, v);
  PutBytes(s, {uint8_t(FloatType), 0, 0, 0});
}
void TRVFloatingDrawLineInfo::ReadFields(rtl::Stream& s) {
  TRVComplexLineHeightDrawLineInfo::ReadFields(s);
  for (int32_t* v : {&FloatLeft, &FloatTop, &FloatWidth, &FloatHeight}) *v = GetI32(s);
  FloatType = GetByte(s) == 1 ? rvdifRight : rvdifLeft;
  for (int i = 0; i < 3; ++i) GetByte(s);
}

// ------------------------------------------------------------------ the list

TRVDrawLines::~TRVDrawLines() { Clear(); }

void TRVDrawLines::Clear() {
  for (TRVDrawLineInfo* d : items_) delete d;
  items_.clear();
  startDeleted_ = -1;
  deletedCount_ = 0;
}

void TRVDrawLines::MarkForDelete(int Index1, int Index2) {
  Index1 = std::max(Index1, 0);
  Index2 = std::min(Index2, Count() - 1);
  for (int i = Index1; i <= Index2; ++i) {
    delete items_[size_t(i)];
    items_[size_t(i)] = nullptr;
  }
  startDeleted_ = Index1;
  deletedCount_ = Index2 - Index1 + 1;
}

void TRVDrawLines::Insert(int Index, std::unique_ptr<TRVDrawLineInfo> Item) {
  if (deletedCount_ > 0) {
    if (Index != startDeleted_) AssertFailed();
    items_[size_t(Index)] = Item.release();
    ++startDeleted_;
    --deletedCount_;
    return;
  }
  if (Index < 0 || Index > Count()) AssertFailed();
  items_.insert(items_.begin() + Index, Item.release());
  if (startDeleted_ >= 0 && Index <= startDeleted_) ++startDeleted_;
}

void TRVDrawLines::Delete(int Index) {
  if (Index < 0 || Index >= Count()) return;
  // While a range is marked only the slot just before it can join it.
  if (deletedCount_ > 0 && Index != startDeleted_ - 1) AssertFailed();
  delete items_[size_t(Index)];
  items_[size_t(Index)] = nullptr;
  if (deletedCount_ > 0) {
    // The slot joins the marked range just before it.
    --startDeleted_;
    ++deletedCount_;
  } else {
    items_.erase(items_.begin() + Index);
  }
}

void TRVDrawLines::DeleteMarked() {
  if (deletedCount_ <= 0) return;
  const int start = std::clamp(startDeleted_, 0, Count());
  const int end = std::min(start + deletedCount_, Count());
  items_.erase(items_.begin() + start, items_.begin() + end);
  deletedCount_ = 0;
}

namespace {
// Characters of a run from its 1-based start, cut at the run's and the
// text's end.
std::string RunChars(const TRVDrawLineInfo& d, const TRVItemList& items, int start, int64_t length) {
  if (d.ItemNo < 0 || d.ItemNo >= items.Count() || start < 1 || length <= 0) return {};
  const TCustomRVItemInfo& item = *items[d.ItemNo];
  const int64_t first = int64_t{d.Offs} + start - 1;
  const int64_t end = std::min(int64_t{d.Offs} + d.Length, first + length);  // one past the last
  if (first < 1 || end <= first) return {};
  return CopyRawText(item.ItemText, size_t(first), size_t(end - first), item.ItemOptions);
}
}  // namespace

void TRVDrawLines::GetString(int Index, const TRVItemList& AItems, std::string& S) const {
  const TRVDrawLineInfo& d = *(*this)[Index];
  S = RunChars(d, AItems, 1, d.Length);
}

void TRVDrawLines::GetRightString(int Index, const TRVItemList& AItems, std::string& S, int AStartIndex) const {
  const TRVDrawLineInfo& d = *(*this)[Index];
  S = RunChars(d, AItems, AStartIndex, int64_t{d.Length} - AStartIndex + 1);
}

void TRVDrawLines::GetSubString(int Index, const TRVItemList& AItems, std::string& S, int AStartIndex,
                                int ALength) const {
  S = RunChars(*(*this)[Index], AItems, AStartIndex, ALength);
}

void TRVDrawLines::SaveToStream(rtl::Stream& Stream, const TRVItemList& AItems) const {
  PutI32(Stream, Count());
  int prev = -1;
  for (int i = 0; i < Count(); ++i) {
    const TRVDrawLineInfo& d = *items_[size_t(i)];
    d.SaveToStream(Stream);
    if (i == 0 || d.ItemNo != prev) {
      if (d.ItemNo >= 0 && d.ItemNo < AItems.Count()) AItems[d.ItemNo]->SaveFormattingToStream(Stream);
    }
    prev = d.ItemNo;
  }
  PutI32(Stream, -2);
}

void TRVDrawLines::LoadFromStream(rtl::Stream& Stream, const TRVItemList& AItems) {
  Clear();
  const int32_t count = GetI32(Stream);
  if (count < 0) AssertFailed();
  // The count comes from the stream: reserve no more than it can hold.
  const int64_t left = Stream.Size() - Stream.Position();
  items_.reserve(size_t(std::clamp<int64_t>(left / 36, 0, count)));
  auto formatting = [&] {
    if (items_.empty()) AssertFailed();
    const int itemNo = items_.back()->ItemNo;
    if (itemNo < 0 || itemNo >= AItems.Count()) AssertFailed();
    AItems[itemNo]->LoadFormattingFromStream(Stream);
  };
  while (Count() < count) {
    const int32_t code = GetI32(Stream);
    if (code == -1) {
      formatting();
      continue;
    }
    std::unique_ptr<TRVDrawLineInfo> d = NewDrawItem(code & 0xFF);
    if (!d) AssertFailed();  // only this list writes layouts
    d->LoadFromStream(Stream);
    const bool newItem = items_.empty() || items_.back()->ItemNo != d->ItemNo;
    if (newItem && d->ItemNo >= 0 && d->ItemNo < AItems.Count()) AItems[d->ItemNo]->DrawItemNo = Count();
    items_.push_back(d.release());
  }
  int32_t end = GetI32(Stream);
  if (end == -1) {
    formatting();
    end = GetI32(Stream);
  }
  if (end != -2) AssertFailed();
}

int TRVDrawLines::FindFirstFloatingAboveDrawItem(int Index, int MinIndex, int Bottom, bool UseBottom) const {
  if (Index < 0 || Index > Count()) return -1;
  const int64_t top = UseBottom ? Bottom : (Index < Count() && items_[size_t(Index)] ? items_[size_t(Index)]->Top : 0);
  int found = -1;
  for (int a = Index - 1; a >= std::max(MinIndex, 0); --a) {
    const TRVDrawLineInfo* d = items_[size_t(a)];
    if (!d) continue;
    if (auto* f = dynamic_cast<const TRVFloatingDrawLineInfo*>(d); f && f->FloatBottom() >= top) found = a;
    if (d->FromNewLine && !d->FloatingAboveUsed) break;
  }
  return found;
}

void TRVDrawLines::AssignFloatingAboveDrawItem(int DItemNo, std::vector<int>& ResultList) const {
  if (DItemNo < 0 || DItemNo >= Count() || !items_[size_t(DItemNo)]) return;
  AssignFloatingCrossingY(items_[size_t(DItemNo)]->Top, DItemNo, ResultList);
}

void TRVDrawLines::AssignFloatingCrossingY(int Y, int DItemNo, std::vector<int>& ResultList) const {
  for (int a = std::min(DItemNo, Count()) - 1; a >= 0; --a) {
    const TRVDrawLineInfo* d = items_[size_t(a)];
    if (!d) continue;
    if (auto* f = dynamic_cast<const TRVFloatingDrawLineInfo*>(d); f && f->FloatBottom() >= int64_t{Y} - 1)
      ResultList.insert(ResultList.begin(), a);
    if (d->FromNewLine && !d->FloatingAboveUsed) break;
  }
}

// --- floating boxes ---

void TRVFloatingDrawItems::RemoveNonOverlapping(int Y) {
  std::erase_if(Items, [Y](const TRVFloatingDrawLineInfo* f) { return f->FloatBottom() < Y; });
}

int64_t TRVFloatingDrawItems::GetFloatBottom() const {
  int64_t b = 0;
  for (const TRVFloatingDrawLineInfo* f : Items) b = std::max(b, f->FloatBottom());
  return b;
}

void TRVFloatingDrawItems::AdjustLineSize(int MinLeftIndent, int MinWidth, int MaxRightSide, int& Y,
                                          int& LeftIndent, int& LineWidth, bool AllowDelete, bool ClearLeft,
                                          bool ClearRight, const std::vector<TRVFloatingDrawLineInfo*>* ClearIgnore) {
  if (AllowDelete) RemoveNonOverlapping(Y);
  auto ignored = [&](const TRVFloatingDrawLineInfo* f) {
    return ClearIgnore && std::find(ClearIgnore->begin(), ClearIgnore->end(), f) != ClearIgnore->end();
  };
  const int startLeft = LeftIndent, startWidth = LineWidth;
  int left = startLeft, width = startWidth;
  // Each pass either fits the line or moves it below at least one box, so
  // the passes end once no box reaches the line.
  for (size_t pass = 0; pass <= Items.size(); ++pass) {
    std::vector<const TRVFloatingDrawLineInfo*> lefts, rights;
    for (const TRVFloatingDrawLineInfo* f : Items)
      if (f->FloatBottom() >= Y) (f->FloatType == rvdifLeft ? lefts : rights).push_back(f);
    left = startLeft;
    width = startWidth;
    if (lefts.empty()) left = MinLeftIndent;
    if (rights.empty()) width = MaxRightSide - left;
    if (lefts.empty() && rights.empty()) break;
    const TRVFloatingDrawLineInfo* below = nullptr;  // the box to move below
    auto lowerFirst = [](const TRVFloatingDrawLineInfo* a, const TRVFloatingDrawLineInfo* b) {
      return !b || a->FloatBottom() < b->FloatBottom();
    };
    if (!lefts.empty()) {
      int64_t right = left;
      for (const TRVFloatingDrawLineInfo* f : lefts) right = std::max(right, f->FloatRight());
      if (right > left) {
        width -= static_cast<int>(right - left);
        left = static_cast<int>(right);
      }
      for (const TRVFloatingDrawLineInfo* f : lefts)
        if ((ClearLeft && !ignored(f)) || width < MinWidth)
          if (lowerFirst(f, below)) below = f;
    }
    if (!below && !rights.empty()) {
      int64_t edge = int64_t{left} + width;
      for (const TRVFloatingDrawLineInfo* f : rights) edge = std::min<int64_t>(edge, f->FloatLeft);
      if (edge < int64_t{left} + width) width = edge < left ? -1 : static_cast<int>(edge - left);
      for (const TRVFloatingDrawLineInfo* f : rights)
        if ((ClearRight && !ignored(f)) || width < MinWidth)
          if (lowerFirst(f, below)) below = f;
    }
    if (!below) break;
    Y = static_cast<int>(std::min<int64_t>(below->FloatBottom() + 1, INT32_MAX));
    if (AllowDelete) RemoveNonOverlapping(Y);
  }
  LeftIndent = left;
  LineWidth = width;
}

}  // namespace richtext
