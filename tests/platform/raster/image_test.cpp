// Bitmaps: formats, conversions, loading errors, DrawImage, TIFF frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/raster/bitmap.h"
#include "platform/raster/graphics.h"
#include "platform/raster/status.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/support/test_support.h"

namespace raster {
namespace {

std::string StatusOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const GdipError& e) {
    return e.what();
  }
  return "Ok";
}

// A small picture with distinct pixels, saved in a format.
std::string Saved(Bitmap& b, const char* mime) {
  rtl::MemoryStream s;
  b.Save(s, mime);
  return s.Bytes();
}

Bitmap Sample(PixelFormat format = PixelFormat24bppRGB) {
  Bitmap b(5, 3, format);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) b.SetPixel(x, y, Color(uint8_t(40 * x), uint8_t(80 * y), uint8_t(200)));
  return b;
}

void ExpectSamePixels(const Bitmap& a, const Bitmap& b) {
  ASSERT_EQ(a.GetWidth(), b.GetWidth());
  ASSERT_EQ(a.GetHeight(), b.GetHeight());
  for (int y = 0; y < a.GetHeight(); ++y)
    for (int x = 0; x < a.GetWidth(); ++x) ASSERT_EQ(a.GetPixel(x, y), b.GetPixel(x, y)) << x << "," << y;
}

TEST(Bitmap, SavedAndLoadedKeepPixels) {
  Bitmap b = Sample();
  for (const char* mime : {"image/bmp", "image/png", "image/tiff", "IMAGE/TIFF"}) {
    rtl::MemoryStream s(Saved(b, mime));
    s.SetPosition(s.Size());  // read from position 0 whatever the position
    Bitmap back(s);
    ExpectSamePixels(b, back);
  }
  rtl::MemoryStream jpeg(Saved(b, "image/jpeg"));
  EXPECT_EQ(Bitmap(jpeg).GetWidth(), 5);
  EXPECT_EQ(StatusOf([&] { Saved(b, "image/x-unknown"); }), "InvalidParameter");
}

TEST(Bitmap, GraphicsBitmapBothWays) {
  struct Case {
    graphics::PixelFormat in;
    graphics::AlphaFormat alpha;
    PixelFormat expected;
  };
  const Case cases[] = {{graphics::pf1bit, graphics::afIgnored, PixelFormat1bppIndexed},
                        {graphics::pf8bit, graphics::afIgnored, PixelFormat8bppIndexed},
                        {graphics::pf24bit, graphics::afIgnored, PixelFormat24bppRGB},
                        {graphics::pf32bit, graphics::afIgnored, PixelFormat32bppRGB},
                        {graphics::pf32bit, graphics::afDefined, PixelFormat32bppARGB}};
  for (const Case& c : cases) {
    graphics::Bitmap g(4, 2, c.in);
    g.SetPixel(1, 1, graphics::clBlack);
    g.SetAlphaFormat(c.alpha);
    Bitmap b(g);
    EXPECT_EQ(b.GetPixelFormat(), c.expected);
    const graphics::Bitmap back = b.ToGraphicsBitmap();
    EXPECT_EQ(back.PixelFormat(), c.in);
    if (c.alpha != graphics::afIgnored) continue;  // new pixels there are transparent
    EXPECT_EQ(b.GetPixel(1, 1), Color(0, 0, 0));
    EXPECT_EQ(b.GetPixel(0, 0), Color(255, 255, 255));
    EXPECT_EQ(back.Pixel(1, 1), g.Pixel(1, 1));
    EXPECT_EQ(back.Pixel(0, 0), g.Pixel(0, 0));
  }
  // Straight alpha survives the trip.
  graphics::Bitmap g(1, 1, graphics::pf32bit);
  g.ScanLine(0)[0] = 0, g.ScanLine(0)[1] = 0, g.ScanLine(0)[2] = 255, g.ScanLine(0)[3] = 128;
  g.SetAlphaFormat(graphics::afDefined);
  Bitmap b(g);
  EXPECT_EQ(b.GetPixel(0, 0), Color(128, 255, 0, 0));
  EXPECT_EQ(b.ToGraphicsBitmap().ScanLine(0)[2], 255);
}

