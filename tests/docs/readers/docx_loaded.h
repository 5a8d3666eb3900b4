#pragma once
// A DOCX held in memory and parsed: its stream, mediator and parser kept
// alive beside the sections and body items they own.
#include <memory>
#include <string>
#include <vector>

#include "docs/framework/word_mediator.h"
#include "docs/readers/docx/docx_parser.h"
#include "platform/rtl/streams.h"

namespace docxtest {

struct Loaded {
  std::unique_ptr<rtl::MemoryStream> stream;
  std::unique_ptr<framework::TgtDocumentMediator> mediator;
  std::unique_ptr<readers::TgtDOCXParser> parser;
  std::vector<framework::TgtSection*> sections;
  std::vector<framework::TgtDocItem*> body;
  framework::TgtParagraph* P(size_t i) const { return dynamic_cast<framework::TgtParagraph*>(body.at(i)); }
};

inline Loaded Load(const std::string& docx, framework::TgtBaseDocumentHandler* document = nullptr) {
  Loaded l;
  l.stream = std::make_unique<rtl::MemoryStream>(docx);
  l.mediator = std::make_unique<framework::TgtDocumentMediator>(document);
  l.parser = std::make_unique<readers::TgtDOCXParser>(
      std::make_unique<readers::TgtDOCXPackage>(*l.stream, readers::tfOpened), *l.mediator);
  l.parser->GetDocumentParser()->Initialize();
  l.sections = *l.parser->GetDocumentParser()->Sections();
  l.body = l.parser->GetDocumentParser()->GetEnumerator();
  return l;
}

}  // namespace docxtest
