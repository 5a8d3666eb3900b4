#include "platform/raster/turned_picture.h"

#include "platform/raster/graphics.h"
#include "platform/raster/metafile.h"
#include "platform/raster/pen.h"
#include "platform/rtl/streams.h"

namespace raster {

void DrawOnWhite(Graphics& g, const RectF& area, const Metafile* picture, const PictureTurn* turn, PointF offset,
                 gdi::DC* referenceDC) {
  g.SetPageUnit(Unit::Pixel);
  g.FillRectangle(SolidBrush(Color(255, 255, 255)), area);
  if (!picture) return;
  const Matrix before = g.GetTransform();
  if (!turn) {
    g.TranslateTransform(offset.X, offset.Y);
    try {
      g.DrawImage(*picture, area);
    } catch (...) {
      g.SetTransform(before);
      throw;
    }
    g.SetTransform(before);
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
  g.DrawImage(recording, area);
}

}  // namespace raster
