// HTML tables: the grid completed from the parsed rows, the column widths,
// the row heights, the two-pass placing of cell content, the drawing of rows
// and cells with their page rules, and the table's queries.
#include <algorithm>
#include <climits>
#include <numeric>
#include <set>

#include "html/borders.h"
#include "html/document.h"
#include "platform/gdi/canvas.h"
#include "platform/rtl/numbers.h"

namespace html {

namespace {

using rtl::MulDiv;

bool HasPercent(const std::u16string& s) { return s.find(u'%') != std::u16string::npos; }

bool HasPercent(const PropValue& v) {
  const std::u16string* t = AsText(v);
  return t && HasPercent(*t);
}

// Sums of column widths and heights stay within what one int can hold.
int Saturated(long long v) { return static_cast<int>(std::clamp<long long>(v, -kMaxTextWidth, kMaxTextWidth)); }

long long Sum(const std::vector<int>& v, size_t from, size_t to) {
  long long s = 0;
  for (size_t i = from; i < to && i < v.size(); ++i) s += v[i];
  return s;
}

// The table being laid out or drawn counts one level deeper for the time.
struct NestLevel {
  TSectionList& list;
  explicit NestLevel(TSectionList& l) : list(l) { ++list.TableNestLevel; }
  ~NestLevel() { --list.TableNestLevel; }
};

}  // namespace

// --- cells

guResultType TCellObjCell::GetURL(gdi::Canvas& canvas, int x, int y, std::unique_ptr<TUrlTarget>& urlTarg,
                                  TFormControlObj*& formControl, std::u16string& aTitle) {
  guResultType r = TCellBasic::GetURL(canvas, x, y, urlTarg, formControl, aTitle);
  const int wy = y - MasterList->YOff;
  if (x >= MyRect.left && x < MyRect.right && wy >= MyRect.top && wy < MyRect.bottom) {
    if (!(r & guTitle) && !Title.empty()) {
      aTitle = Title;
      r |= guTitle;
    }
    if (!(r & guUrl) && !Url.empty()) {
      urlTarg = std::make_unique<TUrlTarget>();
      urlTarg->URL = Url;
      urlTarg->Target = Target;
      r |= guUrl;
    }
  }
  return r;
}

TCellObj::TCellObj(TSectionList* master, AlignmentType aVAlign, const TAttributeList* attr, TProperties* prop)
    : VAlign(aVAlign), Cell(std::make_unique<TCellObjCell>(master)) {
  if (prop) {
    Cell->Title = prop->PropTitle;
    Cell->OwnersTag = prop->PropTag;
  }
  if (attr) {
    for (const TAttribute& a : *attr) {
      const std::u16string& n = a.WhichName;
      if (n == u"HREF") Cell->Url = a.Name;
      else if (n == u"TARGET") Cell->Target = a.Name;
      else if (n == u"BGCOLOR") Cell->BkGnd = ColorFromText(a.Name, false, Cell->BkColor);
      else if (n == u"COLSPAN" && a.Value > 1) ColSpan = std::min(a.Value, ThtmlTable::kMaxColSpan);
      else if (n == u"ROWSPAN" && a.Value > 1) RowSpan = std::min(a.Value, ThtmlTable::kMaxRowSpan);
      else if (n == u"WIDTH") {
        if (!HasPercent(a.Name)) {
          if (a.Value > 0) WidthAttr = std::min(a.Value, kMaxCssPixels);
        } else if (a.Value >= 1 && a.Value <= 100) {
          WidthAttr = a.Value * 10;
          AsPercent = true;
        }
      } else if (n == u"HEIGHT") {
        if (HasPercent(a.Name)) SpecHtPercent = std::clamp(a.Value, 0, 100);
        else SpecHt = std::clamp(a.Value, 0, kMaxCssPixels);
      }
    }
  }
  if (!prop) return;
  AlignmentType va;
  if (prop->GetVertAlign(va) && (va == ATop || va == AMiddle || va == ABottom)) VAlign = va;
  TVMarginArray margArrayO;
  prop->GetVMarginArray(margArrayO);
  EmSize = prop->EmSize;
  ExSize = prop->ExSize;
  int autoCount = 0;
  ResolveBoxValues(margArrayO, 100, 0, MargArray, autoCount, EmSize, ExSize);
  const int w = MargArray[Width];
  if (w > 0) {
    // The CSS percentage was resolved against 100: it is the percent itself.
    // 100% is ignored, whatever the attribute said stays.
    if (!HasPercent(margArrayO[Width])) {
      WidthAttr = std::min(w, kMaxCssPixels);
      AsPercent = false;
    } else if (w < 100) {
      WidthAttr = w * 10;
      AsPercent = true;
    }
  }
  if (MargArray[Height] > 0) SpecHt = std::min(MargArray[Height], kMaxCssPixels);
  if (const Color bg = prop->GetBackgroundColor(); bg != clNone) {
    Cell->BkGnd = true;
    Cell->BkColor = bg;
  }
  BorderStyle = prop->GetBorderStyle();
  ResolvePaddings(margArrayO, EmSize, ExSize, MargArray);
  PadTop = MargArray[PaddingTop];
  PadRight = MargArray[PaddingRight];
  PadBottom = MargArray[PaddingBottom];
  PadLeft = MargArray[PaddingLeft];
  if (BorderStyle != bssNone) {
    BrdTop = MargArray[BorderTopWidth];
    BrdRight = MargArray[BorderRightWidth];
    BrdBottom = MargArray[BorderBottomWidth];
    BrdLeft = MargArray[BorderLeftWidth];
  }
  prop->GetPageBreaks(BreakBefore, BreakAfter, KeepIntact);
}

TCellObj::TCellObj(TSectionList* master, const TCellObj& t)
    : ColSpan(t.ColSpan),
      RowSpan(t.RowSpan),
      Wd(t.Wd),
      Ht(t.Ht),
      VSize(t.VSize),
      SpecHt(t.SpecHt),
      SpecHtPercent(t.SpecHtPercent),
      YIndent(t.YIndent),
      VAlign(t.VAlign),
      WidthAttr(t.WidthAttr),
      AsPercent(t.AsPercent),
      EmSize(t.EmSize),
      ExSize(t.ExSize),
      PadTop(t.PadTop),
      PadRight(t.PadRight),
      PadBottom(t.PadBottom),
      PadLeft(t.PadLeft),
      BrdTop(t.BrdTop),
      BrdRight(t.BrdRight),
      BrdBottom(t.BrdBottom),
      BrdLeft(t.BrdLeft),
      HzSpace(t.HzSpace),
      VrSpace(t.VrSpace),
      BorderStyle(t.BorderStyle),
      Cell(std::make_unique<TCellObjCell>(master, *t.Cell)),
      MargArray(t.MargArray),
      BreakBefore(t.BreakBefore),
      BreakAfter(t.BreakAfter),
      KeepIntact(t.KeepIntact) {
  if (master->PrintTableBackground) {
    Cell->BkGnd = t.Cell->BkGnd;
    Cell->BkColor = t.Cell->BkColor;
  }
}

std::unique_ptr<TCellObj> TCellObj::Filler(TSectionList* master, int rowSpan) {
  auto f = std::make_unique<TCellObj>(master, ATop, nullptr, nullptr);
  f->ColSpan = 0;
  f->RowSpan = rowSpan;
  return f;
}

void TCellObj::ApplyTableDefaults(int cellPadding, bool border) {
  for (int* p : {&PadTop, &PadRight, &PadBottom, &PadLeft})
    if (*p < 0) *p = cellPadding;
  if (border && BorderStyle == bssNone)
    for (int* b : {&BrdTop, &BrdRight, &BrdBottom, &BrdLeft}) *b = std::max(*b, 1);
  HzSpace = PadLeft + BrdLeft + BrdRight + PadRight;
  VrSpace = PadTop + BrdTop + BrdBottom + PadBottom;
}

void TCellObj::LayoutContent(gdi::Canvas& canvas, int y, int cellSpacing, int& curs) {
  if (Cell->Count() == 0) return;
  const int e = Ht - VSize - cellSpacing - VrSpace;
  if (VAlign == ATop) YIndent = 0;
  else if (VAlign == AMiddle) YIndent = e / 2;
  // Baseline lays out like bottom.
  else if (VAlign == ABaseline || VAlign == ABottom) YIndent = e;
  int scrollWidth = 0;
  Cell->DoLogic(canvas, y + cellSpacing + PadTop + BrdTop + YIndent, Wd - HzSpace - cellSpacing,
                Ht - VrSpace - cellSpacing, 0, scrollWidth, curs);
}

void TCellObj::DrawCellBox(gdi::Canvas& canvas, const gdi::Rect& aRect, int x, int y, int cellSpacing, bool border,
                           Color light, Color dark) {
  TSectionList& list = *Cell->MasterList;
  const int yo = y - list.YOff;
  gdi::Rect box{x + cellSpacing, yo + cellSpacing, x + Wd, yo + Ht};
  if (cellSpacing < 0) --box.bottom;
  const gdi::Rect pad{box.left + BrdLeft, box.top + BrdTop, box.right - BrdRight, box.bottom - BrdBottom};
  Cell->MyRect = box;
  if (aRect.bottom < box.top) return;
  const int vt = std::max(pad.top, aRect.top - 2);
  const int vh = std::min(pad.bottom - vt, aRect.bottom - vt);
  if (Cell->BkGnd && vh > 0) {
    const Color c = Cell->BkColor | PaletteRelativeFlag;
    if (BorderStyle != bssNone)
      FillRectColor(canvas, pad.left, vt, pad.right + (MargArray[BorderRightWidth] > 0 ? 1 : 0),
                    vt + vh + (MargArray[BorderBottomWidth] > 0 ? 1 : 0), c);
    else if (border) FillRectColor(canvas, pad.left - 1, vt - 1, pad.right, vt + vh, c);
    else FillRectColor(canvas, pad.left, vt, pad.right, vt + vh, c);
  }
  if (Cell->Count() > 0 && yo < aRect.bottom + 200 && yo + Ht >= -199) {
    gdi::HRGN oldClip = nullptr, newClip = nullptr;
    // Printing widens the box a device pixel so that scaling never cuts its edge.
    ClipToRect(canvas, box, list.Printing, oldClip, newClip, true);
    try {
      Cell->Draw(canvas, aRect, Wd - HzSpace - cellSpacing, x + cellSpacing + PadLeft + BrdLeft,
                 y + PadTop + BrdTop + YIndent, aRect.left, 0);
    } catch (const std::exception&) {
      // One cell that cannot be drawn does not stop the page.
    }
    RestoreClip(canvas, oldClip, newClip);
    Cell->DrawYY = y;
  }
  const int x2 = x + Wd - 1, y2 = yo + Ht - 1;
  if (BorderStyle != bssNone) {
    const auto side = [this](int i) { return static_cast<BorderStyleType>(MargArray[i]); };
    const bool plain = BrdLeft == 1 && BrdTop == 1 && BrdRight == 1 && BrdBottom == 1 &&
                       side(BorderLeftStyle) == bssSolid && side(BorderTopStyle) == bssSolid &&
                       side(BorderRightStyle) == bssSolid && side(BorderBottomStyle) == bssSolid &&
                       MargArray[BorderLeftColor] == MargArray[BorderTopColor] &&
                       MargArray[BorderLeftColor] == MargArray[BorderRightColor] &&
                       MargArray[BorderLeftColor] == MargArray[BorderBottomColor];
    if (plain) {
      DrawRaisedRectColors(canvas, box.left, box.top, x2, y2, 1, false, MargArray[BorderLeftColor],
                           MargArray[BorderLeftColor]);
    } else {
      DrawBorder(canvas, box, pad, list.Printing, Cell->BkGnd ? Cell->BkColor : clNone,
                 PackBorderStyles(side(BorderLeftStyle), side(BorderTopStyle), side(BorderRightStyle),
                                  side(BorderBottomStyle)),
                 MakeSideColors(MargArray[BorderLeftColor], MargArray[BorderTopColor], MargArray[BorderRightColor],
                                MargArray[BorderBottomColor]));
    }
  } else if (border && Cell->Count() > 0) {
    // Empty cells get no frame.
    if (light == clBtnHighlight && dark == clBtnShadow) DrawRaisedRect(list, canvas, box.left, box.top, x2, y2, 1, false);
    else DrawRaisedRectColors(canvas, box.left, box.top, x2, y2, 1, false, dark, light);
  }
}

// --- rows

TCellList::TCellList(const TAttributeList* attr, TProperties* prop) {
  if (attr) {
    for (const TAttribute& a : *attr) {
      if (a.WhichName == u"BGCOLOR") BkGnd = ColorFromText(a.Name, false, BkColor);
      else if (a.WhichName == u"HEIGHT") {
        if (HasPercent(a.Name)) SpecRowHeightPercent = std::clamp(a.Value, 0, 100);
        else SpecRowHeight = std::clamp(a.Value, 0, kMaxCssPixels);
      }
    }
  }
  if (!prop) return;
  if (const Color bg = prop->GetBackgroundColor(); bg != clNone) {
    BkGnd = true;
    BkColor = bg;
  }
  prop->GetPageBreaks(BreakBefore, BreakAfter, KeepIntact);
}

TCellList::TCellList(TSectionList* master, const TCellList& t)
    : SpecRowHeight(t.SpecRowHeight),
      SpecRowHeightPercent(t.SpecRowHeightPercent),
      BkGnd(t.BkGnd),
      BkColor(t.BkColor),
      BreakBefore(t.BreakBefore),
      BreakAfter(t.BreakAfter),
      KeepIntact(t.KeepIntact),
      RowType(t.RowType) {
  Items.reserve(t.Items.size());
  for (const auto& c : t.Items) Items.push_back(c ? std::make_unique<TCellObj>(master, *c) : nullptr);
}

void TCellList::Add(std::unique_ptr<TCellObj> cellObj) {
  if (cellObj) {
    BreakBefore |= cellObj->BreakBefore;
    BreakAfter |= cellObj->BreakAfter;
    KeepIntact |= cellObj->KeepIntact;
    if (SpecRowHeight > 0) cellObj->SpecHt = std::max(cellObj->SpecHt, SpecRowHeight);
    else if (SpecRowHeightPercent > 0) cellObj->SpecHtPercent = std::max(cellObj->SpecHtPercent, SpecRowHeightPercent);
  }
  Items.push_back(std::move(cellObj));
}

void TCellList::InitializeRow() {
  if (!BkGnd) return;
  for (const auto& c : Items)
    if (c && !c->Cell->BkGnd) {
      c->Cell->BkGnd = true;
      c->Cell->BkColor = BkColor;
    }
}

int TCellList::DrawLogic1(gdi::Canvas& canvas, const std::vector<int>& widths, int span, int cellSpacing,
                          int availableHeight, int rowCount, int& desired, bool& heightGiven, bool& more) {
  desired = 0;
  heightGiven = more = false;
  int result = 0;
  for (size_t i = 0; i < Items.size(); ++i) {
    TCellObj* c = Items[i].get();
    if (!c || c->ColSpan <= 0) continue;
    c->Wd = Saturated(Sum(widths, i, i + static_cast<size_t>(c->ColSpan)));
    if (c->RowSpan > span) more = true;
    if (c->RowSpan != span) continue;
    int t = 0;
    if (c->SpecHt > 0) t = c->SpecHt;
    else if (c->SpecHtPercent > 0) t = MulDiv(c->SpecHtPercent, availableHeight, 100);
    else if (rowCount == 1) t = availableHeight;
    int curs = 0, scrollWidth = 0;
    c->VSize = c->Cell->DoLogic(canvas, 0, c->Wd - c->HzSpace - cellSpacing, std::max(0, t - c->VrSpace), 0,
                                scrollWidth, curs);
    result = std::max(result, c->VSize + c->VrSpace);
    if (c->SpecHt > 0) {
      result = std::max(result, std::max(c->VSize, c->SpecHt));
      heightGiven = true;
    } else if (c->SpecHtPercent > 0) {
      desired = std::max(desired, t);
      heightGiven = true;
    }
  }
  desired = std::max(desired, result);
  return result;
}

void TCellList::DrawLogic2(gdi::Canvas& canvas, int y, int cellSpacing, int& curs) {
  for (const auto& c : Items)
    if (c && c->ColSpan > 0) c->LayoutContent(canvas, y, cellSpacing, curs);
}

int TCellList::Draw(gdi::Canvas& canvas, TSectionList& list, const gdi::Rect& aRect, const std::vector<int>& widths,
                    int x, int y, int yOffset, int cellSpacing, bool border, Color light, Color dark) {
  const int yo = y - yOffset;
  const int bottom = y + RowHeight;
  const int half = cellSpacing / 2;
  if (list.Printing) {
    auto endPage = [&list](int v) {
      if (v < list.PageBottom) {
        list.PageShortened = true;
        list.PageBottom = v;
      }
    };
    const int pageH = aRect.bottom - aRect.top;
    const bool atTop = aRect.top >= yo;
    // Nothing drawn on the page yet counts as its top: the body's margin
    // above a first row must not leave an empty page.
    if (BreakBefore && !atTop && !list.FirstPageItem) {
      endPage(y + half);
      return bottom;
    }
    if (KeepIntact && !atTop) {
      if (list.PageBottom < y + RowSpanHeight && RowSpanHeight < pageH) {
        endPage(y);
        return bottom;
      }
      if (list.PageBottom < bottom && RowHeight < pageH) {
        endPage(y + half);
        return bottom;
      }
    } else if (BreakAfter && aRect.top + yOffset < bottom && bottom + half < list.PageBottom) {
      list.PageShortened = true;
      list.PageBottom = bottom + half;
    }
    // A row of at most 100 pixels moves whole to the next page.
    if (RowSpanHeight <= 100 && list.PageBottom < y + RowSpanHeight) {
      endPage(y);
      return bottom;
    }
  }
  if (yo + RowSpanHeight < aRect.top || yo >= aRect.bottom || (list.Printing && y >= list.PageBottom)) return bottom;
  for (size_t i = 0; i < Items.size(); ++i) {
    TCellObj* c = Items[i].get();
    if (c && c->ColSpan > 0) c->DrawCellBox(canvas, aRect, x, y, cellSpacing, border, light, dark);
    if (i < widths.size()) x += widths[i];
  }
  return bottom;
}

// --- the table

ThtmlTable::ThtmlTable(TSectionList* master, const TAttributeList& attr, TProperties& prop) : TSectionBase(master) {
  for (const TAttribute& a : attr) {
    const std::u16string& n = a.WhichName;
    if (n == u"BORDER") Border = a.Name.empty() ? 1 : std::clamp(a.Value, 0, 100);
    else if (n == u"CELLPADDING" && a.Value >= 0) CellPadding = std::min(a.Value, 50);
    else if (n == u"CELLSPACING" && a.Value >= -1) CellSpacing = std::min(a.Value, 40);
    else if (n == u"BORDERCOLOR") {
      Color c;
      if (ColorFromText(a.Name, false, c)) BorderColorLight = BorderColorDark = c;
    } else if (n == u"BORDERCOLORLIGHT") {
      Color c;
      if (ColorFromText(a.Name, false, c)) BorderColorLight = c;
    } else if (n == u"BORDERCOLORDARK") {
      Color c;
      if (ColorFromText(a.Name, false, c)) BorderColorDark = c;
    }
  }
  if (prop.Collapse()) CellSpacing = -1;
}

ThtmlTable::ThtmlTable(TSectionList* master, const ThtmlTable& t)
    : TSectionBase(master, t),
      ListsProcessed(t.ListsProcessed),
      Indent(t.Indent),
      Border(t.Border),
      Float(t.Float),
      NumCols(t.NumCols),
      TableWidth(t.TableWidth),
      tblWidthAttr(t.tblWidthAttr),
      UseAbsolute(t.UseAbsolute),
      TableHeight(t.TableHeight),
      CellPadding(t.CellPadding),
      CellSpacing(t.CellSpacing),
      HSpace(t.HSpace),
      VSpace(t.VSpace),
      BorderColorLight(t.BorderColorLight),
      BorderColorDark(t.BorderColorDark),
      BkGnd(t.BkGnd && master->PrintTableBackground),
      BkColor(t.BkColor) {
  Rows.reserve(t.Rows.size());
  for (const auto& r : t.Rows) Rows.push_back(std::make_unique<TCellList>(master, *r));
  // A copy of a table not laid out yet completes its grid itself.
  if (t.ColInfo) ColInfo = std::make_unique<std::vector<TColObj>>(*t.ColInfo);
  const size_t n = static_cast<size_t>(std::max(0, NumCols));
  Widths.assign(n, 0);
  MaxWidths.assign(n, 0);
  MinWidths.assign(n, 0);
  Percents.assign(n, 0);
}

std::unique_ptr<TSectionBase> ThtmlTable::CreateCopy(TSectionList* master) const {
  return std::make_unique<ThtmlTable>(master, *this);
}

void ThtmlTable::DoColumns(int width, bool asPercent, AlignmentType vAlign, const std::u16string& align) {
  if (!ColInfo) ColInfo = std::make_unique<std::vector<TColObj>>();
  ColInfo->push_back({width, asPercent, align, vAlign});
}

void ThtmlTable::AddDummyCells() {
  if (ListsProcessed) return;
  TSectionList* master = ParentSectionList;
  const int r = static_cast<int>(Rows.size());
  bool absolute = false;
  NumCols = 0;
  // Step 1: cell defaults, spans cut to the rows there are, a filler for
  // every further column a cell spans.
  for (int i = 0; i < r; ++i) {
    TCellList& row = *Rows[static_cast<size_t>(i)];
    row.InitializeRow();
    std::vector<std::unique_ptr<TCellObj>> grid;
    grid.reserve(row.Items.size());
    for (auto& owned : row.Items) {
      TCellObj* c = owned.get();
      if (c) {
        c->ApplyTableDefaults(CellPadding, Border > 0);
        if (c->WidthAttr > 0 && !c->AsPercent) absolute = true;
        if (BkGnd && !c->Cell->BkGnd) {
          c->Cell->BkGnd = true;
          c->Cell->BkColor = BkColor;
        }
        c->RowSpan = std::min(c->RowSpan, r - i);
      }
      const int fillers = c ? c->ColSpan - 1 : 0;
      const int rowSpan = c && c->RowSpan >= 2 ? c->RowSpan : 1;
      grid.push_back(std::move(owned));
      for (int k = 0; k < fillers; ++k) grid.push_back(TCellObj::Filler(master, rowSpan));
    }
    row.Items = std::move(grid);
    NumCols = std::max(NumCols, static_cast<int>(row.Items.size()));
  }
  UseAbsolute = absolute;
  // Step 3: the positions a cell covers in the rows below it.
  const int cols = NumCols;
  for (int c = 0; c < cols; ++c) {
    for (int i = 0; i < r; ++i) {
      auto& items = Rows[static_cast<size_t>(i)]->Items;
      if (c >= static_cast<int>(items.size()) || !items[static_cast<size_t>(c)]) continue;
      TCellObj& cell = *items[static_cast<size_t>(c)];
      cell.RowSpan = std::min(cell.RowSpan, r - i);
      for (int k = i + 1; k < i + cell.RowSpan; ++k) {
        auto& below = Rows[static_cast<size_t>(k)]->Items;
        while (static_cast<int>(below.size()) < c) below.push_back(TCellObj::Filler(master, 0));
        below.insert(below.begin() + c, TCellObj::Filler(master, 0));
      }
    }
  }
  // Step 4: trailing columns of fillers only go, their spanning cells shrink.
  while (r > 0 && NumCols > 0) {
    bool real = false;
    for (const auto& row : Rows) {
      if (static_cast<int>(row->Items.size()) != NumCols) continue;
      const TCellObj* last = row->Items.back().get();
      if (last && last->ColSpan != 0) real = true;
    }
    if (real) break;
    for (const auto& row : Rows) {
      auto& items = row->Items;
      if (static_cast<int>(items.size()) != NumCols || (items.back() && items.back()->ColSpan != 0)) continue;
      items.pop_back();
      for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (*it && (*it)->ColSpan > 1) {
          --(*it)->ColSpan;
          break;
        }
    }
    --NumCols;
  }
  NumCols = 0;
  for (const auto& row : Rows) NumCols = std::max(NumCols, static_cast<int>(row->Items.size()));
  // Step 6: column widths from COL and COLGROUP.
  if (ColInfo) {
    bool pixels = false;
    for (const auto& row : Rows) {
      const size_t n = std::min(row->Items.size(), static_cast<size_t>(NumCols));
      for (size_t p = 0; p < n; ++p) {
        TCellObj* c = row->Items[p].get();
        if (!c) continue;
        if (p < ColInfo->size() && (*ColInfo)[p].colWidth > 0) {
          c->WidthAttr = (*ColInfo)[p].colWidth;
          c->AsPercent = (*ColInfo)[p].colAsPercent;
        }
        // Cells with a pixel width decide the method, as in step 1.
        if (c->ColSpan > 0 && c->WidthAttr > 0 && !c->AsPercent) pixels = true;
      }
    }
    UseAbsolute = pixels;
    ColInfo.reset();
  }
  const size_t n = static_cast<size_t>(NumCols);
  Widths.assign(n, 0);
  MaxWidths.assign(n, 0);
  MinWidths.assign(n, 0);
  Percents.assign(n, 0);
  ListsProcessed = true;
}

namespace {

// The span values of the real cells, in ascending order: the span passes run
// only for these (a pass for a value no cell has changes nothing).
std::vector<int> SpansOf(const std::vector<std::unique_ptr<TCellList>>& rows, bool columns) {
  std::set<int> spans;
  for (const auto& row : rows)
    for (const auto& c : row->Items)
      if (c && c->ColSpan > 0) spans.insert(columns ? c->ColSpan : c->RowSpan);
  return {spans.begin(), spans.end()};
}

}  // namespace

void ThtmlTable::GetMinMaxAbs(gdi::Canvas& canvas, int& totalMinWidth, int& totalMaxWidth) {
  std::fill(MinWidths.begin(), MinWidths.end(), 0);
  std::fill(MaxWidths.begin(), MaxWidths.end(), 0);
  Heights.clear();
  for (int s : SpansOf(Rows, true)) {
    for (const auto& row : Rows) {
      for (size_t col = 0; col < row->Items.size() && col < static_cast<size_t>(NumCols); ++col) {
        TCellObj* c = row->Items[col].get();
        if (!c || c->ColSpan != s) continue;
        int mn = 0, mx = 0;
        c->Cell->MinMaxWidth(canvas, mn, mx);
        mn = Saturated(static_cast<long long>(mn) + c->HzSpace + CellSpacing);
        mx = Saturated(static_cast<long long>(mx) + c->HzSpace + CellSpacing);
        const bool pixels = c->WidthAttr > 0 && !c->AsPercent;
        if (s == 1) {
          if (pixels) mn = mx = std::max(mn, Saturated(static_cast<long long>(c->WidthAttr) + c->HzSpace + CellSpacing));
          MinWidths[col] = std::max(MinWidths[col], mn);
          MaxWidths[col] = std::max(MaxWidths[col], mx);
          continue;
        }
        const size_t end = std::min(col + static_cast<size_t>(s), static_cast<size_t>(NumCols));
        if (pixels) mn = mx = std::max(mn, c->WidthAttr);
        auto spread = [&](std::vector<int>& v, int target) {
          const int sum = Saturated(Sum(v, col, end));
          if (sum >= target) return;
          if (sum > 0) {
            for (size_t k = col; k < end; ++k) v[k] += MulDiv(v[k], target - sum, sum);
          } else {
            v[col] = target;
          }
        };
        spread(MinWidths, mn);
        spread(MaxWidths, mx);
      }
    }
  }
  totalMinWidth = Saturated(Sum(MinWidths, 0, MinWidths.size()));
  totalMaxWidth = Saturated(Sum(MaxWidths, 0, MaxWidths.size()));
}

void ThtmlTable::GetWidths(gdi::Canvas& canvas, int& totalMinWidth, int& totalMaxWidth, int theWidth) {
  std::fill(MinWidths.begin(), MinWidths.end(), 0);
  std::fill(MaxWidths.begin(), MaxWidths.end(), 0);
  std::fill(Percents.begin(), Percents.end(), 0);
  Heights.clear();
  for (int s : SpansOf(Rows, true)) {
    for (const auto& row : Rows) {
      for (size_t col = 0; col < row->Items.size() && col < static_cast<size_t>(NumCols); ++col) {
        TCellObj* c = row->Items[col].get();
        if (!c || c->ColSpan != s) continue;
        int p = 0;
        if (c->AsPercent) p = c->WidthAttr;
        else if (c->WidthAttr > 0 && theWidth > 0) p = std::min(1000, MulDiv(c->WidthAttr, 1000, theWidth));
        int mn = 0, mx = 0;
        c->Cell->MinMaxWidth(canvas, mn, mx);
        mn = Saturated(static_cast<long long>(mn) + c->HzSpace + CellSpacing);
        mx = Saturated(static_cast<long long>(mx) + c->HzSpace + CellSpacing);
        if (s == 1) {
          MaxWidths[col] = std::max(MaxWidths[col], mx);
          MinWidths[col] = std::max(MinWidths[col], mn);
          Percents[col] = std::max(Percents[col], p);
          continue;
        }
        const size_t end = std::min(col + static_cast<size_t>(s), static_cast<size_t>(NumCols));
        int sumMax = Saturated(Sum(MaxWidths, col, end));
        int sumMin = Saturated(Sum(MinWidths, col, end));
        int k = 0, pSum = 0;
        for (size_t j = col; j < end; ++j) {
          if (Percents[j] == 0) ++k;
          pSum += Percents[j];
        }
        if (s == NumCols) {
          sumMin = std::max(sumMin, theWidth);
          sumMax = std::max(sumMax, theWidth);
        }
        const int exMin = mn - sumMin, exMax = mx - sumMax;
        if (p > 0 || pSum > 0) {
          const int e = k >= 1 ? std::max(0, (p - pSum) / k) : 0;
          if (k == 0 && pSum + 1 < p) {
            for (size_t j = col; j < end; ++j) Percents[j] = MulDiv(Percents[j], p, pSum);
          } else if (e > 0) {
            for (size_t j = col; j < end; ++j)
              if (Percents[j] == 0) Percents[j] = e;
          }
          const int d = std::max(pSum, p);
          if (exMin > 0) {
            for (size_t j = col; j < end; ++j)
              MinWidths[j] += k < 1 || sumMax < 1 ? MulDiv(exMin, Percents[j], d) : MulDiv(exMin, MaxWidths[j], sumMax);
          }
          if (exMax > 0)
            for (size_t j = col; j < end; ++j) MaxWidths[j] += MulDiv(exMax, Percents[j], d);
        } else {
          auto spread = [&](std::vector<int>& v, int target, int sum) {
            long long now = 0;
            for (size_t j = col; j < end; ++j) {
              v[j] = sum > 0 ? MulDiv(target, v[j], sum) : target / s;
              now += v[j];
            }
            if (now < target) v[col] += Saturated(target - now);
          };
          if (exMin > 0) spread(MinWidths, mn, sumMin);
          if (exMax > 0) spread(MaxWidths, mx, sumMax);
        }
      }
    }
  }
  totalMinWidth = Saturated(Sum(MinWidths, 0, MinWidths.size()));
  totalMaxWidth = Saturated(Sum(MaxWidths, 0, MaxWidths.size()));
}

void ThtmlTable::GetWidthsAbs(gdi::Canvas& canvas, int theWidth) {
  int totalMin = 0, totalMax = 0;
  GetMinMaxAbs(canvas, totalMin, totalMax);
  if (theWidth < totalMin) {
    Widths = MinWidths;
    return;
  }
  if (theWidth >= totalMax) {
    Widths = MaxWidths;
    return;
  }
  const int n = NumCols;
  if (totalMax - totalMin <= 0) {
    for (int i = 0; i < n; ++i) Widths[i] = MinWidths[i] + MulDiv(MinWidths[i], theWidth - totalMin, totalMin);
    return;
  }
  for (int i = 0; i < n; ++i)
    Widths[i] = MinWidths[i] + MulDiv(MaxWidths[i] - MinWidths[i], theWidth - totalMin, totalMax - totalMin);
  // One pass from the first column removes the rounding error.
  long long diff = theWidth - Sum(Widths, 0, Widths.size());
  for (int i = 0; i < n && diff != 0; ++i) {
    if (diff > 0) {
      ++Widths[i];
      --diff;
    } else if (MinWidths[i] < MaxWidths[i]) {
      --Widths[i];
      ++diff;
    }
  }
}

void ThtmlTable::TableSpecifiedAndWillFit(int theWidth) {
  const int n = NumCols;
  std::vector<bool> fixed(static_cast<size_t>(n), false);
  long long u = 0;
  int without = 0, lastWithout = -1, pSum = 0;
  for (int i = 0; i < n; ++i) {
    if (Percents[i] == 0) {
      Widths[i] = MinWidths[i];
      u += std::max(0, MaxWidths[i] - MinWidths[i]);
      ++without;
      lastWithout = i;
    } else {
      const int w = MulDiv(theWidth, Percents[i], 1000);
      if (MinWidths[i] < w) {
        Widths[i] = w;
        pSum += Percents[i];
      } else {
        Widths[i] = MinWidths[i];
        fixed[static_cast<size_t>(i)] = true;
      }
    }
  }
  auto unfixedShare = [&](int i) { return Percents[i] > 0 && !fixed[static_cast<size_t>(i)]; };
  long long excess = Sum(Widths, 0, Widths.size()) - theWidth;
  if (excess < 0) {
    const int room = Saturated(-excess);
    if (without == 0) {
      if (pSum > 0)
        for (int i = 0; i < n; ++i)
          if (unfixedShare(i)) Widths[i] += MulDiv(room, Percents[i], pSum);
    } else if (u < 1 || u < room / 4) {
      for (int i = 0; i < n; ++i)
        if (Percents[i] == 0) Widths[i] += room / without;
    } else {
      for (int i = 0; i < n; ++i)
        if (Percents[i] == 0) Widths[i] += MulDiv(room, std::max(0, MaxWidths[i] - MinWidths[i]), Saturated(u));
    }
  } else if (excess > 0) {
    for (int pass = 0; pass < 4; ++pass) {
      bool fixedOne = false;
      for (int i = 0; i < n && pSum > 0; ++i) {
        if (!unfixedShare(i)) continue;
        if (Widths[i] - MulDiv(Saturated(excess), Percents[i], pSum) < MinWidths[i]) {
          excess += MinWidths[i] - Widths[i];
          Widths[i] = MinWidths[i];
          fixed[static_cast<size_t>(i)] = true;
          pSum -= Percents[i];
          fixedOne = true;
        }
      }
      if (!fixedOne) break;
    }
    if (pSum > 0)
      for (int i = 0; i < n; ++i)
        if (unfixedShare(i)) Widths[i] -= MulDiv(Saturated(excess), Percents[i], pSum);
  }
  const long long sum = Sum(Widths, 0, Widths.size());
  if (sum > theWidth) {
    for (int i = 0; i < n; ++i)
      if (!fixed[static_cast<size_t>(i)]) {
        Widths[i] -= Saturated(sum - theWidth);
        break;
      }
  } else if (n > 0) {
    int rest = Saturated(theWidth - sum);
    if (without == 0) {
      while (n < rest) {
        const int each = rest / n;
        for (int i = 0; i < n; ++i) Widths[i] += each;
        rest -= each * n;
      }
      for (int i = 0; i < rest; ++i) ++Widths[i];
    } else {
      Widths[lastWithout] += rest;
    }
  }
}

void ThtmlTable::TableNotSpecifiedAndWillFit(int totalMinWidth, int totalMaxWidth, int theWidth) {
  const int n = NumCols;
  if (n == 0) return;
  int pSum = std::accumulate(Percents.begin(), Percents.end(), 0);
  if (pSum > 0 && pSum <= 1000) {
    long long noPctMaxL = 0;
    int a = 0;
    for (int i = 0; i < n; ++i) {
      if (Percents[i] == 0) noPctMaxL += MaxWidths[i];
      else a = std::max(a, MulDiv(MaxWidths[i], 1000, Percents[i]));
    }
    const int noPctMax = Saturated(noPctMaxL);
    const int c = pSum < 1000 ? MulDiv(noPctMax, 1000, 1000 - pSum) : noPctMax >= 1 ? 30000 : 0;
    const int d = std::max(a, c);
    if (theWidth >= d) {
      const int rest = MulDiv(d, 1000 - pSum, 1000);
      for (int i = 0; i < n; ++i)
        Widths[i] = Percents[i] > 0 ? MulDiv(d, Percents[i], 1000)
                                    : noPctMax < 1 ? 0 : MulDiv(MaxWidths[i], rest, noPctMax);
      return;
    }
    int last = 268435455;
    // Each round takes shares away or scales them down: a few rounds end it.
    for (int round = 0; round < 100000; ++round) {
      for (int i = 0; i < n; ++i)
        if (Percents[i] > 0 && MulDiv(theWidth, Percents[i], 1000) < MinWidths[i]) Percents[i] = 0;
      long long minSum = 0, pw = 0;
      bool any = false;
      for (int i = 0; i < n; ++i) {
        if (Percents[i] <= 0) {
          Percents[i] = 0;
          minSum += MinWidths[i];
        } else {
          pw += MulDiv(theWidth, Percents[i], 1000);
          any = true;
        }
      }
      if (!any) break;
      if (theWidth < minSum + pw && pw > 0) {
        const int nn = static_cast<int>(std::min<long long>(theWidth - minSum, last - 1));
        for (int i = 0; i < n; ++i)
          if (Percents[i] > 0) Percents[i] = MulDiv(Percents[i], nn, Saturated(pw));
        last = nn;
        continue;
      }
      for (int i = 0; i < n; ++i)
        if (Percents[i] > 0) MinWidths[i] = MaxWidths[i] = MulDiv(theWidth, Percents[i], 1000);
      totalMinWidth = Saturated(Sum(MinWidths, 0, MinWidths.size()));
      totalMaxWidth = Saturated(Sum(MaxWidths, 0, MaxWidths.size()));
      break;
    }
  }
  if (totalMaxWidth == totalMinWidth) {
    const int each = (theWidth - totalMinWidth) / n;
    for (int i = 0; i < n; ++i) Widths[i] = MinWidths[i] + each;
  } else {
    for (int i = 0; i < n; ++i)
      Widths[i] = MinWidths[i] + MulDiv(MaxWidths[i] - MinWidths[i], theWidth - totalMinWidth,
                                        totalMaxWidth - totalMinWidth);
  }
  const int rest = Saturated(theWidth - Sum(Widths, 0, Widths.size()));
  if (rest == 0) return;
  if (totalMaxWidth == totalMinWidth) {
    Widths[0] += rest;
    return;
  }
  int widest = 0;
  for (int i = 1; i < n; ++i)
    if (MaxWidths[i] - MinWidths[i] > MaxWidths[widest] - MinWidths[widest]) widest = i;
  Widths[widest] += rest;
}

void ThtmlTable::ComputeRowHeights(gdi::Canvas& canvas, int aHeight) {
  const int rows = static_cast<int>(Rows.size());
  if (rows == 0) return;
  const int h = aHeight - CellSpacing;
  std::vector<int> minH(static_cast<size_t>(rows), 0), desH(static_cast<size_t>(rows), 0);
  std::vector<bool> specified(static_cast<size_t>(rows), false);
  Heights.assign(static_cast<size_t>(rows), 0);
  const int available = std::max(0, Saturated(h - static_cast<long long>(rows) * CellSpacing));
  for (int s : SpansOf(Rows, false)) {
    for (int i = 0; i + s <= rows; ++i) {
      int desired = 0;
      bool heightGiven = false, more = false;
      int mn = Rows[static_cast<size_t>(i)]->DrawLogic1(canvas, Widths, s, CellSpacing, available, rows, desired,
                                                       heightGiven, more);
      mn += CellSpacing;
      desired += CellSpacing;
      const size_t u = static_cast<size_t>(i);
      if (s == 1) {
        minH[u] = mn;
        desH[u] = desired;
        if (heightGiven) specified[u] = true;
        continue;
      }
      if (mn <= CellSpacing) continue;
      for (int k = i; k < i + s; ++k)
        if (heightGiven) specified[static_cast<size_t>(k)] = true;
      auto spread = [&](std::vector<int>& v, int target) {
        const long long sum = Sum(v, u, u + static_cast<size_t>(s));
        if (sum >= target) return;
        const int gain = Saturated((target - sum) / s);
        for (int k = i; k < i + s; ++k) v[static_cast<size_t>(k)] += gain;
        v[static_cast<size_t>(i + s - 1)] += Saturated(target - sum - static_cast<long long>(gain) * s);
      };
      spread(minH, mn);
      spread(desH, desired);
    }
  }
  const long long sumMin = Sum(minH, 0, minH.size()), sumDes = Sum(desH, 0, desH.size());
  const int unspecified = static_cast<int>(std::count(specified.begin(), specified.end(), false));
  if (sumMin >= h) {
    Heights = minH;
  } else if (sumDes >= h) {
    long long used = 0;
    for (int i = 0; i + 1 < rows; ++i) {
      const size_t u = static_cast<size_t>(i);
      Heights[u] = minH[u] + static_cast<int>(std::llround(double(h - sumMin) / double(sumDes - sumMin) *
                                                           double(desH[u] - minH[u])));
      used += Heights[u];
    }
    Heights.back() = Saturated(h - used);
  } else if (unspecified == 0 && sumDes > 0) {
    long long used = 0;
    for (int i = 0; i + 1 < rows; ++i) {
      const size_t u = static_cast<size_t>(i);
      Heights[u] = static_cast<int>(std::llround(double(h) / double(sumDes) * desH[u]));
      used += Heights[u];
    }
    Heights.back() = Saturated(h - used);
  } else {
    Heights = desH;
    if (unspecified > 0) {
      const long long extra = h - sumDes;
      const int each = Saturated(extra / unspecified);
      int lastFree = -1;
      for (int i = 0; i < rows; ++i)
        if (!specified[static_cast<size_t>(i)]) {
          Heights[static_cast<size_t>(i)] += each;
          lastFree = i;
        }
      Heights[static_cast<size_t>(lastFree)] += Saturated(extra - static_cast<long long>(each) * unspecified);
    }
  }
}

void ThtmlTable::MinMaxWidth(gdi::Canvas& canvas, int& min, int& max) {
  AddDummyCells();
  // Nested tables are measured once per level above them in a layout: the
  // range is kept for the layout cycle.
  if (minMaxCycle_ == ParentSectionList->CycleNumber && minMaxFor_ == tblWidthAttr) {
    min = minCached_;
    max = maxCached_;
    return;
  }
  if (!UseAbsolute || tblWidthAttr != 0) GetWidths(canvas, min, max, tblWidthAttr);
  else GetMinMaxAbs(canvas, min, max);
  min = std::max(Saturated(static_cast<long long>(min) + CellSpacing), tblWidthAttr);
  max = std::max(Saturated(static_cast<long long>(max) + CellSpacing), tblWidthAttr);
  minMaxCycle_ = ParentSectionList->CycleNumber;
  minMaxFor_ = tblWidthAttr;
  minCached_ = min;
  maxCached_ = max;
}

int ThtmlTable::DrawLogic(gdi::Canvas& canvas, int, int y, int, int, int, int aHeight, int, IndentManager& iMgr,
                          int& maxWidth, int& curs) {
  TSectionList& list = *ParentSectionList;
  NestLevel level(list);
  YDraw = ContentTop = DrawTop = y;
  StartCurs = curs;
  int* firstLine = list.FirstLineHtPtr && *list.FirstLineHtPtr == 0 ? list.FirstLineHtPtr : nullptr;
  AddDummyCells();
  const int theWidth = (tblWidthAttr > 0 ? tblWidthAttr : iMgr.RightSide(y) - iMgr.LeftIndent(y)) - CellSpacing;
  if (UseAbsolute && tblWidthAttr == 0) {
    GetWidthsAbs(canvas, theWidth);
  } else {
    int mn = 0, mx = 0;
    GetWidths(canvas, mn, mx, theWidth);
    if (mn >= theWidth) Widths = MinWidths;
    else if (tblWidthAttr > 0) TableSpecifiedAndWillFit(theWidth);
    else TableNotSpecifiedAndWillFit(mn, mx, theWidth);
  }
  TableWidth = Saturated(CellSpacing + Sum(Widths, 0, Widths.size()));
  ComputeRowHeights(canvas, aHeight);
  SectionHeight = HeaderHeight = HeaderRowCount = FootHeight = 0;
  FootStartRow = -1;
  bool body = false;
  const size_t rows = Rows.size();
  // Heights summed from the top, so that a cell's span costs nothing to add.
  std::vector<long long> above(rows + 1, 0);
  for (size_t i = 0; i < rows; ++i) above[i + 1] = above[i] + Heights[i];
  for (size_t i = 0; i < rows; ++i) {
    TCellList& row = *Rows[i];
    row.RowHeight = Heights[i];
    if (row.RowType == THead) {
      ++HeaderRowCount;
      HeaderHeight += row.RowHeight;
    } else if (row.RowType == TFoot) {
      if (FootStartRow < 0) {
        FootStartRow = static_cast<int>(i);
        FootOffset = SectionHeight;
      }
      FootHeight += row.RowHeight;
    } else {
      body = true;
    }
    row.RowSpanHeight = 0;
    for (const auto& c : row.Items) {
      if (!c) continue;
      const size_t end = std::min(rows, i + static_cast<size_t>(std::max(0, c->RowSpan)));
      c->Ht = Saturated(above[end] - above[i]);
      row.RowSpanHeight = std::max(row.RowSpanHeight, c->Ht);
    }
    SectionHeight = Saturated(static_cast<long long>(SectionHeight) + row.RowHeight);
  }
  rowTop_.assign(above.begin(), above.end() - 1);
  rowReach_.resize(rows);
  for (size_t i = 0; i < rows; ++i) {
    const long long reach = above[i] + std::max(Rows[i]->RowHeight, Rows[i]->RowSpanHeight);
    rowReach_[i] = i == 0 ? reach : std::max(rowReach_[i - 1], reach);
  }
  // The second pass: the outermost table places the content of its cells,
  // and inner tables theirs while it does.
  const bool outermost = list.TableNestLevel == 1;
  int yy = y;
  for (const auto& row : Rows) {
    if (outermost) list.InLogic2 = true;
    try {
      if (list.InLogic2) row->DrawLogic2(canvas, yy, CellSpacing, curs);
    } catch (...) {
      if (outermost) list.InLogic2 = false;
      throw;
    }
    if (outermost) list.InLogic2 = false;
    yy = Saturated(static_cast<long long>(yy) + row->RowHeight);
  }
  HeadOrFoot = body && (HeaderHeight > 0 || FootHeight > 0);
  SectionHeight += CellSpacing;
  TableHeight = SectionHeight;
  Len = curs - StartCurs;
  maxWidth = TableWidth;
  DrawHeight = SectionHeight;
  ContentBot = DrawBot = YDraw + SectionHeight;
  if (firstLine) *firstLine = YDraw + SectionHeight;
  return SectionHeight;
}

int ThtmlTable::Draw1(gdi::Canvas& canvas, const gdi::Rect& aRect, IndentManager&, int x, int, int) {
  TSectionList& list = *ParentSectionList;
  NestLevel level(list);
  const int y = YDraw;
  if ((y - list.YOff + DrawHeight >= aRect.top && y - list.YOff < aRect.bottom) || list.Printing) {
    // Only the outermost table repeats its head and foot, and one at a time.
    if (list.Printing && list.TableNestLevel == 1 && HeadOrFoot && y < list.PageBottom &&
        (!list.PrintingTable || list.PrintingTable == this))
      DrawPagedPart(canvas, aRect, y, x);
    else
      DrawAllRows(canvas, aRect, y, x);
  }
  return YDraw + SectionHeight;
}

void ThtmlTable::DrawAllRows(gdi::Canvas& canvas, const gdi::Rect& aRect, int y, int x) {
  DrawX = x + Indent;
  DrawY = y;
  DrawRows(canvas, aRect, y, 0, Rows.size());
}

void ThtmlTable::DrawRows(gdi::Canvas& canvas, const gdi::Rect& aRect, int y, size_t first, size_t last) {
  TSectionList& list = *ParentSectionList;
  last = std::min(last, Rows.size());
  if (first >= last) return;
  if (rowTop_.size() != Rows.size()) {
    for (size_t i = first; i < last; ++i)
      y = Rows[i]->Draw(canvas, list, aRect, Widths, DrawX, y, list.YOff, CellSpacing, Border > 0,
                        BorderColorLight, BorderColorDark);
    return;
  }
  // A long table is drawn once per page: the rows that end above both the
  // band and the page's bottom neither draw nor move the page's end, nor do
  // the rows below where the page ends, so the walk leaves them out.
  const long long base = static_cast<long long>(y) - rowTop_[first];
  const long long limit = std::min(static_cast<long long>(aRect.top) + list.YOff,
                                   list.Printing ? static_cast<long long>(list.PageBottom) + 1 : LLONG_MAX);
  size_t i = first, hi = last;
  while (i < hi) {
    const size_t mid = i + (hi - i) / 2;
    if (base + rowReach_[mid] < limit) i = mid + 1;
    else hi = mid;
  }
  for (; i < last; ++i) {
    const long long top = base + rowTop_[i];
    if (list.Printing ? top >= list.PageBottom : top - list.YOff >= aRect.bottom) break;
    Rows[i]->Draw(canvas, list, aRect, Widths, DrawX, Saturated(top), list.YOff, CellSpacing, Border > 0,
                  BorderColorLight, BorderColorDark);
  }
}

int ThtmlTable::HeadFootAndFirstRow() const {
  const size_t first = static_cast<size_t>(std::max(0, HeaderRowCount));
  const long long row = first < Rows.size() ? Rows[first]->RowHeight : 0;
  return Saturated(row + HeaderHeight + FootHeight);
}

void ThtmlTable::BlockBorders(int& topB, int& bottomB) const {
  topB = bottomB = 0;
  const auto* block = dynamic_cast<const TTableBlock*>(MyBlock);
  if (!block) return;
  if (block->TableBorder) {
    topB = bottomB = Border;
  } else {
    topB = block->MargArray[BorderTopWidth];
    bottomB = block->MargArray[BorderBottomWidth];
  }
}

bool ThtmlTable::RoomForBody(int pageH, int topB, int bottomB) const {
  // The rows that move whole rather than being cut.
  long long need = 1;
  const size_t end = FootStartRow >= 0 ? static_cast<size_t>(FootStartRow) : Rows.size();
  for (size_t i = static_cast<size_t>(std::max(0, HeaderRowCount)); i < end; ++i) {
    const TCellList& row = *Rows[i];
    if (row.RowSpanHeight <= 100 || (row.KeepIntact && row.RowSpanHeight < pageH))
      need = std::max<long long>(need, row.RowSpanHeight);
  }
  // A continuation page: the head with the top border, the body, and the
  // room the body leaves for the foot.
  const long long room = static_cast<long long>(pageH) - topB - HeaderHeight - FootHeight - 2LL * bottomB -
                         std::max(CellSpacing, 1) - 5;
  return room >= need;
}

void ThtmlTable::DrawPagedPart(gdi::Canvas& canvas, const gdi::Rect& aRect, int y, int x) {
  TSectionList& list = *ParentSectionList;
  TTablePartRec& rec = TablePartRec;
  DrawX = x + Indent;
  DrawY = y;
  int topB = 0, bottomB = 0;
  BlockBorders(topB, bottomB);
  const int pageH = list.PageHeight > 0 ? list.PageHeight : aRect.bottom - aRect.top;
  const int spacing1 = std::max(CellSpacing, 1);
  const size_t all = Rows.size();
  auto allRows = [&] { DrawRows(canvas, aRect, y, 0, all); };
  auto headNext = [&] {
    rec.TablePart = TablePartType::DoHead;
    rec.PartStart = DrawY - topB;
    rec.PartHeight = Saturated(static_cast<long long>(topB) + HeaderHeight);
  };
  auto footNext = [&] {
    rec.TablePart = TablePartType::DoFoot;
    rec.PartStart = Saturated(static_cast<long long>(y) + FootOffset);
    rec.PartHeight = Saturated(static_cast<long long>(std::max(2 * CellSpacing, CellSpacing + 1)) + FootHeight +
                               bottomB);
  };
  // The body was cut at the page's bottom: the foot goes below it, or the
  // head starts the next page.
  auto continuing = [&] {
    BodyBreak = list.PageBottom;
    if (FootStartRow >= 0) footNext();
    else headNext();
    list.TablePartRec = &rec;
  };
  auto restFits = [&](int bottom) { return static_cast<long long>(y) + TableHeight + bottomB < bottom; };
  switch (rec.TablePart) {
    case TablePartType::Normal: {
      list.PrintingTable = this;
      if (static_cast<long long>(list.PageBottom) - y >= static_cast<long long>(bottomB) + TableHeight ||
          rec.Plain) {
        allRows();
        list.PrintingTable = nullptr;
        return;
      }
      // Repeated on every page, a head and foot that leave no room for a
      // body row would leave the rest of the document unprinted.
      if (!RoomForBody(pageH, topB, bottomB)) {
        rec.Plain = true;
        list.PrintingTable = nullptr;
        list.Note(u"A table's head and foot rows leave no room for its body on a page: they are not repeated");
        allRows();
        return;
      }
      const long long t = HeadFootAndFirstRow();
      if (aRect.top < y - list.YOff && y + t > list.PageBottom && t < pageH) {
        const int v = y + CellSpacing / 2;
        if (v < list.PageBottom) {
          list.PageShortened = true;
          list.PageBottom = v;
        }
        return;
      }
      list.PageBottom = Saturated(static_cast<long long>(list.PageBottom) -
                                  (static_cast<long long>(FootHeight) + CellSpacing + bottomB + 5));
      allRows();
      continuing();
      return;
    }
    case TablePartType::DoHead:
      DrawRows(canvas, aRect, y, 0, static_cast<size_t>(std::max(0, HeaderRowCount)));
      rec.TablePart = TablePartType::DoBody1;
      rec.PartStart = BodyBreak - 1;
      rec.FootHeight = Saturated(static_cast<long long>(spacing1) + FootHeight + bottomB);
      list.TablePartRec = &rec;
      return;
    case TablePartType::DoBody1:
    // A table without head rows goes on under no head, but leaves the foot
    // its room all the same (else its foot would fall below the page).
    case TablePartType::DoBody3:
      if (restFits(list.PageBottom)) {
        allRows();
        rec.TablePart = TablePartType::Normal;
        return;
      }
      list.PageBottom =
          Saturated(static_cast<long long>(list.PageBottom) + spacing1 - rec.FootHeight - static_cast<long long>(bottomB));
      allRows();
      continuing();
      return;
    case TablePartType::DoBody2: {
      const int p = list.PageBottom;
      if (restFits(p)) {
        allRows();
        rec.TablePart = TablePartType::Normal;
        list.PrintingTable = nullptr;
        return;
      }
      allRows();
      BodyBreak = list.PageBottom;
      if (FootStartRow >= 0) {
        footNext();
      } else {
        list.PageBottom = p;
        headNext();
      }
      list.TablePartRec = &rec;
      return;
    }
    case TablePartType::DoFoot:
      DrawRows(canvas, aRect, rec.PartStart, static_cast<size_t>(std::max(0, FootStartRow)), all);
      if (HeaderRowCount == 0) {
        rec.TablePart = TablePartType::DoBody3;
        rec.PartStart = BodyBreak - 1;
        rec.FootHeight = Saturated(static_cast<long long>(spacing1) + FootHeight);
      } else {
        headNext();
      }
      list.TablePartRec = &rec;
      return;
  }
}

// --- queries

template <class Visit>
bool ThtmlTable::ForCellsAt(Visit visit) {
  for (const auto& row : Rows) {
    int x = DrawX;
    for (size_t i = 0; i < row->Items.size(); ++i) {
      TCellObj* c = row->Items[i].get();
      if (c && c->ColSpan > 0 && visit(*c, x)) return true;
      if (i < Widths.size()) x += Widths[i];
    }
  }
  return false;
}

guResultType ThtmlTable::GetURL(gdi::Canvas& canvas, int x, int y, std::unique_ptr<TUrlTarget>& urlTarg,
                                TFormControlObj*& formControl, std::u16string& aTitle) {
  guResultType r = 0;
  if (y < ContentTop || y >= ContentBot || x < DrawX || x > DrawX + TableWidth) return r;
  ForCellsAt([&](TCellObj& c, int cx) {
    if (x < cx || x >= cx + c.Wd || y < c.Cell->DrawYY || y >= c.Cell->DrawYY + c.Ht) return false;
    r = c.Cell->GetURL(canvas, x, y, urlTarg, formControl, aTitle);
    return true;
  });
  return r;
}

bool ThtmlTable::PtInObject(int x, int y, TImageObj*& obj, int& ix, int& iy) {
  bool r = false;
  if (y < ContentTop || y >= ContentBot || x < DrawX || x > DrawX + TableWidth) return r;
  ForCellsAt([&](TCellObj& c, int cx) {
    if (x < cx || x >= cx + c.Wd || y < c.Cell->DrawYY || y >= c.Cell->DrawYY + c.Ht) return false;
    r = c.Cell->PtInObject(x, y, obj, ix, iy);
    return true;
  });
  return r;
}

int ThtmlTable::FindCursor(gdi::Canvas& canvas, int x, int y, int& xr, int& yr, int& caretHt, bool& inText) {
  int r = -1;
  if (y < ContentTop || y >= ContentBot || x < DrawX || x > DrawX + TableWidth) return r;
  ForCellsAt([&](TCellObj& c, int cx) {
    if (x < cx || x >= cx + c.Wd || y < c.Cell->DrawYY || y >= c.Cell->DrawYY + c.Ht) return false;
    r = c.Cell->FindCursor(canvas, x, y, xr, yr, caretHt, inText);
    return r >= 0;
  });
  return r;
}

namespace {

// The first non-negative answer of the real cells, in row and cell order or
// the reverse.
template <class Ask>
int FirstAnswer(const std::vector<std::unique_ptr<TCellList>>& rows, bool reverse, Ask ask) {
  auto inRow = [&](const TCellList& row) {
    auto one = [&](const std::unique_ptr<TCellObj>& c) { return c && c->ColSpan > 0 ? ask(*c->Cell) : -1; };
    if (reverse) {
      for (auto it = row.Items.rbegin(); it != row.Items.rend(); ++it)
        if (const int r = one(*it); r >= 0) return r;
    } else {
      for (const auto& c : row.Items)
        if (const int r = one(c); r >= 0) return r;
    }
    return -1;
  };
  if (reverse) {
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
      if (const int r = inRow(**it); r >= 0) return r;
  } else {
    for (const auto& row : rows)
      if (const int r = inRow(*row); r >= 0) return r;
  }
  return -1;
}

}  // namespace

int ThtmlTable::FindString(int from, const std::u16string& toFind, bool matchCase) {
  return FirstAnswer(Rows, false, [&](TCellObjCell& c) { return c.FindString(from, toFind, matchCase); });
}

int ThtmlTable::FindStringR(int from, const std::u16string& toFind, bool matchCase) {
  return FirstAnswer(Rows, true, [&](TCellObjCell& c) { return c.FindStringR(from, toFind, matchCase); });
}

int ThtmlTable::FindSourcePos(int docPos) {
  return FirstAnswer(Rows, false, [&](TCellObjCell& c) { return c.FindSourcePos(docPos); });
}

int ThtmlTable::FindDocPos(int sourcePos, bool prev) {
  return FirstAnswer(Rows, prev, [&](TCellObjCell& c) { return c.FindDocPos(sourcePos, prev); });
}

bool ThtmlTable::CursorToXY(gdi::Canvas& canvas, int cursor, int& x, int& y) {
  if (Len == 0 || cursor > StartCurs + Len) return false;
  return FirstAnswer(Rows, false, [&](TCellObjCell& c) { return c.CursorToXY(canvas, cursor, x, y) ? 1 : -1; }) >= 0;
}

bool ThtmlTable::GetChAtPos(int pos, char16_t& ch, TIDObject*& obj) {
  if (Len == 0 || pos < StartCurs || pos > StartCurs + Len) return false;
  return FirstAnswer(Rows, false, [&](TCellObjCell& c) { return c.GetChAtPos(pos, ch, obj) ? 1 : -1; }) >= 0;
}

void ThtmlTable::CopyToClipboard() {
  FirstAnswer(Rows, false, [](TCellObjCell& c) {
    c.CopyToClipboard();
    return -1;
  });
}

}  // namespace html
