#include "platform/gdi/screen.h"

#include <cstring>

#include "platform/gdi/dc.h"
#include "platform/graphics/font.h"

namespace gdi {

namespace {

int ReadScreenDpi() {
  HDC dc = GetDC();
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
  if (dc) ReleaseDC(dc);
  return dpi > 0 ? dpi : 96;
}

// The font of this thread's last measurement, kept for the next one:
// texts are measured run after run in the same few fonts, and making a font
// means resolving and loading its face.
struct MeasuringFont {
  LogFont lf{};
  HFONT font = nullptr;
  ~MeasuringFont() {
    if (font) DeleteObject(font);
  }
};

HFONT MeasuringFontFor(const graphics::Font& font) {
  thread_local MeasuringFont last;
  const LogFont lf = LogFontFromFont(font);
  if (last.font && std::memcmp(&lf, &last.lf, sizeof lf) == 0) return last.font;
  if (last.font) DeleteObject(last.font);
  last.font = CreateFontIndirect(lf);
  last.lf = lf;
  return last.font;
}

}  // namespace

int ScreenDpi() {
  static const int dpi = ReadScreenDpi();
  return dpi;
}

double PixelsPerPoint() {
  static const double ppp = ScreenDpi() / 72.0;
  return ppp;
}

double PixelsToPoints(double x) { return x / ScreenDpi() * 72; }
double PointsToPixels(double x) { return x * PixelsPerPoint(); }

Size TextExtent(std::u16string_view text, const graphics::Font& font) {
  Size result;
  HDC dc = GetDC();
  if (!dc) return result;
  HFONT hfont = MeasuringFontFor(font);
  HFONT old = hfont ? SelectObject(dc, hfont) : nullptr;
  Size size;
  if (hfont && GetTextExtentPoint32W(dc, text, size)) result = size;
  if (old) SelectObject(dc, old);
  ReleaseDC(dc);
  return result;
}

bool FontMetrics(const graphics::Font& font, TextMetricW& tm) {
  HDC dc = GetDC();
  if (!dc) return false;
  HFONT hfont = MeasuringFontFor(font);
  HFONT old = hfont ? SelectObject(dc, hfont) : nullptr;
  TextMetricW metrics;
  const bool ok = hfont && GetTextMetricsW(dc, metrics);
  if (ok) tm = metrics;
  if (old) SelectObject(dc, old);
  ReleaseDC(dc);
  return ok;
}

}  // namespace gdi
