#pragma once
// The Word 97-2003 reader: the package over the compound file, the parser
// set the layout reads (styles and the main document), the property
// modifiers (SPRMs) applied to paragraphs, runs and sections, and the main
// text cut into paragraphs and runs.
//
// Text is decoded piece by piece from each piece's own place in the
// WordDocument stream, 8-bit pieces through code page 1252. Paragraph and
// character formatting are found by the byte offset of the text in the
// bin tables' pages. Headers and footers, fields, tables and list labels
// are read, and so are pictures, floating pictures and text boxes (their
// reading is in doc_drawings.cpp); notes are not yet, and other special
// characters are left out.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "docs/framework/word_content.h"
#include "docs/framework/word_fields.h"
#include "docs/framework/word_mediator.h"
#include "docs/readers/doc/doc_binary.h"
#include "docs/readers/doc/doc_drawings.h"
#include "docs/readers/doc/doc_lists.h"
#include "docs/readers/doc/doc_tables.h"
#include "docs/readers/word_parser.h"

namespace rtl {
class Stream;
}

namespace readers {

// One property modifier of a list: its code's parts and where its operand
// lies in the list's buffer.
struct TgtPRL {
  uint16_t Code = 0;
  uint32_t Ispmd = 0;
  uint32_t Sgc = 0;
  uint32_t Spra = 0;
  bool Fspec = false;
  uint32_t OperandSize = 0;
  uint64_t Offset = 0;
};
using TgtPRLList = std::vector<TgtPRL>;

// Facts of a run that only the DOC reader needs, kept as the run
// properties' additional information.
class TgtDocSpecificProperties : public rtl::Object {
 public:
  bool IsSpecial = false;
  bool IsSymbol = false;
  bool IsEmbeddedObject = false;
  bool IsBinaryData = false;
  // The run's list said whether it is hidden.
  bool HiddenSet = false;
  int32_t SymbolFontIndex = 0;
  char16_t SymbolChar = 0;
  uint32_t LocationOffset = 0;
};

class TgtDOCHelperFunctions;

// The file's parts: the compound file, its streams and the FIB. Raises
// EDOCError (with EDOCTooOld, EDOCDamaged) or ExEncryptedDocument for a
// file it cannot read.
class TgtDOCPackage {
 public:
  // The stream is borrowed and read whole at once.
  TgtDOCPackage(rtl::Stream& AStream, const std::u16string& APassword);
  ~TgtDOCPackage();
  TgtDOCPackage(const TgtDOCPackage&) = delete;
  TgtDOCPackage& operator=(const TgtDOCPackage&) = delete;

  TgtFIBBase& FIBBase() const { return *FFIBBase; }
  TgtOLESSRoot& OLESSRoot() const { return *FOLESSRoot; }
  TgtDOCHelperFunctions& Functions() const { return *FFunctions; }
  // Each stream's bytes, shared by the readers over them; empty when the
  // file has no such stream.
  const std::shared_ptr<const std::string>& WordDocumentStream() const { return FWordDocumentStream; }
  const std::shared_ptr<const std::string>& TableStream() const { return FTableStream; }
  const std::shared_ptr<const std::string>& DataStream() const { return FDataStream; }
  const std::shared_ptr<const std::string>& SummaryInformationStream() const { return FSummaryInformationStream; }
  const std::shared_ptr<const std::string>& DocumentSummaryInformationStream() const {
    return FDocumentSummaryInformationStream;
  }

 private:
  std::unique_ptr<TgtOLESSRoot> FOLESSRoot;
  std::unique_ptr<TgtFIBBase> FFIBBase;
  std::unique_ptr<TgtDOCHelperFunctions> FFunctions;
  std::shared_ptr<const std::string> FWordDocumentStream, FTableStream, FDataStream, FSummaryInformationStream,
      FDocumentSummaryInformationStream;
};

// The property-modifier routines and the font table.
class TgtDOCHelperFunctions {
 public:
  // The font table is read from the table stream on first need.
  explicit TgtDOCHelperFunctions(TgtDOCPackage& APackage);

  const std::u16string& DefaultFontName() const { return FDefaultFontName; }
  void SetDefaultFontName(const std::u16string& value) { FDefaultFontName = value; }
  // The name of font AIndex; the default font name outside the table.
  std::u16string GetFontName(int64_t AIndex);

  // Splits ALength bytes at the reader's position into modifiers; the
  // reader ends after the list. A modifier whose operand would run past
  // the list ends the split there (it and what follows are dropped).
  static TgtPRLList GetPRLs(TgtBinaryReader& ABinaryReader, uint64_t ALength);
  // The 16 colours of the format's colour index (0 and 1 black, 16 and
  // above light grey).
  static framework::TgtRGBColor GetColorFromIco(uint32_t AIco);

