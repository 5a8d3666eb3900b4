// Extracts every entry of a ZIP archive into memory through the ZIP reader,
// twice: once with one reader per entry beside the package's own, as a DOCX
// package opens the archive again for every part, and once with a single
// reader; each road runs twice and its best time counts. The archive is
// loaded into a memory stream first, as packages are. Prints both times; with
// --compare, also `unzip -p ARCHIVE > /dev/null` on the same file.
//
//   zip [--compare] ARCHIVE
#include <sys/resource.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/common/bench_util.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "platform/zip/zip_reader.h"

namespace {

using bench::Seconds;
using bench::Quote;

using Clock = std::chrono::steady_clock;

long PeakMiB(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return usage.ru_maxrss / 1024;
}

// The reader has no listing; the names come from libzip, decoded as the
// reader decodes them.
std::vector<std::u16string> EntryNames(rtl::MemoryStream& archive) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(archive.Memory(), archive.Bytes().size(), 0, &error);
  zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (!zip) {
    if (source) zip_source_free(source);
    std::string reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw rtl::Exception("Not a valid ZIP archive: " + reason);
  }
  std::vector<std::u16string> names;
  for (zip_int64_t i = 0, n = zip_get_num_entries(zip, 0); i < n; ++i)
    names.push_back(rtl::FromUtf8(zip_get_name(zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_STRICT)));
  zip_discard(zip);
  return names;
}

int Run(int argc, char** argv) {
  const bool compare = argc == 3 && std::string(argv[1]) == "--compare";
  if (argc != 2 && !compare) {
    std::fprintf(stderr, "usage: %s [--compare] ARCHIVE\n", argv[0]);
    return 2;
  }
  const std::string path = argv[argc - 1];

  // unzip runs first, while this process is small (see images_to_pdf).
  double peer = 0;
  long peerPeak = 0;
  if (compare) {
    const auto t = Clock::now();
    if (std::system(("timeout 600 unzip -p " + Quote(path) + " > /dev/null").c_str()) != 0)
      throw rtl::Exception("unzip failed on " + path);
    peer = Seconds(t);
    peerPeak = PeakMiB(RUSAGE_CHILDREN);
  }

  const auto wall = Clock::now();
  auto t = Clock::now();
  rtl::MemoryStream archive;
  archive.LoadFromFile(path);
  const double load = Seconds(t);
  const std::vector<std::u16string> names = EntryNames(archive);

  // The package keeps its own reader for the whole load; each part opens
  // another over the same stream and extracts itself.
  auto perPartRoad = [&](int64_t& bytes) {
    ziparchive::ZipReader package(archive);
    for (const std::u16string& name : names) {
      ziparchive::ZipReader part(archive);
      rtl::MemoryStream out;
      part.Extract(name, out);
      bytes += out.Size();
    }
  };
  auto singleRoad = [&](int64_t& bytes, double& open) {
    const auto start = Clock::now();
    ziparchive::ZipReader reader(archive);
    open = Seconds(start);
    for (const std::u16string& name : names) {
      rtl::MemoryStream out;
      reader.Extract(name, out);
      bytes += out.Size();
    }
  };
  // Each road twice, in turn, the best time of each: the first run also
  // pays for the heap's first growth.
  double perPart = 1e300, single = 1e300, open = 0;
  int64_t perPartBytes = 0, singleBytes = 0;
  for (int round = 0; round < 2; ++round) {
    perPartBytes = singleBytes = 0;
    t = Clock::now();
    perPartRoad(perPartBytes);
    perPart = std::min(perPart, Seconds(t));
    double opened = 0;
    t = Clock::now();
    singleRoad(singleBytes, opened);
    if (Seconds(t) < single) {
      single = Seconds(t);
      open = opened;
    }
  }
  if (perPartBytes != singleBytes) throw rtl::Exception("the two roads extracted different byte counts");

  std::printf("archive:       %s, %lld bytes, %zu entries, %lld bytes extracted, loaded in %.3f s\n", path.c_str(),
              static_cast<long long>(archive.Size()), names.size(), static_cast<long long>(singleBytes), load);
  std::printf("single reader: %.3f s, of which opening (the archive's copy) %.3f s\n", single, open);
  std::printf("per entry:     %.3f s (%.2f x single reader)\n", perPart, perPart / single);
  if (compare)
    std::printf("unzip -p:      %.3f s, peak RSS %ld MiB; single reader / unzip = %.2f\n", peer, peerPeak,
                single / peer);
  std::printf("zip: wall %.3f s, peak RSS %ld MiB\n", Seconds(wall), PeakMiB(RUSAGE_SELF));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const rtl::Exception& e) {
    std::fprintf(stderr, "zip: %s\n", rtl::ToUtf8(e.Message()).c_str());
    return 1;
  }
}
