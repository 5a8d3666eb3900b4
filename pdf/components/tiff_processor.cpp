#include "pdf/components/tiff_processor.h"

#include "platform/graphics/bitmap.h"
#include "platform/raster/bitmap.h"
#include "platform/raster/status.h"
#include "platform/rtl/streams.h"

namespace pdf {

namespace {

constexpr const char* kTiff = "image/tiff";

std::unique_ptr<raster::Bitmap> Tagged(std::unique_ptr<raster::Bitmap> bitmap, int32_t dpiX, int32_t dpiY) {
  bitmap->SetResolution(static_cast<float>(dpiX), static_cast<float>(dpiY));
  return bitmap;
}

// The page image read from the BMP file image, tagged with the resolution.
std::unique_ptr<raster::Bitmap> PageImage(rtl::Stream& image, int32_t dpiX, int32_t dpiY) {
  return Tagged(std::make_unique<raster::Bitmap>(image), dpiX, dpiY);
}

// The page bitmap as the writer's image. A rendered page (32 bits, no
// alpha) is read in place unless the image must outlive the call (the
// first frame of a multi-page file holds the file); other pages are taken
// over in one pass. A BMP file has no alpha in its 32-bit pixels, so a page
// that says it has some is read as if it had none.
std::unique_ptr<raster::Bitmap> PageImage(const graphics::Bitmap& page, int32_t dpiX, int32_t dpiY,
                                          bool kept = false) {
  if (page.BitsPerPixel() == 32 && page.AlphaFormat() != graphics::afIgnored) {
    graphics::Bitmap opaque(page);
    opaque.SetAlphaFormat(graphics::afIgnored);
    return Tagged(std::make_unique<raster::Bitmap>(opaque), dpiX, dpiY);
  }
  if (page.PixelFormat() == graphics::pf32bit && !kept) {
    // Only read: saving never writes into the image it saves.
    return Tagged(std::make_unique<raster::Bitmap>(page.Width(), page.Height(), page.BytesPerLine(),
                                                   raster::PixelFormat32bppRGB, const_cast<uint8_t*>(page.Bits())),
                  dpiX, dpiY);
  }
  return Tagged(std::make_unique<raster::Bitmap>(page), dpiX, dpiY);
}

raster::EncoderParameters Flag(raster::EncoderValue value) { return raster::EncoderParameters{{value}}; }

}  // namespace

TgtTiffProcessor::TgtTiffProcessor() = default;
TgtTiffProcessor::~TgtTiffProcessor() = default;

void TgtTiffProcessor::CreateSinglePageTiff(rtl::Stream& aImageStream, const std::u16string& aTFilename, int32_t DPIX,
                                            int32_t DPIY) {
  PageImage(aImageStream, DPIX, DPIY)->Save(aTFilename, kTiff);
}

void TgtTiffProcessor::CreateSinglePageTiff(rtl::Stream& aImageStream, rtl::Stream& aOutStream, int32_t DPIX,
                                            int32_t DPIY) {
  PageImage(aImageStream, DPIX, DPIY)->Save(aOutStream, kTiff);
}

void TgtTiffProcessor::CreateSinglePageTiff(const graphics::Bitmap& aPage, const std::u16string& aTFilename,
                                            int32_t DPIX, int32_t DPIY) {
  PageImage(aPage, DPIX, DPIY)->Save(aTFilename, kTiff);
}

void TgtTiffProcessor::CreateSinglePageTiff(const graphics::Bitmap& aPage, rtl::Stream& aOutStream, int32_t DPIX,
                                            int32_t DPIY) {
  PageImage(aPage, DPIX, DPIY)->Save(aOutStream, kTiff);
}

template <typename Target>
void TgtTiffProcessor::AddFrame(std::unique_ptr<raster::Bitmap> frame, Target& target, int32_t aIndexNo) {
  if (aIndexNo == 0) {
    const raster::EncoderParameters multi = Flag(raster::EncoderValue::MultiFrame);
    frame->Save(target, kTiff, &multi);
    MasterTIFF = std::move(frame);
    return;
  }
  if (!MasterTIFF) raster::Fail(raster::Status::WrongState);
  MasterTIFF->SaveAdd(*frame, Flag(raster::EncoderValue::FrameDimensionPage));
}

void TgtTiffProcessor::CreateMultiPageTiff(rtl::Stream& aImageStream, const std::u16string& aTFilename,
                                           int32_t aIndexNo, int32_t, int32_t DPIX, int32_t DPIY) {
  AddFrame(PageImage(aImageStream, DPIX, DPIY), aTFilename, aIndexNo);
}

void TgtTiffProcessor::CreateMultiPageTiff(rtl::Stream& aImageStream, rtl::Stream& aOutStream, int32_t aIndexNo,
                                           int32_t, int32_t DPIX, int32_t DPIY) {
  AddFrame(PageImage(aImageStream, DPIX, DPIY), aOutStream, aIndexNo);
}

void TgtTiffProcessor::CreateMultiPageTiff(const graphics::Bitmap& aPage, const std::u16string& aTFilename,
                                           int32_t aIndexNo, int32_t, int32_t DPIX, int32_t DPIY) {
  AddFrame(PageImage(aPage, DPIX, DPIY, aIndexNo == 0), aTFilename, aIndexNo);
}

void TgtTiffProcessor::CreateMultiPageTiff(const graphics::Bitmap& aPage, rtl::Stream& aOutStream, int32_t aIndexNo,
                                           int32_t, int32_t DPIX, int32_t DPIY) {
  AddFrame(PageImage(aPage, DPIX, DPIY, aIndexNo == 0), aOutStream, aIndexNo);
}

void TgtTiffProcessor::SaveMultiPageTiff() {
  if (!MasterTIFF) raster::Fail(raster::Status::WrongState);
  std::unique_ptr<raster::Bitmap> master = std::move(MasterTIFF);
  master->SaveAdd(Flag(raster::EncoderValue::Flush));
}

}  // namespace pdf
