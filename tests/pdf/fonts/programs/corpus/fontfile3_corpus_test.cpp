// Every /FontFile3 /Type1C program of the PDF corpora goes through the font
// engine: it is taken as CFF and every glyph's outline matches FreeType's.
// The /CIDFontType0C programs are CID-keyed: the CFF handler refuses them,
// the CID-keyed handler takes them, and every glyph it names matches
// FreeType's, asked by CID. qpdf finds the programs and takes them out with
// their filters applied.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <iostream>
#include <mutex>

#include "pdf/fonts/programs/cff_handler.h"
#include "pdf/fonts/programs/cid_handler.h"
#include "pdf/fonts/programs/font_engine.h"
#include "tests/pdf/fonts/programs/corpus/font_file_objects.h"
#include "tests/pdf/fonts/programs/freetype_oracle.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

struct Tally {
  std::atomic<int> files{0}, type1c{0}, accepted{0}, compared{0}, glyphs{0}, cid{0}, cidRefused{0}, cidNameKeyed{0},
      empty{0}, cidTaken{0}, cidGlyphs{0}, cidUnnamed{0};
  std::mutex lock;
  std::vector<std::string> failures, notes;
  void Fail(const std::string& text) {
    std::lock_guard<std::mutex> g(lock);
    failures.push_back(text);
  }
};

void RunType1C(const std::string& name, const std::string& program, Tally& tally) {
  ++tally.type1c;
  pdf::TgtFontEngine engine;
  rtl::MemoryStream stream(program);
  pdf::TgtBaseFontHandler* handler = nullptr;
  try {
    handler = engine.CreateFontFromStream(&stream);
  } catch (const std::exception& e) {
    tally.Fail(name + ": refused: " + e.what());
    return;
  }
  if (!handler || handler->GetFontType() != pdf::TgtFontType::ftCFF) {
    tally.Fail(name + ": not taken as CFF");
    return;
  }
  ++tally.accepted;
  try {
    const fonttest::OracleResult r = fonttest::CompareCFFWithFreeType(program, *handler);
    if (!r.opened) {
      tally.Fail(name + ": FreeType does not open it");
      return;
    }
    ++tally.compared;
    tally.glyphs += r.compared;
    fonttest::ReportDifferences(name, r, [&](const std::string& f) { tally.Fail(f); });
  } catch (const std::exception& e) {
    tally.Fail(name + ": outline raised " + e.what());
  }
}

// A program labelled CID-keyed whose Top DICT has no ROS is a name-keyed
// font: it is taken and judged like a /Type1C one.
bool HasROS(const std::string& program) {
  rtl::MemoryStream stream(program);
  pdf::TgtType1CFFHandler handler;
  handler.SetIsCID(true);
  if (!handler.Check(&stream)) return false;
  return !handler.Layouts().empty() && handler.Layouts()[0]->FLocalsubrindex == nullptr;
}

// Through the engine: the CID-keyed handler takes the program and draws
// what FreeType draws for each CID its charset names.
void RunCIDHandler(const std::string& name, const std::string& program, Tally& tally) {
  pdf::TgtFontEngine engine;
  rtl::MemoryStream stream(program);
  try {
    pdf::TgtBaseFontHandler* handler = engine.CreateFontFromStream(&stream);
    if (!dynamic_cast<pdf::TgtCIDFontHandler*>(handler)) {
      tally.Fail(name + ": not taken by the CID-keyed handler");
      return;
    }
    ++tally.cidTaken;
    // FreeType gives fractional (16.16) points of these fonts in whole font
    // units; ours keep the fraction.
    const double unit = 50.0 / dynamic_cast<pdf::TgtCIDFontHandler*>(handler)->Units_per_em();
    const fonttest::OracleResult r = fonttest::CompareCIDWithFreeType(program, *handler, 0.01 + unit);
    if (!r.opened) {
      tally.Fail(name + ": FreeType does not open it");
      return;
    }
    tally.cidGlyphs += r.compared;
    tally.cidUnnamed += r.unnamed;
    fonttest::ReportDifferences(name, r, [&](const std::string& f) { tally.Fail(f); });
  } catch (const std::exception& e) {
    tally.Fail(name + ": CID-keyed handler raised " + e.what());
  }
}

