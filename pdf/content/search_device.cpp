#include "pdf/content/search_device.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "pdf/content/content_stream.h"
#include "pdf/core/pd_document.h"
#include "pdf/fonts/builtin_font.h"
#include "pdf/fonts/pd_8bit_font.h"
#include "pdf/fonts/pd_cid_font.h"
#include "pdf/fonts/pd_font.h"
#include "pdf/pages/image.h"
#include "pdf/pages/xobject.h"
#include "platform/gdi/font_mapper.h"
#include "platform/raster/types.h"

namespace pdf {

namespace {

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

void EraseFirst(std::u16string& s, std::u16string_view what) {
  const size_t at = s.find(what);
  if (at != std::u16string::npos) s.erase(at, what.size());
}

// The first occurrence of what in any letter case; npos when none.
size_t FindNoCase(const std::u16string& s, std::u16string_view what) {
  auto it = std::search(s.begin(), s.end(), what.begin(), what.end(),
                        [](char16_t a, char16_t b) { return Lower(a) == Lower(b); });
  return it == s.end() ? std::u16string::npos : static_cast<size_t>(it - s.begin());
}

// Removes the first "Style" (exact case) test passes on; then the first in
// any case. True when the name held it.
bool TakeStyle(std::u16string& name, std::u16string_view style) {
  if (name.find(style) == std::u16string::npos) return false;
  const size_t at = FindNoCase(name, style);
  if (at != std::u16string::npos) name.erase(at, style.size());
  return true;
}

const std::u16string* Find(const TgtInstalledFontMap* map, const std::u16string& name) {
  if (!map) return nullptr;
  auto it = map->find(name);
  return it == map->end() ? nullptr : &it->second;
}

TgtAffine AffineOf(const TgtPDMatrix& m) { return {m.M11(), m.M12(), m.M21(), m.M22(), m.Dx(), m.Dy()}; }

// The code the bytes of one glyph form, big-endian.
uint32_t RawCode(const std::string& bytes) {
  uint32_t code = 0;
  for (char b : bytes) code = code << 8 | static_cast<uint8_t>(b);
  return code;
}

// The character's code units. A ToUnicode value past 16 bits holds two
// units as the map wrote them (a surrogate pair for a math letter, or two
// letters of a ligature); a smaller one is a code point; U+FFFD stands for
// what is no character.
std::u16string UnitsOf(int64_t code) {
  if (code >= 0 && code <= 0xFFFF) return std::u16string(1, static_cast<char16_t>(code));
  if (code > 0xFFFF && code <= 0xFFFFFFFF) {
    const auto hi = static_cast<char16_t>(code >> 16), lo = static_cast<char16_t>(code & 0xFFFF);
    if (hi >= 0x20) return {hi, lo};
    if (code <= 0x10FFFF) {
      const int64_t v = code - 0x10000;
      return {static_cast<char16_t>(0xD800 + (v >> 10)), static_cast<char16_t>(0xDC00 + (v & 0x3FF))};
    }
  }
  return std::u16string(1, u'\uFFFD');
}

constexpr double kEmptyWidth = 3.6, kEmptyHeight = 7;

}  // namespace

bool TgtFontNameLess::operator()(const std::u16string& a, const std::u16string& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char16_t x, char16_t y) { return Lower(x) < Lower(y); });
}

TgtInstalledFontMap InstalledFontMap() {
  TgtInstalledFontMap map;
  for (const std::u16string& family : gdi::InstalledFamilies()) {
    std::u16string key;
    for (char16_t c : family)
      if (c != u' ') key += c;
    map.emplace(key, family);
  }
  return map;
}

std::u16string ItemFontName(const std::string& PDFName, bool& Bold, bool& Italic) {
  std::u16string name = Widen(PDFName);
  const size_t plus = name.find(u'+');
  if (plus != std::u16string::npos) name.erase(0, plus + 1);
  std::erase_if(name, [](char16_t c) { return c == u',' || c == u'-'; });
  EraseFirst(name, u"PS");
  EraseFirst(name, u"MT");
  Bold = name.find(u"Bold") != std::u16string::npos;
  EraseFirst(name, u"Bold");
  Italic = name.find(u"Italic") != std::u16string::npos;
  EraseFirst(name, u"Italic");
  return name;
}

