// Documents laid out page by page: the printable document data (pages of
// draw items, the break rules, page drawing), the hidden control that owns
// such a document, the print component base and the report component that
// paginates one page per call on a canvas chosen by the caller.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "richtext/format/document_control.h"
#include "richtext/import/shared_funcs.h"
#include "richtext/model/rv_item.h"

namespace richtext {

class TCustomPrintableRV;
class TCustomRVPrint;
class TDUZaduzeVavavu;

using TRVFootnoteRefList = std::vector<TCustomRVData*>;

enum TRVPrintingStep { rvpsStarting, rvpsProceeding, rvpsFinished };

// A draw item that may be split over pages (tables, tall pictures); the
// splitting itself belongs to the items that can split: this base answers
// that it cannot.
class TRVMultiDrawItemInfo : public TRVComplexLineHeightDrawLineInfo {
 public:
  using TRVComplexLineHeightDrawLineInfo::TRVComplexLineHeightDrawLineInfo;
  std::vector<std::unique_ptr<TRVMultiDrawItemPart>> PartsList;

  virtual void ResetPages(TRVFootnoteRefList*& /*FootnoteRVDataList*/, int& /*ReleasedHeightAfterFootnotes*/,
                          bool /*FootnotesChangeHeight*/) {
    PartsList.clear();
  }
  virtual void UnformatLastPage(TRVFootnoteRefList*&, int&, bool) {}
  virtual void AddAllFootnotes(TRVFootnoteRefList*&, int& /*Height*/, bool) {}
  virtual void DecHeightByFootnotes(int& /*Height*/, bool& /*ThisPageHasFootnotes*/) {}
  virtual void RemoveAllFootnotes(TRVFootnoteRefList*&, int&, bool) {}
  virtual bool GetPartNo(TCustomRVData* /*RVData*/, int /*ItemNo*/, int /*OffsInItem*/, int& PartNo,
                         int& LocalPageNo, int& LocalPageCount, TCustomRVData*& /*PtRVData*/) {
    PartNo = -1;
    LocalPageNo = LocalPageCount = 0;
    return false;
  }
  virtual int GetLocalPageNoFor(int /*Part*/) { return 1; }
};

// Where one page begins; its other fields are filled once it is finished.
struct TRVPageInfo {
  int StartY = 0;
  int StartDrawItemNo = 0;
  int StartPart = 0;
  int StartY2 = 0;
  int DocumentHeight = 0;
  std::unique_ptr<TRVFootnoteRefList> FootnoteRVDataList;
  void Assign(const TRVPageInfo& Source);
};

class TRVPageCollection {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TRVPageInfo& operator[](int i) { return *items_[static_cast<size_t>(i)]; }
  const TRVPageInfo& operator[](int i) const { return *items_[static_cast<size_t>(i)]; }
  TRVPageInfo& Add() { return *items_.emplace_back(std::make_unique<TRVPageInfo>()); }
  void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<TRVPageInfo>> items_;
};

// A document drawn onto pages. Draw items carry device pixels of the
// canvas the document was formatted on.
class TCustomPrintableRVData : public TDuvoZareRVData {
 public:
  explicit TCustomPrintableRVData(TCustomDuvoZare* Control);

  TCustomPrintableRV& Printable() const;
  TCustomRVPrint* GetRVPrint() const;

  virtual int GetPageStartY(int /*PageNo*/, int /*GlobalPageNo*/) { return 0; }
  virtual int GetPageStartY2(int /*PageNo*/, int /*GlobalPageNo*/) { return 0; }
  virtual int GetPrintableAreaTop(int /*PageNo*/) { return 0; }
  virtual void BeforeDrawPage(gdi::Canvas&, int /*GlobalPageNo*/, bool /*Preview*/, bool /*Correction*/,
                              bool /*HasPrintableItems*/) {}
  virtual void AfterDrawPage(gdi::Canvas&, int /*GlobalPageNo*/, bool /*Preview*/, bool /*HasPrintableItems*/) {}
  virtual void CheckPageNo(int /*PageNo*/) {}
  virtual TRVColorMode QueryColorMode() { return rvcmPrinterColor; }
  virtual void NotifyHyperlinkDrawn(TCustomRVData* /*RVData*/, int /*ItemNo*/, const gdi::Rect& /*R*/) {}
  virtual void NotifyCheckpointDrawn(TCustomRVData* /*RVData*/, int /*ItemNo*/, int /*X*/, int /*Y*/) {}
  virtual bool PageExists(int /*PageNo*/) { return true; }
  virtual bool NoFootnotes() { return false; }
  virtual bool QueryNoMetafiles() { return false; }
  virtual TCustomRVFormattedData* GetSourceRVDataForPrinting() { return nullptr; }
  virtual void GetDrawItemsRange(int PageNo, int& StartNo, int& EndNo, int& Part);
  virtual int GetPrintableAreaLeft(int /*PageNo*/) { return 0; }
  virtual void DrawPage(int PageNo, int GlobalPageNo, gdi::Canvas& Canvas, bool Preview, bool Correction);
  virtual void GetPrintableItemsRange(int& MinItemNo, int& MaxItemNo);
  virtual int GetContentHeightForPage(int /*PageNo*/);
  virtual void PostFormat(int GlobalPageNo);
  virtual bool AllowTransparentDrawing() { return false; }
  // Page-number fields get their text for a page; no such items exist yet.
  void AdjustPageItemsPrintingWidth(int /*PageNo*/, int /*DispPageNo*/, int /*PageCount*/) {}

