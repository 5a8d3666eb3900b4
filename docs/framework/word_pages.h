#pragma once
// The pages the Word layout produces: the page with its laid-out items in
// drawing order, the text lines those items sit on, columns, and the
// records of a page's text.
//
// One owner for laid-out items: the page keeps them in its store (OwnItem),
// and the page's lists, its text lines and columns only refer to them. An
// item listed in several places is therefore freed once, with the page.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "docs/framework/classes.h"

namespace framework {

class TgtTextitem;

// A rectangle of real numbers.
class TgTRectF {
 public:
  TgTRectF() = default;
  TgTRectF(double AX, double AY, double AWidth, double AHeight) : FX(AX), FY(AY), FHeight(AHeight), FWidth(AWidth) {}

  double X() const { return FX; }
  void SetX(double value) { FX = value; }
  double Y() const { return FY; }
  void SetY(double value) { FY = value; }
  double Height() const { return FHeight; }
  void SetHeight(double value) { FHeight = value; }
  double Width() const { return FWidth; }
  void SetWidth(double value) { FWidth = value; }
  double Left() const { return FX; }
  double Top() const { return FY; }
  double Right() const { return FX + FWidth; }
  double Bottom() const { return FY + FHeight; }

 private:
  double FX = 0;
  double FY = 0;
  double FHeight = 0;
  double FWidth = 0;
};

// The text the layout placed on a page, header or footer, in reading
// order, with the rectangle of each piece. The text items are borrowed.
class TgtRawPageTextItems {
 public:
  std::vector<gdi::Rect>& BoundingRects() { return FBoundingRects; }
  std::u16string& TextBuilder() { return FTextBuilder; }
  const std::vector<int32_t>& ParaIndicies() const { return FParas; }
  std::vector<int32_t>& IndexInTextItem() { return FIndexInTextItem; }
  std::vector<TgtTextitem*>& Items() { return FItems; }
  const std::u16string& Text() const { return FText; }
  void SetText(const std::u16string& value) { FText = value; }

  // Appends the source's collected text, rectangles and items; a source
  // with a text of its own replaces this one's. Piece positions and
  // paragraph indices stay this collector's.
  void Insert(const TgtRawPageTextItems& ASource);

 private:
  std::vector<gdi::Rect> FBoundingRects;
  std::u16string FTextBuilder;
  std::vector<int32_t> FIndexInTextItem;
  std::vector<int32_t> FParas;
  std::vector<TgtTextitem*> FItems;
  std::u16string FText;
};

// A page's text as one record. Nothing in the layout fills it.
class TgtPageText {
 public:
  std::vector<gdi::Rect>& BoundingRects() { return FtextItems; }
  int32_t PageNumber() const { return FPageNumber; }
  void SetPageNumber(int32_t value) { FPageNumber = value; }
  const std::u16string& Text() const { return FText; }
  void SetText(const std::u16string& value) { FText = value; }

 private:
  std::vector<gdi::Rect> FtextItems;
  int32_t FPageNumber = 0;
  std::u16string FText;
};

// A composite whose children are borrowed from the page's store: the
// inherited owning list stays empty, and these calls hide its own.
class TgtLaidOutComposite : public TgtCompositeDocItem {
 public:
  // Each child, in order.
  void Draw(TgtBaseCanvas& ACanvas) override;

  const std::vector<TgtDocItem*>& Items() const { return FChildren; }
  int32_t Count() const { return static_cast<int32_t>(FChildren.size()); }
  // nullptr outside 0..Count() - 1.
  TgtDocItem* GetItem(int32_t AIndex) const;
  // Appends without setting the child's parent; a null item is ignored.
  void Add(TgtDocItem* AItem);
  // Moves every child (and, when asked, the composite itself).
  void ShiftElementsByOffset(int32_t AxOffset, int32_t AyOffset, bool AIncludeCurrent);

 protected:
  std::vector<TgtDocItem*> FChildren;
  // Items this composite made itself (copies, markers): it owns these.
  std::vector<std::unique_ptr<TgtDocItem>> FMade;
  TgtDocItem* Make(std::unique_ptr<TgtDocItem> AItem);
};

// One laid-out line of a paragraph: its text items and inline pictures and
// the line's metrics. The layout places every item at the line's top, then
// moves it onto the baseline and, in justified paragraphs, spreads the free
// width over the blanks.
class TgtTextLine : public TgtLaidOutComposite {
 public:
  TgtTextLine() = default;

  // A line of copies of the children, which the copy owns, and the same
  // metrics.
  std::unique_ptr<TgtDocItem> Clone() const override;
  // Replaces ADest's children with copies of ASource's and copies the
  // metrics (those that only rise, through their setters) and page number.
  void Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const override;

