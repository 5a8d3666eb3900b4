#pragma once
// The per-user settings store: keys shaped like registry paths
// ("\Software\quirelle") holding named string values, kept in one file,
// $XDG_CONFIG_HOME/quirelle/settings (or ~/.config/quirelle/settings).
//
// File layout (UTF-8): a "[Software\quirelle]" line opens a key; the lines
// below it are name=value. In names and values "\\", "\n", "\r" and "\="
// stand for a backslash, a line feed, a carriage return and "=", and "\["
// for a "[" (so a name never looks like a key line). The file is always
// replaced as a whole (temporary file + rename), never written in place.
#include <map>
#include <set>
#include <string>

#include "platform/rtl/exceptions.h"

namespace sys {

class SettingsError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

class SettingsStore {
 public:
  // The file is located when the store is made (from the environment then).
  SettingsStore();
  // A store kept in the given file (UTF-8 path), e.g. for tools and tests.
  explicit SettingsStore(std::string utf8FilePath);
  // Closes the open key, writing its changes back.
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  const std::string& FilePath() const { return path_; }

  // Key paths: a leading "\" is absolute; otherwise the path is relative to
  // the open key (absolute when none is open). A parent of a stored key
  // exists too. The empty path and names holding line breaks are refused.
  bool KeyExists(const std::u16string& key);
  // Makes the key in the file at once; false when the file cannot be
  // written (folder missing and not creatable, no rights...). Leaves the
  // open key as it is.
  bool CreateKey(const std::u16string& key);
  // Opens the key for reading and writing values; with canCreate false a
  // missing key gives false and nothing is written.
  bool OpenKey(const std::u16string& key, bool canCreate);
  // Writes the values changed since OpenKey back to the file and closes the
  // key. False only when there were changes and they could not be written.
  bool CloseKey();
  bool HasOpenKey() const { return open_; }

  // Values of the open key. A missing value (or no open key) reads as "".
  bool ValueExists(const std::u16string& name) const;
  std::u16string ReadString(const std::u16string& name) const;
  // Raises SettingsError when no key is open.
  void WriteString(const std::u16string& name, const std::u16string& value);

 private:
  using Values = std::map<std::u16string, std::u16string>;
  using Keys = std::map<std::u16string, Values>;

  bool Resolve(const std::u16string& key, std::u16string& full) const;
  Keys Load() const;
  bool Save(const Keys& keys) const;

  std::string path_;
  bool open_ = false;
  std::u16string current_;  // full path of the open key, without leading "\"
  Values values_;           // the open key's values as read, plus changes
  std::set<std::u16string> changed_;
};

}  // namespace sys
