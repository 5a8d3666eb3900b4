// Patterns and shadings: the lazy readers and factories, the resource
// lists, the samples the render device computes, made pages judged against
// mutool and pdftoppm, and hostile patterns.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "pdf/content/image_device.h"
#include "pdf/content/pattern.h"
#include "pdf/content/state.h"
#include "pdf/core/containers.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/page.h"
#include "pdf/pages/resource.h"
#include "platform/raster/bitmap.h"
#include "platform/rtl/streams.h"
#include "tests/support/page_render.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/render_harness.h"
#include "tests/support/test_support.h"

namespace {

using namespace pdf;
using testsupport::OpenedPdf;
using testsupport::PdfBuilder;
using testsupport::Ppm;

Ppm Render(TgtPDImageDevice& device, rtl::MemoryStream& out, TgtPDPage& page, double dpi) {
  page.Display(&device, dpi, dpi, 0, true, true, false, false);
  testsupport::PageRecording rec;
  rec.emf = out.Bytes();
  TgtPDRect* box = page.Mediabox();
  rec.width = static_cast<int>(std::lround((box->Right() - box->Left()) * dpi / 72));
  rec.height = static_cast<int>(std::lround((box->Bottom() - box->Top()) * dpi / 72));
  return testsupport::PlayRecording(rec);
}

// The pixel under a user-space point of a 612 x 792 page.
std::array<int, 3> At(const Ppm& p, double x, double y, double dpi = 150) {
  const int px = static_cast<int>(x * dpi / 72), py = static_cast<int>((792 - y) * dpi / 72);
  const size_t i = (static_cast<size_t>(py) * p.width + px) * 3;
  return {static_cast<unsigned char>(p.rgb[i]), static_cast<unsigned char>(p.rgb[i + 1]),
          static_cast<unsigned char>(p.rgb[i + 2])};
}

bool Near(const std::array<int, 3>& a, const std::array<int, 3>& b, int tolerance = 12) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(a[i] - b[i]) > tolerance) return false;
  return true;
}

constexpr std::array<int, 3> kWhite{255, 255, 255}, kRed{255, 0, 0}, kBlue{0, 0, 255}, kCyan{0, 255, 255};

// Red to blue along x from 100 to 300.
const char* kRedToBlue = "/FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1";

std::string Axial(const std::string& coords, const std::string& extend, const std::string& space = "/DeviceRGB",
                  const std::string& function = kRedToBlue) {
  return "<< /ShadingType 2 /ColorSpace " + space + " /Coords [" + coords + "] /Extend [" + extend +
         "] /Function << " + function + " >> >>";
}

// A page of one resource view, opened.
struct OnePage {
  explicit OnePage(const std::string& content, const std::string& resources) {
    PdfBuilder b;
    b.AddPage(content, resources);
    pdf = std::make_unique<OpenedPdf>(b.Build());
  }
  TgtPDPage& Page() { return *pdf->doc->GetPage(1); }
  TgtPDResource* Resources() { return Page().Resource(); }
  std::unique_ptr<OpenedPdf> pdf;
};

// ---- readers and factories ---------------------------------------------------------------

