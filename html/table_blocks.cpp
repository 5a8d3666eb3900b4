// The blocks around a table: the table block, which turns the table's
// attributes into box values and chooses its width, and the block that
// holds a table block with its caption.
#include <algorithm>
#include <cstdlib>

#include "html/borders.h"
#include "html/document.h"
#include "platform/rtl/numbers.h"

namespace html {

namespace {

std::u16string Lower(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return s;
}

bool StyleUnset(const PropValue& v) {
  return !IsInt(v) || std::get<int32_t>(v) == NoValue || std::get<int32_t>(v) == bssNone;
}

}  // namespace

TTableBlock::TTableBlock(TSectionList* master, TProperties& prop, TCellBasic* anOwnerCell, ThtmlTable* aTable,
                         const TAttributeList& tableAttr, int)
    : TBlock(master, prop, anOwnerCell, false), Table(aTable) {
  Justify = NoJustify;
  const bool cssFloat = FloatLR != ANone;
  for (const TAttribute& a : tableAttr) {
    const std::u16string& n = a.WhichName;
    if (n == u"ALIGN") {
      const std::u16string v = Lower(a.Name);
      if (v == u"center") Justify = Centered;
      else if ((v == u"left" || v == u"right") && !cssFloat && Positioning != posAbsolute)
        FloatLR = v == u"left" ? ALeft : ARight;
    } else if (n == u"BGCOLOR") {
      BkGnd = ColorFromText(a.Name, false, BkColor);
    } else if (n == u"WIDTH") {
      const bool percent = a.Name.find(u'%') != std::u16string::npos;
      if (!percent) WidthAttr = std::clamp(a.Value, 0, kMaxCssPixels);
      else if (a.Value >= 1 && a.Value <= 100) WidthAttr = a.Value * 10;
      if (percent) AsPercent = true;
    } else if (n == u"HEIGHT") {
      if (IsInt(MargArrayO[Height]) && std::get<int32_t>(MargArrayO[Height]) == NoValue) MargArrayO[Height] = a.Name;
    } else if (n == u"HSPACE") {
      HSpace = std::min<long long>(40, std::llabs(a.Value));
    } else if (n == u"VSPACE") {
      VSpace = std::min<long long>(200, std::llabs(a.Value));
    }
  }
  if (Table->Border > 0 && StyleUnset(MargArrayO[BorderTopStyle]) && StyleUnset(MargArrayO[BorderRightStyle]) &&
      StyleUnset(MargArrayO[BorderBottomStyle]) && StyleUnset(MargArrayO[BorderLeftStyle])) {
    for (int i = BorderTopWidth; i <= BorderLeftWidth; ++i) MargArrayO[i] = int32_t{Table->Border};
    for (int i = BorderTopStyle; i <= BorderLeftStyle; ++i) MargArrayO[i] = int32_t{bssOutset};
    TableBorder = true;
  }
  int autoCount = 0;
  ResolveBoxValues(MargArrayO, 100, 0, MargArray, autoCount, EmSize, ExSize);
  const bool cssPercent = AsText(MargArrayO[html::Width]) &&
                          AsText(MargArrayO[html::Width])->find(u'%') != std::u16string::npos;
  const int w = MargArray[html::Width];
  if (w > 0) {
    if (cssPercent) {
      AsPercent = true;
      WidthAttr = std::min(1000, w * 10);
    } else {
      // A table's CSS width counts its borders and padding.
      WidthAttr = w;
      const int inner = w - (MargArray[BorderLeftWidth] + MargArray[BorderRightWidth] + MargArray[PaddingLeft] +
                             MargArray[PaddingRight]);
      MargArray[html::Width] = inner;
      MargArrayO[html::Width] = int32_t{inner};
      AsPercent = false;
    }
  }
  CollapseMargins();
  Table->Float = FloatLR == ALeft || FloatLR == ARight;
  if (Table->Float && ZIndex == 0) ZIndex = 1;
}

TTableBlock::TTableBlock(TSectionList* master, const TTableBlock& t2)
    : TBlock(master, t2),
      WidthAttr(t2.WidthAttr),
      AsPercent(t2.AsPercent),
      BkColor(t2.BkColor),
      BkGnd(t2.BkGnd),
      HSpace(t2.HSpace),
      VSpace(t2.VSpace),
      HasCaption(t2.HasCaption),
      TableBorder(t2.TableBorder) {
  Table = MyCell->Items.empty() ? nullptr : dynamic_cast<ThtmlTable*>(MyCell->Items.front().get());
}

std::unique_ptr<TSectionBase> TTableBlock::CreateCopy(TSectionList* master) const {
  return std::make_unique<TTableBlock>(master, *this);
}

void TTableBlock::MinMaxWidth(gdi::Canvas& canvas, int& min, int& max) {
  const int t = AsPercent ? 0
                          : std::max(0, WidthAttr - MargArray[BorderLeftWidth] - MargArray[BorderRightWidth] -
                                            MargArray[PaddingLeft] - MargArray[PaddingRight]);
  if (Table) Table->tblWidthAttr = t;
  TBlock::MinMaxWidth(canvas, min, max);
  if (t > 0) min = max = std::max(min, t);
}

int TTableBlock::FindWidth(gdi::Canvas& canvas, int aWidth, int, int) {
  int& ml = MargArray[MarginLeft];
  int& mr = MargArray[MarginRight];
  if (HasCaption) {
    ml = mr = 0;
  } else {
    if (ml == AutoValue) ml = 0;
    if (mr == AutoValue) mr = 0;
    if (FloatLR == ALeft || FloatLR == ARight) {
      for (int i : {MarginLeft, MarginRight})
        if (MargArray[i] == 0) MargArray[i] = HSpace;
      for (int i : {MarginTop, MarginBottom})
        if (MargArray[i] == 0) MargArray[i] = VSpace;
    }
  }
  if (BkGnd && MargArray[BackgroundColor] == clNone) MargArray[BackgroundColor] = BkColor;
  if (!Table) return 0;
  Table->BkGnd = MargArray[BackgroundColor] != clNone;
  Table->BkColor = MargArray[BackgroundColor];
  const int ls = ml + MargArray[PaddingLeft] + MargArray[BorderLeftWidth];
  const int rs = mr + MargArray[PaddingRight] + MargArray[BorderRightWidth];
  if (!HasCaption) Table->tblWidthAttr = 0;
  int result;
  int mn = 0, mx = 0;
  if (WidthAttr <= 0) {
    Table->MinMaxWidth(canvas, mn, mx);
    const int e = aWidth - ls - rs;
    result = mx <= e ? mx : std::max(mn, e);
  } else if (HasCaption) {
    result = Table->tblWidthAttr;
  } else {
    const int c = AsPercent ? rtl::MulDiv(aWidth, WidthAttr, 1000) - ls - rs
                            : WidthAttr - (MargArray[PaddingLeft] + MargArray[BorderLeftWidth] +
                                           MargArray[PaddingRight] + MargArray[BorderRightWidth]);
    Table->tblWidthAttr = std::max(0, c);
    Table->MinMaxWidth(canvas, mn, mx);
    result = std::max(mn, c);
    Table->tblWidthAttr = result;
  }
  MargArray[html::Width] = result;
  if (ml == 0 && mr == 0 && result + ls + rs < aWidth) {
    if (Justify == Centered) ml = (aWidth - result - ls - rs) / 2;
    else if (Justify == Right) ml = aWidth - result - ls - rs;
  }
  return result;
}

int TTableBlock::FindWidth1(gdi::Canvas& canvas, int aWidth, int extMarg) {
  for (int i : {MarginLeft, MarginRight, MarginTop, MarginBottom}) MargArray[i] = 0;
  if (!Table) return 0;
  Table->tblWidthAttr = 0;
  const int s = MargArray[PaddingLeft] + MargArray[BorderLeftWidth] + MargArray[PaddingRight] +
                MargArray[BorderRightWidth];
  int mn = 0, mx = 0, result;
  if (WidthAttr <= 0) {
    Table->MinMaxWidth(canvas, mn, mx);
    result = mx <= aWidth - s ? mx : std::max(mn, aWidth - s);
  } else {
    int n = WidthAttr;
    if (AsPercent) n = std::min(rtl::MulDiv(aWidth, n, 1000), aWidth - extMarg);
    n -= s;
    Table->tblWidthAttr = std::max(0, n);
    Table->MinMaxWidth(canvas, mn, mx);
    result = std::max(mn, n);
  }
  Table->tblWidthAttr = result;
  return result + s;
}

int TTableBlock::DrawLogic(gdi::Canvas& canvas, int x, int y, int xRef, int yRef, int aWidth, int aHeight, int blHt,
                           IndentManager& iMgr, int& maxWidth, int& curs) {
  TableIndent = 0;
  if (FloatLR != ALeft && FloatLR != ARight && Positioning != posAbsolute) {
    // Beside the floats at its top.
    const int x1 = std::max(x, iMgr.LeftIndent(y));
    TableIndent = x1 - x;
    aWidth = std::min(x + aWidth, iMgr.RightSide(y)) - x1;
    x = x1;
  }
  return TBlock::DrawLogic(canvas, x, y, xRef, yRef, aWidth, aHeight, blHt, iMgr, maxWidth, curs);
}

int TTableBlock::Draw1(gdi::Canvas& canvas, const gdi::Rect& aRect, IndentManager& iMgr, int x, int xRef, int yRef) {
  return TBlock::Draw1(canvas, aRect, iMgr, x + TableIndent, xRef, yRef);
}

void TTableBlock::PaintBoxBorder(gdi::Canvas& canvas, const gdi::Rect& oRect, const gdi::Rect& iRect) {
  if (!TableBorder || !Table) {
    TBlock::PaintBoxBorder(canvas, oRect, iRect);
    return;
  }
  if (Table->BorderColorLight == clBtnHighlight && Table->BorderColorDark == clBtnShadow)
    DrawRaisedRect(*ParentSectionList, canvas, iRect.left - 1, iRect.top - 1, iRect.right, iRect.bottom,
                   Table->Border, true);
  else
    DrawRaisedRectColors(canvas, iRect.left - 1, iRect.top - 1, iRect.right, iRect.bottom, Table->Border, true,
                         Table->BorderColorDark, Table->BorderColorLight);
}

void TTableBlock::AddSectionsToList() {
  if (Table) Table->AddSectionsToList();
}

// --- the caption wrapper

TTableAndCaptionBlock::TTableAndCaptionBlock(TSectionList* master, TProperties& prop, TCellBasic* anOwnerCell,
                                             const TAttributeList& attr, TTableBlock* aTableBlock)
    : TBlock(master, prop, anOwnerCell), TableBlock(aTableBlock) {
  Justify = TableBlock->Justify;
  for (const TAttribute& a : attr) {
    if (a.WhichName != u"ALIGN") continue;
    const std::u16string v = Lower(a.Name);
    if (v == u"center") Justify = Centered;
    else if ((v == u"left" || v == u"right") && FloatLR == ANone) FloatLR = v == u"left" ? ALeft : ARight;
  }
  TableID = attr.TheID();
  MargArray[MarginTop] = TableBlock->MargArray[MarginTop];
  MargArray[MarginBottom] = TableBlock->MargArray[MarginBottom];
  TagClass = u"TableAndCaption.";
}

TTableAndCaptionBlock::TTableAndCaptionBlock(TSectionList* master, const TTableAndCaptionBlock& t2)
    : TBlock(master, t2), TopCaption(t2.TopCaption), TableID(t2.TableID) {
  Justify = t2.Justify;
  TagClass = t2.TagClass;
  const size_t tableAt = TopCaption ? 1 : 0;
  if (MyCell->Items.size() == 2) {
    TableBlock = dynamic_cast<TTableBlock*>(MyCell->Items[tableAt].get());
    CaptionBlock = dynamic_cast<TBlock*>(MyCell->Items[1 - tableAt].get());
  }
}

std::unique_ptr<TSectionBase> TTableAndCaptionBlock::CreateCopy(TSectionList* master) const {
  return std::make_unique<TTableAndCaptionBlock>(master, *this);
}

void TTableAndCaptionBlock::SetCaptionBlock(TBlock* caption) {
  CaptionBlock = caption;
  TableBlock->HasCaption = true;
}

void TTableAndCaptionBlock::MinMaxWidth(gdi::Canvas& canvas, int& min, int& max) {
  if (!TableBlock) {
    TBlock::MinMaxWidth(canvas, min, max);
    return;
  }
  int tMin = 0, tMax = 0, cMin = 0, cMax = 0;
  TableBlock->MinMaxWidth(canvas, tMin, tMax);
  if (CaptionBlock) CaptionBlock->MinMaxWidth(canvas, cMin, cMax);
  min = std::max(tMin, cMin);
  max = std::max(tMax, cMin);
}

int TTableAndCaptionBlock::FindWidth(gdi::Canvas& canvas, int aWidth, int aHeight, int autoCount) {
  if (!TableBlock) return TBlock::FindWidth(canvas, aWidth, aHeight, autoCount);
  BorderStyle = bssNone;
  for (int i : {PaddingTop, PaddingRight, PaddingBottom, PaddingLeft, BorderTopWidth, BorderRightWidth,
                BorderBottomWidth, BorderLeftWidth})
    MargArray[i] = 0;
  MargArray[BackgroundColor] = clNone;
  TableBlock->FloatLR = ANone;
  if (TableBlock->Table) TableBlock->Table->Float = false;
  int& ml = MargArray[MarginLeft];
  int& mr = MargArray[MarginRight];
  if (ml == AutoValue) ml = 0;
  if (mr == AutoValue) mr = 0;
  int cMin = 0, cMax = 0;
  if (CaptionBlock) CaptionBlock->MinMaxWidth(canvas, cMin, cMax);
  const int r = std::max(TableBlock->FindWidth1(canvas, aWidth, ml + mr), cMin);
  if (r < aWidth && ml == 0 && mr == 0) {
    if (Justify == Centered) ml = (aWidth - r) / 2;
    else if (Justify == Right) ml = aWidth - r;
  }
  TableBlock->Justify = Centered;
  MargArray[html::Width] = r;
  return r;
}

int TTableAndCaptionBlock::FindDocPos(int sourcePos, bool prev) {
  TBlock* first = prev ? static_cast<TBlock*>(TableBlock) : CaptionBlock;
  TBlock* second = prev ? CaptionBlock : static_cast<TBlock*>(TableBlock);
  for (TBlock* b : {first, second})
    if (b)
      if (const int r = b->FindDocPos(sourcePos, prev); r >= 0) return r;
  return -1;
}

}  // namespace html
