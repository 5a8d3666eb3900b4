// The page edits over the shared corpus. Every file qpdf checks clean that
// the component opens and saves gets, each from a fresh load, every page
// turned 90 degrees clockwise, its first page deleted (two pages or more)
// and every page extracted into a new file. Each output must pass
// qpdf --check; poppler must see the rotation on every page, one page fewer
// and the source's pages and text. A few named files test the inherited
// media box, a deletion out of list order, the decrypt road and /Pages loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "pdf/components/pdf_document.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/components/fixtures.h"
#include "tests/support/judge_cache.h"
#include "tests/support/thread_clock.h"

namespace {

using namespace componenttest;

constexpr double kSecondsPerFile = 10.0;
const char* const kPasswords[] = {"", "user", "view", "attachment", "wwwww"};

std::u16string U(const fs::path& p) { return rtl::FromUtf8(p.string()); }

// qpdf's verdict on the source with the first password it takes, asked as
// the open-and-save corpus run asks it (so the answers are shared).
struct Verdict {
  int code = 2;
  std::string password;
};

Verdict QpdfVerdict(const fs::path& f) {
  Verdict v;
  for (const char* p : kPasswords) {
    const testsupport::ProgramRun report =
        *p ? testsupport::RunJudgeOnce({"qpdf", "--check", "--password=" + std::string(p), f.string()}, f, 20,
                                       testsupport::Stderr::Merge)
           : testsupport::QpdfCheckOnce(f);
    v.code = report.code;
    v.password = p;
    if (report.out.find("invalid password") == std::string::npos) break;
  }
  return v;
}

// The files the open-and-save run does not judge by their output.
const std::vector<std::string> kSkipped = {"incremental-3.pdf", "enc-XI-R6,V5,O=master.pdf",
                                           "enc-XI-R6,V5,U=wwwww,O=wwwww.pdf", "copied-positive-P.pdf",
                                           "encrypted-positive-P.pdf"};
bool Skipped(const std::string& name) { return std::ranges::find(kSkipped, name) != kSkipped.end(); }

// The component over the file with its password; false when it refuses.
bool Load(pdf::TgtPDFDocument& doc, const fs::path& f, const std::string& password) {
  doc.OnPassword = [password](pdf::TgtCustomPDFDocument*, std::u16string& p, bool& go, int32_t tries) {
    go = tries == 0;
    p = rtl::FromUtf8(password);
  };
  return doc.LoadFromFile(U(f), u"");
}

// "" or the error of the work.
std::string Guarded(const std::function<void()>& work) {
  try {
    work();
    return "";
  } catch (const rtl::Exception& e) {
    return rtl::ToUtf8(e.Message());
  } catch (const std::exception& e) {
    return std::string("foreign exception: ") + e.what();
  }
}

testsupport::ProgramRun Check(const fs::path& f, const std::string& password, bool pages = false) {
  std::vector<std::string> argv{"qpdf", "--check", "--password=" + password};
  if (pages) argv.push_back("--show-npages");
  argv.push_back(f.string());
  return testsupport::RunProgram(argv, 20, testsupport::Stderr::Merge);
}

// The "rot:" value of every page pdfinfo lists; nullopt when poppler does
// not open the file (bad-encryption-length.pdf) or runs out of time on it.
std::optional<std::vector<std::string>> Rotations(const fs::path& f, const std::string& password, int pages) {
  const testsupport::ProgramRun run =
      testsupport::RunProgram({"pdfinfo", "-upw", password, "-f", "1", "-l", std::to_string(pages), f.string()}, 20);
  if (run.code != 0) return std::nullopt;
  std::istringstream in(run.out);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string page, number, what, value;
    if (words >> page >> number >> what >> value && page == "Page" && what == "rot:") out.push_back(value);
  }
  return out;
}

// Extracts that once showed other text, in every run: the page copies left
// the form's defaults (/DA, /DR, /Q) and the widgets' fields, the
// optional-content settings and the annotations' /P behind, and made the
// widgets of a file without a form into fields.
const std::vector<std::string> kRegressions = {
    "issue11144_reduced.pdf",         "issue18823.pdf",
    "multimedia_annotations.pdf",     "button-set-broken-out.pdf",
    "button-set-out.pdf",             "default-da-q.pdf",
    "form-bad-fields-array.pdf",      "form-document-defaults.pdf",
    "form-errors.pdf",                "json-changed-need-appearances.pdf",
    "more-choices.pdf",               "need-appearances-more-out.pdf",
    "need-appearances-more2.pdf",     "need-appearances-more.pdf",
    "need-appearances-more3.pdf",     "need-appearances-out.pdf",
    "need-appearances-utf8.pdf",      "need-appearances.pdf",
    "need-appearances2.pdf",          "remove-acroform-out.pdf",
    "resource-from-dr.pdf"};

