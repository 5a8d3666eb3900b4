// The document control: one formatted rich-text document with its
// settings (margins, widths, options, reader settings, page settings,
// background, colours, events) over the scrolling base. It has no window
// of its own: a widget shows it through the scroller's host, and a report
// formats it without ever showing it. The document data answers every
// question of the formatter and painter from the control.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/streams.h"
#include "richtext/format/control_data.h"
#include "richtext/format/scroller.h"
#include "richtext/import/rtf_import.h"
#include "richtext/tables/doc_parameters.h"

namespace richtext {

class TCustomDuvoZare;

// Options of the native format (stored only; this program reads and writes
// no native files).
using TRVFOptions = uint32_t;
enum TRVFOption {
  rvfoSavePicturesBody_, rvfoSaveControlsBody_, rvfoIgnoreUnknownPicFmt_, rvfoIgnoreUnknownCtrls_,
  rvfoIgnoreUnknownCtrlProperties_, rvfoConvUnknownStylesToZero_, rvfoConvLargeImageIdxToZero_, rvfoSaveBinary_,
  rvfoUseStyleNames_, rvfoSaveBack_, rvfoLoadBack_, rvfoSaveTextStyles_, rvfoSaveParaStyles_, rvfoSaveLayout_,
  rvfoLoadLayout_, rvfoSaveDocProperties_, rvfoLoadDocProperties_, rvfoCanChangeUnits_,
  rvfoSaveStyleTemplatesOnlyNames_
};
constexpr TRVFOptions RVFOptionBit(TRVFOption o) { return TRVFOptions{1} << o; }
// The control's own: pictures and controls in binary, document properties.
constexpr TRVFOptions kDefaultRVFOptions = RVFOptionBit(rvfoSavePicturesBody_) |
                                          RVFOptionBit(rvfoSaveControlsBody_) | RVFOptionBit(rvfoSaveBinary_) |
                                          RVFOptionBit(rvfoSaveDocProperties_) |
                                          RVFOptionBit(rvfoLoadDocProperties_);
// The preview's: with background, styles and layout instead of properties.
constexpr TRVFOptions kPreviewRVFOptions =
    RVFOptionBit(rvfoSavePicturesBody_) | RVFOptionBit(rvfoSaveControlsBody_) | RVFOptionBit(rvfoSaveBinary_) |
    RVFOptionBit(rvfoSaveBack_) | RVFOptionBit(rvfoLoadBack_) | RVFOptionBit(rvfoSaveTextStyles_) |
    RVFOptionBit(rvfoSaveParaStyles_) | RVFOptionBit(rvfoSaveLayout_) | RVFOptionBit(rvfoLoadLayout_);

// Options of the RTF writer (stored only).
using TRVRTFOptions = uint16_t;
enum TRVRTFOption {
  rvrtfSaveStyleSheet_, rvrtfDuplicateUnicode_, rvrtfSaveEMFAsWMF_, rvrtfSaveJpegAsJpeg_, rvrtfSavePngAsPng_,
  rvrtfSaveBitmapDefault_, rvrtfSaveEMFDefault_, rvrtfSavePicturesBinary_, rvrtfPNGInsteadOfBitmap_,
  rvrtfSaveDocParameters_, rvrtfSaveHeaderFooter_
};
constexpr TRVRTFOptions kDefaultRTFOptions = (1u << rvrtfDuplicateUnicode_) | (1u << rvrtfSaveEMFAsWMF_) |
                                             (1u << rvrtfSaveJpegAsJpeg_) | (1u << rvrtfSavePngAsPng_);

constexpr TRVOptions kDefaultOptions = rvoAllowSelection | rvoScrollToEnd | rvoShowPageBreaks |
                                       rvoAutoCopyUnicodeText | rvoAutoCopyRVF | rvoAutoCopyImage | rvoAutoCopyRTF |
                                       rvoFormatInvalidate | rvoDblClickSelectsWord | rvoRClickDeselects |
                                       rvoShowGridLines | rvoFastFormatting;
constexpr TRVFlags kDefaultFlags = FlagBit(rvflUseJumps) | FlagBit(rvflTrim) | FlagBit(rvflRoot) |
                                   FlagBit(rvflCanUseCustomPPI) | FlagBit(rvflCanProcessGetText);

// Word delimiters: space and punctuation, quotes, dashes and the ellipsis.
extern const std::u16string kDefaultDelimiters;

enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TRVAnimationMode { rvaniDisabled, rvaniManualStart, rvaniOnFormat };
enum TRVLiveSpellingMode { rvlspManualStart, rvlspOnChange };
enum TRVFReaderStyleMode { rvf_sIgnore, rvf_sInsertMap, rvf_sInsertMerge };

using TRVLoadFormats = uint32_t;
constexpr TRVLoadFormats LoadFormatBit(TRVLoadFormat f) { return 1u << f; }
enum TRVYesNoAuto { rvynaNo, rvynaYes, rvynaAuto };

enum TRVIntProperty {
  rvipLeftMargin, rvipRightMargin, rvipTopMargin, rvipBottomMargin, rvipMaxTextWidth, rvipMinTextWidth,
  rvipBackgroundStyle, rvipColor, rvipBiDiMode, rvipDPUnits, rvipDPOrientation, rvipDPTitlePage, rvipDPFacingPages,
  rvipDPMirrorMargins
};
enum TRVStrProperty { rvspDPTitle, rvspDPAuthor, rvspDPComments };
enum TRVFloatProperty {
  rvfpDPLeftMargin, rvfpDPRightMargin, rvfpDPTopMargin, rvfpDPBottomMargin, rvfpDPHeaderY, rvfpDPFooterY
};

// Subscribers to a control's happenings, each known by its owner; run from
// the last registered to the first.
class TRVEventHandlerList {
 public:
  using Event = std::function<void(TCustomDuvoZare* Sender)>;
  int Find(const void* Component) const;
  // Replaces the owner's event, or appends it.
  void RegisterHandler(const void* Component, Event E);
  void UnregisterHandler(const void* Component);
  void Execute(TCustomDuvoZare* Sender) const;
  int Count() const { return static_cast<int>(items_.size()); }

