#include "pdf/fonts/programs/binary_reader.h"

#include <gtest/gtest.h>

#include "platform/rtl/unicode.h"

namespace {

using namespace pdf;

std::string Message(const std::function<void()>& f) {
  try {
    f();
  } catch (const ExFontProgram& e) {
    return e.what();
  }
  return "no error";
}

TEST(BinaryReader, LittleEndianValuesAndTheirEnds) {
  rtl::MemoryStream s(std::string("\x01\x02\x03\x04\x05\x06\x07", 7));
  TgtBinaryReader r(&s);
  EXPECT_EQ(r.ReadWord(), 0x0201);
  EXPECT_EQ(r.ReadUInt32(), 0x06050403u);  // exactly four left
  EXPECT_EQ(r.ReadUInt32(), 0u);            // one left: 0, nothing read
  EXPECT_EQ(s.Position(), 6);
  EXPECT_EQ(r.ReadByte(), 7);
  EXPECT_TRUE(r.IsEOF());
  EXPECT_EQ(r.ReadByte(), 0);
  EXPECT_EQ(s.Position(), 7);
  EXPECT_EQ(Message([&] { r.ReadSmallInt(); }), "Stream read error");

  rtl::MemoryStream three(std::string("\x01\x02\x03", 3));
  TgtBinaryReader t(&three);
  EXPECT_EQ(t.ReadUInt32(), 0u);
  EXPECT_EQ(three.Position(), 0);
  EXPECT_EQ(Message([&] { t.ReadInteger(); }), "Stream read error");
}

TEST(BinaryReader, PackedLengthsAndStrings) {
  const struct {
    std::string bytes;
    int32_t value;
  } cases[] = {{"\x05", 5}, {std::string("\x80\x01", 2), 128}, {"\xFF\x7F", 16383},
               {"\xFF\xFF\xFF\xFF\x07", 0x7FFFFFFF}};
  for (const auto& c : cases) {
    rtl::MemoryStream s(c.bytes);
    EXPECT_EQ(TgtBinaryReader(&s).ReadPackedLength(), c.value);
  }
  rtl::MemoryStream six("\xFF\xFF\xFF\xFF\xFF\x01");
  EXPECT_EQ(Message([&] { TgtBinaryReader(&six).ReadPackedLength(); }), "Invalid 7 bit integer stream encoding");
  rtl::MemoryStream negative("\xFF\xFF\xFF\xFF\x0F");
  EXPECT_EQ(Message([&] { TgtBinaryReader(&negative).ReadString(); }), "Invalid string length");
  rtl::MemoryStream shortText("\x05" "ab");
  EXPECT_EQ(Message([&] { TgtBinaryReader(&shortText).ReadString(); }), "Attempt to read past end of stream");
  rtl::MemoryStream utf8("\x04" "gr\xC3\xBC" "x");
  TgtBinaryReader r(&utf8);
  EXPECT_EQ(r.ReadString(), u"gr\u00FC");
  EXPECT_EQ(r.PeekChar(), 'x');
  EXPECT_EQ(r.ReadChar(), u'x');
  EXPECT_EQ(r.Read(), -1);
  EXPECT_EQ(Message([&] { r.ReadChar(); }), "Attempt to read past end of stream");
}

TEST(BinaryReader, ArgumentErrors) {
  rtl::MemoryStream s(std::string("abcdef"));
  TgtBinaryReader r(&s);
  std::string buffer(4, '\0');
  EXPECT_EQ(Message([] { TgtBinaryReader(static_cast<rtl::Stream*>(nullptr)); }), "Argument must not be nil");
  EXPECT_EQ(Message([&] { r.ReadBytes(-1); }), "Argument, Count, must be >= 0");
  EXPECT_EQ(Message([&] { r.Read(buffer, -1, 1); }), "Argument, Index, must be >= 0");
  EXPECT_EQ(Message([&] { r.Read(buffer, 0, -2); }), "Argument, Count, must be >= 0");
  EXPECT_EQ(Message([&] { r.Read(buffer, 2, 3); }), "Offset and length are invalid for the given array");
  EXPECT_EQ(r.Read(buffer, 1, 3), 3);
  EXPECT_EQ(buffer, std::string("\0abc", 4));
  EXPECT_EQ(r.ReadBytes(10), "def");  // shortened to what was there
}

TEST(ByteArrayReader, BigEndianWithMinusOneAtTheEnd) {
  TgtByteArrayReader r(std::string("\x12\x34\x80\x00\x00\x01\xAB", 7));
  EXPECT_EQ(r.ReadCard16(), 0x1234);
  EXPECT_EQ(r.ReadInt(), static_cast<int32_t>(0x80000001));
  EXPECT_EQ(r.ReadOffset(1), 0xAB);
  EXPECT_FALSE(r.HasRemaining());
  EXPECT_EQ(r.Read(), -1);
  EXPECT_EQ(r.GetFilePointer(), 7);
}

TEST(ByteArrayReader, LinesEndAtCrLfOrEither) {
  const struct {
    std::string bytes;
    std::vector<std::u16string> lines;
  } cases[] = {
      {"AB\r\nCD", {u"AB", u"CD", u""}},
      {"AB\rCD", {u"AB", u"CD", u""}},
      {"AB\n\nCD\r", {u"AB", u"", u"CD", u""}},
  };
  for (const auto& c : cases) {
    TgtByteArrayReader r(c.bytes);
    for (const auto& line : c.lines) EXPECT_EQ(r.ReadLine(), line) << c.bytes;
  }
}

TEST(FontTextRoutines, LinesByteOrderAndNumberTexts) {
  rtl::MemoryStream s(std::string("one\r\ntwo\rthree\n"));
  EXPECT_EQ(ReadStreamLine(s), u"one");
  EXPECT_EQ(ReadStreamLine(s), u"two");
  EXPECT_EQ(ReadStreamLine(s), u"three");
  EXPECT_EQ(ReadStreamLine(s), u"");

  rtl::MemoryStream t(std::string("ab\r\ncd"));
  TgtBinaryReader r(&t);
  EXPECT_EQ(ReadReaderLine(r), u"ab\r");  // the line end stays with the line; LF opens the next
  EXPECT_EQ(ReadReaderLine(r), u"\n");
  EXPECT_EQ(ReadReaderLine(r), u"cd");
  EXPECT_TRUE(ReaderAtEnd(r));

  EXPECT_EQ(SwapBytes32(0x11223344), 0x44332211u);
  EXPECT_EQ(SwapBytes16(0xABCD), 0xCDAB);
  EXPECT_EQ(WordToBytes(0xABCD)[0], 0xAB);
  EXPECT_EQ(BytesToText(std::string("\xE9\x01", 2)), std::u16string(u"\u00E9\u0001"));
  EXPECT_EQ(IntToBase(8, 8), u"10");
  EXPECT_EQ(IntToBase(35, 36), u"Z");
  EXPECT_EQ(IntToBase(-5, 8), u"0");
  EXPECT_EQ(OctalToInt(u"377"), 255);
  EXPECT_EQ(OctalToInt(u"19"), 17);  // each character as a decimal digit
  EXPECT_THROW(OctalToInt(u"1a"), rtl::ConvertError);
}

}  // namespace