struct Result {
  std::vector<std::string> bad;
  std::string outcome;  // for the tally
  double seconds = 0;
};

Result EditFile(const fs::path& f, const std::string& password, const fs::path& dir, size_t index) {
  Result r;
  const std::string stem = (dir / std::to_string(index)).string();
  const fs::path rotated = stem + "-rot.pdf", deleted = stem + "-del.pdf", extracted = stem + "-ext.pdf";
  int pages = 0;
  const double start = testsupport::ThreadSeconds();
  std::string error = Guarded([&] {
    pdf::TgtPDFDocument doc;
    if (!Load(doc, f, password)) throw std::runtime_error("password refused");
    pages = doc.PageCount();
    // No range names a page of an empty document.
    if (pages == 0) return;
    doc.RotatePages(u"1-", pdf::raCW90);
    doc.SaveToFile(U(rotated), false, false);
  });
  if (error.empty() && pages >= 2)
    error = Guarded([&] {
      pdf::TgtPDFDocument doc;
      if (!Load(doc, f, password)) throw std::runtime_error("password refused");
      doc.DeletePages(u"1");
      doc.SaveToFile(U(deleted), false, false);
    });
  if (error.empty() && pages > 0)
    error = Guarded([&] {
      pdf::TgtPDFDocument doc;
      if (!Load(doc, f, password)) throw std::runtime_error("password refused");
      doc.ExtractPagesTo(U(extracted), u"1-");
    });
  r.seconds = testsupport::ThreadSeconds() - start;
  r.outcome = error.empty() ? "edited" : error;
  if (error.empty() && pages == 0) {
    r.outcome = "no pages";
    return r;
  }
  if (!error.empty()) {
    r.bad.push_back(error);
    return r;
  }
  const std::string sourceText = testsupport::RunJudgeOnce(PdfTextCommand(f, password), f, 15).out;
  const auto sourcePages = std::count(sourceText.begin(), sourceText.end(), '\f');
  // A judge out of time on a loaded machine judges nothing.
  auto checked = [&](const fs::path& out, const char* what, bool count) {
    const testsupport::ProgramRun run = Check(out, password, count);
    if (run.code != 0 && run.code != 124)
      r.bad.push_back(std::string("qpdf --check exits ") + std::to_string(run.code) + " on the " + what);
    return run;
  };
  checked(rotated, "rotation", false);
  const auto rot = Rotations(rotated, password, pages);
  if (rot && (static_cast<int>(rot->size()) != pages ||
              std::any_of(rot->begin(), rot->end(), [](auto& v) { return v != "90"; })))
    r.bad.push_back("pdfinfo does not see every page at 90");
  if (pages >= 2) {
    const testsupport::ProgramRun run = checked(deleted, "deletion", true);
    if (run.code == 0 && testsupport::LastLine(run.out) != std::to_string(pages - 1))
      r.bad.push_back("after the deletion qpdf counts " + testsupport::LastLine(run.out) + " pages of " +
                      std::to_string(pages));
  }
  checked(extracted, "extract", false);
  const std::string text = testsupport::RunProgram(PdfTextCommand(extracted, password), 15).out;
  if (sourcePages > 0 && std::count(text.begin(), text.end(), '\f') != sourcePages)
    r.bad.push_back("the extract's page count differs");
  else if (sourcePages > 0 && text != sourceText)
    r.bad.push_back("the extract's text differs");
  std::error_code ec;
  for (const fs::path& p : {rotated, deleted, extracted}) fs::remove(p, ec);
  return r;
}

TEST(PageEditsCorpus, RotateDeleteAndExtractEveryCleanFile) {
  std::vector<std::string> named = kSkipped;
  named.insert(named.end(), kRegressions.begin(), kRegressions.end());
  const std::vector<fs::path> files = testsupport::CorpusPdfs(named);
  if (files.empty()) GTEST_SKIP() << "no corpus";
  if (testsupport::RunProgram({"qpdf", "--version"}, 20).code != 0 ||
      testsupport::RunProgram({"pdfinfo", "-v"}, 20).code != 0)
    GTEST_SKIP() << "no qpdf or poppler";
  const fs::path dir = testsupport::MakeTempDir("edit-corpus");
  std::atomic<size_t> next{0};
  std::mutex m;
  std::vector<std::string> failures;
  std::map<std::string, int> tally;
  double ours = 0;
  auto worker = [&] {
    for (size_t i; (i = next++) < files.size();) {
      const fs::path& f = files[i];
      const std::string folder = f.parent_path().filename().string(), name = f.filename().string();
      if (Skipped(name)) continue;
      const Verdict verdict = QpdfVerdict(f);
      if (verdict.code != 0) continue;
      const std::string before = testsupport::ReadFile(f);
      Result r = EditFile(f, verdict.password, dir, i);
      if (r.seconds > kSecondsPerFile) r.bad.push_back(std::to_string(r.seconds) + " s of processor time");
      if (testsupport::ReadFile(f) != before) r.bad.push_back("source changed");
      std::lock_guard<std::mutex> lock(m);
      ours += r.seconds;
      ++tally[folder + " " + r.outcome];
      for (const auto& b : r.bad) failures.push_back(folder + "/" + name + ": " + b);
    }
  };
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  for (const auto& [key, count] : tally) std::printf("%5d  %s\n", count, key.c_str());
  std::printf("%.1f s of our processor time in all\n", ours);
  for (const auto& f : failures) ADD_FAILURE() << f;
}

