#include "docs/framework/image_documents.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "docs/framework/registry.h"
#include "platform/gdi/canvas.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/gif.h"
#include "platform/graphics/jpeg.h"
#include "platform/graphics/png.h"
#include "platform/graphics/wic.h"
#include "platform/raster/bitmap.h"
#include "platform/raster/graphics.h"
#include "platform/raster/metafile.h"
#include "platform/raster/pen.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/docs/framework/picture_files.h"
#include "tests/docs/framework/page_play.h"
#include "tests/support/test_support.h"

using namespace framework;
using namespace framework::pagetest;
namespace fs = std::filesystem;

namespace image_documents_test {

constexpr graphics::Color cRed = 0x0000FF, cGreen = 0x00FF00, cBlue = 0xFF0000, cYellow = 0x00FFFF,
                          cWhite = 0xFFFFFF;

std::string Encoded(const graphics::Graphic& g) {
  rtl::MemoryStream s;
  g.SaveToStream(s);
  return s.Bytes();
}

// w x h with a colour per quadrant (red, green / blue, yellow) and a
// diagonal of gray levels, so that stretching, turning and shifting show.
graphics::Bitmap Quadrants(int w, int h, graphics::PixelFormat format = graphics::pf24bit) {
  graphics::Bitmap b(w, h, format);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, y < h / 2 ? (x < w / 2 ? cRed : cGreen) : (x < w / 2 ? cBlue : cYellow));
  for (int i = 0; i < std::min(w, h); ++i) b.SetPixel(i, i, graphics::RGB(i * 7 % 256, i * 7 % 256, i * 7 % 256));
  return b;
}

std::string PngWithAlpha() {
  graphics::Bitmap b = Quadrants(30, 20, graphics::pf32bit);
  b.SetAlphaFormat(graphics::afDefined);
  for (int y = 0; y < 20; ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < 30; ++x) row[4 * x + 3] = static_cast<uint8_t>(x * 255 / 29);  // 0 at the left
  }
  graphics::PngImage png;
  png.Assign(b);
  return Encoded(png);
}

std::string GifWithTransparentIndex() {
  graphics::Bitmap b(12, 8, graphics::pf8bit);
  b.SetPalette({cRed, cBlue, cGreen});
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x) b.ScanLine(y)[x] = static_cast<uint8_t>((x + y) % 3);
  return graphics::EncodeGif(b, 2);
}

// A one-picture icon (type 1) or cursor (type 2) of 4 x 4 32-bit pixels
// with alpha: opaque red left half, half-transparent blue right half.
std::string IconFile(uint16_t type) {
  auto u16 = [](std::string& s, uint16_t v) { s += static_cast<char>(v & 0xFF), s += static_cast<char>(v >> 8); };
  auto u32 = [&](std::string& s, uint32_t v) { u16(s, v & 0xFFFF), u16(s, v >> 16); };
  std::string image;
  u32(image, 40), u32(image, 4), u32(image, 8), u16(image, 1), u16(image, 32);
  for (int i = 0; i < 6; ++i) u32(image, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) image += x < 2 ? std::string("\0\0\xFF\xFF", 4) : std::string("\xFF\0\0\x80", 4);
  image += std::string(16, '\0');  // the AND mask: all opaque
  std::string f;
  u16(f, 0), u16(f, type), u16(f, 1);
  f += std::string("\x04\x04\0\0", 4);
  u16(f, type == 1 ? 1 : 2), u16(f, type == 1 ? 32 : 3);
  u32(f, static_cast<uint32_t>(image.size())), u32(f, 22);
  return f + image;
}

// A 1920 x 1080 JPEG whose JFIF header declares 300 dots per inch.
std::string Jpeg300Dpi() {
  graphics::JpegImage jpeg;
  jpeg.Assign(Quadrants(1920, 1080));
  std::string j = Encoded(jpeg);
  EXPECT_EQ(j.substr(6, 4), "JFIF");
  j[13] = 1;
  j[14] = 0x01, j[15] = 0x2C, j[16] = 0x01, j[17] = 0x2C;
  return j;
}

