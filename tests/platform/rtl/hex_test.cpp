#include "platform/rtl/hex.h"

#include <gtest/gtest.h>

#include "platform/rtl/unicode.h"

TEST(HexReaders, DigitsBytesAndValues) {
  const struct {
    const char16_t* text;
    bool hex;
    int byteResult;
    int byte;
    uint32_t value;
  } cases[] = {
      {u"", true, 0, 0, 0},
      {u"0a1F", true, 0, 0x1F, 0x0A1F},
      {u"FF", true, 0, 255, 255},
      {u"ff", true, 0, 255, 255},
      {u"1ff", true, 0, 255, 0x1FF},  // the last two digits make the byte
      {u"a", true, 0, 10, 10},
      {u"zz", false, -1, 0, 0},
      {u"1g", false, -1, 0, 0x10},  // a stray character counts as 0
      {u"0x1F", false, -1, 0, 0x1F},
      {u"1 2", false, -1, 0, 0x102},
      {u"123456789", true, 0, 0x89, 0x23456789},  // wraps at 32 bits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::ToUtf8(c.text));
    EXPECT_EQ(rtl::IsHexText(c.text), c.hex);
    uint8_t byte = 99;
    EXPECT_EQ(rtl::HexToByte(c.text, byte), c.byteResult);
    EXPECT_EQ(byte, c.byte);
    EXPECT_EQ(rtl::HexToInt(c.text), c.value);
  }
}
