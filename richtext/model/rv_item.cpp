#include "richtext/model/rv_item.h"
#include "richtext/model/rv_rect_items.h"

#include <algorithm>
#include <mutex>

#include "platform/gdi/canvas.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/unicode.h"
#include "richtext/format/draw_items.h"
#include "richtext/import/raw_unicode.h"
#include "richtext/model/list_styles.h"
#include "richtext/model/rv_data.h"

namespace richtext {

const char* ExtraItemPropertyName(TRVExtraItemProperty Prop) {
  static const char* const names[] = {
      "",         "vshift",      "vshiftabs",   "width",       "height",    "transparent",    "tmode",
      "tcolor",   "minheightonpage", "spacing", "resizable",   "unremovable", "nohtmlsize", "ainterval",
      "visible",  "hidden",      "shared",      "borderwidth", "color",     "bordercolor",    "outerhspacing",
      "outervspacing", "valign"};
  return Prop >= 0 && Prop <= rvepVAlign ? names[Prop] : "";
}

const char* ExtraItemStrPropertyName(TRVExtraItemStrProperty Prop) {
  static const char* const names[] = {"", "hint", "alt", "filename", "tag"};
  return Prop >= 0 && Prop <= rvespTag ? names[Prop] : "";
}

// ------------------------------------------------------------- small records

const std::u16string& TRVSparseText::str() const {
  static const std::u16string none;
  return text_ ? *text_ : none;
}

void TRVCPInfo::Assign(const TRVCPInfo& Source) {
  Name = Source.Name;
  RaiseEvent = Source.RaiseEvent;
  Tag = Source.Tag;
  Persistent = Source.Persistent;
}

std::unique_ptr<TRVCPInfo> TRVCPInfo::CreateCopy() const {
  auto cp = std::make_unique<TRVCPInfo>();
  cp->Assign(*this);
  return cp;
}

void TRVDeleteUnusedStylesData::Init(TRVStyle& s) {
  auto fill = [](std::vector<int>& v, int n, bool cleaned) { v.assign(size_t(std::max(n, 0)), cleaned ? 0 : 1); };
  fill(UsedTextStyles, s.TextStyles().Count(), FTextStyles);
  fill(UsedParaStyles, s.ParaStyles().Count(), FParaStyles);
  fill(UsedListStyles, s.ListStyles().Count(), FListStyles);
  for (int i = 0; i < s.TextStyles().Count(); ++i)
    if (s.TextStyles()[i].Standard) UsedTextStyles[size_t(i)] = 1;
  for (int i = 0; i < s.ParaStyles().Count(); ++i)
    if (s.ParaStyles()[i].Standard) UsedParaStyles[size_t(i)] = 1;
  if (s.DefUnicodeStyle >= 0 && s.DefUnicodeStyle < s.TextStyles().Count())
    UsedTextStyles[size_t(s.DefUnicodeStyle)] = 1;
}

void TRVDeleteUnusedStylesData::ConvertToShifts() {
  for (std::vector<int>* v : {&UsedTextStyles, &UsedParaStyles, &UsedListStyles}) {
    int deleted = 0;
    for (int& e : *v) {
      if (e == 0) ++deleted;
      else e = 1 + deleted;
    }
  }
}

// --------------------------------------------------------------------- items

TCustomRVItemInfo::TCustomRVItemInfo(TCustomRVData*) {}
TCustomRVItemInfo::~TCustomRVItemInfo() = default;

void TCustomRVItemInfo::SetSameAsPrev(bool Value) {
  if (Value) ItemOptions = static_cast<TRVItemOptions>((ItemOptions | ItemOpt(rvioSameAsPrev)) &
                                                       ~(ItemOpt(rvioPageBreakBefore) | ItemOpt(rvioBR)));
  else ItemOptions &= static_cast<TRVItemOptions>(~ItemOpt(rvioSameAsPrev));
}

void TCustomRVItemInfo::SetPageBreakBefore(bool Value) {
  if (Value) ItemOptions = static_cast<TRVItemOptions>((ItemOptions | ItemOpt(rvioPageBreakBefore)) &
                                                       ~(ItemOpt(rvioSameAsPrev) | ItemOpt(rvioBR)));
  else ItemOptions &= static_cast<TRVItemOptions>(~ItemOpt(rvioPageBreakBefore));
}

void TCustomRVItemInfo::SetBR(bool Value) {
  if (Value && !GetBoolValue(rvbpFullWidth))
    ItemOptions = static_cast<TRVItemOptions>((ItemOptions | ItemOpt(rvioBR)) & ~ItemOpt(rvioSameAsPrev));
  else ItemOptions &= static_cast<TRVItemOptions>(~ItemOpt(rvioBR));
}

void TCustomRVItemInfo::SetClearLeft(bool Value) {
  if (Value && SameAsPrev()) return;
  if (Value) ItemOptions |= ItemOpt(rvioClearLeft);
  else ItemOptions &= static_cast<TRVItemOptions>(~ItemOpt(rvioClearLeft));
}

void TCustomRVItemInfo::SetClearRight(bool Value) {
  if (Value && SameAsPrev()) return;
  if (Value) ItemOptions |= ItemOpt(rvioClearRight);
  else ItemOptions &= static_cast<TRVItemOptions>(~ItemOpt(rvioClearRight));
}

bool TCustomRVItemInfo::ParaStart(bool CountBR) const {
  if (SameAsPrev()) return false;
  return !(BR() && !CountBR);
}

void TCustomRVItemInfo::AssignParaProperties(const TCustomRVItemInfo& s) {
  SetSameAsPrev(s.SameAsPrev());
  SetBR(s.BR());
  SetPageBreakBefore(s.PageBreakBefore());
  SetClearLeft(s.ClearLeft());
  SetClearRight(s.ClearRight());
}

int TCustomRVItemInfo::GetMinWidth(const TRVScreenAndDevice* sad, gdi::Canvas*, TCustomRVData*) {
  return sad ? rtl::MulDiv(5, sad->ppixDevice, sad->ppixScreen) : 5;
}

std::string TCustomRVItemInfo::AsText(int, TCustomRVData*, const std::string&, bool, bool, uint32_t) { return {}; }

bool TCustomRVItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
  switch (Prop) {
    case rvbpValid:
    case rvbpRequiresRVFLines:
    case rvbpSwitchToAssStyleNo:
    case rvbpDocXInRun: return true;
    default: return false;
  }
}

