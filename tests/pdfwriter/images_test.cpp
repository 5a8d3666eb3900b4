#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cstdio>  // before jpeglib.h, which needs FILE
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include <jpeglib.h>

#include "docengine/settings.h"
#include "docengine/items.h"
#include "pdfwriter/pdf_engine.h"
#include "platform/gdi/canvas.h"
#include "platform/gdi/gdi.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/jpeg.h"
#include "platform/graphics/picture.h"
#include "platform/graphics/png.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/pdfwriter/written_pdf.h"
#include "tests/support/test_support.h"

namespace pdfwriter {
namespace {

using test_helpers::Count;
using test_helpers::Dictionary;
using test_helpers::StreamData;
using testsupport::Inflate;
using testsupport::RunTool;

namespace fs = std::filesystem;

// Every page's content stream, inflated and joined.
std::string AllContent(const std::string& pdf) {
  std::string all;
  for (size_t at = pdf.find("/Contents "); at != std::string::npos; at = pdf.find("/Contents ", at + 1))
    all += Inflate(StreamData(pdf, std::stoi(pdf.substr(at + 10))));
  return all;
}

// The number in "key n 0 R"; -1 when the key is missing.
int RefAfter(const std::string& text, const std::string& key) {
  const size_t at = text.find(key + " ");
  return at == std::string::npos ? -1 : std::stoi(text.substr(at + key.size() + 1));
}

// The number of the object whose text holds the first occurrence of what.
int ObjectHolding(const std::string& pdf, const std::string& what) {
  const size_t at = pdf.find(what);
  if (at == std::string::npos) return -1;
  const size_t head = pdf.rfind(" 0 obj\r\n", at);
  const size_t start = pdf.rfind("\r\n", head) + 2;
  return std::stoi(pdf.substr(start, head - start));
}

// Pixels, and pages of the next picture's size.
class Engine : public test_helpers::LetterPixelEngine {
 public:
  void PageSize(int width, int height) {
    Page().SetWidth(width);
    Page().SetHeight(height);
  }
  void ToMemory() {
    Preferences().SetOutputToUserStream(true);
    SetUserStream(&out_);
  }
  std::string Finish() {
    EndDoc();
    SetUserStream(nullptr);
    return out_.Bytes();
  }

 private:
  rtl::MemoryStream out_;
};

// Deterministic noise: a picture where any smoothing or shift shows.
graphics::Bitmap Noise(int width, int height, uint32_t seed) {
  graphics::Bitmap bitmap(width, height, graphics::pf24bit);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245 + 12345;
      bitmap.SetPixel(x, y, (seed >> 8) & 0xFFFFFF);
    }
  return bitmap;
}

// A smooth picture, so that JPEG stays close to it.
graphics::Bitmap Gradient(int width, int height) {
  graphics::Bitmap bitmap(width, height, graphics::pf24bit);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      bitmap.SetPixel(x, y, graphics::Color(x * 4 & 0xFF) | (y * 5 & 0xFF) << 8 | 0x80 << 16);
  return bitmap;
}

// mutool's rendering of one page at 96 dpi (one point = 4/3 pixel).
using Raster = testsupport::PageRaster;
Raster Render(const fs::path& pdf, int page) { return testsupport::RenderPage(pdf, page); }
int Distance(graphics::Color a, graphics::Color b) { return testsupport::ColorDistance(a, b); }

// The largest channel difference between a rendered page and the picture.
int MaxDifference(const Raster& r, const graphics::Bitmap& picture) {
  if (r.width != picture.Width() || r.height != picture.Height()) return 1000;
  int worst = 0;
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) worst = std::max(worst, Distance(r.At(x, y), picture.Pixel(x, y)));
  return worst;
}

