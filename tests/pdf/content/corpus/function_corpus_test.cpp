// Every function object of the shared corpus's PDF files: ours reads the
// file's objects, MakeFunction makes each one, and qpdf's JSON says which
// objects carry which /FunctionType. Types 0, 2 and 3 must be made and be of
// that kind, type 4 must not; made functions evaluated at the ends and the
// middle of their Domain give finite values, inside their Range for types 0
// and 2; nothing raises.
//
// The objects are read without the document reader (see object_scan.h).
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "pdf/content/function.h"
#include "pdf/core/base_doc.h"
#include "pdf/core/collection.h"
#include "pdf/core/parser.h"
#include "pdf/core/pd_stream.h"
#include "pdf/core/xref.h"
#include "tests/pdf/content/corpus/object_scan.h"
#include "tests/support/test_support.h"
#include "tests/support/thread_clock.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;
using testobjects::ObjectScan;

// Processor time of our own work on one file (qpdf's is not counted), so a
// machine busy with other builds does not trip it; generous for sanitizer
// builds, it catches a hang.
constexpr double kSecondsPerFile = 10.0;

using testsupport::ThreadSeconds;

// ---- qpdf's function objects -------------------------------------------------

// Object number to /FunctionType, from qpdf's JSON of the file's objects.
// The keys of an object's own dictionary sit at a fixed indentation
// (10 spaces for a value, 12 for a stream's dictionary), which tells them
// from the keys of dictionaries nested inside it. Empty when qpdf fails.
std::map<int32_t, int> QpdfFunctionTypes(const fs::path& pdf, const fs::path& work, bool& ok) {
  std::map<int32_t, int> types;
  const fs::path json = work / (pdf.filename().string() + ".json");
  const int rc = testsupport::RunTool("timeout 60 qpdf --json --json-key=qpdf '" + pdf.string() + "' '" +
                                      json.string() + "'");
  ok = (rc == 0 || rc == 3) && fs::exists(json);
  if (!ok) return types;
  std::istringstream in(testsupport::ReadFile(json));
  static constexpr std::string_view kObject = "      \"obj:", kStream = "        \"stream\": {",
                                    kType = "\"/FunctionType\": ";
  int32_t current = -1;
  bool stream = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(kObject, 0) == 0) {
      current = std::atoi(line.c_str() + kObject.size());
      stream = false;
    } else if (line.rfind(kStream, 0) == 0) {
      stream = true;
    } else if (const size_t indent = stream ? 12 : 10;
               current >= 0 && line.size() > indent && line.compare(indent, kType.size(), kType) == 0 &&
               line.find_first_not_of(' ') == indent) {
      types[current] = std::atoi(line.c_str() + indent + kType.size());
    }
  }
  return types;
}

// ---- the run -----------------------------------------------------------------

uint8_t KindOf(int functionType) {
  switch (functionType) {
    case 0: return TgtPDFunction::ftSampled;
    case 2: return TgtPDFunction::ftExponential;
    case 3: return TgtPDFunction::ftStitching;
    default: return 0xff;
  }
}

struct Outcome {
  double seconds = 0;
  std::map<int, int> made, refused;  // by qpdf's FunctionType
  std::vector<std::string> failures;
};

// At the low end, the middle and the high end of every input's Domain.
void CheckValues(const TgtPDFunction& f, int type, const std::string& where, Outcome& out) {
  for (double t : {0.0, 0.5, 1.0}) {
    TgtDoubleArray in{}, res{};
    for (int32_t i = 0; i < f.GetInputSize() && i < 32; ++i)
      in[static_cast<size_t>(i)] = f.GetDomainMin(i) + t * (f.GetDomainMax(i) - f.GetDomainMin(i));
    f.Transform(in, res);
    for (int32_t j = 0; j < f.GetOutputSize(); ++j) {
      const double y = res[static_cast<size_t>(j)];
      const bool inRange = !f.HasRange() || (y >= f.GetRangeMin(j) && y <= f.GetRangeMax(j));
      if (!std::isfinite(y) || ((type == 0 || type == 2) && !inRange))
        out.failures.push_back(where + ": output " + std::to_string(j) + " at " + std::to_string(t) + " is " +
                               std::to_string(y));
    }
  }
}

