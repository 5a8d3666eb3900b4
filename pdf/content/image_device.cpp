#include "pdf/content/image_device.h"
#include "pdf/content/image_device_fonts.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "pdf/pages/resource.h"
#include "platform/gdi/gdi.h"
#include "platform/raster/metafile.h"
#include "platform/rtl/streams.h"

namespace pdf {

namespace {

// The recording carries singles; a user-space coordinate beyond this is
// taken at this value (far outside any page at any sane scale).
constexpr double kMaxCoordinate = 1e7;

float Coord(double v) { return static_cast<float>(std::clamp(v, -kMaxCoordinate, kMaxCoordinate)); }

uint8_t ByteOf(TgtColorComp c) {
  const long v = std::lround(static_cast<double>(c) * 255.0 / 65536.0);
  return static_cast<uint8_t>(std::clamp<long>(v, 0, 255));
}

uint8_t AlphaOf(double opacity255) {
  return static_cast<uint8_t>(std::clamp<long>(std::lround(opacity255), 0, 255));
}

raster::Color ColorOf(const TgtRGB& rgb, double opacity255) {
  return raster::Color(AlphaOf(opacity255), ByteOf(rgb.R), ByteOf(rgb.G), ByteOf(rgb.B));
}

// a then b, both in the raster layer's row-vector convention.
void Multiply(const double (&a)[6], const double (&b)[6], double (&out)[6]) {
  const double r[6] = {a[0] * b[0] + a[1] * b[2],        a[0] * b[1] + a[1] * b[3],
                       a[2] * b[0] + a[3] * b[2],        a[2] * b[1] + a[3] * b[3],
                       a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]};
  std::copy(r, r + 6, out);
}

}  // namespace

TgtPDImageDevice::TgtPDImageDevice(rtl::Stream* aImage, bool allowAntiAlias, bool /*aUseGDI*/,
                                   bool aUseDualEMFPlus)
    : FImage(aImage), FAllowAntiAlias(allowAntiAlias), FUseDualEMFPLus(aUseDualEMFPlus) {
  FCIDToGIDNeeded = true;
  FUseShadedFill = true;
  FNeedNonText = true;
  FInterpretType3Chars = true;
  FUseDrawChar = true;
  FUseDrawForm = true;
  FUseTillingPatternFill = true;
  FUpsideDown = true;
  FCurrentDrawingIsSMask = false;
}

TgtPDImageDevice::~TgtPDImageDevice() {
  // A page left open (its drawing failed before EndPage) ends without
  // being appended.
  ComposeMasksAbove(0, false);
  FNewMask.reset();
  FGraphics.reset();
  FGPImage.reset();
}

// ---- page frame -----------------------------------------------------------------

void TgtPDImageDevice::StartPage(int32_t /*nPage*/, TgtPDState& State) {
  FWidth = State.PageWidth();
  FHeight = State.PageHeight();
  FPageHeight = State.PageHeight();
  if (State.PageWidth() < 0) State.SetPageWidth(-State.PageWidth());
  if (State.PageHeight() < 0) State.SetPageHeight(-State.PageHeight());
  const double width = State.PageWidth(), height = State.PageHeight();

  ComposeMasksAbove(0, false);
  FNewMask.reset();
  FMaskDrawing = 0;
  FTargetScale = 1;
  FGraphics.reset();
  FGPImage.reset();
  FCurrentMatrix.reset();
  FStateStack.clear();
  FWorld = World{};
  FGlyphWorld = false;
  FTextClip.reset();
  const raster::RectF frame{0, 0, static_cast<float>(width), static_cast<float>(height)};
  gdi::HDC screen = gdi::GetDC();
  try {
    // The metafile keeps the bytes; EndPage takes them over.
    FGPImage = std::make_unique<raster::Metafile>(
        screen, &frame, raster::MetafileFrameUnit::Pixel,
        FUseDualEMFPLus ? raster::EmfType::EmfPlusDual : raster::EmfType::EmfPlusOnly);
  } catch (...) {
    gdi::ReleaseDC(screen);
    throw;
  }
  gdi::ReleaseDC(screen);

  FGraphics = std::make_unique<raster::Graphics>(*FGPImage);
  FGraphics->SetInterpolationMode(raster::InterpolationMode::HighQuality);
  FGraphics->SetPageUnit(raster::Unit::Pixel);
  FGraphics->SetPixelOffsetMode(raster::PixelOffsetMode::HighQuality);
  FGraphics->SetTextContrast(4);

  FPen = std::make_unique<raster::Pen>(raster::Color(0, 0, 0), 1.0f);
  FBrush = std::make_unique<raster::SolidBrush>(raster::Color(255, 255, 255));
  if (!FTransparantBackground) FGraphics->FillRectangle(*FBrush, frame);
  if (FAllowAntiAlias) {
    FGraphics->SetSmoothingMode(raster::SmoothingMode::AntiAlias);
    FGraphics->SetTextRenderingHint(raster::TextRenderingHint::AntiAlias);
  } else {
    FGraphics->SetTextRenderingHint(raster::TextRenderingHint::SingleBitPerPixel);
    FGraphics->SetSmoothingMode(raster::SmoothingMode::HighQuality);
  }
  FFillOpacity = FStrokeOpacity = 255;
  if (State.CTM()) UpdateCTM(State, *State.CTM());
}

