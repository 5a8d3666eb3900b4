// Corpus RTF files loaded into a root document with the program's settings:
// styles, links, bookmarks and code pages of named files, and the document
// invariants for every file of the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/rtl/unicode.h"
#include "tests/richtext/model/corpus/corpus_docs.h"
#include "tests/richtext/model/test_document.h"
#include "tests/support/test_support.h"

using namespace richtext;
namespace fs = std::filesystem;

using richtext::test::Corpus;
using richtext::test::Paragraphs;

namespace {

int FindText(test::TestDocument& doc, const std::u16string& text) {
  for (int i = 0; i < doc.ItemCount(); ++i)
    if (doc.GetItem(i)->StyleNo >= 0 && doc.GetItemTextW(i) == text) return i;
  return -1;
}

bool Contains(const std::vector<std::u16string>& paras, const std::u16string& s) {
  return std::any_of(paras.begin(), paras.end(), [&](const std::u16string& p) { return p.find(s) != p.npos; });
}

}  // namespace

TEST(RtfLoadCorpus, StylesOfTestStyles) {
  const fs::path file = Corpus("rtf-rtfparserkit", "testStyles.rtf");
  if (file.empty() || !fs::exists(file)) GTEST_SKIP() << "no corpus";
  test::TestDocument doc;
  const int texts = doc.Sheet().TextStyles().Count(), paras = doc.Sheet().ParaStyles().Count();
  ASSERT_EQ(doc.LoadRTF(file.string()), rtf_ec_OK);
  std::vector<std::u16string> ps = Paragraphs(doc);
  ASSERT_GE(ps.size(), 9u);
  EXPECT_EQ(ps[0], u"Test 1 - normal.");
  EXPECT_EQ(ps[8], u"Test 7 - Calibri 11.");
  std::set<int> used, usedParas;
  for (int i = 0; i < 9; ++i) {
    used.insert(doc.GetItem(i)->StyleNo);
    usedParas.insert(doc.GetItem(i)->ParaNo);
  }
  EXPECT_EQ(doc.Sheet().TextStyles().Count(), texts + 5);
  EXPECT_EQ(used.size(), 5u);
  ASSERT_EQ(usedParas.size(), 1u);
  EXPECT_EQ(doc.Sheet().ParaStyles().Count(), paras + 1);
  const TParaInfo& p = doc.Sheet().ParaStyles()[*usedParas.begin()];
  EXPECT_EQ(p.LineSpacingType, rvlsPercent);
  EXPECT_EQ(p.LineSpacing, 115);
  EXPECT_EQ(doc.Sheet().GetAsTwips(p.SpaceAfter()), 195);  // 200 twips on a 96 dpi sheet
  struct Want {
    int item;
    const char16_t* font;
    int size;
    bool bold, italic;
  };
  for (const Want& w : {Want{0, u"Calibri", 22, false, false}, Want{1, u"Calibri", 22, false, true},
                        Want{2, u"Calibri", 22, true, false}, Want{5, u"Arial", 22, false, false},
                        Want{7, u"Arial", 24, false, false}}) {
    const TFontInfo& f = doc.Sheet().TextStyles()[doc.GetItem(w.item)->StyleNo];
    EXPECT_EQ(f.FontName, w.font) << w.item;
    EXPECT_EQ(f.SizeDouble, w.size) << w.item;
    EXPECT_EQ(f.Style.Has(graphics::FontStyle::fsBold), w.bold) << w.item;
    EXPECT_EQ(f.Style.Has(graphics::FontStyle::fsItalic), w.italic) << w.item;
  }
  doc.Clear();
  const int added = doc.stylesAdded;
  ASSERT_EQ(doc.LoadRTF(file.string()), rtf_ec_OK);
  EXPECT_EQ(doc.stylesAdded, added);
}

