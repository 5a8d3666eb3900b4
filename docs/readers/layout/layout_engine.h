#pragma once
// The page loop of the Word layout: the engine pulls the body from the
// element extractor and lays it out page by page, one region per page and
// section, carrying a paragraph that did not fit over to the next page and
// starting a new page or region where a section ends. Tables go row by
// row; one that does not fit goes on on the next page from its row. Each
// page shows the header and footer its section chooses for it (title
// page, even pages), which move the body region; NUMPAGES fields show the
// number of pages laid out so far, the total once the last page is made.
// A section with columns fills them left to right; before a continuous or
// column break they are balanced. A floating drawing that text must flow
// round and that lands over text already placed on the page (one placed
// above its anchor) makes the page's body be laid out again, knowing the
// drawing from the start.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "docs/framework/classes.h"
#include "docs/framework/word_graphics.h"
#include "docs/framework/word_pages.h"
#include "docs/framework/word_sections.h"
#include "docs/readers/layout/element_extractor.h"
#include "docs/readers/layout/header_footer_layout.h"

namespace readers {

class TgtMainDocumentParser;
class TgtPageLayoutEngine;
class TgtWordParser;

class TgtLayoutEngine {
 public:
  // Both are borrowed.
  TgtLayoutEngine(TgtWordParser* AParser, TgtElementExtractor* AExtractor);
  virtual ~TgtLayoutEngine();
  TgtLayoutEngine(const TgtLayoutEngine&) = delete;
  TgtLayoutEngine& operator=(const TgtLayoutEngine&) = delete;

  virtual void Close() = 0;
  virtual void Restart() = 0;
  // The next page, or nullptr after the last.
  virtual std::unique_ptr<framework::TgtWordPage> GetNextPage() = 0;

  TgtElementExtractor* ElementExtractor() const { return FExtractor; }
  const std::vector<framework::TgtSection*>& Sections() const { return FSections; }

 protected:
  TgtElementExtractor* FExtractor;
  std::vector<framework::TgtSection*> FSections;
  TgtWordParser* FParser;
};

class TgtWordLayoutEngine : public TgtLayoutEngine {
 public:
  // Makes its measuring canvas (the registered canvas class; none
  // registered raises ExgtException) and its own extractor over the
  // parser, which it populates at once. The parser is borrowed.
  explicit TgtWordLayoutEngine(TgtWordParser* AParser);
  ~TgtWordLayoutEngine() override;

  // Asks the extractor to stop.
  void Close() override;
  // Lays the document out again from its first page on the next call.
  void Restart() override;
  // A document with a section has at least one page, blank when nothing
  // in its body is laid out. Raises ExgtException past kMaxPages pages, and
  // when the layout keeps making blank pages while body elements are left.
  std::unique_ptr<framework::TgtWordPage> GetNextPage() override;

  static constexpr int32_t kMaxPages = 20000;
  // Laying a page's body out again ends after this many passes: the last
  // places drawings found late over the text already there.
  static constexpr int32_t kMaxBodyPasses = 64;

  // The lines of the section's page border on the section's page
  // ASectionPageNumber (from 1): top, bottom, left, right, each side that
  // has a border; none on a page its display setting leaves out.
  static std::vector<std::unique_ptr<framework::TgtLine>> CreatePageBorderLines(const framework::TgtSection& ASection,
                                                                                int32_t ASectionPageNumber);

  framework::TgtBaseCanvas* Canvas() const { return FCanvas.get(); }
  TgtPageStatus& PageState() { return FPageState; }
  int32_t PageNumber() const { return FpageNumber; }
  // Every NUMPAGES field laid out so far.
  const std::vector<framework::TgtNumPagesField*>& NumPagesFieldList() const { return FNumPagesFieldList; }

  // The texts of NUMPAGES fields on copies of headers and footers, which
  // pages own: a page that goes takes its entries with it.
  struct NumPagesCopies {
    std::vector<framework::TgtTextitem*> Items;
  };

