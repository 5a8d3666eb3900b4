#include "tests/pdf/core/support/signing.h"

#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/sha.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "pdf/core/base_doc.h"
#include "pdf/core/containers.h"
#include "pdf/core/xref.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace signtest {

namespace {

using namespace pdf;

EVP_PKEY* Key() {
  static EVP_PKEY* key = EVP_RSA_gen(2048);  // kept for the process
  if (!key) throw std::runtime_error("RSA key generation failed");
  return key;
}

std::string Der(X509* cert, EVP_PKEY* key, const std::string& password) {
  STACK_OF(X509)* none = nullptr;
  PKCS12* p12 = PKCS12_create(password.c_str(), "signer", key, cert, none, 0, 0, 0, 0, 0);
  if (!p12) throw std::runtime_error("PKCS12_create failed");
  unsigned char* der = nullptr;
  const int n = i2d_PKCS12(p12, &der);
  PKCS12_free(p12);
  if (n <= 0) throw std::runtime_error("i2d_PKCS12 failed");
  std::string out(reinterpret_cast<char*>(der), static_cast<size_t>(n));
  OPENSSL_free(der);
  return out;
}

TgtPDDictionary* DictAt(TgtPDBaseObject* o) { return o && o->IsDict() ? static_cast<TgtPDDictionary*>(o) : nullptr; }
TgtPDArray* ArrayAt(TgtPDBaseObject* o) { return o && o->IsArray() ? static_cast<TgtPDArray*>(o) : nullptr; }

std::string Unhex(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return out;
}

// A DER blob without the zeros that pad it to the reserved length: its
// outer length says where it ends.
std::string Trimmed(const std::string& blob) {
  if (blob.size() < 2 || static_cast<unsigned char>(blob[0]) != 0x30) return blob;
  const auto b = [&](size_t i) { return static_cast<unsigned char>(blob[i]); };
  size_t len = b(1), head = 2;
  if (len & 0x80) {
    const size_t n = len & 0x7F;
    len = 0;
    for (size_t i = 0; i < n && 2 + i < blob.size(); ++i) len = len << 8 | b(2 + i);
    head = 2 + n;
  }
  return head + len <= blob.size() ? blob.substr(0, head + len) : blob;
}

}  // namespace

fs::path MakePfx(const std::string& name, const std::string& password, bool withKey, size_t commentBytes) {
  EVP_PKEY* key = Key();
  X509* cert = X509_new();
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 0x1234);
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 30L * 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* subject = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Quirelle Test Signer"),
                             -1, -1, 0);
  X509_set_issuer_name(cert, subject);
  if (commentBytes > 0) {
    ASN1_IA5STRING* comment = ASN1_IA5STRING_new();
    const std::string text(commentBytes, 'x');
    ASN1_STRING_set(comment, text.data(), static_cast<int>(text.size()));
    X509_add1_ext_i2d(cert, NID_netscape_comment, comment, 0, 0);
    ASN1_IA5STRING_free(comment);
  }
  X509_sign(cert, key, EVP_sha256());
  const std::string der = Der(cert, withKey ? key : nullptr, password);
  X509_free(cert);
  const fs::path path = testsupport::TempDir() / name;
  testsupport::WriteFile(path, der);
  return path;
}

