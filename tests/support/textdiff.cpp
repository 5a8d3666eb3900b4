#include "tests/support/textdiff.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <unordered_map>

namespace testsupport {

namespace {

icu::UnicodeString Nfkc(std::string_view utf8) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
  const icu::UnicodeString source = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), utf8.size()));
  icu::UnicodeString normal = U_SUCCESS(status) ? nfkc->normalize(source, status) : source;
  if (U_FAILURE(status)) normal = source;
  return normal;
}

// Format characters are not text: pdftotext wraps right-to-left lines in
// embedding marks.
bool IsFormat(UChar32 c) { return c == 0 || u_charType(c) == U_FORMAT_CHAR; }

}  // namespace

std::u32string NormalizeForDiff(std::string_view utf8) {
  const icu::UnicodeString normal = Nfkc(utf8);
  std::u32string out;
  out.reserve(static_cast<size_t>(normal.length()));
  for (int32_t i = 0; i < normal.length();) {
    const UChar32 c = normal.char32At(i);
    i += U16_LENGTH(c);
    if (u_isUWhiteSpace(c) || IsFormat(c)) continue;
    out += static_cast<char32_t>(c);
  }
  return out;
}

namespace {

// Length of the longest common subsequence, bit-parallel over a (Hyyrö).
size_t Lcs(const std::u32string& a, const std::u32string& b) {
  if (a.empty() || b.empty()) return 0;
  const size_t words = (a.size() + 63) / 64;
  std::unordered_map<char32_t, std::vector<uint64_t>> masks;
  for (size_t i = 0; i < a.size(); ++i) {
    auto& m = masks[a[i]];
    if (m.empty()) m.assign(words, 0);
    m[i / 64] |= uint64_t{1} << (i % 64);
  }
  std::vector<uint64_t> v(words, ~uint64_t{0});
  for (char32_t c : b) {
    auto it = masks.find(c);
    if (it == masks.end()) continue;
    const std::vector<uint64_t>& m = it->second;
    uint64_t carry = 0;
    for (size_t w = 0; w < words; ++w) {
      const uint64_t u = v[w] & m[w];
      const uint64_t t = v[w] + carry;
      const uint64_t sum = t + u;
      carry = (t < carry ? 1 : 0) | (sum < u ? 1 : 0);
      v[w] = sum | (v[w] & ~m[w]);
    }
  }
  size_t ones = 0;
  for (size_t w = 0; w < words; ++w) {
    uint64_t x = v[w];
    if (w + 1 == words && a.size() % 64) x &= (uint64_t{1} << (a.size() % 64)) - 1;
    ones += static_cast<size_t>(std::popcount(x));
  }
  return a.size() - ones;
}

}  // namespace

TextScore ScoreText(std::string_view ours, std::string_view reference, bool order) {
  const std::u32string a = NormalizeForDiff(ours), b = NormalizeForDiff(reference);
  TextScore s;
  s.ours = a.size(), s.theirs = b.size();
  std::unordered_map<char32_t, long> count;
  for (char32_t c : b) ++count[c];
  for (char32_t c : a)
    if (auto it = count.find(c); it != count.end() && it->second > 0) --it->second, ++s.common;
  s.recall = b.empty() ? 1 : static_cast<double>(s.common) / static_cast<double>(b.size());
  if (order) {
    const size_t longer = std::max(a.size(), b.size());
    s.order = longer == 0 ? 1 : static_cast<double>(Lcs(a, b)) / static_cast<double>(longer);
  }
  return s;
}

WordScore ScoreWords(std::string_view ours, std::string_view reference) {
  const auto words = [](std::string_view utf8) {
    std::unordered_map<std::u32string, long> count;
    const icu::UnicodeString normal = Nfkc(utf8);
    std::u32string word;
    const auto flush = [&] {
      if (!word.empty()) ++count[word];
      word.clear();
    };
    for (int32_t i = 0; i < normal.length();) {
      const UChar32 c = normal.char32At(i);
      i += U16_LENGTH(c);
      if (u_isUWhiteSpace(c)) {
        flush();
      } else if (!IsFormat(c)) {
        word += static_cast<char32_t>(c);
      }
    }
    flush();
    return count;
  };
  const auto a = words(ours), b = words(reference);
  WordScore s;
  for (const auto& [word, n] : b) {
    s.theirs += static_cast<size_t>(n);
    if (auto it = a.find(word); it != a.end()) s.common += static_cast<size_t>(std::min(n, it->second));
  }
  for (const auto& [word, n] : a) s.ours += static_cast<size_t>(n);
  s.recall = s.theirs ? static_cast<double>(s.common) / static_cast<double>(s.theirs) : 1;
  return s;
}

std::vector<std::string> SplitPages(const std::string& text) {
  std::vector<std::string> pages;
  size_t start = 0;
  while (start < text.size()) {
    const size_t ff = text.find('\f', start);
    if (ff == std::string::npos) {
      pages.push_back(text.substr(start));
      break;
    }
    pages.push_back(text.substr(start, ff - start));
    start = ff + 1;
  }
  return pages;
}

}  // namespace testsupport
