#include <gtest/gtest.h>

#include <memory>

#include "docs/framework/word_numbering.h"

using namespace framework;

namespace word_numbering_test {

TEST(WordNumberLevel, NewLevelIsABulletFromOneAndItsCopyOwnsItsProperties) {
  TgtNumberLevel level;
  EXPECT_EQ(level.NumberFormat(), nfBullet);
  EXPECT_EQ(level.StartValue(), 1);
  EXPECT_EQ(level.LevelPlaceHolder(), u"{0}");
  EXPECT_EQ(level.ParagraphProperties(), nullptr);
  EXPECT_EQ(level.RunProperties(), nullptr);

  level.SetParagraphProperties(std::make_unique<TgtParagraphProperties>());
  level.ParagraphProperties()->SetLeftIndent(48);
  level.SetNumberFormat(nfUpperRoman);
  level.SetLevelText(u"%1.");
  level.SetLevelValue(2);
  level.SetStartValue(4);
  level.SetStyleID(u"Heading1");
  std::unique_ptr<TgtNumberLevel> copy = level.Clone();
  EXPECT_NE(copy->ParagraphProperties(), level.ParagraphProperties());
  EXPECT_EQ(copy->ParagraphProperties()->LeftIndent(), 48);
  EXPECT_EQ(copy->RunProperties(), nullptr);
  EXPECT_EQ(copy->NumberFormat(), nfUpperRoman);
  EXPECT_EQ(copy->LevelText(), u"%1.");
  EXPECT_EQ(copy->LevelValue(), 2);
  EXPECT_EQ(copy->StartValue(), 4);
  EXPECT_EQ(copy->StyleID(), u"");
}

TEST(WordNumber, DuplicateLevelKeepsTheFirstAndRemovedLevelsAreHandedOver) {
  TgtNumber number(7);
  EXPECT_EQ(number.DependentID(), -1);
  EXPECT_EQ(number.NumberType(), ntAbstract);
  auto first = std::make_shared<TgtNumberLevel>();
  number.AddNumberingLevel(0, first);
  number.AddNumberingLevel(0, std::make_shared<TgtNumberLevel>());
  number.AddNumberingLevel(1, nullptr);
  EXPECT_EQ(number.GetNumberingLevel(0), first.get());
  EXPECT_EQ(number.GetNumberingLevel(1), nullptr);
  EXPECT_EQ(number.NumberingLevels().size(), 1u);
  std::shared_ptr<TgtNumberLevel> taken = number.RemoveNumberLevel(0);
  EXPECT_EQ(taken, first);
  EXPECT_EQ(number.RemoveNumberLevel(0), nullptr);
  EXPECT_EQ(number.GetNumberingLevel(0), nullptr);
}

TEST(WordNumberState, CountersAreKeptPerIdAndLevel) {
  TgtNumberStateManager state;
  // The three-value update changes only counters that exist.
  state.UpdateLevelCurrentVal(3, 0, 9);
  EXPECT_FALSE(state.LevelAlreadyExists(3, 0));
  EXPECT_EQ(state.GetLevelCurrentVal(3, 0), -1);
  EXPECT_EQ(state.GetLevelStartVal(3, 0), -1);
  state.UpdateLevelCurrentVal(3, 0, 1, 5);
  EXPECT_EQ(state.GetLevelStartVal(3, 0), 1);
  EXPECT_EQ(state.GetLevelCurrentVal(3, 0), 5);
  state.UpdateLevelCurrentVal(3, 0, 6);
  state.UpdateLevelCurrentVal(3, 0, 4, 7);  // an existing counter keeps its start
  EXPECT_EQ(state.GetLevelCurrentVal(3, 0), 7);
  EXPECT_EQ(state.GetLevelStartVal(3, 0), 1);

  // Id 1 level 2 ("12") and id 12 level 0 ("120") stay apart.
  state.UpdateLevelCurrentVal(1, 2, 1, 2);
  state.UpdateLevelCurrentVal(12, 0, 10, 30);
  EXPECT_EQ(state.GetLevelCurrentVal(1, 2), 2);
  EXPECT_EQ(state.GetLevelCurrentVal(12, 0), 30);
  EXPECT_EQ(state.NumberState().count(u"12"), 1u);
  EXPECT_EQ(state.NumberState().count(u"120"), 1u);

  state.ResetNumberStates();
  EXPECT_FALSE(state.LevelAlreadyExists(12, 0));
}

}  // namespace word_numbering_test
