// Decoding by magic bytes; TIFF through libtiff's RGBA reader.
#include "platform/graphics/tiff_library.h"
#include "platform/graphics/wic.h"


#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/gif.h"
#include "platform/graphics/icon.h"
#include "platform/graphics/jpeg.h"
#include "platform/graphics/png.h"
#include "platform/rtl/streams.h"

namespace graphics {

namespace {

bool StartsWith(const std::string& data, std::string_view prefix) {
  return data.size() >= prefix.size() && std::memcmp(data.data(), prefix.data(), prefix.size()) == 0;
}

bool IsIconData(const std::string& data) {
  return data.size() >= 6 && (StartsWith(data, std::string_view("\0\0\1\0", 4)) ||
                              StartsWith(data, std::string_view("\0\0\2\0", 4)));
}

// libtiff reads through these from memory; errors are collected instead of
// printed, warnings dropped.
struct TiffSource {
  const uint8_t* data;
  uint64_t size;
  uint64_t pos;
  char error[256];
};

tmsize_t TiffRead(thandle_t h, void* buffer, tmsize_t count) {
  auto* s = static_cast<TiffSource*>(h);
  if (count <= 0 || s->pos >= s->size) return 0;
  const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(count), s->size - s->pos);
  std::memcpy(buffer, s->data + s->pos, n);
  s->pos += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t TiffWrite(thandle_t, void*, tmsize_t) { return 0; }

toff_t TiffSeek(thandle_t h, toff_t offset, int whence) {
  auto* s = static_cast<TiffSource*>(h);
  const uint64_t base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? s->size : 0;
  s->pos = base + offset;  // negative offsets arrive wrapped; the sum wraps back
  return s->pos;
}

int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return static_cast<TiffSource*>(h)->size; }
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}

int TiffError(TIFF*, void* user, const char* module, const char* format, va_list args) {
  auto* s = static_cast<TiffSource*>(user);
  if (!s->error[0]) {
    char text[200];
    std::vsnprintf(text, sizeof text, format, args);
    std::snprintf(s->error, sizeof s->error, "%s%s%s", module ? module : "", module ? ": " : "", text);
  }
  return 1;  // handled: nothing reaches stderr
}

int TiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

[[noreturn]] void TiffFail(const char* text) {
  throw InvalidGraphic("TIFF error: " + std::string(text && *text ? text : "cannot read the picture"));
}

struct TiffHandle {
  TIFF* tif = nullptr;
  ~TiffHandle() {
    if (tif) Tiff().TIFFClose(tif);
  }
};

// The largest single allocation libtiff may make for a hostile file.
constexpr tmsize_t kTiffMaxAlloc = tmsize_t{256} << 20;

Bitmap GifToBgra(const GifImage& gif) {
  const Bitmap& indexed = gif.Bitmap();
  const int w = indexed.Width(), h = indexed.Height();
  Bitmap result(w, h, pf32bit);
  const std::vector<Color>& palette = indexed.Palette();
  const int transparent = gif.TransparentIndex();
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = indexed.ScanLine(y);
    uint8_t* dst = result.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const Color c = src[x] < palette.size() ? palette[src[x]] : clBlack;
      dst[4 * x] = GetBValue(c);
      dst[4 * x + 1] = GetGValue(c);
      dst[4 * x + 2] = GetRValue(c);
      dst[4 * x + 3] = src[x] == transparent ? 0 : 255;
    }
  }
  result.SetAlphaFormat(transparent >= 0 ? afDefined : afIgnored);
  return result;
}

}  // namespace

WICImageFormat DetectImageFormat(const std::string& data) {
  if (StartsWith(data, "BM")) return wifBmp;
  if (StartsWith(data, "\xFF\xD8")) return wifJpeg;
  if (StartsWith(data, "\x89PNG\r\n\x1A\n")) return wifPng;
  if (StartsWith(data, "GIF8")) return wifGif;
  if (StartsWith(data, std::string_view("II*\0", 4)) || StartsWith(data, std::string_view("MM\0*", 4)))
    return wifTiff;
  if (StartsWith(data, "II\xBC")) return wifWMPhoto;
  return wifOther;
}

