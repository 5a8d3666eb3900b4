// The document's page rendering: pages on an output device, a page as an
// EMF+ recording, and recordings shown on a device context, straight and
// turned.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <tuple>

#include "pdf/content/color_space.h"
#include "pdf/content/export_device.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/page.h"
#include "pdf/pages/rect.h"
#include "platform/gdi/cairo_dc.h"
#include "platform/gdi/font_mapper.h"
#include "platform/raster/bitmap.h"
#include "platform/raster/graphics.h"
#include "platform/raster/metafile.h"
#include "platform/raster/startup.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/support/pagediff.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/render_harness.h"
#include "tests/support/test_support.h"

namespace {

using namespace pdf;
using testsupport::OpenedPdf;
using testsupport::PdfBuilder;
using testsupport::Ppm;

// Three pages of 144 x 288 points. Page 1: a red square in its top left
// corner, a blue diagonal and a green curve; pages 2 and 3 a grey bar.
std::string ThreePages() {
  PdfBuilder b;
  const std::string box = "/MediaBox [0 0 144 288] /Resources << >> /Contents ";
  const auto page = [&](const std::string& content) {
    const int32_t c = b.NextNumber() + 1;
    b.AddPageEntries(box + std::to_string(c) + " 0 R");
    b.AddStream("", content);
  };
  page("1 0 0 rg 0 252 36 36 re f 0 0 1 RG 4 w 20 20 m 124 200 l S 0 0.6 0 rg 72 60 m 140 60 140 140 72 140 c f");
  page("0.5 g 10 10 50 50 re f");
  page("0.5 g 80 80 50 50 re f");
  return b.Build();
}

// An RGB24 cairo surface of the size, painted one colour, with a device
// context over it.
struct Surface {
  Surface(int w, int h, double r = 0, double g = 0, double b = 1)
      : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h)) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    dc = gdi::CreateCairoSurfaceDC(surface, 96);
  }
  ~Surface() {
    gdi::DeleteDC(dc);
    cairo_surface_destroy(surface);
  }
  // 0xRRGGBB.
  uint32_t At(int x, int y) {
    cairo_surface_flush(surface);
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return *reinterpret_cast<const uint32_t*>(row + 4 * x) & 0xFFFFFF;
  }
  int Width() const { return cairo_image_surface_get_width(surface); }
  int Height() const { return cairo_image_surface_get_height(surface); }
  // Every pixel of the colour.
  bool All(uint32_t colour) {
    for (int y = 0; y < Height(); ++y)
      for (int x = 0; x < Width(); ++x)
        if (At(x, y) != colour) return false;
    return true;
  }
  cairo_surface_t* surface;
  gdi::HDC dc;
};

constexpr uint32_t kWhite = 0xFFFFFF, kBlue = 0x0000FF;

bool Reddish(uint32_t c) { return (c >> 16) > 200 && ((c >> 8) & 0xFF) < 60 && (c & 0xFF) < 60; }

// Which corner of the surface shows the red square: "TL", "TR", "BL",
// "BR", or "" for none or several.
std::string RedCorner(Surface& s) {
  const int m = 4, r = s.Width() - 1 - m, b = s.Height() - 1 - m;
  std::string found;
  int count = 0;
  for (auto [name, x, y] : {std::tuple{"TL", m, m}, {"TR", r, m}, {"BL", m, b}, {"BR", r, b}})
    if (Reddish(s.At(x, y))) found = name, ++count;
  return count == 1 ? found : "";
}

Ppm ToPpm(const raster::Bitmap& bitmap) {
  Ppm p;
  p.width = bitmap.GetWidth();
  p.height = bitmap.GetHeight();
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const raster::Color c = bitmap.GetPixel(x, y);
      p.rgb += {static_cast<char>(c.GetR()), static_cast<char>(c.GetG()), static_cast<char>(c.GetB())};
    }
  return p;
}

