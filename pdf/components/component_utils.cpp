#include "pdf/components/component_utils.h"

#include "platform/gdi/screen.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/text_search.h"

namespace pdf {

double PointsToPixels(double Value) { return gdi::PointsToPixels(Value); }
double PixelsToPoints(double Value) { return gdi::PixelsToPoints(Value); }

namespace {

double PerInch(TgtMeasurementUnit Unit) {
  switch (Unit) {
    case muPixels: return gdi::ScreenDpi();
    case muPoints: return 72;
    case muInches: return 1;
    case muMM: return 25.4;
    case muTwips: return 1440;
  }
  return 72;
}

}  // namespace

double UnitFactor(TgtMeasurementUnit From, TgtMeasurementUnit To) { return PerInch(To) / PerInch(From); }

std::string LeftText(std::string_view Text, int N) {
  const std::u16string wide = rtl::AnsiToWide(Text);
  if (N <= 0) return {};
  return rtl::WideToAnsi(std::u16string_view(wide).substr(0, static_cast<size_t>(N)));
}

std::string RightText(std::string_view Text, int N) {
  return rtl::WideToAnsi(rtl::RightText(rtl::AnsiToWide(Text), N));
}

int PosFrom(std::u16string_view Sub, std::u16string_view Text, int Start) {
  if (Start < 1) return 0;
  if (Sub.empty()) return static_cast<size_t>(Start) <= Text.size() + 1 ? Start : 0;
  return rtl::PosFrom(Sub, Text, Start);
}

std::u16string ReplaceTextIgnoreCase(std::u16string_view Text, std::u16string_view Pattern,
                                     std::u16string_view Replacement) {
  return rtl::ReplaceAllText(Text, Pattern, Replacement);
}

gdi::Size TextExtent(std::u16string_view Text, const graphics::Font& Font) { return gdi::TextExtent(Text, Font); }

}  // namespace pdf
