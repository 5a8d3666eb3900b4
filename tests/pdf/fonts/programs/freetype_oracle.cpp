#include "tests/pdf/fonts/programs/freetype_oracle.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_CID_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <sstream>

#include "pdf/fonts/programs/font_engine.h"
#include "pdf/fonts/programs/ttf_handler.h"

namespace fonttest {

namespace {

using pdf::TgtOutlineFigure;
using pdf::TgtOutlinePath;
using pdf::TgtOutlinePoint;
using pdf::TgtOutlineSegment;

// FreeType halves the sum of two points in integers; with every point first
// multiplied by this the implied midpoints stay exact.
constexpr int kExact = 4;

struct Collector {
  double unit;
  double shift = 0;  // font units added to x
  TgtOutlinePath path;
  TgtOutlinePoint Map(const FT_Vector* v) const {
    return {(static_cast<double>(v->x) / kExact - shift) * unit, -(static_cast<double>(v->y) / kExact * unit)};
  }
  TgtOutlinePoint Current() const {
    const auto& f = path.back();
    return f.segments.empty() ? f.start : f.segments.back().end;
  }
};

int MoveTo(const FT_Vector* to, void* user) {
  auto* c = static_cast<Collector*>(user);
  c->path.push_back({c->Map(to), {}, true});
  return 0;
}
int LineTo(const FT_Vector* to, void* user) {
  auto* c = static_cast<Collector*>(user);
  c->path.back().segments.push_back({false, {}, {}, c->Map(to)});
  return 0;
}
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* c = static_cast<Collector*>(user);
  const TgtOutlinePoint s = c->Current(), q = c->Map(control), e = c->Map(to);
  c->path.back().segments.push_back({true,
                                     {s.x + 2.0 / 3.0 * (q.x - s.x), s.y + 2.0 / 3.0 * (q.y - s.y)},
                                     {e.x + 2.0 / 3.0 * (q.x - e.x), e.y + 2.0 / 3.0 * (q.y - e.y)},
                                     e});
  return 0;
}
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* c = static_cast<Collector*>(user);
  c->path.back().segments.push_back({true, c->Map(c1), c->Map(c2), c->Map(to)});
  return 0;
}

