#include "platform/rtl/lists.h"

#include "platform/rtl/codepage.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

namespace rtl {

void ThrowListIndexError(int index) {
  throw ListError(u"List index out of bounds (" + AsciiToU16(std::to_string(index)) + u")");
}

namespace {
[[noreturn]] void ThrowSortedError() { throw ListError(u"Operation not allowed on sorted list"); }
}  // namespace

StringList::~StringList() { Clear(); }

StringList::StringList(const StringList& other) : Persistent() { *this = other; }

StringList& StringList::operator=(const StringList& other) {
  if (this == &other) return *this;
  Clear();
  caseSensitive_ = other.caseSensitive_;
  sorted_ = other.sorted_;
  duplicates_ = other.duplicates_;
  encoding_ = other.encoding_;
  ownsObjects_ = false;  // a copy shares the objects, so it must not free them
  items_ = other.items_;
  return *this;
}

void StringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) ThrowListIndexError(index);
}

void StringList::FreeObject(Object* object) {
  if (ownsObjects_) delete object;
}

const std::u16string& StringList::Strings(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].text;
}

void StringList::Put(int index, const std::u16string& s) {
  if (sorted_) ThrowSortedError();
  CheckIndex(index);
  items_[static_cast<size_t>(index)].text = s;
}

Object* StringList::Objects(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].object;
}

void StringList::PutObject(int index, Object* object) {
  CheckIndex(index);
  Object*& slot = items_[static_cast<size_t>(index)].object;
  if (slot != object) FreeObject(slot);
  slot = object;
}

int StringList::AddObject(const std::u16string& s, Object* object) {
  int index = Count();
  if (sorted_) {
    if (Find(s, index)) {
      if (duplicates_ == Duplicates::Ignore) return index;
      if (duplicates_ == Duplicates::Error) throw ListError(u"String list does not allow duplicates");
    }
  }
  InsertItem(index, s, object);
  return index;
}

void StringList::AddStrings(const StringList& other) {
  for (const Item& item : other.items_) AddObject(item.text, item.object);
}

void StringList::InsertItem(int index, const std::u16string& s, Object* object) {
  items_.insert(items_.begin() + index, Item{s, object});
}

void StringList::Insert(int index, const std::u16string& s, Object* object) {
  if (sorted_) ThrowSortedError();
  if (index < 0 || index > Count()) ThrowListIndexError(index);
  InsertItem(index, s, object);
}

void StringList::Delete(int index) {
  CheckIndex(index);
  Object* object = items_[static_cast<size_t>(index)].object;
  items_.erase(items_.begin() + index);
  FreeObject(object);
}

void StringList::Clear() {
  std::vector<Item> old;
  old.swap(items_);
  for (Item& item : old) FreeObject(item.object);
}

void StringList::Exchange(int a, int b) {
  CheckIndex(a);
  CheckIndex(b);
  std::swap(items_[static_cast<size_t>(a)], items_[static_cast<size_t>(b)]);
}

void StringList::Move(int from, int to) {
  if (from == to) return;
  CheckIndex(from);
  CheckIndex(to);
  Item item = std::move(items_[static_cast<size_t>(from)]);
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, std::move(item));
}

int StringList::CompareStrings(const std::u16string& a, const std::u16string& b) const {
  if (caseSensitive_) return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
  return CompareText(a, b);
}

bool StringList::Find(const std::u16string& s, int& index) const {
  if (!sorted_) {
    index = IndexOf(s);
    return index >= 0;
  }
  // Lower bound: with duplicates accepted, the first equal entry is found.
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = CompareStrings(items_[static_cast<size_t>(mid)].text, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) found = true;
    }
  }
  index = lo;
  return found;
}

int StringList::IndexOf(const std::u16string& s) const {
  if (sorted_) {
    int index;
    return Find(s, index) ? index : -1;
  }
  for (int i = 0; i < Count(); ++i) {
    if (CompareStrings(items_[static_cast<size_t>(i)].text, s) == 0) return i;
  }
  return -1;
}

int StringList::IndexOfName(const std::u16string& name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::u16string& t = items_[static_cast<size_t>(i)].text;
    size_t eq = t.find(u'=');
    if (eq != std::u16string::npos && CompareStrings(t.substr(0, eq), name) == 0) return i;
  }
  return -1;
}

int StringList::IndexOfObject(const Object* object) const {
  for (int i = 0; i < Count(); ++i) {
    if (items_[static_cast<size_t>(i)].object == object) return i;
  }
  return -1;
}

std::u16string StringList::Names(int index) const {
  const std::u16string& t = Strings(index);
  size_t eq = t.find(u'=');
  return eq == std::u16string::npos ? std::u16string() : t.substr(0, eq);
}

std::u16string StringList::ValueFromIndex(int index) const {
  const std::u16string& t = Strings(index);
  size_t eq = t.find(u'=');
  return eq == std::u16string::npos ? std::u16string() : t.substr(eq + 1);
}

std::u16string StringList::Values(const std::u16string& name) const {
  int i = IndexOfName(name);
  return i < 0 ? std::u16string() : ValueFromIndex(i);
}

void StringList::SetValue(const std::u16string& name, const std::u16string& value) {
  int i = IndexOfName(name);
  if (value.empty()) {
    if (i >= 0) Delete(i);
    return;
  }
  std::u16string line = name + u"=" + value;
  if (i < 0) {
    Add(line);
  } else if (sorted_) {
    Delete(i);
    Add(line);
  } else {
    Put(i, line);
  }
}

std::u16string StringList::Text() const {
  std::u16string out;
  for (const Item& item : items_) {
    out += item.text;
    out += u"\r\n";
  }
  return out;
}

