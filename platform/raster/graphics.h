#pragma once
// Drawing with paths, pens, brushes and images onto a Bitmap, a gdi device
// context (a memory context with a bitmap, a cairo-surface context, or the
// metafile recorder) or any cairo context. Everything is drawn by cairo; on
// a raster context cairo draws into an ARGB32 layer that gdi::AlphaBlend lays
// over the context's pixels; on a metafile context opaque paths are recorded
// as GDI paths, opaque images as STRETCHDIBITS, and whatever needs alpha as
// a rendered bitmap sent through ALPHABLEND.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/raster/image_attributes.h"
#include "platform/raster/matrix.h"
#include "platform/raster/path.h"
#include "platform/raster/pen.h"
#include "platform/raster/types.h"

typedef struct _cairo cairo_t;

namespace gdi {
class DC;
}

namespace raster {

class Bitmap;
class CoverageCache;
class EmfPlusWriter;
class Metafile;

enum class SmoothingMode { Invalid = -1, Default = 0, HighSpeed = 1, HighQuality = 2, None = 3, AntiAlias = 4,
                           AntiAlias8x8 = 5 };
enum class InterpolationMode { Invalid = -1, Default = 0, LowQuality = 1, HighQuality = 2, Bilinear = 3, Bicubic = 4,
                               NearestNeighbor = 5, HighQualityBilinear = 6, HighQualityBicubic = 7 };
enum class PixelOffsetMode { Invalid = -1, Default = 0, HighSpeed = 1, HighQuality = 2, None = 3, Half = 4 };
enum class TextRenderingHint { SystemDefault = 0, SingleBitPerPixelGridFit = 1, SingleBitPerPixel = 2,
                               AntiAliasGridFit = 3, AntiAlias = 4, ClearTypeGridFit = 5 };
using GraphicsState = uint32_t;

class Graphics {
 public:
  // OutOfMemory for an indexed bitmap, as the platform answers: it has no
  // way to hold drawn colours.
  explicit Graphics(Bitmap& bitmap);
  // A live memory context with a bitmap selected, a cairo-surface context or
  // a metafile context; InvalidParameter otherwise.
  explicit Graphics(gdi::DC* dc);
  // Draws in the context's current user space; its state is restored when
  // the Graphics goes.
  explicit Graphics(cairo_t* cr);
  // Records onto a metafile that is recording (WrongState otherwise, or
  // when it already has its Graphics): EMF+ records, the GDI drawing of a
  // metafile context, or both, as the metafile's type says. Deleting the
  // Graphics ends the recording.
  explicit Graphics(Metafile& metafile);
  static std::unique_ptr<Graphics> FromImage(Metafile& metafile);
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  void SetSmoothingMode(SmoothingMode mode);
  SmoothingMode GetSmoothingMode() const { return smoothing_; }
  void SetInterpolationMode(InterpolationMode mode);
  InterpolationMode GetInterpolationMode() const { return interpolation_; }
  void SetPixelOffsetMode(PixelOffsetMode mode);
  PixelOffsetMode GetPixelOffsetMode() const { return pixelOffset_; }
  void SetTextRenderingHint(TextRenderingHint hint);
  TextRenderingHint GetTextRenderingHint() const { return textHint_; }
  // 0 to 12; InvalidParameter otherwise.
  void SetTextContrast(unsigned contrast);
  unsigned GetTextContrast() const { return textContrast_; }
  // Only Pixel (and World, its synonym here) are drawn; NotImplemented otherwise.
  void SetPageUnit(Unit unit);
  Unit GetPageUnit() const { return pageUnit_; }

  // Tokens of saved states (transform, clip, settings); Restore drops the
  // state and every later one. An unknown token is ignored.
  GraphicsState Save();
  void Restore(GraphicsState state);

  void SetTransform(const Matrix& m);
  Matrix GetTransform() const { return world_; }
  void ResetTransform();
  void MultiplyTransform(const Matrix& m, MatrixOrder order = MatrixOrder::Prepend);
  void TranslateTransform(float dx, float dy, MatrixOrder order = MatrixOrder::Prepend);
  void ScaleTransform(float sx, float sy, MatrixOrder order = MatrixOrder::Prepend);
  void RotateTransform(float degrees, MatrixOrder order = MatrixOrder::Prepend);

  // The clip is kept in device space: the transform at the time of the call
  // places it.
  void SetClip(const RectF& rect, CombineMode mode = CombineMode::Replace);
  void SetClip(const Path& path, CombineMode mode = CombineMode::Replace);
  void ResetClip();
  // Moves the clip by (dx, dy) world units.
  void TranslateClip(float dx, float dy);
  bool IsClipEmpty() const;
  // A rectangle (world units, under the identity transform) that holds
  // everything the clip lets through; false when nothing bounds it.
  bool GetClipBounds(RectF& bounds) const;