void RunCID(const std::string& name, const std::string& program, Tally& tally) {
  ++tally.cid;
  if (HasROS(program)) RunCIDHandler(name, program, tally);
  rtl::MemoryStream stream(program);
  pdf::TgtType1CFFHandler handler;
  try {
    if (!handler.Check(&stream)) {
      ++tally.cidRefused;
      if (!HasROS(program)) tally.Fail(name + ": refused, yet CID mode does not see a ROS");
      return;
    }
    if (HasROS(program)) {
      tally.Fail(name + ": CID-keyed program taken outside CID mode");
      return;
    }
  } catch (const std::exception& e) {
    tally.Fail(name + ": CID-keyed program raised " + e.what());
    return;
  }
  ++tally.cidNameKeyed;
  std::lock_guard<std::mutex> g(tally.lock);
  tally.notes.push_back(name + ": labelled /CIDFontType0C, name-keyed (no ROS)");
  const fonttest::OracleResult r = fonttest::CompareCFFWithFreeType(program, handler);
  if (!r.opened) tally.failures.push_back(name + ": FreeType does not open it");
  for (const std::string& f : r.failures) tally.failures.push_back(name + " " + f);
}

void RunFile(const fs::path& pdf, const fs::path& work, Tally& tally) {
  ++tally.files;
  const std::string bytes = testsupport::ReadFile(pdf);
  if (bytes.find("FontFile3") == std::string::npos && bytes.find("ObjStm") == std::string::npos) return;
  fs::create_directories(work);
  for (const std::string& object : fonttest::FontFileObjects(pdf, work, "FontFile3")) {
    const fs::path dict = work / ("dict-" + object), out = work / ("font-" + object);
    // qpdf exits with 3 after warnings about a damaged file; what it wrote stands.
    if (fonttest::Qpdf("--show-object=" + object + " '" + pdf.string() + "' > '" + dict.string() + "'") != 0) continue;
    const std::string header = testsupport::ReadFile(dict);
    const bool type1c = header.find("/Type1C") != std::string::npos;
    const bool cid = header.find("/CIDFontType0C") != std::string::npos;
    if (!type1c && !cid) continue;
    const std::string name = fonttest::ProgramName(pdf, object);
    if (fonttest::Qpdf("--show-object=" + object + " --filtered-stream-data '" + pdf.string() + "' > '" +
                       out.string() + "'") != 0) {
      tally.Fail(name + ": qpdf cannot take it out");
      continue;
    }
    const std::string program = testsupport::ReadFile(out);
    if (program.empty()) {
      // A stream whose data does not decode holds no program to read.
      ++tally.empty;
      std::lock_guard<std::mutex> g(tally.lock);
      tally.notes.push_back(name + ": no data");
      continue;
    }
    if (type1c) RunType1C(name, program, tally);
    else RunCID(name, program, tally);
  }
  fs::remove_all(work);
}

TEST(FontFile3Corpus, Type1CProgramsMatchFreeTypeAndCIDProgramsAreRefused) {
  const fs::path corpus = testsupport::CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  const std::vector<fs::path> files = testsupport::CorpusRun(fonttest::CorpusPdfs(corpus));
  ASSERT_FALSE(files.empty());

  Tally tally;
  fonttest::ForEachInParallel(
      files.size(), [&](size_t i) { RunFile(files[i], testsupport::TempDir() / ("cff-" + std::to_string(i)), tally); });

  std::cout << tally.type1c << " /Type1C programs: " << tally.accepted << " taken as CFF, " << tally.compared
            << " compared with FreeType (" << tally.glyphs << " glyphs); " << tally.cid << " /CIDFontType0C programs, "
            << tally.cidRefused << " refused, " << tally.cidNameKeyed << " name-keyed and taken; " << tally.empty
            << " without data\n"
            << tally.cidTaken << " taken by the CID-keyed handler: " << tally.cidGlyphs
            << " glyphs compared with FreeType, " << tally.cidUnnamed << " CIDs without a glyph name\n";
  for (const std::string& n : tally.notes) std::cout << "  " << n << "\n";
  for (const std::string& f : tally.failures) ADD_FAILURE() << f;
  // The total is the whole corpus's; a sample still has to find some.
  EXPECT_GE(tally.type1c + tally.empty, testsupport::WholeCorpus() ? 32 : 1);
  EXPECT_EQ(tally.cidRefused + tally.cidNameKeyed, tally.cid);
  EXPECT_EQ(tally.cidTaken, tally.cidRefused);
}

}  // namespace
