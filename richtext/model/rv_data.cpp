#include "richtext/model/rv_data.h"
#include "richtext/format/background.h"
#include "richtext/model/rv_rect_items.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/codepage.h"
#include "platform/rtl/format.h"
#include "platform/rtl/hex.h"
#include "richtext/import/raw_unicode.h"

namespace richtext {

namespace {
[[noreturn]] void Fail(const char16_t* message) { throw EDuvoZareError(std::u16string(message)); }
constexpr const char16_t* kWrongKind = u"Can't get or set this kind of information for this item";
constexpr const char16_t* kNilParam = u"Parameter can't be NIL";
constexpr const char16_t* kBadCPData = u"Invalid checkpoint data";
}  // namespace

TCustomRVData::TCustomRVData() : ownItems_(std::make_unique<TRVItemList>()), items_(ownItems_.get()) {}

TCustomRVData::~TCustomRVData() {
  // Clear reaches the root operations, which a derived class may no longer
  // answer here: free the items and checkpoints directly.
  if (items_ == ownItems_.get()) {
    for (int i = 0; i < items_->Count(); ++i) {
      TCustomRVItemInfo* item = (*items_)[i];
      if (!item) continue;
      delete item->Checkpoint;
      delete item;
    }
    items_->Clear();
  }
}

TCustomRVItemInfo* TCustomRVData::GetItem(int ItemNo) const {
  if (ItemNo < 0 || ItemNo >= ItemCount())
    throw rtl::ListError(rtl::Format(u"List index out of bounds (%d)", ItemNo));
  return (*items_)[ItemNo];
}

int TCustomRVData::GetActualStyleEx(int StyleNo, int ParaNo) {
  if (StyleNo < 0) return StyleNo;
  if (StyleNo == rvsnParaDefault) {
    TRVStyle* s = GetRVStyle();
    if (!s) return 0;
    const int def = s->ParaStyles().ItemOrInvalid(ParaNo).DefStyleNo;
    StyleNo = def < 0 ? 0 : def;
  }
  return GetStyleFromStyleTemplate(StyleNo, ParaNo);
}

int TCustomRVData::GetActualStyle(const TCustomRVItemInfo& Item) {
  if (Item.StyleNo < 0) return Item.StyleNo;
  const int style = GetActualStyleEx(Item.StyleNo, Item.ParaNo);
  // The document owns its items; a const reference is only the reader's view.
  if (style != Item.StyleNo && Item.StyleNo != rvsnParaDefault)
    ModifyStyleNoByTemplate(const_cast<TCustomRVItemInfo&>(Item), style);
  return style;
}

void TCustomRVData::ModifyStyleNoByTemplate(TCustomRVItemInfo& Item, int NewStyleNo) {
  if (Item.StyleNo < 0) Item.SetAssociatedTextStyleNo(NewStyleNo);
  else Item.StyleNo = NewStyleNo;
}

TRVBiDiMode TCustomRVData::GetParaBiDiMode(int ParaNo) {
  TRVStyle* s = GetRVStyle();
  const TRVBiDiMode mode = s ? s->ParaStyles().ItemOrInvalid(ParaNo).BiDiMode : rvbdUnspecified;
  return mode != rvbdUnspecified ? mode : GetBiDiMode();
}

bool TCustomRVData::IsParaStart(int ItemNo) const {
  const TCustomRVItemInfo* item = GetItem(ItemNo);
  return !item->SameAsPrev() && !item->BR();
}

int TCustomRVData::GetFirstParaItem(int ItemNo) const {
  while (ItemNo > 0 && !IsParaStart(ItemNo)) --ItemNo;
  return ItemNo;
}

int TCustomRVData::GetFirstParaSectionItem(int ItemNo) const {
  while (ItemNo > 0 && !IsFromNewLine(ItemNo)) --ItemNo;
  return ItemNo;
}

void TCustomRVData::ExpandToPara(int ItemNo1, int ItemNo2, int& FirstItemNo, int& LastItemNo) const {
  FirstItemNo = GetFirstParaItem(ItemNo1);
  LastItemNo = ItemNo2 + 1;
  while (LastItemNo < ItemCount() && !IsParaStart(LastItemNo)) ++LastItemNo;
  --LastItemNo;
}

void TCustomRVData::ExpandToParaSection(int ItemNo1, int ItemNo2, int& FirstItemNo, int& LastItemNo) const {
  FirstItemNo = GetFirstParaSectionItem(ItemNo1);
  LastItemNo = ItemNo2 + 1;
  while (LastItemNo < ItemCount() && !IsFromNewLine(LastItemNo)) ++LastItemNo;
  --LastItemNo;
}

void TCustomRVData::AdjustInItemsRange(int& ItemNo) const {
  if (ItemNo >= ItemCount()) ItemNo = ItemCount() - 1;
  if (ItemNo < 0) ItemNo = 0;
}

int TCustomRVData::GetOffsBeforeItem(int ItemNo) const { return GetItem(ItemNo)->StyleNo >= 0 ? 1 : 0; }

int TCustomRVData::GetOffsAfterItem(int ItemNo) const {
  const TCustomRVItemInfo* item = GetItem(ItemNo);
  if (item->StyleNo < 0) return 1;
  return static_cast<int>(std::min<size_t>(RawTextLength(item->ItemText, item->ItemOptions), INT32_MAX - 1)) + 1;
}

int TCustomRVData::ItemLength(int ItemNo) const {
  const TCustomRVItemInfo* item = GetItem(ItemNo);
  if (item->StyleNo < 0) return 1;
  return static_cast<int>(std::min<size_t>(RawTextLength(item->ItemText, item->ItemOptions), INT32_MAX));
}

void TCustomRVData::SetParagraphStyleToAll(int ParaNo) {
  for (int i = 0; i < ItemCount(); ++i)
    if (GetActualStyle(*(*items_)[i]) != rvsnBreak) (*items_)[i]->ParaNo = ParaNo;
}

int TCustomRVData::GetAbsoluteRootItemNo(int ItemNo) {
  TCustomRVData* d = this;
  // Each step climbs one document; a chain that loops is cut off.
  for (int guard = 0; guard < 1 << 16; ++guard) {
    TCustomRVData* parent = d->GetAbsoluteParentData();
    if (!parent) break;
    std::unique_ptr<TRVStoreSubRVData> location;
    ItemNo = d->GetParentInfo(location);
    d = parent;
  }
  return ItemNo;
}

void TCustomRVData::Beep() {
  TRVStyle* s = GetRVStyle();
  if (s && s->UseSound && OnBeep) OnBeep();
}

void TCustomRVData::CheckItemIndex(int ItemNo) const {
  if (ItemNo < 0 || ItemNo >= ItemCount()) Fail(u"Item index is out of bounds");
}

bool TCustomRVData::ItemHasPageBreakBefore(int ItemNo) const {
  CheckItemIndex(ItemNo);
  return GetItem(ItemNo)->PageBreakBefore();
}

void TCustomRVData::SetItemPageBreakBefore(int ItemNo, bool Value) {
  CheckItemIndex(ItemNo);
  // A list marker starts its paragraph: it carries the option.
  if (ItemNo > 0 && GetActualStyle(*GetItem(ItemNo - 1)) == rvsnListMarker) --ItemNo;
  GetItem(ItemNo)->SetPageBreakBefore(Value);
}

void TCustomRVData::SetGrouped(int ItemNo, bool Grouped) {
  TCustomRVItemInfo* item = GetItem(ItemNo);
  if (Grouped) item->ItemOptions |= ItemOpt(rvioGroupWithNext);
  else item->ItemOptions &= static_cast<TRVItemOptions>(~ItemOpt(rvioGroupWithNext));
}

void TCustomRVData::ShareItemsFrom(TCustomRVData& Source) {
  if (!UsesSharedItems()) return;
  Clear();
  items_ = Source.items_;
}

void TCustomRVData::AssignItemsFrom(TCustomRVData& Source) { items_ = Source.items_; }

TRVThumbnailCache* TCustomRVData::GetThumbnailCache() {
  TCustomRVData* root = GetAbsoluteRootData();
  if (root != this) return root->GetThumbnailCache();
  if (!thumbnails_) thumbnails_ = std::make_unique<TRVThumbnailCache>();
  return thumbnails_.get();
}

bool TCustomRVData::SaveProgressInit(int& Progress, int Max, TRVLongOperation Operation) {
  Progress = 0;
  const bool used = Max > 1000 && IsAssignedOnProgress();
  if (used) DoProgress(Operation, rvpstgStarting, 0);
  return used;
}

void TCustomRVData::SaveProgressRun(int& Progress, int Position, int Max, TRVLongOperation Operation) {
  if (Max <= 0) return;
  const int percent = static_cast<int>(std::llround(double(Position) * 100 / Max));
  if (percent == Progress) return;
  Progress = percent;
  DoProgress(Operation, rvpstgRunning, percent);
}

void TCustomRVData::GetWholeDocumentBounds(int& FirstItemNo, int& FirstOffs, int& LastItemNo, int& LastOffs) const {
  FirstItemNo = 0;
  LastItemNo = ItemCount() - 1;
  FirstOffs = ItemCount() > 0 ? GetOffsBeforeItem(0) : 0;
  LastOffs = ItemCount() > 0 ? GetOffsAfterItem(LastItemNo) : 0;
}

void TCustomRVData::Inserting(TCustomRVData* RVData, bool Safe) {
  for (int i = 0; i < ItemCount(); ++i) {
    TCustomRVItemInfo* item = (*items_)[i];
    std::string text = item->ItemText;
    item->Inserting(RVData, text, Safe);
    item->ItemText = std::move(text);
  }
}

// -------------------------------------------------------- thumbnails, layout

void TRVThumbnailCache::AddThumbnail(void* Owner, FreeThumbnailFn Free) {
  if (MaxCount < 0) return;
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.owner == Owner; });
  if (it != entries_.end()) {
    const Entry e = *it;
    entries_.erase(it);
    entries_.push_back(e);
    return;
  }
  if (MaxCount > 0 && static_cast<int>(entries_.size()) >= MaxCount) {
    const Entry oldest = entries_.front();
    entries_.erase(entries_.begin());
    if (oldest.free) oldest.free(oldest.owner);
  }
  if (MaxCount > 0) entries_.push_back({Owner, Free});
}