bool TCustomRVItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const {
  switch (Prop) {
    case rvbpPrintToBMP: return true;
    case rvbpPrintToBMPIfNoMetafiles: return GetBoolValueEx(rvbpPrintToBMP, RVStyle);
    default: return false;
  }
}

std::unique_ptr<TRVDrawLineInfo> TCustomRVItemInfo::CreatePrintingDrawItem(TCustomRVData*, const TParaInfo&,
                                                                           const TRVScreenAndDevice&) {
  return nullptr;
}

void TCustomRVItemInfo::PaintFullWidth(int, int, int, gdi::Canvas&, TRVItemDrawStates, TRVStyle&, const gdi::Rect&,
                                       TCustomRVData*, TRVDrawLineInfo&, int, int, const TRVPaintItemPart*, bool) {}
void TCustomRVItemInfo::Paint(int, int, gdi::Canvas&, TRVItemDrawStates, TRVDrawLineInfo&, TCustomRVData*, bool) {}
bool TCustomRVItemInfo::PrintToBitmap(graphics::Bitmap&, bool, TCustomRVData*, int, int, TRVColorMode) {
  return false;
}
void TCustomRVItemInfo::Print(gdi::Canvas&, int, int, int, bool, bool, const TRVScreenAndDevice&, int, TRVColorMode,
                              TCustomRVData*, TRVDrawLineInfo&, int, bool) {}
std::unique_ptr<TRVDrawLineInfo> TCustomRVItemInfo::CreatePrintingDrawItem(TCustomRVData*,
                                                                         const TRVScreenAndDevice&) {
  return nullptr;
}
int TCustomRVItemInfo::GetImageWidth(TRVStyle*) const { return 0; }
int TCustomRVItemInfo::GetImageHeight(TRVStyle*) const { return 0; }
int TCustomRVItemInfo::GetImageWidthEx(TRVStyle* RVStyle, const TRVScreenAndDevice* sad) const {
  const int w = GetImageWidth(RVStyle);
  return sad ? rtl::MulDiv(w, sad->ppixDevice, sad->ppixScreen) : w;
}
int TCustomRVItemInfo::GetImageHeightEx(TRVStyle* RVStyle, const TRVScreenAndDevice* sad) const {
  const int h = GetImageHeight(RVStyle);
  return sad ? rtl::MulDiv(h, sad->ppiyDevice, sad->ppiyScreen) : h;
}

