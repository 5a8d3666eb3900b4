#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/codepage.h"
#include "platform/rtl/rtf_scan.h"

namespace {

// The bytes after a backslash; remembers where the scan stopped.
struct Bytes {
  std::string s;
  size_t pos = 0;
  bool Next(unsigned char& c) {
    if (pos >= s.size()) return false;
    c = static_cast<unsigned char>(s[pos++]);
    return true;
  }
  void PutBack() { --pos; }
};

TEST(RtfScan, ControlWords) {
  struct Case {
    const char* in;
    const char* name;
    int32_t value;
    bool hasParam, overflow;
    size_t next;  // index of the first byte left for the caller
  } cases[] = {
      {"b0 x", "b", 0, true, false, 3},
      {"b;", "b", 0, false, false, 1},
      {"b-x", "b", 0, false, false, 2},
      {"li-720\\", "li", -720, true, false, 6},
      {"fs4294967296 ", "fs", 0, true, true, 13},
      {"fs2147483647", "fs", INT32_MAX, true, false, 12},
      {"fs-2147483648", "fs", 0, true, true, 13},
      {"par", "par", 0, false, false, 3},
      {"u-", "u", 0, false, false, 2},
  };
  for (const auto& c : cases) {
    Bytes src{c.in};
    unsigned char first = 0;
    src.Next(first);
    rtl::RtfControlWord w;
    rtl::ScanRtfControlWord(src, first, w);
    EXPECT_STREQ(w.name, c.name) << c.in;
    EXPECT_EQ(w.value, c.value) << c.in;
    EXPECT_EQ(w.hasParam, c.hasParam) << c.in;
    EXPECT_EQ(w.overflow, c.overflow) << c.in;
    EXPECT_EQ(src.pos, c.next) << c.in;
  }
}

TEST(RtfScan, LongWordsKeepThirtyTwoLetters) {
  Bytes src{std::string(100000, 'a') + "5 "};
  unsigned char first = 0;
  src.Next(first);
  rtl::RtfControlWord w;
  rtl::ScanRtfControlWord(src, first, w);
  EXPECT_EQ(w.length, 32);
  EXPECT_EQ(w.letters, 100000);
  EXPECT_EQ(w.value, 5);
  EXPECT_EQ(src.pos, src.s.size());
}

TEST(CodePage, CharsetToCodePage) {
  const std::pair<unsigned, unsigned> cases[] = {{1, 0},      {254, 1252}, {77, 2},   {255, 1},  {0, 1252},
                                                 {161, 1253}, {204, 1251}, {128, 932}, {300, 0}, {2, 0}};
  for (auto [charset, cp] : cases) EXPECT_EQ(rtl::CharsetToCodePage(charset), cp) << charset;
}

}  // namespace
