#include "docengine/metafile_processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "docengine/utils.h"
#include "docengine/wide_strings.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/metafile_play.h"
#include "platform/graphics/metafile.h"
#include "platform/raster/emfplus.h"
#include "platform/raster/graphics.h"
#include "platform/raster/metafile.h"
#include "platform/rtl/streams.h"
#include "tests/docengine/emf_builder.h"
#include "tests/docengine/recording_engine.h"

namespace docengine {
namespace {

using emftest::Bytes;
using emftest::EmfBuilder;

// EMF record types used below.
enum : uint32_t {
  kPolygon = 3, kPolyPolygon = 8, kSetWindowExt = 9, kSetWindowOrg = 10, kSetViewportExt = 11,
  kSetViewportOrg = 12, kSetMapMode = 17, kSetTextAlign = 22, kSetTextColor = 24, kMoveTo = 27,
  kIntersectClip = 30, kScaleViewportExt = 31, kSaveDC = 33, kRestoreDC = 34, kModifyWorldTransform = 36,
  kSelectObject = 37, kDeleteObject = 40, kRectangle = 43, kRoundRect = 44, kLineTo = 54, kGdiComment = 70,
  kPolyPolygon16 = 91,
};

// A document in pixels whose page lists receive the replay's items.
class Replay : public ::testing::Test {
 protected:
  Replay() {
    engine.SetMeasurementUnit(muPixels);
    engine.BeginDoc();
  }

  // Replays the file; the processor stays for looking at its state.
  void Run(const std::string& emf, double x = 0, double y = 0) {
    proc = std::make_unique<TgtMetafileProcessor>(engine);
    proc->FCombineCharsToSentence = true;
    proc->Execute(std::string_view(emf), x, y);
  }

  template <class T>
  std::vector<T*> Items() const {
    return engine.Items<T>();
  }
  size_t ItemCount() const { return engine.CurrentDocumentItems()->size(); }

  testing::RecordingEngine engine;
  std::unique_ptr<TgtMetafileProcessor> proc;
};

void ExpectPoints(const TgtPoints& actual, const TgtPoints& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_DOUBLE_EQ(actual[i].X, expected[i].X) << "point " << i;
    EXPECT_DOUBLE_EQ(actual[i].Y, expected[i].Y) << "point " << i;
  }
}

std::u16string Line(const TgtTextItem& t) { return t.Lines().Count() ? t.Lines().GetString(0) : u"<none>"; }

// --- mapping ---------------------------------------------------------------------------------

TEST_F(Replay, ShapesAreMappedAndShiftedByTheStart) {
  Run(EmfBuilder().Rec(kRectangle, {10, 20, 110, 70}).Build(), 5, 7);
  auto shapes = Items<TgtShapeItem>();
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0]->ShapeType(), stRectangle);
  ExpectPoints(shapes[0]->GetPoints(), {{15, 27}, {115, 77}});
  EXPECT_EQ(Items<TgtEOFItem>().size(), 1u);
}

TEST_F(Replay, RoundRectCornerIsScaledButNotShifted) {
  Run(EmfBuilder()
          .Rec(kSetMapMode, {8})
          .Rec(kSetWindowExt, {1000, 1000})
          .Rec(kSetViewportExt, {500, 500})
          .Rec(kRoundRect, {0, 0, 100, 40, 20, 10})
          .Build(),
      5, 7);
  auto shapes = Items<TgtShapeItem>();
  ASSERT_EQ(shapes.size(), 1u);
  ExpectPoints(shapes[0]->GetPoints(), {{5, 7}, {55, 27}, {10, 5}});
}

// A set pixel is one pixel of the device wherever the mapping puts its
// point, in its own colour (a palette-relative one too), not the brush's.
TEST_F(Replay, SetPixelPaintsOneDevicePixel) {
  constexpr uint32_t kSetPixelV = 15;
  Run(EmfBuilder()
          .Rec(kSetMapMode, {8})
          .Rec(kSetWindowExt, {1000, 1000})
          .Rec(kSetViewportExt, {100, 100})
          .Rec(kSetPixelV, {300, 200, 0xC0C0C0})
          .Rec(kSetPixelV, {0, 0, 0x020000FF})
          .Build(),
      5, 7);
  auto shapes = Items<TgtShapeItem>();
  ASSERT_EQ(shapes.size(), 2u);
  ExpectPoints(shapes[0]->GetPoints(), {{35, 27}, {36, 28}});
  EXPECT_EQ(shapes[0]->Brush()->GetColor(), 0xC0C0C0u);
  EXPECT_EQ(shapes[0]->Pen().Style(), graphics::psClear);
  EXPECT_EQ(shapes[1]->Brush()->GetColor(), 0x0000FFu);
}

TEST_F(Replay, MappingFactorsFollowTheMapMode) {
  struct Case {
    int mode;
    double fx, fy;
  };
  for (const Case& c : {Case{8, 0.5, 0.25}, Case{7, 0.5, 0.25}, Case{1, 1.0, 1.0}, Case{2, 1.0, 1.0}}) {
    Run(EmfBuilder()
            .Rec(kSetMapMode, {c.mode})
            .Rec(kSetWindowExt, {1000, 1000})
            .Rec(kSetViewportExt, {500, 250})
            .Build());
    EXPECT_DOUBLE_EQ(proc->FMapMXmul, c.fx) << "mode " << c.mode;
    EXPECT_DOUBLE_EQ(proc->FMapMYmul, c.fy) << "mode " << c.mode;
  }
}

TEST_F(Replay, MapModeTextResetsOriginsExtentsAndFactors) {
  Run(EmfBuilder()
          .Rec(kSetMapMode, {8})
          .Rec(kSetWindowExt, {1000, 1000})
          .Rec(kSetViewportExt, {500, 250})
          .Rec(kSetWindowOrg, {3, 4})
          .Rec(kSetViewportOrg, {5, 6})
          .Rec(kSetMapMode, {1})
          .Build());
  EXPECT_EQ(proc->FWindowOrigin, (gdi::Point{0, 0}));
  EXPECT_EQ(proc->FViewPortOrigin, (gdi::Point{0, 0}));
  EXPECT_EQ(proc->FWindowExtent, (gdi::Size{1, 1}));
  EXPECT_EQ(proc->FViewPortExtent, (gdi::Size{1, 1}));
  EXPECT_DOUBLE_EQ(proc->FMapMXmul, 1.0);
  EXPECT_DOUBLE_EQ(proc->FMapMYmul, 1.0);
}

TEST_F(Replay, OriginsAndWorldTransformMovePoints) {
  // Right multiply: the scale applies first, then the translation.
  Bytes xf;
  xf.F32(2).F32(0).F32(0).F32(2).F32(0).F32(0).U32(3);
  Bytes shift;
  shift.F32(1).F32(0).F32(0).F32(1).F32(10).F32(0).U32(3);
  Run(EmfBuilder()
          .Rec(kModifyWorldTransform, xf)
          .Rec(kModifyWorldTransform, shift)
          .Rec(kSetWindowOrg, {1, 0})
          .Rec(kSetViewportOrg, {0, 100})
          .Rec(kRectangle, {1, 1, 2, 2})
          .Build());
  auto shapes = Items<TgtShapeItem>();
  ASSERT_EQ(shapes.size(), 1u);
  ExpectPoints(shapes[0]->GetPoints(), {{11, 102}, {13, 104}});
}

