// Control drawing built on the context calls: text in rectangles, edges,
// frames and focus marks. Going through the public calls lets recorders
// record them like any other drawing.
#include <algorithm>
#include <vector>

#include "platform/gdi/context_ops.h"
#include "platform/gdi/raster.h"

namespace gdi {

namespace {

// The text without prefix marks: "&&" is one '&', a single '&' vanishes.
std::u16string StripPrefix(std::u16string_view text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    else if (text[i] == u'&') continue;
    out.push_back(text[i]);
  }
  return out;
}

int Width(HDC dc, std::u16string_view text) {
  Size size;
  return GetTextExtentPoint32W(dc, text, size) ? size.cx : 0;
}

// Lines of the text: hard breaks, then (with DT_WORDBREAK) breaks between
// words so that each line fits; a word longer than the width stays whole.
std::vector<std::u16string> Lines(HDC dc, const std::u16string& text, int width, uint32_t format) {
  std::vector<std::u16string> hard;
  if (format & DT_SINGLELINE) {
    std::u16string one;
    for (char16_t c : text) one.push_back(c == u'\r' || c == u'\n' ? u' ' : c);
    hard.push_back(one);
  } else {
    std::u16string line;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == u'\r' || text[i] == u'\n') {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        hard.push_back(line);
        line.clear();
      } else {
        line.push_back(text[i]);
      }
    }
    hard.push_back(line);
  }
  if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) return hard;
  std::vector<std::u16string> out;
  for (const std::u16string& h : hard) {
    std::u16string line;
    size_t i = 0;
    while (i < h.size()) {
      size_t end = h.find(u' ', i);
      if (end == std::u16string::npos) end = h.size();
      const std::u16string word = h.substr(i, end - i);
      const std::u16string tried = line.empty() ? word : line + u" " + word;
      if (!line.empty() && Width(dc, tried) > width) {
        out.push_back(line);
        line = word;
      } else {
        line = tried;
      }
      i = end + 1;
    }
    out.push_back(line);
  }
  return out;
}

bool FillWith(HDC dc, const Rect& r, COLORREF color) {
  if (r.right <= r.left || r.bottom <= r.top) return true;
  HBRUSH brush = CreateSolidBrush(color);
  const bool ok = FillRect(dc, r, brush) != 0;
  DeleteObject(brush);
  return ok;
}

}  // namespace

int DrawTextW(HDC dc, std::u16string_view text, Rect& rect, uint32_t format) {
  TextMetricW tm;
  if (!GetTextMetricsW(dc, tm)) return 0;
  std::u16string plain = (format & DT_NOPREFIX) ? std::u16string(text) : StripPrefix(text);
  if (format & DT_EXPANDTABS) {
    // Tab stops every eight average characters, counted in characters.
    std::u16string expanded;
    size_t column = 0;
    for (char16_t c : plain) {
      if (c == u'\n') column = 0;
      if (c == u'\t') {
        do expanded.push_back(u' ');
        while (++column % 8);
      } else {
        expanded.push_back(c);
        ++column;
      }
    }
    plain = expanded;
  }
  const std::vector<std::u16string> lines = Lines(dc, plain, rect.right - rect.left, format);
  const int lineHeight = tm.tmHeight;
  const int height = lineHeight * static_cast<int>(lines.size());
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const auto& l : lines) widest = std::max(widest, Width(dc, l));
    if (!(format & DT_WORDBREAK) || widest > rect.right - rect.left) rect.right = rect.left + widest;
    rect.bottom = rect.top + height;
    return height;
  }
  int y = rect.top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) y = rect.top + (rect.bottom - rect.top - lineHeight) / 2;
    else if (format & DT_BOTTOM) y = rect.bottom - lineHeight;
  }
  const uint32_t align = SetTextAlign(dc, TA_LEFT | TA_TOP);
  for (const std::u16string& line : lines) {
    const int w = Width(dc, line);
    int x = rect.left;
    if (format & DT_CENTER) x = rect.left + (rect.right - rect.left - w) / 2;
    else if (format & DT_RIGHT) x = rect.right - w;
    ExtTextOutW(dc, x, y, (format & DT_NOCLIP) ? 0u : uint32_t{ETO_CLIPPED}, (format & DT_NOCLIP) ? nullptr : &rect, line,
                nullptr);
    y += lineHeight;
  }
  SetTextAlign(dc, align);
  return height;
}

