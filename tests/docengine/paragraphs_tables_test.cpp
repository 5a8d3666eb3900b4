#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "docengine/settings.h"
#include "docengine/utils.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/unicode.h"
#include "tests/docengine/recording_engine.h"

namespace docengine {
namespace {
// Batched with the other engine tests into one unit: helpers of their own.
namespace flow {

using testing::RecordingEngine;

// One rendered text item as the trace shows it.
struct Drawn {
  std::string band;
  int page = 0;
  double x = 0;
  double y = 0;
  std::string text;
};

std::vector<Drawn> DrawnTexts(const RecordingEngine& e) {
  std::vector<Drawn> out;
  for (const std::string& line : e.Lines("Text ")) {
    Drawn d;
    const size_t quote = line.find('\'');
    d.text = line.substr(quote + 1, line.rfind('\'') - quote - 1);
    std::istringstream head(line.substr(5, quote - 5));
    std::string page, at;
    head >> d.band >> page >> at;
    d.page = std::stoi(page.substr(1));
    d.x = std::stod(at.substr(0, at.find(',')));
    d.y = std::stod(at.substr(at.find(',') + 1));
    out.push_back(d);
  }
  return out;
}

std::string Joined(const std::vector<Drawn>& drawn) {
  std::string all;
  for (const Drawn& d : drawn) all += d.text;
  return all;
}

// "w0 w1 ... w<n-1> " as one text.
std::u16string Words(int from, int to) {
  std::u16string text;
  for (int i = from; i < to; ++i) text += u"w" + rtl::FromUtf8(std::to_string(i)) + u" ";
  return text;
}

// The test page (content band (10, 70)-(770, 500), footer band 500-560) in
// 12 pt Arial, with each rendered text's font and brush colour noted.
class Engine : public RecordingEngine {
 public:
  Engine() {
    UseTestPage();
    Font().SetName(u"Arial");
    Font().SetSize(12);
  }
  double LineHeight() { return TextHeight(u"W"); }
  // Item in pixels, as the engine measures it for rendering.
  double Width(const std::string& text, const graphics::Font& font) {
    return GetWideTextSize(rtl::FromUtf8(text), font).cx;
  }
  std::vector<std::string> styles;
  std::vector<graphics::Color> fills;

