#pragma once
// The RTF reader's style sheet and its Word 97 list and list-override tables:
// filled while the file is read, looked up by the consumer from the events.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "richtext/import/rtf_types.h"

namespace richtext {

// The first index of each key, kept up to date as entries are added and
// renumbered, so that looking numbers up for every keyword of a long file
// scans no table. Renumbering entry i looks only at the entries after it.
class TRVRTFKeyIndex {
 public:
  void Clear() { first_.clear(); }
  void Added(int32_t key, int index) { first_.emplace(key, index); }
  template <class Table, class KeyOf>
  void Renumbered(const Table& table, int index, int32_t oldKey, int32_t newKey, KeyOf keyOf) {
    if (oldKey == newKey) return;
    if (auto it = first_.find(oldKey); it != first_.end() && it->second == index) {
      first_.erase(it);
      for (int j = index + 1; j < table.Count(); ++j)
        if (keyOf(table[j]) == oldKey) {
          first_.emplace(oldKey, j);
          break;
        }
    }
    auto [it, added] = first_.emplace(newKey, index);
    if (!added && it->second > index) it->second = index;
  }
  int Find(int32_t key) const {
    auto it = first_.find(key);
    return it == first_.end() ? -1 : it->second;
  }

 private:
  std::unordered_map<int32_t, int> first_;
};

enum TRVRTFStyleSheetType { rtf_sst_Char, rtf_sst_Par, rtf_sst_Sect, rtf_sst_Table };

struct TRVRTFStyleSheetEntry {
  TRVRTFParaProperties ParaProps;
  TRVRTFCharProperties CharProps;
  bool Additive = false, Hidden = false, QuickAccess = false;
  int32_t Number = 0;
  TRVRTFStyleSheetType StyleType = rtf_sst_Par;
  // Indices into the style sheet, resolved from the numbers by CalculateLinks.
  int BasedOnIndex = -1, NextIndex = -1, LinkIndex = -1;
  int32_t BasedOnNumber = -1, NextNumber = -1, LinkNumber = -1;  // -1: not given
  std::u16string Name;
};

class TRVRTFStyleSheet {
 public:
  int Count() const { return static_cast<int>(entries_.size()); }
  TRVRTFStyleSheetEntry& operator[](int i) { return *entries_[static_cast<size_t>(i)]; }
  const TRVRTFStyleSheetEntry& operator[](int i) const { return *entries_[static_cast<size_t>(i)]; }
  TRVRTFStyleSheetEntry& Add();
  void Clear();
  // Numbers change through here (and SetId below), so that lookups see them.
  void SetNumber(int i, int32_t number);

  // Index of the first entry numbered `number`; -1 for a negative number or
  // when none is. The Para and Char forms try the entry they found last first.
  int GetEntry(int32_t number) const;
  int GetParaEntry(int32_t number) { return Cached(number, lastPara_); }
  int GetCharEntry(int32_t number) { return Cached(number, lastChar_); }
  // Trims the names and resolves the based-on, next and link indices.
  void CalculateLinks();

 private:
  int Cached(int32_t number, int& last);
  std::vector<std::unique_ptr<TRVRTFStyleSheetEntry>> entries_;
  TRVRTFKeyIndex index_;
  int lastPara_ = -1, lastChar_ = -1;
};

enum TRVRTFLevelFollow97 { rtf_lf_Tab, rtf_lf_Space, rtf_lf_None };

struct TRVRTFListLevel97 : TRVRTFCustomMarkerProperties {
  bool OldStyle = false, Legal = false, NoRestart = false;
  // The level text: its first character is the number of characters after it.
  std::u16string Text;
  std::u16string TextW;  // for the consumer
  // Positions of the level numbers in Text: first byte is their count.
  std::string Numbers;
  TRVRTFLevelFollow97 Follow = rtf_lf_Tab;
  int32_t LeftIndentTw = 0, FirstIndentTw = 0;
  int32_t TabPosTw = -1000;  // -1000: not given
  bool FontSizeDefined = false, IndentsUpdated = false;
};

class TRVRTFList97 {
 public:
  static constexpr int kMaxLevels = 9;
  int32_t Id = 0, TemplateId = 0;
  bool Simple = false;
  std::string Name;

  int Count() const { return static_cast<int>(levels_.size()); }
  // Level i; a missing level below 9 is made first from copies of the last
  // existing one, each indented 720 twips further. A missing level from 9 on
  // (or any level of a list without levels) raises rtl::ListError.
  TRVRTFListLevel97& Items(int i);
  const TRVRTFListLevel97& Level(int i) const { return *levels_.at(static_cast<size_t>(i)); }
  TRVRTFListLevel97& AddLevel();

 private:
  std::vector<std::unique_ptr<TRVRTFListLevel97>> levels_;
};

class TRVRTFListTable97 {
 public:
  int Count() const { return static_cast<int>(lists_.size()); }
  TRVRTFList97& operator[](int i) { return *lists_[static_cast<size_t>(i)]; }
  const TRVRTFList97& operator[](int i) const { return *lists_[static_cast<size_t>(i)]; }
  TRVRTFList97& Add();
  void Clear();
  void SetId(int i, int32_t id);
  int FindList(int32_t id) const;  // -1 when none

 private:
  std::vector<std::unique_ptr<TRVRTFList97>> lists_;
  TRVRTFKeyIndex index_;
};

struct TRVRTFListOverrideLevel97 {
  bool UseStart = false;
  int32_t Start = 1;
  bool Used = false;  // for the consumer
};

class TRVRTFListOverride97 {
 public:
  int ListIndex = -1;  // into the list table; -1 when its \listid named no list
  int32_t Number = 0, OverrideCount = 0;

  int Count() const { return static_cast<int>(levels_.size()); }
  TRVRTFListOverrideLevel97& operator[](int i) { return *levels_[static_cast<size_t>(i)]; }
  const TRVRTFListOverrideLevel97& operator[](int i) const { return *levels_[static_cast<size_t>(i)]; }
  TRVRTFListOverrideLevel97& AddNew();
  TRVRTFListOverrideLevel97* GetLastLevel() { return levels_.empty() ? nullptr : levels_.back().get(); }

 private:
  std::vector<std::unique_ptr<TRVRTFListOverrideLevel97>> levels_;
};

class TRVRTFListOverrideTable97 {
 public:
  int Count() const { return static_cast<int>(overrides_.size()); }
  TRVRTFListOverride97& operator[](int i) { return *overrides_[static_cast<size_t>(i)]; }
  const TRVRTFListOverride97& operator[](int i) const { return *overrides_[static_cast<size_t>(i)]; }
  TRVRTFListOverride97& Add();
  void Clear();
  void SetNumber(int i, int32_t number);
  int FindListOverride(int32_t number) const;  // -1 when none

 private:
  std::vector<std::unique_ptr<TRVRTFListOverride97>> overrides_;
  TRVRTFKeyIndex index_;
};

}  // namespace richtext
