#pragma once
// What qpdf says about an encrypted file, as the reader will hand it to the
// security handler: the /Encrypt entries and the first /ID element, and for
// every stream its still-encrypted bytes cut from the file (at the offset
// qpdf --show-xref gives, /Length bytes long) beside the bytes qpdf
// decrypts (its JSON output with the stream data in files, decode level
// none).
#include <filesystem>
#include <string>
#include <vector>

#include "pdf/filters/security/encryption_settings.h"

namespace sectest {

struct StreamCase {
  int objNum = 0, genNum = 0;
  std::string encrypted;  // as stored in the file
  std::string expected;   // as qpdf decrypts it
  bool clear = false;     // stored in clear: /EncryptMetadata false metadata
};

struct EncryptedFile {
  bool ok = false;
  std::string error;
  std::string O, U;  // "<hex>" or "(bytes)"
  int P = 0, V = 0, R = 0, Length = 40;
  std::string cfm;  // /CF /StdCF /CFM, empty when absent
  std::string id;   // "<hex>"
  bool encryptMetadata = true;
  std::vector<StreamCase> streams;
  int infoObj = 0;             // the document information (generation 0)
  std::string titleEncrypted;  // its /Title as stored

};

// Runs qpdf (with a time limit) on the file opened with the password.
// withStreams false reads the encryption entries only.
EncryptedFile ReadWithQpdf(const std::filesystem::path& file, const std::string& password, bool withStreams = true);

// Settings as the reader fills them from the file: /O, /U, /P, /ID, the
// metadata flag, the level by /Length and /CFM, the revision /R.
void FillSettings(const EncryptedFile& f, pdf::TgtEncryptionSettings& s);

// Command output (stdout) of a shell command, run under `timeout 60`.
std::string Capture(const std::string& command, int* exitCode = nullptr);
std::string Quote(const std::string& text);

}  // namespace sectest
