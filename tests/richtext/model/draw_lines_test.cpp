// Draw items and the draw-item list: marked ranges, run strings, the layout
// stream and the searches for floating boxes above a line.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/rtl/streams.h"
#include "richtext/format/draw_items.h"
#include "richtext/model/rv_item.h"

using namespace richtext;

namespace {

// A text item that writes formatting data after its first draw item.
class FormattedItem : public TRVTextItemInfo {
 public:
  int saved = 0, loaded = 0;
  void SaveFormattingToStream(rtl::Stream& s) override {
    const int32_t marker = -1, data = 77;
    s.WriteBuffer(&marker, 4);
    s.WriteBuffer(&data, 4);
    ++saved;
  }
  void LoadFormattingFromStream(rtl::Stream& s) override {
    int32_t data = 0;
    s.ReadBuffer(&data, 4);
    loaded += data == 77;
  }
};

std::unique_ptr<TRVDrawLineInfo> Di(int itemNo, int offs = 0, int length = 0, bool newLine = false) {
  auto d = std::make_unique<TRVJustifyDrawLineInfo>(0, 0, 10, 10, itemNo, newLine);
  d->Offs = offs;
  d->Length = length;
  return d;
}

std::vector<int32_t> Words(const std::string& bytes) {
  std::vector<int32_t> w(bytes.size() / 4);
  std::memcpy(w.data(), bytes.data(), w.size() * 4);
  return w;
}

}  // namespace

TEST(DrawLines, MarkedRanges) {
  TRVDrawLines lines;
  for (int i = 0; i < 6; ++i) lines.Add(Di(i));
  lines.MarkForDelete(5, 4);  // nothing freed, nothing to remove
  lines.DeleteMarked();
  EXPECT_EQ(lines.Count(), 6);

  lines.MarkForDelete(2, 4);
  EXPECT_EQ(lines[3], nullptr);
  lines.Insert(2, Di(20));
  EXPECT_THROW(lines.Insert(4, Di(40)), EAssertionFailed);  // only at the marked start
  EXPECT_THROW(lines.Delete(0), EAssertionFailed);  // not next to the range
  lines.Delete(2);  // the slot joins the range: the length stays
  EXPECT_EQ(lines.Count(), 6);
  lines.DeleteMarked();
  ASSERT_EQ(lines.Count(), 3);
  EXPECT_EQ(lines[0]->ItemNo, 0);
  EXPECT_EQ(lines[1]->ItemNo, 1);
  EXPECT_EQ(lines[2]->ItemNo, 5);

  lines.MarkForDelete(0, 2);
  for (int i = 0; i < 3; ++i) lines.Insert(i, Di(100 + i));
  lines.DeleteMarked();  // every slot was filled again
  EXPECT_EQ(lines.Count(), 3);
}

TEST(DrawLines, RunStrings) {
  TRVItemList items;
  TRVTextItemInfo ansi, wide;
  items.AddObject("Hello world", &ansi);
  wide.ItemOptions = ItemOpt(rvioUnicode);
  items.AddObject(std::string("a\0b\0c\0d\0", 8), &wide);
  TRVDrawLines lines;
  lines.Add(Di(0, 7, 5));
  lines.Add(Di(1, 2, 2));
  std::string s;
  lines.GetString(0, items, s);
  EXPECT_EQ(s, "world");
  lines.GetRightString(0, items, s, 3);
  EXPECT_EQ(s, "rld");
  lines.GetSubString(0, items, s, 4, 10);  // cut at the run's end
  EXPECT_EQ(s, "ld");
  lines.GetString(1, items, s);
  EXPECT_EQ(s, std::string("b\0c\0", 4));
}

TEST(DrawLines, LayoutStream) {
  TRVItemList items;
  FormattedItem item;
  items.AddObject("abcdefghi", &item);
  TRVDrawLines lines;
  lines.Add(Di(0, 1, 3, true));
  lines.Add(Di(0, 4, 3, true));
  auto f = std::make_unique<TRVFloatingDrawLineInfo>(1, 2, 3, 4, 0, true);
  f->FloatType = rvdifRight;
  f->FloatHeight = 9;
  lines.Add(std::move(f));
  rtl::MemoryStream out;
  lines.SaveToStream(out, items);
  EXPECT_EQ(item.saved, 1);  // once, after the item's first draw item
  out.SetPosition(0);
  const std::vector<int32_t> w = Words(out.ReadAll());
  // count, code 1 + 48 bytes, formatting (-1, 77), code 1 + 48, code 4 + 76, -2
  ASSERT_EQ(w.size(), size_t(1 + 13 + 2 + 13 + 20 + 1));
  EXPECT_EQ(w[0], 3);
  EXPECT_EQ(w[1], 1);
  EXPECT_EQ(w[14], -1);
  EXPECT_EQ(w[29], 4);
  EXPECT_EQ(w.back(), -2);

  out.SetPosition(0);
  TRVDrawLines back;
  item.DrawItemNo = -1;
  back.LoadFromStream(out, items);
  ASSERT_EQ(back.Count(), 3);
  EXPECT_EQ(item.loaded, 1);
  EXPECT_EQ(item.DrawItemNo, 0);
  auto* bf = dynamic_cast<TRVFloatingDrawLineInfo*>(back[2]);
  ASSERT_NE(bf, nullptr);
  EXPECT_EQ(bf->FloatType, rvdifRight);
  EXPECT_EQ(bf->FloatBottom(), 9);
  EXPECT_EQ(back[1]->Offs, 4);

  // A stream that does not end as written, or claims more than it holds.
  out.SetPosition(0);
  std::string all = out.ReadAll();
  all.resize(all.size() - 4);
  rtl::MemoryStream cut(all);
  EXPECT_ANY_THROW(back.LoadFromStream(cut, items));
  const int32_t huge[] = {0x7FFFFFFF, 0};
  rtl::MemoryStream lying(std::string(reinterpret_cast<const char*>(huge), sizeof huge));
  EXPECT_ANY_THROW(back.LoadFromStream(lying, items));
}

TEST(DrawLines, FloatingBoxesAbove) {
  TRVDrawLines lines;
  auto box = std::make_unique<TRVFloatingDrawLineInfo>(0, 0, 10, 10, 0, true);
  box->FloatTop = 0;
  box->FloatHeight = 50;
  lines.Add(std::move(box));                                          // 0: a box reaching y 50
  lines.Add(std::make_unique<TRVDrawLineInfo>(0, 20, 5, 5, 1, true));  // 1: a line beside it
  lines[1]->FloatingAboveUsed = true;
  lines.Add(std::make_unique<TRVDrawLineInfo>(0, 40, 5, 5, 2, true));  // 2
  lines[2]->FloatingAboveUsed = true;
  lines.Add(std::make_unique<TRVDrawLineInfo>(0, 60, 5, 5, 3, true));  // 3: below the box
  EXPECT_EQ(lines.FindFirstFloatingAboveDrawItem(2, 0, 0, false), 0);
  EXPECT_EQ(lines.FindFirstFloatingAboveDrawItem(3, 0, 0, false), -1);  // the box ends above
  EXPECT_EQ(lines.FindFirstFloatingAboveDrawItem(3, 0, 45, true), 0);
  std::vector<int> found;
  lines.AssignFloatingAboveDrawItem(2, found);
  EXPECT_EQ(found, std::vector<int>{0});
  found.clear();
  lines[2]->FloatingAboveUsed = false;  // the walk back stops at this line start
  lines.AssignFloatingCrossingY(45, 3, found);
  EXPECT_TRUE(found.empty());
}