  // Applies paragraph modifiers (operands read through the reader the list
  // was split from). A large property list in the Data stream is followed
  // once. With AMarks, the paragraph's table facts and its table modifiers
  // (their operands copied) go there.
  void ParseParagraphProperties(framework::TgtParagraphProperties& AProps, const TgtPRLList& AList,
                                TgtBinaryReader& ABinaryReader, int ADepth = 0,
                                TgtParagraphTableMarks* AMarks = nullptr);
  // Applies character modifiers. Toggles take their operand: 0 off, 1 on,
  // 0x80 the style's value (AStyle's), 0x81 its opposite.
  void ParseTextRunProperties(framework::TgtRunProperties& AProps, TgtDocSpecificProperties& ASpecific,
                              const TgtPRLList& AList, TgtBinaryReader& ABinaryReader,
                              const framework::TgtRunProperties* AStyle);
  // Applies a section property list (2-byte size, then modifiers) at the
  // reader's position.
  void ApplySectionProperties(framework::TgtSection& ASection, TgtBinaryReader& ABinaryReader);

 private:
  void ReadFontTable();
  TgtDOCPackage& FPackage;
  std::vector<std::u16string> FFontTable;
  bool FFontTableRead = false;
  std::u16string FDefaultFontName;
};

class TgtDOCParser;

// The style sheet: one style per slot, its index as its id.
class TgtDOCStyleParser : public TgtStyleParser {
 public:
  TgtDOCStyleParser(TgtDOCParser& ADocParser, framework::TgtDocumentMediator& AMediator);
  ~TgtDOCStyleParser() override;

  // Reads the style sheet on first call; the styles stay in List(). A
  // style sheet that lies outside the table stream gives no styles.
  std::vector<framework::TgtStyle*> GetEnumerator() override;
  framework::TgtParagraphProperties* GetDocDefaultParagraphStyle() override { return nullptr; }
  framework::TgtRunProperties* GetDocDefaultRunStyle() override { return nullptr; }

 private:
  void ReadStyleSheet();
  TgtDOCPackage& FPackage;
  TgtBinaryReader FBinaryReader;
  bool FRead = false;
};

class TgtDOCMainDocumentParser : public TgtMainDocumentParser {
 public:
  TgtDOCMainDocumentParser(TgtDOCParser& ADocParser, framework::TgtDocumentMediator& AMediator);
  ~TgtDOCMainDocumentParser() override;

  // Styles into the mediator, document properties, settings, the piece
  // table, the bin tables, the text of every story, the section
  // boundaries, the header story table and the lists.
  void Initialize() override;
  // The main text's paragraphs and tables.
  std::vector<framework::TgtDocItem*> GetEnumerator() override;
  std::vector<framework::TgtDocItem*> Paragraphs() override { return {}; }
  // At least one section, each with its headers and footers: a story the
  // section leaves empty shows the previous section's.
  std::optional<std::vector<framework::TgtSection*>> Sections() override;

  // The main text as decoded (every character, paragraph marks included).
  std::u16string MainText() const { return FText.substr(0, std::min<size_t>(FText.size(), FMainLength)); }
  const framework::TgtWordDocumentInfo& DocumentInfo() const { return FDocumentInfo; }

  // The label of a paragraph in list instance AInstance at ALevel, as a
  // number run put first, and the level's indents where the paragraph has
  // none of its own; counters move. False (and nothing changes) when the
  // instance or its list is unknown.
  bool ApplyListNumbering(framework::TgtParagraph& AParagraph, int32_t AInstance, int32_t ALevel);

 private:
  struct Piece {
    uint32_t CpStart = 0, CpEnd = 0;
    uint32_t Fc = 0;
    bool Compressed = false;
  };
  struct FkpRun {
    uint32_t FcStart = 0, FcEnd = 0;
    uint16_t Istd = 0;
    // Where the modifiers lie in the WordDocument stream.
    uint64_t Offset = 0, Length = 0;
  };
  // An open field. A field whose marks all lie in one paragraph becomes
  // one field item (its code and its result runs); others show their
  // result as ordinary text.
  struct FieldFrame {
    bool InResult = false;
    bool IsItem = false;
    std::u16string Code;
    std::unique_ptr<framework::TgtFieldResult> Result;
  };

