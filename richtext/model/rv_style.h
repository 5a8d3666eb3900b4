// The style sheet of rich-text documents: numbered text and paragraph
// styles, the unit every stored length is in, the conversions between that
// unit, screen pixels, device pixels and twips, and the hooks that put a
// style onto a canvas.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/font.h"
#include "platform/graphics/pen.h"
#include "richtext/format/graphic_interface.h"
#include "richtext/import/rtf_types.h"
#include "richtext/import/shared_funcs.h"

namespace gdi {
class Canvas;
}

namespace richtext {

class TRVStyle;
class TRVListInfos;
class TRVStyleTemplateCollection;

constexpr TColor clHighlight = 0xFF00000D;
constexpr TColor clHighlightText = 0xFF00000E;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clNavy = 0x800000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clLime = 0x00FF00;

enum TRVStyleUnits { rvstuPixels, rvstuTwips };
enum TRVBiDiMode : uint8_t { rvbdUnspecified, rvbdLeftToRight, rvbdRightToLeft };
enum TRVSubSuperScriptType : uint8_t { rvsssNormal, rvsssSubscript, rvsssSuperScript };
enum TRVUnderlineType : uint8_t {
  rvutNormal, rvutThick, rvutDouble, rvutDotted, rvutThickDotted, rvutDashed, rvutThickDashed,
  rvutLongDashed, rvutThickLongDashed, rvutDashDotted, rvutThickDashDotted, rvutDashDotDotted,
  rvutThickDashDotDotted
};
// Draw states of a text run (bits).
enum TRVTextDrawState : uint16_t {
  rvtsSelected = 1 << 0, rvtsHover = 1 << 1, rvtsItemStart = 1 << 2, rvtsItemEnd = 1 << 3,
  rvtsDrawItemStart = 1 << 4, rvtsDrawItemEnd = 1 << 5, rvtsControlFocused = 1 << 6,
  rvtsSpecialCharacters = 1 << 7, rvtstControlDisabled = 1 << 8
};
using TRVTextDrawStates = uint16_t;
enum TRVPageBreakType { rvpbSoftPageBreak, rvpbPageBreak };
// Text option bits.
// Protection option bits of text styles.
constexpr uint16_t rvprStyleProtect = 1, rvprStyleSplitProtect = 2, rvprModifyProtect = 4, rvprDeleteProtect = 8,
                   rvprConcateProtect = 16, rvprRVFInsertProtect = 32, rvprDoNotAutoSwitch = 64,
                   rvprParaStartProtect = 128,
                   // Neighbours that stay together, and items held at the document's ends.
                   rvprSticking = 256, rvprSticking2 = 512, rvprSticking3 = 1024, rvprStickToTop = 2048,
                   rvprStickToBottom = 4096;
constexpr uint8_t rvteoHTMLCode = 1, rvteoRTFCode = 2, rvteoDocXCode = 4, rvteoDocXInRunCode = 8, rvteoHidden = 16;

enum TRVSelectionMode { rvsmChar, rvsmWord, rvsmParagraph };
enum TRVSelectionStyle { rvssItems, rvssLines };
enum TRVTextBackgroundKind { rvtbkSimple, rvtbkItems, rvtbkLines };
enum TRVFieldHighlightType { rvfhNever, rvfhCurrent, rvfhAlways };
enum TRVSeqType { rvseqDecimal, rvseqLowerAlpha, rvseqUpperAlpha, rvseqLowerRoman, rvseqUpperRoman };
enum TRVLineWrapMode { rvWrapAnywhere, rvWrapSimple, rvWrapNormal };
enum TRVSelectionHandleKind { rvshkWedge, rvshkCircle };

// Masks of text-style properties (bit numbers).
enum TRVFontInfoProperty {
  rvfiFontName, rvfiSize, rvfiCharset, rvfiUnicode, rvfiBold, rvfiItalic, rvfiUnderline, rvfiStrikeout,
  rvfiOverline, rvfiAllCaps, rvfiSubSuperScriptType, rvfiVShift, rvfiColor, rvfiBackColor, rvfiJump,
  rvfiHoverBackColor, rvfiHoverColor, rvfiHoverUnderline, rvfiJumpCursor, rvfiNextStyleNo, rvfiProtection,
  rvfiCharScale, rvfiBaseStyleNo, rvfiBiDiMode, rvfiCharSpacing, rvfiHTMLCode, rvfiRTFCode, rvfiDocXCode,
  rvfiHidden, rvfiUnderlineType, rvfiUnderlineColor, rvfiHoverUnderlineColor, rvfiCustom, rvfiCustom2,
  rvfiCustom3, rvfiCustom4, rvfiCustom5
};
using TRVFontInfoProperties = uint64_t;
constexpr TRVFontInfoProperties RVAllFontInfoProperties = (uint64_t{1} << 37) - 1;
constexpr TRVFontInfoProperties FontProp(TRVFontInfoProperty p) { return uint64_t{1} << p; }

enum TRVParaInfoProperty {
  rvpiFirstIndent, rvpiLeftIndent, rvpiRightIndent, rvpiSpaceBefore, rvpiSpaceAfter, rvpiAlignment,
  rvpiLastLineAlignment, rvpiNextParaNo, rvpiDefStyleNo, rvpiLineSpacing, rvpiLineSpacingType,
  rvpiBackground_Color, rvpiBackground_Opacity, rvpiBackground_BO_Left, rvpiBackground_BO_Top,
  rvpiBackground_BO_Right, rvpiBackground_BO_Bottom, rvpiBorder_Color, rvpiBorder_Style, rvpiBorder_Width,
  rvpiBorder_InternalWidth, rvpiBorder_BO_Left, rvpiBorder_BO_Top, rvpiBorder_BO_Right, rvpiBorder_BO_Bottom,
  rvpiBorder_Vis_Left, rvpiBorder_Vis_Top, rvpiBorder_Vis_Right, rvpiBorder_Vis_Bottom, rvpiNoWrap,
  rvpiReadOnly, rvpiStyleProtect, rvpiDoNotWantReturns, rvpiKeepLinesTogether, rvpiKeepWithNext,
  rvpiWidowOrphanControl, rvpiTabs, rvpiBiDiMode, rvpiOutlineLevel, rvpiCustom, rvpiCustom2, rvpiCustom3,
  rvpiCustom4, rvpiCustom5
};
using TRVParaInfoProperties = uint64_t;
constexpr TRVParaInfoProperties RVAllParaInfoProperties = (uint64_t{1} << 44) - 1;
constexpr TRVParaInfoProperties ParaProp(TRVParaInfoProperty p) { return uint64_t{1} << p; }

// Process-wide settings.
extern int CustomPixelsPerInch;
constexpr int FormatCanvasFactor = 100;
constexpr int FormatCanvasResolution = 96 * FormatCanvasFactor;
extern bool CompareStyleNames;
extern bool ResetStandardOnMerge;
extern bool NeverMergeNumberedLists;
// Special characters drawn when they are shown: bit 0 spaces, bit 1
// non-breaking spaces, bit 2 tabs.
extern uint32_t VisibleSpecialCharacters;
constexpr uint32_t rvscSpace = 1, rvscNBSP = 2, rvscTab = 4;

int ScaleToFormatCanvas(int Value, bool Flag);
int ScaleFromFormatCanvas(int Value, bool Flag);

// --- base of every style ---
class TCustomRVInfo {
 public:
  virtual ~TCustomRVInfo() = default;
  int BaseStyleNo = -1;
  std::u16string StyleName;
  bool Standard = true;
  TRVStyle* Owner = nullptr;  // the style sheet of the collection, or nullptr

