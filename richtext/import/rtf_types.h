#pragma once
// Codes, enumerations and the property records of the RTF reader: what the
// reader's events hand to their consumer through the current state.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace richtext {

using TColor = uint32_t;  // 0x00BBGGRR; system colours carry 0xFF in the high byte
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clWindowText = 0xFF000008;
constexpr TColor clBlack = 0;
constexpr TColor clWhite = 0x00FFFFFF;

enum TRVRTFErrorCode {
  rtf_ec_OK,
  rtf_ec_StackUnderflow,
  rtf_ec_StackOverflow,
  rtf_ec_UnmatchedBrace,
  rtf_ec_InvalidHex,
  rtf_ec_BadTable,
  rtf_ec_Assertion,
  rtf_ec_EndOfFile,
  rtf_ec_FileOpenError,
  rtf_ec_Exception,
  rtf_ec_InvalidPicture,
  rtf_ec_Aborted
};
// The code's name, for logs.
const char* RTFErrorCodeName(TRVRTFErrorCode code);

enum TRVRTFPosition { rtf_ts_ContinuePara, rtf_ts_NewLine, rtf_ts_NewPara };
enum TRVRTFHeaderFooterType {
  rtf_hf_MainText, rtf_hf_Header, rtf_hf_Footer, rtf_hf_HeaderL, rtf_hf_FooterL, rtf_hf_HeaderF, rtf_hf_FooterF
};
enum TRVRTFTableEventKind {
  rvf_tbl_TableStart, rvf_tbl_TableEnd, rvf_tbl_TableForcedEnd, rvf_tbl_TableLastRowEnd, rvf_tbl_RowEnd,
  rvf_tbl_CellEnd
};
enum TRVRTFNoteEventType { rtf_ne_Character, rtf_ne_Start, rtf_ne_EndNote, rtf_ne_End };
enum TRVRTFProgressStage { rvprtfprStarting, rvprtfprRunning, rvprtfprEnding };
enum TRVRTFHighlightConvert { rtf_hl_Ignore, rtf_hl_FixedColors, rtf_hl_ColorTable };

enum TRVRTFBiDiMode { rtf_bidi_Unspecified, rtf_bidi_LTR, rtf_bidi_RTL };
enum TRVRTFSScriptType { rtf_ss_Normal, rtf_ss_Subscript, rtf_ss_Superscript };
enum TRVRTFAlignment { rtf_al_Left, rtf_al_Right, rtf_al_Center, rtf_al_Justify, rtf_al_Distribute };
enum TRVRTFParaWidowOrphanControl { rtf_woc_Default, rtf_woc_On, rtf_woc_Off };
enum TRVRTFSide { rtf_side_Left, rtf_side_Top, rtf_side_Right, rtf_side_Bottom };
enum TRVRTFCurrentBorderType { rtf_bt_Char, rtf_bt_Para, rtf_bt_Row, rtf_bt_Cell, rtf_bt_Other };
enum TRVRTFCellMerge { rtf_cm_None, rtf_cm_First, rtf_cm_Merged };
enum TRVRTFVAlign { rtf_val_Top, rtf_val_Bottom, rtf_val_Center };
enum TRVRTFCellTextFlow { rtf_ctf_Normal, rtf_ctf_TopDown, rtf_ctf_BottomUp };
enum TRVRTFTabAlign { rtf_tab_Left, rtf_tab_Right, rtf_tab_Center, rtf_tab_Decimal };
enum TRVRTFTabLeader { rtf_tl_None, rtf_tl_Dot, rtf_tl_MiddleDot, rtf_tl_Hyphen, rtf_tl_Underline, rtf_tl_EqualSign };
enum TRVRTFParaListType {
  rtf_pn_Default, rtf_pn_Decimal, rtf_pn_LowerLetter, rtf_pn_UpperLetter, rtf_pn_LowerRoman, rtf_pn_UpperRoman,
  rtf_pn_Bullet
};
enum TRVRTFSectionBreakType { rtf_sbk_None, rtf_sbk_Column, rtf_sbk_Even, rtf_sbk_Odd, rtf_sbk_Page };
enum TRVRTFPageNumberFormat { rtf_pg_Decimal, rtf_pg_UpperRoman, rtf_pg_LowerRoman, rtf_pg_UpperLetter, rtf_pg_LowerLetter };
enum TRVRTFZoomKind { rtf_zk_None, rtf_zk_FullPage, rtf_zk_BestFit };

