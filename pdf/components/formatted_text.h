#pragma once
// The small tag language of TgtExPDFDocument::TextOut: <B>, <I>, <U>, <S>
// and their closing tags change the style of the current font, <FONT> with
// SIZE, COLOR, FACE and CHARSET pushes a font and </FONT> pops it. The text
// is cut into runs of one font each; a run ends only at a known tag, so
// unknown tags and line breaks are text of the run.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/graphics/color.h"
#include "platform/graphics/font.h"

namespace pdf {

using TgtTextRunSink = std::function<void(const graphics::Font& Font, const std::u16string& Text)>;

// Calls Run for each non-empty run in order. The first font is 12-point
// black Arial, character set 0, no style. A SIZE that is not a whole number
// raises rtl::ConvertError; the runs before it have been handed over.
void ReadFormattedText(std::u16string_view HTMLStr, const TgtTextRunSink& Run);

// A COLOR value: one of the sixteen names in any letter case, else seven
// characters "#RRGGBB"; anything else is black.
graphics::Color TagColor(std::u16string_view Value);
// A CHARSET name ("GREEK_CHARSET"...) in any letter case; 0 when unknown.
uint8_t TagCharset(std::u16string_view Name);

}  // namespace pdf
