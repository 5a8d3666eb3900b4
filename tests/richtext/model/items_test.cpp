// Document items: option rules, Boolean answers, extra properties, the
// class registry, copying, restyling, and the tab and break kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/gdi/canvas.h"
#include "platform/graphics/bitmap.h"
#include "richtext/format/draw_items.h"
#include "richtext/model/rv_item.h"
#include "tests/richtext/model/test_document.h"

using namespace richtext;

namespace {

// A registered kind of its own, as the units of later kinds register theirs.
class SeqLikeItem : public TRVNonTextItemInfo {
 public:
  using TRVNonTextItemInfo::TRVNonTextItemInfo;
  std::unique_ptr<TCustomRVItemInfo> NewInstance(TCustomRVData* d) const override {
    return std::make_unique<SeqLikeItem>(d);
  }
};
std::unique_ptr<TCustomRVItemInfo> NewSeqLike(TCustomRVData* d) { return std::make_unique<SeqLikeItem>(d); }
std::unique_ptr<TCustomRVItemInfo> NewOther(TCustomRVData* d) { return std::make_unique<TRVTextItemInfo>(d); }

bool Refused(int styleNo, TRVItemClass cls) {
  try {
    RegisterItemClass(styleNo, cls);
  } catch (const EDuvoZareError& e) {
    return e.Message() == u"Can't register DuvoZare item type - this StyleNo is already registered";
  }
  return false;
}

}  // namespace

TEST(Items, OptionSetterRules) {
  TRVTextItemInfo t;
  t.ItemOptions = ItemOpt(rvioPageBreakBefore) | ItemOpt(rvioBR);
  t.SetSameAsPrev(true);
  EXPECT_EQ(t.ItemOptions, ItemOpt(rvioSameAsPrev));
  t.SetClearLeft(true);  // no effect while the item continues its line
  EXPECT_FALSE(t.ClearLeft());
  t.SetPageBreakBefore(true);
  EXPECT_EQ(t.ItemOptions, ItemOpt(rvioPageBreakBefore));
  t.SetBR(true);  // clears only the continuation
  EXPECT_EQ(t.ItemOptions, ItemOpt(rvioPageBreakBefore) | ItemOpt(rvioBR));
  EXPECT_FALSE(t.CanBeBorderStart());
  EXPECT_TRUE(t.ParaStart(true));
  EXPECT_FALSE(t.ParaStart(false));
  t.SetClearRight(true);
  EXPECT_TRUE(t.ClearRight());

  TRVBreakItemInfo br;
  br.SetBR(true);  // a full-width item never takes a line break
  EXPECT_FALSE(br.BR());
  EXPECT_TRUE(br.GetBoolValue(rvbpFullWidth));
  EXPECT_TRUE(br.GetBoolValue(rvbpIgnorePara));
  EXPECT_FALSE(br.GetBoolValueEx(rvbpPrintToBMP, nullptr));

  // Copied through the setters in order: the page break, set after the line
  // break, clears it again.
  TRVTextItemInfo copy;
  copy.AssignParaProperties(t);
  EXPECT_EQ(copy.ItemOptions, ItemOpt(rvioPageBreakBefore) | ItemOpt(rvioClearRight));
}

TEST(Items, RegistryAndCreation) {
  EXPECT_TRUE(Refused(-9, &NewSeqLike));
  EXPECT_TRUE(Refused(-1, &NewSeqLike));
  RegisterItemClass(-10, &NewSeqLike);  // accepted: only -9 and above are refused
  RegisterItemClass(-202, &NewSeqLike);
  RegisterItemClass(-202, &NewSeqLike);  // the same class again: silently
  EXPECT_TRUE(Refused(-202, &NewOther));

  struct Case { int styleNo; bool made; int kind; };
  const Case cases[] = {{-7, false, 0}, {-2, false, 0}, {-201, false, 0}, {5, true, 5},
                        {rvsnTab, true, rvsnTab}, {rvsnBreak, true, rvsnBreak}, {-202, true, -202}};
  for (const Case& c : cases) {
    auto item = CreateItemByStyleNo(c.styleNo, nullptr);
    ASSERT_EQ(item != nullptr, c.made) << c.styleNo;
    if (item) {
      EXPECT_EQ(item->StyleNo, c.kind);
    }
  }
  EXPECT_NE(dynamic_cast<TRVTextItemInfo*>(CreateItemByStyleNo(5, nullptr).get()), nullptr);
  EXPECT_NE(dynamic_cast<SeqLikeItem*>(CreateItemByStyleNo(-202, nullptr).get()), nullptr);
  // -10 is a built-in kind: the registry entry is never asked for it.
  EXPECT_EQ(dynamic_cast<SeqLikeItem*>(CreateItemByStyleNo(-10, nullptr).get()), nullptr);

  UnregisterItemClass(&NewSeqLike);
  EXPECT_EQ(CreateItemByStyleNo(-202, nullptr), nullptr);
}

