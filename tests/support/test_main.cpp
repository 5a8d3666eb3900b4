// Every test process gets its own HOME, XDG_CONFIG_HOME and TMPDIR so that
// tests running in parallel never see each other's settings or files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/net/http.h"
#include "tests/support/spawn.h"

namespace testsupport {
std::filesystem::path& TempDirStorage();
}

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/quirelle-test-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    perror("mkdtemp");
    return 2;
  }
  fs::path root = pattern;
  // The judges' kept answers outlive the run: below the user's cache folder,
  // found before HOME moves.
  if (!std::getenv("QUIRELLE_JUDGE_CACHE")) {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    if (cache && *cache)
      setenv("QUIRELLE_JUDGE_CACHE", (fs::path(cache) / "quirelle" / "judges").c_str(), 1);
    else if (home && *home)
      setenv("QUIRELLE_JUDGE_CACHE", (fs::path(home) / ".cache" / "quirelle" / "judges").c_str(), 1);
  }
  fs::create_directories(root / "home");
  fs::create_directories(root / "config");
  fs::create_directories(root / "tmp");
  setenv("HOME", (root / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("TMPDIR", (root / "tmp").c_str(), 1);
  // Text measures depend on the fonts: tests see only the ones setup installs.
  setenv("QUIRELLE_FONT_SET", "pinned", 1);
  testsupport::TempDirStorage() = root / "tmp";
  // No test may reach past this machine, whatever URL it is handed.
  net::SetLoopbackOnly(true);

  testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  testsupport::LogProcessTimes();

  std::error_code ec;
  fs::remove_all(root, ec);
  return rc;
}
