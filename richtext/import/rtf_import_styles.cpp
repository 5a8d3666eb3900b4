// Character and paragraph formatting read from RTF onto the style sheet: the
// specified style, the closest style, or an exactly equal style that is
// appended when the sheet has none.
#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

#include "platform/rtl/codepage.h"
#include "richtext/import/rtf_import.h"
#include "richtext/import/shared_funcs.h"
#include "richtext/model/rv_data.h"
#include "richtext/model/style_templates.h"

namespace richtext {

namespace {

// Limits applied before a style is made or compared: pixel arithmetic on
// larger values overflows 32 bits. Sizes in half-points, the rest in twips.
constexpr int kMinSizeDouble = 2, kMaxSizeDouble = 3276;
constexpr int kMaxIndentTw = 31680;
constexpr int kMaxCharSpacingTw = 1584;
constexpr int kMaxVShiftHalfPoints = 158;  // 1584 twips

int Clamp(int64_t v, int limit) { return static_cast<int>(std::clamp<int64_t>(v, -limit, limit)); }
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

uint64_t Mix(uint64_t h, uint64_t v) { return (h ^ (v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2))) * 0x100000001B3ull; }

// Font names compare without regard to the case of Latin letters.
char16_t LowerChar(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? static_cast<char16_t>(c + 32) : c;
}
bool SameName(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerChar(a[i]) != LowerChar(b[i])) return false;
  return true;
}

// The fields an exact text match compares, as a tuple; a style with
// overline is never used for imported text.
auto TextFields(const TFontInfo& f) {
  return std::make_tuple(f.SizeDouble, f.Color, f.BackColor, f.Style.Bits(), f.BiDiMode, f.Charset, f.CharScale,
                         f.CharSpacing, f.AllCaps, f.SubSuperScriptType, f.VShift, f.Protection, f.UnderlineType,
                         f.UnderlineColor, f.Unicode, (f.Options & rvteoHidden) != 0, f.Jump);
}
bool TextEligible(const TFontInfo& f) { return !f.Overline; }
bool TextEqual(const TFontInfo& a, const TFontInfo& b) {
  return TextFields(a) == TextFields(b) && SameName(a.FontName, b.FontName);
}
// With templates, styles of one look differ by their templates: the ids
// keep them apart (a run's index is built for its mode).
uint64_t TextHash(const TFontInfo& f, bool templates) {
  uint64_t h = 1469598103934665603ull;
  for (char16_t c : f.FontName) h = Mix(h, LowerChar(c));
  std::apply([&](auto... v) { ((h = Mix(h, static_cast<uint64_t>(v))), ...); }, TextFields(f));
  if (templates) h = Mix(Mix(h, uint32_t(f.StyleTemplateId)), uint32_t(f.ParaStyleTemplateId));
  return h;
}

constexpr uint8_t kProtectParaOptions = (1u << rvpaoNoWrap) | (1u << rvpaoReadOnly) | (1u << rvpaoStyleProtect) |
                                        (1u << rvpaoDoNotWantReturns);
constexpr uint8_t kKeepParaOptions =
    (1u << rvpaoKeepLinesTogether) | (1u << rvpaoKeepWithNext) | (1u << rvpaoWidowOrphanControl);