void TRVThumbnailCache::RemoveThumbnail(const void* Owner) {
  std::erase_if(entries_, [&](const Entry& e) { return e.owner == Owner; });
}

bool TRVThumbnailCache::Contains(const void* Owner) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.owner == Owner; });
}

namespace {
void PutI32(rtl::Stream& s, int32_t v) { s.WriteBuffer(&v, 4); }
int32_t GetI32(rtl::Stream& s) {
  int32_t v = 0;
  s.ReadBuffer(&v, 4);
  return v;
}
}  // namespace

void TRVLayoutInfo::SaveToStream(rtl::Stream& s, bool IncludeSize, bool OnlyPageInfo) const {
  const bool aborted = FirstParaAborted != 0 || LastParaAborted != 0;
  const int32_t length = (OnlyPageInfo ? 0 : 25) + (aborted ? 16 : 0);
  if (IncludeSize) PutI32(s, length + 8);
  PutI32(s, OnlyPageInfo ? 1 : 0);
  PutI32(s, length);
  if (!OnlyPageInfo) {
    for (int32_t v : {LeftMargin, RightMargin, TopMargin, BottomMargin, MinTextWidth, MaxTextWidth}) PutI32(s, v);
    const uint8_t b = BiDiMode;
    s.WriteBuffer(&b, 1);
  }
  if (aborted)
    for (int32_t v : {FirstParaAborted, LastParaAborted, FirstMarkerListNo, FirstMarkerLevel}) PutI32(s, v);
}