 private:
  std::vector<std::pair<const void*, Event>> items_;
};

// The document a control owns: every question of the formatter and painter
// is answered from the control and its scroller.
class TDuvoZareRVData : public TRVControlData {
 public:
  explicit TDuvoZareRVData(TCustomDuvoZare* Control);
  ~TDuvoZareRVData() override;

  TCustomDuvoZare* FDuvoZare;
  // Further documents formatted and cleared with this one (borrowed).
  std::vector<std::pair<std::u16string, TCustomRVData*>>* GetExtraDocuments() { return extraDocuments_.get(); }
  std::vector<std::pair<std::u16string, TCustomRVData*>>& ExtraDocuments();

  TRVStyle* GetRVStyle() override;
  TRVOptions GetOptions() override;
  void SetOptions(TRVOptions Value) override;
  TRVFlags GetFlags() override;
  void SetFlags(TRVFlags Value) override;
  TRVBiDiMode GetBiDiMode() override;
  bool UseStyleTemplates() override;
  TRVStyleTemplateInsertMode StyleTemplateInsertMode() override;
  void ItemAction(TRVItemAction Action, TCustomRVItemInfo* Item, std::string& Text, TCustomRVData* RVData) override;
  TRVRTFReaderProperties* GetRTFReadProperties() override;
  TRVDocParameters* GetDocParameters(bool AllowCreate) override;
  TColor GetColor() override;
  bool IsAssignedOnProgress() override;
  void DoProgress(TRVLongOperation Operation, TRVProgressStage Stage, int PercentDone) override;
  void AfterAddStyle(TCustomRVInfo& StyleInfo) override;
  void ReadHyperlink(const std::u16string& Target, const std::u16string& Extras, int DocFormat, int& StyleNo,
                     std::u16string& ItemTag, std::string& ItemName) override;
  // Stops what runs per document, clears, then runs the clear subscribers.
  void Clear() override;
  bool GetWordWrap() override;
  int GetMaxLength() override;

