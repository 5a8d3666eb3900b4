#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "docengine/bitmap_ops.h"
#include "docengine/settings.h"
#include "platform/gdi/canvas.h"
#include "platform/graphics/png.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"
#include "platform/rtl/streams.h"
#include "tests/docengine/recording_engine.h"

namespace docengine {
namespace {

using testing::RecordingEngine;

// Pixels on an 800 x 600 page whose content band starts at (10, 70).
class Engine : public RecordingEngine {
 public:
  Engine() {
    UseTestPage();
  }
  std::vector<TgtHashValue*>& Hashes() { return FImageResourceHashList; }
  using TgtCustomDocumentEngine::EncodeBitmapAsImage;
  using TgtCustomDocumentEngine::GetImageItemBitmap;
};

// A picture class whose pictures cannot be copied into a new one.
class Uncopyable : public graphics::Graphic {
 public:
  int Width() const override { return 4; }
  int Height() const override { return 4; }
  bool Empty() const override { return false; }
  void LoadFromStream(rtl::Stream&) override {}
  void SaveToStream(rtl::Stream&) const override {}
  std::u16string ClassName() const override { return u"TUncopyable"; }
  std::unique_ptr<Graphic> NewSame() const override { return std::make_unique<Uncopyable>(); }
};

std::string SmallJpeg(int w, int h, graphics::Color color) {
  graphics::Bitmap b(w, h, graphics::pf24bit);
  b.Fill(color);
  return graphics::EncodeJpeg(b, 80, false);
}

TEST(Images, DrawImageAtAPointHasTheNaturalSizeAtTheBandOrigin) {
  Engine e;
  e.BeginDoc();
  graphics::Bitmap picture(640, 480);
  e.DrawImage(0, 0, picture);
  e.SetInputXRes(192);
  e.DrawImage(0, 0, picture);
  auto items = e.Items<TgtImageItem>();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->FDisplayRect, (TgtRect{10, 70, 650, 550}));
  EXPECT_EQ(items[0]->FWidth, 640);
  EXPECT_EQ(items[0]->FHeight, 480);
  EXPECT_EQ(items[1]->FDisplayRect.Right, 10 + 320);
  e.EndDoc();
}

TEST(Images, AddImageItemFitsThePictureIntoTheRectangle) {
  struct Case {
    const char* name;
    bool stretch, keep, center, autosize;
    int sourceDpi;
    int w, h;  // the picture
    double x, y, width, height;
  };
  // The rectangle is (0, 0)-(100, 50), drawn at the band origin (10, 70).
  const std::vector<Case> cases = {
      {"small stays", false, false, false, false, 0, 40, 20, 10, 70, 40, 20},
      {"large is clipped to the rectangle", false, false, false, false, 0, 400, 20, 10, 70, 100, 50},
      {"stretch", true, false, false, false, 0, 40, 20, 10, 70, 100, 50},
      {"keep aspect, wide", false, true, false, false, 0, 400, 100, 10, 70, 100, 25},
      {"keep aspect, tall", false, true, false, false, 0, 100, 400, 10, 70, 13, 50},
      {"keep aspect, centred", false, true, true, false, 0, 100, 400, 53.5, 70, 13, 50},
      {"centre small", false, false, true, false, 0, 40, 20, 40, 85, 40, 20},
      {"autosize at 192 dpi", false, false, false, true, 192, 40, 20, 10, 70, 20, 10},
      {"autosize without a dpi", false, false, false, true, 0, 40, 20, 10, 70, 40, 20},
  };
  for (const Case& c : cases) {
    Engine e;
    e.BeginDoc();
    TgtImageSettings& s = e.ImageSettings();
    s.SetStretch(c.stretch);
    s.SetKeepAspectRatio(c.keep);
    s.SetCenter(c.center);
    s.SetAutoSize(c.autosize);
    s.SetSourceDPI(c.sourceDpi);
    e.DrawImage(TgtRect{0, 0, 100, 50}, graphics::Bitmap(c.w, c.h));
    auto items = e.Items<TgtImageItem>();
    ASSERT_EQ(items.size(), 1u) << c.name;
    EXPECT_DOUBLE_EQ(items[0]->FX, c.x) << c.name;
    EXPECT_DOUBLE_EQ(items[0]->FY, c.y) << c.name;
    EXPECT_DOUBLE_EQ(items[0]->FWidth, c.width) << c.name;
    EXPECT_DOUBLE_EQ(items[0]->FHeight, c.height) << c.name;
    e.EndDoc();
  }
}

TEST(Images, EqualPicturesShareOneResourceOnlyWhenReusable) {
  graphics::Bitmap picture(8, 8);
  picture.Fill(0x123456);
  {
    Engine e;
    e.SetCaps({ckText, ckImage, ckShape, ckImageReusable});
    e.BeginDoc();
    e.DrawImage(0, 0, picture);
    e.DrawImage(5, 5, picture);
    graphics::Bitmap other(8, 8);
    e.DrawImage(5, 5, other);
    EXPECT_EQ(e.ImageResourceCount(), 2u);
    auto items = e.Items<TgtImageItem>();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->FIndexNo, 0);
    EXPECT_EQ(items[1]->FIndexNo, 0);
    EXPECT_EQ(items[2]->FIndexNo, 1);
    ASSERT_EQ(e.Hashes().size(), 2u);
    EXPECT_TRUE(e.Hashes()[0]->FEqual);
    EXPECT_EQ(e.Hashes()[0]->FObjectnumber, u"00");
    EXPECT_FALSE(e.Hashes()[1]->FEqual);
    // Resources off: every drawing is its own resource.
    e.Preferences().SetUseImagesAsResources(false);
    e.DrawImage(0, 0, picture);
    EXPECT_EQ(e.ImageResourceCount(), 3u);
    e.EndDoc();
  }
  Engine e;
  e.BeginDoc();
  e.DrawImage(0, 0, picture);
  e.DrawImage(0, 0, picture);
  EXPECT_EQ(e.ImageResourceCount(), 2u);
  e.EndDoc();
}