void TRVLayoutInfo::LoadFromStream(rtl::Stream& s, bool IncludeSize) {
  if (IncludeSize) GetI32(s);
  const int32_t kind = GetI32(s);
  int64_t length = GetI32(s);
  if (kind == 0) {
    if (length < 25) Fail(u"Invalid RVF format");
    for (int32_t* v : {&LeftMargin, &RightMargin, &TopMargin, &BottomMargin, &MinTextWidth, &MaxTextWidth})
      *v = GetI32(s);
    uint8_t b = 0;
    s.ReadBuffer(&b, 1);
    BiDiMode = b <= rvbdRightToLeft ? static_cast<TRVBiDiMode>(b) : rvbdUnspecified;
    length -= 25;
  }
  if (length >= 16) {
    for (int32_t* v : {&FirstParaAborted, &LastParaAborted, &FirstMarkerListNo, &FirstMarkerLevel}) *v = GetI32(s);
    length -= 16;
  }
  if (length > 0) s.Seek(length, rtl::SeekOrigin::Current);
  Loaded = true;
}

void TRVLayoutInfo::LoadText(const std::string& text) {
  std::string bytes;
  if (text.size() % 2 == 0) {
    bytes.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
      const int hi = rtl::HexDigitValue(static_cast<unsigned char>(text[i]));
      const int lo = rtl::HexDigitValue(static_cast<unsigned char>(text[i + 1]));
      bytes += static_cast<char>(((hi < 0 ? 0 : hi) << 4) | (lo < 0 ? 0 : lo));
    }
  }
  LoadBinary(bytes);
}

void TRVLayoutInfo::LoadBinary(const std::string& s) {
  rtl::MemoryStream m(s);
  LoadFromStream(m, false);
}

void TRVLayoutInfo::SaveTextToStream(rtl::Stream& s, bool OnlyPageInfo) const {
  rtl::MemoryStream m;
  SaveToStream(m, false, OnlyPageInfo);
  m.SetPosition(0);
  const std::string line = rtl::BytesToHex(m.ReadAll()) + "\r\n";
  s.WriteBytes(line);
}

// ------------------------------------------------------------------ appending

void TCustomRVData::PrepareItemForAppend(TCustomRVItemInfo& Item) {
  const bool empty = ItemCount() == 0;
  if (Item.ParaNo == -1 && !empty && !(*items_)[ItemCount() - 1]->GetBoolValue(rvbpFullWidth)) {
    Item.SetSameAsPrev(true);
    Item.ParaNo = (*items_)[ItemCount() - 1]->ParaNo;
    return;
  }
  // A list marker never ends a paragraph.
  if (!empty && GetActualStyle(*(*items_)[ItemCount() - 1]) == rvsnListMarker) AddNLR(std::string(), 0, -1);
  Item.SetSameAsPrev(false);
  const bool br = (Item.BR() || !allowNewPara_) && !Item.GetBoolValue(rvbpFullWidth) && ItemCount() > 0;
  Item.SetBR(br);
  if (Item.ParaNo == -1) Item.ParaNo = 0;
}

void TCustomRVData::AddItemR(std::string Text, std::unique_ptr<TCustomRVItemInfo> Item, bool AdjustPara) {
  if (AdjustPara) PrepareItemForAppend(*Item);
  if (Item->Checkpoint) {
    // A copied item brings its checkpoint: it becomes the pending one.
    std::unique_ptr<TRVCPInfo> carried(Item->Checkpoint);
    Item->Checkpoint = nullptr;
    AddNamedCheckpointExTag(carried->Name, carried->RaiseEvent, carried->Tag);
  }
  AddItemAsIsR(std::move(Text), std::move(Item));
}

