#pragma once
// The abstract target of the content interpreter. The interpreter keeps the
// state itself and tells the device, operator by operator, what changed and
// what to paint; the page code adds the page frame. Every operation here is
// empty or a small default, so a device overrides only what it cares about.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/content/matrix.h"
#include "pdf/content/state.h"

namespace pdf {

class TgtPDShadingPattern;
class TgtPDImage;
class TgtPDForm;
class TgtPDDictionary;

using TgtUnicodes = std::vector<uint16_t>;

class TgtPDExportDevice : public TgtObject {
 public:
  TgtPDExportDevice() = default;
  TgtPDExportDevice(const TgtPDExportDevice&) = delete;
  TgtPDExportDevice& operator=(const TgtPDExportDevice&) = delete;

  // Operations in slot order.
  // Stores the matrix and its inverse; a singular matrix (which the page
  // code never passes) gets the identity as its inverse.
  virtual void SetDefaultCTM(const TgtPDMatrix& Matrix);
  virtual void WriteFromStoredMetafile(int32_t, int32_t) {}
  // False: the page is not drawn and no further call follows for it.
  virtual bool CheckPageSlice(TgtObject* /*Page*/, double /*hDPI*/, double /*vDPI*/, int32_t /*Rotate*/,
                              bool /*UseMediaBox*/, bool /*Crop*/, double /*SliceX*/, double /*SliceY*/,
                              double /*SliceW*/, double /*SliceH*/) {
    return true;
  }
  virtual void StartPage(int32_t /*nPage*/, TgtPDState& /*State*/) {}
  virtual void EndPage() {}
  virtual void ClearFonts() {}
  virtual void Dump() {}
  // Through the default inverse CTM (the identity before SetDefaultCTM).
  virtual void ConvertDevToUser(double Dx, double Dy, double& Ux, double& Uy);
  // Through the default CTM, plus 0.5 so that a later truncation of a
  // non-negative result rounds.
  virtual void ConvertUserToDev(double Ux, double Uy, double& Dx, double& Dy);
  virtual void SaveState(TgtPDState&) {}
  virtual void RestoreState(TgtPDState&) {}
  // The line, colour, opacity, overprint and transfer updates in a fixed
  // order; neither the CTM, the font nor any text update.
  virtual void UpdateAll(TgtPDState& State);
  // CTM is the matrix just concatenated; the state's CTM holds the product.
  virtual void UpdateCTM(TgtPDState&, const TgtPDMatrix& /*CTM*/) {}
  virtual void UpdateLineDash(TgtPDState&) {}
  virtual void UpdateFlatness(TgtPDState&) {}
  virtual void UpdateLineJoin(TgtPDState&) {}
  virtual void UpdateLineCap(TgtPDState&) {}
  virtual void UpdateMiterLimit(TgtPDState&) {}
  virtual void UpdateLineWidth(TgtPDState&) {}
  virtual void UpdateStrokeAdjust(TgtPDState&) {}
  virtual void UpdateFillColorSpace(TgtPDState&) {}
  virtual void UpdateStrokeColorSpace(TgtPDState&) {}
  virtual void UpdateFillColor(TgtPDState&) {}
  virtual void UpdateStrokeColor(TgtPDState&) {}
  virtual void UpdateBlendMode(TgtPDState&) {}
  virtual void UpdateFillOpacity(TgtPDState&) {}
  virtual void UpdateStrokeOpacity(TgtPDState&) {}
  virtual void UpdateFillOverPrint(TgtPDState&) {}
  virtual void UpdateStrokeOverPrint(TgtPDState&) {}
  virtual void UpdateTransfer(TgtPDState&) {}
  virtual void ClearSoftMask(TgtPDState&) {}
  virtual void UpdateExGStateforGroup(TgtPDState&) {}
  virtual void EndExGState(TgtPDState&) {}
  virtual void UpdateFont(TgtPDState&) {}
  virtual void UpdateTextMatrix(TgtPDState&) {}
  virtual void UpdateCharSpace(TgtPDState&) {}
  virtual void UpdateRender(TgtPDState&) {}
  virtual void UpdateRise(TgtPDState&) {}
  virtual void UpdateWordSpace(TgtPDState&) {}
  virtual void UpdateHorizScaling(TgtPDState&) {}
  virtual void UpdateTextPos(TgtPDState&) {}
  // Shift: the TJ number as written (thousandths of text space units).
  virtual void UpdateTextShift(TgtPDState&, double /*Shift*/) {}
  virtual void Stroke(TgtPDState&) {}
  virtual void Fill(TgtPDState&) {}
  virtual void EvenOddFill(TgtPDState&) {}
  virtual void Clip(TgtPDState&) {}
  virtual void EvenOddClip(TgtPDState&) {}
  virtual void ClipToStrokePath(TgtPDState&) {}
  virtual void DoPathShade(TgtPDState&) {}
  // IsSCN: a pattern fill (true) or the sh operator (false).
  virtual void ProcessShadingPattern(TgtPDState&, TgtPDShadingPattern* /*AshadingPattern*/,
                                     const TgtPDMatrix& /*ACTM*/, bool /*IsSCN*/) {}
  virtual void BeginStringOp(TgtPDState&) {}
  virtual void EndStringOp(TgtPDState&) {}
  virtual void BeginString(TgtPDState&, const std::string& /*Str*/) {}
  virtual void EndString(TgtPDState&) {}
  // X, Y: the text position before the glyph; Dx, Dy: its displacement.
  virtual void DrawChar(TgtPDState&, double /*X*/, double /*Y*/, double /*Dx*/, double /*Dy*/, int32_t /*Code*/,
                        const std::string& /*CharName*/) {}
  virtual void DrawString(const std::string& /*Str*/, TgtPDState&) {}
  virtual bool BeginType3Char(TgtPDState&, double /*X*/, double /*Y*/, double /*Dx*/, double /*Dy*/,
                              int32_t /*Code*/, const TgtUnicodes& /*Unicode*/, int32_t /*Len*/) {
    return false;
  }
  virtual void EndType3Char(TgtPDState&) {}
  virtual void EndTextObject(TgtPDState&) {}
  virtual void DrawImage(TgtPDState&, TgtPDImage* /*Image*/) {}
  virtual void DrawFormXObject(TgtPDState&, TgtPDForm* /*Form*/) {}
  virtual void ResetDevice(TgtPDState&) {}
  virtual void RawTextOut(TgtPDState&, double /*X*/, double /*Y*/, const std::string& /*AText*/) {}