// Font style bits (TFontStyles).
constexpr unsigned fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8;
constexpr unsigned rtf_fs_AllCaps = 1;
// Fixed marker properties (TRVRTFMarkerProp bits).
constexpr unsigned rtfmp_FontIndex = 1, rtfmp_Size = 2, rtfmp_Color = 4, rtfmp_Bold = 8, rtfmp_Italic = 16,
                   rtfmp_Underline = 32, rtfmp_StrikeOut = 64;

struct TRVRTFCharProperties {
  bool Hidden = false;
  TRVRTFBiDiMode BiDiMode = rtf_bidi_Unspecified;
  int32_t SizeDouble = 24;
  TColor Color = clWindowText;
  TColor BackColor = clNone;
  TColor UnderlineColor = clNone;
  int32_t FontIndex = 0;
  unsigned Style = 0;
  unsigned StyleEx = 0;
  int32_t CharScaleX = 100;
  TRVRTFSScriptType SScriptType = rtf_ss_Normal;
  int32_t VShiftPt = 0;
  int32_t CharSpacingTw = 0;
  int32_t Language = 0;
  std::u16string FontName;
  int32_t UnderlineType = 0;  // rtf_rvut_Normal ... rtf_rvut_ThickDashDotDotted
  int32_t Highlight = -1;
  int32_t SkipAnsiCount = 1;
  int32_t StyleSheetIndex = -1;

  void Reset(int32_t defLanguage, int32_t defFontIndex);
  void Assign(const TRVRTFCharProperties& source);  // every field but FontName
};

struct TRVRTFBorderSide {
  int32_t BorderType = 0;  // TRVRTFBorderType, 0 = rtf_brdr_None
  int32_t WidthTw = 0;
  TColor Color = clNone;
  int32_t SpaceTw = 0;
};
// Sides exist once a keyword touched them.
struct TRVRTFParaBorder {
  std::array<std::unique_ptr<TRVRTFBorderSide>, 4> sides;
  TRVRTFParaBorder() = default;
  TRVRTFParaBorder(const TRVRTFParaBorder& o);
  TRVRTFBorderSide& Side(TRVRTFSide s);
  const TRVRTFBorderSide* FindSide(TRVRTFSide s) const { return sides[s].get(); }
  void Reset();
};

struct TRVRTFTab {
  int32_t PositionTW = 0;
  TRVRTFTabAlign Align = rtf_tab_Left;
  TRVRTFTabLeader Leader = rtf_tl_None;
  bool IsListTab = false;
};
using TRVRTFTabList = std::vector<TRVRTFTab>;

// What a list marker looks like: the numbering of a \pn group and the levels
// of the list table share it.
struct TRVRTFCustomMarkerProperties {
  TRVRTFParaListType ListType = rtf_pn_Default;
  int32_t FontIndex = -1;
  int32_t IndentTw = 0, SpaceTw = 0, Start = 0;
  unsigned FontStyle = 0;
  TColor Color = clWindowText;
  TRVRTFAlignment Alignment = rtf_al_Left;
  unsigned FixedProperties = 0;
  int32_t FontSize = 12;
  void UpdateFrom(const TRVRTFCharProperties& cp);
};

struct TRVRTFMarkerProperties : TRVRTFCustomMarkerProperties {
  int32_t Level = 0;
  bool Hanging = false;
  std::string TextAfter, TextBefore;
  // Takes a section's default for a level: colour, font, size and the four
  // styles only where the default does not mark them fixed; never the level.
  void AssignFromDefaults(const TRVRTFMarkerProperties& def);
};

// The section's default numbering, one marker per \pnseclvl level (1 to 11).
using TRVRTFDefaultMarkers = std::array<TRVRTFMarkerProperties, 11>;

// Records that most groups share unchanged sit behind shared pointers and
// are copied only when a group changes them, so opening a group costs the
// same however many tabs, border sides or cells are defined.
template <class T>
T& Mutable(std::shared_ptr<const T>& p) {
  if (!p) p = std::make_shared<T>();
  else if (p.use_count() > 1) p = std::make_shared<T>(*p);
  return const_cast<T&>(*p);
}

