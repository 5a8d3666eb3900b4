// Every file of pdf-pdfjs and pdf-qpdf that the document component opens
// (the corpus's passwords tried) goes once through SaveAsText and, page by
// page, GetPageElements with images and text, on one opened document: no
// crash, no file over 10 s of processor time. Then
// - each page's image elements match the rows `pdfimages -list` gives for
//   the page (every drawn image and stencil mask; the /Mask and /SMask rows
//   belong to the image they mask) in number and in width x height; on a
//   page with annotations (pdfimages lists their appearances' images too,
//   the extraction draws no annotations) ours are among poppler's rows;
// - tracemonkey.pdf's text keeps pdftotext -layout's characters (98 %) and
//   order (90 %) on every page; the other clean pdf-pdfjs files are scored
//   page by page (pages without annotations, 20 characters or more) and the
//   worst ten printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "pdf/components/pdf_document.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/components/corpus/page_annots.h"
#include "tests/support/judge_cache.h"
#include "tests/support/test_support.h"
#include "tests/support/textdiff.h"
#include "tests/support/thread_clock.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;

constexpr double kSecondsPerFile = 10.0;
const char* const kPasswords[] = {"", "user", "view", "attachment", "wwwww"};
// Its text is held to pdftotext's page by page; the others' only scored.
constexpr char kTracemonkey[] = "tracemonkey.pdf";

// Pages whose image elements differ from pdfimages's rows, and why.
const char* const kType3Images =
    "images inside Type 3 glyph procedures: the element device interprets Type 3 glyphs, pdfimages does not";
const char* const kNoSize = "an image without a usable size: reported with empty data, pdfimages skips it";
const std::map<std::string, std::string> kImageDifferences = {
    {"pdf-pdfjs/bug1513120_reduced.pdf:1", kType3Images},
    {"pdf-pdfjs/issue918.pdf:1", kType3Images},
    {"pdf-pdfjs/issue5896.pdf:1", kType3Images},
    {"pdf-pdfjs/issue4575.pdf:1", kNoSize},
    {"pdf-pdfjs/issue12007_reduced.pdf:1",
     "two DCT images under optional content marked as artwork: poppler lists neither, the interpreter draws both"},
    {"pdf-qpdf/issue-117.pdf:1", kNoSize},
    {"pdf-qpdf/name-pound-images.pdf:1",
     "names with a stray # (/Im#1): we read the name as written, poppler rejects it and draws nothing"},
    {"pdf-qpdf/unsupported-optimization.pdf:1",
     "a colour space named /XeviceGray: we draw the image gray, poppler skips it"},
};

template <typename F>
void Parallel(size_t n, F f) {
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  const unsigned threads = std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(), 8));
  for (unsigned t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (size_t i; (i = next++) < n;) f(i);
    });
  for (auto& t : pool) t.join();
}

using Sizes = std::vector<std::pair<int, int>>;

struct FileRun {
  bool opened = false;
  std::string password, textError;
  double seconds = 0;
  std::vector<std::string> pages;          // SaveAsText's text, UTF-8, by page
  std::vector<Sizes> images;               // image elements by page
  std::vector<std::string> elementErrors;  // by page, "" when none
  std::vector<bool> annots;                // by page
};

// The UTF-16LE file split at its "Page N" lines.
std::vector<std::string> TextPages(const std::string& bytes) {
  std::u16string wide;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    wide += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
  std::vector<std::string> pages;
  for (size_t at = 0; at < wide.size();) {
    size_t end = wide.find(u"\r\n", at);
    if (end == std::u16string::npos) end = wide.size();
    const std::u16string line = wide.substr(at, end - at);
    at = end + 2;
    if (line.rfind(u"Page ", 0) == 0 && line.size() > 5 &&
        line.find_first_not_of(u"0123456789", 5) == std::u16string::npos) {
      pages.emplace_back();
    } else if (!pages.empty()) {
      pages.back() += rtl::ToUtf8(line) + "\n";
    }
  }
  return pages;
}

