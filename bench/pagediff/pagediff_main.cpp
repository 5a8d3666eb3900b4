// pagediff A.ppm B.ppm: how far two renderings of a page agree.
// Prints "S <share> W <share>" (percent): S over the common area, W the
// lowest share over 64 x 64-pixel tiles, a pixel agreeing when its largest
// channel difference is at most 32. Exits 1 when the sizes differ by more
// than 2 pixels or a file is no binary PPM.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/pagediff.h"

namespace {

bool Load(const char* path, testsupport::Ppm& out) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return in.good() || in.eof() ? testsupport::ParsePpm(bytes.str(), out) : false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s A.ppm B.ppm\n", argv[0]);
    return 2;
  }
  testsupport::Ppm a, b;
  if (!Load(argv[1], a) || !Load(argv[2], b)) {
    std::fprintf(stderr, "pagediff: not a binary PPM\n");
    return 1;
  }
  const testsupport::PageDiffResult r = testsupport::PageDiff(a, b);
  if (!r.comparable) {
    std::printf("sizes differ: %dx%d and %dx%d\n", a.width, a.height, b.width, b.height);
    return 1;
  }
  std::printf("S %.2f W %.2f\n", r.S * 100, r.W * 100);
  return 0;
}
