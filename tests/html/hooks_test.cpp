// The viewer's hooks into a parse (META, refresh, include directives,
// sounds), its other loading roads, the attribute and id lists and the
// conversion of file names to local paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "html/attributes.h"
#include "html/parser.h"
#include "html/viewer.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::u16string Markup(const std::string& bytes) { return html::HtmlSourceFromBytes(bytes); }

// Every text section's characters, sections separated by a space.
std::u16string AllText(const html::TCellBasic& cell) {
  std::u16string out;
  for (const auto& item : cell.Items) {
    if (const auto* block = dynamic_cast<const html::TBlock*>(item.get())) out += AllText(*block->MyCell);
    else if (const auto* section = dynamic_cast<const html::TSection*>(item.get()))
      out += section->Text->BuffS + u" ";
  }
  return out;
}

TEST(HtmlHooks, MetaRefreshIsReportedAfterTheLoadAndNeverFollowed) {
  const struct {
    const char* content;
    int delay;  // -1: no refresh
    const char* url;
  } cases[] = {
      {"5; url=next.htm", 5, "next.htm"},
      {"0", 1, ""},
      {"0;URL=http://example.invalid/", 1, "http://example.invalid/"},
      {"soon", -1, ""},
      {"-3; url=x", -1, ""},
  };
  for (const auto& c : cases) {
    html::RARIDAzuvav viewer;
    std::vector<std::u16string> metas;
    int delay = -1;
    std::u16string url;
    bool loadedFirst = false;
    viewer.OnMeta = [&](html::RARIDAzuvav*, const std::u16string& eq, const std::u16string& name,
                        const std::u16string& content) { metas.push_back(eq + u"|" + name + u"|" + content); };
    viewer.OnMetaRefresh = [&](html::RARIDAzuvav* v, int d, const std::u16string& u) {
      delay = d;
      url = u;
      loadedFirst = !v->Processing() && !v->SectionList().Items.empty();
    };
    viewer.LoadFromString(Markup(std::string("<meta http-equiv=Refresh content=\"") + c.content +
                                 "\"><meta name=author content=me><p>text"));
    EXPECT_EQ(delay, c.delay) << c.content;
    EXPECT_EQ(rtl::ToUtf8(url), c.url) << c.content;
    if (c.delay > 0) {
      EXPECT_TRUE(loadedFirst) << c.content;
    }
    ASSERT_EQ(metas.size(), 2u);
    EXPECT_EQ(metas[0], u"Refresh||" + rtl::FromUtf8(c.content));
    EXPECT_EQ(metas[1], u"|author|me");
  }
  // Without a refresh handler nothing is recorded, and a later load with
  // one does not see an old refresh.
  html::RARIDAzuvav viewer;
  viewer.LoadFromString(Markup("<meta http-equiv=refresh content=3><p>a"));
  int fired = 0;
  viewer.OnMetaRefresh = [&](html::RARIDAzuvav*, int, const std::u16string&) { ++fired; };
  viewer.LoadFromString(Markup("<p>b"));
  EXPECT_EQ(fired, 0);
}

TEST(HtmlHooks, IncludeDirectivesReadTheHooksTextInTheirPlace) {
  html::RARIDAzuvav viewer;
  std::vector<std::u16string> seen;
  viewer.OnInclude = [&](html::RARIDAzuvav*, const std::u16string& command, const rtl::StringList& params,
                         std::u16string& s) {
    std::u16string line = command;
    for (int i = 0; i < params.Count(); ++i) line += u" " + params.Strings(i);
    seen.push_back(line);
    if (command == u"include") s = u"<b>included</b> <!--#nested-->";
    if (command == u"nested") s = u"deeper";
    if (command == u"loop") s = u"<!--#loop-->";
  };
  viewer.LoadFromString(
      Markup("before <!--#include file=\"a&amp;b.htm\" virtual=x/y --> after <!-- plain --> end <!--#loop--> "
             "last"));
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0], u"include file=a&b.htm virtual=x/y");
  EXPECT_EQ(seen[1], u"nested");
  const std::u16string text = AllText(viewer.SectionList());
  EXPECT_NE(text.find(u"before included deeper after end"), std::u16string::npos) << rtl::ToUtf8(text);
  // A directive that keeps including itself is cut off; the rest is read.
  EXPECT_NE(text.find(u"last"), std::u16string::npos) << rtl::ToUtf8(text);
  EXPECT_LE(seen.size(), 1003u);

  // Without a hook the directive is a comment.
  html::RARIDAzuvav plain;
  plain.LoadFromString(Markup("a <!--#include file=x--> b"));
  EXPECT_EQ(AllText(plain.SectionList()).find(u"include"), std::u16string::npos);
}

