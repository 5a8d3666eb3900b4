// A document together with its layout: the draw items its items are cut
// into, the formatted width and height, and the width lines wrap at. The
// format entry lays every item out line by line (breaking text, placing
// objects and tabs, aligning, spacing lines, reordering right-to-left runs);
// the minimum width the content needs, and tests over visible items and
// draw items, are here too. Positions are device pixels of the canvas the
// document is formatted on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/gdi/canvas.h"
#include "richtext/format/background.h"
#include "richtext/format/draw_items.h"
#include "richtext/format/font_cache.h"
#include "richtext/import/shared_funcs.h"
#include "richtext/model/rv_data.h"

namespace richtext {

class TCustomRVFormattedData;

enum TRVDocRotation { rvrotNone, rvrot90, rvrot180, rvrot270 };
enum TRVVerticalAlign { rvveraTop, rvveraMiddle, rvveraBottom };
enum TRVTransformBase { rvtrbLocal, rvtrbRoot, rvtrbAbsRoot, rvtrbRecursive, rvtrbInplaceBackground };
enum TRVSelectingState { rvsesInWord, rvsesOutsideWord, rvsesFreeMode, rvsesParaMode };

// What a formatted document asks of the window that shows it: repainting,
// cursor, client and screen points, scrolling, the checkpoint-visible
// event. Without a host (headless) nothing repaints.
class TRVViewHost {
 public:
  virtual ~TRVViewHost() = default;
  virtual void Invalidate() {}
  virtual void Refresh() {}
  virtual void Update() {}
  virtual void InvalidateRect(const gdi::Rect& /*R*/) {}
  virtual gdi::Point ClientToScreen(gdi::Point P) { return P; }
  virtual gdi::Point ScreenToClient(gdi::Point P) { return P; }
  virtual void SetCursor(int /*Cursor*/) {}
  virtual void ScrollTo(int /*Y*/, bool /*Redraw*/) {}
  virtual void HScrollTo(int /*X*/) {}
  virtual int GetVSmallStep() { return 10; }
  virtual bool IsDestroying() { return false; }
  // The checkpoint that became visible after scrolling; nil reports none.
  virtual void CheckpointVisible(TRVCPInfo* /*CP*/) {}
  // A hyperlink's draw item was painted at R (document coordinates of RVData).
  virtual void DrawHyperlink(TCustomRVFormattedData* /*RVData*/, int /*ItemNo*/, const gdi::Rect& /*R*/) {}
};

enum TCPEventKind { cpeNone, cpeAsSectionStart, cpeWhenVisible };

// The saved canvas transform of a rotated document.
struct TRVStoreDocTransform {
  bool Used = false;
  bool AdvancedMode = false;
  gdi::XForm XForm{};
};

// The caret shown where a drop would land.
struct TRVDragDropCaretInfo {
  int X = 0, Y = 0, Height = 0;
  int ItemNo = -1, ItemOffs = 0;
  TCustomRVFormattedData* RVData = nullptr;
};

// Bookkeeping while the mouse selects by words.
struct TRVSelectingInfo {
  int32_t DrawItemSOffs = 0, DrawItemEOffs = 0, DrawItemSWordOffs1 = 0, DrawItemSWordOffs2 = 0,
          DrawItemEWordOffs1 = 0, DrawItemEWordOffs2 = 0, DrawItemSNo = 0, DrawItemENo = 0;
  TRVSelectingState SWordState = rvsesInWord, EWordState = rvsesInWord;
  void InitE(TRVSelectingState ASWordState);
  bool IsInSWord(int ADrawItemNo, int ADrawItemOffs) const;
  bool IsBelowSWord(int ADrawItemNo, int ADrawItemOffs) const;
  bool IsAboveSWord(int ADrawItemNo, int ADrawItemOffs) const;
  bool AreWordsEqual() const;
  bool IsEWord(int ADrawItemNo, int ADrawItemWordOffs1, int ADrawItemWordOffs2) const;
  bool IsEFreeStateNeeded(int ADrawItemNo, int ADrawItemOffs) const;
};

// Unit-level formatting settings.
// 0: ask the graphic interface whether to use its own fit search; 1: always; 2: never.
extern int RVMaxFitMode;
// A line is the last of its paragraph only when the next visible item starts one.
extern bool RVLastLineDetection;
extern int RVMinFloatingLineHeight;
// Which special characters are drawn when they are shown (bit 4: soft hyphen).
extern uint32_t RVVisibleSpecialCharacters;

// Everything one formatting run keeps between items and lines.
struct TRVLineFormatState {
  int LineX = 0;
  int BaseLineY = 0;
  int PendingBelow = 0;
  int LineAscent = 0;
  int ParaNo = -1;
  bool HardLineStart = true;
  int LineWidth = -1;
  int LineStartX = 0;
  int LineTopY = 0;
  int DrawItemIndex = 0;
  int FontVOffset = 0;
  int LeftIndent = 0, RightIndent = 0, FirstIndent = 0;
  int CurTextStyle = -1;
  int LineMinX = 0, LineMaxX = 0;
  int ParaFirstItem = -1;
  TRVBiDiMode CurBiDiMode = rvbdUnspecified;
  int LineHeightAbove = 0, LineHeightBelow = 0;
  int CharsOnLine = 0;
  int MaxLength = 0;
  bool Reformatting = false, NoCaching = false;
  bool SkipFirstFinish = true;
  bool HasAbsAlignedItems = false, HasFloats = false, HasPlaceholders = false;
  int PendingTabIndex = -1;
  TRVTabAlign PendingTabAlign = rvtaLeft;
  int PendingTabPos = 0;
  bool TrailingSpaceCut = false;
  TRVFontInfoCache* FontCache = nullptr;
  gdi::Canvas* MeasureCanvas = nullptr;
  TRVFontInfoCacheItem* CurFontItem = nullptr;
  gdi::TextMetricW Metrics{};
  bool WordWrap = true;
  bool LineEmpty = true;
  bool MovedByFloats = false;
  bool ScaledCanvas = false;
  // Whether the current line was begun by a line break (not a paragraph start).
  bool LineFromBR = false;
  // The paragraph style of the line being filled.
  int LineParaNo = 0;
  // Size of single characters by style, direction and character: text
  // glued over many one-letter items measures each letter once.
  std::unordered_map<uint64_t, std::pair<int, int>> CharSizes;
  // The last word found across items: from FromItem it ends at (EndItem,
  // EndOffs); the widths of the items after FromItem up to it, summed, in
  // Widths (entry k: items FromItem + 1 .. FromItem + k + 1), filled as far
  // as a check needed them.
  struct WordEnd {
    int FromItem = -1;
    int EndItem = -1;
    int EndOffs = 0;
    bool Valid = false;
    std::vector<int64_t> Widths;
    int WidthsFrom = -1;
  } Word;
  // Floating boxes that may reach later lines, created on the first box;
  // the boxes of the current line, which clearing does not move below.
  std::unique_ptr<TRVFloatingDrawItems> Floats;
  std::vector<TRVFloatingDrawLineInfo*> ClearIgnore;
};

class TCustomRVFormattedData : public TCustomRVData {
 public:
  TCustomRVFormattedData();
  ~TCustomRVFormattedData() override;

