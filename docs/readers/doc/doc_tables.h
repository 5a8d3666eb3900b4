#pragma once
// Tables of Word 97-2003 files. A table is no structure of its own in the
// file: its paragraphs carry a nesting level, the last paragraph of a cell
// ends with a cell mark (or says so), and a row ends with a paragraph of
// its own whose property list holds the row's table modifiers (widths,
// borders, shading, merges, header rows). TgtDOCTablePlacer turns that
// paragraph stream back into nested TgtTable objects.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "docs/framework/word_content.h"
#include "docs/framework/word_tables.h"

namespace readers {

// Twips to pixels: to the nearest (halves to even), or down.
inline int32_t Px(int64_t ATwips) {
  return static_cast<int32_t>(std::nearbyint(static_cast<long double>(ATwips) * 96 / 1440));
}
inline int32_t PxDown(int64_t ATwips) {
  return static_cast<int32_t>(std::floor(static_cast<long double>(ATwips) * 96 / 1440));
}

// Tables nest at most this deep; deeper nesting is refused as damage.
constexpr int32_t kMaxTableNesting = 64;

// One table modifier of a row-end paragraph, with its operand's bytes.
struct TgtTableSprm {
  uint16_t Code = 0;
  std::string Operand;
};

// What a paragraph says about the tables it stands in.
struct TgtParagraphTableMarks {
  bool InTable = false;
  bool LastParaOfCell = false;
  bool LastParaOfRow = false;
  // The nesting level given (sprmPItap); 0 when not given.
  int32_t NestedLevel = 0;
  std::vector<TgtTableSprm> TableSprms;

  // The level the paragraph stands at: 0 outside tables, at least 1 in one.
  int32_t Level() const { return InTable ? std::max(NestedLevel, 1) : 0; }
};

// Applies one table modifier to the last row of ATable (cell i of the
// modifier is entry i of that row). Any failure (an operand cut short, a
// cell index beyond the row) is swallowed: the modifier changes what it
// reached and the next one runs.
void ApplyTableSprm(framework::TgtTable& ATable, const TgtTableSprm& ASprm);

// One open table: its place in the stack and where the next paragraph
// goes.
struct TgtTableInfo {
  TgtTableInfo();
  std::unique_ptr<framework::TgtTable> FTable;
  int32_t FColumn = 0;
  int32_t FRow = 0;
  bool FColumnClose = true;
  bool FRowClose = true;
  // 1-based index of the enclosing table in the stack; 0 for the outermost.
  int32_t FParent = 0;
};

// The stack of open tables of one story.
class TgtDOCTablePlacer {
 public:
  // Puts the paragraph where it belongs: outside tables it closes every
  // open table (the outermost goes to AOut first) and goes to AOut itself;
  // in a table it goes into its cell, opening or closing nested tables to
  // reach its level. A row-end paragraph with no text of its own is
  // dropped after its modifiers reached the row. AText is the paragraph's
  // text without its mark; AMark its last character. Raises EDOCDamaged
  // for nesting deeper than kMaxTableNesting.
  void Place(std::unique_ptr<framework::TgtParagraph> AParagraph, const TgtParagraphTableMarks& AMarks,
             bool AHasContent, char16_t AMark, std::vector<std::unique_ptr<framework::TgtDocItem>>& AOut);
  // The story ended: tables still open go to AOut.
  void Finish(std::vector<std::unique_ptr<framework::TgtDocItem>>& AOut);
  int32_t NestingLevel() const { return static_cast<int32_t>(FTableList.size()); }

 private:
  void Open();
  // Closes the innermost table; it waits to go into its parent's cell.
  void CloseInnermost();
  framework::TgtTableCell* CurrentCell();
  void PlaceWaiting();
  static void Complete(framework::TgtTable& ATable);

  std::vector<std::unique_ptr<TgtTableInfo>> FTableList;
  // A just-closed inner table waiting for its place in the outer cell.
  std::unique_ptr<framework::TgtTable> FPreviousTable;
};

}  // namespace readers
