#pragma once
// The room a signed file keeps for its signature: the reserved dictionary,
// the hexadecimal value hole and the byte range around it. Both writers use
// it; the signing itself is the caller's.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pdfwriter {

// Blanks reserved for the signature dictionary with a hole of the default
// size, and that hole's hexadecimal digits.
inline constexpr size_t kSignatureDictionaryBlanks = 3501;
inline constexpr size_t kSignatureHoleDigits = 3000;

// Digits the hole needs for a signer whose message over a 20-byte digest
// has trialBytes bytes: never fewer than the default, so small keys keep
// the usual layout; a margin covers what may differ between two messages.
size_t SignatureHoleDigits(size_t trialBytes);
// The blanks to reserve for a hole of that many digits.
inline size_t SignatureDictionaryBlanks(size_t holeDigits) {
  return kSignatureDictionaryBlanks + (holeDigits > kSignatureHoleDigits ? holeDigits - kSignatureHoleDigits : 0);
}

// The dictionary's entries written over the reserved blanks, ending with the
// hole and the byte range: "... /Contents<" digits blanks ">/ByteRange [0 p1
// p2 rest]". dictionaryStart is the file offset of the first reserved blank,
// fileLength the finished file's length; entries the text before
// " /Contents<". p1 is the offset of "<", p2 the offset after ">".
struct SignatureLayout {
  std::string text;
  int64_t p1 = 0;
  int64_t p2 = 0;
  int64_t rest = 0;  // fileLength - p2
};
SignatureLayout LayOutSignatureDictionary(const std::string& entries, int64_t dictionaryStart, int64_t fileLength,
                                          size_t holeDigits);

// The message as upper-case hexadecimal, filled with "0" to holeDigits;
// "" when it does not fit.
std::string SignatureHexValue(std::string_view message, size_t holeDigits);

}  // namespace pdfwriter
