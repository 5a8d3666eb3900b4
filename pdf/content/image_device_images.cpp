// Images, form XObjects and soft masks of the render device.
//
// A soft mask is composed with two bitmaps of the page's pixel size: the
// mask group is drawn into one (over its backdrop), the drawing that the
// mask governs into the other (transparent at first), and the content's
// alpha is then scaled pixel by pixel by the mask's luminosity (or alpha)
// before the content is drawn onto the target below. Only the part of the
// page the mask can show is drawn into them and composed.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pdf/content/content_stream.h"
#include "pdf/content/image_device.h"
#include "pdf/content/render_cache.h"
#include "pdf/pages/image.h"
#include "pdf/pages/rect.h"
#include "pdf/pages/resource.h"
#include "pdf/pages/xobject.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"
#include "platform/raster/bitmap.h"
#include "platform/rtl/streams.h"

namespace pdf {

namespace {

constexpr double kMaxCoordinate = 1e7;

raster::RectF RegionRect(const raster::Rect& r) {
  return {static_cast<float>(r.X), static_cast<float>(r.Y), static_cast<float>(r.Width), static_cast<float>(r.Height)};
}

float Coord(double v) { return static_cast<float>(std::clamp(v, -kMaxCoordinate, kMaxCoordinate)); }

// Every pixel's alpha times opacity255 / 255 (pixels without alpha count
// as opaque); the bitmap becomes 32-bit with defined alpha.
void FadeBitmap(graphics::Bitmap& b, double opacity255) {
  const bool hadAlpha = b.PixelFormat() == graphics::pf32bit && b.AlphaFormat() != graphics::afIgnored;
  const bool premultiplied = hadAlpha && b.AlphaFormat() == graphics::afPremultiplied;
  if (b.PixelFormat() != graphics::pf32bit) b.SetPixelFormat(graphics::pf32bit);
  const uint32_t k = static_cast<uint32_t>(std::clamp<long>(std::lround(opacity255), 0, 255));
  for (int y = 0; y < b.Height(); ++y) {
    uint8_t* p = b.ScanLine(y);
    for (int x = 0; x < b.Width(); ++x, p += 4) {
      if (premultiplied)
        for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * k + 127) / 255);
      p[3] = static_cast<uint8_t>(((hadAlpha ? p[3] : 255u) * k + 127) / 255);
    }
  }
  if (!premultiplied) b.SetAlphaFormat(graphics::afDefined);
}

double NumberOf(const TgtPDBaseObject* o) {
  if (!o) return 0;
  if (o->IsInteger()) return static_cast<double>(static_cast<const TgtPDInteger*>(o)->GetValue());
  if (o->IsReal()) return static_cast<double>(static_cast<const TgtPDReal*>(o)->GetValue());
  return 0;
}

uint8_t Channel(double v) { return static_cast<uint8_t>(std::clamp<long>(std::lround(v * 255), 0, 255)); }

// The luminosity mask's backdrop from /BC by its number of components
// (the group's /CS is not read); black without one.
raster::Color Backdrop(const TgtPDDictionary* mask) {
  TgtPDBaseObject* bc = mask ? mask->LookUp("BC") : nullptr;
  if (!bc || !bc->IsArray()) return raster::Color(255, 0, 0, 0);
  const auto* a = static_cast<TgtPDArray*>(bc);
  double v[4] = {0, 0, 0, 0};
  const int32_t n = std::min(a->GetLength(), 4);
  for (int32_t i = 0; i < n; ++i) v[i] = std::clamp(NumberOf(a->Get(i)), 0.0, 1.0);
  if (n == 1) return raster::Color(255, Channel(v[0]), Channel(v[0]), Channel(v[0]));
  if (n == 3) return raster::Color(255, Channel(v[0]), Channel(v[1]), Channel(v[2]));
  if (n == 4)
    return raster::Color(255, Channel((1 - v[0]) * (1 - v[3])), Channel((1 - v[1]) * (1 - v[3])),
                         Channel((1 - v[2]) * (1 - v[3])));
  return raster::Color(255, 0, 0, 0);
}