 protected:
  void RenderTextItem(TgtTextItem& item) override {
    styles.push_back(rtl::ToUtf8(item.FFont.Name()) + " " + std::to_string(item.FFont.Size()) + " " +
                     std::to_string(item.FBrush.GetColor()));
    RecordingEngine::RenderTextItem(item);
  }
  void RenderRectangle(const graphics::Pen& pen, const graphics::Brush* brush, double x1, double y1, double x2,
                       double y2) override {
    fills.push_back(brush ? brush->GetColor() : graphics::Color{});
    RecordingEngine::RenderRectangle(pen, brush, x1, y1, x2, y2);
  }
};

// --- paragraphs ------------------------------------------------------------------------------

TEST(Paragraph, LongTextContinuesAtTheBandTopOfNewPagesInOrder) {
  for (bool afterEachPage : {false, true}) {
    Engine e;
    e.Preferences().SetProcessAfterEachPage(afterEachPage);
    e.BeginDoc();
    e.BeginPara();
    std::u16string input;
    // Written in pieces: later calls go into the last continuation.
    for (int part = 0; part < 50; ++part) {
      const std::u16string piece = Words(part * 40, part * 40 + 40);
      input += piece;
      e.TextOut(piece);
    }
    e.EndPara();
    const int pages = e.PageCount();
    e.EndDoc();
    const auto drawn = DrawnTexts(e);
    EXPECT_EQ(Joined(drawn), rtl::ToUtf8(input)) << afterEachPage;
    EXPECT_GE(pages, 3);
    const double h = e.LineHeight();
    for (int page = 1; page <= pages; ++page) {
      std::vector<Drawn> on;
      for (const Drawn& d : drawn)
        if (d.page == page) on.push_back(d);
      ASSERT_FALSE(on.empty()) << page;
      EXPECT_EQ(on.front().y, 70) << page;
      for (const Drawn& d : on) EXPECT_LE(d.y + h, 500) << page << " " << d.text;
    }
  }
}

TEST(Paragraph, OffsetAdvancesByTheParagraphsHeightAndBeforeSpace) {
  Engine e;
  e.BeginDoc();
  e.TextFormatting().SetLineSpacing(1.5);
  e.BeginPara();
  e.TextOut(u"one\r\ntwo\r\nthree");
  e.EndPara();
  e.TextFormatting().SetBeforeSpace(7);
  e.BeginPara();
  e.TextOut(u"next");
  e.EndPara();
  e.EndDoc();
  const auto drawn = DrawnTexts(e);
  ASSERT_EQ(drawn.size(), 4u);
  const double step = e.LineHeight() * 1.5;
  EXPECT_EQ(drawn[2].text, "three");
  EXPECT_DOUBLE_EQ(drawn[2].y, 70 + 2 * step);
  EXPECT_DOUBLE_EQ(drawn[3].y, 70 + 3 * step + 7);
}

TEST(Paragraph, OverflowOutsideTheContentBandIsCut) {
  for (TgtUnitType unit : {muPixels, muInches}) {
    Engine e;
    e.BeginDoc();
    e.SetMeasurementUnit(unit);
    e.BeginFooter();
    e.BeginPara();
    EXPECT_DOUBLE_EQ(e.TextOut(Words(0, 400)), -1 / e.NativeConversionFactor());
    e.EndPara();
    e.EndFooter();
    EXPECT_EQ(e.PageCount(), 1);
    e.EndDoc();
    const auto drawn = DrawnTexts(e);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(rtl::ToUtf8(Words(0, 400)).rfind(Joined(drawn), 0), 0u);  // a head of the text
    for (const Drawn& d : drawn) EXPECT_LE(d.y + e.LineHeight() * e.NativeConversionFactor(), 560);
  }
}

TEST(Paragraph, RunsKeepTheirFontAndBrushAndFollowOnTheSameLine) {
  Engine e;
  e.BeginDoc();
  e.BeginPara();
  e.Brush().SetColor(0x0000FF);
  e.TextOut(u"Hello ");
  e.Font().SetName(u"Times New Roman");
  e.Font().SetSize(20);
  e.Brush().SetColor(0xFF0000);
  e.TextOut(u"world");
  e.EndPara();
  e.Font().SetSize(8);  // after the paragraph: no effect on it
  e.EndDoc();
  const auto drawn = DrawnTexts(e);
  ASSERT_EQ(drawn.size(), 2u);
  graphics::Font arial;
  arial.SetName(u"Arial");
  arial.SetSize(12);
  EXPECT_EQ(drawn[1].y, drawn[0].y);
  EXPECT_DOUBLE_EQ(drawn[1].x, drawn[0].x + e.Width("Hello ", arial));
  EXPECT_EQ(e.styles, (std::vector<std::string>{"Arial 12 " + std::to_string(0x0000FF),
                                                 "Times New Roman 20 " + std::to_string(0xFF0000)}));
}

TEST(Paragraph, IndentsAndAlignments) {
  // Left indent 20, right indent 30, first line 15: lines run from 30 (first
  // line 45) to 740.
  const std::u16string text = Words(0, 60);
  for (TgtHAlignment align : {haLeft, haRight, haCenter, haJustify}) {
    Engine e;
    e.BeginDoc();
    e.TextFormatting().SetLeftIndent(20);
    e.TextFormatting().SetRightIndent(30);
    e.TextFormatting().SetFirstLineIndent(15);
    e.TextFormatting().SetAlignment(align);
    e.BeginPara();
    e.TextOut(text);
    e.EndPara();
    e.EndDoc();
    const auto drawn = DrawnTexts(e);
    ASSERT_GE(drawn.size(), 3u);
    for (size_t i = 0; i < drawn.size(); ++i) {
      const double start = i == 0 ? 45 : 30;
      const double w = e.Width(drawn[i].text, e.Font());
      const bool last = i + 1 == drawn.size();
      SCOPED_TRACE(std::to_string(align) + " line " + std::to_string(i));
      EXPECT_LE(drawn[i].x + w, 740 + 0.5);
      switch (align) {
        case haLeft:
          EXPECT_EQ(drawn[i].x, start);
          break;
        case haRight:
          EXPECT_NEAR(drawn[i].x + w, 740, 0.01);
          break;
        case haCenter:
          EXPECT_NEAR(drawn[i].x + w / 2, (start + 740) / 2, 0.01);
          break;
        case haJustify:
          EXPECT_EQ(drawn[i].x, start);
          if (last) {
            EXPECT_EQ(drawn[i].text.find("  "), std::string::npos);
          } else {
            EXPECT_GT(drawn[i].x + w, 740 - e.Width(" ", e.Font()));
          }
          break;
      }
    }
  }
}

TEST(Paragraph, OutOfOrderAndDegenerateCallsEndQuietly) {
  Engine e;
  EXPECT_EQ(e.TextOut(u"no document"), 0);
  e.BeginPara();
  e.EndPara();
  e.BeginDoc();
  EXPECT_EQ(e.TextOut(u"no paragraph"), 0);
  e.BeginPara();
  e.TextOut(u"");
  e.EndPara();
  // A band lower than one line: each page takes one line, and it ends.
  e.Page().SetHeaderHeight(200);
  e.Page().SetFooterHeight(325);
  e.NewPage();
  e.BeginPara();
  e.TextOut(Words(0, 300));
  e.EndPara();
  EXPECT_LT(e.PageCount(), 400);
  e.BeginPara();  // left open: freed with the document
  e.TextOut(Words(0, 300));
  e.EndDoc();
  EXPECT_EQ(Joined(DrawnTexts(e)), rtl::ToUtf8(Words(0, 300)));
}

// --- units -----------------------------------------------------------------------------------

TEST(ParagraphAndTable, InchesLayOutAsThePixelsTheyStandFor) {
  // Every length below is a whole number of 96ths of an inch, exact in both units.
  std::vector<std::string> traces;
  std::vector<double> rowsLeft;
  for (TgtUnitType unit : {muPixels, muInches}) {
    Engine e;
    e.BeginDoc();
    e.SetMeasurementUnit(unit);
    const double px = 1 / e.NativeConversionFactor();
    TgtTextFormatting& format = e.TextFormatting();
    format.SetLeftIndent(24 * px);
    format.SetRightIndent(48 * px);
    format.SetFirstLineIndent(12 * px);
    format.SetBeforeSpace(6 * px);
    e.BeginPara();
    e.TextOut(Words(0, 40));
    e.EndPara();
    TgtTableSettings& table = e.TableSettings();
    table.SetRowHeight(24 * px);
    table.SetEnableTitle(true);
    table.SetTitleHeight(30 * px);
    table.SetInternalMargin(TgtRect{3 * px, 3 * px, 3 * px, 3 * px});
    auto* columns = e.BeginTable(6 * px, 96 * px, 2);
    for (auto& c : *columns) c->SetWidth(120 * px);
    rowsLeft.push_back(e.NewRow() / px);
    rowsLeft.push_back(e.NewRow(48 * px) / px);
    e.TextOut(1, u"cell");
    e.EndTable();
    e.EndDoc();
    std::string trace;
    for (const std::string& line : e.trace) trace += line + "\n";
    traces.push_back(trace);
  }
  EXPECT_EQ(traces[0], traces[1]);
  EXPECT_EQ(rowsLeft[0], rowsLeft[2]);
  EXPECT_EQ(rowsLeft[1], rowsLeft[3]);
}

// --- tables ----------------------------------------------------------------------------------

// Rows of 20 px with "r<n>" in column 0 and "c<n>" in column 1 (100 px wide).
void FillTable(RecordingEngine& e, double y, int rows, const std::string& prefix = "r") {
  auto* columns = e.BeginTable(0, y, 2);
  ASSERT_NE(columns, nullptr);
  for (auto& c : *columns) c->SetWidth(100);
  for (int r = 0; r < rows; ++r) {
    e.NewRow(20);
    e.TextOut(0, rtl::FromUtf8(prefix + std::to_string(r)));
    e.TextOut(1, rtl::FromUtf8("c" + std::to_string(r)));
  }
  e.EndTable();
}

std::vector<std::string> TextsOf(const RecordingEngine& e) {
  std::vector<std::string> out;
  for (const Drawn& d : DrawnTexts(e)) out.push_back(d.text);
  return out;
}

TEST(Table, RowsSplitByHeightOverPagesAndTheItemIsDrawnOncePerPage) {
  struct Case {
    int rows;
    std::vector<int> record;
  };
  // The band holds 430 px: 21 rows of 20 px a page.
  for (bool afterEachPage : {false, true}) {
    for (const Case& c : {Case{3, {1, 3, 0}}, Case{60, {1, 21, 21, 18, 0}}}) {
      Engine e;
      e.Preferences().SetProcessAfterEachPage(afterEachPage);
      e.BeginDoc();
      FillTable(e, 0, c.rows);
      ASSERT_EQ(e.TableRowsOnPage().size(), 1u);
      EXPECT_EQ(e.TableRowsOnPage()[0], c.record);
      e.EndDoc();
      std::vector<std::string> tables = e.Lines("Table ");
      ASSERT_EQ(tables.size(), c.record.size() - 2);
      std::vector<std::string> expected;
      for (int r = 0; r < c.rows; ++r) {
        expected.push_back("r" + std::to_string(r));
        expected.push_back("c" + std::to_string(r));
      }
      EXPECT_EQ(TextsOf(e), expected);
      EXPECT_EQ(e.TableOnLastPage(), std::vector<bool>{true});
      if (c.rows == 60) {
        EXPECT_EQ(tables[1], "Table content p2 cols=2 rows=60");
        // Page 2 starts at the band top with row 21.
        const auto drawn = DrawnTexts(e);
        EXPECT_EQ(drawn[42].text, "r21");
        EXPECT_EQ(drawn[42].page, 2);
        EXPECT_EQ(drawn[42].y, 70);
      }
    }
  }
}

TEST(Table, RowHeightsAreCappedToTheUsablePageHeight) {
  Engine e;
  e.BeginDoc();
  e.TableSettings().SetRowHeight(1000);
  auto* columns = e.BeginTable(0, 0, 1);
  (*columns)[0]->SetWidth(100);
  // Usable: 600 - (40 + 60 + 20 + 50) = 430.
  EXPECT_EQ(e.NewRow(1000), 500 - 70 - 430);
  EXPECT_EQ(e.NewRow(), 500 - 70 - 430 - 429);
  // Made for a taller page, cut to the page it lands on.
  e.Page().SetHeight(2000);
  e.NewRow(1000);
  e.Page().SetHeight(600);
  e.EndTable();
  EXPECT_EQ(e.TableRowsOnPage()[0], (std::vector<int>{1, 1, 1, 1, 0}));
  e.EndDoc();
  EXPECT_EQ(e.Lines("Rectangle "), (std::vector<std::string>{"Rectangle content p1 10,70-110,500 filled",
                                                             "Rectangle content p2 10,70-110,499 filled",
                                                             "Rectangle content p3 10,70-110,500 filled"}));
}

TEST(Table, AutoAdjustWidensColumnsAndImagesKeepTheirProportions) {
  Engine e;
  e.BeginDoc();
  e.TableSettings().SetInternalMargin(TgtRect{2, 3, 4, 5});
  e.TableSettings().SetAutoAdjustColumnWidth(true);
  auto* columns = e.BeginTable(0, 0, 1);
  (*columns)[0]->SetWidth(10);
  e.NewRow(5);
  e.TextOut(0, u"Hello wide world");
  e.EndTable();
  e.TableSettings().SetAutoAdjustColumnWidth(false);
  columns = e.BeginTable(0, 100, 1);
  (*columns)[0]->SetWidth(106);
  e.NewRow(5);
  e.DrawImage(0, 400, 100, graphics::Bitmap(40, 10));
  e.EndTable();
  e.EndDoc();
  const double width = std::lround(e.Width("Hello wide world ", e.Font()) + 2.0 * e.Pen().Width()) + 2 + 4;
  EXPECT_EQ(TextsOf(e), std::vector<std::string>{"Hello wide world"});
  const auto rects = e.Lines("Rectangle ");
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0], "Rectangle content p1 10,70-" + testing::Num(10 + width) + "," +
                          testing::Num(70 + e.LineHeight() + 8) + " filled");
  // 400 x 100 into 106 - 6 = 100 px: 25 high.
  EXPECT_EQ(e.Lines("Image "), std::vector<std::string>{"Image content p1 12,173 100x25 index=0"});
  EXPECT_EQ(rects[1], "Rectangle content p1 10,170-116,203 filled");
}

TEST(Table, FirstCellItemOnlyAndTheTitleOnTheFirstPageOnly) {
  Engine e;
  e.BeginDoc();
  e.TableSettings().SetEnableTitle(true);
  e.TableSettings().SetTitleHeight(30);
  auto* columns = e.BeginTable(0, 0, 2);
  for (auto& c : *columns) c->SetWidth(100);
  (*columns)[0]->SetTitle(u"Name");
  (*columns)[1]->SetTitle(u"Page <%Pg#%>");
  for (int r = 0; r < 30; ++r) {
    e.NewRow(20);
    e.TextOut(0, u"first");
    e.TextOut(0, u"second");
    e.DrawImage(0, 10, 10, graphics::Bitmap(2, 2));
  }
  e.EndTable();
  // 430 - 30 for the title: 20 rows on page 1.
  EXPECT_EQ(e.TableRowsOnPage()[0], (std::vector<int>{1, 20, 10, 0}));
  e.EndDoc();
  const auto texts = TextsOf(e);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Name"), 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Page 1"), 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "first"), 30);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "second"), 0);
  EXPECT_TRUE(e.Lines("Image ").empty());
}

