#include "docs/framework/vcl_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "docs/framework/registry.h"
#include "platform/gdi/canvas.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/png.h"
#include "platform/rtl/streams.h"
#include "tests/docs/framework/page_play.h"

using namespace framework;
using namespace framework::pagetest;

namespace vcl_canvas_test {

constexpr TgtRGBColor kBlue{0, 0, 255}, kYellow{255, 255, 0}, kRed{255, 0, 0}, kGreen{0, 128, 0};
constexpr graphics::Color cBlue = 0xFF0000, cYellow = 0x00FFFF, cRed = 0x0000FF, cGreen = 0x008000,
                          cWhite = 0xFFFFFF;

// A canvas through the registered factory over the test page's canvas,
// with a pen, brush and font of its own.
struct Page {
  Page(gdi::Canvas& target) {
    RegisterFrameworkClasses(registry);
    canvas = CreateRegisteredCanvas(&target);
    font.Name = u"Arial";
    font.Size = 24;
    canvas->SetPen(&pen);
    canvas->SetBrush(&brush);
    canvas->SetFont(&font);
  }
  TgtXDOCFramework registry;
  std::unique_ptr<TgtBaseCanvas> canvas;
  TgtPen pen;
  TgtBrush brush;
  TgtFont font;
};

std::string Draw(const std::function<void(Page&)>& draw, int w = 200, int h = 100) {
  return Recorded(w, h, [&](gdi::Canvas& c) {
    Page p(c);
    draw(p);
  });
}

bool Any(const graphics::Bitmap& b, int x0, int y0, int x1, int y1, graphics::Color c) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (Distance(b.Pixel(x, y), c) < 40) return true;
  return false;
}

TEST(VCLCanvas, TextTakesThePenColourAndOnlyHighlightedTextPaintsItsCell) {
  const std::string emf = Draw([](Page& p) {
    p.brush.Color = kBlue;
    p.canvas->DrawRect({0, 0, 200, 50}, true, false);
    p.pen.Color = kRed;
    p.brush.Color = kGreen;  // not used by plain text
    p.canvas->DrawString(u"WWW", 5, 5, false);
    p.brush.Color = kYellow;
    p.canvas->DrawString(u"WWW", 5, 55, true);
  });
  // Before each text, the background mode and colour in force: transparent
  // for plain text, opaque yellow for highlighted text.
  uint32_t mode = 0, background = 0;
  std::vector<std::pair<uint32_t, uint32_t>> atText;
  for (const auto& [type, bytes] : Records(emf)) {
    if (type == gdi::EMR_SETBKMODE) mode = U32At(bytes, 8);
    if (type == gdi::EMR_SETBKCOLOR) background = U32At(bytes, 8);
    if (type == gdi::EMR_EXTTEXTOUTW) atText.emplace_back(mode, background);
  }
  ASSERT_EQ(atText.size(), 2u);
  EXPECT_EQ(atText[0].first, uint32_t{gdi::TRANSPARENT});
  EXPECT_EQ(atText[1], (std::pair<uint32_t, uint32_t>{gdi::OPAQUE, uint32_t{cYellow}}));
  const graphics::Bitmap page = Played(emf, 200, 100);
  // Plain text: red glyphs on the blue rectangle, no green, no cell.
  EXPECT_TRUE(Any(page, 5, 5, 60, 40, cRed));
  EXPECT_FALSE(Any(page, 0, 0, 200, 50, cGreen));
  EXPECT_EQ(page.Pixel(3, 45), cBlue);
  // Highlighted text: yellow between the red glyphs.
  EXPECT_TRUE(Any(page, 5, 55, 60, 90, cRed));
  EXPECT_TRUE(Any(page, 5, 55, 60, 90, cYellow));
  EXPECT_EQ(page.Pixel(100, 95), cWhite);
}

TEST(VCLCanvas, BreakCharactersAreBlanksAndAloneDrawNothing) {
  const struct {
    std::u16string text;
    std::vector<std::u16string> recorded;
  } rows[] = {
      {u"\n", {}},
      {u"\r", {}},
      {u"\a", {}},
      {u"a\r\n", {u"a  "}},
      {u"\f\vb\t", {u"  b\t"}},
  };
  for (const auto& r : rows) {
    const std::string emf = Draw([&](Page& p) { p.canvas->DrawString(r.text, 0, 0, false); });
    EXPECT_EQ(Texts(emf), r.recorded);
  }
}

TEST(VCLCanvas, RectanglesFillWithTheBrushAndFrameOneUnitWithThePen) {
  const std::string emf = Draw([](Page& p) {
    p.brush.Color = kYellow;
    p.pen.Color = kRed;
    p.canvas->DrawRect({10, 10, 60, 60}, true, true);
    p.canvas->SetPen(nullptr);
    p.brush.Color = kBlue;
    p.canvas->DrawRect({100, 10, 150, 60}, false, true);
  });
  const graphics::Bitmap page = Played(emf, 200, 100);
  const struct {
    int x, y;
    graphics::Color want;
  } probes[] = {
      {10, 10, cRed},   {59, 30, cRed},    {30, 59, cRed},  {11, 11, cYellow}, {35, 35, cYellow},
      {9, 30, cWhite},  {60, 30, cWhite},  {100, 30, cBlue}, {149, 59, cBlue}, {101, 30, cWhite},
      {125, 35, cWhite},
  };
  for (const auto& pr : probes) EXPECT_EQ(page.Pixel(pr.x, pr.y), pr.want) << pr.x << "," << pr.y;
}

