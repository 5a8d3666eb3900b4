#include "richtext/format/background.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/gdi/gdi.h"
#include "richtext/format/graphic_interface.h"
#include "richtext/model/rv_data.h"

namespace richtext {

namespace {

int DivTrunc(int a, int b) { return b == 0 ? 0 : a / b; }

}  // namespace

void TRVPrintedBackSource::DrawBackToBitmap(int, int, int, int, const TRVScreenAndDevice&, graphics::Bitmap& Bmp) {
  if (Bmp.Width() <= 0 || Bmp.Height() <= 0) return;
  for (int y = 0; y < Bmp.Height(); ++y) {
    uint8_t* row = Bmp.ScanLine(y);
    std::fill(row, row + size_t(Bmp.BytesPerLine()), uint8_t(0xFF));
  }
}

// --- TRVBackground ---

TRVBackground::TRVBackground(bool CreateBitmap) {
  if (CreateBitmap) {
    ownedImage_ = std::make_unique<graphics::Bitmap>();
    image_ = ownedImage_.get();
  }
}

TRVBackground::~TRVBackground() {
  if (hasThumbnail_ && cacheData_) {
    if (TRVThumbnailCache* cache = cacheData_->GetThumbnailCache()) cache->RemoveThumbnail(this);
  }
}

TRVItemBackgroundStyle TRVBackground::ItemBackStyle() const {
  switch (Style) {
    case bsNoBitmap: return rvbsColor;
    case bsStretched: return rvbsStretched;
    case bsTiled:
    case bsTiledAndScrolled: return rvbsTiled;
    default: return rvbsCentered;
  }
}

void TRVBackground::SetItemBackStyle(TRVItemBackgroundStyle Value) {
  static constexpr TBackgroundStyle map[] = {bsNoBitmap, bsStretched, bsTiled, bsCentered};
  Style = map[Value];
}

void TRVBackground::FreeImage() {
  FreeThumbnail();
  imageCopy_.reset();
  ownedImage_.reset();
  image_ = nullptr;
}

void TRVBackground::FreeThumbnail() {
  imageCopy_.reset();
  hasThumbnail_ = false;
}

void TRVBackground::UpdatePaletted(TRVPaletteAction) { FreeThumbnail(); }

void TRVBackground::AssignImage(const graphics::Graphic* AImage, TCustomRVData* ARVData, bool Copy,
                                void* BackgroundOwner) {
  if (AImage == image_) return;
  if (hasThumbnail_ && BackgroundOwner && ARVData)
    if (TRVThumbnailCache* cache = ARVData->GetThumbnailCache()) cache->RemoveThumbnail(BackgroundOwner);
  FreeImage();
  if (!AImage) return;
  if (Copy) {
    ownedImage_ = AImage->NewSame();
    ownedImage_->Assign(*AImage);
    ownedImage_->SetTransparent(AImage->Transparent());
    image_ = ownedImage_.get();
  } else {
    image_ = const_cast<graphics::Graphic*>(AImage);
  }
  UpdatePaletted(rvpaDoNothing);
}

void TRVBackground::AssignImage(std::unique_ptr<graphics::Graphic> AImage, TCustomRVData* ARVData,
                                void* BackgroundOwner) {
  AssignImage(static_cast<const graphics::Graphic*>(nullptr), ARVData, false, BackgroundOwner);
  ownedImage_ = std::move(AImage);
  image_ = ownedImage_.get();
}

void TRVBackground::UpdateThumbnail(TCustomRVData* RVData, void* BackgroundOwner, int Width, int Height) {
  TRVThumbnailCache* cache = RVData ? RVData->GetThumbnailCache() : nullptr;
  bool useless = EmptyImage() || Style == bsNoBitmap;
  if (!useless && ThumbnailMaker().IsAllowedFor(*image_)) {
    int W = Style == bsStretched ? Width : image_->Width();
    int H = Style == bsStretched ? Height : image_->Height();
    if (W == image_->Width() && H == image_->Height()) {
      useless = true;
    } else if (!cache || cache->MaxCount != 0) {
      bool needed = !imageCopy_;
      if (imageCopy_ && hasThumbnail_) {
        int aw = W, ah = H;
        ThumbnailMaker().AdjustThumbnailSize(aw, ah);
        needed = imageCopy_->Width() != aw || imageCopy_->Height() != ah;
      }
      if (needed) {
        imageCopy_ = ThumbnailMaker().MakeThumbnail(*image_, W, H);
        hasThumbnail_ = imageCopy_ != nullptr;
      }
    }
  }
  if (useless && hasThumbnail_) {
    FreeThumbnail();
    if (cache && BackgroundOwner) cache->RemoveThumbnail(BackgroundOwner);
  }
  if (hasThumbnail_ && cache && BackgroundOwner) {
    cacheData_ = RVData;
    cache->AddThumbnail(BackgroundOwner, [](void* owner) { static_cast<TRVBackground*>(owner)->FreeThumbnail(); });
  }
}

template <class Fn>
void TRVBackground::ForEachPlace(const gdi::Rect& R, int w, int h, int HOffs, int VOffs, int Width, int Height,
                                 Fn fn) const {
  switch (Style) {
    case bsTiled:
      if (w <= 0 || h <= 0) return;
      for (int j = R.top / h; j <= R.bottom / h; ++j)
        for (int i = R.left / w; i <= R.right / w; ++i) fn(i * w - R.left, j * h - R.top);
      break;
    case bsTiledAndScrolled:
      if (w <= 0 || h <= 0) return;
      for (int j = (R.top + VOffs) / h; j <= (R.bottom + VOffs) / h; ++j)
        for (int i = (R.left + HOffs) / w; i <= (R.right + HOffs) / w; ++i)
          fn(i * w - HOffs - R.left, j * h - VOffs - R.top);
      break;
    case bsCentered: fn(DivTrunc(Width - w, 2) - R.left, DivTrunc(Height - h, 2) - R.top); break;
    case bsTopLeft: fn(-R.left, -R.top); break;
    case bsTopRight: fn(Width - w - R.left, -R.top); break;
    case bsBottomLeft: fn(-R.left, Height - h - R.top); break;
    case bsBottomRight: fn(Width - w - R.left, Height - h - R.top); break;
    default: break;
  }
}

void TRVBackground::Draw(gdi::Canvas& Canvas, gdi::Rect Rect, int HOffs, int VOffs, int Left, int Top, int Width,
                         int Height, TColor Color, int Opacity, bool Clipping, bool PrintSimulation,
                         TRVGraphicInterface& GI, TCustomRVData* RVData, void* BackgroundOwner,
                         bool AllowThumbnails) {
  const bool placed = Style != bsNoBitmap && image_;
  const int w = placed ? image_->Width() : 0, h = placed ? image_->Height() : 0;
  const graphics::Graphic* P = image_;
  if (AllowThumbnails) {
    UpdateThumbnail(RVData, BackgroundOwner, Width, Height);
    if (imageCopy_) P = imageCopy_.get();
  }
  // Without clipping the canvas's origin already lies at Rect's top-left;
  // with it, drawing is moved there and cut to Rect.
  const int ox = Clipping ? Rect.left : 0, oy = Clipping ? Rect.top : 0;
  int saved = 0;
  if (Clipping && Canvas.Handle()) {
    saved = gdi::SaveDC(Canvas.Handle());
    GI.IntersectClipRect(Canvas, Rect.left, Rect.top, Rect.right, Rect.bottom);
  }
  const gdi::Rect R{Rect.left - Left, Rect.top - Top, Rect.right - Left, Rect.bottom - Top};
  const bool noPicture = !P || P->Empty();
  if (Color != clNone && Opacity > 0 &&
      (noPicture || P->Transparent() || Style == bsNoBitmap || (Style >= bsCentered && Style <= bsBottomRight))) {
    const gdi::Rect fill{ox, oy, ox + (R.right - R.left), oy + (R.bottom - R.top)};
    if (Opacity >= 100000) GI.FillColorRect(Canvas, fill, graphics::ColorToRGB(Color));
    else GI.FillRectAlpha(Canvas, fill, graphics::ColorToRGB(Color), Opacity);
  }
  if (!noPicture && Style != bsNoBitmap) {
    try {
      const auto* bmp = dynamic_cast<const graphics::Bitmap*>(P);
      const bool fast = bmp && !PrintSimulation && (Style != bsStretched || hasThumbnail_);
      // Tiles are drawn at the nominal size on the fast path, at the
      // picture's own size otherwise.
      const int tw = fast ? w : P->Width(), th = fast ? h : P->Height();
      auto tile = [&](int x, int y) {
        x += ox;
        y += oy;
        if (fast && (bmp->Width() != tw || bmp->Height() != th))
          GI.StretchDrawBitmap(Canvas, gdi::Rect{x, y, x + tw, y + th}, *bmp);
        else if (fast)
          GI.DrawBitmap(Canvas, x, y, *bmp);
        else
          GI.DrawGraphic(Canvas, x, y, *P);
      };
      if (Style == bsStretched) {
        const gdi::Rect to{ox - R.left, oy - R.top, ox - R.left + Width, oy - R.top + Height};
        if (bmp && P->Width() == Width && P->Height() == Height) GI.DrawBitmap(Canvas, to.left, to.top, *bmp);
        else if (bmp) GI.StretchDrawBitmap(Canvas, to, *bmp);
        else GI.StretchDrawGraphic(Canvas, to, *P);
      } else {
        ForEachPlace(R, tw, th, HOffs, VOffs, Width, Height, tile);
      }
    } catch (...) {
      // A picture that cannot be drawn leaves the colour alone.
    }
  }
  if (saved) gdi::RestoreDC(Canvas.Handle(), saved);
}

void TRVBackground::Print(gdi::Canvas& Canvas, gdi::Rect ARect, const gdi::Rect& AFullRect,
                          const TRVScreenAndDevice& sad, TColor Color, int Opacity, bool Preview,
                          TRVPrintedBackSource* PrintingRVData, int ItemBackgroundLayer, TRVGraphicInterface& GI,
                          int PageNo) {
  const graphics::Graphic* P = (imageCopy_ && !hasThumbnail_) ? imageCopy_.get() : image_;
  const int ox = ARect.left, oy = ARect.top;
  const int aw = ARect.right - ARect.left, ah = ARect.bottom - ARect.top;
  const int offX = ARect.left - AFullRect.left, offY = ARect.top - AFullRect.top;
  const bool transparentOk = Preview && PrintingRVData && PrintingRVData->AllowTransparentDrawing();
  const bool noPicture = !P || P->Empty();
  if (Color != clNone &&
      ((noPicture || Style == bsNoBitmap || (Style >= bsCentered && Style <= bsBottomRight)) || transparentOk)) {
    const gdi::Rect fill{ox, oy, ox + aw, oy + ah};
    if (Opacity >= 100000) {
      GI.FillColorRect(Canvas, fill, graphics::ColorToRGB(Color));
    } else if (transparentOk) {
      GI.FillRectAlpha(Canvas, fill, graphics::ColorToRGB(Color), Opacity);
    } else if (aw > 0 && ah > 0) {
      // The colour composed over what the page has behind it, then drawn opaque.
      try {
        const int dw = std::max(1, ScreenToDeviceX(aw, sad)), dh = std::max(1, ScreenToDeviceY(ah, sad));
        graphics::Bitmap bmp(dw, dh);
        TRVPrintedBackSource white;
        (PrintingRVData ? PrintingRVData : &white)
            ->DrawBackToBitmap(ScreenToDeviceX(offX, sad), ScreenToDeviceY(offY, sad), PageNo, ItemBackgroundLayer,
                               sad, bmp);
        const int a = OpacityToAlpha(Opacity);
        const graphics::Color c = graphics::ColorToRGB(Color);
        const int cr = c & 0xFF, cg = (c >> 8) & 0xFF, cb = (c >> 16) & 0xFF;
        for (int y = 0; y < dh; ++y) {
          uint8_t* p = bmp.ScanLine(y);
          for (int x = 0; x < dw; ++x, p += 4) {
            p[0] = uint8_t((cb * a + p[0] * (255 - a) + 127) / 255);
            p[1] = uint8_t((cg * a + p[1] * (255 - a) + 127) / 255);
            p[2] = uint8_t((cr * a + p[2] * (255 - a) + 127) / 255);
            p[3] = 255;
          }
        }
        DrawBitmapScaled(Canvas, ox, oy, aw, ah, nullptr, bmp, true, GI);
      } catch (...) {
        GI.FillColorRect(Canvas, fill, graphics::ColorToRGB(Color));
      }
    }
  }
  if (noPicture || Style == bsNoBitmap) return;
  const int fw = AFullRect.right - AFullRect.left, fh = AFullRect.bottom - AFullRect.top;
  // Each picture placement at (x, y) of the full rectangle, size w x h,
  // by style; tiles cover the printed part.
  auto placeAll = [&](int w, int h, auto&& place) {
    switch (Style) {
      case bsStretched: place(0, 0, fw, fh); break;
      case bsTiled:
      case bsTiledAndScrolled:
        if (w > 0 && h > 0)
          for (int j = 0; j <= (offY + ah) / h; ++j)
            for (int i = 0; i <= (offX + aw) / w; ++i) place(i * w, j * h, w, h);
        break;
      case bsCentered: place(DivTrunc(fw - w, 2), DivTrunc(fh - h, 2), w, h); break;
      case bsTopLeft: place(0, 0, w, h); break;
      case bsTopRight: place(fw - w, 0, w, h); break;
      case bsBottomLeft: place(0, fh - h, w, h); break;
      case bsBottomRight: place(fw - w, fh - h, w, h); break;
      default: break;
    }
  };
  try {
    if (transparentOk) {
      // The page blends: the picture is drawn as it is, cut to the printed part.
      const int w = ScreenToDeviceX(P->Width(), sad), h = ScreenToDeviceY(P->Height(), sad);
      int saved = Canvas.Handle() ? gdi::SaveDC(Canvas.Handle()) : 0;
      GI.IntersectClipRect(Canvas, ARect.left, ARect.top, ARect.right, ARect.bottom);
      placeAll(w, h, [&](int x, int y, int tw, int th) {
        const gdi::Rect to{AFullRect.left + x, AFullRect.top + y, AFullRect.left + x + tw, AFullRect.top + y + th};
        if (to.right <= ARect.left || to.left >= ARect.right || to.bottom <= ARect.top || to.top >= ARect.bottom)
          return;
        GI.StretchDrawGraphic(Canvas, to, *P);
      });
      if (saved) gdi::RestoreDC(Canvas.Handle(), saved);
      return;
    }
    // An opaque page: the picture goes through a bitmap of its own size,
    // over the opaque colour when there is one.
    const bool opaqueColor = Color != clNone && Opacity >= 100000;
    const bool see = P->Transparent() && !opaqueColor;
    graphics::Bitmap pic(P->Width(), P->Height());
    {
      auto c = gdi::BitmapCanvas(pic);
      GI.FillColorRect(*c, gdi::Rect{0, 0, pic.Width(), pic.Height()},
                       graphics::ColorToRGB(opaqueColor ? Color : TColor(clWhite)));
      if (!see) c->Draw(0, 0, *P);
    }
    const int w = ScreenToDeviceX(pic.Width(), sad), h = ScreenToDeviceY(pic.Height(), sad);
    TRVPrintedBackSource white;
    TRVPrintedBackSource& back = PrintingRVData ? *PrintingRVData : white;
    const int alpha = Color != clNone && Opacity > 0 ? OpacityToAlpha(Opacity) : 0;
    // One placement: what reaches outside the printed part is cut off.
    auto tile = [&](int x, int y, int tw, int th) {
      if (tw <= 0 || th <= 0) return;
      const gdi::Rect to{AFullRect.left + x, AFullRect.top + y, AFullRect.left + x + tw, AFullRect.top + y + th};
      const gdi::Rect o{std::max(to.left, ARect.left), std::max(to.top, ARect.top), std::min(to.right, ARect.right),
                        std::min(to.bottom, ARect.bottom)};
      const int ow = o.right - o.left, oh = o.bottom - o.top;
      if (ow <= 0 || oh <= 0) return;
      if (see) {
        // What the page has behind the tile, the colour over it, the picture on top.
        graphics::Bitmap b(ow, oh);
        back.DrawBackToBitmap(o.left - AFullRect.left, o.top - AFullRect.top, PageNo, ItemBackgroundLayer, sad, b);
        if (alpha > 0) {
          const graphics::Color col = graphics::ColorToRGB(Color);
          const int cr = col & 0xFF, cg = (col >> 8) & 0xFF, cb = (col >> 16) & 0xFF;
          for (int yy = 0; yy < oh; ++yy) {
            uint8_t* p = b.ScanLine(yy);
            for (int xx = 0; xx < ow; ++xx, p += 4) {
              p[0] = uint8_t((cb * alpha + p[0] * (255 - alpha) + 127) / 255);
              p[1] = uint8_t((cg * alpha + p[1] * (255 - alpha) + 127) / 255);
              p[2] = uint8_t((cr * alpha + p[2] * (255 - alpha) + 127) / 255);
            }
          }
        }
        {
          auto c = gdi::BitmapCanvas(b);
          GI.StretchDrawGraphic(*c, gdi::Rect{to.left - o.left, to.top - o.top, to.right - o.left, to.bottom - o.top},
                                *P);
        }
        DrawBitmapScaled(Canvas, o.left, o.top, ow, oh, nullptr, b, true, GI);
        return;
      }
      if (ow == tw && oh == th) {
        DrawBitmapScaled(Canvas, o.left, o.top, ow, oh, nullptr, pic, true, GI);
        return;
      }
      // The part of the picture that falls on the overlap.
      auto src = [](int64_t v, int64_t full, int64_t size) { return int(v * size / full); };
      const int sx0 = src(o.left - to.left, tw, pic.Width()), sx1 = src(o.right - to.left, tw, pic.Width());
      const int sy0 = src(o.top - to.top, th, pic.Height()), sy1 = src(o.bottom - to.top, th, pic.Height());
      if (sx1 <= sx0 || sy1 <= sy0) return;
      graphics::Bitmap part(sx1 - sx0, sy1 - sy0);
      {
        auto c = gdi::BitmapCanvas(part);
        GI.StretchDrawGraphic(*c, gdi::Rect{-sx0, -sy0, pic.Width() - sx0, pic.Height() - sy0}, pic);
      }
      DrawBitmapScaled(Canvas, o.left, o.top, ow, oh, nullptr, part, true, GI);
    };
    placeAll(w, h, tile);
  } catch (...) {
  }
}

// --- thumbnails ---

TRVThumbnailMaker& ThumbnailMaker() {
  static TRVThumbnailMaker maker;
  return maker;
}

void TRVThumbnailMaker::AllowThumbnailsFor(const std::u16string& ClassName) {
  if (std::find(classes_.begin(), classes_.end(), ClassName) == classes_.end()) classes_.push_back(ClassName);
}

void TRVThumbnailMaker::DisallowThumbnailsFor(const std::u16string& ClassName) {
  classes_.erase(std::remove(classes_.begin(), classes_.end(), ClassName), classes_.end());
}

bool TRVThumbnailMaker::IsAllowedFor(const graphics::Graphic& Gr) const {
  return std::find(classes_.begin(), classes_.end(), Gr.ClassName()) != classes_.end();
}

void TRVThumbnailMaker::AdjustThumbnailSize(int& Width, int& Height) const {
  const int M = std::max(Width, Height);
  if (M <= MaxThumbnailSize) return;
  Width = int(std::nearbyint(double(Width) / M * MaxThumbnailSize));
  Height = int(std::nearbyint(double(Height) / M * MaxThumbnailSize));
}

std::unique_ptr<graphics::Bitmap> TRVThumbnailMaker::MakeThumbnail(const graphics::Graphic& Gr, int Width,
                                                                   int Height) const {
  if (!IsAllowedFor(Gr) || Gr.Width() + Gr.Height() == 0 || Width < 1 || Height < 1) return nullptr;
  if (dynamic_cast<const graphics::Bitmap*>(&Gr) && Gr.Transparent()) return nullptr;
  if (Gr.Width() == Width && Gr.Height() == Height) return nullptr;
  if ((Gr.Width() > MaxThumbnailSize || Gr.Height() > MaxThumbnailSize) &&
      !(Width <= MaxThumbnailSize && Height <= MaxThumbnailSize) && Gr.Width() < Width && Gr.Height() < Height)
    return nullptr;
  AdjustThumbnailSize(Width, Height);
  try {
    graphics::Bitmap src;
    try {
      src.Assign(Gr);
    } catch (...) {
      src = graphics::Bitmap(Gr.Width(), Gr.Height());
      auto c = gdi::BitmapCanvas(src);
      c->Draw(0, 0, Gr);
    }
    src.SetPixelFormat(graphics::pf24bit);
    auto dst = std::make_unique<graphics::Bitmap>(Width, Height, graphics::pf24bit);
    ResampleBitmap(src, *dst, 2);
    return dst;
  } catch (...) {
    return nullptr;
  }
}

namespace {

// The cubic with B = C = 1/3.
long double Filter(long double x) {
  const long double t = std::fabs(x);
  if (t < 1) return (7 * t * t * t - 12 * t * t + 16.0L / 3) / 6;
  if (t < 2) return (-(7.0L / 3) * t * t * t + 12 * t * t - 20 * t + 32.0L / 3) / 6;
  return 0;
}

struct WeightedPixel {
  int32_t pixel;
  float weight;
};

std::vector<std::vector<WeightedPixel>> Contributions(int sn, int dn, double Radius) {
  // A single source pixel (or a target of one) would give scale 0 from the
  // size ratio of the ends; the plain size ratio serves then.
  float scale = (sn >= 2 && dn >= 2) ? float(dn - 1) / float(sn - 1) : float(dn) / float(sn);
  const float step = scale < 1e-20f ? float(sn) / 2 : 1 / scale;
  std::vector<std::vector<WeightedPixel>> list(static_cast<size_t>(dn));
  for (int i = 0; i < dn; ++i) {
    const float c = float(i) * step;
    auto& l = list[size_t(i)];
    const bool enlarge = scale >= 1;
    const float width = enlarge ? float(Radius) : float(Radius / scale);
    l.reserve(enlarge ? size_t(2 * Radius + 1) : size_t(2 * width + 1));
    for (int64_t j = int64_t(std::floor(c - width)); j <= int64_t(std::ceil(c + width)); ++j) {
      const float w = enlarge ? float(Filter(c - j)) : float(scale * Filter(static_cast<long double>(scale) * (c - j)));
      if (w == 0) continue;
      int64_t k = j;
      if (k < 0) k = -k;
      if (k >= sn) k = 2 * int64_t{sn} - j - 1;
      if (k < 0 || k >= sn) continue;
      l.push_back({int32_t(k), w});
    }
  }
  return list;
}

uint8_t Clamp255(float v) {
  if (v > 255) return 255;
  if (v < 0) return 0;
  return uint8_t(std::nearbyint(v));
}

}  // namespace

void ResampleBitmap(const graphics::Bitmap& Src, graphics::Bitmap& Dst, double Radius) {
  const int sw = Src.Width(), sh = Src.Height(), dw = Dst.Width(), dh = Dst.Height();
  if (sw < 1 || sh < 1 || dw < 1 || dh < 1) return;
  graphics::Bitmap work(dw, sh, graphics::pf24bit);
  {
    const auto cols = Contributions(sw, dw, Radius);
    for (int y = 0; y < sh; ++y) {
      const uint8_t* s = Src.ScanLine(y);
      uint8_t* d = work.ScanLine(y);
      for (int x = 0; x < dw; ++x) {
        float r = 0, g = 0, b = 0;
        for (const WeightedPixel& wp : cols[size_t(x)]) {
          const uint8_t* p = s + 3 * wp.pixel;
          b += wp.weight * p[0];
          g += wp.weight * p[1];
          r += wp.weight * p[2];
        }
        d[3 * x] = Clamp255(b);
        d[3 * x + 1] = Clamp255(g);
        d[3 * x + 2] = Clamp255(r);
      }
    }
  }
  const auto rows = Contributions(sh, dh, Radius);
  for (int y = 0; y < dh; ++y) {
    uint8_t* d = Dst.ScanLine(y);
    for (int x = 0; x < dw; ++x) {
      float r = 0, g = 0, b = 0;
      for (const WeightedPixel& wp : rows[size_t(y)]) {
        const uint8_t* p = work.ScanLine(wp.pixel) + 3 * x;
        b += wp.weight * p[0];
        g += wp.weight * p[1];
        r += wp.weight * p[2];
      }
      d[3 * x] = Clamp255(b);
      d[3 * x + 1] = Clamp255(g);
      d[3 * x + 2] = Clamp255(r);
    }
  }
}

std::unique_ptr<graphics::Bitmap> MakeControlImage(TRVEmbeddedControl& Control, TColor Color,
                                                   TRVGraphicInterface& GI) {
  auto bmp = std::make_unique<graphics::Bitmap>(std::max(1, Control.Width()), std::max(1, Control.Height()));
  auto c = gdi::BitmapCanvas(*bmp);
  if (Color != clNone)
    GI.FillColorRect(*c, gdi::Rect{-1, -1, bmp->Width() + 1, bmp->Height() + 1}, graphics::ColorToRGB(Color));
  Control.PaintTo(*c, 0, 0);
  return bmp;
}

}  // namespace richtext
