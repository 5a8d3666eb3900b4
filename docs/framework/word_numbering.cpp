#include "docs/framework/word_numbering.h"

#include <string>

#include "docs/framework/word_mediator.h"

namespace framework {

TgtNumberLevel::TgtNumberLevel() = default;
TgtNumberLevel::~TgtNumberLevel() = default;

std::unique_ptr<TgtNumberLevel> TgtNumberLevel::Clone() const {
  auto copy = std::make_unique<TgtNumberLevel>();
  if (FParagraphProperties) copy->FParagraphProperties = FParagraphProperties->Clone();
  if (FRunProperties) copy->FRunProperties = FRunProperties->Clone();
  copy->FNumberFormat = FNumberFormat;
  copy->FLevelValue = FLevelValue;
  copy->FLevelText = FLevelText;
  copy->FHAlignment = FHAlignment;
  copy->FLevelPlaceHolder = FLevelPlaceHolder;
  copy->FStartValue = FStartValue;
  return copy;
}

TgtNumber::TgtNumber(int32_t ANumberId) : FNumberID(ANumberId) {}
TgtNumber::~TgtNumber() = default;

void TgtNumber::AddNumberingLevel(int32_t ALevel, std::shared_ptr<TgtNumberLevel> ANumLevel) {
  if (ANumLevel) FNumberingLevels.emplace(ALevel, std::move(ANumLevel));
}

TgtNumberLevel* TgtNumber::GetNumberingLevel(int32_t ALevel) const {
  auto it = FNumberingLevels.find(ALevel);
  return it == FNumberingLevels.end() ? nullptr : it->second.get();
}

std::shared_ptr<TgtNumberLevel> TgtNumber::RemoveNumberLevel(int32_t ALevel) {
  auto it = FNumberingLevels.find(ALevel);
  if (it == FNumberingLevels.end()) return nullptr;
  std::shared_ptr<TgtNumberLevel> level = std::move(it->second);
  FNumberingLevels.erase(it);
  return level;
}

std::unique_ptr<TgtNumber> TgtNumber::Clone(const TgtDocumentMediator& AMediator) const {
  auto copy = std::make_unique<TgtNumber>(FNumberID);
  copy->FDependentID = FDependentID;
  copy->FNumberDefinitionType = FNumberDefinitionType;
  copy->FNumberType = FNumberType;
  if (FLinkedStyle) copy->FLinkedStyle = AMediator.WordStyles().Find(FLinkedStyle->StyleID());
  copy->FNumberingLevels = FNumberingLevels;
  return copy;
}

namespace {

std::u16string Key(int32_t ANumID, int32_t ALevelNumber) {
  const std::string text = std::to_string(ANumID) + std::to_string(ALevelNumber);
  return std::u16string(text.begin(), text.end());
}

}  // namespace

const TgtLevelInfo* TgtNumberStateManager::Find(int32_t ANumID, int32_t ALevelNumber) const {
  auto it = FNumberState.find(Key(ANumID, ALevelNumber));
  return it == FNumberState.end() ? nullptr : &it->second;
}

bool TgtNumberStateManager::LevelAlreadyExists(int32_t ANumID, int32_t ALevelNumber) const {
  return Find(ANumID, ALevelNumber) != nullptr;
}

int32_t TgtNumberStateManager::GetLevelCurrentVal(int32_t ANumID, int32_t ALevelNumber) const {
  const TgtLevelInfo* info = Find(ANumID, ALevelNumber);
  return info ? info->CurrentVal : -1;
}

int32_t TgtNumberStateManager::GetLevelStartVal(int32_t ANumID, int32_t ALevelNumber) const {
  const TgtLevelInfo* info = Find(ANumID, ALevelNumber);
  return info ? info->StartVal : -1;
}

void TgtNumberStateManager::UpdateLevelCurrentVal(int32_t ANumID, int32_t ALevelNumber, int32_t ACurrentVal) {
  auto it = FNumberState.find(Key(ANumID, ALevelNumber));
  if (it != FNumberState.end()) it->second.CurrentVal = ACurrentVal;
}

void TgtNumberStateManager::UpdateLevelCurrentVal(int32_t ANumID, int32_t ALevelNumber, int32_t AStartVal,
                                                  int32_t ACurrentVal) {
  auto it = FNumberState.try_emplace(Key(ANumID, ALevelNumber), AStartVal).first;
  it->second.CurrentVal = ACurrentVal;
}

}  // namespace framework
