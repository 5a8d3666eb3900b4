#include <gtest/gtest.h>

#include <string>

#include "reader_trace.h"

namespace richtext::test {
namespace {

// Inputs built to exhaust the reader: each must end with a code, without
// growing with a parameter or with the nesting depth.
TEST(RtfReaderHostile, EndWithACode) {
  std::string cells;
  for (int i = 0; i < 5000; ++i) cells += "\\cellx" + std::to_string(i * 10);
  std::string unknown;
  for (int i = 0; i < 1000000; ++i) unknown += "\\zq ";
  struct Case {
    const char* name;
    std::string rtf;
    TRVRTFErrorCode code;
  } cases[] = {
      {"deep nesting", std::string(1000000, '{'), rtf_ec_StackOverflow},
      {"cells then nesting", "{\\rtf1\\trowd" + cells + std::string(100000, '{'), rtf_ec_StackOverflow},
      {"huge picture", R"({\pict\picw2147483647\pich2147483647\bin2147483647 x})", rtf_ec_UnmatchedBrace},
      {"long word", "{\\rtf1 \\" + std::string(10 << 20, 'k') + "}", rtf_ec_OK},
      {"unknown words", "{\\rtf1 " + unknown + "}", rtf_ec_OK},
      {"huge skip count", R"({\rtf1\uc2147483647 \u945 abc})", rtf_ec_OK},
  };
  for (const auto& c : cases) {
    Trace t;
    EXPECT_EQ(t.Read(c.rtf), c.code) << c.name;
  }
}

// Megabytes of empty definitions: the tables stop growing at their limit
// instead of becoming many times the file's size.
TEST(RtfReaderHostile, EmptyDefinitionsStopAtTheTableLimit) {
  auto repeat = [](const std::string& unit) {
    std::string out;
    while (out.size() < (2u << 20)) out += unit;
    return out;
  };
  Trace t;
  t.reader.OnStyleSheet = [](TRVRTFReader&) {};
  const std::string rtf = "{\\rtf1{\\fonttbl" + repeat("{\\f1}") + "}{\\stylesheet" + repeat("{}") +
                          "}{\\*\\listtable" + repeat("{\\list{\\listlevel}{\\listlevel}}") + "}x}";
  EXPECT_EQ(t.Read(rtf), rtf_ec_OK);
  EXPECT_EQ(t.reader.FontTable().Count(), TRVRTFReader::kMaxTableEntries);
  EXPECT_EQ(t.reader.StyleSheet().Count(), TRVRTFReader::kMaxTableEntries);
  int levels = 0;
  for (int i = 0; i < t.reader.ListTable().Count(); ++i) levels += t.reader.ListTable()[i].Count();
  EXPECT_EQ(t.reader.ListTable().Count(), TRVRTFReader::kMaxTableEntries);
  EXPECT_EQ(levels, TRVRTFReader::kMaxTableEntries);
  EXPECT_EQ(t.Texts(), (std::vector<std::string>{"P:x"}));
}

// A group that changes a cell copies the row's cell list, so the list stays
// short however many \cellx a row has.
TEST(RtfReaderHostile, RowDefinitionsStopAtTheCellLimit) {
  std::string rtf = "{\\rtf1\\trowd";
  for (int i = 1; i <= 5000; ++i) rtf += "\\cellx" + std::to_string(i);
  rtf += "\\intbl x\\cell\\row}";
  Trace t;
  size_t cells = 0;
  int32_t lastBoundary = 0;
  t.reader.OnTable = [&](TRVRTFReader& r, TRVRTFTableEventKind k, bool&) {
    if (k != rvf_tbl_RowEnd) return;
    cells = r.RTFState().RowProps().CellProps.size();
    lastBoundary = r.RTFState().RowProps().CellProps.back()->RightBoundaryTw;
  };
  EXPECT_EQ(t.Read(rtf), rtf_ec_OK);
  EXPECT_EQ(cells, static_cast<size_t>(TRVRTFReader::kMaxRowCells));
  EXPECT_EQ(lastBoundary, TRVRTFReader::kMaxRowCells);
}

TEST(RtfReaderHostile, NestedGroupsShareRowDefinitions) {
  // Opening a group copies no cell list: the reading ends at the depth limit
  // having held 10,000 states of a 5,000-cell row.
  std::string rtf = "{\\rtf1\\trowd";
  for (int i = 0; i < 5000; ++i) rtf += "\\cellx" + std::to_string(i);
  rtf += std::string(TRVRTFReader::kMaxDepth - 2, '{') + "\\intbl x" + std::string(TRVRTFReader::kMaxDepth - 1, '}');
  Trace t;
  EXPECT_EQ(t.Read(rtf), rtf_ec_OK);
  EXPECT_EQ(t.Texts(), (std::vector<std::string>{"P:x"}));
}

}  // namespace
}  // namespace richtext::test
