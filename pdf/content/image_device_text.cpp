// The render device's text: glyphs of embedded font programs and of
// installed faces as paths, painted by the text render mode.
#include <algorithm>
#include <cmath>
#include <exception>

#include "pdf/content/image_device.h"
#include "pdf/content/image_device_fonts.h"
#include "pdf/content/state.h"
#include "pdf/core/pd_document.h"
#include "pdf/fonts/builtin_font.h"
#include "pdf/fonts/pd_8bit_font.h"
#include "pdf/fonts/pd_cid_font.h"
#include "pdf/fonts/pd_font.h"
#include "pdf/pages/resource.h"
#include "platform/gdi/font_engine.h"
#include "platform/gdi/font_mapper.h"
#include "platform/raster/graphics.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/streams.h"

namespace pdf {

namespace {

constexpr uint32_t Tag(char a, char b, char c, char d) {
  return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(b) << 16 | static_cast<uint32_t>(c) << 8 |
         static_cast<uint32_t>(d);
}
constexpr uint32_t kAppleRoman = Tag('a', 'r', 'm', 'n');
constexpr uint32_t kUnicode = Tag('u', 'n', 'i', 'c');
constexpr char16_t kFallbackFace[] = u"Arial Unicode MS";
// An installed face keeps at most this many outline points of its
// characters; later characters are outlined each time.
constexpr size_t kMaxSystemPoints = size_t{4} << 20;

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The character map a program's codes are read through.
uint32_t EncodingTypeFor(const TgtPDFont& font) {
  const std::string& name = font.EncodingName();
  const TgtPDFontType kind = font.FontType();
  if (kind != TrueType && kind != TrueTypeOT) {
    if (name == "MacRomanEncoding") return kAppleRoman;
    return 0;
  }
  if (font.IsSymbolic()) return 0;
  if (name == "WinAnsiEncoding") return kUnicode;
  if (name == "CustomEncoding" && font.BaseEncoding() == "WinAnsiEncoding") return kUnicode;
  return kAppleRoman;
}

void RemoveFirst(std::string& s, std::string_view what) {
  if (const size_t at = s.find(what); at != std::string::npos) s.erase(at, what.size());
}

void RemoveFirstAnyCase(std::string& s, std::string_view what) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (size_t i = 0; i + what.size() <= s.size(); ++i) {
    bool same = true;
    for (size_t k = 0; k < what.size() && same; ++k) same = lower(s[i + k]) == lower(what[k]);
    if (same) {
      s.erase(i, what.size());
      return;
    }
  }
}

bool IsCJKCollection(const TgtPDFont& font) {
  const auto* composite = dynamic_cast<const TgtPDCIDFont*>(&font);
  const TgtPDCMap* cmap = composite ? composite->CMap() : nullptr;
  if (!cmap) return false;
  for (const char* ordering : {"-Japan1-", "-Japan2-", "-GB1-", "-CNS1-", "-Korea1-", "-KR-"})
    if (cmap->Collection().find(ordering) != std::string::npos) return true;
  return false;
}

// The row-vector product a then b.
void Multiply(const double (&a)[6], const double (&b)[6], double (&out)[6]) {
  const double r[6] = {a[0] * b[0] + a[1] * b[2],        a[0] * b[1] + a[1] * b[3],
                       a[2] * b[0] + a[3] * b[2],        a[2] * b[1] + a[3] * b[3],
                       a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]};
  std::copy(r, r + 6, out);
}

bool Usable(const double (&m)[6]) {
  for (double v : m)
    if (!std::isfinite(v) || std::fabs(v) > TgtPDImageDevice::kMaxTransformValue) return false;
  return std::fabs(m[0] * m[3] - m[1] * m[2]) > 1e-12;
}

raster::Matrix ToMatrix(const double (&m)[6]) {
  return raster::Matrix(static_cast<float>(m[0]), static_cast<float>(m[1]), static_cast<float>(m[2]),
                        static_cast<float>(m[3]), static_cast<float>(m[4]), static_cast<float>(m[5]));
}

// Outline of one character of an installed face at kGlyphOutlineSize with
// its baseline at y = 0.
raster::Path SystemGlyph(const raster::FontFamily& family, int style, double emHeight, double cellAscent,
                         char32_t cp) {
  raster::Path path(raster::FillMode::Alternate);
  std::u16string text;
  if (cp > 0xFFFF) {
    text += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
    text += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
  } else {
    text += static_cast<char16_t>(cp);
  }
  const double size = kGlyphOutlineSize;
  path.AddString(text, family, style, static_cast<float>(size),
                 {0, static_cast<float>(-size / emHeight * cellAscent)}, true);
  return path;
}

