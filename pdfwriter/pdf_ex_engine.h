#pragma once
// The engine with the interactive and encoding additions on top of the
// file-writing engine, and the component class the application creates.
#include "pdfwriter/pdf_engine.h"

namespace pdfwriter {

class TgtExPDFEngine : public TgtCustomPDFEngine {
 public:
  explicit TgtExPDFEngine(rtl::Component* owner = nullptr);

  // CCITT fax data of the bitmap: one-dimensional coding for ifCCITT3,
  // two-dimensional for any other format. The bitmap is left unchanged.
  std::unique_ptr<rtl::MemoryStream> EncodeCCITTImage(const graphics::Bitmap& bitmap,
                                                      docengine::TgtOutputImageFormat format) override;

  std::u16string ClassName() const override { return u"TgtExPDFEngine"; }
};

// The component the application drives.
class TgtPDFEngine : public TgtExPDFEngine {
 public:
  explicit TgtPDFEngine(rtl::Component* owner = nullptr) : TgtExPDFEngine(owner) {}
  std::u16string ClassName() const override { return u"TgtPDFEngine"; }
};

}  // namespace pdfwriter
