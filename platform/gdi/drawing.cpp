// The drawing calls. The recorder turns them into records, a memory context
// with a 32-bit bitmap into pixels (raster_*.cpp); other contexts keep the
// state they change (the current position) and report success.
#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "platform/gdi/context_ops.h"
#include "platform/gdi/emf_records.h"
#include "platform/gdi/font_engine.h"
#include "platform/gdi/raster.h"

namespace gdi {
namespace {

bool PolyRecord(HDC dc, uint32_t type, const Point* points, int count, int minimum, int multiple, bool fromCurrent) {
  return WithDC(dc, false, [&](DC& d) {
    if (!points || count < minimum || (multiple > 1 && count % multiple != (type == EMR_POLYBEZIER ? 1 : 0)))
      return false;
    std::vector<Point> all;
    if (fromCurrent) all.push_back(d.State().currentPosition);
    all.insert(all.end(), points, points + count);
    const Rect box = DeviceBox(d, all.data(), all.size());
    if (fromCurrent) d.State().currentPosition = points[count - 1];
    RasterPoly(d, type, all);
    if (MetafileDC* m = d.AsMetafile()) {
      EmfRecordBuilder b(type);
      b.RectL(box).U32(static_cast<uint32_t>(count));
      for (int i = 0; i < count; ++i) b.PointL(points[i]);
      m->Record(b.Finish());
      m->AddBounds(box);
    }
    return true;
  });
}

template <class Count>
bool PolyPolyRecord(HDC dc, uint32_t type, const Point* points, const Count* counts, int polys, int minimum) {
  return WithDC(dc, false, [&](DC& d) {
    if (!points || !counts || polys <= 0) return false;
    uint64_t total = 0;
    for (int i = 0; i < polys; ++i) {
      if (static_cast<int64_t>(counts[i]) < minimum) return false;
      total += static_cast<uint64_t>(counts[i]);
    }
    if (total > (1u << 26)) return false;
    const Rect box = DeviceBox(d, points, static_cast<size_t>(total));
    RasterPolyPoly(d, type == EMR_POLYPOLYGON, points, std::vector<uint32_t>(counts, counts + polys));
    if (MetafileDC* m = d.AsMetafile()) {
      EmfRecordBuilder b(type);
      b.RectL(box).U32(static_cast<uint32_t>(polys)).U32(static_cast<uint32_t>(total));
      for (int i = 0; i < polys; ++i) b.U32(static_cast<uint32_t>(counts[i]));
      for (uint64_t i = 0; i < total; ++i) b.PointL(points[i]);
      m->Record(b.Finish());
      m->AddBounds(box);
    }
    return true;
  });
}

// Rectangle-shaped figures: the box is the logical rectangle as called,
// the bounds its device image without the exclusive right and bottom edge.
bool BoxRecord(HDC dc, uint32_t type, const Rect& box, const std::vector<int32_t>& extra) {
  return WithDC(dc, false, [&](DC& d) {
    RasterBox(d, type, box, extra.data());
    if (MetafileDC* m = d.AsMetafile()) {
      EmfRecordBuilder b(type);
      b.RectL(box);
      for (int32_t v : extra) b.I32(v);
      m->Record(b.Finish());
      Rect device = DeviceBoxOfRect(d, box);
      if (device.right > device.left) --device.right;
      if (device.bottom > device.top) --device.bottom;
      m->AddBounds(device);
    }
    return true;
  });
}

// A blit without a source bitmap: a fill of the destination with the brush.
void RecordFill(DC& d, int x, int y, int cx, int cy, uint32_t rop) {
  MetafileDC* m = d.AsMetafile();
  if (!m) return;
  Rect device = DeviceBoxOfRect(d, {x, y, x + cx, y + cy});
  if (device.right > device.left) --device.right;
  if (device.bottom > device.top) --device.bottom;
  EmfRecordBuilder b(EMR_BITBLT);
  b.RectL(device).I32(x).I32(y).I32(cx).I32(cy).U32(rop).I32(0).I32(0).XFormL(XForm{}).U32(0).U32(0);
  b.U32(0).U32(0).U32(0).U32(0);
  m->Record(b.Finish());
  m->AddBounds(device);
}

bool UsesSource(uint32_t rop) { return (((rop >> 2) ^ rop) & 0x330000) != 0; }

// The source bitmap of a blit: the part of the memory context's bitmap
// the blit reads when its rows can be cut out byte-wise (8 bits and more,
// uncompressed); otherwise the whole bitmap with the source origin kept.
struct SourceDib {
  std::string bmi, bits;
  int32_t xSrc = 0, ySrc = 0;
};

SourceDib SourceOf(const BitmapObject& b, int x, int y, int cx, int cy) {
  SourceDib s{b.bmi, b.bits, x, y};
  uint32_t compression = 0;
  std::memcpy(&compression, b.bmi.data() + 16, 4);
  const int32_t h = b.height < 0 ? -b.height : b.height;
  if (b.bitCount < 8 || (compression != 0 && compression != 3) || cx <= 0 || cy <= 0 || x < 0 || y < 0 ||
      x + int64_t{cx} > b.width || y + int64_t{cy} > h)
    return s;
  const size_t bpp = b.bitCount / 8;
  const size_t stride = ((size_t(b.width) * b.bitCount + 31) / 32) * 4;
  const size_t outStride = ((size_t(cx) * b.bitCount + 31) / 32) * 4;
  std::string bits(outStride * size_t(cy), '\0');
  for (int row = 0; row < cy; ++row) {
    // Rows are stored bottom-up unless the height is negative.
    const int32_t srcRow = b.height < 0 ? y + row : h - 1 - (y + row);
    const int32_t dstRow = cy - 1 - row;
    std::memcpy(&bits[size_t(dstRow) * outStride], b.bits.data() + size_t(srcRow) * stride + size_t(x) * bpp,
                size_t(cx) * bpp);
  }
  std::string bmi = b.bmi;
  const int32_t w = cx, hh = cy;
  const uint32_t image = static_cast<uint32_t>(bits.size());
  std::memcpy(&bmi[4], &w, 4);
  std::memcpy(&bmi[8], &hh, 4);
  std::memcpy(&bmi[20], &image, 4);
  return {std::move(bmi), std::move(bits), 0, 0};
}

void PutDib(EmfRecordBuilder& b, uint32_t offBmi, const std::string& bmi, const std::string& bits) {
  const uint32_t cbBmi = static_cast<uint32_t>(bmi.size());
  b.U32(bmi.empty() ? 0 : offBmi).U32(cbBmi);
  b.U32(bits.empty() ? 0 : offBmi + ((cbBmi + 3) & ~3u)).U32(static_cast<uint32_t>(bits.size()));
}

BitmapObject* SourceBitmap(HDC src) {
  ObjectRegistry& r = ObjectRegistry::Get();
  if (!r.Live(src)) return nullptr;
  return src->State().bitmap;
}

enum class BltKind { Bit, Stretch, Mask, Alpha };

bool Blt(HDC dc, BltKind kind, int x, int y, int cx, int cy, HDC src, int xs, int ys, int cxs, int cys, uint32_t rop,
         HBITMAP mask, int xm, int ym) {
  return WithDC(dc, false, [&](DC& d) {
    const bool needsSource = kind == BltKind::Alpha || UsesSource(rop);
    if (!needsSource) {
      RecordFill(d, x, y, cx, cy, rop);
      RasterBlt(d, x, y, cx, cy, nullptr, {}, rop);
      return true;
    }
    BitmapObject* bitmap = SourceBitmap(src);
    if (!bitmap) return false;
    SyncBitmap(*bitmap);
    const bool stretch = kind == BltKind::Stretch || kind == BltKind::Alpha;
    MetafileDC* m = d.AsMetafile();
    if (!m) {
      Surface surface;
      if (!SurfaceOf(d, surface)) return true;
      Image picture;
      if (!DecodeDib(bitmap->bmi, bitmap->bits, picture)) return false;
      const Rect from = SourceRect(xs, ys, stretch ? cxs : cx, stretch ? cys : cy);
      if (kind == BltKind::Alpha) {
        BlendFunction bf;
        bf.SourceConstantAlpha = static_cast<uint8_t>(rop >> 16);
        bf.AlphaFormat = static_cast<uint8_t>(rop >> 24);
        return RasterBlend(d, x, y, cx, cy, picture, from, bf);
      }
      Image maskImage;
      ObjectRegistry& reg = ObjectRegistry::Get();
      BitmapObject* maskBitmap = mask ? reg.LiveAs<BitmapObject>(mask, GdiObject::Kind::Bitmap) : nullptr;
      if (maskBitmap) SyncBitmap(*maskBitmap);
      const bool masked = maskBitmap && DecodeDib(maskBitmap->bmi, maskBitmap->bits, maskImage);
      return RasterBlt(d, x, y, cx, cy, &picture, from, rop, masked ? &maskImage : nullptr, {xm, ym});
    }
    const SourceDib dib = SourceOf(*bitmap, xs, ys, stretch ? cxs : cx, stretch ? cys : cy);
    const uint32_t type = kind == BltKind::Bit ? EMR_BITBLT
                          : kind == BltKind::Stretch ? EMR_STRETCHBLT
                          : kind == BltKind::Mask ? EMR_MASKBLT
                                                  : EMR_ALPHABLEND;
    Rect device = DeviceBoxOfRect(d, {x, y, x + cx, y + cy});
    if (device.right > device.left) --device.right;
    if (device.bottom > device.top) --device.bottom;
    const uint32_t fixed = type == EMR_BITBLT ? 100 : type == EMR_MASKBLT ? 128 : 108;
    EmfRecordBuilder b(type);
    b.RectL(device).I32(x).I32(y).I32(cx).I32(cy).U32(rop).I32(dib.xSrc).I32(dib.ySrc);
    b.XFormL(src->State().world).U32(src->State().bkColor).U32(DIB_RGB_COLORS);
    PutDib(b, fixed, dib.bmi, dib.bits);
    const uint32_t srcEnd = fixed + ((static_cast<uint32_t>(dib.bmi.size()) + 3) & ~3u) +
                            ((static_cast<uint32_t>(dib.bits.size()) + 3) & ~3u);
    ObjectRegistry& r = ObjectRegistry::Get();
    BitmapObject* maskBitmap = mask && r.LiveAs<BitmapObject>(mask, GdiObject::Kind::Bitmap) ? mask : nullptr;
    if (maskBitmap) SyncBitmap(*maskBitmap);
    if (stretch) b.I32(cxs).I32(cys);
    if (type == EMR_MASKBLT) {
      b.I32(xm).I32(ym).U32(DIB_RGB_COLORS);
      if (maskBitmap)
        PutDib(b, srcEnd, maskBitmap->bmi, maskBitmap->bits);
      else
        b.U32(0).U32(0).U32(0).U32(0);
    }
    b.Bytes(dib.bmi).Align4().Bytes(dib.bits).Align4();
    if (maskBitmap) b.Bytes(maskBitmap->bmi).Align4().Bytes(maskBitmap->bits);
    m->Record(b.Finish());
    m->AddBounds(device);
    return true;
  });
}

}  // namespace

bool LineTo(HDC dc, int x, int y) {
  return WithDC(dc, false, [&](DC& d) {
    const Point line[2] = {d.State().currentPosition, {x, y}};
    d.State().currentPosition = {x, y};
    RasterLine(d, line[0], line[1]);
    if (MetafileDC* m = d.AsMetafile()) {
      EmfRecordBuilder b(EMR_LINETO);
      b.PointL({x, y});
      m->Record(b.Finish());
      m->AddBounds(DeviceBox(d, line, 2));
    }
    return true;
  });
}

bool Polygon(HDC dc, const Point* p, int n) { return PolyRecord(dc, EMR_POLYGON, p, n, 2, 1, false); }
bool Polyline(HDC dc, const Point* p, int n) { return PolyRecord(dc, EMR_POLYLINE, p, n, 2, 1, false); }
bool PolylineTo(HDC dc, const Point* p, int n) { return PolyRecord(dc, EMR_POLYLINETO, p, n, 1, 1, true); }
bool PolyBezier(HDC dc, const Point* p, int n) { return PolyRecord(dc, EMR_POLYBEZIER, p, n, 4, 3, false); }
bool PolyBezierTo(HDC dc, const Point* p, int n) { return PolyRecord(dc, EMR_POLYBEZIERTO, p, n, 3, 3, true); }

bool PolyPolygon(HDC dc, const Point* points, const int* counts, int polygons) {
  return PolyPolyRecord(dc, EMR_POLYPOLYGON, points, counts, polygons, 2);
}

bool PolyPolyline(HDC dc, const Point* points, const uint32_t* counts, int polylines) {
  return PolyPolyRecord(dc, EMR_POLYPOLYLINE, points, counts, polylines, 2);
}

bool Rectangle(HDC dc, int l, int t, int r, int b) { return BoxRecord(dc, EMR_RECTANGLE, {l, t, r, b}, {}); }
bool Ellipse(HDC dc, int l, int t, int r, int b) { return BoxRecord(dc, EMR_ELLIPSE, {l, t, r, b}, {}); }
bool RoundRect(HDC dc, int l, int t, int r, int b, int w, int h) {
  return BoxRecord(dc, EMR_ROUNDRECT, {l, t, r, b}, {w, h});
}
bool Arc(HDC dc, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
  return BoxRecord(dc, EMR_ARC, {l, t, r, b}, {x1, y1, x2, y2});
}
bool Chord(HDC dc, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
  return BoxRecord(dc, EMR_CHORD, {l, t, r, b}, {x1, y1, x2, y2});
}
bool Pie(HDC dc, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
  return BoxRecord(dc, EMR_PIE, {l, t, r, b}, {x1, y1, x2, y2});
}

namespace {

// A logical region in device units, and the record box of it (inclusive;
// empty regions give an inverted box).
Region DeviceRegion(const DC& d, const Region& logical, Rect& box) {
  std::vector<Rect> device;
  for (const Rect& rc : logical.Rects()) device.push_back(DeviceBoxOfRect(d, rc));
  Region out = Region::FromRects(device);
  box = out.Box();
  if (out.Empty()) box = {0, 0, -1, -1};
  else --box.right, --box.bottom;
  return out;
}

}  // namespace

bool FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int w, int h) {
  return WithDC(dc, false, [&](DC& d) {
    ObjectRegistry& reg = ObjectRegistry::Get();
    if (!reg.LiveAs<RegionObject>(rgn, GdiObject::Kind::Region) ||
        !reg.LiveAs<BrushObject>(brush, GdiObject::Kind::Brush) || w <= 0 || h <= 0)
      return false;
    Rect box;
    const Region device = DeviceRegion(d, rgn->region, box);
    RasterFrameRegion(d, device, brush, w, h);
    if (MetafileDC* m = d.AsMetafile()) {
      const std::string data = device.ToRgnData();
      EmfRecordBuilder b(EMR_FRAMERGN);
      b.RectL(box).U32(static_cast<uint32_t>(data.size())).U32(m->Handle(brush)).I32(w).I32(h).Bytes(data);
      m->Record(b.Finish());
      if (!device.Empty()) m->AddBounds(box);
    }
    return true;
  });
}

