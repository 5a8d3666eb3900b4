#pragma once
// internal: the drawing targets of Graphics and the routine every drawing
// call goes through.
#include <cairo.h>

#include <functional>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/raster/graphics.h"

namespace raster {

// Adds the path's figures to the context's current path, as they stand.
void AppendPathToCairo(cairo_t* cr, const Path& path);

struct Graphics::Target {
  // Drawn on directly: a bitmap's surface or a borrowed context.
  cairo_t* cr = nullptr;
  bool borrowed = false;
  cairo_matrix_t base{};  // device space of the context
  cairo_surface_t* surface = nullptr;
  // Reached through layers (or records): a gdi context and its device
  // bounds (the clip box of a raster context).
  gdi::DC* dc = nullptr;
  bool metafile = false;
  gdi::Rect bounds;
  // The clip as whole device pixel rectangles, for laying coverage masks
  // on cr's pixels ourselves: kept while the clip stays the same, as cairo
  // works the rectangles out afresh each time it is asked.
  struct PixelClip {
    cairo_t* cr = nullptr;
    bool half = false;
    std::vector<ClipEntry> clip;  // the clip they were made for
    bool rectangles = false;      // false: no set of whole pixel rectangles
    std::vector<cairo_rectangle_int_t> boxes;
  } pixelClip;
};

// Whether cairo takes m applied after ctm: it refuses a matrix (or a
// product) that maps the plane onto a line or a point, and the refusal
// breaks the whole context for every drawing after it.
bool CairoTakes(const cairo_matrix_t& ctm, const cairo_matrix_t& m);

struct Painter {
  // Builds the path and source on the context (world space set) and says
  // whether to stroke (true) or fill it.
  using Shape = std::function<bool(cairo_t*)>;
  // Paints onto a context whose device matrix is given without building
  // the shape on it; false when the shape must be drawn after all.
  using Direct = std::function<bool(cairo_t*, const cairo_matrix_t&)>;
  static void Draw(Graphics& g, const Shape& shape, const Direct& direct = nullptr);
  // GDI records on a metafile target; false when the drawing needs alpha
  // (or a clip GDI cannot record), so it goes through a layer instead.
  static bool RecordFill(Graphics& g, const Brush& brush, const Path& path);
  static bool RecordStroke(Graphics& g, const Pen& pen, const Path& path);
  static bool RecordImage(Graphics& g, const Bitmap& image, cairo_surface_t* pixels, const Matrix& placement,
                          const RectF& source);
  // The image's surface, or a new one with the colour matrix applied (a
  // new reference either way).
  static void DrawOn(Graphics& g, cairo_t* cr, const cairo_matrix_t& device, int width, int height,
                     const Shape& shape);
  // A small solid anti-aliased fill on a cairo image target, as a coverage
  // mask (through the graphics' coverage cache when it has one); false when
  // cairo must fill it (other brushes, clips other than intersections,
  // vector targets, shapes too large or odd for the mask).
  static bool FillCovered(Graphics& g, cairo_t* cr, const cairo_matrix_t& device, const Brush& brush,
                          const Path& path);
  // A solid fill on a PDF page through the surface's shape font; false when
  // it must be drawn as a path.
  static bool FillShape(Graphics& g, const Brush& brush, const Path& path);
  static bool WithGdiClip(Graphics& g, const std::function<void()>& fn);
  static cairo_surface_t* ImagePixels(const Bitmap& image, const ImageAttributes* attributes);
  // The 32-bit pixels of g's raster context when a drawing may go straight
  // onto them: no clip on either side, device units and no transform. The
  // layers and their blending would only copy pixels there.
  static bool DirectPixels(Graphics& g, uint8_t*& top, ptrdiff_t& stride, int& width, int& height);
};

}  // namespace raster