// The mask value the backdrop gives where the group paints nothing.
uint32_t Luminosity(raster::Color c) { return (2126 * c.GetR() + 7152 * c.GetG() + 722 * c.GetB() + 5000) / 10000; }

bool IsAlphaMask(const TgtPDDictionary* mask) {
  TgtPDBaseObject* s = mask ? mask->LookUp("S") : nullptr;
  return s && s->IsName() && static_cast<TgtPDName*>(s)->GetValue() == "Alpha";
}

// A JPEG file decoded at a half, a quarter or an eighth of its size as far
// as the factors allow, the rest of the reduction averaged.
std::unique_ptr<raster::Bitmap> ReducedJpeg(rtl::Stream& Encoded, int32_t FactorX, int32_t FactorY) {
  graphics::JpegImage jpeg;
  jpeg.LoadFromStream(Encoded);
  int scale = 0;
  while (scale < 3 && (2 << scale) <= std::min(FactorX, FactorY)) ++scale;
  jpeg.SetScale(static_cast<graphics::JPEGScale>(scale));
  graphics::Bitmap pixels = jpeg.TakeBitmap();
  ReduceBitmap(pixels, FactorX >> scale, FactorY >> scale);
  return std::make_unique<raster::Bitmap>(pixels);
}

// The factor along an axis of Size pixels that spans Span target pixels.
// Where the image's edges along it lie on whole pixels (OnPixels) and Size
// is a whole multiple of them (scans at a multiple of the target's
// resolution), the one that makes it exactly that many pixels; else the
// largest that keeps it at least twice Span, so that the scaling after it
// still filters over whole source pixels: a reduction to just above Span
// leaves a scale near 1 whose sampling phase drifts across the image and
// blurs every edge by up to half a pixel.
int32_t ReductionAlong(int32_t Size, double Span, bool OnPixels) {
  Span = std::max(Span, 1.0);
  const double pixels = std::round(Span), exact = std::round(Size / pixels);
  const double factor = OnPixels && exact >= 2 && exact * pixels == Size ? exact : std::floor(Size / (2 * Span) + 1e-3);
  return static_cast<int32_t>(std::clamp(factor, 1.0, double{kMaxReduction}));
}

}  // namespace

// ---- images ---------------------------------------------------------------------------

void TgtPDImageDevice::ImageReduction(int32_t Width, int32_t Height, int32_t& FactorX, int32_t& FactorY) const {
  FactorX = FactorY = 1;
  if (!FWorld.usable || Width <= 0 || Height <= 0) return;
  const double* m = FWorld.m;
  // The target pixels the image's rows and columns span.
  const double across = std::hypot(m[0], m[1]) * FTargetScale, down = std::hypot(m[2], m[3]) * FTargetScale;
  // At exactly twice the pixels too: a scan at twice the target's
  // resolution is halved to them, and a JPEG at twice is decoded at half.
  if (!(Width >= 2 * across - 0.01 && Height >= 2 * down - 0.01)) return;
  // An upright image's edges in target pixels: x from e to a + e, y from
  // f - d to f (the unit square runs from y = -1 to 0).
  const double k = FTargetScale;
  const auto onPixels = [](double from, double to) {
    return std::fabs(from - std::round(from)) < 0.01 && std::fabs(to - std::round(to)) < 0.01;
  };
  const bool upright = m[1] == 0 && m[2] == 0;
  FactorX = ReductionAlong(Width, across, upright && onPixels(m[4] * k, (m[0] + m[4]) * k));
  FactorY = ReductionAlong(Height, down, upright && onPixels((m[5] - m[3]) * k, m[5] * k));
}

