#pragma once
// The layout's tags on paragraphs, runs and text items: each hangs on its
// item (which owns it) and refers back to it as its associated item. The
// paragraph tag cuts the paragraph's text into pieces (words, blanks, the
// parts of a number under a decimal tab) and measures them through the
// canvas, cutting a piece wider than the region into pieces that fit; the
// run and text-item tags measure their items. Also the rectangle tests of
// the layout's wrapping.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "docs/framework/classes.h"
#include "docs/framework/word_properties.h"

namespace framework {

class TgtField;
class TgtParagraph;
class TgtPath;
class TgtRun;
class TgtSection;
class TgtTextitem;

// True when a corner of B lies inside A or on its edge. A B that encloses A
// without a corner inside it is not found.
bool RectsIntersect(const gdi::Rect& A, const gdi::Rect& B);
// RectsIntersect of the bounding box of the path's rectangles and ARect.
bool PathIntersectsRect(const TgtPath& APath, const gdi::Rect& ARect);

class TgtparagraphTag : public TgtDocItem {
 public:
  explicit TgtparagraphTag(TgtParagraph* AParentPara);
  // A tag of the same paragraph with this one's flags and field.
  std::unique_ptr<TgtDocItem> Clone() const override;
  // The item part, then the flags, the field and the number alignment.
  static void Assign(const TgtparagraphTag& ASource, TgtparagraphTag& ADest);
  void Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const override;

  // The tagged paragraph: the associated item when it is one.
  TgtParagraph* ParentPara() const;

  // Appends the field to the paragraph (as its parent) and notes that the
  // paragraph holds a field.
  void Add(std::unique_ptr<TgtField> AFeild);
  // Cuts the text items of the paragraph's runs, and of its fields'
  // result runs, into pieces, each with a text-item tag; tab breaks go, and
  // the first piece after one is marked as tabbed. Runs once (ItemsBroken).
  void BreakTextRuns();
  // Cuts one run's text items; answers the tab flag after its last child.
  bool BreakTextRun(bool AHasDecimalTab, TgtRun* ATR, bool ATabEncountered);
  // The pieces of a text: words with their following blank, or (keeping
  // spaces) words and blanks apart; with a decimal tab a "." and the first
  // non-digit after a digit stand alone.
  static std::vector<std::u16string> SplitAsListAndKeep(const std::u16string& AStr, bool AHasDecimalTab,
                                                        bool AKeepSpaces);
  // Measures every run of the paragraph and of its fields' results in the
  // region (each run gets a run tag when it has none), then, with a decimal
  // tab stop, sets the widths that place numbers on their decimal point.
  // Runs once (NeedRecalculation).
  void Measure(const gdi::Rect& ADisplayRgn, TgtBaseCanvas& ACanvas);
  bool Intersects(const gdi::Rect& ARect) const;
  // The list-number run the updater put first, handed to the caller; null
  // when none was added or the paragraph is empty.
  std::unique_ptr<TgtDocItem> RemoveNumberRun();

  bool NeedRecalculation() const { return FNeedRecalculation; }
  void SetNeedRecalculation(bool value) { FNeedRecalculation = value; }
  bool ItemsBroken() const { return FItemsBroken; }
  void SetItemsBroken(bool value) { FItemsBroken = value; }
  bool OverflowedParagraph() const { return FOverflowedParagraph; }
  void SetOverflowedParagraph(bool value) { FOverflowedParagraph = value; }
  bool IsNumParagraph() const { return FIsNumPara; }
  void SetIsNumParagraph(bool value) { FIsNumPara = value; }
  bool IsNumRunAdded() const { return FIsNumAdded; }
  void SetIsNumRunAdded(bool value) { FIsNumAdded = value; }
  bool ContainsField() const { return FContainsField; }
  void SetContainsField(bool value) { FContainsField = value; }
  TgtHAlignment NumberAlignment() const { return FHAlignment; }
  void SetNumberAlignment(TgtHAlignment value) { FHAlignment = value; }
  // Borrowed.
  TgtField* Field() const { return FFeild; }
  void SetField(TgtField* value) { FFeild = value; }

 private:
  void DecimalTabPass();

