#include "pki.h"

#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <sys/wait.h>

#include <cstdio>
#include <stdexcept>

#include "tests/support/test_support.h"

namespace cryptotest {

std::string Q(const fs::path& path) {
  std::string q = "'";
  for (char c : path.string()) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

int Shell(const std::string& command, std::string* output) {
  FILE* pipe = popen(("timeout 60 " + command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  const int status = pclose(pipe);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Openssl(const std::string& arguments) {
  std::string output;
  if (Shell("openssl " + arguments, &output) != 0)
    throw std::runtime_error("openssl " + arguments + " failed: " + output);
}

const Pki& Pki::Get() {
  static const Pki pki = [] {
    Pki p;
    p.dir = testsupport::MakeTempDir("pki");
    p.caKey = p.dir / "ca.key";
    p.caCert = p.dir / "ca.pem";
    p.signerKey = p.dir / "signer.key";
    p.signerCert = p.dir / "signer.pem";
    Openssl("req -x509 -newkey rsa:2048 -nodes -keyout " + Q(p.caKey) + " -out " + Q(p.caCert) +
            " -subj '/C=DE/O=Test CA/CN=Test CA' -days 3650");
    Openssl("req -x509 -newkey rsa:2048 -nodes -keyout " + Q(p.signerKey) + " -out " + Q(p.signerCert) +
            " -subj '/CN=Test Signer' -days 30");
    return p;
  }();
  return pki;
}

fs::path ExportPfx(const std::string& name, const std::string& options, const std::string& password) {
  const fs::path out = Pki::Get().dir / name;
  Openssl("pkcs12 -export " + options + " -out " + Q(out) + " -passout " + Q("pass:" + password));
  return out;
}

crypto::Certificate Signer() {
  static const crypto::Certificate signer = [] {
    const Pki& pki = Pki::Get();
    const fs::path pfx = ExportPfx("signer.pfx", "-inkey " + Q(pki.signerKey) + " -in " + Q(pki.signerCert), "pw");
    auto store = crypto::ImportPfx(testsupport::ReadFile(pfx), u"pw");
    if (!store || !store->FirstWithPrivateKey()) throw std::runtime_error("signer PFX did not import");
    return *store->FirstWithPrivateKey();
  }();
  return signer;
}

// The command-line tool always puts the keyed certificate first, so this
// order is built with the library.
std::string CaFirstPfx(const char* password) {
  const Pki& pki = Pki::Get();
  return CaFirstPfx(pki.caCert, pki.signerCert, pki.signerKey, password);
}

std::string CaFirstPfx(const fs::path& caCert, const fs::path& signerCert, const fs::path& signerKey,
                       const char* password) {
  auto readCert = [](const fs::path& p) {
    FILE* f = fopen(p.c_str(), "r");
    X509* c = PEM_read_X509(f, nullptr, nullptr, nullptr);
    fclose(f);
    return c;
  };
  FILE* f = fopen(signerKey.c_str(), "r");
  EVP_PKEY* key = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
  fclose(f);
  STACK_OF(X509)* certs = sk_X509_new_null();
  sk_X509_push(certs, readCert(caCert));
  sk_X509_push(certs, readCert(signerCert));
  PKCS12* p12 = PKCS12_create(password, nullptr, key, nullptr, certs, 0, 0, 0, 0, 0);
  unsigned char* der = nullptr;
  const int n = p12 ? i2d_PKCS12(p12, &der) : 0;
  std::string bytes(reinterpret_cast<char*>(der), n > 0 ? n : 0);
  OPENSSL_free(der);
  PKCS12_free(p12);
  sk_X509_pop_free(certs, X509_free);
  EVP_PKEY_free(key);
  return bytes;
}

}  // namespace cryptotest
