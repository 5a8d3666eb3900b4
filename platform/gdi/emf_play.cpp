// An enhanced metafile drawn into a rectangle of another recording: the
// inner records are copied, not re-drawn, so nothing is lost in a round trip
// through the context calls. What keeps them from touching the page: a
// SAVEDC/RESTOREDC pair around them, the inner mapping replayed as world
// transforms composed with the placement, clip regions moved to the outer
// device, object indices moved to free outer entries, no reference to an
// object the inner file did not create, and no restore past its own saves.
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "platform/gdi/context_ops.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/emf_records.h"
#include "platform/gdi/metafile_play.h"
#include "platform/gdi/raster_play.h"
#include "platform/gdi/raster.h"

namespace gdi {

namespace {

void Patch32(std::string& record, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) record[offset + i] = static_cast<char>(value >> (8 * i));
}

// Where a record keeps the object index it creates or uses; 0 for none.
size_t CreatedIndexOffset(uint32_t type) {
  switch (type) {
    case EMR_CREATEPEN: case EMR_CREATEBRUSHINDIRECT: case EMR_CREATEPALETTE: case EMR_EXTCREATEFONTINDIRECTW:
    case EMR_CREATEMONOBRUSH: case EMR_CREATEDIBPATTERNBRUSHPT: case EMR_EXTCREATEPEN:
    case 99: /* CREATECOLORSPACE */ case 122: /* CREATECOLORSPACEW */
      return 8;
    default: return 0;
  }
}

size_t UsedIndexOffset(uint32_t type) {
  switch (type) {
    case EMR_SELECTOBJECT: case EMR_DELETEOBJECT: case EMR_SELECTPALETTE: case EMR_SETPALETTEENTRIES:
    case EMR_RESIZEPALETTE: case 100: /* SETCOLORSPACE */ case 101: /* DELETECOLORSPACE */
      return 8;
    case EMR_FILLRGN: case EMR_FRAMERGN: return 28;
    default: return 0;
  }
}

// Where a record keeps its device bounds; 0 for none.
size_t BoundsOffset(uint32_t type) {
  switch (type) {
    case EMR_POLYBEZIER: case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYBEZIERTO: case EMR_POLYLINETO:
    case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: case EMR_POLYDRAW: case EMR_FILLRGN: case EMR_FRAMERGN:
    case EMR_INVERTRGN: case EMR_PAINTRGN: case EMR_BITBLT: case EMR_STRETCHBLT: case EMR_MASKBLT:
    case EMR_PLGBLT: case EMR_SETDIBITSTODEVICE: case EMR_STRETCHDIBITS: case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW: case EMR_POLYBEZIER16: case EMR_POLYGON16: case EMR_POLYLINE16:
    case EMR_POLYBEZIERTO16: case EMR_POLYLINETO16: case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16:
    case EMR_POLYDRAW16: case EMR_POLYTEXTOUTA: case EMR_POLYTEXTOUTW: case EMR_ALPHABLEND:
    case EMR_TRANSPARENTBLT: case EMR_GRADIENTFILL:
      return 8;
    default: return 0;
  }
}

// The inner frame in the inner reference device's pixels: origin and size.
struct PixelFrame {
  double x = 0, y = 0, w = 0, h = 0;
};

PixelFrame FrameInPixels(const EnhMetaHeader& h) {
  // Pixels per 0.01 mm of the reference device; 96 dpi when the header has no device size.
  double px = 96.0 / 25.4, py = 96.0 / 25.4;
  ReferenceResolution(h, px, py);
  px /= 100;
  py /= 100;
  PixelFrame f{h.rclFrame.left * px, h.rclFrame.top * py, (double(h.rclFrame.right) - h.rclFrame.left) * px,
               (double(h.rclFrame.bottom) - h.rclFrame.top) * py};
  if (f.w <= 0 || f.h <= 0) {
    // No frame: the bounds of the drawing (inclusive) stand in.
    f = {double(h.rclBounds.left), double(h.rclBounds.top), double(h.rclBounds.right) - h.rclBounds.left + 1,
         double(h.rclBounds.bottom) - h.rclBounds.top + 1};
  }
  return f;
}

// Record bounds are inner device pixels: taken to the outer device through
// the placement, which is the outer context's world transform. Empty bounds
// stay empty.
void MoveBounds(std::string& bytes, size_t at, DC& outer) {
  if (bytes.size() < at + 16) return;
  const EmfRecord r(bytes, 0);
  const Rect in = r.RectL(at);
  if (in.right < in.left || in.bottom < in.top) return;
  double l = in.left, t = in.top, rr = in.right, b = in.bottom;
  outer.ToDevice(l, t);
  outer.ToDevice(rr, b);
  const Rect out{RoundHalfUp(std::min(l, rr)), RoundHalfUp(std::min(t, b)), RoundHalfUp(std::max(l, rr)),
                 RoundHalfUp(std::max(t, b))};
  Patch32(bytes, at, static_cast<uint32_t>(out.left));
  Patch32(bytes, at + 4, static_cast<uint32_t>(out.top));
  Patch32(bytes, at + 8, static_cast<uint32_t>(out.right));
  Patch32(bytes, at + 12, static_cast<uint32_t>(out.bottom));
}

XForm Multiply(const XForm& a, const XForm& b) {
  XForm r;
  CombineTransform(r, a, b);
  return r;
}

// A context with the inner file's reference device that follows the inner
// mapping records (world transform, mapping mode, window and viewport, and
// their saved states), so that the whole inner mapping can be replayed as
// one world transform composed with the placement. Inner mapping records
// themselves cannot be copied: the page transform applies after the world
// transform, so an inner window or viewport would undo the placement.
class InnerMapping {
 public:
  explicit InnerMapping(const EnhMetaHeader& h) {
    ScreenDC screen;
    std::vector<int> caps(128);
    for (int i = 0; i < 128; ++i) caps[i] = screen.DeviceCaps(i);
    double px = 0, py = 0;
    if (ReferenceResolution(h, px, py)) {
      caps[HORZRES] = h.szlDevice.cx;
      caps[VERTRES] = h.szlDevice.cy;
      caps[HORZSIZE] = h.szlMillimeters.cx;
      caps[VERTSIZE] = h.szlMillimeters.cy;
      caps[LOGPIXELSX] = static_cast<int>(px * 25.4 + 0.5);
      caps[LOGPIXELSY] = static_cast<int>(py * 25.4 + 0.5);
    }
    dc_ = new MetafileDC(std::move(caps), nullptr, u"");
    ObjectRegistry::Get().AddContext(dc_);
    SetGraphicsMode(dc_, GM_ADVANCED);
  }
  ~InnerMapping() { ObjectRegistry::Get().ReleaseContext(dc_); }
  HDC Dc() const { return dc_; }

