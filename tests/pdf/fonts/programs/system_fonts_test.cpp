// Our outlines of every glyph of the fonts scripts/setup installs, judged by
// FreeType.
#include <gtest/gtest.h>

#include <filesystem>

#include "pdf/fonts/programs/font_engine.h"
#include "tests/pdf/fonts/programs/freetype_oracle.h"
#include "tests/support/test_support.h"

namespace {

TEST(TrueTypeOracle, EveryGlyphOfTheInstalledFontsMatchesFreeType) {
  for (const char* path : {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                           "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(std::filesystem::exists(path));
    const std::string program = testsupport::ReadFile(path);
    pdf::TgtFontEngine engine;
    pdf::TgtBaseFontHandler* handler = engine.CreateFontFromFile(std::string(path));
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->GetFontType(), pdf::TgtFontType::ftTrueType);
    const fonttest::OracleResult r = fonttest::CompareWithFreeType(program, *handler);
    ASSERT_TRUE(r.opened);
    EXPECT_GT(r.compared, 2000);
    EXPECT_EQ(r.unloaded, 0);
    EXPECT_EQ(r.failed, 0);
    for (const auto& f : r.failures) ADD_FAILURE() << f;
  }
}

}  // namespace