  int GetAreaWidth() override;
  int GetAreaHeight() override;
  int GetLeftMargin() override;
  int GetRightMargin() override;
  int GetTopMargin() override;
  int GetBottomMargin() override;
  int GetMinTextWidth() override;
  int GetMaxTextWidth() override;
  int GetWidth() override;
  int GetHeight() override;
  int GetFullDocumentHeight();
  // The area (height rounded up to whole small steps) to the scroller.
  void SetDocumentAreaSize(int Width, int Height, bool UpdateH, bool AllowEvents) override;
  // Keeps the vertical range within 32000 small steps.
  void AdjustVScrollUnits() override;
  int GetHOffs() override;
  int GetVOffs() override;
  // The shift of a document shorter than the client area (VAlign); never below 0.
  int GetRVDataExtraVOffs();
  int GetVSmallStep();
  void ScrollTo(int Y, bool Redraw);
  void HScrollTo(int X);
  gdi::Canvas* GetCanvas() override;
  gdi::Canvas* GetFormatCanvasEx(gdi::Canvas* DefCanvas) override { return DefCanvas; }
  TRVBackground* GetBackground() override;
  std::u16string GetNoteText();
  // The item's hint (extra string property), then the control's event;
  // UpperRVDataHint when that leaves it empty.
  std::u16string GetItemHint(int ItemNo, const std::u16string& UpperRVDataHint);
  int GetNormalCursor();
  // Empty, or what the control's OnURLNeeded gives.
  std::u16string GetURL(int id);
  // The control's hint; a changed one is shown, an empty one hidden.
  void SetControlHint(const std::u16string& Hint);
  void DoJump(int id);
  void DoRVMouseMove(int id);
  void DoSelect();
  bool CanLoadLayout() { return true; }

 private:
  std::unique_ptr<std::vector<std::pair<std::u16string, TCustomRVData*>>> extraDocuments_;
};

class TCustomDuvoZare : public TRVScroller, public TRVViewHost {
 public:
  TCustomDuvoZare();
  // Controls whose document is a kind of their own make it here; the
  // factory runs during construction, before the derived part exists.
  using DataFactory = std::function<std::unique_ptr<TDuvoZareRVData>(TCustomDuvoZare*)>;
  explicit TCustomDuvoZare(const DataFactory& MakeData);
  ~TCustomDuvoZare() override;

  std::unique_ptr<TDuvoZareRVData> RVData;
  TRVFlags Flags = kDefaultFlags;
  std::unique_ptr<TRVBackground> Background;

  // --- settings ---
  std::u16string Name = u"DuvoZare";
  // Marks the document as named, then names the control.
  void SetName(const std::u16string& Value);
  std::u16string NoteText = u"?";
  bool UseStyleTemplates = false;
  TRVStyleTemplateInsertMode StyleTemplateInsertMode = rvstimUseTargetFormatting;
  int Cursor = crDefault;
  TRVOptions Options = kDefaultOptions;
  TRVRTFOptions RTFOptions = kDefaultRTFOptions;
  TRVFOptions RVFOptions = kDefaultRVFOptions;
  uint16_t RVFWarnings = 0;
  std::u16string Delimiters = kDefaultDelimiters;
  int MaxLength = 0;
  TCPEventKind CPEventKind = cpeNone;
  int MaxTextWidth = 0, MinTextWidth = 0;
  int LeftMargin = 5, RightMargin = 5, TopMargin = 5, BottomMargin = 5;
  bool WordWrap = true;
  TRVFReaderStyleMode RVFTextStylesReadMode = rvf_sInsertMerge, RVFParaStylesReadMode = rvf_sInsertMerge;
  std::vector<std::u16string> DocProperties;
  TRVLiveSpellingMode LiveSpellingMode = rvlspManualStart;
  TRVAnimationMode AnimationMode = rvaniManualStart;
  TTextLayout VAlign = tlTop;
  // clNone: the style sheet's colour.
  TColor Color = clNone;
  bool Ctl3D = true;
  bool Focused = false;
  std::u16string Hint;

  TRVStyle* Style() const { return style_; }
  // Repaints under rvoFormatInvalidate; does not format.
  void SetStyle(TRVStyle* Value);
  TRVBiDiMode BiDiMode() const { return bidiMode_; }
  // Formats on a change unless formatting is held off.
  void SetBiDiMode(TRVBiDiMode Value);
  TBackgroundStyle BackgroundStyle() const { return Background->Style; }
  void SetBackgroundStyle(TBackgroundStyle Value);
  // Refused unless above 0 and, with the vertical bar shown, the document
  // stays within 32000 steps of it.
  void SetVSmallStep(int Value);
  TRVTabNavigationType TabNavigation() const { return RVData->TabNavigation; }
  void SetTabNavigation(TRVTabNavigationType v) { RVData->TabNavigation = v; }
  bool AllowSelection() const { return Options & rvoAllowSelection; }
  bool SingleClick() const { return Options & rvoSingleClick; }
  int FirstJumpNo() const { return RVData->FirstJumpNo; }
  void SetFirstJumpNo(int v) { RVData->FirstJumpNo = v; }
  // The document colour: Color, else the sheet's, else clWindow.
  TColor DocumentColor() const;