  // Inner logical units to inner device pixels.
  XForm Transform() const {
    double x0 = 0, y0 = 0, x1 = 1, y1 = 0, x2 = 0, y2 = 1;
    dc_->ToDevice(x0, y0);
    dc_->ToDevice(x1, y1);
    dc_->ToDevice(x2, y2);
    return XForm{static_cast<float>(x1 - x0), static_cast<float>(y1 - y0), static_cast<float>(x2 - x0),
                 static_cast<float>(y2 - y0), static_cast<float>(x0), static_cast<float>(y0)};
  }

  // Applies a mapping record; false for records that are not mapping.
  bool Apply(const EmfRecord& r) {
    switch (r.Type()) {
      case EMR_SETWORLDTRANSFORM: SetWorldTransform(dc_, r.XFormAt(8)); return true;
      case EMR_MODIFYWORLDTRANSFORM: {
        const XForm x = r.XFormAt(8);
        ModifyWorldTransform(dc_, &x, r.U32(32));
        return true;
      }
      case EMR_SETMAPMODE: SetMapMode(dc_, r.I32(8)); return true;
      case EMR_SETWINDOWEXTEX: SetWindowExtEx(dc_, r.I32(8), r.I32(12), nullptr); return true;
      case EMR_SETWINDOWORGEX: SetWindowOrgEx(dc_, r.I32(8), r.I32(12), nullptr); return true;
      case EMR_SETVIEWPORTEXTEX: SetViewportExtEx(dc_, r.I32(8), r.I32(12), nullptr); return true;
      case EMR_SETVIEWPORTORGEX: SetViewportOrgEx(dc_, r.I32(8), r.I32(12), nullptr); return true;
      case EMR_SCALEVIEWPORTEXTEX:
        ScaleViewportExtEx(dc_, r.I32(8), r.I32(12), r.I32(16), r.I32(20), nullptr);
        return true;
      case EMR_SCALEWINDOWEXTEX:
        ScaleWindowExtEx(dc_, r.I32(8), r.I32(12), r.I32(16), r.I32(20), nullptr);
        return true;
      default: return false;
    }
  }