// Whether imported paragraphs may use the style at all: not protected, no
// space-between spacing, and a last-line alignment that fits its alignment.
bool ParaEligible(const TParaInfo& p) {
  if ((p.Options & kProtectParaOptions) || p.LineSpacingType == rvlsSpaceBetween) return false;
  if (p.Alignment == rvaJustify) return p.LastLineAlignment == rvllaDefault;
  if (p.Alignment == rvaDistribute) return p.LastLineAlignment == rvllaJustify;
  return true;
}
auto ParaFields(const TParaInfo& p) {
  return std::make_tuple(p.Alignment, p.LeftIndent, p.RightIndent, p.FirstIndent, p.SpaceBefore(), p.SpaceAfter(),
                         p.OutlineLevel, p.Background.Color, p.BiDiMode, p.Options & kKeepParaOptions,
                         p.LineSpacingType, p.LineSpacing, p.Border.Style);
}
// The border counts only when there is one: then its lines, colour, sides
// and both offset rectangles.
auto BorderFields(const TParaInfo& p) {
  const TRVBorder& b = p.Border;
  const TRVRect& o = b.BorderOffsets;
  const TRVRect& g = p.Background.BorderOffsets;
  return std::make_tuple(b.Width, b.Style == rvbSingle ? 0 : b.InternalWidth, b.Color, b.VisibleBorders.Left,
                         b.VisibleBorders.Top, b.VisibleBorders.Right, b.VisibleBorders.Bottom, o.Left, o.Top, o.Right,
                         o.Bottom, g.Left, g.Top, g.Right, g.Bottom);
}
bool ParaEqual(const TParaInfo& a, const TParaInfo& b, bool compareTabs) {
  if (ParaFields(a) != ParaFields(b)) return false;
  if (a.Border.Style != rvbNone && BorderFields(a) != BorderFields(b)) return false;
  return !compareTabs || a.Tabs.IsEqual(b.Tabs);
}
uint64_t ParaHash(const TParaInfo& p, bool templates) {
  uint64_t h = 1469598103934665603ull;
  std::apply([&](auto... v) { ((h = Mix(h, static_cast<uint64_t>(v))), ...); }, ParaFields(p));
  if (templates) h = Mix(h, uint32_t(p.StyleTemplateId));
  return h;
}

graphics::FontStyles FontStylesOf(unsigned rtf) {
  graphics::FontStyles s;
  if (rtf & fsBold) s.Include(graphics::FontStyle::fsBold);
  if (rtf & fsItalic) s.Include(graphics::FontStyle::fsItalic);
  if (rtf & fsUnderline) s.Include(graphics::FontStyle::fsUnderline);
  if (rtf & fsStrikeOut) s.Include(graphics::FontStyle::fsStrikeOut);
  return s;
}

bool IsSymbolName(const std::u16string& name) {
  const std::u16string l = rtl::Lower(name);
  return l == u"symbol" || l == u"wingdings";
}

// The border of one RTF side as style, width and inner width (units).
void ConvertBorderSide(const TRVRTFBorderSide& side, bool rightOrBottom, const TRVStyle& sheet, TRVBorder& b) {
  const int w = Clamp(side.WidthTw, kMaxIndentTw);
  auto u = [&](int64_t tw) { return sheet.TwipsToUnits(Clamp(tw, kMaxIndentTw)); };
  auto half = [](int d) { return d + (d + 1) / 2; };
  const TRVBorderStyle thickIn = rightOrBottom ? rvbThickInside : rvbThickOutside;
  const TRVBorderStyle thickOut = rightOrBottom ? rvbThickOutside : rvbThickInside;
  b.InternalWidth = 1;
  switch (side.BorderType) {
    case 0: b.Style = rvbNone; b.Width = 0; break;
    case 2: b.Style = rvbSingle; b.Width = u(2 * int64_t{w}); break;
    case 4: case 22: b.Style = rvbDouble; b.Width = u(w); b.InternalWidth = 2 * b.Width - 1; break;
    case 7: b.Style = rvbSingle; b.Width = 1; break;
    case 11: b.Style = rvbTriple; b.Width = u(w); b.InternalWidth = 2 * b.Width - 1; break;
    case 14: b.Style = rvbTriple; b.Width = u(RoundEven(w / 3.0)); b.InternalWidth = 2 * b.Width - 1; break;
    case 17: b.Style = rvbTriple; b.Width = u(RoundEven(w / 2.0)); b.InternalWidth = 3 * b.Width - 1; break;
    case 20: b.Style = rvbTriple; b.Width = u(15); b.InternalWidth = u(w); break;
    case 12: {
      b.Style = thickIn;
      b.Width = u(RoundEven(w / 2.0));
      b.InternalWidth = half(b.Width);
      break;
    }
    case 13: {
      b.Style = thickOut;
      b.Width = u(RoundEven(3.0 * w / 8) + 15);
      b.InternalWidth = half(b.Width);
      break;
    }
    case 15:
    case 16: {
      b.Style = side.BorderType == 15 ? thickIn : thickOut;
      b.Width = u(RoundEven(w / 2.0));
      b.InternalWidth = b.Width + half(b.Width);
      break;
    }
    case 18:
    case 19: {
      b.Style = side.BorderType == 18 ? thickIn : thickOut;
      b.Width = u(15);
      b.InternalWidth = u(int64_t{w} + 15);
      break;
    }
    default: b.Style = rvbSingle; b.Width = u(w); break;
  }
}

}  // namespace

