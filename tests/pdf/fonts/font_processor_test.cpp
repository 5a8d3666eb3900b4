// The FreeType font processor and the font description: metrics of a real
// face, widths, text measures against the platform's measures, outlines,
// kerning, collections and damaged programs.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>

#include "pdf/fonts/font_processor.h"
#include "pdf/fonts/gt_font.h"
#include "platform/gdi/gdi.h"
#include "tests/pdf/fonts/collection_fixture.h"
#include "tests/support/test_support.h"

namespace {

using namespace pdf;

const std::string kSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const std::string kSerif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";

// FreeType's unscaled advance of a character, as a check independent of the
// processor.
long UnscaledAdvance(const std::string& file, char32_t ch) {
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face;
  FT_New_Face(lib, file.c_str(), 0, &face);
  FT_Load_Char(face, ch, FT_LOAD_NO_SCALE);
  const long advance = face->glyph->advance.x;
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return advance;
}

TEST(FontProcessor, MetricsOfAFontFile) {
  int32_t error = -1;
  TgtFontProcessor p(kSans, 12, 96, 96, error);
  ASSERT_EQ(error, kFPOk);
  EXPECT_DOUBLE_EQ(p.UnitsPerEm(), 2.048);
  EXPECT_EQ(p.Ascent(), 905);
  EXPECT_EQ(p.Descent(), -212);
  EXPECT_EQ(p.FirstCharCode(), 32);
  EXPECT_EQ(p.LastCharCode(), 255);
  EXPECT_EQ(p.GlyphWidths()['A'], std::nearbyint(UnscaledAdvance(kSans, 'A') / 2.048));
  EXPECT_EQ(p.GlyphWidths()[' '], std::nearbyint(UnscaledAdvance(kSans, ' ') / 2.048));
  EXPECT_EQ(p.PostscriptName(), "LiberationSans");
  EXPECT_EQ(p.FamilyName(), "Liberation Sans");
  EXPECT_EQ(p.StyleName(), "Regular");
  EXPECT_EQ(p.FaceCount(), 1);
  EXPECT_EQ(p.Flag(), 2 | 32);  // Serif and Nonsymbolic always
  EXPECT_EQ(p.ItalicAngle(), 0);
  EXPECT_GT(p.CapHeight(), 0);
  EXPECT_GT(p.StemV(), 0);
  EXPECT_EQ(p.HorzRes(), 96);

  TgtFontProcessor italic("/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf", 12, 96, 96, error);
  ASSERT_EQ(error, kFPOk);
  EXPECT_EQ(italic.ItalicAngle(), -12);
  EXPECT_EQ(italic.Flag() & 64, 64);
  TgtFontProcessor mono("/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf", 12, 96, 96, error);
  EXPECT_EQ(mono.Flag() & 1, 1);
}

TEST(FontProcessor, ErrorsAndEmptyInput) {
  int32_t error = 0;
  TgtFontProcessor missing("/nonexistent/font.ttf", 12, 96, 96, error);
  EXPECT_EQ(error, kFPFaceNotOpened);
  EXPECT_EQ(missing.GetTextWidth(u"abc"), 0);

  const std::string font = testsupport::ReadFile(kSans);
  const auto dir = testsupport::MakeTempDir();
  // Truncated, and with its table directory overwritten: FreeType's own
  // errors, never a crash.
  for (const std::string& damaged : {font.substr(0, 100), font.substr(0, 12) + std::string(400, '\xff') + font.substr(412),
                                     std::string("not a font at all")}) {
    testsupport::WriteFile(dir / "bad.ttf", damaged);
    TgtFontProcessor bad((dir / "bad.ttf").string(), 12, 96, 96, error);
    EXPECT_NE(error, kFPOk);
    EXPECT_NE(error, kFPFaceNotOpened);
    EXPECT_EQ(bad.GetTextWidth(u"abc"), 0);
    rtl::MemoryStream mem(damaged);
    TgtFontProcessor fromStream(mem, 12, 96, 96, error);
    EXPECT_NE(error, kFPOk);
  }

  TgtFontProcessor p(kSans, 12, 96, 96, error);
  EXPECT_EQ(p.GetTextWidth(u""), 0);
  EXPECT_EQ(p.GetTextHeight(u""), 0);
  bool reverse, evenOdd;
  double ay, ax;
  std::vector<double> points{1, 2, 3};
  EXPECT_EQ(p.DecomposeOutlineGlyphName("no-such-glyph", 12, reverse, evenOdd, ay, ax, points), kFPNoGlyph);
  EXPECT_TRUE(points.empty());
  EXPECT_EQ(p.DecomposeOutlineGlyph(0xE000, 12, reverse, evenOdd, ay, ax, points), kFPNoGlyph);
  EXPECT_EQ(p.DecomposeOutlineGlyphName("A", 12, reverse, evenOdd, ay, ax, points), kFPOk);
  EXPECT_FALSE(points.empty());
}

TEST(FontProcessor, FaceWithoutCharacterMapsHasNoCapHeight) {
  // The cmap and post tables renamed (FreeType would make a character map
  // from the glyph names): no character reaches a glyph, "H" included.
  std::string font = testsupport::ReadFile(kSans);
  for (const char* tag : {"cmap", "post"}) {
    const size_t at = font.find(tag);
    ASSERT_LT(at, 12u + 16u * 64u);
    font[at] = 'x';
  }
  const auto file = testsupport::MakeTempDir() / "nocmap.ttf";
  testsupport::WriteFile(file, font);
  int32_t error = -1;
  TgtFontProcessor p(file.string(), 12, 96, 96, error);
  ASSERT_EQ(error, kFPOk);
  EXPECT_EQ(p.CapHeight(), 0);
  EXPECT_EQ(p.GlyphWidths()['A'], 0);
  EXPECT_EQ(p.GetTextWidth(u"Hello"), 0);
}

TEST(FontProcessor, OutlinePointList) {
  int32_t error = -1;
  TgtFontProcessor p(kSans, 50, 96, 96, error);
  ASSERT_EQ(error, kFPOk);
  bool reverse, evenOdd;
  double ay, ax;
  std::vector<double> points;
  ASSERT_EQ(p.DecomposeOutlineGlyph('O', 50, reverse, evenOdd, ay, ax, points), kFPOk);
  ASSERT_FALSE(points.empty());
  EXPECT_EQ(points[0], kOutlineMove);
  bool conic = false;
  double minY = 0;
  for (size_t i = 0; i < points.size();) {
    const int cmd = static_cast<int>(points[i]);
    ASSERT_TRUE(cmd >= 1 && cmd <= 4);
    const int pairs = cmd == 3 ? 2 : cmd == 4 ? 3 : 1;
    conic |= cmd == kOutlineConic;
    for (int k = 0; k < pairs; ++k) minY = std::min(minY, points[i + 2 + 2 * k]);
    i += 1 + 2 * pairs;
  }
  EXPECT_TRUE(conic);
  // Above the baseline is negative: "O" reaches about 0.7 em up.
  EXPECT_LT(minY, -30);
  EXPECT_GT(minY, -40);
  EXPECT_NEAR(ax, UnscaledAdvance(kSans, 'O') * 50.0 / 2048, 1.0 / 64);
  EXPECT_FALSE(reverse);
}

std::vector<std::vector<double>> DrawText(TgtFontProcessor& p, std::u16string_view text, bool kerning) {
  std::vector<std::vector<double>> glyphs;
  double y = 0, x = 0;
  p.ResetKerning();
  EXPECT_EQ(p.DecomposeOutlineText(
                text, 50, 0,
                [&](void*, const std::vector<double>& pts, bool, bool, double, double) { glyphs.push_back(pts); },
                nullptr, kerning, y, x),
            kFPOk);
  return glyphs;
}

TEST(FontProcessor, KerningMovesTheSecondGlyph) {
  int32_t error = -1;
  TgtFontProcessor p(kSans, 50, 96, 96, error);
  ASSERT_EQ(error, kFPOk);
  const auto plain = DrawText(p, u"AV", false);
  const auto kerned = DrawText(p, u"AV", true);
  ASSERT_EQ(plain.size(), 2u);
  ASSERT_EQ(kerned.size(), 2u);
  EXPECT_EQ(plain[0], kerned[0]);
  ASSERT_EQ(plain[1].size(), kerned[1].size());
  // The first point of the V: its x 4 pt to the left, its y unchanged.
  EXPECT_DOUBLE_EQ(kerned[1][1], plain[1][1] - 4);
  EXPECT_DOUBLE_EQ(kerned[1][2], plain[1][2]);
  // The pen: the V starts one A advance to the right.
  const auto a = DrawText(p, u"A", false);
  EXPECT_GT(plain[1][1], a[0][1]);
}

TEST(FontProcessor, InstalledFontMeasuresLikeThePlatform) {
  graphics::Font arial;
  arial.SetName(u"Arial");
  arial.SetSize(12);
  int32_t error = -1;
  TgtFontProcessor p(arial, error);
  ASSERT_EQ(error, kFPOk);
  EXPECT_EQ(p.FamilyName(), "Liberation Sans");

  // The program is the file the platform's font data gives.
  gdi::LogFont lf = gdi::LogFontFromFont(arial);
  gdi::HDC dc = gdi::GetDC();
  gdi::HFONT font = gdi::CreateFontIndirect(lf);
  gdi::SelectObject(dc, font);
  const uint32_t size = gdi::GetFontData(dc, 0, 0, nullptr, 0);
  std::string bytes(size, '\0');
  gdi::GetFontData(dc, 0, 0, bytes.data(), size);
  rtl::MemoryStream* stream = p.FontStream();
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->Bytes(), bytes);
  EXPECT_EQ(stream->Position(), stream->Size());

