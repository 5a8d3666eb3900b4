// libtiff over an rtl::Stream through TIFFClientOpen. Stream errors are
// caught in the callbacks (nothing may unwind through libtiff) and reported
// once the call returns.
#include "platform/graphics/tiff_library.h"
#include "platform/raster/tiff_writer.h"


#include <cstdarg>
#include <cstring>
#include <vector>

#include "platform/raster/bitmap.h"
#include "platform/raster/pixels.h"
#include "platform/raster/status.h"
#include "platform/rtl/streams.h"

namespace raster {

struct TiffWriter::Io {
  rtl::Stream* stream = nullptr;
  int64_t base = 0;  // where the file starts in the stream
  bool failed = false;
};

namespace {

tmsize_t IoRead(thandle_t h, void* buffer, tmsize_t count) {
  auto* io = static_cast<TiffWriter::Io*>(h);
  try {
    return static_cast<tmsize_t>(io->stream->Read(buffer, count));
  } catch (const rtl::Exception&) {
    io->failed = true;
    return -1;
  }
}

tmsize_t IoWrite(thandle_t h, void* buffer, tmsize_t count) {
  auto* io = static_cast<TiffWriter::Io*>(h);
  try {
    io->stream->WriteBuffer(buffer, count);
    return count;
  } catch (const rtl::Exception&) {
    io->failed = true;
    return -1;
  }
}

toff_t IoSeek(thandle_t h, toff_t offset, int whence) {
  auto* io = static_cast<TiffWriter::Io*>(h);
  try {
    const int64_t off = static_cast<int64_t>(offset);
    int64_t pos;
    if (whence == SEEK_SET) pos = io->stream->Seek(io->base + off, rtl::SeekOrigin::Beginning);
    else if (whence == SEEK_CUR) pos = io->stream->Seek(off, rtl::SeekOrigin::Current);
    else pos = io->stream->Seek(off, rtl::SeekOrigin::End);
    return static_cast<toff_t>(pos - io->base);
  } catch (const rtl::Exception&) {
    io->failed = true;
    return static_cast<toff_t>(-1);
  }
}

int IoClose(thandle_t) { return 0; }

toff_t IoSize(thandle_t h) {
  auto* io = static_cast<TiffWriter::Io*>(h);
  try {
    return static_cast<toff_t>(io->stream->Size() - io->base);
  } catch (const rtl::Exception&) {
    return 0;
  }
}

int IoMap(thandle_t, void**, toff_t*) { return 0; }
void IoUnmap(thandle_t, void*, toff_t) {}

int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

bool IsGrayRamp(const std::vector<Color>& palette) {
  if (palette.size() != 256) return false;
  for (size_t i = 0; i < 256; ++i)
    if (palette[i] != Color(uint8_t(i), uint8_t(i), uint8_t(i))) return false;
  return true;
}

}  // namespace

TiffWriter::TiffWriter(rtl::Stream& stream) : io_(std::make_unique<Io>()) {
  io_->stream = &stream;
  Open();
}

TiffWriter::TiffWriter(std::unique_ptr<rtl::Stream> owned) : owned_(std::move(owned)), io_(std::make_unique<Io>()) {
  io_->stream = owned_.get();
  Open();
}

void TiffWriter::Open() {
  try {
    io_->base = io_->stream->Position();
  } catch (const rtl::Exception&) {
    Fail(Status::Win32Error);
  }
  TIFFOpenOptions* options = graphics::Tiff().TIFFOpenOptionsAlloc();
  if (!options) Fail(Status::OutOfMemory);
  graphics::Tiff().TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
  graphics::Tiff().TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
  // "m": no mapping; little-endian classic TIFF.
  tif_ = graphics::Tiff().TIFFClientOpenExt("stream", "wlm", io_.get(), IoRead, IoWrite, IoSeek, IoClose, IoSize, IoMap, IoUnmap,
                           options);
  graphics::Tiff().TIFFOpenOptionsFree(options);
  if (!tif_) Fail(io_->failed ? Status::Win32Error : Status::GenericError);
}

TiffWriter::~TiffWriter() {
  if (tif_) graphics::Tiff().TIFFClose(tif_);
}

void TiffWriter::AddFrame(const Bitmap& bitmap, bool pageFrame) {
  if (!tif_) Fail(Status::WrongState);
  const uint32_t w = bitmap.GetWidth(), h = bitmap.GetHeight();
  const PixelFormat f = bitmap.GetPixelFormat();
  const std::vector<Color>& palette = bitmap.GetPalette();
  // The layout of the rows written, taken from the bitmap's format.
  enum class Kind { Bilevel, Gray, Palette, Rgb, Rgba } kind = Kind::Rgb;
  if (f == PixelFormat1bppIndexed) kind = Kind::Bilevel;
  else if (f == PixelFormat8bppIndexed) kind = IsGrayRamp(palette) ? Kind::Gray : Kind::Palette;
  else if (f == PixelFormat32bppARGB) kind = Kind::Rgba;

  graphics::Tiff().TIFFSetField(tif_, TIFFTAG_IMAGEWIDTH, w);
  graphics::Tiff().TIFFSetField(tif_, TIFFTAG_IMAGELENGTH, h);
  graphics::Tiff().TIFFSetField(tif_, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  graphics::Tiff().TIFFSetField(tif_, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  graphics::Tiff().TIFFSetField(tif_, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  graphics::Tiff().TIFFSetField(tif_, TIFFTAG_XRESOLUTION, bitmap.GetHorizontalResolution());
  graphics::Tiff().TIFFSetField(tif_, TIFFTAG_YRESOLUTION, bitmap.GetVerticalResolution());
  if (pageFrame) graphics::Tiff().TIFFSetField(tif_, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
  // Sizes first: libtiff sizes the colour map by the bits per sample.
  const int samples = kind == Kind::Rgb ? 3 : kind == Kind::Rgba ? 4 : 1, bits = kind == Kind::Bilevel ? 1 : 8;
  graphics::Tiff().TIFFSetField(tif_, TIFFTAG_SAMPLESPERPIXEL, samples);
  graphics::Tiff().TIFFSetField(tif_, TIFFTAG_BITSPERSAMPLE, bits);
  switch (kind) {
    case Kind::Bilevel:
      graphics::Tiff().TIFFSetField(tif_, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
      graphics::Tiff().TIFFSetField(tif_, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
      break;
    case Kind::Gray: graphics::Tiff().TIFFSetField(tif_, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK); break;
    case Kind::Palette: {
      graphics::Tiff().TIFFSetField(tif_, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
      std::vector<uint16_t> r(256), g(256), b(256);
      for (size_t i = 0; i < palette.size() && i < 256; ++i)
        r[i] = palette[i].GetR() * 257, g[i] = palette[i].GetG() * 257, b[i] = palette[i].GetB() * 257;
      graphics::Tiff().TIFFSetField(tif_, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
      break;
    }
    case Kind::Rgb: graphics::Tiff().TIFFSetField(tif_, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB); break;
    case Kind::Rgba: {
      graphics::Tiff().TIFFSetField(tif_, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
      const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
      graphics::Tiff().TIFFSetField(tif_, TIFFTAG_EXTRASAMPLES, 1, &extra);
      break;
    }
  }
  if (kind != Kind::Bilevel) graphics::Tiff().TIFFSetField(tif_, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  // One strip for G4 (its rows depend on the row above); about 8 KiB strips otherwise.
  graphics::Tiff().TIFFSetField(tif_, TIFFTAG_ROWSPERSTRIP, kind == Kind::Bilevel ? h : graphics::Tiff().TIFFDefaultStripSize(tif_, 0));

  cairo_surface_t* s = bitmap.Surface();
  cairo_surface_flush(s);
  // Row by row from the surface's buffer (not a lookup per pixel).
  const uint8_t* pixels = cairo_image_surface_get_data(s);
  const ptrdiff_t pixelStride = cairo_image_surface_get_stride(s);
  const size_t rowBytes = (size_t(w) * samples * bits + 7) / 8;
  std::vector<uint8_t> row(rowBytes);
  // Bilevel: 1 is black; the bitmap's palette says which index is dark.
  const auto dark = [&](uint32_t rgb) {
    const uint32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    return r * 299 + g * 587 + b * 114 < 128000;
  };
  std::vector<uint8_t> index(256);
  std::vector<std::pair<uint32_t, uint8_t>> lookup;
  for (size_t i = 0; i < palette.size(); ++i) lookup.push_back({palette[i].GetValue() & 0xFFFFFF, uint8_t(i)});
  const auto paletteIndex = [&](uint32_t rgb) -> uint8_t {
    for (const auto& [c, i] : lookup)
      if (c == rgb) return i;
    // Colours drawn off the palette: the nearest entry.
    int best = 0, bestD = INT32_MAX;
    for (size_t i = 0; i < palette.size(); ++i) {
      const int dr = int(rgb >> 16 & 0xFF) - palette[i].GetR(), dg = int(rgb >> 8 & 0xFF) - palette[i].GetG(),
                db = int(rgb & 0xFF) - palette[i].GetB();
      if (dr * dr + dg * dg + db * db < bestD) bestD = dr * dr + dg * dg + db * db, best = int(i);
    }
    lookup.push_back({rgb, uint8_t(best)});
    return uint8_t(best);
  };
  for (uint32_t y = 0; y < h; ++y) {
    if (kind == Kind::Bilevel) std::memset(row.data(), 0, rowBytes);
    const auto* from = reinterpret_cast<const uint32_t*>(pixels + pixelStride * ptrdiff_t(y));
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t p = from[x];
      switch (kind) {
        case Kind::Bilevel:
          if (dark(p)) row[x / 8] |= uint8_t(0x80 >> (x % 8));
          break;
        case Kind::Gray: row[x] = p & 0xFF; break;
        case Kind::Palette: row[x] = paletteIndex(p & 0xFFFFFF); break;
        case Kind::Rgb: row[3 * x] = p >> 16 & 0xFF, row[3 * x + 1] = p >> 8 & 0xFF, row[3 * x + 2] = p & 0xFF; break;
        case Kind::Rgba: {
          const uint32_t u = Unpremultiply(p);
          row[4 * x] = u >> 16 & 0xFF, row[4 * x + 1] = u >> 8 & 0xFF, row[4 * x + 2] = u & 0xFF, row[4 * x + 3] = u >> 24;
          break;
        }
      }
    }
    if (graphics::Tiff().TIFFWriteScanline(tif_, row.data(), y, 0) < 0) Fail(io_->failed ? Status::Win32Error : Status::GenericError);
  }
  if (!graphics::Tiff().TIFFWriteDirectory(tif_)) Fail(io_->failed ? Status::Win32Error : Status::GenericError);
  if (io_->failed) Fail(Status::Win32Error);
}

void TiffWriter::Close() {
  if (!tif_) return;
  TIFF* tif = tif_;
  tif_ = nullptr;
  graphics::Tiff().TIFFClose(tif);
  if (io_->failed) Fail(Status::Win32Error);
}

}  // namespace raster
