// The parser runs over every file of the shared corpus from its first byte
// to its last, as the repair scan does: streams allowed, no table behind it
// (so an indirect /Length counts as wrong). Each file must end without a
// crash and within a time limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "pdf/core/parser.h"
#include "pdf/core/pd_stream.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;

// Generous for sanitizer builds; catches a hang or a quadratic scan.
constexpr double kSecondsPerFile = 5.0;

struct Outcome {
  double seconds = 0;
  int64_t objects = 0;
  std::string error;
};

Outcome ScanFile(const fs::path& file) {
  Outcome out;
  const auto start = std::chrono::steady_clock::now();
  // A file stream's sub-streams keep positions of their own, so stream data
  // can be read while the parser goes on.
  rtl::MemoryStream mem(testsupport::ReadFile(file));
  TgtPDParser parser(nullptr, new TgtPDLexer(new TgtFileStream(mem, 0, mem.Size(), false), true), true);
  uint8_t buf[4096];
  try {
    for (;;) {
      TgtPDObjectPtr o = parser.GetObject();
      if (o->IsEOF()) break;
      ++out.objects;
      if (o->IsStream()) {
        // Reading the data takes it through the filters too.
        auto* s = static_cast<TgtPDStream*>(o.get());
        try {
          s->Reset();
          while (s->Read(buf, sizeof buf) > 0) {
          }
        } catch (const std::exception&) {
          // A broken stream's data may fail to decode; the scan goes on.
        }
      }
    }
  } catch (const std::exception& e) {
    out.error = e.what();
  }
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return out;
}

TEST(PdfParserCorpus, WholeFilesParseToTheEnd) {
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  std::vector<fs::path> files;
  for (const char* folder : {"pdf-qpdf", "pdf-pdfjs"}) {
    if (!fs::is_directory(corpus / folder)) continue;
    for (const auto& e : fs::directory_iterator(corpus / folder))
      if (e.is_regular_file()) {
        std::string ext = e.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext == ".pdf") files.push_back(e.path());
      }
  }
  if (files.empty()) GTEST_SKIP() << "no corpus files";
  std::sort(files.begin(), files.end());

  std::atomic<size_t> next{0};
  std::mutex m;
  std::vector<std::string> failures;
  double slowest = 0;
  std::string slowestName;
  auto worker = [&] {
    for (size_t i; (i = next++) < files.size();) {
      const Outcome o = ScanFile(files[i]);
      std::lock_guard<std::mutex> lock(m);
      if (o.seconds > slowest) slowest = o.seconds, slowestName = files[i].filename().string();
      if (!o.error.empty()) failures.push_back(files[i].filename().string() + ": " + o.error);
      if (o.seconds > kSecondsPerFile)
        failures.push_back(files[i].filename().string() + ": " + std::to_string(o.seconds) + " s");
    }
  };
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  std::printf("%zu files, slowest %.3f s (%s)\n", files.size(), slowest, slowestName.c_str());
  for (const auto& f : failures) ADD_FAILURE() << f;
}

}  // namespace
