// Pixels in a cairo surface; the formats' own layouts are made on demand.
#include "platform/raster/bitmap.h"

#include <cairo.h>
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"
#include "platform/graphics/png.h"
#include "platform/graphics/wic.h"
#include "platform/raster/pixels.h"
#include "platform/raster/status.h"
#include "platform/raster/tiff_writer.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

namespace raster {

namespace {

// Picture data that the codecs refuse (unknown, damaged, truncated, a frame
// that is not there) all report this one status.
[[noreturn]] void FailUnreadable() { Fail(Status::InvalidParameter); }

bool KnownFormat(PixelFormat f) {
  return f == PixelFormat1bppIndexed || f == PixelFormat8bppIndexed || f == PixelFormat24bppRGB ||
         f == PixelFormat32bppRGB || f == PixelFormat32bppARGB;
}

Color FromColorRef(graphics::Color c) { return Color(graphics::GetRValue(c), graphics::GetGValue(c), graphics::GetBValue(c)); }

// Page-sized pixels are asked for in 2 MB pages where the system has them:
// a fresh page-sized bitmap otherwise costs one fault per 4 kB on its first
// fill, which on a virtual machine outweighs the drawing of a simple page.
constexpr size_t kBigPage = size_t{2} << 20;

const cairo_user_data_key_t kOwnPixels{};

cairo_surface_t* CreateSurface(cairo_format_t format, int width, int height) {
  const int stride = cairo_format_stride_for_width(format, width);
  const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(height);
  if (stride <= 0 || bytes < 2 * kBigPage) return cairo_image_surface_create(format, width, height);
  void* pixels = nullptr;
  if (posix_memalign(&pixels, kBigPage, bytes) != 0) return cairo_image_surface_create(format, width, height);
#ifdef MADV_HUGEPAGE
  madvise(pixels, bytes - bytes % kBigPage, MADV_HUGEPAGE);
#endif
  // Memory the allocator hands back may be reused; new bitmaps start clear.
  std::memset(pixels, 0, bytes);
  cairo_surface_t* s =
      cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels), format, width, height, stride);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(s, &kOwnPixels, pixels, free) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    free(pixels);
    return cairo_image_surface_create(format, width, height);
  }
  return s;
}

std::vector<Color> ToArgb(const std::vector<graphics::Color>& palette) {
  std::vector<Color> out;
  for (graphics::Color c : palette) out.push_back(FromColorRef(c));
  return out;
}

// The palette index nearest to a colour, remembered per colour.
class Quantizer {
 public:
  explicit Quantizer(const std::vector<Color>& palette) : palette_(palette) {}
  uint8_t Index(uint32_t rgb) {
    auto it = cache_.find(rgb);
    if (it != cache_.end()) return it->second;
    const int r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    int best = 0, bestDistance = INT32_MAX;
    for (size_t i = 0; i < palette_.size(); ++i) {
      const int dr = r - palette_[i].GetR(), dg = g - palette_[i].GetG(), db = b - palette_[i].GetB();
      const int d = dr * dr + dg * dg + db * db;
      if (d < bestDistance) bestDistance = d, best = static_cast<int>(i);
    }
    return cache_[rgb] = static_cast<uint8_t>(best);
  }

 private:
  const std::vector<Color>& palette_;
  std::unordered_map<uint32_t, uint8_t> cache_;
};

// Pixels per metre are whole numbers: a whole dpi comes back within half a
// pixel per metre (0.0127 dpi) and is taken as such.
float DpiOf(int32_t pixelsPerMetre) {
  const double dpi = pixelsPerMetre / 39.370079;
  return static_cast<float>(std::abs(dpi - std::round(dpi)) <= 0.0128 ? std::round(dpi) : dpi);
}

}  // namespace

struct Bitmap::Lock {
  Rect rect;
  uint32_t flags = 0;
  PixelFormat format = PixelFormat32bppARGB;
  std::vector<uint8_t> rows;
  int stride = 0;
};