struct TRVRTFParaProperties {
  int32_t LeftIndentTw = 0, RightIndentTw = 0, FirstIndentTw = 0;
  int32_t MarkerTabTw = -1000;
  int32_t OutlineLevel = 0;
  int32_t SpaceBeforeTw = 0, SpaceAfterTw = 0;
  TRVRTFAlignment Alignment = rtf_al_Left;
  TRVRTFBiDiMode BiDiMode = rtf_bidi_Unspecified;
  std::shared_ptr<const TRVRTFParaBorder> BorderPtr;
  std::shared_ptr<const TRVRTFMarkerProperties> MarkerPtr;
  TRVRTFSide CurBorderSide = rtf_side_Left;
  int32_t LineSpacing = 240;
  bool LineSpacingMulti = true;
  bool PageBreakBefore = false;
  TColor Color = clNone;
  int32_t NestingLevel = 1;
  bool InTable = false;
  int32_t Shading = 0;
  TColor ForeColor = clBlack;
  int32_t ListOverrideIndex = -1;
  int32_t ListLevel = 0;
  int32_t StyleSheetIndex = -1;
  bool KeepLinesTogether = false, KeepWithNext = false;
  bool NoTableEv = false, NoResetLev = false;
  TRVRTFParaWidowOrphanControl WidowOrphanControl = rtf_woc_Default;
  std::shared_ptr<const TRVRTFTabList> TabsPtr;
  bool TabsReady = false;

  void Reset();
  void Finalize();
  bool HasBorder() const;
  bool HasMarker() const { return MarkerPtr != nullptr; }
  bool HasTabs() const { return TabsPtr && !TabsPtr->empty(); }
  TRVRTFParaBorder& Border() { return Mutable(BorderPtr); }
  TRVRTFMarkerProperties& MarkerProps() { return Mutable(MarkerPtr); }
  TRVRTFTabList& Tabs() { return Mutable(TabsPtr); }
};

struct TRVRTFSectionProperties {
  int32_t ColumnCount = 1;
  TRVRTFSectionBreakType SectionBreakType = rtf_sbk_Page;
  int32_t PageNumberXTw = 720, PageNumberYTw = 720;
  TRVRTFPageNumberFormat PageNumberFormat = rtf_pg_Decimal;
  int32_t HeaderYTw = 720, FooterYTw = 720;
  bool HasTitlePage = false;
  std::shared_ptr<const TRVRTFDefaultMarkers> DefaultMarkersPtr;  // made on first use

  bool HasDefaultMarkers() const { return DefaultMarkersPtr != nullptr; }
  TRVRTFDefaultMarkers& DefaultMarkers() { return Mutable(DefaultMarkersPtr); }
};

struct TRVRTFDocProperties {
  int32_t PaperWidthTw = 12240, PaperHeightTw = 15840;
  int32_t LeftMarginTw = 1800, RightMarginTw = 1800, TopMarginTw = 1440, BottomMarginTw = 1440;
  int32_t PageNumberStart = 1;
  bool FacingPages = false, MirrorMargins = false, Landscape = false;
  int32_t ViewScale = 100;
  TRVRTFZoomKind ZoomKind = rtf_zk_None;
  bool FootnotePageRestart = false;
  std::u16string Author, Comments, Title;
};

struct TRVRTFCellProperties {
  TRVRTFCellMerge HMerge = rtf_cm_None, VMerge = rtf_cm_None;
  bool InvertWidth = false;
  int32_t BestWidth = 0;
  TColor Color = clNone;
  TRVRTFVAlign VAlign = rtf_val_Top;
  TRVRTFParaBorder Border;
  TRVRTFSide CurBorderSide = rtf_side_Left;
  int32_t RightBoundaryTw = 0;
  TColor ForeColor = clBlack;
  TRVRTFCellTextFlow TextFlow = rtf_ctf_Normal;
  int32_t Shading = 0;
  int32_t BestHeightTw = 0;
};

struct TRVRTFRowProperties {
  bool InvertWidth = false;
  bool Heading = false, LastRow = false;
  int32_t GapHTw = 0, LeftTw = 0, HeightTw = 0, BestWidth = 0;
  TRVRTFParaBorder Border;
  TRVRTFSide CurBorderSide = rtf_side_Left;
  // Cells are shared between row definitions until one of them changes.
  std::vector<std::shared_ptr<const TRVRTFCellProperties>> CellProps{std::make_shared<TRVRTFCellProperties>()};
  bool NewCellProps = true, AssumedLastCell = true;
  TRVRTFAlignment Alignment = rtf_al_Left;
  bool AlignmentDefined = false;
  bool KeepTogether = false;
  bool DuvoZareSpecial = false;
  std::array<int32_t, 4> PaddingTw{}, SpacingTw{};
  std::array<bool, 4> UsePadding{}, UseSpacing{};

  TRVRTFCellProperties& LastCell() { return Mutable(CellProps.back()); }
  void Complete();  // at \row: drops the assumed cell, mixes cell shading once
};

}  // namespace richtext