TEST_F(Replay, ZeroExtentsAndDenominatorsKeepTheFactors) {
  Run(EmfBuilder()
          .Rec(kSetMapMode, {8})
          .Rec(kSetWindowExt, {1000, 1000})
          .Rec(kSetViewportExt, {500, 250})
          .Rec(kSetWindowExt, {0, 0})
          .Rec(kScaleViewportExt, {1, 0, 1, 0})
          .Build());
  EXPECT_DOUBLE_EQ(proc->FMapMXmul, 0.5);
  EXPECT_DOUBLE_EQ(proc->FMapMYmul, 0.25);
  Run(EmfBuilder()
          .Rec(kSetMapMode, {8})
          .Rec(kSetWindowExt, {1000, 1000})
          .Rec(kSetViewportExt, {500, 250})
          .Rec(kScaleViewportExt, {1, 2, 2, 1})
          .Build());
  EXPECT_DOUBLE_EQ(proc->FMapMXmul, 0.25);
  EXPECT_DOUBLE_EQ(proc->FMapMYmul, 0.5);
}

// --- reference device and frame ----------------------------------------------------------------

// Pictures recorded on devices of 72 to 1200 dpi, with frames at and away
// from the device's corner: a rectangle drawn over the whole frame covers
// the whole page, as large as the frame says (100 x 50 mm: 378 x 189 px).
TEST_F(Replay, TheFrameFillsThePageWhateverDeviceRecordedIt) {
  struct Device {
    const char* name;
    int32_t cx, cy, mmx, mmy, umx, umy;
  };
  const Device devices[] = {
      {"screen", 1920, 1440, 508, 381, 508000, 381000},   {"72 dpi", 1680, 1050, 593, 370, 592666, 370416},
      {"300 dpi", 2480, 3508, 210, 297, 210000, 297000},  {"600 dpi", 4960, 7016, 210, 297, 0, 0},
      {"1200 dpi", 10205, 13181, 216, 279, 216000, 279000},
      // Micrometres that disagree with the millimetres are not taken.
      {"96 dpi, odd micrometres", 1024, 768, 270, 203, 6619244, 4390944},
  };
  for (const Device& d : devices) {
    const double perMmX = d.umx && std::abs(d.umx / 1000.0 - d.mmx) <= 1 ? d.cx * 1000.0 / d.umx : d.cx * 1.0 / d.mmx;
    const double perMmY = d.umy && std::abs(d.umy / 1000.0 - d.mmy) <= 1 ? d.cy * 1000.0 / d.umy : d.cy * 1.0 / d.mmy;
    for (auto [left, top] : {std::pair{0, 0}, {2000, 1000}, {0, -5000}}) {
      const int32_t l = static_cast<int32_t>(std::lround(left / 100.0 * perMmX));
      const int32_t t = static_cast<int32_t>(std::lround(top / 100.0 * perMmY));
      const int32_t r = static_cast<int32_t>(std::lround((left + 10000) / 100.0 * perMmX));
      const int32_t b = static_cast<int32_t>(std::lround((top + 5000) / 100.0 * perMmY));
      const size_t before = Items<TgtShapeItem>().size();
      Run(EmfBuilder()
              .Device(d.cx, d.cy, d.mmx, d.mmy, d.umx, d.umy)
              .Frame(left, top, left + 10000, top + 5000)
              .Rec(kRectangle, {l, t, r, b})
              .Build(),
          5, 7);
      auto shapes = Items<TgtShapeItem>();
      ASSERT_EQ(shapes.size(), before + 1) << d.name;
      const TgtPoints& p = shapes.back()->GetPoints();
      ASSERT_EQ(p.size(), 2u);
      const std::string where = std::string(d.name) + " frame at " + std::to_string(left) + "," + std::to_string(top);
      // Within a device pixel's rounding.
      EXPECT_NEAR(p[0].X, 5, 1) << where;
      EXPECT_NEAR(p[0].Y, 7, 1) << where;
      EXPECT_NEAR(p[1].X, 5 + 378, 1) << where;
      EXPECT_NEAR(p[1].Y, 7 + 189, 1) << where;
    }
  }
}

// What a picture recorded at 300 dpi measures in device pixels reaches the
// page at a quarter and a bit: font sizes, pen widths, text advances,
// corners, and the device-unit bounds and clip regions.
TEST_F(Replay, SizesOfAnotherDeviceAreTakenToThePage) {
  const double k = 378 / (100 * 2480.0 / 210);  // page pixels per 300-dpi pixel: 100 mm fill 378
  Run(EmfBuilder()
          .Device(2480, 3508, 210, 297)
          .Frame(0, 0, 10000, 5000)
          .Font(1, -100, u"Arial")
          .Rec(kSelectObject, {1})
          .Pen(2, 0, 20, 0)
          .Rec(kSelectObject, {2})
          .Rec(kRoundRect, {0, 0, 400, 400, 80, 40})
          .ExtTextOutW(400, 800, u"Ab", {100, 100})
          .ClipRegion(5, {{400, 400, 800, 1200}})
          .Build());
  auto texts = Items<TgtTextItem>();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->Font().Size(), std::lround(100 * k * 72 / 96));  // 100 px at 300 dpi: 24 pt
  ASSERT_EQ(texts[0]->FCharSpaceArray.size(), 2u);
  EXPECT_NEAR(texts[0]->FCharSpaceArray[0], 100 * k, 0.01);
  EXPECT_NEAR(texts[0]->X(), 400 * k, 0.01);
  auto shapes = Items<TgtShapeItem>();
  ASSERT_EQ(shapes.size(), 2u);  // the round rectangle, then the text's opaque cells
  EXPECT_NEAR(shapes[0]->Pen().LineWidth(), 20 * k, 1e-5);  // single-precision transforms
  const TgtPoints& p = shapes[0]->GetPoints();
  ASSERT_EQ(p.size(), 3u);
  EXPECT_NEAR(p[1].X, 400 * k, 0.01);
  EXPECT_NEAR(p[2].X, 80 * k, 0.01);
  EXPECT_NEAR(p[2].Y, 40 * k, 0.01);
  auto clips = Items<TgtClipItem>();
  ASSERT_FALSE(clips.empty());
  const TRect& c = clips[0]->FClipRects[0];
  EXPECT_NEAR(c.Left, 400 * k, 1);
  EXPECT_NEAR(c.Bottom, 1200 * k, 1);
}

