// The corpus files whose catalog has /Metadata (pdfinfo "Metadata Stream:
// yes"): every packet that libxml2 accepts still passes after a custom
// property with a value that needs escaping is added and the file saved,
// libxml2 reads the value back from the pdf namespace, and qpdf checks the
// output. No source changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "pdf/components/pdf_document.h"
#include "pdf/core/pd_document.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "platform/xml/xml_document.h"
#include "tests/pdf/components/fixtures.h"
#include "tests/support/judge_cache.h"

namespace {

using namespace componenttest;

const char* const kPasswords[] = {"", "user", "view", "attachment", "wwwww"};
constexpr char kValue[] = "a<b & 'c'";

int ExitCode(const std::string& command) {
  return std::atoi(Capture(command + " >/dev/null 2>&1; echo $?").c_str());
}

// Worth asking pdfinfo about: the catalog may name /Metadata in the clear
// or inside an object stream.
bool MayHaveMetadata(const std::string& bytes) {
  return bytes.find("/Metadata") != std::string::npos || bytes.find("/ObjStm") != std::string::npos;
}

bool PdfinfoSaysMetadata(const fs::path& f) {
  for (const char* p : kPasswords) {
    const std::string info =
        testsupport::RunJudgeOnce({"pdfinfo", "-upw", p, f.string()}, f, 60, testsupport::Stderr::Merge).out;
    if (info.find("Incorrect password") == std::string::npos)
      return info.find("Metadata Stream: yes") != std::string::npos;
  }
  return false;
}

// libxml2 parses the packet as xmllint --noout does.
bool WellFormed(const std::string& packet) {
  if (packet.empty()) return false;
  try {
    xml::XmlDocument doc;
    doc.LoadFromBytes(packet);
    return true;
  } catch (const xml::XmlError&) {
    return false;
  }
}

struct Opened {
  std::unique_ptr<pdf::TgtPDFDocument> doc = std::make_unique<pdf::TgtPDFDocument>();
  std::string password;
  bool Load(const fs::path& f) {
    doc->OnPassword = [this](pdf::TgtCustomPDFDocument*, std::u16string& p, bool& go, int32_t tries) {
      go = tries < 5;
      if (go) p = rtl::FromUtf8(password = kPasswords[tries]);
    };
    return doc->LoadFromFile(rtl::FromUtf8(f.string()), u"");
  }
};

std::string ValueRead(const fs::path& packet) {
  const std::string test = "local-name()='QrTest' and namespace-uri()='http://ns.adobe.com/pdf/1.3/'";
  std::string out = Capture("xmllint --xpath \"string((//*[" + test + "] | //@*[" + test + "])[1])\" " + Q(packet));
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace

TEST(CustomPDFInfoCorpus, PacketsStayWellFormedWithAnEscapedProperty) {
  std::vector<fs::path> files = testsupport::CorpusPdfs();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  const fs::path dir = testsupport::MakeTempDir("xmpcorpus");
  std::mutex m;
  std::map<std::string, int> withMetadata, tally;
  std::vector<std::string> failures;
  std::atomic<size_t> next{0};
  std::atomic<int> slot{0};
  auto worker = [&] {
    const fs::path mine = dir / std::to_string(slot++);
    fs::create_directories(mine);
    for (size_t i; (i = next++) < files.size();) {
      const fs::path& f = files[i];
      const std::string folder = f.parent_path().filename().string(), name = f.filename().string();
      const std::string before = testsupport::ReadFile(f);
      if (!MayHaveMetadata(before)) continue;
      if (!PdfinfoSaysMetadata(f)) continue;
      std::string outcome;
      std::vector<std::string> bad;
      try {
        Opened src;
        if (!src.Load(f)) throw std::runtime_error("password refused");
        if (!WellFormed(src.doc->PDDoc()->GetXMPMetadata())) {
          outcome = "packet refused by libxml2";
        } else {
          pdf::TgtCustomPDFInfo property(pdf::scAdobePDF);
          property.SetName(u"QrTest");
          property.SetValue(rtl::FromUtf8(kValue));
          src.doc->AddCustomPDFInfo(property);
          const fs::path out = mine / "out.pdf";
          src.doc->SaveToFile(rtl::FromUtf8(out.string()), false, false);
          const int check = ExitCode("timeout 60 qpdf --check --password=" + Q(src.password) + " " + Q(out));
          if (check != 0 && check != 3) bad.push_back("qpdf --check exits " + std::to_string(check));
          Opened again;
          if (!again.Load(out)) throw std::runtime_error("saved file refuses its password");
          testsupport::WriteFile(mine / "after.xml", again.doc->PDDoc()->GetXMPMetadata());
          // xmllint prints nothing but its error for a packet it refuses.
          if (const std::string v = ValueRead(mine / "after.xml"); v != kValue)
            bad.push_back("xmllint reads \"" + v + "\"");
          outcome = "property added";
        }
      } catch (const std::exception& e) {
        // Files the core cannot open (AES-256, a password not in the list)
        // offer no packet to edit.
        const std::string what = e.what();
        if (what == "Unsupported encryption" || what == "password refused")
          outcome = "not opened: " + what;
        else
          bad.push_back("error: " + what);
      }
      if (testsupport::ReadFile(f) != before) bad.push_back("source changed");
      std::lock_guard<std::mutex> lock(m);
      ++withMetadata[folder];
      ++tally[folder + " " + outcome];
      for (const auto& b : bad) failures.push_back(folder + "/" + name + ": " + b);
    }
  };
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  for (const auto& [key, count] : tally) std::printf("%5d  %s\n", count, key.c_str());
  // pdfinfo with the corpus's passwords finds 38 in pdf-qpdf: the whole
  // corpus's counts, which a sample cannot be held to.
  if (testsupport::WholeCorpus()) {
    EXPECT_EQ(withMetadata["pdf-qpdf"], 38);
    EXPECT_EQ(withMetadata["pdf-pdfjs"], 89);
  }
  for (const auto& f : failures) ADD_FAILURE() << f;
}
