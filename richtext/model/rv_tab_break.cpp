// Tab and break items: their sizes, their look on screen and on a printing
// canvas, and their plain-text form.
#include <algorithm>
#include <cmath>

#include "platform/gdi/canvas.h"
#include "richtext/format/draw_items.h"
#include "richtext/model/rv_data.h"
#include "richtext/model/rv_item.h"

namespace richtext {

namespace {

TRVStyle* SheetOf(TCustomRVData* RVData) { return RVData ? RVData->GetRVStyle() : nullptr; }

TRVTextDrawStates TextStatesOf(TRVItemDrawStates s) {
  TRVTextDrawStates r = 0;
  if (s & rvidsSelected) r |= rvtsSelected;
  if (s & rvidsHover) r |= rvtsHover;
  if (s & rvidsControlFocused) r |= rvtsControlFocused;
  return r;
}

bool CanUseCustomPPI(TCustomRVData* RVData) {
  return RVData && (RVData->GetFlags() & FlagBit(rvflCanUseCustomPPI));
}

}  // namespace

// ----------------------------------------------------------------------- tabs

TRVTabItemInfo::TRVTabItemInfo(TCustomRVData* RVData) : TRVSimpleRectItemInfo(RVData) { StyleNo = rvsnTab; }

void TRVTabItemInfo::Assign(const TCustomRVItemInfo& Source) {
  if (auto* t = dynamic_cast<const TRVTabItemInfo*>(&Source)) {
    TextStyleNo = t->TextStyleNo;
    Leader = t->Leader;
  }
  TRVSimpleRectItemInfo::Assign(Source);
}

bool TRVTabItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
  switch (Prop) {
    case rvbpDrawingChangesFont:
    case rvbpAlwaysInText:
    case rvbpSwitchToAssStyleNo: return true;
    default: return TRVSimpleRectItemInfo::GetBoolValue(Prop);
  }
}

bool TRVTabItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const {
  if (Prop == rvbpPrintToBMP) return false;
  if (Prop == rvbpActualPrintSize) return true;
  return TRVSimpleRectItemInfo::GetBoolValueEx(Prop, RVStyle);
}

std::string TRVTabItemInfo::AsText(int, TCustomRVData*, const std::string&, bool, bool Unicode, uint32_t) {
  return Unicode ? std::string("\t\0", 2) : std::string("\t");
}

void TRVTabItemInfo::MarkStylesInUse(TRVDeleteUnusedStylesData& d) {
  TRVSimpleRectItemInfo::MarkStylesInUse(d);
  if (TextStyleNo >= 0 && TextStyleNo < static_cast<int>(d.UsedTextStyles.size()))
    d.UsedTextStyles[size_t(TextStyleNo)] = 1;
}

void TRVTabItemInfo::UpdateStyles(TRVDeleteUnusedStylesData& d) {
  TRVSimpleRectItemInfo::UpdateStyles(d);
  if (TextStyleNo >= 0 && TextStyleNo < static_cast<int>(d.UsedTextStyles.size()) &&
      d.UsedTextStyles[size_t(TextStyleNo)] > 0)
    TextStyleNo -= d.UsedTextStyles[size_t(TextStyleNo)] - 1;
}

namespace {
int ActualTabStyle(const TRVTabItemInfo& tab, TCustomRVData* RVData) {
  if (RVData) return RVData->GetActualStyleEx(tab.TextStyleNo, tab.ParaNo);
  return tab.TextStyleNo;
}
}  // namespace

void TRVTabItemInfo::OnDocWidthChange(int, TRVDrawLineInfo& dli, bool, gdi::Canvas& Canvas, TCustomRVData* RVData,
                                      const TRVScreenAndDevice*, int&, int& Desc, bool, bool, bool) {
  TRVStyle* s = SheetOf(RVData);
  if (!s) return;
  const bool vertical = RVData->UseVerticalFonts();
  s->ApplyStyle(Canvas, ActualTabStyle(*this, RVData), rvbdUnspecified, CanUseCustomPPI(RVData), false, nullptr,
                false, false, vertical);
  gdi::TextMetricW tm{};
  if (!s->GraphicInterface().GetTextMetrics(Canvas, tm)) return;
  dli.Height = tm.tmHeight;
  dli.Width = 0;  // line formatting gives the tab its width
  Desc = tm.tmDescent;
}

void TRVTabItemInfo::Paint(int X, int Y, gdi::Canvas& Canvas, TRVItemDrawStates State, TRVDrawLineInfo& dli,
                           TCustomRVData* RVData, bool ForMetafile) {
  const bool rtl = RVData && RVData->GetBiDiMode() == rvbdRightToLeft;
  const bool special = RVData && (RVData->GetOptions() & rvoShowSpecialCharacters);
  DrawTab(Canvas, X, Y, dli, RVData, TextStatesOf(State), (State & rvidsCanUseCustomPPI) != 0, rtl, special, false,
          ForMetafile, rvcmColor);
}