void TgtPDImageDevice::EndPage() {
  // A mask still pending when the content ends is composed: its content
  // would be lost otherwise.
  try {
    ComposeMasksAbove(0, true);
  } catch (...) {
    ComposeMasksAbove(0, false);
  }
  FNewMask.reset();
  FPen.reset();
  FBrush.reset();
  FCurrentMatrix.reset();
  FStateStack.clear();
  // Deleting the graphics completes the recording.
  FGraphics.reset();
  if (!FGPImage) return;
  std::string page = FGPImage->TakeEmf();
  FGPImage.reset();
  if (!FImage || page.empty()) return;
  // An empty memory stream takes the page's bytes over rather than a copy
  // of them (a page of images records tens of megabytes).
  auto* memory = dynamic_cast<rtl::MemoryStream*>(FImage);
  if (memory && memory->Size() == 0) {
    *memory = rtl::MemoryStream(std::move(page));
    memory->Seek(0, rtl::SeekOrigin::End);
    return;
  }
  FImage->WriteBuffer(page.data(), static_cast<int64_t>(page.size()));
}

// ---- states and the transform -------------------------------------------------------

void TgtPDImageDevice::SetWorld(const World& w) {
  FWorld = w;
  bool usable = true;
  for (double v : w.m)
    if (!std::isfinite(v) || std::fabs(v) > kMaxTransformValue) usable = false;
  const double det = w.m[0] * w.m[3] - w.m[1] * w.m[2];
  if (!(std::fabs(det) > 1e-12)) usable = false;
  FWorld.usable = usable;
  if (usable && FGraphics)
    SetTargetTransform(raster::Matrix(static_cast<float>(w.m[0]), static_cast<float>(w.m[1]),
                                      static_cast<float>(w.m[2]), static_cast<float>(w.m[3]),
                                      static_cast<float>(w.m[4]), static_cast<float>(w.m[5])));
}

void TgtPDImageDevice::UpdateCTM(TgtPDState& State, const TgtPDMatrix& CTM) {
  TgtPDMatrix m(CTM);
  if (m.Dy() < 0 && State.Y2() < 0) m.SetDy(m.Dy() + State.Y2());
  const double device[6] = {m.M11(), -m.M12(), -m.M21(), m.M22(), m.Dx(), -m.Dy()};
  const bool first = !FCurrentMatrix;
  FCurrentMatrix = std::make_unique<raster::Matrix>(
      static_cast<float>(device[0]), static_cast<float>(device[1]), static_cast<float>(device[2]),
      static_cast<float>(device[3]), static_cast<float>(device[4]), static_cast<float>(device[5]));
  World w;
  if (first) {
    const double set[6] = {device[0], device[1], device[2], device[3], device[4], FPageHeight + device[5]};
    std::copy(set, set + 6, w.m);
    FPatternBase = w;
  } else {
    Multiply(device, FWorld.m, w.m);
  }
  SetWorld(w);
}

void TgtPDImageDevice::Fortest(float X, float Y) {
  World w;
  const double t[6] = {1, 0, 0, 1, X, -static_cast<double>(Y)};
  Multiply(t, FWorld.m, w.m);
  SetWorld(w);
}

void TgtPDImageDevice::SaveState(TgtPDState&) {
  if (!FGraphics) return;
  RestoreGlyphWorld();
  FStateStack.push_back({FGraphics->Save(), FWorld, FGraphics.get()});
}

void TgtPDImageDevice::RestoreState(TgtPDState& State) {
  if (FGraphics && !FStateStack.empty()) {
    const Saved saved = FStateStack.back();
    FStateStack.pop_back();
    if (saved.graphics == FGraphics.get()) {
      FGraphics->Restore(saved.token);
      FWorld = saved.world;
    } else {
      // Saved on another target (a soft mask began or ended since): only
      // the transform comes back.
      SetWorld(saved.world);
    }
    const raster::Matrix t = FGraphics->GetTransform();
    FCurrentMatrix = std::make_unique<raster::Matrix>(t);
  }
  UpdateAll(State);
}

void TgtPDImageDevice::ResetDevice(TgtPDState& State) {
  do RestoreState(State);
  while (!FStateStack.empty());
}