  // 12 pt at 72 dpi is 12 pixels per em, as lfHeight -12.
  gdi::LogFont px;
  px.lfHeight = -12;
  std::memcpy(px.lfFaceName, u"Arial", sizeof(u"Arial"));
  gdi::HFONT pxFont = gdi::CreateFontIndirect(px);
  gdi::SelectObject(dc, pxFont);
  for (std::u16string_view text : {u"Hello", u"Quirelle, 1234567890", u"AVAVAV"}) {
    gdi::Size extent;
    ASSERT_TRUE(gdi::GetTextExtentPoint32W(dc, text, extent));
    EXPECT_EQ(p.GetTextWidth(text), extent.cx) << std::string(text.begin(), text.end());
  }
  EXPECT_GT(p.GetTextHeight(u"H"), 0);
  gdi::SelectObject(dc, gdi::GetStockObject(gdi::SYSTEM_FONT));
  gdi::DeleteObject(font);
  gdi::DeleteObject(pxFont);
  gdi::ReleaseDC(dc);
}

TEST(FontProcessor, CollectionMembers) {
  const std::string ttc = fontfixture::Collection(testsupport::ReadFile(kSans), testsupport::ReadFile(kSerif));
  int32_t error = -1;
  rtl::MemoryStream mem(ttc);
  TgtFontProcessor first(mem, 50, 96, 96, error);
  ASSERT_EQ(error, kFPOk);
  TgtFontProcessor second(mem, 50, 96, 96, error, 1);
  ASSERT_EQ(error, kFPOk);
  TgtFontProcessor sans(kSans, 50, 96, 96, error);
  TgtFontProcessor serif(kSerif, 50, 96, 96, error);
  EXPECT_EQ(first.GetTextWidth(u"Quirelle"), sans.GetTextWidth(u"Quirelle"));
  EXPECT_EQ(second.GetTextWidth(u"Quirelle"), serif.GetTextWidth(u"Quirelle"));
  EXPECT_NE(sans.GetTextWidth(u"Quirelle"), serif.GetTextWidth(u"Quirelle"));
  TgtFontProcessor beyond(mem, 50, 96, 96, error, 2);
  EXPECT_EQ(error, kFPFaceNotOpened);
}