void TgtPDImageDevice::DrawImage(TgtPDState& State, TgtPDImage* Image) {
  if (!Image) return;
  RestoreGlyphWorld();
  Image->SetState(&State);
  if (!CanPaint()) return;

  // A picture that cannot be made draws nothing; the page goes on.
  std::shared_ptr<const raster::Bitmap> picture;
  bool viaBitmap = false;
  int32_t fx = 1, fy = 1;
  try {
    const bool masked = Image->ImageMask() || Image->SoftMask() || Image->Mask() || Image->HasColorKeyMask();
    const bool faded = FFillOpacity < 254.5;
    ImageReduction(Image->Width(), Image->Height(), fx, fy);
    const bool reduced = fx > 1 || fy > 1;
    // The JPEG data itself, where the image's own bytes are a JPEG file:
    // scaled down by the decoder when reduced.
    const TgtPDColorSpace* space = Image->ColorSpace();
    const bool jpeg = !masked && !faded && Image->ImageType() == stDCT &&
                      (!reduced || (!Image->IsInlineImage() &&
                                    (Image->BitsPerComponent() == 1 || (space && space->GetNoOfComps() == 3))));
    if (jpeg) {
      rtl::MemoryStream encoded;
      TgtOutFormat format = ofBMP;
      Image->SaveToStream(encoded, true, format);
      if (encoded.Size() == 0) return;
      encoded.SetPosition(0);
      if (reduced && format == ofJPEG) picture = ReducedJpeg(encoded, fx, fy);
      else picture = std::make_unique<raster::Bitmap>(encoded);
    } else {
      viaBitmap = masked || faded;
      // An image drawn again at the same reduction (pattern cells, pages
      // repeating it) is decoded once for the document; a faded one is
      // made afresh, its opacity being the drawing's.
      TgtRenderCache* cache = faded ? nullptr : TgtRenderCache::Of(Image->Document());
      const TgtPDBaseObject* object = Image->BaseObject();
      const bool shared = cache && Image->SameInEveryDrawing();
      const TgtRenderCache::ImageKey key{object ? object->GetObjNumber() : -1, object ? object->GetGenNumber() : 0, fx,
                                        fy};
      if (shared) picture = cache->FindImage(key);
      if (!picture) {
        // The decoded pixels are handed over as they are: an encoded picture
        // in between would only cost time.
        graphics::Bitmap pixels;
        Image->SaveToBitmap(pixels, fx, fy);
        if (pixels.Empty()) return;
        if (faded) FadeBitmap(pixels, FFillOpacity);
        picture = std::make_shared<const raster::Bitmap>(pixels);
        if (shared) cache->AddImage(key, picture);
      }
    }
  } catch (const std::exception&) {
    return;
  }
  if (viaBitmap) ++FTempImageIndex;

  const raster::GraphicsState token = FGraphics->Save();
  const raster::InterpolationMode mode = FGraphics->GetInterpolationMode();
  // An image enlarged in both directions shows its pixels as squares.
  const double* m = FWorld.m;
  const double sx = std::hypot(m[0], m[1]), sy = std::hypot(m[2], m[3]);
  if (picture->GetWidth() <= sx && picture->GetHeight() <= sy)
    FGraphics->SetInterpolationMode(raster::InterpolationMode::NearestNeighbor);
  // One shrunk in both directions is averaged over the source pixels each
  // target pixel covers: a sharper kernel, as wide again at every scale,
  // costs several times the time for what a reduced picture shows.
  else if (picture->GetWidth() > sx * FTargetScale && picture->GetHeight() > sy * FTargetScale)
    FGraphics->SetInterpolationMode(raster::InterpolationMode::HighQualityBilinear);
  SnapImageToPixels();
  // The unit square of user space, y negated: the top row lands at y = 1.
  // Without a wrap mode the edge pixels continue outward, so a picture one
  // pixel wide or high gets no dark seams.
  const raster::PointF dest[3] = {{0, -1}, {1, -1}, {0, 0}};
  // A reduced picture's last column and row hold a partial block: the
  // image spans its size over the factor, not its whole pixels, or it
  // would come out short by up to a block.
  const auto extent = [](int32_t size, int32_t factor, int pixels) {
    const double exact = static_cast<double>(size) / factor;
    return static_cast<float>(factor > 1 && std::ceil(exact) == pixels ? exact : pixels);
  };
  const raster::RectF source{0, 0, extent(Image->Width(), fx, picture->GetWidth()),
                             extent(Image->Height(), fy, picture->GetHeight())};
  // Lent, not handed over: a recording played at once would keep a large
  // picture itself, holding the memory its decoding came from, so that the
  // next images' decoding would take fresh memory; a copy of it goes to
  // the shelf's own blocks.
  FGraphics->DrawImage(*picture, dest, source, raster::Unit::Pixel, nullptr);
  ++FI;
  FGraphics->SetInterpolationMode(mode);
  FGraphics->Restore(token);
}