  virtual TRVStyle* GetRVStyle() const { return Owner; }
  std::u16string GetDisplayName() const { return StyleName; }
  virtual void Reset() { BaseStyleNo = -1; }
  // Writers of the common fields; the property holders of style templates
  // refuse them.
  virtual void SetBaseStyleNo(int Value) { BaseStyleNo = Value; }
  virtual void SetStyleName(const std::u16string& Value) { StyleName = Value; }
  virtual void SetStandard(bool Value) { Standard = Value; }
};

class TCustomFontOrParaRVInfo : public TCustomRVInfo {
 public:
  int StyleTemplateId = -1;
  virtual void SetStyleTemplateId(int Value) { StyleTemplateId = Value; }
};

// --- text styles ---
class TFontInfo : public TCustomFontOrParaRVInfo {
 public:
  TFontInfo() { StyleName = u"Font Style"; }
  TRVBiDiMode BiDiMode = rvbdUnspecified;
  int16_t JumpCursor = 101;
  std::u16string FontName = u"Arial";
  int32_t SizeDouble = 20;
  TColor Color = clWindowText;
  TColor BackColor = clNone;
  TColor HoverColor = clNone;
  TColor HoverBackColor = clNone;
  TColor UnderlineColor = clNone;
  TColor HoverUnderlineColor = clNone;
  TRVUnderlineType UnderlineType = rvutNormal;
  bool HoverUnderline = false;  // rvheUnderline in HoverEffects
  graphics::FontStyles Style;
  bool Overline = false;  // rvfsOverline in StyleEx
  bool AllCaps = false;   // rvfsAllCaps in StyleEx
  int32_t VShift = 0;
  uint8_t Charset = 1;
  uint16_t Protection = 0;
  uint8_t Options = 0;  // bits: HTML, RTF, DocX, DocXInRun, Hidden
  int32_t CharScale = 100;
  int32_t CharSpacing = 0;
  TRVSubSuperScriptType SubSuperScriptType = rvsssNormal;
  int ParaStyleTemplateId = -1;
  bool Unicode = true;
  bool Jump = false;
  int NextStyleNo = -1;
  TRVFontInfoProperties ModifiedProperties = 0;

