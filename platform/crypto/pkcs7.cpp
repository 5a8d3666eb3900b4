#include "platform/crypto/pkcs7.h"

#include <openssl/cms.h>
#include <openssl/objects.h>
#include <openssl/pkcs7.h>

#include <utility>

#include "platform/crypto/internal.h"

namespace crypto {
namespace {

using detail::BioPtr;

struct Pkcs7Deleter {
  void operator()(PKCS7* p) const { PKCS7_free(p); }
};
struct CmsDeleter {
  void operator()(CMS_ContentInfo* p) const { CMS_ContentInfo_free(p); }
};
using CmsPtr = std::unique_ptr<CMS_ContentInfo, CmsDeleter>;

std::string Encode(PKCS7* p7) {
  unsigned char* der = nullptr;
  const int n = i2d_PKCS7(p7, &der);
  std::string bytes;
  if (n > 0) bytes.assign(reinterpret_cast<char*>(der), n);
  OPENSSL_free(der);
  return bytes;
}

// A read-only BIO over a DataSource. The state stays the caller's.
struct SourceState {
  const DataSource* source;
  bool failed = false;
};

int SourceRead(BIO* bio, char* buffer, size_t size, size_t* readBytes) {
  auto* state = static_cast<SourceState*>(BIO_get_data(bio));
  *readBytes = 0;
  if (!state || state->failed) return 0;
  const int64_t n = (*state->source)(buffer, size);
  if (n < 0 || static_cast<uint64_t>(n) > size) {
    state->failed = true;
    return 0;
  }
  *readBytes = static_cast<size_t>(n);
  return n > 0 ? 1 : 0;
}

long SourceCtrl(BIO*, int cmd, long, void*) { return cmd == BIO_CTRL_FLUSH ? 1 : 0; }

int SourceCreate(BIO* bio) {
  BIO_set_init(bio, 1);
  return 1;
}

const BIO_METHOD* SourceMethod() {
  static BIO_METHOD* const method = [] {
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "data source");
    if (m) {
      BIO_meth_set_read_ex(m, SourceRead);
      BIO_meth_set_ctrl(m, SourceCtrl);
      BIO_meth_set_create(m, SourceCreate);
    }
    return m;
  }();
  return method;
}

BioPtr SourceBio(SourceState& state) {
  const BIO_METHOD* method = SourceMethod();
  if (!method) return nullptr;
  BioPtr bio(BIO_new(method));
  if (bio) BIO_set_data(bio.get(), &state);
  return bio;
}

struct Checked {
  std::string content;
  detail::X509Ptr signer;
};

// Verifies the first signer of a signed-data message over the bytes `input`
// gives (detached; Check takes it over) or over the content the message
// carries (input null).
std::optional<Checked> Check(std::string_view blob, BioPtr input) {
  const bool detached = input != nullptr;
  detail::EnsureProviders();
  detail::ErrorQueueGuard guard;
  const auto* p = reinterpret_cast<const unsigned char*>(blob.data());
  CmsPtr cms(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(blob.size())));
  if (!cms || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed) return std::nullopt;
  if (!detached && CMS_is_detached(cms.get()) == 1) return std::nullopt;
  STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms.get());
  if (sk_CMS_SignerInfo_num(signers) < 1) return std::nullopt;
  CMS_SignerInfo* si = sk_CMS_SignerInfo_value(signers, 0);
  // Matches the message's own certificates to its signers.
  if (CMS_set1_signers_certs(cms.get(), nullptr, 0) < 0) return std::nullopt;
  X509* signer = nullptr;
  CMS_SignerInfo_get0_algs(si, nullptr, &signer, nullptr, nullptr);
  if (!signer) return std::nullopt;
  if (CMS_signed_get_attr_count(si) >= 0 && CMS_SignerInfo_verify(si) != 1) return std::nullopt;

  // The chain owns `input` once it is made.
  BioPtr chain(CMS_dataInit(cms.get(), input.get()));
  if (!chain) return std::nullopt;
  input.release();
  Checked result;
  char buffer[16384];
  for (;;) {
    const int n = BIO_read(chain.get(), buffer, sizeof buffer);
    if (n <= 0) break;
    if (!detached) result.content.append(buffer, n);
  }
  if (CMS_SignerInfo_verify_content(si, chain.get()) != 1) return std::nullopt;
  // The message owns the signer: take a reference of our own.
  X509_up_ref(signer);
  result.signer.reset(signer);
  return result;
}

}  // namespace

