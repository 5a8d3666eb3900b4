// The table layout over tables built in code, in a region of 96..720 by
// 96..1027 pixels: cell widths from the grid, table alignment, row heights,
// header rows that do not fit, vertical merges, rows that cannot split.
// Text lines are exact 20-pixel lines, so heights are known.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "docs/framework/vcl_canvas.h"
#include "docs/framework/word_graphics.h"
#include "docs/framework/word_mediator.h"
#include "docs/framework/word_pages.h"
#include "docs/framework/word_style.h"
#include "docs/framework/word_tables.h"
#include "docs/framework/word_tags.h"
#include "docs/readers/layout/table_layout_engine.h"

using namespace framework;
using readers::TgtPageLayoutEngine;
using readers::TgtPageStatus;
using readers::TgtTableLayoutEngine;

namespace word_table_layout_test {

std::u16string Num(int n) {
  const std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

constexpr int32_t kLeft = 96, kTop = 96, kRight = 720, kBottom = 1027;

class TableLayout : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterCanvasClass(&MakeVCLCanvas); }
  static void TearDownTestSuite() { RegisterCanvasClass(nullptr); }
  void SetUp() override {
    canvas = CreateRegisteredCanvas();
    section.PageMargin()->Top = kTop;
    engine = std::make_unique<TgtPageLayoutEngine>(&section, gdi::Rect{kLeft, kTop, kRight, kBottom}, 1, 0);
    engine->SetCanvas(canvas.get());
    engine->Restart();
    status = TgtPageStatus(0);
  }

  // A paragraph of ALines words, one exact 20-pixel line each.
  std::unique_ptr<TgtParagraph> Para(const std::u16string& AWord, int ALines = 1) {
    auto paragraph = std::make_unique<TgtParagraph>();
    auto run = std::make_unique<TgtRun>();
    run->RunProperties()->SetFontName(u"Arial");
    run->RunProperties()->SetFontSize(10);
    for (int i = 0; i < ALines; ++i) {
      if (i > 0) run->Add(std::make_unique<TgtBreak>(btLine));
      run->Add(std::make_unique<TgtTextitem>(AWord + std::u16string(1, u'a' + i % 26), nullptr));
    }
    paragraph->AddTextRun(std::move(run));
    paragraph->ParagraphProperties()->SetLineSpacing(300);
    paragraph->ParagraphProperties()->SetLineSpacingRule(srExact);
    mediator.WordStyles().StylePropertyUpdater().ApplyStyleHierarchy(paragraph.get(), mediator, nullptr, nullptr,
                                                                     nullptr);
    return paragraph;
  }

  // Rows of one-word cells; cell (r, c) says "c<r><c>".
  std::unique_ptr<TgtTable> Table(const std::vector<int32_t>& AGrid, int ARows, int ACols, int ALines = 1) {
    auto table = std::make_unique<TgtTable>();
    table->SetTag(std::make_unique<TgtTableTag>(table.get()));
    table->GridColumnWidths() = AGrid;
    for (int r = 0; r < ARows; ++r) {
      auto row = std::make_unique<TgtTableRow>();
      for (int c = 0; c < ACols; ++c) {
        auto cell = std::make_unique<TgtTableCell>(0);
        cell->SetTableCellProperties(std::make_unique<TgtTableCellProperties>());
        cell->InsertItem(Para(u"c" + Num(r) + Num(c), ALines));
        row->InsertCell(std::move(cell));
      }
      table->InsertRow(std::move(row));
    }
    return table;
  }

  static void Borders(TgtTable& ATable) {
    for (TgtBorderType side : {TgtBorderType::Left, TgtBorderType::Top, TgtBorderType::Right, TgtBorderType::Bottom,
                               TgtBorderType::InsideH, TgtBorderType::InsideV})
      ATable.TableProperties()->borders()[side] = std::make_shared<TgtBorder>(1);
  }

  bool Lay(TgtTable& ATable, bool ANewSection = true, bool ALeftOver = false) {
    TgtTableLayoutEngine tables(&section, *engine, status, kTop);
    return tables.ProcessTable(&ATable, ALeftOver, 1, nullptr, ANewSection);
  }