  bool UsesSharedItems() override { return true; }
  int GetWidth() override;
  int GetHeight() override;
  int GetHOffs() override { return 0; }
  int GetVOffs() override { return 0; }

  // Space before and after of a draw item's paragraph, device pixels.
  int SpaceBefore(int DrawItemNo, const TRVScreenAndDevice& sad);
  int SpaceAfter(int DrawItemNo, const TRVScreenAndDevice& sad);
  bool ParaHas(int DrawItemNo, TRVParaOption Option);
};

// A document split into pages: the break rules.
class TCustomMultiPagePtblRVData : public TCustomPrintableRVData {
 public:
  explicit TCustomMultiPagePtblRVData(TCustomDuvoZare* Control);

  int StreamSavePage = 0;
  std::unique_ptr<TRVPageCollection> Pages;

  virtual void NotifyFormatting(int /*PageNo*/, TRVPrintingStep /*Step*/) {}
  virtual int GetFirstPageStartAt() { return 0; }
  virtual int GetNextPageStartAt() { return 0; }
  virtual void SetEndAt(int /*Value*/) {}
  virtual void AdjustEndAt(int /*PageCount*/) {}
  virtual bool AllowsEmptyFirstPart() { return true; }

  void GetDrawItemsRange(int PageNo, int& StartNo, int& EndNo, int& Part) override;
  void PostFormat(int GlobalPageNo) override;
  int GetPageStartY(int PageNo, int GlobalPageNo) override;
  int GetPageStartY2(int PageNo, int GlobalPageNo) override;
  bool PageExists(int PageNo) override;

  // Places draw items from i on the current page until it is full (the
  // next page is then already appended), the document ends, or a split
  // item needs another page. The var arguments are the caller's cursor.
  void FormatNextPage(int& i, int& StartAt, int& StartY, int& Y, bool& Splitting, int& MaxHeight,
                      TRVFootnoteRefList*& FootnoteRVDataList, bool FootnotesChangeHeight);
  bool CanPlaceFirstPageHere(int& Height, bool ParentIsFirstItemOnPage, const TRVScreenAndDevice& sad,
                             bool ThisPageHasFootnotes, bool FootnotesChangeHeight);
  bool GetPageNo(TCustomRVData* RVData, int ItemNo, int OffsetInItem, TCustomRVData* PrintSourceRVData,
                 int& PageNo, int& LocalPageNo, int& LocalPageCount, TCustomRVData*& PtRVData);
  // Soft page breaks, for an editor's page-break display.
  void GetFirstItemOnPageEx(int PageNo, int& ItemNo, int& OffsetInItem, int& ExtraData);
  bool IsComplexSoftPageBreak(int PageNo);

 protected:
  int Bottom(int d) const;
  int LineTop(int k, const TRVScreenAndDevice& sad);
  int LineBottom(int k, const TRVScreenAndDevice& sad);
  void FinishPage(int PageIndex, int bottom);

 private:
  struct Cursor;
  bool BreakStep(Cursor& c, bool MultiItem, bool KeepCurrentFootnotes, bool AtEnd, int paraDItem);
  bool LineStartAllowsBreak(int L, int paraDItem, bool Together);
  int NextLineStart(int d) const;
  int PageStartOffs(int d) const;
};

// The document of a print component's control.
class TCustomMainPtblRVData : public TCustomMultiPagePtblRVData {
 public:
  explicit TCustomMainPtblRVData(TCustomDuvoZare* Control);

