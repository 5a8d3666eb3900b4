// Box frames painted on a bitmap (styles, colours, clamping, clip), list
// numbering, rule widths and the page ends of rules and page sections.
#include <gtest/gtest.h>

#include "html/borders.h"
#include "html/document.h"
#include "tests/html/html_test_support.h"
#include "platform/gdi/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/unicode.h"

namespace {

using htmltest::Board;
using namespace html;
using graphics::clLime;
using graphics::clRed;

uint32_t Styles4(BorderStyleType s) { return PackBorderStyles(s, s, s, s); }
const SideColors kRed = MakeSideColors(clRed, clRed, clRed, clRed);

TEST(HtmlBorders, SidesPaintTheirStylesAndColours) {
  EXPECT_EQ(DarkerColor(clRed), graphics::RGB(191, 0, 0));
  // Halves round to even: 2 × 0.75 = 1.5 gives 2, 6 × 0.75 = 4.5 gives 4.
  EXPECT_EQ(DarkerColor(graphics::RGB(2, 6, 0)), graphics::RGB(2, 4, 0));
  const struct {
    const char* what;
    BorderStyleType style;
    int x, y;  // a pixel of a side, outer box (10,10)-(50,50), inner 5 px in
    uint32_t colour;
  } cases[] = {
      {"solid left", bssSolid, 11, 30, 0xFF0000},
      {"inset left", bssInset, 11, 30, 0xBF0000},
      {"inset top", bssInset, 30, 11, 0xBF0000},
      {"inset right", bssInset, 48, 30, 0xFF0000},
      {"inset bottom", bssInset, 30, 48, 0xFF0000},
      {"outset left", bssOutset, 11, 30, 0xFF0000},
      {"outset bottom", bssOutset, 30, 48, 0xBF0000},
      {"groove left outer half", bssGroove, 10, 30, 0xBF0000},
      {"groove left inner half", bssGroove, 14, 30, 0xFF0000},
      {"ridge left outer half", bssRidge, 10, 30, 0xFF0000},
      {"ridge right outer half", bssRidge, 49, 30, 0xBF0000},
      // Double, 5 px: bands of 2 with a 1-pixel gap in the ground colour.
      {"double outer band", bssDouble, 11, 30, 0xFF0000},
      {"double gap", bssDouble, 12, 30, 0x00FF00},
      {"double inner band", bssDouble, 13, 30, 0xFF0000},
      {"double inside", bssDouble, 15, 30, 0xFFFFFF},
      {"none", bssNone, 11, 30, 0xFFFFFF},
      // Mitred corners: the corner pixel on the diagonal goes to one side.
      {"solid corner", bssSolid, 10, 10, 0xFF0000},
  };
  for (const auto& c : cases) {
    Board b(60, 60);
    DrawBorder(b.canvas, {10, 10, 50, 50}, {15, 15, 45, 45}, false, clLime, Styles4(c.style), kRed);
    EXPECT_EQ(b.At(c.x, c.y), c.colour) << c.what;
    // Inside the inner box nothing is painted.
    EXPECT_EQ(b.At(30, 30), 0xFFFFFFu) << c.what;
  }
}

TEST(HtmlBorders, ThinSidesDoubleThirdsStrokesAndClamping) {
  {
    // Double, 4 px: bands of 1 with a gap of 2.
    Board b(60, 60);
    DrawBorder(b.canvas, {10, 10, 50, 50}, {14, 14, 46, 46}, false, clNone, Styles4(bssDouble), kRed);
    EXPECT_EQ(b.At(10, 30), 0xFF0000u);
    EXPECT_EQ(b.At(11, 30), 0xFFFFFFu);
    EXPECT_EQ(b.At(12, 30), 0xFFFFFFu);
    EXPECT_EQ(b.At(13, 30), 0xFF0000u);
  }
  {
    // One pixel: four lines along the edges of the box.
    Board b(60, 60);
    DrawBorder(b.canvas, {10, 10, 50, 50}, {11, 11, 49, 49}, false, clNone, Styles4(bssSolid), kRed);
    for (auto [x, y] : {std::pair{10, 30}, {30, 10}, {49, 30}, {30, 49}}) EXPECT_EQ(b.At(x, y), 0xFF0000u) << x << y;
    EXPECT_EQ(b.At(11, 30), 0xFFFFFFu);
  }
  {
    // Dashed and dotted sides leave gaps along the side but paint on it.
    for (BorderStyleType s : {bssDashed, bssDotted}) {
      Board b(120, 60);
      DrawBorder(b.canvas, {10, 10, 110, 50}, {14, 14, 106, 46}, false, clNone, Styles4(s), kRed);
      int red = 0, white = 0;
      for (int x = 16; x < 104; ++x) {
        red += b.At(x, 12) == 0xFF0000u;
        white += b.At(x, 12) == 0xFFFFFFu;
      }
      EXPECT_GT(red, 10) << int(s);
      EXPECT_GT(white, 10) << int(s);
    }
  }
  {
    // A box reaching below 5000 is cut there: its bottom side is not drawn.
    Board b(60, 60);
    DrawBorder(b.canvas, {10, 10, 50, 6000}, {15, 15, 45, 5990}, false, clNone, Styles4(bssSolid), kRed);
    EXPECT_EQ(b.At(11, 40), 0xFF0000u);
  }
}

TEST(HtmlBorders, RaisedFramesAndTheClip) {
  Board b(60, 60);
  DrawRaisedRectColors(b.canvas, 10, 10, 40, 40, 2, true, graphics::clBlue, graphics::clLime);
  EXPECT_EQ(b.At(9, 20), 0x00FF00u);   // light left
  EXPECT_EQ(b.At(41, 20), 0x0000FFu);  // dark right
  gdi::HRGN oldClip = nullptr, newClip = nullptr;
  ClipToRect(b.canvas, {0, 0, 20, 20}, false, oldClip, newClip);
  FillRectColor(b.canvas, 0, 0, 60, 60, clRed);
  RestoreClip(b.canvas, oldClip, newClip);
  EXPECT_EQ(b.At(5, 5), 0xFF0000u);
  EXPECT_EQ(b.At(50, 50), 0xFFFFFFu);
  // The clip is gone once restored.
  FillRectColor(b.canvas, 50, 50, 60, 60, clRed);
  EXPECT_EQ(b.At(55, 55), 0xFF0000u);
}

TEST(HtmlBorders, FormControlBoxesAreFilledAndFramedByTheirState) {
  const uint32_t shadow = [] {
    const gdi::COLORREF c = gdi::GetSysColor(gdi::COLOR_BTNSHADOW);
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
  }();
  const uint32_t face = [] {
    const gdi::COLORREF c = gdi::GetSysColor(gdi::COLOR_BTNFACE);
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
  }();
  const struct {
    bool disabled, raised;
    uint32_t left, right, inside;
  } cases[] = {
      {false, true, 0xC0C0C0, shadow, 0xFF0000},
      {false, false, shadow, 0xC0C0C0, 0xFF0000},
      {true, true, 0xC0C0C0, shadow, face},
  };
  for (const auto& c : cases) {
    Board b(60, 60);
    DrawFormControlRect(b.canvas, 10, 10, 40, 30, clRed, c.disabled, false, c.raised);
    EXPECT_EQ(b.At(10, 20), c.left) << c.disabled << c.raised;
    EXPECT_EQ(b.At(39, 20), c.right) << c.disabled << c.raised;
    EXPECT_EQ(b.At(25, 20), c.inside) << c.disabled << c.raised;
  }
}

TEST(HtmlBlocks, ListItemsNumberTheirWay) {
  const struct {
    ListBulletType type;
    int number;
    const char16_t* text;
  } cases[] = {
      {lbDecimal, 7, u"7."},          {lbDecimal, 123456, u"123456."}, {lbDecimal, 123456789, u"1234567"},
      {lbLowerRoman, 4, u"iv."},      {lbLowerRoman, 25, u"xx."},      {lbUpperRoman, 19, u"XIX."},
      {lbLowerAlpha, 30, u"z."},      {lbUpperAlpha, 2, u"B."},        {lbLowerRoman, -3, u"i."},
  };
  for (const auto& c : cases) EXPECT_EQ(TBlockLI::NumberText(c.type, c.number), c.text) << c.number;
}

using Doc = htmltest::SectionListOnMetafile;

TEST(HtmlBlocks, RulesTakeTheirWidthAlignmentAndSize) {
  const struct {
    int width;
    bool percent;
    const char16_t* align;
    int size;
    int ml, w, vsize;
  } cases[] = {
      {0, false, u"", 0, 0, 500, 2},            // the available width
      {200, false, u"right", 0, 300, 200, 2},   // right: the spare room goes left
      {200, false, u"", 0, 150, 200, 2},        // centred by default
      {50, true, u"left", 5, 0, 250, 5},        // half the width, at the left
      {0, false, u"", 30, 0, 500, 2},           // size 30 is ignored
  };
  for (const auto& c : cases) {
    Doc d;
    auto p = d.Prop(u"hr");
    auto line = std::make_unique<THorzLine>(&d.list, *p, c.width, c.percent, c.size, false, 0, c.align, false);
    THRBlock block(&d.list, *p, &d.list);
    block.MyHRule = line.get();
    block.Align = line->Align;
    block.MyCell->Items.push_back(std::move(line));
    IndentManager mgr;
    mgr.Reset(0, 500);
    mgr.Width = 500;
    int maxWidth = 0, curs = 0;
    const int h = block.DrawLogic(*d.canvas, 0, 0, 0, 0, 500, 0, 0, mgr, maxWidth, curs);
    EXPECT_EQ(block.MargArray[MarginLeft], c.ml) << c.width << rtl::ToUtf8(c.align);
    EXPECT_EQ(block.NewWidth, c.w) << c.width;
    EXPECT_EQ(block.MyHRule->VSize, c.vsize);
    EXPECT_EQ(h, c.vsize);
  }
}

TEST(HtmlBlocks, ItemsOutsideListsAndHiddenBlocks) {
  Doc d;
  auto p = d.Prop(u"li");
  TBlockLI alone(&d.list, *p, &d.list, u"", false, u'1', 1, 0);
  EXPECT_EQ(alone.ListType, ltAlone);
  EXPECT_EQ(alone.ListStyleType, lbDisc);
  EXPECT_EQ(std::get<int32_t>(alone.MargArrayO[MarginLeft]), 16);
  const ListBulletType byLevel[] = {lbDisc, lbCircle, lbSquare, lbDisc};
  for (int level : {1, 2, 3, 4}) {
    TBlockLI item(&d.list, *p, &d.list, u"ul", false, u'1', 1, level);
    EXPECT_EQ(item.ListStyleType, byLevel[level - 1]) << level;
  }
  TBlockLI plain(&d.list, *p, &d.list, u"ul", true, u'1', 1, 1);
  EXPECT_EQ(plain.ListStyleType, lbNone);
  p->Props[ListStyleType] = std::u16string(u"upper-roman");
  TBlockLI styled(&d.list, *p, &d.list, u"ol", false, u'a', 1, 0);
  EXPECT_EQ(styled.ListStyleType, lbUpperRoman);

  // display: none takes no room and paints nothing.
  auto none = d.Prop(u"div");
  none->Props[Display] = std::u16string(u"none");
  none->Props[html::Height] = 50;
  TBlock hidden(&d.list, *none, &d.list);
  IndentManager mgr;
  mgr.Reset(0, 500);
  mgr.Width = 500;
  int maxWidth = 7, curs = 0, mn = 1, mx = 1;
  EXPECT_EQ(hidden.DrawLogic(*d.canvas, 0, 0, 0, 0, 500, 0, 0, mgr, maxWidth, curs), 0);
  EXPECT_EQ(maxWidth, 0);
  hidden.MinMaxWidth(*d.canvas, mn, mx);
  EXPECT_EQ(mn + mx, 0);
  EXPECT_EQ(hidden.Draw1(*d.canvas, {0, 0, 500, 500}, mgr, 0, 0, 0), 0);
}

TEST(HtmlBlocks, PageSectionsEndThePageOnlyBelowItsTop) {
  const struct {
    int yDraw, expected;
  } cases[] = {{300, 300}, {3, 1000}, {5, 1000}, {6, 6}, {1200, 1000}};
  for (const auto& c : cases) {
    Doc d;
    d.list.Printing = true;
    d.list.YOff = 0;
    d.list.PageBottom = 1000;
    TPage page(&d.list);
    IndentManager mgr;
    int maxWidth = 0, curs = 0;
    page.DrawLogic(*d.canvas, 0, c.yDraw, 0, 0, 500, 0, 0, mgr, maxWidth, curs);
    page.Draw1(*d.canvas, {0, 0, 500, 1000}, mgr, 0, 0, 0);
    EXPECT_EQ(d.list.PageBottom, c.expected) << c.yDraw;
  }
}

}  // namespace