 private:
  DC* dc_;
};

// A clip region is stored in device units: the inner file's device pixels
// are taken to the outer device through the placement, as long as the
// transforms keep axes (the only kind the callers make).
std::string MoveClipRegion(const EmfRecord& r, DC& outer) {
  const EmrRegion g = ReadRegion(r);
  if (!g.cbRgnData) return std::string(r.Bytes());
  const XForm& w = outer.State().world;
  if (w.eM12 != 0 || w.eM21 != 0) return std::string(r.Bytes());
  std::vector<Rect> rects;
  Rect bound{0, 0, 0, 0};
  for (const Rect& in : g.region.rects) {
    double l = in.left, t = in.top, rr = in.right, b = in.bottom;
    outer.ToDevice(l, t);
    outer.ToDevice(rr, b);
    const Rect out{RoundHalfUp(std::min(l, rr)), RoundHalfUp(std::min(t, b)), RoundHalfUp(std::max(l, rr)),
                   RoundHalfUp(std::max(t, b))};
    if (out.right <= out.left || out.bottom <= out.top) continue;
    bound = rects.empty() ? out
                          : Rect{std::min(bound.left, out.left), std::min(bound.top, out.top),
                                 std::max(bound.right, out.right), std::max(bound.bottom, out.bottom)};
    rects.push_back(out);
  }
  const uint32_t size = 32 + 16 * static_cast<uint32_t>(rects.size());
  EmfRecordBuilder b(EMR_EXTSELECTCLIPRGN);
  b.U32(size).U32(g.iMode).U32(32).U32(1).U32(static_cast<uint32_t>(rects.size())).U32(size - 32).RectL(bound);
  for (const Rect& x : rects) b.RectL(x);
  return b.Finish();
}

bool Singular(const XForm& x) { return double{x.eM11} * x.eM22 - double{x.eM12} * x.eM21 == 0; }

// How many of the inner file's own saved states a RestoreDC record undoes;
// 0 when it would reach further back, which would undo the placement.
int InnerRestoreCount(const EmfRecord& r, int innerDepth) {
  const int32_t n = r.I32(8);
  const int64_t back = n < 0 ? -int64_t{n} : int64_t{innerDepth} - n + 1;
  return n == 0 || back < 1 || back > innerDepth ? 0 : static_cast<int>(back);
}

// Drawing the records on a context that is no recorder: the inner mapping
// becomes the world transform under the placement, saved states stay the
// inner file's own, and clip regions are moved to this device.
bool PlayOntoContext(HDC dc, const EnhMetaHeader& header, const std::vector<EmfRecord>& records, const XForm& place) {
  SaveDC(dc);
  SetGraphicsMode(dc, GM_ADVANCED);
  ModifyWorldTransform(dc, &place, MWT_LEFTMULTIPLY);
  XForm base;
  GetWorldTransform(dc, base);
  InnerMapping mapping(header);
  int innerDepth = 0;
  Surface surface;
  const WorkBudget budget(WorkBudget::ForSurface(SurfaceOf(*dc, surface) ? int64_t{surface.width} * surface.height : 0));
  {
    RasterPlayer player;
    for (const EmfRecord& r : records) {
      if (WorkBudget::Exhausted()) break;  // what is drawn so far stays
      const uint32_t type = r.Type();
      if (mapping.Apply(r)) {
        const XForm world = Multiply(mapping.Transform(), base);
        if (!Singular(world)) SetWorldTransform(dc, world);
        continue;
      }
      if (type == EMR_SAVEDC) {
        SaveDC(mapping.Dc());
        SaveDC(dc);
        ++innerDepth;
        continue;
      }
      if (type == EMR_RESTOREDC) {
        const int back = InnerRestoreCount(r, innerDepth);
        if (!back) continue;
        RestoreDC(mapping.Dc(), -back);
        RestoreDC(dc, -back);
        innerDepth -= back;
        continue;
      }
      if (type == EMR_EXTSELECTCLIPRGN) {
        // Inner device pixels go through the placement only.
        XForm current;
        GetWorldTransform(dc, current);
        SetWorldTransform(dc, base);
        const std::string moved = MoveClipRegion(r, *dc);
        SetWorldTransform(dc, current);
        player.Play(dc, EmfRecord(moved, r.FileOffset()));
        continue;
      }
      try {
        player.Play(dc, r);
      } catch (const EmfError&) {
        // A record too short for what it claims is skipped like an unknown one.
      }
    }
  }
  RestoreDC(dc, -1 - innerDepth);
  return true;
}

}  // namespace

