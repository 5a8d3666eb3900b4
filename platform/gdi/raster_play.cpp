// Enhanced-metafile records drawn on a context with pixels, through the
// same calls a program would make, so recorded and direct drawing agree.
#include "platform/gdi/raster_play.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/dc.h"
#include "platform/gdi/emf_records.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/registry.h"

namespace gdi {

namespace {

// Region rectangles from a file cut to the surface (grown by a margin):
// outside it they change nothing drawn, and a region kept within the
// surface stays as small as the surface whatever the file asks for.
std::vector<Rect> OnSurface(const DC& dc, const std::vector<Rect>& rects, int margin) {
  Surface s;
  if (!SurfaceOf(dc, s)) return rects;
  const Rect box{-margin, -margin, s.width + margin, s.height + margin};
  std::vector<Rect> out;
  for (const Rect& r : rects) {
    const Rect c{std::max(r.left, box.left), std::max(r.top, box.top), std::min(r.right, box.right),
                 std::min(r.bottom, box.bottom)};
    if (c.left < c.right && c.top < c.bottom) out.push_back(c);
  }
  return out;
}

}  // namespace

RasterPlayer::~RasterPlayer() {
  for (auto& [index, object] : objects_) DeleteObject(object);
}

void RasterPlayer::Keep(uint32_t index, HGDIOBJ object) {
  if (!object) return;
  auto found = objects_.find(index);
  if (found != objects_.end()) DeleteObject(found->second);
  objects_[index] = object;
}

HGDIOBJ RasterPlayer::Object(uint32_t index) const {
  if (index & ENHMETA_STOCK_OBJECT) return GetStockObject(static_cast<int>(index & 0x7FFFFFFF));
  auto found = objects_.find(index);
  return found == objects_.end() ? nullptr : found->second;
}

void RasterPlayer::Play(HDC dc, const EmfRecord& r) {
  const uint32_t type = r.Type();
  switch (type) {
    case EMR_SETBKMODE: SetBkMode(dc, r.I32(8)); break;
    case EMR_SETPOLYFILLMODE: SetPolyFillMode(dc, r.I32(8)); break;
    case EMR_SETROP2: SetROP2(dc, r.I32(8)); break;
    case EMR_SETSTRETCHBLTMODE: SetStretchBltMode(dc, r.I32(8)); break;
    case EMR_SETTEXTALIGN: SetTextAlign(dc, r.U32(8)); break;
    case EMR_SETTEXTCOLOR: SetTextColor(dc, r.U32(8)); break;
    case EMR_SETBKCOLOR: SetBkColor(dc, r.U32(8)); break;
    case EMR_SETARCDIRECTION: SetArcDirection(dc, r.I32(8)); break;
    case EMR_SETMITERLIMIT: SetMiterLimit(dc, static_cast<float>(r.U32(8)), nullptr); break;
    case EMR_MOVETOEX: MoveToEx(dc, r.I32(8), r.I32(12), nullptr); break;
    case EMR_LINETO: LineTo(dc, r.I32(8), r.I32(12)); break;
    case EMR_BEGINPATH: BeginPath(dc); break;
    case EMR_ENDPATH: EndPath(dc); break;
    case EMR_CLOSEFIGURE: CloseFigure(dc); break;
    case EMR_ABORTPATH: AbortPath(dc); break;
    case EMR_FILLPATH: FillPath(dc); break;
    case EMR_STROKEPATH: StrokePath(dc); break;
    case EMR_STROKEANDFILLPATH: StrokeAndFillPath(dc); break;
    case EMR_FLATTENPATH: FlattenPath(dc); break;
    case EMR_WIDENPATH: WidenPath(dc); break;
    case EMR_SELECTCLIPPATH: SelectClipPath(dc, r.I32(8)); break;
    case EMR_SETPIXELV: SetPixel(dc, r.I32(8), r.I32(12), r.U32(16)); break;

    case EMR_CREATEPEN: {
      const EmrCreatePen p = ReadCreatePen(r);
      Keep(p.ihPen, CreatePenIndirect(p.lopn));
      break;
    }
    case EMR_EXTCREATEPEN: {
      const EmrExtCreatePen p = ReadExtCreatePen(r);
      const LogBrush lb{p.elpBrushStyle, p.elpColor, p.elpHatch};
      Keep(p.ihPen, ExtCreatePen(p.elpPenStyle, p.elpWidth, lb, static_cast<uint32_t>(p.styleEntries.size()),
                                 p.styleEntries.empty() ? nullptr : p.styleEntries.data()));
      break;
    }
    case EMR_CREATEBRUSHINDIRECT: {
      const EmrCreateBrushIndirect b = ReadCreateBrushIndirect(r);
      Keep(b.ihBrush, CreateBrushIndirect(LogBrush{b.lbStyle, b.lbColor, b.lbHatch}));
      break;
    }
    case EMR_CREATEMONOBRUSH: case EMR_CREATEDIBPATTERNBRUSHPT: {
      const EmrCreateDibBrush b = ReadCreateDibBrush(r);
      std::string packed(b.dib.bmi);
      packed += b.dib.bits;
      Keep(b.ihBrush, CreateDIBPatternBrushPt(packed, b.iUsage));
      break;
    }
    case EMR_EXTCREATEFONTINDIRECTW: {
      const EmrExtCreateFont f = ReadExtCreateFont(r);
      Keep(f.ihFont, CreateFontIndirect(f.elfLogFont));
      break;
    }
    case EMR_CREATEPALETTE: {
      const EmrCreatePalette p = ReadCreatePalette(r);
      Keep(p.ihPal, CreatePalette(p.entries.data(), static_cast<int>(p.entries.size())));
      break;
    }
    case EMR_SELECTOBJECT:
      if (HGDIOBJ o = Object(r.U32(8))) SelectObject(dc, o);
      break;
    case EMR_DELETEOBJECT: {
      auto found = objects_.find(r.U32(8));
      if (found != objects_.end()) {
        DeleteObject(found->second);
        objects_.erase(found);
      }
      break;
    }

    case EMR_RECTANGLE: {
      const Rect b = r.RectL(8);
      Rectangle(dc, b.left, b.top, b.right, b.bottom);
      break;
    }
    case EMR_ELLIPSE: {
      const Rect b = r.RectL(8);
      Ellipse(dc, b.left, b.top, b.right, b.bottom);
      break;
    }
    case EMR_ROUNDRECT: {
      const Rect b = r.RectL(8);
      RoundRect(dc, b.left, b.top, b.right, b.bottom, r.I32(24), r.I32(28));
      break;
    }
    case EMR_ARC: case EMR_CHORD: case EMR_PIE: {
      const Rect b = r.RectL(8);
      const Point s = r.PointL(24), e = r.PointL(32);
      auto call = type == EMR_ARC ? Arc : type == EMR_CHORD ? Chord : Pie;
      call(dc, b.left, b.top, b.right, b.bottom, s.x, s.y, e.x, e.y);
      break;
    }
    case EMR_POLYGON: case EMR_POLYGON16: case EMR_POLYLINE: case EMR_POLYLINE16: case EMR_POLYLINETO:
    case EMR_POLYLINETO16: case EMR_POLYBEZIER: case EMR_POLYBEZIER16: case EMR_POLYBEZIERTO:
    case EMR_POLYBEZIERTO16: {
      const EmrPoly p = ReadPoly(r);
      const int n = static_cast<int>(p.points.size());
      const Point* pts = p.points.data();
      switch (type) {
        case EMR_POLYGON: case EMR_POLYGON16: Polygon(dc, pts, n); break;
        case EMR_POLYLINE: case EMR_POLYLINE16: Polyline(dc, pts, n); break;
        case EMR_POLYLINETO: case EMR_POLYLINETO16: PolylineTo(dc, pts, n); break;
        case EMR_POLYBEZIER: case EMR_POLYBEZIER16: PolyBezier(dc, pts, n); break;
        default: PolyBezierTo(dc, pts, n); break;
      }
      break;
    }
    case EMR_POLYPOLYGON: case EMR_POLYPOLYGON16: case EMR_POLYPOLYLINE: case EMR_POLYPOLYLINE16: {
      const EmrPolyPoly p = ReadPolyPoly(r);
      if (p.counts.empty()) break;
      if (type == EMR_POLYPOLYGON || type == EMR_POLYPOLYGON16) {
        std::vector<int> counts(p.counts.begin(), p.counts.end());
        PolyPolygon(dc, p.points.data(), counts.data(), static_cast<int>(counts.size()));
      } else {
        PolyPolyline(dc, p.points.data(), p.counts.data(), static_cast<int>(p.counts.size()));
      }
      break;
    }
    case EMR_FILLRGN: case EMR_PAINTRGN: case EMR_INVERTRGN: {
      // The region is in device units already.
      const EmrRegion g = ReadRegion(r);
      const BrushObject* brush =
          type == EMR_FILLRGN ? ObjectRegistry::Get().LiveAs<BrushObject>(Object(g.ihBrush), GdiObject::Kind::Brush)
                              : dc->State().brush;
      Surface s;
      if (!brush || !SurfaceOf(*dc, s)) break;
      for (const Rect& rc : g.region.rects)
        RasterPatBlt(*dc, s, rc, type == EMR_INVERTRGN ? DSTINVERT : PATCOPY, brush);
      break;
    }

    case EMR_FRAMERGN: {
      const EmrRegion g = ReadRegion(r);
      const BrushObject* brush = ObjectRegistry::Get().LiveAs<BrushObject>(Object(g.ihBrush), GdiObject::Kind::Brush);
      // Cut with room for the frame, so that the cut adds no frame edge on the surface.
      const double stroke = std::max(std::abs(g.szlStroke.cx * dc->ScaleX()), std::abs(g.szlStroke.cy * dc->ScaleY()));
      const int margin = static_cast<int>(std::min(stroke, 65536.0)) + 2;
      RasterFrameRegion(*dc, Region::FromRects(OnSurface(*dc, g.region.rects, margin)), brush, g.szlStroke.cx,
                        g.szlStroke.cy);
      break;
    }
    case EMR_ANGLEARC:
      RasterAngleArc(*dc, r.I32(8), r.I32(12), r.U32(16), r.F32(20), r.F32(24));
      break;
    case EMR_ARCTO: RasterArcTo(*dc, r.RectL(8), r.PointL(24), r.PointL(32)); break;
    case EMR_POLYDRAW: case EMR_POLYDRAW16: {
      const EmrPolyDraw p = ReadPolyDraw(r);
      RasterPolyDraw(*dc, p.points, p.types);
      break;
    }
    case EMR_EXTFLOODFILL: ExtFloodFill(dc, r.I32(8), r.I32(12), r.U32(16), r.U32(20)); break;
    case EMR_GRADIENTFILL: {
      const EmrGradientFill g = ReadGradientFill(r);
      std::vector<GradientVertex> vertices;
      vertices.reserve(g.vertices.size());
      for (const TriVertex& v : g.vertices) vertices.push_back({v.x, v.y, v.red, v.green, v.blue});
      RasterGradientFill(*dc, vertices, g.indices, g.ulMode);
      break;
    }
    case EMR_PLGBLT: {
      const EmrBlt b = ReadBlt(r);
      Image picture, mask;
      if (!b.src.Present() || !DecodeDib(b.src.bmi, b.src.bits, picture)) break;
      const bool masked = b.mask.Present() && DecodeDib(b.mask.bmi, b.mask.bits, mask);
      RasterPlgBlt(*dc, b.aptlDest, picture, SourceRect(b.xSrc, b.ySrc, b.cxSrc, b.cySrc), masked ? &mask : nullptr,
                   {b.xMask, b.yMask});
      break;
    }

    case EMR_INTERSECTCLIPRECT: {
      const Rect b = r.RectL(8);
      IntersectClipRect(dc, b.left, b.top, b.right, b.bottom);
      break;
    }
    case EMR_EXCLUDECLIPRECT: {
      const Rect b = r.RectL(8);
      ExcludeClipRect(dc, b.left, b.top, b.right, b.bottom);
      break;
    }
    case EMR_EXTSELECTCLIPRGN: {
      // Given already moved to this device's pixels.
      const EmrRegion g = ReadRegion(r);
      if (!g.cbRgnData) {
        if (g.iMode == RGN_COPY) SelectClipRgn(dc, nullptr);
        break;
      }
      HRGN rgn = CreateRectRgn(0, 0, 0, 0);
      rgn->region = Region::FromRects(OnSurface(*dc, g.region.rects, 0));
      ExtSelectClipRgn(dc, rgn, static_cast<int>(g.iMode));
      DeleteObject(rgn);
      break;
    }

    case EMR_EXTTEXTOUTW: case EMR_EXTTEXTOUTA: case EMR_POLYTEXTOUTW: case EMR_POLYTEXTOUTA: {
      const bool single = type == EMR_EXTTEXTOUTW || type == EMR_EXTTEXTOUTA;
      const std::vector<EmrExtTextOut> texts = single ? std::vector<EmrExtTextOut>{ReadExtTextOut(r)} : ReadPolyTextOut(r);
      for (const EmrExtTextOut& t : texts) {
        const Rect* rect = (t.fOptions & (ETO_OPAQUE | ETO_CLIPPED)) ? &t.rcl : nullptr;
        const int* dx = t.dx.empty() ? nullptr : t.dx.data();
        if (type == EMR_EXTTEXTOUTW || type == EMR_POLYTEXTOUTW)
          ExtTextOutW(dc, t.ptlReference.x, t.ptlReference.y, t.fOptions, rect, t.textW, dx);
        else
          ExtTextOutA(dc, t.ptlReference.x, t.ptlReference.y, t.fOptions, rect, t.textA, dx);
      }
      break;
    }
    case EMR_SMALLTEXTOUT: {
      // No spacing; a clip box unless ETO_NO_RECT (0x100); bytes with ETO_SMALL_CHARS (0x200).
      const uint32_t n = r.U32(16), options = r.U32(20);
      const bool box = !(options & 0x100), bytes = (options & 0x200) != 0;
      const size_t at = box ? 52 : 36;
      const Rect clip = box ? r.RectL(36) : Rect{};
      const std::string_view chars = r.Span(at, n, bytes ? 1 : 2);
      const uint32_t drawn = options & ~0x300u;
      const Rect* rect = box && (drawn & (ETO_OPAQUE | ETO_CLIPPED)) ? &clip : nullptr;
      if (bytes) {
        ExtTextOutA(dc, r.I32(8), r.I32(12), drawn, rect, chars, nullptr);
      } else {
        std::u16string text;
        for (size_t i = 0; i + 1 < chars.size(); i += 2)
          text.push_back(static_cast<char16_t>(static_cast<uint8_t>(chars[i]) | static_cast<uint8_t>(chars[i + 1]) << 8));
        ExtTextOutW(dc, r.I32(8), r.I32(12), drawn, rect, text, nullptr);
      }
      break;
    }
    case EMR_SETTEXTJUSTIFICATION: SetTextJustification(dc, r.I32(8), r.I32(12)); break;
    case EMR_SETBRUSHORGEX: dc->State().brushOrg = r.PointL(8); break;
    case EMR_OFFSETCLIPRGN: OffsetClipRgn(dc, r.I32(8), r.I32(12)); break;
    case EMR_SETMETARGN: SetMetaRgn(dc); break;
    case EMR_SETLAYOUT: SetLayout(dc, r.U32(8)); break;

    case EMR_BITBLT: case EMR_STRETCHBLT: case EMR_MASKBLT: case EMR_ALPHABLEND: case EMR_TRANSPARENTBLT: {
      const EmrBlt b = ReadBlt(r);
      DC& d = *dc;
      if (!b.src.Present()) {
        if (type == EMR_BITBLT || type == EMR_STRETCHBLT) RasterBlt(d, b.xDest, b.yDest, b.cxDest, b.cyDest, nullptr, {}, b.dwRop);
        break;
      }
      Image picture;
      if (!DecodeDib(b.src.bmi, b.src.bits, picture)) break;
      const int cxs = type == EMR_BITBLT || type == EMR_MASKBLT ? b.cxDest : b.cxSrc;
      const int cys = type == EMR_BITBLT || type == EMR_MASKBLT ? b.cyDest : b.cySrc;
      const Rect from = SourceRect(b.xSrc, b.ySrc, cxs, cys);
      if (type == EMR_ALPHABLEND) {
        BlendFunction bf;
        bf.SourceConstantAlpha = static_cast<uint8_t>(b.dwRop >> 16);
        bf.AlphaFormat = static_cast<uint8_t>(b.dwRop >> 24);
        RasterBlend(d, b.xDest, b.yDest, b.cxDest, b.cyDest, picture, from, bf);
      } else if (type == EMR_TRANSPARENTBLT) {
        // The transparent colour is carried where the raster operation sits.
        RasterBlt(d, b.xDest, b.yDest, b.cxDest, b.cyDest, &picture, from, SRCCOPY, nullptr, {},
                  PixelOf(b.dwRop) & 0xFFFFFF);
      } else {
        Image mask;
        const bool masked = type == EMR_MASKBLT && b.mask.Present() && DecodeDib(b.mask.bmi, b.mask.bits, mask);
        RasterBlt(d, b.xDest, b.yDest, b.cxDest, b.cyDest, &picture, from, b.dwRop, masked ? &mask : nullptr,
                  {b.xMask, b.yMask});
      }
      break;
    }
    case EMR_STRETCHDIBITS: {
      const EmrBlt b = ReadBlt(r);
      StretchDIBits(dc, b.xDest, b.yDest, b.cxDest, b.cyDest, b.xSrc, b.ySrc, b.cxSrc, b.cySrc, b.src.bits, b.src.bmi,
                    b.iUsageSrc, b.dwRop);
      break;
    }
    case EMR_SETDIBITSTODEVICE: {
      const EmrBlt b = ReadBlt(r);
      SetDIBitsToDevice(dc, b.xDest, b.yDest, static_cast<uint32_t>(b.cxDest), static_cast<uint32_t>(b.cyDest), b.xSrc,
                        b.ySrc, b.iStartScan, b.cScans, b.src.bits, b.src.bmi, b.iUsageSrc);
      break;
    }
    default: break;  // records without a raster meaning here are skipped
  }
}

}  // namespace gdi
