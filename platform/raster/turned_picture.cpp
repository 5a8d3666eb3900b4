#include "platform/raster/turned_picture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include <cairo.h>

#include "platform/raster/bitmap.h"
#include "platform/raster/flat_picture.h"
#include "platform/raster/graphics_target.h"
#include "platform/raster/graphics.h"
#include "platform/raster/metafile.h"
#include "platform/raster/pen.h"
#include "platform/rtl/streams.h"

namespace raster {

namespace {

// An opaque layer's drawing made straight on a raster context's 32-bit
// pixels (top row at top, rows stride bytes apart), within the layer's box
// [x0, x0 + w) x [y0, y0 + h): the same pixels, without the layer, its
// copies and its blend. Rows that run upwards in memory are drawn through
// a layer of the box and copied in.
void PaintDirect(const RectF& area, const Metafile* picture, const RectF& dest, uint8_t* top, ptrdiff_t stride,
                 int width, int height, int x0, int y0, int w, int h) {
  const int l = std::max(x0, 0), t = std::max(y0, 0);
  const int r = std::min(x0 + w, width), b = std::min(y0 + h, height);
  if (l >= r || t >= b) return;
  const SolidBrush white(Color(255, 255, 255));
  // The pixels count as opaque, as the layer's blend leaves them.
  const auto opaque = [&] {
    for (int y = t; y < b; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(top + stride * y);
      for (int x = l; x < r; ++x) row[x] |= 0xFF000000u;
    }
  };
  // Pictures played through GDI records are not held to the box by the
  // clip: they keep their layer.
  if (stride > 0 && (!picture || picture->GetMetafileHeader().IsEmfPlus())) {
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(top, CAIRO_FORMAT_RGB24, width, height, static_cast<int>(stride));
    cairo_t* cr = cairo_create(surface);
    cairo_rectangle(cr, l, t, r - l, b - t);
    cairo_clip(cr);
    try {
      Graphics onto(cr);
      onto.SetPageUnit(Unit::Pixel);
      onto.FillRectangle(white, area);
      if (picture) onto.DrawImage(*picture, dest);
    } catch (...) {
      cairo_destroy(cr);
      cairo_surface_destroy(surface);
      opaque();
      throw;
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    opaque();
    return;
  }
  Bitmap layer(r - l, b - t, PixelFormat32bppRGB);
  const auto copy = [&] {
    cairo_surface_t* s = layer.Surface();
    cairo_surface_flush(s);
    const uint8_t* data = cairo_image_surface_get_data(s);
    const int ls = cairo_image_surface_get_stride(s);
    for (int y = t; y < b; ++y) {
      const auto* from = reinterpret_cast<const uint32_t*>(data + ptrdiff_t{ls} * (y - t));
      auto* row = reinterpret_cast<uint32_t*>(top + stride * y) + l;
      for (int x = 0; x < r - l; ++x) row[x] = from[x] | 0xFF000000u;
    }
  };
  try {
    Graphics onto(layer);
    onto.SetPageUnit(Unit::Pixel);
    onto.TranslateTransform(static_cast<float>(-l), static_cast<float>(-t));
    onto.FillRectangle(white, area);
    if (picture) onto.DrawImage(*picture, dest);
  } catch (...) {
    copy();
    throw;
  }
  copy();
}

// The white area, then the picture into dest; `held` keeps the picture
// within the area. Layered, both go onto a transparent bitmap covering the
// two rectangles (the area alone when held), laid over g in one piece at
// the end (also when the picture fails part way).
void Paint(Graphics& g, const RectF& area, const Metafile* picture, const RectF& dest, bool layered,
           bool held = false) {
  const SolidBrush white(Color(255, 255, 255));
  if (!layered) {
    g.FillRectangle(white, area);
    if (!picture) return;
    if (!held) {
      g.DrawImage(*picture, dest);
      return;
    }
    const GraphicsState saved = g.Save();
    g.SetClip(area, CombineMode::Intersect);
    try {
      g.DrawImage(*picture, dest);
    } catch (...) {
      g.Restore(saved);
      throw;
    }
    g.Restore(saved);
    return;
  }
  const RectF& d = picture && !held ? dest : area;
  const float x0 = std::floor(std::min(area.X, d.X)), y0 = std::floor(std::min(area.Y, d.Y));
  const float x1 = std::ceil(std::max(area.GetRight(), d.GetRight()));
  const float y1 = std::ceil(std::max(area.GetBottom(), d.GetBottom()));
  const int w = std::max(1, static_cast<int>(x1 - x0)), h = std::max(1, static_cast<int>(y1 - y0));
  // Over the white area alone the layer is opaque, as a bitmap the page is
  // played onto: a recording that clears to a transparent colour then shows
  // the white, not the context's old pixels.
  const bool opaque = !picture || held ||
                      (dest.X == area.X && dest.Y == area.Y && dest.Width == area.Width && dest.Height == area.Height);
  uint8_t* top = nullptr;
  ptrdiff_t stride = 0;
  int sw = 0, sh = 0;
  if (opaque && Painter::DirectPixels(g, top, stride, sw, sh)) {
    PaintDirect(area, picture, dest, top, stride, sw, sh, static_cast<int>(x0), static_cast<int>(y0), w, h);
    return;
  }
  Bitmap layer(w, h, opaque ? PixelFormat32bppRGB : PixelFormat32bppARGB);
  const auto lay = [&] {
    const GraphicsState saved = g.Save();
    // Pixel for pixel: no resampling of the layer.
    g.SetInterpolationMode(InterpolationMode::NearestNeighbor);
    g.SetPixelOffsetMode(PixelOffsetMode::HighQuality);
    g.DrawImage(layer, RectF{x0, y0, static_cast<float>(w), static_cast<float>(h)});
    g.Restore(saved);
  };
  try {
    Graphics onto(layer);
    onto.SetPageUnit(Unit::Pixel);
    onto.TranslateTransform(-x0, -y0);
    onto.FillRectangle(white, area);
    if (picture) onto.DrawImage(*picture, dest);
  } catch (...) {
    lay();
    throw;
  }
  lay();
}

// The picture drawn by `draw` at its own size at (0, 0), recorded under the
// turn into a dual EMF+ recording whose frame is the turned picture's drawn
// bounds, then that recording onto the white area.
void Turned(Graphics& g, const RectF& area, const PictureTurn& turn, gdi::DC* referenceDC, bool layered,
            bool ownSize, const std::function<void(Graphics&)>& draw) {
  rtl::MemoryStream bytes;
  Metafile recording(bytes, referenceDC, nullptr, MetafileFrameUnit::Gdi, EmfType::EmfPlusDual);
  {
    Graphics onto(recording);  // its end ends the recording
    onto.SetPageUnit(Unit::Pixel);
    onto.TranslateTransform(turn.dx, turn.dy);
    onto.RotateTransform(turn.degrees);
    draw(onto);
  }
  const bool held = ownSize && std::fabs(recording.GetWidth() - area.Width) < 1 &&
                    std::fabs(recording.GetHeight() - area.Height) < 1;
  const RectF dest = held ? RectF{area.X, area.Y, recording.GetWidth(), recording.GetHeight()} : area;
  Paint(g, area, &recording, dest, layered, held);
}

}  // namespace

std::optional<PictureTurn> QuarterTurn(int32_t angle, float W, float H) {
  switch (angle) {
    case 90: return PictureTurn{0, -W, 90};
    case 180: return PictureTurn{-W, -H, 180};
    case 270: return PictureTurn{-W, 0, 270};
    case -90: return PictureTurn{0, W, -90};
    case -180: return PictureTurn{W, H, -180};
    case -270: return PictureTurn{W, 0, -270};
    default: return std::nullopt;
  }
}

void DrawOnWhite(Graphics& g, const RectF& area, const Metafile* picture, const PictureTurn* turn, PointF offset,
                 gdi::DC* referenceDC, bool layered, bool ownSize) {
  g.SetPageUnit(Unit::Pixel);
  // The rectangle a picture of w x h goes into at the offset, and whether it
  // is held to the area: its own size when that is the area's to within a
  // pixel, else the area's.
  const auto into = [&](float w, float h, PointF at, bool& held) {
    held = ownSize && std::fabs(w - area.Width) < 1 && std::fabs(h - area.Height) < 1;
    if (!held) return RectF{area.X + at.X, area.Y + at.Y, area.Width, area.Height};
    held = at.X == 0 && at.Y == 0;
    return RectF{area.X + at.X, area.Y + at.Y, w, h};
  };
  bool held = false;
  if (!picture || !turn) {
    const RectF dest = picture ? into(picture->GetWidth(), picture->GetHeight(), offset, held)
                               : RectF{area.X + offset.X, area.Y + offset.Y, area.Width, area.Height};
    Paint(g, area, picture, dest, layered, held);
    return;
  }
  const RectF own{0, 0, picture->GetWidth(), picture->GetHeight()};
  Turned(g, area, *turn, referenceDC, layered, ownSize, [&](Graphics& onto) { onto.DrawImage(*picture, own); });
}

void DrawOnWhite(Graphics& g, const RectF& area, const Bitmap& picture, const PictureTurn* turn,
                 gdi::DC* referenceDC, bool layered) {
  g.SetPageUnit(Unit::Pixel);
  std::unique_ptr<Bitmap> composed;
  if (picture.GetPixelFormat() == PixelFormat32bppARGB) composed = std::make_unique<Bitmap>(ComposedOnWhite(picture));
  const Bitmap& opaque = composed ? *composed : picture;
  const RectF own{0, 0, static_cast<float>(opaque.GetWidth()), static_cast<float>(opaque.GetHeight())};
  if (!turn) {
    Paint(g, area, nullptr, area, false);
    g.DrawImage(opaque, area);
    return;
  }
  Turned(g, area, *turn, referenceDC, layered, false, [&](Graphics& onto) { onto.DrawImage(opaque, own); });
}

}  // namespace raster
