#include "platform/gdi/glyph_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gdi {
namespace {

void Be16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v >> 8));
  s.push_back(static_cast<char>(v & 0xFF));
}

// A cmap with one Windows Unicode format-4 map of three segments: A..C by
// delta, a..b through the glyph array (b unmapped), and the closing 0xFFFF.
std::string SmallCmap() {
  std::string s;
  Be16(s, 0);
  Be16(s, 1);
  Be16(s, 3);
  Be16(s, 1);
  Be16(s, 0);
  Be16(s, 12);  // offset 12 as two big-endian halves
  const uint16_t segX2 = 6;
  Be16(s, 4);
  Be16(s, 0);  // length, not read
  Be16(s, 0);
  Be16(s, segX2);
  Be16(s, 0);
  Be16(s, 0);
  Be16(s, 0);
  for (uint16_t v : {uint16_t{'C'}, uint16_t{'b'}, uint16_t{0xFFFF}}) Be16(s, v);  // ends
  Be16(s, 0);
  for (uint16_t v : {uint16_t{'A'}, uint16_t{'a'}, uint16_t{0xFFFF}}) Be16(s, v);  // starts
  for (uint16_t v : {uint16_t(10 - 'A'), uint16_t{0}, uint16_t{1}}) Be16(s, v);  // deltas
  // Range offsets: the second one points past the remaining offsets to the array.
  for (uint16_t v : {uint16_t{0}, uint16_t{4}, uint16_t{0}}) Be16(s, v);
  Be16(s, 20);
  Be16(s, 0);
  return s;
}

TEST(GlyphTable, DeltaAndArraySegments) {
  const auto table = ReadGlyphTable(SmallCmap());
  EXPECT_EQ(table, (std::map<uint16_t, char16_t>{{10, u'A'}, {11, u'B'}, {12, u'C'}, {20, u'a'}}));
}

TEST(GlyphTable, DamagedTablesYieldNoReadsOutside) {
  const std::string cmap = SmallCmap();
  for (size_t cut = 0; cut < cmap.size(); ++cut) EXPECT_NO_THROW(ReadGlyphTable(cmap.substr(0, cut)));
  EXPECT_TRUE(ReadGlyphTable(cmap.substr(0, 30)).empty());
  // The a..b segment's range offset (at byte 48) sent far past its array:
  // that segment maps nothing, the others still do.
  std::string wild = cmap;
  wild.replace(48, 2, "\xFF\xF0", 2);
  EXPECT_EQ(ReadGlyphTable(wild), (std::map<uint16_t, char16_t>{{10, u'A'}, {11, u'B'}, {12, u'C'}}));
}

}  // namespace
}  // namespace gdi