int GetPixelFormatSize(PixelFormat format) {
  switch (format) {
    case PixelFormat1bppIndexed: return 1;
    case PixelFormat8bppIndexed: return 8;
    case PixelFormat24bppRGB: return 24;
    case PixelFormat32bppRGB: case PixelFormat32bppARGB: return 32;
  }
  return 0;
}

void Bitmap::Allocate(int width, int height, PixelFormat format) {
  if (!KnownFormat(format) || width < 1 || height < 1) Fail(Status::InvalidParameter);
  if (int64_t{width} * height > graphics::kMaxPixelCount || width > 32767 || height > 32767)
    Fail(Status::OutOfMemory);
  cairo_surface_t* s =
      CreateSurface(format == PixelFormat32bppARGB ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    Fail(Status::OutOfMemory);
  }
  if (surface_) cairo_surface_destroy(surface_);
  surface_ = s;
  width_ = width;
  height_ = height;
  format_ = format;
  if (format == PixelFormat1bppIndexed) palette_ = {Color(0, 0, 0), Color(255, 255, 255)};
  else if (format == PixelFormat8bppIndexed) palette_ = ToArgb(graphics::HalftonePalette256());
  else palette_.clear();
}

Bitmap::Bitmap(int width, int height, PixelFormat format) { Allocate(width, height, format); }

Bitmap::Bitmap(int width, int height, int stride, PixelFormat format, uint8_t* scan0) {
  if (format != PixelFormat32bppRGB || width < 1 || height < 1 || !scan0 || stride % 4 != 0 ||
      int64_t{stride} < int64_t{width} * 4)
    Fail(Status::InvalidParameter);
  if (int64_t{width} * height > graphics::kMaxPixelCount || width > 32767 || height > 32767)
    Fail(Status::OutOfMemory);
  cairo_surface_t* s = cairo_image_surface_create_for_data(scan0, CAIRO_FORMAT_RGB24, width, height, stride);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    Fail(Status::InvalidParameter);
  }
  surface_ = s;
  width_ = width;
  height_ = height;
  format_ = format;
}

Bitmap::Bitmap(cairo_surface_t* surface) : surface_(surface) {
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
    cairo_surface_destroy(surface);  // taken over, even when refused
    Fail(Status::InvalidParameter);
  }
  width_ = cairo_image_surface_get_width(surface);
  height_ = cairo_image_surface_get_height(surface);
  format_ = PixelFormat32bppARGB;
}

Bitmap::Bitmap(rtl::Stream& stream) {
  std::string data;
  try {
    stream.SetPosition(0);
    data = stream.ReadAll();
  } catch (const rtl::StreamError&) {
    FailUnreadable();
  }
  Load(std::move(data), 0);
}

Bitmap::Bitmap(const std::u16string& fileName) {
  std::string data;
  try {
    rtl::FileStream file(fileName, rtl::fmOpenRead);
    data = file.ReadAll();
  } catch (const rtl::StreamError&) {
    std::error_code ec;
    Fail(std::filesystem::exists(rtl::ToUtf8(fileName), ec) ? Status::AccessDenied : Status::FileNotFound);
  }
  Load(std::move(data), 0);
}

Bitmap::Bitmap(const graphics::Bitmap& source) { Assign(source); }

Bitmap::Bitmap(const Bitmap& other)
    : palette_(other.palette_), dpiX_(other.dpiX_), dpiY_(other.dpiY_), source_(other.source_),
      frameCount_(other.frameCount_), frame_(other.frame_) {
  Allocate(other.width_, other.height_, other.format_);
  palette_ = other.palette_;
  cairo_surface_flush(other.surface_);
  // Row by row: the other's rows may lie further apart (pixels it was given).
  const int to = cairo_image_surface_get_stride(surface_), from = cairo_image_surface_get_stride(other.surface_);
  for (int y = 0; y < height_; ++y)
    std::memcpy(cairo_image_surface_get_data(surface_) + ptrdiff_t(y) * to,
                cairo_image_surface_get_data(other.surface_) + ptrdiff_t(y) * from, size_t(width_) * 4);
  cairo_surface_mark_dirty(surface_);
}