// Metric and English map modes count in their own units on the recorded
// device (here y up, on a 1200-dpi device: the picture lies above the
// origin, its frame at negative device y).
TEST_F(Replay, MetricMapModesFollowTheRecordedDevice) {
  struct Case {
    int mode;
    double unitsPerMm;
  };
  for (const Case& c : {Case{2, 10}, Case{3, 100}, Case{4, 100 / 25.4}, Case{5, 1000 / 25.4}, Case{6, 1440 / 25.4}}) {
    const size_t before = Items<TgtShapeItem>().size();
    const int32_t w = static_cast<int32_t>(std::lround(100 * c.unitsPerMm));
    const int32_t h = static_cast<int32_t>(std::lround(50 * c.unitsPerMm));
    Run(EmfBuilder()
            .Device(10205, 13181, 216, 279)
            .Frame(0, -5000, 10000, 0)
            .Rec(kSetMapMode, {c.mode})
            .Rec(kRectangle, {0, h, w, 0})
            .Build());
    auto shapes = Items<TgtShapeItem>();
    ASSERT_EQ(shapes.size(), before + 1) << c.mode;
    const TgtPoints& p = shapes.back()->GetPoints();
    EXPECT_NEAR(std::min(p[0].X, p[1].X), 0, 1) << c.mode;
    EXPECT_NEAR(std::max(p[0].X, p[1].X), 378, 1) << c.mode;
    EXPECT_NEAR(std::min(p[0].Y, p[1].Y), 0, 1) << c.mode;
    EXPECT_NEAR(std::max(p[0].Y, p[1].Y), 189, 1) << c.mode;
  }
}

// --- lines and polygons ----------------------------------------------------------------------

TEST_F(Replay, LineToChainsFromTheCurrentPosition) {
  Run(EmfBuilder().Rec(kMoveTo, {0, 0}).Rec(kLineTo, {10, 0}).Rec(kLineTo, {10, 20}).Build());
  auto lines = Items<TgtShapeItem>();
  ASSERT_EQ(lines.size(), 2u);
  ExpectPoints(lines[0]->GetPoints(), {{0, 0}, {10, 0}});
  ExpectPoints(lines[1]->GetPoints(), {{10, 0}, {10, 20}});
}

TEST_F(Replay, ShapeSwitchOffDrawsNothingAndKeepsThePosition) {
  engine.SetItemsToRender({irText, irImage});
  Run(EmfBuilder().Rec(kMoveTo, {3, 4}).Rec(kLineTo, {10, 0}).Rec(kRectangle, {0, 0, 5, 5}).Build());
  EXPECT_TRUE(Items<TgtShapeItem>().empty());
  EXPECT_EQ(proc->FCurrentPathPoint, (gdi::Point{3, 4}));
}

TEST_F(Replay, PolyPolygonInBothPointSizes) {
  Bytes p32;
  p32.Words({0, 0, 10, 10}).U32(2).U32(6).U32(3).U32(3);
  p32.Words({0, 0, 10, 0, 0, 10, 1, 1, 9, 1, 1, 9});
  Bytes p16;
  p16.Words({0, 0, 10, 10}).U32(2).U32(6).U32(3).U32(3);
  for (int16_t v : {0, 0, 10, 0, 0, 10, 1, 1, 9, 1, 1, 9}) p16.U16(static_cast<uint16_t>(v));
  Run(EmfBuilder().Rec(kPolyPolygon, p32).Rec(kPolyPolygon16, p16).Build(), 1, 2);
  auto items = Items<TgtPolyPolygonItem>();
  ASSERT_EQ(items.size(), 2u);
  for (TgtPolyPolygonItem* item : items) {
    EXPECT_EQ(item->NoPoly(), 2);
    EXPECT_EQ(item->FNoPoints, (std::vector<int32_t>{6, 3, 3}));
    ExpectPoints(item->FPoints, {{1, 2}, {11, 2}, {1, 12}, {2, 3}, {10, 3}, {2, 11}});
    EXPECT_TRUE(item->FillAlternate());
  }
}

// --- objects and state -----------------------------------------------------------------------

TEST_F(Replay, StockObjectsSelectTheirDefaults) {
  Run(EmfBuilder().Brush(1, 0, 0x0000FF).Rec(kSelectObject, {1}).Rec(kSelectObject, {0}).Build());
  EXPECT_EQ(proc->FCurrentBrush.GetColor(), 0xFFFFFFu);
  EXPECT_EQ(proc->FCurrentBrush.Style(), graphics::bsSolid);
  Run(EmfBuilder().Rec(kSelectObject, {static_cast<int32_t>(0x80000005)}).Build());
  EXPECT_EQ(proc->FCurrentBrush.Style(), graphics::bsClear);
  Run(EmfBuilder()
          .Brush(1, 0, 0x0000FF)
          .Rec(kSelectObject, {1})
          .Rec(kSelectObject, {static_cast<int32_t>(0x80000011)})
          .Build());
  EXPECT_EQ(proc->FCurrentBrush.GetColor(), 0x0000FFu);
}

TEST_F(Replay, ObjectsKeepTheirIndices) {
  // Deleting 2 leaves 3 in place; 9 lands at 9 and a table hole selects nothing.
  Run(EmfBuilder()
          .Brush(1, 0, 0x000001)
          .Brush(2, 0, 0x000002)
          .Brush(3, 0, 0x000003)
          .Brush(9, 0, 0x000009)
          .Rec(kDeleteObject, {2})
          .Rec(kSelectObject, {3})
          .Rec(kSelectObject, {2})
          .Rec(kSelectObject, {7})
          .Build());
  EXPECT_EQ(proc->FCurrentBrush.GetColor(), 0x000003u);
  Run(EmfBuilder().Brush(9, 0, 0x000009).Rec(kSelectObject, {9}).Build());
  EXPECT_EQ(proc->FCurrentBrush.GetColor(), 0x000009u);
  // An index the header's table cannot hold is ignored.
  Run(EmfBuilder().Brush(40, 0, 0x000040).Rec(kSelectObject, {40}).Build(16));
  EXPECT_EQ(proc->FCurrentBrush.GetColor(), 0xFFFFFFu);
  EXPECT_TRUE(proc->FGDIOBJList.empty());
}

TEST_F(Replay, ColoursPensAndFontsFromTheirRecords) {
  Run(EmfBuilder()
          .Rec(kSetTextColor, {0x01000005})
          .Pen(1, 0, 0, 0x00FF00)
          .Rec(kSelectObject, {1})
          .Font(2, -16, u"Arial", 600)
          .Font(3, -16, u"Arial", 700)
          .Build());
  EXPECT_EQ(proc->FTextColor, 0u);
  EXPECT_EQ(proc->FCurrentPen.Width(), 1);
  EXPECT_EQ(proc->FCurrentPen.GetColor(), 0x00FF00u);
  ASSERT_EQ(proc->FGDIOBJList.size(), 3u);
  const TgtFont& semibold = proc->FGDIOBJList[1]->FFont;
  EXPECT_FALSE(semibold.Style().Has(graphics::FontStyle::fsBold));
  EXPECT_TRUE(proc->FGDIOBJList[2]->FFont.Style().Has(graphics::FontStyle::fsBold));
  EXPECT_DOUBLE_EQ(semibold.FSize, 12.0 * 96 / ScreenDpi());
  EXPECT_EQ(semibold.Name(), u"Arial");
}

