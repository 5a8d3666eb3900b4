#include "html/borders.h"

#include <algorithm>
#include <cmath>

#include "html/document.h"
#include "platform/gdi/canvas.h"

namespace html {

namespace {

gdi::COLORREF Rgb(Color c) { return static_cast<gdi::COLORREF>(graphics::ColorToRGB(c) & 0xFFFFFF); }

// Pen and brush made here and selected for one drawing, taken out and freed
// whatever happens.
class SelectedPen {
 public:
  SelectedPen(gdi::HDC dc, gdi::HPEN pen) : dc_(dc), pen_(pen), old_(pen ? gdi::SelectObject(dc, pen) : nullptr) {}
  ~SelectedPen() {
    if (!pen_) return;
    gdi::SelectObject(dc_, old_);
    gdi::DeleteObject(pen_);
  }
  SelectedPen(const SelectedPen&) = delete;
  SelectedPen& operator=(const SelectedPen&) = delete;

 private:
  gdi::HDC dc_;
  gdi::HPEN pen_, old_;
};

// A filled polygon without outline, alternate fill. Page replay keeps only
// the bounding box of a filled region, so the shape goes as a polygon.
void FillPolygon(gdi::HDC dc, const gdi::Point* p, int count, Color color) {
  gdi::HBRUSH brush = gdi::CreateSolidBrush(Rgb(color));
  gdi::HBRUSH oldBrush = gdi::SelectObject(dc, brush);
  SelectedPen pen(dc, gdi::CreatePen(gdi::PS_NULL, 0, 0));
  const int oldMode = gdi::SetPolyFillMode(dc, gdi::ALTERNATE);
  gdi::Polygon(dc, p, count);
  gdi::SetPolyFillMode(dc, oldMode);
  gdi::SelectObject(dc, oldBrush);
  gdi::DeleteObject(brush);
}

void FillBox(gdi::HDC dc, const gdi::Rect& r, Color color) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  gdi::HBRUSH brush = gdi::CreateSolidBrush(Rgb(color));
  gdi::FillRect(dc, r, brush);
  gdi::DeleteObject(brush);
}

void Line(gdi::HDC dc, int x1, int y1, int x2, int y2, Color color) {
  SelectedPen pen(dc, gdi::CreatePen(gdi::PS_SOLID, 1, Rgb(color)));
  gdi::MoveToEx(dc, x1, y1, nullptr);
  gdi::LineTo(dc, x2, y2);
}

// Corners in the order left-bottom, left-top, right-top, right-bottom: side
// k runs from corner k to corner k + 1.
std::array<gdi::Point, 4> Corners(const gdi::Rect& r) {
  return {gdi::Point{r.left, r.bottom}, gdi::Point{r.left, r.top}, gdi::Point{r.right, r.top},
          gdi::Point{r.right, r.bottom}};
}

}  // namespace

Color DarkerColor(Color c) {
  const Color rgb = graphics::ColorToRGB(c);
  auto part = [](int v) { return static_cast<uint8_t>(std::nearbyint(v * 0.75)); };
  return graphics::RGB(part(graphics::GetRValue(rgb)), part(graphics::GetGValue(rgb)),
                       part(graphics::GetBValue(rgb)));
}

void FillBorderSide(gdi::Canvas& canvas, const gdi::Point p[4], Color color, bool print, int side) {
  const int thickness = side == 1 || side == 3 ? std::abs(p[1].y - p[2].y) : std::abs(p[2].x - p[1].x);
  gdi::HDC dc = canvas.Handle();
  if (thickness == 1) {
    switch (side) {
      case 0: Line(dc, p[0].x, p[1].y, p[0].x, p[3].y, color); break;
      case 1: Line(dc, p[0].x, p[1].y, print ? p[2].x : p[1].x, p[1].y, color); break;
      case 2: Line(dc, p[2].x, p[0].y, p[2].x, print ? p[2].y : p[1].y, color); break;
      default: Line(dc, p[1].x, p[3].y, p[3].x, p[3].y, color); break;
    }
    return;
  }
  FillPolygon(dc, p, 4, color);
}

