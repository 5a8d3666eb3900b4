// Character formatting read from RTF, copied into text styles and drawn into
// a metafile: the recorded fonts are the styles' fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/canvas.h"
#include "platform/gdi/emf_records.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/streams.h"
#include "richtext/model/rv_style.h"
#include "tests/richtext/model/rtf_items.h"
#include "tests/richtext/model/rtf_runs.h"
#include "tests/richtext/model/test_document.h"

using namespace richtext;
using richtext::test::ReadRuns;
using richtext::test::TextRun;


TEST(RtfRuns, FormattingReachesTheMetafileFonts) {
  const std::vector<TextRun> runs = ReadRuns(
      "{\\rtf1{\\fonttbl{\\f0 Times New Roman;}{\\f1 Arial;}}{\\colortbl;\\red255\\green0\\blue0;"
      "\\red0\\green0\\blue255;}"
      "{\\f1\\fs30\\b\\cf1\\chcbpat2 Bold}{\\f0\\fs21\\i\\strike Ital}{\\f1\\fs20\\uldb Dbl}"
      "{\\f0\\fs24\\super\\caps\\expndtw30 Up}{\\f1\\fs20\\uldash Dash}}");
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs[0].style.FontName, u"Arial");
  EXPECT_EQ(runs[0].style.Color, 0x0000FFu);
  EXPECT_EQ(runs[0].style.BackColor, 0xFF0000u);
  EXPECT_EQ(runs[2].style.UnderlineType, rvutDouble);
  EXPECT_EQ(runs[3].style.SubSuperScriptType, rvsssSuperScript);
  EXPECT_TRUE(runs[3].style.AllCaps);
  EXPECT_EQ(runs[3].style.CharSpacing, 2);
  EXPECT_EQ(runs[4].style.UnderlineType, rvutDashed);

  auto sheet = MakeSharedStyleSheet();
  std::vector<int> styleNos;
  for (const TextRun& run : runs) styleNos.push_back(sheet->FindTextStyle(run.style));
  graphics::Metafile mf;
  mf.SetWidth(480);
  mf.SetHeight(100);
  {
    gdi::MetafileCanvas c(mf);
    int x = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
      sheet->ApplyStyle(c, styleNos[i], rvbdUnspecified, false, false, nullptr, false, false, false);
      sheet->ApplyStyleColor(c, styleNos[i], 0, false, rvcmColor);
      sheet->DrawStyleText(runs[i].text, c, 0, 0, styleNos[i], 0, x, 10, 60, 20, 40, 0, 0, false, true,
                           rvbdUnspecified, nullptr, -1, -1);
      x += 80;
    }
  }
  struct Font { std::u16string face; int height, weight; bool italic, strike; };
  std::vector<Font> fonts;
  gdi::EnumEnhMetaFile(mf.EnhancedData(), [&](const gdi::EmfRecord& r) {
    if (r.Type() == gdi::EMR_EXTCREATEFONTINDIRECTW) {
      const gdi::LogFont lf = gdi::ReadExtCreateFont(r).elfLogFont;
      fonts.push_back({lf.FaceName(), lf.lfHeight, lf.lfWeight, lf.lfItalic != 0, lf.lfStrikeOut != 0});
    }
    return true;
  });
  auto has = [&](const std::u16string& face, int height, int weight, bool italic, bool strike) {
    for (const Font& f : fonts)
      if (f.face == face && f.height == height && f.weight == weight && f.italic == italic && f.strike == strike)
        return true;
    return false;
  };
  EXPECT_TRUE(has(u"Arial", -20, 700, false, false));            // 15 points
  EXPECT_TRUE(has(u"Times New Roman", -14, 400, true, true));    // 10.5 points
  EXPECT_TRUE(has(u"Arial", -13, 400, false, false));            // the double underline is drawn, not a font flag
}

