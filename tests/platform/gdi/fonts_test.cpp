// Font services, checked against the font files themselves: values are read
// here with FreeType directly and the formulas recomputed independently.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

#include "platform/gdi/canvas.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font_engine.h"
#include "platform/gdi/font_face.h"
#include "platform/gdi/font_mapper.h"
#include "platform/gdi/gdi.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/font.h"
#include "platform/rtl/unicode.h"
#include "tests/support/test_support.h"

namespace gdi {
namespace {

// Only the fonts the setup script installs take part.
[[maybe_unused]] const bool kPinned = [] { return setenv("QUIRELLE_FONT_SET", "pinned", 1) == 0; }();

const std::string kLiberation = "/usr/share/fonts/truetype/liberation2/";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";

// The font file as FreeType reads it, without our code in between.
class FileFont {
 public:
  explicit FileFont(const std::string& path) {
    EXPECT_EQ(FT_Init_FreeType(&lib_), 0);
    EXPECT_EQ(FT_New_Face(lib_, path.c_str(), 0, &face_), 0) << path;
  }
  ~FileFont() {
    FT_Done_Face(face_);
    FT_Done_FreeType(lib_);
  }
  int Upm() const { return face_->units_per_EM; }
  const TT_OS2& Os2() const { return *static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2)); }
  const TT_HoriHeader& Hhea() const { return *static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face_, FT_SFNT_HHEA)); }
  long Advance(char32_t c) const {
    FT_Fixed adv = 0;
    EXPECT_EQ(FT_Get_Advance(face_, FT_Get_Char_Index(face_, c), FT_LOAD_NO_SCALE, &adv), 0);
    return adv;
  }

 private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
};

long Round(double v) { return std::lround(v); }

LogFont MakeLogFont(std::u16string_view face, int32_t height, int32_t weight = FW_NORMAL, bool italic = false,
                    uint8_t charset = DEFAULT_CHARSET) {
  LogFont lf;
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfCharSet = charset;
  lf.SetFaceName(face);
  return lf;
}

// A screen context with a font selected; both freed at the end of the scope.
class Selected {
 public:
  explicit Selected(const LogFont& lf) : Selected(CreateFontIndirect(lf)) {}
  explicit Selected(HFONT font) : dc_(GetDC()), font_(font) {
    EXPECT_NE(font_, nullptr);
    old_ = SelectObject(dc_, font_);
  }
  ~Selected() {
    SelectObject(dc_, old_);
    DeleteObject(font_);
    ReleaseDC(dc_);
  }
  HDC dc() const { return dc_; }
  TextMetricW Tm() const {
    TextMetricW tm;
    EXPECT_TRUE(GetTextMetricsW(dc_, tm));
    return tm;
  }
  OutlineTextMetricW Otm() const {
    OutlineTextMetricW otm;
    EXPECT_TRUE(GetOutlineTextMetricsW(dc_, otm));
    return otm;
  }
  int Width(std::u16string_view text) const {
    Size size;
    EXPECT_TRUE(GetTextExtentPoint32W(dc_, text, size));
    return size.cx;
  }

 private:
  HDC dc_;
  HFONT font_;
  HFONT old_ = nullptr;
};

std::string Base(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// --- metrics ------------------------------------------------------------------------------

TEST(FontsMetrics, ArialFollowsTheLiberationSansFileAtScreenAndFormatSizes) {
  const FileFont file(kLiberation + "LiberationSans-Regular.ttf");
  const int upm = file.Upm();
  const TT_OS2& os2 = file.Os2();
  const TT_HoriHeader& hhea = file.Hhea();
  for (int ppem : {16, 1600}) {
    SCOPED_TRACE(ppem);
    const Selected s(MakeLogFont(u"Arial", -ppem));
    auto scale = [&](double v) { return Round(v * ppem / upm); };

    long hello = 0;
    for (char16_t c : std::u16string_view(u"Hello")) hello += scale(file.Advance(c));
    EXPECT_EQ(s.Width(u"Hello"), hello);

    const TextMetricW tm = s.Tm();
    EXPECT_EQ(tm.tmAscent, scale(os2.usWinAscent));
    EXPECT_EQ(tm.tmDescent, scale(os2.usWinDescent));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - ppem);
    const long gap = std::max<long>(
        0, hhea.Line_Gap - ((os2.usWinAscent + os2.usWinDescent) - (hhea.Ascender - hhea.Descender)));
    EXPECT_EQ(tm.tmExternalLeading, scale(gap));
    EXPECT_EQ(tm.tmAveCharWidth, scale(os2.xAvgCharWidth));
    EXPECT_EQ(tm.tmMaxCharWidth, scale(hhea.advance_Width_Max));
    EXPECT_EQ(tm.tmWeight, 400);
    EXPECT_EQ(tm.tmItalic, 0);
    EXPECT_EQ(tm.tmCharSet, ANSI_CHARSET);
    // variable pitch, TrueType outlines, swiss family
    EXPECT_EQ(tm.tmPitchAndFamily, TMPF_FIXED_PITCH | TMPF_VECTOR | TMPF_TRUETYPE | FF_SWISS);
    EXPECT_EQ(tm.tmFirstChar, os2.usFirstCharIndex);
    EXPECT_EQ(tm.tmLastChar, os2.usLastCharIndex);
    EXPECT_EQ(tm.tmBreakChar, u' ');

    const OutlineTextMetricW otm = s.Otm();
    EXPECT_EQ(otm.otmEMSquare, static_cast<uint32_t>(upm));
    EXPECT_EQ(otm.otmAscent, scale(os2.sTypoAscender));
    EXPECT_EQ(otm.otmDescent, scale(os2.sTypoDescender));
    EXPECT_EQ(otm.otmsStrikeoutPosition, scale(os2.yStrikeoutPosition));
    EXPECT_EQ(otm.otmpFamilyName, u"Arial");
  }
}

