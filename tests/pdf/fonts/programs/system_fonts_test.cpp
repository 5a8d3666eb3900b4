// Our outlines of every glyph of the fonts scripts/setup installs, judged by
// FreeType.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>

#include "pdf/fonts/programs/font_engine.h"
#include "tests/pdf/fonts/programs/freetype_oracle.h"
#include "tests/support/test_support.h"

namespace {

const char* kLiberation = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

void Put32(std::string& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (24 - 8 * i) & 0xFF);
}
uint32_t Get32(const std::string& in, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(in[at + i]);
  return v;
}

// A collection of whole font files, each member's tables kept behind its own
// directory with their offsets moved to where the member now starts.
std::string Collection(std::initializer_list<std::string> fonts) {
  std::string out("ttcf\0\1\0\0", 8);
  out.resize(12 + 4 * fonts.size());
  Put32(out, 8, static_cast<uint32_t>(fonts.size()));
  size_t index = 0;
  for (std::string font : fonts) {
    out.resize((out.size() + 3) / 4 * 4);
    const uint32_t base = static_cast<uint32_t>(out.size());
    Put32(out, 12 + 4 * index++, base);
    const uint32_t tables = static_cast<uint32_t>(static_cast<uint8_t>(font[4]) << 8 | static_cast<uint8_t>(font[5]));
    for (uint32_t t = 0; t < tables; ++t) Put32(font, 12 + 16 * t + 8, Get32(font, 12 + 16 * t + 8) + base);
    out += font;
  }
  return out;
}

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

TEST(TrueTypeOracle, ACollectionIsReadAtItsFirstMember) {
  const std::string liberation = testsupport::ReadFile(kLiberation), dejavu = testsupport::ReadFile(kDejaVu);
  ASSERT_FALSE(liberation.empty());
  ASSERT_FALSE(dejavu.empty());
  const std::string ttc = Collection({liberation, dejavu});
  rtl::MemoryStream stream;
  stream.WriteBuffer(ttc.data(), static_cast<int64_t>(ttc.size()));
  pdf::TgtFontEngine engine;
  pdf::TgtBaseFontHandler* handler = engine.CreateFontFromStream(&stream);
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->GetFontName(), u"LiberationSans");
  // FreeType opens face 0 of the collection: every glyph must match it.
  const fonttest::OracleResult r = fonttest::CompareWithFreeType(ttc, *handler);
  ASSERT_TRUE(r.opened);
  EXPECT_GT(r.compared, 2000);
  EXPECT_EQ(r.failed, 0);
  for (const auto& f : r.failures) ADD_FAILURE() << f;

  // The other order opens the other face; a member outside the data, a
  // collection without members and a cut header are refused.
  std::string other = Collection({dejavu, liberation});
  std::string outside = other, empty = other;
  Put32(outside, 12, static_cast<uint32_t>(other.size()) - 8);
  Put32(empty, 8, 0);
  struct Case { const char* what; std::string data; const char16_t* name; };
  for (const Case& c : {Case{"reversed", other, u"DejaVuSans"}, Case{"outside", outside, nullptr},
                        Case{"no members", empty, nullptr}, Case{"cut", other.substr(0, 14), nullptr}}) {
    SCOPED_TRACE(c.what);
    rtl::MemoryStream s;
    s.WriteBuffer(c.data.data(), static_cast<int64_t>(c.data.size()));
    pdf::TgtBaseFontHandler* h = engine.CreateFontFromStream(&s);
    if (!c.name) {
      EXPECT_EQ(h, nullptr);
      continue;
    }
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->GetFontName(), c.name);
  }
}

}  // namespace
