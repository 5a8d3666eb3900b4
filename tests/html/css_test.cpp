// The style sheet reader, the URL helpers and the cascade: selector keys,
// shorthands, the STYLE attribute, contextual rules and linked sheets.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "html/css.h"
#include "html/viewer.h"
#include "platform/rtl/unicode.h"
#include "tests/support/test_support.h"

namespace {

using namespace html;
namespace fs = std::filesystem;

// A sheet given as text, read as a STYLE element's content.
void ReadSheet(TStyleList& styles, const std::u16string& text, bool fromLink = false,
               const std::u16string& base = {}) {
  size_t at = 0;
  char16_t ch = u' ';
  CssReader().ParseStyleSheet(styles, ch, [&] { return at < text.size() ? text[at++] : char16_t(0); }, fromLink,
                              base);
}

std::vector<std::u16string> KeysOf(const TStyleList& styles) {
  std::vector<std::u16string> keys;
  for (const auto& [key, props] : styles.Entries()) keys.push_back(key);
  return keys;
}

std::u16string TextOf(const TProperties& p, PropIndices i) { return p.Text(i); }

TEST(HtmlCss, SelectorsBecomeTheKeysTheCascadeLooksUp) {
  const struct {
    const char16_t* sheet;
    std::vector<std::u16string> keys;  // besides the default sheet
  } cases[] = {
      {u"P.B.A {color: red}", {u"p.a.b"}},
      {u"A:hover.X#n {color: red}", {u"a.x#n:hover"}},
      {u"#n:hover {color: red}", {u"#n:hover"}},
      {u"a:hover.x {color: red}", {u"a.x:hover"}},
      {u"* p {color: red}", {u"p"}},
      {u"*.x {color: red}", {u".x"}},
      {u"h1, h2 {color: red}", {u"h1", u"h2"}},
      {u"div p {color: red}", {u"p 110div "}},
      {u"div > p {color: red}", {u"p 110div> "}},
      {u"div>p {color: red}", {u"p 110div> "}},
      {u"ul li a {color: red}", {u"a 210li ul "}},
      {u"<!-- p {color: red} -->", {u"p"}},
      {u"/* c */ p /* d */ {color: /* e */ red}", {u"p"}},
      {u"@import url(x.css); p {color: red}", {u"p"}},
      {u"@media print { p {color: red} } q {color: red}", {u"q"}},
      {u"@media screen, print { p {color: red} } q {color: red}", {u"p", u"q"}},
      {u"@font-face { x: y { z } } q {color: red}", {u"q"}},
  };
  for (const auto& c : cases) {
    TStyleList styles;
    const size_t before = styles.Entries().size();
    ReadSheet(styles, c.sheet);
    std::vector<std::u16string> keys = KeysOf(styles);
    EXPECT_EQ(keys.size(), before + c.keys.size()) << rtl::ToUtf8(c.sheet);
    for (const std::u16string& k : c.keys) {
      const TProperties* p = styles.Find(k);
      ASSERT_TRUE(p) << rtl::ToUtf8(c.sheet) << " lacks " << rtl::ToUtf8(k);
      EXPECT_EQ(std::get<int32_t>(p->Props[Color_]), static_cast<int32_t>(graphics::clRed));
    }
  }
}

TEST(HtmlCss, ShorthandsExpandIntoTheLongProperties) {
  TStyleList styles;
  ReadSheet(styles,
            u"m1 {margin: 1px 2px} m3 {margin: 1px 2px 3px} pd {padding: 5px}"
            u"bt {border-top: 2px dotted #f00} b {border: 1px solid red}"
            u"f {font: italic bold 12px/1.5 Arial, sans-serif} f7 {font: 700 10pt x}"
            u"bg {background: url(a.gif) no-repeat #fff left top} bn {background: none}"
            u"ls {list-style: square url(l.gif)}"
            u"imp {color: red !important; background-color: blue}");
  auto at = [&](const char16_t* key) -> const TProperties& { return *styles.Find(key); };
  EXPECT_EQ(TextOf(at(u"m1"), MarginTop), u"1px");
  EXPECT_EQ(TextOf(at(u"m1"), MarginBottom), u"1px");
  EXPECT_EQ(TextOf(at(u"m1"), MarginRight), u"2px");
  EXPECT_EQ(TextOf(at(u"m1"), MarginLeft), u"2px");
  EXPECT_EQ(TextOf(at(u"m3"), MarginBottom), u"3px");
  EXPECT_EQ(TextOf(at(u"m3"), MarginLeft), u"2px");
  for (int i = PaddingTop; i <= PaddingLeft; ++i) EXPECT_EQ(at(u"pd").Text(PropIndices(i)), u"5px");
  EXPECT_EQ(TextOf(at(u"bt"), BorderTopWidth), u"2px");
  EXPECT_EQ(TextOf(at(u"bt"), BorderTopStyle), u"dotted");
  EXPECT_EQ(std::get<int32_t>(at(u"bt").Props[BorderTopColor]), static_cast<int32_t>(graphics::clRed));
  EXPECT_TRUE(std::holds_alternative<int32_t>(at(u"bt").Props[BorderBottomWidth]));  // untouched: NoValue
  for (int i = BorderTopWidth; i <= BorderLeftWidth; ++i) EXPECT_EQ(at(u"b").Text(PropIndices(i)), u"1px");
  for (int i = BorderTopStyle; i <= BorderLeftStyle; ++i) EXPECT_EQ(at(u"b").Text(PropIndices(i)), u"solid");
  EXPECT_EQ(std::get<int32_t>(at(u"b").Props[BorderLeftColor]), static_cast<int32_t>(graphics::clRed));
  EXPECT_EQ(TextOf(at(u"f"), FontStyle), u"italic");
  EXPECT_EQ(TextOf(at(u"f"), FontWeight), u"bold");
  EXPECT_EQ(TextOf(at(u"f"), FontSize), u"12px");
  EXPECT_EQ(TextOf(at(u"f"), LineHeight), u"1.5");
  EXPECT_EQ(TextOf(at(u"f"), FontFamily), u"arial,sans-serif");
  EXPECT_EQ(TextOf(at(u"f7"), FontSize), u"10pt");
  EXPECT_EQ(TextOf(at(u"f7"), FontWeight), u"");  // a numeric weight is ignored
  EXPECT_EQ(TextOf(at(u"bg"), BackgroundImage), u"url(a.gif)");
  EXPECT_EQ(TextOf(at(u"bg"), BackgroundRepeat), u"no-repeat");
  EXPECT_EQ(std::get<int32_t>(at(u"bg").Props[BackgroundColor]), static_cast<int32_t>(graphics::clWhite));
  EXPECT_EQ(TextOf(at(u"bg"), BackgroundPosition), u"left top ");
  EXPECT_EQ(TextOf(at(u"bn"), BackgroundImage), u"none");
  EXPECT_EQ(std::get<int32_t>(at(u"bn").Props[BackgroundColor]), static_cast<int32_t>(clNone));
  EXPECT_EQ(TextOf(at(u"ls"), ListStyleType), u"square");
  EXPECT_EQ(TextOf(at(u"ls"), ListStyleImage), u"url(l.gif)");
  // A priority stays in the value, and the colour conversion refuses it.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(at(u"imp").Props[Color_]));
  EXPECT_EQ(std::get<int32_t>(at(u"imp").Props[BackgroundColor]), static_cast<int32_t>(graphics::clBlue));
}

TEST(HtmlCss, StyleAttributesAndSheetsTreatBadColoursApart) {
  TProperties attr;
  CssReader().ParseStyleAttribute(u"COLOR: Red; font-family: 'Times New Roman'; margin: 3px", attr);
  EXPECT_EQ(std::get<int32_t>(attr.Props[Color_]), static_cast<int32_t>(graphics::clRed));
  EXPECT_EQ(attr.Text(FontFamily), u"times new roman");
  EXPECT_EQ(attr.Text(MarginLeft), u"3px");
  TProperties bad;
  CssReader().ParseStyleAttribute(u"color: nosuchcolour", bad);
  EXPECT_EQ(std::get<int32_t>(bad.Props[Color_]), 0);  // black
  TStyleList styles;
  styles.Initialize(u"Arial", u"Courier New", 12, 0, 0xFF0000, 0x800080, 0xFF0000, true, 0, 5, 10);
  ReadSheet(styles, u"p {color: blue} p {color: nosuchcolour}");
  EXPECT_EQ(std::get<int32_t>(styles.Find(u"p")->Props[Color_]), static_cast<int32_t>(graphics::clBlue));
  // A rule for "a" reaches every link; ":link" colours hover and visited too.
  ReadSheet(styles, u"a {color: green} :link {color: red}");
  EXPECT_EQ(std::get<int32_t>(styles.Find(u"::link")->Props[Color_]), static_cast<int32_t>(graphics::clGreen));
  EXPECT_EQ(std::get<int32_t>(styles.Find(u"::hover")->Props[Color_]), static_cast<int32_t>(graphics::clRed));
  EXPECT_EQ(std::get<int32_t>(styles.Find(u"::visited")->Props[Color_]), static_cast<int32_t>(graphics::clRed));
  bool linksActive = false;
  styles.MasterLinksActive = &linksActive;
  ReadSheet(styles, u"a:hover {color: red}");
  EXPECT_TRUE(linksActive);
}

// A property stack of the document entry and the given elements.
struct Stack {
  TStyleList styles;
  std::vector<std::unique_ptr<TProperties>> entries;
  Stack() {
    styles.Initialize(u"Arial", u"Courier New", 12, 0, 0xFF0000, 0x800080, 0xFF0000, true, 0, 5, 10);
    entries.push_back(std::make_unique<TProperties>());
    entries.back()->CopyDefault(*styles.DefProp());
  }
  TProperties& Push(const std::u16string& tag, const std::u16string& cls = {}, const std::u16string& id = {}) {
    auto p = std::make_unique<TProperties>();
    p->Inherit(tag, *entries.back());
    p->Combine(styles, tag, nullptr, {}, {}, id, cls, entries);
    entries.push_back(std::move(p));
    return *entries.back();
  }
  void Pop(size_t n = 1) { entries.resize(entries.size() - n); }
};

Color ColourOf(const TProperties& p) { return static_cast<Color>(std::get<int32_t>(p.Props[Color_])); }

TEST(HtmlCascade, RulesApplyInPrecedenceOrderAndContextually) {
  Stack s;
  ReadSheet(s.styles,
            u"p {color: #000001} .c {color: #000002} p.c {color: #000003} #i {color: #000004}"
            u"div > p {color: #000005} span p {color: #000006} ul li.x q {color: #000007}"
            u".a.b {color: #000008}");
  EXPECT_EQ(ColourOf(s.Push(u"p")), 0x010000u);
  s.Pop();
  EXPECT_EQ(ColourOf(s.Push(u"q", u"c")), 0x020000u);
  s.Pop();
  EXPECT_EQ(ColourOf(s.Push(u"p", u"c")), 0x030000u);
  s.Pop();
  EXPECT_EQ(ColourOf(s.Push(u"p", u"c", u"i")), 0x040000u);  // the id comes after the class
  s.Pop();
  s.Push(u"div");
  EXPECT_EQ(ColourOf(s.Push(u"p")), 0x050000u);  // a P directly in a DIV
  s.Pop();
  s.Push(u"span");
  EXPECT_EQ(ColourOf(s.Push(u"p")), 0x060000u);  // in a SPAN in a DIV: not the child rule
  s.Pop(3);
  s.Push(u"ul");
  s.Push(u"li", u"x.y");
  s.Push(u"b");
  EXPECT_EQ(ColourOf(s.Push(u"q")), 0x070000u);  // ancestors need not be adjacent
  s.Pop(4);
  s.Push(u"ul");
  s.Push(u"li");
  EXPECT_NE(ColourOf(s.Push(u"q")), 0x070000u);
  s.Pop(3);
  EXPECT_EQ(ColourOf(s.Push(u"q", u"a.b")), 0x080000u);
  s.Pop();
  // The STYLE attribute comes last.
  TProperties attr;
  CssReader().ParseStyleAttribute(u"color: #000009", attr);
  auto p = std::make_unique<TProperties>();
  p->Inherit(u"p", *s.entries.back());
  p->Combine(s.styles, u"p", &attr, {}, {}, u"i", u"c", s.entries);
  EXPECT_EQ(ColourOf(*p), 0x090000u);
}

TEST(HtmlCascade, SizesClearsAndBackgroundPositions) {
  Stack s;
  ReadSheet(s.styles,
            u"b {font-size: larger} big {font-size: xx-large} q {clear: left}"
            u"s {background-position: top} u {background-position: 10px left} i {background-position: 50%}"
            u"em {background-position: left top; background-repeat: repeat-x; background-attachment: fixed}");
  s.Push(u"span");
  EXPECT_DOUBLE_EQ(std::get<double>(s.Push(u"b").Props[FontSize]), 15.0);
  EXPECT_DOUBLE_EQ(std::get<double>(s.Push(u"big").Props[FontSize]), 36.0);
  s.Pop(2);
  TProperties& q = s.Push(u"q");
  ClearAttrType clr = clrNone;
  EXPECT_TRUE(q.GetClear(clr));
  EXPECT_EQ(clr, clLeft);
  EXPECT_FALSE(q.GetClear(clr));  // a clear applies once
  s.Pop();
  const struct {
    const char16_t* tag;
    PositionKind x, y;
    int32_t xv, yv;
    bool repeatX, repeatY, fixed;
  } cases[] = {
      {u"s", pCenter, pTop, 0, 0, true, true, false},
      {u"u", pLeft, pDim, 0, 10, true, true, false},
      {u"i", PPercent, pCenter, 50, 0, true, true, false},
      {u"em", pLeft, pTop, 0, 0, true, false, true},
      {u"tt", pDim, pDim, 0, 0, true, true, false},  // unset: the top left
  };
  for (const auto& c : cases) {
    PositionRecArray pos;
    s.Push(c.tag).GetBackgroundPos(16, 8, pos);
    s.Pop();
    EXPECT_EQ(pos[0].PosType, c.x) << rtl::ToUtf8(c.tag);
    EXPECT_EQ(pos[1].PosType, c.y) << rtl::ToUtf8(c.tag);
    // Keywords leave the value as it was.
    if (c.x == pDim || c.x == PPercent) EXPECT_EQ(pos[0].Value, c.xv) << rtl::ToUtf8(c.tag);
    if (c.y == pDim || c.y == PPercent) EXPECT_EQ(pos[1].Value, c.yv) << rtl::ToUtf8(c.tag);
    EXPECT_EQ(pos[0].RepeatD, c.repeatX) << rtl::ToUtf8(c.tag);
    EXPECT_EQ(pos[1].RepeatD, c.repeatY) << rtl::ToUtf8(c.tag);
    EXPECT_EQ(pos[0].Fixed, c.fixed) << rtl::ToUtf8(c.tag);
  }
}

TEST(HtmlCascade, UpdateFollowsTheNewParentWhereTheElementSetNothing) {
  Stack s;
  ReadSheet(s.styles, u"b {color: red}");
  TProperties& b = s.Push(u"b");
  TProperties parent;
  parent.Props[Color_] = static_cast<int32_t>(graphics::clBlue);
  parent.Props[FontFamily] = std::u16string(u"courier new");
  b.Update(parent);
  EXPECT_EQ(ColourOf(b), graphics::clRed);  // its own rule stays
  EXPECT_EQ(b.Text(FontFamily), u"courier new");
  EXPECT_EQ(AlignmentFromText(u"AbsMiddle"), AMiddle);
  EXPECT_EQ(AlignmentFromText(u"justify"), AJustify);
  EXPECT_EQ(AlignmentFromText(u"sideways"), ANone);
}

TEST(HtmlCss, HostileSheetsEndInTime) {
  std::u16string many;
  for (int i = 0; i < 100000; ++i) many += u".c" + DecimalText(i) + u" {color: red}\r";
  std::u16string longSelector;
  for (int i = 0; i < 10000; ++i) longSelector += u"div ";
  longSelector += u"p {color: red} q {color: blue}";
  std::u16string nested = u"@media print {";
  nested += std::u16string(100000, u'{');
  nested += u" q {color: blue}";
  const struct {
    std::u16string sheet;
    size_t added;
  } cases[] = {
      {many, 100000},
      {longSelector, 2},
      {nested, 0},  // the block never closes: nothing after it is a rule
      {u"p {color: red} /* never closed", 1},
      {u"p {font-size: 1e9px; width: 99999999999px; margin-top: -1e20px; line-height: 1e30}", 1},
  };
  for (const auto& c : cases) {
    TStyleList styles;
    const size_t before = styles.Entries().size();
    ReadSheet(styles, c.sheet);
    EXPECT_EQ(styles.Entries().size() - before, c.added);
  }
}

TEST(HtmlCss, AnUnterminatedCommentEndsAtTheStyleEndTag) {
  RARIDAzuvav viewer;
  viewer.LoadFromString(HtmlSourceFromBytes("<style>p {color: red} /* open\n</style><p>after</p>"));
  EXPECT_TRUE(viewer.SectionList().Styles->Find(u"p"));
  std::u16string text;
  std::function<void(const TCellBasic&)> collect = [&](const TCellBasic& cell) {
    for (const auto& item : cell.Items) {
      if (auto* b = dynamic_cast<const TBlock*>(item.get())) collect(*b->MyCell);
      if (auto* sec = dynamic_cast<const TSection*>(item.get())) text += sec->Text->BuffS;
    }
  };
  collect(viewer.SectionList());
  EXPECT_NE(text.find(u"after"), std::u16string::npos) << rtl::ToUtf8(text);
  EXPECT_EQ(text.find(u"open"), std::u16string::npos);
}

class RecordingHost : public ViewerHost {};

std::string Utf16Le(const std::string& ascii) {
  std::string r("\xFF\xFE", 2);
  for (char c : ascii) {
    r.push_back(c);
    r.push_back('\0');
  }
  return r;
}

TEST(HtmlLinkedSheets, LocalFilesAreReadUnderTheirRulesAndNetworkNamesNever) {
  const fs::path dir = testsupport::MakeTempDir("css-link");
  fs::create_directories(dir / "site" / "css");
  fs::create_directories(dir / "site" / "sub");
  fs::create_directories(dir / "shared");
  testsupport::WriteFile(dir / "site" / "css" / "a.css", "p { background: url(b.png) } q { color: red }\r\n");
  testsupport::WriteFile(dir / "site" / "x.css", "\xEF\xBB\xBF" "s { list-style-image: url('i.gif') }");
  testsupport::WriteFile(dir / "shared" / "o.css", Utf16Le("u{color:red}"));
  const fs::path fifo = dir / "site" / "fifo.css";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  {
    std::ofstream big(dir / "site" / "big.css", std::ios::binary);
    big.seekp((100 << 20) - 1);
    big.put('x');
  }
  const fs::path page = dir / "site" / "sub" / "page.html";
  testsupport::WriteFile(page,
                         "<link rel=stylesheet href=\"../css/a.css\">"
                         "<LINK REL=StyleSheet HREF='../x.css'>"
                         "<link rel=stylesheet href=\"../../shared/o.css\">"
                         "<link rel=stylesheet href=\"/dev/zero\">"
                         "<link rel=stylesheet href=\"../fifo.css\">"
                         "<link rel=stylesheet href=\"../big.css\">"
                         "<link rel=stylesheet href=\"http://example.invalid/a.css\">"
                         "<link rel=stylesheet href=\"missing.css\">"
                         "<link rel=alternate href=\"../x.css\">"
                         "<p>text</p>");
  auto host = std::make_shared<RecordingHost>();
  RARIDAzuvav viewer(host);
  viewer.LoadFromFile(rtl::FromUtf8(page.string()));
  const TStyleList& styles = *viewer.SectionList().Styles;
  const std::string site = fs::weakly_canonical(dir / "site").string();
  ASSERT_TRUE(styles.Find(u"p"));
  EXPECT_EQ(styles.Find(u"p")->Text(BackgroundImage), rtl::FromUtf8("url(" + site + "/css/b.png)"));
  EXPECT_TRUE(styles.Find(u"q"));
  ASSERT_TRUE(styles.Find(u"s"));
  EXPECT_EQ(styles.Find(u"s")->Text(ListStyleImage), rtl::FromUtf8("url(" + site + "/i.gif)"));
  EXPECT_TRUE(styles.Find(u"u"));  // UTF-16 with its BOM

  std::string notes;
  for (const auto& n : host->notes) notes += rtl::ToUtf8(n) + "\n";
  for (const std::string& want :
       {"Read from outside the document's folder: " + site + "/css/a.css",
        "Read from outside the document's folder: " + site + "/x.css",
        std::string("Style sheet skipped (system path): /dev/zero"),
        "Style sheet skipped (not a regular file): " + site + "/fifo.css",
        "Style sheet skipped (larger than 4 MiB): " + site + "/big.css",
        std::string("Not fetched (network address): http://example.invalid/a.css"),
        "Style sheet not found: " + site + "/sub/missing.css"})
    EXPECT_NE(notes.find(want + "\n"), std::string::npos) << want << "\n" << notes;
  EXPECT_EQ(host->notes.size(), 8u) << notes;

  // The sheets of one document share a budget.
  std::vector<std::u16string> budgetNotes;
  const auto note = [&](const std::u16string& line) { budgetNotes.push_back(line); };
  const std::u16string x = rtl::FromUtf8((dir / "site" / "x.css").string());
  EXPECT_TRUE(FetchLinkedSheet(x, {}, {}, note, 100).read);
  EXPECT_FALSE(FetchLinkedSheet(x, {}, {}, note, 10).read);
  ASSERT_EQ(budgetNotes.size(), 1u);
  EXPECT_EQ(budgetNotes[0], u"Style sheet skipped (the document's sheets pass 64 MiB): " + x);
}

}  // namespace