// ------------------------------------------------------------------ the index

void TRVRTFReaderProperties::IndexStyles() {
  if (!RVStyle) return;
  if (indexedSheet_ != RVStyle || RVStyle->TextStyles().Count() < indexedText_ ||
      RVStyle->ParaStyles().Count() < indexedPara_) {
    textIndex_.clear();
    paraIndex_.clear();
    indexedText_ = indexedPara_ = 0;
    indexedSheet_ = RVStyle;
  }
  for (; indexedText_ < RVStyle->TextStyles().Count(); ++indexedText_) {
    const TFontInfo& f = RVStyle->TextStyles()[indexedText_];
    if (TextEligible(f)) textIndex_.emplace(TextHash(f, usesTemplates_), indexedText_);
  }
  for (; indexedPara_ < RVStyle->ParaStyles().Count(); ++indexedPara_) {
    const TParaInfo& p = RVStyle->ParaStyles()[indexedPara_];
    if (ParaEligible(p)) paraIndex_.emplace(ParaHash(p, usesTemplates_), indexedPara_);
  }
}

// ---------------------------------------------------------------- text styles

TFontInfo TRVRTFReaderProperties::MakeTextStyle(bool Unicode, bool Hyperlink, bool Protect) {
  return MakeTextStyleFrom(Reader->RTFState().CharProps, Reader->RTFState().ParaProps, Unicode, Hyperlink, Protect);
}

TFontInfo TRVRTFReaderProperties::MakeTextStyleFrom(const TRVRTFCharProperties& cp, const TRVRTFParaProperties& pp,
                                                    bool Unicode, bool Hyperlink, bool Protect) {
  const TRVRTFFontList& fonts = Reader->FontTable();
  const TFontInfo& style0 = RVStyle->TextStyles().ItemOrInvalid(0);
  const bool inTable = cp.FontIndex >= 0 && cp.FontIndex < fonts.Count();
  TFontInfo f;
  f.Standard = false;
  f.Jump = Hyperlink;
  f.Unicode = Unicode;
  f.Style = FontStylesOf(cp.Style);
  f.SizeDouble = std::clamp(cp.SizeDouble, kMinSizeDouble, kMaxSizeDouble);
  f.Color = cp.Color;
  f.BackColor = cp.BackColor;
  f.FontName = !cp.FontName.empty() ? cp.FontName : inTable ? fonts[cp.FontIndex].Name : style0.FontName;
  uint8_t charset = inTable ? fonts[cp.FontIndex].Charset : style0.Charset;
  if (!cp.FontName.empty() && IsSymbolName(cp.FontName)) {
    charset = 2;
  } else {
    if (charset == 254 || charset == 77) charset = 0;
    if (Unicode && useCharsetForUnicode_) charset = charsetForUnicode_;
  }
  f.Charset = charset;
  f.CharScale = std::clamp(cp.CharScaleX, 1, 600);
  f.CharSpacing = RVStyle->TwipsToUnits(Clamp(cp.CharSpacingTw, kMaxCharSpacingTw));
  f.SubSuperScriptType = static_cast<TRVSubSuperScriptType>(std::clamp<int>(cp.SScriptType, 0, 2));
  f.VShift = RoundEven(Clamp(cp.VShiftPt, kMaxVShiftHalfPoints) * 100.0 / f.SizeDouble);
  f.AllCaps = (cp.StyleEx & rtf_fs_AllCaps) != 0;
  f.UnderlineType = static_cast<TRVUnderlineType>(std::clamp<int>(cp.UnderlineType, 0, rvutThickDashDotDotted));
  f.UnderlineColor = cp.UnderlineColor;
  if (cp.Hidden) f.Options |= rvteoHidden;
  if (CurrentRVData->GetBiDiMode() != rvbdUnspecified) {
    const TRVBiDiMode mode = static_cast<TRVBiDiMode>(cp.BiDiMode);
    const TRVBiDiMode para = static_cast<TRVBiDiMode>(pp.BiDiMode);
    f.BiDiMode = mode == para ? rvbdUnspecified : mode;
  }
  if (StyleComparer) StyleComparer->AssignFromRTF(f, cp);
  if (Protect) f.Protection = rvprDoNotAutoSwitch;
  return f;
}

