#include "pdf/filters/security/pkcs7.h"

#include "pdf/core/exceptions.h"
#include "pdf/core/gt_methods.h"
#include "platform/crypto/pkcs7.h"

namespace pdf {

namespace {

constexpr size_t kNameLimit = 255;  // a 256-character buffer with its terminating zero

}  // namespace

std::u16string TgtSignerBase::GetCertificateName(const TgtCertContext& cert) const {
  if (!cert) return {};
  std::u16string name = cert->SimpleDisplayName();
  if (name.size() > kNameLimit) name.resize(kNameLimit);
  return name;
}

TgtCertStore TgtSignerBase::OpenCertificateStorage(std::u16string_view storeName) const {
  return crypto::SystemStore::Open(storeName);
}

void TgtSignerBase::ComputeHash(std::string_view message, std::string& hash) const {
  std::string digest = crypto::Sha1(message);
  if (digest.size() == 20) hash = std::move(digest);
}

void TgtSignerBase::ComputeHash(const crypto::DataSource& message, std::string& hash) const {
  std::string digest = crypto::Sha1(message);
  if (digest.size() == 20) hash = std::move(digest);
}

std::string TgtSignerBase::SignMessage(const TgtCertContext& cert, std::string_view message, bool detached) const {
  if (!cert) return {};
  // A message that carries its content carries the SHA-1 digest of the
  // "adbe.pkcs7.sha1" form, which readers hash the ranges again to compare
  // with, by the message's own digest: that form only works with SHA-1.
  return crypto::SignPkcs7(*cert, message, detached, detached ? crypto::Digest::Sha256 : crypto::Digest::Sha1);
}

TgtCertStore TgtPKCS7::GetPFXCertStore(const std::u16string& pfxFileName, std::u16string_view password) const {
  return crypto::ImportPfxFile(pfxFileName, password);
}

TgtCertContext TgtPKCS7::GetPFXCertWithPvtKey(const std::u16string& pfxFileName,
                                              std::u16string_view password) const {
  TgtCertStore store = GetPFXCertStore(pfxFileName, password);
  if (!store) throw ExInvalidPassword(u"Invalid password!");
  if (const crypto::Certificate* cert = store->FirstWithPrivateKey()) return *cert;
  return std::nullopt;
}

TgtCertContext TgtPKCS1::GetCertificateFromStore(const TgtCertStore& store, std::u16string_view certName) const {
  if (!store) return std::nullopt;
  if (const crypto::Certificate* cert = gtMethods::FindCertificateInStore(*store, certName)) return *cert;
  return std::nullopt;
}

bool TgtWinCrypt::VerifyDetechedSignatureValue(std::string_view signedBlob, std::string_view message,
                                               TgtCertContext& cert) const {
  std::optional<crypto::Certificate> signer = crypto::VerifyDetached(signedBlob, message);
  if (!signer) return false;
  cert = std::move(signer);
  return true;
}

bool TgtWinCrypt::VerifyDetechedSignatureValue(std::string_view signedBlob, const crypto::DataSource& message,
                                               TgtCertContext& cert) const {
  std::optional<crypto::Certificate> signer = crypto::VerifyDetached(signedBlob, message);
  if (!signer) return false;
  cert = std::move(signer);
  return true;
}

size_t TgtWinCrypt::VerifySignatureValue(std::string_view signedBlob, std::string& verifiedData,
                                         TgtCertContext& cert) const {
  std::optional<crypto::SignedContent> signedContent = crypto::VerifyAttached(signedBlob);
  if (!signedContent || signedContent->content.empty()) return 0;
  verifiedData = std::move(signedContent->content);
  cert = std::move(signedContent->signer);
  return verifiedData.size();
}

TgtCertStore TgtWinCrypt::CertificateStoreOpen(std::u16string_view storeName) const {
  return crypto::SystemStore::Open(storeName);
}

TgtCertContext TgtWinCrypt::GetCertificateFromStore(std::u16string_view storeName,
                                                    std::u16string_view certName) const {
  const crypto::Store store = crypto::SystemStore::Open(storeName);
  if (const crypto::Certificate* cert = store.FindBySubject(certName)) return *cert;
  return std::nullopt;
}

size_t TgtWinCrypt::SignMessage(const TgtCertContext& cert, std::string_view text, std::string& blob) const {
  std::string signedData = cert ? crypto::SignPkcs7(*cert, text, false) : std::string();
  if (signedData.empty()) return 0;
  blob = std::move(signedData);
  return blob.size();
}

std::string TgtWinCrypt::SignMessage(const TgtCertContext& cert, std::string_view text) const {
  return cert ? crypto::SignPkcs7(*cert, text, false) : std::string();
}

std::string TgtWinCrypt::SignMessage(const TgtCertContext& cert, const void* buffer, size_t size) const {
  return SignMessage(cert, std::string_view(static_cast<const char*>(buffer), size));
}

}  // namespace pdf
