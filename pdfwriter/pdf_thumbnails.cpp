// Page thumbnails: one image object per picture and settings, shared by every
// page that shows the same picture alike.
#include "docengine/settings.h"
#include "pdfwriter/common/compress.h"
#include "pdfwriter/common/image_xobject.h"
#include "pdfwriter/common/object_writer.h"
#include "pdfwriter/common/operators.h"
#include "pdfwriter/common/syntax.h"
#include "pdfwriter/image_settings.h"
#include "pdfwriter/pdf_engine.h"
#include "platform/gdi/canvas.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

namespace pdfwriter {

void TgtCustomPDFEngine::AddThumbnailImage(const graphics::Graphic& graphic, int pageNo) {
  if (!IsDocumentStarted()) return;
  AddThumbnailImage(RegisterImageResource(graphic, Preferences().UseImagesAsResources()), pageNo);
}

void TgtCustomPDFEngine::AddThumbnailImage(int index, int pageNo) {
  if (!IsDocumentStarted()) return;
  const docengine::TgtImageSettings& settings = ImageSettings();
  // A picture the engine did not accept, or a format a thumbnail cannot be
  // written in, gives no thumbnail rather than a reference to nothing.
  if (index < 0 || !GetImageResource(index) || pageNo < 1) return;
  if (settings.OutputImageFormat() != docengine::ifBMP && settings.OutputImageFormat() != docengine::ifJPEG) return;
  auto item = std::make_unique<TgtPDFThumbnailItem>();
  item->OutputImageFormat = settings.OutputImageFormat();
  item->ImagePixelFormat = settings.ImagePixelFormat();
  item->JPEGQuality = settings.JPEGQuality();
  item->IndexNo = index;
  std::unique_ptr<TgtPDFThumbnailItem>& slot = FThumbnailList[pageNo];
  // Pages written one at a time keep the first thumbnail given for a page.
  if (slot && Preferences().ProcessAfterEachPage()) return;
  slot = std::move(item);
}

void TgtCustomPDFEngine::FinishPageThumbnail() {
  const auto found = FThumbnailList.find(FCurrentPage);
  if (found == FThumbnailList.end() || !found->second) return;
  TgtPDFThumbnailItem& item = *found->second;
  auto probe = std::make_unique<TgtPDFThumbnailItem>(item);
  probe->ObjNo = 0;
  std::vector<const TgtPDFThumbnailItem*> earlier;
  for (int page = 1; page < FCurrentPage; ++page) {
    const auto it = FThumbnailList.find(page);
    earlier.push_back(it == FThumbnailList.end() ? nullptr : it->second.get());
  }
  if (const int32_t shared = FThumbnailReuseList.Find(earlier, *probe)) {
    item.ObjNo = shared;
    return;
  }
  const int32_t number = NextObjectNumber();
  // Written now, with the page's own images: a picture drawn only for this
  // page may be released once the page is done.
  if (!WriteThumbnailImage(*probe, number)) {
    item.ObjNo = 0;
    return;
  }
  item.ObjNo = number;
  probe->ObjNo = number;
  FThumbnailReuseList.Add(number, std::move(probe));
}

std::string TgtCustomPDFEngine::ThumbnailEntry() const {
  const auto found = FThumbnailList.find(FCurrentPage);
  if (found == FThumbnailList.end() || !found->second || found->second->ObjNo <= 0) return {};
  return "/Thumb " + ObjectReference(found->second->ObjNo);
}

bool TgtCustomPDFEngine::WriteThumbnailImage(const TgtPDFThumbnailItem& item, int32_t number) {
  const docengine::TgtImageResource* resource = GetImageResource(item.IndexNo);
  if (!resource) return false;
  std::unique_ptr<graphics::Bitmap> bitmap;
  try {
    graphics::JpegImage jpeg;
    const graphics::Graphic* picture = resource->Picture.get();
    if (!picture && resource->Stream) {
      resource->Stream->SetPosition(0);
      jpeg.LoadFromStream(*resource->Stream);
      picture = &jpeg;
    }
    if (!picture || picture->Empty()) return false;
    bitmap = std::make_unique<graphics::Bitmap>(picture->Width(), picture->Height(), item.ImagePixelFormat);
    gdi::BitmapCanvas(*bitmap)->Draw(0, 0, *picture);
  } catch (const rtl::Exception&) {
    return false;
  }
  std::string data = item.OutputImageFormat == docengine::ifJPEG
                         ? EncodeBitmapAsImage(*bitmap, docengine::ifJPEG, item.JPEGQuality)->TakeBytes()
                         : DeflateStreamData(BitmapToRGBSamples(*bitmap)->Bytes());
  int width = bitmap->Width(), height = bitmap->Height();
  // The encoder may enlarge a bitmap it cannot encode as it is.
  if (JpegHeaderInfo info; item.OutputImageFormat == docengine::ifJPEG && ReadJpegHeader(data, info)) {
    width = info.Width;
    height = info.Height;
  }
  rtl::MemoryStream samples(std::move(data));
  const int64_t length = samples.Size();
  EncryptObjectStream(samples, length, 0, number);
  FImageXRefList.emplace_back(FImageStream->Size(), number);
  FImageStream->WriteBytes(ObjectHeader(number) + "\r\n<<\r\n/Width " + std::to_string(width) + "/Height " +
                           std::to_string(height) + "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Length " +
                           std::to_string(length) + ImageFilterEntry(item.OutputImageFormat) + "\r\n>>\r\nstream\r\n");
  FImageStream->WriteBytes(samples.Bytes());
  FImageStream->WriteBytes("\r\nendstream\r\nendobj\r\n");
  return true;
}

}  // namespace pdfwriter
