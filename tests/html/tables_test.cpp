// Tables from markup: the attributes and their limits, the completed grid
// of spanned and ragged rows, the alignments cells take from headers,
// columns and rows, column widths and row heights as laid out, and the
// frames of cells drawn on a bitmap.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "html/document.h"
#include "html/viewer.h"
#include "platform/gdi/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/unicode.h"
#include "tests/html/html_test_support.h"

namespace {

using htmltest::Board;
using namespace html;

// A document parsed by the viewer and laid out again, as a copy, at a
// width of our choosing (the body takes 10 pixels each side).
struct Laid {
  RARIDAzuvav viewer;
  std::unique_ptr<TSectionList> copy;
  graphics::Metafile metafile;
  std::unique_ptr<gdi::MetafileCanvas> canvas;
  Laid(const std::string& markup, int width = 620, int height = 1000) {
    viewer.LoadFromString(HtmlSourceFromBytes(markup));
    copy = std::make_unique<TSectionList>(viewer.SectionList());
    metafile.SetWidth(16);
    metafile.SetHeight(16);
    canvas = std::make_unique<gdi::MetafileCanvas>(metafile);
    int scroll = 0, curs = 0;
    copy->DoLogic(*canvas, 0, width, height, 0, scroll, curs);
  }
  // The n-th table or table block in document order.
  template <class T>
  T* Find(int n = 0) {
    T* found = nullptr;
    std::function<void(TCellBasic&)> walk = [&](TCellBasic& cell) {
      for (auto& item : cell.Items) {
        if (found) return;
        if (auto* t = dynamic_cast<T*>(item.get()); t && n-- == 0) found = t;
        if (auto* b = dynamic_cast<TBlock*>(item.get())) walk(*b->MyCell);
        if (auto* table = dynamic_cast<ThtmlTable*>(item.get()))
          for (auto& row : table->Rows)
            for (auto& c : row->Items)
              if (c) walk(*c->Cell);
      }
    };
    walk(*copy);
    return found;
  }
  ThtmlTable& Table(int n = 0) { return *Find<ThtmlTable>(n); }
};

// The first text section of a cell (descending into blocks), or none.
const TSection* FirstText(const TCellBasic& cell) {
  for (const auto& item : cell.Items) {
    if (const auto* s = dynamic_cast<const TSection*>(item.get()); s && s->Len > 0) return s;
    if (const auto* b = dynamic_cast<const TBlock*>(item.get()))
      if (const TSection* s = FirstText(*b->MyCell)) return s;
  }
  return nullptr;
}

// The grid, row by row: a cell as its first letter with "cN" / "rN" for its
// spans, a filler as ".", rows separated by "|".
std::string Grid(const ThtmlTable& t) {
  std::string s;
  for (const auto& row : t.Rows) {
    if (!s.empty()) s += "|";
    for (const auto& c : row->Items) {
      if (!c || c->ColSpan == 0) {
        s += ".";
        continue;
      }
      const TSection* text = FirstText(*c->Cell);
      s += text ? rtl::ToUtf8(text->Text->BuffS.substr(0, 1)) : "_";
      if (c->ColSpan > 1) s += "c" + std::to_string(c->ColSpan);
      if (c->RowSpan > 1) s += "r" + std::to_string(c->RowSpan);
    }
  }
  return s;
}

TEST(HtmlTables, AttributesKeepTheirLimits) {
  const struct {
    const char* markup;
    int padding, spacing, border, widthAttr;
    bool asPercent;
  } cases[] = {
      {"<table><tr><td>a</table>", 1, 2, 0, 0, false},
      {"<table cellpadding=80 cellspacing=-1><tr><td>a</table>", 50, -1, 0, 0, false},
      {"<table cellpadding=-3 cellspacing=-2><tr><td>a</table>", 1, 2, 0, 0, false},
      {"<table cellpadding=2147483647 cellspacing=99 border=500><tr><td>a</table>", 50, 40, 100, 0, false},
      {"<table border><tr><td>a</table>", 1, 2, 1, 0, false},
      {"<table style=\"border-collapse: collapse\"><tr><td>a</table>", 1, -1, 0, 0, false},
      {"<table width=50%><tr><td>a</table>", 1, 2, 0, 500, true},
      // Past 100 percent: a percentage without a width.
      {"<table width=150%><tr><td>a</table>", 1, 2, 0, 0, true},
      {"<table width=333><tr><td>a</table>", 1, 2, 0, 333, false},
      {"<table style=\"width: 40%\"><tr><td>a</table>", 1, 2, 0, 400, true},
  };
  for (const auto& c : cases) {
    Laid d(c.markup);
    const ThtmlTable& t = d.Table();
    const TTableBlock& b = *d.Find<TTableBlock>();
    EXPECT_EQ(t.CellPadding, c.padding) << c.markup;
    EXPECT_EQ(t.CellSpacing, c.spacing) << c.markup;
    EXPECT_EQ(t.Border, c.border) << c.markup;
    EXPECT_EQ(b.WidthAttr, c.widthAttr) << c.markup;
    EXPECT_EQ(b.AsPercent, c.asPercent) << c.markup;
  }
  // A CSS width counts the table's borders and padding.
  Laid css("<table style=\"width: 400px; border: 1px solid; padding: 4px\"><tr><td>a</table>");
  EXPECT_EQ(css.Find<TTableBlock>()->WidthAttr, 400);
  EXPECT_EQ(css.Find<TTableBlock>()->NewWidth, 390);
  // BORDER gives the block an outset frame of its width; any CSS border
  // style takes its place.
  Laid framed("<table border=2><tr><td>a</table>");
  EXPECT_TRUE(framed.Find<TTableBlock>()->TableBorder);
  EXPECT_EQ(framed.Find<TTableBlock>()->MargArray[BorderLeftWidth], 2);
  Laid styled("<table border=2 style=\"border: 3px dotted\"><tr><td>a</table>");
  EXPECT_FALSE(styled.Find<TTableBlock>()->TableBorder);
  // HSPACE and VSPACE are bounded, and become the margins of a float.
  Laid spaced("<table align=left hspace=100 vspace=500><tr><td>a</table>");
  const TTableBlock& s = *spaced.Find<TTableBlock>();
  EXPECT_EQ(s.FloatLR, ALeft);
  EXPECT_EQ(s.HSpace, 40);
  EXPECT_EQ(s.VSpace, 200);
  EXPECT_EQ(s.MargArray[MarginLeft], 40);
  // A table without rows is as wide and high as its spacing.
  Laid empty("<table cellspacing=7></table>");
  EXPECT_EQ(empty.Table().TableWidth, 7);
  EXPECT_EQ(empty.Table().SectionHeight, 7);
}

TEST(HtmlTables, TheGridIsCompletedWithFillers) {
  const struct {
    const char* what;
    const char* rows;
    const char* grid;
    int cols;
  } cases[] = {
      {"ragged rows", "<tr><td>a<td>b<td>c<tr><td>d", "abc|d", 3},
      {"a column span and a row span", "<tr><td colspan=2>a<td rowspan=2>b<tr><td>c<td>d", "ac2.br2|cd.", 3},
      {"spans beyond the grid are cut and empty columns go", "<tr><td colspan=5>a<tr><td>b<td rowspan=9>c",
       "ac2.|bc", 2},
      {"a huge column span", "<tr><td colspan=2147483647>a<tr><td>b<td>c", "ac2.|bc", 2},
      {"a huge row span in three rows", "<tr><td rowspan=2147483647>a<td>1<tr><td>2<tr><td>3", "ar31|.2|.3", 2},
      {"a span over a span", "<tr><td colspan=2 rowspan=2>a<td>b<tr><td>c<tr><td>d<td>e<td>f",
       "ac2r2.b|..c|def", 3},
  };
  for (const auto& c : cases) {
    Laid d(std::string("<table>") + c.rows + "</table>");
    EXPECT_EQ(Grid(d.Table()), c.grid) << c.what;
    EXPECT_EQ(d.Table().NumCols, c.cols) << c.what;
  }
  // Eleven nested tables: the innermost TABLE tag is ignored, its rows join
  // the tenth; a later table is read as usual.
  std::string nested;
  for (int i = 0; i < 11; ++i) nested += "<table><tr><td>";
  nested += "deep";
  for (int i = 0; i < 11; ++i) nested += "</td></tr></table>";
  Laid d(nested + "<table><tr><td>later</table>");
  int depth = 0;
  for (ThtmlTable* t = &d.Table(); t; ++depth) {
    const TBlock* inner = nullptr;
    for (const auto& item : t->Rows.at(0)->Items.at(0)->Cell->Items)
      if (auto* b = dynamic_cast<const TTableBlock*>(item.get())) inner = b;
    t = inner ? static_cast<const TTableBlock*>(inner)->Table : nullptr;
  }
  EXPECT_EQ(depth, 10);
  EXPECT_EQ(Grid(d.Table(10)), "l");
}

TEST(HtmlTables, CellsTakeTheirAlignmentsFromHeadersColumnsAndRows) {
  // Column 2 is right-aligned; the ROWSPAN in column 1 makes the next row's
  // first cell fall into column 2.
  Laid d("<table><col><col align=right><tr><th>h<td>x<tr><td rowspan=2>a<td>b<tr><td>c"
         "<tr><td align=center>m<th align=left>n</table>");
  const char* expected[] = {"hC", "xR", "aL", "bR", "cR", "mC", "nL"};
  std::string got;
  for (const auto& row : d.Table().Rows)
    for (const auto& c : row->Items) {
      if (!c || c->ColSpan == 0) continue;
      const TSection* s = FirstText(*c->Cell);
      got += rtl::ToUtf8(s->Text->BuffS.substr(0, 1));
      got += s->Justify == Centered ? "C" : s->Justify == Right ? "R" : "L";
      got += " ";
    }
  std::string want;
  for (const char* e : expected) want += std::string(e) + " ";
  EXPECT_EQ(got, want);
  // NOWRAP keeps a cell's text on one line, unless the cell has a pixel
  // width.
  const struct {
    const char* cell;
    bool noBreak;
  } wraps[] = {{"<td nowrap>a b c", true}, {"<td nowrap width=50>a b c", false}, {"<td nowrap width=50%>a b c", true}};
  for (const auto& w : wraps) {
    Laid t(std::string("<table><tr>") + w.cell + "</table>");
    const TSection* s = FirstText(*t.Table().Rows[0]->Items[0]->Cell);
    EXPECT_EQ(s->Text->Brk[1] == 'n', w.noBreak) << w.cell;
  }
  // Foot rows go last wherever they stand; a head after the first row is
  // body.
  Laid groups(
      "<table><tfoot><tr><td>f</td></tr></tfoot><tbody><tr><td>b</td></tr></tbody>"
      "<thead><tr><td>h</td></tr></thead></table>");
  EXPECT_EQ(Grid(groups.Table()), "b|h|f");
  EXPECT_EQ(groups.Table().Rows[1]->RowType, TBody);
  EXPECT_EQ(groups.Table().Rows[2]->RowType, TFoot);
}

TEST(HtmlTables, ColumnWidthsAndRowHeights) {
  // 600 pixels for the table at a layout width of 620.
  Laid half("<table width=50%><tr><td>a<td>b</table>");
  EXPECT_EQ(half.Table().TableWidth, 300);
  // Narrower than its content: every column gets its minimum.
  Laid narrow("<table width=20><tr><td>abcdefghijklmnop<td>qrstuvwxyz</table>");
  EXPECT_EQ(narrow.Table().Widths, narrow.Table().MinWidths);
  EXPECT_GT(narrow.Table().TableWidth, 20);
  // Percent and pixel widths share a specified width exactly.
  Laid mixed("<table width=400 cellspacing=0><tr><td width=25%>a<td width=100>b<td>c</table>");
  const auto& w = mixed.Table().Widths;
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[0] + w[1] + w[2], 400);
  EXPECT_EQ(w[0], 100);
  // Without a table width: a 50% column gets half of what the table takes.
  Laid share("<table cellspacing=0><tr><td width=50%>a<td>b</table>");
  EXPECT_NEAR(share.Table().Widths[0], share.Table().TableWidth / 2, 1);
  // A 100% attribute is 1000 per mille; 100% in CSS is ignored.
  Laid full("<table><tr><td width=100%>a<td style=\"width: 100%\">b</table>");
  EXPECT_EQ(full.Table().Rows[0]->Items[0]->WidthAttr, 1000);
  EXPECT_EQ(full.Table().Rows[0]->Items[1]->WidthAttr, 0);
  // A specified table height is spread over the rows, the last one taking
  // the rounding remainder.
  Laid tall("<table height=301 cellspacing=0 cellpadding=0><tr><td>a<tr><td>b<tr><td>c</table>");
  const auto& h = tall.Table().Heights;
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(h[0] + h[1] + h[2], 301);
  EXPECT_EQ(h[0], h[1]);
  EXPECT_EQ(h[2], 301 - 2 * h[0]);
  // A row HEIGHT in percent raises only the percent height of its cells.
  Laid rowPct("<table><tr height=50%><td>a</table>");
  EXPECT_EQ(rowPct.Table().Rows[0]->Items[0]->SpecHtPercent, 50);
  EXPECT_EQ(rowPct.Table().Rows[0]->Items[0]->SpecHt, 0);
  // A row span shares its height out: the rows it spans reach it.
  Laid spanned("<table cellspacing=0 cellpadding=0><tr><td rowspan=2 height=200>a<td>b<tr><td>c</table>");
  EXPECT_GE(spanned.Table().Heights[0] + spanned.Table().Heights[1], 200);
  EXPECT_EQ(spanned.Table().Rows[0]->Items[0]->Ht, spanned.Table().SectionHeight);
}

