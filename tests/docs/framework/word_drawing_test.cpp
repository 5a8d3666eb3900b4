// What the Word model's items ask of a canvas when they draw.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "docs/framework/word_content.h"
#include "docs/framework/word_graphics.h"
#include "tests/docs/framework/support/recording_canvas.h"

using namespace framework;
using framework::test::DrawCall;
using framework::test::RecordingCanvas;

namespace word_drawing_test {

constexpr TgtRGBColor kRed{255, 0, 0}, kYellow{255, 255, 0}, kBlue{0, 0, 255};

TEST(WordDrawing, LineDrawsWithACopyOfItsPenAtItsWidth) {
  TgtLine line(10, 20, 110, 20);
  line.SetWidth(3);
  line.Pen()->Color = kRed;
  RecordingCanvas canvas;
  line.Draw(canvas);
  ASSERT_EQ(canvas.calls.size(), 1u);
  const DrawCall& c = canvas.calls[0];
  EXPECT_EQ(c.kind, "line");
  EXPECT_EQ(c.where, (gdi::Rect{10, 20, 110, 20}));
  EXPECT_EQ(c.pen.Width, 3);
  EXPECT_EQ(c.pen.Color, kRed);
  EXPECT_EQ(canvas.Pen(), nullptr);
  EXPECT_EQ(canvas.Brush(), nullptr);
  EXPECT_EQ(line.Pen()->Width, 0);  // the item's own pen is untouched
}

TEST(WordDrawing, RectangleFillsUntilAPenFramesIt) {
  TgtGraphicRect rect(gdi::Rect{10, 10, 50, 30});
  EXPECT_EQ((std::vector<int32_t>{rect.X(), rect.Y(), rect.Width(), rect.Height()}),
            (std::vector<int32_t>{10, 10, 40, 20}));
  auto brush = std::make_unique<TgtBrush>();
  brush->Color = kYellow;
  rect.SetBrush(std::move(brush));
  RecordingCanvas canvas;
  rect.Draw(canvas);
  auto pen = std::make_unique<TgtPen>();
  pen->Color = kBlue;
  rect.SetPen(std::move(pen));
  rect.Draw(canvas);
  ASSERT_EQ(canvas.calls.size(), 2u);
  for (const DrawCall& c : canvas.calls) {
    EXPECT_EQ(c.kind, "rect");
    EXPECT_EQ(c.where, (gdi::Rect{10, 10, 50, 30}));
    EXPECT_TRUE(c.fill);
    EXPECT_EQ(c.brush.Color, kYellow);
  }
  EXPECT_FALSE(canvas.calls[0].stroke);
  EXPECT_TRUE(canvas.calls[1].stroke);
  EXPECT_EQ(canvas.calls[1].pen.Color, kBlue);
  EXPECT_EQ(canvas.Pen(), nullptr);
  EXPECT_EQ(canvas.Brush(), nullptr);

  // The base's switches: a pen turns the outline on, a brush the fill.
  TgtVGraphics shape;
  EXPECT_FALSE(shape.IsFill());
  shape.SetIsStroke(false);
  shape.SetPen(std::make_unique<TgtPen>());
  shape.SetBrush(std::make_unique<TgtBrush>());
  EXPECT_TRUE(shape.IsStroke() && shape.IsFill());
  shape.SetPen(nullptr);
  EXPECT_NE(shape.Pen(), nullptr);
  EXPECT_TRUE(shape.Exists());
}

TEST(WordDrawing, ClipMarkersDrawNothing) {
  RecordingCanvas canvas;
  TgtClipRect(0, 0, 10, 10, cmIntersect).Draw(canvas);
  TgtResetClip().Draw(canvas);
  EXPECT_TRUE(canvas.calls.empty());
}

// A text item over run properties of the given alignment and font size.
struct TextCase {
  TgtTextAlignment alignment;
  int32_t size;
  int32_t drawnSize;
  int32_t x;
};

TEST(WordDrawing, TextItemsDrawInTheirRunsColoursAndScriptSizes) {
  const TextCase cases[] = {
      {taBaseline, 11, 11, 20}, {taSubscript, 11, 7, 21},   {taSuperscript, 11, 7, 21},
      {taSuperscript, 9, 6, 21}, {taSuperscript, 10, 7, 21}, {taSubscript, 1, 1, 21},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " " + std::to_string(c.alignment));
    TgtRunProperties props;
    auto font = std::make_unique<TgtFont>();
    font->Name = u"Times New Roman";
    font->Size = c.size;
    props.SetFont(std::move(font));
    props.SetTextAlignment(c.alignment);
    props.Brush()->Color = kRed;
    props.SetHighLightColor(kYellow);
    TgtTextitem item(u"H", &props);
    item.SetX(20);
    item.SetY(30);
    RecordingCanvas canvas;
    TgtFont before;
    canvas.SetFont(&before);
    item.Draw(canvas);
    ASSERT_EQ(canvas.calls.size(), 1u);
    const DrawCall& d = canvas.calls[0];
    EXPECT_EQ(d.text, u"H");
    EXPECT_EQ(d.where.left, c.x);
    EXPECT_EQ(d.where.top, 30);
    EXPECT_EQ(d.font.Name, u"Times New Roman");
    EXPECT_EQ(d.font.Size, c.drawnSize);
    EXPECT_EQ(d.pen.Color, kRed);
    EXPECT_EQ(d.brush.Color, kYellow);
    EXPECT_TRUE(d.highlighted);
    EXPECT_EQ(props.Font()->Size, c.size);
    EXPECT_EQ(canvas.Pen(), nullptr);
    EXPECT_EQ(canvas.Brush(), nullptr);
    EXPECT_EQ(canvas.Font(), &before);
  }
}

