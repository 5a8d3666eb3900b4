// The second engine's picture replay: bitmap records combined by their
// raster operations, clip state without items, pens and fonts in whole
// units, text taken byte by byte, fonts sized again after a restore, the
// framework's page recordings, and damaged files.
#include "docengine/variant/metafile_processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "docengine/variant/document_engine.h"
#include "platform/gdi/canvas.h"
#include "platform/gdi/symbol_maps.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/raster/bitmap.h"
#include "platform/raster/graphics.h"
#include "tests/docengine/emf_builder.h"
#include "tests/docengine/emf_dib.h"
#include "tests/docengine/recording_engine.h"
#include "tests/support/test_support.h"

namespace variant {
namespace {

using docengine::TgtClipItem;
using docengine::TgtImageItem;
using docengine::TgtPolyPolygonItem;
using docengine::TgtShapeItem;
using docengine::TgtTextItem;
using docengine::testing::RecordingEngine;
using emftest::Blt;
using emftest::Bytes;
using emftest::Dib;
using emftest::EmfBuilder;
using emftest::MakeDib;

constexpr uint32_t kCopy = 0xCC0020, kXor = 0x660046, kAnd = 0x8800C6;
constexpr graphics::Color kRed = 0x0000FF, kGreen = 0x00FF00, kYellow = 0x00FFFF, kBlack = 0, kWhite = 0xFFFFFF;

enum : uint32_t {
  kSetMapMode = 17, kSetWindowExt = 9, kSetViewportExt = 11, kMoveTo = 27, kIntersectClip = 30, kSaveDC = 33,
  kRestoreDC = 34, kSetWorldTransform = 35, kSelectObject = 37, kRectangle = 43, kLineTo = 54,
  kPolyPolygon16 = 91, kAlphaBlend = 114,
};

class ReplayEngine : public EngineRules<RecordingEngine> {};

Dib Solid(int w, int h, graphics::Color c) { return MakeDib(w, h, 24, [c](int, int) { return c; }); }
// Black where the picture shows (its bottom-right quarter), white elsewhere.
Dib Mask(int w) {
  return MakeDib(w, w, 1, [w](int x, int y) { return x >= w / 2 && y >= w / 2 ? 0u : 1u; }, {kBlack, kWhite});
}

Bytes Scale(float s) { return Bytes().F32(s).F32(0).F32(0).F32(s).F32(0).F32(0); }

class VariantReplay : public ::testing::Test {
 protected:
  VariantReplay() {
    engine.SetMeasurementUnit(docengine::muPixels);
    engine.BeginDoc();
  }
  void Run(const std::string& emf) {
    proc = std::make_unique<TgtMetafileProcessor>(engine);
    proc->FCombineCharsToSentence = true;
    proc->Execute(std::string_view(emf), 0, 0);
  }
  template <class T>
  std::vector<T*> Items() const {
    return engine.Items<T>();
  }
  const graphics::Bitmap* Slot(int index) {
    auto& list = engine.ImageResources();
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    return dynamic_cast<const graphics::Bitmap*>(list[static_cast<size_t>(index)].Picture.get());
  }