void TRVTabItemInfo::Print(gdi::Canvas& Canvas, int X, int Y, int, bool, bool, const TRVScreenAndDevice&, int,
                           TRVColorMode ColorMode, TCustomRVData* RVData, TRVDrawLineInfo& dli, int,
                           bool ForMetafile) {
  const bool rtl = RVData && RVData->GetBiDiMode() == rvbdRightToLeft;
  DrawTab(Canvas, X, Y, dli, RVData, 0, CanUseCustomPPI(RVData), rtl, false, true, ForMetafile, ColorMode);
}

void TRVTabItemInfo::DrawTab(gdi::Canvas& Canvas, int X, int Y, const TRVDrawLineInfo& dli, TCustomRVData* RVData,
                             TRVTextDrawStates st, bool CanUseCustomPPI, bool RTL, bool SpecialChars, bool Printing,
                             bool ForMetafile, TRVColorMode ColorMode) {
  TRVStyle* s = SheetOf(RVData);
  if (!s) return;
  TRVGraphicInterface& gi = s->GraphicInterface();
  const int styleNo = ActualTabStyle(*this, RVData);
  const TFontInfo& f = s->TextStyles().ItemOrInvalid(styleNo);
  const int w = std::max(0, dli.Width), h = std::max(0, dli.Height);
  // 1-2: colours, font, background.
  s->ApplyStyleColor(Canvas, styleNo, st, Printing, ColorMode);
  s->ApplyStyle(Canvas, styleNo, rvbdUnspecified, CanUseCustomPPI, !Printing, nullptr, false, false, false);
  const graphics::Brush& brush = Canvas.Brush();
  if (brush.Style() != graphics::bsClear && static_cast<TColor>(brush.GetColor()) != clNone)
    gi.FillRect(Canvas, {X, Y, X + w, Y + h});
  Canvas.Brush().SetStyle(graphics::bsClear);
  // 3: underline or hidden mark, overline, strike-out as lines.
  const graphics::FontStyles fs = Canvas.Font().Style();
  const bool underline = fs.Has(graphics::FontStyle::fsUnderline);
  const bool strike = fs.Has(graphics::FontStyle::fsStrikeOut);
  if (underline || strike || f.Overline || Hidden) {
    gdi::OutlineTextMetricW otm{};
    const bool haveOtm = gi.GetOutlineTextMetrics(Canvas, sizeof(otm), &otm) != 0;
    const TColor fontColor = static_cast<TColor>(Canvas.Font().GetColor());
    if (Hidden) {
      const int y = haveOtm ? Y + otm.otmTextMetrics.tmAscent + std::max(1, otm.otmsUnderscoreSize) / 2 -
                                  otm.otmsUnderscorePosition
                            : Y + h;
      DrawStyledHorizontalLine(Canvas, fontColor, 6, 1, X - 1, X + w + 1, y, 3, gi);
    } else if (underline) {
      f.DrawUnderline(Canvas, X - 1, Y, w + 2, h, false, st, gi);
    }
    const int t = haveOtm ? std::max(1, otm.otmsUnderscoreSize) : LineThicknessForFontSize(Canvas.Font().Size());
    if (f.Overline) DrawStyledHorizontalLine(Canvas, fontColor, 0, t, X, X + w, Y - t / 2, 0, gi);
    if (strike && haveOtm) {
      const int ts = std::max(1, int(otm.otmsStrikeoutSize));
      DrawStyledHorizontalLine(Canvas, fontColor, 0, ts, X, X + w,
                               Y + otm.otmTextMetrics.tmAscent + ts / 2 - otm.otmsStrikeoutPosition, 0, gi);
    }
  }
  // 4: leader copies, one every leader width, ending at least a width
  // before the right end.
  if (!Leader.empty()) {
    const int len = static_cast<int>(std::min<size_t>(Leader.size(), 1024));
    const int t = gi.TextSize(Canvas, Leader.data(), len, true, false).cx;
    if (t > 0) {
      const uint32_t align = gi.GetTextAlign(Canvas);
      gi.SetTextAlign(Canvas, 0);
      for (int64_t x = int64_t{X} + t; x + 2 * int64_t{t} <= int64_t{X} + w; x += t)
        gi.TextOut(Canvas, static_cast<int>(x), Y, Leader.data(), len, true, ForMetafile);
      gi.SetTextAlign(Canvas, align);
    }
  }
  // 5: the tab arrow of shown special characters.
  if (SpecialChars && (VisibleSpecialCharacters & rvscTab) && !Printing) {
    const int len = std::clamp(w, 5, 10);
    const TColor c = ((st & rvtsSelected) || s->SpecialCharactersColor == clNone)
                         ? static_cast<TColor>(Canvas.Font().GetColor())
                         : s->SpecialCharactersColor;
    Canvas.Pen().SetColor(static_cast<graphics::Color>(c));
    Canvas.Pen().SetStyle(graphics::psSolid);
    Canvas.Pen().SetWidth(1);
    const int cx = X + w / 2, cy = Y + h / 2;
    const int x1 = cx - len / 2, x2 = x1 + len;
    gi.Line(Canvas, x1, cy, x2, cy);
    const int head = RTL ? x1 : x2 - 1, dir = RTL ? 1 : -1;
    for (int k = 1; k <= 3; ++k) gi.Line(Canvas, head + dir * k, cy - k, head + dir * k, cy + k + 1);
  }
}

