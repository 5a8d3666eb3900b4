#include "app/language_table.h"

#include <gtest/gtest.h>

#include "platform/rtl/unicode.h"
#include "tests/support/test_support.h"

namespace {

using app::LanguageTable;

// Two languages: names, codes, then Exit with its German text.
const char kSevenLines[] = "2\nEnglish\nDeutsch\nen\nde\nExit\nBeenden\n";

LanguageTable FromText(const std::string& utf8) {
  LanguageTable table;
  table.LoadFromText(rtl::FromUtf8(utf8));
  return table;
}

TEST(LanguageTable, LooksUpExactKeysInTheCurrentColumn) {
  const LanguageTable table = FromText(kSevenLines);
  ASSERT_TRUE(table.Loaded());
  EXPECT_EQ(table.Names(), (std::vector<std::u16string>{u"English", u"Deutsch"}));
  EXPECT_EQ(table.Codes(), (std::vector<std::u16string>{u"en", u"de"}));
  struct Case {
    const char16_t* key;
    int language;
    const char16_t* expected;
  } cases[] = {
      {u"Exit", 1, u"Beenden"},
      {u"Exit", 0, u"Exit"},
      {u"Print", 1, u"Print"},      // not in the table
      {u"exit", 1, u"exit"},        // case matters
      {u"English", 1, u"Deutsch"},  // the name and code rows are rows like any other
      {u"en", 1, u"de"},
      {u"Exit", 2, u"Exit"},        // no such column
      {u"Exit", -1, u"Exit"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(table.Translate(c.key, c.language), c.expected) << rtl::ToUtf8(c.key) << " " << c.language;
  }
}

TEST(LanguageTable, EmptyTranslationShowsTheKeyAndTheFirstMatchingRowWins) {
  const LanguageTable table =
      FromText("2\nEnglish\nDeutsch\nen\nde\nExit\n\nExit\nBeenden\nClose\nSchließen\n");
  EXPECT_EQ(table.Translate(u"Exit", 1), u"Exit");
  EXPECT_EQ(table.Translate(u"Close", 1), u"Schließen");
}

TEST(LanguageTable, TrailingOddLineIsIgnored) {
  // The last line would start a row that has no German entry.
  const LanguageTable table = FromText(std::string(kSevenLines) + "Print\n");
  ASSERT_TRUE(table.Loaded());
  EXPECT_EQ(table.RowCount(), 3);
  EXPECT_EQ(table.Translate(u"Print", 1), u"Print");
  EXPECT_EQ(table.Translate(u"Exit", 1), u"Beenden");
}

TEST(LanguageTable, ReadsUtf8FileWithByteOrderMarkAndCrLf) {
  const auto dir = testsupport::MakeTempDir("lang");
  testsupport::WriteFile(dir / "transl.dt",
                         "\xEF\xBB\xBF" "2\r\nEnglish\r\nDeutsch\r\nen\r\nde\r\nExit\r\nBeenden\r\n"
                         "Close\r\nSchlie\xC3\x9F" "en");
  LanguageTable table;
  table.LoadFromFile(rtl::FromUtf8((dir / "transl.dt").string()));
  ASSERT_TRUE(table.Loaded());
  EXPECT_EQ(table.Translate(u"Exit", 1), u"Beenden");
  EXPECT_EQ(table.Translate(u"Close", 1), u"Schließen");
}

TEST(LanguageTable, MissingOrMalformedFileGivesNoTable) {
  const auto dir = testsupport::MakeTempDir("lang");
  LanguageTable table;
  table.LoadFromFile(rtl::FromUtf8((dir / "missing.dt").string()));
  EXPECT_FALSE(table.Loaded());
  table.LoadFromFile(rtl::FromUtf8(dir.string()));  // a folder
  EXPECT_FALSE(table.Loaded());

  const char* malformed[] = {
      "",
      "x\nEnglish\nen\n",
      "0\nEnglish\nen\n",
      "-1\nEnglish\nen\n",
      "2x\nEnglish\nDeutsch\nen\nde\n",
      "99999999999999999999\nEnglish\nen\n",
      "2\nEnglish\nDeutsch\nen\n",  // no full code row
      "3\nEnglish\nDeutsch\n",
  };
  for (const char* text : malformed) {
    table = FromText(text);
    EXPECT_FALSE(table.Loaded()) << text;
    EXPECT_TRUE(table.Names().empty());
    EXPECT_EQ(table.Translate(u"Exit", 0), u"Exit");
  }
}

}  // namespace
