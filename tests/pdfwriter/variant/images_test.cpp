#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "docengine/items.h"
#include "docengine/settings.h"
#include "pdfwriter/variant/image_settings.h"
#include "pdfwriter/variant/pdf_engine.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/pdfwriter/written_pdf.h"
#include "tests/pdfwriter/variant/test_engine.h"
#include "tests/support/test_support.h"

namespace variant {
namespace {
// Test files of this folder are compiled together: names of their own.
namespace pictures {

namespace fs = std::filesystem;
using pdfwriter::test_helpers::Count;
using pdfwriter::test_helpers::Dictionary;
using pdfwriter::test_helpers::ObjectHolding;
using pdfwriter::test_helpers::Output;
using pdfwriter::test_helpers::Q;
using pdfwriter::test_helpers::StreamData;
using testsupport::Inflate;
using testsupport::ReadFile;
using testsupport::RunTool;

// A letter page of 816 x 1056 px (612 x 792 pt) at 96 dpi input, as the
// conversion framework sets it up, but with pictures kept as resources so
// that equal pictures meet.
class Engine : public TgtPDFEngine {
 public:
  using TgtCustomPDFEngine::CreateImageSettingsEntry;
  using TgtCustomPDFEngine::PlaceImage;

  Engine() {
    test_engine::UseTestPage(*this, 816, 1056);
    Preferences().SetUseImagesAsResources(true);
  }

  std::string ToMemory(const std::function<void(Engine&)>& fill) {
    return test_engine::WriteToMemory(*this, fill);
  }

