// Every /FontFile (Type 1) program of the PDF corpora goes through the font
// engine: the Type 1 handler takes it and every glyph FreeType draws has our
// outline, asked by glyph name. A program FreeType refuses may be refused
// or draw nothing; it never crashes or hangs. qpdf takes the programs out.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <mutex>

#include "pdf/fonts/programs/font_engine.h"
#include "pdf/fonts/programs/type1_handler.h"
#include "tests/pdf/fonts/programs/corpus/font_file_objects.h"
#include "tests/pdf/fonts/programs/freetype_oracle.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Its Type 1 programs are counted: the file is in every run.
const std::string kTracemonkey = "tracemonkey.pdf";

struct Tally {
  std::atomic<int> programs{0}, taken{0}, compared{0}, glyphs{0}, refusedByFreeType{0}, empty{0};
  std::atomic<int> tracemonkey{0};
  std::mutex lock;
  std::vector<std::string> failures, notes;
  void Fail(const std::string& text) {
    std::lock_guard<std::mutex> g(lock);
    failures.push_back(text);
  }
  void Note(const std::string& text) {
    std::lock_guard<std::mutex> g(lock);
    notes.push_back(text);
  }
};

// Every glyph FreeType names, asked of `handler`; none may raise.
void DrawEverything(pdf::TgtBaseFontHandler& handler) {
  auto* t1 = dynamic_cast<pdf::TgtType1PFBHandler*>(&handler);
  if (!t1) return;
  for (const auto& [name, bytes] : t1->GetCharStringsDict()) handler.GetOutlineForGlyphName(name, 50, 72, pdf::TgtFontEncoding::None);
}

void RunProgram(const std::string& name, const std::string& program, Tally& tally) {
  ++tally.programs;
  if (name.find(kTracemonkey) != std::string::npos) ++tally.tracemonkey;
  pdf::TgtFontEngine engine;
  rtl::MemoryStream stream(program);
  pdf::TgtBaseFontHandler* handler = nullptr;
  try {
    handler = engine.CreateFontFromStream(&stream);
  } catch (const std::exception& e) {
    tally.Fail(name + ": refused: " + e.what());
    return;
  }
  if (!handler || !dynamic_cast<pdf::TgtType1PFBHandler*>(handler)) {
    tally.Fail(name + ": not taken as Type 1");
    return;
  }
  ++tally.taken;
  // FreeType rounds the points of a slanted or turned font (a FontMatrix
  // other than a plain scale) to whole units; ours keep their fractions.
  const auto& m = dynamic_cast<pdf::TgtType1PFBHandler*>(handler)->FontMatrix();
  const bool plain = m[1] == 0 && m[2] == 0 && m[4] == 0 && m[5] == 0 && m[0] == m[3];
  const double tolerance = plain ? 0.01 : 0.01 + 2 * 50 * std::fabs(m[3]);
  try {
    const fonttest::OracleResult r = fonttest::CompareCFFWithFreeType(program, *handler, tolerance);
    if (!r.opened) {
      ++tally.refusedByFreeType;
      tally.Note(name + ": FreeType does not open it");
      DrawEverything(*handler);
      return;
    }
    ++tally.compared;
    tally.glyphs += r.compared;
    fonttest::ReportDifferences(name, r, [&](const std::string& f) { tally.Fail(f); });
  } catch (const std::exception& e) {
    tally.Fail(name + ": outline raised " + e.what());
  }
}

void RunFile(const fs::path& pdf, const fs::path& work, Tally& tally) {
  const std::string bytes = testsupport::ReadFile(pdf);
  if (bytes.find("FontFile") == std::string::npos && bytes.find("ObjStm") == std::string::npos) return;
  fs::create_directories(work);
  for (const std::string& object : fonttest::FontFileObjects(pdf, work, "FontFile")) {
    const fs::path out = work / ("font-" + object);
    const std::string name = fonttest::ProgramName(pdf, object);
    if (fonttest::Qpdf("--show-object=" + object + " --filtered-stream-data '" + pdf.string() + "' > '" +
                       out.string() + "'") != 0) {
      tally.Fail(name + ": qpdf cannot take it out");
      continue;
    }
    const std::string program = testsupport::ReadFile(out);
    if (program.empty()) {
      ++tally.empty;
      tally.Note(name + ": no data");
      continue;
    }
    RunProgram(name, program, tally);
  }
  fs::remove_all(work);
}

TEST(FontFileCorpus, Type1ProgramsMatchFreeType) {
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  const std::vector<fs::path> files = testsupport::CorpusRun(fonttest::CorpusPdfs(corpus), {kTracemonkey});
  ASSERT_FALSE(files.empty());

  Tally tally;
  fonttest::ForEachInParallel(
      files.size(), [&](size_t i) { RunFile(files[i], testsupport::TempDir() / ("t1-" + std::to_string(i)), tally); });

  std::cout << tally.programs << " /FontFile programs (" << tally.tracemonkey << " in tracemonkey.pdf): "
            << tally.taken << " taken as Type 1, " << tally.compared << " compared with FreeType (" << tally.glyphs
            << " glyphs), " << tally.refusedByFreeType << " that FreeType does not open; " << tally.empty
            << " without data\n";
  for (const std::string& n : tally.notes) std::cout << "  " << n << "\n";
  for (const std::string& f : tally.failures) ADD_FAILURE() << f;
  // The total is the whole corpus's; in a sample tracemonkey.pdf's count stands for it.
  if (testsupport::WholeCorpus()) {
    EXPECT_GE(tally.programs + tally.empty, 70);
  }
  EXPECT_EQ(tally.tracemonkey, 15);
}

}  // namespace