TEST(PdfPattern, FactoriesAndReaders) {
  PdfBuilder b;
  const int32_t mesh = b.AddStream("/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8", "");
  b.AddPage("", "/Pattern << /P2 << /PatternType 2 /Matrix [2 0 0 2 10 10] /Shading " +
                    Axial("0 0 1 0", "false false") +
                    " >> /T << /PatternType 1 /PaintType 2 /BBox [0 0 10 10] /XStep 12 /YStep 8.5 >> "
                    "/NoType << /Shading << /ShadingType 2 >> >> /Bad << /PatternType 3 >> >> "
                    "/Shading << /S8 << /ShadingType 8 >> /SNone << /Coords [0 0 1 1] >> /Mesh " +
                    std::to_string(mesh) +
                    " 0 R /Plain << /ShadingType 3 /Coords [1 2 3 4 5 6] >> "
                    "/Long << /ShadingType 2 /Coords [0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 "
                    "23 24 25 26 27 28 29 30 31 32 33 34 35 36 37 38 39] /Domain [2 5] /Extend [true /x] >> >>");
  OpenedPdf pdf(b.Build());
  TgtPDResource* r = pdf.doc->GetPage(1)->Resource();
  ASSERT_NE(r, nullptr);

  auto* p2 = AsShadingPattern(r->LookUpPattern("P2", ptTiling));
  ASSERT_NE(p2, nullptr);
  EXPECT_NE(dynamic_cast<TgtPDShadingPatternAxial*>(p2), nullptr);
  EXPECT_EQ(p2->Tag(), "P2");
  EXPECT_EQ(p2->GetMatrix()->M11(), 2);
  EXPECT_EQ(p2->GetMatrix()->Dy(), 10);
  EXPECT_EQ(p2->GetDomain()[0], 0);
  EXPECT_EQ(p2->GetDomain()[1], 1);
  EXPECT_EQ(p2->GetExtend(), (std::vector<bool>{false, false}));

  auto* t = dynamic_cast<TgtPDTilingPattern*>(r->LookUpPattern("T", ptTiling));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetCellXSpacing(), 12);
  EXPECT_EQ(t->GetCellYSpacing(), 8.5);
  EXPECT_EQ(t->GetPaintType(), 2);
  ASSERT_NE(t->GetBBox(), nullptr);
  EXPECT_EQ(t->GetBBox()->Right(), 10);
  EXPECT_TRUE(t->GetMatrix()->IsIdentity());

  for (const char* none : {"NoType", "Bad", "S8", "SNone", "Mesh", "Missing"})
    EXPECT_EQ(r->LookUpPattern(none, ptShading), nullptr) << none;

  auto* radial = AsShadingPattern(r->LookUpPattern("Plain", ptShading));
  ASSERT_NE(radial, nullptr);
  EXPECT_NE(dynamic_cast<TgtPDShadingPatternRadial*>(radial), nullptr);
  EXPECT_EQ(radial->GetFunction(), nullptr);
  EXPECT_EQ(radial->GetCoords()[5], 6);

  auto* longer = AsShadingPattern(r->LookUpPattern("Long", ptShading));
  ASSERT_NE(longer, nullptr);
  EXPECT_EQ(longer->GetCoords()[31], 31);  // 32 kept of 40
  EXPECT_EQ(longer->GetDomain()[1], 5);
  EXPECT_EQ(longer->GetExtend(), (std::vector<bool>{true, false}));
}

TEST(PdfPattern, StepsAndMatrixDefaults) {
  OnePage page("", "/Pattern << /T << /PatternType 1 /PaintType 1 /BBox [0 0 10 10] /YStep (x) >> >>");
  auto* t = dynamic_cast<TgtPDTilingPattern*>(page.Resources()->LookUpPattern("T", ptTiling));
  ASSERT_NE(t, nullptr);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(t->GetCellXSpacing(), -1);
    EXPECT_EQ(t->GetCellYSpacing(), -1);
  }
  PdfBuilder b;
  const int32_t m = b.Add("[1 0 0 1 0 /x]");
  b.AddPage("");
  OpenedPdf pdf(b.Build());
  TgtPDBaseObject* array = pdf.doc->BaseDoc()->GetObject(m);
  ASSERT_NE(array, nullptr);
  const auto matrix = TgtPDPattern::ReadMatrixfromArray(array);
  EXPECT_EQ(matrix->Dy(), 0);
  EXPECT_EQ(matrix->M22(), 1);
}

// ---- samples on the device ----------------------------------------------------------------

class PatternDevice : public ::testing::Test {
 protected:
  PatternDevice() : box{0, 0, 612, 792}, state(72, 72, 0, &box), device(&out, true, false, false) {
    device.StartPage(1, state);
  }
  ~PatternDevice() override { device.EndPage(); }
  std::array<double, 4> box;
  TgtPDState state;
  rtl::MemoryStream out;
  TgtPDImageDevice device;
};

