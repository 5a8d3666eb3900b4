// PNG decoding and encoding on libpng.
#include "platform/graphics/png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <new>
#include <optional>

#include "platform/graphics/bitmap.h"
#include "platform/rtl/streams.h"

namespace graphics {

namespace {

// libpng reports errors through the error function, which must not return.
// Ours jumps back into Guarded(); the frames it leaves are libpng's and the
// guarded lambda's, which hold no C++ object with a destructor.
struct PngState {
  jmp_buf jump;
  char message[200];
};

[[noreturn]] void OnError(png_structp png, png_const_charp text) {
  auto* state = static_cast<PngState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", text ? text : "unknown error");
  longjmp(state->jump, 1);
}

void OnWarning(png_structp, png_const_charp) {}

template <class F>
bool Guarded(PngState& state, F&& f) {
  if (setjmp(state.jump)) return false;
  f();
  return true;
}

[[noreturn]] void Fail(const PngState& state) {
  throw InvalidGraphic("PNG error: " + std::string(state.message));
}

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

void ReadData(png_structp png, png_bytep out, size_t count) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  if (count > r->size - r->pos) png_error(png, "PNG data is truncated");
  std::memcpy(out, r->data + r->pos, count);
  r->pos += count;
}

void WriteData(png_structp png, png_bytep data, size_t count) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  try {
    out->append(reinterpret_cast<const char*>(data), count);
  } catch (const std::bad_alloc&) {
    png_error(png, "out of memory");
  }
}

void FlushData(png_structp) {}

// No ancillary chunk (text, profile, ...) takes more memory than this once
// decompressed; a larger one is skipped.
constexpr size_t kMaxChunkMemory = size_t{8} << 20;
// Deflate codes at most about 1032 bytes in one: image data shorter than
// its rows need by this ratio cannot hold the picture.
constexpr uint64_t kMaxDeflateRatio = 1032;