  int nJmps = 0;
  int LastItemFormatted = -1;
  // While a page is drawn: the part of a split draw item the page begins
  // with (-1: the page begins at a line), and that draw item.
  int PrintPagePart = -1, PrintPageFirstDrawItem = -1;
  int LastJumpDIMovedAboveFirst = -1, LastJumpDIMovedAboveLast = -1, LastDIMovedAbove = -1, LastJumpDIDowned = -1;
  bool AlreadyFormatted = false;
  int FClickedDrawItemNo = -1;
  int DocumentWidth = -1;
  int DocumentHeight = 0;
  int TextWidth = -1;
  int FocusedItemNo = -1;
  TRVDrawLines DrawItems;
  int FSelStartNo = -1, FSelEndNo = -1, FSelStartOffs = 0, FSelEndOffs = 0;

  // --- the slots of a formatted document ---
  virtual void BeforeFormat() {}
  virtual bool GetFirstParaListLevel(int& ListNo, int& Level) {
    ListNo = -1;
    Level = -1;
    return false;
  }
  virtual bool VScrollMayVanish() { return false; }
  // The fast cache with rvoFastFormatting, else the low-resource one.
  virtual std::unique_ptr<TRVFontInfoCache> CreateFontInfoCache(gdi::Canvas* ACanvas, gdi::Canvas* AFormatCanvas);
  virtual void DestroyFontInfoCache(std::unique_ptr<TRVFontInfoCache>& Cache) { Cache.reset(); }
  // The root document's cache, made on first request.
  virtual TRVFontInfoCache* GetFontInfoCache(gdi::Canvas* ACanvas, gdi::Canvas* AFormatCanvas,
                                             TCustomRVFormattedData* RVData);
  virtual void ClearTemporal();
  virtual int GetAreaWidth() = 0;
  virtual int GetAreaHeight() = 0;
  virtual int GetLeftMargin() = 0;
  virtual int GetRightMargin() = 0;
  virtual int GetTopMargin() = 0;
  virtual int GetBottomMargin() = 0;
  virtual int GetMinTextWidth() = 0;
  virtual int GetMaxTextWidth() = 0;
  virtual int GetWidth() = 0;
  virtual int GetHeight() = 0;
  virtual int GetWidthRot() { return GetWidth(); }
  virtual void SetDocumentAreaSize(int Width, int Height, bool UpdateH, bool AllowEvents) = 0;
  virtual void ResetSubCoords() {}
  virtual void AdjustVScrollUnits() {}
  virtual int GetHOffs() { return 0; }
  virtual int GetVOffs() { return 0; }
  // The canvas of the control; sub-documents ask their root.
  virtual gdi::Canvas* GetCanvas();
  virtual gdi::Canvas* GetFormatCanvasEx(gdi::Canvas* DefCanvas);
  // Screen and device resolutions of a canvas (the override first).
  virtual void InitScreenAndDeviceRecord(TRVScreenAndDevice& sad, gdi::Canvas& Canvas);
  virtual bool Format_(bool OnlyResized, bool ForceFormat, bool NoScroll, int depth, gdi::Canvas* Canvas,
                       bool OnlyTail, bool NoCaching, bool Reformatting, bool CallOnFormat, bool AbsRotation);
  virtual void LoadFormattingFromStream(rtl::Stream& Stream);
  virtual bool IgnorePageBreaks() { return false; }
  // Settings of the owning control.
  virtual bool GetWordWrap() { return true; }
  virtual int GetMaxLength() { return 0; }

