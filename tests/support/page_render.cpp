#include "tests/support/page_render.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <vector>

#include "pdf/content/state.h"
#include "pdf/core/containers.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/page.h"
#include "pdf/pages/rect.h"
#include "platform/graphics/graphic.h"
#include "platform/raster/bitmap.h"
#include "platform/raster/graphics.h"
#include "platform/raster/metafile.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/streams.h"

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The box the page's display frames it by and the page's rotation, 0, 90, 180 or 270.
std::array<double, 4> FrameOf(pdf::TgtPDPage& page, int& rotation) {
  pdf::TgtPDRect fallback;
  const pdf::TgtPDRect* box = page.DisplayFrame(fallback);
  const std::array<double, 4> frame{box->Left(), box->Top(), box->Right(), box->Bottom()};
  rotation = ((page.Rotate() % 360) + 360) % 360;
  if (rotation % 90 != 0) rotation = 0;
  return frame;
}

double Num(const pdf::TgtPDBaseObject* o) {
  if (!o) return 0;
  if (o->IsInteger()) return static_cast<double>(static_cast<const pdf::TgtPDInteger*>(o)->GetValue());
  if (o->IsReal()) return static_cast<double>(static_cast<const pdf::TgtPDReal*>(o)->GetValue());
  return 0;
}

}  // namespace

void PictureSize(pdf::TgtPDPage& page, double dpi, int& width, int& height) {
  int rotation = 0;
  const std::array<double, 4> frame = FrameOf(page, rotation);
  pdf::TgtPDState state(dpi, dpi, rotation, &frame);
  width = std::max(1, static_cast<int>(std::lround(state.PageWidth())));
  height = std::max(1, static_cast<int>(std::lround(state.PageHeight())));
}

PageRecording RecordPage(pdf::TgtPDPage& page, double dpi, bool antiAlias) {
  PageRecording r;
  PictureSize(page, dpi, r.width, r.height);
  auto* doc = dynamic_cast<pdf::TgtPDDocument*>(page.ParentDoc());
  if (!doc) {
    r.error = "the page has no document";
    return r;
  }
  // Recorded through the document as its callers record, EMF+ only: the
  // GDI records of a dual recording are not played here.
  rtl::MemoryStream out;
  const bool dual = doc->UseDualEMFPlus();
  doc->SetUseDualEMFPlus(false);
  try {
    doc->RenderToMetafile(&out, page.PageNum(), 0, 0, dpi, dpi, 0, antiAlias, false);
  } catch (const std::exception& e) {
    r.error = e.what();
  }
  doc->SetUseDualEMFPlus(dual);
  r.emf = out.TakeBytes();
  return r;
}

void PlayRecordingOnto(raster::Bitmap& bitmap, const PageRecording& recording, std::string* error) {
  raster::Graphics g(bitmap);
  g.FillRectangle(raster::SolidBrush(raster::Color(255, 255, 255)),
                  raster::RectF{0, 0, static_cast<float>(bitmap.GetWidth()), static_cast<float>(bitmap.GetHeight())});
  if (recording.emf.empty()) return;
  try {
    const raster::Metafile picture(recording.emf, raster::Metafile::Borrowed{});
    // One recorded pixel on one bitmap pixel: the frame's own size (its
    // 0.01 mm rounding is below 1/256 pixel), so that pixel-aligned clips
    // stay aligned.
    g.DrawImage(picture, raster::RectF{0, 0, picture.GetWidth(), picture.GetHeight()});
  } catch (const std::exception& e) {
    if (error) *error = e.what();
  }
}

Ppm PpmOfBitmap(const raster::Bitmap& bitmap) {
  Ppm p;
  p.width = bitmap.GetWidth();
  p.height = bitmap.GetHeight();
  p.rgb.reserve(static_cast<size_t>(p.width) * p.height * 3);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const raster::Color c = bitmap.GetPixel(x, y);
      p.rgb += {static_cast<char>(c.GetR()), static_cast<char>(c.GetG()), static_cast<char>(c.GetB())};
    }
  return p;
}