TEST(Images, UncopyablePictureIsReportedOrRaisedAndMakesNoItem) {
  Engine e;
  e.BeginDoc();
  std::u16string reported;
  e.OnErrorMessage = [&](rtl::Object*, rtl::Exception& error) { reported = error.Message(); };
  e.DrawImage(0, 0, Uncopyable());
  EXPECT_EQ(reported, u"Unknown Graphics format");
  EXPECT_TRUE(e.Items<TgtImageItem>().empty());
  e.OnErrorMessage = nullptr;
  EXPECT_THROW(e.DrawImage(TgtRect{0, 0, 5, 5}, Uncopyable()), EUnsupportedGraphics);
  EXPECT_EQ(e.AddImageAsResource(graphics::Bitmap(2, 2)), 0);
  e.EndDoc();
  EXPECT_EQ(e.AddImageAsResource(graphics::Bitmap(2, 2)), -1);  // no document
}

TEST(Images, DrawJPEGDirectPassesTheBytesThroughWithoutTheBandOrigin) {
  Engine e;
  e.SetCaps({ckText, ckImage, ckShape, ckImageReusable});
  e.BeginDoc();
  const std::string jpeg = SmallJpeg(6, 4, 0x0000FF);
  rtl::MemoryStream stream(jpeg);
  stream.SetPosition(3);
  e.DrawJPEGDirect(TgtRect{1, 2, 31, 22}, 6, 4, stream);
  graphics::JpegImage picture;
  rtl::MemoryStream source(jpeg);
  picture.LoadFromStream(source);
  e.DrawJPEGDirect(TgtRect{0, 0, 6, 4}, picture);  // same bytes: same resource
  auto items = e.Items<TgtImageStream>();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->Stream().Bytes(), jpeg);
  EXPECT_EQ(items[1]->Stream().Bytes(), jpeg);
  EXPECT_EQ(items[0]->FDisplayRect, (TgtRect{1, 2, 31, 22}));
  EXPECT_EQ(items[0]->FImageWidth, 6);
  EXPECT_EQ(items[1]->FImageHeight, 4);
  EXPECT_EQ(items[1]->FIndexNo, 0);
  EXPECT_EQ(e.ImageResources()[0].Stream, &stream);

  // The stream resource drawn again by index has the JPEG's own size; an
  // index outside the resources makes nothing.
  e.DrawImage(TgtRect{0, 0, 100, 100}, 0);
  e.DrawImage(TgtRect{0, 0, 100, 100}, 7);
  auto images = e.Items<TgtImageItem>();
  ASSERT_EQ(images.size(), 3u);
  EXPECT_EQ(images[2]->FWidth, 6);
  EXPECT_EQ(images[2]->FHeight, 4);
  e.EndDoc();
}

