#include <gtest/gtest.h>

#include "docengine/plain_sheet.h"
#include "tests/docengine/recording_engine.h"

namespace docengine {
namespace {

using testing::RecordingEngine;

TEST(PlainSheet, NewEnginePreferences) {
  RecordingEngine e;
  TgtPlainSheetPreferences& p = e.Preferences();
  EXPECT_TRUE(p.ActiveHyperLinks());
  EXPECT_TRUE(p.ShowSetupDialog());
  EXPECT_TRUE(p.OpenAfterCreate());
  EXPECT_TRUE(p.CalculateVariables());
  EXPECT_TRUE(p.UseImagesAsResources());

  TgtPlainSheetPreferences other;
  other.SetActiveHyperLinks(false);
  other.SetProcessAfterEachPage(true);
  e.SetPreferences(other);
  EXPECT_FALSE(p.ActiveHyperLinks());
  EXPECT_TRUE(p.ProcessAfterEachPage());
}

TEST(PlainSheet, AddTOCItemChecksDocumentParentAndPage) {
  RecordingEngine e;
  EXPECT_EQ(e.AddTOCItem(u"early", -1, 1, 0.0), -1);
  EXPECT_EQ(e.AddTOCItem(u"early", -1, u"https://example.org"), -1);
  e.BeginDoc();
  e.NewPage();
  EXPECT_EQ(e.AddTOCItem(u"beyond", -1, 3, 0.0), -1);
  EXPECT_EQ(e.AddTOCItem(u"zero", -1, 0, 0.0), -1);
  EXPECT_EQ(e.AddTOCItem(u"Chapter", -1, 2, 1.5), 0);
  EXPECT_EQ(e.AddTOCItem(u"Section", 0, 1, 0.25), 1);
  EXPECT_EQ(e.AddTOCItem(u"orphan", 2, 1, 0.0), -1);
  EXPECT_EQ(e.AddTOCItem(u"orphan", -2, 1, 0.0), -1);
  EXPECT_EQ(e.AddTOCItem(u"Site", -1, u"https://example.org"), 2);
  EXPECT_EQ(e.AddTOCItem(u"Lost link", 3, u"https://example.org"), -1);

  const TgtTOCItemList& list = *e.TOCItemList();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1]->ParentNode(), 0);
  EXPECT_EQ(list[1]->PageNumber(), 1);
  EXPECT_EQ(list[1]->Y(), 0.25);  // stored as given, not converted
  EXPECT_EQ(list[1]->X(), 0);
  EXPECT_EQ(list[2]->PageNumber(), 0);
  EXPECT_EQ(list[2]->URL(), u"https://example.org");

  e.BeginDoc();  // ignored: the open document keeps its entries
  EXPECT_EQ(e.TOCItemList()->size(), 3u);
  e.EndDoc();
  EXPECT_EQ(e.TOCItemList(), nullptr);
  e.BeginDoc();
  EXPECT_TRUE(e.TOCItemList()->empty());
  e.EndDoc();
}

}  // namespace
}  // namespace docengine
