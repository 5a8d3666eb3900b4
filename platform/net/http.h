#pragma once
// HTTP(S) transfers that never block their caller: each one is advanced by
// Poll(), so a window can drive it from a timer and stay responsive.
// Only http and https are spoken, and only to hosts that may be asked
// (see SetLoopbackOnly and the reserved names below).
#include <cstdint>
#include <memory>
#include <string>

namespace net {

// When on, every host that is not a loopback literal (127.0.0.0/8, ::1) or
// "localhost" is refused before any name lookup. Test processes turn it on.
void SetLoopbackOnly(bool on);
bool LoopbackOnly();

// How many transfers have reached the network layer in this process.
uint64_t TransfersStarted();

// Why a URL may not be fetched ("" when it may): a scheme other than http
// and https, no host, a reserved name (.example, .invalid, .test) or, in
// loopback-only mode, a host that is not a loopback literal.
std::string RefusalReason(const std::string& url);

// Scheme and host of a URL, lower-cased, as "scheme://host"; "" when the
// URL does not parse. Two URLs with equal origins may follow each other.
std::string SchemeAndHost(const std::string& url);

// A reference resolved against the page it was found on; "" when either
// does not parse.
std::string ResolveUrl(const std::string& base, const std::string& reference);

struct Limits {
  long connectTimeoutMs = 10'000;
  long pageTimeoutMs = 60'000;   // whole page requests
  long stallSeconds = 30;        // downloads slower than 1 byte/s this long
  size_t pageBodyCap = 1 << 20;  // bytes
  int maxRedirects = 5;          // HTTP redirections, each to the same origin
};

enum class TransferState { Running, Done, Failed };

class Transfer {
 public:
  virtual ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // Does what can be done now, waiting at most maxWaitMs for the network;
  // true while the transfer still runs.
  bool Poll(int maxWaitMs);
  // Polls until the transfer ends.
  void RunToEnd();
  // Ends a running transfer as failed ("cancelled").
  void Cancel();

  TransferState State() const { return state_; }
  // Why the transfer failed, for a log.
  const std::string& Error() const { return error_; }
  long HttpStatus() const { return status_; }
  // The URL finally read, after HTTP redirections.
  const std::string& Url() const { return url_; }

 protected:
  Transfer(std::string url, const Limits& limits, bool isDownload);
  void Start();
  // Body bytes as they arrive; false stops the transfer with why.
  virtual bool Receive(const char* data, size_t size, std::string& why) = 0;
  // Called once when the transfer ends either way; a false answer to ok
  // turns the end into a failure with why.
  virtual bool Finished(bool ok, std::string& why) = 0;
  void Fail(std::string reason);
  const Limits& limits() const { return limits_; }
  uint64_t ContentLength() const;

 private:
  struct Curl;
  static size_t WriteCallback(char* data, size_t size, size_t count, void* self);
  void Complete(int code);
  void Detach();
  void Restart(const std::string& url);

  std::unique_ptr<Curl> curl_;
  std::string url_;
  std::string origin_;
  Limits limits_;
  bool isDownload_;
  TransferState state_ = TransferState::Running;
  std::string error_;
  std::string writeError_;
  bool finished_ = false;
  long status_ = 0;
  int redirects_ = 0;
};

// A page read into memory, at most Limits::pageBodyCap bytes.
class PageRequest : public Transfer {
 public:
  explicit PageRequest(std::string url, const Limits& limits = {});
  ~PageRequest() override;
  const std::string& Body() const { return body_; }

 protected:
  bool Receive(const char* data, size_t size, std::string& why) override;
  bool Finished(bool, std::string&) override { return true; }

 private:
  std::string body_;
};

struct Progress {
  uint64_t total = 0;  // 0 while unknown
  uint64_t received = 0;
};

// A file downloaded into folder under a temporary name and renamed to
// folder/clientName only when complete; a cancelled, failed or short
// transfer leaves nothing behind.
class Download : public Transfer {
 public:
  Download(std::string url, std::string folder, std::string clientName, const Limits& limits = {});
  ~Download() override;
  Progress GetProgress() const;
  // The file's place once done.
  const std::string& Path() const { return path_; }

 protected:
  bool Receive(const char* data, size_t size, std::string& why) override;
  bool Finished(bool ok, std::string& why) override;

 private:
  std::string path_;
  std::string partPath_;
  int fd_ = -1;
  uint64_t total_ = 0;
  uint64_t received_ = 0;
};

// The name a download may take in its folder: the base name of clientName
// (no "/", no "..", not empty), else the URL's last path segment, else
// "update.bin".
std::string SafeClientName(const std::string& clientName, const std::string& url);

}  // namespace net
