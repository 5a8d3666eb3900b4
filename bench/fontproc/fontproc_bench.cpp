// bench/fontproc [--compare] FONT TEXTFILE: the font processor decomposes
// every glyph of FONT at 50 pt and measures every line of TEXTFILE (UTF-8).
// With --compare, a plain loop of the same FreeType calls on the same face
// runs beside it and the ratio is printed.
#include <sys/resource.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "pdf/fonts/font_processor.h"
#include "platform/rtl/unicode.h"

namespace {

constexpr int kSize = 50;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct Result {
  double seconds = 0;
  size_t points = 0;
  int64_t widths = 0;
};

Result RunProcessor(const std::string& font, const std::vector<std::u16string>& lines) {
  Result r;
  const auto start = std::chrono::steady_clock::now();
  int32_t error = 0;
  pdf::TgtFontProcessor p(font, kSize, 96, 96, error);
  if (error) throw std::runtime_error("font processor error " + std::to_string(error));
  bool reverse, evenOdd;
  double ay, ax;
  std::vector<double> points;
  for (int32_t g = 0; g < p.GlyphCount(); ++g)
    if (p.DecomposeOutlineGlyphIndex(static_cast<uint32_t>(g), kSize, reverse, evenOdd, ay, ax, points) == 0)
      r.points += points.size();
  for (const auto& line : lines) r.widths += p.GetTextWidth(line);
  r.seconds = Seconds(start);
  return r;
}

int Collect(const FT_Vector*, void* user) {
  ++*static_cast<size_t*>(user);
  return 0;
}
int Collect2(const FT_Vector*, const FT_Vector*, void* user) { return Collect(nullptr, user); }
int Collect3(const FT_Vector*, const FT_Vector*, const FT_Vector*, void* user) { return Collect(nullptr, user); }

Result RunFreeType(const std::string& font, const std::vector<std::u16string>& lines) {
  Result r;
  const auto start = std::chrono::steady_clock::now();
  FT_Library lib;
  FT_Face face;
  if (FT_Init_FreeType(&lib) || FT_New_Face(lib, font.c_str(), 0, &face)) throw std::runtime_error("FreeType");
  FT_Set_Char_Size(face, kSize * 64, kSize * 64, 72, 72);
  static const FT_Outline_Funcs funcs = {&Collect, &Collect, &Collect2, &Collect3, 0, 0};
  for (FT_Long g = 0; g < face->num_glyphs; ++g)
    if (FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_HINTING) == 0 &&
        face->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
      FT_Outline_Decompose(&face->glyph->outline, &funcs, &r.points);
  for (const auto& line : lines)
    for (char16_t c : line) {
      const FT_UInt gi = FT_Get_Char_Index(face, c);
      if (gi && FT_Load_Glyph(face, gi, FT_LOAD_NO_HINTING) == 0) r.widths += (face->glyph->advance.x + 32) >> 6;
    }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  r.seconds = Seconds(start);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::string> args(argv + 1, argv + argc);
  bool compare = false;
  if (!args.empty() && args[0] == "--compare") {
    compare = true;
    args.erase(args.begin());
  }
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: fontproc [--compare] FONT TEXTFILE\n");
    return 2;
  }
  try {
    std::ifstream in(args[1]);
    if (!in) throw std::runtime_error("cannot read " + args[1]);
    std::vector<std::u16string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(rtl::FromUtf8(line));
    const Result ours = RunProcessor(args[0], lines);
    std::printf("processor: %.4f s, %zu outline values, %lld width sum, %zu lines\n", ours.seconds, ours.points,
                static_cast<long long>(ours.widths), lines.size());
    if (compare) {
      const Result ft = RunFreeType(args[0], lines);
      std::printf("freetype loop: %.4f s, ratio %.2f\n", ft.seconds, ours.seconds / ft.seconds);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fontproc: %s\n", e.what());
    return 1;
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("wall %.3f s, peak memory %ld KiB\n", Seconds(start), ru.ru_maxrss);
  return 0;
}
