#include "docs/readers/layout/layout_engine.h"

#include <algorithm>
#include <cstdlib>

#include "docs/framework/errors.h"
#include "docs/framework/word_content.h"
#include "docs/framework/word_tags.h"
#include "docs/readers/layout/page_layout_engine.h"
#include "docs/readers/layout/table_layout_engine.h"
#include "docs/readers/word_parser.h"

namespace readers {

using namespace framework;

namespace {

int32_t Abs(int32_t v) { return static_cast<int32_t>(std::min<int64_t>(std::llabs(int64_t{v}), INT32_MAX)); }

TgtparagraphTag& ParagraphTag(TgtParagraph& AParagraph) {
  auto* tag = dynamic_cast<TgtparagraphTag*>(AParagraph.Tag());
  if (!tag) {
    AParagraph.SetTag(std::make_unique<TgtparagraphTag>(&AParagraph));
    tag = static_cast<TgtparagraphTag*>(AParagraph.Tag());
  }
  return *tag;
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
  // Without headers laid out, the header's extent is 0.
  return top <= 0 ? Abs(top) : top;
}

int32_t TgtWordLayoutEngine::EffectiveBottomMargin() const {
  if (!FCurrentSection) return 0;
  const int32_t bottom = FCurrentSection->PageMargin()->Bottom;
  return bottom < 0 ? Abs(bottom) : bottom;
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
  const bool blank = std::all_of(list.begin(), list.end(), [](TgtDocItem* item) {
    auto* line = dynamic_cast<TgtTextLine*>(item);
    return line && line->Count() == 0;
  });
  if (blank) list.clear();
  if (!list.empty() || FPageBreakEncountered) FConsecutiveBlankPagesCount = 0;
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
}

std::vector<TgtDocItem*> TgtWordLayoutEngine::LayoutPage() {
  FrawPageTextItems = std::make_unique<TgtRawPageTextItems>();
  FPageBreakEncountered = false;
  return LayoutPageRegion(EffectiveTopMargin());
}

std::vector<TgtDocItem*> TgtWordLayoutEngine::LayoutPageRegion(int32_t AY) {
  std::vector<TgtDocItem*> out;
  int32_t y = AY;
  for (;;) {
    FUnProcessedItems.clear();
    // One region for the whole body: columns are not laid out yet.
    TgtPageLayoutEngine engine(FCurrentSection, BodyRegion(), FpageNumber, FCurrentSectionIndex);
    engine.SetCanvas(FCanvas.get());
    engine.SetY(y);
    bool sectionChange = false;
    std::vector<TgtDocItem*> items = LayoutElements(engine, sectionChange);
    engine.FinalizeLayout();
    FrawPageTextItems->Insert(*engine.TakeRawPageSearchItems());
    for (auto& made : engine.TakeMadeItems()) FMade.push_back(std::move(made));
    out.insert(out.end(), items.begin(), items.end());
    if (!sectionChange || !FCurrentSection) break;
    const TgtSectionType type = FCurrentSection->SectionType();
    if (type != stContinuous && type != stColumnSection) break;
    // A continuous section goes on below on the same page.
    FPageState.SetLeftOverParagraph(nullptr);
    FPageState.SetLeftOverRunIndex(0);
    FPageState.SetLeftOverRunItemIndex(0);
    y = engine.Y();
  }
  FPrevElement = nullptr;
  return out;
}

TgtWordLayoutEngine::Read TgtWordLayoutEngine::ReadElement() {
  if (TgtParagraph* leftover = FPageState.LeftOverParagraph()) {
    ParagraphTag(*leftover).SetOverflowedParagraph(true);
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

std::vector<TgtDocItem*> TgtWordLayoutEngine::LayoutElements(TgtPageLayoutEngine& APageEngine, bool& ASectionChange) {
  Read read = ReadElement();
  APageEngine.SetPrevPara(nullptr);
  APageEngine.SetLeftOverRunIndex(0);
  APageEngine.SetLeftOverRunItemIndex(0);
  FPageState.SetLeftOverParagraph(nullptr);
  FPageState.SetLeftOverRunIndex(0);
  FPageState.SetLeftOverRunItemIndex(0);
  APageEngine.Restart();
  // Set until the region's first paragraph: a table before it starts the
  // region.
  bool firstColumn = true;
  while (read.Element) {
    if (auto* paragraph = dynamic_cast<TgtParagraph*>(read.Element)) {
      FUnProcessedItems.push_back(paragraph);
      FLastProcessedItem = paragraph;
      TgtCauseForCompletion cause = cfcRegionEnd;
      const bool notFit =
          APageEngine.ProcessParagraph(paragraph, cause, nullptr, read.RunIndex, -1, read.RunItemIndex);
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
      FUnProcessedItems.push_back(table);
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
  return APageEngine.PageElements();
}

}  // namespace readers
