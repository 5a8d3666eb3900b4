// Tables through the RTF to PDF road, built as the RTF import builds them
// (an empty table grown row by row, merged, then appended): cell texts in
// grid order, columns where the formatter put them, merged, nested and
// aligned cells, the text after the table below it, and hostile sizes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/rich_text_road.h"
#include "pdfwriter/pdf_engine.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "richtext/tables/table.h"
#include "tests/richtext/format/formatted_root.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace table_road {

namespace fs = std::filesystem;
using richtext::TCustomRVData;
using richtext::TRVTableItemInfo;
using Rows = std::vector<std::vector<std::string>>;

struct Road {
  fs::path dir = testsupport::MakeTempDir("rtf-table-road");
  pdfwriter::TgtPDFEngine engine;
  richtext::TDUZaduzeVavavu report;

  fs::path Convert(const std::string& name, const std::function<void(TCustomRVData&)>& build) {
    app::ConvertBuiltDocument(engine, report, build, rtl::FromUtf8((dir / "").string()), rtl::FromUtf8(name));
    return dir / (name + ".pdf");
  }
};

void SetText(richtext::TRVTableCellData* cell, const std::string& text) {
  cell->Clear();
  cell->AddNL(rtl::FromUtf8(text), 0, 0);
}

// An empty table grown a row at a time, the columns made with the first row.
std::unique_ptr<TRVTableItemInfo> Build(TCustomRVData& doc, const Rows& rows) {
  auto t = TRVTableItemInfo::CreateEx(0, 0, &doc);
  for (size_t r = 0; r < rows.size(); ++r) {
    t->InsertRows(t->RowCount(), 1, -1, true);
    if (r == 0) t->InsertCols(0, int(rows[0].size()), -1, true);
    for (size_t c = 0; c < rows[r].size(); ++c) SetText(t->GetCell(int(r), int(c)), rows[r][c]);
  }
  return t;
}

struct Word {
  double x0, y0, x1, y1;
};

std::map<std::string, Word> Boxes(const fs::path& pdf) {
  const std::string html = testsupport::RunProgram({"pdftotext", "-bbox", pdf.string(), "-"}, 60).out;
  std::map<std::string, Word> words;
  const std::regex word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
    words.emplace((*it)[5], Word{std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
  return words;
}

std::vector<std::string> LayoutLines(const fs::path& pdf) {
  std::istringstream text(testsupport::RunProgram({"pdftotext", "-layout", pdf.string(), "-"}, 60).out);
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);)
    if (line.find_first_not_of(" \f") != std::string::npos) lines.push_back(line);
  return lines;
}

bool QpdfClean(const fs::path& pdf) { return testsupport::RunProgram({"qpdf", "--check", pdf.string()}, 120).code == 0; }

constexpr double kPxPerPt = 96.0 / 72.0;

TEST(RichTextTableRoad, CellsInGridOrderAndColumnsWhereTheFormatterPutThem) {
  const Rows rows = {{"a0", "a1", "a2"}, {"b0", "b1", "b2"}, {"c0", "c1", "c2"}};
  const int widths[] = {200, 150, 100};
  auto build = [&](TCustomRVData& doc, bool text) {
    if (text) doc.AddNL(u"before", 0, 0);
    auto t = Build(doc, rows);
    for (int c = 0; c < 3; ++c) t->GetCell(0, c)->BestWidth = widths[c];
    doc.AddItem(u"", std::move(t));
    if (text) doc.AddNL(u"after", 0, 0);
  };
  // The same table laid out on the screen: the column starts to expect.
  richtext::test::FormattedRoot screen;
  build(screen, false);
  screen.Format(false);
  auto* laid = static_cast<TRVTableItemInfo*>(screen.GetItem(0));
  ASSERT_EQ(laid->Fmt.ColStarts.size(), 3u);

  Road r;
  const fs::path pdf = r.Convert("grid", [&](TCustomRVData& doc) { build(doc, true); });
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_TRUE(QpdfClean(pdf));
  const std::vector<std::string> lines = LayoutLines(pdf);
  std::vector<std::string> order;
  for (const std::string& line : lines) {
    std::istringstream words(line);
    for (std::string w; words >> w;) order.push_back(w);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"before", "a0", "a1", "a2", "b0", "b1", "b2", "c0", "c1", "c2", "after"}));
  const std::map<std::string, Word> box = Boxes(pdf);
  ASSERT_EQ(box.size(), 11u);
  for (int c = 1; c < 3; ++c) {
    const std::string col = "a" + std::to_string(c);
    const double dx = (box.at(col).x0 - box.at("a0").x0) * kPxPerPt;
    EXPECT_NEAR(dx, laid->Fmt.ColStarts[size_t(c)] - laid->Fmt.ColStarts[0], 2.0) << col;
  }
  EXPECT_LT(box.at("before").y1, box.at("a0").y0);
  EXPECT_LT(box.at("a0").y1, box.at("b0").y0);
  EXPECT_LT(box.at("b2").y1, box.at("c2").y0);
  EXPECT_GT(box.at("after").y0, box.at("c0").y1);
}