  int32_t Size() const { return SizeDouble / 2; }
  void SetSize(int32_t v) { SizeDouble = static_cast<int32_t>(std::clamp<int64_t>(int64_t{v} * 2, INT32_MIN, INT32_MAX)); }
  void Assign(const TFontInfo& Source);
  // From a font: its name, point size, colour, style and charset.
  void Assign(const graphics::Font& Source);
  void AssignTo(graphics::Font& Dest) const;
  void Reset() override;
  // Every property of the table except the template of the paragraph.
  void ResetMainProperties();
  void ResetHoverProperties();
  // Copies the named properties (the unicode flag, jump, next style and base
  // style are never copied here).
  void AssignSelectedProperties(const TFontInfo& Source, TRVFontInfoProperties Props);
  // The properties of PossibleProps that differ from Source, or (2) from the
  // defaults.
  TRVFontInfoProperties CalculateModifiedProperties(const TFontInfo& Source,
                                                    TRVFontInfoProperties PossibleProps) const;
  TRVFontInfoProperties CalculateModifiedProperties2(TRVFontInfoProperties PossibleProps) const;
  void IncludeModifiedProperties(const TFontInfo& Source, TRVFontInfoProperties PossibleProps) {
    ModifiedProperties |= CalculateModifiedProperties(Source, PossibleProps);
  }
  void IncludeModifiedProperties2(TRVFontInfoProperties PossibleProps) {
    ModifiedProperties |= CalculateModifiedProperties2(PossibleProps);
  }
  void ConvertToDifferentUnits(TRVStyleUnits NewUnits);
  bool IsEqual(const TFontInfo& Value, TRVFontInfoProperties IgnoreList) const;
  bool IsSymbolCharset() const;
  // The font record for the canvas; the resolution as Apply picks it.
  void AssignToLogFont(gdi::LogFont& LogFont, gdi::Canvas& Canvas, bool CanUseCustomPPI, bool CanUseFontQuality,
                       bool ExcludeUnderline, bool ToFormatCanvas, const TRVStyle& RVStyle) const;
  void Apply(gdi::Canvas& Canvas, TRVBiDiMode DefBiDiMode, bool CanUseCustomPPI, bool CanUseFontQuality,
             const int* ScriptHeight, bool IgnoreSubSuperScript, bool ToFormatCanvas, bool UseVerticalFont,
             TRVStyle& RVStyle) const;
  void ApplyBiDiMode(gdi::Canvas& Canvas, TRVBiDiMode DefBiDiMode, bool ToFormatCanvas,
                     TRVGraphicInterface& GraphicInterface, const TRVStyle& RVStyle) const;
  void ApplyColor(gdi::Canvas& Canvas, const TRVStyle& RVStyle, TRVTextDrawStates DrawState, bool Printing,
                  TRVColorMode ColorMode) const {
    ApplyTextColor(Canvas, RVStyle, DrawState, Printing, ColorMode);
    ApplyBackColor(Canvas, RVStyle, DrawState, Printing, ColorMode);
  }
  void ApplyTextColor(gdi::Canvas& Canvas, const TRVStyle& RVStyle, TRVTextDrawStates DrawState, bool Printing,
                      TRVColorMode ColorMode) const;
  void ApplyBackColor(gdi::Canvas& Canvas, const TRVStyle& RVStyle, TRVTextDrawStates DrawState, bool Printing,
                      TRVColorMode ColorMode) const;
  // Draws a run of text whose font and colours are on the canvas, with its
  // underline, overline and hidden-text mark drawn as lines.
  void Draw(const std::u16string& s, gdi::Canvas& Canvas, int SpaceAtLeft, int Left, int Top, int Width,
            int Height, int TextWidth, int SpaceCount, const TRVStyle& RVStyle, TRVTextDrawStates DrawState,
            bool Printing, bool ForMetafile, TRVBiDiMode DefBiDiMode, gdi::Canvas* RefCanvas,
            TRVGraphicInterface& GraphicInterface, int LeftNoExpIndex, int RightNoExpIndex) const;
  // Dots for spaces and degree signs for non-breaking spaces, centred in
  // their character cells.
  void DrawSpecialCharacters(const std::u16string& s, gdi::Canvas& Canvas, int Left, int Top, int Width,
                             int TextWidth, int SpaceCount, const TRVStyle& RVStyle, TRVTextDrawStates DrawState,
                             bool BiDi, TRVGraphicInterface& GraphicInterface, int LeftNoExpIndex,
                             int RightNoExpIndex) const;
  void DrawUnderline(gdi::Canvas& Canvas, int Left, int Top, int Width, int Height, bool FromRefCanvas,
                     TRVTextDrawStates DrawState, TRVGraphicInterface& GraphicInterface) const;
  // True when Apply takes the plain canvas-font path.
  bool UsesSimplePath(bool CanUseFontQuality, const TRVStyle& RVStyle) const;
};

class TFontInfos {
 public:
  explicit TFontInfos(TRVStyle* Owner) : owner_(Owner) {}
  int PixelsPerInch = 0;
  int Count() const { return static_cast<int>(items_.size()); }
  TFontInfo& operator[](int i) { return *items_[i]; }
  const TFontInfo& operator[](int i) const { return *items_[i]; }
  TFontInfo& Add();
  TFontInfo& AddFont(const std::u16string& Name, int Size, TColor Color, TColor BackColor,
                     graphics::FontStyles Style);
  TFontInfo& AddFontEx(const std::u16string& Name, int Size, TColor Color, TColor BackColor,
                       graphics::FontStyles Style, uint8_t Charset);
  void Delete(int Index);
  void Clear() { items_.clear(); }
  void Assign(const TFontInfos& Source);
  TFontInfo& ItemOrInvalid(int Index);
  TFontInfo& InvalidItem();
  void SetInvalidItem(const TFontInfo& Value) { InvalidItem().Assign(Value); }
  // The style names in order.
  void AssignTo(std::vector<std::u16string>& Names) const;
  int FindSuchStyle(int BaseStyle, const TFontInfo& Style, TRVFontInfoProperties Mask) const;
  int FindSuchStyleEx(int BaseStyle, const TFontInfo& Style, TRVFontInfoProperties Mask);
  // Searches for a style that differs from BaseStyle only in the named
  // properties: BaseStyle when it already has the wanted values, else the
  // first other such style, else -1.
  int FindStyleWithFont(int BaseStyle, const graphics::Font& Font) const;
  int FindStyleWithFontSize(int BaseStyle, int Size) const;
  int FindStyleWithColor(int BaseStyle, TColor Color, TColor BackColor) const;
  int FindStyleWithFontName(int BaseStyle, const std::u16string& FontName) const;
  int FindStyleWithCharset(int BaseStyle, uint8_t Charset) const;
  int FindStyleWithFontStyle(int BaseStyle, graphics::FontStyles Value, graphics::FontStyles Mask) const;

