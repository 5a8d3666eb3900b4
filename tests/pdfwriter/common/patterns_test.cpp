#include "pdfwriter/common/patterns.h"

#include <gtest/gtest.h>

#include "pdfwriter/common/object_writer.h"
#include "platform/rtl/streams.h"
#include "tests/support/test_support.h"

using namespace pdfwriter;

TEST(Patterns, HatchNamesAndTiles) {
  const struct {
    graphics::BrushStyle style;
    const char* name;
  } cases[] = {{graphics::bsHorizontal, "PH"}, {graphics::bsVertical, "PV"},  {graphics::bsFDiagonal, "PFD"},
               {graphics::bsBDiagonal, "PBD"}, {graphics::bsCross, "PC"},     {graphics::bsDiagCross, "PDC"},
               {graphics::bsSolid, ""},        {graphics::bsClear, ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(HatchPatternName(c.style), c.name);
    // Every hatch tile strokes with square caps and bevel joins at 0.3.
    if (*c.name) EXPECT_EQ(HatchPatternContent(c.name).substr(0, 14), "2 J 2 j 0.3 w ") << c.name;
  }
  EXPECT_EQ(HatchPatternContent("PH"), "2 J 2 j 0.3 w 0 2.5 m 5 2.5 l S");
  EXPECT_EQ(HatchPatternContent("PDC"), "2 J 2 j 0.3 w 2.5 0 m 5 2.5 l 2.5 5 l 0 2.5 l s");
  EXPECT_EQ(HatchPatternContent("PI"), "");
}

TEST(Patterns, PatternObjectWithItsLength) {
  rtl::MemoryStream out;
  ObjectWriter writer(out);
  const int32_t number = writer.NextObjectNumber();
  int encrypted = 0;
  WritePatternObject(writer, number, HatchPatternDictionary(), "0 2.5 m 5 2.5 l S",
                     [&](rtl::MemoryStream&, int64_t, int32_t n) { encrypted = n; });
  const std::string& pdf = out.Bytes();
  EXPECT_EQ(encrypted, number);
  const std::string head = "6 0 obj\r\n<<\r\n/Type /Pattern\r\n/Resources << /ProcSet [/PDF ] >>\r\n/PatternType 1\r\n"
                           "/PaintType 2\r\n/TilingType 1\r\n/BBox [0 0 5 5]\r\n/XStep 5\r\n/YStep 5\r\n"
                           "/Length\r\n7 0 R/Filter/FlateDecode>>\r\nstream\r\n";
  ASSERT_EQ(pdf.substr(0, head.size()), head);
  const size_t end = pdf.find("\r\nendstream\r\nendobj\r\n", head.size());
  ASSERT_NE(end, std::string::npos);
  const std::string data = pdf.substr(head.size(), end - head.size());
  EXPECT_EQ(testsupport::Inflate(data), "0 2.5 m 5 2.5 l S");
  EXPECT_NE(pdf.find("7 0 obj\r\n" + std::to_string(data.size()) + "\r\nendobj"), std::string::npos);
}

TEST(Patterns, DepthNeverClosesWhatIsNotOpen) {
  GraphicsStateDepth depth;
  EXPECT_FALSE(depth.Close());
  EXPECT_EQ(depth.CloseAll(" Q "), "");
  depth.Open();
  depth.Open();
  EXPECT_TRUE(depth.Close());
  depth.Open();
  EXPECT_EQ(depth.CloseAll(" Q "), " Q  Q ");
  EXPECT_EQ(depth.Depth(), 0);
  EXPECT_FALSE(depth.Close());
}
