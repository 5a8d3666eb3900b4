// The state calls of every context: mapping, transforms, saved states,
// colours and modes, current position, clipping and the path bracket.
#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

#include "platform/gdi/context_ops.h"
#include "platform/gdi/emf_records.h"
#include "platform/gdi/raster.h"

namespace gdi {

Rect DeviceBox(const DC& dc, const Point* points, size_t count) {
  if (count == 0) return {0, 0, -1, -1};
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (size_t i = 0; i < count; ++i) {
    double x = points[i].x, y = points[i].y;
    dc.ToDevice(x, y);
    if (i == 0 || x < minX) minX = x;
    if (i == 0 || y < minY) minY = y;
    if (i == 0 || x > maxX) maxX = x;
    if (i == 0 || y > maxY) maxY = y;
  }
  return {RoundHalfUp(minX), RoundHalfUp(minY), RoundHalfUp(maxX), RoundHalfUp(maxY)};
}

Rect DeviceBoxOfRect(const DC& dc, const Rect& r) {
  const Point corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.left, r.bottom}, {r.right, r.bottom}};
  return DeviceBox(dc, corners, 4);
}

namespace {

void RecordU32(DC& dc, uint32_t type, uint32_t value) {
  EmfRecordBuilder b(type);
  b.U32(value);
  Emit(dc, b);
}

// The extents the fixed mapping modes imply on the context's device.
void FixedExtents(DC& dc, int mode) {
  DcState& s = dc.State();
  const int64_t hs = dc.DeviceCaps(HORZSIZE), vs = dc.DeviceCaps(VERTSIZE);
  const int32_t hr = dc.DeviceCaps(HORZRES), vr = dc.DeviceCaps(VERTRES);
  auto set = [&](int64_t perMmTimes254x, int64_t perMmTimes254y) {
    s.windowExt = {static_cast<int32_t>((hs * perMmTimes254x + 127) / 254),
                   static_cast<int32_t>((vs * perMmTimes254y + 127) / 254)};
    s.viewportExt = {hr, -vr};
  };
  switch (mode) {
    case MM_TEXT:
      s.windowExt = s.viewportExt = {1, 1};
      break;
    case MM_LOMETRIC: case MM_ISOTROPIC: set(2540, 2540); break;  // 0.1 mm
    case MM_HIMETRIC: set(25400, 25400); break;                   // 0.01 mm
    case MM_LOENGLISH: set(1000, 1000); break;                    // 0.01 inch
    case MM_HIENGLISH: set(10000, 10000); break;                  // 0.001 inch
    case MM_TWIPS: set(14400, 14400); break;                      // 1/1440 inch
    default: break;
  }
}

// Isotropic mapping keeps equal units on both axes: the viewport extent
// shrinks on the axis that would stretch more.
void FixIsotropic(DcState& s) {
  if (s.mapMode != MM_ISOTROPIC || s.windowExt.cx == 0 || s.windowExt.cy == 0) return;
  const double fx = std::fabs(double(s.viewportExt.cx) / s.windowExt.cx);
  const double fy = std::fabs(double(s.viewportExt.cy) / s.windowExt.cy);
  if (fx > fy)
    s.viewportExt.cx = (s.viewportExt.cx < 0 ? -1 : 1) * RoundHalfUp(std::fabs(double(s.windowExt.cx)) * fy);
  else if (fy > fx)
    s.viewportExt.cy = (s.viewportExt.cy < 0 ? -1 : 1) * RoundHalfUp(std::fabs(double(s.windowExt.cy)) * fx);
}

bool Scalable(const DcState& s) { return s.mapMode == MM_ISOTROPIC || s.mapMode == MM_ANISOTROPIC; }

bool Singular(const XForm& x) { return double{x.eM11} * x.eM22 - double{x.eM12} * x.eM21 == 0; }

}  // namespace

int GetMapMode(HDC dc) {
  return WithDC(dc, 0, [](DC& d) { return d.State().mapMode; });
}

