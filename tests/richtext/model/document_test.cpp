// The data container: the appending road, deleting, offsets, item text and
// the checkpoint chain.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "richtext/import/raw_unicode.h"
#include "tests/richtext/model/test_document.h"

using namespace richtext;
using richtext::test::TestDocument;

namespace {

std::u16string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const rtl::Exception& e) {
    return e.Message();
  }
  return {};
}

}  // namespace

TEST(Appending, ParagraphRules) {
  TestDocument doc;
  doc.AddNL(u"first", 0, -1);
  const TCustomRVItemInfo* first = doc.GetItem(0);
  EXPECT_EQ(first->ParaNo, 0);
  EXPECT_FALSE(first->SameAsPrev());
  EXPECT_FALSE(first->BR());
  doc.AddNL(u"same", 0, -1);
  EXPECT_TRUE(doc.GetItem(1)->SameAsPrev());
  doc.AddBreak();
  const TCustomRVItemInfo* br = doc.GetItem(2);
  EXPECT_EQ(br->StyleNo, rvsnBreak);
  EXPECT_EQ(br->ParaNo, 0);
  EXPECT_FALSE(br->SameAsPrev());
  EXPECT_FALSE(br->BR());
  doc.AddNL(u"after break", 0, -1);  // a full-width item ends its paragraph
  EXPECT_TRUE(doc.IsParaStart(3));
  EXPECT_EQ(doc.GetItem(3)->ParaNo, 0);

  TestDocument lines;
  lines.SetAddParagraphMode(false);
  for (int i = 0; i < 3; ++i) lines.AddNL(u"x", 0, 0);
  EXPECT_TRUE(lines.IsParaStart(0));
  EXPECT_TRUE(lines.GetItem(1)->BR());
  EXPECT_TRUE(lines.GetItem(2)->BR());
  int firstItem = -1, lastItem = -1;
  lines.ExpandToPara(1, 1, firstItem, lastItem);
  EXPECT_EQ(firstItem, 0);
  EXPECT_EQ(lastItem, 2);
  EXPECT_EQ(lines.actions.size(), 6u);  // inserting and inserted for each
  lines.Sheet().ParaStyles()[1].BiDiMode = rvbdRightToLeft;
  EXPECT_EQ(lines.GetParaBiDiMode(1), rvbdRightToLeft);
  EXPECT_EQ(lines.GetParaBiDiMode(0), lines.GetBiDiMode());
}

TEST(Appending, TabsSpacesAndCodePages) {
  struct Case { int spacesInTab; bool sheet; std::string want; };
  const Case cases[] = {{0, true, "ab"}, {4, true, "a    b"}, {0, false, "a        b"}};
  for (const Case& c : cases) {
    TestDocument doc(c.sheet);
    if (c.sheet) {
      doc.Sheet().SpacesInTab = c.spacesInTab;
      doc.Sheet().TextStyles()[0].Unicode = false;
    }
    doc.AddNLR("a\tb", 0, 0);
    EXPECT_EQ(doc.GetItemTextR(0), c.want) << c.spacesInTab << c.sheet;
  }
  TestDocument doc;
  doc.Sheet().TextStyles()[1].Unicode = false;
  doc.Sheet().TextStyles()[1].Charset = 0;  // Western
  doc.AddNLWTag(u"a\u4E2Db", 1, 0, u"t");   // no such character there
  EXPECT_EQ(doc.GetItemTextR(0), "a?b");
  EXPECT_EQ(doc.GetItem(0)->Tag, u"t");
  doc.AddNL(u"\u00E9t\u00E9", 0, 0);  // Unicode style: UTF-16 pairs
  EXPECT_EQ(doc.GetItemTextR(1).size(), 6u);
  EXPECT_EQ(doc.GetItemTextW(1), u"\u00E9t\u00E9");
  EXPECT_EQ(doc.GetItemTextA(1), "\xE9t\xE9");
  doc.AddTab(3, -1);
  const auto* tab = dynamic_cast<TRVTabItemInfo*>(doc.GetItem(2));
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->TextStyleNo, 3);
  EXPECT_TRUE(tab->SameAsPrev());
}