TEST_F(PatternDevice, AxialSamplesOnePerUnitAndRadialRings) {
  OnePage page("", "/Shading << /A " + Axial("0 0 100 0", "false false") +
                       " /R << /ShadingType 3 /ColorSpace /DeviceGray /Coords [100 100 0 100 100 3] "
                       "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >> "
                       "/Far " + Axial("0 0 1000000000 1", "true true") +
                       " /Big << /ShadingType 3 /ColorSpace /DeviceGray /Coords [300 300 0 300 300 1000000000] "
                       "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> /Extend [true true] >> "
                       ">>");
  auto* a = AsShadingPattern(page.Resources()->LookUpPattern("A", ptShading));
  ASSERT_NE(a, nullptr);
  device.ProcessShadingPattern(state, a, *state.CTM(), false);
  // The page starts at the axis: 101 samples t = 0, 0.01 ... 1.
  const std::vector<double>& t = a->GetParametricVariables();
  ASSERT_EQ(t.size(), 101u);
  EXPECT_NEAR(t[1], 0.01, 1e-12);
  EXPECT_NEAR(t[100], 1, 1e-12);
  EXPECT_TRUE(a->ColorsAssigned());

  auto* r = dynamic_cast<TgtPDShadingPatternRadial*>(page.Resources()->LookUpPattern("R", ptShading));
  ASSERT_NE(r, nullptr);
  device.ProcessShadingPattern(state, r, *state.CTM(), false);
  EXPECT_EQ(r->CentersOfCircles().size(), 11u);

  // Huge axes and radii are sampled only where the page reaches.
  for (const char* name : {"Far", "Big"}) {
    auto* s = AsShadingPattern(page.Resources()->LookUpPattern(name, ptShading));
    ASSERT_NE(s, nullptr);
    device.ProcessShadingPattern(state, s, *state.CTM(), false);
    EXPECT_LE(s->GetParametricVariables().size(), 5000u) << name;
    EXPECT_TRUE(s->ColorsAssigned()) << name;
  }
  EXPECT_EQ(TgtPDImageDevice::GetParametricForTheCurrentPoint(-5, 0, 0, 0, 10, 0, 0, 1, {true, false}), 0);
  EXPECT_EQ(TgtPDImageDevice::GetParametricForTheCurrentPoint(-5, 0, 0, 0, 10, 0, 0, 1, {false, false}), -0.5);
  EXPECT_EQ(TgtPDImageDevice::GetParametricForTheCurrentPoint(20, 3, 0, 0, 10, 0, 0, 1, {false, true}), 1);
}

// An extended radial "sh" under a small clip: only the rings that can cross
// the clip reach the recording (a few hundred rather than one per 0.3 px
// out to the page's far corner), and the clip still gets its colours,
// nothing beyond.
TEST(PdfShadingRadial, RingsAreDrawnOnlyWhereTheClipLets) {
  const struct {
    const char* clip;
    double inX, inY, outX, outY;
    std::array<int, 3> inside;
  } cases[] = {{"100 100 20 20 re", 115, 110, 140, 110, {128, 0, 128}},  // radius 5: halfway red to blue
               {"400 400 20 20 re", 410, 410, 380, 410, kBlue}};          // far out on the extension
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clip);
    OnePage page(std::string("q ") + c.clip + " W n /R sh Q",
                 "/Shading << /R << /ShadingType 3 /ColorSpace /DeviceRGB /Coords [110 110 0 110 110 10] "
                 "/Function << " + std::string(kRedToBlue) + " >> /Extend [true true] >> >>");
    rtl::MemoryStream out;
    TgtPDImageDevice device(&out, true, false, false);
    const Ppm p = Render(device, out, page.Page(), 150);
    EXPECT_LT(out.Bytes().size(), 150000u);
    const std::array<int, 3> in = At(p, c.inX, c.inY);
    EXPECT_TRUE(Near(in, c.inside, 40)) << in[0] << "," << in[1] << "," << in[2];
    EXPECT_TRUE(Near(At(p, c.outX, c.outY), kWhite));
  }
}

// A ring covers the band a one-unit pen would: one unit of ink where it
// crosses a row through its centre, twice over for a ring with a hole, and a
// dot (not nothing) for a ring narrower than the pen. Rings of one colour
// together cover their whole span: a disc from radius 0, a wide band (with
// its hole) from 20.
TEST(PdfShadingRadial, RingsCoverWhatTheirPenWould) {
  const struct {
    const char *r0, *r1;
    double lo, hi;
  } cases[] = {{"40", "40", 1.7, 2.3},   {"7.5", "7.5", 1.7, 2.3}, {"0.25", "0.25", 0.5, 2.0},
               {"0", "40", 80.5, 81.5}, {"20", "40", 41.5, 42.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.r0) + " to " + c.r1);
    OnePage page("/R sh", std::string("/Shading << /R << /ShadingType 3 /ColorSpace /DeviceGray /Coords [100 100 ") +
                              c.r0 + " 100 100 " + c.r1 +
                              "] /Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0] /N 1 >> >> >>");
    rtl::MemoryStream out;
    TgtPDImageDevice device(&out, true, false, false);
    const Ppm p = Render(device, out, page.Page(), 72);
    double ink = 0;
    const size_t row = static_cast<size_t>(792 - 100) * p.width;
    for (int x = 40; x <= 160; ++x) ink += (255 - static_cast<unsigned char>(p.rgb[(row + x) * 3])) / 255.0;
    EXPECT_GE(ink, c.lo);
    EXPECT_LE(ink, c.hi);
  }
}