TEST(Bitmap, LockBitsAndRotateFlip) {
  Bitmap b = Sample();
  BitmapData d;
  b.LockBits({1, 1, 2, 2}, ImageLockModeRead | ImageLockModeWrite, PixelFormat24bppRGB, d);
  EXPECT_EQ(d.Stride, 8);
  auto* row = static_cast<uint8_t*>(d.Scan0);
  EXPECT_EQ(row[2], 40);  // R of (1, 1)
  EXPECT_EQ(StatusOf([&] { BitmapData e; b.LockBits({0, 0, 1, 1}, ImageLockModeRead, PixelFormat24bppRGB, e); }),
            "WrongState");
  row[0] = 1, row[1] = 2, row[2] = 3;
  b.UnlockBits(d);
  EXPECT_EQ(b.GetPixel(1, 1), Color(3, 2, 1));
  EXPECT_EQ(StatusOf([&] { b.LockBits({4, 0, 2, 1}, ImageLockModeRead, PixelFormat24bppRGB, d); }),
            "InvalidParameter");

  const Bitmap before = Sample();
  struct Case {
    RotateFlipType type;
    int w;
    int x, y;  // where (0, 0) lands
  };
  const Case cases[] = {{RotateFlipType::Rotate90FlipNone, 3, 2, 0},
                        {RotateFlipType::Rotate180FlipNone, 5, 4, 2},
                        {RotateFlipType::Rotate270FlipNone, 3, 0, 4},
                        {RotateFlipType::RotateNoneFlipX, 5, 4, 0},
                        {RotateFlipType::Rotate90FlipX, 3, 0, 0}};
  for (const Case& c : cases) {
    Bitmap t(before);
    t.RotateFlip(c.type);
    EXPECT_EQ(t.GetWidth(), c.w);
    EXPECT_EQ(t.GetPixel(c.x, c.y), before.GetPixel(0, 0)) << static_cast<int>(c.type);
  }
}

// A bitmap over the caller's rows (wider apart than the pixels need): read
// and drawn in place, copied row by row into a bitmap of its own.
TEST(Bitmap, CallerPixelsAreUsedInPlace) {
  std::vector<uint32_t> rows(4 * 2, 0x00102030u);  // 3 x 2 pixels, 16-byte rows
  rows[4 + 2] = 0x00FF8000u;
  auto* scan0 = reinterpret_cast<uint8_t*>(rows.data());
  Bitmap b(3, 2, 16, PixelFormat32bppRGB, scan0);
  EXPECT_EQ(b.GetPixel(2, 1).GetValue(), 0xFFFF8000u);
  EXPECT_EQ(b.GetPixel(0, 0).GetValue(), 0xFF102030u);
  {
    Graphics g(b);
    g.FillRectangle(SolidBrush(Color(0, 0, 255)), RectF{0, 0, 1, 1});
  }
  EXPECT_EQ(rows[0] & 0xFFFFFFu, 0x0000FFu);
  EXPECT_EQ(rows[3], 0x00102030u);  // past the row's pixels: untouched
  const Bitmap copy(b);
  rows[4 + 2] = 0;
  EXPECT_EQ(copy.GetPixel(2, 1).GetValue(), 0xFFFF8000u);
  EXPECT_EQ(copy.GetPixel(0, 0).GetValue(), 0xFF0000FFu);

  for (const auto& [stride, format, bits] : {std::tuple{16, PixelFormat32bppARGB, scan0}, {16, PixelFormat24bppRGB, scan0},
                                             {8, PixelFormat32bppRGB, scan0}, {14, PixelFormat32bppRGB, scan0},
                                             {16, PixelFormat32bppRGB, static_cast<uint8_t*>(nullptr)}})
    EXPECT_EQ(StatusOf([&] { Bitmap bad(3, 2, stride, format, bits); }), "InvalidParameter") << stride << " " << format;
}

