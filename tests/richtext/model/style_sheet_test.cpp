#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/canvas.h"
#include "platform/graphics/bitmap.h"
#include "richtext/format/win_graphic_interface.h"
#include "richtext/model/rv_style.h"

using namespace richtext;

namespace {

std::unique_ptr<TRVStyle> SheetIn(TRVStyleUnits units) {
  auto s = std::make_unique<TRVStyle>();
  s->ConvertToDifferentUnits(units);
  return s;
}

// Red channel of a white bitmap drawn on in colours with no red: 0 marks ink.
bool Inked(graphics::Bitmap& b, int x, int y) { return b.ScanLine(y)[4 * x + 2] != 255; }

// The inked rows of column x and columns of row y.
std::vector<int> InkedRows(graphics::Bitmap& b, int x) {
  std::vector<int> r;
  for (int y = 0; y < b.Height(); ++y)
    if (Inked(b, x, y)) r.push_back(y);
  return r;
}

}  // namespace

TEST(StyleSheet, UnitConversions) {
  auto tw = SheetIn(rvstuTwips);
  auto px = SheetIn(rvstuPixels);
  TRVScreenAndDevice sad;
  sad.ppixScreen = sad.ppiyScreen = 96;
  sad.ppixDevice = sad.ppiyDevice = 600;
  struct Case { const char* what; int got, want; };
  const Case cases[] = {
      {"twips 1 -> px never 0", tw->GetAsPixels(1), 1},
      {"twips -1 -> px never 0", tw->GetAsPixels(-1), -1},
      {"twips 0 -> px", tw->GetAsPixels(0), 0},
      {"twips 1440 -> px", tw->GetAsPixels(1440), 96},
      {"pixel sheet TwipsToUnits 15", px->TwipsToUnits(15), 1},
      {"device px 1 at 96->600", px->GetAsDevicePixelsX(1, &sad), 6},
      {"device px 0", px->GetAsDevicePixelsX(0, &sad), 0},
      {"device px 12", px->GetAsDevicePixelsY(12, &sad), 75},
      {"device from twips never 0", tw->GetAsDevicePixelsX(1, &sad), 1},
      {"pixel sheet GetAsTwips 1", px->GetAsTwips(1), 15},
      {"GetAsEMU 1", static_cast<int>(px->GetAsEMU(1)), 9525},
      {"format canvas 150 -> 2 (half to even)", ScaleFromFormatCanvas(150, true), 2},
      {"format canvas 250 -> 2 (half to even)", ScaleFromFormatCanvas(250, true), 2},
      {"format canvas off", ScaleFromFormatCanvas(250, false), 250},
      {"hostile lengths saturate", px->GetAsDevicePixelsX(INT_MAX, &sad), INT_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  EXPECT_DOUBLE_EQ(tw->GetAsPoints(30), 1.5);
}

TEST(StyleSheet, ConvertingUnitsConvertsEveryLength) {
  auto s = std::make_unique<TRVStyle>();
  TParaInfo& p = s->ParaStyles()[0];
  p.LineSpacingType = rvlsLineHeightExact;
  p.LineSpacing = 20;
  p.LeftIndent = 10;
  p.Tabs.Add(48);
  s->ParaStyles()[1].LineSpacing = 100;  // a percentage stays
  s->ConvertToDifferentUnits(rvstuPixels);  // the same units: nothing moves
  EXPECT_EQ(p.LineSpacing, 20);
  s->ConvertToDifferentUnits(rvstuTwips);
  EXPECT_EQ(s->Units(), rvstuTwips);
  EXPECT_EQ(p.LineSpacing, 300);
  EXPECT_EQ(p.LeftIndent, 150);
  EXPECT_EQ(p.Tabs[0].Position, 720);
  EXPECT_EQ(s->DefTabWidth, 720);
  EXPECT_EQ(s->ParaStyles()[1].LineSpacing, 100);
}

TEST(StyleSheet, NextTab) {
  auto s = std::make_unique<TRVStyle>();
  TParaInfo& tabbed = s->ParaStyles()[1];
  tabbed.Tabs.Add(100, rvtaRight, u".");
  TRVScreenAndDevice sad;
  sad.ppixScreen = sad.ppiyScreen = sad.ppixDevice = sad.ppiyDevice = 96;
  struct Case { int para, x, left, margin, want; TRVTabAlign align; };
  const Case cases[] = {
      {0, 0, 0, 0, 48, rvtaLeft},     // default tab
      {0, 48, 0, 0, 96, rvtaLeft},    // a position on a stop goes to the next
      {0, 5, 20, 0, 20, rvtaLeft},    // the indent comes first
      {1, 10, 0, 0, 100, rvtaRight},  // an explicit stop
      {1, 100, 0, 0, 144, rvtaLeft},  // past the last stop: default tabs
      {0, 60, 0, 30, 78, rvtaLeft},   // the margin moves the grid
  };
  for (const Case& c : cases) {
    sad.LeftMargin = c.margin;
    int pos = -1;
    std::u16string leader = u"?";
    TRVTabAlign align = rvtaCenter;
    s->GetNextTab(c.para, c.x, sad, pos, leader, align, rvbdUnspecified, c.left, 0);
    EXPECT_EQ(pos, c.want) << "para " << c.para << " x " << c.x;
    EXPECT_EQ(align, c.align) << "para " << c.para << " x " << c.x;
    EXPECT_EQ(leader, c.align == rvtaRight ? u"." : u"");
  }
  s->DefTabWidth = 0;  // taken as 1
  sad.LeftMargin = 0;
  int pos = 0;
  std::u16string leader;
  TRVTabAlign align;
  s->GetNextTab(0, 7, sad, pos, leader, align, rvbdUnspecified, 0, 0);
  EXPECT_EQ(pos, 8);
}

TEST(StyleSheet, SharedSheetConfiguration) {
  auto s = MakeSharedStyleSheet();
  ASSERT_EQ(s->TextStyles().Count(), 6);
  const std::u16string names[] = {u"Normal text", u"Heading", u"Subheading", u"Keywords", u"Jump 1", u"Jump 2"};
  for (int i = 0; i < 6; ++i) {
    const TFontInfo& f = s->TextStyles()[i];
    EXPECT_EQ(f.StyleName, names[i]);
    EXPECT_EQ(f.FontName, u"Arial");
    EXPECT_EQ(f.SizeDouble, 20);
    EXPECT_TRUE(f.Unicode);
    EXPECT_EQ(f.Jump, i >= 4);
  }
  EXPECT_EQ(s->TextStyles()[1].Color, clBlue);
  EXPECT_TRUE(s->TextStyles()[3].Style.Has(graphics::FontStyle::fsItalic));
  ASSERT_EQ(s->ParaStyles().Count(), 2);
  EXPECT_EQ(s->ParaStyles()[0].StyleName, u"Paragraph Style");
  EXPECT_EQ(s->ParaStyles()[1].Alignment, rvaCenter);
  EXPECT_EQ(s->InvalidPicture().Width(), 32);
  EXPECT_EQ(s->InvalidPicture().Height(), 32);
  EXPECT_EQ(s->TextEngine(), rvteUniscribe);
  EXPECT_NE(dynamic_cast<TRVUniscribeGraphicInterface*>(&s->GraphicInterface()), nullptr);
}

TEST(TextStyles, SizeEqualityAndInvalidStyle) {
  auto s = std::make_unique<TRVStyle>();
  TFontInfos& fonts = s->TextStyles();
  TFontInfo a;
  a.SizeDouble = 21;
  EXPECT_EQ(a.Size(), 10);

  TFontInfo b = fonts[0];
  b.FontName = u"ARIAL";
  EXPECT_TRUE(b.IsEqual(fonts[0], 0));
  b.Color = clRed;
  EXPECT_FALSE(b.IsEqual(fonts[0], 0));
  EXPECT_TRUE(b.IsEqual(fonts[0], FontProp(rvfiColor)));

  fonts[0].FontName = u"Times New Roman";
  fonts[0].SizeDouble = 24;
  TFontInfo& bad1 = fonts.ItemOrInvalid(-1);
  TFontInfo& bad2 = fonts.ItemOrInvalid(fonts.Count());
  EXPECT_EQ(&bad1, &bad2);
  EXPECT_EQ(bad1.Color, clWhite);
  EXPECT_EQ(bad1.BackColor, clRed);
  EXPECT_EQ(bad1.FontName, u"Times New Roman");
  EXPECT_EQ(bad1.SizeDouble, 24);
}

TEST(TextStyles, FindSuchStyle) {
  auto s = std::make_unique<TRVStyle>();
  TFontInfos& fonts = s->TextStyles();
  // Styles 4 and 5 are equal: the base wins over the earlier index.
  EXPECT_EQ(fonts.FindSuchStyleEx(5, fonts[4], RVAllFontInfoProperties), 5);
  EXPECT_EQ(fonts.FindSuchStyleEx(0, fonts[5], RVAllFontInfoProperties), 4);
  EXPECT_EQ(s->FindTextStyle(fonts[3]), 3);
  TFontInfo fresh = fonts[3];
  fresh.SizeDouble = 30;
  const int count = fonts.Count();
  EXPECT_EQ(fonts.FindSuchStyle(0, fresh, RVAllFontInfoProperties), -1);
  // Only the size differs: a mask without it finds style 3.
  EXPECT_EQ(fonts.FindSuchStyle(0, fresh, RVAllFontInfoProperties & ~FontProp(rvfiSize)), 3);
  EXPECT_EQ(s->FindTextStyle(fresh), count);
  EXPECT_EQ(fonts.Count(), count + 1);
  EXPECT_FALSE(fonts[count].Standard);
  EXPECT_EQ(fonts[count].SizeDouble, 30);
}

class Applying : public ::testing::Test {
 protected:
  std::unique_ptr<TRVStyle> sheet = MakeSharedStyleSheet();
  graphics::Bitmap bitmap{200, 60};
  std::unique_ptr<gdi::Canvas> canvas = gdi::BitmapCanvas(bitmap);

  void Apply(const TFontInfo& f, bool toFormatCanvas = false) {
    f.Apply(*canvas, rvbdUnspecified, false, false, nullptr, false, toFormatCanvas, false, *sheet);
  }
  int Width(const std::u16string& s) {
    return sheet->GraphicInterface().TextSizeBasic(*canvas, s.data(), static_cast<int>(s.size()), true, false).cx;
  }
};

TEST_F(Applying, HeightsWeightAndFace) {
  struct Case { int sizeDouble; bool format; int height; };
  const Case cases[] = {{20, false, -13}, {21, false, -14}, {20, true, -1333}};
  for (const Case& c : cases) {
    TFontInfo f = sheet->TextStyles()[0];
    f.SizeDouble = c.sizeDouble;
    Apply(f, c.format);
    EXPECT_EQ(canvas->Font().Height(), c.height) << c.sizeDouble << (c.format ? " format" : "");
    gdi::LogFont lf;
    f.AssignToLogFont(lf, *canvas, false, false, false, c.format, *sheet);
    EXPECT_EQ(lf.lfHeight, c.height);
  }
  TFontInfo bold = sheet->TextStyles()[1];
  gdi::LogFont lf;
  bold.AssignToLogFont(lf, *canvas, false, false, false, false, *sheet);
  EXPECT_EQ(lf.lfWeight, 700);
  Apply(bold);
  EXPECT_TRUE(canvas->Font().Style().Has(graphics::FontStyle::fsBold));

  TFontInfo longName;
  longName.FontName.assign(10000, u'Q');
  Apply(longName);
  EXPECT_EQ(canvas->Font().Name().size(), 31u);
}

TEST_F(Applying, CharScaleTakesTheFontRecord) {
  TFontInfo f = sheet->TextStyles()[0];
  EXPECT_TRUE(f.UsesSimplePath(false, *sheet));
  Apply(f);
  const int full = Width(u"Hello");
  gdi::TextMetricW tm{};
  ASSERT_TRUE(sheet->GraphicInterface().GetTextMetrics(*canvas, tm));
  f.CharScale = 50;
  EXPECT_FALSE(f.UsesSimplePath(false, *sheet));
  Apply(f);
  EXPECT_EQ(canvas->Font().Height(), -13);
  EXPECT_EQ(canvas->Font().Width(), tm.tmAveCharWidth / 2);
  EXPECT_NEAR(Width(u"Hello"), full / 2, 1);
  Apply(sheet->TextStyles()[0]);  // an unscaled style takes the face's width back
  EXPECT_EQ(Width(u"Hello"), full);
}

TEST_F(Applying, HostileValuesStayInRange) {
  struct Case { int sizeDouble, charSpacing, charScale, vshift; };
  const Case cases[] = {
      {INT_MAX, 0, 100, 0}, {INT_MIN, 0, 100, 0}, {20, INT_MAX, 100, 0},
      {20, 0, 0, 0},        {20, 0, 1000000000, 0}, {20, 0, 100, INT_MAX},
  };
  for (const Case& c : cases) {
    TFontInfo f = sheet->TextStyles()[0];
    f.SizeDouble = c.sizeDouble;
    f.CharSpacing = c.charSpacing;
    f.CharScale = c.charScale;
    f.VShift = c.vshift;
    for (bool format : {false, true}) {
      Apply(f, format);
      // The glyph engine refuses requests past 2^22 px: nothing larger may reach it.
      EXPECT_GE(canvas->Font().Height(), -(1 << 22)) << c.sizeDouble;
      EXPECT_LE(canvas->Font().Height(), 1 << 22) << c.sizeDouble;
      EXPECT_GE(Width(u"Hello"), 0);
    }
    // Drawing the run with these values must neither overflow nor wrap (UBSan).
    sheet->TextStyles()[1] = f;
    sheet->ApplyStyle(*canvas, 1, rvbdUnspecified, false, false, nullptr, false, false, false);
    sheet->DrawStyleText(u"Hello", *canvas, 0, 0, 1, 0, 5, 5, 100, 16, 100, 0, 0, false, false, rvbdUnspecified,
                         nullptr, -1, -1);
    EXPECT_LE(std::abs(canvas->Font().Height()), 1 << 22) << c.sizeDouble;
  }
}

TEST(Borders, TotalWidth) {
  struct Case { TRVBorderStyle style; int want; };
  const Case cases[] = {{rvbNone, 0}, {rvbSingle, 2}, {rvbDouble, 7}, {rvbTriple, 12},
                        {rvbThickInside, 9}, {rvbThickOutside, 9}};
  for (const Case& c : cases) {
    TRVBorder b;
    b.Style = c.style;
    b.Width = 2;
    b.InternalWidth = 3;
    EXPECT_EQ(b.GetTotalWidth(), c.want) << c.style;
  }
  TRVBorder d;
  d.Style = rvbDouble;
  EXPECT_EQ(d.GetTotalWidth(), 3);
}

class BorderPixels : public ::testing::Test {
 protected:
  std::unique_ptr<TRVStyle> sheet = std::make_unique<TRVStyle>();

  // Draws the border around (10, 10, 20, 20) on a white 40 x 40 bitmap; the
  // canvas hands its pixels back when it goes.
  graphics::Bitmap Drawn(TRVBorder b) {
    b.Color = 0x00FF00;  // no red
    graphics::Bitmap bmp{40, 40};
    auto canvas = gdi::BitmapCanvas(bmp);
    b.Draw({10, 10, 20, 20}, *canvas, *sheet, sheet->GraphicInterface());
    canvas.reset();
    return bmp;
  }
};

TEST_F(BorderPixels, SingleFrameAndOneSide) {
  TRVBorder b;
  b.Style = rvbSingle;
  graphics::Bitmap all = Drawn(b);
  EXPECT_EQ(InkedRows(all, 15), (std::vector<int>{9, 21}));
  EXPECT_EQ(InkedRows(all, 9), (std::vector<int>{9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}));
  EXPECT_FALSE(Inked(all, 8, 9));
  EXPECT_FALSE(Inked(all, 22, 9));

  b.VisibleBorders.SetAll(false);
  b.VisibleBorders.Top = true;
  graphics::Bitmap top = Drawn(b);
  EXPECT_EQ(InkedRows(top, 15), (std::vector<int>{9}));
  EXPECT_EQ(InkedRows(top, 9), (std::vector<int>{9}));
}

TEST_F(BorderPixels, DoubleAndThickLines) {
  struct Case { TRVBorderStyle style; int width; std::vector<int> rowsAtX15; };
  const Case cases[] = {
      {rvbDouble, 1, {7, 9, 21, 23}},                                    // two frames one pixel apart
      {rvbThickOutside, 2, {3, 4, 5, 6, 8, 9, 21, 22, 24, 25, 26, 27}},  // inner 2, outer 4
      {rvbThickInside, 1, {6, 8, 9, 21, 22, 24}},                        // inner 2, outer 1
  };
  for (const Case& c : cases) {
    TRVBorder b;
    b.Style = c.style;
    b.Width = c.width;
    graphics::Bitmap bmp = Drawn(b);
    EXPECT_EQ(InkedRows(bmp, 15), c.rowsAtX15) << c.style;
  }
}

TEST(Backgrounds, OpacityAndSemitransparency) {
  struct Case { int opacity; bool useOpacity; int alpha; bool semi; };
  const Case cases[] = {{50000, true, 128, true}, {50000, false, 255, true}, {100000, true, 255, false},
                        {0, true, 0, false},      {-5, true, 0, false},      {99999, true, 255, true}};
  for (const Case& c : cases) {
    TRVBackgroundRect b;
    b.Color = 0x00FF00;
    b.Opacity = c.opacity;
    EXPECT_EQ(b.Alpha(c.useOpacity), c.alpha) << c.opacity;
    EXPECT_EQ(b.IsSemitransparent(), c.semi) << c.opacity;
  }
}

TEST(Backgrounds, ParagraphBackgroundFillsItsRectangle) {
  auto s = std::make_unique<TRVStyle>();
  s->ParaStyles()[0].Background.Color = 0x00FF00;
  auto drawn = [&](TRVColorMode mode) {
    graphics::Bitmap bmp{30, 30};
    auto canvas = gdi::BitmapCanvas(bmp);
    s->DrawParaBack(*canvas, 0, {5, 5, 10, 10}, false, mode, true);
    canvas.reset();
    return InkedRows(bmp, 7);
  };
  // The right and bottom edges are filled too.
  EXPECT_EQ(drawn(rvcmColor), (std::vector<int>{5, 6, 7, 8, 9, 10}));
  EXPECT_TRUE(drawn(rvcmBlackOnWhite).empty());
}

TEST(Tabs, OrderSearchAndSets) {
  TRVTabInfos tabs;
  tabs.Add(100);
  tabs.Add(50, rvtaCenter, u"-");
  EXPECT_EQ(tabs[0].Position, 50);
  EXPECT_EQ(tabs[0].GetDisplayName(), u"center at 50 (------)");
  EXPECT_EQ(tabs[1].GetDisplayName(), u"left at 100");
  tabs.SetPosition(1, 10);  // moves before the tab at 50
  EXPECT_EQ(tabs[0].Position, 10);
  EXPECT_EQ(tabs.Find(50), 1);
  EXPECT_EQ(tabs.Find(51), -1);

  TRVTabInfos other;
  other.Add(50, rvtaCenter, u"-");
  other.Add(10, rvtaRight);
  TRVTabInfos both = tabs;
  both.Intersect(other);  // 10 differs in alignment
  ASSERT_EQ(both.Count(), 1);
  EXPECT_EQ(both[0].Position, 50);
  both.AddFrom(other);
  EXPECT_TRUE(both.IsEqual(other));
  both.DeleteList({50, 999});
  ASSERT_EQ(both.Count(), 1);
  EXPECT_EQ(both[0].Align, rvtaRight);
}

TEST(ParaStyles, SpacingInvalidStyleAndSearches) {
  auto s = std::make_unique<TRVStyle>();
  TParaInfos& paras = s->ParaStyles();
  paras[0].SetSpaceBefore(-4);
  EXPECT_EQ(paras[0].SpaceBefore(), 0);
  paras[0].Tabs.Add(30);

  TParaInfo& bad = paras.ItemOrInvalid(7);
  EXPECT_EQ(&bad, &paras.ItemOrInvalid(-1));
  EXPECT_EQ(bad.Border.Style, rvbSingle);
  EXPECT_EQ(bad.Border.Color, clRed);
  EXPECT_EQ(bad.Border.Width, 2);
  EXPECT_EQ(bad.LeftIndent, 3);
  EXPECT_EQ(bad.Tabs.Count(), 1);  // a copy of style 0

  EXPECT_EQ(paras.FindStyleWithAlignment(1, rvaCenter), 1);
  EXPECT_EQ(paras.FindStyleWithAlignment(0, rvaCenter), -1);  // style 1 lacks the tab
  paras[1].Tabs.Add(30);
  // Names are not compared: style 1 is style 0 centred.
  EXPECT_EQ(paras.FindStyleWithAlignment(0, rvaCenter), 1);
  EXPECT_EQ(paras.FindStyleWithAlignment(1, rvaLeft), 0);

  TParaInfo framed = paras[0];
  framed.Border.Style = rvbDouble;
  EXPECT_FALSE(framed.IsEqual(paras[0], 0));
  EXPECT_TRUE(framed.IsEqual(paras[0], ParaProp(rvpiBorder_Style)));
  const int count = paras.Count();
  EXPECT_EQ(s->FindParaStyle(framed), count);
  EXPECT_EQ(s->FindParaStyle(framed), count);
  EXPECT_FALSE(paras[count].Standard);
  EXPECT_TRUE(paras[0].IsEqual(paras[0], 0));
}

TEST(TextColors, ByDrawStateAndColorMode) {
  auto s = std::make_unique<TRVStyle>();
  s->HoverColor = 0x123456;
  s->DisabledFontColor = 0x777777;
  TFontInfo& f = s->TextStyles()[0];
  f.Color = 0x000080;
  f.BackColor = 0x00FF00;
  struct Case { const char* what; TRVTextDrawStates st; bool printing; TRVColorMode mode; TColor text, back; };
  const Case cases[] = {
      {"plain", 0, false, rvcmColor, 0x000080, 0x00FF00},
      {"selected, focused", rvtsSelected | rvtsControlFocused, false, rvcmColor, clHighlightText, clHighlight},
      {"hover takes the sheet's colour", rvtsHover, false, rvcmColor, 0x123456, clNone},
      {"disabled", rvtstControlDisabled, false, rvcmColor, 0x777777, 0x00FF00},
      {"printed black on white", 0, true, rvcmBlackOnWhite, 0, clNone},
      {"printed black and white: dark on light", 0, true, rvcmBlackAndWhite, 0, clWhite},
      {"printed grey", 0, true, rvcmGrayScale, ColorToGray(0x000080), ColorToGray(0x00FF00)},
  };
  for (const Case& c : cases) {
    graphics::Bitmap bmp{4, 4};
    auto canvas = gdi::BitmapCanvas(bmp);
    s->ApplyStyleColor(*canvas, 0, c.st, c.printing, c.mode);
    EXPECT_EQ(static_cast<TColor>(canvas->Font().GetColor()), c.text) << c.what;
    if (c.back == clNone) {
      EXPECT_EQ(canvas->Brush().Style(), graphics::bsClear) << c.what;
    } else {
      EXPECT_EQ(canvas->Brush().Style(), graphics::bsSolid) << c.what;
      EXPECT_EQ(static_cast<TColor>(canvas->Brush().GetColor()), c.back) << c.what;
    }
  }
  f.HoverBackColor = f.BackColor;
  EXPECT_TRUE(s->StyleHoverSensitive(0));  // the sheet's hover colour
  s->HoverColor = clNone;
  EXPECT_FALSE(s->StyleHoverSensitive(0));
  s->OnStyleHoverSensitive = [](TRVStyle&, int, bool& sensitive) { sensitive = true; };
  EXPECT_TRUE(s->StyleHoverSensitive(0));
}

TEST(TextDrawing, BackgroundOfSimpleKindIgnoresTheHandler) {
  auto s = std::make_unique<TRVStyle>();
  s->TextStyles()[0].BackColor = 0x00FF00;
  s->OnDrawTextBack = [](TRVStyle&, gdi::Canvas&, int, int, int, int, int, TRVTextDrawStates, bool& doDefault) {
    doDefault = false;
  };
  for (TRVTextBackgroundKind kind : {rvtbkSimple, rvtbkItems}) {
    s->TextBackgroundKind = kind;
    graphics::Bitmap bmp{20, 20};
    auto canvas = gdi::BitmapCanvas(bmp);
    s->DrawTextBack(*canvas, 3, 0, 2, 2, 5, 5, 0, false, rvcmColor);
    canvas.reset();
    EXPECT_EQ(Inked(bmp, 4, 4), kind == rvtbkSimple) << kind;
    EXPECT_EQ(s->ItemNo, 3);
  }
}

TEST(TextDrawing, DoubleUnderlineIsTwoThinLines) {
  auto s = MakeSharedStyleSheet();
  TFontInfo& f = s->TextStyles()[0];
  f.Style = graphics::FontStyle::fsUnderline;
  f.UnderlineType = rvutDouble;
  f.Color = 0;
  graphics::Bitmap bmp{120, 40};
  auto canvas = gdi::BitmapCanvas(bmp);
  s->ApplyStyle(*canvas, 0, rvbdUnspecified, false, false, nullptr, false, false, false);
  s->ApplyStyleColor(*canvas, 0, 0, false, rvcmColor);
  s->DrawStyleText(u"Hi", *canvas, 0, 0, 0, 0, 5, 5, 100, 16, 15, 0, 0, false, false, rvbdUnspecified, nullptr, -1,
                   -1);
  canvas.reset();
  // Past the text only the underline is drawn: two rows two pixels apart.
  const std::vector<int> rows = InkedRows(bmp, 90);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1] - rows[0], 2);
  EXPECT_TRUE(InkedRows(bmp, 110).empty());  // the line ends at the run's width
}