TEST(RtfRuns, BackgroundAndUnderlineReachTheMetafile) {
  const std::vector<TextRun> runs = ReadRuns(
      "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green255\\blue0;}{\\f0\\fs20\\ul\\chcbpat1 Under}}");
  ASSERT_EQ(runs.size(), 1u);
  auto sheet = MakeSharedStyleSheet();
  const int no = sheet->FindTextStyle(runs[0].style);
  // Where the font's outline metrics put the underline, measured apart.
  graphics::Bitmap probe{10, 10};
  auto pc = gdi::BitmapCanvas(probe);
  sheet->ApplyStyle(*pc, no, rvbdUnspecified, false, false, nullptr, false, false, false);
  gdi::OutlineTextMetricW otm{};
  ASSERT_NE(sheet->GraphicInterface().GetOutlineTextMetrics(*pc, sizeof(otm), &otm), 0u);
  const int thick = std::max(1, otm.otmsUnderscoreSize);
  const int top = 10, left = 20, width = 60;
  const int lineY = top + otm.otmTextMetrics.tmAscent + thick / 2 - otm.otmsUnderscorePosition;

  graphics::Metafile mf;
  mf.SetWidth(200);
  mf.SetHeight(60);
  {
    gdi::MetafileCanvas c(mf);
    sheet->ApplyStyle(c, no, rvbdUnspecified, false, false, nullptr, false, false, false);
    sheet->DrawTextBack(c, 0, no, left, top, width, 20, 0, false, rvcmColor);
    sheet->ApplyStyleColor(c, no, 0, false, rvcmColor);
    sheet->DrawStyleText(runs[0].text, c, 0, 0, no, 0, left, top, width, 20, 40, 0, 0, false, true,
                         rvbdUnspecified, nullptr, -1, -1);
  }
  std::vector<gdi::Rect> fills;
  std::vector<gdi::Point> lineEnds;
  bool lastFontUnderlined = false, textUnderlined = false;
  gdi::EnumEnhMetaFile(mf.EnhancedData(), [&](const gdi::EmfRecord& r) {
    if (r.Type() == gdi::EMR_BITBLT || r.Type() == gdi::EMR_FILLRGN) fills.push_back(r.RectL(8));
    if (r.Type() == gdi::EMR_MOVETOEX || r.Type() == gdi::EMR_LINETO) lineEnds.push_back(r.PointL(8));
    if (r.Type() == gdi::EMR_EXTCREATEFONTINDIRECTW)
      lastFontUnderlined = gdi::ReadExtCreateFont(r).elfLogFont.lfUnderline != 0;
    if (r.Type() == gdi::EMR_EXTTEXTOUTW) textUnderlined = lastFontUnderlined;
    return true;
  });
  // The background fills the run's rectangle (bounds are inclusive).
  ASSERT_FALSE(fills.empty());
  EXPECT_EQ(fills[0].left, left);
  EXPECT_EQ(fills[0].top, top);
  EXPECT_EQ(fills[0].right, left + width - 1);
  EXPECT_EQ(fills[0].bottom, top + 20 - 1);
  // The underline is a drawn line across the run, not a font flag.
  EXPECT_FALSE(textUnderlined);
  ASSERT_EQ(lineEnds.size(), 2u);
  EXPECT_EQ(lineEnds[0].x, left);
  EXPECT_EQ(lineEnds[1].x, left + width);
  EXPECT_EQ(lineEnds[0].y, lineY);
  EXPECT_EQ(lineEnds[1].y, lineY);
}

TEST(RtfItems, ParagraphsLineBreaksAndTabs) {
  test::TestDocument doc;
  ASSERT_EQ(test::AppendRtf(doc, "{\\rtf1\\ansi Tab A\\tab B\\par CR A\\\nB\\par This is a line break.\\line "
                                 "Here is the new line.\\par}"),
            rtf_ec_OK);
  std::vector<std::string> shape;  // "P" paragraph start, "L" line start, "+" continuation
  std::vector<std::u16string> texts;
  for (int i = 0; i < doc.ItemCount(); ++i) {
    const TCustomRVItemInfo* item = doc.GetItem(i);
    shape.push_back(item->SameAsPrev() ? "+" : item->BR() ? "L" : "P");
    texts.push_back(item->StyleNo == rvsnTab ? u"<tab>" : doc.GetItemTextW(i));
    if (item->StyleNo >= 0 && (item->ItemOptions & ItemOpt(rvioUnicode))) {
      EXPECT_EQ(item->ItemText.size() % 2, 0u);
    }
  }
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"Tab A", u"<tab>", u"B", u"CR A", u"B", u"This is a line break.",
                                                u"Here is the new line."}));
  EXPECT_EQ(shape, (std::vector<std::string>{"P", "+", "+", "P", "P", "P", "L"}));
}