  // The laid-out text item of that word (its first line), or null.
  TgtTextitem* Word(const std::u16string& AText) {
    for (TgtDocItem* item : engine->PageElements())
      if (auto* line = dynamic_cast<TgtTextLine*>(item))
        for (TgtDocItem* child : line->Items())
          if (auto* text = dynamic_cast<TgtTextitem*>(child); text && text->Text() == AText) return text;
    return nullptr;
  }
  std::vector<TgtLine*> BorderLines() {
    std::vector<TgtLine*> out;
    for (TgtDocItem* item : engine->PageElements())
      if (auto* line = dynamic_cast<TgtLine*>(item)) out.push_back(line);
    return out;
  }

  std::unique_ptr<TgtBaseCanvas> canvas;
  TgtDocumentMediator mediator{nullptr};
  TgtSection section;
  std::unique_ptr<TgtPageLayoutEngine> engine;
  TgtPageStatus status{0};
};

TEST_F(TableLayout, CellWidthsComeFromTheGridAndStopAtTheRegionEdge) {
  struct Case {
    std::vector<int32_t> grid;
    int32_t span;
    std::vector<int32_t> widths;
  } cases[] = {
      {{100, 150}, 2, {250}},          // a span sums its columns
      {{600, 200}, 1, {600, 24}},      // the second cell ends at the region's edge
      {{100}, 2147483647, {100}},      // a span past the grid takes its own column
  };
  for (const Case& test : cases) {
    SetUp();
    auto table = Table(test.grid, 1, static_cast<int>(test.widths.size()));
    table->Rows()[0]->Cells()[0]->TableCellProperties()->SetGridSpan(test.span);
    EXPECT_FALSE(Lay(*table));
    std::vector<int32_t> widths;
    for (const auto& cell : table->Rows()[0]->Cells()) widths.push_back(cell->ActCellWidth());
    EXPECT_EQ(widths, test.widths);
  }
}

TEST_F(TableLayout, ACentredTableMovesByHalfTheFreeWidth) {
  auto table = Table({500}, 1, 1);
  Borders(*table);
  table->TableProperties()->SetTableAlignment(haCenter);
  EXPECT_FALSE(Lay(*table));
  ASSERT_TRUE(Word(u"c00a"));
  EXPECT_EQ(Word(u"c00a")->X(), kLeft + 62);
  int lefts = 0;
  for (TgtLine* line : BorderLines())
    if (line->StartX() == line->EndX()) lefts += line->StartX() == kLeft + 62 || line->StartX() == kLeft + 562;
  EXPECT_EQ(lefts, 2);
}

TEST_F(TableLayout, RowHeightsFollowTheirRule) {
  struct Case {
    TgtSpacingRule rule;
    int32_t twips;
    int lines;
    int32_t bottomMargin;
    int32_t height;
    bool lastLineShown;
  } cases[] = {
      {srExact, 360, 3, 0, 24, false},   // content beyond is cut off
      {srExact, 360, 3, 5, 29, false},   // plus the table's bottom margin
      {srAtleast, 720, 1, 0, 48, true},  // 20 pixels of content
      {srAtleast, 720, 15, 0, 300, true},
      {srAuto, 0, 2, 0, 40, true},
  };
  for (const Case& test : cases) {
    SetUp();
    auto table = Table({300}, 2, 1, test.lines);
    TgtTableRowProperties& rp = *table->Rows()[0]->TableRowProperties();
    rp.HeightSpacingRule = test.rule;
    rp.Height = test.twips;
    table->TableProperties()->Margins()->Bottom = test.bottomMargin;
    EXPECT_FALSE(Lay(*table));
    EXPECT_EQ(table->Rows()[0]->ActRowHeight(), test.height) << test.twips;
    const std::u16string last = u"c00" + std::u16string(1, u'a' + test.lines - 1);
    EXPECT_EQ(Word(last) != nullptr, test.lastLineShown) << test.twips;
    // The next row starts below it, and an exact row never goes on later.
    EXPECT_EQ(table->Rows()[1]->startY(), kTop + test.height);
    EXPECT_TRUE(table->Rows()[0]->Cells()[0]->CompletelyRendered());
  }
}

