#pragma once
// The sections of a Word document: page geometry (size, orientation,
// margins, columns, page border), how a section starts, and its six header
// and footer slots; with the header and footer items and the layout's tag
// that lists the PAGE fields of a header or footer.
//
// Ownership: a section owns its children (the body's paragraphs and
// tables), its page border, columns, margins and the six headers and
// footers. The `elements` and `layoutedElements` of a header or footer only
// list items, which belong to the document tree or to a laid-out page;
// items a header or footer made itself (the copies in a copied one) sit in
// its own store and go with it.
#include <cstdint>
#include <memory>
#include <vector>

#include "docs/framework/classes.h"
#include "docs/framework/word_properties.h"

namespace framework {

class TgtPageField;
class TgtRawPageTextItems;

// The content of a header or footer as read, and as the layout placed it.
class TgtHeaderFooterElement : public TgtDocItem {
 public:
  TgtHeaderFooterElement();
  ~TgtHeaderFooterElement() override;

  // The item's own drawing, then every laid-out element in order: nothing
  // more for one that was never laid out.
  void Draw(TgtBaseCanvas& ACanvas) override;
  std::unique_ptr<TgtDocItem> Clone() const override;
  // The item part; ADest gets a new laid-out list of copies of ASource's
  // laid-out elements (empty when ASource was never laid out), and copies
  // of ASource's elements appended to its own. Top and bottom, the text
  // records and the tag stay ADest's. The copies are ADest's to keep.
  void Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const override;

  // The content as read: paragraphs and tables, borrowed.
  const std::vector<TgtDocItem*>& elements() const { return Felements; }
  std::vector<TgtDocItem*>& elements() { return Felements; }
  void Setelements(std::vector<TgtDocItem*> value) { Felements = std::move(value); }
  // The laid-out items, borrowed; null until the layout sets a list.
  const std::vector<TgtDocItem*>* layoutedElements() const { return FlayoutedElements.get(); }
  std::vector<TgtDocItem*>* layoutedElements() { return FlayoutedElements.get(); }
  void SetlayoutedElements(std::unique_ptr<std::vector<TgtDocItem*>> value) { FlayoutedElements = std::move(value); }
  int32_t startY() const { return FstartY; }
  void SetstartY(int32_t value) { FstartY = value; }
  int32_t endY() const { return FendY; }
  void SetendY(int32_t value) { FendY = value; }
  // The text of the laid-out content; owned, null until laid out.
  TgtRawPageTextItems* RawPageTextItems() const { return FrawPageSearchItems.get(); }
  void SetRawPageTextItems(std::unique_ptr<TgtRawPageTextItems> value);

  // Keeps the item for as long as this header or footer lives, so that its
  // lists may refer to it. A null item gives nullptr.
  TgtDocItem* OwnItem(std::unique_ptr<TgtDocItem> AItem);

 private:
  int32_t FstartY = 0;
  std::unique_ptr<std::vector<TgtDocItem*>> FlayoutedElements;
  std::vector<TgtDocItem*> Felements;
  int32_t FendY = 0;
  std::unique_ptr<TgtRawPageTextItems> FrawPageSearchItems;
  std::vector<std::unique_ptr<TgtDocItem>> FStore;
};

class TgtHeader : public TgtHeaderFooterElement {
 public:
  std::unique_ptr<TgtDocItem> Clone() const override;
};

class TgtFooter : public TgtHeaderFooterElement {
 public:
  std::unique_ptr<TgtDocItem> Clone() const override;
};

// The layout hangs one on a laid-out header or footer to find its PAGE
// fields again when a page repeats it with another number.
class TgtHeaderFooterElementTag : public TgtDocItem {
 public:
  std::unique_ptr<TgtDocItem> Clone() const override;
  // The item part; ADest gets a new list of the same fields when ASource
  // has one.
  void Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const override;

  // The fields, borrowed; null until the layout meets the first one.
  std::vector<TgtPageField*>* PageFieldList() const { return FPageFieldList.get(); }
  void SetPageFieldList(std::unique_ptr<std::vector<TgtPageField*>> value) { FPageFieldList = std::move(value); }

 private:
  std::unique_ptr<std::vector<TgtPageField*>> FPageFieldList;
};

// One explicit text column: its width and the gap after it.
class TgtWordColumn {
 public:
  int32_t Width = 0;
  int32_t space = 0;
  std::unique_ptr<TgtWordColumn> Clone() const;
};

// The lines round a section's pages. The corner image ids of an art border
// are kept as read; nothing turns them into pictures.
class TgtPageBorder {
 public:
  std::unique_ptr<TgtBorder> Left, Right, Top, Bottom;
  TgtPageBorderDisplay PageBorderDisplay = pbdAllPages;
  TgtPageBorderZOrder ZOrder = pbzBack;
  TgtPageBorderOffsetFrom PageBorderOffsetFrom = pbofPage;
  int32_t BottomLeftCustomImageID = 0;
  int32_t BottomRightCustomImageID = 0;
  int32_t TopLeftCustomImageID = 0;
  int32_t TopRightCustomImageID = 0;

  // Each side cloned when ASource has it (ADest keeps its own otherwise),
  // then the settings and corner ids.
  static void Assign(const TgtPageBorder& ASource, TgtPageBorder& ADest);
  std::unique_ptr<TgtPageBorder> Clone() const;
};

// Page margins with the header's distance from the page top, the footer's
// from the page bottom and the binding gutter.
class TgtPageMargins : public TgtMargin {
 public:
  int32_t Header = 0;
  int32_t Footer = 0;
  int32_t Gutter = 0;

