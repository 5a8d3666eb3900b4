// Effective paragraph and run formatting of the Word model: the merge order
// from document defaults to direct formatting, table-style regions, list
// labels with their counters and level texts, and fonts from the pool.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "docs/framework/word_content.h"
#include "docs/framework/word_fields.h"
#include "docs/framework/word_mediator.h"
#include "docs/framework/word_style.h"
#include "docs/framework/word_tags.h"
#include "tests/docs/framework/support/word_lists.h"

using namespace framework;
using namespace framework::test;

namespace word_resolve_test {

std::u16string LabelOf(const TgtParagraph& p) {
  auto* tag = dynamic_cast<TgtparagraphTag*>(p.Tag());
  if (!tag || !tag->IsNumRunAdded()) return u"<none>";
  auto* run = dynamic_cast<TgtRun*>(p.GetItem(0));
  return static_cast<TgtTextitem*>(run->GetItem(0))->Text();
}

TgtRunProperties* FinalOfRun(const TgtParagraph& p, int32_t index) {
  return static_cast<TgtRun*>(p.GetItem(index))->FinalRunProperties();
}

TEST(WordResolve, PlainParagraphGetsDocumentDefaultsThenTheDefaultParagraphStyle) {
  WordListModel model;
  auto p = Paragraph(u"text");
  model.Resolve(*p);
  const TgtParagraphProperties* f = p->FinalParagraphProperties();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->SpaceAfter(), 8);   // document default
  EXPECT_EQ(f->LeftIndent(), 5);   // Normal over the default's 3
  EXPECT_EQ(f->RightIndent(), 0);  // unset becomes 0
  EXPECT_EQ(f->DefaultTabStop(), 48);
  const TgtRunProperties* run = FinalOfRun(*p, 0);
  EXPECT_EQ(run->FontSize(), 11);
  ASSERT_NE(run->Font(), nullptr);
  EXPECT_EQ(run->Font()->Name, u"Times New Roman");
  EXPECT_EQ(run->FontPool(), &model.mediator.GDIFontPool());
  EXPECT_EQ(LabelOf(*p), u"<none>");
  // The text item draws with the run's final properties.
  EXPECT_EQ(static_cast<TgtTextitem*>(static_cast<TgtRun*>(p->GetItem(0))->GetItem(0))->RunProperties(), run);
}

TEST(WordResolve, DecimalLevelsCountAndRestartUnderTheirParent) {
  WordListModel model;
  std::vector<std::u16string> labels;
  for (int32_t level : {0, 0, 1, 0, 1}) {
    auto p = Paragraph(u"item", kDecimalList, level);
    model.Resolve(*p);
    labels.push_back(LabelOf(*p));
  }
  EXPECT_EQ(labels, (std::vector<std::u16string>{u"1.", u"2.", u"2.1.", u"3.", u"3.1."}));
}

TEST(WordResolve, ListsOfEachFormatAndTheLabelRunsFormatting) {
  WordListModel model;
  std::vector<std::u16string> roman;
  for (int i = 0; i < 4; ++i) {
    auto p = Paragraph(u"item", kRomanList, 0);
    model.Resolve(*p);
    roman.push_back(LabelOf(*p));
  }
  EXPECT_EQ(roman, (std::vector<std::u16string>{u"I.", u"II.", u"III.", u"IV."}));
  auto bullet = Paragraph(u"item", kBulletList, 0);
  bullet->ParagraphProperties()->RunProperties()->SetFontName(u"Arial");
  model.Resolve(*bullet);
  EXPECT_EQ(LabelOf(*bullet), u"\u2022");
  // Defaults, then the paragraph's run formatting; its size unset stays the
  // document default's 11.
  const TgtRunProperties* label = FinalOfRun(*bullet, 0);
  ASSERT_NE(label->Font(), nullptr);
  EXPECT_EQ(label->Font()->Name, u"Arial");
  EXPECT_EQ(label->Font()->Size, 11);
  EXPECT_EQ(static_cast<TgtTextitem*>(static_cast<TgtRun*>(bullet->GetItem(0))->GetItem(0))->RunProperties(), label);
  // The level's indents reach the paragraph; the label run is not resolved
  // as a run of the text: its final properties stay its own.
  EXPECT_EQ(bullet->FinalParagraphProperties()->LeftIndent(), 24);
  auto* labelRun = static_cast<TgtRun*>(bullet->GetItem(0));
  EXPECT_EQ(labelRun->FinalRunProperties(), labelRun->RunProperties());
  EXPECT_EQ(FinalOfRun(*bullet, 1)->Font()->Name, u"Arial");
}

