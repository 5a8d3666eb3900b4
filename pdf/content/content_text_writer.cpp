// The writing side of a content stream: text in simple fonts, shaped text in
// composite fonts, and the runs of Unicode text. Paths and state are in
// content_writer.cpp.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "pdf/content/content_stream.h"
#include "pdf/content/content_writer_numbers.h"
#include "pdf/core/pd_document.h"
#include "pdf/fonts/font_processor.h"
#include "pdf/fonts/pd_8bit_font.h"
#include "pdf/fonts/pd_cid_font.h"
#include "pdf/pages/page.h"
#include "pdf/pages/resource.h"
#include "platform/graphics/content_texts.h"
#include "platform/gdi/gdi.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/exceptions.h"
#include "platform/shaping/shaping.h"

namespace pdf {

using contentnumbers::Fixed3;
using contentnumbers::Fixed8;
using contentnumbers::Short;

namespace {

double Radians(int32_t Degrees) { return Degrees * std::numbers::pi / 180.0; }

bool IsUpright(int32_t Angle) { return Angle == 0 || Angle == 360; }

// "c s -s c ox oy Tm " and CR LF, three decimals each.
std::string TextMatrix(double a, double ox, double oy) {
  const double c = std::cos(a), s = std::sin(a);
  return Fixed3(c) + " " + Fixed3(s) + " " + Fixed3(-s) + " " + Fixed3(c) + " " + Fixed3(ox) + " " + Fixed3(oy) +
         " Tm \r\n";
}

// One angled line's text object.
std::string AngledBlock(const std::string& Tag, int32_t Size, double a, double ox, double oy,
                        const std::string& Shown, const std::string& Clip) {
  std::string out = Clip.empty() ? std::string() : Clip;
  out += "BT\r\n/" + Tag + " " + std::to_string(Size) + " Tf\r\n" + TextMatrix(a, ox, oy) + Shown + " Tj\r\n";
  out += Clip.empty() ? "ET\r\n" : "ET Q\r\n";
  return out;
}

std::string ClipText(const TgtPDRect* r) {
  if (!r) return {};
  return "q " + Short(r->Left()) + " " + Short(r->Top()) + " " + Short(r->Right()) + " " + Short(r->Bottom()) +
         " re W n\r\n";
}

std::string EscapeChar(char16_t c) {
  std::string s = rtl::WideToAnsi(std::u16string(1, c));
  if (s == "(" || s == ")" || s == "\\") return "\\" + s;
  return s;
}

// Sum of the glyphs' advances (pixels of the 96-dpi screen at 1000 points)
// at Size points.
double GlyphRunWidth(const TgtGlyphInfoList& Glyphs, int32_t Size) {
  double units = 0;
  for (const TgtGlyphInfo& g : Glyphs) units += TgtPDCIDFont::PixelsToPoints(g.AdvWidth());
  return units * Size / 1000.0;
}

// The characters each glyph of a shaped run stands for:
// the run is shaped again with the face that shaped it, and each code unit
// joins the glyph that starts its cluster. Without a match of the glyphs
// (or for a run of several items) one code unit per glyph, in text order.
std::vector<std::u16string> GlyphTexts(const std::u16string& Run, const TgtGlyphInfoList& Glyphs) {
  std::vector<std::u16string> texts(Glyphs.size());
  const std::vector<shaping::Item> items = shaping::Itemize(Run, false);
  std::optional<shaping::FallbackRun> shaped;
  if (items.size() == 2 && !Glyphs.empty()) {
    graphics::Font face;
    face.SetName(Glyphs.front().FontName());
    face.SetSize(1000);
    try {
      shaped = shaping::ShapeWithFallback(gdi::LogFontFromFont(face), Run, items.front(), {});
    } catch (const rtl::Exception&) {
      shaped.reset();
    }
  }
  bool same = shaped && shaped->run.glyphs.size() == Glyphs.size() && shaped->run.logClust.size() == Run.size();
  for (size_t k = 0; same && k < Glyphs.size(); ++k) same = shaped->run.glyphs[k] == Glyphs[k].ID();
  if (!same) {
    for (size_t k = 0; k < texts.size() && k < Run.size(); ++k) texts[k] = Run.substr(k, 1);
    return texts;
  }
  for (size_t u = 0; u < Run.size(); ++u)
    if (shaped->run.logClust[u] < texts.size()) texts[shaped->run.logClust[u]] += Run[u];
  // Right-to-left glyphs stand in display order; a ligature's characters
  // follow it, so that readers that put the line back into reading order
  // (pdftotext) turn the whole run around once.
  if (items.front().fRTL)
    for (std::u16string& t : texts) std::reverse(t.begin(), t.end());
  return texts;
}

}  // namespace

// ---- shared pieces ----------------------------------------------------------

std::vector<std::string> TgtPDContentStream::SplitTextLines(const std::u16string& Text) {
  std::vector<std::string> lines;
  if (Text.empty()) return lines;
  std::string line;
  for (size_t i = 0; i < Text.size(); ++i) {
    const char16_t c = Text[i];
    if (c == u'\n' || (c == u'\r' && (i + 1 >= Text.size() || Text[i + 1] != u'\n'))) {
      lines.push_back(std::move(line));
      line.clear();
    } else if (c == u'\t') {
      line += "        ";
    } else if (c < 0x20) {
      // Backspace, form feed, the CR of CR LF and other controls.
    } else {
      line += EscapeChar(c);
    }
  }
  lines.push_back(std::move(line));
  return lines;
}

std::string TgtPDContentStream::WriteTextBlock(double ACharSpacing, int32_t ASize, const std::string& AFontTag,
                                               double AX, double AY, const std::string& ALiteral,
                                               const std::string& AClip) {
  const std::string size = std::to_string(ASize);
  std::string out = AClip;
  out += "BT\r\n" + Fixed8(ACharSpacing) + " Tc\r\n0 Tw 100 Tz " + size + " TL\r\n/" + AFontTag + " " + size +
         " Tf\r\n" + Short(AX) + " " + Short(AY) + " Td\r\n" + ALiteral + " Tj\r\n";
  out += AClip.empty() ? "ET\r\n" : "ET Q\r\n";
  return out;
}

void TgtPDContentStream::DrawTextDecoration(double AX, double AY, double AWidth, double AOffset, double AThickness,
                                            graphics::Color AColor) {
  // The position is final (box offset and turn already in it), so the
  // line is written as it stands rather than mapped a second time.
  const graphics::Color c = graphics::ColorToRGB(AColor);
  const double y = AY + AOffset + AThickness;
  Append(gtMethods::RGBToPDFColorStr(graphics::GetRValue(c), graphics::GetGValue(c), graphics::GetBValue(c)) +
         " RG\r\n" + Short(AThickness / 2) + " w\r\n" + Short(AX) + " " + Short(y) + " m\r\n" + Short(AX + AWidth) +
         " " + Short(y) + " l\r\nS\r\n");
}

// The "cm" that turns a text drawn at (0, 0) onto a rotated page, its
// origin at (AX, AY - Lift) in the page's unrotated view.
std::string TgtPDContentStream::TextRotation(const BoxInfo& Box, double AX, double AY, double Lift) const {
  double tx = 0, ty = 0;
  if (Box.Rotate == 90) tx = Box.Width - AY + Lift, ty = AX;
  if (Box.Rotate == 180) tx = Box.Width - AX, ty = Box.Height - AY + Lift;
  if (Box.Rotate == 270) tx = AY - Lift, ty = Box.Height - AX;
  return RotationMatrix(Box, tx, ty);
}

std::string TgtPDContentStream::RotationMatrix(const BoxInfo& Box, double Tx, double Ty) const {
  const double r = Radians(Box.Rotate);
  const double c = std::cos(r), s = std::sin(r);
  return Fixed3(c) + " " + Fixed3(s) + " " + Fixed3(-s) + " " + Fixed3(c) + " " + Fixed3(Tx) + " " + Fixed3(Ty) +
         " cm\r\n";
}

namespace {

// Where a call draws: the position after the box offset, or (0, 0) under
// the page rotation's "cm" (text of the call between "q" and "Q").
struct Placement {
  double x = 0, y = 0;
  std::string open, close;
};

}  // namespace

// ---- simple fonts -----------------------------------------------------------

std::string TgtPDContentStream::SimpleFontTag(TgtPD8bitFont& Font, bool AllowReuse) {
  TgtPDPage* page = Page();
  TgtPDResource* resources = page ? page->Resource() : nullptr;
  std::string existingTag;
  bool composite = false;
  TgtPDDictionary* dict =
      AllowReuse && resources ? resources->FontDictNamed(Font.Name(), existingTag, composite) : nullptr;
  // A composite font of that name takes glyph ids, not these codes.
  if (composite) dict = nullptr;
  TgtPDBaseObject* widthsObj = dict ? dict->LookUp("Widths") : nullptr;
  if (dict && widthsObj && widthsObj->IsArray()) {
    TgtPDDictionary* fonts = resources->GetSubDictionary(resFont);
    if (!fonts || !fonts->LookupRefObj(existingTag)) page->AddResource(resFont, existingTag, dict);
    auto* widths = static_cast<TgtPDArray*>(widthsObj);
    // Direct integers: an entry that referred elsewhere must not lend its
    // object number to a width.
    while (widths->GetLength() > 0) widths->Remove(widths->GetLength() - 1);
    for (int code = 32; code <= 255; ++code)
      widths->Add(std::make_unique<TgtPDInteger>(std::llround(Font.CharWidths()[static_cast<size_t>(code)])));
    widths->SetIsChanged(true);
    dict->SetKeyValue("FirstChar", std::make_unique<TgtPDInteger>(32));
    dict->SetKeyValue("LastChar", std::make_unique<TgtPDInteger>(255));
    dict->SetIsChanged(true);
    return existingTag;
  }
  const std::string tag = resources ? resources->GetResourceName(resFont) : "QRFnt" + std::to_string(std::rand());
  Font.SetTag(tag);
  Font.CreateFontDict();
  if (page && Font.BaseObject()) page->AddResource(resFont, tag, Font.BaseObject());
  return tag;
}

void TgtPDContentStream::TextOut(const std::u16string& Text, TgtFont& AFont, double AX, double AY,
                                 TgtWritingMode AWritingMode, int32_t AAngle) {
  WriteSimpleText(Text, AFont, AX, AY, nullptr, AWritingMode, AAngle);
}

void TgtPDContentStream::TextOut(const std::u16string& Text, TgtFont& AFont, TgtPD8bitFont& ASharedFont, double AX,
                                 double AY, TgtWritingMode AWritingMode, int32_t AAngle) {
  WriteSimpleText(Text, AFont, AX, AY, nullptr, AWritingMode, AAngle, &ASharedFont);
}

std::string TgtPDContentStream::SharedFontTag(const TgtPDBaseObject& FontDict) {
  TgtPDPage* page = Page();
  if (!page) return "QRFnt" + std::to_string(std::rand());
  if (!page->Resource()) {
    page->AddResource(resFont, "QRFnt0", &FontDict);
    return "QRFnt0";
  }
  return SharedResourceTag(resFont, FontDict);
}

std::string TgtPDContentStream::SharedResourceTag(TgtPDResourceType Kind, const TgtPDBaseObject& Object) {
  TgtPDPage* page = Page();
  TgtPDResource* resources = page ? page->Resource() : nullptr;
  if (!resources) return {};
  TgtPDDictionary* entries = resources->GetSubDictionary(Kind, true);
  if (!entries) return resources->GetResourceName(Kind);
  auto refersToObject = [&](const TgtPDBaseObject* e) {
    return e && e->IsIndirectRef() && e->GetObjNumber() == Object.GetObjNumber();
  };
  auto enter = [&](const std::string& name) {
    entries->SetKeyValue(name, std::make_unique<TgtPDIndirectRef>(Object.GetObjNumber(), Object.GetGenNumber()));
    if (resources->Dictionary()) resources->Dictionary()->SetIsChanged(true);
    return name;
  };
  if (FShared) {
    const auto known = FShared->Names.find(&Object);
    if (known != FShared->Names.end()) {
      const TgtPDBaseObject* there = entries->LookupRefObj(known->second);
      if (refersToObject(there)) return known->second;
      if (!there) return enter(known->second);
    }
  }
  const std::string name = resources->GetResourceName(Kind);
  if (FShared) FShared->Names.emplace(&Object, name);
  return enter(name);
}

void TgtPDContentStream::TextOut(const std::u16string& Text, TgtFont& AFont, double AX, double AY,
                                 const TgtPDRect& aClipRect, TgtWritingMode AWritingMode, int32_t AAngle) {
  WriteSimpleText(Text, AFont, AX, AY, &aClipRect, AWritingMode, AAngle);
}

void TgtPDContentStream::WriteSimpleText(const std::u16string& Text, TgtFont& AFont, double AX, double AY,
                                         const TgtPDRect* aClipRect, TgtWritingMode AWritingMode, int32_t AAngle,
                                         TgtPD8bitFont* Shared) {
  const graphics::Font vcl = AFont.ToGraphicsFont();
  std::unique_ptr<TgtPD8bitFont> made;
  if (!Shared) {
    try {
      made = std::make_unique<TgtPD8bitFont>(static_cast<TgtPDDocument*>(FParentDoc), AFont, Page());
    } catch (const rtl::Exception&) {
      return;  // the program file named by the description cannot be read
    }
  }
  TgtPD8bitFont& font = Shared ? *Shared : *made;
  if (font.Name().empty() || (Shared && !Shared->BaseObject())) return;
  const int32_t size = AFont.Size();
  const double thickness = font.UnderscoreSize() * 0.75;
  const double underline = font.UnderscorePosition() * 0.75;
  const double strike = (font.Ascent() + font.Descent()) / 64 / 2 * 0.75;
  const double h = font.GetHeight(rtl::WideToAnsi(Text), vcl);
  const std::string tag = Shared ? SharedFontTag(*Shared->BaseObject()) : SimpleFontTag(font, aClipRect == nullptr);
  const bool underlined = AFont.Style().Has(graphics::FontStyle::fsUnderline);
  const bool struck = AFont.Style().Has(graphics::FontStyle::fsStrikeOut);
  std::string clip = ClipText(aClipRect);

  const BoxInfo box = PageBox();
  double x = AX + box.Left, y = std::fabs(AY - size * 0.75) + box.Bottom;
  std::string open, close;
  const double lift = 0.75 * size;
  if (box.Rotate == 90 || box.Rotate == 180 || box.Rotate == 270) {
    // Kept to this call: a later text or path must not be turned again.
    open = "q\r\n" + TextRotation(box, AX, AY, lift);
    close = "Q\r\n";
    x = y = 0;
    // The clip is given on the page; under the "cm" the text's origin is
    // (0, 0), so the rectangle moves with it.
    if (aClipRect) {
      const TgtPDRect local(aClipRect->Left() - AX, aClipRect->Top() - (AY - lift), aClipRect->Right(),
                            aClipRect->Bottom());
      clip = ClipText(&local);
    }
  } else if (box.Rotate != 0) {
    x = y = 0;
  }
  const double a = Radians(AAngle);
  const graphics::Color color = AFont.Color();

  if (AWritingMode == wmVertical) {
    std::string blocks;
    Append(open);
    for (char16_t c : Text) {
      const std::string shown = std::u16string(1, c) == u" " ? " " : EscapeChar(c);
      if (c == u'\b' || c == u'\n' || c == u'\f' || c == u'\r') continue;
      blocks += WriteTextBlock(0, size, tag, x, y, "(" + shown + ")", clip);
      if (c != u' ') {
        const double w = font.GetWidth(rtl::WideToAnsi(std::u16string(1, c)), vcl);
        if (underlined) DrawTextDecoration(x, y, w, underline, thickness, color);
        if (struck) DrawTextDecoration(x, y, w, strike, thickness, color);
      }
      x += h * std::sin(a);
      y -= h * std::cos(a);
    }
    Append(blocks + close);
    return;
  }

  const std::vector<std::string> lines = SplitTextLines(Text);
  if (!IsUpright(AAngle)) {
    std::string first = open;
    for (const std::string& line : lines) {
      const double ox = aClipRect ? x + lift : x - lift;
      const double oy = aClipRect ? y : y - size;
      Append(first + AngledBlock(tag, size, a, ox, oy, "(" + line + ")", clip));
      first.clear();
      y -= h * std::cos(a);
      x += h * std::sin(a);
    }
    Append(first + close);
    return;
  }
  std::string first = open;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) y -= size;
    const std::string& line = lines[i];
    // Measured on the unescaped bytes.
    std::string raw;
    for (size_t k = 0; k < line.size(); ++k) {
      if (line[k] == '\\' && k + 1 < line.size()) ++k;
      raw += line[k];
    }
    const double cs = font.GetPDFCharSpacing(raw, vcl) / 2;
    Append(first + WriteTextBlock(cs, size, tag, x, y, "(" + line + ")", clip));
    first.clear();
    if (!line.empty()) {
      const double w = font.GetWidth(raw, vcl);
      if (underlined) DrawTextDecoration(x, y, w, underline, thickness, color);
      if (struck) DrawTextDecoration(x, y, w, strike, thickness, color);
    }
  }
  Append(first + close);
}

