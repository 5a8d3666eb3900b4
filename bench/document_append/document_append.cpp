// document_append [--runs N] [--items N] [--every K]: appends N one-character
// Unicode text items (1,000,000 by default) to a fresh root document with a
// checkpoint before every K-th one (10), as the hostile document test does,
// then frees the document. Each run is a child process; prints the append
// time, the time with freeing, CPU time and peak memory of each run and the
// medians.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/bench_util.h"
#include "richtext/model/rv_data.h"

namespace {

using namespace richtext;

// A root document with the program's shared sheet and no host.
class Document : public TCustomRVData {
 public:
  Document() : sheet_(MakeSharedStyleSheet()) {}
  ~Document() override { Clear(); }
  TRVStyle* GetRVStyle() override { return sheet_.get(); }
  TRVOptions GetOptions() override { return 0; }
  void SetOptions(TRVOptions) override {}
  TRVFlags GetFlags() override { return FlagBit(rvflRoot); }
  void SetFlags(TRVFlags) override {}
  TRVBiDiMode GetBiDiMode() override { return rvbdUnspecified; }
  void ItemAction(TRVItemAction, TCustomRVItemInfo*, std::string&, TCustomRVData*) override {}

 private:
  std::unique_ptr<TRVStyle> sheet_;
};

}  // namespace

int main(int argc, char** argv) {
  bool compare = false;
  int runs = 5, items = 1000000, every = 10;
  for (int i = 1; i < argc; ++i) {
    if (bench::CommonOption(argc, argv, i, compare, runs)) continue;
    if (!std::strcmp(argv[i], "--items") && i + 1 < argc) {
      items = std::max(1, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--every") && i + 1 < argc) {
      every = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: %s [--runs N] [--items N] [--every K]\n", argv[0]);
      return 2;
    }
  }
  const auto start = std::chrono::steady_clock::now();
  std::vector<bench::ChildRun> all;
  std::vector<double> appendTimes;
  for (int r = 0; r < runs; ++r) {
    // The child reports its append time through its pipe.
    int fds[2];
    if (pipe(fds) != 0) return 1;
    bench::ChildRun run = bench::RunInChild([&] {
      close(fds[0]);
      const auto t0 = std::chrono::steady_clock::now();
      auto doc = std::make_unique<Document>();
      for (int i = 0; i < items; ++i) {
        if (i % every == 0) doc->AddNamedCheckpointExTag(u"", false, {});
        doc->AddNLR(std::string("a\0", 2), 0, -1);
      }
      const double appended = bench::Seconds(t0);
      const bool ok = doc->ItemCount() == items && doc->CPCount() == (items + every - 1) / every;
      doc.reset();
      const ssize_t n = write(fds[1], &appended, sizeof appended);
      return ok && n == sizeof appended ? 0 : 1;
    });
    close(fds[1]);
    double appended = 0;
    if (read(fds[0], &appended, sizeof appended) != sizeof appended) appended = -1;
    close(fds[0]);
    std::printf("run %d: append %.3f s, with freeing %.3f s, cpu %.3f s, peak %.1f MB%s\n", r + 1, appended,
                run.seconds, run.cpuSeconds, run.peakMB, run.status == 0 ? "" : " (FAILED)");
    all.push_back(run);
    appendTimes.push_back(appended);
  }
  const bench::Figures f = bench::Summary(all);
  std::printf("%d items, a checkpoint every %d: median append %.3f s, with freeing %.3f s, cpu %.3f s, peak %.1f MB%s\n",
              items, every, bench::Median(appendTimes), f.seconds, f.cpuSeconds, f.peakMB, f.ok ? "" : " (FAILED)");
  bench::PrintOwnFigures(start);
  return f.ok ? 0 : 1;
}
