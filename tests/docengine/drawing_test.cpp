#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "docengine/settings.h"
#include "docengine/utils.h"
#include "docengine/wide_strings.h"
#include "platform/gdi/canvas.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/jpeg.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/docengine/recording_engine.h"

namespace docengine {
namespace {

using testing::RecordingEngine;

// Pixels on an 800 x 600 page whose content band starts at (10, 70) and
// ends at (770, 500); the services of concrete engines opened up.
class Engine : public RecordingEngine {
 public:
  Engine() {
    UseTestPage();
    Font().SetName(u"Arial");
    Font().SetSize(12);
  }
  std::vector<TgtHashValue*>& Hashes() { return FImageResourceHashList; }
  int W(const std::u16string& text, const graphics::Font& font) { return GetTextSize(text, font).cx; }
  using TgtCustomDocumentEngine::DrawTextInBox;
  using TgtCustomDocumentEngine::EncodeBitmapAsImage;
  using TgtCustomDocumentEngine::FindHyperlink;
  using TgtCustomDocumentEngine::GetTextSize;
  using TgtCustomDocumentEngine::ReorderBiDiText;
  using TgtCustomDocumentEngine::WrapText;
  using TgtCustomDocumentEngine::WrapTextWide;
};

std::u16string Line0(const TgtTextItem* item) { return item->Lines().GetString(0); }

// --- units and the gate ---------------------------------------------------------------------

TEST(Drawing, InputResolutionScalesOnlyPixelInput) {
  Engine e;
  e.SetInputXRes(300);
  e.SetInputYRes(300);
  EXPECT_DOUBLE_EQ(e.ToNativeX(300), 96);
  EXPECT_DOUBLE_EQ(e.ToNativeY(300), 96);
  e.SetMeasurementUnit(muInches);
  EXPECT_DOUBLE_EQ(e.ToNativeX(1), 96);
  EXPECT_DOUBLE_EQ(e.ToNativeY(2), 192);
}

TEST(Drawing, GateNeedsDocumentCapabilityAndKindButArcOnlyTheCapability) {
  Engine e;
  e.TextOut(0, 0, u"x");  // no document: nothing, no crash
  e.BeginDoc();
  e.SetItemsToRender({irText, irImage});
  e.Line(0, 0, 10, 10);
  e.Arc(0, 0, 10, 10, 0, 0, 10, 10);
  ASSERT_EQ(e.Items<TgtShapeItem>().size(), 1u);
  EXPECT_EQ(e.Items<TgtShapeItem>()[0]->FShapeType, stArc);
  e.SetCaps({ckImage, ckShape});
  e.TextOut(0, 0, u"x");
  e.SetItemsToRender({irText, irImage, irShape});
  e.SetCaps({ckText, ckImage});
  e.Arc(0, 0, 10, 10, 0, 0, 10, 10);
  EXPECT_TRUE(e.Items<TgtTextItem>().empty());
  EXPECT_EQ(e.Items<TgtShapeItem>().size(), 1u);
  e.EndDoc();
}

// --- text ---------------------------------------------------------------------------------------

TEST(Drawing, TextOutCopiesStateAndMovesByTheBand) {
  Engine e;
  e.BeginDoc();
  e.SetTextRotation(370);
  EXPECT_EQ(e.TextRotationAngle(), 10);
  e.SetTextRotation(-90);
  EXPECT_EQ(e.TextRotationAngle(), -90);
  e.SetTextAlignment(haCenter);
  e.TextOut(5, 6, u"Hello");
  e.SetTextRotation(0);
  e.TextRect(TgtRect{1, 2, 30, 40}, 5, 6, u"Clip");
  auto items = e.Items<TgtTextItem>();
  ASSERT_EQ(items.size(), 2u);
  const double w = e.W(u"Hello", e.Font());
  EXPECT_EQ(items[0]->FX, 15);
  EXPECT_EQ(items[0]->FY, 76);
  EXPECT_EQ(items[0]->FRotationAngle, -90);
  EXPECT_EQ(items[0]->FAlignment, haCenter);
  EXPECT_EQ(items[0]->FWidthOfTheText, w);
  EXPECT_EQ(items[0]->FCenterAndRightAlignTextPos, (TPoint{static_cast<int>(std::lround(15 + w / 2)),
                                                          static_cast<int>(std::lround(15 + w))}));
  EXPECT_TRUE(items[1]->FIsClipRect);
  EXPECT_EQ(items[1]->FClipRect, (TgtRect{1, 2, 30, 40}));  // not moved by the band
  EXPECT_EQ(items[1]->FX, 15);
  e.EndDoc();
}

TEST(Drawing, TextWidthAndHeightInTheUnit) {
  Engine e;
  EXPECT_EQ(e.TextWidth(u""), 0);
  EXPECT_EQ(e.TextHeight(u""), e.TextHeight(u" "));
  EXPECT_GT(e.TextHeight(u""), 0);
  const double px = e.TextWidth(u"Wide");
  e.SetMeasurementUnit(muInches);
  EXPECT_DOUBLE_EQ(e.TextWidth(u"Wide"), px / 96);
  EXPECT_EQ(e.GetTextSize(u"", e.Font()).cx, 1);
}

TEST(Drawing, HTMLTextOutMakesOneItemPerRunWithItsStyles) {
  Engine e;
  e.SetMeasurementUnit(muInches);
  e.BeginDoc();
  e.HTMLTextOut(1, 0, u"a<B>b</B><i>c");
  EXPECT_EQ(e.MeasurementUnit(), muInches);
  EXPECT_FALSE(e.Font().Style().Has(graphics::FontStyle::fsItalic));  // the unclosed tag is undone
  auto items = e.Items<TgtTextItem>();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(Line0(items[0]), u"a");
  EXPECT_EQ(Line0(items[1]), u"b");
  EXPECT_EQ(Line0(items[2]), u"");  // the boundary between two tags
  EXPECT_EQ(Line0(items[3]), u"c");
  using graphics::FontStyle;
  EXPECT_FALSE(items[0]->FFont.Style().Has(FontStyle::fsBold));
  EXPECT_TRUE(items[1]->FFont.Style().Has(FontStyle::fsBold));
  EXPECT_FALSE(items[3]->FFont.Style().Has(FontStyle::fsBold));
  EXPECT_TRUE(items[3]->FFont.Style().Has(FontStyle::fsItalic));
  const double x0 = 10 + 96;  // band left + one inch
  EXPECT_DOUBLE_EQ(items[0]->FX, x0);
  EXPECT_DOUBLE_EQ(items[1]->FX, x0 + e.W(u"a", items[0]->FFont));
  EXPECT_DOUBLE_EQ(items[2]->FX, items[1]->FX + e.W(u"b", items[1]->FFont));
  EXPECT_DOUBLE_EQ(items[3]->FX, items[2]->FX + 1);
  e.EndDoc();
}

TEST(Drawing, HTMLTextOutSlashesAndUnclosedTags) {
  struct Case {
    std::u16string html;
    std::vector<std::u16string> runs;
  };
  const std::vector<Case> cases = {
      {u"a//b", {u"a/b"}},
      {u"/<B/>", {u"<B>"}},
      {u"/<B>", {u"<B"}},  // the ">" is not escaped, so it is dropped
      {u"x/>y", {u"x>y"}},
      {u"x>y", {u"xy"}},
      {u"a<b c", {u"a", u"<b c"}},  // no ">" before the blank: not a tag
      {u"<Q>z", {u"", u"z"}},       // unknown tags are dropped
  };
  for (const Case& c : cases) {
    Engine e;
    e.BeginDoc();
    e.HTMLTextOut(0, 0, c.html);
    std::vector<std::u16string> runs;
    for (TgtTextItem* item : e.Items<TgtTextItem>()) runs.push_back(Line0(item));
    EXPECT_EQ(runs, c.runs) << rtl::ToUtf8(c.html);
    e.EndDoc();
  }
  Engine e;
  e.BeginDoc();
  e.HTMLTextOut(0, 0, u"<B>bold");
  EXPECT_FALSE(e.Font().Style().Has(graphics::FontStyle::fsBold));
  EXPECT_TRUE(e.Items<TgtTextItem>().back()->FFont.Style().Has(graphics::FontStyle::fsBold));
  e.EndDoc();
}

TEST(Drawing, TextOutVStepsOneCharacterAlongTheRotation) {
  Engine e;
  e.BeginDoc();
  const double h = e.TextHeight(u"ab");
  e.TextOutV(0, 0, u"ab", true);
  e.SetTextRotation(90);
  e.TextOutV(100, 100, u"cd", false);
  auto items = e.Items<TgtTextItem>();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(Line0(items[1]), u"b");
  EXPECT_DOUBLE_EQ(items[1]->FY, 70 + h);
  EXPECT_DOUBLE_EQ(items[1]->FX, 10);
  EXPECT_NEAR(items[3]->FX, 110 - h, 1e-9);  // upwards along a quarter turn
  EXPECT_NEAR(items[3]->FY, 170, 1e-9);
  e.EndDoc();
}

TEST(Drawing, TextBoxIsCutAtTheBandAndWrapped) {
  Engine e;
  e.BeginDoc();
  e.TextBox(TgtRect{700, 400, 900, 700}, u"one two three four five six", haLeft, vaTop);
  auto boxes = e.Items<TgtTextBoxItem>();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]->FX, 710);
  EXPECT_EQ(boxes[0]->FY, 470);
  EXPECT_EQ(boxes[0]->FBoxWidth, 60);   // right edge 770
  EXPECT_EQ(boxes[0]->FBoxHeight, 30);  // bottom edge 500
  EXPECT_GT(boxes[0]->Lines().Count(), 1);
  for (int i = 0; i < boxes[0]->Lines().Count(); ++i)
    EXPECT_LE(e.W(boxes[0]->Lines().GetString(i), e.Font()), 60 + e.W(u" ", e.Font()));
  e.EndDoc();
}

