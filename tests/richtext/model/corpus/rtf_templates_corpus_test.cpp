// Corpus RTF files with a style sheet loaded into a document that uses style
// templates: the templates of a Word-written file, and every such file read
// to the same paragraphs as without templates.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "richtext/model/style_templates.h"
#include "tests/richtext/model/corpus/corpus_docs.h"
#include "tests/richtext/model/test_document.h"
#include "tests/support/test_support.h"

using namespace richtext;
namespace fs = std::filesystem;

using richtext::test::Corpus;
using richtext::test::Paragraphs;

TEST(RtfTemplatesCorpus, WordHeadingFileLoadsItsTemplates) {
  const fs::path file = Corpus("word-pandoc", "heading.rtf");
  if (file.empty() || !fs::exists(file)) GTEST_SKIP() << "no corpus";
  test::TestDocument doc;
  doc.useTemplates = true;
  ASSERT_EQ(doc.LoadRTF(file.string()), rtf_ec_OK);
  TRVStyleTemplateCollection& t = doc.Sheet().StyleTemplates();
  // Five templates; the table style "Normal Table" makes none, and each
  // "Heading N Char" stands for its heading.
  ASSERT_EQ(t.Count(), 5);
  TRVStyleTemplate* normal = t.FindItemByName(u"Normal");
  ASSERT_NE(normal, nullptr);
  EXPECT_EQ(normal->Kind(), rvstkPara);
  EXPECT_EQ(t.NormalStyleTemplate(), normal);
  TRVStyleTemplate* dpf = t.FindItemByName(u"Default Paragraph Font");
  ASSERT_NE(dpf, nullptr);
  EXPECT_EQ(dpf->Kind(), rvstkText);
  EXPECT_EQ(t.FindByName(u"Normal Table"), -1);
  EXPECT_EQ(t.FindByName(u"Heading 1 Char"), -1);

  int headings = 0;
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    TRVStyleTemplate* h = t.FindItemByName(u"heading " + std::u16string(1, char16_t(u'0' + n)));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->Kind(), rvstkParaText);
    EXPECT_EQ(h->Parent(), normal);
    // The heading's text formats in its template's font and size.
    for (int i = 0; i < doc.ItemCount(); ++i) {
      const TCustomRVItemInfo& item = *doc.GetItem(i);
      if (item.StyleNo < 0 || doc.Sheet().ParaStyles()[item.ParaNo].StyleTemplateId != h->GetId()) continue;
      const TFontInfo& f = doc.Sheet().TextStyles()[doc.GetItemStyle(i)];
      EXPECT_EQ(f.FontName, h->TextStyle.FontName) << i;
      EXPECT_EQ(f.SizeDouble, h->TextStyle.SizeDouble) << i;
      ++headings;
    }
  }
  EXPECT_EQ(headings, 3);
}

// The files with a style sheet, in any run; others when the run takes them.
TEST(RtfTemplatesCorpus, StyleSheetFilesReadTheSameParagraphs) {
  const fs::path root = testsupport::CorpusDir();
  if (root.empty()) GTEST_SKIP() << "no corpus";
  std::vector<fs::path> files;
  for (const char* dir : {"word-pandoc", "rtf-rtfparserkit"})
    if (fs::is_directory(root / dir))
      for (const auto& e : fs::directory_iterator(root / dir))
        if (e.path().extension() == ".rtf") files.push_back(e.path());
  const std::vector<std::string> withSheets = {"formatting.rtf",       "heading.rtf",        "list_complex.rtf",
                                               "test437Encoding.rtf",  "test874Encoding.rtf", "testGitHubIssue6.rtf",
                                               "testTextConversion.rtf", "testUpr.rtf"};
  for (const fs::path& f : testsupport::CorpusRun(files, withSheets)) {
    SCOPED_TRACE(f.filename().string());
    test::TestDocument plain, templated;
    templated.useTemplates = true;
    ASSERT_EQ(plain.LoadRTF(f.string()), rtf_ec_OK);
    ASSERT_EQ(templated.LoadRTF(f.string()), rtf_ec_OK);
    EXPECT_EQ(Paragraphs(templated), Paragraphs(plain));
    // Every item's style resolves to one the sheet has.
    for (int i = 0; i < templated.ItemCount(); ++i)
      if (templated.GetItem(i)->StyleNo >= 0)
        EXPECT_LT(templated.GetItemStyle(i), templated.Sheet().TextStyles().Count());
  }
}
