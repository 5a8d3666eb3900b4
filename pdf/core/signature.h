#pragma once
// The signing parameters of a document's next save. The form-field layer
// fills them when it adds a signature field; the writer reads them when it
// fills the signature placeholder and signs the file.
#include <string>

namespace pdf {

enum TgtPDSignatureCertificateMode { gtcmPFXFile, gtcmCertStore };
enum TgtSigCertLevel { clNoChange, clFillFormFields, clInsertAnnots };

struct TgtSignature {
  // Placed as literal strings (escaped) in the signature dictionary; each
  // only when not empty.
  std::string Author, ContactInfo, Location, Reason;
  // The names /Filter and /SubFilter; Subfilter is one of
  // "adbe.x509.rsa_sha1", "adbe.pkcs7.detached", "adbe.pkcs7.sha1" (only
  // the last two are signed, both as "adbe.pkcs7.detached" with SHA-256).
  std::string Filter;
  // The PFX file (a UTF-8 path) and its password (system code page).
  std::string PFXFileName, PFXPassword;
  TgtPDSignatureCertificateMode CertificateMode = gtcmPFXFile;
  // The user's certificate store and the certificate's "subject [SERIAL]"
  // name in it.
  std::u16string CertificateStorageName, CertificateName;
  std::string Subfilter;
  TgtSigCertLevel CerificationLevel = clNoChange;  // not used by the writer
  // Days since 1899-12-30; 0 writes no /M.
  double DateTime = 0;
  bool Visible = false;
};

}  // namespace pdf
