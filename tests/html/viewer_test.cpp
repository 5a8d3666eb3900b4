// The viewer object: loading plain text, its failures, and the copies it
// lays out for measuring and for pages.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "docengine/render_interfaces.h"
#include "html/viewer.h"
#include "platform/gdi/emf_records.h"
#include "platform/rtl/unicode.h"
#include "tests/docengine/recording_engine.h"
#include "tests/support/test_support.h"

namespace {

using html::RARIDAzuvav;
namespace fs = std::filesystem;

std::u16string U(const fs::path& p) { return rtl::FromUtf8(p.string()); }

std::u16string Lines(int count, int width = 0) {
  std::u16string text;
  for (int i = 1; i <= count; ++i) {
    std::u16string line = u"line " + rtl::FromUtf8(std::to_string(i)) + u" end";
    if (width > 0) line.resize(static_cast<size_t>(width), u'x');
    text += line + u"\r\n";
  }
  return text;
}

struct TextRecord {
  std::u16string text;
  gdi::Rect bounds;
};

std::vector<TextRecord> TextsOf(const graphics::Metafile& metafile) {
  std::vector<TextRecord> out;
  gdi::EnumEnhMetaFile(metafile.EnhancedData(), [&](const gdi::EmfRecord& r) {
    if (r.Type() == gdi::EMR_EXTTEXTOUTW) {
      const gdi::EmrExtTextOut t = gdi::ReadExtTextOut(r);
      out.push_back({t.textW, t.rclBounds});
    }
    return true;
  });
  return out;
}

TEST(HtmlViewer, FullDisplaySizeFollowsTheContent) {
  RARIDAzuvav viewer;
  viewer.LoadTextFromString(u"short");
  struct Case {
    int width;
    bool zero;
  } cases[] = {{0, true}, {-5, true}, {500, false}};
  for (const Case& c : cases) {
    const docengine::TSize size = viewer.FullDisplaySize(c.width);
    if (c.zero) {
      EXPECT_EQ(size.cx, 0) << c.width;
      EXPECT_EQ(size.cy, 0) << c.width;
    } else {
      EXPECT_GT(size.cx, 0);
      EXPECT_LT(size.cx, c.width / 2);
      EXPECT_GT(size.cy, 0);
    }
  }
  // A line that cannot be made narrower widens the display.
  viewer.LoadTextFromString(std::u16string(150, u'W'));
  EXPECT_GE(viewer.FullDisplaySize(500).cx, 900);
  // The copy leaves the viewer's own layout alone.
  EXPECT_GT(viewer.MaxVertical(), 0);
}

TEST(HtmlViewer, AMillionCharacterLineGivesPagesOfAtMost200Inches) {
  RARIDAzuvav viewer;
  viewer.LoadTextFromString(u"head\r\n" + std::u16string(1'000'000, u'a') + u"\r\ntail\r\n");
  const docengine::TSize size = viewer.FullDisplaySize(794);
  EXPECT_EQ(size.cx, RARIDAzuvav::kMaxPageWidth);
  auto pages = viewer.MakePagedMetaFiles(size.cx * 2, 1123);
  ASSERT_TRUE(pages);
  ASSERT_EQ(pages->size(), 1u);
  EXPECT_LE((*pages)[0]->Width(), RARIDAzuvav::kMaxPageWidth);
  // The line is drawn as far as the page shows it, not a million characters.
  size_t longest = 0;
  for (const TextRecord& t : TextsOf(*(*pages)[0])) longest = std::max(longest, t.text.size());
  EXPECT_GT(longest, 1000u);
  EXPECT_LT(longest, 10'000u);
}

TEST(HtmlViewer, PagesCarryEveryLineOnceAndNeverCutOne) {
  RARIDAzuvav viewer;
  viewer.LoadTextFromString(Lines(3000));
  const int height = 1123;
  auto pages = viewer.MakePagedMetaFiles(794, height);
  ASSERT_TRUE(pages);
  ASSERT_GT(pages->size(), 10u);
  int next = 1;
  for (const auto& page : *pages) {
    EXPECT_EQ(page->Width(), 794);
    EXPECT_EQ(page->Height(), height);
    for (const TextRecord& t : TextsOf(*page)) {
      EXPECT_EQ(t.text, u"line " + rtl::FromUtf8(std::to_string(next)) + u" end");
      EXPECT_GE(t.bounds.top, 0) << next;
      EXPECT_LE(t.bounds.bottom, height) << next;
      ++next;
    }
  }
  EXPECT_EQ(next, 3001);
}

TEST(HtmlViewer, AClearedViewerGivesNoPagesAndTheRenderBeginsNoDocument) {
  RARIDAzuvav viewer;
  viewer.LoadTextFromString(u"something");
  ASSERT_TRUE(viewer.MakePagedMetaFiles(500, 500));
  viewer.Clear();
  EXPECT_FALSE(viewer.MakePagedMetaFiles(500, 500));
  docengine::testing::RecordingEngine engine;
  docengine::TgtHtmlViewInterface render;
  render.SetEngine(&engine);
  render.RenderDocument(viewer);
  EXPECT_TRUE(engine.Lines("StartDocument").empty());
}

TEST(HtmlViewer, StreamedPagesAreTheListsPagesOneAtATime) {
  RARIDAzuvav viewer;
  viewer.LoadTextFromString(Lines(300));
  const auto list = viewer.MakePagedMetaFiles(794, 1123);
  ASSERT_TRUE(list);
  ASSERT_GT(list->size(), 2u);
  size_t n = 0;
  const int count = viewer.StreamPagedMetaFiles(794, 1123, [&](const graphics::Metafile& page) {
    ASSERT_LT(n, list->size());
    EXPECT_EQ(page.EnhancedData(), (*list)[n]->EnhancedData()) << n;
    ++n;
  });
  EXPECT_EQ(count, static_cast<int>(list->size()));
  EXPECT_EQ(n, list->size());
  // Too many pages: refused before the first is handed over.
  RARIDAzuvav tall;
  tall.LoadTextFromString(Lines(700));
  EXPECT_THROW(tall.StreamPagedMetaFiles(400, 1, [&](const graphics::Metafile&) { ADD_FAILURE(); }),
               html::EExcessiveSizeError);
  viewer.Clear();
  EXPECT_EQ(viewer.StreamPagedMetaFiles(794, 1123, [&](const graphics::Metafile&) { ADD_FAILURE(); }), 0);
}

// The copies laid out for measuring and paging read the document's text
// where it is, and a change to one of them leaves the original as it was.
TEST(HtmlViewer, LayoutCopiesShareTheTextUntilOneChanges) {
  RARIDAzuvav viewer;
  viewer.LoadTextFromString(Lines(3));
  std::vector<const html::TSection*> sections;
  std::function<void(const html::TCellBasic&)> collect = [&](const html::TCellBasic& cell) {
    for (const auto& item : cell.Items)
      if (const auto* block = dynamic_cast<const html::TBlock*>(item.get())) collect(*block->MyCell);
      else if (const auto* section = dynamic_cast<const html::TSection*>(item.get())) sections.push_back(section);
  };
  collect(viewer.SectionList());
  const size_t originals = sections.size();
  ASSERT_GE(originals, 3u);
  html::TSectionList copy(viewer.SectionList());
  collect(copy);
  ASSERT_EQ(sections.size(), 2 * originals);
  auto* copied = const_cast<html::TSection*>(sections[originals]);
  EXPECT_EQ(&*copied->Text, &*sections[0]->Text);
  const std::string brk = sections[0]->Text->Brk;
  copied->AddOpBrk();
  EXPECT_EQ(copied->Text->Brk.back(), 'a');
  EXPECT_EQ(sections[0]->Text->Brk, brk);
}

TEST(HtmlViewer, MetafileHeightIsLimitedTo4000) {
  RARIDAzuvav viewer;
  viewer.LoadTextFromString(Lines(20));
  try {
    viewer.MakeMetaFile(0, 600, 600, 4001);
    FAIL() << "no error";
  } catch (const html::EExcessiveSizeError& e) {
    EXPECT_EQ(e.Message(), u"Vertical Height exceeds 4000");
  }
  auto metafile = viewer.MakeMetaFile(0, 600, 600, 4000);
  ASSERT_TRUE(metafile);
  EXPECT_EQ(TextsOf(*metafile).size(), 20u);
  auto bitmap = viewer.MakeBitmap(0, 600, 600, 400);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->Height(), 400);
}

TEST(HtmlViewer, ADocumentOfMoreThan10000PagesIsRefused) {
  RARIDAzuvav viewer;
  viewer.LoadTextFromString(Lines(700));
  try {
    viewer.MakePagedMetaFiles(400, 1);
    FAIL() << "no error";
  } catch (const html::EExcessiveSizeError& e) {
    EXPECT_EQ(e.Message(), u"The document needs more than 10,000 pages");
  }
  // Through the render interface nothing is begun.
  docengine::testing::RecordingEngine engine;
  engine.UseTestPage();
  engine.Page().SetHeight(20 + 40 + 50 + 60 + 1);  // a content band one pixel high
  docengine::TgtHtmlViewInterface render;
  render.SetEngine(&engine);
  EXPECT_THROW(render.RenderDocument(viewer), html::EExcessiveSizeError);
  EXPECT_TRUE(engine.Lines("StartDocument").empty());
}

TEST(HtmlViewer, BadFilesFailAtOnceAndKeepTheDocument) {
  const fs::path dir = testsupport::MakeTempDir("bad");
  fs::create_directory(dir / "a.txt");
  const fs::path fifo = dir / "pipe.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path big = dir / "big.txt";
  {
    std::ofstream f(big, std::ios::binary);
    f.seekp((65LL << 20) - 1);
    f.put('x');
  }
  struct Case {
    fs::path file;
    std::u16string message;
  } cases[] = {
      {dir / "missing.txt", u"Can't locate file: "},
      {dir / "a.txt", u"Not a regular file: "},
      {"/dev/zero", u"Not a regular file: "},
      {fifo, u"Not a regular file: "},
      {big, u"The file is larger than 64 MiB: "},
  };
  RARIDAzuvav viewer;
  viewer.LoadTextFromString(u"kept");
  for (const Case& c : cases) {
    try {
      viewer.LoadTextFile(U(c.file));
      ADD_FAILURE() << c.file << ": no error";
    } catch (const rtl::InOutError& e) {
      EXPECT_EQ(e.Message(), c.message + U(c.file));
    }
    EXPECT_FALSE(viewer.Processing());
    EXPECT_EQ(viewer.DocumentSource(), u"kept") << c.file;
    EXPECT_TRUE(viewer.MakePagedMetaFiles(300, 300)) << c.file;
  }
}

TEST(HtmlViewer, NulsBecomeSpacesUpToAHundredThenEndTheText) {
  const fs::path file = testsupport::MakeTempDir("nul") / "nuls.txt";
  testsupport::WriteFile(file, "AB" + std::string(300, '\0') + "CD");
  RARIDAzuvav viewer;
  viewer.LoadTextFile(U(file));
  EXPECT_EQ(viewer.DocumentSource().size(), 304u);  // as read
  auto pages = viewer.MakePagedMetaFiles(2000, 500);
  ASSERT_TRUE(pages);
  const std::vector<TextRecord> texts = TextsOf(*(*pages)[0]);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, u"AB");  // the hundred spaces trail and are not drawn
  EXPECT_EQ(viewer.CurrentFile(), U(file));
  EXPECT_EQ(viewer.CurrentFileType(), html::TextType);
  EXPECT_EQ(viewer.CodePage(), 0);  // the system code page
  // A UTF-8 byte-order mark sets the document's code page; plain text is
  // still shown byte by byte.
  testsupport::WriteFile(file, "\xEF\xBB\xBFtext");
  viewer.LoadTextFile(U(file));
  EXPECT_EQ(viewer.CodePage(), 65001);
}

