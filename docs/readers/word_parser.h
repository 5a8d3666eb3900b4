#pragma once
// The interface through which the Word layout reads any Word source: the
// parser set of a document (styles, main document, numbering, theme fonts,
// settings) over the document's mediator. Each reader (DOCX, DOC, RTF)
// implements it; the layout knows only these classes.
//
// Ownership. The layout keeps the laid-out pages after the parser is gone,
// and those pages refer to the body's paragraphs and runs, so the body
// must outlive the parser: the main-document parser keeps what it built in
// its store (Keep) until the layout's element extractor takes the items
// over (Release) and hands them on to the sections, which the document
// keeps. What nobody takes goes with the parser.
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "docs/framework/classes.h"
#include "docs/framework/word_mediator.h"
#include "docs/framework/word_numbering.h"
#include "docs/framework/word_properties.h"
#include "docs/framework/word_sections.h"
#include "docs/framework/word_style.h"

namespace readers {

class TgtStyleParser {
 public:
  TgtStyleParser();
  virtual ~TgtStyleParser();
  TgtStyleParser(const TgtStyleParser&) = delete;
  TgtStyleParser& operator=(const TgtStyleParser&) = delete;

  // The styles read, in source order; borrowed from List().
  virtual std::vector<framework::TgtStyle*> GetEnumerator() = 0;
  // The document defaults; borrowed, null when the source has none.
  virtual framework::TgtParagraphProperties* GetDocDefaultParagraphStyle() = 0;
  virtual framework::TgtRunProperties* GetDocDefaultRunStyle() = 0;

  // The styles the parser holds until a caller moves them (into the
  // mediator's style table, say).
  std::vector<std::unique_ptr<framework::TgtStyle>>& List() { return FList; }

 protected:
  std::vector<std::unique_ptr<framework::TgtStyle>> FList;
};

class TgtMainDocumentParser {
 public:
  TgtMainDocumentParser();
  virtual ~TgtMainDocumentParser();
  TgtMainDocumentParser(const TgtMainDocumentParser&) = delete;
  TgtMainDocumentParser& operator=(const TgtMainDocumentParser&) = delete;

  // Reads what has to be known before the first page; the handler calls it
  // once, before the layout starts. Errors pass to the handler.
  virtual void Initialize() {}
  // A new list of the body's block elements (paragraphs, tables) in
  // document order. The list is the caller's; the items stay in the store.
  virtual std::vector<framework::TgtDocItem*> GetEnumerator() = 0;
  // A new list of the body's paragraphs, as GetEnumerator.
  virtual std::vector<framework::TgtDocItem*> Paragraphs() = 0;
  // A new list of the document's sections in order, or nullopt for a
  // reader that has none (its body elements are then sections holding
  // their items). The sections stay in the store.
  virtual std::optional<std::vector<framework::TgtSection*>> Sections() = 0;

  // Puts an item into the store; answers it borrowed (nullptr for null).
  framework::TgtDocItem* Keep(std::unique_ptr<framework::TgtDocItem> AItem);
  template <class T>
  T* KeepAs(std::unique_ptr<T> AItem) {
    T* raw = AItem.get();
    Keep(std::move(AItem));
    return raw;
  }
  // Hands a stored item over; nullptr for an item the store does not hold
  // (never put in, or released before).
  std::unique_ptr<framework::TgtDocItem> Release(const framework::TgtDocItem* AItem);
  bool Holds(const framework::TgtDocItem* AItem) const { return FList.contains(AItem); }
  int32_t StoredCount() const { return static_cast<int32_t>(FList.size()); }

 private:
  std::unordered_map<const framework::TgtDocItem*, std::unique_ptr<framework::TgtDocItem>> FList;
};

class TgtNumberParser {
 public:
  TgtNumberParser();
  virtual ~TgtNumberParser();
  TgtNumberParser(const TgtNumberParser&) = delete;
  TgtNumberParser& operator=(const TgtNumberParser&) = delete;

  // Every definition read; borrowed from List().
  virtual std::vector<framework::TgtNumber*> GetEnumerator() = 0;
  virtual std::vector<framework::TgtNumber*> AbstractNumbers() = 0;
  virtual std::vector<framework::TgtNumber*> ConcreteNumbers() = 0;

  std::vector<std::unique_ptr<framework::TgtNumber>>& List() { return FList; }

 protected:
  std::vector<std::unique_ptr<framework::TgtNumber>> FList;
};

class TgtThemeParser {
 public:
  TgtThemeParser();
  virtual ~TgtThemeParser();
  TgtThemeParser(const TgtThemeParser&) = delete;
  TgtThemeParser& operator=(const TgtThemeParser&) = delete;

  virtual std::vector<framework::TgtThemeFont> GetMajorThemeFonts() = 0;
  virtual std::vector<framework::TgtThemeFont> GetMinorThemeFonts() = 0;
};

// The document settings the layout reads; plain values.
class TgtSettingsParser {
 public:
  TgtSettingsParser();
  virtual ~TgtSettingsParser();

  bool EvenOddHeaders() const { return FEvenOddHeaders; }
  void SetEvenOddHeaders(bool value) { FEvenOddHeaders = value; }
  double Zoom() const { return FZoom; }
  void SetZoom(double value) { FZoom = value; }
  // In the unit the reader gives; the mediator's default tab stop is in
  // pixels, so a reader converts before it sets that one.
  double DefaultTabStop() const { return FDefaultTabStop; }
  void SetDefaultTabStop(double value) { FDefaultTabStop = value; }

 protected:
  bool FEvenOddHeaders = false;
  double FZoom = 0;
  double FDefaultTabStop = 0;
};

// The parser set of one document, filling the mediator it is given. The
// sub-parsers are the parser's own and borrowed by callers; a reader that
// lacks one answers nullptr.
class TgtWordParser {
 public:
  // The mediator is borrowed and must outlive the parser.
  explicit TgtWordParser(framework::TgtDocumentMediator& AParsedDocumentElements);
  virtual ~TgtWordParser();
  TgtWordParser(const TgtWordParser&) = delete;
  TgtWordParser& operator=(const TgtWordParser&) = delete;

  virtual TgtStyleParser* GetStylesParser() = 0;
  virtual TgtMainDocumentParser* GetDocumentParser() = 0;
  virtual TgtNumberParser* GetNumberParser() = 0;
  virtual TgtThemeParser* GetThemeParser() = 0;
  virtual TgtSettingsParser* GetSettingsParser() = 0;

  framework::TgtDocumentMediator& ParsedDocumentElements() const { return *FParsedDocumentElements; }

 protected:
  framework::TgtDocumentMediator* FParsedDocumentElements;
};

}  // namespace readers
