#pragma once
// The patterns and shadings of a page's resources. Each reads its keys on
// first use and keeps them; the shadings also hold the arrays the render
// device computes for the page (colours, parametric values, page-border
// points, ring centres), and a tiling pattern the cell the device rendered.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/content/color_space.h"
#include "pdf/content/function.h"
#include "pdf/content/matrix.h"
#include "pdf/core/element.h"
#include "pdf/pages/resource.h"

namespace raster {
class Bitmap;
}

namespace pdf {

class TgtPDContentStream;
class TgtPDDocument;
class TgtPDRect;
class TgtPDDictionary;
class TgtPDInteger;

using TgtBooleanArray = std::vector<bool>;
using TgtDoubleArrayDynamic = std::vector<double>;

struct TgtDoubleClass {
  double FValue = 0;
};
struct TgtDoublePointClass {
  double Fx = 0, Fy = 0;
};

class TgtPDPattern : public TgtPDElement {
 public:
  // ABaseObject (the pattern's dictionary or stream) and AParentElement (the
  // resource view listing it) stay their owners'.
  TgtPDPattern(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject);
  ~TgtPDPattern() override;

  virtual TgtPatternType GetPatternType() const = 0;

  // Built from /PatternType: 1 a tiling pattern over ABaseObject, 2 the
  // shading of /Shading (the pattern's own /Matrix, when an array, in place
  // of the shading's); nullptr for anything else.
  static std::unique_ptr<TgtPDPattern> MakePattern(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement,
                                                   const std::string& ATag, TgtPDBaseObject* ABaseObject);

  const std::string& Tag() const { return FTag; }
  void SetTag(const std::string& ATag) { FTag = ATag; }
  TgtPDDocument* Document() const;

  // The /Matrix array, else the identity; kept.
  TgtPDMatrix* GetMatrix();
  void SetMatrix(std::unique_ptr<TgtPDMatrix> AMatrix) { FMatrix = std::move(AMatrix); }
  // Elements 0 to 5 of the array; an element that is not a number keeps its
  // place's identity value.
  static std::unique_ptr<TgtPDMatrix> ReadMatrixfromArray(const TgtPDBaseObject* AArrayObj);
  // A content stream over the pattern's own stream, flagged as a pattern
  // stream; kept. nullptr when the pattern is not a stream.
  TgtPDContentStream* GetContent();
  // The stream's /Resources view (kept); a pattern without its own draws
  // with the view that lists it. nullptr for a dictionary pattern.
  TgtPDResource* GetResources();
  TgtPDResource* Resources() { return GetResources(); }

  // The colour given with an uncoloured pattern: Count components (1
  // gray, 3 RGB, 4 CMYK) before the name.
  const TgtColor& FillColor() const { return FFillColor; }
  void SetFillColor(const TgtColor& c) { FFillColor = c; }
  int32_t FillColorCount() const { return FFillColorCount; }
  void SetFillColor(const TgtColor& c, int32_t Count) { FFillColor = c, FFillColorCount = Count; }
  const TgtColor& StrokeColor() const { return FStrokeColor; }
  void SetStrokeColor(const TgtColor& c) { FStrokeColor = c; }
  bool IsInnerPattern() const { return FIsInnerPattern; }
  void SetIsInnerPattern(bool v) { FIsInnerPattern = v; }

 protected:
  // The pattern's dictionary (the stream's for a stream).
  TgtPDDictionary* Dict() const;

  std::string FTag;
  std::unique_ptr<TgtPDContentStream> FContent;
  TgtColor FFillColor, FStrokeColor;
  int32_t FFillColorCount = 0;
  std::unique_ptr<TgtPDResource> FResources;
  bool FResourcesRead = false;
  bool FIsInnerPattern = false;
  std::unique_ptr<TgtPDMatrix> FMatrix;
};

class TgtPDTilingPattern : public TgtPDPattern {
 public:
  using TgtPDPattern::TgtPDPattern;
  ~TgtPDTilingPattern() override;
  TgtPatternType GetPatternType() const override { return ptTiling; }

  // /BBox, kept; nullptr without an array.
  TgtPDRect* GetBBox();
  // /XStep and /YStep; -1 when absent or not a number.
  double GetCellXSpacing();
  double GetCellYSpacing();
  // /PaintType (1 coloured, 2 uncoloured); 0 when absent or not an integer.
  int32_t GetPaintType();