int SetMapMode(HDC dc, int mode) {
  return WithDC(dc, 0, [mode](DC& d) {
    if (!d.AcceptsMapMode(mode)) return 0;
    DcState& s = d.State();
    const int previous = s.mapMode;
    // Anisotropic keeps the extents it inherits; every other mode sets its own.
    if (mode != MM_ANISOTROPIC && !(mode == MM_ISOTROPIC && previous == MM_ISOTROPIC)) FixedExtents(d, mode);
    s.mapMode = mode;
    RecordU32(d, EMR_SETMAPMODE, static_cast<uint32_t>(mode));
    return previous;
  });
}

int GetTextCharacterExtra(HDC dc) {
  return WithDC(dc, static_cast<int>(0x80000000u), [](DC& d) { return d.State().characterExtra; });
}

int SetTextCharacterExtra(HDC dc, int extra) {
  // No record exists for it: a recorder folds it into each text's spacing.
  return WithDC(dc, static_cast<int>(0x80000000u), [extra](DC& d) {
    return std::exchange(d.State().characterExtra, extra);
  });
}

bool SetTextJustification(HDC dc, int breakExtra, int breakCount) {
  return WithDC(dc, false, [=](DC& d) {
    d.State().breakExtra = breakCount > 0 ? breakExtra : 0;
    d.State().breakCount = std::max(0, breakCount);
    return true;
  });
}

int SetGraphicsMode(HDC dc, int mode) {
  return WithDC(dc, 0, [mode](DC& d) {
    DcState& s = d.State();
    if (mode != GM_COMPATIBLE && mode != GM_ADVANCED) return 0;
    // Compatible mode cannot hold a world transform: it must be reset first.
    if (mode == GM_COMPATIBLE && !(s.world == XForm{})) return 0;
    return std::exchange(s.graphicsMode, mode);
  });
}

int GetGraphicsMode(HDC dc) {
  return WithDC(dc, 0, [](DC& d) { return d.State().graphicsMode; });
}

bool CombineTransform(XForm& out, const XForm& a, const XForm& b) {
  XForm r;
  r.eM11 = a.eM11 * b.eM11 + a.eM12 * b.eM21;
  r.eM12 = a.eM11 * b.eM12 + a.eM12 * b.eM22;
  r.eM21 = a.eM21 * b.eM11 + a.eM22 * b.eM21;
  r.eM22 = a.eM21 * b.eM12 + a.eM22 * b.eM22;
  r.eDx = a.eDx * b.eM11 + a.eDy * b.eM21 + b.eDx;
  r.eDy = a.eDx * b.eM12 + a.eDy * b.eM22 + b.eDy;
  out = r;
  return true;
}

bool SetWorldTransform(HDC dc, const XForm& xf) {
  return WithDC(dc, false, [&xf](DC& d) {
    if (d.State().graphicsMode != GM_ADVANCED || Singular(xf)) return false;
    d.State().world = xf;
    EmfRecordBuilder b(EMR_SETWORLDTRANSFORM);
    b.XFormL(xf);
    Emit(d, b);
    return true;
  });
}

bool ModifyWorldTransform(HDC dc, const XForm* xf, uint32_t mode) {
  return WithDC(dc, false, [xf, mode](DC& d) {
    DcState& s = d.State();
    if (s.graphicsMode != GM_ADVANCED) return false;
    XForm next;
    switch (mode) {
      case MWT_IDENTITY: break;
      case MWT_LEFTMULTIPLY: if (!xf) return false; CombineTransform(next, *xf, s.world); break;
      case MWT_RIGHTMULTIPLY: if (!xf) return false; CombineTransform(next, s.world, *xf); break;
      default: return false;
    }
    if (Singular(next)) return false;
    s.world = next;
    EmfRecordBuilder b(EMR_MODIFYWORLDTRANSFORM);
    b.XFormL(xf ? *xf : XForm{}).U32(mode);
    Emit(d, b);
    return true;
  });
}

bool GetWorldTransform(HDC dc, XForm& xf) {
  return WithDC(dc, false, [&xf](DC& d) {
    xf = d.State().world;
    return true;
  });
}