TEST(Images, ImageWithMaskMakesPictureThenMaskResources) {
  Engine e;
  e.BeginDoc();
  graphics::Bitmap source(4, 3, graphics::pf24bit);
  graphics::Bitmap mask(4, 3, graphics::pf24bit);
  mask.SetPixel(1, 1, 0x000000);
  mask.SetPixel(2, 1, 0x808080);
  rtl::MemoryStream sourceStream, maskStream;
  source.SaveToStream(sourceStream);
  mask.SaveToStream(maskStream);
  e.DrawImage(0, 0, graphics::Bitmap(2, 2));  // a resource with a digest first
  e.EncodeImagewithImageMask(7, 8, sourceStream, maskStream);
  auto items = e.Items<TgtImageItem>();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1]->FX, 7);  // engine pixels, no band origin
  EXPECT_EQ(items[1]->FY, 8);
  EXPECT_EQ(items[1]->FIndexNo, 1);
  EXPECT_EQ(items[2]->FIndexNo, 2);
  ASSERT_EQ(e.ImageResourceCount(), 3u);
  EXPECT_EQ(e.Hashes().size(), 3u);  // both lists stay in step
  auto* picture = dynamic_cast<graphics::Bitmap*>(e.ImageResources()[1].Picture.get());
  auto* mono = dynamic_cast<graphics::Bitmap*>(e.ImageResources()[2].Picture.get());
  ASSERT_TRUE(picture && mono);
  EXPECT_EQ(picture->CopyMode(), graphics::cmSrcInvert);
  EXPECT_EQ(mono->CopyMode(), graphics::cmSrcAnd);
  EXPECT_EQ(mono->PixelFormat(), graphics::pf1bit);
  EXPECT_EQ(mono->Pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(mono->Pixel(1, 1) & 0xFFFFFF, 0u);
  EXPECT_EQ(mono->Pixel(2, 1) & 0xFFFFFF, 0u);

  e.ImageSettings().SetStretch(true);
  e.EncodeImagewithImageMask(TgtRect{0, 0, 8, 6}, sourceStream, maskStream);
  items = e.Items<TgtImageItem>();
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[3]->FX, 10);
  EXPECT_EQ(items[4]->FX, 10);
  EXPECT_EQ(items[4]->FWidth, 8);
  auto* stretchedMask = dynamic_cast<graphics::Bitmap*>(e.ImageResources()[4].Picture.get());
  ASSERT_TRUE(stretchedMask);
  EXPECT_EQ(stretchedMask->Width(), 8);
  EXPECT_EQ(stretchedMask->Height(), 6);
  e.EndDoc();
}

TEST(Images, EncodeBitmapAsImageMakesOneRowBitmapsTwoHigh) {
  Engine e;
  graphics::Bitmap row(5, 1, graphics::pf24bit);
  std::unique_ptr<rtl::MemoryStream> out = e.EncodeBitmapAsImage(row, ifBMP, 75);
  graphics::JpegImage jpeg;
  out->SetPosition(0);
  jpeg.LoadFromStream(*out);
  EXPECT_EQ(jpeg.Bitmap().Width(), 5);
  EXPECT_EQ(jpeg.Bitmap().Height(), 2);
  EXPECT_EQ(row.Height(), 1);  // the caller's bitmap is left alone
}


