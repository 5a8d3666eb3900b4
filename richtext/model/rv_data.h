// The rich-text data container: a document or sub-document as a flat list of
// items, with its checkpoint chain and state. It reaches its style sheet and
// every setting of its host through operations that walk up a chain of parent
// and root documents; the appending road, clearing and deleting, item text,
// item properties and checkpoints are here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "richtext/model/rv_item.h"
#include "richtext/model/rv_style.h"

namespace graphics {
class ImageList;
}

namespace richtext {

class TRVRTFReaderProperties;
class TRVEmbeddedControl;
class TRVDocParameters;

// Which sub-document of an item GetSubRVData gives.
enum TRVSubRVDataPos { rvdFirst, rvdLast, rvdChosenUp, rvdChosenDown, rvdNext, rvdPrev };

// How inserted documents treat their style templates.
enum TRVStyleTemplateInsertMode {
  rvstimUseTargetFormatting, rvstimUseSourceFormatting, rvstimIgnoreSourceStyleTemplates
};

// State members used by the container (bit numbers of State).
enum TRVState {
  rvstSkipFormatting = 0,
  rvstFormatting = 3,
  // A page is being formatted: the control paints nothing meanwhile.
  rvstFormattingPart = 5,
  rvstDoNotTab = 12,
  rvstDeselecting = 13,
  rvstUnAssigningChosen = 14,
  // Scrolling requests of the document are ignored.
  rvstNoScroll = 15,
  // The document changed without formatting: reformatting formats it all.
  rvstEditorUnformatted = 21,
  rvstNameSet = 22,
  rvstClearing = 8,
  rvstFirstParaAborted = 23,
  rvstLastParaAborted = 24,
  rvstSavingPage = 33,
  rvstPreserveSoftPageBreaks = 36,
  rvstNoStyleTemplateAdustment = 37,
  rvstNoSpecialCharacters = 40,
  rvstMakingSelection = 41,
  rvstLineSelection = 42,
  rvstDrawHover = 43,
  // Everything is selected (the whole document paints in the selection colours).
  rvstCompletelySelected = 44,
  rvstTouchMouseDown = 45,
};
using TRVStates = uint64_t;
constexpr TRVStates StateBit(TRVState s) { return uint64_t{1} << s; }

enum TRVFlag {
  rvflUseJumps, rvflIgnoreMouseLeave, rvflTrim, rvflShareContents, rvflUseExternalLeading, rvflMouseXYAlwaysCorrect,
  rvflAllowCustomDrawItems, rvflPrinting, rvflRootEditor, rvflRoot, rvflDBDuvoZareEdit, rvflCanUseCustomPPI,
  rvflCanProcessGetText, rvflProcessedWidthHeight
};
using TRVFlags = uint32_t;
constexpr TRVFlags FlagBit(TRVFlag f) { return 1u << f; }

// Options of the document control, one bit each in this order; the
// container asks its root.
using TRVOptions = uint64_t;
enum TRVOption {
  rvoAllowSelection_, rvoSingleClick_, rvoScrollToEnd_, rvoClientTextWidth_, rvoShowCheckpoints_,
  rvoShowPageBreaks_, rvoShowSpecialCharacters_, rvoShowHiddenText_, rvoTagsArePChars_, rvoAutoCopyText_,
  rvoAutoCopyUnicodeText_, rvoAutoCopyRVF_, rvoAutoCopyImage_, rvoAutoCopyRTF_, rvoFormatInvalidate_,
  rvoDblClickSelectsWord_, rvoRClickDeselects_, rvoDisallowDrag_, rvoShowItemHints_, rvoShowGridLines_,
  rvoFastFormatting_, rvoPercentEncodedURL_
};
constexpr TRVOptions OptionBit(TRVOption o) { return TRVOptions{1} << o; }
constexpr TRVOptions rvoAllowSelection = OptionBit(rvoAllowSelection_), rvoSingleClick = OptionBit(rvoSingleClick_),
                     rvoScrollToEnd = OptionBit(rvoScrollToEnd_),
                     // Lines wrap at the client width even when the content needs more.
                     rvoClientTextWidth = OptionBit(rvoClientTextWidth_),
                     // Checkpoints are marked where they stand.
                     rvoShowCheckpoints = OptionBit(rvoShowCheckpoints_),
                     rvoShowPageBreaks = OptionBit(rvoShowPageBreaks_),
                     rvoShowSpecialCharacters = OptionBit(rvoShowSpecialCharacters_),
                     rvoShowHiddenText = OptionBit(rvoShowHiddenText_), rvoTagsArePChars = OptionBit(rvoTagsArePChars_),
                     rvoAutoCopyText = OptionBit(rvoAutoCopyText_),
                     rvoAutoCopyUnicodeText = OptionBit(rvoAutoCopyUnicodeText_),
                     rvoAutoCopyRVF = OptionBit(rvoAutoCopyRVF_), rvoAutoCopyImage = OptionBit(rvoAutoCopyImage_),
                     rvoAutoCopyRTF = OptionBit(rvoAutoCopyRTF_),
                     // Formatting repaints the control.
                     rvoFormatInvalidate = OptionBit(rvoFormatInvalidate_),
                     rvoDblClickSelectsWord = OptionBit(rvoDblClickSelectsWord_),
                     rvoRClickDeselects = OptionBit(rvoRClickDeselects_), rvoDisallowDrag = OptionBit(rvoDisallowDrag_),
                     rvoShowItemHints = OptionBit(rvoShowItemHints_), rvoShowGridLines = OptionBit(rvoShowGridLines_),
                     // One measuring context per text style instead of one shared.
                     rvoFastFormatting = OptionBit(rvoFastFormatting_),
                     // Hyperlink targets read from files keep their %XX escapes.
                     rvoPercentEncodedURL = OptionBit(rvoPercentEncodedURL_);

enum TRVItemAction { rviaInserting, rviaInserted, rviaTextModifying, rviaDestroying, rviaMovingToUndoList };

enum TRVLongOperation {
  rvloRTFRead, rvloRTFWrite, rvloRVFRead, rvloRVFWrite, rvloHTMLRead, rvloHTMLWrite, rvloTextRead, rvloTextWrite,
  rvloConvertImport, rvloConvertExport, rvloXMLRead, rvloXMLWrite, rvloDocXRead, rvloDocXWrite, rvloOtherRead,
  rvloOtherWrite
};
enum TRVProgressStage { rvpstgStarting, rvpstgRunning, rvpstgEnding };

// The objects that hold a scaled display copy of a picture, oldest first;
// at most MaxCount of them keep theirs (0: none are made, negative: nothing
// is recorded). The cache borrows its entries.
class TRVThumbnailCache {
 public:
  int MaxCount = 20;
  // Each owner gives up its thumbnail through this when it leaves the cache.
  using FreeThumbnailFn = void (*)(void* Owner);
  void AddThumbnail(void* Owner, FreeThumbnailFn Free);
  void RemoveThumbnail(const void* Owner);
  int Count() const { return static_cast<int>(entries_.size()); }
  bool Contains(const void* Owner) const;

