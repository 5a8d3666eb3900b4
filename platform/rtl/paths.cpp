#include "platform/rtl/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/rtl/unicode.h"

namespace rtl {

namespace fs = std::filesystem;

namespace {

fs::path ToFs(std::u16string_view path) { return fs::path(ToUtf8(path)); }

std::u16string WithSlash(std::u16string s) {
  if (s.empty() || s.back() != u'/') s += u'/';
  return s;
}

size_t NameStart(std::u16string_view path) {
  const size_t slash = path.rfind(u'/');
  return slash == std::u16string_view::npos ? 0 : slash + 1;
}

// Position of the extension's dot, or npos; dots in folder names don't count.
size_t ExtDot(std::u16string_view path) {
  const size_t start = NameStart(path);
  const size_t dot = path.rfind(u'.');
  return dot != std::u16string_view::npos && dot >= start ? dot : std::u16string_view::npos;
}

// Home folders as the environment and the user database name them.
std::vector<fs::path> HomeFolders() {
  std::vector<fs::path> homes;
  std::error_code ec;
  auto add = [&](const char* p) {
    if (!p || !*p) return;
    fs::path c = fs::weakly_canonical(p, ec);
    if (!ec) homes.push_back(c);
  };
  add(std::getenv("HOME"));
  struct passwd pw, *result = nullptr;
  std::vector<char> buf(16384);
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result) add(pw.pw_dir);
  return homes;
}

// The root, a home folder, or a folder that holds one.
bool IsProtected(const fs::path& canon) {
  if (canon == canon.root_path()) return true;
  for (const fs::path& home : HomeFolders()) {
    auto [a, b] = std::mismatch(canon.begin(), canon.end(), home.begin(), home.end());
    if (a == canon.end()) return true;
  }
  return false;
}

bool RemoveTree(const fs::path& dir) {
  std::error_code ec;
  bool ok = true;
  // A folder without write or search permission for its owner would keep
  // its entries; the owner may always grant them back.
  struct stat st;
  if (lstat(dir.c_str(), &st) == 0 && (st.st_mode & S_IRWXU) != S_IRWXU) chmod(dir.c_str(), st.st_mode | S_IRWXU);

  std::vector<fs::directory_entry> entries;
  fs::directory_iterator it(dir, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) entries.push_back(*it);
  if (ec) ok = false;

  for (const fs::directory_entry& e : entries) {
    std::error_code eec;
    if (e.is_directory(eec) && !e.is_symlink(eec)) {
      ok = RemoveTree(e.path()) && ok;
    } else if (!fs::remove(e.path(), eec)) {
      ok = false;
    }
  }
  if (!fs::remove(dir, ec)) ok = false;
  return ok;
}

}  // namespace

std::u16string ProgramFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return u"";
  return WithSlash(FromUtf8(exe.parent_path().string()));
}

std::u16string TempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return WithSlash(FromUtf8(tmp && *tmp ? tmp : "/tmp"));
}

bool ForceDirectories(std::u16string_view path) {
  if (path.empty()) return false;
  std::error_code ec;
  const fs::path p = ToFs(path);
  fs::create_directories(p, ec);
  return fs::is_directory(p, ec);
}

bool DeleteFolderTree(std::u16string_view path) {
  if (path.empty()) return false;
  std::error_code ec;
  const fs::path p = ToFs(path);
  // A link to a folder is not a folder of ours to empty.
  if (!fs::is_directory(fs::symlink_status(p, ec))) return false;
  const fs::path canon = fs::canonical(p, ec);
  if (ec || IsProtected(canon)) return false;
  return RemoveTree(canon);
}

bool FileExists(std::u16string_view path) {
  std::error_code ec;
  const fs::file_status st = fs::status(ToFs(path), ec);
  return fs::exists(st) && !fs::is_directory(st);
}

bool DirectoryExists(std::u16string_view path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(ToFs(path), ec);
}

std::u16string ExtractFileName(std::u16string_view path) { return std::u16string(path.substr(NameStart(path))); }

std::u16string ExtractFilePath(std::u16string_view path) { return std::u16string(path.substr(0, NameStart(path))); }

std::u16string ExtractFileDir(std::u16string_view path) {
  std::u16string dir = ExtractFilePath(path);
  if (dir.size() > 1) dir.pop_back();
  return dir;
}

std::u16string ExtractFileExt(std::u16string_view path) {
  const size_t dot = ExtDot(path);
  return dot == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(dot));
}

std::u16string ChangeFileExt(std::u16string_view path, std::u16string_view ext) {
  const size_t dot = ExtDot(path);
  std::u16string out(path.substr(0, dot == std::u16string_view::npos ? path.size() : dot));
  return out += ext;
}

std::u16string IncludeTrailingPathDelimiter(std::u16string_view path) {
  if (path.empty()) return std::u16string();
  return WithSlash(std::u16string(path));
}

}  // namespace rtl
