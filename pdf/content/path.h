#pragma once
// The path under construction between the path operators and the painting
// operator, as sub-paths of points. Points are plain doubles with a curve
// flag each, so copying a path at every q stays one allocation per sub-path.
//
// Reading a sub-path (what the devices do): start at i = 0 and repeat
// NumPoints() times: when Curve(i + 1), a Bézier from point i through i + 1
// and i + 2 to i + 3, and i += 3; otherwise a line from point i to point
// i + 1 (X and Y clamp to the last point, so a lone point gives a line of
// length zero), and i += 1.
#include <cstdint>
#include <memory>
#include <vector>

#include "pdf/core/object.h"

namespace pdf {

class TgtPDSubPath : public TgtObject {
 public:
  // The one point, open, NumPoints 1.
  TgtPDSubPath(double X1, double Y1);
  TgtPDSubPath(const TgtPDSubPath& ASubPath) = default;
  std::unique_ptr<TgtPDSubPath> Copy() const { return std::make_unique<TgtPDSubPath>(*this); }

  void LineTo(double X1, double Y1);
  // Two control points (curve flags true) and the end point (false).
  void CurveTo(double X1, double Y1, double X2, double Y2, double X3, double Y3);
  // A line back to the first point unless the last point equals it exactly;
  // then the closed flag.
  void ClosePath();
  void AddOffset(double ADx, double ADy);

  // At or beyond the number of points (or below 0): the last point.
  double X(int32_t Index) const { return At(Index).x; }
  double Y(int32_t Index) const { return At(Index).y; }
  // False at or beyond the number of points.
  bool Curve(int32_t Index) const;
  double LastX() const { return points_.back().x; }
  double LastY() const { return points_.back().y; }
  bool IsClosed() const { return FClosed; }
  // The segments a reader walks: 1 for a lone point and for one segment,
  // one more for every further segment.
  int32_t NumPoints() const { return FCount; }
  // The points held (NumPoints counts segments).
  int32_t PointCount() const { return static_cast<int32_t>(points_.size()); }

 private:
  struct Point {
    double x, y;
    bool curve;
  };
  const Point& At(int32_t Index) const;
  void CountSegment();

  std::vector<Point> points_;
  int32_t FCount = 1;
  bool FClosed = false;
  bool FIsIncreased = false;
};

class TgtPDPath {
 public:
  TgtPDPath() = default;
  TgtPDPath(const TgtPDPath&) = delete;
  TgtPDPath& operator=(const TgtPDPath&) = delete;

  // Records the move point; the sub-path is made by the next segment, so a
  // second MoveTo replaces a pending one.
  void MoveTo(double X, double Y);
  // LineTo, CurveTo and Close need a current point (IsCurrentPoint);
  // without one they do nothing.
  void LineTo(double X, double Y);
  void CurveTo(double X1, double Y1, double X2, double Y2, double X3, double Y3);
  // After a pending move, or when the path came back exactly to its move
  // point, a closed one-point sub-path at the move point follows (the
  // sub-path that came back stays open); otherwise the last sub-path closes.
  void Close();

  bool IsCurrentPoint() const { return FJustMoved || !FSubPathList.empty(); }
  bool IsPath() const { return !FSubPathList.empty(); }
  // The last point of the last sub-path; the move point when there is none.
  double LastX() const { return FSubPathList.empty() ? FFirstX : FSubPathList.back()->LastX(); }
  double LastY() const { return FSubPathList.empty() ? FFirstY : FSubPathList.back()->LastY(); }
  double FirstX() const { return FFirstX; }
  double FirstY() const { return FFirstY; }

  int32_t SubPathCount() const { return static_cast<int32_t>(FSubPathList.size()); }
  // nullptr outside 0..SubPathCount - 1.
  TgtPDSubPath* GetSubPath(int32_t Index) const;

  // The move state and copies of every sub-path.
  std::unique_ptr<TgtPDPath> Copy() const;
  // Copies of the other path's sub-paths; clears the pending move.
  void Append(const TgtPDPath& APath);
  // Every point moves; the move point stays.
  void AddOffset(double ADx, double ADy);

 private:
  // Starts the sub-path of a pending move.
  void StartPending();

  std::vector<std::unique_ptr<TgtPDSubPath>> FSubPathList;
  double FFirstX = 0, FFirstY = 0;
  bool FJustMoved = false;
};

}  // namespace pdf
