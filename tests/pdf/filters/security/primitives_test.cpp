// MD5, RC4, the password padding and the PDF form of AES-128.
#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <cstring>
#include <string>
#include <vector>

#include "pdf/core/exceptions.h"
#include "pdf/filters/security/aes.h"
#include "pdf/filters/security/crypt_stream.h"
#include "platform/rtl/hex.h"
#include "platform/rtl/pdf_security.h"

namespace {

using namespace pdf;

std::string Md5Hex(const std::string& text) {
  TgtMD5Context c;
  TgtCryptStream::MD5Init(c);
  TgtCryptStream::MD5Update(c, text.data(), text.size());
  MD5Digest d;
  TgtCryptStream::MD5Final(c, d);
  return rtl::BytesToHex({reinterpret_cast<const char*>(d.data()), d.size()});
}

TEST(CryptPrimitives, Md5KnownDigests) {
  EXPECT_EQ(Md5Hex(""), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(Md5Hex("abc"), "900150983CD24FB0D6963F7D28E17F72");
}

TEST(CryptPrimitives, PasswordPadding) {
  const std::string pad = std::string(rtl::pdfsec::PaddingString());
  const std::string forty(40, 'p');
  EXPECT_EQ(TgtCryptStream::PasswordPadding(forty), std::string(32, 'p'));
  EXPECT_EQ(TgtCryptStream::PasswordPadding("abc"), "abc" + pad.substr(0, 29));
  EXPECT_EQ(TgtCryptStream::PasswordPadding(""), pad);
  EXPECT_EQ(rtl::BytesToHex(pad.substr(0, 4)), "28BF4E5E");
}

TEST(CryptPrimitives, Rc4KeyLengthsAndKnownStream) {
  TgtRC4State state;
  EXPECT_THROW(TgtCryptStream::RC4Init(state, "", 0), ExInvalidKeyLen);
  const std::string big(257, 'k');
  try {
    TgtCryptStream::RC4Init(state, big.data(), 257);
    ADD_FAILURE() << "257 bytes accepted";
  } catch (const ExInvalidKeyLen& e) {
    EXPECT_STREQ(e.what(), "RC4: Invalid key length");
  }
  EXPECT_NO_THROW(TgtCryptStream::RC4Init(state, big.data(), 256));

  // The classic test vector; a second call restarts the keystream only
  // after a new key set-up, as callers do.
  std::string text = "Plaintext";
  TgtCryptStream::RC4Init(state, "Key", 3);
  EXPECT_EQ(TgtCryptStream::RC4Crypt(state, text.data(), text.size(), text.data()), text.size());
  EXPECT_EQ(rtl::BytesToHex(text), "BBF316E8D940AF0AD3");
  TgtCryptStream::RC4Init(state, "Key", 3);
  TgtCryptStream::RC4Crypt(state, text.data(), text.size(), text.data());
  EXPECT_EQ(text, "Plaintext");
}

rtl::Md5Context ObjectContext(int obj) {
  rtl::Md5Context c;
  rtl::pdfsec::ObjectKeyContext(c, std::string(16, '\x11'), obj, 0);
  return c;
}

TEST(CryptPrimitives, AesSizesRoundTripAndFirstBlock) {
  const rtl::Md5Context key = ObjectContext(7);
  const rtl::Md5Context before = key;
  for (size_t size : {size_t{0}, size_t{5}, size_t{16}, size_t{33}}) {
    std::vector<uint8_t> plain(size), enc, dec;
    for (size_t i = 0; i < size; ++i) plain[i] = static_cast<uint8_t>(i * 7 + 1);
    TgtxAESCrypt::EncryptBytes(plain, enc, cmPDF, 128, key);
    EXPECT_EQ(enc.size(), 16 + (size / 16 + 1) * 16) << size;
    TgtxAESCrypt::DecryptBytes(enc, dec, cmPDF, 128, key);
    EXPECT_EQ(dec, plain) << size;
  }
  EXPECT_EQ(std::memcmp(&key, &before, sizeof key), 0) << "the caller's context changed";

  std::vector<uint8_t> a, b;
  TgtxAESCrypt::EncryptBytes({1, 2, 3}, a, cmPDF, 128, key);
  TgtxAESCrypt::EncryptBytes(std::vector<uint8_t>(40, 9), b, cmPDF, 128, key);
  EXPECT_TRUE(std::equal(a.begin(), a.begin() + 16, b.begin()));
  std::vector<uint8_t> other;
  TgtxAESCrypt::EncryptBytes({1, 2, 3}, other, cmPDF, 128, ObjectContext(8));
  EXPECT_FALSE(std::equal(a.begin(), a.begin() + 16, other.begin()));
}

// OpenSSL's CBC with ciphertext stealing (CS3: the last whole block before
// the partial one) makes the damaged-length case.
std::string CtsEncrypt(const std::string& plain, const rtl::Md5Context& objectKey) {
  rtl::Md5Context c = objectKey;
  rtl::Md5Update(c, "sAlT", 4);
  rtl::Md5Digest key;
  rtl::Md5Final(c, key);
  std::string iv(16, '\0');
  int n = 0;
  EVP_CIPHER_CTX* ecb = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(ecb, EVP_aes_128_ecb(), nullptr, key.data(), nullptr);
  EVP_CIPHER_CTX_set_padding(ecb, 0);
  EVP_EncryptUpdate(ecb, reinterpret_cast<uint8_t*>(iv.data()), &n, reinterpret_cast<const uint8_t*>(iv.data()), 16);
  EVP_CIPHER_CTX_free(ecb);
  EVP_CIPHER* cts = EVP_CIPHER_fetch(nullptr, "AES-128-CBC-CTS", nullptr);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  char mode[] = "CS3";
  const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_CIPHER_PARAM_CTS_MODE, mode, 0),
                               OSSL_PARAM_construct_end()};
  std::string out(plain.size(), '\0');
  EXPECT_EQ(EVP_EncryptInit_ex2(ctx, cts, key.data(), reinterpret_cast<const uint8_t*>(iv.data()), params), 1);
  EXPECT_EQ(EVP_EncryptUpdate(ctx, reinterpret_cast<uint8_t*>(out.data()), &n,
                              reinterpret_cast<const uint8_t*>(plain.data()), static_cast<int>(plain.size())),
            1);
  EVP_CIPHER_CTX_free(ctx);
  EVP_CIPHER_free(cts);
  return iv + out;
}

