// Subsets a TrueType face through the shared subsetter, keeping GLYPHS glyph
// ids (3,000 by default) spread evenly over the face, and prints the time
// and the sizes (median of the runs, each in a child process that reads the
// face and writes the subset). With --compare hb-subset keeps the same glyph
// ids beside it, runs alternating, and the time ratio is printed; it
// renumbers them (its --retain-gids fails on sets spread over a large face,
// HarfBuzz 6.0). Prints wall time and peak memory last.
//
//   font_subset [--compare] [--runs N] [--out OUT.ttf] FONT [GLYPHS]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "bench/common/bench_util.h"
#include "platform/gdi/truetype.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return in ? s.str() : std::string();
}

uint16_t GlyphCount(const std::string& font) {
  const std::string_view maxp = gdi::FindTable(font, 0, "maxp");
  if (maxp.size() < 6) return 0;
  return static_cast<uint16_t>(static_cast<uint8_t>(maxp[4]) << 8 | static_cast<uint8_t>(maxp[5]));
}

// `wanted` ids from 1 to count - 1, evenly apart.
std::set<uint16_t> SpreadGlyphs(uint16_t count, int wanted) {
  std::set<uint16_t> out;
  if (count < 2) return out;
  const double step = static_cast<double>(count - 1) / wanted;
  for (int i = 0; i < wanted; ++i) out.insert(static_cast<uint16_t>(1 + static_cast<int>(i * step)));
  return out;
}

int SubsetOnce(const std::string& fontPath, const std::set<uint16_t>& glyphs, const std::string& out) {
  const std::string font = ReadAll(fontPath);
  const std::string subset = gdi::BuildTrueTypeSubset(font, 0, glyphs);
  if (subset.empty()) return 1;
  if (!out.empty()) {
    std::ofstream o(out, std::ios::binary);
    o << subset;
    if (!o) return 1;
  }
  return 0;
}

void Print(const char* name, const bench::Figures& f, const std::string& out) {
  std::printf("%-10s %8.1f ms (cpu %.1f ms)  peak %.1f MB%s", name, f.seconds * 1000, f.cpuSeconds * 1000,
              f.peakMB, f.ok ? "" : "  FAILED");
  if (!out.empty() && std::filesystem::exists(out))
    std::printf("  %s %ju bytes", out.c_str(), static_cast<uintmax_t>(std::filesystem::file_size(out)));
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  bool compare = false;
  int runs = 11;
  std::string font, out;
  int wanted = 3000;
  for (int i = 1; i < argc; ++i) {
    if (bench::CommonOption(argc, argv, i, compare, runs)) continue;
    if (!std::strcmp(argv[i], "--out") && i + 1 < argc) out = argv[++i];
    else if (font.empty()) font = argv[i];
    else wanted = std::atoi(argv[i]);
  }
  if (font.empty() || wanted <= 0) {
    std::fprintf(stderr, "usage: %s [--compare] [--runs N] [--out OUT.ttf] FONT [GLYPHS]\n", argv[0]);
    return 2;
  }
  const std::string data = ReadAll(font);
  const uint16_t count = GlyphCount(data);
  if (count < 2) {
    std::fprintf(stderr, "%s: no TrueType face with glyphs\n", font.c_str());
    return 1;
  }
  const std::set<uint16_t> glyphs = SpreadGlyphs(count, wanted);
  std::printf("%s: %ju bytes, %u glyphs, keeping %zu\n", font.c_str(), static_cast<uintmax_t>(data.size()), count,
              glyphs.size());

  const auto ours = [&] { return bench::RunInChild([&] { return SubsetOnce(font, glyphs, out); }); };
  bool ok = true;
  if (compare) {
    char gidsPath[] = "/tmp/font_subset_gids_XXXXXX";
    const int fd = mkstemp(gidsPath);
    if (fd < 0) return 1;
    std::string list;
    for (uint16_t g : glyphs) list += std::to_string(g) + "\n";
    const bool written = write(fd, list.data(), list.size()) == static_cast<ssize_t>(list.size());
    close(fd);
    if (!written) return 1;
    std::string peerOut = "/dev/null";
    if (!out.empty()) {
      const std::filesystem::path o(out);
      peerOut = (o.parent_path() / (o.stem().string() + "-hb.ttf")).string();
    }
    // The face first: given after the options, hb-subset 6.0 takes the
    // output name for the face.
    const std::string command = "timeout 120 hb-subset " + bench::Quote(font) + " --gids-file=" +
                                bench::Quote(gidsPath) + " -o " + bench::Quote(peerOut);
    const auto peer = [&] { return bench::RunCommand(command); };
    const auto [a, b] = bench::MeasureInterleaved(runs, ours, peer);
    Print("ours", a, out);
    Print("hb-subset", b, out.empty() ? "" : peerOut);
    std::printf("ours / hb-subset time: %.3f\n", a.seconds / b.seconds);
    ok = a.ok && b.ok;
    unlink(gidsPath);
  } else {
    const bench::Figures a = bench::Measure(runs, ours);
    Print("ours", a, out);
    ok = a.ok;
  }
  bench::PrintOwnFigures(start);
  return ok ? 0 : 1;
}
