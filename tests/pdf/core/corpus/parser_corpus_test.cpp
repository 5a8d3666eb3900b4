// The parser runs over every file of the shared corpus from its first byte
// to its last, as the repair scan does: streams allowed, no table behind it
// (so an indirect /Length counts as wrong). Each file must end without a
// crash, within a time limit and with the heap it uses bounded by its size.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <mutex>
#include <thread>
#include <vector>

#include "pdf/core/parser.h"
#include "pdf/core/pd_stream.h"
#include "tests/support/test_support.h"
#include "tests/support/thread_clock.h"

// The bytes each thread has live through operator new, and their high mark:
// a file is scanned on one thread, so its scan's peak is that thread's.
namespace heap {
thread_local int64_t live = 0, peak = 0;
struct alignas(std::max_align_t) Header {
  size_t size;
};
void* Allocate(size_t n) {
  auto* h = static_cast<Header*>(std::malloc(n + sizeof(Header)));
  if (!h) return nullptr;
  h->size = n;
  live += static_cast<int64_t>(n);
  peak = std::max(peak, live);
  return h + 1;
}
void Free(void* p) {
  if (!p) return;
  Header* h = static_cast<Header*>(p) - 1;
  live -= static_cast<int64_t>(h->size);
  std::free(h);
}
void* AllocateOrThrow(size_t n) {
  if (void* p = Allocate(n)) return p;
  throw std::bad_alloc();
}
}  // namespace heap

void* operator new(size_t n) { return heap::AllocateOrThrow(n); }
void* operator new[](size_t n) { return heap::AllocateOrThrow(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return heap::Allocate(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return heap::Allocate(n); }
void operator delete(void* p) noexcept { heap::Free(p); }
void operator delete[](void* p) noexcept { heap::Free(p); }
void operator delete(void* p, size_t) noexcept { heap::Free(p); }
void operator delete[](void* p, size_t) noexcept { heap::Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { heap::Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { heap::Free(p); }

using testsupport::ThreadSeconds;

namespace {

namespace fs = std::filesystem;
using namespace pdf;

// Generous for sanitizer builds; catches a hang or a quadratic scan.
constexpr double kSecondsPerFile = 5.0;
// The heap one scan may hold at once, beyond the file's bytes: the largest
// object is at most about the file, plus fixed buffers (search block,
// decoders' windows). The corpus peaks at about 0.3 MB whatever the size.
constexpr int64_t kHeapPerFileByte = 2;
constexpr int64_t kHeapFixed = 1 << 20;

struct Outcome {
  double seconds = 0;
  int64_t heapPeak = 0;
  int64_t objects = 0;
  std::string error;
};

Outcome ScanFile(const fs::path& file) {
  Outcome out;
  const double start = ThreadSeconds();
  // A file stream's sub-streams keep positions of their own, so stream data
  // can be read while the parser goes on.
  rtl::MemoryStream mem(testsupport::ReadFile(file));
  const int64_t base = heap::live;
  heap::peak = base;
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
  out.seconds = ThreadSeconds() - start;
  out.heapPeak = heap::peak - base;
  return out;
}

TEST(PdfParserCorpus, WholeFilesParseToTheEnd) {
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  const std::vector<fs::path> files = testsupport::CorpusPdfs();
  if (files.empty()) GTEST_SKIP() << "no corpus files";

  std::vector<int64_t> sizes;
  for (const auto& f : files) sizes.push_back(static_cast<int64_t>(fs::file_size(f)));
  std::atomic<size_t> next{0};
  std::mutex m;
  std::vector<std::string> failures;
  double slowest = 0;
  int64_t heaviest = 0;
  std::string slowestName, heaviestName;
  auto worker = [&] {
    for (size_t i; (i = next++) < files.size();) {
      const Outcome o = ScanFile(files[i]);
      std::lock_guard<std::mutex> lock(m);
      if (o.seconds > slowest) slowest = o.seconds, slowestName = files[i].filename().string();
      if (o.heapPeak > heaviest) heaviest = o.heapPeak, heaviestName = files[i].filename().string();
      if (o.heapPeak > kHeapPerFileByte * sizes[i] + kHeapFixed)
        failures.push_back(files[i].filename().string() + ": heap peak " + std::to_string(o.heapPeak) + " bytes");
      if (!o.error.empty()) failures.push_back(files[i].filename().string() + ": " + o.error);
      if (o.seconds > kSecondsPerFile)
        failures.push_back(files[i].filename().string() + ": " + std::to_string(o.seconds) + " s");
    }
  };
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  std::printf("%zu files, slowest %.3f s of processor time (%s), largest heap peak %.0f KB (%s)\n",
              files.size(), slowest, slowestName.c_str(), heaviest / 1024.0, heaviestName.c_str());
  for (const auto& f : failures) ADD_FAILURE() << f;
}

}  // namespace
