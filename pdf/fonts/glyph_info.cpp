#include "pdf/fonts/glyph_info.h"

#include <optional>

#include "platform/gdi/font_engine.h"
#include "platform/gdi/font_mapper.h"
#include "platform/gdi/gdi.h"
#include "platform/rtl/exceptions.h"
#include "platform/shaping/shaping.h"

namespace pdf {

namespace {

// The installed faces, taken once: the order in which faces are tried for
// a run the requested font cannot show. Vertical "@" and empty names never
// lead: they are left out of the list altogether.
const std::vector<std::u16string>& FallbackFonts() {
  static const std::vector<std::u16string> fonts = [] {
    std::vector<std::u16string> list = gdi::InstalledFamilies();
    size_t skip = 0;
    while (skip < list.size() && (list[skip].empty() || list[skip][0] == u'@')) ++skip;
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(skip));
    return list;
  }();
  return fonts;
}

}  // namespace

void TgtGlyphInfo::StringAnalyze(const std::u16string& Text, const graphics::Font& VclFont,
                                 const TgtScriptRunCallback& Callback) {
  if (Text.empty() || !Callback) return;
  const std::vector<shaping::Item> items = shaping::Itemize(Text, false);
  if (items.size() < 2) return;
  const int itemCount = static_cast<int>(items.size() - 1);
  std::vector<uint8_t> levels;
  for (int i = 0; i < itemCount; ++i) levels.push_back(items[i].bidiLevel);
  const std::vector<int> order = shaping::Layout(levels);
  const gdi::LogFont lf = gdi::LogFontFromFont(VclFont);

  int32_t counter = 0;
  for (int p = 0; p < itemCount && p < static_cast<int>(order.size()); ++p) {
    const int i = order[p];
    const size_t start = static_cast<size_t>(items[i].position);
    const size_t end = static_cast<size_t>(items[i + 1].position);
    const std::u16string run = Text.substr(start, end - start);
    const bool complex = shaping::IsComplex(run);

    // The requested face, then every installed face from the first: one
    // shaping per face and one sized font for the whole run.
    std::optional<shaping::FallbackRun> shaped;
    try {
      shaped = shaping::ShapeWithFallback(lf, run, items[i], FallbackFonts());
    } catch (const rtl::Exception&) {
      shaped.reset();  // a run too long to describe
    }
    if (!shaped) continue;

    const gdi::SizedFont& font = *shaped->font;
    const shaping::Placement placement = shaping::Place(font, shaped->run);
    TgtGlyphInfoList glyphs;
    glyphs.reserve(shaped->run.glyphs.size());
    for (size_t k = 0; k < shaped->run.glyphs.size(); ++k) {
      const uint16_t id = shaped->run.glyphs[k];
      const shaping::Abc abc = shaping::GlyphABC(font, id);
      glyphs.emplace_back(id, shaped->faceName, counter++, TgtABCWidth{abc.abcA, abc.abcB, abc.abcC},
                          placement.advances[k]);
    }
    Callback(run, p, itemCount, complex, glyphs);
  }
}

}  // namespace pdf
