#include "pdf/core/wide_strings.h"

#include <gtest/gtest.h>

#include "platform/rtl/unicode.h"
#include "tests/support/test_support.h"

namespace {

using pdf::TgtWideStringList;

struct Tracked : pdf::TgtObject {
  int* freed;
  explicit Tracked(int* f) : freed(f) {}
  ~Tracked() override { ++*freed; }
};

std::u16string Joined(const TgtWideStringList& l) {
  std::u16string out;
  for (int i = 0; i < l.Count(); ++i) out += l.Get(i) + u"|";
  return out;
}

TEST(WideStringList, PositionsInsertDeleteAndOwnership) {
  TgtWideStringList l;
  l.Insert(5, u"x");
  EXPECT_EQ(l.Count(), 6);
  EXPECT_EQ(Joined(l), u"|||||x|");
  l.Insert(-1, u"no");
  l.Insert(1, u"y");
  EXPECT_EQ(Joined(l), u"|y|||||x|");
  l.Put(7, u"end");  // at Count: appended
  l.Put(9, u"ignored");
  l.Put(0, u"first");
  EXPECT_EQ(Joined(l), u"first|y|||||x|end|");
  EXPECT_EQ(l.Get(-1), u"");
  EXPECT_EQ(l.Get(l.Count()), u"");
  EXPECT_EQ(l.GetObject(-1), nullptr);
  EXPECT_EQ(l.GetObject(l.Count()), nullptr);

  int freed = 0;
  TgtWideStringList owning;
  owning.AddObject(u"a", new Tracked(&freed));
  owning.AddObject(u"b", new Tracked(&freed));
  owning.AddObject(u"c", new Tracked(&freed));
  owning.Delete(0);
  owning.Delete(3);
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(Joined(owning), u"b|c|");
  owning.Clear();
  EXPECT_EQ(freed, 3);

  Tracked kept(&freed);
  {
    TgtWideStringList borrowing(false);
    borrowing.AddObject(u"k", &kept);
    borrowing.Delete(0);
    borrowing.AddObject(u"k", &kept);
  }
  EXPECT_EQ(freed, 3);
}

TEST(WideStringList, LookupsAndSwap) {
  TgtWideStringList l;
  l.Add(u"ABC");
  l.Add(u"\u00e9");
  l.Add(u"abc");
  EXPECT_EQ(l.IndexOfIgnoreCase(u"abc"), 0);
  EXPECT_EQ(l.IndexOf(u"abc"), 2);
  EXPECT_EQ(l.IndexOf(u"ab"), -1);
  EXPECT_EQ(l.IndexOfIgnoreCase(u"\u00c9"), -1);  // only A to Z fold
  l.Swap(0, 2);
  l.Swap(0, 3);
  EXPECT_EQ(Joined(l), u"abc|\u00e9|ABC|");
}

TEST(WideStringList, CustomSortComparesCurrentPositions) {
  TgtWideStringList l(false);
  const std::u16string words[] = {u"pear", u"fig", u"apple", u"kiwi", u"date", u"fig", u"banana", u"cherry"};
  for (const auto& w : words) l.Add(w);
  int calls = 0;
  l.CustomSort([&](TgtWideStringList& list, int32_t a, int32_t b) {
    ++calls;
    return list.Get(a).compare(list.Get(b));
  });
  EXPECT_EQ(Joined(l), u"apple|banana|cherry|date|fig|fig|kiwi|pear|");
  EXPECT_GT(calls, 0);

  TgtWideStringList one;
  one.Add(u"x");
  one.CustomSort([](TgtWideStringList&, int32_t, int32_t) -> int { ADD_FAILURE(); return 0; });
}

TEST(WideStringList, SavesUtf16AndAnsiLines) {
  TgtWideStringList l;
  l.Add(u"a");
  l.Add(u"b");
  rtl::MemoryStream wide;
  l.SaveToStream(wide);
  EXPECT_EQ(wide.Bytes(), std::string("a\0\r\0\n\0b\0\r\0\n\0", 12));

  l.Put(1, u"\u20ac");
  rtl::MemoryStream ansi;
  l.SaveToStreamA(ansi);
  EXPECT_EQ(ansi.Bytes(), "a\r\n\x80\r\n");

  const auto path = testsupport::MakeTempDir() / "list.txt";
  testsupport::WriteFile(path, "older and longer content");
  l.SaveToFile(rtl::AsciiToU16(path.string()));
  EXPECT_EQ(testsupport::ReadFile(path), std::string("a\0\r\0\n\0\xAC\x20\r\0\n\0", 12));
}

}  // namespace
