// Single pixels: recorded on recorders; raster contexts have no pixels yet.
#include "platform/gdi/context_ops.h"
#include "platform/gdi/emf_records.h"

namespace gdi {

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  return WithDC(dc, CLR_INVALID, [&](DC& d) -> COLORREF {
    MetafileDC* m = d.AsMetafile();
    if (!m) return CLR_INVALID;
    EmfRecordBuilder b(EMR_SETPIXELV);
    b.I32(x).I32(y).U32(color & 0xFFFFFF);
    m->Record(b.Finish());
    const Point p = d.ToDevicePoint(x, y);
    m->AddBounds({p.x, p.y, p.x, p.y});
    return color & 0xFFFFFF;
  });
}

COLORREF GetPixel(HDC dc, int, int) {
  return WithDC(dc, CLR_INVALID, [](DC&) { return CLR_INVALID; });
}

}  // namespace gdi