// Page-sized bitmaps take memory of their own, which the allocator may have
// handed out before: a new one is still clear.
TEST(Bitmap, PageSizedBitmapsStartClear) {
  for (int round = 0; round < 2; ++round) {
    Bitmap b(1500, 1500, PixelFormat32bppARGB);
    for (const auto& [x, y] : {std::pair{0, 0}, {1, 0}, {750, 750}, {1499, 1499}})
      EXPECT_EQ(b.GetPixel(x, y).GetValue(), 0u) << round << ": " << x << "," << y;
    Graphics g(b);
    g.Clear(Color(255, 0, 0));
    g.Flush();
    EXPECT_EQ(b.GetPixel(750, 750), Color(255, 0, 0));
  }
}

TEST(Bitmap, BadInputRaisesTheStatus) {
  const std::string png = [] {
    Bitmap b = Sample();
    return Saved(b, "image/png");
  }();
  for (const std::string& data : {std::string(), std::string("not a picture"), png.substr(0, png.size() / 2),
                                  std::string("II*\0\x08\0\0\0", 8), std::string("BM") + std::string(60, '\xFF')}) {
    rtl::MemoryStream s(data);
    EXPECT_EQ(StatusOf([&] { Bitmap b(s); }), "InvalidParameter") << data.size();
  }
  EXPECT_EQ(StatusOf([] { Bitmap b(u"/nonexistent/picture.png"); }), "FileNotFound");
  EXPECT_EQ(StatusOf([] { Bitmap b(1 << 15, 1 << 14); }), "OutOfMemory");
  EXPECT_EQ(StatusOf([] { Bitmap b(0, 5); }), "InvalidParameter");
  Bitmap one = Sample();
  EXPECT_EQ(StatusOf([&] { one.SelectActiveFrame(FrameDimension::Page, 1); }), "InvalidParameter");
  EXPECT_EQ(StatusOf([&] { one.SetResolution(0, 96); }), "InvalidParameter");

  const auto file = testsupport::TempDir() / "sample.png";
  testsupport::WriteFile(file, png);
  EXPECT_EQ(Bitmap(rtl::FromUtf8(file.string())).GetWidth(), 5);
}

TEST(DrawImage, ThreePointsTurnAQuarter) {
  Bitmap src(2, 1, PixelFormat24bppRGB);
  src.SetPixel(0, 0, Color(255, 0, 0));
  src.SetPixel(1, 0, Color(0, 0, 255));
  Bitmap dst(4, 4, PixelFormat24bppRGB);
  Graphics g(dst);
  g.Clear(Color(255, 255, 255));
  g.SetInterpolationMode(InterpolationMode::NearestNeighbor);
  g.SetPixelOffsetMode(PixelOffsetMode::Half);
  // The picture's top edge runs down the right side of a 1 x 2 area at (1, 1).
  const PointF points[3] = {{2, 1}, {2, 3}, {1, 1}};
  g.DrawImage(src, points);
  g.Flush();
  EXPECT_EQ(dst.GetPixel(1, 1), Color(255, 0, 0));
  EXPECT_EQ(dst.GetPixel(1, 2), Color(0, 0, 255));
  for (auto [x, y] : {std::pair{0, 1}, {2, 1}, {1, 0}, {1, 3}}) EXPECT_EQ(dst.GetPixel(x, y), Color(255, 255, 255));
}

TEST(DrawImage, SourceRectAndColourMatrix) {
  Bitmap src = Sample(PixelFormat32bppARGB);
  Bitmap dst(5, 3, PixelFormat32bppARGB);
  Graphics g(dst);
  g.SetInterpolationMode(InterpolationMode::NearestNeighbor);
  g.SetPixelOffsetMode(PixelOffsetMode::Half);
  ImageAttributes half;
  ColorMatrix m;
  m.m[3][3] = 0.5f;  // alpha halved
  half.SetColorMatrix(m);
  g.DrawImage(src, RectF{0, 0, 2, 2}, RectF{3, 1, 2, 2}, Unit::Pixel, &half);
  g.Flush();
  const Color c = dst.GetPixel(1, 1), s = src.GetPixel(4, 2);
  EXPECT_NEAR(c.GetA(), 128, 1);
  EXPECT_NEAR(c.GetR(), s.GetR(), 2);
  EXPECT_NEAR(c.GetG(), s.GetG(), 2);
  EXPECT_EQ(dst.GetPixel(3, 1).GetA(), 0);
}