int32_t AddPlaceholder(TgtPDBaseDoc& doc, const std::string& fieldName, Placement where) {
  TgtPDXRef* xref = doc.GetReader()->GetXRef();
  const auto next = [&] {
    const int32_t n = xref->GetLastObjectNumber() + 1;
    xref->SetLastObjectNumber(n);
    return n;
  };
  TgtPDDictionary* root = doc.GetDocRoot();
  TgtPDArray* kids = ArrayAt(DictAt(root->LookUp("Pages"))->LookUp("Kids"));
  TgtPDDictionary* page = DictAt(kids->Get(0));

  const int32_t sigNum = next();
  auto placeholder = std::make_unique<TgtPDDictionary>(sigNum, 0, &doc);
  placeholder->Add("Dodidevi", std::make_unique<TgtPDName>(std::string(15500, ' ')));
  doc.AddToCollection(std::move(placeholder));
  doc.SetSignatureObjNum(sigNum);

  const int32_t fieldNum = next();
  auto field = std::make_unique<TgtPDDictionary>(fieldNum, 0, &doc);
  field->Add("Type", std::make_unique<TgtPDName>("Annot"));
  field->Add("Subtype", std::make_unique<TgtPDName>("Widget"));
  field->Add("FT", std::make_unique<TgtPDName>("Sig"));
  field->Add("T", std::make_unique<TgtPDString>(fieldName, false));
  field->Add("F", std::make_unique<TgtPDInteger>(132));
  auto rect = std::make_unique<TgtPDArray>(&doc);
  for (int i = 0; i < 4; ++i) rect->Add(std::make_unique<TgtPDInteger>(0));
  field->Add("Rect", std::move(rect));
  field->Add("P", std::make_unique<TgtPDIndirectRef>(page->GetObjNumber(), 0));
  field->Add("V", std::make_unique<TgtPDIndirectRef>(sigNum, 0));
  doc.AddToCollection(std::move(field));

  if (where.inFields) {
    TgtPDDictionary* form = DictAt(root->LookUp("AcroForm"));
    if (!form) {
      auto created = std::make_unique<TgtPDDictionary>(&doc);
      created->Add("Fields", std::make_unique<TgtPDArray>(&doc));
      root->SetKeyValue("AcroForm", std::move(created));
      form = DictAt(root->LookUp("AcroForm"));
    }
    TgtPDArray* fields = ArrayAt(form->LookUp("Fields"));
    if (!fields) {
      form->SetKeyValue("Fields", std::make_unique<TgtPDArray>(&doc));
      fields = ArrayAt(form->LookUp("Fields"));
    }
    fields->Add(std::make_unique<TgtPDIndirectRef>(fieldNum, 0));
    form->SetKeyValue("SigFlags", std::make_unique<TgtPDInteger>(3));
    fields->SetIsChanged(true);
    form->SetIsChanged(true);
  }
  TgtPDArray* annots = ArrayAt(page->LookUp("Annots"));
  if (!annots) {
    page->SetKeyValue("Annots", std::make_unique<TgtPDArray>(&doc));
    annots = ArrayAt(page->LookUp("Annots"));
  }
  annots->Add(std::make_unique<TgtPDIndirectRef>(fieldNum, 0));
  annots->SetIsChanged(true);
  page->SetIsChanged(true);
  root->SetIsChanged(true);
  return sigNum;
}

Signed LastSignature(const std::string& file) {
  Signed s;
  const size_t at = file.rfind("/ByteRange [");
  if (at == std::string::npos) {
    s.why = "no /ByteRange";
    return s;
  }
  long long v[4] = {};
  if (std::sscanf(file.c_str() + at, "/ByteRange [%lld %lld %lld %lld]", &v[0], &v[1], &v[2], &v[3]) != 4) {
    s.why = "unreadable /ByteRange";
    return s;
  }
  const long long size = static_cast<long long>(file.size());
  if (v[0] != 0 || v[2] - v[1] != 15002 || v[2] + v[3] != size || v[2] > size) {
    s.why = "/ByteRange [" + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]) + " " +
            std::to_string(v[3]) + "] in a file of " + std::to_string(size) + " bytes";
    return s;
  }
  const std::string hole = file.substr(static_cast<size_t>(v[1]), 15002);
  if (hole.front() != '<' || hole.back() != '>' ||
      hole.find_first_not_of("0123456789ABCDEF", 1) != hole.size() - 1) {
    s.why = "the hole is not \"<\", 15000 upper-case hex digits and \">\"";
    return s;
  }
  s.ranges = file.substr(0, static_cast<size_t>(v[1])) + file.substr(static_cast<size_t>(v[2]));
  s.blob = Trimmed(Unhex(std::string_view(hole).substr(1, 15000)));
  s.ok = true;
  return s;
}

bool OpensslVerifies(const Signed& s, bool detached) {
  const fs::path dir = testsupport::MakeTempDir("cms");
  testsupport::WriteFile(dir / "blob.der", s.blob);
  testsupport::WriteFile(dir / "ranges.bin", s.ranges);
  std::vector<std::string> argv = {"openssl", "cms", "-verify", "-binary", "-inform", "DER", "-noverify",
                                   "-in", (dir / "blob.der").string(), "-out", (dir / "content.bin").string()};
  if (detached) {
    argv.push_back("-content");
    argv.push_back((dir / "ranges.bin").string());
  }
  if (testsupport::RunProgram(argv, 30).code != 0) return false;
  if (detached) return true;
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(s.ranges.data()), s.ranges.size(), digest);
  return testsupport::ReadFile(dir / "content.bin") == std::string(reinterpret_cast<char*>(digest), sizeof digest);
}

std::string OpensslPrint(const Signed& s) {
  const fs::path dir = testsupport::MakeTempDir("cms");
  testsupport::WriteFile(dir / "blob.der", s.blob);
  return testsupport::RunProgram(
             {"openssl", "cms", "-cmsout", "-print", "-inform", "DER", "-in", (dir / "blob.der").string()}, 30)
      .out;
}

PdfsigCount Pdfsig(const fs::path& file) {
  PdfsigCount c;
  c.output = testsupport::RunProgram({"pdfsig", "-nocert", file.string()}, 60, testsupport::Stderr::Merge).out;
  for (size_t at = 0; (at = c.output.find("Signature #", at)) != std::string::npos; ++at) ++c.listed;
  for (size_t at = 0; (at = c.output.find("Signature is Valid", at)) != std::string::npos; ++at) ++c.valid;
  return c;
}

}  // namespace signtest
