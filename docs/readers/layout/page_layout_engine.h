#pragma once
// Fills one rectangular region (a page body for now) with paragraphs:
// places the measured pieces of each paragraph one after another on text
// lines, wraps at the region's right edge, moves to tab stops (with their
// leaders), keeps line and page breaks, spaces paragraphs apart, aligns
// the lines and reports where a paragraph that did not fit has to go on.
// Tables are laid out row by row through the same engine, one cell
// region at a time. Fields show their results; PAGE and NUMPAGES results
// are the layout's own text (the page number, and "***" until the page
// count is known). Paragraph and run borders become lines. Inline pictures
// and text boxes stand on the lines; floating ones are placed by their
// anchor, behind the text or in front of it, and lines keep out of their
// wrap rectangles; a text box's content is laid out inside the box.
//
// The lines and leader pieces the engine makes are its own until the
// caller takes them (TakeMadeItems); the text items on the lines stay the
// paragraphs'.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "docs/framework/classes.h"
#include "docs/framework/word_content.h"
#include "docs/framework/word_drawings.h"
#include "docs/framework/word_fields.h"
#include "docs/framework/word_graphics.h"
#include "docs/framework/word_pages.h"
#include "docs/framework/word_properties.h"
#include "docs/framework/word_sections.h"
#include "docs/readers/layout/drawing_layout_engine.h"

namespace readers {

class TgtPageLayoutEngine {
 public:
  TgtPageLayoutEngine(framework::TgtSection* ACurrentSection, const gdi::Rect& AdisplayRegion, int32_t APageNum,
                      int32_t ACurrentSectionIndex);
  ~TgtPageLayoutEngine();
  TgtPageLayoutEngine(const TgtPageLayoutEngine&) = delete;
  TgtPageLayoutEngine& operator=(const TgtPageLayoutEngine&) = delete;

  // A fresh region: no space-after waiting, no continuation point, no
  // lines, a new raw-text collector.
  void Restart();

  // Lays out the paragraph from item AstartIndex, run item
  // AstartRunItemIndex, up to item AendIndex - 1 (-1: to the end). Lines go
  // to AList when given, else to PageElements. True when the paragraph did
  // not fit completely: PrevPara and the two indices then tell where it
  // goes on, unless it ended at a page break after its last item.
  bool ProcessParagraph(framework::TgtParagraph* AParagraph, framework::TgtCauseForCompletion& ACauseForCompletion,
                        std::vector<framework::TgtDocItem*>* AList, int32_t AstartIndex, int32_t AendIndex,
                        int32_t AstartRunItemIndex);
  // The exact or minimum line height in pixels for exact and at-least
  // spacing, the line height scaled for automatic spacing; the line
  // height itself without spacing.
  static int32_t GetLineSpacing(const framework::TgtParagraphProperties* APP, int32_t ACurrentLineHt);
  // The border lines of the paragraph group still open go to
  // PageElements, or to the list its first paragraph's lines went to.
  void FinalizeLayout() { FlushParaBorder(); }

  const gdi::Rect& displayRegion() const { return FDisplayRegion; }
  // Also moves X, Y and the previous Y to the region's corner.
  void SetdisplayRegion(const gdi::Rect& value);
  int32_t X() const { return FX; }
  void SetX(int32_t value) { FX = value; }
  int32_t Y() const { return FY; }
  // Also the previous Y.
  void SetY(int32_t value) {
    FY = value;
    FPrevY = value;
  }
  framework::TgtParagraph* PrevPara() const { return FPrevPara; }
  void SetPrevPara(framework::TgtParagraph* value) { FPrevPara = value; }
  int32_t LeftOverRunIndex() const { return FLeftOverRunIndex; }
  void SetLeftOverRunIndex(int32_t value) { FLeftOverRunIndex = value; }
  int32_t LeftOverRunItemIndex() const { return FLeftoverRunItemIndex; }
  void SetLeftOverRunItemIndex(int32_t value) { FLeftoverRunItemIndex = value; }
  bool PageBreakEncountered() const { return FPageBreakEncountered; }
  int32_t PrevParaAfterSpace() const { return FPrevParaAfterSpace; }
  void SetPrevParaAfterSpace(int32_t value) { FPrevParaAfterSpace = value; }
  bool FreshPage() const { return FFreshPage; }
  // A table row that must make progress lets the first line of each of its
  // cells be placed however tall it is.
  void SetFreshPage(bool value) { FFreshPage = value; }
  // Forgets where a paragraph stopped: no leftover paragraph, indices 0.
  void ClearContinuation() {
    FIsParaLeftOver = false;
    FPrevPara = nullptr;
    FLeftOverRunIndex = 0;
    FLeftoverRunItemIndex = 0;
  }
  // Keeps an item made for the page (a table's shading, border lines and
  // the copies of repeated rows) with the lines; returns it.
  framework::TgtDocItem* Adopt(std::unique_ptr<framework::TgtDocItem> AItem) {
    FMade.push_back(std::move(AItem));
    return FMade.back().get();
  }
  std::vector<framework::TgtDocItem*>& PageElements() { return FPageElements; }
  framework::TgtRawPageTextItems& RawPageSearchItems() { return *FRawSearchItems; }
  std::unique_ptr<framework::TgtRawPageTextItems> TakeRawPageSearchItems();
  std::vector<std::unique_ptr<framework::TgtDocItem>> TakeMadeItems();
  framework::TgtBaseCanvas* Canvas() const { return FCanvas; }
  void SetCanvas(framework::TgtBaseCanvas* value) { FCanvas = value; }
  // Set while a header or footer is laid out: its PAGE fields are listed
  // in the tag. Borrowed; null for the body.
  void SetHeaderFooterTag(framework::TgtHeaderFooterElementTag* value) { FHeaderFooterTag = value; }
  // Every NUMPAGES field laid out joins this list (once). Borrowed.
  void SetNumPagesFieldList(std::vector<framework::TgtNumPagesField*>* value) { FNumPagesFieldList = value; }

