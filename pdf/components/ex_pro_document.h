#pragma once
// The document component with page rendering, search and page elements.
#include <cstdint>
#include <memory>

#include "pdf/components/enum_elements_device.h"
#include "pdf/components/ex_document.h"
#include "pdf/components/page_elements.h"

namespace pdf {

class TgtExProPDFDocument : public TgtExPDFDocument {
 public:
  using TgtExPDFDocument::TgtExPDFDocument;

  // ---- page elements (page_element_enum.cpp) ----
  // The page displayed at 72 x 72 dpi, rotation 0, crop box, no annotations,
  // into an element device; images are reported as drawn, text elements
  // when the page ends. Nothing without a document or for a page number
  // that gives no page. Errors of the page (an image beyond the size caps)
  // pass to the caller.
  void EnumPageElements(int32_t aPageNumber, TgtElementTypes aElementTypes, TgtMeasurementUnit aMUnit,
                        TgtPDFTextType TextType, const TgtEnumPageElementCallBack& CallBackEvent);
  // The elements of the page in the order reported; the caller owns the list.
  std::unique_ptr<TgtPDFPageElementList> GetPageElements(int32_t APageNo, TgtElementTypes ElementTypes,
                                                         TgtMeasurementUnit MMUnit);
};

}  // namespace pdf