TEST(HtmlViewer, ATextOfMoreThanAMillionLinesIsRefusedBeforeItIsBuilt) {
  RARIDAzuvav viewer;
  EXPECT_THROW(viewer.LoadTextFromString(std::u16string(1'000'000, u'\n')), rtl::Exception);
  EXPECT_FALSE(viewer.Processing());
  EXPECT_FALSE(viewer.MakePagedMetaFiles(500, 500));
  viewer.LoadTextFromString(u"a\r\nb\n\rc");  // three lines
  auto pages = viewer.MakePagedMetaFiles(500, 500);
  ASSERT_TRUE(pages);
  EXPECT_EQ(TextsOf(*(*pages)[0]).size(), 3u);
}

TEST(HtmlViewer, ArbitraryBytesAndUnitsPageWithoutHarm) {
  std::string bytes;
  for (int i = 0; i < 64 * 1024; ++i) bytes += static_cast<char>((i * 7919) % 251);
  const fs::path file = testsupport::MakeTempDir("bytes") / "bytes.txt";
  testsupport::WriteFile(file, bytes);
  std::u16string units;
  for (int i = 0; i < 4096; ++i) units += static_cast<char16_t>(i % 3 ? 0xD800 + i : 0xDC00 + i);
  const std::u16string sources[] = {u"", u"\r\r\r", units, std::u16string(5000, u'\t') + u"x"};
  RARIDAzuvav viewer;
  viewer.LoadTextFile(U(file));
  ASSERT_TRUE(viewer.MakePagedMetaFiles(800, 1100));
  for (const std::u16string& source : sources) {
    viewer.LoadTextFromString(source);
    viewer.FullDisplaySize(800);
    viewer.MakePagedMetaFiles(800, 1100);
    EXPECT_FALSE(viewer.Processing());
  }
}