bool FrameRect(HDC dc, const Rect& r, HBRUSH brush) {
  if (r.right <= r.left || r.bottom <= r.top) return false;
  const Rect sides[4] = {{r.left, r.top, r.right, r.top + 1}, {r.left, r.bottom - 1, r.right, r.bottom},
                         {r.left, r.top, r.left + 1, r.bottom}, {r.right - 1, r.top, r.right, r.bottom}};
  for (const Rect& s : sides)
    if (!FillRect(dc, s, brush)) return false;
  return true;
}

bool InvertRect(HDC dc, const Rect& r) { return PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, DSTINVERT); }

bool DrawFocusRect(HDC dc, const Rect& r) {
  if (r.right <= r.left || r.bottom <= r.top) return false;
  const LogBrush white{BS_SOLID, 0xFFFFFF, 0};
  HPEN pen = ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, white, 0, nullptr);
  if (!pen) return false;
  HPEN old = SelectObject(dc, pen);
  const int rop = SetROP2(dc, R2_XORPEN);
  const Point frame[5] = {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1},
                          {r.left, r.top}};
  const bool ok = Polyline(dc, frame, 5);
  SetROP2(dc, rop);
  SelectObject(dc, old);
  DeleteObject(pen);
  return ok;
}

bool DrawEdge(HDC dc, Rect& rect, uint32_t edge, uint32_t flags) {
  // Outer then inner ring; each side lit (top, left) or shaded (bottom, right).
  struct Ring { uint32_t raised, sunken; int lightRaised, darkRaised, lightSunken, darkSunken; };
  const Ring rings[2] = {
      {BDR_RAISEDOUTER, BDR_SUNKENOUTER, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT},
      {BDR_RAISEDINNER, BDR_SUNKENINNER, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, COLOR_3DDKSHADOW, COLOR_3DLIGHT},
  };
  Rect r = rect;
  for (const Ring& ring : rings) {
    const bool raised = edge & ring.raised, sunken = edge & ring.sunken;
    if (!raised && !sunken) continue;
    COLORREF light = GetSysColor(raised ? ring.lightRaised : ring.lightSunken);
    COLORREF dark = GetSysColor(raised ? ring.darkRaised : ring.darkSunken);
    if (flags & BF_MONO) light = dark = GetSysColor(COLOR_WINDOWFRAME);
    else if (flags & BF_FLAT) light = dark = GetSysColor(COLOR_BTNSHADOW);
    if (flags & BF_TOP) FillWith(dc, {r.left, r.top, r.right, r.top + 1}, light);
    if (flags & BF_LEFT) FillWith(dc, {r.left, r.top, r.left + 1, r.bottom}, light);
    if (flags & BF_BOTTOM) FillWith(dc, {r.left, r.bottom - 1, r.right, r.bottom}, dark);
    if (flags & BF_RIGHT) FillWith(dc, {r.right - 1, r.top, r.right, r.bottom}, dark);
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_RIGHT) --r.right;
    if (flags & BF_BOTTOM) --r.bottom;
  }
  if (flags & BF_MIDDLE) FillWith(dc, r, GetSysColor(COLOR_BTNFACE));
  if (flags & BF_ADJUST) rect = r;
  return true;
}

bool TransparentBlt(HDC dc, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, COLORREF key) {
  return WithDC(dc, false, [&](DC& d) {
    ObjectRegistry& reg = ObjectRegistry::Get();
    if (!reg.Live(src) || !src->State().bitmap || w <= 0 || h <= 0 || ws <= 0 || hs <= 0) return false;
    Surface s;
    if (!SurfaceOf(d, s)) return false;
    Image picture;
    SyncBitmap(*src->State().bitmap);
    if (!DecodeDib(src->State().bitmap->bmi, src->State().bitmap->bits, picture)) return false;
    return RasterBlt(d, x, y, w, h, &picture, SourceRect(xs, ys, ws, hs), SRCCOPY, nullptr, {},
                     PixelOf(key) & 0xFFFFFF);
  });
}

}  // namespace gdi