namespace {

template <class T>
bool SetPair(HDC dc, T DcState::*field, T value, T* previous, uint32_t type, bool needsScalable) {
  return WithDC(dc, false, [&](DC& d) {
    DcState& s = d.State();
    if (previous) *previous = s.*field;
    if constexpr (std::is_same_v<T, Size>) {
      if (value.cx == 0 || value.cy == 0) return false;
    }
    if (needsScalable && !Scalable(s)) return true;  // accepted, without effect
    s.*field = value;
    FixIsotropic(s);
    EmfRecordBuilder b(type);
    if constexpr (std::is_same_v<T, Size>)
      b.I32(value.cx).I32(value.cy);
    else
      b.PointL(value);
    Emit(d, b);
    return true;
  });
}

template <class T>
bool GetPair(HDC dc, T DcState::*field, T& out) {
  return WithDC(dc, false, [&](DC& d) {
    out = d.State().*field;
    return true;
  });
}

bool ScaleExt(HDC dc, Size DcState::*field, int xNum, int xDenom, int yNum, int yDenom, Size* previous,
              uint32_t type) {
  return WithDC(dc, false, [&](DC& d) {
    DcState& s = d.State();
    if (previous) *previous = s.*field;
    if (xDenom == 0 || yDenom == 0) return false;
    if (!Scalable(s)) return true;
    const Size scaled{static_cast<int32_t>(int64_t{(s.*field).cx} * xNum / xDenom),
                      static_cast<int32_t>(int64_t{(s.*field).cy} * yNum / yDenom)};
    if (scaled.cx == 0 || scaled.cy == 0) return false;
    s.*field = scaled;
    FixIsotropic(s);
    EmfRecordBuilder b(type);
    b.I32(xNum).I32(xDenom).I32(yNum).I32(yDenom);
    Emit(d, b);
    return true;
  });
}

}  // namespace

bool SetWindowOrgEx(HDC dc, int x, int y, Point* previous) {
  return SetPair(dc, &DcState::windowOrg, Point{x, y}, previous, EMR_SETWINDOWORGEX, false);
}
bool SetViewportOrgEx(HDC dc, int x, int y, Point* previous) {
  return SetPair(dc, &DcState::viewportOrg, Point{x, y}, previous, EMR_SETVIEWPORTORGEX, false);
}
bool SetWindowExtEx(HDC dc, int cx, int cy, Size* previous) {
  return SetPair(dc, &DcState::windowExt, Size{cx, cy}, previous, EMR_SETWINDOWEXTEX, true);
}
bool SetViewportExtEx(HDC dc, int cx, int cy, Size* previous) {
  return SetPair(dc, &DcState::viewportExt, Size{cx, cy}, previous, EMR_SETVIEWPORTEXTEX, true);
}
bool GetWindowOrgEx(HDC dc, Point& p) { return GetPair(dc, &DcState::windowOrg, p); }
bool GetViewportOrgEx(HDC dc, Point& p) { return GetPair(dc, &DcState::viewportOrg, p); }
bool GetWindowExtEx(HDC dc, Size& s) { return GetPair(dc, &DcState::windowExt, s); }
bool GetViewportExtEx(HDC dc, Size& s) { return GetPair(dc, &DcState::viewportExt, s); }
bool ScaleViewportExtEx(HDC dc, int xNum, int xDenom, int yNum, int yDenom, Size* previous) {
  return ScaleExt(dc, &DcState::viewportExt, xNum, xDenom, yNum, yDenom, previous, EMR_SCALEVIEWPORTEXTEX);
}
bool ScaleWindowExtEx(HDC dc, int xNum, int xDenom, int yNum, int yDenom, Size* previous) {
  return ScaleExt(dc, &DcState::windowExt, xNum, xDenom, yNum, yDenom, previous, EMR_SCALEWINDOWEXTEX);
}

bool LPtoDP(HDC dc, Point* points, int count) {
  return WithDC(dc, false, [=](DC& d) {
    if (count < 0 || (count > 0 && !points)) return false;
    for (int i = 0; i < count; ++i) points[i] = d.ToDevicePoint(points[i].x, points[i].y);
    return true;
  });
}

bool DPtoLP(HDC dc, Point* points, int count) {
  return WithDC(dc, false, [=](DC& d) {
    if (count < 0 || (count > 0 && !points)) return false;
    for (int i = 0; i < count; ++i) {
      double x = points[i].x, y = points[i].y;
      if (!d.ToLogical(x, y)) return false;
      points[i] = {RoundHalfUp(x), RoundHalfUp(y)};
    }
    return true;
  });
}