 private:
  struct Read {
    framework::TgtDocItem* Element = nullptr;
    int32_t RunIndex = 0;
    int32_t RunItemIndex = 0;
  };
  struct PageResult {
    std::vector<framework::TgtDocItem*> Elements;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  };
  bool BuildPage(PageResult& AResult);
  // Lays out the headers and footers of every section, once.
  void LayoutHeadersAndFooters();
  // The header (footer) the current section shows on this page, laid out
  // again with the page's number when it holds PAGE fields; sets
  // FCurrentHeaderTop (FCurrentFooterBottom). Null when the page shows none.
  framework::TgtHeaderFooterElement* PrepareHeader();
  framework::TgtHeaderFooterElement* PrepareFooter();
  framework::TgtHeaderFooterElement* ChooseHeaderFooter(bool AFooter, bool& ASpecial) const;
  // The element's laid-out items onto the page: copies when it shows page
  // numbers (every page its own), else the element itself.
  void AppendHeaderFooter(framework::TgtHeaderFooterElement* AElement, std::vector<framework::TgtDocItem*>& AList);
  void StampPageCount();
  // The section's page border lines onto the page when they lie at AZOrder.
  void AppendPageBorder(const framework::TgtSection* ASection, int32_t ASectionPageNumber,
                        framework::TgtPageBorderZOrder AZOrder, std::vector<framework::TgtDocItem*>& AList);
  void BeginPage();
  std::vector<framework::TgtDocItem*> LayoutPage();
  // Where the page's body began, to lay it out again from there.
  struct BodyStart {
    int32_t Position;
    TgtPageStatus State;
    int32_t SectionIndex;
    framework::TgtSection* Section;
    int32_t SectionPageNumber;
    framework::TgtDocItem* PrevElement;
  };
  // The body of the page, laid out again while a wrapped drawing turns up
  // over text already placed; AStartText starts the page's text afresh.
  std::vector<framework::TgtDocItem*> LayoutBody(const std::function<void()>& AStartText);
  void RewindBody(const BodyStart& AStart);
  // The table's layout state as the page found it, once a page.
  void RememberTable(framework::TgtTable& ATable, bool ALeftOver);
  // The body from AY down: one region, or columns side by side, and
  // further regions below where continuous or column breaks end them.
  std::vector<framework::TgtDocItem*> LayoutPageRegion(int32_t AY);
  // One region of the current section into AOut. True when a further
  // region follows below, from AY (moved there).
  bool LayoutWholeRegion(int32_t& AY, std::vector<framework::TgtDocItem*>& AOut);
  bool LayoutColumns(int32_t& AY, std::vector<framework::TgtDocItem*>& AOut);
  struct RegionStart {
    framework::TgtParagraph* Paragraph;
    int32_t RunIndex, RunItemIndex;
    framework::TgtTable* Table;
    int32_t RowIndex, Position, SectionIndex, SectionPageNumber;
  };
  // The items the region's columns took, laid out again into columns
  // AHeight high. False when they do not all fit: the rest then goes on on
  // the next page.
  bool BalanceColumns(framework::TgtSection& ASection, const RegionStart& AStart, int32_t AY, int32_t AHeight,
                      int32_t ABottom, std::vector<framework::TgtDocItem*>& AOut);
  std::unique_ptr<TgtPageLayoutEngine> MakePageEngine(const gdi::Rect& ARegion, framework::TgtSection* ASection,
                                                     int32_t AIndex);
  // Finalizes the engine's layout and takes its text and made items.
  void Collect(TgtPageLayoutEngine& AEngine, framework::TgtRawPageTextItems& ARaw);
  framework::TgtDocItem* MakeColumn(const std::vector<framework::TgtDocItem*>& AItems);
  void ClearLeftOverParagraph();
  // A section change that lets the next section go on on the same page.
  bool GoesOnBelow(bool ASectionChange) const;
  void LayoutElements(TgtPageLayoutEngine& APageEngine, bool& ASectionChange, bool AFirstColumn);
  Read ReadElement();
  bool ContentLeft() const;
  std::vector<framework::TgtDocItem*> ElementChain(framework::TgtDocItem* AItem) const;
  int32_t EffectiveTopMargin() const;
  int32_t EffectiveBottomMargin() const;
  gdi::Rect BodyRegion() const;

  std::unique_ptr<framework::TgtBaseCanvas> FCanvas;
  std::unique_ptr<TgtElementExtractor> FOwnExtractor;
  TgtPageStatus FPageState{0};
  int32_t FConsecutiveBlankPagesCount = 0;
  int32_t FCurrentPos = 0;
  int32_t FCurrentSectionIndex = 0;
  int32_t FCurrentSectionPageNumber = 1;
  int32_t FpageNumber = 0;
  framework::TgtSection* FCurrentSection = nullptr;
  bool FPageBreakEncountered = false;
  bool FStarted = false;
  framework::TgtDocItem* FLastProcessedItem = nullptr;
  // The wrapped floating drawings of the page, in the order found.
  std::vector<framework::TgtDocItem*> FCommonpageElements;
  // Those whose anchors the page's last pass laid out.
  std::unordered_set<const framework::TgtDocItem*> FReachedDrawings;
  // A drawing stopped the pass over the body; new ones may stop it.
  bool FObstacle = false;
  bool FRaiseObstacles = true;
  // The body stops before this element, which goes to the next page.
  framework::TgtDocItem* FStopAt = nullptr;
  bool FStopped = false;
  std::vector<framework::TgtBreak*> FAppliedBreaks;
  struct TableStart {
    framework::TgtTable* Table;
    int32_t Row;
    bool RenderHeaderRows, TagRenderHeaderRows;
  };
  struct CellStart {
    framework::TgtTableCell* Cell;
    bool CompletelyRendered;
    int32_t ItemIndex, RunIndex, RunItemIndex, RowIndex;
  };
  std::vector<TableStart> FTableStarts;
  std::vector<CellStart> FCellStarts;
  std::unordered_set<const framework::TgtTable*> FTablesSeen;
  framework::TgtDocItem* FPrevElement = nullptr;
  std::vector<framework::TgtDocItem*> FUnProcessedItems;
  std::unique_ptr<framework::TgtRawPageTextItems> FrawPageTextItems;
  // Lines and pieces the region engines made for the page in progress.
  std::vector<std::unique_ptr<framework::TgtDocItem>> FMade;
  TgtLayoutEngineHelper FHelper;
  std::vector<framework::TgtNumPagesField*> FNumPagesFieldList;
  std::shared_ptr<NumPagesCopies> FNumPagesCopies = std::make_shared<NumPagesCopies>();
  int32_t FCurrentHeaderTop = 0;
  int32_t FCurrentFooterBottom = 0;
  // The body of the page in progress gave nothing to show.
  bool FBodyBlank = false;
};

}  // namespace readers