void TCustomRVItemInfo::Inserting(TCustomRVData* RVData, std::string& Text, bool) {
  if (RVData) RVData->ItemAction(rviaInserting, this, Text, RVData);
}

void TCustomRVItemInfo::Inserted(TCustomRVData* RVData, int) {
  if (!RVData) return;
  std::string empty;
  RVData->ItemAction(rviaInserted, this, empty, RVData);
}

void TCustomRVItemInfo::OnDocWidthChange(int, TRVDrawLineInfo&, bool, gdi::Canvas&, TCustomRVData*,
                                         const TRVScreenAndDevice*, int& HShift, int& Desc, bool, bool, bool) {
  HShift = 0;
  Desc = 1;
}

int TCustomRVItemInfo::GetFinalPrintingWidth(gdi::Canvas&, TRVDrawLineInfo& dli, TCustomRVData*, int, int) {
  return dli.GetObjectWidth();
}

void TCustomRVItemInfo::WriteRVFExtraProps(rtl::Stream& Stream) const {
  if (Hint.empty()) return;
  // "%s=%s" in UTF-8, one line.
  std::string line = std::string(ExtraItemStrPropertyName(rvespHint)) + "=" + rtl::ToUtf8(Hint.str()) + "\r\n";
  Stream.WriteBytes(line);
}

void TCustomRVItemInfo::Assign(const TCustomRVItemInfo& Source) {
  if (typeid(Source) == typeid(*this)) StyleNo = Source.StyleNo;
  ParaNo = Source.ParaNo;
  ItemOptions = Source.ItemOptions;
  Hint = Source.Hint;
}

void TCustomRVItemInfo::MarkStylesInUse(TRVDeleteUnusedStylesData& d) {
  if (ParaNo >= 0 && ParaNo < static_cast<int>(d.UsedParaStyles.size())) d.UsedParaStyles[size_t(ParaNo)] = 1;
}

namespace {
// Moves a style number down by the deleted styles before it.
void Shift(int32_t& no, const std::vector<int>& shifts) {
  if (no >= 0 && no < static_cast<int>(shifts.size()) && shifts[size_t(no)] > 0) no -= shifts[size_t(no)] - 1;
}
}  // namespace

void TCustomRVItemInfo::UpdateStyles(TRVDeleteUnusedStylesData& d) { Shift(ParaNo, d.UsedParaStyles); }

bool TCustomRVItemInfo::SetExtraIntPropertyEx(int Prop, int Value) {
  if (Prop < rvepUnknown || Prop > rvepVAlign) return false;
  return SetExtraIntProperty(static_cast<TRVExtraItemProperty>(Prop), Value);
}

bool TCustomRVItemInfo::GetExtraIntPropertyEx(int Prop, int& Value) const {
  if (Prop < rvepUnknown || Prop > rvepVAlign) return false;
  return GetExtraIntProperty(static_cast<TRVExtraItemProperty>(Prop), Value);
}

bool TCustomRVItemInfo::SetExtraStrProperty(TRVExtraItemStrProperty Prop, const std::u16string& Value) {
  if (Prop == rvespHint) Hint = Value;
  else if (Prop == rvespTag) Tag = Value;
  else return false;
  return true;
}

bool TCustomRVItemInfo::GetExtraStrProperty(TRVExtraItemStrProperty Prop, std::u16string& Value) const {
  if (Prop == rvespHint) Value = Hint;
  else if (Prop == rvespTag) Value = Tag;
  else return false;
  return true;
}

bool TCustomRVItemInfo::SetExtraStrPropertyEx(int Prop, const std::u16string& Value) {
  if (Prop < rvespUnknown || Prop > rvespTag) return false;
  return SetExtraStrProperty(static_cast<TRVExtraItemStrProperty>(Prop), Value);
}

bool TCustomRVItemInfo::GetExtraStrPropertyEx(int Prop, std::u16string& Value) const {
  if (Prop < rvespUnknown || Prop > rvespTag) return false;
  return GetExtraStrProperty(static_cast<TRVExtraItemStrProperty>(Prop), Value);
}