// ---- paths ----------------------------------------------------------------------------

raster::Path TgtPDImageDevice::ConvertPathToGPPath(const TgtPDState& State, raster::FillMode Mode) const {
  raster::Path out(Mode);
  const TgtPDPath* path = State.Path();
  if (!path) return out;
  const int32_t count = path->SubPathCount();
  for (int32_t s = 0; s < count; ++s) {
    const TgtPDSubPath* sub = path->GetSubPath(s);
    out.StartFigure();
    int32_t i = 0;
    for (int32_t k = 0; k < sub->NumPoints(); ++k) {
      const raster::PointF p{Coord(sub->X(i)), Coord(-sub->Y(i))};
      if (sub->Curve(i + 1)) {
        out.AddBezier(p, {Coord(sub->X(i + 1)), Coord(-sub->Y(i + 1))}, {Coord(sub->X(i + 2)), Coord(-sub->Y(i + 2))},
                      {Coord(sub->X(i + 3)), Coord(-sub->Y(i + 3))});
        i += 3;
      } else {
        raster::PointF q{Coord(sub->X(i + 1)), Coord(-sub->Y(i + 1))};
        // A lone dot would vanish: in a one-sub-path path it becomes a line
        // one unit up.
        if (count == 1 && sub->X(i) == sub->X(i + 1) && sub->Y(i) == sub->Y(i + 1))
          q.Y = Coord(-(sub->Y(i + 1) + 1));
        out.AddLine(p, q);
        i += 1;
      }
    }
    // Every closed sub-path closes its figure, so its first corner is
    // joined like the others.
    if (sub->IsClosed()) out.CloseFigure();
  }
  return out;
}

void TgtPDImageDevice::ApplyLineDash(const TgtPDState& State) {
  if (!FPen) return;
  const TgtDashArray* dash = nullptr;
  int32_t length = 0;
  double phase = 0;
  State.GetLineDash(dash, length, phase);
  if (!dash || length <= 0 || dash->empty()) {
    FPen->SetDashStyle(raster::DashStyle::Solid);
    return;
  }
  const double width = State.LineWidth() == 0 ? 1 : State.LineWidth();
  std::vector<float> pattern;
  const size_t n = std::min(static_cast<size_t>(length), dash->size());
  for (size_t i = 0; i < n; ++i) {
    float e = static_cast<float>((*dash)[i] / width);
    if (e == 0) e = 0.1f;
    pattern.push_back(e);
  }
  if (pattern.size() % 2 == 1) pattern.insert(pattern.end(), pattern.begin(), pattern.end());
  FPen->SetDashStyle(raster::DashStyle::Custom);
  // The phase is a length along the path: in the pen's units of the width.
  FPen->SetDashOffset(static_cast<float>(phase / width));
  FPen->SetDashPattern(pattern.data(), pattern.size());
}

void TgtPDImageDevice::DashFor(const TgtPDState& State, const raster::Path& Path) {
  ApplyLineDash(State);
  if (FPen->GetDashStyle() == raster::DashStyle::Solid) return;
  // The control polygon is at least as long as the path.
  double length = 0;
  const std::vector<raster::PointF>& pts = Path.GetPathPoints();
  const std::vector<uint8_t>& types = Path.GetPathTypes();
  for (size_t i = 1; i < pts.size(); ++i) {
    if ((types[i] & raster::PathPointTypeMask) == raster::PathPointTypeStart) continue;
    length += std::hypot(static_cast<double>(pts[i].X) - pts[i - 1].X, static_cast<double>(pts[i].Y) - pts[i - 1].Y);
  }
  double period = 0;
  for (float d : FPen->GetDashPattern()) period += d;
  const double* m = FWorld.m;
  const double scale = std::sqrt(std::max(m[0] * m[0] + m[1] * m[1], m[2] * m[2] + m[3] * m[3]));
  // A pen of width 0 dashes in device pixels, any other in user units.
  const double dashes = FPen->GetWidth() > 0 ? length / (period * FPen->GetWidth())
                                             : length * scale / period;
  if (!(dashes * FPen->GetDashPattern().size() / 2 <= kMaxDashes)) FPen->SetDashStyle(raster::DashStyle::Solid);
}

void TgtPDImageDevice::GetPathLeftTop(const raster::Path& Path, float& Left, float& Top) {
  Left = 2147483647.0f;
  Top = -2147483648.0f;
  for (const raster::PointF& p : Path.GetPathPoints()) {
    Left = std::min(Left, p.X);
    Top = std::max(Top, p.Y);
  }
}

raster::Matrix TgtPDImageDevice::FlipMatrix(const raster::Matrix& M) {
  const std::array<float, 6> e = M.GetElements();
  return raster::Matrix(e[0], -e[1], -e[2], e[3], e[4], -e[5]);
}

