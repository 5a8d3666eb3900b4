#include "pdfwriter/common/text_analysis.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/gdi/font_engine.h"
#include "platform/gdi/font_mapper.h"
#include "platform/gdi/gdi.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "platform/shaping/shaping.h"

namespace pdfwriter {
namespace {

std::u16string Upper(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return out;
}

bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b) { return Upper(a) == Upper(b); }

// A candidate face: name, size and character set of the font only.
graphics::Font Candidate(const graphics::Font& font, std::u16string name) {
  graphics::Font out;
  out.SetPixelsPerInch(font.PixelsPerInch());
  out.SetHeight(font.Height());
  out.SetCharset(font.Charset());
  if (!name.empty() && name[0] == u'@' && (font.Name().empty() || font.Name()[0] != u'@')) name.erase(0, 1);
  out.SetName(std::move(name));
  return out;
}

// Characters a WinAnsi simple font shows as themselves. The C1 controls
// are left out: their codes show other characters there.
bool IsLatin1(std::u16string_view text) {
  for (char16_t c : text)
    if (c < 0x20 || c > 0xFF || (c >= 0x80 && c < 0xA0)) return false;
  return true;
}

struct Shaped {
  std::shared_ptr<const gdi::SizedFont> font;
  shaping::ShapedRun run;
};

// The sized faces of one line. A long line of many runs asks for the same
// few faces over and over; resolving each anew cost most of its time.
class SizedFonts {
 public:
  // Null when the face cannot be loaded.
  std::shared_ptr<const gdi::SizedFont> Get(const graphics::Font& font) {
    for (const auto& [known, sized] : fonts_)
      if (known == font) return sized;
    std::shared_ptr<const gdi::SizedFont> sized;
    try {
      sized = std::make_shared<const gdi::SizedFont>(gdi::LogFontFromFont(font));
    } catch (const rtl::Exception&) {
    }
    fonts_.emplace_back(font, sized);
    return sized;
  }

 private:
  std::vector<std::pair<graphics::Font, std::shared_ptr<const gdi::SizedFont>>> fonts_;
};

// The run shaped with the face; nothing when the face cannot be loaded or
// the run cannot be shaped.
std::optional<Shaped> ShapeWith(SizedFonts& fonts, const graphics::Font& font, std::u16string_view text,
                                const shaping::Item& item) {
  std::shared_ptr<const gdi::SizedFont> sized = fonts.Get(font);
  if (!sized) return std::nullopt;
  try {
    shaping::ShapedRun run = shaping::Shape(*sized, text, item);
    return Shaped{std::move(sized), std::move(run)};
  } catch (const rtl::Exception&) {
    return std::nullopt;
  }
}

// The runs of one line in display order, as they are found.
class LineRuns {
 public:
  struct Run {
    std::u16string text;
    TgtRunInfo info;
    TgtGlyphInfoList glyphs;
    TgtWordArray logClust;
  };

  LineRuns(TgtMapFont& map, const graphics::Font& requested, bool latinFace)
      : map_(map), requested_(requested), latinFace_(latinFace) {}

  // Glyph types seen so far ask for every later run to be shaped.
  bool ShapingNeeded() const { return shapingNeeded_; }
  std::vector<Run>& Runs() { return runs_; }

  void AddPlain(std::u16string text, int32_t start) {
    Run& out = runs_.emplace_back();
    out.text = std::move(text);
    out.info.StartPos = start;
    out.info.EndPos = start + static_cast<int32_t>(out.text.size());
    out.info.MappedFontName = requested_.Name();
  }

  void AddShaped(const std::u16string& text, int32_t start, const shaping::Item& item, const std::u16string& face,
                 const Shaped& shaped, bool mapped) {
    const shaping::ShapedRun& run = shaped.run;
    const bool complex = shaping::IsComplex(text);
    Run& out = runs_.emplace_back();
    out.text = text;
    TgtRunInfo& info = out.info;
    info.StartPos = start;
    info.EndPos = start + static_cast<int32_t>(text.size());
    info.IsFontMapped = mapped;
    info.MappedFontName = face;
    info.ScriptProcessingRequired = true;
    if (complex) info.GlyphType |= gdComplex;
    else if (run.glyphs.size() < text.size()) info.GlyphType |= gdLigature;
    if (item.fRTL) info.GlyphType |= gdRTL;
    if (info.GlyphType != 0) shapingNeeded_ = true;
    if (!run.MissesGlyphs()) map_.AddUsedFont(face);
    if (!latinFace_ && !complex && IsLatin1(text)) map_.AddUnicodeRangeMappedFont(requested_.Name(), face);

    const shaping::Placement placement = shaping::Place(*shaped.font, run);
    for (size_t k = 0; k < run.glyphs.size(); ++k) {
      const int32_t advance = placement.advances[k];
      const shaping::Abc abc = shaping::GlyphABC(*shaped.font, run.glyphs[k], advance);
      const TgtABCWidth widths{abc.abcA, abc.abcB, abc.abcC};
      out.glyphs.emplace_back(run.glyphs[k], advance, widths, glyphCount_++, face);
      const shaping::VisAttr& v = run.visAttrs[k];
      info.VisAttr.push_back(static_cast<uint8_t>((v.fClusterStart ? svClusterStart : 0) |
                                                  (v.fDiacritic ? svDiacritic : 0) |
                                                  (v.fZeroWidth ? svZeroWidth : 0)));
    }
    out.logClust = run.logClust;
  }

