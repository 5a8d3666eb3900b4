// textdiff [--min PERCENT] OURS.txt THEIRS.txt: how close our page texts come
// to a reference (pdftotext's), page by page (pages split at form feeds).
// Prints "page N recall R order O chars C/T" per page (R and O in percent,
// C ours and T theirs after normalisation), then the recall over all
// characters. With --min only the pages whose recall is below PERCENT are
// listed.
// textdiff --words OURS.txt THEIRS.txt: the white-space-separated words of
// the whole files as multisets; prints "words recall R ours N theirs M", R
// the share (0 to 1) of the reference's words, with their repeats, that ours
// also has. Where characters match but words do not, spaces were put inside
// words or left out between them.
// Exits 1 when a file cannot be read.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/textdiff.h"

namespace {

bool Load(const char* path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream bytes;
  bytes << in.rdbuf();
  out = bytes.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  double min = -1;
  bool words = false;
  int i = 1;
  if (i + 1 < argc && !std::strcmp(argv[i], "--min")) {
    min = std::atof(argv[i + 1]), i += 2;
  } else if (i < argc && !std::strcmp(argv[i], "--words")) {
    words = true, ++i;
  }
  if (argc - i != 2) {
    std::fprintf(stderr, "usage: %s [--min PERCENT | --words] OURS.txt THEIRS.txt\n", argv[0]);
    return 2;
  }
  std::string ours, theirs;
  if (!Load(argv[i], ours) || !Load(argv[i + 1], theirs)) {
    std::fprintf(stderr, "cannot read %s or %s\n", argv[i], argv[i + 1]);
    return 1;
  }
  if (words) {
    const testsupport::WordScore w = testsupport::ScoreWords(ours, theirs);
    std::printf("words recall %.4f ours %zu theirs %zu\n", w.recall, w.ours, w.theirs);
    return 0;
  }
  const auto a = testsupport::SplitPages(ours), b = testsupport::SplitPages(theirs);
  size_t common = 0, total = 0;
  for (size_t p = 0; p < std::max(a.size(), b.size()); ++p) {
    const testsupport::TextScore s =
        testsupport::ScoreText(p < a.size() ? a[p] : std::string(), p < b.size() ? b[p] : std::string());
    common += s.common, total += s.theirs;
    if (min >= 0 && s.recall * 100 >= min) continue;
    std::printf("page %zu recall %.1f order %.1f chars %zu/%zu\n", p + 1, s.recall * 100, s.order * 100, s.ours,
                s.theirs);
  }
  std::printf("all pages recall %.2f (%zu of %zu characters)\n", total ? 100.0 * common / total : 100.0, common,
              total);
  return 0;
}
