#pragma once
// The graphics and text state of the content interpreter, with the path
// under construction and the geometry of the page being interpreted. Every
// device operation receives the current state and reads what it needs.
//
// The save stack is a chain: Save gives a copy that holds the state it was
// made from, Restore frees the copy and gives that state back.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/content/color_space.h"
#include "pdf/content/matrix.h"
#include "pdf/content/path.h"

namespace pdf {

class TgtPDFont;
class TgtPDPattern;

using TgtDashArray = std::vector<float>;

class TgtPDState : public TgtObject {
 public:
  // CTM values are limited to this magnitude.
  static constexpr double kMaxCTMValue = 1e10;

  // PageBox is X1 Y1 X2 Y2 (normalised here); without one 0 0 850 1191.
  // A rotation other than 90, 180 and 270 counts as 0.
  TgtPDState(double hDPI, double vDPI, int32_t aRotate, const std::array<double, 4>* PageBox);
  TgtPDState(const TgtPDState&) = delete;
  TgtPDState& operator=(const TgtPDState&) = delete;
  // Frees what the state owns; the states below a state made by Save too.
  ~TgtPDState() override;

  // A copy sharing colour spaces (not owned), patterns and the device's
  // references; its FSaved is shared and not owned. The caller owns it.
  std::unique_ptr<TgtPDState> Copy() const;
  // The copy that becomes current; it owns AState from now on.
  static std::unique_ptr<TgtPDState> Save(std::unique_ptr<TgtPDState> AState);
  // The state AState was saved from, carrying AState's path, current point
  // and line start; AState itself when it has none (a Q without q).
  static std::unique_ptr<TgtPDState> Restore(std::unique_ptr<TgtPDState> AState);
  bool HasSaves() const { return FSaved != nullptr; }

  // CTM := Matrix × CTM, each value then limited to ±1e10.
  void ConcatCTM(const TgtPDMatrix& Matrix);
  void Transform(double X1, double Y1, double& X2, double& Y2) const;
  void TransformDelta(double X1, double Y1, double& X2, double& Y2) const;
  void TextTransformDelta(double X1, double Y1, double& X2, double& Y2) const;
  // The linear part of text matrix × CTM, scaled by the font size.
  std::unique_ptr<TgtPDMatrix> GetFontTransMatrix() const;
  double GetTransformedFontSize() const;

  void MoveTo(double X, double Y);
  void LineTo(double X, double Y);
  void CurveTo(double X1, double Y1, double X2, double Y2, double X3, double Y3);
  void ClosePath();
  void ClearPath();
  void TextMoveTo(double Tx, double Ty);
  void TextSetPos(double Tx, double Ty) { FLineX = Tx, FLineY = Ty; }
  void TextShift(double Tx, double Ty) { FCurX += Tx, FCurY += Ty; }
  void Shift(double Dx, double Dy) { FCurX += Dx, FCurY += Dy; }

  void GetFillColor(TgtColor& Value) const { Value = FFillColor; }
  void SetFillColor(const TgtColor& Value) { FFillColor = Value; }
  void GetStrokeColor(TgtColor& Value) const { Value = FStrokeColor; }
  // Components 0 to 3 only; the others keep their values.
  void SetStrokeColor(const TgtColor& Value);
  TgtColorComp GetFillGray() const;
  TgtRGB GetFillRGB() const;
  TgtCMYK GetFillCMYK() const;
  TgtColorComp GetStrokeGray() const;
  TgtRGB GetStrokeRGB() const;
  TgtCMYK GetStrokeCMYK() const;

  void GetLineDash(const TgtDashArray*& Dash, int32_t& Length, double& Start) const;
  void SetLineDash(const float* Dash, int32_t Length, double Start);

  // Writing first frees the current space when the state owns it; the
  // ownership flag is left for the caller to set.
  TgtPDColorSpace* FillColorSpace() const { return FFillColorSpace; }
  void SetFillColorSpace(TgtPDColorSpace* Value);
  TgtPDColorSpace* StrokeColorSpace() const { return FStrokeColorSpace; }
  void SetStrokeColorSpace(TgtPDColorSpace* Value);
  bool FillCSOwned() const { return FFillCSOwned; }
  void SetFillCSOwned(bool v) { FFillCSOwned = v; }
  bool StrokeCSOwned() const { return FStrokeCSOwned; }
  void SetStrokeCSOwned(bool v) { FStrokeCSOwned = v; }

  // Never nullptr (writing nullptr puts an identity or empty one). Writing
  // hands back the previous object, which the caller then owns.
  TgtPDPath* Path() const { return FPath.get(); }
  std::unique_ptr<TgtPDPath> SetPath(std::unique_ptr<TgtPDPath> Value);
  TgtPDMatrix* CTM() const { return FCTM.get(); }
  std::unique_ptr<TgtPDMatrix> SetCTM(std::unique_ptr<TgtPDMatrix> Value);
  TgtPDMatrix* TextMatrix() const { return FTextMatrix.get(); }
  std::unique_ptr<TgtPDMatrix> SetTextMatrix(std::unique_ptr<TgtPDMatrix> Value);