bool Near(TgtOutlinePoint a, TgtOutlinePoint b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

// Closed figures with a segment back to the start, without zero-length
// lines; figures without segments are dropped.
TgtOutlinePath Normalize(TgtOutlinePath path, double tol) {
  TgtOutlinePath out;
  for (auto& f : path) {
    if (f.segments.empty()) continue;
    const TgtOutlinePoint end = f.segments.back().end;
    if (!Near(end, f.start, tol / 4)) f.segments.push_back({false, {}, {}, f.start});
    TgtOutlineFigure g{f.start, {}, true};
    TgtOutlinePoint at = f.start;
    for (const auto& s : f.segments) {
      if (!s.curve && Near(s.end, at, tol / 4)) continue;
      g.segments.push_back(s);
      at = s.end;
    }
    // A contour of one off-curve point is a curve of no size in FreeType's
    // decomposition; ours draws nothing for it.
    bool point = true;
    for (const auto& s : g.segments)
      point = point && Near(s.end, g.start, tol / 4) && (!s.curve || (Near(s.c1, g.start, tol / 4) && Near(s.c2, g.start, tol / 4)));
    if (!g.segments.empty() && !point) out.push_back(std::move(g));
  }
  return out;
}

struct Box {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  void Add(TgtOutlinePoint p) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
};
Box ControlBox(const TgtOutlinePath& path) {
  Box b;
  for (const auto& f : path) {
    b.Add(f.start);
    for (const auto& s : f.segments) {
      b.Add(s.end);
      if (s.curve) b.Add(s.c1), b.Add(s.c2);
    }
  }
  return b;
}

void Translate(TgtOutlinePath& path, double dx) {
  for (auto& f : path) {
    f.start.x += dx;
    for (auto& s : f.segments) s.end.x += dx, s.c1.x += dx, s.c2.x += dx;
  }
}

std::string Text(TgtOutlinePoint p) {
  std::ostringstream s;
  s << "(" << p.x << ", " << p.y << ")";
  return s.str();
}

// Empty when equal, else what differs first.
std::string Difference(const TgtOutlinePath& ours, const TgtOutlinePath& theirs, double tol) {
  if (ours.size() != theirs.size())
    return "figures: ours " + std::to_string(ours.size()) + ", FreeType " + std::to_string(theirs.size());
  for (size_t i = 0; i < ours.size(); ++i) {
    const auto &a = ours[i], &b = theirs[i];
    const std::string where = "figure " + std::to_string(i);
    if (!Near(a.start, b.start, tol)) return where + " start " + Text(a.start) + " vs " + Text(b.start);
    if (a.segments.size() != b.segments.size())
      return where + " segments: ours " + std::to_string(a.segments.size()) + ", FreeType " +
             std::to_string(b.segments.size());
    for (size_t k = 0; k < a.segments.size(); ++k) {
      const auto &s = a.segments[k], &t = b.segments[k];
      const std::string at = where + " segment " + std::to_string(k);
      if (s.curve != t.curve) return at + (s.curve ? ": ours a curve" : ": ours a line");
      if (!Near(s.end, t.end, tol)) return at + " end " + Text(s.end) + " vs " + Text(t.end);
      if (s.curve && (!Near(s.c1, t.c1, tol) || !Near(s.c2, t.c2, tol)))
        return at + " controls " + Text(s.c1) + Text(s.c2) + " vs " + Text(t.c1) + Text(t.c2);
    }
  }
  const Box p = ControlBox(ours), q = ControlBox(theirs);
  if (!ours.empty() && (std::fabs(p.x0 - q.x0) > tol || std::fabs(p.y0 - q.y0) > tol ||
                        std::fabs(p.x1 - q.x1) > tol || std::fabs(p.y1 - q.y1) > tol))
    return "control box";
  return {};
}

// FreeType puts a glyph's left side bearing from 'hmtx' at the origin,
// moving the outline by lsb - xMin; our outlines keep the glyph's own
// coordinates. The font units FreeType moved the glyph by.
std::string Hmtx(FT_Face face) {
  FT_ULong length = 0;
  if (FT_Load_Sfnt_Table(face, TTAG_hmtx, 0, nullptr, &length) || length == 0) return {};
  std::string hmtx(length, '\0');
  FT_Load_Sfnt_Table(face, TTAG_hmtx, 0, reinterpret_cast<FT_Byte*>(hmtx.data()), &length);
  return hmtx;
}

double BearingShift(FT_Face face, const std::string& hmtx, pdf::TgtBaseFontHandler& handler, FT_Long gid) {
  auto* ttf = dynamic_cast<pdf::TgtTTFHandler*>(&handler);
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  const pdf::TgtTrueTypeGlyfInfo* info = ttf ? ttf->GlyfInfo(static_cast<int32_t>(gid)) : nullptr;
  if (!hhea || !info || info->FOffset == 0xFFFFFFFF) return 0;
  const FT_Long metrics = hhea->number_Of_HMetrics;
  const FT_Long at = gid < metrics ? gid * 4 + 2 : metrics * 4 + (gid - metrics) * 2;
  if (metrics == 0 || at + 2 > static_cast<FT_Long>(hmtx.size())) return 0;
  const int16_t lsb = static_cast<int16_t>(static_cast<uint8_t>(hmtx[at]) << 8 | static_cast<uint8_t>(hmtx[at + 1]));
  return lsb - info->FXMin;
}

// FreeType with a face over `program`, both released at the end; face is
// null when FreeType does not open the program or it gives no units per em.
struct OpenFace {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  explicit OpenFace(const std::string& program) {
    if (FT_Init_FreeType(&lib)) {
      lib = nullptr;
      return;
    }
    if (FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(program.data()), static_cast<FT_Long>(program.size()),
                           0, &face) != 0)
      face = nullptr;
    else if (face->units_per_EM == 0) {
      FT_Done_Face(face);
      face = nullptr;
    }
  }
  ~OpenFace() {
    if (face) FT_Done_Face(face);
    if (lib) FT_Done_FreeType(lib);
  }
  OpenFace(const OpenFace&) = delete;
  OpenFace& operator=(const OpenFace&) = delete;
};

}  // namespace