  ReplayEngine engine;
  std::unique_ptr<TgtMetafileProcessor> proc;
};

// --- bitmaps ---------------------------------------------------------------------------------

TEST_F(VariantReplay, AnAndBitBltAddsNothing) {
  EmfBuilder e;
  Blt(e, 76, 0, 0, 10, 10, kAnd, Mask(10));
  Run(e.Build());
  EXPECT_TRUE(Items<TgtImageItem>().empty());
  EXPECT_EQ(engine.ImageResourceCount(), 0u);
}

// Records at one place combine into the first one's slot, each by its own
// operation: red, AND the mask (black in its bottom-right quarter), XOR green.
TEST_F(VariantReplay, BitmapsAtOnePlaceCombineByTheirOperations) {
  struct Case {
    const char* name;
    uint32_t type;
    graphics::Color corner, elsewhere;
  } cases[] = {
      {"stretchblt", 77, kGreen, kYellow},
      // The AND adds nothing: green XOR red everywhere.
      {"bitblt", 76, kYellow, kYellow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (engine.IsDocumentStarted()) engine.EndDoc();
    engine.BeginDoc();
    EmfBuilder e;
    Blt(e, c.type, 20, 20, 10, 10, kXor, Solid(10, 10, kRed), 10, 10);
    Blt(e, c.type, 20, 20, 10, 10, kAnd, Mask(10), 10, 10);
    Blt(e, c.type, 20, 20, 10, 10, kXor, Solid(10, 10, kGreen), 10, 10);
    Run(e.Build());
    const auto images = Items<TgtImageItem>();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_FALSE(images[0]->FIsFromMetafile);
    const graphics::Bitmap* bitmap = Slot(images[0]->FIndexNo);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->Pixel(7, 7), c.corner);
    EXPECT_EQ(bitmap->Pixel(1, 1), c.elsewhere);
    EXPECT_EQ(bitmap->CopyMode(), kXor);
    // Combined records leave no slot behind; the lists stay in step.
    EXPECT_EQ(engine.ImageResourceCount(), 1u);
    EXPECT_EQ(engine.ImageHashes().size(), 1u);
  }
}

// A half-transparent red square (alpha with premultiplied colours) shows
// pink on white, in both replays.
TEST_F(VariantReplay, AlphaBlendShowsThePictureOverWhite) {
  const Dib half = MakeDib(10, 10, 32, [](int, int) { return 0x80000080u; });
  const uint32_t blend = 0x01FF0000;  // AC_SRC_OVER, constant alpha 255, AC_SRC_ALPHA
  EmfBuilder e;
  Blt(e, kAlphaBlend, 5, 5, 10, 10, blend, half, 10, 10);
  const std::string emf = e.Build();
  for (bool second : {false, true}) {
    SCOPED_TRACE(second ? "second replay" : "main replay");
    if (engine.IsDocumentStarted()) engine.EndDoc();
    engine.BeginDoc();
    if (second) {
      Run(emf);
    } else {
      docengine::TgtMetafileProcessor main(engine);
      main.Execute(std::string_view(emf), 0, 0);
    }
    const auto images = Items<TgtImageItem>();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->FX, 5);
    EXPECT_EQ(images[0]->FY, 5);
    const graphics::Bitmap* bitmap = Slot(images[0]->FIndexNo);
    ASSERT_TRUE(bitmap);
    EXPECT_LE(testsupport::ColorDistance(bitmap->Pixel(4, 4), graphics::RGB(255, 127, 127)), 1);
  }
}

// --- clipping, shapes, pens ------------------------------------------------------------------

// Notes whether a clip rectangle is set as each text record sizes its font.
class ClipProbe : public TgtMetafileProcessor {
 public:
  using TgtMetafileProcessor::TgtMetafileProcessor;
  std::vector<bool> clipAtText;