  // These only ever raise the value; the line height also raises the
  // item's Height.
  int32_t LineHeight() const { return FLineHeight; }
  void SetLineHeight(int32_t value);
  int32_t LineDescent() const { return FLineDescent; }
  void SetLineDescent(int32_t value);
  int32_t LineAscent() const { return FLineAscent; }
  void SetLineAscent(int32_t value);
  int32_t TextHeight() const { return FTextHeight; }
  void SetTextHeight(int32_t value);
  int32_t LineSpace() const { return FLineSpace; }
  void SetLineSpace(int32_t value) { FLineSpace = value; }
  int32_t ActualLineHeight() const { return FActualLineHeight; }
  void SetActualLineHeight(int32_t value) { FActualLineHeight = value; }
  TgtSpacingRule SpacingRule() const { return FSpacingRule; }
  void SetSpacingRule(TgtSpacingRule value) { FSpacingRule = value; }
  int32_t TabCounter() const { return FTabCounter; }
  void SetTabCounter(int32_t value) { FTabCounter = value; }
  int32_t ColorReference() const { return FColorReference; }
  void SetColorReference(int32_t value) { FColorReference = value; }
  int32_t Fontreference() const { return FFontreference; }
  void SetFontreference(int32_t value) { FFontreference = value; }

  // Sets every text item on the line's baseline for its spacing rule and
  // script, and drops shorter pictures so their bottoms meet the line's
  // height (AEndY follows the lowest of their tops). An exact-spaced line
  // more than 10 pixels shorter than its text is bracketed by a clip of its
  // actual height at AEndY.
  void MoveToBaseLine(int32_t& AEndY);
  // Spreads AShiftX pixels over the blanks: each item moves right by what
  // the blanks before it took; the last (AShiftX mod blanks) blanks take
  // a pixel more.
  void JustifyTextLine(int32_t AShiftX);
  // These move text items and pictures only; clip markers and lines stay.
  void ShiftTextItems(int32_t AOffsetX, int32_t AOffsetY);
  void ShiftTextItemsHorizontally(int32_t AShiftX);
  // Tops to AyOffset, heights kept.
  void ShiftYPosTo(int32_t AyOffset);

  // Steps of the layout that have nothing to do here.
  void HandleUnderlinedText() {}
  void TrimSpaces() {}
  void GetUnderlinePosAndThickness(TgtTextitem*) {}
  void ApplySuperscriptSubscript() {}
  void MoveTextItems(int32_t, int32_t) {}

 private:
  int32_t FLineHeight = 0;
  int32_t FLineDescent = 0;
  int32_t FLineSpace = 0;
  int32_t FLineWidth = 0;
  int32_t FLineAscent = 0;
  int32_t FActualLineHeight = 0;
  int32_t FTextHeight = 0;
  TgtSpacingRule FSpacingRule = srAuto;
  int32_t FTabCounter = 0;
  bool FUnderlinedTexthandled = false;
  int32_t FColorReference = 0;
  int32_t FFontreference = 0;
};

// A column of laid-out items; it draws them in order.
class TgtColumn : public TgtLaidOutComposite {};

// A laid-out page of a Word document. Its size is in pixels, as given.
class TgtWordPage : public TgtPage {
 public:
  TgtWordPage();
  TgtWordPage(int32_t AWidth, int32_t AHeight);
  // The margins are not kept: the layout has placed the items already.
  TgtWordPage(int32_t AWidth, int32_t AHeight, int32_t ALeftMargin, int32_t ATopMargin, int32_t ARightMargin,
              int32_t ABottomMargin);
  ~TgtWordPage() override;

  // Takes the item into the store and appends it to PageElements; true.
  bool Add(std::unique_ptr<TgtDocItem> AItem) override;
  // PageElements.
  std::vector<TgtDocItem*> GetPageElements() override;
  TgtPageSize GetPageSize() override;

  // Keeps the item until the page goes; lines, columns and the lists then
  // refer to it. A null item gives nullptr.
  TgtDocItem* OwnItem(std::unique_ptr<TgtDocItem> AItem);
  template <class T>
  T* Own(std::unique_ptr<T> AItem) {
    T* raw = AItem.get();
    OwnItem(std::move(AItem));
    return raw;
  }

  // The laid-out items in drawing order.
  std::vector<TgtDocItem*>& PageElements() { return FpageElements; }
  // The block elements the page was laid out from; borrowed.
  const std::vector<TgtDocItem*>& PageRawElements() const { return FpageParagraphs; }
  void SetRawElements(const std::vector<TgtDocItem*>& AElements);
  TgtRawPageTextItems& WordPageSearchItems() { return *FrawSearchItems; }

  // No one calls these; they do nothing.
  void Draw(TgtBaseCanvas&, bool) {}
  using TgtDocItem::Draw;
  TgtPageText* GetSearchItems() { return nullptr; }

 private:
  std::vector<std::unique_ptr<TgtDocItem>> FStore;
  std::vector<TgtDocItem*> FpageParagraphs;
  std::vector<TgtDocItem*> FpageElements;
  std::unique_ptr<TgtRawPageTextItems> FrawSearchItems;
  std::unique_ptr<TgtPageText> FpageSearchItems;
  TgtPageSize FPageSize;
};

}  // namespace framework