int SaveDC(HDC dc) {
  return WithDC(dc, 0, [](DC& d) {
    ObjectRegistry::Get().Retain(d.State());
    d.Saved().push_back(d.State());
    d.Saved().back().inPath = false;
    EmfRecordBuilder b(EMR_SAVEDC);
    Emit(d, b);
    return static_cast<int>(d.Saved().size());
  });
}

bool RestoreDC(HDC dc, int saved) {
  return WithDC(dc, false, [saved](DC& d) {
    ObjectRegistry& r = ObjectRegistry::Get();
    const int depth = static_cast<int>(d.Saved().size());
    const int target = saved > 0 ? saved : depth + 1 + saved;
    if (saved == 0 || target < 1 || target > depth) return false;
    while (static_cast<int>(d.Saved().size()) > target) {
      r.Release(d.Saved().back());
      d.Saved().pop_back();
    }
    // The saved state's references pass to the context.
    r.Release(d.State());
    d.State() = std::move(d.Saved().back());
    d.Saved().pop_back();
    if (MetafileDC* m = d.AsMetafile()) {
      EmfRecordBuilder b(EMR_RESTOREDC);
      b.I32(target - depth - 1);  // recorded relative to the newest state
      m->Record(b.Finish());
      m->ForgetTextFont();
    }
    return true;
  });
}

namespace {

template <class T>
T SetField(HDC dc, T DcState::*field, T value, T failure, uint32_t recordType) {
  return WithDC(dc, failure, [&](DC& d) {
    const T previous = std::exchange(d.State().*field, value);
    if (recordType) RecordU32(d, recordType, static_cast<uint32_t>(value));
    return previous;
  });
}

template <class T>
T GetField(HDC dc, T DcState::*field, T failure) {
  return WithDC(dc, failure, [&](DC& d) { return d.State().*field; });
}

}  // namespace

