// Corpus RTF files appended to documents as items: paragraphs, line breaks
// and tabs land where the files put them, and every file gives a document
// that starts with a paragraph.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/richtext/model/rtf_items.h"
#include "tests/richtext/model/corpus/corpus_docs.h"
#include "tests/richtext/model/test_document.h"
#include "tests/support/test_support.h"

using namespace richtext;
namespace fs = std::filesystem;

using richtext::test::Corpus;
using richtext::test::Paragraphs;

namespace {

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int IndexOf(const std::vector<std::u16string>& v, const std::u16string& s) {
  auto it = std::find(v.begin(), v.end(), s);
  return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

}  // namespace

TEST(ItemsCorpus, SpecialCharsAccentAndLongText) {
  const fs::path special = Corpus("rtf-rtfparserkit", "testSpecialChars.rtf");
  if (special.empty() || !fs::exists(special)) GTEST_SKIP() << "no corpus";
  test::TestDocument doc;
  ASSERT_EQ(test::AppendRtf(doc, ReadFile(special)), rtf_ec_OK);
  const std::vector<std::u16string> paras = Paragraphs(doc);
  const int cr = IndexOf(paras, u"CR A");
  ASSERT_GE(cr, 0);
  EXPECT_EQ(paras[size_t(cr + 1)], u"B");
  EXPECT_EQ(IndexOf(paras, u"Tab A\tB"), 0);
  int lineBreak = -1;
  for (int i = 0; i < doc.ItemCount(); ++i)
    if (doc.GetItem(i)->StyleNo >= 0 && doc.GetItemTextW(i) == u"This is a line break.") lineBreak = i;
  ASSERT_GE(lineBreak, 0);
  EXPECT_TRUE(doc.GetItem(lineBreak + 1)->BR());
  EXPECT_EQ(doc.GetItemTextW(lineBreak + 1), u"Here is the new line.");

  const fs::path accent = Corpus("word-pandoc", "accent.rtf");
  test::TestDocument acc;
  ASSERT_EQ(test::AppendRtf(acc, ReadFile(accent)), rtf_ec_OK);
  const std::vector<std::u16string> accParas = Paragraphs(acc);
  ASSERT_EQ(accParas.size(), 1u);
  EXPECT_NE(accParas[0].find(u"caf\u00E9 o\u00F9"), std::u16string::npos);

  // The largest text: as many paragraphs as the reader starts, in its order.
  const std::string big = ReadFile(Corpus("rtf-rtfparserkit", "testTextConversion.rtf"));
  int started = 0;
  {
    TRVRTFReader r;
    bool any = false;
    auto count = [&](TRVRTFPosition p) {
      if (p == rtf_ts_NewPara || !any) ++started;
      any = true;
    };
    r.OnNewUnicodeText = [&](TRVRTFReader&, const std::u16string&, TRVRTFPosition p) { count(p); };
    r.OnNewText = [&](TRVRTFReader&, const std::string&, TRVRTFPosition p) { count(p); };
    rtl::MemoryStream s(big);
    r.ReadFromStream(s);
  }
  test::TestDocument text;
  ASSERT_EQ(test::AppendRtf(text, big), rtf_ec_OK);
  const std::vector<std::u16string> textParas = Paragraphs(text);
  EXPECT_EQ(static_cast<int>(textParas.size()), started);
  auto paraWith = [&](const std::u16string& s) {
    for (size_t i = 0; i < textParas.size(); ++i)
      if (textParas[i].rfind(s, 0) == 0) return static_cast<int>(i);
    return -1;
  };
  const int duis = paraWith(u"Duis eleifend diam"), pellentesque = paraWith(u"Pellentesque habitant morbi");
  ASSERT_GE(duis, 0);
  EXPECT_GT(pellentesque, duis);
}

TEST(ItemsCorpus, EveryFileStartsWithAParagraph) {
  const fs::path root = testsupport::CorpusDir();
  if (root.empty()) GTEST_SKIP() << "no corpus";
  std::vector<fs::path> files;
  for (const char* dir : {"word-pandoc", "rtf-rtfparserkit", "word-poi"})
    if (fs::is_directory(root / dir))
      for (const auto& e : fs::directory_iterator(root / dir))
        if (e.path().extension() == ".rtf") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  EXPECT_FALSE(files.empty());
  for (const fs::path& f : testsupport::CorpusRun(files)) {
    test::TestDocument doc;
    test::AppendRtf(doc, ReadFile(f));
    if (doc.ItemCount() == 0) continue;
    EXPECT_TRUE(doc.IsParaStart(0)) << f;
    for (int i = 0; i < doc.ItemCount(); ++i) {
      const TCustomRVItemInfo* item = doc.GetItem(i);
      if (item->StyleNo >= 0 && (item->ItemOptions & ItemOpt(rvioUnicode))) {
        EXPECT_EQ(item->ItemText.size() % 2, 0u) << f << " item " << i;
      }
      (void)doc.GetItemTextW(i);
    }
  }
}
