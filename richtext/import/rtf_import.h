#pragma once
// RTF into a document: the read settings a document control owns, and the
// import run that turns what the RTF reader reports into items, text styles
// and paragraph styles of the target document. Tables are built row by row
// (rtf_import_tables.cpp); lists, notes, fields and pictures are not
// imported yet.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "richtext/import/rtf_reader.h"
#include "richtext/model/rv_style.h"

namespace rtl {
class Stream;
}

namespace richtext {

class TCustomRVData;
class TCustomRVItemInfo;
class TRVStyleTemplate;
class TRVStyleTemplateCollection;
class TRVTableItemInfo;
struct TTableSubDataInfo;

// A table or note being read: what the importer restores when it ends.
struct TSubDataInfo {
  virtual ~TSubDataInfo() = default;
  TCustomRVData* PrevRVData = nullptr;  // receives the table (or holds the note)
  int ParentRow = -1, ParentCol = -1;
  int LastMarkerIndex = -1;
};

enum TRVReaderUnicode { rvruMixed, rvruNoUnicode, rvruOnlyUnicode };
enum TRVReaderStyleMode { rvrsUseSpecified, rvrsUseClosest, rvrsAddIfNeeded };
enum TRVHFType { rvhftNormal, rvhftFirstPage, rvhftEvenPages };

// Extra rules for text styles met in RTF. The base class answers nothing:
// calling one of its operations is an error ("Abstract Error").
class TRVRTFStyleComparer {
 public:
  virtual ~TRVRTFStyleComparer() = default;
  virtual bool AreMatched(const TFontInfo& TextStyle, const TRVRTFCharProperties& RTFCharProps);
  virtual int SimilarityValue(const TFontInfo& TextStyle, const TRVRTFCharProperties& RTFCharProps);
  virtual void AssignFromRTF(TFontInfo& TextStyle, const TRVRTFCharProperties& RTFCharProps);
};

// The first argument of a field instruction, from its second character on
// (quotes removed); StartIndex (0-based) and Len locate it. Without
// IgnorePrefixes a switch before any argument gives an empty result.
std::u16string GetFieldCommandValueEx(const std::u16string& s, int& StartIndex, int& Len, bool IgnorePrefixes);
inline std::u16string GetFieldCommandValue(const std::u16string& s) {
  int start = 0, len = 0;
  return GetFieldCommandValueEx(s, start, len, true);
}

class TRVRTFReaderProperties {
 public:
  TRVRTFReaderProperties();
  virtual ~TRVRTFReaderProperties();
  TRVRTFReaderProperties(const TRVRTFReaderProperties&) = delete;
  TRVRTFReaderProperties& operator=(const TRVRTFReaderProperties&) = delete;

  // Copies the reading options (not the ignore-bookmarks, table-grid,
  // document-parameter, picture-name, base-path or charset settings).
  virtual void Assign(const TRVRTFReaderProperties& Source);

