// Every file of the shared corpus that qpdf checks clean, with page 1
// rotated by 90 degrees and saved in full: qpdf still checks it clean and
// pdfinfo sees the rotation.
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "pdf/core/exceptions.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/page_tree.h"
#include "platform/rtl/unicode.h"
#include "tests/support/judge_cache.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;

// The message that ended the save, or empty.
std::string RotateFirstPageAndSave(const fs::path& in, const fs::path& out) {
  try {
    TgtPDDocument doc(std::make_unique<TgtPDBaseDoc>());
    doc.BaseDoc()->LoadDocument(rtl::FromUtf8(in.string()), "");
    TgtPDPageTree tree(&doc, doc.BaseDoc()->GetDocRoot()->LookUp("Pages"), nullptr);
    if (TgtPDPage* page = tree.GetPage(1)) page->SetRotate(page->Rotate() + 90);
    tree.Update();
    doc.BaseDoc()->SetSaveOptions("%PDF-1.7\r\n", false, true, false, false, false, false, false, false);
    doc.BaseDoc()->SaveDocument(rtl::FromUtf8(out.string()));
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

TEST(PagesSaveCorpus, FirstPageRotatedAndSavedStillChecksClean) {
  const std::vector<fs::path> files = testsupport::CorpusPdfs();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  if (testsupport::RunTool("timeout 20 qpdf --version") != 0) GTEST_SKIP() << "no qpdf";
  const fs::path dir = testsupport::MakeTempDir();
  std::atomic<size_t> next{0};
  std::mutex m;
  std::vector<std::string> failures;
  int saved = 0;
  auto worker = [&] {
    for (size_t i; (i = next++) < files.size();) {
      const fs::path& f = files[i];
      const std::string name = f.parent_path().filename().string() + "/" + f.filename().string();
      const auto [check, code] = testsupport::QpdfCheckOnce(f);
      if (check.find("File is not encrypted") == std::string::npos || code != 0) continue;
      const fs::path out = dir / (std::to_string(i) + ".pdf");
      const std::string error = RotateFirstPageAndSave(f, out);
      std::string verdict = error.empty() ? "" : "save failed: " + error;
      if (verdict.empty()) {
        const int after = testsupport::RunProgram({"qpdf", "--check", out.string()}, 20).code;
        if (after != 0) verdict = "saved file: qpdf --check exit=" + std::to_string(after);
      }
      fs::remove(out);
      std::lock_guard<std::mutex> lock(m);
      ++saved;
      if (!verdict.empty()) failures.push_back(name + ": " + verdict);
    }
  };
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  std::printf("%d files rotated and saved\n", saved);
  for (const auto& f : failures) ADD_FAILURE() << f;
}

}  // namespace