TEST(WordDrawing, TextItemWithoutAFontDrawsInArial10AndKeepsIt) {
  TgtRunProperties props;
  TgtTextitem item(u"x", &props);
  RecordingCanvas canvas;
  item.Draw(canvas);
  ASSERT_EQ(canvas.calls.size(), 1u);
  EXPECT_EQ(canvas.calls[0].font.Name, u"Arial");
  EXPECT_EQ(canvas.calls[0].font.Size, 10);
  EXPECT_FALSE(canvas.calls[0].highlighted);
  ASSERT_NE(props.Font(), nullptr);
  EXPECT_EQ(props.Font()->Name, u"Arial");

  // Without run properties there is nothing to draw with.
  TgtTextitem bare;
  bare.SetText(u"y");
  bare.Draw(canvas);
  EXPECT_EQ(canvas.calls.size(), 1u);
}

TEST(WordDrawing, UnderlineDrawnAsALineReplacesTheFontsForTheCall) {
  struct Case {
    bool asLine;
    bool hasLine;
    bool textUnderlined;
    size_t calls;
  } cases[] = {
      {true, true, false, 2},   // the item's line only
      {true, false, false, 1},  // asked for a line it has not got: no underline at all
      {false, true, true, 1},   // the font's underline; the line is not drawn
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.asLine) + std::to_string(c.hasLine));
    TgtRunProperties props;
    auto font = std::make_unique<TgtFont>();
    font->Style = SetBit(fsUnderline) | SetBit(fsBold);
    props.SetFont(std::move(font));
    TgtTextitem item(u"under", &props);
    item.SetDrawUnderlineAsALine(c.asLine);
    if (c.hasLine) {
      auto line = std::make_unique<TgtLine>(0, 12, 40, 12);
      line->SetWidth(2);
      item.SetUnderline(std::move(line));
    }
    RecordingCanvas canvas;
    item.Draw(canvas);
    ASSERT_EQ(canvas.calls.size(), c.calls);
    EXPECT_EQ(InSet(canvas.calls[0].font.Style, fsUnderline), c.textUnderlined);
    EXPECT_TRUE(InSet(canvas.calls[0].font.Style, fsBold));
    if (c.calls == 2) {
      EXPECT_EQ(canvas.calls[1].kind, "line");
      EXPECT_EQ(canvas.calls[1].pen.Width, 2);
    }
    EXPECT_EQ(props.Font()->Style, SetBit(fsUnderline) | SetBit(fsBold));
    EXPECT_EQ(canvas.Pen(), nullptr);
  }
}

// A canvas whose text output fails, as a full disk would make it.
struct FailingCanvas : RecordingCanvas {
  void DrawString(const std::u16string&, int32_t, int32_t, bool) override { throw std::runtime_error("full"); }
};

TEST(WordDrawing, AFailedDrawLeavesTheFontAndCanvasAsTheyWere) {
  TgtRunProperties props;
  auto font = std::make_unique<TgtFont>();
  font->Size = 12;
  font->Style = SetBit(fsUnderline);
  props.SetFont(std::move(font));
  props.SetTextAlignment(taSuperscript);
  TgtTextitem item(u"x", &props);
  item.SetDrawUnderlineAsALine(true);
  FailingCanvas canvas;
  EXPECT_THROW(item.Draw(canvas), std::runtime_error);
  EXPECT_EQ(props.Font()->Size, 12);
  EXPECT_EQ(props.Font()->Style, SetBit(fsUnderline));
  EXPECT_EQ(canvas.Pen(), nullptr);
  EXPECT_EQ(canvas.Brush(), nullptr);
  EXPECT_EQ(canvas.Font(), nullptr);
}

TEST(WordDrawing, ParagraphsAndRunsDrawTheirChildrenInOrder) {
  TgtRunProperties props;
  TgtParagraph paragraph;
  for (const char16_t* s : {u"a", u"b"}) {
    auto run = std::make_unique<TgtRun>();
    run->Add(std::make_unique<TgtTextitem>(s, &props));
    run->Add(std::make_unique<TgtBreak>(btLine));
    paragraph.Add(std::move(run));
  }
  paragraph.Add(std::make_unique<TgtLine>(0, 0, 5, 0));
  RecordingCanvas canvas;
  paragraph.Draw(canvas);
  ASSERT_EQ(canvas.calls.size(), 3u);
  EXPECT_EQ(canvas.calls[0].text, u"a");
  EXPECT_EQ(canvas.calls[1].text, u"b");
  EXPECT_EQ(canvas.calls[2].kind, "line");
}

}  // namespace word_drawing_test
