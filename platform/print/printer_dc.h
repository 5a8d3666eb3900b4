#pragma once
// Printer device contexts: GDI contexts whose capabilities are a printer
// page's (resolution, printable area, sheet size and printing offset). A job's
// context draws into the transparent layer of the page's printable area; an
// information context (CreatePrinterDC) only answers questions.
#include "platform/gdi/gdi.h"

typedef struct _cairo_surface cairo_surface_t;

namespace print {

struct PrinterCapabilities;
struct DeviceMode;

// GetDeviceCaps indices a printer answers beyond the screen's.
enum : int { PHYSICALWIDTH = 110, PHYSICALHEIGHT = 111, PHYSICALOFFSETX = 112, PHYSICALOFFSETY = 113 };
constexpr int DT_RASPRINTER = 2;
// Printer escapes.
constexpr int GETPRINTINGOFFSET = 13;

// A printer page in device pixels at `dpi`.
struct PageGeometry {
  int dpi = 300;
  int physicalWidth = 0, physicalHeight = 0;
  int printableWidth = 0, printableHeight = 0;
  int offsetX = 0, offsetY = 0;  // the printable area's corner on the sheet
};

PageGeometry MakeGeometry(const PrinterCapabilities& caps, const DeviceMode& mode);

// A context over `layer` (ARGB32, printableWidth x printableHeight), or an
// information context when layer is null. Null when the layer does not fit.
gdi::HDC CreatePrinterLayerDC(cairo_surface_t* layer, const PageGeometry& page);
// Whether drawing may have reached the context's layer since the last call
// (it handed out its pixels); false for an information context or another
// kind of context.
bool TakeLayerDrawn(gdi::HDC dc);

// A new information context for the selected (else the default) printer
// with its device mode; null when there is no printer. DeleteDC frees it.
gdi::HDC CreatePrinterDC();

// The escapes a printer context answers: GETPRINTINGOFFSET writes the
// printable area's offset on the sheet (a gdi::Point, device pixels) into
// `out` and answers 1. Other escapes and other contexts answer 0 (not
// supported); a missing output buffer answers -1.
int Escape(gdi::HDC dc, int escape, int inSize, const void* in, void* out);

}  // namespace print
