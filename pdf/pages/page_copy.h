#pragma once
// The two lists a page copy between documents keeps: the old-to-new map of
// object numbers that lets pages copied from one source share the copies of
// their common objects, and the target's form-field names that copied
// widgets are renamed against.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace pdf {

class TgtPDDictionary;

// The field name a widget carries: its /T, else its /Parent's /T; hex and
// UTF-16BE strings decoded, other bytes read as code page 1252. Empty when
// neither has a string /T.
std::u16string WidgetFieldName(const TgtPDDictionary& Widget);

// Source object number = target object number, in the order the copies were
// made. Lookups take the first entry of a source number; entries are only
// appended (a second entry of a number already listed would never be found,
// so it is not stored).
class TgtObjNumberMapping {
 public:
  void Add(int32_t OldNumber, int32_t NewNumber) {
    if (FIndex.emplace(OldNumber, NewNumber).second) FEntries.emplace_back(OldNumber, NewNumber);
  }
  // The target number, or -1 when the source number is not listed.
  int32_t Find(int32_t OldNumber) const {
    const auto it = FIndex.find(OldNumber);
    return it == FIndex.end() ? -1 : it->second;
  }
  int32_t Count() const { return static_cast<int32_t>(FEntries.size()); }
  // Entry Index as "old=new"; empty outside.
  std::string Get(int32_t Index) const {
    if (Index < 0 || Index >= Count()) return {};
    const auto& [o, n] = FEntries[static_cast<size_t>(Index)];
    return std::to_string(o) + "=" + std::to_string(n);
  }
  // Later copies from the source make their own copies again.
  void Clear() {
    FEntries.clear();
    FIndex.clear();
  }

 private:
  std::vector<std::pair<int32_t, int32_t>> FEntries;
  std::unordered_map<int32_t, int32_t> FIndex;
};

// Partial field names, compared with the letters A to Z folded.
class TgtFieldNameList {
 public:
  bool Contains(const std::u16string& Name) const { return FFolded.count(Fold(Name)) != 0; }
  // False (and nothing added) when the name is already listed.
  bool Add(const std::u16string& Name) {
    if (!FFolded.insert(Fold(Name)).second) return false;
    FNames.push_back(Name);
    return true;
  }
  // Name itself when it is free, else the first of Name_1, Name_2, ... that
  // is; the result is listed.
  std::u16string MakeUnique(const std::u16string& Name) {
    if (Add(Name)) return Name;
    for (uint64_t i = 1;; ++i) {
      std::u16string candidate = Name + u"_";
      for (char c : std::to_string(i)) candidate += static_cast<char16_t>(c);
      if (Add(candidate)) return candidate;
    }
  }
  int32_t Count() const { return static_cast<int32_t>(FNames.size()); }
  const std::u16string& Get(int32_t Index) const { return FNames[static_cast<size_t>(Index)]; }
  void Clear() {
    FNames.clear();
    FFolded.clear();
  }

 private:
  static std::u16string Fold(std::u16string s) {
    for (char16_t& c : s)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return s;
  }
  std::vector<std::u16string> FNames;
  std::unordered_set<std::u16string> FFolded;
};

}  // namespace pdf