int TRVRTFReaderProperties::GetRTFTextStyleNo(bool Unicode, bool Hyperlink, bool Protect, int ParaNo) {
  if (textStyleMode_ == rvrsUseSpecified) return textStyleNo_;
  const TFontInfo wanted = MakeTextStyle(Unicode, Hyperlink, Protect);
  if (textStyleMode_ == rvrsUseClosest) return ClosestTextStyle(wanted, Unicode, Hyperlink, Protect);
  if (usesTemplates_) return TemplateTextStyleNo(wanted, Hyperlink, ParaNo);
  TFontInfos& styles = RVStyle->TextStyles();
  int found = -1;
  if (StyleComparer) {
    const TRVRTFCharProperties& cp = Reader->RTFState().CharProps;
    for (int i = 0; i < styles.Count() && found < 0; ++i) {
      const TFontInfo& s = styles[i];
      const bool jumpOk = !Hyperlink && useHypertextStyles_;
      TFontInfo probe = wanted;
      if (jumpOk) probe.Jump = s.Jump;
      if (TextEligible(s) && TextEqual(s, probe) && StyleComparer->AreMatched(s, cp)) found = i;
    }
  } else {
    IndexStyles();
    auto lookup = [&](const TFontInfo& w) {
      auto [from, to] = textIndex_.equal_range(TextHash(w, usesTemplates_));
      for (auto it = from; it != to; ++it)
        if ((found < 0 || it->second < found) && TextEqual(styles[it->second], w)) found = it->second;
    };
    lookup(wanted);
    if (!Hyperlink && useHypertextStyles_) {
      TFontInfo jump = wanted;
      jump.Jump = true;
      lookup(jump);
    }
  }
  if (found >= 0) return found;
  TFontInfo& added = styles.Add();
  added.Assign(wanted);
  const int index = styles.Count() - 1;
  CurrentRVData->AfterAddStyle(added);
  IndexStyles();
  return index;
}

int TRVRTFReaderProperties::ClosestTextStyle(const TFontInfo& wanted, bool Unicode, bool Hyperlink, bool Protect) {
  const TRVRTFCharProperties& cp = Reader->RTFState().CharProps;
  const bool bidi = CurrentRVData->GetBiDiMode() != rvbdUnspecified;
  const TFontInfos& styles = RVStyle->TextStyles();
  const std::u16string name = rtl::Lower(wanted.FontName);
  const int size = wanted.SizeDouble;
  int best = 0;
  int64_t bestScore = 0;
  for (int i = 0; i < styles.Count(); ++i) {
    const TFontInfo& s = styles[i];
    if (OnAllowUseStyle) {
      bool allow = true;
      OnAllowUseStyle(*this, i, true, allow);
      if (!allow) continue;
    }
    if (s.Unicode != Unicode) continue;
    if (Hyperlink ? !s.Jump : (s.Jump && !useHypertextStyles_)) continue;
    int64_t v = 0;
    if (rtl::Lower(s.FontName) == name) v += 10000;
    if (s.Charset == wanted.Charset) v += 50000;
    else if (s.Charset == 1 || wanted.Charset == 1) v += 12500;
    if (bidi && s.BiDiMode == wanted.BiDiMode) v += 1000;
    v += ChannelSimilarity(size, s.SizeDouble, 5000);
    v += ColorSimilarityScore(s.Color, wanted.Color, 3333, 3000);
    v += ColorSimilarityScore(s.BackColor, wanted.BackColor, 10000, 50000);
    v += ColorSimilarityScore(s.UnderlineColor, wanted.UnderlineColor, 10000, 50000);
    if (s.AllCaps == wanted.AllCaps) v += 50000;
    for (graphics::FontStyle fs : {graphics::FontStyle::fsBold, graphics::FontStyle::fsItalic,
                                   graphics::FontStyle::fsUnderline, graphics::FontStyle::fsStrikeOut})
      if (s.Style.Has(fs) == wanted.Style.Has(fs)) v += 50000;
    if (s.Style.Has(graphics::FontStyle::fsUnderline) && wanted.Style.Has(graphics::FontStyle::fsUnderline) &&
        s.UnderlineType != wanted.UnderlineType)
      v -= 25000;
    v += RoundEven((1 - std::abs(s.CharScale - wanted.CharScale) / 100.0) * 300);
    v += ChannelSimilarity(Clamp(cp.CharSpacingTw, kMaxCharSpacingTw), RVStyle->GetAsTwips(s.CharSpacing), 10000);
    if (s.Style.Empty() == wanted.Style.Empty()) v += 50000;
    if (((s.Options & rvteoHidden) != 0) == cp.Hidden) v += 5000;
    if (s.SubSuperScriptType == wanted.SubSuperScriptType) v += 50000;
    if (SignOf(s.VShift) == SignOf(wanted.VShift)) v += ChannelSimilarity(s.VShift, wanted.VShift, 50000);
    else v -= 50000;
    if (s.Overline || s.AllCaps) v /= 4;
    if (s.Protection == (Protect ? rvprDoNotAutoSwitch : 0)) v += 100000;
    if (StyleComparer) v += StyleComparer->SimilarityValue(s, cp);
    if (v > bestScore) {
      bestScore = v;
      best = i;
    }
  }
  return best;
}