 private:
  TRVStyle* owner_;
  std::vector<std::unique_ptr<TFontInfo>> items_;
  std::unique_ptr<TFontInfo> invalid_;
};

// --- rectangles, borders, backgrounds, tabs ---
struct TRVRect {
  int32_t Top = 0, Left = 0, Right = 0, Bottom = 0;
  void SetAll(int32_t v) { Top = Left = Right = Bottom = v; }
  bool IsEqual(const TRVRect& v) const {
    return Top == v.Top && Left == v.Left && Right == v.Right && Bottom == v.Bottom;
  }
  bool IsAllEqual(int32_t v) const { return Top == v && Left == v && Right == v && Bottom == v; }
  bool IsEqualEx(const TRVRect& v, bool IgnoreLeft, bool IgnoreTop, bool IgnoreRight, bool IgnoreBottom) const {
    return (IgnoreLeft || Left == v.Left) && (IgnoreTop || Top == v.Top) && (IgnoreRight || Right == v.Right) &&
           (IgnoreBottom || Bottom == v.Bottom);
  }
  void AssignValidProperties(const TRVRect& Source, bool ValL, bool ValT, bool ValR, bool ValB) {
    if (ValL) Left = Source.Left;
    if (ValT) Top = Source.Top;
    if (ValR) Right = Source.Right;
    if (ValB) Bottom = Source.Bottom;
  }
  void AssignToRect(gdi::Rect& Rect) const { Rect = {Left, Top, Right, Bottom}; }
  // Raises each side of Rect to this rectangle's value where that is greater.
  void AssignToRectIfGreater(gdi::Rect& Rect) const {
    Rect.left = std::max<int32_t>(Rect.left, Left);
    Rect.top = std::max<int32_t>(Rect.top, Top);
    Rect.right = std::max<int32_t>(Rect.right, Right);
    Rect.bottom = std::max<int32_t>(Rect.bottom, Bottom);
  }
  void InflateRect(gdi::Rect& Rect, const TRVStyle& RVStyle, bool AllowNegativeValues) const;
  void InflateRectSaD(gdi::Rect& Rect, const TRVStyle& RVStyle, const TRVScreenAndDevice& sad,
                      bool AllowNegativeValues) const;
  void ConvertToDifferentUnits(const TRVStyle& RVStyle, TRVStyleUnits NewUnits);
};

struct TRVBooleanRect {
  bool Top = true, Left = true, Right = true, Bottom = true;
  TRVBooleanRect() = default;
  explicit TRVBooleanRect(bool DefValue) { SetAll(DefValue); }
  void SetAll(bool v) { Top = Left = Right = Bottom = v; }
  void SetValues(bool ALeft, bool ATop, bool ARight, bool ABottom) {
    Left = ALeft;
    Top = ATop;
    Right = ARight;
    Bottom = ABottom;
  }
  void GetValues(bool& ALeft, bool& ATop, bool& ARight, bool& ABottom) const {
    ALeft = Left;
    ATop = Top;
    ARight = Right;
    ABottom = Bottom;
  }
  bool IsEqual(const TRVBooleanRect& v) const {
    return Top == v.Top && Left == v.Left && Right == v.Right && Bottom == v.Bottom;
  }
  bool IsEqual2(bool ALeft, bool ATop, bool ARight, bool ABottom) const {
    return Left == ALeft && Top == ATop && Right == ARight && Bottom == ABottom;
  }
  bool IsAllEqual(bool v) const { return IsEqual2(v, v, v, v); }
  bool IsEqualEx(const TRVBooleanRect& v, bool IgnoreLeft, bool IgnoreTop, bool IgnoreRight,
                 bool IgnoreBottom) const {
    return (IgnoreLeft || Left == v.Left) && (IgnoreTop || Top == v.Top) && (IgnoreRight || Right == v.Right) &&
           (IgnoreBottom || Bottom == v.Bottom);
  }
  void AssignValidProperties(const TRVBooleanRect& Source, bool ValL, bool ValT, bool ValR, bool ValB) {
    if (ValL) Left = Source.Left;
    if (ValT) Top = Source.Top;
    if (ValR) Right = Source.Right;
    if (ValB) Bottom = Source.Bottom;
  }
};

enum TRVBorderStyle { rvbNone, rvbSingle, rvbDouble, rvbTriple, rvbThickInside, rvbThickOutside };

class TRVBorder {
 public:
  TColor Color = clWindowText;
  TRVBorderStyle Style = rvbNone;
  int32_t Width = 1;
  int32_t InternalWidth = 1;
  TRVBooleanRect VisibleBorders;
  TRVRect BorderOffsets;

