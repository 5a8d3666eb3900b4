#pragma once
// The content items of the Word model: paragraphs of runs, pictures and
// text boxes, runs of text items and breaks. Each item copies as its own
// class with its own rules, also when reached as a plain item (a header's
// elements are copied for every page).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "docs/framework/classes.h"
#include "docs/framework/word_graphics.h"
#include "docs/framework/word_properties.h"

namespace framework {

class TgtSection;

class TgtParagraph : public TgtCompositeDocItem {
 public:
  TgtParagraph();
  ~TgtParagraph() override;

  // The item's own drawing, then every child in order.
  void Draw(TgtBaseCanvas& ACanvas) override;
  std::unique_ptr<TgtDocItem> Clone() const override;
  // The composite part, the section flag, copies of the final and direct
  // properties and of the tag (which then refers to the destination), and
  // the page number. The section is not copied.
  void Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const override;

  // A run holding text boxes is taken apart so that each box becomes a
  // child of the paragraph, the rest going into new runs of default
  // properties between them; its text items go on drawing with the old
  // run's properties, which the paragraph keeps for as long as it lives. A
  // paragraph gives its children (and what it kept), not itself; anything
  // else is appended. A null item is ignored.
  void Add(std::unique_ptr<TgtDocItem> AItem);
  // Appends the run as it is.
  void AddTextRun(std::unique_ptr<TgtDocItem> ARun);

  // Effective properties, computed by the style property updater; null
  // until then. Owned.
  TgtParagraphProperties* FinalParagraphProperties() const { return FFinalParagraphProperties.get(); }
  void SetFinalParagraphProperties(std::unique_ptr<TgtParagraphProperties> value) {
    FFinalParagraphProperties = std::move(value);
  }
  // Direct properties; present from creation. Owned.
  TgtParagraphProperties* ParagraphProperties() const { return FParagraphProperties.get(); }
  void SetParagraphProperties(std::unique_ptr<TgtParagraphProperties> value) {
    FParagraphProperties = std::move(value);
  }
  bool ContainsSection() const { return FContainsSection; }
  void SetContainsSection(bool value) { FContainsSection = value; }
  // Borrowed. Setting a section also marks the paragraph as holding one.
  TgtSection* Section() const { return FSection; }
  void SetSection(TgtSection* value);

 private:
  std::unique_ptr<TgtParagraphProperties> FFinalParagraphProperties;
  std::unique_ptr<TgtParagraphProperties> FParagraphProperties;
  bool FContainsSection = false;
  TgtSection* FSection = nullptr;
  // Properties of runs taken apart by Add: their text items still refer
  // to them.
  std::vector<std::unique_ptr<TgtRunProperties>> FKeptRunProperties;
};

class TgtRun : public TgtCompositeDocItem {
 public:
  TgtRun();
  ~TgtRun() override;

  // Every child in order; a run draws nothing of its own.
  void Draw(TgtBaseCanvas& ACanvas) override;
  std::unique_ptr<TgtDocItem> Clone() const override;
  // The composite part, the baseline offset, the text-box flag, the page
  // number, copies of the final and direct properties and of the tag
  // (which then refers to the destination).
  void Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const override;

  // A text box marks the run as holding one. A null item is ignored.
  void Add(std::unique_ptr<TgtDocItem> AItem);

  // Direct properties; present from creation. Owned: setting others frees
  // them, so text items drawing with them must be given others.
  TgtRunProperties* RunProperties() const { return FRunProperties.get(); }
  void SetRunProperties(std::unique_ptr<TgtRunProperties> value);
  // The computed properties once the updater has set them, the direct ones
  // before. Null gives the direct ones back.
  TgtRunProperties* FinalRunProperties() const {
    return FFinalRunProperties ? FFinalRunProperties.get() : FRunProperties.get();
  }
  void SetFinalRunProperties(std::unique_ptr<TgtRunProperties> value) { FFinalRunProperties = std::move(value); }
  int32_t baseLineOffset() const { return FbaseLineOffset; }
  void SetbaseLineOffset(int32_t value) { FbaseLineOffset = value; }
  bool ContainsTextBox() const { return FContainsTextBox; }