uint32_t Be32(const std::string& data, size_t at) {
  const auto* p = reinterpret_cast<const uint8_t*>(data.data()) + at;
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// Walks the chunks up to IEND and answers the bytes of image data (IDAT)
// they hold. A chunk that claims more bytes than the file has left raises:
// libpng would take memory for the length it claims before finding out.
uint64_t CheckChunks(const std::string& data) {
  uint64_t imageData = 0;
  for (size_t at = 8; at + 8 <= data.size();) {
    const uint64_t length = Be32(data, at);
    if (length > data.size() - at - 8)
      throw InvalidGraphic("PNG error: the " + data.substr(at + 4, 4) + " chunk runs past the end of the file");
    if (data.compare(at + 4, 4, "IDAT") == 0) imageData += length;
    if (data.compare(at + 4, 4, "IEND") == 0) break;
    at += 12 + length;
  }
  return imageData;
}

// Raises unless the image data could hold the rows the header claims, so
// that a tiny file claiming a huge picture fails before its pixels are
// allocated.
void CheckImageDataSize(uint64_t imageData, uint64_t width, uint64_t height, int depth, int type) {
  const int channels = type == PNG_COLOR_TYPE_RGB ? 3 : type == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                       : type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
  const uint64_t rowBytes = 1 + (width * static_cast<uint64_t>(channels * depth) + 7) / 8;
  if (imageData < rowBytes * height / kMaxDeflateRatio)
    throw InvalidGraphic(std::string_view("PNG error: the image data is too short for the picture's size"));
}

struct ReadStructs {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~ReadStructs() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

struct WriteStructs {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~WriteStructs() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

}  // namespace

PngImage::PngImage() = default;
PngImage::~PngImage() = default;
PngImage::PngImage(const PngImage&) = default;
PngImage& PngImage::operator=(const PngImage&) = default;

void PngImage::LoadFromStream(rtl::Stream& stream) {
  const int64_t start = stream.Position();
  const std::string data = stream.ReadAll();
  Reader reader{reinterpret_cast<const uint8_t*>(data.data()), data.size(), 0};
  if (data.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(data.data()), 0, 8) != 0)
    throw InvalidGraphic(std::string_view("PNG error: not a PNG file"));
  const uint64_t imageData = CheckChunks(data);

  PngState state{};
  ReadStructs s;
  s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
  if (!s.png) throw rtl::OutOfMemory(std::string_view("Out of memory"));
  s.info = png_create_info_struct(s.png);
  if (!s.info) throw rtl::OutOfMemory(std::string_view("Out of memory"));
  png_set_read_fn(s.png, &reader, ReadData);
  png_set_chunk_malloc_max(s.png, kMaxChunkMemory);

  png_uint_32 width = 0, height = 0;
  int depth = 0, type = 0, interlace = 0;
  if (!Guarded(state, [&] {
        png_read_info(s.png, s.info);
        png_get_IHDR(s.png, s.info, &width, &height, &depth, &type, &interlace, nullptr, nullptr);
      }))
    Fail(state);
  CheckPictureSize(width, height);
  CheckImageDataSize(imageData, width, height, depth, type);

  const bool alpha = (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(s.png, s.info, PNG_INFO_tRNS);
  int passes = 1;
  size_t rowBytes = 0;
  if (!Guarded(state, [&] {
        png_set_expand(s.png);  // palette and low gray depths to 8 bits, tRNS to alpha
        png_set_strip_16(s.png);
        png_set_gray_to_rgb(s.png);
        png_set_bgr(s.png);
        passes = png_set_interlace_handling(s.png);
        png_read_update_info(s.png, s.info);
        rowBytes = png_get_rowbytes(s.png, s.info);
      }))
    Fail(state);
  const size_t w = width, h = height;
  if (rowBytes != w * (alpha ? 4 : 3)) throw InvalidGraphic(std::string_view("PNG error: unexpected row layout"));

  std::vector<uint8_t> rgb(w * h * 3);
  std::vector<uint8_t> alphaPlane(alpha ? w * h : 0);
  // Interlaced files with alpha need the whole picture before splitting it;
  // everything else is read row by row, colour straight into place.
  std::vector<uint8_t> packed(alpha ? (passes > 1 ? w * h * 4 : w * 4) : 0);
  std::vector<png_bytep> rows(passes > 1 ? h : 0);
  for (size_t y = 0; y < rows.size(); ++y)
    rows[y] = alpha ? packed.data() + y * w * 4 : rgb.data() + y * w * 3;
  uint8_t* rgbData = rgb.data();
  uint8_t* alphaData = alphaPlane.data();
  uint8_t* packedData = packed.data();
  png_bytep* rowData = rows.data();

  auto split = [](const uint8_t* src, uint8_t* bgr, uint8_t* a, size_t n) {
    for (size_t x = 0; x < n; ++x, src += 4) {
      bgr[3 * x] = src[0];
      bgr[3 * x + 1] = src[1];
      bgr[3 * x + 2] = src[2];
      a[x] = src[3];
    }
  };
  if (!Guarded(state, [&] {
        if (passes > 1) {
          png_read_image(s.png, rowData);
          if (alpha)
            for (size_t y = 0; y < h; ++y) split(packedData + y * w * 4, rgbData + y * w * 3, alphaData + y * w, w);
        } else {
          for (size_t y = 0; y < h; ++y) {
            if (alpha) {
              png_read_row(s.png, packedData, nullptr);
              split(packedData, rgbData + y * w * 3, alphaData + y * w, w);
            } else {
              png_read_row(s.png, rgbData + y * w * 3, nullptr);
            }
          }
        }
      }))
    Fail(state);
  // Chunks after the image data carry no pixels: damage there (a stray byte
  // before IEND, as some metafile writers leave) keeps the picture read.
  Guarded(state, [&] { png_read_end(s.png, nullptr); });

  width_ = static_cast<int>(width);
  height_ = static_cast<int>(height);
  colorType_ = static_cast<uint8_t>(type);
  bitDepth_ = static_cast<uint8_t>(depth);
  rgb_ = std::move(rgb);
  alpha_ = std::move(alphaPlane);
  modified_ = false;
  // Leave the stream just after the file, as a reader of embedded data expects.
  stream.SetPosition(start + static_cast<int64_t>(reader.pos));
}

void PngImage::SaveToStream(rtl::Stream& stream) const {
  if (Empty()) throw InvalidGraphic(std::string_view("PNG error: cannot save an empty picture"));
  std::string out;
  PngState state{};
  WriteStructs s;
  s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
  if (!s.png) throw rtl::OutOfMemory(std::string_view("Out of memory"));
  s.info = png_create_info_struct(s.png);
  if (!s.info) throw rtl::OutOfMemory(std::string_view("Out of memory"));
  png_set_write_fn(s.png, &out, WriteData, FlushData);

  const size_t w = static_cast<size_t>(width_);
  const bool alpha = HasAlpha();
  std::vector<uint8_t> packed(alpha ? w * 4 : 0);
  uint8_t* packedData = packed.data();
  const uint8_t* rgbData = rgb_.data();
  const uint8_t* alphaData = alpha_.data();
  if (!Guarded(state, [&] {
        png_set_IHDR(s.png, s.info, static_cast<png_uint_32>(width_), static_cast<png_uint_32>(height_), 8,
                     alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(s.png, compressionLevel_);
        png_write_info(s.png, s.info);
        png_set_bgr(s.png);
        for (size_t y = 0; y < static_cast<size_t>(height_); ++y) {
          const uint8_t* src = rgbData + y * w * 3;
          if (alpha) {
            const uint8_t* a = alphaData + y * w;
            for (size_t x = 0; x < w; ++x) {
              packedData[4 * x] = src[3 * x];
              packedData[4 * x + 1] = src[3 * x + 1];
              packedData[4 * x + 2] = src[3 * x + 2];
              packedData[4 * x + 3] = a[x];
            }
            png_write_row(s.png, packedData);
          } else {
            png_write_row(s.png, const_cast<png_bytep>(src));
          }
        }
        png_write_end(s.png, nullptr);
      }))
    Fail(state);
  stream.WriteBytes(out);
}

void PngImage::SetSize(int width, int height) {
  if (width < 0 || height < 0) throw InvalidGraphicOperation(std::string_view("Invalid picture size"));
  CheckPictureSize(width, height);
  width_ = width;
  height_ = height;
  rgb_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
  alpha_.clear();
  colorType_ = COLOR_RGB;
  bitDepth_ = 8;
  modified_ = true;
}

void PngImage::CheckRow(int y) const {
  if (y < 0 || y >= height_) throw InvalidGraphicOperation(std::string_view("Scan line index out of range"));
}

uint8_t* PngImage::Scanline(int y) {
  CheckRow(y);
  return rgb_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_) * 3;
}

const uint8_t* PngImage::Scanline(int y) const { return const_cast<PngImage*>(this)->Scanline(y); }

uint8_t* PngImage::AlphaScanline(int y) {
  CheckRow(y);
  if (alpha_.empty()) return nullptr;
  return alpha_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
}

const uint8_t* PngImage::AlphaScanline(int y) const { return const_cast<PngImage*>(this)->AlphaScanline(y); }

void PngImage::CreateAlpha() {
  if (!alpha_.empty()) return;
  alpha_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 255);
  colorType_ = COLOR_RGBALPHA;
  bitDepth_ = 8;
}

void PngImage::RemoveAlpha() {
  if (alpha_.empty()) return;
  alpha_.clear();
  colorType_ = COLOR_RGB;
  bitDepth_ = 8;
}

void PngImage::SetCompressionLevel(int level) { compressionLevel_ = level < 0 ? 0 : level > 9 ? 9 : level; }

void PngImage::Assign(const Graphic& source) {
  if (&source == this) return;
  if (auto* png = dynamic_cast<const PngImage*>(&source)) {
    *this = *png;
    return;
  }
  auto* bitmap = dynamic_cast<const Bitmap*>(&source);
  if (!bitmap) {
    Graphic::Assign(source);
    return;
  }
  const size_t w = static_cast<size_t>(bitmap->Width()), h = static_cast<size_t>(bitmap->Height());
  const graphics::PixelFormat format = bitmap->PixelFormat();
  const bool wide = format == pf32bit || format == pfDevice || format == pfCustom;
  const bool alpha = wide && bitmap->AlphaFormat() != afIgnored;
  const bool premultiplied = bitmap->AlphaFormat() == afPremultiplied;
  std::optional<Bitmap> converted;
  const Bitmap* src = bitmap;
  if (!wide && format != pf24bit) {
    converted.emplace(*bitmap);
    converted->SetPixelFormat(pf24bit);
    src = &*converted;
  }
  std::vector<uint8_t> rgb(w * h * 3);
  std::vector<uint8_t> a(alpha ? w * h : 0);
  for (size_t y = 0; y < h; ++y) {
    const uint8_t* row = src->ScanLine(static_cast<int>(y));
    uint8_t* dst = rgb.data() + y * w * 3;
    if (!wide) {
      std::memcpy(dst, row, w * 3);
      continue;
    }
    for (size_t x = 0; x < w; ++x) {
      const uint8_t* p = row + 4 * x;
      uint8_t b = p[0], g = p[1], r = p[2];
      if (alpha) {
        const uint8_t av = p[3];
        a[y * w + x] = av;
        if (premultiplied && av && av < 255) {
          b = static_cast<uint8_t>(std::min(255, (b * 255 + av / 2) / av));
          g = static_cast<uint8_t>(std::min(255, (g * 255 + av / 2) / av));
          r = static_cast<uint8_t>(std::min(255, (r * 255 + av / 2) / av));
        }
      }
      dst[3 * x] = b;
      dst[3 * x + 1] = g;
      dst[3 * x + 2] = r;
    }
  }
  width_ = static_cast<int>(w);
  height_ = static_cast<int>(h);
  rgb_ = std::move(rgb);
  alpha_ = std::move(a);
  colorType_ = alpha ? COLOR_RGBALPHA : COLOR_RGB;
  bitDepth_ = 8;
  modified_ = true;
}

bool PngImage::AssignTo(Graphic& dest) const {
  auto* bitmap = dynamic_cast<Bitmap*>(&dest);
  if (!bitmap) return false;
  if (Empty()) {
    *bitmap = Bitmap();
    return true;
  }
  const bool alpha = HasAlpha();
  Bitmap result(width_, height_, alpha ? pf32bit : pf24bit);
  const size_t w = static_cast<size_t>(width_);
  for (int y = 0; y < height_; ++y) {
    const uint8_t* src = rgb_.data() + static_cast<size_t>(y) * w * 3;
    uint8_t* dst = result.ScanLine(y);
    if (!alpha) {
      std::memcpy(dst, src, w * 3);
      continue;
    }
    const uint8_t* a = alpha_.data() + static_cast<size_t>(y) * w;
    for (size_t x = 0; x < w; ++x) {
      dst[4 * x] = src[3 * x];
      dst[4 * x + 1] = src[3 * x + 1];
      dst[4 * x + 2] = src[3 * x + 2];
      dst[4 * x + 3] = a[x];
    }
  }
  if (alpha) result.SetAlphaFormat(afDefined);
  result.SetModified(false);
  *bitmap = std::move(result);
  return true;
}

std::unique_ptr<Graphic> PngImage::NewSame() const { return std::make_unique<PngImage>(); }

std::unique_ptr<Graphic> NewPngImage() { return std::make_unique<PngImage>(); }

}  // namespace graphics