TEST(Items, AssignDuplicateAndExtraProperties) {
  TRVBreakItemInfo br;
  br.StyleNo = rvsnBreak;
  br.ParaNo = 3;
  br.ItemOptions = ItemOpt(rvioPageBreakBefore);
  br.Hint = u"hint";
  br.Tag = u"tag";
  br.LineWidth = 4;
  TRVTabItemInfo tab;
  tab.Assign(br);  // another class: everything but the kind
  EXPECT_EQ(tab.StyleNo, rvsnTab);
  EXPECT_EQ(tab.ParaNo, 3);
  EXPECT_EQ(tab.ItemOptions, ItemOpt(rvioPageBreakBefore));
  EXPECT_EQ(tab.Hint, u"hint");
  EXPECT_TRUE(tab.Tag.empty());

  TRVCPInfo cp;
  cp.Name = u"here";
  br.Checkpoint = &cp;
  std::unique_ptr<TRVCPInfo> cpCopy;
  auto dup = br.CreateDuplicate(nullptr, true, &cpCopy);
  br.Checkpoint = nullptr;
  auto* dupBreak = dynamic_cast<TRVBreakItemInfo*>(dup.get());
  ASSERT_NE(dupBreak, nullptr);
  EXPECT_EQ(dupBreak->LineWidth, 4);
  EXPECT_EQ(dupBreak->Tag, u"tag");
  ASSERT_NE(cpCopy, nullptr);
  EXPECT_EQ(cpCopy->Name, u"here");

  int v = 0;
  std::u16string s;
  struct Case { const char* what; bool got, want; };
  const Case cases[] = {
      {"no integer 23 anywhere", br.GetExtraIntPropertyEx(23, v), false},
      {"text has no integer properties", TRVTextItemInfo().GetExtraIntPropertyEx(rvepVShift, v), false},
      {"break line width", br.GetExtraIntPropertyEx(200, v) && v == 4, true},
      {"non-text hidden flag", br.SetExtraIntProperty(rvepHidden, 1) && br.Hidden, true},
      {"hint string", br.GetExtraStrPropertyEx(rvespHint, s) && s == u"hint", true},
      {"alt is no base string", br.GetExtraStrProperty(rvespAlt, s), false},
      {"string 5 out of range", br.SetExtraStrPropertyEx(5, u"x"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(Items, ActualStyleAndRestyling) {
  auto sheet = MakeSharedStyleSheet();
  TRVTextItemInfo t;
  t.StyleNo = rvsnParaDefault;
  t.ParaNo = 1;
  EXPECT_EQ(t.GetActualTextStyleNo(sheet.get()), 0);  // DefStyleNo -1
  sheet->ParaStyles()[1].DefStyleNo = 4;
  EXPECT_EQ(t.GetActualTextStyleNo(sheet.get()), 4);
  EXPECT_EQ(t.GetActualTextStyleNo(nullptr), rvsnParaDefault);

  // A first pass collects old numbers; a replay gives them back in order.
  TRVTextItemInfo a, b;
  a.StyleNo = 2;
  b.StyleNo = rvsnParaDefault;  // skipped
  TRVTabItemInfo tab;
  tab.TextStyleNo = 3;
  const std::vector<int> map = {0, 1, 7, 9};
  std::vector<int> old;
  int index = 0;
  for (TCustomRVItemInfo* item : std::initializer_list<TCustomRVItemInfo*>{&a, &b, &tab})
    item->ChangeTextStyles(&map, nullptr, &old, index);
  EXPECT_EQ(a.StyleNo, 7);
  EXPECT_EQ(b.StyleNo, rvsnParaDefault);
  EXPECT_EQ(tab.TextStyleNo, 9);
  EXPECT_EQ(old, (std::vector<int>{2, 3}));
  EXPECT_EQ(index, 2);
  index = 0;
  for (TCustomRVItemInfo* item : std::initializer_list<TCustomRVItemInfo*>{&a, &b, &tab})
    item->ChangeTextStyles(nullptr, &old, nullptr, index);
  EXPECT_EQ(a.StyleNo, 2);
  EXPECT_EQ(tab.TextStyleNo, 3);

  // Deleting unused styles: kept styles move down past the deleted ones.
  TRVDeleteUnusedStylesData d(true, true, false);
  for (int i = 0; i < sheet->TextStyles().Count(); ++i) sheet->TextStyles()[i].Standard = false;
  d.Init(*sheet);
  a.StyleNo = 4;
  a.MarkStylesInUse(d);
  d.ConvertToShifts();
  a.UpdateStyles(d);
  EXPECT_EQ(a.StyleNo, 0);
}

TEST(TabsAndBreaks, SizesAndText) {
  test::TestDocument doc;
  TRVScreenAndDevice sad;
  sad.ppixScreen = sad.ppiyScreen = 96;
  sad.ppixDevice = sad.ppiyDevice = 600;
  graphics::Bitmap bmp{10, 10};
  auto canvas = gdi::BitmapCanvas(bmp);
  TRVBreakItemInfo br(&doc, 30, rvbsLine, clNone);
  TRVDrawLineInfo dli;
  int hshift = 7, desc = 0;
  br.OnDocWidthChange(1000, dli, true, *canvas, &doc, &sad, hshift, desc, false, false, false);
  EXPECT_EQ(dli.Height, 2 * ScreenToDeviceY(15, sad) + 1);
  EXPECT_EQ(dli.Width, 1000 - 2 * ScreenToDeviceX(5, sad));
  EXPECT_EQ(hshift, 7);  // left as the caller set it
  TRVBreakItemInfo thin(&doc, 1, rvbsLine, clNone);
  thin.OnDocWidthChange(1000, dli, true, *canvas, &doc, &sad, hshift, desc, false, false, false);
  EXPECT_EQ(dli.Height, 2 * ScreenToDeviceY(5, sad) + 1);

  EXPECT_EQ(thin.AsText(5, &doc, {}, true, false, 0), "-----");
  EXPECT_EQ(br.AsText(3, &doc, {}, true, false, 0), "===");
  EXPECT_EQ(br.AsText(0, &doc, {}, true, false, 0), "=");
  EXPECT_EQ(br.AsText(2, &doc, {}, true, true, 0), std::string("=\0=\0", 4));
  TRVTabItemInfo tab(&doc);
  EXPECT_EQ(tab.AsText(80, &doc, {}, true, false, 0), "\t");

  tab.TextStyleNo = 1;
  tab.OnDocWidthChange(1000, dli, false, *canvas, &doc, nullptr, hshift, desc, false, false, false);
  gdi::TextMetricW tm{};
  ASSERT_TRUE(doc.Sheet().GraphicInterface().GetTextMetrics(*canvas, tm));
  EXPECT_EQ(dli.Height, tm.tmHeight);
  EXPECT_EQ(dli.Width, 0);
  EXPECT_EQ(desc, tm.tmDescent);
}

TEST(TabsAndBreaks, LeaderCopiesEveryLeaderWidth) {
  test::TestDocument doc;
  doc.Sheet().TextStyles()[0].Color = 0;
  graphics::Bitmap bmp{200, 30};
  bmp.Fill(graphics::Color(0xFFFFFF));
  auto canvas = gdi::BitmapCanvas(bmp);
  TRVTabItemInfo tab(&doc);
  tab.Leader = u"-";
  doc.Sheet().ApplyStyle(*canvas, 0, rvbdUnspecified, false, false, nullptr, false, false, false);
  const int t = doc.Sheet().GraphicInterface().TextWidth(*canvas, u"-");
  ASSERT_GT(t, 0);
  TRVDrawLineInfo dli(10, 5, 10 * t, 16, 0, true);
  tab.Paint(10, 5, *canvas, 0, dli, &doc, false);
  canvas.reset();
  // Columns with ink along the row the dashes sit on.
  std::vector<int> starts;
  int row = -1;
  for (int y = 0; y < 30 && row < 0; ++y)
    for (int x = 0; x < 200; ++x)
      if (bmp.ScanLine(y)[4 * x] < 128) {
        row = y;
        break;
      }
  ASSERT_GE(row, 0);
  bool inked = false;
  for (int x = 0; x < 200; ++x) {
    const bool ink = bmp.ScanLine(row)[4 * x] < 128;
    if (ink && !inked) starts.push_back(x);
    inked = ink;
  }
  // Copies from X + t, one every t, the last ending a width before the end.
  ASSERT_EQ(starts.size(), 8u);
  for (size_t i = 1; i < starts.size(); ++i) EXPECT_EQ(starts[i] - starts[i - 1], t);
  EXPECT_GE(starts.front(), 10 + t);
  EXPECT_LT(starts.front(), 10 + 2 * t);
}

TEST(TabsAndBreaks, BreakBandOnScreenAndInPrint) {
  test::TestDocument doc;
  doc.Sheet().TextStyles()[0].Color = 0;
  TRVBreakItemInfo br(&doc, 3, rvbsLine, clNone);
  graphics::Bitmap bmp{120, 60};
  bmp.Fill(graphics::Color(0xFFFFFF));
  auto canvas = gdi::BitmapCanvas(bmp);
  TRVDrawLineInfo dli;
  int hshift = 0, desc = 0;
  br.OnDocWidthChange(110, dli, false, *canvas, &doc, nullptr, hshift, desc, false, false, false);
  ASSERT_EQ(dli.Height, 11);
  ASSERT_EQ(dli.Width, 100);
  br.PaintFullWidth(10, 110, 5, *canvas, 0, doc.Sheet(), {0, 0, 120, 60}, &doc, dli, 0, 0, nullptr, false);
  // Printing maps the colour through the colour mode: red prints gray.
  br.Color = clRed;
  TRVScreenAndDevice sad;
  sad.ppixScreen = sad.ppiyScreen = sad.ppixDevice = sad.ppiyDevice = 96;
  br.Print(*canvas, 10, 30, 110, false, false, sad, 0, rvcmGrayScale, &doc, dli, 1, false);
  canvas.reset();
  auto rows = [&](int x, int y0, int y1) {
    std::vector<int> r;
    for (int y = y0; y < y1; ++y)
      if (bmp.ScanLine(y)[4 * x + 1] < 200) r.push_back(y);
    return r;
  };
  EXPECT_EQ(rows(50, 0, 30), (std::vector<int>{9, 10, 11}));  // three rows centred on the draw item
  EXPECT_EQ(rows(50, 30, 60), (std::vector<int>{34, 35, 36}));
  const uint8_t* p = bmp.ScanLine(35) + 4 * 50;
  EXPECT_EQ(p[0], p[1]);
  EXPECT_EQ(p[1], p[2]);
  EXPECT_TRUE(rows(5, 0, 60).empty());  // nothing left of the band
}

TEST(TabsAndBreaks, EmptyLeaderDrawsOnlyTheArrowOfShownSpecialCharacters) {
  for (bool shown : {false, true}) {
    test::TestDocument doc;
    doc.Sheet().TextStyles()[0].Color = 0;
    if (shown) doc.options = rvoShowSpecialCharacters;
    graphics::Bitmap bmp{100, 30};
    bmp.Fill(graphics::Color(0xFFFFFF));
    auto canvas = gdi::BitmapCanvas(bmp);
    TRVTabItemInfo tab(&doc);
    TRVDrawLineInfo dli(10, 5, 60, 16, 0, true);
    tab.Paint(10, 5, *canvas, 0, dli, &doc, false);
    canvas.reset();
    int left = 100, right = -1;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 100; ++x)
        if (bmp.ScanLine(y)[4 * x] < 128) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    if (!shown) {
      EXPECT_EQ(right, -1);
    } else {
      // At most 10 px long, centred in the 60-px tab.
      EXPECT_GE(left, 10 + 30 - 6);
      EXPECT_LE(right, 10 + 30 + 6);
      EXPECT_GE(right - left, 8);
    }
  }
}
