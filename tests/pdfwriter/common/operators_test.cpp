#include "pdfwriter/common/operators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "pdfwriter/common/ext_gstate.h"
#include "pdfwriter/common/object_writer.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/brush.h"
#include "platform/rtl/streams.h"

using namespace pdfwriter;
using graphics::Brush;
using graphics::Pen;

namespace {
// Ordinals of the items' pen join and cap styles.
enum { pjsNone, pjsBevel, pjsMiter, pjsRound };
enum { pcsNone, pcsRound, pcsSquare, pcsFlat };

std::vector<double> Numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<double> out;
  double v;
  while (in >> v) out.push_back(v);
  return out;
}
}  // namespace

TEST(Operators, UtilitiesTable) {
  rtl::MemoryStream out;
  ObjectWriter w(out);
  std::vector<TgtPDGState> states;
  const std::string gs = AddOpacityState(w, states, 50, [] { return 3; });

  const struct {
    const char* what;
    std::string actual, expected;
  } cases[] = {
      {"dash, round join, flat cap", GetLineStyle(graphics::psDash, pjsRound, pcsFlat), "[16 8]0 d 1 j 0 J "},
      {"solid, bevel, square", GetLineStyle(graphics::psSolid, pjsBevel, pcsSquare), "[]0 d 2 j 2 J "},
      {"dash dot dot, miter, round", GetLineStyle(graphics::psDashDotDot, pjsMiter, pcsRound),
       "[8 4 2 4 2 8]0 d 0 j 1 J "},
      {"clear pen, no join or cap", GetLineStyle(graphics::psClear, pjsNone, pcsNone), ""},
      {"curve", CurveToOperator(1, 2, 3, 4, 5, 6), "1.0000 2.0000 3.0000 4.0000 5.0000 6.0000 c"},
      {"curve ending in its second control point", CurveToOperator(1, 2, 5, 6, 5, 6),
       "1.0000 2.0000 5.0000 6.0000 y"},
      {"pen width 0: the thinnest line", PenWidthText(0, 0.75), "0.1000"},
      {"fractional pen width kept", PenWidthText(0.2, 0.75), "0.1500"},
      {"pen width: no resolution factor", PenWidthText(2, 0.75), "1.5000"},
      {"opacity 50", gs, "/GS3 gs"},
      {"opacity object", out.Bytes(), "6 0 obj\r\n<<\r\n/Type\r\n/ExtGState\r\n/ca 0.5\r\n/CA 0.5\r\n>>\r\nendobj\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;

  // The 0-90 degree arc of radius 10 around the origin: it starts at
  // (-10, 0), so its first control point lies on the tangent x = -10, and it
  // ends at (0, -10).
  const std::string arc = ArcToBezier(0, 0, 10, 10, 0, 90);
  ASSERT_EQ(arc.substr(arc.size() - 2), " c");
  const std::vector<double> p = Numbers(arc.substr(0, arc.size() - 2));
  ASSERT_EQ(p.size(), 6u);
  const double k = 10 * 4.0 / 3.0 * (std::sqrt(2.0) - 1);
  const double expected[] = {-10, -k, -k, -10, 0, -10};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(p[i], expected[i], 1e-4) << i;
  // Equal angles give a degenerate curve at the arc's point instead of a
  // division by zero.
  EXPECT_EQ(ArcToBezier(5, 5, 10, 10, 30, 30).find("nan"), std::string::npos);
  EXPECT_EQ(ArcToBezier(0, 0, 10, 10, 180, 180), "10.0000 0.0000 10.0000 0.0000 y");
}

TEST(Operators, PaintOperator) {
  Pen solid, clearPen;
  clearPen.SetStyle(graphics::psClear);
  Brush filled, clearBrush;
  clearBrush.SetStyle(graphics::bsClear);
  const struct {
    const Pen* pen;
    const Brush* brush;
    bool closed;
    const char* op;
  } cases[] = {
      {&solid, &filled, true, "b*"},     {&solid, &filled, false, "b*"},   {nullptr, &filled, true, "f*"},
      {&clearPen, &filled, false, "f*"}, {&solid, &clearBrush, true, "s"}, {&solid, nullptr, false, "S"},
      {&clearPen, &clearBrush, true, "n"}, {nullptr, nullptr, false, "n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetPaintOperator(c.pen, c.brush, c.closed), c.op) << (c.pen ? c.pen->Style() : -1) << " "
                                                                << (c.brush ? c.brush->Style() : -1) << c.closed;
}

TEST(Operators, EllipseAndPageCoordinates) {
  // The box may be given in either corner order.
  const TgtEllipsePoints e = GetEllipsePoints(20, 10, 0, 0);
  const double k = 4.0 / 3.0 * (std::sqrt(2.0) - 1);
  const double xs[] = {0, 10 - 10 * k, 10, 10 + 10 * k, 20};
  const double ys[] = {10, 5 + 5 * k, 5, 5 - 5 * k, 0};
  for (int i = 0; i < 5; ++i) {
    EXPECT_DOUBLE_EQ(e.X[i], xs[i]) << i;
    EXPECT_DOUBLE_EQ(e.Y[i], ys[i]) << i;
  }

  // 96 dpi screen, 0.75 points a pixel; input at 192 dpi doubles the factor
  // that the page's first cm then halves again.
  EXPECT_DOUBLE_EQ(ToPageX(96, 0.75, 96, 96), 72);
  EXPECT_DOUBLE_EQ(ToPageX(96, 0.75, 192, 96), 144);
  EXPECT_DOUBLE_EQ(ToPageY(96, 0.75, 96, 96, 792), 720);
  EXPECT_DOUBLE_EQ(ToPageY(96, 0.75, 192, 96, 792), 1584 - 144);
  EXPECT_DOUBLE_EQ(ToPageY(96, 0.75, 96, 96, 0), 72);  // no started page: not flipped
}

TEST(Operators, BordersAndWidgetColours) {
  EXPECT_EQ(GetBorderStyle(), " /BS <</Type /Border /S /S /W 1 >>");
  EXPECT_EQ(GetBorderStyle(2, absDashed), "/BS << /W 2/S /D >>");
  EXPECT_EQ(GetBorderStyle(1, absUnderline), "/BS << /W 1/S /U >>");
  EXPECT_EQ(GetWidgetColors("1.0000 0.5020 0.0000"), " /MK <</BG [1.0000 0.5020 0.0000] /BC [ 0 0 0 ] /R 0 >>");
}

TEST(Operators, BitmapSamples) {
  // 3 x 2 at 32 bits: rows are padded in the bitmap but not in the samples.
  graphics::Bitmap bmp(3, 2, graphics::pf32bit);
  bmp.SetPixel(0, 0, graphics::RGB(0x11, 0x22, 0x33));
  bmp.SetPixel(2, 1, graphics::RGB(0xAA, 0xBB, 0xCC));
  const auto rgb = BitmapToRGBSamples(bmp);
  EXPECT_EQ(rgb->Bytes(), std::string("\x11\x22\x33\xFF\xFF\xFF\xFF\xFF\xFF"
                                      "\xFF\xFF\xFF\xFF\xFF\xFF\xAA\xBB\xCC",
                                      18));
  EXPECT_EQ(bmp.PixelFormat(), graphics::pf32bit);  // the source is left alone

  // 10 x 2: two bytes a row, black where the pixels are dark.
  graphics::Bitmap mono(10, 2, graphics::pf24bit);
  mono.SetPixel(0, 0, graphics::clBlack);
  mono.SetPixel(9, 1, graphics::clBlack);
  const std::string bits = BitmapToMonoSamples(mono)->Bytes();
  ASSERT_EQ(bits.size(), 4u);
  const auto bit = [&](int x, int y) { return (static_cast<uint8_t>(bits[y * 2 + x / 8]) >> (7 - x % 8)) & 1; };
  EXPECT_EQ(bit(0, 0), 0);
  EXPECT_EQ(bit(9, 1), 0);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 10; ++x) {
      if (!(x == 0 && y == 0) && !(x == 9 && y == 1)) {
        EXPECT_EQ(bit(x, y), 1) << x << "," << y;
      }
    }
  }

  graphics::Bitmap already(9, 1, graphics::pf1bit);
  EXPECT_EQ(BitmapToMonoSamples(already)->Bytes().size(), 2u);
  EXPECT_TRUE(BitmapToRGBSamples(graphics::Bitmap())->Bytes().empty());
}