TEST(Drawing, TextOutWithWrappingBreaksAtTheBandsRightEdge) {
  Engine e;
  e.BeginDoc();
  std::u16string text;
  for (int i = 0; i < 40; ++i) text += u"word ";
  e.TextOut(600, 0, text, true);
  auto items = e.Items<TgtTextItem>();
  ASSERT_GT(items.size(), 1u);
  EXPECT_EQ(items[0]->FX, 610);
  EXPECT_LE(610 + e.W(Line0(items[0]), e.Font()), 770 + e.W(u" ", e.Font()));
  EXPECT_EQ(items[1]->FX, 10);
  EXPECT_GT(items[1]->FY, items[0]->FY);
  e.EndDoc();
}

TEST(Drawing, WrapCutsLongPiecesAndStopsWhenNoCharacterFits) {
  Engine e;
  const graphics::Font& font = e.Font();
  const double m = e.W(u"m", font);
  // A piece five characters wide in a width of two: heads of two.
  rtl::StringList lines;
  e.WrapText(u"mmmmm", lines, font, false, 2 * m, 2 * m);
  std::vector<std::u16string> got;
  for (int i = 0; i < lines.Count(); ++i) got.push_back(lines.Strings(i));
  EXPECT_EQ(got, (std::vector<std::u16string>{u"", u"mm", u"mm", u"m"}));

  TWideStrings wide;
  e.WrapTextWide(u"ab cd\r\nef", wide, font, false, 1000, 1000);
  ASSERT_EQ(wide.Count(), 2);
  EXPECT_EQ(wide.GetString(0), u"ab cd\r\n");
  EXPECT_EQ(wide.GetString(1), u"ef");

  // Too narrow for one character: the lines made so far stay.
  TWideStrings narrow;
  e.WrapTextWide(u"i mmm", narrow, font, false, m - 1, m - 1);
  ASSERT_EQ(narrow.Count(), 1);
  EXPECT_EQ(narrow.GetString(0), u"i ");

  TWideStrings only;
  EXPECT_EQ(e.WrapTextWide(u"abc", only, font, true, 5, 5), std::lround(e.W(u"abc ", font) + 2.0));
  EXPECT_EQ(only.Count(), 1);
}