// A tiling pattern's cell: a texture at 300/72 when the steps equal the box,
// one image per cell otherwise.
TEST(PdfPatternTiling, TextureOrCellsAt72Dpi) {
  const struct {
    const char* steps;
    bool texture;
    int cell;
  } cases[] = {{"/XStep 10 /YStep 10", true, 42}, {"/XStep 12 /YStep 10", false, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    PdfBuilder b;
    const int32_t cell = b.AddStream(
        std::string("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] ") + c.steps,
        "1 0 0 rg 0 0 5 5 re f");
    b.AddPage("/Pattern cs /P scn 0 0 100 100 re f", "/Pattern << /P " + std::to_string(cell) + " 0 R >>");
    OpenedPdf pdf(b.Build());
    rtl::MemoryStream out;
    TgtPDImageDevice device(&out, true, false, false);
    // Held: the pattern view is read after the display.
    const TgtPageHold hold(pdf.doc->GetPage(1));
    const Ppm p = Render(device, out, *pdf.doc->GetPage(1), 72);
    auto* pattern = dynamic_cast<TgtPDTilingPattern*>(pdf.doc->GetPage(1)->Resource()->LookUpPattern("P", ptTiling));
    ASSERT_NE(pattern, nullptr);
    ASSERT_NE(pattern->ProcessedBMTileStream(), nullptr);
    EXPECT_EQ(pattern->ProcessedBMTileStream()->GetWidth(), c.cell);
    EXPECT_EQ(pattern->ProcessedBMTileStream()->GetHeight(), c.cell);
    EXPECT_EQ(device.LastTilingWasTexture(), c.texture);
    EXPECT_TRUE(Near(At(p, 2, 2, 72), kRed));
    EXPECT_TRUE(Near(At(p, 7, 7, 72), kWhite));
  }
}

// Steps of 20 under a box of 100: every point of the fill lies in 25 cells.
// The cells are composed before they reach the recording, which then holds
// about the area's pixels once rather than 25 times over, and the squares
// still land every 20 units, inside the path only.
TEST(PdfPatternTiling, OverlappingCellsReachTheRecordingOnce) {
  PdfBuilder b;
  const int32_t cell = b.AddStream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 100 100] /XStep 20 /YStep 20",
                                   "1 0 0 rg 0 0 5 5 re f");
  b.AddPage("/Pattern cs /P scn 0 0 200 200 re f", "/Pattern << /P " + std::to_string(cell) + " 0 R >>");
  OpenedPdf pdf(b.Build());
  rtl::MemoryStream out;
  TgtPDImageDevice device(&out, true, false, false);
  const Ppm p = Render(device, out, *pdf.doc->GetPage(1), 150);
  EXPECT_FALSE(device.LastTilingWasTexture());
  EXPECT_GT(device.LastTilingCells(), 200);
  // The 417 x 417-pixel area as ARGB, with room for the records around it.
  EXPECT_LT(out.Bytes().size(), 417u * 417u * 4u + 100000u);
  for (double x : {2.0, 42.0, 182.0})
    for (double y : {2.0, 102.0, 182.0}) EXPECT_TRUE(Near(At(p, x, y), kRed)) << x << "," << y;
  EXPECT_TRUE(Near(At(p, 12, 12), kWhite));
  EXPECT_TRUE(Near(At(p, 202, 202), kWhite));
}

