// The hidden printable control, the print component base and the report
// component: a document laid out one page per call and drawn on request.
#include <stdexcept>

#include "platform/gdi/gdi.h"
#include "platform/rtl/numbers.h"
#include "richtext/format/graphic_interface.h"
#include "richtext/model/engine_error.h"
#include "richtext/tables/printable.h"

namespace richtext {

// --- the report's document ---

void TReportRVData::NotifyHyperlinkDrawn(TCustomRVData* RVData, int ItemNo, const gdi::Rect& R) {
  auto* report = static_cast<TDUZaduzeVavavu*>(GetRVPrint());
  if (report && report->OnDrawHyperlink) report->OnDrawHyperlink(report, RVData, ItemNo, R);
}

void TReportRVData::NotifyCheckpointDrawn(TCustomRVData* RVData, int ItemNo, int X, int Y) {
  auto* report = static_cast<TDUZaduzeVavavu*>(GetRVPrint());
  if (report && report->OnDrawCheckpoint) report->OnDrawCheckpoint(report, RVData, ItemNo, X, Y);
}

void TReportRVData::ClearPages() {
  for (int d = 0; d < DrawItems.Count(); ++d)
    if (auto* m = dynamic_cast<TRVMultiDrawItemInfo*>(DrawItems[d])) {
      TRVFootnoteRefList* none = nullptr;
      int released = 0;
      m->ResetPages(none, released, false);
    }
  Pages->Clear();
  DrawItemNo = 0;
}

void TReportRVData::Init(gdi::Canvas& Canvas, int APageWidth) {
  if (!GetRVStyle()) throw EDuvoZareError(u"Style of printable TDuvoZare component is not assigned");
  ClearPages();
  PrinterCanvas = &Canvas;
  TmpMNormal.left = TmpMNormal.top = 0;
  TmpMFirstPage = TmpMEvenPages = TmpMNormal;
  StoreMargins();
  struct Restore {
    TReportRVData& d;
    ~Restore() { d.RestoreMargins(); }
  } restore{*this};
  PreparePrinterResolution();
  TCustomPrintableRV& control = Printable();
  {
    // The size changes below must not format the document on their own.
    State |= StateBit(rvstSkipFormatting);
    struct Skip {
      TReportRVData& d;
      ~Skip() { d.State &= ~StateBit(rvstSkipFormatting); }
    } skip{*this};
    control.SetHScrollVisible(false);
    control.SetVScrollVisible(false);
    control.StoredClientWidth = APageWidth;
    control.StoredClientHeight = APageWidth;
    const int textWidth = DeviceToScreenX(APageWidth, PrnSad) - control.LeftMargin - control.RightMargin;
    control.MaxTextWidth = control.MinTextWidth = textWidth;
  }
  Format_(false, true, false, 0, PrinterCanvas, false, false, false, false, false);
  FIsDestinationReady = true;
}

bool TReportRVData::FormatNextPage(int AMaxHeight) {
  const bool result = !Finished();
  if (!result) return false;
  StoreMargins();
  struct Restore {
    TReportRVData& d;
    ~Restore() { d.RestoreMargins(); }
  } restore{*this};
  int maxHeight = AMaxHeight - (TmpTMPix + TmpBMPix);
  TRVFootnoteRefList* footnotes = nullptr;
  const int before = DrawItemNo, pagesBefore = Pages->Count();
  const bool splittingBefore = Splitting;
  TCustomMultiPagePtblRVData::FormatNextPage(DrawItemNo, StartAt, StartY, Y, Splitting, maxHeight, footnotes, true);
  // A call that places nothing would be repeated by the caller for ever.
  if (!Finished() && DrawItemNo == before && Pages->Count() == pagesBefore && Splitting == splittingBefore)
    throw EDuvoZareError(u"Internal printing error");
  if (Pages->Count() > kMaxReportPages) throw EDuvoZareError(u"The document has more than 10000 pages");
  return result;
}

// --- the hidden control ---

TCustomPrintableRV::TCustomPrintableRV(const DataFactory& MakeData) : TCustomDuvoZare(MakeData) {
  Flags &= ~(FlagBit(rvflUseJumps) | FlagBit(rvflCanUseCustomPPI) | FlagBit(rvflCanProcessGetText));
  Flags |= FlagBit(rvflShareContents) | FlagBit(rvflAllowCustomDrawItems) | FlagBit(rvflPrinting);
  TopMargin = BottomMargin = 0;
  BorderStyle = bsNone;
}

TCustomPrintableRV::~TCustomPrintableRV() { FreeNotesLists(); }

void TCustomPrintableRV::DrawPage(int PageNo, gdi::Canvas& Canvas, bool Preview, bool Correction) {
  if (RVPrint && (PageNo < RVPrint->FirstPageNo() || PageNo > RVPrint->LastPageNo())) return;
  PageData().DrawPage(PageNo, PageNo, Canvas, Preview, Correction);
}

// --- the print component base ---

TCustomRVPrint::~TCustomRVPrint() = default;

void TCustomRVPrint::AttachControl() {
  rv_ = CreateDuvoZare();
  if (!rv_) throw std::logic_error("a print component makes its control");
  rv_->RVPrint = this;
}

void TCustomRVPrint::Clear() {
  rv_->Clear();
  rv_->FreeNotesLists();
  Ready = false;
}

int TCustomRVPrint::PagesCount() const { return rv_->PageData().Pages->Count(); }

int TCustomRVPrint::GetPageNo(TCustomRVData* RVData, int ItemNo, int OffsetInItem) {
  int pageNo = -1, localNo = 0, localCount = 0;
  TCustomRVData* pt = nullptr;
  TCustomMainPtblRVData& data = rv_->PageData();
  if (!data.GetPageNo(RVData, ItemNo, OffsetInItem, &data, pageNo, localNo, localCount, pt)) return -1;
  return pageNo;
}

int TCustomRVPrint::FirstPageNo() {
  if (MinPrintedItemNo < 1) return 1;
  TCustomMainPtblRVData& data = rv_->PageData();
  if (MinPrintedItemNo < data.ItemCount()) {
    const int p = GetPageNo(&data, MinPrintedItemNo, data.GetOffsBeforeItem(MinPrintedItemNo));
    return p < 0 ? 1 : p;
  }
  return std::max(1, PagesCount() + 1);
}

int TCustomRVPrint::LastPageNo() {
  TCustomMainPtblRVData& data = rv_->PageData();
  if (MaxPrintedItemNo >= 0 && MaxPrintedItemNo < data.ItemCount() - 1) {
    const int p = GetPageNo(&data, MaxPrintedItemNo, data.GetOffsAfterItem(MaxPrintedItemNo));
    if (p >= 0) return p;
  }
  return PagesCount();
}

void TCustomRVPrint::GetFirstItemOnPage(int PageNo, int& ItemNo, int& OffsetInItem) {
  int extra = -1;
  GetFirstItemOnPageEx(PageNo, ItemNo, OffsetInItem, extra);
}

void TCustomRVPrint::GetFirstItemOnPageEx(int PageNo, int& ItemNo, int& OffsetInItem, int& ExtraData) {
  rv_->PageData().GetFirstItemOnPageEx(PageNo, ItemNo, OffsetInItem, ExtraData);
}

bool TCustomRVPrint::IsComplexSoftPageBreak(int PageNo) {
  return PageNo >= 1 && PageNo <= PagesCount() && rv_->PageData().IsComplexSoftPageBreak(PageNo);
}

int TCustomRVPrint::Preview100PercentWidth() {
  TCustomMainPtblRVData& d = rv_->PageData();
  return DeviceToScreenX(rv_->StoredClientWidth + d.TmpMNormal.left + d.TmpMNormal.right, d.PrnSad);
}

int TCustomRVPrint::Preview100PercentHeight() {
  TCustomMainPtblRVData& d = rv_->PageData();
  return DeviceToScreenY(d.GetContentHeightForPage(1) + d.TmpMNormal.top + d.TmpMNormal.bottom, d.PrnSad);
}

void TCustomRVPrint::DrawPreview(int pgNo, gdi::Canvas& Canvas, const gdi::Rect& PageRect) {
  TRVStyle* style = rv_->Style();
  if (!style) return;
  TCustomMainPtblRVData& d = rv_->PageData();
  const gdi::HDC dc = Canvas.Handle();
  const int oldMode = gdi::GetMapMode(dc);
  gdi::SetMapMode(dc, gdi::MM_TEXT);
  Canvas.Brush().SetColor(graphics::clWhite);
  Canvas.Brush().SetStyle(graphics::bsSolid);
  Canvas.Pen().SetColor(graphics::clWhite);
  style->GraphicInterface().FillRect(Canvas, PageRect);
  gdi::Size oldWindowExt{}, oldViewportExt{};
  gdi::Point oldViewportOrg{};
  const int oldPPI = Canvas.Font().PixelsPerInch();
  gdi::SetMapMode(dc, gdi::MM_ANISOTROPIC);
  gdi::SetWindowExtEx(dc, rv_->StoredClientWidth + d.TmpMNormal.left + d.TmpMNormal.right,
                      d.GetContentHeightForPage(pgNo) + d.TmpMNormal.top + d.TmpMNormal.bottom, &oldWindowExt);
  gdi::SetViewportExtEx(dc, PageRect.right - PageRect.left, PageRect.bottom - PageRect.top, &oldViewportExt);
  gdi::SetViewportOrgEx(dc, PageRect.left, PageRect.top, &oldViewportOrg);
  Canvas.Font().SetPixelsPerInch(d.PrnSad.ppiyDevice);
  struct Restore {
    gdi::Canvas& c;
    gdi::HDC dc;
    int ppi, mode;
    gdi::Size we, ve;
    gdi::Point vo;
    ~Restore() {
      c.Font().SetPixelsPerInch(ppi);
      gdi::SetViewportOrgEx(dc, vo.x, vo.y, nullptr);
      gdi::SetViewportExtEx(dc, ve.cx, ve.cy, nullptr);
      gdi::SetWindowExtEx(dc, we.cx, we.cy, nullptr);
      gdi::SetMapMode(dc, mode);
    }
  } restore{Canvas, dc, oldPPI, oldMode, oldWindowExt, oldViewportExt, oldViewportOrg};
  if (pgNo > 0 && pgNo <= PagesCount()) rv_->DrawPage(pgNo, Canvas, false, PreviewCorrection);
}

void TCustomRVPrint::DrawMarginsRect(gdi::Canvas& Canvas, const gdi::Rect& PageRect, int PageNo) {
  TCustomMainPtblRVData& d = rv_->PageData();
  const gdi::Rect& m = d.GetTmpMForPage(PageNo);
  const int w = rv_->StoredClientWidth, ch = d.GetContentHeightForPage(PageNo);
  const int fw = m.left + w + m.right, fh = ch + m.top + m.bottom;
  const int pw = PageRect.right - PageRect.left, ph = PageRect.bottom - PageRect.top;
  const int left = d.GetPrintableAreaLeft(PageNo);
  Canvas.Rectangle(PageRect.left + rtl::MulDiv(left, pw, fw), PageRect.top + rtl::MulDiv(m.top, ph, fh),
                   PageRect.left + rtl::MulDiv(left + w, pw, fw), PageRect.top + rtl::MulDiv(ch + m.top, ph, fh));
}

// --- the report ---

TReportDuvoZare::TReportDuvoZare()
    : TCustomPrintableRV([](TCustomDuvoZare* c) { return std::make_unique<TReportRVData>(c); }) {
  Flags &= ~FlagBit(rvflShareContents);
  Flags |= FlagBit(rvflCanUseCustomPPI);
  Name = u"DuvoZare";
}

void TReportDuvoZare::Format() {
  throw EDuvoZareError(u"Do not call DUZaduzeVavavu.DuvoZare.Format. Use DUZaduzeVavavu.Init");
}

TDUZaduzeVavavu::TDUZaduzeVavavu() {
  AttachControl();
  SetColorMode(rvcmColor);
}

std::unique_ptr<TCustomPrintableRV> TDUZaduzeVavavu::CreateDuvoZare() { return std::make_unique<TReportDuvoZare>(); }

void TDUZaduzeVavavu::Init(gdi::Canvas& ACanvas, int APageWidth) {
  DuvoZare().FreeNotesLists();
  if (++FormattingID == 10000) FormattingID = 0;
  DuvoZare().ReportData().Init(ACanvas, APageWidth);
}

bool TDUZaduzeVavavu::FormatNextPage(int AMaxHeight) {
  TReportRVData& data = DuvoZare().ReportData();
  data.CurHeight = AMaxHeight;
  return data.FormatNextPage(AMaxHeight);
}

void TDUZaduzeVavavu::DrawPage(int APageNo, gdi::Canvas& ACanvas, bool APreview, int AHeight) {
  DuvoZare().ReportData().CurHeight = AHeight;
  DuvoZare().DrawPage(APageNo, ACanvas, APreview, PreviewCorrection);
}

void TDUZaduzeVavavu::DrawPageAt(int Left, int Top, int APageNo, gdi::Canvas& ACanvas, bool APreview,
                                 int AHeight) {
  TRVStyle* style = DuvoZare().Style();
  if (!style) return;
  TRVGraphicInterface& gi = style->GraphicInterface();
  gdi::Point old{};
  gi.SetWindowOrgEx(ACanvas, -Left, -Top, &old);
  struct Restore {
    TRVGraphicInterface& gi;
    gdi::Canvas& c;
    gdi::Point p;
    ~Restore() { gi.SetWindowOrgEx(c, p.x, p.y, nullptr); }
  } restore{gi, ACanvas, old};
  DrawPage(APageNo, ACanvas, APreview, AHeight);
}

int TDUZaduzeVavavu::GetLastPageHeight() const {
  const TReportRVData& d = DuvoZare().ReportData();
  return d.TmpTMPix + EndAt + d.TmpBMPix;
}

int TDUZaduzeVavavu::GetDispPageNo(int PageNo) {
  int n = TCustomRVPrint::GetDispPageNo(PageNo);
  if (OnGetPageNumber) OnGetPageNumber(this, PageNo, n);
  return n;
}

}  // namespace richtext
