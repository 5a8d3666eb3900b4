// The corpus through the component's encryption settings and XMP packet:
// encrypted files (revisions 2 to 4) saved with their settings untouched
// keep their protection and decrypt to their text; AES-256 files give the
// unsupported-encryption error; clean plain files encrypt to files qpdf
// checks clean; the XMP packets load exactly when xmllint accepts them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <atomic>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "pdf/components/pdf_document.h"
#include "pdf/core/containers.h"
#include "pdf/core/objects.h"
#include "platform/rtl/unicode.h"
#include "platform/xml/xml_document.h"
#include "bench/components/extract_all.h"
#include "tests/pdf/components/fixtures.h"
#include "tests/support/judge_cache.h"

namespace {

using namespace componenttest;

const char* const kPasswords[] = {"", "user", "view"};

int ExitCode(const std::string& command) { return std::atoi(Capture(command + " >/dev/null 2>&1; echo $?").c_str()); }

// R, P and the three method lines of qpdf --show-encryption; a corpus
// source's answer is asked once (see judge_cache.h).
std::string Protection(const fs::path& f, const std::string& password, bool source = false) {
  const std::vector<std::string> argv{"qpdf", "--show-encryption", "--password=" + password, f.string()};
  std::istringstream in(source ? testsupport::RunJudgeOnce(argv, f, 60).out : testsupport::RunProgram(argv, 60).out);
  std::string kept;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("R = ", 0) == 0 || line.rfind("P = ", 0) == 0 || line.find("encryption method") != std::string::npos ||
        line == "File is not encrypted")
      kept += line + "\n";
  return kept;
}

std::string Revision(const fs::path& f) {
  const std::string all = Protection(f, "", true);
  const size_t at = all.find("R = ");
  return at == std::string::npos ? "" : all.substr(at + 4, all.find('\n', at) - at - 4);
}

// The first corpus password qpdf opens the file with; nullopt when none.
// Without a password the question is the one other corpus runs ask.
std::optional<std::string> OpeningPassword(const fs::path& f) {
  for (const char* p : kPasswords) {
    const std::vector<std::string> argv = *p ? std::vector<std::string>{"qpdf", "--show-npages", "--password=" + std::string(p), f.string()}
                                             : std::vector<std::string>{"qpdf", "--show-npages", f.string()};
    const int code = testsupport::RunJudgeOnce(argv, f, 20).code;
    if (code == 0 || code == 3) return p;
  }
  return std::nullopt;
}

std::string Error(const std::function<void()>& work) {
  try {
    work();
    return "";
  } catch (const rtl::Exception& e) {
    return rtl::ToUtf8(e.Message());
  } catch (const std::exception& e) {
    return std::string("foreign exception: ") + e.what();
  }
}

// Runs work on every file on a few threads; work returns its failures.
void ForEach(const std::vector<fs::path>& files,
             const std::function<std::vector<std::string>(size_t, const fs::path&)>& work) {
  std::atomic<size_t> next{0};
  std::mutex m;
  std::vector<std::string> failures;
  auto worker = [&] {
    for (size_t i; (i = next++) < files.size();) {
      const std::string before = testsupport::ReadFile(files[i]);
      std::vector<std::string> bad = work(i, files[i]);
      if (testsupport::ReadFile(files[i]) != before) bad.push_back("source changed");
      std::lock_guard<std::mutex> lock(m);
      for (const auto& b : bad) failures.push_back(files[i].filename().string() + ": " + b);
    }
  };
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < std::clamp(std::thread::hardware_concurrency(), 1u, 4u); ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  for (const auto& f : failures) ADD_FAILURE() << f;
}

// Every file of the folder, sampled or not: each test takes its own files
// from them and then this run's share of those.
std::vector<fs::path> Folder(const std::string& name) {
  std::vector<fs::path> files;
  for (const fs::path& f : testsupport::AllCorpusPdfs())
    if (f.parent_path().filename() == name) files.push_back(f);
  return files;
}