bool HasCharacter(const raster::FontFamily& family, int style, char32_t cp) {
  return gdi::GlyphForFace(family.ResolveFace(style), family.FaceFor(style), cp) != 0;
}

// The box of the path's points (curves lie within their controls) after
// the matrix, in device pixels.
raster::RectF DeviceBox(const raster::Path& path, const double (&m)[6]) {
  raster::PointF least, greatest;
  if (!path.GetControlBox(least, greatest)) least = greatest = {};
  const double x0 = least.X, y0 = least.Y, x1 = greatest.X, y1 = greatest.Y;
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  for (double x : {x0, x1})
    for (double y : {y0, y1}) {
      const double dx = x * m[0] + y * m[2] + m[4], dy = x * m[1] + y * m[3] + m[5];
      lo[0] = std::min(lo[0], dx), hi[0] = std::max(hi[0], dx);
      lo[1] = std::min(lo[1], dy), hi[1] = std::max(hi[1], dy);
    }
  return {static_cast<float>(lo[0]), static_cast<float>(lo[1]), static_cast<float>(hi[0] - lo[0]),
          static_cast<float>(hi[1] - lo[1])};
}

}  // namespace

std::u16string TgtPDImageDevice::SystemFontName() const {
  return FSystemFont ? FSystemFont->family->GetFamilyName() : std::u16string();
}

void TgtPDImageDevice::ClearFonts() {
  FFontProgram = nullptr;
  FFontPrograms.clear();
}