TEST_F(Replay, FontHeightsScaleWithTheMapping) {
  // A 32-unit font drawn at half size is a 12-point font at 96 dpi.
  Run(EmfBuilder()
          .Rec(kSetMapMode, {8})
          .Rec(kSetWindowExt, {1000, 1000})
          .Rec(kSetViewportExt, {500, 500})
          .Font(1, -32, u"Arial")
          .Font(2, -3200, u"Arial")
          .Build());
  EXPECT_DOUBLE_EQ(proc->FGDIOBJList[0]->FFont.FSize, 12.0 * 96 / ScreenDpi());
  EXPECT_DOUBLE_EQ(proc->FGDIOBJList[1]->FFont.FSize, 1200.0 * 96 / ScreenDpi());
}

TEST_F(Replay, RestoreDcPopsTheRestoredStateAndLaterOnes) {
  Run(EmfBuilder()
          .Rec(kSetTextColor, {1})
          .Rec(kSaveDC, Bytes())
          .Rec(kSetTextColor, {2})
          .Rec(kSaveDC, Bytes())
          .Rec(kSetTextColor, {3})
          .Rec(kRestoreDC, {-1})
          .Build());
  EXPECT_EQ(proc->FTextColor, 2u);
  EXPECT_EQ(proc->FMetaState.size(), 1u);
  // A save after a restore is the newest state again.
  Run(EmfBuilder()
          .Rec(kSetTextColor, {1})
          .Rec(kSaveDC, Bytes())
          .Rec(kSetTextColor, {2})
          .Rec(kSaveDC, Bytes())
          .Rec(kRestoreDC, {1})
          .Rec(kSetTextColor, {5})
          .Rec(kSaveDC, Bytes())
          .Rec(kSetTextColor, {6})
          .Rec(kRestoreDC, {-1})
          .Build());
  EXPECT_EQ(proc->FTextColor, 5u);
  EXPECT_TRUE(proc->FMetaState.empty());
}

TEST_F(Replay, RestoreDcWithoutStateOnlyResetsTheClip) {
  Run(EmfBuilder()
          .Rec(kSetTextColor, {7})
          .Rec(kRestoreDC, {-1})
          .Rec(kSaveDC, Bytes())
          .Rec(kSetTextColor, {8})
          .Rec(kRestoreDC, {0})
          .Build());
  EXPECT_EQ(proc->FTextColor, 8u);
  auto clips = Items<TgtClipItem>();
  ASSERT_EQ(clips.size(), 2u);
  for (TgtClipItem* c : clips) EXPECT_TRUE(c->Restore());
}

// --- clipping --------------------------------------------------------------------------------

TEST_F(Replay, ClipRegionsCarryTheirBoundsFirst) {
  Run(EmfBuilder().ClipRegion(5, {{0, 0, 10, 10}, {20, 0, 30, 10}, {0, 20, 30, 30}}).ClipRegion(5, {}).Build(), 1,
      2);
  auto clips = Items<TgtClipItem>();
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_EQ(clips[0]->NoRects(), 4);
  EXPECT_EQ(clips[0]->GetRects(0), (TRect{1, 2, 31, 32}));
  EXPECT_EQ(clips[0]->GetRects(3), (TRect{1, 22, 31, 32}));
  EXPECT_EQ(clips[0]->Mode(), 5u);
  EXPECT_FALSE(clips[0]->Restore());
  EXPECT_TRUE(clips[1]->Restore());
}

TEST_F(Replay, IntersectClipIsUndoneByTheNextRestore) {
  Run(EmfBuilder().Rec(kSaveDC, Bytes()).Rec(kIntersectClip, {1, 2, 3, 4}).Rec(kRestoreDC, {-1}).Build(), 10, 10);
  auto clips = Items<TgtClipItem>();
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_EQ(clips[0]->GetRects(0), (TRect{11, 12, 13, 14}));
  EXPECT_TRUE(clips[0]->FromInsert());
  EXPECT_TRUE(clips[1]->Restore());
  EXPECT_TRUE(clips[1]->FromInsert());
}

// --- text ------------------------------------------------------------------------------------

TEST_F(Replay, TextTakesPositionSpacingAndAlignment) {
  const std::vector<int32_t> dx(5, 7);
  Run(EmfBuilder().ExtTextOutW(10, 20, u"Hello", dx).Rec(kSetTextAlign, {2}).ExtTextOutW(10, 20, u"Hello", dx).Build(),
      5, 7);
  auto texts = Items<TgtTextItem>();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(Line(*texts[0]), u"Hello");
  EXPECT_DOUBLE_EQ(texts[0]->X(), 15);
  // Top-aligned: the top of the font's cells at the reference point.
  gdi::TextMetricW tm;
  ASSERT_TRUE(gdi::FontMetrics(texts[0]->Font(), tm));
  const double em = texts[0]->Font().Size() * 96 / 72.0;
  EXPECT_DOUBLE_EQ(texts[0]->Y() + em - tm.tmAscent, 27);
  EXPECT_EQ(texts[0]->FCharSpaceArray, std::vector<double>(5, 7.0));
  EXPECT_TRUE(texts[0]->IsFromMetafile());
  EXPECT_EQ(texts[1]->Alignment(), haRight);
  EXPECT_DOUBLE_EQ(texts[1]->X(), 15 - 35);
  EXPECT_DOUBLE_EQ(texts[1]->Y(), texts[0]->Y());
}

TEST_F(Replay, UpdateCpTextChainsByTheMeasuredWidth) {
  Run(EmfBuilder()
          .Font(1, -16, u"Arial")
          .Rec(kSelectObject, {1})
          .Rec(kSetTextAlign, {1})
          .Rec(kMoveTo, {10, 20})
          .ExtTextOutW(0, 0, u"ab", {})
          .ExtTextOutW(0, 0, u"cd", {})
          .Build());
  auto texts = Items<TgtTextItem>();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_DOUBLE_EQ(texts[0]->X(), 10);
  const double width = GetTextExtent(u"ab", texts[0]->Font()).cx;
  EXPECT_GT(width, 0);
  EXPECT_DOUBLE_EQ(texts[1]->X(), 10 + width);
  EXPECT_DOUBLE_EQ(texts[1]->Y(), texts[0]->Y());
  // Without dx the advances come from the font.
  double sum = 0;
  for (double d : texts[0]->FCharSpaceArray) sum += d;
  EXPECT_DOUBLE_EQ(sum, width);
}

