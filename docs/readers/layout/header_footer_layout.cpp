#include "docs/readers/layout/header_footer_layout.h"

#include <algorithm>

#include "docs/framework/word_content.h"
#include "docs/framework/word_pages.h"
#include "docs/readers/layout/page_layout_engine.h"
#include "docs/readers/layout/table_layout_engine.h"

namespace readers {

using namespace framework;

namespace {

int32_t Clamp(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -int64_t{1} << 30, int64_t{1} << 30)); }

}  // namespace

gdi::Rect TgtLayoutEngineHelper::HeaderRect(const TgtSection& ASection) {
  const TgtPageMargins& m = *ASection.PageMargin();
  return {Clamp(m.Left), Clamp(m.Header), Clamp(int64_t{ASection.PageWidth()} - m.Right),
          Clamp(int64_t{m.Header} + ASection.PageHeight())};
}

gdi::Rect TgtLayoutEngineHelper::FooterRect(const TgtSection& ASection) {
  const TgtPageMargins& m = *ASection.PageMargin();
  return {Clamp(m.Left), Clamp(int64_t{ASection.PageHeight()} - m.Footer),
          Clamp(int64_t{ASection.PageWidth()} - m.Right), Clamp(2 * int64_t{ASection.PageHeight()} - m.Footer)};
}

void TgtLayoutEngineHelper::LayoutSectionsHeaderAndFooter(TgtSection* ASection, int32_t ASectionIndex,
                                                          std::vector<TgtNumPagesField*>* ANumPagesFieldList) {
  if (!ASection) return;
  const gdi::Rect header = HeaderRect(*ASection);
  TgtHeaderFooterElement* const headers[] = {ASection->FirstPageHeader(), ASection->EvenPageHeader(),
                                             ASection->DefaultPageHeader()};
  for (TgtHeaderFooterElement* e : headers)
    LayoutHeaderFooter(ASection, e, false, ANumPagesFieldList, ASectionIndex, header);
  const gdi::Rect footer = FooterRect(*ASection);
  TgtHeaderFooterElement* const footers[] = {ASection->FirstPageFooter(), ASection->EvenPageFooter(),
                                             ASection->DefaultPageFooter()};
  for (TgtHeaderFooterElement* e : footers)
    LayoutHeaderFooter(ASection, e, true, ANumPagesFieldList, ASectionIndex, footer);
}

void TgtLayoutEngineHelper::LayoutHeaderFooter(TgtSection* ASection, TgtHeaderFooterElement* AElement, bool AIsFooter,
                                               std::vector<TgtNumPagesField*>* ANumPagesFieldList,
                                               int32_t ASectionIndex, const gdi::Rect& ARect, int32_t APageNumber) {
  if (!ASection || !AElement) return;
  LayoutInto(ASection, AElement, ANumPagesFieldList, ASectionIndex, ARect, APageNumber);
  if (!AIsFooter || AElement->endY() <= ASection->PageHeight()) return;
  // A footer reaching past the page bottom moves up by its own height,
  // once: it then ends where it was meant to start.
  const int32_t top = Clamp(2 * int64_t{AElement->startY()} - AElement->endY());
  const gdi::Rect moved{ARect.left, top, ARect.right, Clamp(int64_t{top} + (int64_t{ARect.bottom} - ARect.top))};
  LayoutInto(ASection, AElement, ANumPagesFieldList, ASectionIndex, moved, APageNumber);
}

void TgtLayoutEngineHelper::LayoutInto(TgtSection* ASection, TgtHeaderFooterElement* AElement,
                                       std::vector<TgtNumPagesField*>* ANumPagesFieldList, int32_t ASectionIndex,
                                       const gdi::Rect& ARect, int32_t APageNumber) {
  AElement->SetstartY(ARect.top);
  TgtPageLayoutEngine engine(ASection, ARect, APageNumber, ASectionIndex);
  engine.SetCanvas(FCanvas);
  auto tag = std::make_unique<TgtHeaderFooterElementTag>();
  engine.SetHeaderFooterTag(tag.get());
  engine.SetNumPagesFieldList(ANumPagesFieldList);
  engine.Restart();
  // A header's table keeps no state across pages: what does not fit in
  // the header's region is cut there, and a header laid out again for its
  // page number starts its tables from their first row.
  TgtPageStatus tableState(ASectionIndex);
  bool first = true;
  for (TgtDocItem* item : AElement->elements()) {
    if (auto* table = dynamic_cast<TgtTable*>(item)) {
      TgtTableLayoutEngine::RestartRows(*table);
      TgtTableLayoutEngine tables(ASection, engine, tableState, 0);
      if (tables.ProcessTable(table, false, APageNumber, nullptr, first)) break;
      first = false;
      continue;
    }
    auto* paragraph = dynamic_cast<TgtParagraph*>(item);
    if (!paragraph) continue;
    first = false;
    TgtCauseForCompletion cause = cfcRegionEnd;
    if (engine.ProcessParagraph(paragraph, cause, nullptr, 0, -1, 0)) break;
  }
  engine.FinalizeLayout();
  AElement->SetlayoutedElements(std::make_unique<std::vector<TgtDocItem*>>(engine.PageElements()));
  AElement->SetRawPageTextItems(engine.TakeRawPageSearchItems());
  AElement->SetendY(engine.Y());
  AElement->SetTag(std::move(tag));
  for (auto& made : engine.TakeMadeItems()) AElement->OwnItem(std::move(made));
}

}  // namespace readers
