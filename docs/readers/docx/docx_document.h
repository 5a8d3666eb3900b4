#pragma once
// The Word document class for ".docx" and ".dotx": the Word document over
// the DOCX package and parser set. A file whose first bytes are a ZIP
// archive (".docx" or ".zip" by prediction) is opened; an encrypted Word
// file, which is an OLE compound file holding "EncryptedPackage", is
// refused with a message saying so.
#include <memory>
#include <string>

#include "docs/readers/word_document.h"

namespace rtl {
class Stream;
}

namespace readers {

// "Encrypted Word documents are not supported".
class ExEncryptedDocument : public EDOCXExceptions {
 public:
  ExEncryptedDocument();
};

// The DOCX parser over its own package on the stream: ZipError for
// anything but a ZIP archive, ExEncryptedDocument for an encrypted Word
// file, EDOCXExceptions "The package holds no Word document" for a package
// without a main document.
std::unique_ptr<TgtWordParser> MakeDOCXParser(rtl::Stream& AStream, framework::TgtDocumentMediator& AMediator);

// Whether the stream (read from its start, position kept) is an OLE
// compound file holding an "EncryptedPackage" stream.
bool IsEncryptedWordFile(rtl::Stream& AStream);

class TgtxDOCXDocument : public TgtWordDocument {
 public:
  TgtxDOCXDocument();

 protected:
  void RefuseFormat(rtl::Stream& AStream, const std::u16string& APrediction) override;
};

}  // namespace readers
