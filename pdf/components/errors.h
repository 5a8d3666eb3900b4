#pragma once
// Errors of the PDF document components.
#include "platform/rtl/exceptions.h"

namespace pdf {

class EPDFException : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

// A page number or page range outside the document, or a range text that
// cannot be read.
class EInvalidPageError : public EPDFException {
 public:
  using EPDFException::EPDFException;
};

}  // namespace pdf
