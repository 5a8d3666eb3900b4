#include <gtest/gtest.h>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/streams.h"

using namespace rtl;

TEST(StringList, SortedListsHonourTheDuplicatesMode) {
  StringList l;
  l.SetSorted(true);
  l.Add(u"b");
  l.Add(u"a");
  EXPECT_EQ(l.Add(u"A"), 0);  // case-insensitive by default: found, ignored
  EXPECT_EQ(l.Count(), 2);
  EXPECT_EQ(l.Text(), u"a\r\nb\r\n");

  l.SetDuplicates(Duplicates::Error);
  EXPECT_THROW(l.Add(u"B"), ListError);
  l.SetCaseSensitive(true);
  l.Add(u"B");  // now a different string: sorts before the lower-case ones
  EXPECT_EQ(l.IndexOf(u"B"), 0);
  EXPECT_THROW(l.Insert(0, u"x"), ListError);  // not on a sorted list

  l.SetDuplicates(Duplicates::Accept);
  l.Add(u"b");
  EXPECT_EQ(l.Count(), 4);
  int index = -1;
  EXPECT_TRUE(l.Find(u"b", index));
  EXPECT_EQ(index, 2);  // the first of the equal entries
}

TEST(StringList, NamesAndValues) {
  StringList l;
  l.SetText(u"x\r\nk=v\r\nK2=a=b");
  EXPECT_EQ(l.Values(u"k"), u"v");
  EXPECT_EQ(l.Values(u"k2"), u"a=b");
  EXPECT_EQ(l.Values(u"x"), u"");  // a line without "=" has no name
  EXPECT_EQ(l.Names(1), u"k");
  l.SetValue(u"k", u"w");
  EXPECT_EQ(l[1], u"k=w");
  l.SetValue(u"K", u"");
  EXPECT_EQ(l.Count(), 2);
  l.SetValue(u"new", u"1");
  EXPECT_EQ(l[2], u"new=1");
}

TEST(StringList, TextSplitsAtEveryLineBreak) {
  StringList cr, lf, crlf;
  cr.SetText(u"a\rb\rc\r");
  lf.SetText(u"a\nb\nc\n");
  crlf.SetText(u"a\r\nb\r\nc");
  for (StringList* l : {&cr, &lf, &crlf}) {
    ASSERT_EQ(l->Count(), 3);
    EXPECT_EQ(l->Text(), u"a\r\nb\r\nc\r\n");
  }
  StringList blanks;
  blanks.SetText(u"\n\r\n");  // two empty lines, no third
  EXPECT_EQ(blanks.Count(), 2);
}

TEST(StringList, BadIndexRaisesTheListError) {
  StringList l;
  l.Add(u"a");
  try {
    (void)l.Strings(5);
    FAIL();
  } catch (const ListError& e) {
    EXPECT_EQ(e.Message(), u"List index out of bounds (5)");
  }
  EXPECT_THROW(l.Delete(-1), ListError);
  EXPECT_THROW(l.Insert(2, u"x"), ListError);
}

TEST(StringList, CommaTextQuotesWhereNeededAndParsesBack) {
  struct Case {
    std::u16string commaText;
    std::vector<std::u16string> items;
  } cases[] = {
      {u"a,b,c", {u"a", u"b", u"c"}},
      {u"\"a b\",\"x,y\",\"q\"\"q\"", {u"a b", u"x,y", u"q\"q"}},
      {u"\"\"", {u""}},
      {u"a,", {u"a", u""}},
  };
  for (const Case& c : cases) {
    StringList l;
    for (const auto& s : c.items) l.Add(s);
    EXPECT_EQ(l.CommaText(), c.commaText);
    StringList back;
    back.SetCommaText(c.commaText);
    ASSERT_EQ(back.Count(), static_cast<int>(c.items.size()));
    for (size_t i = 0; i < c.items.size(); ++i) EXPECT_EQ(back[static_cast<int>(i)], c.items[i]);
  }
  StringList l;
  l.SetCommaText(u"  a  b ,c");  // blanks separate too when not strict
  EXPECT_EQ(l.Count(), 3);
}

TEST(StringList, LoadKeepsTheEncodingForSaving) {
  std::string utf16 = std::string("\xFF\xFE", 2) + std::string("a\0\r\0\n\0\xAC\x20", 8);
  MemoryStream in(utf16);
  StringList l;
  l.LoadFromStream(in);
  ASSERT_EQ(l.Count(), 2);
  EXPECT_EQ(l[1], u"\u20AC");
  EXPECT_EQ(l.Encoding(), TextEncoding::Utf16LE);
  MemoryStream out;
  l.SaveToStream(out);
  EXPECT_EQ(out.Bytes(), utf16 + std::string("\r\0\n\0", 4));

  MemoryStream ansi(std::string("caf\xE9"));
  l.LoadFromStream(ansi);
  EXPECT_EQ(l[0], u"caf\u00E9");
}

namespace {
struct Counted : Object {
  explicit Counted(int* alive) : alive_(alive) { ++*alive_; }
  ~Counted() override { --*alive_; }
  int* alive_;
};
struct Child : Component {
  Child(Component* owner, int* alive) : Component(owner), alive_(alive) { ++*alive_; }
  ~Child() override { --*alive_; }
  int* alive_;
};
struct Plain : Persistent {};
struct Other : Persistent {};
}  // namespace

TEST(Ownership, OwningListsAndComponentsFreeWhatTheyHold) {
  int alive = 0;
  {
    StringList l;
    l.SetOwnsObjects(true);
    l.AddObject(u"a", new Counted(&alive));
    l.AddObject(u"b", new Counted(&alive));
    l.Delete(0);
    EXPECT_EQ(alive, 1);
    StringList copy(l);  // shares, never frees
    EXPECT_FALSE(copy.OwnsObjects());
  }
  EXPECT_EQ(alive, 0);
  {
    ObjectList<Counted> list;
    Counted* kept = new Counted(&alive);
    list.Add(new Counted(&alive));
    list.Add(kept);
    EXPECT_EQ(list.Extract(kept), kept);
    delete kept;
    EXPECT_THROW(list.Items(3), ListError);
  }
  EXPECT_EQ(alive, 0);
  {
    Component root;
    auto* a = new Child(&root, &alive);
    new Child(a, &alive);
    new Child(&root, &alive);
    EXPECT_EQ(root.ComponentCount(), 2);
    delete a;  // leaves its owner's list, frees its own child
    EXPECT_EQ(root.ComponentCount(), 1);
    EXPECT_EQ(alive, 1);
  }
  EXPECT_EQ(alive, 0);
}

TEST(Persistent, AssignWithoutSupportNamesBothClasses) {
  Plain p;
  Other o;
  try {
    p.Assign(o);
    FAIL();
  } catch (const ConvertError& e) {
    EXPECT_EQ(e.Message(), u"Cannot assign a Other to a Plain");
  }
}
