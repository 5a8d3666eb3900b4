#include <gtest/gtest.h>

#include "platform/gdi/font_face.h"
#include "platform/gdi/font_mapper.h"
#include "platform/gdi/gdi.h"
#include "platform/shaping/font_link.h"

namespace shaping {
namespace {

gdi::LogFont Font(std::u16string_view face) {
  gdi::LogFont lf;
  lf.lfHeight = -16;
  lf.lfCharSet = gdi::DEFAULT_CHARSET;
  lf.SetFaceName(face);
  return lf;
}

TEST(FontLink, CodePagesOfText) {
  const uint32_t western = CodePageBit(1252), cyrillic = CodePageBit(1251), hebrew = CodePageBit(1255);
  ASSERT_NE(western, 0u);
  ASSERT_NE(cyrillic, 0u);
  EXPECT_EQ(CodePageBit(65001), 0u);

  const TextCodePages russian = CodePagesOfText(u"Привет");
  EXPECT_TRUE(russian.bits & cyrillic);
  EXPECT_FALSE(russian.bits & western);
  EXPECT_EQ(russian.charsProcessed, 6u);

  // ASCII is in every code page; the run ends where no page is shared.
  const TextCodePages mixed = CodePagesOfText(u"ab Привет שלום");
  EXPECT_EQ(mixed.charsProcessed, 10u);
  EXPECT_TRUE(mixed.bits & cyrillic);
  const uint32_t three = western | cyrillic | hebrew;
  EXPECT_EQ(CodePagesOfText(u"abc").bits & three, three);

  // Priority pages win when they can encode the text.
  EXPECT_EQ(CodePagesOfText(u"abc", western).bits, western);
  EXPECT_EQ(CodePagesOfText(u"Привет", western).bits, russian.bits);

  // A character outside every code page goes alone; a pair counts two units.
  EXPECT_EQ(CodePagesOfText(u"\U0001F600abc").bits, 0u);
  EXPECT_EQ(CodePagesOfText(u"\U0001F600abc").charsProcessed, 2u);
  EXPECT_EQ(CodePagesOfText(u"").charsProcessed, 0u);
  // A best-fit look-alike does not count as encodable.
  EXPECT_FALSE(CodePagesOfText(u"\u0101").bits & western);
}

TEST(FontLink, FacesAndMapping) {
  EXPECT_EQ(CodePagesOfFace(Font(u"Symbol")), uint32_t{1} << 31);
  const uint32_t cyrillic = CodePageBit(1251);
  EXPECT_TRUE(CodePagesOfFace(Font(u"Arial")) & cyrillic);

  const std::u16string face = MapFont(cyrillic);
  EXPECT_NE(face, u"Symbol");
  EXPECT_TRUE(CodePagesOfFace(Font(face)) & cyrillic);
  bool listed = false;
  for (const auto& name : gdi::InstalledFamilies()) listed = listed || name == face;
  EXPECT_TRUE(listed);

  // The first listed face that covers the page.
  const uint32_t arabic = CodePageBit(1256);
  const std::u16string arabicFace = MapFont(arabic);
  for (const auto& name : gdi::InstalledFamilies()) {
    if (name == arabicFace) break;
    EXPECT_FALSE(CodePagesOfFace(Font(name)) & arabic) << "skipped " << std::string(name.begin(), name.end());
  }
  EXPECT_TRUE(CodePagesOfFace(Font(arabicFace)) & arabic);

  EXPECT_EQ(MapFont(0), u"Arial");
  EXPECT_EQ(MapFont(uint32_t{1} << 25), u"Arial") << "a bit no face has";
}

}  // namespace
}  // namespace shaping