// ---- construction --------------------------------------------------------------------

TgtSearchDevice::TgtSearchDevice(TgtWideStringList* AStrList) : FLineList(AStrList) {
  FCIDToGIDNeeded = false;
  FUseShadedFill = true;
  FNeedNonText = true;
  // Type 3 glyphs come to DrawChar: through their procedures no text would
  // be collected at all.
  FInterpretType3Chars = false;
  FUseDrawChar = true;
  FUseDrawForm = true;
  FUseTillingPatternFill = true;
  FUpsideDown = true;
}

TgtSearchDevice::TgtSearchDevice(rtl::Stream*, bool, bool, bool) : TgtSearchDevice(nullptr) {
  FCIDToGIDNeeded = true;
  FHasItemList = false;
}

TgtSearchDevice::~TgtSearchDevice() = default;

// ---- page ---------------------------------------------------------------------------------

void TgtSearchDevice::StartPage(int32_t, TgtPDState& State) {
  if (State.PageWidth() < 0) State.SetPageWidth(-State.PageWidth());
  if (State.PageHeight() < 0) State.SetPageHeight(-State.PageHeight());
  FPageWidth = State.PageWidth();
  FPageHeight = State.PageHeight();
  FMatrix.reset();
  FStateStack.clear();
  // Fonts are the page's views, freed after its display: an address seen
  // on an earlier page may now be another font.
  FItemNames.clear();
  UpdateCTM(State, *State.CTM());
}

void TgtSearchDevice::EndPage() {
  FMatrix.reset();
  FStateStack.clear();
  FProgram = nullptr;
  FFace = nullptr;
  FFont = nullptr;
  if (!FHasItemList) return;
  if (!FTextItems.empty()) CompleteItem(*FTextItems.back());
  if (FLineList) {
    for (int32_t i = 0; i < FLineList->Count();) {
      if (auto* line = dynamic_cast<TgtLine*>(FLineList->GetObject(i))) {
        FLineList->Put(i, line->Text());
        ++i;
      } else {
        FLineList->Delete(i);
      }
    }
    // By start y, stable: the list's own sort would shuffle lines of equal
    // start y (every line has 0), the lines of earlier pages among them.
    for (int32_t i = 1; i < FLineList->Count(); ++i)
      for (int32_t j = i; j > 0 && CompareLineStartY(*FLineList, j - 1, j) > 0; --j) FLineList->Swap(j - 1, j);
    TgtLineAnalyzer analyzer(&FTextItems, FLineList);
    analyzer.SetNeedFormatting(FMaintainTableAndColumn);
    analyzer.SetLineBoxes(FLineBoxes);
    analyzer.Analyze();
  }
  FTextItems.clear();
}

void TgtSearchDevice::SaveState(TgtPDState&) {
  FStateStack.push_back(FMatrix ? std::make_unique<TgtAffine>(*FMatrix) : nullptr);
}

void TgtSearchDevice::RestoreState(TgtPDState& State) {
  if (!FStateStack.empty()) {
    FMatrix = std::move(FStateStack.back());
    FStateStack.pop_back();
  }
  UpdateAll(State);
}

void TgtSearchDevice::ResetDevice(TgtPDState& State) {
  while (!FStateStack.empty()) RestoreState(State);
}

void TgtSearchDevice::UpdateCTM(TgtPDState& State, const TgtPDMatrix& CTM) {
  TgtAffine m = AffineOf(CTM);
  if (m.f < 0 && State.Y2() < 0) m.f += State.Y2();
  if (!FMatrix)
    FMatrix = std::make_unique<TgtAffine>(m);
  else
    *FMatrix = m.Then(*FMatrix);
}

TgtAffine TgtSearchDevice::PageMap() const { return {1, 0, 0, -1, 0, FPageHeight}; }

// ---- fonts -----------------------------------------------------------------------------------

