// Rasterising for memory contexts: surfaces, DIB decoding, fills, outlines
// and blits, all on the pixel buffer without smoothing.
#include "platform/gdi/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "platform/gdi/coded_dib.h"
#include "platform/gdi/dc.h"
#include "platform/graphics/bitmap.h"

namespace gdi {

namespace {

uint32_t Get32(std::string_view b, size_t at) {
  uint32_t v = 0;
  if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
  return v;
}
uint16_t Get16(std::string_view b, size_t at) {
  uint16_t v = 0;
  if (at + 2 <= b.size()) std::memcpy(&v, b.data() + at, 2);
  return v;
}

// Bit-field masks to an 8-bit channel.
uint32_t Channel(uint32_t v, uint32_t mask) {
  if (!mask) return 0;
  int shift = 0;
  while (!(mask >> shift & 1)) ++shift;
  const uint32_t m = mask >> shift;
  return static_cast<uint32_t>((uint64_t{(v >> shift) & m} * 255 + m / 2) / m);
}

}  // namespace

bool SurfaceOf(const DC& dc, Surface& s) {
  // Inside a path bracket figures only shape the path; nothing is painted.
  if (dc.State().inPath) return false;
  if (dc.OwnSurface(s)) return true;
  BitmapObject* b = dc.State().bitmap;
  if (!b || b->bmi.size() < 40) return false;
  const uint32_t compression = Get32(b->bmi, 16);
  const int32_t h = b->height < 0 ? -b->height : b->height;
  if (b->width <= 0 || h <= 0) return false;
  if (b->bitCount != 32 || (compression != 0 && compression != 3)) {
    // Other formats are drawn on through 32-bit work pixels. The stock
    // bitmap a memory context starts with has no pixels to draw on.
    if (b->IsStock()) return false;
    if (b->work.empty()) {
      Image picture;
      if (!DecodeDib(b->bmi, b->bits, picture)) return false;
      b->work = std::move(picture.px);
    }
    // Every caller may draw: the bits are written back when next read.
    b->workChanged = true;
    s.base = reinterpret_cast<uint8_t*>(b->work.data());
    s.stride = static_cast<ptrdiff_t>(b->width) * 4;
    s.width = b->width;
    s.height = h;
    return true;
  }
  const size_t stride = size_t(b->width) * 4;
  if (b->bits.size() < stride * size_t(h)) return false;
  auto* bits = reinterpret_cast<uint8_t*>(const_cast<char*>(b->bits.data()));
  s.width = b->width;
  s.height = h;
  if (b->height < 0) {
    s.base = bits;
    s.stride = static_cast<ptrdiff_t>(stride);
  } else {
    s.base = bits + stride * size_t(h - 1);
    s.stride = -static_cast<ptrdiff_t>(stride);
  }
  return true;
}

void SyncBitmap(BitmapObject& b) {
  if (b.work.empty() || !b.workChanged) return;
  b.workChanged = false;
  const int32_t h = b.height < 0 ? -b.height : b.height;
  const int bpp = b.bitCount;
  const size_t stride = ((size_t(b.width) * size_t(bpp) + 31) / 32) * 4;
  if (b.work.size() < size_t(b.width) * size_t(h) || b.bits.size() < stride * size_t(h)) return;
  const uint32_t headerSize = Get32(b.bmi, 0), compression = Get32(b.bmi, 16), used = Get32(b.bmi, 32);
  // The colour table for palette formats: nearest entry, remembered per colour.
  std::vector<uint32_t> table;
  if (bpp <= 8) {
    size_t n = used ? std::min<size_t>(used, size_t{1} << bpp) : size_t{1} << bpp;
    n = std::min(n, (b.bmi.size() - std::min<size_t>(headerSize, b.bmi.size())) / 4);
    for (size_t i = 0; i < n; ++i) table.push_back(Get32(b.bmi, headerSize + 4 * i) & 0xFFFFFF);
    if (table.empty()) table.push_back(0);
  }
  std::unordered_map<uint32_t, uint8_t> nearest;
  const auto index = [&](uint32_t c) -> uint8_t {
    auto found = nearest.find(c);
    if (found != nearest.end()) return found->second;
    uint8_t best = 0;
    int64_t bestDistance = INT64_MAX;
    for (size_t i = 0; i < table.size(); ++i) {
      int64_t d = 0;
      for (int k = 0; k < 3; ++k) {
        const int64_t v = int64_t(c >> (8 * k) & 0xFF) - int64_t(table[i] >> (8 * k) & 0xFF);
        d += v * v;
      }
      if (d < bestDistance) bestDistance = d, best = static_cast<uint8_t>(i);
    }
    return nearest[c] = best;
  };
  uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (compression == 3)
    for (int i = 0; i < 3; ++i) masks[i] = Get32(b.bmi, 40 + 4 * size_t(i));
  const auto pack = [](uint32_t v8, uint32_t mask) -> uint32_t {
    if (!mask) return 0;
    int shift = 0;
    while (!(mask >> shift & 1)) ++shift;
    const uint32_t m = mask >> shift;
    return static_cast<uint32_t>((uint64_t{v8} * m + 127) / 255) << shift & mask;
  };
  for (int32_t y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint8_t*>(b.bits.data()) + stride * size_t(b.height < 0 ? y : h - 1 - y);
    const uint32_t* px = &b.work[size_t(y) * size_t(b.width)];
    for (int32_t x = 0; x < b.width; ++x) {
      const uint32_t c = px[x] & 0xFFFFFF;
      switch (bpp) {
        case 1: {
          const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
          if (index(c) & 1) row[x >> 3] |= bit;
          else row[x >> 3] &= static_cast<uint8_t>(~bit);
          break;
        }
        case 4: {
          const uint8_t i = index(c) & 0xF;
          row[x >> 1] = (x & 1) ? static_cast<uint8_t>((row[x >> 1] & 0xF0) | i)
                                : static_cast<uint8_t>((row[x >> 1] & 0x0F) | i << 4);
          break;
        }
        case 8: row[x] = index(c); break;
        case 16: {
          const uint32_t v = pack(c >> 16 & 0xFF, masks[0]) | pack(c >> 8 & 0xFF, masks[1]) | pack(c & 0xFF, masks[2]);
          row[2 * x] = static_cast<uint8_t>(v);
          row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
          break;
        }
        case 24:
          row[3 * x] = static_cast<uint8_t>(c);
          row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
          row[3 * x + 2] = static_cast<uint8_t>(c >> 16);
          break;
        default: break;  // compressed or 32-bit bit-field formats are never worked on here
      }
    }
  }
}

void ReleaseBitmapWork(BitmapObject& b) {
  SyncBitmap(b);
  std::vector<uint32_t>().swap(b.work);
}

std::string DibInfoHeader(int32_t width, int32_t height, uint16_t bitCount, uint32_t imageSize) {
  std::string bmi(40, '\0');
  auto put = [&](size_t at, uint32_t v) { std::memcpy(&bmi[at], &v, 4); };
  put(0, 40);
  put(4, static_cast<uint32_t>(width));
  put(8, static_cast<uint32_t>(height));
  put(12, 1u | uint32_t{bitCount} << 16);
  put(20, imageSize);
  return bmi;
}

namespace {

// A DIB whose bits are a JPEG or PNG file, through the picture classes.
bool DecodeCodedDibPixels(std::string_view bmi, std::string_view bits, Image& out) {
  std::unique_ptr<graphics::Bitmap> picture;
  try {
    picture = DecodeCodedDib(bmi, bits, kMaxRasterPixels);
  } catch (const rtl::Exception&) {
    return false;
  }
  const int w = picture->Width(), h = picture->Height();
  if (w > kMaxRasterSide || h > kMaxRasterSide) return false;
  out.width = w;
  out.height = h;
  out.px.assign(size_t(w) * size_t(h), 0);
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = picture->ScanLine(y);
    for (int x = 0; x < w; ++x)
      out.px[size_t(y) * size_t(w) + size_t(x)] =
          0xFF000000u | uint32_t{row[3 * x + 2]} << 16 | uint32_t{row[3 * x + 1]} << 8 | row[3 * x];
  }
  return true;
}

}  // namespace

