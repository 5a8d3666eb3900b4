// The render device: its page frame and recording, the pen and path it
// makes from the state, made pages judged against mutool and pdftoppm at
// 150 dpi, and hostile pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "pdf/content/image_device.h"
#include "pdf/content/state.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/page.h"
#include "platform/gdi/emf_records.h"
#include "platform/raster/emfplus.h"
#include "platform/raster/status.h"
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

constexpr uint32_t kEmrComment = 70;

struct Recorded {
  gdi::EnhMetaHeader header;
  std::vector<std::string> plus;  // EMF+ record names in order
};

Recorded Enumerate(const std::string& emf) {
  Recorded r;
  r.header = gdi::ReadEnhMetaHeader(emf);
  gdi::EnumEnhMetaFile(emf, [&](const gdi::EmfRecord& rec) {
    if (rec.Type() != kEmrComment) return true;
    const uint32_t size = rec.U32(8);
    if (size < 4 || rec.U32(12) != 0x2B464D45) return true;  // "EMF+"
    std::string_view data = rec.Span(12, size, 1).substr(4);
    while (data.size() >= 12) {
      uint16_t type;
      uint32_t len;
      std::memcpy(&type, data.data(), 2);
      std::memcpy(&len, data.data() + 4, 4);
      r.plus.emplace_back(raster::EmfPlusRecordName(type));
      if (len < 12 || len > data.size()) break;
      data.remove_prefix(len);
    }
    return true;
  });
  return r;
}

size_t Count(const std::vector<std::string>& v, const std::string& name) {
  return static_cast<size_t>(std::count(v.begin(), v.end(), name));
}

// A page drawn by a device of the caller's, played at its picture size.
Ppm Render(TgtPDImageDevice& device, rtl::MemoryStream& out, TgtPDPage& page, double dpi) {
  page.Display(&device, dpi, dpi, 0, true, true, false, false);
  testsupport::PageRecording rec;
  rec.emf = out.Bytes();
  TgtPDRect* box = page.Cropbox() ? page.Cropbox() : page.Mediabox();
  rec.width = static_cast<int>(std::lround((box->Right() - box->Left()) * dpi / 72));
  rec.height = static_cast<int>(std::lround((box->Bottom() - box->Top()) * dpi / 72));
  return testsupport::PlayRecording(rec);
}

std::array<int, 3> PixelAt(const Ppm& p, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * p.width + x) * 3;
  return {static_cast<unsigned char>(p.rgb[i]), static_cast<unsigned char>(p.rgb[i + 1]),
          static_cast<unsigned char>(p.rgb[i + 2])};
}

// The pixel under a user-space point of a 612 x 792 page at 150 dpi.
std::array<int, 3> At150(const Ppm& p, double x, double y) {
  return PixelAt(p, static_cast<int>(x * 150 / 72), static_cast<int>((792 - y) * 150 / 72));
}

constexpr std::array<int, 3> kWhite{255, 255, 255}, kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0};

TEST(PdfImageDevice, BlankPageRecordsFrameFillAndEnd) {
  for (bool transparent : {false, true}) {
    SCOPED_TRACE(transparent ? "transparent" : "white");
    PdfBuilder b;
    b.AddPage("");
    OpenedPdf pdf(b.Build());
    rtl::MemoryStream out;
    TgtPDImageDevice device(&out, true, false, false);
    device.SetTransparantBackground(transparent);
    pdf.doc->GetPage(1)->Display(&device, 96, 96, 0, true, true, false, false);
    const Recorded r = Enumerate(out.Bytes());
    // 816 x 1056 pixels of the 96-dpi reference screen, in 0.01 mm.
    EXPECT_EQ(r.header.rclFrame.left, 0);
    EXPECT_EQ(r.header.rclFrame.top, 0);
    EXPECT_NEAR(r.header.rclFrame.right, 816 * 2540 / 96, 1);
    EXPECT_NEAR(r.header.rclFrame.bottom, 1056 * 2540 / 96, 1);
    ASSERT_FALSE(r.plus.empty());
    EXPECT_EQ(r.plus.front(), "Header");
    EXPECT_EQ(r.plus.back(), "EndOfFile");
    EXPECT_EQ(Count(r.plus, "FillRects"), transparent ? 0u : 1u);
    EXPECT_EQ(Count(r.plus, "FillPath") + Count(r.plus, "DrawPath"), 0u);
    EXPECT_TRUE(gdi::IsEmfPlusOnly(out.Bytes()));
  }
}

