#pragma once
// The signer of the signature tests, made with openssl and NSS's tools once
// per process: "Test Signer" <t@example.org> in PEM files, a PFX (password
// "pw") and an NSS folder for pdfsig, and "zed" <a@example.org>.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/crypto/pkcs7.h"
#include "platform/crypto/store.h"
#include "platform/rtl/unicode.h"
#include "tests/support/test_support.h"

namespace signerpki {

namespace fs = std::filesystem;
using testsupport::WriteFile;

inline std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }

// Runs a shell command (the caller gives the time limit); its exit code and
// its output and error.
inline int Shell(const std::string& command, std::string* output = nullptr) {
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  std::string out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
  const int rc = pclose(p);
  if (output) *output = out;
  return rc;
}

inline void Must(const std::string& command) {
  std::string out;
  if (Shell(command, &out) != 0) throw std::runtime_error(command + " failed: " + out);
}

inline std::string UtcStamp(std::time_t t) {
  char s[32];
  std::strftime(s, sizeof s, "%Y%m%d%H%M%SZ", std::gmtime(&t));
  return s;
}

// The certificates, made once per process: "Test Signer" <t@example.org>,
// valid from yesterday to tomorrow, in PEM files, a PFX and an NSS folder
// for pdfsig; and "zed" <a@example.org>, whose e-mail sorts first.
struct Pki {
  fs::path dir, cert, key, nss;
  crypto::Certificate signer, zed;
  static const Pki& Get() {
    static const Pki pki = Make();
    return pki;
  }

 private:
  static crypto::Certificate Import(const fs::path& pfx) {
    auto store = crypto::ImportPfxFile(rtl::FromUtf8(pfx.string()), u"pw");
    if (!store || !store->FirstWithPrivateKey()) throw std::runtime_error("no key in " + pfx.string());
    return *store->FirstWithPrivateKey();
  }
  static Pki Make() {
    const fs::path d = testsupport::MakeTempDir("pki");
    WriteFile(d / "ca.cnf",
              "[ca]\ndefault_ca = own\n[own]\ndatabase = " + (d / "index.txt").string() +
                  "\nnew_certs_dir = " + d.string() + "\nserial = " + (d / "serial").string() +
                  "\npolicy = any\ndefault_md = sha256\nunique_subject = no\n"
                  "[any]\ncommonName = supplied\nemailAddress = optional\n");
    WriteFile(d / "index.txt", "");
    WriteFile(d / "serial", "01\n");
    const std::string o = "timeout 60 openssl ";
    Must(o + "req -new -newkey rsa:2048 -nodes -keyout " + Q(d / "k.pem") + " -out " + Q(d / "r.csr") +
         " -subj '/CN=Test Signer/emailAddress=t@example.org'");
    const std::time_t now = std::time(nullptr);
    Must(o + "ca -batch -notext -config " + Q(d / "ca.cnf") + " -selfsign -keyfile " + Q(d / "k.pem") + " -in " +
         Q(d / "r.csr") + " -startdate " + UtcStamp(now - 86400) + " -enddate " + UtcStamp(now + 86400) +
         " -out " + Q(d / "c.pem"));
    Must(o + "pkcs12 -export -in " + Q(d / "c.pem") + " -inkey " + Q(d / "k.pem") + " -out " + Q(d / "s.p12") +
         " -passout pass:pw -name signer");
    Must(o + "req -x509 -newkey rsa:2048 -nodes -days 2 -keyout " + Q(d / "zk.pem") + " -out " + Q(d / "zc.pem") +
         " -subj '/CN=zed/emailAddress=a@example.org'");
    Must(o + "pkcs12 -export -in " + Q(d / "zc.pem") + " -inkey " + Q(d / "zk.pem") + " -out " + Q(d / "z.p12") +
         " -passout pass:pw");
    fs::create_directory(d / "nss");
    Must("timeout 60 certutil -N -d sql:" + Q(d / "nss") + " --empty-password");
    Must("timeout 60 pk12util -i " + Q(d / "s.p12") + " -d sql:" + Q(d / "nss") + " -W pw");
    return Pki{d, d / "c.pem", d / "k.pem", d / "nss", Import(d / "s.p12"), Import(d / "z.p12")};
  }
};

}  // namespace signerpki
