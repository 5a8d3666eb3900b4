#pragma once
// A path: figures of lines and cubic Béziers in world units, with the fill
// mode that decides its inside. Points and types are kept as the platform's
// layer keeps them, so callers can walk them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/raster/matrix.h"
#include "platform/raster/types.h"

namespace raster {

class FontFamily;
class Pen;

enum PathPointType : uint8_t {
  PathPointTypeStart = 0,
  PathPointTypeLine = 1,
  PathPointTypeBezier = 3,
  PathPointTypeMask = 0x07,
  PathPointTypeCloseSubpath = 0x80,
};

class Path {
 public:
  explicit Path(FillMode mode = FillMode::Alternate) : fillMode_(mode) {}

  FillMode GetFillMode() const { return fillMode_; }
  void SetFillMode(FillMode mode) { fillMode_ = mode; }
  void Reset();

  // The next figure starts with the next point added.
  void StartFigure() { newFigure_ = true; }
  // Closes the current figure (nothing when there is none).
  void CloseFigure();
  // Lines and Béziers continue the open figure: a line joins its last point
  // to their first point unless the two coincide.
  void AddLine(PointF a, PointF b);
  void AddLines(const PointF* points, size_t count);
  void AddBezier(PointF p1, PointF c1, PointF c2, PointF p2);
  // 1 + 3n points; InvalidParameter otherwise.
  void AddBeziers(const PointF* points, size_t count);
  // Closed figures of their own, clockwise from the upper left.
  void AddRectangle(const RectF& rect);
  void AddEllipse(const RectF& rect);
  void AddPath(const Path& other, bool connect);
  // Glyph outlines of the text, laid out from origin (the top left of the
  // first line's cell) at emSize world units per em; lines break at '\n'.
  // With genericTypographic false the text starts one sixth of an em to the
  // right, as the platform's default format pads it. FontFamilyNotFound
  // for a family that is not installed.
  void AddString(std::u16string_view text, const FontFamily& family, int style, float emSize, PointF origin,
                 bool genericTypographic);

  // internal: one glyph of the family's face for the style (by glyph
  // index) with its baseline origin at origin; its advance in world units.
  float AddGlyph(const FontFamily& family, int style, uint16_t glyph, float emSize, PointF origin);

  // internal: an empty path takes the points and types as they stand when
  // StartFigure, AddLine, AddBezier and CloseFigure would have made just
  // them: each figure a start point and its segments, a curve three Bézier
  // points, a close mark only where a segment ends and only a start after
  // it. False, and nothing taken, otherwise.
  bool TakeFigures(std::vector<PointF>& points, std::vector<uint8_t>& types);

  size_t GetPointCount() const { return points_.size(); }
  const std::vector<PointF>& GetPathPoints() const { return points_; }
  const std::vector<uint8_t>& GetPathTypes() const { return types_; }
  // (0, 0) for an empty path.
  PointF GetLastPoint() const { return points_.empty() ? PointF{} : points_.back(); }

  // The smallest rectangle around the path (curves flattened) after the
  // matrix; a pen widens it by half its width on every side. Empty paths
  // give (0, 0, 0, 0).
  RectF GetBounds(const Matrix* matrix = nullptr, const Pen* pen = nullptr) const;
  // The least and greatest coordinates of the points themselves (curves
  // lie within their control points), kept as points come: a glyph's path
  // is asked for them on every drawing. False for an empty path.
  bool GetControlBox(PointF& least, PointF& greatest) const {
    least = lo_, greatest = hi_;
    return !points_.empty();
  }
  void Transform(const Matrix& matrix);
  // Curves replaced by lines no further than flatness from them, after the
  // matrix (may be null).
  void Flatten(const Matrix* matrix = nullptr, float flatness = 0.25f);

 private:
  void AddPoint(PointF p, uint8_t type);
  void Widen(PointF p);
  void FindControlBounds();

  FillMode fillMode_;
  std::vector<PointF> points_;
  std::vector<uint8_t> types_;
  PointF lo_, hi_;  // the control bounds' corners, while there are points
  bool newFigure_ = true;
};

}  // namespace raster