std::string Tiffinfo(const std::string& path) {
  const std::string out = path + ".txt";
  if (testsupport::RunTool("{ timeout 20 tiffinfo '" + path + "' > '" + out + "' 2>&1; }") != 0) return {};
  return testsupport::ReadFile(out);
}

// A page picture whose pixels say which page it is.
Bitmap Page(int n, PixelFormat format) {
  const bool indexed = format == PixelFormat1bppIndexed || format == PixelFormat8bppIndexed;
  Bitmap b(30 + n, 20, indexed ? PixelFormat24bppRGB : format);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30 + n; ++x) b.SetPixel(x, y, (x + y) % n == 0 ? Color(0, 0, 0) : Color(255, 255, 255));
  if (!indexed) return b;
  graphics::Bitmap converted = b.ToGraphicsBitmap();
  converted.SetPixelFormat(format == PixelFormat1bppIndexed ? graphics::pf1bit : graphics::pf8bit);
  Bitmap result(converted);
  EXPECT_EQ(result.GetPixelFormat(), format);
  return result;
}

TEST(Tiff, SinglePageFileCarriesTheResolution) {
  Bitmap page = Page(3, PixelFormat24bppRGB);
  page.SetResolution(300, 150);
  const auto path = (testsupport::TempDir() / "single.tif").string();
  page.Save(rtl::FromUtf8(path), "image/tiff");
  const std::string info = Tiffinfo(path);
  EXPECT_NE(info.find("Resolution: 300, 150 pixels/inch"), std::string::npos) << info;
  EXPECT_EQ(info.find("multi-page"), std::string::npos) << info;
  Bitmap back(rtl::FromUtf8(path));
  EXPECT_EQ(back.GetFrameCount(FrameDimension::Page), 1);
  EXPECT_EQ(back.GetHorizontalResolution(), 300);
  EXPECT_EQ(back.GetVerticalResolution(), 150);
  EXPECT_EQ(StatusOf([&] { page.Save(u"/nonexistent/dir/x.tif", "image/tiff"); }), "Win32Error");
}

TEST(Tiff, EachFormatKeepsItsLayout) {
  graphics::Bitmap gray(6, 4, graphics::pf8bit);  // made at 8 bits: the gray ramp
  gray.ScanLine(1)[2] = 77;
  struct Case {
    Bitmap bitmap;
    const char* photometric;
    const char* compression;
  };
  Case cases[] = {{Page(4, PixelFormat24bppRGB), "RGB color", "LZW"},
                  {Bitmap(gray), "min-is-black", "LZW"},
                  {Page(4, PixelFormat8bppIndexed), "palette color", "LZW"},
                  {Sample(PixelFormat32bppARGB), "RGB color", "LZW"},
                  {Page(4, PixelFormat1bppIndexed), "min-is-white", "CCITT Group 4"}};
  for (Case& c : cases) {
    const auto path = (testsupport::TempDir() / "format.tif").string();
    c.bitmap.Save(rtl::FromUtf8(path), "image/tiff");
    const std::string info = Tiffinfo(path);
    EXPECT_NE(info.find(std::string("Photometric Interpretation: ") + c.photometric), std::string::npos) << info;
    EXPECT_NE(info.find(std::string("Compression Scheme: ") + c.compression), std::string::npos) << info;
    Bitmap back(rtl::FromUtf8(path));
    for (int y = 0; y < back.GetHeight(); ++y)
      for (int x = 0; x < back.GetWidth(); ++x) ASSERT_EQ(back.GetPixel(x, y), c.bitmap.GetPixel(x, y)) << info;
  }
}

