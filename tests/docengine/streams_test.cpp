#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "docengine/ext_mem_stream.h"
#include "docengine/md5.h"
#include "docengine/wide_strings.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "tests/support/test_support.h"

using namespace docengine;

namespace {

std::string Hex(const TgtMD5Digest& d) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (uint8_t b : d) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::vector<std::u16string> Lines(const TWideStrings& list) {
  std::vector<std::u16string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.GetString(i));
  return out;
}

}  // namespace

TEST(ExtMemStream, BigEndianValues) {
  TgtExtMemStream s;
  s.WriteULong(0x12345678);
  s.WriteShort(-2);
  s.WriteUShort(0x1ABCD);  // only the low 16 bits
  s.WriteLong(-1);
  s.WriteUShortArray({1, 2});
  s.WriteULongArray({0xA0B0C0D0});
  s.WriteString("xy");
  EXPECT_EQ(s.Bytes(), std::string("\x12\x34\x56\x78\xFF\xFE\xAB\xCD\xFF\xFF\xFF\xFF\x00\x01\x00\x02"
                                   "\xA0\xB0\xC0\xD0xy",
                                   22));
  s.SetPosition(4);
  EXPECT_EQ(s.ReadShort(), -2);
  s.SetPosition(4);
  EXPECT_EQ(s.ReadUShort(), 65534);
  EXPECT_EQ(s.ReadUShort(), 0xABCD);
  EXPECT_EQ(s.ReadLong(), -1);
  s.SetPosition(0);
  EXPECT_EQ(s.ReadULong(), 0x12345678u);
  EXPECT_EQ(s.ReadByte(), 0xFF);
  s.SetPosition(20);
  EXPECT_EQ(s.ReadString(5), "xy");  // the stream ends first
  // Past the end the missing bytes read as zeros.
  s.SetPosition(21);
  EXPECT_EQ(s.ReadUShort(), uint16_t{'y' << 8});
}

TEST(ExtMemStream, PadAndSkip) {
  struct Case {
    int size, pad;
  } cases[] = {{5, 3}, {8, 0}, {0, 0}, {7, 1}};
  for (const Case& c : cases) {
    TgtExtMemStream s;
    s.WriteString(std::string(static_cast<size_t>(c.size), 'a'));
    s.SetPosition(0);
    s.PadTo4Bytes();
    EXPECT_EQ(s.PadSize(), c.pad) << c.size;
    EXPECT_EQ(s.Size(), c.size + c.pad);
    EXPECT_EQ(s.Bytes().substr(static_cast<size_t>(c.size)), std::string(static_cast<size_t>(c.pad), '\0'));
  }
  TgtExtMemStream s;
  s.WriteString("0123456789");
  s.SetPosition(4);
  s.SkipBytes(100);
  EXPECT_EQ(s.Position(), 10);
  s.SkipBytes(-3);
  EXPECT_EQ(s.Position(), 7);
  s.SkipBytes(-100);
  EXPECT_EQ(s.Position(), 0);
  s.SkipBytes(INT64_MAX);
  EXPECT_EQ(s.Position(), 10);
}

// The edge cases the font-table writer and the readers lean on, one row each.
TEST(ExtMemStream, FrameworkEdgeCases) {
  auto hex = [](const std::string& bytes) {
    std::string out;
    for (unsigned char b : bytes) out += "0123456789ABCDEF"[b >> 4], out += "0123456789ABCDEF"[b & 15];
    return out;
  };
  auto over = [](const char* bytes, size_t n) {
    auto s = std::make_unique<TgtExtMemStream>();
    s->WriteString(std::string(bytes, n));
    s->SetPosition(0);
    return s;
  };
  auto lines = [](TWideStrings& list) {
    std::string out;
    for (int i = 0; i < list.Count(); ++i) {
      const std::u16string line = list.GetString(i);
      out += (i ? "|" : "") + std::string(line.begin(), line.end());
    }
    return out;
  };
  const struct {
    const char* what;
    std::function<std::string()> run;
    std::string expected;
  } cases[] = {
      {"WriteULong 65536", [&] { TgtExtMemStream s; s.WriteULong(65536); return hex(s.Bytes()); }, "00010000"},
      {"ReadShort FF FE", [&] { return std::to_string(over("\xFF\xFE", 2)->ReadShort()); }, "-2"},
      {"ReadUShort FF FE", [&] { return std::to_string(over("\xFF\xFE", 2)->ReadUShort()); }, "65534"},
      {"PadTo4Bytes on 13", [&] { auto s = over("0123456789abc", 13); s->PadTo4Bytes();
         return std::to_string(s->Size()) + " " + std::to_string(s->PadSize()) + " " + hex(s->Bytes().substr(13)); },
       "16 3 000000"},
      {"PadTo4Bytes on 16", [&] { auto s = over("0123456789abcdef", 16); s->PadTo4Bytes();
         return std::to_string(s->Size()) + " " + std::to_string(s->PadSize()); }, "16 0"},
      {"SkipBytes -100 at 10", [&] { auto s = over("0123456789abcdef", 16); s->SetPosition(10); s->SkipBytes(-100);
         return std::to_string(s->Position()); }, "0"},
      {"SkipBytes past the end", [&] { auto s = over("0123456789abcdef", 16); s->SetPosition(10); s->SkipBytes(7);
         return std::to_string(s->Position()); }, "16"},
      {"SetTextStr a CR LF CR LF b", [&] { TWideStrings l; l.SetTextStr(u"a\r\n\r\nb"); return lines(l); }, "a||b"},
      {"Insert(5) on three", [&] { TWideStrings l; l.SetTextStr(u"x\ny\nz"); l.Insert(5, u"s"); return lines(l); },
       "x|y|z"},
      {"Insert(3) on three", [&] { TWideStrings l; l.SetTextStr(u"x\ny\nz"); l.Insert(3, u"s"); return lines(l); },
       "x|y|z|s"},
      {"IndexOfIgnoreCase ABC", [&] { TWideStrings l; l.Add(u"x"); l.Add(u"ABC");
         return std::to_string(l.IndexOfIgnoreCase(u"abc")); }, "1"},
      {"IndexOfIgnoreCase folds no umlaut", [&] { TWideStrings l; l.Add(u"\u00C4");
         return std::to_string(l.IndexOfIgnoreCase(u"\u00E4")); }, "-1"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.run(), c.expected) << c.what;
}

TEST(ExtMemStream, ReadByteArrayFillsFromAnOffset) {
  TgtExtMemStream s;
  s.WriteString("abcdef");
  s.SetPosition(1);
  std::vector<uint8_t> buffer(6, '.');
  EXPECT_EQ(s.ReadByteArray(buffer, 2, 3), 3);
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "..bcd.");
  EXPECT_EQ(s.Position(), 4);
  // The stream ends first: the last read brought nothing.
  EXPECT_EQ(s.ReadByteArray(buffer, 0, 5), 0);
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "efbcd.");
  // Never past the buffer's end.
  s.SetPosition(0);
  EXPECT_EQ(s.ReadByteArray(buffer, 4, 10), 2);
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "efbcab");
  EXPECT_EQ(s.ReadByteArray(buffer, 9, 1), 0);
}

