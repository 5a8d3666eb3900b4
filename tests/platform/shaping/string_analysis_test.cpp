// Whole-string analysis and character placement on the reference screen,
// checked against gdi's measurements of the same text.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/rtl/unicode.h"
#include "platform/shaping/string_analysis.h"

namespace shaping {
namespace {

// A screen context with a font selected; both freed at the end of the scope.
class Screen {
 public:
  explicit Screen(std::u16string_view face, int32_t height = -16) : dc_(gdi::GetDC()) {
    gdi::LogFont lf;
    lf.lfHeight = height;
    lf.lfWeight = gdi::FW_NORMAL;
    lf.lfCharSet = gdi::DEFAULT_CHARSET;
    lf.SetFaceName(face);
    font_ = gdi::CreateFontIndirect(lf);
    old_ = gdi::SelectObject(dc_, font_);
  }
  ~Screen() {
    gdi::SelectObject(dc_, old_);
    gdi::DeleteObject(font_);
    gdi::ReleaseDC(dc_);
  }
  gdi::HDC dc() const { return dc_; }
  int Width(std::u16string_view text) const {
    gdi::Size s;
    EXPECT_TRUE(gdi::GetTextExtentPoint32W(dc_, text, s));
    return s.cx;
  }

 private:
  gdi::HDC dc_;
  gdi::HFONT font_, old_;
};

constexpr uint32_t kFlags = SSA_GLYPHS | SSA_FALLBACK;

TEST(StringAnalysis, ClippedLatinAgreesWithGdi) {
  Screen screen(u"Arial");
  const std::u16string text = u"Hello world";
  int fit = 0;
  std::vector<int> edges(text.size());
  gdi::Size size;
  ASSERT_TRUE(gdi::GetTextExtentExPointW(screen.dc(), text, 40, &fit, edges.data(), size));
  ASSERT_GT(fit, 0);
  ASSERT_LT(fit, static_cast<int>(text.size()));

  const auto clipped = StringAnalysis::Analyse(screen.dc(), text, kFlags | SSA_CLIP, 40);
  ASSERT_TRUE(clipped);
  EXPECT_EQ(clipped->OutChars(), fit);
  EXPECT_EQ(clipped->Size().cx, screen.Width(text.substr(0, fit)));
  EXPECT_EQ(clipped->CPtoX(fit - 1, true), clipped->Size().cx);

  const auto whole = StringAnalysis::Analyse(screen.dc(), text, kFlags);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->OutChars(), static_cast<int>(text.size()));
  EXPECT_EQ(whole->Size().cx, size.cx);
  gdi::TextMetricW tm;
  ASSERT_TRUE(gdi::GetTextMetricsW(screen.dc(), tm));
  EXPECT_EQ(whole->Size().cy, tm.tmHeight);
  const std::vector<int> widths = whole->LogicalWidths();
  for (size_t i = 0; i < text.size(); ++i) {
    EXPECT_EQ(widths[i], edges[i] - (i ? edges[i - 1] : 0)) << i;
    EXPECT_EQ(whole->CPtoX(static_cast<int>(i), false), i ? edges[i - 1] : 0);
    EXPECT_EQ(whole->CPtoX(static_cast<int>(i), true), edges[i]);
    const HitTest hit = whole->XtoCP(i ? edges[i - 1] : 0);
    EXPECT_EQ(hit.cp, static_cast<int>(i));
    EXPECT_EQ(hit.trailing, 0);
  }
  EXPECT_EQ(whole->XtoCP(edges[0] - 1).trailing, 1);
  EXPECT_EQ(whole->XtoCP(-5).cp, -1);
  EXPECT_EQ(whole->XtoCP(size.cx).cp, static_cast<int>(text.size()));
  std::vector<int> identity(text.size());
  std::iota(identity.begin(), identity.end(), 0);
  EXPECT_EQ(whole->Order(), identity);

  // Nothing fits: no characters kept.
  const auto none = StringAnalysis::Analyse(screen.dc(), text, kFlags | SSA_CLIP, 0);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->OutChars(), 0);
  EXPECT_EQ(none->Size().cx, 0);
}

