#pragma once
// Tables and documents written out as short strings, so that a test can
// compare a whole grid or a document's items in one expectation.
#include <string>

#include "platform/rtl/unicode.h"
#include "richtext/tables/table.h"

namespace richtext::test {

// 'X' for a main cell with spans 1/1, digits "rc" for spans, '.' for covered.
inline std::string Grid(const TRVTableItemInfo& t) {
  std::string s;
  for (int r = 0; r < t.RowCount(); ++r) {
    if (r > 0) s += "/";
    for (int c = 0; c < t.Rows()[r].Count(); ++c) {
      const TRVTableCellData* cell = t.GetCell(r, c);
      if (!cell) s += ".";
      else if (cell->RowSpan() == 1 && cell->ColSpan() == 1) s += "X";
      else s += std::to_string(cell->RowSpan()) + std::to_string(cell->ColSpan());
    }
  }
  return s;
}

// A document's items: texts as they are, tables as [cell|cell/...] in
// reading order with nested tables inside, paragraphs joined by ";".
inline std::string Items(TCustomRVData& d) {
  std::string s;
  for (int i = 0; i < d.ItemCount(); ++i) {
    if (i > 0 && d.IsParaStart(i)) s += ";";
    if (auto* t = dynamic_cast<TRVTableItemInfo*>(d.GetItem(i))) {
      s += "[";
      for (int r = 0; r < t->RowCount(); ++r) {
        if (r > 0) s += "/";
        bool first = true;
        for (int c = 0; c < t->Rows()[r].Count(); ++c)
          if (TRVTableCellData* cell = t->GetCell(r, c)) {
            if (!first) s += "|";
            first = false;
            s += Items(*cell);
          }
      }
      s += "]";
    } else if (d.GetItem(i)->StyleNo >= 0) {
      s += rtl::ToUtf8(d.GetItemTextW(i));
    }
  }
  return s;
}

}  // namespace richtext::test
