#pragma once
// Reading operator operands: what the interpreter's handlers share once the
// operator table has checked each operand's kind.
#include <algorithm>
#include <cstdint>
#include <string>

#include "pdf/core/objects.h"

namespace pdf::operands {

// An integer or real operand as a double; anything else 0.
inline double Num(const TgtPDBaseObject* o) {
  if (o->IsInteger()) return static_cast<double>(static_cast<const TgtPDInteger*>(o)->GetValue());
  if (o->IsReal()) return static_cast<double>(static_cast<const TgtPDReal*>(o)->GetValue());
  return 0;
}

// An integer operand, limited to the 32-bit range.
inline int32_t Int(const TgtPDBaseObject* o) {
  const int64_t v = static_cast<const TgtPDInteger*>(o)->GetValue();
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

inline int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A name operand as the resource dictionaries key it: the lexer keeps a
// name's text as written, so "#xx" escapes are decoded here.
inline std::string NameOf(const TgtPDBaseObject* o) {
  const std::string& raw = static_cast<const TgtPDName*>(o)->GetValue();
  if (raw.find('#') == std::string::npos) return raw;
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    const int hi = raw[i] == '#' && i + 2 < raw.size() ? HexValue(raw[i + 1]) : -1;
    const int lo = hi >= 0 ? HexValue(raw[i + 2]) : -1;
    if (lo >= 0) {
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += raw[i];
    }
  }
  return out;
}

}  // namespace pdf::operands
