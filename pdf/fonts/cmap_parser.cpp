#include "pdf/fonts/cmap_parser.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "platform/rtl/exceptions.h"

namespace pdf {

namespace {

bool IsWhite(int c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

bool IsDelimiter(int c) {
  switch (c) {
    case '%': case '(': case ')': case '/': case '<': case '>': case '[': case ']': case '{': case '}':
      return true;
    default:
      return false;
  }
}

[[noreturn]] void NotANumber(const std::string& token) {
  std::u16string text(token.begin(), token.end());
  throw rtl::ConvertError(u"'" + text + u"' is not a valid integer value");
}

int64_t Decimal(const std::string& token) {
  size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  if (i == token.size()) NotANumber(token);
  int64_t v = 0;
  for (; i < token.size(); ++i) {
    if (token[i] < '0' || token[i] > '9') NotANumber(token);
    v = v * 10 + (token[i] - '0');
    if (v > 0x80000000LL) NotANumber(token);
  }
  v = negative ? -v : v;
  if (v > 0x7FFFFFFF) NotANumber(token);
  return v;
}

// The value of the hexadecimal digits of a token (its "<" and ">" passed
// over) from digit First on, Count of them at most: a destination of
// several characters is read a group at a time. Digits gets the number of
// all the token's digits. No digits, or a character that is no digit among
// those read, is an error.
uint32_t Hex(const std::string& token, size_t first, size_t count, size_t& digits) {
  uint32_t v = 0;
  size_t at = 0;
  for (char c : token) {
    if (c == '<' || c == '>') continue;
    if (at >= first && at - first < count) {
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else NotANumber(token);
      v = v << 4 | static_cast<uint32_t>(d);
    }
    ++at;
  }
  digits = at;
  if (at <= first) NotANumber(token);
  return v;
}

bool IsHex(const std::string& token) { return token.find('<') != std::string::npos; }

// A value of a range block: all hexadecimal digits (eight at most), or a
// decimal integer.
uint32_t RangeValue(const std::string& token, size_t& digits) {
  digits = 0;
  if (!IsHex(token)) return static_cast<uint32_t>(Decimal(token));
  const uint32_t v = Hex(token, 0, 8, digits);
  if (digits > 8) NotANumber(token);
  return v;
}
uint32_t RangeValue(const std::string& token) {
  size_t digits;
  return RangeValue(token, digits);
}

// A value of a single block: the first four hexadecimal digits.
uint32_t SingleValue(const std::string& token) {
  size_t digits;
  if (IsHex(token)) return Hex(token, 0, 4, digits);
  return static_cast<uint32_t>(Decimal(token));
}

// A destination of a single block: as SingleValue, but a UTF-16 surrogate
// pair (eight digits, a math letter past the basic plane) gives its code
// point instead of a lone high surrogate.
uint32_t DestinationValue(const std::string& token) {
  if (IsHex(token)) {
    size_t digits;
    const uint32_t hi = Hex(token, 0, 4, digits);
    if (digits == 8) {
      const uint32_t lo = Hex(token, 4, 4, digits);
      if (hi >= 0xD800 && hi <= 0xDBFF && lo >= 0xDC00 && lo <= 0xDFFF)
        return 0x10000 + ((hi - 0xD800) << 10) + (lo - 0xDC00);
    }
    return hi;
  }
  return SingleValue(token);
}

bool Contains(const std::string& token, const char* word) { return token.find(word) != std::string::npos; }

}  // namespace

// ---- tokenizer ----

bool TgtPSTokenizer::Refill() {
  if (FCurrentIndex < 0) return false;
  const int32_t keep = FCount - FCurrentIndex;
  if (keep > 0) std::memmove(FBuffer, FBuffer + FCurrentIndex, static_cast<size_t>(keep));
  FBufferIndex += FCurrentIndex;
  FCurrentIndex = 0;
  FCount = keep;
  const int64_t n = FStream->Read(FBuffer + keep, kBlockSize - keep);
  if (n > 0) FCount += static_cast<int32_t>(n);
  return n > 0;
}

int TgtPSTokenizer::ByteAt(int ahead) {
  if (FCurrentIndex < 0) return -1;
  if (FCurrentIndex + ahead >= FCount && !Refill() && FCurrentIndex + ahead >= FCount) {
    if (ahead == 0) FCurrentIndex = -1;
    return -1;
  }
  return FBuffer[FCurrentIndex + ahead];
}

int TgtPSTokenizer::PeekSlow() {
  int c = ByteAt(0);
  if (c == 0 && ByteAt(1) > 0) {
    Advance();
    c = ByteAt(0);
  }
  return c;
}

bool TgtPSTokenizer::GetNextToken(std::string& Token) {
  Token.clear();
  int c;
  for (;;) {
    c = Peek();
    if (c < 0) return false;
    Advance();
    if (IsWhite(c)) continue;
    if (c != '%') break;
    while ((c = Peek()) >= 0 && c != 10 && c != 13) Advance();
  }
  auto append = [&](int ch) {
    if (Token.size() < kMaxToken) Token += static_cast<char>(ch);
  };
  append(c);
  if (c == '(') {
    while ((c = Peek()) >= 0) {
      Advance();
      append(c);
      if (c == ')') break;
      if (c == '\\' && (c = Peek()) >= 0) {
        Advance();
        append(c);
      }
    }
  } else if (c == '<') {
    while ((c = Peek()) >= 0) {
      Advance();
      if (IsWhite(c)) continue;
      append(c);
      if (c == '>') break;
    }
  } else if (c != '[' && c != ']') {
    while ((c = Peek()) >= 0 && !IsWhite(c) && !IsDelimiter(c)) {
      Advance();
      append(c);
    }
  }
  return true;
}

// ---- parser ----

TgtPDCMapParser::TgtPDCMapParser(rtl::Stream* Stream) {
  TgtPSTokenizer tokens(Stream);
  std::string token, previous;
  for (; !FEndCMAP && tokens.GetNextToken(token); previous = token) {
    if (token == "endcmap") break;
    if (token == "usecmap" && previous.size() > 1 && previous[0] == '/') FUseCMap = previous.substr(1);
    if (token == "/Registry" || token == "/Ordering" || token == "/Supplement") {
      std::string value;
      if (!tokens.GetNextToken(value)) break;
      (token == "/Registry" ? FRegistry : token == "/Ordering" ? FOrdering : FSupplement) = value;
    } else if (token == "/WMode") {
      std::string value;
      if (!tokens.GetNextToken(value)) break;
      FWMode = static_cast<uint8_t>(Decimal(value));
    } else if (token == "begincidrange" || token == "beginbfrange") {
      ReadRangeBlock(tokens);
    } else if (token == "begincidchar" || token == "beginbfchar") {
      ReadSingleBlock(tokens);
    }
  }
  for (std::string* s : {&FRegistry, &FOrdering})
    s->erase(std::remove_if(s->begin(), s->end(), [](char c) { return c == '(' || c == ')'; }), s->end());
  BuildIndexes();
}

void TgtPDCMapParser::Inherit(const TgtPDCMapParser& Base) {
  // Later entries win in every lookup: the base's go first.
  FCIDList.insert(FCIDList.begin(), Base.FCIDList.begin(), Base.FCIDList.end());
  FCodeSpaceRangeList.insert(FCodeSpaceRangeList.begin(), Base.FCodeSpaceRangeList.begin(),
                             Base.FCodeSpaceRangeList.end());
  FCodeList.insert(FCodeList.begin(), Base.FCodeList.begin(), Base.FCodeList.end());
  if (FRegistry.empty() && FOrdering.empty()) {
    FRegistry = Base.FRegistry;
    FOrdering = Base.FOrdering;
    FSupplement = Base.FSupplement;
  }
  segments_.clear();
  BuildIndexes();
}

void TgtPDCMapParser::ReadRangeBlock(TgtPSTokenizer& tokens) {
  std::string first, last, dest;
  while (tokens.GetNextToken(first)) {
    if (first == "endcidrange" || first == "endbfrange" || first == "endcodespacerange") return;
    if (!tokens.GetNextToken(last)) return;
    const uint32_t start = RangeValue(first);
    size_t lastDigits;
    const uint32_t end = RangeValue(last, lastDigits);
    if (lastDigits == 2) FCodeSpaceRangeList.push_back({start, end, 0});
    if (!tokens.GetNextToken(dest)) return;
    if (dest != "[") {
      FCIDList.push_back({start, end, RangeValue(dest)});
      continue;
    }
    uint32_t c = start;
    while (tokens.GetNextToken(dest) && dest != "]") FCIDList.push_back({c, c, RangeValue(dest)}), ++c;
  }
}

void TgtPDCMapParser::ReadSingleBlock(TgtPSTokenizer& tokens) {
  std::string source, dest;
  auto ends = [&](const std::string& t) {
    // Each of the three words holds "end": most tokens are passed at once.
    if (!Contains(t, "end")) return FEndCMAP;
    if (Contains(t, "endcmap")) FEndCMAP = true;
    return FEndCMAP || Contains(t, "endcidchar") || Contains(t, "endbfchar");
  };
  while (tokens.GetNextToken(source) && !ends(source)) {
    if (!tokens.GetNextToken(dest) || ends(dest)) return;
    FCodeList.push_back({SingleValue(source), DestinationValue(dest)});
  }
}

void TgtPDCMapParser::BuildIndexes() {
  // Single mappings: a stable sort keeps list order among equal codes, so
  // the last of each run is the one that counts.
  codes_ = FCodeList;
  std::stable_sort(codes_.begin(), codes_.end(), [](const TgtCIDCode& a, const TgtCIDCode& b) { return a.CID < b.CID; });
  std::vector<TgtCIDCode> last;
  for (size_t i = 0; i < codes_.size(); ++i)
    if (i + 1 == codes_.size() || codes_[i + 1].CID != codes_[i].CID) last.push_back(codes_[i]);
  codes_ = std::move(last);

  // Ranges: sweep over their boundaries; each stretch between two
  // boundaries answers through the highest-indexed range open there.
  std::multimap<uint64_t, int64_t> events;  // +index+1 opens, -(index+1) closes
  for (size_t i = 0; i < FCIDList.size(); ++i) {
    const TgtCIDRange& r = FCIDList[i];
    if (r.CIDStart > r.CIDEnd) continue;
    events.emplace(r.CIDStart, static_cast<int64_t>(i) + 1);
    events.emplace(static_cast<uint64_t>(r.CIDEnd) + 1, -(static_cast<int64_t>(i) + 1));
  }
  std::set<uint32_t> open;
  for (auto it = events.begin(); it != events.end();) {
    const uint64_t at = it->first;
    for (; it != events.end() && it->first == at; ++it) {
      if (it->second > 0) open.insert(static_cast<uint32_t>(it->second - 1));
      else open.erase(static_cast<uint32_t>(-it->second - 1));
    }
    if (open.empty() || it == events.end()) continue;
    const uint32_t top = *open.rbegin();
    if (!segments_.empty() && segments_.back().end == at && segments_.back().range == top)
      segments_.back().end = it->first;
    else
      segments_.push_back({at, it->first, top});
  }
}

int64_t TgtPDCMapParser::GetCIDFromRanges(uint32_t Code) const {
  auto it = std::upper_bound(segments_.begin(), segments_.end(), Code,
                             [](uint32_t c, const Segment& s) { return c < s.start; });
  if (it == segments_.begin()) return -1;
  --it;
  if (Code >= it->end) return -1;
  const TgtCIDRange& r = FCIDList[it->range];
  return static_cast<uint32_t>(Code - r.CIDStart + r.Code);
}

int64_t TgtPDCMapParser::LookUpCID(uint32_t Code) const {
  auto it = std::lower_bound(codes_.begin(), codes_.end(), Code,
                             [](const TgtCIDCode& e, uint32_t c) { return e.CID < c; });
  if (it != codes_.end() && it->CID == Code) return it->Code;
  return GetCIDFromRanges(Code);
}

bool TgtPDCMapParser::IsSingleByteCodeRange(uint32_t Code) const {
  for (const TgtCIDRange& r : FCodeSpaceRangeList)
    if (r.CIDStart <= Code && Code <= r.CIDEnd) return true;
  return false;
}

}  // namespace pdf
