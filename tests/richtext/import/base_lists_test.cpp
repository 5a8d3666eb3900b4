#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/exceptions.h"
#include "richtext/import/base_lists.h"

namespace richtext {
namespace {

struct Counted {
  explicit Counted(int v, int* freed) : value(v), freed_(freed) {}
  ~Counted() { ++*freed_; }
  int value;
  int* freed_;
};

TEST(BaseLists, ObjectListOwnsAndFinds) {
  int freed = 0;
  auto* kept = new Counted(2, &freed);
  {
    TRVList<Counted> list;
    EXPECT_EQ(list.Find(nullptr, [](const Counted*, const Counted*) { return 0; }), -1);
    for (int v : {1, 3, 5, 7}) list.Add(new Counted(v, &freed));
    list.Insert(1, kept);
    auto byValue = [](const Counted* item, const Counted* key) { return item->value - key->value; };
    Counted five(5, &freed), four(4, &freed);
    EXPECT_EQ(list.Find(&five, byValue), 3);
    EXPECT_EQ(list.Find(&four, byValue), -1);
    list.Delete(list.Count() - 1);  // frees 7 only
    EXPECT_EQ(freed, 1);
    list.DeleteAsPointer(1);  // 2 stays alive
    EXPECT_EQ(freed, 1);
    EXPECT_THROW(list.DeleteAsPointer(9), rtl::ListError);
    EXPECT_TRUE(list.OwnsObjects());
    EXPECT_EQ(list.Count(), 3);
  }
  EXPECT_EQ(freed, 1 + 3 + 2);  // the list's three, then the two keys
  EXPECT_EQ(kept->value, 2);
  delete kept;
}

TEST(BaseLists, IntegerAndColourLists) {
  TRVIntegerList list = TRVIntegerList::CreateEx(3, 7);
  EXPECT_TRUE(list.AreAllEqualTo(7));
  EXPECT_EQ(list.AddUnique(7), 0);
  EXPECT_EQ(list.AddUnique(9), 3);
  list.InitWith(0, 0);
  EXPECT_TRUE(list.IsIdentityMap());
  for (int v : {2, 0, 1}) list.Add(v);
  EXPECT_FALSE(list.IsIdentityMap());
  TRVIntegerList map = TRVIntegerList::CreateEx(3, -1);
  list.FillReverseMap(map);
  EXPECT_EQ(map.Items(), (std::vector<int32_t>{1, 2, 0}));
  list.Add(5);
  EXPECT_THROW(list.FillReverseMap(map), rtl::ListError);  // 5 is outside the map
  EXPECT_THROW(list.ItemAt(4), rtl::ListError);
  list.Sort();
  EXPECT_EQ(list.Items(), (std::vector<int32_t>{0, 1, 2, 5}));

  TRVColorList colours;
  colours.AddUnique(0x1FFFFFFF);
  colours.AddUnique(0xFF);
  colours.AddUnique(0xFF);
  EXPECT_EQ(colours.Items(), (std::vector<int32_t>{0xFF}));
}

TEST(BaseLists, IntegerListStreams) {
  TRVIntegerList list;
  list.Add(1);
  list.Add(-1);
  rtl::MemoryStream s;
  list.SaveToStream(s);
  EXPECT_EQ(s.Bytes(), std::string("\x02\0\0\0\x01\0\0\0\xFF\xFF\xFF\xFF", 12));
  s.SetPosition(0);
  TRVIntegerList back;
  back.LoadFromStream(s);
  EXPECT_EQ(back.Items(), list.Items());
  // A count the stream cannot hold reserves nothing.
  for (std::string bad : {std::string("\xFF\xFF\xFF\x7F", 4), std::string("\xFF\xFF\xFF\xFF", 4),
                          std::string("\x02\0\0\0\x01\0\0\0", 8)}) {
    rtl::MemoryStream b(bad);
    EXPECT_THROW(back.LoadFromStream(b), rtl::ReadError);
    EXPECT_EQ(back.Count(), 0);
  }
}

TEST(BaseLists, MemoryStreamGrowsInSteps) {
  TRVMemoryStream s;
  EXPECT_EQ(s.Write("x", 1), 1);
  EXPECT_EQ(s.Capacity(), 262144);
  s.SetSize(262145);
  EXPECT_EQ(s.Capacity(), 524288);
  EXPECT_EQ(s.Position(), 1);
  s.SetSize(0);
  EXPECT_EQ(s.Position(), 0);
  EXPECT_EQ(s.Capacity(), 0);

  char buf[4] = {};
  EXPECT_EQ(s.Seek(-5, rtl::SeekOrigin::Beginning), -5);
  EXPECT_EQ(s.Read(buf, 1), 0);
  EXPECT_EQ(s.Write("y", 1), 0);
  EXPECT_EQ(s.Size(), 0);

  // Writing past the end leaves zeros in the gap; reading stops at the end.
  s.SetPosition(2);
  s.Write("z", 1);
  s.SetPosition(0);
  EXPECT_EQ(s.Read(buf, 4), 3);
  EXPECT_EQ(std::string(buf, 3), std::string("\0\0z", 3));
  EXPECT_EQ(s.Seek(0, rtl::SeekOrigin::End), 3);
  EXPECT_THROW(s.SetSize(INT64_MAX), rtl::StreamError);
  EXPECT_EQ(s.Size(), 3);

  rtl::MemoryStream source("abc");
  source.SetPosition(2);
  TRVMemoryStream loaded;
  loaded.LoadFromStream(source);
  EXPECT_EQ(std::string(loaded.Memory(), 3), "abc");
  rtl::MemoryStream target;
  loaded.SaveToStream(target);
  EXPECT_EQ(target.Bytes(), "abc");
}

}  // namespace
}  // namespace richtext
