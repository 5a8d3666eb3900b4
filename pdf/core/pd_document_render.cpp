// The document's page rendering: pages displayed on an output device, a
// page recorded as EMF+ into a stream, and recordings shown on a device
// context, straight or turned.
#include <memory>

#include "pdf/content/image_device.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/page.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font_mapper.h"
#include "platform/gdi/gdi.h"
#include "platform/raster/graphics.h"
#include "platform/raster/image_shelf.h"
#include "platform/raster/metafile.h"
#include "platform/raster/startup.h"
#include "platform/raster/turned_picture.h"

namespace pdf {

namespace {

// The reference screen's context for the turned recordings, released on
// every path.
struct ScreenContext {
  gdi::HDC dc = gdi::GetDC();
  ~ScreenContext() {
    if (dc) gdi::ReleaseDC(dc);
  }
};

raster::RectF Area(uint32_t AWidth, uint32_t AHeight) {
  return {0, 0, static_cast<float>(AWidth), static_cast<float>(AHeight)};
}

// The white area, and on it the picture turned by the angle when the angle
// is one of the quarter turns; `upright` says whether angle 0 (and which
// other) draws it straight.
void ShowRecording(gdi::DC* AHDC, const raster::Metafile& picture, const raster::RectF& area, int32_t angle,
                   bool upright, raster::PointF offset) {
  raster::Graphics g(AHDC);
  g.SetPageUnit(raster::Unit::Pixel);
  // No screen context, no second recording: nothing is drawn.
  ScreenContext screen;
  if (!screen.dc) return;
  // Pixels are composed off the context unless it records.
  const bool layered = AHDC->AsMetafile() == nullptr;
  // A rectangle of the picture's size rounded to whole pixels gets the
  // picture at its own size, one recorded pixel on one pixel, as the
  // recording played alone: stretched by the rounding, every edge of the
  // page would resample.
  if (upright) {
    raster::DrawOnWhite(g, area, &picture, nullptr, offset, nullptr, layered, true);
  } else if (const auto turn = raster::QuarterTurn(angle, picture.GetWidth(), picture.GetHeight())) {
    raster::DrawOnWhite(g, area, &picture, &*turn, {}, screen.dc, layered, true);
  } else {
    raster::DrawOnWhite(g, area, nullptr);
  }
}

}  // namespace

void TgtPDDocument::DisplayPage(TgtPDExportDevice* ExportDev, int64_t PageNum, double hDPI, double vDPI,
                                int32_t Rotate, bool UseMediaBox, bool Crop, bool Printing, bool RenderAnnots) {
  TgtPDPage* page = GetPage(PageNum);
  if (!page) return;
  // Pages that draw on inherited attributes keep their boxes and
  // annotations (the display itself lets go of fonts and images); so does
  // a page a caller holds.
  const bool keep = page->InheritedProp() != nullptr || page->Held();
  try {
    page->Display(ExportDev, hDPI, vDPI, Rotate, UseMediaBox, Crop, Printing, RenderAnnots);
  } catch (...) {
    if (!keep) page->FreeResources();
    throw;
  }
  if (!keep) page->FreeResources();
}

void TgtPDDocument::DisplayPages(TgtPDExportDevice* ExportDev, int64_t FirstPage, int64_t LastPage, double hDPI,
                                 double vDPI, int32_t Rotate, bool UseMediaBox, bool Crop, bool Printing,
                                 bool RenderAnnots) {
  for (int64_t n = FirstPage; n <= LastPage; ++n)
    DisplayPage(ExportDev, n, hDPI, vDPI, Rotate, UseMediaBox, Crop, Printing, RenderAnnots);
}

rtl::StringList& TgtPDDocument::ScreenFontList() {
  if (!FFontList) {
    auto list = std::make_unique<rtl::StringList>();
    for (const std::u16string& name : gdi::InstalledFamilies()) {
      std::u16string joined;
      for (char16_t c : name)
        if (c != u' ') joined += c;
      list->Add(joined + u"=" + name);
    }
    FFontList = std::move(list);
  }
  return *FFontList;
}

void TgtPDDocument::RenderPageToStream(rtl::Stream* Stream, int64_t PageNum, double AxDPI, double AyDPI,
                                       int32_t ARotationAngle, bool AntiAliasing, bool APrinting, bool Dual) {
  TgtPDImageDevice device(Stream, AntiAliasing, false, Dual);
  device.SetFontList(&ScreenFontList());
  // The y resolution goes to hDPI and the x resolution to vDPI.
  DisplayPage(&device, PageNum, AyDPI, AxDPI, ARotationAngle, true, true, APrinting, APrinting);
  if (Stream) Stream->SetPosition(0);
}

void TgtPDDocument::RenderToMetafile(rtl::Stream* AEMFPlusStream, int64_t APageNum, uint32_t /*AWidth*/,
                                     uint32_t /*AHeight*/, double AxDPI, double AyDPI, int32_t ARotationAngle,
                                     bool AntiAliasing, bool APrinting) {
  if (!AEMFPlusStream) return;
  RenderPageToStream(AEMFPlusStream, APageNum, AxDPI, AyDPI, ARotationAngle, AntiAliasing, APrinting,
                     FUseDualEMFPlus);
}

void TgtPDDocument::RenderToCanvas(gdi::DC* AHDC, int64_t APageNum, uint32_t AWidth, uint32_t AHeight,
                                   double AxDPI, double AyDPI, int32_t ARotationAngle, bool AntiAliasing,
                                   bool APrinting) {
  if (!AHDC) return;
  // The recording is only played here, and only its EMF+ records are: a
  // GDI copy of every drawing beside them would be made for nothing, and
  // its images stay on a shelf rather than going through its bytes.
  raster::ImageShelf images;
  rtl::MemoryStream recording;
  RenderPageToStream(&recording, APageNum, AxDPI, AyDPI, ARotationAngle, AntiAliasing, APrinting, false);
  if (recording.Size() == 0) return;
  const raster::Metafile picture(recording.Bytes(), raster::Metafile::Borrowed{});
  ShowRecording(AHDC, picture, Area(AWidth, AHeight), ARotationAngle, ARotationAngle == 0 || ARotationAngle == 360,
                {});
}

void TgtPDDocument::RenderImageToDC(rtl::Stream* AEMFPlusStream, gdi::DC* AHDC, int32_t ALeft, int32_t ATop,
                                    uint32_t AWidth, uint32_t AHeight, double /*AxDPI*/, double /*AyDPI*/,
                                    int32_t ARotationAngle, bool /*AntiAliasing*/, bool /*APrinting*/) {
  if (!AEMFPlusStream || !AHDC || AEMFPlusStream->Size() == 0) return;
  const std::unique_ptr<raster::Metafile> picture = raster::Metafile::FromStream(*AEMFPlusStream);
  ShowRecording(AHDC, *picture, Area(AWidth, AHeight), ARotationAngle, ARotationAngle == 0,
                {static_cast<float>(ALeft), static_cast<float>(ATop)});
}

void TgtPDDocument::StartGDIPlus(uintptr_t& gdiplusToken) { gdiplusToken = raster::Startup(); }

void TgtPDDocument::StopGDIPlus(uintptr_t gdiplusToken) { raster::Shutdown(gdiplusToken); }

}  // namespace pdf