  bool IsCurrentPath() const { return FPath && FPath->IsPath(); }
  bool IsCurrentPoint() const { return FPath && FPath->IsCurrentPoint(); }

#define QR_STATE_PROPERTY(Type, Name, Field) \
  Type Name() const { return Field; }        \
  void Set##Name(Type v) { Field = v; }
  QR_STATE_PROPERTY(bool, SavedStateNeeded, FSavedStateNeeded)
  QR_STATE_PROPERTY(int32_t, LineJoin, FLineJoin)
  QR_STATE_PROPERTY(int32_t, LineLength, FLineLength)
  QR_STATE_PROPERTY(double, LineStart, FLineStart)
  QR_STATE_PROPERTY(double, LineWidth, FLineWidth)
  QR_STATE_PROPERTY(int32_t, LineCap, FLineCap)
  QR_STATE_PROPERTY(double, MiterLimit, FMiterLimit)
  QR_STATE_PROPERTY(double, FillOpacity, FFillOpacity)
  QR_STATE_PROPERTY(double, Flatness, FFlatness)
  QR_STATE_PROPERTY(double, vDPI, FvDPI)
  QR_STATE_PROPERTY(double, hDPI, FhDPI)
  QR_STATE_PROPERTY(double, PageWidth, FPageWidth)
  QR_STATE_PROPERTY(double, PageHeight, FPageHeight)
  QR_STATE_PROPERTY(double, X1, FX1)
  QR_STATE_PROPERTY(double, Y1, FY1)
  QR_STATE_PROPERTY(double, X2, FX2)
  QR_STATE_PROPERTY(double, Y2, FY2)
  QR_STATE_PROPERTY(double, LineX, FLineX)
  QR_STATE_PROPERTY(double, LineY, FLineY)
  QR_STATE_PROPERTY(double, CurX, FCurX)
  QR_STATE_PROPERTY(double, CurY, FCurY)
  QR_STATE_PROPERTY(double, FontSize, FFontSize)
  QR_STATE_PROPERTY(TgtPDFont*, Font, FFont)
  QR_STATE_PROPERTY(double, WordSpace, FWordSpace)
  QR_STATE_PROPERTY(double, CharSpace, FCharSpace)
  QR_STATE_PROPERTY(double, CurCharW, FCurCharW)
  QR_STATE_PROPERTY(bool, StrokeAdjust, FStrokeAdjust)
  QR_STATE_PROPERTY(double, HorizScaling, FHorizScaling)
  QR_STATE_PROPERTY(bool, FillOverprint, FFillOverprint)
  QR_STATE_PROPERTY(bool, StrokeOverPrint, FStrokeOverPrint)
  QR_STATE_PROPERTY(double, Render, FRender)
  QR_STATE_PROPERTY(double, Leading, FLeading)
  QR_STATE_PROPERTY(double, StrokeOpacity, FStrokeOpacity)
  QR_STATE_PROPERTY(TgtPDPattern*, FillPattern, FFillPattern)
  QR_STATE_PROPERTY(TgtPDPattern*, StrokePattern, FStrokePattern)
  QR_STATE_PROPERTY(double, Rise, FRise)
  QR_STATE_PROPERTY(int32_t, Rotate, FRotate)
  // The render device's own records, opaque here and never freed by the
  // state: its transform for nested pattern drawing and its pending soft
  // mask.
  QR_STATE_PROPERTY(void*, PatternParentTransform, FPatternParentTransform)
  QR_STATE_PROPERTY(void*, SMaskStateRef, FSMaskState)
#undef QR_STATE_PROPERTY
  int32_t PageNumber() const { return FPageNumber; }
  // For the interpreter, which numbers the page's first state.
  void SetPageNumber(int32_t v) { FPageNumber = v; }
  TgtPDState* Saved() const { return FSaved; }

  // Text showing: the code bytes of the glyph being shown, written beside
  // CurCharW before each DrawChar, so that a text device can look the code
  // up in the font's ToUnicode map. Not copied by Copy.
  const std::string& CurCharCode() const { return FCurCharCode; }
  void SetCurCharCode(std::string_view Value) { FCurCharCode.assign(Value.data(), Value.size()); }

 private:
  TgtPDState() = default;
  // Negative y on a page box that lies below 0 is taken from its top.
  double AdjustY(double y) const { return y < 0 && FY2 < 0 ? y + FY2 : y; }
  void FreeSpaces();

  std::unique_ptr<TgtPDPath> FPath;
  bool FSavedStateNeeded = false;
  int32_t FLineJoin = 0;
  TgtDashArray FLineDash;
  int32_t FLineLength = 0;
  double FLineStart = 0;
  double FLineWidth = 1;
  int32_t FLineCap = 0;
  double FMiterLimit = 10;
  double FFillOpacity = 1;
  double FFlatness = 1;
  double FvDPI = 72, FhDPI = 72;
  double FPageWidth = 0, FPageHeight = 0;
  double FX1 = 0, FY1 = 0, FX2 = 0, FY2 = 0;
  double FLineX = 0, FLineY = 0;
  double FCurX = 0, FCurY = 0;
  std::unique_ptr<TgtPDMatrix> FCTM;
  std::unique_ptr<TgtPDMatrix> FTextMatrix;
  double FFontSize = 0;
  TgtPDFont* FFont = nullptr;
  double FWordSpace = 0, FCharSpace = 0;
  double FCurCharW = 0;
  bool FStrokeAdjust = false;
  double FHorizScaling = 1;
  bool FFillOverprint = false;
  bool FStrokeOverPrint = false;
  double FRender = 0;
  double FLeading = 0;
  double FStrokeOpacity = 1;
  TgtPDPattern* FFillPattern = nullptr;
  TgtPDColorSpace* FStrokeColorSpace = nullptr;
  TgtPDColorSpace* FFillColorSpace = nullptr;
  TgtColor FFillColor;
  TgtColor FStrokeColor;
  TgtPDPattern* FStrokePattern = nullptr;
  double FRise = 0;
  TgtPDState* FSaved = nullptr;
  // Set by Save only: the copy then frees the chain below it.
  bool FOwnsSaved = false;
  bool FFillCSOwned = false, FStrokeCSOwned = false;
  int32_t FRotate = 0;
  void* FPatternParentTransform = nullptr;
  void* FSMaskState = nullptr;
  int32_t FPageNumber = 0;
  std::string FCurCharCode;
};

}  // namespace pdf
