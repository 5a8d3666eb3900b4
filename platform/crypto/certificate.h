#pragma once
// An X.509 certificate, with its private key when one came with it (from a
// PFX file). Copies share the certificate and the key; the key lives in
// memory only and is freed with the last copy.
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace crypto {

using TimePoint = std::chrono::system_clock::time_point;

class Certificate {
 public:
  struct Impl;  // OpenSSL objects; see platform/crypto/internal.h
  explicit Certificate(std::shared_ptr<const Impl> impl);

  // The subject's first common name, else its first organizational unit,
  // else its first organization, else its emailAddress, else the first
  // e-mail address of the subject alternative names, else the value of the
  // subject's first attribute; "" for an empty subject.
  std::u16string SimpleDisplayName() const;
  // The first e-mail address of the subject alternative names, else the
  // subject's emailAddress attribute, else "".
  std::u16string EmailName() const;
  // The names as X.500 texts, e.g. "C=DE, S=Bayern, O=\"Acme, Inc.\", CN=Jo"
  // (see NameText).
  std::u16string SubjectX500() const;
  std::u16string IssuerX500() const;
  // The serial number's bytes, least significant first (the order of
  // CryptoAPI's serial blob, so bracketed serials written for it still
  // match): the reverse of what `openssl x509 -serial` prints, including
  // the leading zero byte of the DER integer when it has one.
  std::string SerialBytes() const;
  TimePoint NotBefore() const;
  TimePoint NotAfter() const;
  // -1 when now lies before NotBefore, 1 when after NotAfter, else 0 (both
  // bounds belong to the period).
  int VerifyTimeValidity(TimePoint now) const;
  bool HasPrivateKey() const;
  // The DER encoding of the certificate.
  std::string Der() const;

  const Impl& Internal() const { return *impl_; }

 private:
  std::shared_ptr<const Impl> impl_;
};

enum class NameStyle {
  X500,    // "CN=Jo, O=Acme": keys CN, O, OU, C, S, L, E, STREET, T, G, I,
           // SN, DC, SERIALNUMBER, else "OID.<dotted oid>"
  Simple,  // "Jo, Acme": the values only
};

// A DER-encoded X.500 name as text: the RDNs in their encoded order joined by
// ", ", the values of a multi-valued RDN by " + ". A value is put in double
// quotes (with inner quotes doubled) when it starts or ends with white space
// or holds one of , + = " < > # ; or a line feed. A value that is no string
// is "#" and the hex digits of its bytes. "" when the bytes are no name.
std::u16string NameText(std::string_view derName, NameStyle style = NameStyle::X500);

}  // namespace crypto
