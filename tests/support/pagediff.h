#pragma once
// Comparing two renderings of one page, pixel by pixel. Plain C++ only, so
// the pagediff bench tool builds it as well.
//
// S: the share of the pixels of the common area whose largest channel
// difference is at most 32 of 255. W: the lowest such share over the
// 64 x 64-pixel tiles (partial tiles at the edges count too). Two pictures
// whose widths or heights differ by more than 2 pixels do not compare.
// Masked rectangles are left out of every count.
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// An RGB picture, three bytes a pixel, rows top down.
struct Ppm {
  int width = 0, height = 0;
  std::string rgb;
  bool Empty() const { return width <= 0 || height <= 0; }
};

// A binary PPM (P6, maxval 255); false for anything else.
bool ParsePpm(std::string_view bytes, Ppm& out);
// The same, keeping the pixels in the buffer they came in.
bool ParsePpm(std::string&& bytes, Ppm& out);
std::string PpmBytes(const Ppm& picture);
// The picture of rows of 32-bit pixels in memory order B, G, R, unused
// (cairo's RGB24 on little-endian machines), rows stride bytes apart.
Ppm PpmFromBgrx(const unsigned char* pixels, int width, int height, int stride);

// Pixels x0 <= x < x1, y0 <= y < y1.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct PageDiffResult {
  bool comparable = false;  // sizes within 2 pixels and neither picture empty
  double S = 0, W = 0;      // shares, 0 to 1
};

constexpr int kPageDiffTolerance = 32;
constexpr int kPageDiffTile = 64;
constexpr int kPageDiffSizeSlack = 2;

PageDiffResult PageDiff(const Ppm& a, const Ppm& b, const std::vector<PixelRect>& masks = {});

}  // namespace testsupport
