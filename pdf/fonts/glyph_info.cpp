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

  // The runs are handed on once all are known: a run that no single face
  // can show goes on as several, one per face.
  struct Part {
    std::u16string text;
    bool complex = false;
    TgtGlyphInfoList glyphs;
  };
  std::vector<Part> parts;
  int32_t counter = 0;
  for (int p = 0; p < itemCount && p < static_cast<int>(order.size()); ++p) {
    const int i = order[p];
    const size_t start = static_cast<size_t>(items[i].position);
    const size_t end = static_cast<size_t>(items[i + 1].position);
    const std::u16string run = Text.substr(start, end - start);
    const bool complex = shaping::IsComplex(run);

    // The requested face, then every installed face from the first: one
    // shaping per face and one sized font for the whole run; when none shows
    // it whole, each character the face lacks in the family that has it.
    std::vector<shaping::FallbackPart> shaped;
    try {
      shaped = shaping::ShapeInParts(lf, run, items[i], FallbackFonts());
    } catch (const rtl::Exception&) {
      shaped.clear();  // a run too long to describe
    }
    // Display order: the parts of a right-to-left run from its end.
    if (items[i].fRTL) std::reverse(shaped.begin(), shaped.end());
    for (const shaping::FallbackPart& part : shaped) {
      const gdi::SizedFont& font = *part.shaped.font;
      const shaping::ShapedRun& glyphRun = part.shaped.run;
      const shaping::Placement placement = shaping::Place(font, glyphRun);
      Part& out = parts.emplace_back();
      out.text = run.substr(part.start, part.end - part.start);
      out.complex = complex;
      out.glyphs.reserve(glyphRun.glyphs.size());
      for (size_t k = 0; k < glyphRun.glyphs.size(); ++k) {
        const uint16_t id = glyphRun.glyphs[k];
        const shaping::Abc abc = shaping::GlyphABC(font, id);
        out.glyphs.emplace_back(id, part.shaped.faceName, counter++, TgtABCWidth{abc.abcA, abc.abcB, abc.abcC},
                                placement.advances[k]);
      }
    }
  }
  const int count = static_cast<int>(parts.size());
  for (int k = 0; k < count; ++k) Callback(parts[k].text, k, count, parts[k].complex, parts[k].glyphs);
}

}  // namespace pdf