TEST(FontsMetrics, PositiveHeightIsTheCellAndZeroMeansSixteenPixelEm) {
  const FileFont file(kLiberation + "LiberationSans-Regular.ttf");
  const int cell = file.Os2().usWinAscent + file.Os2().usWinDescent;
  {
    const Selected s(MakeLogFont(u"Arial", 100));
    const TextMetricW tm = s.Tm();
    EXPECT_EQ(tm.tmAscent, Round(file.Os2().usWinAscent * 100.0 / cell));
    EXPECT_EQ(tm.tmHeight, 100);
    EXPECT_EQ(tm.tmInternalLeading, 100 - Round(100.0 * file.Upm() / cell));
  }
  const Selected zero(MakeLogFont(u"Arial", 0)), sixteen(MakeLogFont(u"Arial", -16));
  EXPECT_EQ(zero.Tm().tmHeight, sixteen.Tm().tmHeight);
  EXPECT_EQ(zero.Width(u"Hello"), sixteen.Width(u"Hello"));
}

TEST(FontsMetrics, WidthStretchesHorizontallyAndExtremeSizesStayDefined) {
  const Selected natural(MakeLogFont(u"Arial", -40));
  const int average = natural.Tm().tmAveCharWidth;
  LogFont lf = MakeLogFont(u"Arial", -40);
  lf.lfWidth = average;
  EXPECT_EQ(Selected(lf).Width(u"Hello"), natural.Width(u"Hello"));
  lf.lfWidth = 2 * average;
  const Selected wide(lf);
  EXPECT_NEAR(wide.Width(u"Hello"), 2 * natural.Width(u"Hello"), 5);
  EXPECT_EQ(wide.Tm().tmHeight, natural.Tm().tmHeight);

  for (int32_t height : {INT32_MIN, INT32_MAX, -1, 1}) {
    LogFont extreme = MakeLogFont(u"Arial", height);
    extreme.lfWidth = INT32_MIN;
    const Selected s(extreme);
    const TextMetricW tm = s.Tm();
    EXPECT_GT(tm.tmHeight, 0) << height;
    EXPECT_GE(s.Width(std::u16string(1000, u'W')), 0) << height;
  }
}

TEST(FontsMetrics, ExtentsAddCharacterExtraAndReportEdgesAndFit) {
  const Selected s(MakeLogFont(u"Arial", -16));
  const int plain = s.Width(u"Hello");
  EXPECT_EQ(SetTextCharacterExtra(s.dc(), 2), 0);
  EXPECT_EQ(s.Width(u"Hello"), plain + 5 * 2);

  int dx[5] = {};
  int fit = -1;
  Size size;
  ASSERT_TRUE(GetTextExtentExPointW(s.dc(), u"Hello", 1 << 30, &fit, dx, size));
  EXPECT_EQ(fit, 5);
  EXPECT_EQ(dx[4], size.cx);
  EXPECT_EQ(dx[0], s.Width(u"H"));
  for (int i = 1; i < 5; ++i) EXPECT_GT(dx[i], dx[i - 1]);
  // An extent exactly at an edge keeps that character; one short of it does not.
  ASSERT_TRUE(GetTextExtentExPointW(s.dc(), u"Hello", dx[2], &fit, nullptr, size));
  EXPECT_EQ(fit, 3);
  EXPECT_EQ(size.cx, dx[4]);  // the size is always that of the whole text
  ASSERT_TRUE(GetTextExtentExPointW(s.dc(), u"Hello", dx[2] - 1, &fit, nullptr, size));
  EXPECT_EQ(fit, 2);
  ASSERT_TRUE(GetTextExtentExPointW(s.dc(), u"Hello", 0, &fit, nullptr, size));
  EXPECT_EQ(fit, 0);

  // The A form measures the same bytes the same way.
  int adx[5] = {};
  ASSERT_TRUE(GetTextExtentExPointA(s.dc(), "Hello", dx[2], &fit, adx, size));
  EXPECT_EQ(fit, 3);
  EXPECT_TRUE(std::equal(adx, adx + 5, dx));
}

TEST(FontsMetrics, FormatCharactersTakeNoRoomAndNoInk) {
  const Selected s(MakeLogFont(u"Arial", -13));
  SetTextCharacterExtra(s.dc(), 3);
  const int ab = s.Width(u"ab");
  for (const char16_t* text : {u"a\u200Bb", u"a\u200Eb", u"a\u202Ab", u"a\u2060b", u"a\uFEFFb"})
    EXPECT_EQ(s.Width(text), ab) << rtl::ToUtf8(text);

  graphics::Bitmap page(60, 30);
  {
    std::unique_ptr<Canvas> c = BitmapCanvas(page);
    c->Font().SetName(u"Arial");
    c->Font().SetHeight(-20);
    c->Brush().SetStyle(graphics::bsClear);
    c->TextOut(5, 5, u"\u200B\u2060\uFEFF\u200F");
  }
  for (int y = 0; y < page.Height(); ++y)
    for (int x = 0; x < page.Width(); ++x) ASSERT_EQ(page.Pixel(x, y), graphics::clWhite) << x << "," << y;
}

