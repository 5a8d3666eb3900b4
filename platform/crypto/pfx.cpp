// PFX (PKCS#12) files: their safe bags walked in file order, so that the
// certificates keep the order of the file and each finds its key.
#include <openssl/objects.h>
#include <openssl/pkcs12.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "platform/crypto/internal.h"
#include "platform/crypto/store.h"
#include "platform/rtl/unicode.h"

namespace crypto {
namespace detail {
namespace {

struct Password {
  const char* text;  // null: the absent password
  int length;
};

class PfxReader {
 public:
  explicit PfxReader(std::optional<Password> password) : password_(password) {}
  ~PfxReader() {
    for (X509* c : certs_) X509_free(c);
    for (EVP_PKEY* k : keys_) EVP_PKEY_free(k);
  }
  PfxReader(const PfxReader&) = delete;
  PfxReader& operator=(const PfxReader&) = delete;

  bool Read(PKCS12* p12) {
    STACK_OF(PKCS7)* safes = PKCS12_unpack_authsafes(p12);
    if (!safes) return false;
    bool ok = true;
    for (int i = 0; ok && i < sk_PKCS7_num(safes); ++i) ok = ReadSafe(sk_PKCS7_value(safes, i));
    sk_PKCS7_pop_free(safes, PKCS7_free);
    return ok;
  }

  // Hands the certificates over, each with the first key that belongs to it.
  Store TakeStore() {
    std::vector<Certificate> list;
    for (X509*& cert : certs_) {
      EVP_PKEY* key = nullptr;
      for (EVP_PKEY* k : keys_)
        if (EVP_PKEY_eq(X509_get0_pubkey(cert), k) == 1) {
          key = k;
          break;
        }
      list.push_back(ShareCertificate(cert, key));
    }
    return Store(std::move(list));
  }

 private:
  bool ReadSafe(PKCS7* safe) {
    STACK_OF(PKCS12_SAFEBAG)* bags = nullptr;
    switch (OBJ_obj2nid(safe->type)) {
      case NID_pkcs7_data:
        bags = PKCS12_unpack_p7data(safe);
        break;
      case NID_pkcs7_encrypted:
        if (!password_) return true;
        bags = PKCS12_unpack_p7encdata(safe, password_->text, password_->length);
        break;
      default:
        return true;  // public-key encrypted safes are not used by PFX writers
    }
    if (!bags) return false;
    const bool ok = ReadBags(bags);
    sk_PKCS12_SAFEBAG_pop_free(bags, PKCS12_SAFEBAG_free);
    return ok;
  }

  bool ReadBags(const STACK_OF(PKCS12_SAFEBAG)* bags) {
    for (int i = 0; i < sk_PKCS12_SAFEBAG_num(bags); ++i)
      if (!ReadBag(sk_PKCS12_SAFEBAG_value(bags, i))) return false;
    return true;
  }

  bool ReadBag(const PKCS12_SAFEBAG* bag) {
    switch (PKCS12_SAFEBAG_get_nid(bag)) {
      case NID_keyBag:
        return !password_ || AddKey(PKCS12_SAFEBAG_get0_p8inf(bag));
      case NID_pkcs8ShroudedKeyBag: {
        if (!password_) return true;
        PKCS8_PRIV_KEY_INFO* info = PKCS12_decrypt_skey(bag, password_->text, password_->length);
        const bool ok = info && AddKey(info);
        PKCS8_PRIV_KEY_INFO_free(info);
        return ok;
      }
      case NID_certBag: {
        if (PKCS12_SAFEBAG_get_bag_nid(bag) != NID_x509Certificate) return true;
        X509* cert = PKCS12_SAFEBAG_get1_cert(bag);
        if (!cert) return false;
        certs_.push_back(cert);
        return true;
      }
      case NID_safeContentsBag:
        return ReadBags(PKCS12_SAFEBAG_get0_safes(bag));
      default:
        return true;  // CRLs and secrets carry nothing for a store
    }
  }

  bool AddKey(const PKCS8_PRIV_KEY_INFO* info) {
    EVP_PKEY* key = info ? EVP_PKCS82PKEY(info) : nullptr;
    if (!key) return false;
    keys_.push_back(key);
    return true;
  }

  std::optional<Password> password_;
  std::vector<X509*> certs_;
  std::vector<EVP_PKEY*> keys_;
};

PKCS12* DecodePfx(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  return d2i_PKCS12(nullptr, &p, static_cast<long>(bytes.size()));
}

std::unique_ptr<Store> ReadWith(PKCS12* p12, std::optional<Password> password) {
  if (password && PKCS12_mac_present(p12) && PKCS12_verify_mac(p12, password->text, password->length) != 1)
    return nullptr;
  PfxReader reader(password);
  if (!reader.Read(p12)) return nullptr;
  return std::make_unique<Store>(reader.TakeStore());
}

}  // namespace

std::unique_ptr<Store> ReadPfx(std::string_view bytes, const Secret* password) {
  EnsureProviders();
  ErrorQueueGuard guard;
  PKCS12* p12 = DecodePfx(bytes);
  if (!p12) return nullptr;
  std::unique_ptr<Store> store;
  if (!password) {
    store = ReadWith(p12, std::nullopt);
  } else if (password->Text().empty()) {
    // PKCS#12 tells the empty password (two zero bytes once widened) from
    // the absent one (no bytes); writers use either.
    store = ReadWith(p12, Password{"", 0});
    if (!store) store = ReadWith(p12, Password{nullptr, 0});
  } else {
    store = ReadWith(p12, Password{password->Text().c_str(), static_cast<int>(password->Text().size())});
  }
  PKCS12_free(p12);
  return store;
}

}  // namespace detail

bool IsPfx(std::string_view bytes) {
  detail::EnsureProviders();
  detail::ErrorQueueGuard guard;
  PKCS12* p12 = detail::DecodePfx(bytes);
  PKCS12_free(p12);
  return p12 != nullptr;
}

std::optional<Store> ImportPfx(std::string_view bytes, std::u16string_view password) {
  try {
    const auto secret = detail::Utf8Secret(password);
    std::unique_ptr<Store> store = detail::ReadPfx(bytes, secret.get());
    if (!store) return std::nullopt;
    return std::move(*store);
  } catch (const std::exception&) {
    return std::nullopt;  // out of memory: no store, as for any unreadable file
  }
}

std::optional<Store> ImportPfxFile(std::u16string_view fileName, std::u16string_view password) {
  std::string bytes;
  try {
    std::ifstream in(rtl::ToUtf8(fileName), std::ios::binary);
    if (!in) return std::nullopt;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;  // a folder, or a read error half way
  }
  if (!IsPfx(bytes)) return std::nullopt;
  return ImportPfx(bytes, password);
}

}  // namespace crypto