void TCustomRVData::AddItemAsIsR(std::string Text, std::unique_ptr<TCustomRVItemInfo> Item) {
  SetCP(*Item, lastCP_);
  Item->Inserting(this, Text, !(State & StateBit(rvstClearing)));
  TCustomRVItemInfo* raw = Item.release();
  items_->AddObject(std::move(Text), raw);
  raw->Inserted(this, ItemCount() - 1);
}

void TCustomRVData::AddItem(const std::u16string& Text, std::unique_ptr<TCustomRVItemInfo> Item) {
  PrepareItemForAppend(*Item);
  const bool unicode = Item->ItemOptions & ItemOpt(rvioUnicode);
  const int style = Item->StyleNo >= 0 ? GetActualStyle(*Item) : Item->AssociatedTextStyleNo();
  std::string raw = StringToRawItemText(Text, unicode, GetStyleCodePage(style));
  AddItemR(std::move(raw), std::move(Item), false);
}

const TFontInfo* TCustomRVData::ActualTextStyle(int StyleNo, int ParaNo) {
  TRVStyle* s = GetRVStyle();
  if (!s) return nullptr;
  return &s->TextStyles().ItemOrInvalid(GetActualStyleEx(StyleNo, ParaNo));
}

std::string TCustomRVData::ReplaceTabs(const std::string& s, int StyleNo, bool Unicode) {
  if (s.find('\t') == std::string::npos) return s;
  TRVStyle* sheet = GetRVStyle();
  const int spaces = sheet ? std::max(0, sheet->SpacesInTab) : 8;
  (void)StyleNo;
  std::string r;
  if (Unicode) {
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
      if (s[i] == '\t' && s[i + 1] == 0) {
        for (int k = 0; k < spaces; ++k) r += {' ', '\0'};
      } else {
        r += s[i];
        r += s[i + 1];
      }
    }
    if (s.size() % 2) r += s.back();
  } else {
    for (char c : s) {
      if (c == '\t') r.append(size_t(spaces), ' ');
      else r += c;
    }
  }
  return r;
}

void TCustomRVData::AddNLRTag(std::string s, int StyleNo, int ParaNo, const std::u16string& Tag) {
  std::unique_ptr<TCustomRVItemInfo> item = TextItemClass(this);
  item->StyleNo = StyleNo < 0 ? rvsnParaDefault : StyleNo;
  item->ParaNo = ParaNo;
  item->Tag = Tag;
  PrepareItemForAppend(*item);
  const TFontInfo* f = ActualTextStyle(item->StyleNo, item->ParaNo);
  if (f && f->Unicode) item->ItemOptions |= ItemOpt(rvioUnicode);
  std::string text = ReplaceTabs(s, item->StyleNo, (item->ItemOptions & ItemOpt(rvioUnicode)) != 0);
  AddItemR(std::move(text), std::move(item), false);
}

void TCustomRVData::AddRawTextItem(std::string s, int StyleNo, int ParaNo, const std::u16string& Tag) {
  std::unique_ptr<TCustomRVItemInfo> item = TextItemClass(this);
  item->StyleNo = StyleNo < 0 ? rvsnParaDefault : StyleNo;
  item->ParaNo = ParaNo;
  item->Tag = Tag;
  PrepareItemForAppend(*item);
  const TFontInfo* f = ActualTextStyle(item->StyleNo, item->ParaNo);
  if (f && f->Unicode) item->ItemOptions |= ItemOpt(rvioUnicode);
  AddItemR(std::move(s), std::move(item), false);
}

uint32_t TCustomRVData::GetStyleCodePage(int StyleNo) {
  TRVStyle* s = GetRVStyle();
  if (!s) return 0;
  const TFontInfo& f = s->TextStyles().ItemOrInvalid(StyleNo);
  if (f.Charset == 1 /* DEFAULT_CHARSET */ && s->DefCodePage != 0) return s->DefCodePage;
  return CharsetToCodePage(f.Charset);
}

void TCustomRVData::AddNLWTagRaw(std::string s, int StyleNo, int ParaNo, const std::u16string& Tag) {
  if (StyleNo < 0) StyleNo = rvsnParaDefault;
  const int para = ParaNo < 0 ? (ItemCount() > 0 ? (*items_)[ItemCount() - 1]->ParaNo : 0) : ParaNo;
  const TFontInfo* f = ActualTextStyle(StyleNo, para);
  if (f && !f->Unicode) s = RawUnicodeToAnsi(GetStyleCodePage(GetActualStyleEx(StyleNo, para)), s);
  AddNLRTag(std::move(s), StyleNo, ParaNo, Tag);
}

void TCustomRVData::AddNLWTag(const std::u16string& s, int StyleNo, int ParaNo, const std::u16string& Tag) {
  AddNLWTagRaw(StringToRawUnicode(s), StyleNo, ParaNo, Tag);
}

void TCustomRVData::AddNLATag(std::string s, int StyleNo, int ParaNo, const std::u16string& Tag) {
  if (StyleNo < 0) StyleNo = rvsnParaDefault;
  const int para = ParaNo < 0 ? (ItemCount() > 0 ? (*items_)[ItemCount() - 1]->ParaNo : 0) : ParaNo;
  const TFontInfo* f = ActualTextStyle(StyleNo, para);
  if (f && f->Unicode) s = AnsiToRawUnicode(GetStyleCodePage(GetActualStyleEx(StyleNo, para)), s);
  AddNLRTag(std::move(s), StyleNo, ParaNo, Tag);
}