void TgtPDImageDevice::UpdateFont(TgtPDState& State) {
  FSystemFont = nullptr;
  TgtPDFont* font = State.Font();
  // Type 3 glyphs are drawn by their procedures.
  if (!font || font->FontType() == Type3) return;

  const TgtPDBaseObject* dict = font->BaseObject();
  const int32_t number = dict ? dict->GetObjNumber() : -1;
  // Direct dictionaries have no number: they are told apart by identity.
  const std::string key = std::to_string(number) + font->Tag();
  const void* identity = number < 0 ? dict : nullptr;
  // Entries are made for fonts with a program only; a font met again skips
  // reading its program (each page makes its font objects afresh, and
  // each would inflate its program again).
  auto found = std::find_if(FFontPrograms.begin(), FFontPrograms.end(), [&](const auto& p) {
    return p->key == key && p->dictionary == identity;
  });
  if (found == FFontPrograms.end()) {
    auto loaded = std::make_unique<FontProgram>();
    loaded->key = key;
    loaded->dictionary = identity;
    // The document keeps each program opened, with its outlines, for all
    // its pages.
    try {
      if (TgtTextGlyphCache* shared = TgtTextGlyphCache::Of(dynamic_cast<TgtPDDocument*>(font->ParentDoc())))
        loaded->shared = shared->SharedProgramFor(*font, EncodingTypeFor(*font));
    } catch (const std::exception&) {
      // an unreadable program: read below as before
    }
    rtl::MemoryStream* program = nullptr;
    if (!loaded->shared) {
      try {
        program = font->GetEmbeddedFontStream();
      } catch (const std::exception&) {
        program = nullptr;  // an unreadable program: the installed face below
      }
    }
    if (program) {
      int32_t error = -1;
      // The program's own size matters only to its metrics: keep it sane.
      const auto res = [](double v) { return static_cast<int32_t>(std::clamp(std::lround(v), 1L, 10000L)); };
      const int32_t size = static_cast<int32_t>(std::clamp(std::lround(std::fabs(State.FontSize())), 1L, 10000L));
      program->SetPosition(0);
      auto processor = std::make_unique<TgtFontProcessor>(*program, size, res(State.hDPI()), res(State.vDPI()), error);
      if (error == kFPOk) {
        processor->SetEncodingType(EncodingTypeFor(*font));
        loaded->ownProcessor = std::move(processor);
        loaded->ownOutlines = std::make_unique<TgtGlyphOutlines>(*loaded->ownProcessor);
      }
    }
    // A standard font named without a program is drawn from the installed
    // face made to its widths, by glyph name like an embedded program.
    if (!loaded->shared && !program && font->FontType() == Type1 && font->EmbeddedFontObjNumber() == -1) {
      const std::string file = StandardFontProgramFile(font->OrginalName());
      if (!file.empty()) {
        loaded->standard = true;
        if (TgtTextGlyphCache* shared = TgtTextGlyphCache::Of(dynamic_cast<TgtPDDocument*>(font->ParentDoc()))) {
          loaded->shared = shared->SharedFileProgram(file);
        } else {
          int32_t error = -1;
          auto processor = std::make_unique<TgtFontProcessor>(file, kGlyphOutlineSize, 72, 72, error);
          if (error == kFPOk) {
            loaded->ownProcessor = std::move(processor);
            loaded->ownOutlines = std::make_unique<TgtGlyphOutlines>(*loaded->ownProcessor);
          }
        }
      }
    }
    if (loaded->shared || program || loaded->ownProcessor) {
      FFontPrograms.push_back(std::move(loaded));
      found = FFontPrograms.end() - 1;
    }
  }
  if (found != FFontPrograms.end()) {
    FFontProgram = found->get();
    if (FFontProgram->Processor()) {
      // A standard face stands for no program: size 0 is drawn at 8 as well.
      if (FFontProgram->standard && State.FontSize() == 0) State.SetFontSize(8);
      return;
    }
    // A program that cannot be opened (damaged data the font engine
    // refuses) is drawn like a font without one: by its name's installed
    // face, which keeps the family a reader expects, else the broad face.
  } else {
    FFontProgram = nullptr;
  }

  std::string name = font->Name().empty() ? font->EmbeddedFontName() : font->Name();
  // A subset's tag ("BMDGHB+") names no installed face.
  if (FFontProgram && name.size() > 7 && name[6] == '+' &&
      std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; }))
    name.erase(0, 7);
  std::u16string installed;
  int style = raster::FontStyleRegular;
  if (FFontList) {
    const int at = FFontList->IndexOfName(Wide(name));
    if (at >= 0) installed = FFontList->ValueFromIndex(at);
  }
  if (installed.empty()) {
    std::erase_if(name, [](char c) { return c == ' ' || c == ',' || c == '+' || c == '-'; });
    RemoveFirst(name, "PS");
    RemoveFirst(name, "MT");
    bool bold = false, italic = false;
    if (name.find("Bold") != std::string::npos) {
      bold = true;
      RemoveFirstAnyCase(name, "Bold");
    }
    if (name.find("Italic") != std::string::npos) {
      italic = true;
      RemoveFirstAnyCase(name, "Italic");
    }
    bold = bold || font->IsBold();
    italic = italic || font->IsItalic();
    style = (bold ? raster::FontStyleBold : 0) | (italic ? raster::FontStyleItalic : 0);
    if (FFontList) {
      const int at = FFontList->IndexOfName(Wide(name));
      if (at >= 0) installed = FFontList->ValueFromIndex(at);
    }
    // A font of a Chinese, Japanese or Korean collection without glyphs of
    // its own needs a face that has them; the broad face has not.
    if (installed.empty()) installed = IsCJKCollection(*font) ? std::u16string(gdi::CJKStandInFamily()) : kFallbackFace;
  }
  if (State.FontSize() == 0) State.SetFontSize(8);
  SetSystemFont(installed, style, State);
}

void TgtPDImageDevice::SetSystemFont(const std::u16string& Name, int Style, TgtPDState&) {
  std::u16string key = Name;
  key += u'\0';
  key += static_cast<char16_t>(u'0' + Style);
  if (auto it = FSystemFaces.find(key); it != FSystemFaces.end()) {
    FSystemFont = it->second.get();
    return;
  }
  auto face = std::make_unique<SystemGlyphs>();
  face->style = Style;
  try {
    face->family = std::make_unique<raster::FontFamily>(Name);
    // A face that is not installed is made by name: the broad face serves.
    if (!face->family->IsAvailable()) face->family = std::make_unique<raster::FontFamily>(kFallbackFace);
    face->emHeight = std::max<double>(1, face->family->GetEmHeight(Style));
    face->cellAscent = face->family->GetCellAscent(Style);
    if (face->family->GetFamilyName() == gdi::CJKStandInFamily()) {
      face->lacking = std::make_unique<raster::FontFamily>(kFallbackFace);
      face->lackingEmHeight = std::max<double>(1, face->lacking->GetEmHeight(Style));
      face->lackingCellAscent = face->lacking->GetCellAscent(Style);
    }
  } catch (const std::exception&) {
    return;  // no face at all: text in it is not drawn
  }
  FSystemFont = face.get();
  FSystemFaces.emplace(key, std::move(face));
}