// --------------------------------------------------------------------- breaks

TRVBreakItemInfo::TRVBreakItemInfo(TCustomRVData* RVData) : TRVFullLineItemInfo(RVData) { StyleNo = rvsnBreak; }

TRVBreakItemInfo::TRVBreakItemInfo(TCustomRVData* RVData, uint8_t ALineWidth, TRVBreakStyle AStyle, TColor AColor)
    : TRVFullLineItemInfo(RVData), LineWidth(ALineWidth), Style(AStyle), Color(AColor) {
  StyleNo = rvsnBreak;
}

void TRVBreakItemInfo::Assign(const TCustomRVItemInfo& Source) {
  if (auto* b = dynamic_cast<const TRVBreakItemInfo*>(&Source)) {
    LineWidth = b->LineWidth;
    Style = b->Style;
    Color = b->Color;
  }
  TRVFullLineItemInfo::Assign(Source);
}

bool TRVBreakItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
  return Prop == rvbpIgnorePara || TRVFullLineItemInfo::GetBoolValue(Prop);
}

bool TRVBreakItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const {
  if (Prop == rvbpPrintToBMP) return false;
  if (Prop == rvbpActualPrintSize) return true;
  return TRVFullLineItemInfo::GetBoolValueEx(Prop, RVStyle);
}

std::string TRVBreakItemInfo::AsText(int ALineWidth, TCustomRVData* RVData, const std::string&, bool, bool Unicode,
                                     uint32_t) {
  const TRVStyle* s = SheetOf(RVData);
  const int px = s ? s->GetAsPixels(LineWidth) : LineWidth;
  const char c = px < 2 ? '-' : '=';
  const size_t n = size_t(std::max(1, ALineWidth));
  if (!Unicode) return std::string(n, c);
  std::string r;
  r.reserve(2 * n);
  for (size_t i = 0; i < n; ++i) r += {c, '\0'};
  return r;
}

bool TRVBreakItemInfo::SetExtraIntPropertyEx(int Prop, int Value) {
  switch (Prop) {
    case 200: LineWidth = Value; return true;
    case 201: Style = static_cast<TRVBreakStyle>(std::clamp(Value, 0, int(rvbsDashed))); return true;
    case 202: Color = static_cast<TColor>(Value); return true;
    default: return TRVFullLineItemInfo::SetExtraIntPropertyEx(Prop, Value);
  }
}

bool TRVBreakItemInfo::GetExtraIntPropertyEx(int Prop, int& Value) const {
  switch (Prop) {
    case 200: Value = LineWidth; return true;
    case 201: Value = Style; return true;
    case 202: Value = static_cast<int>(Color); return true;
    default: return TRVFullLineItemInfo::GetExtraIntPropertyEx(Prop, Value);
  }
}

void TRVBreakItemInfo::ConvertToDifferentUnits(TRVStyleUnits NewUnits, TRVStyle& RVStyle, bool) {
  LineWidth = RVStyle.GetAsDifferentUnits(LineWidth, NewUnits);
}

void TRVBreakItemInfo::OnDocWidthChange(int DocWidth, TRVDrawLineInfo& dli, bool, gdi::Canvas&,
                                        TCustomRVData* RVData, const TRVScreenAndDevice* sad, int&, int& Desc, bool,
                                        bool, bool) {
  const TRVStyle* s = SheetOf(RVData);
  const int px = s ? s->GetAsPixels(LineWidth) : LineWidth;
  auto devY = [&](int v) { return sad ? ScreenToDeviceY(v, *sad) : v; };
  auto devX = [&](int v) { return sad ? ScreenToDeviceX(v, *sad) : v; };
  const int c = std::clamp(px > 10 ? devY(px / 2) : devY(5), 0, 1 << 22);
  dli.Height = 2 * c + 1;
  dli.Width = static_cast<int>(std::max<int64_t>(0, int64_t{DocWidth} - 2 * int64_t{devX(5)}));
  Desc = c;
}