void TCustomRVData::AddAnsiTextItem(std::string s, int StyleNo, int ParaNo, const std::u16string& Tag) {
  if (StyleNo < 0) StyleNo = rvsnParaDefault;
  const int para = ParaNo < 0 ? (ItemCount() > 0 ? (*items_)[ItemCount() - 1]->ParaNo : 0) : ParaNo;
  const TFontInfo* f = ActualTextStyle(StyleNo, para);
  if (f && f->Unicode) s = AnsiToRawUnicode(GetStyleCodePage(GetActualStyleEx(StyleNo, para)), s);
  AddRawTextItem(std::move(s), StyleNo, ParaNo, Tag);
}

void TCustomRVData::AddTab(int TextStyleNo, int ParaNo) {
  auto tab = std::make_unique<TRVTabItemInfo>(this);
  tab->TextStyleNo = TextStyleNo;
  tab->ParaNo = ParaNo;
  tab->SetSameAsPrev(ParaNo == -1);
  AddItemR(std::string(), std::move(tab), true);
}

namespace {
template <class Item>
void AddRect(TCustomRVData& d, const std::string& Name, std::unique_ptr<Item> item, int ParaNo,
             const std::u16string& Tag) {
  item->ParaNo = ParaNo;
  item->SetSameAsPrev(ParaNo == -1);
  item->Tag = Tag;
  d.AddItemR(Name, std::move(item), true);
}
}  // namespace

void TCustomRVData::AddPictureExTag(const std::string& Name, std::unique_ptr<graphics::Graphic> gr, int ParaNo,
                                    TRVVAlign VAlign, const std::u16string& Tag) {
  AddRect(*this, Name, std::make_unique<TRVGraphicItemInfo>(this, std::move(gr), VAlign), ParaNo, Tag);
}

void TCustomRVData::AddHotPictureTag(const std::string& Name, std::unique_ptr<graphics::Graphic> gr, int ParaNo,
                                     TRVVAlign VAlign, const std::u16string& Tag) {
  AddRect(*this, Name, std::make_unique<TRVHotGraphicItemInfo>(this, std::move(gr), VAlign), ParaNo, Tag);
}

void TCustomRVData::AddBulletExTag(const std::string& Name, int ImageIndex, const graphics::ImageList* ImageList,
                                   int ParaNo, const std::u16string& Tag) {
  AddRect(*this, Name, std::make_unique<TRVBulletItemInfo>(this, ImageIndex, ImageList, rvvaBaseline), ParaNo, Tag);
}

void TCustomRVData::AddHotspotExTag(const std::string& Name, int ImageIndex, int HotImageIndex,
                                    const graphics::ImageList* ImageList, int ParaNo, const std::u16string& Tag) {
  AddRect(*this, Name,
          std::make_unique<TRVHotspotItemInfo>(this, ImageIndex, HotImageIndex, ImageList, rvvaBaseline), ParaNo,
          Tag);
}

void TCustomRVData::AddControlExTag(const std::string& Name, std::unique_ptr<TRVEmbeddedControl> ctrl, int ParaNo,
                                    TRVVAlign VAlign, const std::u16string& Tag) {
  AddRect(*this, Name, std::make_unique<TRVControlItemInfo>(this, std::move(ctrl), VAlign), ParaNo, Tag);
}

void TCustomRVData::AddBreakExTag(uint8_t Width, TRVBreakStyle Style, TColor Color, const std::u16string& Tag) {
  auto br = std::make_unique<TRVBreakItemInfo>(this, Width, Style, Color);
  br->SetSameAsPrev(false);
  br->ParaNo = 0;
  br->Tag = Tag;
  AddItemR(std::string(), std::move(br), true);
}

// ------------------------------------------------------------------- removing

void TCustomRVData::Clear() {
  const bool wasClearing = State & StateBit(rvstClearing);
  State |= StateBit(rvstClearing);
  State &= ~(StateBit(rvstFirstParaAborted) | StateBit(rvstLastParaAborted));
  FirstParaListNo = FirstParaLevel = -1;
  try {
    if (!UsesSharedItems()) {
      for (int i = 0; i < ItemCount(); ++i) FreeItem(i, true);
      items_->Clear();
    }
    if (notAddedCP_) {
      notAddedCP_.reset();
      --cpCount_;
    }
    firstCP_ = lastCP_ = nullptr;
  } catch (...) {
    if (!wasClearing) State &= ~StateBit(rvstClearing);
    throw;
  }
  if (!wasClearing) State &= ~StateBit(rvstClearing);
}

void TCustomRVData::FreeItem(int ItemNo, bool Clearing) {
  TCustomRVItemInfo* item = GetItem(ItemNo);
  if (!item) return;
  std::string text = item->ItemText;
  ItemAction(rviaDestroying, item, text, this);
  DisposeItem(item, Clearing);
  items_->ReplaceObject(ItemNo, nullptr);
}