  static void Assign(const TgtPageMargins& ASource, TgtPageMargins& ADest);
  std::unique_ptr<TgtMargin> Clone() const override;
};

// A section of a Word document; its children are the body's paragraphs
// and tables in reading order. A new section is a letter page (816 x 1056
// pixels, portrait) with 1-inch margins, one column, and six empty header
// and footer slots, which always hold an object.
class TgtSection : public TgtCompositeDocItem {
 public:
  TgtSection();
  ~TgtSection() override;

  std::unique_ptr<TgtDocItem> Clone() const override;
  // The composite part (copies of the children), then copies of every
  // setting, record and header and footer; ASource's page border only when
  // it has one. ADest's columns are freed and replaced by copies, and every
  // paragraph among ADest's children gets ADest as its section.
  void Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const override;

  bool BiDi() const { return FBiDi; }
  void SetBiDi(bool value) { FBiDi = value; }
  // Owned; null when the section has none.
  TgtPageBorder* PageBorder() const { return FPageBorder.get(); }
  void SetPageBorder(std::unique_ptr<TgtPageBorder> value) { FPageBorder = std::move(value); }
  // Explicit widths and gaps, read when EqualWidthColumns is false.
  std::vector<std::unique_ptr<TgtWordColumn>>& Columns() { return FColumns; }
  const std::vector<std::unique_ptr<TgtWordColumn>>& Columns() const { return FColumns; }
  // Never null: a null value is ignored.
  TgtPageMargins* PageMargin() const { return FPageMargin.get(); }
  void SetPageMargin(std::unique_ptr<TgtPageMargins> value);
  int32_t PageHeight() const { return FPageHeight; }
  void SetPageHeight(int32_t value) { FPageHeight = value; }
  int32_t PageWidth() const { return FPageWidth; }
  void SetPageWidth(int32_t value) { FPageWidth = value; }
  TgtOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TgtOrientation value) { FOrientation = value; }

  // Never null: null values are ignored. The default ones serve every page
  // the first-page and even-page ones do not.
  TgtHeader* FirstPageHeader() const { return FFirstPageHeader.get(); }
  void SetFirstPageHeader(std::unique_ptr<TgtHeader> value);
  TgtHeader* EvenPageHeader() const { return FEvenPageHeader.get(); }
  void SetEvenPageHeader(std::unique_ptr<TgtHeader> value);
  TgtHeader* DefaultPageHeader() const { return FOddPageHeader.get(); }
  void SetDefaultPageHeader(std::unique_ptr<TgtHeader> value);
  TgtFooter* FirstPageFooter() const { return FFirstPageFooter.get(); }
  void SetFirstPageFooter(std::unique_ptr<TgtFooter> value);
  TgtFooter* EvenPageFooter() const { return FEvenPageFooter.get(); }
  void SetEvenPageFooter(std::unique_ptr<TgtFooter> value);
  TgtFooter* DefaultPageFooter() const { return FOddPageFooter.get(); }
  void SetDefaultPageFooter(std::unique_ptr<TgtFooter> value);

  // WordprocessingML's nextPage, oddPage, evenPage, continuous and
  // nextColumn, in the enumeration's order.
  TgtSectionType SectionType() const { return FSectionType; }
  void SetSectionType(TgtSectionType value) { FSectionType = value; }
  // The most text columns a reader gives a section; Word offers 45.
  static constexpr int32_t kMaxColumns = 64;
  // 0 and 1 both mean one column.
  int32_t ColumnsCount() const { return FColumnsCount; }
  void SetColumnsCount(int32_t value) { FColumnsCount = value; }
  // -1 when the source gives none.
  int32_t SpaceBetweenColumns() const { return FSpaceBetweenColumns; }
  void SetSpaceBetweenColumns(int32_t value) { FSpaceBetweenColumns = value; }
  bool EqualWidthColumns() const { return FEqualWidthColumns; }
  void SetEqualWidthColumns(bool value) { FEqualWidthColumns = value; }
  bool IsTitlePage() const { return FIsTitlePage; }
  void SetIsTitlePage(bool value) { FIsTitlePage = value; }
  bool IsEvenOddHeaders() const { return FIsEvenOddHeaders; }
  void SetIsEvenOddHeaders(bool value) { FIsEvenOddHeaders = value; }

 private:
  bool FBiDi = false;
  std::unique_ptr<TgtPageBorder> FPageBorder;
  std::vector<std::unique_ptr<TgtWordColumn>> FColumns;
  std::unique_ptr<TgtPageMargins> FPageMargin;
  int32_t FPageHeight = 1056;
  int32_t FPageWidth = 816;
  TgtOrientation FOrientation = oPortrait;
  std::unique_ptr<TgtHeader> FFirstPageHeader;
  std::unique_ptr<TgtHeader> FEvenPageHeader;
  std::unique_ptr<TgtHeader> FOddPageHeader;
  std::unique_ptr<TgtFooter> FFirstPageFooter;
  std::unique_ptr<TgtFooter> FEvenPageFooter;
  std::unique_ptr<TgtFooter> FOddPageFooter;
  TgtSectionType FSectionType = stNextPage;
  int32_t FColumnsCount = 0;
  int32_t FSpaceBetweenColumns = -1;
  bool FEqualWidthColumns = true;
  bool FIsTitlePage = false;
  bool FIsEvenOddHeaders = false;
};

}  // namespace framework
