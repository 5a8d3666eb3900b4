#include "pdfwriter/pdf_ex_engine.h"

#include "platform/graphics/ccitt.h"
#include "platform/rtl/streams.h"

namespace pdfwriter {

TgtExPDFEngine::TgtExPDFEngine(rtl::Component* owner) : TgtCustomPDFEngine(owner) {}

std::unique_ptr<rtl::MemoryStream> TgtExPDFEngine::EncodeCCITTImage(const graphics::Bitmap& bitmap,
                                                                    docengine::TgtOutputImageFormat format) {
  return std::make_unique<rtl::MemoryStream>(graphics::EncodeFaxBitmap(bitmap, format != docengine::ifCCITT3));
}

}  // namespace pdfwriter
