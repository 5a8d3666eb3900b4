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
  const bool blank = std::all_of(list.begin(), list.end(), [](TgtDocItem* item) {
    auto* line = dynamic_cast<TgtTextLine*>(item);
    return line && line->Count() == 0;
  });
  if (blank) list.clear();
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
}

std::vector<TgtDocItem*> TgtWordLayoutEngine::LayoutPage() {
  FrawPageTextItems = std::make_unique<TgtRawPageTextItems>();
  FPageBreakEncountered = false;
  TgtHeaderFooterElement* header = PrepareHeader();
  TgtHeaderFooterElement* footer = PrepareFooter();
  if (header && header->RawPageTextItems()) FrawPageTextItems->Insert(*header->RawPageTextItems());
  std::vector<TgtDocItem*> out;
  AppendHeaderFooter(header, out);
  std::vector<TgtDocItem*> body = LayoutPageRegion(EffectiveTopMargin());
  FBodyBlank = std::all_of(body.begin(), body.end(), [](TgtDocItem* item) {
    auto* line = dynamic_cast<TgtTextLine*>(item);
    return line && line->Count() == 0;
  });
  out.insert(out.end(), body.begin(), body.end());
  AppendHeaderFooter(footer, out);
  if (footer && footer->RawPageTextItems()) FrawPageTextItems->Insert(*footer->RawPageTextItems());
  return out;
}

std::vector<TgtDocItem*> TgtWordLayoutEngine::LayoutPageRegion(int32_t AY) {
  std::vector<TgtDocItem*> out;
  int32_t y = AY;
  for (;;) {
    FUnProcessedItems.clear();
    // One region for the whole body: columns are not laid out yet.
    TgtPageLayoutEngine engine(FCurrentSection, BodyRegion(), FpageNumber, FCurrentSectionIndex);
    engine.SetCanvas(FCanvas.get());
    engine.SetNumPagesFieldList(&FNumPagesFieldList);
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