void TCustomRVData::DisposeItem(TCustomRVItemInfo* Item, bool) {
  if (!Item) return;
  FreeCheckpoint(Item->Checkpoint, true, true);
  if (auto* nt = dynamic_cast<TRVNonTextItemInfo*>(Item); nt && nt->HasThumbnail())
    GetThumbnailCache()->RemoveThumbnail(nt);
  delete Item;
}

void TCustomRVData::DeleteItems(int FirstItemNo, int Count) {
  if (UsesSharedItems() || FirstItemNo >= ItemCount()) return;
  if (FirstItemNo < 0) throw rtl::ListError(rtl::Format(u"List index out of bounds (%d)", FirstItemNo));
  Count = static_cast<int>(std::clamp<int64_t>(Count, 0, int64_t{ItemCount()} - FirstItemNo));
  for (int i = FirstItemNo; i < FirstItemNo + Count; ++i) FreeItem(i, false);
  items_->Delete(FirstItemNo, Count);
}

void TCustomRVData::DeleteSection(const std::u16string& CpName) {
  if (UsesSharedItems()) return;
  TRVCPInfo* cp = firstCP_;
  while (cp && cp->Name != CpName) cp = cp->Next;
  if (!cp) return;
  const int first = GetItemNo(cp->ItemInfo);
  TRVCPInfo* next = cp->Next;
  while (next && next->Name.empty()) next = next->Next;
  const int last = next ? GetItemNo(next->ItemInfo) - 1 : ItemCount() - 1;
  if (first >= 0 && last >= first) DeleteItems(first, last - first + 1);
}

// ------------------------------------------------------------------ item text

void TCustomRVData::SetItemTextR(int ItemNo, std::string s) {
  TCustomRVItemInfo* item = GetItem(ItemNo);
  if ((item->ItemOptions & ItemOpt(rvioUnicode)) && s.size() % 2 != 0) Fail(u"Can't perform Unicode operation");
  item->ItemText = std::move(s);
}

uint32_t TCustomRVData::GetItemCodePage(int ItemNo) {
  const TCustomRVItemInfo* item = GetItem(ItemNo);
  const int style = item->StyleNo >= 0 ? GetActualStyle(*item) : item->AssociatedTextStyleNo();
  return GetStyleCodePage(style < 0 ? 0 : style);
}

bool TCustomRVData::IsSymbolCharset(int ItemNo) {
  const TCustomRVItemInfo* item = GetItem(ItemNo);
  TRVStyle* s = GetRVStyle();
  return s && item->StyleNo >= 0 && s->TextStyles().ItemOrInvalid(GetActualStyle(*item)).IsSymbolCharset();
}

std::u16string TCustomRVData::GetItemTextExW(int ItemNo, const std::string& SourceStr) {
  const TCustomRVItemInfo* item = GetItem(ItemNo);
  if (item->StyleNo >= 0 && (item->ItemOptions & ItemOpt(rvioUnicode))) return RawUnicodeToString(SourceStr);
  if (item->StyleNo >= 0 && IsSymbolCharset(ItemNo)) return RawUnicodeToString(SymbolBytesToRawUnicode(SourceStr));
  return RawItemTextToString(SourceStr, false, GetItemCodePage(ItemNo));
}

std::u16string TCustomRVData::GetItemTextW(int ItemNo) { return GetItemTextExW(ItemNo, GetItem(ItemNo)->ItemText); }

std::string TCustomRVData::GetItemTextA(int ItemNo) { return GetItemTextExA(ItemNo, GetItemCodePage(ItemNo)); }

std::string TCustomRVData::GetItemTextExA(int ItemNo, uint32_t CodePage) {
  const TCustomRVItemInfo* item = GetItem(ItemNo);
  if (item->StyleNo < 0 || !(item->ItemOptions & ItemOpt(rvioUnicode))) return item->ItemText;
  if (IsSymbolCharset(ItemNo)) {
    std::string bytes = RawUnicodeToSymbolBytes(item->ItemText);
    if (CodePage != 0) bytes = RawUnicodeToAnsi(CodePage, AnsiToRawUnicode(0, bytes));
    return bytes;
  }
  return RawUnicodeToAnsi(CodePage, item->ItemText);
}

std::string TCustomRVData::GetTextInItemFormatW(int ItemNo, const std::u16string& s) {
  const TCustomRVItemInfo* item = GetItem(ItemNo);
  std::string raw = StringToRawUnicode(s);
  if (item->StyleNo >= 0 && (item->ItemOptions & ItemOpt(rvioUnicode))) return raw;
  return RawUnicodeToAnsi(GetItemCodePage(ItemNo), raw);
}

std::string TCustomRVData::GetTextInItemFormatA(int ItemNo, const std::string& s) {
  const TCustomRVItemInfo* item = GetItem(ItemNo);
  if (item->StyleNo >= 0 && (item->ItemOptions & ItemOpt(rvioUnicode)))
    return AnsiToRawUnicode(GetItemCodePage(ItemNo), s);
  return s;
}

void TCustomRVData::GetTextInfo(int ItemNo, std::u16string& AText, std::u16string& ATag) {
  if (GetItemStyle(ItemNo) < 0) Fail(kWrongKind);
  AText = GetItemText(ItemNo);
  ATag = GetItem(ItemNo)->Tag;
}

// ------------------------------------------------------------ item properties

