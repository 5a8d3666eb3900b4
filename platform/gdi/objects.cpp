// Creating pens, brushes, palettes, bitmaps and regions, and the region calls.
#include <cstring>

#include "platform/gdi/context_ops.h"
#include "platform/gdi/emf_records.h"
#include "platform/gdi/raster.h"

namespace gdi {
namespace {

template <class T>
T* Register(std::unique_ptr<T> object) {
  ObjectRegistry& r = ObjectRegistry::Get();
  RegistryLock guard(r.lock);
  return r.Add(std::move(object));
}

uint32_t Le32(std::string_view b, size_t at) {
  uint32_t v = 0;
  if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
  return v;
}

// What a BITMAPINFO header says about its bitmap; false when it is not one
// we can size (core headers and compressed bits included).
struct DibShape {
  int32_t width = 0, height = 0;
  uint16_t bitCount = 0;
  uint32_t compression = 0;
  size_t stride = 0;
  size_t bitsSize = 0;
};

bool ShapeOf(std::string_view bmi, DibShape& out) {
  if (bmi.size() < 40 || Le32(bmi, 0) < 40) return false;
  out.width = static_cast<int32_t>(Le32(bmi, 4));
  out.height = static_cast<int32_t>(Le32(bmi, 8));
  out.bitCount = static_cast<uint16_t>(Le32(bmi, 14) & 0xFFFF);
  out.compression = Le32(bmi, 16);
  if (out.width <= 0 || out.height == 0 || out.width > (1 << 16) || out.height > (1 << 16) ||
      out.height < -(1 << 16))
    return false;
  switch (out.bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
  }
  out.stride = ((size_t(out.width) * out.bitCount + 31) / 32) * 4;
  out.bitsSize = out.stride * size_t(out.height < 0 ? -int64_t{out.height} : out.height);
  return true;
}

}  // namespace

HPEN CreatePen(int style, int width, COLORREF color) {
  LogPen lp;
  lp.lopnStyle = static_cast<uint32_t>(style);
  lp.lopnWidth.x = width;
  lp.lopnColor = color;
  return CreatePenIndirect(lp);
}

HPEN CreatePenIndirect(const LogPen& lp) {
  if ((lp.lopnStyle & PS_STYLE_MASK) > PS_INSIDEFRAME) return nullptr;
  auto p = std::make_unique<PenObject>(false);
  p->style = lp.lopnStyle;
  p->width = static_cast<uint32_t>(std::max(0, lp.lopnWidth.x));
  p->color = lp.lopnColor;
  return Register(std::move(p));
}

HPEN ExtCreatePen(uint32_t style, uint32_t width, const LogBrush& brush, uint32_t styleCount, const uint32_t* styles) {
  const uint32_t type = style & PS_TYPE_MASK;
  if (type != PS_COSMETIC && type != PS_GEOMETRIC) return nullptr;
  if ((style & PS_STYLE_MASK) > PS_ALTERNATE) return nullptr;
  // A cosmetic pen is one pixel wide; user styles need their dash list.
  if (type == PS_COSMETIC && width != 1) return nullptr;
  if ((style & PS_STYLE_MASK) == PS_USERSTYLE) {
    if (styleCount == 0 || styleCount > 16 || !styles) return nullptr;
  } else if (styleCount != 0) {
    return nullptr;
  }
  auto p = std::make_unique<PenObject>(false);
  p->extended = true;
  p->style = style;
  p->width = width;
  p->color = brush.lbColor;
  p->brushStyle = brush.lbStyle;
  p->hatch = brush.lbHatch;
  if (styles) p->styleEntries.assign(styles, styles + styleCount);
  return Register(std::move(p));
}

HBRUSH CreateBrushIndirect(const LogBrush& lb) {
  if (lb.lbStyle != BS_SOLID && lb.lbStyle != BS_NULL && lb.lbStyle != BS_HATCHED) return nullptr;
  if (lb.lbStyle == BS_HATCHED && lb.lbHatch > HS_DIAGCROSS) return nullptr;
  auto b = std::make_unique<BrushObject>(false);
  b->style = lb.lbStyle;
  b->color = lb.lbColor;
  b->hatch = lb.lbStyle == BS_HATCHED ? lb.lbHatch : 0;
  return Register(std::move(b));
}

HBRUSH CreateSolidBrush(COLORREF color) { return CreateBrushIndirect({BS_SOLID, color, 0}); }

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < 0) return nullptr;
  return CreateBrushIndirect({BS_HATCHED, color, static_cast<uint32_t>(hatch)});
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  ObjectRegistry& r = ObjectRegistry::Get();
  RegistryLock guard(r.lock);
  if (!r.LiveAs<BitmapObject>(bitmap, GdiObject::Kind::Bitmap)) return nullptr;
  SyncBitmap(*bitmap);
  auto b = std::make_unique<BrushObject>(false);
  b->style = BS_PATTERN;
  b->bmi = bitmap->bmi;
  b->bits = bitmap->bits;
  b->mono = bitmap->bitCount == 1;
  return r.Add(std::move(b));
}

