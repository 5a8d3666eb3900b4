// Times every glyph's outline of each font program at size 50 and 72 dpi
// through our font engine, against FreeType loading the same program's
// glyphs unscaled and unhinted and decomposing them, in alternate rounds,
// and prints the ratio of the best rounds and the median ratio of a round.
// Opening (our Check reads every table; FreeType opens lazily) is printed
// on its own.
//
//   fontengine FONT...
//
// Prints one line per font, then wall time and peak memory.
#include <sys/resource.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/fonts/programs/font_engine.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Repeats `round` until a quarter of a second has passed; the fastest round.
template <typename F>
double Fastest(F&& round) {
  double best = 1e300, total = 0;
  for (int n = 0; n < 3 || (total < 0.25 && n < 10000); ++n) {
    const double t = round();
    best = std::min(best, t);
    total += t;
  }
  return best;
}

// What FreeType's decomposition hands us is summed, so none of it is idle work.
struct Sink {
  long sum = 0;
};
int Move(const FT_Vector* to, void* u) { static_cast<Sink*>(u)->sum += to->x + to->y; return 0; }
int Line(const FT_Vector* to, void* u) { static_cast<Sink*>(u)->sum += to->x + to->y; return 0; }
int Conic(const FT_Vector* c, const FT_Vector* to, void* u) {
  static_cast<Sink*>(u)->sum += c->x + to->y;
  return 0;
}
int Cubic(const FT_Vector* c1, const FT_Vector*, const FT_Vector* to, void* u) {
  static_cast<Sink*>(u)->sum += c1->x + to->y;
  return 0;
}

int Run(const std::string& path) {
  const std::string program = ReadFile(path);
  // Opening.
  long glyphs = 0;
  const double open = Fastest([&] {
    rtl::MemoryStream stream(program);
    pdf::TgtFontEngine engine;
    const auto t = Clock::now();
    pdf::TgtBaseFontHandler* h = engine.CreateFontFromStream(&stream);
    const double s = Seconds(t);
    if (!h) throw std::runtime_error("not a font program our engine reads");
    return s;
  });

  FT_Library lib;
  FT_Face face;
  if (FT_Init_FreeType(&lib) ||
      FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(program.data()), static_cast<FT_Long>(program.size()), 0, &face))
    throw std::runtime_error("FreeType cannot open it");
  glyphs = face->num_glyphs;

  // Ours (a fresh handler each round: outlines are cached) and FreeType's,
  // every glyph once, in alternate rounds so both see the same machine load.
  FT_Outline_Funcs funcs{Move, Line, Conic, Cubic, 0, 0};
  Sink sink;
  long drawn = 0;
  std::vector<double> oursTimes, theirsTimes, ratios;
  double total = 0;
  for (int round = 0; round < 5 || (total < 1.0 && round < 10000); ++round) {
    rtl::MemoryStream stream(program);
    pdf::TgtFontEngine engine;
    pdf::TgtBaseFontHandler* h = engine.CreateFontFromStream(&stream);
    auto t = Clock::now();
    long n = 0;
    for (long g = 0; g < glyphs; ++g)
      if (const auto* d = h->GetOutlineForGlyphID(static_cast<int32_t>(g), 50, 72, pdf::TgtFontEncoding::None))
        n += d->Count();
    const double ours = Seconds(t);
    drawn = n;
    t = Clock::now();
    for (long g = 0; g < glyphs; ++g)
      if (FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0)
        FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink);
    const double theirs = Seconds(t);
    oursTimes.push_back(ours);
    theirsTimes.push_back(theirs);
    ratios.push_back(ours / theirs);
    total += ours + theirs;
  }
  auto median = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  const double ours = *std::min_element(oursTimes.begin(), oursTimes.end());
  const double theirs = *std::min_element(theirsTimes.begin(), theirsTimes.end());
  FT_Done_Face(face);
  FT_Done_FreeType(lib);

  std::printf("%s: %ld glyphs (%ld instructions), open %.3f ms; outlines (best of %zu) ours %.3f ms (%.2f us/glyph), "
              "FreeType %.3f ms (%.2f us/glyph); ratio %.2f best, %.2f median\n",
              path.c_str(), glyphs, drawn, open * 1e3, ratios.size(), ours * 1e3, ours * 1e6 / std::max(1L, glyphs),
              theirs * 1e3, theirs * 1e6 / std::max(1L, glyphs), ours / theirs, median(ratios));
  return sink.sum == 42 ? 1 : 0;  // keeps the sum alive
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = Clock::now();
  if (argc < 2) {
    std::cerr << "usage: fontengine FONT...\n";
    return 2;
  }
  int failed = 0;
  for (int i = 1; i < argc; ++i) {
    // A program one side refuses is named and passed over.
    try {
      Run(argv[i]);
    } catch (const std::exception& e) {
      std::cerr << argv[i] << ": " << e.what() << "\n";
      failed = 1;
    }
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("wall %.3f s, peak memory %ld KB\n", Seconds(start), ru.ru_maxrss);
  return failed;
}
