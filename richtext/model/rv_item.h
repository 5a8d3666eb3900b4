// Document items: the objects a rich-text document is a flat list of. An
// item's kind is its StyleNo: 0 and above is text in that text style, a
// negative number a non-text kind. Formatting, painting and printing reach
// items only through the virtual operations declared here. Also the item
// list, checkpoints, the class registry and the small records that pass
// between items, their documents and pagination.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/graphic.h"
#include "platform/rtl/block_pool.h"
#include "platform/rtl/streams.h"
#include "richtext/model/engine_error.h"
#include "richtext/model/rv_style.h"

namespace gdi {
class Canvas;
}

namespace richtext {

class TCustomRVData;
class TRVDrawLineInfo;
class TCustomRVItemInfo;

// Formats a document is loaded from (BeforeLoading, AfterLoading, ReadHyperlink).
enum TRVLoadFormat { rvlfRVF, rvlfRTF, rvlfHTML, rvlfURL, rvlfOther, rvlfDocX, rvlfText };

// Item kinds.
constexpr int rvsnParaDefault = 2147483647;
constexpr int rvsnBreak = -1, rvsnPicture = -3, rvsnHotspot = -4, rvsnControl = -5, rvsnBullet = -6,
              rvsnHotPicture = -10, rvsnListMarker = -11, rvsnTab = -12, rvsnTable = -60, rvsnLabel = -200,
              rvsnSequence = -202, rvsnFootnote = -203, rvsnEndnote = -204, rvsnNoteReference = -205,
              rvsnSidenote = -206, rvsnTextBox = -207, rvsnPageNumber = -208, rvsnPageCount = -209;

// Item option bits.
enum TRVItemOption : uint8_t {
  rvioSameAsPrev, rvioPageBreakBefore, rvioBR, rvioUnicode, rvioClearLeft, rvioClearRight, rvioGroupWithNext
};
using TRVItemOptions = uint8_t;
constexpr TRVItemOptions ItemOpt(TRVItemOption o) { return static_cast<TRVItemOptions>(1u << o); }

enum TRVItemBoolProperty {
  rvbpIgnorePara, rvbpFullWidth, rvbpValid, rvbpRequiresRVFLines, rvbpDrawingChangesFont, rvbpCanSaveUnicode,
  rvbpAlwaysInText, rvbpImmediateControlOwner, rvbpResizable, rvbpResizeHandlesOutside, rvbpHasSubRVData,
  rvbpClickSelect, rvbpNoHTML_P, rvbpSwitchToAssStyleNo, rvbpFloating, rvbpKeepWithPrior, rvbpDocXInRun,
  rvbpDocXOnlyBeforeAfter, rvbpPlaceholder, rvbpIsNote, rvbpIsPrintField
};
enum TRVItemBoolPropertyEx {
  rvbpDisplayActiveState, rvbpPrintToBMP, rvbpPrintToBMPIfNoMetafiles, rvbpJump, rvbpAllowsFocus, rvbpHotColdJump,
  rvbpXORFocus, rvbpActualPrintSize, rvbpHasPrintingWidth
};

enum TRVExtraItemProperty {
  rvepUnknown, rvepVShift, rvepVShiftAbs, rvepImageWidth, rvepImageHeight, rvepTransparent, rvepTransparentMode,
  rvepTransparentColor, rvepMinHeightOnPage, rvepSpacing, rvepResizable, rvepDeleteProtect, rvepNoHTMLImageSize,
  rvepAnimationInterval, rvepVisible, rvepHidden, rvepShared, rvepBorderWidth, rvepColor, rvepBorderColor,
  rvepOuterHSpacing, rvepOuterVSpacing, rvepVAlign
};
enum TRVExtraItemStrProperty { rvespUnknown, rvespHint, rvespAlt, rvespImageFileName, rvespTag };
enum TRVReformatType { rvrfNone, rvrfNormal, rvrfFull, rvrfSRVRepaint, rvrfSRVReformat };
// The names the engine's own format writes extra properties under.
const char* ExtraItemPropertyName(TRVExtraItemProperty Prop);
const char* ExtraItemStrPropertyName(TRVExtraItemStrProperty Prop);

// Item draw states (bits).
enum TRVItemDrawState : uint8_t {
  rvidsSelected = 1, rvidsCurrent = 2, rvidsHover = 4, rvidsPrinting = 8, rvidsPreview = 16,
  rvidsPreviewCorrection = 32, rvidsControlFocused = 64, rvidsCanUseCustomPPI = 128
};
using TRVItemDrawStates = uint8_t;

// A named, linkable position at an item; the document links its checkpoints
// in document order.
class TRVCPInfo {
 public:
  std::u16string Name;
  TRVCPInfo* Next = nullptr;
  TRVCPInfo* Prev = nullptr;
  bool RaiseEvent = false;
  bool Persistent = false;
  TCustomRVItemInfo* ItemInfo = nullptr;
  int ItemNo = -1;
  std::u16string Tag;