Outcome RunFile(const fs::path& pdf, const fs::path& work) {
  Outcome out;
  const std::string name = pdf.filename().string();
  bool qpdfOk = false;
  const std::map<int32_t, int> expected = QpdfFunctionTypes(pdf, work, qpdfOk);
  const double start = ThreadSeconds();
  try {
    ObjectScan scan(testsupport::ReadFile(pdf));
    scan.Run();
    for (const auto& [n, type] : expected) {
      const std::string where = name + " object " + std::to_string(n) + " (type " + std::to_string(type) + ")";
      TgtPDBaseObject* o = scan.Doc().GetObject(n);
      if (!o) {
        out.failures.push_back(where + ": not found");
        continue;
      }
      auto f = TgtPDFunction::MakeFunction(o);
      (f ? out.made : out.refused)[type]++;
      if (type == 4 || KindOf(type) == 0xff) {
        if (f) out.failures.push_back(where + ": made");
        continue;
      }
      if (!f) {
        out.failures.push_back(where + ": not made");
        continue;
      }
      if (f->GetType() != KindOf(type)) out.failures.push_back(where + ": kind " + std::to_string(f->GetType()));
      CheckValues(*f, type, where, out);
    }
    // Objects qpdf did not list (or all of them when qpdf failed) are only
    // made and evaluated.
    for (int32_t n : scan.Numbers()) {
      if (expected.count(n)) continue;
      TgtPDBaseObject* o = scan.Doc().GetObject(n);
      if (auto f = TgtPDFunction::MakeFunction(o)) CheckValues(*f, -1, name + " object " + std::to_string(n), out);
    }
  } catch (const std::exception& e) {
    out.failures.push_back(name + ": " + e.what());
  }
  out.seconds = ThreadSeconds() - start;
  if (out.seconds > kSecondsPerFile) out.failures.push_back(name + ": " + std::to_string(out.seconds) + " s");
  return out;
}

// Files known to hold functions of types 0, 2 or 3, and of type 4: they
// are read in every run.
const std::vector<std::string> kMadeFunctions = {"shading_extend.pdf", "tracemonkey.pdf", "issue7821.pdf"};
const std::vector<std::string> kPostScriptFunctions = {"postscript_type4_many_outputs.pdf"};

TEST(PdfFunctionCorpus, EveryFunctionObjectIsMadeOrRefusedAsItsTypeSays) {
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  // Only files whose bytes name a function type or hold object streams (in
  // which function dictionaries may hide) can have function objects.
  std::vector<fs::path> files;
  std::vector<std::string> named = kMadeFunctions;
  named.insert(named.end(), kPostScriptFunctions.begin(), kPostScriptFunctions.end());
  for (const fs::path& file : testsupport::CorpusPdfs(named)) {
    const std::string bytes = testsupport::ReadFile(file);
    if (bytes.find("FunctionType") != std::string::npos || bytes.find("/ObjStm") != std::string::npos)
      files.push_back(file);
  }
  if (files.empty()) GTEST_SKIP() << "no corpus files";

  const fs::path work = testsupport::MakeTempDir("functions");
  std::atomic<size_t> next{0};
  std::mutex m;
  std::map<int, int> made, refused;
  std::map<int, std::set<std::string>> filesByType;
  std::vector<std::string> failures;
  auto worker = [&] {
    for (size_t i; (i = next++) < files.size();) {
      Outcome o = RunFile(files[i], work);
      std::lock_guard<std::mutex> lock(m);
      for (const auto& [t, c] : o.made) made[t] += c, filesByType[t].insert(files[i].filename().string());
      for (const auto& [t, c] : o.refused) refused[t] += c, filesByType[t].insert(files[i].filename().string());
      failures.insert(failures.end(), o.failures.begin(), o.failures.end());
    }
  };
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();

  for (int type : {0, 2, 3, 4})
    std::printf("FunctionType %d: %d made, %d refused, in %zu files\n", type, made[type], refused[type],
                filesByType[type].size());
  for (const std::string& name : kMadeFunctions)
    EXPECT_TRUE(filesByType[0].count(name) || filesByType[2].count(name) || filesByType[3].count(name)) << name;
  for (const std::string& name : kPostScriptFunctions) EXPECT_TRUE(filesByType[4].count(name)) << name;
  for (const auto& f : failures) ADD_FAILURE() << f;
}

}  // namespace
