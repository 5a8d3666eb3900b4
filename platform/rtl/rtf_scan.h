#pragma once
// The control-word scan of RTF readers: the letters, sign, digits and
// delimiter after a backslash. Each reader brings its own byte source and
// decides what a parameter that overflowed means to it.
#include <cstdint>

namespace rtl {

struct RtfControlWord {
  static constexpr int kMaxName = 32;
  char name[kMaxName + 1] = {};  // the first kMaxName letters, NUL-terminated
  int length = 0;                // letters kept in name
  int64_t letters = 0;           // letters read, also those not kept
  int32_t value = 0;             // 0 without digits or after an overflow
  bool hasParam = false;         // digits followed the letters
  bool overflow = false;         // the digits did not fit a 32-bit signed value
};

inline bool IsRtfLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool IsRtfDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Scans a control word whose first letter `first` the caller has read.
// Source offers bool Next(unsigned char&) (false at the end of input) and
// void PutBack() (the last byte returned is read again). A blank delimiter is
// consumed, any other byte is put back; nothing is read past the end. A
// value that does not fit stops accumulating and reads as 0 (the magnitude is
// limited to 2147483647 before the sign applies).
template <class Source>
void ScanRtfControlWord(Source& src, unsigned char first, RtfControlWord& word) {
  word = RtfControlWord{};
  unsigned char c = first;
  bool more = true;
  while (more && IsRtfLetter(c)) {
    if (word.length < RtfControlWord::kMaxName) word.name[word.length++] = static_cast<char>(c);
    ++word.letters;
    more = src.Next(c);
  }
  word.name[word.length] = '\0';
  if (!more) return;
  bool negative = false;
  if (c == '-') {
    negative = true;
    if (!src.Next(c)) return;
  }
  if (IsRtfDigit(c)) {
    word.hasParam = true;
    int64_t v = 0;
    while (more && IsRtfDigit(c)) {
      if (!word.overflow) {
        v = v * 10 + (c - '0');
        if (v > INT32_MAX) word.overflow = true;
      }
      more = src.Next(c);
    }
    word.value = word.overflow ? 0 : static_cast<int32_t>(negative ? -v : v);
    if (!more) return;
  }
  if (c != ' ') src.PutBack();
}

}  // namespace rtl