  // --- options ---
  TRVReaderUnicode UnicodeMode() const { return unicodeMode_; }
  void SetUnicodeMode(TRVReaderUnicode v) { Set(unicodeMode_, v); }
  TRVReaderStyleMode TextStyleMode() const { return textStyleMode_; }
  void SetTextStyleMode(TRVReaderStyleMode v) { Set(textStyleMode_, v); }
  TRVReaderStyleMode ParaStyleMode() const { return paraStyleMode_; }
  void SetParaStyleMode(TRVReaderStyleMode v) { Set(paraStyleMode_, v); }
  int TextStyleNo() const { return textStyleNo_; }
  // "Value must not be negative" below 0.
  void SetTextStyleNo(int v);
  int ParaStyleNo() const { return paraStyleNo_; }
  void SetParaStyleNo(int v);
  bool IgnorePictures() const { return ignorePictures_; }
  void SetIgnorePictures(bool v) { Set(ignorePictures_, v); }
  bool IgnoreTables() const { return ignoreTables_; }
  void SetIgnoreTables(bool v) { Set(ignoreTables_, v); }
  bool IgnoreBookmarks() const { return ignoreBookmarks_; }
  void SetIgnoreBookmarks(bool v) { Set(ignoreBookmarks_, v); }
  bool IgnoreNotes() const { return ignoreNotes_; }
  void SetIgnoreNotes(bool v) { Set(ignoreNotes_, v); }
  bool IgnoreSequences() const { return ignoreSequences_; }
  void SetIgnoreSequences(bool v) { Set(ignoreSequences_, v); }
  bool IgnoreFields() const { return ignoreFields_; }
  void SetIgnoreFields(bool v) { Set(ignoreFields_, v); }
  bool UseHypertextStyles() const { return useHypertextStyles_; }
  void SetUseHypertextStyles(bool v) { Set(useHypertextStyles_, v); }
  bool SkipHiddenText() const { return skipHiddenText_; }
  void SetSkipHiddenText(bool v) { Set(skipHiddenText_, v); }
  bool AutoHideTableGridLines() const { return autoHideTableGridLines_; }
  void SetAutoHideTableGridLines(bool v) { Set(autoHideTableGridLines_, v); }
  bool LineBreaksAsParagraphs() const { return lineBreaksAsParagraphs_; }
  void SetLineBreaksAsParagraphs(bool v) { Set(lineBreaksAsParagraphs_, v); }
  bool ReadDocParameters() const { return readDocParameters_; }
  void SetReadDocParameters(bool v) { Set(readDocParameters_, v); }
  bool UseSingleCellPadding() const { return useSingleCellPadding_; }
  void SetUseSingleCellPadding(bool v) { Set(useSingleCellPadding_, v); }
  bool ExtractMetafileBitmaps() const { return extractMetafileBitmaps_; }
  void SetExtractMetafileBitmaps(bool v) { Set(extractMetafileBitmaps_, v); }
  TRVRTFHighlightConvert ConvertHighlight() const { return convertHighlight_; }
  void SetConvertHighlight(TRVRTFHighlightConvert v) { Set(convertHighlight_, v); }
  bool StoreImagesFileNames() const { return storeImagesFileNames_; }
  void SetStoreImagesFileNames(bool v) { Set(storeImagesFileNames_, v); }
  bool BasePathLinks() const { return basePathLinks_; }
  void SetBasePathLinks(bool v) { Set(basePathLinks_, v); }
  bool UseCharsetForUnicode() const { return useCharsetForUnicode_; }
  void SetUseCharsetForUnicode(bool v) { Set(useCharsetForUnicode_, v); }
  uint8_t CharsetForUnicode() const { return charsetForUnicode_; }
  void SetCharsetForUnicode(uint8_t v) { Set(charsetForUnicode_, v); }

  // --- public state ---
  bool ExplicitTableWidth = false;
  // The folder of the file being read, with its trailing "/"; set by the caller.
  std::u16string BasePath;
  std::unique_ptr<TRVRTFStyleComparer> StyleComparer;
  TRVRTFReader* RTFReader = nullptr;  // while a run reads
  TCustomRVData *HeaderRVData = nullptr, *FooterRVData = nullptr, *FirstPageHeaderRVData = nullptr,
                *FirstPageFooterRVData = nullptr, *EvenPagesHeaderRVData = nullptr,
                *EvenPagesFooterRVData = nullptr;
  int HeaderYMM = -1, FooterYMM = -1;
  bool EditFlag = false, InsertFlag = false;
  TRVRTFErrorCode ErrorCode = rtf_ec_OK;
  bool FailedBecauseOfProtect = false, FullReformat = false;
  int NonFirstItemsAdded = 0;
  bool AllowNewPara = true;
  int Index = -1;
  std::function<void(TRVRTFReaderProperties&, int StyleNo, bool TextStyle, bool& Allow)> OnAllowUseStyle;

  // --- reading ---
  // The reader's code, or rtf_ec_Exception when something outside the
  // reader failed. What was added before a failure stays; styles added stay.
  TRVRTFErrorCode ReadFromFile(const std::string& AFileName, TCustomRVData* ARVData, bool InsertMode);
  TRVRTFErrorCode ReadFromStream(rtl::Stream& AStream, TCustomRVData* ARVData, bool InsertMode);
  TRVRTFErrorCode InsertFromStreamEd(rtl::Stream& AStream, TCustomRVData* ARVData, int& AIndex);
  void SetHeader(TCustomRVData* RVData, TRVHFType HeaderType);
  void SetFooter(TCustomRVData* RVData, TRVHFType FooterType);
  bool HasHeaderOrFooterRVData() const;
  TCustomRVData* GetHFRVData(TRVRTFHeaderFooterType HFType) const;

