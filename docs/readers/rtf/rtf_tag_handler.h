#pragma once
// The RTF elements of the tokenizer turned into the Word model: sections
// with their page geometry, columns, headers and footers; the body's
// paragraphs of runs, text, tabs and breaks and its tables; fonts, colours,
// character and paragraph formatting; the document information; pictures,
// shapes with their text boxes, and fields.
//
// Three tables drive it: destinations whose handler reads the rest of the
// group, control words that act on their parameter, and destinations whose
// rest is skipped. Character formatting set inside a group ends with the
// group; paragraph formatting holds until "\pard". A paragraph takes the
// paragraph formatting in force when it ends. Table state is no group's:
// rows written inside groups keep their definitions.
//
// Errors: a parameter that is no whole number where one is needed, and a
// date group that makes no valid date, raise rtl::ConvertError; asking for
// more than 64 columns, table text or cell words before any row definition,
// tables nested deeper than 64 levels and rows of more than 1000 cells raise
// ERTFError. Either ends the parse.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "docs/framework/word_content.h"
#include "docs/framework/word_drawings.h"
#include "docs/framework/word_fields.h"
#include "docs/framework/word_mediator.h"
#include "docs/framework/word_sections.h"
#include "docs/framework/word_tables.h"
#include "docs/readers/rtf/rtf_tokenizer.h"

namespace readers {

constexpr int32_t kMaxRTFColumns = 64;
// Table nesting ("\itap") and cells of one row: far past what word
// processors write (Word stops at 63 cells), short of exhausting memory.
constexpr int32_t kMaxRTFTableLevel = 64;
constexpr int32_t kMaxRTFTableCells = 1000;

// What only the RTF reader knows of a paragraph: whether it lies in a
// table, and at which nesting level.
class TgtRTFSpecificProperties : public rtl::Object {
 public:
  bool InTable = false;
  int32_t NestedLevel = 0;
};

// The row being defined and filled at one nesting level. The cells closed
// by "\cellx" (the last one a spare that the next "\cellx" closes) and
// the content of each cell are kept apart until the row ends: word
// processors write the row definition after the cells' text as often as
// before it.
class TgtRTFTableInfo {
 public:
  TgtRTFTableInfo();
  // Appends a spare cell with properties of its own.
  void AddSpareCell();

  int32_t CurrentCell = 0;
  std::unique_ptr<framework::TgtTableRow> Row;
  std::vector<std::unique_ptr<framework::TgtTableCell>> DefinedCells;
  std::vector<std::vector<std::unique_ptr<framework::TgtDocItem>>> Cells;
  int32_t PropertyIndex = 0;
  int32_t CellBottomMargin = 0, CellTopMargin = 0, CellLeftMargin = 0, CellRightMargin = 0;
};

class TgtRTFTagHandler;
using TgtRTFControlStringHandler = void (TgtRTFTagHandler::*)(std::string_view AArguement);
using TgtRTFGroupHandler = void (TgtRTFTagHandler::*)(TgtRTFTokenizer& ATokenizer);

class TgtRTFTagHandler {
 public:
  // The mediator is borrowed; its document receives the information group.
  explicit TgtRTFTagHandler(framework::TgtDocumentMediator& AMediator);
  ~TgtRTFTagHandler();
  TgtRTFTagHandler(const TgtRTFTagHandler&) = delete;
  TgtRTFTagHandler& operator=(const TgtRTFTagHandler&) = delete;

  // Reads the tokenizer to its end. Text after the last paragraph end
  // makes a last paragraph; the open section is appended unless a final
  // "\sect" left it empty. Sections without headers or footers of their
  // own show those of the section before.
  void StartParsing(TgtRTFTokenizer& ATokenizer);

  // What was read, to be taken over by the caller.
  std::vector<std::unique_ptr<framework::TgtSection>>& Sections() { return FSections; }
  std::vector<std::unique_ptr<framework::TgtDocItem>>& Elements() { return FElements; }
  framework::TgtRunProperties* DefaultCharProperty() const { return FDefaultCharProperties.get(); }
  framework::TgtParagraphProperties* DefaultParaProperty() const { return FDefaultParaProperties.get(); }
  // Null until an information group or one of its fields was read.
  const framework::TgtWordDocumentInfo* DocumentInfo() const { return FDocumentInfo.get(); }

