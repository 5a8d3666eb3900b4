#include "tests/support/recording_device.h"

#include <cstdio>

#include "pdf/content/content_stream.h"
#include "pdf/core/pd_document.h"
#include "pdf/fonts/pd_font.h"
#include "pdf/pages/image.h"
#include "pdf/pages/page.h"
#include "pdf/pages/xobject.h"

namespace testsupport {

using namespace pdf;

std::string Num(double v) {
  char s[32];
  std::snprintf(s, sizeof s, "%g", v == 0 ? 0.0 : v);
  return s;
}

namespace {

std::string Matrix(const TgtPDMatrix& m) {
  return Num(m.M11()) + " " + Num(m.M12()) + " " + Num(m.M21()) + " " + Num(m.M22()) + " " + Num(m.Dx()) + " " +
         Num(m.Dy());
}

const char* ModeName(const TgtPDColorSpace* cs) {
  static const char* const names[] = {"DeviceGray", "CalGray", "DeviceRGB", "CalRGB",     "DeviceCMYK", "Lab",
                                      "ICCBased",   "Indexed", "Separation", "DeviceN",   "Pattern"};
  if (!cs) return "none";
  const int m = cs->GetMode();
  return m >= 0 && m <= 10 ? names[m] : "?";
}

std::string Color(const TgtColor& c, const TgtPDColorSpace* cs) {
  const int n = cs ? std::max(cs->GetNoOfComps(), 1) : 4;
  std::string out;
  for (int i = 0; i < n && i < 32; ++i) {
    char v[32];
    std::snprintf(v, sizeof v, "%.4g", ComponentToReal(c.Comps[static_cast<size_t>(i)]));
    out += (i ? " " : "") + std::string(v);
  }
  return out;
}

}  // namespace

std::string PathText(const TgtPDState& State) {
  std::string out;
  const TgtPDPath& path = *State.Path();
  for (int32_t s = 0; s < path.SubPathCount(); ++s) {
    const TgtPDSubPath& sp = *path.GetSubPath(s);
    out += (out.empty() ? "m " : " m ") + Num(sp.X(0)) + " " + Num(sp.Y(0));
    for (int32_t i = 1; i < sp.PointCount();) {
      if (sp.Curve(i)) {
        out += " c";
        for (int32_t k = 0; k < 3; ++k) out += " " + Num(sp.X(i + k)) + " " + Num(sp.Y(i + k));
        i += 3;
      } else {
        out += " l " + Num(sp.X(i)) + " " + Num(sp.Y(i));
        ++i;
      }
    }
    if (sp.IsClosed()) out += " h";
  }
  return out;
}

int RecordingDevice::Count(std::string_view word) const {
  int n = 0;
  for (const std::string& l : lines)
    if (l.compare(0, word.size(), word) == 0 && (l.size() == word.size() || l[word.size()] == ' ')) ++n;
  return n;
}

std::vector<std::string> RecordingDevice::Paints() const {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.compare(0, 6, "Update") != 0 && l.compare(0, 11, "EndExGState") != 0 && l.compare(0, 13, "SetDefaultCTM") != 0)
      out.push_back(l);
  return out;
}

std::string RecordingDevice::Joined(const std::vector<std::string>& which) const {
  std::string out;
  for (const std::string& l : which) out += (out.empty() ? "" : "\n") + l;
  return out;
}

bool RecordingDevice::CheckPageSlice(TgtObject*, double, double, int32_t, bool, bool, double, double, double, double) {
  Add(std::string("CheckPageSlice ") + (acceptPage ? "yes" : "no"));
  return acceptPage;
}

void RecordingDevice::SetDefaultCTM(const TgtPDMatrix& Matrix_) {
  TgtPDExportDevice::SetDefaultCTM(Matrix_);
  Add("SetDefaultCTM " + Matrix(Matrix_));
}

void RecordingDevice::StartPage(int32_t nPage, TgtPDState&) { Add("StartPage " + std::to_string(nPage)); }
void RecordingDevice::EndPage() { Add("EndPage"); }
void RecordingDevice::SaveState(TgtPDState&) { Add("SaveState"); }
void RecordingDevice::RestoreState(TgtPDState&) { Add("RestoreState"); }
void RecordingDevice::UpdateAll(TgtPDState&) { Add("UpdateAll"); }
void RecordingDevice::UpdateCTM(TgtPDState&, const TgtPDMatrix& CTM) { Add("UpdateCTM " + Matrix(CTM)); }