  void FillPath(const Brush& brush, const Path& path);
  // Solid fills on a bitmap or cairo context take their coverage from the
  // cache when the same path was filled before under the same linear
  // transform and sub-pixel phase (null: every fill is rasterised). The
  // cache must outlive its use here.
  void SetCoverageCache(CoverageCache* cache) { coverage_ = cache; }
  CoverageCache* GetCoverageCache() const { return coverage_; }
  void DrawPath(const Pen& pen, const Path& path);
  void FillRectangle(const Brush& brush, const RectF& rect);
  void DrawLine(const Pen& pen, PointF a, PointF b);
  // Every pixel under the clip becomes the colour (not blended).
  void Clear(Color color);

  void DrawImage(const Bitmap& image, const RectF& dest);
  // Upper left, upper right and lower left corners of the destination.
  void DrawImage(const Bitmap& image, const PointF (&points)[3]);
  void DrawImage(const Bitmap& image, const RectF& dest, const RectF& source, Unit sourceUnit = Unit::Pixel,
                 const ImageAttributes* attributes = nullptr);
  void DrawImage(const Bitmap& image, const PointF (&points)[3], const RectF& source, Unit sourceUnit = Unit::Pixel,
                 const ImageAttributes* attributes = nullptr);
  // The same for an image its owner hands over, its pixels left as they
  // are from now on: a recording played where it is made (under an image
  // shelf) may keep the image itself rather than a copy of its pixels.
  void DrawImage(const std::shared_ptr<const Bitmap>& image, const RectF& dest);
  void DrawImage(const std::shared_ptr<const Bitmap>& image, const PointF (&points)[3], const RectF& source,
                 const ImageAttributes* attributes = nullptr);

  // The metafile's frame onto the rectangle or parallelogram. EMF+ records
  // are drawn through this Graphics (so a recording records them again);
  // a picture without them, and a dual one holding EMF+ record types the
  // player lacks, draws its GDI records (after a GetDC record when this
  // Graphics records EMF+). WrongState for a metafile still recording.
  void DrawImage(const Metafile& image, const RectF& dest);
  void DrawImage(const Metafile& image, const PointF (&points)[3]);

  // The context under a Graphics on one (a recording's context, after a
  // GetDC record when EMF+ is recorded); NotImplemented for bitmaps and
  // cairo contexts. ReleaseHDC ends its use.
  gdi::DC* GetHDC();
  void ReleaseHDC(gdi::DC* dc);

  // Pending drawing reaches the target (cairo surfaces are flushed).
  void Flush();

  // Whether each image drawn carries its pixels again: a recording with GDI
  // records. Bitmaps draw at once, and EMF+ records name an image they
  // already hold.
  bool RecordsImagesAnew() const { return recording_ && drawsGdi_; }

  // internal: the GDI records of an EMF drawn with its frame on the
  // parallelogram (world units), under this Graphics' transform and clip.
  void DrawEmfRecords(std::string_view emf, const PointF (&points)[3]);

  struct Target;
  struct ClipEntry {
    Path devicePath;
    CombineMode mode;
  };

 private:
  struct Saved;
  void ApplySettings(cairo_t* cr) const;
  void SetDeviceMatrix(cairo_t* cr) const;
  void SetDeviceClip(const Path& path, CombineMode mode);
  void PaintFill(const Brush& brush, const Path& path);
  // A recording without GDI drawing widens the metafile's bounds itself.
  void NoteBounds(const RectF& device);
  void NoteBounds(const Path& path, const Pen* pen);
  void EndRecording();
  // DrawImage; handed, when set, is the image itself, handed over.
  void DrawBitmap(const Bitmap& image, const PointF (&points)[3], const RectF& source, Unit unit,
                  const ImageAttributes* attributes, const std::shared_ptr<const Bitmap>* handed);

  std::unique_ptr<Target> target_;
  Matrix world_;
  SmoothingMode smoothing_ = SmoothingMode::None;
  InterpolationMode interpolation_ = InterpolationMode::Bilinear;
  PixelOffsetMode pixelOffset_ = PixelOffsetMode::None;
  TextRenderingHint textHint_ = TextRenderingHint::SystemDefault;
  unsigned textContrast_ = 4;
  Unit pageUnit_ = Unit::Display;
  std::vector<ClipEntry> clip_;
  std::vector<Saved> saved_;
  GraphicsState nextToken_ = 1;
  std::unique_ptr<EmfPlusWriter> writer_;  // when EMF+ records are written
  Metafile* recording_ = nullptr;
  bool drawsGdi_ = true;  // false for an EMF+-only recording
  CoverageCache* coverage_ = nullptr;

  friend struct Painter;  // the drawing routines of graphics_target.cpp
  friend class Metafile;  // ends its recording Graphics
};

}  // namespace raster