  void Clear() override;
  void Format(bool NoCaching, bool AbsRotation = false) {
    Format_(false, true, false, 0, GetFormatCanvas(), false, NoCaching, false, false, AbsRotation);
  }
  gdi::Canvas* GetFormatCanvas();
  void GetScreenAndDevice(gdi::Canvas& Canvas, TRVScreenAndDevice& sad) { InitScreenAndDeviceRecord(sad, Canvas); }
  void SaveFormattingToStream(rtl::Stream& Stream);
  void ChangeDItemWidth(int DItemNo, int NewWidth);
  void AdjustChildrenCoords() {}  // no child controls on this program's roads
  void Normalize();
  // The draw-item class for an item in a paragraph.
  std::unique_ptr<TRVDrawLineInfo> CreateStandardDrawLineInfo(int ItemNo, const TParaInfo& Para);
  int GetOffsBeforeDrawItem(int DrawItemNo) const;
  int GetOffsAfterDrawItem(int DrawItemNo) const;
  void DrawItem2Item(int DrawItemNo, int DrawItemOffs, int& ItemNo, int& ItemOffs) const;

  // --- visibility and lines over visible items ---
  bool IsItemHidden(int ItemNo);
  bool IsItemObjectHidden(const TCustomRVItemInfo& Item);
  int GetVisibleItemParaNo(int ItemNo);
  // The paragraph style of an item met walking forward, PrevParaNo being
  // the one of the visible item before it: no walk back to the paragraph's
  // start.
  int CarryVisibleParaNo(int ItemNo, int PrevParaNo);
  bool IsVisibleParaStart(int ItemNo);
  bool IsVisibleLineStart(int ItemNo);
  bool IsNextVisibleLineStart(int ItemNo);
  bool IsNextVisibleParaStart(int ItemNo);
  int FindVisibleParaStart(int ItemNo);
  // While one is held the document does not change, so the paragraph start
  // found last is remembered: a walk forward through a long paragraph asks
  // for each item's paragraph without walking back to its start each time.
  class VisibleParaMemo {
   public:
    explicit VisibleParaMemo(TCustomRVFormattedData& d) : d_(d) {
      if (d_.paraMemoDepth_++ == 0) d_.paraMemoItem_ = -1;
    }
    ~VisibleParaMemo() { --d_.paraMemoDepth_; }
    VisibleParaMemo(const VisibleParaMemo&) = delete;
    VisibleParaMemo& operator=(const VisibleParaMemo&) = delete;

