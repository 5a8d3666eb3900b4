// The container's operations between items and the style sheet: actual
// styles, finding or adding styles, removing unused ones; loading RTF and
// joining the loaded items; copying and moving whole documents.
#include <algorithm>
#include <filesystem>

#include "richtext/import/raw_unicode.h"
#include "richtext/import/rtf_import.h"
#include "richtext/model/list_styles.h"
#include "richtext/model/rv_data.h"
#include "richtext/model/style_templates.h"
#include "platform/rtl/unicode.h"

namespace richtext {

// ------------------------------------------------------------- styles in use

int TCustomRVData::GetActualTextStyle(const TCustomRVItemInfo& Item) {
  if (Item.StyleNo >= 0) return GetActualStyle(Item);
  const int assoc = Item.AssociatedTextStyleNo();
  if (assoc < 0) return assoc;
  const int style = GetActualStyleEx(assoc, Item.ParaNo);
  if (style != assoc && assoc != rvsnParaDefault) ModifyStyleNoByTemplate(const_cast<TCustomRVItemInfo&>(Item), style);
  return style;
}

int TCustomRVData::GetStyleFromStyleTemplate(int StyleNo, int ParaNo) {
  if (ParaNo < 0 || !UseStyleTemplates() || (GetAbsoluteRootData()->State & StateBit(rvstNoStyleTemplateAdustment)))
    return StyleNo;
  TRVStyle* sheet = GetRVStyle();
  if (!sheet || StyleNo >= sheet->TextStyles().Count()) return StyleNo;
  const TFontInfo& text = sheet->TextStyles()[StyleNo];
  const int paraTemplate = sheet->ParaStyles().ItemOrInvalid(ParaNo).StyleTemplateId;
  if (text.ParaStyleTemplateId == paraTemplate &&
      !(text.StyleTemplateId >= 1 && text.StyleTemplateId == text.ParaStyleTemplateId))
    return StyleNo;
  // The same text in a paragraph of another template: its own changes kept,
  // the rest taken from the templates it now sits under.
  TRVStyleTemplateCollection& templates = sheet->StyleTemplates();
  TFontInfo copy;
  copy.Assign(text);
  TRVStyleTemplate::UpdateModifiedTextStyleProperties(templates.FindItemById(copy.StyleTemplateId), copy,
                                                      templates.FindItemById(copy.ParaStyleTemplateId));
  copy.ParaStyleTemplateId = paraTemplate;
  if (copy.ParaStyleTemplateId == copy.StyleTemplateId) copy.StyleTemplateId = -1;
  TRVStyleTemplate::ApplyToTextStyle(templates.FindItemById(copy.StyleTemplateId), copy,
                                     templates.FindItemById(copy.ParaStyleTemplateId));
  return GetOrAddTextStyle(copy);
}

int TCustomRVData::GetFirstTextStyleNo(bool OnlyWithEmptyTags) {
  for (int i = 0; i < ItemCount(); ++i) {
    const TCustomRVItemInfo& item = *GetItem(i);
    if (item.StyleNo >= 0 && (!OnlyWithEmptyTags || item.Tag.empty())) return GetActualStyle(item);
  }
  return 0;
}

int TCustomRVData::GetOrAddTextStyle(const TFontInfo& TextStyle) {
  TRVStyle& sheet = *GetRVStyle();
  const int before = sheet.TextStyles().Count();
  const int index = sheet.FindTextStyle(TextStyle);
  if (index == before) AfterAddStyle(sheet.TextStyles()[index]);
  return index;
}

int TCustomRVData::GetOrAddParaStyle(const TParaInfo& ParaStyle) {
  TRVStyle& sheet = *GetRVStyle();
  const int before = sheet.ParaStyles().Count();
  const int index = sheet.FindParaStyle(ParaStyle);
  if (index == before) AfterAddStyle(sheet.ParaStyles()[index]);
  return index;
}

namespace {

// Marks a style used and follows its references; a reference outside the
// collection is set to -1 rather than followed.
template <class Styles, class Follow>
void CloseUsedSet(Styles& styles, std::vector<int>& used, Follow follow) {
  const int n = styles.Count();
  std::vector<char> visited(size_t(n), 0);
  std::vector<int> stack;
  for (int i = 0; i < n; ++i) {
    if (!used[size_t(i)] || visited[size_t(i)]) continue;
    stack.push_back(i);
    while (!stack.empty()) {
      const int s = stack.back();
      stack.pop_back();
      if (visited[size_t(s)]) continue;
      visited[size_t(s)] = 1;
      used[size_t(s)] = 1;
      follow(styles[s], [&](int& ref) {
        if (ref < 0) return;
        if (ref >= n) ref = -1;
        else if (!visited[size_t(ref)]) stack.push_back(ref);
      });
    }
  }
}

// The new number of a reference after the deletions (-1 when outside or deleted).
void Renumber(int& ref, const std::vector<int>& shifts) {
  if (ref < 0) return;
  if (ref >= static_cast<int>(shifts.size()) || shifts[size_t(ref)] == 0) ref = -1;
  else ref -= shifts[size_t(ref)] - 1;
}

}  // namespace

void TCustomRVData::MarkStylesInUse(TRVDeleteUnusedStylesData& Data) {
  TRVStyle& sheet = *GetRVStyle();
  Data.Init(sheet);
  DoMarkStylesInUse(Data);
  if (Data.FParaStyles)
    CloseUsedSet(sheet.ParaStyles(), Data.UsedParaStyles, [](TParaInfo& p, auto visit) {
      visit(p.BaseStyleNo);
      visit(p.NextParaNo);
    });
  if (Data.FTextStyles) {
    for (int i = 0; i < sheet.ParaStyles().Count(); ++i) {
      const int def = sheet.ParaStyles()[i].DefStyleNo;
      if (Data.UsedParaStyles[size_t(i)] && def >= 0 && def < sheet.TextStyles().Count())
        Data.UsedTextStyles[size_t(def)] = 1;
    }
    if (sheet.DefUnicodeStyle >= 0) {
      if (sheet.DefUnicodeStyle < sheet.TextStyles().Count()) Data.UsedTextStyles[size_t(sheet.DefUnicodeStyle)] = 1;
      else sheet.DefUnicodeStyle = -1;
    }
    CloseUsedSet(sheet.TextStyles(), Data.UsedTextStyles, [](TFontInfo& f, auto visit) {
      visit(f.BaseStyleNo);
      visit(f.NextStyleNo);
    });
  }
  if (Data.FListStyles)
    CloseUsedSet(sheet.ListStyles(), Data.UsedListStyles, [](TRVListInfo& l, auto visit) { visit(l.BaseStyleNo); });
}

void TCustomRVData::DoMarkStylesInUse(TRVDeleteUnusedStylesData& Data) {
  for (int i = 0; i < ItemCount(); ++i) GetItem(i)->MarkStylesInUse(Data);
}

void TCustomRVData::DoUpdateStyles(TRVDeleteUnusedStylesData& Data) {
  for (int i = 0; i < ItemCount(); ++i) GetItem(i)->UpdateStyles(Data);
}

void TCustomRVData::DeleteMarkedStyles(TRVDeleteUnusedStylesData& Data) {
  TRVStyle& sheet = *GetRVStyle();
  Data.ConvertToShifts();
  const auto& ts = Data.UsedTextStyles;
  const auto& ps = Data.UsedParaStyles;
  const auto& ls = Data.UsedListStyles;
  for (int i = static_cast<int>(ts.size()) - 1; i >= 0; --i)
    if (ts[size_t(i)] == 0) sheet.TextStyles().Delete(i);
  for (int i = static_cast<int>(ps.size()) - 1; i >= 0; --i)
    if (ps[size_t(i)] == 0) sheet.ParaStyles().Delete(i);
  for (int i = static_cast<int>(ls.size()) - 1; i >= 0; --i)
    if (ls[size_t(i)] == 0) sheet.ListStyles().Delete(i);
  if (Data.FTextStyles)
    for (int i = 0; i < sheet.TextStyles().Count(); ++i) {
      Renumber(sheet.TextStyles()[i].BaseStyleNo, ts);
      Renumber(sheet.TextStyles()[i].NextStyleNo, ts);
    }
  for (int i = 0; i < sheet.ParaStyles().Count(); ++i) {
    TParaInfo& p = sheet.ParaStyles()[i];
    if (Data.FParaStyles) {
      Renumber(p.BaseStyleNo, ps);
      Renumber(p.NextParaNo, ps);
    }
    if (Data.FTextStyles) Renumber(p.DefStyleNo, ts);
  }
  if (Data.FListStyles)
    for (int i = 0; i < sheet.ListStyles().Count(); ++i) Renumber(sheet.ListStyles()[i].BaseStyleNo, ls);
  DoUpdateStyles(Data);
  AfterDeleteStyles(Data);
}

void TCustomRVData::DeleteUnusedStyles(bool TextStyles, bool ParaStyles, bool ListStyles) {
  TRVStyle* sheet = GetRVStyle();
  if (!sheet) return;
  TRVDeleteUnusedStylesData data(TextStyles, ParaStyles, ListStyles);
  MarkStylesInUse(data);
  DeleteMarkedStyles(data);
  if (TextStyles && sheet->DefUnicodeStyle >= 0) Renumber(sheet->DefUnicodeStyle, data.UsedTextStyles);
}

void TCustomRVData::ChangeParagraphStyles(const std::vector<int>* ParaMapList, const std::vector<int>* NewIndices,
                                          std::vector<int>* OldIndices, int& Index) {
  for (int i = 0; i < ItemCount(); ++i) GetItem(i)->ChangeParagraphStyles(ParaMapList, NewIndices, OldIndices, Index);
}

void TCustomRVData::ChangeTextStyles(const std::vector<int>* TextMapList, const std::vector<int>* NewIndices,
                                     std::vector<int>* OldIndices, int& Index) {
  for (int i = 0; i < ItemCount(); ++i) GetItem(i)->ChangeTextStyles(TextMapList, NewIndices, OldIndices, Index);
}

void TCustomRVData::ConvertToDifferentUnits(TRVStyleUnits NewUnits, TRVStyle& RVStyle, bool ConvertItems) {
  if (!ConvertItems) return;
  TCustomRVData& data = *GetRVData();
  for (int i = 0; i < data.ItemCount(); ++i) data.GetItem(i)->ConvertToDifferentUnits(NewUnits, RVStyle, true);
}

// ------------------------------------------------------------------------ RTF

TRVRTFErrorCode TCustomRVData::LoadRTF(const std::string& FileName) {
  TRVRTFReaderProperties* props = GetRTFReadProperties();
  if (!props) return rtf_ec_Assertion;
  const int before = ItemCount();
  std::string folder = std::filesystem::path(FileName).parent_path().string();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  props->BasePath = rtl::FromUtf8(folder);
  TRVRTFErrorCode rc;
  try {
    rc = props->ReadFromFile(FileName, this, false);
  } catch (...) {
    props->BasePath.clear();
    throw;
  }
  props->BasePath.clear();
  MassSimpleConcate(before - 1, ItemCount() - 1);
  return rc;
}

TRVRTFErrorCode TCustomRVData::LoadRTFFromStream(rtl::Stream& Stream) {
  TRVRTFReaderProperties* props = GetRTFReadProperties();
  if (!props) return rtf_ec_Assertion;
  const int before = ItemCount();
  const TRVRTFErrorCode rc = props->ReadFromStream(Stream, this, false);
  MassSimpleConcate(before - 1, ItemCount() - 1);
  return rc;
}

void TCustomRVData::ReadHyperlink(const std::u16string& Target, const std::u16string& Extras, int DocFormat,
                                  int& StyleNo, std::u16string& ItemTag, std::string& ItemName) {
  if (GetAbsoluteRootData() != this) {
    GetAbsoluteRootData()->ReadHyperlink(Target, Extras, DocFormat, StyleNo, ItemTag, ItemName);
    return;
  }
  if (StyleNo == rvsnBullet) StyleNo = rvsnHotspot;
  else if (StyleNo == rvsnPicture) StyleNo = rvsnHotPicture;
  ItemTag = Target;
}

// ------------------------------------------------------------------- joining

namespace {

bool IsEmptyText(const TCustomRVItemInfo& item, bool empty) { return item.StyleNo >= 0 && empty; }

}  // namespace

// The joining rules, with the emptiness of both texts given: the mass join
// keeps the text of a growing run aside until the run ends.
static bool CanMerge(TCustomRVData& d, TCustomRVItemInfo* Item1, TCustomRVItemInfo* Item2, bool empty1, bool empty2,
                     bool IgnoreLineStart, bool AllowNonText) {
  if (!Item1 || !Item2) return false;
  if (!AllowNonText && (Item1->StyleNo < 0 || Item2->StyleNo < 0)) return false;
  const bool lineOk = IgnoreLineStart || Item2->SameAsPrev();
  if (IsEmptyText(*Item1, empty1) || (IsEmptyText(*Item2, empty2) && Item1->StyleNo != rvsnListMarker)) {
    if (lineOk) return true;
  }
  if (Item1->StyleNo < 0 || Item2->StyleNo < 0) return false;
  if (Item1->StyleNo != Item2->StyleNo || !lineOk || Item1->Hint != Item2->Hint || !TagsEqual(Item1->Tag, Item2->Tag) ||
      Item2->Checkpoint)
    return false;
  TRVStyle* sheet = d.GetRVStyle();
  if (!sheet) return false;
  const TFontInfo& f1 = sheet->TextStyles().ItemOrInvalid(d.GetActualStyle(*Item1));
  const TFontInfo& f2 = sheet->TextStyles().ItemOrInvalid(d.GetActualStyle(*Item2));
  if (f1.Unicode != f2.Unicode) return false;
  if (empty1 || empty2) return true;
  return (f1.Protection & (rvprModifyProtect | rvprConcateProtect)) == 0;
}

bool TCustomRVData::CanMergeItems(int, TCustomRVItemInfo* Item1, TCustomRVItemInfo* Item2, bool IgnoreLineStart,
                                  bool AllowNonText) {
  if (!Item1 || !Item2) return false;
  return CanMerge(*this, Item1, Item2, Item1->ItemText.empty(), Item2->ItemText.empty(), IgnoreLineStart,
                  AllowNonText);
}

void TCustomRVData::SimpleConcate(int ItemNo, TCustomRVItemInfo* Item1, TCustomRVItemInfo* Item2) {
  if (Item2->StyleNo >= 0 && Item2->ItemText.empty()) {
    DisposeItem(Item2, false);
    items_->Delete(ItemNo + 1);
    return;
  }
  if (Item1->StyleNo >= 0 && Item1->ItemText.empty()) {
    Item2->AssignParaProperties(*Item1);
    if (!Item2->Checkpoint && Item1->Checkpoint) {
      Item2->Checkpoint = Item1->Checkpoint;
      Item2->Checkpoint->ItemInfo = Item2;
      Item1->Checkpoint = nullptr;
    }
    DisposeItem(Item1, false);
    items_->Delete(ItemNo);
    return;
  }
  TRVStyle* sheet = GetRVStyle();
  if (Item1->StyleNo >= 0 && Item2->StyleNo >= 0 && sheet &&
      sheet->TextStyles().ItemOrInvalid(GetActualStyle(*Item1)).Unicode ==
          sheet->TextStyles().ItemOrInvalid(GetActualStyle(*Item2)).Unicode)
    Item1->ItemText += Item2->ItemText;
  DisposeItem(Item2, false);
  items_->Delete(ItemNo + 1);
}

void TCustomRVData::MassSimpleConcate(int FirstItemNo, int LastItemNo) {
  FirstItemNo = std::max(FirstItemNo, 0);
  LastItemNo = std::min(LastItemNo, ItemCount() - 1);
  if (LastItemNo < FirstItemNo) return;
  // Working from the end: `right` is the survivor of the run joined so far,
  // standing at index i; its text is its own followed by `tail` (pieces in
  // reverse order), built once the run ends. Removed entries become null and
  // the list is compacted at the end.
  TCustomRVItemInfo* right = nullptr;
  int rightAt = -1;
  std::vector<std::string> tail;
  size_t tailLength = 0;
  auto finish = [&] {
    if (!right || tail.empty()) {
      tail.clear();
      tailLength = 0;
      return;
    }
    std::string text = std::move(right->ItemText);
    text.reserve(text.size() + tailLength);
    for (auto it = tail.rbegin(); it != tail.rend(); ++it) text += *it;
    right->ItemText = std::move(text);
    tail.clear();
    tailLength = 0;
  };
  bool removed = false;
  for (int i = LastItemNo; i > FirstItemNo; --i) {
    ConcateInSubDocuments(i);
    if (rightAt != i) {
      finish();
      right = (*items_)[i];
      rightAt = i;
    }
    TCustomRVItemInfo* left = (*items_)[i - 1];
    const bool rightEmpty = right->ItemText.empty() && tailLength == 0;
    if (!CanMerge(*this, left, right, left->ItemText.empty(), rightEmpty, false, true)) {
      rightAt = -1;
      continue;
    }
    removed = true;
    if (right->StyleNo >= 0 && rightEmpty) {
      DisposeItem(right, false);
      items_->ReplaceObject(i, nullptr);
      right = left;
    } else if (left->StyleNo >= 0 && left->ItemText.empty()) {
      right->AssignParaProperties(*left);
      if (!right->Checkpoint && left->Checkpoint) {
        right->Checkpoint = left->Checkpoint;
        right->Checkpoint->ItemInfo = right;
        left->Checkpoint = nullptr;
      }
      DisposeItem(left, false);
      items_->ReplaceObject(i, nullptr);
      items_->ReplaceObject(i - 1, right);
    } else {
      // Both are text in styles of one kind (the rules above make sure).
      tailLength += right->ItemText.size();
      tail.push_back(std::move(right->ItemText));
      DisposeItem(right, false);
      items_->ReplaceObject(i, nullptr);
      right = left;
    }
    rightAt = i - 1;
  }
  finish();
  ConcateInSubDocuments(FirstItemNo);
  if (!removed) return;
  int out = 0;
  for (int i = 0; i < ItemCount(); ++i)
    if ((*items_)[i]) items_->ReplaceObject(out++, (*items_)[i]);
  items_->Delete(out, ItemCount() - out);
  UpdateCheckpointItemNumbers();
}

void TCustomRVData::ConcateInSubDocuments(int ItemNo) {
  if (ItemNo < 0 || ItemNo >= ItemCount()) return;
  std::unique_ptr<TRVStoreSubRVData> store;
  TCustomRVItemInfo* item = GetItem(ItemNo);
  for (TCustomRVData* sub = item->GetSubRVData(store, rvdFirst); sub; sub = item->GetSubRVData(store, rvdNext))
    sub->GetRVData()->MassSimpleConcateAll();
}

// ---------------------------------------------------------------- documents

void TCustomRVData::AppendFrom(TCustomRVData& Source) {
  for (int i = 0; i < Source.ItemCount(); ++i) {
    const TCustomRVItemInfo& src = *Source.GetItem(i);
    std::unique_ptr<TRVCPInfo> cp;
    std::unique_ptr<TCustomRVItemInfo> copy = src.CreateDuplicate(this, true, &cp);
    if (!copy) continue;
    if (!copy->GetBoolValue(rvbpValid)) continue;
    if (cp) copy->Checkpoint = cp.release();  // AddItemR makes it this document's
    if (copy->SameAsPrev()) copy->ParaNo = -1;
    AddItemR(Source.GetItemTextR(i), std::move(copy), true);
  }
}

void TCustomRVData::DrainFrom(TCustomRVData* Victim) {
  if (!Victim) return;
  for (int i = 0; i < Victim->ItemCount(); ++i) {
    TCustomRVItemInfo* item = Victim->GetItem(i);
    if (item->Checkpoint) {
      // The checkpoint comes along as a new checkpoint of this document.
      TRVCPInfo* cp = item->Checkpoint;
      Victim->UnlinkCheckpoint(cp, false);
      item->Checkpoint = cp;
    }
    if (item->SameAsPrev()) item->ParaNo = -1;
    std::string text = item->ItemText;
    AddItemR(std::move(text), std::unique_ptr<TCustomRVItemInfo>(item), true);
  }
  if (notAddedCP_) Victim->notAddedCP_.reset();
  else if (Victim->notAddedCP_) {
    notAddedCP_ = std::move(Victim->notAddedCP_);
    ++cpCount_;
  }
  Victim->items_->Clear();
  Victim->firstCP_ = Victim->lastCP_ = nullptr;
  Victim->notAddedCP_.reset();
  Victim->cpCount_ = 0;
  const bool had = Victim->State & StateBit(rvstPreserveSoftPageBreaks);
  Victim->State |= StateBit(rvstPreserveSoftPageBreaks);
  Victim->Clear();
  if (!had) Victim->State &= ~StateBit(rvstPreserveSoftPageBreaks);
}

void TCustomRVData::RegisterItemCheckpoint(int ItemNo) {
  TCustomRVItemInfo* item = GetItem(ItemNo);
  if (!item->Checkpoint) return;
  TRVCPInfo* cp = item->Checkpoint;
  cp->ItemInfo = item;
  cp->ItemNo = ItemNo;
  ++cpCount_;
  if (ItemNo == ItemCount() - 1) {
    // Appended: it goes last, without renumbering every checkpoint (a file
    // of many bookmarks would cost the square of its length).
    cp->Next = nullptr;
    cp->Prev = lastCP_;
    if (lastCP_) lastCP_->Next = cp;
    else firstCP_ = cp;
    lastCP_ = cp;
    return;
  }
  UpdateCPPos(cp, ItemNo);
}

}  // namespace richtext
