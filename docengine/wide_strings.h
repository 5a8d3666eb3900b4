#pragma once
// An ordered list of UTF-16 strings: the lines of text items and runs.
// Indexes outside the list are ignored (or read as empty), never an error.
#include <string>
#include <string_view>
#include <vector>

namespace rtl {
class Stream;
}

namespace docengine {

class TWideStrings {
 public:
  int Add(const std::u16string& text);
  int Count() const { return static_cast<int>(FWideStringList.size()); }
  std::u16string GetString(int index) const;
  // Replaces below the count, appends at the count, ignores any other index.
  void PutString(int index, const std::u16string& text);
  // For 0..Count(): the strings from index move one place up.
  void Insert(int index, const std::u16string& text);
  void Delete(int index);
  void Clear() { FWideStringList.clear(); }
  int IndexOf(std::u16string_view text) const;
  // Ignores the case of ASCII letters only.
  int IndexOfIgnoreCase(std::u16string_view text) const;

  // Lines end at CR, LF or CR LF; NUL ends the text; a final line break adds
  // no empty line.
  void SetTextStr(std::u16string_view text);
  // UTF-16LE from the current position to the end; an odd final byte is
  // dropped and a byte-order mark is not treated specially.
  void LoadFromStream(rtl::Stream& stream);
  // Raises rtl::FileOpenError when the file cannot be opened.
  void LoadFromFile(const std::u16string& fileName);

 private:
  std::vector<std::u16string> FWideStringList;
};

}  // namespace docengine