void RecordingDevice::UpdateLineDash(TgtPDState& s) {
  const TgtDashArray* dash = nullptr;
  int32_t length = 0;
  double start = 0;
  s.GetLineDash(dash, length, start);
  std::string d;
  for (int32_t i = 0; i < length; ++i) d += (i ? " " : "") + Num((*dash)[static_cast<size_t>(i)]);
  Add("UpdateLineDash [" + d + "] " + Num(start));
}

void RecordingDevice::UpdateFlatness(TgtPDState& s) { Add("UpdateFlatness " + Num(s.Flatness())); }
void RecordingDevice::UpdateLineJoin(TgtPDState& s) { Add("UpdateLineJoin " + std::to_string(s.LineJoin())); }
void RecordingDevice::UpdateLineCap(TgtPDState& s) { Add("UpdateLineCap " + std::to_string(s.LineCap())); }
void RecordingDevice::UpdateMiterLimit(TgtPDState& s) { Add("UpdateMiterLimit " + Num(s.MiterLimit())); }
void RecordingDevice::UpdateLineWidth(TgtPDState& s) { Add("UpdateLineWidth " + Num(s.LineWidth())); }
void RecordingDevice::UpdateFillColorSpace(TgtPDState& s) {
  Add(std::string("UpdateFillColorSpace ") + ModeName(s.FillColorSpace()));
}
void RecordingDevice::UpdateStrokeColorSpace(TgtPDState& s) {
  Add(std::string("UpdateStrokeColorSpace ") + ModeName(s.StrokeColorSpace()));
}
void RecordingDevice::UpdateFillColor(TgtPDState& s) {
  TgtColor c;
  s.GetFillColor(c);
  Add("UpdateFillColor " + Color(c, s.FillColorSpace()));
}
void RecordingDevice::UpdateStrokeColor(TgtPDState& s) {
  TgtColor c;
  s.GetStrokeColor(c);
  Add("UpdateStrokeColor " + Color(c, s.StrokeColorSpace()));
}
void RecordingDevice::UpdateFillOpacity(TgtPDState& s) { Add("UpdateFillOpacity " + Num(s.FillOpacity())); }
void RecordingDevice::UpdateStrokeOpacity(TgtPDState& s) { Add("UpdateStrokeOpacity " + Num(s.StrokeOpacity())); }
void RecordingDevice::UpdateExGStateforGroup(TgtPDState&) { Add("UpdateExGStateforGroup"); }
void RecordingDevice::EndExGState(TgtPDState&) { Add("EndExGState"); }
void RecordingDevice::Stroke(TgtPDState& s) { Add("Stroke " + PathText(s)); }
void RecordingDevice::Fill(TgtPDState& s) { Add("Fill " + PathText(s)); }
void RecordingDevice::EvenOddFill(TgtPDState& s) { Add("EvenOddFill " + PathText(s)); }
void RecordingDevice::Clip(TgtPDState& s) { Add("Clip " + PathText(s)); }
void RecordingDevice::EvenOddClip(TgtPDState& s) { Add("EvenOddClip " + PathText(s)); }
void RecordingDevice::DoPathShade(TgtPDState&) { Add("DoPathShade"); }
void RecordingDevice::ProcessShadingPattern(TgtPDState&, TgtPDShadingPattern*, const TgtPDMatrix&, bool IsSCN) {
  Add(std::string("ProcessShadingPattern ") + (IsSCN ? "scn" : "sh"));
}

void RecordingDevice::DrawImage(TgtPDState&, TgtPDImage* Image) {
  std::string line = "DrawImage " + std::to_string(Image->Width()) + "x" + std::to_string(Image->Height());
  if (!Image->IsInlineImage()) {
    Add(line + " " + Image->TagName());
    return;
  }
  // An inline image's first data bytes, as the image's stream gives them.
  line += " inline";
  auto* stream = Image->BaseObject() && Image->BaseObject()->IsStream() ? static_cast<TgtPDStream*>(Image->BaseObject())
                                                                        : nullptr;
  if (stream && stream->GetStream()) {
    line += " ";
    for (int i = 0; i < 4; ++i) {
      const int c = stream->GetStream()->GetChar();
      if (c < 0) break;
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", c);
      line += hex;
    }
  }
  Add(line);
}

