#include "app/images_to_pdf.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextEdit>
#include <zlib.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <new>
#include <numbers>
#include <cmath>

#include "app/log_form.h"
#include "app/main_window.h"
#include "app/operation_branch.h"
#include "app/operation_pages.h"
#include "app/pause.h"
#include "app/run_context.h"
#include "app/source_preview.h"
#include "pdfwriter/pdf_engine.h"
#include "platform/gdi/canvas.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/metafile_play.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/pen.h"
#include "platform/graphics/png.h"
#include "platform/raster/graphics.h"
#include "platform/raster/metafile.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/app/app_test_support.h"
#include "tests/app/failing_engine.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using apptest::Shown;
using testsupport::RunTool;

std::u16string U16(const fs::path& p) { return rtl::FromUtf8(p.string()); }

std::string Quoted(const fs::path& p) {
  std::string q = "'";
  for (char c : p.string()) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string Capture(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

bool QpdfChecks(const fs::path& pdf) { return RunTool("qpdf --check " + Quoted(pdf)) == 0; }

// "W x H" in points of each page, as pdfinfo prints them.
std::vector<std::string> PageSizes(const fs::path& pdf) {
  const std::string info = Capture("pdfinfo -f 1 -l 99 " + Quoted(pdf) + " 2>&1");
  std::vector<std::string> sizes;
  const QRegularExpression line("Page +[0-9]+ size: +([0-9.]+ x [0-9.]+) pts");
  for (auto it = line.globalMatch(QString::fromStdString(info)); it.hasNext();) {
    sizes.push_back(it.next().captured(1).toStdString());
  }
  return sizes;
}

// A page rendered by pdftoppm at 96 dpi.
using Raster = testsupport::PageRaster;
Raster Render(const fs::path& pdf, int page) { return testsupport::RenderPage(pdf, page, testsupport::Renderer::Pdftoppm); }
int Distance(graphics::Color a, graphics::Color b) { return testsupport::ColorDistance(a, b); }

graphics::Bitmap Solid(int width, int height, graphics::Color color) {
  graphics::Bitmap b(width, height, graphics::pf24bit);
  b.Fill(color);
  return b;
}

void SaveJpeg(const fs::path& path, const graphics::Bitmap& pixels) {
  graphics::JpegImage jpeg;
  jpeg.SetCompressionQuality(100);
  jpeg.Assign(pixels);
  jpeg.SaveToFile(path.string());
}

// Left half fully transparent over blue, right half opaque red.
void SaveHalfTransparentPng(const fs::path& path, int width, int height) {
  graphics::Bitmap pixels = Solid(width, height, 0xFF0000);
  for (int y = 0; y < height; ++y) {
    for (int x = width / 2; x < width; ++x) pixels.SetPixel(x, y, 0x0000FF);
  }
  graphics::PngImage png;
  png.Assign(pixels);
  png.CreateAlpha();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width / 2; ++x) png.AlphaScanline(y)[x] = 0;
  }
  png.SaveToFile(path.string());
}

// An EMF of width x height pixels (its frame) with one filled rectangle.
void SaveEmf(const fs::path& path, int width, int height, const gdi::Rect& box, graphics::Color color) {
  graphics::Metafile metafile;
  metafile.SetMMWidth((width * 2540 + 48) / 96);
  metafile.SetMMHeight((height * 2540 + 48) / 96);
  {
    gdi::MetafileCanvas canvas(metafile);
    canvas.Brush().SetColor(color);
    canvas.Pen().SetColor(color);
    canvas.Rectangle(box);
  }
  metafile.SaveToFile(path.string());
}

uint32_t Le32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}

// An EMF of 96 x 96 pixels whose one bitmap, drawn by the recorder, has a
// header no decoder takes (a header size of 20).
void SaveEmfWithBrokenBitmap(const fs::path& path) {
  graphics::Metafile metafile;
  metafile.SetMMWidth(2540);
  metafile.SetMMHeight(2540);
  {
    gdi::MetafileCanvas canvas(metafile);
    canvas.StretchDraw({10, 10, 50, 50}, Solid(4, 4, 0x0000FF));
  }
  metafile.SaveToFile(path.string());
  std::string emf = testsupport::ReadFile(path);
  int patched = 0;
  for (size_t at = 0; at + 8 <= emf.size();) {
    const uint32_t type = Le32(emf, at), size = Le32(emf, at + 4);
    // Where BITBLT and STRETCHBLT, and STRETCHDIBITS, keep offBmiSrc.
    const size_t field = type == 76 || type == 77 ? 84 : type == 81 ? 48 : 0;
    if (field) {
      const size_t bmi = at + Le32(emf, at + field);
      emf[bmi] = 20;
      ++patched;
    }
    if (size < 8) break;
    at += size;
  }
  ASSERT_EQ(patched, 1);
  testsupport::WriteFile(path, emf);
}

std::string Be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A black 8-bit gray PNG written without the picture classes, which do not
// make pictures beyond their limits.
std::string GrayPng(uint32_t width, uint32_t height) {
  const auto chunk = [](const std::string& type, const std::string& body) {
    const std::string typed = type + body;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    return Be32(static_cast<uint32_t>(body.size())) + typed + Be32(static_cast<uint32_t>(crc));
  };
  const std::string raw(size_t{height} * (1 + width), '\0');
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string z(size, '\0');
  compress(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
           static_cast<uLong>(raw.size()));
  z.resize(size);
  return "\x89PNG\r\n\x1a\n" + chunk("IHDR", Be32(width) + Be32(height) + std::string{8, 0, 0, 0, 0}) +
         chunk("IDAT", z) + chunk("IEND", "");
}

// A WMF without placeable header: a window of 200 x 100 units (pixels of
// the screen) and a black rectangle over its left half.
void SavePlainWmf(const fs::path& path) {
  auto u16 = [](std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
  };
  std::string body;
  for (uint16_t w : {5, 0, 0x020B, 0, 0, 5, 0, 0x020C, 100, 200}) u16(body, w);  // SETWINDOWORG, SETWINDOWEXT (y, x)
  for (uint16_t w : {7, 0, 0x02FC, 0, 0, 0, 0}) u16(body, w);                    // CREATEBRUSHINDIRECT black
  for (uint16_t w : {4, 0, 0x012D, 0}) u16(body, w);                             // SELECTOBJECT it
  for (uint16_t w : {7, 0, 0x041B, 100, 100, 0, 0}) u16(body, w);                // RECTANGLE bottom, right, top, left
  for (uint16_t w : {3, 0, 0}) u16(body, w);                                     // EOF
  std::string wmf;
  const uint32_t words = static_cast<uint32_t>((18 + body.size()) / 2);
  for (uint16_t w : {1, 9, 0x300, static_cast<int>(words & 0xFFFF), static_cast<int>(words >> 16), 1, 7, 0, 0})
    u16(wmf, static_cast<uint16_t>(w));
  testsupport::WriteFile(path, wmf + body);
}