// ---- painting -----------------------------------------------------------------------

void TgtPDImageDevice::PaintFill(TgtPDState& State, raster::FillMode Mode) {
  RestoreGlyphWorld();
  if (!CanPaint()) return;
  raster::Path path = ConvertPathToGPPath(State, Mode);
  if (TgtPDPattern* pattern = State.FillPattern()) {
    if (AsShadingPattern(pattern))
      FillWithShadingPattern(path, State);
    else
      FillWithTilingPattern(path, State);
    return;
  }
  FGraphics->FillPath(*FBrush, path);
}

void TgtPDImageDevice::Fill(TgtPDState& State) { PaintFill(State, raster::FillMode::Winding); }

void TgtPDImageDevice::EvenOddFill(TgtPDState& State) { PaintFill(State, raster::FillMode::Alternate); }

void TgtPDImageDevice::Stroke(TgtPDState& State) {
  RestoreGlyphWorld();
  if (!CanPaint()) return;
  const raster::Path path = ConvertPathToGPPath(State, raster::FillMode::Alternate);
  DashFor(State, path);
  FGraphics->DrawPath(*FPen, path);
}

void TgtPDImageDevice::ClipTo(TgtPDState& State, raster::FillMode Mode) {
  RestoreGlyphWorld();
  if (!CanPaint()) return;
  FGraphics->SetClip(ConvertPathToGPPath(State, Mode), raster::CombineMode::Intersect);
}

void TgtPDImageDevice::Clip(TgtPDState& State) { ClipTo(State, raster::FillMode::Winding); }

void TgtPDImageDevice::EvenOddClip(TgtPDState& State) { ClipTo(State, raster::FillMode::Alternate); }

void TgtPDImageDevice::ClipToStrokePath(TgtPDState& State) {
  RestoreGlyphWorld();
  if (!CanPaint()) return;
  const raster::Path path = ConvertPathToGPPath(State, raster::FillMode::Winding);
  DashFor(State, path);
  FGraphics->DrawPath(*FPen, path);
  FGraphics->SetClip(path, raster::CombineMode::Replace);
}

// ---- line style and colour --------------------------------------------------------------

void TgtPDImageDevice::UpdateLineWidth(TgtPDState& State) {
  if (FPen) FPen->SetWidth(static_cast<float>(State.LineWidth()));
}

void TgtPDImageDevice::UpdateMiterLimit(TgtPDState& State) {
  if (FPen) FPen->SetMiterLimit(static_cast<float>(State.MiterLimit()));
}

void TgtPDImageDevice::UpdateLineCap(TgtPDState& State) {
  if (!FPen) return;
  switch (State.LineCap()) {
    case 0: FPen->SetLineCap(raster::LineCap::Flat, raster::LineCap::Flat, raster::DashCap::Flat); break;
    case 1: FPen->SetLineCap(raster::LineCap::Round, raster::LineCap::Round, raster::DashCap::Round); break;
    case 2: FPen->SetLineCap(raster::LineCap::Square, raster::LineCap::Square, raster::DashCap::Round); break;
    default: break;
  }
}

void TgtPDImageDevice::UpdateLineJoin(TgtPDState& State) {
  if (!FPen) return;
  switch (State.LineJoin()) {
    case 0: FPen->SetLineJoin(raster::LineJoin::Miter); break;
    case 1: FPen->SetLineJoin(raster::LineJoin::Round); break;
    case 2: FPen->SetLineJoin(raster::LineJoin::Bevel); break;
    default: break;
  }
}

void TgtPDImageDevice::UpdateFillColor(TgtPDState& State) {
  if (FBrush) FBrush->SetColor(ColorOf(State.GetFillRGB(), FFillOpacity));
}

void TgtPDImageDevice::UpdateStrokeColor(TgtPDState& State) {
  if (FPen) FPen->SetColor(ColorOf(State.GetStrokeRGB(), FStrokeOpacity));
}

void TgtPDImageDevice::UpdateFillOpacity(TgtPDState& State) {
  FFillOpacity = State.FillOpacity() * 255;
  if (!FBrush) return;
  const raster::Color c = FBrush->GetColor();
  FBrush->SetColor(raster::Color(AlphaOf(FFillOpacity), c.GetR(), c.GetG(), c.GetB()));
}

void TgtPDImageDevice::UpdateStrokeOpacity(TgtPDState& State) {
  FStrokeOpacity = State.StrokeOpacity() * 255;
  if (!FPen) return;
  const raster::Color c = FPen->GetColor();
  FPen->SetColor(raster::Color(AlphaOf(FStrokeOpacity), c.GetR(), c.GetG(), c.GetB()));
}

}  // namespace pdf
