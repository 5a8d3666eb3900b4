#include "platform/system/settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/rtl/unicode.h"
#include "platform/system/environment.h"

namespace sys {
namespace {

namespace fs = std::filesystem;

std::string DefaultSettingsPath() {
  std::string base = detail::AbsolutePathVariable("XDG_CONFIG_HOME");
  if (base.empty()) {
    std::string home = detail::HomeFolder();
    if (home.empty()) return {};
    base = home + "/.config";
  }
  return base + "/quirelle/settings";
}

// Splits a key path into its parts, dropping empty ones ("\a\\b\" is a\b).
// Line breaks would break the file's key lines, so such names are refused.
bool NormalizeKey(std::u16string_view key, std::u16string& out) {
  out.clear();
  size_t i = 0;
  while (i < key.size()) {
    size_t end = key.find(u'\\', i);
    if (end == std::u16string_view::npos) end = key.size();
    std::u16string_view part = key.substr(i, end - i);
    if (part.find_first_of(u"\r\n") != std::u16string_view::npos) return false;
    if (!part.empty()) {
      if (!out.empty()) out += u'\\';
      out += part;
    }
    i = end + 1;
  }
  return !out.empty();
}

bool KeyIn(const std::map<std::u16string, std::map<std::u16string, std::u16string>>& keys,
           const std::u16string& key) {
  auto it = keys.lower_bound(key);
  if (it == keys.end()) return false;
  if (it->first == key) return true;
  // A stored descendant makes its parents exist.
  return it->first.size() > key.size() && it->first.compare(0, key.size(), key) == 0 &&
         it->first[key.size()] == u'\\';
}

std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '=': out += "\\="; break;
      case '[': out += "\\["; break;
      default: out += c;
    }
  }
  return out;
}

// Undoes Escape; false on an unknown or unfinished escape.
bool Unescape(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i == text.size()) return false;
    switch (text[i]) {
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case '=': out += '='; break;
      case '[': out += '['; break;
      default: return false;
    }
  }
  return true;
}

// The first "=" that is not escaped, or npos.
size_t FindSeparator(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\') {
      ++i;
    } else if (line[i] == '=') {
      return i;
    }
  }
  return std::string_view::npos;
}

bool ReadWholeFile(const std::string& path, std::string& data, int& error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return false;
  }
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    data.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

SettingsStore::SettingsStore() : path_(DefaultSettingsPath()) {}

SettingsStore::SettingsStore(std::string utf8FilePath) : path_(std::move(utf8FilePath)) {}

SettingsStore::~SettingsStore() { CloseKey(); }

bool SettingsStore::Resolve(const std::u16string& key, std::u16string& full) const {
  if (!open_ || (!key.empty() && key[0] == u'\\')) return NormalizeKey(key, full);
  return NormalizeKey(current_ + u'\\' + key, full);
}

SettingsStore::Keys SettingsStore::Load() const {
  Keys keys;
  if (path_.empty()) return keys;
  std::string data;
  int error = 0;
  if (!ReadWholeFile(path_, data, error)) {
    // No file yet (or no folder for it) simply means no settings.
    if (error != ENOENT && error != ENOTDIR)
      std::fprintf(stderr, "quirelle: cannot read the settings file %s: %s\n", path_.c_str(),
                   std::strerror(error));
    return keys;
  }
  Values* section = nullptr;
  size_t damaged = 0;
  size_t pos = 0;
  std::string name, value;
  while (pos < data.size()) {
    size_t end = data.find('\n', pos);
    if (end == std::string::npos) end = data.size();
    std::string_view line(data.data() + pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    if (line.front() == '[') {
      std::u16string full;
      if (line.size() >= 2 && line.back() == ']' &&
          NormalizeKey(rtl::FromUtf8(line.substr(1, line.size() - 2)), full)) {
        section = &keys[full];
      } else {
        section = nullptr;  // the values below belong to no readable key
        ++damaged;
      }
      continue;
    }
    size_t eq = FindSeparator(line);
    if (!section || eq == std::string_view::npos || !Unescape(line.substr(0, eq), name) ||
        !Unescape(line.substr(eq + 1), value)) {
      ++damaged;
      continue;
    }
    (*section)[rtl::FromUtf8(name)] = rtl::FromUtf8(value);
  }
  if (damaged)
    std::fprintf(stderr, "quirelle: the settings file %s is damaged; %zu line(s) ignored\n",
                 path_.c_str(), damaged);
  return keys;
}

bool SettingsStore::Save(const Keys& keys) const {
  if (path_.empty()) return false;
  std::string text;
  for (const auto& [key, values] : keys) {
    text += '[';
    text += rtl::ToUtf8(key);
    text += "]\n";
    for (const auto& [name, value] : values) {
      text += Escape(rtl::ToUtf8(name));
      text += '=';
      text += Escape(rtl::ToUtf8(value));
      text += '\n';
    }
  }

  fs::path file(path_);
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) return false;
  // Write a sibling and rename it over the file, so a crash or a full disk
  // leaves either the old or the new settings, never a mix.
  std::string temp = path_ + ".XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), path_.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

bool SettingsStore::KeyExists(const std::u16string& key) {
  std::u16string full;
  return Resolve(key, full) && KeyIn(Load(), full);
}

bool SettingsStore::CreateKey(const std::u16string& key) {
  std::u16string full;
  if (!Resolve(key, full)) return false;
  Keys keys = Load();
  if (KeyIn(keys, full)) return true;
  keys[full];
  return Save(keys);
}

bool SettingsStore::OpenKey(const std::u16string& key, bool canCreate) {
  std::u16string full;
  bool valid = Resolve(key, full);
  CloseKey();
  if (!valid) return false;
  Keys keys = Load();
  if (!KeyIn(keys, full)) {
    if (!canCreate) return false;
    keys[full];
    if (!Save(keys)) return false;
  }
  auto it = keys.find(full);
  values_ = it != keys.end() ? std::move(it->second) : Values();
  current_ = std::move(full);
  changed_.clear();
  open_ = true;
  return true;
}

bool SettingsStore::CloseKey() {
  if (!open_) return true;
  bool ok = true;
  if (!changed_.empty()) {
    // Merge into the file as it is now, so that keys and values written by
    // another store since OpenKey survive.
    Keys keys = Load();
    Values& target = keys[current_];
    for (const auto& name : changed_) target[name] = values_[name];
    ok = Save(keys);
  }
  open_ = false;
  current_.clear();
  values_.clear();
  changed_.clear();
  return ok;
}

bool SettingsStore::ValueExists(const std::u16string& name) const {
  return open_ && values_.count(name) != 0;
}

std::u16string SettingsStore::ReadString(const std::u16string& name) const {
  if (!open_) return {};
  auto it = values_.find(name);
  return it != values_.end() ? it->second : std::u16string();
}

void SettingsStore::WriteString(const std::u16string& name, const std::u16string& value) {
  if (!open_) throw SettingsError(u"Failed to set data for '" + name + u"'");
  values_[name] = value;
  changed_.insert(name);
}

}  // namespace sys
