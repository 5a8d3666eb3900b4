#include "richtext/import/shared_funcs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/screen.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/color.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/unicode.h"
#include "richtext/format/graphic_interface.h"

namespace richtext {

int32_t ScreenPixelsPerInch = 0;
std::function<bool(const std::u16string&)> CustomURLCheck;

namespace {

TColor Rgb(TColor c) { return static_cast<TColor>(graphics::ColorToRGB(static_cast<graphics::Color>(c))); }
uint8_t R(TColor c) { return static_cast<uint8_t>(c); }
uint8_t G(TColor c) { return static_cast<uint8_t>(c >> 8); }
uint8_t B(TColor c) { return static_cast<uint8_t>(c >> 16); }
TColor MakeRgb(int r, int g, int b) { return static_cast<TColor>(graphics::RGB(uint8_t(r), uint8_t(g), uint8_t(b))); }

int RoundHalfEven(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::clamp<double>(static_cast<double>(rtl::Round(std::clamp(v, -9.2e18, 9.2e18))),
                                             INT32_MIN, INT32_MAX));
}

}  // namespace

// --- resolutions and units ---------------------------------------------------------------------

int ScreenToDeviceX(int Value, const TRVScreenAndDevice& sad) { return rtl::MulDiv(Value, sad.ppixDevice, sad.ppixScreen); }
int ScreenToDeviceY(int Value, const TRVScreenAndDevice& sad) { return rtl::MulDiv(Value, sad.ppiyDevice, sad.ppiyScreen); }
int DeviceToScreenX(int Value, const TRVScreenAndDevice& sad) { return rtl::MulDiv(Value, sad.ppixScreen, sad.ppixDevice); }
int DeviceToScreenY(int Value, const TRVScreenAndDevice& sad) { return rtl::MulDiv(Value, sad.ppiyScreen, sad.ppiyDevice); }

void DeviceToScreenRect(gdi::Rect& Rect, const TRVScreenAndDevice& sad) {
  Rect.left = DeviceToScreenX(Rect.left, sad);
  Rect.right = DeviceToScreenX(Rect.right, sad);
  Rect.top = DeviceToScreenY(Rect.top, sad);
  Rect.bottom = DeviceToScreenY(Rect.bottom, sad);
}

void InitScreenAndDevice(TRVScreenAndDevice& sad, gdi::Canvas& Canvas, TRVGraphicInterface& GraphicInterface) {
  sad.ppixDevice = GraphicInterface.GetDeviceCaps(Canvas, gdi::LOGPIXELSX);
  sad.ppiyDevice = GraphicInterface.GetDeviceCaps(Canvas, gdi::LOGPIXELSY);
  std::unique_ptr<gdi::Canvas> screen = GraphicInterface.CreateScreenCanvas();
  struct Release {
    TRVGraphicInterface& gi;
    std::unique_ptr<gdi::Canvas>& c;
    ~Release() { gi.DestroyScreenCanvas(std::move(c)); }
  } release{GraphicInterface, screen};
  sad.ppixScreen = GraphicInterface.GetDeviceCaps(*screen, gdi::LOGPIXELSX);
  sad.ppiyScreen = GraphicInterface.GetDeviceCaps(*screen, gdi::LOGPIXELSY);
}

int GetScreenLogPixels() {
  if (ScreenPixelsPerInch > 0) return ScreenPixelsPerInch;
  const gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
  const int ppi = gdi::GetDeviceCaps(dc, gdi::LOGPIXELSY);
  gdi::DeleteDC(dc);
  return ppi > 0 ? ppi : gdi::ScreenDpi();
}

double MeasureUnitsPerInch(TRVUnits Units) {
  switch (Units) {
    case rvuCentimeters: return 2.54;
    case rvuMillimeters: return 25.4;
    case rvuPicas: return 6;
    case rvuPixels: return ScreenPixelsPerInch != 0 ? ScreenPixelsPerInch : gdi::ScreenDpi();
    case rvuPoints: return 72;
    case rvuInches:
    default: return 1;
  }
}

int UnitsToTwips(TRVUnits Units, double Value) { return RoundHalfEven(Value * 1440 / MeasureUnitsPerInch(Units)); }

double TwipsToUnitsFloat(int Twips, TRVUnits Units) { return MeasureUnitsPerInch(Units) * Twips / 1440; }