bool DecodeDib(std::string_view bmi, std::string_view bits, Image& out) {
  if (bmi.size() < 12) return false;
  if (IsCodedDib(bmi)) return DecodeCodedDibPixels(bmi, bits, out);
  const uint32_t headerSize = Get32(bmi, 0);
  int32_t w = 0, h = 0;
  uint16_t bitCount = 0;
  uint32_t compression = 0, used = 0;
  if (headerSize == 12) {
    w = Get16(bmi, 4);
    h = static_cast<int16_t>(Get16(bmi, 6));
    bitCount = Get16(bmi, 10);
  } else {
    if (headerSize < 40 || bmi.size() < 40) return false;
    w = static_cast<int32_t>(Get32(bmi, 4));
    h = static_cast<int32_t>(Get32(bmi, 8));
    bitCount = Get16(bmi, 14);
    compression = Get32(bmi, 16);
    used = Get32(bmi, 32);
  }
  const bool topDown = h < 0;
  const int64_t ah = h < 0 ? -int64_t{h} : h;
  if (w <= 0 || ah <= 0 || w > kMaxRasterSide || ah > kMaxRasterSide || int64_t{w} * ah > kMaxRasterPixels) return false;
  if (compression != 0 && compression != 3) return false;  // compressed DIBs are not drawn
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
    return false;
  const size_t stride = ((size_t(w) * bitCount + 31) / 32) * 4;
  if (bits.size() < stride * size_t(ah)) return false;

  std::vector<uint32_t> table;
  uint32_t masks[3] = {0, 0, 0};
  const size_t entry = headerSize == 12 ? 3 : 4;
  if (bitCount <= 8) {
    size_t n = used ? std::min<size_t>(used, size_t{1} << bitCount) : size_t{1} << bitCount;
    n = std::min(n, (bmi.size() - headerSize) / entry);
    for (size_t i = 0; i < n; ++i) {
      const auto* e = reinterpret_cast<const uint8_t*>(bmi.data() + headerSize + i * entry);
      table.push_back(0xFF000000u | uint32_t{e[2]} << 16 | uint32_t{e[1]} << 8 | e[0]);
    }
    table.resize(size_t{1} << bitCount, 0xFF000000u);
  } else if (compression == 3) {
    // Masks follow a 40-byte header, or sit inside a larger one.
    for (int i = 0; i < 3; ++i) masks[i] = Get32(bmi, 40 + 4 * size_t(i));
  } else if (bitCount == 16) {
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  }

  out.width = w;
  out.height = static_cast<int>(ah);
  out.px.assign(size_t(w) * size_t(ah), 0);
  for (int64_t y = 0; y < ah; ++y) {
    const auto* row = reinterpret_cast<const uint8_t*>(bits.data()) + stride * size_t(topDown ? y : ah - 1 - y);
    uint32_t* o = &out.px[size_t(y) * size_t(w)];
    for (int32_t x = 0; x < w; ++x) {
      uint32_t v = 0;
      switch (bitCount) {
        case 1: v = table[row[x >> 3] >> (7 - (x & 7)) & 1]; break;
        case 4: v = table[(x & 1) ? row[x >> 1] & 0xF : row[x >> 1] >> 4]; break;
        case 8: v = table[row[x]]; break;
        case 16: {
          const uint32_t p = uint32_t{row[2 * x]} | uint32_t{row[2 * x + 1]} << 8;
          v = 0xFF000000u | Channel(p, masks[0]) << 16 | Channel(p, masks[1]) << 8 | Channel(p, masks[2]);
          break;
        }
        case 24: v = 0xFF000000u | uint32_t{row[3 * x + 2]} << 16 | uint32_t{row[3 * x + 1]} << 8 | row[3 * x]; break;
        default: {
          uint32_t p;
          std::memcpy(&p, row + 4 * x, 4);
          v = compression == 3 ? (p & 0xFF000000u) | Channel(p, masks[0]) << 16 | Channel(p, masks[1]) << 8 |
                                     Channel(p, masks[2])
                               : p;
        }
      }
      o[x] = v;
    }
  }
  return true;
}

