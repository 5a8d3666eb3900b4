#pragma once
// JPEG 2000 pictures through OpenJPEG: a JP2 file or a raw codestream read
// into a bitmap (8-bit grey, 24-bit or 32-bit), and a bitmap written as a
// JP2 file.
#include <cstdint>

#include "platform/graphics/bitmap.h"

namespace graphics {

// Damaged, unknown or unwritable JPEG 2000 data; the library's own
// messages are not shown.
class EJpeg2000Error : public InvalidGraphic {
 public:
  using InvalidGraphic::InvalidGraphic;
};

class TgtJPXBitmap : public Bitmap {
 public:
  // From the stream's position: a JP2 signature box or a codestream start;
  // PNG data is left alone (the bitmap stays as it was). Anything else
  // raises EJpeg2000Error "Unknown JPEG 2000 file type", a failed decoding
  // "JPEG 2000 image decoding failed", and an image larger than
  // kMaxPixelCount InvalidGraphic before any pixel is decoded. Afterwards the
  // stream stands after the bytes the library read.
  void LoadFromStream(rtl::Stream& stream) override;
  // Writes the pixels as a JP2 file (3 or 4 components of 8 bits, in R G B
  // (A) order).
  void SaveToStream(rtl::Stream& stream) const override;
  std::u16string ClassName() const override { return u"TgtJPXBitmap"; }
  std::unique_ptr<Graphic> NewSame() const override { return std::make_unique<TgtJPXBitmap>(); }

  bool Lossless() const { return FLossless; }
  void SetLossless(bool value) { FLossless = value; }
  uint8_t Quality() const { return FQuality; }
  void SetQuality(uint8_t value) { FQuality = value; }

 private:
  bool FLossless = false;
  uint8_t FQuality = 80;
};

}  // namespace graphics