TEST_F(Replay, TextCharactersAreCleanedUp) {
  Run(EmfBuilder()
          .ExtTextOutW(0, 0, u"it\u2019s", {})
          .ExtTextOutW(0, 0, u"\u007F\u009D", {})
          .ExtTextOutW(0, 0, u"", {})
          .ExtTextOutA(0, 0, "caf\xE9\x92")
          .Build());
  auto texts = Items<TgtTextItem>();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(Line(*texts[0]), u"it\u02BCs");
  EXPECT_EQ(Line(*texts[1]), u"");
  EXPECT_EQ(Line(*texts[2]), u"");
  EXPECT_EQ(Line(*texts[3]), u"caf\u00E9\u2019");
}

TEST_F(Replay, GlyphIndexTextComesBackAsCharacters) {
  graphics::Font font;
  font.SetName(u"Liberation Sans");
  font.SetHeight(-16);
  gdi::HDC dc = gdi::GetDC();
  gdi::HFONT hf = gdi::CreateFontIndirect(gdi::LogFontFromFont(font));
  gdi::HFONT old = gdi::SelectObject(dc, hf);
  uint16_t glyphs[2] = {};
  ASSERT_NE(gdi::GetGlyphIndicesW(dc, u"Hi", glyphs, 0), gdi::GDI_ERROR);
  gdi::SelectObject(dc, old);
  gdi::DeleteObject(hf);
  gdi::ReleaseDC(dc);
  ASSERT_NE(glyphs[0], glyphs[1]);
  Run(EmfBuilder()
          .Font(1, -16, u"Liberation Sans")
          .Rec(kSelectObject, {1})
          .ExtTextOutW(0, 0, std::u16string{static_cast<char16_t>(glyphs[0]), static_cast<char16_t>(glyphs[1])},
                       {9, 4}, gdi::ETO_GLYPH_INDEX)
          .Build());
  auto texts = Items<TgtTextItem>();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(Line(*texts[0]), u"Hi");
}

TEST(TextAlignment, FlagsBecomeOneMemberPerAxis) {
  struct Case {
    uint32_t flags;
    TgtEMFAlignmentSet set;
  };
  const Case cases[] = {
      {0, {TA_NOUPDATECP, TA_LEFT, TA_TOP}},
      {1, {TA_UPDATECP, TA_LEFT, TA_TOP}},
      {2, {TA_NOUPDATECP, TA_RIGHT, TA_TOP}},
      {6, {TA_NOUPDATECP, TA_CENTER, TA_TOP}},
      {8, {TA_NOUPDATECP, TA_LEFT, TA_BOTTOM}},
      {24 | 6 | 1, {TA_UPDATECP, TA_CENTER, TA_BASELINE}},
      {256 | 2, {TA_NOUPDATECP, TA_RIGHT, TA_TOP, TA_RTLREADING}},
  };
  for (const Case& c : cases) EXPECT_EQ(TextAlignmentFromFlags(c.flags), c.set) << c.flags;
}

TEST_F(Replay, BaselineTextMovesUpByTheFontSize) {
  // -16 pixels at 96 dpi is 12 points, whose em is 16 engine pixels.
  Run(EmfBuilder()
          .Font(1, -16, u"Arial")
          .Rec(kSelectObject, {1})
          .Rec(kSetTextAlign, {24})
          .ExtTextOutW(10, 100, u"x", {8})
          .Build());
  auto texts = Items<TgtTextItem>();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->Font().Size(), 12 * 96 / ScreenDpi());
  EXPECT_DOUBLE_EQ(texts[0]->Y(), 100 - texts[0]->Font().Size() * 96 / 72.0);
  EXPECT_DOUBLE_EQ(texts[0]->X(), 10);
}

// The opaque rectangle is painted in the background colour, with text or
// without (how pictures paint plain backgrounds), whatever brush is selected.
// A y-up picture (negative window extent): its text stays upright at its
// size, sits on its baseline, and an escapement turns the other way on the
// page; a y-down one keeps its angle.
TEST_F(Replay, YUpPicturesKeepTextUprightOnItsBaseline) {
  Run(EmfBuilder()
          .Rec(kSetMapMode, {8})
          .Rec(kSetWindowExt, {4000, -3000})
          .Rec(kSetWindowOrg, {0, 3000})
          .Rec(kSetViewportExt, {400, 300})
          .Font(1, -320, u"Arial")
          .Rec(kSelectObject, {1})
          .Rec(kSetTextAlign, {24})
          .ExtTextOutW(1200, 2500, u"x", {80})
          .Font(2, -320, u"Arial", 400, 2700)
          .Rec(kSelectObject, {2})
          .ExtTextOutW(500, 1500, u"x", {80})
          .Build());
  auto texts = Items<TgtTextItem>();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->Font().Size(), 24);  // 320 units of 0.1 pixel: 32 pixels
  EXPECT_DOUBLE_EQ(texts[0]->X(), 120);
  EXPECT_DOUBLE_EQ(texts[0]->Y(), 50 - 32);  // the baseline at y 50, the top an em above
  EXPECT_EQ(texts[1]->RotationAngle(), 90);   // reads upwards, as 270 degrees do in y-up units
  EXPECT_DOUBLE_EQ(texts[1]->X(), 50 - 32);  // the em lies to the left of an upward baseline
  EXPECT_NEAR(texts[1]->Y(), 150, 1e-9);

  Run(EmfBuilder().Font(1, -32, u"Arial", 400, 2700).Rec(kSelectObject, {1}).ExtTextOutW(0, 0, u"x", {8}).Build());
  texts = Items<TgtTextItem>();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[2]->RotationAngle(), 270);
}

TEST_F(Replay, OpaqueTextBackgroundIsAnOutlineFreeRectangle) {
  Run(EmfBuilder()
          .Rec(25, {0x00FF00})  // SETBKCOLOR
          .ExtTextOutW(0, 0, u"a", {5}, gdi::ETO_OPAQUE | gdi::ETO_CLIPPED, {1, 2, 30, 40})
          .Rec(kSelectObject, {static_cast<int32_t>(0x80000005)})  // the null brush
          .ExtTextOutW(0, 0, u"", {}, gdi::ETO_OPAQUE, {3, 4, 50, 60})
          .Build());
  auto shapes = Items<TgtShapeItem>();
  std::erase_if(shapes, [](TgtShapeItem* shape) { return shape->ShapeType() != stRectangle; });
  ASSERT_EQ(shapes.size(), 2u);
  ExpectPoints(shapes[0]->GetPoints(), {{1, 2}, {30, 40}});
  ExpectPoints(shapes[1]->GetPoints(), {{3, 4}, {50, 60}});
  for (TgtShapeItem* shape : shapes) {
    EXPECT_EQ(shape->Brush()->GetColor(), 0x00FF00u);
    EXPECT_EQ(shape->Brush()->Style(), graphics::bsSolid);
    EXPECT_EQ(shape->Pen().Style(), graphics::psClear);
  }
  auto texts = Items<TgtTextItem>();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_TRUE(texts[0]->IsClipRect());
  EXPECT_EQ(texts[0]->ClipRect(), (TgtRect{1, 2, 30, 40}));
}