  // Reader and page settings, made on first read; nullptr frees them, any
  // other value is copied.
  TRVRTFReaderProperties& RTFReadProperties();
  void SetRTFReadProperties(const TRVRTFReaderProperties* Value);
  bool RTFReaderAssigned() const { return rtfReadProperties_ != nullptr; }
  TRVDocParameters& DocParameters();
  void SetDocParameters(const TRVDocParameters* Value);
  bool DocParametersAssigned() const { return docParameters_ != nullptr; }

  // --- loading (appends; neither clears nor formats) ---
  bool LoadRTF(const std::string& FileName);
  bool LoadRTFFromStream(rtl::Stream& Stream);
  bool LoadFromStream(rtl::Stream& Stream, TRVYesNoAuto IsTextUnicode);
  // Tells RTF (ANSI or UTF-16) from the native format and from text. Text
  // is recognised (LoadedFormat rvlfText) but loaded only when it is
  // empty or all zero bytes: a document with text content answers False.
  bool LoadFromStreamEx(rtl::Stream& Stream, TRVYesNoAuto IsTextUnicode, TRVLoadFormats AllowedFormats,
                        bool AllowLoadText, bool& Unicode, TRVLoadFormat& LoadedFormat);
  // The native format is not read by this program: False.
  bool LoadRVFFromStream(rtl::Stream&) { return false; }

  // --- formatting ---
  virtual void Format();
  void Reformat();
  void FormatTail();
  void FormatAll();
  void ReformatAll();
  // The format step; nothing while the small step is 0.
  void RunFormat(bool OnlyResized, bool ForceFormat, bool OnlyTail, bool NoCaching, bool Reformatting,
                 bool CallOnFormat);
  gdi::Canvas* GetFormatCanvas(gdi::Canvas* DefCanvas) { return DefCanvas; }

  // --- clearing and the document ---
  void Clear() { RVData->Clear(); }
  void ClearAll();
  int ItemCount() const { return RVData->ItemCount(); }
  int LineCount() const { return RVData->ItemCount(); }
  int DocumentHeight() const { return RVData->DocumentHeight; }
  int GetFirstItemVisible() { return RVData->GetFirstItemVisible(); }
  int GetLastItemVisible() { return RVData->GetLastItemVisible(); }
  void Deselect() { RVData->Deselect(nullptr, true); }
  void SelectAll() { RVData->SelectAll(); }
  bool SelectionExists() const { return RVData->SelectionExists(); }
  void SetSelectionBounds(int StartItemNo, int StartItemOffs, int EndItemNo, int EndItemOffs) {
    RVData->SetSelectionBounds(StartItemNo, StartItemOffs, EndItemNo, EndItemOffs);
  }
  bool GetItemCoords(int ItemNo, int& Left, int& Top) { return RVData->GetItemCoords(ItemNo, Left, Top); }
  bool GetItemClientCoords(int ItemNo, int& Left, int& Top) {
    return RVData->GetItemClientCoords(ItemNo, Left, Top);
  }
  void DeleteUnusedStyles(bool TextStyles, bool ParaStyles, bool ListStyles) {
    RVData->DeleteUnusedStyles(TextStyles, ParaStyles, ListStyles);
  }
  // Short append forms (ParaNo -1 continues the paragraph, 0 starts one of
  // paragraph style 0, 1 of style 1).
  void AddNLWTag(const std::u16string& s, int StyleNo, int ParaNo, const std::u16string& Tag) {
    RVData->AddNLWTag(s, StyleNo, ParaNo, Tag);
  }
  void Add(const std::u16string& s, int StyleNo) { AddNLWTag(s, StyleNo, -1, {}); }
  void AddTag(const std::u16string& s, int StyleNo, const std::u16string& Tag) { AddNLWTag(s, StyleNo, -1, Tag); }
  void AddNL(const std::u16string& s, int StyleNo, int ParaNo) { AddNLWTag(s, StyleNo, ParaNo, {}); }
  void AddNLTag(const std::u16string& s, int StyleNo, int ParaNo, const std::u16string& Tag) {
    AddNLWTag(s, StyleNo, ParaNo, Tag);
  }
  void AddR(std::string s, int StyleNo) { RVData->AddNLRTag(std::move(s), StyleNo, -1, {}); }
  void AddRTag(std::string s, int StyleNo, const std::u16string& Tag) {
    RVData->AddNLRTag(std::move(s), StyleNo, -1, Tag);
  }
  void AddNLR(std::string s, int StyleNo, int ParaNo) { RVData->AddNLR(std::move(s), StyleNo, ParaNo); }
  void AddFromNewLine(const std::u16string& s, int StyleNo) { RVData->AddNLTag(s, StyleNo, 0, {}); }
  void AddCenterLine(const std::u16string& s, int StyleNo) { RVData->AddNLTag(s, StyleNo, 1, {}); }
  void AddTab(int TextStyleNo, int ParaNo) { RVData->AddTab(TextStyleNo, ParaNo); }
  void AddBreak() { RVData->AddBreakTag({}); }
  void AddBreakEx(uint8_t Width, TRVBreakStyle Style, TColor Color) { RVData->AddBreakEx(Width, Style, Color); }
  int AddCheckpoint() { return RVData->AddNamedCheckpointExTag({}, false, {}); }
  int AddCheckpointTag(const std::u16string& Tag) { return RVData->AddNamedCheckpointExTag({}, false, Tag); }
  int AddNamedCheckpoint(const std::u16string& CpName) { return RVData->AddNamedCheckpointExTag(CpName, false, {}); }
  int AddNamedCheckpointEx(const std::u16string& CpName, bool RaiseEvent) {
    return RVData->AddNamedCheckpointExTag(CpName, RaiseEvent, {});
  }
  void AddItem(const std::u16string& Text, std::unique_ptr<TCustomRVItemInfo> Item) {
    RVData->AddItem(Text, std::move(Item));
  }
  std::u16string GetItemText(int ItemNo) { return RVData->GetItemTextW(ItemNo); }
  void SetItemText(int ItemNo, const std::u16string& s) { RVData->SetItemTextW(ItemNo, s); }
  TCustomRVItemInfo* GetItem(int ItemNo) const { return RVData->GetItem(ItemNo); }
  int GetItemStyle(int ItemNo) { return RVData->GetItemStyle(ItemNo); }
  int GetItemPara(int ItemNo) const { return RVData->GetItemPara(ItemNo); }
  bool IsParaStart(int ItemNo) const { return RVData->IsParaStart(ItemNo); }
  const std::u16string& GetItemTag(int ItemNo) const { return RVData->GetItemTag(ItemNo); }

