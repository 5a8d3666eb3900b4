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

// "Unsupported image format (%s)".
class EUnsupportedImageError : public EPDFException {
 public:
  using EPDFException::EPDFException;
};

class EAcroFormError : public EPDFException {
 public:
  using EPDFException::EPDFException;
};

// A named form field that the document does not have.
class EFieldNotFound : public EAcroFormError {
 public:
  using EAcroFormError::EAcroFormError;
};

// Opening a file that does not exist.
class EFileNotFound : public rtl::Exception {
 public:
  EFileNotFound() : rtl::Exception(std::u16string(u"File Not Found")) {}
};

// An output file that cannot be created or may not be written.
class EFileOpenError : public rtl::Exception {
 public:
  EFileOpenError() : rtl::Exception(std::u16string(u"Could not create file")) {}
};

}  // namespace pdf