TEST(PDFImages, PictureRoadGivesThePicturesBack) {
  const graphics::Bitmap bmp = Noise(64, 48, 7);
  const graphics::Bitmap smooth = Gradient(40, 32);
  graphics::JpegImage jpeg;
  jpeg.SetCompressionQuality(100);
  jpeg.Assign(smooth);
  jpeg.Compress();
  const graphics::Bitmap pngPixels = Noise(20, 12, 99);
  graphics::PngImage png;
  png.Assign(pngPixels);

  struct Picture {
    const graphics::Graphic* graphic;
    docengine::TgtOutputImageFormat format;
    const graphics::Bitmap* expected;
    int tolerance;
  } pictures[] = {{&bmp, docengine::ifBMP, &bmp, 0},
                  {&jpeg, docengine::ifJPEG, &smooth, 12},
                  {&png, docengine::ifBMP, &pngPixels, 0}};

  const fs::path dir = testsupport::MakeTempDir();
  Engine engine;
  engine.SetFileName(rtl::FromUtf8((dir / "road").string()));
  bool first = true;
  for (const Picture& p : pictures) {
    engine.PageSize(p.graphic->Width(), p.graphic->Height());
    if (first) {
      engine.BeginDoc();
    } else {
      engine.NewPage();
    }
    first = false;
    engine.ImageSettings().SetOutputImageFormat(p.format);
    engine.ImageSettings().SetJPEGQuality(100);
    engine.DrawImage(0, 0, *p.graphic);
  }
  engine.EndDoc();
  const fs::path path = dir / "road.pdf";
  const std::string pdf = testsupport::ReadFile(path);
  ASSERT_EQ(RunTool("qpdf --check '" + path.string() + "'"), 0) << pdf.substr(0, 2000);
  for (int page = 1; page <= 3; ++page) {
    const Picture& p = pictures[page - 1];
    const std::string size = std::to_string(p.graphic->Width() * 3 / 4) + " x " +
                             std::to_string(p.graphic->Height() * 3 / 4) + " pts";
    EXPECT_EQ(RunTool("pdfinfo -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
                      path.string() + "' | grep -q 'size: *" + size + "'"),
              0)
        << page;
    EXPECT_LE(MaxDifference(Render(path, page), *p.expected), p.tolerance) << page;
  }
  EXPECT_NE(pdf.find("/Name/Img00/Width 64/Height 48/BitsPerComponent 8/Filter/FlateDecode/ColorSpace/DeviceRGB"),
            std::string::npos);
  EXPECT_NE(pdf.find("/Name/Img10/Width 40/Height 32/BitsPerComponent 8/Filter/DCTDecode/ColorSpace/DeviceRGB"),
            std::string::npos);
}

TEST(PDFImages, ReuseOfWrittenObjects) {
  const graphics::Bitmap picture = Noise(64, 48, 1);
  graphics::JpegImage gray;
  gray.Assign(Gradient(16, 8));
  gray.SetGrayscale(true);
  gray.Compress();

  Engine engine;
  engine.ToMemory();
  engine.Preferences().SetUseImagesAsResources(true);
  engine.BeginDoc();
  engine.DrawImage(0, 0, picture);
  engine.DrawImage(100, 0, picture);                                     // equal: drawn again
  engine.DrawImage(docengine::TgtRect{0, 100, 32, 124}, picture);       // smaller: a second object
  engine.NewPage();
  engine.DrawImage(0, 0, picture);                                     // later page: still the first
  engine.DrawJPEGDirect(docengine::TgtRect{0, 200, 16, 208}, gray);
  engine.DrawJPEGDirect(docengine::TgtRect{0, 300, 16, 308}, gray);  // streams are never reused
  const std::string pdf = engine.Finish();

  const std::string resources = Dictionary(pdf, 5);
  EXPECT_NE(resources.find("/XObject <</Img00 "), std::string::npos) << resources;
  const int objects[] = {RefAfter(resources, "/Img00"), RefAfter(resources, "/Img01"), RefAfter(resources, "/Img10"),
                         RefAfter(resources, "/Img11")};
  const std::set<int> numbers(std::begin(objects), std::end(objects));
  EXPECT_EQ(numbers.size(), 4u);
  EXPECT_EQ(numbers.count(-1), 0u);
  EXPECT_EQ(Count(pdf, "/Subtype/Image"), 4u);
  EXPECT_NE(Dictionary(pdf, objects[1]).find("/Width 32/Height 24"), std::string::npos);
  for (int n : {objects[2], objects[3]})
    EXPECT_NE(Dictionary(pdf, n).find("/Width 16/Height 8/BitsPerComponent 8/ColorSpace/DeviceGray/Filter/DCTDecode"),
              std::string::npos)
        << Dictionary(pdf, n);

  const std::string content = AllContent(pdf);
  EXPECT_EQ(Count(content, "/Img00 Do"), 3u);
  EXPECT_EQ(Count(content, "/Img01 Do"), 1u);
  EXPECT_EQ(Count(content, "/Img10 Do"), 1u);
  EXPECT_EQ(Count(content, "/Img11 Do"), 1u);
}