HBRUSH CreateDIBPatternBrushPt(std::string_view packed, uint32_t usage) {
  DibShape shape;
  if (usage > DIB_PAL_COLORS || !ShapeOf(packed, shape) || shape.compression != 0) return nullptr;
  const uint32_t headerSize = Le32(packed, 0);
  const uint32_t used = Le32(packed, 32);
  const size_t colours = used ? used : (shape.bitCount <= 8 ? size_t{1} << shape.bitCount : 0);
  const size_t tableSize = colours * (usage == DIB_PAL_COLORS ? 2 : 4);
  const size_t bmiSize = headerSize + tableSize;
  if (bmiSize > packed.size() || packed.size() - bmiSize < shape.bitsSize) return nullptr;
  auto b = std::make_unique<BrushObject>(false);
  b->style = BS_DIBPATTERNPT;
  b->usage = usage;
  b->bmi = std::string(packed.substr(0, bmiSize));
  b->bits = std::string(packed.substr(bmiSize, shape.bitsSize));
  return Register(std::move(b));
}

HPALETTE CreatePalette(const PaletteEntry* entries, int count) {
  if (count <= 0 || count > 1024 || !entries) return nullptr;
  auto p = std::make_unique<PaletteObject>(false);
  p->entries.assign(entries, entries + count);
  return Register(std::move(p));
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, bool) {
  return WithDC(dc, static_cast<HPALETTE>(nullptr), [palette](DC& d) -> HPALETTE {
    ObjectRegistry& r = ObjectRegistry::Get();
    if (!r.LiveAs<PaletteObject>(palette, GdiObject::Kind::Palette)) return nullptr;
    PaletteObject* previous = r.Select(d.State().palette, palette);
    if (MetafileDC* m = d.AsMetafile()) m->RecordSelect(palette);
    return previous;
  });
}

unsigned RealizePalette(HDC dc) {
  return WithDC(dc, 0u, [](DC& d) {
    EmfRecordBuilder b(EMR_REALIZEPALETTE);
    Emit(d, b);
    return 0u;  // a true-colour device maps no entries
  });
}

HBITMAP CreateDIBitmap(std::string_view bitmapInfo, std::string_view bits) {
  DibShape shape;
  if (!ShapeOf(bitmapInfo, shape)) return nullptr;
  const bool packed = shape.compression == 1 || shape.compression == 2 || shape.compression == 4 ||
                      shape.compression == 5;
  if (!packed && bits.size() < shape.bitsSize) return nullptr;
  auto b = std::make_unique<BitmapObject>();
  b->bmi = std::string(bitmapInfo);
  b->bits = std::string(packed ? bits : bits.substr(0, shape.bitsSize));
  b->width = shape.width;
  b->height = shape.height;
  b->bitCount = shape.bitCount;
  return Register(std::move(b));
}

// --- regions ---------------------------------------------------------------------------

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  auto g = std::make_unique<RegionObject>();
  // Corners may come in any order, as GDI accepts them.
  g->region = Region::FromRect({std::min(left, right), std::min(top, bottom), std::max(left, right),
                                std::max(top, bottom)});
  return Register(std::move(g));
}