// ----------------------------------------------------------- paragraph styles

TParaInfo TRVRTFReaderProperties::MakeParaStyle() { return MakeParaStyleFrom(Reader->RTFState().ParaProps); }

TParaInfo TRVRTFReaderProperties::MakeParaStyleFrom(const TRVRTFParaProperties& pp) {
  const TRVStyle& sheet = *RVStyle;
  auto u = [&](int64_t tw) { return sheet.TwipsToUnits(Clamp(tw, kMaxIndentTw)); };
  TParaInfo p;
  p.Standard = false;
  static constexpr TRVAlignment kAlign[] = {rvaLeft, rvaRight, rvaCenter, rvaJustify, rvaDistribute};
  p.Alignment = kAlign[std::clamp<int>(pp.Alignment, 0, 4)];
  p.LastLineAlignment = pp.Alignment == rtf_al_Distribute ? rvllaJustify : rvllaDefault;
  p.FirstIndent = u(pp.FirstIndentTw);
  p.LeftIndent = u(pp.LeftIndentTw);
  p.RightIndent = u(pp.RightIndentTw);
  p.SetSpaceBefore(u(pp.SpaceBeforeTw));
  p.SetSpaceAfter(u(pp.SpaceAfterTw));
  p.OutlineLevel = pp.OutlineLevel;
  if (CurrentRVData->GetBiDiMode() != rvbdUnspecified) p.BiDiMode = static_cast<TRVBiDiMode>(pp.BiDiMode);
  // Plain values up to 3 twips count as single spacing, as do exact values
  // of 3 pixels or less.
  if (pp.LineSpacingMulti) {
    p.LineSpacingType = rvlsPercent;
    p.LineSpacing = RoundEven(Clamp(pp.LineSpacing, kMaxIndentTw) * 100.0 / 240);
  } else if (pp.LineSpacing >= 0 && pp.LineSpacing <= 3) {
    p.LineSpacingType = rvlsPercent;
    p.LineSpacing = 100;
  } else if (pp.LineSpacing > 0) {
    p.LineSpacingType = rvlsLineHeightAtLeast;
    p.LineSpacing = u(pp.LineSpacing);
  } else {
    const int exact = u(-int64_t{pp.LineSpacing});
    if (sheet.GetAsPixels(exact) > 3) {
      p.LineSpacingType = rvlsLineHeightExact;
      p.LineSpacing = exact;
    } else {
      p.LineSpacingType = rvlsPercent;
      p.LineSpacing = 100;
    }
  }
  p.Background.Color = pp.Color;
  if (pp.KeepLinesTogether) p.Options |= 1u << rvpaoKeepLinesTogether;
  if (pp.KeepWithNext) p.Options |= 1u << rvpaoKeepWithNext;
  if (Reader->GetWidowOrphanControl(pp)) p.Options |= 1u << rvpaoWidowOrphanControl;
  if (pp.HasTabs() && sheet.SpacesInTab <= 0) {
    static const char16_t* const kLeader[] = {u"", u".", u"\u00B7", u"-", u"_", u"="};
    for (const TRVRTFTab& t : *pp.TabsPtr) {
      const TRVTabAlign a = t.Align == rtf_tab_Center ? rvtaCenter : t.Align == rtf_tab_Left ? rvtaLeft : rvtaRight;
      p.Tabs.Add(u(t.PositionTW), a, kLeader[std::clamp<int>(t.Leader, 0, 5)]);
    }
  }
  if (pp.HasBorder()) {
    const TRVRTFParaBorder& rb = *pp.BorderPtr;
    auto has = [&](TRVRTFSide s) { return rb.FindSide(s) && rb.FindSide(s)->BorderType != 0; };
    auto space = [&](TRVRTFSide s) { return rb.FindSide(s) ? u(rb.FindSide(s)->SpaceTw) : 0; };
    TRVRTFSide main = has(rtf_side_Top)    ? rtf_side_Top
                      : has(rtf_side_Left) ? rtf_side_Left
                      : has(rtf_side_Bottom) ? rtf_side_Bottom
                                             : rtf_side_Right;
    const TRVRTFBorderSide& side = *rb.FindSide(main);
    TRVBorder& b = p.Border;
    ConvertBorderSide(side, main == rtf_side_Right || main == rtf_side_Bottom, sheet, b);
    b.Color = side.Color;
    b.VisibleBorders.SetValues(has(rtf_side_Left), has(rtf_side_Top), has(rtf_side_Right), has(rtf_side_Bottom));
    b.BorderOffsets.Left = space(rtf_side_Left);
    b.BorderOffsets.Top = space(rtf_side_Top);
    b.BorderOffsets.Right = space(rtf_side_Right);
    b.BorderOffsets.Bottom = space(rtf_side_Bottom);
    p.Background.BorderOffsets = b.BorderOffsets;
    const int t = b.GetTotalWidth() - 1;
    p.LeftIndent = std::max(p.LeftIndent, b.BorderOffsets.Left + t);
    p.SetSpaceBefore(std::max(p.SpaceBefore(), b.BorderOffsets.Top + t));
    p.RightIndent = std::max(p.RightIndent, b.BorderOffsets.Right + t);
    p.SetSpaceAfter(std::max(p.SpaceAfter(), b.BorderOffsets.Bottom + t));
  }
  return p;
}