void DecodeTiff(const std::string& data, Bitmap& out, int frame, int* frameCount) {
  TiffSource source{reinterpret_cast<const uint8_t*>(data.data()), data.size(), 0, {}};
  TIFFOpenOptions* options = Tiff().TIFFOpenOptionsAlloc();
  if (!options) throw rtl::OutOfMemory(std::string_view("Out of memory"));
  Tiff().TIFFOpenOptionsSetErrorHandlerExtR(options, TiffError, &source);
  Tiff().TIFFOpenOptionsSetWarningHandlerExtR(options, TiffWarning, &source);
  Tiff().TIFFOpenOptionsSetMaxSingleMemAlloc(options, kTiffMaxAlloc);
  TiffHandle h;
  // "m": no memory mapping, the reads come from our buffer.
  h.tif = Tiff().TIFFClientOpenExt("memory", "rm", &source, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize,
                            TiffMap, TiffUnmap, options);
  Tiff().TIFFOpenOptionsFree(options);
  if (!h.tif) TiffFail(source.error);
  // Counting walks the directory chain; libtiff stops at a loop.
  const tdir_t count = Tiff().TIFFNumberOfDirectories(h.tif);
  if (frameCount) *frameCount = static_cast<int>(count);
  if (frame < 0 || static_cast<tdir_t>(frame) >= count) TiffFail("no such frame");
  if (frame > 0 && !Tiff().TIFFSetDirectory(h.tif, static_cast<tdir_t>(frame))) TiffFail(source.error);

  uint32_t width = 0, height = 0;
  if (!Tiff().TIFFGetField(h.tif, TIFFTAG_IMAGEWIDTH, &width) || !Tiff().TIFFGetField(h.tif, TIFFTAG_IMAGELENGTH, &height) ||
      width == 0 || height == 0)
    TiffFail("the picture has no size");
  CheckPictureSize(width, height);
  char message[1024] = {};
  if (!Tiff().TIFFRGBAImageOK(h.tif, message)) TiffFail(message);

  uint16_t extraCount = 0;
  uint16_t* extraTypes = nullptr;
  Tiff().TIFFGetFieldDefaulted(h.tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
  const bool alpha = extraCount > 0 && extraTypes &&
                     (extraTypes[0] == EXTRASAMPLE_ASSOCALPHA || extraTypes[0] == EXTRASAMPLE_UNASSALPHA);

  // pf32bit rows are exactly width x 4 bytes, so the reader fills the
  // bitmap in place: no second full-size buffer for a large page. It packs R
  // in the low byte where our rows want B, and it stops at the first damaged
  // strip instead of returning a partly gray picture.
  Bitmap result(static_cast<int>(width), static_cast<int>(height), pf32bit);
  if (result.BytesPerLine() != static_cast<int>(width) * 4) TiffFail("unexpected row layout");
  if (!Tiff().TIFFReadRGBAImageOriented(h.tif, width, height, reinterpret_cast<uint32_t*>(result.Bits()),
                                 ORIENTATION_TOPLEFT, 1))
    TiffFail(source.error);
  static_assert(std::endian::native == std::endian::little, "the swap assumes R in the first byte");
  uint8_t* p = result.Bits();
  for (size_t i = 0, n = size_t{width} * height; i < n; ++i, p += 4) std::swap(p[0], p[2]);
  // libtiff hands alpha back premultiplied, whichever kind the file has.
  result.SetAlphaFormat(alpha ? afPremultiplied : afIgnored);
  // The frame's resolution, kept as a BMP would keep it.
  float xres = 0, yres = 0;
  uint16_t unit = RESUNIT_INCH;
  Tiff().TIFFGetFieldDefaulted(h.tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  if (Tiff().TIFFGetField(h.tif, TIFFTAG_XRESOLUTION, &xres) && Tiff().TIFFGetField(h.tif, TIFFTAG_YRESOLUTION, &yres) &&
      xres > 0 && yres > 0 && xres < 1e6f && yres < 1e6f && unit != RESUNIT_NONE) {
    const double perMetre = unit == RESUNIT_CENTIMETER ? 100.0 : 39.370079;
    result.SetPelsPerMeter(static_cast<int32_t>(xres * perMetre + 0.5), static_cast<int32_t>(yres * perMetre + 0.5));
  }
  result.SetModified(false);
  out = std::move(result);
}

WicImage::WicImage() : bitmap_(std::make_unique<graphics::Bitmap>()) {}

WicImage::WicImage(const WicImage& other)
    : Graphic(other),
      data_(other.data_),
      bitmap_(std::make_unique<graphics::Bitmap>(*other.bitmap_)),
      format_(other.format_) {}

WicImage& WicImage::operator=(const WicImage& other) {
  if (this != &other) {
    WicImage copy(other);
    Graphic::operator=(copy);
    data_ = std::move(copy.data_);
    bitmap_ = std::move(copy.bitmap_);
    format_ = copy.format_;
  }
  return *this;
}

WicImage::~WicImage() = default;

int WicImage::Width() const { return bitmap_->Width(); }
int WicImage::Height() const { return bitmap_->Height(); }
bool WicImage::Empty() const { return bitmap_->Empty(); }
bool WicImage::Transparent() const { return bitmap_->AlphaFormat() != afIgnored; }

void WicImage::SetImageFormat(WICImageFormat format) { format_ = format; }

void WicImage::LoadFromStream(rtl::Stream& stream) {
  std::string data = stream.ReadAll();
  auto bitmap = std::make_unique<graphics::Bitmap>();
  WICImageFormat format = DetectImageFormat(data);
  rtl::MemoryStream in(data);
  switch (format) {
    case wifBmp:
      bitmap->LoadFromStream(in);
      break;
    case wifJpeg: {
      JpegImage jpeg;
      jpeg.LoadFromStream(in);
      *bitmap = jpeg.TakeBitmap();
      break;
    }
    case wifPng: {
      PngImage png;
      png.LoadFromStream(in);
      png.AssignTo(*bitmap);
      break;
    }
    case wifGif: {
      GifImage gif;
      gif.LoadFromStream(in);
      *bitmap = GifToBgra(gif);
      break;
    }
    case wifTiff:
      DecodeTiff(data, *bitmap);
      break;
    case wifWMPhoto:
      throw InvalidGraphic(std::string_view("Unsupported picture format (JPEG XR)"));
    case wifOther:
      if (!IsIconData(data)) throw InvalidGraphic(std::string_view("Unknown picture format"));
      {
        Icon icon;
        icon.LoadFromStream(in);
        icon.AssignTo(*bitmap);
      }
      break;
  }
  bitmap->SetModified(false);
  data_ = std::move(data);
  bitmap_ = std::move(bitmap);
  format_ = format;
  modified_ = false;
}

void WicImage::SaveToStream(rtl::Stream& stream) const {
  if (!data_.empty()) {
    stream.WriteBytes(data_);
    return;
  }
  if (bitmap_->Empty()) return;
  switch (format_) {
    case wifPng: {
      PngImage png;
      png.Assign(*bitmap_);
      png.SaveToStream(stream);
      return;
    }
    case wifJpeg:
      stream.WriteBytes(EncodeJpeg(*bitmap_, 90, false));
      return;
    case wifGif:
      stream.WriteBytes(EncodeGif(*bitmap_));
      return;
    default:
      bitmap_->SaveToStream(stream);
      return;
  }
}

void WicImage::Assign(const Graphic& source) {
  if (&source == this) return;
  if (auto* wic = dynamic_cast<const WicImage*>(&source)) {
    *this = *wic;
    return;
  }
  auto bitmap = std::make_unique<graphics::Bitmap>();
  if (auto* b = dynamic_cast<const graphics::Bitmap*>(&source))
    *bitmap = *b;
  else if (!source.AssignTo(*bitmap))
    Graphic::Assign(source);  // raises
  data_.clear();
  bitmap_ = std::move(bitmap);
  modified_ = true;
}

bool WicImage::AssignTo(Graphic& dest) const {
  auto* bitmap = dynamic_cast<graphics::Bitmap*>(&dest);
  if (!bitmap) return false;
  *bitmap = *bitmap_;
  return true;
}

std::unique_ptr<Graphic> WicImage::NewSame() const { return std::make_unique<WicImage>(); }

std::unique_ptr<Graphic> NewWicImage() { return std::make_unique<WicImage>(); }

}  // namespace graphics
