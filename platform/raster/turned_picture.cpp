#include "platform/raster/turned_picture.h"

#include <algorithm>
#include <cmath>

#include "platform/raster/bitmap.h"
#include "platform/raster/graphics.h"
#include "platform/raster/metafile.h"
#include "platform/raster/pen.h"
#include "platform/rtl/streams.h"

namespace raster {

namespace {

// The white area, then the picture into dest. Layered, both go onto a
// transparent bitmap covering the two rectangles, laid over g in one piece
// at the end (also when the picture fails part way).
void Paint(Graphics& g, const RectF& area, const Metafile* picture, const RectF& dest, bool layered) {
  const SolidBrush white(Color(255, 255, 255));
  if (!layered) {
    g.FillRectangle(white, area);
    if (picture) g.DrawImage(*picture, dest);
    return;
  }
  const RectF& d = picture ? dest : area;
  const float x0 = std::floor(std::min(area.X, d.X)), y0 = std::floor(std::min(area.Y, d.Y));
  const float x1 = std::ceil(std::max(area.GetRight(), d.GetRight()));
  const float y1 = std::ceil(std::max(area.GetBottom(), d.GetBottom()));
  const int w = std::max(1, static_cast<int>(x1 - x0)), h = std::max(1, static_cast<int>(y1 - y0));
  // Over the white area alone the layer is opaque, as a bitmap the page is
  // played onto: a recording that clears to a transparent colour then shows
  // the white, not the context's old pixels.
  const bool opaque = !picture || (dest.X == area.X && dest.Y == area.Y && dest.Width == area.Width &&
                                   dest.Height == area.Height);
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

}  // namespace

void DrawOnWhite(Graphics& g, const RectF& area, const Metafile* picture, const PictureTurn* turn, PointF offset,
                 gdi::DC* referenceDC, bool layered) {
  g.SetPageUnit(Unit::Pixel);
  if (!picture || !turn) {
    Paint(g, area, picture, RectF{area.X + offset.X, area.Y + offset.Y, area.Width, area.Height}, layered);
    return;
  }
  rtl::MemoryStream bytes;
  Metafile recording(bytes, referenceDC, nullptr, MetafileFrameUnit::Gdi, EmfType::EmfPlusDual);
  {
    Graphics onto(recording);  // its end ends the recording
    onto.SetPageUnit(Unit::Pixel);
    onto.TranslateTransform(turn->dx, turn->dy);
    onto.RotateTransform(turn->degrees);
    onto.DrawImage(*picture, RectF{0, 0, picture->GetWidth(), picture->GetHeight()});
  }
  Paint(g, area, &recording, area, layered);
}

}  // namespace raster