std::string Sha1(std::string_view bytes) {
  detail::ErrorQueueGuard guard;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha1(), nullptr) != 1) return {};
  return std::string(reinterpret_cast<char*>(digest), size);
}

std::string SignPkcs7(const Certificate& signer, std::string_view data, bool detached, Digest digest) {
  detail::EnsureProviders();
  detail::ErrorQueueGuard guard;
  X509* cert = signer.Internal().cert;
  EVP_PKEY* key = signer.Internal().key;
  // The algorithm identifier written below names RSA: another key would get
  // a signature that no reader can check.
  if (!key || !EVP_PKEY_is_a(key, "RSA")) return {};
  const int flags = PKCS7_PARTIAL | PKCS7_BINARY | PKCS7_NOATTR | PKCS7_NOSMIMECAP |
                    (detached ? PKCS7_DETACHED : 0);
  std::unique_ptr<PKCS7, Pkcs7Deleter> p7(PKCS7_sign(nullptr, nullptr, nullptr, nullptr, flags));
  if (!p7) return {};
  const bool sha1 = digest == Digest::Sha1;
  PKCS7_SIGNER_INFO* si = PKCS7_sign_add_signer(p7.get(), cert, key, sha1 ? EVP_sha1() : EVP_sha256(), flags);
  if (!si) return {};
  // OpenSSL names the key's algorithm (rsaEncryption) here; readers of these
  // signatures expect the digest's own RSA algorithm without parameters.
  X509_ALGOR* signatureAlgorithm = nullptr;
  PKCS7_SIGNER_INFO_get0_algs(si, nullptr, nullptr, &signatureAlgorithm);
  const int algorithm = sha1 ? NID_sha1WithRSAEncryption : NID_sha256WithRSAEncryption;
  if (!signatureAlgorithm || !X509_ALGOR_set0(signatureAlgorithm, OBJ_nid2obj(algorithm), V_ASN1_UNDEF, nullptr))
    return {};
  BioPtr in = detail::MemoryBio(data);
  if (!in || PKCS7_final(p7.get(), in.get(), flags) != 1) return {};
  return Encode(p7.get());
}

std::string Sha1(const DataSource& data) {
  detail::ErrorQueueGuard guard;
  std::unique_ptr<EVP_MD_CTX, detail::Deleter<EVP_MD_CTX, EVP_MD_CTX_free>> ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha1(), nullptr) != 1) return {};
  char buffer[65536];
  for (;;) {
    const int64_t n = data(buffer, sizeof buffer);
    if (n < 0 || static_cast<uint64_t>(n) > sizeof buffer) return {};
    if (n == 0) break;
    if (EVP_DigestUpdate(ctx.get(), buffer, static_cast<size_t>(n)) != 1) return {};
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest, &size) != 1) return {};
  return std::string(reinterpret_cast<char*>(digest), size);
}

std::optional<Certificate> VerifyDetached(std::string_view blob, std::string_view data) {
  try {
    BioPtr input = detail::MemoryBio(data);
    if (!input) return std::nullopt;
    std::optional<Checked> checked = Check(blob, std::move(input));
    if (!checked) return std::nullopt;
    return detail::MakeCertificate(checked->signer.release(), nullptr);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<Certificate> VerifyDetached(std::string_view blob, const DataSource& data) {
  try {
    SourceState state{&data};
    BioPtr input = SourceBio(state);
    if (!input) return std::nullopt;
    std::optional<Checked> checked = Check(blob, std::move(input));
    // A source that broke off has not been checked whole.
    if (!checked || state.failed) return std::nullopt;
    return detail::MakeCertificate(checked->signer.release(), nullptr);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<SignedContent> VerifyAttached(std::string_view blob) {
  try {
    std::optional<Checked> checked = Check(blob, BioPtr());
    if (!checked) return std::nullopt;
    return SignedContent{std::move(checked->content), detail::MakeCertificate(checked->signer.release(), nullptr)};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace crypto
