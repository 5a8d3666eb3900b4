#include "docs/framework/word_sections.h"

#include "docs/framework/word_content.h"
#include "docs/framework/word_pages.h"

namespace framework {

TgtHeaderFooterElement::TgtHeaderFooterElement() = default;
TgtHeaderFooterElement::~TgtHeaderFooterElement() = default;

void TgtHeaderFooterElement::Draw(TgtBaseCanvas& ACanvas) {
  TgtDocItem::Draw(ACanvas);
  if (!FlayoutedElements) return;
  for (TgtDocItem* item : *FlayoutedElements)
    if (item) item->Draw(ACanvas);
}

std::unique_ptr<TgtDocItem> TgtHeaderFooterElement::Clone() const {
  auto copy = std::make_unique<TgtHeaderFooterElement>();
  Assign(*this, *copy);
  return copy;
}

void TgtHeaderFooterElement::Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const {
  TgtDocItem::Assign(ASource, ADest);
  auto* source = dynamic_cast<const TgtHeaderFooterElement*>(&ASource);
  auto* dest = dynamic_cast<TgtHeaderFooterElement*>(&ADest);
  if (!source || !dest || source == dest) return;
  auto laidOut = std::make_unique<std::vector<TgtDocItem*>>();
  std::vector<std::unique_ptr<TgtDocItem>> copies;
  if (source->FlayoutedElements)
    for (TgtDocItem* item : *source->FlayoutedElements)
      if (item) copies.push_back(item->Clone());
  const size_t laidOutCount = copies.size();
  for (TgtDocItem* item : source->Felements)
    if (item) copies.push_back(item->Clone());
  for (size_t i = 0; i < copies.size(); ++i) {
    TgtDocItem* copy = dest->OwnItem(std::move(copies[i]));
    if (!copy) continue;
    if (i < laidOutCount)
      laidOut->push_back(copy);
    else
      dest->Felements.push_back(copy);
  }
  dest->FlayoutedElements = std::move(laidOut);
}

void TgtHeaderFooterElement::SetRawPageTextItems(std::unique_ptr<TgtRawPageTextItems> value) {
  FrawPageSearchItems = std::move(value);
}

TgtDocItem* TgtHeaderFooterElement::OwnItem(std::unique_ptr<TgtDocItem> AItem) {
  if (!AItem) return nullptr;
  FStore.push_back(std::move(AItem));
  return FStore.back().get();
}

std::unique_ptr<TgtDocItem> TgtHeader::Clone() const {
  auto copy = std::make_unique<TgtHeader>();
  Assign(*this, *copy);
  return copy;
}

std::unique_ptr<TgtDocItem> TgtFooter::Clone() const {
  auto copy = std::make_unique<TgtFooter>();
  Assign(*this, *copy);
  return copy;
}

std::unique_ptr<TgtDocItem> TgtHeaderFooterElementTag::Clone() const {
  auto copy = std::make_unique<TgtHeaderFooterElementTag>();
  Assign(*this, *copy);
  return copy;
}

void TgtHeaderFooterElementTag::Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const {
  TgtDocItem::Assign(ASource, ADest);
  auto* source = dynamic_cast<const TgtHeaderFooterElementTag*>(&ASource);
  auto* dest = dynamic_cast<TgtHeaderFooterElementTag*>(&ADest);
  if (!source || !dest || !source->FPageFieldList) return;
  dest->FPageFieldList = std::make_unique<std::vector<TgtPageField*>>(*source->FPageFieldList);
}

std::unique_ptr<TgtWordColumn> TgtWordColumn::Clone() const { return std::make_unique<TgtWordColumn>(*this); }

void TgtPageBorder::Assign(const TgtPageBorder& ASource, TgtPageBorder& ADest) {
  // Cloned before storing, so that a border assigned into itself stays whole.
  for (auto side : {&TgtPageBorder::Bottom, &TgtPageBorder::Top, &TgtPageBorder::Right, &TgtPageBorder::Left})
    if (ASource.*side) ADest.*side = (ASource.*side)->Clone();
  ADest.PageBorderDisplay = ASource.PageBorderDisplay;
  ADest.ZOrder = ASource.ZOrder;
  ADest.PageBorderOffsetFrom = ASource.PageBorderOffsetFrom;
  ADest.BottomLeftCustomImageID = ASource.BottomLeftCustomImageID;
  ADest.BottomRightCustomImageID = ASource.BottomRightCustomImageID;
  ADest.TopLeftCustomImageID = ASource.TopLeftCustomImageID;
  ADest.TopRightCustomImageID = ASource.TopRightCustomImageID;
}

std::unique_ptr<TgtPageBorder> TgtPageBorder::Clone() const {
  auto copy = std::make_unique<TgtPageBorder>();
  Assign(*this, *copy);
  return copy;
}

void TgtPageMargins::Assign(const TgtPageMargins& ASource, TgtPageMargins& ADest) {
  TgtMargin::Assign(ASource, ADest);
  ADest.Header = ASource.Header;
  ADest.Footer = ASource.Footer;
  ADest.Gutter = ASource.Gutter;
}

std::unique_ptr<TgtMargin> TgtPageMargins::Clone() const {
  auto copy = std::make_unique<TgtPageMargins>();
  Assign(*this, *copy);
  return copy;
}

namespace {

std::unique_ptr<TgtPageMargins> CopyOf(const TgtPageMargins& AMargins) {
  auto copy = std::make_unique<TgtPageMargins>();
  TgtPageMargins::Assign(AMargins, *copy);
  return copy;
}

// A new header or footer of the slot's class, copied from ASource.
template <class T>
std::unique_ptr<T> CopyOf(const T& ASource) {
  auto copy = std::make_unique<T>();
  ASource.Assign(ASource, *copy);
  return copy;
}

template <class T>
void SetIfGiven(std::unique_ptr<T>& slot, std::unique_ptr<T> value) {
  if (value) slot = std::move(value);
}

}  // namespace

TgtSection::TgtSection()
    : FPageMargin(std::make_unique<TgtPageMargins>()),
      FFirstPageHeader(std::make_unique<TgtHeader>()),
      FEvenPageHeader(std::make_unique<TgtHeader>()),
      FOddPageHeader(std::make_unique<TgtHeader>()),
      FFirstPageFooter(std::make_unique<TgtFooter>()),
      FEvenPageFooter(std::make_unique<TgtFooter>()),
      FOddPageFooter(std::make_unique<TgtFooter>()) {
  FPageMargin->Left = FPageMargin->Top = FPageMargin->Right = FPageMargin->Bottom = 96;
}

TgtSection::~TgtSection() = default;

std::unique_ptr<TgtDocItem> TgtSection::Clone() const {
  auto copy = std::make_unique<TgtSection>();
  Assign(*this, *copy);
  return copy;
}

void TgtSection::Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const {
  TgtCompositeDocItem::Assign(ASource, ADest);
  auto* source = dynamic_cast<const TgtSection*>(&ASource);
  auto* dest = dynamic_cast<TgtSection*>(&ADest);
  if (!source || !dest) return;
  if (source != dest) {
    dest->FBiDi = source->FBiDi;
    if (source->FPageBorder) dest->FPageBorder = source->FPageBorder->Clone();
    dest->FColumnsCount = source->FColumnsCount;
    dest->FFirstPageHeader = CopyOf(*source->FFirstPageHeader);
    dest->FEvenPageHeader = CopyOf(*source->FEvenPageHeader);
    dest->FOddPageHeader = CopyOf(*source->FOddPageHeader);
    dest->FFirstPageFooter = CopyOf(*source->FFirstPageFooter);
    dest->FEvenPageFooter = CopyOf(*source->FEvenPageFooter);
    dest->FOddPageFooter = CopyOf(*source->FOddPageFooter);
    dest->FIsEvenOddHeaders = source->FIsEvenOddHeaders;
    dest->FIsTitlePage = source->FIsTitlePage;
    dest->FOrientation = source->FOrientation;
    dest->FPageHeight = source->FPageHeight;
    dest->FPageWidth = source->FPageWidth;
    dest->FPageMargin = CopyOf(*source->FPageMargin);
    dest->FSectionType = source->FSectionType;
    dest->FSpaceBetweenColumns = source->FSpaceBetweenColumns;
    dest->FEqualWidthColumns = source->FEqualWidthColumns;
    dest->FColumns.clear();
    for (const auto& column : source->FColumns) dest->FColumns.push_back(column->Clone());
  }
  for (const auto& child : dest->Items())
    if (auto* paragraph = dynamic_cast<TgtParagraph*>(child.get())) paragraph->SetSection(dest);
}

void TgtSection::SetPageMargin(std::unique_ptr<TgtPageMargins> value) { SetIfGiven(FPageMargin, std::move(value)); }
void TgtSection::SetFirstPageHeader(std::unique_ptr<TgtHeader> value) {
  SetIfGiven(FFirstPageHeader, std::move(value));
}
void TgtSection::SetEvenPageHeader(std::unique_ptr<TgtHeader> value) { SetIfGiven(FEvenPageHeader, std::move(value)); }
void TgtSection::SetDefaultPageHeader(std::unique_ptr<TgtHeader> value) {
  SetIfGiven(FOddPageHeader, std::move(value));
}
void TgtSection::SetFirstPageFooter(std::unique_ptr<TgtFooter> value) {
  SetIfGiven(FFirstPageFooter, std::move(value));
}
void TgtSection::SetEvenPageFooter(std::unique_ptr<TgtFooter> value) { SetIfGiven(FEvenPageFooter, std::move(value)); }
void TgtSection::SetDefaultPageFooter(std::unique_ptr<TgtFooter> value) {
  SetIfGiven(FOddPageFooter, std::move(value));
}

}  // namespace framework
