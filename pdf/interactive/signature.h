#pragma once
// The signature value of a signature field: the settings a field is signed
// with, the values read back from a signed file's /V dictionary, and the
// check of its PKCS#7 signature against the signed bytes of the file the
// document was read from, with the signer's certificate. "Valid" means the
// signature matches the bytes: neither the chain nor revocation is checked;
// IsExpired is the only time test.
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include "pdf/core/element.h"
#include "pdf/core/signature.h"
#include "pdf/filters/security/pkcs7.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/streams.h"

namespace pdf {

class TgtPDDocument;

enum TgtSigSubfilter : uint8_t { sfX509RsaSha1, sfPkcs7Detached, sfPkcs7Sha1 };
enum TgtSigDisplayOption : uint8_t { sdoReason, sdoName, sdoDate, sdoLogo, sdoLabels, sdoLocation };
enum TgtSigPropertyValueSource : uint8_t { pvsSignature, pvsCertificate, pvsDerived };

struct TgtSigDisplayOptions {
  uint8_t Bits = 0;
  static TgtSigDisplayOptions All() { return {63}; }
  bool Contains(TgtSigDisplayOption o) const { return (Bits >> o) & 1u; }
  void Include(TgtSigDisplayOption o) { Bits = static_cast<uint8_t>(Bits | (1u << o)); }
  bool operator==(const TgtSigDisplayOptions&) const = default;
};

// The /SubFilter name of each kind, and the kind of a name (false for a
// name of none).
const char* SubfilterName(TgtSigSubfilter Value);
bool SubfilterFromName(std::string_view Name, TgtSigSubfilter& Value);

// The signer's certificate as a verification found it. Every read gives an
// empty text, 0 or false while there is no certificate.
class TgtSigCertificate {
 public:
  // The display name; " <" e-mail ">" appended when the certificate has an
  // e-mail name that compares greater (ordinal, case-sensitive) than the
  // display name. Computed once, while the cached text is empty.
  std::u16string Signer();
  // X.500 texts of the names, computed once.
  std::u16string Subject();
  std::u16string Issuer();
  // NotBefore / NotAfter as local date-times; without a certificate the
  // stored value.
  rtl::TDateTime ValidFrom();
  rtl::TDateTime ValidTill();
  // The current time lies outside the validity period.
  bool IsExpired() const;

  const TgtCertContext& CertContext() const { return FCertContext; }
  // Also forgets the cached texts.
  void SetCertContext(TgtCertContext Value);
  // The decoded signature blob.
  const std::string& ContentString() const { return FContentString; }
  void SetContentString(std::string Value) { FContentString = std::move(Value); }

 private:
  TgtCertContext FCertContext;
  std::u16string FSigner, FSubject, FIssuer;
  std::string FContentString;
  rtl::TDateTime FNotBeforeDate = 0, FNotAfterDate = 0;
};

class TgtPDSignature : public TgtPDElement {
 public:
  // Handler "Adobe.PPKLite", SubFilter sfPkcs7Sha1, certificate from a PFX
  // file, CertLevel clFillFormFields, every display option.
  TgtPDSignature();
  // The three references (all stay their owners'), then the same defaults.
  TgtPDSignature(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject);
  // The five values; everything else empty or zero (no handler, SubFilter
  // sfX509RsaSha1, CertLevel clNoChange, no display options).
  TgtPDSignature(const std::u16string& AAuthorName, const std::u16string& AReason, const std::u16string& ALocation,
                 const std::u16string& AContactInfo, bool ACertifyDoc);

