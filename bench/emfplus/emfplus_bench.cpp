// Records a letter page of N anti-aliased Bézier paths as an EMF+ metafile,
// plays it onto a bitmap at DPI, and draws the same paths straight onto a
// bitmap of that size; prints the three times (best of three rounds each)
// and the ratios of recording + playing, and of recording alone, to
// drawing straight. The played page goes to OUT.png.
//   emfplus N DPI OUT.png
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/raster/bitmap.h"
#include "platform/raster/graphics.h"
#include "platform/raster/metafile.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

namespace {

constexpr float kPageW = 816, kPageH = 1056;  // 8.5 x 11 inches at 96 dpi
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
    const float x = next(int(kPageW) - 100), y = next(int(kPageH) - 100);
    for (raster::PointF& p : s.p) p = {x + next(100), y + next(100)};
    s.color = raster::Color(uint8_t(64 + next(192)), uint8_t(next(256)), uint8_t(next(256)), uint8_t(next(256)));
  }
  return shapes;
}

void Draw(raster::Graphics& g, const std::vector<Shape>& shapes) {
  g.SetSmoothingMode(raster::SmoothingMode::AntiAlias);
  for (const Shape& s : shapes) {
    raster::Path path;
    path.AddBeziers(s.p, 7);
    path.CloseFigure();
    g.FillPath(raster::SolidBrush(s.color), path);
  }
}

double Ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc == 4 ? std::atoi(argv[1]) : 0;
  const int dpi = argc == 4 ? std::atoi(argv[2]) : 0;
  if (n <= 0 || dpi <= 0 || dpi > 1200) {
    std::fprintf(stderr, "usage: %s N DPI OUT.png\n", argv[0]);
    return 2;
  }
  const auto wall = std::chrono::steady_clock::now();
  const std::vector<Shape> shapes = Shapes(n);
  const int w = static_cast<int>(kPageW * dpi / 96), h = static_cast<int>(kPageH * dpi / 96);
  try {
    const raster::RectF frame{0, 0, kPageW, kPageH};
    std::string emf;
    double record = 1e300;
    for (int round = 0; round < kRounds; ++round) {
      rtl::MemoryStream out;
      const auto start = std::chrono::steady_clock::now();
      {
        raster::Metafile m(out, nullptr, &frame, raster::MetafileFrameUnit::Pixel, raster::EmfType::EmfPlusOnly);
        raster::Graphics g(m);
        Draw(g, shapes);
      }
      record = std::min(record, Ms(start));
      emf = out.TakeBytes();
    }
    raster::Bitmap played(w, h, raster::PixelFormat32bppARGB);
    double play = 1e300;
    for (int round = 0; round < kRounds; ++round) {
      raster::Graphics g(played);
      g.Clear(raster::Color(255, 255, 255));
      const auto start = std::chrono::steady_clock::now();
      raster::Metafile m(emf);
      g.DrawImage(m, raster::RectF{0, 0, float(w), float(h)});
      g.Flush();
      play = std::min(play, Ms(start));
    }
    played.Save(rtl::FromUtf8(argv[3]), "image/png");
    raster::Bitmap page(w, h, raster::PixelFormat32bppARGB);
    double straight = 1e300;
    for (int round = 0; round < kRounds; ++round) {
      raster::Graphics g(page);
      g.Clear(raster::Color(255, 255, 255));
      const auto start = std::chrono::steady_clock::now();
      g.ScaleTransform(dpi / 96.0f, dpi / 96.0f);
      Draw(g, shapes);
      g.Flush();
      straight = std::min(straight, Ms(start));
    }
    std::printf("%d paths at %d dpi (%d x %d), %zu bytes of EMF+: record %.1f ms, play %.1f ms, straight %.1f ms\n",
                n, dpi, w, h, emf.size(), record, play, straight);
    std::printf("record + play / straight %.3f (goal <= 1.5), record / straight %.3f (goal <= 0.2)\n",
                (record + play) / straight, record / straight);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("wall time: %.1f ms, peak memory: %ld MB\n", Ms(wall), usage.ru_maxrss / 1024);
  return 0;
}
