#pragma once
// The enumeration behind GetFontCharsets, open for a test to replace.
#include <functional>
#include <string_view>
#include <vector>

#include "platform/gdi/gdi.h"

namespace docengine {

// Enumerates the fonts a logical font names, as the platform's extended
// family enumeration does.
using FontFamilyEnumerator = std::function<void(const gdi::LogFont&, const gdi::FontEnumProc&)>;

void GetFontCharsets(std::u16string_view faceName, std::vector<int>& charsets,
                     const FontFamilyEnumerator& enumerate);

}  // namespace docengine