double ConvertUnitsFloat(TRVUnits From, TRVUnits To, double Value) {
  return Value * MeasureUnitsPerInch(To) / MeasureUnitsPerInch(From);
}

int UnitsToPixels(TRVUnits Units, int PixelsPerInch, double Value) {
  return RoundHalfEven(Value * PixelsPerInch / MeasureUnitsPerInch(Units));
}

bool PointInBounds(int X, int Y, int Left, int Top, int Width, int Height) {
  return Left <= X && int64_t{X} < int64_t{Left} + Width && Top <= Y && int64_t{Y} < int64_t{Top} + Height;
}

// --- colours -----------------------------------------------------------------------------------

int ColorLuminance(TColor Color) {
  const TColor c = Rgb(Color);
  return RoundHalfEven(0.3 * R(c) + 0.59 * G(c) + 0.11 * B(c));
}

TColor ColorToGray(TColor Color) {
  if (Color == clNone) return clNone;
  const int l = std::min(255, ColorLuminance(Color));
  return MakeRgb(l, l, l);
}

TColor SystemColorToPrintColor(TColor Color) {
  switch (Color) {
    case clScrollBar:
    case clBtnFace: return 0xC0C0C0;
    case clWindow:
    case clBtnHighlight: return clWhite;
    case clWindowText: return clBlack;
    case clBtnShadow: return 0x808080;
    default: return Color;
  }
}

TColor ApplyColorModeA(TColor Color, TRVColorMode ColorMode) {
  if (Color == clNone) return clNone;
  switch (ColorMode) {
    case rvcmPrinterColor: return SystemColorToPrintColor(Color);
    case rvcmGrayScale: return ColorToGray(SystemColorToPrintColor(Color));
    case rvcmBlackAndWhite: return Rgb(Color) == clWhite ? clWhite : clBlack;
    case rvcmColor:
    default: return Color;
  }
}

TColor ApplyColorModeB(TColor Color, TRVColorMode ColorMode) {
  if (Color == clNone) return clNone;
  return ColorMode == rvcmBlackAndWhite ? clWhite : ApplyColorModeA(Color, ColorMode);
}

int ChannelSimilarity(int A, int B, int Weight) {
  const int64_t sum = int64_t{A} + B;
  if (sum == 0) return A == B ? Weight : 0;
  return RoundHalfEven((1 - 2.0 * std::llabs(int64_t{A} - B) / static_cast<double>(std::llabs(sum))) * Weight);
}

int ColorSimilarityScore(TColor Color1, TColor Color2, int Weight, int Bonus) {
  if (Color1 == clNone || Color2 == clNone) return Color1 == Color2 ? Bonus + 3 * Weight : 0;
  const TColor a = Rgb(Color1), b = Rgb(Color2);
  int score = 0;
  bool darkA = true, darkB = true;
  for (int shift : {0, 8, 16}) {
    const int x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
    score -= std::abs(x - y) * Weight / 255;
    if (x > 64) darkA = false;
    if (y > 64) darkB = false;
  }
  if (darkA == darkB) score += Bonus;
  return score;
}

