#pragma once
// Playing metafiles into a context: an enhanced metafile into a rectangle
// of a recorder, and Windows metafiles (WMF) through the context calls, which
// on a recorder turns them into enhanced metafiles.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gdi/gdi.h"
#include "platform/rtl/exceptions.h"

namespace gdi {

// A damaged Windows metafile.
class WmfError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

struct EnhMetaHeader;

// The reference device's pixels per millimetre as an EMF header records
// them: szlDevice over szlMicrometers where that agrees with szlMillimeters
// (which is rounded to whole millimetres), else over szlMillimeters. False,
// leaving both untouched, when the header names no device size.
bool ReferenceResolution(const EnhMetaHeader& header, double& xPerMm, double& yPerMm);

// Draws the enhanced metafile so that its frame fills rect (logical units of
// dc). On a recorder the inner records are copied inside a SAVEDC/RESTOREDC
// pair under a world transform, with their object indices moved to free
// entries of the outer table; the inner mapping records become world
// transforms and clip regions and record bounds move to the outer device,
// so the inner page transform cannot undo the placement. False for a dead context or an empty rect;
// EmfError for damaged bytes. On other contexts the records are drawn
// through the context calls under the same placement.
bool PlayEnhMetaFile(HDC dc, std::string_view emf, const Rect& rect);

// Draws an EMF+-only picture (IsEmfPlusOnly) onto a context, rect as for
// PlayEnhMetaFile; on a recorder its drawing becomes classic records (so the
// replays that read only those see the picture). Those pictures draw
// nothing in their classic records, so PlayEnhMetaFile hands them to this
// player once one is set; the drawing layer that has it is built above this
// one.
using EmfPlusPlayer = bool (*)(HDC dc, std::string_view emf, const Rect& rect);
void SetEmfPlusPlayer(EmfPlusPlayer player);
bool HasEmfPlusPlayer();

// The placeable header of a WMF: bounding box in logical units and the
// units per inch.
struct WmfPlaceable {
  int16_t left = 0, top = 0, right = 0, bottom = 0;
  uint16_t inch = 0;
};

// A WMF split into its parts: the optional placeable header (checksum
// checked) and the records from the standard header on.
struct WmfFile {
  bool placeable = false;
  WmfPlaceable header;
  std::string_view records;  // standard header first
  uint16_t objectCount = 0;  // object table size from the standard header
};
// WmfError when the bytes are no WMF.
WmfFile ReadWmf(std::string_view bytes);

// Plays every record of the WMF (with or without placeable header) through
// the context calls, in the context's current mapping. Unknown records and
// escapes are skipped; a record that runs past the file or is too short for
// its fields raises WmfError. Objects the file leaves alive are deleted.
bool PlayMetaFile(HDC dc, std::string_view wmf);

// An enhanced metafile made from WMF records. MM_ISOTROPIC and
// MM_ANISOTROPIC take xExt x yExt (0.01 mm) as the picture size, drawn on
// the reference screen; 0 extents mean the drawing's own bounds. Other
// mapping modes are set as they are. WmfError for damaged bytes.
std::string SetWinMetaFileBits(std::string_view wmf, int mapMode, int xExt, int yExt);

// A WMF as an EMF the size of its placeable bounding box (or, without one,
// of its window extent in pixels).
std::string ConvertWmfToEmf(std::string_view wmf);

// Lets graphics::Metafile convert the WMF files it loads; idempotent. Done
// once when the program starts.
void InitGraphicsHooks();

}  // namespace gdi