bool InvertRgn(HDC dc, HRGN rgn) {
  return WithDC(dc, false, [&](DC& d) {
    if (!ObjectRegistry::Get().LiveAs<RegionObject>(rgn, GdiObject::Kind::Region)) return false;
    RasterFillRgn(d, rgn->region.Rects(), nullptr, DSTINVERT);
    if (MetafileDC* m = d.AsMetafile()) {
      Rect box;
      const Region device = DeviceRegion(d, rgn->region, box);
      const std::string data = device.ToRgnData();
      EmfRecordBuilder b(EMR_INVERTRGN);
      b.RectL(box).U32(static_cast<uint32_t>(data.size())).Bytes(data);
      m->Record(b.Finish());
      if (!device.Empty()) m->AddBounds(box);
    }
    return true;
  });
}

bool ExtFloodFill(HDC dc, int x, int y, COLORREF color, uint32_t type) {
  return WithDC(dc, false, [&](DC& d) {
    if (type > FLOODFILLSURFACE) return false;
    MetafileDC* m = d.AsMetafile();
    if (!m) return RasterFloodFill(d, x, y, color, type);
    EmfRecordBuilder b(EMR_EXTFLOODFILL);
    b.I32(x).I32(y).U32(color & 0xFFFFFF).U32(type);
    m->Record(b.Finish());
    // The fill may reach anywhere inside the clip.
    Rect reach = d.State().hasClip ? d.State().clip.Box()
                                    : Rect{0, 0, d.DeviceCaps(HORZRES), d.DeviceCaps(VERTRES)};
    if (reach.right > reach.left && reach.bottom > reach.top) {
      --reach.right, --reach.bottom;
      m->AddBounds(reach);
    }
    return true;
  });
}

