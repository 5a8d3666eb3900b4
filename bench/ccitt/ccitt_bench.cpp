// Times the fax coding of one black-and-white page in both codings and
// compares it with libtiff's coder, run as `tiffcp -c g3:1d` / `-c g4` on the
// same bitmap written as an uncompressed TIFF. Prints times and sizes, and
// the decoding of the T.6 data by our /CCITTFaxDecode filter beside
// libtiff's decoder reading the same strip, both in this process.
//
//   ccitt_bench [PICTURE.bmp] [WORKDIR]
// Without a picture, a text-like A4 page at 300 dpi (2480 x 3508) is made.
#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pdf/filters/ccitt.h"
#include "platform/graphics/ccitt.h"
#include "platform/graphics/bitmap.h"

namespace {

using Clock = std::chrono::steady_clock;

// Black bits (1 = black), rows of (width + 7) / 8 bytes.
struct Page {
  int width = 0, height = 0;
  size_t stride = 0;
  std::vector<uint8_t> bits;
  void Set(int x, int y) { bits[stride * y + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); }
};

// Lines of 12-point "text" at 300 dpi: glyphs of strokes about 4 pixels
// thick, 30 to 40 pixels high, with word gaps and margins.
Page TextPage(int width, int height) {
  Page p{width, height, (static_cast<size_t>(width) + 7) / 8, {}};
  p.bits.assign(p.stride * height, 0);
  uint32_t seed = 2024;
  const auto next = [&] { return (seed = seed * 1103515245 + 12345) >> 8; };
  for (int line = 300; line + 60 < height - 300; line += 60) {
    for (int x = 300; x + 40 < width - 300;) {
      if (next() % 6 == 0) {  // word gap
        x += 25;
        continue;
      }
      const int w = 16 + next() % 14, h = 30 + next() % 10, top = line + 40 - h;
      const int strokes = 2 + next() % 3;
      for (int s = 0; s < strokes; ++s) {
        if (next() % 2) {  // vertical stroke
          const int sx = x + next() % (w - 4);
          for (int y = top; y < line + 40; ++y)
            for (int dx = 0; dx < 4; ++dx) p.Set(sx + dx, y);
        } else {  // horizontal stroke
          const int sy = top + next() % (h - 4);
          for (int dy = 0; dy < 4; ++dy)
            for (int dx = 0; dx < w; ++dx) p.Set(x + dx, sy + dy);
        }
      }
      x += w + 5;
    }
  }
  return p;
}

Page FromBitmap(const std::string& path) {
  graphics::Bitmap b;
  b.LoadFromFile(path);
  b.SetPixelFormat(graphics::pf1bit);
  Page p{b.Width(), b.Height(), (static_cast<size_t>(b.Width()) + 7) / 8, {}};
  p.bits.assign(p.stride * p.height, 0);
  const bool zeroIsBlack = !b.Palette().empty() && b.Palette()[0] == graphics::clBlack;
  for (int y = 0; y < p.height; ++y)
    for (size_t i = 0; i < p.stride; ++i)
      p.bits[p.stride * y + i] = zeroIsBlack ? static_cast<uint8_t>(~b.ScanLine(y)[i]) : b.ScanLine(y)[i];
  return p;
}

// One strip, 1 bit per sample, 1 = black, with libtiff's coding.
bool WriteTiff(const Page& p, const std::string& path, uint16_t compression = COMPRESSION_NONE) {
  TIFF* t = TIFFOpen(path.c_str(), "w");
  if (!t) return false;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, p.width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, p.height);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, p.height);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  for (int y = 0; y < p.height; ++y)
    if (TIFFWriteScanline(t, const_cast<uint8_t*>(&p.bits[p.stride * y]), y, 0) < 0) {
      TIFFClose(t);
      return false;
    }
  TIFFClose(t);
  return true;
}

// Sum of the strip byte counts of a TIFF file.
uint64_t StripBytes(const std::string& path) {
  TIFF* t = TIFFOpen(path.c_str(), "r");
  if (!t) return 0;
  uint64_t total = 0;
  for (tstrile_t s = 0; s < TIFFNumberOfStrips(t); ++s) total += TIFFGetStrileByteCount(t, s);
  TIFFClose(t);
  return total;
}

// The raw bytes of a one-strip TIFF file's strip.
std::string StripData(const std::string& path) {
  TIFF* t = TIFFOpen(path.c_str(), "r");
  if (!t) return {};
  std::string data(static_cast<size_t>(TIFFGetStrileByteCount(t, 0)), '\0');
  if (TIFFNumberOfStrips(t) != 1 || TIFFReadRawStrip(t, 0, data.data(), static_cast<tmsize_t>(data.size())) < 0)
    data.clear();
  TIFFClose(t);
  return data;
}

