#include "docs/readers/layout/layout_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "docs/framework/errors.h"
#include "docs/framework/word_content.h"
#include "docs/framework/word_drawings.h"
#include "docs/framework/word_tables.h"
#include "docs/framework/word_tags.h"
#include "docs/readers/layout/page_layout_engine.h"
#include "docs/readers/layout/table_layout_engine.h"
#include "docs/readers/word_parser.h"

namespace readers {

using namespace framework;

namespace {

int32_t Abs(int32_t v) { return static_cast<int32_t>(std::min<int64_t>(std::llabs(int64_t{v}), INT32_MAX)); }
// Lengths stay far inside the integer range, so that sums cannot overflow.
int32_t ClampLength(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, -(int64_t{1} << 30), int64_t{1} << 30));
}
int64_t RoundEven(double v) { return static_cast<int64_t>(std::nearbyint(std::clamp(v, -1e15, 1e15))); }

// Nothing to show: text lines without items, or columns of such.
bool IsBlank(const std::vector<TgtDocItem*>& AItems) {
  return std::all_of(AItems.begin(), AItems.end(), [](TgtDocItem* item) {
    if (auto* line = dynamic_cast<TgtTextLine*>(item)) return line->Count() == 0;
    if (auto* column = dynamic_cast<TgtColumn*>(item)) return IsBlank(column->Items());
    return false;
  });
}

}  // namespace

TgtLayoutEngine::TgtLayoutEngine(TgtWordParser* AParser, TgtElementExtractor* AExtractor)
    : FExtractor(AExtractor), FParser(AParser) {}

TgtLayoutEngine::~TgtLayoutEngine() = default;

TgtWordLayoutEngine::TgtWordLayoutEngine(TgtWordParser* AParser)
    : TgtLayoutEngine(AParser, nullptr),
      FCanvas(CreateRegisteredCanvas()),
      FrawPageTextItems(std::make_unique<TgtRawPageTextItems>()) {
  if (!FCanvas) throw ExgtException("No canvas class is registered to measure the document's text");
  FOwnExtractor = std::make_unique<TgtElementExtractor>(AParser);
  FOwnExtractor->SetCanvas(FCanvas.get());
  FOwnExtractor->SetBufferCount(250);
  FExtractor = FOwnExtractor.get();
  FExtractor->PopulateElements();
  LayoutHeadersAndFooters();
}

TgtWordLayoutEngine::~TgtWordLayoutEngine() = default;

void TgtWordLayoutEngine::Close() { FExtractor->SetStop(true); }

void TgtWordLayoutEngine::Restart() {
  // The body was taken over once; laying it out again rewinds over it.
  FExtractor->SetStop(true);
  FpageNumber = 0;
  FStarted = false;
  FCurrentPos = 0;
  FConsecutiveBlankPagesCount = 0;
  FPageState = TgtPageStatus(0);
  FPrevElement = nullptr;
  FLastProcessedItem = nullptr;
}

int32_t TgtWordLayoutEngine::EffectiveTopMargin() const {
  if (!FCurrentSection) return 0;
  const int32_t top = FCurrentSection->PageMargin()->Top;
  // A negative top margin is kept whatever the header's height.
  if (top <= 0) return Abs(top);
  const int32_t extent =
      FCurrentHeaderTop == 0 ? 0 : std::max(FCurrentHeaderTop, FCurrentSection->PageMargin()->Header);
  return std::max(top, extent);
}

int32_t TgtWordLayoutEngine::EffectiveBottomMargin() const {
  if (!FCurrentSection) return 0;
  const int32_t bottom = FCurrentSection->PageMargin()->Bottom;
  if (bottom < 0) return Abs(bottom);
  const int32_t extent =
      FCurrentFooterBottom == 0 ? 0 : std::max(FCurrentFooterBottom, FCurrentSection->PageMargin()->Footer);
  return std::max(bottom, extent);
}

gdi::Rect TgtWordLayoutEngine::BodyRegion() const {
  if (!FCurrentSection) return {};
  const TgtPageMargins& m = *FCurrentSection->PageMargin();
  auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -(int64_t{1} << 30), int64_t{1} << 30)); };
  return {clamp(m.Left), clamp(EffectiveTopMargin()), clamp(int64_t{FCurrentSection->PageWidth()} - m.Right),
          clamp(int64_t{FCurrentSection->PageHeight()} - EffectiveBottomMargin())};
}

bool TgtWordLayoutEngine::ContentLeft() const {
  return FPageState.LeftOverParagraph() || FPageState.LeftOverTable() ||
         FCurrentPos < static_cast<int32_t>(FExtractor->Elements().size());
}

std::unique_ptr<TgtWordPage> TgtWordLayoutEngine::GetNextPage() {
  PageResult result;
  if (!BuildPage(result)) return nullptr;
  auto page = std::make_unique<TgtWordPage>(result.Width, result.Height, result.Left, result.Top, result.Right,
                                            result.Bottom);
  for (auto& made : FMade) page->OwnItem(std::move(made));
  FMade.clear();
  page->PageElements() = std::move(result.Elements);
  page->WordPageSearchItems().Insert(*FrawPageTextItems);
  FrawPageTextItems = std::make_unique<TgtRawPageTextItems>();
  page->SetRawElements(ElementChain(FLastProcessedItem));
  page->SetPageNumber(FpageNumber);
  StampPageCount();
  return page;
}

