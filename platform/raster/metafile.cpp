// Recording metafiles through Graphics, reading them back, and drawing them
// onto any Graphics target.
#include "platform/raster/metafile.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/cairo_dc.h"
#include "platform/gdi/emf_records.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/metafile_play.h"
#include "platform/raster/emfplus.h"
#include "platform/raster/emfplus_writer.h"
#include "platform/raster/graphics.h"
#include "platform/raster/graphics_target.h"
#include "platform/raster/status.h"
#include "platform/rtl/streams.h"

namespace raster {

namespace {

// 0.01 mm per pixel of a device.
void HundredthsPerPixel(gdi::DC* dc, double& x, double& y) {
  gdi::HDC screen = dc ? nullptr : gdi::GetDC();
  gdi::HDC d = dc ? dc : screen;
  const int hs = gdi::GetDeviceCaps(d, gdi::HORZSIZE), hr = gdi::GetDeviceCaps(d, gdi::HORZRES);
  const int vs = gdi::GetDeviceCaps(d, gdi::VERTSIZE), vr = gdi::GetDeviceCaps(d, gdi::VERTRES);
  if (screen) gdi::ReleaseDC(screen);
  x = hs > 0 && hr > 0 ? 100.0 * hs / hr : 2540.0 / 96;
  y = vs > 0 && vr > 0 ? 100.0 * vs / vr : 2540.0 / 96;
}

void Put32(std::string& b, size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); }

}  // namespace

// --- recording -----------------------------------------------------------------------------

Metafile::Metafile(rtl::Stream& stream, gdi::DC* referenceDC, const RectF* frame, MetafileFrameUnit unit,
                   EmfType type, std::u16string_view description)
    : Metafile(referenceDC, frame, unit, type, description) {
  stream_ = &stream;
}

Metafile::Metafile(gdi::DC* referenceDC, const RectF* frame, MetafileFrameUnit unit, EmfType type,
                   std::u16string_view description)
    : type_(type) {
  if (type != EmfType::EmfOnly && type != EmfType::EmfPlusOnly && type != EmfType::EmfPlusDual)
    Fail(Status::InvalidParameter);
  gdi::Rect f;
  if (frame) {
    if (!(frame->Width > 0 && frame->Height > 0) || !std::isfinite(frame->GetRight()) ||
        !std::isfinite(frame->GetBottom()))
      Fail(Status::InvalidParameter);
    double sx = 1, sy = 1;
    if (unit == MetafileFrameUnit::Pixel) HundredthsPerPixel(referenceDC, sx, sy);
    auto r = [](double v) { return static_cast<int32_t>(std::lround(std::clamp(v, -2e9, 2e9))); };
    f = {r(frame->X * sx), r(frame->Y * sy), r(frame->GetRight() * sx), r(frame->GetBottom() * sy)};
  }
  dc_ = gdi::CreateEnhMetaFileW(referenceDC, frame ? &f : nullptr, description);
  if (!dc_) Fail(Status::InvalidParameter);
  sourceType_ = static_cast<MetafileType>(type);
  if (!frame) header_.Frame = {0, 0, -1, -1};  // marks "frame from the bounds" until the end
}

Metafile::~Metafile() {
  if (graphics_) graphics_->EndRecording();
  else if (dc_) EndRecording();
}

void Metafile::EndRecording() {
  if (!dc_) return;
  gdi::DC* dc = dc_;
  dc_ = nullptr;
  const bool boundsFrame = header_.Frame.Width < 0;
  emf_ = gdi::CloseEnhMetaFile(dc);
  if (boundsFrame && emf_.size() >= 40) {
    // The frame is the drawn bounds with their last pixels included.
    const gdi::EnhMetaHeader h = gdi::ReadEnhMetaHeader(emf_);
    double px = 96 / 25.4, py = 96 / 25.4;
    gdi::ReferenceResolution(h, px, py);
    if (h.rclBounds.right >= h.rclBounds.left && h.rclBounds.bottom >= h.rclBounds.top) {
      auto mm = [](double v, double per) { return static_cast<int32_t>(std::lround(v * 100 / per)); };
      Put32(emf_, 24, mm(h.rclBounds.left, px));
      Put32(emf_, 28, mm(h.rclBounds.top, py));
      Put32(emf_, 32, mm(double(h.rclBounds.right) + 1, px));
      Put32(emf_, 36, mm(double(h.rclBounds.bottom) + 1, py));
    }
  }
  if (stream_) stream_->WriteBuffer(emf_.data(), static_cast<int64_t>(emf_.size()));
  bytes_ = emf_;
  Load();
}