TEST(WordResolve, NumbersInEveryFormat) {
  const struct {
    TgtNumFmt format;
    int32_t number;
    const char16_t* text;
  } cases[] = {
      {nfDecimal, 12, u"12"},          {nfBullet, 3, u"3"},
      {nfUpperRoman, 4, u"IV"},        {nfLowerRoman, 9, u"ix"},
      {nfLowerRoman, 0, u"N"},         {nfUpperRoman, -2, u""},
      {nfLowerLetter, 27, u"aa"},      {nfUpperLetter, 2, u"B"},
      {nfLowerLetter, 0, u""},         {nfCardinalText, 45, u"Forty-five"},
      {nfUpperRoman, 40000, u""},      {nfLowerLetter, 2147483647, u""},
      {nfDecimal, 2147483647, u"2147483647"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TgtStylePropertyUpdater::FormatListNumber(c.format, c.number), c.text)
        << int(c.format) << " " << c.number;
}

TEST(WordResolve, LevelTextsBecomeLabelsWithoutAFormatter) {
  // Level 1 of the decimal list after two level-0 items; the number is 7.
  const struct {
    const char16_t* levelText;
    const char16_t* label;
  } cases[] = {
      {u"%1.%2.", u"2.7."}, {u"%2)", u"7)"},       {u"%s%2", u"%s7"},     {u"%", u"%"},
      {u"%x%2", u"%x7"},    {u"%99|%3|%0", u"||"}, {u"100%%2", u"100%7"}, {u"%99999999999999999999", u""},
      {u"", u""},           {u"%%%", u"%%%"},
  };
  for (const auto& c : cases) {
    WordListModel model;
    for (int i = 0; i < 2; ++i) {
      auto p = Paragraph(u"item", kDecimalList, 0);
      model.Resolve(*p);
    }
    const std::u16string pattern =
        model.Updater().GetPlaceHolderText(c.levelText, kDecimalList, model.mediator, model.DecimalList(), 1);
    EXPECT_EQ(TgtStylePropertyUpdater::FillLabel(pattern, u"7"), c.label)
        << std::string(pattern.begin(), pattern.end());
  }
}

TEST(WordResolve, ListParagraphNeedsItemsAndAStyleCanCarryTheList) {
  WordListModel model;
  auto empty = Paragraph(u"", -1, -1, u"ListPara");
  empty->Clear();
  model.Resolve(*empty);
  auto* tag = dynamic_cast<TgtparagraphTag*>(empty->Tag());
  ASSERT_NE(tag, nullptr);
  EXPECT_FALSE(tag->IsNumParagraph());
  EXPECT_EQ(empty->Count(), 0);
  ASSERT_NE(empty->FinalParagraphProperties(), nullptr);

  auto styled = Paragraph(u"text", -1, -1, u"ListPara");
  model.Resolve(*styled);
  EXPECT_EQ(LabelOf(*styled), u"1.");
  EXPECT_EQ(styled->ParagraphProperties()->StyleName(), u"List Paragraph");
}

TEST(WordResolve, ResolvingAgainKeepsOneLabel) {
  WordListModel model;
  auto p = Paragraph(u"text", kBulletList, 0);
  model.Resolve(*p);
  model.Resolve(*p);
  ASSERT_EQ(p->Count(), 2);
  EXPECT_EQ(LabelOf(*p), u"\u2022");
  EXPECT_EQ(static_cast<TgtTextitem*>(static_cast<TgtRun*>(p->GetItem(1))->GetItem(0))->Text(), u"text");
}

TEST(WordResolve, BrokenListDefinitionsLeaveAResolvedParagraphWithoutLabel) {
  WordListModel model;
  // A list whose abstract definition is missing, directly and through a
  // style; a list whose linked numbering style leads back to itself; an
  // unknown list and a level the definition lacks.
  auto orphan = std::make_unique<TgtNumber>(7);
  orphan->SetDependentID(999);
  orphan->SetNumberType(ntConcrete);
  model.mediator.ConcreteNumbers()[7] = std::move(orphan);
  model.AddStyle(u"Orphaned", u"", 7);
  model.AddLoopingList(8);
  const struct {
    int32_t numId, level;
    const char16_t* style;
  } cases[] = {{7, 0, u""}, {-1, -1, u"Orphaned"}, {8, 0, u""}, {555, 0, u""}, {kDecimalList, 5, u""}};
  for (const auto& c : cases) {
    auto p = Paragraph(u"text", c.numId, c.level, c.style);
    model.Resolve(*p);
    EXPECT_EQ(LabelOf(*p), u"<none>") << c.numId;
    EXPECT_EQ(p->Count(), 1);
    ASSERT_NE(p->FinalParagraphProperties(), nullptr) << c.numId;
    EXPECT_EQ(FinalOfRun(*p, 0)->Font()->Name, u"Times New Roman") << c.numId;
  }
  EXPECT_EQ(TgtStylePropertyUpdater::GetNumberLevel(model.mediator.ConcreteNumbers()[8].get(), 0, model.mediator),
            nullptr);
}

TEST(WordResolve, LevelsAreFoundThroughTheLinkedNumberingStyle) {
  WordListModel model;
  // List 96's abstract definition has no levels but links a numbering style
  // that names list 9, whose abstract definition has level 0.
  WordListModel::AddLevel(model.AddList(9, 90), 0, nfLowerLetter, u"(%1)");
  TgtStyle& linked = model.AddStyle(u"ListNum", u"", 9, stNumbering);
  model.AddList(96, 95).SetLinkedStyle(&linked);
  const TgtNumberLevel* level =
      TgtStylePropertyUpdater::GetNumberLevel(model.mediator.ConcreteNumbers()[96].get(), 0, model.mediator);
  EXPECT_EQ(level, model.mediator.AbstractNumbers()[90]->GetNumberingLevel(0));
  auto p = Paragraph(u"text", 96, 0);
  model.Resolve(*p);
  EXPECT_EQ(LabelOf(*p), u"(a)");
}

TEST(WordResolve, RunsTakeParagraphStyleThenCharacterStyleThenDirectFormatting) {
  WordListModel model;
  auto p = Paragraph(u"plain", -1, -1, u"Heading1");
  auto emphasised = std::make_unique<TgtRun>();
  emphasised->RunProperties()->SetStyleID(u"Emph");
  emphasised->Add(std::make_unique<TgtTextitem>(u"emph", emphasised->RunProperties()));
  p->AddTextRun(std::move(emphasised));
  auto direct = std::make_unique<TgtRun>();
  direct->RunProperties()->SetStyleID(u"Emph");
  direct->RunProperties()->SetFontStyle(0);
  direct->RunProperties()->SetExplicitlySetVal(TgtExplicitlySetValues(1ull << esvItalic));
  p->AddTextRun(std::move(direct));
  auto field = std::make_unique<TgtField>(nullptr);
  auto result = std::make_unique<TgtFieldResult>();
  result->push_back(std::make_unique<TgtRun>());
  field->SetResult(std::move(result));
  p->Add(std::move(field));
  model.Resolve(*p);

  const TgtRunProperties* plain = FinalOfRun(*p, 0);
  EXPECT_EQ(plain->Font()->Name, u"Arial");
  EXPECT_EQ(plain->Font()->Size, 16);
  EXPECT_EQ(plain->Font()->Style, SetBit(fsBold));
  const TgtRunProperties* emph = FinalOfRun(*p, 1);
  EXPECT_EQ(emph->Font()->Name, u"Arial");
  EXPECT_EQ(emph->Font()->Size, 20);
  EXPECT_EQ(emph->Font()->Style, SetBit(fsBold) | SetBit(fsItalic));
  EXPECT_EQ(emph->StyleID(), u"Emph");
  // The run's own "not italic" stays.
  EXPECT_EQ(FinalOfRun(*p, 2)->Font()->Style, SetBit(fsBold));
  const TgtField* f = static_cast<TgtField*>(p->GetItem(3));
  EXPECT_EQ((*f->Result())[0]->FinalRunProperties()->Font()->Size, 16);
}

TEST(WordResolve, ParagraphBordersMergeSideBySideWithDirectSidesWinning) {
  WordListModel model;
  auto styleBorders = std::make_unique<TgtParaBorder>();
  styleBorders->Bottom = std::make_unique<TgtBorder>(3);
  styleBorders->Top = std::make_unique<TgtBorder>(2);
  model.mediator.WordStyles().Find(u"Heading1")->ParagraphProperties()->SetParaBorder(std::move(styleBorders));

  auto p = Paragraph(u"title", -1, -1, u"Heading1");
  auto own = std::make_unique<TgtParaBorder>();
  own->Left = std::make_unique<TgtBorder>(1);
  own->Top = std::make_unique<TgtBorder>(0);  // w:val none over the style's line
  p->ParagraphProperties()->SetParaBorder(std::move(own));
  auto plain = Paragraph(u"body");
  model.Resolve(*p);
  model.Resolve(*plain);

  const TgtParaBorder* b = p->FinalParagraphProperties()->ParaBorder();
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->Bottom && b->Left && b->Top);
  EXPECT_EQ(b->Bottom->BorderWidth, 3);
  EXPECT_EQ(b->Left->BorderWidth, 1);
  EXPECT_EQ(b->Top->BorderWidth, 0);
  EXPECT_EQ(b->Right, nullptr);
  // The style's lines are copies: no other paragraph picks them up.
  EXPECT_EQ(plain->FinalParagraphProperties()->ParaBorder(), nullptr);
}

