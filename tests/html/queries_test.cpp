// The questions a laid-out document answers about a point, a position or
// the selection, as cells and blocks put them to their sections: which
// sections are asked, in which order, and whose answer counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html/document.h"
#include "tests/html/html_test_support.h"
#include "platform/rtl/unicode.h"

namespace {

using namespace html;

// A section that answers every query with its own value (negative ones
// meaning "no") and notes that it was asked.
class Probe : public TSectionBase {
 public:
  Probe(TSectionList* list, std::string name, int answer, std::vector<std::string>& log)
      : TSectionBase(list), name_(std::move(name)), answer_(answer), log_(log) {}
  std::unique_ptr<TSectionBase> CreateCopy(TSectionList* master) const override {
    return std::make_unique<Probe>(master, name_, answer_, log_);
  }
  int Ask() {
    log_.push_back(name_);
    return answer_;
  }
  guResultType GetURL(gdi::Canvas&, int, int, std::unique_ptr<TUrlTarget>& u, TFormControlObj*&,
                      std::u16string&) override {
    if (Ask() < 0) return 0;
    u = std::make_unique<TUrlTarget>();
    u->URL = rtl::FromUtf8(name_);
    return guUrl;
  }
  bool PtInObject(int, int, TImageObj*&, int&, int&) override { return Ask() >= 0; }
  int FindCursor(gdi::Canvas&, int, int, int&, int&, int&, bool&) override { return Ask(); }
  int FindString(int, const std::u16string&, bool) override { return Ask(); }
  int FindStringR(int, const std::u16string&, bool) override { return Ask(); }
  int FindSourcePos(int) override { return Ask(); }
  int FindDocPos(int, bool) override { return Ask(); }
  bool CursorToXY(gdi::Canvas&, int, int&, int&) override { return Ask() >= 0; }
  bool GetChAtPos(int, char16_t&, TIDObject*&) override { return Ask() >= 0; }
  void CopyToClipboard() override {
    if (ParentSectionList->CB) ParentSectionList->CB->AddText(rtl::FromUtf8(name_));
  }

 private:
  std::string name_;
  int answer_;
  std::vector<std::string>& log_;
};

struct Fixture : htmltest::SectionListOnMetafile {
  std::vector<std::string> log;
  TBlock* block = nullptr;
  // A block holding sections a, b, c (answers given), each 10 positions
  // long from position 0, painted a over 0..30, b over 10..40, c over 20..50;
  // b is stacked on top (z-index 1).
  Fixture(int a, int b, int c, const std::u16string& tag = u"div") {
    auto prop = Prop(tag);
    prop->PropClass = u"";
    auto owned = std::make_unique<TBlock>(&list, *prop, &list);
    block = owned.get();
    const int answers[3] = {a, b, c};
    const char* names[3] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
      auto p = std::make_unique<Probe>(&list, names[i], answers[i], log);
      p->StartCurs = 10 * i;
      p->Len = 10;
      p->DrawTop = 10 * i;
      p->DrawBot = 10 * i + 30;
      p->ZIndex = i == 1 ? 1 : 0;
      block->MyCell->Items.push_back(std::move(p));
    }
    block->MyCell->StartCurs = block->StartCurs = 0;
    block->MyCell->Len = block->Len = 30;
    block->DrawSort();
    list.Items.push_back(std::move(owned));
    list.Len = 30;
  }
  std::string Asked() {
    std::string s;
    for (const auto& n : log) s += n;
    log.clear();
    return s;
  }
};