std::string Metafile::TakeEmf() {
  if (dc_) Fail(Status::WrongState);
  std::string bytes = bytes_.data() == emf_.data() ? std::move(emf_) : std::string(bytes_);
  emf_.clear();
  bytes_ = {};
  header_ = MetafileHeader{};
  return bytes;
}

// --- reading -------------------------------------------------------------------------------

Metafile::Metafile(std::string_view bytes) { Read(bytes, false); }

// A WMF is converted from the adopted bytes before the result replaces them.
Metafile::Metafile(std::string&& bytes) : emf_(std::move(bytes)) { Read(emf_, true); }

Metafile::Metafile(std::string_view bytes, Borrowed) { Read(bytes, true); }

void Metafile::Read(std::string_view bytes, bool borrowed) {
  try {
    if (bytes.size() >= 4 && (bytes.substr(0, 4) == std::string_view("\xD7\xCD\xC6\x9A", 4))) {
      sourceType_ = MetafileType::WmfPlaceable;
      emf_ = gdi::ConvertWmfToEmf(bytes);
      bytes_ = emf_;
    } else if (bytes.size() >= 44 && bytes[0] == 1 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0) {
      if (borrowed) {
        bytes_ = bytes;
      } else {
        emf_ = std::string(bytes);
        bytes_ = emf_;
      }
      sourceType_ = MetafileType::Emf;
    } else {
      sourceType_ = MetafileType::Wmf;
      emf_ = gdi::ConvertWmfToEmf(bytes);
      bytes_ = emf_;
    }
    Load();
  } catch (const GdipError&) {
    throw;
  } catch (const rtl::Exception&) {
    Fail(Status::InvalidParameter);
  }
}

std::unique_ptr<Metafile> Metafile::FromStream(rtl::Stream& stream) {
  stream.SetPosition(0);
  const int64_t size = stream.Size();
  if (size <= 0 || size > (int64_t{1} << 31)) Fail(Status::InvalidParameter);
  std::string bytes(static_cast<size_t>(size), '\0');
  stream.ReadBuffer(bytes.data(), size);
  return std::make_unique<Metafile>(std::move(bytes));
}

void Metafile::Load() {
  const gdi::EnhMetaHeader h = gdi::ReadEnhMetaHeader(bytes_);
  MetafileHeader m;
  m.Size = static_cast<uint32_t>(bytes_.size());
  m.Type = sourceType_;
  if (m.Type == MetafileType::Emf || m.IsEmfPlus()) {
    m.Type = MetafileType::Emf;
    if (HasEmfPlus(bytes_)) {
      bool dual = false;
      // The EMF+ header's dual flag says which.
      gdi::EnumEnhMetaFile(bytes_, [&](const gdi::EmfRecord& r) {
        if (r.Type() == gdi::EMR_GDICOMMENT && r.Size() >= 22) {
          dual = (r.Bytes()[18] & 1) != 0;  // the first EMF+ record: the header's flags
          return false;
        }
        return r.Type() == gdi::EMR_HEADER;
      });
      m.Type = dual ? MetafileType::EmfPlusDual : MetafileType::EmfPlusOnly;
    }
  }
  double px = 96 / 25.4, py = 96 / 25.4;
  gdi::ReferenceResolution(h, px, py);
  m.DpiX = static_cast<float>(px * 25.4);
  m.DpiY = static_cast<float>(py * 25.4);
  m.Bounds = {h.rclBounds.left, h.rclBounds.top, h.rclBounds.right - h.rclBounds.left + 1,
              h.rclBounds.bottom - h.rclBounds.top + 1};
  m.Frame = {h.rclFrame.left, h.rclFrame.top, h.rclFrame.right - h.rclFrame.left,
             h.rclFrame.bottom - h.rclFrame.top};
  header_ = m;
}