TEST(DocumentRender, MetafileOfPageOneMatchesPdftoppmAt96Dpi) {
  const std::string bytes = ThreePages();
  OpenedPdf pdf(bytes);
  rtl::MemoryStream stream;
  pdf.doc->RenderToMetafile(&stream, 1, 0, 0, 96, 96, 0, true, false);
  EXPECT_EQ(stream.Position(), 0);
  ASSERT_GT(stream.Size(), 0);

  const std::unique_ptr<raster::Metafile> picture = raster::Metafile::FromStream(stream);
  raster::Bitmap ours(static_cast<int>(std::lround(picture->GetWidth())),
                      static_cast<int>(std::lround(picture->GetHeight())), raster::PixelFormat32bppRGB);
  {
    raster::Graphics g(ours);
    g.FillRectangle(raster::SolidBrush(raster::Color(255, 255, 255)),
                    raster::RectF{0, 0, float(ours.GetWidth()), float(ours.GetHeight())});
    g.DrawImage(*picture, raster::RectF{0, 0, picture->GetWidth(), picture->GetHeight()});
  }
  const auto dir = testsupport::MakeTempDir("render");
  testsupport::WriteFile(dir / "three.pdf", bytes);
  ours.Save(rtl::FromUtf8((dir / "ours.png").string()), "image/png");
  ASSERT_EQ(testsupport::RunTool("timeout 60 pdftoppm -r 96 -png -singlefile -f 1 -l 1 '" +
                                 (dir / "three.pdf").string() + "' '" + (dir / "pdftoppm").string() + "'"),
            0);
  const raster::Bitmap peer(rtl::FromUtf8((dir / "pdftoppm.png").string()));
  EXPECT_EQ(ours.GetWidth(), peer.GetWidth());
  EXPECT_EQ(ours.GetHeight(), peer.GetHeight());
  testsupport::PageComparison c;
  c.O = testsupport::PageDiff(ToPpm(ours), ToPpm(peer));
  EXPECT_TRUE(testsupport::MeetsBar(c, testsupport::PageClass::B)) << "S " << c.O.S << " W " << c.O.W;
}

// Page 1 is turned by the display and, at the quarter turns, once more by
// the turn of the recording: the odd quarters add up to half a turn, the
// halves to a whole one.
TEST(DocumentRender, CanvasTurnsByTheAngleTwice) {
  OpenedPdf pdf(ThreePages());
  const struct {
    int angle;
    const char* corner;
  } cases[] = {{0, "TL"},    {360, "TL"},   {90, "BR"},   {180, "TL"}, {270, "BR"},
               {-90, "BR"},  {-180, "TL"},  {-270, "BR"}, {45, ""}};
  for (const auto& c : cases) {
    Surface s(96, 192);
    pdf.doc->RenderToCanvas(s.dc, 1, 96, 192, 48, 48, c.angle, true, false);
    EXPECT_EQ(RedCorner(s), c.corner) << c.angle;
    if (c.angle == 45) EXPECT_TRUE(s.All(kWhite));
  }
}

// A page 100.6 x 100 pixels at 100 dpi with a black line one pixel wide at
// x = 50. On a context of 101 x 100 the picture keeps its own size: the
// line stays one crisp column and the last column is white, not the
// context's blue. Turned twice, the second recording's frame (0.01 mm
// units) may move it by a fraction of a pixel; a rectangle far from the
// picture's size still gets the picture stretched into it.
TEST(DocumentRender, CanvasDrawsAPictureOfItsRoundedSizeAtItsOwnSize) {
  PdfBuilder b;
  b.AddPageEntries("/MediaBox [0 0 72.432 72] /Resources << >> /Contents " + std::to_string(b.NextNumber() + 1) +
                   " 0 R");
  b.AddStream("", "0 g 36 0 0.72 72 re f");
  OpenedPdf pdf(b.Build());
  for (int angle : {0, 180, -180}) {
    Surface s(101, 100);
    pdf.doc->RenderToCanvas(s.dc, 1, 101, 100, 100, 100, angle, true, false);
    const int near = angle == 0 ? 1 : 2;
    EXPECT_LT(s.At(50, 50) & 0xFF, angle == 0 ? 1u : 96u) << angle;
    EXPECT_EQ(s.At(50 - near, 50), kWhite) << angle;
    EXPECT_EQ(s.At(50 + near, 50), kWhite) << angle;
    EXPECT_EQ(s.At(100, 50), kWhite) << angle;
  }
  Surface half(51, 50);
  pdf.doc->RenderToCanvas(half.dc, 1, 51, 50, 100, 100, 0, true, false);
  EXPECT_LT(half.At(25, 25) & 0xFF, 128u);
  EXPECT_EQ(half.At(50, 25), kWhite);
}