  // The cell the render device drew, and whether it is being drawn now (a
  // cell that fills with its own pattern then paints nothing).
  raster::Bitmap* ProcessedBMTileStream() const { return FProcessedBMTileStream.get(); }
  std::shared_ptr<const raster::Bitmap> SharedCell() const { return FProcessedBMTileStream; }
  // Replaces the cell; its ink and period tile go with the old one.
  void SetProcessedBMTileStream(std::unique_ptr<raster::Bitmap> ACell);
  // The bounds of the pixels the cell drew on (X, Y, Width, Height in cell
  // pixels; zero size when it drew nothing).
  const std::array<int, 4>& CellInk() const { return FCellInk; }
  void SetCellInk(const std::array<int, 4>& ink) { FCellInk = ink; }
  // One period of the grid made from the cell for a texture fill: Width x
  // Height pixels from the cell's pixel (X, Y), kept for the next fill.
  struct PeriodTile {
    std::shared_ptr<const raster::Bitmap> bitmap;
    int x = 0, y = 0, width = 0, height = 0;
  };
  PeriodTile& CellPeriod() { return FCellPeriod; }
  double CellFactor() const { return FCellFactor; }
  void SetCellFactor(double f) { FCellFactor = f; }
  bool Rendering() const { return FRendering; }
  void SetRendering(bool v) { FRendering = v; }
  // The colour an uncoloured cell was drawn in.
  const TgtColor& CellColor() const { return FCellColor; }
  void SetCellColor(const TgtColor& c) { FCellColor = c; }

 private:
  TgtPDInteger* FPaintType = nullptr;
  bool FPaintTypeRead = false;
  std::unique_ptr<TgtPDRect> FBBox;
  bool FBBoxRead = false;
  double FCellXSpacing = -1, FCellYSpacing = -1;
  bool FStepsRead = false;
  std::shared_ptr<raster::Bitmap> FProcessedBMTileStream;
  std::array<int, 4> FCellInk{};
  PeriodTile FCellPeriod;
  double FCellFactor = 1;
  bool FRendering = false;
  TgtColor FCellColor;
};

enum TgtShadingPatternType : uint8_t {
  ptSHADING_TYPE_1_FUNCTION_BASED = 0,
  ptSHADING_TYPE_2_AXIAL = 1,
  ptSHADING_TYPE_3_RADIAL = 2,
  ptSHADING_TYPE_4_FREE_FORM_GOURAUD_SHADED_TRIANGLE_MESH = 3,
  ptSHADING_TYPE_5_LATTICE_FORM_GOURAUD_SHADED_TRIANGLE_MESH = 4,
  ptSHADING_TYPE_6_COONS_PATCH_MESH = 5,
  ptSHADING_TYPE_7_TENSOR_PRODUCT_PATCH_MESH = 6,
};

class TgtPDShadingPattern : public TgtPDPattern {
 public:
  TgtPDShadingPattern(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject,
                      TgtShadingPatternType AType);
  ~TgtPDShadingPattern() override;
  TgtPatternType GetPatternType() const override { return ptShading; }

  // A dictionary with /ShadingType 1 to 7 (a stream does not count); its
  // matrix is read at once. nullptr otherwise.
  static std::unique_ptr<TgtPDShadingPattern> MakeShaddingPattern(TgtPDDocument* AParentDoc,
                                                                  TgtPDElement* AParentElement,
                                                                  const std::string& ATag,
                                                                  TgtPDBaseObject* ABaseObject);

  TgtShadingPatternType GetShadingPatternType() const { return FShadingPatternType; }
  // /Function through the function factory, kept; nullptr when absent or
  // not buildable. An array of one-output functions (one per colour
  // component) is kept whole and answers its first here.
  TgtPDFunction* GetFunction();
  // /Coords (up to 32 numbers; the rest 0).
  const TgtDoubleArray& GetCoords();
  // /Domain, default 0 1.
  const TgtDoubleArray& GetDomain();
  // /Extend, default two false values.
  const TgtBooleanArray& GetExtend();
  // /ColorSpace, kept; nullptr when absent or not supported.
  TgtPDColorSpace* GetColorSpace();
  // The colour at parametric value t: the function's outputs through the
  // shading's colour space (without one: 1 output gray, 3 or 4 the first
  // three as RGB, others black), each component 0 to 1. False without a
  // function.
  bool ColorAt(double t, double (&rgb)[3]);