TEST_F(TableLayout, AHeaderRowThatDoesNotFitMovesTheTableOrStopsRepeating) {
  for (bool newSection : {false, true}) {
    SetUp();
    // Something above the table: the region is not fresh.
    auto before = Para(u"above");
    TgtCauseForCompletion cause = cfcRegionEnd;
    engine->ProcessParagraph(before.get(), cause, nullptr, 0, -1, 0);
    engine->SetY(kBottom - 30);
    auto table = Table({300}, 4, 1, 3);
    auto* tag = static_cast<TgtTableTag*>(table->Tag());
    tag->HeaderRowIndices() = {0, 1};
    for (int r : {0, 1}) table->Rows()[r]->TableRowProperties()->IsHeader = true;
    table->Rows()[0]->TableRowProperties()->CantSplit = true;
    const size_t shown = engine->PageElements().size();
    EXPECT_TRUE(Lay(*table, newSection));
    EXPECT_EQ(status.LeftOverTable(), table.get());
    if (!newSection) {
      // The whole table starts again on the next page; nothing of it here.
      EXPECT_EQ(status.LeftOverRowIndex(), 0);
      EXPECT_TRUE(tag->RenderHeaderRows());
      EXPECT_EQ(engine->PageElements().size(), shown);
      EXPECT_EQ(engine->Y(), kBottom - 30);
    } else {
      // The body goes on after the header rows, which stop repeating.
      EXPECT_EQ(status.LeftOverRowIndex(), 2);
      EXPECT_FALSE(tag->RenderHeaderRows());
    }
  }
}

TEST_F(TableLayout, HeaderRowsRepeatAboveTheRowsThatGoOn) {
  auto table = Table({300}, 80, 1);
  auto* tag = static_cast<TgtTableTag*>(table->Tag());
  tag->HeaderRowIndices() = {0, 1};
  for (int r : {0, 1}) table->Rows()[r]->TableRowProperties()->IsHeader = true;
  ASSERT_TRUE(Lay(*table));
  const int32_t next = status.LeftOverRowIndex();
  EXPECT_EQ(next, (kBottom - kTop) / 20);
  ASSERT_TRUE(Word(u"c00a"));
  const int32_t headerY = Word(u"c00a")->Y();

  // The next page: both header rows, then the row that did not fit.
  SetUp();
  status.SetLeftOverTable(table.get());
  status.SetLeftOverRowIndex(next);
  EXPECT_FALSE(Lay(*table, true, true));
  EXPECT_EQ(Word(u"c00a")->Y(), headerY);
  EXPECT_EQ(Word(u"c10a")->Y(), headerY + 20);
  ASSERT_TRUE(Word(u"c" + Num(next) + u"0a"));
  EXPECT_EQ(Word(u"c" + Num(next) + u"0a")->Y(), headerY + 40);
  EXPECT_FALSE(Word(u"c20a"));  // rows of the first page are not repeated
}

TEST_F(TableLayout, AMergedCellIsCentredOverItsRowsWithoutLinesBetween) {
  auto table = Table({200, 200}, 3, 2);
  Borders(*table);
  const TgtMergeCellsOption merges[] = {mcoRestart, mcoContinue, mcoContinue};
  for (int r = 0; r < 3; ++r) {
    table->Rows()[r]->TableRowProperties()->HeightSpacingRule = srAtleast;
    table->Rows()[r]->TableRowProperties()->Height = 720;
    table->Rows()[r]->Cells()[0]->TableCellProperties()->SetVMergeCells(merges[r]);
  }
  table->Rows()[0]->Cells()[0]->TableCellProperties()->SetCellVerticalAlignment(vaCenter);
  EXPECT_FALSE(Lay(*table));
  EXPECT_EQ(table->Rows()[2]->Cells()[0]->TableCellProperties()->VMergeCells(), mcoEnd);
  // 3 x 48 pixels, 20 of text: 62 below the top-aligned cell beside it.
  ASSERT_TRUE(Word(u"c00a") && Word(u"c01a"));
  EXPECT_EQ(Word(u"c00a")->Y() - Word(u"c01a")->Y(), 62);
  int inner[2] = {0, 0};
  for (TgtLine* line : BorderLines())
    if (line->startY() == line->endY() && line->startY() > kTop && line->startY() < kTop + 144)
      ++inner[line->StartX() == kLeft ? 0 : 1];
  EXPECT_EQ(inner[0], 0);
  EXPECT_GT(inner[1], 0);

  // A merge that nothing continues is a cell of its own: its three lines
  // make its row's height.
  SetUp();
  auto single = Table({200}, 2, 1, 3);
  single->Rows()[0]->Cells()[0]->TableCellProperties()->SetVMergeCells(mcoRestart);
  EXPECT_FALSE(Lay(*single));
  EXPECT_EQ(single->Rows()[0]->ActRowHeight(), 60);
  EXPECT_EQ(single->Rows()[1]->startY(), kTop + 60);
}

