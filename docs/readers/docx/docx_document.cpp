#include "docs/readers/docx/docx_document.h"

#include <algorithm>
#include <string_view>

#include "docs/readers/docx/docx_package.h"
#include "docs/readers/docx/docx_parser.h"
#include "platform/rtl/streams.h"

namespace readers {

ExEncryptedDocument::ExEncryptedDocument()
    : EDOCXExceptions(std::u16string(u"Encrypted Word documents are not supported")) {}

bool IsEncryptedWordFile(rtl::Stream& AStream) {
  static constexpr std::string_view kCompoundFile("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  const int64_t position = AStream.Position();
  AStream.SetPosition(0);
  std::string bytes(kCompoundFile.size(), '\0');
  bytes.resize(static_cast<size_t>(std::max<int64_t>(0, AStream.Read(bytes.data(), static_cast<int64_t>(bytes.size())))));
  // Only a compound file is read whole.
  if (bytes == kCompoundFile) bytes += AStream.ReadAll();
  AStream.SetPosition(position);
  if (!bytes.starts_with(kCompoundFile)) return false;
  // Directory entries name their streams in UTF-16LE.
  static constexpr std::string_view kName(
      "E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
  return std::search(bytes.begin(), bytes.end(), kName.begin(), kName.end()) != bytes.end();
}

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