namespace {

// A sheet drawing black text on a clear brush into a white bitmap.
struct TextCanvas {
  std::unique_ptr<TRVStyle> sheet = MakeSharedStyleSheet();
  graphics::Bitmap bmp{160, 40};
  std::unique_ptr<gdi::Canvas> canvas;
  TextCanvas() {
    bmp.Fill(graphics::Color(0xFFFFFF));
    canvas = gdi::BitmapCanvas(bmp);
    sheet->TextStyles()[0].Color = 0;
    sheet->SelTextColor = sheet->InactiveSelTextColor = 0;
    sheet->ApplyStyle(*canvas, 0, rvbdUnspecified, false, false, nullptr, false, false, false);
    sheet->ApplyStyleTextColor(*canvas, 0, 0, false, rvcmColor);
    canvas->Brush().SetStyle(graphics::bsClear);
  }
  int Width(const std::u16string& s) { return sheet->GraphicInterface().TextWidth(*canvas, s); }
  // Columns with ink between rows y0 and y1.
  bool InkBetween(int x0, int x1, int y0, int y1) {
    for (int x = x0; x < x1; ++x)
      for (int y = y0; y < y1; ++y)
        if (Inked(bmp, x, y)) return true;
    return false;
  }
};

}  // namespace

TEST(TextDrawing, SelectedPartIsClippedToItsCharacters) {
  TextCanvas t;
  const std::u16string s = u"WWWW";
  const int w1 = t.Width(u"W"), w3 = t.Width(u"WWW"), w4 = t.Width(s);
  t.sheet->DrawSelectedStyleText(s, *t.canvas, 0, 0, 0, 0, 10, 2, w4, 16, w4, 0, 0, false, false, false,
                                 rvbdUnspecified, nullptr, 2, 3, -1, -1);
  t.sheet->DrawSelectedStyleText(s, *t.canvas, 0, 0, 0, 0, 10, 22, w4, 16, w4, 0, 0, false, false, false,
                                 rvbdUnspecified, nullptr, 3, 2, -1, -1);  // an empty range draws nothing
  // The clip is given back: a plain run after it draws all of its text.
  t.sheet->DrawStyleText(s, *t.canvas, 0, 0, 0, 0, 80, 2, w4, 16, w4, 0, 0, false, false, rvbdUnspecified, nullptr,
                         -1, -1);
  t.canvas.reset();
  EXPECT_FALSE(t.InkBetween(10, 10 + w1, 0, 20));
  EXPECT_TRUE(t.InkBetween(10 + w1, 10 + w3, 0, 20));
  EXPECT_FALSE(t.InkBetween(10 + w3, 10 + w4 + 2, 0, 20));
  EXPECT_FALSE(t.InkBetween(0, 160, 20, 40));
  EXPECT_TRUE(t.InkBetween(80, 80 + w1, 0, 20));
}