template <class F>
double BestMs(int runs, F&& f) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    f();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string input = argc > 1 ? argv[1] : "";
  const std::filesystem::path dir = argc > 2 ? argv[2] : std::filesystem::temp_directory_path() / "ccitt_bench";
  std::filesystem::create_directories(dir);
  const Page page = input.empty() ? TextPage(2480, 3508) : FromBitmap(input);
  const graphics::MonoRows rows{page.bits.data(), page.stride, page.width, page.height};
  int black = 0;
  for (uint8_t b : page.bits) black += __builtin_popcount(b);
  std::printf("page %d x %d, %.1f%% black\n", page.width, page.height,
              100.0 * black / (static_cast<double>(page.width) * page.height));

  const int runs = 10;
  std::string g3, g4;
  const double ourG3 = BestMs(runs, [&] { g3 = graphics::EncodeFaxOneDimensional(rows); });
  const double ourG4 = BestMs(runs, [&] { g4 = graphics::EncodeFaxTwoDimensional(rows); });

  const std::string raw = (dir / "page.tif").string();
  if (!WriteTiff(page, raw)) {
    std::fprintf(stderr, "cannot write %s\n", raw.c_str());
    return 1;
  }
  const auto tiffcp = [&](const std::string& coding, const std::string& out) {
    const std::string command = "tiffcp -r " + std::to_string(page.height) + " -c " + coding + " '" + raw + "' '" +
                                out + "' >/dev/null 2>&1";
    return BestMs(runs, [&] {
      if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
    });
  };
  const std::string outNone = (dir / "none.tif").string(), outG3 = (dir / "g3.tif").string(),
                    outG4 = (dir / "g4.tif").string();
  const double none = tiffcp("none", outNone);
  const double tiffG3 = tiffcp("g3:1d", outG3);
  const double tiffG4 = tiffcp("g4", outG4);
  // The same coders called in this process, without the program start and
  // the reading of the uncompressed file.
  const std::string libG3 = (dir / "lib_g3.tif").string(), libG4 = (dir / "lib_g4.tif").string();
  const double inG3 = BestMs(runs, [&] { WriteTiff(page, libG3, COMPRESSION_CCITTFAX3); });
  const double inG4 = BestMs(runs, [&] { WriteTiff(page, libG4, COMPRESSION_CCITTFAX4); });

  std::printf("coding   ours ms   libtiff in-process ms   tiffcp ms (copy without coding: %.1f ms)   ours bytes   "
              "libtiff bytes\n",
              none);
  std::printf("T.4 1-D  %7.2f   %7.2f                 %7.2f                                    %10zu   %10llu "
              "(with end-of-line codes)\n",
              ourG3, inG3, tiffG3, g3.size(), static_cast<unsigned long long>(StripBytes(outG3)));
  std::printf("T.6      %7.2f   %7.2f                 %7.2f                                    %10zu   %10llu\n",
              ourG4, inG4, tiffG4, g4.size(), static_cast<unsigned long long>(StripBytes(outG4)));
  std::printf("T.6 data %s libtiff's\n", g4 == StripData(outG4) ? "identical to" : "differs from");

  // Decoding: our filter stream over the T.6 bytes, read in blocks, against
  // libtiff decoding the strip of the file it wrote.
  std::string decoded;
  const double ourDecode = BestMs(runs, [&] {
    pdf::TgtCCITTStream s(new pdf::TgtMemoryStream(new rtl::MemoryStream(g4), true), true, true, true, page.height,
                          page.width, false, false, -1);
    s.Reset();
    decoded.assign(page.stride * page.height, '\0');
    decoded.resize(s.Read(reinterpret_cast<uint8_t*>(decoded.data()), static_cast<uint32_t>(decoded.size())));
  });
  std::string theirs;
  const double tiffDecode = BestMs(runs, [&] {
    TIFF* t = TIFFOpen(libG4.c_str(), "r");
    if (!t) return;
    theirs.assign(static_cast<size_t>(TIFFStripSize(t)), '\0');
    if (TIFFReadEncodedStrip(t, 0, theirs.data(), static_cast<tmsize_t>(theirs.size())) < 0) theirs.clear();
    TIFFClose(t);
  });
  std::printf("T.6 decoding: ours %.2f ms, libtiff in-process %.2f ms (ours %.2fx); rows %s\n", ourDecode, tiffDecode,
              ourDecode / tiffDecode, decoded == std::string(page.bits.begin(), page.bits.end()) && decoded == theirs
                                          ? "equal to the page and to libtiff's"
                                          : "DIFFER");
  return 0;
}