TEST(StringAnalysis, RightToLeftEdgesAndOrder) {
  Screen screen(u"Arial");  // Liberation Sans has Hebrew
  const std::u16string text = u"שלום";
  const auto a = StringAnalysis::Analyse(screen.dc(), text, kFlags | SSA_RTL);
  ASSERT_TRUE(a);
  const int cx = a->Size().cx;
  EXPECT_EQ(cx, screen.Width(text));
  EXPECT_EQ(a->CPtoX(0, false), cx) << "the first character reads from the right";
  EXPECT_EQ(a->CPtoX(3, true), 0);
  EXPECT_EQ(a->Order(), (std::vector<int>{3, 2, 1, 0}));
  EXPECT_EQ(a->XtoCP(1).cp, 3);
  EXPECT_EQ(a->XtoCP(1).trailing, 1);
  EXPECT_EQ(a->XtoCP(cx + 3).cp, -1);
}

TEST(StringAnalysis, ClustersFallbackAndImposedWidths) {
  {
    // One ligature glyph for two characters: its width is shared in whole
    // pixels, and the edge between them lies inside it.
    Screen screen(u"DejaVu Sans", -17);
    const auto a = StringAnalysis::Analyse(screen.dc(), u"fi", kFlags);
    ASSERT_TRUE(a);
    const auto w = a->LogicalWidths();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0] + w[1], a->Size().cx);
    EXPECT_LE(std::abs(w[0] - w[1]), 1);
    EXPECT_EQ(a->CPtoX(0, true), w[0]);
    EXPECT_EQ(a->Order(), (std::vector<int>{0, 0}));

    const int imposed[] = {10, 20};
    const auto b = StringAnalysis::Analyse(screen.dc(), u"fi", kFlags, -1, imposed);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Size().cx, 30);
    EXPECT_EQ(b->LogicalWidths(), (std::vector<int>{10, 20}));
    const int negative[] = {10, -1};
    EXPECT_FALSE(StringAnalysis::Analyse(screen.dc(), u"fi", kFlags, -1, negative));
  }
  {
    // Arabic in a face without it: with fallback the linked face shapes
    // it, so it measures as in that face; without, the missing glyphs stay.
    const std::u16string arabic = u"سلام";
    int linkedWidth = 0;
    {
      Screen linked(u"Arial Unicode MS");
      const auto a = StringAnalysis::Analyse(linked.dc(), arabic, SSA_GLYPHS);
      ASSERT_TRUE(a);
      linkedWidth = a->Size().cx;
    }
    Screen screen(u"Arial");
    const auto with = StringAnalysis::Analyse(screen.dc(), arabic, SSA_GLYPHS | SSA_FALLBACK);
    const auto without = StringAnalysis::Analyse(screen.dc(), arabic, SSA_GLYPHS);
    ASSERT_TRUE(with && without);
    EXPECT_EQ(with->Size().cx, linkedWidth);
    EXPECT_NE(without->Size().cx, linkedWidth);
  }
  Screen screen(u"Arial");
  EXPECT_FALSE(StringAnalysis::Analyse(screen.dc(), u"", kFlags));
  EXPECT_FALSE(StringAnalysis::Analyse(nullptr, u"abc", kFlags));
  // A run too long for the cluster map fails instead of wrapping around.
  EXPECT_FALSE(StringAnalysis::Analyse(screen.dc(), std::u16string(70000, u'a'), kFlags));
}

TEST(StringAnalysis, OutDrawsGlyphIndicesOnlyOnRasterContexts) {
  Screen screen(u"Arial");
  const auto a = StringAnalysis::Analyse(screen.dc(), u"abc", kFlags);
  ASSERT_TRUE(a);
  gdi::HDC meta = gdi::CreateEnhMetaFileW(nullptr, nullptr, u"");
  ASSERT_NE(meta, nullptr);
  EXPECT_FALSE(a->Out(meta, 0, 0, false)) << "metafiles carry characters, never glyph indices";
  gdi::CloseEnhMetaFile(meta);
  EXPECT_FALSE(a->Out(nullptr, 0, 0, false));

  // A run drawn in a linked face leaves the context's own font selected.
  const gdi::HFONT own = gdi::GetCurrentFont(screen.dc());
  const auto linked = StringAnalysis::Analyse(screen.dc(), u"ab سلام", kFlags);
  ASSERT_TRUE(linked);
  EXPECT_TRUE(linked->Out(screen.dc(), 5, 5, true));
  EXPECT_EQ(gdi::GetCurrentFont(screen.dc()), own);
}