  void Reset() { *this = TRVBorder(); }
  int GetTotalWidth() const;
  void Draw(gdi::Rect Rect, gdi::Canvas& Canvas, const TRVStyle& RVStyle, TRVGraphicInterface& GraphicInterface) const;
  void DrawSaD(gdi::Rect Rect, gdi::Canvas& Canvas, const TRVStyle& RVStyle, const TRVScreenAndDevice& sad,
               TRVColorMode ColorMode, TRVGraphicInterface& GraphicInterface) const;
  bool IsEqual(const TRVBorder& v) const;
  bool IsEqual_Para(const TRVBorder& v, TRVParaInfoProperties IgnoreList) const;
  // Copies the border properties named in ValidProperties (paragraph bits 17..28).
  void AssignValidProperties(const TRVBorder& Source, TRVParaInfoProperties ValidProperties);
  void ConvertToDifferentUnits(const TRVStyle& RVStyle, TRVStyleUnits NewUnits);

 private:
  void DoDraw(gdi::Rect R, gdi::Canvas& Canvas, int Wx, int Wy, int Ix, int Iy,
              TRVGraphicInterface& GraphicInterface) const;
};

class TRVBackgroundRect {
 public:
  TRVRect BorderOffsets;
  TColor Color = clNone;
  int32_t Opacity = 100000;

  void Reset() { *this = TRVBackgroundRect(); }
  void PrepareDraw(gdi::Rect& Rect, const TRVStyle& RVStyle) const { BorderOffsets.InflateRect(Rect, RVStyle, true); }
  void PrepareDrawSaD(gdi::Rect& Rect, const TRVStyle& RVStyle, const TRVScreenAndDevice& sad) const {
    BorderOffsets.InflateRectSaD(Rect, RVStyle, sad, true);
  }
  void Draw(gdi::Rect Rect, gdi::Canvas& Canvas, bool Printing, TRVColorMode ColorMode,
            TRVGraphicInterface& GraphicInterface, bool UseOpacity) const;
  // The alpha a fill uses for this opacity.
  int Alpha(bool UseOpacity) const;
  bool IsSemitransparent() const { return Color != clNone && Opacity >= 1 && Opacity <= 99999; }
  bool IsEqual(const TRVBackgroundRect& v) const {
    return Color == v.Color && Opacity == v.Opacity && BorderOffsets.IsEqual(v.BorderOffsets);
  }
  bool IsEqual_Para(const TRVBackgroundRect& v, TRVParaInfoProperties IgnoreList) const;
  // Copies the background properties named in ValidProperties (paragraph bits 11..16).
  void AssignValidProperties(const TRVBackgroundRect& Source, TRVParaInfoProperties ValidProperties);
};

enum TRVTabAlign { rvtaLeft, rvtaRight, rvtaCenter };

struct TRVTabInfo {
  int32_t Position = 0;
  std::u16string Leader;
  TRVTabAlign Align = rvtaLeft;
  bool IsEqual(const TRVTabInfo& v) const { return Position == v.Position && Align == v.Align && Leader == v.Leader; }
  std::u16string GetDisplayName() const;
};

// Tabs kept in order of position.
class TRVTabInfos {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  const TRVTabInfo& operator[](int i) const { return items_[i]; }
  // Adds a tab and keeps the order; returns its index.
  int Add(int32_t Position, TRVTabAlign Align = rvtaLeft, std::u16string Leader = {});
  void SetPosition(int Index, int32_t Position);
  void Clear() { items_.clear(); }
  void SortTabs();
  int Find(int32_t Position) const;
  bool IsEqual(const TRVTabInfos& v) const;
  void Intersect(const TRVTabInfos& v);
  void AddFrom(const TRVTabInfos& Source);
  void DeleteList(const std::vector<int32_t>& Positions);
  void ConvertToDifferentUnits(const TRVStyle& RVStyle, TRVStyleUnits NewUnits);

 private:
  std::vector<TRVTabInfo> items_;
};

// --- paragraph styles ---
enum TRVAlignment : uint8_t { rvaLeft, rvaRight, rvaCenter, rvaJustify, rvaDistribute };
enum TRVLastLineAlignment : uint8_t { rvllaDefault, rvllaLeft, rvllaRight, rvllaCenter, rvllaJustify };
enum TRVLineSpacingType : uint8_t { rvlsPercent, rvlsSpaceBetween, rvlsLineHeightAtLeast, rvlsLineHeightExact };
enum TRVParaOption : uint8_t {
  rvpaoNoWrap, rvpaoReadOnly, rvpaoStyleProtect, rvpaoDoNotWantReturns, rvpaoKeepLinesTogether,
  rvpaoKeepWithNext, rvpaoWidowOrphanControl
};

class TParaInfo : public TCustomFontOrParaRVInfo {
 public:
  TParaInfo() { StyleName = u"Paragraph Style"; }
  int32_t FirstIndent = 0;
  int32_t LeftIndent = 0;
  int32_t RightIndent = 0;
  int32_t LineSpacing = 100;
  TRVLineSpacingType LineSpacingType = rvlsPercent;
  TRVAlignment Alignment = rvaLeft;
  TRVLastLineAlignment LastLineAlignment = rvllaDefault;
  TRVBorder Border;
  TRVBackgroundRect Background;
  uint8_t Options = 0;  // bits of TRVParaOption
  TRVBiDiMode BiDiMode = rvbdUnspecified;
  int32_t OutlineLevel = 0;
  TRVTabInfos Tabs;
  int NextParaNo = -1;
  int DefStyleNo = -1;
  TRVParaInfoProperties ModifiedProperties = 0;