Bitmap::~Bitmap() {
  if (surface_) cairo_surface_destroy(surface_);
}

void Bitmap::Load(std::string data, int frame) {
  graphics::Bitmap decoded;
  graphics::WicImage picture;
  const graphics::Bitmap* pixels = &decoded;  // read in place, not copied
  int count = 1;
  try {
    if (graphics::DetectImageFormat(data) == graphics::wifTiff) {
      graphics::DecodeTiff(data, decoded, frame, &count);
    } else {
      if (frame != 0) FailUnreadable();
      rtl::MemoryStream in(data);
      picture.LoadFromStream(in);
      pixels = &picture.Bitmap();
    }
  } catch (const rtl::OutOfMemory&) {
    Fail(Status::OutOfMemory);
  } catch (const GdipError&) {
    throw;
  } catch (const rtl::Exception&) {
    FailUnreadable();
  }
  if (pixels->Empty()) FailUnreadable();
  Assign(*pixels);
  source_ = std::move(data);
  frameCount_ = count;
  frame_ = frame;
}

void Bitmap::Assign(const graphics::Bitmap& src) {
  const int w = src.Width(), h = src.Height();
  const graphics::PixelFormat pf = src.PixelFormat();
  PixelFormat format = PixelFormat24bppRGB;
  if (pf == graphics::pf1bit) format = PixelFormat1bppIndexed;
  else if (pf == graphics::pf4bit || pf == graphics::pf8bit) format = PixelFormat8bppIndexed;
  else if (src.BitsPerPixel() == 32)
    format = src.AlphaFormat() == graphics::afIgnored ? PixelFormat32bppRGB : PixelFormat32bppARGB;
  Allocate(w, h, format);
  if (IsIndexed()) palette_ = ToArgb(src.Palette());
  uint8_t* base = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(base + ptrdiff_t(y) * stride);
    const uint8_t* in = src.ScanLine(y);
    if (pf == graphics::pf24bit) {
      for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | uint32_t{in[3 * x + 2]} << 16 | uint32_t{in[3 * x + 1]} << 8 | in[3 * x];
    } else if (format == PixelFormat32bppRGB && pf != graphics::pfCustom) {
      // B, G, R, x bytes are the word's low three bytes already.
      std::memcpy(row, in, size_t(w) * 4);
      for (int x = 0; x < w; ++x) row[x] |= 0xFF000000u;
    } else if (src.BitsPerPixel() == 32 && pf != graphics::pfCustom) {
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = in + 4 * x;
        if (src.AlphaFormat() == graphics::afPremultiplied)
          row[x] = uint32_t{p[3]} << 24 | uint32_t{std::min(p[2], p[3])} << 16 | uint32_t{std::min(p[1], p[3])} << 8 |
                   std::min(p[0], p[3]);
        else if (p[3] == 255) row[x] = 0xFF000000u | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
        else row[x] = p[3] ? Premultiply(p[3], p[2], p[1], p[0]) : 0;
      }
    } else {
      for (int x = 0; x < w; ++x) {
        const graphics::Color c = src.Pixel(x, y);
        row[x] = 0xFF000000u | uint32_t{graphics::GetRValue(c)} << 16 | uint32_t{graphics::GetGValue(c)} << 8 |
                 graphics::GetBValue(c);
      }
    }
  }
  cairo_surface_mark_dirty(surface_);
  dpiX_ = dpiY_ = 96;  // the screen's, unless the picture says otherwise
  if (src.XPelsPerMeter() > 0) dpiX_ = DpiOf(src.XPelsPerMeter());
  if (src.YPelsPerMeter() > 0) dpiY_ = DpiOf(src.YPelsPerMeter());
}

void Bitmap::SetResolution(float dpiX, float dpiY) {
  if (!(dpiX > 0 && dpiY > 0)) Fail(Status::InvalidParameter);
  dpiX_ = dpiX;
  dpiY_ = dpiY;
}

