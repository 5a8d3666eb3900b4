#pragma once
// An output device for the interpreter tests: every call becomes one text
// line with its arguments ("Fill m 10 20 l 30 20 l 30 40 h", "UpdateCTM 2 0
// 0 2 0 0", "DrawImage 2x2 inline"), and form XObjects are interpreted
// nested between "DrawFormXObject <tag>" and "EndForm <tag>". Type 3 glyph
// procedures are not interpreted. Helpers display a page into it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/content/export_device.h"

namespace pdf {
class TgtPDDocument;
class TgtPDPage;
}  // namespace pdf

namespace testsupport {

class RecordingDevice : public pdf::TgtPDExportDevice {
 public:
  RecordingDevice() { FUseDrawChar = true; }

  std::vector<std::string> lines;
  // What CheckPageSlice answers.
  bool acceptPage = true;
  // Forms are interpreted nested unless this is false.
  bool interpretForms = true;

  // Lines starting with the word (the whole first word must match).
  int Count(std::string_view word) const;
  // Lines whose first word is one of the painting calls.
  int Fills() const { return Count("Fill") + Count("EvenOddFill") + Count("DoPathShade"); }
  // The lines without the state updates: paints, clips, saves, images,
  // forms, page frame and text objects only.
  std::vector<std::string> Paints() const;
  std::string Joined(const std::vector<std::string>& which) const;

  bool CheckPageSlice(pdf::TgtObject* Page, double hDPI, double vDPI, int32_t Rotate, bool UseMediaBox, bool Crop,
                      double SliceX, double SliceY, double SliceW, double SliceH) override;
  void SetDefaultCTM(const pdf::TgtPDMatrix& Matrix) override;
  void StartPage(int32_t nPage, pdf::TgtPDState& State) override;
  void EndPage() override;
  void SaveState(pdf::TgtPDState&) override;
  void RestoreState(pdf::TgtPDState&) override;
  void UpdateAll(pdf::TgtPDState&) override;
  void UpdateCTM(pdf::TgtPDState&, const pdf::TgtPDMatrix& CTM) override;
  void UpdateLineDash(pdf::TgtPDState&) override;
  void UpdateFlatness(pdf::TgtPDState&) override;
  void UpdateLineJoin(pdf::TgtPDState&) override;
  void UpdateLineCap(pdf::TgtPDState&) override;
  void UpdateMiterLimit(pdf::TgtPDState&) override;
  void UpdateLineWidth(pdf::TgtPDState&) override;
  void UpdateFillColorSpace(pdf::TgtPDState&) override;
  void UpdateStrokeColorSpace(pdf::TgtPDState&) override;
  void UpdateFillColor(pdf::TgtPDState&) override;
  void UpdateStrokeColor(pdf::TgtPDState&) override;
  void UpdateFillOpacity(pdf::TgtPDState&) override;
  void UpdateStrokeOpacity(pdf::TgtPDState&) override;
  void UpdateExGStateforGroup(pdf::TgtPDState&) override;
  void EndExGState(pdf::TgtPDState&) override;
  void Stroke(pdf::TgtPDState&) override;
  void Fill(pdf::TgtPDState&) override;
  void EvenOddFill(pdf::TgtPDState&) override;
  void Clip(pdf::TgtPDState&) override;
  void EvenOddClip(pdf::TgtPDState&) override;
  void DoPathShade(pdf::TgtPDState&) override;
  void ProcessShadingPattern(pdf::TgtPDState&, pdf::TgtPDShadingPattern*, const pdf::TgtPDMatrix&, bool) override;
  void DrawImage(pdf::TgtPDState&, pdf::TgtPDImage* Image) override;
  void DrawFormXObject(pdf::TgtPDState&, pdf::TgtPDForm* Form) override;
  void NewTextObject(pdf::TgtPDState&) override;
  void EndTextObject(pdf::TgtPDState&) override;

  // Text. Strings are shown glyph by glyph (DrawChar) unless
  // SetUseDrawChar(false); Type 3 glyph procedures run only after
  // SetInterpretType3Chars(true).
  struct Glyph {
    // The origin on the page: points from the top-left corner of the
    // displayed box (rise included), as mutool trace's device space has it.
    double x = 0, y = 0;
    int32_t code = 0;
  };
  std::vector<Glyph> glyphs;
  void SetUseDrawChar(bool v) { FUseDrawChar = v; }
  void SetInterpretType3Chars(bool v) { FInterpretType3Chars = v; }
  void SetCIDToGIDNeeded(bool v) { FCIDToGIDNeeded = v; }
  void UpdateFont(pdf::TgtPDState&) override;
  void UpdateTextMatrix(pdf::TgtPDState&) override;
  void UpdateCharSpace(pdf::TgtPDState&) override;
  void UpdateRender(pdf::TgtPDState&) override;
  void UpdateRise(pdf::TgtPDState&) override;
  void UpdateWordSpace(pdf::TgtPDState&) override;
  void UpdateHorizScaling(pdf::TgtPDState&) override;
  void UpdateTextPos(pdf::TgtPDState&) override;
  void UpdateTextShift(pdf::TgtPDState&, double Shift) override;
  void BeginStringOp(pdf::TgtPDState&) override;
  void EndStringOp(pdf::TgtPDState&) override;
  void BeginString(pdf::TgtPDState&, const std::string& Str) override;
  void EndString(pdf::TgtPDState&) override;
  void DrawChar(pdf::TgtPDState&, double X, double Y, double Dx, double Dy, int32_t Code,
                const std::string& CharName) override;
  void RawTextOut(pdf::TgtPDState&, double X, double Y, const std::string& AText) override;

 private:
  void Add(std::string line) { lines.push_back(std::move(line)); }
};

// "%g" of a number.
std::string Num(double v);
// The state's path as "m x y l x y c x1 y1 x2 y2 x3 y3 h" (user space).
std::string PathText(const pdf::TgtPDState& State);

// Page PageNum (1-based) of the document at 72 dpi, whole page.
void DisplayPage(pdf::TgtPDDocument& Doc, int32_t PageNum, RecordingDevice& Device);

// The calls between the page's UpdateAll and its closing RestoreState.
std::vector<std::string> Body(const std::vector<std::string>& lines);
// The lines joined with "\n".
std::string Join(const std::vector<std::string>& lines);

}  // namespace testsupport