TEST(HtmlTables, NestedTablesPlaceTheirCellsInsideTheOuterCell) {
  Laid d("<p>above</p><table border=1 cellpadding=10><tr><td>outer<table border=1><tr><td>inner</table></table>");
  const ThtmlTable& outer = d.Table(0);
  const ThtmlTable& inner = d.Table(1);
  const TSection* text = FirstText(*inner.Rows[0]->Items[0]->Cell);
  ASSERT_NE(text, nullptr);
  // Placed in the second pass at its real place, below the outer cell's top
  // and its first line, within the outer table.
  EXPECT_GT(text->YDraw, outer.YDraw + 10);
  EXPECT_GT(text->YDraw, FirstText(*outer.Rows[0]->Items[0]->Cell)->YDraw);
  EXPECT_LT(text->YDraw + text->SectionHeight, outer.YDraw + outer.SectionHeight);
  EXPECT_GT(inner.YDraw, outer.YDraw);
}

TEST(HtmlTables, CellFramesBackgroundsAndCollapsedBoxes) {
  const struct {
    const char* what;
    const char* markup;
    int cell;                 // which cell of the first row
    int dx, dy;               // a point relative to the cell box's top-left
    bool painted;             // the point is not white
  } cases[] = {
      {"a filled cell is framed", "<table border=1><tr><td>a<td></table>", 0, 0, 5, true},
      {"an empty cell is not", "<table border=1><tr><td>a<td></table>", 1, 0, 5, false},
      {"a cell colour fills the box", "<table><tr><td bgcolor=red>a</table>", 0, 3, 3, true},
      {"a row colour reaches its cells", "<table><tr bgcolor=red><td>a</table>", 0, 3, 3, true},
      {"a table colour reaches its cells", "<table bgcolor=red><tr><td>a</table>", 0, 3, 3, true},
  };
  for (const auto& c : cases) {
    Laid d(c.markup);
    Board b(620, 200);
    d.copy->SetYOffset(0);
    d.copy->Draw(b.canvas, {0, 0, 620, 200}, 620, 0, 0, 0, 0);
    const gdi::Rect box = d.Table().Rows[0]->Items[static_cast<size_t>(c.cell)]->Cell->MyRect;
    EXPECT_EQ(b.At(box.left + c.dx, box.top + c.dy) != 0xFFFFFF, c.painted) << c.what;
  }
  // Collapsed borders start each box a pixel left of and above its place.
  Laid spaced("<table cellspacing=0><tr><td>a<td>b</table>");
  Laid collapsed("<table style=\"border-collapse: collapse\"><tr><td>a<td>b</table>");
  for (Laid* d : {&spaced, &collapsed}) {
    Board b(620, 200);
    d->copy->Draw(b.canvas, {0, 0, 620, 200}, 620, 0, 0, 0, 0);
  }
  const gdi::Rect s = spaced.Table().Rows[0]->Items[0]->Cell->MyRect;
  const gdi::Rect k = collapsed.Table().Rows[0]->Items[0]->Cell->MyRect;
  EXPECT_EQ(k.left, s.left - 1);
  EXPECT_EQ(k.top, s.top - 1);
}

TEST(HtmlTables, TablesAnswerQueriesThroughTheCellUnderThePoint) {
  Laid d("<table cellspacing=0><tr><td title=first>a<td><a href=x>b</a></table>");
  Board b(620, 200);
  d.copy->Draw(b.canvas, {0, 0, 620, 200}, 620, 0, 0, 0, 0);
  ThtmlTable& t = d.Table();
  const gdi::Rect first = t.Rows[0]->Items[0]->Cell->MyRect;
  std::unique_ptr<TUrlTarget> url;
  TFormControlObj* control = nullptr;
  std::u16string title;
  const int y = t.YDraw + 3;
  EXPECT_EQ(t.GetURL(b.canvas, first.left + 2, y, url, control, title), guTitle);
  EXPECT_EQ(title, u"first");
  title.clear();
  EXPECT_EQ(t.GetURL(b.canvas, first.left + 2, t.YDraw + t.SectionHeight + 5, url, control, title), 0);
  EXPECT_EQ(t.GetURL(b.canvas, t.DrawX + t.TableWidth + 5, y, url, control, title), 0);
}

}  // namespace