TEST(RichTextTableRoad, MergedNestedPercentAndAlignedCells) {
  Road r;
  const fs::path pdf = r.Convert("merged", [&](TCustomRVData& doc) {
    auto t = Build(doc, {{"m00", "m01", "m02"}, {"m10", "m11", "m12"}, {"m20", "m21", "m22"}});
    t->SetBestWidth(-80);
    t->MergeCells(0, 0, 2, 2, false);
    auto nested = Build(*t->GetCell(2, 2), {{"n0", "n1"}});
    t->GetCell(2, 2)->AddItem(u"", std::move(nested));
    doc.AddItem(u"", std::move(t));
    auto a = Build(doc, {{"tall", "top", "mid", "bot"}});
    a->GetCell(0, 0)->BestHeight = 150;
    a->GetCell(0, 1)->VAlign = richtext::rvcTop;
    a->GetCell(0, 2)->VAlign = richtext::rvcMiddle;
    a->GetCell(0, 3)->VAlign = richtext::rvcBottom;
    doc.AddItem(u"", std::move(a));
    auto v = Build(doc, {{"turned", "plain"}});
    v->GetCell(0, 0)->Rotation = richtext::rvrot90;
    v->GetCell(0, 0)->BestHeight = 120;
    doc.AddItem(u"", std::move(v));
    doc.AddNL(u"end", 0, 0);
  });
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_TRUE(QpdfClean(pdf));
  const std::map<std::string, Word> box = Boxes(pdf);
  for (const char* w : {"m00", "m01", "m10", "m11", "m02", "m12", "m20", "m21", "m22", "n0", "n1"})
    EXPECT_EQ(box.count(w), 1u) << w;
  // The merged texts stack in the merged cell, in reading order.
  EXPECT_NEAR(box.at("m01").x0, box.at("m00").x0, 0.5);
  EXPECT_GT(box.at("m01").y0, box.at("m00").y0);
  EXPECT_GT(box.at("m11").y0, box.at("m10").y0);
  EXPECT_NEAR(box.at("m02").y0, box.at("m00").y0, 0.5);
  EXPECT_GT(box.at("m02").x0, box.at("m00").x0);
  EXPECT_GT(box.at("m20").y0, box.at("m11").y1);
  // The nested table lies inside its cell, its cells side by side.
  EXPECT_GE(box.at("n0").x0, box.at("m22").x0);
  EXPECT_NEAR(box.at("n1").y0, box.at("n0").y0, 0.5);
  EXPECT_GT(box.at("n1").x0, box.at("n0").x1);
  EXPECT_GT(box.at("n0").y0, box.at("m22").y1);
  // 80 % of the text width: the last column ends well inside the page.
  const double pageText = 595.0 - box.at("m00").x0 * 2;
  EXPECT_LT(box.at("m22").x0 - box.at("m00").x0, pageText * 0.8);
  // Top, centre and bottom of a row 150 pixels high.
  const double rowPt = 150 / kPxPerPt;
  EXPECT_NEAR(box.at("top").y0, box.at("tall").y0, 0.5);
  EXPECT_NEAR(box.at("mid").y0 - box.at("top").y0, (rowPt - (box.at("top").y1 - box.at("top").y0)) / 2, 3.0);
  EXPECT_NEAR(box.at("bot").y0 - box.at("top").y0, rowPt - (box.at("top").y1 - box.at("top").y0), 3.0);
  // Turned text runs up its cell, inside the row.
  ASSERT_EQ(box.count("turned"), 1u);
  const Word& turned = box.at("turned");
  EXPECT_GT(turned.y1 - turned.y0, 2 * (turned.x1 - turned.x0));
  EXPECT_GE(turned.y0, box.at("plain").y0 - 1);
  EXPECT_LT(turned.x1, box.at("plain").x0);
  EXPECT_GT(box.at("end").y0, turned.y1);
}