 private:
  TgtMapFont& map_;
  const graphics::Font& requested_;
  bool latinFace_;
  int32_t glyphCount_ = 0;
  bool shapingNeeded_ = false;
  std::vector<Run> runs_;
};

}  // namespace

TgtMapFont::TgtMapFont() : TgtMapFont(gdi::InstalledFamilies()) {}

TgtMapFont::TgtMapFont(std::vector<std::u16string> installedFamilies) : FSysFontList(std::move(installedFamilies)) {
  const auto last = std::find_if(FSysFontList.begin(), FSysFontList.end(),
                                 [](const std::u16string& s) { return EqualsIgnoreCase(s, u"Arial Unicode MS"); });
  if (last != FSysFontList.end()) std::rotate(last, last + 1, FSysFontList.end());
  auto installed = [&](std::u16string_view name) {
    return std::find(FSysFontList.begin(), FSysFontList.end(), name) != FSysFontList.end();
  };
  if (installed(u"Courier New")) FMappedFonts[Upper(u"Courier")] = u"Courier New";
  if (installed(u"Arial")) FMappedFonts[Upper(u"MS Sans Serif")] = u"Arial";
}

graphics::Font& TgtMapFont::GetTrueTypeFont(const std::u16string& AText, graphics::Font& AFont) {
  const std::u16string key = Upper(AFont.Name());
  if (const auto found = FMappedFonts.find(key); found != FMappedFonts.end()) {
    AFont.SetName(found->second);
    return AFont;
  }
  bool trueType = false;
  if (std::find(FSysFontList.begin(), FSysFontList.end(), AFont.Name()) != FSysFontList.end()) {
    gdi::HDC dc = gdi::GetDC();
    gdi::EnumFontFamiliesW(dc, AFont.Name(), [&](const gdi::EnumLogFontExW&, const gdi::NewTextMetricExW& tm, uint32_t) {
      trueType = (tm.ntmTm.tmPitchAndFamily & gdi::TMPF_TRUETYPE) != 0;
      return 0;
    });
    gdi::ReleaseDC(dc);
  }
  if (trueType) {
    FMappedFonts[key] = AFont.Name();
  } else {
    std::u16string found = GetMappedFont(AText, AFont).Name();
    FMappedFonts[key] = found;
    AFont.SetName(std::move(found));
  }
  return AFont;
}

bool TgtMapFont::IsLatinUnicodeRangePresent(const graphics::Font& AFont) {
  if (const auto found = FUnicodeSubRangeInfo.find(AFont.Name()); found != FUnicodeSubRangeInfo.end())
    return found->second.LatinCharRange();
  gdi::HDC dc = gdi::GetDC();
  gdi::HFONT font = gdi::CreateFontIndirect(gdi::LogFontFromFont(AFont));
  gdi::HFONT previous = gdi::SelectObject(dc, font);
  gdi::FontSignature signature;
  gdi::GetTextCharsetInfo(dc, &signature, 0);
  gdi::SelectObject(dc, previous);
  gdi::DeleteObject(font);
  gdi::ReleaseDC(dc);
  const bool latin = (signature.fsUsb[0] & 1) != 0;
  FUnicodeSubRangeInfo[AFont.Name()].FLatinCharRange = latin;
  return latin;
}

graphics::Font TgtMapFont::GetMappedFont(const std::u16string& AText, const graphics::Font& AFont) {
  (void)AText;
  graphics::Font out(AFont);
  out.SetName(u"Arial");
  return out;
}

std::optional<graphics::Font> TgtMapFont::GetNextFallbackFont(const std::u16string& ARunText,
                                                              const graphics::Font& AFont, TgtFallbackCursor& ACursor) {
  (void)ARunText;
  if (auto used = GetNextFontFromUsedList(AFont, ACursor.UsedFontIndex)) return used;
  return GetNextInstalledFont(AFont, ACursor.InstalledFontIndex);
}

std::optional<graphics::Font> TgtMapFont::GetNextFontFromUsedList(const graphics::Font& AFont,
                                                                  int& AUsedFontIndex) const {
  const int count = static_cast<int>(FAllUsedFonts.size());
  while (AUsedFontIndex >= 0 && AUsedFontIndex < count) {
    const std::u16string& name = FAllUsedFonts[count - 1 - AUsedFontIndex++];
    if (name != AFont.Name() && !gdi::IsSymbolFaceName(name)) return Candidate(AFont, name);
  }
  return std::nullopt;
}

