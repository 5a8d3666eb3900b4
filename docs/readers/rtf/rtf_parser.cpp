#include "docs/readers/rtf/rtf_parser.h"

#include "platform/rtl/streams.h"

namespace readers {

using namespace framework;

TgtRTFPackage::TgtRTFPackage(rtl::Stream& AStream, const std::u16string&) : FStream(&AStream) {}

TgtRTFMainDocumentParser::TgtRTFMainDocumentParser(TgtRTFParser& ADocParser, TgtDocumentMediator& AMediator)
    : FDocParser(ADocParser), FMediator(AMediator) {
  rtl::Stream& stream = FDocParser.Package().Stream();
  stream.Seek(0, rtl::SeekOrigin::Beginning);
  FTokenizer = std::make_unique<TgtRTFTokenizer>(stream);
}

TgtRTFMainDocumentParser::~TgtRTFMainDocumentParser() = default;

void TgtRTFMainDocumentParser::Initialize() { Parse(); }

void TgtRTFMainDocumentParser::Parse() {
  if (FParsed) return;
  FParsed = true;
  TgtRTFTagHandler handler(FMediator);
  handler.StartParsing(*FTokenizer);
  for (auto& section : handler.Sections()) FSections.push_back(KeepAs(std::move(section)));
  for (auto& element : handler.Elements()) FElements.push_back(Keep(std::move(element)));
  // The input is no longer needed.
  FTokenizer.reset();
}

std::optional<std::vector<TgtSection*>> TgtRTFMainDocumentParser::Sections() {
  Parse();
  return FSections;
}

std::vector<TgtDocItem*> TgtRTFMainDocumentParser::GetEnumerator() {
  Parse();
  return FElements;
}

TgtRTFParser::TgtRTFParser(std::unique_ptr<TgtRTFPackage> APackage, TgtDocumentMediator& AMediator)
    : TgtWordParser(AMediator), FPackage(std::move(APackage)) {
  FDocumentParser = std::make_unique<TgtRTFMainDocumentParser>(*this, AMediator);
}

TgtRTFParser::~TgtRTFParser() = default;

std::unique_ptr<TgtWordParser> MakeRTFParser(rtl::Stream& AStream, TgtDocumentMediator& AMediator) {
  return std::make_unique<TgtRTFParser>(std::make_unique<TgtRTFPackage>(AStream, u""), AMediator);
}

}  // namespace readers
