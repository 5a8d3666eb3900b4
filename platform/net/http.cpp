#include "platform/net/http.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace net {

namespace {

std::atomic<bool> gLoopbackOnly{false};
std::atomic<uint64_t> gStarted{0};

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// One parsed URL; parts are "" when absent.
struct UrlParts {
  bool ok = false;
  std::string scheme, host, path, url;
};

std::string Part(CURLU* h, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(h, part, &text, 0) != CURLUE_OK || !text) return {};
  std::string out = text;
  curl_free(text);
  return out;
}

UrlParts Parse(const std::string& url, const std::string& base = {}) {
  GlobalInit();
  UrlParts parts;
  CURLU* h = curl_url();
  if (!h) return parts;
  bool ok = true;
  if (!base.empty()) ok = curl_url_set(h, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK;
  if (ok) ok = curl_url_set(h, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
  if (ok) {
    parts.ok = true;
    parts.scheme = Lower(Part(h, CURLUPART_SCHEME));
    parts.host = Lower(Part(h, CURLUPART_HOST));
    parts.path = Part(h, CURLUPART_PATH);
    parts.url = Part(h, CURLUPART_URL);
  }
  curl_url_cleanup(h);
  return parts;
}

bool IsLoopbackHost(std::string host) {
  if (host == "localhost") return true;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
    in6_addr a6{};
    return inet_pton(AF_INET6, host.c_str(), &a6) == 1 && IN6_IS_ADDR_LOOPBACK(&a6);
  }
  in_addr a4{};
  return inet_pton(AF_INET, host.c_str(), &a4) == 1 && (ntohl(a4.s_addr) >> 24) == 127;
}

}  // namespace

void SetLoopbackOnly(bool on) { gLoopbackOnly = on; }
bool LoopbackOnly() { return gLoopbackOnly; }
uint64_t TransfersStarted() { return gStarted; }

std::string RefusalReason(const std::string& url) {
  UrlParts parts = Parse(url);
  if (!parts.ok) return "not a URL";
  if (parts.scheme != "http" && parts.scheme != "https") return "only http and https are fetched";
  std::string host = parts.host;
  while (!host.empty() && host.back() == '.') host.pop_back();
  if (host.empty()) return "no host";
  // Names reserved for documentation and tests never lead anywhere; asking
  // the resolver would only leak the query.
  for (const char* name : {"example", "invalid", "test"}) {
    if (host == name || EndsWith(host, std::string(".") + name)) return "reserved host name " + host;
  }
  if (gLoopbackOnly && !IsLoopbackHost(host)) return "host " + host + " refused (loopback only)";
  return {};
}

std::string SchemeAndHost(const std::string& url) {
  UrlParts parts = Parse(url);
  if (!parts.ok || parts.host.empty()) return {};
  std::string host = parts.host;
  while (!host.empty() && host.back() == '.') host.pop_back();
  return parts.scheme + "://" + host;
}

std::string ResolveUrl(const std::string& base, const std::string& reference) {
  UrlParts parts = Parse(reference, base);
  return parts.ok ? parts.url : std::string();
}

std::string SafeClientName(const std::string& clientName, const std::string& url) {
  auto baseName = [](const std::string& name) -> std::string {
    size_t cut = name.find_last_of("/\\");
    std::string b = cut == std::string::npos ? name : name.substr(cut + 1);
    if (b.empty() || b == "." || b == ".." || b.find('\0') != std::string::npos) return {};
    return b;
  };
  std::string name = baseName(clientName);
  if (name.empty()) name = baseName(Parse(url).path);
  return name.empty() ? "update.bin" : name;
}

// ---------------------------------------------------------------------------

struct Transfer::Curl {
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  bool attached = false;
  ~Curl() {
    if (attached) curl_multi_remove_handle(multi, easy);
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
  }
};

Transfer::Transfer(std::string url, const Limits& limits, bool isDownload)
    : curl_(std::make_unique<Curl>()), url_(std::move(url)), limits_(limits), isDownload_(isDownload) {
  GlobalInit();
  origin_ = SchemeAndHost(url_);
}

Transfer::~Transfer() = default;

void Transfer::Start() {
  std::string refused = RefusalReason(url_);
  if (!refused.empty()) return Fail(refused);
  curl_->multi = curl_multi_init();
  curl_->easy = curl_easy_init();
  if (!curl_->multi || !curl_->easy) return Fail("cannot start a transfer");
  CURL* e = curl_->easy;
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Redirections are followed here, one at a time, so each target is checked
  // before anything is asked of it.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(e, CURLOPT_USERAGENT, "Quirelle");
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, limits_.connectTimeoutMs);
  if (isDownload_) {
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, limits_.stallSeconds);
  } else {
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, limits_.pageTimeoutMs);
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.pageBodyCap));
  }
  // A proxy from the environment would carry loopback-only traffic elsewhere.
  if (gLoopbackOnly) curl_easy_setopt(e, CURLOPT_PROXY, "");
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::WriteCallback);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
  Restart(url_);
}

void Transfer::Restart(const std::string& url) {
  url_ = url;
  if (curl_->attached) {
    curl_multi_remove_handle(curl_->multi, curl_->easy);
    curl_->attached = false;
  }
  curl_easy_setopt(curl_->easy, CURLOPT_URL, url_.c_str());
  if (curl_multi_add_handle(curl_->multi, curl_->easy) != CURLM_OK) return Fail("cannot start a transfer");
  curl_->attached = true;
  ++gStarted;
}

