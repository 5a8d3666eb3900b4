#pragma once
// PKCS#7 signatures of PDF files ("adbe.pkcs7.detached", "adbe.pkcs7.sha1"):
// the signer taken from a PFX file or from a certificate store, and the
// checks of a signature blob. The cryptography is platform/crypto's; these
// classes add the choice of certificate and the error texts. Byte results
// are 8-bit text, one character a byte. The handles are values: closing one
// only empties it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/crypto/certificate.h"
#include "platform/crypto/pkcs7.h"
#include "platform/crypto/store.h"

namespace pdf {

using TgtCertContext = std::optional<crypto::Certificate>;
using TgtCertStore = std::optional<crypto::Store>;

// Operations both signers share.
class TgtSignerBase {
 public:
  // The subject's simple display name, at most 255 characters.
  std::u16string GetCertificateName(const TgtCertContext& cert) const;
  // The user's certificate store of that name (an unknown name opens an
  // empty one).
  TgtCertStore OpenCertificateStorage(std::u16string_view storeName) const;
  // The 20-byte SHA-1 digest into hash; hash is left as it was on failure.
  void ComputeHash(std::string_view message, std::string& hash) const;
  // The same over a message read piece by piece (hash also unchanged when
  // reading fails).
  void ComputeHash(const crypto::DataSource& message, std::string& hash) const;
  // The DER-encoded signed-data message over the bytes: detached with a
  // SHA-256 digest, or with the bytes as its content with SHA-1 (the
  // "adbe.pkcs7.sha1" form, which the save no longer makes); "" when
  // signing fails (no certificate, no key).
  std::string SignMessage(const TgtCertContext& cert, std::string_view message, bool detached) const;
  void CloseCertificateStorage(TgtCertStore& store) const { store.reset(); }
  void CloseCertificate(TgtCertContext& cert) const { cert.reset(); }
};

// The signer of a PFX file.
class TgtPKCS7 : public TgtSignerBase {
 public:
  // The certificates of the file; none for a missing or unreadable file,
  // bytes that are no PFX, or a wrong password.
  TgtCertStore GetPFXCertStore(const std::u16string& pfxFileName, std::u16string_view password) const;
  // The first certificate of the file that has its private key; none when
  // none has. Raises ExInvalidPassword "Invalid password!" when the file
  // gives no store.
  TgtCertContext GetPFXCertWithPvtKey(const std::u16string& pfxFileName, std::u16string_view password) const;
};

// The signer of a certificate store.
class TgtPKCS1 : public TgtSignerBase {
 public:
  // The certificate named "subject text [SERIAL]"; none when the store is
  // missing or holds no such certificate.
  TgtCertContext GetCertificateFromStore(const TgtCertStore& store, std::u16string_view certName) const;
};

// Signature checks (and the signing of the verifier's own callers).
class TgtWinCrypt {
 public:
  // True, with the signer's certificate in cert, when the blob's signature
  // holds for the message bytes.
  bool VerifyDetechedSignatureValue(std::string_view signedBlob, std::string_view message,
                                    TgtCertContext& cert) const;
  // The same over a message read piece by piece.
  bool VerifyDetechedSignatureValue(std::string_view signedBlob, const crypto::DataSource& message,
                                    TgtCertContext& cert) const;
  // The content carried in the blob into verifiedData, with the signer in
  // cert, answering its size; 0 (and both untouched) when the signature does
  // not hold or the blob carries no content.
  size_t VerifySignatureValue(std::string_view signedBlob, std::string& verifiedData, TgtCertContext& cert) const;
  TgtCertStore CertificateStoreOpen(std::u16string_view storeName) const;
  // The first certificate of the named store whose subject contains the name.
  TgtCertContext GetCertificateFromStore(std::u16string_view storeName, std::u16string_view certName) const;
  void FreeCertificateContext(TgtCertContext& cert) const { cert.reset(); }
  // The message over the bytes, with the bytes as its content: the blob in
  // blob and its size answered (0 on failure), or the blob answered.
  size_t SignMessage(const TgtCertContext& cert, std::string_view text, std::string& blob) const;
  std::string SignMessage(const TgtCertContext& cert, std::string_view text) const;
  std::string SignMessage(const TgtCertContext& cert, const void* buffer, size_t size) const;
};

}  // namespace pdf
