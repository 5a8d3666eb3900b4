#include "richtext/model/rv_style.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/gdi/canvas.h"
#include "platform/gdi/screen.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/numbers.h"
#include "richtext/format/win_graphic_interface.h"
#include "richtext/model/engine_error.h"
#include "richtext/model/list_styles.h"
#include "richtext/model/style_templates.h"

namespace richtext {

int CustomPixelsPerInch = 0;
bool CompareStyleNames = false;
bool ResetStandardOnMerge = true;
bool NeverMergeNumberedLists = false;
uint32_t VisibleSpecialCharacters = 0xFFFFFFFF;

namespace {

// Nearest integer, halves to even, clamped to 32 bits so that hostile
// lengths saturate instead of wrapping.
int Nearest(double x) {
  if (!(x > -2147483648.0)) return std::numeric_limits<int>::min();
  if (!(x < 2147483647.0)) return std::numeric_limits<int>::max();
  return static_cast<int>(std::nearbyint(x));
}

int NeverZero(int r, int value) {
  if (r == 0 && value != 0) return value > 0 ? 1 : -1;
  return r;
}

// Font heights stay within what the font engine measures (2^22 px), so the
// 32-bit products below never overflow.
constexpr int32_t kMaxSizeDouble = 1 << 22;
int32_t ClampSizeDouble(int32_t v) { return std::clamp(v, -kMaxSizeDouble, kMaxSizeDouble); }
// A font height for a size in half points at a resolution: the glyph engine
// refuses requests past 2^22 px, and a format canvas multiplies the size.
int32_t FontHeight(int32_t sizeDouble, int resolution) {
  return std::clamp(-rtl::MulDiv(ClampSizeDouble(sizeDouble), resolution, 144), -kMaxSizeDouble, kMaxSizeDouble);
}

bool Bit(uint64_t set, int bit) { return (set >> bit) & 1; }

}  // namespace

int ScaleToFormatCanvas(int Value, bool Flag) {
  return Flag ? Nearest(double(Value) * FormatCanvasFactor) : Value;
}
int ScaleFromFormatCanvas(int Value, bool Flag) {
  return Flag ? Nearest(double(Value) / FormatCanvasFactor) : Value;
}

// ---------------------------------------------------------------- text styles

void TFontInfo::Assign(const TFontInfo& Source) {
  if (&Source == this) return;
  TRVStyle* owner = Owner;
  *this = Source;
  Owner = owner;
}

void TFontInfo::Reset() {
  TFontInfo fresh;
  fresh.StyleName = StyleName;
  fresh.ParaStyleTemplateId = ParaStyleTemplateId;
  fresh.Owner = Owner;
  fresh.Unicode = Unicode;
  fresh.Standard = Standard;
  fresh.StyleTemplateId = StyleTemplateId;
  *this = fresh;
}

namespace {

using graphics::FontStyle;

bool OptBit(uint8_t options, int bit) { return (options >> bit) & 1; }

// Whether two text styles agree in one named property.
bool SameFontProp(const TFontInfo& a, const TFontInfo& b, int p) {
  auto sameStyle = [&](FontStyle f) { return a.Style.Has(f) == b.Style.Has(f); };
  switch (p) {
    case rvfiFontName: return rtl::SameText(a.FontName, b.FontName);
    case rvfiSize: return a.SizeDouble == b.SizeDouble;
    case rvfiCharset: return a.Charset == b.Charset;
    case rvfiUnicode: return a.Unicode == b.Unicode;
    case rvfiBold: return sameStyle(FontStyle::fsBold);
    case rvfiItalic: return sameStyle(FontStyle::fsItalic);
    case rvfiUnderline: return sameStyle(FontStyle::fsUnderline);
    case rvfiStrikeout: return sameStyle(FontStyle::fsStrikeOut);
    case rvfiOverline: return a.Overline == b.Overline;
    case rvfiAllCaps: return a.AllCaps == b.AllCaps;
    case rvfiSubSuperScriptType: return a.SubSuperScriptType == b.SubSuperScriptType;
    case rvfiVShift: return a.VShift == b.VShift;
    case rvfiColor: return a.Color == b.Color;
    case rvfiBackColor: return a.BackColor == b.BackColor;
    case rvfiJump: return a.Jump == b.Jump;
    case rvfiHoverBackColor: return a.HoverBackColor == b.HoverBackColor;
    case rvfiHoverColor: return a.HoverColor == b.HoverColor;
    case rvfiHoverUnderline: return a.HoverUnderline == b.HoverUnderline;
    case rvfiJumpCursor: return a.JumpCursor == b.JumpCursor;
    case rvfiNextStyleNo: return a.NextStyleNo == b.NextStyleNo;
    case rvfiProtection: return a.Protection == b.Protection;
    case rvfiCharScale: return a.CharScale == b.CharScale;
    case rvfiBaseStyleNo: return a.BaseStyleNo == b.BaseStyleNo;
    case rvfiBiDiMode: return a.BiDiMode == b.BiDiMode;
    case rvfiCharSpacing: return a.CharSpacing == b.CharSpacing;
    case rvfiHTMLCode: return OptBit(a.Options, 0) == OptBit(b.Options, 0);
    case rvfiRTFCode: return OptBit(a.Options, 1) == OptBit(b.Options, 1);
    case rvfiDocXCode:
      return OptBit(a.Options, 2) == OptBit(b.Options, 2) && OptBit(a.Options, 3) == OptBit(b.Options, 3);
    case rvfiHidden: return OptBit(a.Options, 4) == OptBit(b.Options, 4);
    case rvfiUnderlineType: return a.UnderlineType == b.UnderlineType;
    case rvfiUnderlineColor: return a.UnderlineColor == b.UnderlineColor;
    case rvfiHoverUnderlineColor: return a.HoverUnderlineColor == b.HoverUnderlineColor;
    default: return true;  // the custom properties belong to descendants
  }
}

void CopyStyleFlag(graphics::FontStyles& to, const graphics::FontStyles& from, FontStyle f) {
  if (from.Has(f)) to.Include(f);
  else to.Exclude(f);
}

void CopyOptBits(uint8_t& to, uint8_t from, uint8_t mask) { to = static_cast<uint8_t>((to & ~mask) | (from & mask)); }

void CopyFontProp(TFontInfo& d, const TFontInfo& s, int p) {
  switch (p) {
    case rvfiFontName: d.FontName = s.FontName; break;
    case rvfiSize: d.SizeDouble = s.SizeDouble; break;
    case rvfiCharset: d.Charset = s.Charset; break;
    case rvfiBold: CopyStyleFlag(d.Style, s.Style, FontStyle::fsBold); break;
    case rvfiItalic: CopyStyleFlag(d.Style, s.Style, FontStyle::fsItalic); break;
    case rvfiUnderline: CopyStyleFlag(d.Style, s.Style, FontStyle::fsUnderline); break;
    case rvfiStrikeout: CopyStyleFlag(d.Style, s.Style, FontStyle::fsStrikeOut); break;
    case rvfiOverline: d.Overline = s.Overline; break;
    case rvfiAllCaps: d.AllCaps = s.AllCaps; break;
    case rvfiSubSuperScriptType: d.SubSuperScriptType = s.SubSuperScriptType; break;
    case rvfiVShift: d.VShift = s.VShift; break;
    case rvfiColor: d.Color = s.Color; break;
    case rvfiBackColor: d.BackColor = s.BackColor; break;
    case rvfiHoverBackColor: d.HoverBackColor = s.HoverBackColor; break;
    case rvfiHoverColor: d.HoverColor = s.HoverColor; break;
    case rvfiHoverUnderline: d.HoverUnderline = s.HoverUnderline; break;
    case rvfiJumpCursor: d.JumpCursor = s.JumpCursor; break;
    case rvfiProtection: d.Protection = s.Protection; break;
    case rvfiCharScale: d.CharScale = s.CharScale; break;
    case rvfiBiDiMode: d.BiDiMode = s.BiDiMode; break;
    case rvfiCharSpacing: d.CharSpacing = s.CharSpacing; break;
    case rvfiHTMLCode: CopyOptBits(d.Options, s.Options, rvteoHTMLCode); break;
    case rvfiRTFCode: CopyOptBits(d.Options, s.Options, rvteoRTFCode); break;
    case rvfiDocXCode: CopyOptBits(d.Options, s.Options, rvteoDocXCode | rvteoDocXInRunCode); break;
    case rvfiHidden: CopyOptBits(d.Options, s.Options, rvteoHidden); break;
    case rvfiUnderlineType: d.UnderlineType = s.UnderlineType; break;
    case rvfiUnderlineColor: d.UnderlineColor = s.UnderlineColor; break;
    case rvfiHoverUnderlineColor: d.HoverUnderlineColor = s.HoverUnderlineColor; break;
    default: break;  // unicode, jump, next style, base style and the custom ones are not copied
  }
}

// The properties a style template tracks as locally modified: the
// formatting ones, with jump; not the unicode flag, the next style or the
// base style.
constexpr TRVFontInfoProperties kTrackedFontProps =
    ((uint64_t{1} << 32) - 1) & ~(FontProp(rvfiUnicode) | FontProp(rvfiNextStyleNo) | FontProp(rvfiBaseStyleNo));

}  // namespace

bool TFontInfo::IsEqual(const TFontInfo& v, TRVFontInfoProperties ig) const {
  for (int p = rvfiFontName; p <= rvfiHoverUnderlineColor; ++p)
    if (!Bit(ig, p) && !SameFontProp(*this, v, p)) return false;
  if (CompareStyleNames && StyleName != v.StyleName) return false;
  return StyleTemplateId == v.StyleTemplateId && ParaStyleTemplateId == v.ParaStyleTemplateId;
}

void TFontInfo::Assign(const graphics::Font& Source) {
  FontName = Source.Name();
  SetSize(Source.Size());
  Color = static_cast<TColor>(Source.GetColor());
  Style = Source.Style();
  Charset = Source.Charset();
}

void TFontInfo::AssignTo(graphics::Font& Dest) const {
  Dest.SetName(FontName);
  Dest.SetSize(Size());
  Dest.SetColor(static_cast<graphics::Color>(Color));
  Dest.SetStyle(Style);
  Dest.SetCharset(Charset);
}

void TFontInfo::ResetMainProperties() {
  // The hover colours and effects have a reset of their own.
  const TFontInfo fresh;
  for (int p = rvfiFontName; p <= rvfiHoverUnderlineColor; ++p) {
    if (p == rvfiHoverBackColor || p == rvfiHoverColor || p == rvfiHoverUnderline || p == rvfiHoverUnderlineColor)
      continue;
    CopyFontProp(*this, fresh, p);
  }
}

void TFontInfo::ResetHoverProperties() {
  HoverColor = clNone;
  HoverBackColor = clNone;
  HoverUnderlineColor = clNone;
  HoverUnderline = false;
}

void TFontInfo::AssignSelectedProperties(const TFontInfo& Source, TRVFontInfoProperties Props) {
  for (int p = rvfiFontName; p <= rvfiHoverUnderlineColor; ++p)
    if (Bit(Props, p)) CopyFontProp(*this, Source, p);
}

TRVFontInfoProperties TFontInfo::CalculateModifiedProperties(const TFontInfo& Source,
                                                             TRVFontInfoProperties PossibleProps) const {
  TRVFontInfoProperties r = 0;
  const TRVFontInfoProperties props = PossibleProps & kTrackedFontProps;
  for (int p = rvfiFontName; p <= rvfiHoverUnderlineColor; ++p)
    if (Bit(props, p) && !SameFontProp(*this, Source, p)) r |= FontProp(static_cast<TRVFontInfoProperty>(p));
  return r;
}

TRVFontInfoProperties TFontInfo::CalculateModifiedProperties2(TRVFontInfoProperties PossibleProps) const {
  return CalculateModifiedProperties(TFontInfo(), PossibleProps);
}

void TFontInfo::ConvertToDifferentUnits(TRVStyleUnits NewUnits) {
  if (Owner) CharSpacing = Owner->GetAsDifferentUnits(CharSpacing, NewUnits);
}

bool TFontInfo::IsSymbolCharset() const {
  return Charset == 2 || FontName == u"Symbol" || FontName == u"Wingdings";
}

bool TFontInfo::UsesSimplePath(bool CanUseFontQuality, const TRVStyle& RVStyle) const {
  return CharScale == 100 && !(CanUseFontQuality && RVStyle.FontQuality != graphics::FontQuality::fqDefault);
}

namespace {
int FontResolution(const TFontInfos& infos, gdi::Canvas& Canvas, bool CanUseCustomPPI, bool ToFormatCanvas) {
  if (ToFormatCanvas) return FormatCanvasResolution;
  if (CanUseCustomPPI && infos.PixelsPerInch != 0) return infos.PixelsPerInch;
  return Canvas.Font().PixelsPerInch();
}

// Script height of a sub- or superscript on the canvas's current font.
int ScriptHeightOf(const TFontInfo& style, gdi::Canvas& Canvas, TRVGraphicInterface& gi) {
  if (style.SubSuperScriptType == rvsssNormal) return 0;
  gdi::OutlineTextMetricW otm{};
  if (gi.GetOutlineTextMetrics(Canvas, sizeof(otm), &otm) != 0) {
    const int y = style.SubSuperScriptType == rvsssSubscript ? otm.otmptSubscriptSize.y : otm.otmptSuperscriptSize.y;
    return std::max(y, static_cast<int>(otm.otmTextMetrics.tmHeight / 3));
  }
  return Nearest(std::abs(double(Canvas.Font().Height()) * 2 / 3));
}
}  // namespace

void TFontInfo::AssignToLogFont(gdi::LogFont& lf, gdi::Canvas& Canvas, bool CanUseCustomPPI,
                                bool CanUseFontQuality, bool ExcludeUnderline, bool ToFormatCanvas,
                                const TRVStyle& RVStyle) const {
  lf = gdi::LogFont();
  const int r = FontResolution(RVStyle.TextStyles(), Canvas, CanUseCustomPPI, ToFormatCanvas);
  lf.lfHeight = FontHeight(SizeDouble, r);
  lf.lfWeight = Style.Has(graphics::FontStyle::fsBold) ? 700 : 400;
  lf.lfItalic = Style.Has(graphics::FontStyle::fsItalic);
  lf.lfStrikeOut = Style.Has(graphics::FontStyle::fsStrikeOut);
  lf.lfUnderline = !ExcludeUnderline && Style.Has(graphics::FontStyle::fsUnderline);
  lf.lfCharSet = Charset;
  lf.SetFaceName(FontName);
  lf.lfQuality = CanUseFontQuality ? static_cast<uint8_t>(RVStyle.FontQuality) : 0;
}

void TFontInfo::Apply(gdi::Canvas& Canvas, TRVBiDiMode DefBiDiMode, bool CanUseCustomPPI, bool CanUseFontQuality,
                      const int* ScriptHeight, bool IgnoreSubSuperScript, bool ToFormatCanvas, bool UseVerticalFont,
                      TRVStyle& RVStyle) const {
  TRVGraphicInterface& gi = RVStyle.GraphicInterface();
  const int32_t size = ClampSizeDouble(SizeDouble);
  auto scriptHeight = [&] { return ScriptHeight ? *ScriptHeight : ScriptHeightOf(*this, Canvas, gi); };
  if (UsesSimplePath(CanUseFontQuality, RVStyle)) {
    graphics::Font& font = Canvas.Font();
    if (!(font.Style() == Style)) font.SetStyle(Style);
    font.SetWidth(0);  // a scaled style applied before must not leave its width
    if (ToFormatCanvas) {
      font.SetHeight(FontHeight(size, FormatCanvasResolution));
    } else if (CanUseCustomPPI && RVStyle.TextStyles().PixelsPerInch != 0) {
      font.SetHeight(FontHeight(size, RVStyle.TextStyles().PixelsPerInch));
    } else if (size % 2 != 0) {
      font.SetHeight(FontHeight(size, font.PixelsPerInch()));
    } else {
      font.SetSize(size / 2);
    }
    std::u16string name = FontName;
    if (UseVerticalFont && (name.empty() || name[0] != u'@')) name.insert(0, u"@");
    // The face as a font record keeps it: at most 31 units.
    gdi::LogFont probe;
    probe.SetFaceName(name);
    font.SetName(probe.FaceName());
    if (font.Charset() != Charset) font.SetCharset(Charset);
    if (!IgnoreSubSuperScript && SubSuperScriptType != rvsssNormal) font.SetHeight(-scriptHeight());
  } else {
    gdi::LogFont lf;
    AssignToLogFont(lf, Canvas, CanUseCustomPPI, CanUseFontQuality, true, ToFormatCanvas, RVStyle);
    gi.SetLogFont(Canvas, lf);
    if (!IgnoreSubSuperScript && SubSuperScriptType != rvsssNormal) {
      lf.lfHeight = -scriptHeight();
      gi.SetLogFont(Canvas, lf);
    }
    gdi::TextMetricW tm{};
    int avg = 0;
    if (gi.GetTextMetrics(Canvas, tm)) {
      avg = tm.tmAveCharWidth;
    } else {
      avg = gi.TextSizeBasic(Canvas, u"x", 1, true, false).cx;
    }
    lf.lfWidth = static_cast<int32_t>(std::clamp<int64_t>(int64_t{avg} * CharScale / 100, 0, kMaxSizeDouble));
    gi.SetLogFont(Canvas, lf);
  }
  ApplyBiDiMode(Canvas, DefBiDiMode, ToFormatCanvas, gi, RVStyle);
}

void TFontInfo::ApplyBiDiMode(gdi::Canvas& Canvas, TRVBiDiMode DefBiDiMode, bool ToFormatCanvas,
                              TRVGraphicInterface& gi, const TRVStyle& RVStyle) const {
  const TRVBiDiMode mode = BiDiMode != rvbdUnspecified ? BiDiMode : DefBiDiMode;
  // Spacing is held to the font engine's largest glyph, so that advances
  // built from it stay within 32 bits.
  const int extra = std::clamp(RVStyle.GetAsPixels(CharSpacing), -kMaxSizeDouble, kMaxSizeDouble);
  gi.SetTextCharacterExtra(Canvas, ToFormatCanvas ? ScaleToFormatCanvas(extra, true) : extra);
  if (mode == rvbdLeftToRight) gi.SetTextAlign(Canvas, 0);
  else if (mode == rvbdRightToLeft) gi.SetTextAlign(Canvas, 256);
}

void TFontInfo::ApplyTextColor(gdi::Canvas& Canvas, const TRVStyle& s, TRVTextDrawStates st, bool Printing,
                               TRVColorMode ColorMode) const {
  graphics::Font& font = Canvas.Font();
  if (HoverUnderline && UsesSimplePath(!Printing, s)) {
    graphics::FontStyles fs = font.Style();
    if (st & rvtsHover) fs.Include(graphics::FontStyle::fsUnderline);
    else fs.Exclude(graphics::FontStyle::fsUnderline);
    font.SetStyle(fs);
  }
  TColor c = Color;
  if (st & rvtsSelected) {
    c = (st & rvtsControlFocused) ? s.SelTextColor : s.InactiveSelTextColor;
    if (c == clNone) c = Color;
  } else if (st & rvtsHover) {
    if ((st & rvtstControlDisabled) && s.DisabledFontColor != clNone) c = s.DisabledFontColor;
    else if (HoverColor != clNone) c = HoverColor;
    else if (s.HoverColor != clNone) c = s.HoverColor;
  } else if (Printing) {
    const TColor pc = SystemColorToPrintColor(Color);
    switch (ColorMode) {
      case rvcmColor: c = Color; break;
      case rvcmPrinterColor: c = pc; break;
      case rvcmGrayScale: c = ColorToGray(pc); break;
      case rvcmBlackAndWhite: {
        const bool white = BackColor == clNone
                               ? (pc & 0xFFFFFF) == 0xFFFFFF
                               : ColorLuminance(pc) >= ColorLuminance(SystemColorToPrintColor(BackColor));
        c = white ? clWhite : 0;
        break;
      }
      case rvcmBlackOnWhite: c = 0; break;
    }
  } else if ((st & rvtstControlDisabled) && s.DisabledFontColor != clNone) {
    c = s.DisabledFontColor;
  }
  font.SetColor(static_cast<graphics::Color>(c));
}

void TFontInfo::ApplyBackColor(gdi::Canvas& Canvas, const TRVStyle& s, TRVTextDrawStates st, bool Printing,
                               TRVColorMode ColorMode) const {
  graphics::Brush& brush = Canvas.Brush();
  TColor c = BackColor;
  if (st & rvtsSelected) {
    c = (st & rvtsControlFocused) ? s.SelColor : s.InactiveSelColor;
  } else if (st & rvtsHover) {
    c = HoverBackColor;
  } else if (Printing) {
    const TColor pc = SystemColorToPrintColor(BackColor);
    switch (ColorMode) {
      case rvcmColor: break;
      case rvcmPrinterColor: c = BackColor == clNone ? clNone : pc; break;
      case rvcmGrayScale: c = BackColor == clNone ? clNone : ColorToGray(pc); break;
      case rvcmBlackAndWhite:
        if (BackColor != clNone)
          c = ColorLuminance(SystemColorToPrintColor(Color)) < ColorLuminance(pc) ? clWhite : 0;
        break;
      case rvcmBlackOnWhite: c = clNone; break;
    }
  }
  if (c == clNone) {
    brush.SetStyle(graphics::bsClear);
  } else {
    brush.SetColor(static_cast<graphics::Color>(c));
    brush.SetStyle(graphics::bsSolid);
  }
}

void TFontInfo::DrawUnderline(gdi::Canvas& Canvas, int Left, int Top, int Width, int Height, bool FromRefCanvas,
                              TRVTextDrawStates st, TRVGraphicInterface& gi) const {
  if (Width == 0) return;
  gdi::OutlineTextMetricW otm{};
  int t = 0;
  int y = 0;
  if (gi.GetOutlineTextMetrics(Canvas, sizeof(otm), &otm) != 0) {
    int64_t size = std::max(1, otm.otmsUnderscoreSize);
    int64_t pos = int64_t{otm.otmTextMetrics.tmAscent} + size / 2 - otm.otmsUnderscorePosition;
    if (FromRefCanvas) {
      size /= FormatCanvasFactor;
      pos /= FormatCanvasFactor;
    }
    t = static_cast<int>(std::clamp<int64_t>(size, 1, kMaxSizeDouble));
    y = static_cast<int>(std::clamp<int64_t>(int64_t{Top} + pos, INT32_MIN / 2, INT32_MAX / 2));
  } else {
    t = LineThicknessForFontSize(Canvas.Font().Size());
    y = Top + Height - t / 2;
  }
  const TColor fontColor = static_cast<TColor>(Canvas.Font().GetColor());
  TColor c = fontColor;
  if (!(st & rvtsSelected)) {
    if ((st & rvtsHover) && HoverUnderlineColor != clNone) c = HoverUnderlineColor;
    else if (UnderlineColor != clNone) c = UnderlineColor;
  }
  static const int kinds[] = {0, 0, 0, 2, 2, 3, 3, 3, 3, 4, 4, 5, 5};
  static const int patterns[] = {0, 0, 0, 4, 4, 12, 12, 24, 24, 14, 14, 16, 16};
  const int type = UnderlineType <= rvutThickDashDotDotted ? UnderlineType : 0;
  const bool thick = type == rvutThick || type == rvutThickDotted || type == rvutThickDashed ||
                     type == rvutThickLongDashed || type == rvutThickDashDotted || type == rvutThickDashDotDotted;
  if (thick) t *= 2;
  if (type == rvutDouble) {
    const int t2 = std::max(1, Nearest(t / 2.0));
    DrawStyledHorizontalLine(Canvas, c, 0, t2, Left, Left + Width, y - t, 0, gi);
    DrawStyledHorizontalLine(Canvas, c, 0, t2, Left, Left + Width, y + t, 0, gi);
  } else {
    DrawStyledHorizontalLine(Canvas, c, kinds[type], t, Left, Left + Width, y, patterns[type], gi);
  }
}

void TFontInfo::Draw(const std::u16string& s, gdi::Canvas& Canvas, int SpaceAtLeft, int Left, int Top, int Width,
                     int Height, int TextWidth, int SpaceCount, const TRVStyle& RVStyle, TRVTextDrawStates st,
                     bool Printing, bool ForMetafile, TRVBiDiMode DefBiDiMode, gdi::Canvas* RefCanvas,
                     TRVGraphicInterface& gi, int LeftNoExpIndex, int RightNoExpIndex) const {
  using graphics::FontStyle;
  if (RefCanvas == &Canvas) RefCanvas = nullptr;
  const int len = static_cast<int>(std::min<size_t>(s.size(), INT32_MAX));
  const bool simple = UsesSimplePath(!Printing, RVStyle);
  const bool hidden = Options & rvteoHidden;
  const bool fontUnderlined = Canvas.Font().Style().Has(FontStyle::fsUnderline);
  const bool u = simple ? (fontUnderlined || hidden)
                        : (Style.Has(FontStyle::fsUnderline) || ((st & rvtsHover) && HoverUnderline) || hidden);
  const bool takeOff = (u || SpaceAtLeft != 0) && simple && fontUnderlined;
  if (takeOff) {
    graphics::FontStyles fs = Canvas.Font().Style();
    Canvas.Font().SetStyle(fs.Exclude(FontStyle::fsUnderline));
  }
  const bool bidi = (BiDiMode != rvbdUnspecified ? BiDiMode : DefBiDiMode) != rvbdUnspecified;
  const bool justify = (SpaceCount > 0 || SpaceCount == -100) && TextWidth != Width;
  const bool useDX = Printing || RefCanvas || justify ||
                     (gi.GetTextCharacterExtra(Canvas) != 0 && !gi.DoesTextOutSupportSpacing(len, bidi));
  const int x = static_cast<int>(std::clamp<int64_t>(int64_t{Left} + SpaceAtLeft, INT32_MIN, INT32_MAX));
  if (useDX) {
    if (Canvas.Brush().Style() != graphics::bsClear && !RefCanvas) {
      gi.FillRect(Canvas, {Left, Top, Left + Width, Top + Height});
      Canvas.Brush().SetStyle(graphics::bsClear);
    }
    if (RefCanvas) {
      gi.TextOutRef(Canvas, *RefCanvas, x, Top, s.data(), len, true, bidi, ForMetafile, LeftNoExpIndex,
                    RightNoExpIndex);
    } else {
      const int extra = static_cast<int>(std::clamp<int64_t>(int64_t{Width} - SpaceAtLeft - TextWidth, 0, INT32_MAX));
      auto data = gi.GetGlyphDX(Canvas, s.data(), len, SpaceCount, extra, true, bidi, true, false, LeftNoExpIndex,
                                RightNoExpIndex);
      if (data) gi.TextOutWithDX(Canvas, x, Top, s.data(), len, true, ForMetafile, *data);
    }
  } else {
    gi.TextOut(Canvas, x, Top, s.data(), len, true, ForMetafile);
  }
  if ((st & rvtsSpecialCharacters) && (VisibleSpecialCharacters & (rvscSpace | rvscNBSP)) && !(Printing && !RefCanvas)) {
    const int area = static_cast<int>(std::clamp<int64_t>(int64_t{Width} - SpaceAtLeft, 0, INT32_MAX));
    DrawSpecialCharacters(s, Canvas, x, Top, area, TextWidth, SpaceCount, RVStyle, st, bidi, gi, LeftNoExpIndex,
                          RightNoExpIndex);
  }
  if (SpaceAtLeft > 0 && !(Printing && !RefCanvas)) {
    if ((st & rvtsSelected) && len == 0) ApplyColor(Canvas, RVStyle, st & ~rvtsSelected, Printing, rvcmColor);
    if (Canvas.Brush().Style() != graphics::bsClear) gi.FillRect(Canvas, {Left, Top, Left + SpaceAtLeft, Top + Height});
  }
  Canvas.Brush().SetStyle(graphics::bsClear);
  if (u || (SpaceAtLeft > 0 && fontUnderlined)) {
    if (hidden && !Style.Has(FontStyle::fsUnderline) && !fontUnderlined) {
      // Hidden text is marked with a sparse dotted line where an underline goes.
      gdi::OutlineTextMetricW otm{};
      int y = Top + Height;
      if (gi.GetOutlineTextMetrics(Canvas, sizeof(otm), &otm) != 0)
        y = Top + otm.otmTextMetrics.tmAscent - otm.otmsUnderscorePosition;
      DrawStyledHorizontalLine(Canvas, static_cast<TColor>(Canvas.Font().GetColor()), 6, 1, Left, Left + Width, y,
                               3, gi);
    } else {
      DrawUnderline(Canvas, Left, Top, Width, Height, RefCanvas != nullptr, st, gi);
    }
  }
  if (Overline && Width != 0) {
    gdi::OutlineTextMetricW otm{};
    int t = gi.GetOutlineTextMetrics(Canvas, sizeof(otm), &otm) != 0 ? std::max(1, otm.otmsUnderscoreSize)
                                                                    : LineThicknessForFontSize(Canvas.Font().Size());
    if (RefCanvas) t = std::max(1, t / FormatCanvasFactor);
    DrawStyledHorizontalLine(Canvas, static_cast<TColor>(Canvas.Font().GetColor()), 0, t, Left, Left + Width,
                             Top - t / 2, 0, gi);
  }
  if (takeOff) {
    graphics::FontStyles fs = Canvas.Font().Style();
    Canvas.Font().SetStyle(fs.Include(FontStyle::fsUnderline));
  }
}

void TFontInfo::DrawSpecialCharacters(const std::u16string& s, gdi::Canvas& Canvas, int Left, int Top, int Width,
                                      int TextWidth, int SpaceCount, const TRVStyle& RVStyle,
                                      TRVTextDrawStates st, bool BiDi, TRVGraphicInterface& gi, int LeftNoExpIndex,
                                      int RightNoExpIndex) const {
  auto markOf = [](char16_t c) -> char16_t {
    if (c == u' ' && (VisibleSpecialCharacters & rvscSpace)) return u'\u00B7';
    if (c == u'\u00A0' && (VisibleSpecialCharacters & rvscNBSP)) return u'\u00B0';
    return 0;
  };
  if (std::none_of(s.begin(), s.end(), [&](char16_t c) { return markOf(c) != 0; })) return;
  const int len = static_cast<int>(std::min<size_t>(s.size(), INT32_MAX));
  const int extra = static_cast<int>(std::clamp<int64_t>(int64_t{Width} - TextWidth, 0, INT32_MAX));
  const auto data = gi.GetGlyphDX(Canvas, s.data(), len, SpaceCount, extra, true, BiDi, false, true, LeftNoExpIndex,
                                  RightNoExpIndex);
  if (!data || data->PXL.size() < size_t(len) || data->PXR.size() < size_t(len)) return;
  graphics::Font& font = Canvas.Font();
  const graphics::Color oldColor = font.GetColor();
  if (!(st & rvtsSelected) && RVStyle.SpecialCharactersColor != clNone)
    font.SetColor(static_cast<graphics::Color>(RVStyle.SpecialCharactersColor));
  const graphics::BrushStyle oldBrush = Canvas.Brush().Style();
  Canvas.Brush().SetStyle(graphics::bsClear);
  for (int i = 0; i < len; ++i) {
    const char16_t mark = markOf(s[size_t(i)]);
    if (!mark) continue;
    const int w = gi.TextSize(Canvas, &mark, 1, true, false).cx;
    const int64_t cx = int64_t{Left} + (int64_t{data->PXL[size_t(i)]} + data->PXR[size_t(i)]) / 2 - w / 2;
    gi.TextOut(Canvas, static_cast<int>(std::clamp<int64_t>(cx, INT32_MIN, INT32_MAX)), Top, &mark, 1, true, false);
  }
  Canvas.Brush().SetStyle(oldBrush);
  font.SetColor(oldColor);
}

TFontInfo& TFontInfos::Add() {
  items_.push_back(std::make_unique<TFontInfo>());
  items_.back()->Owner = owner_;
  if (owner_) items_.back()->Unicode = owner_->DefaultUnicodeStyles;
  return *items_.back();
}

TFontInfo& TFontInfos::AddFont(const std::u16string& Name, int Size, TColor Color, TColor BackColor,
                               graphics::FontStyles Style) {
  TFontInfo& f = Add();
  f.FontName = Name;
  f.SetSize(Size);
  f.Color = Color;
  f.BackColor = BackColor;
  f.Style = Style;
  return f;
}

void TFontInfos::Delete(int Index) {
  if (Index >= 0 && Index < Count()) items_.erase(items_.begin() + Index);
}

void TFontInfos::Assign(const TFontInfos& Source) {
  if (&Source == this) return;
  items_.clear();
  for (const auto& s : Source.items_) Add().Assign(*s);
}

TFontInfo& TFontInfos::InvalidItem() {
  if (!invalid_) {
    invalid_ = std::make_unique<TFontInfo>();
    if (Count() > 0) invalid_->Assign(*items_[0]);
    invalid_->Owner = owner_;
    invalid_->BackColor = clRed;
    invalid_->Color = clWhite;
  }
  return *invalid_;
}

TFontInfo& TFontInfos::ItemOrInvalid(int Index) {
  if (Index < 0 || Index >= Count()) return InvalidItem();
  return *items_[Index];
}

int TFontInfos::FindSuchStyle(int BaseStyle, const TFontInfo& Style, TRVFontInfoProperties Mask) const {
  const TRVFontInfoProperties ignore = RVAllFontInfoProperties & ~Mask;
  if (BaseStyle >= 0 && BaseStyle < Count() && Style.IsEqual(*items_[BaseStyle], ignore)) return BaseStyle;
  for (int i = 0; i < Count(); ++i)
    if (i != BaseStyle && Style.IsEqual(*items_[i], ignore)) return i;
  return -1;
}

int TFontInfos::FindSuchStyleEx(int BaseStyle, const TFontInfo& Style, TRVFontInfoProperties Mask) {
  const int found = FindSuchStyle(BaseStyle, Style, Mask);
  if (found >= 0) return found;
  TFontInfo& added = Add();
  added.Assign(Style);
  added.Owner = owner_;
  added.Standard = false;
  return Count() - 1;
}

TFontInfo& TFontInfos::AddFontEx(const std::u16string& Name, int Size, TColor Color, TColor BackColor,
                                 graphics::FontStyles Style, uint8_t Charset) {
  TFontInfo& f = AddFont(Name, Size, Color, BackColor, Style);
  f.Charset = Charset;
  return f;
}

void TFontInfos::AssignTo(std::vector<std::u16string>& Names) const {
  Names.clear();
  for (const auto& f : items_) Names.push_back(f->StyleName);
}

namespace {
template <class Has>
int FindStyleWith(const std::vector<std::unique_ptr<TFontInfo>>& items, int BaseStyle, Has has,
                  TRVFontInfoProperties ignore) {
  if (BaseStyle < 0 || BaseStyle >= static_cast<int>(items.size())) return -1;
  const TFontInfo& base = *items[BaseStyle];
  if (has(base)) return BaseStyle;
  for (int i = 0; i < static_cast<int>(items.size()); ++i)
    if (i != BaseStyle && has(*items[i]) && items[i]->IsEqual(base, ignore)) return i;
  return -1;
}

constexpr FontStyle kFontStyleFlags[] = {FontStyle::fsBold, FontStyle::fsItalic, FontStyle::fsUnderline,
                                         FontStyle::fsStrikeOut};
constexpr TRVFontInfoProperty kFontStyleProps[] = {rvfiBold, rvfiItalic, rvfiUnderline, rvfiStrikeout};
}  // namespace

int TFontInfos::FindStyleWithFont(int BaseStyle, const graphics::Font& Font) const {
  const TRVFontInfoProperties ignore = FontProp(rvfiFontName) | FontProp(rvfiSize) | FontProp(rvfiCharset) |
                                       FontProp(rvfiBold) | FontProp(rvfiItalic) | FontProp(rvfiUnderline) |
                                       FontProp(rvfiStrikeout) | FontProp(rvfiColor);
  const int size = Font.Size();
  const auto color = static_cast<TColor>(Font.GetColor());
  return FindStyleWith(
      items_, BaseStyle,
      [&](const TFontInfo& f) {
        for (FontStyle fs : kFontStyleFlags)
          if (f.Style.Has(fs) != Font.Style().Has(fs)) return false;
        return f.Size() == size && f.SizeDouble % 2 == 0 && f.FontName == Font.Name() &&
               f.Charset == Font.Charset() && f.Color == color;
      },
      ignore);
}

int TFontInfos::FindStyleWithFontSize(int BaseStyle, int Size) const {
  return FindStyleWith(
      items_, BaseStyle, [&](const TFontInfo& f) { return f.Size() == Size && f.SizeDouble % 2 == 0; },
      FontProp(rvfiSize));
}

int TFontInfos::FindStyleWithColor(int BaseStyle, TColor Color, TColor BackColor) const {
  return FindStyleWith(
      items_, BaseStyle, [&](const TFontInfo& f) { return f.Color == Color && f.BackColor == BackColor; },
      FontProp(rvfiColor) | FontProp(rvfiBackColor));
}

int TFontInfos::FindStyleWithFontName(int BaseStyle, const std::u16string& FontName) const {
  return FindStyleWith(
      items_, BaseStyle, [&](const TFontInfo& f) { return f.FontName == FontName; }, FontProp(rvfiFontName));
}

int TFontInfos::FindStyleWithCharset(int BaseStyle, uint8_t Charset) const {
  return FindStyleWith(
      items_, BaseStyle, [&](const TFontInfo& f) { return f.Charset == Charset && !f.Unicode; },
      FontProp(rvfiCharset) | FontProp(rvfiUnicode));
}

int TFontInfos::FindStyleWithFontStyle(int BaseStyle, graphics::FontStyles Value, graphics::FontStyles Mask) const {
  TRVFontInfoProperties ignore = 0;
  for (int i = 0; i < 4; ++i)
    if (Mask.Has(kFontStyleFlags[i])) ignore |= FontProp(kFontStyleProps[i]);
  return FindStyleWith(
      items_, BaseStyle,
      [&](const TFontInfo& f) {
        for (FontStyle fs : kFontStyleFlags)
          if (Mask.Has(fs) && f.Style.Has(fs) != Value.Has(fs)) return false;
        return true;
      },
      ignore);
}

// ------------------------------------------------ rectangles, borders, tabs

void TRVRect::InflateRect(gdi::Rect& Rect, const TRVStyle& s, bool AllowNegativeValues) const {
  auto px = [&](int v) {
    const int p = s.GetAsPixels(v);
    return (!AllowNegativeValues && p < 0) ? 0 : p;
  };
  Rect.left -= px(Left);
  Rect.top -= px(Top);
  Rect.right += px(Right);
  Rect.bottom += px(Bottom);
}

void TRVRect::InflateRectSaD(gdi::Rect& Rect, const TRVStyle& s, const TRVScreenAndDevice& sad,
                             bool AllowNegativeValues) const {
  auto fix = [&](int p) { return (!AllowNegativeValues && p < 0) ? 0 : p; };
  Rect.left -= fix(s.GetAsDevicePixelsX(Left, &sad));
  Rect.top -= fix(s.GetAsDevicePixelsY(Top, &sad));
  Rect.right += fix(s.GetAsDevicePixelsX(Right, &sad));
  Rect.bottom += fix(s.GetAsDevicePixelsY(Bottom, &sad));
}

void TRVRect::ConvertToDifferentUnits(const TRVStyle& s, TRVStyleUnits NewUnits) {
  for (int32_t* v : {&Top, &Left, &Right, &Bottom}) *v = s.GetAsDifferentUnits(*v, NewUnits);
}

int TRVBorder::GetTotalWidth() const {
  const int64_t w = Width, i = InternalWidth;
  int64_t r = 0;
  switch (Style) {
    case rvbNone: r = 0; break;
    case rvbSingle: r = w; break;
    case rvbDouble: r = 2 * w + i; break;
    case rvbTriple: r = 3 * w + 2 * i; break;
    case rvbThickInside:
    case rvbThickOutside: r = 3 * w + i; break;
  }
  return static_cast<int>(std::clamp<int64_t>(r, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void TRVBorder::DoDraw(gdi::Rect R, gdi::Canvas& Canvas, int Wx, int Wy, int Ix, int Iy,
                       TRVGraphicInterface& gi) const {
  // Hostile widths must not wrap coordinates around.
  constexpr int kLimit = 1 << 22;
  Wx = std::clamp(Wx, 0, kLimit);
  Wy = std::clamp(Wy, 0, kLimit);
  Ix = std::clamp(Ix, -kLimit, kLimit);
  Iy = std::clamp(Iy, -kLimit, kLimit);
  R.left -= 1;
  R.top -= 1;
  R.right += 1;
  R.bottom += 1;
  const int n = Style == rvbTriple ? 3 : (Style == rvbDouble || Style == rvbThickInside || Style == rvbThickOutside) ? 2 : 1;
  Canvas.Brush().SetStyle(graphics::bsSolid);
  Canvas.Brush().SetColor(Color);
  Canvas.Pen().SetStyle(graphics::psClear);
  for (int k = n; k >= 1; --k) {
    int ly = Wy, lx = Wx;
    if ((Style == rvbThickOutside && k == 1) || (Style == rvbThickInside && k == 2)) {
      ly *= 2;
      lx *= 2;
    }
    if (Wx == Wy) lx = ly;
    if (VisibleBorders.Top) gi.FillRect(Canvas, {R.left - lx + 1, R.top - ly + 1, R.right + lx, R.top + 1});
    if (VisibleBorders.Bottom) gi.FillRect(Canvas, {R.left - lx + 1, R.bottom, R.right + lx, R.bottom + ly});
    if (VisibleBorders.Right) gi.FillRect(Canvas, {R.right, R.top - ly + 1, R.right + lx, R.bottom + ly});
    if (VisibleBorders.Left) gi.FillRect(Canvas, {R.left - lx + 1, R.top - ly + 1, R.left + 1, R.bottom + ly});
    R.left -= Ix + lx;
    R.right += Ix + lx;
    R.top -= Iy + ly;
    R.bottom += Iy + ly;
  }
  Canvas.Pen().SetStyle(graphics::psSolid);
  Canvas.Pen().SetWidth(1);
}

void TRVBorder::Draw(gdi::Rect Rect, gdi::Canvas& Canvas, const TRVStyle& s, TRVGraphicInterface& gi) const {
  if (Style == rvbNone) return;
  BorderOffsets.InflateRect(Rect, s, true);
  const int w = s.GetAsPixels(Width), i = s.GetAsPixels(InternalWidth);
  DoDraw(Rect, Canvas, w, w, i, i, gi);
}

void TRVBorder::DrawSaD(gdi::Rect Rect, gdi::Canvas& Canvas, const TRVStyle& s, const TRVScreenAndDevice& sad,
                        TRVColorMode, TRVGraphicInterface& gi) const {
  // The frame keeps its colour in every colour mode.
  if (Style == rvbNone) return;
  BorderOffsets.InflateRectSaD(Rect, s, sad, true);
  DoDraw(Rect, Canvas, s.GetAsDevicePixelsX(Width, &sad), s.GetAsDevicePixelsY(Width, &sad),
         s.GetAsDevicePixelsX(InternalWidth, &sad), s.GetAsDevicePixelsY(InternalWidth, &sad), gi);
}

bool TRVBorder::IsEqual(const TRVBorder& v) const {
  return Color == v.Color && Style == v.Style && Width == v.Width && InternalWidth == v.InternalWidth &&
         VisibleBorders.IsEqual(v.VisibleBorders) && BorderOffsets.IsEqual(v.BorderOffsets);
}

bool TRVBorder::IsEqual_Para(const TRVBorder& v, TRVParaInfoProperties ig) const {
  auto need = [&](TRVParaInfoProperty p) { return !Bit(ig, p); };
  return (!need(rvpiBorder_Color) || Color == v.Color) && (!need(rvpiBorder_Style) || Style == v.Style) &&
         (!need(rvpiBorder_Width) || Width == v.Width) &&
         (!need(rvpiBorder_InternalWidth) || InternalWidth == v.InternalWidth) &&
         (!need(rvpiBorder_BO_Left) || BorderOffsets.Left == v.BorderOffsets.Left) &&
         (!need(rvpiBorder_BO_Top) || BorderOffsets.Top == v.BorderOffsets.Top) &&
         (!need(rvpiBorder_BO_Right) || BorderOffsets.Right == v.BorderOffsets.Right) &&
         (!need(rvpiBorder_BO_Bottom) || BorderOffsets.Bottom == v.BorderOffsets.Bottom) &&
         (!need(rvpiBorder_Vis_Left) || VisibleBorders.Left == v.VisibleBorders.Left) &&
         (!need(rvpiBorder_Vis_Top) || VisibleBorders.Top == v.VisibleBorders.Top) &&
         (!need(rvpiBorder_Vis_Right) || VisibleBorders.Right == v.VisibleBorders.Right) &&
         (!need(rvpiBorder_Vis_Bottom) || VisibleBorders.Bottom == v.VisibleBorders.Bottom);
}

void TRVBorder::AssignValidProperties(const TRVBorder& s, TRVParaInfoProperties v) {
  if (Bit(v, rvpiBorder_Color)) Color = s.Color;
  if (Bit(v, rvpiBorder_Style)) Style = s.Style;
  if (Bit(v, rvpiBorder_Width)) Width = s.Width;
  if (Bit(v, rvpiBorder_InternalWidth)) InternalWidth = s.InternalWidth;
  BorderOffsets.AssignValidProperties(s.BorderOffsets, Bit(v, rvpiBorder_BO_Left), Bit(v, rvpiBorder_BO_Top),
                                      Bit(v, rvpiBorder_BO_Right), Bit(v, rvpiBorder_BO_Bottom));
  VisibleBorders.AssignValidProperties(s.VisibleBorders, Bit(v, rvpiBorder_Vis_Left), Bit(v, rvpiBorder_Vis_Top),
                                       Bit(v, rvpiBorder_Vis_Right), Bit(v, rvpiBorder_Vis_Bottom));
}

void TRVBorder::ConvertToDifferentUnits(const TRVStyle& s, TRVStyleUnits NewUnits) {
  BorderOffsets.ConvertToDifferentUnits(s, NewUnits);
  Width = s.GetAsDifferentUnits(Width, NewUnits);
  InternalWidth = s.GetAsDifferentUnits(InternalWidth, NewUnits);
}

int TRVBackgroundRect::Alpha(bool UseOpacity) const {
  if (!UseOpacity || Opacity >= 100000) return 255;
  if (Opacity <= 0) return 0;
  return Nearest(double(Opacity) * 255 / 100000);
}

void TRVBackgroundRect::Draw(gdi::Rect Rect, gdi::Canvas& Canvas, bool, TRVColorMode ColorMode,
                             TRVGraphicInterface& gi, bool UseOpacity) const {
  if (Color == clNone || Opacity == 0 || ColorMode == rvcmBlackAndWhite || ColorMode == rvcmBlackOnWhite) return;
  TColor c = Color;
  if (ColorMode == rvcmPrinterColor) c = SystemColorToPrintColor(Color);
  else if (ColorMode == rvcmGrayScale) c = ColorToGray(SystemColorToPrintColor(Color));
  Canvas.Brush().SetStyle(graphics::bsSolid);
  Canvas.Brush().SetColor(c);
  Canvas.Pen().SetStyle(graphics::psClear);
  Rect.right += 1;
  Rect.bottom += 1;
  gi.FillRectAlpha(Canvas, Rect, c, Alpha(UseOpacity));
  Canvas.Pen().SetStyle(graphics::psSolid);
  Canvas.Brush().SetStyle(graphics::bsClear);
}

bool TRVBackgroundRect::IsEqual_Para(const TRVBackgroundRect& v, TRVParaInfoProperties ig) const {
  auto need = [&](TRVParaInfoProperty p) { return !Bit(ig, p); };
  return (!need(rvpiBackground_Color) || Color == v.Color) &&
         (!need(rvpiBackground_Opacity) || Opacity == v.Opacity) &&
         (!need(rvpiBackground_BO_Left) || BorderOffsets.Left == v.BorderOffsets.Left) &&
         (!need(rvpiBackground_BO_Top) || BorderOffsets.Top == v.BorderOffsets.Top) &&
         (!need(rvpiBackground_BO_Right) || BorderOffsets.Right == v.BorderOffsets.Right) &&
         (!need(rvpiBackground_BO_Bottom) || BorderOffsets.Bottom == v.BorderOffsets.Bottom);
}

void TRVBackgroundRect::AssignValidProperties(const TRVBackgroundRect& s, TRVParaInfoProperties v) {
  if (Bit(v, rvpiBackground_Color)) Color = s.Color;
  if (Bit(v, rvpiBackground_Opacity)) Opacity = s.Opacity;
  BorderOffsets.AssignValidProperties(s.BorderOffsets, Bit(v, rvpiBackground_BO_Left), Bit(v, rvpiBackground_BO_Top),
                                      Bit(v, rvpiBackground_BO_Right), Bit(v, rvpiBackground_BO_Bottom));
}

std::u16string TRVTabInfo::GetDisplayName() const {
  static const char16_t* names[] = {u"left", u"right", u"center"};
  std::u16string r = names[Align];
  r += u" at ";
  for (char c : std::to_string(Position)) r += static_cast<char16_t>(c);
  if (!Leader.empty()) {
    r += u" (";
    for (int i = 0; i < 6; ++i) r += Leader;
    r += u")";
  }
  return r;
}

void TRVTabInfos::SortTabs() {
  std::stable_sort(items_.begin(), items_.end(),
                   [](const TRVTabInfo& a, const TRVTabInfo& b) { return a.Position < b.Position; });
}

int TRVTabInfos::Add(int32_t Position, TRVTabAlign Align, std::u16string Leader) {
  TRVTabInfo t{Position, std::move(Leader), Align};
  auto it = std::upper_bound(items_.begin(), items_.end(), Position,
                             [](int32_t p, const TRVTabInfo& x) { return p < x.Position; });
  return static_cast<int>(items_.insert(it, std::move(t)) - items_.begin());
}

void TRVTabInfos::SetPosition(int Index, int32_t Position) {
  if (Index < 0 || Index >= Count()) return;
  items_[Index].Position = Position;
  SortTabs();
}

int TRVTabInfos::Find(int32_t Position) const {
  auto it = std::lower_bound(items_.begin(), items_.end(), Position,
                             [](const TRVTabInfo& x, int32_t p) { return x.Position < p; });
  return (it != items_.end() && it->Position == Position) ? static_cast<int>(it - items_.begin()) : -1;
}

bool TRVTabInfos::IsEqual(const TRVTabInfos& v) const {
  if (Count() != v.Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (!items_[i].IsEqual(v.items_[i])) return false;
  return true;
}

void TRVTabInfos::Intersect(const TRVTabInfos& v) {
  std::erase_if(items_, [&](const TRVTabInfo& t) {
    const int j = v.Find(t.Position);
    return j < 0 || !t.IsEqual(v.items_[j]);
  });
}

void TRVTabInfos::AddFrom(const TRVTabInfos& Source) {
  for (const TRVTabInfo& t : Source.items_) {
    const int j = Find(t.Position);
    if (j >= 0) items_[j] = t;
    else Add(t.Position, t.Align, t.Leader);
  }
}

void TRVTabInfos::DeleteList(const std::vector<int32_t>& Positions) {
  for (int32_t p : Positions) {
    const int j = Find(p);
    if (j >= 0) items_.erase(items_.begin() + j);
  }
}

void TRVTabInfos::ConvertToDifferentUnits(const TRVStyle& s, TRVStyleUnits NewUnits) {
  for (TRVTabInfo& t : items_) t.Position = s.GetAsDifferentUnits(t.Position, NewUnits);
  SortTabs();
}

// ----------------------------------------------------------- paragraph styles

void TParaInfo::Assign(const TParaInfo& Source) {
  if (&Source == this) return;
  TRVStyle* owner = Owner;
  *this = Source;
  Owner = owner;
}

void TParaInfo::Reset() {
  TParaInfo fresh;
  fresh.StyleName = StyleName;
  fresh.Owner = Owner;
  fresh.Standard = Standard;
  fresh.StyleTemplateId = StyleTemplateId;
  *this = fresh;
}

bool TParaInfo::IsEqual(const TParaInfo& v, TRVParaInfoProperties ig) const {
  auto need = [&](TRVParaInfoProperty p) { return !Bit(ig, p); };
  if (need(rvpiFirstIndent) && FirstIndent != v.FirstIndent) return false;
  if (need(rvpiLeftIndent) && LeftIndent != v.LeftIndent) return false;
  if (need(rvpiRightIndent) && RightIndent != v.RightIndent) return false;
  if (need(rvpiSpaceBefore) && spaceBefore_ != v.spaceBefore_) return false;
  if (need(rvpiSpaceAfter) && spaceAfter_ != v.spaceAfter_) return false;
  if (need(rvpiAlignment) && Alignment != v.Alignment) return false;
  if (need(rvpiLastLineAlignment) && LastLineAlignment != v.LastLineAlignment) return false;
  if (need(rvpiLineSpacing) && LineSpacing != v.LineSpacing) return false;
  if (need(rvpiLineSpacingType) && LineSpacingType != v.LineSpacingType) return false;
  for (int b = 0; b < 7; ++b)
    if (need(static_cast<TRVParaInfoProperty>(rvpiNoWrap + b)) && ((Options ^ v.Options) >> b & 1)) return false;
  if (need(rvpiTabs) && !Tabs.IsEqual(v.Tabs)) return false;
  if (need(rvpiBiDiMode) && BiDiMode != v.BiDiMode) return false;
  if (need(rvpiOutlineLevel) && OutlineLevel != v.OutlineLevel) return false;
  if (!Background.IsEqual_Para(v.Background, ig) || !Border.IsEqual_Para(v.Border, ig)) return false;
  if (CompareStyleNames && StyleName != v.StyleName) return false;
  if (need(rvpiNextParaNo) && NextParaNo != v.NextParaNo) return false;
  if (need(rvpiDefStyleNo) && DefStyleNo != v.DefStyleNo) return false;
  return StyleTemplateId == v.StyleTemplateId;
}

void TParaInfo::ResetMainProperties() {
  const TParaInfo fresh;
  FirstIndent = fresh.FirstIndent;
  LeftIndent = fresh.LeftIndent;
  RightIndent = fresh.RightIndent;
  spaceBefore_ = spaceAfter_ = 0;
  LineSpacing = fresh.LineSpacing;
  LineSpacingType = fresh.LineSpacingType;
  Alignment = fresh.Alignment;
  LastLineAlignment = fresh.LastLineAlignment;
  Options = 0;
  BiDiMode = fresh.BiDiMode;
  OutlineLevel = fresh.OutlineLevel;
  Tabs.Clear();
}

namespace {

// Whether two paragraph styles agree in one named property (bits 0..38).
bool SameParaProp(const TParaInfo& a, const TParaInfo& b, int p) {
  if (p >= rvpiBackground_Color && p <= rvpiBackground_BO_Bottom)
    return a.Background.IsEqual_Para(b.Background, RVAllParaInfoProperties & ~ParaProp(TRVParaInfoProperty(p)));
  if (p >= rvpiBorder_Color && p <= rvpiBorder_Vis_Bottom)
    return a.Border.IsEqual_Para(b.Border, RVAllParaInfoProperties & ~ParaProp(TRVParaInfoProperty(p)));
  if (p >= rvpiNoWrap && p <= rvpiWidowOrphanControl) return ((a.Options ^ b.Options) >> (p - rvpiNoWrap) & 1) == 0;
  switch (p) {
    case rvpiFirstIndent: return a.FirstIndent == b.FirstIndent;
    case rvpiLeftIndent: return a.LeftIndent == b.LeftIndent;
    case rvpiRightIndent: return a.RightIndent == b.RightIndent;
    case rvpiSpaceBefore: return a.SpaceBefore() == b.SpaceBefore();
    case rvpiSpaceAfter: return a.SpaceAfter() == b.SpaceAfter();
    case rvpiAlignment: return a.Alignment == b.Alignment;
    case rvpiLastLineAlignment: return a.LastLineAlignment == b.LastLineAlignment;
    case rvpiNextParaNo: return a.NextParaNo == b.NextParaNo;
    case rvpiDefStyleNo: return a.DefStyleNo == b.DefStyleNo;
    case rvpiLineSpacing: return a.LineSpacing == b.LineSpacing;
    case rvpiLineSpacingType: return a.LineSpacingType == b.LineSpacingType;
    case rvpiTabs: return a.Tabs.IsEqual(b.Tabs);
    case rvpiBiDiMode: return a.BiDiMode == b.BiDiMode;
    case rvpiOutlineLevel: return a.OutlineLevel == b.OutlineLevel;
    default: return true;
  }
}

constexpr TRVParaInfoProperties kLineSpacingProps = ParaProp(rvpiLineSpacing) | ParaProp(rvpiLineSpacingType);

}  // namespace

void TParaInfo::AssignSelectedProperties(const TParaInfo& s, TRVParaInfoProperties Props) {
  if (Bit(Props, rvpiFirstIndent)) FirstIndent = s.FirstIndent;
  if (Bit(Props, rvpiLeftIndent)) LeftIndent = s.LeftIndent;
  if (Bit(Props, rvpiRightIndent)) RightIndent = s.RightIndent;
  if (Bit(Props, rvpiSpaceBefore)) SetSpaceBefore(s.SpaceBefore());
  if (Bit(Props, rvpiSpaceAfter)) SetSpaceAfter(s.SpaceAfter());
  if (Bit(Props, rvpiAlignment)) Alignment = s.Alignment;
  if (Bit(Props, rvpiLastLineAlignment)) LastLineAlignment = s.LastLineAlignment;
  if (Props & kLineSpacingProps) {
    LineSpacing = s.LineSpacing;
    LineSpacingType = s.LineSpacingType;
  }
  Background.AssignValidProperties(s.Background, Props);
  Border.AssignValidProperties(s.Border, Props);
  for (int b = 0; b < 7; ++b)
    if (Bit(Props, rvpiNoWrap + b)) Options = static_cast<uint8_t>((Options & ~(1 << b)) | (s.Options & (1 << b)));
  if (Bit(Props, rvpiTabs)) Tabs = s.Tabs;
  if (Bit(Props, rvpiBiDiMode)) BiDiMode = s.BiDiMode;
  if (Bit(Props, rvpiOutlineLevel)) OutlineLevel = s.OutlineLevel;
}

TRVParaInfoProperties TParaInfo::CalculateModifiedProperties(const TParaInfo& Source,
                                                             TRVParaInfoProperties PossibleProps) const {
  TRVParaInfoProperties r = 0;
  for (int p = rvpiFirstIndent; p <= rvpiOutlineLevel; ++p) {
    if (p == rvpiNextParaNo || p == rvpiDefStyleNo || p == rvpiLineSpacing || p == rvpiLineSpacingType) continue;
    if (Bit(PossibleProps, p) && !SameParaProp(*this, Source, p)) r |= ParaProp(TRVParaInfoProperty(p));
  }
  if ((PossibleProps & kLineSpacingProps) &&
      (!SameParaProp(*this, Source, rvpiLineSpacing) || !SameParaProp(*this, Source, rvpiLineSpacingType)))
    r |= kLineSpacingProps;
  return r;
}

TRVParaInfoProperties TParaInfo::CalculateModifiedProperties2(TRVParaInfoProperties PossibleProps) const {
  return CalculateModifiedProperties(TParaInfo(), PossibleProps);
}

void TParaInfo::ConvertToDifferentUnits(TRVStyleUnits NewUnits) {
  if (!Owner) return;
  const TRVStyle& s = *Owner;
  FirstIndent = s.GetAsDifferentUnits(FirstIndent, NewUnits);
  LeftIndent = s.GetAsDifferentUnits(LeftIndent, NewUnits);
  RightIndent = s.GetAsDifferentUnits(RightIndent, NewUnits);
  SetSpaceBefore(s.GetAsDifferentUnits(spaceBefore_, NewUnits));
  SetSpaceAfter(s.GetAsDifferentUnits(spaceAfter_, NewUnits));
  if (LineSpacingType != rvlsPercent) LineSpacing = s.GetAsDifferentUnits(LineSpacing, NewUnits);
  Tabs.ConvertToDifferentUnits(s, NewUnits);
  Border.ConvertToDifferentUnits(s, NewUnits);
  Background.BorderOffsets.ConvertToDifferentUnits(s, NewUnits);
}

TParaInfo& TParaInfos::Add() {
  items_.push_back(std::make_unique<TParaInfo>());
  items_.back()->Owner = owner_;
  return *items_.back();
}

void TParaInfos::Assign(const TParaInfos& Source) {
  if (&Source == this) return;
  items_.clear();
  for (const auto& s : Source.items_) Add().Assign(*s);
}

TParaInfo& TParaInfos::InvalidItem() {
  if (!invalid_) {
    invalid_ = std::make_unique<TParaInfo>();
    if (Count() > 0) invalid_->Assign(*items_[0]);
    invalid_->Owner = owner_;
    auto px = [&](int v) { return owner_ ? owner_->PixelsToUnits(v) : v; };
    invalid_->SetSpaceBefore(px(3));
    invalid_->SetSpaceAfter(px(3));
    invalid_->LeftIndent = px(3);
    invalid_->RightIndent = px(3);
    invalid_->Border.Style = rvbSingle;
    invalid_->Border.Color = clRed;
    invalid_->Border.Width = px(2);
    invalid_->Border.BorderOffsets.SetAll(px(1));
  }
  return *invalid_;
}

TParaInfo& TParaInfos::ItemOrInvalid(int Index) {
  if (Index < 0 || Index >= Count()) return InvalidItem();
  return *items_[Index];
}

void TParaInfos::AssignTo(std::vector<std::u16string>& Names) const {
  Names.clear();
  for (const auto& p : items_) Names.push_back(p->StyleName);
}

int TParaInfos::FindSuchStyle(int BaseStyle, const TParaInfo& Style, TRVParaInfoProperties Mask) const {
  const TRVParaInfoProperties ignore = RVAllParaInfoProperties & ~Mask;
  if (BaseStyle >= 0 && BaseStyle < Count() && Style.IsEqual(*items_[BaseStyle], ignore)) return BaseStyle;
  for (int i = 0; i < Count(); ++i)
    if (i != BaseStyle && Style.IsEqual(*items_[i], ignore)) return i;
  return -1;
}

int TParaInfos::FindSuchStyleEx(int BaseStyle, const TParaInfo& Style, TRVParaInfoProperties Mask) {
  const int found = FindSuchStyle(BaseStyle, Style, Mask);
  if (found >= 0) return found;
  TParaInfo& added = Add();
  added.Assign(Style);
  added.Owner = owner_;
  added.Standard = false;
  return Count() - 1;
}

int TParaInfos::FindStyleWithAlignment(int BaseStyle, TRVAlignment Alignment) const {
  if (BaseStyle < 0 || BaseStyle >= Count()) return -1;
  if (items_[BaseStyle]->Alignment == Alignment) return BaseStyle;
  for (int i = 0; i < Count(); ++i)
    if (i != BaseStyle && items_[i]->Alignment == Alignment &&
        items_[i]->IsEqual(*items_[BaseStyle], ParaProp(rvpiAlignment)))
      return i;
  return -1;
}

// ------------------------------------------------------------ the style sheet

TRVStyle::TRVStyle()
    : listStyles_(std::make_unique<TRVListInfos>(this)),
      styleTemplates_(std::make_unique<TRVStyleTemplateCollection>(this)) {
  CreateGraphicInterface();
  ResetParaStyles();
  ResetTextStyles();
}

TRVStyle::~TRVStyle() = default;

void TRVStyle::CreateGraphicInterface() {
  if (graphicInterface_) return;
  graphicInterface_ = CreateRVGraphicInterface(textEngine_);
}

void TRVStyle::SetTextEngine(TRVTextEngine Value) {
  if (Value == textEngine_) return;
  textEngine_ = Value;
  graphicInterface_.reset();
  CreateGraphicInterface();
}

const graphics::Bitmap& TRVStyle::InvalidPicture() {
  if (!invalidPicture_) {
    // A white square with a red frame and a red cross.
    invalidPicture_ = std::make_unique<graphics::Bitmap>(32, 32, graphics::pf32bit);
    for (int y = 0; y < 32; ++y) {
      uint8_t* row = invalidPicture_->ScanLine(y);
      for (int x = 0; x < 32; ++x) {
        const bool red = x == 0 || y == 0 || x == 31 || y == 31 || x == y || x == 31 - y;
        uint8_t* p = row + 4 * x;
        p[0] = red ? 0 : 255;
        p[1] = red ? 0 : 255;
        p[2] = 255;
        p[3] = 255;
      }
    }
  }
  return *invalidPicture_;
}

void TRVStyle::SetInvalidPicture(const graphics::Bitmap* Value) {
  if (Value == invalidPicture_.get()) return;
  if (!Value) invalidPicture_.reset();
  else invalidPicture_ = std::make_unique<graphics::Bitmap>(*Value);
}

void TRVStyle::SetListStyles(const TRVListInfos& Value) {
  if (&Value != listStyles_.get()) listStyles_->Assign(Value);
}

TRVStyleTemplateCollection& TRVStyle::StyleTemplates() {
  // Follow the chain of main sheets; a chain that loops back ends where it
  // started, so a misconfigured pair cannot recurse forever.
  std::vector<const TRVStyle*> seen{this};
  TRVStyle* s = this;
  while (s->mainRVStyle_ && std::find(seen.begin(), seen.end(), s->mainRVStyle_) == seen.end()) {
    s = s->mainRVStyle_;
    seen.push_back(s);
  }
  return *s->styleTemplates_;
}

void TRVStyle::SetStyleTemplates(const TRVStyleTemplateCollection& Value) {
  if (&Value == styleTemplates_.get()) return;
  if (mainRVStyle_)
    throw EDuvoZareError(u"Cannot assign StyleTemplate property because MainRVStyle is assigned");
  styleTemplates_->Assign(Value);
}

int TRVStyle::AddTextStyle() {
  textStyles_.Add();
  return textStyles_.Count() - 1;
}

void TRVStyle::UpdateModifiedProperties() {
  TRVStyleTemplateCollection& templates = StyleTemplates();
  for (int i = 0; i < paraStyles_.Count(); ++i)
    TRVStyleTemplate::UpdateModifiedParaStyleProperties(templates.FindItemById(paraStyles_[i].StyleTemplateId),
                                                        paraStyles_[i]);
  for (int i = 0; i < textStyles_.Count(); ++i)
    TRVStyleTemplate::UpdateModifiedTextStyleProperties(templates.FindItemById(textStyles_[i].StyleTemplateId),
                                                        textStyles_[i],
                                                        templates.FindItemById(textStyles_[i].ParaStyleTemplateId));
}

void TRVStyle::ResetTextStyles() {
  using graphics::FontStyle;
  textStyles_.Clear();
  struct Row { const char16_t* name; graphics::FontStyles style; TColor color; bool jump; };
  const Row rows[] = {
      {u"Normal text", {}, clWindowText, false},
      {u"Heading", FontStyle::fsBold, clBlue, false},
      {u"Subheading", FontStyle::fsBold, clNavy, false},
      {u"Keywords", FontStyle::fsItalic, clMaroon, false},
      {u"Jump 1", FontStyle::fsUnderline, clGreen, true},
      {u"Jump 2", FontStyle::fsUnderline, clGreen, true},
  };
  for (const Row& r : rows) {
    TFontInfo& f = textStyles_.Add();
    f.StyleName = r.name;
    f.Style = r.style;
    f.Color = r.color;
    f.Jump = r.jump;
    if (r.jump) f.JumpCursor = JumpCursor;
  }
}

void TRVStyle::ResetParaStyles() {
  paraStyles_.Clear();
  paraStyles_.Add();
  TParaInfo& centered = paraStyles_.Add();
  centered.StyleName = u"Centered";
  centered.Alignment = rvaCenter;
}

int TRVStyle::FindTextStyle(const TFontInfo& TextStyle) {
  return textStyles_.FindSuchStyleEx(0, TextStyle, RVAllFontInfoProperties);
}

int TRVStyle::FindParaStyle(const TParaInfo& ParaStyle) {
  return paraStyles_.FindSuchStyleEx(0, ParaStyle, RVAllParaInfoProperties);
}

int TRVStyle::PixelsPerInch() { return CustomPixelsPerInch > 0 ? CustomPixelsPerInch : gdi::ScreenDpi(); }

int TRVStyle::TwipsToPixels(int Value) {
  return NeverZero(Nearest(double(Value) / 1440 * PixelsPerInch()), Value);
}
int TRVStyle::PixelsToTwips(int Value) { return Nearest(double(Value) / PixelsPerInch() * 1440); }

int TRVStyle::GetAsPixelsEx(int Value, TRVStyleUnits Units) {
  return Units == rvstuPixels ? Value : TwipsToPixels(Value);
}
int TRVStyle::GetAsTwipsEx(int Value, TRVStyleUnits Units) {
  return Units == rvstuTwips ? Value : PixelsToTwips(Value);
}
int TRVStyle::TwipsToUnitsEx(int Value, TRVStyleUnits Units) {
  return Units == rvstuTwips ? Value : TwipsToPixels(Value);
}
int TRVStyle::PixelsToUnitsEx(int Value, TRVStyleUnits Units) {
  return Units == rvstuPixels ? Value : PixelsToTwips(Value);
}
double TRVStyle::GetAsRVUnitsEx(int Value, TRVStyleUnits Units, TRVUnits RVUnits) {
  if (Units == rvstuPixels && RVUnits == rvuPixels) return Value;
  return TwipsToUnitsFloat(GetAsTwipsEx(Value, Units), RVUnits);
}
int TRVStyle::RVUnitsToUnitsEx(double Value, TRVStyleUnits Units, TRVUnits RVUnits) {
  if (Units == rvstuPixels && RVUnits == rvuPixels) return Nearest(Value);
  return TwipsToUnitsEx(UnitsToTwips(RVUnits, Value), Units);
}
int TRVStyle::RVUnitsToPixels(double Value, TRVUnits RVUnits) {
  if (RVUnits == rvuPixels) return Nearest(Value);
  return TwipsToPixels(UnitsToTwips(RVUnits, Value));
}
double TRVStyle::PixelsToRVUnits(int Value, TRVUnits RVUnits) {
  if (RVUnits == rvuPixels) return Value;
  return TwipsToUnitsFloat(PixelsToTwips(Value), RVUnits);
}

int TRVStyle::GetAsPixels(int Value) const { return units_ == rvstuPixels ? Value : TwipsToPixels(Value); }

int TRVStyle::GetAsDevicePixelsX(int Value, const TRVScreenAndDevice* sad) const {
  if (!sad) return GetAsPixels(Value);
  if (units_ == rvstuTwips) return NeverZero(Nearest(double(Value) / 1440 * sad->ppixDevice), Value);
  if (sad->ppixScreen == 0) return Value;
  return Nearest(double(Value) / sad->ppixScreen * sad->ppixDevice);
}

int TRVStyle::GetAsDevicePixelsY(int Value, const TRVScreenAndDevice* sad) const {
  if (!sad) return GetAsPixels(Value);
  if (units_ == rvstuTwips) return NeverZero(Nearest(double(Value) / 1440 * sad->ppiyDevice), Value);
  if (sad->ppiyScreen == 0) return Value;
  return Nearest(double(Value) / sad->ppiyScreen * sad->ppiyDevice);
}

int TRVStyle::GetAsTwips(int Value) const { return units_ == rvstuTwips ? Value : PixelsToTwips(Value); }

double TRVStyle::GetAsPoints(int Value) const {
  return units_ == rvstuTwips ? double(Value) / 20 : double(Value) / PixelsPerInch() * 72;
}

int TRVStyle::GetAsDifferentUnits(int Value, TRVStyleUnits Units) const {
  return Units == rvstuTwips ? GetAsTwips(Value) : GetAsPixels(Value);
}

int TRVStyle::DifferentUnitsToUnits(int Value, TRVStyleUnits Units) const {
  return Units == rvstuTwips ? TwipsToUnits(Value) : PixelsToUnits(Value);
}

int TRVStyle::TwipsToUnits(int Value) const { return units_ == rvstuTwips ? Value : TwipsToPixels(Value); }
int TRVStyle::PixelsToUnits(int Value) const { return units_ == rvstuPixels ? Value : PixelsToTwips(Value); }

void TRVStyle::ConvertToDifferentUnits(TRVStyleUnits NewUnits) {
  if (NewUnits == units_) return;
  DefTabWidth = GetAsDifferentUnits(DefTabWidth, NewUnits);
  textStyles_.InvalidItem().ConvertToDifferentUnits(NewUnits);
  paraStyles_.InvalidItem().ConvertToDifferentUnits(NewUnits);
  for (int i = 0; i < textStyles_.Count(); ++i) textStyles_[i].ConvertToDifferentUnits(NewUnits);
  for (int i = 0; i < paraStyles_.Count(); ++i) paraStyles_[i].ConvertToDifferentUnits(NewUnits);
  for (int i = 0; i < listStyles_->Count(); ++i) (*listStyles_)[i].ConvertToDifferentUnits(NewUnits);
  styleTemplates_->ConvertToDifferentUnits(NewUnits);
  units_ = NewUnits;
}

void TRVStyle::ApplyStyle(gdi::Canvas& Canvas, int StyleNo, TRVBiDiMode DefBiDiMode, bool CanUseCustomPPI,
                          bool CanUseFontQuality, const int* ScriptHeight, bool IgnoreSubSuperScript,
                          bool ToFormatCanvas, bool UseVerticalFont) {
  bool doDefault = true;
  if (OnApplyStyle) OnApplyStyle(*this, Canvas, StyleNo, doDefault);
  if (doDefault) {
    textStyles_.ItemOrInvalid(StyleNo).Apply(Canvas, DefBiDiMode, CanUseCustomPPI, CanUseFontQuality, ScriptHeight,
                                            IgnoreSubSuperScript, ToFormatCanvas, UseVerticalFont, *this);
    if (OnAfterApplyStyle) OnAfterApplyStyle(*this, Canvas, StyleNo);
  } else if (ToFormatCanvas) {
    const int64_t h = int64_t{Canvas.Font().Height()} * FormatCanvasFactor;
    Canvas.Font().SetHeight(static_cast<int32_t>(std::clamp<int64_t>(h, -kMaxSizeDouble, kMaxSizeDouble)));
  }
}

void TRVStyle::ApplyStyleColor(gdi::Canvas& Canvas, int StyleNo, TRVTextDrawStates st, bool Printing,
                               TRVColorMode ColorMode) {
  bool doDefault = true;
  if (OnApplyStyleColor) {
    OnApplyStyleColor(*this, Canvas, StyleNo, st, true, true, doDefault);
    if (!doDefault) return;
  }
  textStyles_.ItemOrInvalid(StyleNo).ApplyColor(Canvas, *this, st, Printing, ColorMode);
}

void TRVStyle::ApplyStyleTextColor(gdi::Canvas& Canvas, int StyleNo, TRVTextDrawStates st, bool Printing,
                                   TRVColorMode ColorMode) {
  bool doDefault = true;
  if (OnApplyStyleColor) {
    OnApplyStyleColor(*this, Canvas, StyleNo, st, false, true, doDefault);
    if (!doDefault) return;
  }
  textStyles_.ItemOrInvalid(StyleNo).ApplyTextColor(Canvas, *this, st, Printing, ColorMode);
}

void TRVStyle::ApplyStyleBackColor(gdi::Canvas& Canvas, int StyleNo, TRVTextDrawStates st, bool Printing,
                                   TRVColorMode ColorMode) {
  bool doDefault = true;
  if (OnApplyStyleColor) {
    OnApplyStyleColor(*this, Canvas, StyleNo, st, true, false, doDefault);
    if (!doDefault) return;
  }
  textStyles_.ItemOrInvalid(StyleNo).ApplyBackColor(Canvas, *this, st, Printing, ColorMode);
}

void TRVStyle::DrawStyleText(const std::u16string& s, gdi::Canvas& Canvas, int AItemNo, int AOffsetInItem,
                             int StyleNo, int SpaceAtLeft, int Left, int Top, int Width, int Height, int TextWidth,
                             int SpaceCount, TRVTextDrawStates st, bool Printing, bool ForMetafile,
                             TRVBiDiMode DefBiDiMode, gdi::Canvas* RefCanvas, int LeftNoExpIndex,
                             int RightNoExpIndex) {
  if (OnDrawStyleText) {
    ItemNo = AItemNo;
    OffsetInItem = AOffsetInItem;
    bool doDefault = true;
    OnDrawStyleText(*this, s, Canvas, StyleNo, Left, Top, Width, Height, st, doDefault);
    if (!doDefault) return;
  }
  textStyles_.ItemOrInvalid(StyleNo).Draw(s, Canvas, SpaceAtLeft, Left, Top, Width, Height, TextWidth, SpaceCount,
                                          *this, st, Printing, ForMetafile, DefBiDiMode, RefCanvas,
                                          *graphicInterface_, LeftNoExpIndex, RightNoExpIndex);
}

void TRVStyle::DrawSelectedStyleText(const std::u16string& s, gdi::Canvas& Canvas, int AItemNo, int AOffsetInItem,
                                     int StyleNo, int SpaceAtLeft, int Left, int Top, int Width, int Height,
                                     int TextWidth, int SpaceCount, TRVTextDrawStates st, bool Printing,
                                     bool PreviewCorrection, bool ForMetafile, TRVBiDiMode DefBiDiMode,
                                     gdi::Canvas* RefCanvas, int Index1, int Index2, int LeftNoExpIndex,
                                     int RightNoExpIndex) {
  TRVGraphicInterface& gi = *graphicInterface_;
  const TFontInfo& f = textStyles_.ItemOrInvalid(StyleNo);
  const int len = static_cast<int>(std::min<size_t>(s.size(), INT32_MAX));
  const bool bidi = DefBiDiMode != rvbdUnspecified || f.BiDiMode != rvbdUnspecified;
  const bool ref = RefCanvas && RefCanvas != &Canvas;
  if (!ref && PreviewCorrection) TextWidth = gi.TextSize(Canvas, s.data(), len, true, bidi).cx;
  auto scaled = [&](int v) { return ref ? ScaleToFormatCanvas(v, true) : v; };
  gdi::HRGN saved = nullptr;
  bool savedValid = false;
  gi.GetClipRgn(Canvas, saved, savedValid);
  try {
    bool any = false;
    {
      TRVCanvasStoreTransformParams oldTransform;
      TRVCanvasStoreFontParams oldFont;
      if (ref) {
        gi.ScaleCanvasTransform(Canvas, oldTransform, FormatCanvasFactor);
        gi.CopyCanvasFont(*RefCanvas, Canvas, oldFont);
      }
      const int64_t spacing = int64_t{Width} - SpaceAtLeft - TextWidth;
      const int extra = scaled(static_cast<int>(std::clamp<int64_t>(spacing, INT32_MIN / 128, INT32_MAX / 128)));
      const int textLeft = scaled(static_cast<int>(std::clamp<int64_t>(int64_t{Left} + SpaceAtLeft, INT32_MIN, INT32_MAX)));
      const int64_t bottom = int64_t{Top} + Height;
      any = gi.ApplyTextRangeRegion(Canvas, ref ? *RefCanvas : Canvas, s.data(), len, SpaceCount, extra, true, bidi,
                                    Index1 - 1, Index2 - 1, scaled(Left), textLeft, scaled(Top),
                                    scaled(static_cast<int>(std::clamp<int64_t>(bottom, INT32_MIN, INT32_MAX))),
                                    LeftNoExpIndex, RightNoExpIndex);
      // The clip is kept in device space, so the drawing below may use the
      // canvas's own transform and font again.
      if (ref) {
        gi.FinalizeCopyCanvasFont(*RefCanvas, Canvas, oldFont);
        gi.RestoreCanvasTransform(Canvas, oldTransform);
      }
    }
    if (any)
      DrawStyleText(s, Canvas, AItemNo, AOffsetInItem, StyleNo, SpaceAtLeft, Left, Top, Width, Height, TextWidth,
                    SpaceCount, st | rvtsSelected, Printing, ForMetafile, DefBiDiMode, RefCanvas, LeftNoExpIndex,
                    RightNoExpIndex);
  } catch (...) {
    gi.RestoreClipRgn(Canvas, saved, savedValid);
    throw;
  }
  gi.RestoreClipRgn(Canvas, saved, savedValid);
}

void TRVStyle::DrawTextBack(gdi::Canvas& Canvas, int AItemNo, int StyleNo, int Left, int Top, int Width, int Height,
                            TRVTextDrawStates st, bool Printing, TRVColorMode ColorMode) {
  bool doDefault = true;
  if (OnDrawTextBack) {
    ItemNo = AItemNo;
    OnDrawTextBack(*this, Canvas, StyleNo, Left, Top, Width, Height, st, doDefault);
  }
  if (!doDefault && TextBackgroundKind != rvtbkSimple) return;
  ApplyStyleBackColor(Canvas, StyleNo, st, Printing, ColorMode);
  if (Canvas.Brush().Style() != graphics::bsClear)
    graphicInterface_->FillRect(Canvas, {Left, Top, Left + Width, Top + Height});
}

void TRVStyle::DrawCheckpoint(gdi::Canvas& Canvas, int X, int Y, int AreaLeft, int Width, int AItemNo, int XShift,
                              bool RaiseEvent) {
  ItemNo = AItemNo;
  bool doDefault = true;
  if (OnDrawCheckpoint) OnDrawCheckpoint(*this, Canvas, X, Y, AItemNo, XShift, RaiseEvent, doDefault);
  if (doDefault) {
    Canvas.Pen().SetWidth(1);
    Canvas.Pen().SetColor(static_cast<graphics::Color>(RaiseEvent ? CheckpointEvColor : CheckpointColor));
    Canvas.Brush().SetStyle(graphics::bsClear);
    if (AItemNo != -1) {
      Canvas.Pen().SetStyle(graphics::psSolid);
      graphicInterface_->Ellipse(Canvas, X - 2, Y - 2, X + 2, Y + 2);
    }
    Canvas.Pen().SetStyle(graphics::psDot);
    graphicInterface_->Line(Canvas, AreaLeft - XShift, Y, AreaLeft + Width - XShift, Y);
  }
  Canvas.Pen().SetStyle(graphics::psSolid);
  Canvas.Brush().SetStyle(graphics::bsClear);
}

void TRVStyle::DrawPageBreak(gdi::Canvas& Canvas, int Y, int XShift, TRVPageBreakType PageBreakType, int DataWidth,
                             int AItemNo) {
  ItemNo = AItemNo;
  bool doDefault = true;
  if (OnDrawPageBreak) OnDrawPageBreak(*this, Canvas, Y, XShift, PageBreakType, doDefault);
  if (doDefault) {
    const int w = DataWidth;
    Canvas.Pen().SetColor(
        static_cast<graphics::Color>(PageBreakType == rvpbPageBreak ? PageBreakColor : SoftPageBreakColor));
    Canvas.Pen().SetWidth(1);
    Canvas.Pen().SetStyle(graphics::psSolid);
    Canvas.Brush().SetColor(static_cast<graphics::Color>(clWindow));
    Canvas.Brush().SetStyle(graphics::bsSolid);
    graphicInterface_->Line(Canvas, -XShift, Y, w - XShift - 8, Y);
    const gdi::Point corners[] = {{w - XShift - 8, Y}, {w - XShift, Y + 8}, {w - XShift - 8, Y + 8}};
    graphicInterface_->Polygon(Canvas, corners, 3);
  }
  Canvas.Pen().SetStyle(graphics::psSolid);
  Canvas.Brush().SetStyle(graphics::bsClear);
}

TColor TRVStyle::GetHoverColor(int StyleNo) {
  const TColor c = textStyles_.ItemOrInvalid(StyleNo).HoverColor;
  return c == clNone ? HoverColor : c;
}

bool TRVStyle::StyleHoverSensitive(int StyleNo) {
  const TFontInfo& f = textStyles_.ItemOrInvalid(StyleNo);
  bool sensitive = GetHoverColor(StyleNo) != clNone || f.HoverBackColor != f.BackColor ||
                   f.HoverUnderlineColor != clNone || f.HoverUnderline;
  if (OnStyleHoverSensitive) OnStyleHoverSensitive(*this, StyleNo, sensitive);
  return sensitive;
}

void TRVStyle::DrawParaBack(gdi::Canvas& Canvas, int ParaNo, const gdi::Rect& Rect, bool Printing,
                            TRVColorMode ColorMode, bool UseOpacity) {
  bool doDefault = true;
  if (OnDrawParaBack) OnDrawParaBack(*this, Canvas, ParaNo, Rect, doDefault);
  if (doDefault)
    paraStyles_.ItemOrInvalid(ParaNo).Background.Draw(Rect, Canvas, Printing, ColorMode, *graphicInterface_,
                                                      UseOpacity);
}

void TRVStyle::GetNextTab(int ParaNo, int X, const TRVScreenAndDevice& sad, int& Position, std::u16string& Leader,
                          TRVTabAlign& Align, TRVBiDiMode DefBiDiMode, int LeftIndent, int RightIndent) {
  const TParaInfo& para = paraStyles_.ItemOrInvalid(ParaNo);
  const TRVBiDiMode mode = para.BiDiMode == rvbdUnspecified ? DefBiDiMode : para.BiDiMode;
  const bool rtl = mode == rvbdRightToLeft;
  int64_t x = int64_t{X} - sad.LeftMargin;
  int indent = LeftIndent;
  if (rtl) {
    indent = RightIndent;
    x += int64_t{RightIndent} - LeftIndent;
  }
  bool found = false;
  int64_t pos = 0;
  Leader.clear();
  Align = rvtaLeft;
  for (int i = 0; i < para.Tabs.Count() && !found; ++i) {
    const int p = GetAsDevicePixelsX(para.Tabs[i].Position, &sad);
    if (x < indent && indent < p) {
      pos = indent;
      found = true;
    } else if (x < p) {
      pos = p;
      Leader = para.Tabs[i].Leader;
      Align = para.Tabs[i].Align;
      found = true;
    }
  }
  if (!found) {
    const int n = para.Tabs.Count();
    if (x < indent && (n == 0 || GetAsDevicePixelsX(para.Tabs[n - 1].Position, &sad) < indent)) {
      pos = indent;
    } else {
      const int64_t d = std::max(1, GetAsDevicePixelsX(DefTabWidth, &sad));
      pos = d * ((x + d) / d);
    }
  }
  pos += sad.LeftMargin;
  if (rtl) pos += int64_t{LeftIndent} - RightIndent;
  Position = static_cast<int>(std::clamp<int64_t>(pos, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::unique_ptr<TRVStyle> MakeSharedStyleSheet() {
  auto s = std::make_unique<TRVStyle>();
  // The main form's sheet: the constructor's styles, all Unicode Arial 10.
  for (int i = 0; i < s->TextStyles().Count(); ++i) {
    TFontInfo& f = s->TextStyles()[i];
    f.FontName = u"Arial";
    f.Unicode = true;
    f.SetSize(10);
  }
  s->InvalidPicture();
  return s;
}

}  // namespace richtext