  void GetDocumentProperties();
  void ReadDocumentSettings();
  void ReadPieceTable();
  void ReadBinTable(uint32_t AFc, uint32_t ALcb, bool AParagraphs);
  void ReadText();
  void ReadSectionBoundaries();
  void ReadHeaderStoryTable();
  const FkpRun* FindRun(const std::vector<FkpRun>& ARuns, uint32_t AFc) const;
  // The paragraphs and tables of the text from AStart up to AEnd
  // (absolute CPs); AMain for the main text, whose section marks end
  // sections.
  std::vector<std::unique_ptr<framework::TgtDocItem>> ParseStory(uint32_t AStart, uint32_t AEnd, bool AMain);
  // The paragraph of the characters AStart..AEnd - 1, formatted as the
  // paragraph mark at AMark says.
  std::unique_ptr<framework::TgtParagraph> BuildParagraph(uint32_t AStart, uint32_t AEnd, uint32_t AMark,
                                                          bool AEndsSection, TgtParagraphTableMarks& AMarks);
  void BuildParagraphRuns(framework::TgtParagraph& AParagraph, uint32_t AStart, uint32_t AEnd,
                          const framework::TgtRunProperties* AStyleRun);
  void AssignHeadersAndFooters(framework::TgtSection& ASection, size_t AIndex);
  // The drawing data: anchors and text-box stories of the main text and
  // the headers, and the drawing group. A damaged table leaves its
  // objects out.
  void ReadShapeAnchors();
  void ReadTextBoxStories();
  void ReadDrawingGroup();
  // The picture of U+0001 whose header lies at ALocation of the Data
  // stream; null when it cannot be read.
  std::unique_ptr<framework::TgtDocItem> InlinePicture(uint32_t ALocation);
  // The floating pictures and text boxes of U+0008 at ACp (absolute): the
  // anchored shape's, or its group members'. Those that cannot be built
  // are left out.
  std::vector<std::unique_ptr<framework::TgtDocItem>> DrawnObjects(uint32_t ACp);
  std::unique_ptr<framework::TgtDocItem> DrawnShape(const TgtSPA& ASpa, int64_t ALid,
                                                    const TgtShapesProperties& AShape,
                                                    const std::map<int64_t, TgtFTXBXS>& ABoxes, uint64_t ABoxBase);

  TgtDOCParser& FParser;
  TgtDOCPackage& FPackage;
  framework::TgtDocumentMediator& FMediator;
  TgtDOCHelperFunctions& FHelperFunctions;
  TgtBinaryReader FWordReader;
  TgtBinaryReader FTableReader;
  framework::TgtWordDocumentInfo FDocumentInfo;
  std::vector<Piece> FPieces;
  std::vector<FkpRun> FParagraphRuns;
  std::vector<FkpRun> FCharacterRuns;
  // 512-byte pages of the WordDocument stream that hold bin-table pages:
  // text never runs through them.
  std::set<uint32_t> FSkipList;
  // The text of all stories in story order, and each character's offset
  // in the WordDocument stream.
  std::u16string FText;
  std::vector<uint32_t> FFcOf;
  uint32_t FMainLength = 0;
  // Section ends as CPs of the main text, ascending; and their property
  // list offsets.
  std::vector<uint32_t> FSectionEnds;
  std::vector<uint32_t> FSectionSepx;
  // The header story's boundaries (CPs within that story).
  std::vector<uint32_t> FHeaders;
  // The last header and footer of each of the six kinds, as read, for the
  // sections that follow.
  std::vector<std::unique_ptr<framework::TgtDocItem>> FPreviousSection[6];
  // Open fields of the story being read, innermost last; begins beyond
  // the depth limit are only counted.
  std::vector<FieldFrame> FFields;
  size_t FFieldOverflow = 0;
  // Where the field beginning at a CP ends (its matching end mark).
  std::unordered_map<uint32_t, uint32_t> FFieldEnds;
  TgtDOCLists FLists;
  TgtDOCDrawings FDrawings;
  // Anchors and text-box stories of the main text and of the header story.
  TgtPlcfSpa FPlcfSpa, FPlcfSpaHdr;
  std::map<int64_t, TgtFTXBXS> FaFTXBXS, FaHdrFTXBXS;
  // Text boxes being read (a box's story never anchors another).
  int FBoxDepth = 0;
  bool FInitialized = false;
};

class TgtDOCParser : public TgtWordParser {
 public:
  TgtDOCParser(std::unique_ptr<TgtDOCPackage> ADocPackage, framework::TgtDocumentMediator& ADocumentMediator);
  ~TgtDOCParser() override;

  TgtStyleParser* GetStylesParser() override { return FStyleParser.get(); }
  TgtMainDocumentParser* GetDocumentParser() override { return FDocumentParser.get(); }
  TgtNumberParser* GetNumberParser() override { return nullptr; }
  TgtThemeParser* GetThemeParser() override { return nullptr; }
  TgtSettingsParser* GetSettingsParser() override { return nullptr; }
  TgtDOCPackage& Package() const { return *FPackage; }

 private:
  std::unique_ptr<TgtDOCPackage> FPackage;
  std::unique_ptr<TgtDOCStyleParser> FStyleParser;
  std::unique_ptr<TgtDOCMainDocumentParser> FDocumentParser;
};

// The DOC parser over its own package on the stream.
std::unique_ptr<TgtWordParser> MakeDOCParser(rtl::Stream& AStream, framework::TgtDocumentMediator& AMediator);

}  // namespace readers
