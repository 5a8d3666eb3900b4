// The corpus's RTF tables read into table items: plain, nested three deep,
// nested with a skipped level, and rows written inside groups.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/rtl/unicode.h"
#include "richtext/tables/table.h"
#include "tests/richtext/format/formatted_root.h"
#include "tests/richtext/tables/table_text.h"
#include "tests/support/test_support.h"

namespace richtext {
namespace {

using test::Items;

namespace fs = std::filesystem;

fs::path File(const char* name) {
  const fs::path root = testsupport::CorpusDir();
  return root.empty() ? fs::path() : root / "word-pandoc" / name;
}

TEST(RtfTableCorpus, TablesReachTheDocument) {
  if (!fs::exists(File("table_simple.rtf"))) GTEST_SKIP() << "no corpus";
  struct Case {
    const char* file;
    std::string items;
  };
  const Case cases[] = {
      // One boundary, four cells a row: each extra cell gets a column.
      {"table_simple.rtf", ";[A |B |C |D /E |F |G |H ]"},
      // The fallback texts for readers without nesting are skipped.
      {"table_nested.rtf",
       "[[Level two before;[Deep A|Deep B/Deep C|Deep D];Level two after];Outer after];Outside table"},
      // A jump from level 2 to 5: every text once.
      {"table_nested_malformed_itap.rtf", "Parent before;[[[Child at skipped level];Parent after];Outer cell]"},
  };
  for (const Case& c : cases) {
    test::FormattedRoot doc;
    doc.SetTextWidth(624);
    const TRVRTFErrorCode rc = doc.LoadRTF(File(c.file).string());
    doc.Format_(false, false, false, 0, nullptr, false, false, false, false, false);
    EXPECT_EQ(rc, rtf_ec_OK) << c.file;
    EXPECT_EQ(Items(doc), c.items) << c.file;
  }
  // Rows written inside groups make one table; each cell's text ends with
  // the paragraph mark written before its cell end.
  test::FormattedRoot doc;
  ASSERT_EQ(doc.LoadRTF(File("table_error_codes.rtf").string()), rtf_ec_OK);
  ASSERT_EQ(doc.ItemCount(), 2);
  auto* t = dynamic_cast<TRVTableItemInfo*>(doc.GetItem(0));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->RowCount(), 27);
  EXPECT_EQ(t->ColCount(), 2);
  EXPECT_EQ(Items(*t->GetCell(0, 0)), "Code;");
  EXPECT_EQ(Items(*t->GetCell(0, 1)), "Error;");
  EXPECT_EQ(Items(*t->GetCell(26, 1)), "PandocResourceNotFound;");
}

}  // namespace
}  // namespace richtext
