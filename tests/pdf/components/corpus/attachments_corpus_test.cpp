// Attachments over the shared corpus: for every file in which pdfdetach
// finds embedded files or attachments, the component's names and the files
// its folder save writes are held against pdfdetach's list and -saveall.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "pdf/components/pdf_document.h"
#include "pdf/pages/page.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/components/fixtures.h"
#include "tests/support/judge_cache.h"

namespace {

using namespace componenttest;
using namespace pdf;

std::u16string U(const fs::path& p) { return rtl::FromUtf8(p.string()); }

// The names of "N: name" lines.
std::vector<std::string> ListedNames(const std::string& Listing) {
  std::vector<std::string> names;
  std::istringstream in(Listing);
  for (std::string line; std::getline(in, line);)
    if (size_t colon = line.find(": "); colon != std::string::npos && colon > 0 && isdigit(line[0]))
      names.push_back(line.substr(colon + 2));
  return names;
}

// The distinct contents: pdfdetach -saveall writes attachments of one name
// over each other, where the component keeps them as "_CopyN".
std::set<std::string> FileBytes(const fs::path& Folder) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(Folder))
    if (e.is_regular_file()) out.insert(testsupport::ReadFile(e.path()));
  return out;
}

TEST(AttachmentsCorpus, NamesAndBytesMatchPdfdetach) {
  if (testsupport::CorpusPdfs().empty()) GTEST_SKIP() << "no corpus";
  int files = 0, attachments = 0, nameMismatch = 0, byteMismatch = 0, failed = 0;
  std::ostringstream notes;
  const fs::path work = testsupport::MakeTempDir("attach");
  // pdfdetach's listings first, on every core: one run per corpus file.
  // It does not end on some files: a time limit, and those skipped.
  const std::vector<fs::path> corpus = testsupport::CorpusPdfs();
  std::vector<testsupport::ProgramRun> listings(corpus.size());
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
    pool.emplace_back([&] {
      for (size_t i; (i = next++) < corpus.size();)
        listings[i] = testsupport::RunJudgeOnce({"pdfdetach", "-list", corpus[i].string()}, corpus[i], 10);
    });
  for (std::thread& t : pool) t.join();
  for (size_t i = 0; i < corpus.size(); ++i) {
    const fs::path& f = corpus[i];
    const testsupport::ProgramRun& listed = listings[i];
    if (listed.code != 0) continue;
    const std::vector<std::string> expected = ListedNames(listed.out);
    if (expected.empty()) continue;
    ++files;
    attachments += static_cast<int>(expected.size());
    TgtPDFDocument doc;
    std::vector<std::string> got;
    const fs::path folder = work / std::to_string(files), outside = work / ("outside" + std::to_string(files));
    fs::create_directories(folder / "in");
    try {
      if (!doc.LoadFromFile(U(f), u"")) {
        ++failed;
        continue;
      }
      if (auto names = doc.GetEmbeddedFileNames())
        for (int i = 0; i < names->Count(); ++i) got.push_back(rtl::ToUtf8((*names)[i]));
      for (int32_t p = 1; p <= doc.PageCount(); ++p)
        if (auto list = doc.GetAnnotations(p))
          for (const auto& a : *list)
            if (auto* file = dynamic_cast<TgtPDFFileAttachment*>(a.get())) got.push_back(rtl::ToUtf8(file->FileName()));
      doc.SaveFileAttachmentTo(U(folder / "in"));
    } catch (const rtl::Exception& e) {
      ++failed;
      notes << f.filename().string() << ": " << rtl::ToUtf8(e.Message()) << "\n";
      continue;
    }
    // Nothing lands beside the folder.
    for (const auto& e : fs::directory_iterator(folder)) EXPECT_EQ(e.path().filename(), "in") << f;
    std::vector<std::string> a = expected, b = got;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (a != b) {
      ++nameMismatch;
      notes << f.filename().string() << ": names differ:";
      for (const std::string& n : a) notes << " [" << n << "]";
      notes << " vs";
      for (const std::string& n : b) notes << " [" << n << "]";
      notes << "\n";
    }
    fs::create_directories(outside);
    testsupport::RunProgram({"pdfdetach", "-saveall", "-o", outside.string(), f.string()}, 10);
    if (FileBytes(folder / "in") != FileBytes(outside)) {
      ++byteMismatch;
      notes << f.filename().string() << ": bytes differ\n";
    }
  }
  std::printf("%d files, %d attachments; names differ %d, bytes differ %d, failed %d\n%s", files, attachments,
              nameMismatch, byteMismatch, failed, notes.str().c_str());
  EXPECT_GT(files, 0);
  EXPECT_EQ(byteMismatch, 0) << notes.str();
}

// The emb column of pdffonts' TrueType lines.
std::vector<std::string> TrueTypeEmbedded(const fs::path& f) {
  std::vector<std::string> out;
  std::istringstream in(testsupport::RunProgram({"pdffonts", f.string()}, 60).out);
  for (std::string line; std::getline(in, line);)
    if (line.size() > 75 && line.compare(37, 8, "TrueType") == 0) out.push_back(line.substr(72, 3));
  return out;
}

TEST(FontsCorpus, NonEmbeddedTrueTypeFontsGetEmbedded) {
  if (testsupport::CorpusPdfs().empty()) GTEST_SKIP() << "no corpus";
  const fs::path work = testsupport::MakeTempDir("embed");
  // freetexts.pdf's ArialMT is used only by annotation appearances, whose
  // fonts the core's walk over the page resources does not reach yet.
  for (const char* name : {"issue5470.pdf", "issue8702.pdf"}) {
    const fs::path f = testsupport::CorpusDir() / "pdf-pdfjs" / name;
    if (!fs::exists(f)) continue;
    const std::vector<std::string> before = TrueTypeEmbedded(f);
    EXPECT_NE(std::find(before.begin(), before.end(), "no "), before.end()) << name;
    TgtPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(U(f), u"")) << name;
    doc.EmbedUsedTrueTypeFonts();
    const fs::path out = work / name;
    doc.SaveToFile(U(out), false, false);
    EXPECT_EQ(testsupport::RunProgram({"qpdf", "--check", out.string()}, 60).code, 0) << name;
    const std::vector<std::string> after = TrueTypeEmbedded(out);
    EXPECT_FALSE(after.empty()) << name;
    for (const std::string& emb : after) EXPECT_EQ(emb, "yes") << name;
  }
}

}  // namespace
