#include "platform/crypto/aes.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>
#include <climits>
#include <memory>

#include "platform/crypto/internal.h"

namespace crypto {

namespace {

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, detail::Deleter<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>>;

// Fetched once: an implicit fetch on every call costs more than a small
// object's whole decryption. The ciphers stay for the life of the process.
const EVP_CIPHER* Cipher(bool cbc) {
  static EVP_CIPHER* const ecb = EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr);
  static EVP_CIPHER* const chained = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
  return cbc ? chained : ecb;
}

bool Run(bool cbc, bool encrypt, const uint8_t key[16], const uint8_t* iv, const uint8_t* in, size_t length,
         uint8_t* out) {
  if (length % kAesBlock != 0 || length > INT_MAX) return false;
  if (length == 0) return true;
  detail::ErrorQueueGuard guard;
  const EVP_CIPHER* cipher = Cipher(cbc);
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!cipher || !ctx || EVP_CipherInit_ex2(ctx.get(), cipher, key, iv, encrypt ? 1 : 0, nullptr) != 1) return false;
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  int written = 0;
  if (EVP_CipherUpdate(ctx.get(), out, &written, in, static_cast<int>(length)) != 1) return false;
  int tail = 0;
  return EVP_CipherFinal_ex(ctx.get(), out + written, &tail) == 1 && static_cast<size_t>(written + tail) == length;
}

}  // namespace

bool Aes128EcbEncrypt(const uint8_t key[16], const uint8_t* in, size_t length, uint8_t* out) {
  return Run(false, true, key, nullptr, in, length, out);
}
bool Aes128EcbDecrypt(const uint8_t key[16], const uint8_t* in, size_t length, uint8_t* out) {
  return Run(false, false, key, nullptr, in, length, out);
}
bool Aes128CbcEncrypt(const uint8_t key[16], const uint8_t iv[16], const uint8_t* in, size_t length, uint8_t* out) {
  return Run(true, true, key, iv, in, length, out);
}
bool Aes128CbcDecrypt(const uint8_t key[16], const uint8_t iv[16], const uint8_t* in, size_t length, uint8_t* out) {
  return Run(true, false, key, iv, in, length, out);
}

bool RandomBytes(void* out, size_t length) {
  // The kernel's generator: OpenSSL's sets itself up on first use, which
  // cost opening a file with its user password more than the rest of the open.
  auto* at = static_cast<uint8_t*>(out);
  while (length > 0) {
    const ssize_t n = getrandom(at, length, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace crypto