std::optional<graphics::Font> TgtMapFont::GetNextInstalledFont(const graphics::Font& AFont, int& AIndex) const {
  const int count = static_cast<int>(FSysFontList.size());
  while (AIndex >= 0 && AIndex < count) {
    const std::u16string& name = FSysFontList[AIndex++];
    // A symbol face shows every byte code as a picture, so it "has" any
    // character: as a stand-in it would turn a tab and the letters after it
    // into pictures. It only ever draws text that asks for it.
    if (gdi::IsSymbolFaceName(name)) continue;
    if (std::find(FAllUsedFonts.begin(), FAllUsedFonts.end(), name) == FAllUsedFonts.end())
      return Candidate(AFont, name);
  }
  return std::nullopt;
}

void TgtMapFont::AddUsedFont(const std::u16string& name) {
  if (std::find(FAllUsedFonts.begin(), FAllUsedFonts.end(), name) == FAllUsedFonts.end())
    FAllUsedFonts.push_back(name);
}

void TgtStringAnalyzer::StringAnalyze(const std::u16string& AText, bool rightToLeft, const graphics::Font& AFont,
                                      const TgtScriptRunCallback& AScriptRunCallback, TgtMapFont& AMapFont) {
  if (AText.empty() || !AScriptRunCallback) return;
  FMapFont = &AMapFont;
  const std::vector<shaping::Item> items = shaping::Itemize(AText, rightToLeft);
  if (items.size() < 2) return;
  const size_t itemCount = items.size() - 1;
  std::vector<uint8_t> levels;
  for (size_t i = 0; i < itemCount; ++i) levels.push_back(items[i].bidiLevel);
  const std::vector<int> order = shaping::Layout(levels);

  const bool latinFace = FMapFont->IsLatinUnicodeRangePresent(AFont);
  SizedFonts sizedFonts;
  // The runs are handed on once all are known: a run that no single face
  // can show goes on as several, one per face.
  LineRuns line(*FMapFont, AFont, latinFace);
  for (size_t r = 0; r < itemCount; ++r) {
    const shaping::Item& item = items[order[r]];
    const int32_t start = item.position;
    const int32_t end = items[order[r] + 1].position;
    std::u16string text = AText.substr(start, end - start);

    if (latinFace && !rightToLeft && !shaping::IsComplex(text) && IsLatin1(text) && !line.ShapingNeeded()) {
      line.AddPlain(std::move(text), start);
      continue;
    }

    // The requested face first, then the fallback candidates.
    std::optional<Shaped> first = ShapeWith(sizedFonts, AFont, text, item);
    if (first && !first->run.MissesGlyphs()) {
      line.AddShaped(text, start, item, AFont.Name(), *first, false);
      continue;
    }
    TgtFallbackCursor cursor;
    bool done = false;
    while (std::optional<graphics::Font> candidate = FMapFont->GetNextFallbackFont(text, AFont, cursor)) {
      std::optional<Shaped> attempt = ShapeWith(sizedFonts, *candidate, text, item);
      if (attempt && !attempt->run.MissesGlyphs()) {
        line.AddShaped(text, start, item, candidate->Name(), *attempt, true);
        done = true;
        break;
      }
    }
    if (done || !first) continue;
    // No face has every glyph: each character the requested face lacks is
    // written in the family the extents measured it in. What no face has
    // stays glyph 0 of the requested face, so the run keeps its width and
    // its text.
    const std::vector<shaping::FacePart> parts = shaping::SplitByFace(text, first->run);
    if (parts.size() == 1 && parts[0].family.empty()) {
      line.AddShaped(text, start, item, AFont.Name(), *first, false);
      continue;
    }
    auto add = [&](const shaping::FacePart& part) {
      const std::u16string piece = text.substr(part.start, part.end - part.start);
      const graphics::Font face = part.family.empty() ? AFont : Candidate(AFont, part.family);
      const int32_t at = start + static_cast<int32_t>(part.start);
      if (std::optional<Shaped> shaped = ShapeWith(sizedFonts, face, piece, item))
        line.AddShaped(piece, at, item, face.Name(), *shaped, !part.family.empty());
    };
    // Display order: the parts of a right-to-left run from its end.
    if (item.fRTL) std::for_each(parts.rbegin(), parts.rend(), add);
    else std::for_each(parts.begin(), parts.end(), add);
  }
  std::vector<LineRuns::Run>& runs = line.Runs();
  const int count = static_cast<int>(runs.size());
  for (int k = 0; k < count; ++k)
    AScriptRunCallback(runs[k].text, k, count, runs[k].glyphs, runs[k].info, runs[k].logClust);
  FMapFont = nullptr;
}

}  // namespace pdfwriter
