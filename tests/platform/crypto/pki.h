#pragma once
// Keys, certificates and PFX files for the crypto tests, made with the
// openssl command-line tool in the test's temporary folder (none is kept).
#include <filesystem>
#include <string>

#include "platform/crypto/store.h"

namespace cryptotest {

namespace fs = std::filesystem;

// Runs a shell command with a time limit; its exit code, and its standard
// output and error in *output when asked.
int Shell(const std::string& command, std::string* output = nullptr);
// Runs `openssl <arguments>` and throws when it fails.
void Openssl(const std::string& arguments);
// A path quoted for the shell.
std::string Q(const fs::path& path);

// Made once per test process.
struct Pki {
  fs::path dir;
  fs::path caKey, caCert;          // self-signed "/C=DE/O=Test CA/CN=Test CA"
  fs::path signerKey, signerCert;  // self-signed "/CN=Test Signer", 30 days
  static const Pki& Get();
};

// `openssl pkcs12 -export` of the files with the password and extra options.
fs::path ExportPfx(const std::string& name, const std::string& options, const std::string& password);

// A PFX of the CA certificate followed by the signer's certificate and the
// signer's key.
std::string CaFirstPfx(const char* password);
// The same for other files.
std::string CaFirstPfx(const fs::path& caCert, const fs::path& signerCert, const fs::path& signerKey,
                       const char* password);

// The certificate with its key, imported from a PFX of the signer files.
crypto::Certificate Signer();

}  // namespace cryptotest
