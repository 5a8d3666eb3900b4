#pragma once
// A picture of any raster format the platform decodes, recognised by its
// first bytes: BMP, JPEG, PNG, GIF, icon, cursor and TIFF (first frame, either
// byte order). Only the first frame of a multi-frame file is decoded.
// Saving writes the loaded file back unchanged; pixels assigned from a
// bitmap are encoded in the format ImageFormat names (BMP for the formats
// without an encoder here).
#include <memory>
#include <string>

#include "platform/graphics/graphic.h"

namespace graphics {

class Bitmap;

enum WICImageFormat { wifBmp, wifPng, wifJpeg, wifGif, wifTiff, wifWMPhoto, wifOther };

class WicImage : public Graphic {
 public:
  WicImage();
  WicImage(const WicImage& other);
  WicImage& operator=(const WicImage& other);
  ~WicImage() override;

  int Width() const override;
  int Height() const override;
  bool Empty() const override;
  // True when the decoded picture carries alpha or a transparent colour.
  bool Transparent() const override;

  // Raises InvalidGraphic for unknown, damaged or truncated data.
  void LoadFromStream(rtl::Stream& stream) override;
  void SaveToStream(rtl::Stream& stream) const override;
  // Takes a WicImage, a Bitmap, or any class that can fill a Bitmap.
  void Assign(const Graphic& source) override;
  bool AssignTo(Graphic& dest) const override;
  std::u16string ClassName() const override { return u"TWICImage"; }
  std::unique_ptr<Graphic> NewSame() const override;

  // The container format of the loaded file (icons and cursors: wifOther).
  WICImageFormat ImageFormat() const { return format_; }
  // The format used when pixels assigned from a bitmap are saved.
  void SetImageFormat(WICImageFormat format);

  // The decoded picture: the BMP reader's own format for BMP files, pf24bit
  // for JPEG, pf32bit B, G, R, A otherwise (AlphaFormat afDefined, or
  // afPremultiplied for TIFF files with associated alpha).
  const graphics::Bitmap& Bitmap() const { return *bitmap_; }

 private:
  std::string data_;
  std::unique_ptr<graphics::Bitmap> bitmap_;
  WICImageFormat format_ = wifBmp;
};

// The container format told by the first bytes; wifOther when unknown
// (icons and cursors are wifOther too).
WICImageFormat DetectImageFormat(const std::string& data);

// Decodes one frame (0 = the first) of a TIFF file (either byte order) to
// pf32bit B, G, R, A; frameCount (may be null) gets the number of frames.
// Raises InvalidGraphic for damaged data and for a frame beyond the count.
void DecodeTiff(const std::string& data, Bitmap& out, int frame = 0, int* frameCount = nullptr);

}  // namespace graphics
