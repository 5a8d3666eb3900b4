#pragma once
// GIF pictures: the first frame, placed on the logical screen, as an 8-bit
// bitmap with the file's colour table. Saving writes the loaded file back
// unchanged, or encodes the pixels of an assigned bitmap (reduced to at most
// 256 colours) as a single-frame GIF.
#include <memory>
#include <string>

#include "platform/graphics/graphic.h"

namespace graphics {

class Bitmap;

class GifImage : public Graphic {
 public:
  GifImage();
  GifImage(const GifImage& other);
  GifImage& operator=(const GifImage& other);
  ~GifImage() override;

  int Width() const override;
  int Height() const override;
  bool Empty() const override;
  // True when the frame has a transparent colour index.
  bool Transparent() const override { return transparentIndex_ >= 0; }

  // Raises InvalidGraphic for damaged or truncated data.
  void LoadFromStream(rtl::Stream& stream) override;
  void SaveToStream(rtl::Stream& stream) const override;
  // Takes a GifImage or a Bitmap of any pixel format.
  void Assign(const Graphic& source) override;
  // Fills a Bitmap with the 8-bit picture; a transparent index makes it
  // transparent with that palette colour.
  bool AssignTo(Graphic& dest) const override;
  std::u16string ClassName() const override { return u"TGIFImage"; }
  std::unique_ptr<Graphic> NewSame() const override;

  // The pixels: pf8bit, palette of the frame (at most 256 entries).
  const graphics::Bitmap& Bitmap() const;
  // Palette index of the transparent colour, or -1.
  int TransparentIndex() const { return transparentIndex_; }

 private:
  std::string data_;  // the loaded file, written back while unchanged
  std::unique_ptr<graphics::Bitmap> bitmap_;
  int transparentIndex_ = -1;
};

// Encodes an 8-bit (or smaller) indexed bitmap as a single-frame GIF. Bitmaps
// of other formats are first reduced to at most 256 colours: exactly when
// they hold that few, otherwise by a median cut.
std::string EncodeGif(const Bitmap& bitmap, int transparentIndex = -1);

}  // namespace graphics