  // --- layout and properties by name ---
  std::unique_ptr<TRVLayoutInfo> CreateLayoutInfo() const;
  void ApplyLayoutInfo(const TRVLayoutInfo& Layout);
  int GetIntProperty(TRVIntProperty Prop);
  void SetIntProperty(TRVIntProperty Prop, int Value);
  std::u16string GetStrProperty(TRVStrProperty Prop);
  void SetStrProperty(TRVStrProperty Prop, const std::u16string& Value);
  long double GetFloatProperty(TRVFloatProperty Prop);
  void SetFloatProperty(TRVFloatProperty Prop, long double Value);
  gdi::Point ClientToDocument(gdi::Point P);
  gdi::Point DocumentToClient(gdi::Point P);

  // --- subscribers (kept by the root control) ---
  void RegisterStyleTemplatesChangeHandler(const void* C, TRVEventHandlerList::Event E);
  void RegisterHScrollHandler(const void* C, TRVEventHandlerList::Event E);
  void RegisterVScrollHandler(const void* C, TRVEventHandlerList::Event E);
  void RegisterSaveHandler(const void* C, TRVEventHandlerList::Event E);
  void RegisterClearHandler(const void* C, TRVEventHandlerList::Event E);
  void RegisterResizeHandler(const void* C, TRVEventHandlerList::Event E);
  void UnregisterStyleTemplatesChangeHandler(const void* C);
  void UnregisterHScrollHandler(const void* C);
  void UnregisterVScrollHandler(const void* C);
  void UnRegisterSaveHandler(const void* C);
  void UnRegisterClearHandler(const void* C);
  void UnregisterResizeHandler(const void* C);
  void StyleTemplatesChange();
  void DoBeforeSaving();
  void DoOnClear();

  // --- painting ---
  // Paints Canvas's clip rectangle: the document through a bitmap, or,
  // without a style sheet, the two-line message.
  void Paint(gdi::Canvas& Canvas);
  // The deferred events (jumps) waiting to run.
  void ProcessDeferredEvents() { DrainPostedEvents(); }
  void AssignEvents(const TCustomDuvoZare& Source);