namespace {

graphics::Bitmap Noise(graphics::PixelFormat format, int width, int height, uint32_t seed) {
  graphics::Bitmap b(width, height, format);
  for (int y = 0; y < height; ++y)
    for (int i = 0; i < b.BytesPerLine(); ++i) {
      seed = seed * 1664525u + 1013904223u;
      b.ScanLine(y)[i] = static_cast<uint8_t>(seed >> 24);
    }
  return b;
}

// Colour and alpha noise, with fully clear and fully opaque runs.
graphics::PngImage NoisePng(int width, int height, bool alpha) {
  graphics::PngImage png;
  png.SetSize(width, height);
  if (alpha) png.CreateAlpha();
  uint32_t seed = 11;
  for (int y = 0; y < height; ++y) {
    for (int i = 0; i < 3 * width; ++i) png.Scanline(y)[i] = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
    if (alpha)
      for (int x = 0; x < width; ++x) png.AlphaScanline(y)[x] = x % 5 == 0 ? 0 : x % 5 == 1 ? 255 : static_cast<uint8_t>(seed >> (x % 24));
  }
  return png;
}

std::string Bytes(const graphics::Bitmap& b) {
  return std::string(reinterpret_cast<const char*>(b.Bits()), size_t(b.BytesPerLine()) * size_t(b.Height()));
}

// What a canvas makes of the picture drawn at (0, 0) onto a bitmap.
graphics::Bitmap Drawn(const graphics::Graphic& picture, graphics::PixelFormat format,
                       std::optional<graphics::Color> fill) {
  graphics::Bitmap out(picture.Width(), picture.Height(), format);
  if (fill) out.Fill(*fill);
  gdi::BitmapCanvas(out)->Draw(0, 0, picture);
  return out;
}

}  // namespace

TEST(Images, FlatteningOntoWhiteIsWhatACanvasDraws) {
  graphics::Bitmap defined = Noise(graphics::pf32bit, 9, 4, 3), premultiplied = Noise(graphics::pf32bit, 9, 4, 4);
  defined.SetAlphaFormat(graphics::afDefined);
  premultiplied.SetAlphaFormat(graphics::afPremultiplied);
  graphics::Bitmap keyed = Noise(graphics::pf8bit, 7, 3, 5);
  keyed.SetTransparent(true);
  const graphics::PngImage clear = NoisePng(13, 5, true), opaque = NoisePng(7, 3, false);
  const graphics::Bitmap plain24 = Noise(graphics::pf24bit, 5, 4, 6), plain16 = Noise(graphics::pf16bit, 3, 2, 7);
  graphics::JpegImage jpeg;
  {
    rtl::MemoryStream s(SmallJpeg(5, 3, 0x336699));
    jpeg.LoadFromStream(s);
  }
  const std::pair<const char*, const graphics::Graphic*> cases[] = {
      {"png with alpha", &clear}, {"opaque png", &opaque},       {"straight alpha", &defined},
      {"premultiplied", &premultiplied}, {"transparent colour", &keyed}, {"24-bit", &plain24},
      {"16-bit", &plain16},    {"jpeg", &jpeg}};
  for (const auto& [name, picture] : cases) {
    SCOPED_TRACE(name);
    std::unique_ptr<graphics::Bitmap> flat = FlattenOntoWhite(*picture);
    ASSERT_EQ(flat->PixelFormat(), graphics::pf24bit);
    EXPECT_EQ(Bytes(*flat), Bytes(Drawn(*picture, graphics::pf24bit, std::nullopt)));
  }
}