TEST(HtmlViewer, LoadingReportsProgressAndProcessing) {
  RARIDAzuvav viewer;
  std::vector<int> stages, processing;
  viewer.OnProgress = [&](RARIDAzuvav*, html::TProgressStage stage, int) { stages.push_back(stage); };
  viewer.OnProcessing = [&](RARIDAzuvav*, bool on) { processing.push_back(on); };
  rtl::StringList strings;
  strings.Add(u"one");
  strings.Add(u"two");
  viewer.LoadTextStrings(strings);
  ASSERT_GE(stages.size(), 2u);
  EXPECT_EQ(stages.front(), html::psStarting);
  EXPECT_EQ(stages.back(), html::psEnding);
  EXPECT_EQ(processing, (std::vector<int>{1, 0}));
  EXPECT_EQ(viewer.DocumentSource(), strings.Text());
}

TEST(HtmlViewer, SettingsAreClampedAndIgnoredWhileProcessing) {
  RARIDAzuvav viewer;
  viewer.SetImageCacheCount(50);
  EXPECT_EQ(viewer.ImageCacheCount(), 20);
  viewer.SetPrintScale(10);
  EXPECT_EQ(viewer.PrintScale(), 4.0);
  viewer.OnProcessing = [&](RARIDAzuvav* v, bool on) {
    if (on) v->SetDefBackground(0x123456);
  };
  viewer.LoadTextFromString(u"x");
  EXPECT_NE(viewer.DefBackground(), 0x123456);
}