TEST(RtfLoadCorpus, LinksAndBookmarks) {
  const fs::path link = Corpus("word-pandoc", "link.rtf");
  if (link.empty() || !fs::exists(link)) GTEST_SKIP() << "no corpus";
  test::TestDocument doc;
  ASSERT_EQ(doc.LoadRTF(link.string()), rtf_ec_OK);
  const int pandoc = FindText(doc, u"pandoc");
  ASSERT_GE(pandoc, 0);
  EXPECT_EQ(doc.GetItem(pandoc)->Tag, u"http://pandoc.org");
  EXPECT_TRUE(doc.Sheet().TextStyles()[doc.GetItem(pandoc)->StyleNo].Jump);

  test::TestDocument bm;
  ASSERT_EQ(bm.LoadRTF(Corpus("word-pandoc", "bookmark.rtf").string()), rtf_ec_OK);
  EXPECT_NE(bm.FindCheckpointByName(u"bookmark_1"), nullptr);
  const int click = FindText(bm, u"click me");
  ASSERT_GE(click, 0);
  EXPECT_EQ(bm.GetItem(click)->Tag, u"#bookmark_1");
  EXPECT_TRUE(bm.Sheet().TextStyles()[bm.GetItem(click)->StyleNo].Jump);
}

TEST(RtfLoadCorpus, CodePages) {
  const fs::path greek = Corpus("rtf-rtfparserkit", "testGreekEncoding.rtf");
  if (greek.empty() || !fs::exists(greek)) GTEST_SKIP() << "no corpus";
  test::TestDocument g;
  ASSERT_EQ(g.LoadRTF(greek.string()), rtf_ec_OK);
  EXPECT_TRUE(Contains(Paragraphs(g), u"Unicode \u20AC\u03A9"));

  test::TestDocument u;
  ASSERT_EQ(u.LoadRTF(Corpus("rtf-rtfparserkit", "testUnicode.rtf").string()), rtf_ec_OK);
  std::vector<std::u16string> ps = Paragraphs(u);
  while (!ps.empty() && ps.back().empty()) ps.pop_back();
  EXPECT_EQ(ps.size(), 9u);
  EXPECT_TRUE(Contains(ps, u"\u4E2D\u56FD"));
  EXPECT_TRUE(Contains(ps, u"\u010Cesk\u00E1 republika"));
  int zwsp = 0;
  for (const std::u16string& p : ps)
    if (p.find(u'\u1780') != p.npos || p.find(u'\u1781') != p.npos || p.find(u'\u1798') != p.npos ||
        p.find(u'\u17D2') != p.npos)
      zwsp = std::max<int>(zwsp, static_cast<int>(std::count(p.begin(), p.end(), u'\u200B')));
  EXPECT_EQ(zwsp, 3);
}

// Every file of the run loads and leaves a sound document.
TEST(RtfLoadCorpus, EveryFileKeepsTheInvariants) {
  const fs::path root = testsupport::CorpusDir();
  if (root.empty()) GTEST_SKIP() << "no corpus";
  std::vector<fs::path> files;
  for (const char* dir : {"word-pandoc", "rtf-rtfparserkit"})
    for (const auto& e : fs::directory_iterator(root / dir))
      if (e.path().extension() == ".rtf") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  ASSERT_EQ(files.size(), 40u);
  for (const fs::path& f : testsupport::CorpusRun(files, {"testStyles.rtf", "testUnicode.rtf", "link.rtf"})) {
    SCOPED_TRACE(f.filename().string());
    test::TestDocument doc;
    // The reader reads every corpus file to its end.
    EXPECT_EQ(doc.LoadRTF(f.string()), rtf_ec_OK);
    const int texts = doc.Sheet().TextStyles().Count(), paras = doc.Sheet().ParaStyles().Count();
    if (doc.ItemCount() > 0) {
      EXPECT_TRUE(doc.IsParaStart(0));
    }
    for (int i = 0; i < doc.ItemCount(); ++i) {
      const TCustomRVItemInfo& it = *doc.GetItem(i);
      if (it.ItemOptions & ItemOpt(rvioUnicode)) {
        EXPECT_EQ(it.ItemText.size() % 2, 0u);
      }
      EXPECT_LT(it.StyleNo, texts);
      EXPECT_GE(it.ParaNo, 0);
      EXPECT_LT(it.ParaNo, paras);
      EXPECT_LT(it.AssociatedTextStyleNo(), texts);
    }
    // A second load adds no style.
    doc.Clear();
    const int added = doc.stylesAdded;
    EXPECT_EQ(doc.LoadRTF(f.string()), rtf_ec_OK);
    EXPECT_EQ(doc.stylesAdded, added);
  }
}