TEST(FontsMetrics, CharactersTheFaceLacksMeasureInTheFamilyThatDrawsThem) {
  // Ideographs Arial lacks take the CJK stand-in's advance at the same
  // height (an em height, or a cell height scaled by the stand-in's own
  // cell); what no face has keeps Arial's missing-glyph advance.
  const FileFont arial(kLiberation + "LiberationSans-Regular.ttf");
  const FileFont cjk("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf");
  EXPECT_EQ(StandInFamilyFor(u"\u53EF\u4ECE"), CJKStandInFamily());
  EXPECT_EQ(StandInFamilyFor(u"\U0010FFFD"), u"");
  const long cjkCell = cjk.Os2().usWinAscent + cjk.Os2().usWinDescent;
  const long arialCell = arial.Os2().usWinAscent + arial.Os2().usWinDescent;
  struct Case {
    int32_t height;
    long cjkScale, arialScale;  // pixels = design * height / scale
  };
  for (const Case& c : {Case{-16, cjk.Upm(), arial.Upm()}, Case{40, cjkCell, arialCell}}) {
    const Selected s(MakeLogFont(u"Arial", c.height));
    const double h = std::abs(c.height);
    const int ideograph = Round(cjk.Advance(U'\u53EF') * h / c.cjkScale);
    const int one = Round(arial.Advance(U'1') * h / c.arialScale);
    const int none = Round(arial.Advance(U'\U0010FFFD') * h / c.arialScale);
    ASSERT_NE(ideograph, Round(arial.Advance(U'\u53EF') * h / c.arialScale));
    int dx[6] = {};
    int fit = 0;
    Size size;
    ASSERT_TRUE(GetTextExtentExPointW(s.dc(), u"\u53EF1\u9875\U0010FFFD", -1, &fit, dx, size));
    const int want[] = {ideograph, ideograph + one, 2 * ideograph + one, 2 * ideograph + one + none,
                        2 * ideograph + one + none};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(dx[i], want[i]) << c.height << " " << i;
    EXPECT_EQ(size.cx, want[4]);
  }
  // A bold request measures the stand-in as it is drawn: in regular style.
  const Selected regular(MakeLogFont(u"Arial", -16)), bold(MakeLogFont(u"Arial", -16, FW_BOLD));
  EXPECT_EQ(bold.Width(u"\u53EF"), regular.Width(u"\u53EF"));
}

TEST(FontsMetrics, ByteStringsDecodeWithTheCodePageOfTheFontCharset) {
  // 0xC6 is U+0416 in the Cyrillic code page and U+00C6 in the Western one.
  const Selected cyrillic(MakeLogFont(u"Arial", -100, FW_NORMAL, false, RUSSIAN_CHARSET));
  EXPECT_EQ(cyrillic.Tm().tmCharSet, RUSSIAN_CHARSET);
  Size a;
  ASSERT_TRUE(GetTextExtentPoint32A(cyrillic.dc(), "\xC6\xE9", a));
  EXPECT_EQ(a.cx, cyrillic.Width(u"\u0416\u0439"));
  EXPECT_NE(a.cx, cyrillic.Width(u"\u00C6\u00E9"));

  // A set the face lacks falls back to Western.
  const Selected japanese(MakeLogFont(u"Arial", -100, FW_NORMAL, false, SHIFTJIS_CHARSET));
  EXPECT_EQ(japanese.Tm().tmCharSet, ANSI_CHARSET);
}

TEST(FontsMetrics, CharWidthsAbcWidthsAndGlyphIndicesAgreeWithExtents) {
  const Selected s(MakeLogFont(u"Times New Roman", -37));
  int widths[3] = {};
  ASSERT_TRUE(GetCharWidth32W(s.dc(), 'A', 'C', widths));
  AbcWidths abc[3];
  ASSERT_TRUE(GetCharABCWidthsW(s.dc(), 'A', 'C', abc));
  for (int i = 0; i < 3; ++i) {
    const char16_t c[] = {static_cast<char16_t>('A' + i), 0};
    EXPECT_EQ(widths[i], s.Width(c));
    EXPECT_EQ(abc[i].abcA + static_cast<int>(abc[i].abcB) + abc[i].abcC, widths[i]);
    EXPECT_GT(abc[i].abcB, 0u);
  }
  EXPECT_FALSE(GetCharWidth32W(s.dc(), 'C', 'A', widths));

  uint16_t glyphs[3] = {};
  ASSERT_EQ(GetGlyphIndicesW(s.dc(), u"A\uE000B", glyphs, GGI_MARK_NONEXISTING_GLYPHS), 3u);
  EXPECT_NE(glyphs[0], 0);
  EXPECT_EQ(glyphs[1], 0xFFFF);
  ASSERT_EQ(GetGlyphIndicesW(s.dc(), u"\uE000", glyphs, 0), 1u);
  EXPECT_EQ(glyphs[0], 0);
}

