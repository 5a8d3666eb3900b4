// The render device's images, form XObjects and soft masks: made pages
// judged against mutool and pdftoppm at 150 dpi, the composition of soft
// masks pixel by pixel, and hostile images, masks and forms.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "pdf/content/image_device.h"
#include "pdf/content/render_cache.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/page.h"
#include "platform/raster/bitmap.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/support/page_render.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/render_harness.h"
#include "tests/support/test_support.h"

namespace {

using namespace pdf;
using testsupport::OpenedPdf;
using testsupport::PdfBuilder;
using testsupport::Ppm;

std::string Str(int32_t n) { return std::to_string(n) + " 0 R"; }

// A disc of radius r around (cx, cy) as a path.
std::string Disc(double cx, double cy, double r) {
  const double k = 0.5523 * r;
  auto p = [](double x, double y) { return std::to_string(x) + " " + std::to_string(y) + " "; };
  return p(cx + r, cy) + "m " + p(cx + r, cy + k) + p(cx + k, cy + r) + p(cx, cy + r) + "c " + p(cx - k, cy + r) +
         p(cx - r, cy + k) + p(cx - r, cy) + "c " + p(cx - r, cy - k) + p(cx - k, cy - r) + p(cx, cy - r) + "c " +
         p(cx + k, cy - r) + p(cx + r, cy - k) + p(cx + r, cy) + "c h ";
}

int32_t RgbImage(PdfBuilder& b, int w, int h, const std::string& pixels, const std::string& extra = "") {
  return b.AddStream("/Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " + std::to_string(h) +
                         " /ColorSpace /DeviceRGB /BitsPerComponent 8 " + extra,
                     pixels);
}

// A square JPEG of one opaque red.
std::string RedJpeg(int side) {
  raster::Bitmap bitmap(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) bitmap.SetPixel(x, y, raster::Color(255, 255, 0, 0));
  rtl::MemoryStream jpeg;
  bitmap.Save(jpeg, "image/jpeg");
  return jpeg.Bytes();
}

int32_t GrayImage(PdfBuilder& b, int w, int h, const std::string& pixels, const std::string& extra = "") {
  return b.AddStream("/Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " + std::to_string(h) +
                         " /ColorSpace /DeviceGray /BitsPerComponent 8 " + extra,
                     pixels);
}

// A transparency group over the content, on the whole page.
int32_t Group(PdfBuilder& b, const std::string& content, const std::string& bbox = "0 0 612 792") {
  return b.AddForm(content, "", "/BBox [" + bbox + "] /Group << /S /Transparency /CS /DeviceRGB >>");
}

std::string SoftMask(int32_t group, const char* type = "Luminosity", const std::string& more = "") {
  return "<< /Type /Mask /S /" + std::string(type) + " /G " + Str(group) + " " + more + " >>";
}

// The page's picture at 150 dpi through the device, with its counts.
struct Drawn {
  Ppm picture;
  int32_t images = 0, viaBitmap = 0;
  size_t pending = 0;
  size_t recordingBytes = 0;
};

Drawn Render(TgtPDPage& page) {
  rtl::MemoryStream out;
  TgtPDImageDevice device(&out, true, false, false);
  page.Display(&device, 150, 150, 0, true, true, false, false);
  testsupport::PageRecording rec;
  rec.emf = out.Bytes();
  rec.width = 1275;
  rec.height = 1650;
  Drawn d;
  d.picture = testsupport::PlayRecording(rec);
  d.images = device.ImagesDrawn();
  d.viaBitmap = device.BitmapImagesDrawn();
  d.pending = device.PendingSoftMasks();
  d.recordingBytes = rec.emf.size();
  return d;
}

// The pixel under a user-space point of a 612 x 792 page at 150 dpi.
std::array<int, 3> At(const Ppm& p, double x, double y) {
  const size_t i = (static_cast<size_t>((792 - y) * 150 / 72) * p.width + static_cast<size_t>(x * 150 / 72)) * 3;
  return {static_cast<unsigned char>(p.rgb[i]), static_cast<unsigned char>(p.rgb[i + 1]),
          static_cast<unsigned char>(p.rgb[i + 2])};
}

void ExpectNear(const std::array<int, 3>& got, const std::array<int, 3>& want, int tolerance = 3) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], tolerance) << "channel " << c;
}

constexpr std::array<int, 3> kWhite{255, 255, 255}, kRed{255, 0, 0}, kBlue{0, 0, 255};

