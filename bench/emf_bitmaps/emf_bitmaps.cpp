// Replays EMF files into an engine that outputs nothing, with image
// resources reused, and prints records per second and peak memory.
//
//   emf_bitmaps FILE.emf...
//   emf_bitmaps --make FILE.emf [RECORDS [SIDE]]
//
// --make writes the standard input of this benchmark: RECORDS (500)
// STRETCHDIBITS records of a SIDE x SIDE (1000) 24-bit bitmap, every second
// one the same bitmap and the others all different, each at its own place.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "bench/common/bench_util.h"
#include "docengine/document_engine.h"
#include "docengine/metafile_processor.h"
#include "docengine/settings.h"
#include "platform/gdi/emf_records.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

namespace {

using bench::Seconds;

class NullEngine : public docengine::TgtCustomDocumentEngine {
 public:
  NullEngine() {
    SetCapabilities({docengine::ckText, docengine::ckImage, docengine::ckShape, docengine::ckImageReusable});
    SetMeasurementUnit(docengine::muPixels);
    Preferences().SetUseImagesAsResources(true);
    Preferences().SetOpenAfterCreate(false);
  }
};

void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

int Make(const char* path, int records, int side) {
  const uint32_t stride = (static_cast<uint32_t>(side) * 3 + 3) / 4 * 4;
  const uint32_t bitsSize = stride * static_cast<uint32_t>(side);
  const uint32_t recordSize = 80 + 40 + bitsSize;
  const uint64_t total = 108 + uint64_t{recordSize} * records + 20;
  if (total > UINT32_MAX) {
    std::fprintf(stderr, "too large for one EMF\n");
    return 2;
  }
  std::ofstream out(path, std::ios::binary);
  std::string h;
  Put32(h, 1);
  Put32(h, 108);
  for (int32_t v : {0, 0, side + 200, side + 200, 0, 0, 0, 0}) Put32(h, static_cast<uint32_t>(v));
  Put32(h, gdi::ENHMETA_SIGNATURE);
  Put32(h, 0x10000);
  Put32(h, static_cast<uint32_t>(total));
  Put32(h, static_cast<uint32_t>(records + 2));
  Put32(h, 1);  // handles (16 bits) and reserved
  for (int32_t v : {0, 0, 0, 1920, 1440, 508, 381, 0, 0, 0, 508000, 381000}) Put32(h, static_cast<uint32_t>(v));
  out.write(h.data(), static_cast<std::streamsize>(h.size()));

  std::string bits(bitsSize, '\0');
  for (uint32_t i = 0; i < bitsSize; ++i) bits[i] = static_cast<char>((i * 7) >> 3);
  for (int r = 0; r < records; ++r) {
    const int x = r % 20 * 10, y = r / 20 % 20 * 10;
    std::string rec;
    Put32(rec, gdi::EMR_STRETCHDIBITS);
    Put32(rec, recordSize);
    for (int32_t v : {x, y, x + side - 1, y + side - 1, x, y, 0, 0, side, side}) Put32(rec, static_cast<uint32_t>(v));
    for (uint32_t v : {80u, 40u, 120u, bitsSize, 0u, 0xCC0020u}) Put32(rec, v);
    for (int32_t v : {side, side, 40, side, side}) Put32(rec, static_cast<uint32_t>(v));
    Put32(rec, 1 | 24 << 16);  // planes, bit count
    for (uint32_t v : {0u, bitsSize, 0u, 0u, 0u, 0u}) Put32(rec, v);
    out.write(rec.data(), static_cast<std::streamsize>(rec.size()));
    // Odd records differ from every other record in their first pixel.
    if (r % 2) std::memcpy(bits.data(), &r, sizeof r);
    else std::memset(bits.data(), 0, sizeof r);
    out.write(bits.data(), static_cast<std::streamsize>(bits.size()));
  }
  std::string eof;
  for (uint32_t v : {14u, 20u, 0u, 16u, 20u}) Put32(eof, v);
  out.write(eof.data(), static_cast<std::streamsize>(eof.size()));
  return out.good() ? 0 : 1;
}

long PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

}  // namespace

int Run(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--make") == 0)
    return Make(argv[2], argc > 3 ? std::atoi(argv[3]) : 500, argc > 4 ? std::atoi(argv[4]) : 1000);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE.emf... | --make FILE.emf [RECORDS [SIDE]]\n", argv[0]);
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    rtl::MemoryStream file;
    file.LoadFromFile(std::string(argv[i]));
    const std::string_view emf(file.Bytes());
    const uint32_t records = gdi::ReadEnhMetaHeader(emf).nRecords;
    NullEngine engine;
    engine.BeginDoc();
    const auto start = std::chrono::steady_clock::now();
    {
      docengine::TgtMetafileProcessor processor(engine);
      processor.Execute(emf, 0, 0);
    }
    const double replay = Seconds(start);
    std::printf("%s: %u records in %.3f s, %.1f records/s\n", argv[i], records, replay, records / replay);
    engine.EndDoc();
  }
  std::printf("peak memory: %ld MB\n", PeakMegabytes());
  return 0;
}

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const rtl::Exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    return 1;
  }
}