  // A page body's region: the wrapped floating drawings of its own
  // paragraphs belong to the page (TakeNewDrawings), not to the region's
  // lists, and are placed once per page. With ARaise, one that lands over
  // text already placed in the region stops its paragraph with
  // cfcObstacleObject, so that the page can be laid out again round it.
  void SetPageDrawings(bool AOn, bool ARaise) {
    FPageDrawings = AOn;
    FRaiseObstacles = ARaise;
  }
  // A wrapped drawing the page placed before: text keeps out of its
  // region from the start, and its anchor does not place it again.
  void AddDrawingItem(framework::TgtDocItem* AItem);
  const std::vector<framework::TgtDocItem*>& DrawingItems() const { return FDrawingItems; }
  // The page's wrapped drawings placed here since the last call, in order.
  std::vector<framework::TgtDocItem*> TakeNewDrawings();
  // The page's wrapped drawings whose anchors were laid out here: those
  // placed here and known ones met again.
  const std::unordered_set<const framework::TgtDocItem*>& ReachedDrawings() const { return FReached; }
  // Page breaks applied here join the list (borrowed), so that laying the
  // page out again can apply them again.
  void SetAppliedBreaks(std::vector<framework::TgtBreak*>* value) { FAppliedBreaks = value; }
  // The drawing items of a paragraph: pictures and text boxes, directly
  // or in its runs.
  static std::vector<framework::TgtDocItem*> DrawingsOf(const framework::TgtParagraph& AParagraph);

 private:
  struct ParaLayout;
  bool LayoutItems(ParaLayout& P, int32_t AstartIndex, int32_t AendIndex, int32_t AstartRunItemIndex);
  // AItemBase counts the items of a field's result runs before this one,
  // so that a continuation inside a field points into its result.
  bool LayoutRunItems(ParaLayout& P, framework::TgtRun& ARun, int32_t ARunIndex, int32_t AStartItem,
                      int32_t AItemBase = 0);
  bool LayoutField(ParaLayout& P, framework::TgtField& AField, int32_t AIndex, int32_t AStartItem);
  // The run's items become one text item of the page number or "***".
  void SetFieldText(framework::TgtField& AField, framework::TgtRun& ARun);
  void UpdateFields(ParaLayout& P);
  bool PlaceTextItem(ParaLayout& P, framework::TgtTextitem& AItem, int32_t ARunIndex, int32_t AItemIndex);
  bool PlaceOnLine(ParaLayout& P, int32_t AWidth, int32_t AHeight, bool AIsTabbed, int32_t ATabWidthOfItem,
                   int32_t ASpaceBeforeDecimal, int32_t& ATabMoved, const framework::TgtTab*& AStopUsed);
  int32_t NextTabStop(ParaLayout& P, int32_t AX, int32_t& ATabCounter, int32_t AWidth, int32_t ASpaceBeforeDecimal,
                      const framework::TgtTab*& AStopUsed) const;
  void AddLeader(ParaLayout& P, framework::TgtTextitem& AItem, const framework::TgtTab& AStop, int32_t ATabWidth);
  void FinishLines(ParaLayout& P, bool ANotFit, std::vector<framework::TgtDocItem*>* AList);
  void FixContinuation(framework::TgtParagraph* AParagraph, int32_t ARunIndex, int32_t ARunItemIndex);
  int32_t ParagraphMarkHeight(const framework::TgtParagraphProperties* APP);
  // Paragraphs whose own borders are equal share one group: one box, one
  // top and one bottom line, side lines that grow with each paragraph.
  // Starts or joins a group before the paragraph's lines (moving Y below
  // its top line); AStartY gets where its top line lies.
  void StartParaBorder(const framework::TgtParaBorder* ABorder, std::vector<framework::TgtDocItem*>* AList,
                       int32_t& AStartY);
  // The paragraph's lines of its group once its text lines are placed.
  void AddParaBorderLines(ParaLayout& P, int32_t AStartY, int32_t AEndY);
  void FlushParaBorder();
  // A picture or text box of the paragraph (ARunIndex, AItemIndex say
  // where it is, for the continuation); false when an inline one does not
  // fit the region.
  bool LayoutDrawing(ParaLayout& P, framework::TgtDocItem& AItem, int32_t ARunIndex, int32_t AItemIndex);
  // The box's content in the box less its insets; the box grows to its
  // content when it fits its shape to the text.
  void LayoutTextBox(framework::TgtTextBox& ABox);
  // Moves a new line's start and end clear of the wrap rectangles beside
  // it, or the line below them when they leave less than AWidth.
  void FitBesideDrawings(ParaLayout& P, int32_t AHeight, int32_t AWidth, int32_t& AX);
  // Text already placed in the region (this paragraph's lines included)
  // that the rectangle overlaps.
  bool OverlapsPlacedText(const ParaLayout& P, const gdi::Rect& ARect) const;
  // The box's text joins the region's raw text.
  void AddBoxText(const framework::TgtTextBox& ABox);
  // Forgets a page drawing whose paragraph placed nothing here.
  void DropDrawing(framework::TgtDocItem* AItem);
  // A line in the border's colour and width; null for a border of no width.
  framework::TgtLine* BorderLine(const framework::TgtBorder& ABorder, int32_t AStartX, int32_t AStartY,
                                 int32_t AEndX, int32_t AEndY);
  // Boxes round the runs with borders on a finished line.
  void AddRunBorderLines(ParaLayout& P, framework::TgtTextLine& ALine, std::vector<framework::TgtDocItem*>& ATarget);

