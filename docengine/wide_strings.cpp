#include "docengine/wide_strings.h"

#include <algorithm>

#include "platform/rtl/streams.h"

namespace docengine {

int TWideStrings::Add(const std::u16string& text) {
  FWideStringList.push_back(text);
  return Count() - 1;
}

std::u16string TWideStrings::GetString(int index) const {
  if (index < 0 || index >= Count()) return {};
  return FWideStringList[static_cast<size_t>(index)];
}

void TWideStrings::PutString(int index, const std::u16string& text) {
  if (index >= 0 && index < Count()) FWideStringList[static_cast<size_t>(index)] = text;
  else if (index == Count()) Add(text);
}

void TWideStrings::Insert(int index, const std::u16string& text) {
  if (index < 0 || index > Count()) return;
  FWideStringList.insert(FWideStringList.begin() + index, text);
}

void TWideStrings::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  FWideStringList.erase(FWideStringList.begin() + index);
}

int TWideStrings::IndexOf(std::u16string_view text) const {
  for (int i = 0; i < Count(); ++i)
    if (FWideStringList[static_cast<size_t>(i)] == text) return i;
  return -1;
}

int TWideStrings::IndexOfIgnoreCase(std::u16string_view text) const {
  auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
  for (int i = 0; i < Count(); ++i) {
    const std::u16string& s = FWideStringList[static_cast<size_t>(i)];
    if (s.size() == text.size() &&
        std::equal(s.begin(), s.end(), text.begin(), [&](char16_t a, char16_t b) { return fold(a) == fold(b); }))
      return i;
  }
  return -1;
}

void TWideStrings::SetTextStr(std::u16string_view text) {
  Clear();
  const size_t end = std::min(text.find(u'\0'), text.size());
  size_t i = 0;
  while (i < end) {
    const size_t start = i;
    while (i < end && text[i] != u'\r' && text[i] != u'\n') ++i;
    FWideStringList.emplace_back(text.substr(start, i - start));
    if (i < end && text[i] == u'\r') ++i;
    if (i < end && text[i] == u'\n') ++i;
  }
}

void TWideStrings::LoadFromStream(rtl::Stream& stream) {
  const std::string bytes = stream.ReadAll();
  std::u16string text(bytes.size() / 2, u'\0');
  for (size_t k = 0; k < text.size(); ++k)
    text[k] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * k]) | static_cast<uint8_t>(bytes[2 * k + 1]) << 8);
  SetTextStr(text);
}

void TWideStrings::LoadFromFile(const std::u16string& fileName) {
  rtl::FileStream stream(fileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
  LoadFromStream(stream);
}

}  // namespace docengine