// A 4-component JPEG as Adobe's programs write it (an APP14 marker and
// inverted values), filled with one CMYK ink mix.
std::string AdobeCmykJpeg(int width, int height, const uint8_t (&ink)[4]) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = 4;
  c.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&c);
  c.write_Adobe_marker = TRUE;
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
  for (int x = 0; x < width; ++x)
    for (int k = 0; k < 4; ++k) row[static_cast<size_t>(x) * 4 + k] = static_cast<uint8_t>(255 - ink[k]);
  while (c.next_scanline < c.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  std::string data(reinterpret_cast<const char*>(out), size);
  jpeg_destroy_compress(&c);
  free(out);
  return data;
}

TEST(PDFImages, JpegDataPassesThroughInItsOwnColourSpace) {
  graphics::Bitmap orange(24, 16, graphics::pf24bit);
  orange.Fill(0x0080FF);  // 0x00BBGGRR: R 255, G 128, B 0
  const uint8_t cyan[4] = {255, 0, 0, 0};
  struct Case {
    const char* name;
    std::string jpeg;
    const char* entries;
    graphics::Color expected;
  } cases[] = {
      {"gray", graphics::EncodeJpeg(orange, 90, true), "/ColorSpace/DeviceGray/Filter/DCTDecode", 0x9B9B9B},
      {"rgb", graphics::EncodeJpeg(orange, 90, false), "/ColorSpace/DeviceRGB/Filter/DCTDecode", 0x0080FF},
      {"adobe cmyk", AdobeCmykJpeg(24, 16, cyan), "/ColorSpace/DeviceCMYK/Decode [1 0 1 0 1 0 1 0]/Filter/DCTDecode",
       0xFFFF00},
  };
  const fs::path dir = testsupport::MakeTempDir();
  Engine engine;
  engine.SetFileName(rtl::FromUtf8((dir / "direct").string()));
  engine.PageSize(24, 16);
  engine.BeginDoc();
  std::vector<std::unique_ptr<rtl::MemoryStream>> streams;
  for (size_t i = 0; i < std::size(cases); ++i) {
    if (i) engine.NewPage();
    streams.push_back(std::make_unique<rtl::MemoryStream>(cases[i].jpeg));
    engine.DrawJPEGDirect(docengine::TgtRect{0, 0, 24, 16}, 24, 16, *streams.back());
  }
  engine.EndDoc();
  const std::string pdf = testsupport::ReadFile(dir / "direct.pdf");
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_NE(pdf.find(cases[i].jpeg), std::string::npos);  // stored unchanged
    const int object = ObjectHolding(pdf, cases[i].jpeg);
    EXPECT_NE(Dictionary(pdf, object).find(cases[i].entries), std::string::npos) << Dictionary(pdf, object);
    const Raster page = Render(dir / "direct.pdf", static_cast<int>(i) + 1);
    ASSERT_GT(page.width, 0);
    EXPECT_LE(Distance(page.At(page.width / 2, page.height / 2), cases[i].expected), 40);
  }
}