TEST(WordResolve, FontsComeFromThePoolByNameAndSize) {
  WordListModel model;
  auto p = Paragraph(u"a");
  p->AddTextRun(std::make_unique<TgtRun>());
  p->AddTextRun(std::make_unique<TgtRun>());
  p->AddTextRun(std::make_unique<TgtRun>());
  for (int i : {0, 1}) static_cast<TgtRun*>(p->GetItem(i))->RunProperties()->SetFontName(u"Arial");
  model.Resolve(*p);
  const TgtFont* first = FinalOfRun(*p, 0)->Font();
  const TgtFont* second = FinalOfRun(*p, 1)->Font();
  EXPECT_NE(first, second);
  EXPECT_EQ(second->Name, u"Arial");
  const TgtFontPool& pool = model.mediator.FontPool();
  EXPECT_EQ(pool.size(), 2u);
  ASSERT_TRUE(pool.count(u"Arial11"));
  EXPECT_EQ(pool.at(u"Arial11")->Name, u"Arial");
  ASSERT_TRUE(pool.count(u"defaultFont"));
  EXPECT_EQ(pool.at(u"defaultFont")->Name, u"Times New Roman");
  EXPECT_EQ(FinalOfRun(*p, 3)->Font()->Name, u"Times New Roman");
}

