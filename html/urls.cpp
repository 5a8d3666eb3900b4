#include "html/urls.h"

#include "html/utils.h"

namespace html {

namespace {

constexpr size_t npos = std::u16string::npos;

std::u16string Lower(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return s;
}

// The part before the first "?".
std::u16string BeforeQuery(const std::u16string& url) { return url.substr(0, url.find(u'?')); }

}  // namespace

std::u16string UrlBase(const std::u16string& url) {
  std::u16string r = BeforeQuery(TrimWide(url));
  const size_t scheme = r.find(u"//");
  const size_t from = scheme == npos ? 0 : scheme + 2;
  const size_t slash = r.rfind(u'/');
  if (slash != npos && slash >= from) return r.substr(0, slash + 1);
  return r + u"/";
}

bool UrlIsAbsolute(const std::u16string& url) {
  const std::u16string s = BeforeQuery(url);
  const size_t sep = s.find(u"://");
  if (sep != npos && sep < s.find(u'/')) return true;
  return Lower(s).find(u"mailto:") != npos;
}

std::u16string UrlProtocol(const std::u16string& url) {
  const std::u16string s = BeforeQuery(url);
  const size_t sep = s.find(u"://");
  if (sep != npos) return Lower(s.substr(0, sep));
  if (!s.empty() && s[0] == u'/') return u"http";
  const std::u16string lower = Lower(s);
  if (lower.compare(0, 5, u"http:") == 0) return u"http";
  if (lower.compare(0, 7, u"mailto:") == 0) return u"mailto";
  return {};
}

std::u16string CombineUrl(std::u16string base, std::u16string rel) {
  base = TrimWide(base);
  const std::u16string protocol = UrlProtocol(base);
  // a: index of the first "/" of the base's path.
  size_t a = npos;
  if (Lower(base.substr(0, 8)) == u"file:///") {
    a = base.find(u'/', 8);
  } else if (const size_t sep = base.find(u"://"); sep != npos) {
    a = base.find(u'/', sep + 3);
    if (a == npos) a = sep + 2;
  } else {
    a = base.find(u'/');
  }
  if (a != npos) {
    if (base.empty() || base.back() != u'/') base += u'/';
  } else {
    base += u'/';
    a = base.size() - 1;
  }
  rel = TrimWide(rel);
  std::u16string r;
  if (rel.compare(0, 2, u"//") == 0) {
    r = protocol == u"file" ? u"file:///" + rel : protocol + u":" + rel;
  } else if (!rel.empty() && rel[0] == u'/') {
    r = base.substr(0, a + 1) + rel.substr(1);
  } else {
    r = base + rel;
  }
  for (size_t c = r.find(u"/../"); c != npos; c = r.find(u"/../")) {
    if (c > a) {
      const size_t prev = c == 0 ? npos : r.rfind(u'/', c - 1);
      if (prev == npos) break;
      r.erase(prev, c + 3 - prev);  // "/seg/.." goes, the "/" after stays
    } else {
      r.erase(c + 1, 3);
    }
  }
  for (size_t c = r.find(u"/./"); c != npos; c = r.find(u"/./")) r.erase(c + 1, 2);
  return r;
}

}  // namespace html
