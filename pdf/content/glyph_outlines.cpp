#include "pdf/content/glyph_outlines.h"

#include <cstring>

#include "pdf/fonts/builtin_font.h"
#include "pdf/fonts/font_processor.h"
#include "pdf/fonts/pd_8bit_font.h"
#include "pdf/fonts/pd_font.h"

namespace pdf {

namespace {

raster::PointF At(const std::vector<double>& p, size_t i) {
  return {static_cast<float>(p[i]), static_cast<float>(p[i + 1])};
}

bool IsType1Kind(TgtPDFontType type) { return type == Type1 || type == Type1C || type == Type1COT; }

}  // namespace

void AddGlyphOutline(raster::Path& Path, const std::vector<double>& Points, bool EvenOdd) {
  raster::PointF current{};
  bool open = false;
  for (size_t i = 0; i < Points.size();) {
    const int cmd = static_cast<int>(Points[i]);
    const size_t pairs = cmd == kOutlineConic ? 2 : cmd == kOutlineCubic ? 3 : 1;
    if (cmd < kOutlineMove || cmd > kOutlineCubic || i + 1 + 2 * pairs > Points.size()) break;
    if (cmd == kOutlineMove) {
      if (open) Path.CloseFigure();
      Path.StartFigure();
      current = At(Points, i + 1);
      open = true;
    } else if (cmd == kOutlineLine) {
      const raster::PointF to = At(Points, i + 1);
      Path.AddLine(current, to);
      current = to;
    } else if (cmd == kOutlineConic) {
      const raster::PointF c = At(Points, i + 1), to = At(Points, i + 3);
      const raster::PointF c1{current.X + 2.0f / 3 * (c.X - current.X), current.Y + 2.0f / 3 * (c.Y - current.Y)};
      const raster::PointF c2{to.X + 2.0f / 3 * (c.X - to.X), to.Y + 2.0f / 3 * (c.Y - to.Y)};
      Path.AddBezier(current, c1, c2, to);
      current = to;
    } else {
      const raster::PointF to = At(Points, i + 5);
      Path.AddBezier(current, At(Points, i + 1), At(Points, i + 3), to);
      current = to;
    }
    i += 1 + 2 * pairs;
  }
  if (open) Path.CloseFigure();
  Path.SetFillMode(EvenOdd ? raster::FillMode::Alternate : raster::FillMode::Winding);
}

raster::Matrix GlyphPlacement(double FontSize, double X, double Y, double Rise, double HorizScaling) {
  const double s = FontSize / kGlyphOutlineSize;
  return raster::Matrix(static_cast<float>(s * HorizScaling), 0, 0, static_cast<float>(s), static_cast<float>(X),
                        static_cast<float>(-Y - Rise));
}

raster::Path PlaceGlyph(const raster::Path& Outline, double FontSize, double X, double Y, double Rise,
                        double HorizScaling) {
  raster::Path placed = Outline;
  placed.Transform(GlyphPlacement(FontSize, X, Y, Rise, HorizScaling));
  return placed;
}

TgtGlyphOutlines::TgtGlyphOutlines(TgtFontProcessor& Program) : program_(Program) {}
TgtGlyphOutlines::~TgtGlyphOutlines() = default;

size_t TgtGlyphOutlines::Count() const { return numbered_.size() + named_.size(); }

void TgtGlyphOutlines::Clear() {
  numbered_.clear();
  named_.clear();
  points_ = 0;
}

const TgtGlyphOutline& TgtGlyphOutlines::ByCode(uint32_t Code) { return Get(0, Code, {}); }
const TgtGlyphOutline& TgtGlyphOutlines::ByIndex(uint32_t GlyphIndex) { return Get(1, GlyphIndex, {}); }
const TgtGlyphOutline& TgtGlyphOutlines::ByName(std::string_view GlyphName) { return Get(2, 0, GlyphName); }

const TgtGlyphOutline& TgtGlyphOutlines::Get(int kind, uint32_t value, std::string_view name) {
  // The processor reads codes and indices as 16 bits: key them so.
  value &= 0xFFFF;
  const uint64_t key = (static_cast<uint64_t>(kind) << 32) | value;
  if (kind == 2) {
    if (auto it = named_.find(std::string(name)); it != named_.end()) return *it->second;
  } else if (auto it = numbered_.find(key); it != numbered_.end()) {
    return *it->second;
  }
  auto outline = std::make_unique<TgtGlyphOutline>();
  bool reverse = false, evenOdd = false;
  double ay = 0, ax = 0;
  program_.SetUseKerning(false);
  if (kind == 0)
    outline->Result = program_.DecomposeOutlineGlyph(value, kGlyphOutlineSize, reverse, evenOdd, ay, ax, scratch_);
  else if (kind == 1)
    outline->Result =
        program_.DecomposeOutlineGlyphIndex(value, kGlyphOutlineSize, reverse, evenOdd, ay, ax, scratch_);
  else
    outline->Result = program_.DecomposeOutlineGlyphName(name, kGlyphOutlineSize, reverse, evenOdd, ay, ax, scratch_);
  outline->Found = outline->Result == kFPOk;
  if (outline->Found) AddGlyphOutline(outline->Path, scratch_, evenOdd);
  const size_t points = outline->Path.GetPointCount();
  if (points_ + points > kMaxPoints) {
    unkept_ = std::move(*outline);
    return unkept_;
  }
  points_ += points;
  auto& slot = kind == 2 ? named_[std::string(name)] : numbered_[key];
  slot = std::move(outline);
  return *slot;
}

const TgtGlyphOutline& TgtGlyphOutlines::ForChar(const TgtPDFont& Font, uint32_t Code, const std::string& CharName) {
  if (IsType1Kind(Font.FontType())) return CharName.empty() ? ByCode(Code) : ByName(CharName);
  if (Font.IsCIDFont()) return ByIndex(Code);
  const TgtGlyphOutline& direct = ByCode(Code);
  if (direct.Result != kFPNoGlyph) return direct;
  std::string name;
  if (auto* simple = dynamic_cast<const TgtPD8bitFont*>(&Font)) name = simple->GetGlyphName(Code);
  const bool dingbats = Font.Name().find("ZapfDingbats") != std::string::npos;
  if (const uint32_t unicode = GlyphNameToUnicode(name, dingbats)) {
    const TgtGlyphOutline& byUnicode = ByCode(unicode);
    if (byUnicode.Result != kFPNoGlyph) return byUnicode;
  }
  return ByCode((0xF000 + Code) & 0xFFFF);
}

}  // namespace pdf
