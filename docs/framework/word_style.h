#pragma once
// The styles of a Word document: a style with its paragraph and run
// formatting, table styles with their table, row and cell parts and their
// conditional regions, the style table with its maps by type, default and
// name, and the updater that merges a style's based-on chain into one
// constructed style.
//
// Choices where the rules leave room: bold, italic, underline and strike
// merge only when the source's explicitly-set flags hold them, and the
// paragraph alignment only when the source's alignment flag is set, so that
// formatting that never mentions them does not clear what a style set. A
// based-on chain that comes back to a style already on it ends there.
// Merges copy what they take (tab stops, cell borders); table borders and
// conditional regions are shared objects.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "docs/framework/word_numbering.h"
#include "docs/framework/word_properties.h"
#include "docs/framework/word_tables.h"

namespace framework {

class TgtDocumentMediator;
class TgtParagraph;
class TgtRun;
class TgtStylePropertyUpdater;

class TgtStyle {
 public:
  TgtStyle() = default;
  explicit TgtStyle(const std::u16string& AStyleID) : FStyleID(AStyleID) {}
  explicit TgtStyle(std::unique_ptr<TgtParagraphProperties> AProperties);
  explicit TgtStyle(std::unique_ptr<TgtRunProperties> AProperties);
  virtual ~TgtStyle();
  TgtStyle(const TgtStyle&) = delete;
  TgtStyle& operator=(const TgtStyle&) = delete;

  // Copies of the properties ASource has, and its based-on, default flag,
  // link, next, id, name and type; not the colours or the constructed style.
  virtual void Assign(const TgtStyle& ASource, TgtStyle& ADest) const;
  virtual std::unique_ptr<TgtStyle> Clone() const;

  const std::u16string& StyleID() const { return FStyleID; }
  void SetStyleID(const std::u16string& value) { FStyleID = value; }
  // Owned; null when the style has none.
  TgtParagraphProperties* ParagraphProperties() const { return FParagraphProperties.get(); }
  void SetParagraphProperties(std::unique_ptr<TgtParagraphProperties> value) {
    FParagraphProperties = std::move(value);
  }
  const std::u16string& Link() const { return FLink; }
  void SetLink(const std::u16string& value) { FLink = value; }
  bool DefaultStyle() const { return FDefaultStyle; }
  void SetDefaultStyle(bool value) { FDefaultStyle = value; }
  const std::u16string& BasedOn() const { return FBasedOn; }
  void SetBasedOn(const std::u16string& value) { FBasedOn = value; }
  const TgtRGBColor& Color() const { return FColor; }
  void SetColor(const TgtRGBColor& value) { FColor = value; }
  // Owned; null when the style has none.
  TgtRunProperties* RunProperties() const { return FRunProperties.get(); }
  void SetRunProperties(std::unique_ptr<TgtRunProperties> value) { FRunProperties = std::move(value); }
  // The style with its based-on chain merged in, built once by the
  // updater; owned.
  TgtStyle* ConstructedStyle() const { return FConstructedStyle.get(); }
  void SetConstructedStyle(std::unique_ptr<TgtStyle> value) { FConstructedStyle = std::move(value); }
  const TgtRGBColor& BackGroundColor() const { return FBackGroundColor; }
  void SetBackGroundColor(const TgtRGBColor& value) { FBackGroundColor = value; }
  const std::u16string& StyleName() const { return FStyleName; }
  void SetStyleName(const std::u16string& value) { FStyleName = value; }
  const std::u16string& Next() const { return FNext; }
  void SetNext(const std::u16string& value) { FNext = value; }
  TgtStyleType StyleType() const { return FStyleType; }
  void SetStyleType(TgtStyleType value) { FStyleType = value; }

