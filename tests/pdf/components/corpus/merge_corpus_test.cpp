// MergeDocs over the corpus: every pdf-pdfjs file that qpdf passes cleanly,
// in name order, with bookmarks, judged page by page against the sources
// (qpdf for structure, page count and outlines, pdftotext for the text);
// and two outline files of pdf-qpdf, one of them with a loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "pdf/components/pdf_document.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/components/outline_json.h"
#include "tests/support/judge_cache.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using componenttest::OutlineEntry;
using componenttest::ParseOutlines;

// The pages' texts as pdftotext gives them, split at its form feeds.
std::vector<std::string> Pages(const std::string& text) {
  std::vector<std::string> pages;
  size_t start = 0;
  for (size_t ff; (ff = text.find('\f', start)) != std::string::npos; start = ff + 1)
    pages.push_back(text.substr(start, ff - start));
  return pages;
}

std::vector<std::string> SourcePages(const fs::path& f) {
  return Pages(testsupport::RunJudgeOnce({"pdftotext", "-q", f.string(), "-"}, f, 120).out);
}

std::vector<OutlineEntry> SourceOutlines(const fs::path& f) {
  return ParseOutlines(testsupport::RunJudgeOnce({"qpdf", "--json", "--json-key=outlines", f.string()}, f, 120).out);
}

int SourcePageCount(const fs::path& f) {
  return std::atoi(testsupport::RunJudgeOnce({"qpdf", "--show-npages", f.string()}, f, 60).out.c_str());
}

TEST(MergeCorpus, CleanPdfjsFilesMergeWithTheirPagesAndBookmarks) {
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  // A page whose copy once lost the /P of its Screen annotation, without
  // which poppler draws no text for it: in every run.
  const std::vector<std::string> regressions = {"multimedia_annotations.pdf"};
  // Pages whose text hangs on the merged form: a check box with no /DA
  // anywhere under a form without /DR draws nothing in its source; merged,
  // poppler draws its mark with the ZapfDingbats font of the /DR the other
  // sources bring.
  const std::vector<std::string> known = {"checkbox_no_appearance.pdf:1"};
  std::vector<fs::path> pdfjs, files;
  for (const fs::path& f : testsupport::AllCorpusPdfs())
    if (f.parent_path().filename() == "pdf-pdfjs") pdfjs.push_back(f);
  std::vector<std::string> named = regressions;
  named.insert(named.end(), known.begin(), known.end());
  for (const fs::path& f : testsupport::CorpusRun(pdfjs, named))
    if (testsupport::QpdfCheckOnce(f).code == 0) files.push_back(f);
  // The whole folder's counts, which a sample cannot be held to; the
  // merged file holds the sources' pages in either run.
  int total = 0;
  for (const fs::path& f : files) total += SourcePageCount(f);
  if (testsupport::WholeCorpus()) {
    ASSERT_EQ(files.size(), 196u);
    EXPECT_EQ(total, 226);
  }

  rtl::StringList list;
  for (const fs::path& f : files) list.Add(rtl::FromUtf8(f.string()));
  const fs::path out = testsupport::MakeTempDir("mergecorpus") / "merged.pdf";
  {
    pdf::TgtPDFDocument doc;
    doc.SetMergeOptions(pdf::moIncludeOutlines);
    doc.MergeDocs(list);
    doc.SaveToFile(rtl::FromUtf8(out.string()), false, false);
  }
  const testsupport::ProgramRun check = testsupport::RunProgram({"qpdf", "--check", out.string()}, 300);
  EXPECT_EQ(check.code, 0) << check.out.substr(0, 2000);
  const std::vector<std::string> merged =
      Pages(testsupport::RunProgram({"pdftotext", "-q", out.string(), "-"}, 300).out);
  ASSERT_EQ(merged.size(), static_cast<size_t>(total));
  const std::vector<OutlineEntry> outlines = componenttest::QpdfOutlines(out);

  // A page whose text hangs on the document around it (optional content
  // of the catalog; form fields that poppler redraws for the merged
  // /AcroForm) changes in qpdf's merge of the same list as well.
  const fs::path peer = out.parent_path() / "peer.pdf";
  std::vector<std::string> peerArgs{"qpdf", "--empty", "--pages"};
  for (const fs::path& f : files) peerArgs.push_back(f.string());
  peerArgs.insert(peerArgs.end(), {"--", peer.string()});
  ASSERT_EQ(testsupport::RunProgram(peerArgs, 300).code, 0);
  const std::vector<std::string> peerPages =
      Pages(testsupport::RunProgram({"pdftotext", "-q", peer.string(), "-"}, 300).out);
  ASSERT_EQ(peerPages.size(), static_cast<size_t>(total));

  int before = 0, differing = 0, likePeer = 0, same = 0, listed = 0;
  size_t at = 0;  // in the merged outline list
  for (const fs::path& f : files) {
    const int n = SourcePageCount(f);
    const std::vector<std::string> pages = SourcePages(f);
    for (int p = 0; p < n && p < static_cast<int>(pages.size()); ++p) {
      const size_t m = static_cast<size_t>(before + p);
      if (merged[m] == pages[static_cast<size_t>(p)]) {
        ++same;
        continue;
      }
      if (peerPages[m] != pages[static_cast<size_t>(p)]) {
        ++likePeer;
        continue;
      }
      const std::string page = f.filename().string() + ":" + std::to_string(p + 1);
      if (std::ranges::find(known, page) != known.end()) {
        ++listed;
        continue;
      }
      ++differing;
      ADD_FAILURE() << page << " has other text in the merged file";
    }
    for (const OutlineEntry& item : SourceOutlines(f)) {
      ASSERT_LT(at, outlines.size()) << f.filename() << ": bookmark " << item.title << " missing";
      const OutlineEntry& ours = outlines[at++];
      EXPECT_EQ(ours.title, item.title) << f.filename();
      EXPECT_EQ(ours.level, item.level) << f.filename() << " " << item.title;
      if (item.page > 0) EXPECT_EQ(ours.page, before + item.page) << f.filename() << " " << item.title;
    }
    before += n;
  }
  std::printf("%zu files, %d pages: %d keep their text, %d differ as in qpdf's merge, %d listed, %d otherwise\n",
              files.size(), total, same, likePeer, listed, differing);
  EXPECT_EQ(at, outlines.size()) << "bookmarks the sources do not have";
  EXPECT_EQ(differing, 0);
  EXPECT_LE(likePeer, 6) << "pages whose text changes in any merge";
}