MetafileHeader Metafile::GetMetafileHeader() const {
  if (dc_) Fail(Status::WrongState);
  return header_;
}

float Metafile::GetWidth() const { return header_.Frame.Width * header_.DpiX / 2540; }
float Metafile::GetHeight() const { return header_.Frame.Height * header_.DpiY / 2540; }

// --- drawing -------------------------------------------------------------------------------

void Graphics::DrawImage(const Metafile& image, const RectF& dest) {
  const PointF points[3] = {{dest.X, dest.Y}, {dest.GetRight(), dest.Y}, {dest.X, dest.GetBottom()}};
  DrawImage(image, points);
}

void Graphics::DrawImage(const Metafile& image, const PointF (&points)[3]) {
  if (image.IsRecording() || &image == recording_) Fail(Status::WrongState);
  const std::string_view emf = image.GetEmf();
  const MetafileType type = image.header_.Type;
  if (writer_) {
    // A metafile image in the EMF+ records; a dual recording also gets the
    // picture's drawing as GDI records.
    writer_->DrawMetafile(emf, static_cast<uint32_t>(type == MetafileType::Wmf || type == MetafileType::WmfPlaceable
                                                         ? MetafileType::Emf
                                                         : type),
                          points, RectF{0, 0, image.GetWidth(), image.GetHeight()});
    PointF d[4] = {points[0], points[1], points[2],
                   {points[1].X + points[2].X - points[0].X, points[1].Y + points[2].Y - points[0].Y}};
    world_.TransformPoints(d, 4);
    float l = d[0].X, t = d[0].Y, r = l, b = t;
    for (const PointF& q : d) l = std::min(l, q.X), t = std::min(t, q.Y), r = std::max(r, q.X), b = std::max(b, q.Y);
    NoteBounds({l, t, r - l, b - t});
    if (!drawsGdi_) return;
    writer_->Flush();
    std::unique_ptr<EmfPlusWriter> writer = std::move(writer_);
    try {
      DrawImage(image, points);
    } catch (...) {
      writer_ = std::move(writer);
      throw;
    }
    writer_ = std::move(writer);
    return;
  }
  // A dual file whose classic records draw nothing (some writers flag
  // every file dual) is played through EMF+ whatever it holds.
  const bool plus = type == MetafileType::EmfPlusOnly ||
                    (type == MetafileType::EmfPlusDual &&
                     (EmfPlusTypesNotPlayed(emf).empty() || gdi::IsEmfPlusOnly(emf)));
  if (!plus) {
    DrawEmfRecords(emf, points);
    return;
  }
  // The frame goes onto the unit square, which the points place.
  const Matrix saved = world_;
  SetTransform(Product(Matrix(RectF{0, 0, 1, 1}, points), saved));
  try {
    PlayEmfPlus(*this, emf, RectF{0, 0, 1, 1});
  } catch (...) {
    SetTransform(saved);
    throw;
  }
  SetTransform(saved);
}

