#pragma once
// The glyphs `mutool trace` reports for each page, as a peer for the text
// the interpreter shows: the origin of every <g> of the page's text
// elements, taken through the element's transform into mutool's device
// space (points from the top-left corner of the page box).
#include <filesystem>
#include <vector>

namespace testsupport {

struct TracedGlyph {
  double x = 0, y = 0;
};

// One list per page, in trace order. Text painted in several ways at once
// (fill and stroke, fill and clip) is traced once per way; a stroke or clip
// that repeats the glyphs just listed is left out, so that each shown glyph
// counts once.
// Empty when mutool fails or runs out of its time.
std::vector<std::vector<TracedGlyph>> MutoolGlyphs(const std::filesystem::path& Pdf, int Seconds = 60);

}  // namespace testsupport
