#include "docs/readers/word_parser.h"

namespace readers {

TgtStyleParser::TgtStyleParser() = default;
TgtStyleParser::~TgtStyleParser() = default;

TgtMainDocumentParser::TgtMainDocumentParser() = default;
TgtMainDocumentParser::~TgtMainDocumentParser() = default;

framework::TgtDocItem* TgtMainDocumentParser::Keep(std::unique_ptr<framework::TgtDocItem> AItem) {
  if (!AItem) return nullptr;
  framework::TgtDocItem* raw = AItem.get();
  FList.emplace(raw, std::move(AItem));
  return raw;
}

std::unique_ptr<framework::TgtDocItem> TgtMainDocumentParser::Release(const framework::TgtDocItem* AItem) {
  auto it = FList.find(AItem);
  if (it == FList.end()) return nullptr;
  std::unique_ptr<framework::TgtDocItem> out = std::move(it->second);
  FList.erase(it);
  return out;
}

TgtNumberParser::TgtNumberParser() = default;
TgtNumberParser::~TgtNumberParser() = default;

TgtThemeParser::TgtThemeParser() = default;
TgtThemeParser::~TgtThemeParser() = default;

TgtSettingsParser::TgtSettingsParser() = default;
TgtSettingsParser::~TgtSettingsParser() = default;

TgtWordParser::TgtWordParser(framework::TgtDocumentMediator& AParsedDocumentElements)
    : FParsedDocumentElements(&AParsedDocumentElements) {}
TgtWordParser::~TgtWordParser() = default;

}  // namespace readers