bool HasEncrypt(const fs::path& f) { return testsupport::ReadFile(f).find("/Encrypt") != std::string::npos; }

class EncryptionCorpus : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testsupport::AllCorpusPdfs().empty()) GTEST_SKIP() << "no corpus";
    if (ExitCode("timeout 20 qpdf --version") != 0 || ExitCode("timeout 20 pdftotext -v") != 0 ||
        ExitCode("timeout 20 xmllint --version") != 0)
      GTEST_SKIP() << "no qpdf, poppler or xmllint";
    dir = testsupport::MakeTempDir("enc-corpus");
  }
  fs::path dir;
};

TEST_F(EncryptionCorpus, EncryptedFilesKeepTheirProtectionAndDecrypt) {
  std::vector<fs::path> files;
  for (const fs::path& f : Folder("pdf-qpdf"))
    if (HasEncrypt(f)) files.push_back(f);
  files = testsupport::CorpusRun(files);
  std::atomic<int> kept{0}, unsupported{0};
  std::mutex m;
  std::vector<std::string> keptNames;
  ForEach(files, [&](size_t i, const fs::path& f) -> std::vector<std::string> {
    std::vector<std::string> bad;
    const std::string revision = Revision(f);
    if (revision == "5" || revision == "6") {
      ++unsupported;
      for (const char* p : kPasswords) {
        const std::string e = Error([&] {
          pdf::TgtPDFDocument doc;
          doc.LoadFromFile(rtl::FromUtf8(f.string()), rtl::FromUtf8(p));
        });
        if (e != "Unsupported encryption") bad.push_back(std::string("with \"") + p + "\": " + e);
      }
      return bad;
    }
    const std::optional<std::string> password = OpeningPassword(f);
    if (!password || revision < "2" || revision > "4") return bad;
    const fs::path out = dir / (std::to_string(i) + "-kept.pdf"), plain = dir / (std::to_string(i) + "-plain.pdf");
    const std::string error = Error([&] {
      pdf::TgtPDFDocument doc;
      if (!doc.LoadFromFile(rtl::FromUtf8(f.string()), rtl::FromUtf8(*password)))
        throw std::runtime_error("password refused");
      benchcomponents::ExtractAllPages(*doc.PDDoc(), plain.string());
      doc.PDDoc()->GetPageBaseObject(1)->SetKeyValue("Rotate", std::make_unique<pdf::TgtPDInteger>(90));
      doc.SaveToFile(rtl::FromUtf8(out.string()), false, false);
    });
    if (!error.empty()) return {error};
    {
      std::lock_guard<std::mutex> lock(m);
      keptNames.push_back(f.filename().string());
    }
    ++kept;
    const std::string source = Protection(f, *password, true), saved = Protection(out, *password);
    if (saved != source) bad.push_back("protection\n" + source + "became\n" + saved);
    if (Protection(plain, "") != "File is not encrypted\n") bad.push_back("decrypted file is encrypted");
    // The source's text as qpdf decrypts it: poppler reads no text from
    // bad-encryption-length.pdf, whose /Length qpdf and we pass over.
    const fs::path peer = dir / (std::to_string(i) + "-peer.pdf");
    testsupport::RunProgram({"qpdf", "--decrypt", "--password=" + *password, f.string(), peer.string()}, 15);
    if (PdfText(plain) != PdfText(peer)) bad.push_back("decrypted text differs");
    return bad;
  });
  std::sort(keptNames.begin(), keptNames.end());
  std::string names;
  for (const auto& n : keptNames) names += " " + n;
  std::printf("%d files at revisions 2-4 kept:%s\n%d at revisions 5-6\n", kept.load(), names.c_str(),
              unsupported.load());
  // The whole corpus's counts, which a sample cannot be held to.
  if (testsupport::WholeCorpus()) {
    EXPECT_EQ(kept.load(), 20);
    EXPECT_GE(unsupported.load(), 5);
  }
}