int FillRect(HDC dc, const Rect& r, HBRUSH brush) {
  return WithDC(dc, 0, [&](DC& d) {
    ObjectRegistry& reg = ObjectRegistry::Get();
    if (!reg.LiveAs<BrushObject>(brush, GdiObject::Kind::Brush)) return 0;
    // Recorded as GDI does it: the brush selected around a pattern blit.
    MetafileDC* m = d.AsMetafile();
    BrushObject* current = d.State().brush;
    if (m && brush != current) m->RecordSelect(brush);
    RecordFill(d, r.left, r.top, r.right - r.left, r.bottom - r.top, PATCOPY);
    RasterFillRgn(d, {r}, brush, PATCOPY);
    if (m && brush != current && current) m->RecordSelect(current);
    return 1;
  });
}

bool FillRgn(HDC dc, HRGN rgn, HBRUSH brush) {
  return WithDC(dc, false, [&](DC& d) {
    ObjectRegistry& reg = ObjectRegistry::Get();
    if (!reg.LiveAs<RegionObject>(rgn, GdiObject::Kind::Region) ||
        !reg.LiveAs<BrushObject>(brush, GdiObject::Kind::Brush))
      return false;
    RasterFillRgn(d, rgn->region.Rects(), brush, PATCOPY);
    if (MetafileDC* m = d.AsMetafile()) {
      const uint32_t index = m->Handle(brush);
      // The region is taken in logical units by the call; the record holds
      // it in device units.
      std::vector<Rect> device;
      for (const Rect& rc : rgn->region.Rects()) device.push_back(DeviceBoxOfRect(d, rc));
      const Region deviceRegion = Region::FromRects(device);
      const std::string data = deviceRegion.ToRgnData();
      Rect box = deviceRegion.Box();
      if (deviceRegion.Empty()) box = {0, 0, -1, -1};
      else --box.right, --box.bottom;
      EmfRecordBuilder b(EMR_FILLRGN);
      b.RectL(box).U32(static_cast<uint32_t>(data.size())).U32(index).Bytes(data);
      m->Record(b.Finish());
      if (!deviceRegion.Empty()) m->AddBounds(box);
    }
    return true;
  });
}