void DrawBorder(gdi::Canvas& canvas, gdi::Rect oRect, gdi::Rect iRect, bool print, Color bGround, uint32_t styles,
                const SideColors& colors) {
  for (gdi::Rect* r : {&oRect, &iRect}) {
    r->top = std::max(r->top, -200);
    r->bottom = std::min(r->bottom, 5000);
  }
  BorderStyleType style[4];
  for (int k = 0; k < 4; ++k) style[k] = static_cast<BorderStyleType>((styles >> (8 * k)) & 0xFF);
  const int width[4] = {iRect.left - oRect.left, iRect.top - oRect.top, oRect.right - iRect.right,
                        oRect.bottom - iRect.bottom};
  bool middle = false, doubled = false, stroked = false;
  for (BorderStyleType s : style) {
    middle = middle || s == bssGroove || s == bssRidge || s == bssDashed || s == bssDotted;
    doubled = doubled || s == bssDouble;
    stroked = stroked || s == bssDashed || s == bssDotted;
  }
  gdi::Rect mRect{}, o3{}, i3{};
  if (middle)
    mRect = {(oRect.left + iRect.left) / 2, (oRect.top + iRect.top) / 2, (oRect.right + iRect.right) / 2,
             (oRect.bottom + iRect.bottom) / 2};
  if (doubled) {
    int third[4];
    for (int k = 0; k < 4; ++k) third[k] = width[k] / 3 + (width[k] % 3 == 2 ? 1 : 0);
    o3 = {oRect.left + third[0], oRect.top + third[1], oRect.right - third[2], oRect.bottom - third[3]};
    i3 = {iRect.left - third[0], iRect.top - third[1], iRect.right + third[2], iRect.bottom + third[3]};
  }
  gdi::HDC dc = canvas.Handle();
  if (bGround != clNone && (stroked || doubled)) {
    // The band between the two rectangles, as four boxes.
    FillBox(dc, {oRect.left, oRect.top, oRect.right, iRect.top}, bGround);
    FillBox(dc, {oRect.left, iRect.bottom, oRect.right, oRect.bottom}, bGround);
    FillBox(dc, {oRect.left, iRect.top, iRect.left, iRect.bottom}, bGround);
    FillBox(dc, {iRect.right, iRect.top, oRect.right, iRect.bottom}, bGround);
  }
  const auto oc = Corners(oRect), ic = Corners(iRect), mc = Corners(mRect), o3c = Corners(o3), i3c = Corners(i3);
  auto quad = [&](const std::array<gdi::Point, 4>& a, const std::array<gdi::Point, 4>& b, int k, Color c) {
    const int n = (k + 1) % 4;
    const gdi::Point p[4] = {a[k], a[n], b[n], b[k]};
    FillBorderSide(canvas, p, c, print, k);
  };
  // A dashed or dotted path runs on through sides of the same style, colour
  // and width, so its pattern turns the corners.
  bool inPath = false;
  int pathStart = 0;
  for (int k = 0; k < 4; ++k) {
    const Color c = colors[static_cast<size_t>(k)];
    const bool leftTop = k < 2;
    switch (style[k]) {
      case bssSolid: quad(oc, ic, k, c); break;
      case bssInset: quad(oc, ic, k, leftTop ? DarkerColor(c) : c); break;
      case bssOutset: quad(oc, ic, k, leftTop ? c : DarkerColor(c)); break;
      case bssGroove:
      case bssRidge: {
        const bool darkFirst = (style[k] == bssGroove) == leftTop;
        quad(oc, mc, k, darkFirst ? DarkerColor(c) : c);
        quad(mc, ic, k, darkFirst ? c : DarkerColor(c));
        break;
      }
      case bssDouble:
        quad(oc, o3c, k, c);
        quad(i3c, ic, k, c);
        break;
      case bssDashed:
      case bssDotted: {
        const int n = (k + 1) % 4;
        if (!inPath) {
          gdi::BeginPath(dc);
          gdi::MoveToEx(dc, mc[static_cast<size_t>(k)].x, mc[static_cast<size_t>(k)].y, nullptr);
          inPath = true;
          pathStart = k;
        }
        gdi::LineTo(dc, mc[static_cast<size_t>(n)].x, mc[static_cast<size_t>(n)].y);
        const bool goesOn = k < 3 && style[k + 1] == style[k] && colors[static_cast<size_t>(k) + 1] == c &&
                            width[k + 1] == width[k];
        if (!goesOn) {
          if (pathStart == 0 && k == 3) gdi::CloseFigure(dc);
          gdi::EndPath(dc);
          gdi::LogBrush lb;
          lb.lbStyle = gdi::BS_SOLID;
          lb.lbColor = Rgb(c);
          // Flat ends: square or round ones grow each dash by half the width at
          // both ends, which closes the gaps of a pattern of whole widths.
          const uint32_t penStyle = gdi::PS_GEOMETRIC | gdi::PS_JOIN_MITER | gdi::PS_ENDCAP_FLAT |
                                    (style[k] == bssDashed ? gdi::PS_DASH : gdi::PS_DOT);
          SelectedPen pen(dc, gdi::ExtCreatePen(penStyle, static_cast<uint32_t>(std::max(1, width[k])), lb, 0,
                                                nullptr));
          gdi::StrokePath(dc);
          inPath = false;
        }
        break;
      }
      default: break;
    }
  }
  if (inPath) gdi::AbortPath(dc);
}

