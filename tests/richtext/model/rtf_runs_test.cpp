// Character formatting read from RTF, copied into text styles and drawn into
// a metafile: the recorded fonts are the styles' fonts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/canvas.h"
#include "platform/gdi/emf_records.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/streams.h"
#include "richtext/import/rtf_reader.h"
#include "richtext/model/rv_style.h"

using namespace richtext;

namespace {

struct TextRun {
  std::u16string text;
  TFontInfo style;
};

// Each run of text with its character formatting as a text style.
std::vector<TextRun> ReadRuns(const std::string& rtf) {
  TRVRTFReader r;
  std::vector<TextRun> runs;
  auto add = [&](const std::u16string& text) {
    const TRVRTFCharProperties& cp = r.RTFState().CharProps;
    TFontInfo f;
    const int fi = cp.FontIndex;
    f.FontName = !cp.FontName.empty() ? cp.FontName
                 : (fi >= 0 && fi < r.FontTable().Count()) ? r.FontTable()[fi].Name
                                                             : u"Arial";
    f.SizeDouble = cp.SizeDouble;
    graphics::FontStyles fs;
    if (cp.Style & fsBold) fs.Include(graphics::FontStyle::fsBold);
    if (cp.Style & fsItalic) fs.Include(graphics::FontStyle::fsItalic);
    if (cp.Style & fsUnderline) fs.Include(graphics::FontStyle::fsUnderline);
    if (cp.Style & fsStrikeOut) fs.Include(graphics::FontStyle::fsStrikeOut);
    f.Style = fs;
    f.AllCaps = cp.StyleEx & rtf_fs_AllCaps;
    f.Color = cp.Color;
    f.BackColor = cp.BackColor;
    f.UnderlineType = static_cast<TRVUnderlineType>(cp.UnderlineType);
    f.SubSuperScriptType = static_cast<TRVSubSuperScriptType>(cp.SScriptType);
    f.CharSpacing = cp.CharSpacingTw / 15;
    f.CharScale = cp.CharScaleX;
    runs.push_back({text, f});
  };
  r.OnNewUnicodeText = [&](TRVRTFReader&, const std::u16string& t, TRVRTFPosition) { add(t); };
  r.OnNewText = [&](TRVRTFReader&, const std::string& t, TRVRTFPosition) {
    add(std::u16string(t.begin(), t.end()));
  };
  rtl::MemoryStream s(rtf);
  EXPECT_EQ(r.ReadFromStream(s), rtf_ec_OK);
  return runs;
}

}  // namespace

TEST(RtfRuns, FormattingReachesTheMetafileFonts) {
  const std::vector<TextRun> runs = ReadRuns(
      "{\\rtf1{\\fonttbl{\\f0 Times New Roman;}{\\f1 Arial;}}{\\colortbl;\\red255\\green0\\blue0;"
      "\\red0\\green0\\blue255;}"
      "{\\f1\\fs30\\b\\cf1\\chcbpat2 Bold}{\\f0\\fs21\\i\\strike Ital}{\\f1\\fs20\\uldb Dbl}"
      "{\\f0\\fs24\\super\\caps\\expndtw30 Up}}");
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].style.FontName, u"Arial");
  EXPECT_EQ(runs[0].style.Color, 0x0000FFu);
  EXPECT_EQ(runs[0].style.BackColor, 0xFF0000u);
  EXPECT_EQ(runs[2].style.UnderlineType, rvutDouble);
  EXPECT_EQ(runs[3].style.SubSuperScriptType, rvsssSuperScript);
  EXPECT_TRUE(runs[3].style.AllCaps);
  EXPECT_EQ(runs[3].style.CharSpacing, 2);

  auto sheet = MakeSharedStyleSheet();
  std::vector<int> styleNos;
  for (const TextRun& run : runs) styleNos.push_back(sheet->FindTextStyle(run.style));
  graphics::Metafile mf;
  mf.SetWidth(400);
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