  // --- events ---
  std::function<void(TCustomDuvoZare*, int id)> OnJump, OnRVMouseMove;
  std::function<void(TCustomDuvoZare*, TCustomRVData*, int ItemNo, int& Cursor)> OnGetItemCursor;
  std::function<void(TCustomDuvoZare*, gdi::Canvas&, bool Prepaint)> OnPaint;
  std::function<void(TCustomDuvoZare*, const std::u16string& Target, const std::u16string& Extras, int DocFormat,
                     int& StyleNo, std::u16string& ItemTag, std::string& ItemName)>
      OnReadHyperlink;
  std::function<void(TCustomDuvoZare*, TRVLongOperation, TRVProgressStage, int PercentDone)> OnProgress;
  std::function<void(TCustomDuvoZare*, TCustomRVInfo&)> OnAddStyle;
  std::function<void(TCustomDuvoZare*, TRVItemAction, TCustomRVItemInfo*, std::string& Text, TCustomRVData*)>
      OnItemAction;
  std::function<void(TCustomDuvoZare*, TCustomRVData*, int ItemNo, std::u16string& HintText)> OnItemHint;
  std::function<void(TCustomDuvoZare*, TRVCPInfo*)> OnCheckpointVisible;
  std::function<void(TCustomDuvoZare*)> OnSelect, OnCopy, OnHScrolled, OnVScrolled, OnStyleTemplatesChange;
  std::function<void(TCustomDuvoZare*, std::u16string& url, int id)> OnURLNeeded;

  using TRVScroller::ScrollTo;

  // --- what the document asks of its view ---
  void Invalidate() override { Host().Invalidate(); }
  void Refresh() override { Host().Invalidate(); }
  void Update() override { Host().Update(); }
  void InvalidateRect(const gdi::Rect& R) override { Host().InvalidateRect(R); }
  gdi::Point ClientToScreen(gdi::Point P) override { return Host().ClientToScreen(P); }
  gdi::Point ScreenToClient(gdi::Point P) override { return Host().ScreenToClient(P); }
  void SetCursor(int C) override { Host().SetCursor(C); }
  void ScrollTo(int Y, bool Redraw) override { RVData->ScrollTo(Y, Redraw); }
  void HScrollTo(int X) override { RVData->HScrollTo(X); }
  int GetVSmallStep() override { return VSmallStep(); }
  bool IsDestroying() override { return destroying_; }
  void CheckpointVisible(TRVCPInfo* CP) override {
    if (OnCheckpointVisible) OnCheckpointVisible(this, CP);
  }

  TRVEventHandlerList* ClearHandlers() const { return clearHandlers_.get(); }

 protected:
  void AfterVScroll() override;
  void AfterHScroll() override;
  // A size message: the resize format step (not while printing), then the
  // resize subscribers.
  void Resized() override;
  void ClientSizeChanged() override;
  void ResetScroll() override;

 private:
  TCustomDuvoZare* RootControl();
  void RegisterIn(std::unique_ptr<TRVEventHandlerList> TCustomDuvoZare::*List, const void* C,
                  TRVEventHandlerList::Event E);
  void UnregisterFrom(std::unique_ptr<TRVEventHandlerList> TCustomDuvoZare::*List, const void* C);
  void PaintNoStyleMessage(gdi::Canvas& Canvas);
  bool LoadUnicodeRTF(rtl::Stream& Stream, bool& Unicode);
  void SetBiDiModeHeld(TRVBiDiMode Value);

  TRVStyle* style_ = nullptr;
  TRVBiDiMode bidiMode_ = rvbdUnspecified;
  std::unique_ptr<TRVRTFReaderProperties> rtfReadProperties_;
  std::unique_ptr<TRVDocParameters> docParameters_;
  std::unique_ptr<TRVEventHandlerList> styleTemplatesChangeHandlers_, hScrollHandlers_, vScrollHandlers_,
      saveHandlers_, clearHandlers_, resizeHandlers_;
  bool destroying_ = false;
};

// The preview's document control: no border, facing pages, its own copy of
// the program's style sheet, styles added as the RTF needs them, the
// preview's native-format options.
class TDuvoZare : public TCustomDuvoZare {
 public:
  TDuvoZare() = default;
};
std::unique_ptr<TCustomDuvoZare> MakePreviewControl();

}  // namespace richtext
