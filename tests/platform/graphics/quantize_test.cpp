// The palette of a picture's own colours: exact for few colours, close for
// many, and never the gray ramp or the fixed halftone cube.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/quantize.h"

using namespace graphics;

namespace {

int Distance(Color a, Color b) {
  return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                   std::abs(GetBValue(a) - GetBValue(b))});
}

// The largest difference of one channel between the two pictures.
int Worst(const Bitmap& a, const Bitmap& b) {
  int worst = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) worst = std::max(worst, Distance(a.Pixel(x, y), b.Pixel(x, y)));
  return worst;
}

// A red-to-green ramp across, more blue down: 4,096 colours.
Bitmap Ramp() {
  Bitmap b(64, 64, pf24bit);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) b.SetPixel(x, y, RGB(255 - 4 * x, 4 * x, 4 * y));
  return b;
}

TEST(Quantize, FewColoursStayExactAndManyStayClose) {
  Bitmap few(5, 3, pf32bit);  // odd width: padded rows
  const Color colours[] = {RGB(200, 30, 40), RGB(12, 180, 90), RGB(250, 250, 5)};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) few.SetPixel(x, y, colours[(x + y) % 3]);
  const Bitmap ramp = Ramp();
  const struct {
    const char* name;
    const Bitmap& source;
    int maxColours;
    size_t paletteSize;
    int worst;
  } cases[] = {
      {"three colours", few, 256, 3, 0},
      {"three colours in two", few, 2, 2, 255},  // only the size is judged
      {"4096 colours", ramp, 256, 256, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bitmap q = QuantizedColours(c.source, c.maxColours);
    EXPECT_EQ(q.PixelFormat(), pf8bit);
    ASSERT_EQ(q.Width(), c.source.Width());
    ASSERT_EQ(q.Height(), c.source.Height());
    EXPECT_EQ(q.Palette().size(), c.paletteSize);
    EXPECT_LE(Worst(q, c.source), c.worst);
  }
  // A strong colour stays itself: the halftone cube's nearest entry is 19
  // levels off, a gray ramp's far more.
  const Bitmap q = QuantizedColours(ramp);
  EXPECT_LE(Distance(q.Pixel(8, 2), ramp.Pixel(8, 2)), 8);
}

TEST(Quantize, EmptyAndOnePixelPictures) {
  EXPECT_TRUE(QuantizedColours(Bitmap()).Empty());
  Bitmap one(1, 1, pf24bit);
  one.SetPixel(0, 0, RGB(1, 2, 3));
  const Bitmap q = QuantizedColours(one);
  ASSERT_EQ(q.Palette().size(), 1u);
  EXPECT_EQ(q.Pixel(0, 0), RGB(1, 2, 3));
}

}  // namespace