TEST(DocumentRender, ImageToDcPlacesOnlyAtAngleZeroAndPaintsWhiteForOtherAngles) {
  OpenedPdf pdf(ThreePages());
  rtl::MemoryStream stream;
  pdf.doc->RenderToMetafile(&stream, 1, 0, 0, 48, 48, 0, true, false);

  rtl::MemoryStream empty;
  Surface untouched(96, 192);
  pdf.doc->RenderImageToDC(&empty, untouched.dc, 0, 0, 96, 192, 96, 96, 0, true, false);
  pdf.doc->RenderImageToDC(nullptr, untouched.dc, 0, 0, 96, 192, 96, 96, 0, true, false);
  EXPECT_TRUE(untouched.All(kBlue));

  Surface full(96, 192);
  pdf.doc->RenderImageToDC(&stream, full.dc, 0, 0, 96, 192, 96, 96, 360, true, false);
  EXPECT_TRUE(full.All(kWhite));

  // At 0 the picture moves by (ALeft, ATop); the white fill does not.
  Surface moved(140, 240);
  pdf.doc->RenderImageToDC(&stream, moved.dc, 30, 40, 96, 192, 96, 96, 0, true, false);
  EXPECT_TRUE(Reddish(moved.At(34, 44)));
  EXPECT_EQ(moved.At(4, 4), kWhite);
  EXPECT_EQ(moved.At(120, 4), kBlue);

  // The turns ignore (ALeft, ATop).
  const struct {
    int angle;
    const char* corner;
  } turns[] = {{90, "TR"}, {-90, "BL"}, {180, "BR"}, {-270, "TR"}};
  for (const auto& t : turns) {
    const bool quarter = t.angle % 180 != 0;
    const int w = quarter ? 192 : 96, h = quarter ? 96 : 192;
    Surface s(w, h);
    pdf.doc->RenderImageToDC(&stream, s.dc, 30, 40, w, h, 96, 96, t.angle, true, false);
    EXPECT_EQ(RedCorner(s), t.corner) << t.angle;
  }
}

TEST(DocumentRender, WithoutStreamOrContextNothingHappens) {
  OpenedPdf pdf(ThreePages());
  EXPECT_NO_THROW(pdf.doc->RenderToMetafile(nullptr, 1, 0, 0, 96, 96, 0, true, false));
  EXPECT_NO_THROW(pdf.doc->RenderToCanvas(nullptr, 1, 96, 192, 96, 96, 0, true, false));
  // A page number outside the document draws nothing, not even white.
  Surface s(96, 192);
  for (int64_t n : {0, 4, -1}) pdf.doc->RenderToCanvas(s.dc, n, 96, 192, 48, 48, 0, true, false);
  EXPECT_TRUE(s.All(kBlue));
}

// Counts the pages a device is given.
struct PageCounter : TgtPDExportDevice {
  std::vector<int32_t> pages;
  bool raise = false;
  void StartPage(int32_t nPage, TgtPDState&) override {
    if (raise) throw std::runtime_error("device failed");
    pages.push_back(nPage);
  }
};

TEST(DocumentRender, DisplayPagesShowsTheRangeInOrder) {
  OpenedPdf pdf(ThreePages());
  const struct {
    int64_t first, last;
    std::vector<int32_t> shown;
  } cases[] = {{1, 3, {1, 2, 3}}, {2, 2, {2}}, {3, 2, {}}, {0, 5, {1, 2, 3}}};
  for (const auto& c : cases) {
    PageCounter device;
    pdf.doc->DisplayPages(&device, c.first, c.last, 72, 72, 0, true, true, false, false);
    EXPECT_EQ(device.pages, c.shown) << c.first << "-" << c.last;
  }
}