 private:
  std::u16string FStyleID;
  std::unique_ptr<TgtParagraphProperties> FParagraphProperties;
  std::u16string FLink;
  bool FDefaultStyle = false;
  std::u16string FBasedOn;
  TgtRGBColor FColor;
  std::unique_ptr<TgtRunProperties> FRunProperties;
  std::unique_ptr<TgtStyle> FConstructedStyle;
  TgtRGBColor FBackGroundColor;
  std::u16string FStyleName;
  std::u16string FNext;
  TgtStyleType FStyleType = stParagraph;
};

// The formatting of one conditional region of a table style; it owns its
// property records.
class TgtConditionalTableStyle {
 public:
  std::unique_ptr<TgtParagraphProperties> ParagraphProperties;
  std::unique_ptr<TgtTableRowProperties> TableRowProperties;
  std::unique_ptr<TgtRunProperties> RunProperties;
  std::unique_ptr<TgtTableCellProperties> TableCellProperties;
  std::unique_ptr<TgtTableProperties> TableProperties;
};

using TgtConditionalStyles = std::map<TgtTableRegions, std::shared_ptr<TgtConditionalTableStyle>>;

class TgtTableStyle : public TgtStyle {
 public:
  explicit TgtTableStyle(const std::u16string& AStyleID);

  // The style's part, then copies of the table, row and cell properties
  // ASource has; the conditional regions are not copied.
  void Assign(const TgtStyle& ASource, TgtStyle& ADest) const override;
  std::unique_ptr<TgtStyle> Clone() const override;

  TgtConditionalStyles& ConditionalStyles() { return FConditionalStyles; }
  const TgtConditionalStyles& ConditionalStyles() const { return FConditionalStyles; }
  // Owned; null when the style has none.
  TgtTableCellProperties* TableCellProperties() const { return FTableCellProperties.get(); }
  void SetTableCellProperties(std::unique_ptr<TgtTableCellProperties> value) {
    FTableCellProperties = std::move(value);
  }
  TgtTableRowProperties* TableRowProperties() const { return FTableRowProperties.get(); }
  void SetTableRowProperties(std::unique_ptr<TgtTableRowProperties> value) { FTableRowProperties = std::move(value); }
  TgtTableProperties* TableProperties() const { return FTableProperties.get(); }
  void SetTableProperties(std::unique_ptr<TgtTableProperties> value) { FTableProperties = std::move(value); }

 private:
  TgtConditionalStyles FConditionalStyles;
  std::unique_ptr<TgtTableCellProperties> FTableCellProperties;
  std::unique_ptr<TgtTableRowProperties> FTableRowProperties;
  std::unique_ptr<TgtTableProperties> FTableProperties;
};

// Styles by id (exact match); the table owns them.
class TgtStyles {
 public:
  TgtStyles() = default;
  virtual ~TgtStyles();
  TgtStyles(const TgtStyles&) = delete;
  TgtStyles& operator=(const TgtStyles&) = delete;

  const std::map<std::u16string, std::unique_ptr<TgtStyle>>& Styles() const { return FStyles; }
  int32_t Count() const { return static_cast<int32_t>(FStyles.size()); }
  // Takes the style, or hands it back when it is null or its id is
  // present already (the first style of an id stays): the caller then
  // still owns it.
  virtual std::unique_ptr<TgtStyle> Add(std::unique_ptr<TgtStyle> AStyle);
  // Takes the style out and hands it over; an absent id raises
  // rtl::ListError "Item not found" and changes nothing.
  virtual std::unique_ptr<TgtStyle> Remove(const std::u16string& AStyleID);
  // Puts AStyle under AStyleID (a null style leaves the id out) and hands
  // over the style that was there, or nullptr.
  virtual std::unique_ptr<TgtStyle> Update(const std::u16string& AStyleID, std::unique_ptr<TgtStyle> AStyle);
  // The style under AStyleID, or nullptr.
  TgtStyle* Find(const std::u16string& AStyleID) const;
  // Every style, borrowed, in id order.
  std::vector<TgtStyle*> GetEnumerator() const;

 protected:
  std::map<std::u16string, std::unique_ptr<TgtStyle>> FStyles;
};

// The style table of a document: the styles, their maps by type, the
// default style of each type, names to ids, the document defaults and the
// property updater. Linked styles sit in the style map only.
class TgtWordStyles : public TgtStyles {
 public:
  TgtWordStyles();
  ~TgtWordStyles() override;

