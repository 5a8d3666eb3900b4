// Writes one document of text pages with a picture on each twice: plain to
// OUT.pdf and encrypted (RC4, 128 bits) to OUT-encrypted.pdf, and prints
// both times (best of three) and the time encryption added. With --compare, qpdf's whole
// re-encryption of the plain file runs beside it, the peer for the added
// time. Prints wall time and peak memory last.
//
//   pdfwriter_encrypt [--compare] OUT.pdf PAGES
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "docengine/settings.h"
#include "pdfwriter/pdf_engine.h"
#include "pdfwriter/settings.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

graphics::Bitmap Picture() {
  graphics::Bitmap bitmap(200, 150, graphics::pf24bit);
  uint32_t seed = 7;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x) {
      seed = seed * 1103515245 + 12345;
      bitmap.SetPixel(x, y, (x + y) % 64 < 32 ? 0x3060C0 : (seed >> 8) & 0xFFFFFF);
    }
  return bitmap;
}

double Write(const std::string& stem, int pages, bool encrypt, const graphics::Bitmap& picture) {
  const Clock::time_point start = Clock::now();
  pdfwriter::TgtPDFEngine engine;
  engine.SetMeasurementUnit(docengine::muPixels);
  engine.Preferences().SetOpenAfterCreate(false);
  engine.SetFileName(rtl::FromUtf8(stem));
  if (encrypt) {
    engine.Encryption().SetEnabled(true);
    engine.Encryption().SetLevel(pdfwriter::elRC4_128Bit);
    engine.Encryption().SetOwnerPassword("own");
    engine.Encryption().SetUserPassword("usr");
  }
  engine.DocInfo().SetTitle(u"Encryption bench");
  engine.BeginDoc();
  engine.Font().SetName(u"Arial");
  engine.Font().SetSize(10);
  for (int page = 1; page <= pages; ++page) {
    if (page > 1) engine.NewPage();
    for (int line = 0; line < 40; ++line)
      engine.TextOut(60, 60 + 20 * line,
                     u"Page " + rtl::FromUtf8(std::to_string(page)) + u", line " +
                         rtl::FromUtf8(std::to_string(line)) + u": the quick brown fox jumps over the lazy dog");
    engine.DrawImage(500, 880, picture);
  }
  engine.EndDoc();
  return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  const Clock::time_point start = Clock::now();
  int first = 1;
  const bool compare = argc > 1 && std::string(argv[1]) == "--compare";
  if (compare) ++first;
  if (argc != first + 2) {
    std::fprintf(stderr, "usage: %s [--compare] OUT.pdf PAGES\n", argv[0]);
    return 2;
  }
  std::string stem = argv[first];
  if (stem.size() > 4 && stem.substr(stem.size() - 4) == ".pdf") stem.resize(stem.size() - 4);
  const int pages = std::atoi(argv[first + 1]);
  if (pages < 1) {
    std::fprintf(stderr, "PAGES must be a positive number\n");
    return 2;
  }
  try {
    const graphics::Bitmap picture = Picture();
    // The best of three runs each: the difference is small beside the
    // noise of a busy machine.
    double plain = 1e300, encrypted = 1e300;
    for (int run = 0; run < 3; ++run) {
      plain = std::min(plain, Write(stem, pages, false, picture));
      encrypted = std::min(encrypted, Write(stem + "-encrypted", pages, true, picture));
    }
    std::printf("%d pages: plain %.3f s, encrypted %.3f s, added %.3f s\n", pages, plain, encrypted,
                encrypted - plain);
    if (compare) {
      const std::string command = "timeout 600 qpdf --allow-weak-crypto --encrypt usr own 128 --use-aes=n -- '" +
                                  stem + ".pdf' '" + stem + "-qpdf.pdf' >/dev/null 2>&1";
      const Clock::time_point peer = Clock::now();
      const int rc = std::system(command.c_str());
      const double qpdf = Seconds(peer);
      std::printf("qpdf re-encryption: %.3f s%s, ratio added/qpdf %.2f\n", qpdf, rc == 0 ? "" : " (failed)",
                  (encrypted - plain) / qpdf);
    }
  } catch (const rtl::Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("wall time %.3f s, peak memory %.1f MB\n", Seconds(start), usage.ru_maxrss / 1024.0);
  return 0;
}
