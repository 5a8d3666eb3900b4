#include "platform/gdi/screen.h"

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
  HFONT hfont = CreateFontIndirect(LogFontFromFont(font));
  HFONT old = hfont ? SelectObject(dc, hfont) : nullptr;
  Size size;
  if (hfont && GetTextExtentPoint32W(dc, text, size)) result = size;
  if (old) SelectObject(dc, old);
  if (hfont) DeleteObject(hfont);
  ReleaseDC(dc);
  return result;
}

bool FontMetrics(const graphics::Font& font, TextMetricW& tm) {
  HDC dc = GetDC();
  if (!dc) return false;
  HFONT hfont = CreateFontIndirect(LogFontFromFont(font));
  HFONT old = hfont ? SelectObject(dc, hfont) : nullptr;
  TextMetricW metrics;
  const bool ok = hfont && GetTextMetricsW(dc, metrics);
  if (ok) tm = metrics;
  if (old) SelectObject(dc, old);
  if (hfont) DeleteObject(hfont);
  ReleaseDC(dc);
  return ok;
}

}  // namespace gdi