TEST(MD5, Rfc1321Suite) {
  const std::pair<std::string, std::string> suite[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  TgtMD5 md5;
  TgtMD5Digest d;
  for (const auto& [input, digest] : suite) {
    md5.Initilize();
    md5.GetHash(input.data(), input.size(), d);
    EXPECT_EQ(Hex(d), digest) << input;
  }
  // Fed in pieces that straddle block boundaries.
  const std::string digits = suite[6].first;
  md5.Initilize();
  md5.Update(digits.data(), 3, true);
  md5.Update(std::vector<uint8_t>(digits.begin() + 3, digits.end()), 1000);  // length beyond the array is cut
  md5.Finalize(d);
  EXPECT_EQ(Hex(d), suite[6].second);
}

TEST(MD5, DigestNeedsInitilizeAndStreamFormHashesFromStart) {
  TgtMD5 md5;
  TgtMD5Digest first, second;
  md5.GetHash("abc", 3, first);
  EXPECT_EQ(Hex(first), "900150983cd24fb0d6963f7d28e17f72");
  md5.GetHash("abc", 3, second);  // chaining values were wiped by Finalize
  EXPECT_FALSE(TgtMD5::CompareHash(first, second));
  md5.Initilize();
  md5.GetHash("abc", 3, second);
  EXPECT_TRUE(TgtMD5::CompareHash(first, second));

  rtl::MemoryStream stream(std::string("abc"));
  stream.SetPosition(2);
  md5.Initilize();
  md5.GetHash(stream, second);
  EXPECT_EQ(Hex(second), Hex(first));
}

TEST(WideStrings, SetTextStrTable) {
  struct Case {
    std::u16string text;
    std::vector<std::u16string> lines;
  } cases[] = {
      {u"a\r\nb\rc\n", {u"a", u"b", u"c"}},
      {u"", {}},
      {u"\r\n", {u""}},
      {u"a\n\nb", {u"a", u"", u"b"}},
      {std::u16string(u"a\nb\0c\nd", 7), {u"a", u"b"}},
  };
  TWideStrings list;
  list.Add(u"old");
  for (const Case& c : cases) {
    list.SetTextStr(c.text);
    EXPECT_EQ(Lines(list), c.lines) << testing::PrintToString(c.text);
  }
}

TEST(WideStrings, IndexRules) {
  TWideStrings list;
  EXPECT_EQ(list.Add(u"a"), 0);
  list.Insert(1, u"c");      // at the count: appends
  list.Insert(1, u"b");
  list.Insert(5, u"x");      // ignored
  list.PutString(4, u"x");   // count + 1: ignored
  list.PutString(3, u"d");   // at the count: appends
  list.PutString(0, u"A");
  list.Delete(9);
  EXPECT_EQ(Lines(list), (std::vector<std::u16string>{u"A", u"b", u"c", u"d"}));
  EXPECT_EQ(list.GetString(-1), u"");
  EXPECT_EQ(list.IndexOf(u"a"), -1);
  EXPECT_EQ(list.IndexOfIgnoreCase(u"a"), 0);
  EXPECT_EQ(list.IndexOfIgnoreCase(u"\u00E4"), -1);
  list.Delete(0);
  EXPECT_EQ(list.IndexOf(u"b"), 0);
}

TEST(WideStrings, LoadsUtf16LeFromStreamAndFile) {
  // "x", then "h" "i" CR LF U+20AC, then an odd byte; the first two bytes are skipped.
  const std::string bytes("zzh\0i\0\r\0\n\0\xAC\x20!", 13);
  rtl::MemoryStream stream(bytes);
  stream.SetPosition(2);
  TWideStrings list;
  list.LoadFromStream(stream);
  EXPECT_EQ(Lines(list), (std::vector<std::u16string>{u"hi", u"\u20AC"}));

  const auto path = testsupport::MakeTempDir() / "lines.txt";
  testsupport::WriteFile(path, bytes.substr(2));
  TWideStrings fromFile;
  fromFile.LoadFromFile(path.u16string());
  EXPECT_EQ(Lines(fromFile), Lines(list));
  EXPECT_THROW(fromFile.LoadFromFile((path.parent_path() / "missing.txt").u16string()), rtl::FileOpenError);
}