COLORREF SetTextColor(HDC dc, COLORREF c) { return SetField(dc, &DcState::textColor, c, CLR_INVALID, EMR_SETTEXTCOLOR); }
COLORREF GetTextColor(HDC dc) { return GetField(dc, &DcState::textColor, CLR_INVALID); }
COLORREF SetBkColor(HDC dc, COLORREF c) { return SetField(dc, &DcState::bkColor, c, CLR_INVALID, EMR_SETBKCOLOR); }
COLORREF GetBkColor(HDC dc) { return GetField(dc, &DcState::bkColor, CLR_INVALID); }
int SetBkMode(HDC dc, int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return SetField(dc, &DcState::bkMode, mode, 0, EMR_SETBKMODE);
}
int GetBkMode(HDC dc) { return GetField(dc, &DcState::bkMode, 0); }
int SetROP2(HDC dc, int rop2) {
  if (rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
  return SetField(dc, &DcState::rop2, rop2, 0, EMR_SETROP2);
}
int GetROP2(HDC dc) { return GetField(dc, &DcState::rop2, 0); }
int SetPolyFillMode(HDC dc, int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  return SetField(dc, &DcState::polyFillMode, mode, 0, EMR_SETPOLYFILLMODE);
}
int GetPolyFillMode(HDC dc) { return GetField(dc, &DcState::polyFillMode, 0); }
int SetStretchBltMode(HDC dc, int mode) {
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return SetField(dc, &DcState::stretchMode, mode, 0, EMR_SETSTRETCHBLTMODE);
}
int GetStretchBltMode(HDC dc) { return GetField(dc, &DcState::stretchMode, 0); }
uint32_t SetTextAlign(HDC dc, uint32_t align) {
  return SetField(dc, &DcState::textAlign, align, GDI_ERROR, EMR_SETTEXTALIGN);
}
uint32_t GetTextAlign(HDC dc) { return GetField(dc, &DcState::textAlign, GDI_ERROR); }
int SetArcDirection(HDC dc, int direction) {
  if (direction != AD_COUNTERCLOCKWISE && direction != AD_CLOCKWISE) return 0;
  return SetField(dc, &DcState::arcDirection, direction, 0, EMR_SETARCDIRECTION);
}

bool SetMiterLimit(HDC dc, float limit, float* previous) {
  return WithDC(dc, false, [&](DC& d) {
    if (limit < 1.0f) return false;
    const float old = std::exchange(d.State().miterLimit, limit);
    if (previous) *previous = old;
    RecordU32(d, EMR_SETMITERLIMIT, static_cast<uint32_t>(RoundHalfUp(limit)));
    return true;
  });
}

bool MoveToEx(HDC dc, int x, int y, Point* previous) {
  return WithDC(dc, false, [&](DC& d) {
    if (previous) *previous = d.State().currentPosition;
    d.State().currentPosition = {x, y};
    if (d.State().inPath && !d.State().path.empty()) d.State().path.back().ended = true;
    EmfRecordBuilder b(EMR_MOVETOEX);
    b.PointL({x, y});
    Emit(d, b);
    return true;
  });
}

bool GetCurrentPositionEx(HDC dc, Point& p) {
  return WithDC(dc, false, [&](DC& d) {
    p = d.State().currentPosition;
    return true;
  });
}

// --- clipping --------------------------------------------------------------------------

namespace {

Region CurrentClip(const DcState& s) {
  return s.hasClip ? s.clip : Region::FromRect({-kUniverse, -kUniverse, kUniverse, kUniverse});
}

// Clip changes work on the clip the calls set: Unconfine brings it into
// clip, Confine keeps it and puts back what drawing sees, inside the meta
// region. Confine answers the kind of that.
void Unconfine(DcState& s) {
  if (!s.hasMeta) return;
  s.clip = s.ownClip;
  s.hasClip = s.hasOwnClip;
}

int Confine(DcState& s) {
  if (s.hasMeta) {
    s.ownClip = s.clip;
    s.hasOwnClip = s.hasClip;
    s.clip = s.hasClip ? Region::Combine(s.clip, s.meta, RGN_AND) : s.meta;
    s.hasClip = true;
  }
  return s.hasClip ? s.clip.Kind() : SIMPLEREGION;
}

int ClipRect(HDC dc, int left, int top, int right, int bottom, bool exclude) {
  return WithDC(dc, int{RGN_ERROR}, [&](DC& d) -> int {
    DcState& s = d.State();
    Unconfine(s);
    const Rect logical{left, top, right, bottom};
    const Region area = Region::FromRect(DeviceBoxOfRect(d, logical));
    s.clip = Region::Combine(CurrentClip(s), area, exclude ? RGN_DIFF : RGN_AND);
    s.hasClip = true;
    EmfRecordBuilder b(exclude ? EMR_EXCLUDECLIPRECT : EMR_INTERSECTCLIPRECT);
    b.RectL(logical);
    Emit(d, b);
    return Confine(s);
  });
}

}  // namespace

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  return ClipRect(dc, left, top, right, bottom, false);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  return ClipRect(dc, left, top, right, bottom, true);
}

int OffsetClipRgn(HDC dc, int x, int y) {
  return WithDC(dc, int{RGN_ERROR}, [&](DC& d) -> int {
    DcState& s = d.State();
    EmfRecordBuilder b(EMR_OFFSETCLIPRGN);
    b.I32(x).I32(y);
    Emit(d, b);
    Unconfine(s);
    if (!s.hasClip) return Confine(s);
    double x0 = 0, y0 = 0, x1 = x, y1 = y;
    d.ToDevice(x0, y0);
    d.ToDevice(x1, y1);
    // Moves beyond any device, and regions far outside one, are cut so
    // that no coordinate overflows.
    constexpr int kFar = 1 << 29;
    const auto move = [](double v) { return static_cast<int>(std::clamp(std::round(v), -double(kFar), double(kFar))); };
    s.clip = Region::Combine(s.clip, Region::FromRect({-kFar, -kFar, kFar, kFar}), RGN_AND);
    s.clip.Offset(move(x1 - x0), move(y1 - y0));
    return Confine(s);
  });
}

