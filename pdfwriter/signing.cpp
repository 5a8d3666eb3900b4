#include "pdfwriter/signing.h"

#include "platform/crypto/pkcs7.h"
#include "platform/rtl/exceptions.h"

namespace pdfwriter {

std::optional<crypto::Store> TgtPKCS7::GetPFXCertStore(const std::u16string& pfxFileName,
                                                       std::u16string_view password) {
  return crypto::ImportPfxFile(pfxFileName, password);
}

std::optional<crypto::Certificate> TgtPKCS7::GetPFXCertWithPvtKey(const std::u16string& pfxFileName,
                                                                  std::u16string_view password) {
  std::optional<crypto::Store> store = GetPFXCertStore(pfxFileName, password);
  if (!store) throw rtl::Exception(u"Invalid Password");
  if (const crypto::Certificate* cert = store->FirstWithPrivateKey()) return *cert;
  return std::nullopt;
}

std::string TgtPKCS7::ComputeHash(std::string_view message) {
  std::string digest = crypto::Sha1(message);
  return digest.size() == 20 ? digest : std::string();
}

std::string TgtPKCS7::SignMessage(const std::optional<crypto::Certificate>& cert, std::string_view message,
                                  bool detached) {
  return cert ? crypto::SignPkcs7(*cert, message, detached, crypto::Digest::Sha1) : std::string();
}

std::u16string TgtPKCS7::GetCertificateName(const crypto::Certificate& cert) {
  std::u16string name = cert.SimpleDisplayName();
  if (name.size() > 255) name.resize(255);
  return name;
}

}  // namespace pdfwriter