// --- faces --------------------------------------------------------------------------------

TEST(FontsFaces, NamesResolveToTheirTwinsAndReportTheRequestedName) {
  struct Case {
    std::u16string_view face;
    int32_t weight;
    bool italic;
    std::u16string_view reported;
    std::string file;
    int32_t tmWeight;
    bool tmItalic;
  };
  const Case cases[] = {
      {u"NoSuchFont", FW_NORMAL, false, u"Arial", "LiberationSans-Regular.ttf", 400, false},
      {u"", FW_NORMAL, false, u"Arial", "LiberationSans-Regular.ttf", 400, false},
      {u"arial", FW_SEMIBOLD, false, u"Arial", "LiberationSans-Bold.ttf", 700, false},
      {u"Arial", 590, true, u"Arial", "LiberationSans-Italic.ttf", 400, true},
      {u"Times New Roman", FW_BOLD, false, u"Times New Roman", "LiberationSerif-Bold.ttf", 700, false},
      {u"COURIER", FW_NORMAL, true, u"Courier", "LiberationMono-Italic.ttf", 400, true},
      {u"Helvetica", FW_BOLD, true, u"Helvetica", "LiberationSans-BoldItalic.ttf", 700, true},
      {u"Segoe UI", FW_NORMAL, false, u"Segoe UI", "DejaVuSans.ttf", 400, false},
      // no oblique DejaVu Sans in the pinned set: simulated
      {u"Verdana", FW_NORMAL, true, u"Verdana", "DejaVuSans.ttf", 400, true},
      {u"dejavu serif", FW_BOLD, false, u"DejaVu Serif", "DejaVuSerif-Bold.ttf", 700, false},
      {u"Wingdings", FW_NORMAL, false, u"Wingdings", "DejaVuSans.ttf", 400, false},
      // Vertical faces: the family's own file under the "@" name.
      {u"@Droid Sans Fallback", FW_NORMAL, false, u"@Droid Sans Fallback", "DroidSansFallbackFull.ttf", 400, false},
      {u"@times new roman", FW_BOLD, false, u"@Times New Roman", "LiberationSerif-Bold.ttf", 700, false},
      {u"@Symbol", FW_NORMAL, false, u"@Symbol", "DejaVuSans.ttf", 400, false},
      {u"@NoSuchFont", FW_NORMAL, false, u"@Arial", "LiberationSans-Regular.ttf", 400, false},
      {u"@", FW_NORMAL, false, u"@Arial", "LiberationSans-Regular.ttf", 400, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face.begin(), c.face.end()));
    const LogFont lf = MakeLogFont(c.face, -20, c.weight, c.italic);
    const Face face = FontMapper::Instance().Resolve(lf);
    EXPECT_EQ(Base(face.file), c.file);
    EXPECT_EQ(face.vertical, c.face.starts_with(u'@'));
    EXPECT_EQ(face.Family(), c.reported.substr(face.vertical ? 1 : 0));
    const Selected s(lf);
    EXPECT_EQ(GetTextFace(s.dc()), c.reported);
    EXPECT_EQ(s.Tm().tmWeight, c.tmWeight);
    EXPECT_EQ(s.Tm().tmItalic != 0, c.tmItalic);
  }
}

TEST(FontsFaces, ItalicAngleAndFaceNameLimit) {
  const Selected italic(MakeLogFont(u"Liberation Sans", -16, FW_NORMAL, true));
  EXPECT_EQ(italic.Otm().otmItalicAngle, -120);
  EXPECT_EQ(GetTextFace(italic.dc()), u"Liberation Sans");

  LogFont lf;
  lf.SetFaceName(u"A face name that is much longer than thirty-one units");
  EXPECT_EQ(lf.FaceName(), u"A face name that is much longer");
  EXPECT_EQ(lf.lfFaceName[31], u'\0');
}

TEST(FontsFaces, SimulatedBoldWidensEveryGlyphByOnePixel) {
  const auto dir = testsupport::MakeTempDir("regular-only");
  testsupport::WriteFile(dir / "Sans.ttf", testsupport::ReadFile(kLiberation + "LiberationSans-Regular.ttf"));
  const FontMapper mapper({dir.string()});
  const LogFont bold = MakeLogFont(u"Liberation Sans", -16, FW_BOLD);
  const Face face = mapper.Resolve(bold);
  EXPECT_TRUE(face.simulateBold);
  EXPECT_FALSE(face.simulateOblique);
  const Selected simulated(CreateFontForFace(bold, face));
  const Selected regular(MakeLogFont(u"Liberation Sans", -16));
  EXPECT_EQ(simulated.Width(u"Hello"), regular.Width(u"Hello") + 5);
  EXPECT_EQ(simulated.Tm().tmWeight, 700);
}

