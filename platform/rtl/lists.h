#pragma once
// String lists and owning object lists.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/classes.h"

namespace rtl {

class Stream;

// Raises ListError "List index out of bounds (<index>)".
[[noreturn]] void ThrowListIndexError(int index);

enum class Duplicates { Ignore, Accept, Error };
enum class TextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

class StringList : public Persistent {
 public:
  StringList() = default;
  ~StringList() override;
  StringList(const StringList& other);
  StringList& operator=(const StringList& other);

  int Count() const { return static_cast<int>(items_.size()); }
  const std::u16string& Strings(int index) const;
  const std::u16string& operator[](int index) const { return Strings(index); }
  void Put(int index, const std::u16string& s);
  Object* Objects(int index) const;
  void PutObject(int index, Object* object);

  int Add(const std::u16string& s) { return AddObject(s, nullptr); }
  int AddObject(const std::u16string& s, Object* object);
  void AddStrings(const StringList& other);
  void Insert(int index, const std::u16string& s, Object* object = nullptr);
  void Delete(int index);
  void Clear();
  void Exchange(int a, int b);
  void Move(int from, int to);

  // Sorted lists use a binary search; unsorted ones a linear scan.
  bool Find(const std::u16string& s, int& index) const;
  int IndexOf(const std::u16string& s) const;
  int IndexOfName(const std::u16string& name) const;
  int IndexOfObject(const Object* object) const;

  // "name=value" lines.
  std::u16string Names(int index) const;
  std::u16string ValueFromIndex(int index) const;
  std::u16string Values(const std::u16string& name) const;
  // An empty value removes the line.
  void SetValue(const std::u16string& name, const std::u16string& value);

  // Lines joined with CR LF, each line ended by one; setting splits at CR,
  // LF and CR LF, and a final line break adds no empty line.
  std::u16string Text() const;
  void SetText(std::u16string_view text);
  std::u16string CommaText() const;
  void SetCommaText(std::u16string_view text);
  std::u16string DelimitedText(char16_t delimiter, char16_t quote = u'"') const;
  void SetDelimitedText(std::u16string_view text, char16_t delimiter, char16_t quote = u'"',
                        bool strictDelimiter = false);

  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool value);
  bool Sorted() const { return sorted_; }
  void SetSorted(bool value);
  Duplicates DuplicatesMode() const { return duplicates_; }
  void SetDuplicates(Duplicates value) { duplicates_ = value; }
  bool OwnsObjects() const { return ownsObjects_; }
  void SetOwnsObjects(bool value) { ownsObjects_ = value; }

  void Sort();
  void CustomSort(const std::function<int(const StringList&, int, int)>& compare);

  // The encoding is detected from a byte-order mark (none: ANSI) and kept, so
  // saving writes the file back in the encoding it was read in.
  void LoadFromStream(Stream& stream);
  void LoadFromFile(const std::u16string& fileName);
  void SaveToStream(Stream& stream) const;
  void SaveToFile(const std::u16string& fileName) const;
  TextEncoding Encoding() const { return encoding_; }
  void SetEncoding(TextEncoding encoding) { encoding_ = encoding; }

  void Assign(const Persistent& source) override;
  int CompareStrings(const std::u16string& a, const std::u16string& b) const;

 private:
  struct Item {
    std::u16string text;
    Object* object = nullptr;
  };
  void CheckIndex(int index) const;
  void FreeObject(Object* object);
  void InsertItem(int index, const std::u16string& s, Object* object);

  std::vector<Item> items_;
  bool caseSensitive_ = false;
  bool sorted_ = false;
  bool ownsObjects_ = false;
  Duplicates duplicates_ = Duplicates::Ignore;
  TextEncoding encoding_ = TextEncoding::Ansi;
};

// A list of objects, owning them when OwnsObjects (the default).
template <class T>
class ObjectList {
 public:
  explicit ObjectList(bool ownsObjects = true) : owns_(ownsObjects) {}
  ~ObjectList() { Clear(); }
  ObjectList(const ObjectList&) = delete;
  ObjectList& operator=(const ObjectList&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  bool OwnsObjects() const { return owns_; }
  void SetOwnsObjects(bool value) { owns_ = value; }

  T* Items(int index) const {
    Check(index);
    return items_[static_cast<size_t>(index)];
  }
  T* operator[](int index) const { return Items(index); }
  T* First() const { return Items(0); }
  T* Last() const { return Items(Count() - 1); }

  int Add(T* item) {
    items_.push_back(item);
    return Count() - 1;
  }
  void Insert(int index, T* item) {
    if (index < 0 || index > Count()) ThrowListIndexError(index);
    items_.insert(items_.begin() + index, item);
  }
  void Delete(int index) {
    Check(index);
    T* item = items_[static_cast<size_t>(index)];
    items_.erase(items_.begin() + index);
    if (owns_) delete item;
  }
  // Removes the item and frees it when owning; answers its former index.
  int Remove(T* item) {
    int i = IndexOf(item);
    if (i >= 0) Delete(i);
    return i;
  }
  // Removes the item without freeing it.
  T* Extract(T* item) {
    int i = IndexOf(item);
    if (i < 0) return nullptr;
    items_.erase(items_.begin() + i);
    return item;
  }
  int IndexOf(const T* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
  }
  void Exchange(int a, int b) {
    Check(a);
    Check(b);
    std::swap(items_[static_cast<size_t>(a)], items_[static_cast<size_t>(b)]);
  }
  void Clear() {
    std::vector<T*> old;
    old.swap(items_);
    if (owns_) {
      for (T* item : old) delete item;
    }
  }
  template <class Less>
  void Sort(Less less) {
    std::stable_sort(items_.begin(), items_.end(), less);
  }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  void Check(int index) const {
    if (index < 0 || index >= Count()) ThrowListIndexError(index);
  }
  std::vector<T*> items_;
  bool owns_;
};

using TStringList = StringList;
template <class T>
using TObjectList = ObjectList<T>;

}  // namespace rtl