TEST(GtFont, DescriptionDefaultsAndStreams) {
  TgtFont f;
  EXPECT_EQ(f.Name(), "Arial");
  EXPECT_EQ(f.Size(), 8);
  EXPECT_TRUE(f.Style().Empty());
  EXPECT_EQ(f.Color(), 0);
  EXPECT_EQ(f.Encoding(), feWinAnsi);
  EXPECT_FALSE(f.AutoSize());
  EXPECT_EQ(f.Stream(), nullptr);

  rtl::MemoryStream source(std::string("program bytes"));
  source.Seek(0, rtl::SeekOrigin::End);
  f.SetStream(source);
  ASSERT_TRUE(f.Stream());
  EXPECT_EQ(f.Stream()->Bytes(), "program bytes");
  EXPECT_EQ(f.Stream()->Position(), 0);

  f.SetFont(std::make_unique<rtl::MemoryStream>(std::string("other")), 14, graphics::clRed);
  EXPECT_EQ(f.Stream()->Bytes(), "other");
  EXPECT_EQ(f.Size(), 14);
  f.SetFont(kSans, 10, graphics::clBlue);
  EXPECT_EQ(f.FileName(), kSans);

  TgtFont bold("Times New Roman", 12, graphics::FontStyle::fsBold, graphics::clBlue);
  const graphics::Font g = bold.ToGraphicsFont();
  EXPECT_EQ(g.Name(), u"Times New Roman");
  EXPECT_EQ(g.Size(), 12);
  EXPECT_TRUE(g.Style().Has(graphics::FontStyle::fsBold));
  EXPECT_EQ(g.GetColor(), graphics::clBlue);
}

}  // namespace