// Little-endian TIFF of three frames 100 x 80, 60 x 40, 200 x 50.
std::string ThreeFrameTiff() {
  raster::Bitmap a(Quadrants(100, 80)), b(Quadrants(60, 40)), c(Quadrants(200, 50));
  rtl::MemoryStream s;
  raster::EncoderParameters multi{{raster::EncoderValue::MultiFrame}};
  a.Save(s, "image/tiff", &multi);
  a.SaveAdd(b, {{raster::EncoderValue::FrameDimensionPage}});
  a.SaveAdd(c, {{raster::EncoderValue::FrameDimensionPage}});
  a.SaveAdd({{raster::EncoderValue::Flush}});
  return s.Bytes();
}

using framework::picturefiles::PlaceableWmfWithText;

struct Loaded {
  std::unique_ptr<TgtBaseDocument> doc;
  TgtImagePage* Page(int i) { return dynamic_cast<TgtImagePage*>(doc->GetPage(i)); }
};

Loaded Load(const std::string& bytes, const std::string& name) {
  static TgtXDOCFramework& registry = [] () -> TgtXDOCFramework& {
    RegisterFrameworkClasses();
    return XDOCFramework();
  }();
  (void)registry;
  const fs::path file = testsupport::MakeTempDir("pic") / name;
  testsupport::WriteFile(file, bytes);
  TgtDocumentManager manager(nullptr);
  return {manager.LoadDocument(rtl::FromUtf8(file.string()))};
}

std::string PageEmf(TgtImagePage& page, int w, int h, int rotation = 0) {
  return Recorded(w, h, [&](gdi::Canvas& c) { page.Draw(c, w, h, 96, 96, rotation); });
}

// The decoded picture's pixel laid over white.
graphics::Color OverWhite(const graphics::Bitmap& b, int x, int y) {
  const graphics::Color c = b.Pixel(x, y);
  if (b.PixelFormat() != graphics::pf32bit || b.AlphaFormat() == graphics::afIgnored) return c;
  const int a = b.ScanLine(y)[4 * x + 3];
  graphics::Color out = 0;
  for (int i = 0; i < 3; ++i) {
    const int v = b.AlphaFormat() == graphics::afPremultiplied ? Channel(c, i) + (255 - a)
                                                               : (Channel(c, i) * a + 255 * (255 - a) + 127) / 255;
    out |= std::min(v, 255) << (8 * i);
  }
  return out;
}

TEST(ImageDocuments, TiffFramesArePagesOfTheirOwnSize) {
  const std::string le = ThreeFrameTiff();
  Loaded tiff = Load(le, "three.tif");
  ASSERT_EQ(tiff.doc->GetPageCount(), 3);
  EXPECT_EQ(tiff.doc->GetPage(0), nullptr);
  EXPECT_EQ(tiff.doc->GetPage(4), nullptr);
  const TgtPageSize px[] = {{80, 100}, {40, 60}, {50, 200}}, pt[] = {{60, 75}, {30, 45}, {37.5, 150}};
  for (int i = 1; i <= 3; ++i) {
    tiff.doc->SetMeasurementUnit(muPixels);
    EXPECT_EQ(tiff.Page(i)->GetPageSize(), px[i - 1]) << i;
    tiff.doc->SetMeasurementUnit(muPoints);
    EXPECT_EQ(tiff.Page(i)->GetPageSize(), pt[i - 1]) << i;
  }
  // A frame is decoded at the first draw and kept for the next.
  TgtImagePage* second = tiff.Page(2);
  EXPECT_EQ(second->Picture(), nullptr);
  PageEmf(*second, 60, 40);
  const raster::Bitmap* decoded = second->Picture();
  ASSERT_NE(decoded, nullptr);
  const graphics::Bitmap shown = Played(PageEmf(*second, 60, 40), 60, 40);
  EXPECT_EQ(second->Picture(), decoded);
  const graphics::Bitmap want = Quadrants(60, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) ASSERT_LE(Distance(shown.Pixel(x, y), want.Pixel(x, y)), 1) << x << "," << y;

  // Big-endian TIFF is not predicted: one page, the first frame.
  const fs::path dir = testsupport::MakeTempDir("be");
  testsupport::WriteFile(dir / "le.tif", le);
  ASSERT_EQ(testsupport::RunTool("timeout 20 tiffcp -B " + (dir / "le.tif").string() + " " + (dir / "be.tif").string()), 0);
  Loaded be = Load(testsupport::ReadFile(dir / "be.tif"), "be.tif");
  EXPECT_EQ(be.doc->GetPageCount(), 1);
  EXPECT_EQ(be.Page(1)->GetPageSize(), (TgtPageSize{80, 100}));
  EXPECT_EQ(be.doc->GetPage(2), nullptr);
}