void TgtSearchDevice::UpdateFont(TgtPDState& State) {
  FProgram = nullptr;
  FFace = nullptr;
  FFont = State.Font();
  if (!FFont) return;
  if (!FCache) {
    FCache = TgtTextGlyphCache::Of(dynamic_cast<TgtPDDocument*>(FFont->ParentDoc()));
    if (!FCache) {
      FOwnCache = std::make_unique<TgtTextGlyphCache>();
      FCache = FOwnCache.get();
    }
  }
  // The character map FreeType is to prefer, as the render device picks it.
  constexpr uint32_t kUnicode = 'u' << 24 | 'n' << 16 | 'i' << 8 | 'c';
  constexpr uint32_t kAppleRoman = 'a' << 24 | 'r' << 16 | 'm' << 8 | 'n';
  const std::string& encoding = FFont->EncodingName();
  uint32_t tag = 0;
  if (FFont->FontType() == TrueType) {
    if (!FFont->IsSymbolic())
      tag = encoding == "WinAnsiEncoding" ||
                    (encoding == "CustomEncoding" && FFont->BaseEncoding() == "WinAnsiEncoding")
                ? kUnicode
                : kAppleRoman;
  } else if (encoding == "MacRomanEncoding" && !FFont->IsSymbolic()) {
    tag = kAppleRoman;
  }
  FProgram = FCache->SharedProgramFor(*FFont, tag);
  if (FProgram) return;
  // An installed font by name.
  std::u16string name = Widen(FFont->Name().empty() ? FFont->EmbeddedFontName() : FFont->Name());
  int style = raster::FontStyleRegular;
  const std::u16string* installed = Find(FFontList, name);
  if (!installed) {
    std::erase_if(name, [](char16_t c) { return c == u' ' || c == u',' || c == u'+' || c == u'-'; });
    EraseFirst(name, u"PS");
    EraseFirst(name, u"MT");
    const bool bold = TakeStyle(name, u"Bold") || FFont->IsBold();
    const bool italic = TakeStyle(name, u"Italic") || FFont->IsItalic();
    style = (bold ? raster::FontStyleBold : 0) | (italic ? raster::FontStyleItalic : 0);
    installed = Find(FFontList, name);
  }
  static const std::u16string kFallback = u"Arial Unicode MS";
  if (!installed) installed = &kFallback;
  if (State.FontSize() == 0) State.SetFontSize(8);
  FFace = &FCache->SystemFace(*installed, style);
}

TgtSearchDevice::FontKey TgtSearchDevice::KeyOf(TgtPDState& State) {
  FontKey key;
  key.font = State.Font();
  const double size = State.GetTransformedFontSize();
  key.size = std::isfinite(size) ? static_cast<int32_t>(std::clamp(std::nearbyint(size), -1e6, 1e6)) : 0;
  // The fill colour, worked out again only when it changed.
  TgtColor raw;
  State.GetFillColor(raw);
  const std::array<TgtColorComp, 4> comps{raw.Comps[0], raw.Comps[1], raw.Comps[2], raw.Comps[3]};
  if (!FColorKnown || FColorSpaceSeen != State.FillColorSpace() || FColorSeen != comps) {
    const TgtRGB rgb = State.GetFillRGB();
    auto c = [](TgtColorComp v) {
      return static_cast<uint8_t>(std::clamp<double>(std::nearbyint(static_cast<double>(v) * 255 / 65536), 0, 255));
    };
    FColor = graphics::RGB(c(rgb.R), c(rgb.G), c(rgb.B));
    FColorSpaceSeen = State.FillColorSpace();
    FColorSeen = comps;
    FColorKnown = true;
  }
  key.color = FColor;
  return key;
}

std::unique_ptr<graphics::Font> TgtSearchDevice::ItemFont(TgtPDState& State) {
  auto font = std::make_unique<graphics::Font>();
  FLastKey = KeyOf(State);
  if (const TgtPDFont* pdf = FLastKey.font) {
    auto it = FItemNames.find(pdf);
    if (it == FItemNames.end()) {
      FontName n;
      n.name = ItemFontName(pdf->Name(), n.bold, n.italic);
      n.bold = n.bold || pdf->IsBold();
      n.italic = n.italic || pdf->IsItalic();
      it = FItemNames.emplace(pdf, std::move(n)).first;
    }
    font->SetName(it->second.name);
    graphics::FontStyles style;
    if (it->second.bold) style.Include(graphics::FontStyle::fsBold);
    if (it->second.italic) style.Include(graphics::FontStyle::fsItalic);
    font->SetStyle(style);
  }
  font->SetSize(FLastKey.size);
  font->SetColor(FLastKey.color);
  return font;
}

// ---- glyphs ----------------------------------------------------------------------------------