Ppm PlayRecording(const PageRecording& recording, std::string* error) {
  // Played onto pixels of our own and read from them in place: a page
  // picture is megabytes, and copying it pixel by pixel through the bitmap's
  // lock costs more than most pages' drawing in the sanitizer build.
  // Pictures beyond the bitmaps' cap fail as a bitmap of that size would,
  // before anything is allocated.
  if (int64_t{recording.width} * recording.height > graphics::kMaxPixelCount || recording.width > 32767 ||
      recording.height > 32767)
    const raster::Bitmap tooLarge(recording.width, recording.height, raster::PixelFormat32bppRGB);
  const int stride = recording.width * 4;
  // Kept from page to page: a fresh page-sized buffer costs its page faults
  // and zero fill every time (and under the sanitizers a trip through the
  // quarantine). The white fill below covers whatever the last page left.
  thread_local std::vector<uint8_t> pixels;
  pixels.resize(std::max(pixels.size(), static_cast<size_t>(stride) * recording.height));
  {
    raster::Bitmap bitmap(recording.width, recording.height, stride, raster::PixelFormat32bppRGB, pixels.data());
    PlayRecordingOnto(bitmap, recording, error);
  }
  return PpmFromBgrx(pixels.data(), recording.width, recording.height, stride);
}

Ppm RenderOurPage(pdf::TgtPDPage& page, double dpi, bool antiAlias, double* recordSeconds, double* playSeconds) {
  const Clock::time_point t0 = Clock::now();
  const PageRecording recording = RecordPage(page, dpi, antiAlias);
  if (recordSeconds) *recordSeconds = Since(t0);
  const Clock::time_point t1 = Clock::now();
  Ppm ppm = PlayRecording(recording);
  if (playSeconds) *playSeconds = Since(t1);
  return ppm;
}

std::vector<PixelRect> AnnotRects(pdf::TgtPDPage& page, double dpi) {
  std::vector<PixelRect> out;
  pdf::TgtPDDictionary* dict = page.Dictionary();
  // /Annots, its entries and their /Rect are mostly references.
  pdf::TgtPDBaseObject* annots = dict ? dict->LookUp("Annots") : nullptr;
  if (!annots || !annots->IsArray()) return out;
  int rotation = 0;
  const std::array<double, 4> frame = FrameOf(page, rotation);
  pdf::TgtPDState state(dpi, dpi, rotation, &frame);
  const pdf::TgtPDMatrix& m = *state.CTM();
  auto* array = static_cast<pdf::TgtPDArray*>(annots);
  for (int32_t i = 0; i < array->GetLength(); ++i) {
    pdf::TgtPDBaseObject* a = array->Get(i);
    if (!a || !a->IsDict()) continue;
    pdf::TgtPDBaseObject* rect = static_cast<pdf::TgtPDDictionary*>(a)->LookUp("Rect");
    if (!rect || !rect->IsArray() || static_cast<pdf::TgtPDArray*>(rect)->GetLength() < 4) continue;
    auto* r = static_cast<pdf::TgtPDArray*>(rect);
    const double xs[2] = {Num(r->Get(0)), Num(r->Get(2))};
    const double ys[2] = {Num(r->Get(1)), Num(r->Get(3))};
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (double x : xs)
      for (double y : ys) {
        const double dx = x * m.M11() + y * m.M21() + m.Dx();
        const double dy = state.PageHeight() - (x * m.M12() + y * m.M22() + m.Dy());
        x0 = std::min(x0, dx), x1 = std::max(x1, dx), y0 = std::min(y0, dy), y1 = std::max(y1, dy);
      }
    // A pixel of margin for the peers' anti-aliased edges.
    out.push_back({static_cast<int>(std::floor(x0)) - 1, static_cast<int>(std::floor(y0)) - 1,
                   static_cast<int>(std::ceil(x1)) + 1, static_cast<int>(std::ceil(y1)) + 1});
  }
  return out;
}

}  // namespace testsupport
