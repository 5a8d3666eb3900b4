// Font families and text added to paths, on gdi's font mapper and outlines.
#include <algorithm>

#include "platform/gdi/font_engine.h"
#include "platform/gdi/font_face.h"
#include "platform/gdi/font_mapper.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/glyph_outline.h"
#include "platform/raster/font_family.h"
#include "platform/raster/path.h"
#include "platform/raster/status.h"

namespace raster {

namespace {

bool SameName(std::u16string_view a, std::u16string_view b) {
  const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) {
           return lower(x) == lower(y);
         });
}

// The glyph's outline as closed figures around the baseline origin (x, y).
void OutlineGlyph(Path& path, const gdi::FaceData& data, const gdi::Face& face, uint16_t glyph, double emSize,
                  double x, double y) {
  // Outlines are read at the em size FreeType takes (at most 16384 pixels) and scaled from there.
  const double ppem = std::clamp<double>(emSize, 1, 16384);
  const double k = emSize / ppem;
  std::vector<gdi::GlyphContour> contours;
  if (!gdi::GlyphOutline(data, glyph, ppem, face.simulateBold, face.simulateOblique, contours)) return;
  const auto at = [&](gdi::OutlinePoint p) { return PointF{float(x + p.x * k), float(y + p.y * k)}; };
  for (const gdi::GlyphContour& c : contours) {
    if (c.segments.empty()) continue;
    path.StartFigure();
    PointF last = at(c.start);
    for (const auto& s : c.segments) {
      if (s.cubic) {
        path.AddBezier(last, at(s.c1), at(s.c2), at(s.to));
      } else {
        path.AddLine(last, at(s.to));
      }
      last = at(s.to);
    }
    path.CloseFigure();
  }
}

}  // namespace

FontFamily::FontFamily(std::u16string_view name) : name_(name) {
  const std::vector<std::u16string> installed = gdi::InstalledFamilies();
  available_ = !name.empty() && std::any_of(installed.begin(), installed.end(),
                                            [&](const std::u16string& f) { return SameName(f, name); });
}

gdi::Face FontFamily::ResolveFace(int style) const {
  gdi::LogFont lf;
  lf.SetFaceName(name_);
  lf.lfWeight = (style & FontStyleBold) ? gdi::FW_BOLD : gdi::FW_NORMAL;
  lf.lfItalic = (style & FontStyleItalic) ? 1 : 0;
  lf.lfCharSet = gdi::DEFAULT_CHARSET;
  try {
    return gdi::FontMapper::Instance().Resolve(lf);
  } catch (const gdi::FontError&) {
    Fail(Status::FontFamilyNotFound);
  }
}

const gdi::FaceData& FontFamily::FaceFor(int style) const {
  const gdi::Face face = ResolveFace(style);
  try {
    return gdi::LoadFace(face.file, face.index);
  } catch (const gdi::FontError&) {
    Fail(Status::FontFamilyNotFound);
  }
}

uint16_t FontFamily::GetEmHeight(int style) const { return FaceFor(style).unitsPerEm; }
uint16_t FontFamily::GetCellAscent(int style) const { return FaceFor(style).usWinAscent; }
uint16_t FontFamily::GetCellDescent(int style) const { return FaceFor(style).usWinDescent; }

uint16_t FontFamily::GetLineSpacing(int style) const {
  const gdi::FaceData& f = FaceFor(style);
  const int cell = f.usWinAscent + f.usWinDescent;
  const int hhea = f.ascender - f.descender + f.lineGap;
  return static_cast<uint16_t>(std::clamp(std::max(cell, hhea), 0, 65535));
}

void Path::AddString(std::u16string_view text, const FontFamily& family, int style, float emSize, PointF origin,
                     bool genericTypographic) {
  if (!family.IsAvailable()) Fail(Status::FontFamilyNotFound);
  if (!(emSize > 0)) Fail(Status::InvalidParameter);
  const gdi::Face face = family.ResolveFace(style);
  const gdi::FaceData& data = family.FaceFor(style);
  const double em = data.unitsPerEm ? data.unitsPerEm : 2048;
  const double scale = emSize / em;
  const double left = origin.X + (genericTypographic ? 0 : emSize / 6.0);
  double x = left;
  double baseline = origin.Y + data.usWinAscent * scale;
  const double lineStep = family.GetLineSpacing(style) * scale;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (cp == u'\n') {
      x = left;
      baseline += lineStep;
      continue;
    }
    if (cp == u'\r') continue;
    // Symbol faces take byte codes, as everywhere else text is drawn.
    const uint16_t glyph = gdi::GlyphForFace(face, data, cp);
    OutlineGlyph(*this, data, face, glyph, emSize, x, baseline);
    x += (glyph < data.advances.size() ? data.advances[glyph] : 0) * scale;
  }
}

float Path::AddGlyph(const FontFamily& family, int style, uint16_t glyph, float emSize, PointF origin) {
  if (!family.IsAvailable()) Fail(Status::FontFamilyNotFound);
  if (!(emSize > 0)) Fail(Status::InvalidParameter);
  const gdi::Face face = family.ResolveFace(style);
  const gdi::FaceData& data = family.FaceFor(style);
  OutlineGlyph(*this, data, face, glyph, emSize, origin.X, origin.Y);
  const double em = data.unitsPerEm ? data.unitsPerEm : 2048;
  return static_cast<float>((glyph < data.advances.size() ? data.advances[glyph] : 0) * emSize / em);
}

}  // namespace raster
