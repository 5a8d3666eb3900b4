#include "platform/crypto/internal.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/provider.h>

#include <mutex>

#include "platform/rtl/unicode.h"

namespace crypto::detail {

Certificate MakeCertificate(X509* cert, EVP_PKEY* key) {
  X509Ptr ownedCert(cert);
  KeyPtr ownedKey(key);
  auto impl = std::make_shared<const Certificate::Impl>(cert, key);
  ownedCert.release();
  ownedKey.release();
  return Certificate(std::move(impl));
}

Certificate ShareCertificate(X509* cert, EVP_PKEY* key) {
  X509_up_ref(cert);
  if (key) EVP_PKEY_up_ref(key);
  return MakeCertificate(cert, key);
}

namespace {

// Released at exit before OpenSSL's own clean-up runs (this object is made
// after OpenSSL registered it), so that the providers and what they cache
// are freed with the library context.
struct LoadedProviders {
  OSSL_PROVIDER* defaults = OSSL_PROVIDER_load(nullptr, "default");
  // A missing "legacy" module only leaves RC2-encrypted PFX files unreadable.
  OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
  ~LoadedProviders() {
    if (legacy) OSSL_PROVIDER_unload(legacy);
    if (defaults) OSSL_PROVIDER_unload(defaults);
  }
};

}  // namespace

void EnsureProviders() {
  static std::once_flag once;
  std::call_once(once, [] {
    static LoadedProviders providers;
    ERR_clear_error();
  });
}

ErrorQueueGuard::~ErrorQueueGuard() { ERR_clear_error(); }

BioPtr MemoryBio(std::string_view bytes) {
  static const char kNone = 0;
  return BioPtr(BIO_new_mem_buf(bytes.empty() ? &kNone : bytes.data(), static_cast<int>(bytes.size())));
}

Secret::~Secret() { OPENSSL_cleanse(text_.data(), text_.size()); }

std::unique_ptr<Secret> Utf8Secret(std::u16string_view text) {
  auto secret = std::make_unique<Secret>(text.size() * 3 + 1);
  std::string& out = secret->Text();
  for (size_t i = 0; i < text.size();) {
    size_t units = 1;
    char32_t cp = rtl::CodePointAt(text, i, &units);
    i += units;
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return secret;
}

}  // namespace crypto::detail