// Table style Grid: its own SpaceBefore/SpaceAfter/LeftIndent 1, the first
// row's region 2 for SpaceAfter and LeftIndent (and a grey cell fill), the
// paragraph style Cell 4 for LeftIndent.
struct TableCase {
  bool look, rowFlag, cellFlag;
  int32_t spaceAfter;
};

TEST(WordResolve, TableRegionsMergeBetweenTableStyleAndParagraphStyle) {
  const TableCase cases[] = {{true, true, false, 2}, {true, false, true, 2}, {false, true, true, 1},
                             {true, false, false, 1}};
  for (const auto& c : cases) {
    WordListModel model;
    model.AddGridTableStyle();
    TgtTable table;
    table.TableProperties()->SetStyleName(u"Grid Table");  // found through the name map
    if (c.look) table.TableProperties()->Look()[trFirstRow] = true;
    TgtTableRow row;
    if (c.rowFlag) row.TableRowProperties()->CNFStyles[trFirstRow] = false;  // presence counts
    TgtTableCell cell(100);
    cell.SetTableCellProperties(std::make_unique<TgtTableCellProperties>());
    cell.TableCellProperties()->SetWidth(100);
    if (c.cellFlag) cell.TableCellProperties()->CNFStyles()[trFirstRow] = true;
    auto p = Paragraph(u"cell", -1, -1, u"Cell");
    model.Updater().ApplyStyleHierarchy(p.get(), model.mediator, &cell, &row, &table);
    const TgtParagraphProperties* f = p->FinalParagraphProperties();
    EXPECT_EQ(f->SpaceBefore(), 1);
    EXPECT_EQ(f->SpaceAfter(), c.spaceAfter) << c.look << c.rowFlag << c.cellFlag;
    EXPECT_EQ(f->LeftIndent(), 4);
    EXPECT_EQ(table.TableProperties()->StyleID(), u"Grid");
    EXPECT_EQ(cell.TableCellProperties()->Width(), 100);
    EXPECT_EQ(cell.TableCellProperties()->ShadeApplied(), c.spaceAfter == 2);
    EXPECT_TRUE(cell.TableCellProperties()->IsPropertyUpdated());
  }
}