TEST(Drawing, DrawTextInBoxAlignsLinesInsideTheMargins) {
  Engine e;
  e.BeginDoc();
  TgtTextItem item;
  item.FX = 100;
  item.FY = 50;
  item.SetFont(e.Font());
  item.Lines().Add(u"a");
  item.Lines().Add(u"bb");
  const double h = e.GetTextSize(u"W", e.Font()).cy;
  e.trace.clear();
  e.DrawTextInBox(item, haRight, TgtRect{5, 6, 7, 8}, 200, 6 + 8 + 3 * h, vaBottom);
  auto lines = e.Lines("Text");
  ASSERT_EQ(lines.size(), 2u);
  const double wa = e.W(u"a", e.Font());
  const double top = (3 * h) + 50 - 2 * h;
  EXPECT_EQ(lines[0], "Text content p1 " + testing::Num(200 - 5 - 7 + 100 + 5 - wa) + "," + testing::Num(top) + " 'a'");
  e.EndDoc();
}

// --- shapes ---------------------------------------------------------------------------------------

TEST(Drawing, ShapesTakeBandOriginExceptTheCornerSize) {
  Engine e;
  e.BeginDoc();
  e.RoundRect(1, 2, 30, 40, 5, 6, true);
  e.Polygon({{0, 0}, {10, 0}, {5, 5}}, false);
  e.Pie(0, 0, 10, 10, 1, 1, 2, 2, true);
  auto shapes = e.Items<TgtShapeItem>();
  ASSERT_EQ(shapes.size(), 3u);
  EXPECT_EQ(shapes[0]->GetPoints(), (TgtPoints{{11, 72}, {40, 110}, {5, 6}}));
  EXPECT_NE(shapes[0]->Brush(), nullptr);
  EXPECT_EQ(shapes[1]->Brush(), nullptr);
  EXPECT_EQ(shapes[1]->GetPoints().size(), 3u);
  EXPECT_EQ(shapes[2]->GetPoints()[3], (TgtPoint{12, 72}));
  e.EndDoc();
}

