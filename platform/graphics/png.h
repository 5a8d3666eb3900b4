#pragma once
// PNG pictures. Every colour type and bit depth is decoded to 8-bit B, G, R
// rows plus, when the file has an alpha channel or a tRNS chunk, a separate
// plane of alpha bytes (255 = opaque). Saving writes 8-bit RGB or RGBA.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/graphic.h"

namespace graphics {

class Bitmap;

// The colour types of the PNG header.
enum : uint8_t {
  COLOR_GRAYSCALE = 0,
  COLOR_RGB = 2,
  COLOR_PALETTE = 3,
  COLOR_GRAYSCALEALPHA = 4,
  COLOR_RGBALPHA = 6,
};

class PngImage : public Graphic {
 public:
  PngImage();
  ~PngImage() override;
  PngImage(const PngImage&);
  PngImage& operator=(const PngImage&);

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  bool Empty() const override { return width_ == 0 || height_ == 0; }
  // True when the picture has alpha.
  bool Transparent() const override { return !alpha_.empty(); }

  // Reads one PNG file from the stream's position; raises InvalidGraphic for
  // damaged or truncated data.
  void LoadFromStream(rtl::Stream& stream) override;
  void SaveToStream(rtl::Stream& stream) const override;
  // Takes a PngImage or a Bitmap (the fourth byte of a pf32bit bitmap
  // becomes alpha only when its AlphaFormat says it is alpha).
  void Assign(const Graphic& source) override;
  // Fills a Bitmap: pf32bit with straight alpha (AlphaFormat afDefined) when
  // the picture has alpha, pf24bit otherwise.
  bool AssignTo(Graphic& dest) const override;
  std::u16string ClassName() const override { return u"TPngImage"; }
  std::unique_ptr<Graphic> NewSame() const override;

  // The header as the file had it (colour type and bit depth); a picture
  // made here reports COLOR_RGB or COLOR_RGBALPHA with depth 8.
  uint8_t ColorType() const { return colorType_; }
  uint8_t BitDepth() const { return bitDepth_; }

  // A new opaque black picture without alpha.
  void SetSize(int width, int height);

  // Row y (0 = top): width x 3 bytes B, G, R. Raises InvalidGraphicOperation
  // for a bad y.
  uint8_t* Scanline(int y);
  const uint8_t* Scanline(int y) const;
  // Row y of the alpha plane (width bytes), nullptr when there is no alpha.
  uint8_t* AlphaScanline(int y);
  const uint8_t* AlphaScanline(int y) const;
  bool HasAlpha() const { return !alpha_.empty(); }
  // Adds a fully opaque alpha plane (nothing when there is one).
  void CreateAlpha();
  void RemoveAlpha();

  // zlib level 0..9 for saving; 6 by default.
  int CompressionLevel() const { return compressionLevel_; }
  void SetCompressionLevel(int level);

 private:
  void CheckRow(int y) const;

  int width_ = 0;
  int height_ = 0;
  uint8_t colorType_ = COLOR_RGB;
  uint8_t bitDepth_ = 8;
  int compressionLevel_ = 6;
  std::vector<uint8_t> rgb_;    // width x 3 bytes per row, no padding
  std::vector<uint8_t> alpha_;  // width bytes per row, or empty
};

}  // namespace graphics
