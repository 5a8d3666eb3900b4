// Every test process gets its own HOME, XDG_CONFIG_HOME and TMPDIR so that
// tests running in parallel never see each other's settings or files.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/net/http.h"

namespace testsupport {
std::filesystem::path& TempDirStorage();
}

namespace {

double Seconds(const rusage& u) {
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// With QUIRELLE_SPAWN_LOG=FILE, each test process adds a line of its own
// processor seconds and its children's, beside the lines of the programs
// it ran (tests/support/spawn.cpp).
void LogProcessTimes(const char* file) {
  rusage self{}, children{};
  getrusage(RUSAGE_SELF, &self);
  getrusage(RUSAGE_CHILDREN, &children);
  const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  std::string names;
  for (int i = 0; i < unit.total_test_suite_count(); ++i) {
    const testing::TestSuite& suite = *unit.GetTestSuite(i);
    for (int j = 0; j < suite.total_test_count(); ++j)
      if (suite.GetTestInfo(j)->should_run()) names += std::string(" ") + suite.name() + "." + suite.GetTestInfo(j)->name();
  }
  if (FILE* f = std::fopen(file, "a")) {
    std::fprintf(f, "process %.2f %.2f%s\n", Seconds(self), Seconds(children), names.c_str());
    std::fclose(f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/quirelle-test-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    perror("mkdtemp");
    return 2;
  }
  fs::path root = pattern;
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
  if (const char* log = std::getenv("QUIRELLE_SPAWN_LOG"); log && *log) LogProcessTimes(log);

  std::error_code ec;
  fs::remove_all(root, ec);
  return rc;
}
