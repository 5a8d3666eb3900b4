#pragma once
// CSS values as numbers: colours, lengths in pixels, font sizes in points,
// font families, fonts with their metrics and the box-value arrays that the
// layouts consume.
#include <array>
#include <memory>
#include <string>

#include "html/types.h"
#include "platform/graphics/font.h"

namespace html {

// The longest values a document may ask for: lengths beyond them are
// clamped, so that no later sum of box values overflows.
constexpr int32_t kMaxCssPixels = 1'000'000;
constexpr double kMinPointSize = 1.0;
constexpr double kMaxPointSize = 2000.0;

// A font description of one link state.
struct ThtFontInfo {
  std::u16string iName;
  double iSize = 0;
  graphics::FontStyles iStyle;
  Color iColor = 0;
  Color ibgColor = clNone;
  uint8_t iCharSet = graphics::DEFAULT_CHARSET;
  PropValue iCharExtra;
};

struct TFontInfoArray {
  std::array<ThtFontInfo, 4> Ar;
  void Assign(const TFontInfoArray& source) { Ar = source.Ar; }
};

// A font with the metrics the layout reads, in screen pixels.
class TMyFont : public graphics::Font {
 public:
  Color bgColor = clNone;
  int32_t tmHeight = 0, tmDescent = 0, tmExternalLeading = 0, tmAveCharWidth = 0, tmMaxCharWidth = 0;
  uint8_t tmCharset = graphics::DEFAULT_CHARSET;
  int32_t CharExtra = 0;

  void Assign(const TMyFont& source) { *this = source; }
  // Reads the metrics of the font as it is now; false when it cannot be made.
  bool ReadMetrics();
};

bool ColorFromText(std::u16string_view s, bool needPound, Color& color);
int32_t CssLengthToPixels(std::u16string_view s, bool relative, int32_t base, int32_t emSize, int32_t exSize,
                          int32_t defaultValue);
double CssSizeToPoints(std::u16string_view s, double base);
// The first family of the list, mapped from generic names; removed from the list.
std::u16string NextFontFamily(std::u16string& list);
std::u16string FirstInstalledFamily(std::u16string list);

// Default font size in points of the document being styled (set by the
// default style sheet). One per thread: a preview and a worker run may
// style documents at once.
double& DefaultPointSize();

void ResolveBoxValues(const TVMarginArray& vm, int32_t width, int32_t height, TMarginArray& m, int& autoCount,
                      int32_t emSize, int32_t exSize);
void ResolveVerticalMargins(const TVMarginArray& vm, int32_t width, int32_t emSize, int32_t exSize, TMarginArray& m,
                            bool& topAuto, bool& bottomAuto);
void ResolvePaddings(const TVMarginArray& vm, int32_t emSize, int32_t exSize, TMarginArray& m);
void ResolveFloatBoxValues(const TVMarginArray& vm, int32_t width, TMarginArray& m, int32_t emSize, int32_t exSize);

// Slot helpers.
inline const std::u16string* AsText(const PropValue& v) { return std::get_if<std::u16string>(&v); }
inline bool IsInt(const PropValue& v) { return std::holds_alternative<int32_t>(v); }

}  // namespace html