TEST(VCLCanvas, LinesTakeThePenWidthAndColour) {
  const std::string emf = Draw([](Page& p) {
    p.pen.Color = kBlue;
    p.pen.Width = 5;
    p.canvas->DrawLine({10, 50}, {190, 50});
  });
  const graphics::Bitmap page = Played(emf, 200, 100);
  EXPECT_EQ(page.Pixel(100, 48), cBlue);
  EXPECT_EQ(page.Pixel(100, 52), cBlue);
  EXPECT_EQ(page.Pixel(100, 45), cWhite);
}

std::string PngWithAlpha() {
  graphics::Bitmap b(20, 10, graphics::pf32bit);
  b.SetAlphaFormat(graphics::afDefined);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) b.SetPixel(x, y, x < 10 ? cRed : cBlue);
  // The right half is transparent.
  for (int y = 0; y < 10; ++y) {
    auto* row = static_cast<uint8_t*>(b.ScanLine(y));
    for (int x = 0; x < 20; ++x) row[4 * x + 3] = x < 10 ? 255 : 0;
  }
  graphics::PngImage png;
  png.Assign(b);
  rtl::MemoryStream s;
  png.SaveToStream(s);
  return s.Bytes();
}

TEST(VCLCanvas, PicturesDrawWholeFromAnyPositionAndMetafilesStayVectors) {
  const std::string none = Draw([](Page& p) { p.canvas->DrawImage(nullptr, {0, 0, 100, 50}); });
  const std::string empty = Draw([](Page&) {});
  EXPECT_EQ(Types(none), Types(empty));

  rtl::MemoryStream png(PngWithAlpha());
  png.Seek(0, rtl::SeekOrigin::End);
  const std::string raster = Draw([&](Page& p) { p.canvas->DrawImage(&png, {0, 0, 40, 20}); });
  const auto rt = Types(raster);
  EXPECT_EQ(Count(rt, gdi::EMR_STRETCHDIBITS), 1);
  EXPECT_EQ(Count(rt, gdi::EMR_ALPHABLEND), 0);
  const graphics::Bitmap shown = Played(raster, 200, 100);
  EXPECT_EQ(shown.Pixel(5, 10), cRed);
  EXPECT_EQ(shown.Pixel(35, 10), cWhite);  // transparent parts come out white
  EXPECT_EQ(png.Position(), png.Size());   // read to its end, left to the caller

  rtl::MemoryStream emf(EmfWithText());
  const std::string vectors = Draw([&](Page& p) { p.canvas->DrawImage(&emf, {0, 0, 100, 50}); });
  EXPECT_EQ(Texts(vectors), std::vector<std::u16string>{u"EMF"});
  EXPECT_EQ(Count(Types(vectors), gdi::EMR_STRETCHDIBITS), 0);
  EXPECT_EQ(Played(vectors, 200, 100).Pixel(90, 40), cBlue);

  rtl::MemoryStream garbage(std::string("\x89PNG\r\n\x1a\nnot really", 18));
  EXPECT_EQ(Types(Draw([&](Page& p) { p.canvas->DrawImage(&garbage, {0, 0, 10, 10}); })), Types(empty));
}

TEST(VCLCanvas, MeasuringCanvasMeasuresAsThePageCanvasDoes) {
  TgtXDOCFramework registry;
  RegisterFrameworkClasses(registry);
  std::unique_ptr<TgtBaseCanvas> own = CreateRegisteredCanvas();
  ASSERT_NE(dynamic_cast<TgtVCLCanvas*>(own.get()), nullptr);
  TgtFont font;
  font.Name = u"Arial";
  font.Size = 12;
  own->SetFont(&font);
  const gdi::Size wide = own->Measure(u"WWWW"), narrow = own->Measure(u"iiii");
  EXPECT_GT(wide.cx, narrow.cx);
  EXPECT_EQ(wide.cy, narrow.cy);  // the cell height, not the ink's
  EXPECT_GE(wide.cy, 16);         // 12 pt at 96 per inch, plus leading
  const gdi::Size regular = own->Measure(u"rtrt");
  font.Style = SetBit(fsBold);
  EXPECT_GT(own->Measure(u"rtrt").cx, regular.cx);
  font.Style = 0;
  Recorded(10, 10, [&](gdi::Canvas& c) {
    std::unique_ptr<TgtBaseCanvas> onPage = CreateRegisteredCanvas(&c);
    onPage->SetFont(&font);
    EXPECT_EQ(onPage->Measure(u"WWWW"), wide);
  });
  auto stream = own->GetImageStream({1, 2, 3});
  EXPECT_EQ(stream->ReadAll(), std::string("\1\2\3", 3));
}

}  // namespace vcl_canvas_test
