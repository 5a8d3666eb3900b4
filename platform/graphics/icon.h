#pragma once
// Icons and cursors (.ico and .cur files). A plain load shows the first image
// of the file, which may be a device-independent bitmap with its AND mask or
// an embedded PNG. Saving writes the loaded file back unchanged.
#include <memory>
#include <string>

#include "platform/graphics/graphic.h"

namespace graphics {

class Bitmap;

class Icon : public Graphic {
 public:
  Icon();
  Icon(const Icon& other);
  Icon& operator=(const Icon& other);
  ~Icon() override;

  int Width() const override;
  int Height() const override;
  bool Empty() const override;
  // Icons are always drawn through their mask.
  bool Transparent() const override { return true; }
  void SetTransparent(bool) override {}

  // Raises InvalidGraphic for damaged or truncated data.
  void LoadFromStream(rtl::Stream& stream) override;
  void SaveToStream(rtl::Stream& stream) const override;
  void Assign(const Graphic& source) override;
  // Fills a Bitmap: pf32bit, straight alpha (afDefined); icons without an
  // alpha channel get their alpha from the mask.
  bool AssignTo(Graphic& dest) const override;
  std::u16string ClassName() const override { return u"TIcon"; }
  std::unique_ptr<Graphic> NewSame() const override;

  // An icon has a handle once it holds an image.
  bool HandleAllocated() const { return !Empty(); }
  // True for a cursor file; the hot spot comes from its directory entry.
  bool IsCursor() const { return cursor_; }
  int HotSpotX() const { return hotX_; }
  int HotSpotY() const { return hotY_; }

  // The colour image: pf32bit B, G, R, A. The fourth byte is the alpha of
  // 32-bit and PNG images and 0 for images of fewer bits.
  const graphics::Bitmap& ColorBitmap() const { return *color_; }
  // The AND mask: pf1bit, black (0) opaque, white (1) transparent.
  const graphics::Bitmap& MaskBitmap() const { return *mask_; }

 private:
  std::string data_;
  std::unique_ptr<graphics::Bitmap> color_;
  std::unique_ptr<graphics::Bitmap> mask_;
  bool cursor_ = false;
  int hotX_ = 0;
  int hotY_ = 0;
};

}  // namespace graphics
