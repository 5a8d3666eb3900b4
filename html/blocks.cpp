#include <algorithm>

#include "html/borders.h"
#include "html/document.h"
#include "platform/gdi/canvas.h"

namespace html {

// --- construction

TBlock::TBlock(TSectionList* master, TProperties& prop, TCellBasic* anOwnerCell, bool collapse)
    : TSectionBase(master), MyCell(std::make_unique<TBlockCell>(master)), OwnerCell(anOwnerCell) {
  MyCell->OwnersTag = prop.PropTag;
  MyCell->Owner = this;
  prop.GetVMarginArray(MargArrayO);
  ClearAttrType clr;
  if (prop.GetClear(clr)) ClearAttr = clr;
  AlignmentType fl;
  FloatLR = prop.GetFloat(fl) ? fl : ANone;
  BorderStyle = prop.GetBorderStyle();
  if (IsInt(prop.Props[Color_])) FGColor = std::get<int32_t>(prop.Props[Color_]);
  EmSize = prop.EmSize;
  ExSize = prop.ExSize;
  DisplayNone = prop.DisplayNone();
  BlockTitle = prop.PropTitle;
  Positioning = prop.GetPosition();
  if (Positioning == posAbsolute) FloatLR = ANone;
  Visibility = prop.GetVisibility();
  prop.GetPageBreaks(BreakBefore, BreakAfter, KeepIntact);
  if (Positioning != posStatic) {
    ZIndex = static_cast<int>(std::clamp<long long>(10LL * prop.GetZIndex(), -1'000'000'000, 1'000'000'000));
    if (Positioning == posAbsolute) {
      if (ZIndex == 0) ZIndex = 1;
      ownIMgr_ = std::make_unique<IndentManager>();
      MyCell->IMgr = ownIMgr_.get();
    }
  }
  if (FloatLR != ANone && ZIndex == 0) ZIndex = 1;
  TagClass = prop.PropTag + u"." + prop.PropClass;
  if (collapse) CollapseMargins();
  HideOverflow = prop.IsOverflowHidden();
  const std::u16string align = prop.Text(TextAlign);
  Justify = align == u"right" ? Right : align == u"center" ? Centered : Left;
}

TBlock::TBlock(TSectionList* master, const TBlock& t2)
    : TSectionBase(master, t2),
      MargArray(t2.MargArray),
      MyCell(std::make_unique<TBlockCell>(master)),
      EmSize(t2.EmSize),
      ExSize(t2.ExSize),
      FGColor(t2.FGColor),
      BorderStyle(t2.BorderStyle),
      FloatLR(t2.FloatLR),
      ClearAttr(t2.ClearAttr),
      Positioning(t2.Positioning),
      Visibility(t2.Visibility),
      BottomAuto(t2.BottomAuto),
      BreakBefore(t2.BreakBefore),
      BreakAfter(t2.BreakAfter),
      KeepIntact(t2.KeepIntact),
      DisplayNone(t2.DisplayNone),
      HideOverflow(t2.HideOverflow),
      Justify(t2.Justify),
      MargArrayO(t2.MargArrayO),
      TagClass(t2.TagClass) {
  MyCell->OwnersTag = t2.MyCell->OwnersTag;
  MyCell->Owner = this;
  for (const auto& item : t2.MyCell->Items) {
    std::unique_ptr<TSectionBase> copy = item->CreateCopy(master);
    copy->ParentSectionList = master;
    MyCell->Items.push_back(std::move(copy));
  }
  if (Positioning == posAbsolute) {
    ownIMgr_ = std::make_unique<IndentManager>();
    MyCell->IMgr = ownIMgr_.get();
  }
}

std::unique_ptr<TSectionBase> TBlock::CreateCopy(TSectionList* master) const {
  return std::make_unique<TBlock>(master, *this);
}

TBlock::~TBlock() {
  if (!registeredId_.empty() && ParentSectionList) ParentSectionList->IDNameList.RemoveObject(registeredId_, this);
}

void TBlock::RegisterId(const std::u16string& id) {
  if (id.empty() || !ParentSectionList) return;
  if (!registeredId_.empty()) ParentSectionList->IDNameList.RemoveObject(registeredId_, this);
  registeredId_ = id;
  ParentSectionList->IDNameList.AddObject(id, this);
}

void TBlock::CollapseMargins() {
  bool topAuto = false;
  ResolveVerticalMargins(MargArrayO, 400, EmSize, ExSize, MargArray, topAuto, BottomAuto);
  int& mt = MargArray[MarginTop];
  if (Positioning == posAbsolute) {
    if (topAuto) mt = 0;
    return;
  }
  if (FloatLR == ALeft || FloatLR == ARight) return;
  if (!OwnerCell) return;
  TSectionBase* p = nullptr;
  for (auto it = OwnerCell->Items.rbegin(); it != OwnerCell->Items.rend(); ++it) {
    auto* b = dynamic_cast<TBlock*>(it->get());
    if (b && b->Positioning == posAbsolute) continue;
    p = it->get();
    break;
  }
  const std::u16string& tag = OwnerCell->OwnersTag;
  if (!p) {
    if (topAuto) mt = 0;
    else if ((tag == u"default" || tag == u"body") && OwnerCell->Owner)
      mt = std::max(0, mt - OwnerCell->Owner->MargArray[MarginTop]);
  } else if (auto* pb = dynamic_cast<TBlock*>(p)) {
    const int lm = pb->MargArray[MarginBottom];
    pb->MargArray[MarginBottom] = 0;
    const int negatives = (lm < 0) + (mt < 0);
    if (negatives == 0) mt = std::max(mt, lm);
    else if (negatives == 1) mt = mt + lm;
    else mt = std::min(mt, lm);
  } else if (tag == u"li" && topAuto && (TagClass.starts_with(u"ul.") || TagClass.starts_with(u"ol."))) {
    mt = 0;
  }
}

// --- widths

void TBlock::MinMaxWidth(gdi::Canvas& canvas, int& min, int& max) {
  if (DisplayNone || Positioning == posAbsolute) {
    min = max = 0;
    return;
  }
  int autoCount = 0;
  ResolveBoxValues(MargArrayO, 0, 400, MargArray, autoCount, EmSize, ExSize);
  int w = MargArray[Width];
  HideOverflow = HideOverflow && w != AutoValue && w > 20;
  int cMin, cMax;
  if (HideOverflow) cMin = cMax = w;
  else MyCell->MinMaxWidth(canvas, cMin, cMax);
  int ml = MargArray[MarginLeft], mr = MargArray[MarginRight];
  if (ml == AutoValue) ml = 0;
  if (mr == AutoValue) mr = 0;
  if (w == AutoValue) w = 0;
  const int hz = MargArray[PaddingLeft] + MargArray[PaddingRight] + MargArray[BorderLeftWidth] +
                 MargArray[BorderRightWidth];
  min = ml + mr + hz + std::max(cMin, w);
  max = w > 0 ? min : ml + mr + hz + std::max(cMax, w);
}

int TBlock::FindWidth(gdi::Canvas& canvas, int aWidth, int, int autoCount) {
  int cMin, cMax;
  MyCell->MinMaxWidth(canvas, cMin, cMax);
  int& w = MargArray[Width];
  int& ml = MargArray[MarginLeft];
  int& mr = MargArray[MarginRight];
  HideOverflow = HideOverflow && w != AutoValue && w > 20;
  const int hz = MargArray[PaddingLeft] + MargArray[PaddingRight] + MargArray[BorderLeftWidth] +
                 MargArray[BorderRightWidth];
  const bool floated = FloatLR == ALeft || FloatLR == ARight;
  auto fillW = [&] {
    if (Positioning == posAbsolute) w = std::max(cMin, aWidth - hz - ml - mr - LeftP);
    else if (!floated) w = std::max(cMin, aWidth - hz - ml - mr);
    else w = std::min(cMax, aWidth - hz - ml - mr);
  };
  auto fillML = [&] { ml = std::max(0, aWidth - hz - mr - w); };
  auto fillMR = [&] { mr = std::max(0, aWidth - hz - ml - w); };
  switch (autoCount) {
    case 0:
      if (!HideOverflow) w = std::max(cMin, w);
      if ((Justify == Centered || Justify == Right) && Positioning == posStatic && !floated && ml == 0 && mr == 0) {
        const int d = std::max(0, aWidth - w - hz);
        if (Justify == Centered) ml = mr = d / 2;
        else ml = d;
      }
      break;
    case 1:
      if (w == AutoValue) {
        fillW();
      } else {
        if (!HideOverflow) w = std::max(w, cMin);
        if (mr != AutoValue) fillML();
        else if (!floated) fillMR();
        else mr = 0;
      }
      break;
    case 2:
      if (w == AutoValue) {
        if (ml == AutoValue) ml = 0;
        else mr = 0;
        fillW();
      } else {
        if (!HideOverflow) w = std::max(w, cMin);
        const int d = std::max(0, aWidth - w - hz);
        ml = mr = d / 2;
      }
      break;
    default:
      ml = mr = 0;
      fillW();
      break;
  }
  return w;
}

// --- layout

int TBlock::DrawLogic(gdi::Canvas& canvas, int x, int y, int xRef, int yRef, int aWidth, int aHeight, int blHt,
                      IndentManager& iMgr, int& maxWidth, int& curs) {
  if (DisplayNone) {
    SectionHeight = DrawHeight = ContentBot = DrawBot = maxWidth = 0;
    return 0;
  }
  YDraw = y;
  int cl, cr;
  iMgr.GetClearY(cl, cr);
  if (ClearAttr == clLeft) ClearAddon = std::max(0, cl - y - 1);
  else if (ClearAttr == clRight) ClearAddon = std::max(0, cr - y - 1);
  else if (ClearAttr == clAll) ClearAddon = std::max({0, cl - y - 1, cr - y - 1});
  else ClearAddon = 0;
  StartCurs = curs;
  maxWidth = aWidth;
  const int x0 = x;
  int autoCount = 0;
  ResolveBoxValues(MargArrayO, aWidth, aHeight, MargArray, autoCount, EmSize, ExSize);
  TopP = MargArray[TopPos];
  LeftP = MargArray[LeftPos];
  const int ml = MargArray[MarginLeft], mr = MargArray[MarginRight];
  const int pl = MargArray[PaddingLeft], pr = MargArray[PaddingRight];
  const int bl = MargArray[BorderLeftWidth], br = MargArray[BorderRightWidth];
  if (Positioning == posRelative) {
    if (TopP == AutoValue) TopP = 0;
    if (LeftP == AutoValue) LeftP = 0;
  } else if (Positioning == posAbsolute) {
    if (TopP == AutoValue) TopP = 0;
    if (LeftP == AutoValue) {
      const int w = MargArray[Width];
      LeftP = MargArray[RightPos] == AutoValue || autoCount != 0
                  ? 0
                  : aWidth - MargArray[RightPos] - w - mr - ml - pl - pr - bl - br;
    }
    x = LeftP;
    y = yRef + TopP;
  }
  NewWidth = FindWidth(canvas, aWidth, aHeight, autoCount);
  const int mlNow = MargArray[MarginLeft] == AutoValue ? 0 : MargArray[MarginLeft];
  const int mrNow = MargArray[MarginRight] == AutoValue ? 0 : MargArray[MarginRight];
  IndentManager* cellMgr = &iMgr;
  if (Positioning == posAbsolute) {
    RefIMgr = &iMgr;
    cellMgr = ownIMgr_.get();
    cellMgr->Clear();
    cellMgr->Reset(0, NewWidth);
    cellMgr->Width = NewWidth;
  }
  MyCell->IMgr = cellMgr;
  const void* savedId = cellMgr->CurrentID;
  cellMgr->CurrentID = this;
  const int mt = MargArray[MarginTop], pt = MargArray[PaddingTop], bt = MargArray[BorderTopWidth];
  const int y1 = y + ClearAddon;
  DrawTop = mt <= 0 ? y1 + mt : y1;
  if (FloatLR == ALeft) Indent = std::max(x, iMgr.LeftIndent(y1)) + mlNow + pl + bl - x;
  // The right edge in the same terms as the left one: the manager answers
  // page X, the available width counts from X.
  else if (FloatLR == ARight) Indent = std::min(x + aWidth, iMgr.RightSide(y1)) - x - mrNow - pr - br - NewWidth;
  else Indent = mlNow + pl + bl;
  ContentTop = y1 + mt + pt + bt;
  x += Indent;
  ContentLeft = x;
  const int lfIndex = cellMgr->SetLeftIndent(x, ContentTop);
  const int rtIndex = cellMgr->SetRightIndent(x + NewWidth, ContentTop);
  const int h = MargArray[Height];
  const int ah = h;
  const int bh = h > 0 ? h : aHeight > 0 ? aHeight : blHt;
  int scrollWidth = 0;
  if (Positioning == posRelative)
    MyCell->DoLogicX(canvas, x, ContentTop + TopP, xRef, ContentTop + TopP, NewWidth, ah, bh, scrollWidth, curs);
  else if (Positioning == posAbsolute)
    MyCell->DoLogicX(canvas, x, ContentTop, xRef + LeftP + mlNow + bl, yRef + TopP + mt + bt, NewWidth, ah, bh,
                     scrollWidth, curs);
  else
    MyCell->DoLogicX(canvas, x, ContentTop, xRef, yRef, NewWidth, ah, bh, scrollWidth, curs);
  Len = curs - StartCurs;
  if (Positioning != posStatic) maxWidth = scrollWidth + mlNow + pl + bl + pr + br + LeftP - x0;
  else maxWidth = scrollWidth + mrNow + pr + br + Indent;
  int b = MyCell->tcContentBot;
  if (Positioning == posRelative) b -= TopP;
  ClientContentBot = std::max(ContentTop, b);
  if ((HideOverflow && h > 3) || ClientContentBot - ContentTop < h) ClientContentBot = ContentTop + h;
  if (Positioning == posAbsolute) ClientContentBot = std::max(ClientContentBot, cellMgr->ImageBottom());
  const int pb = MargArray[PaddingBottom], bb = MargArray[BorderBottomWidth], mb = MargArray[MarginBottom];
  ContentBot = ClientContentBot + pb + bb + mb;
  DrawBot = std::max(ClientContentBot, MyCell->tcDrawBot) + pb + bb;
  int r = ContentBot - y;
  SectionHeight = r;
  cellMgr->FreeLeftIndentRec(lfIndex);
  cellMgr->FreeRightIndentRec(rtIndex);
  // The float registers under the enclosing block, whose right edge is then
  // the one a right float is measured from.
  cellMgr->CurrentID = savedId;
  if (FloatLR == ALeft || FloatLR == ARight || Positioning == posAbsolute) {
    DrawHeight = Positioning == posAbsolute ? 0 : r;
    if (FloatLR == ALeft) iMgr.UpdateBlock(y, x + NewWidth + mrNow + pr + br, ALeft, DrawBot - y);
    else if (FloatLR == ARight) iMgr.UpdateBlock(y, mlNow + pl + bl + mrNow + pr + br + NewWidth, ARight, DrawBot - y);
    SectionHeight = 0;
    r = 0;
  } else {
    DrawHeight = std::max(iMgr.ImageBottom() - y, SectionHeight);
  }
  if (DrawList.empty()) DrawSort();
  CheckFlowOrder();
  return r;
}

void TBlock::DrawSort() {
  DrawList.clear();
  for (const auto& item : MyCell->Items) {
    item->MyBlock = this;
    // Before the first item whose z-index is strictly greater: equal ones
    // keep document order.
    // The list is sorted by z-index, so a binary search finds that place.
    auto it = std::upper_bound(DrawList.begin(), DrawList.end(), item->ZIndex,
                               [](int z, const TSectionBase* s) { return z < s->ZIndex; });
    DrawList.insert(it, item.get());
  }
}

// --- painting

int TBlock::Draw1(gdi::Canvas& canvas, const gdi::Rect& aRect, IndentManager& iMgr, int x, int xRef, int yRef) {
  if (DisplayNone) return 0;
  const int result = YDraw + SectionHeight;
  TSectionList& list = *ParentSectionList;
  if (list.SkipDraw) {
    list.SkipDraw = false;
    return result;
  }
  if (list.OutsideTablePart() && (FloatLR == ALeft || FloatLR == ARight || Positioning == posAbsolute)) {
    bool holdsTable = false;
    for (const TBlock* b = list.PrintingTable ? list.PrintingTable->MyBlock : nullptr; b && !holdsTable;
         b = b->MyBlock)
      holdsTable = b == this;
    if (!holdsTable) return result;
  }
  int y = YDraw;
  if (list.Printing && Positioning != posAbsolute) {
    const int yo = y - list.YOff;
    const int pageH = aRect.bottom - aRect.top;
    const int mt = MargArray[MarginTop];
    auto endPage = [&](int v) {
      if (v < list.PageBottom) list.PageBottom = v;
    };
    if (BreakBefore && !list.FirstPageItem) {
      if (aRect.top + list.YOff < y + mt) {
        endPage(y + mt);
        list.SkipDraw = true;
        return result;
      }
    } else if (KeepIntact) {
      if (aRect.top < yo && y + DrawHeight > list.PageBottom && pageH > DrawHeight - mt) {
        endPage(y + mt);
        return result;
      }
    } else if (BreakAfter) {
      if (aRect.top + list.YOff < result && result < list.PageBottom) list.PageBottom = result;
    } else if (const auto* tb = dynamic_cast<const TTableBlock*>(this); tb && tb->Table && !tb->Table->HeadOrFoot) {
      // A table that starts in the lowest third of the page and would fit
      // on a page of its own starts on the next one.
      if (aRect.top + 2 * pageH / 3 < yo && y + DrawHeight > list.PageBottom && DrawHeight < pageH) {
        endPage(y + mt);
        return result;
      }
    } else if (tb && tb->Table && list.TableNestLevel == 0 &&
               (!list.PrintingTable || list.PrintingTable == tb->Table)) {
      // A table that repeats its head and foot starts on the next page when
      // its head, first body row and foot do not fit under what is above.
      const ThtmlTable& table = *tb->Table;
      const long long t = table.HeadFootAndFirstRow();
      if (aRect.top < yo && y + t > list.PageBottom && t < (list.PageHeight > 0 ? list.PageHeight : pageH)) {
        const int v = y + table.CellSpacing / 2;
        if (v < list.PageBottom) {
          list.PageShortened = true;
          list.PageBottom = v;
        }
        return result;
      }
    }
  }
  if (Visibility == viHidden) return result;
  if (Positioning == posRelative) {
    y += TopP;
    x += LeftP;
  } else if (Positioning == posAbsolute) {
    y = yRef + TopP;
    x = xRef + LeftP;
  }
  DrawBlock(canvas, aRect, iMgr, x, y, xRef, yRef);
  return result;
}

void TBlock::DrawBlock(gdi::Canvas& canvas, const gdi::Rect& aRect, IndentManager& iMgr, int x, int y, int xRef,
                       int yRef) {
  TSectionList& list = *ParentSectionList;
  const int ml = MargArray[MarginLeft] == AutoValue ? 0 : MargArray[MarginLeft];
  const int mt = MargArray[MarginTop], mb = MargArray[MarginBottom];
  const int pl = MargArray[PaddingLeft], pr = MargArray[PaddingRight], pt = MargArray[PaddingTop];
  const int bl = MargArray[BorderLeftWidth], br = MargArray[BorderRightWidth], bt = MargArray[BorderTopWidth],
            bb = MargArray[BorderBottomWidth];
  const bool floated = FloatLR == ALeft || FloatLR == ARight;
  const int xl = floated ? x + Indent - ml - pl - bl : x;
  gdi::Rect border{xl + ml, y + ClearAddon + mt - list.YOff, xl + ml + bl + pl + NewWidth + pr + br, 0};
  if (Positioning == posRelative) border.bottom = ContentBot + TopP - list.YOff - mb;
  else if (floated) border.bottom = DrawBot - list.YOff;
  else border.bottom = ContentBot - list.YOff - mb;
  const gdi::Rect padding{border.left + bl, border.top + bt, border.right - br, border.bottom - bb};
  MyRect = border;
  const Color bg = MargArray[BackgroundColor];
  if (aRect.bottom >= border.top && border.bottom >= aRect.top && bg != clNone &&
      (!list.Printing || list.PrintTableBackground)) {
    const int vt = std::max(padding.top, aRect.top - 2);
    const int vh = std::min(padding.bottom - vt, aRect.bottom - vt);
    if (vh > 0) {
      canvas.Brush().SetColor(bg | PaletteRelativeFlag);
      canvas.Brush().SetStyle(graphics::bsSolid);
      canvas.FillRect({padding.left, vt, padding.right, vt + vh});
    }
  }
  // Hidden overflow: the content is clipped to the content box.
  gdi::HRGN oldClip = nullptr, newClip = nullptr;
  if (HideOverflow)
    ClipToRect(canvas, {padding.left + pl, padding.top + pt, padding.right - pr, padding.bottom - MargArray[PaddingBottom]},
               list.Printing, oldClip, newClip);
  IndentManager& cellMgr = MyCell->IMgr ? *MyCell->IMgr : iMgr;
  const void* savedId = cellMgr.CurrentID;
  cellMgr.CurrentID = this;
  x += Indent;
  if (Positioning == posRelative) DrawTheList(canvas, aRect, NewWidth, x, xl + ml + bl + pl, y + mt + bt + pt);
  else if (Positioning == posAbsolute) DrawTheList(canvas, aRect, NewWidth, x, xl + ml + bl, y + mt + bt);
  else DrawTheList(canvas, aRect, NewWidth, x, xRef, yRef);
  cellMgr.CurrentID = savedId;
  if (HideOverflow) RestoreClip(canvas, oldClip, newClip);
  // A frame wholly off the band would not be seen.
  if (aRect.bottom >= border.top && border.bottom >= aRect.top) PaintBoxBorder(canvas, border, padding);
}

void TBlock::DrawTheList(gdi::Canvas& canvas, const gdi::Rect& aRect, int clipWidth, int x, int xRef, int yRef) {
  if (!MyCell->IMgr) return;
  IndentManager& mgr = *MyCell->IMgr;
  if (Positioning == posAbsolute && RefIMgr) {
    const void* id = mgr.CurrentID;
    mgr.Reset(RefIMgr->LfEdge, RefIMgr->LfEdge + mgr.Width);
    mgr.CurrentID = id;
  }
  mgr.ClipWidth = clipWidth;
  auto begin = DrawList.begin(), end = DrawList.end();
  if (flowOrdered_) {
    // Sections wholly above or below the band neither paint nor move the
    // page end: a long document is not walked whole for every page.
    const TSectionList& list = *ParentSectionList;
    const int top = list.YOff + aRect.top - 40, bottom = list.YOff + aRect.bottom + 40;
    begin = std::lower_bound(begin, end, top, [](const TSectionBase* s, int y) { return s->DrawBot < y; });
    end = std::upper_bound(begin, end, bottom, [](int y, const TSectionBase* s) { return y < s->YDraw; });
  }
  if (flowOrdered_) {
    for (auto it = begin; it != end; ++it) (*it)->Draw1(canvas, aRect, mgr, x, xRef, yRef);
    return;
  }
  // Out of flow order (floats, stacking): each section is looked at, but one
  // wholly above or below the band is passed over; only an absolute box may
  // paint away from where its section lies.
  const TSectionList& list = *ParentSectionList;
  const int top = list.YOff + aRect.top - 40, bottom = list.YOff + aRect.bottom + 40;
  for (TSectionBase* item : DrawList) {
    int shift = 0;
    if (const auto* block = dynamic_cast<const TBlock*>(item)) {
      if (block->Positioning == posAbsolute) {
        item->Draw1(canvas, aRect, mgr, x, xRef, yRef);
        continue;
      }
      if (block->Positioning == posRelative) shift = block->TopP;
    }
    const long long from = std::min(item->DrawTop, item->YDraw) + static_cast<long long>(shift);
    const long long to = std::max(item->DrawBot, item->YDraw + item->DrawHeight) + static_cast<long long>(shift);
    if (to < top || from > bottom) continue;
    item->Draw1(canvas, aRect, mgr, x, xRef, yRef);
  }
}

void TBlock::CheckFlowOrder() {
  flowOrdered_ = true;
  const TSectionBase* last = nullptr;
  for (const TSectionBase* item : DrawList) {
    const auto* block = dynamic_cast<const TBlock*>(item);
    if (item->ZIndex != 0 || (block && (block->Positioning != posStatic || block->FloatLR != ANone)) ||
        (last && (item->YDraw < last->YDraw || item->DrawBot < last->DrawBot))) {
      flowOrdered_ = false;
      return;
    }
    last = item;
  }
}

void TBlock::PaintBoxBorder(gdi::Canvas& canvas, const gdi::Rect& oRect, const gdi::Rect& iRect) {
  if (BorderStyle == bssNone) return;
  const auto side = [this](int i) { return static_cast<BorderStyleType>(MargArray[i]); };
  DrawBorder(canvas, oRect, iRect, ParentSectionList->Printing, MargArray[BackgroundColor],
             PackBorderStyles(side(BorderLeftStyle), side(BorderTopStyle), side(BorderRightStyle),
                              side(BorderBottomStyle)),
             MakeSideColors(MargArray[BorderLeftColor], MargArray[BorderTopColor], MargArray[BorderRightColor],
                            MargArray[BorderBottomColor]));
}

// --- queries

void TBlock::CopyToClipboard() {
  if (DisplayNone) return;
  MyCell->CopyToClipboard();
  TSectionList& list = *ParentSectionList;
  if (list.CB && TagClass.starts_with(u"p.") && MyCell->StartCurs + MyCell->Len < list.SelE)
    list.CB->AddTextCR(u"");
}

guResultType TBlock::GetURL(gdi::Canvas& canvas, int x, int y, std::unique_ptr<TUrlTarget>& urlTarg,
                            TFormControlObj*& formControl, std::u16string& aTitle) {
  if (DisplayNone) return 0;
  const int wy = y - ParentSectionList->YOff;
  const bool titled = !BlockTitle.empty() && x >= MyRect.left && x < MyRect.right && wy >= MyRect.top &&
                      wy < MyRect.bottom;
  if (titled) aTitle = BlockTitle;
  guResultType r = MyCell->GetURL(canvas, x, y, urlTarg, formControl, aTitle);
  // The block's title is an answer of its own when nothing inside gave one.
  if (titled && !(r & guTitle)) {
    aTitle = BlockTitle;
    r |= guTitle;
  }
  return r;
}

bool TBlock::PtInObject(int x, int y, TImageObj*& obj, int& ix, int& iy) {
  obj = nullptr;
  if (DisplayNone) return false;
  for (auto it = DrawList.rbegin(); it != DrawList.rend(); ++it)
    if ((*it)->DrawTop <= y && y < (*it)->DrawBot && (*it)->PtInObject(x, y, obj, ix, iy)) return true;
  return false;
}

int TBlock::FindCursor(gdi::Canvas& canvas, int x, int y, int& xr, int& yr, int& caretHt, bool& inText) {
  if (DisplayNone) return -1;
  for (auto it = DrawList.rbegin(); it != DrawList.rend(); ++it) {
    if ((*it)->DrawTop > y || y >= (*it)->DrawBot) continue;
    const int r = (*it)->FindCursor(canvas, x, y, xr, yr, caretHt, inText);
    if (r >= 0) return r;
  }
  return -1;
}

int TBlock::FindString(int from, const std::u16string& toFind, bool matchCase) {
  return DisplayNone ? -1 : MyCell->FindString(from, toFind, matchCase);
}

int TBlock::FindStringR(int from, const std::u16string& toFind, bool matchCase) {
  return DisplayNone ? -1 : MyCell->FindStringR(from, toFind, matchCase);
}

int TBlock::FindSourcePos(int docPos) { return DisplayNone ? -1 : MyCell->FindSourcePos(docPos); }

int TBlock::FindDocPos(int sourcePos, bool prev) { return DisplayNone ? -1 : MyCell->FindDocPos(sourcePos, prev); }

bool TBlock::CursorToXY(gdi::Canvas& canvas, int cursor, int& x, int& y) {
  return !DisplayNone && MyCell->CursorToXY(canvas, cursor, x, y);
}

bool TBlock::GetChAtPos(int pos, char16_t& ch, TIDObject*& obj) {
  return !DisplayNone && MyCell->GetChAtPos(pos, ch, obj);
}

void TBlock::AddSectionsToList() { MyCell->AddSectionsToList(); }

std::u16string TBlock::FormTree(const std::u16string& indent) const {
  std::u16string s = indent + TagClass + u"  " + DecimalText(MargArray[MarginTop]) + u"  " +
                     DecimalText(MargArray[MarginBottom]) + u"\r\n";
  const std::u16string inner = indent + u"   ";
  for (const auto& item : MyCell->Items) {
    if (const auto* block = dynamic_cast<const TBlock*>(item.get())) s += block->FormTree(inner);
    else if (const auto* section = dynamic_cast<const TSection*>(item.get()))
      s += inner + section->Text->BuffS.substr(0, 10) + u"\r\n";
    else s += inner + u"----\r\n";
  }
  return s;
}

// --- the body

TBodyBlock::TBodyBlock(TSectionList* master, TProperties& prop, TCellBasic* anOwnerCell)
    : TBlock(master, prop, anOwnerCell) {
  Positioning = posStatic;
  if (IsInt(prop.Props[BackgroundColor]) && std::get<int32_t>(prop.Props[BackgroundColor]) != clNone &&
      std::get<int32_t>(prop.Props[BackgroundColor]) != NoValue)
    master->SetBackground(std::get<int32_t>(prop.Props[BackgroundColor]) | PaletteRelativeFlag);
}

std::unique_ptr<TSectionBase> TBodyBlock::CreateCopy(TSectionList* master) const {
  return std::make_unique<TBodyBlock>(master, *this);
}

int TBodyBlock::DrawLogic(gdi::Canvas& canvas, int, int y, int, int, int aWidth, int aHeight, int blHt,
                          IndentManager& iMgr, int& maxWidth, int& curs) {
  YDraw = y;
  StartCurs = curs;
  int autoCount = 0;
  ResolveBoxValues(MargArrayO, aWidth, aHeight, MargArray, autoCount, EmSize, ExSize);
  const int ml = MargArray[MarginLeft] == AutoValue ? 0 : MargArray[MarginLeft];
  const int mr = MargArray[MarginRight] == AutoValue ? 0 : MargArray[MarginRight];
  const int mt = MargArray[MarginTop], mb = MargArray[MarginBottom];
  const int ls = ml + MargArray[PaddingLeft] + MargArray[BorderLeftWidth];
  NewWidth = iMgr.Width - ls - mr - MargArray[PaddingRight] - MargArray[BorderRightWidth];
  DrawTop = mt;
  MyCell->IMgr = &iMgr;
  const void* savedId = iMgr.CurrentID;
  iMgr.CurrentID = this;
  const int lfIndex = iMgr.SetLeftIndent(ls, y);
  const int rtIndex = iMgr.SetRightIndent(ls + NewWidth, y);
  ContentTop = y + mt + MargArray[PaddingTop] + MargArray[BorderTopWidth];
  ContentLeft = ls;
  int scrollWidth = 0;
  MyCell->DoLogicX(canvas, ls, ContentTop, 0, 0, NewWidth, aHeight - mt - mb, blHt, scrollWidth, curs);
  Len = curs - StartCurs;
  const int cb = std::max(ContentTop, MyCell->tcContentBot);
  ContentBot = cb + MargArray[PaddingBottom] + MargArray[BorderBottomWidth] + mb;
  DrawBot = std::max(cb, MyCell->tcDrawBot) + MargArray[PaddingBottom] + MargArray[BorderBottomWidth];
  MyCell->tcDrawTop = 0;
  MyCell->tcContentBot = 999000;
  SectionHeight = DrawBot + mb - y;
  iMgr.FreeLeftIndentRec(lfIndex);
  iMgr.FreeRightIndentRec(rtIndex);
  DrawHeight = std::max(iMgr.ImageBottom() - y, SectionHeight);
  // The width the content needs, not the width it was given: a narrow
  // document reports a narrow full display size.
  maxWidth = scrollWidth + ls + mr + MargArray[PaddingRight] + MargArray[BorderRightWidth];
  iMgr.CurrentID = savedId;
  if (DrawList.empty()) DrawSort();
  CheckFlowOrder();
  return SectionHeight;
}

int TBodyBlock::Draw1(gdi::Canvas& canvas, const gdi::Rect& aRect, IndentManager& iMgr, int, int, int) {
  const void* savedId = iMgr.CurrentID;
  iMgr.CurrentID = this;
  const int ml = MargArray[MarginLeft] == AutoValue ? 0 : MargArray[MarginLeft];
  DrawTheList(canvas, aRect, NewWidth, iMgr.LfEdge + ml + MargArray[BorderLeftWidth] + MargArray[PaddingLeft],
              iMgr.LfEdge, 0);
  iMgr.CurrentID = savedId;
  return YDraw + SectionHeight;
}

}  // namespace html

