#pragma once
// Plain-text helpers on URLs, used to resolve the addresses inside linked
// style sheets. No file system or network access happens here.
#include <string>

namespace html {

// The folder part of a URL, always ending in "/".
std::u16string UrlBase(const std::u16string& url);
// Whether a reference is a complete URL (a scheme before any "/", or mailto:).
bool UrlIsAbsolute(const std::u16string& url);
// The lower-cased protocol, possibly empty.
std::u16string UrlProtocol(const std::u16string& url);
// A relative reference resolved against a base.
std::u16string CombineUrl(std::u16string base, std::u16string rel);

}  // namespace html