// --- metafiles --------------------------------------------------------------------------------

TEST(Drawing, PlayMetafileReplaysAtTheBandOriginOrThePointOrOntoThePage) {
  graphics::Metafile picture;
  picture.SetWidth(40);
  picture.SetHeight(30);
  {
    gdi::MetafileCanvas canvas(picture);
    canvas.Rectangle(0, 0, 40, 30);
  }
  std::vector<size_t> pageSizes;
  auto run = [&](bool stretched) {
    Engine e;
    e.onReplay = [&](RecordingEngine&, const graphics::Metafile& m) { pageSizes.push_back(m.Data().size()); };
    e.PlayMetafile(picture);  // no document: nothing
    e.BeginDoc();
    e.PlayMetafile(picture);
    e.PlayMetafile(5, 6, picture);
    if (stretched) e.PlayMetafile(TgtRect{0, 0, 80, 60}, picture);
    e.EndDoc();
    return e.Lines("Replay");
  };
  const auto lines = run(false);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Replay p1 at 10,70 40x30");
  EXPECT_EQ(lines[1], "Replay p1 at 15,76 40x30");
  run(true);
  // The page's own recording grew by the stretched drawing.
  ASSERT_EQ(pageSizes.size(), 6u);
  EXPECT_GT(pageSizes[5], pageSizes[2]);
}

// --- fallback shape bitmaps ----------------------------------------------------------------------

// An engine that keeps the base renderers and notes the bitmaps they make.
class BitmapEngine : public TgtCustomDocumentEngine {
 public:
  struct Shot {
    double x, y;
    int width, height, inked;
  };
  std::vector<Shot> shots;
  using TgtCustomDocumentEngine::RenderEllipse;
  using TgtCustomDocumentEngine::RenderLine;
  using TgtCustomDocumentEngine::RenderPolygon;