namespace html {

// --- rules

THorzLine::THorzLine(TSectionList* master, TProperties& prop, int width, bool widthPercent, int size,
                     bool hasColor, Color color, const std::u16string& align, bool noShade)
    : TSectionBase(master), NoShade(noShade) {
  if (align == u"left") Align = Left;
  else if (align == u"right") Align = Right;
  if (width > 0) {
    if (widthPercent && width <= 100) prop.Props[html::Width] = DecimalText(width) + u"%";
    else if (!widthPercent) prop.Props[html::Width] = static_cast<int32_t>(std::min(width, kMaxCssPixels));
  }
  if (size >= 1 && size <= 20) VSize = size;
  if (hasColor) {
    RuleColor = color;
    prop.Props[Color_] = static_cast<int32_t>(color);
  }
  prop.Props[html::Height] = static_cast<int32_t>(VSize);
  if (IsInt(prop.Props[Color_]) && prop.Originals[Color_]) RuleColor = std::get<int32_t>(prop.Props[Color_]);
  if (prop.Originals[TextAlign]) {
    const std::u16string a = prop.Text(TextAlign);
    if (a == u"left") Align = Left;
    else if (a == u"right") Align = Right;
    else if (a == u"center") Align = Centered;
  }
}

THorzLine::THorzLine(TSectionList* master, const THorzLine& t)
    : TSectionBase(master, t), VSize(t.VSize), RuleColor(t.RuleColor), Align(t.Align), NoShade(t.NoShade) {}

std::unique_ptr<TSectionBase> THorzLine::CreateCopy(TSectionList* master) const {
  return std::make_unique<THorzLine>(master, *this);
}

int THorzLine::DrawLogic(gdi::Canvas&, int x, int y, int, int, int aWidth, int, int, IndentManager& iMgr,
                         int& maxWidth, int& curs) {
  YDraw = ContentTop = DrawTop = y;
  StartCurs = curs;
  Indent = std::max(x, iMgr.LeftIndent(y));
  Width = std::min(x + aWidth - Indent, iMgr.RightSide(y) - Indent);
  maxWidth = Width;
  SectionHeight = DrawHeight = VSize;
  ContentBot = DrawBot = y + VSize;
  return VSize;
}

int THorzLine::Draw1(gdi::Canvas& canvas, const gdi::Rect& aRect, IndentManager&, int x, int, int) {
  const int result = YDraw + SectionHeight;
  TSectionList& list = *ParentSectionList;
  const int yo = YDraw - list.YOff;
  if (yo > aRect.bottom || yo + VSize < aRect.top || (list.Printing && YDraw >= list.PageBottom) ||
      list.OutsideTablePart())
    return result;
  x = Indent;
  const int xr = x + Width - 1;
  gdi::HDC dc = canvas.Handle();
  if (RuleColor == clNone) {
    const bool mono = list.Printing && gdi::GetDeviceCaps(dc, gdi::BITSPIXEL) == 1 &&
                      gdi::GetDeviceCaps(dc, gdi::PLANES) == 1;
    const bool black = NoShade || mono;
    const bool whiteBack = (list.BackGround & 0xFFFFFF) == 0xFFFFFF ||
                           (list.BackGround == clWindow && (graphics::ColorToRGB(clWindow) & 0xFFFFFF) == 0xFFFFFF);
    const Color light = black ? graphics::clBlack : list.Printing || whiteBack ? graphics::clSilver : clBtnHighlight;
    const Color dark = black ? graphics::clBlack : clBtnShadow;
    auto lines = [&](Color c, std::initializer_list<gdi::Point> pts) {
      gdi::HPEN pen = gdi::CreatePen(gdi::PS_SOLID, 1, graphics::ColorToRGB(c) & 0xFFFFFF);
      gdi::HPEN old = gdi::SelectObject(dc, pen);
      auto it = pts.begin();
      gdi::MoveToEx(dc, it->x, it->y, nullptr);
      for (++it; it != pts.end(); ++it) gdi::LineTo(dc, it->x, it->y);
      gdi::SelectObject(dc, old);
      gdi::DeleteObject(pen);
    };
    lines(light, {{xr, yo}, {xr, yo + VSize - 1}, {x, yo + VSize - 1}});
    lines(dark, {{x, yo + VSize - 1}, {x, yo}, {xr, yo}});
  } else {
    FillRectColor(canvas, x, yo, xr + 1, yo + VSize, RuleColor | PaletteRelativeFlag);
  }
  list.FirstPageItem = false;
  return result;
}

void THorzLine::CopyToClipboard() {
  if (ParentSectionList->CB) ParentSectionList->CB->AddTextCR(u"");
}

std::unique_ptr<TSectionBase> THRBlock::CreateCopy(TSectionList* master) const {
  return std::make_unique<THRBlock>(master, *this);
}

int THRBlock::FindWidth(gdi::Canvas&, int aWidth, int, int) {
  if (Positioning == posAbsolute) Align = Left;
  int& ml = MargArray[MarginLeft];
  int& mr = MargArray[MarginRight];
  if (ml == AutoValue) ml = 0;
  if (mr == AutoValue) mr = 0;
  const int ls = ml + MargArray[PaddingLeft] + MargArray[BorderLeftWidth];
  const int rs = mr + MargArray[PaddingRight] + MargArray[BorderRightWidth];
  int& w = MargArray[html::Width];
  if (w < 1) w = std::max(15, aWidth - ls - rs);
  else w = std::min(w, aWidth - ls - rs);
  if (Align != Left) {
    const int d = aWidth - w - ls - rs;
    if (d > 0) ml += Align == Centered ? d / 2 : d;
  }
  if (MyHRule) MyHRule->VSize = MargArray[html::Height];
  return w;
}

// --- list items

TBlockLI::TBlockLI(TSectionList* master, TProperties& prop, TCellBasic* anOwnerCell, const std::u16string& listKind,
                   bool plain, char16_t indexType, int listNumb, int listLevel)
    : TBlock(master, prop, anOwnerCell), ListNumb(listNumb) {
  if (listKind == u"ol") {
    ListType = ltOrdered;
    ListStyleType = indexType == u'A'   ? lbUpperAlpha
                    : indexType == u'I' ? lbUpperRoman
                    : indexType == u'a' ? lbLowerAlpha
                    : indexType == u'i' ? lbLowerRoman
                                        : lbDecimal;
  } else if (listKind == u"ul" || listKind == u"dir" || listKind == u"menu") {
    ListType = ltUnordered;
    if (plain) ListStyleType = lbNone;
    else ListStyleType = listLevel % 3 == 1 ? lbDisc : listLevel % 3 == 2 ? lbCircle : lbSquare;
  } else if (listKind == u"dl") {
    ListType = ltDefinition;
  } else {
    ListType = ltAlone;
    ListStyleType = lbDisc;
    const PropValue& ml = MargArrayO[MarginLeft];
    if (!IsInt(ml) || std::get<int32_t>(ml) == NoValue || std::get<int32_t>(ml) == 0)
      MargArrayO[MarginLeft] = int32_t{16};
  }
  const ListBulletType styled = prop.GetListStyleType();
  if (styled != lbBlank) ListStyleType = styled;
  ListFont = prop.GetSharedFont();
}

TBlockLI::TBlockLI(TSectionList* master, const TBlockLI& t2)
    : TBlock(master, t2),
      ListType(t2.ListType),
      ListNumb(t2.ListNumb),
      ListStyleType(t2.ListStyleType),
      ListFont(t2.ListFont) {}

std::unique_ptr<TSectionBase> TBlockLI::CreateCopy(TSectionList* master) const {
  return std::make_unique<TBlockLI>(master, *this);
}

int TBlockLI::DrawLogic(gdi::Canvas& canvas, int x, int y, int xRef, int yRef, int aWidth, int aHeight, int blHt,
                        IndentManager& iMgr, int& maxWidth, int& curs) {
  TSectionList& list = *ParentSectionList;
  FirstLineHt = 0;
  int* const saved = list.FirstLineHtPtr;
  list.FirstLineHtPtr = &FirstLineHt;
  try {
    const int r = TBlock::DrawLogic(canvas, x, y, xRef, yRef, aWidth, aHeight, blHt, iMgr, maxWidth, curs);
    list.FirstLineHtPtr = saved;
    return r;
  } catch (...) {
    list.FirstLineHtPtr = saved;
    throw;
  }
}

std::u16string TBlockLI::NumberText(ListBulletType type, int number) {
  static constexpr const char16_t* kRoman[20] = {u"i",    u"ii",  u"iii", u"iv",  u"v",    u"vi",   u"vii",
                                                 u"viii", u"ix",  u"x",   u"xi",  u"xii",  u"xiii", u"xiv",
                                                 u"xv",   u"xvi", u"xvii", u"xviii", u"xix", u"xx"};
  std::u16string s;
  switch (type) {
    case lbLowerAlpha:
    case lbUpperAlpha:
      // Numbers below 1 show the first letter.
      s = std::u16string(1, static_cast<char16_t>((type == lbLowerAlpha ? u'a' : u'A') +
                                                  std::clamp(number - 1, 0, 25)));
      break;
    case lbLowerRoman:
    case lbUpperRoman:
      // The numerals stop at 20; numbers below 1 show the first.
      s = kRoman[std::clamp(number, 1, 20) - 1];
      if (type == lbUpperRoman)
        for (char16_t& c : s) c = static_cast<char16_t>(c - 32);
      break;
    default: s = DecimalText(number); break;
  }
  if (s.size() < 7) return s + u".";
  return s.substr(0, 7);
}

int TBlockLI::Draw1(gdi::Canvas& canvas, const gdi::Rect& aRect, IndentManager& iMgr, int x, int xRef, int yRef) {
  const int result = TBlock::Draw1(canvas, aRect, iMgr, x, xRef, yRef);
  TSectionList& list = *ParentSectionList;
  if (DisplayNone || Visibility == viHidden || FirstLineHt <= 0 || list.NoOutput || list.OutsideTablePart())
    return result;
  const int yb = FirstLineHt - list.YOff;
  if (yb < aRect.top - 50 || yb > aRect.bottom + 50) return result;
  if (ListType == ltNone || ListType == ltDefinition) return result;
  const int xc = x + Indent;
  gdi::HDC dc = canvas.Handle();
  const Color c = ListFont ? ListFont->GetColor() : FGColor;
  const gdi::COLORREF rgb = graphics::ColorToRGB(c) & 0xFFFFFF;
  switch (ListStyleType) {
    case lbBlank:
    case lbNone: break;
    case lbCircle:
    case lbDisc:
    case lbSquare: {
      gdi::HPEN pen = gdi::CreatePen(gdi::PS_SOLID, 1, rgb);
      gdi::LogBrush lb;
      lb.lbStyle = ListStyleType == lbCircle ? gdi::BS_NULL : gdi::BS_SOLID;
      lb.lbColor = rgb;
      gdi::HBRUSH brush = gdi::CreateBrushIndirect(lb);
      gdi::HPEN oldPen = gdi::SelectObject(dc, pen);
      gdi::HBRUSH oldBrush = gdi::SelectObject(dc, brush);
      if (ListStyleType == lbCircle) gdi::Ellipse(dc, xc - 16, yb - 7, xc - 9, yb);
      else if (ListStyleType == lbDisc) gdi::Ellipse(dc, xc - 15, yb - 6, xc - 10, yb - 1);
      else gdi::Rectangle(dc, xc - 15, yb - 6, xc - 10, yb - 1);
      gdi::SelectObject(dc, oldPen);
      gdi::SelectObject(dc, oldBrush);
      gdi::DeleteObject(pen);
      gdi::DeleteObject(brush);
      break;
    }
    default: {
      const std::u16string text = NumberText(ListStyleType, ListNumb);
      if (ListFont) canvas.SetFont(*ListFont);
      const int w = canvas.TextWidth(text);  // also selects the font
      const int oldMode = gdi::SetBkMode(dc, gdi::TRANSPARENT);
      const uint32_t oldAlign = gdi::SetTextAlign(dc, gdi::TA_BASELINE);
      gdi::ExtTextOutW(dc, xc - w - 10, yb, 0, nullptr, text, nullptr);
      gdi::SetTextAlign(dc, oldAlign);
      gdi::SetBkMode(dc, oldMode);
      break;
    }
  }
  return result;
}

// --- page ends

std::unique_ptr<TSectionBase> TPage::CreateCopy(TSectionList* master) const {
  return std::make_unique<TPage>(master, *this);
}

int TPage::Draw1(gdi::Canvas& canvas, const gdi::Rect& aRect, IndentManager& iMgr, int x, int xRef, int yRef) {
  const int result = TSectionBase::Draw1(canvas, aRect, iMgr, x, xRef, yRef);
  TSectionList& list = *ParentSectionList;
  if (!list.Printing || list.OutsideTablePart()) return result;
  const int yo = YDraw - list.YOff;
  if (aRect.top + 5 < yo && yo < aRect.bottom && YDraw < list.PageBottom) list.PageBottom = YDraw;
  return result;
}

}  // namespace html