  // Name, event flag, tag and persistence; not the links or the item.
  void Assign(const TRVCPInfo& Source);
  // A document may hold hundreds of thousands.
  static void* operator new(std::size_t size) { return rtl::PoolNew(size); }
  static void operator delete(void* p, std::size_t size) noexcept { rtl::PoolDelete(p, size); }
  std::unique_ptr<TRVCPInfo> CreateCopy() const;
};

// One page part of a draw item split over pages.
class TRVMultiDrawItemPart {
 public:
  explicit TRVMultiDrawItemPart(TRVDrawLineInfo* AOwner) : owner_(AOwner) {}
  virtual ~TRVMultiDrawItemPart() = default;
  TRVDrawLineInfo* Owner() const { return owner_; }
  int32_t Height = 0;  // device pixels
  virtual int GetSoftPageBreakInfo() { return -1; }
  virtual bool IsComplexSoftPageBreak(TRVDrawLineInfo*) { return false; }
  virtual void AssignSoftPageBreaksToItem(TRVDrawLineInfo*, TCustomRVItemInfo*) {}
  virtual int GetImageHeight() { return 0; }

 private:
  TRVDrawLineInfo* owner_;
};

// A saved position among an item's sub-documents.
class TRVStoreSubRVData {
 public:
  virtual ~TRVStoreSubRVData() = default;
  virtual std::unique_ptr<TRVStoreSubRVData> Duplicate() const { return nullptr; }
  virtual int Compare(const TRVStoreSubRVData&) const { return 0; }
};

// Which part of an item PaintFullWidth paints (descendants say).
class TRVPaintItemPart {
 public:
  virtual ~TRVPaintItemPart() = default;
};

// Which styles a document uses, and, after ConvertToShifts, how far each kept
// style's number moves down.
class TRVDeleteUnusedStylesData {
 public:
  TRVDeleteUnusedStylesData(bool TextStyles, bool ParaStyles, bool ListStyles)
      : FTextStyles(TextStyles), FParaStyles(ParaStyles), FListStyles(ListStyles) {}
  bool FTextStyles, FParaStyles, FListStyles;
  std::vector<int> UsedTextStyles, UsedParaStyles, UsedListStyles;
  // One entry a style: 1 for the styles of kinds that are not cleaned, the
  // sheet's standard styles and its default Unicode style, else 0.
  void Init(TRVStyle& RVStyle);
  // Entries of kept styles become 1 + the number of deleted styles before them.
  void ConvertToShifts();
};

// A text most items leave empty (an item's hint): one pointer in the item,
// the text on the heap only when there is one. Reads as a const
// std::u16string.
class TRVSparseText {
 public:
  TRVSparseText() = default;
  TRVSparseText(const TRVSparseText& Other) { *this = Other; }
  TRVSparseText& operator=(const TRVSparseText& Other) {
    if (this != &Other) *this = Other.str();
    return *this;
  }
  TRVSparseText& operator=(std::u16string Value) {
    if (Value.empty()) text_.reset();
    else if (text_) *text_ = std::move(Value);
    else text_ = std::make_unique<std::u16string>(std::move(Value));
    return *this;
  }
  const std::u16string& str() const;
  operator const std::u16string&() const { return str(); }
  bool empty() const { return !text_; }
  size_t size() const { return text_ ? text_->size() : 0; }
  friend bool operator==(const TRVSparseText& a, const TRVSparseText& b) { return a.str() == b.str(); }
  friend bool operator==(const TRVSparseText& a, const std::u16string& b) { return a.str() == b; }
  friend bool operator==(const TRVSparseText& a, const char16_t* b) { return a.str() == b; }

