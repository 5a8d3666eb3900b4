#include "richtext/format/control_data.h"

#include <cstdio>

#include "richtext/format/scroller.h"

#include "platform/rtl/unicode.h"
#include "richtext/format/graphic_interface.h"
#include "richtext/model/engine_error.h"

namespace richtext {

// ---------------------------------------------------------------- item-owned data

TRVDataList::TRVDataList(TCustomRVData* AParentRVData)
    : Flags(FlagBit(rvflTrim) | FlagBit(rvflMouseXYAlwaysCorrect) | FlagBit(rvflCanUseCustomPPI)),
      parent_(AParentRVData) {}

TRVDataList::~TRVDataList() = default;

TRVItemFormattedData* TRVDataList::Add(std::unique_ptr<TRVItemFormattedData> Data) {
  items_.push_back(std::move(Data));
  return items_.back().get();
}

TCustomRVData* TRVItemFormattedData::GetRootData() {
  TCustomRVData* p = GetParentData();
  return p ? p->GetRootData() : this;
}

TCustomRVData* TRVItemFormattedData::GetAbsoluteRootData() {
  TCustomRVData* p = GetAbsoluteParentData();
  return p ? p->GetAbsoluteRootData() : this;
}

TRVStyle* TRVItemFormattedData::GetRVStyle() {
  TCustomRVData* p = GetParentData();
  return p ? p->GetRVStyle() : nullptr;
}

TRVOptions TRVItemFormattedData::GetOptions() {
  TCustomRVData* p = GetParentData();
  return p ? p->GetOptions() : 0;
}

void TRVItemFormattedData::SetOptions(TRVOptions Value) {
  if (TCustomRVData* p = GetParentData()) p->SetOptions(Value);
}

void TRVItemFormattedData::SetFlags(TRVFlags) {
  throw EDuvoZareError(u"This method is not supported for TRVItemFormattedData");
}

TRVBiDiMode TRVItemFormattedData::GetBiDiMode() {
  TCustomRVData* p = GetParentData();
  return p ? p->GetBiDiMode() : rvbdUnspecified;
}

void TRVItemFormattedData::ItemAction(TRVItemAction Action, TCustomRVItemInfo* Item, std::string& Text,
                                      TCustomRVData* RVData) {
  if (TCustomRVData* p = GetParentData()) p->ItemAction(Action, Item, Text, RVData);
}

std::u16string TRVItemFormattedData::GetURL(int) { return {}; }

int TRVItemFormattedData::GetNormalCursor() {
  if (GetRotation() == rvrot90 || GetRotation() == rvrot270) return crRVLayingIBeam;
  return crDefault;
}

void TRVItemFormattedData::ShowRectangleInRoot(int Left, int Top, int Width, int Height) {
  gdi::Rect R{Left, Top, Left + Width, Top + Height};
  RotateRectFromDocToScreen(R, rvtrbAbsRoot);
  if (auto* root = dynamic_cast<TCustomRVFormattedData*>(GetAbsoluteRootData()); root && root != this)
    root->ShowRectangle(R.left, R.top, R.right - R.left, R.bottom - R.top);
}

// ---------------------------------------------------------------- control data

void TRVControlData::ClearTemporal() {
  TopLevelFocusedItemNo = -1;
  TopLevelFocusedRVData = nullptr;
  TCustomRVFormattedData::ClearTemporal();
}

void TRVControlData::AdjustFocus(int NewFocusedItemNo, TCustomRVFormattedData* TopLevelRVData, int TopLevelItemNo) {
  if (TopLevelFocusedRVData && TopLevelFocusedItemNo >= 0 &&
      TopLevelFocusedItemNo < TopLevelFocusedRVData->ItemCount())
    TopLevelFocusedRVData->GetItem(TopLevelFocusedItemNo)->ClearFocus();
  FocusedItemNo = NewFocusedItemNo;
  TopLevelFocusedRVData = TopLevelRVData;
  TopLevelFocusedItemNo = TopLevelItemNo;
}

void TRVControlData::Deselect(TCustomRVItemInfo* NewPartiallySelected, bool MakeEvent) {
  if (State & StateBit(rvstDeselecting)) return;
  State |= StateBit(rvstDeselecting);
  struct Reset {
    TRVStates& s;
    ~Reset() { s &= ~StateBit(rvstDeselecting); }
  } reset{State};
  ClearItemFocus();
  const bool hadFocus = TopLevelFocusedItemNo >= 0;
  FocusedItemNo = -1;
  TopLevelFocusedItemNo = -1;
  TopLevelFocusedRVData = nullptr;
  if (hadFocus) Invalidate();
  TCustomRVFormattedData::Deselect(NewPartiallySelected, MakeEvent);
}

void TRVControlData::DoTabNavigation(bool Shift) {
  if (TopLevelFocusedRVData && TopLevelFocusedItemNo >= 0 &&
      TopLevelFocusedItemNo < TopLevelFocusedRVData->ItemCount())
    TopLevelFocusedRVData->GetItem(TopLevelFocusedItemNo)->ClearFocus();
  const bool hadFocus = FocusedItemNo >= 0;
  TCustomRVFormattedData* top = nullptr;
  int topItem = -1;
  const int found = GetNextFocusedItem(FocusedItemNo, !Shift, top, topItem);
  TopLevelFocusedRVData = top;
  TopLevelFocusedItemNo = topItem;
  FocusedItemNo = found;
  if (found >= 0 && top) {
    top->GetItem(topItem)->Focusing();
    const int d = top->FindDrawItemByItem(topItem);
    if (d >= 0) {
      const TRVDrawLineInfo* di = top->DrawItems[d];
      top->ShowRectangle(di->Left, di->Top, di->Width, di->Height);
    }
    Invalidate();
    return;
  }
  if (FocusLeaves) FocusLeaves(Shift);
  (void)hadFocus;
}

void TRVControlData::DrawFocusedRect(gdi::Canvas& Canvas) {
  TCustomRVFormattedData* data = TopLevelFocusedRVData;
  if (!data || TopLevelFocusedItemNo < 0 || TopLevelFocusedItemNo >= data->ItemCount()) return;
  TCustomRVItemInfo* item = data->GetItem(TopLevelFocusedItemNo);
  if (!GetRVStyle() || !item->GetBoolValueEx(rvbpXORFocus, GetRVStyle())) return;
  int dx = 0, dy = 0, ox = 0, oy = 0;
  data->GetOrigin(dx, dy);
  GetOrigin(ox, oy);
  Canvas.Font().SetColor(graphics::clBlack);
  Canvas.Brush().SetStyle(graphics::bsSolid);
  for (int d = data->FindDrawItemByItem(TopLevelFocusedItemNo);
       d >= 0 && d < data->DrawItems.Count() && data->DrawItems[d]->ItemNo == TopLevelFocusedItemNo; ++d) {
    const TRVDrawLineInfo* di = data->DrawItems[d];
    const int x = di->Left + dx - ox - GetHOffs(), y = di->Top + dy - oy - GetVOffs();
    GetRVStyle()->GraphicInterface().DrawFocusRect(Canvas, gdi::Rect{x - 1, y - 1, x + di->Width + 1,
                                                                     y + di->Height + 1});
  }
}

void TRVControlData::ExecuteFocused() {
  TCustomRVFormattedData* data = TopLevelFocusedRVData;
  if (data && TopLevelFocusedItemNo >= 0 && TopLevelFocusedItemNo < data->ItemCount())
    data->GetItem(TopLevelFocusedItemNo)->Execute(data);
}

bool TRVControlData::SkipsPainting() {
  if (State & StateBit(rvstSkipFormatting)) return true;
  TCustomRVData* abs = GetAbsoluteRootData();
  return abs && (abs->State & StateBit(rvstFormattingPart));
}

void TRVControlData::PaintBuffered(gdi::Canvas& Canvas) {
  if (SkipsPainting()) return;
  gdi::Rect R{};
  gdi::GetClipBox(Canvas.Handle(), R);
  const int w = R.right - R.left, h = R.bottom - R.top;
  if (w <= 0 || h <= 0) return;
  const bool xor_ = ClearXorDrawing();
  DrawFocusedRect(Canvas);
  std::u16string error;
  {
    // A memory context over a bitmap compatible with the target: painted
    // there, then copied once.
    struct Buffer {
      gdi::HDC dc;
      gdi::HBITMAP bitmap, old;
      ~Buffer() {
        gdi::SelectObject(dc, old);
        gdi::DeleteObject(bitmap);
        gdi::DeleteDC(dc);
      }
    } buffer{gdi::CreateCompatibleDC(Canvas.Handle()), gdi::CreateCompatibleBitmap(Canvas.Handle(), w, h), nullptr};
    buffer.old = gdi::SelectObject(buffer.dc, buffer.bitmap);
    const gdi::HDC memDC = buffer.dc;
    {
      gdi::Canvas mem(memDC);
      if (TRVStyle* sheet = GetRVStyle()) {
        try {
          // The background is laid out in client coordinates; the buffer holds R.
          gdi::Point old{};
          gdi::SetViewportOrgEx(memDC, -R.left, -R.top, &old);
          DrawBackground(mem, R, sheet->GraphicInterface(), true, false);
          gdi::SetViewportOrgEx(memDC, old.x, old.y, nullptr);
          VisibleParaMemo memo(*this);
          PaintTo(mem, R, false, false, false, false, true, 0, 0, 0, -1, nullptr, nullptr, false);
        } catch (const rtl::Exception& e) {
          error = e.Message();
        } catch (const std::exception& e) {
          error = rtl::FromUtf8(e.what());
        }
      }
      mem.SetHandle(nullptr);  // the canvas's objects leave the context first
    }
    gdi::BitBlt(Canvas.Handle(), R.left, R.top, w, h, memDC, 0, 0, gdi::SRCCOPY);
  }
  if (!error.empty()) {
    std::fprintf(stderr, "Error: %s\n", rtl::ToUtf8(error).c_str());
    graphics::Font f;
    f.SetName(u"Arial");
    f.SetSize(10);
    f.SetColor(graphics::clRed);
    Canvas.SetFont(f);
    Canvas.Brush().SetStyle(graphics::bsSolid);
    Canvas.Brush().SetColor(graphics::clWhite);
    Canvas.TextOut(0, 0, u"Error: " + error);
  }
  if (xor_) XorDrawing();
  DrawFocusedRect(Canvas);
}

}  // namespace richtext