int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode) {
  return WithDC(dc, int{RGN_ERROR}, [&](DC& d) -> int {
    ObjectRegistry& r = ObjectRegistry::Get();
    DcState& s = d.State();
    if (mode < RGN_AND || mode > RGN_COPY) return RGN_ERROR;
    EmfRecordBuilder b(EMR_EXTSELECTCLIPRGN);
    if (!rgn) {
      if (mode != RGN_COPY) return RGN_ERROR;
      Unconfine(s);
      s.hasClip = false;
      s.clip = Region();
      b.U32(0).U32(RGN_COPY);
      Emit(d, b);
      return Confine(s);
    }
    if (!r.LiveAs<RegionObject>(rgn, GdiObject::Kind::Region)) return RGN_ERROR;
    const Region& given = rgn->region;
    Unconfine(s);
    s.clip = mode == RGN_COPY ? given : Region::Combine(CurrentClip(s), given, mode);
    s.hasClip = true;
    const std::string data = given.ToRgnData();
    b.U32(static_cast<uint32_t>(data.size())).U32(static_cast<uint32_t>(mode)).Bytes(data);
    Emit(d, b);
    return Confine(s);
  });
}

int SelectClipRgn(HDC dc, HRGN rgn) { return ExtSelectClipRgn(dc, rgn, RGN_COPY); }

int GetClipRgn(HDC dc, HRGN rgn) {
  return WithDC(dc, -1, [&](DC& d) {
    if (!ObjectRegistry::Get().LiveAs<RegionObject>(rgn, GdiObject::Kind::Region)) return -1;
    const DcState& s = d.State();
    if (s.hasMeta ? !s.hasOwnClip : !s.hasClip) return 0;
    rgn->region = s.hasMeta ? s.ownClip : s.clip;
    return 1;
  });
}

uint32_t SetLayout(HDC dc, uint32_t layout) {
  return WithDC(dc, GDI_ERROR, [&](DC& d) -> uint32_t {
    const uint32_t previous = d.State().layout;
    // Bottom-to-top and the other layouts are not supported and dropped.
    d.State().layout = layout & (LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED);
    RecordU32(d, EMR_SETLAYOUT, d.State().layout);
    return previous;
  });
}

uint32_t GetLayout(HDC dc) {
  return WithDC(dc, GDI_ERROR, [&](DC& d) -> uint32_t { return d.State().layout; });
}

int SetMetaRgn(HDC dc) {
  return WithDC(dc, int{RGN_ERROR}, [&](DC& d) -> int {
    DcState& s = d.State();
    // The clip already lies inside the old meta region, so it is their
    // intersection; the clip left behind is the meta region itself.
    if (s.hasClip) {
      s.meta = s.clip;
      s.hasMeta = true;
      s.ownClip = Region();
      s.hasOwnClip = false;
    }
    EmfRecordBuilder b(EMR_SETMETARGN);
    Emit(d, b);
    return s.hasMeta ? s.meta.Kind() : SIMPLEREGION;
  });
}

int GetMetaRgn(HDC dc, HRGN rgn) {
  return WithDC(dc, -1, [&](DC& d) {
    if (!ObjectRegistry::Get().LiveAs<RegionObject>(rgn, GdiObject::Kind::Region)) return -1;
    if (!d.State().hasMeta) return 0;
    rgn->region = d.State().meta;
    return 1;
  });
}

int GetClipBox(HDC dc, Rect& box) {
  return WithDC(dc, int{RGN_ERROR}, [&](DC& d) -> int {
    const DcState& s = d.State();
    const Rect device = s.hasClip ? s.clip.Box() : Rect{0, 0, d.DeviceCaps(HORZRES), d.DeviceCaps(VERTRES)};
    double x0 = device.left, y0 = device.top, x1 = device.right, y1 = device.bottom;
    if (!d.ToLogical(x0, y0) || !d.ToLogical(x1, y1)) return RGN_ERROR;
    box = {RoundHalfUp(std::min(x0, x1)), RoundHalfUp(std::min(y0, y1)), RoundHalfUp(std::max(x0, x1)),
           RoundHalfUp(std::max(y0, y1))};
    return s.hasClip ? s.clip.Kind() : SIMPLEREGION;
  });
}

// --- the path bracket ------------------------------------------------------------------