TEST(TextDrawing, SpecialCharactersMarkSpaces) {
  const std::u16string s = u"a b\u00A0c";
  for (uint32_t visible : {rvscSpace | rvscNBSP, rvscNBSP, 0u}) {
    VisibleSpecialCharacters = visible;
    TextCanvas t;
    t.sheet->SpecialCharactersColor = clRed;
    const int wa = t.Width(u"a"), was = t.Width(u"a "), wab = t.Width(u"a b"), wabn = t.Width(u"a b\u00A0");
    const graphics::Color before = t.canvas->Font().GetColor();
    const int w = t.Width(s);
    t.sheet->DrawStyleText(s, *t.canvas, 0, 0, 0, 0, 10, 5, w, 16, w, 0, rvtsSpecialCharacters, false, false,
                           rvbdUnspecified, nullptr, -1, -1);
    EXPECT_EQ(t.canvas->Font().GetColor(), before);  // the text colour is given back
    t.canvas.reset();
    // A mark is where red stays high and green drops; black text lowers both.
    auto redIn = [&](int x0, int x1) {
      for (int x = x0; x < x1; ++x)
        for (int y = 0; y < 30; ++y) {
          const uint8_t* p = t.bmp.ScanLine(y) + 4 * x;
          if (p[2] > 200 && p[1] < 150) return true;
        }
      return false;
    };
    EXPECT_EQ(redIn(10 + wa, 10 + was), (visible & rvscSpace) != 0) << visible;
    EXPECT_EQ(redIn(10 + wab, 10 + wabn), (visible & rvscNBSP) != 0) << visible;
  }
  VisibleSpecialCharacters = 0xFFFFFFFF;
}
