#pragma once
// Certificate stores: the certificates of a PFX (PKCS#12) file, and the
// user's named system stores kept as folders. No call here throws on bad
// input: an unreadable file or a wrong password gives no store, and the
// callers raise their own error texts.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/crypto/certificate.h"

namespace crypto {

class Store {
 public:
  Store() = default;
  explicit Store(std::vector<Certificate> certificates);

  const std::vector<Certificate>& Certificates() const { return certificates_; }
  bool Empty() const { return certificates_.empty(); }

  // The pointers below stay valid as long as the store; copy the certificate
  // to keep it longer.
  const Certificate* FirstWithPrivateKey() const;
  // The next certificate after `previous` (from the start when it is null or
  // not in this store) whose subject, as NameStyle::Simple text, contains the
  // text, ignoring letter case.
  const Certificate* FindBySubject(std::u16string_view text,
                                   const Certificate* previous = nullptr) const;
  // The first certificate whose SerialBytes() equal the bytes.
  const Certificate* FindBySerial(std::string_view serialBytes) const;

 private:
  std::vector<Certificate> certificates_;
};

// True when the bytes decode as a PFX (PKCS#12) file.
bool IsPfx(std::string_view bytes);

// The certificates of a PFX file in file order, each with its private key
// when the file holds the matching one. An empty password tries both the
// empty and the absent password, as PKCS#12 files use either. None for a
// wrong password, a damaged file (a bad MAC included) or other bytes. The
// password is converted to UTF-8 in a copy that is wiped after use.
std::optional<Store> ImportPfx(std::string_view bytes, std::u16string_view password);
// The same for a file: none also when the file cannot be read (a folder
// included) or holds no PFX.
std::optional<Store> ImportPfxFile(std::u16string_view fileName, std::u16string_view password);

// The current user's system certificate stores, by name (letter case does
// not matter). "ROOT" and "CA" hold the system's trusted certificates in
// /etc/ssl/certs. Any other name is the folder
// $XDG_DATA_HOME/quirelle/certstores/<NAME in upper case>/ (XDG_DATA_HOME
// defaulting to ~/.local/share): its PEM or DER certificate files and PFX
// files, in file-name order. A PFX file gets its keys only with its password
// in a side file of the same name plus ".password" (UTF-8, one trailing line
// break ignored); without one, or with a wrong one, only its certificates
// stored without encryption are listed, without keys. An unknown, missing or
// malformed name (empty, "/" or "." or "..") opens an empty store.
class SystemStore {
 public:
  static Store Open(std::u16string_view name);
};

}  // namespace crypto
