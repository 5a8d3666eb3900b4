#include "tests/support/pagediff.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace testsupport {

namespace {

// The next header number after whitespace and comments; -1 when none.
long HeaderNumber(std::string_view s, size_t& pos) {
  for (;;) {
    while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos]))) ++pos;
    if (pos < s.size() && s[pos] == '#') {
      while (pos < s.size() && s[pos] != '\n') ++pos;
      continue;
    }
    break;
  }
  long v = 0;
  size_t digits = 0;
  while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])) && digits < 9) {
    v = v * 10 + (s[pos++] - '0');
    ++digits;
  }
  return digits ? v : -1;
}

}  // namespace

namespace {

// The picture's size and where its pixels start; false unless a whole
// P6 picture of maxval 255 is there.
bool PpmLayout(std::string_view bytes, long& w, long& h, size_t& pos) {
  if (bytes.size() < 2 || bytes.substr(0, 2) != "P6") return false;
  pos = 2;
  w = HeaderNumber(bytes, pos);
  h = HeaderNumber(bytes, pos);
  const long max = HeaderNumber(bytes, pos);
  if (w <= 0 || h <= 0 || max != 255 || pos >= bytes.size()) return false;
  ++pos;  // the one whitespace byte after maxval
  return bytes.size() - pos >= static_cast<size_t>(w) * static_cast<size_t>(h) * 3;
}

}  // namespace

bool ParsePpm(std::string_view bytes, Ppm& out) {
  long w = 0, h = 0;
  size_t pos = 0;
  if (!PpmLayout(bytes, w, h, pos)) return false;
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  out.rgb.assign(bytes.substr(pos, static_cast<size_t>(w) * static_cast<size_t>(h) * 3));
  return true;
}

bool ParsePpm(std::string&& bytes, Ppm& out) {
  long w = 0, h = 0;
  size_t pos = 0;
  if (!PpmLayout(bytes, w, h, pos)) return false;
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  // The pixels stay in the buffer they were read into.
  bytes.erase(0, pos);
  bytes.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  out.rgb = std::move(bytes);
  return true;
}

Ppm PpmFromBgrx(const unsigned char* pixels, int width, int height, int stride) {
  Ppm ppm;
  if (width <= 0 || height <= 0) return ppm;
  ppm.width = width;
  ppm.height = height;
  ppm.rgb.resize(static_cast<size_t>(width) * height * 3);
  auto* dst = reinterpret_cast<unsigned char*>(ppm.rgb.data());
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = pixels + static_cast<ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x, row += 4, dst += 3) dst[0] = row[2], dst[1] = row[1], dst[2] = row[0];
  }
  return ppm;
}

std::string PpmBytes(const Ppm& picture) {
  return "P6\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n255\n" + picture.rgb;
}

PageDiffResult PageDiff(const Ppm& a, const Ppm& b, const std::vector<PixelRect>& masks) {
  PageDiffResult r;
  if (a.Empty() || b.Empty() || std::abs(a.width - b.width) > kPageDiffSizeSlack ||
      std::abs(a.height - b.height) > kPageDiffSizeSlack)
    return r;
  r.comparable = true;
  const int w = std::min(a.width, b.width), h = std::min(a.height, b.height);
  std::vector<uint8_t> masked(masks.empty() ? 0 : static_cast<size_t>(w) * h, 0);
  for (const PixelRect& m : masks)
    for (int y = std::max(0, m.y0); y < std::min(h, m.y1); ++y)
      for (int x = std::max(0, m.x0); x < std::min(w, m.x1); ++x) masked[static_cast<size_t>(y) * w + x] = 1;
  const int tilesX = (w + kPageDiffTile - 1) / kPageDiffTile, tilesY = (h + kPageDiffTile - 1) / kPageDiffTile;
  std::vector<long> tileGood(static_cast<size_t>(tilesX) * tilesY, 0), tileAll(tileGood.size(), 0);
  long good = 0, all = 0;
  for (int y = 0; y < h; ++y) {
    const unsigned char* pa = reinterpret_cast<const unsigned char*>(a.rgb.data()) + static_cast<size_t>(y) * a.width * 3;
    const unsigned char* pb = reinterpret_cast<const unsigned char*>(b.rgb.data()) + static_cast<size_t>(y) * b.width * 3;
    const uint8_t* rowMask = masked.empty() ? nullptr : masked.data() + static_cast<size_t>(y) * w;
    long* rowGood = tileGood.data() + static_cast<size_t>(y / kPageDiffTile) * tilesX;
    long* rowAll = tileAll.data() + static_cast<size_t>(y / kPageDiffTile) * tilesX;
    // A tile's span of the row at a time: its counts stay in registers.
    for (int x0 = 0, t = 0; x0 < w; x0 += kPageDiffTile, ++t) {
      const int x1 = std::min(w, x0 + kPageDiffTile);
      long spanGood = 0, spanAll = 0;
      for (int x = x0; x < x1; ++x) {
        if (rowMask && rowMask[x]) continue;
        const int d = std::max({std::abs(pa[x * 3] - pb[x * 3]), std::abs(pa[x * 3 + 1] - pb[x * 3 + 1]),
                                std::abs(pa[x * 3 + 2] - pb[x * 3 + 2])});
        ++spanAll;
        spanGood += d <= kPageDiffTolerance;
      }
      rowAll[t] += spanAll, rowGood[t] += spanGood;
      all += spanAll, good += spanGood;
    }
  }
  r.S = all ? static_cast<double>(good) / all : 1.0;
  r.W = 1.0;
  for (size_t t = 0; t < tileAll.size(); ++t)
    if (tileAll[t]) r.W = std::min(r.W, static_cast<double>(tileGood[t]) / tileAll[t]);
  return r;
}

}  // namespace testsupport