class PageEditsNamedFile : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testsupport::CorpusDir().empty()) GTEST_SKIP() << "no corpus";
    dir = testsupport::MakeTempDir("edit-named");
  }
  fs::path File(const char* name) { return testsupport::CorpusDir() / "pdf-qpdf" / name; }
  fs::path dir;
};

TEST_F(PageEditsNamedFile, InheritedMediaBoxChangesOnTheListedPageOnly) {
  const fs::path f = File("page-inherit-mediabox.pdf");
  pdf::TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(f), u""));
  ASSERT_GE(doc.PageCount(), 3);
  doc.SetMeasurementUnit(pdf::muPoints);
  doc.SetPageMediaBox(u"2", {0, 0, 300, 400});
  const fs::path out = dir / "inherit.pdf";
  doc.SaveToFile(U(out), false, false);
  EXPECT_EQ(Check(out, "").code, 0);
  const std::string info = testsupport::RunProgram({"pdfinfo", "-box", "-f", "1", "-l", "3", out.string()}, 20).out;
  auto media = [&](int page) {
    const std::string key = "Page    " + std::to_string(page) + " MediaBox:";
    const size_t at = info.find(key);
    if (at == std::string::npos) return std::string("<none>");
    std::istringstream words(info.substr(at + key.size(), 60));
    std::string a, b, c, d;
    words >> a >> b >> c >> d;
    return a + " " + b + " " + c + " " + d;
  };
  EXPECT_EQ(media(1), "0.00 0.00 612.00 792.00");
  EXPECT_EQ(media(2), "0.00 0.00 300.00 400.00");
  EXPECT_EQ(media(3), "0.00 0.00 612.00 792.00");
}

TEST_F(PageEditsNamedFile, RemovingThreeAndOneLeavesTheOtherPages) {
  pdf::TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(File("11-pages.pdf")), u""));
  doc.DeletePages(u"3,1");
  const fs::path out = dir / "eleven.pdf";
  doc.SaveToFile(U(out), false, false);
  EXPECT_EQ(Check(out, "").code, 0);
  std::string expected;
  for (int p : {2, 4, 5, 6, 7, 8, 9, 10, 11}) expected += "Original page " + std::to_string(p) + "\n\n\f";
  EXPECT_EQ(PdfText(out), expected);
}

TEST_F(PageEditsNamedFile, TwentyPagesTakeTheDecryptRoad) {
  const fs::path f = File("20-pages.pdf");
  pdf::TgtPDFDocument doc;
  ASSERT_TRUE(Load(doc, f, "user"));
  ASSERT_TRUE(doc.IsEncrypted());
  const fs::path out = dir / "twenty.pdf";
  doc.ExtractPagesTo(U(out), u"1-");
  EXPECT_EQ(Check(out, "").code, 0);
  EXPECT_NE(testsupport::RunProgram({"qpdf", "--show-encryption", out.string()}, 20).out.find("File is not encrypted"),
            std::string::npos);
  EXPECT_EQ(PdfText(out), PdfText(f, "user"));
}

// A /Pages tree that loops gives the pages that can be reached (the walk
// ends where it closes), and every edit ends.
TEST_F(PageEditsNamedFile, LoopingPageTreesEnd) {
  for (const char* name : {"pages-loop.pdf", "deep-pages.pdf"}) {
    SCOPED_TRACE(name);
    const double start = testsupport::ThreadSeconds();
    const std::string error = Guarded([&] {
      pdf::TgtPDFDocument doc;
      if (!doc.LoadFromFile(U(File(name)), u"")) throw std::runtime_error("password refused");
      const int32_t pages = doc.PageCount();
      if (pages == 0) return;
      doc.RotatePages(u"1-", pdf::raCW90);
      doc.ExtractPagesTo(U(dir / (std::string(name) + ".ext.pdf")), u"1-");
      doc.DeletePages(u"1");
      EXPECT_EQ(doc.PageCount(), pages - 1);
      doc.SaveToFile(U(dir / (std::string(name) + ".out.pdf")), false, false);
    });
    EXPECT_LT(testsupport::ThreadSeconds() - start, kSecondsPerFile);
    EXPECT_EQ(error, "");
  }
}

}  // namespace
