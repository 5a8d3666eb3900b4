#include "docs/readers/layout/element_extractor.h"

#include "docs/framework/errors.h"
#include "docs/readers/word_parser.h"

namespace readers {

using framework::TgtDocItem;
using framework::TgtParagraph;
using framework::TgtSection;

namespace {

[[noreturn]] void NotInStore() {
  throw framework::ExgtException("The reader handed the layout a body element it does not hold");
}

}  // namespace

TgtElementExtractor::TgtElementExtractor(TgtWordParser* AParser)
    : FParser(AParser), FMainDocumentParser(AParser ? AParser->GetDocumentParser() : nullptr) {}

TgtElementExtractor::~TgtElementExtractor() = default;

void TgtElementExtractor::AddSection(std::unique_ptr<TgtSection> ASection) {
  FSections.push_back(ASection.get());
  FOwnedSections.push_back(std::move(ASection));
  if (FSections.size() == 1) {
    FCurrentSectionIndex = 0;
    FCurrentSection = FSections.front();
  }
}

void TgtElementExtractor::PopulateElements() {
  if (!FMainDocumentParser) {
    FFinished = true;
    return;
  }
  std::optional<std::vector<TgtSection*>> sections = FMainDocumentParser->Sections();
  if (sections) {
    // Headers and footers are not laid out yet: a section is taken as it is.
    for (TgtSection* section : *sections) {
      std::unique_ptr<TgtDocItem> owned = FMainDocumentParser->Release(section);
      if (!owned) NotInStore();
      owned.release();
      AddSection(std::unique_ptr<TgtSection>(section));
    }
    if (FSections.empty()) AddSection(std::make_unique<TgtSection>());
    size_t counter = 0;
    TgtSection* current = FSections.front();
    for (TgtDocItem* element : FMainDocumentParser->GetEnumerator()) {
      if (!element) continue;
      std::unique_ptr<TgtDocItem> owned = FMainDocumentParser->Release(element);
      if (!owned) NotInStore();
      FElements.push_back(element);
      current->Add(std::move(owned));
      if (auto* paragraph = dynamic_cast<TgtParagraph*>(element)) {
        if (paragraph->ContainsSection() && counter + 1 < FSections.size()) current = FSections[++counter];
        paragraph->SetParent(current);
      }
    }
  } else {
    for (TgtDocItem* element : FMainDocumentParser->GetEnumerator()) {
      if (!dynamic_cast<TgtSection*>(element)) continue;
      std::unique_ptr<TgtDocItem> owned = FMainDocumentParser->Release(element);
      if (!owned) NotInStore();
      auto* section = static_cast<TgtSection*>(owned.release());
      AddSection(std::unique_ptr<TgtSection>(section));
      for (const auto& item : section->Items()) FElements.push_back(item.get());
    }
  }
  FFinished = true;
}

std::vector<std::unique_ptr<TgtSection>> TgtElementExtractor::TakeSections() {
  std::vector<std::unique_ptr<TgtSection>> out = std::move(FOwnedSections);
  FOwnedSections.clear();
  return out;
}

}  // namespace readers