TEST(PdfImageDevice, PagesAppendToTheStreamAndDualRecordsGdiToo) {
  PdfBuilder b;
  b.AddPage("1 0 0 rg 10 10 100 100 re f");
  b.AddPage("0 0 1 rg 10 10 100 100 re f");
  OpenedPdf pdf(b.Build());
  rtl::MemoryStream out;
  TgtPDImageDevice device(&out, true, false, true);
  pdf.doc->GetPage(1)->Display(&device, 72, 72, 0, true, true, false, false);
  const int64_t first = out.Size();
  pdf.doc->GetPage(2)->Display(&device, 72, 72, 0, true, true, false, false);
  ASSERT_GT(first, 0);
  EXPECT_GT(out.Size(), first + 100);
  const std::string one = out.Bytes().substr(0, static_cast<size_t>(first));
  EXPECT_FALSE(gdi::IsEmfPlusOnly(one));
  EXPECT_EQ(Count(Enumerate(one).plus, "FillPath"), 1u);
}

// The pen and path the device makes from the state.
class DeviceOnState : public ::testing::Test {
 protected:
  DeviceOnState() : box{0, 0, 612, 792}, state(72, 72, 0, &box), device(&out, true, false, false) {
    device.StartPage(1, state);
  }
  ~DeviceOnState() override { device.EndPage(); }
  std::array<double, 4> box;
  TgtPDState state;
  rtl::MemoryStream out;
  TgtPDImageDevice device;
};