 private:
  friend class TgtParagraph;
  std::unique_ptr<TgtRunProperties> FRunProperties;
  int32_t FbaseLineOffset = 0;
  bool FContainsTextBox = false;
  std::unique_ptr<TgtRunProperties> FFinalRunProperties;
};

class TgtTextitem : public TgtDocItem {
 public:
  TgtTextitem() = default;
  // The run properties are borrowed, not copied.
  TgtTextitem(const std::u16string& AString, TgtRunProperties* ARunProperties);
  ~TgtTextitem() override;

  // The text at the item's corner in the run properties' font and colour,
  // on the highlight colour when one is set; see the definition.
  void Draw(TgtBaseCanvas& ACanvas) override;
  std::unique_ptr<TgtDocItem> Clone() const override;
  // The item part, the text and its flags, the page number, and copies of
  // the run properties, the tag (which then refers to the destination) and
  // the underline. The copy owns its run properties.
  void Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const override;

  const std::u16string& Text() const { return FText; }
  void SetText(const std::u16string& value) { FText = value; }
  const std::u16string& ActualString() const { return FActualString; }
  void SetActualString(const std::u16string& value) { FActualString = value; }
  bool NeedRecalculation() const { return FNeedRecalculation; }
  void SetNeedRecalculation(bool value) { FNeedRecalculation = value; }
  bool DrawUnderlineAsALine() const { return FDrawUnderlineAsALine; }
  void SetDrawUnderlineAsALine(bool value) { FDrawUnderlineAsALine = value; }
  bool PreserveSpaces() const { return FPreserveSpaces; }
  void SetPreserveSpaces(bool value) { FPreserveSpaces = value; }
  int32_t PixelGapForSuperscriptAndSubscript() const { return FPixelGapForSuperscriptAndSubscript; }
  void SetPixelGapForSuperscriptAndSubscript(int32_t value) { FPixelGapForSuperscriptAndSubscript = value; }
  int32_t baseLineOffset() const { return FbaseLineOffset; }
  void SetbaseLineOffset(int32_t value) { FbaseLineOffset = value; }
  // Usually the run's final properties, borrowed; a copied item owns its
  // own. Setting other properties lets go of an owned copy.
  TgtRunProperties* RunProperties() const { return FRunProperties; }
  void SetRunProperties(TgtRunProperties* value);
  // Properties the item owns from now on (a copy's, or a piece's of such a
  // copy); those it had are let go of.
  void SetOwnedRunProperties(std::unique_ptr<TgtRunProperties> value);
  bool OwnsRunProperties() const { return FOwnedRunProperties && FOwnedRunProperties.get() == FRunProperties; }
  // The underline drawn as a line, owned; null when there is none.
  TgtLine* Underline() const { return Fline.get(); }
  void SetUnderline(std::unique_ptr<TgtLine> value) { Fline = std::move(value); }

 private:
  std::u16string FText;
  std::u16string FActualString;
  bool FNeedRecalculation = true;
  bool FDrawUnderlineAsALine = false;
  bool FPreserveSpaces = false;
  int32_t FPixelGapForSuperscriptAndSubscript = 1;
  int32_t FbaseLineOffset = 0;
  TgtRunProperties* FRunProperties = nullptr;
  std::unique_ptr<TgtRunProperties> FOwnedRunProperties;
  std::unique_ptr<TgtLine> Fline;
};

class TgtBreak : public TgtDocItem {
 public:
  explicit TgtBreak(TgtBreakType ABreakType = btNone) : FBreakType(ABreakType) {}

  std::unique_ptr<TgtDocItem> Clone() const override;
  // The item part, the type and the applied flag.
  void Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const override;

  TgtBreakType BreakType() const { return FBreakType; }
  void SetBreakType(TgtBreakType value) { FBreakType = value; }
  // Set by the layout once the break has taken effect.
  bool BreakApplied() const { return FBreakApplied; }
  void SetBreakApplied(bool value) { FBreakApplied = value; }

 private:
  TgtBreakType FBreakType;
  bool FBreakApplied = false;
};

}  // namespace framework
