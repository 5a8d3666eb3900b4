#pragma once
// The constant tables of the Compact Font Format: the 391 standard strings,
// the Standard and Expert encodings (code to SID) and the three predefined
// charsets (SIDs of glyphs 1, 2, ... in their published order).
#include <cstdint>
#include <span>
#include <string_view>

namespace pdf::cfftables {

inline constexpr int kStandardStringCount = 391;
// SID 0 (".notdef") to 390 ("Semibold").
std::string_view StandardString(int sid);
// 256 SIDs each, unmapped codes 0.
std::span<const uint16_t, 256> StandardEncoding();
std::span<const uint16_t, 256> ExpertEncoding();
// 228, 165 and 86 SIDs.
std::span<const uint16_t> ISOAdobeCharset();
std::span<const uint16_t> ExpertCharset();
std::span<const uint16_t> ExpertSubsetCharset();

}  // namespace pdf::cfftables
