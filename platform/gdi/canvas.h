#pragma once
// The drawing surface the framework code paints on: font, pen and brush as
// plain values, turned into context objects only when a drawing call needs
// them and they changed since the last one, over a borrowed or owned device
// context.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/gdi/gdi.h"
#include "platform/graphics/brush.h"
#include "platform/graphics/font.h"
#include "platform/graphics/pen.h"
#include "platform/rtl/exceptions.h"

namespace graphics {
class Bitmap;
class Graphic;
class Metafile;
}  // namespace graphics

namespace gdi {

// Drawing without a context, or on a surface that cannot draw yet.
class CanvasError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

class Canvas {
 public:
  // dc is borrowed; it may be set later.
  explicit Canvas(HDC dc = nullptr);
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  virtual ~Canvas();

  HDC Handle() const { return dc_; }
  // Takes the canvas's objects out of the previous context first.
  void SetHandle(HDC dc);

  graphics::Font& Font() { return font_; }
  graphics::Pen& Pen() { return pen_; }
  graphics::Brush& Brush() { return brush_; }
  void SetFont(const graphics::Font& font) { font_ = font; }
  void SetPen(const graphics::Pen& pen) { pen_ = pen; }
  void SetBrush(const graphics::Brush& brush) { brush_ = brush; }
  uint32_t CopyMode() const { return copyMode_; }
  void SetCopyMode(uint32_t rop) { copyMode_ = rop; }
  Point PenPos() const;
  void SetPenPos(const Point& p) { MoveTo(p.x, p.y); }

  void TextOut(int x, int y, std::u16string_view text);
  // Text clipped to rect; the rect is filled first unless the brush is clear.
  void TextRect(const Rect& rect, int x, int y, std::u16string_view text);
  int TextWidth(std::u16string_view text);
  int TextHeight(std::u16string_view text);
  // Width of the text, height of the font's cell (tmHeight).
  Size TextExtent(std::u16string_view text);

  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Rectangle(int left, int top, int right, int bottom);
  void Rectangle(const Rect& r) { Rectangle(r.left, r.top, r.right, r.bottom); }
  void Ellipse(int left, int top, int right, int bottom);
  void Ellipse(const Rect& r) { Ellipse(r.left, r.top, r.right, r.bottom); }
  void RoundRect(int left, int top, int right, int bottom, int width, int height);
  void Polygon(const Point* points, int count);
  void Polyline(const Point* points, int count);
  void PolyBezier(const Point* points, int count);
  void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  void Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  void FillRect(const Rect& r);
  // A one-unit border inside r, painted with the brush.
  void FrameRect(const Rect& r);
  // CLR_INVALID where the context has no pixels to read.
  graphics::Color Pixel(int x, int y);
  void SetPixel(int x, int y, graphics::Color color);
  // Copies source's rectangle with CopyMode.
  void CopyRect(const Rect& dest, Canvas& source, const Rect& sourceRect);

  // Pictures at their own size or stretched into a rectangle: bitmaps by
  // StretchBlt with CopyMode (transparent ones by the XOR, AND, XOR blits;
  // ones with alpha by AlphaBlend), metafiles by playing them, other
  // pictures through their bitmap.
  void Draw(int x, int y, const graphics::Graphic& graphic);
  void StretchDraw(const Rect& rect, const graphics::Graphic& graphic);

  // The context with the canvas's font, pen and brush selected, for callers
  // that make context calls of their own.
  HDC ObjectsHandle() {
    RequireFont();
    RequirePen();
    RequireBrush();
    return dc_;
  }
  // The same with only the font selected (measuring leaves the other objects alone).
  HDC FontHandle() {
    RequireFont();
    return dc_;
  }

  // Serialises drawing from several threads.
  void Lock();
  void Unlock();
  bool TryLock();
  int LockCount() const { return lockCount_; }

 protected:
  void RequireHandle() const;
  void RequireFont();
  void RequirePen();
  void RequireBrush();
  // Stock objects back in, the canvas's own objects freed.
  void ReleaseObjects();

 private:
  void DrawBitmap(const Rect& rect, const graphics::Bitmap& bitmap, bool transparent);

  HDC dc_ = nullptr;
  graphics::Font font_;
  graphics::Pen pen_;
  graphics::Brush brush_;
  uint32_t copyMode_ = SRCCOPY;
  // What the selected objects were made from; null handles: none selected.
  graphics::Font madeFont_;
  graphics::Pen madePen_;
  graphics::Brush madeBrush_;
  HFONT fontHandle_ = nullptr;
  HPEN penHandle_ = nullptr;
  HBRUSH brushHandle_ = nullptr;
  std::recursive_mutex lock_;
  int lockCount_ = 0;
};

// Records into a metafile: the frame is the metafile's MMWidth x MMHeight
// (the drawing's bounds when that is empty), on the reference device ref
// (null: the reference screen). The metafile receives the recording when
// the canvas is freed or Finish is called.
class MetafileCanvas : public Canvas {
 public:
  explicit MetafileCanvas(graphics::Metafile& metafile, HDC ref = nullptr);
  ~MetafileCanvas() override;
  void Finish();

 private:
  graphics::Metafile& metafile_;
};

// A canvas on a memory context holding a 32-bit copy of the bitmap's pixels;
// they go back into the bitmap, in its pixel format, when the canvas is
// freed. CanvasError for an empty or oversized bitmap.
std::unique_ptr<Canvas> BitmapCanvas(graphics::Bitmap& bitmap);

// A context bitmap with the picture's pixels: a complete BITMAPINFO (colour
// table for indexed formats, bit-field masks for 5-6-5 pixels, honest
// biSizeImage) and bottom-up rows. Null for an empty bitmap.
HBITMAP CreateBitmapFromGraphic(const graphics::Bitmap& bitmap);

}  // namespace gdi