namespace {

enum class PathStep { Begin, Inside, End, Abort, Use, UseKeep };

// Begin opens the bracket (a new path), Inside needs it open, End closes
// it; Use (fill, stroke) needs a closed path and consumes it, UseKeep
// (flatten, widen) changes it in place.
bool PathCall(HDC dc, uint32_t type, PathStep step) {
  return WithDC(dc, false, [&](DC& d) {
    DcState& s = d.State();
    MetafileDC* m = d.AsMetafile();
    switch (step) {
      case PathStep::Begin:
        s.inPath = true;
        s.pathReady = false;
        s.path.clear();
        if (m) m->ResetPathBounds();
        break;
      case PathStep::Inside:
        if (!s.inPath) return false;
        if (!s.path.empty()) s.path.back().closed = true;
        break;
      case PathStep::End: if (!s.inPath) return false; s.inPath = false; s.pathReady = true; break;
      case PathStep::Abort: s.inPath = false; s.pathReady = false; s.path.clear(); break;
      case PathStep::Use: case PathStep::UseKeep:
        if (s.inPath) return false;
        // Only contexts with their own outline know whether a path is there.
        if (!m && !s.pathReady) return false;
        break;
    }
    // Widening replaces the figures by the outline the pen would paint.
    if (type == EMR_WIDENPATH && !m && !PathWiden(d)) return false;
    if (step == PathStep::Use && !m) {
      PathPaint(d, type != EMR_STROKEPATH, type != EMR_FILLPATH);
      s.path.clear();
      s.pathReady = false;
    }
    EmfRecordBuilder b(type);
    if (step == PathStep::Use) b.RectL(m ? m->PathBounds(true) : Rect{0, 0, -1, -1});
    if (m) {
      m->Record(b.Finish());
      if (step == PathStep::Use || step == PathStep::Abort) m->ResetPathBounds();
    }
    return true;
  });
}

}  // namespace

bool BeginPath(HDC dc) { return PathCall(dc, EMR_BEGINPATH, PathStep::Begin); }
bool EndPath(HDC dc) { return PathCall(dc, EMR_ENDPATH, PathStep::End); }
bool CloseFigure(HDC dc) { return PathCall(dc, EMR_CLOSEFIGURE, PathStep::Inside); }
bool AbortPath(HDC dc) { return PathCall(dc, EMR_ABORTPATH, PathStep::Abort); }
bool FillPath(HDC dc) { return PathCall(dc, EMR_FILLPATH, PathStep::Use); }
bool StrokePath(HDC dc) { return PathCall(dc, EMR_STROKEPATH, PathStep::Use); }
bool StrokeAndFillPath(HDC dc) { return PathCall(dc, EMR_STROKEANDFILLPATH, PathStep::Use); }
bool FlattenPath(HDC dc) { return PathCall(dc, EMR_FLATTENPATH, PathStep::UseKeep); }
bool WidenPath(HDC dc) { return PathCall(dc, EMR_WIDENPATH, PathStep::UseKeep); }

bool SelectClipPath(HDC dc, int mode) {
  return WithDC(dc, false, [mode](DC& d) {
    DcState& s = d.State();
    if (s.inPath || mode < RGN_AND || mode > RGN_COPY) return false;
    // The recorder keeps no outline, so its clip takes the path's bounding
    // box: a clip query may then answer a larger area than the path's own.
    if (!d.AsMetafile()) {
      if (!s.pathReady) return false;
      const Region area = PathRegion(d);
      s.path.clear();
      s.pathReady = false;
      Unconfine(s);
      s.clip = mode == RGN_COPY ? area : Region::Combine(CurrentClip(s), area, mode);
      s.hasClip = true;
    } else if (MetafileDC* m = d.AsMetafile()) {
      Rect box = m->PathBounds(false);
      m->ResetPathBounds();
      if (box.right >= box.left) ++box.right, ++box.bottom;
      const Region area = Region::FromRect(box);
      Unconfine(s);
      s.clip = mode == RGN_COPY ? area : Region::Combine(CurrentClip(s), area, mode);
      s.hasClip = true;
    }
    Confine(s);
    RecordU32(d, EMR_SELECTCLIPPATH, static_cast<uint32_t>(mode));
    return true;
  });
}

}  // namespace gdi