TEST(ImageDocuments, AJpegCountsAt96PixelsPerInchWhateverItDeclares) {
  Loaded doc = Load(Jpeg300Dpi(), "wide.jpg");
  EXPECT_EQ(doc.Page(1)->GetPageSize(), (TgtPageSize{1080, 1920}));
  doc.doc->SetMeasurementUnit(muPoints);
  EXPECT_EQ(doc.Page(1)->GetPageSize(), (TgtPageSize{810, 1440}));
}

TEST(ImageDocuments, PlayedPagesAreTheDecodedPicturesOverWhiteInOneOpaqueBitmap) {
  const struct {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"alpha.png", PngWithAlpha()},
      {"transparent.gif", GifWithTransparentIndex()},
      {"icon.ico", IconFile(1)},
      {"cursor.cur", IconFile(2)},
      {"plain.bmp", Encoded(Quadrants(17, 9))},
      {"photo.jpeg", [] {
         graphics::JpegImage j;
         j.Assign(Quadrants(40, 30));
         return Encoded(j);
       }()},
      {"frames.tiff", ThreeFrameTiff()},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Loaded doc = Load(r.bytes, r.name);
    ASSERT_TRUE(doc.doc);
    TgtImagePage* page = doc.Page(1);
    ASSERT_NE(page, nullptr);
    graphics::WicImage wic;
    rtl::MemoryStream s(r.bytes);
    wic.LoadFromStream(s);
    const graphics::Bitmap& want = wic.Bitmap();
    const int w = want.Width(), h = want.Height();
    ASSERT_EQ(page->GetPageSize(), (TgtPageSize{double(h), double(w)}));
    const std::string emf = PageEmf(*page, w, h);
    const auto types = Types(emf);
    EXPECT_EQ(Count(types, gdi::EMR_STRETCHDIBITS), 1);
    EXPECT_EQ(Count(types, gdi::EMR_ALPHABLEND), 0);
    const graphics::Bitmap shown = Played(emf, w, h);
    int worst = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) worst = std::max(worst, Distance(shown.Pixel(x, y), OverWhite(want, x, y)));
    EXPECT_LE(worst, 1);
  }
}