TEST(HtmlHooks, BackgroundSoundsAskTheHostAndLoadsStopThem) {
  html::RARIDAzuvav viewer;
  std::vector<std::u16string> calls;
  viewer.OnSoundRequest = [&](html::RARIDAzuvav*, const std::u16string& src, int loop, bool stop) {
    calls.push_back(src + u"/" + rtl::FromUtf8(std::to_string(loop)) + (stop ? u"/stop" : u""));
  };
  viewer.LoadFromString(Markup("<bgsound src=a.wav><bgsound src=b.wav loop=3><bgsound loop=2><p>x"));
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], u"/0/stop");
  EXPECT_EQ(calls[1], u"a.wav/1");
  EXPECT_EQ(calls[2], u"b.wav/3");
}

TEST(HtmlHooks, IdsAndAnchorNamesAreIndexedTheLastDefinitionWinning) {
  html::RARIDAzuvav viewer;
  viewer.LoadFromString(Markup("<p id=First>a</p><a name=\"#top\">t</a><p id=first>b</p><p id=\"\">c"));
  html::TIDNameList& ids = viewer.SectionList().IDNameList;
  EXPECT_EQ(ids.Count(), 3);  // First, first, TOP
  auto* top = dynamic_cast<html::TChPosObj*>(ids.Find(u"TOP"));
  ASSERT_NE(top, nullptr);
  auto* lower = dynamic_cast<html::TChPosObj*>(ids.Find(u"first"));
  ASSERT_NE(lower, nullptr);
  EXPECT_GT(lower->ChPos, top->ChPos);
  ids.AddChPosObject(u"first", 1);
  EXPECT_EQ(dynamic_cast<html::TChPosObj*>(ids.Find(u"first"))->ChPos, 1);
  viewer.Clear();
  EXPECT_EQ(viewer.SectionList().IDNameList.Count(), 0);
}

TEST(HtmlAttributes, ClassIdTitleAndLines) {
  html::TAttributeList list;
  list.push_back({html::attr::Class, u"CLASS", 0, false, u"  Zeta alpha\tMid ", 0});
  list.push_back({html::attr::ID, u"ID", 0, false, u"MyId", 0});
  list.push_back({html::attr::Title, u"TITLE", 0, false, u"Some Title", 0});
  list.push_back({html::attr::ID, u"ID", 0, false, u"second", 0});
  EXPECT_EQ(list.TheClass(), u"alpha.mid.zeta");
  EXPECT_EQ(list.TheID(), u"myid");
  EXPECT_EQ(list.TheTitle(), u"Some Title");
  const rtl::StringList lines = list.CreateStringList();
  ASSERT_EQ(lines.Count(), 4);
  EXPECT_EQ(lines.Strings(0), u"CLASS=  Zeta alpha\tMid ");
  EXPECT_EQ(lines.Strings(3), u"ID=second");
  list.Clear();
  EXPECT_EQ(list.TheID(), u"");
  EXPECT_EQ(list.TheClass(), u"");
}

TEST(HtmlPaths, UrlsBecomeLocalPaths) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"file:///home/u/a%20b.htm", "/home/u/a b.htm"},
      {"FILE:/tmp/x.gif", "/tmp/x.gif"},
      {"file://host/x", "host/x"},
      {"img\\a.gif", "img/a.gif"},
      {"%41b%42", "%41bB"},     // a "%" first is kept
      {"a%4", "a%4"},           // among the last two
      {"a%zz%41x", "a%zz%41x"}, // the first bad pair stops the decoding
      {"a%2541", "a%41"},       // a decoded "%" is not decoded again
      {"file:x", "file:x"},     // no "/": kept
  };
  for (const auto& c : cases) EXPECT_EQ(rtl::ToUtf8(html::UrlToLocalPath(rtl::FromUtf8(c.in))), c.out) << c.in;
  EXPECT_EQ(html::ResolveLocalPath(u"  /a.gif ", u"/srv/root/"), u"/srv/root/a.gif");
  EXPECT_EQ(html::ResolveLocalPath(u"//net/a.gif", u"/srv/root"), u"//net/a.gif");
  EXPECT_EQ(html::ResolveLocalPath(u"a.gif", u"/srv/root"), u"a.gif");
  EXPECT_EQ(html::ResolveLocalPath(u"/a.gif", u""), u"/a.gif");
}