// An upright image covers every target pixel it touches, as a filled
// rectangle would not: images that abut at a fraction of a pixel (tiles,
// strips) then leave no pale seam of two half-covered edges between them.
// The unit square is stretched by under a pixel to the enclosing pixels.
void TgtPDImageDevice::SnapImageToPixels() {
  const double* m = FWorld.m;
  if (!FWorld.usable || m[1] != 0 || m[2] != 0) return;
  const double k = FTargetScale;
  // The square's corners in target pixels: x from e to a + e, y from f - d
  // to f (the square runs from y = -1 to 0).
  const double x0 = std::min(m[4], m[0] + m[4]) * k, x1 = std::max(m[4], m[0] + m[4]) * k;
  const double y0 = std::min(m[5] - m[3], m[5]) * k, y1 = std::max(m[5] - m[3], m[5]) * k;
  // Slivers thinner than a pixel keep their partial coverage.
  if (!(x1 - x0 >= 1 && y1 - y0 >= 1) || std::fabs(x0) > kMaxCoordinate || std::fabs(y0) > kMaxCoordinate ||
      std::fabs(x1) > kMaxCoordinate || std::fabs(y1) > kMaxCoordinate)
    return;
  // A corner within a hundredth of a pixel of a pixel edge stays on it.
  const double X0 = std::floor(x0 + 0.01) / k, X1 = std::ceil(x1 - 0.01) / k;
  const double Y0 = std::floor(y0 + 0.01) / k, Y1 = std::ceil(y1 - 0.01) / k;
  const double a = m[0] > 0 ? X1 - X0 : X0 - X1, e = m[0] > 0 ? X0 : X1;
  const double d = m[3] > 0 ? Y1 - Y0 : Y0 - Y1, f = m[3] > 0 ? Y1 : Y0;
  SetTargetTransform(raster::Matrix(static_cast<float>(a), 0, 0, static_cast<float>(d), static_cast<float>(e),
                                    static_cast<float>(f)));
}

// ---- forms ----------------------------------------------------------------------------

void TgtPDImageDevice::ClipFormXObject(TgtPDForm* Form) {
  TgtPDRect* box = Form ? Form->BBox() : nullptr;
  if (!box || !CanPaint()) return;
  const double x0 = std::min(box->Left(), box->Right()), x1 = std::max(box->Left(), box->Right());
  const double y0 = std::min(box->Top(), box->Bottom()), y1 = std::max(box->Top(), box->Bottom());
  const raster::RectF rect{Coord(x0), Coord(-y1), Coord(x1) - Coord(x0), Coord(-y0) - Coord(-y1)};
  FGraphics->SetClip(rect, raster::CombineMode::Intersect);
}