TEST(CharacterPlacement, OrderClassesAndGlyphs) {
  Screen screen(u"Arial");
  const std::u16string text = u"abc שלום";
  gdi::TextMetricW tm;
  ASSERT_TRUE(gdi::GetTextMetricsW(screen.dc(), tm));
  std::vector<uint16_t> cmap(text.size());
  ASSERT_EQ(gdi::GetGlyphIndicesW(screen.dc(), text, cmap.data(), 0), text.size());

  const uint32_t flags = gdi::GCP_REORDER | gdi::GCP_GLYPHSHAPE | gdi::GCP_DIACRITIC | gdi::GCP_LIGATE;
  GcpResults r;
  const uint32_t packed = GetCharacterPlacementW(screen.dc(), text, r, flags);
  EXPECT_EQ(packed >> 16, static_cast<uint32_t>(tm.tmHeight));
  EXPECT_EQ(packed & 0xFFFF, static_cast<uint32_t>(screen.Width(text)));
  EXPECT_EQ(r.order, (std::vector<uint32_t>{0, 1, 2, 3, 7, 6, 5, 4}));
  EXPECT_EQ(r.classes, (std::vector<uint8_t>{1, 1, 1, 3, 2, 2, 2, 2}));
  ASSERT_EQ(r.glyphs.size(), text.size());
  EXPECT_EQ(r.glyphs[4], cmap[7]);
  EXPECT_EQ(std::accumulate(r.dx.begin(), r.dx.end(), 0), static_cast<int>(packed & 0xFFFF));

  // A right-to-left paragraph puts the Hebrew word first, the Latin run keeps its order.
  gdi::SetTextAlign(screen.dc(), gdi::TA_RTLREADING);
  ASSERT_NE(GetCharacterPlacementW(screen.dc(), text, r, flags), 0u);
  EXPECT_EQ(r.order, (std::vector<uint32_t>{5, 6, 7, 4, 3, 2, 1, 0}));
  gdi::SetTextAlign(screen.dc(), gdi::TA_LEFT);

  // Without reordering the logical order stands; with input classes the
  // caller's directions replace the characters' own.
  ASSERT_NE(GetCharacterPlacementW(screen.dc(), text, r, gdi::GCP_GLYPHSHAPE), 0u);
  EXPECT_EQ(r.order, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  r.classes.assign(text.size(), GCPCLASS_LATIN);
  ASSERT_NE(GetCharacterPlacementW(screen.dc(), text, r, static_cast<uint32_t>(gdi::GCP_REORDER) | static_cast<uint32_t>(GCP_CLASSIN)), 0u);
  EXPECT_EQ(r.order, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));

  EXPECT_EQ(GetCharacterPlacementW(nullptr, text, r, flags), 0u);
}

TEST(CharacterPlacement, LigaturesOnlyWhenAsked) {
  Screen screen(u"DejaVu Sans");
  GcpResults r;
  ASSERT_NE(GetCharacterPlacementW(screen.dc(), u"fi", r, gdi::GCP_LIGATE | gdi::GCP_GLYPHSHAPE), 0u);
  EXPECT_EQ(r.glyphs.size(), 1u);
  EXPECT_EQ(r.order, (std::vector<uint32_t>{0, 0}));
  ASSERT_NE(GetCharacterPlacementW(screen.dc(), u"fi", r, gdi::GCP_GLYPHSHAPE), 0u);
  EXPECT_EQ(r.glyphs.size(), 2u);
  EXPECT_EQ(r.order, (std::vector<uint32_t>{0, 1}));
}

}  // namespace
}  // namespace shaping
