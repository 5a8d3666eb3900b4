#include "pdf/content/pattern.h"

#include <cmath>

#include "pdf/content/content_stream.h"
#include "pdf/core/containers.h"
#include "pdf/core/objects.h"
#include "pdf/core/pd_document.h"
#include "pdf/core/pd_stream.h"
#include "pdf/pages/rect.h"
#include "platform/raster/bitmap.h"

namespace pdf {

namespace {

bool NumberOf(const TgtPDBaseObject* o, double& out) {
  if (!o) return false;
  if (o->IsInteger()) {
    out = static_cast<double>(static_cast<const TgtPDInteger*>(o)->GetValue());
    return true;
  }
  if (o->IsReal()) {
    out = static_cast<double>(static_cast<const TgtPDReal*>(o)->GetValue());
    return std::isfinite(out);
  }
  return false;
}

TgtPDDictionary* DictOf(TgtPDBaseObject* o) {
  if (!o) return nullptr;
  if (o->IsStream()) return static_cast<TgtPDStream*>(o)->GetDict();
  if (o->IsDict()) return static_cast<TgtPDDictionary*>(o);
  return nullptr;
}

// Up to 32 numbers of an array; a non-number counts as 0.
int32_t ReadNumbers(const TgtPDBaseObject* o, TgtDoubleArray& out) {
  if (!o || !o->IsArray()) return 0;
  const auto* a = static_cast<const TgtPDArray*>(o);
  const int32_t n = std::min<int32_t>(a->GetLength(), static_cast<int32_t>(out.size()));
  for (int32_t i = 0; i < n; ++i) {
    double v = 0;
    NumberOf(a->Get(i), v);
    out[static_cast<size_t>(i)] = v;
  }
  return n;
}

}  // namespace

// ---- pattern ------------------------------------------------------------------------

TgtPDPattern::TgtPDPattern(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject) {
  FParentDoc = AParentDoc;
  FParentElement = AParentElement;
  FBaseObject = ABaseObject;
}

TgtPDPattern::~TgtPDPattern() = default;

TgtPDDocument* TgtPDPattern::Document() const { return static_cast<TgtPDDocument*>(FParentDoc); }

TgtPDDictionary* TgtPDPattern::Dict() const { return DictOf(FBaseObject); }

std::unique_ptr<TgtPDMatrix> TgtPDPattern::ReadMatrixfromArray(const TgtPDBaseObject* AArrayObj) {
  double v[6] = {1, 0, 0, 1, 0, 0};
  if (AArrayObj && AArrayObj->IsArray()) {
    const auto* a = static_cast<const TgtPDArray*>(AArrayObj);
    for (int32_t i = 0; i < 6 && i < a->GetLength(); ++i) NumberOf(a->Get(i), v[i]);
  }
  return std::make_unique<TgtPDMatrix>(v[0], v[1], v[2], v[3], v[4], v[5]);
}

TgtPDMatrix* TgtPDPattern::GetMatrix() {
  if (!FMatrix) {
    const TgtPDDictionary* d = Dict();
    const TgtPDBaseObject* m = d ? d->LookUp("Matrix") : nullptr;
    FMatrix = m && m->IsArray() ? ReadMatrixfromArray(m) : std::make_unique<TgtPDMatrix>();
  }
  return FMatrix.get();
}

TgtPDContentStream* TgtPDPattern::GetContent() {
  if (!FContent && FBaseObject && FBaseObject->IsStream()) {
    FContent = std::make_unique<TgtPDContentStream>(Document(), static_cast<TgtPDStream*>(FBaseObject), this);
    FContent->SetIsPatternStream(true);
    FContent->SetIsNestedCall(true);
  }
  return FContent.get();
}

TgtPDResource* TgtPDPattern::GetResources() {
  if (!FBaseObject || !FBaseObject->IsStream()) return nullptr;
  if (!FResourcesRead) {
    FResourcesRead = true;
    const TgtPDDictionary* d = Dict();
    TgtPDBaseObject* r = d ? d->LookUp("Resources") : nullptr;
    if (r && r->IsDict()) FResources = std::make_unique<TgtPDResource>(Document(), r, this);
  }
  if (FResources) return FResources.get();
  return dynamic_cast<TgtPDResource*>(FParentElement);
}

std::unique_ptr<TgtPDPattern> TgtPDPattern::MakePattern(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement,
                                                        const std::string& ATag, TgtPDBaseObject* ABaseObject) {
  TgtPDDictionary* d = DictOf(ABaseObject);
  const TgtPDBaseObject* type = d ? d->LookUp("PatternType") : nullptr;
  if (!type || !type->IsInteger()) return nullptr;
  std::unique_ptr<TgtPDPattern> result;
  switch (static_cast<const TgtPDInteger*>(type)->GetValue()) {
    case 1: result = std::make_unique<TgtPDTilingPattern>(AParentDoc, AParentElement, ABaseObject); break;
    case 2: {
      std::unique_ptr<TgtPDShadingPattern> shading =
          TgtPDShadingPattern::MakeShaddingPattern(AParentDoc, AParentElement, ATag, d->LookUp("Shading"));
      if (!shading) return nullptr;
      const TgtPDBaseObject* m = ABaseObject->IsDict() ? d->LookUp("Matrix") : nullptr;
      if (m && m->IsArray()) shading->SetMatrix(ReadMatrixfromArray(m));
      result = std::move(shading);
      break;
    }
    default: return nullptr;
  }
  result->SetTag(ATag);
  return result;
}

// ---- tiling pattern ------------------------------------------------------------------

TgtPDTilingPattern::~TgtPDTilingPattern() = default;

TgtPDRect* TgtPDTilingPattern::GetBBox() {
  if (!FBBoxRead) {
    FBBoxRead = true;
    const TgtPDDictionary* d = Dict();
    TgtPDBaseObject* b = d ? d->LookUp("BBox") : nullptr;
    if (b && b->IsArray()) FBBox = std::make_unique<TgtPDRect>(static_cast<TgtPDArray*>(b));
  }
  return FBBox.get();
}

double TgtPDTilingPattern::GetCellXSpacing() {
  if (!FStepsRead) {
    FStepsRead = true;
    const TgtPDDictionary* d = Dict();
    if (d) {
      if (!NumberOf(d->LookUp("XStep"), FCellXSpacing)) FCellXSpacing = -1;
      if (!NumberOf(d->LookUp("YStep"), FCellYSpacing)) FCellYSpacing = -1;
    }
  }
  return FCellXSpacing;
}

double TgtPDTilingPattern::GetCellYSpacing() {
  GetCellXSpacing();
  return FCellYSpacing;
}

int32_t TgtPDTilingPattern::GetPaintType() {
  if (!FPaintTypeRead) {
    FPaintTypeRead = true;
    const TgtPDDictionary* d = Dict();
    TgtPDBaseObject* p = d ? d->LookUp("PaintType") : nullptr;
    if (p && p->IsInteger()) FPaintType = static_cast<TgtPDInteger*>(p);
  }
  return FPaintType ? static_cast<int32_t>(FPaintType->GetValue()) : 0;
}

void TgtPDTilingPattern::SetProcessedBMTileStream(std::unique_ptr<raster::Bitmap> ACell) {
  FProcessedBMTileStream = std::move(ACell);
  FCellInk = {};
  FCellPeriod = PeriodTile{};
}

// ---- shading pattern -----------------------------------------------------------------

TgtPDShadingPattern::TgtPDShadingPattern(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement,
                                         TgtPDBaseObject* ABaseObject, TgtShadingPatternType AType)
    : TgtPDPattern(AParentDoc, AParentElement, ABaseObject), FShadingPatternType(AType) {}

TgtPDShadingPattern::~TgtPDShadingPattern() = default;

std::unique_ptr<TgtPDShadingPattern> TgtPDShadingPattern::MakeShaddingPattern(TgtPDDocument* AParentDoc,
                                                                              TgtPDElement* AParentElement,
                                                                              const std::string& ATag,
                                                                              TgtPDBaseObject* ABaseObject) {
  // Mesh shadings live in streams: those are not read.
  if (!ABaseObject || !ABaseObject->IsDict()) return nullptr;
  const TgtPDBaseObject* type = static_cast<TgtPDDictionary*>(ABaseObject)->LookUp("ShadingType");
  if (!type || !type->IsInteger()) return nullptr;
  std::unique_ptr<TgtPDShadingPattern> s;
  switch (static_cast<const TgtPDInteger*>(type)->GetValue()) {
    case 1: s = std::make_unique<TgtPDShadingPatternFunctionbased>(AParentDoc, AParentElement, ABaseObject); break;
    case 2: s = std::make_unique<TgtPDShadingPatternAxial>(AParentDoc, AParentElement, ABaseObject); break;
    case 3: s = std::make_unique<TgtPDShadingPatternRadial>(AParentDoc, AParentElement, ABaseObject); break;
    case 4:
      s = std::make_unique<TgtPDShadingPatternFreeFormGouraudShadedTriangleMesh>(AParentDoc, AParentElement,
                                                                                 ABaseObject);
      break;
    case 5:
      s = std::make_unique<TgtPDShadingPatternLatticeFormGouraudShadedTriangleMesh>(AParentDoc, AParentElement,
                                                                                    ABaseObject);
      break;
    case 6: s = std::make_unique<TgtPDShadingPatternCoonsPatchMesh>(AParentDoc, AParentElement, ABaseObject); break;
    case 7:
      s = std::make_unique<TgtPDShadingPatternTensorProductPatchMesh>(AParentDoc, AParentElement, ABaseObject);
      break;
    default: return nullptr;
  }
  s->GetMatrix();
  s->SetTag(ATag);
  return s;
}

TgtPDFunction* TgtPDShadingPattern::GetFunction() {
  if (!FFunctionRead) {
    FFunctionRead = true;
    const TgtPDDictionary* d = Dict();
    TgtPDBaseObject* f = d && FBaseObject->IsDict() ? d->LookUp("Function") : nullptr;
    if (f && f->IsArray()) {
      // One function per colour component, each of one output.
      const auto* a = static_cast<const TgtPDArray*>(f);
      const int32_t n = a->GetLength();
      if (n < 1 || n > 32) return nullptr;
      for (int32_t i = 0; i < n; ++i) {
        std::unique_ptr<TgtPDFunction> one = TgtPDFunction::MakeFunction(a->Get(i));
        if (!one || one->GetOutputSize() < 1) {
          FFunctions.clear();
          return nullptr;
        }
        FFunctions.push_back(std::move(one));
      }
    } else {
      FFunction = TgtPDFunction::MakeFunction(f);
    }
  }
  if (FFunction) return FFunction.get();
  return FFunctions.empty() ? nullptr : FFunctions.front().get();
}

const TgtDoubleArray& TgtPDShadingPattern::GetCoords() {
  if (!FCoordsAssigned) {
    FCoordsAssigned = true;
    const TgtPDDictionary* d = Dict();
    if (d && FBaseObject->IsDict()) ReadNumbers(d->LookUp("Coords"), FCoords);
  }
  return FCoords;
}

const TgtDoubleArray& TgtPDShadingPattern::GetDomain() {
  if (!FDomainRead) {
    FDomainRead = true;
    const TgtPDDictionary* d = Dict();
    TgtDoubleArray values{};
    const int32_t n = d && FBaseObject->IsDict() ? ReadNumbers(d->LookUp("Domain"), values) : 0;
    if (n >= 2) {
      FDomain.assign(values.begin(), values.begin() + n);
    } else {
      FDomain = {0, 1};
    }
    std::copy(FDomain.begin(), FDomain.end(), FDomainDoubleArray.begin());
  }
  return FDomainDoubleArray;
}

const TgtBooleanArray& TgtPDShadingPattern::GetExtend() {
  if (!FExtendRead) {
    FExtendRead = true;
    FExtend = {false, false};
    const TgtPDDictionary* d = Dict();
    const TgtPDBaseObject* e = d && FBaseObject->IsDict() ? d->LookUp("Extend") : nullptr;
    if (e && e->IsArray()) {
      const auto* a = static_cast<const TgtPDArray*>(e);
      for (int32_t i = 0; i < 2 && i < a->GetLength(); ++i) {
        const TgtPDBaseObject* b = a->Get(i);
        FExtend[static_cast<size_t>(i)] = b && b->IsBoolean() && static_cast<const TgtPDBoolean*>(b)->GetValue();
      }
    }
  }
  return FExtend;
}

TgtPDColorSpace* TgtPDShadingPattern::GetColorSpace() {
  if (!FColorSpaceRead) {
    FColorSpaceRead = true;
    const TgtPDDictionary* d = Dict();
    TgtPDBaseObject* cs = d ? d->LookUp("ColorSpace") : nullptr;
    if (cs) {
      FColorSpace = TgtPDColorSpace::MakeColorSpace(cs, "");
      // A named space of the resources (a /ColorSpace entry by name).
      if (!FColorSpace && cs->IsName())
        if (auto* r = dynamic_cast<TgtPDResource*>(FParentElement))
          if (TgtPDColorSpace* listed = r->LookUpColorSpace(static_cast<TgtPDName*>(cs)->GetValue()))
            FColorSpace = listed->Copy();
    }
  }
  return FColorSpace.get();
}

bool TgtPDShadingPattern::ColorAt(double t, double (&rgb)[3]) {
  TgtPDFunction* f = GetFunction();
  if (!f) return false;
  TgtDoubleArray in{}, out{};
  in[0] = t;
  int32_t n = 0;
  if (FFunction) {
    FFunction->Transform(in, out);
    n = FFunction->GetOutputSize();
  } else {
    for (size_t i = 0; i < FFunctions.size(); ++i) {
      TgtDoubleArray one{};
      FFunctions[i]->Transform(in, one);
      out[i] = one[0];
    }
    n = static_cast<int32_t>(FFunctions.size());
  }
  rgb[0] = rgb[1] = rgb[2] = 0;
  const TgtPDColorSpace* cs = GetColorSpace();
  if (cs && cs->GetMode() != csPattern && cs->GetNoOfComps() == n) {
    TgtColor c;
    for (int32_t i = 0; i < n; ++i) c.Comps[static_cast<size_t>(i)] = RealToComponent(out[static_cast<size_t>(i)]);
    TgtRGB v;
    cs->GetRGB(c, v);
    rgb[0] = ClampUnit(ComponentToReal(v.R));
    rgb[1] = ClampUnit(ComponentToReal(v.G));
    rgb[2] = ClampUnit(ComponentToReal(v.B));
    return true;
  }
  if (n == 1) {
    rgb[0] = rgb[1] = rgb[2] = ClampUnit(out[0]);
  } else if (n == 3 || n == 4) {
    for (int i = 0; i < 3; ++i) rgb[i] = ClampUnit(out[static_cast<size_t>(i)]);
  }
  return true;
}

void TgtPDShadingPattern::SetPageBorderPoints(double sx, double sy, double ex, double ey) {
  FStartPointTillPageBorder = std::make_unique<TgtDoublePointClass>(TgtDoublePointClass{sx, sy});
  FEndPointTillPageBorder = std::make_unique<TgtDoublePointClass>(TgtDoublePointClass{ex, ey});
}

TgtDoubleArray TgtPDShadingPattern::GetCoordsForAxisAcrossThePage() const {
  TgtDoubleArray r{};
  if (FStartPointTillPageBorder && FEndPointTillPageBorder) {
    r[0] = FStartPointTillPageBorder->Fx;
    r[1] = FStartPointTillPageBorder->Fy;
    r[2] = FEndPointTillPageBorder->Fx;
    r[3] = FEndPointTillPageBorder->Fy;
  }
  return r;
}

}  // namespace pdf
