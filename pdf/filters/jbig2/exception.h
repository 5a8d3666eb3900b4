#pragma once
// The JBIG2 decoder's error: an EPDFProcessor, so that an image reader that
// meets it shows nothing for that image and goes on with the page.
#include <string>

#include "pdf/core/exceptions.h"

namespace pdf {

class TgtJBIG2Exception : public EPDFProcessor {
 public:
  explicit TgtJBIG2Exception(const std::string& message)
      : EPDFProcessor(std::u16string(message.begin(), message.end())) {}
};

// Any error while a segment header is parsed becomes this text.
inline constexpr char kSegmentRenderingError[] = "segment rendring error";

}  // namespace pdf
