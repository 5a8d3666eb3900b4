#include "platform/graphics/gif.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/rtl/streams.h"
#include "tests/support/test_support.h"

using namespace graphics;

namespace {

int Append(GifFileType* gif, const GifByteType* data, int count) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<size_t>(count));
  return count;
}

// A 4 x 3 screen with four colours; the first frame (2 x 3 at x = 1,
// interlaced, transparent index 3) leaves columns 0 and 3 uncovered; a second
// frame of all 1s must not show.
std::string TwoFrameGif() {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, Append, &error);
  GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, 4, 3, 2, 0, map);
  const GifByteType control[4] = {1, 0, 0, 3};
  EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
  EGifPutImageDesc(gif, 1, 0, 2, 3, true, nullptr);
  // Interlaced order for 3 rows: 0, 2, 1.
  GifPixelType rows[3][2] = {{1, 2}, {0, 1}, {2, 0}};
  for (int y : {0, 2, 1}) EGifPutLine(gif, rows[y], 2);
  EGifPutImageDesc(gif, 0, 0, 4, 3, false, nullptr);
  GifPixelType ones[4] = {1, 1, 1, 1};
  for (int y = 0; y < 3; ++y) EGifPutLine(gif, ones, 4);
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

GifImage Load(const std::string& bytes) {
  rtl::MemoryStream in(bytes);
  GifImage gif;
  gif.LoadFromStream(in);
  return gif;
}

std::string Save(const Graphic& g) {
  rtl::MemoryStream out;
  g.SaveToStream(out);
  return out.Bytes();
}

}  // namespace

TEST(GifImage, DecodesTheFirstFrameOnItsScreen) {
  const std::string file = TwoFrameGif();
  GifImage gif = Load(file);
  ASSERT_EQ(gif.Width(), 4);
  ASSERT_EQ(gif.Height(), 3);
  EXPECT_EQ(gif.TransparentIndex(), 3);
  EXPECT_TRUE(gif.Transparent());
  const Bitmap& b = gif.Bitmap();
  ASSERT_EQ(b.PixelFormat(), pf8bit);
  const int expected[3][4] = {{3, 1, 2, 3}, {3, 0, 1, 3}, {3, 2, 0, 3}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(b.ScanLine(y)[x], expected[y][x]) << x << "," << y;
  EXPECT_EQ(b.Pixel(1, 0), clRed);

  Bitmap drawn;
  drawn.Assign(gif);
  EXPECT_TRUE(drawn.Transparent());
  EXPECT_EQ(drawn.TransparentColor(), clBlue);
  EXPECT_EQ(Save(gif), file);  // unchanged file, both frames kept
}

TEST(GifImage, EncodesBitmapsWithAtMost256Colours) {
  // Few colours come back exactly; a 4096-colour gradient is reduced.
  Bitmap few(5, 4, pf24bit);
  few.Fill(clWhite);
  few.SetPixel(0, 0, clRed);
  few.SetPixel(4, 3, RGB(1, 2, 3));
  Bitmap many(64, 64, pf32bit);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) many.SetPixel(x, y, RGB(x * 4, y * 4, (x + y) * 2));

  const auto dir = testsupport::MakeTempDir();
  for (const Bitmap* source : {&few, &many}) {
    GifImage gif;
    gif.Assign(*source);
    const std::string bytes = Save(gif);
    const auto path = dir / "t.gif";
    testsupport::WriteFile(path, bytes);
    EXPECT_EQ(std::system(("giftext '" + path.string() + "' >/dev/null 2>&1").c_str()), 0);

    GifImage loaded = Load(bytes);
    ASSERT_EQ(loaded.Width(), source->Width());
    ASSERT_EQ(loaded.Height(), source->Height());
    EXPECT_LE(loaded.Bitmap().Palette().size(), 256u);
    double error = 0;
    int worst = 0;
    for (int y = 0; y < source->Height(); ++y)
      for (int x = 0; x < source->Width(); ++x) {
        Color p = source->Pixel(x, y), q = loaded.Bitmap().Pixel(x, y);
        int d = std::abs(GetRValue(p) - GetRValue(q)) + std::abs(GetGValue(p) - GetGValue(q)) +
                std::abs(GetBValue(p) - GetBValue(q));
        error += d;
        worst = std::max(worst, d);
      }
    if (source == &few)
      EXPECT_EQ(worst, 0);
    else
      EXPECT_LT(error / (3.0 * 64 * 64), 6.0);
  }
}

TEST(GifImage, DamagedDataRaisesClearErrors) {
  const std::string file = TwoFrameGif();
  const std::string noImage = file.substr(0, 13 + 12) + ";";  // header, palette, trailer
  for (const std::string& bad : {file.substr(0, 40), noImage, std::string("GIF89a"), std::string("not a gif")}) {
    GifImage gif;
    rtl::MemoryStream in(bad);
    EXPECT_THROW(gif.LoadFromStream(in), InvalidGraphic);
    EXPECT_TRUE(gif.Empty());
  }
}
