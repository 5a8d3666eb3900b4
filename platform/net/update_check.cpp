#include "platform/net/update_check.h"

#include <cctype>

#include "platform/rtl/unicode.h"
#include "platform/system/process.h"

namespace net {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool StartsWithNoCase(const std::string& s, size_t at, const char* word) {
  for (size_t i = 0; word[i]; ++i) {
    if (at + i >= s.size() || std::tolower(static_cast<unsigned char>(s[at + i])) != word[i]) return false;
  }
  return true;
}

// Character references in attribute text: the five named ones and numeric
// ones; anything else stays as written.
std::u16string DecodeEntities(const std::string& raw) {
  std::u16string out;
  std::string plain;
  auto flush = [&] {
    out += rtl::FromUtf8(plain);
    plain.clear();
  };
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '&') {
      plain += raw[i];
      continue;
    }
    size_t semi = raw.find(';', i);
    if (semi == std::string::npos || semi - i > 10) {
      plain += raw[i];
      continue;
    }
    std::string name = raw.substr(i + 1, semi - i - 1);
    char32_t cp = 0;
    if (name == "amp") cp = '&';
    else if (name == "lt") cp = '<';
    else if (name == "gt") cp = '>';
    else if (name == "quot") cp = '"';
    else if (name == "apos") cp = '\'';
    else if (name.size() > 1 && name[0] == '#') {
      bool hex = name[1] == 'x' || name[1] == 'X';
      std::string digits = name.substr(hex ? 2 : 1);
      if (!digits.empty() && digits.size() <= 8 &&
          digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") == std::string::npos) {
        unsigned long v = std::stoul(digits, nullptr, hex ? 16 : 10);
        if (v > 0 && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF)) cp = static_cast<char32_t>(v);
      }
    }
    if (cp == 0) {
      plain += raw[i];
      continue;
    }
    flush();
    rtl::AppendCodePoint(out, cp);
    i = semi;
  }
  flush();
  return out;
}

}  // namespace

std::map<std::string, std::u16string> ParseUpdatePage(const std::string& html) {
  std::map<std::string, std::u16string> out;
  size_t pos = 0;
  while ((pos = html.find('<', pos)) != std::string::npos) {
    ++pos;
    if (!StartsWithNoCase(html, pos, "meta") || pos + 4 >= html.size() ||
        !(IsSpace(html[pos + 4]) || html[pos + 4] == '/' || html[pos + 4] == '>'))
      continue;
    pos += 4;
    std::optional<std::string> name, content;
    while (pos < html.size() && html[pos] != '>') {
      if (IsSpace(html[pos]) || html[pos] == '/') {
        ++pos;
        continue;
      }
      size_t start = pos;
      while (pos < html.size() && !IsSpace(html[pos]) && html[pos] != '=' && html[pos] != '>' && html[pos] != '/')
        ++pos;
      std::string attr = Lower(html.substr(start, pos - start));
      while (pos < html.size() && IsSpace(html[pos])) ++pos;
      std::string value;
      if (pos < html.size() && html[pos] == '=') {
        ++pos;
        while (pos < html.size() && IsSpace(html[pos])) ++pos;
        if (pos < html.size() && (html[pos] == '"' || html[pos] == '\'')) {
          char quote = html[pos++];
          size_t end = html.find(quote, pos);
          if (end == std::string::npos) end = html.size();
          value = html.substr(pos, end - pos);
          pos = end < html.size() ? end + 1 : end;
        } else {
          start = pos;
          while (pos < html.size() && !IsSpace(html[pos]) && html[pos] != '>') ++pos;
          value = html.substr(start, pos - start);
        }
      }
      if (attr == "name" && !name) name = value;
      else if (attr == "content" && !content) content = value;
      if (attr.empty() && pos < html.size() && html[pos] != '>') ++pos;  // a stray '='
    }
    if (name && content) out.emplace(Lower(*name), DecodeEntities(*content));
  }
  return out;
}

UpdateCheck::UpdateCheck(std::string url, std::u16string currentVersion, const Limits& limits)
    : current_(std::move(currentVersion)), limits_(limits) {
  origin_ = SchemeAndHost(url);
  Request(url);
}

UpdateCheck::~UpdateCheck() = default;

void UpdateCheck::Request(const std::string& url) {
  pageUrl_ = url;
  page_ = std::make_unique<PageRequest>(url, limits_);
  if (page_->State() != TransferState::Running) PageDone();
}

bool UpdateCheck::Poll(int maxWaitMs) {
  if (!running_) return false;
  if (!page_->Poll(maxWaitMs)) PageDone();
  return running_;
}

void UpdateCheck::RunToEnd() {
  while (Poll(100)) {
  }
}

void UpdateCheck::Cancel() {
  if (running_) {
    page_->Cancel();
    End("cancelled");
  }
}

void UpdateCheck::End(std::string reason) {
  running_ = false;
  reason_ = std::move(reason);
  page_.reset();
}

void UpdateCheck::PageDone() {
  if (page_->State() == TransferState::Failed) return End(pageUrl_ + ": " + page_->Error());
  auto meta = ParseUpdatePage(page_->Body());
  auto get = [&](const char* key) -> std::u16string {
    auto it = meta.find(key);
    return it == meta.end() ? std::u16string() : it->second;
  };
  std::string pageUrl = page_->Url();  // after HTTP redirections

  std::u16string redirection = get("mxredirection");
  if (!redirection.empty()) {
    if (++redirections_ > 5) return End("too many page redirections");
    std::string next = ResolveUrl(pageUrl, rtl::ToUtf8(redirection));
    if (next.empty() || SchemeAndHost(next) != origin_)
      return End("page redirection to another host: " + rtl::ToUtf8(redirection));
    return Request(next);
  }

  std::u16string product = get("mxproduct");
  std::u16string version = get("mxversion");
  if (product.empty() || version.empty()) return End("the page names no product or no version");
  // Plain text order on purpose: the published pages have always been
  // compared this way.
  if (!(version > current_)) return End("no newer version");

  UpdateInfo info;
  info.version = version;
  std::u16string download = get("mxdownload");
  std::string absolute = download.empty() ? std::string() : ResolveUrl(pageUrl, rtl::ToUtf8(download));
  if (absolute.empty() || SchemeAndHost(absolute) != origin_)
    return End("download outside the update site: " + rtl::ToUtf8(download));
  info.download = rtl::FromUtf8(absolute);
  info.clientName = rtl::FromUtf8(SafeClientName(rtl::ToUtf8(get("mxclientsidename")), absolute));
  info.runParameters = get("mxrunparameters");
  info.author = get("mxauthor");
  info.email = get("mxemail");
  result_ = std::move(info);
  End({});
}

bool Launch(const std::string& path) { return sys::ShellOpen(rtl::FromUtf8(path), u"open"); }

}  // namespace net