 protected:
  graphics::Font TextItemFont(bool wide) override {
    clipAtText.push_back(FIsClipRect);
    return TgtMetafileProcessor::TextItemFont(wide);
  }
};

TEST_F(VariantReplay, ClipRectangleSetsTheStateUntilTheNextText) {
  ClipProbe probe(engine);
  probe.Execute(std::string_view(EmfBuilder()
                                     .Rec(kIntersectClip, {10, 10, 50, 50})
                                     .ExtTextOutW(0, 0, u"a", {})
                                     .ExtTextOutW(0, 0, u"b", {})
                                     .Rec(kSaveDC, {})
                                     .Rec(kRestoreDC, {-1})
                                     .Build()),
                0, 0);
  EXPECT_EQ(probe.clipAtText, (std::vector<bool>{true, false}));
  EXPECT_EQ(probe.FClipRect.Right, 0);  // reset by RESTOREDC
  // The only clip item is RESTOREDC's reset, which no inserted clip made.
  const auto clips = Items<TgtClipItem>();
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_TRUE(clips[0]->Restore());
  EXPECT_FALSE(clips[0]->FromInsert());
}

TEST_F(VariantReplay, PolyPolygon16GivesOnePolyPolygon) {
  Bytes b;
  b.Words({0, 0, 100, 100}).U32(2).U32(7).U32(3).U32(4);
  for (int v : {0, 0, 10, 0, 10, 10, 50, 50, 60, 50, 60, 60, 50, 60}) b.U16(static_cast<uint16_t>(v));
  Run(EmfBuilder().Rec(kPolyPolygon16, b.Pad4()).Build());
  const auto polys = Items<TgtPolyPolygonItem>();
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(polys[0]->FNoPoly, 2);
  EXPECT_EQ(polys[0]->FPoints.size(), 7u);
}

// Widths are whole pixels with no minimum; a line drawn before any object
// exists takes the stock pen and no join or cap.
TEST_F(VariantReplay, PenWidthsAreRoundedWithoutMinimum) {
  struct Case {
    int32_t width;
    int viewport;  // per 1000 logical units
    double want;
  } cases[] = {{0, 1000, 0}, {3, 1000, 3}, {4, 100, 0}, {16, 100, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    if (engine.IsDocumentStarted()) engine.EndDoc();
    engine.BeginDoc();
    Run(EmfBuilder()
            .Rec(kSetMapMode, {8})
            .Rec(kSetWindowExt, {1000, 1000})
            .Rec(kSetViewportExt, {c.viewport, c.viewport})
            .Pen(1, 0, c.width, 0)
            .Rec(kSelectObject, {1})
            .Rec(kRectangle, {0, 0, 100, 100})
            .Build());
    const auto shapes = Items<TgtShapeItem>();
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0]->Pen().LineWidth(), c.want);
  }
  engine.EndDoc();
  engine.BeginDoc();
  Run(EmfBuilder().Rec(kMoveTo, {0, 0}).Rec(kLineTo, {10, 10}).Build());
  const auto lines = Items<TgtShapeItem>();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->FPenJoinStyle, docengine::pjsNone);
}

// --- text ------------------------------------------------------------------------------------

std::u16string Line(const TgtTextItem& t) { return t.Lines().Count() ? t.Lines().GetString(0) : u"<none>"; }

TEST_F(VariantReplay, TextCharactersByFont) {
  struct Case {
    const char* name;
    std::u16string face;  // empty: no font selected
    uint8_t charset;
    std::u16string text, want, wantFace;
    uint8_t wantCharset;
  } cases[] = {
      {"no font: low bytes", u"", 0, u"\u03A9", u"\u00A9", u"", 1},
      {"ANSI font: wide text in a wide face", u"Arial", 0, u"\u03A9x", u"\u03A9x", u"Arial Unicode MS", 161},
      {"other charset keeps its face", u"Arial", 204, u"\u0416", u"\u0416", u"Arial", 204},
      {"no quote table", u"Arial", 0, u"it\u2019s", u"it\u2019s", u"Arial Unicode MS", 161},
      {"narrow text keeps its font", u"Arial", 0, u"caf\u00E9", u"caf\u00E9", u"Arial", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (engine.IsDocumentStarted()) engine.EndDoc();
    engine.BeginDoc();
    EmfBuilder e;
    if (!c.face.empty()) {
      Bytes b;
      b.U32(1).Words({-16, 0, 0, 0, 400});
      b.U8(0).U8(0).U8(0).U8(c.charset).U8(0).U8(0).U8(0).U8(0);
      std::u16string name = c.face;
      name.resize(32, u'\0');
      b.Text16(name);
      e.Rec(82, b).Rec(kSelectObject, {1});
    }
    e.ExtTextOutW(0, 0, c.text, {});
    Run(e.Build());
    const auto texts = Items<TgtTextItem>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(Line(*texts[0]), c.want);
    if (!c.wantFace.empty()) EXPECT_EQ(texts[0]->Font().Name(), c.wantFace);
    if (!c.face.empty()) EXPECT_EQ(texts[0]->Font().Charset(), c.wantCharset);
    EXPECT_LT(texts[0]->WidthOfTheText(), 0);  // never measured
  }
}

// Symbol faces get their byte codes, which the writer's symbol-face
// mapping reads (programs send them as U+F0xx).
TEST_F(VariantReplay, SymbolFaceTextKeepsItsByteCodes) {
  for (const std::u16string face : {u"Symbol", u"Wingdings"}) {
    if (engine.IsDocumentStarted()) engine.EndDoc();
    engine.BeginDoc();
    Run(EmfBuilder().Font(1, -16, face).Rec(kSelectObject, {1}).ExtTextOutW(0, 0, u"\uF061\uF0B7", {}).Build());
    const auto texts = Items<TgtTextItem>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(Line(*texts[0]), u"\u0061\u00B7");
    EXPECT_NE(gdi::SymbolFaceCharacter(face, Line(*texts[0])[0]), 0);
  }
}

TEST_F(VariantReplay, OpaqueRecordWithoutCharactersDrawsOnlyItsRectangle) {
  Run(EmfBuilder().ExtTextOutW(0, 0, u"", {}, 2 /* ETO_OPAQUE */, {10, 10, 40, 30}).Build());
  EXPECT_TRUE(Items<TgtTextItem>().empty());
  const auto shapes = Items<TgtShapeItem>();
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0]->ShapeType(), docengine::stRectangle);
}

