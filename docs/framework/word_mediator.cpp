#include "docs/framework/word_mediator.h"

#include <algorithm>

#include "platform/rtl/lists.h"

namespace framework {

void TgtDOMCollection::InsertAt(int32_t AIndex, TgtDocItem* AItem) {
  if (AIndex < 0 || AIndex > Count()) rtl::ThrowListIndexError(AIndex);
  FItems.insert(FItems.begin() + AIndex, AItem);
}

void TgtDOMCollection::Remove(TgtDocItem* AItem) {
  auto it = std::find(FItems.begin(), FItems.end(), AItem);
  if (it != FItems.end()) FItems.erase(it);
}

void TgtDOMCollection::RemoveAt(int32_t AIndex) {
  if (AIndex < 0 || AIndex >= Count()) rtl::ThrowListIndexError(AIndex);
  Remove(FItems[static_cast<size_t>(AIndex)]);
}

void TgtWordDocumentInfo::Assign(const TgtWordDocumentInfo& ASource, TgtWordDocumentInfo& ADest) {
  TgtDocumentInfo::Assign(ASource, ADest);
  for (auto field : {&TgtWordDocumentInfo::Language, &TgtWordDocumentInfo::Version, &TgtWordDocumentInfo::Modified,
                     &TgtWordDocumentInfo::Revision, &TgtWordDocumentInfo::Created,
                     &TgtWordDocumentInfo::ContentStatus, &TgtWordDocumentInfo::LastPrinted,
                     &TgtWordDocumentInfo::Identifier, &TgtWordDocumentInfo::Category,
                     &TgtWordDocumentInfo::LastModifiedBy})
    ADest.*field = ASource.*field;
}

std::unique_ptr<TgtWordDocumentInfo> TgtWordDocumentInfo::Clone() const {
  auto copy = std::make_unique<TgtWordDocumentInfo>();
  Assign(*this, *copy);
  return copy;
}

TgtDocumentMediator::TgtDocumentMediator(TgtBaseDocumentHandler* ADocument)
    : FDocument(ADocument),
      FWordStyles(std::make_unique<TgtWordStyles>()),
      FResourceCollection(std::make_unique<TgtResourceCollection>()) {}

TgtDocumentMediator::~TgtDocumentMediator() = default;

std::unique_ptr<TgtDocumentMediator> TgtDocumentMediator::Clone(TgtBaseDocumentHandler* ADocument) const {
  auto copy = std::make_unique<TgtDocumentMediator>(ADocument);
  // The styles first: the copied numbers link to the copied styles.
  copy->FWordStyles = FWordStyles->Clone();
  for (const auto& [id, number] : FAbstractNumbers) copy->FAbstractNumbers.emplace(id, number->Clone(*copy));
  for (const auto& [id, number] : FConcreteNumbers) copy->FConcreteNumbers.emplace(id, number->Clone(*copy));
  copy->FMajorFontGroup = FMajorFontGroup;
  copy->FMinorFontGroup = FMinorFontGroup;
  return copy;
}

}  // namespace framework
