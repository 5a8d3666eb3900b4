// Where floating drawings go on the page and what they keep text out of.
#include <gtest/gtest.h>

#include <memory>

#include "docs/framework/word_drawings.h"
#include "docs/framework/word_sections.h"
#include "docs/readers/layout/drawing_layout_engine.h"

namespace drawing_layout_test {

using namespace framework;
using readers::TgtDrawingLayoutEngine;

// A letter page (816 x 1056) with 96-pixel margins.
std::unique_ptr<TgtSection> Letter() {
  auto s = std::make_unique<TgtSection>();
  s->SetPageWidth(816);
  s->SetPageHeight(1056);
  TgtPageMargins& m = *s->PageMargin();
  m.Left = m.Right = m.Top = m.Bottom = 96;
  return s;
}

TEST(DrawingLayout, PositionsByReferenceAlignmentAndPage) {
  const auto page = Letter();
  const gdi::Rect column{96, 96, 720, 960};
  struct Case {
    const char* what;
    int32_t offset, size;
    TgtHRelativePosition h;
    TgtDrawingHAlignment align;
    int32_t pageNumber, expected;
  } cases[] = {
      {"column offset kept inside the page", 500, 300, hrpColumn, dhaNoAlignment, 1, 516},
      {"centred on the margins", 0, 200, hrpMargin, dhaCenter, 1, 308},
      {"inside margin, left, even page", 0, 50, hrpInsideMargin, dhaLeft, 2, 0},
      {"inside margin, left, odd page", 0, 50, hrpInsideMargin, dhaLeft, 3, 720},
      {"right of the page", 0, 50, hrpPage, dhaRight, 1, 766},
      {"offset from the run's end", 10, 50, hrpCharacter, dhaNoAlignment, 1, 210},
  };
  for (const Case& c : cases) {
    TgtDrawingLayoutEngine engine;
    engine.SetPageNumber(c.pageNumber);
    engine.SetCurrentRunRight(200);
    EXPECT_EQ(engine.HorizontalPosition(c.offset, c.size, c.h, c.align, *page, column), c.expected) << c.what;
  }

  struct VCase {
    const char* what;
    int32_t offset, size;
    TgtVRelativePosition v;
    TgtDrawingVAlignment align;
    int32_t expected;
  } vcases[] = {
      {"bottom of the margins", 0, 100, vrpMargin, dvaBottom, 860},
      {"above the page top from the paragraph", -300, 100, vrpParagraph, dvaNoAlignment, 0},
      {"below the paragraph's top", 20, 100, vrpParagraph, dvaNoAlignment, 170},
      {"centred on the page", 0, 56, vrpPage, dvaCenter, 500},
  };
  for (const VCase& c : vcases) {
    TgtDrawingLayoutEngine engine;
    engine.SetCurrentParaTop(150);
    EXPECT_EQ(engine.VerticalPosition(c.offset, c.size, c.v, c.align, *page), c.expected) << c.what;
  }
}

TEST(DrawingLayout, WrapRegions) {
  const auto page = Letter();
  const gdi::Rect column{96, 96, 720, 960};
  TgtDrawingLayoutEngine engine;
  auto image = std::make_unique<TgtWordImage>();
  image->SetBoundingRect({500, 200, 650, 300});

  // No wrap blocks nothing.
  engine.InitializeDrawingRegion(image.get(), column);
  EXPECT_EQ(TgtDrawingLayoutEngine::RegionBounds(image->Region()), (gdi::Rect{0, 0, 0, 0}));

  // Square, largest side: nearer the right edge, so the band reaches it
  // and text flows on the left.
  auto square = std::make_unique<TgtWrapSquare>();
  square->WrapText = wtLargest;
  image->SetWrap(std::move(square));
  engine.InitializeDrawingRegion(image.get(), column);
  EXPECT_EQ(TgtDrawingLayoutEngine::RegionBounds(image->Region()), (gdi::Rect{500, 200, 720, 300}));

  // Top and bottom: the column's whole width, with the distances.
  image->SetDistT(10);
  image->SetDistB(5);
  image->SetWrap(std::make_unique<TgtWrapTopAndBottom>());
  engine.InitializeDrawingRegion(image.get(), column);
  EXPECT_EQ(TgtDrawingLayoutEngine::RegionBounds(image->Region()), (gdi::Rect{96, 190, 720, 305}));

  // A floating drawing placed twice lands in the same place.
  image->SetIsInLine(false);
  image->SetHRelativePosition(hrpMargin);
  image->SetHAlignment(dhaNoAlignment);
  image->SetVRelativePosition(vrpMargin);
  image->SetVAlignment(dvaNoAlignment);
  image->SetPositionX(10);
  image->SetPositionY(20);
  image->SetWidth(150);
  image->SetHeight(100);
  engine.PositionDrawing(*image, *page, column);
  engine.PositionDrawing(*image, *page, column);
  EXPECT_EQ(image->BoundingRect(), (gdi::Rect{106, 116, 256, 216}));
}

}  // namespace drawing_layout_test
