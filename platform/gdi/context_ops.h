#pragma once
// Internal to the gdi library: the pattern every context call follows —
// lock the registry, check the handle, change the state, and append the
// record when the context is a recorder.
#include <cmath>
#include <cstdint>

#include "platform/gdi/emf_writer.h"
#include "platform/gdi/metafile_dc.h"
#include "platform/gdi/registry.h"

namespace gdi {

template <class R, class F>
R WithDC(HDC dc, R failure, F&& f) {
  ObjectRegistry& r = ObjectRegistry::Get();
  RegistryLock guard(r.lock);
  if (!r.Live(dc)) return failure;
  return f(*dc);
}

inline void Emit(DC& dc, EmfRecordBuilder& b) {
  if (MetafileDC* m = dc.AsMetafile()) m->Record(b.Finish());
}

inline int32_t RoundHalfUp(double v) {
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(std::floor(v + 0.5));
}

// The device rectangle (inclusive corners) covering logical points.
Rect DeviceBox(const DC& dc, const Point* points, size_t count);
// The device rectangle covering a logical rectangle's four corners.
Rect DeviceBoxOfRect(const DC& dc, const Rect& logical);

// Rectangles far larger than any device: the clip of a context without one.
constexpr int32_t kUniverse = 1 << 27;

}  // namespace gdi
