#include "pdf/content/export_device.h"

namespace pdf {

void TgtPDExportDevice::SetDefaultCTM(const TgtPDMatrix& Matrix) {
  if (!FDefaultCTM) FDefaultCTM = std::make_unique<TgtPDMatrix>();
  if (!FDefaultInverseCTM) FDefaultInverseCTM = std::make_unique<TgtPDMatrix>();
  FDefaultCTM->Assign(Matrix);
  const double a = Matrix.M11(), b = Matrix.M12(), c = Matrix.M21(), d = Matrix.M22(), e = Matrix.Dx(),
               f = Matrix.Dy();
  const double det = a * d - b * c;
  if (det == 0) {
    FDefaultInverseCTM->SetValues(1, 0, 0, 1, 0, 0);
    return;
  }
  const double k = 1 / det;
  FDefaultInverseCTM->SetValues(d * k, -b * k, -c * k, a * k, k * (c * f - d * e), k * (b * e - a * f));
}

void TgtPDExportDevice::ConvertDevToUser(double Dx, double Dy, double& Ux, double& Uy) {
  const TgtPDMatrix I = FDefaultInverseCTM ? *FDefaultInverseCTM : TgtPDMatrix();
  Ux = I.M11() * Dx + I.M21() * Dy + I.Dx();
  Uy = I.M12() * Dx + I.M22() * Dy + I.Dy();
}

void TgtPDExportDevice::ConvertUserToDev(double Ux, double Uy, double& Dx, double& Dy) {
  const TgtPDMatrix M = FDefaultCTM ? *FDefaultCTM : TgtPDMatrix();
  Dx = M.M11() * Ux + M.M21() * Uy + M.Dx() + 0.5;
  Dy = M.M12() * Ux + M.M22() * Uy + M.Dy() + 0.5;
}

void TgtPDExportDevice::UpdateAll(TgtPDState& State) {
  UpdateLineDash(State);
  UpdateFlatness(State);
  UpdateLineJoin(State);
  UpdateLineCap(State);
  UpdateMiterLimit(State);
  UpdateLineWidth(State);
  UpdateStrokeAdjust(State);
  UpdateFillColorSpace(State);
  UpdateFillColor(State);
  UpdateStrokeColorSpace(State);
  UpdateStrokeColor(State);
  UpdateBlendMode(State);
  UpdateFillOpacity(State);
  UpdateStrokeOpacity(State);
  UpdateFillOverPrint(State);
  UpdateStrokeOverPrint(State);
  UpdateTransfer(State);
}

}  // namespace pdf
