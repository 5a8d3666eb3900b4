// The whole-corpus bar over what the render shards found (ctest runs them
// first, as this test's fixture): per folder, we come close to a peer
// (S >= 98 %, W >= 80 %) on at least as many compared pages as the peers
// come close to each other, less the pages we are still short by.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/pdf/content/corpus/whole_corpus_figures.h"
#include "tests/support/test_support.h"

namespace {

// Pages short of the peers' count when last measured (release build, at
// 150 dpi); the test holds us to it.
constexpr int kShortOfPeersPdfjs = 0;
constexpr int kShortOfPeersQpdf = 0;

TEST(WholeCorpusRender, SharesMatchThePeers) {
  if (testsupport::AllCorpusPdfs().empty()) GTEST_SKIP() << "no corpus";
  int pages[2] = {}, ours[2] = {}, peers[2] = {};
  for (int shard = 0; shard < wholecorpus::kShards; ++shard) {
    std::ifstream in(wholecorpus::ShardFile(shard));
    bool ended = false;
    for (std::string line; std::getline(in, line);) {
      if (line == "end") ended = true;
      wholecorpus::PageFigures f;
      if (!wholecorpus::ParseFigures(line, f)) {
        if (line.starts_with("error ")) std::printf("%s\n", line.c_str());
        continue;
      }
      const int k = f.pdfjs ? 0 : 1;
      ++pages[k];
      const bool o = wholecorpus::Close(f.OS, f.OW), p = wholecorpus::Close(f.PS, f.PW);
      ours[k] += o ? 1 : 0;
      peers[k] += p ? 1 : 0;
      if (!o)
        std::printf("below: %s P.S %.4f P.W %.4f O.S %.4f O.W %.4f\n", f.where.c_str(), f.PS, f.PW, f.OS, f.OW);
    }
    // A shard skipped for want of peers writes nothing either.
    if (!ended) GTEST_SKIP() << "shard " << shard << " left no figures";
  }
  for (int k : {0, 1}) {
    std::printf("%s: %d pages both peers render without /Annots; close to a peer: ours %d (%.1f %%), the peers %d "
                "(%.1f %%)\n",
                k == 0 ? "pdf.js" : "qpdf", pages[k], ours[k], pages[k] ? 100.0 * ours[k] / pages[k] : 0, peers[k],
                pages[k] ? 100.0 * peers[k] / pages[k] : 0);
    EXPECT_GT(pages[k], 0);
  }
  EXPECT_GE(ours[0] + kShortOfPeersPdfjs, peers[0]);
  EXPECT_GE(ours[1] + kShortOfPeersQpdf, peers[1]);
}

}  // namespace