// The short text record: UTF-16 with a box (here painted opaque), and
// single bytes without one; both keep their place and characters.
TEST_F(Replay, ShortTextRecordsAreDrawnLikeFullOnes) {
  constexpr uint32_t kSmallTextOut = 108, kNoRect = 0x100, kSmallChars = 0x200;
  Bytes wide, narrow;
  wide.Words({10, 20}).U32(2).U32(gdi::ETO_OPAQUE).U32(1).F32(1).F32(1).Words({5, 6, 50, 30}).Text16(u"Hi").Pad4();
  narrow.Words({70, 40}).U32(3).U32(kNoRect | kSmallChars).U32(1).F32(1).F32(1).Raw("caf").Pad4();
  Run(EmfBuilder()
          .Rec(18, {1})  // SETBKMODE transparent: no cells, only the box
          .Rec(kSmallTextOut, wide)
          .Rec(kSmallTextOut, narrow)
          .Build());
  auto texts = Items<TgtTextItem>();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(Line(*texts[0]), u"Hi");
  EXPECT_EQ(Line(*texts[1]), u"caf");
  EXPECT_DOUBLE_EQ(texts[0]->X(), 10);
  EXPECT_DOUBLE_EQ(texts[1]->X(), 70);
  EXPECT_DOUBLE_EQ(texts[1]->Y() - texts[0]->Y(), 20);
  auto shapes = Items<TgtShapeItem>();
  ASSERT_EQ(shapes.size(), 1u);
  ExpectPoints(shapes[0]->GetPoints(), {{5, 6}, {50, 30}});
}

// --- text placed as recorded ------------------------------------------------------------------

// A 400 x 300 pixel picture recorded on the screen by our recorder, in
// Arial 20 pixels high turned by the escapement (tenths of a degree).
std::string RecordedText(int escapement, const std::function<void(gdi::HDC)>& draw) {
  const gdi::Rect frame{0, 0, 400 * 2540 / 96, 300 * 2540 / 96};
  gdi::HDC dc = gdi::CreateEnhMetaFileW(nullptr, &frame, u"");
  gdi::LogFont lf;
  lf.lfHeight = -20;
  lf.lfEscapement = lf.lfOrientation = escapement;
  lf.lfWeight = 400;
  lf.SetFaceName(u"Arial");
  gdi::HFONT font = gdi::CreateFontIndirect(lf);
  gdi::SelectObject(dc, font);
  draw(dc);
  const std::string emf = gdi::CloseEnhMetaFile(dc);
  gdi::DeleteObject(font);
  return emf;
}

// Where the page draws a text item from lies one font size above its
// baseline, along the text's up direction: the baseline's start.
TgtPoint BaselineStart(const TgtTextItem& t) {
  const double em = t.Font().Size() * t.Font().PixelsPerInch() / 72.0;
  const double a = t.RotationAngle() * std::numbers::pi / 180;
  return {t.X() + em * std::sin(a), t.Y() + em * std::cos(a)};
}

// The baseline lies the font's ascent below a top-aligned reference point
// and its descent above a bottom-aligned one; right and centred text ends
// or centres on it by its dx advances.
TEST_F(Replay, RecordedTextSitsOnTheBaselineItsAlignmentGives) {
  const struct {
    const char* what;
    uint32_t align;
    int escapement;
  } cases[] = {
      {"top left", gdi::TA_TOP | gdi::TA_LEFT, 0},          {"bottom left", gdi::TA_BOTTOM | gdi::TA_LEFT, 0},
      {"baseline left", gdi::TA_BASELINE | gdi::TA_LEFT, 0}, {"top right", gdi::TA_TOP | gdi::TA_RIGHT, 0},
      {"bottom centre", gdi::TA_BOTTOM | gdi::TA_CENTER, 0}, {"top left, turned up", gdi::TA_TOP, 900},
      {"bottom right, turned up", gdi::TA_BOTTOM | gdi::TA_RIGHT, 900},
  };
  const int dx[] = {12, 12, 12};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = Items<TgtTextItem>().size();
    Run(RecordedText(c.escapement, [&](gdi::HDC dc) {
      gdi::SetBkMode(dc, gdi::TRANSPARENT);
      gdi::SetTextAlign(dc, c.align);
      gdi::ExtTextOutW(dc, 100, 150, 0, nullptr, u"Hxg", dx);
    }));
    auto texts = Items<TgtTextItem>();
    ASSERT_EQ(texts.size(), before + 1);
    const TgtTextItem& t = *texts.back();
    gdi::TextMetricW tm;
    ASSERT_TRUE(gdi::FontMetrics(t.Font(), tm));
    const double along = (c.align & gdi::TA_CENTER) == gdi::TA_CENTER ? -18 : (c.align & gdi::TA_RIGHT) ? -36 : 0;
    const double down = (c.align & gdi::TA_BASELINE) == gdi::TA_BASELINE ? 0
                        : (c.align & gdi::TA_BOTTOM)                   ? -tm.tmDescent
                                                                        : tm.tmAscent;
    const double a = t.RotationAngle() * std::numbers::pi / 180;
    const TgtPoint b = BaselineStart(t);
    EXPECT_NEAR(b.X, 100 + along * std::cos(a) + down * std::sin(a), 1e-6);
    EXPECT_NEAR(b.Y, 150 - along * std::sin(a) + down * std::cos(a), 1e-6);
  }
}

// Text drawn at the current position moves it by the record's advances
// (not the font's widths), along the text's direction: forward when
// left-aligned, back when right-aligned, not at all when centred.
TEST_F(Replay, RecordedTextAtTheCurrentPositionAdvancesAlongItsDirection) {
  const struct {
    const char* what;
    uint32_t align;
    int escapement;
    double dx, dy;  // from the first text to the second
  } cases[] = {
      {"left", gdi::TA_LEFT, 0, 70, 0},        {"left, turned up", gdi::TA_LEFT, 900, 0, -70},
      {"left, turned down", gdi::TA_LEFT, 2700, 0, 70}, {"right", gdi::TA_RIGHT, 0, -70, 0},
      {"centre", gdi::TA_CENTER, 0, 0, 0},
  };
  const int dx[] = {30, 40};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = Items<TgtTextItem>().size();
    Run(RecordedText(c.escapement, [&](gdi::HDC dc) {
      gdi::SetBkMode(dc, gdi::TRANSPARENT);
      gdi::SetTextAlign(dc, c.align | gdi::TA_BASELINE | gdi::TA_UPDATECP);
      gdi::MoveToEx(dc, 150, 150, nullptr);
      gdi::ExtTextOutW(dc, 0, 0, 0, nullptr, u"ab", dx);
      gdi::ExtTextOutW(dc, 0, 0, 0, nullptr, u"cd", dx);
    }));
    auto texts = Items<TgtTextItem>();
    ASSERT_EQ(texts.size(), before + 2);
    const TgtTextItem &first = *texts[before], &second = *texts[before + 1];
    const double shift = (c.align & gdi::TA_CENTER) == gdi::TA_CENTER ? 35 : (c.align & gdi::TA_RIGHT) ? 70 : 0;
    const double a = first.RotationAngle() * std::numbers::pi / 180;
    EXPECT_NEAR(BaselineStart(first).X, 150 - shift * std::cos(a), 1e-6);
    EXPECT_NEAR(BaselineStart(first).Y, 150 + shift * std::sin(a), 1e-6);
    EXPECT_NEAR(second.X() - first.X(), c.dx, 1e-6);
    EXPECT_NEAR(second.Y() - first.Y(), c.dy, 1e-6);
  }
}