TEST(CryptPrimitives, AesDamagedDataDecryptsAsFarAsItGoes) {
  const rtl::Md5Context key = ObjectContext(3);
  // A partial final block after whole ones: ciphertext stealing.
  for (size_t size : {size_t{17}, size_t{37}, size_t{63}}) {
    std::string plain(size, 'z');
    for (size_t i = 0; i < size; ++i) plain[i] = static_cast<char>('a' + i % 26);
    EXPECT_EQ(TgtxAESCrypt::Decrypt(CtsEncrypt(plain, key), key), plain) << size;
  }
  // Bad padding values keep every byte; a good value is dropped.
  std::string enc = TgtxAESCrypt::Encrypt("0123456789ABCDE", key);  // one byte of padding 01
  ASSERT_EQ(enc.size(), 32u);
  struct Case {
    const char* what;
    std::string data;
    size_t expectedSize;
  } cases[] = {
      {"shorter than a block", enc.substr(0, 15), 0},
      {"initialisation vector only", enc.substr(0, 16), 0},
      {"partial block with no whole block before it", enc.substr(0, 20), 0},
      {"intact", enc, 15},
  };
  for (const auto& c : cases) EXPECT_EQ(TgtxAESCrypt::Decrypt(c.data, key).size(), c.expectedSize) << c.what;
  // Every cut of a longer object: no more bytes than were stored after the
  // initialisation vector, the whole blocks before the cut intact.
  const std::string text(50, 'm');
  const std::string longer = TgtxAESCrypt::Encrypt(text, key);
  for (size_t cut = 0; cut <= longer.size(); ++cut) {
    const std::string got = TgtxAESCrypt::Decrypt(longer.substr(0, cut), key);
    EXPECT_LE(got.size(), cut < 16 ? 0 : cut - 16) << cut;
    const size_t intact = cut < 48 ? 0 : (cut - 16) / 16 * 16 - 16;
    EXPECT_EQ(got.substr(0, intact), text.substr(0, intact)) << cut;
  }
  // Padding byte values 0 and 17 in a block decrypted under the same key.
  for (char last : {'\0', '\x11'}) {
    std::string plain(15, 'q');
    plain += last;
    std::string e = TgtxAESCrypt::Encrypt(plain, key);  // adds a block of sixteen 0x10
    e.resize(32);                                       // drop that block: the last byte is `last`
    EXPECT_EQ(TgtxAESCrypt::Decrypt(e, key), plain) << int(last);
  }
}

}  // namespace