namespace {
// One step of restyling: the new number from the map or the replay list.
bool Remap(int32_t& no, const std::vector<int>* map, const std::vector<int>* newIndices,
           std::vector<int>* oldIndices, int& index) {
  int32_t next = no;
  if (map) {
    if (no < 0 || no >= static_cast<int>(map->size())) return false;
    next = (*map)[size_t(no)];
  } else if (newIndices) {
    if (index < 0 || index >= static_cast<int>(newIndices->size())) return false;
    next = (*newIndices)[size_t(index)];
  }
  if (oldIndices) oldIndices->push_back(no);
  no = next;
  ++index;
  return true;
}
}  // namespace

void TCustomRVItemInfo::ChangeParagraphStyles(const std::vector<int>* ParaMapList, const std::vector<int>* NewIndices,
                                              std::vector<int>* OldIndices, int& Index) {
  if (ParaNo < 0) return;
  Remap(ParaNo, ParaMapList, NewIndices, OldIndices, Index);
}

void TCustomRVItemInfo::ChangeTextStyles(const std::vector<int>* TextMapList, const std::vector<int>* NewIndices,
                                         std::vector<int>* OldIndices, int& Index) {
  if (StyleNo >= 0) {
    if (StyleNo != rvsnParaDefault) Remap(StyleNo, TextMapList, NewIndices, OldIndices, Index);
    return;
  }
  int32_t assoc = AssociatedTextStyleNo();
  if (assoc < 0 || assoc == rvsnParaDefault) return;
  if (Remap(assoc, TextMapList, NewIndices, OldIndices, Index)) SetAssociatedTextStyleNo(assoc);
}

int TCustomRVItemInfo::GetActualTextStyleNo(const TRVStyle* RVStyle) const {
  const int no = StyleNo >= 0 ? StyleNo : AssociatedTextStyleNo();
  if (RVStyle && no == rvsnParaDefault) {
    const int def = const_cast<TRVStyle*>(RVStyle)->ParaStyles().ItemOrInvalid(ParaNo).DefStyleNo;
    return def < 0 ? 0 : def;
  }
  return no;
}

std::unique_ptr<TCustomRVItemInfo> TCustomRVItemInfo::CreateDuplicate(
    TCustomRVData* RVData, bool CopyCheckpoint, std::unique_ptr<TRVCPInfo>* CheckpointCopy) const {
  std::unique_ptr<TCustomRVItemInfo> copy = NewInstance(RVData);
  copy->StyleNo = StyleNo;
  copy->Assign(*this);
  if (CopyCheckpoint && Checkpoint && CheckpointCopy) *CheckpointCopy = Checkpoint->CreateCopy();
  copy->Tag = Tag;
  return copy;
}

bool TRVTextItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const {
  auto jump = [&] {
    return RVStyle && RVStyle->TextStyles().ItemOrInvalid(GetActualTextStyleNo(RVStyle)).Jump;
  };
  switch (Prop) {
    case rvbpJump:
    case rvbpAllowsFocus:
    case rvbpXORFocus: return jump();
    case rvbpHotColdJump: return jump() && RVStyle->StyleHoverSensitive(GetActualTextStyleNo(RVStyle));
    case rvbpActualPrintSize: return true;
    default: return TCustomRVItemInfo::GetBoolValueEx(Prop, RVStyle);
  }
}

void TRVTextItemInfo::MarkStylesInUse(TRVDeleteUnusedStylesData& d) {
  TCustomRVItemInfo::MarkStylesInUse(d);
  if (StyleNo >= 0 && StyleNo < static_cast<int>(d.UsedTextStyles.size())) d.UsedTextStyles[size_t(StyleNo)] = 1;
}

void TRVTextItemInfo::UpdateStyles(TRVDeleteUnusedStylesData& d) {
  TCustomRVItemInfo::UpdateStyles(d);
  Shift(StyleNo, d.UsedTextStyles);
}

// ------------------------------------------------------------ non-text items

int TRVNonTextItemInfo::GetHeightEx(TRVStyle* RVStyle, const TRVScreenAndDevice* sad) const {
  const int h = GetHeight(RVStyle);
  return sad ? rtl::MulDiv(h, sad->ppiyDevice, sad->ppiyScreen) : h;
}

int TRVNonTextItemInfo::GetWidthEx(TRVStyle* RVStyle, const TRVScreenAndDevice* sad) const {
  const int w = GetWidth(RVStyle);
  return sad ? rtl::MulDiv(w, sad->ppixDevice, sad->ppixScreen) : w;
}

void TRVNonTextItemInfo::Assign(const TCustomRVItemInfo& Source) {
  if (auto* s = dynamic_cast<const TRVNonTextItemInfo*>(&Source)) {
    DeleteProtect = s->DeleteProtect;
    Hidden = s->Hidden;
  }
  TCustomRVItemInfo::Assign(Source);
}

