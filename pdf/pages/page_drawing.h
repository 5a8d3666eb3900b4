#pragma once
// What the page's drawing interface takes besides plain numbers: the render
// mode, points, the "no colour" value of the plain colour forms, the poly
// item classes, and the text extent of a framework font on the screen.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/brush.h"
#include "platform/graphics/font.h"
#include "platform/graphics/pen.h"

namespace pdf {

// Underlay: new drawing goes beneath the page's content; overlay: on top.
enum TRenderMode : uint8_t { rmUnderLay, rmOverLay };
enum TgtPathStatus : uint8_t { psPathBegins, psPathEnds, psNoPath };

struct TPDPoint {
  double X = 0, Y = 0;
};
using TPDPoints = std::vector<TPDPoint>;

// A plain colour (red in the lowest byte) that paints nothing.
inline constexpr uint32_t kNoColor = 0x1FFFFFFF;

// One shape of a TgtPolyShapeItem.
struct TgtPolyShape {
  graphics::Brush Brush;
  graphics::Pen Pen;
  int32_t NoPoints = 0;
  TPDPoints Points;
};

class TgtPolyShapeItem {
 public:
  std::vector<std::unique_ptr<TgtPolyShape>>& Shapes() { return FShapes; }
  bool FillAlternate() const { return FFillAlternate; }
  void SetFillAlternate(bool Value) { FFillAlternate = Value; }

 private:
  std::vector<std::unique_ptr<TgtPolyShape>> FShapes;
  bool FFillAlternate = false;
};

class TgtPolyDrawItem {
 public:
  const graphics::Brush& Brush() const { return FBrush; }
  void SetBrush(const graphics::Brush& Value) { FBrush = Value; }
  const graphics::Pen& Pen() const { return FPen; }
  void SetPen(const graphics::Pen& Value) { FPen = Value; }
  // Sizes FOperations and FPoints to FNoPoints.
  void SetPoints() {
    FOperations.resize(static_cast<size_t>(std::max(FNoPoints, 0)));
    FPoints.resize(static_cast<size_t>(std::max(FNoPoints, 0)));
  }

  int32_t FNoPoints = 0;
  std::vector<uint8_t> FOperations;
  TPDPoints FPoints;

 private:
  graphics::Brush FBrush;
  graphics::Pen FPen;
};

class TgtPolyPolygonItem {
 public:
  const graphics::Brush& Brush() const { return FBrush; }
  void SetBrush(const graphics::Brush& Value) { FBrush = Value; }
  const graphics::Pen& Pen() const { return FPen; }
  void SetPen(const graphics::Pen& Value) { FPen = Value; }
  int32_t NoPoly() const { return FNoPoly; }
  void SetNoPoly(int32_t Value) { FNoPoly = Value; }
  bool FillAlternate() const { return FFillAlternate; }
  void SetFillAlternate(bool Value) { FFillAlternate = Value; }
  // Sizes FNoPoints to NoPoly.
  void SetNoPoints() { FNoPoints.resize(static_cast<size_t>(std::max(FNoPoly, 0))); }
  // Sizes FPoints to the sum of FNoPoints.
  void SetPoints() {
    size_t n = 0;
    for (int32_t c : FNoPoints) n += static_cast<size_t>(std::max(c, 0));
    FPoints.resize(n);
  }
  // The point at a 0-based position; positions from NoPoly on (or past the
  // points) give (0, 0).
  TPDPoint GetPoints(int32_t Position) const {
    if (Position < 0 || Position >= FNoPoly || static_cast<size_t>(Position) >= FPoints.size()) return {};
    return FPoints[static_cast<size_t>(Position)];
  }

  std::vector<int32_t> FNoPoints;
  TPDPoints FPoints;

 private:
  graphics::Brush FBrush;
  graphics::Pen FPen;
  int32_t FNoPoly = 0;
  bool FFillAlternate = false;
};

// Width and height in pixels of the 96-dpi screen of Text in a copy of the
// font (name, size, style, colour).
struct TgtTextExtent {
  int32_t cx = 0, cy = 0;
};
TgtTextExtent GetTextExtentInFont(const std::u16string& Text, const graphics::Font& Font);

}  // namespace pdf