const QColor kRed(0xFF, 0, 0), kNavy(0, 0, 0x80);

class ImagesToPdfTest : public testing::Test {
 protected:
  void SetUp() override {
    home_ = apptest::FreshHome();
    programFolder_ = testsupport::MakeTempDir("program");
    out_ = testsupport::MakeTempDir("out");
    files_ = testsupport::MakeTempDir("files");
    config_ = app::ShippedConfiguration();
    config_.WebSiteHost.clear();
    config_.SingleOperationMode = false;
    config_.ModificationPageMode = false;
    app::SetPauseTimeScale(0);
  }

  std::unique_ptr<app::TForm2> Start() {
    auto w = apptest::StartWindow(config_, programFolder_, prompts_, shell_, out_);
    if (w->OverwriteAsk()) w->OverwriteCheck()->click();
    w->SelectNavigation(app::TForm2::NavOperations);
    w->HideOperationPages();
    w->Operations().Page(app::TagRudidoDoVud)->show();
    return w;
  }
  app::RudidoDoVudControls& Page(app::TForm2& w) { return w.Operations().rudidoDoVud; }
  void Convert(app::TForm2& w, const std::vector<fs::path>& sources) {
    for (const fs::path& s : sources) w.AddSourceFile(U16(s));
    w.btnConvertClick();
  }
  static QString Log(const app::TForm2& w) { return w.LogForm()->LogEdit()->toPlainText(); }
  // The colour of the log piece that holds the text (black when none does).
  static QColor ColorOf(const app::TForm2& w, const QString& text) {
    for (QTextBlock b = w.LogForm()->LogEdit()->document()->begin(); b.isValid(); b = b.next()) {
      for (auto it = b.begin(); !it.atEnd(); ++it) {
        if (it.fragment().text().contains(text)) return it.fragment().charFormat().foreground().color();
      }
    }
    return QColor();
  }
  std::vector<std::string> OutputNames() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(out_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path home_, programFolder_, out_, files_;
  app::ProductConfiguration config_;
  apptest::ScriptedPrompts prompts_;
  apptest::RecordingShell shell_;
};

TEST_F(ImagesToPdfTest, OneFileHoldsAPageOfEachPicturesSize) {
  const fs::path a = files_ / "a.jpg", b = files_ / "b.BMP", c = files_ / "c.png";
  SaveJpeg(a, Solid(800, 600, 0x3366CC));
  Solid(600, 800, 0x00A000).SaveToFile(b.string());
  graphics::PngImage png;
  png.Assign(Solid(1024, 768, 0x1020F0));
  png.SaveToFile(c.string());

  auto w = Start();
  EXPECT_EQ(w->ImagesToPdfPageOptions(), app::ImagesToPdfOptions{});  // what the benchmark runs with
  Convert(*w, {a, b, c});
  EXPECT_TRUE(Log(*w).endsWith(" - Successfully complete.")) << Log(*w).toStdString();
  EXPECT_FALSE(Log(*w).contains("Loading file"));
  EXPECT_EQ(OutputNames(), std::vector<std::string>{"new_converted.pdf"});

  const fs::path pdf = out_ / "new_converted.pdf";
  EXPECT_TRUE(QpdfChecks(pdf));
  EXPECT_EQ(PageSizes(pdf), (std::vector<std::string>{"600 x 450", "450 x 600", "768 x 576"}));
  // The file names the program by its product title and version.
  const std::string info = Capture("timeout 20 pdfinfo " + Quoted(pdf));
  EXPECT_NE(info.find("Producer:        Quirelle 4.4\n"), std::string::npos) << info;
  // Each picture covers its page from corner to corner.
  const struct {
    int page, width, height;
    graphics::Color color;
  } pages[] = {{1, 800, 600, 0x3366CC}, {2, 600, 800, 0x00A000}, {3, 1024, 768, 0x1020F0}};
  for (const auto& p : pages) {
    const Raster r = Render(pdf, p.page);
    ASSERT_EQ(r.width, p.width) << p.page;
    ASSERT_EQ(r.height, p.height) << p.page;
    for (auto [x, y] : {std::pair{0, 0}, {p.width / 2, p.height / 2}, {p.width - 1, p.height - 1}}) {
      EXPECT_LE(Distance(r.At(x, y), p.color), 3) << "page " << p.page << " at " << x << "," << y;
    }
  }
}

TEST_F(ImagesToPdfTest, PageOptionsReachTheDocument) {
  SaveJpeg(files_ / "a.jpg", Solid(40, 30, 0xC8C8C8));
  SaveJpeg(files_ / "b.jpg", Solid(30, 40, 0xC8C8C8));
  const struct {
    int layout;
    bool slideshow;
    int depth;  // entry position
    const char* pageLayout;
    const char* pageMode;
    graphics::Color gray;  // the light gray as rendered
  } cases[] = {
      {0, false, 6, "/SinglePage", "/UseNone", 0xC8C8C8},
      {1, false, 1, "/OneColumn", "/UseNone", 0xFFFFFF},  // 1 bit: light gray becomes white
      {2, true, 6, "/TwoColumnLeft", "/FullScreen", 0xC8C8C8},
  };
  for (const auto& c : cases) {
    auto w = Start();
    Page(*w).pageLayout->setCurrentIndex(c.layout);
    Page(*w).slideshow->setChecked(c.slideshow);
    Page(*w).duration->setValue(5);
    Page(*w).colorDepth->setCurrentIndex(c.depth);
    Convert(*w, {files_ / "a.jpg", files_ / "b.jpg"});
    const fs::path pdf = out_ / "new_converted.pdf";
    ASSERT_TRUE(QpdfChecks(pdf)) << c.layout;
    const std::string json = Capture("qpdf --json " + Quoted(pdf));
    EXPECT_NE(json.find(std::string("\"/PageLayout\": \"") + c.pageLayout + "\""), std::string::npos) << c.layout;
    EXPECT_NE(json.find(std::string("\"/PageMode\": \"") + c.pageMode + "\""), std::string::npos) << c.layout;
    if (c.slideshow) {
      EXPECT_EQ(QString::fromStdString(json).count(QRegularExpression("\"/Dur\": 5[,\\n]")), 2);
    }
    EXPECT_LE(Distance(Render(pdf, 2).At(15, 20), c.gray), 3) << c.layout;
    fs::remove(pdf);
  }

  // The quality is the one the pictures are encoded with.
  graphics::Bitmap noise(64, 64, graphics::pf24bit);
  uint32_t seed = 7;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) noise.SetPixel(x, y, (seed = seed * 1664525 + 1013904223) >> 8);
  }
  SaveJpeg(files_ / "noise.jpg", noise);
  std::vector<uintmax_t> sizes;
  for (int quality : {100, 10}) {
    auto w = Start();
    Page(*w).quality->setValue(quality);
    Convert(*w, {files_ / "noise.jpg"});
    sizes.push_back(fs::file_size(out_ / "new_converted.pdf"));
    fs::remove(out_ / "new_converted.pdf");
  }
  EXPECT_LT(sizes[1] * 2, sizes[0]);
}

