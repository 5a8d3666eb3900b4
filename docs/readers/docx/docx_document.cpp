#include "docs/readers/docx/docx_document.h"

#include "docs/readers/doc/doc_binary.h"
#include "docs/readers/docx/docx_package.h"
#include "docs/readers/docx/docx_parser.h"
#include "platform/rtl/streams.h"

namespace readers {

ExEncryptedDocument::ExEncryptedDocument()
    : EDOCXExceptions(std::u16string(u"Encrypted Word documents are not supported")) {}

bool IsEncryptedWordFile(rtl::Stream& AStream) { return CompoundFileHasStream(AStream, u"EncryptedPackage"); }

std::unique_ptr<TgtWordParser> MakeDOCXParser(rtl::Stream& AStream, framework::TgtDocumentMediator& AMediator) {
  if (IsEncryptedWordFile(AStream)) throw ExEncryptedDocument();
  auto package = std::make_unique<TgtDOCXPackage>(AStream, tfOpened);
  if (!package->DocLoaded()) throw EDOCXExceptions(std::u16string(u"The package holds no Word document"));
  return std::make_unique<TgtDOCXParser>(std::move(package), AMediator);
}

TgtxDOCXDocument::TgtxDOCXDocument() : TgtWordDocument(MakeDOCXParser, {u".docx", u".zip"}) {}

void TgtxDOCXDocument::RefuseFormat(rtl::Stream& AStream, const std::u16string&) {
  if (IsEncryptedWordFile(AStream)) throw ExEncryptedDocument();
}

}  // namespace readers
