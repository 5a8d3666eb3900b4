#include "pdfwriter/pdf_fonts.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "docengine/utils.h"
#include "pdfwriter/common/charsets.h"
#include "pdfwriter/common/cmap_texts.h"
#include "platform/gdi/font_mapper.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/truetype.h"
#include "platform/gdi/glyph_table.h"
#include "platform/rtl/numbers.h"

namespace pdfwriter {
namespace {

bool IsSymbolFace(const std::u16string& name) {
  return name == u"Symbol" || name == u"Wingdings" || name == u"Wingdings 2" || name == u"Wingdings 3" ||
         name == u"Webdings" || name == u"Marlett";
}

// The screen context with a font selected; everything is restored on scope end.
class SelectedFont {
 public:
  explicit SelectedFont(const graphics::Font& font) : dc_(gdi::GetDC()) {
    mapMode_ = gdi::GetMapMode(dc_);
    gdi::SetMapMode(dc_, gdi::MM_TEXT);
    gdi::LogFont lf = gdi::LogFontFromFont(font);
    if (IsSymbolFace(font.Name())) {
      // Symbol faces are asked for by their own character set.
      lf.lfCharSet = gdi::SYMBOL_CHARSET;
      lf.lfOutPrecision = gdi::OUT_TT_ONLY_PRECIS;
      lf.lfWeight = 400;
      lf.lfItalic = lf.lfUnderline = lf.lfStrikeOut = 0;
    }
    font_ = gdi::CreateFontIndirect(lf);
    previous_ = gdi::SelectObject(dc_, font_);
  }
  ~SelectedFont() {
    gdi::SelectObject(dc_, previous_);
    gdi::DeleteObject(font_);
    gdi::SetMapMode(dc_, mapMode_);
    gdi::ReleaseDC(dc_);
  }
  gdi::HDC dc() const { return dc_; }

