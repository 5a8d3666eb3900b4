// Every file of the shared corpus that qpdf checks clean, all its pages
// copied into a new document by the extract road (a one-page template whose
// page is deleted) and saved: qpdf checks the copy clean, counts the same
// pages, pdftotext reads the same text, and the source's objects are as
// they were before the copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "pdf/core/pd_document.h"
#include "pdf/core/pd_stream.h"
#include "pdf/pages/page_tree.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/core/support/qpdf_judge.h"
#include "tests/pdf/pages/page_fixture.h"
#include "tests/support/judge_cache.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"
#include "tests/support/thread_clock.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;
using testsupport::ThreadSeconds;

constexpr double kSecondsPerCopy = 20.0;

// Files whose copy reads differently in pdftotext, each with the rule of
// the copy (or of the page tree) that makes the difference.
const char* const kFormRule =
    "the form's /NeedAppearances true stays in the source's catalog (the document's insertion carries it over,"
    " the page tree's does not): poppler draws the source's fields anew and the copy's as they are";
const std::map<std::string, std::string> kTextDiffers = {
    {"pdf-pdfjs/bug1844583.pdf", kFormRule},
    {"pdf-pdfjs/checkbox-bad-appearance.pdf", kFormRule},
    {"pdf-qpdf/button-set-broken-out.pdf", kFormRule},
    {"pdf-qpdf/button-set-broken.pdf", kFormRule},
    {"pdf-qpdf/button-set-out.pdf", kFormRule},
    {"pdf-qpdf/button-set.pdf", kFormRule},
    {"pdf-qpdf/default-da-q.pdf", kFormRule},
    {"pdf-qpdf/field-types.pdf", kFormRule},
    {"pdf-qpdf/form-bad-fields-array.pdf", kFormRule},
    {"pdf-qpdf/form-document-defaults.pdf", kFormRule},
    {"pdf-qpdf/form-empty-from-odt.pdf", kFormRule},
    {"pdf-qpdf/form-errors.pdf", kFormRule},
    {"pdf-qpdf/form-filled-with-atril.pdf", kFormRule},
    {"pdf-qpdf/form-mod1.pdf", kFormRule},
    {"pdf-qpdf/incremental-3.pdf",
     "the page's /Contents is missing from the cross-reference table: poppler rebuilds the table, our reader"
     " (like qpdf) reads none"},
    {"pdf-qpdf/json-changed-need-appearances.pdf", kFormRule},
    {"pdf-qpdf/more-choices.pdf", kFormRule},
    {"pdf-qpdf/need-appearances-more-out.pdf", kFormRule},
    {"pdf-qpdf/need-appearances-more.pdf", kFormRule},
    {"pdf-qpdf/need-appearances-more2.pdf", kFormRule},
    {"pdf-qpdf/need-appearances-more3.pdf", kFormRule},
    {"pdf-qpdf/need-appearances-out.pdf", kFormRule},
    {"pdf-qpdf/need-appearances-utf8.pdf", kFormRule},
    {"pdf-qpdf/need-appearances.pdf", kFormRule},
    {"pdf-qpdf/need-appearances2.pdf", kFormRule},
    {"pdf-qpdf/resource-from-dr.pdf", kFormRule},
};
// Copies that once read differently (the form's defaults, the optional
// content and the annotations' /P stayed behind), in every run.
const std::vector<std::string> kRegressions = {"pdf-pdfjs/issue11144_reduced.pdf", "pdf-pdfjs/issue18823.pdf",
                                               "pdf-pdfjs/multimedia_annotations.pdf",
                                               "pdf-qpdf/shared-unnamed-field.pdf"};
// Files whose copy has another page count, with the page tree's rule.
const std::map<std::string, std::string> kPagesDiffer = {
    {"pdf-qpdf/many-nulls.pdf", "the walk lists the page /Kids names although the root's /Count is 0"},
};

// The files of the lists, copied in every run.
std::vector<std::string> ListedFiles() {
  std::vector<std::string> files;
  for (const auto* list : {&kTextDiffers, &kPagesDiffer})
    for (const auto& [name, rule] : *list) files.push_back(name);
  files.insert(files.end(), kRegressions.begin(), kRegressions.end());
  return files;
}