bool PatBlt(HDC dc, int x, int y, int w, int h, uint32_t rop) {
  return WithDC(dc, false, [&](DC& d) {
    if (UsesSource(rop)) return false;
    RecordFill(d, x, y, w, h, rop);
    RasterBlt(d, x, y, w, h, nullptr, {}, rop);
    return true;
  });
}

bool BitBlt(HDC dc, int x, int y, int cx, int cy, HDC src, int x1, int y1, uint32_t rop) {
  return Blt(dc, BltKind::Bit, x, y, cx, cy, src, x1, y1, cx, cy, rop, nullptr, 0, 0);
}

bool StretchBlt(HDC dc, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, uint32_t rop) {
  return Blt(dc, BltKind::Stretch, x, y, w, h, src, xs, ys, ws, hs, rop, nullptr, 0, 0);
}

bool MaskBlt(HDC dc, int x, int y, int w, int h, HDC src, int xs, int ys, HBITMAP mask, int xm, int ym, uint32_t rop) {
  return Blt(dc, BltKind::Mask, x, y, w, h, src, xs, ys, w, h, rop, mask, xm, ym);
}

bool AlphaBlend(HDC dc, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, BlendFunction bf) {
  const uint32_t packed = uint32_t{bf.BlendOp} | uint32_t{bf.BlendFlags} << 8 |
                          uint32_t{bf.SourceConstantAlpha} << 16 | uint32_t{bf.AlphaFormat} << 24;
  return Blt(dc, BltKind::Alpha, x, y, w, h, src, xs, ys, ws, hs, packed, nullptr, 0, 0);
}