std::vector<TgtDocItem*> TgtWordLayoutEngine::ElementChain(TgtDocItem* AItem) const {
  std::vector<TgtDocItem*> chain;
  // The links are the layout's own; the bound only guards against a cycle.
  const size_t bound = FExtractor->Elements().size() + 1;
  for (TgtDocItem* e = AItem; e && chain.size() < bound; e = e->PrevElement()) chain.push_back(e);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

bool TgtWordLayoutEngine::BuildPage(PageResult& AResult) {
  if (FConsecutiveBlankPagesCount >= 3) {
    if (ContentLeft())
      throw ExgtException("The layout made no progress: three blank pages in a row with text still to place");
    return false;
  }
  // A Word document has a page even when its body gives nothing to lay
  // out (a body of empty tables, say): a blank one of its first section.
  if (FExtractor->Finished() && !ContentLeft() && (FpageNumber > 0 || FExtractor->Sections().empty())) return false;
  if (FpageNumber >= kMaxPages)
    throw ExgtException("The document lays out to more than " + std::to_string(kMaxPages) + " pages");
  ++FpageNumber;
  BeginPage();
  if (!FCurrentSection) return false;
  AResult.Width = FCurrentSection->PageWidth();
  AResult.Height = FCurrentSection->PageHeight();
  AResult.Left = FCurrentSection->PageMargin()->Left;
  AResult.Top = EffectiveTopMargin();
  AResult.Right = FCurrentSection->PageMargin()->Right;
  AResult.Bottom = FCurrentSection->PageMargin()->Bottom;

  std::vector<TgtDocItem*> list = LayoutPage();
  if (IsBlank(list)) list.clear();
  // A header or footer does not make a page whose body stays empty count
  // as progress.
  if (!FBodyBlank || FPageBreakEncountered) FConsecutiveBlankPagesCount = 0;
  else ++FConsecutiveBlankPagesCount;
  for (TgtDocItem* item : list) {
    if (auto* line = dynamic_cast<TgtTextLine*>(item)) {
      line->SetPageNumber(FpageNumber);
      for (TgtDocItem* child : line->Items()) child->SetPageNumber(FpageNumber);
    }
  }
  ++FCurrentSectionPageNumber;
  AResult.Elements = std::move(list);
  return true;
}

void TgtWordLayoutEngine::BeginPage() {
  if (!FStarted) {
    FStarted = true;
    FSections = FExtractor->Sections();
    FCurrentSectionIndex = 0;
    FCurrentSection = FSections.empty() ? nullptr : FSections.front();
    FCurrentSectionPageNumber = 1;
  }
  FPageState.SetInitialSectionIndex(FCurrentSectionIndex);
  if (TgtParagraph* leftover = FPageState.LeftOverParagraph()) leftover->SetPrevElement(nullptr);
  FLastProcessedItem = nullptr;
  FCommonpageElements.clear();
  FReachedDrawings.clear();
}

std::vector<TgtDocItem*> TgtWordLayoutEngine::LayoutBody(const std::function<void()>& AStartText) {
  const BodyStart start{FCurrentPos,         FPageState,          FCurrentSectionIndex,
                        FCurrentSection,     FCurrentSectionPageNumber, FPrevElement};
  FTableStarts.clear();
  FCellStarts.clear();
  FTablesSeen.clear();
  FAppliedBreaks.clear();
  // The drawings that stopped a pass: the next pass knows them from the
  // start. Others are placed afresh, from anchors that may have moved.
  std::vector<TgtDocItem*> known;
  std::vector<TgtDocItem*> body;
  size_t stoppedLength = 0;
  bool raise = true;
  for (int32_t pass = 1;; ++pass) {
    FCommonpageElements = known;
    FReachedDrawings.clear();
    FObstacle = false;
    // Each pass that stops adds a drawing, so passes are bounded by the
    // drawings on the page; past kMaxBodyPasses the last one places what
    // it meets over the text already there.
    FRaiseObstacles = raise && pass < kMaxBodyPasses;
    body = LayoutPageRegion(EffectiveTopMargin());
    if (!FObstacle) break;
    stoppedLength = ElementChain(FLastProcessedItem).size();
    if (FCommonpageElements.size() > known.size()) known.push_back(FCommonpageElements.back());
    else raise = false;
    RewindBody(start);
    AStartText();
  }
  if (stoppedLength > 0) {
    // Laid out round its drawings, the page reached no further than the
    // pass a drawing stopped: its last paragraph moves whole to the next
    // page, with its drawings, unless it came over from the page before
    // or is all the page holds.
    const std::vector<TgtDocItem*> chain = ElementChain(FLastProcessedItem);
    TgtParagraph* last = nullptr;
    size_t at = 0;
    for (size_t k = chain.size(); k-- > 0 && !last;)
      if ((last = dynamic_cast<TgtParagraph*>(chain[k]))) at = k;
    const bool shorter = chain.size() < stoppedLength ||
                         (chain.size() == stoppedLength && FPageState.LeftOverParagraph() != nullptr);
    if (shorter && last && at > 0 && last != start.State.LeftOverParagraph()) {
      for (TgtDocItem* drawing : TgtPageLayoutEngine::DrawingsOf(*last))
        known.erase(std::remove(known.begin(), known.end(), drawing), known.end());
      RewindBody(start);
      AStartText();
      FCommonpageElements = known;
      FReachedDrawings.clear();
      FObstacle = false;
      FRaiseObstacles = false;
      FStopAt = last;
      FStopped = false;
      body = LayoutPageRegion(EffectiveTopMargin());
      FStopAt = nullptr;
      FStopped = false;
    }
  }
  // A drawing whose anchor went on to the next page is placed there.
  FCommonpageElements.erase(std::remove_if(FCommonpageElements.begin(), FCommonpageElements.end(),
                                           [this](TgtDocItem* d) { return !FReachedDrawings.count(d); }),
                            FCommonpageElements.end());
  return body;
}

void TgtWordLayoutEngine::RewindBody(const BodyStart& AStart) {
  FCurrentPos = AStart.Position;
  FPageState = AStart.State;
  FCurrentSectionIndex = AStart.SectionIndex;
  FCurrentSection = AStart.Section;
  FCurrentSectionPageNumber = AStart.SectionPageNumber;
  FPrevElement = AStart.PrevElement;
  FLastProcessedItem = nullptr;
  FPageBreakEncountered = false;
  FUnProcessedItems.clear();
  for (TgtBreak* brk : FAppliedBreaks) brk->SetBreakApplied(false);
  FAppliedBreaks.clear();
  // Tables go back to where the page found them: the row a table went on
  // from as it was, the rows after it untouched.
  for (const TableStart& t : FTableStarts) {
    t.Table->SetRenderHeaderRows(t.RenderHeaderRows);
    if (auto* tag = dynamic_cast<TgtTableTag*>(t.Table->Tag())) tag->SetRenderHeaderRows(t.TagRenderHeaderRows);
    TgtTableLayoutEngine::RestartRows(*t.Table, t.Row);
  }
  for (const CellStart& c : FCellStarts) {
    c.Cell->SetCompletelyRendered(c.CompletelyRendered);
    c.Cell->SetItemIndex(c.ItemIndex);
    c.Cell->SetRunIndex(c.RunIndex);
    c.Cell->SetRunItemIndex(c.RunItemIndex);
    c.Cell->SetRowIndex(c.RowIndex);
  }
}

void TgtWordLayoutEngine::RememberTable(TgtTable& ATable, bool ALeftOver) {
  if (!FTablesSeen.insert(&ATable).second) return;
  auto* tag = dynamic_cast<TgtTableTag*>(ATable.Tag());
  const int32_t rowCount = static_cast<int32_t>(ATable.Rows().size());
  const int32_t row = ALeftOver ? std::clamp(FPageState.LeftOverRowIndex(), 0, rowCount) : 0;
  // Only the row a table goes on from holds a state of its own; the rows
  // after it start from their first items.
  FTableStarts.push_back({&ATable, ALeftOver ? row + 1 : 0, ATable.RenderHeaderRows(),
                          tag ? tag->RenderHeaderRows() : true});
  if (!ALeftOver || row >= rowCount) return;
  std::function<void(TgtTableCell&, int32_t)> remember = [&](TgtTableCell& ACell, int32_t ADepth) {
    FCellStarts.push_back({&ACell, ACell.CompletelyRendered(), ACell.ItemIndex(), ACell.RunIndex(),
                           ACell.RunItemIndex(), ACell.RowIndex()});
    if (ADepth >= 64) return;
    for (const auto& item : ACell.DocItems().Items())
      if (auto* inner = dynamic_cast<TgtTable*>(item.get()))
        for (const auto& innerRow : inner->Rows())
          for (const auto& cell : innerRow->Cells()) remember(*cell, ADepth + 1);
  };
  for (const auto& cell : ATable.Rows()[static_cast<size_t>(row)]->Cells()) remember(*cell, 0);
}

std::vector<TgtDocItem*> TgtWordLayoutEngine::LayoutPage() {
  FPageBreakEncountered = false;
  TgtHeaderFooterElement* header = PrepareHeader();
  TgtHeaderFooterElement* footer = PrepareFooter();
  auto startText = [this, header] {
    FrawPageTextItems = std::make_unique<TgtRawPageTextItems>();
    if (header && header->RawPageTextItems()) FrawPageTextItems->Insert(*header->RawPageTextItems());
  };
  startText();
  std::vector<TgtDocItem*> out;
  AppendHeaderFooter(header, out);
  // The border is the section's the page starts in.
  TgtSection* pageSection = FCurrentSection;
  const int32_t sectionPage = FCurrentSectionPageNumber;
  AppendPageBorder(pageSection, sectionPage, pbzBack, out);
  std::vector<TgtDocItem*> body = LayoutBody(startText);
  FBodyBlank = IsBlank(body) && FCommonpageElements.empty();
  out.insert(out.end(), body.begin(), body.end());
  // The drawings text flows round come first, drawn under everything else
  // when they lie behind the text; those in front of it follow the body,
  // so that a picture behind the text does not hide them.
  std::vector<TgtDocItem*> behind;
  for (TgtDocItem* drawing : FCommonpageElements) {
    auto* image = dynamic_cast<TgtWordImage*>(drawing);
    auto* box = dynamic_cast<TgtTextBox*>(drawing);
    if ((image && image->BehindDoc()) || (box && box->BehindDoc())) behind.push_back(drawing);
    else out.push_back(drawing);
  }
  out.insert(out.begin(), behind.begin(), behind.end());
  AppendHeaderFooter(footer, out);
  AppendPageBorder(pageSection, sectionPage, pbzFront, out);
  if (footer && footer->RawPageTextItems()) FrawPageTextItems->Insert(*footer->RawPageTextItems());
  return out;
}

void TgtWordLayoutEngine::AppendPageBorder(const TgtSection* ASection, int32_t ASectionPageNumber,
                                           TgtPageBorderZOrder AZOrder, std::vector<TgtDocItem*>& AList) {
  if (!ASection || !ASection->PageBorder() || ASection->PageBorder()->ZOrder != AZOrder) return;
  for (auto& line : CreatePageBorderLines(*ASection, ASectionPageNumber)) {
    AList.push_back(line.get());
    FMade.push_back(std::move(line));
  }
}

std::vector<std::unique_ptr<TgtLine>> TgtWordLayoutEngine::CreatePageBorderLines(const TgtSection& ASection,
                                                                                 int32_t ASectionPageNumber) {
  std::vector<std::unique_ptr<TgtLine>> lines;
  const TgtPageBorder* border = ASection.PageBorder();
  if (!border) return lines;
  if (border->PageBorderDisplay == pbdFirstPage && ASectionPageNumber != 1) return lines;
  if (border->PageBorderDisplay == pbdNotFirstPage && ASectionPageNumber == 1) return lines;
  const TgtPageMargins& m = *ASection.PageMargin();
  const bool fromText = border->PageBorderOffsetFrom == pbofText;
  const int64_t width = ASection.PageWidth(), height = ASection.PageHeight();
  // Each side's position; -1 for a side without a border.
  auto at = [](const TgtBorder* ASide, int64_t AValue) { return ASide ? AValue : int64_t{-1}; };
  const TgtBorder* top = border->Top.get();
  const TgtBorder* bottom = border->Bottom.get();
  const TgtBorder* left = border->Left.get();
  const TgtBorder* right = border->Right.get();
  const int64_t y0 = at(top, top ? (fromText ? int64_t{m.Top} - top->space : top->space) : 0);
  const int64_t x0 = at(left, left ? (fromText ? int64_t{m.Left} - left->space : left->space) : 0);
  const int64_t x1 = at(right, right ? (fromText ? width + right->space - m.Right : width - right->space) : 0);
  const int64_t y1 =
      at(bottom, bottom ? (fromText ? height + bottom->space - m.Bottom : height - bottom->space) : 0);
  // Drawn, a position before the page's edge is the edge.
  const int32_t t = ClampLength(std::max<int64_t>(y0, 0)), b = ClampLength(std::max<int64_t>(y1, 0));
  const int32_t l = ClampLength(std::max<int64_t>(x0, 0)), r = ClampLength(std::max<int64_t>(x1, 0));
  auto add = [&](const TgtBorder* ASide, int32_t sx, int32_t sy, int32_t ex, int32_t ey) {
    // A side of style none keeps its place but draws nothing: a pen of
    // width 0 would still show a hairline.
    if (!ASide || ASide->BorderWidth <= 0) return;
    auto line = std::make_unique<TgtLine>(sx, sy, ex, ey);
    auto pen = std::make_unique<TgtPen>();
    pen->Color = ASide->Color;
    pen->Width = ASide->BorderWidth;
    line->SetPen(std::move(pen));
    line->SetWidth(ASide->BorderWidth);
    lines.push_back(std::move(line));
  };
  add(top, l, t, r, t);
  add(bottom, l, b, r, b);
  add(left, l, b, l, t);
  add(right, r, b, r, t);
  return lines;
}

std::vector<TgtDocItem*> TgtWordLayoutEngine::LayoutPageRegion(int32_t AY) {
  std::vector<TgtDocItem*> out;
  int32_t y = AY;
  // A continuous or column break starts a further region below the last
  // one: a loop, so that thousands of short sections cost no stack.
  for (bool more = true; more && FCurrentSection;)
    more = FCurrentSection->Columns().empty() ? LayoutWholeRegion(y, out) : LayoutColumns(y, out);
  FPrevElement = nullptr;
  return out;
}

std::unique_ptr<TgtPageLayoutEngine> TgtWordLayoutEngine::MakePageEngine(const gdi::Rect& ARegion,
                                                                        TgtSection* ASection, int32_t AIndex) {
  auto engine = std::make_unique<TgtPageLayoutEngine>(ASection, ARegion, FpageNumber, AIndex);
  engine->SetCanvas(FCanvas.get());
  engine->SetNumPagesFieldList(&FNumPagesFieldList);
  engine->SetPageDrawings(true, FRaiseObstacles);
  for (TgtDocItem* drawing : FCommonpageElements) engine->AddDrawingItem(drawing);
  engine->SetAppliedBreaks(&FAppliedBreaks);
  return engine;
}

void TgtWordLayoutEngine::Collect(TgtPageLayoutEngine& AEngine, TgtRawPageTextItems& ARaw) {
  AEngine.FinalizeLayout();
  ARaw.Insert(*AEngine.TakeRawPageSearchItems());
  for (auto& made : AEngine.TakeMadeItems()) FMade.push_back(std::move(made));
  for (TgtDocItem* drawing : AEngine.TakeNewDrawings()) FCommonpageElements.push_back(drawing);
  FReachedDrawings.insert(AEngine.ReachedDrawings().begin(), AEngine.ReachedDrawings().end());
}

void TgtWordLayoutEngine::ClearLeftOverParagraph() {
  FPageState.SetLeftOverParagraph(nullptr);
  FPageState.SetLeftOverRunIndex(0);
  FPageState.SetLeftOverRunItemIndex(0);
}

bool TgtWordLayoutEngine::GoesOnBelow(bool ASectionChange) const {
  if (!ASectionChange || !FCurrentSection) return false;
  const TgtSectionType type = FCurrentSection->SectionType();
  return type == stContinuous || type == stColumnSection;
}

bool TgtWordLayoutEngine::LayoutWholeRegion(int32_t& AY, std::vector<TgtDocItem*>& AOut) {
  FUnProcessedItems.clear();
  std::unique_ptr<TgtPageLayoutEngine> engine = MakePageEngine(BodyRegion(), FCurrentSection, FCurrentSectionIndex);
  engine->SetY(AY);
  bool sectionChange = false;
  LayoutElements(*engine, sectionChange, true);
  Collect(*engine, *FrawPageTextItems);
  AOut.insert(AOut.end(), engine->PageElements().begin(), engine->PageElements().end());
  if (!GoesOnBelow(sectionChange)) return false;
  ClearLeftOverParagraph();
  AY = engine->Y();
  return true;
}

bool TgtWordLayoutEngine::LayoutColumns(int32_t& AY, std::vector<TgtDocItem*>& AOut) {
  FUnProcessedItems.clear();
  TgtSection* section = FCurrentSection;
  // Where the region began, for a second pass over the same items.
  const RegionStart start{FPageState.LeftOverParagraph(), FPageState.LeftOverRunIndex(),
                          FPageState.LeftOverRunItemIndex(), FPageState.LeftOverTable(),
                          FPageState.LeftOverRowIndex(), FCurrentPos, FCurrentSectionIndex,
                          FCurrentSectionPageNumber};
  const int32_t y = AY;
  const int32_t bottom = BodyRegion().bottom;
  std::unique_ptr<TgtPageLayoutEngine> engine = MakePageEngine(BodyRegion(), section, FCurrentSectionIndex);
  // The region's text joins the page's only once its columns are final.
  auto raw = std::make_unique<TgtRawPageTextItems>();
  std::vector<TgtDocItem*> columns;
  int64_t total = 0, count = 0;
  bool sectionChange = false;
  int64_t x = section->PageMargin()->Left;
  for (size_t i = 0; i < section->Columns().size() && !sectionChange && !FObstacle && !FStopped; ++i) {
    const TgtWordColumn& column = *section->Columns()[i];
    engine->SetdisplayRegion({ClampLength(x), y, ClampLength(x + column.Width), bottom});
    LayoutElements(*engine, sectionChange, i == 0);
    Collect(*engine, *raw);
    columns.push_back(MakeColumn(engine->PageElements()));
    total += int64_t{engine->Y()} - y;
    count += static_cast<int64_t>(engine->PageElements().size());
    x += int64_t{column.Width} + column.space;
  }
  if (GoesOnBelow(sectionChange) && !FObstacle) {
    // Balanced columns: the region's height spread evenly, with half an
    // item more for the breaks.
    const int64_t average = RoundEven(static_cast<double>(total) / std::max<int64_t>(count, 1));
    const int32_t balanced = ClampLength(RoundEven(
        static_cast<double>(total + RoundEven(1.5 * static_cast<double>(average))) / section->Columns().size()));
    if (balanced < int64_t{bottom} - y) {
      ClearLeftOverParagraph();
      if (BalanceColumns(*section, start, y, balanced, bottom, AOut)) {
        AY = ClampLength(int64_t{y} + balanced);
        return true;
      }
      return false;
    }
  }
  AOut.insert(AOut.end(), columns.begin(), columns.end());
  FrawPageTextItems->Insert(*raw);
  return false;
}

TgtDocItem* TgtWordLayoutEngine::MakeColumn(const std::vector<TgtDocItem*>& AItems) {
  auto column = std::make_unique<TgtColumn>();
  for (TgtDocItem* item : AItems) column->Add(item);
  TgtDocItem* raw = column.get();
  FMade.push_back(std::move(column));
  return raw;
}

bool TgtWordLayoutEngine::BalanceColumns(TgtSection& ASection, const RegionStart& AStart, int32_t AY,
                                         int32_t AHeight, int32_t ABottom, std::vector<TgtDocItem*>& AOut) {
  const std::vector<TgtDocItem*> items = FUnProcessedItems;
  std::unique_ptr<TgtPageLayoutEngine> engine = MakePageEngine({}, &ASection, AStart.SectionIndex);
  // The drawings are the ones the columns' pass placed.
  engine->SetPageDrawings(true, false);
  size_t pos = 0;
  int32_t runIndex = 0, runItemIndex = 0;
  // The first item may go on from the page before.
  if (!items.empty() && items[0] == AStart.Paragraph) {
    runIndex = AStart.RunIndex;
    runItemIndex = AStart.RunItemIndex;
  }
  FPageState.SetLeftOverTable(!items.empty() && items[0] == AStart.Table ? AStart.Table : nullptr);
  FPageState.SetLeftOverRowIndex(FPageState.LeftOverTable() ? AStart.RowIndex : -1);
  int64_t x = ASection.PageMargin()->Left;
  const size_t columnCount = ASection.Columns().size();
  for (size_t i = 0; i < columnCount && pos < items.size(); ++i) {
    const TgtWordColumn& column = *ASection.Columns()[i];
    // The last column reaches the region's bottom: what the first pass
    // placed always finds room again.
    const int32_t columnBottom = i + 1 == columnCount ? ABottom : ClampLength(int64_t{AY} + AHeight);
    engine->SetdisplayRegion({ClampLength(x), AY, ClampLength(x + column.Width), columnBottom});
    engine->Restart();
    engine->ClearContinuation();
    x += int64_t{column.Width} + column.space;
    bool first = true;
    while (pos < items.size()) {
      TgtDocItem* item = items[pos];
      if (auto* paragraph = dynamic_cast<TgtParagraph*>(item)) {
        ParagraphTag(*paragraph).SetOverflowedParagraph(runIndex != 0 || runItemIndex != 0);
        TgtCauseForCompletion cause = cfcRegionEnd;
        const bool notFit = engine->ProcessParagraph(paragraph, cause, nullptr, runIndex, -1, runItemIndex);
        FLastProcessedItem = paragraph;
        if (engine->PrevPara() && engine->LeftOverRunIndex() < paragraph->Count()) {
          runIndex = engine->LeftOverRunIndex();
          runItemIndex = engine->LeftOverRunItemIndex();
          break;
        }
        ++pos;
        runIndex = runItemIndex = 0;
        if (notFit) break;
      } else if (auto* table = dynamic_cast<TgtTable*>(item)) {
        engine->SetY(ClampLength(int64_t{engine->Y()} + std::max(0, engine->PrevParaAfterSpace())));
        engine->SetPrevParaAfterSpace(0);
        TgtTableLayoutEngine tables(&ASection, *engine, FPageState, EffectiveTopMargin());
        const bool notFit =
            tables.ProcessTable(table, FPageState.LeftOverTable() == table, FpageNumber, nullptr, first);
        FLastProcessedItem = table;
        if (notFit) break;
        ++pos;
      } else {
        ++pos;
      }
      first = false;
    }
    Collect(*engine, *FrawPageTextItems);
    AOut.push_back(MakeColumn(engine->PageElements()));
  }
  if (pos >= items.size()) {
    FPageState.SetLeftOverTable(nullptr);
    FPageState.SetLeftOverRowIndex(-1);
    return true;
  }
  // Items the balanced columns could not hold go on on the next page, in
  // the region's own section: the break that ended it was not reached.
  FCurrentSectionIndex = AStart.SectionIndex;
  FCurrentSection = &ASection;
  FCurrentSectionPageNumber = AStart.SectionPageNumber;
  TgtDocItem* rest = items[pos];
  // The page's first item may have come over from the page before.
  const bool carried = pos == 0 && (rest == AStart.Paragraph || rest == AStart.Table);
  const std::vector<TgtDocItem*>& elements = FExtractor->Elements();
  int32_t at = AStart.Position;
  if (!carried)
    while (at < static_cast<int32_t>(elements.size()) && elements[at] != rest) ++at;
  const int32_t after = carried ? AStart.Position : std::min<int32_t>(at + 1, static_cast<int32_t>(elements.size()));
  if (auto* paragraph = dynamic_cast<TgtParagraph*>(rest); paragraph && (carried || runIndex || runItemIndex)) {
    FPageState.SetLeftOverParagraph(paragraph);
    FPageState.SetLeftOverRunIndex(runIndex);
    FPageState.SetLeftOverRunItemIndex(runItemIndex);
    FCurrentPos = after;
  } else if (rest == FPageState.LeftOverTable()) {
    FCurrentPos = after;
  } else {
    FCurrentPos = std::min<int32_t>(at, static_cast<int32_t>(elements.size()));
  }
  return false;
}

TgtWordLayoutEngine::Read TgtWordLayoutEngine::ReadElement() {
  if (TgtParagraph* leftover = FPageState.LeftOverParagraph()) {
    // It goes on as a continuation when part of it is on the page before;
    // one that moved whole starts afresh.
    ParagraphTag(*leftover).SetOverflowedParagraph(FPageState.LeftOverRunIndex() != 0 ||
                                                   FPageState.LeftOverRunItemIndex() != 0);
    // Elements read fresh on this page follow it in the page's chain.
    FPrevElement = leftover;
    return {leftover, FPageState.LeftOverRunIndex(), FPageState.LeftOverRunItemIndex()};
  }
  if (TgtTable* table = FPageState.LeftOverTable()) {
    // It goes on from the row the page status holds.
    FPrevElement = table;
    return {table, 0, 0};
  }
  const std::vector<TgtDocItem*>& elements = FExtractor->Elements();
  if (FCurrentPos >= static_cast<int32_t>(elements.size())) return {};
  TgtDocItem* element = elements[FCurrentPos++];
  if (!element->PrevElement() && element != FPrevElement) {
    element->SetPrevElement(FPrevElement);
    if (FPrevElement) FPrevElement->SetNextElement(element);
  }
  FPrevElement = element;
  return {element, 0, 0};
}

void TgtWordLayoutEngine::LayoutElements(TgtPageLayoutEngine& APageEngine, bool& ASectionChange, bool AFirstColumn) {
  Read read = ReadElement();
  APageEngine.SetPrevPara(nullptr);
  APageEngine.SetLeftOverRunIndex(0);
  APageEngine.SetLeftOverRunItemIndex(0);
  FPageState.SetLeftOverParagraph(nullptr);
  FPageState.SetLeftOverRunIndex(0);
  FPageState.SetLeftOverRunItemIndex(0);
  APageEngine.Restart();
  // Set in a region's first column until its first paragraph: a table
  // before it starts the region.
  bool firstColumn = AFirstColumn;
  while (read.Element) {
    if (read.Element == FStopAt) {
      // The page ends before it: it goes to the next page whole.
      FStopped = true;
      FPageState.SetLeftOverParagraph(dynamic_cast<TgtParagraph*>(FStopAt));
      FPageState.SetLeftOverRunIndex(0);
      FPageState.SetLeftOverRunItemIndex(0);
      break;
    }
    if (auto* paragraph = dynamic_cast<TgtParagraph*>(read.Element)) {
      // A paragraph going on from the column before is recorded there,
      // also one that moved over whole.
      const bool recorded = !FUnProcessedItems.empty() && FUnProcessedItems.back() == paragraph;
      if (!recorded && (firstColumn || (read.RunIndex == 0 && read.RunItemIndex == 0)))
        FUnProcessedItems.push_back(paragraph);
      FLastProcessedItem = paragraph;
      TgtCauseForCompletion cause = cfcRegionEnd;
      const bool notFit =
          APageEngine.ProcessParagraph(paragraph, cause, nullptr, read.RunIndex, -1, read.RunItemIndex);
      if (cause == cfcObstacleObject) {
        // The page is laid out again; nothing of this pass stays.
        FObstacle = true;
        break;
      }
      FPageBreakEncountered = APageEngine.PageBreakEncountered();
      const bool leftover = APageEngine.PrevPara() && APageEngine.LeftOverRunIndex() < paragraph->Count();
      if (leftover) {
        FPageState.SetLeftOverParagraph(APageEngine.PrevPara());
        FPageState.SetLeftOverRunIndex(APageEngine.LeftOverRunIndex());
        FPageState.SetLeftOverRunItemIndex(APageEngine.LeftOverRunItemIndex());
      } else {
        FPageState.SetLeftOverParagraph(nullptr);
      }
      // A paragraph that ends a section, laid out to its end (a page break
      // as its last item included), moves the layout to the next section.
      if (paragraph->ContainsSection() && !leftover &&
          FCurrentSectionIndex + 1 < static_cast<int32_t>(FSections.size())) {
        ++FCurrentSectionIndex;
        FCurrentSection = FSections[FCurrentSectionIndex];
        paragraph->SetSection(FCurrentSection);
        FCurrentSectionPageNumber = 0;
        ASectionChange = true;
        break;
      }
      firstColumn = false;
      if (notFit) break;
    } else if (auto* table = dynamic_cast<TgtTable*>(read.Element)) {
      if (FUnProcessedItems.empty() || FUnProcessedItems.back() != table) FUnProcessedItems.push_back(table);
      RememberTable(*table, FPageState.LeftOverTable() == table);
      APageEngine.SetY(static_cast<int32_t>(std::min<int64_t>(
          int64_t{APageEngine.Y()} + std::max(0, APageEngine.PrevParaAfterSpace()), int64_t{1} << 30)));
      APageEngine.SetPrevParaAfterSpace(0);
      TgtTableLayoutEngine tables(FCurrentSection, APageEngine, FPageState, EffectiveTopMargin());
      const bool notFit =
          tables.ProcessTable(table, FPageState.LeftOverTable() == table, FpageNumber, nullptr, firstColumn);
      FLastProcessedItem = table;
      if (notFit) break;
    } else {
      FLastProcessedItem = read.Element;
    }
    read = ReadElement();
    if (!read.Element) FPageState.SetLeftOverParagraph(nullptr);
  }
}

// --- headers and footers -----------------------------------------------------------------

namespace {

// Owned by a page: its copies of NUMPAGES texts leave the list with it.
class NumPagesCopiesGuard : public TgtDocItem {
 public:
  NumPagesCopiesGuard(std::shared_ptr<TgtWordLayoutEngine::NumPagesCopies> AList, std::vector<TgtTextitem*> AMine)
      : FList(std::move(AList)), FMine(std::move(AMine)) {}
  ~NumPagesCopiesGuard() override {
    std::vector<TgtTextitem*>& items = FList->Items;
    for (TgtTextitem* item : FMine) {
      auto it = std::find(items.begin(), items.end(), item);
      if (it != items.end()) items.erase(it);
    }
  }
  std::unique_ptr<TgtDocItem> Clone() const override { return nullptr; }

 private:
  std::shared_ptr<TgtWordLayoutEngine::NumPagesCopies> FList;
  std::vector<TgtTextitem*> FMine;
};

std::u16string Decimal(int32_t AValue) {
  const std::string digits = std::to_string(AValue);
  return {digits.begin(), digits.end()};
}

}  // namespace

void TgtWordLayoutEngine::LayoutHeadersAndFooters() {
  FHelper.SetCanvas(FCanvas.get());
  const std::vector<TgtSection*>& sections = FExtractor->Sections();
  for (size_t i = 0; i < sections.size(); ++i)
    FHelper.LayoutSectionsHeaderAndFooter(sections[i], static_cast<int32_t>(i), &FNumPagesFieldList);
}

TgtHeaderFooterElement* TgtWordLayoutEngine::ChooseHeaderFooter(bool AFooter, bool& ASpecial) const {
  ASpecial = true;
  const TgtSection& s = *FCurrentSection;
  if (s.IsTitlePage() && FCurrentSectionPageNumber == 1)
    return AFooter ? static_cast<TgtHeaderFooterElement*>(s.FirstPageFooter()) : s.FirstPageHeader();
  if (s.IsEvenOddHeaders() && FCurrentSectionPageNumber % 2 == 0)
    return AFooter ? static_cast<TgtHeaderFooterElement*>(s.EvenPageFooter()) : s.EvenPageHeader();
  ASpecial = false;
  return AFooter ? static_cast<TgtHeaderFooterElement*>(s.DefaultPageFooter()) : s.DefaultPageHeader();
}

TgtHeaderFooterElement* TgtWordLayoutEngine::PrepareHeader() {
  FCurrentHeaderTop = 0;
  if (!FCurrentSection) return nullptr;
  bool special = false;
  TgtHeaderFooterElement* header = ChooseHeaderFooter(false, special);
  if (!header) return nullptr;
  const bool empty = !header->layoutedElements() || header->layoutedElements()->empty();
  auto* tag = dynamic_cast<TgtHeaderFooterElementTag*>(header->Tag());
  if (!empty && tag && tag->PageFieldList() && !tag->PageFieldList()->empty())
    FHelper.LayoutHeaderFooter(FCurrentSection, header, false, &FNumPagesFieldList, FCurrentSectionIndex,
                               TgtLayoutEngineHelper::HeaderRect(*FCurrentSection), FpageNumber);
  // An empty first-page or even-page header still holds its place.
  if (special || !empty) FCurrentHeaderTop = header->endY();
  return empty ? nullptr : header;
}

TgtHeaderFooterElement* TgtWordLayoutEngine::PrepareFooter() {
  FCurrentFooterBottom = 0;
  if (!FCurrentSection) return nullptr;
  bool special = false;
  TgtHeaderFooterElement* footer = ChooseHeaderFooter(true, special);
  if (!footer) return nullptr;
  const bool empty = !footer->layoutedElements() || footer->layoutedElements()->empty();
  auto* tag = dynamic_cast<TgtHeaderFooterElementTag*>(footer->Tag());
  if (!empty && tag && tag->PageFieldList() && !tag->PageFieldList()->empty())
    FHelper.LayoutHeaderFooter(FCurrentSection, footer, true, &FNumPagesFieldList, FCurrentSectionIndex,
                               TgtLayoutEngineHelper::FooterRect(*FCurrentSection), FpageNumber);
  int32_t top = special || !empty ? footer->startY() : 0;
  if (top == 0) top = FCurrentSection->PageHeight();
  FCurrentFooterBottom = FCurrentSection->PageHeight() - top;
  return empty ? nullptr : footer;
}

void TgtWordLayoutEngine::AppendHeaderFooter(TgtHeaderFooterElement* AElement, std::vector<TgtDocItem*>& AList) {
  if (!AElement || !AElement->layoutedElements()) return;
  auto* tag = dynamic_cast<TgtHeaderFooterElementTag*>(AElement->Tag());
  if (!tag || !tag->PageFieldList() || tag->PageFieldList()->empty()) {
    AList.push_back(AElement);
    return;
  }
  for (TgtPageField* field : *tag->PageFieldList())
    if (field->TextItem()) field->TextItem()->SetText(Decimal(FpageNumber));
  // The copies keep this page's number; their page-count texts are
  // stamped with the fields' own.
  std::vector<TgtTextitem*> counts;
  for (TgtNumPagesField* field : FNumPagesFieldList)
    if (field->TextItem()) counts.push_back(field->TextItem());
  std::vector<TgtTextitem*> copiedCounts;
  for (TgtDocItem* item : *AElement->layoutedElements()) {
    std::unique_ptr<TgtDocItem> copy = item->Clone();
    if (!copy) continue;
    auto* line = dynamic_cast<TgtTextLine*>(item);
    auto* lineCopy = dynamic_cast<TgtTextLine*>(copy.get());
    if (line && lineCopy && line->Items().size() == lineCopy->Items().size()) {
      for (size_t k = 0; k < line->Items().size(); ++k)
        if (std::find(counts.begin(), counts.end(), line->Items()[k]) != counts.end())
          if (auto* text = dynamic_cast<TgtTextitem*>(lineCopy->Items()[k])) copiedCounts.push_back(text);
    }
    AList.push_back(copy.get());
    FMade.push_back(std::move(copy));
  }
  if (copiedCounts.empty()) return;
  FNumPagesCopies->Items.insert(FNumPagesCopies->Items.end(), copiedCounts.begin(), copiedCounts.end());
  FMade.push_back(std::make_unique<NumPagesCopiesGuard>(FNumPagesCopies, std::move(copiedCounts)));
}

void TgtWordLayoutEngine::StampPageCount() {
  const std::u16string count = Decimal(FpageNumber);
  for (TgtNumPagesField* field : FNumPagesFieldList)
    if (field->TextItem()) field->TextItem()->SetText(count);
  for (TgtTextitem* text : FNumPagesCopies->Items) text->SetText(count);
}

}  // namespace readers