void TCustomRVData::SetItemTag(int ItemNo, const std::u16string& ATag) {
  TCustomRVItemInfo* item = GetItem(ItemNo);
  if (item->Tag != ATag) item->Tag = ATag;
}

bool TCustomRVData::GetItemExtraIntProperty(int ItemNo, TRVExtraItemProperty Prop, int& Value) const {
  return GetItem(ItemNo)->GetExtraIntProperty(Prop, Value);
}
bool TCustomRVData::GetItemExtraIntPropertyEx(int ItemNo, int Prop, int& Value) const {
  return GetItem(ItemNo)->GetExtraIntPropertyEx(Prop, Value);
}
bool TCustomRVData::SetItemExtraIntPropertyEx(int ItemNo, int Prop, int Value) {
  return GetItem(ItemNo)->SetExtraIntPropertyEx(Prop, Value);
}
bool TCustomRVData::GetItemExtraStrProperty(int ItemNo, TRVExtraItemStrProperty Prop, std::u16string& Value) const {
  return GetItem(ItemNo)->GetExtraStrProperty(Prop, Value);
}
bool TCustomRVData::SetItemExtraStrProperty(int ItemNo, TRVExtraItemStrProperty Prop, const std::u16string& Value) {
  return SetItemExtraStrPropertyEx(ItemNo, Prop, Value);
}
bool TCustomRVData::GetItemExtraStrPropertyEx(int ItemNo, int Prop, std::u16string& Value) const {
  return GetItem(ItemNo)->GetExtraStrPropertyEx(Prop, Value);
}
bool TCustomRVData::SetItemExtraStrPropertyEx(int ItemNo, int Prop, const std::u16string& Value) {
  return GetItem(ItemNo)->SetExtraStrPropertyEx(Prop, Value);
}

void TCustomRVData::CheckItemClass(int ItemNo, bool Ok) const {
  (void)GetItem(ItemNo);
  if (!Ok) Fail(kWrongKind);
}

void TCustomRVData::GetBreakInfo(int ItemNo, int& AWidth, TRVBreakStyle& AStyle, TColor& AColor,
                                 std::u16string& ATag) const {
  auto* b = dynamic_cast<const TRVBreakItemInfo*>(GetItem(ItemNo));
  CheckItemClass(ItemNo, b != nullptr);
  AWidth = b->LineWidth;
  AStyle = b->Style;
  AColor = b->Color;
  ATag = b->Tag;
}

void TCustomRVData::SetBreakInfo(int ItemNo, int AWidth, TRVBreakStyle AStyle, TColor AColor,
                                 const std::u16string& ATag) {
  auto* b = dynamic_cast<TRVBreakItemInfo*>(GetItem(ItemNo));
  CheckItemClass(ItemNo, b != nullptr);
  b->LineWidth = AWidth;
  b->Style = AStyle;
  b->Color = AColor;
  b->Tag = ATag;
}

// ---------------------------------------------------------------- checkpoints

int TCustomRVData::AddNamedCheckpointExTag(const std::u16string& CpName, bool RaiseEvent, const std::u16string& Tag) {
  if (notAddedCP_) return cpCount_ - 1;
  notAddedCP_ = std::make_unique<TRVCPInfo>();
  notAddedCP_->Name = CpName;
  notAddedCP_->RaiseEvent = RaiseEvent;
  notAddedCP_->Tag = Tag;
  return cpCount_++;
}

void TCustomRVData::SetCP(TCustomRVItemInfo& Item, TRVCPInfo* PrevCP) {
  if (!notAddedCP_) return;
  TRVCPInfo* cp = notAddedCP_.release();
  cp->Prev = PrevCP;
  cp->Next = PrevCP ? PrevCP->Next : firstCP_;
  if (cp->Next) cp->Next->Prev = cp;
  if (PrevCP) PrevCP->Next = cp;
  else firstCP_ = cp;
  if (PrevCP == lastCP_) lastCP_ = cp;
  cp->ItemInfo = &Item;
  Item.Checkpoint = cp;
}

void TCustomRVData::UpdateCheckpointItemNumbers() {
  if (cpCount_ == 0) return;
  int seen = 0;
  for (int i = 0; i < ItemCount() && seen < cpCount_; ++i)
    if (TRVCPInfo* cp = (*items_)[i] ? (*items_)[i]->Checkpoint : nullptr) {
      cp->ItemNo = i;
      ++seen;
    }
}

void TCustomRVData::UpdateCPPos(TRVCPInfo* cp, int ItemNo) {
  if (ItemNo == -1 || !cp) return;
  UpdateCheckpointItemNumbers();
  cp->Next = cp->Prev = nullptr;
  if (!firstCP_) {
    firstCP_ = lastCP_ = cp;
    return;
  }
  if (cp->ItemNo < firstCP_->ItemNo) {
    cp->Next = firstCP_;
    firstCP_->Prev = cp;
    firstCP_ = cp;
  } else if (cp->ItemNo < lastCP_->ItemNo) {
    TRVCPInfo* at = firstCP_;
    while (at->Next && cp->ItemNo >= at->Next->ItemNo) at = at->Next;
    cp->Next = at->Next;
    cp->Prev = at;
    if (at->Next) at->Next->Prev = cp;
    at->Next = cp;
  } else {
    cp->Prev = lastCP_;
    lastCP_->Next = cp;
    lastCP_ = cp;
  }
}