// Sizes are whole points in the font; once a state has been restored, each
// text is sized again from its font record's height under the mapping then
// in force.
TEST_F(VariantReplay, FontsAreSizedAgainAfterARestore) {
  Run(EmfBuilder()
          .Font(1, -16, u"Arial")
          .Rec(kSelectObject, {1})
          .ExtTextOutW(0, 0, u"a", {})
          .Rec(kSaveDC, {})
          .Rec(kSetWorldTransform, Scale(2))
          .Font(2, -40, u"Arial")
          .Rec(kSelectObject, {2})
          .ExtTextOutW(0, 0, u"b", {})
          .Rec(kRestoreDC, {-1})
          .ExtTextOutW(0, 0, u"c", {})
          .Rec(kSetWorldTransform, Scale(3))
          .ExtTextOutW(0, 0, u"d", {})
          .Build());
  const auto texts = Items<TgtTextItem>();
  ASSERT_EQ(texts.size(), 4u);
  std::vector<int> sizes;
  for (const TgtTextItem* t : texts) sizes.push_back(t->Font().Size());
  EXPECT_EQ(sizes, (std::vector<int>{12, 60, 12, 36}));
  EXPECT_TRUE(proc->FIsRestoredDC);
}

// --- the framework's pages -------------------------------------------------------------------

// A page as the conversion framework records it: a 96-dpi metafile canvas,
// text, a line, a rectangle and a picture drawn through the raster
// context; the engine replays it through its own processor.
TEST(VariantPageReplay, FrameworkPageBecomesItemsAtItsPlaces) {
  graphics::Metafile page;
  page.SetWidth(400);
  page.SetHeight(300);
  {
    gdi::MetafileCanvas c(page);
    c.Font().SetName(u"Arial");
    c.Font().SetSize(12);
    c.TextOut(50, 40, u"Hello");
    c.MoveTo(10, 100);
    c.LineTo(200, 100);
    c.Rectangle(20, 120, 120, 180);
    raster::Bitmap picture(30, 20, raster::PixelFormat24bppRGB);
    {
      raster::Graphics g(picture);
      g.Clear(raster::Color(255, 0, 0));
    }
    raster::Graphics g(c.Handle());
    g.SetPageUnit(raster::Unit::Pixel);
    g.DrawImage(picture, raster::RectF{200, 150, 60, 40});
  }
  ReplayEngine engine;
  engine.SetMeasurementUnit(docengine::muPixels);
  engine.BeginDoc();
  engine.PlayMetafile(page);
  EXPECT_TRUE(engine.Lines("Replay").empty());  // the real replay, not the trace's

  const auto texts = engine.Items<TgtTextItem>();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(Line(*texts[0]), u"Hello");
  EXPECT_EQ(texts[0]->FX, 50);
  EXPECT_NEAR(texts[0]->FY, 40, 4);
  EXPECT_EQ(texts[0]->Font().Size(), 12);

  std::vector<std::vector<double>> shapes;
  for (const TgtShapeItem* s : engine.Items<TgtShapeItem>()) {
    const auto& p = s->GetPoints();
    if (p.size() == 2) shapes.push_back({p[0].X, p[0].Y, p[1].X, p[1].Y});
  }
  EXPECT_NE(std::find(shapes.begin(), shapes.end(), std::vector<double>{10, 100, 200, 100}), shapes.end());
  EXPECT_NE(std::find(shapes.begin(), shapes.end(), std::vector<double>{20, 120, 120, 180}), shapes.end());

  const auto images = engine.Items<TgtImageItem>();
  ASSERT_EQ(images.size(), 1u);
  EXPECT_NEAR(images[0]->FX, 200, 1);
  EXPECT_NEAR(images[0]->FY, 150, 1);
  EXPECT_NEAR(images[0]->FWidth, 60, 1);
  EXPECT_NEAR(images[0]->FHeight, 40, 1);
  engine.EndDoc();
}

