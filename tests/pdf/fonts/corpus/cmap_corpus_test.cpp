// Every CMap the corpus's fonts carry or name: /ToUnicode streams and
// embedded /Encoding CMaps parse (a damaged one ends in a conversion error,
// never a crash or hang), and every predefined /Encoding name of a Type0
// font loads from the CMap folder. Files are those that qpdf --check
// accepts. Our parser reads each file's objects from the first byte to the
// last, object streams included; encrypted files are read from qpdf's
// decrypted copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "pdf/core/parser.h"
#include "pdf/core/pd_stream.h"
#include "pdf/fonts/cmap.h"
#include "platform/rtl/exceptions.h"
#include "tests/support/judge_cache.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;

constexpr double kSecondsPerFile = 10.0;  // the CMaps of one file, under the sanitizers
const std::string kCMapFolder = (testsupport::BinaryDir() / "app/CMAPS/").string();

struct Found {
  std::set<int32_t> toUnicode, encodingStreams;
  std::set<std::string> encodingNames;
  int toUnicodeRefs = 0;
  bool encrypted = false;
};

void Walk(const TgtPDBaseObject* o, Found& found, int depth = 0) {
  if (!o || depth > 64) return;
  if (o->IsStream()) {
    Walk(static_cast<const TgtPDStream*>(o)->GetDict(), found, depth + 1);
  } else if (o->IsArray()) {
    for (const auto& e : static_cast<const TgtPDArray*>(o)->Store()->Elements()) Walk(e.get(), found, depth + 1);
  } else if (o->IsDict()) {
    const TgtDict& d = static_cast<const TgtPDDictionary*>(o)->Store();
    const TgtPDBaseObject* subtype = d.LookUp("Subtype");
    const bool type0 = subtype && subtype->IsName("Type0");
    for (const auto& [key, value] : d.Entries()) {
      if (key == "ToUnicode" && value->IsIndirectRef()) {
        found.toUnicode.insert(value->GetObjNumber());
        ++found.toUnicodeRefs;
      }
      if (key == "Encrypt" && depth == 0) found.encrypted = true;
      if (type0 && key == "Encoding") {
        if (value->IsIndirectRef()) found.encodingStreams.insert(value->GetObjNumber());
        if (value->IsName()) found.encodingNames.insert(static_cast<const TgtPDName*>(value.get())->GetValue());
      }
      Walk(value.get(), found, depth + 1);
    }
  }
}

// Every object of a file, the last definition of a number winning; objects
// of object streams included.
class ObjectScan {
 public:
  explicit ObjectScan(std::string bytes) : mem_(std::move(bytes)) {
    Scan(new TgtFileStream(mem_, 0, mem_.Size(), false), -1);
  }
  TgtPDBaseObject* Get(int32_t n) const {
    auto it = objects_.find(n);
    return it == objects_.end() ? nullptr : it->second.get();
  }
  Found found;

 private:
  // Top level: "n g obj" bodies; in an object stream, its n pairs of
  // numbers and then the objects in order.
  void Scan(TgtStream* stream, int32_t inObjStm) {
    TgtPDParser parser(nullptr, new TgtPDLexer(stream, true), inObjStm < 0);
    std::vector<int64_t> ints;
    std::set<int32_t> objStms;
    for (;;) {
      TgtPDObjectPtr o = parser.GetObject();
      if (o->IsEOF()) break;
      if (o->IsInteger()) {
        ints.push_back(static_cast<TgtPDInteger*>(o.get())->GetValue());
        if (inObjStm < 0 || static_cast<int32_t>(ints.size()) < 2 * inObjStm) continue;
        for (int32_t i = 0; i < inObjStm; ++i) {
          TgtPDObjectPtr body = parser.GetObject();
          if (body->IsEOF()) break;
          Walk(body.get(), found);
          objects_[static_cast<int32_t>(ints[2 * i])] = std::move(body);
        }
        break;
      }
      if (inObjStm < 0 && o->IsCommand("obj") && ints.size() >= 2) {
        const int32_t n = static_cast<int32_t>(ints[ints.size() - 2]);
        TgtPDObjectPtr body = parser.GetObject();
        if (body->IsEOF()) break;
        Walk(body.get(), found);
        if (body->IsStream() && static_cast<TgtPDStream*>(body.get())->Isof("ObjStm")) objStms.insert(n);
        objects_[n] = std::move(body);
      } else {
        Walk(o.get(), found);  // trailers
      }
      ints.clear();
    }
    for (int32_t number : objStms) {
      TgtPDBaseObject* o = Get(number);
      if (!o || !o->IsStream()) continue;
      auto* s = static_cast<TgtPDStream*>(o);
      const TgtPDBaseObject* n = s->GetDict()->LookUp("N");
      if (!n || !n->IsInteger()) continue;
      try {
        s->Reset();
        auto* data = new rtl::MemoryStream;
        uint8_t buf[4096];
        for (uint32_t got; (got = s->Read(buf, sizeof buf)) > 0;) data->WriteBuffer(buf, got);
        const auto count = static_cast<const TgtPDInteger*>(n)->GetValue();
        if (count > 0 && count < 1000000)
          Scan(new TgtMemoryStream(data, true), static_cast<int32_t>(count));
        else
          delete data;
      } catch (const std::exception&) {
        // A broken object stream hides its objects; qpdf --check then fails.
      }
    }
  }