int TRVRTFReaderProperties::GetRTFParaStyleNo() {
  if (paraStyleMode_ == rvrsUseSpecified) return paraStyleNo_;
  const TParaInfo wanted = MakeParaStyle();
  if (paraStyleMode_ == rvrsUseClosest) return ClosestParaStyle(wanted);
  if (usesTemplates_) return TemplateParaStyleNo(wanted);
  IndexStyles();
  const bool tabs = RVStyle->SpacesInTab <= 0;
  int found = -1;
  auto [from, to] = paraIndex_.equal_range(ParaHash(wanted, usesTemplates_));
  for (auto it = from; it != to; ++it)
    if ((found < 0 || it->second < found) && ParaEqual(RVStyle->ParaStyles()[it->second], wanted, tabs))
      found = it->second;
  if (found >= 0) return found;
  TParaInfo& added = RVStyle->ParaStyles().Add();
  added.Assign(wanted);
  const int index = RVStyle->ParaStyles().Count() - 1;
  CurrentRVData->AfterAddStyle(added);
  IndexStyles();
  return index;
}

int TRVRTFReaderProperties::ClosestParaStyle(const TParaInfo& wanted) {
  const TRVRTFParaProperties& pp = Reader->RTFState().ParaProps;
  const bool bidi = CurrentRVData->GetBiDiMode() != rvbdUnspecified;
  const TParaInfos& styles = RVStyle->ParaStyles();
  const TRVStyle& sheet = *RVStyle;
  auto tw = [&](int units) { return sheet.GetAsTwips(units); };
  const bool border = pp.HasBorder();
  const int rtfSpacing = pp.LineSpacingMulti ? pp.LineSpacing * 100 / 240 : pp.LineSpacing;
  int best = 0;
  int64_t bestScore = 0;
  for (int i = 0; i < styles.Count(); ++i) {
    const TParaInfo& s = styles[i];
    if (OnAllowUseStyle) {
      bool allow = true;
      OnAllowUseStyle(*this, i, false, allow);
      if (!allow) continue;
    }
    int64_t v = 0;
    const int bw = tw(s.Border.GetTotalWidth());
    if (s.Alignment == wanted.Alignment)
      v += (s.Alignment == rvaJustify && s.LastLineAlignment == rvllaDefault) ||
                   (s.Alignment == rvaDistribute && s.LastLineAlignment == rvllaJustify)
               ? 66666
               : 50000;
    if (bidi && s.BiDiMode == wanted.BiDiMode) v += 10000;
    v += ChannelSimilarity(bw + pp.LeftIndentTw, tw(s.LeftIndent), 66) +
         ChannelSimilarity(bw + pp.RightIndentTw, tw(s.RightIndent), 66) +
         ChannelSimilarity(pp.FirstIndentTw, tw(s.FirstIndent), 66) +
         ChannelSimilarity(bw + pp.SpaceBeforeTw, tw(s.SpaceBefore()), 66) +
         ChannelSimilarity(bw + pp.SpaceAfterTw, tw(s.SpaceAfter()), 66);
    if (s.Options & kProtectParaOptions) v -= 100000;
    v += ColorSimilarityScore(s.Background.Color, pp.Color, 10000, 50000);
    if (s.OutlineLevel == pp.OutlineLevel) v += 50000;
    for (uint8_t bit : {uint8_t(rvpaoKeepLinesTogether), uint8_t(rvpaoKeepWithNext), uint8_t(rvpaoWidowOrphanControl)})
      if (((s.Options >> bit) & 1) == ((wanted.Options >> bit) & 1)) v += 500;
    switch (s.LineSpacingType) {
      case rvlsPercent: v += pp.LineSpacingMulti ? ChannelSimilarity(rtfSpacing, s.LineSpacing, 5000) : -20000; break;
      case rvlsLineHeightAtLeast:
        v += pp.LineSpacingMulti ? -20000
             : rtfSpacing < 0    ? -15000
                                 : ChannelSimilarity(rtfSpacing, tw(s.LineSpacing), 333);
        break;
      case rvlsLineHeightExact:
        v += pp.LineSpacingMulti ? -20000
             : rtfSpacing > 0    ? -15000
                                 : ChannelSimilarity(-rtfSpacing, tw(s.LineSpacing), 333);
        break;
      default: v -= 20000; break;
    }
    if (border) {
      // Offsets, then each side on its own, then the tabs.
      const TRVRTFParaBorder& rb = *pp.BorderPtr;
      const TRVRTFSide sides[] = {rtf_side_Left, rtf_side_Top, rtf_side_Right, rtf_side_Bottom};
      const int32_t so[] = {s.Border.BorderOffsets.Left, s.Border.BorderOffsets.Top, s.Border.BorderOffsets.Right,
                            s.Border.BorderOffsets.Bottom};
      const int32_t bo[] = {s.Background.BorderOffsets.Left, s.Background.BorderOffsets.Top,
                            s.Background.BorderOffsets.Right, s.Background.BorderOffsets.Bottom};
      const bool vis[] = {s.Border.VisibleBorders.Left, s.Border.VisibleBorders.Top, s.Border.VisibleBorders.Right,
                          s.Border.VisibleBorders.Bottom};
      for (int k = 0; k < 4; ++k) {
        const TRVRTFBorderSide* side = rb.FindSide(sides[k]);
        const int space = side ? side->SpaceTw : 0;
        v += ChannelSimilarity(space, tw(so[k]), 66) + ChannelSimilarity(space, tw(bo[k]), 66);
        const bool styleHas = s.Border.Style != rvbNone && vis[k];
        if (!side || side->BorderType == 0) {
          if (!styleHas) v += 20000;
        } else if (styleHas) {
          TRVBorder mapped;
          ConvertBorderSide(*side, sides[k] == rtf_side_Right || sides[k] == rtf_side_Bottom, sheet, mapped);
          v += ChannelSimilarity(mapped.Width, s.Border.Width, 66) +
               ChannelSimilarity(mapped.InternalWidth, s.Border.InternalWidth, 1000) +
               ColorSimilarityScore(s.Border.Color, side->Color, 3333, 3000) +
               (mapped.Style == s.Border.Style ? 6000 : 5000);
        }
      }
      if (sheet.SpacesInTab <= 0) {
        const int rtfTabs = pp.HasTabs() ? static_cast<int>(pp.TabsPtr->size()) : 0;
        const int n = std::min(rtfTabs, s.Tabs.Count());
        for (int k = 0; k < n; ++k) {
          v += ChannelSimilarity((*pp.TabsPtr)[size_t(k)].PositionTW, tw(s.Tabs[k].Position), 13);
          if (k < wanted.Tabs.Count()) {
            if (wanted.Tabs[k].Align == s.Tabs[k].Align) v += 100;
            if (wanted.Tabs[k].Leader == s.Tabs[k].Leader) v += 50;
          }
        }
        v += 800 * n - 400 * s.Tabs.Count() - 400 * rtfTabs;
      }
    } else if (s.Border.Style == rvbNone) {
      v += 20000;
    }
    if (v > bestScore) {
      bestScore = v;
      best = i;
    }
  }
  return best;
}

