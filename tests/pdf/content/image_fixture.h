#pragma once
// Bitmaps the picture-insertion tests place: BMP files made in memory (a
// photo-like gradient, a 1-bit page of text-like strokes in a black frame)
// and the bytes of a bitmap read back.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "pdf/content/content_stream.h"
#include "pdf/pages/image.h"
#include "pdf/pages/page.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/streams.h"
#include "tests/support/test_support.h"

namespace imagefixture {

inline std::string Bmp(const graphics::Bitmap& b) {
  rtl::MemoryStream out;
  b.SaveToStream(out);
  return std::string(out.Memory(), static_cast<size_t>(out.Size()));
}

// Red across, green down, blue constant: every corner is coloured.
inline graphics::Bitmap Gradient(int w = 300, int h = 200) {
  graphics::Bitmap b(w, h, graphics::pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, graphics::RGB(static_cast<uint8_t>(x * 255 / (w - 1)), static_cast<uint8_t>(y * 255 / (h - 1)),
                                     128));
  return b;
}

// Black frame of 6 pixels, rows of "words" inside, white between.
inline graphics::Bitmap TextLike(int w = 300, int h = 200) {
  graphics::Bitmap b(w, h, graphics::pf1bit);
  b.Fill(graphics::clWhite);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool frame = x < 6 || y < 6 || x >= w - 6 || y >= h - 6;
      const bool word = (y % 20) >= 10 && (y % 20) < 17 && ((x / 3) % 7) != 0 && ((x / 40) % 3) != 2;
      if (frame || word) b.SetPixel(x, y, graphics::clBlack);
    }
  return b;
}

// The pictures of the placement tests: 200 x 133 points, top-left corners
// in the displayed page's points measured from its top; all four fit a
// 612 x 612 area, so every rotation of a letter page shows them.
struct Placement {
  bool inLine;
  double x, top;
  int angle;
};
inline const Placement kPlacements[] = {{false, 72, 100, 0}, {true, 72, 350, 0}, {false, 320, 160, 30},
                                        {true, 320, 420, 30}};
inline constexpr double kWidth = 200, kHeight = 133;

// The displayed page's height in points.
inline double ShownHeight(pdf::TgtPDPage& page) {
  const int r = page.Rotate();
  return r == 90 || r == 270 ? page.GetPageWidth() : page.GetPageHeight();
}

// Every placement of the bitmap on the page through the writer.
inline void PlaceAll(pdf::TgtPDContentStream& cs, pdf::TgtPDPage& page, const std::string& bmp,
                     pdf::TgtImageOutFormat format) {
  for (const Placement& p : kPlacements) {
    rtl::MemoryStream s(bmp);
    cs.InsertImage(p.x, ShownHeight(page) - p.top, s, pdf::ofBMP, p.inLine, kWidth, kHeight, p.angle, format);
  }
}

// One probe: a point of the displayed page (y up) and the colour expected
// there (0x00BBGGRR), or white when outside.
struct Probe {
  double x, y;
  uint32_t color;
  bool inside;
};

// Points 5 points inside and outside each corner of a placement; inside
// colours are the bitmap's corner colours (TL, TR, BL, BR).
inline std::vector<Probe> CornerProbes(const Placement& p, double shownHeight, const uint32_t corners[4]) {
  const double a = p.angle * std::numbers::pi / 180;
  const double ux = std::cos(a), uy = std::sin(a), dx = std::sin(a), dy = -std::cos(a);
  const double tlx = p.x, tly = shownHeight - p.top;
  const double cx[4] = {tlx, tlx + kWidth * ux, tlx + kHeight * dx, tlx + kWidth * ux + kHeight * dx};
  const double cy[4] = {tly, tly + kWidth * uy, tly + kHeight * dy, tly + kWidth * uy + kHeight * dy};
  const double mx = (cx[0] + cx[3]) / 2, my = (cy[0] + cy[3]) / 2;
  std::vector<Probe> probes;
  for (int i = 0; i < 4; ++i) {
    const double len = std::hypot(mx - cx[i], my - cy[i]);
    const double sx = 5 * (mx - cx[i]) / len, sy = 5 * (my - cy[i]) / len;
    probes.push_back({cx[i] + sx, cy[i] + sy, corners[i], true});
    probes.push_back({cx[i] - sx, cy[i] - sy, 0xFFFFFF, false});
  }
  return probes;
}

// The first probe the raster (96 dpi) misses, as text; empty when all hit.
inline std::string MissedProbe(const testsupport::PageRaster& r, double shownHeight,
                               const std::vector<Probe>& probes) {
  const double k = 96.0 / 72;
  for (const Probe& p : probes) {
    const uint32_t c = r.At(static_cast<int>(p.x * k), static_cast<int>((shownHeight - p.y) * k));
    const int tolerance = p.inside ? 50 : 30;
    if (testsupport::ColorDistance(c, p.color) > tolerance) {
      char buf[160];
      std::snprintf(buf, sizeof buf, "%s probe at (%.0f, %.0f): %06X, expected %06X", p.inside ? "inside" : "outside",
                    p.x, p.y, c, p.color);
      return buf;
    }
  }
  return {};
}

}  // namespace imagefixture