// A box of a million units that the pattern matrix shrinks to 8.128 pt (as
// some chart exports write their hatching): pattern space then runs beyond
// what a recording may carry, and the cell is sized by the page, not by its
// units. Both the texture and the cell-by-cell way.
TEST(PdfPatternTiling, AHugeBoxShrunkByItsMatrix) {
  const struct {
    const char* steps;
    bool texture;
    double blue, white;  // x = y of a blue and of a white point
  } cases[] = {{"/XStep 1016000 /YStep 1016000", true, 100 + 8.128 * 20 + 2, 100 + 8.128 * 20 + 6},
               {"/XStep 2032000 /YStep 2032000", false, 100 + 16.256 * 10 + 2, 100 + 16.256 * 10 + 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    PdfBuilder b;
    const int32_t cell = b.AddStream(std::string("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 1016000 "
                                                 "1016000] /Matrix [0.000008 0 0 0.000008 100 100] ") +
                                         c.steps,
                                     "0 0 1 rg 0 0 508000 508000 re f");
    b.AddPage("/Pattern cs /P scn 0 0 400 400 re f", "/Pattern << /P " + std::to_string(cell) + " 0 R >>");
    OpenedPdf pdf(b.Build());
    rtl::MemoryStream out;
    TgtPDImageDevice device(&out, true, false, false);
    // Held: the pattern view is read after the display.
    const TgtPageHold hold(pdf.doc->GetPage(1));
    const Ppm p = Render(device, out, *pdf.doc->GetPage(1), 150);
    auto* pattern = dynamic_cast<TgtPDTilingPattern*>(pdf.doc->GetPage(1)->Resource()->LookUpPattern("P", ptTiling));
    ASSERT_NE(pattern, nullptr);
    ASSERT_NE(pattern->ProcessedBMTileStream(), nullptr);
    // 300 or 150 pixels per inch of the page: 34 pixels for 8.128 pt.
    EXPECT_LE(pattern->ProcessedBMTileStream()->GetWidth(), 34);
    EXPECT_EQ(device.LastTilingWasTexture(), c.texture);
    EXPECT_TRUE(Near(At(p, 102, 102), kBlue));
    EXPECT_TRUE(Near(At(p, c.blue, c.blue), kBlue));
    EXPECT_TRUE(Near(At(p, c.white, c.white), kWhite));
    EXPECT_TRUE(Near(At(p, 500, 500), kWhite));
  }
}

// Where the cell's ink lies in its box, and whether it fits one period of
// the grid, chooses how the cells are painted: one repeated image from the
// ink's corner, the ink cell by cell, or (a few cells) the cell's content
// itself, clipped to the box. Each way must put the marks where the cells
// do, and no cell image reaches the recording of a cell drawn as content.
TEST(PdfPatternTiling, CellsLandWhereTheirInkIs) {
  const struct {
    const char* name;
    const char* entries;  // BBox and steps
    const char* cell;
    const char* page;
    std::array<int, 3> colour;
    std::vector<std::array<double, 2>> painted, blank;
    bool bitmap;  // a cell bitmap is drawn
  } cases[] = {
      {"ink in one period, off the box's corner", "/BBox [0 0 100 100] /XStep 20 /YStep 20", "1 0 0 rg 43 43 5 5 re f",
       "/Pattern cs /P scn 0 0 200 200 re f", kRed, {{5, 5}, {65, 125}, {185, 185}}, {{12, 12}, {5, 15}, {15, 5}, {205, 5}},
       true},
      {"ink wider than a step", "/BBox [0 0 100 100] /XStep 20 /YStep 20", "1 0 0 rg 0 0 30 5 re f",
       "/Pattern cs /P scn 0 0 200 200 re f", kRed, {{12, 2}, {190, 22}, {3, 183}}, {{12, 12}, {100, 30}, {190, 8}},
       true},
      {"one cell, its content beyond the box", "/BBox [0 0 50 50] /XStep 1000 /YStep 1000", "1 0 0 rg 0 0 80 80 re f",
       "/Pattern cs /P scn 0 0 200 200 re f", kRed, {{25, 25}, {48, 48}}, {{55, 55}, {25, 60}, {60, 25}}, false},
      {"uncoloured, a few cells", "/BBox [0 0 50 50] /XStep 100 /YStep 100", "0 0 30 30 re f",
       "/CS cs 0 0 1 /P scn 0 0 200 200 re f", kBlue, {{15, 15}, {115, 115}, {15, 115}},
       {{40, 40}, {140, 15}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PdfBuilder b;
    const bool uncoloured = std::string(c.page).find("/CS") != std::string::npos;
    const int32_t cell = b.AddStream(std::string("/PatternType 1 /TilingType 1 /PaintType ") + (uncoloured ? "2 " : "1 ") +
                                         c.entries,
                                     c.cell);
    b.AddPage(c.page, "/Pattern << /P " + std::to_string(cell) + " 0 R >> /ColorSpace << /CS [/Pattern /DeviceRGB] >>");
    OpenedPdf pdf(b.Build());
    rtl::MemoryStream out;
    TgtPDImageDevice device(&out, true, false, false);
    // Held: the pattern view is read after the display.
    const TgtPageHold hold(pdf.doc->GetPage(1));
    const Ppm p = Render(device, out, *pdf.doc->GetPage(1), 150);
    for (const auto& at : c.painted) EXPECT_TRUE(Near(At(p, at[0], at[1]), c.colour)) << at[0] << "," << at[1];
    for (const auto& at : c.blank) EXPECT_TRUE(Near(At(p, at[0], at[1]), kWhite)) << at[0] << "," << at[1];
    auto* pattern = dynamic_cast<TgtPDTilingPattern*>(pdf.doc->GetPage(1)->Resource()->LookUpPattern("P", ptTiling));
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(pattern->ProcessedBMTileStream() != nullptr, c.bitmap);
    // A 50-unit cell at 150 dpi would carry 43 kB of pixels.
    if (!c.bitmap) EXPECT_LT(out.Bytes().size(), 20000u);
  }
}

// Glyphs shown in a clipping render mode and filled with a pattern whose
// cells are drawn as their content: a text object inside the cell must not
// drop the glyphs gathered for the page's clip.
TEST(PdfPatternTiling, CellTextKeepsThePagesGlyphClip) {
  PdfBuilder b;
  const int32_t cell = b.AddStream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 200 200] /XStep 1000 /YStep 1000",
                                   "BT ET 1 0 0 rg 0 0 200 200 re f");
  b.AddPage("BT /F 100 Tf 4 Tr /Pattern cs /P scn 10 10 Td (II) Tj ET 0 0 1 rg 0 0 612 792 re f",
            "/Pattern << /P " + std::to_string(cell) +
                " 0 R >> /Font << /F << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>");
  OpenedPdf pdf(b.Build());
  rtl::MemoryStream out;
  TgtPDImageDevice device(&out, true, false, false);
  const Ppm p = Render(device, out, *pdf.doc->GetPage(1), 150);
  EXPECT_TRUE(Near(At(p, 24, 50), kBlue));
  EXPECT_TRUE(Near(At(p, 52, 50), kBlue));
  EXPECT_TRUE(Near(At(p, 300, 300), kWhite));
}

// ---- pixels ----------------------------------------------------------------------------------

// Full cyan as the CMYK space converts it.
std::array<int, 3> CmykCyan() {
  TgtPDDeviceCMYKColorSpace cs;
  TgtColor c;
  c.Comps[0] = kColorOne;
  TgtRGB rgb;
  cs.GetRGB(c, rgb);
  auto byte = [](TgtColorComp v) { return static_cast<int>(std::lround(static_cast<double>(v) * 255 / 65536)); };
  return {byte(rgb.R), byte(rgb.G), byte(rgb.B)};
}

TEST(PdfPatternPixels, AxialExtendsAndColourSpaces) {
  const std::array<int, 3> cmykCyan = CmykCyan();
  const struct {
    const char* name;
    std::string shading;
    std::array<int, 3> before, start, after;
  } cases[] = {
      {"no extend", Axial("100 0 300 0", "false false"), kWhite, kRed, kWhite},
      {"extend both", Axial("100 0 300 0", "true true"), kRed, kRed, kBlue},
      {"extend start", Axial("100 0 300 0", "true false"), kRed, kRed, kWhite},
      {"extend end", Axial("100 0 300 0", "false true"), kWhite, kRed, kBlue},
      // Four outputs in DeviceCMYK: cyan, not red.
      {"cmyk", Axial("100 0 300 0", "true true", "/DeviceCMYK", "/FunctionType 2 /Domain [0 1] /C0 [1 0 0 0] /C1 [1 0 0 0] /N 1"),
       cmykCyan, cmykCyan, cmykCyan},
      {"separation", Axial("100 0 300 0", "true true",
                           "[/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0 0 1] /N 1 >>]",
                           "/FunctionType 2 /Domain [0 1] /C0 [1] /C1 [1] /N 1"),
       kBlue, kBlue, kBlue},
      {"function array", Axial("100 0 300 0", "true true", "/DeviceRGB",
                               "/FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0] /N 1 >> << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [1] /N 1 >> << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [1] /N 1"),
       kCyan, kCyan, kCyan},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string shading = c.shading;
    if (std::string(c.name) == "function array") {
      const size_t at = shading.find("/Function << ");
      shading.replace(at, 13, "/Function [<< ");
      shading.replace(shading.rfind(">> >>"), 5, ">>] >>");
    }
    OnePage page("q 0 400 612 100 re W n /S sh Q 0 0 1 rg", "/Shading << /S " + shading + " >>");
    rtl::MemoryStream out;
    TgtPDImageDevice device(&out, true, false, false);
    const Ppm p = Render(device, out, page.Page(), 150);
    EXPECT_TRUE(Near(At(p, 50, 450), c.before)) << At(p, 50, 450)[0] << "," << At(p, 50, 450)[2];
    EXPECT_TRUE(Near(At(p, 102, 450), c.start, 20));
    EXPECT_TRUE(Near(At(p, 400, 450), c.after));
    EXPECT_TRUE(Near(At(p, 200, 300), kWhite));  // outside the clip
  }
}

// ---- made pages against the peers -------------------------------------------------------------

struct MadePage {
  const char* name;
  std::string content, resources;
};

std::vector<MadePage> MadePages(PdfBuilder& b) {
  const std::string gray = "/FunctionType 2 /Domain [0 1] /C0 [0.9] /C1 [0.1] /N 1";
  const int32_t coloured = b.AddStream(
      "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] /XStep 20 /YStep 20 /Matrix [0.7071 0.7071 "
      "-0.7071 0.7071 0 0]",
      "1 0 0 rg 0 0 10 10 re f 0 0 1 rg 10 10 10 10 re f");
  const int32_t uncoloured = b.AddStream(
      "/PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 12 12] /XStep 30 /YStep 24 /Matrix [0.866 0.5 -0.5 "
      "0.866 0 0]",
      "0 0 12 12 re f");
  const int32_t inner = b.AddStream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 4 4] /XStep 4 /YStep 4",
                                    "0 0.6 0 rg 0 0 2 2 re f");
  const int32_t outer = b.AddStream(
      "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 40 40] /XStep 50 /YStep 50 /Resources << /Pattern << "
      "/In " + std::to_string(inner) + " 0 R >> >>",
      "/Pattern cs /In scn 0 0 40 40 re f");
  const std::string star = "306 700 m 350 560 l 500 560 l 380 470 l 430 330 l 306 420 l 182 330 l 232 470 l 112 560 l "
                           "262 560 l h f";
  const std::string radialFunction = "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 1 0] /C1 [0 0.4 0] /N 1 >>";
  std::vector<MadePage> pages;
  // The four Extend pairs, one quadrant each.
  std::string quadrants, shadings;
  const char* extends[] = {"false false", "true true", "true false", "false true"};
  for (int i = 0; i < 4; ++i) {
    const int x = 40 + (i % 2) * 290, y = 60 + (i / 2) * 370;
    quadrants += "q " + std::to_string(x) + " " + std::to_string(y) + " 250 330 re W n /S" + std::to_string(i) +
                 " sh Q ";
    shadings += "/S" + std::to_string(i) + " " +
                Axial(std::to_string(x + 80) + " " + std::to_string(y + 60) + " " + std::to_string(x + 180) + " " +
                          std::to_string(y + 260),
                      extends[i], "/DeviceGray", gray) +
                " ";
  }
  pages.push_back({"axial sh for each Extend pair", quadrants, "/Shading << " + shadings + ">>"});
  pages.push_back({"axial pattern star, radial sh with two circles and with one inside the other",
                   "/Pattern cs /P scn " + star +
                       " q 0 0 306 300 re W n /R1 sh Q q 306 0 306 300 re W n /R2 sh Q",
                   "/Pattern << /P << /PatternType 2 /Matrix [1 0 0 1 20 0] /Shading " +
                       Axial("100 400 500 400", "true true") +
                       " >> >> /Shading << /R1 << /ShadingType 3 /ColorSpace /DeviceRGB /Coords [100 150 20 200 "
                       "160 90] " + radialFunction +
                       " >> /R2 << /ShadingType 3 /ColorSpace /DeviceRGB /Coords [450 150 10 460 160 120] " +
                       radialFunction + " /Extend [true true] >> >>"});
  // Rings that grow outward without end: circles touching inside (every
  // ring passes through one point, reaching the page at any size) and one
  // circle round the other, both ends extended.
  pages.push_back({"radial sh whose extended rings grow without end",
                   "q 0 0 612 400 re W n /T sh Q q 0 400 612 392 re W n /N sh Q",
                   "/Shading << /T << /ShadingType 3 /ColorSpace /DeviceRGB /Coords [306 200 0 316 200 10] " +
                       radialFunction + " /Extend [true true] >> /N << /ShadingType 3 /ColorSpace /DeviceRGB "
                       "/Coords [306 600 5 320 604 20] " + radialFunction + " /Extend [true true] >> >>"});
  pages.push_back({"coloured and uncoloured tiling with rotated matrices, a pattern inside another's cell",
                   "/Pattern cs /P scn 40 420 250 330 re f /C cs 0.2 0.5 0.9 /U scn 320 420 250 330 re f "
                   "/Pattern cs /O scn 40 60 530 330 re f",
                   "/ColorSpace << /C [/Pattern /DeviceRGB] >> /Pattern << /P " + std::to_string(coloured) +
                       " 0 R /U " + std::to_string(uncoloured) + " 0 R /O " + std::to_string(outer) + " 0 R >>"});
  return pages;
}