 private:
  struct Entry {
    void* owner;
    FreeThumbnailFn free;
  };
  std::vector<Entry> entries_;
};

// A document's layout settings in the engine's stream form.
class TRVLayoutInfo {
 public:
  bool Loaded = false;
  int32_t LeftMargin = 0, RightMargin = 0, TopMargin = 0, BottomMargin = 0, MinTextWidth = 0, MaxTextWidth = 0;
  TRVBiDiMode BiDiMode = rvbdUnspecified;
  int32_t LastParaAborted = 0, FirstParaAborted = 0;
  int32_t FirstMarkerListNo = -1, FirstMarkerLevel = 0;

  void SaveToStream(rtl::Stream& Stream, bool IncludeSize, bool OnlyPageInfo) const;
  // "Invalid RVF format" for a full layout shorter than its 25 bytes; a
  // short stream raises the stream's read error.
  void LoadFromStream(rtl::Stream& Stream, bool IncludeSize);
  // The same form as hexadecimal digits, two a byte.
  void LoadText(const std::string& s);
  void LoadBinary(const std::string& s);
  // One line of upper-case hexadecimal digits and CR LF.
  void SaveTextToStream(rtl::Stream& Stream, bool OnlyPageInfo) const;
};

class TCustomRVData {
 public:
  TCustomRVData();
  virtual ~TCustomRVData();
  TCustomRVData(const TCustomRVData&) = delete;
  TCustomRVData& operator=(const TCustomRVData&) = delete;

