#pragma once
// The DOCX parser set over a package and the document mediator: styles,
// main document (body and sections), numbering, theme fonts and settings.
// Each part is parsed once; the main document's tree serves both the
// sections and the body and goes once both are read.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "docs/readers/docx/docx_helper.h"
#include "docs/readers/docx/docx_package.h"
#include "docs/readers/word_parser.h"
#include "docs/readers/xml/xml_parser.h"

namespace readers {

class TgtDOCXParser;

class TgtDOCXStyleParser : public TgtStyleParser {
 public:
  TgtDOCXStyleParser(TgtDOCXParser& AParser, TgtDOCXPackage& APackage, framework::TgtDocumentMediator& AMediator);
  ~TgtDOCXStyleParser() override;

  // Paragraph, character and numbering styles in file order (table styles
  // are not read yet); the styles stay in List().
  std::vector<framework::TgtStyle*> GetEnumerator() override;
  framework::TgtParagraphProperties* GetDocDefaultParagraphStyle() override { return FDefaultParaProperties.get(); }
  framework::TgtRunProperties* GetDocDefaultRunStyle() override { return FDefaultRunProperties.get(); }
  // Hands the defaults over.
  std::unique_ptr<framework::TgtParagraphProperties> TakeDefaultParagraphProperties() {
    return std::move(FDefaultParaProperties);
  }
  std::unique_ptr<framework::TgtRunProperties> TakeDefaultRunProperties() { return std::move(FDefaultRunProperties); }

 private:
  std::unique_ptr<framework::TgtStyle> ParseStyle(const xml::TXmlNode* AStyle);
  framework::TgtDocumentMediator& FMediator;
  std::unique_ptr<IXMLDocument> FStyleDoc;
  std::unique_ptr<framework::TgtParagraphProperties> FDefaultParaProperties;
  std::unique_ptr<framework::TgtRunProperties> FDefaultRunProperties;
  TgtDOCXHelperFunctions FHelperFunction;
  bool FRead = false;
};

class TgtDOCXThemeParser : public TgtThemeParser {
 public:
  explicit TgtDOCXThemeParser(TgtDOCXPackage& APackage);
  std::vector<framework::TgtThemeFont> GetMajorThemeFonts() override { return Fonts(u"a:majorFont"); }
  std::vector<framework::TgtThemeFont> GetMinorThemeFonts() override { return Fonts(u"a:minorFont"); }

 private:
  std::vector<framework::TgtThemeFont> Fonts(std::u16string_view AGroup) const;
  std::unique_ptr<IXMLDocument> FThemeDoc;
  const xml::TXmlNode* FFontSchemeElement = nullptr;
};

// Numbering definitions are not read yet: lists show as plain paragraphs.
class TgtDOCXNumberParser : public TgtNumberParser {
 public:
  std::vector<framework::TgtNumber*> GetEnumerator() override { return {}; }
  std::vector<framework::TgtNumber*> AbstractNumbers() override { return {}; }
  std::vector<framework::TgtNumber*> ConcreteNumbers() override { return {}; }
};

// Reads everything at creation. The default tab stop stays in twips, as
// written.
class TgtDOCXSettingsParser : public TgtSettingsParser {
 public:
  explicit TgtDOCXSettingsParser(TgtDOCXPackage& APackage);
};

class TgtDOCXMainDocumentParser : public TgtMainDocumentParser {
 public:
  TgtDOCXMainDocumentParser(TgtDOCXParser& AParser, TgtDOCXPackage& APackage,
                            framework::TgtDocumentMediator& AMediator);
  ~TgtDOCXMainDocumentParser() override;

  // Theme fonts, styles and settings into the mediator, in that order.
  void Initialize() override;
  std::vector<framework::TgtDocItem*> GetEnumerator() override;
  std::vector<framework::TgtDocItem*> Paragraphs() override;
  // At least one section.
  std::optional<std::vector<framework::TgtSection*>> Sections() override;

 private:
  const xml::TXmlNode* DocumentElement();
  std::unique_ptr<framework::TgtSection> ParseSection(const xml::TXmlNode* ASectPr);
  framework::TgtDocItem* ParseBodyNode(const xml::TXmlNode* ANode);

  TgtDOCXParser& FParser;
  TgtDOCXPackage& FPackage;
  framework::TgtDocumentMediator& FMediator;
  TgtDOCXHelperFunctions FHelperFunctions;
  std::unique_ptr<rtl::MemoryStream> FStream;
  std::unique_ptr<IXMLDocument> FDocument;
  bool FSectionsRead = false;
  bool FBodyRead = false;
};

class TgtDOCXParser : public TgtWordParser {
 public:
  // The package is borrowed and must outlive the parser.
  TgtDOCXParser(TgtDOCXPackage& ADocPackage, framework::TgtDocumentMediator& ADocumentMediator);
  // Owns the package.
  TgtDOCXParser(std::unique_ptr<TgtDOCXPackage> ADocPackage, framework::TgtDocumentMediator& ADocumentMediator);
  ~TgtDOCXParser() override;

  TgtStyleParser* GetStylesParser() override { return FStyleParser.get(); }
  TgtMainDocumentParser* GetDocumentParser() override { return FDocumentParser.get(); }
  TgtNumberParser* GetNumberParser() override { return FNumberParser.get(); }
  TgtThemeParser* GetThemeParser() override { return FThemeParser.get(); }
  TgtSettingsParser* GetSettingsParser() override { return FSettingsParser.get(); }
  TgtDOCXPackage& Package() const { return FPackage; }

 private:
  void CreateParsers();
  // Declared first: the parsers go before it.
  std::unique_ptr<TgtDOCXPackage> FOwnedPackage;
  TgtDOCXPackage& FPackage;
  std::unique_ptr<TgtDOCXStyleParser> FStyleParser;
  std::unique_ptr<TgtDOCXMainDocumentParser> FDocumentParser;
  std::unique_ptr<TgtDOCXNumberParser> FNumberParser;
  std::unique_ptr<TgtDOCXThemeParser> FThemeParser;
  std::unique_ptr<TgtDOCXSettingsParser> FSettingsParser;
};

}  // namespace readers