TEST(Tiff, MultiFramePagesInOrderWithResolution) {
  rtl::MemoryStream out;
  out.WriteBytes("prefix");  // the file starts where the stream stands
  const int pages[] = {5, 2, 9};
  const PixelFormat formats[] = {PixelFormat24bppRGB, PixelFormat1bppIndexed, PixelFormat8bppIndexed};
  std::unique_ptr<Bitmap> master;
  std::vector<std::unique_ptr<Bitmap>> frames;
  for (int i = 0; i < 3; ++i) {
    frames.push_back(std::make_unique<Bitmap>(Page(pages[i], formats[i])));
    frames.back()->SetResolution(300, 150);
    if (i == 0) {
      master = std::make_unique<Bitmap>(*frames.back());
      master->SetResolution(300, 150);
      const EncoderParameters multi{{EncoderValue::MultiFrame}};
      master->Save(out, "image/tiff", &multi);
    } else {
      master->SaveAdd(*frames.back(), EncoderParameters{{EncoderValue::FrameDimensionPage}});
    }
  }
  master->SaveAdd(EncoderParameters{{EncoderValue::Flush}});
  EXPECT_EQ(StatusOf([&] { master->SaveAdd(EncoderParameters{{EncoderValue::Flush}}); }), "WrongState");

  const std::string file = out.Bytes().substr(6);
  const auto path = (testsupport::TempDir() / "pages.tif").string();
  testsupport::WriteFile(path, file);
  const std::string info = Tiffinfo(path);
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    const std::string width = "Image Width: " + std::to_string(30 + pages[i]);
    const size_t found = info.find(width, at);
    ASSERT_NE(found, std::string::npos) << info;
    at = found + 1;
  }
  EXPECT_NE(info.find("Resolution: 300, 150 pixels/inch"), std::string::npos) << info;
  EXPECT_NE(info.find("CCITT Group 4"), std::string::npos) << info;
  EXPECT_NE(info.find("LZW"), std::string::npos) << info;

  rtl::MemoryStream in(file);
  Bitmap back(in);
  ASSERT_EQ(back.GetFrameCount(FrameDimension::Page), 3);
  for (int i = 0; i < 3; ++i) {
    back.SelectActiveFrame(FrameDimension::Page, i);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30 + pages[i]; ++x)
        ASSERT_EQ(back.GetPixel(x, y).GetValue() & 0xFFFFFF, frames[i]->GetPixel(x, y).GetValue() & 0xFFFFFF)
            << i << ":" << x << "," << y;
  }
  EXPECT_EQ(StatusOf([&] { back.SelectActiveFrame(FrameDimension::Page, 3); }), "InvalidParameter");
}

// Cut and damaged files of every format load or raise InvalidParameter.
TEST(Bitmap, CutAndDamagedFilesNeverCrash) {
  Bitmap sample = Sample(PixelFormat32bppARGB);
  rtl::MemoryStream tiff;
  const EncoderParameters multi{{EncoderValue::MultiFrame}};
  sample.Save(tiff, "image/tiff", &multi);
  sample.SaveAdd(Page(3, PixelFormat1bppIndexed), EncoderParameters{{EncoderValue::FrameDimensionPage}});
  sample.SaveAdd(EncoderParameters{{EncoderValue::Flush}});
  const std::string files[] = {tiff.Bytes(), Saved(sample, "image/png"), Saved(sample, "image/bmp"),
                               Saved(sample, "image/jpeg")};
  for (const std::string& file : files) {
    for (size_t cut : {size_t{4}, size_t{9}, file.size() / 3, file.size() / 2, file.size() - 9}) {
      for (bool flip : {false, true}) {
        std::string data = file.substr(0, flip ? file.size() : cut);
        if (flip) data[cut] = static_cast<char>(data[cut] ^ 0x5A);  // one damaged byte instead
        rtl::MemoryStream in(data);
        const std::string status = StatusOf([&] {
          Bitmap b(in);
          for (int i = 0; i < b.GetFrameCount(FrameDimension::Page); ++i) b.SelectActiveFrame(FrameDimension::Page, i);
        });
        EXPECT_TRUE(status == "Ok" || status == "InvalidParameter") << status << " at " << cut;
      }
    }
  }
}

}  // namespace
}  // namespace raster