// --- damaged files ---------------------------------------------------------------------------

// Each plays to its end (or the damage) without a crash, a hang or a leak.
TEST_F(VariantReplay, HostileFilesEndQuietly) {
  Dib big = Solid(4, 4, kRed);
  Bytes huge;
  huge.U32(40).I32(65535).I32(65535).U16(1).U16(24).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0);
  big.bmi = huge.s;
  Dib truncated = Solid(16, 16, kRed);
  truncated.bits.resize(10);
  const std::vector<std::pair<const char*, std::function<void(EmfBuilder&)>>> cases = {
      {"object index past the table", [](EmfBuilder& e) { e.Pen(5000, 0, 1, 0).Rec(kSelectObject, {5000}); }},
      {"fill region of a missing brush", [](EmfBuilder& e) {
         e.Rec(71, Bytes().Words({0, 0, 10, 10}).U32(0).U32(99).Words({0, 0}));
       }},
      {"counts beyond the record", [](EmfBuilder& e) {
         e.Rec(kPolyPolygon16, Bytes().Words({0, 0, 10, 10}).U32(0x40000000).U32(0x7FFFFFFF).U32(3));
       }},
      {"1e30 transform", [](EmfBuilder& e) {
         e.Rec(kSetWorldTransform, Scale(1e30f)).Pen(1, 0, 5, 0).Font(2, -16, u"Arial").Rec(kSelectObject, {2});
         e.Rec(kSaveDC, {}).Rec(kRestoreDC, {-1}).ExtTextOutW(1, 1, u"x", {}).Rec(kRectangle, {0, 0, 9, 9});
       }},
      {"INT_MIN font height", [](EmfBuilder& e) {
         e.Font(1, INT32_MIN, u"Arial").Rec(kSelectObject, {1}).Rec(kSaveDC, {}).Rec(kRestoreDC, {1});
         e.ExtTextOutW(0, 0, u"x", {});
       }},
      {"truncated bitmap", [&](EmfBuilder& e) { Blt(e, 77, 0, 0, 16, 16, kCopy, truncated, 16, 16); }},
      {"65535 x 65535 claimed", [&](EmfBuilder& e) { Blt(e, 77, 0, 0, 16, 16, kCopy, big, 16, 16); }},
      {"alpha blend of a claimed giant", [&](EmfBuilder& e) { Blt(e, kAlphaBlend, 0, 0, 16, 16, 0xFF0000, big); }},
  };
  for (const auto& [name, build] : cases) {
    SCOPED_TRACE(name);
    if (engine.IsDocumentStarted()) engine.EndDoc();
    engine.BeginDoc();
    EmfBuilder e;
    build(e);
    try {
      Run(e.Build(4));
    } catch (const rtl::Exception&) {
      // A picture that cannot be decoded may end the replay with an error.
    }
  }
}

}  // namespace
}  // namespace variant
