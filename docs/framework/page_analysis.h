#pragma once
// Positioned text and the records of a page analysis. A fixed-layout page
// hands its text out as text elements, each with a rectangle per
// character; the line analyzer of the text writer groups them into line
// elements. The formatter records are plain data for an analysis that
// turns positioned text back into sections, paragraphs and tables: they
// have no behaviour of their own.
//
// Ownership: every list in these records borrows its items. A record owns
// only what it names as owned (fonts, rectangles, margins), and frees that.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "docs/framework/classes.h"
#include "docs/framework/word_pages.h"
#include "docs/framework/word_sections.h"

namespace rtl {
class Stream;
}

namespace framework {

// The rule a formatter paragraph's LineSpacing follows.
enum TgtLineSpacing : uint8_t { lsExact, lsAtLeast, lsSingle, lsMultiple };

// One piece of positioned text. A new element has no font and no bounding
// rectangle (both null until set) and no character rectangles.
class TgtTextElement : public TgtDocItem {
 public:
  TgtTextElement();
  ~TgtTextElement() override;

  const std::u16string& Text() const { return FText; }
  void SetText(const std::u16string& value) { FText = value; }
  // Owned; setting another frees the one held.
  TgtFont* Font() const { return FFont.get(); }
  void SetFont(std::unique_ptr<TgtFont> value) { FFont = std::move(value); }
  TgTRectF* BoundingRect() const { return FBoundingRect.get(); }
  void SetBoundingRect(std::unique_ptr<TgTRectF> value) { FBoundingRect = std::move(value); }
  // One rectangle per UTF-16 code unit of the text, in order.
  std::vector<TgTRectF>& CharBoundingRect() { return FCharBoundingRect; }
  const std::vector<TgTRectF>& CharBoundingRect() const { return FCharBoundingRect; }
  TgtTextAlignment TextAlignment() const { return FTextAlignment; }
  void SetTextAlignment(TgtTextAlignment value) { FTextAlignment = value; }
  TgtBreakType TextBreak() const { return FTextBreak; }
  void SetTextBreak(TgtBreakType value) { FTextBreak = value; }
  const TgtRGBColor& Color() const { return FColor; }
  void SetColor(const TgtRGBColor& value) { FColor = value; }

 private:
  std::u16string FText;
  std::unique_ptr<TgtFont> FFont;
  std::unique_ptr<TgTRectF> FBoundingRect;
  std::vector<TgTRectF> FCharBoundingRect;
  TgtTextAlignment FTextAlignment = taBaseline;
  TgtBreakType FTextBreak = btNone;
  TgtRGBColor FColor;
};

// Text elements that read as one stretch of a line. The elements are
// borrowed; the rectangle (0, 0, 0, 0 at first) is the line element's.
class TgtLineElement {
 public:
  std::vector<TgtTextElement*>& DocItems() { return FDocItems; }
  const std::vector<TgtTextElement*>& DocItems() const { return FDocItems; }
  TgTRectF& BoundingRect() { return FBoundingRect; }
  const TgTRectF& BoundingRect() const { return FBoundingRect; }
  double Left() const { return FLeft; }
  void SetLeft(double value) { FLeft = value; }
  double Center() const { return FCenter; }
  void SetCenter(double value) { FCenter = value; }
  double Right() const { return FRight; }
  void SetRight(double value) { FRight = value; }