void TgtPDImageDevice::DrawFormXObject(TgtPDState& State, TgtPDForm* AForm) {
  const bool asMask = FCurrentDrawingIsSMask;
  FCurrentDrawingIsSMask = false;
  auto* stream = AForm && AForm->BaseObject() && AForm->BaseObject()->IsStream()
                     ? static_cast<TgtPDStream*>(AForm->BaseObject())
                     : nullptr;
  if (!stream) {
    FCurrentSoftMask = nullptr;
    return;
  }
  RestoreGlyphWorld();
  TgtPDContentStream nested(AForm->Document(), stream, AForm);
  nested.SetIsNestedCall(true);
  const size_t depth = FSMasks.size();
  SaveState(State);
  try {
    if (const TgtPDMatrix* m = AForm->Matrix()) UpdateCTM(State, *m);
    TgtPDGroup* group = AForm->Group();
    if (asMask) {
      // A soft mask set while a mask group is drawn is not drawn.
      if (group && FMaskDrawing == 0) DrawGroupFormXObjectInsideSMask(State, group, AForm, &nested);
      FCurrentSoftMask = nullptr;
    } else {
      FCurrentSoftMask = nullptr;
      std::unique_ptr<TgtPDState> copy = State.Copy();
      if (const TgtPDMatrix* m = AForm->Matrix()) copy->ConcatCTM(*m);
      copy->SetSMaskStateRef(nullptr);
      ClipFormXObject(AForm);
      nested.DispalyObject(this, copy.get(), AForm->Resources());
    }
    // A mask set inside the form and left pending ends with the form.
    ComposeMasksAbove(depth, true);
  } catch (...) {
    ComposeMasksAbove(depth, false);
    RestoreState(State);
    throw;
  }
  RestoreState(State);
}

// ---- soft masks -------------------------------------------------------------------------

void TgtPDImageDevice::SetTargetTransform(const raster::Matrix& M) {
  if (FTargetScale == 1) {
    FGraphics->SetTransform(M);
    return;
  }
  const std::array<float, 6> e = M.GetElements();
  const float k = static_cast<float>(FTargetScale);
  FGraphics->SetTransform(raster::Matrix(e[0] * k, e[1] * k, e[2] * k, e[3] * k, e[4] * k, e[5] * k));
}

void TgtPDImageDevice::MaskBitmapSize(int& Width, int& Height, double& Scale) const {
  const double w = std::max(1.0, std::round(std::fabs(FWidth))), h = std::max(1.0, std::round(std::fabs(FHeight)));
  Scale = 1;
  if (w * h > static_cast<double>(kMaxMaskPixels)) Scale = std::sqrt(static_cast<double>(kMaxMaskPixels) / (w * h));
  Width = static_cast<int>(std::max(1.0, std::floor(w * Scale)));
  Height = static_cast<int>(std::max(1.0, std::floor(h * Scale)));
}

