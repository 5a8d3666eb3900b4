#pragma once
// The RTF reader: reads an RTF file or stream once per call, keeps the
// document tables it finds (fonts, colours, information) and reports the
// document's text, breaks and tables through events. It never throws: every
// outcome is a TRVRTFErrorCode.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/streams.h"
#include "richtext/import/rtf_tables.h"
#include "richtext/import/rtf_types.h"

namespace graphics {
class Graphic;
}

namespace richtext {

// Destinations, in the order the reader numbers them.
enum TRTFrds {
  rdsNorm, rdsSkip, rdsFontTable, rdsStyleSheet, rdsColorTable, rdsStyleSheetEntry, rdsPict, rdsShpPict,
  rdsObject, rdsObjData, rdsBmkStart, rdsInfo, rdsAuthor, rdsTitle, rdsDocComm, rdsField, rdsFldInst, rdsPN,
  rdsPNTextAfter, rdsPNTextBefore, rdsPNSecLvl, rdsListTable, rdsList, rdsListLevel, rdsListName,
  rdsListLevelText, rdsListLevelNumbers, rdsLOTable, rdsLO, rdsLOLevel, rdsUpr
};
enum TRTFris { risNorm, risBin, risHex };

// The formatting in effect; every "{" saves a copy and "}" restores it.
struct TRVRTFReaderState {
  int32_t DefLanguage = 0;
  TRVRTFCharProperties CharProps;
  TRVRTFParaProperties ParaProps;
  TRVRTFSectionProperties SectProps;
  std::shared_ptr<const TRVRTFRowProperties> RowPropsPtr;
  bool InNote = false;
  TRVRTFCurrentBorderType CurrentBorderType = rtf_bt_Para;
  TRTFrds rds = rdsNorm;
  TRTFris ris = risNorm;
  std::shared_ptr<const std::u16string> FieldCodePtr;
  bool FieldInserted = false;
  TRVRTFHeaderFooterType HFType = rtf_hf_MainText;
  std::shared_ptr<const TRVRTFMarkerProperties> PNMarker;  // the {\pn} group's marker
  int32_t PNSecLevel = 0;  // the level a \pnseclvl group describes

  const std::u16string& FieldCode() const;
  const TRVRTFRowProperties& RowProps() const;
  TRVRTFRowProperties& MutableRowProps() { return Mutable(RowPropsPtr); }
};

struct TRVRTFFont {
  int32_t Number = 0;
  std::u16string Name;
  uint8_t Family = 0;
  uint8_t Charset = 1;  // DEFAULT_CHARSET
  unsigned CodePage = 0;  // \cpg; 0 when the font names none
};

class TRVRTFFontList {
 public:
  int Count() const { return static_cast<int>(fonts_.size()); }
  const TRVRTFFont& operator[](int i) const { return fonts_[static_cast<size_t>(i)]; }
  TRVRTFFont& operator[](int i) { return fonts_[static_cast<size_t>(i)]; }
  // First font numbered `number`, else the first numbered `def`, else 0 (also
  // for an empty list: check the index before use).
  int GetFontIndex(int32_t number, int32_t def) const;
  void Add(int32_t number);
  void Clear() { fonts_.clear(); }

 private:
  std::vector<TRVRTFFont> fonts_;
};

enum TRVRTFPictureType {
  rtf_pict_EMF, rtf_pict_PNG, rtf_pict_JPEG, rtf_pict_MacPict, rtf_pict_PmMetafile, rtf_pict_WMF, rtf_pict_DIB,
  rtf_pict_DDB
};

// One \pict group while it is read, and what the consumer learns of it.
struct TRVRTFPicture {
  TRVRTFPictureType PicType = rtf_pict_EMF;
  int32_t MetafileMapMode = 1;
  int32_t PicW = 0, PicH = 0;            // picture units
  int32_t PicWGoalTw = 0, PicHGoalTw = 0;
  int32_t PicScaleX = 100, PicScaleY = 100;
  int32_t WBMWidthBytes = 0, WBMBitsPixel = 1, WBMPlanes = 1;
  bool MetafileWithBitmap = false;
  bool ShpPict = false;
  rtl::MemoryStream Data;  // the decoded bytes
  int32_t SuggestedWidthTw = 0, SuggestedHeightTw = 0;
  // Decoding state of the hexadecimal data.
  bool DataEnded = false;
  int HalfByte = -1;
};

enum TRVRTFObjectType {
  rtf_obj_Emb, rtf_obj_Link, rtf_obj_AutLink, rtf_obj_Sub, rtf_obj_Pub, rtf_obj_ICEmb, rtf_obj_HTML, rtf_obj_OCX
};

// One \object group while it is read.
struct TRVRTFObject {
  TRVRTFObjectType ObjType = rtf_obj_Emb;
  rtl::MemoryStream Data;  // the decoded \objdata bytes
  int32_t WidthTw = 0, HeightTw = 0;
  int HalfByte = -1;
};

class TRVRTFReader {
 public:
  TRVRTFReader();
  ~TRVRTFReader();
  TRVRTFReader(const TRVRTFReader&) = delete;
  TRVRTFReader& operator=(const TRVRTFReader&) = delete;