FileRun RunFile(const fs::path& file, const fs::path& tmp) {
  FileRun r;
  const double start = testsupport::ThreadSeconds();
  TgtPDFDocument doc;
  for (const char* p : kPasswords) {
    try {
      if (doc.LoadFromFile(rtl::FromUtf8(file.string()), rtl::FromUtf8(p))) {
        r.opened = true, r.password = p;
        break;
      }
    } catch (const std::exception& e) {
      if (std::string(e.what()).find("assword") == std::string::npos) break;
    }
  }
  if (!r.opened) return r;
  const fs::path out = tmp / (file.parent_path().filename().string() + "-" + file.filename().string() + ".txt");
  try {
    doc.SaveAsText(rtl::FromUtf8(out.string()), u"", true, false);
    r.pages = TextPages(testsupport::ReadFile(out));
  } catch (const std::exception& e) {
    r.textError = e.what();
  }
  fs::remove(out);
  for (int32_t p = 1; p <= doc.PageCount(); ++p) {
    Sizes sizes;
    std::string error;
    try {
      const auto list = doc.GetPageElements(p, ElementSet({etImage, etText}), muPoints);
      for (int32_t i = 0; i < list->Count(); ++i)
        if (auto* image = dynamic_cast<TgtPDFImageElement*>(list->GetItem(i)))
          sizes.emplace_back(static_cast<int>(std::lround(image->Width())),
                             static_cast<int>(std::lround(image->Height())));
      for (const TgtPDFElementFailure& failure : list->Failures())
        error += (error.empty() ? "" : "; ") + failure.Describe();
    } catch (const std::exception& e) {
      error = e.what();
    }
    std::sort(sizes.begin(), sizes.end());
    r.images.push_back(std::move(sizes));
    r.elementErrors.push_back(error);
    r.annots.push_back(componenttest::PageHasAnnots(*doc.PDDoc(), p));
  }
  r.seconds = testsupport::ThreadSeconds() - start;
  return r;
}

// pdfimages -list: the drawn images and stencil masks of each page.
std::map<int, Sizes> PopplerImages(const std::string& list) {
  std::map<int, Sizes> pages;
  std::istringstream in(list);
  std::string line;
  for (int skip = 0; skip < 2 && std::getline(in, line); ++skip) {
  }
  while (std::getline(in, line)) {
    std::istringstream row(line);
    int page = 0, num = 0, w = 0, h = 0;
    std::string type;
    if (!(row >> page >> num >> type >> w >> h)) continue;
    if (type == "image" || type == "stencil") pages[page].emplace_back(w, h);
  }
  for (auto& [p, s] : pages) std::sort(s.begin(), s.end());
  return pages;
}

std::string Describe(const Sizes& s) {
  std::string out;
  for (const auto& [w, h] : s) out += std::to_string(w) + "x" + std::to_string(h) + " ";
  return out.empty() ? "none" : out;
}

