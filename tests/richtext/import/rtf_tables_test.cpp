#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "reader_trace.h"

namespace richtext::test {
namespace {

using Lines = std::vector<std::string>;

TEST(RtfReaderTables, StyleSheetEntriesAndLookups) {
  const std::string rtf =
      R"({\rtf1{\fonttbl{\f0 A;}{\f1 B;}}{\stylesheet{\ql\f1\fs20 Normal;})"
      R"({\s1\sbasedon0\snext1\b\v\fs28 heading 1;}{\*\cs10\additive\sqformat\slink1  Default \u945?Font ;}{\s3 C;}{\s3 D;}})"
      R"({\s1 x}{\cs10 y}{\s7 z}{\s3 w}})";
  Trace t;
  t.probe = [](TRVRTFReader& r) {
    return std::to_string(r.RTFState().ParaProps.StyleSheetIndex) + "/" +
           std::to_string(r.RTFState().CharProps.StyleSheetIndex);
  };
  t.reader.OnStyleSheet = [&](TRVRTFReader&) { t.lines.push_back("Sheet"); };
  ASSERT_EQ(t.Read(rtf), rtf_ec_OK);
  EXPECT_EQ(t.lines, (Lines{"Sheet", "P:x 1/-1", "C:y -1/2", "C:z -1/-1", "C:w 3/-1", "End"}));
  const TRVRTFStyleSheet& sheet = t.reader.StyleSheet();
  ASSERT_EQ(sheet.Count(), 5);
  EXPECT_EQ(sheet[0].Name, u"Normal");
  EXPECT_EQ(sheet[0].CharProps.FontIndex, 1);
  EXPECT_EQ(sheet[0].CharProps.SizeDouble, 20);
  EXPECT_EQ(sheet[1].Number, 1);
  EXPECT_EQ(sheet[1].StyleType, rtf_sst_Par);
  EXPECT_EQ(sheet[1].BasedOnIndex, 0);
  EXPECT_EQ(sheet[1].NextIndex, 1);
  EXPECT_EQ(sheet[1].LinkIndex, -1);
  EXPECT_EQ(sheet[1].CharProps.Style, fsBold);
  EXPECT_TRUE(sheet[1].CharProps.Hidden);
  EXPECT_EQ(sheet[1].CharProps.SizeDouble, 28);
  EXPECT_EQ(sheet[2].Number, 10);
  EXPECT_EQ(sheet[2].StyleType, rtf_sst_Char);
  EXPECT_TRUE(sheet[2].Additive && sheet[2].QuickAccess);
  EXPECT_EQ(sheet[2].LinkIndex, 1);
  EXPECT_EQ(sheet[2].Name, u"Default \u03B1Font");  // trimmed
  EXPECT_EQ(sheet[3].Name, u"C");

  // Without the event the sheet is skipped and style keywords find nothing.
  Trace plain;
  plain.probe = t.probe;
  ASSERT_EQ(plain.Read(rtf), rtf_ec_OK);
  EXPECT_EQ(plain.reader.StyleSheet().Count(), 0);
  EXPECT_EQ(plain.Texts(), (Lines{"P:x -1/-1", "C:y -1/-1", "C:z -1/-1", "C:w -1/-1"}));
}

TEST(RtfReaderTables, ListsAndOverrides) {
  const std::string rtf =
      R"({\rtf1{\fonttbl{\f0 A;}{\f3 Symbol;}}{\*\listtable{\list\listtemplateid5\listsimple)"
      R"({\listlevel\levelnfc23\leveljc1\levelfollow1\levelstartat3\fs21\f3\b{\leveltext\'02\'00.;}{\levelnumbers\'01\'03;}\fi-360\li720})"
      R"({\listlevel\levelnfc2\levelfollow7{\leveltext\'01\u8226 ?;}{\levelnumbers\'01;}}{\listname L1;}\listid77}})"
      R"({\*\listoverridetable{\listoverride\listid77\listoverridecount1{\lfolevel\listoverridestartat\levelstartat4}\ls1})"
      R"({\listoverride\listid99\ls2}}{\ls1\ilvl1 x}{\ls5 y}})";
  Trace t;
  t.probe = [](TRVRTFReader& r) {
    return std::to_string(r.RTFState().ParaProps.ListOverrideIndex) + "/" +
           std::to_string(r.RTFState().ParaProps.ListLevel);
  };
  ASSERT_EQ(t.Read(rtf), rtf_ec_OK);
  EXPECT_EQ(t.Texts(), (Lines{"P:x 0/1", "C:y -1/0"}));

  TRVRTFListTable97& lists = t.reader.ListTable();
  ASSERT_EQ(lists.Count(), 1);
  TRVRTFList97& list = lists[0];
  EXPECT_EQ(list.Id, 77);
  EXPECT_TRUE(list.Simple);
  EXPECT_EQ(list.Name, "L1;");
  ASSERT_EQ(list.Count(), 2);
  const TRVRTFListLevel97& l0 = list.Level(0);
  EXPECT_EQ(l0.ListType, rtf_pn_Bullet);
  EXPECT_EQ(l0.Alignment, rtf_al_Center);
  EXPECT_EQ(l0.Follow, rtf_lf_Space);
  EXPECT_EQ(l0.Start, 3);
  EXPECT_EQ(l0.FontSize, 10);
  EXPECT_TRUE(l0.FontSizeDefined);
  EXPECT_EQ(l0.FontIndex, 1);
  EXPECT_EQ(l0.FontStyle, fsBold);
  EXPECT_EQ(l0.FirstIndentTw, -360);
  EXPECT_EQ(l0.LeftIndentTw, 720);
  // Level texts and numbers keep their count and that many after it.
  EXPECT_EQ(l0.Text, std::u16string(u"\u0002\u0000.", 3));
  EXPECT_EQ(l0.Numbers, "\x01\x03");
  const TRVRTFListLevel97& l1 = list.Level(1);
  EXPECT_EQ(l1.ListType, rtf_pn_LowerRoman);
  EXPECT_EQ(l1.Follow, rtf_lf_Tab);  // an unknown follow value changes nothing
  EXPECT_EQ(l1.Text, u"\u0001\u2022");
  EXPECT_EQ(l1.Numbers, "\x01;");
  // Missing levels up to the ninth are copies of the last, indented further.
  EXPECT_EQ(list.Items(4).LeftIndentTw, 3 * 720);
  EXPECT_EQ(list.Items(4).ListType, rtf_pn_LowerRoman);
  EXPECT_EQ(list.Count(), 5);
  EXPECT_THROW(list.Items(9), rtl::ListError);

  TRVRTFListOverrideTable97& overrides = t.reader.ListOverrideTable();
  ASSERT_EQ(overrides.Count(), 2);
  EXPECT_EQ(overrides[0].ListIndex, 0);
  EXPECT_EQ(overrides[0].Number, 1);
  EXPECT_EQ(overrides[0].OverrideCount, 1);
  ASSERT_EQ(overrides[0].Count(), 1);
  EXPECT_TRUE(overrides[0][0].UseStart);
  EXPECT_EQ(overrides[0][0].Start, 4);
  EXPECT_EQ(overrides[1].ListIndex, -1);
  EXPECT_EQ(overrides[1].Number, 2);
}

TEST(RtfReaderTables, LookupsFollowRenumbering) {
  TRVRTFStyleSheet sheet;
  for (int i = 0; i < 3; ++i) sheet.Add();
  EXPECT_EQ(sheet.GetEntry(0), 0);
  sheet.SetNumber(0, 5);
  EXPECT_EQ(sheet.GetEntry(0), 1);  // the next entry still numbered 0
  sheet.SetNumber(2, 5);
  EXPECT_EQ(sheet.GetEntry(5), 0);  // the first of two
  sheet.SetNumber(0, 6);
  EXPECT_EQ(sheet.GetEntry(5), 2);
  EXPECT_EQ(sheet.GetParaEntry(6), 0);
  EXPECT_EQ(sheet.GetCharEntry(-1), -1);
}

TEST(RtfReaderTables, Footnotes) {
  struct Case {
    const char* name;
    std::string rtf;
    Lines expected;
  } cases[] = {
      {"marks and text", R"({\rtf1 a\chftn{\footnote\chftn n1\par n2}b})",
       {"P:a", "Note0", "Note1", "Note0", "C:n1", "P:n2", "Note3", "End", "C:b"}},
      {"alternate note, nested note skipped", R"({\rtf1 a{\footnote\ftnalt n{\footnote x}m}b})",
       {"P:a", "Note1", "Note2", "P:nm", "Note3", "End", "C:b"}},
      {"a table of the note ends with it", R"({\rtf1 a{\footnote\intbl N\cell\row}b})",
       {"P:a", "Note1", "TableStart", "P:N|cell", "CellEnd", "RowEnd", "P:", "TableEnd", "Note3", "End", "C:b"}},
      {"not inside a header", R"({\rtf1{\header h{\footnote x}}b})", {"HF+", "P:h", "HF-", "End", "P:b"}},
  };
  for (const auto& c : cases) {
    Trace t;
    t.reader.OnNote = [&](TRVRTFReader&, TRVRTFNoteEventType k, TRVRTFPosition) {
      t.lines.push_back("Note" + std::to_string(k));
    };
    t.reader.OnHeaderFooter = [&](TRVRTFReader&, TRVRTFHeaderFooterType, bool starting, bool& supported) {
      t.lines.push_back(starting ? "HF+" : "HF-");
      supported = true;
    };
    EXPECT_EQ(t.Read(c.rtf), rtf_ec_OK) << c.name;
    EXPECT_EQ(t.lines, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace richtext::test