TEST(HtmlQueries, CellsAndBlocksAskTheirSectionsInTheirOrder) {
  struct Case {
    const char* what;
    int a, b, c;
    int (*ask)(Fixture&);
    int answer;
    const char* asked;
  };
  // Places for the answers' other outputs (the cases are plain functions).
  static int sx, sy, six, siy;
  static TImageObj* obj;
  static char16_t ch;
  static TIDObject* id;
  const Case cases[] = {
      // Hit tests: only the sections painted at Y = 25 (all three), the
      // topmost first (b, stacked above), then the others last to first.
      {"cursor, topmost first", -1, 7, 9,
       [](Fixture& f) {
         int x, y, h;
         bool t;
         return f.block->FindCursor(*f.canvas, 0, 25, x, y, h, t);
       },
       7, "b"},
      {"cursor, past the ones without", 5, -1, -1,
       [](Fixture& f) {
         int x, y, h;
         bool t;
         return f.block->FindCursor(*f.canvas, 0, 25, x, y, h, t);
       },
       5, "bca"},
      {"cursor, only the band at Y = 5", -1, 7, 9,
       [](Fixture& f) {
         int x, y, h;
         bool t;
         return f.block->FindCursor(*f.canvas, 0, 5, x, y, h, t);
       },
       -1, "a"},
      {"object under the point", -1, -1, 3,
       [](Fixture& f) { return f.block->PtInObject(0, 35, obj, six, siy) ? 1 : 0; }, 1, "bc"},
      // Searches and position conversions: through the cell, in order.
      {"search forward", -1, 4, 6, [](Fixture& f) { return f.block->FindString(0, u"x", false); }, 4, "ab"},
      {"search backward", 2, 4, -1, [](Fixture& f) { return f.block->FindStringR(0, u"x", false); }, 4, "cb"},
      {"source position", -1, -1, 8, [](Fixture& f) { return f.block->FindSourcePos(3); }, 8, "abc"},
      {"document position forward", 1, 2, 3, [](Fixture& f) { return f.block->FindDocPos(3, false); }, 1, "a"},
      {"document position back", 1, 2, 3, [](Fixture& f) { return f.block->FindDocPos(3, true); }, 3, "c"},
      {"caret place", -1, 0, 0,
       [](Fixture& f) { return f.block->CursorToXY(*f.canvas, 12, sx, sy) ? 1 : 0; }, 1, "ab"},
      {"character at a position", -1, 0, 0,
       [](Fixture& f) { return f.block->GetChAtPos(12, ch, id) ? 1 : 0; }, 1, "ab"},
      {"character past the cell", 0, 0, 0,
       [](Fixture& f) { return f.block->GetChAtPos(31, ch, id) ? 1 : 0; }, 0, ""},
  };
  for (const Case& k : cases) {
    Fixture f(k.a, k.b, k.c);
    EXPECT_EQ(k.ask(f), k.answer) << k.what;
    EXPECT_EQ(f.Asked(), k.asked) << k.what;
    // Hidden by display:none, the block answers no and asks nobody.
    f.block->DisplayNone = true;
    const int hidden = k.ask(f);
    EXPECT_TRUE(hidden == -1 || hidden == 0) << k.what;
    EXPECT_EQ(f.Asked(), "") << k.what;
  }
  // The document answers its length for a source position nobody has.
  Fixture f(-1, -1, -1);
  EXPECT_EQ(f.list.FindDocPos(3, false), 30);
}

TEST(HtmlQueries, TheLinkUnderAPointAndTheBlocksTitle) {
  Fixture f(-1, -1, 4);
  f.block->BlockTitle = u"box";
  f.block->MyRect = {0, 0, 100, 60};
  f.list.YOff = 10;
  std::unique_ptr<TUrlTarget> url;
  TFormControlObj* control = nullptr;
  std::u16string title;
  // At document Y 45 (window Y 35, inside the box) only c is painted.
  EXPECT_EQ(f.block->GetURL(*f.canvas, 5, 45, url, control, title), guUrl | guTitle);
  ASSERT_TRUE(url);
  EXPECT_EQ(url->URL, u"c");
  EXPECT_EQ(title, u"box");
  EXPECT_EQ(f.Asked(), "c");
  // Left of the box: no title, and b (painted there) has no link.
  title.clear();
  EXPECT_EQ(f.block->GetURL(*f.canvas, -5, 35, url, control, title), guUrl);
  EXPECT_EQ(title, u"");
  EXPECT_EQ(f.Asked(), "bc");
  f.block->DisplayNone = true;
  EXPECT_EQ(f.block->GetURL(*f.canvas, 5, 45, url, control, title), 0);
}

TEST(HtmlQueries, TheSelectionCopiesTheSectionsItOverlaps) {
  const struct {
    const char* what;
    std::u16string tag;
    int selB, selE;
    std::u16string text;
  } cases[] = {
      {"all three, a paragraph ends its line", u"p", 0, 31, u"abc\r\n"},
      {"the paragraph goes on past the selection", u"p", 0, 30, u"abc"},
      {"from the middle of a", u"div", 5, 31, u"abc"},
      {"a ends where the selection starts", u"div", 10, 31, u"bc"},
      {"c starts where it ends", u"div", 0, 20, u"ab"},
      {"empty", u"p", 12, 12, u""},
  };
  for (const auto& k : cases) {
    Fixture f(0, 0, 0, k.tag);
    f.block->TagClass = k.tag + u".";
    f.list.SelB = k.selB;
    f.list.SelE = k.selE;
    std::u16string text;
    const int n = f.list.GetSelTextBuf(text, 100);
    EXPECT_EQ(text, k.text) << k.what;
    EXPECT_EQ(n, static_cast<int>(k.text.size()) + 1) << k.what;
    EXPECT_EQ(f.list.GetSelLength(), static_cast<int>(k.text.size())) << k.what;
    EXPECT_EQ(f.list.CB, nullptr) << k.what;
  }
  // A buffer keeps room for its zero; placeholders are not copied.
  SelTextBuf small(3);
  small.AddText(u"a\x04" u"b\x08" u"cd");
  EXPECT_EQ(small.Buffer, u"ab");
  SelTextCount counter;
  counter.AddText(u"a\x02\x04\x08");
  EXPECT_EQ(counter.Terminate(), 2);
  // A rule copies as a line break.
  htmltest::SectionListOnMetafile doc;
  auto prop = doc.Prop(u"hr");
  THorzLine rule(&doc.list, *prop, 0, false, 0, false, 0, u"", false);
  SelTextBuf sink(10);
  doc.list.CB = &sink;
  rule.CopyToClipboard();
  doc.list.CB = nullptr;
  EXPECT_EQ(sink.Buffer, u"\r\n");
}

}  // namespace