TEST(PDFImages, JpegDataADctImageCannotCarryIsRefused) {
  Engine engine;
  engine.ToMemory();
  engine.BeginDoc();
  // A lossless frame (SOF3) in place of the baseline one.
  std::string lossless = graphics::EncodeJpeg(Gradient(8, 8), 90, false);
  const size_t sof = lossless.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  lossless[sof + 1] = '\xC3';
  rtl::MemoryStream stream(lossless);
  engine.DrawJPEGDirect(docengine::TgtRect{0, 0, 8, 8}, 8, 8, stream);
  EXPECT_THROW(engine.Finish(), graphics::InvalidGraphic);
}

TEST(PDFImages, PagesProcessedOneAtATimeStillReuseWrittenPictures) {
  const graphics::Bitmap p = Noise(32, 24, 5), q = Noise(32, 24, 6);
  Engine engine;
  engine.ToMemory();
  engine.Preferences().SetUseImagesAsResources(true);
  engine.Preferences().SetProcessAfterEachPage(true);
  engine.BeginDoc();
  engine.DrawImage(0, 0, p);
  engine.NewPage();  // p's pixels are released here
  engine.DrawImage(0, 0, q);
  engine.NewPage();
  engine.DrawImage(0, 0, graphics::Bitmap(p));                       // the written object again
  engine.DrawImage(docengine::TgtRect{40, 0, 56, 12}, graphics::Bitmap(p));  // a new size needs the pixels
  const std::string pdf = engine.Finish();
  EXPECT_EQ(Count(pdf, "/Subtype/Image"), 3u);
  const std::string content = AllContent(pdf);
  EXPECT_EQ(Count(content, "/Img00 Do"), 2u);
  EXPECT_EQ(Count(content, "/Img01 Do"), 1u);
  EXPECT_NE(pdf.find("/Name/Img01/Width 16/Height 12"), std::string::npos);
}

TEST(PDFImages, TransparentPngBecomesMaskedPair) {
  // Left half opaque red, right half transparent, over a green page.
  graphics::PngImage png;
  png.SetSize(16, 8);
  png.CreateAlpha();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      uint8_t* bgr = png.Scanline(y) + 3 * x;
      bgr[0] = 0;
      bgr[1] = 0;
      bgr[2] = 255;
      png.AlphaScanline(y)[x] = x < 8 ? 255 : (x < 12 ? 100 : 0);  // 100: still transparent
    }
  const fs::path dir = testsupport::MakeTempDir();
  Engine engine;
  engine.SetFileName(rtl::FromUtf8((dir / "alpha").string()));
  engine.PageSize(16, 8);
  engine.SetBackgroundColor(0x00FF00);
  engine.BeginDoc();
  engine.DrawImage(0, 0, png);
  engine.EndDoc();
  const fs::path path = dir / "alpha.pdf";
  const std::string pdf = testsupport::ReadFile(path);
  ASSERT_EQ(RunTool("qpdf --check '" + path.string() + "'"), 0);

  const int mask = ObjectHolding(pdf, "/BitsPerComponent 1/ImageMask true/Filter/FlateDecode");
  const int colour = ObjectHolding(pdf, "/BitsPerComponent 8/ColorSpace/DeviceRGB/Filter/DCTDecode/Mask ");
  ASSERT_GT(mask, 0);
  ASSERT_GT(colour, 0);
  EXPECT_EQ(RefAfter(Dictionary(pdf, colour), "/Mask"), mask);
  EXPECT_LT(pdf.find("/ImageMask true"), pdf.find("/Mask " + std::to_string(mask)));  // mask first
  std::string rows;
  for (int y = 0; y < 8; ++y) rows += std::string("\x00\xFF", 2);
  EXPECT_EQ(Inflate(StreamData(pdf, mask)), rows);
  const std::string content = AllContent(pdf);
  EXPECT_EQ(Count(content, " Do"), 1u) << content;  // the mask is never placed itself

  const Raster r = Render(path, 1);
  ASSERT_EQ(r.width, 16);
  for (int x : {1, 6}) EXPECT_LE(Distance(r.At(x, 4), 0x0000FF), 24) << x;
  for (int x : {9, 14}) EXPECT_EQ(r.At(x, 4), 0x00FF00u) << x;
}