  int32_t SpaceBefore() const { return spaceBefore_; }
  int32_t SpaceAfter() const { return spaceAfter_; }
  // Negative spacing is stored as 0.
  void SetSpaceBefore(int32_t v) { spaceBefore_ = v < 0 ? 0 : v; }
  void SetSpaceAfter(int32_t v) { spaceAfter_ = v < 0 ? 0 : v; }
  void Assign(const TParaInfo& Source);
  void Reset() override;
  void ResetMainProperties();
  void ResetBorderAndBackProperties() {
    Border.Reset();
    Background.Reset();
  }
  // Copies the named properties; line spacing and its type travel together,
  // the next paragraph style and the default text style never.
  void AssignSelectedProperties(const TParaInfo& Source, TRVParaInfoProperties Props);
  TRVParaInfoProperties CalculateModifiedProperties(const TParaInfo& Source,
                                                    TRVParaInfoProperties PossibleProps) const;
  TRVParaInfoProperties CalculateModifiedProperties2(TRVParaInfoProperties PossibleProps) const;
  void IncludeModifiedProperties(const TParaInfo& Source, TRVParaInfoProperties PossibleProps) {
    ModifiedProperties |= CalculateModifiedProperties(Source, PossibleProps);
  }
  void IncludeModifiedProperties2(TRVParaInfoProperties PossibleProps) {
    ModifiedProperties |= CalculateModifiedProperties2(PossibleProps);
  }
  bool IsEqual(const TParaInfo& Value, TRVParaInfoProperties IgnoreList) const;
  bool IsHeading(int MaxLevel) const { return OutlineLevel >= 1 && OutlineLevel <= MaxLevel; }
  void ConvertToDifferentUnits(TRVStyleUnits NewUnits);

 private:
  int32_t spaceBefore_ = 0;
  int32_t spaceAfter_ = 0;
};

class TParaInfos {
 public:
  explicit TParaInfos(TRVStyle* Owner) : owner_(Owner) {}
  int Count() const { return static_cast<int>(items_.size()); }
  TParaInfo& operator[](int i) { return *items_[i]; }
  const TParaInfo& operator[](int i) const { return *items_[i]; }
  TParaInfo& Add();
  // An index out of range deletes nothing.
  void Delete(int Index) {
    if (Index >= 0 && Index < Count()) items_.erase(items_.begin() + Index);
  }
  void Clear() { items_.clear(); }
  void Assign(const TParaInfos& Source);
  TParaInfo& ItemOrInvalid(int Index);
  TParaInfo& InvalidItem();
  void AssignTo(std::vector<std::u16string>& Names) const;
  int FindSuchStyle(int BaseStyle, const TParaInfo& Style, TRVParaInfoProperties Mask) const;
  int FindSuchStyleEx(int BaseStyle, const TParaInfo& Style, TRVParaInfoProperties Mask);
  int FindStyleWithAlignment(int BaseStyle, TRVAlignment Alignment) const;

 private:
  TRVStyle* owner_;
  std::vector<std::unique_ptr<TParaInfo>> items_;
  std::unique_ptr<TParaInfo> invalid_;
};

// --- the style sheet ---
class TRVStyle {
 public:
  TRVStyle();
  ~TRVStyle();
  TRVStyle(const TRVStyle&) = delete;
  TRVStyle& operator=(const TRVStyle&) = delete;

  TFontInfos& TextStyles() { return textStyles_; }
  const TFontInfos& TextStyles() const { return textStyles_; }
  TParaInfos& ParaStyles() { return paraStyles_; }
  const TParaInfos& ParaStyles() const { return paraStyles_; }
  TRVListInfos& ListStyles() { return *listStyles_; }
  // Setting a collection copies it in; the own collection is left as it is.
  void SetTextStyles(const TFontInfos& Value) { textStyles_.Assign(Value); }
  void SetParaStyles(const TParaInfos& Value) { paraStyles_.Assign(Value); }
  void SetListStyles(const TRVListInfos& Value);
  // The main sheet's templates while one is set, else the own ones.
  TRVStyleTemplateCollection& StyleTemplates();
  // Raises EDuvoZareError while a main sheet is set; nothing changes then.
  void SetStyleTemplates(const TRVStyleTemplateCollection& Value);
  // The sheet whose templates this one uses; a sheet given itself keeps none.
  TRVStyle* MainRVStyle() const { return mainRVStyle_; }
  void SetMainRVStyle(TRVStyle* Value) { mainRVStyle_ = Value == this ? nullptr : Value; }
  bool SaveStyleTemplatesForNonMain = false;
  bool IgnoreStyleTemplates = false;

