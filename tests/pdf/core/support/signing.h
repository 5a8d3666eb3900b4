#pragma once
// Signed saves in the tests: a self-signed RSA certificate and its PFX made
// with OpenSSL's API, the signature placeholder the form-field layer adds
// (a /FT /Sig field in /AcroForm /Fields whose /V is the "Dodidevi"
// dictionary, and its widget in page 1's /Annots), and the judges of a
// signed file: its byte range, openssl cms and pdfsig.
#include <cstdint>
#include <filesystem>
#include <string>

namespace pdf {
class TgtPDBaseDoc;
}

namespace signtest {

namespace fs = std::filesystem;

// A PFX file holding one self-signed certificate (CN "Quirelle Test
// Signer", serial 0x1234) and, with WithKey, its 2048-bit RSA key. A
// comment of CommentBytes bytes in the certificate makes it (and every
// signature carrying it) that much larger. The key is made once per process.
fs::path MakePfx(const std::string& name, const std::string& password, bool withKey = true,
                 size_t commentBytes = 0);

struct Placement {
  bool inFields = true;  // listed in /AcroForm /Fields (else only in /Annots)
};
// Adds the placeholder, the field and its widget to the opened document as
// the form-field layer does, and stores the placeholder's number in the
// document. Returns that number.
int32_t AddPlaceholder(pdf::TgtPDBaseDoc& doc, const std::string& fieldName, Placement where = {});

// The last signature of a signed file, found through its last /ByteRange.
struct Signed {
  bool ok = false;       // the byte range is [0 L1 S2 L2] around "<" 15000 hex digits ">" to the file's end
  std::string why;       // what is wrong when not ok
  std::string ranges;    // the signed bytes
  std::string blob;      // the signature, its padding zeros dropped
};
Signed LastSignature(const std::string& file);

// `openssl cms -verify -noverify` over the blob: for a detached blob
// against the ranges; otherwise the content it carries must be the SHA-1 of
// the ranges.
bool OpensslVerifies(const Signed& s, bool detached);
// `openssl cms -cmsout -print` of the blob.
std::string OpensslPrint(const Signed& s);
// How many signatures `pdfsig -nocert` lists, and how many it finds valid.
struct PdfsigCount {
  int listed = 0, valid = 0;
  std::string output;
};
PdfsigCount Pdfsig(const fs::path& file);

}  // namespace signtest