namespace {

// The platform's hue-luminance-saturation scale: each of the three 0..240.
constexpr int kHlsMax = 240, kRgbMax = 255, kHueUndefined = kHlsMax * 2 / 3;

void RgbToHls(TColor c, int& h, int& l, int& s) {
  const int r = R(c), g = G(c), b = B(c);
  const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  l = ((mx + mn) * kHlsMax + kRgbMax) / (2 * kRgbMax);
  if (mx == mn) {
    s = 0;
    h = kHueUndefined;
    return;
  }
  const int d = mx - mn;
  s = l <= kHlsMax / 2 ? (d * kHlsMax + (mx + mn) / 2) / (mx + mn)
                       : (d * kHlsMax + (2 * kRgbMax - mx - mn) / 2) / (2 * kRgbMax - mx - mn);
  const int rd = ((mx - r) * (kHlsMax / 6) + d / 2) / d;
  const int gd = ((mx - g) * (kHlsMax / 6) + d / 2) / d;
  const int bd = ((mx - b) * (kHlsMax / 6) + d / 2) / d;
  if (r == mx) h = bd - gd;
  else if (g == mx) h = kHlsMax / 3 + rd - bd;
  else h = 2 * kHlsMax / 3 + gd - rd;
  if (h < 0) h += kHlsMax;
  if (h > kHlsMax) h -= kHlsMax;
}

int HueToRgb(int n1, int n2, int hue) {
  if (hue < 0) hue += kHlsMax;
  if (hue > kHlsMax) hue -= kHlsMax;
  if (hue < kHlsMax / 6) return n1 + ((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6);
  if (hue < kHlsMax / 2) return n2;
  if (hue < kHlsMax * 2 / 3) return n1 + ((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
  return n1;
}

TColor HlsToRgb(int h, int l, int s) {
  if (s == 0) {
    const int v = l * kRgbMax / kHlsMax;
    return MakeRgb(v, v, v);
  }
  const int m2 = l <= kHlsMax / 2 ? (l * (kHlsMax + s) + kHlsMax / 2) / kHlsMax : l + s - (l * s + kHlsMax / 2) / kHlsMax;
  const int m1 = 2 * l - m2;
  auto channel = [&](int hue) { return std::clamp((HueToRgb(m1, m2, hue) * kRgbMax + kHlsMax / 2) / kHlsMax, 0, 255); };
  return MakeRgb(channel(h + kHlsMax / 3), channel(h), channel(h - kHlsMax / 3));
}

}  // namespace

TColor ScaleColorLuminance(TColor Color, double Factor) {
  int h = 0, l = 0, s = 0;
  RgbToHls(Rgb(Color), h, l, s);
  l = std::clamp(RoundHalfEven(l * Factor), 0, kHlsMax);
  return HlsToRgb(h, l, s);
}

int OpacityToAlpha(int Opacity) {
  if (Opacity <= 0) return 0;
  if (Opacity >= 100000) return 255;
  return RoundHalfEven(Opacity * 255.0 / 100000);
}

TColor MixShadingColors(TColor Background, TColor Pattern, int Shading) {
  const TColor a = Rgb(Background), b = Rgb(Pattern);
  const int64_t s = std::clamp(Shading, 0, 10000);
  auto mix = [&](int x, int y) { return static_cast<int>((x * (10000 - s) + y * s) / 10000); };
  return MakeRgb(mix(R(a), R(b)), mix(G(a), G(b)), mix(B(a), B(b)));
}

// --- drawing -----------------------------------------------------------------------------------

void DrawStyledHorizontalLine(gdi::Canvas& Canvas, TColor Color, int LineStyle, int Width, int Left, int Right, int Y,
                              int FontSize, TRVGraphicInterface& GraphicInterface) {
  const graphics::Color color = static_cast<graphics::Color>(Color);
  Canvas.Pen().SetColor(color);
  Canvas.Pen().SetStyle(graphics::psInsideFrame);
  Canvas.Brush().SetStyle(graphics::bsClear);
  const int w = std::max(1, Width);
  const int top = Y - w / 2;
  int64_t f = FontSize;
  if (f != 0) f = RoundHalfEven(static_cast<double>(f) * Canvas.Font().PixelsPerInch() / 96);
  // Each piece is a solid rectangle of the band, cut at Right. Pieces are
  // bounded, so that a hostile width cannot keep the loop going.
  constexpr int kMaxPieces = 1 << 20;
  int pieces = 0;
  auto piece = [&](int64_t x, int64_t length) {
    const int64_t end = std::min<int64_t>(x + length, Right);
    if (end > x) GraphicInterface.FillColorRect(Canvas, gdi::Rect{int(x), top, int(end), top + w}, color);
    return ++pieces < kMaxPieces;
  };
  auto r = [&](double v) { return std::max<int64_t>(0, RoundHalfEven(v)); };
  auto repeat = [&](int64_t length, int64_t step) {
    step = std::max<int64_t>(1, step);
    for (int64_t x = Left; x < Right; x += step)
      if (!piece(x, length)) return;
  };
  switch (LineStyle) {
    case 1:  // round dots
      if (w > 2) {
        Canvas.Brush().SetColor(color);
        for (int64_t x = Left; x + w < Right && pieces++ < kMaxPieces; x += 2 * int64_t{w})
          GraphicInterface.Ellipse(Canvas, int(x), top, int(x + w + 1), top + w + 1);
        Canvas.Brush().SetStyle(graphics::bsClear);
      } else {
        repeat(w, 2 * int64_t{w});
      }
      break;
    case 2: f ? repeat(r(f / 2.0), f) : repeat(w, 2 * int64_t{w}); break;
    case 3: f ? repeat(r(2.0 * f / 3), f) : repeat(2 * int64_t{w}, 3 * int64_t{w}); break;
    case 4: {  // dash, dot
      const int64_t dash = f ? r(4.0 * f / 7) : 2 * int64_t{w}, toDot = f ? r(5.0 * f / 7) : 3 * int64_t{w};
      const int64_t dot = f ? r(f / 7.0) : w, toDash = f ? r(2.0 * f / 7) : 2 * int64_t{w};
      for (int64_t x = Left; x < Right;) {
        if (!piece(x, dash)) break;
        x += std::max<int64_t>(1, toDot);
        if (x >= Right || !piece(x, dot)) break;
        x += std::max<int64_t>(1, toDash);
      }
      break;
    }
    case 5: {  // dash, dot, dot
      const int64_t dash = f ? r(3.0 * f / 8) : 2 * int64_t{w}, toDot = f ? r(f / 2.0) : 3 * int64_t{w};
      const int64_t dot = f ? r(f / 8.0) : w, step = f ? r(f / 4.0) : 2 * int64_t{w};
      for (int64_t x = Left; x < Right;) {
        if (!piece(x, dash)) break;
        x += std::max<int64_t>(1, toDot);
        if (x >= Right || !piece(x, dot)) break;
        x += std::max<int64_t>(1, step);
        if (x >= Right || !piece(x, dot)) break;
        x += std::max<int64_t>(1, step);
      }
      break;
    }
    case 6: repeat(w, 3 * int64_t{w}); break;
    case 0:
    default:
      if (w == 1) {
        GraphicInterface.Line(Canvas, Left, Y, Right, Y);
      } else {
        piece(Left, int64_t{Right} - Left);
      }
      break;
  }
}

int LineThicknessForFontSize(int Size) {
  const int64_t a = std::llabs(int64_t{Size});
  return a <= 22 ? 1 : static_cast<int>(2 + (Size - 23) / 15);
}

void DrawConnectorLine(int Left1, int Top1, int Width1, int Height1, int Left2, int Top2, int Width2, int Height2,
                       gdi::Canvas& Canvas, TRVGraphicInterface& GraphicInterface) {
  auto nearest = [](int a1, int a2, int b1, int b2, int& from, int& to) {
    const int pairs[4][2] = {{a1, b1}, {a1, b2}, {a2, b1}, {a2, b2}};
    int64_t best = -1;
    for (const auto& p : pairs) {
      const int64_t d = std::llabs(int64_t{p[0]} - p[1]);
      if (best < 0 || d < best) {
        best = d;
        from = p[0];
        to = p[1];
      }
    }
  };
  int x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  nearest(Left1, Left1 + Width1, Left2, Left2 + Width2, x1, x2);
  nearest(Top1, Top1 + Height1, Top2, Top2 + Height2, y1, y2);
  GraphicInterface.Line(Canvas, x1, y1, x2, y2);
}

void DrawBitmapScaled(gdi::Canvas& Canvas, int X, int Y, int Width, int Height, const TRVScreenAndDevice* sad,
                      const graphics::Graphic& Bitmap, bool Stretch, TRVGraphicInterface& GraphicInterface) {
  if (Width < 0) Width = Bitmap.Width();
  if (Height < 0) Height = Bitmap.Height();
  if (sad) {
    Width = ScreenToDeviceX(Width, *sad);
    Height = ScreenToDeviceY(Height, *sad);
  }
  const gdi::Rect r{X, Y, X + Width, Y + Height};
  if (Stretch) GraphicInterface.StretchDrawGraphic(Canvas, r, Bitmap);
  else if (const auto* bmp = dynamic_cast<const graphics::Bitmap*>(&Bitmap)) GraphicInterface.PrintBitmap(Canvas, r, *bmp);
}

namespace {

// A 24-bit BITMAPINFOHEADER and bottom-up rows of the bitmap's pixels.
bool Dib24(const graphics::Bitmap& bitmap, std::string& info, std::string& bits) {
  const int w = bitmap.Width(), h = bitmap.Height();
  if (w <= 0 || h <= 0) return false;
  const size_t stride = ((size_t(w) * 3 + 3) / 4) * 4;
  info.assign(40, '\0');
  auto put = [&](size_t at, uint32_t v) { std::memcpy(&info[at], &v, 4); };
  put(0, 40);
  put(4, static_cast<uint32_t>(w));
  put(8, static_cast<uint32_t>(h));
  put(12, 1u | 24u << 16);
  put(20, static_cast<uint32_t>(stride * size_t(h)));
  bits.assign(stride * size_t(h), '\0');
  std::vector<uint32_t> row(static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    bitmap.GetRow(y, row.data());
    char* out = &bits[size_t(h - 1 - y) * stride];
    for (int x = 0; x < w; ++x) {
      out[3 * x] = static_cast<char>(row[size_t(x)] & 0xFF);
      out[3 * x + 1] = static_cast<char>((row[size_t(x)] >> 8) & 0xFF);
      out[3 * x + 2] = static_cast<char>((row[size_t(x)] >> 16) & 0xFF);
    }
  }
  return true;
}

}  // namespace

void PrintBitmapDIB(gdi::HDC DC, int X, int Y, int Width, int Height, const graphics::Bitmap& Bitmap) {
  std::string info, bits;
  if (!Dib24(Bitmap, info, bits)) return;
  gdi::StretchDIBits(DC, X, Y, Width, Height, 0, 0, Bitmap.Width(), Bitmap.Height(), bits, info, gdi::DIB_RGB_COLORS,
                     gdi::SRCCOPY);
}

void StretchDrawBitmapHalftone(gdi::Canvas& Canvas, int X, int Y, int Width, int Height,
                               const graphics::Bitmap& Bitmap) {
  std::string info, bits;
  if (!Dib24(Bitmap, info, bits)) return;
  const gdi::HDC dc = Canvas.ObjectsHandle();
  const int mode = gdi::SetStretchBltMode(dc, gdi::HALFTONE);
  gdi::StretchDIBits(dc, X, Y, Width, Height, 0, 0, Bitmap.Width(), Bitmap.Height(), bits, info, gdi::DIB_RGB_COLORS,
                     gdi::SRCCOPY);
  if (mode) gdi::SetStretchBltMode(dc, mode);
}

int MakeRotationTransform(gdi::XForm& XForm, int Rotation, int X, int Y, int Width, int Height, int Content,
                          int Align) {
  XForm = gdi::XForm{0, 0, 0, 0, 0, 0};
  const double share = Align == 1 ? 0.5 : Align == 2 ? 1.0 : 0.0;
  switch (Rotation) {
    case 1:
      XForm.eM12 = 1;
      XForm.eM21 = -1;
      XForm.eDx = static_cast<float>(Width - X - Y - (Width - Content) * share);
      XForm.eDy = static_cast<float>(X - Y);
      return Width - Content;
    case 2:
      XForm.eM11 = XForm.eM22 = -1;
      XForm.eDx = static_cast<float>(Width - 2.0 * X);
      XForm.eDy = static_cast<float>(Height - 2.0 * Y - (Height - Content) * share);
      return Height - Content;
    case 3:
      XForm.eM12 = -1;
      XForm.eM21 = 1;
      XForm.eDx = static_cast<float>(Y - X + (Width - Content) * share);
      XForm.eDy = static_cast<float>(Height - X - Y);
      return Width - Content;
    default:
      XForm.eM11 = XForm.eM22 = 1;
      XForm.eDy = static_cast<float>((Height - Content) * share);
      return Height - Content;
  }
}

void RotateBitmap(graphics::Bitmap& Bitmap, int Rotation, TRVGraphicInterface&) {
  if (Rotation < 1 || Rotation > 3 || Bitmap.Empty()) return;
  const int w = Bitmap.Width(), h = Bitmap.Height();
  // The source's one-pixel border is left out when there is something inside it.
  const int b = w >= 3 && h >= 3 ? 1 : 0;
  const int sw = w - 2 * b, sh = h - 2 * b;  // the part that turns
  const bool half = Rotation == 2;
  const int nw = half ? sw : sh, nh = half ? sh : sw;
  graphics::Bitmap turned(nw, nh, Bitmap.PixelFormat() == graphics::pf32bit ? graphics::pf32bit : graphics::pf24bit);
  std::vector<uint32_t> row(static_cast<size_t>(w));
  for (int sy = 0; sy < sh; ++sy) {
    Bitmap.GetRow(sy + b, row.data());
    for (int sx = 0; sx < sw; ++sx) {
      const graphics::Color c = static_cast<graphics::Color>(row[size_t(sx + b)] & 0xFF00FF00u) |
                                static_cast<graphics::Color>((row[size_t(sx + b)] >> 16) & 0xFF) |
                                static_cast<graphics::Color>((row[size_t(sx + b)] & 0xFF) << 16);
      int x = 0, y = 0;
      if (Rotation == 1) {  // a quarter counter-clockwise: the right column becomes the top row
        x = sy;
        y = sw - 1 - sx;
      } else if (half) {
        x = sw - 1 - sx;
        y = sh - 1 - sy;
      } else {  // a quarter clockwise: the left column becomes the top row
        x = sh - 1 - sy;
        y = sx;
      }
      turned.SetPixel(x, y, c & 0xFFFFFF);
    }
  }
  Bitmap = std::move(turned);
}

std::unique_ptr<gdi::OutlineTextMetricW> GetOutlineTextMetricsAlloc(gdi::Canvas& Canvas,
                                                                    TRVGraphicInterface& GraphicInterface) {
  if (GraphicInterface.GetOutlineTextMetrics(Canvas, 0, nullptr) == 0) return nullptr;
  auto otm = std::make_unique<gdi::OutlineTextMetricW>();
  GraphicInterface.GetOutlineTextMetrics(Canvas, sizeof(gdi::OutlineTextMetricW), otm.get());
  if (otm->otmsUnderscoreSize == 0) otm->otmsUnderscoreSize = 1;
  return otm;
}

// --- texts ---------------------------------------------------------------------------------------

std::u16string FormatRomanNumber(int32_t N) {
  if (N <= 0) return u"?";
  if (N > 99999) return rtl::IntToStr(N);
  static const struct {
    int value;
    const char16_t* text;
  } kDigits[] = {{1000, u"M"}, {900, u"CM"}, {500, u"D"}, {400, u"CD"}, {100, u"C"}, {90, u"XC"}, {50, u"L"},
                 {40, u"XL"},  {10, u"X"},   {9, u"IX"},  {5, u"V"},    {4, u"IV"},  {1, u"I"}};
  std::u16string s;
  for (const auto& d : kDigits)
    while (N >= d.value) {
      s += d.text;
      N -= d.value;
    }
  return s;
}

std::u16string FormatLetterNumber(int32_t N) {
  if (N <= 0) return u"?";
  std::u16string s;
  for (int64_t n = N; n > 0; n = (n - 1) / 26) s.insert(s.begin(), static_cast<char16_t>(u'A' + (n - 1) % 26));
  return s;
}

int ScriptSizeHalfPoints(int Size) { return RoundHalfEven(Size * 2.0 / 3); }

std::string ReplaceTabsAnsi(std::string_view Text, int N) {
  std::string out;
  for (char c : Text)
    if (c == '\t') out.append(size_t(std::max(0, N)), ' ');
    else out.push_back(c);
  return out;
}

std::string ReplaceTabsRawUnicode(std::string_view Raw, int N) {
  std::string out;
  size_t i = 0;
  for (; i + 1 < Raw.size(); i += 2) {
    if (Raw[i] == '\t' && Raw[i + 1] == '\0') {
      for (int k = 0; k < N; ++k) out.append(" \0", 2);
    } else {
      out.append(Raw.substr(i, 2));
    }
  }
  out.append(Raw.substr(i));
  return out;
}

void ReplaceAllW(std::u16string& Text, std::u16string_view Old, std::u16string_view New) {
  if (Old.empty()) return;
  // A new occurrence can only reach into what was just put in, so the
  // search goes on from there rather than from the start; a replacement
  // that holds the old text again is not searched, or it would never end.
  const bool grows = New.find(Old) != std::u16string_view::npos;
  size_t from = 0;
  for (size_t at; (at = Text.find(Old, from)) != std::u16string::npos;) {
    Text.replace(at, Old.size(), New);
    from = grows ? at + New.size() : (at >= Old.size() - 1 ? at - (Old.size() - 1) : 0);
  }
}

bool IsURLText(const std::u16string& Text) {
  if (CustomURLCheck) return CustomURLCheck(Text);
  static const char16_t* const kPrefixes[] = {u"http://", u"ftp://", u"file://", u"gopher://", u"mailto:", u"https://",
                                              u"news:",   u"telnet:", u"wais:",   u"www.",      u"ftp."};
  const std::u16string lower = rtl::Lower(Text);
  for (const char16_t* p : kPrefixes) {
    const std::u16string_view prefix(p);
    if (lower.size() > prefix.size() && lower.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

bool IsEmailAddress(std::u16string_view Text) {
  const size_t at = Text.find(u'@'), dot = Text.rfind(u'.');
  return at != std::u16string_view::npos && dot != std::u16string_view::npos && at < dot;
}

std::u16string ExtractURLRoot(std::u16string_view URL) {
  size_t start = 0;
  const size_t scheme = URL.find(u"://");
  if (scheme != std::u16string_view::npos) start = scheme + 3;
  const size_t end = URL.find_first_of(u"/\\?", start);
  return std::u16string(URL.substr(0, end));
}

bool IsHexDigitW(char16_t C) {
  return (C >= u'0' && C <= u'9') || (C >= u'a' && C <= u'f') || (C >= u'A' && C <= u'F');
}

int HexDigitValue(char16_t C) {
  if (C >= u'0' && C <= u'9') return C - u'0';
  if (C >= u'a' && C <= u'f') return C - u'a' + 10;
  if (C >= u'A' && C <= u'F') return C - u'A' + 10;
  return -1;
}

std::u16string DecodeURLText(std::u16string_view Text, bool DecodeLineBreaks) {
  std::u16string out;
  std::string bytes;
  auto flush = [&] {
    if (!bytes.empty()) out += rtl::FromUtf8(bytes);
    bytes.clear();
  };
  const size_t n = Text.size();
  for (size_t i = 0; i < n;) {
    const char16_t c = Text[i];
    if (c == u'%' && i + 2 < n && IsHexDigitW(Text[i + 1]) && IsHexDigitW(Text[i + 2])) {
      const int b = HexDigitValue(Text[i + 1]) * 16 + HexDigitValue(Text[i + 2]);
      if ((b == 0x0D || b == 0x0A) && !DecodeLineBreaks) {
        flush();
        out.append(Text.substr(i, 3));
      } else {
        bytes.push_back(static_cast<char>(b));
      }
      i += 3;
      continue;
    }
    flush();
    out.push_back(c == u'+' ? u' ' : c);
    ++i;
  }
  flush();
  return out;
}

std::u16string FileURLToPath(std::u16string_view Name) {
  if (Name.size() < 5 || rtl::Lower(Name.substr(0, 5)) != u"file:") return std::u16string(Name);
  std::u16string_view rest = Name.substr(5);
  while (!rest.empty() && (rest.front() == u'/' || rest.front() == u'\\')) rest.remove_prefix(1);
  std::u16string path = u"/" + std::u16string(rest);
  std::replace(path.begin(), path.end(), u'\\', u'/');
  return path;
}

bool HasNoAtPrefix(std::u16string_view FontName) { return !FontName.empty() && FontName.front() != u'@'; }

std::u16string EnsureAtPrefix(std::u16string_view FontName) {
  if (!FontName.empty() && FontName.front() == u'@') return std::u16string(FontName);
  return u"@" + std::u16string(FontName);
}

gdi::Point GetCursorPosOrZero() { return {0, 0}; }

std::u16string PrepareDisplayTextSimple(std::u16string_view Text, bool AllCaps, bool LastOnWrappedLine,
                                        bool ShowSpecialCharacters) {
  std::u16string s = AllCaps ? rtl::Upper(Text) : std::u16string(Text);
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == 0x2011) s[i] = u'-';
    else if (s[i] == 0x00AD) {
      if (LastOnWrappedLine && i + 1 == s.size()) s[i] = u'-';
      else if (ShowSpecialCharacters) s[i] = 0x00AC;
    }
  }
  return s;
}

}  // namespace richtext