namespace {
thread_local int64_t* budgetLeft = nullptr;
}  // namespace

WorkBudget::WorkBudget(int64_t pixels) : left_(pixels), installed_(budgetLeft == nullptr) {
  if (installed_) budgetLeft = &left_;
}

WorkBudget::~WorkBudget() {
  if (installed_) budgetLeft = nullptr;
}

bool WorkBudget::Spend(int64_t pixels) {
  if (!budgetLeft) return true;
  if (*budgetLeft < 0) return false;
  *budgetLeft -= pixels;
  return *budgetLeft >= 0;
}

bool WorkBudget::Exhausted() { return budgetLeft && *budgetLeft < 0; }

int64_t WorkBudget::ForSurface(int64_t pixels) {
  // Every pixel painted a few hundred times over, and never less than about
  // a second of work on a small surface.
  return std::max<int64_t>(int64_t{1} << 30, pixels * 256);
}

uint32_t Rop3(uint32_t rop, uint32_t p, uint32_t s, uint32_t d) {
  // The operation index is the result for every combination of the three
  // inputs, bit (P << 2 | S << 1 | D) of the third byte of the code.
  const uint32_t code = rop >> 16 & 0xFF;
  switch (code) {
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFFFu;
    case 0xCC: return s;
    case 0xF0: return p;
    case 0x55: return ~d;
    case 0x66: return s ^ d;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x5A: return p ^ d;
    case 0x33: return ~s;
    default: break;
  }
  uint32_t result = 0;
  for (int i = 0; i < 8; ++i) {
    if (!(code >> i & 1)) continue;
    result |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return result;
}

uint32_t Rop2(int rop2, uint32_t p, uint32_t d) {
  if (rop2 == R2_COPYPEN) return p;
  const int code = (rop2 - 1) & 0xF;  // bit (P << 1 | D)
  uint32_t result = 0;
  for (int i = 0; i < 4; ++i) {
    if (!(code >> i & 1)) continue;
    result |= ((i & 2) ? p : ~p) & ((i & 1) ? d : ~d);
  }
  return result;
}

namespace {

// Calls f(row, x0, x1) for the parts of the row span [x0, x1) inside the
// surface and the clip.
template <class F>
void ForSpan(const DC& dc, const Surface& s, int y, int x0, int x1, F&& f) {
  if (y < 0 || y >= s.height) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, s.width);
  if (x0 >= x1 || !WorkBudget::Spend(x1 - x0)) return;
  uint32_t* row = s.Row(y);
  const DcState& st = dc.State();
  const auto each = [&](auto&& g) {
    if (!st.hasClip) {
      g(row, x0, x1);
      return;
    }
    // Only the band holding the row is looked at (bands run down the page).
    const std::vector<Rect>& rects = st.clip.Rects();
    auto r = std::partition_point(rects.begin(), rects.end(), [y](const Rect& b) { return b.bottom <= y; });
    for (; r != rects.end() && r->top <= y && r->left < x1; ++r) {
      const int a = std::max(x0, r->left), b = std::min(x1, r->right);
      if (a < b) g(row, a, b);
    }
  };
  if (!(st.layout & LAYOUT_RTL)) {
    each(f);
    return;
  }
  // A mirrored layout: the span is worked on in a row of its own, laid out
  // unmirrored, and lands on its mirror image.
  thread_local std::vector<uint32_t> flip;
  if (flip.size() < size_t(s.width)) flip.resize(size_t(s.width));
  const int last = s.width - 1;
  each([&](uint32_t*, int a, int b) {
    for (int x = a; x < b; ++x) flip[size_t(x)] = row[last - x];
    f(flip.data(), a, b);
    for (int x = a; x < b; ++x) row[last - x] = flip[size_t(x)];
  });
}

// What a brush paints at a device pixel.
struct BrushPaint {
  enum { None, Solid, Hatch, Pattern } kind = None;
  uint32_t color = 0, background = 0;
  bool opaque = false;
  int hatch = 0;
  Image pattern;
  Point origin;  // the brush origin, taken off every pixel position

  // False where a hatch brush leaves the pixel alone.
  bool At(int x, int y, uint32_t& out) const {
    x -= origin.x;
    y -= origin.y;
    switch (kind) {
      case Solid: out = color; return true;
      case Hatch: {
        const int hx = x & 7, hy = y & 7;
        bool on = false;
        switch (hatch) {
          case HS_HORIZONTAL: on = hy == 0; break;
          case HS_VERTICAL: on = hx == 0; break;
          case HS_FDIAGONAL: on = hx == hy; break;
          case HS_BDIAGONAL: on = hx == 7 - hy; break;
          case HS_CROSS: on = hx == 0 || hy == 0; break;
          default: on = hx == hy || hx == 7 - hy; break;
        }
        if (on) out = color;
        else if (opaque) out = background;
        return on || opaque;
      }
      case Pattern: {
        const int px = x % pattern.width, py = y % pattern.height;
        out = pattern.At(px < 0 ? px + pattern.width : px, py < 0 ? py + pattern.height : py) | 0xFF000000u;
        return true;
      }
      default: return false;
    }
  }
};

BrushPaint PaintOf(const DC& dc, const BrushObject* b) {
  BrushPaint p;
  if (!b) return p;
  // Kept small so that the position arithmetic never overflows.
  p.origin = {dc.State().brushOrg.x & 0xFFFF, dc.State().brushOrg.y & 0xFFFF};
  switch (b->style) {
    case BS_SOLID: p.kind = BrushPaint::Solid; p.color = PixelOf(b->color); break;
    case BS_HATCHED:
      p.kind = BrushPaint::Hatch;
      p.color = PixelOf(b->color);
      p.background = PixelOf(dc.State().bkColor);
      p.opaque = dc.State().bkMode == OPAQUE;
      p.hatch = static_cast<int>(b->hatch);
      break;
    case BS_PATTERN: case BS_DIBPATTERN: case BS_DIBPATTERNPT:
      if (DecodeDib(b->bmi, b->bits, p.pattern)) {
        p.kind = BrushPaint::Pattern;
        if (b->mono) {
          // A monochrome pattern paints in the text and background colours.
          for (uint32_t& v : p.pattern.px)
            v = (v & 0xFFFFFF) ? PixelOf(dc.State().bkColor) : PixelOf(dc.State().textColor);
        }
      }
      break;
    default: break;
  }
  return p;
}

void PaintSpan(const DC& dc, const Surface& s, int y, int x0, int x1, const BrushPaint& paint) {
  const int rop2 = dc.State().rop2;
  const auto put = [rop2](uint32_t& d, uint32_t c) {
    d = rop2 == R2_COPYPEN ? c : 0xFF000000u | (Rop2(rop2, c, d) & 0xFFFFFF);
  };
  if (paint.kind == BrushPaint::Hatch) {
    // The row of an 8 x 8 hatch repeats every eight pixels: each of the
    // eight columns is painted in one stride.
    uint32_t colors[8];
    bool on[8], all = true;
    for (int k = 0; k < 8; ++k) all &= on[k] = paint.At(k, y, colors[k]);
    ForSpan(dc, s, y, x0, x1, [&](uint32_t* row, int a, int b) {
      if (all && rop2 == R2_COPYPEN && colors[0] == colors[1] && colors[0] == colors[2]) {
        bool same = true;
        for (int k = 3; k < 8; ++k) same &= colors[k] == colors[0];
        if (same) {
          std::fill(row + a, row + b, colors[0]);
          return;
        }
      }
      for (int k = 0; k < 8; ++k) {
        if (!on[k]) continue;
        for (int x = a + ((k - a) & 7); x < b; x += 8) put(row[x], colors[k]);
      }
    });
    return;
  }
  ForSpan(dc, s, y, x0, x1, [&](uint32_t* row, int a, int b) {
    if (paint.kind == BrushPaint::Solid) {
      if (rop2 == R2_COPYPEN) std::fill(row + a, row + b, paint.color);
      else for (int x = a; x < b; ++x) put(row[x], paint.color);
      return;
    }
    for (int x = a; x < b; ++x) {
      uint32_t c;
      if (paint.At(x, y, c)) put(row[x], c);
    }
  });
}

void FillFigures(const DC& dc, const Surface& s, const std::vector<std::vector<DPoint>>& figures, bool winding,
                 const BrushPaint& paint) {
  if (paint.kind == BrushPaint::None) return;
  ScanFigures(figures, winding, {0, 0, s.width, s.height},
              [&](int y, int x0, int x1) { PaintSpan(dc, s, y, x0, x1, paint); });
}

// The on/off lengths of the cosmetic dash styles, in pixels.
std::vector<int> DashPattern(uint32_t style) {
  switch (style & PS_STYLE_MASK) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    case PS_ALTERNATE: return {1, 1};
    default: return {};
  }
}

