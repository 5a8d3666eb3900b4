#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "docs/framework/word_style.h"
#include "platform/rtl/exceptions.h"

using namespace framework;

namespace word_styles_test {

// A paragraph style with a left indent (kNotSetValue for none) and one tab
// stop at the given position (0 for none).
std::unique_ptr<TgtStyle> Para(const std::u16string& id, const std::u16string& basedOn, int32_t indent = kNotSetValue,
                               int32_t tab = 0) {
  auto s = std::make_unique<TgtStyle>(id);
  s->SetBasedOn(basedOn);
  s->SetParagraphProperties(std::make_unique<TgtParagraphProperties>());
  s->SetRunProperties(std::make_unique<TgtRunProperties>());
  s->ParagraphProperties()->SetLeftIndent(indent);
  if (tab) s->ParagraphProperties()->Tabs().push_back(TgtTab{tscNone, tab, tsvStart});
  return s;
}

TEST(WordStyles, TableKeepsTheFirstStyleOfAnIdAndTheFirstDefaultOfAType) {
  TgtWordStyles sheet;
  auto first = Para(u"Normal", u"");
  first->SetStyleName(u"Normal");
  first->SetDefaultStyle(true);
  TgtStyle* kept = first.get();
  EXPECT_EQ(sheet.Add(std::move(first)), nullptr);

  // Same id, another type: handed back, in no map.
  auto twin = std::make_unique<TgtStyle>(u"Normal");
  twin->SetStyleType(stCharecter);
  twin->SetStyleName(u"Other");
  twin->SetDefaultStyle(true);
  std::unique_ptr<TgtStyle> refused = sheet.Add(std::move(twin));
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(sheet.Find(u"Normal"), kept);
  EXPECT_TRUE(sheet.CharStyles().empty());
  EXPECT_EQ(sheet.StyleNameToIDMapper().count(u"Other"), 0u);
  EXPECT_EQ(sheet.DefaultStyles().count(stCharecter), 0u);

  auto second = Para(u"Body", u"");
  second->SetDefaultStyle(true);
  sheet.Add(std::move(second));
  EXPECT_EQ(sheet.DefaultStyles().at(stParagraph), kept);
  EXPECT_EQ(sheet.ParagraphStyles().size(), 2u);
  auto linked = std::make_unique<TgtStyle>(u"Link");
  linked->SetStyleType(stLinked);
  sheet.Add(std::move(linked));
  EXPECT_TRUE(sheet.StyleExists(u"Link"));
  EXPECT_EQ(sheet.Count(), 3);

  // Removing: out of every map; an absent id gives nothing from the Word
  // table and "Item not found" from the plain one.
  std::unique_ptr<TgtStyle> removed = sheet.Remove(u"Normal");
  EXPECT_EQ(removed.get(), kept);
  EXPECT_EQ(sheet.ParagraphStyles().count(u"Normal"), 0u);
  EXPECT_EQ(sheet.DefaultStyles().count(stParagraph), 0u);
  EXPECT_EQ(sheet.Remove(u"Normal"), nullptr);
  TgtStyles plain;
  EXPECT_THROW(plain.Remove(u"Normal"), rtl::ListError);
  EXPECT_THROW(sheet.StylePropertyUpdater().ConstructTableStyle(u"Absent"), rtl::ListError);
  EXPECT_EQ(sheet.StylePropertyUpdater().ConstructTableStyle(u""), nullptr);
}

TEST(WordStyles, UpdateAndClearHandOverTheStylesTheyTakeOut) {
  TgtWordStyles sheet;
  auto normal = Para(u"Normal", u"");
  normal->SetDefaultStyle(true);
  normal->SetStyleName(u"Normal");
  TgtStyle* first = normal.get();
  sheet.Add(std::move(normal));
  auto replacement = std::make_unique<TgtStyle>(u"Normal");
  replacement->SetStyleType(stCharecter);
  TgtStyle* second = replacement.get();
  std::unique_ptr<TgtStyle> old = sheet.Update(u"Normal", std::move(replacement));
  EXPECT_EQ(old.get(), first);
  EXPECT_EQ(sheet.Find(u"Normal"), second);
  EXPECT_TRUE(sheet.ParagraphStyles().empty());
  EXPECT_TRUE(sheet.DefaultStyles().empty());
  EXPECT_EQ(sheet.CharStyles().at(u"Normal"), second);
  EXPECT_EQ(sheet.Update(u"Normal", nullptr).get(), second);
  EXPECT_FALSE(sheet.StyleExists(u"Normal"));

  sheet.Add(Para(u"A", u""));
  sheet.Add(Para(u"B", u""));
  EXPECT_EQ(sheet.ClearAllStyles().size(), 2u);
  EXPECT_EQ(sheet.Count(), 0);
  EXPECT_TRUE(sheet.ParagraphStyles().empty());
  EXPECT_EQ(sheet.StyleNameToIDMapper().count(u"Normal"), 1u);
}

TEST(WordStyles, ConstructedStyleMergesItsChainRootFirst) {
  struct Case {
    const char* name;
    std::vector<std::unique_ptr<TgtStyle>> styles;
    std::u16string id, styleName;
    int32_t indent;               // of the constructed style; -1 for no constructed style
    std::vector<int32_t> tabs;
  };
  auto sheetOf = [](auto&&... s) {
    std::vector<std::unique_ptr<TgtStyle>> v;
    (v.push_back(std::move(s)), ...);
    return v;
  };
  Case cases[] = {
      {"A on B on C: A's value wins, every tab in chain order",
       sheetOf(Para(u"A", u"B", 30, 3), Para(u"B", u"C", kNotSetValue, 2), Para(u"C", u"", 10, 1)), u"A", u"", 30,
       {1, 2, 3}},
      {"B's own value over C's", sheetOf(Para(u"B", u"C", 20), Para(u"C", u"", 10)), u"B", u"", 20, {}},
      {"based on a missing style", sheetOf(Para(u"A", u"Gone", 5)), u"A", u"", 5, {}},
      {"a cycle ends at the first repeat", sheetOf(Para(u"A", u"B", kNotSetValue, 1), Para(u"B", u"A", 7, 2)), u"A",
       u"", 7, {2, 1}},
      {"found by name", sheetOf(Para(u"H1", u"", 12)), u"", u"heading 1", 12, {}},
      {"unknown name", sheetOf(Para(u"H1", u"", 12)), u"", u"heading 9", -1, {}},
      {"unknown id", sheetOf(Para(u"H1", u"", 12)), u"H2", u"", -1, {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    TgtWordStyles sheet;
    for (auto& s : c.styles) {
      if (s->StyleID() == u"H1") s->SetStyleName(u"heading 1");
      sheet.Add(std::move(s));
    }
    TgtStyle* built = sheet.StylePropertyUpdater().ConstructStyles(c.id, c.styleName);
    if (c.indent < 0) {
      EXPECT_EQ(built, nullptr);
      continue;
    }
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->ParagraphProperties()->LeftIndent(), c.indent);
    std::vector<int32_t> tabs;
    for (const TgtTab& t : built->ParagraphProperties()->Tabs()) tabs.push_back(t.Position);
    EXPECT_EQ(tabs, c.tabs);
    // Built once.
    EXPECT_EQ(sheet.StylePropertyUpdater().ConstructStyles(c.id, c.styleName), built);
  }
}

TEST(WordStyles, RunValuesMergeOnlyWhereTheirFlagsSayTheyWereSet) {
  constexpr TgtRGBColor kBlue{0, 0, 255};
  TgtWordStyles sheet;
  auto normal = Para(u"Normal", u"");
  TgtRunProperties& n = *normal->RunProperties();
  n.SetFontName(u"Times New Roman");
  n.SetFontSize(11);
  n.SetExplicitlySetVal(TgtExplicitlySetValues(1ull << esvFontSize));
  auto title = Para(u"Title", u"Normal");
  TgtRunProperties& t = *title->RunProperties();
  t.Brush()->Color = kBlue;
  t.SetFontSize(20);
  t.SetFontStyle(SetBit(fsItalic));  // italic without its flag: not taken
  t.SetExplicitlySetVal(TgtExplicitlySetValues(1ull << esvColor | 1ull << esvFontSize));
  auto heading = Para(u"Heading1", u"Title");
  heading->RunProperties()->SetFontStyle(SetBit(fsBold));
  heading->RunProperties()->SetExplicitlySetVal(TgtExplicitlySetValues(1ull << esvBold));
  auto quiet = Para(u"Quiet", u"Title");
  quiet->RunProperties()->SetFontSize(30);  // no flag: the inherited 20 stays
  for (auto* s : {&normal, &title, &heading, &quiet}) sheet.Add(std::move(*s));

  struct Case {
    const char16_t* id;
    int32_t size;
    TgtFontStyles styles;
  } cases[] = {{u"Heading1", 20, SetBit(fsBold)}, {u"Quiet", 20, 0}, {u"Normal", 11, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id, c.id + std::char_traits<char16_t>::length(c.id)));
    TgtStyle* built = sheet.StylePropertyUpdater().ConstructStyles(c.id, u"");
    ASSERT_NE(built, nullptr);
    const TgtRunProperties& r = *built->RunProperties();
    EXPECT_EQ(r.FontName(), u"Times New Roman");
    EXPECT_EQ(r.FontSize(), c.size);
    EXPECT_EQ(r.FontStyle(), c.styles);
    EXPECT_EQ(r.Brush()->Color, c.size == 20 ? kBlue : TgtRGBColor{});
  }
}

TEST(WordStyles, TableStyleOnTableStyleMergesItsPartsAndUnitesTheRegions) {
  TgtWordStyles sheet;
  auto base = std::make_unique<TgtTableStyle>(u"Base");
  base->SetTableProperties(std::make_unique<TgtTableProperties>());
  auto shared = std::make_shared<TgtBorder>(1);
  base->TableProperties()->borders()[TgtBorderType::Top] = shared;
  base->TableProperties()->SetIndent(9);
  base->SetTableRowProperties(std::make_unique<TgtTableRowProperties>());
  base->TableRowProperties()->Height = 300;
  base->SetTableCellProperties(std::make_unique<TgtTableCellProperties>());
  base->TableCellProperties()->borders()[TgtBorderType::Left] = std::make_unique<TgtBorder>(2);
  auto baseFirst = std::make_shared<TgtConditionalTableStyle>();
  auto baseLast = std::make_shared<TgtConditionalTableStyle>();
  base->ConditionalStyles()[trFirstRow] = baseFirst;
  base->ConditionalStyles()[trLastRow] = baseLast;
  const TgtBorder* baseCellBorder = base->TableCellProperties()->borders().at(TgtBorderType::Left).get();

  auto derived = std::make_unique<TgtTableStyle>(u"Derived");
  derived->SetBasedOn(u"Base");
  derived->SetTableCellProperties(std::make_unique<TgtTableCellProperties>());
  derived->TableCellProperties()->SetGridSpan(2);
  auto ownFirst = std::make_shared<TgtConditionalTableStyle>();
  derived->ConditionalStyles()[trFirstRow] = ownFirst;
  sheet.Add(std::move(base));
  sheet.Add(std::move(derived));

  TgtTableStyle* built = sheet.StylePropertyUpdater().ConstructTableStyle(u"Derived");
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->TableProperties()->Indent(), 9);
  EXPECT_EQ(built->TableProperties()->borders().at(TgtBorderType::Top), shared);
  ASSERT_NE(built->TableRowProperties(), nullptr);
  EXPECT_EQ(built->TableRowProperties()->Height, 300);
  ASSERT_NE(built->TableCellProperties(), nullptr);
  EXPECT_EQ(built->TableCellProperties()->GridSpan(), 2);
  // The cell border is the constructed style's own copy.
  const TgtBorder* cellBorder = built->TableCellProperties()->borders().at(TgtBorderType::Left).get();
  EXPECT_NE(cellBorder, baseCellBorder);
  EXPECT_EQ(cellBorder->BorderWidth, 2);
  EXPECT_EQ(built->ConditionalStyles().size(), 2u);
  EXPECT_EQ(built->ConditionalStyles().at(trFirstRow), ownFirst);
  EXPECT_EQ(built->ConditionalStyles().at(trLastRow), baseLast);
}