 private:
  std::unique_ptr<std::u16string> text_;  // never an empty string
};

// --- items ---------------------------------------------------------------------------

class TCustomRVItemInfo {
 public:
  explicit TCustomRVItemInfo(TCustomRVData* RVData = nullptr);
  virtual ~TCustomRVItemInfo();
  TCustomRVItemInfo(const TCustomRVItemInfo&) = delete;
  TCustomRVItemInfo& operator=(const TCustomRVItemInfo&) = delete;
  // A document is a list of up to millions of items: each comes from the
  // block pool (the virtual destructor gives delete the item's own size).
  static void* operator new(std::size_t size) { return rtl::PoolNew(size); }
  static void operator delete(void* p, std::size_t size) noexcept { rtl::PoolDelete(p, size); }

  // Ordered so that the record packs into 112 bytes: a document holds one a
  // run of text, and large ones hold millions.
  std::string ItemText;  // raw: one byte a character, or UTF-16 pairs with rvioUnicode
  int32_t StyleNo = 0;
  int32_t ParaNo = 0;
  int32_t JumpID = 0;
  int32_t DrawItemNo = -1;
  TRVCPInfo* Checkpoint = nullptr;  // created, linked and freed by the document
  std::u16string Tag;
  TRVSparseText Hint;
  TRVItemOptions ItemOptions = 0;
  uint8_t ItemState = 0;

  // Option properties with their setter rules.
  bool SameAsPrev() const { return ItemOptions & ItemOpt(rvioSameAsPrev); }
  void SetSameAsPrev(bool Value);
  bool PageBreakBefore() const { return ItemOptions & ItemOpt(rvioPageBreakBefore); }
  void SetPageBreakBefore(bool Value);
  bool BR() const { return ItemOptions & ItemOpt(rvioBR); }
  void SetBR(bool Value);
  bool ClearLeft() const { return ItemOptions & ItemOpt(rvioClearLeft); }
  void SetClearLeft(bool Value);
  bool ClearRight() const { return ItemOptions & ItemOpt(rvioClearRight); }
  void SetClearRight(bool Value);
  bool TestPageBreakBeforeOption() const { return PageBreakBefore(); }
  bool CanBeBorderStart() const { return !(ItemOptions & (ItemOpt(rvioSameAsPrev) | ItemOpt(rvioBR))); }
  bool ParaStart(bool CountBR) const;
  void AssignParaProperties(const TCustomRVItemInfo& Source);