// ---- composite fonts --------------------------------------------------------

TgtPDFont* TgtPDContentStream::CompositeFont(TgtFont& AFont, const graphics::Font& Vcl) {
  (void)Vcl;
  TgtPDPage* page = Page();
  auto* doc = static_cast<TgtPDDocument*>(FParentDoc);
  if (!page || !doc) return nullptr;
  TgtPDCIDFont fresh(doc, AFont, page);
  if (fresh.Name().empty()) return nullptr;
  auto composite = [&](TgtPDResource* r) -> TgtPDFont* {
    TgtPDFont* f = r ? r->GetFontByName(fresh.Name()) : nullptr;
    // A simple font of the same face cannot show glyph ids.
    return f && f->IsCIDFont() ? f : nullptr;
  };
  if (TgtPDFont* own = composite(page->Resource())) return own;
  const int64_t pages = doc->Catalog() ? doc->PageCount() : 0;
  for (int64_t i = 1; i <= pages; ++i) {
    TgtPDPage* other = doc->GetPage(i);
    if (!other || other == page) continue;
    TgtPDFont* found = composite(other->Resource());
    if (!found || !found->BaseObject()) continue;
    page->AddResource(resFont, found->Tag(), found->BaseObject());
    // The glyphs keep being recorded on the one font object, so the font's
    // ToUnicode map, widths and subset cover every page that shows it.
    return found;
  }
  TgtPDResource* resources = page->Resource();
  const std::string tag = resources ? resources->GetResourceName(resFont) : "QRFnt" + std::to_string(std::rand());
  fresh.SetTag(tag);
  fresh.CreateFontDict();
  if (!fresh.BaseObject()) return nullptr;
  page->AddResource(resFont, tag, fresh.BaseObject());
  resources = page->Resource();
  return resources ? resources->LookUpFont(tag) : nullptr;
}