OracleResult CompareWithFreeType(const std::string& program, pdf::TgtBaseFontHandler& handler, double tolerance) {
  OracleResult r;
  const OpenFace open(program);
  FT_Face face = open.face;
  if (!face) return r;
  r.opened = true;
  const double unit = 50.0 * 72 / 72 / face->units_per_EM;
  FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
  const std::string hmtx = Hmtx(face);
  for (FT_Long gid = 0; gid < face->num_glyphs; ++gid) {
    if (FT_Load_Glyph(face, static_cast<FT_UInt>(gid), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
      ++r.unloaded;
      continue;
    }
    FT_Outline& o = face->glyph->outline;
    for (int i = 0; i < o.n_points; ++i) o.points[i].x *= kExact, o.points[i].y *= kExact;
    Collector theirs{unit, BearingShift(face, hmtx, handler, gid), {}};
    FT_Outline_Decompose(&o, &funcs, &theirs);
    const pdf::TgtGlyphDrawingData* outline =
        handler.GetOutlineForGlyphID(static_cast<int32_t>(gid), 50, 72, pdf::TgtFontEncoding::None);
    const TgtOutlinePath ours = outline ? pdf::WalkGlyphOutline(*outline) : TgtOutlinePath();
    ++r.compared;
    const TgtOutlinePath a = Normalize(ours, tolerance);
    TgtOutlinePath b = Normalize(theirs.path, tolerance);
    std::string diff = Difference(a, b, tolerance);
    if (!diff.empty() && !a.empty() && !b.empty()) {
      // A composite that takes a component's metrics is placed by that
      // component's side bearing: a whole number of font units of its own.
      const double units = std::round((a[0].start.x - b[0].start.x) / unit);
      Translate(b, units * unit);
      diff = Difference(a, b, tolerance);
      // FreeType rounds the points of a scaled component to whole font
      // units; ours keep their fractions.
      auto* ttf = dynamic_cast<pdf::TgtTTFHandler*>(&handler);
      const auto* info = ttf ? ttf->GlyfInfo(static_cast<int32_t>(gid)) : nullptr;
      if (!diff.empty() && info && info->FIsComposite) diff = Difference(a, b, tolerance + unit);
    }
    if (diff.empty()) continue;
    if (++r.failed <= 5)
      r.failures.push_back("glyph " + std::to_string(gid) + (outline ? "" : " (ours nil)") + ": " + diff);
  }
  return r;
}

}  // namespace fonttest

