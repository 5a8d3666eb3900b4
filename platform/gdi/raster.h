#pragma once
// Internal to the gdi library: the pixel side of contexts. A memory context
// with a 32-bit bitmap selected draws straight into that bitmap's bits;
// everything is computed in software so that the boolean raster operations,
// GDI's pixel-centre rules and the unsmoothed edges come out exactly.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/dc_state.h"
#include "platform/gdi/gdi.h"
#include "platform/graphics/graphic.h"

namespace gdi {

class DC;
class BrushObject;
class BitmapObject;

// A view of 32-bit pixels, 0xAARRGGBB (B, G, R, A bytes in memory).
struct Surface {
  uint8_t* base = nullptr;  // row 0 (the top row)
  ptrdiff_t stride = 0;     // bytes from one row to the next (negative for bottom-up DIBs)
  int width = 0, height = 0;
  uint32_t* Row(int y) const { return reinterpret_cast<uint32_t*>(base + stride * y); }
};

// The painting a metafile may cause on this thread while it plays, in
// pixels touched. Once spent, nothing more is painted and the player stops,
// so that a hostile file cannot keep it busy for minutes. Nested budgets
// leave the outer one in charge.
class WorkBudget {
 public:
  explicit WorkBudget(int64_t pixels);
  ~WorkBudget();
  WorkBudget(const WorkBudget&) = delete;
  WorkBudget& operator=(const WorkBudget&) = delete;
  // False once the budget is spent; without a budget always true.
  static bool Spend(int64_t pixels);
  static bool Exhausted();
  // What one play may paint on a surface of that many pixels.
  static int64_t ForSurface(int64_t pixels);

 private:
  int64_t left_;
  bool installed_;
};

// A decoded picture, top row first.
struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> px;
  uint32_t At(int x, int y) const { return px[size_t(y) * size_t(width) + size_t(x)]; }
};

// The pixels a context draws on; false when it has none (screen, recorder,
// memory context without a 32-bit bitmap).
bool SurfaceOf(const DC& dc, Surface& s);

// A bitmap's bits brought up to date with drawing on its work pixels
// (before the bits are read), and the work pixels given up (on deselect).
void SyncBitmap(BitmapObject& bitmap);
void ReleaseBitmapWork(BitmapObject& bitmap);

// The largest pictures the backend allocates or decodes: those the picture
// classes load.
constexpr int64_t kMaxRasterPixels = graphics::kMaxPixelCount;
constexpr int32_t kMaxRasterSide = graphics::kMaxPictureSide;
constexpr int32_t kMaxGlyphPixels = 4096;

// A DIB (BITMAPINFO and bits) as top-down 0xFFRRGGBB pixels (32-bit DIBs
// keep their fourth byte). False for what is no DIB or too large.
bool DecodeDib(std::string_view bmi, std::string_view bits, Image& out);

// The 40-byte header of a one-plane, uncompressed DIB; a colour table is
// for the caller to append.
std::string DibInfoHeader(int32_t width, int32_t height, uint16_t bitCount, uint32_t imageSize = 0);

inline uint32_t PixelOf(COLORREF c) {
  return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}
inline COLORREF ColorOf(uint32_t px) { return (px >> 16 & 0xFF) | (px & 0xFF00) | (px & 0xFF) << 16; }

// Raster operations: the result bits for pattern, source and destination.
uint32_t Rop3(uint32_t rop, uint32_t p, uint32_t s, uint32_t d);
uint32_t Rop2(int rop2, uint32_t p, uint32_t d);

// A device coordinate as a pixel index, clamped far outside any surface so
// that hostile coordinates never overflow.
inline int ToPixel(double v) {
  if (!(v > -268435456.0)) return -268435456;
  if (v > 268435456.0) return 268435456;
  return static_cast<int>(std::floor(v));
}

// A source rectangle from position and extent, clamped so that no later
// arithmetic on it overflows.
inline Rect SourceRect(int64_t x, int64_t y, int64_t w, int64_t h) {
  const auto c = [](int64_t v) { return static_cast<int32_t>(v < -(1 << 29) ? -(1 << 29) : v > (1 << 29) ? (1 << 29) : v); };
  return {c(x), c(y), c(x + w), c(y + h)};
}

// Drawing in device coordinates, clipped to the context's clip and the surface.
// Figures are filled with the selected brush (poly-fill mode, ROP2) and/or
// outlined with the selected pen.
void RasterFill(DC& dc, const Surface& s, const std::vector<std::vector<DPoint>>& figures, const BrushObject* brush,
                bool winding);
void RasterStroke(DC& dc, const Surface& s, const std::vector<std::vector<DPoint>>& figures, bool closed);
// A device rectangle (right and bottom exclusive) through a ROP3 with the brush.
void RasterPatBlt(DC& dc, const Surface& s, const Rect& device, uint32_t rop, const BrushObject* brush);
// A picture through a ROP3 (stretched with the context's stretch mode);
// mask (may be null) picks the foreground (1) or background ROP3 of MaskBlt.
// key >= 0: source pixels of that colour (0xRRGGBB) leave the destination alone.
void RasterBlit(DC& dc, const Surface& s, const Rect& device, const Image& src, const Rect& srcRect, uint32_t rop,
                const Image* mask = nullptr, Point maskOrigin = {}, int64_t key = -1);
void RasterAlphaBlend(DC& dc, const Surface& s, const Rect& device, const Image& src, const Rect& srcRect,
                      BlendFunction blend);
// Text at a logical reference point with logical advances.
void RasterText(DC& dc, const Surface& s, int x, int y, uint32_t options, const Rect* rect,
                std::u16string_view text, bool glyphIndices, const std::vector<int32_t>& dx, size_t step);

