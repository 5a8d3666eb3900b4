#pragma once
// Pieces the shaping sources share; not for other libraries.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/shaping/shaping.h"

namespace shaping::detail {

// Embedding level per code unit (both units of a surrogate pair alike).
// forcedRtl, when given, says per code unit which characters count as
// strong right-to-left (1), strong left-to-right (0), Arabic numbers (2)
// or neutral (3) instead of their own bidi types.
std::vector<uint8_t> BidiLevels(std::u16string_view text, bool rtlParagraph, const uint8_t* forced = nullptr);

// Itemizes from given levels (one per code unit).
std::vector<Item> ItemsFromLevels(std::u16string_view text, const std::vector<uint8_t>& levels);

// Shape, with optional ligatures switchable.
ShapedRun ShapeRun(const gdi::SizedFont& font, std::u16string_view runText, const Item& item, bool ligatures);

}  // namespace shaping::detail