  // The text style of a non-text item that has one (tabs), else -1.
  virtual int AssociatedTextStyleNo() const { return -1; }
  virtual void SetAssociatedTextStyleNo(int) {}
  // A new object of this item's class (what the virtual constructor gives).
  virtual std::unique_ptr<TCustomRVItemInfo> NewInstance(TCustomRVData* RVData) const = 0;
  virtual int GetMinWidth(const TRVScreenAndDevice* sad, gdi::Canvas* Canvas, TCustomRVData* RVData);
  // The item's plain-text form; text items are written by the document.
  virtual std::string AsText(int LineWidth, TCustomRVData* RVData, const std::string& Text, bool TextOnly,
                             bool Unicode, uint32_t CodePage);
  virtual bool GetBoolValue(TRVItemBoolProperty Prop) const;
  virtual bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const;
  virtual void PaintFullWidth(int Left, int Right, int Top, gdi::Canvas& Canvas, TRVItemDrawStates State,
                              TRVStyle& Style, const gdi::Rect& ClipRect, TCustomRVData* RVData,
                              TRVDrawLineInfo& dli, int ExtraX, int ExtraY, const TRVPaintItemPart* PaintPart,
                              bool ForMetafile);
  virtual void Paint(int X, int Y, gdi::Canvas& Canvas, TRVItemDrawStates State, TRVDrawLineInfo& dli,
                     TCustomRVData* RVData, bool ForMetafile);
  virtual bool PrintToBitmap(graphics::Bitmap& Bkgnd, bool Preview, TCustomRVData* RVData, int DItemNo, int Part,
                             TRVColorMode ColorMode);
  virtual void Print(gdi::Canvas& Canvas, int X, int Y, int x2, bool Preview, bool Correction,
                     const TRVScreenAndDevice& sad, int Part, TRVColorMode ColorMode, TCustomRVData* RVData,
                     TRVDrawLineInfo& dli, int PageNo, bool ForMetafile);
  // The draw item a paginated document lays the item out in; nullptr: the
  // standard one.
  virtual std::unique_ptr<TRVDrawLineInfo> CreatePrintingDrawItem(TCustomRVData* RVData,
                                                                  const TRVScreenAndDevice& sad);
  virtual int GetImageWidth(TRVStyle* RVStyle) const;
  virtual int GetImageHeight(TRVStyle* RVStyle) const;
  virtual int GetImageWidthEx(TRVStyle* RVStyle, const TRVScreenAndDevice* sad) const;
  virtual int GetImageHeightEx(TRVStyle* RVStyle, const TRVScreenAndDevice* sad) const;
  virtual int GetBorderWidth() const { return 0; }
  virtual int GetBorderHeight() const { return 0; }
  virtual bool PartiallySelected() const { return false; }
  virtual void Inserting(TCustomRVData* RVData, std::string& Text, bool Safe);
  virtual void Inserted(TCustomRVData* RVData, int ItemNo);
  virtual void Hiding() {}
  virtual void Unhiding(TCustomRVData*) {}
  virtual int16_t GetHypertextCursor(const TRVStyle& RVStyle) const { return RVStyle.JumpCursor; }
  // Sizes the draw item for a document width; HShift and Desc come back.
  virtual void OnDocWidthChange(int DocWidth, TRVDrawLineInfo& dli, bool Printing, gdi::Canvas& Canvas,
                                TCustomRVData* RVData, const TRVScreenAndDevice* sad, int& HShift, int& Desc,
                                bool NoCaching, bool Reformatting, bool UseFormatCanvas);
  virtual int GetSoftPageBreakDY(int Data) const { return Data; }
  virtual TColor GetSubDocColor() const { return clNone; }
  virtual void SaveFormattingToStream(rtl::Stream&) {}
  virtual void LoadFormattingFromStream(rtl::Stream&) {}
  // The draw item a document printed with custom draw items gives the
  // item; nullptr: the paragraph's standard one.
  virtual std::unique_ptr<TRVDrawLineInfo> CreatePrintingDrawItem(TCustomRVData* RVData, const TParaInfo& ParaStyle,
                                                                  const TRVScreenAndDevice& sad);
  virtual int GetFinalPrintingWidth(gdi::Canvas& Canvas, TRVDrawLineInfo& dli, TCustomRVData* RVData, int PageNo,
                                    int PageCount);
  virtual void DrawBackgroundForPrinting(gdi::Canvas&, const gdi::Rect& /*Rect*/, const gdi::Rect& /*FullRect*/,
                                         TRVColorMode, int /*ItemBackgroundLayer*/, TRVGraphicInterface&,
                                         bool /*AllowBitmaps*/) {}
  virtual void AdjustSubitemsDIWidth(int /*PageNo*/, int /*PageCount*/, int /*Part*/, TRVDrawLineInfo*) {}
  // The sub-document at a point (items that hold sub-documents answer).
  virtual TCustomRVData* GetSubRVDataAt(int /*X*/, int /*Y*/, bool /*ReturnClosest*/) { return nullptr; }
  virtual const graphics::Graphic* AsImage() const { return nullptr; }
  // The sub-document at a position (items that hold sub-documents answer).
  virtual TCustomRVData* GetSubRVData(std::unique_ptr<TRVStoreSubRVData>& /*StoreState*/, int /*Position*/) {
    return nullptr;
  }
  virtual void BeforeLoading(int /*FileFormat*/) {}
  virtual void AfterLoading(int /*FileFormat*/) {}
  virtual void StartExport() {}
  virtual void EndExport() {}
  virtual void ChooseSubRVData(const TRVStoreSubRVData*) {}
  virtual void CleanUpChosen() {}
  virtual void ResetSubCoords() {}
  virtual void UpdateAnimator(TCustomRVData*) {}
  virtual void RemoveLinkToAnimator() {}
  virtual void ClearSoftPageBreaks() {}
  virtual void BuildJumps(int& /*StartJumpNo*/) {}
  virtual void Focusing() {}
  virtual void ClearFocus() {}
  virtual bool SetExtraCustomProperty(const std::string& /*PropName*/, const std::u16string& /*Value*/) {
    return false;
  }
  // Extra-property lines of the engine's own format: the hint, when there is one.
  virtual int CountRVFExtraProps() const { return Hint.empty() ? 0 : 1; }
  virtual void WriteRVFExtraProps(rtl::Stream& Stream) const;

