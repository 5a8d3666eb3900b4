#include "pdf/content/text_glyph_cache.h"

#include <algorithm>
#include <cmath>

#include "pdf/core/pd_document.h"
#include "pdf/fonts/font_processor.h"
#include "pdf/fonts/pd_font.h"
#include "platform/gdi/font_face.h"
#include "platform/raster/font_family.h"
#include "platform/raster/path.h"

namespace pdf {

namespace {

struct TgtOutlinePoint {
  double x = 0, y = 0;
};

struct Extent {
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  void Add(double x, double y) {
    x0 = std::min(x0, x), x1 = std::max(x1, x);
    y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
};

TgtOutlinePoint Map(const TgtAffine& m, TgtOutlinePoint p) {
  return {p.x * m.a + p.y * m.c + m.e, p.x * m.b + p.y * m.d + m.f};
}

// The values of one coordinate of a cubic at the roots of its derivative
// inside (0, 1).
template <typename Add>
void CubicExtremes(double p0, double p1, double p2, double p3, Add add) {
  const double a = -p0 + 3 * p1 - 3 * p2 + p3, b = 2 * (p0 - 2 * p1 + p2), c = p1 - p0;
  auto at = [&](double t) {
    if (!(t > 0 && t < 1)) return;
    const double u = 1 - t;
    add(u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3);
  };
  if (std::fabs(a) < 1e-12) {
    if (std::fabs(b) > 1e-12) at(-c / b);
    return;
  }
  const double disc = b * b - 4 * a * c;
  if (disc < 0) return;
  const double r = std::sqrt(disc);
  at((-b + r) / (2 * a));
  at((-b - r) / (2 * a));
}

// The exact box of the path after the map.
Extent Bound(const raster::Path& path, const TgtAffine& m) {
  Extent e;
  const auto& points = path.GetPathPoints();
  const auto& types = path.GetPathTypes();
  TgtOutlinePoint last{};
  for (size_t i = 0; i < points.size(); ++i) {
    const TgtOutlinePoint p = Map(m, {points[i].X, points[i].Y});
    if ((types[i] & raster::PathPointTypeMask) == raster::PathPointTypeBezier && i + 2 < points.size()) {
      const TgtOutlinePoint c2 = Map(m, {points[i + 1].X, points[i + 1].Y});
      const TgtOutlinePoint end = Map(m, {points[i + 2].X, points[i + 2].Y});
      CubicExtremes(last.x, p.x, c2.x, end.x, [&](double x) { e.Add(x, last.y); });
      CubicExtremes(last.y, p.y, c2.y, end.y, [&](double y) { e.Add(last.x, y); });
      e.Add(end.x, end.y);
      last = end;
      i += 2;
      continue;
    }
    e.Add(p.x, p.y);
    last = p;
  }
  return e;
}

void Finish(TgtTextGlyph& g) {
  const Extent e = Bound(g.path, TgtAffine{});
  g.empty = !(e.x0 <= e.x1 && e.y0 <= e.y1);
  if (!g.empty) g.x0 = e.x0, g.y0 = e.y0, g.x1 = e.x1, g.y1 = e.y1;
}

}  // namespace

bool BoundGlyph(const TgtTextGlyph& g, const TgtAffine& m, double& Left, double& Top, double& Width, double& Height) {
  if (g.empty) return false;
  Extent e;
  if (m.b == 0 && m.c == 0) {
    // Without rotation or skew the map of the box is the box of the map.
    e.Add(g.x0 * m.a + m.e, g.y0 * m.d + m.f);
    e.Add(g.x1 * m.a + m.e, g.y1 * m.d + m.f);
  } else {
    e = Bound(g.path, m);
  }
  if (!std::isfinite(e.x0) || !std::isfinite(e.y0) || !std::isfinite(e.x1) || !std::isfinite(e.y1)) return false;
  Left = e.x0, Top = e.y0, Width = e.x1 - e.x0, Height = e.y1 - e.y0;
  return true;
}

// ---- the cache ------------------------------------------------------------------

TgtTextGlyphCache::TgtTextGlyphCache() = default;
TgtTextGlyphCache::~TgtTextGlyphCache() = default;

TgtTextGlyphCache* TgtTextGlyphCache::Of(TgtPDDocument* Doc) {
  if (!Doc) return nullptr;
  auto* cache = dynamic_cast<TgtTextGlyphCache*>(Doc->TextGlyphCache());
  if (!cache) {
    auto made = std::make_unique<TgtTextGlyphCache>();
    // The fonts' part, when they made the slot first, moves over.
    if (auto* fonts = dynamic_cast<TgtFontProgramCache*>(Doc->TextGlyphCache())) made->Adopt(*fonts);
    cache = made.get();
    Doc->SetTextGlyphCache(std::move(made));
  }
  return cache;
}

std::shared_ptr<TgtTextProgram> TgtTextGlyphCache::SharedProgramFor(TgtPDFont& Font, uint32_t EncodingTag) {
  const int32_t number = Font.EmbeddedFontObjNumber();
  if (number < 0) return nullptr;
  const ProgramKey key{number, EncodingTag};
  if (auto found = programs_.find(key); found != programs_.end()) {
    used_.splice(used_.begin(), used_, found->second);
    return found->second->second;
  }
  rtl::MemoryStream* stream = nullptr;
  try {
    stream = Font.GetEmbeddedFontStream();
  } catch (const std::exception&) {
    stream = nullptr;
  }
  if (!stream) return nullptr;
  auto program = std::make_shared<TgtTextProgram>();
  int32_t error = 0;
  stream->Seek(0, rtl::SeekOrigin::Beginning);
  auto processor = std::make_unique<TgtFontProcessor>(*stream, kGlyphOutlineSize, 72, 72, error);
  // A program FreeType cannot open: its glyphs get empty boxes.
  if (error == kFPOk) {
    processor->SetEncodingType(EncodingTag);
    program->processor = std::move(processor);
    program->outlines = std::make_unique<TgtGlyphOutlines>(*program->processor);
  }
  used_.emplace_front(key, program);
  programs_.emplace(key, used_.begin());
  if (used_.size() > kMaxPrograms) {
    programs_.erase(used_.back().first);
    used_.pop_back();
  }
  return program;
}

std::shared_ptr<TgtTextProgram> TgtTextGlyphCache::SharedFileProgram(const std::string& File) {
  auto& slot = filePrograms_[File];
  if (!slot) {
    slot = std::make_shared<TgtTextProgram>();
    int32_t error = 0;
    auto processor = std::make_unique<TgtFontProcessor>(File, kGlyphOutlineSize, 72, 72, error);
    if (error == kFPOk) {
      slot->processor = std::move(processor);
      slot->outlines = std::make_unique<TgtGlyphOutlines>(*slot->processor);
    }
  }
  return slot;
}

const TgtTextGlyph& TgtTextGlyphCache::ProgramGlyph(TgtTextProgram& Program, const TgtPDFont& Font, uint32_t Code,
                                                    const std::string& CharName, bool ByIndex) {
  if (!Program.outlines) return none_;
  const TgtGlyphOutline& outline =
      ByIndex ? Program.outlines->ByIndex(Code) : Program.outlines->ForChar(Font, Code, CharName);
  auto it = Program.glyphs.find(&outline);
  if (it != Program.glyphs.end()) return it->second;
  TgtTextGlyph& g = Program.glyphs[&outline];
  if (outline.Found) g.path = outline.Path;
  Finish(g);
  return g;
}

TgtSystemFace& TgtTextGlyphCache::SystemFace(const std::u16string& Family, int Style) {
  auto& slot = faces_[{Family, Style}];
  if (!slot) {
    slot = std::make_unique<TgtSystemFace>();
    slot->family = std::make_unique<raster::FontFamily>(Family);
    slot->style = Style;
    try {
      const gdi::FaceData& data = slot->family->FaceFor(Style);
      const double em = data.unitsPerEm ? data.unitsPerEm : 2048;
      slot->ascent = data.usWinAscent / em;
    } catch (const std::exception&) {
      slot->ascent = 1;
    }
  }
  return *slot;
}

const TgtTextGlyph& TgtTextGlyphCache::SystemGlyph(TgtSystemFace& Face, int32_t Code) {
  auto it = Face.glyphs.find(Code);
  if (it != Face.glyphs.end()) return it->second;
  TgtTextGlyph& g = Face.glyphs[Code];
  // Read at an em of 1000 for precision, kept at an em of 1.
  constexpr double kEm = 1000;
  try {
    const gdi::FaceData& data = Face.family->FaceFor(Face.style);
    const uint16_t glyph = data.Glyph(static_cast<char32_t>(Code));
    g.path.AddGlyph(*Face.family, Face.style, glyph, static_cast<float>(kEm), {0, 0});
    g.path.Transform(raster::Matrix(static_cast<float>(1 / kEm), 0, 0, static_cast<float>(1 / kEm), 0, 0));
  } catch (const std::exception&) {
    g.path.Reset();
  }
  Finish(g);
  return g;
}

}  // namespace pdf