 private:
  gdi::HDC dc_;
  gdi::HFONT font_{};
  gdi::HFONT previous_{};
  int mapMode_ = gdi::MM_TEXT;
};

std::string ReadFontData(gdi::HDC dc, uint32_t table) {
  const uint32_t size = gdi::GetFontData(dc, table, 0, nullptr, 0);
  if (size == gdi::GDI_ERROR || size == 0) return {};
  std::string data(size, '\0');
  if (gdi::GetFontData(dc, table, 0, data.data(), size) != size) return {};
  return data;
}

}  // namespace

int32_t TgtSortedWordArray::Add(uint16_t value) {
  const auto end = Values.begin() + Count;
  const auto at = std::lower_bound(Values.begin(), end, value);
  const int32_t index = static_cast<int32_t>(at - Values.begin());
  if (at != end && *at == value) return -(index + 1);
  if (Count == static_cast<int32_t>(Values.size())) Values.resize(Values.size() + 100);
  std::copy_backward(Values.begin() + index, Values.begin() + Count, Values.begin() + Count + 1);
  Values[index] = value;
  ++Count;
  return index;
}

int32_t TgtSortedWordArray::IndexOf(uint16_t value) const {
  const auto end = Values.begin() + Count;
  const auto at = std::lower_bound(Values.begin(), end, value);
  return at != end && *at == value ? static_cast<int32_t>(at - Values.begin()) : -1;
}

TgtPDFFont::TgtPDFFont(const graphics::Font& AFont, int32_t AFontObjRef, bool AIsCID, bool ASubset, bool ACharset)
    : FSubset(ASubset), FFontEncoding(AIsCID ? feCID : feWinAnsi), FFont(AFont),
      FFontInfo(std::make_unique<TgtPDFFontInfo>()) {
  (void)ACharset;  // every face the mapper yields is TrueType and supports the ANSI set
  TgtPDFFontInfo& info = *FFontInfo;
  info.FfiFontObjRef = AFontObjRef;
  const double size = std::abs(AFont.Size());
  info.FfiStrikeoutSize = std::trunc(size / 20);
  info.FfiStrikeoutPosition = std::abs(AFont.Height()) / 5;
  info.FfiUnderscoreSize = std::trunc(size / 10);
  const double dpi = docengine::ScreenDpi();

  graphics::Font measured(AFont);
  measured.SetSize(1000);
  {
    SelectedFont selected(measured);
    gdi::TextMetricW tm;
    gdi::GetTextMetricsW(selected.dc(), tm);
    const uint8_t pf = tm.tmPitchAndFamily;
    const bool hasData = gdi::GetFontData(selected.dc(), 0, 0, nullptr, 0) + 1 > 1;  // neither 0 nor GDI_ERROR
    if ((pf & gdi::TMPF_TRUETYPE) && hasData) info.FfiType = ftTrueType;
    else if ((pf & 0x0B) == 0x0B) info.FfiType = ftType1;
    info.FfiIsFixedPitch = !(pf & gdi::TMPF_FIXED_PITCH);
    gdi::Size extent;
    if (info.FfiIsFixedPitch && !ASubset && gdi::GetTextExtentPoint32W(selected.dc(), u" ", extent))
      info.FfiMaxWidth = static_cast<int32_t>(std::lround(docengine::PixelsToPoints(extent.cx)));
    for (int c = 32; c <= 255; ++c) {
      // Viewers advance codes 128-159 by the WinAnsi character's width.
      const char16_t ch = WinAnsiCharacter(static_cast<uint8_t>(c));
      if (gdi::GetTextExtentPoint32W(selected.dc(), std::u16string_view(&ch, 1), extent))
        info.FfiWidths[c] = docengine::PixelsToPoints(extent.cx);
    }
    info.FfiFlags = ((pf & 0x01) ? 0 : 1) + ((pf & 0x10) ? 2 : 0) + (tm.tmCharSet == 2 ? 4 : 0) +
                    ((pf & 0x40) ? 8 : 0) + (tm.tmCharSet != 2 ? 32 : 0) + (tm.tmItalic ? 64 : 0);
    info.FfiAscent = tm.tmAscent / dpi * 72;
    info.FfiDescent = -std::abs(tm.tmDescent) / dpi * 72;
    info.FfiCapHeight = info.FfiAscent;
    const int32_t idpi = static_cast<int32_t>(dpi);
    info.FfiAvgWidth = (tm.tmAveCharWidth / idpi) * 72;
    info.FfiFontWeight = tm.tmWeight;
    if (!info.FfiIsFixedPitch) info.FfiMaxWidth = (tm.tmMaxCharWidth / idpi) * 72;
    info.FfiFontBBox.Top = static_cast<int32_t>(std::lround(info.FfiAscent));
    info.FfiFontBBox.Right = info.FfiMaxWidth;
    info.FfiFontBBox.Bottom = static_cast<int32_t>(std::lround(info.FfiDescent));
    gdi::OutlineTextMetricW otm;
    if (info.FfiType == ftTrueType && gdi::GetOutlineTextMetricsW(selected.dc(), otm)) {
      info.FfiItalicAngle = otm.otmItalicAngle / 10;
      info.FfiStemV = 78;
      auto scaled = [&](double v) { return size * (v / dpi * 72) / 1000; };
      info.FfiStrikeoutSize = scaled(otm.otmsStrikeoutSize);
      info.FfiStrikeoutPosition = scaled(otm.otmsStrikeoutPosition);
      info.FfiUnderscoreSize = scaled(otm.otmsUnderscoreSize);
      info.FfiUnderscorePosition = scaled(otm.otmsUnderscorePosition);
    }
  }

  for (char16_t c : AFont.Name())
    if (c != u' ') FBaseFont += c < 0x80 ? static_cast<char>(c) : '?';
  const bool bold = AFont.Style().Has(graphics::FontStyle::fsBold);
  const bool italic = AFont.Style().Has(graphics::FontStyle::fsItalic);
  if (AFont.Name() != u"Symbol" && (bold || italic)) {
    FBaseFont += ",";
    if (bold) FBaseFont += "Bold";
    if (italic) FBaseFont += "Italic";
  }
}

TgtPDFFont::~TgtPDFFont() = default;

bool TgtPDFFont::IsEqual(const graphics::Font& AFont) const {
  using graphics::FontStyle;
  return FFont.Name() == AFont.Name() && FFont.Style().Has(FontStyle::fsBold) == AFont.Style().Has(FontStyle::fsBold) &&
         FFont.Style().Has(FontStyle::fsItalic) == AFont.Style().Has(FontStyle::fsItalic);
}

bool TgtPDFFont::IsEqual(const graphics::Font& AFont, TgtFontEncoding AEncoding, bool AIsIdentityH) const {
  return IsEqual(AFont) && FFont.Size() == AFont.Size() && FFontEncoding == AEncoding && FIsIdentityH == AIsIdentityH;
}

void TgtPDFFont::AddUsedCharacters(const std::u16string& AText) {
  if (!FSubset) return;
  std::u16string fresh;
  for (char16_t c : AText)
    if (c != u' ' && FIncludedCharCode.find(c) == std::u16string::npos && fresh.find(c) == std::u16string::npos)
      fresh += c;
  if (fresh.empty()) return;
  FIncludedCharCode += fresh;
  // The face's own character map, as the viewer will look the codes up.
  SelectedFont selected(FFont);
  std::vector<uint16_t> glyphs(fresh.size());
  if (gdi::GetGlyphIndicesW(selected.dc(), fresh, glyphs.data(), 0) == gdi::GDI_ERROR) return;
  for (uint16_t g : glyphs)
    if (std::find(FUsedGlyphs.begin(), FUsedGlyphs.end(), g) == FUsedGlyphs.end()) FUsedGlyphs.push_back(g);
}

namespace {

// The text each glyph of a shaped run stands for, from the cluster map
// (per code unit, its cluster's first glyph in glyph order). A cluster of as
// many glyphs as code units pairs them one to one, in reading order; any
// other cluster gives all its text to the glyph read first and none to the
// rest, so a ligature names every character it joins and text is never
// repeated. Empty when the map does not fit the run.
std::vector<std::u16string> GlyphTexts(const std::u16string& text, size_t glyphCount, const TgtWordArray& logClust,
                                       bool rtl) {
  if (logClust.size() != text.size() || glyphCount == 0) return {};
  std::vector<uint16_t> starts(logClust.begin(), logClust.end());
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  if (starts.back() >= glyphCount) return {};
  std::vector<std::u16string> out(glyphCount);
  for (size_t c = 0; c < starts.size(); ++c) {
    const size_t first = starts[c];
    const size_t end = c + 1 < starts.size() ? starts[c + 1] : glyphCount;
    std::u16string chars;
    for (size_t i = 0; i < text.size(); ++i)
      if (logClust[i] == first) chars += text[i];
    const size_t k = end - first;
    if (k == chars.size()) {
      for (size_t t = 0; t < k; ++t) out[first + t] = chars.substr(rtl ? k - 1 - t : t, 1);
    } else {
      out[rtl ? end - 1 : first] = chars;
    }
  }
  return out;
}

}  // namespace

void TgtPDFFont::AddUsedGlyphs(const std::u16string& AText, const TgtGlyphInfoList& AGlyphList, bool RTL,
                               const TgtWordArray& ALogClust) {
  const size_t n = AGlyphList.size();
  if (AText.empty()) return;
  const std::vector<std::u16string> texts = GlyphTexts(AText, n, ALogClust, RTL);
  for (size_t j = 0; j < n; ++j) {
    std::u16string text;
    if (!texts.empty()) {
      text = texts[j];
    } else {
      // Without a cluster map: glyph j for code unit j (n - 1 - j right to
      // left), kept within the text when there are more glyphs.
      text = AText.substr(std::min(RTL ? n - 1 - j : j, AText.size() - 1), 1);
    }
    const uint16_t g = AGlyphList[j].ID();
    for (char16_t ch : text)
      if (FSubset && ch != u' ' && FIncludedCharCode.find(ch) == std::u16string::npos) FIncludedCharCode += ch;
    const auto known = std::find(FCID.begin(), FCID.end(), g);
    if (known != FCID.end()) {
      // The first text met for a glyph stays; a glyph met without one takes
      // the next it is met with.
      std::u16string& recorded = FCharCode[known - FCID.begin()];
      if (recorded.empty()) recorded = text;
      continue;
    }
    FCID.push_back(g);
    if (std::find(FUsedGlyphs.begin(), FUsedGlyphs.end(), g) == FUsedGlyphs.end()) FUsedGlyphs.push_back(g);
    FCharCode.push_back(text);
    FWidths.push_back(static_cast<int32_t>(std::lround(docengine::PixelsToPoints(AGlyphList[j].AdvWidth()))));
    FFirstGlyph = std::min<int32_t>(FFirstGlyph, g);
    FLastGlyph = std::max<int32_t>(FLastGlyph, g);
  }
}

std::string TgtPDFFont::GetFontFile2() {
  FOffset = 0;
  if (FFontInfo->FfiType != ftTrueType) return {};
  SelectedFont selected(FFont);
  std::string collection = ReadFontData(selected.dc(), gdi::FontTableTag("ttcf"));
  if (!collection.empty()) {
    // /FontFile2 holds one font: the member the font mapper resolved the
    // face to, taken out of the collection.
    uint32_t index = 0;
    try {
      index = static_cast<uint32_t>(gdi::FontMapper::Instance().Resolve(gdi::LogFontFromFont(FFont)).index);
    } catch (const std::exception&) {
      index = 0;
    }
    std::string member = gdi::ExtractCollectionMember(collection, index);
    if (!member.empty()) return member;
    FOffset = gdi::FindCollectionMember(collection, FFont.Name());
    return collection;
  }
  return ReadFontData(selected.dc(), 0);
}

std::string TgtPDFFont::GetFontFile2Subset() {
  std::string data = GetFontFile2();
  std::string subset =
      gdi::BuildTrueTypeSubset(data, FOffset, std::set<uint16_t>(FUsedGlyphs.begin(), FUsedGlyphs.end()));
  return subset.empty() ? data : subset;
}

std::string TgtPDFFont::GetType0FontDictionary(int32_t AFontNo, const std::string& AUnicodeObjRef,
                                               const std::string& ADesFontObjRef) const {
  return "/Type/Font/Subtype/Type0/Name/F" + std::to_string(AFontNo) + "/BaseFont/" + SubsetPrefix() + FBaseFont +
         (FIsIdentityH ? "/Encoding/Identity-H" : "/Encoding/Identity-V") + "/ToUnicode " + AUnicodeObjRef +
         "/DescendantFonts [" + ADesFontObjRef + "]\r\n";
}

std::string TgtPDFFont::GetCIDFontDictionary(const std::string& AFontDescriptorRef, const std::string& Registry,
                                             const std::string& AOrdering) const {
  std::string out = "/Type/Font/Subtype/CIDFontType2/BaseFont/" + SubsetPrefix() + FBaseFont + "/FontDescriptor " +
                    AFontDescriptorRef + "/CIDSystemInfo<</Registry" + Registry + "/Ordering" + AOrdering +
                    "/Supplement 0>>";
  std::vector<CidGlyph> glyphs;
  for (size_t k = 0; k < FCID.size(); ++k)
    glyphs.push_back({static_cast<uint16_t>(FCID[k]), FCharCode[k], FWidths[k]});
  if (!FFontInfo->FfiIsFixedPitch) out += "/W [" + CidWidthsText(glyphs) + "]";
  const bool firstWidth = FFontInfo->FfiIsFixedPitch && !FWidths.empty() && FWidths[0] != 0;
  out += "/DW " + std::to_string(firstWidth ? FWidths[0] : FFontInfo->FfiMaxWidth) + "/CIDToGIDMap/Identity";
  return out;
}

std::string TgtPDFFont::GetFontDescriptor(const std::string& AFontFile2Obj) const {
  const TgtPDFFontInfo& i = *FFontInfo;
  std::string out = "/Type/FontDescriptor/FontName/" + SubsetPrefix() + FBaseFont + "/Flags " +
                    std::to_string(i.FfiFlags) + "/FontBBox [" + std::to_string(i.FfiFontBBox.Left) + " " +
                    std::to_string(i.FfiFontBBox.Bottom) + " " + std::to_string(i.FfiFontBBox.Right) + " " +
                    std::to_string(i.FfiFontBBox.Top) + "]/Ascent " + rtl::FloatToTextDotA(i.FfiAscent) + "/Descent " +
                    rtl::FloatToTextDotA(i.FfiDescent) + "/CapHeight " + rtl::FloatToTextDotA(i.FfiCapHeight) + "/AvgWidth " +
                    std::to_string(i.FfiAvgWidth) + "/MaxWidth " + std::to_string(i.FfiMaxWidth) + "/MissingWidth " +
                    std::to_string(i.FfiMaxWidth) + "/StemV " + std::to_string(i.FfiStemV) + "/ItalicAngle " +
                    std::to_string(i.FfiItalicAngle) + "/FontWeight " + std::to_string(i.FfiFontWeight);
  if (!AFontFile2Obj.empty()) out += "/FontFile2 " + AFontFile2Obj;
  return out + "\r\n";
}

std::string TgtPDFFont::GetCMap() {
  std::vector<CidGlyph> glyphs;
  for (size_t k = 0; k < FCID.size(); ++k)
    glyphs.push_back({static_cast<uint16_t>(FCID[k]), FCharCode[k], FWidths[k]});
  if (glyphs.empty()) return {};
  FPDFCMap = ToUnicodeCMapText(glyphs);
  return FPDFCMap;
}

void TgtPDFFont::CreateTTFGlyphs(gdi::HDC ADc) {
  FUsedGlyphTable.clear();
  FusedGyphChar = TgtSortedWordArray();
  const TgtPDFTTFFont face(ADc);
  if (!face.Valid()) return;
  for (const auto& [c, glyph] : face.Entries()) {
    FusedGyphChar.Values.push_back(c);
    FUsedGlyphTable.push_back(glyph);
  }
  FusedGyphChar.Count = static_cast<int32_t>(FusedGyphChar.Values.size());
}

char16_t TgtPDFFont::CharacterOfGlyph(uint16_t glyph) const {
  for (size_t k = 0; k < FUsedGlyphTable.size(); ++k)
    if (FUsedGlyphTable[k] == glyph) return static_cast<char16_t>(FusedGyphChar.Values[k]);
  return 0;
}

TgtPDFTTFFont::TgtPDFTTFFont(gdi::HDC dc) {
  for (uint32_t tag : {gdi::FontTableTag("head"), gdi::FontTableTag("hmtx"), gdi::FontTableTag("hhea")})
    if (gdi::ReadFontTable(dc, tag).empty()) return;
  FEntries = gdi::ReadCharacterMap(gdi::ReadFontTable(dc, gdi::FontTableTag("cmap")));
  std::stable_sort(FEntries.begin(), FEntries.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  FValid = !FEntries.empty();
}

}  // namespace pdfwriter