namespace {

int32_t InfoHeight(std::string_view bmi) {
  int32_t h = 0;
  if (bmi.size() >= 12) std::memcpy(&h, bmi.data() + 8, 4);
  return h;
}

}  // namespace

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, std::string_view bits, std::string_view bitmapInfo, uint32_t usage, uint32_t rop) {
  return WithDC(dc, 0, [&](DC& d) {
    if (bitmapInfo.size() < 40 || usage > DIB_PAL_COLORS) return 0;
    const int32_t h = InfoHeight(bitmapInfo);
    if (!d.AsMetafile()) {
      Image picture;
      if (!UsesSource(rop)) RasterBlt(d, xDest, yDest, destWidth, destHeight, nullptr, {}, rop);
      else if (DecodeDib(bitmapInfo, bits, picture))
        RasterBlt(d, xDest, yDest, destWidth, destHeight, &picture,
                  // Source rows count from the bottom of the DIB.
                  SourceRect(xSrc, int64_t{picture.height} - ySrc - srcHeight, srcWidth, srcHeight), rop);
    }
    if (MetafileDC* m = d.AsMetafile()) {
      Rect device = DeviceBoxOfRect(d, {xDest, yDest, xDest + destWidth, yDest + destHeight});
      if (device.right > device.left) --device.right;
      if (device.bottom > device.top) --device.bottom;
      EmfRecordBuilder b(EMR_STRETCHDIBITS);
      b.RectL(device).I32(xDest).I32(yDest).I32(xSrc).I32(ySrc).I32(srcWidth).I32(srcHeight);
      const bool withBits = UsesSource(rop);
      const std::string bmi(bitmapInfo), data(withBits ? bits : std::string_view());
      PutDib(b, 80, withBits ? bmi : std::string(), data);
      b.U32(usage).U32(rop).I32(destWidth).I32(destHeight);
      if (withBits) b.Bytes(bmi).Align4().Bytes(data);
      m->Record(b.Finish());
      m->AddBounds(device);
    }
    return h < 0 ? -h : h;
  });
}

