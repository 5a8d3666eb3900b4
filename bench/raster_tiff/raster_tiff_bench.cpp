// Writes pictures as the LZW frames of one TIFF file through Bitmap's
// multi-frame Save / SaveAdd / Flush and prints the time. With --compare the
// same frames, stored uncompressed, are also given to `tiffcp -c lzw`.
//   raster_tiff [--compare] IN.png... OUT.tif
#include <sys/resource.h>
#include <tiffio.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/raster/bitmap.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

namespace {

double Ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// The frames as libtiff writes them without compression, in the layout our
// writer gives them (RGB, or RGBA with unassociated alpha).
bool WriteUncompressed(const std::vector<std::unique_ptr<raster::Bitmap>>& frames, const std::string& path) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) return false;
  for (const auto& f : frames) {
    const bool alpha = f->GetPixelFormat() == raster::PixelFormat32bppARGB;
    const int samples = alpha ? 4 : 3;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, f->GetWidth());
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, f->GetHeight());
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    if (alpha) {
      const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
      TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    raster::BitmapData d;
    f->LockBits({0, 0, f->GetWidth(), f->GetHeight()}, raster::ImageLockModeRead,
                alpha ? raster::PixelFormat32bppARGB : raster::PixelFormat24bppRGB, d);
    std::vector<uint8_t> row(size_t(f->GetWidth()) * samples);
    for (uint32_t y = 0; y < d.Height; ++y) {
      const uint8_t* in = static_cast<const uint8_t*>(d.Scan0) + size_t(y) * d.Stride;
      for (uint32_t x = 0; x < d.Width; ++x) {
        row[x * samples] = in[x * samples + 2];
        row[x * samples + 1] = in[x * samples + 1];
        row[x * samples + 2] = in[x * samples];
        if (alpha) row[x * 4 + 3] = in[x * 4 + 3];
      }
      TIFFWriteScanline(tif, row.data(), y, 0);
    }
    f->UnlockBits(d);
    TIFFWriteDirectory(tif);
  }
  TIFFClose(tif);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool compare = false;
  if (!args.empty() && args[0] == "--compare") compare = true, args.erase(args.begin());
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: %s [--compare] IN.png... OUT.tif\n", argv[0]);
    return 2;
  }
  const auto wall = std::chrono::steady_clock::now();
  const std::string out = args.back();
  args.pop_back();
  try {
    std::vector<std::unique_ptr<raster::Bitmap>> frames;
    for (const std::string& in : args) frames.push_back(std::make_unique<raster::Bitmap>(rtl::FromUtf8(in)));

    const auto start = std::chrono::steady_clock::now();
    {
      rtl::FileStream file(out, rtl::fmCreate);
      raster::Bitmap& master = *frames[0];
      const raster::EncoderParameters multi{{raster::EncoderValue::MultiFrame}};
      master.Save(file, "image/tiff", &multi);
      for (size_t i = 1; i < frames.size(); ++i)
        master.SaveAdd(*frames[i], raster::EncoderParameters{{raster::EncoderValue::FrameDimensionPage}});
      master.SaveAdd(raster::EncoderParameters{{raster::EncoderValue::Flush}});
    }
    const double ours = Ms(start);
    std::printf("%zu frames: %.1f ms\n", frames.size(), ours);

    if (compare) {
      const std::string raw = out + ".uncompressed.tif", peer = out + ".tiffcp.tif";
      if (!WriteUncompressed(frames, raw)) throw std::runtime_error("cannot write " + raw);
      const auto t = std::chrono::steady_clock::now();
      const int rc = std::system(("timeout 600 tiffcp -c lzw '" + raw + "' '" + peer + "'").c_str());
      const double theirs = Ms(t);
      std::remove(raw.c_str());
      std::remove(peer.c_str());
      if (rc != 0) throw std::runtime_error("tiffcp failed");
      std::printf("tiffcp -c lzw: %.1f ms, ratio %.3f\n", theirs, ours / theirs);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("wall time: %.1f ms, peak memory: %ld MB\n", Ms(wall), usage.ru_maxrss / 1024);
  return 0;
}
