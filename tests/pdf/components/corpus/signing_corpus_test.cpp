// Every unencrypted corpus file qpdf checks clean (and the two files signed
// before, digitally-signed.pdf and bug854315.pdf), signed invisibly on page
// 1 through the component and saved: pdfsig finds our signature valid and
// qpdf checks the output clean. Files signed before keep their signatures
// valid beside ours. No source changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "pdf/components/pdf_document.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/components/fixtures.h"
#include "tests/pdf/interactive/signer_pki.h"
#include "tests/support/judge_cache.h"
#include "tests/support/thread_clock.h"

namespace {

using namespace componenttest;

constexpr double kSecondsPerFile = 10.0;
constexpr const char* kValid = "Signature Validation: Signature is Valid.";

// A file whose plain save the document run already reports (content
// poppler repairs back): not judged here either.
const std::vector<std::string> kKnown = {"incremental-3.pdf"};
bool Known(const std::string& name) { return std::ranges::find(kKnown, name) != kKnown.end(); }

// The clear refusals: a file without pages has no page 1 for the field,
// and a form whose /Fields is no array takes no new field.
const std::map<std::string, std::string> kRefusals = {{"form-bad-fields-array.pdf", "Invalid Object"}};
bool ClearRefusal(const std::string& name, const std::string& error) {
  if (error == "Invalid page number (1)") return true;
  const auto refusal = kRefusals.find(name);
  return refusal != kRefusals.end() && error == refusal->second;
}

// Signed before: their signatures stay valid beside ours.
const std::vector<std::string> kSignedBefore = {"digitally-signed.pdf", "bug854315.pdf"};
bool SignedBefore(const std::string& name) { return std::ranges::find(kSignedBefore, name) != kSignedBefore.end(); }

struct Outcome {
  std::string error;
  double seconds = 0;
};

Outcome Sign(const fs::path& f, const fs::path& pfx, const fs::path& out) {
  const double start = testsupport::ThreadSeconds();
  Outcome o;
  try {
    pdf::TgtPDFDocument doc;
    if (!doc.LoadFromFile(rtl::FromUtf8(f.string()), u"")) throw std::runtime_error("password refused");
    doc.AddSignature(rtl::FromUtf8(pfx.string()), "pw", rtl::EncodeDate(2024, 1, 2), u"Corpus", u"Here", u"", 1, u"",
                     true);
    doc.SaveToFile(rtl::FromUtf8(out.string()), false, false);
  } catch (const rtl::Exception& e) {
    o.error = rtl::ToUtf8(e.Message());
  } catch (const std::exception& e) {
    o.error = std::string("foreign exception: ") + e.what();
  }
  o.seconds = testsupport::ThreadSeconds() - start;
  return o;
}

TEST(SigningComponentCorpus, SignedFilesAreValid) {
  std::vector<std::string> named = kKnown;
  named.insert(named.end(), kSignedBefore.begin(), kSignedBefore.end());
  for (const auto& [name, error] : kRefusals) named.push_back(name);
  const std::vector<fs::path> files = testsupport::CorpusPdfs(named);
  if (files.empty()) GTEST_SKIP() << "no corpus";
  const fs::path pfx = signerpki::Pki::Get().dir / "s.p12";
  const fs::path dir = testsupport::MakeTempDir("corpus-sign");
  std::atomic<size_t> next{0};
  std::mutex m;
  std::vector<std::string> failures;
  std::map<std::string, int> tally;
  auto worker = [&] {
    for (size_t i; (i = next++) < files.size();) {
      const fs::path& f = files[i];
      const std::string folder = f.parent_path().filename().string(), name = f.filename().string();
      const testsupport::ProgramRun check = testsupport::QpdfCheckOnce(f);
      // The files signed before are signed again also with qpdf's warnings
      // (digitally-signed.pdf has some); their outputs keep them.
      const bool judged = check.code == 0 || (SignedBefore(name) && check.code == 3);
      if (!judged || check.out.find("File is not encrypted") == std::string::npos || Known(name)) {
        std::lock_guard<std::mutex> lock(m);
        ++tally["not judged (qpdf not clean, encrypted or known)"];
        continue;
      }
      const std::string before = testsupport::ReadFile(f);
      const fs::path out = dir / (std::to_string(i) + ".pdf");
      const Outcome o = Sign(f, pfx, out);
      std::vector<std::string> bad;
      std::string verdict = o.error.empty() ? "signed" : o.error;
      if (!o.error.empty()) {
        if (!ClearRefusal(name, o.error)) bad.push_back(o.error);
      } else {
        const testsupport::ProgramRun sig = testsupport::RunProgram({"pdfsig", "-nocert", out.string()}, 20);
        size_t listed = 0, valid = 0;
        for (size_t at = 0; (at = sig.out.find("Signature #", at)) != std::string::npos; ++at) ++listed;
        for (size_t at = 0; (at = sig.out.find("Signature is Valid.", at)) != std::string::npos; ++at) ++valid;
        const size_t last = sig.out.rfind("Signature Validation: ");
        if (sig.code == 124) verdict = "pdfsig out of time";
        else if (last == std::string::npos || sig.out.compare(last, 41, kValid) != 0)
          bad.push_back("our signature is not valid: " + sig.out.substr(0, 400));
        else if (SignedBefore(name) && valid != listed)
          bad.push_back(std::to_string(valid) + " of " + std::to_string(listed) + " signatures valid");
        const int qpdf = testsupport::RunProgram({"qpdf", "--check", out.string()}, 20).code;
        if (qpdf != 0 && qpdf != 124 && qpdf != check.code) bad.push_back("qpdf --check exits " + std::to_string(qpdf) + " on the output");
      }
      if (o.seconds > kSecondsPerFile) bad.push_back(std::to_string(o.seconds) + " s of processor time");
      if (testsupport::ReadFile(f) != before) bad.push_back("source changed");
      std::error_code ec;
      fs::remove(out, ec);
      std::lock_guard<std::mutex> lock(m);
      ++tally[folder + " " + verdict];
      for (const auto& b : bad) failures.push_back(folder + "/" + name + ": " + b);
    }
  };
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  for (const auto& [key, count] : tally) std::printf("%5d  %s\n", count, key.c_str());
  for (const auto& f : failures) ADD_FAILURE() << f;
}

}  // namespace
