// Tables read from RTF: the grid each row layout gives (boundaries shared,
// added, left of or right of the table; merged cells), the cell and table
// properties, nesting, hidden tables, page breaks, and the hostile files.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>
#include <string>

#include "platform/rtl/unicode.h"
#include "richtext/tables/table.h"
#include "tests/richtext/format/formatted_root.h"
#include "tests/richtext/tables/table_text.h"

namespace richtext {
namespace {

using test::Grid;
using test::Items;

TRVTableItemInfo* FirstTable(TCustomRVData& d) {
  for (int i = 0; i < d.ItemCount(); ++i)
    if (auto* t = dynamic_cast<TRVTableItemInfo*>(d.GetItem(i))) return t;
  return nullptr;
}

std::string Rtf(const std::string& body) { return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}" + body + "}"; }

// Loads and lays out at 624 pixels; the load must succeed.
struct Loaded {
  test::FormattedRoot doc;
  explicit Loaded(const std::string& body, bool ok = true) {
    doc.SetTextWidth(624);
    EXPECT_EQ(doc.LoadRtf(Rtf(body)), ok) << body.substr(0, 200);
    doc.Format_(false, false, false, 0, nullptr, false, false, false, false, false);
  }
};

const std::string kRow2 = "\\trowd\\cellx2000\\cellx4000\\pard\\intbl A\\cell B\\cell\\row\\trowd\\cellx2000\\cellx4000\\pard\\intbl C\\cell D\\cell\\row";

TEST(RtfTableImport, RowLayoutsGiveTheirGrids) {
  struct Case {
    const char* name;
    std::string body, grid, items;
  };
  const Case cases[] = {
      {"equal boundaries", kRow2, "XX/XX", "[A|B/C|D]"},
      {"an extra boundary in row 2",
       "\\trowd\\cellx2000\\cellx4000\\pard\\intbl A\\cell B\\cell\\row\\trowd\\cellx2000\\cellx3000\\cellx4000\\pard\\intbl C\\cell D\\cell E\\cell\\row",
       "X12./XXX", "[A|B/C|D|E]"},
      {"1 twip left is aligned", "\\trowd\\cellx2000\\pard\\intbl A\\cell\\row\\trowd\\trleft-1\\cellx2000\\pard\\intbl B\\cell\\row", "X/X",
       "[A/B]"},
      {"2 twips left add a column", "\\trowd\\cellx2000\\pard\\intbl A\\cell\\row\\trowd\\trleft-2\\cellx2000\\pard\\intbl B\\cell\\row",
       "XX/12.", "[|A/B]"},
      {"horizontal merge", "\\trowd\\clmgf\\cellx2000\\clmrg\\cellx4000\\cellx6000\\pard\\intbl A\\cell\\cell B\\cell\\row", "12.X",
       "[A|B]"},
      {"vertical merge", "\\trowd\\clvmgf\\cellx2000\\cellx4000\\pard\\intbl A\\cell B\\cell\\row\\trowd\\clvmrg\\cellx2000\\cellx4000\\pard\\intbl \\cell D\\cell\\row",
       "21X/.X", "[A|B/D]"},
      {"more cells than boundaries keep their text", "\\trowd\\cellx2000\\pard\\intbl A\\cell B\\cell C\\cell\\row", "XXX",
       "[A|B|C]"},
      {"a row right of the table",
       "\\trowd\\cellx2000\\pard\\intbl A\\cell\\row\\trowd\\trleft3000\\cellx5000\\pard\\intbl B\\cell\\row", "X12./12.X",
       "[A|/|B]"},
  };
  for (const Case& c : cases) {
    Loaded l(c.body + "\\pard after\\par");
    TRVTableItemInfo* t = FirstTable(l.doc);
    ASSERT_TRUE(t) << c.name;
    EXPECT_EQ(Grid(*t), c.grid) << c.name;
    EXPECT_EQ(Items(l.doc), c.items + ";after") << c.name;
  }
}

TEST(RtfTableImport, CellAndTablePropertiesComeFromTheRows) {
  Loaded l("{\\colortbl;\\red255\\green0\\blue0;\\red0\\green255\\blue0;}\\trowd\\trgaph108\\trpaddl108\\trpaddfl3\\trpaddr108\\trpaddfr3\\clftsWidth2\\clwWidth2500"
           "\\clcbpat2\\clvertalc\\cltxtbrl\\clbrdrl\\brdrs\\brdrw20\\cellx2000\\pard\\intbl A\\cell\\row"
           "\\trowd\\trhdr\\cellx2000\\pard\\intbl B\\cell\\row\\pard after\\par");
  TRVTableItemInfo* t = FirstTable(l.doc);
  ASSERT_TRUE(t);
  TRVTableCellData* a = t->GetCell(0, 0);
  EXPECT_EQ(a->BestWidth, -50);
  EXPECT_EQ(a->VAlign, rvcMiddle);
  EXPECT_EQ(a->Rotation, rvrot90);
  EXPECT_TRUE(a->VisibleBorders.Left);
  EXPECT_FALSE(a->VisibleBorders.Top);
  EXPECT_EQ(t->HeadingRowCount(), 2);
  // The second row gives no padding: the average halves.
  EXPECT_EQ(t->CellHPadding(), l.doc.Sheet().TwipsToUnits(54));
  // A gap without padding pads each side with it: the texts of right- and
  // left-aligned neighbours stay apart.
  Loaded gap("\\trowd\\trgaph120\\cellx2000\\cellx4000\\pard\\intbl\\qr A\\cell\\pard\\intbl B\\cell\\row\\pard after\\par");
  EXPECT_EQ(FirstTable(gap.doc)->CellHPadding(), gap.doc.Sheet().TwipsToUnits(120));
}

TEST(RtfTableImport, NestingHidingAndPageBreaks) {
  {
    Loaded l("\\trowd\\cellx5000\\pard\\intbl\\itap2 inner\\nestcell{\\*\\nesttableprops\\trowd\\cellx1000\\nestrow}"
             "{\\nonesttables fallback\\par}\\pard\\intbl\\itap1 outer\\cell\\row\\pard after\\par");
    EXPECT_EQ(Items(l.doc), "[[inner];outer];after");
  }
  {
    Loaded l("{\\v\\trowd\\cellx2000\\pard\\intbl A\\cell\\row}\\pard after\\par");
    TRVTableItemInfo* t = FirstTable(l.doc);
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->Hidden);
  }
  {
    Loaded l(kRow2 + "\\pard after\\par");
    EXPECT_FALSE(FirstTable(l.doc)->Hidden);
  }
  {
    Loaded l("first\\par\\page\\trowd\\cellx2000\\pard\\intbl TEST\\cell\\row\\pard after\\par");
    EXPECT_EQ(Items(l.doc), "first;[TEST];after");
    EXPECT_TRUE(FirstTable(l.doc)->PageBreakBefore());
  }
  {
    // A page break asked for by the first paragraph of a row marks the row.
    Loaded l(kRow2 + "\\trowd\\cellx2000\\pard\\intbl\\pagebb E\\cell\\row\\pard after\\par");
    TRVTableItemInfo* t = FirstTable(l.doc);
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->Rows()[1].PageBreakBefore);
    EXPECT_TRUE(t->Rows()[2].PageBreakBefore);
  }
}