  // --- style mapping (also used by the table, note and field handlers) ---
  int GetRTFTextStyleNo(bool Unicode, bool Hyperlink, bool Protect, int ParaNo);
  int GetRTFParaStyleNo();
  int GetEmptyParaStyleNo(TRVAlignment Alignment, int LeftIndentTw);
  int GetEmptyTextStyleNo() const { return textStyleMode_ == rvrsUseSpecified ? textStyleNo_ : 0; }

  // --- shared steps of the handlers ---
  int GetParaNoForPosition(TRVRTFPosition Position);
  std::unique_ptr<TCustomRVItemInfo> CreateImportedTextItem(std::string& RawText, const std::u16string* WideText,
                                                            const std::string* AnsiText, int StyleNo, int ParaNo);
  void AddImportedItem(std::string& RawText, std::unique_ptr<TCustomRVItemInfo> Item, TRVRTFPosition Position);
  bool GetHyperlinkTarget(std::u16string& Target, std::u16string& Hint, std::u16string& Extras);
  bool IsInsideHyperlink() const;

  // Displayed picture sides are kept to this many pixels, so that scaled
  // sizes stay far from 32-bit overflow in line formatting.
  static constexpr int kMaxPictureSidePx = 32767;
  // An import stops (rtf_ec_Aborted) once it has added this many items.
  static constexpr int kMaxImportedItems = 5000000;
  // Tables beyond these end the reading with "RTF table is too large":
  // each new column boundary touches every row, and every nesting level
  // has documents of its own. Real documents stay far below.
  static constexpr int kMaxTableDepth = 64, kMaxTableColumns = 1000, kMaxTableCells = 1000000;

 protected:
  virtual void Changed() {}
  virtual void TranslateKeyword(TRVRTFReader&, const std::string&, int32_t, bool, std::string&, bool&) {}

 private:
  template <class T>
  void Set(T& field, T v) {
    if (field == v) return;
    field = v;
    Changed();
  }
  TRVRTFErrorCode Run(TCustomRVData* ARVData, bool InsertMode, const std::function<TRVRTFErrorCode(TRVRTFReader&)>& read);
  void Prepare(TRVRTFReader& reader);
  void Finish();
  TRVRTFPosition Adjust(TRVRTFPosition p) const {
    return lineBreaksAsParagraphs_ && p == rtf_ts_NewLine ? rtf_ts_NewPara : p;
  }
  void HandleReaderText(TRVRTFReader& Sender, const std::string& Text, TRVRTFPosition Position);
  void HandleReaderUnicodeText(TRVRTFReader& Sender, const std::u16string& Text, TRVRTFPosition Position);
  void AddText(const std::u16string* WideText, const std::string* AnsiText, TRVRTFPosition Position);
  void HandleReaderPageBreak(TRVRTFReader& Sender);
  void HandleReaderPicture(TRVRTFReader& Sender, TRVRTFPicture* RTFPicture,
                           std::unique_ptr<graphics::Graphic>& Graphic, TRVRTFPosition Position,
                           const std::u16string& FileName, bool& Inserted);
  // --- tables (rtf_import_tables.cpp) ---
  void HandleReaderTable(TRVRTFReader& Sender, TRVRTFTableEventKind WhatHappens, bool& Processed);
  TTableSubDataInfo* TopTable() const;
  void TableStart();
  void TableCellEnd();
  void TableRowEnd();
  void TableEnd(TRVRTFTableEventKind Kind);
  void BuildRow(TTableSubDataInfo& d);
  // Ends the tables still open after the reader stopped early.
  void EndOpenTables();
  // An item added to a collecting cell: the row is unfinished again, and an
  // empty first cell asking for a page break marks its row.
  void NoteCellItem();
  void HandleReaderBookmark(TRVRTFReader& Sender, const std::u16string& BookmarkName);
  // The page settings of the root document from the file (when the option asks).
  void ReadDocParametersFrom(TRVRTFReader& Sender);
  void HandleReaderEndParsing(TRVRTFReader& Sender);
  // The new text style (c) for the current character formatting.
  TFontInfo MakeTextStyle(bool Unicode, bool Hyperlink, bool Protect);
  TFontInfo MakeTextStyleFrom(const TRVRTFCharProperties& cp, const TRVRTFParaProperties& pp, bool Unicode,
                              bool Hyperlink, bool Protect);
  int ClosestTextStyle(const TFontInfo& wanted, bool Unicode, bool Hyperlink, bool Protect);
  // The new paragraph style (g) for the current paragraph formatting.
  TParaInfo MakeParaStyle();
  TParaInfo MakeParaStyleFrom(const TRVRTFParaProperties& pp);
  int ClosestParaStyle(const TParaInfo& wanted);
  void IndexStyles();
  // Style templates (rtf_import_templates.cpp), for targets that use them.
  void PrepareStyleTemplates(TRVRTFReader& reader);
  void CheckHeaderFooterTemplates();
  void HandleReaderStyleSheet(TRVRTFReader& Sender);
  void BuildStyleTemplates(TRVStyleTemplateCollection& Templates);
  void ResetStylesToNormal(TCustomRVData& Doc);
  int TemplateTextStyleNo(TFontInfo wanted, bool Hyperlink, int ParaNo);
  int TemplateParaStyleNo(TParaInfo wanted);
  TRVStyleTemplate* MappedTemplate(int SheetIndex, bool Document);
  // The index of a style equal in every property (template ids too),
  // appended when the sheet has none.
  int FindOrAddTextStyle(const TFontInfo& wanted);
  int FindOrAddParaStyle(const TParaInfo& wanted);

