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

  // Paragraph, character, numbering and table styles in file order; the
  // styles stay in List().
  std::vector<framework::TgtStyle*> GetEnumerator() override;
  // Read on first call, so that theme fonts the mediator holds by then
  // reach the defaults' run fonts.
  framework::TgtParagraphProperties* GetDocDefaultParagraphStyle() override;
  framework::TgtRunProperties* GetDocDefaultRunStyle() override;
  // Hands the defaults over (read first when they were not).
  std::unique_ptr<framework::TgtParagraphProperties> TakeDefaultParagraphProperties();
  std::unique_ptr<framework::TgtRunProperties> TakeDefaultRunProperties();

 private:
  // w:docDefaults: w:pPrDefault/w:pPr and w:rPrDefault/w:rPr.
  void ReadDocDefaults();
  std::unique_ptr<framework::TgtStyle> ParseStyle(const xml::TXmlNode* AStyle);
  framework::TgtDocumentMediator& FMediator;
  std::unique_ptr<IXMLDocument> FStyleDoc;
  std::unique_ptr<framework::TgtParagraphProperties> FDefaultParaProperties;
  std::unique_ptr<framework::TgtRunProperties> FDefaultRunProperties;
  TgtDOCXHelperFunctions FHelperFunction;
  bool FRead = false;
  bool FDefaultsRead = false;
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

// The numbering part: abstract definitions with their levels, and the
// concrete definitions paragraphs refer to, with the levels they override.
class TgtDOCXNumberParser : public TgtNumberParser {
 public:
  TgtDOCXNumberParser(TgtDOCXParser& AParser, TgtDOCXPackage& APackage, framework::TgtDocumentMediator& AMediator);
  ~TgtDOCXNumberParser() override;

  // Registers every w:abstractNum, then every w:num, in the mediator and
  // answers an empty list. An id met twice raises rtl::ListError
  // "Duplicates not allowed"; a definition that cannot be read is left out.
  std::vector<framework::TgtNumber*> GetEnumerator() override;
  // Definitions read from w:numbering children of the document element,
  // kept in List(): none in the packages Word writes.
  std::vector<framework::TgtNumber*> AbstractNumbers() override;
  std::vector<framework::TgtNumber*> ConcreteNumbers() override;

  // Null when the element cannot be read.
  std::unique_ptr<framework::TgtNumber> ParseAbstractNumber(const xml::TXmlNode* AElement);
  std::unique_ptr<framework::TgtNumber> ParseConcreteNumber(const xml::TXmlNode* AElement);
  std::shared_ptr<framework::TgtNumberLevel> ParseNumberLevel(const xml::TXmlNode* ALvl);
  // Overwrites ALevel with what the w:lvl of an override gives; false when
  // the element cannot be read.
  bool ApplyLevelOverride(const xml::TXmlNode* ALvl, framework::TgtNumberLevel& ALevel);

 private:
  // The settings ParseNumberLevel and ApplyLevelOverride share; ANew adds
  // the two that only new levels take.
  void ReadLevel(const xml::TXmlNode* ALvl, framework::TgtNumberLevel& ALevel, bool ANew);
  std::vector<framework::TgtNumber*> ReadNumberingChildren(bool AAbstract);

  framework::TgtDocumentMediator& FMediator;
  std::unique_ptr<IXMLDocument> FNumberingDoc;
  TgtDOCXHelperFunctions FHelperFunction;
  bool FRegistered = false;
};

// A level text as the numbering part gives it: a hexadecimal character
// reference the XML reader left undecoded ("&#xF0B7;") becomes its
// character; anything else stays.
std::u16string DecodeLevelText(const std::u16string& AText);
// The w:numFmt value's format (decimal for any value not listed).
framework::TgtNumFmt NumberFormatOf(std::u16string_view AValue);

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

  // Theme fonts, document information, styles, numbering and settings
  // into the mediator, in that order.
  void Initialize() override;
  // The core-properties part read, or null when the package has none.
  std::unique_ptr<framework::TgtWordDocumentInfo> GetDocumentProperties();
  std::vector<framework::TgtDocItem*> GetEnumerator() override;
  std::vector<framework::TgtDocItem*> Paragraphs() override;
  // At least one section.
  std::optional<std::vector<framework::TgtSection*>> Sections() override;

 private:
  const xml::TXmlNode* DocumentElement();
  std::unique_ptr<framework::TgtWordDocumentInfo> ReadDocumentInfo(const xml::TXmlNode* ACoreProperties);
  // The section a w:sectPr describes; slots it leaves without a header or
  // footer take APrevious's (null for the first section).
  std::unique_ptr<framework::TgtSection> ParseSection(const xml::TXmlNode* ASectPr,
                                                      const framework::TgtSection* APrevious);
  // w:pgBorders into the section's page border; w:cols into its columns,
  // equal ones computed from the page width. A value that is no number, or
  // more than TgtSection::kMaxColumns columns, raises.
  void ReadPageBorder(const xml::TXmlNode* ASectPr, framework::TgtSection& ASection);
  void ReadColumns(const xml::TXmlNode* ASectPr, framework::TgtSection& ASection);
  // The header (footer) references of a section into its slots, then what
  // it inherits.
  void ReadHeadersFooters(const xml::TXmlNode* ASectPr, framework::TgtSection& ASection,
                          const framework::TgtSection* APrevious, bool AFooter);
  // The part a reference names into ATarget's elements; false when the
  // reference leads to no readable part.
  bool ReadHeaderFooterPart(std::u16string_view AId, bool AFooter, framework::TgtHeaderFooterElement& ATarget);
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