   private:
    TCustomRVFormattedData& d_;
  };
  int FindVisibleLineStart(int ItemNo);
  int GetFirstVisibleItemNo();
  int GetLastVisibleItemNo();
  int GetPrevVisibleItemNo(int ItemNo);
  int GetNextVisibleItemNo(int ItemNo);
  void ExpandToVisibleParas(int& First, int& Last);
  void ExpandToVisibleLines(int& First, int& Last);
  bool IsDrawItemParaStart(int d);
  bool IsDrawItemItemStart(int d) const;
  bool IsDrawItemParaSectionStart(int d);
  bool IsDrawItemParaEnd(int d);
  bool IsDrawItemFromNewLine(int d) const;
  bool IsDrawItemLastOnWrappedLine(int d);
  bool IsDrawItemStartsTheSecondParaLine(int d);
  bool IsDrawItemStartsTheLastParaLine(int d);
  int GetLineNo(int ItemNo, int ItemOffs);
  int GetItemPart(int ItemNo, int OffsetInItem, bool PreferPartAfter) const;

  // --- minimum widths ---
  int CalculateMinDocWidthPlus(int FirstItemNo, const TRVScreenAndDevice* sad, gdi::Canvas* Canvas);
  int CalculateParaSectionsMinWidth(int StartItemNo, int EndItemNo, int& FirstParaItemNo,
                                    const TRVScreenAndDevice* sad, gdi::Canvas* Canvas);
  int CalculateParaSectionsMinWidthDef(int StartItemNo, int EndItemNo);
  int CalculateParaSectionMinWidth(int StartItemNo, int& FirstParaItemNo, const TRVScreenAndDevice* sad,
                                   gdi::Canvas* Canvas);
  int CalculateParaSectionMinWidthDef(int StartItemNo);
  int CalculateMinItemWidthPlusEx(int ItemNo);
  int CalculateMinItemsWidthPlusEx(int StartItemNo, int EndItemNo);
  int CalculateMinWidthAfterInsert(TCustomRVItemInfo& Item, int InsertItemNo);
  int CalculateMinLineWidth(int FirstItemNo, const TRVScreenAndDevice* sad, gdi::Canvas* Canvas);
  int CalculateMinItemsWidthNoWrap(int StartItemNo, int EndItemNo, const TRVScreenAndDevice* sad,
                                   gdi::Canvas* Canvas, bool IgnoreFloating, bool IgnoreMarkers);
  int CalculateMinItemsWidthPlusWrap(int StartItemNo, int EndItemNo, int& FirstParaItemNo,
                                     const TRVScreenAndDevice* sad, gdi::Canvas* Canvas);
  int CalculateMinItemWidthWrap(int ItemNo, const TRVScreenAndDevice* sad, gdi::Canvas* Canvas,
                                bool IgnoreFloating, bool IgnoreMarkers);
  int CalculateEmptyParaSectionWidth(int ItemNo, int& FirstParaItemNo, const TRVScreenAndDevice* sad,
                                     gdi::Canvas* Canvas, bool EventNegativeFirstIndent);

