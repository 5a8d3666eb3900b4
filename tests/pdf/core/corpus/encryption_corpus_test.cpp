// qpdf's encrypted files: those of the standard handler open with their
// passwords, read as qpdf reads them, and save in full to files qpdf checks
// clean with the same password; the AES-256 ones say "Unsupported
// encryption" whatever the password.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "pdf/core/base_doc.h"
#include "pdf/core/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/core/support/qpdf_judge.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;

std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }

struct Opening {
  fs::path file;
  std::string password;
};

// The files and the passwords that open them; enc-*.pdf name theirs
// ("U=view,O=master"; none named: the empty user password).
std::vector<Opening> Openings(const fs::path& dir) {
  std::vector<Opening> out;
  for (const char* name : {"V4.pdf", "V4-aes.pdf", "V4-clearmeta.pdf", "V4-aes-clearmeta.pdf",
                           "metadata-crypt-filter.pdf", "encrypted-with-images.pdf", "leading-junk.pdf",
                           "minimal-signed-restricted.pdf", "bad-encryption-length.pdf"})
    out.push_back({dir / name, ""});
  for (const char* name : {"20-pages.pdf", "pages-copy-encryption.pdf"}) out.push_back({dir / name, "user"});
  for (const char* name : {"job-json-encrypt-128.pdf", "job-json-encrypt-40.pdf"}) out.push_back({dir / name, "u"});
  const std::regex named("^enc-R[23],V[12](.*)\\.pdf$");
  const std::regex user("U=([^,.]*)"), owner("O=([^,.]*)");
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    std::smatch m;
    if (!std::regex_match(name, m, named)) continue;
    const std::string rest = m[1].str();
    std::smatch u, o;
    out.push_back({e.path(), std::regex_search(rest, u, user) ? u[1].str() : ""});
    if (std::regex_search(rest, o, owner)) out.push_back({e.path(), o[1].str()});
  }
  return out;
}

// Runs job(i) for i below count on a few threads.
template <typename Job>
void Parallel(size_t count, Job job) {
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  const unsigned n = std::max(2u, std::min(4u, std::thread::hardware_concurrency()));
  for (unsigned t = 0; t < n; ++t)
    workers.emplace_back([&] {
      for (size_t i; (i = next++) < count;) job(i);
    });
  for (auto& w : workers) w.join();
}

bool HaveTools() {
  return testsupport::RunTool("timeout 20 qpdf --version") == 0 && testsupport::RunTool("jq --version") == 0;
}

TEST(PdfEncryptionCorpus, StandardHandlerFilesOpenReadAndSave) {
  const fs::path dir = testsupport::CorpusDir() / "pdf-qpdf";
  if (testsupport::CorpusDir().empty() || !fs::exists(dir)) GTEST_SKIP() << "no corpus";
  if (!HaveTools()) GTEST_SKIP() << "no qpdf or jq";
  const std::vector<Opening> openings = Openings(dir);
  EXPECT_GE(openings.size(), 20u);
  std::mutex m;
  std::vector<std::string> failures;
  Parallel(openings.size(), [&](size_t i) {
    const Opening& o = openings[i];
    const std::string label = o.file.filename().string() + " with \"" + o.password + "\"";
    std::vector<std::string> bad;
    const fs::path out = testsupport::TempDir() / ("corpus-enc-" + std::to_string(i) + ".pdf");
    try {
      TgtPDBaseDoc doc;
      doc.LoadDocument(rtl::FromUtf8(o.file.string()), o.password);
      doc.GetDocRoot();
      if (!doc.IsEncrypted()) bad.push_back("not encrypted");
      // Kinds, not values: qpdf's JSON gives non-ASCII text strings as
      // Unicode, not bytes. The unit fixtures compare every string.
      for (const std::string& line : qpdfjudge::CompareWithQpdf(doc, o.file, o.password, false)) bad.push_back(line);
      TgtPDBaseDoc again;
      again.LoadDocument(rtl::FromUtf8(o.file.string()), o.password);
      again.SetSaveOptions("%PDF-1.6\r\n", false, true, false, false, false, false, false, false);
      again.SaveDocument(rtl::FromUtf8(out.string()));
      const std::string check = qpdfjudge::Capture("timeout 20 qpdf --check '--password=" + o.password + "' " + Q(out) +
                                                   " 2>&1; echo \"exit=$?\"");
      if (check.find("exit=0") == std::string::npos) bad.push_back("saved file: " + check.substr(0, 300));
    } catch (const std::exception& e) {
      bad.push_back(e.what());
    }
    std::lock_guard<std::mutex> lock(m);
    for (const auto& b : bad) failures.push_back(label + ": " + b);
  });
  std::string all;
  for (const auto& f : failures) all += f.substr(0, 400) + "\n";
  EXPECT_EQ(all, "");
}

TEST(PdfEncryptionCorpus, Aes256FilesAreUnsupported) {
  const fs::path dir = testsupport::CorpusDir() / "pdf-qpdf";
  if (testsupport::CorpusDir().empty() || !fs::exists(dir)) GTEST_SKIP() << "no corpus";
  std::vector<fs::path> files;
  for (const char* name : {"enc-XI-long-password.pdf", "c-r5-in.pdf", "c-r6-in.pdf", "copied-positive-P.pdf",
                           "encrypted-positive-P.pdf", "nontrivial-crypt-filter.pdf", "unfilterable-with-crypt.pdf"})
    files.push_back(dir / name);
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("enc-XI-R6,V5", 0) == 0) files.push_back(e.path());
  EXPECT_GE(files.size(), 8u);
  for (const fs::path& f : files) {
    for (const std::string password : {"", "user", "owner", "view", "master"}) {
      SCOPED_TRACE(f.filename().string() + " with \"" + password + "\"");
      TgtPDBaseDoc doc;
      try {
        doc.LoadDocument(rtl::FromUtf8(f.string()), password);
        ADD_FAILURE() << "opened";
      } catch (const EPDFProcessor& e) {
        EXPECT_EQ(std::string(e.what()), "Unsupported encryption");
      }
    }
  }
}

}  // namespace