// Cuts the segment a-e to the surface grown by a margin; false when nothing
// of it is left. The pixels skipped before the cut advance the dash pattern.
bool ClipToBox(DPoint& a, DPoint& e, int width, int height, const std::vector<int>& dashes, size_t& dash, int& left) {
  constexpr double kMargin = 4;
  const double lo[2] = {-kMargin, -kMargin}, hi[2] = {width + kMargin, height + kMargin};
  const double p[2] = {a.x, a.y}, d[2] = {e.x - a.x, e.y - a.y};
  bool inside = true;
  for (int k = 0; k < 2; ++k) inside &= p[k] >= lo[k] && p[k] <= hi[k] && p[k] + d[k] >= lo[k] && p[k] + d[k] <= hi[k];
  if (inside) return true;
  double t0 = 0, t1 = 1;
  for (int k = 0; k < 2; ++k) {
    if (d[k] == 0) {
      if (p[k] < lo[k] || p[k] > hi[k]) t0 = 2;
      continue;
    }
    double ta = (lo[k] - p[k]) / d[k], tb = (hi[k] - p[k]) / d[k];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
  }
  const double steps = std::max(std::abs(d[0]), std::abs(d[1]));
  const auto advance = [&](double pixels) {
    if (dashes.empty() || !(pixels > 0)) return;
    int64_t total = 0;
    for (int v : dashes) total += v;
    int64_t k = static_cast<int64_t>(std::fmod(pixels, static_cast<double>(total)));
    while (k > 0) {
      const int64_t take = std::min<int64_t>(k, left);
      left -= static_cast<int>(take);
      k -= take;
      while (left <= 0) {
        dash = (dash + 1) % dashes.size();
        left = dashes[dash];
      }
    }
  };
  if (!(t0 < t1)) {
    advance(steps);
    return false;
  }
  advance(t0 * steps);
  const DPoint a2{a.x + d[0] * t0, a.y + d[1] * t0}, e2{a.x + d[0] * t1, a.y + d[1] * t1};
  a = a2;
  e = e2;
  return true;
}