void Bitmap::SetPalette(std::vector<Color> palette) {
  if (!IsIndexed() || palette.empty() || palette.size() > (format_ == PixelFormat1bppIndexed ? 2u : 256u))
    Fail(Status::InvalidParameter);
  palette_ = std::move(palette);
}

Color Bitmap::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) Fail(Status::InvalidParameter);
  cairo_surface_flush(surface_);
  const uint32_t p = PixelAt(surface_, x, y);
  return Color(format_ == PixelFormat32bppARGB ? Unpremultiply(p) : (p | 0xFF000000u));
}

void Bitmap::SetPixel(int x, int y, Color color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || IsIndexed()) Fail(Status::InvalidParameter);
  cairo_surface_flush(surface_);
  const uint32_t v = color.GetValue();
  PixelAt(surface_, x, y) = format_ == PixelFormat32bppARGB ? Premultiply(v >> 24, v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF)
                                                             : (v | 0xFF000000u);
  cairo_surface_mark_dirty(surface_);
}

void Bitmap::LockBits(const Rect& r, uint32_t flags, PixelFormat format, BitmapData& data) {
  if (lock_) Fail(Status::WrongState);
  if (r.X < 0 || r.Y < 0 || r.Width < 1 || r.Height < 1 || int64_t{r.X} + r.Width > width_ ||
      int64_t{r.Y} + r.Height > height_ || !KnownFormat(format) || !(flags & (ImageLockModeRead | ImageLockModeWrite)))
    Fail(Status::InvalidParameter);
  // Indexed rows only in the bitmap's own indexed format: no palette to map other colours to.
  const bool indexed = format == PixelFormat1bppIndexed || format == PixelFormat8bppIndexed;
  if (indexed && format != format_) Fail(Status::InvalidParameter);
  auto lock = std::make_unique<Lock>();
  lock->rect = r;
  lock->flags = flags;
  lock->format = format;
  lock->stride = static_cast<int>((int64_t{r.Width} * GetPixelFormatSize(format) + 31) / 32 * 4);
  lock->rows.assign(size_t(lock->stride) * r.Height, 0);
  cairo_surface_flush(surface_);
  Quantizer q(palette_);
  for (int y = 0; y < r.Height; ++y) {
    uint8_t* out = lock->rows.data() + size_t(y) * lock->stride;
    for (int x = 0; x < r.Width; ++x) {
      const uint32_t p = PixelAt(surface_, r.X + x, r.Y + y);
      const uint32_t s = format_ == PixelFormat32bppARGB ? Unpremultiply(p) : (p | 0xFF000000u);
      switch (format) {
        case PixelFormat1bppIndexed:
          if (q.Index(s & 0xFFFFFF)) out[x / 8] |= uint8_t(0x80 >> (x % 8));
          break;
        case PixelFormat8bppIndexed: out[x] = q.Index(s & 0xFFFFFF); break;
        case PixelFormat24bppRGB: out[3 * x] = s & 0xFF, out[3 * x + 1] = s >> 8 & 0xFF, out[3 * x + 2] = s >> 16 & 0xFF; break;
        default: std::memcpy(out + 4 * x, &s, 4); break;
      }
    }
  }
  data.Width = r.Width;
  data.Height = r.Height;
  data.Stride = lock->stride;
  data.PixelFormat = format;
  data.Scan0 = lock->rows.data();
  lock_ = std::move(lock);
}

