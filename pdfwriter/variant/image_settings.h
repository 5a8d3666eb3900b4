#pragma once
// The records this writer keeps of written image objects and thumbnails.
// An image object serves a later drawing under looser centring rules than
// the main writer's; thumbnails compare as the main writer's do.
#include "pdfwriter/image_settings.h"

namespace variant {

class TgtPDFImageSettings : public pdfwriter::TgtPDFImageSettings {
 public:
  // Same format, pixel format, source resolution and auto-size (and quality
  // for JPEG). A stretch on one side only matches when the picture's own
  // size meets the other side's width or height; both stretched always
  // match; neither stretched needs the same item size, and a centring on
  // one side only also needs the picture at that size. Exact comparisons.
  bool IsEqual(const docengine::TgtImageSettings& item, double itemWidth, double itemHeight, double originalWidth,
               double originalHeight) const override;
};

using pdfwriter::TgtPDFThumbnailItem;

}  // namespace variant
