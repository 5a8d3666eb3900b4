#pragma once
// Enhanced metafile records: type numbers, the header, and typed views of
// the records the replays read. Every view is parsed with bounds checks
// against its own record, so a damaged file raises EmfError instead of
// reading outside the bytes it was given.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/rtl/exceptions.h"

namespace gdi {

class EmfError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

enum : uint32_t {
  EMR_HEADER = 1, EMR_POLYBEZIER = 2, EMR_POLYGON = 3, EMR_POLYLINE = 4, EMR_POLYBEZIERTO = 5,
  EMR_POLYLINETO = 6, EMR_POLYPOLYLINE = 7, EMR_POLYPOLYGON = 8, EMR_SETWINDOWEXTEX = 9,
  EMR_SETWINDOWORGEX = 10, EMR_SETVIEWPORTEXTEX = 11, EMR_SETVIEWPORTORGEX = 12, EMR_SETBRUSHORGEX = 13,
  EMR_EOF = 14, EMR_SETPIXELV = 15, EMR_SETMAPPERFLAGS = 16, EMR_SETMAPMODE = 17, EMR_SETBKMODE = 18,
  EMR_SETPOLYFILLMODE = 19, EMR_SETROP2 = 20, EMR_SETSTRETCHBLTMODE = 21, EMR_SETTEXTALIGN = 22,
  EMR_SETCOLORADJUSTMENT = 23, EMR_SETTEXTCOLOR = 24, EMR_SETBKCOLOR = 25, EMR_OFFSETCLIPRGN = 26,
  EMR_MOVETOEX = 27, EMR_SETMETARGN = 28, EMR_EXCLUDECLIPRECT = 29, EMR_INTERSECTCLIPRECT = 30,
  EMR_SCALEVIEWPORTEXTEX = 31, EMR_SCALEWINDOWEXTEX = 32, EMR_SAVEDC = 33, EMR_RESTOREDC = 34,
  EMR_SETWORLDTRANSFORM = 35, EMR_MODIFYWORLDTRANSFORM = 36, EMR_SELECTOBJECT = 37, EMR_CREATEPEN = 38,
  EMR_CREATEBRUSHINDIRECT = 39, EMR_DELETEOBJECT = 40, EMR_ANGLEARC = 41, EMR_ELLIPSE = 42,
  EMR_RECTANGLE = 43, EMR_ROUNDRECT = 44, EMR_ARC = 45, EMR_CHORD = 46, EMR_PIE = 47,
  EMR_SELECTPALETTE = 48, EMR_CREATEPALETTE = 49, EMR_SETPALETTEENTRIES = 50, EMR_RESIZEPALETTE = 51,
  EMR_REALIZEPALETTE = 52, EMR_EXTFLOODFILL = 53, EMR_LINETO = 54, EMR_ARCTO = 55, EMR_POLYDRAW = 56,
  EMR_SETARCDIRECTION = 57, EMR_SETMITERLIMIT = 58, EMR_BEGINPATH = 59, EMR_ENDPATH = 60,
  EMR_CLOSEFIGURE = 61, EMR_FILLPATH = 62, EMR_STROKEANDFILLPATH = 63, EMR_STROKEPATH = 64,
  EMR_FLATTENPATH = 65, EMR_WIDENPATH = 66, EMR_SELECTCLIPPATH = 67, EMR_ABORTPATH = 68,
  EMR_GDICOMMENT = 70, EMR_FILLRGN = 71, EMR_FRAMERGN = 72, EMR_INVERTRGN = 73, EMR_PAINTRGN = 74,
  EMR_EXTSELECTCLIPRGN = 75, EMR_BITBLT = 76, EMR_STRETCHBLT = 77, EMR_MASKBLT = 78, EMR_PLGBLT = 79,
  EMR_SETDIBITSTODEVICE = 80, EMR_STRETCHDIBITS = 81, EMR_EXTCREATEFONTINDIRECTW = 82,
  EMR_EXTTEXTOUTA = 83, EMR_EXTTEXTOUTW = 84, EMR_POLYBEZIER16 = 85, EMR_POLYGON16 = 86,
  EMR_POLYLINE16 = 87, EMR_POLYBEZIERTO16 = 88, EMR_POLYLINETO16 = 89, EMR_POLYPOLYLINE16 = 90,
  EMR_POLYPOLYGON16 = 91, EMR_POLYDRAW16 = 92, EMR_CREATEMONOBRUSH = 93, EMR_CREATEDIBPATTERNBRUSHPT = 94,
  EMR_EXTCREATEPEN = 95, EMR_POLYTEXTOUTA = 96, EMR_POLYTEXTOUTW = 97, EMR_SETICMMODE = 98,
  EMR_ALPHABLEND = 114, EMR_SETLAYOUT = 115, EMR_TRANSPARENTBLT = 116, EMR_GRADIENTFILL = 118,
  EMR_SMALLTEXTOUT = 108, EMR_SETTEXTJUSTIFICATION = 120,
};

constexpr uint32_t ENHMETA_SIGNATURE = 0x464D4520;  // " EMF"
constexpr uint32_t ENHMETA_STOCK_OBJECT = 0x80000000;

struct EnhMetaHeader {
  Rect rclBounds;   // device units, inclusive
  Rect rclFrame;    // 0.01 mm, inclusive
  uint32_t dSignature = 0;
  uint32_t nVersion = 0;
  uint32_t nBytes = 0;
  uint32_t nRecords = 0;
  uint16_t nHandles = 0;
  uint32_t nDescription = 0;  // UTF-16 code units, terminators included
  uint32_t offDescription = 0;
  uint32_t nPalEntries = 0;
  Size szlDevice;
  Size szlMillimeters;
  Size szlMicrometers;  // zero when the header is of the short form
  std::u16string description;
};

// One record as stored: type, size and the whole record's bytes (type and
// size included, so offsets in the record count from its start).
class EmfRecord {
 public:
  EmfRecord(std::string_view bytes, size_t fileOffset);
  uint32_t Type() const { return type_; }
  uint32_t Size() const { return static_cast<uint32_t>(bytes_.size()); }
  size_t FileOffset() const { return fileOffset_; }
  std::string_view Bytes() const { return bytes_; }

