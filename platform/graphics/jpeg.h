#pragma once
// JPEG pictures. The file bytes are kept as loaded, so saving an unchanged
// picture writes them back untouched; the pixels are decoded on first use
// with the current scale, pixel format, grayscale and smoothing settings.
// A picture assigned from a bitmap is compressed when it is saved (or on
// Compress()) at CompressionQuality.
#include <memory>
#include <string>

#include "platform/graphics/graphic.h"

namespace graphics {

class Bitmap;

enum JPEGPixelFormat { jf24Bit, jf8Bit };
enum JPEGScale { jsFullSize, jsHalf, jsQuarter, jsEighth };

class JpegImage : public Graphic {
 public:
  JpegImage();
  JpegImage(const JpegImage& other);
  JpegImage& operator=(const JpegImage& other);
  JpegImage(JpegImage&&) noexcept = default;
  JpegImage& operator=(JpegImage&&) noexcept = default;
  ~JpegImage() override;

  // The size of the decoded picture: the file's size divided by the scale,
  // rounded up. The file's resolution fields play no part.
  int Width() const override;
  int Height() const override;
  bool Empty() const override;
  // JPEG pictures are never transparent.
  bool Transparent() const override { return false; }
  void SetTransparent(bool) override {}

  // Reads the rest of the stream and checks the header (InvalidGraphic for
  // data that is not a JPEG); damage further on shows when decoding.
  void LoadFromStream(rtl::Stream& stream) override;
  void SaveToStream(rtl::Stream& stream) const override;
  // Takes a JpegImage or a Bitmap; other classes through their AssignTo.
  void Assign(const Graphic& source) override;
  // Fills a Bitmap with the decoded picture.
  bool AssignTo(Graphic& dest) const override;
  std::u16string ClassName() const override { return u"TJPEGImage"; }
  std::unique_ptr<Graphic> NewSame() const override;

  // 1..100 (values outside are clamped); 90 by default.
  int CompressionQuality() const { return quality_; }
  void SetCompressionQuality(int quality);

  // Decoding settings; changing one drops the decoded pixels.
  JPEGPixelFormat PixelFormat() const { return pixelFormat_; }
  void SetPixelFormat(JPEGPixelFormat format);
  JPEGScale Scale() const { return scale_; }
  void SetScale(JPEGScale scale);
  // Set after loading when the file has one component. Setting it decodes
  // (and compresses) in gray.
  bool Grayscale() const { return grayscale_; }
  void SetGrayscale(bool value);
  // Block smoothing of progressive files while decoding.
  bool Smoothing() const { return smoothing_; }
  void SetSmoothing(bool value);

  // The decoded picture: pf24bit (colour, jf24Bit), pf8bit with a gray ramp
  // (grayscale) or pf8bit with an optimised palette (jf8Bit). Decodes on the
  // first call; raises InvalidGraphic for damaged or truncated data.
  const graphics::Bitmap& Bitmap() const;
  // The decoded picture handed over rather than copied; the next Bitmap()
  // decodes again.
  graphics::Bitmap TakeBitmap();
  // Compresses the current pixels again with the current settings.
  void Compress();
  // The JPEG file bytes (compressing first when only pixels are held).
  const std::string& Data() const;
  // The orientation a camera noted in the file's EXIF block, 1 to 8 as
  // EXIF numbers them (1: the rows are stored upright); 1 when the file
  // notes none or a value out of range.
  int ExifOrientation() const;

 private:
  void ReadHeader();
  void EnsureData() const;
  void DropDecoded();

  mutable std::string data_;
  mutable std::unique_ptr<graphics::Bitmap> bitmap_;
  int fileWidth_ = 0;  // size from the file header, unscaled
  int fileHeight_ = 0;
  int quality_ = 90;
  JPEGPixelFormat pixelFormat_ = jf24Bit;
  JPEGScale scale_ = jsFullSize;
  bool grayscale_ = false;
  bool smoothing_ = false;
};

// Encodes a bitmap of any pixel format as a baseline JPEG file. Colour is
// stored with half-resolution chroma (4:2:0) unless fullChroma asks for
// every sample (4:4:4). The same bitmap and settings always give the same
// bytes, and the call touches nothing else, so it may run on any thread.
std::string EncodeJpeg(const Bitmap& bitmap, int quality, bool grayscale, bool fullChroma = false);

// The pixels of bitmap as they are seen with the EXIF orientation applied
// (5 to 8 swap width and height), in pf24bit; 1 and values out of range
// give an unturned copy.
graphics::Bitmap Oriented(const graphics::Bitmap& bitmap, int exifOrientation);

// Reads all of the JPEG data, its entropy-coded blocks included, as
// decoding would, but makes next to no pixels: raises InvalidGraphic where
// decoding would (damaged or truncated data, a picture too large).
void CheckJpegData(const std::string& data);

}  // namespace graphics