// A 10 x 10 top-down 24-bit DIB: the left half one colour, the right half another.
void HalvesDib(graphics::Color left, graphics::Color right, std::string& bmi, std::string& bits) {
  auto le32 = [](std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  };
  bmi.clear();
  for (uint32_t v : {40u, 10u, static_cast<uint32_t>(-10)}) le32(bmi, v);
  le32(bmi, 1 | 24 << 16);
  for (int i = 0; i < 6; ++i) le32(bmi, 0);
  bits.clear();
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      const graphics::Color c = x < 5 ? left : right;
      bits += {static_cast<char>(c >> 16), static_cast<char>(c >> 8), static_cast<char>(c)};
    }
    bits += std::string(2, '\0');
  }
}

TEST(PDFImages, MetafileBitmapsOfEveryRasterOperationAndCodingAreDrawn) {
  // On green, four 10 x 10 cells: a lone AND, a lone XOR, the masked-icon
  // form (AND, then OR) and a PNG-coded bitmap; each left half differs
  // from its right half.
  const graphics::Color red = 0x0000FF, blue = 0xFF0000, black = 0, white = 0xFFFFFF, green = 0x00FF00;
  graphics::Metafile picture;
  picture.SetWidth(40);
  picture.SetHeight(10);
  {
    gdi::MetafileCanvas canvas(picture);
    gdi::HDC dc = canvas.Handle();
    std::string bmi, bits;
    auto blit = [&](int x, uint32_t rop) { gdi::StretchDIBits(dc, x, 0, 10, 10, 0, 0, 10, 10, bits, bmi, 0, rop); };
    HalvesDib(green, green, bmi, bits);
    gdi::StretchDIBits(dc, 0, 0, 40, 10, 0, 0, 10, 10, bits, bmi, 0, graphics::cmSrcCopy);
    HalvesDib(black, white, bmi, bits);
    blit(0, graphics::cmSrcAnd);
    HalvesDib(red, black, bmi, bits);
    blit(10, graphics::cmSrcInvert);
    HalvesDib(black, white, bmi, bits);
    blit(20, graphics::cmSrcAnd);
    HalvesDib(blue, black, bmi, bits);
    blit(20, graphics::cmSrcPaint);
    graphics::Bitmap halves(10, 10, graphics::pf24bit);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) halves.SetPixel(x, y, x < 5 ? red : blue);
    graphics::PngImage png;
    png.Assign(halves);
    rtl::MemoryStream file;
    png.SaveToStream(file);
    bits = file.Bytes();
    bmi[14] = 0;  // no bit count
    bmi[16] = 5;  // BI_PNG
    blit(30, graphics::cmSrcCopy);
  }
  const fs::path dir = testsupport::MakeTempDir();
  Engine engine;
  engine.SetFileName(rtl::FromUtf8((dir / "rops").string()));
  engine.PageSize(40, 10);
  engine.BeginDoc();
  engine.PlayMetafile(0, 0, picture);
  engine.EndDoc();
  const fs::path path = dir / "rops.pdf";
  ASSERT_EQ(RunTool("qpdf --check '" + path.string() + "'"), 0);
  struct Probe {
    int x;
    graphics::Color expected;
  };
  // The XOR picture is written as JPEG: colours come back near.
  const Probe probes[] = {{2, black}, {7, green}, {12, 0xFFFF00 /* cyan, red inverted */}, {17, green},
                          {22, blue}, {27, green}, {32, red},  {37, blue}};
  for (testsupport::Renderer tool : {testsupport::Renderer::Mutool, testsupport::Renderer::Pdftoppm}) {
    const Raster r = testsupport::RenderPage(path, 1, tool);
    ASSERT_EQ(r.width, 40);
    for (const Probe& p : probes)
      EXPECT_LE(Distance(r.At(p.x, 5), p.expected), 40) << p.x << ": " << std::hex << r.At(p.x, 5);
  }
}

