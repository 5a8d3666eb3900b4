// Runs over the plain-text files of the shared corpus: each becomes a PDF
// that qpdf accepts, and pdftotext gives back every word of the file, in
// order; and each written back as text gives its non-empty lines back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "docs/framework/converter.h"
#include "docs/framework/text_document.h"
#include "docs/readers/document_classes.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/unicode.h"
#include "tests/docs/readers/pdf_judges.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Through the converter, as Word to PDF converts a text.
fs::path ToPdf(const fs::path& source, const fs::path& dir) {
  framework::TgtDocumentConverter converter;
  const framework::TgtOutputFileList written = converter.ConvertToFile(
      rtl::FromUtf8(source.string()), u".pdf", rtl::FromUtf8(dir.string()), rtl::FromUtf8(source.stem().string()), u"");
  EXPECT_TRUE(written && written->Count() == 1);
  return dir / (source.stem().string() + ".pdf");
}

// A handful of small files (the licences): every run takes them all.
std::vector<fs::path> TextFiles(const fs::path& corpus) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(corpus))
    if (entry.is_regular_file() && entry.path().extension() == ".txt") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::u16string> LinesOf(const fs::path& file) {
  framework::TgtTextDocument doc;
  doc.LoadFromFile(rtl::FromUtf8(file.string()), u"");
  std::vector<std::u16string> out;
  for (int i = 0; i < doc.Lines()->Count(); ++i) out.push_back(doc.Lines()->Strings(i));
  return out;
}

TEST(TextCorpus, EveryTextFileGivesItsWordsBackInOrder) {
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  readers::RegisterDocumentClasses();
  const std::vector<fs::path> files = TextFiles(corpus);
  ASSERT_FALSE(files.empty());
  for (const fs::path& file : files) {
    const std::string name = fs::relative(file, corpus).string();
    SCOPED_TRACE(name);
    const fs::path pdf = ToPdf(file, testsupport::MakeTempDir("corpus"));
    EXPECT_TRUE(pdfjudges::QpdfClean(pdf));
    EXPECT_EQ(pdfjudges::PageSizes(pdf).size(), 1u);
    EXPECT_EQ(Words(pdfjudges::Text(pdf)), Words(testsupport::ReadFile(file)));
  }
}

// Written back as text, through the positions the text page gives its
// lines and the line analyzer: "Page 1", then every line that is not empty.
TEST(TextCorpus, EveryTextFileWrittenAsTextGivesItsLinesBack) {
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  readers::RegisterDocumentClasses();
  const std::vector<fs::path> files = TextFiles(corpus);
  ASSERT_FALSE(files.empty());
  for (const fs::path& file : files) {
    SCOPED_TRACE(fs::relative(file, corpus).string());
    std::vector<std::u16string> expected{u"Page 1"};
    for (const std::u16string& line : LinesOf(file))
      if (!line.empty()) expected.push_back(line);
    const fs::path dir = testsupport::MakeTempDir("corpus");
    framework::TgtDocumentConverter converter;
    const framework::TgtOutputFileList written = converter.ConvertToFile(
        rtl::FromUtf8(file.string()), u".txt", rtl::FromUtf8(dir.string()), u"back", u"");
    ASSERT_TRUE(written && written->Count() == 1);
    EXPECT_EQ(LinesOf(dir / "back.txt"), expected);
  }
}

}  // namespace