void PlotPen(const DC& dc, const Surface& s, int x, int y, uint32_t color) {
  const int rop2 = dc.State().rop2;
  ForSpan(dc, s, y, x, x + 1, [&](uint32_t* row, int a, int) {
    row[a] = 0xFF000000u | (Rop2(rop2, color, row[a]) & 0xFFFFFF);
  });
}

}  // namespace

// Scan conversion sampling pixel centres: pixel (x, y) is inside when
// (x + 0.5, y + 0.5) is, so edges on integer coordinates include the left
// and top pixels and exclude the right and bottom ones.
void ScanFigures(const std::vector<std::vector<DPoint>>& figures, bool winding, const Rect& limit,
                 const std::function<void(int, int, int)>& span) {
  double top = 1e300, bottom = -1e300;
  struct Edge { double x0, y0, x1, y1; int dir; };
  std::vector<Edge> edges;
  for (const auto& f : figures) {
    for (size_t i = 0; i < f.size(); ++i) {
      const DPoint a = f[i], b = f[(i + 1) % f.size()];
      if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return;
      if (a.y == b.y) continue;
      edges.push_back(a.y < b.y ? Edge{a.x, a.y, b.x, b.y, 1} : Edge{b.x, b.y, a.x, a.y, -1});
      top = std::min({top, a.y, b.y});
      bottom = std::max({bottom, a.y, b.y});
    }
  }
  if (edges.empty()) return;
  const int y0 = std::max(limit.top, -ToPixel(-(top - 0.5)));
  const int y1 = std::min(limit.bottom, -ToPixel(-(bottom - 0.5)));
  // Hostile figures (many edges each crossing the whole page) would keep the
  // scan busy for minutes: beyond this many edge crossings nothing is drawn.
  constexpr int64_t kMaxCrossings = int64_t{1} << 27;
  int64_t crossings = 0;
  for (const Edge& e : edges) {
    const int a = std::max(y0, -ToPixel(-(e.y0 - 0.5))), b = std::min(y1, -ToPixel(-(e.y1 - 0.5)));
    if (a < b) crossings += b - a;
  }
  if (crossings > kMaxCrossings || !WorkBudget::Spend(crossings)) return;
  // Edges enter by their top and leave past their bottom, so a row only
  // looks at the edges that cross it.
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
  std::vector<Edge> active;
  size_t next = 0;
  std::vector<std::pair<double, int>> xs;
  for (int y = y0; y < y1; ++y) {
    const double cy = y + 0.5;
    while (next < edges.size() && edges[next].y0 <= cy) active.push_back(edges[next++]);
    std::erase_if(active, [cy](const Edge& e) { return e.y1 <= cy; });
    xs.clear();
    for (const Edge& e : active) xs.push_back({e.x0 + (cy - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir});
    std::sort(xs.begin(), xs.end());
    int count = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      count += winding ? xs[i].second : 1;
      const bool inside = winding ? count != 0 : (count & 1) != 0;
      if (!inside) continue;
      const double a = std::clamp(xs[i].first, limit.left - 1.0, limit.right + 1.0);
      const double b = std::clamp(xs[i + 1].first, limit.left - 1.0, limit.right + 1.0);
      const int x0 = -ToPixel(-(a - 0.5)), x1 = -ToPixel(-(b - 0.5));
      if (x0 < x1) span(y, x0, x1);
    }
  }
}

