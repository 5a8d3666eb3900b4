#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "docengine/variant/utils.h"
#include "platform/rtl/lists.h"

namespace variant {
namespace {

TEST(VariantUtils, HexTexts) {
  struct Case {
    std::u16string text;
    bool hex;
    int result;
    int value;
  };
  const Case cases[] = {
      {u"", true, 0, 0},    {u"0a1F", true, 0, 0x1F}, {u"FF", true, 0, 255}, {u"ff", true, 0, 255},
      {u"1ff", true, 0, 255}, {u"a", true, 0, 10},    {u"1g", false, -1, 0}, {u"0x1F", false, -1, 0},
      {u"1 2", false, -1, 0}, {u"zz", false, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    EXPECT_EQ(IsHexText(c.text), c.hex);
    uint8_t value = 99;
    EXPECT_EQ(HexTextToByte(c.text, value), c.result);
    EXPECT_EQ(value, c.value);
  }
}

TEST(VariantUtils, FindPathEndAndTrimTrailingCRLF) {
  EXPECT_EQ(FindPathEnd(u"c:\\dir\\name.pdf more"), 16);
  EXPECT_EQ(FindPathEnd(u"c:\\dir\\name.pdf"), 16);
  EXPECT_EQ(FindPathEnd(u"c:\\dir\\name"), 0);
  EXPECT_EQ(FindPathEnd(u"no path here.pdf"), 0);
  EXPECT_EQ(FindPathEnd(u""), 1);

  const std::pair<std::string, std::string> trims[] = {
      {"word\r\n", "word"}, {"\r\n", ""},      {"word\n", "word\n"}, {"\r", "\r"},
      {"", ""},             {"a\r\n\r\n", "a\r\n"}, {"\n\r", "\n\r"},
  };
  for (const auto& [in, out] : trims) EXPECT_EQ(TrimTrailingCRLF(in), out) << in;
}

TEST(VariantUtils, FontNamesAreKeyedWithoutBlanksTheLaterWinning) {
  rtl::StringList list;
  FillFontNameList(list, {u"Deja Vu Sans", u"Liberation Mono", u"DejaVu Sans"});
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Values(u"DejaVuSans"), u"DejaVu Sans");
  EXPECT_EQ(list.Values(u"LiberationMono"), u"Liberation Mono");

  // The installed set: one entry a family, the same list at every call.
  const rtl::StringList& installed = GetFontNameList();
  EXPECT_EQ(&installed, &GetFontNameList());
  EXPECT_EQ(installed.Values(u"LiberationSans"), u"Liberation Sans");
  for (int i = 0; i < installed.Count(); ++i) EXPECT_EQ(installed.Names(i).find(u' '), std::u16string::npos);
}

std::string Hex(const uint8_t* bytes, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

TEST(VariantUtils, CryptStreamMd5FollowsRfc1321) {
  const std::pair<std::string, std::string> vectors[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [message, digest] : vectors) {
    TgtCryptStream::MD5Context context;
    TgtCryptStream::MD5Init(context);
    // Fed in uneven pieces, so blocks are completed across calls.
    for (size_t at = 0; at < message.size(); at += 7)
      TgtCryptStream::MD5Update(context, message.data() + at, std::min<size_t>(7, message.size() - at));
    TgtCryptStream::MD5Digest out;
    TgtCryptStream::MD5Final(context, out);
    EXPECT_EQ(Hex(out.data(), out.size()), digest) << message;
    const TgtCryptStream::MD5Context cleared{};
    EXPECT_EQ(std::memcmp(&context, &cleared, sizeof context), 0);
  }
}

TEST(VariantUtils, CryptStreamRc4KnownVectorsAndBadKeyLengths) {
  const struct {
    std::string key, plain, cipher;
  } vectors[] = {
      {"Key", "Plaintext", "bbf316e8d940af0ad3"},
      {"Wiki", "pedia", "1021bf0420"},
      {"Secret", "Attack at dawn", "45a01f645fc35b383552544b9bf5"},
  };
  for (const auto& v : vectors) {
    TgtCryptStream::RC4State state;
    TgtCryptStream::RC4Init(state, v.key.data(), v.key.size());
    std::vector<uint8_t> out(v.plain.size());
    TgtCryptStream::RC4Crypt(state, v.plain.data(), v.plain.size(), out.data());
    EXPECT_EQ(Hex(out.data(), out.size()), v.cipher);
    // The schedule's copy restores the table for the next message.
    std::memcpy(state.S, state.Initial, sizeof state.S);
    TgtCryptStream::RC4Crypt(state, v.plain.data(), v.plain.size(), out.data());
    EXPECT_EQ(Hex(out.data(), out.size()), v.cipher);
  }

  const std::vector<uint8_t> key(257, 7);
  for (size_t length : {size_t{0}, size_t{257}}) {
    TgtCryptStream::RC4State state;
    std::memset(&state, 0xA5, sizeof state);
    TgtCryptStream::RC4Init(state, key.data(), length);
    const std::vector<uint8_t> untouched(sizeof state, 0xA5);
    EXPECT_EQ(std::memcmp(&state, untouched.data(), sizeof state), 0) << length;
  }
  EXPECT_EQ(TgtCryptStream::Rot(0x80000001u, 33), 0x00000003u);
  EXPECT_EQ(TgtCryptStream::GetSize(), 0);
}

}  // namespace
}  // namespace variant