TEST(FontsFaces, SymbolFacesMapTheirByteCodes) {
  const Selected symbol(MakeLogFont(u"Symbol", -100));
  const Selected wingdings(MakeLogFont(u"Wingdings", -100));
  const Selected dejavu(MakeLogFont(u"DejaVu Sans", -100));
  EXPECT_EQ(symbol.Tm().tmCharSet, SYMBOL_CHARSET);
  EXPECT_EQ(GetTextFace(symbol.dc()), u"Symbol");
  // "a" is alpha in Symbol, also in its private-use form and as a byte.
  EXPECT_EQ(symbol.Width(u"a"), dejavu.Width(u"\u03B1"));
  EXPECT_EQ(symbol.Width(u"\uF061"), dejavu.Width(u"\u03B1"));
  Size bytes;
  ASSERT_TRUE(GetTextExtentPoint32A(symbol.dc(), "a", bytes));
  EXPECT_EQ(bytes.cx, dejavu.Width(u"\u03B1"));
  const Selected vertical(MakeLogFont(u"@Symbol", -100));
  EXPECT_EQ(vertical.Width(u"a"), dejavu.Width(u"\u03B1"));
  // 0x81 is a circled one in Wingdings.
  EXPECT_EQ(wingdings.Width(u"\u0081"), dejavu.Width(u"\u2460"));
  EXPECT_EQ(GetFontLanguageInfo(symbol.dc()), 0u);
}

// An unknown face asked for in the symbol character set is drawn with the
// symbol stand-in and its byte codes, not with Arial's letters; in any
// other set it stays Arial.
TEST(FontsFaces, UnknownSymbolSetFacesTakeTheSymbolStandIn) {
  LogFont lf = MakeLogFont(u"Equation Extras", -100);
  lf.lfCharSet = SYMBOL_CHARSET;
  const Selected unknown(lf);
  const Selected symbol(MakeLogFont(u"Symbol", -100));
  EXPECT_EQ(unknown.Tm().tmCharSet, SYMBOL_CHARSET);
  EXPECT_EQ(unknown.Width(u"a"), symbol.Width(u"a"));
  EXPECT_EQ(Base(FontMapper::Instance().Resolve(lf).file), "DejaVuSans.ttf");
  EXPECT_EQ(Base(FontMapper::Instance().Resolve(MakeLogFont(u"Equation Extras", -100)).file),
            "LiberationSans-Regular.ttf");
}

// --- font data ----------------------------------------------------------------------------

// Two fonts assembled into one collection file: directories first, then the
// tables of each font, offsets rewritten.
std::string MakeCollection(const std::vector<std::string>& fonts) {
  auto u16 = [](const std::string& d, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(d[at]) << 8 | static_cast<uint8_t>(d[at + 1]));
  };
  auto u32 = [&](const std::string& d, size_t at) { return u16(d, at) << 16 | u16(d, at + 2); };
  auto put32 = [](std::string& d, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = static_cast<char>(v >> (24 - 8 * i));
  };
  std::string out(12 + 4 * fonts.size(), '\0');
  out.replace(0, 4, "ttcf");
  put32(out, 4, 0x00010000);
  put32(out, 8, static_cast<uint32_t>(fonts.size()));
  std::vector<size_t> dirs;
  for (size_t i = 0; i < fonts.size(); ++i) {
    dirs.push_back(out.size());
    put32(out, 12 + 4 * i, static_cast<uint32_t>(out.size()));
    out += fonts[i].substr(0, 12 + 16 * u16(fonts[i], 4));
  }
  for (size_t i = 0; i < fonts.size(); ++i) {
    const std::string& f = fonts[i];
    for (uint32_t t = 0; t < u16(f, 4); ++t) {
      const size_t rec = 12 + 16 * t;
      while (out.size() % 4) out.push_back('\0');
      put32(out, dirs[i] + rec + 8, static_cast<uint32_t>(out.size()));
      out += f.substr(u32(f, rec + 8), u32(f, rec + 12));
    }
  }
  return out;
}

TEST(FontsData, WholeFileTablesAndCollections) {
  const std::string sans = testsupport::ReadFile(kLiberation + "LiberationSans-Regular.ttf");
  {
    const Selected arial(MakeLogFont(u"Arial", -16));
    const uint32_t size = GetFontData(arial.dc(), 0, 0, nullptr, 0);
    ASSERT_EQ(size, sans.size());
    std::string data(size, '\0');
    EXPECT_EQ(GetFontData(arial.dc(), 0, 0, data.data(), size), size);
    EXPECT_EQ(data, sans);
    EXPECT_EQ(GetFontData(arial.dc(), FontTableTag("ttcf"), 0, nullptr, 0), GDI_ERROR);
    EXPECT_EQ(GetFontData(arial.dc(), FontTableTag("zzzz"), 0, nullptr, 0), GDI_ERROR);
    EXPECT_EQ(GetFontData(arial.dc(), 0, size + 1, nullptr, 0), GDI_ERROR);
    // a table, read in part from an offset: "head" holds the units per em at byte 18
    char upm[2] = {};
    EXPECT_EQ(GetFontData(arial.dc(), FontTableTag("head"), 18, upm, 2), 2u);
    EXPECT_EQ((static_cast<uint8_t>(upm[0]) << 8) | static_cast<uint8_t>(upm[1]), 2048);
  }

  const std::string serif = testsupport::ReadFile(kLiberation + "LiberationSerif-Regular.ttf");
  const std::string collection = MakeCollection({sans, serif});
  const auto dir = testsupport::MakeTempDir("ttc");
  testsupport::WriteFile(dir / "pair.ttc", collection);
  const FontMapper mapper({dir.string()});
  const LogFont lf = MakeLogFont(u"Liberation Serif", -16);
  const Face face = mapper.Resolve(lf);
  EXPECT_EQ(face.index, 1);
  const Selected member(CreateFontForFace(lf, face));
  const uint32_t size = GetFontData(member.dc(), FontTableTag("ttcf"), 0, nullptr, 0);
  ASSERT_EQ(size, collection.size());
  std::string data(size, '\0');
  EXPECT_EQ(GetFontData(member.dc(), FontTableTag("ttcf"), 0, data.data(), size), size);
  EXPECT_EQ(data, collection);
  // the member's own tables, and its metrics, are those of the serif font
  const Selected serifFile(MakeLogFont(u"Liberation Serif", -16));
  const uint32_t hmtx = GetFontData(serifFile.dc(), FontTableTag("hmtx"), 0, nullptr, 0);
  EXPECT_EQ(GetFontData(member.dc(), FontTableTag("hmtx"), 0, nullptr, 0), hmtx);
  EXPECT_EQ(member.Width(u"Hello"), serifFile.Width(u"Hello"));
}