  framework::TgtSection* FCurrentSection;
  int32_t FCurrentSectionIndex;
  int32_t FpageNumber;
  gdi::Rect FDisplayRegion;
  int32_t FX = 0;
  int32_t FY = 0;
  int32_t FPrevY = 0;
  int32_t FPrevParaAfterSpace = 0;
  bool FPrevParaContSpace = false;
  std::u16string FPrevParaStyleID;
  framework::TgtParagraph* FPrevPara = nullptr;
  int32_t FLeftOverRunIndex = 0;
  int32_t FLeftoverRunItemIndex = 0;
  bool FIsParaLeftOver = false;
  bool FFreshPage = true;
  bool FPageBreakEncountered = false;
  std::vector<framework::TgtDocItem*> FPageElements;
  int32_t FcurrentRunTop = 0;
  int32_t FcurrentParaTop = 0;
  int32_t FcurrentRunRight = 0;
  std::unique_ptr<framework::TgtRawPageTextItems> FRawSearchItems;
  std::vector<std::unique_ptr<framework::TgtDocItem>> FMade;
  TgtDrawingLayoutEngine FDrawingEngine;
  // The wrap rectangles of the floating drawings placed in this region
  // or known from the page, with their drawings.
  struct Obstacle {
    framework::TgtDocItem* Item;
    gdi::Rect Rect;
  };
  std::vector<Obstacle> FObstacles;
  bool FPageDrawings = false;
  bool FRaiseObstacles = false;
  std::vector<framework::TgtDocItem*> FDrawingItems;
  std::unordered_set<const framework::TgtDocItem*> FVisited;
  std::vector<framework::TgtDocItem*> FNewDrawings;
  std::unordered_set<const framework::TgtDocItem*> FReached;
  std::vector<framework::TgtBreak*>* FAppliedBreaks = nullptr;
  // Text boxes nest text boxes only this deep.
  int32_t FBoxDepth = 0;
  // The paragraph border group in progress: its border (the first
  // paragraph's), horizontal lines, the two side lines and its top.
  bool FParaBorderStarted = false;
  const framework::TgtParaBorder* FPrevParaBorder = nullptr;
  std::vector<framework::TgtLine*> FParaBorderElements;
  // Top and between lines whose ends wait for the paragraph's edges.
  std::vector<framework::TgtLine*> FParaBorderPending;
  framework::TgtLine* FParaLeftBorder = nullptr;
  framework::TgtLine* FParaRightBorder = nullptr;
  // Where the group's lines go when flushed; null for PageElements.
  std::vector<framework::TgtDocItem*>* FParaBorderTarget = nullptr;
  framework::TgtBaseCanvas* FCanvas = nullptr;
  framework::TgtHeaderFooterElementTag* FHeaderFooterTag = nullptr;
  std::vector<framework::TgtNumPagesField*>* FNumPagesFieldList = nullptr;
};

}  // namespace readers