TEST(Images, ItemBitmapAtItsOwnSizeIsWhatACanvasDraws) {
  graphics::JpegImage jpeg;
  {
    rtl::MemoryStream s(SmallJpeg(9, 5, 0x3366CC));
    jpeg.LoadFromStream(s);
  }
  const graphics::Bitmap b8 = Noise(graphics::pf8bit, 7, 3, 1), b15 = Noise(graphics::pf15bit, 5, 3, 2),
                         b24 = Noise(graphics::pf24bit, 9, 4, 3), b32 = Noise(graphics::pf32bit, 3, 5, 4);
  const graphics::PngImage png = NoisePng(11, 3, false);
  const std::pair<const char*, const graphics::Graphic*> pictures[] = {
      {"8-bit", &b8}, {"15-bit", &b15}, {"24-bit", &b24}, {"32-bit", &b32}, {"png", &png}, {"jpeg", &jpeg}};
  for (graphics::PixelFormat target : {graphics::pf24bit, graphics::pf32bit, graphics::pf8bit, graphics::pf1bit}) {
    for (const auto& [name, picture] : pictures) {
      SCOPED_TRACE(::testing::Message() << name << " onto format " << target);
      Engine e;
      e.BeginDoc();
      e.ImageSettings().SetImagePixelFormat(target);
      e.DrawImage(0, 0, *picture);
      auto items = e.Items<TgtImageItem>();
      ASSERT_EQ(items.size(), 1u);
      std::unique_ptr<graphics::Bitmap> bitmap = e.GetImageItemBitmap(*items[0]);
      ASSERT_TRUE(bitmap);
      if (target == graphics::pf8bit) {
        // 8 bits is a palette of the colours drawn: a picture of this few
        // colours keeps every one of them.
        const graphics::Bitmap full = Drawn(*picture, graphics::pf24bit, items[0]->FBrush.GetColor());
        EXPECT_EQ(bitmap->PixelFormat(), graphics::pf8bit);
        for (int y = 0; y < full.Height(); ++y)
          for (int x = 0; x < full.Width(); ++x) EXPECT_EQ(bitmap->Pixel(x, y), full.Pixel(x, y)) << x << "," << y;
      } else {
        EXPECT_EQ(Bytes(*bitmap), Bytes(Drawn(*picture, target, items[0]->FBrush.GetColor())));
      }
      e.EndDoc();
    }
  }
}


TEST(Images, ResourcesOfWrittenPagesAreReleasedButStayRecognisable) {
  // Pages processed one at a time: what only a written page drew goes, what
  // a caller holds an index of or a band still draws stays.
  Engine e;
  e.SetCaps({ckText, ckImage, ckShape, ckImageReusable});
  e.Preferences().SetProcessAfterEachPage(true);
  e.BeginDoc();
  const graphics::Bitmap kept = Noise(graphics::pf24bit, 5, 5, 1), logo = Noise(graphics::pf24bit, 6, 2, 2),
                         first = Noise(graphics::pf24bit, 9, 7, 3);
  EXPECT_EQ(e.AddImageAsResource(kept), 0);
  e.BeginHeader();
  e.DrawImage(0, 0, logo);  // resource 1, drawn by the header on every page
  e.EndHeader();
  e.DrawImage(0, 0, first);  // resource 2
  const std::string jpeg = SmallJpeg(6, 4, 0x00FF00);
  rtl::MemoryStream stream(jpeg);
  e.DrawJPEGDirect(TgtRect{0, 0, 6, 4}, 6, 4, stream);  // resource 3, the caller's stream
  ASSERT_EQ(e.ImageResourceCount(), 4u);
  e.NewPage();
  auto& r = e.ImageResources();
  EXPECT_TRUE(r[0].Picture && r[1].Picture);
  EXPECT_FALSE(r[0].Released || r[1].Released);
  EXPECT_TRUE(r[2].Released && !r[2].Picture);
  EXPECT_TRUE(r[3].Released && !r[3].Stream);
  EXPECT_EQ(r[2].Width, 9);
  EXPECT_EQ(r[3].Height, 4);
  EXPECT_NE(e.Hashes()[2]->FHashValue, (std::array<uint8_t, 16>{}));  // its digest stays for reuse

  // The same picture again takes its old place (and index) back, with a
  // copy of its data for as long as its new page needs it.
  e.DrawImage(10, 10, graphics::Bitmap(first));
  EXPECT_EQ(e.ImageResourceCount(), 4u);
  EXPECT_EQ(e.Items<TgtImageItem>().back()->FIndexNo, 2);
  EXPECT_TRUE(r[2].Picture && !r[2].Released);
  EXPECT_TRUE(e.Hashes()[2]->FEqual);
  // A released resource drawn by index keeps its size.
  e.DrawImage(TgtRect{0, 0, 100, 100}, 3);
  EXPECT_EQ(e.Items<TgtImageItem>().back()->FWidth, 6);

  // Many pages: at most one page's pictures are held at a time.
  for (uint32_t page = 0; page < 20; ++page) {
    e.NewPage();
    e.DrawImage(0, 0, Noise(graphics::pf24bit, 8, 8, 100 + page));
    size_t held = 0;
    for (const TgtImageResource& resource : e.ImageResources()) held += resource.Picture ? 1 : 0;
    EXPECT_EQ(held, 3u) << page;  // the kept one, the header's and this page's
  }
  e.EndDoc();

  // Without pages processed one at a time every picture lives to the end.
  Engine all;
  all.BeginDoc();
  all.DrawImage(0, 0, first);
  all.NewPage();
  all.DrawImage(0, 0, logo);
  all.NewPage();
  ASSERT_EQ(all.ImageResourceCount(), 2u);
  EXPECT_TRUE(all.ImageResources()[0].Picture && all.ImageResources()[1].Picture);
  all.EndDoc();
}

