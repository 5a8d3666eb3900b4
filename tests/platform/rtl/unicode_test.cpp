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

TEST(Exceptions, CarryUtf16MessageAndUtf8What) {
  try {
    throw FileOpenError(u"Cannot open file \"ä\"");
  } catch (const StreamError& e) {
    EXPECT_EQ(e.Message(), u"Cannot open file \"ä\"");
    EXPECT_STREQ(e.what(), "Cannot open file \"\xC3\xA4\"");
  }
}
