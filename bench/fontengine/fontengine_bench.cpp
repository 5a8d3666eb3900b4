// Times every glyph's outline of each font program at size 50 and 72 dpi
// through our font engine, against FreeType loading the same program's
// glyphs unscaled and unhinted and decomposing them, in alternate rounds,
// and prints the ratio of the best rounds and the median ratio of a round.
// Opening (our Check reads every table; FreeType opens lazily) is printed
// on its own.
//
//   fontengine FONT...
//
// A bare CFF program (a /FontFile3 /Type1C stream, or FONT.otf:CFF for the
// 'CFF ' table of an OpenType font) and a Type 1 program (PFB, PFA or a
// /FontFile stream: eexec decryption and charstrings) are asked glyph by
// glyph by the names FreeType gives their glyphs, as their handlers key
// glyphs by name.
//
// Prints one line per font, then wall time and peak memory.
#include <sys/resource.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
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

// The 'CFF ' table of an OpenType font.
std::string CFFTable(const std::string& otf) {
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(otf.at(at + i));
    return v;
  };
  const size_t tables = static_cast<size_t>(static_cast<uint8_t>(otf.at(4)) << 8 | static_cast<uint8_t>(otf.at(5)));
  for (size_t i = 0; i < tables; ++i)
    if (otf.compare(12 + 16 * i, 4, "CFF ") == 0) return otf.substr(u32(12 + 16 * i + 8), u32(12 + 16 * i + 12));
  throw std::runtime_error("no CFF table");
}

int RunByName(const std::string& path) {
  const bool table = path.size() > 4 && path.compare(path.size() - 4, 4, ":CFF") == 0;
  const std::string program = table ? CFFTable(ReadFile(path.substr(0, path.size() - 4))) : ReadFile(path);
  const char* kind = "";
  const double open = Fastest([&] {
    rtl::MemoryStream stream(program);
    pdf::TgtFontEngine engine;
    const auto t = Clock::now();
    pdf::TgtBaseFontHandler* h = engine.CreateFontFromStream(&stream);
    const double s = Seconds(t);
    if (!h || (h->GetFontType() != pdf::TgtFontType::ftCFF && h->GetFontType() != pdf::TgtFontType::ftType1))
      throw std::runtime_error(path + ": not read as CFF or Type 1");
    kind = h->GetFontType() == pdf::TgtFontType::ftCFF ? "CFF" : "Type 1";
    return s;
  });

  FT_Library lib;
  FT_Face face;
  if (FT_Init_FreeType(&lib) ||
      FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(program.data()), static_cast<FT_Long>(program.size()), 0, &face))
    throw std::runtime_error(path + ": FreeType cannot open it");
  const long glyphs = face->num_glyphs;
  std::vector<std::u16string> names;
  for (long g = 0; g < glyphs; ++g) {
    char name[256] = {};
    FT_Get_Glyph_Name(face, static_cast<FT_UInt>(g), name, sizeof name);
    names.emplace_back(name, name + std::strlen(name));
  }

  // Ours: a fresh handler each round (outlines are cached), every glyph once.
  long drawn = 0;
  const double ours = Fastest([&] {
    rtl::MemoryStream stream(program);
    pdf::TgtFontEngine engine;
    pdf::TgtBaseFontHandler* h = engine.CreateFontFromStream(&stream);
    const auto t = Clock::now();
    long n = 0;
    for (const auto& name : names)
      if (const auto* d = h->GetOutlineForGlyphName(name, 50, 72, pdf::TgtFontEncoding::None)) n += d->Count();
    const double s = Seconds(t);
    drawn = n;
    return s;
  });

  FT_Outline_Funcs funcs{Move, Line, Conic, Cubic, 0, 0};
  Sink sink;
  const double theirs = Fastest([&] {
    const auto t = Clock::now();
    for (long g = 0; g < glyphs; ++g)
      if (FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0)
        FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink);
    return Seconds(t);
  });
  FT_Done_Face(face);
  FT_Done_FreeType(lib);

  std::printf("%s (%s): %ld glyphs (%ld instructions), open %.3f ms; outlines ours %.3f ms (%.2f us/glyph), "
              "FreeType %.3f ms (%.2f us/glyph); ratio %.2f\n",
              path.c_str(), kind, glyphs, drawn, open * 1e3, ours * 1e3, ours * 1e6 / std::max(1L, glyphs), theirs * 1e3,
              theirs * 1e6 / std::max(1L, glyphs), ours / theirs);
  return sink.sum == 42 ? 1 : 0;
}

// A bare CFF program starts with major version 1 and a header of 4 bytes or
// more; a Type 1 program with a PFB segment (0x80 0x01) or "%!".
bool ByName(const std::string& path) {
  if (path.size() > 4 && path.compare(path.size() - 4, 4, ":CFF") == 0) return true;
  std::ifstream in(path, std::ios::binary);
  char head[4] = {};
  if (!in.read(head, 4)) return false;
  return (head[0] == 1 && head[2] >= 4) || (static_cast<uint8_t>(head[0]) == 0x80 && head[1] == 1) ||
         (head[0] == '%' && head[1] == '!');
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
      ByName(argv[i]) ? RunByName(argv[i]) : Run(argv[i]);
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