  // Fields at byte offsets from the record start; EmfError past the end.
  uint32_t U32(size_t offset) const;
  int32_t I32(size_t offset) const { return static_cast<int32_t>(U32(offset)); }
  uint16_t U16(size_t offset) const;
  float F32(size_t offset) const;
  Point PointL(size_t offset) const;
  Rect RectL(size_t offset) const;
  XForm XFormAt(size_t offset) const;
  // count items of itemSize bytes at offset, checked for overflow and bounds.
  std::string_view Span(size_t offset, uint64_t count, size_t itemSize) const;

 private:
  std::string_view bytes_;
  uint32_t type_;
  size_t fileOffset_;
};

// Reads and checks the header record; EmfError when the bytes are no EMF.
EnhMetaHeader ReadEnhMetaHeader(std::string_view bytes);

// Calls back once per record, header and EOF included, in file order. Each
// record is checked first (size at least 8, a multiple of 4, within the
// bytes; the fixed part its type needs; offsets and counts inside the
// record); a bad one raises EmfError before any later record is reported.
// The callback returns false to stop; the result is false then.
using EmfRecordProc = std::function<bool(const EmfRecord&)>;
bool EnumEnhMetaFile(std::string_view bytes, const EmfRecordProc& proc);

// A picture drawn only in EMF+ records: the comment after its header starts
// the EMF+ records and no record outside comments draws anything (whatever
// its EMF+ header claims: writers mark such files "dual" too). False for
// damaged bytes.
bool IsEmfPlusOnly(std::string_view bytes);

// --- typed views -----------------------------------------------------------------------

// POLYBEZIER .. POLYLINETO and their 16-bit forms (points widened to 32 bits).
struct EmrPoly {
  Rect rclBounds;
  std::vector<Point> points;
};
EmrPoly ReadPoly(const EmfRecord& r);

// POLYPOLYLINE, POLYPOLYGON and their 16-bit forms.
struct EmrPolyPoly {
  Rect rclBounds;
  std::vector<uint32_t> counts;
  std::vector<Point> points;
};
EmrPolyPoly ReadPolyPoly(const EmfRecord& r);

// POLYDRAW and POLYDRAW16.
struct EmrPolyDraw {
  Rect rclBounds;
  std::vector<Point> points;
  std::string types;
};
EmrPolyDraw ReadPolyDraw(const EmfRecord& r);

// EXTTEXTOUTA / EXTTEXTOUTW: the emrtext with its string and spacing.
struct EmrExtTextOut {
  Rect rclBounds;
  uint32_t iGraphicsMode = 0;
  float exScale = 0, eyScale = 0;
  Point ptlReference;
  uint32_t nChars = 0;
  uint32_t offString = 0;
  uint32_t fOptions = 0;
  Rect rcl;
  uint32_t offDx = 0;
  std::u16string textW;       // EXTTEXTOUTW
  std::string textA;          // EXTTEXTOUTA
  std::vector<int32_t> dx;    // nChars entries (2 x nChars with ETO_PDY); empty when offDx is 0
};
EmrExtTextOut ReadExtTextOut(const EmfRecord& r);
// POLYTEXTOUTA / POLYTEXTOUTW: one entry per EMRTEXT, sharing the head.
std::vector<EmrExtTextOut> ReadPolyTextOut(const EmfRecord& r);

// A bitmap carried by a record: bitmap info and bits, empty when absent.
struct EmfDib {
  uint32_t offBmi = 0, cbBmi = 0, offBits = 0, cbBits = 0;
  std::string_view bmi;
  std::string_view bits;
  bool Present() const { return cbBmi != 0 && cbBits != 0; }
};

// BITBLT, STRETCHBLT, MASKBLT, SETDIBITSTODEVICE, STRETCHDIBITS, ALPHABLEND.
// Fields a record type lacks stay 0.
struct EmrBlt {
  Rect rclBounds;
  int32_t xDest = 0, yDest = 0, cxDest = 0, cyDest = 0;
  uint32_t dwRop = 0;  // ALPHABLEND: the blend function's four bytes
  int32_t xSrc = 0, ySrc = 0, cxSrc = 0, cySrc = 0;
  XForm xformSrc;
  uint32_t crBkColorSrc = 0;
  uint32_t iUsageSrc = 0;
  EmfDib src;
  uint32_t iStartScan = 0, cScans = 0;           // SETDIBITSTODEVICE
  int32_t xMask = 0, yMask = 0;                  // MASKBLT, PLGBLT
  uint32_t iUsageMask = 0;
  EmfDib mask;
  Point aptlDest[3];                             // PLGBLT: the parallelogram's first three corners
};
EmrBlt ReadBlt(const EmfRecord& r);

// EXTCREATEFONTINDIRECTW: a plain 92-byte LOGFONTW or the 320-byte form
// (and larger forms, of which the leading LOGFONTW and names are read).
struct EmrExtCreateFont {
  uint32_t ihFont = 0;
  LogFont elfLogFont;
  bool extended = false;
  std::u16string elfFullName;
  std::u16string elfStyle;
};
EmrExtCreateFont ReadExtCreateFont(const EmfRecord& r);

struct EmrCreatePen {
  uint32_t ihPen = 0;
  LogPen lopn;
};
EmrCreatePen ReadCreatePen(const EmfRecord& r);

struct EmrExtCreatePen {
  uint32_t ihPen = 0;
  EmfDib dib;
  uint32_t elpPenStyle = 0, elpWidth = 0, elpBrushStyle = 0;
  COLORREF elpColor = 0;
  uint32_t elpHatch = 0;
  std::vector<uint32_t> styleEntries;
};
EmrExtCreatePen ReadExtCreatePen(const EmfRecord& r);

struct EmrCreateBrushIndirect {
  uint32_t ihBrush = 0;
  uint32_t lbStyle = 0;
  COLORREF lbColor = 0;
  uint32_t lbHatch = 0;
};
EmrCreateBrushIndirect ReadCreateBrushIndirect(const EmfRecord& r);

// CREATEMONOBRUSH and CREATEDIBPATTERNBRUSHPT.
struct EmrCreateDibBrush {
  uint32_t ihBrush = 0;
  uint32_t iUsage = 0;
  EmfDib dib;
};
EmrCreateDibBrush ReadCreateDibBrush(const EmfRecord& r);

struct EmrCreatePalette {
  uint32_t ihPal = 0;
  uint16_t palVersion = 0;
  std::vector<PaletteEntry> entries;
};
EmrCreatePalette ReadCreatePalette(const EmfRecord& r);

// RGNDATA: header bound and rectangles, device units.
struct EmfRegionData {
  Rect rcBound;
  std::vector<Rect> rects;
};

// EXTSELECTCLIPRGN (no region when cbRgnData is 0), FILLRGN, FRAMERGN,
// INVERTRGN and PAINTRGN.
struct EmrRegion {
  Rect rclBounds;     // all but EXTSELECTCLIPRGN
  uint32_t ihBrush = 0;  // FILLRGN and FRAMERGN
  Size szlStroke;        // FRAMERGN
  uint32_t iMode = 0;    // EXTSELECTCLIPRGN only
  uint32_t cbRgnData = 0;
  EmfRegionData region;
};
EmrRegion ReadRegion(const EmfRecord& r);

// GRADIENTFILL: vertices with 16-bit colour channels, and the rectangles
// (two vertex indices each) or triangles (three) between them.
struct TriVertex {
  int32_t x = 0, y = 0;
  uint16_t red = 0, green = 0, blue = 0, alpha = 0;
};
struct EmrGradientFill {
  Rect rclBounds;
  uint32_t ulMode = 0;  // 0 rectangles left to right, 1 top to bottom, 2 triangles
  std::vector<TriVertex> vertices;
  std::vector<uint32_t> indices;  // 2 or 3 per piece
};
EmrGradientFill ReadGradientFill(const EmfRecord& r);

// Parses RGNDATA bytes (header of 32 bytes, then nCount rectangles).
EmfRegionData ParseRgnData(std::string_view data);

}  // namespace gdi
