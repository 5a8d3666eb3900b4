#pragma once
// The whole-document part of a Word document: the document mediator with
// the style table, numbering definitions, theme fonts, font caches,
// resources and field lists; the list of borrowed items the field lists
// are; the document information of Word files; and the RTF document object
// with its colour and font tables, which nothing in the program creates.
//
// The mediator owns every container and what they hold, except the
// fields, which belong to the document tree. The font pools keep fonts of
// their own, readable for as long as the mediator lives.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "docs/framework/classes.h"
#include "docs/framework/documents.h"
#include "docs/framework/word_numbering.h"
#include "docs/framework/word_properties.h"
#include "docs/framework/word_resources.h"
#include "docs/framework/word_style.h"

namespace framework {

class TgtSection;

// One font of a theme's font group.
struct TgtThemeFont {
  std::u16string Typeface;
  std::u16string Script;
  bool operator==(const TgtThemeFont&) const = default;
};

// An ordered list of items it does not own.
class TgtDOMCollection {
 public:
  void Insert(TgtDocItem* AItem) { FItems.push_back(AItem); }
  // Before position AIndex, 0..Count(); another index raises rtl::ListError
  // and changes nothing.
  void InsertAt(int32_t AIndex, TgtDocItem* AItem);
  // The first occurrence of the item; none, nothing.
  void Remove(TgtDocItem* AItem);
  // The first occurrence of the item at AIndex, 0..Count() - 1; another
  // index raises rtl::ListError and changes nothing.
  void RemoveAt(int32_t AIndex);
  const std::vector<TgtDocItem*>& GetEnumerator() const { return FItems; }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }

 private:
  std::vector<TgtDocItem*> FItems;
};

// Document information with the further properties Word files carry. The
// dates stay the text the reader found.
class TgtWordDocumentInfo : public TgtDocumentInfo {
 public:
  std::u16string Language, Version, Modified, Revision, Created, ContentStatus, LastPrinted, Identifier, Category,
      LastModifiedBy;

  // The base properties, then the ten own.
  static void Assign(const TgtWordDocumentInfo& ASource, TgtWordDocumentInfo& ADest);
  std::unique_ptr<TgtWordDocumentInfo> Clone() const;
};

using TgtNumbers = std::map<int32_t, std::unique_ptr<TgtNumber>>;
using TgtThemeFontGroup = std::map<std::u16string, TgtThemeFont>;

class TgtDocumentMediator {
 public:
  // The handler is borrowed; every container starts empty.
  explicit TgtDocumentMediator(TgtBaseDocumentHandler* ADocument);
  ~TgtDocumentMediator();
  TgtDocumentMediator(const TgtDocumentMediator&) = delete;
  TgtDocumentMediator& operator=(const TgtDocumentMediator&) = delete;

  // A mediator for another handler with its own copies of the style table,
  // the numbering definitions (sharing their levels, linked to the copied
  // styles) and the theme fonts; resources, font pools, fields and the
  // settings start empty.
  std::unique_ptr<TgtDocumentMediator> Clone(TgtBaseDocumentHandler* ADocument) const;

  TgtBaseDocumentHandler* Document() const { return FDocument; }
  TgtWordStyles& WordStyles() const { return *FWordStyles; }
  bool EvenOddHeaders() const { return FEvenOddHeaders; }
  void SetEvenOddHeaders(bool value) { FEvenOddHeaders = value; }
  TgtResourceCollection& ResourceCollection() const { return *FResourceCollection; }
  TgtFontPool& GDIFontPool() { return FGDIFontPool; }
  // Pixels between default tab stops.
  int32_t DefaultTabStop() const { return FDefaultTabStop; }
  void SetDefaultTabStop(int32_t value) { FDefaultTabStop = value; }
  // By numbering id.
  TgtNumbers& ConcreteNumbers() { return FConcreteNumbers; }
  const TgtNumbers& ConcreteNumbers() const { return FConcreteNumbers; }
  // By script.
  TgtThemeFontGroup& MinorFontGroup() { return FMinorFontGroup; }
  const TgtThemeFontGroup& MinorFontGroup() const { return FMinorFontGroup; }
  // Resolved run fonts by font name and size ("defaultFont" without a name).
  TgtFontPool& FontPool() { return FFontPool; }
  TgtThemeFontGroup& MajorFontGroup() { return FMajorFontGroup; }
  const TgtThemeFontGroup& MajorFontGroup() const { return FMajorFontGroup; }
  // By abstract numbering id.
  TgtNumbers& AbstractNumbers() { return FAbstractNumbers; }
  const TgtNumbers& AbstractNumbers() const { return FAbstractNumbers; }

  // The body's fields in reading order, and those among them that merge.
  TgtDOMCollection Fields;
  TgtDOMCollection MergeFields;

 private:
  TgtBaseDocumentHandler* FDocument;
  std::unique_ptr<TgtWordStyles> FWordStyles;
  bool FEvenOddHeaders = false;
  std::unique_ptr<TgtResourceCollection> FResourceCollection;
  TgtFontPool FGDIFontPool;
  int32_t FDefaultTabStop = 0;
  TgtNumbers FConcreteNumbers;
  TgtThemeFontGroup FMinorFontGroup;
  TgtFontPool FFontPool;
  TgtThemeFontGroup FMajorFontGroup;
  TgtNumbers FAbstractNumbers;
};

// Colours by index.
class TgtColorTable : public TgtDocItem {
 public:
  std::map<int32_t, TgtRGBColor> ColorTableEntry;
};

// Fonts by index; the table owns them.
class TgtFontTable {
 public:
  std::map<int32_t, std::unique_ptr<TgtFont>> FontTableEntry;
};

class TgtWordDOMObject {
 public:
  virtual ~TgtWordDOMObject() = default;
};

// Lengths in twips: a letter page with 1.25-inch side and 1-inch top and
// bottom margins until set.
class TgtRTFDOMObject : public TgtWordDOMObject {
 public:
  // Borrowed.
  std::vector<TgtSection*> Sections;
  TgtColorTable RTFColorTable;
  TgtFontTable RTFFontTable;
  long double DocumentWidth = 12240;
  long double DocumentHeight = 15840;
  long double DocumentLeftMargin = 1800;
  long double DocumentRightMargin = 1800;
  long double DocumentTopMargin = 1440;
  long double DocumentBottomMargin = 1440;
};

}  // namespace framework