int SetDIBitsToDevice(HDC dc, int xDest, int yDest, uint32_t w, uint32_t h, int xSrc, int ySrc, uint32_t startScan,
                      uint32_t lines, std::string_view bits, std::string_view bitmapInfo, uint32_t usage) {
  return WithDC(dc, 0, [&](DC& d) {
    if (bitmapInfo.size() < 40 || usage > DIB_PAL_COLORS || lines == 0) return 0;
    // The bits hold only the scan lines startScan .. startScan + lines - 1 of
    // the whole DIB, counted from its bottom row (top row when top-down); the
    // source rectangle is given in the whole DIB's rows. The band covers the
    // destination rows of the source rows it carries.
    const bool core = bitmapInfo.size() >= 4 && static_cast<uint8_t>(bitmapInfo[0]) == 12;
    const bool topDown = InfoHeight(bitmapInfo) < 0 && !core;
    const int64_t scans = std::min<int64_t>(lines, kMaxRasterSide);
    const int64_t r0 = std::max<int64_t>(ySrc, startScan), r1 = std::min<int64_t>(int64_t{ySrc} + h, int64_t{startScan} + scans);
    // Destination rows run top to bottom; bottom-up rows count upwards.
    const int64_t destTop = topDown ? int64_t{yDest} + (r0 - ySrc) : int64_t{yDest} + (int64_t{ySrc} + h - r1);
    if (!d.AsMetafile()) {
      std::string band(bitmapInfo);
      const int32_t bandHeight = static_cast<int32_t>(topDown ? -scans : scans);
      if (!core) std::memcpy(&band[8], &bandHeight, 4);
      Image picture;
      if (!core && r0 < r1 && DecodeDib(band, bits, picture)) {
        const int64_t srcTop = topDown ? r0 - startScan : int64_t{startScan} + scans - r1;
        RasterBlt(d, xDest, static_cast<int>(std::clamp<int64_t>(destTop, INT32_MIN, INT32_MAX)), static_cast<int>(w),
                  static_cast<int>(r1 - r0), &picture, SourceRect(xSrc, srcTop, w, r1 - r0), SRCCOPY);
      }
    }
    if (MetafileDC* m = d.AsMetafile()) {
      // The bounds are those of the band's own rows, as the platform keeps
      // them; a band outside the source rectangle is bounded by the whole.
      Rect box{xDest, yDest, xDest + static_cast<int32_t>(w), yDest + static_cast<int32_t>(h)};
      if (r0 < r1) {
        box.top = static_cast<int32_t>(std::clamp<int64_t>(destTop, INT32_MIN, INT32_MAX));
        box.bottom = static_cast<int32_t>(std::clamp<int64_t>(destTop + (r1 - r0), INT32_MIN, INT32_MAX));
      }
      Rect device = DeviceBoxOfRect(d, box);
      if (device.right > device.left) --device.right;
      if (device.bottom > device.top) --device.bottom;
      EmfRecordBuilder b(EMR_SETDIBITSTODEVICE);
      b.RectL(device).I32(xDest).I32(yDest).I32(xSrc).I32(ySrc).I32(static_cast<int32_t>(w)).I32(static_cast<int32_t>(h));
      const std::string bmi(bitmapInfo), data(bits);
      PutDib(b, 76, bmi, data);
      b.U32(usage).U32(startScan).U32(lines);
      b.Bytes(bmi).Align4().Bytes(data);
      m->Record(b.Finish());
      m->AddBounds(device);
    }
    return static_cast<int>(lines);
  });
}