bool TgtSearchDevice::GlyphBox(TgtPDState& State, double X, double Y, int32_t Code, const std::string& CharName,
                               double& X0, double& Y0, double& W, double& H) {
  if (!FMatrix || !FFont || (!FProgram && !FFace)) return false;
  const TgtAffine world = AffineOf(*State.TextMatrix()).Then(*FMatrix).Then(PageMap());
  const double size = State.FontSize(), scaling = State.HorizScaling();
  if (FFace) {
    // The installed face's outline hangs from the top of its cell at the
    // rounded ascent (with the rise), as text on a path is laid out.
    const double ascent = size * FFace->ascent;
    const double baseline = std::nearbyint(ascent + State.Rise()) - ascent;
    const TgtAffine place{size * scaling, 0, 0, -size, X, Y + baseline};
    return BoundGlyph(FCache->SystemGlyph(*FFace, Code), place.Then(world), X0, Y0, W, H);
  }
  const TgtTextGlyph* glyph;
  if (FFont->IsCIDFont()) {
    // Codes of composite fonts come raw; the font's decoding gives the glyph.
    int32_t used = 0;
    uint32_t gid = 0;
    std::string name;
    double w0 = 0, w1 = 0, ox = 0, oy = 0;
    FFont->GetNextChar(State.CurCharCode(), 1, used, gid, name, w0, w1, ox, oy);
    glyph = &FCache->ProgramGlyph(*FProgram, *FFont, gid, CharName, true);
  } else {
    glyph = &FCache->ProgramGlyph(*FProgram, *FFont, static_cast<uint32_t>(Code), CharName, false);
  }
  const double k = size / kGlyphOutlineSize;
  const TgtAffine place{k * scaling, 0, 0, -k, X, Y + State.Rise()};
  return BoundGlyph(*glyph, place.Then(world), X0, Y0, W, H);
}

void TgtSearchDevice::CompleteItem(TgtFormatingTextElement& Item) {
  const auto& boxes = Item.CharBoundingRect();
  TgtFormatingRect* b = Item.BoundingRect();
  if (!b || boxes.empty()) return;
  double height = 0;
  for (const TgtFormatingRect& r : boxes) height = std::max(height, r.Height());
  b->SetWidth(boxes.back().Right() - boxes.front().X());
  b->SetHeight(height);
}

// The glyph's pen in page space: where it starts and where it leaves the
// next glyph (the advance with the character and word spacing), the turn of
// the page its baseline reads along, and the word space and em there.
bool TgtSearchDevice::PenOf(TgtPDState& State, double X, double Y, double Dx, double Dy, Pen& P) {
  if (!FMatrix) return false;
  const TgtAffine world = AffineOf(*State.TextMatrix()).Then(*FMatrix).Then(PageMap());
  auto map = [&world](double x, double y, double& px, double& py) {
    px = x * world.a + y * world.c + world.e;
    py = x * world.b + y * world.d + world.f;
  };
  const double rise = State.Rise();
  map(X, Y + rise, P.x0, P.y0);
  map(X + Dx, Y + Dy + rise, P.x1, P.y1);
  const bool vertical = State.Font() && State.Font()->WritingMode() == wmVertical;
  // The direction of writing in text space, not the advance: a glyph may
  // have none, or a negative one.
  const double vx = vertical ? -world.c : world.a, vy = vertical ? -world.d : world.b;
  if (!std::isfinite(P.x0 + P.y0 + P.x1 + P.y1 + vx + vy)) return false;
  P.rotation = std::fabs(vx) >= std::fabs(vy) ? (vx >= 0 ? 0 : 2) : (vy > 0 ? 1 : 3);
  const double size = State.FontSize(), scaling = State.HorizScaling();
  // A unit of text space along the advance, in page units.
  const double along = vertical ? std::hypot(world.c, world.d) : std::hypot(world.a, world.b);
  const double em = std::fabs(size) * (vertical ? 1 : std::fabs(scaling)) * along;
  P.space = SpaceUnits(State.Font()) * em;
  P.em = State.GetTransformedFontSize();
  if (!std::isfinite(P.em) || P.em <= 0) P.em = em;
  return std::isfinite(P.space) && std::isfinite(P.em);
}

