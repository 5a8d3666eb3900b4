#pragma once
// The update check: the maker's update page names the published version and
// the download in META tags; a newer version is reported, every failure ends
// the check quietly with a reason kept for a log.
#include <map>
#include <optional>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/http.h"

namespace net {

// META name (lower case) to content, entities decoded. Names are matched
// without regard to case, attributes in either order and with single,
// double or no quotes; the first tag of a name wins. Never throws.
std::map<std::string, std::u16string> ParseUpdatePage(const std::string& html);

struct UpdateInfo {
  std::u16string version;
  std::u16string download;  // absolute URL, same scheme and host as the page
  std::u16string clientName;
  std::u16string runParameters;
  std::u16string author;
  std::u16string email;
};

// Reads the page at url, following "mxRedirection" entries (at most five in
// a row, each to the first page's scheme and host), and answers an update
// when the page's "mxVersion" is greater than currentVersion. Versions are
// compared as plain text, so "4.10" is not newer than "4.4".
class UpdateCheck {
 public:
  UpdateCheck(std::string url, std::u16string currentVersion, const Limits& limits = {});
  ~UpdateCheck();

  // As Transfer::Poll: true while the check runs.
  bool Poll(int maxWaitMs);
  void RunToEnd();
  void Cancel();

  bool Running() const { return running_; }
  const std::optional<UpdateInfo>& Result() const { return result_; }
  // Why the check ended without an update ("" when it found one).
  const std::string& Reason() const { return reason_; }

 private:
  void Request(const std::string& url);
  void PageDone();
  void End(std::string reason);

  std::u16string current_;
  Limits limits_;
  std::string origin_;
  std::string pageUrl_;
  std::unique_ptr<PageRequest> page_;
  int redirections_ = 0;
  bool running_ = true;
  std::optional<UpdateInfo> result_;
  std::string reason_;
};

// Hands a downloaded file to the desktop ("open"); nothing is executed by
// us and no shell parses the path. Run parameters cannot pass that way.
bool Launch(const std::string& path);

}  // namespace net
