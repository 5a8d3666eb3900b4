// Where lines may break in UTF-16 text: a class per code unit and a table of
// class pairs, searched backwards from a position that no longer fits or
// forwards for the first break after a text's start. Also the width of an
// item's raw text through the graphic interface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gdi {
class Canvas;
}

namespace richtext {

class TRVGraphicInterface;

// 0..21; 12 for every unit without a class of its own.
int GetLineBreakClass(char16_t c);
// 0: a break is allowed, 1: only with blanks between, 2: never.
int LineBreakPairEntry(int before, int after);

// The character (0-based, before Index) after which the line may break: a
// blank that is left out of the line, or the last character kept on it.
// -1 when there is none.
int FindLineBreakBefore(std::u16string_view text, int Index, bool IsLast, bool SkipSpaces);

// The first break inside text, after a preceding character (0: none, then
// the first character is the start) that had blanks after it when
// PrecededByBlank. Returns the number of characters before the break
// without the blanks before it; -1 for a break at the very start; the length
// without trailing blanks when there is no break. LastChar is the last
// non-blank character before the result (a blank when there is none).
int FindFirstLineBreak(std::u16string_view text, char16_t Preceding, bool PrecededByBlank, char16_t& LastChar);

// The width of raw item text: UTF-16 pairs when Unicode, else bytes.
int MeasureRawText(std::string_view raw, gdi::Canvas& Canvas, bool Unicode, TRVGraphicInterface& gi, bool BiDi);

}  // namespace richtext