  // Copies ParaNo, options and hint; StyleNo only from an item of the very
  // same class.
  virtual void Assign(const TCustomRVItemInfo& Source);
  virtual void Execute(TCustomRVData*) {}
  virtual void MarkStylesInUse(TRVDeleteUnusedStylesData& Data);
  virtual void UpdateStyles(TRVDeleteUnusedStylesData& Data);
  virtual bool SetExtraIntProperty(TRVExtraItemProperty, int) { return false; }
  virtual bool GetExtraIntProperty(TRVExtraItemProperty, int&) const { return false; }
  virtual bool SetExtraIntPropertyEx(int Prop, int Value);
  virtual bool GetExtraIntPropertyEx(int Prop, int& Value) const;
  virtual bool SetExtraStrProperty(TRVExtraItemStrProperty Prop, const std::u16string& Value);
  virtual bool GetExtraStrProperty(TRVExtraItemStrProperty Prop, std::u16string& Value) const;
  virtual bool SetExtraStrPropertyEx(int Prop, const std::u16string& Value);
  virtual bool GetExtraStrPropertyEx(int Prop, std::u16string& Value) const;
  virtual TRVReformatType GetExtraIntPropertyReformat(int) const { return rvrfNormal; }
  virtual TRVReformatType GetExtraStrPropertyReformat(int) const { return rvrfNone; }
  virtual void ConvertToDifferentUnits(TRVStyleUnits, TRVStyle&, bool) {}
  // Restyling through mapping lists: ParaMapList (when given) maps the old
  // number, else NewIndices[Index] is taken; OldIndices (when given)
  // collects the old numbers. Index advances for changed items only.
  virtual void ChangeParagraphStyles(const std::vector<int>* ParaMapList, const std::vector<int>* NewIndices,
                                     std::vector<int>* OldIndices, int& Index);
  virtual void ChangeTextStyles(const std::vector<int>* TextMapList, const std::vector<int>* NewIndices,
                                std::vector<int>* OldIndices, int& Index);