void TgtPDContentStream::TextOutEx(const std::u16string& Text, TgtFont& AFont, double AX, double AY, bool AIsComplex,
                                   const TgtGlyphInfoList& AGlyphInfoList, TgtWritingMode AWritingMode,
                                   int32_t AAngle) {
  (void)AIsComplex;
  const graphics::Font vcl = AFont.ToGraphicsFont();
  TgtPDFont* font = CompositeFont(AFont, vcl);
  if (!font) return;
  if (FRunGlyphTexts.size() == AGlyphInfoList.size())
    static_cast<TgtPDCIDFont*>(font)->ProcessUniscribe(Text, vcl, AGlyphInfoList, FRunGlyphTexts);
  else
    static_cast<TgtPDCIDFont*>(font)->ProcessUniscribe(Text, vcl, AGlyphInfoList);
  const int32_t size = AFont.Size();
  const std::string tag = font->Tag();
  const double thickness = font->UnderscoreSize() * 0.75;
  const double underline = font->UnderscorePosition() * 0.75;
  const double strike = (font->Ascent() + font->Descent()) / 64 / 2 * 0.75;
  const double h = font->GetHeight(rtl::WideToAnsi(Text), vcl);
  const bool underlined = AFont.Style().Has(graphics::FontStyle::fsUnderline);
  const bool struck = AFont.Style().Has(graphics::FontStyle::fsStrikeOut);
  std::vector<uint16_t> ids;
  for (const TgtGlyphInfo& g : AGlyphInfoList) ids.push_back(static_cast<uint16_t>(g.ID()));
  std::string shown = graphics::ShowGlyphsTj(ids);
  shown.resize(shown.size() - 3);  // the string alone; the blocks add " Tj"

  const BoxInfo box = PageBox();
  double x = AX + box.Left, y = (IsUpright(AAngle) ? std::fabs(AY - size) : AY) + box.Bottom;
  std::string open, close;
  const double lift = 0.75 * size;
  if (box.Rotate == 90 || box.Rotate == 180 || box.Rotate == 270) {
    open = "q\r\n" + TextRotation(box, AX, AY, lift);
    close = "Q\r\n";
    x = y = 0;
  } else if (box.Rotate != 0) {
    x = y = 0;
  }
  const double a = Radians(AAngle);
  const graphics::Color color = AFont.Color();
  const double width = GlyphRunWidth(AGlyphInfoList, size);

  if (AWritingMode == wmVertical) {
    std::string blocks;
    Append(open);
    for (char16_t c : Text) {
      blocks += WriteTextBlock(0, size, tag, x, y, shown);
      if (c != u' ') {
        if (underlined) DrawTextDecoration(x, y, width, underline, thickness, color);
        if (struck) DrawTextDecoration(x, y, width, strike, thickness, color);
      }
      x += h * std::sin(a);
      y -= h * std::cos(a);
    }
    Append(blocks + close);
    return;
  }
  if (!IsUpright(AAngle)) {
    Append(open + AngledBlock(tag, size, a, x + size * std::sin(a), y - size * std::cos(a), shown, {}) + close);
    return;
  }
  std::string text = open + WriteTextBlock(0, size, tag, x, y, shown);
  Append(text);
  if (!AGlyphInfoList.empty()) {
    if (underlined) DrawTextDecoration(x, y, width, underline, thickness, color);
    if (struck) DrawTextDecoration(x, y, width, strike, thickness, color);
  }
  Append(close);
}