  int32_t FirstJumpNo = 0;
  TRVStates State = 0;
  int32_t FirstParaListNo = -1, FirstParaLevel = -1;
  int CPCount() const { return cpCount_; }
  TRVCPInfo* FirstCP() const { return firstCP_; }
  TRVCPInfo* LastCP() const { return lastCP_; }
  TRVCPInfo* NotAddedCP() const { return notAddedCP_.get(); }

  // --- the chain: a root document answers the root operations ---
  virtual TCustomRVData* GetParentData() { return nullptr; }
  virtual TCustomRVData* GetRootData() { return this; }
  virtual TCustomRVData* GetAbsoluteParentData() { return nullptr; }
  virtual TCustomRVData* GetAbsoluteRootData() { return this; }
  virtual int GetParentInfo(std::unique_ptr<TRVStoreSubRVData>& Location) {
    Location.reset();
    return -1;
  }
  // Answered by every concrete class (a bare base would ask itself forever).
  virtual TRVStyle* GetRVStyle() = 0;
  virtual TRVOptions GetOptions() = 0;
  virtual void SetOptions(TRVOptions Value) = 0;
  virtual TRVFlags GetFlags() = 0;
  virtual void SetFlags(TRVFlags Value) = 0;
  virtual TRVBiDiMode GetBiDiMode() = 0;
  virtual void ItemAction(TRVItemAction Action, TCustomRVItemInfo* Item, std::string& Text, TCustomRVData* RVData) = 0;
  virtual bool UsesSharedItems() { return false; }
  virtual bool AllowsPageBreaks() { return true; }
  virtual bool KeepTogether() { return false; }
  virtual bool UseVerticalFonts() { return false; }
  virtual int GetCurParaStyleNo() { return 0; }
  virtual TColor GetColor() { return clNone; }
  virtual TCustomRVData* GetRVData() { return this; }
  virtual TCustomRVData* GetSourceRVData() { return this; }
  // The absolute root's cache (a root document keeps one).
  virtual TRVThumbnailCache* GetThumbnailCache();
  // Progress of long operations, answered by the absolute root.
  virtual bool IsAssignedOnProgress() { return GetAbsoluteRootData() != this && GetAbsoluteRootData()->IsAssignedOnProgress(); }
  virtual void DoProgress(TRVLongOperation Operation, TRVProgressStage Stage, int PercentDone) {
    if (GetAbsoluteRootData() != this) GetAbsoluteRootData()->DoProgress(Operation, Stage, PercentDone);
  }
  // Progress reported only for more than 1000 steps and a host that wants it.
  bool SaveProgressInit(int& Progress, int Max, TRVLongOperation Operation);
  void SaveProgressRun(int& Progress, int Position, int Max, TRVLongOperation Operation);
  void SaveProgressDone(TRVLongOperation Operation) { DoProgress(Operation, rvpstgEnding, 0); }
  // The item range a save of the whole document covers; LastItemNo -1 when empty.
  void GetWholeDocumentBounds(int& FirstItemNo, int& FirstOffs, int& LastItemNo, int& LastOffs) const;
  // Tells every item it joins RVData (a whole document moved into another).
  void Inserting(TCustomRVData* RVData, bool Safe);
  // The host's beep; set by whoever owns the document.
  std::function<void()> OnBeep;