TEST_F(DeviceOnState, DashesAreInUnitsOfTheWidth) {
  const struct {
    const char* name;
    std::vector<float> dash;
    double phase, width;
    std::vector<float> pattern;
    float offset;
  } cases[] = {
      {"[3] at width 2 repeats", {3}, 0, 2, {1.5f, 1.5f}, 0},
      {"a zero entry becomes 0.1", {0, 2}, 0, 1, {0.1f, 2}, 0},
      {"the phase goes by the width, not the count", {6, 2}, 3, 2, {3, 1}, 1.5f},
      {"width 0 counts as 1", {4, 1}, 2, 0, {4, 1}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state.SetLineWidth(c.width);
    state.SetLineDash(c.dash.data(), static_cast<int32_t>(c.dash.size()), c.phase);
    device.ApplyLineDash(state);
    EXPECT_EQ(device.PagePen()->GetDashStyle(), raster::DashStyle::Custom);
    EXPECT_EQ(device.PagePen()->GetDashPattern(), c.pattern);
    EXPECT_FLOAT_EQ(device.PagePen()->GetDashOffset(), c.offset);
  }
  state.SetLineDash(nullptr, 0, 0);
  device.ApplyLineDash(state);
  EXPECT_EQ(device.PagePen()->GetDashStyle(), raster::DashStyle::Solid);
}

TEST_F(DeviceOnState, CapsJoinsAndUnknownValues) {
  state.SetLineCap(1);
  device.UpdateLineCap(state);
  state.SetLineJoin(2);
  device.UpdateLineJoin(state);
  state.SetLineCap(5);
  device.UpdateLineCap(state);
  state.SetLineJoin(7);
  device.UpdateLineJoin(state);
  EXPECT_EQ(device.PagePen()->GetStartCap(), raster::LineCap::Round);
  EXPECT_EQ(device.PagePen()->GetDashCap(), raster::DashCap::Round);
  EXPECT_EQ(device.PagePen()->GetLineJoin(), raster::LineJoin::Bevel);
  state.SetLineCap(2);
  device.UpdateLineCap(state);
  EXPECT_EQ(device.PagePen()->GetEndCap(), raster::LineCap::Square);
  EXPECT_EQ(device.PagePen()->GetDashCap(), raster::DashCap::Round);
}

TEST_F(DeviceOnState, ColoursTakeTheOpacities) {
  // Gray 0.5 in the initial DeviceGray space.
  TgtColor gray{};
  gray.Comps[0] = 32768;
  state.SetFillColor(gray);
  state.SetFillOpacity(0.5);
  device.UpdateFillOpacity(state);
  device.UpdateFillColor(state);
  EXPECT_EQ(device.PageBrush()->GetColor(), raster::Color(128, 128, 128, 128));
  state.SetStrokeOpacity(0.3);
  device.UpdateStrokeOpacity(state);
  EXPECT_EQ(device.PagePen()->GetColor(), raster::Color(77, 0, 0, 0));
}

TEST_F(DeviceOnState, PathsNegateYCloseEveryClosedFigureAndLiftALoneDot) {
  state.MoveTo(0, 0);
  state.LineTo(0, 0);
  raster::Path dot = device.ConvertPathToGPPath(state, raster::FillMode::Winding);
  ASSERT_EQ(dot.GetPointCount(), 2u);
  EXPECT_EQ(dot.GetPathPoints()[1], (raster::PointF{0, -1}));
  EXPECT_EQ(dot.GetFillMode(), raster::FillMode::Winding);
  // In a path of two sub-paths the dot stays where it is.
  state.MoveTo(10, 10);
  state.LineTo(20, 30);
  raster::Path two = device.ConvertPathToGPPath(state, raster::FillMode::Alternate);
  EXPECT_EQ(two.GetPathPoints()[1], (raster::PointF{0, 0}));
  EXPECT_EQ(two.GetPathPoints().back(), (raster::PointF{20, -30}));
  state.ClearPath();
  // Two closed squares: both figures close, not only the last.
  for (double x : {0.0, 100.0}) {
    state.MoveTo(x, 0);
    state.LineTo(x + 50, 0);
    state.LineTo(x + 50, 50);
    state.ClosePath();
  }
  raster::Path squares = device.ConvertPathToGPPath(state, raster::FillMode::Winding);
  int closed = 0;
  for (uint8_t t : squares.GetPathTypes()) closed += (t & raster::PathPointTypeCloseSubpath) ? 1 : 0;
  EXPECT_EQ(closed, 2);
  float left, top;
  device.GetPathLeftTop(squares, left, top);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(top, 0);
  device.GetPathLeftTop(raster::Path(), left, top);
  EXPECT_EQ(left, 2147483647.0f);
  EXPECT_EQ(top, -2147483648.0f);
  const raster::Matrix f = device.FlipMatrix(raster::Matrix(1, 2, 3, 4, 5, 6));
  EXPECT_EQ(f, raster::Matrix(1, -2, -3, 4, 5, -6));
}

TEST_F(DeviceOnState, TransformsPrependAndRestoreReportsTheState) {
  // The page: y flipped against its height of 792.
  EXPECT_EQ(device.PageGraphics()->GetTransform(), raster::Matrix(1, 0, 0, 1, 0, 792));
  const TgtPDMatrix move(1, 0, 0, 1, 10, 20);
  device.SaveState(state);
  device.UpdateCTM(state, move);
  // User (0, 0) is now 10 right and 20 up: device (10, 772).
  EXPECT_EQ(device.PageGraphics()->GetTransform().Apply({0, 0}), (raster::PointF{10, 772}));
  EXPECT_EQ(*device.CurrentMatrix(), raster::Matrix(1, 0, 0, 1, 10, -20));
  const TgtPDMatrix scale(2, 0, 0, 2, 0, 0);
  device.UpdateCTM(state, scale);
  EXPECT_EQ(device.PageGraphics()->GetTransform().Apply({5, -5}), (raster::PointF{20, 762}));
  state.SetLineWidth(7);
  device.RestoreState(state);
  EXPECT_EQ(device.PageGraphics()->GetTransform(), raster::Matrix(1, 0, 0, 1, 0, 792));
  EXPECT_EQ(device.PagePen()->GetWidth(), 7);
  // With nothing saved the state is still reported.
  state.SetLineWidth(3);
  device.RestoreState(state);
  EXPECT_EQ(device.PagePen()->GetWidth(), 3);
}

TEST(PdfImageDevice, PageBoxBelowZeroMovesACopyOfTheMatrix) {
  const std::array<double, 4> box{0, -792, 612, -10};
  TgtPDState state(72, 72, 0, &box);
  rtl::MemoryStream out;
  TgtPDImageDevice device(&out, true, false, false);
  device.StartPage(1, state);
  const TgtPDMatrix form(1, 0, 0, 1, 0, -5);
  device.UpdateCTM(state, form);
  device.UpdateCTM(state, form);
  EXPECT_EQ(form.Dy(), -5);
  // Each use moved by the box's top (-10) once: -15 twice is 30 up.
  const raster::Matrix once = *device.CurrentMatrix();
  EXPECT_EQ(once.OffsetY(), 15);
  device.EndPage();
}

// ---- made pages against the peers ----------------------------------------------------

struct MadePage {
  const char* name;
  std::string content;
  std::string resources;
  std::string extra;
};

std::vector<MadePage> MadePages() {
  const std::string star = "306 700 m 350 560 l 210 650 l 400 650 l 260 560 h ";
  const std::string shapes =
      "0 0 1 RG 4 w 50 700 m 200 750 l 300 600 l S "
      "1 0 0 RG 2 w 50 500 m 100 650 250 350 300 500 c 350 650 450 350 500 520 c S "
      "0 0.5 0 rg 100 300 m 150 400 200 200 250 300 c h f "
      "0 0 0 RG 10 w 2 J 0 j 400 100 m 550 100 l 550 250 l 400 250 l h 400 300 m 550 300 l 550 400 l h S";
  return {
      {"lines and beziers", shapes, "", ""},
      {"re with negative sizes",
       "1 0 0 rg 300 400 -200 -150 re f 0 0 1 rg 400 100 150 -80 re f 0 1 0 rg 500 700 -100 80 re f "
       "0 0 0 RG 3 w 200 600 -80 -50 re S",
       "", ""},
      {"star by winding and even-odd",
       "1 0 0 rg " + star + "f 0 0 1 rg 1 0 0 1 0 -400 cm " + star + "f* 0 0 0 RG 1 w " + star + "S", "", ""},
      {"widths caps joins and miter",
       "0 w 50 750 m 550 750 l S 0.5 w 50 730 m 550 730 l S "
       "10 w 0 J 100 680 m 500 680 l S 1 J 100 650 m 500 650 l S 2 J 100 620 m 500 620 l S "
       "0 J 0 j 100 450 m 150 550 l 200 450 l S 1 j 250 450 m 300 550 l 350 450 l S "
       "2 j 400 450 m 450 550 l 500 450 l S "
       "0 j 2 M 100 250 m 150 350 l 200 250 l S 20 M 250 250 m 260 350 l 270 250 l S",
       "", ""},
      {"dashes",
       "2 w [3] 0 d 50 700 m 550 700 l S [6 2] 3 d 50 650 m 550 650 l S "
       "4 w [12 4 2 4] 0 d 100 300 m 100 600 l 500 600 l 500 300 l h S",
       "", ""},
      {"nested clips",
       "q 100 100 400 500 re W n q 200 200 m 500 300 l 300 700 l h W* n 1 0 0 rg 0 0 612 792 re f Q "
       "0 0 1 rg 50 50 200 200 re f Q 0 1 0 rg 450 650 100 100 re f "
       "q 300 350 m 400 350 l 400 450 l 300 450 l h 320 370 m 380 370 l 380 430 l 320 430 l h W* n "
       "0 0 0 rg 0 0 612 792 re f Q",
       "", ""},
      {"opacity",
       "1 0 0 rg 100 400 250 250 re f /A gs 0 0 1 rg 200 300 250 250 re f "
       "/B gs 0 0.6 0 RG 30 w 50 350 m 550 500 l S 0 0 0 rg 400 100 100 100 re f",
       "/ExtGState << /A << /ca 0.5 >> /B << /CA 0.3 >> >>", ""},
      {"colours",
       "0.3 g 50 650 100 100 re f 0.2 0.6 0.9 rg 200 650 100 100 re f 0 0 0 1 k 350 650 100 100 re f "
       "0 0 0 0 k 50 500 100 100 re f 1 0.5 0 rg 0 0 0 RG 5 w 350 500 100 100 re B "
       "/I cs 1 sc 50 300 100 100 re f 2 sc 200 300 100 100 re f "
       "/S cs 0.5 sc 350 300 100 100 re f /S CS 1 SC 50 100 m 550 200 l S",
       "/ColorSpace << /I [/Indexed /DeviceRGB 2 <FF000000FF000000FF>] "
       "/S [/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0 0.5 0] /N 1 >>] >>",
       ""},
  };
}

void ExpectClassA(const std::filesystem::path& file, int page, const std::string& name) {
  SCOPED_TRACE(name);
  const testsupport::PageComparison c = testsupport::ComparePage(file, page, 150);
  ASSERT_TRUE(c.peersRendered);
  EXPECT_EQ(c.error, "");
  EXPECT_TRUE(testsupport::MeetsBar(c, testsupport::PageClass::A))
      << "P.S " << c.P.S << " P.W " << c.P.W << " O.S " << c.O.S << " O.W " << c.O.W;
}

TEST(PdfImageDeviceMadePages, MeetClassAAgainstThePeers) {
  PdfBuilder b;
  const std::vector<MadePage> pages = MadePages();
  for (const MadePage& p : pages) b.AddPage(p.content, p.resources, p.extra);
  const auto file = testsupport::MakeTempDir("made") / "made.pdf";
  b.Save(file);
  for (size_t i = 0; i < pages.size(); ++i) ExpectClassA(file, static_cast<int>(i + 1), pages[i].name);
}

TEST(PdfImageDeviceMadePages, RotationsAndCropBoxMeetClassA) {
  const std::string content =
      "1 0 0 rg 50 50 200 100 re f 0 0 1 RG 8 w 100 700 m 500 600 l 300 300 l S "
      "0 0.5 0 rg 400 400 m 550 450 l 450 550 l h f";
  const struct {
    const char* name;
    std::string extra;
  } cases[] = {
      {"rotate 90", "/Rotate 90"},
      {"rotate 180", "/Rotate 180"},
      {"rotate 270", "/Rotate 270"},
      {"crop box", "/CropBox [50 50 400 500]"},
      {"crop box and rotate 90", "/CropBox [50 50 400 500] /Rotate 90"},
  };
  PdfBuilder b;
  for (const auto& c : cases) b.AddPage(content, "", c.extra);
  const auto file = testsupport::MakeTempDir("turned") / "turned.pdf";
  b.Save(file);
  int page = 0;
  for (const auto& c : cases) ExpectClassA(file, ++page, c.name);
}

// ---- hostile pages ---------------------------------------------------------------------

TEST(PdfImageDeviceHostile, FinishAndKeepWhatCameBefore) {
  // A serpentine of 1000 rows of 1000 short segments (strokes that cross
  // themselves a million times are the rasteriser's own cost).
  std::string million = "0 0 1 RG 0.5 w 100 100 m ";
  million.reserve(16'000'000);
  for (int row = 0; row < 1000; ++row)
    for (int k = 1; k <= 1000; ++k)
      million += std::to_string(row % 2 ? 500 - k * 0.4 : 100 + k * 0.4) + " " + std::to_string(100 + row * 0.6) + " l ";
  million += "S";
  std::string clips = "q ";
  for (int i = 0; i < 10'000; ++i) clips += "q 0 0 612 792 re W n ";
  clips += "0 0 1 rg 300 300 50 50 re f";
  const struct {
    const char* name;
    std::string after;
  } cases[] = {
      {"a path of a million segments", million},
      {"a thin dash on a long line", "0 w [0.001] 0 d 0 0 1 RG -50000 400 m 50000 400 l S"},
      {"a huge scale before a fill", "1e10 0 0 1e10 0 0 cm 0 0 1 rg 0 0 1 1 re f"},
      {"ten thousand nested clips", clips},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PdfBuilder b;
    b.AddPage("1 0 0 rg 20 20 60 60 re f " + c.after);
    OpenedPdf pdf(b.Build());
    rtl::MemoryStream out;
    TgtPDImageDevice device(&out, true, false, false);
    const Ppm p = Render(device, out, *pdf.doc->GetPage(1), 150);
    EXPECT_EQ(At150(p, 50, 50), kRed);
    EXPECT_EQ(Enumerate(out.Bytes()).plus.back(), "EndOfFile");
  }
}

// A fill under a transform that flattens the plane (regular in double
// precision, not once in the recording's floats, or exactly singular)
// paints nothing, and the page goes on after it.
TEST(PdfImageDeviceHostile, AFlatTransformSkipsItsPaintOnly) {
  const std::pair<const char*, std::string> cases[] = {
      {"a fill under equal rows", "q 1 1 1 1.00000001 0 0 cm 0 1 0 rg 0 0 100 100 re f Q"},
      {"a stroke under equal rows", "q 1 1 1 1.00000001 0 0 cm 0 1 0 RG 9 w 0 0 m 100 100 l S Q"},
      {"a fill under a zero scale", "q 0 0 0 1 0 0 cm 0 1 0 rg 0 0 100 100 re f Q"},
      {"text under equal rows", "BT /F1 40 Tf 1 1 1 1.00000001 100 100 Tm 0 1 0 rg (Flat) Tj ET"},
      {"text scaled to nothing", "BT /F1 40 Tf 0 Tz 0 1 0 rg 100 100 Td (Flat) Tj ET"},
  };
  for (const auto& [name, flat] : cases) {
    SCOPED_TRACE(name);
    PdfBuilder b;
    b.AddPage("1 0 0 rg 20 20 60 60 re f " + flat + " 0 0 1 rg 300 300 50 50 re f",
              "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>");
    OpenedPdf pdf(b.Build());
    rtl::MemoryStream out;
    TgtPDImageDevice device(&out, true, false, false);
    const Ppm p = Render(device, out, *pdf.doc->GetPage(1), 150);
    EXPECT_EQ(At150(p, 50, 50), kRed);
    EXPECT_EQ(At150(p, 325, 325), kBlue);
    int green = 0;
    for (int y = 0; y < p.height; y += 3)
      for (int x = 0; x < p.width; x += 3) green += PixelAt(p, x, y) == kGreen;
    EXPECT_EQ(green, 0);
  }
}

// A raster error in the middle of a page ends the page's content there.
class FailingDevice : public TgtPDImageDevice {
 public:
  using TgtPDImageDevice::TgtPDImageDevice;
  void Fill(TgtPDState& State) override {
    if (++fills_ == 2) raster::Fail(raster::Status::InvalidParameter);
    TgtPDImageDevice::Fill(State);
  }

 private:
  int fills_ = 0;
};

TEST(PdfImageDeviceHostile, RasterErrorEndsTheContentAndKeepsTheDrawing) {
  PdfBuilder b;
  b.AddPage("1 0 0 rg 20 20 60 60 re f 0 0 1 rg 100 20 60 60 re f 0 1 0 rg 200 20 60 60 re f");
  OpenedPdf pdf(b.Build());
  rtl::MemoryStream out;
  FailingDevice device(&out, true, false, false);
  const Ppm p = Render(device, out, *pdf.doc->GetPage(1), 150);
  EXPECT_EQ(At150(p, 50, 50), kRed);
  EXPECT_EQ(At150(p, 130, 50), kWhite);
  EXPECT_EQ(At150(p, 230, 50), kWhite);
  EXPECT_EQ(Enumerate(out.Bytes()).plus.back(), "EndOfFile");
}

TEST(PdfImageDevice, PaintsClipsAndSaves) {
  PdfBuilder b;
  b.AddPage(
      "q 0 0 300 792 re W n 0 0 1 rg 0 400 612 100 re f Q 0 1 0 rg 0 200 612 100 re f "
      "2 0 0 2 0 0 cm 1 0 0 rg 200 50 10 10 re f");
  OpenedPdf pdf(b.Build());
  rtl::MemoryStream out;
  TgtPDImageDevice device(&out, true, false, false);
  const Ppm p = Render(device, out, *pdf.doc->GetPage(1), 150);
  EXPECT_EQ(At150(p, 100, 450), kBlue);
  EXPECT_EQ(At150(p, 400, 450), kWhite);  // clipped away
  EXPECT_EQ(At150(p, 400, 250), kGreen);  // after Q the clip is gone
  EXPECT_EQ(At150(p, 410, 110), kRed);    // the scaled square lands at 400..420
}

// The comparisons leave annotations out; /Annots, its entries and their
// /Rect are usually references.
TEST(PdfImageDevice, HarnessFindsAnnotationRectanglesThroughReferences) {
  PdfBuilder b;
  const int32_t rect = b.Add("[72 72 144 108]");
  const int32_t annot = b.Add("<< /Type /Annot /Subtype /Square /Rect " + std::to_string(rect) + " 0 R >>");
  const int32_t annots = b.Add("[" + std::to_string(annot) + " 0 R]");
  b.AddPage("", "", "/Annots " + std::to_string(annots) + " 0 R");
  OpenedPdf pdf(b.Build());
  const std::vector<testsupport::PixelRect> rects = testsupport::AnnotRects(*pdf.doc->GetPage(1), 150);
  ASSERT_EQ(rects.size(), 1u);
  // 72 to 144 points across, 792 - 108 to 792 - 72 down, at 150 / 72, with
  // a pixel of margin (and one more where rounding lands past a whole pixel).
  EXPECT_NEAR(rects[0].x0, 149, 1);
  EXPECT_NEAR(rects[0].x1, 301, 1);
  EXPECT_NEAR(rects[0].y0, 1424, 1);
  EXPECT_NEAR(rects[0].y1, 1501, 1);
}

}  // namespace