void ExpectClassA(const std::filesystem::path& file, int page, const std::string& name) {
  SCOPED_TRACE(name);
  const testsupport::PageComparison c = testsupport::ComparePage(file, page, 150);
  ASSERT_TRUE(c.peersRendered);
  EXPECT_EQ(c.error, "");
  EXPECT_TRUE(testsupport::MeetsBar(c, testsupport::PageClass::A))
      << "P.S " << c.P.S << " P.W " << c.P.W << " O.S " << c.O.S << " O.W " << c.O.W;
}

// ---- made pages against the peers --------------------------------------------------------

TEST(PdfImageDeviceImages, MadePagesMeetClassA) {
  PdfBuilder b;
  std::vector<std::string> names;
  auto page = [&](const char* name, const std::string& content, const std::string& resources) {
    names.push_back(name);
    b.AddPage(content, resources);
  };
  const int32_t red = RgbImage(b, 1, 1, std::string("\xFF\x00\x00", 3));
  page("one pixel under 100 0 0 100 cm", "q 100 0 0 100 100 500 cm /I Do Q", "/XObject << /I " + Str(red) + " >>");
  page("2 x 2 grey inline image", "q 200 0 0 200 100 300 cm BI /W 2 /H 2 /CS /G /BPC 8 /F /AHx ID 20609FE0> EI Q",
       "");
  std::string checker;
  for (int row = 0; row < 8; ++row) checker += row % 2 ? '\x55' : '\xAA';
  const int32_t stencil = b.AddStream(
      "/Type /XObject /Subtype /Image /Width 8 /Height 8 /ImageMask true /BitsPerComponent 1", checker);
  page("stencil mask in the fill colour", "0 0.5 1 rg q 256 0 0 256 100 300 cm /M Do Q",
       "/XObject << /M " + Str(stencil) + " >>");
  const int32_t quad = RgbImage(b, 2, 2, std::string("\x00\x00\xFF\x00\xFF\x00\xFF\xFF\x00\x00\x00\x00", 12));
  page("image at /ca 0.5", "1 0 0 rg 100 100 300 300 re f /H gs q 200 0 0 200 200 200 cm /I Do Q",
       "/ExtGState << /H << /ca 0.5 >> >> /XObject << /I " + Str(quad) + " >>");
  std::string ramp;
  for (int i = 0; i < 4; ++i) ramp += static_cast<char>(i * 85);
  const int32_t alpha = GrayImage(b, 4, 1, ramp);
  const int32_t masked = RgbImage(b, 4, 1, std::string(12, '\0'), "/SMask " + Str(alpha));
  page("RGB image with an 8-bit /SMask", "0 1 0 rg 50 250 500 100 re f q 400 0 0 200 100 200 cm /I Do Q",
       "/XObject << /I " + Str(masked) + " >>");
  const int32_t wide = b.AddForm("0 0 1 rg -50 -50 400 400 re f", "", "/BBox [0 0 100 50]");
  page("form inside an outer clip smaller than its box", "1 0 0 1 200 400 cm 20 10 40 20 re W n /F Do",
       "/XObject << /F " + Str(wide) + " >>");
  const int32_t negative = b.AddForm("1 0 0 rg -50 -50 400 400 re f", "", "/BBox [-10 -10 100 50]");
  page("form with /BBox [-10 -10 100 50]", "q 1 0 0 1 200 400 cm /F Do Q", "/XObject << /F " + Str(negative) + " >>");
  const int32_t disc = Group(b, "1 g " + Disc(306, 396, 150) + "f");
  page("luminosity soft mask: a white disc on nothing", "/S gs 0 0 1 rg 100 150 400 500 re f",
       "/ExtGState << /S << /SMask " + SoftMask(disc) + " >> >>");
  page("alpha soft mask: a disc on nothing", "/S gs 0 0 1 rg 100 150 400 500 re f",
       "/ExtGState << /S << /SMask " + SoftMask(disc, "Alpha") + " >> >>");
  const auto file = testsupport::MakeTempDir("images") / "images.pdf";
  b.Save(file);
  for (size_t i = 0; i < names.size(); ++i) ExpectClassA(file, static_cast<int>(i + 1), names[i]);
}