TEST(WordResolve, TableStyleCellFormattingReachesACellOnce) {
  WordListModel model;
  model.AddGridTableStyle();
  TgtTable table;
  table.TableProperties()->SetStyleID(u"Grid");
  table.TableProperties()->Look()[trFirstRow] = true;
  TgtTableRow row;
  row.TableRowProperties()->CNFStyles[trFirstRow] = true;
  TgtTableCell cell(100);
  cell.SetTableCellProperties(std::make_unique<TgtTableCellProperties>());
  auto first = Paragraph(u"one");
  model.Updater().ApplyStyleHierarchy(first.get(), model.mediator, &cell, &row, &table);
  TgtTableCellProperties* resolved = cell.TableCellProperties();
  EXPECT_TRUE(resolved->ShadeApplied());
  resolved->SetShadeApplied(false);  // a later change the style must not undo
  auto second = Paragraph(u"two");
  model.Updater().ApplyStyleHierarchy(second.get(), model.mediator, &cell, &row, &table);
  EXPECT_EQ(cell.TableCellProperties(), resolved);
  EXPECT_FALSE(resolved->ShadeApplied());
  EXPECT_EQ(second->FinalParagraphProperties()->SpaceAfter(), 2);
}

TEST(WordResolve, AStyleThatIsNoTableStyleLeavesTheTableAlone) {
  WordListModel model;
  TgtTable table;
  table.TableProperties()->SetStyleID(u"Normal");
  TgtTableProperties* before = table.TableProperties();
  TgtTableCell cell(100);
  auto p = Paragraph(u"cell");
  model.Updater().ApplyStyleHierarchy(p.get(), model.mediator, &cell, nullptr, &table);
  EXPECT_EQ(table.TableProperties(), before);
  ASSERT_NE(p->FinalParagraphProperties(), nullptr);
  EXPECT_EQ(p->FinalParagraphProperties()->LeftIndent(), 5);
}

}  // namespace word_resolve_test