raster::Rect TgtPDImageDevice::MaskRegion(TgtPDForm* Form, int Width, int Height, double Scale,
                                          bool BackdropShows) const {
  // Page pixels: the page, the clip's bounds on the current target (in its
  // own pixels), and the group's box through the current transform.
  double l = 0, t = 0, r = Width / Scale, b = Height / Scale;
  raster::RectF clip;
  if (FGraphics && FGraphics->GetClipBounds(clip)) {
    l = std::max<double>(l, clip.X / FTargetScale), t = std::max<double>(t, clip.Y / FTargetScale);
    r = std::min<double>(r, clip.GetRight() / FTargetScale), b = std::min<double>(b, clip.GetBottom() / FTargetScale);
  }
  TgtPDRect* box = Form ? Form->BBox() : nullptr;
  if (!BackdropShows && box && FWorld.usable) {
    const double* m = FWorld.m;
    double bl = 1e300, bt = 1e300, br = -1e300, bb = -1e300;
    for (const double x : {box->Left(), box->Right()})
      for (const double y : {-box->Top(), -box->Bottom()}) {
        const double px = m[0] * x + m[2] * y + m[4], py = m[1] * x + m[3] * y + m[5];
        bl = std::min(bl, px), br = std::max(br, px), bt = std::min(bt, py), bb = std::max(bb, py);
      }
    l = std::max(l, bl), t = std::max(t, bt), r = std::min(r, br), b = std::min(b, bb);
  }
  // Whole bitmap pixels, a pixel more on each side for edges drawn
  // anti-aliased across the bounds.
  const auto at = [](double v, double scale, int size, double grow) {
    if (!std::isfinite(v)) return v > 0 ? size : 0;
    return static_cast<int>(std::clamp(std::floor(v * scale + grow), 0.0, static_cast<double>(size)));
  };
  const int x0 = at(l, Scale, Width, -1), y0 = at(t, Scale, Height, -1);
  const int x1 = at(r, Scale, Width, 2), y1 = at(b, Scale, Height, 2);
  return raster::Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

std::unique_ptr<raster::Graphics> TgtPDImageDevice::MakeBitmapGraphics(raster::Bitmap& Bitmap) const {
  auto g = std::make_unique<raster::Graphics>(Bitmap);
  g->SetInterpolationMode(raster::InterpolationMode::HighQuality);
  g->SetPageUnit(raster::Unit::Pixel);
  g->SetPixelOffsetMode(raster::PixelOffsetMode::HighQuality);
  g->SetTextContrast(4);
  if (FAllowAntiAlias) {
    g->SetSmoothingMode(raster::SmoothingMode::AntiAlias);
    g->SetTextRenderingHint(raster::TextRenderingHint::AntiAlias);
  } else {
    g->SetSmoothingMode(raster::SmoothingMode::HighQuality);
    g->SetTextRenderingHint(raster::TextRenderingHint::SingleBitPerPixel);
  }
  return g;
}

void TgtPDImageDevice::DrawGroupFormXObjectInsideSMask(TgtPDState& State, TgtPDGroup* /*Group*/, TgtPDForm* Form,
                                                       TgtPDContentStream* ContentStream) {
  const TgtPDDictionary* dict = FCurrentSoftMask;
  FCurrentSoftMask = nullptr;
  if (!Form || !ContentStream || !CanPaint()) return;
  auto mask = std::make_unique<TgtPDSMaskState>();
  int width = 0, height = 0;
  MaskBitmapSize(width, height, mask->FScale);
  mask->FAlpha = IsAlphaMask(dict);
  const raster::Color backdrop = Backdrop(dict);
  mask->FRegion = MaskRegion(Form, width, height, mask->FScale, !mask->FAlpha && Luminosity(backdrop) != 0);
  if (mask->FRegion.Width <= 0 || mask->FRegion.Height <= 0) mask->FRegion = {0, 0, 1, 1};
  mask->FSMaskImage = std::make_unique<raster::Bitmap>(width, height, raster::PixelFormat32bppARGB);
  std::unique_ptr<raster::Graphics> target = MakeBitmapGraphics(*mask->FSMaskImage);
  // Only the region is drawn: the rest of the bitmaps is never touched.
  target->SetClip(RegionRect(mask->FRegion), raster::CombineMode::Replace);
  // Where the group paints nothing the backdrop counts: for a luminosity
  // mask /BC (black, so alpha 0, without it), for an alpha mask nothing.
  if (!mask->FAlpha) target->Clear(backdrop);

  std::swap(FGraphics, target);
  const double parentScale = FTargetScale;
  FTargetScale = mask->FScale;
  ++FMaskDrawing;
  auto back = [&] {
    --FMaskDrawing;
    std::swap(FGraphics, target);
    FTargetScale = parentScale;
    SetWorld(FWorld);
  };
  try {
    SetWorld(FWorld);
    SaveState(State);
    // Pixels outside the group's box keep the backdrop.
    ClipFormXObject(Form);
    std::unique_ptr<TgtPDState> copy = State.Copy();
    if (const TgtPDMatrix* m = Form->Matrix()) copy->ConcatCTM(*m);
    copy->SetFillOpacity(1);
    copy->SetStrokeOpacity(1);
    UpdateFillOpacity(*copy);
    UpdateStrokeOpacity(*copy);
    copy->SetSMaskStateRef(nullptr);
    ContentStream->DispalyObject(this, copy.get(), Form->Resources());
    RestoreState(State);
  } catch (...) {
    back();
    throw;
  }
  back();

  // The group's box in device pixels.
  if (TgtPDRect* box = Form->BBox()) {
    raster::PointF corners[4] = {{Coord(box->Left()), Coord(-box->Top())},
                                 {Coord(box->Right()), Coord(-box->Top())},
                                 {Coord(box->Right()), Coord(-box->Bottom())},
                                 {Coord(box->Left()), Coord(-box->Bottom())}};
    FGraphics->GetTransform().TransformPoints(corners, 4);
    float l = corners[0].X, t = corners[0].Y, r = l, b = t;
    for (const raster::PointF& p : corners)
      l = std::min(l, p.X), t = std::min(t, p.Y), r = std::max(r, p.X), b = std::max(b, p.Y);
    mask->FBBoxTransformedShapeBounds = {l, t, std::min(r - l, static_cast<float>(width / mask->FScale)),
                                         std::min(b - t, static_cast<float>(height / mask->FScale))};
  }
  FNewMask = std::move(mask);
  State.SetSMaskStateRef(FNewMask.get());
}

void TgtPDImageDevice::UpdateExGStateforGroup(TgtPDState& State) {
  std::unique_ptr<TgtPDSMaskState> mask = std::move(FNewMask);
  if (!mask) return;
  if (State.SMaskStateRef() != mask.get() || !FGraphics) {
    if (State.SMaskStateRef() == mask.get()) State.SetSMaskStateRef(nullptr);
    return;
  }
  // The content starts transparent: only what it paints is masked.
  mask->FSourceGSImage = std::make_unique<raster::Bitmap>(mask->FSMaskImage->GetWidth(),
                                                          mask->FSMaskImage->GetHeight(),
                                                          raster::PixelFormat32bppARGB);
  std::unique_ptr<raster::Graphics> content = MakeBitmapGraphics(*mask->FSourceGSImage);
  content->SetClip(RegionRect(mask->FRegion), raster::CombineMode::Replace);
  mask->FGSBackedUpParentGraphics = std::move(FGraphics);
  mask->FParentScale = FTargetScale;
  FGraphics = std::move(content);
  FTargetScale = mask->FScale;
  FSMasks.push_back(std::move(mask));
  SetWorld(FWorld);
}

void TgtPDImageDevice::EndExGState(TgtPDState& State) {
  void* ref = State.SMaskStateRef();
  if (!ref) return;
  State.SetSMaskStateRef(nullptr);
  for (size_t i = FSMasks.size(); i-- > 0;)
    if (FSMasks[i].get() == ref) {
      ComposeMasksAbove(i, true);
      return;
    }
}

void TgtPDImageDevice::ComposeMasksAbove(size_t Depth, bool Compose) {
  while (FSMasks.size() > Depth) {
    if (Compose) {
      ComposeTopMask();
      continue;
    }
    std::unique_ptr<TgtPDSMaskState> mask = std::move(FSMasks.back());
    FSMasks.pop_back();
    FGraphics = std::move(mask->FGSBackedUpParentGraphics);
    FTargetScale = mask->FParentScale;
  }
}

void TgtPDImageDevice::ComposeTopMask() {
  std::unique_ptr<TgtPDSMaskState> mask = std::move(FSMasks.back());
  FSMasks.pop_back();
  FGraphics.reset();  // the content's graphics: its drawing is complete
  FGraphics = std::move(mask->FGSBackedUpParentGraphics);
  FTargetScale = mask->FParentScale;

  raster::Bitmap& content = *mask->FSourceGSImage;
  cairo_surface_t* src = content.Surface();
  cairo_surface_t* alpha = mask->FSMaskImage->Surface();
  cairo_surface_flush(src);
  cairo_surface_flush(alpha);
  uint8_t* srcData = cairo_image_surface_get_data(src);
  const uint8_t* maskData = cairo_image_surface_get_data(alpha);
  const int srcStride = cairo_image_surface_get_stride(src), maskStride = cairo_image_surface_get_stride(alpha);
  const int width = content.GetWidth(), height = content.GetHeight();
  const raster::Rect& region = mask->FRegion;
  // What stays visible, so that only that part is drawn.
  int left = width, top = height, right = -1, bottom = -1;
  // Premultiplied pixels: every channel is scaled by the mask value. The
  // luminosity mask is opaque (it starts from its backdrop), so its
  // channels are its straight colour. Outside the region both bitmaps
  // were left empty.
  for (int y = region.Y; y < region.Y + region.Height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(srcData + static_cast<ptrdiff_t>(y) * srcStride);
    const auto* mrow = reinterpret_cast<const uint32_t*>(maskData + static_cast<ptrdiff_t>(y) * maskStride);
    int first = width, last = -1;
    // Masks are mostly runs of one value: the last one is kept.
    uint32_t lastMask = 0, v = 0;
    bool known = false;
    for (int x = region.X; x < region.X + region.Width; ++x) {
      const uint32_t c = row[x];
      if (c == 0) continue;
      const uint32_t m = mrow[x];
      if (!known || m != lastMask) {
        if (mask->FAlpha) {
          v = m >> 24;
        } else {
          v = Luminosity(raster::Color(m));
        }
        lastMask = m, known = true;
      }
      uint32_t out = c;
      if (v != 255) {
        // (channel x v + 127) / 255 for two channels at once, in 16-bit
        // lanes: t / 255 is (t + 1 + t / 256) / 256 for t below 65535.
        const auto scale = [v](uint32_t lanes) {
          const uint32_t t = lanes * v + 0x007F007Fu;
          return ((t + 0x00010001u + (t >> 8 & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        };
        out = scale(c & 0x00FF00FFu) | scale(c >> 8 & 0x00FF00FFu) << 8;
        row[x] = out;
      }
      if (out) first = std::min(first, x), last = x;
    }
    if (last >= 0) left = std::min(left, first), right = std::max(right, last), top = std::min(top, y), bottom = y;
  }
  cairo_surface_mark_dirty(src);
  mask->FSMaskImage.reset();

  if (!FGraphics || right < 0) return;
  // The content is in page pixels: drawn with no transform but the
  // target's own scale. A content mostly left transparent is drawn as the
  // part that shows (with a transparent margin for the scaling filter):
  // a page-sized bitmap costs its pixels again in a recording.
  SetTargetTransform(raster::Matrix());
  const float scale = static_cast<float>(mask->FScale);
  constexpr int kMargin = 2;
  left = std::max(0, left - kMargin), top = std::max(0, top - kMargin);
  right = std::min(width - 1, right + kMargin), bottom = std::min(height - 1, bottom + kMargin);
  const int64_t shown = int64_t{right - left + 1} * (bottom - top + 1);
  // Either bitmap is handed over: the mask is done with it.
  if (shown * 4 > int64_t{width} * height * 3) {
    const std::shared_ptr<const raster::Bitmap> whole(std::move(mask->FSourceGSImage));
    FGraphics->DrawImage(whole, raster::RectF{0, 0, width / scale, height / scale});
  } else {
    const int w = right - left + 1, h = bottom - top + 1;
    const auto shownPart = std::make_shared<raster::Bitmap>(w, h, raster::PixelFormat32bppARGB);
    raster::Bitmap& part = *shownPart;
    cairo_surface_t* to = part.Surface();
    cairo_surface_flush(to);
    uint8_t* toData = cairo_image_surface_get_data(to);
    const int toStride = cairo_image_surface_get_stride(to);
    for (int y = 0; y < h; ++y)
      std::memcpy(toData + static_cast<ptrdiff_t>(y) * toStride,
                  srcData + static_cast<ptrdiff_t>(top + y) * srcStride + static_cast<ptrdiff_t>(left) * 4,
                  static_cast<size_t>(w) * 4);
    cairo_surface_mark_dirty(to);
    FGraphics->DrawImage(shownPart, raster::RectF{left / scale, top / scale, w / scale, h / scale});
  }
  SetWorld(FWorld);
}

}  // namespace pdf
