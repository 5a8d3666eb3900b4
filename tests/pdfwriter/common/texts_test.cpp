#include "pdfwriter/common/texts.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <ctime>

#include "pdfwriter/common/compress.h"
#include "platform/rtl/streams.h"

using namespace pdfwriter;

TEST(Texts, HexTextStrings) {
  EXPECT_EQ(EncodeHexTextString(u"Ab"), "FEFF00410062");
  EXPECT_EQ(EncodeHexTextString(u""), "FEFF");
  EXPECT_EQ(EncodeHexTextString(u"\u00e9\U0001F600"), "FEFF00E9D83DDE00");  // code units, not code points
  EXPECT_EQ(EncodeTextString(u"Ab"), "FEFF00410062");
  // Encrypted: FE FF and the UTF-16BE bytes go through the encryptor and
  // come out as hex, so text outside the ANSI code page survives.
  const StringEncryptor reverse = [](std::string_view b) { return std::string(b.rbegin(), b.rend()); };
  EXPECT_EQ(EncodeTextString(u"A\u00e9", reverse), "E9004100FFFE");
  EXPECT_EQ(EncodeTextString(u"\u03A9", reverse), "A903FFFE");
  EXPECT_EQ(BytesToHex(std::string("\x00\x7f\xff", 3)), "007FFF");
}

TEST(Texts, ZoneOffsetAndCreationDate) {
  const std::pair<int, std::string> zones[] = {
      {210, "-03'30'"},   // UTC-03:30
      {-345, "+05'45'"},  // UTC+05:45
      {0, "+00'00'"},     {-330, "+05'30'"}, {300, "-05'00'"}, {-780, "+13'00'"},
      {30, "-00'30'"},  // less than an hour west: the sign stays in front
  };
  for (const auto& [bias, text] : zones) EXPECT_EQ(ZoneOffsetText(bias), text) << bias;

  const rtl::TDateTime t = rtl::EncodeDate(2024, 2, 29) + rtl::EncodeTime(13, 5, 9, 0);
  EXPECT_EQ(CreationDateText(t, -330), "D:20240229130509+05'30'");
}

TEST(Texts, CreationDateFollowsTheSystemZone) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  const std::pair<const char*, const char*> zones[] = {
      {"<-0330>3:30", "-03'30'"}, {"<+0545>-5:45", "+05'45'"}, {"UTC0", "+00'00'"}};
  for (const auto& [tz, suffix] : zones) {
    setenv("TZ", tz, 1);
    tzset();
    const std::string date = CurrentCreationDateText();
    EXPECT_EQ(date.size(), 2u + 14 + 7) << date;
    EXPECT_EQ(date.substr(date.size() - 7), suffix) << tz;
  }
  if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
}

TEST(Texts, IdIsTheDigestOfNameAndTimeTwice) {
  // MD5("abc") is the RFC 1321 test value; the name and time join without a
  // separator.
  const std::string abc = "900150983CD24FB0D6963F7D28E17F72";
  EXPECT_EQ(GetIdASstring(u"a", u"bc"), "/ID [<" + abc + "><" + abc + ">]");
  EXPECT_EQ(GetIdASstring(u"ab", u"c"), GetIdASstring(u"a", u"bc"));
  EXPECT_NE(GetIdASstring(u"out", u"12:00:00"), GetIdASstring(u"out", u"12:00:01"));
}

TEST(Compress, DeflatesWholeSourceAtDefaultLevelAndAppends) {
  std::string input;
  for (int i = 0; i < 50000; ++i) input += static_cast<char>("pdf writer "[i % 11] + i % 7);
  rtl::MemoryStream source(input);
  source.SetPosition(source.Size());  // the position must not matter
  rtl::MemoryStream dest(std::string("kept"));
  dest.SetPosition(4);
  const int64_t written = CompressStream(source, dest);
  ASSERT_EQ(written, dest.Size() - 4);
  EXPECT_EQ(dest.Bytes().substr(0, 4), "kept");

  uLongf expectedSize = compressBound(input.size());
  std::string expected(expectedSize, '\0');
  ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(expected.data()), &expectedSize,
                      reinterpret_cast<const Bytef*>(input.data()), input.size(), Z_DEFAULT_COMPRESSION),
            Z_OK);
  expected.resize(expectedSize);
  EXPECT_EQ(dest.Bytes().substr(4), expected);
  EXPECT_EQ(CompressBytes(input), expected);

  // Empty input is still a complete zlib stream.
  uLongf size = 16;
  std::string back(16, 'x');
  const std::string empty = CompressBytes("");
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(back.data()), &size, reinterpret_cast<const Bytef*>(empty.data()),
                       empty.size()),
            Z_OK);
  EXPECT_EQ(size, 0u);
}