void DrawRaisedLines(gdi::Canvas& canvas, int x1, int y1, int x2, int y2, bool raised, Color dark, Color light) {
  y1 = std::max(y1, -200);
  y2 = std::min(y2, 5000);
  gdi::HDC dc = canvas.Handle();
  {
    SelectedPen pen(dc, gdi::CreatePen(gdi::PS_SOLID, 1, Rgb(raised ? light : dark)));
    gdi::MoveToEx(dc, x1, y2, nullptr);
    gdi::LineTo(dc, x1, y1);
    gdi::LineTo(dc, x2, y1);
  }
  SelectedPen pen(dc, gdi::CreatePen(gdi::PS_SOLID, 1, Rgb(raised ? dark : light)));
  gdi::MoveToEx(dc, x2, y1, nullptr);
  gdi::LineTo(dc, x2, y2);
  gdi::LineTo(dc, x1, y2);
}

void DrawRaisedRectColors(gdi::Canvas& canvas, int x1, int y1, int x2, int y2, int thickness, bool raised,
                          Color dark, Color light) {
  if (thickness == 1) {
    DrawRaisedLines(canvas, x1, y1, x2, y2, raised, dark, light);
    return;
  }
  if (raised) std::swap(dark, light);
  DrawBorder(canvas, {x1 - thickness + 1, y1 - thickness + 1, x2 + thickness, y2 + thickness},
             {x1 + 1, y1 + 1, x2, y2}, false, clNone, PackBorderStyles(bssSolid, bssSolid, bssSolid, bssSolid),
             MakeSideColors(dark, dark, light, light));
}

void DrawRaisedRect(const TSectionList& list, gdi::Canvas& canvas, int x1, int y1, int x2, int y2, int thickness,
                    bool raised) {
  const bool whiteBack = (list.BackGround & 0xFFFFFF) == 0xFFFFFF ||
                         (list.BackGround == clWindow && (graphics::ColorToRGB(clWindow) & 0xFFFFFF) == 0xFFFFFF);
  Color light = list.Printing || whiteBack ? graphics::clSilver : clBtnHighlight;
  Color dark = clBtnShadow;
  if (list.Printing && list.PrintMonoBlack && gdi::GetDeviceCaps(canvas.Handle(), gdi::BITSPIXEL) == 1 &&
      gdi::GetDeviceCaps(canvas.Handle(), gdi::PLANES) == 1)
    light = dark = graphics::clBlack;
  DrawRaisedRectColors(canvas, x1, y1, x2, y2, thickness, raised, dark, light);
}

