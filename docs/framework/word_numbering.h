#pragma once
// List numbering of the Word model: the levels of a numbering definition,
// the abstract and concrete definitions that hold them, and the running
// counters the style property updater keeps while it numbers paragraphs.
//
// Levels are shared: a cloned definition refers to the same level objects
// as its source, so a definition holds them by shared ownership and the
// last holder frees them. A level owns its paragraph and run properties.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "docs/framework/word_properties.h"

namespace framework {

class TgtDocumentMediator;
class TgtStyle;

class TgtNumberLevel {
 public:
  TgtNumberLevel();
  ~TgtNumberLevel();
  TgtNumberLevel(const TgtNumberLevel&) = delete;
  TgtNumberLevel& operator=(const TgtNumberLevel&) = delete;

  // Copies of the properties and every setting but the linked style id.
  std::unique_ptr<TgtNumberLevel> Clone() const;

  // The list item's indents; owned, null when the level has none.
  TgtParagraphProperties* ParagraphProperties() const { return FParagraphProperties.get(); }
  void SetParagraphProperties(std::unique_ptr<TgtParagraphProperties> value) {
    FParagraphProperties = std::move(value);
  }
  TgtNumFmt NumberFormat() const { return FNumberFormat; }
  void SetNumberFormat(TgtNumFmt value) { FNumberFormat = value; }
  // The paragraph style linked to the level.
  const std::u16string& StyleID() const { return FStyleID; }
  void SetStyleID(const std::u16string& value) { FStyleID = value; }
  int32_t StartValue() const { return FStartValue; }
  void SetStartValue(int32_t value) { FStartValue = value; }
  // The number text's formatting; owned, null when the level has none.
  TgtRunProperties* RunProperties() const { return FRunProperties.get(); }
  void SetRunProperties(std::unique_ptr<TgtRunProperties> value) { FRunProperties = std::move(value); }
  TgtHAlignment HAlignment() const { return FHAlignment; }
  void SetHAlignment(TgtHAlignment value) { FHAlignment = value; }
  // 0 to 8.
  int32_t LevelValue() const { return FLevelValue; }
  void SetLevelValue(int32_t value) { FLevelValue = value; }
  // As the source gives it; a bullet level's is the bullet itself.
  const std::u16string& LevelText() const { return FLevelText; }
  void SetLevelText(const std::u16string& value) { FLevelText = value; }
  // The pattern the number text goes into.
  const std::u16string& LevelPlaceHolder() const { return FLevelPlaceHolder; }
  void SetLevelPlaceHolder(const std::u16string& value) { FLevelPlaceHolder = value; }

 private:
  std::unique_ptr<TgtParagraphProperties> FParagraphProperties;
  TgtNumFmt FNumberFormat = nfBullet;
  std::u16string FStyleID;
  int32_t FStartValue = 1;
  std::unique_ptr<TgtRunProperties> FRunProperties;
  TgtHAlignment FHAlignment = haLeft;
  int32_t FLevelValue = 0;
  std::u16string FLevelText;
  std::u16string FLevelPlaceHolder = u"{0}";
};

// A numbering definition: an abstract one carries the levels, a concrete
// one (the id paragraphs refer to) names its abstract definition in
// DependentID and holds only the levels it overrides.
class TgtNumber {
 public:
  explicit TgtNumber(int32_t ANumberId);
  ~TgtNumber();
  TgtNumber(const TgtNumber&) = delete;
  TgtNumber& operator=(const TgtNumber&) = delete;

  const std::map<int32_t, std::shared_ptr<TgtNumberLevel>>& NumberingLevels() const { return FNumberingLevels; }
  // Enters the level under ALevel; a number already present keeps its
  // level, and a null level is ignored.
  void AddNumberingLevel(int32_t ALevel, std::shared_ptr<TgtNumberLevel> ANumLevel);
  // nullptr when absent.
  TgtNumberLevel* GetNumberingLevel(int32_t ALevel) const;
  // Takes the level out and hands it over; null when absent.
  std::shared_ptr<TgtNumberLevel> RemoveNumberLevel(int32_t ALevel);
  // A definition of the same id and kind that shares this one's levels,
  // linked to the style of the same id in AMediator's style table (none
  // when the table lacks it).
  std::unique_ptr<TgtNumber> Clone(const TgtDocumentMediator& AMediator) const;

  TgtNumDefType NumberDefinitionType() const { return FNumberDefinitionType; }
  void SetNumberDefinitionType(TgtNumDefType value) { FNumberDefinitionType = value; }
  int32_t NumberID() const { return FNumberID; }
  // -1 for none.
  int32_t DependentID() const { return FDependentID; }
  void SetDependentID(int32_t value) { FDependentID = value; }
  TgtNumType NumberType() const { return FNumberType; }
  void SetNumberType(TgtNumType value) { FNumberType = value; }
  // Borrowed from the style table.
  TgtStyle* LinkedStyle() const { return FLinkedStyle; }
  void SetLinkedStyle(TgtStyle* value) { FLinkedStyle = value; }

 private:
  std::map<int32_t, std::shared_ptr<TgtNumberLevel>> FNumberingLevels;
  TgtNumDefType FNumberDefinitionType = ndtHybridMultilevel;
  int32_t FNumberID;
  int32_t FDependentID = -1;
  TgtNumType FNumberType = ntAbstract;
  TgtStyle* FLinkedStyle = nullptr;
};

// A counter of one level of one list: the last number given and the
// level's start value.
class TgtLevelInfo {
 public:
  explicit TgtLevelInfo(int32_t AStartVal) : CurrentVal(AStartVal), StartVal(AStartVal) {}
  int32_t CurrentVal;
  int32_t StartVal;
};

// The counters of every (numbering id, level) met so far. A counter's key
// is the id in decimal followed by the level in decimal ("120" for id 12,
// level 0); levels are single digits, so keys of different pairs differ.
class TgtNumberStateManager {
 public:
  int32_t PrevNumberLevel() const { return FPrevNumberLevel; }
  void SetPrevNumberLevel(int32_t value) { FPrevNumberLevel = value; }
  int32_t PrevNumberId() const { return FPrevNumberId; }
  void SetPrevNumberId(int32_t value) { FPrevNumberId = value; }
  const std::map<std::u16string, TgtLevelInfo>& NumberState() const { return FNumberState; }

  bool LevelAlreadyExists(int32_t ANumID, int32_t ALevelNumber) const;
  // -1 when there is no counter.
  int32_t GetLevelCurrentVal(int32_t ANumID, int32_t ALevelNumber) const;
  int32_t GetLevelStartVal(int32_t ANumID, int32_t ALevelNumber) const;
  // Changes an existing counter only.
  void UpdateLevelCurrentVal(int32_t ANumID, int32_t ALevelNumber, int32_t ACurrentVal);
  // Changes an existing counter, or makes one of AStartVal and ACurrentVal.
  void UpdateLevelCurrentVal(int32_t ANumID, int32_t ALevelNumber, int32_t AStartVal, int32_t ACurrentVal);
  void ResetNumberStates() { FNumberState.clear(); }

 private:
  const TgtLevelInfo* Find(int32_t ANumID, int32_t ALevelNumber) const;
  int32_t FPrevNumberLevel = 0;
  int32_t FPrevNumberId = 0;
  std::map<std::u16string, TgtLevelInfo> FNumberState;
};

}  // namespace framework