TEST_F(ImagesToPdfTest, TransparentPngPixelsComeOutWhite) {
  SaveHalfTransparentPng(files_ / "t.png", 40, 20);
  // Black at half coverage: a soft edge is blended with the white page, in
  // both modes.
  graphics::PngImage soft;
  soft.Assign(Solid(40, 20, 0x000000));
  soft.CreateAlpha();
  for (int y = 0; y < 20; ++y) std::fill_n(soft.AlphaScanline(y), 40, uint8_t{128});
  soft.SaveToFile((files_ / "soft.png").string());
  for (bool separate : {false, true}) {
    SCOPED_TRACE(separate ? "separate files" : "one file");
    auto w = Start();
    Page(*w).separateFiles->setChecked(separate);
    Convert(*w, {files_ / "t.png", files_ / "soft.png"});
    const fs::path pdf = out_ / (separate ? "t.pdf" : "new_converted.pdf");
    ASSERT_TRUE(QpdfChecks(pdf));
    const Raster r = Render(pdf, 1);
    EXPECT_LE(Distance(r.At(5, 10), 0xFFFFFF), 3);
    EXPECT_LE(Distance(r.At(35, 10), 0x0000FF), 3);
    const Raster g = Render(separate ? out_ / "soft.pdf" : pdf, separate ? 1 : 2);
    EXPECT_LE(Distance(g.At(20, 10), 0x7F7F7F), 4);
    fs::remove_all(out_);
    fs::create_directories(out_);
  }
}

TEST_F(ImagesToPdfTest, SeparateFilesAreNamedAfterTheirPicturesAndAskBeforeOverwriting) {
  SaveJpeg(files_ / "a.jpg", Solid(30, 20, 0x3366CC));
  SaveHalfTransparentPng(files_ / "b.png", 20, 30);
  graphics::PngImage sameName;
  sameName.Assign(Solid(10, 10, 0x00FF00));
  sameName.SaveToFile((files_ / "a.png").string());

  auto w = Start();
  Page(*w).separateFiles->setChecked(true);
  Convert(*w, {files_ / "a.jpg", files_ / "b.png"});
  EXPECT_EQ(OutputNames(), (std::vector<std::string>{"a.pdf", "b.pdf"}));
  EXPECT_EQ(PageSizes(out_ / "a.pdf"), std::vector<std::string>{"22.5 x 15"});
  EXPECT_EQ(PageSizes(out_ / "b.pdf"), std::vector<std::string>{"15 x 22.5"});

  // The question names the file that exists; No keeps it, Yes rewrites it.
  // Two pictures of one base name no longer overwrite each other.
  w = Start();
  Page(*w).separateFiles->setChecked(true);
  w->OverwriteCheck()->click();
  ASSERT_TRUE(w->OverwriteAsk());
  testsupport::WriteFile(out_ / "b.pdf", "old");
  prompts_.shown.clear();
  prompts_.answers = {false, true, false};
  Convert(*w, {files_ / "a.jpg", files_ / "b.png", files_ / "a.png"});
  const auto question = [](const char16_t* name) {
    return Shown{"warning", std::u16string(u"The following file already exists:\r\n") + name +
                                u"\r\nRewrite this file?"};
  };
  EXPECT_EQ(prompts_.shown, (std::vector<Shown>{question(u"a.pdf"), question(u"b.pdf"), question(u"a.pdf")}));
  EXPECT_EQ(OutputNames(), (std::vector<std::string>{"a (2).pdf", "a (3).pdf", "a.pdf", "b.pdf"}));
  EXPECT_EQ(PageSizes(out_ / "a (2).pdf"), std::vector<std::string>{"22.5 x 15"});
  EXPECT_EQ(PageSizes(out_ / "a (3).pdf"), std::vector<std::string>{"7.5 x 7.5"});
  EXPECT_TRUE(QpdfChecks(out_ / "b.pdf"));
  EXPECT_TRUE(Log(*w).endsWith(" - Successfully complete."));
}

TEST_F(ImagesToPdfTest, PictureThatCannotBeLoadedIsReportedAndSkipped) {
  SaveJpeg(files_ / "good.jpg", Solid(64, 48, 0x3366CC));
  const std::string jpeg = testsupport::ReadFile(files_ / "good.jpg");
  testsupport::WriteFile(files_ / "cut.jpg", jpeg.substr(0, jpeg.size() / 2));
  Solid(48, 64, 0x00A000).SaveToFile((files_ / "good.bmp").string());
  // The damaged picture between two good ones, and first: the next good
  // picture then begins the document.
  const std::vector<std::vector<fs::path>> orders = {
      {files_ / "good.jpg", files_ / "cut.jpg", files_ / "good.bmp"},
      {files_ / "cut.jpg", files_ / "good.jpg", files_ / "good.bmp"},
  };
  for (const auto& order : orders) {
    auto w = Start();
    Convert(*w, order);
    const QString log = Log(*w);
    EXPECT_TRUE(log.contains(QRegularExpression(" - Error: cannot load\\. cut\\.jpg: .+\\n"))) << log.toStdString();
    EXPECT_EQ(ColorOf(*w, "Error: cannot load. cut.jpg"), kRed);
    EXPECT_TRUE(log.endsWith(" - Process finished with errors.")) << log.toStdString();
    EXPECT_EQ(PageSizes(out_ / "new_converted.pdf"), (std::vector<std::string>{"48 x 36", "36 x 48"}));
    EXPECT_TRUE(QpdfChecks(out_ / "new_converted.pdf"));
    EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(w->OperationBusy());
  }
}