// A pen wider than a pixel, in device units: end cap and join styles
// (PS_ENDCAP_*, PS_JOIN_*), the miter limit, and on/off dash lengths
// (empty for a solid line).
struct WidePen {
  double width = 0;
  uint32_t cap = PS_ENDCAP_ROUND, join = PS_JOIN_ROUND;
  double miterLimit = 10;
  std::vector<double> dashes;
  // The device box worth drawing into: runs of the line (dashes, say) that
  // stay outside it give no pieces.
  double visibleLeft = -1e300, visibleTop = -1e300, visibleRight = 1e300, visibleBottom = 1e300;
};
// The selected pen when it draws wider than a pixel; false for thin,
// cosmetic and null pens.
bool PenGeometry(const DC& dc, WidePen& pen);
// Convex pieces of an outline, all turning the same way: their union,
// filled with WINDING, is the stroke. They are handed to full() in batches
// (at a million points, and on Flush) so that memory stays bounded.
struct PieceSink {
  std::vector<std::vector<DPoint>> pieces;
  size_t points = 0;
  std::function<void(const std::vector<std::vector<DPoint>>&)> full;
  void Add(std::vector<DPoint> piece);
  void Flush();
};
// The outline of the pen along a figure.
void WidePenPieces(const WidePen& pen, const std::vector<DPoint>& figure, bool closed, PieceSink& out);

// The glyph outlines of the text as closed figures of the open path.
void RasterTextPath(DC& dc, int x, int y, std::u16string_view text, bool glyphIndices,
                    const std::vector<int32_t>& dx, size_t step);

// Calls f(row, a, b) for the parts of the row span [x0, x1) inside the
// surface and the context's clip.
void ClippedSpans(const DC& dc, const Surface& s, int y, int x0, int x1,
                  const std::function<void(uint32_t*, int, int)>& f);

// Calls span(y, x0, x1) for the pixel runs inside the figures, rows and
// columns limited to the rectangle.
void ScanFigures(const std::vector<std::vector<DPoint>>& figures, bool winding, const Rect& limit,
                 const std::function<void(int, int, int)>& span);

// The path bracket. PathAdd appends a figure (fromCurrent: continue the
// open figure that ends where points[0] is); PathPaint fills and/or strokes
// the path on the context's pixels; PathRegion is the area a fill would paint.
void PathAdd(DC& dc, std::vector<DPoint> points, bool closed, bool fromCurrent);
void PathPaint(DC& dc, bool fill, bool stroke);
Region PathRegion(DC& dc);
// Replaces the path by the area the selected pen would paint along it,
// as closed figures; false with a null pen.
bool PathWiden(DC& dc);

// The logical shape outlines the drawing calls share, in device coordinates.
std::vector<DPoint> EllipsePoints(DC& dc, const Rect& box);

}  // namespace gdi

namespace gdi {

// The drawing calls' raster side, in the calls' logical units; each is a
// no-op answering false on a context without pixels.
bool RasterBox(DC& dc, uint32_t emrType, const Rect& box, const int32_t* extra);
bool RasterPoly(DC& dc, uint32_t emrType, const std::vector<Point>& points);
bool RasterPolyPoly(DC& dc, bool polygon, const Point* points, const std::vector<uint32_t>& counts);
bool RasterLine(DC& dc, Point from, Point to);
// Blits: rop is a ROP3 (for MaskBlt the pair); src null for pattern-only operations.
bool RasterBlt(DC& dc, int x, int y, int cx, int cy, const Image* src, const Rect& srcRect, uint32_t rop,
               const Image* mask = nullptr, Point maskOrigin = {}, int64_t key = -1);
bool RasterBlend(DC& dc, int x, int y, int cx, int cy, const Image& src, const Rect& srcRect, BlendFunction blend);
bool RasterFillRgn(DC& dc, const std::vector<Rect>& logicalRects, const BrushObject* brush, uint32_t rop);

// Records without a call of their own. Lines start at the current position
// and move it; inside a path bracket they add to the path.
bool RasterAngleArc(DC& dc, int x, int y, uint32_t radius, float start, float sweep);
bool RasterArcTo(DC& dc, const Rect& box, Point from, Point to);
// types: PT_MOVETO 6, PT_LINETO 2, PT_BEZIERTO 4, each with PT_CLOSEFIGURE 1.
bool RasterPolyDraw(DC& dc, const std::vector<Point>& points, std::string_view types);
// The source rectangle onto the parallelogram whose upper-left, upper-right
// and lower-left corners are given (logical); where the mask is 0 the
// destination stays.
bool RasterPlgBlt(DC& dc, const Point (&corners)[3], const Image& src, const Rect& srcRect, const Image* mask,
                  Point maskOrigin);
// Vertices (logical) with 16-bit channels; indices two per rectangle
// (mode 0 across, 1 down) or three per triangle (mode 2).
struct GradientVertex {
  int32_t x, y;
  uint16_t red, green, blue;
};
bool RasterGradientFill(DC& dc, const std::vector<GradientVertex>& vertices, const std::vector<uint32_t>& indices,
                        uint32_t mode);
// FLOODFILLBORDER (0): the area around the point up to pixels of the
// colour; FLOODFILLSURFACE (1): the area of the colour. Painted with the brush.
bool RasterFloodFill(DC& dc, int x, int y, COLORREF color, uint32_t mode);
// The inner border of a device region, width and height in logical units.
bool RasterFrameRegion(DC& dc, const Region& device, const BrushObject* brush, int width, int height);

}  // namespace gdi