TEST(FontsData, CharsetInfoAndLanguageInfoComeFromTheFace) {
  const FileFont file(kLiberation + "LiberationSans-Regular.ttf");
  const Selected arial(MakeLogFont(u"Arial", -16));
  FontSignature sig;
  EXPECT_EQ(GetTextCharsetInfo(arial.dc(), &sig, 0), ANSI_CHARSET);
  EXPECT_EQ(sig.fsUsb[0], file.Os2().ulUnicodeRange1);
  EXPECT_EQ(sig.fsUsb[1], file.Os2().ulUnicodeRange2);
  EXPECT_EQ(sig.fsCsb[0], file.Os2().ulCodePageRange1);
  EXPECT_EQ(sig.fsUsb[0] & 1, 1u);  // Basic Latin

  const uint32_t rtl = GCP_REORDER | GCP_GLYPHSHAPE | GCP_DIACRITIC;
  EXPECT_EQ(GetFontLanguageInfo(arial.dc()) & rtl, rtl);  // covers Hebrew
  const Selected serif(MakeLogFont(u"DejaVu Serif", -16));
  EXPECT_EQ(GetFontLanguageInfo(serif.dc()) & rtl, 0u);
  const Selected sans(MakeLogFont(u"DejaVu Sans", -16));
  EXPECT_EQ(GetFontLanguageInfo(sans.dc()) & GCP_LIGATE, GCP_LIGATE);
}

// --- enumeration and the installed list ---------------------------------------------------

std::vector<int> EnumCharsets(std::u16string_view face, uint8_t charset = DEFAULT_CHARSET) {
  HDC dc = GetDC();
  LogFont lf;
  lf.lfCharSet = charset;
  lf.SetFaceName(face);
  std::vector<int> sets;
  EnumFontFamiliesExW(dc, lf, [&](const EnumLogFontExW& elf, const NewTextMetricExW& ntm, uint32_t type) {
    EXPECT_EQ(type, TRUETYPE_FONTTYPE);
    EXPECT_EQ(elf.elfLogFont.lfCharSet, ntm.ntmTm.tmCharSet);
    EXPECT_EQ(elf.elfLogFont.FaceName().size(), face.size());
    sets.push_back(elf.elfLogFont.lfCharSet);
    return 1;
  });
  ReleaseDC(dc);
  return sets;
}

// A face is symbol-only when enumeration reports exactly one set and it is 2.
bool SymbolOnly(std::u16string_view face) {
  const std::vector<int> sets = EnumCharsets(face);
  return sets.size() == 1 && sets[0] == SYMBOL_CHARSET;
}

TEST(FontsEnumeration, CharsetsFollowTheCodePageBits) {
  const std::vector<int> arial = EnumCharsets(u"Arial");
  for (int cs : {0, 161, 162, 204, 238}) EXPECT_NE(std::find(arial.begin(), arial.end(), cs), arial.end()) << cs;
  EXPECT_EQ(std::set<int>(arial.begin(), arial.end()).size(), arial.size());
  EXPECT_FALSE(SymbolOnly(u"Arial"));
  EXPECT_TRUE(SymbolOnly(u"Symbol"));
  EXPECT_TRUE(SymbolOnly(u"Webdings"));
  EXPECT_TRUE(EnumCharsets(u"NoSuchFont").empty());
  EXPECT_EQ(EnumCharsets(u"arial", RUSSIAN_CHARSET), std::vector<int>{RUSSIAN_CHARSET});
  EXPECT_TRUE(EnumCharsets(u"Arial", SHIFTJIS_CHARSET).empty());

  // A zero from the callback stops the enumeration and is returned.
  HDC dc = GetDC();
  int calls = 0;
  EXPECT_EQ(EnumFontFamiliesExW(dc, LogFont{}, [&](auto&, auto&, uint32_t) { return ++calls, 0; }), 0);
  EXPECT_EQ(calls, 1);
  ReleaseDC(dc);
}