TEST(ExtractionCorpus, TextAndElementsOfEveryFile) {
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  std::vector<fs::path> files;
  for (const char* folder : {"pdf-pdfjs", "pdf-qpdf"})
    for (const auto& e : fs::directory_iterator(corpus / folder))
      if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::vector<std::string> named = {kTracemonkey};
  for (const auto& [page, why] : kImageDifferences) named.push_back(page);
  files = testsupport::CorpusRun(files, named);
  const fs::path tmp = testsupport::MakeTempDir("extraction");

  struct PageScore {
    std::string key;
    testsupport::TextScore score;
  };
  std::mutex lock;
  std::vector<std::string> failures, notes;
  std::set<std::string> listedSeen;
  std::vector<PageScore> scores;
  std::atomic<int> opened{0}, pagesCompared{0};
  Parallel(files.size(), [&](size_t k) {
    const fs::path& file = files[k];
    const std::string key = file.parent_path().filename().string() + "/" + file.filename().string();
    const FileRun r = RunFile(file, tmp);
    if (!r.opened) return;
    ++opened;
    std::vector<std::string> fileFailures, fileNotes;
    if (r.seconds > kSecondsPerFile) fileFailures.push_back(key + ": " + std::to_string(r.seconds) + " s");

    std::vector<std::string> upw;
    if (!r.password.empty()) upw = {"-upw", r.password};
    std::vector<std::string> argv = {"pdfimages", "-list"};
    argv.insert(argv.end(), upw.begin(), upw.end());
    argv.push_back(file.string());
    const testsupport::ProgramRun list = testsupport::RunJudgeOnce(argv, file, 60);
    if (list.code == 0) {
      const std::map<int, Sizes> theirs = PopplerImages(list.out);
      for (size_t p = 0; p < r.images.size(); ++p) {
        const std::string page = key + ":" + std::to_string(p + 1);
        if (!r.elementErrors[p].empty()) {
          fileNotes.push_back(page + ": " + r.elementErrors[p]);
          continue;
        }
        const auto it = theirs.find(static_cast<int>(p + 1));
        const Sizes expected = it == theirs.end() ? Sizes{} : it->second;
        ++pagesCompared;
        const bool matches = r.annots[p] ? std::includes(expected.begin(), expected.end(), r.images[p].begin(),
                                                          r.images[p].end())
                                         : expected == r.images[p];
        if (!matches && kImageDifferences.count(page)) {
          std::lock_guard<std::mutex> g(lock);
          listedSeen.insert(page);
        }
        if (!matches && !kImageDifferences.count(page))
          fileFailures.push_back(page + ": ours " + Describe(r.images[p]) + "; pdfimages " + Describe(expected));
      }
    }

    // Text of the clean pdf.js files.
    if (key.rfind("pdf-pdfjs/", 0) == 0 && r.textError.empty() && testsupport::QpdfCheckOnce(file).code == 0) {
      std::vector<std::string> text = {"pdftotext", "-layout", "-enc", "UTF-8"};
      text.insert(text.end(), upw.begin(), upw.end());
      text.insert(text.end(), {file.string(), "-"});
      const testsupport::ProgramRun ref = testsupport::RunJudgeOnce(text, file, 60);
      if (ref.code == 0) {
        const std::vector<std::string> theirs = testsupport::SplitPages(ref.out);
        const bool tracemonkey = file.filename() == kTracemonkey;
        for (size_t p = 0; p < theirs.size(); ++p) {
          // pdftotext also reads annotation appearances, which the extraction does not draw.
          if (p < r.annots.size() && r.annots[p]) continue;
          if (testsupport::NormalizeForDiff(theirs[p]).size() < 20) continue;
          const PageScore s{key + ":" + std::to_string(p + 1),
                            testsupport::ScoreText(p < r.pages.size() ? r.pages[p] : "", theirs[p], tracemonkey)};
          if (tracemonkey && (s.score.recall < 0.98 || s.score.order < 0.90))
            fileFailures.push_back(s.key + ": recall " + std::to_string(s.score.recall) + ", order " +
                                   std::to_string(s.score.order));
          std::lock_guard<std::mutex> g(lock);
          scores.push_back(s);
        }
      }
    }
    std::lock_guard<std::mutex> g(lock);
    failures.insert(failures.end(), fileFailures.begin(), fileFailures.end());
    notes.insert(notes.end(), fileNotes.begin(), fileNotes.end());
  });

  std::sort(scores.begin(), scores.end(),
            [](const PageScore& a, const PageScore& b) { return a.score.recall < b.score.recall; });
  std::printf("%d files opened, %d pages' images compared; clean pdf.js pages scored: %zu\n", opened.load(),
              pagesCompared.load(), scores.size());
  for (size_t i = 0; i < scores.size() && i < 10; ++i)
    std::printf("  worst text %zu: %s recall %.3f (%zu of %zu characters)\n", i + 1, scores[i].key.c_str(),
                scores[i].score.recall, scores[i].score.common, scores[i].score.theirs);
  std::sort(notes.begin(), notes.end());
  for (const std::string& n : notes) std::printf("  page error: %s\n", n.c_str());
  for (const auto& [page, why] : kImageDifferences)
    if (!listedSeen.count(page)) failures.push_back(page + " is listed as differing but matches now");
  std::sort(failures.begin(), failures.end());
  for (const std::string& f : failures) ADD_FAILURE() << f;
}

}  // namespace