  // --- painting ---
  // Paints the formatted document onto Canvas: AClipRect in canvas
  // coordinates (all zero: no clipping), MinDItemNo..MaxDItemNo the draw
  // items of a page (MaxDItemNo < 0: to the end), PrintMode without
  // selection and screen-only marks, ForMetafile text as characters.
  virtual void PaintTo(gdi::Canvas& Canvas, gdi::Rect AClipRect, bool StrictTop, bool StrictBottom,
                       bool InplaceOnMainCanvas, bool PrintMode, bool UseWordPainters, int ExtraXOffs,
                       int ExtraYOffs, int MinDItemNo, int MaxDItemNo, const TRVPaintItemPart* MinItemPart,
                       const TRVPaintItemPart* MaxItemPart, bool ForMetafile);
  // The document background behind R (the data's colour; pictures when a
  // background is set).
  virtual void DrawBackground(gdi::Canvas& Canvas, const gdi::Rect& R, TRVGraphicInterface& GI,
                              bool AllowThumbnails, bool Printing);
  // What lies behind item ItemNo: a colour (UseBitmap false) or bmp filled
  // over R (document coordinates; the item's image box with MakeImageRect).
  virtual void GetItemBackground(int ItemNo, gdi::Rect& R, bool MakeImageRect, TColor& Color,
                                 graphics::Bitmap& bmp, bool& UseBitmap, TRVGraphicInterface& GI,
                                 bool AllowThumbnails, bool Printing);
  // The document's background (the control's); none here.
  virtual TRVBackground* GetBackground() { return nullptr; }
  bool HasBackgroundPicture() {
    TRVBackground* b = GetBackground();
    return b && b->Style != bsNoBitmap;
  }
  // The item being edited (painted with its anchor line and placeholder
  // text); none here.
  TCustomRVItemInfo* FActiveItem = nullptr;
  // A hyperlink draw item was painted: told to the window (the root's host).
  virtual void DoDrawHyperlink(TCustomRVFormattedData* RVData, int ItemNo, const gdi::Rect& R) {
    if (ViewHost) ViewHost->DrawHyperlink(RVData, ItemNo, R);
  }
  // Called last by PaintTo; nothing here.
  virtual void AfterPaint(gdi::Canvas&, int /*XShift*/, bool /*StrictBottom*/, bool /*StrictTop*/,
                          bool /*PrintMode*/, int /*LastDI*/, int /*FirstDI*/, int /*YShift*/) {}

