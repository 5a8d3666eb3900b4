#include "docengine/bitmap_ops.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/canvas.h"
#include "platform/gdi/raster.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"
#include "platform/graphics/png.h"

namespace docengine {

std::unique_ptr<graphics::Bitmap> MonoMask(const graphics::Bitmap& mask, int width, int height) {
  auto mono = std::make_unique<graphics::Bitmap>(std::max(width, 0), std::max(height, 0), graphics::pf1bit);
  const int w = std::min(width, mask.Width()), h = std::min(height, mask.Height());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      mono->SetPixel(x, y, (mask.Pixel(x, y) & 0xFFFFFF) == 0xFFFFFF ? graphics::Color(0xFFFFFF) : 0);
  return mono;
}

void DrawBitmapOnto(graphics::Bitmap& target, const graphics::Bitmap& source, uint32_t rop) {
  if (target.Empty() || source.Empty()) return;
  const graphics::Bitmap* from = &source;
  std::unique_ptr<graphics::Bitmap> mono;
  if (target.PixelFormat() == graphics::pf1bit && !source.Monochrome()) {
    mono = MonoMask(source, source.Width(), source.Height());
    from = mono.get();
  }
  std::unique_ptr<gdi::Canvas> canvas = gdi::BitmapCanvas(target);
  canvas->SetCopyMode(rop);
  canvas->Draw(0, 0, *from);
}

std::unique_ptr<graphics::Bitmap> StretchNearest(const graphics::Bitmap& source, int width, int height) {
  auto out = std::make_unique<graphics::Bitmap>(std::max(width, 0), std::max(height, 0), graphics::pf32bit);
  if (out->Empty() || source.Empty()) return out;
  graphics::Bitmap wide(source);
  if (wide.PixelFormat() != graphics::pf32bit) wide.SetPixelFormat(graphics::pf32bit);
  const int sw = wide.Width(), sh = wide.Height();
  std::vector<int> column(static_cast<size_t>(width));
  for (int x = 0; x < width; ++x) column[static_cast<size_t>(x)] = static_cast<int>(int64_t{x} * sw / width);
  for (int y = 0; y < height; ++y) {
    const uint8_t* from = wide.ScanLine(static_cast<int>(int64_t{y} * sh / height));
    uint8_t* to = out->ScanLine(y);
    for (int x = 0; x < width; ++x) std::memcpy(to + 4 * x, from + 4 * column[static_cast<size_t>(x)], 4);
  }
  return out;
}

namespace {

// 0x00BBGGRR colours as the raster code's 0x00RRGGBB pixels and back.
uint32_t ToPixel(graphics::Color c) { return gdi::PixelOf(c & 0xFFFFFF) & 0xFFFFFF; }
graphics::Color ToColor(uint32_t px) { return gdi::ColorOf(px & 0xFFFFFF); }

// Whether the operation with pattern p and source s gives back any
// destination unchanged: every bit of a black one stays 0 and of a white
// one stays 1.
bool LeavesDestination(uint32_t rop, uint32_t p, uint32_t s) {
  return (gdi::Rop3(rop, p, s, 0) & 0xFFFFFF) == 0 && (gdi::Rop3(rop, p, s, 0xFFFFFF) & 0xFFFFFF) == 0xFFFFFF;
}

}  // namespace

RasterResult ApplyOnWhite(const graphics::Bitmap& source, uint32_t rop, graphics::Color brush,
                          const graphics::Bitmap* mask, int maskX, int maskY) {
  const uint32_t background = (rop >> 24 & 0xFF) << 16;
  RasterResult r;
  const int w = source.Width(), h = source.Height();
  graphics::Bitmap wide(source);
  if (wide.PixelFormat() != graphics::pf32bit) wide.SetPixelFormat(graphics::pf32bit);
  r.picture = std::make_unique<graphics::Bitmap>(w, h, graphics::pf24bit);
  r.unchanged = std::make_unique<graphics::Bitmap>(w, h, graphics::pf1bit);
  r.unchanged->SetPalette({0x000000, 0xFFFFFF});
  const uint32_t p = ToPixel(brush);
  for (int y = 0; y < h; ++y) {
    const uint8_t* from = wide.ScanLine(y);
    uint8_t* to = r.picture->ScanLine(y);
    uint8_t* left = r.unchanged->ScanLine(y);
    std::memset(left, 0, static_cast<size_t>(r.unchanged->BytesPerLine()));
    for (int x = 0; x < w; ++x, from += 4, to += 3) {
      // Rows hold B, G, R; the raster code works on 0x00RRGGBB.
      const uint32_t s = uint32_t{from[2]} << 16 | uint32_t{from[1]} << 8 | from[0];
      const uint32_t op = !mask || mask->Pixel(x + maskX, y + maskY) == 0xFFFFFF ? rop : background;
      const uint32_t shown = gdi::Rop3(op, p, s, 0xFFFFFF);
      to[0] = static_cast<uint8_t>(shown);
      to[1] = static_cast<uint8_t>(shown >> 8);
      to[2] = static_cast<uint8_t>(shown >> 16);
      if (LeavesDestination(op, p, s)) {
        r.anyUnchanged = true;
        left[x >> 3] = static_cast<uint8_t>(left[x >> 3] | 0x80 >> (x & 7));
      }
    }
  }
  return r;
}

void NarrowUnchanged(graphics::Bitmap& unchanged, const graphics::Bitmap& source, uint32_t rop,
                     graphics::Color brush) {
  const uint32_t p = ToPixel(brush);
  for (int y = 0; y < unchanged.Height(); ++y)
    for (int x = 0; x < unchanged.Width(); ++x) {
      const bool inside = x < source.Width() && y < source.Height();
      if (inside && !LeavesDestination(rop, p, ToPixel(source.Pixel(x, y)))) unchanged.SetPixel(x, y, 0);
    }
}

bool DrawsAsPlainCopy(const graphics::Bitmap& picture) {
  const bool alpha = picture.AlphaFormat() != graphics::afIgnored && picture.BitsPerPixel() == 32;
  // 15- and 16-bit pixels are widened differently when drawn (rounded, not
  // bit-repeated), so they go through the platform's drawing.
  const graphics::PixelFormat f = picture.PixelFormat();
  const bool widened = f == graphics::pf15bit || f == graphics::pf16bit || f == graphics::pfCustom;
  return !alpha && !widened && !picture.Transparent() && !picture.Empty();
}

void CopyColours(const graphics::Bitmap& source, graphics::Bitmap& target) {
  const int w = std::min(source.Width(), target.Width()), h = std::min(source.Height(), target.Height());
  if (w <= 0 || h <= 0) return;
  const graphics::PixelFormat from = source.PixelFormat(), to = target.PixelFormat();
  if (from == to && from == graphics::pf24bit) {
    for (int y = 0; y < h; ++y) std::memcpy(target.ScanLine(y), source.ScanLine(y), size_t(w) * 3);
    return;
  }
  std::vector<uint32_t> row(static_cast<size_t>(source.Width()));
  std::vector<uint32_t> kept(static_cast<size_t>(target.Width()));
  const bool wide = to == graphics::pf32bit || to == graphics::pfDevice;
  for (int y = 0; y < h; ++y) {
    source.GetRow(y, row.data());
    if (wide) {
      // A canvas leaves every pixel it painted opaque.
      auto* out = reinterpret_cast<uint32_t*>(target.ScanLine(y));
      for (int x = 0; x < w; ++x) out[x] = 0xFF000000u | row[static_cast<size_t>(x)];
      continue;
    }
    if (w < target.Width()) {
      // Pixels right of the picture keep their colours.
      target.GetRow(y, kept.data());
      std::copy(row.begin(), row.begin() + w, kept.begin());
      target.SetRow(y, kept.data());
    } else {
      target.SetRow(y, row.data());
    }
  }
}

namespace {

// c over white with straight alpha a, in the integer steps of a canvas
// blend: premultiplied and rounded, then the white that shows through.
inline uint8_t OverWhite(unsigned c, unsigned a) { return static_cast<uint8_t>((c * a + 127) / 255 + (255 - a)); }

std::unique_ptr<graphics::Bitmap> FlattenPng(const graphics::PngImage& png) {
  const int w = png.Width(), h = png.Height();
  auto out = std::make_unique<graphics::Bitmap>(w, h, graphics::pf24bit);
  for (int y = 0; y < h; ++y) {
    const uint8_t* rgb = png.Scanline(y);
    uint8_t* to = out->ScanLine(y);
    const uint8_t* alpha = png.AlphaScanline(y);
    if (!alpha) {
      std::memcpy(to, rgb, size_t(w) * 3);
      continue;
    }
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) to[3 * x + c] = OverWhite(rgb[3 * x + c], alpha[x]);
  }
  return out;
}

std::unique_ptr<graphics::Bitmap> FlattenAlphaBitmap(const graphics::Bitmap& bitmap) {
  const int w = bitmap.Width(), h = bitmap.Height();
  const bool premultiplied = bitmap.AlphaFormat() == graphics::afPremultiplied;
  auto out = std::make_unique<graphics::Bitmap>(w, h, graphics::pf24bit);
  for (int y = 0; y < h; ++y) {
    const uint8_t* from = bitmap.ScanLine(y);
    uint8_t* to = out->ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const unsigned a = from[4 * x + 3];
      for (int c = 0; c < 3; ++c) {
        const unsigned v = from[4 * x + c];
        to[3 * x + c] = premultiplied ? static_cast<uint8_t>(std::min(255u, v + (255 - a))) : OverWhite(v, a);
      }
    }
  }
  return out;
}

}  // namespace