TEST_F(ImagesToPdfTest, PictureWhosePageCannotBeMadeIsReportedAndTheOthersAreWritten) {
  SaveJpeg(files_ / "first.jpg", Solid(64, 48, 0x3366CC));
  SaveEmfWithBrokenBitmap(files_ / "broken.emf");
  Solid(48, 64, 0x00A000).SaveToFile((files_ / "last.bmp").string());
  const fs::path first = files_ / "first.jpg", broken = files_ / "broken.emf", last = files_ / "last.bmp";
  // The broken picture's page is taken back wherever it comes: first, between
  // the others, last, or alone (no file then).
  struct Case {
    std::vector<fs::path> order;
    std::vector<std::string> oneFile;  // page sizes; none: no file
  };
  const std::vector<Case> cases = {
      {{first, broken, last}, {"48 x 36", "36 x 48"}},
      {{broken, first, last}, {"48 x 36", "36 x 48"}},
      {{first, last, broken}, {"48 x 36", "36 x 48"}},
      {{broken}, {}},
  };
  for (const Case& c : cases) {
    for (bool separate : {false, true}) {
      SCOPED_TRACE(std::string(separate ? "separate files, " : "one file, ") + std::to_string(c.order.size()) +
                   " pictures, broken at " +
                   std::to_string(std::find(c.order.begin(), c.order.end(), broken) - c.order.begin()));
      auto w = Start();
      Page(*w).separateFiles->setChecked(separate);
      Convert(*w, c.order);
      const QString log = Log(*w);
      EXPECT_EQ(log.count("Error:"), 1) << log.toStdString();
      EXPECT_TRUE(log.contains(QRegularExpression(" - Error: cannot load\\. broken\\.emf: .+\\n"))) << log.toStdString();
      EXPECT_EQ(ColorOf(*w, "Error: cannot load. broken.emf"), kRed);
      EXPECT_TRUE(log.endsWith(" - Process finished with errors.")) << log.toStdString();
      if (c.oneFile.empty()) {
        EXPECT_EQ(OutputNames(), std::vector<std::string>{});
      } else if (separate) {
        EXPECT_EQ(OutputNames(), (std::vector<std::string>{"first.pdf", "last.pdf"}));
        EXPECT_TRUE(QpdfChecks(out_ / "first.pdf"));
        EXPECT_EQ(PageSizes(out_ / "last.pdf"), std::vector<std::string>{"36 x 48"});
      } else {
        EXPECT_EQ(OutputNames(), std::vector<std::string>{"new_converted.pdf"});
        EXPECT_TRUE(QpdfChecks(out_ / "new_converted.pdf"));
        EXPECT_EQ(PageSizes(out_ / "new_converted.pdf"), c.oneFile);
      }
      fs::remove_all(out_);
      fs::create_directories(out_);
    }
  }
}

// A metafile is played once per page made: pictures drawn only in EMF+
// records go through the installed player, which counts here.
int emfPlusPlays = 0;

TEST_F(ImagesToPdfTest, EachMetafileIsPlayedOnce) {
  rtl::MemoryStream out;
  {
    const raster::RectF frame{0, 0, 96, 48};
    raster::Metafile m(out, nullptr, &frame, raster::MetafileFrameUnit::Pixel, raster::EmfType::EmfPlusOnly);
    raster::Graphics g(m);
    g.FillRectangle(raster::SolidBrush(raster::Color(255, 0, 0)), {10, 10, 40, 20});
  }
  testsupport::WriteFile(files_ / "plus.emf", out.Bytes());
  gdi::SetEmfPlusPlayer([](gdi::HDC, std::string_view, const gdi::Rect&) {
    ++emfPlusPlays;
    return true;
  });
  auto w = Start();
  w->AddSourceFile(U16(files_ / "plus.emf"));
  emfPlusPlays = 0;
  w->btnConvertClick();
  gdi::SetEmfPlusPlayer(nullptr);
  EXPECT_EQ(emfPlusPlays, 1);
  EXPECT_TRUE(Log(*w).endsWith(" - Successfully complete.")) << Log(*w).toStdString();
  EXPECT_TRUE(QpdfChecks(out_ / "new_converted.pdf"));
}

TEST_F(ImagesToPdfTest, MissingOutputFolderEndsTheRunWithTheEngineError) {
  SaveJpeg(files_ / "a.jpg", Solid(16, 16, 0x3366CC));
  for (bool separate : {false, true}) {
    auto w = Start();
    Page(*w).separateFiles->setChecked(separate);
    fs::remove_all(out_);
    Convert(*w, {files_ / "a.jpg"});
    const QString log = Log(*w);
    EXPECT_TRUE(log.contains("Error: cannot process. File could not be created!\n\nPossible cause: It could be in "
                             "use by some other application"))
        << log.toStdString();
    EXPECT_EQ(ColorOf(*w, "Error: cannot process. File could not be created!"), kRed);
    EXPECT_TRUE(log.endsWith(" - Process finished with errors."));
    EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(w->OperationBusy());
    EXPECT_TRUE(w->LogForm()->CloseButton()->isEnabled());
    fs::create_directories(out_);
  }
}

TEST_F(ImagesToPdfTest, PictureTooLargeToDrawIsRefusedAtLoad) {
  // Few pixels, but wider than any bitmap can be drawn on.
  testsupport::WriteFile(files_ / "wide.png", GrayPng(70000, 1));
  SaveJpeg(files_ / "a.jpg", Solid(16, 16, 0x3366CC));
  auto w = Start();
  Convert(*w, {files_ / "a.jpg", files_ / "wide.png"});
  const QString log = Log(*w);
  EXPECT_TRUE(log.contains(QRegularExpression(" - Error: cannot load\\. wide\\.png: The picture is too large "
                                              "\\(70000 x 1 pixels; at most [0-9]+ million pixels and 65536 on a "
                                              "side\\)\\n")))
      << log.toStdString();
  EXPECT_EQ(PageSizes(out_ / "new_converted.pdf"), std::vector<std::string>{"12 x 12"});
}