void FillRectColor(gdi::Canvas& canvas, int x1, int y1, int x2, int y2, Color color) {
  gdi::HBRUSH brush = gdi::CreateSolidBrush(Rgb(color));
  gdi::FillRect(canvas.Handle(), {x1, y1, x2, y2}, brush);
  gdi::DeleteObject(brush);
}

void DrawFormControlRect(gdi::Canvas& canvas, int x1, int y1, int x2, int y2, Color color, bool disabled,
                         bool print, bool raised) {
  gdi::HDC dc = canvas.Handle();
  const bool mono =
      print && gdi::GetDeviceCaps(dc, gdi::BITSPIXEL) == 1 && gdi::GetDeviceCaps(dc, gdi::PLANES) == 1;
  FillRectColor(canvas, x1, y1, x2 - 1, y2 - 1, disabled && !mono ? clBtnFace : color);
  const int width = mono ? 1 : 2;
  const Color topLeft = mono ? graphics::clBlack : raised ? graphics::clSilver : clBtnShadow;
  const Color bottomRight = mono ? graphics::clBlack : raised ? clBtnShadow : graphics::clSilver;
  {
    SelectedPen pen(dc, gdi::CreatePen(gdi::PS_INSIDEFRAME, width, Rgb(topLeft)));
    gdi::MoveToEx(dc, x1, y2 - 1, nullptr);
    gdi::LineTo(dc, x1, y1);
    gdi::LineTo(dc, x2 - 1, y1);
  }
  SelectedPen pen(dc, gdi::CreatePen(gdi::PS_INSIDEFRAME, width, Rgb(bottomRight)));
  gdi::MoveToEx(dc, x2 - 1, y1, nullptr);
  gdi::LineTo(dc, x2 - 1, y2 - 1);
  gdi::LineTo(dc, x1, y2 - 1);
}

void ClipToRect(gdi::Canvas& canvas, const gdi::Rect& rect, bool scaled, gdi::HRGN& oldRegion,
                gdi::HRGN& newRegion, bool widenScaled) {
  gdi::HDC dc = canvas.Handle();
  oldRegion = gdi::CreateRectRgn(0, 0, 0, 0);
  if (gdi::GetClipRgn(dc, oldRegion) != 1) {
    gdi::DeleteObject(oldRegion);
    oldRegion = nullptr;
  }
  gdi::Point org{};
  gdi::GetWindowOrgEx(dc, org);
  gdi::Rect r{rect.left - org.x, rect.top - org.y, rect.right - org.x, rect.bottom - org.y};
  if (scaled) {
    gdi::Size vp{}, win{};
    gdi::GetViewportExtEx(dc, vp);
    gdi::GetWindowExtEx(dc, win);
    if (win.cx != 0 && win.cy != 0) {
      const double sx = double(vp.cx) / win.cx, sy = double(vp.cy) / win.cy;
      r = {int(std::lround(r.left * sx)), int(std::lround(r.top * sy)), int(std::lround(r.right * sx)),
           int(std::lround(r.bottom * sy))};
    }
    if (widenScaled) {
      r.left -= 1;
      r.top -= 1;
      r.right += 1;
    }
  }
  newRegion = gdi::CreateRectRgnIndirect(r);
  if (oldRegion) gdi::CombineRgn(newRegion, newRegion, oldRegion, gdi::RGN_AND);
  gdi::ExtSelectClipRgn(dc, newRegion, gdi::RGN_COPY);
}

void RestoreClip(gdi::Canvas& canvas, gdi::HRGN oldRegion, gdi::HRGN newRegion) {
  gdi::SelectClipRgn(canvas.Handle(), oldRegion);
  if (oldRegion) gdi::DeleteObject(oldRegion);
  if (newRegion) gdi::DeleteObject(newRegion);
}

}  // namespace html