void RasterFill(DC& dc, const Surface& s, const std::vector<std::vector<DPoint>>& figures, const BrushObject* brush,
                bool winding) {
  FillFigures(dc, s, figures, winding, PaintOf(dc, brush));
}

void RasterStroke(DC& dc, const Surface& s, const std::vector<std::vector<DPoint>>& figures, bool closed) {
  const PenObject* pen = dc.State().pen;
  if (!pen || (pen->style & PS_STYLE_MASK) == PS_NULL) return;
  const uint32_t color = PixelOf(pen->color);
  WidePen wide;
  if (PenGeometry(dc, wide)) {
    wide.visibleLeft = wide.visibleTop = 0;
    wide.visibleRight = s.width;
    wide.visibleBottom = s.height;
    // The outline is built around pixel centres, where thin lines run.
    BrushObject brush(false);
    brush.style = pen->brushStyle == BS_HATCHED ? BS_HATCHED : BS_SOLID;
    brush.color = pen->color;
    brush.hatch = pen->hatch;
    const BrushPaint paint = PaintOf(dc, &brush);
    PieceSink sink;
    sink.full = [&](const std::vector<std::vector<DPoint>>& pieces) { FillFigures(dc, s, pieces, true, paint); };
    for (const auto& f : figures) {
      std::vector<DPoint> centred(f);
      for (DPoint& p : centred) p.x += 0.5, p.y += 0.5;
      WidePenPieces(wide, centred, closed, sink);
    }
    sink.Flush();
    return;
  }
  std::vector<int> dashes = DashPattern(pen->style);
  if ((pen->style & PS_STYLE_MASK) == PS_USERSTYLE) {
    // Cosmetic user styles count pixels; an all-zero list draws solid.
    int total = 0;
    for (uint32_t e : pen->styleEntries) {
      dashes.push_back(static_cast<int>(std::min<uint32_t>(e, 1u << 20)));
      total += dashes.back();
    }
    if (!total) dashes.clear();
    if (dashes.size() % 2) dashes.insert(dashes.end(), dashes.begin(), dashes.end());
  } else if (pen->extended && !dashes.empty() && (pen->style & PS_STYLE_MASK) != PS_ALTERNATE &&
             (pen->style & PS_TYPE_MASK) == PS_GEOMETRIC) {
    // A thin geometric pen keeps its dashes in pen widths.
    dashes = (pen->style & PS_STYLE_MASK) == PS_DOT ? std::vector<int>{1, 1}
             : (pen->style & PS_STYLE_MASK) == PS_DASH ? std::vector<int>{3, 1}
             : (pen->style & PS_STYLE_MASK) == PS_DASHDOT ? std::vector<int>{3, 1, 1, 1}
                                                          : std::vector<int>{3, 1, 1, 1, 1, 1};
  }
  for (const auto& f : figures) {
    const size_t n = f.size();
    const size_t segments = closed ? n : (n ? n - 1 : 0);
    size_t dash = 0;
    int left = dashes.empty() ? 0 : dashes[0];
    const auto skipEmpty = [&] {
      while (!dashes.empty() && left <= 0) {
        dash = (dash + 1) % dashes.size();
        left = dashes[dash];
      }
    };
    skipEmpty();
    for (size_t i = 0; i < segments; ++i) {
      // Bresenham from the rounded ends, without the last pixel.
      DPoint a = f[i], e = f[(i + 1) % n];
      // Far outside the surface only the dash pattern moves on: the segment
      // is cut to a box a little larger than the surface.
      if (!ClipToBox(a, e, s.width, s.height, dashes, dash, left)) continue;
      int x0 = ToPixel(a.x + 0.5), y0 = ToPixel(a.y + 0.5);
      const int x1 = ToPixel(e.x + 0.5), y1 = ToPixel(e.y + 0.5);
      const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
      const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
      int err = dx + dy;
      while (x0 != x1 || y0 != y1) {
        if (dashes.empty() || dash % 2 == 0) PlotPen(dc, s, x0, y0, color);
        if (!dashes.empty()) {
          --left;
          skipEmpty();
        }
        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x0 += sx; }
        if (e2 <= dx) { err += dx; y0 += sy; }
      }
    }
  }
}