TEST(WordStyles, CloneIsAnIndependentTable) {
  auto sheet = std::make_unique<TgtWordStyles>();
  auto normal = Para(u"Normal", u"", 4);
  normal->SetDefaultStyle(true);
  normal->SetStyleName(u"Normal");
  sheet->Add(std::move(normal));
  sheet->Add(std::make_unique<TgtTableStyle>(u"Grid"));
  sheet->SetDocDefaultRunProperty(std::make_unique<TgtRunProperties>());
  std::unique_ptr<TgtWordStyles> copy = sheet->Clone();
  const TgtStyle* original = sheet->Find(u"Normal");
  sheet.reset();
  ASSERT_NE(copy->Find(u"Normal"), nullptr);
  EXPECT_NE(copy->Find(u"Normal"), original);
  EXPECT_EQ(copy->DefaultStyles().at(stParagraph), copy->Find(u"Normal"));
  EXPECT_NE(dynamic_cast<TgtTableStyle*>(copy->TableStyles().at(u"Grid")), nullptr);
  EXPECT_NE(copy->DocDefaultRunProperty(), nullptr);
  EXPECT_EQ(copy->StylePropertyUpdater().ConstructStyles(u"", u"Normal")->ParagraphProperties()->LeftIndent(), 4);
}

}  // namespace word_styles_test