TEST(FontsEnumeration, InstalledFamiliesAreAliasesPlusRealNamesSortedWithoutCase) {
  const std::vector<std::u16string> names = InstalledFamilies();
  auto has = [&](std::u16string_view n) { return std::find(names.begin(), names.end(), n) != names.end(); };
  for (auto n : {u"Arial", u"Times New Roman", u"Courier New", u"Tahoma", u"Liberation Sans", u"DejaVu Sans Mono",
                 u"Droid Sans Fallback"})
    EXPECT_TRUE(has(n)) << std::string(std::u16string_view(n).begin(), std::u16string_view(n).end());
  EXPECT_FALSE(has(u"DejaVu Sans Condensed"));  // not in the pinned set
  auto lower = [](std::u16string s) {
    for (auto& c : s) c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    return s;
  };
  // Sorted, but the broad-coverage alias is kept for last.
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.back(), u"Arial Unicode MS");
  EXPECT_EQ(std::count(names.begin(), names.end(), u"Arial Unicode MS"), 1);
  for (size_t i = 1; i + 1 < names.size(); ++i) EXPECT_LT(lower(names[i - 1]), lower(names[i]));
  for (const auto& n : names) EXPECT_NE(n.front(), u'@');
}

TEST(FontsEnumeration, OnlyFacesWithTrueTypeOutlinesAreOffered) {
  // Every face of the whole machine, not just the pinned set: CFF and Type 1
  // families (URW base 35 on Debian) could be shaped but not embedded as
  // TrueType font files, so none may be listed or resolved to.
  const FontMapper system(FontMapper::DefaultSources(false));
  for (const std::u16string& name : system.InstalledFamilies()) {
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    const Face face = system.Resolve(MakeLogFont(name, -16));
    EXPECT_FALSE(LoadFace(face.file, face.index).Table(TagBE("glyf")).empty()) << face.file;
  }
  EXPECT_EQ(system.InstalledFamilies().back(), u"Arial Unicode MS");

  // The same with a folder holding one face of each kind.
  const std::string cff = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
  const std::string type1 = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
  if (!std::filesystem::exists(cff)) GTEST_SKIP() << "no URW base 35 fonts on this machine";
  const auto dir = testsupport::MakeTempDir("outlines");
  testsupport::WriteFile(dir / "cff.otf", testsupport::ReadFile(cff));
  if (std::filesystem::exists(type1)) testsupport::WriteFile(dir / "type1.t1", testsupport::ReadFile(type1));
  testsupport::WriteFile(dir / "sans.ttf", testsupport::ReadFile(kLiberation + "LiberationSans-Regular.ttf"));
  const FontMapper mixed({dir.string()});
  const std::vector<std::u16string> names = mixed.InstalledFamilies();
  EXPECT_EQ(std::find(names.begin(), names.end(), u"Nimbus Sans"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), u"Liberation Sans"), names.end());
  const Face nimbus = mixed.Resolve(MakeLogFont(u"Nimbus Sans", -16));
  EXPECT_EQ(Base(nimbus.file), "sans.ttf");
  EXPECT_EQ(nimbus.name, u"Arial");
}

// --- scanning -----------------------------------------------------------------------------

TEST(FontsScan, DamagedFilesAreSkippedWithAWarning) {
  const auto dir = testsupport::MakeTempDir("damaged");
  const std::string sans = testsupport::ReadFile(kLiberation + "LiberationSans-Regular.ttf");
  testsupport::WriteFile(dir / "garbage.ttf", std::string(4096, '\x5A'));
  testsupport::WriteFile(dir / "truncated.ttf", sans.substr(0, 600));
  testsupport::WriteFile(dir / "empty.ttf", "");
  testsupport::WriteFile(dir / "good.ttf", sans);
  const FontMapper mapper({dir.string()});
  ASSERT_EQ(mapper.Warnings().size(), 3u);
  for (const char* name : {"garbage.ttf", "truncated.ttf", "empty.ttf"}) {
    EXPECT_TRUE(std::any_of(mapper.Warnings().begin(), mapper.Warnings().end(),
                            [&](const std::string& w) { return w.find(name) != std::string::npos; }))
        << name;
  }
  const Face face = mapper.Resolve(MakeLogFont(u"Arial", -16));
  EXPECT_EQ(Base(face.file), "good.ttf");

  const FontMapper none({(dir / "missing").string()});
  EXPECT_THROW(none.Resolve(MakeLogFont(u"Arial", -16)), FontError);
}