// A sheared bitmap is drawn as the parallelogram its transform makes, not
// as a rectangle or a turn: 10 x 10 green pixels drawn 20 x 20, shifted
// right by half of their height at the bottom.
TEST(PDFImages, AShearedMetafileBitmapCoversItsParallelogram) {
  const graphics::Color green = 0x00FF00, white = 0xFFFFFF;
  graphics::Metafile picture;
  picture.SetWidth(40);
  picture.SetHeight(40);
  {
    gdi::MetafileCanvas canvas(picture);
    gdi::HDC dc = canvas.Handle();
    gdi::SetGraphicsMode(dc, gdi::GM_ADVANCED);
    gdi::SetWorldTransform(dc, gdi::XForm{1, 0, 0.5f, 1, 5, 5});
    std::string bmi, bits;
    HalvesDib(green, green, bmi, bits);
    gdi::StretchDIBits(dc, 0, 0, 20, 20, 0, 0, 10, 10, bits, bmi, 0, graphics::cmSrcCopy);
  }
  const fs::path dir = testsupport::MakeTempDir();
  Engine engine;
  engine.SetFileName(rtl::FromUtf8((dir / "sheared").string()));
  engine.PageSize(40, 40);
  engine.BeginDoc();
  engine.PlayMetafile(0, 0, picture);
  engine.EndDoc();
  const fs::path path = dir / "sheared.pdf";
  ASSERT_EQ(RunTool("qpdf --check '" + path.string() + "'"), 0);
  // Corners (5, 5), (25, 5), (35, 25), (15, 25).
  struct Probe {
    int x, y;
    graphics::Color expected;
  } const probes[] = {{8, 7, green}, {30, 22, green}, {8, 22, white}, {27, 7, white}};
  const Raster r = testsupport::RenderPage(path, 1, testsupport::Renderer::Pdftoppm);
  ASSERT_EQ(r.width, 40);
  for (const Probe& p : probes)
    EXPECT_LE(Distance(r.At(p.x, p.y), p.expected), 40) << p.x << "," << p.y << ": " << std::hex << r.At(p.x, p.y);
}

TEST(PDFImages, PlacementForms) {
  Engine engine;
  engine.ToMemory();
  engine.PageSize(400, 400);
  engine.BeginDoc();
  auto place = [&](int inclination, int opacity, double width) {
    docengine::TgtImageItem item(10, 20, 10 + width, 60);
    item.Settings().SetInclination(inclination);
    item.Settings().SetOpacity(opacity);
    std::string text = engine.PlaceImage("00", item);
    return std::make_pair(text, item.FWidth);
  };
  // No page is started before the rendering, so y is the plain conversion:
  // the item's bottom at 60 px = 45 pt.
  EXPECT_EQ(place(0, 100, 40).first, "\r\nq\r\n30.0000 0 0 30.0000 7.5000 45.0000 cm\r\n/Img00 Do\r\nQ");
  EXPECT_EQ(place(360, 100, 40).first, place(0, 100, 40).first);
  const std::string turned = place(30, 100, 40).first;
  EXPECT_EQ(turned.rfind("\r\nq 1 0 0 1 ", 0), 0u) << turned;
  EXPECT_NE(turned.find(" cm\r0.8660 0.5000 -0.5000 0.8660 0 0 cm\r30.0000 0.0000 0.0000 30.0000 0 0 cm\r/Img00 Do\r\nQ"),
            std::string::npos)
      << turned;
  const std::string faded = place(0, 99, 40).first;
  const size_t gs = faded.find(" cm\r\n/GS");
  ASSERT_NE(gs, std::string::npos) << faded;
  EXPECT_EQ(faded.substr(faded.find(' ', gs + 5)), " gs\r\n/Img00 Do\r\nQ") << faded;
  EXPECT_EQ(Count(faded, " gs"), 1u);

  // A frame is drawn first: its fill, then its border, then the picture on top.
  docengine::TgtImageItem framed(10, 20, 50, 60);
  framed.Settings().SetIsFrame(true);
  framed.FBrush.SetColor(0x0000FF);
  const std::string withFrame = engine.PlaceImage("00", framed);
  const size_t fill = withFrame.find(" rg\r\n"), border = withFrame.find(" RG\r\n"),
               closed = withFrame.find(" s Q\r\n\r\nq\r\n"), image = withFrame.find("/Img00 Do");
  EXPECT_LT(fill, border) << withFrame;
  EXPECT_LT(border, closed) << withFrame;
  EXPECT_LT(closed, image) << withFrame;
  EXPECT_NE(image, std::string::npos) << withFrame;

  const auto [zero, kept] = place(0, 100, 0);
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(zero.rfind("\r\nq\r\n0.7500 0 0 30.0000 ", 0), 0u) << zero;
  engine.Finish();
}