  // --- items ---
  TRVItemList& Items() { return *items_; }
  const TRVItemList& Items() const { return *items_; }
  int ItemCount() const { return items_->Count(); }
  int CountItems() const { return ItemCount(); }
  // Throws rtl::ListError for an index outside the list.
  TCustomRVItemInfo* GetItem(int ItemNo) const;
  int GetItemNo(const TCustomRVItemInfo* Item) const { return items_->IndexOfObject(Item); }
  // The actual style: the text style (with the paragraph default resolved)
  // for text, the kind's number otherwise.
  int GetActualStyle(const TCustomRVItemInfo& Item);
  int GetActualStyleEx(int StyleNo, int ParaNo);
  int GetItemStyle(int ItemNo) { return GetActualStyle(*GetItem(ItemNo)); }
  int GetItemPara(int ItemNo) const { return GetItem(ItemNo)->ParaNo; }
  // The paragraph style's direction, or the document's when it leaves it open.
  TRVBiDiMode GetParaBiDiMode(int ParaNo);
  TRVItemOptions GetItemOptions(int ItemNo) const { return GetItem(ItemNo)->ItemOptions; }
  bool IsParaStart(int ItemNo) const;
  bool IsFromNewLine(int ItemNo) const { return !GetItem(ItemNo)->SameAsPrev(); }
  int GetFirstParaItem(int ItemNo) const;
  int GetFirstParaSectionItem(int ItemNo) const;
  void ExpandToPara(int ItemNo1, int ItemNo2, int& FirstItemNo, int& LastItemNo) const;
  void ExpandToParaSection(int ItemNo1, int ItemNo2, int& FirstItemNo, int& LastItemNo) const;
  void AdjustInItemsRange(int& ItemNo) const;
  // Offsets inside an item: before the first character of text is 1, before
  // a non-text item 0; after text its length + 1, after a non-text item 1.
  int GetOffsBeforeItem(int ItemNo) const;
  int GetOffsAfterItem(int ItemNo) const;
  int ItemLength(int ItemNo) const;
  void SetParagraphStyleToAll(int ParaNo);
  int GetAbsoluteRootItemNo(int ItemNo);
  void Beep();
  // "Item index is out of bounds" for an index outside the list.
  void CheckItemIndex(int ItemNo) const;
  bool ItemHasPageBreakBefore(int ItemNo) const;
  void SetItemPageBreakBefore(int ItemNo, bool Value);
  void SetGrouped(int ItemNo, bool Grouped);

  // --- styles in use ---
  // For a non-text item its resolved associated text style (negative when
  // it has none), for text its actual style.
  int GetActualTextStyle(const TCustomRVItemInfo& Item);
  // The text style that follows the template of the paragraph it is used
  // in: StyleNo itself, or an equal style with that paragraph template,
  // added when the sheet has none. Only for documents using templates.
  int GetStyleFromStyleTemplate(int StyleNo, int ParaNo);
  // Stores a text style number that template mapping changed, so that the
  // mapping is done once per item.
  virtual void ModifyStyleNoByTemplate(TCustomRVItemInfo& Item, int NewStyleNo);
  // The absolute root's settings; no template is used unless it says so.
  virtual bool UseStyleTemplates() {
    return GetAbsoluteRootData() != this && GetAbsoluteRootData()->UseStyleTemplates();
  }
  virtual TRVStyleTemplateInsertMode StyleTemplateInsertMode() {
    return GetAbsoluteRootData() != this ? GetAbsoluteRootData()->StyleTemplateInsertMode() : rvstimUseTargetFormatting;
  }
  int GetFirstTextStyleNo(bool OnlyWithEmptyTags);
  int GetFirstParaStyleNo() const { return ItemCount() > 0 ? GetItem(0)->ParaNo : 0; }
  // The index of an equal style, appended (and AfterAddStyle told) when the
  // sheet has none.
  int GetOrAddTextStyle(const TFontInfo& TextStyle);
  int GetOrAddParaStyle(const TParaInfo& ParaStyle);
  // Told about every style an import or a lookup appends; the absolute root answers.
  virtual void AfterAddStyle(TCustomRVInfo& StyleInfo) {
    if (GetAbsoluteRootData() != this) GetAbsoluteRootData()->AfterAddStyle(StyleInfo);
  }
  // Removes the styles of the chosen kinds that no item of this document
  // uses (nor any used style through its base, next or default style) and
  // renumbers every reference. The sheet is changed for every document that
  // shares it: meant for a sheet's only document.
  void DeleteUnusedStyles(bool TextStyles, bool ParaStyles, bool ListStyles);
  virtual void MarkStylesInUse(TRVDeleteUnusedStylesData& Data);
  void DoMarkStylesInUse(TRVDeleteUnusedStylesData& Data);
  void DoUpdateStyles(TRVDeleteUnusedStylesData& Data);
  void DeleteMarkedStyles(TRVDeleteUnusedStylesData& Data);
  virtual void AfterDeleteStyles(TRVDeleteUnusedStylesData&) {}
  void ChangeParagraphStyles(const std::vector<int>* ParaMapList, const std::vector<int>* NewIndices,
                             std::vector<int>* OldIndices, int& Index);
  void ChangeTextStyles(const std::vector<int>* TextMapList, const std::vector<int>* NewIndices,
                        std::vector<int>* OldIndices, int& Index);
  void ConvertToDifferentUnits(TRVStyleUnits NewUnits, TRVStyle& RVStyle, bool ConvertItems);

