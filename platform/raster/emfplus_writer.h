#pragma once
// internal: the EMF+ records a recording Graphics writes, gathered and put
// into the metafile as EMR_GDICOMMENT records that begin "EMF+".
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/raster/graphics.h"
#include "platform/rtl/fast_hash.h"

namespace gdi {
class DC;
}

namespace raster {

// An object's bytes as its records carry them: the head, then for a raw
// image the bitmap's pixels, read off only as the records are written: as
// they are when the head says premultiplied ARGB, else as straight ARGB.
struct ObjectBytes {
  std::string head;
  const Bitmap* image = nullptr;
  bool premultiplied = false;
  uint64_t Size() const;
  // Bytes [from, from + count) of the object.
  void CopyTo(char* to, uint64_t from, size_t count) const;
};

class EmfPlusWriter {
 public:
  // Writes the EMF+ header at once; dual says the GDI records draw the
  // same page. A file without them is read back by our own player (a page
  // played onto a canvas): its images go as raw pixels, up to 48 MB of
  // them, sparing a PNG round trip; a dual file keeps them as PNG.
  EmfPlusWriter(gdi::DC* dc, bool dual, float dpiX, float dpiY);

  void FillPath(const Brush& brush, const Path& path);
  void DrawPath(const Pen& pen, const Path& path);
  void FillRects(const Brush& brush, const RectF& rect);
  void Clear(Color color);
  // The image as raw pixels or a PNG file; the points are its destination's upper left,
  // upper right and lower left corners. handed, when set, is the image
  // itself, left unchanged by its owner from now on (the open shelf may
  // keep it).
  void DrawImage(const Bitmap& image, const PointF (&points)[3], const RectF& source,
                 const ImageAttributes* attributes, const std::shared_ptr<const Bitmap>& handed = nullptr);
  // An EMF (type 3, 4 or 5 as its header says) as a metafile image whose
  // frame, source pixels wide and high, goes onto the points.
  void DrawMetafile(std::string_view emf, uint32_t type, const PointF (&points)[3], const RectF& source);
  void SetWorldTransform(const Matrix& m);
  void ResetWorldTransform();
  void MultiplyWorldTransform(const Matrix& m, MatrixOrder order);
  void Save(uint32_t index);
  void Restore(uint32_t index);
  void SetClipRect(const RectF& rect, CombineMode mode);
  void SetClipPath(const Path& path, CombineMode mode);
  void ResetClip();
  void OffsetClip(float dx, float dy);
  void SetAntiAliasMode(SmoothingMode mode);
  void SetInterpolationMode(InterpolationMode mode);
  void SetPixelOffsetMode(PixelOffsetMode mode);
  void SetTextRenderingHint(TextRenderingHint hint);
  void SetTextContrast(unsigned contrast);
  void SetPageTransform(Unit unit, float scale);
  // The GDI records that follow (until the next EMF+ record) draw as they
  // are: a picture without EMF+ records drawn into this one.
  void GetDC();
  // Pending records reach the metafile (before GDI records are written).
  void Flush();
  // EndOfFile, flushed.
  void Finish();

 private:
  void Record(uint16_t type, uint16_t flags, std::string_view data = {});
  // A record written in place: Begin puts its type and flags at the end of
  // the pending records (its offset returned), its fields follow, and End
  // pads it and sets its sizes.
  size_t Begin(uint16_t type, uint16_t flags);
  void End(size_t at);
  // The object's id (0-63): the entry holding the same object, or the one
  // used least recently, the object written there (split over several
  // records when large).
  uint8_t Object(uint8_t type, std::string data);
  // The same for a path, compared with the entries and written without
  // gathering its bytes first.
  uint8_t PathId(const Path& path);
  // The same for an object known by its key, made only when no entry holds it.
  uint8_t KeyedObject(uint8_t type, const rtl::FastDigest& key, const std::function<ObjectBytes()>& make);
  uint8_t BrushId(const Brush& brush);
  uint8_t LeastUsed();
  void WriteObject(uint8_t type, uint8_t id, const ObjectBytes& bytes);

  gdi::DC* dc_;
  bool raw_;
  uint64_t rawLeft_ = 48ull << 20;
  std::string pending_ = "EMF+";  // the comment's signature, then the records gathered
  static constexpr uint8_t kObjectSlots = 64;
  static constexpr size_t kKeptBytes = 4096;  // objects up to this size are compared whole, larger ones by key
  struct Slot {
    uint64_t used = 0;  // 0: never
    uint8_t type = 0;   // 0: its object is not kept
    bool keyed = false;
    std::string data;
    rtl::FastDigest key{};
  };
  Slot slots_[kObjectSlots];
  uint64_t pathKeys_[kObjectSlots] = {};  // of the entries holding a path written by PathId, else 0
  // The entry a path key was last found in or written to, by the key's low
  // bits: a page's glyphs are named again far more often than written.
  uint8_t pathHints_[256] = {};
  uint64_t clock_ = 0;
};

}  // namespace raster
