// What a formatted document offers the window that shows it: repaint
// requests, item and caret coordinates, scrolling a rectangle into view,
// the canvas transform of rotated documents, XOR feedback, mouse capture,
// the drop caret, focus among focusable items, protection tests and the
// checkpoint-visible event.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "richtext/format/formatted_data.h"
#include "richtext/format/graphic_interface.h"

namespace richtext {

void TCustomRVFormattedData::InvalidateRect(const gdi::Rect& R) {
  if (!ViewHost) return;
  if (IsRotationUsed() || IsLineOrderReversed()) ViewHost->Invalidate();
  else ViewHost->InvalidateRect(R);
}

void TCustomRVFormattedData::InvalidateDrawItem(int DrawItemNo, int Spacing) {
  if (DrawItemNo < 0 || DrawItemNo >= DrawItems.Count()) return;
  ResetSubCoords();
  const TRVDrawLineInfo* d = DrawItems[DrawItemNo];
  InvalidateRect(gdi::Rect{d->Left - Spacing - GetHOffs(), d->Top - Spacing - GetVOffs(),
                           d->Left + d->Width + Spacing - GetHOffs(), d->Top + d->Height + Spacing - GetVOffs()});
}

void TCustomRVFormattedData::InvalidateHighlightedJump() {
  if (LastJumpDIMovedAboveFirst < 0) return;
  for (int i = LastJumpDIMovedAboveFirst; i <= LastJumpDIMovedAboveLast; ++i) InvalidateDrawItem(i, 5);
}

bool TCustomRVFormattedData::GetItemCoords(int ItemNo, int& Left, int& Top) {
  const int d = FindDrawItemByItem(ItemNo);
  if (d < 0) return false;
  Left = DrawItems[d]->Left;
  Top = DrawItems[d]->Top;
  return true;
}

bool TCustomRVFormattedData::GetItemCoordsAbsRoot(int ItemNo, int Part, bool AllowFloating, gdi::Rect& R) {
  const int first = FindDrawItemByItem(ItemNo);
  if (first < 0 || Part < 0 || Part >= DrawItems.Count() - first) return false;
  const TRVDrawLineInfo* d = DrawItems[first + Part];
  if (d->ItemNo != ItemNo) return false;
  auto box = [](int64_t l, int64_t t, int64_t w, int64_t h) {
    constexpr int64_t lim = int64_t{1} << 30;
    auto c = [&](int64_t v) { return int(std::clamp(v, -lim, lim)); };
    return gdi::Rect{c(l), c(t), c(l + w), c(t + h)};
  };
  R = AllowFloating ? box(d->GetObjectLeft(), d->GetObjectTop(), d->GetObjectWidth(), d->GetObjectHeight())
                    : box(d->Left, d->Top, d->Width, d->Height);
  RotateRectFromDocToScreen(R, rvtrbAbsRoot);
  return true;
}

bool TCustomRVFormattedData::GetItemClientCoords(int ItemNo, int& Left, int& Top) {
  if (!GetItemCoords(ItemNo, Left, Top)) return false;
  Left -= GetHOffs();
  Top -= GetVOffs();
  return true;
}

void TCustomRVFormattedData::GetCoordsOf(int ItemNo, int Offs, int& X, int& Top, int& Bottom) {
  int d = -1, o = 0;
  Item2DrawItem(ItemNo, Offs, d, o, 2);
  if (d < 0) {
    X = Top = Bottom = 0;
    return;
  }
  GetCoordsOfDrawItem(d, o, X, Top, Bottom);
}

void TCustomRVFormattedData::GetCoordsOfDrawItem(int DrawItemNo, int DrawItemOffs, int& X, int& Top,
                                                 int& Bottom) {
  const TRVDrawLineInfo* d = DrawItems[DrawItemNo];
  Top = d->Top;
  Bottom = d->Top + d->Height;
  X = d->Left;
  const TCustomRVItemInfo* item = GetItem(d->ItemNo);
  if (item->StyleNo < 0 || d->Length == 0) {
    if (DrawItemOffs > GetOffsBeforeDrawItem(DrawItemNo)) X = d->Left + d->Width;
    return;
  }
  const std::u16string text = RunDisplayText(d->ItemNo, d->Offs, d->Length);
  gdi::Canvas* canvas = GetFormatCanvasEx(GetCanvas());
  std::vector<int> pcp(text.size() + 2, 0);
  bool ok = false;
  if (canvas && !text.empty()) {
    const TRVBiDiMode bidi = Sheet().ParaStyles().ItemOrInvalid(GetVisibleItemParaNo(d->ItemNo)).BiDiMode;
    Sheet().ApplyStyle(*canvas, GetActualStyle(*item), bidi, true, true, nullptr, false, false, UseVerticalFonts());
    ok = Sheet().GraphicInterface().GetCaretPositions(*canvas, text.data(), int(text.size()), d->GetSpaceCount(),
                                                      d->Width - d->GetSpaceAtLeft() - d->GetTextWidth(), true,
                                                      bidi != rvbdUnspecified, pcp.data(),
                                                      d->GetLeftNoExpandIndex() - 1, d->GetRightNoExpandIndex() - 1);
  }
  const int k = std::clamp(DrawItemOffs - 1, 0, int(text.size()));
  if (ok) X = d->Left + pcp[size_t(k)];
  else if (!text.empty()) X = d->Left + int(int64_t{d->Width} * k / int64_t(text.size()));
}

void TCustomRVFormattedData::ShowRectangle(int Left, int Top, int Width, int Height) {
  if (!ViewHost) return;
  if (Left < GetHOffs() || int64_t{Left} + Width > int64_t{GetHOffs()} + GetWidth())
    ViewHost->HScrollTo(Left - GetWidth() / 4);
  const int64_t bottom = int64_t{Top} + Height;
  const int S = ViewHost->GetVSmallStep();
  const int64_t v = GetVOffs(), h = GetHeight();
  if (bottom > v + h - 2 * S && Top < v + S) return;  // taller than the view, its top already shown
  if (bottom > v + h) ViewHost->ScrollTo(int(bottom + S - h), true);
  else if (Top < v) ViewHost->ScrollTo(Top, true);
}

// --- transforms ---

void TCustomRVFormattedData::PrepareTransform(gdi::Canvas& Canvas, TRVStoreDocTransform& OldState, int ExtraX,
                                              int ExtraY, TRVTransformBase Base, int DocHeight) {
  if (DocHeight < 0) DocHeight = DocumentHeight;
  int hoffs = GetHOffs(), voffs = GetVOffs();
  TRVVerticalAlign va = GetVerticalAlign();
  if (Base == rvtrbInplaceBackground) {
    hoffs = voffs = 0;
    va = rvveraTop;
  }
  DoPrepareTransform(Canvas, OldState, ExtraX, ExtraY, hoffs, voffs, GetWidth(), GetHeight(), DocHeight, va, Base);
}

void TCustomRVFormattedData::DoPrepareTransform(gdi::Canvas& Canvas, TRVStoreDocTransform& OldState, int ExtraX,
                                                int ExtraY, int HOffs, int VOffs, int Width, int Height,
                                                int DocHeight, TRVVerticalAlign VAlign, TRVTransformBase Base) {
  (void)Base;  // documents here have no parent to turn first
  const TRVDocRotation rot = GetRotation();
  OldState.Used = rot != rvrotNone;
  if (rot == rvrotNone) return;
  TRVGraphicInterface& gi = Sheet().GraphicInterface();
  const bool advanced = gi.SetGraphicsMode(Canvas, true);
  OldState.AdvancedMode = advanced;
  if (advanced) gi.GetWorldTransform(Canvas, OldState.XForm);
  gdi::XForm xf{};
  MakeRotationTransform(xf, int(rot), HOffs + ExtraX, VOffs + ExtraY, Width, Height, DocHeight, int(VAlign));
  if (advanced) gi.ModifyWorldTransform(Canvas, xf);
  else gi.SetWorldTransform(Canvas, xf);
}

void TCustomRVFormattedData::RestoreTransform(gdi::Canvas& Canvas, const TRVStoreDocTransform& OldState) {
  if (!OldState.Used) return;
  TRVGraphicInterface& gi = Sheet().GraphicInterface();
  if (OldState.AdvancedMode) {
    gi.SetWorldTransform(Canvas, OldState.XForm);
  } else {
    gi.SetWorldTransform(Canvas, gdi::XForm{1, 0, 0, 1, 0, 0});
    gi.SetGraphicsMode(Canvas, false);
  }
}

// --- XOR feedback and mouse capture ---

void TCustomRVFormattedData::XorDrawing() {
  if (!xorDrawing_) return;
  gdi::Canvas* canvas = GetCanvas();
  TRVStoreDocTransform st;
  if (canvas) PrepareTransform(*canvas, st, 0, 0, rvtrbAbsRoot, -1);
  xorDrawing_(this, 0, MouseX, MouseY);
  if (canvas) RestoreTransform(*canvas, st);
  XorImageDrawn = !XorImageDrawn;
}

void TCustomRVFormattedData::XorDrawingEx(int X, int Y) {
  MouseX = X + GetHOffs();
  MouseY = Y + GetVOffs();
  RotateCoordsFromScreenToDoc(MouseX, MouseY, false, false);
  XorDrawing();
}

void TCustomRVFormattedData::AssignXorDrawing(TRVXorDrawing Drawing, const void* Owner) {
  ClearXorDrawing();
  xorDrawing_ = std::move(Drawing);
  xorOwner_ = Owner;
}

void TCustomRVFormattedData::UnAssignXorDrawing(const void* Owner) {
  if (!UsingThisXorDrawing(Owner)) return;
  if (!(ViewHost && ViewHost->IsDestroying())) ClearXorDrawing();
  xorDrawing_ = nullptr;
  xorOwner_ = nullptr;
  XorImageDrawn = false;
}

bool TCustomRVFormattedData::ClearXorDrawing() {
  if (!XorImageDrawn) return false;
  XorDrawing();
  return true;
}

bool TCustomRVFormattedData::CancelResize() {
  if (!FCaptureMouseItem || !xorDrawing_) return false;
  UnAssignXorDrawing(xorOwner_);
  FCaptureMouseItem = nullptr;
  if (ViewHost) ViewHost->SetCursor(0);
  return true;
}

void TCustomRVFormattedData::SetMouseCapture(TCustomRVItemInfo* Item, int& Left, int& Top) {
  const int itemNo = GetItemNo(Item);
  if (LastDIMovedAbove < 0 || LastDIMovedAbove >= DrawItems.Count() ||
      DrawItems[LastDIMovedAbove]->ItemNo != itemNo)
    LastDIMovedAbove = FindDrawItemByItem(itemNo);
  if (LastDIMovedAbove >= 0) {
    Left = DrawItems[LastDIMovedAbove]->Left;
    Top = DrawItems[LastDIMovedAbove]->Top;
  }
  FCaptureMouseItem = Item;
}

void TCustomRVFormattedData::ReleaseMouseCapture(TCustomRVItemInfo* Item) {
  if (FCaptureMouseItem == Item) FCaptureMouseItem = nullptr;
}

// --- the drop caret (the drag loop itself belongs to the desktop) ---

void TCustomRVFormattedData::SetDragDropCaret(int ItemNo, int Offs) {
  DragDropCaret.RVData = this;
  DragDropCaret.ItemNo = ItemNo;
  DragDropCaret.ItemOffs = Offs;
  int x = 0, top = 0, bottom = 0;
  GetCoordsOf(ItemNo, Offs, x, top, bottom);
  DragDropCaret.X = x;
  DragDropCaret.Y = top;
  DragDropCaret.Height = bottom - top;
}

void TCustomRVFormattedData::SetDragDropCaretTo(int X, int Y) {
  gdi::Canvas* canvas = GetCanvas();
  // Drawing the caret a second time erases it.
  if (canvas && DragDropCaret.RVData) DragDropCaret.RVData->DrawDragDropCaret(*canvas);
  int no = -1, offs = -1;
  FindDrawItemForSel(int(std::clamp<int64_t>(int64_t{X} + GetHOffs(), INT32_MIN, INT32_MAX)),
                     int(std::clamp<int64_t>(int64_t{Y} + GetVOffs(), INT32_MIN, INT32_MAX)), no, offs, false);
  if (no < 0) {
    // Nothing to drop on: no caret is left recorded as drawn.
    RemoveDragDropCaret();
    return;
  }
  int itemNo = -1, itemOffs = 0;
  DrawItem2Item(no, offs, itemNo, itemOffs);
  SetDragDropCaret(itemNo, itemOffs);
  if (canvas) DrawDragDropCaret(*canvas);
  // No item here holds documents of its own, so the caret's document scrolls.
  ShowRectangle(DragDropCaret.X, DragDropCaret.Y, 1, DragDropCaret.Height);
}

void TCustomRVFormattedData::RemoveDragDropCaret() { DragDropCaret = TRVDragDropCaretInfo{}; }

void TCustomRVFormattedData::DrawDragDropCaret(gdi::Canvas& Canvas) {
  if (DragDropCaret.RVData != this || DragDropCaret.ItemNo < 0) return;
  TRVStoreDocTransform st;
  PrepareTransform(Canvas, st, 0, 0, rvtrbRecursive, -1);
  int ox = 0, oy = 0;
  GetOrigin(ox, oy);
  Canvas.Pen().SetMode(graphics::pmNot);
  Canvas.Pen().SetWidth(1);
  Canvas.Pen().SetStyle(graphics::psDot);
  Canvas.Brush().SetStyle(graphics::bsClear);
  const int x = DragDropCaret.X + ox - GetHOffs();
  const int y = DragDropCaret.Y + oy - GetVOffs();
  Canvas.MoveTo(x, y);
  Canvas.LineTo(x, y + DragDropCaret.Height);
  Canvas.Pen().SetStyle(graphics::psSolid);
  Canvas.Pen().SetMode(graphics::pmCopy);
  RestoreTransform(Canvas, st);
}

// --- focus ---

int TCustomRVFormattedData::GetNextFocusedItem(int ItemNo, bool GoForward, TCustomRVFormattedData*& TopLevelRVData,
                                               int& TopLevelItemNo) {
  TopLevelRVData = nullptr;
  TopLevelItemNo = -1;
  if (FocusedItemNo < 0 || FocusedItemNo >= ItemCount()) FocusedItemNo = -1;
  TRVStyle* sheet = GetRVStyle();
  auto focusable = [&](int i) { return !IsItemHidden(i) && GetItem(i)->GetBoolValueEx(rvbpAllowsFocus, sheet); };
  if (GoForward) {
    const int start = (ItemNo < 0 || focusable(ItemNo)) ? ItemNo + 1 : ItemNo;
    for (int i = std::max(0, start); i < ItemCount(); ++i)
      if (focusable(i)) {
        TopLevelRVData = this;
        TopLevelItemNo = i;
        return i;
      }
  } else {
    if (ItemNo < 0) ItemNo = ItemCount();
    const int start = (ItemNo == ItemCount() || focusable(ItemNo)) ? ItemNo - 1 : ItemNo;
    for (int i = std::min(start, ItemCount() - 1); i >= 0; --i)
      if (focusable(i)) {
        TopLevelRVData = this;
        TopLevelItemNo = i;
        return i;
      }
  }
  return -1;
}

void TCustomRVFormattedData::ClearItemFocus() {
  if (FocusedItemNo >= 0 && FocusedItemNo < ItemCount()) GetItem(FocusedItemNo)->ClearFocus();
}

// --- protection ---

bool TCustomRVFormattedData::IsProtected(int ItemNo, uint16_t Option) {
  const TCustomRVItemInfo* item = GetItem(ItemNo);
  if (item->StyleNo >= 0) return Sheet().TextStyles().ItemOrInvalid(GetActualStyle(*item)).Protection & Option;
  if (Option == rvprDeleteProtect) {
    const auto* nt = dynamic_cast<const TRVNonTextItemInfo*>(item);
    if (nt && nt->DeleteProtect) return true;
  }
  const int assoc = item->AssociatedTextStyleNo();
  return assoc >= 0 && (Sheet().TextStyles().ItemOrInvalid(assoc).Protection & Option);
}

bool TCustomRVFormattedData::IsParaProtected(int ParaNo, TRVParaOption Option) {
  return Sheet().ParaStyles().ItemOrInvalid(ParaNo).Options & (1u << Option);
}

bool TCustomRVFormattedData::IsItemParaProtected(int ItemNo) {
  return IsParaProtected(GetVisibleItemParaNo(ItemNo), rvpaoReadOnly);
}

bool TCustomRVFormattedData::IsSticking(int FirstItemNo, bool NoSound) {
  (void)NoSound;  // no sound on this system
  if (ItemCount() == 0) return false;
  if (FirstItemNo < 0) return IsProtected(0, rvprStickToTop);
  if (FirstItemNo >= ItemCount() - 1) return IsProtected(ItemCount() - 1, rvprStickToBottom);
  for (uint16_t o : {rvprSticking, rvprSticking2, rvprSticking3})
    if (IsProtected(FirstItemNo, o) && IsProtected(FirstItemNo + 1, o)) return true;
  return false;
}

bool TCustomRVFormattedData::CanInsertHere(int ItemNo, int Offs) {
  if (IsItemParaProtected(ItemNo)) return false;
  if (Offs <= GetOffsBeforeItem(ItemNo)) return !IsSticking(ItemNo - 1, true);
  if (Offs >= GetOffsAfterItem(ItemNo)) return !IsSticking(ItemNo, true);
  return !IsProtected(ItemNo, rvprModifyProtect);
}

// --- the checkpoint-visible event ---

void TCustomRVFormattedData::RaiseCP(TRVCPInfo* cp) {
  if (cp == LastRaisedCP) return;
  LastRaisedCP = cp;
  if (ViewHost) ViewHost->CheckpointVisible(cp);
}

void TCustomRVFormattedData::AfterVScroll() {
  if (!ViewHost || CPEventKind == cpeNone) return;
  const int64_t V = GetVOffs(), B = V + GetHeight();
  TRVCPInfo* prevRaising = nullptr;
  for (TRVCPInfo* cp = GetFirstCheckpoint(); cp; cp = GetNextCheckpoint(cp)) {
    if (cp == NotAddedCP()) break;
    if (!cp->RaiseEvent) continue;
    const int d = FindDrawItemByItem(cp->ItemNo);
    if (d < 0) return;
    const int64_t Y = DrawItems[d]->Top;
    if (Y < V) {
      prevRaising = cp;
      continue;
    }
    if (CPEventKind == cpeAsSectionStart) {
      TRVCPInfo* r = Y > B ? prevRaising : cp;
      if (r) RaiseCP(r);
    } else if (Y > B) {
      if (LastRaisedCP) RaiseCP(nullptr);
    } else {
      RaiseCP(cp);
    }
    return;
  }
  TRVCPInfo* end = NotAddedCP() && NotAddedCP()->RaiseEvent ? NotAddedCP() : nullptr;
  if (end && DocumentHeight < B) {
    RaiseCP(end);
  } else if (CPEventKind == cpeAsSectionStart) {
    if (prevRaising) RaiseCP(prevRaising);
  } else if (LastRaisedCP) {
    RaiseCP(nullptr);
  }
}

}  // namespace richtext