void TgtPDImageDevice::DrawChar(TgtPDState& State, double X, double Y, double, double, int32_t Code,
                                const std::string& CharName) {
  const int mode = static_cast<int>(State.Render());
  if (mode == 3 || mode < 0 || mode > 7 || State.Render() != mode || !CanPaint()) return;
  double text[6] = {1, 0, 0, 1, 0, 0};
  if (const TgtPDMatrix* tm = State.TextMatrix())
    std::copy_n(std::initializer_list<double>{tm->M11(), -tm->M12(), -tm->M21(), tm->M22(), tm->Dx(), -tm->Dy()}
                    .begin(),
                6, text);
  double world[6];
  Multiply(text, FWorld.m, world);
  // Vertical writing: the text position is the glyph's vertical origin;
  // the glyph is drawn from its horizontal origin, the font's shift away.
  TgtPDFont* font = State.Font();
  if (font && font->WritingMode() == wmVertical && !State.CurCharCode().empty()) {
    int32_t used = 0;
    uint32_t code = 0;
    std::string name;
    double w0 = 0, w1 = 0, ox = 0, oy = 0;
    if (font->GetNextChar(State.CurCharCode(), 1, used, code, name, w0, w1, ox, oy)) {
      X += ox * State.FontSize();
      Y += oy * State.FontSize();
    }
  }
  const double size = State.FontSize(), scaling = State.HorizScaling(), rise = State.Rise();
  const double s = size / kGlyphOutlineSize;

  if (FSystemFont) {
    auto cp = static_cast<char32_t>(static_cast<uint32_t>(Code));
    // A simple font standing in for a program that could not be opened
    // hands its byte codes over: an installed face is asked by character.
    if (FFontProgram && !FFontProgram->Processor() && cp < 256)
      if (const auto* simple = dynamic_cast<const TgtPD8bitFont*>(font))
        if (const uint32_t unicode =
                GlyphNameToUnicode(simple->GetGlyphName(cp), font->Name().find("ZapfDingbats") != std::string::npos))
          cp = unicode;
    if (cp == 0 || cp > 0x10FFFF) return;
    SystemGlyphs& face = *FSystemFont;
    // The baseline sits on the text position raised by the rise, as for a
    // program's glyphs. (Rounding the cell's top to a whole text-space
    // unit moved it by up to half the font size under a scaled matrix: a
    // size-1 font under "24 Tm" shifted its text by 0.1 em.)
    const raster::Matrix placement(static_cast<float>(s * scaling), 0, 0, static_cast<float>(s), static_cast<float>(X),
                                   static_cast<float>(-Y - rise));
    if (auto it = face.glyphs.find(cp); it != face.glyphs.end()) {
      PaintGlyph(State, it->second, placement, world);
      return;
    }
    raster::Path glyph =
        face.lacking && !HasCharacter(*face.family, face.style, cp)
            ? SystemGlyph(*face.lacking, face.style, face.lackingEmHeight, face.lackingCellAscent, cp)
            : SystemGlyph(*face.family, face.style, face.emHeight, face.cellAscent, cp);
    if (face.points + glyph.GetPointCount() > kMaxSystemPoints) {
      PaintGlyph(State, glyph, placement, world);
      return;
    }
    face.points += glyph.GetPointCount();
    const raster::Path& kept = face.glyphs.emplace(cp, std::move(glyph)).first->second;
    PaintGlyph(State, kept, placement, world);
    return;
  }
  if (!FFontProgram || !FFontProgram->Outlines() || !State.Font()) return;
  const TgtGlyphOutline* outline =
      &FFontProgram->Outlines()->ForChar(*State.Font(), static_cast<uint32_t>(Code), CharName);
  // A name the standard face does not hold ("uni0411" for its "afii10018"):
  // the name's character, through the face's own character map.
  if (!outline->Found && FFontProgram->standard && Code > 0)
    outline = &FFontProgram->Outlines()->ByCode(static_cast<uint32_t>(Code));
  if (!outline->Found) return;
  PaintGlyph(State, outline->Path, GlyphPlacement(size, X, Y, rise, scaling), world);
}