  // Twips to pixels, to the nearest.
  static int32_t TwipsToPixels(int64_t ATwips);
  // Picture data written as hexadecimal digits: white space is skipped,
  // every other two characters make a byte (0 when they are no hexadecimal
  // pair), an unpaired last character is dropped.
  static std::string DecodePictureHex(std::string_view AText);

 private:
  friend struct TgtRTFHandlerTables;
  struct FontEntry {
    std::u16string Name;
    int32_t Charset = 0;
  };

  void ParseTokens(TgtRTFTokenizer& ATokenizer);
  void ParseGroupString(const TgtRTFTokenizer& AParent, const TgtRTFElement& AGroup);
  void Dispatch(TgtRTFTokenizer& ATokenizer, const TgtRTFElement& AElement, bool& AStop);

  // Text: the pending characters become a run at the next element that is
  // no text.
  void AppendText(std::string_view ABytes);
  void AppendByte(char AByte);
  void AppendChar(char16_t AChar);
  void FlushText();
  void AddTextRun(const std::u16string& AText);
  void AddBreak(framework::TgtBreakType AType);
  // ERTFError once the document holds too many items.
  void CountItems(size_t ACount);
  std::unique_ptr<framework::TgtRunProperties> RunPropertiesForRun() const;

  framework::TgtParagraph& CurrentParagraph();
  framework::TgtParagraphProperties& ParaProperties();
  framework::TgtRunProperties& RunProperties();
  framework::TgtSection& CurrentSection();
  std::unique_ptr<framework::TgtSection> NewSection();
  void EndParagraph();
  void EndSection();
  void UpdateSectionColumns(framework::TgtSection& ASection);
  void InheritHeadersAndFooters();
  framework::TgtWordDocumentInfo& Info();

  static int32_t N(std::string_view AArguement);
  int32_t Px(std::string_view AArguement) const { return TwipsToPixels(N(AArguement)); }

  // Tables.
  enum TgtBorderFor { bfRow, bfCell, bfPara, bfRun, bfPage };
  // ERTFError when the level has no row being read.
  TgtRTFTableInfo& LevelInfo(int32_t ALevel);
  TgtRTFTableInfo& LevelInfo() { return LevelInfo(FTableLevel); }
  framework::TgtTableCell& PropertyCell() { return *LevelInfo().DefinedCells[static_cast<size_t>(LevelInfo().PropertyIndex)]; }
  framework::TgtTableCellProperties& PropertyCellProps() { return *PropertyCell().TableCellProperties(); }
  std::vector<std::unique_ptr<framework::TgtDocItem>>& CellContent(TgtRTFTableInfo& AInfo, int32_t ACell);
  std::unique_ptr<framework::TgtTableRow> FinishTableRow();
  static std::unique_ptr<framework::TgtTable> NewTable(const framework::TgtTableRow& AFirstRow);

  void RowDefault(std::string_view A);
  void RowPaddingLeft(std::string_view A);
  void RowPaddingRight(std::string_view A);
  void RowPaddingTop(std::string_view A);
  void RowPaddingBottom(std::string_view A);
  void CellX(std::string_view A);
  void CellShading(std::string_view A);
  void CellMergeFirst(std::string_view A);
  void CellMergeNext(std::string_view A);
  void CellTop(std::string_view A);
  void CellCenter(std::string_view A);
  void CellBottom(std::string_view A);
  void CellWidthType(std::string_view A);
  void CellWidth(std::string_view A);
  void RowBorderTop(std::string_view A);
  void RowBorderBottom(std::string_view A);
  void RowBorderLeft(std::string_view A);
  void RowBorderRight(std::string_view A);
  void CellBorderTop(std::string_view A);
  void CellBorderBottom(std::string_view A);
  void CellBorderLeft(std::string_view A);
  void CellBorderRight(std::string_view A);
  void BorderSingle(std::string_view A);
  void BorderWidth(std::string_view A);
  void BorderColor(std::string_view A);
  void InTable(std::string_view A);
  void NestingLevel(std::string_view A);
  void CloseLevelsAbove(int32_t ALevel);
  void Cell(std::string_view A);
  void Row(std::string_view A);
  void NestedRow(std::string_view A);