TEST(RichTextTableRoad, HostileTablesMakeAPdfInTime) {
  struct Case {
    std::string name;
    std::function<void(TCustomRVData&)> build;
  };
  auto grid = [](int rows, int cols) {
    return [rows, cols](TCustomRVData& doc) {
      auto t = TRVTableItemInfo::CreateEx(0, 0, &doc);
      for (int r = 0; r < rows; ++r) {
        t->InsertRows(t->RowCount(), 1, -1, true);
        if (r == 0) t->InsertCols(0, cols, -1, true);
        for (int c = 0; c < cols; ++c) SetText(t->GetCell(r, c), "r" + std::to_string(r) + "c" + std::to_string(c));
      }
      doc.AddItem(u"", std::move(t));
      doc.AddNL(u"after", 0, 0);
    };
  };
  const std::vector<Case> cases = {
      {"columns", grid(2, 1000)},
      // Printed whole it runs off its page: the rows below are not drawn.
      {"rows", grid(20000, 1)},
      {"uneven", [](TCustomRVData& doc) {
         // A row of four cells after a row of two: the import widens the
         // table and lets the short row's last cell cover the new columns.
         auto t = Build(doc, {{"x", "y"}});
         t->InsertRows(1, 1, -1, true);
         t->InsertCols(2, 2, -1, true);
         t->Rows().MergeCells(0, 1, 3, 1, true, false);
         for (int c = 0; c < 4; ++c) SetText(t->GetCell(1, c), "u" + std::to_string(c));
         doc.AddItem(u"", std::move(t));
       }},
      {"cutting", [](TCustomRVData& doc) {
         // Merges that cut through a merged cell are refused: the grid stays.
         auto t = Build(doc, {{"k0", "k1", "k2"}, {"k3", "k4", "k5"}, {"k6", "k7", "k8"}});
         t->MergeCells(0, 1, 2, 1, true);
         t->MergeCells(0, 0, 2, 2, true);
         t->MergeCells(0, 2, 1, 3, true);
         EXPECT_EQ(t->GetCell(0, 1)->ColSpan(), 2);
         EXPECT_EQ(t->GetCell(0, 0)->RowSpan(), 1);
         doc.AddItem(u"", std::move(t));
       }},
      {"deep", [](TCustomRVData& doc) {
         std::function<std::unique_ptr<TRVTableItemInfo>(TCustomRVData&, int)> nest =
             [&](TCustomRVData& host, int depth) {
               auto t = Build(host, {{"d" + std::to_string(depth)}});
               if (depth < 64) t->GetCell(0, 0)->AddItem(u"", nest(*t->GetCell(0, 0), depth + 1));
               return t;
             };
         doc.AddItem(u"", nest(doc, 1));
       }},
  };
  Road r;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const auto start = std::chrono::steady_clock::now();
    const fs::path pdf = r.Convert(k.name, k.build);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 60.0);
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_TRUE(QpdfClean(pdf));
    const std::map<std::string, Word> box = Boxes(pdf);
    if (k.name == "uneven") {
      for (const char* w : {"x", "y", "u0", "u3"}) EXPECT_EQ(box.count(w), 1u) << w;
      EXPECT_LT(box.at("y").x0, box.at("u2").x0);
    }
    if (k.name == "cutting") {
      for (const char* w : {"k0", "k1", "k2", "k3", "k8"}) ASSERT_EQ(box.count(w), 1u) << w;
      // k2 joined k1's cell, below it; the refused merges moved nothing else.
      EXPECT_NEAR(box.at("k2").x0, box.at("k1").x0, 0.5);
      EXPECT_GT(box.at("k2").y0, box.at("k1").y1);
      EXPECT_NEAR(box.at("k3").y0, box.at("k4").y0, 0.5);
    }
    if (k.name == "deep") {
      // Each level's text stacks below the last; the deepest run off the page.
      EXPECT_GE(box.size(), 60u);
      EXPECT_GT(box.at("d2").y0, box.at("d1").y1);
      EXPECT_GT(box.at("d60").x0, box.at("d2").x0);
    }
    if (k.name == "rows") EXPECT_EQ(box.count("r0c0"), 1u);
  }
}

}  // namespace table_road