// The second unit of a surrogate pair gets an empty box at the right of
// the first one's, so that units and boxes stay in step.
void TgtSearchDevice::AppendTrail(TgtFormatingTextElement& Item, const std::u16string& Units) {
  if (Units.size() < 2 || Item.CharBoundingRect().empty()) return;
  const TgtFormatingRect first = Item.CharBoundingRect().back();
  Item.Text() += Units[1];
  Item.CharBoundingRect().emplace_back(first.Right(), first.Y(), 0, first.Height());
}

// The font's word space per unit of font size: the width of its glyph named
// "space" (code 32 of most encodings; TeX encodings put another glyph
// there), or of code 32 when the encoding names nothing. A font without a
// blank of its own (or an odd one) gets a quarter em, about the narrowest
// word space of text fonts.
double TgtSearchDevice::SpaceUnits(const TgtPDFont* Font) {
  if (Font == FSpaceFont) return FSpaceUnits;
  double space = 0;
  if (const auto* simple = dynamic_cast<const TgtPD8bitFont*>(Font); simple && Font->FontType() != Type3) {
    const std::string& name = simple->GetGlyphName(32);
    if (name == "space" || name.empty()) {
      space = simple->GetCharWidth(32);
    } else {
      for (uint32_t code = 0; code < 256; ++code)
        if (simple->GetGlyphName(code) == "space") {
          space = simple->GetCharWidth(code);
          break;
        }
    }
  }
  FSpaceFont = Font;
  FSpaceUnits = space >= 0.1 && space <= 1 ? space : 0.25;
  return FSpaceUnits;
}

