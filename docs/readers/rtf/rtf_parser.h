#pragma once
// The RTF reader's parser set: a package over the input stream, the parser
// the layout reads, and the main-document parser that runs the tag handler
// once over the whole document and hands out its sections and body. RTF
// has no style, numbering, theme or settings parts: those parsers are
// absent (nullptr).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "docs/readers/rtf/rtf_tag_handler.h"
#include "docs/readers/rtf/rtf_tokenizer.h"
#include "docs/readers/word_parser.h"

namespace rtl {
class Stream;
}

namespace readers {

class TgtRTFPackage {
 public:
  // The stream is borrowed; the password is not used.
  TgtRTFPackage(rtl::Stream& AStream, const std::u16string& APassword);
  rtl::Stream& Stream() const { return *FStream; }

 private:
  rtl::Stream* FStream;
};

class TgtRTFParser;

class TgtRTFMainDocumentParser : public TgtMainDocumentParser {
 public:
  // Reads the package's stream from its start into a tokenizer; ERTFError
  // for input past the size cap.
  TgtRTFMainDocumentParser(TgtRTFParser& ADocParser, framework::TgtDocumentMediator& AMediator);
  ~TgtRTFMainDocumentParser() override;

  // Runs the tag handler over the document, once; its errors pass on.
  void Initialize() override;
  // The body's paragraphs and tables in order.
  std::vector<framework::TgtDocItem*> GetEnumerator() override;
  std::vector<framework::TgtDocItem*> Paragraphs() override { return {}; }
  // The sections in order (at least one), parsing first when Initialize
  // was not called.
  std::optional<std::vector<framework::TgtSection*>> Sections() override;

 private:
  void Parse();

  TgtRTFParser& FDocParser;
  framework::TgtDocumentMediator& FMediator;
  std::unique_ptr<TgtRTFTokenizer> FTokenizer;
  bool FParsed = false;
  std::vector<framework::TgtSection*> FSections;
  std::vector<framework::TgtDocItem*> FElements;
};

class TgtRTFParser : public TgtWordParser {
 public:
  TgtRTFParser(std::unique_ptr<TgtRTFPackage> APackage, framework::TgtDocumentMediator& AMediator);
  ~TgtRTFParser() override;

  TgtStyleParser* GetStylesParser() override { return nullptr; }
  TgtMainDocumentParser* GetDocumentParser() override { return FDocumentParser.get(); }
  TgtNumberParser* GetNumberParser() override { return nullptr; }
  TgtThemeParser* GetThemeParser() override { return nullptr; }
  TgtSettingsParser* GetSettingsParser() override { return nullptr; }
  TgtRTFPackage& Package() const { return *FPackage; }

 private:
  std::unique_ptr<TgtRTFPackage> FPackage;
  std::unique_ptr<TgtRTFMainDocumentParser> FDocumentParser;
};

// The RTF parser over its own package on the stream.
std::unique_ptr<TgtWordParser> MakeRTFParser(rtl::Stream& AStream, framework::TgtDocumentMediator& AMediator);

}  // namespace readers
