#pragma once
// The certificate work of a signed generated file: the signer of a PFX file,
// the SHA-1 digest of the signed bytes and the PKCS#7 message around it.
// platform/crypto does the cryptography; keys stay in memory only.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/crypto/certificate.h"
#include "platform/crypto/store.h"

namespace pdfwriter {

class TgtPKCS7 {
 public:
  // The certificates of the file; none for a missing or unreadable file,
  // other bytes or a wrong password.
  static std::optional<crypto::Store> GetPFXCertStore(const std::u16string& pfxFileName,
                                                      std::u16string_view password);
  // The first certificate of the file that has its private key, or none.
  // Raises "Invalid Password" when the file gives no store.
  static std::optional<crypto::Certificate> GetPFXCertWithPvtKey(const std::u16string& pfxFileName,
                                                                 std::u16string_view password);
  // The 20-byte SHA-1 digest; "" on failure.
  static std::string ComputeHash(std::string_view message);
  // The DER signed-data message (sha1WithRSAEncryption, the signer's
  // certificate, no attributes), the message enclosed unless detached; ""
  // without a certificate or when signing fails.
  static std::string SignMessage(const std::optional<crypto::Certificate>& cert, std::string_view message,
                                 bool detached);
  // The simple display name, at most 255 characters.
  static std::u16string GetCertificateName(const crypto::Certificate& cert);
};

// What the engine holds while it signs.
class TgtDigitalIntf {
 public:
  std::unique_ptr<TgtPKCS7> PKCS7;
  std::optional<crypto::Certificate> CertContext;
};

}  // namespace pdfwriter
