// CMap programs: the tokenizer, the range and single blocks of the parser,
// the Identity CMaps and the predefined CMaps of the CMap folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "pdf/core/parser.h"
#include "pdf/core/pd_stream.h"
#include "pdf/fonts/cmap.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/support/test_support.h"

namespace {

using namespace pdf;

std::vector<std::string> Tokens(const std::string& text) {
  rtl::MemoryStream mem(text);
  TgtPSTokenizer tokenizer(&mem);
  std::vector<std::string> out;
  for (std::string t; tokenizer.GetNextToken(t);) out.push_back(t);
  return out;
}

TgtPDCMapParser Parse(const std::string& program) {
  rtl::MemoryStream mem(program);
  return TgtPDCMapParser(&mem);
}

std::unique_ptr<TgtPDCMap> FromStream(const std::string& program) {
  auto* mem = new rtl::MemoryStream(program);
  TgtStreamRef stream(new TgtMemoryStream(mem, true));
  return TgtPDCMap::MakeCMapFromStream(*stream, "", "");
}

const std::string kCMapFolder = (testsupport::BinaryDir() / "app/CMAPS/").string();

TEST(PSTokenizer, SplitsTokensAsTheCMapSyntaxNeeds) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Tokens("/CIDInit /ProcSet findresource begin"), (V{"/CIDInit", "/ProcSet", "findresource", "begin"}));
  EXPECT_EQ(Tokens("1 begincidrange <20> <7e> 1 endcidrange"),
            (V{"1", "begincidrange", "<20>", "<7e>", "1", "endcidrange"}));
  // Strings keep their escapes and end at the first unescaped ")".
  EXPECT_EQ(Tokens("/Registry (Ad\\)obe) def"), (V{"/Registry", "(Ad\\)obe)", "def"}));
  // Hex tokens drop white space; "<<" runs to the first ">".
  EXPECT_EQ(Tokens("<00 4\n1> << /A 1 >>"), (V{"<0041>", "<</A1>", ">"}));
  EXPECT_EQ(Tokens("[<01>]{x}"), (V{"[", "<01>", "]", "{x", "}"}));
  // Comments run to the line end.
  EXPECT_EQ(Tokens("a % endcmap b\rc%\nd"), (V{"a", "c", "d"}));
  // Text written as UTF-16: the zero bytes are passed over.
  const char wide[] = "\0b\0e\0g\0i\0n \0x";
  EXPECT_EQ(Tokens(std::string(wide, sizeof wide - 1)), (V{"begin", "x"}));
  // The end of the data ends a token.
  EXPECT_EQ(Tokens("(open"), (V{"(open"}));
  EXPECT_EQ(Tokens("<0041"), (V{"<0041"}));
  EXPECT_TRUE(Tokens(" \t\r\n% only a comment").empty());
}

TEST(PSTokenizer, TokensCrossBlocksAndAreCappedAt256) {
  // A token straddling the 1024-byte block boundary stays whole.
  std::string text(1020, ' ');
  text += "begincidrange next";
  EXPECT_EQ(Tokens(text), (std::vector<std::string>{"begincidrange", "next"}));
  // A UTF-16 zero byte as the last byte of a block.
  std::string wide(1023, ' ');
  wide += std::string("\0a\0b", 4);
  EXPECT_EQ(Tokens(wide), (std::vector<std::string>{"ab"}));
  const auto long_ = Tokens(std::string(300, 'x') + " y");
  ASSERT_EQ(long_.size(), 2u);
  EXPECT_EQ(long_[0], std::string(256, 'x'));
  EXPECT_EQ(long_[1], "y");
}

TEST(CMapParser, CidRangeMarksSingleByteCodes) {
  auto cmap = FromStream("/CIDInit /ProcSet findresource begin\n"
                         "/CIDSystemInfo 3 dict dup begin /Registry (Adobe) def /Ordering (Japan1) def\n"
                         "/Supplement 2 def end def /WMode 1 def\n"
                         "1 begincidrange\n<20> <7e> 1\nendcidrange\nendcmap\n");
  const TgtPDCMapParser* p = cmap->CMapParser();
  EXPECT_EQ(p->CIDCount(), 1);
  EXPECT_EQ(p->Registry(), "Adobe");
  EXPECT_EQ(p->Ordering(), "Japan1");
  EXPECT_EQ(p->Supplement(), "2");
  EXPECT_EQ(cmap->WMode(), 1);
  EXPECT_TRUE(cmap->IsSingleByteCodeRange(0x41));
  EXPECT_FALSE(cmap->IsSingleByteCodeRange(0x7F));
  int32_t count = 0;
  EXPECT_EQ(cmap->GetCID("A", 1, true, count), 34);
  EXPECT_EQ(count, 1);
  // Outside the single-byte range two bytes make a code, unmapped here.
  EXPECT_EQ(cmap->GetCID("\x81\x40", 1, true, count), -1);
  EXPECT_EQ(count, 2);
  // A last byte alone is one code.
  EXPECT_EQ(cmap->GetCID("A\x81", 2, true, count), -1);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(cmap->GetCID("A", 2, true, count), -1);  // past the text
  EXPECT_EQ(count, 1);
}

