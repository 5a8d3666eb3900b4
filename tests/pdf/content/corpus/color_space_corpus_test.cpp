// Every colour space of the shared corpus's PDF files: each entry of a
// /ColorSpace resource dictionary and each image's /ColorSpace gives a space
// whose component count matches the object (N, 1 for Indexed and
// Separation, the colorant count of DeviceN), or none only for a family we
// leave out; the default colour converts to RGB inside 0..1. Every image
// gets a colour map that is OK or says it is not. Nothing raises.
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "pdf/content/color_space.h"
#include "pdf/content/image_color_map.h"
#include "tests/pdf/content/corpus/object_scan.h"
#include "tests/support/test_support.h"
#include "tests/support/thread_clock.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;
using testobjects::ObjectScan;

// Processor time of our own work on one file; generous for sanitizer
// builds, it catches a hang.
constexpr double kSecondsPerFile = 10.0;

using testsupport::ThreadSeconds;

const char* NameOf(const TgtPDBaseObject* o) {
  return o && o->IsName() ? static_cast<const TgtPDName*>(o)->GetValue().c_str() : nullptr;
}

// The family name of a colour-space object; "?" when it names none.
std::string Family(const TgtPDBaseObject* o) {
  if (const char* n = NameOf(o)) return n;
  if (o && o->IsArray()) {
    if (const char* n = NameOf(static_cast<const TgtPDArray*>(o)->Get(0))) return n;
  }
  return "?";
}

// The component count the object itself states; -1 for a family we leave
// out (no space is then expected).
int32_t StatedComps(const TgtPDBaseObject* o) {
  const std::string f = Family(o);
  if (f == "DeviceGray" || f == "G" || f == "CalGray" || f == "Indexed" || f == "I" || f == "Separation") return 1;
  if (f == "DeviceRGB" || f == "RGB" || f == "CalRGB" || f == "Lab") return 3;
  if (f == "DeviceCMYK" || f == "CMYK") return 4;
  if (f == "Pattern") return o->IsArray() ? 0 : -1;
  if (!o->IsArray()) return -1;
  const auto* a = static_cast<const TgtPDArray*>(o);
  if (f == "ICCBased") {
    const TgtPDBaseObject* s = a->Get(1);
    if (!s || !s->IsStream() || !static_cast<const TgtPDStream*>(s)->GetDict()) return 0;
    double n = 0;
    if (!TgtPDFunction::NumberValue(static_cast<const TgtPDStream*>(s)->GetDict()->LookUp("N"), n)) return 0;
    return std::clamp(static_cast<int32_t>(n), 0, 32);
  }
  if (f == "DeviceN") {
    const TgtPDBaseObject* names = a->Get(1);
    if ((a->GetLength() != 4 && a->GetLength() != 5) || !names || !names->IsArray()) return 0;
    return std::min(static_cast<const TgtPDArray*>(names)->GetLength(), 32);
  }
  return -1;
}

struct Outcome {
  std::map<std::string, std::set<std::string>> filesByFamily;
  int spaces = 0, imagesOk = 0, imagesNotOk = 0;
  std::vector<std::string> failures;
};

void CheckSpace(TgtPDBaseObject* o, const std::string& where, const std::string& file, Outcome& out) {
  if (!o) return;
  ++out.spaces;
  const std::string family = Family(o);
  out.filesByFamily[family].insert(file);
  const int32_t stated = StatedComps(o);
  auto s = TgtPDColorSpace::MakeColorSpace(o, "");
  if (!s) {
    if (stated >= 0) out.failures.push_back(where + ": " + family + " not made");
    return;
  }
  if (stated < 0) out.failures.push_back(where + ": " + family + " made");
  else if (s->GetNoOfComps() != stated)
    out.failures.push_back(where + ": " + family + " has " + std::to_string(s->GetNoOfComps()) + " components, " +
                           std::to_string(stated) + " stated");
  TgtColor c;
  s->GetDefaultColor(c);
  TgtRGB rgb{-1, -1, -1};
  s->GetRGB(c, rgb);
  for (TgtColorComp v : {rgb.R, rgb.G, rgb.B})
    if (v < -1 || v > 65536) out.failures.push_back(where + ": " + family + " default RGB out of range");
}

void CheckImage(TgtPDStream& image, const std::string& where, Outcome& out) {
  const TgtPDDictionary* d = image.GetDict();
  const TgtPDBaseObject* bpc = d->LookUp("BitsPerComponent");
  const int32_t bits = bpc && bpc->IsInteger()
                           ? static_cast<int32_t>(std::clamp<int64_t>(
                                 static_cast<const TgtPDInteger*>(bpc)->GetValue(), -1000, 1000))
                           : -1;
  const TgtPDBaseObject* mask = d->LookUp("ImageMask");
  const bool isMask = mask && mask->IsBoolean() && static_cast<const TgtPDBoolean*>(mask)->GetValue();
  std::unique_ptr<TgtPDColorSpace> cs;
  if (!isMask) cs = TgtPDColorSpace::MakeColorSpace(d->LookUp("ColorSpace"), "");
  const TgtPDBaseObject* decode = d->LookUp("Decode");
  TgtPDImageColorMap map(bits, decode, cs.get());
  (map.IsOk() ? out.imagesOk : out.imagesNotOk)++;
  if (!map.IsOk()) return;
  const std::vector<uint8_t> pixel(32, 0x80);
  TgtRGB rgb;
  map.GetRGB(pixel, 0, rgb);
  TgtColorComp g = 0;
  map.GetGray(pixel, 0, g);
  (void)where;
}