TEST(PDFImages, BackgroundPictureOnEveryPage) {
  graphics::Bitmap red(20, 10, graphics::pf24bit);
  red.Fill(0x0000FF);
  const fs::path dir = testsupport::MakeTempDir();
  Engine engine;
  engine.SetFileName(rtl::FromUtf8((dir / "bg").string()));
  engine.PageSize(200, 100);  // 150 x 75 pt; the picture counts its pixels as points
  graphics::Picture picture;
  picture.SetGraphic(&red);
  engine.SetBackgroundImage(picture);
  engine.SetBackgroundImageDisplayType(docengine::dtCenter);
  engine.BeginDoc();
  engine.NewPage();
  engine.EndDoc();
  const fs::path path = dir / "bg.pdf";
  const std::string pdf = testsupport::ReadFile(path);
  ASSERT_EQ(RunTool("qpdf --check '" + path.string() + "'"), 0);
  EXPECT_EQ(Count(pdf, "/Name/Img0/"), 1u);
  EXPECT_EQ(Count(AllContent(pdf), "/CSP cs /PI scn n 65.0000 32.5000 20.0000 10.0000 re f"), 2u);
  EXPECT_NE(Dictionary(pdf, 5).find("/Pattern <</PI "), std::string::npos) << Dictionary(pdf, 5);
  for (int page : {1, 2}) {
    const Raster r = Render(path, page);
    ASSERT_EQ(r.width, 200);
    EXPECT_LE(Distance(r.At(100, 50), 0x0000FF), 4) << page;  // centre
    EXPECT_EQ(r.At(80, 50), 0xFFFFFFu) << page;   // beside the picture
    EXPECT_EQ(r.At(100, 35), 0xFFFFFFu) << page;  // above it
  }
}

TEST(PDFImages, BackgroundPictureTooLargeOneWayKeepsItsAspect) {
  struct Case {
    int width, height;
    const char* rect;
  } cases[] = {
      {150, 20, "0.0000 32.5000 75.0000 10.0000"},   // too wide: halved
      {15, 300, "35.6250 0.0000 3.7500 75.0000"},    // too tall: a quarter
      {300, 300, "0.0000 0.0000 75.0000 75.0000"},   // too large both ways: the page
  };
  for (const Case& c : cases) {
    graphics::Bitmap bitmap(c.width, c.height, graphics::pf24bit);
    Engine engine;
    engine.ToMemory();
    engine.PageSize(100, 100);
    graphics::Picture picture;
    picture.SetGraphic(&bitmap);
    engine.SetBackgroundImage(picture);
    engine.SetBackgroundImageDisplayType(docengine::dtCenter);
    engine.BeginDoc();
    const std::string content = AllContent(engine.Finish());
    EXPECT_NE(content.find(std::string("/PI scn n ") + c.rect + " re f"), std::string::npos) << content;
  }
}

}  // namespace
}  // namespace pdfwriter