// A running digest of an object's text: references as numbers, never
// followed; streams as their dictionary and stored bytes.
void Digest(const TgtPDBaseObject* o, std::string& out) {
  if (!o) {
    out += "nil";
    return;
  }
  switch (o->GetType()) {
    case otArray: {
      auto* a = static_cast<const TgtPDArray*>(o);
      out += '[';
      for (int32_t i = 0; i < a->GetLength(); ++i) Digest(a->GetRefObj(i), out), out += ' ';
      out += ']';
      return;
    }
    case otDict: {
      auto* d = static_cast<const TgtPDDictionary*>(o);
      out += "<<";
      for (int32_t i = 0; i < d->GetLength(); ++i) {
        out += '/' + d->GetKey(i) + ' ';
        Digest(d->GetValueRefObj(i), out);
        out += ' ';
      }
      out += ">>";
      return;
    }
    case otStream: {
      auto* s = const_cast<TgtPDStream*>(static_cast<const TgtPDStream*>(o));
      Digest(s->GetDict(), out);
      out += " stream ";
      if (TgtStream* base = s->GetStream() ? s->GetStream()->GetBaseStream() : nullptr) {
        base->Reset();
        uint8_t buf[4096];
        for (uint32_t n; (n = base->Read(buf, sizeof buf)) > 0;) out.append(reinterpret_cast<char*>(buf), n);
      }
      return;
    }
    case otIndirectRef:
      out += std::to_string(o->GetObjNumber()) + ' ' + std::to_string(o->GetGenNumber()) + " R";
      return;
    default:
      out += SimpleText(*o);
  }
}

size_t SourceDigest(TgtPDBaseDoc& doc) {
  const TgtPDXRef* xref = doc.GetReader() ? doc.GetReader()->GetXRef() : nullptr;
  const int32_t size = xref ? const_cast<TgtPDXRef*>(xref)->GetSize() : 0;
  size_t h = 0;
  for (int32_t n = 1; n < size; ++n) {
    std::string text;
    Digest(doc.GetObject(n), text);
    h = h * 1000003u ^ std::hash<std::string>{}(text);
  }
  return h;
}

// qpdf's and pdftotext's view of a file: the exit code of qpdf --check,
// its page count and (when the check exits 0) pdftotext's text and exit
// code. No shell: starting a process costs more on the test machines than
// most of these runs' own work.
struct Judged {
  std::string pages, check, text, textExit;
};

// The source's view is asked as the other corpus runs ask it, so that one
// run of each judge per file answers them all.
Judged JudgeSource(const fs::path& file) {
  Judged j;
  const testsupport::ProgramRun check = testsupport::QpdfCheckOnce(file);
  j.check = std::to_string(check.code);
  if (check.code != 0) return j;
  j.pages = testsupport::LastLine(testsupport::RunJudgeOnce({"qpdf", "--show-npages", file.string()}, file, 20).out);
  const testsupport::ProgramRun text = testsupport::RunJudgeOnce({"pdftotext", "-q", file.string(), "-"}, file, 30);
  j.textExit = std::to_string(text.code);
  j.text = text.out;
  return j;
}

// The copy's view: check and count in one qpdf run.
Judged JudgeCopy(const fs::path& file) {
  Judged j;
  const testsupport::ProgramRun qpdf = testsupport::RunProgram({"qpdf", "--check", "--show-npages", file.string()}, 20);
  j.pages = testsupport::LastLine(qpdf.out);
  j.check = std::to_string(qpdf.code);
  if (qpdf.code != 0) return j;
  const testsupport::ProgramRun text = testsupport::RunProgram({"pdftotext", "-q", file.string(), "-"}, 30);
  j.textExit = std::to_string(text.code);
  j.text = text.out;
  return j;
}

struct Outcome {
  std::string openError;  // the source did not open
  std::string failure;    // the copy failed or the source changed
  double seconds = 0;
};