  // --- RTF ---
  // The page settings of the host, made on request when AllowCreate; the
  // root answers (nullptr: none).
  virtual TRVDocParameters* GetDocParameters(bool AllowCreate) {
    return GetRootData() != this ? GetRootData()->GetDocParameters(AllowCreate) : nullptr;
  }
  // The RTF read settings of the host; the root answers (nullptr: none).
  virtual TRVRTFReaderProperties* GetRTFReadProperties() {
    return GetRootData() != this ? GetRootData()->GetRTFReadProperties() : nullptr;
  }
  // Appends the RTF file's content and joins the added items with the last
  // one before them. Returns the reader's code (rtf_ec_Assertion without
  // read settings); whatever was read before a failure stays.
  TRVRTFErrorCode LoadRTF(const std::string& FileName);
  TRVRTFErrorCode LoadRTFFromStream(rtl::Stream& Stream);
  // A hyperlink read from a file: pictures and bullets become their hot
  // kinds, and the target becomes the item's tag. Nothing is opened.
  virtual void ReadHyperlink(const std::u16string& Target, const std::u16string& Extras, int DocFormat, int& StyleNo,
                             std::u16string& ItemTag, std::string& ItemName);

  // --- joining items ---
  bool CanMergeItems(int ItemNo, TCustomRVItemInfo* Item1, TCustomRVItemInfo* Item2, bool IgnoreLineStart,
                     bool AllowNonText);
  void SimpleConcate(int ItemNo, TCustomRVItemInfo* Item1, TCustomRVItemInfo* Item2);
  // Joins every run of joinable neighbours in the range; each joined text
  // is built once, so a long run costs the length of its text.
  void MassSimpleConcate(int FirstItemNo, int LastItemNo);
  void MassSimpleConcateAll() { MassSimpleConcate(0, ItemCount() - 1); }
  void ConcateInSubDocuments(int ItemNo);

  // --- copying and moving documents ---
  void AppendFrom(TCustomRVData& Source);
  // Moves Victim's items and pending checkpoint here; Victim is left empty.
  void DrainFrom(TCustomRVData* Victim);

  // --- item list sharing ---
  // Only for a document that shares items: clears it and shows Source's list.
  void ShareItemsFrom(TCustomRVData& Source);
  void AssignItemsFrom(TCustomRVData& Source);