TEST(MergeCorpus, ALoopingOutlineEndsAndKeepsItsOrder) {
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  const fs::path loop = corpus / "pdf-qpdf" / "outlines-with-loop.pdf";
  const fs::path actions = corpus / "pdf-qpdf" / "outlines-with-actions.pdf";
  rtl::StringList list;
  list.Add(rtl::FromUtf8(loop.string()));
  list.Add(rtl::FromUtf8(actions.string()));
  const fs::path out = testsupport::MakeTempDir("mergeloop") / "merged.pdf";
  pdf::TgtPDFDocument doc;
  doc.SetMergeOptions(pdf::moIncludeOutlines);
  // Each file's bookmarks under an item named after it.
  doc.OnBookmarkMerge = [](pdf::TgtCustomPDFDocument*, std::u16string& FileName, std::u16string& Title,
                           std::unique_ptr<pdf::TgtPDFAction>&, std::unique_ptr<pdf::TgtBookmarkAttribute>&) {
    Title = FileName.ends_with(u"loop.pdf") ? u"LOOP" : u"ACTIONS";
  };
  doc.MergeDocs(list);
  const int loopPages = doc.PageCount() - SourcePageCount(actions);
  doc.SaveToFile(rtl::FromUtf8(out.string()), false, false);
  EXPECT_EQ(testsupport::RunProgram({"qpdf", "--check", out.string()}, 120).code, 0);

  const std::vector<OutlineEntry> merged = componenttest::QpdfOutlines(out);
  std::vector<OutlineEntry> ofLoop, ofActions;
  std::vector<OutlineEntry>* into = nullptr;
  for (const OutlineEntry& e : merged) {
    if (e.level == 0) {
      into = e.title == "LOOP" ? &ofLoop : e.title == "ACTIONS" ? &ofActions : nullptr;
      ASSERT_NE(into, nullptr) << e.title;
      continue;
    }
    into->push_back({e.level - 1, e.title, e.page});
  }
  // The loop file's bookmarks in qpdf's order up to the first item qpdf
  // lists a second time (where the outline loops back); ours end there too
  // and hold nothing qpdf does not list.
  const std::vector<OutlineEntry> loopItems = SourceOutlines(loop);
  size_t loopsAt = 0;
  std::set<std::string> seen;
  while (loopsAt < loopItems.size() && seen.insert(loopItems[loopsAt].object).second) ++loopsAt;
  ASSERT_LT(loopsAt, loopItems.size()) << "qpdf lists no item twice";
  ASSERT_GE(ofLoop.size(), loopsAt);
  ASSERT_LT(ofLoop.size(), loopItems.size());
  for (size_t i = 0; i < loopsAt; ++i) EXPECT_EQ(ofLoop[i], loopItems[i]) << i;
  for (size_t i = loopsAt; i < ofLoop.size(); ++i)
    EXPECT_TRUE(std::find(loopItems.begin(), loopItems.end(), ofLoop[i]) != loopItems.end()) << ofLoop[i];
  // The second file's whole, its pages after the first file's.
  const std::vector<OutlineEntry> actionItems = SourceOutlines(actions);
  ASSERT_EQ(ofActions.size(), actionItems.size());
  for (size_t i = 0; i < ofActions.size(); ++i) {
    EXPECT_EQ(ofActions[i].title, actionItems[i].title);
    if (actionItems[i].page > 0) EXPECT_EQ(ofActions[i].page, loopPages + actionItems[i].page) << ofActions[i].title;
  }
}

}  // namespace