// In opaque mode the cells of the text are painted in the background
// colour, white too; in transparent mode nothing is.
TEST_F(Replay, RecordedOpaqueTextPaintsItsCells) {
  const int dx[] = {10, 15};
  Run(RecordedText(0, [&](gdi::HDC dc) {
    gdi::SetBkMode(dc, gdi::OPAQUE);
    gdi::SetBkColor(dc, 0xFFFFFF);
    gdi::ExtTextOutW(dc, 20, 30, 0, nullptr, u"ab", dx);
    gdi::SetBkMode(dc, gdi::TRANSPARENT);
    gdi::ExtTextOutW(dc, 20, 90, 0, nullptr, u"ab", dx);
  }));
  auto texts = Items<TgtTextItem>();
  ASSERT_EQ(texts.size(), 2u);
  gdi::TextMetricW tm;
  ASSERT_TRUE(gdi::FontMetrics(texts[0]->Font(), tm));
  auto shapes = Items<TgtShapeItem>();
  ASSERT_EQ(shapes.size(), 1u);
  const double h = tm.tmAscent + tm.tmDescent;
  ExpectPoints(shapes[0]->GetPoints(), {{20, 30}, {45, 30}, {45, 30 + h}, {20, 30 + h}});
  EXPECT_EQ(shapes[0]->Brush()->GetColor(), 0xFFFFFFu);
  EXPECT_EQ(shapes[0]->Brush()->Style(), graphics::bsSolid);
  EXPECT_EQ(shapes[0]->Pen().Style(), graphics::psClear);
  // The text itself paints no second background.
  for (TgtTextItem* t : texts) EXPECT_EQ(t->Brush().Style(), graphics::bsClear);
}

// Characters left out of the text (zeros, control codes of single-byte
// text) keep their advance: the characters after them stay in place.
TEST_F(Replay, RecordedTextKeepsTheAdvanceOfCharactersLeftOut) {
  const int wide[] = {10, 20, 30}, narrow[] = {5, 9, 4};
  Run(RecordedText(0, [&](gdi::HDC dc) {
    gdi::SetBkMode(dc, gdi::TRANSPARENT);
    gdi::ExtTextOutW(dc, 10, 10, 0, nullptr, std::u16string_view(u"a\0b", 3), wide);
    gdi::ExtTextOutA(dc, 10, 50, 0, nullptr, "\x7F" "a\x7F", narrow);
  }));
  auto texts = Items<TgtTextItem>();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(Line(*texts[0]), u"ab");
  EXPECT_EQ(texts[0]->FCharSpaceArray, (std::vector<double>{30, 30}));
  EXPECT_DOUBLE_EQ(texts[0]->X(), 10);
  EXPECT_EQ(Line(*texts[1]), u"a");
  EXPECT_EQ(texts[1]->FCharSpaceArray, (std::vector<double>{13}));
  EXPECT_DOUBLE_EQ(texts[1]->X(), 15);  // after the leading control code's advance
}

// --- paths and region fills ------------------------------------------------------------------

TEST_F(Replay, PathRecordsFrameTheirFigures) {
  Bytes fillRgn;  // bounds, cbRgnData, ihBrush, region of one rectangle
  fillRgn.Words({3, 4, 13, 14}).U32(48).U32(33).U32(32).U32(1).U32(1).U32(16).Words({3, 4, 13, 14, 3, 4, 13, 14});
  Run(EmfBuilder()
          .Rec(19, {2})  // SETPOLYFILLMODE winding
          .Rec(59, Bytes())
          .Rec(kRectangle, {0, 0, 5, 5})
          .Rec(60, Bytes())
          .Rec(62, {0, 0, 5, 5})  // FILLPATH with its bounds
          .Rec(67, {4})
          .Brush(1, 0, 0x0000AA)
          .Rec(71, fillRgn)
          .Build());
  auto paths = Items<TgtPathItem>();
  ASSERT_EQ(paths.size(), 4u);
  EXPECT_EQ(paths[0]->FPathOperation, poBeginPath);
  EXPECT_EQ(paths[1]->FPathOperation, poEndPath);
  EXPECT_EQ(paths[2]->FPathOperation, poFillPath);
  EXPECT_FALSE(paths[2]->FFillAlternate);
  ASSERT_NE(paths[2]->Brush(), nullptr);
  EXPECT_EQ(paths[3]->FPathOperation, poSelectClipPath);
  EXPECT_EQ(paths[3]->FMode, 4u);
  // The figure sits between begin and end; the region fill with a brush
  // index outside the table takes the current brush.
  auto& items = *engine.CurrentDocumentItems();
  EXPECT_NE(dynamic_cast<TgtShapeItem*>(items[1]), nullptr);
  auto shapes = Items<TgtShapeItem>();
  ASSERT_EQ(shapes.size(), 2u);
  ExpectPoints(shapes[1]->GetPoints(), {{3, 4}, {13, 14}});
  EXPECT_EQ(shapes[1]->Brush()->GetColor(), 0xFFFFFFu);
  EXPECT_EQ(shapes[1]->Pen().Style(), graphics::psClear);
}

// --- fills and ignored records ---------------------------------------------------------------

TEST_F(Replay, BlitsWithoutBitmapFillOnlyForPatternOperations) {
  Bytes comment;
  comment.U32(8).U32(0x2B464D45).U32(0);
  Run(EmfBuilder()
          .Brush(1, 0, 0x123456)
          .Rec(kSelectObject, {1})
          .BitBltFill(0, 0, 10, 10, 0x8800C6)
          .BitBltFill(1, 2, 10, 10, 0xF00021)
          .Rec(kGdiComment, comment)
          .Build());
  auto shapes = Items<TgtShapeItem>();
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0]->ShapeType(), stRectangle);
  ExpectPoints(shapes[0]->GetPoints(), {{1, 2}, {11, 12}});
  ASSERT_NE(shapes[0]->Brush(), nullptr);
  EXPECT_EQ(shapes[0]->Brush()->GetColor(), 0x123456u);
  EXPECT_EQ(shapes[0]->Pen().Style(), graphics::psClear);
  EXPECT_EQ(ItemCount(), 2u);  // the fill and the end-of-file item
}