TEST(CMapParser, RangesArraysAndSingleMappings) {
  const auto p = Parse(
      "2 beginbfrange\n<0000> <0002> [<0041> <0042> <0043>]\n<0000> <00ff> <0100>\nendbfrange\n"
      "% endcmap in a comment changes nothing\n"
      "2 beginbfchar\n<0003> <0020>\n<0005> <00660069>\nendbfchar\n"
      "1 begincidchar\n<0006> 77\nendcidchar\nendcmap\n");
  EXPECT_EQ(p.CIDCount(), 4);
  EXPECT_EQ(p.CodeCount(), 3);
  struct {
    uint32_t code;
    int64_t value;
  } cases[] = {
      {0, 0x100},       // the later range covers the array's codes
      {2, 0x102},       {3, 0x20},  // the single mapping wins
      {4, 0x104},       {5, 0x66},  // bfchar keeps four digits
      {6, 77},          {0xFF, 0x1FF},    {0x100, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(p.LookUpCID(c.code), c.value) << c.code;
  EXPECT_EQ(p.GetCIDFromRanges(3), 0x103);
  // Four-digit ends register no single-byte codes.
  EXPECT_FALSE(p.IsSingleByteCodeRange(1));

  const auto arrays = Parse("1 beginbfrange <0000> <0002> [<0041> <0042> <0043>] endbfrange");
  EXPECT_EQ(arrays.CIDCount(), 3);
  EXPECT_EQ(arrays.LookUpCID(2), 0x43);
  EXPECT_EQ(arrays.LookUpCID(3), -1);
  // An eight-digit destination is one 32-bit number; decimal CIDs too.
  const auto wide = Parse("1 beginbfrange <10> <11> <D835DC00> endbfrange 1 begincidrange <0100> <01ff> 256 endcidrange");
  EXPECT_EQ(wide.LookUpCID(0x11), 0xD835DC01);
  EXPECT_EQ(wide.LookUpCID(0x1FF), 511);
  EXPECT_TRUE(wide.IsSingleByteCodeRange(0x10));
}

TEST(CMapParser, SingleDestinationsOfEightDigitsGiveASurrogatePairsCodePoint) {
  const std::pair<const char*, int64_t> cases[] = {
      {"<D835DC00>", 0x1D400},  // a pair: its code point
      {"<DBFFDFFF>", 0x10FFFF},
      {"<00660069>", 0x66},  // two characters: the first
      {"<DC00D835>", 0xDC00},  // halves the wrong way round: the first four digits
      {"<D835>", 0xD835},    {"<D835DC>", 0xD835}, {"< D835 DC01 >", 0x1D401},
  };
  for (const auto& [dest, value] : cases)
    EXPECT_EQ(Parse(std::string("beginbfchar <01> ") + dest + " endbfchar").LookUpCID(1), value) << dest;
  // Every digit of a pair is read: a bad one in its second half is an error.
  rtl::MemoryStream mem("beginbfchar <01> <D835DCG0> endbfchar");
  EXPECT_THROW(TgtPDCMapParser p(&mem), rtl::ConvertError);
}

TEST(CMapParser, LaterRangesWinWhereTheyOverlap) {
  const auto p = Parse("begincidrange <0000> <00ff> 0 <0010> <001f> 1000 <0018> <0030> 2000 <0012> <0012> 5 endcidrange");
  const std::pair<uint32_t, int64_t> cases[] = {{0x0F, 0x0F}, {0x10, 1000}, {0x12, 5},    {0x17, 1007},
                                                {0x18, 2000}, {0x30, 2024}, {0x31, 0x31}, {0x100, -1}};
  for (const auto& [code, value] : cases) EXPECT_EQ(p.LookUpCID(code), value) << code;
}

TEST(CMapParser, EndcmapEndsTheParse) {
  const auto p = Parse("beginbfchar <01> <0041> endcmap <02> <0042> endbfchar beginbfchar <03> <0043> endbfchar");
  EXPECT_EQ(p.CodeCount(), 1);
  const auto q = Parse("beginbfchar <01> <0041> endbfchar endcmap beginbfchar <03> <0043> endbfchar");
  EXPECT_EQ(q.CodeCount(), 1);
}

TEST(CMapParser, MalformedNumbersRaiseConversionErrors) {
  for (const char* program : {"beginbfchar <0G> <0041> endbfchar", "begincidrange <00> <ff> 1x endcidrange",
                              "beginbfrange <> <01> <0041> endbfrange", "/WMode x",
                              "begincidrange <00> <ff> 99999999999 endcidrange",
                              "beginbfrange <00> <01> <000000410042> endbfrange"}) {
    rtl::MemoryStream mem(program);
    EXPECT_THROW(TgtPDCMapParser p(&mem), rtl::ConvertError) << program;
  }
  // Data that ends inside a block is no error.
  EXPECT_EQ(Parse("beginbfrange <00> <01> [<0041>").CIDCount(), 1);
  EXPECT_EQ(Parse("beginbfchar <00>").CodeCount(), 0);
}

TEST(CMapParser, DamagedProgramsParseOrRaiseConversionErrors) {
  const std::string program =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
      "2 beginbfchar <0003> <0020> <0024> <00660069> endbfchar\n"
      "2 beginbfrange <0041> <0043> [<0061> <0062> <0063>] <0100> <01ff> <0100> endbfrange\n"
      "endcmap CMapName currentdict /CMap defineresource pop end end\n";
  // Every truncation, and every byte replaced by a character that breaks
  // numbers, tokens or blocks.
  auto parses = [](const std::string& text) {
    try {
      Parse(text);
    } catch (const rtl::ConvertError&) {
    }
  };
  for (size_t n = 0; n <= program.size(); ++n) parses(program.substr(0, n));
  for (size_t i = 0; i < program.size(); ++i)
    for (char junk : {'<', '>', '[', ']', '(', '%', 'x', '\0'}) {
      std::string damaged = program;
      damaged[i] = junk;
      parses(damaged);
    }
}

TEST(CMap, IdentityCMaps) {
  struct {
    const char* name;
    uint8_t wmode;
  } cases[] = {{"Identity-H", 0}, {"IdentityH", 0}, {"Identity", 0}, {"Identity-V", 1}};
  for (const auto& c : cases) {
    auto cmap = TgtPDCMap::MakeCMap("", c.name, "/nonexistent/");
    ASSERT_TRUE(cmap) << c.name;
    EXPECT_EQ(cmap->WMode(), c.wmode);
    EXPECT_FALSE(cmap->CMapParser());
    int32_t count = 0;
    EXPECT_EQ(cmap->GetCID(std::string("\x01\x2C\x05", 3), 1, false, count), 300);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(cmap->GetCID(std::string("\x01\x2C\x05", 3), 3, false, count), 5);
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(cmap->IsSingleByteCodeRange(5));
  }
  EXPECT_EQ(TgtPDCMap::MakeCMap("", "IdentityH", "/x/")->cMapName(), "Identity-H");
}

TEST(CMap, NameWithoutFileGivesNoCMap) {
  EXPECT_FALSE(TgtPDCMap::MakeCMap("", "90ms-RKSJ-H", "/nonexistent/"));
  EXPECT_FALSE(TgtPDCMap::MakeCMap("", "No-Such-CMap", kCMapFolder));
  EXPECT_FALSE(TgtPDCMap::MakeCMap("", "", kCMapFolder));
  EXPECT_FALSE(TgtPDCMap::MakeCMap("", "identity-h", kCMapFolder));
  // A name from a document stays inside the folder.
  const auto folder = testsupport::MakeTempDir("cmaps");
  testsupport::WriteFile(folder / "outside", "begincidrange <00> <ff> 0 endcidrange");
  std::filesystem::create_directory(folder / "inner");
  EXPECT_FALSE(TgtPDCMap::MakeCMap("", "../outside", (folder / "inner").string() + "/"));
  EXPECT_TRUE(TgtPDCMap::MakeCMap("", "outside", folder.string() + "/"));
}

TEST(CMap, PredefinedShiftJisWithItsUcs2Companion) {
  auto cmap = TgtPDCMap::MakeCMap("Adobe-Japan1-UCS2", "90ms-RKSJ-H", kCMapFolder);
  ASSERT_TRUE(cmap) << "no 90ms-RKSJ-H in " << kCMapFolder;
  ASSERT_TRUE(cmap->UCSParser());
  EXPECT_EQ(cmap->WMode(), 0);
  EXPECT_EQ(cmap->CMapParser()->Registry(), "Adobe");
  const std::string text = "A\x93\xfa" "B";  // A, U+65E5 (two bytes), B
  int32_t count = 0;
  EXPECT_EQ(cmap->GetCID(text, 1, true, count), 264);  // the half-width "A"
  EXPECT_EQ(count, 1);
  EXPECT_EQ(cmap->GetCID(text, 1, false, count), 'A');
  EXPECT_EQ(cmap->GetCID(text, 2, false, count), 0x65E5);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(cmap->GetCID(text, 4, false, count), 'B');
  EXPECT_EQ(count, 1);

  auto vertical = TgtPDCMap::MakeCMap("", "90ms-RKSJ-V", kCMapFolder);
  ASSERT_TRUE(vertical);
  EXPECT_EQ(vertical->WMode(), 1);

  // Identity codes are CIDs of the font's collection: its UCS2 file maps them.
  auto identity = TgtPDCMap::MakeCMap("Adobe-Japan1-UCS2", "Identity-H", kCMapFolder);
  ASSERT_TRUE(identity->UCSParser());
  EXPECT_EQ(identity->GetCID(std::string("\x00\x22", 2), 1, false, count), 'A');
  EXPECT_EQ(identity->GetCID(std::string("\x00\x22", 2), 1, true, count), 0x22);
}

// A folder laid out as poppler-data lays it out, one folder per collection:
// names are found one level down, and "usecmap" puts the named CMap's
// mappings beneath a file's own (an embedded CMap's too).
TEST(CMap, CollectionFoldersAndUseCMap) {
  const auto folder = testsupport::MakeTempDir("cmaps");
  std::filesystem::create_directories(folder / "Adobe-Test1");
  std::filesystem::create_directories(folder / "Loops");
  testsupport::WriteFile(folder / "Adobe-Test1" / "Base",
                         "/CIDSystemInfo 3 dict dup begin /Registry (Adobe) def /Ordering (Test1) def end def\n"
                         "2 begincidrange <20> <7e> 1 <8140> <817e> 100 endcidrange endcmap");
  testsupport::WriteFile(folder / "Adobe-Test1" / "Top",
                         "/Base usecmap /WMode 1 def 1 begincidrange <8140> <8140> 999 endcidrange endcmap");
  testsupport::WriteFile(folder / "Adobe-Test1" / "Adobe-Test1-UCS2",
                         "1 begincidrange <0022> <0022> 65 endcidrange 1 beginbfchar <03e7> <4e2d> endbfchar endcmap");
  testsupport::WriteFile(folder / "Loops" / "LoopA", "/LoopB usecmap 1 begincidrange <41> <41> 1 endcidrange");
  testsupport::WriteFile(folder / "Loops" / "LoopB", "/LoopA usecmap 1 begincidrange <42> <42> 2 endcidrange");
  const std::string path = folder.string() + "/";

  auto top = TgtPDCMap::MakeCMap("", "Top", path);
  ASSERT_TRUE(top);
  EXPECT_EQ(top->WMode(), 1);
  EXPECT_EQ(top->CMapParser()->UseCMap(), "Base");
  EXPECT_EQ(top->CMapParser()->Ordering(), "Test1");  // the base's collection
  ASSERT_TRUE(top->UCSParser());
  struct {
    std::string text;
    bool program;
    int64_t value;
    int32_t bytes;
  } cases[] = {
      {"A", true, 34, 1},                  // a single-byte code of the base
      {"\x81\x40", true, 999, 2},          // its own mapping wins
      {"\x81\x41", true, 101, 2},          // the base's range around it
      {"\x81\x40", false, 0x4E2D, 2},      // Unicode through the collection's UCS2 file
      {"A", false, 65, 1},
  };
  for (const auto& c : cases) {
    int32_t count = 0;
    EXPECT_EQ(top->GetCID(c.text, 1, c.program, count), c.value) << c.text;
    EXPECT_EQ(count, c.bytes) << c.text;
  }
  EXPECT_TRUE(TgtPDCMap::MakeCMap("Adobe-Test1-UCS2", "Identity-H", path)->UCSParser());
  EXPECT_FALSE(TgtPDCMap::MakeCMap("", "Adobe-Test1/Top", path));

  // Two files that name each other end.
  auto loop = TgtPDCMap::MakeCMap("", "LoopA", path);
  ASSERT_TRUE(loop);
  int32_t count = 0;
  EXPECT_EQ(loop->GetCID("B", 1, true, count), 2);

  const std::string embedded = "/Base usecmap 1 begincidrange <8140> <8140> 7 endcidrange endcmap";
  auto* mem = new rtl::MemoryStream(embedded);
  TgtStreamRef stream(new TgtMemoryStream(mem, true));
  auto custom = TgtPDCMap::MakeCMapFromStream(*stream, "", "Custom", path);
  EXPECT_EQ(custom->GetCID("A", 1, true, count), 34);
  EXPECT_EQ(custom->GetCID("\x81\x40", 1, true, count), 7);
  EXPECT_EQ(FromStream(embedded)->GetCID("A", 1, true, count), -1);  // no folder to find the base in
}

// A program without a CMAPS folder beside it reads poppler-data's folders:
// the vertical Shift-JIS CMap holds only its vertical forms and takes the
// rest from the horizontal one.
TEST(CMap, InstalledPopplerDataIsTheDefaultFolder) {
  if (!std::filesystem::exists("/usr/share/poppler/cMap/Adobe-Japan1/90ms-RKSJ-V")) GTEST_SKIP() << "no poppler-data";
  EXPECT_EQ(TgtPDCMap::DefaultFolder(), "/usr/share/poppler/cMap/");
  auto vertical = TgtPDCMap::MakeCMap("Adobe-Japan1-UCS2", "90ms-RKSJ-V", TgtPDCMap::DefaultFolder());
  ASSERT_TRUE(vertical);
  EXPECT_EQ(vertical->WMode(), 1);
  ASSERT_TRUE(vertical->UCSParser());
  int32_t count = 0;
  EXPECT_EQ(vertical->GetCID("\x93\xfa", 1, false, count), 0x65E5);
  EXPECT_EQ(vertical->GetCID("\x81\x5b", 1, false, count), 0x30FC);  // the long vowel mark, a vertical form's CID
  auto horizontal = TgtPDCMap::MakeCMap("", "90ms-RKSJ-H", TgtPDCMap::DefaultFolder());
  EXPECT_EQ(vertical->GetCID("\x81\x5b", 1, true, count), 7891);
  EXPECT_EQ(horizontal->GetCID("\x81\x5b", 1, true, count), 660);
}

// The bytes of the first hex string shown with "Tj" in the file's decoded
// streams: the Type0 font's text in the sample's page content.
std::string SampleCodes(const std::filesystem::path& file) {
  rtl::MemoryStream mem(testsupport::ReadFile(file));
  TgtPDParser parser(nullptr, new TgtPDLexer(new TgtFileStream(mem, 0, mem.Size(), false), true), true);
  for (;;) {
    TgtPDObjectPtr o = parser.GetObject();
    if (o->IsEOF()) break;
    if (!o->IsStream()) continue;
    auto* s = static_cast<TgtPDStream*>(o.get());
    s->Reset();
    std::string data;
    uint8_t buf[4096];
    for (uint32_t n; (n = s->Read(buf, sizeof buf)) > 0;) data.append(reinterpret_cast<char*>(buf), n);
    for (size_t tj = data.find("> Tj"); tj != std::string::npos; tj = data.find("> Tj", tj + 1)) {
      const size_t open = data.rfind('<', tj);
      if (open == std::string::npos) break;
      std::string bytes;
      for (size_t i = open + 1; i + 1 < tj; i += 2) bytes += static_cast<char>(std::stoi(data.substr(i, 2), nullptr, 16));
      return bytes;
    }
  }
  return {};
}

TEST(CMap, CorpusSampleGivesTheTextPdftotextExtracts) {
  const auto corpus = testsupport::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  const auto file = corpus / "pdf-pdfjs" / "90ms_rksj_h_sample.pdf";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no sample";
  const std::string codes = SampleCodes(file);
  ASSERT_FALSE(codes.empty());
  auto cmap = TgtPDCMap::MakeCMap("Adobe-Japan1-UCS2", "90ms-RKSJ-H", kCMapFolder);
  ASSERT_TRUE(cmap);
  std::u16string text;
  for (int32_t i = 1, count = 0; i <= static_cast<int32_t>(codes.size()); i += count)
    text += static_cast<char16_t>(cmap->GetCID(codes, i, false, count));

  const auto out = testsupport::MakeTempDir() / "text.txt";
  ASSERT_EQ(testsupport::RunTool("timeout 30 pdftotext -enc UTF-8 '" + file.string() + "' '" + out.string() + "'"), 0);
  const std::string extracted = testsupport::ReadFile(out);
  EXPECT_EQ(text, u"\u65E5\u672C\u8A9E\u30C6\u30B9\u30C8");
  EXPECT_NE(extracted.find(rtl::ToUtf8(text)), std::string::npos) << extracted;
}

}  // namespace
