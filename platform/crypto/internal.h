#pragma once
// What the files of platform/crypto share: the OpenSSL objects behind a
// Certificate, owning pointers for OpenSSL types, the one-time provider
// set-up and a byte string that wipes itself.
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/crypto/certificate.h"
#include "platform/crypto/store.h"

namespace crypto {

struct Certificate::Impl {
  X509* cert = nullptr;
  EVP_PKEY* key = nullptr;  // null without a private key
  Impl(X509* c, EVP_PKEY* k) : cert(c), key(k) {}
  ~Impl() {
    EVP_PKEY_free(key);
    X509_free(cert);
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
};

namespace detail {

// Takes over one reference of each (key may be null).
Certificate MakeCertificate(X509* cert, EVP_PKEY* key);
// Adds a reference of its own to each.
Certificate ShareCertificate(X509* cert, EVP_PKEY* key);

// The certificate's subject as text.
std::u16string SubjectText(const Certificate& certificate, NameStyle style);

// Loads the "default" and "legacy" providers into the default library
// context, once per process. PKCS12 decryption looks for its ciphers there
// only, and the old RC2-40 of many PFX files lives in "legacy"; loading one
// provider by hand switches the automatic "default" off, so both are loaded.
void EnsureProviders();

// Clears OpenSSL's error queue of this thread when it goes out of scope, so
// that a failure here leaves nothing for the next caller to trip over.
struct ErrorQueueGuard {
  ErrorQueueGuard() = default;
  ~ErrorQueueGuard();
  ErrorQueueGuard(const ErrorQueueGuard&) = delete;
  ErrorQueueGuard& operator=(const ErrorQueueGuard&) = delete;
};

template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;

// A read-only memory BIO over the bytes (which must outlive it).
BioPtr MemoryBio(std::string_view bytes);

// Password text: wiped (OPENSSL_cleanse) when destroyed. Its buffer is
// reserved up front so that no reallocation leaves a copy behind.
class Secret {
 public:
  explicit Secret(size_t capacity) { text_.reserve(capacity); }
  ~Secret();
  Secret(const Secret&) = delete;
  Secret& operator=(const Secret&) = delete;
  std::string& Text() { return text_; }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// UTF-16 to UTF-8 into a Secret; a lone surrogate becomes U+FFFD.
std::unique_ptr<Secret> Utf8Secret(std::u16string_view text);

// The certificates (and their keys) of PFX bytes, opened with the UTF-8
// password; null password: only the parts stored without encryption, no
// keys and no MAC check. Null on any failure.
std::unique_ptr<Store> ReadPfx(std::string_view bytes, const Secret* password);

}  // namespace detail
}  // namespace crypto