TEST_F(TableLayout, ARowThatCannotSplitMovesWholeUnlessItStartsTheRegion) {
  // Low on a page that has content: the row goes to the next page whole.
  auto before = Para(u"above");
  TgtCauseForCompletion cause = cfcRegionEnd;
  engine->ProcessParagraph(before.get(), cause, nullptr, 0, -1, 0);
  engine->SetY(kBottom - 70);
  auto table = Table({300}, 2, 1, 3);
  table->Rows()[1]->TableRowProperties()->CantSplit = true;
  EXPECT_TRUE(Lay(*table, false));
  EXPECT_EQ(status.LeftOverRowIndex(), 1);
  EXPECT_FALSE(Word(u"c10a"));
  const TgtTableCell& cell = *table->Rows()[1]->Cells()[0];
  EXPECT_FALSE(cell.CompletelyRendered());
  EXPECT_EQ(cell.ItemIndex(), 0);
  EXPECT_EQ(cell.RunIndex(), 0);

  // Taller than a page at the top of one: laid out there, going on after
  // what fits, rather than pushed on for ever.
  SetUp();
  auto tall = Table({300}, 1, 1, 60);
  tall->Rows()[0]->TableRowProperties()->CantSplit = true;
  EXPECT_TRUE(Lay(*tall));
  EXPECT_EQ(status.LeftOverRowIndex(), 0);
  EXPECT_TRUE(Word(u"c00a"));
  EXPECT_FALSE(tall->Rows()[0]->Cells()[0]->CompletelyRendered());
  SetUp();
  status.SetLeftOverTable(tall.get());
  status.SetLeftOverRowIndex(0);
  EXPECT_FALSE(Lay(*tall, true, true));
  EXPECT_TRUE(Word(u"c00" + std::u16string(1, u'a' + 59 % 26)));
}

TEST_F(TableLayout, ACellParagraphsBorderGoesWithItsCell) {
  // Ruled cell paragraphs: the rule of a row placed stays with its cell;
  // that of a row moved to the next page leaves nothing behind.
  auto before = Para(u"above");
  TgtCauseForCompletion cause = cfcRegionEnd;
  engine->ProcessParagraph(before.get(), cause, nullptr, 0, -1, 0);
  engine->SetY(kBottom - 70);
  auto table = Table({300}, 2, 1, 3);
  for (const auto& row : table->Rows()) {
    TgtParagraph& p = *dynamic_cast<TgtParagraph*>(row->Cells()[0]->DocItems().GetItem(0));
    // On the resolved properties, which the layout draws from.
    TgtParagraphProperties* props = p.FinalParagraphProperties() ? p.FinalParagraphProperties()
                                                                 : p.ParagraphProperties();
    props->SetParaBorder(std::make_unique<TgtParaBorder>());
    props->ParaBorder()->Bottom = std::make_unique<TgtBorder>(2);
  }
  table->Rows()[1]->TableRowProperties()->CantSplit = true;
  EXPECT_TRUE(Lay(*table, false));
  ASSERT_TRUE(Word(u"c00a"));
  const std::vector<TgtLine*> lines = BorderLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->startY(), kBottom - 70 + 60);  // below the first row's three lines
}

}  // namespace word_table_layout_test
