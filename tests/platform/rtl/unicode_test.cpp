#include <gtest/gtest.h>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"

using namespace rtl;

TEST(Unicode, RoundTripsAllPlanesAndReplacesBadBytes) {
  std::u16string text = u"aé€\U0001F600";
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
  EXPECT_EQ(ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  // A truncated sequence and an overlong form both become U+FFFD.
  EXPECT_EQ(FromUtf8("a\xE2\x82"), u"a\uFFFD\uFFFD");
  EXPECT_EQ(FromUtf8("\xC0\xAF"), u"\uFFFD\uFFFD");
  // A lone surrogate cannot be written as UTF-8.
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Unicode, TellsWellFormedUtf8FromOtherBytes) {
  const struct {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain ASCII, long enough to take the eight-byte steps", true},
      {"Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80", true},
      {"\xF4\x8F\xBF\xBF", true},              // U+10FFFF
      {"caf\xE9", false},                         // Windows-1252 e acute
      {"\x80", false},                            // continuation byte alone
      {"\xC3", false},                            // cut short at the end
      {"\xE2\x82" "abcdefgh", false},            // cut short inside
      {"\xC0\xAF", false},                       // overlong "/"
      {"\xE0\x80\xAF", false},                  // overlong, three bytes
      {"\xED\xA0\x80", false},                  // a surrogate
      {"\xF4\x90\x80\x80", false},             // past U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"12345678\xE9\x80", false},               // 1252 "e acute, euro" after a block
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(Exceptions, CarryUtf16MessageAndUtf8What) {
  try {
    throw FileOpenError(u"Cannot open file \"ä\"");
  } catch (const StreamError& e) {
    EXPECT_EQ(e.Message(), u"Cannot open file \"ä\"");
    EXPECT_STREQ(e.what(), "Cannot open file \"\xC3\xA4\"");
  }
}
