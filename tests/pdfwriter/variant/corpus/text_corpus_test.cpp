// Runs over the shared corpus's metafiles: each picture becomes one page
// through the second engine's replay and writer, and through the main ones.
// Every second-writer file must pass qpdf's check, and its text must hold
// the words the main writer's holds (median recall at least 0.97); files
// below that are printed with their recall and the words they miss.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "docengine/settings.h"
#include "pdfwriter/pdf_engine.h"
#include "pdfwriter/variant/pdf_engine.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "tests/support/test_support.h"

namespace variant {
namespace {

namespace fs = std::filesystem;

std::string Shell(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = popen(("timeout 60 " + command + " 2>/dev/null").c_str(), "r");
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int rc = pclose(pipe);
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

// The picture as one page of a PDF written by Engine; false when the
// replay or the writer gave up.
template <class Engine>
bool WritePage(const fs::path& emf, const fs::path& out) {
  try {
    graphics::Metafile picture;
    rtl::MemoryStream stream;
    stream.WriteBytes(testsupport::ReadFile(emf));
    stream.Seek(0, rtl::SeekOrigin::Beginning);
    picture.LoadFromStream(stream);
    Engine engine;
    engine.SetMeasurementUnit(docengine::muPixels);
    engine.Preferences().SetOpenAfterCreate(false);
    engine.Preferences().SetShowSetupDialog(false);
    engine.Preferences().SetOutputToUserStream(true);
    rtl::MemoryStream pdf;
    engine.SetUserStream(&pdf);
    engine.BeginDoc();
    engine.PlayMetafile(0, 0, picture);
    engine.EndDoc();
    engine.SetUserStream(nullptr);
    testsupport::WriteFile(out, pdf.Bytes());
    return true;
  } catch (const rtl::Exception&) {
    return false;
  }
}

std::map<std::string, int> Words(const std::string& text) {
  std::map<std::string, int> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) ++words[w];
  return words;
}

TEST(VariantTextCorpus, MetafileTextMatchesTheMainWriter) {
  const fs::path dir = testsupport::CorpusDir() / "emf-libemf2svg";
  if (testsupport::CorpusDir().empty() || !fs::exists(dir)) GTEST_SKIP() << "no corpus";
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".emf") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  const fs::path work = testsupport::MakeTempDir();
  std::vector<double> recalls;
  for (const fs::path& path : testsupport::CorpusRun(files)) {
    const std::string name = path.filename().string();
    SCOPED_TRACE(name);
    const fs::path ours = work / (path.stem().string() + ".pdf"), theirs = work / (path.stem().string() + "-main.pdf");
    auto run = std::async(std::launch::async, [&] {
      return std::make_pair(WritePage<TgtPDFEngine>(path, ours), WritePage<pdfwriter::TgtPDFEngine>(path, theirs));
    });
    if (run.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
      // A replay cannot be stopped from outside: the file is named and the run ends.
      std::cerr << name << " hangs\n";
      std::abort();
    }
    const auto [variantOk, mainOk] = run.get();
    EXPECT_EQ(variantOk, mainOk);
    if (!variantOk || !mainOk) continue;
    int status = 0;
    const std::string check = Shell("qpdf --check '" + ours.string() + "'", &status);
    EXPECT_EQ(status, 0) << check;

    const std::map<std::string, int> expected = Words(Shell("pdftotext '" + theirs.string() + "' -"));
    const std::map<std::string, int> got = Words(Shell("pdftotext '" + ours.string() + "' -"));
    int total = 0, found = 0;
    std::string missing;
    for (const auto& [word, n] : expected) {
      total += n;
      const auto it = got.find(word);
      const int have = std::min(n, it == got.end() ? 0 : it->second);
      found += have;
      if (have < n && missing.size() < 200) missing += " " + word;
    }
    if (total == 0) continue;
    const double recall = static_cast<double>(found) / total;
    recalls.push_back(recall);
    std::cout << name << " words " << total << " recall " << recall
              << (recall < 0.97 ? "  BELOW, missing:" + missing : "") << "\n";
  }
  if (recalls.empty()) return;
  std::sort(recalls.begin(), recalls.end());
  const double median = recalls[recalls.size() / 2];
  std::cout << "median recall " << median << " over " << recalls.size() << " files with text\n";
  EXPECT_GE(median, 0.97);
}

}  // namespace
}  // namespace variant