  // The style map first; a style it takes is then entered by name (when
  // its name is new), by type (when its id is new there) and as its type's
  // default (when it is a default and its type has none).
  std::unique_ptr<TgtStyle> Add(std::unique_ptr<TgtStyle> AStyle) override;
  // Out of every map; nullptr for an absent id.
  std::unique_ptr<TgtStyle> Remove(const std::u16string& AStyleID) override;
  // As the style map's; the replaced style leaves the type and default
  // maps too, and a given style enters its type map and, as a default,
  // its type's default.
  std::unique_ptr<TgtStyle> Update(const std::u16string& AStyleID, std::unique_ptr<TgtStyle> AStyle) override;
  bool StyleExists(const std::u16string& AStyleID) const;
  // Empties the style, type and default maps and hands the styles over;
  // the name map and the document defaults stay.
  std::vector<std::unique_ptr<TgtStyle>> ClearAllStyles();
  // An independent table: a copy of every style, the maps rebuilt over the
  // copies, copies of the document defaults and an updater of its own.
  std::unique_ptr<TgtWordStyles> Clone() const;

  const std::map<std::u16string, TgtStyle*>& ParagraphStyles() const { return FParagraphStyles; }
  const std::map<std::u16string, TgtStyle*>& CharStyles() const { return FCharStyles; }
  const std::map<std::u16string, TgtStyle*>& NumrStyles() const { return FNumStyles; }
  const std::map<std::u16string, TgtStyle*>& TableStyles() const { return FTableStyles; }
  const std::map<TgtStyleType, TgtStyle*>& DefaultStyles() const { return FDefaultStyles; }
  const std::map<std::u16string, std::u16string>& StyleNameToIDMapper() const { return FNameToID; }
  // Owned; null until a reader sets them.
  TgtParagraphProperties* DocDefaultParagraphProperty() const { return FDocDefaultParagraphProp.get(); }
  void SetDocDefaultParagraphProperty(std::unique_ptr<TgtParagraphProperties> value) {
    FDocDefaultParagraphProp = std::move(value);
  }
  TgtRunProperties* DocDefaultRunProperty() const { return FdocDefaultRunProp.get(); }
  void SetDocDefaultRunProperty(std::unique_ptr<TgtRunProperties> value) { FdocDefaultRunProp = std::move(value); }
  TgtStylePropertyUpdater& StylePropertyUpdater() const { return *FstylesPropertyUpdater; }

 private:
  std::map<std::u16string, TgtStyle*>* TypeMap(TgtStyleType AType);
  // Takes the style out of its type map and the default map.
  void Unmap(const TgtStyle& AStyle);
  std::map<std::u16string, TgtStyle*> FParagraphStyles;
  std::map<std::u16string, TgtStyle*> FCharStyles;
  std::map<std::u16string, TgtStyle*> FNumStyles;
  std::map<std::u16string, TgtStyle*> FTableStyles;
  std::map<TgtStyleType, TgtStyle*> FDefaultStyles;
  std::map<std::u16string, std::u16string> FNameToID;
  std::unique_ptr<TgtParagraphProperties> FDocDefaultParagraphProp;
  std::unique_ptr<TgtRunProperties> FdocDefaultRunProp;
  std::unique_ptr<TgtStylePropertyUpdater> FstylesPropertyUpdater;
};

// Merges styles: a style's based-on chain into its constructed style, and
// the set values of one property record onto another. Merges change only
// their first argument and do nothing when either is null.
class TgtStylePropertyUpdater {
 public:
  explicit TgtStylePropertyUpdater(TgtWordStyles* AWordStyles);
  ~TgtStylePropertyUpdater();

  // The constructed style of a paragraph or character style (found by name
  // when the id is empty), built on first need; nullptr for an unknown one.
  TgtStyle* ConstructStyles(const std::u16string& AStyleID, const std::u16string& AStyleName);
  // The constructed table style; nullptr for an empty id, and
  // rtl::ListError "Item not found" for an id not in the table.
  TgtTableStyle* ConstructTableStyle(const std::u16string& AStyleID);
  // Merges the chain of AStyle, root first, into AConstructed.
  void UpdateStyles(TgtStyle* AConstructed, const TgtStyle* AStyle);
  void CopyStyleProp(TgtStyle* ATarget, const TgtStyle* ASource);