void RecordingDevice::DrawFormXObject(TgtPDState& State, TgtPDForm* Form) {
  Add("DrawFormXObject " + Form->TagName());
  auto* stream = Form->BaseObject() && Form->BaseObject()->IsStream() ? static_cast<TgtPDStream*>(Form->BaseObject())
                                                                      : nullptr;
  if (interpretForms && stream) {
    // The form draws on a copy: what it changes stays inside it.
    std::unique_ptr<TgtPDState> copy = State.Copy();
    if (const TgtPDMatrix* m = Form->Matrix()) copy->ConcatCTM(*m);
    TgtPDContentStream nested(Form->Document(), stream, Form);
    nested.SetIsNestedCall(true);
    nested.DispalyObject(this, copy.get(), Form->Resources());
  }
  Add("EndForm " + Form->TagName());
}

void RecordingDevice::NewTextObject(TgtPDState&) { Add("NewTextObject"); }
void RecordingDevice::EndTextObject(TgtPDState&) { Add("EndTextObject"); }

// ---- text ----

namespace {

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    out += digits[static_cast<uint8_t>(c) >> 4];
    out += digits[static_cast<uint8_t>(c) & 15];
  }
  return out;
}

}  // namespace

void RecordingDevice::UpdateFont(TgtPDState& s) {
  Add("UpdateFont " + (s.Font() ? s.Font()->Tag() : std::string("none")) + " " + Num(s.FontSize()));
}
void RecordingDevice::UpdateTextMatrix(TgtPDState& s) { Add("UpdateTextMatrix " + Matrix(*s.TextMatrix())); }
void RecordingDevice::UpdateCharSpace(TgtPDState& s) { Add("UpdateCharSpace " + Num(s.CharSpace())); }
void RecordingDevice::UpdateRender(TgtPDState& s) { Add("UpdateRender " + Num(s.Render())); }
void RecordingDevice::UpdateRise(TgtPDState& s) { Add("UpdateRise " + Num(s.Rise())); }
void RecordingDevice::UpdateWordSpace(TgtPDState& s) { Add("UpdateWordSpace " + Num(s.WordSpace())); }
void RecordingDevice::UpdateHorizScaling(TgtPDState& s) { Add("UpdateHorizScaling " + Num(s.HorizScaling())); }
void RecordingDevice::UpdateTextPos(TgtPDState& s) { Add("UpdateTextPos " + Num(s.CurX()) + " " + Num(s.CurY())); }
void RecordingDevice::UpdateTextShift(TgtPDState& s, double Shift) {
  Add("UpdateTextShift " + Num(Shift) + " at " + Num(s.CurX()) + " " + Num(s.CurY()));
}
void RecordingDevice::BeginStringOp(TgtPDState&) { Add("BeginStringOp"); }
void RecordingDevice::EndStringOp(TgtPDState&) { Add("EndStringOp"); }
void RecordingDevice::BeginString(TgtPDState&, const std::string& Str) { Add("BeginString <" + Hex(Str) + ">"); }
void RecordingDevice::EndString(TgtPDState&) { Add("EndString"); }

void RecordingDevice::DrawChar(TgtPDState& s, double X, double Y, double Dx, double Dy, int32_t Code,
                               const std::string& CharName) {
  Add("DrawChar " + Num(X) + " " + Num(Y) + " " + Num(Dx) + " " + Num(Dy) + " " + std::to_string(Code) +
      (CharName.empty() ? "" : " " + CharName));
  const TgtPDMatrix& t = *s.TextMatrix();
  const double tx = X * t.M11() + (Y + s.Rise()) * t.M21() + t.Dx();
  const double ty = X * t.M12() + (Y + s.Rise()) * t.M22() + t.Dy();
  double ux = 0, uy = 0;
  s.Transform(tx, ty, ux, uy);
  glyphs.push_back({ux, s.PageHeight() - uy, Code});
}

void RecordingDevice::RawTextOut(TgtPDState&, double X, double Y, const std::string& AText) {
  Add("RawTextOut " + Num(X) + " " + Num(Y) + " <" + Hex(AText) + ">");
}

std::vector<std::string> Body(const std::vector<std::string>& lines) {
  size_t from = 0, to = lines.size();
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == "UpdateAll") {
      from = i + 1;
      break;
    }
  for (size_t i = lines.size(); i > from; --i)
    if (lines[i - 1] == "RestoreState") {
      to = i - 1;
      break;
    }
  return {lines.begin() + static_cast<std::ptrdiff_t>(from), lines.begin() + static_cast<std::ptrdiff_t>(to)};
}

std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += (out.empty() ? "" : "\n") + l;
  return out;
}

void DisplayPage(TgtPDDocument& Doc, int32_t PageNum, RecordingDevice& Device) {
  TgtPDPage* page = Doc.GetPage(PageNum);
  if (page) page->Display(&Device, 72, 72, 0, false, true, false, false);
}

}  // namespace testsupport
