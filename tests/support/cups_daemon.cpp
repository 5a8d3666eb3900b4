#include "tests/support/cups_daemon.h"

#include <cups/cups.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace testsupport {

namespace {

constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kPdfPpd = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";
// The daemon outlives no test by more than this, whatever happens to the test.
constexpr const char* kDaemonLimit = "600";

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// The filters run as another user (lp): every folder above the root must let
// it pass, though not list.
void OpenPathForFilters(const fs::path& root) {
  for (fs::path p = root; !p.empty() && p != p.root_path(); p = p.parent_path()) {
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0 && !(st.st_mode & S_IXOTH)) ::chmod(p.c_str(), (st.st_mode & 07777) | S_IXOTH);
  }
}

}  // namespace

bool PrivateCups::Installed() { return ::access(kCupsd, X_OK) == 0; }

PrivateCups::PrivateCups() : root_(MakeTempDir("cups")) {
  for (const char* d : {"etc", "etc/ppd", "spool", "spool/tmp", "cache", "state", "log", "out"})
    fs::create_directories(root_ / d);
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(root_ / "out", fs::perms::all);
  fs::permissions(root_ / "spool" / "tmp", fs::perms::all | fs::perms::sticky_bit);
  OpenPathForFilters(root_);
  socket_ = (root_ / "cups.sock").string();
  const std::string r = root_.string();
  WriteFile(root_ / "etc" / "cupsd.conf",
            "Listen " + socket_ + "\n"
            "LogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
  WriteFile(root_ / "etc" / "cups-files.conf",
            "ServerRoot " + r + "/etc\nCacheDir " + r + "/cache\nStateDir " + r + "/state\n"
            "RequestRoot " + r + "/spool\nTempDir " + r + "/spool/tmp\n"
            "ErrorLog " + r + "/log/error_log\nAccessLog " + r + "/log/access_log\n"
            "PageLog " + r + "/log/page_log\nPrintcap " + r + "/printcap\nFileDevice Yes\n");
  hadServer_ = std::getenv("CUPS_SERVER") != nullptr;
  if (hadServer_) previousServer_ = std::getenv("CUPS_SERVER");
  setenv("CUPS_SERVER", socket_.c_str(), 1);
  cupsSetServer(socket_.c_str());  // the library keeps the first server it saw

  const std::string conf = (root_ / "etc" / "cupsd.conf").string();
  const std::string files = (root_ / "etc" / "cups-files.conf").string();
  pid_ = ::fork();
  if (pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    ::execlp("timeout", "timeout", "-k", "5", kDaemonLimit, kCupsd, "-f", "-c", conf.c_str(), "-s",
             files.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (pid_ < 0) return;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    if (fs::exists(socket_) && RunTool("timeout 10 lpstat -r") == 0) {
      running_ = true;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

PrivateCups::~PrivateCups() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  if (hadServer_) setenv("CUPS_SERVER", previousServer_.c_str(), 1);
  else unsetenv("CUPS_SERVER");
  cupsSetServer(nullptr);
}

std::string PrivateCups::Log() const {
  std::error_code ec;
  return fs::exists(root_ / "log" / "error_log", ec) ? ReadFile(root_ / "log" / "error_log") : std::string();
}

bool PrivateCups::AddPdfQueue(const std::string& name, const fs::path& output, bool makeDefault) {
  if (!running_) return false;
  const std::string uri = "file://" + output.string();
  // The PPD by its file: naming it as a model (-m) needs cups-driverd, which
  // only the full cups package brings.
  if (RunTool("timeout 30 lpadmin -p " + Quoted(name) + " -E -v " + Quoted(uri) + " -P " + kPdfPpd) != 0)
    return false;
  return !makeDefault || RunTool("timeout 30 lpadmin -d " + Quoted(name)) == 0;
}

bool PrivateCups::RemoveQueue(const std::string& name) {
  return running_ && RunTool("timeout 30 lpadmin -x " + Quoted(name)) == 0;
}

}  // namespace testsupport
