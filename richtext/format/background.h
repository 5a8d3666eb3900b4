// The background of a document or an item: a colour with an opacity and an
// optional picture placed in one of nine ways; scaled copies of pictures
// made by a separable cubic resampler; pictures of embedded controls.
#pragma once

#include <memory>
#include <vector>

#include "platform/gdi/canvas.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphic.h"
#include "richtext/import/shared_funcs.h"

namespace richtext {

class TRVGraphicInterface;
class TCustomRVData;

enum TBackgroundStyle : uint8_t {
  bsNoBitmap, bsStretched, bsTiled, bsTiledAndScrolled, bsCentered, bsTopLeft, bsTopRight, bsBottomLeft,
  bsBottomRight
};
enum TRVItemBackgroundStyle { rvbsColor, rvbsStretched, rvbsTiled, rvbsCentered };
enum TRVPaletteAction { rvpaDoNothing, rvpaAssignPalette, rvpaCreateCopies, rvpaCreateCopiesEx };

// What a printed page has behind a rectangle: the page data answers it
// (pagination builds the real one). This base draws on an opaque white page.
class TRVPrintedBackSource {
 public:
  virtual ~TRVPrintedBackSource() = default;
  // Whether the page canvas may blend transparently.
  virtual bool AllowTransparentDrawing() { return false; }
  // Fills Bmp with what lies behind the rectangle of Bmp's size whose
  // top-left corner is (Left, Top) in device pixels on page PageNo.
  virtual void DrawBackToBitmap(int Left, int Top, int PageNo, int ItemBackgroundLayer,
                                const TRVScreenAndDevice& SaD, graphics::Bitmap& Bmp);
};

class TRVBackground {
 public:
  explicit TRVBackground(bool CreateBitmap = false);
  ~TRVBackground();
  TRVBackground(const TRVBackground&) = delete;
  TRVBackground& operator=(const TRVBackground&) = delete;

  TBackgroundStyle Style = bsNoBitmap;

  const graphics::Graphic* Bitmap() const { return image_; }
  const graphics::Graphic* Thumbnail() const { return imageCopy_.get(); }
  bool HasThumbnail() const { return hasThumbnail_; }
  TRVItemBackgroundStyle ItemBackStyle() const;
  void SetItemBackStyle(TRVItemBackgroundStyle Value);

  // Canvas coordinates: Rect is the part drawn of an area Width x Height
  // whose top-left corner lies at (Left, Top) of Rect's coordinates; with
  // Clipping drawing is cut to Rect, else it may spill over.
  void Draw(gdi::Canvas& Canvas, gdi::Rect Rect, int HOffs, int VOffs, int Left, int Top, int Width, int Height,
            TColor Color, int Opacity, bool Clipping, bool PrintSimulation, TRVGraphicInterface& GI,
            TCustomRVData* RVData, void* BackgroundOwner, bool AllowThumbnails);
  void Print(gdi::Canvas& Canvas, gdi::Rect ARect, const gdi::Rect& AFullRect, const TRVScreenAndDevice& sad,
             TColor Color, int Opacity, bool Preview, TRVPrintedBackSource* PrintingRVData, int ItemBackgroundLayer,
             TRVGraphicInterface& GI, int PageNo);
  void UpdateThumbnail(TCustomRVData* RVData, void* BackgroundOwner, int Width, int Height);
  void FreeThumbnail();
  // Palettes do nothing on a 32-bit display: the copy is only dropped.
  void UpdatePaletted(TRVPaletteAction PaletteAction);
  // Copy: the background keeps a copy; else it takes ownership of AImage.
  void AssignImage(const graphics::Graphic* AImage, TCustomRVData* ARVData, bool Copy, void* BackgroundOwner);
  void AssignImage(std::unique_ptr<graphics::Graphic> AImage, TCustomRVData* ARVData, void* BackgroundOwner);

  bool ScrollRequiresFullRedraw() const { return !EmptyImage() && Style != bsNoBitmap && Style != bsTiledAndScrolled; }
  bool Empty() const { return Style == bsNoBitmap && EmptyImage(); }
  bool EmptyImage() const { return !image_ || image_->Empty(); }
  bool Visible() const { return Style != bsNoBitmap && !EmptyImage(); }
  bool IsSemitransparent() const {
    return (!EmptyImage() && image_->Transparent()) || (Style >= bsCentered && Style <= bsBottomRight);
  }
  void FreeImage();

 private:
  // Placements of the picture for the area: tiles or one position.
  template <class Fn>
  void ForEachPlace(const gdi::Rect& R, int w, int h, int HOffs, int VOffs, int Width, int Height, Fn fn) const;
  graphics::Graphic* image_ = nullptr;
  std::unique_ptr<graphics::Graphic> ownedImage_;
  std::unique_ptr<graphics::Graphic> imageCopy_;
  bool hasThumbnail_ = false;
  TCustomRVData* cacheData_ = nullptr;
};

class TRVThumbnailMaker {
 public:
  int MaxThumbnailSize = 3000;
  // Pictures of these classes (by class name) get thumbnails.
  void AllowThumbnailsFor(const std::u16string& ClassName);
  void DisallowThumbnailsFor(const std::u16string& ClassName);
  bool IsAllowedFor(const graphics::Graphic& Gr) const;
  void AdjustThumbnailSize(int& Width, int& Height) const;
  // A 24-bit copy of Gr resampled to Width x Height; null when none is
  // useful or possible.
  std::unique_ptr<graphics::Bitmap> MakeThumbnail(const graphics::Graphic& Gr, int Width, int Height) const;

 private:
  std::vector<std::u16string> classes_{u"TBitmap", u"TJPEGImage", u"TWICImage"};
};

TRVThumbnailMaker& ThumbnailMaker();

// Resamples 24-bit Src into 24-bit Dst (its size set by the caller) with a
// cubic filter of the given support.
void ResampleBitmap(const graphics::Bitmap& Src, graphics::Bitmap& Dst, double Radius);

// A control embedded in a document, as far as printing its picture needs.
class TRVEmbeddedControl {
 public:
  virtual ~TRVEmbeddedControl() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Paints the control with its top-left corner at (X, Y).
  virtual void PaintTo(gdi::Canvas& Canvas, int X, int Y) = 0;
};

// The control's picture, on Color unless it is clNone.
std::unique_ptr<graphics::Bitmap> MakeControlImage(TRVEmbeddedControl& Control, TColor Color,
                                                   TRVGraphicInterface& GI);

}  // namespace richtext