TEST(Table, OnCellDrawChangesOneCellOnly) {
  Engine e;
  e.BeginDoc();
  e.Brush().SetColor(0x00FF00);
  e.OnCellDraw = [](rtl::Object*, int row, int column, graphics::Pen& pen, graphics::Brush& brush,
                    graphics::Font& font, TgtFrame& frame, TgtHAlignment& align) {
    if (row != 1 || column != 1) return;
    pen.SetWidth(3);
    brush.SetColor(0x0000FF);
    font.SetSize(20);
    frame.SetIsLeft(false);
    frame.SetIsTop(false);
    align = haRight;
  };
  FillTable(e, 0, 3);
  e.EndDoc();
  const auto drawn = DrawnTexts(e);
  ASSERT_EQ(drawn.size(), 6u);
  EXPECT_NEAR(drawn[3].x + e.Width("c1", [] {
    graphics::Font f;
    f.SetName(u"Arial");
    f.SetSize(20);
    return f;
  }()), 210, 0.01);
  EXPECT_EQ(drawn[5].x, 110);
  // A cell's text has the cell's brush as its background.
  EXPECT_EQ(e.styles[3], "Arial 20 " + std::to_string(0x0000FF));
  EXPECT_EQ(e.styles[5], "Arial 12 " + std::to_string(0x00FF00));
  std::vector<graphics::Color> fills(6, 0x00FF00);
  fills[3] = 0x0000FF;
  EXPECT_EQ(e.fills, fills);
  const auto lines = e.Lines("Line ");
  EXPECT_EQ(lines.size(), 4u * 6 - 2);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.ends_with("w=3"); }), 2);
}