void RasterPatBlt(DC& dc, const Surface& s, const Rect& r, uint32_t rop, const BrushObject* brush) {
  const BrushPaint paint = PaintOf(dc, brush);
  const int top = std::max(r.top, 0), bottom = std::min(r.bottom, s.height);
  // Operations that do not read the destination paint one colour.
  const uint32_t code = rop >> 16 & 0xFF;
  uint32_t flat = 0;
  const bool plain = code == 0x00 || code == 0xFF || ((code == 0xF0 || code == 0x0F) && paint.kind == BrushPaint::Solid);
  if (plain) flat = 0xFF000000u | (Rop3(rop, paint.color, 0, 0) & 0xFFFFFF);
  for (int y = top; y < bottom; ++y) {
    ForSpan(dc, s, y, r.left, r.right, [&](uint32_t* row, int a, int b) {
      if (plain) {
        std::fill(row + a, row + b, flat);
        return;
      }
      for (int x = a; x < b; ++x) {
        uint32_t p = 0;
        if (!paint.At(x, y, p)) p = 0;
        row[x] = 0xFF000000u | (Rop3(rop, p, 0, row[x]) & 0xFFFFFF);
      }
    });
  }
}

namespace {

// Source pixel for destination column/row under the stretch: nearest
// sample, or the average of the covered area for HALFTONE when shrinking.
struct Sampler {
  const Image& src;
  Rect sr;
  int dw, dh;
  int mode;  // the stretch mode: what a shrink does with the pixels it drops

  bool Inside(int sx, int sy) const { return sx >= 0 && sy >= 0 && sx < src.width && sy < src.height; }
  bool At(int dx, int dy, uint32_t& out) const {
    const int sw = sr.right - sr.left, sh = sr.bottom - sr.top;
    if (mode == COLORONCOLOR || (std::abs(sw) <= std::abs(dw) && std::abs(sh) <= std::abs(dh))) {
      const int sx = sr.left + static_cast<int>(int64_t{dx} * sw / dw) - (sw < 0 ? 1 : 0);
      const int sy = sr.top + static_cast<int>(int64_t{dy} * sh / dh) - (sh < 0 ? 1 : 0);
      if (!Inside(sx, sy)) return false;
      out = src.At(sx, sy);
      return true;
    }
    int ax = sr.left + static_cast<int>(int64_t{dx} * sw / dw), bx = sr.left + static_cast<int>(int64_t{dx + 1} * sw / dw);
    int ay = sr.top + static_cast<int>(int64_t{dy} * sh / dh), by = sr.top + static_cast<int>(int64_t{dy + 1} * sh / dh);
    if (ax > bx) std::swap(ax, bx);
    if (ay > by) std::swap(ay, by);
    bx = std::max(bx, ax + 1);
    by = std::max(by, ay + 1);
    // HALFTONE averages the covered pixels; BLACKONWHITE keeps dark ones
    // (AND of the bits), WHITEONBLACK light ones (OR).
    uint64_t sum[4] = {0, 0, 0, 0}, n = 0;
    uint32_t all = 0xFFFFFFFFu, any = 0;
    for (int y = ay; y < by; ++y)
      for (int x = ax; x < bx; ++x) {
        if (!Inside(x, y)) continue;
        const uint32_t v = src.At(x, y);
        if (mode == HALFTONE)
          for (int c = 0; c < 4; ++c) sum[c] += v >> (8 * c) & 0xFF;
        all &= v;
        any |= v;
        ++n;
      }
    if (!n) return false;
    if (mode == WHITEONBLACK) {
      out = any;
    } else if (mode == HALFTONE) {
      out = 0;
      for (int c = 0; c < 4; ++c) out |= static_cast<uint32_t>((sum[c] + n / 2) / n) << (8 * c);
    } else {
      out = all;
    }
    return true;
  }
};

}  // namespace