  gdi::Canvas* PrinterCanvas = nullptr;
  int TmpTMPix = 0, TmpBMPix = 0;
  TRVScreenAndDevice PrnSad;
  int FTopMarginPix = 0, FBottomMarginPix = 0;
  bool Transparent = false;
  gdi::Rect TmpMNormal{}, TmpMFirstPage{}, TmpMEvenPages{}, PhysM{};
  int ContentHeightNormal = 0, ContentHeightFirstPage = 0, ContentHeightEvenPages = 0;
  TRVColorMode ColorMode = rvcmPrinterColor;
  bool FIsDestinationReady = false;

  TCustomRVFormattedData* GetSourceRVDataForPrinting() override { return this; }
  gdi::Canvas* GetCanvas() override { return PrinterCanvas; }
  TColor GetColor() override;
  TRVColorMode QueryColorMode() override { return ColorMode; }
  bool IgnorePageBreaks() override;
  void GetPrintableItemsRange(int& MinItemNo, int& MaxItemNo) override;
  int GetFirstPageStartAt() override;
  void SetEndAt(int Value) override;
  void AdjustEndAt(int PageCount) override;
  // Title-page and facing-page margins are never set on this road.
  const gdi::Rect& GetTmpMForPage(int /*PageNo*/) const { return TmpMNormal; }
  int GetPrintableAreaLeft(int PageNo) override { return GetTmpMForPage(PageNo).left; }
  int GetPrintableAreaTop(int PageNo) override { return GetTmpMForPage(PageNo).top; }
  int GetPageStartY(int PageNo, int GlobalPageNo) override;
  int GetPageStartY2(int PageNo, int GlobalPageNo) override;
  void InitScreenAndDeviceRecord(TRVScreenAndDevice& sad, gdi::Canvas&) override { sad = PrnSad; }
  void PreparePrinterResolution();
  void CheckPageNo(int PageNo) override;
  void DrawPage(int PageNo, int GlobalPageNo, gdi::Canvas& Canvas, bool Preview, bool Correction) override;
  void StoreMargins();
  void RestoreMargins();
};

// The report's document and its pagination cursor.
class TReportRVData : public TCustomMainPtblRVData {
 public:
  explicit TReportRVData(TCustomDuvoZare* Control) : TCustomMainPtblRVData(Control) {}

  int StartY = 0, StartAt = 0, Y = 0, DrawItemNo = 0, CurHeight = 0;
  bool Splitting = false;
  bool FNoMetafiles = false, FAllowTransparentDrawing = false;

  int GetHeight() override { return CurHeight; }
  int GetContentHeightForPage(int) override { return CurHeight; }
  bool AllowTransparentDrawing() override { return FAllowTransparentDrawing; }
  bool QueryNoMetafiles() override { return FNoMetafiles; }
  bool UsesSharedItems() override { return false; }
  void NotifyHyperlinkDrawn(TCustomRVData* RVData, int ItemNo, const gdi::Rect& R) override;
  void NotifyCheckpointDrawn(TCustomRVData* RVData, int ItemNo, int X, int Y) override;

  void ClearPages();
  void Init(gdi::Canvas& Canvas, int APageWidth);
  bool Finished() const { return DrawItems.Count() == 0 || DrawItemNo >= DrawItems.Count(); }
  bool FormatNextPage(int AMaxHeight);
};

// The hidden control a print component formats.
class TCustomPrintableRV : public TCustomDuvoZare {
 public:
  explicit TCustomPrintableRV(const DataFactory& MakeData);
  ~TCustomPrintableRV() override;

  TCustomRVPrint* RVPrint = nullptr;
  int FNoteSeparatorHeight = 0, FNoteLineWidth = 0;
  // The client size the document is formatted for (there is no window).
  int StoredClientWidth = 0, StoredClientHeight = 0;

  TCustomMainPtblRVData& PageData() const { return static_cast<TCustomMainPtblRVData&>(*RVData); }
  int NoteSeparatorHeight() const { return FNoteSeparatorHeight; }
  void FreeNotesLists() {}
  virtual bool CanUseCustomPPI() { return false; }
  void DrawPage(int PageNo, gdi::Canvas& Canvas, bool Preview, bool Correction);
};

// What every way of producing pages from a document shares.
class TCustomRVPrint {
 public:
  TCustomRVPrint() = default;
  virtual ~TCustomRVPrint();
  TCustomRVPrint(const TCustomRVPrint&) = delete;
  TCustomRVPrint& operator=(const TCustomRVPrint&) = delete;