TEST_F(ImagesToPdfTest, PagesBeyondTheViewerLimitAreScaledToFitIt) {
  // 20,000 pixels are 15,000 points; the limit is 14,400.
  graphics::PngImage png;
  png.Assign(Solid(20000, 40, 0x3366CC));
  png.SaveToFile((files_ / "long.png").string());
  SaveEmf(files_ / "tall.emf", 100, 40000, {0, 20000, 50, 40000}, 0x0000FF);
  SaveJpeg(files_ / "small.jpg", Solid(40, 20, 0x00A000));
  for (bool separate : {false, true}) {
    SCOPED_TRACE(separate ? "separate files" : "one file");
    auto w = Start();
    Page(*w).separateFiles->setChecked(separate);
    Convert(*w, {files_ / "long.png", files_ / "tall.emf", files_ / "small.jpg"});
    EXPECT_TRUE(Log(*w).endsWith(" - Successfully complete.")) << Log(*w).toStdString();
    std::vector<std::string> sizes;
    for (const char* name : {"long.pdf", "tall.pdf", "small.pdf"}) {
      const fs::path pdf = out_ / (separate ? name : "new_converted.pdf");
      ASSERT_TRUE(QpdfChecks(pdf));
      if (separate) sizes.push_back(PageSizes(pdf).at(0));
      else sizes = PageSizes(pdf);
    }
    EXPECT_EQ(sizes, (std::vector<std::string>{"14400 x 28.8", "36 x 14400", "30 x 15"}));
    // The pictures fill their smaller pages: the tall one's lower half is
    // its rectangle's, on the left half of the page.
    const fs::path tall = out_ / (separate ? "tall.pdf" : "new_converted.pdf");
    const Raster r = Render(tall, separate ? 1 : 2);
    ASSERT_EQ(r.width, 48);
    EXPECT_LE(Distance(r.At(12, r.height * 3 / 4), 0x0000FF), 3);
    EXPECT_LE(Distance(r.At(12, r.height / 4), 0xFFFFFF), 3);
    EXPECT_LE(Distance(r.At(36, r.height * 3 / 4), 0xFFFFFF), 3);
    if (!separate) {
      const Raster l = Render(tall, 1);
      EXPECT_LE(Distance(l.At(l.width - 1, l.height / 2), 0x3366CC), 3);
    }
    fs::remove_all(out_);
    fs::create_directories(out_);
  }
}

// A JPEG of the pixels with an EXIF block (byte order "II" or "MM") noting
// the orientation.
void SaveJpegWithOrientation(const fs::path& path, const graphics::Bitmap& pixels, int orientation, bool motorola) {
  SaveJpeg(path, pixels);
  std::string jpeg = testsupport::ReadFile(path);
  std::string tiff = motorola ? std::string("MM\0\x2a\0\0\0\x08", 8) : std::string("II\x2a\0\x08\0\0\0", 8);
  const auto u16 = [&](int v) {
    return motorola ? std::string{char(v >> 8), char(v & 0xFF)} : std::string{char(v & 0xFF), char(v >> 8)};
  };
  tiff += u16(1);                                                     // one entry
  tiff += u16(0x0112) + u16(3) + (motorola ? std::string("\0\0\0\1", 4) : std::string("\1\0\0\0", 4));
  tiff += u16(orientation) + std::string(2, '\0');
  tiff += std::string(4, '\0');  // no next directory
  const std::string exif = std::string("Exif\0\0", 6) + tiff;
  const size_t length = exif.size() + 2;
  const std::string app1 = std::string("\xFF\xE1") + char(length >> 8) + char(length & 0xFF) + exif;
  jpeg.insert(2, app1);
  testsupport::WriteFile(path, jpeg);
}

TEST_F(ImagesToPdfTest, CameraPhotosComeOutAsTheCameraHeldThem) {
  // Stored 40 x 20: the left half red, the right half blue.
  graphics::Bitmap stored = Solid(40, 20, 0xFF0000);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) stored.SetPixel(x, y, 0x0000FF);
  }
  const struct {
    int orientation;
    bool motorola;
    const char* size;
    std::pair<int, int> red, blue;  // where the halves are seen
  } cases[] = {
      {1, false, "30 x 15", {5, 10}, {35, 10}},
      {3, true, "30 x 15", {35, 10}, {5, 10}},  // turned half round
      {6, false, "15 x 30", {10, 5}, {10, 35}},  // turned right: the left edge is on top
      {8, true, "15 x 30", {10, 35}, {10, 5}},
      {2, false, "30 x 15", {35, 10}, {5, 10}},  // mirrored: no turn shows it, the pixels are turned
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orientation);
    SaveJpegWithOrientation(files_ / "photo.jpg", stored, c.orientation, c.motorola);
    auto w = Start();
    Convert(*w, {files_ / "photo.jpg"});
    const fs::path pdf = out_ / "new_converted.pdf";
    ASSERT_EQ(PageSizes(pdf), std::vector<std::string>{c.size});
    const Raster r = Render(pdf, 1);
    EXPECT_LE(Distance(r.At(c.red.first, c.red.second), 0x0000FF), 12);
    EXPECT_LE(Distance(r.At(c.blue.first, c.blue.second), 0xFF0000), 12);
    fs::remove(pdf);
  }
}

// Page content as qpdf decodes it: every content stream of the file.
std::string PageContent(const fs::path& pdf) {
  const std::string json = Capture("qpdf --json --json-key=pages " + Quoted(pdf));
  std::string content;
  const QRegularExpression ref("\"contents\": \\[([^\\]]*)\\]");
  for (auto it = ref.globalMatch(QString::fromStdString(json)); it.hasNext();) {
    for (const QString& r : it.next().captured(1).split(',', Qt::SkipEmptyParts)) {
      const QString number = r.trimmed().remove('"').split(' ').first();
      content += Capture("qpdf --show-object=" + number.toStdString() + " --filtered-stream-data " + Quoted(pdf));
    }
  }
  return content;
}