bool TRVNonTextItemInfo::SetExtraIntProperty(TRVExtraItemProperty Prop, int Value) {
  if (Prop == rvepDeleteProtect) DeleteProtect = Value != 0;
  else if (Prop == rvepHidden) Hidden = Value != 0;
  else return TCustomRVItemInfo::SetExtraIntProperty(Prop, Value);
  return true;
}

bool TRVNonTextItemInfo::GetExtraIntProperty(TRVExtraItemProperty Prop, int& Value) const {
  if (Prop == rvepDeleteProtect) Value = DeleteProtect ? 1 : 0;
  else if (Prop == rvepHidden) Value = Hidden ? 1 : 0;
  else return TCustomRVItemInfo::GetExtraIntProperty(Prop, Value);
  return true;
}

bool TRVFullLineItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
  return Prop == rvbpFullWidth || TRVNonTextItemInfo::GetBoolValue(Prop);
}

// --------------------------------------------------------- item list, registry

void TRVItemList::AddObject(std::string ItemText, TCustomRVItemInfo* Item) {
  Item->ItemText = std::move(ItemText);
  items_.push_back(Item);
}

void TRVItemList::InsertObject(int Index, std::string ItemText, TCustomRVItemInfo* Item) {
  Item->ItemText = std::move(ItemText);
  items_.insert(items_.begin() + std::clamp(Index, 0, Count()), Item);
}

int TRVItemList::IndexOfObject(const TCustomRVItemInfo* Item) const {
  auto it = std::find(items_.begin(), items_.end(), Item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

namespace {
struct TDuvoZareItemTypeInfo {
  int StyleNo;
  TRVItemClass ItemClass;
};
std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}
std::vector<TDuvoZareItemTypeInfo>& ItemClassRegistry() {
  static std::vector<TDuvoZareItemTypeInfo> r;
  return r;
}
std::unique_ptr<TCustomRVItemInfo> NewTextItem(TCustomRVData* RVData) {
  return std::make_unique<TRVTextItemInfo>(RVData);
}
}  // namespace

TRVItemClass TextItemClass = &NewTextItem;

void RegisterItemClass(int StyleNo, TRVItemClass ItemClass) {
  const std::u16string refused = u"Can't register DuvoZare item type - this StyleNo is already registered";
  if (StyleNo >= -9) throw EDuvoZareError(refused);
  std::lock_guard lock(RegistryMutex());
  for (const TDuvoZareItemTypeInfo& e : ItemClassRegistry()) {
    if (e.StyleNo != StyleNo) continue;
    if (e.ItemClass == ItemClass) return;
    throw EDuvoZareError(refused);
  }
  ItemClassRegistry().push_back({StyleNo, ItemClass});
}

void UnregisterItemClass(TRVItemClass ItemClass) {
  std::lock_guard lock(RegistryMutex());
  auto& r = ItemClassRegistry();
  std::erase_if(r, [&](const TDuvoZareItemTypeInfo& e) { return e.ItemClass == ItemClass; });
}

std::unique_ptr<TCustomRVItemInfo> CreateItemByStyleNo(int StyleNo, TCustomRVData* RVData) {
  std::unique_ptr<TCustomRVItemInfo> item;
  if (StyleNo >= 0) {
    item = TextItemClass(RVData);
  } else {
    switch (StyleNo) {
      case rvsnBreak: item = std::make_unique<TRVBreakItemInfo>(RVData); break;
      case rvsnTab: item = std::make_unique<TRVTabItemInfo>(RVData); break;
      case rvsnPicture:
      case rvsnHotspot:
      case rvsnControl:
      case rvsnBullet:
      case rvsnHotPicture: item = CreateRectItem(StyleNo, RVData); break;
      // List markers are built in too; they answer here once their class exists.
      case rvsnListMarker: return nullptr;
      default: {
        TRVItemClass cls = nullptr;
        {
          std::lock_guard lock(RegistryMutex());
          for (const TDuvoZareItemTypeInfo& e : ItemClassRegistry())
            if (e.StyleNo == StyleNo) {
              cls = e.ItemClass;
              break;
            }
        }
        if (!cls) return nullptr;
        item = cls(RVData);
      }
    }
  }
  if (item) item->StyleNo = StyleNo;
  return item;
}

}  // namespace richtext
