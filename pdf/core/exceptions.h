#pragma once
// The PDF toolkit's exceptions: EPDFProcessor and the classes raised with
// fixed texts. A default-constructed exception carries its usual text; the
// classes that are raised with more than one text also take a message.
#include <string>
#include <utility>

#include "platform/rtl/exceptions.h"

namespace pdf {

class EPDFProcessor : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

#define QUIRELLE_PDF_EXCEPTION(Name, Text)                        \
  class Name : public EPDFProcessor {                              \
   public:                                                         \
    Name() : EPDFProcessor(std::u16string(Text)) {}                \
    explicit Name(std::u16string message) : EPDFProcessor(std::move(message)) {} \
  };

QUIRELLE_PDF_EXCEPTION(ExInvalidObject, u"Invalid Object")
QUIRELLE_PDF_EXCEPTION(ExInvalidStream, u"Invalid Stream")
// Byte streams raise "Out of Memory", the writer "Out of memory": one class.
QUIRELLE_PDF_EXCEPTION(ExOutOfMemory, u"Out of Memory")
QUIRELLE_PDF_EXCEPTION(ExInvalidBuffer, u"Invalid Buffer")
QUIRELLE_PDF_EXCEPTION(ExInvalidKeyLen, u"RC4: Invalid key length")
// Also raised with "Invalid password!", "Invalid certificate name!" and
// "Signing cancelled!".
QUIRELLE_PDF_EXCEPTION(ExInvalidPassword, u"Invalid password")
// Encryption the security handler does not build (AES-256, crypt filters
// other than the standard one): never taken for a wrong password.
QUIRELLE_PDF_EXCEPTION(ExUnsupportedEncryption, u"Unsupported encryption")
QUIRELLE_PDF_EXCEPTION(ExBadRootObj, u"Catalog not found")
QUIRELLE_PDF_EXCEPTION(ExNoPageTreeObj, u"No Page Entry in Catalog")
QUIRELLE_PDF_EXCEPTION(ExBadPage, u"Bad Page object")
QUIRELLE_PDF_EXCEPTION(ExBadAction, u"Bad Action object")
QUIRELLE_PDF_EXCEPTION(ExBadAnnotation, u"Bad Annotation object")
QUIRELLE_PDF_EXCEPTION(ExInvalidPDFFile, u"Invalid PDF Document")
QUIRELLE_PDF_EXCEPTION(ExFileNotFound, u"File Not Found")
QUIRELLE_PDF_EXCEPTION(ExFileOpenError, u"File Open error")
QUIRELLE_PDF_EXCEPTION(ExInvalidFileName, u"Invalid file name")

#undef QUIRELLE_PDF_EXCEPTION

using ExOutofMemory = ExOutOfMemory;
inline constexpr char16_t kOutOfMemoryWriterText[] = u"Out of memory";

// "Compression error " followed by the compression library's message.
class ExCompressionError : public EPDFProcessor {
 public:
  explicit ExCompressionError(const std::u16string& libraryMessage)
      : EPDFProcessor(u"Compression error " + libraryMessage) {}
};

// The base document's: "File create error: " followed by the system message.
class ExFileCreateError : public EPDFProcessor {
 public:
  explicit ExFileCreateError(const std::u16string& systemMessage)
      : EPDFProcessor(u"File create error: " + systemMessage) {}
};

// The document model's family, a module of its own.
namespace PDModelException {

class ExPasswordRequired : public EPDFProcessor {
 public:
  ExPasswordRequired() : EPDFProcessor(std::u16string(u"Encrypted PDF: Password required for loading")) {}
};

// "Error occured when creating the File" followed directly by the platform's
// message, when there is one.
class ExFileCreateError : public EPDFProcessor {
 public:
  explicit ExFileCreateError(const std::u16string& platformMessage = {})
      : EPDFProcessor(u"Error occured when creating the File" + platformMessage) {}
};

}  // namespace PDModelException

}  // namespace pdf
