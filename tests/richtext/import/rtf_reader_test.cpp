#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader_trace.h"
#include "richtext/import/base_lists.h"

namespace richtext::test {
namespace {

using Lines = std::vector<std::string>;

struct TraceCase {
  const char* name;
  std::string rtf;
  Lines expected;  // every event, in order
  bool processFinalPar = false;
  bool skipHidden = false;
};

TEST(RtfReaderTrace, RunsPositionsAndSkipping) {
  const TraceCase cases[] = {
      {"final par off", R"({\rtf1 abc\par\par})", {"P:abc", "P:", "End"}},
      {"final par on", R"({\rtf1 abc\par\par})", {"P:abc", "P:", "End", "P:"}, true},
      {"group ends a run", R"({\rtf1 a{\b b}c})", {"P:a", "C:b", "End", "C:c"}},
      {"no braces", "abc", {"P:abc"}},
      {"no braces, par at end", R"(abc\par)", {"P:abc"}},
      {"empty", "", {}},
      {"uc1 skips one", R"({\rtf1\uc1 x\u8226?y})", {"P:x", "C:\u2022", "End", "C:y"}},
      {"uc0 skips none", R"({\rtf1\uc0 \u8226?y})", {"P:\u2022", "End", "C:?y"}},
      {"uc2 skips hex and letter", R"({\rtf1\uc2 \u8226\'95xy})", {"P:\u2022", "End", "C:y"}},
      {"brace ends skipping", R"({\rtf1\uc2 \u8226{x}y})", {"P:\u2022", "C:x", "End", "C:y"}},
      {"negative u", R"({\rtf1 \u-3913?})", {"End", "P:\uF0B7"}},
      {"bin3 takes three bytes", "{\\rtf1 a\\bin3 {}\\b}", {"End", "P:a{}\\b"}},
      {"bin0 takes none", R"({\rtf1 a\bin0 b})", {"End", "P:ab"}},
      {"hidden skipped", R"({\rtf1 a{\v hidden}b})", {"P:a", "End", "C:b"}, false, true},
      {"hidden kept", R"({\rtf1 a{\v h}b})", {"P:a", "C:h", "End", "C:b"}},
      {"unknown after star skips the group", R"({\rtf1 a{\*\zzunknown hidden}b})", {"End", "P:ab"}},
      {"picture data over several lines", "{\\rtf1 a{\\pict\\pngblip 8950\n4e47\r\n0d0a}b}", {"End", "P:ab"}},
      {"skip count inside a skipped group", R"({\rtf1 a{\*\zz\uc1\u945?hidden}b})", {"End", "P:ab"}},
      {"unknown without star is ignored", R"({\rtf1 a{\zzunknown shown}b})", {"P:ashown", "End", "C:b"}},
      {"blank delimiter consumed, other put back", R"({\rtf1 \b0 x\b0;y})", {"P:x", "End", "C:;y"}},
      {"minus without digits consumed", R"({\rtf1 \b-x})", {"End", "P:x"}},
      {"escaped line ends end paragraphs", "{\\rtf1 a\\\nb\\\rc}", {"P:a", "P:b", "End", "P:c"}},
      {"wide keywords", R"({\rtf1 \emdash\endash\lquote\rquote\ldblquote\rdblquote\bullet})",
       {"End", "P:\u2014\u2013\u2018\u2019\u201C\u201D\u2022"}},
      {"bytes after the last brace are never read", R"({\rtf1 a}\'zz)", {"End", "P:a"}},
      {"upr reads its ud part", R"({\rtf1 {\upr{ansi}{\*\ud{\u945?}}}})", {"P:\u03B1", "End"}},
  };
  for (const auto& c : cases) {
    Trace t;
    t.reader.ProcessFinalPar = c.processFinalPar;
    t.reader.SkipHiddenText = c.skipHidden;
    EXPECT_EQ(t.Read(c.rtf), rtf_ec_OK) << c.name;
    EXPECT_EQ(t.lines, c.expected) << c.name;
  }
}

TEST(RtfReaderTrace, WithoutUnicodeEventFallbackBytesAreText) {
  Trace t(false);
  EXPECT_EQ(t.Read(R"({\rtf1 \u8226?\emdash})"), rtf_ec_OK);
  EXPECT_EQ(t.lines, (Lines{"End", "P:?\u2014"}));  // the keyword's 1252 byte 0x97
}

TEST(RtfReaderTrace, ColourTableDropsItsOpenLastEntry) {
  Trace t;
  std::vector<size_t> counts;
  t.probe = [&](TRVRTFReader& r) {
    counts.push_back(r.ColorTable().size());
    char buf[16];
    snprintf(buf, sizeof buf, "%08X", r.RTFState().CharProps.Color);
    return std::string(buf);
  };
  ASSERT_EQ(t.Read(R"({\rtf1{\colortbl;\red255\green0\blue0;}{\cf1 r}{\cf2 a}{\cf3 n}})"), rtf_ec_OK);
  EXPECT_EQ(t.Texts(), (Lines{"P:r 000000FF", "C:a FF000008", "C:n FF000008"}));
  EXPECT_EQ(counts, (std::vector<size_t>{3, 3, 3}));
  EXPECT_EQ(t.reader.ColorTable(), (std::vector<TColor>{clWindowText, 0x0000FF}));
}

TEST(RtfReaderTrace, FontTableNamesAndCharsets) {
  Trace t;
  ASSERT_EQ(t.Read(R"({\rtf1{\fonttbl{\f1\fswiss\fcharset204 Arial Cyr;}{\f2\fcharset0 Arial Cyr;})"
                   R"({\f3\fcharset300 Mac;}{\f1 Dup;}}x})"),
            rtf_ec_OK);
  const TRVRTFFontList& f = t.reader.FontTable();
  ASSERT_EQ(f.Count(), 4);
  EXPECT_EQ(f[0].Name, u"Arial");
  EXPECT_EQ(f[0].Family, 2);
  EXPECT_EQ(f[1].Name, u"Arial Cyr");
  EXPECT_EQ(f[2].Charset, 77);
  EXPECT_EQ(f.GetFontIndex(1, 0), 0);  // the first font of a number wins
  EXPECT_EQ(f.GetFontIndex(9, 3), 2);
  EXPECT_EQ(f.GetFontIndex(9, 9), 0);
  EXPECT_EQ(TRVRTFFontList().GetFontIndex(5, 5), 0);
}

TEST(RtfReaderTrace, CurrentCodePageFollowsTheRunsFont) {
  Trace t;
  ASSERT_EQ(t.Read("{\\rtf1{\\fonttbl{\\f0 A;}{\\f1\\fcharset161 G;}}\\f1 \\'d9\\f0 \\'d9\\f7 x}"), rtf_ec_OK);
  EXPECT_EQ(t.Texts(), (Lines{"P:\u03A9", "C:\u00D9", "C:x"}));
}

// Byte text takes the font's \cpg, else its charset's code page; the default
// charset and charsets without a code page take \ansicpg, while the ANSI
// charset stays Windows-1252 (Mac writers put \ansicpg950 over 1252 bytes).
TEST(RtfReaderTrace, ByteTextCodePages) {
  struct Case {
    const char* name;
    std::string rtf;
    std::string text;  // UTF-8 of all runs joined
  } cases[] = {
      {"ansicpg", R"({\rtf1\ansi\ansicpg1251 \'e0})", "\u0430"},
      {"ANSI font under ansicpg", R"({\rtf1\ansicpg950{\fonttbl{\f0\fcharset0 A;}}\f0 \'a9 1})", "\u00A9 1"},
      {"ansicpg under a default-charset font", R"({\rtf1\ansicpg1251{\fonttbl{\f0 A;}}\f0 \'e0})", "\u0430"},
      {"double-byte ansicpg", R"({\rtf1\ansicpg932{\fonttbl{\f0\fcharset1 A;}}\f0 \'82\'a0b})", "\u3042" "b"},
      {"no ansicpg", R"({\rtf1{\fonttbl{\f0 A;}}\f0 \'e0})", "\u00E0"},
      {"charset over ansicpg", R"({\rtf1\ansicpg1252{\fonttbl{\f0\fcharset128 J;}}\f0 \'82\'a0})", "\u3042"},
      {"cpg over charset", R"({\rtf1\ansicpg1251{\fonttbl{\f0\fcharset128\cpg65001 U;}}\f0 \'e4\'b8\'ad})",
       "\u4E2D"},
      {"unknown cpg", R"({\rtf1\ansicpg1252{\fonttbl{\f0\fcharset204\cpg12345 C;}}\f0 \'e0})", "\u0430"},
      {"each font its own", R"({\rtf1\ansicpg1251{\fonttbl{\f0 A;}{\f1\fcharset161 G;}}\f1 \'d9\f0 \'e0})",
       "\u03A9\u0430"},
      {"Macintosh charset read once", R"({\rtf1\ansicpg1251{\fonttbl{\f0\fcharset77 M;}}\f0 \'8e})", "\u00E9"},
      {"charset without a code page", R"({\rtf1\mac\ansicpg10001{\fonttbl{\f0\fcharset78 H;}}\f0 \'82\'a8})",
       "\u304A"},
      {"unicode keeps its skip", R"({\rtf1\ansicpg1251\uc1\u233\'e0\'e0})", "\u00E9\u0430"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Trace t;
    ASSERT_EQ(t.Read(c.rtf), rtf_ec_OK);
    std::string text;
    for (const auto& l : t.Texts()) text += l.substr(2);
    EXPECT_EQ(text, c.text);
  }
}

TEST(RtfReaderTrace, OemAndMacintoshBytesBecomeWindowsBytes) {
  TRVRTFReader r;
  std::vector<std::string> runs;
  r.OnNewText = [&](TRVRTFReader&, const std::string& t, TRVRTFPosition) { runs.push_back(t); };
  rtl::MemoryStream s(std::string("{\\rtf1{\\fonttbl{\\f0\\fcharset254 O;}{\\f1\\fcharset77 M;}}"
                                  "\\'82\\'b3\\'c5\\'f9A\\f1 \\'8e\\'da\\'fcA}"));
  ASSERT_EQ(r.ReadFromStream(s), rtf_ec_OK);
  EXPECT_EQ(runs, (std::vector<std::string>{"\xE9|+\xB7" "A", "\xE9/?A"}));
}

TEST(RtfReaderTrace, PropertyValues) {
  struct Case {
    const char* rtf;
    std::function<int32_t(const TRVRTFReaderState&)> get;
    int32_t expected;
  } cases[] = {
      {R"(\fs4294967296 x)", [](const auto& s) { return s.CharProps.SizeDouble; }, 0},
      {R"(\fs99999999999999999999 x)", [](const auto& s) { return s.CharProps.SizeDouble; }, 0},
      {R"(\fs-7 x)", [](const auto& s) { return s.CharProps.SizeDouble; }, -7},
      {R"(\trowd\trftsWidth2\trwWidth5000 x)", [](const auto& s) { return s.RowProps().BestWidth; }, -5000},
      {R"(\trowd\trwWidth5000\trftsWidth2 x)", [](const auto& s) { return s.RowProps().BestWidth; }, -5000},
      {R"(\trowd\trwWidth5000\trftsWidth1 x)", [](const auto& s) { return s.RowProps().BestWidth; }, 0},
      {R"(\trrh-400 x)", [](const auto& s) { return s.RowProps().HeightTw; }, 400},
      {R"(\duvozaretbw100 x)", [](const auto& s) { return s.RowProps().BestWidth; }, 1500},
      {R"(\duvozaretbw2147483647 x)", [](const auto& s) { return s.RowProps().BestWidth; }, INT32_MAX},
      {R"({\pn\pnfs21}x)", [](const auto& s) { return s.ParaProps.MarkerPtr->FontSize; }, 10},
      {R"({\pn\pnfs23}x)", [](const auto& s) { return s.ParaProps.MarkerPtr->FontSize; }, 12},
      {R"(\clvmgf\clvmrg x)", [](const auto& s) { return int32_t(s.RowProps().CellProps.back()->VMerge); }, 1},
      {R"(\itap2 x)", [](const auto& s) { return s.ParaProps.InTable * 10 + s.ParaProps.NestingLevel; }, 12},
      {R"(\brdrt\brdrs\brdrdb x)", [](const auto& s) { return s.ParaProps.BorderPtr->sides[1]->BorderType; }, 1},
      {R"(\brdrt\brdrs x)", [](const auto& s) { return s.ParaProps.BorderPtr->sides[1]->WidthTw; }, 10},
      {R"(\outlinelevel2147483647 x)", [](const auto& s) { return s.ParaProps.OutlineLevel; }, INT32_MAX},
      {R"({\b\plain\uc3 x})", [](const auto& s) { return int32_t(s.CharProps.Style * 10 + s.CharProps.SkipAnsiCount); }, 3},
      {R"(\uc3{\b\plain x})", [](const auto& s) { return int32_t(s.CharProps.SkipAnsiCount); }, 3},
      // Section default numbering: a \pnlvl takes its level's default, which
      // outlives the group that defined it and ends with \sectd.
      {R"({\*\pnseclvl1\pnucrm}{\pn\pnlvl1}x)",
       [](const auto& s) { return s.ParaProps.MarkerPtr->ListType * 100 + s.ParaProps.MarkerPtr->Level; }, 501},
      {R"({\*\pnseclvl1\pnucrm}{\*\pnseclvl2\pndec{\pntxta .}}{\pn\pnlvl1}x)",
       [](const auto& s) { return s.ParaProps.MarkerPtr->ListType; }, 5},
      {R"({\*\pnseclvl1\pnucrm}{\*\pnseclvl2\pndec}{\pn\pnlvl2}x)",
       [](const auto& s) { return s.ParaProps.MarkerPtr->ListType; }, 1},
      {R"({\*\pnseclvl1\pnucrm}\sectd{\pn\pnlvl1}x)", [](const auto& s) { return s.ParaProps.MarkerPtr->ListType; }, 0},
      {R"({\colortbl;\red255\green0\blue0;}{\*\pnseclvl2\pncf1\pnb}{\pn\pnlvl2}x)",
       [](const auto& s) {
         const auto& m = *s.ParaProps.MarkerPtr;
         return int32_t((m.Color == clWindowText) * 10 + ((m.FontStyle & fsBold) != 0));
       },
       11},
      // Marker text: a Symbol font keeps private-use characters as its bytes,
      // other fonts take the character's code-page byte; both skip the fallback.
      {R"({\fonttbl{\f0 Arial;}{\f1 Symbol;}}{\pn\pnf1{\pntxtb\u61623?}}x)",
       [](const auto& s) { return int32_t(s.ParaProps.MarkerPtr->TextBefore.size() * 1000 + uint8_t(s.ParaProps.MarkerPtr->TextBefore[0])); },
       1183},
      {R"({\pn\pnlvlbody{\pntxtb (}{\pntxta )}}x)",
       [](const auto& s) { return int32_t(s.ParaProps.MarkerPtr->TextBefore[0] * 1000 + s.ParaProps.MarkerPtr->TextAfter[0]); },
       '(' * 1000 + ')'},
      {R"({\fonttbl{\f0 Arial;}{\f1 Symbol;}}{\pn\pnf0{\pntxtb\u8226?}}x)",
       [](const auto& s) { return int32_t(s.ParaProps.MarkerPtr->TextBefore.size() * 1000 + uint8_t(s.ParaProps.MarkerPtr->TextBefore[0])); },
       1149},
      {R"(\tx100\tqc\tx200\jclisttab\tx300 x)",
       [](const auto& s) { return int32_t(s.ParaProps.TabsPtr->size() * 10000 + s.ParaProps.MarkerTabTw); }, 20300},
  };
  for (const auto& c : cases) {
    Trace t;
    int32_t seen = -12345;
    t.reader.OnNewText = [&](TRVRTFReader& r, const std::string&, TRVRTFPosition) { seen = c.get(r.RTFState()); };
    t.reader.OnNewUnicodeText = nullptr;
    EXPECT_EQ(t.Read(std::string("{\\rtf1 ") + c.rtf + "}"), rtf_ec_OK) << c.rtf;
    EXPECT_EQ(seen, c.expected) << c.rtf;
  }
}

TEST(RtfReaderTrace, PageThenOneCellTable) {
  Trace t;
  ASSERT_EQ(t.Read(R"({\rtf1 \page\trowd\cellx2000\intbl TEST\cell\row})"), rtf_ec_OK);
  EXPECT_EQ(t.lines, (Lines{"Page", "TableStart", "P:TEST|cell", "CellEnd", "RowEnd", "End", "TableForcedEnd"}));
}

TEST(RtfReaderTrace, TableEndsWhenTheParagraphLeavesIt) {
  Trace t;
  ASSERT_EQ(t.Read(R"({\rtf1 \trowd\cellx2000\intbl A\cell\row\pard after\par})"), rtf_ec_OK);
  EXPECT_EQ(t.lines, (Lines{"TableStart", "P:A|cell", "CellEnd", "RowEnd", "TableEnd", "P:after", "End"}));

  Trace refusing;  // a refused end keeps the level until the input ends
  refusing.reader.OnTable = [&](TRVRTFReader&, TRVRTFTableEventKind k, bool& processed) {
    refusing.lines.push_back(std::to_string(k));
    if (k == rvf_tbl_TableEnd) processed = false;
  };
  ASSERT_EQ(refusing.Read(R"({\rtf1 \intbl A\cell\row\pard b\par c})"), rtf_ec_OK);
  EXPECT_EQ(refusing.lines, (Lines{"0", "P:A|cell", "5", "4", "1", "1", "P:b", "1", "End", "P:c", "2"}));
}

TEST(RtfReaderTrace, DestinationsNeverReported) {
  Trace t;
  std::string bin = "\\bin24 MUST NOT IMPORT THIS!!!!";
  ASSERT_EQ(bin.size(), 7u + 24u);
  std::string rtf = "{\\rtf1 a{\\*\\zzblob " + bin + "}{\\header H}{\\footnote F}{\\*\\bkmkstart mark}"
                    "{\\info{\\title T\\u945?}{\\author Me}}{\\pict\\pngblip 89504e47}{\\stylesheet{\\s1 S;}}b}";
  ASSERT_EQ(t.Read(rtf), rtf_ec_OK);
  EXPECT_EQ(t.lines, (Lines{"P:a", "Bmk:mark", "End", "C:b"}));
  EXPECT_EQ(t.reader.DocProps().Title, u"T\u03B1");
  EXPECT_EQ(t.reader.DocProps().Author, u"Me");
}

TEST(RtfReaderTrace, HeadersReadOnlyWhenSupportedAndOnce) {
  Trace t;
  t.reader.OnHeaderFooter = [&](TRVRTFReader&, TRVRTFHeaderFooterType k, bool starting, bool& supported) {
    t.lines.push_back("HF" + std::to_string(k) + (starting ? "+" : "-"));
    supported = k == rtf_hf_Header;
  };
  ASSERT_EQ(t.Read(R"({\rtf1 {\header H1}{\header H2}{\footer F}body})"), rtf_ec_OK);
  EXPECT_EQ(t.lines, (Lines{"HF1+", "P:H1", "HF1-", "HF2+", "HF2-", "End", "P:body"}));
}

TEST(RtfReaderTrace, FieldInstructionAndHyperlinkResult) {
  Trace t;
  t.probe = [](TRVRTFReader& r) { return "[" + Utf8(r.RTFState().FieldCode()) + "]"; };
  ASSERT_EQ(t.Read(R"({\rtf1 a{\field{\*\fldinst{ HYPERLINK "http://x/\u945?" }}{\fldrslt link}}b})"), rtf_ec_OK);
  EXPECT_EQ(t.Texts(), (Lines{"P:a []", "C:link [ HYPERLINK \"http://x/\u03B1\" ]", "C:b []"}));
}

TEST(RtfReaderTrace, TranslateKeywordEntersItsText) {
  Trace t;
  t.reader.OnTranslateKeyword = [](TRVRTFReader&, const std::string& k, int32_t, bool, std::string& text,
                                   bool& doDefault) {
    if (k == "b") {
      text = "<B>";
      doDefault = false;
    }
  };
  ASSERT_EQ(t.Read(R"({\rtf1 x\b y})"), rtf_ec_OK);
  EXPECT_EQ(t.lines, (Lines{"End", "P:x<B>y"}));
}

TEST(RtfReaderCodes, ErrorsEndTheReadingAfterWhatWasReported) {
  struct Case {
    const char* name;
    std::string rtf;
    TRVRTFErrorCode code;
    Lines expected;
  } cases[] = {
      {"missing brace", R"({\rtf1 a\par b)", rtf_ec_UnmatchedBrace, {"P:a", "P:b"}},
      {"extra brace", R"({\rtf1 a}})", rtf_ec_OK, {"End", "P:a"}},
      {"close first", R"(}a)", rtf_ec_StackUnderflow, {}},
      {"final backslash", "{\\rtf1 a\\", rtf_ec_EndOfFile, {}},
      {"bad hex", R"({\rtf1 a\'zz})", rtf_ec_InvalidHex, {}},
      {"section numbering level 12", R"({\rtf1 a\par{\*\pnseclvl12\pnucrm}b})", rtf_ec_Exception, {"P:a"}},
      {"marker level 12 beside section defaults", R"({\rtf1 {\*\pnseclvl1\pndec}{\pn\pnlvl12}b})",
       rtf_ec_Exception, {}},
  };
  for (const auto& c : cases) {
    Trace t;
    EXPECT_EQ(t.Read(c.rtf), c.code) << c.name;
    EXPECT_EQ(t.lines, c.expected) << c.name;
  }
  TRVRTFReader r;
  EXPECT_EQ(r.ReadFromFile("/nonexistent/x.rtf"), rtf_ec_FileOpenError);
  EXPECT_STREQ(RTFErrorCodeName(rtf_ec_UnmatchedBrace), "rtf_ec_UnmatchedBrace");
}

TEST(RtfReaderCodes, HandlerExceptions) {
  Trace t;
  t.reader.OnNewText = [](TRVRTFReader&, const std::string&, TRVRTFPosition) { throw std::runtime_error("x"); };
  EXPECT_EQ(t.Read(R"({\rtf1 a\par b})"), rtf_ec_Aborted);
  Trace u;
  u.reader.OnTable = [](TRVRTFReader&, TRVRTFTableEventKind, bool&) { throw 1; };
  EXPECT_EQ(u.Read(R"({\rtf1 \intbl a})"), rtf_ec_Exception);
}

TEST(RtfReaderCodes, ProgressOnlyAboveTwentyKilobytes) {
  for (size_t size : {size_t{20480}, size_t{20481}, size_t{3'000'000}}) {
    TRVRTFReader r;
    std::vector<int> stages;
    r.OnProgress = [&](TRVRTFReader&, TRVRTFProgressStage s, uint8_t) { stages.push_back(s); };
    std::string rtf = "{\\rtf1 " + std::string(size - 8, 'a') + "}";
    rtl::MemoryStream s(rtf);
    EXPECT_EQ(r.ReadFromStream(s), rtf_ec_OK);
    std::vector<int> expected;
    if (size > 20480) expected = {rvprtfprStarting, rvprtfprEnding};
    if (size == 3'000'000) expected = {rvprtfprStarting, rvprtfprRunning, rvprtfprEnding};
    EXPECT_EQ(stages, expected) << size;
  }
}

// Reading starts at the stream's position; the engine's own memory stream
// serves as input like any other.
TEST(RtfReaderCodes, ReadsFromTheStreamsPosition) {
  TRVMemoryStream s;
  s.WriteBytes("garbage}{\\rtf1 abc}");
  s.SetPosition(8);
  Trace t;
  EXPECT_EQ(t.reader.ReadFromStream(s), rtf_ec_OK);
  EXPECT_EQ(t.Texts(), (std::vector<std::string>{"P:abc"}));
}

}  // namespace
}  // namespace richtext::test
