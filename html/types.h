#pragma once
// Marker values, property indices and the small enumerations shared by the
// HTML renderer's style, layout and painting code.
#include <array>
#include <cstdint>
#include <string>
#include <variant>

#include "platform/graphics/color.h"

namespace html {

using graphics::Color;

constexpr int32_t NoValue = -12345678;
constexpr int32_t AutoValue = -12348765;
constexpr int32_t AutoParagraphValue = -12348766;
constexpr Color clNone = 0x1FFFFFFF;
// Windows system colours: 0xFF000000 + index.
constexpr Color SysColor(int index) { return static_cast<Color>(0xFF000000u + static_cast<uint32_t>(index)); }
constexpr Color clBtnFace = SysColor(15);
constexpr Color clBtnText = SysColor(18);
constexpr Color clBtnHighlight = SysColor(20);
constexpr Color clBtnShadow = SysColor(16);
constexpr Color clWindow = SysColor(5);

// The reference screen has 32 bits per pixel: no palette, so colours carry
// no palette-relative flag.
constexpr int ScreenColorBits = 24;
constexpr Color PaletteRelativeFlag = 0;

enum PropIndices : uint8_t {
  FontFamily, FontSize, FontStyle, FontWeight, TextAlign, TextDecoration, LetterSpacing, BorderStyle, Color_,
  BackgroundColor, BorderColor, MarginTop, MarginRight, MarginBottom, MarginLeft, PaddingTop, PaddingRight,
  PaddingBottom, PaddingLeft, BorderTopWidth, BorderRightWidth, BorderBottomWidth, BorderLeftWidth, BorderTopColor,
  BorderRightColor, BorderBottomColor, BorderLeftColor, BorderTopStyle, BorderRightStyle, BorderBottomStyle,
  BorderLeftStyle, Width, Height, TopPos, BottomPos, RightPos, LeftPos, Visibility, LineHeight, BackgroundImage,
  BackgroundPosition, BackgroundRepeat, BackgroundAttachment, VerticalAlign, Position, ZIndex, ListStyleType,
  ListStyleImage, Float, Clear, TextIndent, PageBreakBefore, PageBreakAfter, PageBreakInside, TextTransform,
  WordWrap, FontVariant, BorderCollapse, OverFlow, Display, PropCount
};

enum AlignmentType : uint8_t { ANone, ATop, AMiddle, ABaseline, ABottom, ALeft, ARight, AJustify, ASub, ASuper };
enum BorderStyleType : uint8_t {
  bssNone, bssSolid, bssInset, bssOutset, bssGroove, bssRidge, bssDashed, bssDotted, bssDouble
};
enum ClearAttrType : uint8_t { clrNone, clLeft, clRight, clAll };
enum PositionType : uint8_t { posStatic, posAbsolute, posRelative };
enum VisibilityType : uint8_t { viInherit, viHidden, viVisible };
enum TextTransformType : uint8_t { txNone, txUpper, txLower, txCaps };
enum JustifyType : uint8_t { NoJustify, Left, Centered, Right, FullJustify };
enum ListBulletType : uint8_t {
  lbBlank, lbCircle, lbDecimal, lbDisc, lbLowerAlpha, lbLowerRoman, lbNone, lbSquare, lbUpperAlpha, lbUpperRoman
};

// One style slot: unassigned, a text, an integer or a number of points.
using PropValue = std::variant<std::monostate, std::u16string, int32_t, double>;

// Box values indexed BackgroundColor..LeftPos (the lower slots are unused).
using TMarginArray = std::array<int32_t, LeftPos + 1>;
using TVMarginArray = std::array<PropValue, LeftPos + 1>;

}  // namespace html