void StringList::SetText(std::u16string_view text) {
  Clear();
  size_t end = text.find(u'\0');
  if (end != std::u16string_view::npos) text = text.substr(0, end);
  size_t i = 0;
  while (i < text.size()) {
    size_t start = i;
    while (i < text.size() && text[i] != u'\r' && text[i] != u'\n') ++i;
    Add(std::u16string(text.substr(start, i - start)));
    if (i < text.size() && text[i] == u'\r') ++i;
    if (i < text.size() && text[i] == u'\n') ++i;
  }
}

std::u16string StringList::DelimitedText(char16_t delimiter, char16_t quote) const {
  if (Count() == 1 && items_[0].text.empty()) return std::u16string{quote, quote};
  std::u16string out;
  for (size_t k = 0; k < items_.size(); ++k) {
    const std::u16string& s = items_[k].text;
    bool needsQuote = false;
    for (char16_t c : s) {
      if (c <= u' ' || c == quote || c == delimiter) {
        needsQuote = true;
        break;
      }
    }
    if (needsQuote) {
      out += quote;
      for (char16_t c : s) {
        if (c == quote) out += quote;
        out += c;
      }
      out += quote;
    } else {
      out += s;
    }
    if (k + 1 < items_.size()) out += delimiter;
  }
  return out;
}

void StringList::SetDelimitedText(std::u16string_view text, char16_t delimiter, char16_t quote,
                                  bool strictDelimiter) {
  Clear();
  size_t end = text.find(u'\0');
  if (end != std::u16string_view::npos) text = text.substr(0, end);
  size_t p = 0, n = text.size();
  auto isBlank = [](char16_t c) { return c >= 1 && c <= u' '; };
  if (!strictDelimiter) {
    while (p < n && isBlank(text[p])) ++p;
  }
  while (p < n) {
    std::u16string s;
    if (text[p] == quote) {
      ++p;
      while (p < n) {
        if (text[p] == quote) {
          if (p + 1 < n && text[p + 1] == quote) {
            s += quote;
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        s += text[p++];
      }
    } else {
      size_t start = p;
      while (p < n && (strictDelimiter || text[p] > u' ') && text[p] != delimiter) ++p;
      s.assign(text.substr(start, p - start));
    }
    Add(s);
    if (!strictDelimiter) {
      while (p < n && isBlank(text[p])) ++p;
    }
    if (p < n && text[p] == delimiter) {
      if (p + 1 == n) Add(std::u16string());
      do {
        ++p;
      } while (p < n && !strictDelimiter && isBlank(text[p]));
    }
  }
}

std::u16string StringList::CommaText() const { return DelimitedText(u','); }

void StringList::SetCommaText(std::u16string_view text) { SetDelimitedText(text, u','); }

void StringList::SetCaseSensitive(bool value) {
  if (value == caseSensitive_) return;
  caseSensitive_ = value;
  if (sorted_) Sort();
}

void StringList::SetSorted(bool value) {
  if (value == sorted_) return;
  if (value) {
    sorted_ = false;
    Sort();
  }
  sorted_ = value;
}

void StringList::Sort() {
  std::stable_sort(items_.begin(), items_.end(),
                   [this](const Item& a, const Item& b) { return CompareStrings(a.text, b.text) < 0; });
}

void StringList::CustomSort(const std::function<int(const StringList&, int, int)>& compare) {
  if (sorted_) return;
  // Sort a permutation, since the comparer reads the list by index.
  std::vector<int> order(items_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
  std::vector<Item> sorted;
  sorted.reserve(items_.size());
  for (int i : order) sorted.push_back(std::move(items_[static_cast<size_t>(i)]));
  items_ = std::move(sorted);
}

void StringList::LoadFromStream(Stream& stream) {
  std::string bytes = stream.ReadAll();
  auto starts = [&](std::string_view bom) { return bytes.compare(0, bom.size(), bom) == 0; };
  if (starts("\xEF\xBB\xBF")) {
    encoding_ = TextEncoding::Utf8;
  } else if (starts("\xFF\xFE")) {
    encoding_ = TextEncoding::Utf16LE;
  } else if (starts("\xFE\xFF")) {
    encoding_ = TextEncoding::Utf16BE;
  } else {
    encoding_ = TextEncoding::Ansi;
  }
  SetText(DecodeText(bytes));
}

void StringList::LoadFromFile(const std::u16string& fileName) {
  FileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

void StringList::SaveToStream(Stream& stream) const {
  std::u16string text = Text();
  std::string bytes;
  switch (encoding_) {
    case TextEncoding::Ansi:
      bytes = WideToAnsi(text);
      break;
    case TextEncoding::Utf8:
      bytes = "\xEF\xBB\xBF" + ToUtf8(text);
      break;
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
      bool le = encoding_ == TextEncoding::Utf16LE;
      bytes = le ? "\xFF\xFE" : "\xFE\xFF";
      for (char16_t c : text) {
        char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        bytes += le ? lo : hi;
        bytes += le ? hi : lo;
      }
      break;
    }
  }
  stream.WriteBytes(bytes);
}

void StringList::SaveToFile(const std::u16string& fileName) const {
  FileStream file(fileName, fmCreate);
  SaveToStream(file);
}

void StringList::Assign(const Persistent& source) {
  if (auto* other = dynamic_cast<const StringList*>(&source)) {
    if (other == this) return;
    Clear();
    for (const Item& item : other->items_) {
      // An owning list cannot take objects another list still holds.
      AddObject(item.text, ownsObjects_ ? nullptr : item.object);
    }
    return;
  }
  Persistent::Assign(source);
}

}  // namespace rtl