  // Destinations.
  void FontTable(TgtRTFTokenizer& T);
  void ColorTable(TgtRTFTokenizer& T);
  // The rest of the group as content of its own: the body's open paragraph,
  // its paragraph formatting and its tables wait outside it.
  void ParseApart(TgtRTFTokenizer& T, std::vector<std::unique_ptr<framework::TgtDocItem>>& AContent);
  void ParseHeaderFooter(TgtRTFTokenizer& T, framework::TgtHeaderFooterElement& ATarget);
  void Header(TgtRTFTokenizer& T);
  void Footer(TgtRTFTokenizer& T);
  void HeaderLeft(TgtRTFTokenizer& T);
  void FooterLeft(TgtRTFTokenizer& T);
  void HeaderFirst(TgtRTFTokenizer& T);
  void FooterFirst(TgtRTFTokenizer& T);
  void ListText(TgtRTFTokenizer& T);
  void DefChp(TgtRTFTokenizer& T);
  void DefPap(TgtRTFTokenizer& T);
  void RtlLtrCh(TgtRTFTokenizer& T);
  void InfoGroup(TgtRTFTokenizer& T);
  std::u16string ReadGroupText(TgtRTFTokenizer& T);
  void Title(TgtRTFTokenizer& T);
  void Subject(TgtRTFTokenizer& T);
  void Author(TgtRTFTokenizer& T);
  void Keywords(TgtRTFTokenizer& T);
  void DocComm(TgtRTFTokenizer& T);
  void Company(TgtRTFTokenizer& T);
  void Category(TgtRTFTokenizer& T);
  void HlinkBase(TgtRTFTokenizer& T);
  std::u16string ReadDate(TgtRTFTokenizer& T);
  void CreaTim(TgtRTFTokenizer& T);
  void RevTim(TgtRTFTokenizer& T);

  // Pictures, shapes, text boxes and fields.
  enum TgtPictureFormat { pfBytes, pfEnhancedMetafile, pfWindowsMetafile, pfDib };
  std::unique_ptr<framework::TgtWordImage> NewPlaceholder();
  void ReadPictureData(TgtRTFTokenizer& T, std::string_view AText);
  void AddToParagraph(std::unique_ptr<framework::TgtDocItem> AItem);
  void ApplyShapeProperty(std::u16string_view AValue);
  void Pict(TgtRTFTokenizer& T);
  void ShpPict(TgtRTFTokenizer& T);
  void Shp(TgtRTFTokenizer& T);
  void ShpTxt(TgtRTFTokenizer& T);
  void Sp(TgtRTFTokenizer& T);
  void Sn(TgtRTFTokenizer& T);
  void Sv(TgtRTFTokenizer& T);
  void Field(TgtRTFTokenizer& T);
  // Reads the rest into a paragraph of its own; the runs it was left with
  // (null when a paragraph ended inside), the body's open paragraph and
  // any paragraphs ended inside come back.
  struct FieldPart {
    std::unique_ptr<framework::TgtParagraph> Copy;
    std::unique_ptr<framework::TgtParagraph> Saved;
    std::vector<std::unique_ptr<framework::TgtDocItem>> Ended;
  };
  FieldPart ReadFieldPart(TgtRTFTokenizer& T);
  void FldInst(TgtRTFTokenizer& T);
  void FldRslt(TgtRTFTokenizer& T);
  void PicWidth(std::string_view A);
  void PicHeight(std::string_view A);
  void PicWidthGoal(std::string_view A);
  void PicHeightGoal(std::string_view A);
  void PicScaleX(std::string_view A);
  void PicScaleY(std::string_view A);
  void EnhancedMetafile(std::string_view A);
  void WindowsMetafile(std::string_view A);
  void DeviceIndependentBitmap(std::string_view A);
  void ShapeLeft(std::string_view A);
  void ShapeTop(std::string_view A);
  void ShapeRight(std::string_view A);
  void ShapeBottom(std::string_view A);
  void ShapeWrap(std::string_view A);
  void ShapeWrapSide(std::string_view A);
  void ShapeBehindText(std::string_view A);