TEST(HtmlPaths, ExpandedNamesFollowTheCurrentFileTheBaseAndTheServerRoot) {
  const fs::path dir = testsupport::MakeTempDir("expand");
  const fs::path page = dir / "docs" / "p.htm";
  fs::create_directories(page.parent_path());
  std::ofstream(page) << "<p>x";
  html::RARIDAzuvav viewer;
  viewer.LoadFromFile(rtl::FromUtf8(page.string()));
  const std::string docs = page.parent_path().string();
  EXPECT_EQ(rtl::ToUtf8(viewer.HTMLExpandFilename(u"img/a.gif")), docs + "/img/a.gif");
  EXPECT_EQ(rtl::ToUtf8(viewer.HTMLExpandFilename(u"../b.gif")), dir.string() + "/b.gif");
  EXPECT_EQ(viewer.HTMLExpandFilename(u"http://example.invalid/a.gif"), u"http://example.invalid/a.gif");
  EXPECT_EQ(viewer.HTMLExpandFilename(u"file:///tmp/a%20b.gif"), u"/tmp/a b.gif");
  EXPECT_EQ(viewer.HTMLExpandFilename(u"/a.gif"), u"/a.gif");
  viewer.ServerRoot = u"/srv/root";
  EXPECT_EQ(viewer.HTMLExpandFilename(u"/a.gif"), u"/srv/root/a.gif");

  // A network base keeps relative names network names.
  std::ofstream(page) << "<base href=\"http://example.invalid/d/x.htm\"><p>x";
  viewer.Reload();
  EXPECT_EQ(viewer.HTMLExpandFilename(u"a.gif"), u"http://example.invalid/d/a.gif");
  std::ofstream(page) << "<base href=\"file:///srv/site/index.htm\"><p>x";
  viewer.Reload();
  EXPECT_EQ(viewer.HTMLExpandFilename(u"a.gif"), u"/srv/site/a.gif");
}

TEST(HtmlLoading, StreamsReloadsAndTheirFailures) {
  // A UTF-16 little-endian stream; an odd last byte is ignored.
  std::string bytes;
  for (char16_t c : std::u16string(u"<p>\u00e9t\u00e9 \u4e2d</p>")) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  bytes.push_back('x');
  rtl::MemoryStream stream(bytes);
  html::RARIDAzuvav viewer;
  viewer.LoadStream(u"http://example.invalid/s.htm", &stream, html::HTMLType);
  EXPECT_NE(AllText(viewer.SectionList()).find(u"\u00e9t\u00e9 \u4e2d"), std::u16string::npos);
  EXPECT_EQ(viewer.CurrentFile(), u"http://example.invalid/s.htm");
  viewer.LoadStream(u"x", nullptr, html::HTMLType);  // nothing happens
  EXPECT_EQ(viewer.CurrentFile(), u"http://example.invalid/s.htm");
  rtl::MemoryStream text(std::string("a\0<\0b\0", 6));
  viewer.LoadStream(u"t.txt", &text, html::TextType);
  EXPECT_NE(AllText(viewer.SectionList()).find(u"a<b"), std::u16string::npos);
  EXPECT_THROW(viewer.LoadStream(u"p.gif", &text, html::ImgType), std::exception);
  EXPECT_FALSE(viewer.Processing());

  // Reload reads the file again with its type; none: nothing.
  html::RARIDAzuvav empty;
  empty.Reload();
  EXPECT_TRUE(empty.CurrentFile().empty());
  const fs::path dir = testsupport::MakeTempDir("reload");
  const fs::path file = dir / "r.txt";
  std::ofstream(file) << "<b>one";
  html::RARIDAzuvav v;
  v.LoadTextFile(rtl::FromUtf8(file.string()));
  std::ofstream(file) << "<b>two";
  v.Reload();
  EXPECT_EQ(v.CurrentFileType(), html::TextType);
  EXPECT_NE(AllText(v.SectionList()).find(u"<b>two"), std::u16string::npos);
}

}  // namespace
