#pragma once
// A memory context on a fresh white 32-bit bitmap, shared by the raster tests.
#include <string>

#include "platform/gdi/dc.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/png.h"
#include "tests/support/test_support.h"

namespace gdi {

struct Paper {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  int w, h;
  Paper(int width, int height) : w(width), h(height) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateCompatibleBitmap(dc, w, h);
    SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, w, h, WHITENESS);
  }
  ~Paper() {
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  Paper(const Paper&) = delete;
  Paper& operator=(const Paper&) = delete;
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
  // Written under the test's temporary folder for a person to look at.
  void Save(const std::string& name) const {
    graphics::Bitmap b(w, h, graphics::pf24bit);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) b.SetPixel(x, y, static_cast<graphics::Color>(At(x, y)));
    graphics::PngImage png;
    png.Assign(b);
    png.SaveToFile((testsupport::TempDir() / (name + ".png")).string());
  }
};

}  // namespace gdi
