#pragma once
// A private CUPS daemon for tests: its own configuration, spool, cache and
// logs in a folder of the test's temporary tree, listening only on a unix
// socket there (never a network port). While it runs, CUPS_SERVER names that
// socket, so the library and the CUPS tools talk to it alone.
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace testsupport {

class PrivateCups {
 public:
  // Whether the daemon is installed (tests skip without it).
  static bool Installed();

  // Starts the daemon and waits (at most 20 s) until it answers; Running()
  // tells whether it did, Log() why not.
  PrivateCups();
  // Stops the daemon by its process id and restores CUPS_SERVER.
  ~PrivateCups();
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  bool Running() const { return running_; }
  const std::filesystem::path& Root() const { return root_; }
  // The error log so far, for failure messages.
  std::string Log() const;

  // A queue that turns jobs into PDF and writes them to `output` (a file
  // in a folder the daemon's filters can reach, e.g. below Root()).
  bool AddPdfQueue(const std::string& name, const std::filesystem::path& output, bool makeDefault = true);
  bool RemoveQueue(const std::string& name);

 private:
  std::filesystem::path root_;
  std::string socket_;
  std::string previousServer_;
  bool hadServer_ = false;
  pid_t pid_ = -1;
  bool running_ = false;
};

}  // namespace testsupport