TEST(HtmlViewer, TheFactoryServesTheRenderInterface) {
  html::InstallViewerFactory();
  const fs::path file = testsupport::MakeTempDir("factory") / "page.htm";
  testsupport::WriteFile(file, "<p>markup</p>");
  docengine::testing::RecordingEngine engine;
  docengine::TgtHtmlViewInterface render;
  render.SetEngine(&engine);
  render.RenderDocument(U(file));
  EXPECT_FALSE(engine.trace.empty());
  EXPECT_THROW(render.RenderDocument(U(file.parent_path() / "missing.htm")), rtl::InOutError);
  docengine::SetPagedMetafileSourceFactory(nullptr);
}

// The lines a markup text is drawn in at a width, each as the text of its
// records joined.
std::vector<std::u16string> LinesAt(const std::string& markup, int width) {
  RARIDAzuvav viewer;
  viewer.LoadFromString(html::HtmlSourceFromBytes(markup));
  const auto pages = viewer.MakePagedMetaFiles(width, 2000);
  std::vector<std::pair<int, std::u16string>> byY;
  for (size_t p = 0; pages && p < pages->size(); ++p)
    for (const TextRecord& t : TextsOf(*(*pages)[p])) {
      if (!byY.empty() && std::abs(byY.back().first - t.bounds.top) < 4) byY.back().second += t.text;
      else byY.push_back({t.bounds.top, t.text});
    }
  std::vector<std::u16string> lines;
  for (auto& [y, text] : byY) {
    while (!text.empty() && text.back() == u' ') text.pop_back();
    lines.push_back(text);
  }
  return lines;
}

TEST(HtmlViewer, MarkupLinesBreakWhereTheBreakClassesAllow) {
  using Lines = std::vector<std::u16string>;
  const struct {
    const char* markup;
    int width;
    Lines lines;
  } cases[] = {
      {"<nobr>aaaa bbbb cccc dddd</nobr>", 60, {u"aaaa bbbb cccc dddd"}},
      {"aaaaaaaaaa<wbr>bbbbbbbbbb", 90, {u"aaaaaaaaaa", u"bbbbbbbbbb"}},
      {"aaaaaaaaaa&shy;bbbbbbbbbb", 90, {u"aaaaaaaaaa-", u"bbbbbbbbbb"}},
      {"aaaa&shy;bbbb", 400, {u"aaaabbbb"}},
      {"\xe6\x97\xa5\xe6\x9c\xac\xe6\x97\xa5\xe6\x9c\xac\xe6\x97\xa5\xe6\x9c\xac", 66,
       {u"\u65e5\u672c", u"\u65e5\u672c", u"\u65e5\u672c"}},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa bb", 60, {u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", u"bb"}},
      {"one<br><br>two", 400, {u"one", u"two"}},
  };
  for (const auto& c : cases) {
    const std::string markup = std::string("\xef\xbb\xbf") + c.markup;
    EXPECT_EQ(LinesAt(markup, c.width), c.lines) << c.markup;
  }
}

}  // namespace
