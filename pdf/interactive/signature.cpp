#include "pdf/interactive/signature.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "pdf/core/pd_document.h"
#include "pdf/core/reader.h"
#include "platform/rtl/exceptions.h"

namespace pdf {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Every hex digit of the contents (white space skipped). The placeholder's
// zero filler is decoded too: the blob's own DER length tells where it
// ends, and a blob whose last nibble is 0 keeps its last byte. False for
// another character or an odd count of digits.
bool DecodeHex(std::string_view Hex, std::string& Bytes) {
  Bytes.clear();
  Bytes.reserve(Hex.size() / 2);
  int high = -1;
  for (char c : Hex) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0') continue;
    const int v = HexValue(c);
    if (v < 0) return false;
    if (high < 0) {
      high = v;
    } else {
      Bytes.push_back(static_cast<char>(high << 4 | v));
      high = -1;
    }
  }
  return high < 0;
}

int64_t Seconds(crypto::TimePoint t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

// A name "of reported length 1 or less" in the system's terms counts its
// terminating zero: only an empty name is absent.
bool Present(const std::u16string& Name) { return Name.size() + 1 > 1; }

}  // namespace

const char* SubfilterName(TgtSigSubfilter Value) {
  switch (Value) {
    case sfX509RsaSha1:
      return "adbe.x509.rsa_sha1";
    case sfPkcs7Detached:
      return "adbe.pkcs7.detached";
    case sfPkcs7Sha1:
      return "adbe.pkcs7.sha1";
  }
  return "";
}

bool SubfilterFromName(std::string_view Name, TgtSigSubfilter& Value) {
  for (TgtSigSubfilter s : {sfX509RsaSha1, sfPkcs7Detached, sfPkcs7Sha1})
    if (Name == SubfilterName(s)) {
      Value = s;
      return true;
    }
  return false;
}

// ---- TgtSigCertificate -------------------------------------------------------

std::u16string TgtSigCertificate::Signer() {
  if (!FSigner.empty() || !FCertContext) return FSigner;
  const std::u16string display = FCertContext->SimpleDisplayName();
  if (!Present(display)) return FSigner;
  FSigner = display;
  const std::u16string email = FCertContext->EmailName();
  // Greater, not merely different: an e-mail that sorts first is left out.
  if (Present(email) && email > display) FSigner += u" <" + email + u">";
  return FSigner;
}

std::u16string TgtSigCertificate::Subject() {
  if (FSubject.empty() && FCertContext) FSubject = FCertContext->SubjectX500();
  return FSubject;
}

std::u16string TgtSigCertificate::Issuer() {
  if (FIssuer.empty() && FCertContext) FIssuer = FCertContext->IssuerX500();
  return FIssuer;
}

rtl::TDateTime TgtSigCertificate::ValidFrom() {
  if (FCertContext) {
    try {
      FNotBeforeDate = rtl::UnixTimeToLocalDateTime(Seconds(FCertContext->NotBefore()));
    } catch (const rtl::Exception&) {
    }
  }
  return FNotBeforeDate;
}

rtl::TDateTime TgtSigCertificate::ValidTill() {
  if (FCertContext) {
    try {
      FNotAfterDate = rtl::UnixTimeToLocalDateTime(Seconds(FCertContext->NotAfter()));
    } catch (const rtl::Exception&) {
    }
  }
  return FNotAfterDate;
}

bool TgtSigCertificate::IsExpired() const {
  return FCertContext && FCertContext->VerifyTimeValidity(std::chrono::system_clock::now()) != 0;
}

void TgtSigCertificate::SetCertContext(TgtCertContext Value) {
  FCertContext = std::move(Value);
  FSigner.clear();
  FSubject.clear();
  FIssuer.clear();
}

// ---- TgtPDSignature ------------------------------------------------------------

TgtPDSignature::TgtPDSignature() { SetDefaults(); }

TgtPDSignature::TgtPDSignature(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement,
                               TgtPDBaseObject* ABaseObject)
    : FDoc(AParentDoc) {
  FParentDoc = AParentDoc;
  FParentElement = AParentElement;
  FBaseObject = ABaseObject;
  SetDefaults();
}

