#include <gtest/gtest.h>

#include <memory>

#include "richtext/model/list_styles.h"
#include "richtext/model/style_templates.h"

using namespace richtext;

TEST(ListLevels, DefaultsFontAndPicture) {
  TRVListLevel l;
  EXPECT_EQ(l.FirstIndent, 10);
  EXPECT_EQ(l.StartFrom, 1);
  EXPECT_EQ(l.FormatString, u"\u00B7");
  EXPECT_EQ(l.Options, rvloContinuous | rvloLevelReset);
  EXPECT_EQ(l.FontIfAny(), nullptr);
  EXPECT_EQ(l.Font().Font.Name(), u"Arial");
  EXPECT_EQ(l.Font().Font.Size(), 8);
  EXPECT_TRUE(l.Font().IsDefault());

  graphics::Bitmap pic(4, 4);
  l.SetPicture(&pic);
  EXPECT_TRUE(l.HasPicture());
  EXPECT_TRUE(l.Picture()->Transparent());  // the copy, not the caller's picture
  EXPECT_FALSE(pic.Transparent());
  graphics::Bitmap empty;
  l.SetPicture(&empty);
  EXPECT_FALSE(l.HasPicture());
  EXPECT_EQ(l.Picture(), nullptr);

  TRVListLevel d;
  d.ListType = rvlstDecimal;
  d.LeftIndent = 24;
  d.FirstIndent = 12;
  EXPECT_EQ(d.GetDisplayName(), u"1,2,3 24/0/12");
}

TEST(ListLevels, EqualityAndSimilarity) {
  auto withFont = [](TRVListLevel l, auto change) {
    change(l.Font());
    return l;
  };
  TRVListLevel bullet;
  TRVListLevel decimal;
  decimal.ListType = rvlstDecimal;
  struct Case { const char* what; TRVListLevel a, b; bool equal; int similarity; };
  TRVListLevel bullet2 = bullet;
  bullet2.StartFrom = 5;
  TRVListLevel decimal2 = decimal;
  decimal2.StartFrom = 5;
  TRVListLevel indented = bullet;
  indented.LeftIndent = 7;
  const Case cases[] = {
      {"bullets differing in StartFrom", bullet, bullet2, true, 6100},
      {"numbers differing in StartFrom", decimal, decimal2, false, 6100},
      {"no font equals the default font", bullet, withFont(bullet, [](TRVMarkerFont&) {}), true, 6200},
      {"a bold font differs", bullet,
       withFont(bullet, [](TRVMarkerFont& f) { f.Font.SetStyle(graphics::FontStyle::fsBold); }), false, 6100},
      {"other indent", bullet, indented, false, 6100},
      {"other type", bullet, decimal, false, 1200},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ListLevelsEqual(c.a, c.b), c.equal) << c.what;
    EXPECT_EQ(ListLevelSimilarity(c.a, c.b), c.similarity) << c.what;
  }
}

TEST(ListStyles, SearchesAndSimilarity) {
  TRVStyle sheet;
  TRVListInfos& lists = sheet.ListStyles();
  TRVListLevelCollection levels;
  levels.Add().ListType = rvlstDecimal;
  EXPECT_EQ(lists.FindStyleWithLevels(levels, u"Imported", false), -1);
  EXPECT_EQ(lists.FindStyleWithLevels(levels, u"Imported", true), 0);
  EXPECT_EQ(lists[0].StyleName, u"Imported");
  EXPECT_TRUE(lists[0].OneLevelPreview);
  EXPECT_FALSE(lists[0].Standard);
  EXPECT_EQ(lists.FindStyleWithLevels(levels, u"Again", true), 0);

  TRVListInfo other;
  other.Levels = levels;
  other.OneLevelPreview = true;
  EXPECT_EQ(lists.FindSuchStyle(other, false), 0);  // list ids are ignored
  EXPECT_NE(lists[0].ListID(), 0);

  TRVListInfo two, three;
  two.Levels.Add();
  two.Levels.Add();
  three.Levels = two.Levels;
  three.Levels.Add();
  // Equal preview flags, two equal levels, one extra level.
  EXPECT_EQ(two.SimilarityValue(three), 100 + 2 * 6200 - 100 + (two.ListID() == three.ListID() ? 50 : 0));

  sheet.SetMainRVStyle(&sheet);
  EXPECT_EQ(sheet.MainRVStyle(), nullptr);
  EXPECT_EQ(sheet.StyleTemplates().FindItemById(1), nullptr);
  EXPECT_EQ(sheet.StyleTemplates().NormalStyleTemplate(), nullptr);
}