namespace {

TEST(HtmlBlocks, StyleGettersOfTheBoxes) {
  const struct {
    const char16_t* z;
    int32_t expected;
  } zs[] = {{u"3", 3}, {u"-2", -2}, {u"+4", 4}, {u"auto", 0}, {u"1.5", 0}, {u"", 0}, {u"99999999999999", 1000000000}};
  for (const auto& c : zs) {
    html::TProperties p;
    p.Props[html::ZIndex] = std::u16string(c.z);
    EXPECT_EQ(p.GetZIndex(), c.expected) << rtl::ToUtf8(c.z);
  }
  html::TProperties p;
  EXPECT_EQ(p.GetListStyleType(), html::lbBlank);
  p.Props[html::ListStyleType] = std::u16string(u"lower-roman");
  EXPECT_EQ(p.GetListStyleType(), html::lbLowerRoman);
  p.Props[html::ListStyleType] = std::u16string(u"Lower-Roman");
  EXPECT_EQ(p.GetListStyleType(), html::lbBlank);
  p.Props[html::ListStyleImage] = std::u16string(u"url(\"dot.png\")");
  EXPECT_EQ(p.GetListStyleImage(), u"dot.png");
  html::AlignmentType a = html::ANone;
  p.Props[html::VerticalAlign] = std::u16string(u"text-top");
  EXPECT_TRUE(p.GetVertAlign(a));
  EXPECT_EQ(a, html::ATop);
  p.Props[html::VerticalAlign] = std::u16string(u"10px");
  EXPECT_FALSE(p.GetVertAlign(a));
  // Only colours the element set itself count.
  p.Props[html::BackgroundColor] = int32_t{0xFF};
  EXPECT_EQ(p.GetBackgroundColor(), html::clNone);
  p.Originals[html::BackgroundColor] = true;
  EXPECT_EQ(p.GetBackgroundColor(), 0xFF);
}

TEST(HtmlBlocks, TheTreeOutlineNamesBlocksTextsAndOtherSections) {
  Doc d;
  auto p = d.Prop(u"div");
  p->Props[MarginTop] = 7;
  TBlock block(&d.list, *p, &d.list);
  block.MyCell->Items.push_back(std::make_unique<TPage>(&d.list));
  EXPECT_EQ(block.FormTree(u""), u"div.  7  0\r\n   ----\r\n");
}

}  // namespace