TEST(PdfImageDeviceImages, JpegTwoThousandImageWithSoftMaskMeetsClassA) {
  const auto dir = testsupport::MakeTempDir("jpx");
  std::string ppm = "P6\n16 16\n255\n";
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ppm += {static_cast<char>(x * 16), static_cast<char>(y * 16), '\x80'};
  testsupport::WriteFile(dir / "rgb.ppm", ppm);
  if (testsupport::RunTool("timeout 60 opj_compress -n 2 -i '" + (dir / "rgb.ppm").string() + "' -o '" +
                           (dir / "rgb.jp2").string() + "' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no opj_compress";
  PdfBuilder b;
  std::string ramp;
  for (int i = 0; i < 256; ++i) ramp += static_cast<char>(i % 16 < 8 ? 0 : 255);
  const int32_t alpha = GrayImage(b, 16, 16, ramp);
  const int32_t jpx = b.AddStream("/Type /XObject /Subtype /Image /Width 16 /Height 16 /Filter /JPXDecode /SMask " +
                                      Str(alpha),
                                  testsupport::ReadFile(dir / "rgb.jp2"));
  b.AddPage("1 0 0 rg 50 300 500 200 re f q 400 0 0 400 100 200 cm /J Do Q", "/XObject << /J " + Str(jpx) + " >>");
  b.Save(dir / "jpx.pdf");
  ExpectClassA(dir / "jpx.pdf", 1, "JPEG 2000 with /SMask");
  OpenedPdf pdf(b.Build());
  const Drawn d = Render(*pdf.doc->GetPage(1));
  EXPECT_EQ(d.viaBitmap, 1);
  ExpectNear(At(d.picture, 150, 400), kRed);  // the transparent left half
}

// ---- routes and soft masks pixel by pixel -------------------------------------------------

TEST(PdfImageDeviceImages, JpegPassesThroughAndMaskedImagesTakeTheBitmapRoute) {
  PdfBuilder b;
  const int32_t dct = RgbImage(b, 8, 8, RedJpeg(8), "/Filter /DCTDecode");
  const int32_t stencil = b.AddStream(
      "/Type /XObject /Subtype /Image /Width 8 /Height 1 /ImageMask true /BitsPerComponent 1", std::string(1, '\0'));
  b.AddPage("q 100 0 0 100 100 100 cm /D Do Q 0 0 1 rg q 100 0 0 100 300 100 cm /M Do Q",
            "/XObject << /D " + Str(dct) + " /M " + Str(stencil) + " >>");
  OpenedPdf pdf(b.Build());
  const Drawn d = Render(*pdf.doc->GetPage(1));
  EXPECT_EQ(d.images, 2);
  EXPECT_EQ(d.viaBitmap, 1);
  ExpectNear(At(d.picture, 150, 150), kRed, 8);
  ExpectNear(At(d.picture, 350, 150), kBlue);
}

// The image objects outlive a rendering; a mask read in the first one must
// not keep that rendering's state.
TEST(PdfImageDeviceImages, AStencilMaskedImageDrawsAgainInALaterRendering) {
  PdfBuilder b;
  const int32_t stencil = b.AddStream(
      "/Type /XObject /Subtype /Image /Width 8 /Height 1 /ImageMask true /BitsPerComponent 1", std::string(1, '\0'));
  std::string red;
  for (int i = 0; i < 8; ++i) red += std::string("\xff\0\0", 3);
  const int32_t image = RgbImage(b, 8, 1, red, "/Mask " + Str(stencil));
  b.AddPage("0 0 1 rg q 100 0 0 100 100 100 cm /I Do Q", "/XObject << /I " + Str(image) + " >>");
  OpenedPdf pdf(b.Build());
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    const Drawn d = Render(*pdf.doc->GetPage(1));
    ExpectNear(At(d.picture, 150, 150), kRed, 8);
  }
}

TEST(PdfImageDeviceImages, SoftMasksComposeOnceAtTheNextGsOrQ) {
  // The group paints the left half black and the right half white.
  const std::string halves = "0 g 0 0 306 792 re f 1 g 306 0 306 792 re f";
  const struct {
    const char* name;
    std::string content;
    std::string mask;
    std::array<int, 3> left, right;
  } cases[] = {
      {"black hides, white shows", "/S gs 0 0 1 rg 0 0 612 792 re f", "", kWhite, kBlue},
      // The content's own opacity is applied once, not again at composing.
      {"opacity counts once", "/H gs 0 0 1 rg 0 0 612 792 re f", "", kWhite, {127, 127, 255}},
      // Outside the group's box the backdrop counts: black, so nothing.
      {"outside the box", "/S gs 0 0 1 rg 0 0 612 792 re f", "", kWhite, kBlue},
      // A white backdrop shows the content where the group paints nothing.
      {"a white /BC", "/S gs 0 0 1 rg 0 0 612 792 re f", "/BC [1]", kWhite, kBlue},
      // Q composes before the state goes back; later drawing is unmasked.
      {"Q composes", "q /S gs 0 0 1 rg 0 0 612 792 re f Q 1 0 0 rg 0 0 100 100 re f", "", kWhite, kBlue},
      // A new gs composes the first mask.
      {"gs composes", "/S gs 0 0 1 rg 0 0 612 792 re f /N gs 1 0 0 rg 0 0 100 100 re f", "", kWhite, kBlue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PdfBuilder b;
    const bool outside = std::string(c.name) == "outside the box";
    const bool white = !c.mask.empty();
    const int32_t group = Group(b, white ? "1 g 306 0 306 792 re f" : outside ? "1 g 0 0 612 792 re f" : halves,
                                outside ? "306 0 612 792" : "0 0 612 792");
    b.AddPage(c.content, "/ExtGState << /S << /SMask " + SoftMask(group, "Luminosity", c.mask) +
                             " >> /H << /ca 0.5 /SMask " + SoftMask(group) + " >> /N << /CA 1 >> >>");
    OpenedPdf pdf(b.Build());
    const Drawn d = Render(*pdf.doc->GetPage(1));
    ExpectNear(At(d.picture, 150, 400), white ? kBlue : c.left);
    ExpectNear(At(d.picture, 450, 400), c.right);
    if (c.content.find("1 0 0 rg") != std::string::npos) ExpectNear(At(d.picture, 50, 50), kRed);
    EXPECT_EQ(d.pending, 0u);
  }
}

// A mask is drawn and composed only where it can show: within the clip,
// and within the group's box where the backdrop hides. Where the backdrop
// shows, the content beyond the box stays, and the clip's part is placed
// where it belongs.
TEST(PdfImageDeviceImages, SoftMasksShowTheirContentWhereverTheyCan) {
  const struct {
    const char* name;
    std::string group, box, mask, content;
    std::array<int, 3> left, middle, right;  // at x = 150, 350 and 500
  } cases[] = {
      {"a box on the right", "1 g 0 0 612 792 re f", "306 0 612 792", "", "/S gs 0 0 1 rg 0 0 612 792 re f", kWhite,
       kBlue, kBlue},
      {"a white backdrop beyond the box", "0 g 0 0 612 792 re f", "306 0 612 792", "/BC [1]",
       "/S gs 0 0 1 rg 0 0 612 792 re f", kBlue, kWhite, kWhite},
      {"an alpha mask in a box", "0 g 0 0 612 792 re f", "306 0 612 792", "", "/A gs 0 0 1 rg 0 0 612 792 re f",
       kWhite, kBlue, kBlue},
      {"an outer clip", "1 g 0 0 612 792 re f", "0 0 612 792", "", "q 0 0 400 792 re W n /S gs 0 0 1 rg 0 0 612 792 re f Q",
       kBlue, kBlue, kWhite},
      {"a mask within a mask's content", "1 g 0 0 612 792 re f", "306 0 612 792", "",
       "q 0 0 400 792 re W n /W gs q /S gs 0 0 1 rg 0 0 612 792 re f Q Q", kWhite, kBlue, kWhite},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PdfBuilder b;
    const int32_t group = Group(b, c.group, c.box);
    const int32_t all = Group(b, "1 g 0 0 612 792 re f");
    b.AddPage(c.content, "/ExtGState << /S << /SMask " + SoftMask(group, "Luminosity", c.mask) + " >> /A << /SMask " +
                             SoftMask(group, "Alpha") + " >> /W << /SMask " + SoftMask(all) + " >> >>");
    OpenedPdf pdf(b.Build());
    const Drawn d = Render(*pdf.doc->GetPage(1));
    ExpectNear(At(d.picture, 150, 400), c.left);
    ExpectNear(At(d.picture, 350, 400), c.middle);
    ExpectNear(At(d.picture, 500, 400), c.right);
    EXPECT_EQ(d.pending, 0u);
  }
}

TEST(PdfImageDeviceImages, AlphaMasksTakeTheGroupsAlpha) {
  PdfBuilder b;
  // Black paint is opaque: as luminosity it would hide everything.
  const int32_t group = Group(b, "0 g 306 0 306 792 re f");
  b.AddPage("/S gs 0 0 1 rg 0 0 612 792 re f", "/ExtGState << /S << /SMask " + SoftMask(group, "Alpha") + " >> >>");
  OpenedPdf pdf(b.Build());
  const Drawn d = Render(*pdf.doc->GetPage(1));
  ExpectNear(At(d.picture, 150, 400), kWhite);
  ExpectNear(At(d.picture, 450, 400), kBlue);
}

// Producers write graphics states, and the masks inside them, as objects of
// their own: a state reached through a reference must act as an inline one.
TEST(PdfImageDeviceImages, GraphicsStatesHeldAsObjectsApply) {
  PdfBuilder b;
  const int32_t group = Group(b, "0 g 0 0 306 792 re f 1 g 306 0 306 792 re f");
  const int32_t mask = b.Add(SoftMask(group));
  const int32_t masked = b.Add("<< /Type /ExtGState /SMask " + Str(mask) + " >>");
  const int32_t half = b.Add("<< /Type /ExtGState /ca 0.5 >>");
  b.AddPage("q /S gs 0 0 1 rg 0 0 612 400 re f Q /H gs 0 0 1 rg 0 400 612 392 re f",
            "/ExtGState << /S " + Str(masked) + " /H " + Str(half) + " >>");
  OpenedPdf pdf(b.Build());
  const Drawn d = Render(*pdf.doc->GetPage(1));
  ExpectNear(At(d.picture, 150, 200), kWhite);
  ExpectNear(At(d.picture, 450, 200), kBlue);
  ExpectNear(At(d.picture, 300, 600), {127, 127, 255});
}

// Two images meet at x = 150 (312.5 pixels at 150 dpi), the right one
// mirrored in both directions: the shared column is fully red, not two
// half-covered edges over white, and neither image grows by more than the
// pixel it touches.
TEST(PdfImageDeviceImages, UprightImagesCoverThePixelsTheyTouch) {
  PdfBuilder b;
  const int32_t red = RgbImage(b, 1, 1, std::string("\xFF\x00\x00", 3));
  b.AddPage("q 50 0 0 100 100 300 cm /I Do Q q -50 0 0 -100 200 400 cm /I Do Q", "/XObject << /I " + Str(red) + " >>");
  OpenedPdf pdf(b.Build());
  const Drawn d = Render(*pdf.doc->GetPage(1));
  ExpectNear(At(d.picture, 149.8, 350), kRed);
  ExpectNear(At(d.picture, 100.1, 350), kRed);   // pixel 208 holds the left edge at 208.33
  ExpectNear(At(d.picture, 199.9, 399.9), kRed);  // pixel 416 holds the right edge at 416.67
  ExpectNear(At(d.picture, 99.4, 350), kWhite);
  ExpectNear(At(d.picture, 200.3, 350), kWhite);
  ExpectNear(At(d.picture, 175, 400.5), kWhite);
}

// Images far larger than the pixels they cover reach the recording reduced
// by averaging: fine stripes come out as their mean gray (a sampled picture
// would show one of the two colours, or moiré), and the recording holds a
// fraction of their pixels.
TEST(PdfImageDeviceImages, ImagesFarLargerThanTheirPixelsAreAveragedBeforeRecording) {
  std::string stripes, stencil;
  for (int y = 0; y < 1200; ++y) {
    for (int x = 0; x < 600; ++x) stripes += std::string("\x00\xff", 2);
    stencil += std::string(150, '\x55');
  }
  PdfBuilder b;
  const int32_t gray = GrayImage(b, 1200, 1200, stripes);
  const int32_t mask = b.AddStream(
      "/Type /XObject /Subtype /Image /Width 1200 /Height 1200 /ImageMask true /BitsPerComponent 1", stencil);
  const int32_t dct = RgbImage(b, 1600, 1600, RedJpeg(1600), "/Filter /DCTDecode");
  // 96 pt are 200 pixels at 150 dpi: upright on whole pixels (reduced to
  // them), turned a quarter, a stencil in blue and a JPEG off whole pixels
  // (reduced to twice as many).
  b.AddPage("q 96 0 0 96 144 576 cm /G Do Q q 0 96 -96 0 400 600 cm /G Do Q "
            "0 0 1 rg q 96 0 0 96 100 300 cm /M Do Q q 96 0 0 96 300 300 cm /J Do Q",
            "/XObject << /G " + Str(gray) + " /M " + Str(mask) + " /J " + Str(dct) + " >>");
  OpenedPdf pdf(b.Build());
  const Drawn d = Render(*pdf.doc->GetPage(1));
  EXPECT_EQ(d.images, 4);
  ExpectNear(At(d.picture, 192, 624), {128, 128, 128}, 6);
  ExpectNear(At(d.picture, 352, 648), {128, 128, 128}, 6);
  ExpectNear(At(d.picture, 148, 348), {128, 128, 255}, 6);
  ExpectNear(At(d.picture, 348, 348), kRed, 8);
  ExpectNear(At(d.picture, 142, 624), kWhite);
  // Unreduced, the three pictures would be 4 x 1.44 M + 2.56 M pixels: 33 MB.
  EXPECT_LT(d.recordingBytes, size_t{3} << 20);
}

// At exactly twice its pixels an image upright on whole pixels is halved
// too (a JPEG decoded at half its size).
TEST(PdfImageDeviceImages, ImagesAtTwiceTheirPixelsAreHalved) {
  std::string stripes;
  for (int y = 0; y < 800; ++y)
    for (int x = 0; x < 400; ++x) stripes += std::string("\x00\xff", 2);
  const struct {
    const char* name;
    bool jpeg;
    std::string place;  // 192 pt are 400 pixels at 150 dpi
    std::array<int, 3> colour;
  } cases[] = {
      {"gray on whole pixels", false, "192 0 0 192 144 288", {128, 128, 128}},
      {"a JPEG on whole pixels", true, "192 0 0 192 144 288", kRed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PdfBuilder b;
    const int32_t image =
        c.jpeg ? RgbImage(b, 800, 800, RedJpeg(800), "/Filter /DCTDecode") : GrayImage(b, 800, 800, stripes);
    b.AddPage("q " + c.place + " cm /I Do Q", "/XObject << /I " + Str(image) + " >>");
    OpenedPdf pdf(b.Build());
    const Drawn d = Render(*pdf.doc->GetPage(1));
    ExpectNear(At(d.picture, 240, 384), c.colour, 8);
    ExpectNear(At(d.picture, 140, 384), kWhite);
    // Unhalved the picture alone would be 800 x 800 pixels: 2.5 MB.
    EXPECT_LT(d.recordingBytes, size_t{1} << 20);
  }
}

// A reduction whose blocks do not divide the image leaves a partial block
// in its last column and row; the image still spans its own size. 161
// pixels reduced by 8 are 20 and one eighth blocks: taken as 21 whole ones,
// the picture would shrink by a twenty-first, near half a pixel of the 10
// it covers.
TEST(PdfImageDeviceImages, AReducedImageKeepsItsSizeWhenItsBlocksDoNotDivideIt) {
  const int side = 161;
  std::string gray, rgb;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const bool ink = x < side - 1 && y < side - 1;
      gray += ink ? '\x00' : '\xff';
      rgb += ink ? std::string(3, '\x00') : std::string(3, '\xff');
    }
  raster::Bitmap bitmap(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) bitmap.SetPixel(x, y, rgb[(y * side + x) * 3] ? raster::Color(255, 255, 255, 255)
                                                                                     : raster::Color(255, 0, 0, 0));
  rtl::MemoryStream jpeg;
  bitmap.Save(jpeg, "image/jpeg");
  for (const bool isJpeg : {false, true}) {
    SCOPED_TRACE(isJpeg ? "JPEG" : "gray");
    PdfBuilder b;
    const int32_t image = isJpeg ? RgbImage(b, side, side, jpeg.Bytes(), "/Filter /DCTDecode")
                                 : GrayImage(b, side, side, gray);
    // 4.8 pt are 10 pixels at 150 dpi, from pixel 300 across and 600 down.
    b.AddPage("q 4.8 0 0 4.8 144 499.2 cm /I Do Q", "/XObject << /I " + Str(image) + " >>");
    OpenedPdf pdf(b.Build());
    const Drawn d = Render(*pdf.doc->GetPage(1));
    // The ink along the middle row and column: 160/161 of 10 pixels.
    double across = 0, down = 0;
    for (int i = 290; i < 320; ++i)
      across += (255 - static_cast<unsigned char>(d.picture.rgb[(605 * d.picture.width + i) * 3])) / 255.0;
    for (int i = 590; i < 620; ++i)
      down += (255 - static_cast<unsigned char>(d.picture.rgb[(i * d.picture.width + 305) * 3])) / 255.0;
    EXPECT_NEAR(across, 9.94, 0.12);
    EXPECT_NEAR(down, 9.94, 0.12);
  }
}

// ---- images decoded once per document ---------------------------------------------------

// One image object on two pages: the second page takes the picture the
// first decoded, and each page still shows what it draws. Where the same
// object looks different (a stencil in each fill colour, a colour space
// named in each page's resources, another reduction) it must not.
TEST(PdfImageDeviceImages, AnImageDrawnAgainIsDecodedOnceYetLooksAsWhereItIsDrawn) {
  std::string stripes;  // gray columns 0, 255, 0, ... : halved, mid-gray
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 300; ++x) stripes += std::string("\x00\xff", 2);
  const std::string indexed = "[/Indexed /DeviceRGB 0 <FF0000>]", indexedBlue = "[/Indexed /DeviceRGB 0 <0000FF>]";
  const std::string place = "q 192 0 0 192 144 288 cm /I Do Q";  // 400 pixels at 150 dpi
  const struct {
    const char* name;
    std::string entries, data, content1, resources1, content2, resources2;
    std::array<int, 3> colour1, colour2;  // at the image's middle; black: unreduced stripes
    size_t kept;                          // pictures the document keeps
  } cases[] = {
      {"plain image", "/Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8", std::string("\xff\0\0\xff\0\0", 6),
       place, "", place, "", kRed, kRed, 1},
      {"stencil in two fill colours", "/Width 1 /Height 1 /ImageMask true /BitsPerComponent 1", std::string(1, '\0'),
       "1 0 0 rg " + place, "", "0 0 1 rg " + place, "", kRed, kBlue, 0},
      {"colour space named by each page", "/Width 1 /Height 1 /ColorSpace /C /BitsPerComponent 8", std::string(1, '\0'),
       place, "/ColorSpace << /C " + indexed + " >>", place, "/ColorSpace << /C " + indexedBlue + " >>", kRed, kBlue, 0},
      {"halved, then at its own size", "/Width 600 /Height 600 /ColorSpace /DeviceGray /BitsPerComponent 8", stripes,
       "q 144 0 0 144 144 288 cm /I Do Q", "", "q 288 0 0 288 144 288 cm /I Do Q", "", {128, 128, 128}, {0, 0, 0}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PdfBuilder b;
    const int32_t image = b.AddStream("/Type /XObject /Subtype /Image " + c.entries, c.data);
    const std::string xobject = "/XObject << /I " + Str(image) + " >> ";
    b.AddPage(c.content1, xobject + c.resources1);
    b.AddPage(c.content2, xobject + c.resources2);
    OpenedPdf pdf(b.Build());
    const Drawn first = Render(*pdf.doc->GetPage(1));
    const Drawn second = Render(*pdf.doc->GetPage(2));
    ExpectNear(At(first.picture, 240, 384), c.colour1, 8);
    if (c.colour2 == std::array<int, 3>{0, 0, 0}) {
      // Pixel columns 500 and 501: source columns 200 and 201.
      const auto a = At(second.picture, 240, 384), z = At(second.picture, 240 + 1.5 * 72 / 150, 384);
      EXPECT_GT(std::abs(a[0] - z[0]), 200);
    } else {
      ExpectNear(At(second.picture, 240, 384), c.colour2, 8);
    }
    const auto* cache = dynamic_cast<TgtRenderCache*>(pdf.doc->RenderCache());
    EXPECT_EQ(cache ? cache->ImageCount() : 0, c.kept);
  }
}

// The pictures kept stay within their budget, the one asked for last kept
// longest; one too large for it is not kept at all.
TEST(PdfImageDeviceImages, TheDocumentsPicturesStayWithinTheirBudget) {
  TgtRenderCache cache;
  const auto picture = [](int w, int h) { return std::make_shared<const raster::Bitmap>(w, h); };
  const size_t side = 512, each = side * side * 4;  // an eighth of the budget
  static_assert(TgtRenderCache::kMaxImageBytes == 8 * 512 * 512 * 4);
  for (int32_t n = 1; n <= 8; ++n) cache.AddImage({n, 0, 1, 1}, picture(side, side));
  EXPECT_EQ(cache.ImageBytes(), 8 * each);
  ASSERT_NE(cache.FindImage({1, 0, 1, 1}), nullptr);  // now the one asked for last
  cache.AddImage({9, 0, 1, 1}, picture(side, side));
  EXPECT_EQ(cache.ImageBytes(), 8 * each);
  EXPECT_NE(cache.FindImage({1, 0, 1, 1}), nullptr);
  EXPECT_EQ(cache.FindImage({2, 0, 1, 1}), nullptr);  // the oldest went
  EXPECT_EQ(cache.FindImage({1, 0, 2, 2}), nullptr);  // another reduction is another picture
  cache.AddImage({10, 0, 1, 1}, picture(2 * side, side + 1));  // over a quarter of the budget
  EXPECT_EQ(cache.FindImage({10, 0, 1, 1}), nullptr);
  EXPECT_EQ(cache.ImageCount(), 8u);
}

TEST(PdfImageDeviceImages, FormsClipToTheirBoxWithinTheOuterClip) {
  PdfBuilder b;
  const int32_t form = b.AddForm("0 0 1 rg -500 -500 2000 2000 re f", "", "/BBox [-10 -10 100 50] /Matrix [1 0 0 1 200 400]");
  b.AddPage("q 0 0 250 792 re W n /F Do Q", "/XObject << /F " + Str(form) + " >>");
  OpenedPdf pdf(b.Build());
  const Drawn d = Render(*pdf.doc->GetPage(1));
  ExpectNear(At(d.picture, 195, 395), kBlue);   // inside the box's negative corner
  ExpectNear(At(d.picture, 240, 440), kBlue);
  ExpectNear(At(d.picture, 260, 440), kWhite);  // beyond the outer clip
  ExpectNear(At(d.picture, 180, 440), kWhite);  // beyond the box
  ExpectNear(At(d.picture, 220, 460), kWhite);
}

// ---- hostile input ----------------------------------------------------------------------

TEST(PdfImageDeviceImages, HostileImagesMasksAndFormsLeaveTheRestOfThePage) {
  raster::Bitmap bitmap(64, 64);
  rtl::MemoryStream jpeg;
  bitmap.Save(jpeg, "image/jpeg");
  const std::string truncated = jpeg.Bytes().substr(0, jpeg.Bytes().size() / 3);
  const struct {
    const char* name;
    std::function<std::string(PdfBuilder&)> resources;  // an XObject /X and ExtGState /S
  } cases[] = {
      {"a huge image of a few bytes",
       [](PdfBuilder& b) { return "/XObject << /X " + Str(RgbImage(b, 100000, 100000, "abc")) + " >>"; }},
      {"a truncated JPEG",
       [&](PdfBuilder& b) { return "/XObject << /X " + Str(RgbImage(b, 64, 64, truncated, "/Filter /DCTDecode")) + " >>"; }},
      {"a soft mask that is its own image",
       [](PdfBuilder& b) {
         const int32_t self = b.NextNumber();
         return "/XObject << /X " + Str(GrayImage(b, 2, 2, "abcd", "/SMask " + Str(self))) + " >>";
       }},
      {"a mask group that sets the same soft mask",
       [](PdfBuilder& b) {
         const int32_t self = b.NextNumber();
         b.AddForm("/S gs 1 g 0 0 612 792 re f", "/ExtGState << /S << /SMask << /S /Luminosity /G " + Str(self) +
                   " >> >> >>", "/BBox [0 0 612 792] /Group << /S /Transparency >>");
         return "/ExtGState << /S << /SMask << /S /Luminosity /G " + Str(self) + " >> >> >>";
       }},
      {"a form that is its own group",
       [](PdfBuilder& b) {
         const int32_t self = b.NextNumber();
         b.AddForm("0 0 1 rg 300 300 50 50 re f /X Do", "/XObject << /X " + Str(self) + " >>",
                   "/S /Transparency /Group " + Str(self));
         return "/XObject << /X " + Str(self) + " >> /ExtGState << /S << /SMask << /S /Luminosity /G " +
                Str(self) + " >> >> >>";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PdfBuilder b;
    const std::string resources = c.resources(b);
    const bool xobject = resources.find("/XObject") != std::string::npos;
    const bool mask = resources.find("/ExtGState") != std::string::npos;
    b.AddPage(std::string(xobject ? "q 100 0 0 100 100 100 cm /X Do Q " : "") + (mask ? "q /S gs Q " : "") +
                  "1 0 0 rg 20 20 60 60 re f",
              resources);
    OpenedPdf pdf(b.Build());
    const Drawn d = Render(*pdf.doc->GetPage(1));
    ExpectNear(At(d.picture, 50, 50), kRed);
    EXPECT_EQ(d.pending, 0u);
  }
}

TEST(PdfImageDeviceImages, CorpusBadJpegDrawsTheRest) {
  const auto dir = testsupport::CorpusDir();
  if (dir.empty()) GTEST_SKIP() << "no corpus";
  pdf::TgtPDDocument doc;
  doc.LoadDocument(rtl::FromUtf8((dir / "pdf-qpdf" / "bad-jpeg.pdf").string()));
  ASSERT_NE(doc.GetPage(1), nullptr);
  Render(*doc.GetPage(1));
}

}  // namespace