Outcome RunFile(const fs::path& pdf) {
  Outcome out;
  const std::string name = pdf.filename().string();
  const double start = ThreadSeconds();
  try {
    ObjectScan scan(testsupport::ReadFile(pdf));
    scan.Run();
    std::set<const TgtPDBaseObject*> seen;  // colour-space dictionaries already checked
    for (int32_t n : scan.Numbers()) {
      TgtPDBaseObject* o = scan.Doc().GetObject(n);
      const std::string where = name + " object " + std::to_string(n);
      TgtPDDictionary* d = nullptr;
      if (o && o->IsDict()) d = static_cast<TgtPDDictionary*>(o);
      if (o && o->IsStream()) d = static_cast<TgtPDStream*>(o)->GetDict();
      if (!d) continue;
      const TgtPDBaseObject* subtype = d->LookUp("Subtype");
      if (o->IsStream() && subtype && subtype->IsName("Image")) {
        CheckSpace(d->LookUp("ColorSpace"), where + " image", name, out);
        CheckImage(*static_cast<TgtPDStream*>(o), where, out);
        continue;
      }
      // A resource dictionary (the object itself, or the /Resources of a
      // page, form or pattern): its /ColorSpace is a dictionary of spaces.
      for (TgtPDBaseObject* r : {static_cast<TgtPDBaseObject*>(o->IsStream() ? nullptr : d), d->LookUp("Resources")}) {
        if (!r || !r->IsDict()) continue;
        TgtPDBaseObject* spaces = static_cast<TgtPDDictionary*>(r)->LookUp("ColorSpace");
        if (!spaces || !spaces->IsDict() || !seen.insert(spaces).second) continue;
        const auto* list = static_cast<TgtPDDictionary*>(spaces);
        for (int32_t i = 0; i < list->GetLength(); ++i)
          CheckSpace(list->GetValue(i), where + " /" + list->GetKey(i), name, out);
      }
    }
  } catch (const std::exception& e) {
    out.failures.push_back(name + ": " + e.what());
  }
  const double seconds = ThreadSeconds() - start;
  if (seconds > kSecondsPerFile) out.failures.push_back(name + ": " + std::to_string(seconds) + " s");
  return out;
}

// The families every run must meet, each with a small file that holds
// one: the file is read in every run.
const std::map<std::string, std::string> kFamilyFiles = {
    {"ICCBased", "franz_2.pdf"},
    {"Indexed", "inline-image-colorspace-lookup.pdf"},
    {"DeviceN", "issue17065.pdf"},
    {"Separation", "issue5470.pdf"},
    {"CalRGB", "issue16742.pdf"},
};

TEST(PdfColorSpaceCorpus, EverySpaceAndImageMapAnswers) {
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  std::vector<std::string> named;
  for (const auto& [family, file] : kFamilyFiles) named.push_back(file);
  std::vector<fs::path> files;
  for (const fs::path& file : testsupport::CorpusPdfs(named)) {
    const std::string bytes = testsupport::ReadFile(file);
    if (bytes.find("ColorSpace") != std::string::npos || bytes.find("/ObjStm") != std::string::npos)
      files.push_back(file);
  }
  if (files.empty()) GTEST_SKIP() << "no corpus files";

  std::atomic<size_t> next{0};
  std::mutex m;
  Outcome all;
  auto worker = [&] {
    for (size_t i; (i = next++) < files.size();) {
      Outcome o = RunFile(files[i]);
      std::lock_guard<std::mutex> lock(m);
      for (const auto& [f, names] : o.filesByFamily) all.filesByFamily[f].insert(names.begin(), names.end());
      all.spaces += o.spaces, all.imagesOk += o.imagesOk, all.imagesNotOk += o.imagesNotOk;
      all.failures.insert(all.failures.end(), o.failures.begin(), o.failures.end());
    }
  };
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();

  std::printf("%zu files, %d spaces, images: %d maps OK, %d not OK\n", files.size(), all.spaces, all.imagesOk,
              all.imagesNotOk);
  for (const auto& [f, names] : all.filesByFamily) std::printf("  %s in %zu files\n", f.c_str(), names.size());
  for (const auto& [family, file] : kFamilyFiles) EXPECT_FALSE(all.filesByFamily[family].empty()) << family;
  for (const auto& f : all.failures) ADD_FAILURE() << f;
}

}  // namespace
