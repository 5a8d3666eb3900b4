#include "pdf/filters/security/aes.h"

#include <cstring>
#include <string>
#include <string_view>

#include "platform/crypto/aes.h"

namespace pdf {

namespace {

constexpr size_t kBlock = crypto::kAesBlock;

rtl::Md5Digest AesKey(const rtl::Md5Context& objectKey) {
  rtl::Md5Context c = objectKey;
  static const uint8_t kSalt[4] = {0x73, 0x41, 0x6C, 0x54};  // "sAlT"
  rtl::Md5Update(c, kSalt, 4);
  rtl::Md5Digest key;
  rtl::Md5Final(c, key);
  return key;
}

const uint8_t* U8(std::string_view s) { return reinterpret_cast<const uint8_t*>(s.data()); }
uint8_t* U8(std::string& s) { return reinterpret_cast<uint8_t*>(s.data()); }

}  // namespace

std::string TgtxAESCrypt::Encrypt(std::string_view data, const rtl::Md5Context& objectKey) {
  const rtl::Md5Digest key = AesKey(objectKey);
  const size_t pad = kBlock - data.size() % kBlock;
  std::string out(kBlock, '\0');
  out.append(data);
  out.append(pad, static_cast<char>(pad));
  if (!crypto::Aes128EcbEncrypt(key.data(), U8(out), kBlock, U8(out))) return {};
  if (!crypto::Aes128CbcEncrypt(key.data(), U8(out), U8(out) + kBlock, out.size() - kBlock, U8(out) + kBlock))
    return {};
  return out;
}

std::string TgtxAESCrypt::Decrypt(std::string_view data, const rtl::Md5Context& objectKey) {
  if (data.size() < kBlock) return {};
  const rtl::Md5Digest key = AesKey(objectKey);
  const uint8_t* iv = U8(data);
  const std::string_view body = data.substr(kBlock);
  const size_t rest = body.size() % kBlock;
  size_t whole = body.size() - rest;
  if (rest != 0 && whole == 0) return {};
  // With a partial block the last whole block belongs to the stealing.
  const size_t chained = rest ? whole - kBlock : whole;
  std::string out(body.size(), '\0');
  if (!crypto::Aes128CbcDecrypt(key.data(), iv, U8(body), chained, U8(out))) return {};
  if (rest) {
    const uint8_t* prev = chained ? U8(body) + chained - kBlock : iv;
    const uint8_t* last = U8(body) + chained;           // the last whole block
    const uint8_t* partial = last + kBlock;             // its rest bytes
    uint8_t d[kBlock], joined[kBlock], p[kBlock];
    if (!crypto::Aes128EcbDecrypt(key.data(), last, kBlock, d)) return {};
    std::memcpy(joined, partial, rest);
    std::memcpy(joined + rest, d + rest, kBlock - rest);
    if (!crypto::Aes128EcbDecrypt(key.data(), joined, kBlock, p)) return {};
    for (size_t i = 0; i < kBlock; ++i) out[chained + i] = static_cast<char>(p[i] ^ prev[i]);
    for (size_t i = 0; i < rest; ++i) out[chained + kBlock + i] = static_cast<char>(d[i] ^ partial[i]);
  }
  const auto pad = static_cast<uint8_t>(out.empty() ? 0 : out.back());
  if (pad >= 1 && pad <= kBlock && pad <= out.size()) out.resize(out.size() - pad);
  return out;
}

void TgtxAESCrypt::EncryptBytes(const std::vector<uint8_t>& AInputBytes, std::vector<uint8_t>& AOutputBytes,
                                TgtxAESCipherMode ACipherMode, int AKeyBits, const rtl::Md5Context& AMD5Data) {
  if (ACipherMode != cmPDF || AKeyBits != 128) return;
  const std::string out =
      Encrypt({reinterpret_cast<const char*>(AInputBytes.data()), AInputBytes.size()}, AMD5Data);
  AOutputBytes.assign(out.begin(), out.end());
}

void TgtxAESCrypt::DecryptBytes(const std::vector<uint8_t>& AInputBytes, std::vector<uint8_t>& AOutputBytes,
                                TgtxAESCipherMode ACipherMode, int AKeyBits, const rtl::Md5Context& AMD5Data) {
  if (ACipherMode != cmPDF || AKeyBits != 128) return;
  const std::string out =
      Decrypt({reinterpret_cast<const char*>(AInputBytes.data()), AInputBytes.size()}, AMD5Data);
  AOutputBytes.assign(out.begin(), out.end());
}

}  // namespace pdf