// A picture drawn only in EMF+ records is known as such when it is replayed;
// without an EMF+ player its classic records replay as they are.
TEST_F(Replay, EmfPlusOnlyPicturesAreRecognised) {
  Bytes emfPlus;  // data size, "EMF+", an EMF+ header record
  emfPlus.U32(32).U32(0x2B464D45).U32(0x00014001).U32(28).U32(16).U32(0xDBC01002).U32(1).U32(96).U32(96);
  Run(EmfBuilder().Rec(kGdiComment, emfPlus).Rec(kIntersectClip, {0, 0, 10, 10}).Build());
  EXPECT_TRUE(proc->FEmfPlusOnly);
  EXPECT_EQ(Items<TgtClipItem>().size(), 1u);
  Run(EmfBuilder().Rec(kGdiComment, emfPlus).Rec(kRectangle, {0, 0, 10, 10}).Build());
  EXPECT_FALSE(proc->FEmfPlusOnly);
}

// With the EMF+ player installed (as the program does), an EMF+-only
// picture replays as the classic records its drawing becomes: opaque fills
// as paths, and a picture needing alpha as one bitmap the size of the page.
TEST_F(Replay, EmfPlusOnlyPicturesAreDrawn) {
  auto record = [](raster::Color fill) {
    rtl::MemoryStream out;
    const raster::RectF frame{0, 0, 96, 48};
    {
      raster::Metafile m(out, nullptr, &frame, raster::MetafileFrameUnit::Pixel, raster::EmfType::EmfPlusOnly);
      raster::Graphics g(m);
      g.FillRectangle(raster::SolidBrush(fill), {10, 10, 40, 20});
    }
    return out.Bytes();
  };
  raster::InstallEmfPlusPlayer();
  Run(record(raster::Color(255, 0, 0)));
  EXPECT_TRUE(proc->FEmfPlusOnly);
  auto paths = Items<TgtPathItem>();
  const auto fill = std::find_if(paths.begin(), paths.end(), [](auto* p) { return p->FPathOperation == poFillPath; });
  ASSERT_NE(fill, paths.end());
  ASSERT_NE((*fill)->Brush(), nullptr);
  EXPECT_EQ((*fill)->Brush()->GetColor(), 0x0000FFu);  // red as a COLORREF
  EXPECT_TRUE(Items<TgtImageItem>().empty());

  engine.BeginDoc();
  Run(record(raster::Color(128, 255, 0, 0)));
  auto images = Items<TgtImageItem>();
  ASSERT_EQ(images.size(), 1u);
  EXPECT_NEAR(images[0]->FWidth, 96, 0.5);
  EXPECT_NEAR(images[0]->FHeight, 48, 0.5);
  gdi::SetEmfPlusPlayer(nullptr);
}

// --- metafiles from outside ------------------------------------------------------------------

std::string PlaceableWmf() {
  Bytes rect;  // META_RECTANGLE: bottom, right, top, left
  rect.U32(7).U16(0x041B).U16(60).U16(110).U16(20).U16(10);
  Bytes text;
  text.U32(7).U16(0x0521).U16(2).Raw("Hi").U16(30).U16(40);  // count, string, y, x
  Bytes eof;
  eof.U32(3).U16(0);
  const std::string body = rect.s + text.s + eof.s;
  Bytes header;
  header.U16(1).U16(9).U16(0x300).U32(static_cast<uint32_t>((18 + body.size()) / 2)).U16(0).U32(7).U16(0);
  Bytes placeable;
  placeable.U32(0x9AC6CDD7).U16(0).U16(0).U16(0).U16(200).U16(100).U16(96).U32(0);
  uint16_t sum = 0;
  for (size_t i = 0; i < 20; i += 2)
    sum ^= static_cast<uint16_t>(static_cast<uint8_t>(placeable.s[i]) | static_cast<uint8_t>(placeable.s[i + 1]) << 8);
  placeable.U16(sum);
  return placeable.s + header.s + body;
}

TEST_F(Replay, PlaceableWmfReplaysIntoShapesAndText) {
  rtl::MemoryStream stream(PlaceableWmf());
  graphics::Metafile wmf;
  wmf.LoadFromStream(stream);
  proc = std::make_unique<TgtMetafileProcessor>(engine);
  proc->Execute(wmf, 0, 0);
  auto shapes = Items<TgtShapeItem>();
  ASSERT_GE(shapes.size(), 1u);
  EXPECT_EQ(shapes[0]->ShapeType(), stRectangle);
  auto texts = Items<TgtTextItem>();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(Line(*texts[0]), u"Hi");
}

TEST_F(Replay, HostileRecordsAreSkippedOrEndTheReplay) {
  const std::string rect = EmfBuilder().Rec(kRectangle, {1, 1, 2, 2}).Build();
  struct Case {
    const char* name;
    std::string emf;
  };
  Bytes tooManyPoints;
  tooManyPoints.Words({0, 0, 1, 1}).U32(1000).Words({1, 1});
  std::string truncated = rect;
  truncated.resize(truncated.size() - 8);
  std::string badString = EmfBuilder().ExtTextOutW(0, 0, u"ab", {3, 3}).Build();
  badString[108 + 48] = 0x7F;  // offString far outside the record
  std::string badDx = EmfBuilder().ExtTextOutW(0, 0, u"ab", {3, 3}).Build();
  badDx[108 + 72] = 0x7F;  // offDx far outside the record
  std::string hugeSize = rect;
  hugeSize[108 + 4] = 0x70;  // a record size past the file
  const std::vector<Case> cases = {
      {"truncated", truncated},
      {"record size past the file", hugeSize},
      {"count beyond the record", EmfBuilder().Rec(kPolygon, tooManyPoints).Build()},
      {"offString outside", badString},
      {"offDx outside", badDx},
      {"garbage", std::string(200, '\x41')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NO_THROW(Run(c.emf));
    for (TgtTextItem* t : Items<TgtTextItem>()) EXPECT_LE(t->FCharSpaceArray.size(), 2u);
  }
}

// --- the engine's own replay -----------------------------------------------------------------

// An engine that keeps its base replayer and counts what reaches the output.
class CountingEngine : public TgtCustomDocumentEngine {
 public:
  int rectangles = 0;
  std::vector<std::u16string> texts;

 protected:
  void RenderRectangle(const graphics::Pen&, const graphics::Brush*, double, double, double, double) override {
    ++rectangles;
  }
  void RenderTextItem(TgtTextItem& item) override { texts.push_back(item.Lines().Count() ? item.Lines().GetString(0) : u""); }
};

TEST(ReplayEngine, PagesAreReplayedByTheProcessor) {
  CountingEngine e;
  e.SetMeasurementUnit(muPixels);
  e.Preferences();
  e.BeginDoc();
  e.Rectangle(10, 10, 50, 50, true);
  e.TextOut(10, 60, u"Page text");
  e.EndDoc();
  EXPECT_EQ(e.rectangles, 1);
  EXPECT_EQ(e.texts, (std::vector<std::u16string>{u"Page text"}));
}

}  // namespace
}  // namespace docengine