TEST(Images, ADocumentOfOnePictureIsNeverHashed) {
  Engine e;
  e.SetCaps({ckText, ckImage, ckShape, ckImageReusable});
  e.BeginDoc();
  const graphics::PngImage png = NoisePng(7, 5, true);
  e.DrawImage(0, 0, png);
  ASSERT_EQ(e.Hashes().size(), 1u);
  EXPECT_EQ(e.Hashes()[0]->FHashValue, (std::array<uint8_t, 16>{}));
  // A second picture could match: both get digests, and equal pixels match
  // whatever object holds them.
  graphics::PngImage same;
  same.Assign(png);
  e.DrawImage(0, 0, same);
  EXPECT_NE(e.Hashes()[0]->FHashValue, (std::array<uint8_t, 16>{}));
  EXPECT_EQ(e.ImageResourceCount(), 1u);
  EXPECT_TRUE(e.Hashes()[0]->FEqual);
  // Equal pixels drawn differently are different pictures.
  graphics::Bitmap plain = Noise(graphics::pf24bit, 4, 4, 9), keyed = plain;
  keyed.SetTransparent(true);
  e.DrawImage(0, 0, plain);
  e.DrawImage(0, 0, keyed);
  EXPECT_EQ(e.ImageResourceCount(), 3u);
  e.EndDoc();
}

TEST(Images, HighQualityKeepsEveryChromaSampleAndEncodingRepeatsOnAnyThread) {
  const graphics::Bitmap picture = Noise(graphics::pf24bit, 33, 17, 8);
  // The sampling factors of the frame header's three components.
  auto sampling = [](const std::string& jpeg) {
    std::string factors;
    for (size_t at = 2; at + 4 < jpeg.size();) {
      const uint8_t marker = static_cast<uint8_t>(jpeg[at + 1]);
      const size_t length = static_cast<uint8_t>(jpeg[at + 2]) << 8 | static_cast<uint8_t>(jpeg[at + 3]);
      if (marker == 0xC0) {
        for (int c = 0; c < 3; ++c) factors += std::to_string(static_cast<uint8_t>(jpeg[at + 11 + 3 * c]) >> 4) + "x" + std::to_string(static_cast<uint8_t>(jpeg[at + 11 + 3 * c]) & 15) + " ";
        return factors;
      }
      at += 2 + length;
    }
    return factors;
  };
  EXPECT_EQ(sampling(EncodeJpegImageData(picture, 100)), "1x1 1x1 1x1 ");
  EXPECT_EQ(sampling(EncodeJpegImageData(picture, 90)), "1x1 1x1 1x1 ");
  EXPECT_EQ(sampling(EncodeJpegImageData(picture, 89)), "2x2 1x1 1x1 ");
  Engine e;
  EXPECT_EQ(e.EncodeBitmapAsImage(picture, ifJPEG, 95)->Bytes(), EncodeJpegImageData(picture, 95));

  const std::string once = EncodeJpegImageData(picture, 92);
  std::vector<std::string> results(4);
  std::vector<std::thread> threads;
  for (std::string& out : results) threads.emplace_back([&] { out = EncodeJpegImageData(picture, 92); });
  for (std::thread& t : threads) t.join();
  for (const std::string& out : results) EXPECT_EQ(out, once);
}

}  // namespace
}  // namespace docengine