void Bitmap::UnlockBits(BitmapData& data) {
  if (!lock_ || data.Scan0 != lock_->rows.data()) Fail(Status::WrongState);
  const Lock& l = *lock_;
  if (l.flags & ImageLockModeWrite) {
    cairo_surface_flush(surface_);
    for (int y = 0; y < l.rect.Height; ++y) {
      const uint8_t* in = l.rows.data() + size_t(y) * l.stride;
      for (int x = 0; x < l.rect.Width; ++x) {
        uint32_t s = 0xFF000000u;
        switch (l.format) {
          case PixelFormat1bppIndexed: case PixelFormat8bppIndexed: {
            const size_t i = l.format == PixelFormat8bppIndexed ? in[x] : (in[x / 8] >> (7 - x % 8) & 1);
            s = i < palette_.size() ? palette_[i].GetValue() : 0xFF000000u;
            break;
          }
          case PixelFormat24bppRGB: s |= uint32_t{in[3 * x + 2]} << 16 | uint32_t{in[3 * x + 1]} << 8 | in[3 * x]; break;
          case PixelFormat32bppRGB: std::memcpy(&s, in + 4 * x, 4); s |= 0xFF000000u; break;
          default: std::memcpy(&s, in + 4 * x, 4); break;
        }
        PixelAt(surface_, l.rect.X + x, l.rect.Y + y) =
            format_ == PixelFormat32bppARGB ? Premultiply(s >> 24, s >> 16 & 0xFF, s >> 8 & 0xFF, s & 0xFF)
                                            : (s | 0xFF000000u);
      }
    }
    cairo_surface_mark_dirty(surface_);
  }
  lock_.reset();
  data.Scan0 = nullptr;
}

void Bitmap::RotateFlip(RotateFlipType type) {
  const int t = static_cast<int>(type);
  if (t < 0 || t > 7) Fail(Status::InvalidParameter);
  if (lock_) Fail(Status::WrongState);
  const int turns = t & 3;
  const bool flipX = t >= 4;
  const int w = width_, h = height_;
  const int nw = turns % 2 ? h : w, nh = turns % 2 ? w : h;
  Bitmap turned(nw, nh, format_);
  cairo_surface_flush(surface_);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Turn clockwise, then mirror the result left to right.
      int tx = x, ty = y;
      switch (turns) {
        case 1: tx = h - 1 - y, ty = x; break;
        case 2: tx = w - 1 - x, ty = h - 1 - y; break;
        case 3: tx = y, ty = w - 1 - x; break;
      }
      if (flipX) tx = nw - 1 - tx;
      PixelAt(turned.surface_, tx, ty) = PixelAt(surface_, x, y);
    }
  cairo_surface_mark_dirty(turned.surface_);
  std::swap(surface_, turned.surface_);
  width_ = nw;
  height_ = nh;
  if (turns % 2) std::swap(dpiX_, dpiY_);
}

int Bitmap::GetFrameCount(FrameDimension dimension) const { return dimension == FrameDimension::Page ? frameCount_ : 1; }

void Bitmap::SelectActiveFrame(FrameDimension dimension, int index) {
  if (index < 0 || index >= GetFrameCount(dimension)) FailUnreadable();
  if (index == frame_ || source_.empty()) return;
  Load(std::string(source_), index);
}

graphics::Bitmap Bitmap::ToGraphicsBitmap() const {
  cairo_surface_flush(surface_);
  const graphics::PixelFormat pf = format_ == PixelFormat1bppIndexed   ? graphics::pf1bit
                                   : format_ == PixelFormat8bppIndexed ? graphics::pf8bit
                                   : format_ == PixelFormat24bppRGB    ? graphics::pf24bit
                                                                       : graphics::pf32bit;
  graphics::Bitmap out(width_, height_, pf);
  if (IsIndexed()) {
    std::vector<graphics::Color> palette;
    for (Color c : palette_) palette.push_back(graphics::RGB(c.GetR(), c.GetG(), c.GetB()));
    out.SetPalette(std::move(palette));
  }
  Quantizer q(palette_);
  for (int y = 0; y < height_; ++y) {
    uint8_t* row = out.ScanLine(y);
    if (pf == graphics::pf1bit) std::memset(row, 0, out.BytesPerLine());
    for (int x = 0; x < width_; ++x) {
      const uint32_t p = PixelAt(surface_, x, y);
      const uint32_t s = format_ == PixelFormat32bppARGB ? Unpremultiply(p) : (p | 0xFF000000u);
      switch (pf) {
        case graphics::pf1bit:
          if (q.Index(s & 0xFFFFFF)) row[x / 8] |= uint8_t(0x80 >> (x % 8));
          break;
        case graphics::pf8bit: row[x] = q.Index(s & 0xFFFFFF); break;
        case graphics::pf24bit: row[3 * x] = s & 0xFF, row[3 * x + 1] = s >> 8 & 0xFF, row[3 * x + 2] = s >> 16 & 0xFF; break;
        default: std::memcpy(row + 4 * x, &s, 4); break;
      }
    }
  }
  out.SetAlphaFormat(format_ == PixelFormat32bppARGB ? graphics::afDefined : graphics::afIgnored);
  out.SetPelsPerMeter(static_cast<int32_t>(std::lround(dpiX_ * 39.370079)), static_cast<int32_t>(std::lround(dpiY_ * 39.370079)));
  return out;
}