  // Control words.
  void Font(std::string_view A);
  void FontSize(std::string_view A);
  void Color(std::string_view A);
  void Highlight(std::string_view A);
  void Bold(std::string_view A);
  void Italic(std::string_view A);
  void Strike(std::string_view A);
  void Underline(std::string_view A);
  void UnderlineNone(std::string_view A);
  void Super(std::string_view A);
  void Sub(std::string_view A);
  void NoSuperSub(std::string_view A);
  void Plain(std::string_view A);
  void Pard(std::string_view A);
  void Par(std::string_view A);
  void Line(std::string_view A);
  void Page(std::string_view A);
  void Tab(std::string_view A);
  void AlignLeft(std::string_view A);
  void AlignCenter(std::string_view A);
  void AlignRight(std::string_view A);
  void Justify(std::string_view A);
  void LeftIndent(std::string_view A);
  void RightIndent(std::string_view A);
  void SpaceBefore(std::string_view A);
  void SpaceAfter(std::string_view A);
  void LineSpacing(std::string_view A);
  void LineSpacingMultiple(std::string_view A);
  void PaperWidth(std::string_view A);
  void PaperHeight(std::string_view A);
  void MarginLeft(std::string_view A);
  void MarginRight(std::string_view A);
  void MarginTop(std::string_view A);
  void MarginBottom(std::string_view A);
  void Gutter(std::string_view A);
  void FacingPages(std::string_view A);
  void SectionDefault(std::string_view A);
  void Sect(std::string_view A);
  void TitlePage(std::string_view A);
  void SectionPageWidth(std::string_view A);
  void SectionPageHeight(std::string_view A);
  void SectionMarginLeft(std::string_view A);
  void SectionMarginRight(std::string_view A);
  void SectionMarginTop(std::string_view A);
  void SectionMarginBottom(std::string_view A);
  void Columns(std::string_view A);
  void ColumnSpace(std::string_view A);
  void ColumnNumber(std::string_view A);
  void ColumnWidth(std::string_view A);
  void ColumnRightSpace(std::string_view A);
  void BreakPage(std::string_view A);
  void BreakOdd(std::string_view A);
  void BreakEven(std::string_view A);
  void BreakNone(std::string_view A);
  void BreakColumn(std::string_view A);
  void Year(std::string_view A);
  void Month(std::string_view A);
  void Day(std::string_view A);
  void Hour(std::string_view A);
  void Minute(std::string_view A);
  void DefaultFont(std::string_view A);
  void AnsiCodePage(std::string_view A);
  void UnicodeSkip(std::string_view A);
  void UnicodeChar(std::string_view A);
  void HexChar(std::string_view A);
  void Ignorable(std::string_view A);

  framework::TgtDocumentMediator& FMediator;
  std::vector<std::unique_ptr<framework::TgtSection>> FSections;
  std::vector<std::unique_ptr<framework::TgtDocItem>> FElements;
  // Where ended paragraphs go: the body, or a header's or footer's list.
  std::vector<std::unique_ptr<framework::TgtDocItem>>* FTarget = &FElements;
  std::unique_ptr<framework::TgtParagraphProperties> FDefaultParaProperties;
  std::unique_ptr<framework::TgtRunProperties> FDefaultCharProperties;
  std::map<std::u16string, FontEntry> FFontTable;
  std::vector<framework::TgtRGBColor> FColorTable;
  // The formatting in force: FRunProperties once set in the current group,
  // else that of the group around (FRunBase, borrowed).
  std::unique_ptr<framework::TgtRunProperties> FRunProperties;
  const framework::TgtRunProperties* FRunBase = nullptr;
  std::unique_ptr<framework::TgtParagraphProperties> FParaProperties;
  std::unique_ptr<framework::TgtParagraph> FParagraph;
  std::unique_ptr<framework::TgtSection> FSection;
  std::unique_ptr<framework::TgtWordDocumentInfo> FDocumentInfo;