  // --- coordinates, rotation and draw-item lookup ---
  virtual TRVDocRotation GetRotation() { return rvrotNone; }
  virtual TRVVerticalAlign GetVerticalAlign() { return rvveraTop; }
  virtual bool IsLineOrderReversed() { return false; }
  // The size before rotation (width and height of the unrotated area).
  virtual void GetPrerotatedSize(int& W, int& H) {
    W = GetWidth();
    H = GetHeight();
  }
  bool IsRotationUsed() { return GetRotation() != rvrotNone; }
  void RotateCoordsFromDocToScreen(int& X, int& Y, TRVTransformBase Base);
  void RotateRectFromDocToScreen(gdi::Rect& R, TRVTransformBase Base);
  void RotateCoordsFromScreenToDoc(int& X, int& Y, bool AlwaysLocal, bool ParentInplace);
  // ItemNo -1 for a draw item out of range.
  // PosIfHidden for an item without draw items: 0 none, 1 the end of the
  // previous visible item, 2 the start of the next.
  void Item2DrawItem(int ItemNo, int ItemOffs, int& DrawItemNo, int& DrawItemOffs, int PosIfHidden = 0);
  void Item2FirstDrawItem(int ItemNo, int& DrawItemNo);
  void Item2LastDrawItem(int ItemNo, int& DrawItemNo);
  int FindDrawItemByItem(int ItemNo) const;
  // Option 1: the last draw item of the line two lines above the first at
  // or below BoundLine; 3: the last draw item when all lie above; 0 and 3:
  // the first draw item at or below BoundLine.
  int GetDrawItemNo(int BoundLine, int Option) const;
  int GetFirstVisible(int TopLine) const { return GetDrawItemNo(TopLine, 1); }
  int GetFirstItemVisible();
  int GetLastItemVisible();
  void ShiftPosToTheNewLine(int& DItemNo, int& DOffs) const;
  // The smallest top over the line of a draw item.
  int LineTopOf(int DItemNo) const;
  void LineBounds(int DItemNo, int64_t& Top, int64_t& Bottom) const;
  void GetLineVerticalBoundsOrig(int FirstDrawItemNo, int& LineTopY, int& LineBottomY, int& LastDrawItemNo) const;
  void GetLineVerticalBoundsOrigEx(int DrawItemNo, int& LineTopY, int& LineBottomY, int& FirstDrawItemNo,
                                   int& LastDrawItemNo) const;
  // The selection, kept in draw-item positions.
  virtual void GetSelBounds(int& StartNo, int& EndNo, int& StartOffs, int& EndOffs, bool Normalize) const;
  void StoreSelBounds(int& StartNo, int& EndNo, int& StartOffs, int& EndOffs, bool Normalize) const;
  void RestoreSelBounds(int StartNo, int EndNo, int StartOffs, int EndOffs, bool PreferLineBeginning);
  void SetSelectionBounds(int StartItemNo, int StartItemOffs, int EndItemNo, int EndItemOffs) {
    RestoreSelBounds(StartItemNo, EndItemNo, StartItemOffs, EndItemOffs, false);
  }
  bool SelectionExists() const;
  void Deselect(TCustomRVItemInfo* NewPartiallySelected = nullptr, bool MakeEvent = false);
  void SelectAll();
  // The draw item and 1-based offset for a point: the caret's place.
  void FindDrawItemForSel(int X, int Y, int& No, int& Offs, bool FStrict, bool IgnoreFloating = false,
                          bool XYAlreadyRotated = false, bool XYLocalRotation = false);
  // The draw item whose box holds the point; -1 when none.
  int FindDrawItemAtPos(int X, int Y);
  TCustomRVItemInfo* PartiallySelectedItem = nullptr;

  // --- view services ---
  TRVViewHost* ViewHost = nullptr;
  TCPEventKind CPEventKind = cpeNone;
  TRVCPInfo* LastRaisedCP = nullptr;
  int MouseX = 0, MouseY = 0;
  bool XorImageDrawn = false;
  using TRVXorDrawing = std::function<void(TCustomRVFormattedData*, int Shift, int X, int Y)>;
  TCustomRVItemInfo* FCaptureMouseItem = nullptr;
  TRVDragDropCaretInfo DragDropCaret;
  void Invalidate() { if (ViewHost) ViewHost->Invalidate(); }
  void Refresh() { if (ViewHost) ViewHost->Refresh(); }
  void UpdateView() { if (ViewHost) ViewHost->Update(); }
  void InvalidateRect(const gdi::Rect& R);
  void InvalidateDrawItem(int DrawItemNo, int Spacing);
  void InvalidateHighlightedJump();
  bool GetItemCoords(int ItemNo, int& Left, int& Top);
  // The box of draw item Part of the item (its floating box with
  // AllowFloating) in the screen coordinates of the outermost document;
  // false when the item has no such draw item.
  bool GetItemCoordsAbsRoot(int ItemNo, int Part, bool AllowFloating, gdi::Rect& R);
  bool GetItemClientCoords(int ItemNo, int& Left, int& Top);
  void GetCoordsOf(int ItemNo, int Offs, int& X, int& Top, int& Bottom);
  void GetCoordsOfDrawItem(int DrawItemNo, int DrawItemOffs, int& X, int& Top, int& Bottom);
  virtual void GetOrigin(int& ALeft, int& ATop) { ALeft = ATop = 0; }
  int GetFullDocumentHeight() const { return DocumentHeight; }
  void ShowRectangle(int Left, int Top, int Width, int Height);
  void PrepareTransform(gdi::Canvas& Canvas, TRVStoreDocTransform& OldState, int ExtraX, int ExtraY,
                        TRVTransformBase Base, int DocHeight);
  void DoPrepareTransform(gdi::Canvas& Canvas, TRVStoreDocTransform& OldState, int ExtraX, int ExtraY, int HOffs,
                          int VOffs, int Width, int Height, int DocHeight, TRVVerticalAlign VAlign,
                          TRVTransformBase Base);
  void RestoreTransform(gdi::Canvas& Canvas, const TRVStoreDocTransform& OldState);
  // XOR feedback: drawing twice erases.
  void XorDrawing();
  void XorDrawingEx(int X, int Y);
  void AssignXorDrawing(TRVXorDrawing Drawing, const void* Owner);
  void UnAssignXorDrawing(const void* Owner);
  bool UsingThisXorDrawing(const void* Owner) const { return xorOwner_ == Owner && xorDrawing_; }
  bool ClearXorDrawing();
  bool CancelResize();
  void SetMouseCapture(TCustomRVItemInfo* Item, int& Left, int& Top);
  void ReleaseMouseCapture(TCustomRVItemInfo* Item);
  void SetDragDropCaret(int ItemNo, int Offs);
  // Moves the drop caret to the position under the client point (X, Y):
  // the old caret is erased, the new one drawn and scrolled into view.
  void SetDragDropCaretTo(int X, int Y);
  void RemoveDragDropCaret();
  // Draws (or, drawn twice, erases) the drop caret on Canvas.
  void DrawDragDropCaret(gdi::Canvas& Canvas);
  int GetNextFocusedItem(int ItemNo, bool GoForward, TCustomRVFormattedData*& TopLevelRVData, int& TopLevelItemNo);
  void ClearItemFocus();
  bool IsProtected(int ItemNo, uint16_t Option);
  bool IsParaProtected(int ParaNo, TRVParaOption Option);
  bool IsItemParaProtected(int ItemNo);
  bool IsSticking(int FirstItemNo, bool NoSound);
  bool CanInsertHere(int ItemNo, int Offs);
  // The checkpoint-visible event after vertical scrolling.
  virtual void AfterVScroll();

