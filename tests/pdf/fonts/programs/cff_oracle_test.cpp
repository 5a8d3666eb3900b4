// Bare CFF programs, sliced out of the installed OpenType fonts, drawn by
// our CFF handler and judged by FreeType glyph by glyph.
#include <gtest/gtest.h>

#include <filesystem>

#include "pdf/fonts/programs/cff_handler.h"
#include "pdf/core/exceptions.h"
#include "pdf/fonts/programs/font_engine.h"
#include "tests/pdf/fonts/programs/cff_fixture.h"
#include "tests/pdf/fonts/programs/freetype_oracle.h"
#include "tests/support/test_support.h"

namespace {

TEST(CFFOracle, EveryGlyphOfTheInstalledCFFProgramsMatchesFreeType) {
  for (const char* path : {"/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf",
                           "/usr/share/fonts/opentype/urw-base35/C059-Roman.otf"}) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(std::filesystem::exists(path));
    const std::string program = cfftest::CFFTable(testsupport::ReadFile(path));
    ASSERT_FALSE(program.empty());
    pdf::TgtFontEngine engine;
    rtl::MemoryStream stream(program);
    pdf::TgtBaseFontHandler* handler = engine.CreateFontFromStream(&stream);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->GetFontType(), pdf::TgtFontType::ftCFF);
    const fonttest::OracleResult r = fonttest::CompareCFFWithFreeType(program, *handler);
    ASSERT_TRUE(r.opened);
    EXPECT_GT(r.compared, 800);
    EXPECT_EQ(r.unloaded, 0);
    EXPECT_EQ(r.failed, 0);
    for (const auto& f : r.failures) ADD_FAILURE() << f;
  }
}

}  // namespace

namespace {

// Damaged copies of a real program: cut short, or with bytes overwritten.
// Each is refused, raises ExFontProgram, or draws; none crashes or hangs.
TEST(CFFHostile, DamagedCopiesOfARealProgramFailCleanly) {
  const std::string program =
      cfftest::CFFTable(testsupport::ReadFile("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"));
  ASSERT_FALSE(program.empty());
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  int accepted = 0, raised = 0;
  for (int round = 0; round < 120; ++round) {
    std::string bad = program;
    if (round < 20) {
      bad.resize(program.size() * static_cast<size_t>(round) / 20);
    } else {
      for (int k = 0; k < 1 + round % 8; ++k) bad[next() % bad.size()] = static_cast<char>(next());
    }
    try {
      rtl::MemoryStream stream(bad);
      pdf::TgtType1CFFHandler handler;
      if (!handler.Check(&stream)) continue;
      ++accepted;
      for (int id = 0; id < 400; id += 7) {
        try {
          handler.GetOutlineForGlyphID(id, 12, 72, pdf::TgtFontEncoding::None);
        } catch (const pdf::EPDFProcessor&) {
        }
      }
      handler.GetAllProperties();
    } catch (const pdf::EPDFProcessor&) {
      ++raised;
    }
  }
  EXPECT_GT(accepted, 10);
  EXPECT_GT(raised, 5);
}

}  // namespace
