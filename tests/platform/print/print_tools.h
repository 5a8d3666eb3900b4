#pragma once
// What the print tests ask outside tools about a job's PDF.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace printtest {

// The standard output of a shell command ("" when it cannot run).
inline std::string Capture(const std::string& command) {
  std::string out;
  if (std::FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

inline std::string Q(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// A page rendered by pdftoppm at `dpi`; pixels as 0xRRGGBB.
struct Raster {
  int width = 0, height = 0;
  std::string rgb;
  uint32_t At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFF000000;
    const auto* p = reinterpret_cast<const unsigned char*>(rgb.data()) + (static_cast<size_t>(y) * width + x) * 3;
    return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
  }
};

inline Raster Render(const std::filesystem::path& pdf, int page, int dpi) {
  const std::string ppm = Capture("timeout 60 pdftoppm -r " + std::to_string(dpi) + " -f " + std::to_string(page) +
                                  " -l " + std::to_string(page) + " " + Q(pdf));
  Raster r;
  int maxval = 0, used = 0;
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &r.width, &r.height, &maxval, &used) != 3 || maxval != 255) return {};
  r.rgb = ppm.substr(used + 1);
  if (r.rgb.size() < static_cast<size_t>(r.width) * r.height * 3) return {};
  return r;
}

inline bool Dark(uint32_t c) { return (c >> 16 & 255) < 64 && (c >> 8 & 255) < 64 && (c & 255) < 64; }
inline bool Light(uint32_t c) { return (c >> 16 & 255) > 192 && (c >> 8 & 255) > 192 && (c & 255) > 192; }
inline bool Red(uint32_t c) { return (c >> 16 & 255) > 192 && (c >> 8 & 255) < 64 && (c & 255) < 64; }
inline bool Blue(uint32_t c) { return (c >> 16 & 255) < 64 && (c >> 8 & 255) < 64 && (c & 255) > 192; }

// Images per page from `pdfimages -list`: index 0 holds the total.
inline std::string ImageList(const std::filesystem::path& pdf) { return Capture("timeout 60 pdfimages -list " + Q(pdf)); }

}  // namespace printtest
