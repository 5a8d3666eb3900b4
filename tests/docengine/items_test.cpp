#include <gtest/gtest.h>

#include <memory>

#include "docengine/items.h"
#include "docengine/settings.h"
#include "docengine/wide_strings.h"
#include "platform/rtl/streams.h"

namespace docengine {
namespace {

TEST(Items, ImageItemFromCornersInAnyOrder) {
  TgtImageItem item(100, 50, 20, 10);
  EXPECT_EQ(item.X(), 20);
  EXPECT_EQ(item.Y(), 10);
  EXPECT_EQ(item.Width(), 80);
  EXPECT_EQ(item.Height(), 40);
  EXPECT_EQ(item.DisplayRect(), (TgtRect{20, 10, 100, 50}));

  TgtImageStream stream(100, 50, 20, 10);
  EXPECT_EQ(stream.DisplayRect(), (TgtRect{20, 10, 100, 50}));
  EXPECT_EQ(stream.Stream().Size(), 0);
}

TEST(Items, ImageItemSettingsAreItsOwnCopy) {
  TgtImageItem item;
  TgtImageSettings settings;
  settings.SetJPEGQuality(40);
  item.SetSettings(settings);
  settings.SetJPEGQuality(90);
  EXPECT_EQ(item.Settings().JPEGQuality(), 40);
  // The item is no engine, so no format is refused.
  EXPECT_NO_THROW(item.Settings().SetOutputImageFormat(ifCCITT4));
}

TEST(Items, TextItemDefaultsAndClip) {
  TgtTextItem item;
  EXPECT_EQ(item.WidthOfTheText(), -1);
  EXPECT_FALSE(item.IsClipRect());
  EXPECT_EQ(item.Alignment(), haLeft);
  EXPECT_EQ(item.Lines().Count(), 0);
  EXPECT_EQ(item.TextEffects().TextRenderMode(), trmFill);
  EXPECT_EQ(item.TextEffects().Opacity(), 100);

  item.SetClipRect(TgtRect{1, 2, 3, 4});
  item.SetIsClipRect(true);
  EXPECT_EQ(item.ClipRect(), (TgtRect{1, 2, 3, 4}));
  item.SetIsClipRect(false);
  EXPECT_EQ(item.ClipRect(), TgtRect{});
}

TEST(Items, TextEffectsAreCopiedNotShared) {
  TgtTextItem item;
  TgtTextEffects effects;
  effects.SetTextRenderMode(trmStroke);
  effects.SetTextRise(trSubscript);
  effects.SetOpacity(30);
  item.SetTextEffects(effects);
  effects.SetOpacity(80);
  EXPECT_EQ(item.TextEffects().TextRenderMode(), trmStroke);
  EXPECT_EQ(item.TextEffects().TextRise(), trSubscript);
  EXPECT_EQ(item.TextEffects().Opacity(), 30);
}

TEST(Items, UnfilledShapeNeverGetsABrush) {
  TgtShapeItem unfilled(false, stRectangle);
  graphics::Brush red;
  red.SetColor(0x0000FF);
  unfilled.SetBrush(red);
  EXPECT_EQ(unfilled.Brush(), nullptr);

  TgtShapeItem filled(true, stRectangle);
  filled.SetBrush(red);
  ASSERT_NE(filled.Brush(), nullptr);
  EXPECT_EQ(filled.Brush()->GetColor(), 0x0000FFu);

  filled.SetPoints({{1, 2}, {3, 4}, {5, 6}});
  EXPECT_EQ(filled.FNoPoints, 3);
  EXPECT_EQ(filled.GetPoints()[2], (TgtPoint{5, 6}));
}

TEST(Items, TableWithThreeColumnsAndNoRow) {
  TgtTableItem table(3, nullptr);
  EXPECT_EQ(table.RowCount(), -1);
  EXPECT_EQ(table.ColCount(), 3);
  EXPECT_NE(table.Columns(2), nullptr);
  EXPECT_EQ(table.Columns(3), nullptr);
  EXPECT_EQ(table.Columns(-1), nullptr);
  EXPECT_EQ(table.CalculateRowHeight(), 0);

  TgtTableSettings settings;
  settings.SetEnableTitle(true);
  settings.SetTitleHeight(25);
  settings.SetColumnWidth(70);
  table.SetSettings(settings);
  EXPECT_EQ(table.CalculateRowHeight(), 25);
  table.FRowHeights = {10, 20, 40};
  table.SetRowCount(1);  // rows 0 and 1 count, the third height not yet
  EXPECT_EQ(table.CalculateRowHeight(), 55);

  auto& columns = table.GetColumnsList();
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[1]->Width(), 70);
}

TEST(Items, ColumnWidthTellsItsListener) {
  TgtColumn column;
  double told = 0;
  column.Onchange = [&](double w) { told = w; };
  column.SetWidth(12.5);
  EXPECT_EQ(told, 12.5);
}

TEST(Items, PolyPolygonArraySizing) {
  TgtPolyPolygonItem item;
  item.SetNoPoly(2);
  item.SetNoPoints();
  item.FNoPoints[1] = 3;
  item.FNoPoints[2] = 4;
  item.FNoPoints[0] = 7;
  item.SetPoints();
  EXPECT_EQ(item.FNoPoints, (std::vector<int32_t>{7, 3, 4}));
  EXPECT_EQ(item.FPoints.size(), 7u);
}

TEST(Items, PolyDrawAndClipSizing) {
  TgtPolyDrawItem draw;
  draw.FNoPoints = 5;
  draw.SetPoints();
  EXPECT_EQ(draw.FOperations.size(), 5u);
  EXPECT_EQ(draw.FPoints.size(), 5u);

  TgtClipItem clip;
  clip.SetRects(2);
  clip.FClipRects[1] = TRect{1, 2, 3, 4};
  EXPECT_EQ(clip.NoRects(), 2);
  EXPECT_EQ(clip.GetRects(1), (TRect{1, 2, 3, 4}));
  EXPECT_EQ(clip.GetRects(2), TRect{});  // outside: empty, never out of bounds
}

TEST(Items, PathPenAndBrushOnlyWhenSet) {
  TgtPathItem path;
  EXPECT_EQ(path.FPathOperation, poBeginPath);
  EXPECT_EQ(path.Pen(), nullptr);
  EXPECT_EQ(path.Brush(), nullptr);
  graphics::Pen pen;
  pen.SetWidth(3);
  path.SetPen(pen);
  ASSERT_NE(path.Pen(), nullptr);
  EXPECT_EQ(path.Pen()->Width(), 3);
}

TEST(Items, ParagraphStartsWithOneRunAndRunTakesObjectsOver) {
  auto para = std::make_unique<TgtParagraphItem>();
  ASSERT_EQ(para->FParaRunList.size(), 1u);
  TgtParaRun& run = *para->FParaRunList[0];
  auto lines = std::make_unique<TWideStrings>();
  lines->Add(u"x");
  TWideStrings* raw = lines.get();
  run.SetLines(std::move(lines));
  EXPECT_EQ(&run.Lines(), raw);
  para.reset();  // frees its runs and what they took over (checked by the leak checker)
}

TEST(Items, BandItemLeavesItsItemsAlive) {
  auto item = std::make_unique<TgtTextItem>();
  {
    TgtBandItem band;
    band.FDocumentItems.push_back(item.get());
  }
  item->SetX(5);  // still alive after the band is gone
  EXPECT_EQ(item->X(), 5);
}

}  // namespace
}  // namespace docengine