TEST(FontsScan, FacesWithoutTheMetricTablesAreSkippedWithTheReason) {
  // Files fontconfig still lists: a table is taken out of the directory by
  // renaming its tag, or a field the metrics divide by is zeroed.
  const std::string sans = testsupport::ReadFile(kLiberation + "LiberationSans-Regular.ttf");
  const size_t tables = static_cast<uint8_t>(sans[4]) << 8 | static_cast<uint8_t>(sans[5]);
  auto record = [&](std::string_view tag) {
    for (size_t i = 0; i < tables; ++i)
      if (sans.compare(12 + 16 * i, 4, tag) == 0) return 12 + 16 * i;
    ADD_FAILURE() << tag;
    return size_t{0};
  };
  auto renamed = [&](std::string_view tag) {
    std::string f = sans;
    f[record(tag)] = 'x';
    return f;
  };
  std::string noGlyphs = sans;  // maxp numGlyphs = 0
  {
    const size_t rec = record("maxp");
    const size_t at = (static_cast<uint8_t>(sans[rec + 8]) << 24 | static_cast<uint8_t>(sans[rec + 9]) << 16 |
                       static_cast<uint8_t>(sans[rec + 10]) << 8 | static_cast<uint8_t>(sans[rec + 11])) + 4;
    noGlyphs[at] = noGlyphs[at + 1] = '\0';
  }
  const struct {
    const char* file;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"nopost.ttf", renamed("post"), "no post table"},
      {"noos2.ttf", renamed("OS/2"), "no OS/2 table"},
      {"noglyf.ttf", renamed("glyf"), "no TrueType outlines"},
      {"noglyphs.ttf", noGlyphs, "bad head or maxp table"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto dir = testsupport::MakeTempDir("tables");
    testsupport::WriteFile(dir / c.file, c.bytes);
    testsupport::WriteFile(dir / "good.ttf", sans);
    const FontMapper mapper({dir.string()});
    ASSERT_EQ(mapper.Warnings().size(), 1u);
    EXPECT_NE(mapper.Warnings()[0].find(c.file), std::string::npos) << mapper.Warnings()[0];
    EXPECT_NE(mapper.Warnings()[0].find(c.reason), std::string::npos) << mapper.Warnings()[0];
    EXPECT_EQ(Base(mapper.Resolve(MakeLogFont(u"Arial", -16)).file), "good.ttf");
  }
}

// --- the context and its objects ----------------------------------------------------------

TEST(FontsContext, ReferenceScreenCapsAndMapMode) {
  HDC dc = GetDC();
  const std::pair<int, int> caps[] = {{LOGPIXELSX, 96}, {LOGPIXELSY, 96},     {HORZRES, 1920},
                                      {VERTRES, 1440},  {DESKTOPVERTRES, 1440}, {HORZSIZE, 508},
                                      {VERTSIZE, 381},  {BITSPIXEL, 32},      {PLANES, 1}};
  for (auto [index, value] : caps) EXPECT_EQ(GetDeviceCaps(dc, index), value) << index;
  EXPECT_EQ(SetMapMode(dc, 8), 0);  // anisotropic is not served by the screen context
  EXPECT_EQ(GetMapMode(dc), MM_TEXT);
  EXPECT_EQ(SetMapMode(dc, MM_TEXT), MM_TEXT);
  EXPECT_FALSE(GetTextFace(dc).empty());  // a fresh context measures with the system font
  EXPECT_TRUE(ReleaseDC(dc));
}

TEST(FontsContext, DeletingASelectedFontWaitsUntilItIsDeselected) {
  HDC dc = GetDC();
  HFONT font = CreateFontIndirect(MakeLogFont(u"Courier New", -13));
  HGDIOBJ old = SelectObject(dc, font);
  ASSERT_NE(old, nullptr);
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_EQ(GetTextFace(dc), u"Courier New");  // still measurable
  LogFont lf;
  EXPECT_TRUE(GetObjectW(font, lf));
  EXPECT_EQ(SelectObject(dc, old), font);
  EXPECT_FALSE(GetObjectW(font, lf));  // freed now
  EXPECT_TRUE(DeleteObject(GetStockObject(SYSTEM_FONT)));  // stock objects stay
  EXPECT_NE(SelectObject(dc, GetStockObject(SYSTEM_FONT)), nullptr);
  EXPECT_TRUE(ReleaseDC(dc));

  // A released context is a dead handle.
  Size size;
  EXPECT_FALSE(ReleaseDC(dc));
  EXPECT_FALSE(GetTextExtentPoint32W(dc, u"x", size));
  EXPECT_EQ(GetFontData(dc, 0, 0, nullptr, 0), GDI_ERROR);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 0);
}

TEST(FontsContext, FrameworkFontSizeAndItsLogicalFont) {
  struct Case {
    int32_t height;
    int32_t size;
  };
  for (const Case c : {Case{-16, 12}, Case{-11, 8}, Case{-13, 10}, Case{-1600, 1200}, Case{20, -15}}) {
    graphics::Font font;
    font.SetHeight(c.height);
    EXPECT_EQ(font.Size(), c.size) << c.height;
  }
  graphics::Font font;
  EXPECT_EQ(font.Charset(), 1);
  font.SetSize(8);
  EXPECT_EQ(font.Height(), -11);
  font.SetName(u"Times New Roman");
  font.SetStyle(graphics::FontStyle::fsBold | graphics::FontStyle::fsStrikeOut);
  font.SetCharset(RUSSIAN_CHARSET);
  font.SetPitch(graphics::FontPitch::fpFixed);
  font.SetOrientation(900);
  const LogFont lf = LogFontFromFont(font);
  EXPECT_EQ(lf.lfHeight, -11);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfItalic, 0);
  EXPECT_EQ(lf.lfStrikeOut, 1);
  EXPECT_EQ(lf.lfCharSet, RUSSIAN_CHARSET);
  EXPECT_EQ(lf.lfPitchAndFamily, FIXED_PITCH);
  EXPECT_EQ(lf.lfEscapement, 900);
  EXPECT_EQ(lf.FaceName(), u"Times New Roman");
}

}  // namespace
}  // namespace gdi