// What the sheet's FindTextStyle and FindParaStyle answer, without walking
// every style for each run: the run's index finds candidates and the full
// comparison decides. Styles the index leaves out are searched the long way.
int TRVRTFReaderProperties::FindOrAddTextStyle(const TFontInfo& wanted) {
  TFontInfos& styles = RVStyle->TextStyles();
  int found = -1;
  if (!TextEligible(wanted)) {
    found = styles.FindSuchStyle(0, wanted, RVAllFontInfoProperties);
  } else {
    IndexStyles();
    auto [from, to] = textIndex_.equal_range(TextHash(wanted, usesTemplates_));
    for (auto it = from; it != to; ++it)
      if ((found < 0 || it->second < found) && styles[it->second].IsEqual(wanted, 0)) found = it->second;
  }
  if (found >= 0) return found;
  TFontInfo& added = styles.Add();
  added.Assign(wanted);
  added.Standard = false;
  CurrentRVData->AfterAddStyle(added);
  IndexStyles();
  return styles.Count() - 1;
}

int TRVRTFReaderProperties::FindOrAddParaStyle(const TParaInfo& wanted) {
  TParaInfos& styles = RVStyle->ParaStyles();
  int found = -1;
  if (!ParaEligible(wanted)) {
    found = styles.FindSuchStyle(0, wanted, RVAllParaInfoProperties);
  } else {
    IndexStyles();
    auto [from, to] = paraIndex_.equal_range(ParaHash(wanted, usesTemplates_));
    for (auto it = from; it != to; ++it)
      if ((found < 0 || it->second < found) && styles[it->second].IsEqual(wanted, 0)) found = it->second;
  }
  if (found >= 0) return found;
  TParaInfo& added = styles.Add();
  added.Assign(wanted);
  added.Standard = false;
  CurrentRVData->AfterAddStyle(added);
  IndexStyles();
  return styles.Count() - 1;
}