TEST(PdfPatternMadePages, MeetClassBAgainstThePeers) {
  if (testsupport::RunTool("timeout 20 mutool -v") != 0 || testsupport::RunTool("timeout 20 pdftoppm -v") != 0)
    GTEST_SKIP() << "no peers";
  PdfBuilder b;
  const std::vector<MadePage> pages = MadePages(b);
  for (const MadePage& p : pages) b.AddPage(p.content, p.resources);
  const auto file = testsupport::MakeTempDir("patterns") / "patterns.pdf";
  b.Save(file);
  OpenedPdf pdf(b.Build());
  for (size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(pages[i].name);
    const int n = static_cast<int>(i + 1);
    const testsupport::PageComparison c = testsupport::ComparePage(*pdf.doc->GetPage(n), file, n, 150);
    ASSERT_TRUE(c.peersRendered);
    EXPECT_EQ(c.error, "");
    EXPECT_TRUE(testsupport::MeetsBar(c, testsupport::PageClass::B))
        << "P.S " << c.P.S << " P.W " << c.P.W << " O.S " << c.O.S << " O.W " << c.O.W;
  }
}

// ---- hostile patterns -------------------------------------------------------------------------

TEST(PdfPatternHostile, FinishAndDrawTheRestOfThePage) {
  const std::string fill = "/Pattern cs /P scn 0 0 612 792 re f";
  auto tiling = [](const std::string& entries, const std::string& content = "0 0 1 rg 0 0 5 5 re f") {
    return std::make_pair("/PatternType 1 /PaintType 1 /TilingType 1 " + entries, content);
  };
  const struct {
    const char* name;
    std::pair<std::string, std::string> pattern;  // a tiling pattern, when entries are given
    std::string shading;                          // else a shading for "sh"
  } cases[] = {
      {"XStep 0", tiling("/BBox [0 0 10 10] /XStep 0 /YStep 10"), ""},
      {"XStep negative", tiling("/BBox [0 0 10 10] /XStep -10 /YStep 10"), ""},
      {"XStep absent", tiling("/BBox [0 0 10 10] /YStep 10"), ""},
      {"a huge box", tiling("/BBox [0 0 10000000 10000000] /XStep 10000000 /YStep 10000000"), ""},
      {"XStep 0.01 over the page", tiling("/BBox [0 0 10 10] /XStep 0.01 /YStep 0.01"), ""},
      {"a cell that fills with its own pattern", tiling("/BBox [0 0 10 10] /XStep 10 /YStep 10", "/Pattern cs /P scn 0 0 10 10 re f"), ""},
      {"a few cells drawn as content that fill with their own pattern",
       tiling("/BBox [0 0 10 10] /XStep 200 /YStep 200", "/Pattern cs /P scn 0 0 10 10 re f"), ""},
      {"an axis to 1e9", {}, Axial("0 0 1000000000 1", "true true")},
      {"a radius of 1e9",
       {},
       "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [300 300 0 300 300 1000000000] /Extend [true true] "
       "/Function << " + std::string(kRedToBlue) + " >> >>"},
      {"Coords of 40 numbers",
       {},
       Axial("100 0 300 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 "
             "33 34 35 36",
             "true true")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PdfBuilder b;
    std::string content, resources;
    if (!c.pattern.first.empty()) {
      const int32_t p = b.NextNumber();
      b.AddStream(c.pattern.first + " /Resources << /Pattern << /P " + std::to_string(p) + " 0 R >> >>",
                  c.pattern.second);
      content = "q 0 0 300 792 re W n " + fill + " Q";
      resources = "/Pattern << /P " + std::to_string(p) + " 0 R >>";
    } else {
      content = "q 0 0 300 792 re W n /S sh Q";
      resources = "/Shading << /S " + c.shading + " >>";
    }
    b.AddPage("1 0 0 rg 400 20 60 60 re f " + content + " 1 0 0 rg 400 700 60 60 re f", resources);
    OpenedPdf pdf(b.Build());
    rtl::MemoryStream out;
    TgtPDImageDevice device(&out, true, false, false);
    const Ppm p = Render(device, out, *pdf.doc->GetPage(1), 150);
    EXPECT_TRUE(Near(At(p, 430, 50), kRed));
    EXPECT_TRUE(Near(At(p, 430, 730), kRed));
  }
}

}  // namespace