bool ReferenceResolution(const EnhMetaHeader& h, double& xPerMm, double& yPerMm) {
  if (h.szlDevice.cx <= 0 || h.szlDevice.cy <= 0 || h.szlMillimeters.cx <= 0 || h.szlMillimeters.cy <= 0)
    return false;
  // Some writers fill the micrometre size with something else altogether:
  // it counts only where it rounds to the millimetre size.
  auto size = [](int32_t mm, int32_t um) {
    return um > 0 && std::fabs(um / 1000.0 - mm) <= 1.0 ? um / 1000.0 : double(mm);
  };
  xPerMm = h.szlDevice.cx / size(h.szlMillimeters.cx, h.szlMicrometers.cx);
  yPerMm = h.szlDevice.cy / size(h.szlMillimeters.cy, h.szlMicrometers.cy);
  return true;
}

namespace {
std::atomic<EmfPlusPlayer> emfPlusPlayer{nullptr};
}

void SetEmfPlusPlayer(EmfPlusPlayer player) { emfPlusPlayer = player; }
bool HasEmfPlusPlayer() { return emfPlusPlayer.load() != nullptr; }

bool PlayEnhMetaFile(HDC dc, std::string_view emf, const Rect& rect) {
  const EnhMetaHeader header = ReadEnhMetaHeader(emf);
  if (EmfPlusPlayer player = emfPlusPlayer.load(); player && IsEmfPlusOnly(emf)) {
    {
      ObjectRegistry& registry = ObjectRegistry::Get();
      RegistryLock guard(registry.lock);
      if (!registry.Live(dc)) return false;
    }
    return player(dc, emf, rect);
  }
  // Every record is checked before anything is written, so a damaged file
  // leaves the outer recording as it was.
  std::vector<EmfRecord> records;
  EnumEnhMetaFile(emf, [&](const EmfRecord& r) {
    if (r.Type() != EMR_HEADER && r.Type() != EMR_EOF) records.push_back(r);
    return true;
  });

  ObjectRegistry& registry = ObjectRegistry::Get();
  RegistryLock guard(registry.lock);
  if (!registry.Live(dc) || rect.right == rect.left || rect.bottom == rect.top) return false;
  MetafileDC* m = dc->AsMetafile();
  const PixelFrame frame = FrameInPixels(header);
  if (frame.w <= 0 || frame.h <= 0) return true;

  XForm place;
  place.eM11 = static_cast<float>((double(rect.right) - rect.left) / frame.w);
  place.eM22 = static_cast<float>((double(rect.bottom) - rect.top) / frame.h);
  place.eDx = static_cast<float>(rect.left - frame.x * place.eM11);
  place.eDy = static_cast<float>(rect.top - frame.y * place.eM22);

  if (!m) return PlayOntoContext(dc, header, records, place);
  m->AddBounds(DeviceBoxOfRect(*dc, rect));
  SaveDC(dc);
  SetGraphicsMode(dc, GM_ADVANCED);
  ModifyWorldTransform(dc, &place, MWT_LEFTMULTIPLY);
  XForm base;
  GetWorldTransform(dc, base);

  std::map<uint32_t, uint32_t> indices;  // inner -> outer
  InnerMapping mapping(header);
  int innerDepth = 0;  // the inner file's own saved states
  auto emitWorld = [&] {
    const XForm world = Multiply(mapping.Transform(), base);
    if (Singular(world)) return;
    EmfRecordBuilder b(EMR_SETWORLDTRANSFORM);
    b.XFormL(world);
    m->Record(b.Finish());
  };

  for (const EmfRecord& r : records) {
    const uint32_t type = r.Type();
    std::string bytes(r.Bytes());
    if (mapping.Apply(r)) {
      emitWorld();
      continue;
    }
    if (type == EMR_SAVEDC) {
      SaveDC(mapping.Dc());
      ++innerDepth;
      m->Record(std::move(bytes));
      continue;
    }
    if (type == EMR_RESTOREDC) {
      // Only the inner file's own saved states may be restored: reaching
      // further back would undo the placement and leak into the page.
      const int back = InnerRestoreCount(r, innerDepth);
      if (!back) continue;
      RestoreDC(mapping.Dc(), -back);
      innerDepth -= back;
      Patch32(bytes, 8, static_cast<uint32_t>(-back));
      m->Record(std::move(bytes));
      continue;
    }
    if (type == EMR_EXTSELECTCLIPRGN) bytes = MoveClipRegion(r, *dc);
    // The context keeps the placement as its world transform throughout
    // (the inner mapping goes to the recording only).
    if (const size_t at = BoundsOffset(type)) MoveBounds(bytes, at, *dc);
    if (const size_t at = CreatedIndexOffset(type)) {
      const uint32_t inner = r.U32(at);
      auto found = indices.find(inner);
      const uint32_t outer = found != indices.end() ? found->second : m->ReserveHandle();
      indices[inner] = outer;
      Patch32(bytes, at, outer);
    } else if (const size_t at = UsedIndexOffset(type)) {
      const uint32_t inner = r.U32(at);
      if (!(inner & ENHMETA_STOCK_OBJECT)) {
        auto found = indices.find(inner);
        if (found == indices.end()) continue;  // no such inner object: never an outer one
        Patch32(bytes, at, found->second);
        if (type == EMR_DELETEOBJECT || type == 101) {
          m->Record(std::move(bytes));
          m->ReleaseHandle(found->second);
          indices.erase(found);
          continue;
        }
      }
    }
    m->Record(std::move(bytes));
  }
  for (const auto& [inner, outer] : indices) {
    EmfRecordBuilder b(EMR_DELETEOBJECT);
    b.U32(outer);
    m->Record(b.Finish());
    m->ReleaseHandle(outer);
  }
  RestoreDC(dc, -1);
  return true;
}

}  // namespace gdi