  // The text style the item is drawn in: its own (or associated) number,
  // with the paragraph default resolved through the sheet.
  int GetActualTextStyleNo(const TRVStyle* RVStyle) const;
  // A copy of the item's class with its properties, tag and (when asked) a
  // copy of its checkpoint (not linked).
  std::unique_ptr<TCustomRVItemInfo> CreateDuplicate(TCustomRVData* RVData, bool CopyCheckpoint,
                                                     std::unique_ptr<TRVCPInfo>* CheckpointCopy) const;
};

// A run of text in text style StyleNo.
class TRVTextItemInfo : public TCustomRVItemInfo {
 public:
  using TCustomRVItemInfo::TCustomRVItemInfo;
  std::unique_ptr<TCustomRVItemInfo> NewInstance(TCustomRVData* RVData) const override {
    return std::make_unique<TRVTextItemInfo>(RVData);
  }
  bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const override;
  void MarkStylesInUse(TRVDeleteUnusedStylesData& Data) override;
  void UpdateStyles(TRVDeleteUnusedStylesData& Data) override;
};

class TRVNonTextItemInfo : public TCustomRVItemInfo {
 public:
  using TCustomRVItemInfo::TCustomRVItemInfo;
  bool DeleteProtect = false;
  bool Hidden = false;
  virtual int GetLeftOverhang() const { return 0; }
  virtual int GetHeight(TRVStyle*) const { return 0; }
  virtual int GetWidth(TRVStyle*) const { return 0; }
  virtual int GetHeightEx(TRVStyle* RVStyle, const TRVScreenAndDevice* sad) const;
  virtual int GetWidthEx(TRVStyle* RVStyle, const TRVScreenAndDevice* sad) const;
  virtual bool HasThumbnail() const { return false; }
  virtual void FreeThumbnail() {}
  void Assign(const TCustomRVItemInfo& Source) override;
  bool SetExtraIntProperty(TRVExtraItemProperty Prop, int Value) override;
  bool GetExtraIntProperty(TRVExtraItemProperty Prop, int& Value) const override;
};

// Items that take a whole line (breaks; tables).
class TRVFullLineItemInfo : public TRVNonTextItemInfo {
 public:
  using TRVNonTextItemInfo::TRVNonTextItemInfo;
  bool GetBoolValue(TRVItemBoolProperty Prop) const override;
};

class TRVSimpleRectItemInfo : public TRVNonTextItemInfo {
 public:
  using TRVNonTextItemInfo::TRVNonTextItemInfo;
};

// A tab: its width comes from line formatting; it draws in its text style.
class TRVTabItemInfo : public TRVSimpleRectItemInfo {
 public:
  explicit TRVTabItemInfo(TCustomRVData* RVData = nullptr);
  int TextStyleNo = 0;
  std::u16string Leader;
  int AssociatedTextStyleNo() const override { return TextStyleNo; }
  void SetAssociatedTextStyleNo(int Value) override { TextStyleNo = Value; }
  std::unique_ptr<TCustomRVItemInfo> NewInstance(TCustomRVData* RVData) const override {
    return std::make_unique<TRVTabItemInfo>(RVData);
  }
  void Assign(const TCustomRVItemInfo& Source) override;
  bool GetBoolValue(TRVItemBoolProperty Prop) const override;
  bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const override;
  std::string AsText(int LineWidth, TCustomRVData* RVData, const std::string& Text, bool TextOnly, bool Unicode,
                     uint32_t CodePage) override;
  void MarkStylesInUse(TRVDeleteUnusedStylesData& Data) override;
  void UpdateStyles(TRVDeleteUnusedStylesData& Data) override;
  void OnDocWidthChange(int DocWidth, TRVDrawLineInfo& dli, bool Printing, gdi::Canvas& Canvas,
                        TCustomRVData* RVData, const TRVScreenAndDevice* sad, int& HShift, int& Desc, bool NoCaching,
                        bool Reformatting, bool UseFormatCanvas) override;
  void Paint(int X, int Y, gdi::Canvas& Canvas, TRVItemDrawStates State, TRVDrawLineInfo& dli, TCustomRVData* RVData,
             bool ForMetafile) override;
  void Print(gdi::Canvas& Canvas, int X, int Y, int x2, bool Preview, bool Correction, const TRVScreenAndDevice& sad,
             int Part, TRVColorMode ColorMode, TCustomRVData* RVData, TRVDrawLineInfo& dli, int PageNo,
             bool ForMetafile) override;
  // The tab's look: colours and font of its style, underline and overline,
  // leader copies and, when special characters show, an arrow.
  void DrawTab(gdi::Canvas& Canvas, int X, int Y, const TRVDrawLineInfo& dli, TCustomRVData* RVData,
               TRVTextDrawStates DrawState, bool CanUseCustomPPI, bool RTL, bool SpecialChars, bool Printing,
               bool ForMetafile, TRVColorMode ColorMode);
};

// How a rectangle item sits on its line; rvvaLeft and rvvaRight float it.
enum TRVVAlign : uint8_t { rvvaBaseline, rvvaMiddle, rvvaAbsTop, rvvaAbsBottom, rvvaAbsMiddle, rvvaLeft, rvvaRight };

enum TRVBreakStyle : uint8_t { rvbsLine, rvbsRectangle, rvbs3d, rvbsDotted, rvbsDashed };

// A horizontal line across the document.
class TRVBreakItemInfo : public TRVFullLineItemInfo {
 public:
  explicit TRVBreakItemInfo(TCustomRVData* RVData = nullptr);
  TRVBreakItemInfo(TCustomRVData* RVData, uint8_t ALineWidth, TRVBreakStyle AStyle, TColor AColor);
  int32_t LineWidth = 1;  // style units
  TRVBreakStyle Style = rvbsLine;
  TColor Color = clNone;  // clNone: the colour of text style 0
  std::unique_ptr<TCustomRVItemInfo> NewInstance(TCustomRVData* RVData) const override {
    return std::make_unique<TRVBreakItemInfo>(RVData);
  }
  void Assign(const TCustomRVItemInfo& Source) override;
  bool GetBoolValue(TRVItemBoolProperty Prop) const override;
  bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const override;
  std::string AsText(int LineWidth, TCustomRVData* RVData, const std::string& Text, bool TextOnly, bool Unicode,
                     uint32_t CodePage) override;
  bool SetExtraIntPropertyEx(int Prop, int Value) override;
  bool GetExtraIntPropertyEx(int Prop, int& Value) const override;
  void ConvertToDifferentUnits(TRVStyleUnits NewUnits, TRVStyle& RVStyle, bool Recursive) override;
  void OnDocWidthChange(int DocWidth, TRVDrawLineInfo& dli, bool Printing, gdi::Canvas& Canvas,
                        TCustomRVData* RVData, const TRVScreenAndDevice* sad, int& HShift, int& Desc, bool NoCaching,
                        bool Reformatting, bool UseFormatCanvas) override;
  void PaintFullWidth(int Left, int Right, int Top, gdi::Canvas& Canvas, TRVItemDrawStates State, TRVStyle& Style,
                      const gdi::Rect& ClipRect, TCustomRVData* RVData, TRVDrawLineInfo& dli, int ExtraX, int ExtraY,
                      const TRVPaintItemPart* PaintPart, bool ForMetafile) override;
  void Print(gdi::Canvas& Canvas, int X, int Y, int x2, bool Preview, bool Correction, const TRVScreenAndDevice& sad,
             int Part, TRVColorMode ColorMode, TCustomRVData* RVData, TRVDrawLineInfo& dli, int PageNo,
             bool ForMetafile) override;