TEST_F(ImagesToPdfTest, HostileMetafileNumbersGiveReadablePages) {
  using gdi::XForm;
  const struct {
    const char* what;
    std::function<void(gdi::HDC)> set;
  } cases[] = {
      {"huge world transform",
       [](gdi::HDC dc) {
         gdi::SetGraphicsMode(dc, gdi::GM_ADVANCED);
         gdi::SetWorldTransform(dc, XForm{1e30f, 0, 0, 1e30f, 1e30f, -1e30f});
       }},
      {"tiny world transform",
       [](gdi::HDC dc) {
         gdi::SetGraphicsMode(dc, gdi::GM_ADVANCED);
         gdi::SetWorldTransform(dc, XForm{1e-30f, 0, 0, 1e-30f, 0, 0});
       }},
      {"anisotropic mapping with a huge viewport",
       [](gdi::HDC dc) {
         gdi::SetMapMode(dc, gdi::MM_ANISOTROPIC);
         gdi::SetWindowExtEx(dc, 1, 1, nullptr);
         gdi::SetViewportExtEx(dc, INT32_MAX, -INT32_MAX, nullptr);
         gdi::SetViewportOrgEx(dc, INT32_MIN, INT32_MAX, nullptr);
       }},
  };
  std::vector<fs::path> files;
  for (size_t i = 0; i < std::size(cases); ++i) {
    graphics::Metafile metafile;
    metafile.SetMMWidth(2540);
    metafile.SetMMHeight(2540);
    {
      gdi::MetafileCanvas canvas(metafile);
      cases[i].set(canvas.Handle());
      canvas.Brush().SetColor(0x0000FF);
      canvas.Rectangle({10, 10, 60, 60});
      canvas.Pen().SetWidth(5);
      canvas.MoveTo(0, 0);
      canvas.LineTo(90, 90);
      canvas.Font().SetName(u"Arial");
      canvas.Font().SetHeight(INT32_MAX);
      canvas.TextOut(10, 10, u"A");
      canvas.Font().SetHeight(INT32_MIN);
      canvas.TextOut(10, 10, u"B");
    }
    files.push_back(files_ / ("hostile" + std::to_string(i) + ".emf"));
    metafile.SaveToFile(files.back().string());
  }
  auto w = Start();
  Convert(*w, files);
  EXPECT_TRUE(Log(*w).endsWith(" - Successfully complete.")) << Log(*w).toStdString();
  const fs::path pdf = out_ / "new_converted.pdf";
  ASSERT_TRUE(QpdfChecks(pdf));
  EXPECT_EQ(PageSizes(pdf).size(), std::size(cases));
  const std::string content = PageContent(pdf);
  EXPECT_FALSE(content.empty());
  for (const char* bad : {"NAN", "INF", "nan", "inf"}) EXPECT_EQ(content.find(bad), std::string::npos) << bad;
  EXPECT_FALSE(QString::fromStdString(content).contains(QRegularExpression("[0-9][eE][-+]?[0-9]"))) << content;
  for (int page = 1; page <= static_cast<int>(std::size(cases)); ++page) EXPECT_EQ(Render(pdf, page).width, 96);
}

// Records what a run reports, without a window.
class RecordingRun : public app::RunContext {
 public:
  explicit RecordingRun(std::u16string folder) : folder_(std::move(folder)) {}
  void Log(const std::u16string& text, app::LogColor, bool) override { log += text; }
  void LogTimeStamp() override { log += u"00:00:00 - "; }
  void Fail(const std::u16string& text) override { log += u"[red]" + text; }
  std::u16string ConfirmOutputName(const std::u16string& name, bool) override { return name; }
  const std::u16string& OutputFolder() const override { return folder_; }
  const std::u16string& Prefix() const override { return prefix_; }
  std::u16string Translate(const std::u16string& key) const override { return key; }
  void SetCurrentSourceFile(const std::u16string&) override {}
  std::u16string log;

 private:
  std::u16string folder_;
  std::u16string prefix_ = u"new_";
};

using apptest::FailingEngine;

TEST_F(ImagesToPdfTest, EngineFailureMidDocumentLeavesNoPartialFile) {
  for (int i = 0; i < 3; ++i) SaveJpeg(files_ / ("p" + std::to_string(i) + ".jpg"), Solid(20, 10, 0x3366CC));
  const std::vector<std::u16string> files = {U16(files_ / "p0.jpg"), U16(files_ / "p1.jpg"), U16(files_ / "p2.jpg")};
  RecordingRun run(U16(out_));
  for (bool separate : {false, true}) {
    SCOPED_TRACE(separate ? "separate files" : "one file");
    // Files of the names the run writes, from an earlier run.
    const std::string older = separate ? "p1.pdf" : "new_converted.pdf";
    testsupport::WriteFile(out_ / older, "older");
    app::ImagesToPdfOptions options;
    options.separateFiles = separate;
    FailingEngine engine;
    engine.folder = out_;
    try {
      app::ImagesToPdfBranch(engine, options).Run(files, run);
      ADD_FAILURE() << "the failure was not passed on";
    } catch (const rtl::Exception& e) {
      // The page of p1 is the one that failed to be written.
      EXPECT_EQ(e.Message(), u"p1.jpg: disk full");
    }
    EXPECT_FALSE(engine.IsDocumentStarted());
    EXPECT_FALSE(engine.AbortCreation());
    // One file: the partial document is gone. Per picture: the first file
    // is complete, the failed one is gone. The older file is whole.
    EXPECT_EQ(OutputNames(), separate ? (std::vector<std::string>{"p0.pdf", "p1.pdf"})
                                      : std::vector<std::string>{"new_converted.pdf"});
    EXPECT_EQ(testsupport::ReadFile(out_ / older), "older");
    // While a document was written, its name held nothing but the older
    // file: the PDF was written under a hidden name.
    for (const std::string& seen : engine.seenWhileWriting) {
      EXPECT_TRUE(seen.rfind('.', 0) == 0 || seen == older + "=5" || (separate && seen.rfind("p0.pdf=", 0) == 0))
          << seen;
    }
    EXPECT_FALSE(engine.seenWhileWriting.empty());
    fs::remove(out_ / older);
    // The engine works for the next run.
    engine.fail = false;
    app::ImagesToPdfBranch(engine, options).Run(files, run);
    EXPECT_TRUE(QpdfChecks(out_ / (separate ? "p2.pdf" : "new_converted.pdf")));
    fs::remove_all(out_);
    fs::create_directories(out_);
  }
  EXPECT_EQ(run.log, u"");

  // Memory running out is told like any other failure, with its picture.
  FailingEngine engine;
  engine.folder = out_;
  engine.outOfMemory = true;
  try {
    app::ImagesToPdfBranch(engine, app::ImagesToPdfOptions{}).Run(files, run);
    ADD_FAILURE() << "the failure was not passed on";
  } catch (const std::exception& e) {
    EXPECT_EQ(app::ExceptionMessage(e), u"p1.jpg: Out of memory");
  }
  EXPECT_EQ(OutputNames(), std::vector<std::string>{});
}

