#include "pdfwriter/common/signature_hole.h"

#include <algorithm>

namespace pdfwriter {

size_t SignatureHoleDigits(size_t trialBytes) { return std::max(kSignatureHoleDigits, 2 * trialBytes + 64); }

std::string SignatureTextBytes(std::u16string_view text) {
  const bool latin1 = std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x100; });
  std::string out;
  if (latin1) {
    for (char16_t c : text) out += static_cast<char>(c);
    return out;
  }
  out = "\xFE\xFF";
  for (char16_t c : text) {
    out += static_cast<char>(c >> 8);
    out += static_cast<char>(c & 0xFF);
  }
  return out;
}

std::string EscapeLiteralBytes(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 8);
  for (char c : bytes) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '(': out += "\\("; break;
      case ')': out += "\\)"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  return out;
}

SignatureLayout LayOutSignatureDictionary(const std::string& entries, int64_t dictionaryStart, int64_t fileLength,
                                          size_t holeDigits) {
  SignatureLayout layout;
  layout.text = entries + " /Contents<";
  layout.p1 = dictionaryStart + static_cast<int64_t>(layout.text.size()) - 1;
  layout.text.append(holeDigits, ' ');
  layout.p2 = layout.p1 + static_cast<int64_t>(holeDigits) + 2;
  layout.rest = fileLength - layout.p2;
  layout.text += ">/ByteRange [0 " + std::to_string(layout.p1) + " " + std::to_string(layout.p2) + " " +
                 std::to_string(layout.rest) + "]";
  return layout;
}

std::string SignatureHexValue(std::string_view message, size_t holeDigits) {
  static const char kDigits[] = "0123456789ABCDEF";
  if (message.size() * 2 > holeDigits) return {};
  std::string hex;
  hex.reserve(holeDigits);
  for (unsigned char b : message) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  hex.append(holeDigits - hex.size(), '0');
  return hex;
}

}  // namespace pdfwriter
