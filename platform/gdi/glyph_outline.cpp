#include "platform/gdi/glyph_outline.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <mutex>

#include "platform/gdi/font_face.h"

namespace gdi {

namespace {

struct Sink {
  OutlinePoint origin;
  std::vector<GlyphContour>* out;
  OutlinePoint last;

  OutlinePoint Map(const FT_Vector* v) const { return {origin.x + v->x / 64.0, origin.y - v->y / 64.0}; }
  static Sink* Of(void* user) { return static_cast<Sink*>(user); }
  static int MoveTo(const FT_Vector* to, void* user) {
    Sink* s = Of(user);
    s->last = s->Map(to);
    s->out->push_back({s->last, {}});
    return 0;
  }
  static int LineTo(const FT_Vector* to, void* user) {
    Sink* s = Of(user);
    if (s->out->empty()) return 1;
    s->last = s->Map(to);
    s->out->back().segments.push_back({false, {}, {}, s->last});
    return 0;
  }
  static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    Sink* s = Of(user);
    if (s->out->empty()) return 1;
    const OutlinePoint c = s->Map(control), e = s->Map(to), b = s->last;
    s->out->back().segments.push_back({true,
                                        {b.x + 2.0 / 3 * (c.x - b.x), b.y + 2.0 / 3 * (c.y - b.y)},
                                        {e.x + 2.0 / 3 * (c.x - e.x), e.y + 2.0 / 3 * (c.y - e.y)},
                                        e});
    s->last = e;
    return 0;
  }
  static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    Sink* s = Of(user);
    if (s->out->empty()) return 1;
    s->last = s->Map(to);
    s->out->back().segments.push_back({true, s->Map(c1), s->Map(c2), s->last});
    return 0;
  }
};

}  // namespace

bool DecomposeOutline(const FT_Outline_& outline, OutlinePoint origin, std::vector<GlyphContour>& out) {
  FT_Outline_Funcs funcs{};
  funcs.move_to = &Sink::MoveTo;
  funcs.line_to = &Sink::LineTo;
  funcs.conic_to = &Sink::ConicTo;
  funcs.cubic_to = &Sink::CubicTo;
  Sink sink{origin, &out, {}};
  return FT_Outline_Decompose(const_cast<FT_Outline*>(&outline), &funcs, &sink) == 0;
}

bool GlyphOutline(const FaceData& face, uint16_t glyph, double ppem, bool bold, bool oblique,
                  std::vector<GlyphContour>& out) {
  if (!(ppem >= 1 && ppem <= 16384)) return false;
  std::lock_guard<std::mutex> guard(face.ftLock);
  FT_Face f = face.ftFace;
  if (!f) return false;
  const FT_F26Dot6 size = static_cast<FT_F26Dot6>(std::lround(ppem * 64));
  if (FT_Set_Char_Size(f, size, size, 72, 72) != 0) return false;
  FT_Matrix slant{0x10000, static_cast<FT_Fixed>(0.2126 * 0x10000), 0, 0x10000};  // the usual 12 degrees
  FT_Set_Transform(f, oblique ? &slant : nullptr, nullptr);
  bool ok = FT_Load_Glyph(f, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
            f->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
  if (ok) {
    if (bold) FT_Outline_EmboldenXY(&f->glyph->outline, 64, 0);
    ok = DecomposeOutline(f->glyph->outline, {0, 0}, out);
  }
  FT_Set_Transform(f, nullptr, nullptr);
  return ok;
}

}  // namespace gdi