TEST(Table, EachTableFindsItsOwnRecordAndPages) {
  Engine e;
  e.BeginDoc();
  FillTable(e, 0, 2, "a");
  FillTable(e, 60, 3, "b");
  e.NewPage();
  FillTable(e, 0, 1, "x");
  // Page 1 is left out: the table on page 2 must not take the first table's rows.
  e.SetPagesToRender(u"2");
  e.EndDoc();
  EXPECT_EQ(TextsOf(e), (std::vector<std::string>{"x0", "c0"}));

  Engine both;
  both.BeginDoc();
  FillTable(both, 0, 2, "a");
  FillTable(both, 60, 3, "b");
  both.EndDoc();
  EXPECT_EQ(TextsOf(both), (std::vector<std::string>{"a0", "c0", "a1", "c1", "b0", "c0", "b1", "c1", "b2", "c2"}));

  // Begun on an earlier working page, the table goes on on a page added at the end.
  Engine working;
  working.BeginDoc();
  working.NewPage();
  working.SetWorkingPage(1);
  FillTable(working, 0, 30, "t");
  EXPECT_EQ(working.PageCount(), 3);
  working.EndDoc();
  const auto drawn = DrawnTexts(working);
  ASSERT_EQ(drawn.size(), 60u);
  EXPECT_EQ(drawn[42].text, "t21");
  EXPECT_EQ(drawn[42].page, 3);
  EXPECT_EQ(drawn.back().text, "c29");
}

