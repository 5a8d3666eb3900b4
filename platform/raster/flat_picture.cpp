#include "platform/raster/flat_picture.h"

#include <cmath>
#include <cstdint>

#include "platform/gdi/emf_records.h"
#include "platform/gdi/metafile_play.h"
#include "platform/raster/bitmap.h"
#include "platform/raster/pen.h"
#include "platform/raster/graphics.h"
#include "platform/raster/metafile.h"
#include "platform/rtl/exceptions.h"

namespace raster {

Bitmap ComposedOnWhite(const Bitmap& picture) {
  Bitmap out(picture.GetWidth(), picture.GetHeight(), PixelFormat32bppRGB);
  Graphics g(out);
  g.SetPageUnit(Unit::Pixel);
  const RectF all{0, 0, static_cast<float>(picture.GetWidth()), static_cast<float>(picture.GetHeight())};
  g.FillRectangle(SolidBrush(Color(255, 255, 255)), all);
  // One source pixel on one pixel: no resampling of the picture.
  g.SetInterpolationMode(InterpolationMode::NearestNeighbor);
  g.SetPixelOffsetMode(PixelOffsetMode::HighQuality);
  g.DrawImage(picture, all);
  return out;
}

std::string EmfPlusOnBitmap(std::string_view emf, const gdi::Rect& frame, const gdi::Rect& page) {
  constexpr int64_t kMaxPixels = 32 << 20;
  int k = 2;
  while (k > 1 && int64_t{page.right} * k * page.bottom * k > kMaxPixels) --k;
  if (int64_t{page.right} * page.bottom > kMaxPixels || page.right < 1 || page.bottom < 1) return {};
  const int W = page.right * k, H = page.bottom * k;
  gdi::HDC mem = gdi::CreateCompatibleDC(nullptr);
  gdi::HBITMAP bitmap = mem ? gdi::CreateCompatibleBitmap(mem, W, H) : nullptr;
  if (!mem || !bitmap) {
    if (mem) gdi::DeleteDC(mem);
    return {};
  }
  gdi::HBITMAP old = gdi::SelectObject(mem, bitmap);
  gdi::PatBlt(mem, 0, 0, W, H, gdi::WHITENESS);
  try {
    gdi::PlayEnhMetaFile(mem, emf, gdi::Rect{0, 0, W, H});
  } catch (const rtl::Exception&) {
    // What was drawn before the damage stays.
  }
  gdi::HDC dc = gdi::CreateEnhMetaFileW(nullptr, &frame, u"");
  if (dc) gdi::StretchBlt(dc, 0, 0, page.right, page.bottom, mem, 0, 0, W, H, gdi::SRCCOPY);
  gdi::SelectObject(mem, old);
  gdi::DeleteObject(bitmap);
  gdi::DeleteDC(mem);
  return dc ? gdi::CloseEnhMetaFile(dc) : std::string();
}

bool HoldsAlphaBlend(std::string_view emf) {
  bool found = false;
  try {
    gdi::EnumEnhMetaFile(emf, [&](const gdi::EmfRecord& r) {
      found = r.Type() == gdi::EMR_ALPHABLEND;
      return !found;
    });
  } catch (const gdi::EmfError&) {
  }
  return found;
}

std::unique_ptr<Metafile> Replayable(std::unique_ptr<Metafile> picture, const std::function<void(Graphics&)>& setUp) {
  if (!picture) return picture;
  const MetafileHeader h = picture->GetMetafileHeader();
  if (!h.IsEmfPlus()) return picture;
  // At the screen's 96 per inch, whatever device recorded the picture.
  const float w = std::round(h.Frame.Width * 96.0f / 2540), ht = std::round(h.Frame.Height * 96.0f / 2540);
  if (!(w >= 1 && ht >= 1 && w <= 1e5f && ht <= 1e5f)) return picture;
  // A trial on a metafile context, as a page's, tells whether the drawing
  // needs alpha.
  gdi::HDC dc = gdi::CreateEnhMetaFileW(nullptr, nullptr, u"");
  if (!dc) return picture;
  try {
    Graphics g(dc);
    g.SetPageUnit(Unit::Pixel);
    if (setUp) setUp(g);
    g.DrawImage(*picture, RectF{0, 0, w, ht});
  } catch (const rtl::Exception&) {
    // Drawn up to the damage, as the page will be.
  }
  if (!HoldsAlphaBlend(gdi::CloseEnhMetaFile(dc))) return picture;
  const gdi::Rect frame{0, 0, static_cast<int32_t>(h.Frame.Width), static_cast<int32_t>(h.Frame.Height)};
  std::string flat = EmfPlusOnBitmap(picture->GetEmf(), frame, {0, 0, static_cast<int32_t>(w), static_cast<int32_t>(ht)});
  if (flat.empty()) return picture;
  return std::make_unique<Metafile>(std::move(flat));
}

}  // namespace raster
