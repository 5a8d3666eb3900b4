// Printing a table whole: its printing draw item with a printable copy of
// every main cell, and the drawing core that places each copy in its cell
// and draws the cell's page there. Borders, rules and backgrounds are not
// drawn here.
#include <algorithm>

#include "richtext/format/graphic_interface.h"
#include "richtext/tables/table.h"

namespace richtext {

// ---------------------------------------------------------------- printable cells

TCellPtblRVData::TCellPtblRVData(TCustomDuvoZare* Control, TRVTableCellData* Source, TCustomPrintableRVData* Parent)
    : TCustomMultiPagePtblRVData(Control), FSourceDataForPrinting(Source), FParentPrintData(Parent) {
  ShareItemsFrom(*Source);
}

void TCellPtblRVData::InitScreenAndDeviceRecord(TRVScreenAndDevice& sad, gdi::Canvas&) {
  sad = Printable().PageData().PrnSad;
}

int TCellPtblRVData::GetPageStartY(int PageNo, int GlobalPageNo) {
  const int y = -Top - DY;
  return Pages->Count() > 0 ? y + TCustomMultiPagePtblRVData::GetPageStartY(PageNo, GlobalPageNo) : y;
}

// ---------------------------------------------------------------- the printing draw item

std::unique_ptr<TRVDrawLineInfo> TRVTableItemInfo::CreatePrintingDrawItem(TCustomRVData* RVData, const TParaInfo&,
                                                                          const TRVScreenAndDevice& sad) {
  auto* parent = dynamic_cast<TCustomPrintableRVData*>(RVData);
  if (!parent) return nullptr;
  auto pi = std::make_unique<TRVTablePrintInfo>(this);
  pi->sad = sad;
  pi->FHeadingRowCount = GetRealHeadingRowCount();
  const int n = ColCount();
  pi->Fmt.Rows->reserve(size_t(RowCount()) * size_t(n));
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < n; ++c) {
      TRVTableCellData* cell = GetCell(r, c);
      if (!cell) {
        pi->Fmt.Rows->push_back(nullptr);
        continue;
      }
      auto pd = std::make_unique<TCellPtblRVData>(parent->FDuvoZare, cell, parent);
      pd->FColor = GetCellColor(r, c, true, true);
      pd->Transparent = IsCellTransparent(r, c);
      pd->FirstParaListNo = cell->FirstParaListNo;
      pd->FirstParaLevel = cell->FirstParaLevel;
      pi->Fmt.Rows->push_back(std::move(pd));
    }
  return pi;
}

// ---------------------------------------------------------------- drawing

struct TablePainter {
  TRVTableItemInfo& t;
  gdi::Canvas& canvas;
  TRVTableItemFormattingInfo& info;
  TRVStyle& s;
  const TRVScreenAndDevice* sad;
  int P, VP, HS, VS, CB, CBY;

  TablePainter(TRVTableItemInfo& table, gdi::Canvas& c, TRVTableItemFormattingInfo& i, TRVStyle& sheet)
      : t(table), canvas(c), info(i), s(sheet), sad(table.cursad) {
    P = s.GetAsDevicePixelsX(t.CellHPadding(), sad);
    VP = s.GetAsDevicePixelsY(t.CellVPadding(), sad);
    HS = s.GetAsDevicePixelsX(t.CellHSpacing(), sad);
    VS = s.GetAsDevicePixelsY(t.CellVSpacing(), sad);
    CB = s.GetAsDevicePixelsX(t.CellBorderWidth(), sad);
    CBY = s.GetAsDevicePixelsY(t.CellBorderWidth(), sad);
  }

  // The offset of content h high in a space a high, by the cell's alignment.
  static int VOffset(TRVCellVAlign align, int a, int h) {
    switch (align) {
      case rvcMiddle: return std::max(0, (a - h) / 2);
      case rvcBottom: return std::max(0, a - h);
      default: return 0;
    }
  }