TEST(Removing, DeleteItemsSectionsAndOffsets) {
  TestDocument doc;
  for (int i = 0; i < 7; ++i) doc.AddNL(u"hello", 0, 0);
  doc.DeleteItems(5, 100);
  EXPECT_EQ(doc.ItemCount(), 5);
  doc.DeleteItems(5, 1);
  EXPECT_EQ(doc.ItemCount(), 5);
  doc.AddBreak();
  struct Case { int item, before, after, length; };
  const Case cases[] = {{0, 1, 6, 5}, {5, 0, 1, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(doc.GetOffsBeforeItem(c.item), c.before) << c.item;
    EXPECT_EQ(doc.GetOffsAfterItem(c.item), c.after) << c.item;
    EXPECT_EQ(doc.ItemLength(c.item), c.length) << c.item;
  }

  TestDocument sec;
  sec.AddNL(u"0", 0, 0);
  sec.AddNamedCheckpointExTag(u"A", false, {});
  sec.AddNL(u"1", 0, 0);
  sec.AddNL(u"2", 0, 0);
  sec.AddNamedCheckpointExTag(u"", false, {});
  sec.AddNL(u"3", 0, 0);
  sec.AddNamedCheckpointExTag(u"B", false, {});
  sec.AddNL(u"4", 0, 0);
  sec.AddNamedCheckpointExTag(u"", false, {});
  sec.AddNL(u"5", 0, 0);
  sec.DeleteSection(u"A");  // up to the next named checkpoint, across unnamed ones
  ASSERT_EQ(sec.ItemCount(), 3);
  EXPECT_EQ(sec.GetItemText(1), u"4");
  EXPECT_EQ(sec.CPCount(), 2);
  sec.DeleteSection(u"B");  // the last named one: to the end
  EXPECT_EQ(sec.ItemCount(), 1);
  EXPECT_EQ(sec.CPCount(), 0);
  sec.DeleteSection(u"nothing");
  EXPECT_EQ(sec.ItemCount(), 1);
}

TEST(ItemText, ClearErrorsLeaveTheDocumentUnchanged) {
  TestDocument doc;
  doc.AddNL(u"ab", 0, 0);
  EXPECT_EQ(ErrorOf([&] { doc.SetItemTextR(0, "abc"); }), u"Can't perform Unicode operation");
  EXPECT_EQ(doc.GetItemText(0), u"ab");
  doc.SetItemTextR(0, std::string("x\0y\0", 4));
  EXPECT_EQ(doc.GetItemText(0), u"xy");
  EXPECT_EQ(ErrorOf([&] { doc.CheckItemIndex(1); }), u"Item index is out of bounds");
  EXPECT_EQ(ErrorOf([&] { doc.ItemHasPageBreakBefore(-1); }), u"Item index is out of bounds");
  doc.AddBreak();
  std::u16string text, tag;
  EXPECT_EQ(ErrorOf([&] { doc.GetTextInfo(1, text, tag); }),
            u"Can't get or set this kind of information for this item");
  int w = 0;
  TRVBreakStyle st;
  TColor c;
  EXPECT_EQ(ErrorOf([&] { doc.GetBreakInfo(0, w, st, c, tag); }),
            u"Can't get or set this kind of information for this item");
  doc.SetBreakInfo(1, 3, rvbsDashed, clRed, u"b");
  doc.GetBreakInfo(1, w, st, c, tag);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(st, rvbsDashed);
  EXPECT_EQ(tag, u"b");
  EXPECT_EQ(doc.ItemCount(), 2);
}

TEST(Checkpoints, PendingChainAndErrors) {
  TestDocument doc;
  EXPECT_EQ(doc.AddNamedCheckpointExTag(u"first", false, u"t1"), 0);
  EXPECT_EQ(doc.AddNamedCheckpointExTag(u"second", true, u"t2"), 0);
  EXPECT_EQ(doc.CPCount(), 1);
  EXPECT_EQ(doc.NotAddedCP()->Name, u"first");
  EXPECT_EQ(doc.GetCheckpointItemNo(doc.NotAddedCP()), -1);
  EXPECT_EQ(ErrorOf([&] { doc.GetCheckpointByNo(1); }), u"Invalid checkpoint index - 1");
  EXPECT_EQ(ErrorOf([&] { doc.GetNextCheckpoint(nullptr); }), u"Parameter can't be NIL");

  for (int i = 0; i < 5; ++i) doc.AddNL(u"x", 0, 0);  // item 0 takes the pending one
  doc.AddNamedCheckpointExTag(u"pending", false, {});
  TRVCPInfo* cp0 = doc.GetItemCheckpoint(0);
  ASSERT_NE(cp0, nullptr);
  EXPECT_EQ(doc.GetNextCheckpoint(cp0), doc.NotAddedCP());
  EXPECT_EQ(doc.GetPrevCheckpoint(doc.NotAddedCP()), cp0);
  // Checkpoints made later for items in the middle join the chain in item order.
  doc.SetCheckpointInfo(4, {}, u"four", false);
  doc.SetCheckpointInfo(2, {}, u"two", false);
  EXPECT_EQ(ErrorOf([&] { doc.CreateItemCheckpoint(2, {}, u"again", false); }), u"Checkpoint already exists");
  std::vector<std::u16string> names;
  for (TRVCPInfo* cp = doc.GetFirstCheckpoint(); cp; cp = doc.GetNextCheckpoint(cp)) names.push_back(cp->Name);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"first", u"two", u"four", u"pending"}));
  EXPECT_EQ(doc.GetCheckpointNo(doc.FindCheckpointByName(u"four")), 2);
  EXPECT_EQ(doc.GetCheckpointNo(doc.NotAddedCP()), 3);
  EXPECT_EQ(doc.GetCheckpointByNo(3), doc.NotAddedCP());
  EXPECT_EQ(doc.GetCheckpointItemNo(doc.GetCheckpointByNo(1)), 2);
  EXPECT_EQ(doc.FindCheckpointByTag(u"t1"), cp0);
  EXPECT_TRUE(doc.RemoveCheckpoint(2));
  EXPECT_FALSE(doc.RemoveCheckpoint(2));
  EXPECT_EQ(doc.CPCount(), 3);
  doc.Clear();
  EXPECT_EQ(doc.CPCount(), 0);
  EXPECT_EQ(doc.GetFirstCheckpoint(), nullptr);
}