TEST(ParagraphAndTable, WithoutAutoPaginateWhatPassesTheBandIsLeftOut) {
  Engine e;
  e.SetAutoPaginate(false);
  e.BeginDoc();
  e.BeginPara();
  e.TextOut(Words(0, 2000));
  e.EndPara();
  FillTable(e, 0, 60);
  EXPECT_EQ(e.TableRowsOnPage()[0], (std::vector<int>{1, 21, 0}));
  EXPECT_EQ(e.PageCount(), 1);
  e.EndDoc();
  const auto drawn = DrawnTexts(e);
  for (const Drawn& d : drawn) EXPECT_LE(d.y + e.LineHeight(), 500) << d.text;
  EXPECT_EQ(rtl::ToUtf8(Words(0, 2000)).rfind(Joined(drawn).substr(0, 100), 0), 0u);
  EXPECT_EQ(drawn.back().text, "c20");
}

TEST(Table, ATableInTheHeaderIsDrawnWholeOnEveryPage) {
  Engine e;
  e.BeginDoc();
  e.BeginHeader();
  FillTable(e, 0, 2, "h");
  e.EndHeader();
  e.NewPage();
  e.EndDoc();
  EXPECT_EQ(TextsOf(e), (std::vector<std::string>{"h0", "c0", "h1", "c1", "h0", "c0", "h1", "c1"}));
  EXPECT_EQ(e.Lines("Text header p2").size(), 4u);
}