  void DrawPrintedCell(int r, int c, int Left, int Top, bool Preview, int PageNo) {
    const int n = t.ColCount();
    TCellPtblRVData* pd = (*info.Rows)[size_t(r) * size_t(n) + size_t(c)].get();
    TRVTableCellData* cell = t.GetCell(r, c);
    if (!pd || !cell) return;
    const int cellLeft = Left + pd->DX - P, cellTop = Top + pd->DY - VP;
    const int cellRight = cellLeft + pd->Width + 2 * P, cellBottom = cellTop + pd->Height + 2 * VP;
    pd->Left = Left;
    pd->Top = Top;
    const TRVDocRotation rot = cell->GetRotation();
    const int avail = rot == rvrot90 || rot == rvrot270 ? pd->Width : pd->Height;
    const int offset = VOffset(cell->GetRealVAlign(), avail, pd->DocumentHeight);
    pd->VOffsInRotatedCell = 0;
    if (rot == rvrotNone) pd->Top += offset;
    else pd->VOffsInRotatedCell = offset;
    t.FPrintCellRow = r;
    t.FPrintCellCol = c;
    t.FPrintCellRect = gdi::Rect{cellLeft - Left, cellTop - Top, cellRight - Left, cellBottom - Top};
    // The clip region is saved and put back by itself: a saved context
    // would also restore the font the canvas believes selected.
    TRVGraphicInterface& gi = s.GraphicInterface();
    struct Restore {
      TRVTableItemInfo& t;
      TRVGraphicInterface& gi;
      gdi::Canvas& canvas;
      gdi::HRGN rgn = nullptr;
      bool valid = false;
      bool clipped = false;
      ~Restore() {
        t.FPrintCellRow = t.FPrintCellCol = -1;
        if (clipped) gi.RestoreClipRgn(canvas, rgn, valid);
      }
    } restore{t, gi, canvas};
    if (canvas.Handle()) {
      gi.IntersectClipRectEx(canvas, cellLeft, cellTop, cellRight, cellBottom, restore.rgn, restore.valid);
      restore.clipped = true;
    }
    pd->AssignItemsFrom(*cell);
    if (rot == rvrotNone) {
      pd->DrawPage(1, PageNo, canvas, Preview, false);
      return;
    }
    // A turned cell: its lines, laid out along the turned width, are drawn
    // unturned at the cell's content corner and turned there by the canvas.
    const int A = Left + pd->DX, B = Top + pd->DY, W = pd->Width, H = pd->Height, v = offset;
    gdi::XForm xf{};
    if (rot == rvrot90) xf = gdi::XForm{0, -1, 1, 0, float(A - B + v), float(A + B + H)};
    else if (rot == rvrot270) xf = gdi::XForm{0, 1, -1, 0, float(A + B + W - v), float(B - A)};
    else xf = gdi::XForm{-1, 0, 0, -1, float(2 * A + W), float(2 * B + H - v)};
    const bool advanced = gi.SetGraphicsMode(canvas, true);
    gdi::XForm old{};
    if (advanced) gi.GetWorldTransform(canvas, old);
    struct Unturn {
      TRVGraphicInterface& gi;
      gdi::Canvas& canvas;
      bool advanced;
      gdi::XForm old;
      ~Unturn() {
        if (advanced) {
          gi.SetWorldTransform(canvas, old);
        } else {
          gi.SetWorldTransform(canvas, gdi::XForm{});
          gi.SetGraphicsMode(canvas, false);
        }
      }
    } unturn{gi, canvas, advanced, old};
    if (advanced) gi.ModifyWorldTransform(canvas, xf);
    else gi.SetWorldTransform(canvas, xf);
    pd->DrawPage(1, PageNo, canvas, Preview, false);
  }

  // The whole table at (Left, Top): cells in row-major order, each with its
  // contents. Rows are drawn while they start inside ClipBottom.
  void PaintPrinted(int Left, int Top, int ClipBottom, bool Preview, int PageNo) {
    if (t.ColCount() == 0 || !info.Rows) return;
    const int rows = std::min<int>(t.RowCount(), static_cast<int>(info.RowStarts.size()));
    for (int r = 0; r < rows; ++r) {
      if (Top + info.RowStarts[size_t(r)] - CBY > ClipBottom) break;
      for (int c = 0; c < t.ColCount(); ++c) DrawPrintedCell(r, c, Left, Top, Preview, PageNo);
    }
  }
};

void TRVTableItemInfo::PaintFullWidth(int Left, int, int Top, gdi::Canvas& Canvas, TRVItemDrawStates State_,
                                      TRVStyle& Style, const gdi::Rect&, TCustomRVData* RVData, TRVDrawLineInfo& dli,
                                      int ExtraX, int ExtraY, const TRVPaintItemPart*, bool ForMetafile) {
  // The scroll (or page) offsets come apart from the position.
  const int placedLeft = Left, placedTop = Top;
  Left -= ExtraX;
  Top -= ExtraY;
  // A printed page paints its items in print mode: the table prints itself.
  if (auto* pi = dynamic_cast<TRVTablePrintInfo*>(&dli); pi && (State_ & rvidsPrinting)) {
    TRVColorMode mode = rvcmPrinterColor;
    if (auto* p = dynamic_cast<TCustomPrintableRVData*>(RVData)) mode = p->QueryColorMode();
    Print(Canvas, Left, Top, Left + pi->Width, (State_ & rvidsPreview) != 0, (State_ & rvidsPreviewCorrection) != 0,
          pi->sad, -1, mode, RVData, dli, 0, ForMetafile);
    return;
  }
  // On screen each cell paints its own draw items: its offsets place it
  // below the table's client position, the scroll offsets come on top.
  MyClientLeft = placedLeft;
  MyClientTop = placedTop;
  (void)Style;
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c)
      if (TRVTableCellData* cell = GetCell(r, c))
        cell->PaintTo(Canvas, gdi::Rect{0, 0, 0, 0}, false, false, false, false, false, ExtraX, ExtraY, 0, -1,
                      nullptr, nullptr, ForMetafile);
}

void TRVTableItemInfo::Print(gdi::Canvas& Canvas, int X, int Y, int, bool Preview, bool, const TRVScreenAndDevice& sad,
                             int, TRVColorMode, TCustomRVData*, TRVDrawLineInfo& dli, int PageNo, bool) {
  auto* pi = dynamic_cast<TRVTablePrintInfo*>(&dli);
  TRVStyle* sheet = GetRVStyle();
  if (!pi || !sheet) return;
  const TRVScreenAndDevice* old = cursad;
  cursad = &sad;
  struct Back {
    TRVTableItemInfo& t;
    const TRVScreenAndDevice* old;
    ~Back() { t.cursad = old; }
  } back{*this, old};
  MyClientLeft = X;
  MyClientTop = Y;
  // Rows below the page cannot show: a table printed whole stops there.
  gdi::Rect clip{};
  int clipBottom = INT32_MAX;
  if (Canvas.Handle() && gdi::GetClipBox(Canvas.Handle(), clip) != 0 && clip.bottom > clip.top) clipBottom = clip.bottom;
  TablePainter painter(*this, Canvas, pi->Fmt, *sheet);
  painter.PaintPrinted(X, Y, clipBottom, Preview, PageNo);
}

}  // namespace richtext
