// The report component: a document built item by item, laid out a page per
// call on a 96-dpi bitmap canvas; where pages begin under the break rules,
// the page queries, the fixed messages and drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/canvas.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/metafile_play.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "richtext/model/engine_error.h"
#include "richtext/tables/printable.h"

namespace richtext {
namespace {

constexpr int kWidth = 600;

struct Report {
  std::unique_ptr<TRVStyle> sheet = MakeSharedStyleSheet();
  TDUZaduzeVavavu r;
  graphics::Bitmap bmp{kWidth, 400};
  std::unique_ptr<gdi::Canvas> owned = gdi::BitmapCanvas(bmp);
  gdi::Canvas& canvas = *owned;

  Report() { r.DuvoZare().SetStyle(sheet.get()); }
  ~Report() {
    r.Clear();
    r.DuvoZare().SetStyle(nullptr);
  }
  // A paragraph style with these options (bits of TRVParaOption).
  int Para(uint8_t options) {
    TParaInfo& p = sheet->ParaStyles().Add();
    p.Options = options;
    return sheet->ParaStyles().Count() - 1;
  }
  void Add(const std::string& text, int para = 0, int style = 0) {
    r.DuvoZare().AddNL(std::u16string(text.begin(), text.end()), style, para);
  }
  TReportRVData& Data() { return r.DuvoZare().ReportData(); }
  // The height of the first line, once formatted.
  int LineHeight() {
    r.Init(canvas, kWidth);
    const TRVDrawLineInfo* d = Data().DrawItems[0];
    return d->Height + d->GetExtraSpaceBelow() + d->GetExtraSpaceAbove();
  }
  // Paginates as the document engine does; the first item of every page.
  std::vector<int> Pages(int height) {
    r.Init(canvas, kWidth);
    r.FormatNextPage(height);
    for (int n = 1; n < r.PagesCount(); ++n) r.FormatNextPage(height);
    std::vector<int> starts;
    for (int p = 1; p <= r.PagesCount(); ++p) {
      int item = -1, offs = -1;
      r.GetFirstItemOnPage(p, item, offs);
      starts.push_back(offs > 1 ? item * 1000 + offs : item);
    }
    return starts;
  }
};

std::string Words(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "word" + std::to_string(i) + " ";
  return s;
}

TEST(Report, EmptyOneAndManyPages) {
  {
    Report t;
    t.r.Init(t.canvas, kWidth);
    EXPECT_TRUE(t.r.Finished());
    EXPECT_FALSE(t.r.FormatNextPage(500));
    EXPECT_EQ(t.r.PagesCount(), 0);
  }
  {
    Report t;
    t.Add("one line");
    t.r.Init(t.canvas, kWidth);
    EXPECT_TRUE(t.r.FormatNextPage(500));
    EXPECT_TRUE(t.r.Finished());
    EXPECT_EQ(t.r.PagesCount(), 1);
  }
  Report t;
  for (int i = 0; i < 30; ++i) t.Add("paragraph " + std::to_string(i));
  const int h = t.LineHeight();
  // Ten lines and a half a page: the page being filled counts once begun.
  t.r.Init(t.canvas, kWidth);
  t.r.FormatNextPage(h * 21 / 2);
  EXPECT_EQ(t.r.PagesCount(), 2);
  EXPECT_EQ(t.Pages(h * 21 / 2), (std::vector<int>{0, 10, 20}));
  const int endAt = t.r.EndAt;
  EXPECT_FALSE(t.r.FormatNextPage(h * 21 / 2));
  EXPECT_EQ(t.r.PagesCount(), 3);
  EXPECT_EQ(t.r.EndAt, endAt);
  EXPECT_EQ(t.r.GetLastPageHeight(), 10 * h);
  EXPECT_EQ(t.r.GetPageNo(&t.Data(), 15, 1), 2);
  EXPECT_EQ(t.r.GetPageNo(&t.Data(), 29, 1), 3);
  int s = 0, e = 0, part = 0;
  t.Data().GetDrawItemsRange(2, s, e, part);
  EXPECT_EQ(std::vector<int>({s, e, part}), (std::vector<int>{10, 19, -1}));
  t.Data().GetDrawItemsRange(4, s, e, part);
  EXPECT_EQ(s, -1);
  // Reset forgets the pages only.
  t.r.Reset();
  EXPECT_EQ(t.r.PagesCount(), 0);
  EXPECT_FALSE(t.r.Finished());
}

// Each case: paragraphs of one line (a number of words wraps into more),
// the page height in lines, the first item of every page.
struct BreakCase {
  const char* name;
  std::function<void(Report&)> build;
  int halfLines;  // page height in half lines
  std::vector<int> starts;
};

TEST(Report, BreakRules) {
  const std::vector<BreakCase> cases = {
      {"a page break starts the next paragraph on a new page, unless it already starts one",
       [](Report& t) {
         for (int i = 0; i < 25; ++i) t.Add("p" + std::to_string(i));
         t.Data().GetItem(4)->ItemOptions |= ItemOpt(rvioPageBreakBefore);
         t.Data().GetItem(14)->ItemOptions |= ItemOpt(rvioPageBreakBefore);
       },
       21, {0, 4, 14, 24}},
      {"a heading kept with the next paragraph moves with it",
       [](Report& t) {
         const int keep = t.Para(1 << rvpaoKeepWithNext);
         for (int i = 0; i < 9; ++i) t.Add("p" + std::to_string(i));
         t.Add("heading", keep);
         t.Add("after");
       },
       21, {0, 9}},
      {"a chain of headings that would empty the page breaks at the first candidate",
       [](Report& t) {
         const int keep = t.Para(1 << rvpaoKeepWithNext);
         for (int i = 0; i < 3; ++i) t.Add("heading" + std::to_string(i), keep);
         t.Add("after");
       },
       5, {0, 2}},
      {"lines kept together move as one paragraph",
       [](Report& t) {
         const int keep = t.Para(1 << rvpaoKeepLinesTogether);
         for (int i = 0; i < 9; ++i) t.Add("p" + std::to_string(i));
         t.Add(Words(60), keep);
       },
       21, {0, 9}},
      {"widow and orphan control moves the break to the paragraph's first line",
       [](Report& t) {
         const int wid = t.Para(1 << rvpaoWidowOrphanControl);
         for (int i = 0; i < 9; ++i) t.Add("p" + std::to_string(i));
         t.Add(Words(60), wid);
       },
       21, {0, 9}},
  };
  for (const BreakCase& c : cases) {
    SCOPED_TRACE(c.name);
    Report t;
    c.build(t);
    const int h = t.LineHeight();
    EXPECT_EQ(t.Pages(h * c.halfLines / 2), c.starts);
  }
}

TEST(Report, WithoutRulesAWrappedParagraphBreaksBetweenItsLinesAndSpaceAfterCounts) {
  Report t;
  for (int i = 0; i < 9; ++i) t.Add("p" + std::to_string(i));
  t.Add(Words(60));
  const int h = t.LineHeight();
  const std::vector<int> starts = t.Pages(h * 21 / 2);
  ASSERT_EQ(starts.size(), 2u) << ::testing::PrintToString(starts);
  EXPECT_EQ(starts[1] / 1000, 9);  // inside item 9, not at its start
  EXPECT_GT(starts[1] % 1000, 1);

  // Ten lines fit exactly; a space after on every line pushes the tenth over.
  Report s;
  for (int i = 0; i < 20; ++i) s.Add("p" + std::to_string(i));
  const int lh = s.LineHeight();
  EXPECT_EQ(s.Pages(lh * 10), (std::vector<int>{0, 10}));
  s.sheet->ParaStyles()[0].SetSpaceAfter(2);
  const std::vector<int> spaced = s.Pages(lh * 10);
  ASSERT_GE(spaced.size(), 2u);
  EXPECT_LT(spaced[1], 10);
}

TEST(Report, ALineTallerThanAPageStandsAlone) {
  Report t;
  TFontInfo& big = t.sheet->TextStyles().Add();
  big.SetSize(200);
  const int bigStyle = t.sheet->TextStyles().Count() - 1;
  t.Add("small");
  t.Add("BIG", 0, bigStyle);
  t.Add("small again");
  t.Add("BIG", 0, bigStyle);
  const int h = t.LineHeight();
  EXPECT_EQ(t.Pages(h * 3), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(t.r.Finished());
}

TEST(Report, FixedMessagesCountersAndPageNumbers) {
  Report t;
  t.Add("text");
  try {
    t.r.DuvoZare().Format();
    ADD_FAILURE() << "Format formatted";
  } catch (const EDuvoZareError& e) {
    EXPECT_EQ(e.Message(), u"Do not call DUZaduzeVavavu.DuvoZare.Format. Use DUZaduzeVavavu.Init");
  }
  t.r.FormattingID = 9999;
  t.r.Init(t.canvas, kWidth);
  EXPECT_EQ(t.r.FormattingID, 0);
  t.r.PageNoFromNumber = 5;
  EXPECT_EQ(t.r.GetDispPageNo(1), 5);
  EXPECT_EQ(t.r.GetDispPageNo(3), 7);
  t.r.OnGetPageNumber = [](TDUZaduzeVavavu*, int page, int& shown) { shown = page * 100; };
  EXPECT_EQ(t.r.GetDispPageNo(3), 300);
  EXPECT_THROW(t.Data().CheckPageNo(2), EDuvoZareError);
  // The control shows its own margins again after each call.
  t.r.DuvoZare().TopMargin = 7;
  t.r.Init(t.canvas, kWidth);
  t.r.FormatNextPage(500);
  EXPECT_EQ(t.r.DuvoZare().TopMargin, 7);
  EXPECT_EQ(t.Data().TmpTMPix, 7);

  Report none;
  none.Add("x");
  none.r.DuvoZare().SetStyle(nullptr);
  EXPECT_THROW(none.r.Init(none.canvas, kWidth), EDuvoZareError);
  none.r.DuvoZare().SetStyle(none.sheet.get());
}

// Pixels with ink (not white).
int DarkPixels(const graphics::Bitmap& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if ((b.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++n;
  return n;
}

TEST(Report, DrawingAtAnOffsetEqualsDrawingShifted) {
  Report t;
  for (int i = 0; i < 8; ++i) t.Add("Drawn words in line " + std::to_string(i));
  t.r.Init(t.canvas, kWidth);
  t.r.FormatNextPage(300);
  ASSERT_EQ(t.r.PagesCount(), 1);
  auto draw = [&](int left, int top) {
    graphics::Bitmap b(kWidth + 100, 400);
    b.Fill(graphics::clWhite);
    auto owned = gdi::BitmapCanvas(b);
    gdi::Canvas& c = *owned;
    if (left || top) t.r.DrawPageAt(left, top, 1, c, true, 300);
    else t.r.DrawPage(1, c, true, 300);
    return b;
  };
  const graphics::Bitmap at0 = draw(0, 0), shifted = draw(100, 50);
  ASSERT_GT(DarkPixels(at0, 0, 0, kWidth, 300), 0);
  for (int y = 0; y < 300; y += 3)
    for (int x = 0; x < kWidth; x += 3) ASSERT_EQ(at0.Pixel(x, y), shifted.Pixel(x + 100, y + 50)) << x << "," << y;
}

// The ink of a bitmap up to (w, h), darker than the silver it is drawn on:
// its bounding box, amount, and the rows where bands of ink (lines) begin.
struct Ink {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, pixels = 0;
  std::vector<int> bands;
  Ink(const graphics::Bitmap& b, int w, int h) {
    bool inBand = false;
    for (int y = 0; y < h; ++y) {
      bool any = false;
      for (int x = 0; x < w; ++x)
        if (const graphics::Color c = b.Pixel(x, y); (c & 0xFF) + (c >> 8 & 0xFF) + (c >> 16 & 0xFF) < 3 * 0xB0) {
          left = std::min(left, x);
          top = std::min(top, y);
          right = std::max(right, x + 1);
          bottom = std::max(bottom, y + 1);
          ++pixels;
          any = true;
        }
      if (any && !inBand) bands.push_back(y);
      inBand = any;
    }
  }
};

TEST(Report, PreviewIntoAHalfSizeRectangleDrawsAtHalfScale) {
  Report t;
  for (int i = 0; i < 8; ++i) t.Add("Previewed words in line " + std::to_string(i));
  t.r.Init(t.canvas, kWidth);
  t.r.FormatNextPage(300);
  ASSERT_EQ(t.r.PagesCount(), 1);
  const gdi::Rect& m = t.Data().TmpMNormal;
  const int fullW = kWidth + m.left + m.right, fullH = 300 + m.top + m.bottom;
  auto draw = [&](bool preview, const gdi::Rect& r) {
    graphics::Bitmap b(fullW + 40, fullH + 40);
    b.Fill(graphics::clSilver);  // the preview paints its page white
    {
      auto owned = gdi::BitmapCanvas(b);
      gdi::Canvas& c = *owned;
      if (preview) t.r.DrawPreview(1, c, r);
      else t.r.DrawPageAt(r.left, r.top, 1, c, false, 300);
      // The mapping is given back: a pixel set afterwards lands where asked.
      EXPECT_EQ(gdi::GetMapMode(c.Handle()), gdi::MM_TEXT);
      c.SetPixel(fullW + 30, fullH + 30, graphics::clBlack);
    }
    EXPECT_EQ(b.Pixel(fullW + 30, fullH + 30) & 0xFFFFFF, 0u);
    return b;
  };
  const graphics::Bitmap full = draw(false, {10, 10, 10 + fullW, 10 + fullH});
  const graphics::Bitmap half = draw(true, {10, 10, 10 + fullW / 2, 10 + fullH / 2});
  // The page's rectangle is white, the rest untouched.
  EXPECT_EQ(half.Pixel(12, fullH / 2), 0xFFFFFFu | (half.Pixel(12, fullH / 2) & 0xFF000000u));
  EXPECT_EQ(half.Pixel(10 + fullW / 2 + 5, 12) & 0xFFFFFF, graphics::clSilver & 0xFFFFFF);
  // Every line where the full page has it, at half the distance from the
  // page's corner; glyphs realised at the smaller size run a little short.
  const Ink a(full, fullW + 20, fullH + 20), b(half, fullW + 20, fullH + 20);
  ASSERT_EQ(a.bands.size(), 8u);
  ASSERT_EQ(b.bands.size(), 8u);
  for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(b.bands[i] - 10, (a.bands[i] - 10) / 2.0, 1.5) << i;
  EXPECT_NEAR(b.left - 10, (a.left - 10) / 2.0, 2);
  EXPECT_NEAR(b.bottom - 10, (a.bottom - 10) / 2.0, 2);
  EXPECT_NEAR(b.right - 10, (a.right - 10) / 2.0, (a.right - 10) * 0.08);
}

}  // namespace
}  // namespace richtext
