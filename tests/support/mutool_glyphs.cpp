#include "tests/support/mutool_glyphs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace testsupport {

namespace {

// The number after `key="` in the line; false when there is none.
bool Attr(const std::string& line, const char* key, double& out) {
  const std::string k = std::string(" ") + key + "=\"";
  const size_t at = line.find(k);
  if (at == std::string::npos) return false;
  out = std::strtod(line.c_str() + at + k.size(), nullptr);
  return true;
}

bool Same(const TracedGlyph& a, const TracedGlyph& b) {
  return std::fabs(a.x - b.x) < 1e-3 && std::fabs(a.y - b.y) < 1e-3;
}

}  // namespace

std::vector<std::vector<TracedGlyph>> MutoolGlyphs(const std::filesystem::path& Pdf, int Seconds) {
  std::vector<std::vector<TracedGlyph>> pages;
  const std::string command =
      "timeout " + std::to_string(Seconds) + " mutool trace '" + Pdf.string() + "' 2>/dev/null; echo \"<exit $?>\"";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string line;
  double m[6] = {1, 0, 0, 1, 0, 0};
  bool inText = false;
  std::vector<TracedGlyph> element;
  int exitCode = -1;
  // Only a stroke or clip can repeat what was just filled or stroked: two
  // fills of the same text are two strings shown.
  bool mayRepeat = false;
  auto endElement = [&] {
    if (pages.empty()) return;
    std::vector<TracedGlyph>& page = pages.back();
    bool repeat = mayRepeat && !element.empty() && element.size() <= page.size();
    for (size_t i = 0; repeat && i < element.size(); ++i)
      repeat = Same(element[i], page[page.size() - element.size() + i]);
    if (!repeat) page.insert(page.end(), element.begin(), element.end());
    element.clear();
  };
  char buffer[4096];
  while (fgets(buffer, sizeof buffer, pipe)) {
    line += buffer;
    if (line.empty() || line.back() != '\n') continue;
    const size_t start = line.find_first_not_of(' ');
    const std::string_view tag = start == std::string::npos ? std::string_view() : std::string_view(line).substr(start);
    if (tag.starts_with("<page ")) {
      pages.emplace_back();
    } else if (tag.starts_with("<exit ")) {
      exitCode = std::atoi(line.c_str() + start + 6);
    } else if (tag.starts_with("<fill_text") || tag.starts_with("<stroke_text") || tag.starts_with("<clip_text") ||
               tag.starts_with("<clip_stroke_text") || tag.starts_with("<ignore_text")) {
      inText = true;
      mayRepeat = !tag.starts_with("<fill_text") && !tag.starts_with("<ignore_text");
      element.clear();
      const size_t at = line.find(" transform=\"");
      if (at != std::string::npos) {
        const char* p = line.c_str() + at + 12;
        for (double& v : m) v = std::strtod(p, const_cast<char**>(&p));
      }
      if (tag.find("/>") != std::string_view::npos) inText = false;
    } else if (tag.starts_with("</fill_text") || tag.starts_with("</stroke_text") || tag.starts_with("</clip_text") ||
               tag.starts_with("</clip_stroke_text") || tag.starts_with("</ignore_text")) {
      endElement();
      inText = false;
    } else if (inText && tag.starts_with("<g ") && line.find(" glyph=\"") != std::string::npos) {
      // A <g> without a glyph carries the further characters of one glyph
      // that stands for several (a ligature's ToUnicode text).
      double x = 0, y = 0;
      if (Attr(line, "x", x) && Attr(line, "y", y))
        element.push_back({x * m[0] + y * m[2] + m[4], x * m[1] + y * m[3] + m[5]});
    }
    line.clear();
  }
  pclose(pipe);
  if (exitCode != 0) return {};
  return pages;
}

}  // namespace testsupport