void RasterBlit(DC& dc, const Surface& s, const Rect& d, const Image& src, const Rect& sr, uint32_t rop,
                const Image* mask, Point maskOrigin, int64_t key) {
  const int dw = d.right - d.left, dh = d.bottom - d.top;
  if (!dw || !dh || sr.right == sr.left || sr.bottom == sr.top || src.px.empty()) return;
  const BrushPaint paint = PaintOf(dc, dc.State().brush);
  const Sampler sampler{src, sr, std::abs(dw), std::abs(dh), dc.State().stretchMode};
  // Negative extents mirror: walk the destination box and map back.
  const int x0 = std::min(d.left, d.right), x1 = std::max(d.left, d.right);
  const int y0 = std::min(d.top, d.bottom), y1 = std::max(d.top, d.bottom);
  const uint32_t fore = rop & 0xFFFFFF, back = (rop >> 8 & 0xFF0000) | (rop & 0xFFFF);
  if (!mask && dw > 0 && dh > 0 && dw == sr.right - sr.left && dh == sr.bottom - sr.top) {
    // Unstretched and unmasked (pictures drawn at their own size): whole
    // rows, each source pixel found by an offset, no sampling.
    const bool copy = (rop & 0xFFFFFF) == (SRCCOPY & 0xFFFFFF);
    for (int y = std::max(y0, 0); y < std::min(y1, s.height); ++y) {
      const int sy = sr.top + (y - d.top);
      if (sy < 0 || sy >= src.height) continue;
      const uint32_t* from = &src.px[size_t(sy) * size_t(src.width)];
      // Columns whose source pixel lies inside the picture.
      const int first = std::max(x0, d.left - sr.left), last = std::min(x1, d.left - sr.left + src.width);
      ForSpan(dc, s, y, first, last, [&](uint32_t* row, int a, int b) {
        const uint32_t* sp = from + (a + sr.left - d.left);
        uint32_t* out = row + a;
        const int n = b - a;
        if (copy && key < 0) {
          for (int i = 0; i < n; ++i) out[i] = 0xFF000000u | sp[i];
          return;
        }
        for (int i = 0; i < n; ++i) {
          if (key >= 0 && (sp[i] & 0xFFFFFF) == key) continue;
          uint32_t p = 0;
          if (!copy && !paint.At(a + i, y, p)) p = 0;
          out[i] = 0xFF000000u | (Rop3(fore, p, sp[i], out[i]) & 0xFFFFFF);
        }
      });
    }
    return;
  }
  for (int y = std::max(y0, 0); y < std::min(y1, s.height); ++y) {
    ForSpan(dc, s, y, x0, x1, [&](uint32_t* row, int a, int b) {
      for (int x = a; x < b; ++x) {
        const int ix = dw > 0 ? x - d.left : d.left - 1 - x, iy = dh > 0 ? y - d.top : d.top - 1 - y;
        uint32_t sp;
        if (!sampler.At(ix, iy, sp)) continue;
        if (key >= 0 && (sp & 0xFFFFFF) == key) continue;
        uint32_t p = 0;
        if (!paint.At(x, y, p)) p = 0;
        uint32_t code = fore;
        if (mask) {
          const int mx = maskOrigin.x + ix, my = maskOrigin.y + iy;
          const bool set = mx >= 0 && my >= 0 && mx < mask->width && my < mask->height && (mask->At(mx, my) & 0xFFFFFF);
          if (!set) code = back;
        }
        row[x] = 0xFF000000u | (Rop3(code, p, sp, row[x]) & 0xFFFFFF);
      }
    });
  }
}

void RasterAlphaBlend(DC& dc, const Surface& s, const Rect& d, const Image& src, const Rect& sr, BlendFunction bf) {
  const int dw = d.right - d.left, dh = d.bottom - d.top;
  if (dw <= 0 || dh <= 0 || src.px.empty()) return;
  // Blending always picks the nearest pixels, whatever the stretch mode.
  const Sampler sampler{src, sr, dw, dh, COLORONCOLOR};
  const uint32_t ca = bf.SourceConstantAlpha;
  const bool perPixel = bf.AlphaFormat & AC_SRC_ALPHA;
  // At its own size the source is read pixel for pixel (the sampler's
  // nearest pixel, without its divisions).
  const bool same = sr.right - sr.left == dw && sr.bottom - sr.top == dh;
  for (int y = std::max(d.top, 0); y < std::min(d.bottom, s.height); ++y) {
    ForSpan(dc, s, y, d.left, d.right, [&](uint32_t* row, int a, int b) {
      for (int x = a; x < b; ++x) {
        uint32_t sp;
        if (same) {
          const int sx = sr.left + x - d.left, sy = sr.top + y - d.top;
          if (!sampler.Inside(sx, sy)) continue;
          sp = src.At(sx, sy);
        } else if (!sampler.At(x - d.left, y - d.top, sp)) {
          continue;
        }
        // Without a constant alpha, an opaque source pixel replaces the
        // destination and a clear one leaves it: the sums below give the same.
        if (ca == 255 && (!perPixel || sp >> 24 == 255)) {
          row[x] = sp | 0xFF000000u;
          continue;
        }
        if (ca == 255 && sp == 0) continue;
        // Source colours are premultiplied by their own alpha when it is used;
        // the constant alpha scales colour and alpha alike.
        uint32_t out = 0;
        const uint32_t sa = perPixel ? (sp >> 24) * ca / 255 : ca;
        for (int c = 0; c < 4; ++c) {
          uint32_t sc = c == 3 ? (perPixel ? sp >> 24 : 255) : sp >> (8 * c) & 0xFF;
          sc = sc * ca / 255;
          const uint32_t dc8 = row[x] >> (8 * c) & 0xFF;
          out |= std::min<uint32_t>(255, sc + dc8 * (255 - sa) / 255) << (8 * c);
        }
        row[x] = out;
      }
    });
  }
}

std::vector<DPoint> EllipsePoints(DC& dc, const Rect& box) {
  // The outline runs through pixel centres of the inclusive box, so the
  // right and bottom edges stay outside as for rectangles.
  const double l = box.left, t = box.top, r = box.right, b = box.bottom;
  const double cx = (l + r - 1) / 2, cy = (t + b - 1) / 2, rx = (r - l - 1) / 2, ry = (b - t - 1) / 2;
  std::vector<DPoint> pts;
  const int n = 64;
  for (int i = 0; i < n; ++i) {
    double x = cx + rx * std::cos(2 * M_PI * i / n), y = cy + ry * std::sin(2 * M_PI * i / n);
    dc.ToDevice(x, y);
    pts.push_back({x, y});
  }
  return pts;
}

void ClippedSpans(const DC& dc, const Surface& s, int y, int x0, int x1,
                  const std::function<void(uint32_t*, int, int)>& f) {
  ForSpan(dc, s, y, x0, x1, f);
}

}  // namespace gdi