// A view state the dictionary does not hold: a colour-space entry listed
// in the resources view only.
int32_t MarkResources(TgtPDPage& page) {
  TgtPDResource* r = page.Resource();
  r->AddColorSpace(nullptr);
  return r->ColorSpaceCount();
}

// Every page lets go of its drawing views after a display, also when it
// raises, unless a caller holds it.
TEST(DocumentRender, DisplayPageFreesTheViewsOfPagesNobodyHolds) {
  for (bool raise : {false, true})
    for (bool held : {false, true}) {
      OpenedPdf pdf(ThreePages());
      TgtPDRect box;
      box.SetValues(0, 0, 144, 288);
      TgtPDPage* loose = pdf.doc->CreatePage(4, box);
      ASSERT_NE(loose, nullptr);
      ASSERT_EQ(loose->InheritedProp(), nullptr);
      loose->Dictionary()->Add("Resources", std::make_unique<TgtPDDictionary>(pdf.doc->BaseDoc()));
      TgtPDPage* tree = pdf.doc->GetPage(1);
      ASSERT_NE(tree->InheritedProp(), nullptr);
      const int32_t treeMarked = MarkResources(*tree), looseMarked = MarkResources(*loose);

      PageCounter device;
      device.raise = raise;
      TgtPageHold holdTree(held ? tree : nullptr), holdLoose(held ? loose : nullptr);
      for (int64_t n : {1, 4}) {
        if (raise)
          EXPECT_THROW(pdf.doc->DisplayPage(&device, n, 72, 72, 0, true, true, false, false), std::runtime_error);
        else
          pdf.doc->DisplayPage(&device, n, 72, 72, 0, true, true, false, false);
      }
      SCOPED_TRACE(std::to_string(raise) + " held " + std::to_string(held));
      EXPECT_EQ(tree->Resource()->ColorSpaceCount(), held ? treeMarked : treeMarked - 1);
      EXPECT_EQ(loose->Resource()->ColorSpaceCount(), held ? looseMarked : looseMarked - 1);
    }
}

TEST(DocumentRender, FontMapIsBuiltOnceInTheMappersOrder) {
  OpenedPdf pdf(ThreePages());
  EXPECT_EQ(pdf.doc->FontList(), nullptr);
  rtl::MemoryStream first, second;
  pdf.doc->RenderToMetafile(&first, 1, 0, 0, 24, 24, 0, true, false);
  rtl::StringList* map = pdf.doc->FontList();
  ASSERT_NE(map, nullptr);
  const std::vector<std::u16string> families = gdi::InstalledFamilies();
  ASSERT_EQ(map->Count(), static_cast<int>(families.size()));
  bool spaced = false;
  for (int i = 0; i < map->Count(); ++i) {
    std::u16string joined;
    for (char16_t c : families[static_cast<size_t>(i)])
      if (c != u' ') joined += c;
    spaced = spaced || joined != families[static_cast<size_t>(i)];
    EXPECT_EQ(map->Strings(i), joined + u"=" + families[static_cast<size_t>(i)]);
  }
  EXPECT_TRUE(spaced);  // the pinned set has "Times New Roman" and the like
  EXPECT_EQ(map->Strings(map->Count() - 1), u"ArialUnicodeMS=Arial Unicode MS");
  map->Add(u"Marker=Marker");
  pdf.doc->RenderToMetafile(&second, 1, 0, 0, 24, 24, 0, true, false);
  EXPECT_EQ(pdf.doc->FontList(), map);
  EXPECT_EQ(map->Strings(map->Count() - 1), u"Marker=Marker");
}

TEST(DocumentRender, StopFreesTheThreadsCachesAndRepeats) {
  uintptr_t a = 0, b = 0;
  TgtPDDocument::StartGDIPlus(a);
  TgtPDDocument::StartGDIPlus(b);
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
  int freed = 0;
  raster::AddThreadCache([&] { ++freed; });
  TgtPDDocument::StopGDIPlus(b);
  TgtPDDocument::StopGDIPlus(a);
  TgtPDDocument::StopGDIPlus(a);
  EXPECT_EQ(freed, 1);
}

}  // namespace