TEST(ImageDocuments, MetafilePagesKeepTheirTextAsText) {
  const struct {
    const char* name;
    std::string bytes;
    std::u16string text;
  } rows[] = {{"vector.emf", EmfWithText(), u"EMF"}, {"vector.wmf", PlaceableWmfWithText(), u"Hi"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Loaded doc = Load(r.bytes, r.name);
    ASSERT_TRUE(doc.doc);
    EXPECT_EQ(doc.doc->GetPageCount(), 1);
    TgtImagePage* page = doc.Page(1);
    ASSERT_NE(dynamic_cast<TMetafilePage*>(page), nullptr);
    EXPECT_EQ(page->GetPageSize(), (TgtPageSize{50, 100}));
    const std::string emf = PageEmf(*page, 100, 50);
    EXPECT_EQ(Texts(emf), std::vector<std::u16string>{r.text});
    const auto types = Types(emf);
    EXPECT_EQ(Count(types, gdi::EMR_STRETCHDIBITS) + Count(types, gdi::EMR_ALPHABLEND), 0);
    const graphics::Bitmap shown = Played(emf, 100, 50);
    EXPECT_EQ(shown.Pixel(80, 40), cBlue);
    EXPECT_EQ(shown.Pixel(50, 25), cBlue);
  }
}

// An EMF+ picture of 80 x 40 whose right half is a half-transparent red
// fill over blue: on a metafile context that part would need ALPHABLEND.
std::string EmfPlusWithAlpha() {
  rtl::MemoryStream s;
  const raster::RectF frame{0, 0, 80 * 2540 / 96.0f, 40 * 2540 / 96.0f};
  {
    raster::Metafile m(s, nullptr, &frame, raster::MetafileFrameUnit::Gdi, raster::EmfType::EmfPlusDual);
    raster::Graphics g(m);
    g.SetPageUnit(raster::Unit::Pixel);
    g.FillRectangle(raster::SolidBrush(raster::Color(0, 0, 255)), raster::RectF{0, 0, 80, 40});
    g.FillRectangle(raster::SolidBrush(raster::Color(128, 255, 0, 0)), raster::RectF{40, 0, 40, 40});
  }
  return s.Bytes();
}

TEST(ImageDocuments, AnEmfPlusPictureThatNeedsAlphaBecomesOneOpaquePicture) {
  Loaded doc = Load(EmfPlusWithAlpha(), "alpha.emf");
  TgtImagePage& page = *doc.Page(1);
  ASSERT_EQ(page.GetPageSize(), (TgtPageSize{40, 80}));
  const std::string emf = PageEmf(page, 80, 40);
  const auto types = Types(emf);
  EXPECT_EQ(Count(types, gdi::EMR_ALPHABLEND), 0);
  EXPECT_EQ(Count(types, gdi::EMR_STRETCHBLT) + Count(types, gdi::EMR_STRETCHDIBITS), 1);
  const graphics::Bitmap shown = Played(emf, 80, 40);
  EXPECT_EQ(shown.Pixel(20, 20), cBlue);
  EXPECT_LE(Distance(shown.Pixel(60, 20), graphics::RGB(128, 0, 127)), 2);
}

TEST(ImageDocuments, QuarterTurnsFillTheAreaAndOtherAnglesLeaveItWhite) {
  // 40 x 80 turned clockwise: blue, red over yellow, green.
  graphics::PngImage png;
  png.Assign(Quadrants(40, 80));
  Loaded doc = Load(Encoded(png), "tall.png");
  TgtImagePage& page = *doc.Page(1);
  const struct {
    int x, y;
    graphics::Color want;
  } turned[] = {{20, 10, cBlue}, {80, 10, cRed}, {20, 40, cYellow}, {80, 40, cGreen}, {1, 1, cBlue}, {98, 48, cGreen}};
  const auto raster = [&](int rotation) {
    graphics::Bitmap b(100, 50, graphics::pf24bit);
    auto c = gdi::BitmapCanvas(b);
    c->Brush().SetColor(graphics::clBlack);
    c->FillRect({0, 0, 100, 50});
    page.Draw(*c, 100, 50, 96, 96, rotation);
    c.reset();
    return b;
  };
  const auto played = [&](int rotation) { return Played(PageEmf(page, 100, 50, rotation), 100, 50); };
  for (const auto& draw : {std::function<graphics::Bitmap(int)>(raster), std::function<graphics::Bitmap(int)>(played)}) {
    const graphics::Bitmap quarter = draw(90);
    for (const auto& p : turned) EXPECT_EQ(quarter.Pixel(p.x, p.y), p.want) << p.x << "," << p.y;
    const graphics::Bitmap half = draw(-270);
    for (const auto& p : turned) EXPECT_EQ(half.Pixel(p.x, p.y), p.want) << p.x << "," << p.y;
    const graphics::Bitmap none = draw(45);
    for (const auto& p : turned) EXPECT_EQ(none.Pixel(p.x, p.y), cWhite) << p.x << "," << p.y;
  }
  const auto types = Types(PageEmf(page, 100, 50, 90));
  EXPECT_EQ(Count(types, gdi::EMR_STRETCHDIBITS), 1);
  EXPECT_EQ(Count(types, gdi::EMR_ALPHABLEND), 0);
}

TEST(ImageDocuments, OnePicturePagesAndPagesBeyondTheCount) {
  Loaded gif = Load(GifWithTransparentIndex(), "one.gif");
  EXPECT_EQ(gif.doc->GetPageCount(), 1);
  EXPECT_NE(gif.doc->GetPage(1), nullptr);
  EXPECT_EQ(gif.doc->GetPage(2), nullptr);
  EXPECT_EQ(gif.doc->GetPage(0), nullptr);
}

std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const rtl::Exception& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(ImageDocuments, MissingUnopenableAndDamagedFilesRaiseClearErrors) {
  TgtImageHandler handler;
  const fs::path dir = testsupport::MakeTempDir("bad");
  EXPECT_EQ(MessageOf([&] { handler.LoadFromFile(rtl::FromUtf8((dir / "none.png").string()), u""); }),
            "File Not found");
  EXPECT_EQ(handler.GetPage(1), nullptr);
  // A socket exists but cannot be opened, whoever asks.
  const fs::path socketPath = dir / "socket.png";
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  EXPECT_EQ(MessageOf([&] { handler.LoadFromFile(rtl::FromUtf8(socketPath.string()), u""); }),
            "Unable to open file");
  ::close(sock);

  graphics::PngImage png;
  png.Assign(Quadrants(8, 8));
  graphics::JpegImage jpeg;
  jpeg.Assign(Quadrants(8, 8));
  const struct {
    const char* ext;
    std::string good;
  } kinds[] = {{".jpg", Encoded(jpeg)},     {".png", Encoded(png)},     {".tif", ThreeFrameTiff()},
               {".emf", EmfWithText()},     {".wmf", PlaceableWmfWithText()}};
  for (const auto& k : kinds) {
    for (const std::string& bytes : {std::string(), k.good.substr(0, k.good.size() / 3), std::string(300, '\x5A'),
                                     k.good.substr(0, 8) + std::string(200, '\xEE')}) {
      SCOPED_TRACE(std::string(k.ext) + " of " + std::to_string(bytes.size()) + " bytes");
      const std::string message = MessageOf([&] { Load(bytes, std::string("bad") + k.ext); });
      EXPECT_NE(message, "(no error)");
      EXPECT_FALSE(message.empty());
    }
  }
}

uint32_t Crc(const std::string& s) {
  uint32_t c = 0xFFFFFFFF;
  for (unsigned char b : s) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >> 1) : c >> 1;
  }
  return ~c;
}

TEST(ImageDocuments, AHugeDeclaredSizeFailsOnThePixelCap) {
  auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  const std::string ihdr = "IHDR" + be32(65535) + be32(65535) + std::string("\x08\x06\0\0\0", 5);
  const std::string idat = "IDAT" + std::string("\x78\x9C\x03\0\0\0\0\x01", 8);
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + ihdr + be32(Crc(ihdr)) + be32(8) + idat +
                          be32(Crc(idat)) + be32(0) + "IEND" + be32(Crc("IEND"));
  EXPECT_NE(MessageOf([&] { Load(png, "huge.png"); }).find("too large"), std::string::npos);
}

}  // namespace image_documents_test
