#include "pdf/content/content_stream.h"

#include "pdf/core/pd_document.h"

namespace pdf {

TgtPDContentStream::TgtPDContentStream(TgtPDDocument* AParentDoc, TgtPDStream* AStream,
                                       TgtPDElement* AParentElement) {
  FParentDoc = AParentDoc;
  FBaseObject = AStream;
  FParentElement = AParentElement;
}

void TgtPDContentStream::Display(TgtPDExportDevice*, int32_t, TgtPDRect*, TgtPDRect*, int32_t, double, double) {}

}  // namespace pdf