 private:
  std::vector<TgtTextElement*> FDocItems;
  TgTRectF FBoundingRect;
  double FLeft = 0;
  double FCenter = 0;
  double FRight = 0;
};

// --- formatter records ---------------------------------------------------------------------------

class TgtFormatterWordColumns {
 public:
  double space = 0;
  double Width = 0;
};

class TgtFormatterTab {
 public:
  TgtTabStopChar LeadingChar = tscNone;
  double Position = 0;
  TgtTabStopValue TabStopValue = tsvStart;
};

// A new section is landscape with equal columns and fresh page margins.
class TgtFormatterSection : public TgtDocItem {
 public:
  std::vector<TgtDocItem*> DocItems;
  double PageHeight = 0;
  double PageWidth = 0;
  double SpaceBetweenColumns = 0;
  bool EqualWidthColumns = true;
  bool IsTitlePage = false;
  std::unique_ptr<TgtPageMargins> PageMargin = std::make_unique<TgtPageMargins>();
  TgtOrientation Orientation = oLandscape;
  std::vector<TgtFormatterWordColumns*> Columns;
  TgtSectionType SectionType = stNextPage;
};

// A new paragraph: single-spaced in the multiple rule (240), 8 after, and
// no list (-1 for both the list and its level).
class TgtFormatterParagraph : public TgtDocItem {
 public:
  std::vector<TgtDocItem*> DocItems;
  TgtHAlignment HAlignment = haLeft;
  int32_t NumberID = -1;
  int32_t NumberLevel = -1;
  double LineSpacing = 240;
  double SpaceBefore = 0;
  double SpaceAfter = 8;
  double RightIndent = 0;
  double LeftIndent = 0;
  double FirstLineIndent = 0;
  double HangingLinesIndent = 0;
  TgtLineSpacing LineSpacingRule = lsMultiple;
  std::vector<TgtFormatterTab*> Tabs;
};

class TgtFormatterLine : public TgtDocItem {
 public:
  std::vector<TgtDocItem*> DocItems;
  double Left = 0;
  double Right = 0;
  double Center = 0;
  TgtBreakType BreakType = btNone;
  // Owned, null until set.
  std::unique_ptr<TgTRectF> BoundingRect;
};

class TgtFormatterGroup : public TgtDocItem {
 public:
  std::vector<TgtDocItem*> DocItems;
  double Left = 0;
  double Right = 0;
  double Center = 0;
  int32_t SelectedPoint = 0;
  bool IsOpen = true;
  bool GroupInTable = false;
  bool MayBeCell = false;
  TgtRGBColor FillColor{255, 255, 255};
  std::unique_ptr<TgTRectF> BoundingRect;
};

class TgtFormatterColumns : public TgtDocItem {
 public:
  std::vector<TgtDocItem*> DocItems;
  double MinX = 0;
  double MaxX = 0;
  std::unique_ptr<TgTRectF> BoundingRect;
};

class TgtUnFormattedSection : public TgtDocItem {
 public:
  // Stored, never read.
  int32_t ColumnNumber = 0;
  std::vector<TgtFormatterColumns*> Columns;
  std::vector<TgtFormatterWordColumns*> WordColumns;
  std::vector<std::vector<TgtFormatterColumns*>> Rows;
  bool MayBeTable = false;
  std::unique_ptr<TgTRectF> BoundingRect;
  int32_t NumberOfColumns() const { return static_cast<int32_t>(Columns.size()); }
};

class TgtFormatterPathElements : public TgtDocItem {
 public:
  TgtRGBColor FillColor{255, 255, 255};
  std::unique_ptr<TgTRectF> BoundingRect;
};

class TgtDataCollection {
 public:
  std::vector<TgtDocItem*> Collection;
};

class TgtPageData : public TgtDocItem {
 public:
  std::vector<TgtDocItem*> DocItems;
  double PageHeight = 0;
  double PageWidth = 0;
  std::unique_ptr<TgtPageMargins> PageMargin = std::make_unique<TgtPageMargins>();
  std::unique_ptr<TgTRectF> BoundingRect;
};

class TgtGraphicLine {
 public:
  TgtGraphicLine(double AStartX, double AStartY, double AEndX, double AEndY)
      : StartX(AStartX), startY(AStartY), EndX(AEndX), endY(AEndY) {}
  double StartX;
  double startY;
  double EndX;
  double endY;
};

class TgtFormatterTableCell {
 public:
  std::vector<TgtDocItem*> DocItems;
  double Width = 0;
};

class TgtFormatterTableRow {
 public:
  std::vector<TgtFormatterTableCell*> Cells;
};

class TgtFormatterTable : public TgtDocItem {
 public:
  std::vector<TgtFormatterTableRow*> Rows;
  std::unique_ptr<TgtPageMargins> Margin = std::make_unique<TgtPageMargins>();
  double Indent = 0;
  std::vector<int32_t> GridColumnWidths;
};

class TgtFormatterImageElement : public TgtDocItem {
 public:
  std::unique_ptr<TgTRectF> BoundingRect;
  // Borrowed: the caller keeps the stream.
  rtl::Stream* Image() const { return FImage; }
  void SetImage(rtl::Stream* value) { FImage = value; }

 private:
  rtl::Stream* FImage = nullptr;
};

}  // namespace framework