  // --- line formatting ---
  void FormatItem(const std::u16string& DisplayText, const std::string& RawText, TRVLineFormatState& State,
                  TRVScreenAndDevice& SaD, gdi::Canvas& Canvas, int ItemNo, int CharCount);
  void FinishLine(TRVScreenAndDevice& SaD, bool IsLastParaLine, TRVLineFormatState& State, int& ExtraBelow);
  void SetFormatTextStyle(TRVLineFormatState& State, TRVScreenAndDevice& SaD, TRVBiDiMode BiDiMode, int StyleNo);
  // Puts the floating box of draw item DrawItemNo at or below Y beside the
  // boxes already placed.
  void PlaceFloatingBox(TRVLineFormatState& State, TRVScreenAndDevice& SaD, int& Y, int DrawItemNo);
  // The end of the word that continues after item ItemNo: item and 1-based
  // offset before which it ends; false when no word continues.
  bool GetWordEndAcrossItems(int ItemNo, int& EndItem, int& EndOffs);

 protected:
  std::unique_ptr<TRVFontInfoCache> FontInfoCache;
  TRVStyle& Sheet() { return *GetRVStyle(); }
  bool SharedItems() { return UsesSharedItems(); }
  bool IsParaNoWrap(int ParaNo);
  bool ParaIsRTL(int ParaNo);
  bool IsListMarker(int ItemNo) const { return GetItem(ItemNo)->StyleNo == rvsnListMarker; }
  bool IsFullWidth(int ItemNo) const { return GetItem(ItemNo)->GetBoolValue(rvbpFullWidth); }