  const std::u16string& Author() const { return FAuthor; }
  void SetAuthor(const std::u16string& Value) { FAuthor = Value; }
  const std::u16string& ContactInfo() const { return FContactInfo; }
  void SetContactInfo(const std::u16string& Value) { FContactInfo = Value; }
  const std::u16string& Location() const { return FLocation; }
  void SetLocation(const std::u16string& Value) { FLocation = Value; }
  const std::u16string& Reason() const { return FReason; }
  void SetReason(const std::u16string& Value) { FReason = Value; }
  const std::u16string& Name() const { return FName; }
  void SetName(const std::u16string& Value) { FName = Value; }
  bool CertifyDocument() const { return FCertifyDocument; }
  void SetCertifyDocument(bool Value) { FCertifyDocument = Value; }
  // The /Filter name.
  const std::string& Handler() const { return FFilter; }
  void SetHandler(const std::string& Value) { FFilter = Value; }
  TgtSigSubfilter SubFilter() const { return FSubfilter; }
  void SetSubFilter(TgtSigSubfilter Value) { FSubfilter = Value; }
  TgtSigCertLevel CertLevel() const { return FCerificationLevel; }
  void SetCertLevel(TgtSigCertLevel Value) { FCerificationLevel = Value; }
  TgtPDSignatureCertificateMode CertificateMode() const { return FCertificateMode; }
  void SetCertificateMode(TgtPDSignatureCertificateMode Value) { FCertificateMode = Value; }
  // 8-bit text.
  const std::string& PFXPassword() const { return FPFXPassword; }
  void SetPFXPassword(const std::string& Value) { FPFXPassword = Value; }
  const std::u16string& PFXFileName() const { return FPFXFileName; }
  void SetPFXFileName(const std::u16string& Value) { FPFXFileName = Value; }
  const std::u16string& CertificateStorageName() const { return FCertificateStorageName; }
  void SetCertificateStorageName(const std::u16string& Value) { FCertificateStorageName = Value; }
  const std::u16string& CertificateName() const { return FCertificateName; }
  void SetCertificateName(const std::u16string& Value) { FCertificateName = Value; }
  // The signing time; 0 for none.
  rtl::TDateTime DateTime() const { return FDateTime; }
  void SetDateTime(rtl::TDateTime Value) { FDateTime = Value; }
  // The four /ByteRange numbers: start and length of the first signed
  // range, start and length of the second.
  void GetByteOffset(int32_t& Offset1, int32_t& Offset2, int32_t& Offset3, int32_t& Offset4) const;
  void SetByteOffset(int32_t Offset1, int32_t Offset2, int32_t Offset3, int32_t Offset4);
  TgtSigDisplayOptions SigDispOptions() const { return FSigDispOptions; }
  void SetSigDispOptions(TgtSigDisplayOptions Value) { FSigDispOptions = Value; }
  // /Contents as hex digits.
  const std::string& Contents() const { return FSignatureContents; }
  void SetContents(const std::string& Value) { FSignatureContents = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  bool IsValid() const { return FIsValid; }
  TgtSigCertificate& Certificate() { return *FCertificate; }

  // Checks the signature in Contents against the byte ranges of the file the
  // document was read from; the result is IsValid, the signer goes into
  // Certificate. Never raises for bad input: an unsupported sub-filter,
  // empty or damaged contents, ranges that are short, negative or reach
  // beyond the file, a failed verification or a digest mismatch all give
  // false. The ranges are hashed as they are read.
  void Validate();

 private:
  void SetDefaults();
  rtl::Stream* SourceStream() const;
  // Hands out the two ranges of the source in pieces (RangesFit first);
  // Range and Done keep its place.
  crypto::DataSource RangeReader(rtl::Stream& Source, int64_t& Range, int64_t& Done) const;
  bool RangesFit(rtl::Stream& Source) const;

  TgtPDDocument* FDoc = nullptr;
  std::u16string FAuthor, FContactInfo, FLocation, FReason, FName;
  bool FCertifyDocument = false;
  std::string FFilter;
  TgtSigSubfilter FSubfilter = sfX509RsaSha1;
  TgtSigCertLevel FCerificationLevel = clNoChange;
  TgtPDSignatureCertificateMode FCertificateMode = gtcmPFXFile;
  std::string FPFXPassword;
  std::u16string FPFXFileName;
  std::u16string FCertificateStorageName, FCertificateName;
  rtl::TDateTime FDateTime = 0;
  int32_t FOffset1 = 0, FOffset2 = 0, FOffset3 = 0, FOffset4 = 0;
  TgtSigDisplayOptions FSigDispOptions;
  std::string FSignatureContents;
  bool FVisible = false;
  bool FIsValid = false;
  TgtSigPropertyValueSource FPropertyValueSource = pvsSignature;
  std::unique_ptr<TgtSigCertificate> FCertificate = std::make_unique<TgtSigCertificate>();
};

// The document's signature objects; it owns none (they belong to their
// fields).
class TgtPDSignatures {
 public:
  void Add(TgtPDSignature* Value) { FItems.push_back(Value); }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // nullptr outside 0 .. Count - 1.
  TgtPDSignature* GetItem(int32_t Index) const;
  void Clear() { FItems.clear(); }

 private:
  std::vector<TgtPDSignature*> FItems;
};

}  // namespace pdf