void TRVBreakItemInfo::DrawBand(gdi::Canvas& Canvas, TRVStyle& s, int Left, int Width, int MiddleY, int Band,
                                int Pen, int Bevel, TColor LineColor, TColor Shadow, TColor Light, bool Selected,
                                bool Focused) {
  TRVGraphicInterface& gi = s.GraphicInterface();
  Band = std::clamp(Band, 1, 1 << 22);
  const int top = MiddleY - Band / 2, bottom = top + Band;
  const int right = static_cast<int>(std::min<int64_t>(int64_t{Left} + std::max(Width, 0), INT32_MAX));
  switch (Style) {
    case rvbsRectangle:
      Canvas.Pen().SetColor(static_cast<graphics::Color>(LineColor));
      Canvas.Pen().SetWidth(std::max(1, Pen));
      Canvas.Pen().SetStyle(graphics::psInsideFrame);
      Canvas.Brush().SetStyle(graphics::bsClear);
      gi.Rectangle(Canvas, Left, top, right, bottom);
      Canvas.Pen().SetStyle(graphics::psSolid);
      break;
    case rvbs3d: {
      const int d = std::clamp(Bevel, 1, std::max(1, Band / 2));
      gi.FillColorRect(Canvas, {Left, top, right, top + d}, static_cast<graphics::Color>(Shadow));
      gi.FillColorRect(Canvas, {Left, top, Left + d, bottom}, static_cast<graphics::Color>(Shadow));
      gi.FillColorRect(Canvas, {Left, bottom - d, right, bottom}, static_cast<graphics::Color>(Light));
      gi.FillColorRect(Canvas, {right - d, top, right, bottom}, static_cast<graphics::Color>(Light));
      break;
    }
    default: {
      const int kind = Style == rvbsDotted ? 2 : Style == rvbsDashed ? 3 : 0;
      DrawStyledHorizontalLine(Canvas, LineColor, kind, Band, Left, right, top + Band / 2, 0, gi);
    }
  }
  if (Selected) {
    const TColor sel = Focused ? s.SelColor : s.InactiveSelColor;
    if (sel != clNone) {
      Canvas.Pen().SetColor(static_cast<graphics::Color>(sel));
      Canvas.Pen().SetWidth(1);
      Canvas.Pen().SetStyle(graphics::psSolid);
      Canvas.Brush().SetStyle(graphics::bsClear);
      gi.Rectangle(Canvas, Left - 1, top - 1, right + 1, bottom + 1);
    }
  }
  if (Hidden) DrawStyledHorizontalLine(Canvas, LineColor, 6, 1, Left, right, bottom + 1, 3, gi);
}

void TRVBreakItemInfo::PaintFullWidth(int Left, int, int Top, gdi::Canvas& Canvas, TRVItemDrawStates State,
                                      TRVStyle& s, const gdi::Rect&, TCustomRVData*, TRVDrawLineInfo& dli, int ExtraX,
                                      int ExtraY, const TRVPaintItemPart*, bool) {
  const TColor c = Color != clNone ? Color : s.TextStyles().ItemOrInvalid(0).Color;
  const int middle = Top + dli.Height / 2 - ExtraY;
  DrawBand(Canvas, s, Left - ExtraX, dli.Width, middle, s.GetAsPixels(LineWidth), 1, 1, c, clBtnShadow, clBtnFace,
           (State & rvidsSelected) != 0, (State & rvidsControlFocused) != 0);
}

void TRVBreakItemInfo::Print(gdi::Canvas& Canvas, int X, int Y, int, bool, bool, const TRVScreenAndDevice& sad, int,
                             TRVColorMode ColorMode, TCustomRVData* RVData, TRVDrawLineInfo& dli, int, bool) {
  TRVStyle* s = SheetOf(RVData);
  if (!s) return;
  const TColor base = Color != clNone ? Color : s->TextStyles().ItemOrInvalid(0).Color;
  const int bevel = sad.ppiyScreen > 0 ? static_cast<int>(std::lround(double(sad.ppiyDevice) / sad.ppiyScreen)) : 1;
  DrawBand(Canvas, *s, X, dli.Width, Y + dli.Height / 2, s->GetAsDevicePixelsY(LineWidth, &sad),
           ScreenToDeviceY(1, sad), bevel, ApplyColorModeA(base, ColorMode), ApplyColorModeA(clBtnShadow, ColorMode),
           ApplyColorModeA(clBtnHighlight, ColorMode), false, false);
}

}  // namespace richtext