TEST(Appending, LargeDocumentsAppendInConstantTime) {
  TestDocument doc;
  using Clock = std::chrono::steady_clock;
  auto append = [&](int from, int to) {
    const auto start = Clock::now();
    for (int i = from; i < to; ++i) {
      if (i % 10 == 0) doc.AddNamedCheckpointExTag(u"", false, {});
      doc.AddNLR(std::string("a\0", 2), 0, -1);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  const double first = append(0, 250000), rest = append(250000, 1000000);
  EXPECT_EQ(doc.ItemCount(), 1000000);
  EXPECT_EQ(doc.CPCount(), 100000);
  EXPECT_EQ(doc.GetCheckpointItemNo(doc.LastCP()), 999990);
  // Constant-time appends make the last 750,000 cost about three times the
  // first 250,000; a walk over the items or checkpoints per append would
  // make it fifteen times.
  EXPECT_LT(rest, 8 * first) << first << " s, then " << rest << " s";
}

TEST(LayoutInfo, StreamAndHexForms) {
  TRVLayoutInfo a;
  a.LeftMargin = 5;
  a.MaxTextWidth = 600;
  a.BiDiMode = rvbdRightToLeft;
  a.FirstParaAborted = 1;
  a.FirstMarkerListNo = 2;
  rtl::MemoryStream m;
  a.SaveToStream(m, true, false);
  EXPECT_EQ(m.Size(), 4 + 8 + 25 + 16);
  m.SetPosition(0);
  TRVLayoutInfo b;
  b.LoadFromStream(m, true);
  EXPECT_TRUE(b.Loaded);
  EXPECT_EQ(b.MaxTextWidth, 600);
  EXPECT_EQ(b.BiDiMode, rvbdRightToLeft);
  EXPECT_EQ(b.FirstMarkerListNo, 2);

  rtl::MemoryStream text;
  a.SaveTextToStream(text, true);  // the page part only
  text.SetPosition(0);
  const std::string line = text.ReadAll();
  ASSERT_GE(line.size(), 2u);
  EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
  EXPECT_EQ(line.substr(0, 16), "0100000010000000");  // kind 1, length 16
  TRVLayoutInfo c;
  c.LoadText(line.substr(0, line.size() - 2));
  EXPECT_EQ(c.FirstParaAborted, 1);
  EXPECT_EQ(c.LeftMargin, 0);

  EXPECT_EQ(ErrorOf([&] { c.LoadText("000000001800000000"); }), u"Invalid RVF format");  // kind 0, 24 bytes
  EXPECT_THROW(c.LoadText("0000000"), rtl::ReadError);  // odd: no bytes at all
}

TEST(ThumbnailCache, KeepsTheNewestOwners) {
  TRVThumbnailCache cache;
  cache.MaxCount = 2;
  static std::vector<int> freed;
  freed.clear();
  int a = 1, b = 2, c = 3;
  auto release = [](void* owner) { freed.push_back(*static_cast<int*>(owner)); };
  cache.AddThumbnail(&a, release);
  cache.AddThumbnail(&b, release);
  cache.AddThumbnail(&a, release);  // a becomes the newest
  cache.AddThumbnail(&c, release);  // b, now the oldest, gives up its thumbnail
  EXPECT_EQ(freed, std::vector<int>{2});
  EXPECT_TRUE(cache.Contains(&a));
  EXPECT_TRUE(cache.Contains(&c));
  cache.RemoveThumbnail(&a);
  EXPECT_EQ(cache.Count(), 1);
  cache.MaxCount = -1;
  cache.AddThumbnail(&b, release);
  EXPECT_EQ(cache.Count(), 1);

  TestDocument doc;
  EXPECT_EQ(doc.GetThumbnailCache(), doc.GetThumbnailCache());
  int progress = 5;
  EXPECT_FALSE(doc.SaveProgressInit(progress, 5000, rvloTextWrite));  // the host wants no events
  EXPECT_EQ(progress, 0);
  doc.wantsProgress = true;
  EXPECT_FALSE(doc.SaveProgressInit(progress, 1000, rvloTextWrite));
  EXPECT_TRUE(doc.SaveProgressInit(progress, 1001, rvloTextWrite));
  doc.SaveProgressRun(progress, 5, 1001, rvloTextWrite);     // still 0 %
  doc.SaveProgressRun(progress, 501, 1001, rvloTextWrite);   // 50 %
  doc.SaveProgressRun(progress, 502, 1001, rvloTextWrite);   // 50 % again: nothing
  doc.SaveProgressDone(rvloTextWrite);
  using P = std::pair<TRVProgressStage, int>;
  EXPECT_EQ(doc.progress, (std::vector<P>{{rvpstgStarting, 0}, {rvpstgRunning, 50}, {rvpstgEnding, 0}}));
}