  // --- appending ---
  void PrepareItemForAppend(TCustomRVItemInfo& Item);
  // The document takes the item.
  void AddItemR(std::string Text, std::unique_ptr<TCustomRVItemInfo> Item, bool AdjustPara = true);
  void AddItemAsIsR(std::string Text, std::unique_ptr<TCustomRVItemInfo> Item);
  void AddItem(const std::u16string& Text, std::unique_ptr<TCustomRVItemInfo> Item);
  void AddNLRTag(std::string s, int StyleNo, int ParaNo, const std::u16string& Tag);
  void AddNLR(std::string s, int StyleNo, int ParaNo) { AddNLRTag(std::move(s), StyleNo, ParaNo, {}); }
  void AddNLWTagRaw(std::string s, int StyleNo, int ParaNo, const std::u16string& Tag);
  void AddNLWTag(const std::u16string& s, int StyleNo, int ParaNo, const std::u16string& Tag);
  void AddNLTag(const std::u16string& s, int StyleNo, int ParaNo, const std::u16string& Tag) {
    AddNLWTag(s, StyleNo, ParaNo, Tag);
  }
  void AddNL(const std::u16string& s, int StyleNo, int ParaNo) { AddNLWTag(s, StyleNo, ParaNo, {}); }
  void AddNLATag(std::string s, int StyleNo, int ParaNo, const std::u16string& Tag);
  void AddRawTextItem(std::string s, int StyleNo, int ParaNo, const std::u16string& Tag);
  void AddAnsiTextItem(std::string s, int StyleNo, int ParaNo, const std::u16string& Tag);
  void AddTab(int TextStyleNo, int ParaNo);
  void AddBreakExTag(uint8_t Width, TRVBreakStyle Style, TColor Color, const std::u16string& Tag);
  void AddBreakEx(uint8_t Width, TRVBreakStyle Style, TColor Color) { AddBreakExTag(Width, Style, Color, {}); }
  void AddBreakTag(const std::u16string& Tag) { AddBreakExTag(1, rvbsLine, clNone, Tag); }
  // Rectangle items; the name is the item's text. ParaNo -1 continues the paragraph.
  void AddPictureExTag(const std::string& Name, std::unique_ptr<graphics::Graphic> gr, int ParaNo, TRVVAlign VAlign,
                       const std::u16string& Tag);
  void AddPictureEx(const std::string& Name, std::unique_ptr<graphics::Graphic> gr, int ParaNo, TRVVAlign VAlign) {
    AddPictureExTag(Name, std::move(gr), ParaNo, VAlign, {});
  }
  void AddHotPictureTag(const std::string& Name, std::unique_ptr<graphics::Graphic> gr, int ParaNo,
                        TRVVAlign VAlign, const std::u16string& Tag);
  void AddBulletExTag(const std::string& Name, int ImageIndex, const graphics::ImageList* ImageList, int ParaNo,
                      const std::u16string& Tag);
  void AddHotspotExTag(const std::string& Name, int ImageIndex, int HotImageIndex,
                       const graphics::ImageList* ImageList, int ParaNo, const std::u16string& Tag);
  void AddControlExTag(const std::string& Name, std::unique_ptr<TRVEmbeddedControl> ctrl, int ParaNo,
                       TRVVAlign VAlign, const std::u16string& Tag);
  void AddBreak() { AddBreakTag({}); }
  void SetAddParagraphMode(bool AllowNewPara) { allowNewPara_ = AllowNewPara; }
  // Tabs become SpacesInTab spaces of the style's kind (8 ANSI spaces
  // without a sheet).
  std::string ReplaceTabs(const std::string& s, int StyleNo, bool Unicode);
  // Registers the checkpoint an inserted item brought (linked in document order).
  void RegisterItemCheckpoint(int ItemNo);

  // --- removing ---
  virtual void Clear();
  virtual void DeleteItems(int FirstItemNo, int Count);
  void DeleteSection(const std::u16string& CpName);
  // Frees the item at the index; the list entry stays.
  void FreeItem(int ItemNo, bool Clearing);
  virtual void DisposeItem(TCustomRVItemInfo* Item, bool Clearing);

  // --- item text ---
  const std::string& GetItemTextR(int ItemNo) const { return GetItem(ItemNo)->ItemText; }
  // "Can't perform Unicode operation" for an odd length on a Unicode item.
  void SetItemTextR(int ItemNo, std::string s);
  std::u16string GetItemTextW(int ItemNo);
  std::u16string GetItemText(int ItemNo) { return GetItemTextW(ItemNo); }
  std::u16string GetItemTextExW(int ItemNo, const std::string& SourceStr);
  std::string GetItemTextA(int ItemNo);
  std::string GetItemTextExA(int ItemNo, uint32_t CodePage);
  void SetItemTextW(int ItemNo, const std::u16string& s) { SetItemTextR(ItemNo, GetTextInItemFormatW(ItemNo, s)); }
  void SetItemText(int ItemNo, const std::u16string& s) { SetItemTextW(ItemNo, s); }
  void SetItemTextA(int ItemNo, const std::string& s) { SetItemTextR(ItemNo, GetTextInItemFormatA(ItemNo, s)); }
  std::string GetTextInItemFormatW(int ItemNo, const std::u16string& s);
  std::string GetTextInItemFormatA(int ItemNo, const std::string& s);
  void GetTextInfo(int ItemNo, std::u16string& AText, std::u16string& ATag);
  // The code page of an item's text: that of its actual text style's charset.
  uint32_t GetItemCodePage(int ItemNo);
  uint32_t GetStyleCodePage(int StyleNo);
  bool IsSymbolCharset(int ItemNo);

