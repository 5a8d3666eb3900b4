// rtf_table_layout ROWS COLS [--repeat N]: builds a table of ROWS x COLS
// cells of one short word each, as the RTF import builds tables (an empty
// table grown a row at a time), and times its layout in a root document at
// text width 624 on a 96-dpi screen canvas (best of N, 5), then the
// report's printing-mode layout and the drawing of its first page on a
// 96-dpi bitmap (the table prints whole).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bench/common/bench_util.h"
#include "platform/gdi/canvas.h"
#include "platform/graphics/bitmap.h"
#include "richtext/tables/table.h"
#include "tests/richtext/format/formatted_root.h"

namespace {

std::unique_ptr<richtext::TRVTableItemInfo> Build(richtext::TCustomRVData& doc, int rows, int cols) {
  auto t = richtext::TRVTableItemInfo::CreateEx(0, 0, &doc);
  for (int r = 0; r < rows; ++r) {
    t->InsertRows(t->RowCount(), 1, -1, true);
    if (r == 0) t->InsertCols(0, cols, -1, true);
    for (int c = 0; c < cols; ++c) {
      richtext::TRVTableCellData* cell = t->GetCell(r, c);
      cell->Clear();
      const std::string w = "r" + std::to_string(r) + "c" + std::to_string(c);
      cell->AddNL(std::u16string(w.begin(), w.end()), 0, 0);
    }
  }
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  int rows = -1, cols = -1, repeat = 5;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc) repeat = std::max(1, std::atoi(argv[++i]));
    else if (rows < 0) rows = std::atoi(argv[i]);
    else cols = std::atoi(argv[i]);
  }
  if (rows < 1 || cols < 1) {
    std::fputs("usage: rtf_table_layout ROWS COLS [--repeat N]\n", stderr);
    return 2;
  }
  {
    richtext::test::FormattedRoot doc;
    auto* table = Build(doc, rows, cols).release();
    doc.AddItem(u"", std::unique_ptr<richtext::TCustomRVItemInfo>(table));
    double best = 1e300;
    for (int r = 0; r < repeat; ++r) {
      table->Changed();  // every pass calculates
      const auto t0 = std::chrono::steady_clock::now();
      doc.Format(false);
      best = std::min(best, bench::Seconds(t0));
    }
    std::printf("screen layout %d x %d: %.1f ms (best of %d), %d x %d px\n", rows, cols, best * 1000, repeat,
                table->Fmt.FWidth, table->Fmt.FHeight);
  }
  {
    std::unique_ptr<richtext::TRVStyle> sheet = richtext::MakeSharedStyleSheet();
    richtext::TDUZaduzeVavavu report;
    report.DuvoZare().SetStyle(sheet.get());
    report.DuvoZare().RVData->AddItem(u"", Build(*report.DuvoZare().RVData, rows, cols));
    graphics::Bitmap page(794, 1123);
    std::unique_ptr<gdi::Canvas> canvas = gdi::BitmapCanvas(page);
    const auto t0 = std::chrono::steady_clock::now();
    report.Init(*canvas, 794);
    report.FormatNextPage(1123);
    const double layout = bench::Seconds(t0);
    const auto t1 = std::chrono::steady_clock::now();
    report.DrawPage(1, *canvas, false, 1123);
    const double draw = bench::Seconds(t1);
    std::printf("printed layout %.1f ms, first page drawn %.1f ms, %d page(s)\n", layout * 1000, draw * 1000,
                report.PagesCount());
    report.Clear();
    report.DuvoZare().SetStyle(nullptr);
  }
  bench::PrintOwnFigures(start);
  return 0;
}
