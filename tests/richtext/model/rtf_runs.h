// Test helper: the runs of text of an RTF document, each with its character
// formatting copied field by field into a text style.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/streams.h"
#include "richtext/import/rtf_reader.h"
#include "richtext/model/rv_style.h"

namespace richtext::test {


struct TextRun {
  std::u16string text;
  TFontInfo style;
};

// Each run of text with its character formatting as a text style.
inline std::vector<TextRun> ReadRuns(const std::string& rtf) {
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


}  // namespace richtext::test