  rtl::MemoryStream mem_;
  std::map<int32_t, TgtPDObjectPtr> objects_;
};

struct Outcome {
  bool checked = false;
  int toUnicode = 0, toUnicodeRefs = 0, encodings = 0, names = 0;
  std::vector<std::string> convertErrors;  // damaged programs
  std::vector<std::string> failures;
  double seconds = 0;
};

void ParseStream(TgtPDBaseObject* o, int32_t objNo, const char* role, Outcome& out) {
  const std::string what = std::string(role) + " " + std::to_string(objNo);
  if (!o || !o->IsStream()) {
    out.failures.push_back(what + ": not a stream");
    return;
  }
  try {
    auto cmap = TgtPDCMap::MakeCMapFromStream(*static_cast<TgtPDStream*>(o)->GetStream(), "", "");
    if (!cmap || !cmap->CMapParser()) out.failures.push_back(what + ": no CMap");
  } catch (const rtl::ConvertError& e) {
    out.convertErrors.push_back(what + ": " + e.what());
  } catch (const std::exception& e) {
    out.failures.push_back(what + ": " + e.what());
  }
}

Outcome RunFile(const fs::path& file, const fs::path& scratch) {
  Outcome out;
  std::string bytes = testsupport::ReadFile(file);
  // Files that can hold no font dictionary are passed over unparsed.
  if (bytes.find("ToUnicode") == std::string::npos && bytes.find("Type0") == std::string::npos &&
      bytes.find("ObjStm") == std::string::npos && bytes.find("Encrypt") == std::string::npos)
    return out;
  auto scan = std::make_unique<ObjectScan>(std::move(bytes));
  const Found& f0 = scan->found;
  if (f0.toUnicode.empty() && f0.encodingStreams.empty() && f0.encodingNames.empty() && !f0.encrypted) return out;
  const std::string q = "'" + file.string() + "'";
  if (testsupport::QpdfCheckOnce(file).code != 0) return out;
  if (f0.encrypted) {
    // Encrypted strings and streams: read qpdf's decrypted copy instead.
    const fs::path copy = scratch / (file.stem().string() + ".pdf");
    const int rc = testsupport::RunTool("timeout 60 qpdf --decrypt " + q + " '" + copy.string() + "'");
    if (rc != 0 && rc != 3) return out;
    scan = std::make_unique<ObjectScan>(testsupport::ReadFile(copy));
    fs::remove(copy);
  }
  out.checked = true;
  // The limit is on the CMaps alone: reading the file is the parser's run.
  const auto start = std::chrono::steady_clock::now();
  const Found& found = scan->found;
  out.toUnicodeRefs = found.toUnicodeRefs;
  for (int32_t n : found.toUnicode) {
    ++out.toUnicode;
    ParseStream(scan->Get(n), n, "ToUnicode", out);
  }
  for (int32_t n : found.encodingStreams) {
    ++out.encodings;
    ParseStream(scan->Get(n), n, "Encoding", out);
  }
  for (const std::string& name : found.encodingNames) {
    ++out.names;
    try {
      if (!TgtPDCMap::MakeCMap("", name, kCMapFolder)) out.failures.push_back("/Encoding /" + name + " not found");
    } catch (const std::exception& e) {
      out.failures.push_back("/Encoding /" + name + ": " + e.what());
    }
  }
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (out.seconds > kSecondsPerFile) out.failures.push_back(std::to_string(out.seconds) + " s");
  return out;
}

TEST(CMapCorpus, EveryCMapOfTheFontsParses) {
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  const std::vector<fs::path> files = testsupport::CorpusPdfs();
  if (files.empty()) GTEST_SKIP() << "no corpus files";
  const fs::path scratch = testsupport::MakeTempDir("cmaps");

  std::atomic<size_t> next{0};
  std::mutex m;
  int checked = 0, withToUnicode = 0, toUnicode = 0, toUnicodeRefs = 0, encodings = 0, names = 0;
  std::vector<std::string> failures, damaged;
  auto worker = [&] {
    for (size_t i; (i = next++) < files.size();) {
      const Outcome o = RunFile(files[i], scratch);
      std::lock_guard<std::mutex> lock(m);
      const std::string name = files[i].parent_path().filename().string() + "/" + files[i].filename().string();
      checked += o.checked;
      withToUnicode += o.toUnicode > 0;
      toUnicode += o.toUnicode;
      toUnicodeRefs += o.toUnicodeRefs;
      encodings += o.encodings;
      names += o.names;
      for (const auto& f : o.failures) failures.push_back(name + ": " + f);
      for (const auto& d : o.convertErrors) damaged.push_back(name + ": " + d);
    }
  };
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  std::printf("%d files with CMaps accepted by qpdf; %d /ToUnicode streams (%d references) in %d files, "
              "%d embedded /Encoding CMaps, %d predefined names; %zu conversion errors\n",
              checked, toUnicode, toUnicodeRefs, withToUnicode, encodings, names, damaged.size());
  for (const auto& d : damaged) std::printf("  conversion error: %s\n", d.c_str());
  for (const auto& f : failures) ADD_FAILURE() << f;
}

}  // namespace
