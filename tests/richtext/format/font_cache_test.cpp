// The per-style font cache: entries, invalid style numbers, script offsets,
// how often fonts are selected, and values read on a reference canvas.
#include <gtest/gtest.h>

#include <memory>

#include "richtext/format/font_cache.h"
#include "richtext/format/graphic_interface.h"
#include "tests/richtext/format/formatted_root.h"

namespace richtext {
namespace {

using test::FormattedRoot;

TEST(FontCache, EntriesAndTheSharedInvalidEntry) {
  FormattedRoot doc;
  TRVStyle& s = doc.Sheet();
  while (s.TextStyles().Count() > 3) s.DeleteTextStyle(s.TextStyles().Count() - 1);
  for (bool fast : {true, false}) {
    std::unique_ptr<TRVFontInfoCache> c;
    if (fast) c = std::make_unique<TRVFontInfoCacheFast>(&doc, &s, &doc.Canvas(), &doc.Canvas(), false);
    else c = std::make_unique<TRVFontInfoCacheLowResource>(&doc, &s, &doc.Canvas(), &doc.Canvas(), false);
    TRVFontInfoCacheItem* a = c->GetItems(0);
    gdi::TextMetricW tm{};
    ASSERT_TRUE(gdi::GetTextMetricsW(a->Canvas->FontHandle(), tm));
    EXPECT_EQ(a->TextMetric.tmHeight, tm.tmHeight) << fast;
    EXPECT_EQ(tm.tmHeight, 15);  // Arial 10 at 96 dpi
    EXPECT_GT(a->EmptyLineHeight, 0);
    EXPECT_GT(a->HyphenWidth, 0);
    EXPECT_EQ(a->AverageCharWidth, doc.Sheet().GraphicInterface().TextSize(*a->Canvas, u"X", 1, true, false).cx);
    EXPECT_EQ(a->VerticalOffset, 0);
    EXPECT_EQ(c->GetItems(3), c->GetItems(-1)) << fast;
    EXPECT_NE(c->GetItems(3), c->GetItems(2));
  }
}

TEST(FontCache, FastCacheSelectsEachFontOnceTheOtherAtEveryRequest) {
  FormattedRoot doc;
  TRVStyle& s = doc.Sheet();
  s.TextStyles()[2].SetSize(14);  // a font of its own
  // Style 1 in another colour only.
  const int blue = s.AddTextStyle();
  s.TextStyles()[blue].Assign(s.TextStyles()[1]);
  s.TextStyles()[blue].Color = 0xFF0000;
  TRVFontInfoCacheFast fast(&doc, &s, &doc.Canvas(), &doc.Canvas(), false);
  TRVFontInfoCacheLowResource low(&doc, &s, &doc.Canvas(), &doc.Canvas(), false);
  for (int st : {1, 1, 2}) {
    fast.GetItems(st);
    low.GetItems(st);
  }
  EXPECT_EQ(fast.FontSelections, 2);
  EXPECT_EQ(low.FontSelections, 3);
  // The fast cache measures on a context of its own per font.
  EXPECT_NE(fast.GetItems(1)->Canvas, fast.GetItems(2)->Canvas);
  EXPECT_EQ(low.GetItems(1)->Canvas, &doc.Canvas());
  // A style that differs only in colour measures on its twin's context,
  // with its values, and selects no font.
  const TRVFontInfoCacheItem* one = fast.GetItems(1);
  const TRVFontInfoCacheItem* twin = fast.GetItems(blue);
  EXPECT_EQ(twin->Canvas, one->Canvas);
  EXPECT_EQ(twin->TextMetric.tmHeight, one->TextMetric.tmHeight);
  EXPECT_EQ(twin->AverageCharWidth, one->AverageCharWidth);
  EXPECT_EQ(twin->FontInfo, &s.TextStyles()[blue]);
  EXPECT_EQ(fast.FontSelections, 2);
}

TEST(FontCache, SuperscriptIsRaisedAndSmaller) {
  FormattedRoot doc;
  TRVStyle& s = doc.Sheet();
  const int sup = s.AddTextStyle(), sub = s.AddTextStyle();
  s.TextStyles()[sup].FontName = s.TextStyles()[sub].FontName = u"Arial";
  s.TextStyles()[sup].SubSuperScriptType = rvsssSuperScript;
  s.TextStyles()[sub].SubSuperScriptType = rvsssSubscript;
  TRVFontInfoCacheFast c(&doc, &s, &doc.Canvas(), &doc.Canvas(), false);
  const int full = c.GetItems(0)->TextMetric.tmHeight;
  const TRVFontInfoCacheItem* up = c.GetItems(sup);
  EXPECT_GT(up->VerticalOffset, 0);
  EXPECT_GT(up->ExtraFontInfo, 0);
  EXPECT_LT(up->ExtraFontInfo, full);
  EXPECT_LE(up->VerticalOffset + up->ExtraFontInfo, c.GetItems(0)->TextMetric.tmAscent);
  EXPECT_LT(c.GetItems(sub)->VerticalOffset, 0);
}

TEST(FontCache, ReferenceCanvasValuesAreScaledDown) {
  FormattedRoot doc;
  TRVStyle& s = doc.Sheet();
  std::unique_ptr<gdi::Canvas> ref = s.GraphicInterface().CreateCompatibleCanvas(doc.Canvas());
  TRVFontInfoCacheFast scaled(&doc, &s, ref.get(), &doc.Canvas(), false);
  TRVFontInfoCacheFast plain(&doc, &s, &doc.Canvas(), &doc.Canvas(), false);
  EXPECT_TRUE(scaled.ScaledCanvas());
  const TRVFontInfoCacheItem* a = scaled.GetItems(0);
  const TRVFontInfoCacheItem* b = plain.GetItems(0);
  EXPECT_NEAR(a->TextMetric.tmAscent, b->TextMetric.tmAscent, 1);
  EXPECT_NEAR(a->TextMetric.tmHeight, b->TextMetric.tmHeight, 1);
  EXPECT_EQ(a->TextMetric.tmDescent, a->EmptyLineHeight - a->TextMetric.tmAscent);
  // Measured on the reference canvas, in its own units.
  EXPECT_GT(a->HyphenWidthFC, 50 * b->HyphenWidth);
}

}  // namespace
}  // namespace richtext
