#include "pdfwriter/image_settings.h"

namespace pdfwriter {

std::optional<bool> TgtPDFImageSettings::FormatAndStretchVerdict(const docengine::TgtImageSettings& item,
                                                                 double itemWidth, double itemHeight,
                                                                 double originalWidth, double originalHeight) const {
  if (item.OutputImageFormat() != OutputImageFormat() || item.ImagePixelFormat() != ImagePixelFormat() ||
      item.SourceDPI() != SourceDPI() || item.AutoSize() != AutoSize())
    return false;
  if (OutputImageFormat() == docengine::ifJPEG && item.JPEGQuality() != JPEGQuality()) return false;
  if (item.Stretch() != Stretch()) {
    if (Stretch()) return originalWidth == itemWidth || originalHeight == itemHeight;
    return originalWidth == ImageWidth || originalHeight == ImageHeight;
  }
  if (Stretch()) return true;
  return std::nullopt;
}

bool TgtPDFImageSettings::IsEqual(const docengine::TgtImageSettings& item, double itemWidth, double itemHeight,
                                  double originalWidth, double originalHeight) const {
  if (const std::optional<bool> verdict =
          FormatAndStretchVerdict(item, itemWidth, itemHeight, originalWidth, originalHeight))
    return *verdict;
  const bool sizeMatchesItem = ImageWidth == itemWidth && ImageHeight == itemHeight;
  if (item.Center() != Center())
    return sizeMatchesItem && ImageWidth == originalWidth && ImageHeight == originalHeight;
  if (Center()) {
    const bool fits = !(originalWidth == ImageWidth && originalHeight == ImageHeight) ||
                      (originalWidth <= itemWidth && originalHeight <= itemHeight);
    return fits && sizeMatchesItem;
  }
  return sizeMatchesItem;
}

bool TgtPDFThumbnailItem::IsEqual(const TgtPDFThumbnailItem& thumbnail) const {
  if (thumbnail.ImagePixelFormat != ImagePixelFormat || thumbnail.OutputImageFormat != OutputImageFormat)
    return false;
  return OutputImageFormat != docengine::ifJPEG || thumbnail.JPEGQuality == JPEGQuality;
}

std::string GetImageFilter(docengine::TgtOutputImageFormat format) {
  switch (format) {
    case docengine::ifBMP: return "/Filter/FlateDecode";
    case docengine::ifJPEG: return "/Filter/DCTDecode";
    case docengine::ifCCITT3:
    case docengine::ifCCITT4: return "/Filter[/CCITTFaxDecode]";
    default: return {};
  }
}

}  // namespace pdfwriter