  int32_t FPaperWidth = 793, FPaperHeight = 1122;
  int32_t FMarginLeft = 96, FMarginRight = 96, FMarginTop = 96, FMarginBottom = 96;
  int32_t FGutter = 0;
  int32_t FDefaultColSpace = 48;
  int32_t FYear = 0, FMonth = 0, FDay = 0, FHour = 0, FMin = 0;
  // Body elements when the last section ended.
  size_t FElementsAtSectionEnd = 0;

  // Text waiting to become a run, and "\'hh" bytes waiting to be decoded.
  std::u16string FPendingText;
  std::string FPendingBytes;
  // The document's code page ("\ansicpg"), "\deff"'s font.
  unsigned FAnsiCodePage = 1252;
  std::u16string FDefaultFontKey;
  bool FDefaultFontSet = false;
  // Group-scoped with the character formatting: the current font's code
  // page (0: the document's), "\uc", and whether "\f" named a font.
  unsigned FFontCodePage = 0;
  int32_t FUnicodeSkip = 1;
  bool FFontGiven = false;
  // Fallback characters of the last "\u" still to skip.
  int32_t FSkipLeft = 0;
  // "\*" was the last word: an unknown destination follows.
  bool FIgnorable = false;
  // Tables: the nesting level being read (-1 outside tables), each level's
  // row, and the top-level table that "\row" appends to (borrowed from the
  // element list).
  int32_t FTableLevel = -1;
  std::map<int32_t, std::unique_ptr<TgtRTFTableInfo>> FTableInfoCollection;
  framework::TgtTable* FTable = nullptr;
  // Where the next "\brdrs" goes, and the border made last: borrowed from
  // the row or cell being defined, or owned here when it goes nowhere;
  // null once its row has ended.
  framework::TgtBorderType FBorderType = framework::TgtBorderType::Left;
  TgtBorderFor FBorderFor = bfPara;
  framework::TgtBorder* FBorder = nullptr;
  std::unique_ptr<framework::TgtBorder> FLooseBorder;
  // The picture or shape being read (null when none), the text box a shape
  // holds, the property "\\sn" named, the wrap side and auto-fit for the
  // next wrap and text box, the scale of pictures (both kept from one
  // picture or shape to the next), and the field being read.
  std::unique_ptr<framework::TgtWordImage> FWordImage;
  std::unique_ptr<framework::TgtTextBox> FTextBox;
  std::u16string FShapePropertyName;
  framework::TgtWrapText FWrapText = framework::wtBothSides;
  framework::TgtAutoFit FAutoFit = framework::afNoAutoFit;
  int32_t FScaleX = 100, FScaleY = 100;
  std::unique_ptr<framework::TgtField> FField;
  // The picture group being read: its format word and that word's
  // parameter, "\\picw"/"\\pich", whether a goal size was given, and its
  // bytes so far.
  struct TgtRTFPicture {
    TgtPictureFormat Format = pfBytes;
    int32_t FormatParameter = 1;
    int32_t PicW = 0, PicH = 0;
    bool GoalGiven = false;
    bool HasData = false;
    std::string Bytes;
  };
  TgtRTFPicture FPicture;
  // A shape ("\\shp") is being read.
  bool FInShape = false;
  // What instruction groups read and is no content, kept to the end: a
  // table begun in it is still pointed at.
  std::vector<std::unique_ptr<framework::TgtDocItem>> FDropped;

  // Handlers running one inside another.
  int32_t FDepth = 0;
  // Paragraphs, runs and sections made so far.
  size_t FItemCount = 0;
};

}  // namespace readers
