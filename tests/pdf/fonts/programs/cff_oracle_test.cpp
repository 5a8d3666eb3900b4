// Bare CFF programs, sliced out of the installed OpenType fonts, drawn by
// our CFF handler and judged by FreeType glyph by glyph.
#include <gtest/gtest.h>

#include <filesystem>

#include "pdf/fonts/programs/cff_handler.h"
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