// --- text ------------------------------------------------------------------------------

namespace {

// Logical advances of glyph indices, rounded as the character path rounds.
bool GlyphAdvances(DC& d, std::u16string_view glyphs, std::vector<int32_t>& dx) {
  const SizedFont* font = d.RealisedFont();
  if (!font) return false;
  const double sx = d.ScaleX();
  const bool identity = d.Identity();
  const int32_t extra = identity ? d.State().characterExtra : RoundHalfUp(d.State().characterExtra * sx);
  int64_t device = 0, previous = 0;
  for (char16_t g : glyphs) {
    device += font->Advance(g) + extra;
    const int64_t edge = identity || sx <= 0 ? device : RoundHalfUp(device / sx);
    dx.push_back(static_cast<int32_t>(edge - previous));
    previous = edge;
  }
  return true;
}

template <class Text>
bool TextOutRecord(HDC dc, int x, int y, uint32_t options, const Rect* rect, Text text, const int* callerDx) {
  constexpr bool wide = std::is_same_v<Text, std::u16string_view>;
  return WithDC(dc, false, [&](DC& d) {
    if (text.size() > (1u << 24)) return false;
    // The spacing always travels with the text: the caller's, or the
    // advances of the one text layout (extra and justification included).
    std::vector<int32_t> dx;
    const size_t perChar = (options & ETO_PDY) ? 2 : 1;
    if (callerDx) {
      dx.assign(callerDx, callerDx + text.size() * perChar);
    } else if (wide && (options & ETO_GLYPH_INDEX)) {
      if (!GlyphAdvances(d, std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()), dx))
        return false;
      options &= ~ETO_PDY;
    } else {
      std::vector<int64_t> edges;
      if constexpr (wide) {
        if (!TextEdges(dc, text, edges, nullptr)) return false;
      } else {
        std::vector<int> byteEdges(text.size());
        Size ignored;
        if (!GetTextExtentExPointA(dc, text, -1, nullptr, byteEdges.data(), ignored)) return false;
        edges.assign(byteEdges.begin(), byteEdges.end());
      }
      int64_t previous = 0;
      for (int64_t e : edges) {
        dx.push_back(static_cast<int32_t>(e - previous));
        previous = e;
      }
      options &= ~ETO_PDY;
    }
    int64_t width = 0;
    for (size_t i = 0; i < dx.size(); i += (options & ETO_PDY) ? 2 : 1) width += dx[i];

    DcState& s = d.State();
    Point reference{x, y};
    if (s.textAlign & TA_UPDATECP) {
      reference = s.currentPosition;
      s.currentPosition.x = static_cast<int32_t>(reference.x + ((s.textAlign & TA_CENTER) == TA_RIGHT ? -width : width));
    }
    MetafileDC* m = d.AsMetafile();
    if (!m) {
      Surface surface;
      const bool pixels = SurfaceOf(d, surface);
      if (pixels || s.inPath) {
        std::u16string units;
        if constexpr (wide) units.assign(text.begin(), text.end());
        else for (char c : text) units.push_back(static_cast<unsigned char>(c));
        const bool glyphs = wide && (options & ETO_GLYPH_INDEX);
        // Inside a path bracket the glyph outlines become figures of the path.
        if (pixels) RasterText(d, surface, reference.x, reference.y, options, rect, units, glyphs, dx, (options & ETO_PDY) ? 2 : 1);
        else RasterTextPath(d, reference.x, reference.y, units, glyphs, dx, (options & ETO_PDY) ? 2 : 1);
      }
      return true;
    }
    m->SelectFontForText();

    // Bounds: the text cell placed by the alignment, and the opaque box.
    TextMetricW tm;
    LogicalTextMetrics(dc, tm);
    int64_t left = reference.x, top = reference.y;
    if ((s.textAlign & TA_CENTER) == TA_CENTER) left -= width / 2;
    else if (s.textAlign & TA_RIGHT) left -= width;
    if ((s.textAlign & TA_BASELINE) == TA_BASELINE) top -= tm.tmAscent;
    else if (s.textAlign & TA_BOTTOM) top -= tm.tmHeight;
    const Rect cell{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(left + width),
                    static_cast<int32_t>(top + tm.tmHeight)};
    Rect bounds{0, 0, -1, -1};
    bool any = false;
    if (!text.empty()) {
      bounds = DeviceBoxOfRect(d, cell);
      any = true;
    }
    if (rect && (options & ETO_OPAQUE)) {
      const Rect box = DeviceBoxOfRect(d, *rect);
      if (!any) bounds = box;
      else bounds = {std::min(bounds.left, box.left), std::min(bounds.top, box.top),
                     std::max(bounds.right, box.right), std::max(bounds.bottom, box.bottom)};
      any = true;
    }
    if (any && options & ETO_CLIPPED && rect) {
      const Rect box = DeviceBoxOfRect(d, *rect);
      bounds = {std::max(bounds.left, box.left), std::max(bounds.top, box.top), std::min(bounds.right, box.right),
                std::min(bounds.bottom, box.bottom)};
    }

    // Page units to 0.01 mm, given only in compatible mode.
    float exScale = 0, eyScale = 0;
    if (s.graphicsMode == GM_COMPATIBLE) {
      const double px = double(s.viewportExt.cx) / s.windowExt.cx, py = double(s.viewportExt.cy) / s.windowExt.cy;
      exScale = static_cast<float>(std::abs(px) * 100.0 * d.DeviceCaps(HORZSIZE) / std::max(1, d.DeviceCaps(HORZRES)));
      eyScale = static_cast<float>(std::abs(py) * 100.0 * d.DeviceCaps(VERTSIZE) / std::max(1, d.DeviceCaps(VERTRES)));
    }
    const uint32_t stringBytes = static_cast<uint32_t>(text.size() * (wide ? 2 : 1));
    const uint32_t offString = 76;
    const uint32_t offDx = offString + ((stringBytes + 3) & ~3u);
    EmfRecordBuilder b(wide ? EMR_EXTTEXTOUTW : EMR_EXTTEXTOUTA);
    b.RectL(bounds).U32(static_cast<uint32_t>(s.graphicsMode)).F32(exScale).F32(eyScale);
    b.PointL({x, y}).U32(static_cast<uint32_t>(text.size())).U32(offString).U32(options);
    b.RectL(rect ? *rect : Rect{0, 0, -1, -1}).U32(offDx);
    if constexpr (wide)
      b.Utf16(text);
    else
      b.Bytes(text);
    b.Align4();
    for (int32_t v : dx) b.I32(v);
    m->Record(b.Finish());
    if (any && bounds.right >= bounds.left && bounds.bottom >= bounds.top) m->AddBounds(bounds);
    return true;
  });
}

}  // namespace

bool ExtTextOutW(HDC dc, int x, int y, uint32_t options, const Rect* rect, std::u16string_view text, const int* dx) {
  return TextOutRecord(dc, x, y, options, rect, text, dx);
}

bool ExtTextOutA(HDC dc, int x, int y, uint32_t options, const Rect* rect, std::string_view text, const int* dx) {
  return TextOutRecord(dc, x, y, options & ~ETO_GLYPH_INDEX, rect, text, dx);
}

bool TextOutW(HDC dc, int x, int y, std::u16string_view text) { return ExtTextOutW(dc, x, y, 0, nullptr, text, nullptr); }
bool TextOutA(HDC dc, int x, int y, std::string_view text) { return ExtTextOutA(dc, x, y, 0, nullptr, text, nullptr); }

}  // namespace gdi