  int SpacesInTab = 0;
  int32_t DefTabWidth = 48;
  int16_t JumpCursor = 101;
  int16_t LineSelectCursor = 106;
  bool FullRedraw = false;
  bool UseSound = true;
  TColor Color = clWindow;
  TColor HoverColor = clNone;
  TColor CurrentItemColor = clNone;
  TColor SelColor = clHighlight;
  TColor SelTextColor = clHighlightText;
  TColor InactiveSelColor = clHighlight;
  TColor InactiveSelTextColor = clHighlightText;
  TColor CheckpointColor = clGreen;
  TColor CheckpointEvColor = clLime;
  TColor PageBreakColor = clBtnShadow;
  TColor SoftPageBreakColor = clBtnFace;
  TColor LiveSpellingColor = clRed;
  TColor FloatingLineColor = 0xBDA28A;
  TColor SpecialCharactersColor = clNone;
  TColor GridColor = clBtnFace;
  TColor GridReadOnlyColor = clBtnFace;
  graphics::PenStyle GridStyle = graphics::psDot;
  graphics::PenStyle GridReadOnlyStyle = graphics::psClear;
  TRVSelectionMode SelectionMode = rvsmWord;
  TRVSelectionStyle SelectionStyle = rvssItems;
  TRVTextBackgroundKind TextBackgroundKind = rvtbkItems;
  TColor FieldHighlightColor = clBtnFace;
  TRVFieldHighlightType FieldHighlightType = rvfhCurrent;
  TColor DisabledFontColor = clNone;
  TRVSeqType FootnoteNumbering = rvseqDecimal;
  TRVSeqType EndnoteNumbering = rvseqLowerRoman;
  TRVSeqType SidenoteNumbering = rvseqLowerAlpha;
  bool FootnotePageReset = true;
  TRVLineWrapMode LineWrapMode = rvWrapNormal;
  int DefUnicodeStyle = -1;
  uint32_t DefCodePage = 0;
  graphics::FontQuality FontQuality = graphics::FontQuality::fqDefault;
  TRVSelectionHandleKind SelectionHandleKind = rvshkWedge;
  bool DefaultUnicodeStyles = true;

  TRVStyleUnits Units() const { return units_; }
  // Changes the unit of every stored length.
  void ConvertToDifferentUnits(TRVStyleUnits NewUnits);
  void ConvertToTwips() { ConvertToDifferentUnits(rvstuTwips); }
  void ConvertToPixels() { ConvertToDifferentUnits(rvstuPixels); }
  TRVTextEngine TextEngine() const { return textEngine_; }
  void SetTextEngine(TRVTextEngine Value);
  TRVGraphicInterface& GraphicInterface() { return *graphicInterface_; }
  void CreateGraphicInterface();

  // A 32 x 32 picture shown for pictures that cannot be drawn.
  const graphics::Bitmap& InvalidPicture();
  // nullptr frees the picture (it is made again on next read); another is copied in.
  void SetInvalidPicture(const graphics::Bitmap* Value);

  void ResetTextStyles();
  void ResetParaStyles();
  // Appends a default text style; returns its index.
  int AddTextStyle();
  // An index out of range deletes nothing.
  void DeleteTextStyle(int Index) { textStyles_.Delete(Index); }
  // Brings the modified-property lists of the styles up to date with their
  // templates (a style without one compares with the defaults).
  void UpdateModifiedProperties();
  int FindTextStyle(const TFontInfo& TextStyle);
  int FindParaStyle(const TParaInfo& ParaStyle);

  // Unit conversions.
  static int PixelsPerInch();
  int GetAsPixels(int Value) const;
  int GetAsDevicePixelsX(int Value, const TRVScreenAndDevice* PSaD) const;
  int GetAsDevicePixelsY(int Value, const TRVScreenAndDevice* PSaD) const;
  int GetAsTwips(int Value) const;
  int64_t GetAsEMU(int Value) const { return int64_t{GetAsTwips(Value)} * 635; }
  double GetAsPoints(int Value) const;
  int GetAsDifferentUnits(int Value, TRVStyleUnits Units) const;
  int DifferentUnitsToUnits(int Value, TRVStyleUnits Units) const;
  int TwipsToUnits(int Value) const;
  int PixelsToUnits(int Value) const;
  static int PixelsToTwips(int Value);
  static int TwipsToPixels(int Value);
  // Twins that take the units instead of reading Units().
  static int GetAsPixelsEx(int Value, TRVStyleUnits Units);
  static int GetAsTwipsEx(int Value, TRVStyleUnits Units);
  static int TwipsToUnitsEx(int Value, TRVStyleUnits Units);
  static int PixelsToUnitsEx(int Value, TRVStyleUnits Units);
  static double GetAsRVUnitsEx(int Value, TRVStyleUnits Units, TRVUnits RVUnits);
  static int RVUnitsToUnitsEx(double Value, TRVStyleUnits Units, TRVUnits RVUnits);
  double GetAsRVUnits(int Value, TRVUnits RVUnits) const { return GetAsRVUnitsEx(Value, units_, RVUnits); }
  int RVUnitsToUnits(double Value, TRVUnits RVUnits) const { return RVUnitsToUnitsEx(Value, units_, RVUnits); }
  static int RVUnitsToPixels(double Value, TRVUnits RVUnits);
  static double PixelsToRVUnits(int Value, TRVUnits RVUnits);

