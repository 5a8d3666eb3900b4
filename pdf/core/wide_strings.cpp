#include "pdf/core/wide_strings.h"

#include <utility>

#include "platform/rtl/codepage.h"

namespace pdf {

namespace {
char16_t FoldAscii(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }
}  // namespace

TgtWideStringList::~TgtWideStringList() { Clear(); }

int32_t TgtWideStringList::AddObject(const std::u16string& S, TgtObject* AObject) {
  FItems.push_back(Item{S, AObject});
  return Count() - 1;
}

void TgtWideStringList::Insert(int32_t Index, const std::u16string& S) {
  if (Index < 0) return;
  while (Count() < Index) Add(u"");
  FItems.insert(FItems.begin() + Index, Item{S, nullptr});
}

void TgtWideStringList::Delete(int32_t Index) {
  if (Index < 0 || Index >= Count()) return;
  TgtObject* object = FItems[static_cast<size_t>(Index)].object;
  FItems.erase(FItems.begin() + Index);
  FreeObject(object);
}

void TgtWideStringList::Clear() {
  std::vector<Item> items;
  items.swap(FItems);
  for (Item& item : items) FreeObject(item.object);
}

std::u16string TgtWideStringList::Get(int32_t Index) const {
  return Index >= 0 && Index < Count() ? FItems[static_cast<size_t>(Index)].text : std::u16string();
}

TgtObject* TgtWideStringList::GetObject(int32_t Index) const {
  return Index >= 0 && Index < Count() ? FItems[static_cast<size_t>(Index)].object : nullptr;
}

void TgtWideStringList::Put(int32_t Index, const std::u16string& S) {
  if (Index >= 0 && Index < Count())
    FItems[static_cast<size_t>(Index)].text = S;
  else if (Index == Count())
    Add(S);
}

int32_t TgtWideStringList::IndexOf(const std::u16string& S) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (FItems[static_cast<size_t>(i)].text == S) return i;
  return -1;
}

int32_t TgtWideStringList::IndexOfIgnoreCase(const std::u16string& S) const {
  for (int32_t i = 0; i < Count(); ++i) {
    const std::u16string& t = FItems[static_cast<size_t>(i)].text;
    if (t.size() != S.size()) continue;
    size_t k = 0;
    while (k < t.size() && FoldAscii(t[k]) == FoldAscii(S[k])) ++k;
    if (k == t.size()) return i;
  }
  return -1;
}

void TgtWideStringList::Swap(int32_t Index1, int32_t Index2) {
  if (Index1 < 0 || Index1 >= Count() || Index2 < 0 || Index2 >= Count()) return;
  std::swap(FItems[static_cast<size_t>(Index1)], FItems[static_cast<size_t>(Index2)]);
}

void TgtWideStringList::CustomSort(const TCompare& Compare) {
  if (Count() > 1) QuickSort(0, Count() - 1, Compare);
}

void TgtWideStringList::QuickSort(int32_t L, int32_t R, const TCompare& Compare) {
  int32_t I;
  do {
    I = L;
    int32_t J = R;
    int32_t P = (L + R) / 2;
    do {
      while (Compare(*this, I, P) < 0) ++I;
      while (Compare(*this, J, P) > 0) --J;
      if (I <= J) {
        if (I != J) Swap(I, J);
        if (P == I)
          P = J;
        else if (P == J)
          P = I;
        ++I;
        --J;
      }
    } while (I <= J);
    if (L < J) QuickSort(L, J, Compare);
    L = I;
  } while (I < R);
}

void TgtWideStringList::SaveToFile(const std::u16string& FileName) {
  rtl::FileStream file(FileName, rtl::fmCreate);
  SaveToStream(file);
}

void TgtWideStringList::SaveToStream(rtl::Stream& Stream) {
  std::string bytes;
  for (const Item& item : FItems) {
    for (char16_t c : item.text) {
      bytes += static_cast<char>(c & 0xFF);
      bytes += static_cast<char>(c >> 8);
    }
    bytes.append("\r\0\n\0", 4);
  }
  Stream.WriteBytes(bytes);
}

void TgtWideStringList::SaveToStreamA(rtl::Stream& Stream) {
  std::string bytes;
  for (const Item& item : FItems) {
    bytes += rtl::WideToAnsi(item.text);
    bytes += "\r\n";
  }
  Stream.WriteBytes(bytes);
}

}  // namespace pdf
