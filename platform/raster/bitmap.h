#pragma once
// Raster images: pixels in one of five formats, loaded from a stream, a file
// or a graphics::Bitmap, saved by MIME type, with the frames of a TIFF file
// along the page dimension. The pixels live in a cairo image surface
// (premultiplied ARGB32, or RGB24 for the formats without alpha), which
// Graphics draws on directly; the straight values of the formats are made
// at the edges (LockBits, GetPixel, saving, conversion).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/raster/types.h"

typedef struct _cairo_surface cairo_surface_t;

namespace graphics {
class Bitmap;
}
namespace rtl {
class Stream;
}

namespace raster {

class TiffWriter;

// The platform's format numbers.
enum PixelFormat : int32_t {
  PixelFormat1bppIndexed = 0x00030101,
  PixelFormat8bppIndexed = 0x00030803,
  PixelFormat24bppRGB = 0x00021808,
  PixelFormat32bppRGB = 0x00022009,
  PixelFormat32bppARGB = 0x0026200A,
};
int GetPixelFormatSize(PixelFormat format);  // bits per pixel, 0 for an unknown format

enum ImageLockMode : uint32_t { ImageLockModeRead = 1, ImageLockModeWrite = 2 };

// Rows of a locked area in the requested format: 1 bit (high bit first) or
// 8-bit palette indices, B G R, B G R x, or straight B G R A.
struct BitmapData {
  uint32_t Width = 0, Height = 0;
  int32_t Stride = 0;
  raster::PixelFormat PixelFormat = PixelFormat32bppARGB;
  void* Scan0 = nullptr;
};

enum class RotateFlipType {
  RotateNoneFlipNone = 0, Rotate90FlipNone = 1, Rotate180FlipNone = 2, Rotate270FlipNone = 3,
  RotateNoneFlipX = 4, Rotate90FlipX = 5, Rotate180FlipX = 6, Rotate270FlipX = 7,
};

enum class FrameDimension { Page, Time, Resolution };

// Encoder parameters: the save flag the multi-frame TIFF calls take.
enum class EncoderValue : int32_t { MultiFrame = 18, LastFrame = 19, Flush = 20, FrameDimensionPage = 23 };
struct EncoderParameters {
  std::vector<EncoderValue> saveFlags;
};

class Bitmap {
 public:
  // A transparent black (or, without alpha, black) bitmap. InvalidParameter
  // for a size below 1 or an unknown format; OutOfMemory beyond the pixel cap.
  Bitmap(int width, int height, PixelFormat format = PixelFormat32bppARGB);
  // Pixels the caller keeps (scan0, rows stride bytes apart), drawn on and
  // read in place; they must outlive the bitmap. Only PixelFormat32bppRGB
  // (B, G, R and an unused byte); InvalidParameter for other formats, a size
  // below 1, a null scan0 or a stride below width x 4 or not a multiple of 4.
  Bitmap(int width, int height, int stride, PixelFormat format, uint8_t* scan0);
  // The picture in a stream, read from position 0 (BMP, PNG, JPEG, GIF, TIFF,
  // icon). InvalidParameter for undecodable or truncated data.
  explicit Bitmap(rtl::Stream& stream);
  // FileNotFound when the file does not exist.
  explicit Bitmap(const std::u16string& fileName);
  // 1-bit and 8-bit (and 4-bit) bitmaps become indexed, 15 to 24-bit ones
  // 24bppRGB, 32-bit ones 32bppARGB when their alpha is defined and 32bppRGB
  // otherwise.
  explicit Bitmap(const graphics::Bitmap& source);
  Bitmap(const Bitmap& other);
  Bitmap& operator=(const Bitmap&) = delete;
  ~Bitmap();

  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  PixelFormat GetPixelFormat() const { return format_; }
  float GetHorizontalResolution() const { return dpiX_; }
  float GetVerticalResolution() const { return dpiY_; }
  // Dots per inch; InvalidParameter for values not above 0.
  void SetResolution(float dpiX, float dpiY);
  // Colours of the indexed formats (empty for the others).
  const std::vector<Color>& GetPalette() const { return palette_; }
  void SetPalette(std::vector<Color> palette);

  // Straight ARGB. InvalidParameter outside the bitmap; SetPixel on an
  // indexed bitmap too (it has no way to hold a new colour).
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color color);

  // A copy of the area in the format asked for; with ImageLockModeWrite
  // UnlockBits takes the rows back. One lock at a time (WrongState).
  void LockBits(const Rect& rect, uint32_t flags, PixelFormat format, BitmapData& data);
  void UnlockBits(BitmapData& data);

  void RotateFlip(RotateFlipType type);

  // Frames along the page dimension (TIFF pages; 1 for other pictures).
  int GetFrameCount(FrameDimension dimension) const;
  // Decodes that frame; InvalidParameter beyond the count.
  void SelectActiveFrame(FrameDimension dimension, int index);

  // The pixels as a graphics::Bitmap (pf1bit/pf8bit with the palette,
  // pf24bit, or pf32bit straight B G R A, afDefined for 32bppARGB).
  graphics::Bitmap ToGraphicsBitmap() const;

  // "image/bmp", "image/png", "image/jpeg" or "image/tiff"; others give
  // InvalidParameter. For TIFF, params with MultiFrame begin a multi-frame
  // file that SaveAdd extends and closes; the stream must stay alive until
  // the Flush.
  void Save(rtl::Stream& stream, std::string_view mimeType, const EncoderParameters* params = nullptr);
  void Save(const std::u16string& fileName, std::string_view mimeType, const EncoderParameters* params = nullptr);
  // Flush (or LastFrame) closes the multi-frame file; WrongState without one.
  void SaveAdd(const EncoderParameters& params);
  // FrameDimensionPage appends the image as the next frame.
  void SaveAdd(const Bitmap& image, const EncoderParameters& params);

  // internal: the surface Graphics draws on.
  cairo_surface_t* Surface() const { return surface_; }
  // internal: a 32bppARGB bitmap of an ARGB32 image surface, which it takes
  // over (pixels kept elsewhere stay alive through the surface's user data);
  // InvalidParameter, the surface destroyed, for any other surface.
  explicit Bitmap(cairo_surface_t* surface);
  bool IsIndexed() const { return format_ == PixelFormat1bppIndexed || format_ == PixelFormat8bppIndexed; }

 private:
  void Allocate(int width, int height, PixelFormat format);
  void Load(std::string data, int frame);
  void Assign(const graphics::Bitmap& source);

  int width_ = 0, height_ = 0;
  PixelFormat format_ = PixelFormat32bppARGB;
  cairo_surface_t* surface_ = nullptr;
  std::vector<Color> palette_;
  float dpiX_ = 96, dpiY_ = 96;
  std::string source_;  // the file's bytes, for selecting its other frames
  int frameCount_ = 1;
  int frame_ = 0;
  struct Lock;
  std::unique_ptr<Lock> lock_;
  std::unique_ptr<TiffWriter> multiFrame_;
};

}  // namespace raster