TEST(Table, OutOfOrderAndDegenerateCallsEndQuietly) {
  Engine e;
  EXPECT_EQ(e.BeginTable(0, 0, 2), nullptr);
  e.BeginDoc();
  e.SetMeasurementUnit(muInches);
  EXPECT_DOUBLE_EQ(e.NewRow(), -1.0 / 96);
  e.SetMeasurementUnit(muPixels);
  EXPECT_EQ(e.NewRow(1), -1);
  e.TextOut(0, u"no table");
  e.EndTable();
  auto* columns = e.BeginTable(0, 0, 2);
  for (auto& c : *columns) c->SetWidth(50);
  e.TextOut(0, u"no row");
  e.NewRow(0);
  e.TextOut(2, u"no column");
  e.TextOut(-1, u"no column");
  e.DrawImage(5, 10, 10, graphics::Bitmap(2, 2));
  e.TextOut(1, u"");
  e.NewRow(-50);
  e.TextOut(0, u"kept");
  e.EndTable();
  e.BeginTable(0, 100, 0);
  e.NewRow(20);
  e.TextOut(0, u"no columns");
  e.EndTable();
  EXPECT_EQ(e.PageCount(), 1);
  // Left open: never placed, freed with the document.
  e.BeginTable(0, 200, 1);
  e.NewRow(20);
  e.TextOut(0, u"open");
  e.EndDoc();
  EXPECT_EQ(TextsOf(e), std::vector<std::string>{"kept"});
}

TEST(Table, TenThousandRowsPaginate) {
  Engine e;
  e.BeginDoc();
  auto* columns = e.BeginTable(0, 0, 1);
  (*columns)[0]->SetWidth(100);
  for (int r = 0; r < 10000; ++r) e.NewRow(20);
  e.EndTable();
  const std::vector<int>& record = e.TableRowsOnPage()[0];
  EXPECT_EQ(e.PageCount(), 477);  // ceil(10000 / 21)
  EXPECT_EQ(std::accumulate(record.begin() + 1, record.end(), 0), 10000);
  e.EndDoc();
  EXPECT_EQ(e.Lines("Table ").size(), 477u);
}

}  // namespace flow
}  // namespace
}  // namespace docengine