void Graphics::DrawEmfRecords(std::string_view emf, const PointF (&points)[3]) {
  const gdi::EnhMetaHeader h = gdi::ReadEnhMetaHeader(emf);
  double px = 96 / 25.4, py = 96 / 25.4;
  gdi::ReferenceResolution(h, px, py);
  double fw = (double(h.rclFrame.right) - h.rclFrame.left) * px / 100;
  double fh = (double(h.rclFrame.bottom) - h.rclFrame.top) * py / 100;
  if (!(fw > 0) || !(fh > 0)) {
    fw = double(h.rclBounds.right) - h.rclBounds.left + 1;
    fh = double(h.rclBounds.bottom) - h.rclBounds.top + 1;
  }
  if (!(fw > 0) || !(fh > 0) || fw > 1e6 || fh > 1e6) return;
  const int W = std::max(1, static_cast<int>(std::lround(fw))), H = std::max(1, static_cast<int>(std::lround(fh)));
  // The destination in device pixels.
  PointF d[3] = {points[0], points[1], points[2]};
  world_.TransformPoints(d, 3);
  if (writer_) {
    writer_->GetDC();
    if (!drawsGdi_) {
      const float l = std::min({d[0].X, d[1].X, d[2].X, d[1].X + d[2].X - d[0].X});
      const float t = std::min({d[0].Y, d[1].Y, d[2].Y, d[1].Y + d[2].Y - d[0].Y});
      const float r = std::max({d[0].X, d[1].X, d[2].X, d[1].X + d[2].X - d[0].X});
      const float b = std::max({d[0].Y, d[1].Y, d[2].Y, d[1].Y + d[2].Y - d[0].Y});
      NoteBounds({l, t, r - l, b - t});
    }
  }
  gdi::DC* surfaceDC = nullptr;
  gdi::DC* const ownDC = target_->dc;
  if (target_->cr) {
    cairo_surface_t* s = cairo_get_target(target_->cr);
    if (cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) Fail(Status::NotImplemented);
    cairo_surface_flush(s);
    surfaceDC = gdi::CreateCairoSurfaceDC(s);
    if (!surfaceDC) Fail(Status::NotImplemented);
    const cairo_matrix_t& b = target_->base;
    for (PointF& p : d) {
      double x = p.X, y = p.Y;
      cairo_matrix_transform_point(&b, &x, &y);
      p = {float(x), float(y)};
    }
    target_->dc = surfaceDC;
  }
  const Matrix m(RectF{0, 0, float(W), float(H)}, d);
  const auto e = m.GetElements();
  auto play = [&] {
    gdi::DC* dc = target_->dc;
    if (e[1] == 0 && e[2] == 0) {
      const gdi::Rect rect{static_cast<int32_t>(std::lround(d[0].X)), static_cast<int32_t>(std::lround(d[0].Y)),
                           static_cast<int32_t>(std::lround(d[1].X)), static_cast<int32_t>(std::lround(d[2].Y))};
      gdi::PlayEnhMetaFile(dc, emf, rect);
      return;
    }
    gdi::SaveDC(dc);
    gdi::SetGraphicsMode(dc, gdi::GM_ADVANCED);
    gdi::XForm xf;
    xf.eM11 = e[0], xf.eM12 = e[1], xf.eM21 = e[2], xf.eM22 = e[3], xf.eDx = e[4], xf.eDy = e[5];
    gdi::SetWorldTransform(dc, xf);
    try {
      gdi::PlayEnhMetaFile(dc, emf, gdi::Rect{0, 0, W, H});
    } catch (...) {
      gdi::RestoreDC(dc, -1);
      throw;
    }
    gdi::RestoreDC(dc, -1);
  };
  auto finish = [&] {
    target_->dc = ownDC;
    if (surfaceDC) {
      gdi::MarkCairoSurfaceDirty(surfaceDC);
      gdi::DeleteDC(surfaceDC);
    }
  };
  try {
    if (!Painter::WithGdiClip(*this, play)) play();  // clips GDI cannot hold: drawn unclipped
  } catch (const rtl::Exception&) {
    finish();
    throw;
  }
  finish();
}

gdi::DC* Graphics::GetHDC() {
  if (!target_->dc) Fail(Status::NotImplemented);
  if (writer_) writer_->GetDC();
  return target_->dc;
}

void Graphics::ReleaseHDC(gdi::DC* dc) {
  if (dc != target_->dc) Fail(Status::InvalidParameter);
}

}  // namespace raster