  // --- item properties ---
  const std::u16string& GetItemTag(int ItemNo) const { return GetItem(ItemNo)->Tag; }
  void SetItemTag(int ItemNo, const std::u16string& ATag);
  bool GetItemExtraIntProperty(int ItemNo, TRVExtraItemProperty Prop, int& Value) const;
  bool SetItemExtraIntProperty(int ItemNo, TRVExtraItemProperty Prop, int Value) {
    return SetItemExtraIntPropertyEx(ItemNo, Prop, Value);
  }
  bool GetItemExtraIntPropertyEx(int ItemNo, int Prop, int& Value) const;
  bool SetItemExtraIntPropertyEx(int ItemNo, int Prop, int Value);
  bool GetItemExtraStrProperty(int ItemNo, TRVExtraItemStrProperty Prop, std::u16string& Value) const;
  bool SetItemExtraStrProperty(int ItemNo, TRVExtraItemStrProperty Prop, const std::u16string& Value);
  bool GetItemExtraStrPropertyEx(int ItemNo, int Prop, std::u16string& Value) const;
  bool SetItemExtraStrPropertyEx(int ItemNo, int Prop, const std::u16string& Value);
  void GetBreakInfo(int ItemNo, int& AWidth, TRVBreakStyle& AStyle, TColor& AColor, std::u16string& ATag) const;
  void SetBreakInfo(int ItemNo, int AWidth, TRVBreakStyle AStyle, TColor AColor, const std::u16string& ATag);

  // --- checkpoints ---
  int AddNamedCheckpointExTag(const std::u16string& CpName, bool RaiseEvent, const std::u16string& Tag);
  void SetCheckpointInfo(int ItemNo, const std::u16string& ATag, const std::u16string& AName, bool ARaiseEvent);
  void CreateItemCheckpoint(int ItemNo, const std::u16string& ATag, const std::u16string& AName, bool ARaiseEvent);
  bool RemoveCheckpoint(int ItemNo);
  TRVCPInfo* GetItemCheckpoint(int ItemNo) const { return GetItem(ItemNo)->Checkpoint; }
  TRVCPInfo* FindCheckpointByName(const std::u16string& Name) const;
  TRVCPInfo* FindCheckpointByTag(const std::u16string& Tag) const;
  TRVCPInfo* GetCheckpointByNo(int No) const;
  TRVCPInfo* GetFirstCheckpoint() const { return firstCP_ ? firstCP_ : notAddedCP_.get(); }
  TRVCPInfo* GetLastCheckpoint() const { return notAddedCP_ ? notAddedCP_.get() : lastCP_; }
  TRVCPInfo* GetNextCheckpoint(const TRVCPInfo* CheckpointData) const;
  TRVCPInfo* GetPrevCheckpoint(const TRVCPInfo* CheckpointData) const;
  int GetCheckpointItemNo(const TRVCPInfo* CheckpointData) const;
  int GetCheckpointNo(const TRVCPInfo* CheckpointData) const;
  void GetCheckpointInfo(const TRVCPInfo* CheckpointData, std::u16string& Tag, std::u16string& Name,
                         bool& RaiseEvent) const;

 protected:
  // Links the pending checkpoint (when there is one) after PrevCP and gives
  // it to the item.
  void SetCP(TCustomRVItemInfo& Item, TRVCPInfo* PrevCP);
  void UpdateCPPos(TRVCPInfo* cp, int ItemNo);
  void UpdateCheckpointItemNumbers();
  void UnlinkCheckpoint(TRVCPInfo* cp, bool DecCount);
  void FreeCheckpoint(TRVCPInfo*& cp, bool AdjustLinks, bool DecCPCount);

 private:
  const TFontInfo* ActualTextStyle(int StyleNo, int ParaNo);
  void CheckItemClass(int ItemNo, bool Ok) const;

  std::unique_ptr<TRVThumbnailCache> thumbnails_;
  std::unique_ptr<TRVItemList> ownItems_;
  TRVItemList* items_;
  bool allowNewPara_ = true;
  TRVCPInfo* firstCP_ = nullptr;
  TRVCPInfo* lastCP_ = nullptr;
  std::unique_ptr<TRVCPInfo> notAddedCP_;
  int cpCount_ = 0;
};

}  // namespace richtext
