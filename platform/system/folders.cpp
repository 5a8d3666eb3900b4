#include "platform/system/folders.h"

#include <unistd.h>

#include <fstream>

#include "platform/rtl/paths.h"
#include "platform/rtl/unicode.h"
#include "platform/system/environment.h"

namespace sys {
namespace {

// The documents entry of user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/Docs" or
// an absolute path, in double quotes with backslash escapes. "" when absent.
std::string DocumentsFromUserDirs(const std::string& home) {
  std::string config = detail::AbsolutePathVariable("XDG_CONFIG_HOME");
  if (config.empty()) {
    if (home.empty()) return {};
    config = home + "/.config";
  }
  std::ifstream in(config + "/user-dirs.dirs");
  std::string line;
  std::string found;
  while (std::getline(in, line)) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] == '#') continue;
    static constexpr std::string_view kName = "XDG_DOCUMENTS_DIR=\"";
    if (line.compare(i, kName.size(), kName) != 0) continue;
    std::string value;
    bool closed = false;
    for (i += kName.size(); i < line.size(); ++i) {
      if (line[i] == '"') {
        closed = true;
        break;
      }
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      value += line[i];
    }
    if (!closed) continue;
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
      if (home.empty()) continue;
      value = home + value.substr(5);
    }
    if (!value.empty() && value[0] == '/') found = value;  // the last entry wins, as in a shell
  }
  return found;
}

std::string DocumentsFolder() {
  std::string dir = detail::AbsolutePathVariable("XDG_DOCUMENTS_DIR");
  std::string home = detail::HomeFolder();
  if (dir.empty()) dir = DocumentsFromUserDirs(home);
  if (dir.empty() && !home.empty()) dir = home + "/Documents";
  return dir;
}

}  // namespace

std::u16string SpecialFolder(SpecialFolderId id) {
  std::string dir;
  switch (id) {
    case SpecialFolderId::Documents: dir = DocumentsFolder(); break;
  }
  if (dir.empty()) return {};
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  std::u16string folder = rtl::FromUtf8(dir);
  return rtl::ForceDirectories(folder) ? folder : std::u16string();
}

std::u16string GhostscriptProgram(const std::u16string& programFolder) {
  if (programFolder.empty()) return {};
  std::u16string path = rtl::IncludeTrailingPathDelimiter(programFolder) + u"gs";
  // A file without execute rights could not be started anyway.
  if (!rtl::FileExists(path) || ::access(rtl::ToUtf8(path).c_str(), X_OK) != 0) return {};
  return path;
}

}  // namespace sys
