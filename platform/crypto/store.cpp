#include "platform/crypto/store.h"

#include <fcntl.h>
#include <openssl/pem.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>

#include "platform/crypto/internal.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/unicode.h"

namespace crypto {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSystemCertFolder = "/etc/ssl/certs";
constexpr std::string_view kPasswordSuffix = ".password";
// A password side file holds one line; anything longer is no password file.
constexpr off_t kMaxPasswordFile = 4096;

// The data folder of the XDG rules: $XDG_DATA_HOME when it is an absolute
// path, else ~/.local/share; "" when neither is known.
std::string DataHome() {
  if (const char* v = std::getenv("XDG_DATA_HOME"); v && v[0] == '/') return v;
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share";
  return {};
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The password of a side file, read straight into a Secret (no stream
// buffer keeps a copy); null when there is no readable side file.
std::unique_ptr<detail::Secret> ReadPassword(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  std::unique_ptr<detail::Secret> secret;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxPasswordFile) {
    secret = std::make_unique<detail::Secret>(static_cast<size_t>(st.st_size));
    std::string& text = secret->Text();
    text.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < text.size()) {
      const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    text.resize(got);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
  }
  ::close(fd);
  return secret;
}

// Every certificate of PEM text, or the one of DER bytes.
void AddCertificates(std::string_view bytes, std::vector<Certificate>& out) {
  detail::ErrorQueueGuard guard;
  if (bytes.find("-----BEGIN") != std::string_view::npos) {
    detail::BioPtr bio = detail::MemoryBio(bytes);
    while (X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr))
      out.push_back(detail::MakeCertificate(cert, nullptr));
    return;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  if (X509* cert = d2i_X509(nullptr, &p, static_cast<long>(bytes.size())))
    out.push_back(detail::MakeCertificate(cert, nullptr));
}

void AddPfx(const fs::path& path, std::string_view bytes, std::vector<Certificate>& out) {
  std::unique_ptr<Store> store;
  if (auto password = ReadPassword(path.string() + std::string(kPasswordSuffix)))
    store = detail::ReadPfx(bytes, password.get());
  if (!store) store = detail::ReadPfx(bytes, nullptr);
  if (store) out.insert(out.end(), store->Certificates().begin(), store->Certificates().end());
}

// The regular files of the folder by name; several links to one file count
// once, under the first name.
std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() >= kPasswordSuffix.size() &&
        name.compare(name.size() - kPasswordSuffix.size(), kPasswordSuffix.size(), kPasswordSuffix) == 0)
      continue;
    std::error_code typeError;
    if (fs::is_regular_file(it->path(), typeError)) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  std::set<fs::path> targets;
  std::erase_if(files, [&](const fs::path& file) {
    std::error_code canonicalError;
    const fs::path target = fs::canonical(file, canonicalError);
    return !canonicalError && !targets.insert(target).second;
  });
  return files;
}

Store FolderStore(const fs::path& folder) {
  std::vector<Certificate> list;
  for (const fs::path& file : FilesIn(folder)) {
    const std::string bytes = ReadBytes(file);
    if (IsPfx(bytes))
      AddPfx(file, bytes, list);
    else
      AddCertificates(bytes, list);
  }
  return Store(std::move(list));
}

// /etc/ssl/certs names each certificate twice (by name and by hash) and once
// more in the bundle: each is listed once.
Store SystemCertificates() {
  std::vector<Certificate> list;
  std::set<std::string> seen;
  const Store all = FolderStore(kSystemCertFolder);
  for (const Certificate& c : all.Certificates())
    if (seen.insert(c.Der()).second) list.push_back(c);
  return Store(std::move(list));
}

bool IsPlainName(std::u16string_view name) {
  return !name.empty() && name != u"." && name != u".." &&
         name.find_first_of(std::u16string_view(u"/\0", 2)) == std::u16string_view::npos;
}

}  // namespace

Store::Store(std::vector<Certificate> certificates) : certificates_(std::move(certificates)) {}

const Certificate* Store::FirstWithPrivateKey() const {
  for (const Certificate& c : certificates_)
    if (c.HasPrivateKey()) return &c;
  return nullptr;
}

const Certificate* Store::FindBySubject(std::u16string_view text, const Certificate* previous) const {
  size_t start = 0;
  for (size_t i = 0; previous && i < certificates_.size(); ++i)
    if (&certificates_[i] == previous) start = i + 1;
  const std::u16string needle = rtl::Lower(text);
  for (size_t i = start; i < certificates_.size(); ++i) {
    const std::u16string subject = rtl::Lower(detail::SubjectText(certificates_[i], NameStyle::Simple));
    if (subject.find(needle) != std::u16string::npos) return &certificates_[i];
  }
  return nullptr;
}

const Certificate* Store::FindBySerial(std::string_view serialBytes) const {
  for (const Certificate& c : certificates_)
    if (c.SerialBytes() == serialBytes) return &c;
  return nullptr;
}

Store SystemStore::Open(std::u16string_view name) {
  try {
    if (!IsPlainName(name)) return Store();
    const std::u16string upper = rtl::Upper(name);
    if (upper == u"ROOT" || upper == u"CA") return SystemCertificates();
    const std::string home = DataHome();
    if (home.empty()) return Store();
    return FolderStore(fs::path(home) / "quirelle" / "certstores" / rtl::ToUtf8(upper));
  } catch (const std::exception&) {
    return Store();  // an unreadable folder is an empty store
  }
}

}  // namespace crypto