void TgtSearchDevice::DrawChar(TgtPDState& State, double X, double Y, double Dx, double Dy, int32_t Code,
                               const std::string& CharName) {
  if (!FHasItemList) return;
  double x0 = 0, y0 = 0, w = 0, h = 0;
  const bool box = State.Render() != 3 && GlyphBox(State, X, Y, Code, CharName, x0, y0, w, h) && w != 0 && h != 0;

  const TgtPDCMapParser* toUnicode = State.Font() ? State.Font()->GetToUnicode() : nullptr;
  int64_t code = Code, mapped = Code;
  if (code == 0 && !State.CurCharCode().empty()) {
    // A glyph name outside the glyph list ("g12", "a73") comes as code 0:
    // the ToUnicode value of its bytes stands for it, else (a single byte
    // of a named glyph, as Type 3 fonts made by TeX name their glyphs after
    // their codes) the byte itself, as for a glyph without a name.
    const uint32_t raw = RawCode(State.CurCharCode());
    const int64_t v = toUnicode ? toUnicode->LookUpCID(raw) : -1;
    if (v > 0)
      code = mapped = v;
    else if (State.CurCharCode().size() == 1 && !CharName.empty() && CharName != ".notdef")
      code = mapped = raw;
  } else {
    // ToUnicode is keyed by the shown bytes, not by the code a simple font
    // turned them into (the Unicode of a Differences name, say).
    const bool simple = State.Font() && !State.Font()->IsCIDFont();
    const uint32_t key =
        simple && !State.CurCharCode().empty() ? RawCode(State.CurCharCode()) : static_cast<uint32_t>(Code);
    const int64_t v = toUnicode ? toUnicode->LookUpCID(key) : -1;
    if (v >= 0) {
      mapped = v;
    } else if (State.Font() && State.Font()->IsCIDFont()) {
      // Without a ToUnicode value the font's character collection tells
      // the character of its CID (what predefined CJK CMaps rely on).
      const auto* composite = static_cast<const TgtPDCIDFont*>(State.Font());
      if (const int64_t u = composite->CollectionUnicode(State.CurCharCode()); u > 0) mapped = u;
    } else if (CharName.empty() && State.CurCharCode().size() == 1) {
      // An embedded TrueType font is handed its bytes as they stand, for
      // its own character map; the text is what the encoding names them.
      if (const auto* font = dynamic_cast<TgtPD8bitFont*>(State.Font()); font && font->HasEncoding())
        if (const uint32_t u = GlyphNameToUnicode(font->GetGlyphName(key), false); u > 0) mapped = u;
    }
  }
  if (code == 0) return;
  const std::u16string units = UnitsOf(CharName.empty() ? mapped : code);
  const char16_t c = units[0];
  if (FTrimSpaces && mapped == 32) return;

  // The character's box in its item's frame: across, from the pen to the
  // next glyph's pen (where readers measure word gaps, not at the ink);
  // up and down, the ink, or most of an em for a glyph without ink.
  Pen pen;
  const bool placed = PenOf(State, X, Y, Dx, Dy, pen);
  TgtFormatingRect charBox;
  double baseline = 0;
  if (placed) {
    double ox = pen.x0, oy = pen.y0, ex = pen.x1, ey = pen.y1;
    ToRotationFrame(pen.rotation, ox, oy);
    ToRotationFrame(pen.rotation, ex, ey);
    baseline = oy;
    double left = ox, right = ex, top = oy - 0.7 * pen.em, bottom = oy;
    if (box) {
      double ax = x0, ay = y0, bx = x0 + w, by = y0 + h;
      ToRotationFrame(pen.rotation, ax, ay);
      ToRotationFrame(pen.rotation, bx, by);
      top = std::min(ay, by);
      bottom = std::max(ay, by);
      // A glyph that does not advance (an accent set over its letter)
      // keeps its ink's width.
      if (!(right > left)) left = std::min(ax, bx), right = std::max(ax, bx);
    }
    if (!(right > left)) right = left;
    charBox = TgtFormatingRect(left, top, right - left, bottom - top);
  }

  TgtFormatingTextElement* last = FTextItems.empty() ? nullptr : FTextItems.back().get();
  const bool turned = last && placed && last->Rotation() != pen.rotation;
  if (!last || turned || (FNewTJ && c != u'.' && c != u',' && c != u' ')) {
    FNewTJ = false;
    if (last) CompleteItem(*last);
    auto item = std::make_unique<TgtFormatingTextElement>();
    item->SetFont(ItemFont(State));
    if (placed) {
      item->SetRotation(pen.rotation);
      item->SetSpaceWidth(pen.space);
      item->SetBoundingRect(std::make_unique<TgtFormatingRect>(charBox.X(), baseline, 0, 0));
      item->CharBoundingRect().push_back(charBox);
    } else if (last) {
      const TgtFormatingRect* p = last->BoundingRect();
      item->SetRotation(last->Rotation());
      item->SetBoundingRect(std::make_unique<TgtFormatingRect>(p->Right(), p->Y(), 0, 0));
      item->CharBoundingRect().emplace_back(p->Right(), p->Y() - kEmptyHeight, kEmptyWidth, kEmptyHeight);
    } else {
      item->SetBoundingRect(std::make_unique<TgtFormatingRect>(0, 0, 0, 0));
      item->CharBoundingRect().emplace_back(0, -kEmptyHeight, kEmptyWidth, kEmptyHeight);
    }
    FTextItems.push_back(std::move(item));
    last = FTextItems.back().get();
    last->Text() += c;
    AppendTrail(*last, units);
    return;
  }
  last->Text() += c;
  if (!(KeyOf(State) == FLastKey)) last->SetFont(ItemFont(State));
  auto& boxes = last->CharBoundingRect();
  if (placed) {
    boxes.push_back(charBox);
  } else {
    const TgtFormatingRect prev = boxes.back();
    boxes.emplace_back(prev.Right(), prev.Y(), kEmptyWidth, prev.Height());
  }
  AppendTrail(*last, units);
}

// ---- images and forms ------------------------------------------------------------------------

void TgtSearchDevice::DrawImage(TgtPDState& State, TgtPDImage* Image) {
  if (Image) Image->SetState(&State);
}

void TgtSearchDevice::DrawFormXObject(TgtPDState& State, TgtPDForm* Form) {
  if (!Form) return;
  auto* stream = Form->BaseObject() && Form->BaseObject()->IsStream() ? static_cast<TgtPDStream*>(Form->BaseObject())
                                                                      : nullptr;
  SaveState(State);
  try {
    if (const TgtPDMatrix* m = Form->Matrix()) UpdateCTM(State, *m);
    if (stream) {
      std::unique_ptr<TgtPDState> copy = State.Copy();
      TgtPDContentStream nested(Form->Document(), stream, Form);
      nested.SetIsNestedCall(true);
      nested.DispalyObject(this, copy.get(), Form->Resources());
    }
  } catch (...) {
    RestoreState(State);
    throw;
  }
  RestoreState(State);
}

}  // namespace pdf