 private:
  void DrawBand(gdi::Canvas& Canvas, TRVStyle& RVStyle, int Left, int Width, int MiddleY, int Band, int Pen,
                int Bevel, TColor LineColor, TColor Shadow, TColor Light, bool Selected, bool Focused);
};

// --- the item list and the class registry --------------------------------------------

// The items of a document in order. It borrows them: the document frees them.
class TRVItemList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TCustomRVItemInfo* operator[](int Index) const { return items_[static_cast<size_t>(Index)]; }
  TCustomRVItemInfo* GetItemListObject(int Index) const { return (*this)[Index]; }
  void AddObject(std::string ItemText, TCustomRVItemInfo* Item);
  void InsertObject(int Index, std::string ItemText, TCustomRVItemInfo* Item);
  int IndexOfObject(const TCustomRVItemInfo* Item) const;
  // Puts another object at the index; the old one is not freed.
  void ReplaceObject(int Index, TCustomRVItemInfo* Item) { items_[static_cast<size_t>(Index)] = Item; }
  const std::string& GetItemListText(int Index) const { return (*this)[Index]->ItemText; }
  void AssignItemText(int Index, std::string Text) { (*this)[Index]->ItemText = std::move(Text); }
  void Delete(int Index) { items_.erase(items_.begin() + Index); }
  void Delete(int Index, int Count) { items_.erase(items_.begin() + Index, items_.begin() + Index + Count); }
  void Clear() { items_.clear(); }
  void Reserve(size_t n) { items_.reserve(n); }

 private:
  std::vector<TCustomRVItemInfo*> items_;
};

using TRVItemClass = std::unique_ptr<TCustomRVItemInfo> (*)(TCustomRVData* RVData);

// Registers a class for a kind number below -9; the same class again is
// accepted. EDuvoZareError for -9 and above, or a number taken by another class.
void RegisterItemClass(int StyleNo, TRVItemClass ItemClass);
// Removes every entry of the class.
void UnregisterItemClass(TRVItemClass ItemClass);
// The built-in kinds, then the registry; 0 and above make text items.
// nullptr for a negative number nobody knows.
std::unique_ptr<TCustomRVItemInfo> CreateItemByStyleNo(int StyleNo, TCustomRVData* RVData);
// The class text items are made of.
extern TRVItemClass TextItemClass;

}  // namespace richtext
