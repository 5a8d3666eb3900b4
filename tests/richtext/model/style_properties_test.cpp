// Property bookkeeping of text and paragraph styles: searches for a style
// that differs in named properties, copying selected properties, the
// modified-property lists, rectangles, and the style-template holders.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "richtext/model/engine_error.h"
#include "richtext/model/list_styles.h"
#include "richtext/model/rv_style.h"

using namespace richtext;
using graphics::FontStyle;

namespace {

// Style 0 of a fresh sheet and copies of it that each differ in one way.
struct Variants {
  std::unique_ptr<TRVStyle> sheet = std::make_unique<TRVStyle>();
  int size12, red, times, latin2, boldItalic, odd25;
  Variants() {
    TFontInfos& t = sheet->TextStyles();
    auto copy = [&](auto change) {
      TFontInfo& f = t.Add();
      f.Assign(t[0]);
      change(f);
      return t.Count() - 1;
    };
    size12 = copy([](TFontInfo& f) { f.SetSize(12); });
    red = copy([](TFontInfo& f) { f.Color = clRed; });
    times = copy([](TFontInfo& f) { f.FontName = u"Times New Roman"; });
    latin2 = copy([](TFontInfo& f) {
      f.Charset = 238;
      f.Unicode = false;
    });
    boldItalic = copy([](TFontInfo& f) { f.Style = FontStyle::fsBold | FontStyle::fsItalic; });
    odd25 = copy([](TFontInfo& f) { f.SizeDouble = 25; });
  }
};

}  // namespace

