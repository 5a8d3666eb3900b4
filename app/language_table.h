#pragma once
// The language table: N languages side by side, row 0 their display names,
// row 1 their codes, the other rows the texts. Column 0 holds the English
// keys exactly as the program asks for them.
#include <string>
#include <string_view>
#include <vector>

namespace app {

class LanguageTable {
 public:
  // Reads a UTF-8 file (with or without byte-order mark, any line ends).
  // A missing, unreadable or malformed file leaves the table empty.
  void LoadFromFile(const std::u16string& fileName);
  // The same from text already decoded. A first line that is not a positive
  // integer, or fewer than two full rows, gives no table.
  void LoadFromText(std::u16string_view text);
  void Clear() { columns_.clear(); }

  bool Loaded() const { return !columns_.empty(); }
  int LanguageCount() const { return static_cast<int>(columns_.size()); }
  int RowCount() const { return Loaded() ? static_cast<int>(columns_[0].size()) : 0; }
  // Row 0 and row 1 in column order; empty without a table.
  std::vector<std::u16string> Names() const { return Row(0); }
  std::vector<std::u16string> Codes() const { return Row(1); }

  // The text of language column `language` for the first row whose key is
  // exactly `key`; the key itself when there is no table, no such row, no
  // such column or the translation is empty.
  std::u16string Translate(const std::u16string& key, int language) const;

 private:
  std::vector<std::u16string> Row(int row) const;

  std::vector<std::vector<std::u16string>> columns_;  // [language][row]
};

}  // namespace app