std::string Repeat(int n, const std::function<std::string(int)>& f) {
  std::string s;
  for (int i = 0; i < n; ++i) s += f(i);
  return s;
}

// Each within 2 s: a table inside the limits or the exception code, and
// every text read kept once.
TEST(RtfTableImport, HostileTablesStayBounded) {
  auto cellx = [](int i) { return "\\cellx" + std::to_string(100 * (i + 1)); };
  struct Case {
    const char* name;
    std::string body;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"a row of 5,000 boundaries", "\\trowd" + Repeat(5000, cellx) + "\\pard\\intbl A\\cell B\\cell\\row", {"A", "B"}},
      {"2,000 rows each adding a boundary",
       Repeat(2000, [&](int i) { return "\\trowd" + cellx(i) + "\\pard\\intbl x" + std::to_string(i) + "\\cell\\row"; }),
       {"x0", "x500", "x998"}},
      {"5,000 cells merged",
       "\\trowd\\clmgf\\cellx100" + Repeat(4999, [&](int i) { return "\\clmrg" + cellx(i + 1); }) + "\\pard\\intbl A" +
           Repeat(5000, [](int) { return std::string("\\cell"); }) + "\\row",
       {"A"}},
      {"a million nesting levels", "\\pard kept\\par\\pard\\intbl\\itap1000000 deep\\par", {"kept"}},
      {"decreasing and negative boundaries",
       "\\trowd\\cellx3000\\cellx-500\\cellx1000\\pard\\intbl A\\cell B\\cell C\\cell\\row", {"A", "B", "C"}},
      {"a merge with the row above in the first row",
       "\\trowd\\clvmrg\\cellx1000\\cellx2000\\pard\\intbl A\\cell B\\cell\\row", {"A", "B"}},
  };
  for (const Case& c : cases) {
    test::FormattedRoot doc;
    doc.SetTextWidth(624);
    const auto start = std::chrono::steady_clock::now();
    rtl::MemoryStream in(Rtf(c.body + "\\pard after\\par"));
    // Reading only: laying out a grid of a thousand staircase spans is the
    // formatter's own matter.
    const TRVRTFErrorCode rc = doc.LoadRTFFromStream(in);
    // 2 s in a release build (the staircase of 1,000 columns reads in
    // 0.4 s there); the sanitizers slow the column insertions tenfold.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 20.0) << c.name;
    EXPECT_TRUE(rc == rtf_ec_OK || rc == rtf_ec_Exception) << c.name << ": " << RTFErrorCodeName(rc);
    const std::string items = ";" + Items(doc) + ";";
    for (const std::string& text : c.texts) {
      size_t at = std::string::npos, found = 0;
      for (const char* sep : {";", "|", "[", "/"})
        for (const char* end : {";", "|", "]", "/"})
          for (size_t p = items.find(sep + text + end); p != std::string::npos; p = items.find(sep + text + end, p + 1)) {
            ++found;
            at = p;
          }
      EXPECT_EQ(found, 1u) << c.name << ": " << text << " in " << items.substr(0, 300) << (at ? "" : "");
    }
    if (TRVTableItemInfo* t = FirstTable(doc)) {
      EXPECT_LE(t->ColCount(), TRVRTFReaderProperties::kMaxTableColumns) << c.name;
      EXPECT_LE(int64_t{t->ColCount()} * t->RowCount(), TRVRTFReaderProperties::kMaxTableCells) << c.name;
    }
  }
}

TEST(RtfTableImport, AFileCutInsideARowKeepsEveryCellAsParagraphs) {
  test::FormattedRoot doc;
  doc.LoadRtf("{\\rtf1\\ansi before\\par\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl A\\cell B\\cell C");
  EXPECT_EQ(Items(doc), "before;A;B;C");
}

}  // namespace
}  // namespace richtext
