#include "app/language_table.h"

#include <exception>
#include <fstream>
#include <iterator>

#include "platform/rtl/lists.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/unicode.h"

namespace app {

namespace {

// A positive decimal number with nothing else on the line (blanks aside);
// 0 for anything else, including numbers too large to be a column count.
int ParseLanguageCount(std::u16string_view line) {
  while (!line.empty() && (line.front() == u' ' || line.front() == u'\t')) line.remove_prefix(1);
  while (!line.empty() && (line.back() == u' ' || line.back() == u'\t')) line.remove_suffix(1);
  if (line.empty() || line.size() > 9) return 0;
  int n = 0;
  for (char16_t c : line) {
    if (c < u'0' || c > u'9') return 0;
    n = n * 10 + (c - u'0');
  }
  return n;
}

}  // namespace

void LanguageTable::LoadFromFile(const std::u16string& fileName) {
  columns_.clear();
  // A folder opens like a file but fails at the first read.
  if (!rtl::FileExists(fileName)) return;
  std::string bytes;
  try {
    std::ifstream in(rtl::ToUtf8(fileName), std::ios::binary);
    if (!in) return;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return;
  } catch (const std::exception&) {
    return;  // unreadable: the program runs without languages
  }
  LoadFromText(rtl::FromUtf8(bytes));
}

void LanguageTable::LoadFromText(std::u16string_view text) {
  columns_.clear();
  if (!text.empty() && text.front() == u'\xFEFF') text.remove_prefix(1);
  rtl::StringList lines;
  lines.SetText(text);
  if (lines.Count() < 1) return;
  const int n = ParseLanguageCount(lines[0]);
  if (n <= 0) return;
  // Lines past the last full row are ignored.
  const int rows = (lines.Count() - 1) / n;
  if (rows < 2) return;
  columns_.assign(static_cast<size_t>(n), {});
  for (int i = 0; i < n; ++i) {
    auto& column = columns_[static_cast<size_t>(i)];
    column.reserve(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) column.push_back(lines[1 + i + n * r]);
  }
}

std::vector<std::u16string> LanguageTable::Row(int row) const {
  std::vector<std::u16string> result;
  if (row >= RowCount()) return result;
  for (const auto& column : columns_) result.push_back(column[static_cast<size_t>(row)]);
  return result;
}

std::u16string LanguageTable::Translate(const std::u16string& key, int language) const {
  if (!Loaded() || language < 0 || language >= LanguageCount()) return key;
  const auto& keys = columns_[0];
  for (size_t r = 0; r < keys.size(); ++r) {
    if (keys[r] != key) continue;
    const std::u16string& text = columns_[static_cast<size_t>(language)][r];
    return text.empty() ? key : text;
  }
  return key;
}

}  // namespace app
