// Every /FontFile2 program of the PDF corpora goes through the font engine:
// it is accepted, or refused with a clear error; where we accept it and
// FreeType opens it, every glyph's outline matches FreeType's. qpdf finds
// the programs (its JSON names each /FontFile2 reference) and takes them
// out with their filters applied.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <iostream>
#include <mutex>

#include "pdf/fonts/programs/font_engine.h"
#include "pdf/fonts/programs/ttf_handler.h"
#include "tests/pdf/fonts/programs/corpus/font_file_objects.h"
#include "tests/pdf/fonts/programs/freetype_oracle.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

struct Tally {
  std::atomic<int> files{0}, programs{0}, accepted{0}, refused{0}, unrecognised{0}, compared{0}, glyphs{0},
      freetypeRefused{0}, unreadable{0}, cff{0};
  std::mutex lock;
  std::vector<std::string> failures;
  std::vector<std::string> refusals;
  void Fail(const std::string& text) {
    std::lock_guard<std::mutex> g(lock);
    failures.push_back(text);
  }
};

void RunProgram(const std::string& name, const std::string& program, Tally& tally) {
  ++tally.programs;
  pdf::TgtFontEngine engine;
  rtl::MemoryStream stream(program);
  pdf::TgtBaseFontHandler* handler = nullptr;
  try {
    handler = engine.CreateFontFromStream(&stream);
  } catch (const pdf::EPDFProcessor& e) {
    ++tally.refused;
    std::lock_guard<std::mutex> g(tally.lock);
    tally.refusals.push_back(name + ": " + e.what());
    return;
  } catch (const std::exception& e) {
    tally.Fail(name + ": unclear error " + e.what());
    return;
  }
  if (!handler) {
    ++tally.unrecognised;
    std::lock_guard<std::mutex> g(tally.lock);
    tally.refusals.push_back(name + ": not recognised");
    return;
  }
  ++tally.accepted;
  bool glyf = false;
  if (auto* ttf = dynamic_cast<pdf::TgtTTFHandler*>(handler))
    for (const auto& e : ttf->TableDirectory()->FTableEntries) glyf = glyf || e.FTag == u"glyf";
  if (!glyf) {
    // OpenType with CFF outlines: the TrueType handler takes it until the
    // OpenType-CFF handler comes before it, and has no outlines for it.
    ++tally.cff;
    return;
  }
  const fonttest::OracleResult r = fonttest::CompareWithFreeType(program, *handler);
  if (!r.opened) {
    ++tally.freetypeRefused;
    return;
  }
  ++tally.compared;
  tally.glyphs += r.compared;
  fonttest::ReportDifferences(name, r, [&](const std::string& f) { tally.Fail(f); });
}

void RunFile(const fs::path& pdf, const fs::path& work, Tally& tally) {
  ++tally.files;
  // Only a file that names /FontFile2 in its plain bytes, or keeps objects
  // in object streams, can hold one: the others spare qpdf's JSON.
  const std::string bytes = testsupport::ReadFile(pdf);
  if (bytes.find("FontFile2") == std::string::npos && bytes.find("ObjStm") == std::string::npos) return;
  fs::create_directories(work);
  for (const std::string& object : fonttest::FontFileObjects(pdf, work, "FontFile2")) {
    const fs::path out = work / ("font-" + object);
    // In parentheses: RunTool discards the command's own output.
    if (testsupport::RunTool("(timeout 60 qpdf --show-object=" + object + " --filtered-stream-data '" + pdf.string() +
                             "' > '" + out.string() + "' 2>/dev/null)") != 0) {
      ++tally.unreadable;
      continue;
    }
    RunProgram(fonttest::ProgramName(pdf, object), testsupport::ReadFile(out), tally);
  }
  fs::remove_all(work);
}

TEST(FontFile2Corpus, ProgramsAreReadOrRefusedAndOutlinesMatchFreeType) {
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  const std::vector<fs::path> files = testsupport::CorpusRun(fonttest::CorpusPdfs(corpus));
  ASSERT_FALSE(files.empty());

  Tally tally;
  fonttest::ForEachInParallel(files.size(), [&](size_t i) {
    if (std::getenv("QUIRELLE_CORPUS_TRACE")) std::cerr << files[i].filename().string() + "\n";
    RunFile(files[i], testsupport::TempDir() / ("fonts-" + std::to_string(i)), tally);
  });

  std::cout << tally.programs << " /FontFile2 programs in " << tally.files << " files: " << tally.accepted
            << " accepted, " << tally.refused << " refused with an error, " << tally.unrecognised
            << " not recognised, " << tally.unreadable << " not extracted by qpdf; " << tally.compared
            << " compared with FreeType (" << tally.glyphs << " glyphs), " << tally.freetypeRefused
            << " not opened by FreeType, " << tally.cff << " with CFF outlines (no 'glyf')\n";
  for (const std::string& r : tally.refusals) std::cout << "  " << r << "\n";
  for (const std::string& f : tally.failures) ADD_FAILURE() << f;
  // The total is the whole corpus's; a sample still has to find some.
  EXPECT_GT(tally.programs, testsupport::WholeCorpus() ? 200 : 0);
}

}  // namespace
