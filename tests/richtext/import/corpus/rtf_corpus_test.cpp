#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "../reader_trace.h"
#include "platform/rtl/unicode.h"
#include "tests/support/test_support.h"

namespace richtext::test {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> CorpusRtf() {
  std::vector<fs::path> files;
  fs::path root = testsupport::CorpusDir();
  if (root.empty()) return files;
  for (const char* dir : {"word-pandoc", "rtf-rtfparserkit", "word-poi"}) {
    if (!fs::is_directory(root / dir)) continue;
    for (const auto& e : fs::directory_iterator(root / dir))
      if (e.path().extension() == ".rtf") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The whole text of a file as the consumer would convert it: runs joined,
// a paragraph start as "\n".
struct FileText {
  TRVRTFErrorCode code;
  std::u16string text;
};

FileText ReadText(const fs::path& file) {
  Trace t;
  std::u16string text;
  auto add = [&](const std::u16string& s, TRVRTFPosition p) {
    if (p != rtf_ts_ContinuePara && !text.empty()) text += u'\n';
    text += s;
  };
  t.reader.OnNewText = [&](TRVRTFReader& r, const std::string& s, TRVRTFPosition p) {
    add(r.AnsiToUnicode(s, r.GetCurrentCodePage()), p);
  };
  t.reader.OnNewUnicodeText = [&](TRVRTFReader&, const std::u16string& s, TRVRTFPosition p) { add(s, p); };
  TRVRTFErrorCode code = t.reader.ReadFromFile(file.string());
  return {code, text};
}

TEST(RtfReaderCorpus, EveryFileEndsWithItsCode) {
  std::vector<fs::path> files = CorpusRtf();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  // Files that end with another code than rtf_ec_OK, and why.
  const std::map<std::string, TRVRTFErrorCode> known = {};
  for (const auto& f : files) {
    auto start = std::chrono::steady_clock::now();
    FileText r = ReadText(f);
    auto it = known.find(f.filename().string());
    TRVRTFErrorCode expected = it == known.end() ? rtf_ec_OK : it->second;
    EXPECT_EQ(r.code, expected) << f << " " << RTFErrorCodeName(r.code);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << f;
  }
}

TEST(RtfReaderCorpus, KnownTexts) {
  fs::path root = testsupport::CorpusDir();
  if (root.empty()) GTEST_SKIP() << "no corpus";
  struct Case {
    const char* file;
    std::vector<std::u16string> contains;
    std::vector<std::u16string> lacks;
  } cases[] = {
      {"word-pandoc/accent.rtf", {u"le caf\u00E9 o\u00F9 on ne fume pas"}, {u"\\par"}},
      {"word-pandoc/unicode.rtf", {u"\u201C", u"\u2018", u"\uF0B7", u"\u03B1", u"\u00E4"}, {u"\u00E8a"}},
      {"rtf-rtfparserkit/testHex.rtf", {u"ABC"}, {}},
      {"rtf-rtfparserkit/testGreekEncoding.rtf", {u"\u03A9"}, {}},
      {"rtf-rtfparserkit/testMultiByteHex.rtf", {u"\u304A\u5143\u6C17\u3067\u3059\u304B\uFF1F"}, {}},
      // \ansicpg10001 under a Macintosh Japanese font; a \cpg65001 font.
      {"rtf-rtfparserkit/test10001Encoding.rtf", {u"\u304A\u8AAD\u307F\u304F\u3060\u3055\u3044"}, {}},
      {"rtf-rtfparserkit/testJapaneseUtf8Encoding.rtf", {u"\u4E2D\u570B"}, {}},
      // \ansicpg950 over a font of the ANSI charset, whose bytes stay 1252.
      {"rtf-rtfparserkit/test950Encoding.rtf", {u"Copyright \u00A9 2004"}, {}},
      {"rtf-rtfparserkit/testSpecialChars.rtf",
       {u"CR A\nB", u"LF A\nB", u"\u2014", u"\u2013", u"\u2018", u"\u2019", u"\u201C", u"\u201D", u"\u2022"},
       {}},
  };
  for (const auto& c : cases) {
    fs::path f = root / c.file;
    if (!fs::exists(f)) continue;
    FileText r = ReadText(f);
    EXPECT_EQ(r.code, rtf_ec_OK) << c.file;
    for (const auto& s : c.contains)
      EXPECT_NE(r.text.find(s), std::u16string::npos) << c.file << " lacks " << rtl::ToUtf8(s) << "\n"
                                                      << rtl::ToUtf8(r.text);
    for (const auto& s : c.lacks)
      EXPECT_EQ(r.text.find(s), std::u16string::npos) << c.file << " has " << rtl::ToUtf8(s);
  }
}

// The font table stands twice, in the \upr group and in its \ud part: only
// the second is read, so the fonts are there once and the text finds its font.
TEST(RtfReaderCorpus, UprReadsItsUnicodePart) {
  fs::path f = testsupport::CorpusDir() / "rtf-rtfparserkit/testUpr.rtf";
  if (!fs::exists(f)) GTEST_SKIP() << "no corpus";
  Trace t;
  std::vector<std::string> fontsOfTest;
  t.reader.OnNewText = [&](TRVRTFReader& r, const std::string& s, TRVRTFPosition) {
    int fi = r.RTFState().CharProps.FontIndex;
    if (s == "TEST" && fi < r.FontTable().Count()) fontsOfTest.push_back(Utf8(r.FontTable()[fi].Name));
  };
  ASSERT_EQ(t.reader.ReadFromFile(f.string()), rtf_ec_OK);
  EXPECT_EQ(t.reader.FontTable().Count(), 13);
  EXPECT_EQ(fontsOfTest, (std::vector<std::string>{"Lucida Grande", "Lucida Grande"}));
}

TEST(RtfReaderCorpus, ListsAndNotesOfWordFiles) {
  fs::path root = testsupport::CorpusDir() / "word-pandoc";
  if (!fs::exists(root / "list_simple.rtf") || !fs::exists(root / "footnote.rtf")) GTEST_SKIP() << "no corpus";
  Trace lists;
  ASSERT_EQ(lists.reader.ReadFromFile((root / "list_simple.rtf").string()), rtf_ec_OK);
  TRVRTFListTable97& table = lists.reader.ListTable();
  ASSERT_EQ(table.Count(), 2);
  EXPECT_EQ(table[0].Id, 1);
  ASSERT_EQ(table[0].Count(), 2);
  EXPECT_EQ(table[0].Level(0).ListType, rtf_pn_Bullet);
  EXPECT_EQ(table[0].Level(0).Text, u"\u0001\u2022");
  EXPECT_EQ(table[0].Level(1).LeftIndentTw, 1440);
  TRVRTFListOverrideTable97& overrides = lists.reader.ListOverrideTable();
  ASSERT_EQ(overrides.Count(), 2);
  EXPECT_EQ(overrides[1].ListIndex, 1);
  EXPECT_EQ(overrides[1].Number, 2);

  // Each note's text arrives between its start and end, after its mark; the
  // main text goes on in the same paragraph. (Lines cut to 12 bytes.)
  Trace notes;
  notes.reader.OnNote = [&](TRVRTFReader&, TRVRTFNoteEventType k, TRVRTFPosition) {
    notes.lines.push_back("Note" + std::to_string(k));
  };
  ASSERT_EQ(notes.reader.ReadFromFile((root / "footnote.rtf").string()), rtf_ec_OK);
  std::string joined;
  for (const auto& l : notes.lines) joined += l.substr(0, 12) + "|";
  EXPECT_NE(joined.find("Note1|Note0|C:See Sahlin|Note3|C: It was he|"), std::string::npos) << joined;
  EXPECT_NE(joined.find("Note1|Note0|C:A complete|Note3|C: this peri|"), std::string::npos) << joined;
}

// Every corpus file cut short at 1,000 points still ends with a code.
TEST(RtfReaderCorpus, CutFilesEndWithACode) {
  std::vector<fs::path> files = testsupport::CorpusRun(CorpusRtf());
  if (files.empty()) GTEST_SKIP() << "no corpus";
  for (const auto& f : files) {
    rtl::MemoryStream whole;
    whole.LoadFromFile(f.string());
    const std::string& bytes = whole.Bytes();
    size_t step = std::max<size_t>(1, bytes.size() / 1000);
    for (size_t cut = 0; cut < bytes.size(); cut += step) {
      TRVRTFReader r;
      r.OnNewText = [](TRVRTFReader&, const std::string&, TRVRTFPosition) {};
      r.OnNewUnicodeText = [](TRVRTFReader&, const std::u16string&, TRVRTFPosition) {};
      r.OnStyleSheet = [](TRVRTFReader&) {};
      r.OnNote = [](TRVRTFReader&, TRVRTFNoteEventType, TRVRTFPosition) {};
      r.OnHeaderFooter = [](TRVRTFReader&, TRVRTFHeaderFooterType, bool, bool& supported) { supported = true; };
      rtl::MemoryStream s(bytes.substr(0, cut));
      TRVRTFErrorCode code = r.ReadFromStream(s);
      EXPECT_NE(code, rtf_ec_Exception) << f << " cut at " << cut;
      EXPECT_NE(code, rtf_ec_Assertion) << f << " cut at " << cut;
    }
  }
}

}  // namespace
}  // namespace richtext::test