size_t Transfer::WriteCallback(char* data, size_t size, size_t count, void* self) {
  auto* t = static_cast<Transfer*>(self);
  size_t n = size * count;
  long status = 0;
  curl_easy_getinfo(t->curl_->easy, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 300 && status < 400) return n;  // a redirection's own body
  return t->Receive(data, n, t->writeError_) ? n : 0;
}

uint64_t Transfer::ContentLength() const {
  curl_off_t length = -1;
  if (curl_->easy) curl_easy_getinfo(curl_->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  return length > 0 ? static_cast<uint64_t>(length) : 0;
}

bool Transfer::Poll(int maxWaitMs) {
  if (state_ != TransferState::Running) return false;
  for (int round = 0; round < 2 && state_ == TransferState::Running; ++round) {
    int running = 0;
    curl_multi_perform(curl_->multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(curl_->multi, &left)) {
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == curl_->easy) {
        Complete(msg->data.result);
        break;
      }
    }
    if (round == 0 && state_ == TransferState::Running && maxWaitMs > 0)
      curl_multi_poll(curl_->multi, nullptr, 0, maxWaitMs, nullptr);
    else
      break;
  }
  return state_ == TransferState::Running;
}

void Transfer::RunToEnd() {
  while (Poll(100)) {
  }
}

void Transfer::Cancel() {
  if (state_ == TransferState::Running) Fail("cancelled");
}

void Transfer::Detach() {
  if (curl_->attached) {
    curl_multi_remove_handle(curl_->multi, curl_->easy);
    curl_->attached = false;
  }
}

void Transfer::Fail(std::string reason) {
  if (finished_) return;
  Detach();
  error_ = std::move(reason);
  state_ = TransferState::Failed;
  finished_ = true;
  std::string ignored;
  Finished(false, ignored);
}

void Transfer::Complete(int result) {
  auto code = static_cast<CURLcode>(result);
  curl_easy_getinfo(curl_->easy, CURLINFO_RESPONSE_CODE, &status_);
  if (code == CURLE_WRITE_ERROR && !writeError_.empty()) return Fail(writeError_);
  if (code == CURLE_FILESIZE_EXCEEDED) return Fail("the page is larger than its limit");
  if (code == CURLE_OPERATION_TIMEDOUT) return Fail("timed out");
  if (code == CURLE_HTTP_RETURNED_ERROR) return Fail("HTTP status " + std::to_string(status_));
  if (code != CURLE_OK) return Fail(curl_easy_strerror(code));
  if (status_ >= 300 && status_ < 400) {
    char* target = nullptr;
    curl_easy_getinfo(curl_->easy, CURLINFO_REDIRECT_URL, &target);
    if (!target) return Fail("HTTP status " + std::to_string(status_) + " without a location");
    std::string next = target;
    if (++redirects_ > limits_.maxRedirects) return Fail("too many redirections");
    if (SchemeAndHost(next) != origin_) return Fail("redirection to another host: " + next);
    std::string refused = RefusalReason(next);
    if (!refused.empty()) return Fail(refused);
    return Restart(next);
  }
  if (status_ < 200 || status_ >= 300) return Fail("HTTP status " + std::to_string(status_));
  Detach();
  finished_ = true;
  std::string why;
  if (Finished(true, why)) {
    state_ = TransferState::Done;
  } else {
    error_ = why;
    state_ = TransferState::Failed;
  }
}

// ---------------------------------------------------------------------------

PageRequest::PageRequest(std::string url, const Limits& limits) : Transfer(std::move(url), limits, false) {
  Start();
}

PageRequest::~PageRequest() = default;

bool PageRequest::Receive(const char* data, size_t size, std::string& why) {
  // The size header can be absent or lie; the cap holds either way.
  if (body_.size() + size > limits().pageBodyCap) {
    why = "the page is larger than its limit";
    return false;
  }
  body_.append(data, size);
  return true;
}

// ---------------------------------------------------------------------------

Download::Download(std::string url, std::string folder, std::string clientName, const Limits& limits)
    : Transfer(url, limits, true) {
  if (folder.empty()) folder = ".";
  if (folder.back() != '/') folder += '/';
  std::string name = SafeClientName(clientName, url);
  path_ = folder + name;
  std::string pattern = folder + "." + name + ".XXXXXX";
  fd_ = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) {
    Fail("cannot create a file in " + folder + ": " + std::strerror(errno));
    return;
  }
  partPath_ = pattern;
  Start();
}

Download::~Download() {
  if (State() == TransferState::Running) Cancel();
}

Progress Download::GetProgress() const { return {total_, received_}; }

bool Download::Receive(const char* data, size_t size, std::string& why) {
  if (total_ == 0) total_ = ContentLength();
  while (size > 0) {
    ssize_t n = ::write(fd_, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      why = "cannot write " + partPath_ + ": " + std::strerror(errno);
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
    received_ += static_cast<uint64_t>(n);
  }
  return true;
}

bool Download::Finished(bool ok, std::string& why) {
  if (fd_ < 0) return false;
  if (ok && total_ == 0) total_ = ContentLength();
  if (ok && total_ != 0 && received_ != total_) {
    ok = false;
    why = "the download ended early";
  }
  if (ok && ::close(fd_) != 0) {
    ok = false;
    why = "cannot write " + partPath_ + ": " + std::strerror(errno);
  } else if (!ok) {
    ::close(fd_);
  }
  fd_ = -1;
  if (ok && std::rename(partPath_.c_str(), path_.c_str()) != 0) {
    ok = false;
    why = "cannot rename the download to " + path_ + ": " + std::strerror(errno);
  }
  if (!ok) ::unlink(partPath_.c_str());
  if (ok && total_ == 0) total_ = received_;
  return ok;
}

}  // namespace net