void TgtPDImageDevice::PaintGlyph(TgtPDState& State, const raster::Path& Glyph, const raster::Matrix& Placement,
                                  const double (&World)[6]) {
  if (Glyph.GetPointCount() == 0 || !Usable(World)) return;
  const std::array<float, 6> p = Placement.GetElements();
  const double place[6] = {p[0], p[1], p[2], p[3], p[4], p[5]};
  double full[6];
  Multiply(place, World, full);
  if (!Usable(full)) return;
  // Upright or quarter-turned glyphs start on a grid, as glyph caches place
  // them: whole pixels across the baseline from 8 pixels to the em (along it
  // from 48), halves and quarters for smaller text. Baselines stay crisp,
  // and the pictures agree with other readers' pixel for pixel.
  double gridWorld[6];
  std::copy_n(World, 6, gridWorld);
  const bool upright = full[1] == 0 && full[2] == 0, turned = full[0] == 0 && full[3] == 0;
  if ((upright || turned) && std::fabs(full[4]) < 1e9 && std::fabs(full[5]) < 1e9) {
    const double em = std::sqrt(std::fabs(full[0] * full[3] - full[1] * full[2])) * kGlyphOutlineSize;
    const double along = em < 24 ? 0.25 : em < 48 ? 0.5 : 1, across = em < 4 ? 0.25 : em < 8 ? 0.5 : 1;
    const double stepX = upright ? along : across, stepY = upright ? across : along;
    const double dx = std::floor(full[4] / stepX + 0.5) * stepX - full[4];
    const double dy = std::floor(full[5] / stepY + 0.5) * stepY - full[5];
    full[4] += dx, full[5] += dy, gridWorld[4] += dx, gridWorld[5] += dy;
  }
  const int mode = static_cast<int>(State.Render());
  const bool fill = mode % 4 == 0 || mode % 4 == 2, stroke = mode % 4 == 1 || mode % 4 == 2;
  if (mode >= 4 && !FTextClip) FTextClip = std::make_unique<raster::Path>(raster::FillMode::Winding);
  // A glyph wholly off the page, or far below a pixel, shows nothing:
  // skipping it keeps hostile text (huge or tiny sizes) cheap.
  const raster::RectF box = DeviceBox(Glyph, full);
  const double margin = 2 + (stroke ? std::fabs(State.LineWidth()) * std::sqrt(std::fabs(World[0] * World[3] -
                                                                                          World[1] * World[2]))
                                    : 0);
  if (box.X > std::fabs(FWidth) + margin || box.Y > std::fabs(FHeight) + margin || box.X + box.Width < -margin ||
      box.Y + box.Height < -margin || (box.Width < 0.02f && box.Height < 0.02f))
    return;
  FGlyphWorld = true;
  if (stroke) {
    raster::Path placed = Glyph;
    placed.Transform(Placement);
    SetTargetTransform(ToMatrix(gridWorld));
    const float width = FPen->GetWidth();
    FPen->SetWidth(static_cast<float>(State.LineWidth() / 10));
    FGraphics->DrawPath(*FPen, placed);
    // Only the glyph's stroke is thin: later paths keep the line width.
    FPen->SetWidth(width);
  }
  if (fill) {
    SetTargetTransform(ToMatrix(full));
    if (TgtPDPattern* pattern = State.FillPattern()) {
      raster::Path copy = Glyph;
      if (AsShadingPattern(pattern))
        FillWithShadingPattern(copy, State);
      else
        FillWithTilingPattern(copy, State);
    } else {
      FGraphics->FillPath(*FBrush, Glyph);
    }
  }
  if (mode >= 4) {
    raster::Path device = Glyph;
    device.Transform(ToMatrix(full));
    FTextClip->AddPath(device, false);
  }
}

void TgtPDImageDevice::RestoreGlyphWorld() {
  if (!FGlyphWorld) return;
  FGlyphWorld = false;
  SetWorld(FWorld);
}

void TgtPDImageDevice::EndString(TgtPDState&) { RestoreGlyphWorld(); }

void TgtPDImageDevice::NewTextObject(TgtPDState&) { FTextClip.reset(); }

void TgtPDImageDevice::EndTextObject(TgtPDState&) {
  RestoreGlyphWorld();
  std::unique_ptr<raster::Path> clip = std::move(FTextClip);
  if (!clip || !CanPaint()) return;
  // The collected glyphs are in device pixels.
  SetTargetTransform(raster::Matrix());
  FGraphics->SetClip(*clip, raster::CombineMode::Intersect);
  SetWorld(FWorld);
}

}  // namespace pdf