  fs::path ToFile(const fs::path& dir, const std::function<void(Engine&)>& fill) {
    SetFileName(rtl::FromUtf8((dir / "out").string()));
    BeginDoc();
    fill(*this);
    EndDoc();
    return dir / "out.pdf";
  }
};

// Each page's content stream, inflated, in page order.
std::vector<std::string> PageContents(const std::string& pdf) {
  std::vector<std::string> pages;
  for (size_t at = pdf.find("/Contents "); at != std::string::npos; at = pdf.find("/Contents ", at + 1))
    pages.push_back(Inflate(StreamData(pdf, std::stoi(pdf.substr(at + 10)))));
  return pages;
}

// The number in "key n 0 R"; -1 when the key is missing.
int RefAfter(const std::string& text, const std::string& key) {
  const size_t at = text.find(key + " ");
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + key.size() + 1);
}

graphics::Bitmap Solid(int width, int height, graphics::Color colour) {
  graphics::Bitmap bitmap(width, height, graphics::pf24bit);
  bitmap.Fill(colour);
  return bitmap;
}

graphics::Bitmap Gradient(int width, int height) {
  graphics::Bitmap bitmap(width, height, graphics::pf24bit);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap.SetPixel(x, y, graphics::Color(x * 8 & 0xFF) | (y * 8 & 0xFF) << 8);
  return bitmap;
}

// Sets TZ for the scope.
class Zone {
 public:
  explicit Zone(const char* tz) {
    if (const char* old = std::getenv("TZ")) saved_ = old, had_ = true;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~Zone() {
    if (had_) setenv("TZ", saved_.c_str(), 1); else unsetenv("TZ");
    tzset();
  }

 private:
  std::string saved_;
  bool had_ = false;
};

// --- image objects -------------------------------------------------------------------------

TEST(PDFEngineVariantImages, WrittenObjectsServeEqualDrawingsAndStreamsNeverDo) {
  const graphics::Bitmap picture = Gradient(32, 24);
  const std::string jpeg = graphics::EncodeJpeg(Gradient(16, 8), 90, false);
  rtl::MemoryStream first(jpeg), second(jpeg);
  Engine engine;
  const std::string pdf = engine.ToMemory([&](Engine& e) {
    e.ImageSettings().SetOutputImageFormat(docengine::ifBMP);
    e.DrawImage(0, 0, picture);
    e.ImageSettings().SetOutputImageFormat(docengine::ifJPEG);
    e.DrawImage(100, 0, picture);  // another output of the same picture: position 1
    e.NewPage();
    e.ImageSettings().SetOutputImageFormat(docengine::ifBMP);
    e.DrawImage(0, 0, picture);  // the first object again
    e.DrawJPEGDirect(docengine::TgtRect{0, 200, 16, 208}, 16, 8, first);
    e.DrawJPEGDirect(docengine::TgtRect{0, 300, 16, 308}, 16, second, 8);  // the same data: an object of its own
  });

  EXPECT_EQ(Count(pdf, "/Subtype/Image"), 4u);
  const std::string resources = Dictionary(pdf, 5);
  std::set<int> objects;
  for (const char* name : {"/Img00", "/Img01", "/Img10", "/Img11"}) {
    EXPECT_GT(RefAfter(resources, name), 0) << name << resources;
    objects.insert(RefAfter(resources, name));
  }
  EXPECT_EQ(objects.size(), 4u);
  EXPECT_NE(Dictionary(pdf, RefAfter(resources, "/Img00")).find("/Filter/FlateDecode/ColorSpace/DeviceRGB"),
            std::string::npos);
  EXPECT_NE(Dictionary(pdf, RefAfter(resources, "/Img01")).find("/Filter/DCTDecode"), std::string::npos);

  const std::vector<std::string> pages = PageContents(pdf);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(Count(pages[0], "/Img00 Do"), 1u);
  EXPECT_EQ(Count(pages[0], "/Img01 Do"), 1u);
  EXPECT_EQ(Count(pages[1], "/Img00 Do"), 1u);
  EXPECT_EQ(Count(pages[1], "/Img10 Do"), 1u);
  EXPECT_EQ(Count(pages[1], "/Img11 Do"), 1u);
}

TEST(PDFEngineVariantImages, ReuseRules) {
  struct Case {
    const char* name;
    bool writtenCenter, writtenStretch, center, stretch;
    double itemWidth, itemHeight, pictureWidth, pictureHeight;
    bool equal;
  } cases[] = {
      // Written at 100 x 80.
      {"same size, any picture", false, false, false, false, 100, 80, 7, 9, true},
      {"other size", false, false, false, false, 100, 81, 100, 80, false},
      {"both centred, other picture size", true, false, true, false, 100, 80, 7, 9, true},
      {"one centred, other picture size", true, false, false, false, 100, 80, 7, 9, false},
      {"one centred, picture at the written size", false, false, true, false, 100, 80, 100, 80, true},
      {"written stretched, picture meets the item's width", false, true, false, false, 50, 60, 50, 9, true},
      {"written stretched, picture meets neither", false, true, false, false, 50, 60, 7, 9, false},
      {"item stretched, picture meets the written height", false, false, false, true, 1, 1, 7, 80, true},
      {"item stretched, picture meets neither", false, false, false, true, 100, 80, 7, 9, false},
      {"both stretched, any size", false, true, false, true, 5, 6, 7, 9, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TgtPDFImageSettings written;
    written.SetCenter(c.writtenCenter);
    written.SetStretch(c.writtenStretch);
    written.ImageWidth = 100;
    written.ImageHeight = 80;
    docengine::TgtImageSettings item;
    item.SetCenter(c.center);
    item.SetStretch(c.stretch);
    EXPECT_EQ(written.IsEqual(item, c.itemWidth, c.itemHeight, c.pictureWidth, c.pictureHeight), c.equal);
  }

  // What sets two outputs apart before any size is looked at; the quality
  // only for JPEG.
  struct Setting {
    const char* name;
    std::function<void(docengine::TgtImageSettings&)> change;
    bool equalAsBmp, equalAsJpeg;
  } settings[] = {
      {"quality", [](auto& s) { s.SetJPEGQuality(50); }, true, false},
      {"pixel format", [](auto& s) { s.SetImagePixelFormat(graphics::pf8bit); }, false, false},
      {"source dpi", [](auto& s) { s.SetSourceDPI(300); }, false, false},
      {"auto size", [](auto& s) { s.SetAutoSize(!s.AutoSize()); }, false, false},
      {"opacity only places", [](auto& s) { s.SetOpacity(40); }, true, true},
  };
  for (const Setting& s : settings) {
    for (const docengine::TgtOutputImageFormat format : {docengine::ifBMP, docengine::ifJPEG}) {
      SCOPED_TRACE(std::string(s.name) + (format == docengine::ifJPEG ? " jpeg" : " bmp"));
      TgtPDFImageSettings written;
      written.SetOutputImageFormat(format);
      written.ImageWidth = 100;
      written.ImageHeight = 80;
      docengine::TgtImageSettings item;
      item.SetOutputImageFormat(format);
      s.change(item);
      EXPECT_EQ(written.IsEqual(item, 100, 80, 100, 80), format == docengine::ifJPEG ? s.equalAsJpeg : s.equalAsBmp);
    }
  }

  // The engine keeps its records under these rules.
  Engine engine;
  EXPECT_NE(dynamic_cast<TgtPDFImageSettings*>(engine.CreateImageSettingsEntry().get()), nullptr);
}

TEST(PDFEngineVariantImages, Placement) {
  Engine engine;
  engine.ToMemory([](Engine& e) {
    struct Case {
      const char* name;
      int inclination, opacity;
      double width;
      const char* start;  // what the placement begins with
    } cases[] = {
        {"upright", 0, 100, 40, "\r\nq\r\n30.0000 0 0 30.0000 7.5000 45.0000 cm\r\n/Img00 Do\r\nQ"},
        {"a full turn", 360, 100, 40, "\r\nq\r\n30.0000 0 0 30.0000 7.5000 45.0000 cm\r\n/Img00 Do\r\nQ"},
        {"no width: one pixel", 0, 100, 0, "\r\nq\r\n0.7500 0 0 30.0000 7.5000 45.0000 cm\r\n/Img00 Do\r\nQ"},
    };
    // Before its page is rendered, y is the plain conversion: the item's
    // bottom at 60 px is 45 pt.
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      docengine::TgtImageItem item(10, 20, 10 + c.width, 60);
      item.Settings().SetInclination(c.inclination);
      item.Settings().SetOpacity(c.opacity);
      EXPECT_EQ(e.PlaceImage("00", item), c.start);
      EXPECT_EQ(item.FWidth, c.width == 0 ? 1 : c.width);
    }

    // Turned a quarter about the display rectangle's top left corner:
    // matrices set off by a bare CR.
    docengine::TgtImageItem turned(10, 20, 50, 60);
    turned.FDisplayRect = docengine::TgtRect{10, 20, 50, 60};
    turned.Settings().SetInclination(90);
    const std::string t = e.PlaceImage("00", turned);
    EXPECT_NE(t.find(" cm\r0.0000 1.0000 -1.0000 0.0000 0 0 cm\r30.0000 0.0000 0.0000 30.0000 0 0 cm\r/Img00 Do\r\nQ"),
              std::string::npos)
        << t;

    docengine::TgtImageItem faded(10, 20, 50, 60);
    faded.Settings().SetOpacity(50);
    const std::string f = e.PlaceImage("00", faded);
    const size_t gs = f.find(" cm\r\n/GS");
    ASSERT_NE(gs, std::string::npos) << f;
    EXPECT_EQ(f.substr(f.find(' ', gs + 5)), " gs\r\n/Img00 Do\r\nQ") << f;
  });
}

TEST(PDFEngineVariantImages, ExtGStateOfAHalfTransparentPicture) {
  Engine engine;
  const std::string pdf = engine.ToMemory([](Engine& e) {
    e.ImageSettings().SetOpacity(50);
    e.DrawImage(0, 0, Solid(4, 4, 0x0000FF));
  });
  const int state = ObjectHolding(pdf, "/ExtGState\r\n/ca 0.5\r\n/CA 0.5\r\n");
  ASSERT_GT(state, 0);
  const std::string content = PageContents(pdf).at(0);
  const size_t gs = content.find(" gs\r\n/Img00 Do");
  ASSERT_NE(gs, std::string::npos) << content;
  const std::string tag = content.substr(content.rfind('/', gs), gs - content.rfind('/', gs));
  EXPECT_NE(Dictionary(pdf, 5).find(tag + " " + std::to_string(state) + " 0 R"), std::string::npos);
}

TEST(PDFEngineVariantImages, PdfaFrameFillsInItsColourSpace) {
  struct Case {
    graphics::BrushStyle style;
    const char* fill;  // empty: no fill
  } cases[] = {
      {graphics::bsSolid, "\r\nq\r\n/CS0 cs 1.0000 0.0000 0.0000 scn\r\n"},
      {graphics::bsCross, "\r\nq\r\n/CS0 cs 1.0000 0.0000 0.0000 scn\r\n"},
      {graphics::bsClear, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    Engine engine;
    engine.Preferences().SetVersion(sPDFA_VER2B);
    std::string placed;
    const std::string pdf = engine.ToMemory([&](Engine& e) {
      docengine::TgtImageItem item(10, 20, 50, 60);
      item.FDisplayRect = docengine::TgtRect{10, 20, 50, 60};
      item.Settings().SetIsFrame(true);
      item.FBrush.SetColor(0x0000FF);
      item.FBrush.SetStyle(c.style);
      placed = e.PlaceImage("00", item);
    });
    EXPECT_EQ(placed.find("/CSP"), std::string::npos) << placed;
    EXPECT_EQ(Dictionary(pdf, 5).find("/Pattern"), std::string::npos);
    if (*c.fill) {
      EXPECT_EQ(placed.rfind(c.fill, 0), 0u) << placed;
      EXPECT_NE(placed.find(" l \r\nf\r\nQ"), std::string::npos) << placed;
    } else {
      EXPECT_EQ(placed.find(" scn"), std::string::npos) << placed;
    }
  }
}

TEST(PDFEngineVariantImages, FaxCodedPictures) {
  graphics::Bitmap stripes(40, 24, graphics::pf24bit);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 40; ++x) stripes.SetPixel(x, y, (x / 5 + y / 6) % 2 ? 0xFFFFFF : 0);
  const struct {
    docengine::TgtOutputImageFormat format;
    const char* k;
  } cases[] = {{docengine::ifCCITT3, "0"}, {docengine::ifCCITT4, "-1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.k);
    const fs::path dir = testsupport::MakeTempDir("variant-fax");
    Engine engine;
    const fs::path file = engine.ToFile(dir, [&](Engine& e) {
      e.ImageSettings().SetOutputImageFormat(c.format);
      e.DrawImage(0, 0, stripes);
    });
    const std::string pdf = ReadFile(file);
    const std::string image = Dictionary(pdf, RefAfter(Dictionary(pdf, 5), "/Img00"));
    EXPECT_NE(image.find(std::string("/Width 40/Height 24/BitsPerComponent 1/Filter[/CCITTFaxDecode]/ColorSpace/"
                                     "DeviceGray /DecodeParms [<</K ") +
                         c.k + " /Columns 40 /Rows 24 >>]"),
              std::string::npos)
        << image;
    const std::string list = Output("pdfimages -list " + Q(file));
    EXPECT_NE(list.find("image      40    24  gray    1   1  ccitt"), std::string::npos) << list;
    const testsupport::PageRaster page = testsupport::RenderPage(file, 1);
    ASSERT_GT(page.width, 0);
    // Pixel for pixel: one image pixel is one device pixel at 96 dpi.
    int wrong = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 40; ++x) wrong += testsupport::ColorDistance(page.At(x, y), stripes.Pixel(x, y)) > 8;
    EXPECT_EQ(wrong, 0);
  }
}

// --- JPEG data passed through --------------------------------------------------------------

TEST(PDFEngineVariantImages, JpegDataIsStoredAsGiven) {
  const std::string gray = graphics::EncodeJpeg(Gradient(24, 16), 90, true);
  const size_t scan = gray.find("\xFF\xDA");
  ASSERT_NE(scan, std::string::npos);
  const std::string truncated = gray.substr(0, scan + 40);  // header whole, samples cut short
  struct Case {
    const char* name;
    std::string data;
  } cases[] = {{"grayscale", gray}, {"truncated", truncated}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rtl::MemoryStream stream(c.data);
    Engine engine;
    const std::string pdf = engine.ToMemory(
        [&](Engine& e) { e.DrawJPEGDirect(docengine::TgtRect{0, 0, 24, 16}, 24, 16, stream); });
    const int object = RefAfter(Dictionary(pdf, 5), "/Img00");
    ASSERT_GT(object, 0);
    EXPECT_EQ(StreamData(pdf, object), c.data);
    EXPECT_NE(Dictionary(pdf, object).find("/Width 24/Height 16/BitsPerComponent 8/ColorSpace/DeviceGray"),
              std::string::npos)
        << Dictionary(pdf, object);
  }
}

TEST(PDFEngineVariantImages, DataWithoutAJpegHeaderIsRefused) {
  for (const std::string& data : {std::string("not a picture at all"), std::string("\xFF\xD8\xFF\xE0\x00", 5),
                                  std::string()}) {
    rtl::MemoryStream stream(data);
    rtl::MemoryStream out;
    Engine engine;
    engine.Preferences().SetOutputToUserStream(true);
    engine.SetUserStream(&out);
    engine.BeginDoc();
    engine.DrawJPEGDirect(docengine::TgtRect{0, 0, 8, 8}, 8, 8, stream);
    EXPECT_THROW(engine.EndDoc(), rtl::Exception) << data.size();
    engine.SetUserStream(nullptr);
  }
}

TEST(PDFEngineVariantImages, IndexWithoutAPictureWritesNothing) {
  Engine engine;
  const std::string pdf = engine.ToMemory([](Engine& e) { e.DrawImage(docengine::TgtRect{0, 0, 10, 10}, 7); });
  EXPECT_EQ(Count(pdf, "/Subtype/Image"), 0u);
  EXPECT_EQ(PageContents(pdf).at(0).find(" Do"), std::string::npos);
}

// What the readers make of the written pictures.
TEST(PDFEngineVariantImages, ReadersSeeThePictures) {
  graphics::Bitmap quads(2, 2, graphics::pf24bit);
  quads.SetPixel(0, 0, 0x0000FF);  // red, green / blue, white (0x00BBGGRR)
  quads.SetPixel(1, 0, 0x00FF00);
  quads.SetPixel(0, 1, 0xFF0000);
  quads.SetPixel(1, 1, 0xFFFFFF);
  const std::string gray = graphics::EncodeJpeg(Gradient(24, 16), 90, true);
  rtl::MemoryStream grayStream(gray);
  const fs::path dir = testsupport::MakeTempDir("variant-images");
  Engine engine;
  const fs::path file = engine.ToFile(dir, [&](Engine& e) {
    e.ImageSettings().SetOutputImageFormat(docengine::ifBMP);
    e.ImageSettings().SetStretch(true);
    e.DrawImage(docengine::TgtRect{0, 0, 200, 200}, quads);
    e.ImageSettings().SetStretch(false);
    e.ImageSettings().SetOutputImageFormat(docengine::ifJPEG);
    e.DrawImage(300, 0, Gradient(30, 20));
    e.DrawJPEGDirect(docengine::TgtRect{400, 0, 424, 16}, 24, 16, grayStream);
  });
  EXPECT_EQ(RunTool("timeout 60 qpdf --check " + Q(file)), 0);

  // page num type width height color comp bpc enc ...
  const std::string list = Output("pdfimages -list " + Q(file));
  for (const char* row : {"image       2     2  rgb     3   8  image", "image      30    20  rgb     3   8  jpeg",
                          "image      24    16  gray    1   8  jpeg"})
    EXPECT_NE(list.find(row), std::string::npos) << row << "\n" << list;

  const testsupport::PageRaster page = testsupport::RenderPage(file, 1, testsupport::Renderer::Pdftoppm);
  ASSERT_EQ(page.width, 816);
  const struct {
    int x, y;
    graphics::Color colour;
  } quadrants[] = {{50, 50, 0x0000FF}, {150, 50, 0x00FF00}, {50, 150, 0xFF0000}, {150, 150, 0xFFFFFF}};
  for (const auto& q : quadrants)
    EXPECT_LE(testsupport::ColorDistance(page.At(q.x, q.y), q.colour), 8) << q.x << "," << q.y;
}

// --- background picture --------------------------------------------------------------------

TEST(PDFEngineVariantImages, BackgroundPicturePaintedSize) {
  // The page is 612 x 792 pt; the picture's pixels count as points.
  struct Case {
    docengine::TgtBackgroundDisplayType type;
    int width, height;
    const char* rect;
  } cases[] = {
      {docengine::dtTopLeft, 100, 50, "0.0000 742.0000 100.0000 50.0000"},
      {docengine::dtCenter, 100, 50, "256.0000 371.0000 100.0000 50.0000"},
      {docengine::dtBottomRight, 100, 50, "512.0000 0.0000 100.0000 50.0000"},
      {docengine::dtTile, 100, 50, "0.0000 0.0000 100.0000 50.0000"},
      // Wider only: the rest of the width, at the page's width-to-height ratio.
      {docengine::dtTile, 700, 100, "0.0000 0.0000 612.0000 472.9091"},
      {docengine::dtCenter, 700, 100, "0.0000 346.0000 612.0000 472.9091"},
      // Reaching the page's top exactly is not too tall: left as it is.
      {docengine::dtTopLeft, 700, 100, "0.0000 692.0000 700.0000 100.0000"},
      // Taller only: the rest of the height, keeping the picture's aspect.
      {docengine::dtTile, 100, 900, "0.0000 0.0000 88.0000 792.0000"},
      // Reaching the page's right edge exactly is not too wide: left as it is.
      {docengine::dtBottomRight, 100, 900, "512.0000 0.0000 100.0000 900.0000"},
      // Both: the page.
      {docengine::dtCenter, 700, 900, "0.0000 0.0000 612.0000 792.0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
    graphics::Bitmap bitmap = Solid(c.width, c.height, 0x00FF00);
    graphics::Picture picture;
    picture.SetGraphic(&bitmap);
    Engine engine;
    engine.SetBackgroundImage(picture);
    engine.SetBackgroundImageDisplayType(c.type);
    const std::string pdf = engine.ToMemory([](Engine& e) { e.NewPage(); });
    const std::string re = std::string("/CSP cs /PI scn n ") + c.rect + " re f";
    const std::vector<std::string> pages = PageContents(pdf);
    ASSERT_EQ(pages.size(), 2u);
    for (const std::string& content : pages) EXPECT_EQ(Count(content, re), 1u) << content;
    // One picture object serves every page through the one pattern.
    EXPECT_EQ(Count(pdf, "/Name/Img0/"), 1u);
    const int pattern = RefAfter(Dictionary(pdf, 5), "/PI");
    ASSERT_GT(pattern, 0);
    const std::string rect = c.rect;
    const std::string cell = rect.substr(rect.find(' ', rect.find(' ') + 1) + 1);
    EXPECT_NE(Dictionary(pdf, pattern).find("/BBox [0 0 " + cell + "]"), std::string::npos)
        << Dictionary(pdf, pattern);
  }
}

// --- thumbnails ----------------------------------------------------------------------------

// The /Thumb object of each page, 0 for a page without one.
std::vector<int> Thumbs(const std::string& pdf) {
  std::vector<int> thumbs;
  for (size_t at = pdf.find("/Type/Page/"); at != std::string::npos; at = pdf.find("/Type/Page/", at + 1)) {
    const std::string page = pdf.substr(at, pdf.find("\r\n>>", at) - at);
    thumbs.push_back(std::max(RefAfter(page, "/Thumb"), 0));
  }
  return thumbs;
}

TEST(PDFEngineVariantImages, ThumbnailsAreSharedAndTheRightOneWins) {
  const graphics::Bitmap red = Solid(6, 4, 0x0000FF), green = Solid(4, 6, 0x00FF00);
  {
    Engine engine;
    const std::string pdf = engine.ToMemory([&](Engine& e) {
      e.AddThumbnailImage(red, 1);
      e.AddThumbnailImage(graphics::Bitmap(red), 2);  // an equal copy
      e.NewPage();
    });
    const std::vector<int> t = Thumbs(pdf);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_GT(t[0], 0);
    EXPECT_EQ(t[1], t[0]);
    EXPECT_EQ(Count(pdf, "/Thumb "), 2u);
    const std::string thumbnail = Dictionary(pdf, t[0]);
    EXPECT_EQ(thumbnail.rfind("<<\r\n/Width 6/Height 4/ColorSpace /DeviceRGB /BitsPerComponent 8 /Length ", 0), 0u)
        << thumbnail;
  }
  for (const bool eachPage : {true, false}) {
    SCOPED_TRACE(eachPage ? "pages written one at a time" : "pages written at the end");
    Engine engine;
    engine.Preferences().SetProcessAfterEachPage(eachPage);
    const std::string pdf = engine.ToMemory([&](Engine& e) {
      e.AddThumbnailImage(red, 1);
      e.AddThumbnailImage(green, 1);
    });
    const std::vector<int> t = Thumbs(pdf);
    ASSERT_EQ(t.size(), 1u);
    ASSERT_GT(t[0], 0);
    EXPECT_NE(Dictionary(pdf, t[0]).find(eachPage ? "/Width 6/Height 4" : "/Width 4/Height 6"), std::string::npos);
    EXPECT_EQ(Count(pdf, "/ColorSpace /DeviceRGB /BitsPerComponent 8 "), 1u);
  }
  Engine outside;
  outside.AddThumbnailImage(red, 1);  // no document yet: ignored
  const std::string pdf = outside.ToMemory([](Engine&) {});
  EXPECT_EQ(pdf.find("/Thumb"), std::string::npos);
}

// --- PDF/A ---------------------------------------------------------------------------------

TEST(PDFEngineVariantImages, PlainVersionHasNoPdfaObjects) {
  Engine engine;
  const std::string pdf = engine.ToMemory([](Engine& e) { e.DrawImage(0, 0, Solid(4, 4, 0x0000FF)); });
  EXPECT_EQ(pdf.rfind("%PDF-1.4\r\n", 0), 0u);
  for (const char* absent : {"/Metadata", "/OutputIntents", "/ICCBased", "/CS0", "xpacket"})
    EXPECT_EQ(pdf.find(absent), std::string::npos) << absent;
}

TEST(PDFEngineVariantImages, PdfaPacketProfilesAndColourSpace) {
  const Zone zone("Europe/Athens");  // two hours east of UTC in winter
  const fs::path dir = testsupport::MakeTempDir("variant-pdfa");
  Engine engine;
  engine.Preferences().SetVersion(sPDFA_VER2B);
  engine.DocInfo().SetAuthor(u"Zo\u00eb <A & B>");
  engine.DocInfo().SetCreator(u"A & <B>");
  engine.DocInfo().SetKeywords(u"k1, k2");
  engine.SetProducer(u"Quirelle");
  const fs::path file = engine.ToFile(dir, [](Engine& e) {
    e.Brush().SetColor(0x0000FF);
    e.Rectangle(10, 10, 100, 100, true);
  });
  const std::string pdf = ReadFile(file);
  EXPECT_EQ(pdf.rfind("%PDF-1.7\r\n", 0), 0u);
  EXPECT_EQ(RunTool("timeout 60 qpdf --check " + Q(file)), 0);

  // Two copies of the profile: the output intent's and the colour space's.
  const std::string catalog = Dictionary(pdf, 1);
  const int intentProfile = RefAfter(catalog, "/OutputIntents[<</OutputCondition()/DestOutputProfile");
  const int space = RefAfter(Dictionary(pdf, 5), "/ColorSpace<</CS0");
  ASSERT_GT(intentProfile, 0) << catalog;
  ASSERT_GT(space, 0) << Dictionary(pdf, 5);
  const int spaceProfile = RefAfter(Dictionary(pdf, space), "[/ICCBased");
  ASSERT_GT(spaceProfile, 0);
  EXPECT_NE(spaceProfile, intentProfile);
  EXPECT_EQ(Dictionary(pdf, spaceProfile), Dictionary(pdf, intentProfile));
  EXPECT_FALSE(StreamData(pdf, intentProfile).empty());
  EXPECT_EQ(StreamData(pdf, spaceProfile), StreamData(pdf, intentProfile));
  EXPECT_NE(PageContents(pdf).at(0).find("/CS0 cs 1.0000 0.0000 0.0000 scn"), std::string::npos);

  const int metadata = RefAfter(catalog, "/Metadata");
  ASSERT_GT(metadata, 0) << catalog;
  const std::string packet = StreamData(pdf, metadata);
  const int length = RefAfter(Dictionary(pdf, metadata), "/Length");
  EXPECT_EQ(Dictionary(pdf, length), std::to_string(packet.size()) + "\r\n");
  EXPECT_EQ(Dictionary(pdf, metadata), "<<\r\n/Subtype/XML/Type/Metadata/Length " + std::to_string(length) +
                                           " 0 R\r\n>>\r\n");

  const size_t at = packet.find("<xmp:CreateDate>");
  ASSERT_NE(at, std::string::npos) << packet;
  const std::string date = packet.substr(at + 16, 25);
  EXPECT_EQ(date.substr(19), "+02:00") << date;
  EXPECT_EQ(date[10], 'T') << date;
  const std::string expected =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\r\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Adobe XMP Core 5.2-c001 63.139439, 2010/09/27-13:37:26        "
      "\">\r\n"
      "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\r\n"
      "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"><xmp:CreateDate>" +
      date + "</xmp:CreateDate><xmp:CreatorTool>A &amp; &lt;B&gt;</xmp:CreatorTool><xmp:ModifyDate>" + date +
      "</xmp:ModifyDate><xmp:MetadataDate>" + date +
      "</xmp:MetadataDate></rdf:Description>"
      "<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\"><pdf:Producer>Quirelle</pdf:Producer>"
      "<pdf:Author>Zo\xC3\xAB &lt;A &amp; B&gt;</pdf:Author><pdf:Keywords>k1, k2</pdf:Keywords></rdf:Description>\r\n"
      "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\r\n"
      "<pdfaid:part>2</pdfaid:part>\r\n"
      "<pdfaid:conformance>B</pdfaid:conformance>\r\n"
      "</rdf:Description>\r\n"
      "\r\n</rdf:RDF>\r\n</x:xmpmeta>\r\n"
      "<?xpacket end=\"w\"?>";
  EXPECT_EQ(packet, expected);
  // Readers find the packet and take it as XML.
  EXPECT_NE(pdfwriter::test_helpers::XmpPacket(file).find("<pdf:Author>Zo\xC3\xAB &lt;A &amp; B&gt;</pdf:Author>"), std::string::npos);
}

TEST(PDFEngineVariantImages, PdfaPartNumbers) {
  const struct {
    TgtPDFSubVersion version;
    const char* part;
  } cases[] = {{sPDFA_VER1B, "<pdfaid:part>1</pdfaid:part>"},
               {sPDFA_VER2B, "<pdfaid:part>2</pdfaid:part>"},
               {sPDFA_VER3B, "<pdfaid:part>3</pdfaid:part>"}};
  for (const auto& c : cases) {
    Engine engine;
    engine.Preferences().SetVersion(c.version);
    const std::string pdf = engine.ToMemory([](Engine&) {});
    EXPECT_EQ(pdf.rfind("%PDF-1.7\r\n", 0), 0u);
    EXPECT_EQ(Count(pdf, c.part), 1u) << c.part;
    EXPECT_EQ(Count(pdf, "/ICCBased"), 1u);
  }
}

}  // namespace pictures
}  // namespace
}  // namespace variant
