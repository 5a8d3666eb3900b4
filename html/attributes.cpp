#include "html/attributes.h"

#include <algorithm>

#include "html/document.h"
#include "html/utils.h"

namespace html {

namespace {

std::u16string Lower(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return s;
}

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

const TAttribute* TAttributeList::Find(int which) const {
  for (const TAttribute& a : items_)
    if (a.Which == which) return &a;
  return nullptr;
}

std::u16string TAttributeList::TheClass() const {
  const TAttribute* a = Find(attr::Class);
  if (!a) return {};
  const std::u16string s = Lower(TrimWide(a->Name));
  std::vector<std::u16string> names;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] <= u' ') ++i;
    size_t j = i;
    while (j < s.size() && s[j] > u' ') ++j;
    if (j > i) names.push_back(s.substr(i, j - i));
    i = j;
  }
  std::sort(names.begin(), names.end());
  std::u16string joined;
  for (const std::u16string& n : names) joined += (joined.empty() ? u"" : u".") + n;
  return joined;
}

std::u16string TAttributeList::TheID() const {
  if (!saveID_) {
    const TAttribute* a = Find(attr::ID);
    saveID_ = a ? Lower(a->Name) : std::u16string();
  }
  return *saveID_;
}

std::u16string TAttributeList::TheTitle() const {
  const TAttribute* a = Find(attr::Title);
  return a ? a->Name : std::u16string();
}

rtl::StringList TAttributeList::CreateStringList() const {
  rtl::StringList list;
  for (const TAttribute& a : items_) list.Add(a.WhichName + u"=" + a.Name);
  return list;
}

int TChPosObj::YPosition() const {
  if (!List) return 0;
  for (const auto& item : List->Items)
    if (item && item->StartCurs + item->Len > ChPos) return item->YPosition() == 999999999 ? 0 : item->YPosition();
  return 0;
}

void TIDNameList::Forget(TIDObject* object) { owned_.erase(object); }

void TIDNameList::AddObject(const std::u16string& name, TIDObject* object) {
  auto at = items_.find(name);
  if (at != items_.end()) {
    Forget(at->second);
    items_.erase(at);
  } else if (items_.size() >= kMaxNames) {
    return;
  }
  items_.emplace(name, object);
}

void TIDNameList::RemoveObject(const std::u16string& name, const TIDObject* object) {
  auto at = items_.find(name);
  if (at != items_.end() && at->second == object) items_.erase(at);
}

void TIDNameList::AddChPosObject(const std::u16string& name, int32_t pos) {
  if (items_.size() >= kMaxNames && !items_.count(name)) return;
  auto object = std::make_unique<TChPosObj>(OwnerList, pos);
  TIDObject* p = object.get();
  AddObject(name, p);
  owned_.emplace(p, std::move(object));
}

TIDObject* TIDNameList::Find(const std::u16string& name) const {
  auto at = items_.find(name);
  return at == items_.end() ? nullptr : at->second;
}

std::u16string UrlToLocalPath(const std::u16string& s) {
  std::u16string r = s;
  // Left to right over the result, so a decoded "%" is not decoded again.
  for (size_t i = 1; i + 2 < r.size();) {
    if (r[i] != u'%') {
      ++i;
      continue;
    }
    const int hi = HexValue(r[i + 1]), lo = HexValue(r[i + 2]);
    if (hi < 0 || lo < 0) break;
    r.replace(i, 3, 1, static_cast<char16_t>(hi * 16 + lo));
    ++i;
  }
  std::replace(r.begin(), r.end(), u'\\', u'/');
  if (r.find(u'/') != std::u16string::npos) {
    const std::u16string lower = Lower(r);
    size_t at;
    if ((at = lower.find(u"file:///")) != std::u16string::npos) r.erase(at, 7);
    else if ((at = lower.find(u"file://")) != std::u16string::npos) r.erase(at, 7);
    else if ((at = lower.find(u"file:/")) != std::u16string::npos) r.erase(at, 5);
  }
  return r;
}

std::u16string ResolveLocalPath(const std::u16string& s, const std::u16string& base) {
  std::u16string r = TrimWide(UrlToLocalPath(s));
  if (r.empty() || base.empty()) return r;
  if (r[0] == u'/' && !(r.size() > 1 && r[1] == u'/')) {
    std::u16string b = base;
    while (!b.empty() && (b.back() == u'/' || b.back() == u'\\')) b.pop_back();
    r = b + r;
  }
  return r;
}

}  // namespace html
