#pragma once
// Records of written image objects and thumbnails, and the rules by which a
// later drawing may reuse them.
#include <cstdint>
#include <optional>

#include "docengine/settings.h"
#include "docengine/types.h"
#include "platform/graphics/bitmap.h"

namespace pdfwriter {

// The settings one image object was written with.
class TgtPDFImageSettings : public docengine::TgtImageSettings {
 public:
  // Whether the object recorded here can stand for a drawing with the given
  // item settings and item size (engine pixels) of a picture of the given
  // pixel size. Each writer variant has its own rules.
  virtual bool IsEqual(const docengine::TgtImageSettings& item, double itemWidth, double itemHeight,
                       double originalWidth, double originalHeight) const;

  std::u16string ClassName() const override { return u"TgtPDFImageSettings"; }

 protected:
  // The steps every variant shares: formats that differ never match, and a
  // stretch on one side only or on both decides at once. Empty when neither
  // is stretched and the variant's own size and centring rules decide.
  std::optional<bool> FormatAndStretchVerdict(const docengine::TgtImageSettings& item, double itemWidth,
                                              double itemHeight, double originalWidth, double originalHeight) const;

 public:

  int32_t ObjNo = 0;
  double ImageWidth = 0;  // pixel size of the samples written
  double ImageHeight = 0;
  double DisplayWidth = 0;  // size drawn at
  double DisplayHeight = 0;
};

// A page's thumbnail picture.
class TgtPDFThumbnailItem {
 public:
  // Equal pixel and output formats, and for two JPEG thumbnails the same
  // quality.
  bool IsEqual(const TgtPDFThumbnailItem& thumbnail) const;

  docengine::TgtOutputImageFormat OutputImageFormat = docengine::ifBMP;
  graphics::PixelFormat ImagePixelFormat = graphics::pf24bit;
  int JPEGQuality = 100;
  int32_t IndexNo = -1;  // image resource index
  int32_t ObjNo = 0;
};

// "/Filter/FlateDecode" (BMP), "/Filter/DCTDecode" (JPEG),
// "/Filter[/CCITTFaxDecode]" (CCITT); empty for the other formats.
std::string GetImageFilter(docengine::TgtOutputImageFormat format);

}  // namespace pdfwriter
