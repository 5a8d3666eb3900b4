#include "pdf/components/tiff_processor.h"

#include "platform/raster/bitmap.h"
#include "platform/raster/status.h"
#include "platform/rtl/streams.h"

namespace pdf {

namespace {

constexpr const char* kTiff = "image/tiff";

// The page image read from the BMP file image, tagged with the resolution.
std::unique_ptr<raster::Bitmap> PageImage(rtl::Stream& image, int32_t dpiX, int32_t dpiY) {
  auto bitmap = std::make_unique<raster::Bitmap>(image);
  bitmap->SetResolution(static_cast<float>(dpiX), static_cast<float>(dpiY));
  return bitmap;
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

void TgtTiffProcessor::CreateMultiPageTiff(rtl::Stream& aImageStream, const std::u16string& aTFilename,
                                           int32_t aIndexNo, int32_t, int32_t DPIX, int32_t DPIY) {
  std::unique_ptr<raster::Bitmap> frame = PageImage(aImageStream, DPIX, DPIY);
  if (aIndexNo == 0) {
    const raster::EncoderParameters multi = Flag(raster::EncoderValue::MultiFrame);
    frame->Save(aTFilename, kTiff, &multi);
    MasterTIFF = std::move(frame);
    return;
  }
  if (!MasterTIFF) raster::Fail(raster::Status::WrongState);
  MasterTIFF->SaveAdd(*frame, Flag(raster::EncoderValue::FrameDimensionPage));
}

void TgtTiffProcessor::CreateMultiPageTiff(rtl::Stream& aImageStream, rtl::Stream& aOutStream, int32_t aIndexNo,
                                           int32_t, int32_t DPIX, int32_t DPIY) {
  std::unique_ptr<raster::Bitmap> frame = PageImage(aImageStream, DPIX, DPIY);
  if (aIndexNo == 0) {
    const raster::EncoderParameters multi = Flag(raster::EncoderValue::MultiFrame);
    frame->Save(aOutStream, kTiff, &multi);
    MasterTIFF = std::move(frame);
    return;
  }
  if (!MasterTIFF) raster::Fail(raster::Status::WrongState);
  MasterTIFF->SaveAdd(*frame, Flag(raster::EncoderValue::FrameDimensionPage));
}

void TgtTiffProcessor::SaveMultiPageTiff() {
  if (!MasterTIFF) raster::Fail(raster::Status::WrongState);
  std::unique_ptr<raster::Bitmap> master = std::move(MasterTIFF);
  master->SaveAdd(Flag(raster::EncoderValue::Flush));
}

}  // namespace pdf
