#pragma once
// SHA-1 and PKCS#7 signed-data messages: signing with a certificate that has
// its private key, and checking a message's signature. Nothing here throws:
// failures give empty results.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/crypto/certificate.h"

namespace crypto {

// The 20-byte SHA-1 digest.
std::string Sha1(std::string_view bytes);

// Data handed out in pieces, so that large inputs are hashed as they are
// read and never held whole: up to `size` bytes into `buffer`, answering
// the count, 0 at the end, or a negative count when reading fails.
using DataSource = std::function<int64_t(char* buffer, size_t size)>;

// The digest of everything the source gives; "" when reading fails.
std::string Sha1(const DataSource& data);

// The digest a signed-data message is made with. SHA-1 is broken for
// signatures: it stays only for the writers whose format names it.
enum class Digest { Sha1, Sha256 };

// A DER-encoded PKCS#7 signed-data message over the data: content type data
// (carried in the message unless detached), the digest, the signature
// algorithm sha256WithRSAEncryption (sha1WithRSAEncryption for SHA-1)
// without parameters, no signed attributes, the signer's certificate as the
// only certificate, no CRLs. "" when the certificate has no private key or
// its key is no RSA key.
std::string SignPkcs7(const Certificate& signer, std::string_view data, bool detached,
                      Digest digest = Digest::Sha256);

// Checks the first signer's signature of a signed-data message (PKCS#7 or
// CMS; any digest, signed attributes or not) against the data: the signature
// only, neither the certificate chain nor revocation. The signer's
// certificate must be in the message. Bytes after the message are ignored.
// Detached: the given data are the signed content (even when the message
// carries content of its own). Gives the signer when the signature holds.
std::optional<Certificate> VerifyDetached(std::string_view blob, std::string_view data);
// The same over data read piece by piece; a source that fails to read never
// verifies.
std::optional<Certificate> VerifyDetached(std::string_view blob, const DataSource& data);

struct SignedContent {
  std::string content;
  Certificate signer;
};
// The same over the content carried in the message; none when the message
// carries no content or the signature does not hold.
std::optional<SignedContent> VerifyAttached(std::string_view blob);

}  // namespace crypto