namespace fonttest {

namespace {

// FreeType draws an accented glyph's accent before its base; the figures
// may come in another order.
// With a tolerance wider than 0.01 (FreeType rounds the points of the
// font), a line shorter than the tolerance may be one side's rounding of
// the other's point: lines that short are dropped on both sides.
std::string DifferenceInAnyOrder(const TgtOutlinePath& ours, const TgtOutlinePath& theirs, double tolerance) {
  const double drop = tolerance > 0.01 ? 4 * tolerance : tolerance;
  const TgtOutlinePath a = Normalize(ours, drop), b = Normalize(theirs, drop);
  std::string diff = Difference(a, b, tolerance);
  if (!diff.empty() && a.size() == b.size() && a.size() > 1) {
    std::vector<bool> used(b.size());
    bool all = true;
    for (const auto& f : a) {
      bool found = false;
      for (size_t j = 0; j < b.size() && !found; ++j)
        if (!used[j] && Difference({f}, {b[j]}, tolerance).empty()) used[j] = found = true;
      all = all && found;
    }
    if (all) diff.clear();
  }
  return diff;
}

}  // namespace

OracleResult CompareCFFWithFreeType(const std::string& program, pdf::TgtBaseFontHandler& handler, double tolerance) {
  OracleResult r;
  const OpenFace open(program);
  FT_Face face = open.face;
  if (!face || !FT_HAS_GLYPH_NAMES(face)) return r;
  r.opened = true;
  // Whole font units: FreeType's unscaled CFF points are whole numbers,
  // so it is asked at one pixel per unit, in 26.6.
  FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(face->units_per_EM) * 64, 72, 72);
  FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
  std::set<std::string> seen;
  for (FT_Long gid = 0; gid < face->num_glyphs; ++gid) {
    char name[256] = {};
    FT_Get_Glyph_Name(face, static_cast<FT_UInt>(gid), name, sizeof name);
    // A name given twice draws the first glyph of that name.
    if (!seen.insert(name).second) continue;
    if (FT_Load_Glyph(face, static_cast<FT_UInt>(gid), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
      ++r.unloaded;
      continue;
    }
    FT_Outline& o = face->glyph->outline;
    for (int i = 0; i < o.n_points; ++i) o.points[i].x *= kExact, o.points[i].y *= kExact;
    Collector theirs{50.0 / face->units_per_EM / 64, 0, {}};
    FT_Outline_Decompose(&o, &funcs, &theirs);
    std::u16string ours16(name, name + std::strlen(name));
    const pdf::TgtGlyphDrawingData* outline =
        handler.GetOutlineForGlyphName(ours16, 50, 72, pdf::TgtFontEncoding::None);
    const TgtOutlinePath ours = outline ? pdf::WalkGlyphOutline(*outline) : TgtOutlinePath();
    ++r.compared;
    const std::string diff = DifferenceInAnyOrder(ours, theirs.path, tolerance);
    if (diff.empty()) continue;
    if (++r.failed <= 5) r.failures.push_back("glyph " + std::to_string(gid) + " " + name + ": " + diff);
  }
  return r;
}

}  // namespace fonttest

namespace fonttest {

OracleResult CompareCIDWithFreeType(const std::string& program, pdf::TgtBaseFontHandler& handler, double tolerance) {
  OracleResult r;
  const OpenFace open(program);
  FT_Face face = open.face;
  if (!face) return r;
  r.opened = true;
  FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(face->units_per_EM) * 64, 72, 72);
  FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
  // A bare CID-keyed CFF is loaded by CID: FreeType's glyph indices are
  // CIDs up to the highest one, and the charset gives each glyph's CID.
  FT_Bool byCID = 0;
  FT_Get_CID_Is_Internally_CID_Keyed(face, &byCID);
  std::set<FT_UInt> seen;
  for (FT_Long gid = 0; gid < face->num_glyphs; ++gid) {
    FT_UInt cid = static_cast<FT_UInt>(gid);
    if (byCID && (FT_Get_CID_From_Glyph_Index(face, static_cast<FT_UInt>(gid), &cid) || !seen.insert(cid).second))
      continue;
    if (FT_Load_Glyph(face, byCID ? cid : static_cast<FT_UInt>(gid), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
      ++r.unloaded;
      continue;
    }
    const pdf::TgtGlyphDrawingData* outline =
        handler.GetOutlineForGlyphID(static_cast<int32_t>(cid), 50, 72, pdf::TgtFontEncoding::None);
    if (!outline) {
      ++r.unnamed;
      continue;
    }
    FT_Outline& o = face->glyph->outline;
    for (int i = 0; i < o.n_points; ++i) o.points[i].x *= kExact, o.points[i].y *= kExact;
    Collector theirs{50.0 / face->units_per_EM / 64, 0, {}};
    FT_Outline_Decompose(&o, &funcs, &theirs);
    ++r.compared;
    const std::string diff = DifferenceInAnyOrder(pdf::WalkGlyphOutline(*outline), theirs.path, tolerance);
    if (diff.empty()) continue;
    if (++r.failed <= 5) r.failures.push_back("CID " + std::to_string(cid) + ": " + diff);
  }
  return r;
}

}  // namespace fonttest