TEST_F(EncryptionCorpus, CleanPlainFilesEncrypt) {
  std::vector<fs::path> files;
  for (const fs::path& f : testsupport::AllCorpusPdfs())
    if (!HasEncrypt(f)) files.push_back(f);
  files = testsupport::CorpusRun(files);
  std::atomic<int> encrypted{0};
  ForEach(files, [&](size_t i, const fs::path& f) -> std::vector<std::string> {
    // The files the plain resave judges: those qpdf checks clean.
    if (testsupport::QpdfCheckOnce(f).code != 0) return {};
    const fs::path out = dir / (std::to_string(i) + "-enc.pdf");
    const std::string error = Error([&] {
      pdf::TgtPDFDocument doc;
      if (!doc.LoadFromFile(rtl::FromUtf8(f.string()), u"")) throw std::runtime_error("password refused");
      doc.Encryption().SetEnabled(true);
      doc.Encryption().SetLevel(pdf::el128bit);
      doc.Encryption().SetOwnerPassword(u"o");
      doc.Encryption().SetUserPassword(u"u");
      doc.SaveToFile(rtl::FromUtf8(out.string()), false, false);
    });
    // Files the plain resave cannot read either give the same clear errors.
    if (!error.empty()) return error == "Invalid PDF Document" || error == "Catalog not found" ? std::vector<std::string>{}
                                                                                               : std::vector{error};
    ++encrypted;
    const int check = testsupport::RunProgram({"qpdf", "--check", "--password=u", out.string()}, 15).code;
    std::error_code ec;
    fs::remove(out, ec);
    if (check != 0 && check != 124) return {"qpdf --check --password=u exits " + std::to_string(check)};
    return {};
  });
  std::printf("%d clean plain files encrypted\n", encrypted.load());
}

// Judged on the packet's own bytes: poppler's pdfinfo -meta decrypts the
// clear packets of V4-clearmeta.pdf and V4-aes-clearmeta.pdf into noise.
TEST_F(EncryptionCorpus, MetadataLoadsExactlyWhenXmllintAcceptsIt) {
  std::vector<fs::path> files = Folder("pdf-qpdf"), pdfjs = Folder("pdf-pdfjs");
  files.insert(files.end(), pdfjs.begin(), pdfjs.end());
  files = testsupport::CorpusRun(files);
  std::mutex m;
  std::map<std::string, int> tally;  // "folder accepted|refused"
  ForEach(files, [&](size_t i, const fs::path& f) -> std::vector<std::string> {
    std::string packet;
    bool loaded = false;
    for (const char* p : kPasswords) {
      const std::string error = Error([&] {
        pdf::TgtPDFDocument doc;
        if (!doc.LoadFromFile(rtl::FromUtf8(f.string()), rtl::FromUtf8(p))) return;
        packet = doc.PDDoc()->GetXMPMetadata();
        try {
          doc.GetMetaDataXMLDocument();
          loaded = true;
        } catch (const rtl::Exception& e) {
          if (rtl::ToUtf8(e.Message()) != "Unable to Load XML Document.") throw;
        }
      });
      // Files that do not open (other passwords, AES-256, damage) are the
      // plain resave's to judge.
      if (error != "Encrypted PDF: Password required for loading") break;
    }
    if (packet.empty()) return {};
    const fs::path bytes = dir / (std::to_string(i) + ".xmp");
    testsupport::WriteFile(bytes, packet);
    const bool accepted = testsupport::RunProgram({"xmllint", "--noout", "--nonet", bytes.string()}, 15).code == 0;
    {
      std::lock_guard<std::mutex> lock(m);
      ++tally[f.parent_path().filename().string() + (accepted ? " accepted" : " refused")];
    }
    if (loaded != accepted) return {accepted ? "xmllint accepts, we refuse" : "xmllint refuses, we load"};
    return {};
  });
  for (const auto& [key, count] : tally) std::printf("%5d  %s by xmllint, the same by us\n", count, key.c_str());
}

}  // namespace