  // Working arrays the render device fills.
  bool ColorsAssigned() const { return FColorsAssigned; }
  void SetColorsAssigned(bool v) { FColorsAssigned = v; }
  TgtDoubleArrayDynamic& GetColors() { return FColors; }
  TgtDoubleArrayDynamic& GetColorsAcrossPage() { return FColorsAccordPage; }
  TgtDoubleArrayDynamic& GetParametricVariables() { return FParametricVariablesArray; }
  TgtDoubleArrayDynamic& GetParametricVariablesAcrossPage() { return FParametricVariablesArrayAccordPage; }
  TgtDoubleArrayDynamic& ParametricVariablesArrayAccordPage() { return FParametricVariablesArrayAccordPage; }
  TgtDoubleArray& GetCoordsAccordingToUnitMatrix() { return FCoordsAccTounitTransform; }
  TgtDoublePointClass* StartPointTillPageBorder() const { return FStartPointTillPageBorder.get(); }
  TgtDoublePointClass* EndPointTillPageBorder() const { return FEndPointTillPageBorder.get(); }
  void SetPageBorderPoints(double sx, double sy, double ex, double ey);
  // Start x, y and end x, y at positions 0 to 3 when both border points are
  // set; zeros otherwise.
  TgtDoubleArray GetCoordsForAxisAcrossThePage() const;

 protected:
  TgtShadingPatternType FShadingPatternType;
  std::unique_ptr<TgtPDFunction> FFunction;
  std::vector<std::unique_ptr<TgtPDFunction>> FFunctions;  // an array of /Function
  bool FFunctionRead = false;
  TgtBooleanArray FExtend;
  bool FExtendRead = false;
  std::vector<double> FDomain;
  TgtDoubleArray FDomainDoubleArray{};
  bool FDomainRead = false;
  TgtDoubleArray FCoords{};
  bool FCoordsAssigned = false;
  std::unique_ptr<TgtPDColorSpace> FColorSpace;
  bool FColorSpaceRead = false;
  bool FColorsAssigned = false;
  TgtDoubleArrayDynamic FColors, FColorsAccordPage;
  TgtDoubleArray FCoordsAccTounitTransform{};
  TgtDoubleArrayDynamic FParametricVariablesArray, FParametricVariablesArrayAccordPage;
  std::unique_ptr<TgtDoublePointClass> FStartPointTillPageBorder, FEndPointTillPageBorder;
};

#define QR_SHADING_SUBCLASS(Name, Type)                                                                  \
  class Name : public TgtPDShadingPattern {                                                              \
   public:                                                                                               \
    Name(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject)          \
        : TgtPDShadingPattern(AParentDoc, AParentElement, ABaseObject, Type) {}                          \
  };
QR_SHADING_SUBCLASS(TgtPDShadingPatternFunctionbased, ptSHADING_TYPE_1_FUNCTION_BASED)
QR_SHADING_SUBCLASS(TgtPDShadingPatternAxial, ptSHADING_TYPE_2_AXIAL)
QR_SHADING_SUBCLASS(TgtPDShadingPatternFreeFormGouraudShadedTriangleMesh,
                    ptSHADING_TYPE_4_FREE_FORM_GOURAUD_SHADED_TRIANGLE_MESH)
QR_SHADING_SUBCLASS(TgtPDShadingPatternLatticeFormGouraudShadedTriangleMesh,
                    ptSHADING_TYPE_5_LATTICE_FORM_GOURAUD_SHADED_TRIANGLE_MESH)
QR_SHADING_SUBCLASS(TgtPDShadingPatternCoonsPatchMesh, ptSHADING_TYPE_6_COONS_PATCH_MESH)
QR_SHADING_SUBCLASS(TgtPDShadingPatternTensorProductPatchMesh, ptSHADING_TYPE_7_TENSOR_PRODUCT_PATCH_MESH)
#undef QR_SHADING_SUBCLASS

class TgtPDShadingPatternRadial : public TgtPDShadingPattern {
 public:
  TgtPDShadingPatternRadial(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject)
      : TgtPDShadingPattern(AParentDoc, AParentElement, ABaseObject, ptSHADING_TYPE_3_RADIAL) {}
  // The ring centres the render device computed; their count is the number
  // of rings drawn.
  std::vector<TgtDoublePointClass>& CentersOfCircles() { return FCentersOfCircles; }
  TgtDoubleArray& RadXYofTwoCircles() { return FRadXYofTwoCirclesAccTounitTransform; }
  TgtDoubleArray& RadialTransform() { return FRadialTransform; }

 private:
  std::vector<TgtDoublePointClass> FCentersOfCircles;
  TgtDoubleArray FRadXYofTwoCirclesAccTounitTransform{};
  TgtDoubleArray FRadialTransform{};
};

}  // namespace pdf