TEST_F(ImagesToPdfTest, MetafileSourceIsSizedByItsFrameAndPreviewed) {
  SaveEmf(files_ / "shape.EMF", 200, 100, {20, 10, 120, 60}, 0x0000FF);
  auto w = Start();
  Convert(*w, {files_ / "shape.EMF"});
  const fs::path pdf = out_ / "new_converted.pdf";
  ASSERT_TRUE(QpdfChecks(pdf));
  // The page is the frame (5292 x 2646 hundredths of a millimetre, as the
  // recorder gives 200 x 100 pixels), not the frame rounded to pixels.
  EXPECT_EQ(PageSizes(pdf), std::vector<std::string>{"150.009 x 75.0047"});

  w->SelectNavigation(app::TForm2::NavSources);
  w->PreviewSource(0);
  auto* box = dynamic_cast<app::ScaledPicture*>(w->Preview().currentWidget());
  ASSERT_NE(box, nullptr);
  EXPECT_NE(box, w->Preview().PictureBox());
  const QImage& image = box->Image();
  ASSERT_EQ(image.size(), QSize(200, 100));
  EXPECT_EQ(image.pixel(70, 35) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(image.pixel(150, 80) & 0xFFFFFF, 0xFFFFFFu);
  // A file that is no metafile shows no preview and no message.
  testsupport::WriteFile(files_ / "broken.wmf", "not a metafile");
  w->AddSourceFile(U16(files_ / "broken.wmf"));
  w->PreviewSource(1);
  EXPECT_EQ(w->Preview().currentWidget(), w->Preview().NoPreviewItem());
}

// The WMF reader is in place before the first picture loads, whichever
// picture comes first.
TEST_F(ImagesToPdfTest, WmfWithoutPlaceableHeaderConvertsAsTheFirstPicture) {
  SavePlainWmf(files_ / "first.wmf");
  auto w = Start();
  Convert(*w, {files_ / "first.wmf"});
  EXPECT_TRUE(Log(*w).endsWith(" - Successfully complete.")) << Log(*w).toStdString();
  const fs::path pdf = out_ / "new_converted.pdf";
  ASSERT_TRUE(QpdfChecks(pdf));
  EXPECT_EQ(PageSizes(pdf), std::vector<std::string>{"150 x 75"});
  const Raster r = Render(pdf, 1);
  ASSERT_EQ(r.width, 200);
  EXPECT_LE(Distance(r.At(50, 50), 0x000000), 3);
  EXPECT_LE(Distance(r.At(150, 50), 0xFFFFFF), 3);
}

TEST_F(ImagesToPdfTest, MetafileSourceBecomesVectorContent) {
  SaveEmf(files_ / "shape.emf", 200, 100, {20, 10, 120, 60}, 0x0000FF);
  auto w = Start();
  Convert(*w, {files_ / "shape.emf"});
  const fs::path pdf = out_ / "new_converted.pdf";
  ASSERT_TRUE(QpdfChecks(pdf));
  const std::string images = Capture("pdfimages -list " + Quoted(pdf));
  EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 2) << images;  // the two heading lines only
  const Raster r = Render(pdf, 1);
  // The frame is a hundredth of a pixel wider than 200 pixels.
  ASSERT_EQ(r.width, 201);
  EXPECT_LE(Distance(r.At(70, 35), 0x0000FF), 3);
  EXPECT_LE(Distance(r.At(150, 80), 0xFFFFFF), 3);
}

// The document without what tells when it was written: its dates and its
// /ID, which is made from the time.
std::string WithoutTimes(std::string pdf) {
  const size_t id = pdf.rfind("/ID [<");
  if (id != std::string::npos) pdf.erase(id, pdf.find(']', id) + 1 - id);
  for (const std::string key : {"/CreationDate ", "/ModDate "}) {
    const size_t at = pdf.find(key);
    if (at == std::string::npos) continue;
    const size_t from = at + key.size() + 1;
    pdf.erase(from, pdf.find_first_of(">)", from) - from);
  }
  return pdf;
}

TEST_F(ImagesToPdfTest, JpegFilesGoIntoTheDocumentUnchangedAtTheDefaultSettings) {
  graphics::Bitmap noise(48, 32, graphics::pf24bit);
  uint32_t seed = 11;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x) noise.SetPixel(x, y, (seed = seed * 1664525 + 1013904223) >> 8);
  graphics::JpegImage rgb;
  rgb.SetCompressionQuality(75);
  rgb.Assign(noise);
  rgb.SaveToFile((files_ / "rgb.jpg").string());
  graphics::JpegImage gray;
  gray.Assign(noise);
  gray.SetGrayscale(true);
  gray.SaveToFile((files_ / "gray.jpg").string());
  SaveJpegWithOrientation(files_ / "turned.jpg", noise, 6, false);
  const std::vector<std::u16string> files = {U16(files_ / "rgb.jpg"), U16(files_ / "gray.jpg"),
                                             U16(files_ / "turned.jpg")};
  const struct {
    int colorDepth, quality;
    bool unchanged;
  } cases[] = {{6, 100, true}, {0, 100, true}, {6, 90, false}, {3, 100, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "depth entry " << c.colorDepth << ", quality " << c.quality);
    app::ImagesToPdfOptions options;
    options.colorDepth = c.colorDepth;
    options.quality = c.quality;
    RecordingRun run(U16(out_));
    pdfwriter::TgtPDFEngine engine;
    app::ImagesToPdfBranch(engine, options).Run(files, run);
    EXPECT_EQ(run.log, u"");
    const fs::path pdf = out_ / "new_converted.pdf";
    ASSERT_TRUE(QpdfChecks(pdf));
    const std::string bytes = testsupport::ReadFile(pdf);
    for (const std::u16string& file : files) {
      const bool found = bytes.find(testsupport::ReadFile(rtl::ToUtf8(file))) != std::string::npos;
      EXPECT_EQ(found, c.unchanged) << rtl::ToUtf8(file);
    }
    if (c.unchanged) {
      EXPECT_NE(bytes.find("/ColorSpace/DeviceGray"), std::string::npos);
      EXPECT_EQ(PageSizes(pdf).at(2), "24 x 36");
      // The first page shows the file's pixels, the third the photo's
      // pixels turned as the camera held it.
      graphics::JpegImage first, third;
      first.LoadFromFile((files_ / "rgb.jpg").string());
      third.LoadFromFile((files_ / "turned.jpg").string());
      const graphics::Bitmap upright = graphics::Oriented(third.Bitmap(), 6);
      for (const auto& [page, expected] : {std::pair{1, &first.Bitmap()}, std::pair{3, &upright}}) {
        const Raster r = testsupport::RenderPage(pdf, page, testsupport::Renderer::Mutool);
        ASSERT_EQ(r.width, expected->Width());
        ASSERT_EQ(r.height, expected->Height());
        int worst = 0;
        for (int y = 0; y < r.height; ++y)
          for (int x = 0; x < r.width; ++x) worst = std::max(worst, Distance(r.At(x, y), expected->Pixel(x, y)));
        EXPECT_LE(worst, 16) << "page " << page;
      }
    }
    fs::remove(pdf);
  }
}