TEST(TextStyleSearches, FindStyleWithNamedProperties) {
  Variants v;
  const TFontInfos& t = v.sheet->TextStyles();
  graphics::Font arial12;
  arial12.SetName(u"Arial");
  arial12.SetSize(12);
  arial12.SetColor(static_cast<graphics::Color>(clWindowText));
  arial12.SetCharset(1);
  graphics::Font boldArial10 = arial12;
  boldArial10.SetSize(10);
  boldArial10.SetStyle(FontStyle::fsBold);
  struct Case { const char* what; int got, want; };
  const Case cases[] = {
      {"size the base has", t.FindStyleWithFontSize(0, 10), 0},
      {"size of another style", t.FindStyleWithFontSize(0, 12), v.size12},
      {"an odd half-point size is not 12", t.FindStyleWithFontSize(v.odd25, 12), v.size12},
      {"no such size", t.FindStyleWithFontSize(0, 14), -1},
      {"size, but the heading is bold and blue", t.FindStyleWithFontSize(1, 12), -1},
      {"colour", t.FindStyleWithColor(0, clRed, clNone), v.red},
      {"name, exact", t.FindStyleWithFontName(0, u"Times New Roman"), v.times},
      {"name in another case is another name", t.FindStyleWithFontName(0, u"times new roman"), -1},
      {"charset also wants a non-Unicode style", t.FindStyleWithCharset(0, 238), v.latin2},
      {"bold and italic", t.FindStyleWithFontStyle(0, FontStyle::fsBold | FontStyle::fsItalic,
                                                   FontStyle::fsBold | FontStyle::fsItalic), v.boldItalic},
      {"bold alone: italic outside the mask must match",
       t.FindStyleWithFontStyle(0, FontStyle::fsBold, FontStyle::fsBold), -1},
      {"font", t.FindStyleWithFont(0, arial12), v.size12},
      {"font of the heading's look but not its colour", t.FindStyleWithFont(0, boldArial10), -1},
      {"base out of range", t.FindStyleWithFontSize(99, 12), -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(TextStyleProperties, SelectedAndModifiedProperties) {
  TFontInfo src;
  src.FontName = u"Courier New";
  src.SizeDouble = 30;
  src.Style = FontStyle::fsBold | FontStyle::fsUnderline;
  src.Color = clRed;
  src.Jump = true;
  src.Unicode = false;
  src.Options = rvteoDocXCode | rvteoDocXInRunCode | rvteoHidden;
  TFontInfo dst;
  dst.AssignSelectedProperties(src, FontProp(rvfiFontName) | FontProp(rvfiBold) | FontProp(rvfiColor) |
                                        FontProp(rvfiJump) | FontProp(rvfiUnicode) | FontProp(rvfiDocXCode));
  EXPECT_EQ(dst.FontName, u"Courier New");
  EXPECT_TRUE(dst.Style.Has(FontStyle::fsBold));
  EXPECT_FALSE(dst.Style.Has(FontStyle::fsUnderline));  // not named
  EXPECT_EQ(dst.Color, clRed);
  EXPECT_EQ(dst.SizeDouble, 20);
  EXPECT_FALSE(dst.Jump);      // jump and the unicode flag are never copied here
  EXPECT_TRUE(dst.Unicode);
  EXPECT_EQ(dst.Options, rvteoDocXCode | rvteoDocXInRunCode);  // both Office flags, not hidden

  TFontInfo mod;
  mod.FontName = u"ARIAL";  // the default face in another case is no change
  mod.SizeDouble = 24;
  mod.Jump = true;
  mod.Unicode = false;
  mod.HoverColor = clBlue;
  EXPECT_EQ(mod.CalculateModifiedProperties2(RVAllFontInfoProperties),
            FontProp(rvfiSize) | FontProp(rvfiJump) | FontProp(rvfiHoverColor));
  EXPECT_EQ(mod.CalculateModifiedProperties2(FontProp(rvfiSize) | FontProp(rvfiFontName)), FontProp(rvfiSize));
  EXPECT_EQ(mod.CalculateModifiedProperties(src, FontProp(rvfiFontName) | FontProp(rvfiColor) | FontProp(rvfiItalic)),
            FontProp(rvfiFontName) | FontProp(rvfiColor));
  mod.ModifiedProperties = FontProp(rvfiCharScale);
  mod.IncludeModifiedProperties2(FontProp(rvfiSize));
  EXPECT_EQ(mod.ModifiedProperties, FontProp(rvfiCharScale) | FontProp(rvfiSize));

  mod.ResetMainProperties();
  EXPECT_EQ(mod.SizeDouble, 20);
  EXPECT_EQ(mod.HoverColor, clBlue);  // hover properties have their own reset
  mod.ResetHoverProperties();
  EXPECT_EQ(mod.HoverColor, clNone);
}

TEST(TextStyleProperties, AssignFromAndToAFont) {
  graphics::Font font;
  font.SetName(u"Times New Roman");
  font.SetSize(14);
  font.SetColor(static_cast<graphics::Color>(clNavy));
  font.SetStyle(FontStyle::fsItalic);
  font.SetCharset(204);
  TFontInfo f;
  f.Assign(font);
  EXPECT_EQ(f.FontName, u"Times New Roman");
  EXPECT_EQ(f.SizeDouble, 28);
  EXPECT_EQ(f.Color, clNavy);
  EXPECT_TRUE(f.Style.Has(FontStyle::fsItalic));
  EXPECT_EQ(f.Charset, 204);
  graphics::Font back;
  f.AssignTo(back);
  EXPECT_EQ(back.Name(), font.Name());
  EXPECT_EQ(back.Size(), 14);
  EXPECT_EQ(back.Style(), font.Style());
  EXPECT_EQ(back.Charset(), 204);
}

TEST(ParaStyleProperties, SelectedAndModifiedProperties) {
  TParaInfo src;
  src.LeftIndent = 30;
  src.LineSpacing = 12;
  src.LineSpacingType = rvlsLineHeightExact;
  src.NextParaNo = 4;
  src.DefStyleNo = 2;
  src.Background.Color = clRed;
  src.Background.BorderOffsets.SetAll(5);
  src.Border.Style = rvbDouble;
  src.Border.VisibleBorders.SetAll(false);
  src.Options = 1 << rvpaoKeepWithNext;
  src.Tabs.Add(100);
  TParaInfo dst;
  dst.AssignSelectedProperties(src, ParaProp(rvpiLineSpacing) | ParaProp(rvpiNextParaNo) |
                                        ParaProp(rvpiDefStyleNo) | ParaProp(rvpiBackground_Color) |
                                        ParaProp(rvpiBackground_BO_Top) | ParaProp(rvpiBorder_Vis_Left) |
                                        ParaProp(rvpiKeepWithNext) | ParaProp(rvpiTabs));
  EXPECT_EQ(dst.LineSpacing, 12);
  EXPECT_EQ(dst.LineSpacingType, rvlsLineHeightExact);  // travels with the spacing
  EXPECT_EQ(dst.NextParaNo, -1);                        // never copied
  EXPECT_EQ(dst.DefStyleNo, -1);
  EXPECT_EQ(dst.LeftIndent, 0);
  EXPECT_EQ(dst.Background.Color, clRed);
  EXPECT_EQ(dst.Background.BorderOffsets.Top, 5);
  EXPECT_EQ(dst.Background.BorderOffsets.Left, 0);
  EXPECT_FALSE(dst.Border.VisibleBorders.Left);
  EXPECT_TRUE(dst.Border.VisibleBorders.Top);
  EXPECT_EQ(dst.Border.Style, rvbNone);
  EXPECT_EQ(dst.Options, 1 << rvpaoKeepWithNext);
  EXPECT_EQ(dst.Tabs.Count(), 1);

  TParaInfo mod;
  mod.LineSpacing = 150;
  mod.Border.VisibleBorders.Top = false;
  mod.OutlineLevel = 2;
  mod.NextParaNo = 1;  // not a tracked property
  const TRVParaInfoProperties both = ParaProp(rvpiLineSpacing) | ParaProp(rvpiLineSpacingType);
  EXPECT_EQ(mod.CalculateModifiedProperties2(RVAllParaInfoProperties),
            both | ParaProp(rvpiBorder_Vis_Top) | ParaProp(rvpiOutlineLevel));
  EXPECT_EQ(mod.CalculateModifiedProperties2(ParaProp(rvpiLineSpacingType)), both);
  EXPECT_EQ(mod.CalculateModifiedProperties(src, ParaProp(rvpiLeftIndent) | ParaProp(rvpiTabs) |
                                                     ParaProp(rvpiRightIndent)),
            ParaProp(rvpiLeftIndent) | ParaProp(rvpiTabs));
  mod.ResetMainProperties();
  mod.ResetBorderAndBackProperties();
  EXPECT_EQ(mod.CalculateModifiedProperties2(RVAllParaInfoProperties), 0u);
}

TEST(Rectangles, PartialComparisonAndCopies) {
  TRVRect a, b;
  a.SetAll(3);
  b.SetAll(3);
  b.Left = 7;
  EXPECT_FALSE(a.IsEqual(b));
  EXPECT_TRUE(a.IsEqualEx(b, true, false, false, false));
  EXPECT_FALSE(a.IsEqualEx(b, false, true, true, true));
  EXPECT_TRUE(a.IsAllEqual(3));
  a.AssignValidProperties(b, true, false, false, false);
  EXPECT_TRUE(a.IsEqual(b));
  gdi::Rect r{5, 1, 2, 9};
  a.AssignToRectIfGreater(r);
  EXPECT_EQ(r.left, 7);
  EXPECT_EQ(r.top, 3);
  EXPECT_EQ(r.right, 3);
  EXPECT_EQ(r.bottom, 9);

  TRVBooleanRect sides(false);
  EXPECT_TRUE(sides.IsAllEqual(false));
  sides.SetValues(true, false, true, false);
  EXPECT_TRUE(sides.IsEqual2(true, false, true, false));
  TRVBooleanRect all;
  EXPECT_TRUE(all.IsEqualEx(sides, false, true, false, true));
  all.AssignValidProperties(sides, false, true, false, false);
  EXPECT_TRUE(all.IsEqual2(true, false, true, true));
}

TEST(StyleTemplateHolders, NamingFieldsAreNotValidHere) {
  TRVSTFontInfo font;
  TRVSTParaInfo para;
  TRVSTListInfo list;
  auto refuses = [](auto write) {
    try {
      write();
    } catch (const EDuvoZareError& e) {
      return std::u16string(e.Message()) == u"This property is not valid here";
    }
    return false;
  };
  EXPECT_TRUE(refuses([&] { font.SetStyleName(u"x"); }));
  EXPECT_TRUE(refuses([&] { font.SetBaseStyleNo(1); }));
  EXPECT_TRUE(refuses([&] { font.SetStandard(false); }));
  EXPECT_TRUE(refuses([&] { font.SetStyleTemplateId(3); }));
  EXPECT_TRUE(refuses([&] { para.SetStyleName(u"x"); }));
  EXPECT_TRUE(refuses([&] { para.SetStyleTemplateId(3); }));
  EXPECT_TRUE(refuses([&] { list.SetStandard(false); }));
  EXPECT_EQ(font.StyleName, u"Font Style");
  EXPECT_EQ(font.StyleTemplateId, -1);
  TFontInfo plain;
  plain.SetStyleName(u"Mine");  // ordinary styles take the same writes
  EXPECT_EQ(plain.StyleName, u"Mine");
}

TEST(StyleSheet, TemplatesFollowTheMainSheet) {
  TRVStyle a, b;
  EXPECT_EQ(&a.StyleTemplates(), &a.StyleTemplates());
  a.SetMainRVStyle(&b);
  EXPECT_EQ(&a.StyleTemplates(), &b.StyleTemplates());
  try {
    a.SetStyleTemplates(b.StyleTemplates());  // b's own collection: a's is another object
    ADD_FAILURE() << "no error";
  } catch (const EDuvoZareError& e) {
    EXPECT_EQ(std::u16string(e.Message()), u"Cannot assign StyleTemplate property because MainRVStyle is assigned");
  }
  TRVStyleTemplateCollection* bOwn = &b.StyleTemplates();
  b.SetMainRVStyle(&a);  // a loop of main sheets ends where it closes
  EXPECT_EQ(&a.StyleTemplates(), bOwn);
  a.UpdateModifiedProperties();

  TRVStyle s;
  EXPECT_EQ(s.GridStyle, graphics::psDot);
  EXPECT_EQ(s.GridReadOnlyStyle, graphics::psClear);
  EXPECT_EQ(s.AddTextStyle(), 6);
  s.DeleteTextStyle(0);
  s.DeleteTextStyle(99);
  EXPECT_EQ(s.TextStyles().Count(), 6);
  EXPECT_EQ(s.TextStyles()[0].StyleName, u"Heading");
}
