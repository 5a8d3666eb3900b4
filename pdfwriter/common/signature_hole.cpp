#include "pdfwriter/common/signature_hole.h"

#include <algorithm>

#include "platform/rtl/hex.h"

namespace pdfwriter {

size_t SignatureHoleDigits(size_t trialBytes) { return std::max(kSignatureHoleDigits, 2 * trialBytes + 64); }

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
  if (message.size() * 2 > holeDigits) return {};
  std::string hex = rtl::BytesToHex(message);
  hex.append(holeDigits - hex.size(), '0');
  return hex;
}

}  // namespace pdfwriter
