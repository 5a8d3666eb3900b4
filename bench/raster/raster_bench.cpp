// Fills N anti-aliased Bézier paths on a 2550 x 3300 page through Graphics,
// then the same paths through plain cairo calls, and prints both times (the
// best of three rounds each, so a busy machine disturbs the ratio less).
//   raster OUT.png N
#include <cairo.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/raster/bitmap.h"
#include "platform/raster/graphics.h"
#include "platform/rtl/unicode.h"

namespace {

constexpr int kW = 2550, kH = 3300;
constexpr int kRounds = 3;

struct Shape {
  raster::PointF p[7];  // start, two curves
  raster::Color color;
};

// The same shapes on every run: a fixed linear congruential sequence.
std::vector<Shape> Shapes(int n) {
  uint32_t state = 12345;
  const auto next = [&](int range) {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>((state >> 8) % static_cast<uint32_t>(range));
  };
  std::vector<Shape> shapes(n);
  for (Shape& s : shapes) {
    const float x = next(kW - 300), y = next(kH - 300);
    for (raster::PointF& p : s.p) p = {x + next(300), y + next(300)};
    s.color = raster::Color(uint8_t(64 + next(192)), uint8_t(next(256)), uint8_t(next(256)), uint8_t(next(256)));
  }
  return shapes;
}

double Ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc == 3 ? std::atoi(argv[2]) : 0;
  if (n <= 0) {
    std::fprintf(stderr, "usage: %s OUT.png N\n", argv[0]);
    return 2;
  }
  const auto wall = std::chrono::steady_clock::now();
  const std::vector<Shape> shapes = Shapes(n);
  try {
    raster::Bitmap page(kW, kH, raster::PixelFormat32bppARGB);
    double ours = 1e300;
    for (int round = 0; round < kRounds; ++round) {
      raster::Graphics g(page);
      g.Clear(raster::Color(0, 0, 0, 0));
      g.SetSmoothingMode(raster::SmoothingMode::AntiAlias);
      const auto start = std::chrono::steady_clock::now();
      for (const Shape& s : shapes) {
        raster::Path path;
        path.AddBeziers(s.p, 7);
        path.CloseFigure();
        g.FillPath(raster::SolidBrush(s.color), path);
      }
      g.Flush();
      ours = std::min(ours, Ms(start));
    }
    page.Save(rtl::FromUtf8(argv[1]), "image/png");

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_translate(cr, 0.5, 0.5);
    double plain = 1e300;
    for (int round = 0; round < kRounds; ++round) {
      cairo_save(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
      cairo_paint(cr);
      cairo_restore(cr);
      const auto start = std::chrono::steady_clock::now();
      for (const Shape& s : shapes) {
        cairo_move_to(cr, s.p[0].X, s.p[0].Y);
        cairo_curve_to(cr, s.p[1].X, s.p[1].Y, s.p[2].X, s.p[2].Y, s.p[3].X, s.p[3].Y);
        cairo_curve_to(cr, s.p[4].X, s.p[4].Y, s.p[5].X, s.p[5].Y, s.p[6].X, s.p[6].Y);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, s.color.GetR() / 255.0, s.color.GetG() / 255.0, s.color.GetB() / 255.0,
                              s.color.GetA() / 255.0);
        cairo_fill(cr);
      }
      cairo_surface_flush(surface);
      plain = std::min(plain, Ms(start));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    std::printf("%d paths on %d x %d: Graphics %.1f ms, cairo %.1f ms, ratio %.3f\n", n, kW, kH, ours, plain,
                ours / plain);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("wall time: %.1f ms, peak memory: %ld MB\n", Ms(wall), usage.ru_maxrss / 1024);
  return 0;
}