  // Called by BT: a device that collects text starts a new text object
  // here. Empty in the base.
  virtual void NewTextObject(TgtPDState&) {}

  bool CIDToGIDNeeded() const { return FCIDToGIDNeeded; }
  void SetCIDToGIDNeeded(bool v) { FCIDToGIDNeeded = v; }
  // nullptr before the first SetDefaultCTM.
  const TgtPDMatrix* DefaultInverseCTM() const { return FDefaultInverseCTM.get(); }
  // Writing the inverse does nothing.
  void SetDefaultInverseCTM(const TgtPDMatrix&) {}
  const TgtPDMatrix* DefaultCTM() const { return FDefaultCTM.get(); }
  bool UseShadedFill() const { return FUseShadedFill; }
  bool NeedNonText() const { return FNeedNonText; }
  bool InterpretType3Chars() const { return FInterpretType3Chars; }
  bool UseDrawChar() const { return FUseDrawChar; }
  bool UseDrawForm() const { return FUseDrawForm; }
  bool UseTillingPatternFill() const { return FUseTillingPatternFill; }
  bool UpsideDown() const { return FUpsideDown; }
  bool CurrentDrawingIsSMask() const { return FCurrentDrawingIsSMask; }
  void SetCurrentDrawingIsSMask(bool v) { FCurrentDrawingIsSMask = v; }
  // The soft-mask dictionary of the "gs" whose group is drawn next
  // (borrowed; nullptr otherwise).
  const TgtPDDictionary* CurrentSoftMask() const { return FCurrentSoftMask; }
  void SetCurrentSoftMask(const TgtPDDictionary* v) { FCurrentSoftMask = v; }

 protected:
  // Capabilities: each device sets its own in its constructor.
  bool FCIDToGIDNeeded = false;
  std::unique_ptr<TgtPDMatrix> FDefaultInverseCTM;
  bool FUseShadedFill = false;
  bool FNeedNonText = false;
  bool FInterpretType3Chars = false;
  bool FUseDrawChar = false;
  bool FUseDrawForm = false;
  bool FUseTillingPatternFill = false;
  std::unique_ptr<TgtPDMatrix> FDefaultCTM;
  bool FUpsideDown = false;
  bool FCurrentDrawingIsSMask = false;
  const TgtPDDictionary* FCurrentSoftMask = nullptr;
};

}  // namespace pdf