  TRVReaderUnicode unicodeMode_ = rvruOnlyUnicode;
  TRVReaderStyleMode textStyleMode_ = rvrsUseClosest, paraStyleMode_ = rvrsUseClosest;
  int textStyleNo_ = 0, paraStyleNo_ = 0;
  bool ignorePictures_ = false, ignoreTables_ = false, ignoreBookmarks_ = false, ignoreNotes_ = false,
       ignoreSequences_ = false, ignoreFields_ = false, useHypertextStyles_ = false, skipHiddenText_ = true,
       autoHideTableGridLines_ = false, lineBreaksAsParagraphs_ = false, readDocParameters_ = false,
       useSingleCellPadding_ = false, extractMetafileBitmaps_ = true;
  TRVRTFHighlightConvert convertHighlight_ = rtf_hl_ColorTable;
  bool storeImagesFileNames_ = false, basePathLinks_ = true, useCharsetForUnicode_ = false;
  uint8_t charsetForUnicode_ = 1;

  // Working state of a run.
  TCustomRVData* RVData = nullptr;
  TCustomRVData* CurrentRVData = nullptr;
  TRVStyle* RVStyle = nullptr;
  TRVRTFReader* Reader = nullptr;
  int InsertPoint = 0;
  bool FirstTime = true;
  bool PageBreak = false;
  TCustomRVData* PageBreakRVData = nullptr;
  std::u16string FBookmarkName;
  bool HasBookmark = false;
  int FEmptyPara = -1;
  int CurrentRow = -1, CurrentCol = -1;
  int LastMarkerIndex = -1, LastNoteRefIndex = -1, NoteCharTextStyleNo = -1;
  int LastMarkerFirstIndent = 0;
  int ItemsAdded = 0;
  std::vector<std::unique_ptr<TSubDataInfo>> SubDataList;
  std::unique_ptr<TRVTableItemInfo> LastRowForNewTable;
  // Exact matching looks styles up by a hash of their compared fields,
  // kept up to date as the run appends styles; equal hashes are compared
  // field by field and the lowest equal index wins.
  std::unordered_multimap<uint64_t, int> textIndex_, paraIndex_;
  const TRVStyle* indexedSheet_ = nullptr;
  int indexedText_ = 0, indexedPara_ = 0;

  // Style templates of a run: whether the target uses them, the map from
  // RTF style-sheet entries to templates (active only when the RTF style
  // sheet is read), in insert mode the RTF's own templates and where they
  // merged into the document's, and the templates of the current paragraph.
  bool usesTemplates_ = false, templateMapActive_ = false, styleSheetSeen_ = false;
  std::vector<int> templateMap_, mergeMap_;
  std::unique_ptr<TRVStyleTemplateCollection> rtfTemplates_;
  TRVStyleTemplate *rtfParaTemplate_ = nullptr, *paraTemplate_ = nullptr;
};

}  // namespace richtext