// "8 bit" keeps a colour picture in colour: a palette of its own colours,
// written as an indexed image, for a picture file and for a bitmap inside
// a metafile alike.
TEST_F(ImagesToPdfTest, EightBitColourIsAPaletteOfThePicturesOwnColours) {
  // Thousands of colours: red to green across, more blue down.
  graphics::Bitmap ramp(64, 48, graphics::pf24bit);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) ramp.SetPixel(x, y, graphics::RGB(255 - 4 * x, 4 * x, 5 * y));
  graphics::PngImage png;
  png.Assign(ramp);
  png.SaveToFile((files_ / "ramp.png").string());
  graphics::Metafile metafile;
  metafile.SetMMWidth((64 * 2540 + 48) / 96);
  metafile.SetMMHeight((48 * 2540 + 48) / 96);
  {
    gdi::MetafileCanvas canvas(metafile);
    canvas.Draw(0, 0, ramp);
  }
  metafile.SaveToFile((files_ / "ramp.emf").string());

  for (const char* name : {"ramp.png", "ramp.emf"}) {
    SCOPED_TRACE(name);
    app::ImagesToPdfOptions options;
    options.colorDepth = 3;  // "8 bit"
    RecordingRun run(U16(out_));
    pdfwriter::TgtPDFEngine engine;
    app::ImagesToPdfBranch(engine, options).Run({U16(files_ / name)}, run);
    EXPECT_EQ(run.log, u"");
    const fs::path pdf = out_ / "new_converted.pdf";
    ASSERT_TRUE(QpdfChecks(pdf));
    const std::string images = Capture("timeout 20 pdfimages -list " + Quoted(pdf));
    EXPECT_TRUE(QRegularExpression("image +64 +48 +index +1 +8 ").match(QString::fromStdString(images)).hasMatch())
        << images;
    const Raster r = Render(pdf, 1);
    ASSERT_EQ(r.width, 64);
    ASSERT_EQ(r.height, 48);
    int worst = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) worst = std::max(worst, Distance(r.At(x, y), ramp.Pixel(x, y)));
    EXPECT_LE(worst, 16);
    fs::remove(pdf);
  }
}

TEST_F(ImagesToPdfTest, PicturesPreparedOnSeveralThreadsMakeTheSameDocument) {
  SaveJpeg(files_ / "a.jpg", Solid(64, 48, 0x3366CC));
  SaveJpegWithOrientation(files_ / "b.jpg", Solid(30, 50, 0x00A000), 8, true);
  SaveHalfTransparentPng(files_ / "c.png", 40, 20);
  Solid(48, 64, 0x0080FF).SaveToFile((files_ / "d.bmp").string());
  SaveEmf(files_ / "e.emf", 50, 40, {5, 5, 30, 30}, 0x0000FF);
  const std::string jpeg = testsupport::ReadFile(files_ / "a.jpg");
  testsupport::WriteFile(files_ / "cut.jpg", jpeg.substr(0, jpeg.size() / 2));
  std::vector<std::u16string> files;
  for (int round = 0; round < 3; ++round)
    for (const char* name : {"a.jpg", "cut.jpg", "b.jpg", "c.png", "d.bmp", "e.emf"})
      files.push_back(U16(files_ / name));
  for (int quality : {100, 60}) {
    SCOPED_TRACE(quality);
    std::vector<std::string> documents;
    std::vector<std::u16string> logs;
    for (int threads : {1, 4}) {
      app::ImagesToPdfOptions options;
      options.quality = quality;
      options.threads = threads;
      RecordingRun run(U16(out_));
      pdfwriter::TgtPDFEngine engine;
      app::ImagesToPdfBranch(engine, options).Run(files, run);
      documents.push_back(WithoutTimes(testsupport::ReadFile(out_ / "new_converted.pdf")));
      logs.push_back(run.log);
      ASSERT_TRUE(QpdfChecks(out_ / "new_converted.pdf"));
      fs::remove(out_ / "new_converted.pdf");
    }
    EXPECT_TRUE(documents[0] == documents[1]);
    EXPECT_EQ(logs[0], logs[1]);
    // Each damaged copy has its own red line, in the order of the files.
    EXPECT_EQ(QString::fromStdU16String(logs[1]).count("[red]Error: cannot load. cut.jpg: "), 3);
  }
}

TEST_F(ImagesToPdfTest, TurnedMetafileTurnsItsRectanglesAndBitmaps) {
  // 30 degrees counter-clockwise about the middle of a 200 x 200 picture.
  const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
  auto at = [&](double x, double y) {
    return std::pair<int, int>{static_cast<int>(std::lround(100 + (x - 100) * c + (y - 100) * s)),
                               static_cast<int>(std::lround(100 - (x - 100) * s + (y - 100) * c))};
  };
  graphics::Metafile metafile;
  metafile.SetMMWidth(200 * 2540 / 96);
  metafile.SetMMHeight(200 * 2540 / 96);
  {
    gdi::MetafileCanvas canvas(metafile);
    gdi::SetGraphicsMode(canvas.Handle(), gdi::GM_ADVANCED);
    gdi::SetWorldTransform(canvas.Handle(),
                           gdi::XForm{static_cast<float>(c), static_cast<float>(-s), static_cast<float>(s),
                                      static_cast<float>(c), static_cast<float>(100 - 100 * c - 100 * s),
                                      static_cast<float>(100 + 100 * s - 100 * c)});
    canvas.Brush().SetColor(0xFF0000);
    canvas.Pen().SetColor(0xFF0000);
    canvas.Rectangle({40, 80, 160, 120});
    canvas.StretchDraw({60, 130, 140, 170}, Solid(8, 4, 0x0000FF));
  }
  metafile.SaveToFile((files_ / "turned.emf").string());
  auto w = Start();
  Convert(*w, {files_ / "turned.emf"});
  const fs::path pdf = out_ / "new_converted.pdf";
  ASSERT_TRUE(QpdfChecks(pdf));
  const Raster r = Render(pdf, 1);
  ASSERT_EQ(r.width, 200);
  const struct {
    double x, y;  // logical
    graphics::Color expected;
  } probes[] = {
      {50, 100, 0xFF0000}, {150, 100, 0xFF0000}, {100, 85, 0xFF0000},  // inside the rectangle
      {60, 70, 0xFFFFFF},                                              // above it: an upright box covered this
      {65, 135, 0x0000FF}, {135, 165, 0x0000FF}, {100, 150, 0x0000FF},  // the bitmap's corners and middle
      {150, 150, 0xFFFFFF}, {100, 180, 0xFFFFFF},                       // beside and below it
  };
  for (const auto& p : probes) {
    const auto [x, y] = at(p.x, p.y);
    EXPECT_LE(Distance(r.At(x, y), p.expected), 40) << p.x << "," << p.y << " -> " << x << "," << y << ": " << std::hex
                                                    << r.At(x, y);
  }
}

}  // namespace