TgtPDSignature::TgtPDSignature(const std::u16string& AAuthorName, const std::u16string& AReason,
                               const std::u16string& ALocation, const std::u16string& AContactInfo, bool ACertifyDoc)
    : FAuthor(AAuthorName),
      FContactInfo(AContactInfo),
      FLocation(ALocation),
      FReason(AReason),
      FCertifyDocument(ACertifyDoc) {}

void TgtPDSignature::SetDefaults() {
  FFilter = "Adobe.PPKLite";
  FSubfilter = sfPkcs7Sha1;
  FCertificateMode = gtcmPFXFile;
  FCerificationLevel = clFillFormFields;
  FSigDispOptions = TgtSigDisplayOptions::All();
}

void TgtPDSignature::GetByteOffset(int32_t& Offset1, int32_t& Offset2, int32_t& Offset3, int32_t& Offset4) const {
  Offset1 = FOffset1;
  Offset2 = FOffset2;
  Offset3 = FOffset3;
  Offset4 = FOffset4;
}

void TgtPDSignature::SetByteOffset(int32_t Offset1, int32_t Offset2, int32_t Offset3, int32_t Offset4) {
  FOffset1 = Offset1;
  FOffset2 = Offset2;
  FOffset3 = Offset3;
  FOffset4 = Offset4;
}

rtl::Stream* TgtPDSignature::SourceStream() const {
  if (!FDoc || !FDoc->BaseDoc() || !FDoc->BaseDoc()->GetReader()) return nullptr;
  return FDoc->BaseDoc()->GetReader()->GetFileStream();
}

bool TgtPDSignature::RangesFit(rtl::Stream& Source) const {
  if (FOffset1 < 0 || FOffset2 < 0 || FOffset3 < 0 || FOffset4 < 0) return false;
  const int64_t size = Source.Size();
  return int64_t{FOffset1} + FOffset2 <= size && int64_t{FOffset3} + FOffset4 <= size;
}

crypto::DataSource TgtPDSignature::RangeReader(rtl::Stream& Source, int64_t& Range, int64_t& Done) const {
  const std::array<int64_t, 2> start = {FOffset1, FOffset3}, length = {FOffset2, FOffset4};
  return [&Source, &Range, &Done, start, length](char* buffer, size_t size) -> int64_t {
    while (Range < 2 && Done >= length[Range]) {
      ++Range;
      Done = 0;
    }
    if (Range >= 2) return 0;
    const int64_t want = std::min<int64_t>(static_cast<int64_t>(size), length[Range] - Done);
    try {
      Source.SetPosition(start[Range] + Done);
      const int64_t got = Source.Read(buffer, want);
      if (got <= 0) return -1;  // the file ended inside a range
      Done += got;
      return got;
    } catch (const std::exception&) {
      return -1;
    }
  };
}

void TgtPDSignature::Validate() {
  FIsValid = false;
  if (FSubfilter == sfX509RsaSha1 || FSignatureContents.empty()) return;
  std::string blob;
  if (!DecodeHex(FSignatureContents, blob) || blob.empty()) return;
  FCertificate->SetContentString(blob);
  rtl::Stream* source = SourceStream();
  if (!source) return;
  int64_t keep = 0;
  try {
    keep = source->Position();
    if (!RangesFit(*source)) return;
  } catch (const std::exception&) {
    return;
  }
  int64_t range = 0, done = 0;
  const crypto::DataSource ranges = RangeReader(*source, range, done);
  TgtWinCrypt crypt;
  TgtCertContext signer;
  if (FSubfilter == sfPkcs7Detached) {
    FIsValid = crypt.VerifyDetechedSignatureValue(blob, ranges, signer);
  } else {
    std::string content;
    crypt.VerifySignatureValue(blob, content, signer);
    // The content must be the whole 20-byte digest: comparing only as many
    // bytes as it holds would let a one-byte content pass one time in 256.
    if (content.size() == 20) {
      std::string digest;
      TgtPKCS7().ComputeHash(ranges, digest);
      FIsValid = digest == content;
    }
  }
  FCertificate->SetCertContext(std::move(signer));
  try {
    source->SetPosition(keep);
  } catch (const std::exception&) {
  }
}

// ---- TgtPDSignatures -----------------------------------------------------------

TgtPDSignature* TgtPDSignatures::GetItem(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FItems[static_cast<size_t>(Index)];
}

}  // namespace pdf
