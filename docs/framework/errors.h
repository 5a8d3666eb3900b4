#pragma once
// The framework's exception roots: the readers' errors with fixed texts, and
// the root of the framework's own PDF reader errors.
#include "platform/rtl/exceptions.h"

namespace framework {

class ExgtException : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

// "Invalid page range": a page-range text that does not fit the document.
class ExInvalidPageError : public ExgtException {
 public:
  ExInvalidPageError() : ExgtException(std::u16string(u"Invalid page range")) {}
};

class EPDFProcessor : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

}  // namespace framework