// ---- Unicode text -----------------------------------------------------------

void TgtPDContentStream::UniCodeTextOut(const std::u16string& Text, TgtFont& AFont, double AX, double AY,
                                        TgtWritingMode AWritingMode, int32_t AAngle) {
  Fx = AX;
  Fy = AY;
  FWritingMode = AWritingMode;
  FAngle = AAngle;
  FFont = &AFont;
  FSameFontText.clear();
  FTempGlyphInfoList.clear();
  graphics::Font vcl;
  vcl.SetName(rtl::MultiByteToWide(rtl::CP_ACP, AFont.Name()));
  vcl.SetColor(AFont.Color());
  vcl.SetSize(1000);
  TgtGlyphInfo::StringAnalyze(Text, vcl,
                              [this](const std::u16string& RunText, int RunIndex, int ItemCount, bool IsComplex,
                                     TgtGlyphInfoList& GlyphList) {
                                OnScriptRun(RunText, RunIndex, ItemCount, IsComplex, GlyphList);
                              });
  FTempGlyphInfoList.clear();
  FRunGlyphTexts.clear();
  FSameFontText.clear();
  FFont = nullptr;
}

void TgtPDContentStream::OnScriptRun(const std::u16string& RunText, int RunIndex, int ItemCount, bool IsComplex,
                                     TgtGlyphInfoList& GlyphList) {
  if (GlyphList.empty() || !FFont) return;
  const std::string face = rtl::WideToAnsi(GlyphList.front().FontName());
  // Shaping hands right-to-left runs over in display order; the text goes
  // along in the same order, so each glyph's character maps to it.
  if (RunIndex == 0 || FSameFontText.empty()) {
    FSameFontText = RunText;
    FRunGlyphTexts.clear();
    FFont->SetName(face);
  } else if (face != FFont->Name()) {
    FlushFontRun(IsComplex);
    FTempGlyphInfoList.clear();
    FRunGlyphTexts.clear();
    FFont->SetName(face);
    FSameFontText = RunText;
  } else {
    FSameFontText += RunText;
  }
  const std::vector<std::u16string> texts = GlyphTexts(RunText, GlyphList);
  FRunGlyphTexts.insert(FRunGlyphTexts.end(), texts.begin(), texts.end());
  for (TgtGlyphInfo& g : GlyphList) FTempGlyphInfoList.push_back(std::move(g));
  GlyphList.clear();
  if (RunIndex == ItemCount - 1) {
    FlushFontRun(IsComplex);
    FTempGlyphInfoList.clear();
    FRunGlyphTexts.clear();
    FSameFontText.clear();
  }
}

void TgtPDContentStream::FlushFontRun(bool IsComplex) {
  if (!FFont || FSameFontText.empty()) return;
  TextOutEx(FSameFontText, *FFont, Fx, Fy, IsComplex, FTempGlyphInfoList, FWritingMode, FAngle);
  int32_t error = 0;
  TgtFontProcessor processor(FFont->ToGraphicsFont(), error);
  const double width = error == kFPOk ? processor.GetTextWidth(FSameFontText) : 0;
  Fx += std::cos(Radians(FAngle)) * width;
  Fy += std::sin(Radians(FAngle)) * width;
}

}  // namespace pdf