std::unique_ptr<graphics::Bitmap> FlattenOntoWhite(const graphics::Graphic& picture) {
  if (const auto* png = dynamic_cast<const graphics::PngImage*>(&picture); png && !png->Empty())
    return FlattenPng(*png);
  if (const auto* bitmap = dynamic_cast<const graphics::Bitmap*>(&picture); bitmap && !bitmap->Empty()) {
    // Alpha wins over a transparent colour, as in drawing.
    if (bitmap->AlphaFormat() != graphics::afIgnored && bitmap->BitsPerPixel() == 32)
      return FlattenAlphaBitmap(*bitmap);
    if (DrawsAsPlainCopy(*bitmap)) {
      auto out = std::make_unique<graphics::Bitmap>(bitmap->Width(), bitmap->Height(), graphics::pf24bit);
      CopyColours(*bitmap, *out);
      return out;
    }
  }
  // Everything else (transparent colours, codec and vector pictures) is
  // drawn as the platform draws it.
  auto out = std::make_unique<graphics::Bitmap>(picture.Width(), picture.Height(), graphics::pf24bit);
  if (!out->Empty()) gdi::BitmapCanvas(*out)->Draw(0, 0, picture);
  return out;
}

std::string EncodeJpegImageData(const graphics::Bitmap& bitmap, int quality) {
  const bool fullChroma = quality >= 90;
  if (bitmap.Height() == 1) {
    graphics::Bitmap taller(bitmap);
    taller.SetSize(taller.Width(), 2);
    return graphics::EncodeJpeg(taller, quality, false, fullChroma);
  }
  return graphics::EncodeJpeg(bitmap, quality, false, fullChroma);
}

}  // namespace docengine