  void UpdateParaProp(TgtParagraphProperties* ATarget, const TgtParagraphProperties* ASource);
  void UpdateRunProp(TgtRunProperties* ATarget, const TgtRunProperties* ASource);
  void UpdateTableProp(TgtTableProperties* ATarget, const TgtTableProperties* ASource);
  void UpdateTableRowProp(TgtTableRowProperties* ATarget, const TgtTableRowProperties* ASource);
  void UpdateTableCellProp(TgtTableCellProperties* ATarget, const TgtTableCellProperties* ASource);
  void UpdateTableStyle(TgtTableStyle* ATarget, const TgtTableStyle* ASource);

  // Resolves one paragraph in place: its final paragraph properties, the
  // final properties and font of each run (field results included) and,
  // for a list paragraph, a label run put first. Cell, row and table are
  // null outside a table. Run once per paragraph in reading order: list
  // numbers count on from the paragraphs resolved before. Resolving again
  // replaces the label run. Failures are swallowed; the paragraph keeps
  // what was set before.
  void ApplyStyleHierarchy(TgtParagraph* AParagraph, TgtDocumentMediator& AMediator, TgtTableCell* ACell,
                           TgtTableRow* ARow, TgtTable* ATable);
  // The run's new final properties (owned by the run; those replaced are
  // freed, and the run's text items that drew with them are moved on), with
  // a font from the mediator's pool; null for no run.
  TgtRunProperties* ApplyPropertiesToRun(TgtDocumentMediator& AMediator, const TgtParagraphProperties* AParaProps,
                                         TgtRun* ARun);
  // Merges one conditional region of the table style into the paragraph
  // properties (and its run properties) and, while the cell is unresolved,
  // into the cell properties under construction; true when it applied.
  bool UpdateParaPropFromTable(TgtTableRegions ARegion, TgtParagraphProperties* AParaProps,
                               const TgtTableStyle* ATableStyle, TgtTableCellProperties* ACellProps,
                               const TgtTableCell* ACell, const TgtTableRowProperties* ARowProps,
                               const TgtTable* ATable);
  // The level ALevel of the definition, else of its abstract definition,
  // else through the abstract definition's linked numbering style; null
  // when none is found or the links come back to a definition already seen.
  static TgtNumberLevel* GetNumberLevel(const TgtNumber* ADefinition, int32_t ALevel,
                                        const TgtDocumentMediator& AMediator);
  // The label pattern of a level text: each "%" + digits naming a level
  // above ALevel becomes that level's current number in decimal, the one
  // naming ALevel becomes the slot "%s", others go; every other "%" is
  // doubled so that it stays text. FillLabel puts the number into it.
  std::u16string GetPlaceHolderText(const std::u16string& ALevelText, int32_t ANumId,
                                    const TgtDocumentMediator& AMediator, const TgtNumber* ADefinition,
                                    int32_t ALevel);
  // The pattern with ANumber in its slots and "%%" read as "%".
  static std::u16string FillLabel(const std::u16string& APattern, const std::u16string& ANumber);
  // ANumber written as the format says; empty for a number the format
  // cannot write (letters and Roman numerals stop at 32767).
  static std::u16string FormatListNumber(TgtNumFmt AFormat, int32_t ANumber);

  TgtNumberStateManager& StateManager() { return FStateManager; }

 private:
  void UpdateChain(TgtStyle* AConstructed, const TgtStyle* AStyle, std::set<const TgtStyle*>& AVisited);
  struct ListRef;
  void ApplyTableStyle(TgtParagraphProperties& P, TgtTableCell* ACell, TgtTableRow* ARow, TgtTable& ATable);
  ListRef FindList(const TgtParagraphProperties* ADirect, const TgtDocumentMediator& AMediator) const;
  std::unique_ptr<TgtParagraphProperties> AddLabel(TgtParagraph& AParagraph, TgtDocumentMediator& AMediator,
                                                   const TgtParagraphProperties& P, int32_t ANumId,
                                                   int32_t ALevel);
  TgtWordStyles* FWordStyles;
  TgtNumberStateManager FStateManager;
};

}  // namespace framework