 protected:
  void DrawShapeBitmap(graphics::Bitmap& bitmap, double x, double y) override {
    int inked = 0;
    for (int j = 0; j < bitmap.Height(); ++j)
      for (int i = 0; i < bitmap.Width(); ++i)
        if ((bitmap.Pixel(i, j) & 0xFFFFFF) == 0) ++inked;
    shots.push_back(Shot{x, y, bitmap.Width(), bitmap.Height(), inked});
  }
};

TEST(Drawing, FallbackRenderersHandTheShapeAsABitmapAtItsCorner) {
  graphics::Bitmap probe(1, 1);
  try {
    gdi::BitmapCanvas(probe);
  } catch (const gdi::CanvasError&) {
    GTEST_SKIP() << "drawing on bitmaps is not available yet";
  }
  BitmapEngine e;
  graphics::Pen pen;
  pen.SetColor(0);
  e.RenderLine(pen, 30, 20, 10, 20.4);
  graphics::Brush brush;
  brush.SetColor(0);
  e.RenderEllipse(pen, &brush, 5, 5, 25, 15);
  const TgtPoint triangle[] = {{100, 100}, {110, 100}, {105, 108}};
  e.RenderPolygon(triangle, 3, &brush, pen, true);
  ASSERT_EQ(e.shots.size(), 3u);
  EXPECT_EQ(e.shots[0].x, 10);
  EXPECT_EQ(e.shots[0].y, 20);
  EXPECT_EQ(e.shots[0].width, 20);
  EXPECT_GT(e.shots[0].inked, 0);
  EXPECT_EQ(e.shots[1].width, 20);
  EXPECT_EQ(e.shots[1].height, 10);
  EXPECT_GT(e.shots[1].inked, 20);
  EXPECT_EQ(e.shots[2].width, 12);  // the points' extent + 2
  EXPECT_EQ(e.shots[2].height, 10);
}

// --- right-to-left text and links ----------------------------------------------------------------

TEST(Drawing, ReorderBiDiText) {
  Engine e;
  struct Case {
    std::u16string in, out;
  };
  const std::vector<Case> cases = {
      {u"plain text (1.5)", u"plain text (1.5)"},
      {u"\u05D0\u05D1\u05D2", u"\u05D2\u05D1\u05D0"},
      {u"\u05D0(\u05D1)\u05D2", u"\u05D2(\u05D1)\u05D0"},
      {u"\u05D0 12.5 \u05D1", u"\u05D1 12.5 \u05D0"},
      {u"ab \u05D0\u05D1 cd", u"ab \u05D1\u05D0 cd"},
      {u"\u05D0 50% \u05D1", u"\u05D1 50% \u05D0"},
  };
  for (const Case& c : cases) EXPECT_EQ(e.ReorderBiDiText(c.in), c.out) << rtl::ToUtf8(c.in);
}

TEST(Drawing, FindHyperlinkTakesTheEarliestMarker) {
  Engine e;
  struct Case {
    std::u16string text;
    int from;
    std::u16string link;
    int at;
  };
  const std::vector<Case> cases = {
      {u"see www.example.com now", 1, u"www.example.com", 5},
      {u"go http://a.b/c?d=1 x", 1, u"http://a.b/c?d=1", 4},
      {u"HTTPS://X.org", 1, u"HTTPS://X.org", 1},
      {u"ftp://f.net", 1, u"ftp://f.net", 1},
      {u"mail john.doe@host.com.", 1, u"john.doe@host.com.", 6},
      {u"no@dot here", 1, u"", 1},
      {u"file C:\\dir\\a.txt end", 1, u"C:\\dir\\a.txt", 6},
      {u"http://x.y then www.z.com", 2, u"www.z.com", 17},
      {u"a@b.c www.d.e", 1, u"a@b.c", 1},
      {u"nothing here", 3, u"", 3},
  };
  for (const Case& c : cases) {
    int pos = c.from;
    std::u16string link;
    e.FindHyperlink(c.text, pos, link);
    EXPECT_EQ(link, c.link) << rtl::ToUtf8(c.text);
    EXPECT_EQ(pos, c.at) << rtl::ToUtf8(c.text);
  }
}

}  // namespace
}  // namespace docengine