  bool FNeedRecalculation = true;
  bool FItemsBroken = false;
  bool FContainsSection = false;
  bool FOverflowedParagraph = false;
  bool FIsNumPara = false;
  bool FIsNumAdded = false;
  bool FContainsField = false;
  TgtSection* FSection = nullptr;
  TgtHAlignment FHAlignment = haLeft;
  TgtField* FFeild = nullptr;
};

// The paragraph's layout tag, made on first use.
TgtparagraphTag& ParagraphTag(TgtParagraph& AParagraph);

class TgtTextRunTag : public TgtDocItem {
 public:
  explicit TgtTextRunTag(TgtRun* ATextRun);
  // Not copied: a copied run has no run tag until the layout measures it.
  std::unique_ptr<TgtDocItem> Clone() const override { return nullptr; }

  // The tagged run: the associated item when it is one.
  TgtRun* TextRun() const;
  // Measures the run's text items (each gets a text-item tag when it has
  // none) with the run's final properties; an item wider than the region
  // is replaced by pieces that fit. The run's width grows by every item's
  // width and its height becomes the greatest; neither is reset first.
  void Measure(const gdi::Rect& ADisplayRgn, TgtBaseCanvas& ACanvas);
};

class TgtTextItemTag : public TgtDocItem {
 public:
  explicit TgtTextItemTag(TgtTextitem* ATextItem);
  // A tag of the same text item with its own copies of the lists.
  std::unique_ptr<TgtDocItem> Clone() const override;
  // The item part, copies of the two lists, the decimal widths and the
  // tabbed mark.
  static void Assign(const TgtTextItemTag& ASource, TgtTextItemTag& ADest);
  void Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const override;

  // The tagged text item: the associated item when it is one.
  TgtTextitem* TextItem() const;

  // Sets the item's width and height to its text's extent in the font of
  // the run properties (two thirds the size for superscript and
  // subscript); with Caps the text is put in capitals first and kept as it
  // was in ActualString. Null properties measure in Arial 10, as drawing
  // does.
  void Measure(const gdi::Rect& ADisplayRgn, TgtRunProperties* ARunProperties, TgtBaseCanvas& ACanvas);
  // The item's text cut into new text items (with the run properties and a
  // tag of their own) whose width plus the gap fits the region, every
  // character once and in order; a character wider than the region stands
  // alone. Each piece carries its measured width and height. The item
  // itself is not changed.
  std::vector<std::unique_ptr<TgtTextitem>> BreakTextItemsAsPerWindowSize(const gdi::Rect& ADisplayRgn,
                                                                          TgtRunProperties* ARunProperties,
                                                                          TgtBaseCanvas& ACanvas);
  // A box (0, 0, width + gap, height) per character of the text, measured
  // in the item's run properties' font.
  void MeasureCharBBoxes(TgtBaseCanvas& ACanvas);

  const std::u16string& ActualString() const { return FActualString; }
  bool NeedRecalculation() const { return FNeedRecalculation; }
  bool IsTabbed() const { return FIsTabbed; }
  void SetIsTabbed(bool value) { FIsTabbed = value; }
  // Null until set; owned.
  std::vector<int32_t>* SpaceAfterChar() const { return FSpaceAfterChar.get(); }
  void SetSpaceAfterChar(std::unique_ptr<std::vector<int32_t>> value) { FSpaceAfterChar = std::move(value); }
  std::vector<gdi::Rect>* CharBBoxes() const { return FCharBBoxes.get(); }
  int32_t PixelGapForSuperscriptAndSubscript() const { return FPixelGapForSuperscriptAndSubscript; }
  int32_t TabAccumulatedWidth() const { return FTabAccumulatedWidth; }
  void SetTabAccumulatedWidth(int32_t value) { FTabAccumulatedWidth = value; }
  int32_t Tab_SpaceBeforeDecimal() const { return FTab_SpaceBeforeDecimal; }
  void SetTab_SpaceBeforeDecimal(int32_t value) { FTab_SpaceBeforeDecimal = value; }
  const gdi::Rect& BackupDisplayRgn() const { return FbackupDisplayRgn; }

 private:
  std::u16string FActualString;
  bool FNeedRecalculation = true;
  bool FIsTabbed = false;
  std::unique_ptr<std::vector<int32_t>> FCharSpace;
  std::unique_ptr<std::vector<int32_t>> FSpaceAfterChar;
  int32_t FPixelGapForSuperscriptAndSubscript = 1;
  int32_t FTabAccumulatedWidth = 0;
  std::unique_ptr<TgtRunProperties> FRunProperties;
  std::unique_ptr<std::vector<gdi::Rect>> FCharBBoxes;
  TgtField* FParentField = nullptr;
  gdi::Rect FbackupDisplayRgn{};
  int32_t FTab_SpaceBeforeDecimal = 0;
};

}  // namespace framework