HRGN CreateRectRgnIndirect(const Rect& r) { return CreateRectRgn(r.left, r.top, r.right, r.bottom); }

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
  ObjectRegistry& r = ObjectRegistry::Get();
  RegistryLock guard(r.lock);
  using K = GdiObject::Kind;
  if (!r.LiveAs<RegionObject>(dest, K::Region) || !r.LiveAs<RegionObject>(src1, K::Region)) return RGN_ERROR;
  if (mode < RGN_AND || mode > RGN_COPY) return RGN_ERROR;
  if (mode == RGN_COPY) {
    dest->region = src1->region;
  } else {
    if (!r.LiveAs<RegionObject>(src2, K::Region)) return RGN_ERROR;
    dest->region = Region::Combine(src1->region, src2->region, mode);
  }
  return dest->region.Kind();
}

int GetRgnBox(HRGN rgn, Rect& box) {
  ObjectRegistry& r = ObjectRegistry::Get();
  RegistryLock guard(r.lock);
  if (!r.LiveAs<RegionObject>(rgn, GdiObject::Kind::Region)) return RGN_ERROR;
  box = rgn->region.Box();
  return rgn->region.Kind();
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  ObjectRegistry& r = ObjectRegistry::Get();
  RegistryLock guard(r.lock);
  if (!r.LiveAs<RegionObject>(rgn, GdiObject::Kind::Region)) return RGN_ERROR;
  rgn->region.Offset(dx, dy);
  return rgn->region.Kind();
}

bool PtInRegion(HRGN rgn, int x, int y) {
  ObjectRegistry& r = ObjectRegistry::Get();
  RegistryLock guard(r.lock);
  return r.LiveAs<RegionObject>(rgn, GdiObject::Kind::Region) && rgn->region.Contains(x, y);
}

bool EqualRgn(HRGN a, HRGN b) {
  ObjectRegistry& r = ObjectRegistry::Get();
  RegistryLock guard(r.lock);
  using K = GdiObject::Kind;
  return r.LiveAs<RegionObject>(a, K::Region) && r.LiveAs<RegionObject>(b, K::Region) && a->region == b->region;
}

uint32_t GetRegionData(HRGN rgn, uint32_t size, void* data) {
  ObjectRegistry& r = ObjectRegistry::Get();
  RegistryLock guard(r.lock);
  if (!r.LiveAs<RegionObject>(rgn, GdiObject::Kind::Region)) return 0;
  const std::string bytes = rgn->region.ToRgnData();
  if (data && size >= bytes.size()) std::memcpy(data, bytes.data(), bytes.size());
  else if (data) return 0;
  return static_cast<uint32_t>(bytes.size());
}

HRGN ExtCreateRegion(const XForm* xf, uint32_t size, const void* data) {
  if (!data) return nullptr;
  Region region;
  try {
    region = Region::FromRgnData(std::string_view(static_cast<const char*>(data), size));
  } catch (const EmfError&) {
    return nullptr;
  }
  if (xf && !(*xf == XForm{})) {
    // Only scaling and translation keep rectangles rectangles; each one is
    // mapped by its corners.
    if (xf->eM12 != 0 || xf->eM21 != 0) return nullptr;
    std::vector<Rect> mapped;
    for (const Rect& rc : region.Rects()) {
      const double x0 = rc.left * xf->eM11 + xf->eDx, x1 = rc.right * xf->eM11 + xf->eDx;
      const double y0 = rc.top * xf->eM22 + xf->eDy, y1 = rc.bottom * xf->eM22 + xf->eDy;
      mapped.push_back({RoundHalfUp(std::min(x0, x1)), RoundHalfUp(std::min(y0, y1)), RoundHalfUp(std::max(x0, x1)),
                        RoundHalfUp(std::max(y0, y1))});
    }
    region = Region::FromRects(mapped);
  }
  auto g = std::make_unique<RegionObject>();
  g->region = std::move(region);
  return Register(std::move(g));
}

}  // namespace gdi
