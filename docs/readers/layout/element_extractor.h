#pragma once
// Before the first page the Word layout needs the whole body as one flat
// list of block elements, and the sections they belong to. The extractor
// reads both from the reader's main-document parser in one pass and takes
// the body over: every element goes into the section it belongs to, and
// the sections are handed on to the document, which keeps them for as
// long as its pages refer to the body. The page status carries where one
// page stopped to the next.
#include <cstdint>
#include <memory>
#include <vector>

#include "docs/framework/classes.h"
#include "docs/framework/word_content.h"
#include "docs/framework/word_sections.h"
#include "docs/framework/word_tables.h"

namespace readers {

class TgtWordParser;
class TgtMainDocumentParser;

class TgtElementExtractor {
 public:
  // The parser is borrowed and must outlive the extractor.
  explicit TgtElementExtractor(TgtWordParser* AParser);
  ~TgtElementExtractor();
  TgtElementExtractor(const TgtElementExtractor&) = delete;
  TgtElementExtractor& operator=(const TgtElementExtractor&) = delete;

  // Reads the sections and the body. With a section list, each element is
  // appended to the current section's items and a paragraph that ends a
  // section moves the current section on (it then has the next section as
  // its parent). Without one, the body's sections are taken and their
  // items listed. An element or section the parser does not hold in its
  // store raises ExgtException: the body would go with the parser while
  // the pages still refer to it. A section list that is empty gets one
  // default section, so that the body has an owner.
  void PopulateElements();

  // The body elements in document order; borrowed.
  const std::vector<framework::TgtDocItem*>& Elements() const { return FElements; }
  // The sections in document order; owned until TakeSections.
  const std::vector<framework::TgtSection*>& Sections() const { return FSections; }
  std::vector<std::unique_ptr<framework::TgtSection>> TakeSections();

  int32_t Count() const { return FCount; }
  void SetCount(int32_t value) { FCount = value; }
  int32_t BufferCount() const { return FBufferCount; }
  void SetBufferCount(int32_t value) { FBufferCount = value; }
  bool Finished() const { return FFinished; }
  bool Stop() const { return FStop; }
  void SetStop(bool value) { FStop = value; }
  framework::TgtSection* CurrentSection() const { return FCurrentSection; }
  int32_t CurrentSectionIndex() const { return FCurrentSectionIndex; }
  framework::TgtBaseCanvas* Canvas() const { return FCanvas; }
  void SetCanvas(framework::TgtBaseCanvas* value) { FCanvas = value; }

 private:
  void AddSection(std::unique_ptr<framework::TgtSection> ASection);

  std::vector<framework::TgtDocItem*> FElements;
  TgtWordParser* FParser;
  TgtMainDocumentParser* FMainDocumentParser;
  int32_t FCount = 0;
  int32_t FBufferCount = 100;
  int32_t FCurrentSectionIndex = 0;
  bool FFinished = false;
  bool FStop = false;
  std::vector<framework::TgtSection*> FSections;
  std::vector<std::unique_ptr<framework::TgtSection>> FOwnedSections;
  framework::TgtSection* FCurrentSection = nullptr;
  framework::TgtBaseCanvas* FCanvas = nullptr;
};

// Where the previous page or region stopped. Refers to the model; owns
// nothing.
class TgtPageStatus {
 public:
  explicit TgtPageStatus(int32_t ASectionIndex) : FInitialSectionIndex(ASectionIndex) {}

  framework::TgtParagraph* LeftOverParagraph() const { return FLeftOverParagraph; }
  void SetLeftOverParagraph(framework::TgtParagraph* value) { FLeftOverParagraph = value; }
  int32_t LeftOverRunIndex() const { return FLeftOverRunIndex; }
  void SetLeftOverRunIndex(int32_t value) { FLeftOverRunIndex = value; }
  int32_t LeftOverRunItemIndex() const { return FLeftoverRunItemIndex; }
  void SetLeftOverRunItemIndex(int32_t value) { FLeftoverRunItemIndex = value; }
  int32_t InitialSectionIndex() const { return FInitialSectionIndex; }
  void SetInitialSectionIndex(int32_t value) { FInitialSectionIndex = value; }
  int32_t LeftOverRowIndex() const { return FLeftOverRowIndex; }
  void SetLeftOverRowIndex(int32_t value) { FLeftOverRowIndex = value; }
  framework::TgtTable* LeftOverTable() const { return FLeftOverTbl; }
  void SetLeftOverTable(framework::TgtTable* value) { FLeftOverTbl = value; }

 private:
  framework::TgtParagraph* FLeftOverParagraph = nullptr;
  int32_t FLeftOverRunIndex = 0;
  int32_t FLeftoverRunItemIndex = 0;
  int32_t FInitialSectionIndex;
  int32_t FLeftOverRowIndex = -1;
  framework::TgtTable* FLeftOverTbl = nullptr;
};

}  // namespace readers