namespace {

bool IsTiff(std::string_view mime) {
  std::string m(mime);
  std::transform(m.begin(), m.end(), m.begin(), [](unsigned char c) { return std::tolower(c); });
  return m == "image/tiff";
}

bool Has(const EncoderParameters* p, EncoderValue v) {
  return p && std::find(p->saveFlags.begin(), p->saveFlags.end(), v) != p->saveFlags.end();
}

}  // namespace

void Bitmap::Save(rtl::Stream& stream, std::string_view mimeType, const EncoderParameters* params) {
  std::string mime(mimeType);
  std::transform(mime.begin(), mime.end(), mime.begin(), [](unsigned char c) { return std::tolower(c); });
  if (IsTiff(mime)) {
    auto writer = std::make_unique<TiffWriter>(stream);
    const bool multi = Has(params, EncoderValue::MultiFrame);
    writer->AddFrame(*this, multi);
    if (multi) {
      multiFrame_ = std::move(writer);
      return;
    }
    writer->Close();
    return;
  }
  if (mime != "image/bmp" && mime != "image/png" && mime != "image/jpeg") Fail(Status::InvalidParameter);
  const graphics::Bitmap b = ToGraphicsBitmap();
  try {
    if (mime == "image/bmp") {
      b.SaveToStream(stream);
    } else if (mime == "image/png") {
      graphics::PngImage png;
      png.Assign(b);
      png.SaveToStream(stream);
    } else {
      stream.WriteBytes(graphics::EncodeJpeg(b, 90, false));
    }
  } catch (const rtl::StreamError&) {
    Fail(Status::Win32Error);
  }
}

void Bitmap::Save(const std::u16string& fileName, std::string_view mimeType, const EncoderParameters* params) {
  std::unique_ptr<rtl::Stream> file;
  try {
    file = std::make_unique<rtl::FileStream>(fileName, rtl::fmCreate);
  } catch (const rtl::StreamError&) {
    Fail(Status::Win32Error);
  }
  if (IsTiff(mimeType) && Has(params, EncoderValue::MultiFrame)) {
    auto writer = std::make_unique<TiffWriter>(std::move(file));
    writer->AddFrame(*this, true);
    multiFrame_ = std::move(writer);
    return;
  }
  Save(*file, mimeType, params);
}

void Bitmap::SaveAdd(const EncoderParameters& params) {
  if (!multiFrame_) Fail(Status::WrongState);
  if (Has(&params, EncoderValue::Flush) || Has(&params, EncoderValue::LastFrame)) {
    std::unique_ptr<TiffWriter> writer = std::move(multiFrame_);
    writer->Close();
    return;
  }
  Fail(Status::InvalidParameter);
}

void Bitmap::SaveAdd(const Bitmap& image, const EncoderParameters& params) {
  if (!multiFrame_) Fail(Status::WrongState);
  if (!Has(&params, EncoderValue::FrameDimensionPage)) Fail(Status::InvalidParameter);
  multiFrame_->AddFrame(image, true);
}

}  // namespace raster