void TCustomRVData::CreateItemCheckpoint(int ItemNo, const std::u16string& ATag, const std::u16string& AName,
                                         bool ARaiseEvent) {
  TCustomRVItemInfo* item = GetItem(ItemNo);
  if (item->Checkpoint) Fail(u"Checkpoint already exists");
  auto* cp = new TRVCPInfo();
  cp->Tag = ATag;
  cp->Name = AName;
  cp->RaiseEvent = ARaiseEvent;
  cp->ItemInfo = item;
  item->Checkpoint = cp;
  ++cpCount_;
  UpdateCPPos(cp, ItemNo);
}

void TCustomRVData::SetCheckpointInfo(int ItemNo, const std::u16string& ATag, const std::u16string& AName,
                                      bool ARaiseEvent) {
  TCustomRVItemInfo* item = GetItem(ItemNo);
  if (!item->Checkpoint) {
    CreateItemCheckpoint(ItemNo, ATag, AName, ARaiseEvent);
    return;
  }
  item->Checkpoint->Tag = ATag;
  item->Checkpoint->Name = AName;
  item->Checkpoint->RaiseEvent = ARaiseEvent;
}

bool TCustomRVData::RemoveCheckpoint(int ItemNo) {
  TCustomRVItemInfo* item = GetItem(ItemNo);
  const bool had = item->Checkpoint != nullptr;
  FreeCheckpoint(item->Checkpoint, true, true);
  return had;
}

void TCustomRVData::UnlinkCheckpoint(TRVCPInfo* cp, bool DecCount) {
  if (!cp) return;
  cp->ItemInfo = nullptr;
  if (firstCP_ == cp) firstCP_ = cp->Next;
  if (lastCP_ == cp) lastCP_ = cp->Prev;
  if (cp->Prev) cp->Prev->Next = cp->Next;
  if (cp->Next) cp->Next->Prev = cp->Prev;
  cp->Next = cp->Prev = nullptr;
  if (DecCount) --cpCount_;
}

void TCustomRVData::FreeCheckpoint(TRVCPInfo*& cp, bool AdjustLinks, bool DecCPCount) {
  if (!cp) return;
  if (AdjustLinks) UnlinkCheckpoint(cp, false);
  delete cp;
  cp = nullptr;
  if (DecCPCount) --cpCount_;
}

TRVCPInfo* TCustomRVData::FindCheckpointByName(const std::u16string& Name) const {
  for (TRVCPInfo* cp = firstCP_; cp; cp = cp->Next)
    if (cp->Name == Name) return cp;
  return notAddedCP_ && notAddedCP_->Name == Name ? notAddedCP_.get() : nullptr;
}

TRVCPInfo* TCustomRVData::FindCheckpointByTag(const std::u16string& Tag) const {
  for (TRVCPInfo* cp = firstCP_; cp; cp = cp->Next)
    if (cp->Tag == Tag) return cp;
  return notAddedCP_ && notAddedCP_->Tag == Tag ? notAddedCP_.get() : nullptr;
}

TRVCPInfo* TCustomRVData::GetCheckpointByNo(int No) const {
  if (No < 0 || No >= cpCount_) throw EDuvoZareError(rtl::Format(u"Invalid checkpoint index - %d", No));
  if (notAddedCP_ && No == cpCount_ - 1) return notAddedCP_.get();
  TRVCPInfo* cp = firstCP_;
  for (int i = 0; cp && i < No; ++i) cp = cp->Next;
  return cp;
}

TRVCPInfo* TCustomRVData::GetNextCheckpoint(const TRVCPInfo* cp) const {
  if (!cp) Fail(kNilParam);
  if (cp == notAddedCP_.get()) return nullptr;
  return cp->Next ? cp->Next : notAddedCP_.get();
}

TRVCPInfo* TCustomRVData::GetPrevCheckpoint(const TRVCPInfo* cp) const {
  if (!cp) Fail(kNilParam);
  if (cp == notAddedCP_.get()) return lastCP_;
  return cp->Prev;
}

int TCustomRVData::GetCheckpointItemNo(const TRVCPInfo* cp) const {
  if (!cp) Fail(kNilParam);
  if (cp == notAddedCP_.get()) return -1;
  const int no = GetItemNo(cp->ItemInfo);
  if (no < 0) Fail(kBadCPData);
  return no;
}

int TCustomRVData::GetCheckpointNo(const TRVCPInfo* cp) const {
  if (!cp) Fail(kNilParam);
  int n = 0;
  for (const TRVCPInfo* c = firstCP_; c; c = c->Next, ++n)
    if (c == cp) return n;
  if (cp == notAddedCP_.get()) return n;
  Fail(kBadCPData);
}

void TCustomRVData::GetCheckpointInfo(const TRVCPInfo* cp, std::u16string& Tag, std::u16string& Name,
                                      bool& RaiseEvent) const {
  if (!cp) Fail(kNilParam);
  Tag = cp->Tag;
  Name = cp->Name;
  RaiseEvent = cp->RaiseEvent;
}

}  // namespace richtext