  // Drawing hooks.
  void ApplyStyle(gdi::Canvas& Canvas, int StyleNo, TRVBiDiMode DefBiDiMode, bool CanUseCustomPPI,
                  bool CanUseFontQuality, const int* ScriptHeight, bool IgnoreSubSuperScript, bool ToFormatCanvas,
                  bool UseVerticalFont);
  void ApplyStyleColor(gdi::Canvas& Canvas, int StyleNo, TRVTextDrawStates DrawState, bool Printing,
                       TRVColorMode ColorMode);
  void ApplyStyleTextColor(gdi::Canvas& Canvas, int StyleNo, TRVTextDrawStates DrawState, bool Printing,
                           TRVColorMode ColorMode);
  void ApplyStyleBackColor(gdi::Canvas& Canvas, int StyleNo, TRVTextDrawStates DrawState, bool Printing,
                           TRVColorMode ColorMode);
  void DrawStyleText(const std::u16string& s, gdi::Canvas& Canvas, int ItemNo, int OffsetInItem, int StyleNo,
                     int SpaceAtLeft, int Left, int Top, int Width, int Height, int TextWidth, int SpaceCount,
                     TRVTextDrawStates DrawState, bool Printing, bool ForMetafile, TRVBiDiMode DefBiDiMode,
                     gdi::Canvas* RefCanvas, int LeftNoExpIndex, int RightNoExpIndex);
  // Draws the run clipped to its characters Index1..Index2 (from 1) in the
  // selected state; the clip is given back afterwards, also on a failure.
  void DrawSelectedStyleText(const std::u16string& s, gdi::Canvas& Canvas, int ItemNo, int OffsetInItem,
                             int StyleNo, int SpaceAtLeft, int Left, int Top, int Width, int Height, int TextWidth,
                             int SpaceCount, TRVTextDrawStates DrawState, bool Printing, bool PreviewCorrection,
                             bool ForMetafile, TRVBiDiMode DefBiDiMode, gdi::Canvas* RefCanvas, int Index1,
                             int Index2, int LeftNoExpIndex, int RightNoExpIndex);
  void DrawTextBack(gdi::Canvas& Canvas, int ItemNo, int StyleNo, int Left, int Top, int Width, int Height,
                    TRVTextDrawStates DrawState, bool Printing, TRVColorMode ColorMode);
  // DataWidth is the width of the document the break crosses.
  void DrawPageBreak(gdi::Canvas& Canvas, int Y, int XShift, TRVPageBreakType PageBreakType, int DataWidth,
                     int ItemNo);
  void DrawCheckpoint(gdi::Canvas& Canvas, int X, int Y, int AreaLeft, int Width, int ItemNo, int XShift,
                      bool RaiseEvent);
  TColor GetHoverColor(int StyleNo);
  bool StyleHoverSensitive(int StyleNo);
  void DrawParaBack(gdi::Canvas& Canvas, int ParaNo, const gdi::Rect& Rect, bool Printing, TRVColorMode ColorMode,
                    bool UseOpacity);

  // The next tab stop after device x X: its position, leader and alignment.
  void GetNextTab(int ParaNo, int X, const TRVScreenAndDevice& sad, int& Position, std::u16string& Leader,
                  TRVTabAlign& Align, TRVBiDiMode DefBiDiMode, int LeftIndent, int RightIndent);

  std::function<void(TRVStyle&, gdi::Canvas&, int StyleNo, bool& DoDefault)> OnApplyStyle;
  std::function<void(TRVStyle&, gdi::Canvas&, int StyleNo)> OnAfterApplyStyle;
  std::function<void(TRVStyle&, gdi::Canvas&, int ParaNo, const gdi::Rect&, bool& DoDefault)> OnDrawParaBack;
  std::function<void(TRVStyle&, gdi::Canvas&, int StyleNo, TRVTextDrawStates, bool ApplyToBack, bool ApplyToText,
                     bool& DoDefault)>
      OnApplyStyleColor;
  std::function<void(TRVStyle&, const std::u16string&, gdi::Canvas&, int StyleNo, int Left, int Top, int Width,
                     int Height, TRVTextDrawStates, bool& DoDefault)>
      OnDrawStyleText;
  std::function<void(TRVStyle&, int StyleNo, bool& Sensitive)> OnStyleHoverSensitive;
  std::function<void(TRVStyle&, gdi::Canvas&, int StyleNo, int Left, int Top, int Width, int Height,
                     TRVTextDrawStates, bool& DoDefault)>
      OnDrawTextBack;
  std::function<void(TRVStyle&, gdi::Canvas&, int X, int Y, int ItemNo, int XShift, bool RaiseEvent,
                     bool& DoDefault)>
      OnDrawCheckpoint;
  std::function<void(TRVStyle&, gdi::Canvas&, int Y, int XShift, TRVPageBreakType, bool& DoDefault)>
      OnDrawPageBreak;

  // Filled by a drawing hook just before it raises its event.
  int ItemNo = -1;
  int OffsetInItem = 0;

 private:
  TRVStyleUnits units_ = rvstuPixels;
  TRVTextEngine textEngine_ = rvteUniscribe;
  std::unique_ptr<TRVGraphicInterface> graphicInterface_;
  TFontInfos textStyles_{this};
  TParaInfos paraStyles_{this};
  std::unique_ptr<TRVListInfos> listStyles_;
  std::unique_ptr<TRVStyleTemplateCollection> styleTemplates_;
  TRVStyle* mainRVStyle_ = nullptr;
  std::unique_ptr<graphics::Bitmap> invalidPicture_;
};

// The sheet the preview and the RTF road each start from: six Arial 10
// Unicode text styles and two paragraph styles. Each thread that converts or
// shows documents takes its own; a sheet is never shared across threads.
std::unique_ptr<TRVStyle> MakeSharedStyleSheet();

}  // namespace richtext