int TRVRTFReaderProperties::GetEmptyParaStyleNo(TRVAlignment Alignment, int LeftIndentTw) {
  const bool plain = Alignment == rvaLeft && LeftIndentTw == 0;
  if (plain && FEmptyPara >= 0) return FEmptyPara;
  int result = 0;
  if (paraStyleMode_ == rvrsUseSpecified) {
    result = paraStyleNo_;
  } else if (paraStyleMode_ == rvrsAddIfNeeded) {
    const TParaInfo& p0 = RVStyle->ParaStyles()[0];
    const int left = RVStyle->TwipsToUnits(Clamp(LeftIndentTw, kMaxIndentTw));
    if (!(p0.LeftIndent == left && p0.RightIndent == 0 && p0.FirstIndent == 0 && p0.Alignment == Alignment)) {
      TParaInfo p;
      p.Assign(p0);
      p.LeftIndent = left;
      p.RightIndent = p.FirstIndent = 0;
      p.Alignment = Alignment;
      if (usesTemplates_)
        if (TRVStyleTemplate* normal = RVStyle->StyleTemplates().NormalStyleTemplate())
          p.StyleTemplateId = normal->GetId();
      result = RVStyle->ParaStyles().FindSuchStyle(0, p, RVAllParaInfoProperties);
      if (result < 0) {
        TParaInfo& added = RVStyle->ParaStyles().Add();
        added.Assign(p);
        added.Standard = false;
        result = RVStyle->ParaStyles().Count() - 1;
        CurrentRVData->AfterAddStyle(added);
      }
    }
  }
  if (plain) FEmptyPara = result;
  return result;
}

}  // namespace richtext