 private:
  struct TextRun;
  bool WantsTrim() { return GetFlags() & FlagBit(rvflTrim); }
  bool ShowSpecialSoftHyphen();
  void StartLine(TRVLineFormatState& S, TRVScreenAndDevice& SaD, int ItemNo, bool Wrapped);
  void CompletePendingTab(TRVLineFormatState& S);
  void AddTextRun(TRVLineFormatState& S, int ItemNo, int Offs, int Len, int Width, int Height, bool FirstOfItem);
  void PlaceObject(TRVLineFormatState& S, TRVScreenAndDevice& SaD, gdi::Canvas& Canvas, int ItemNo);
  void PlaceFullLineItem(TRVLineFormatState& S, TRVScreenAndDevice& SaD, gdi::Canvas& Canvas, int ItemNo);
  void FormatText(const std::u16string& Display, const std::string& Raw, TRVLineFormatState& S,
                  TRVScreenAndDevice& SaD, int ItemNo, int CharCount);
  int MeasurePiece(TRVLineFormatState& S, int ItemNo, const std::u16string& Display, int Start, int Count,
                   bool Unicode, int* Height = nullptr);
  int FitPrefix(TRVLineFormatState& S, int ItemNo, const std::u16string& Display, const std::u16string& Stored,
                int Start, int Count, int Avail, bool Unicode, int& Width);
  bool WordFits(TRVLineFormatState& S, TRVScreenAndDevice& SaD, int ItemNo, int WidthLeft);
  bool GluedToPrevious(TRVLineFormatState& S, int ItemNo);
  int ItemWidthInWord(TRVLineFormatState& S, TRVScreenAndDevice& SaD, int ItemNo, int EndOffs);
  int LastLineAlign(const TParaInfo& P, bool rtl) const;
  void Justify(TRVLineFormatState& S, int First, int Last, int F, int Shift, bool Distribute);
  void ReorderBiDi(TRVLineFormatState& S, int First, int Last, const TParaInfo& P);
  int ApplyLineSpacing(TRVLineFormatState& S, TRVScreenAndDevice& SaD, int First, int Last, const TParaInfo& P);
  // Objects aligned to the line box's top, bottom or middle; the growth of
  // the line's bottom.
  int AlignAbsoluteObjects(TRVLineFormatState& S, int First, int Last, const TParaInfo& P);
  // The line's floating anchors and placeholders take its height; boxes
  // anchored after its start are placed below it.
  void FitFloatsToLine(TRVLineFormatState& S, TRVScreenAndDevice& SaD, int First, int Last);
  // Line room beside the floating boxes, from Y on (moved down as needed).
  void AdjustLineForFloats(TRVLineFormatState& S, TRVScreenAndDevice& SaD, int ItemNo, int& Y, int& Left, int& Width, bool AllowDelete,
                           bool BreakClears);
  std::u16string DisplayTextOf(int ItemNo);
  void PaintNonTextItem(gdi::Canvas& Canvas, int i, int ParaNo, TRVItemDrawStates Base, bool HasSel,
                        bool AllSelected, int SelStart, int SelEnd, int SelStartOffs, int SelEndOffs,
                        bool PrintMode, bool ForMetafile, int64_t XShift, int64_t YShift, int ExtraXOffs,
                        int ExtraYOffs, const gdi::Rect& RelClip, const TRVPaintItemPart* Part, bool LineSel,
                        int64_t LineTop, int64_t LineBottom, bool ShowSpecial, bool PrePass);
  void PaintEndMark(gdi::Canvas& Canvas, int i, int ParaNo, int& LastStyleNo, int64_t XShift, int64_t YShift);
  // An item that prints through a bitmap over what lies behind it; false when it made none.
  bool PrintItemThroughBitmap(gdi::Canvas& Canvas, int i, int X, int Y);
  void PaintComposedParaBack(gdi::Canvas& Canvas, int ItemNo, const gdi::Rect& R, int64_t XShift,
                             int64_t YShift);
  // The item text of the item being formatted, when the format entry has it.
  const std::u16string* storedText_ = nullptr;
  bool deselecting_ = false;
  TRVXorDrawing xorDrawing_;
  const void* xorOwner_ = nullptr;
  void RaiseCP(TRVCPInfo* cp);
  // While formatting: whether any item can be hidden at all.
  bool mayHide_ = true;
  int paraMemoDepth_ = 0, paraMemoItem_ = -1, paraMemoStart_ = -1;
  // Characters Offs (1-based) .. Offs + Len - 1 of an item's text, as stored
  // or as displayed; only that part is converted.
  std::u16string RunText(int ItemNo, int Offs, int Len);
  std::u16string RunDisplayText(int ItemNo, int Offs, int Len);
};

// The unit-level formatting-resolution override: positive sets every resolution.
extern int RVFormattingPixelsPerInch;

}  // namespace richtext