  TRVRTFErrorCode ReadFromFile(const std::string& fileName);
  TRVRTFErrorCode ReadFromStream(rtl::Stream& stream);
  void Clear();

  // Settings.
  unsigned DefCodePage = 0;
  TRVRTFHighlightConvert ConvertHighlight = rtf_hl_FixedColors;
  bool ProcessFinalPar = false;
  bool SkipHiddenText = false;
  bool TabAsSeparateChar = false;
  std::string BasePath;
  // A metafile holding nothing but one bitmap is given as that bitmap.
  bool ExtractMetafileBitmaps = false;
  int PixelsPerInch = 96;

  // Events.
  std::function<void(TRVRTFReader&, const std::string& text, TRVRTFPosition)> OnNewText;
  std::function<void(TRVRTFReader&, const std::u16string& text, TRVRTFPosition)> OnNewUnicodeText;
  std::function<void(TRVRTFReader&, TRVRTFHeaderFooterType, bool starting, bool& supported)> OnHeaderFooter;
  std::function<void(TRVRTFReader&, TRVRTFTableEventKind, bool& processed)> OnTable;
  std::function<void(TRVRTFReader&)> OnUpdateMarker;
  std::function<void(TRVRTFReader&)> OnRequiredPageBreak;
  std::function<void(TRVRTFReader&, const std::u16string& name)> OnBookmarkStart;
  std::function<void(TRVRTFReader&, const std::string& keyword, int32_t param, bool hasParam, std::string& text,
                     bool& doDefault)>
      OnTranslateKeyword;
  std::function<void(TRVRTFReader&, TRVRTFProgressStage, uint8_t percent)> OnProgress;
  // Assigning it switches style-sheet reading on; raised when the sheet ends.
  std::function<void(TRVRTFReader&)> OnStyleSheet;
  // Assigning it switches footnote reading on.
  std::function<void(TRVRTFReader&, TRVRTFNoteEventType, TRVRTFPosition)> OnNote;
  std::function<void(TRVRTFReader&)> OnEndParsing;
  // Assigning it switches picture decoding on. Picture is nullptr for a
  // picture a field names; Graphic may be empty. The handler takes the
  // graphic (moves it out) when it keeps it.
  std::function<void(TRVRTFReader&, TRVRTFPicture* picture, std::unique_ptr<graphics::Graphic>& graphic,
                     TRVRTFPosition, const std::u16string& fileName, bool& inserted)>
      OnNewPicture;
  // Assigning it switches object reading on; raised when \objdata ends.
  std::function<void(TRVRTFReader&, TRVRTFObject* object, TRVRTFPosition, bool& inserted)> OnNewObject;
  // Asked before a file a field names is loaded.
  std::function<void(TRVRTFReader&, const std::u16string& location, std::unique_ptr<graphics::Graphic>& graphic,
                     bool& invalid)>
      OnImportPicture;

  // What the consumer reads, also from inside the events.
  const TRVRTFReaderState& RTFState() const { return state_; }
  const TRVRTFFontList& FontTable() const { return fonts_; }
  const std::vector<TColor>& ColorTable() const { return colors_; }
  TRVRTFStyleSheet& StyleSheet() { return styleSheet_; }
  TRVRTFListTable97& ListTable() { return listTable_; }
  TRVRTFListOverrideTable97& ListOverrideTable() { return loTable_; }
  const TRVRTFDocProperties& DocProps() const { return docProps_; }
  unsigned CodePage() const { return codePage_; }
  bool WidowOrphanControl() const { return widowOrphan_; }
  bool EndingCell() const { return endingCell_; }

  std::u16string AnsiToUnicode(std::string_view s, unsigned codePage) const;
  std::string UnicodeToAnsi(std::u16string_view s) const;
  // The code page the byte text of the current font is in: the font's \cpg,
  // else its charset's, else (the default charset, charsets without a code
  // page of their own, no font) the document's \ansicpg, else DefCodePage.
  unsigned GetCurrentCodePage() const;
  unsigned FontCodePage(const TRVRTFFont& font) const;
  bool GetWidowOrphanControl(const TRVRTFParaProperties& pp) const;
  bool GetCurrentWidowOrphanControl() const { return GetWidowOrphanControl(state_.ParaProps); }

  // Groups open at once before the reading stops with rtf_ec_StackOverflow.
  static constexpr int kMaxDepth = 10000;
  // Fonts, styles, lists and list levels one reading keeps; a group that
  // would define more is skipped, so a file of empty definitions cannot make
  // the tables many times its size.
  static constexpr int kMaxTableEntries = 32768;
  // Cells one row definition keeps (more than any word processor writes);
  // further \cellx are ignored. A group that changes a cell copies the row's
  // cell list, so its length bounds what each such group costs.
  static constexpr int kMaxRowCells = 128;

 private:
  struct Impl;
  friend struct Impl;
  std::unique_ptr<Impl> impl_;
  TRVRTFReaderState state_;
  TRVRTFFontList fonts_;
  std::vector<TColor> colors_;
  TRVRTFStyleSheet styleSheet_;
  TRVRTFListTable97 listTable_;
  TRVRTFListOverrideTable97 loTable_;
  TRVRTFDocProperties docProps_;
  unsigned codePage_ = 0;
  bool widowOrphan_ = false;
  bool endingCell_ = false;
};

}  // namespace richtext