  bool PreviewCorrection = true;
  int MinPrintedItemNo = 0, MaxPrintedItemNo = -1;
  bool IgnorePageBreaks = false;
  int PageNoFromNumber = 1;
  bool MetafileCompatibility = false;
  bool Ready = false;
  int StartAt = 0, EndAt = 0, FormattingID = 0;

  TCustomPrintableRV& rv() const { return *rv_; }
  TRVColorMode ColorMode() const { return rv_->PageData().ColorMode; }
  void SetColorMode(TRVColorMode v) { rv_->PageData().ColorMode = v; }
  bool TransparentBackground() const { return rv_->PageData().Transparent; }
  void SetTransparentBackground(bool v) { rv_->PageData().Transparent = v; }
  bool IsDestinationReady() const { return rv_->PageData().FIsDestinationReady; }

  void Clear();
  int PagesCount() const;
  virtual int GetDispPageNo(int PageNo) { return PageNo + PageNoFromNumber - 1; }
  virtual TCustomDuvoZare* GetSourceDuvoZare() { return rv_.get(); }
  int FirstPageNo();
  int LastPageNo();
  int GetPageNo(TCustomRVData* RVData, int ItemNo, int OffsetInItem);
  void GetFirstItemOnPage(int PageNo, int& ItemNo, int& OffsetInItem);
  void GetFirstItemOnPageEx(int PageNo, int& ItemNo, int& OffsetInItem, int& ExtraData);
  bool IsComplexSoftPageBreak(int PageNo);
  int Preview100PercentWidth();
  int Preview100PercentHeight();
  void DrawPreview(int pgNo, gdi::Canvas& Canvas, const gdi::Rect& PageRect);
  void DrawMarginsRect(gdi::Canvas& Canvas, const gdi::Rect& PageRect, int PageNo);

 protected:
  virtual std::unique_ptr<TCustomPrintableRV> CreateDuvoZare() { return nullptr; }
  virtual bool IgnoreEndnotes() { return false; }
  // Makes the control (CreateDuvoZare) and binds it; run by the derived constructor.
  void AttachControl();

 private:
  std::unique_ptr<TCustomPrintableRV> rv_;
};

// The report component's control: it is formatted by the report's Init only.
class TReportDuvoZare : public TCustomPrintableRV {
 public:
  TReportDuvoZare();
  bool CanUseCustomPPI() override { return true; }
  // Raises: the report formats its control itself.
  void Format() override;
  TReportRVData& ReportData() const { return static_cast<TReportRVData&>(*RVData); }
  int Left = 0, Top = 0;
};

// Lays a document out page by page on a canvas chosen by the caller and
// draws any finished page onto any canvas.
class TDUZaduzeVavavu : public TCustomRVPrint {
 public:
  TDUZaduzeVavavu();

  std::function<void(TDUZaduzeVavavu*, TCustomRVData*, int ItemNo, const gdi::Rect& R)> OnDrawHyperlink;
  std::function<void(TDUZaduzeVavavu*, TCustomRVData*, int ItemNo, int X, int Y)> OnDrawCheckpoint;
  std::function<void(TDUZaduzeVavavu*, int PageNo, int& DispPageNo)> OnGetPageNumber;

  TReportDuvoZare& DuvoZare() const { return static_cast<TReportDuvoZare&>(rv()); }
  bool AllowTransparentDrawing() const { return DuvoZare().ReportData().FAllowTransparentDrawing; }
  void SetAllowTransparentDrawing(bool v) { DuvoZare().ReportData().FAllowTransparentDrawing = v; }
  bool NoMetafiles() const { return DuvoZare().ReportData().FNoMetafiles; }
  void SetNoMetafiles(bool v) { DuvoZare().ReportData().FNoMetafiles = v; }

  void Init(gdi::Canvas& ACanvas, int APageWidth);
  bool FormatNextPage(int AMaxHeight);
  bool Finished() const { return DuvoZare().ReportData().Finished(); }
  void DrawPage(int APageNo, gdi::Canvas& ACanvas, bool APreview, int AHeight);
  void DrawPageAt(int Left, int Top, int APageNo, gdi::Canvas& ACanvas, bool APreview, int AHeight);
  void Reset() { DuvoZare().ReportData().ClearPages(); }
  int GetLastPageHeight() const;
  int GetDispPageNo(int PageNo) override;
  void UpdatePageNumbers() {}

 protected:
  std::unique_ptr<TCustomPrintableRV> CreateDuvoZare() override;
};

// Beyond this many pages a report stops: no road makes such a document.
constexpr int kMaxReportPages = 10000;

}  // namespace richtext