Outcome CopyAllPages(const fs::path& in, const fs::path& out) {
  Outcome r;
  // Read from memory: the file's many small reads would cost a system call
  // each under the sanitizers.
  rtl::MemoryStream bytes(testsupport::ReadFile(in));
  TgtPDDocument source(std::make_unique<TgtPDBaseDoc>());
  std::unique_ptr<TgtPDPageTree> sourceTree;
  try {
    source.BaseDoc()->LoadDocument(&bytes, "");
    sourceTree = std::make_unique<TgtPDPageTree>(&source, source.BaseDoc()->GetDocRoot()->LookUp("Pages"), nullptr);
  } catch (const std::exception& e) {
    r.openError = e.what();
    return r;
  }
  try {
    const int64_t pages = sourceTree->Count();
    const size_t before = SourceDigest(*source.BaseDoc());
    const double start = ThreadSeconds();
    rtl::MemoryStream templ(pagefixture::MakePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                                  "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"}));
    TgtPDDocument target(std::make_unique<TgtPDBaseDoc>());
    target.BaseDoc()->LoadDocument(&templ, "");
    TgtPDPageTree tree(&target, target.BaseDoc()->GetDocRoot()->LookUp("Pages"), nullptr);
    tree.DeletePage(1);
    tree.InsertPages(0, sourceTree.get(), 1, pages, 2);
    sourceTree->OldObjNumberMappingList().Clear();
    tree.Update();
    target.BaseDoc()->SetSaveOptions("%PDF-1.7\r\n", false, true, false, false, false, false, false, false);
    target.BaseDoc()->SaveDocument(rtl::FromUtf8(out.string()));
    r.seconds = ThreadSeconds() - start;
    if (SourceDigest(*source.BaseDoc()) != before) r.failure = "the source changed";
  } catch (const std::exception& e) {
    r.failure = std::string("copy failed: ") + e.what();
  }
  return r;
}

TEST(PageCopyCorpus, AllPagesCopiedIntoANewDocumentKeepStructurePagesAndText) {
  const std::vector<fs::path> files = testsupport::CorpusPdfs(ListedFiles());
  if (files.empty()) GTEST_SKIP() << "no corpus";
  if (testsupport::RunTool("timeout 20 qpdf --version") != 0 || testsupport::RunTool("timeout 20 pdftotext -v") != 0)
    GTEST_SKIP() << "no qpdf or pdftotext";
  const fs::path dir = testsupport::MakeTempDir();
  std::atomic<size_t> next{0};
  std::mutex m;
  std::vector<std::string> failures, notOpened;
  int copied = 0;
  auto worker = [&] {
    for (size_t i; (i = next++) < files.size();) {
      const fs::path& f = files[i];
      const std::string name = f.parent_path().filename().string() + "/" + f.filename().string();
      const Judged before = JudgeSource(f);
      if (before.check != "0") continue;
      const fs::path out = dir / (std::to_string(i) + ".pdf");
      const Outcome r = CopyAllPages(f, out);
      std::string verdict = r.failure;
      if (r.openError.empty() && verdict.empty()) {
        const Judged after = JudgeCopy(out);
        if (after.check != "0")
          verdict = "copy: qpdf --check exit " + after.check;
        else if (after.pages != before.pages && !kPagesDiffer.count(name))
          verdict = "pages " + after.pages + " against " + before.pages;
        else if (before.textExit == "0" && after.text != before.text && !kTextDiffers.count(name))
          verdict = "pdftotext differs (exit " + after.textExit + ")";
        if (r.seconds > kSecondsPerCopy) verdict += " " + std::to_string(r.seconds) + " s of processor time";
      }
      fs::remove(out);
      std::lock_guard<std::mutex> lock(m);
      if (!r.openError.empty()) {
        notOpened.push_back(name + ": " + r.openError);
        continue;
      }
      ++copied;
      if (!verdict.empty()) failures.push_back(name + ": " + verdict);
    }
  };
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  std::printf("%d files copied; %zu did not open:\n", copied, notOpened.size());
  std::sort(notOpened.begin(), notOpened.end());
  for (const auto& s : notOpened) std::printf("  %s\n", s.c_str());
  std::sort(failures.begin(), failures.end());
  for (const auto& f : failures) ADD_FAILURE() << f;
}

}  // namespace
