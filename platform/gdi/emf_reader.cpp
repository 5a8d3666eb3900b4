// Reading enhanced metafiles: the record walk and the typed views. Sizes and
// offsets come from outside, so every read is checked against the record it
// belongs to and arithmetic is done in 64 bits.
#include <cstring>

#include "platform/gdi/emf_records.h"

namespace gdi {
namespace {

[[noreturn]] void Fail(const std::string& what, size_t offset) {
  throw EmfError("Invalid metafile: " + what + " (record at byte " + std::to_string(offset) + ")");
}

uint32_t Le32(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);  // the file is little-endian, as is every target we build for
  return v;
}

std::u16string Utf16Z(std::string_view bytes, size_t maxUnits) {
  std::u16string s;
  for (size_t i = 0; i + 1 < bytes.size() && s.size() < maxUnits; i += 2) {
    const char16_t c = static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
    if (c == 0) break;
    s.push_back(c);
  }
  return s;
}

// A bitmap's info and bits, each checked to lie inside the record.
EmfDib ReadDib(const EmfRecord& r, size_t at) {
  EmfDib d;
  d.offBmi = r.U32(at);
  d.cbBmi = r.U32(at + 4);
  d.offBits = r.U32(at + 8);
  d.cbBits = r.U32(at + 12);
  if (d.cbBmi) d.bmi = r.Span(d.offBmi, d.cbBmi, 1);
  if (d.cbBits) d.bits = r.Span(d.offBits, d.cbBits, 1);
  return d;
}

}  // namespace

EmfRecord::EmfRecord(std::string_view bytes, size_t fileOffset)
    : bytes_(bytes), type_(Le32(bytes.data())), fileOffset_(fileOffset) {}

std::string_view EmfRecord::Span(size_t offset, uint64_t count, size_t itemSize) const {
  const uint64_t length = count * itemSize;
  if (count > bytes_.size() || offset > bytes_.size() || length > bytes_.size() - offset)
    Fail("field outside its record", fileOffset_);
  return bytes_.substr(offset, static_cast<size_t>(length));
}

uint32_t EmfRecord::U32(size_t offset) const { return Le32(Span(offset, 1, 4).data()); }

uint16_t EmfRecord::U16(size_t offset) const {
  const std::string_view s = Span(offset, 1, 2);
  return static_cast<uint16_t>(static_cast<uint8_t>(s[0]) | static_cast<uint8_t>(s[1]) << 8);
}

float EmfRecord::F32(size_t offset) const {
  const uint32_t bits = U32(offset);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

Point EmfRecord::PointL(size_t offset) const { return {I32(offset), I32(offset + 4)}; }

Rect EmfRecord::RectL(size_t offset) const {
  return {I32(offset), I32(offset + 4), I32(offset + 8), I32(offset + 12)};
}

XForm EmfRecord::XFormAt(size_t offset) const {
  return {F32(offset), F32(offset + 4), F32(offset + 8), F32(offset + 12), F32(offset + 16), F32(offset + 20)};
}

EnhMetaHeader ReadEnhMetaHeader(std::string_view bytes) {
  if (bytes.size() < 88) throw EmfError("Invalid metafile: too short for a header");
  const uint32_t size = Le32(bytes.data() + 4);
  if (Le32(bytes.data()) != EMR_HEADER || size < 88 || size % 4 != 0 || size > bytes.size())
    throw EmfError("Invalid metafile: bad header record");
  const EmfRecord r(bytes.substr(0, size), 0);
  EnhMetaHeader h;
  h.rclBounds = r.RectL(8);
  h.rclFrame = r.RectL(24);
  h.dSignature = r.U32(40);
  if (h.dSignature != ENHMETA_SIGNATURE) throw EmfError("Invalid metafile: no EMF signature");
  h.nVersion = r.U32(44);
  h.nBytes = r.U32(48);
  h.nRecords = r.U32(52);
  h.nHandles = r.U16(56);
  h.nDescription = r.U32(60);
  h.offDescription = r.U32(64);
  h.nPalEntries = r.U32(68);
  h.szlDevice = {r.I32(72), r.I32(76)};
  h.szlMillimeters = {r.I32(80), r.I32(84)};
  if (size >= 108 && (h.offDescription == 0 || h.offDescription >= 108))
    h.szlMicrometers = {r.I32(100), r.I32(104)};
  if (h.nDescription) {
    const std::string_view d = r.Span(h.offDescription, h.nDescription, 2);
    for (size_t i = 0; i + 1 < d.size(); i += 2)
      h.description.push_back(
          static_cast<char16_t>(static_cast<uint8_t>(d[i]) | static_cast<uint8_t>(d[i + 1]) << 8));
  }
  return h;
}

EmrPoly ReadPoly(const EmfRecord& r) {
  EmrPoly p;
  p.rclBounds = r.RectL(8);
  const uint32_t n = r.U32(24);
  const bool small = r.Type() >= EMR_POLYBEZIER16 && r.Type() <= EMR_POLYLINETO16;
  const std::string_view pts = r.Span(28, n, small ? 4 : 8);
  p.points.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    if (small)
      p.points.push_back({static_cast<int16_t>(r.U16(28 + 4 * i)), static_cast<int16_t>(r.U16(30 + 4 * i))});
    else
      p.points.push_back(r.PointL(28 + 8 * i));
  }
  (void)pts;
  return p;
}

EmrPolyPoly ReadPolyPoly(const EmfRecord& r) {
  EmrPolyPoly p;
  p.rclBounds = r.RectL(8);
  const uint32_t nPolys = r.U32(24);
  const uint32_t total = r.U32(28);
  const bool small = r.Type() == EMR_POLYPOLYLINE16 || r.Type() == EMR_POLYPOLYGON16;
  r.Span(32, nPolys, 4);
  uint64_t sum = 0;
  for (uint32_t i = 0; i < nPolys; ++i) {
    p.counts.push_back(r.U32(32 + 4 * size_t{i}));
    sum += p.counts.back();
  }
  if (sum != total) Fail("polygon counts do not add up to the point count", r.FileOffset());
  const size_t at = 32 + 4 * size_t{nPolys};
  r.Span(at, total, small ? 4 : 8);
  p.points.reserve(total);
  for (uint32_t i = 0; i < total; ++i) {
    if (small)
      p.points.push_back({static_cast<int16_t>(r.U16(at + 4 * size_t{i})), static_cast<int16_t>(r.U16(at + 4 * size_t{i} + 2))});
    else
      p.points.push_back(r.PointL(at + 8 * size_t{i}));
  }
  return p;
}

EmrPolyDraw ReadPolyDraw(const EmfRecord& r) {
  EmrPolyDraw p;
  p.rclBounds = r.RectL(8);
  const uint32_t n = r.U32(24);
  const bool small = r.Type() == EMR_POLYDRAW16;
  const size_t item = small ? 4 : 8;
  r.Span(28, n, item);
  for (uint32_t i = 0; i < n; ++i) {
    const size_t at = 28 + item * i;
    if (small)
      p.points.push_back({static_cast<int16_t>(r.U16(at)), static_cast<int16_t>(r.U16(at + 2))});
    else
      p.points.push_back(r.PointL(at));
  }
  p.types = std::string(r.Span(28 + item * size_t{n}, n, 1));
  return p;
}

namespace {

// An EMRTEXT at the offset; its own offsets count from the record's start.
EmrExtTextOut ReadEmrText(const EmfRecord& r, size_t at, bool wide, EmrExtTextOut t) {
  t.ptlReference = r.PointL(at);
  t.nChars = r.U32(at + 8);
  t.offString = r.U32(at + 12);
  t.fOptions = r.U32(at + 16);
  t.rcl = r.RectL(at + 20);
  t.offDx = r.U32(at + 36);
  if (t.nChars) {
    const std::string_view s = r.Span(t.offString, t.nChars, wide ? 2 : 1);
    if (wide) {
      t.textW.reserve(t.nChars);
      for (size_t i = 0; i < s.size(); i += 2)
        t.textW.push_back(static_cast<char16_t>(static_cast<uint8_t>(s[i]) | static_cast<uint8_t>(s[i + 1]) << 8));
    } else {
      t.textA = std::string(s);
    }
  }
  if (t.offDx && t.nChars) {
    const uint64_t n = (t.fOptions & ETO_PDY) ? uint64_t{t.nChars} * 2 : t.nChars;
    r.Span(t.offDx, n, 4);
    t.dx.reserve(n);
    for (uint64_t i = 0; i < n; ++i) t.dx.push_back(r.I32(t.offDx + 4 * i));
  }
  return t;
}

EmrExtTextOut ReadTextHead(const EmfRecord& r) {
  EmrExtTextOut t;
  t.rclBounds = r.RectL(8);
  t.iGraphicsMode = r.U32(24);
  t.exScale = r.F32(28);
  t.eyScale = r.F32(32);
  return t;
}

}  // namespace

EmrExtTextOut ReadExtTextOut(const EmfRecord& r) {
  return ReadEmrText(r, 36, r.Type() == EMR_EXTTEXTOUTW, ReadTextHead(r));
}

std::vector<EmrExtTextOut> ReadPolyTextOut(const EmfRecord& r) {
  const uint32_t n = r.U32(36);
  r.Span(40, n, 40);
  std::vector<EmrExtTextOut> texts;
  for (uint32_t i = 0; i < n; ++i)
    texts.push_back(ReadEmrText(r, 40 + 40 * size_t{i}, r.Type() == EMR_POLYTEXTOUTW, ReadTextHead(r)));
  return texts;
}

EmrBlt ReadBlt(const EmfRecord& r) {
  EmrBlt b;
  b.rclBounds = r.RectL(8);
  switch (r.Type()) {
    case EMR_BITBLT: case EMR_STRETCHBLT: case EMR_MASKBLT: case EMR_ALPHABLEND: case EMR_TRANSPARENTBLT:
      b.xDest = r.I32(24);
      b.yDest = r.I32(28);
      b.cxDest = r.I32(32);
      b.cyDest = r.I32(36);
      b.dwRop = r.U32(40);
      b.xSrc = r.I32(44);
      b.ySrc = r.I32(48);
      b.xformSrc = r.XFormAt(52);
      b.crBkColorSrc = r.U32(76);
      b.iUsageSrc = r.U32(80);
      b.src = ReadDib(r, 84);
      if (r.Type() == EMR_STRETCHBLT || r.Type() == EMR_ALPHABLEND || r.Type() == EMR_TRANSPARENTBLT) {
        b.cxSrc = r.I32(100);
        b.cySrc = r.I32(104);
      } else if (r.Type() == EMR_MASKBLT) {
        b.xMask = r.I32(100);
        b.yMask = r.I32(104);
        b.iUsageMask = r.U32(108);
        b.mask = ReadDib(r, 112);
      }
      break;
    case EMR_SETDIBITSTODEVICE:
    case EMR_STRETCHDIBITS:
      b.xDest = r.I32(24);
      b.yDest = r.I32(28);
      b.xSrc = r.I32(32);
      b.ySrc = r.I32(36);
      b.cxSrc = r.I32(40);
      b.cySrc = r.I32(44);
      b.src = ReadDib(r, 48);
      b.iUsageSrc = r.U32(64);
      if (r.Type() == EMR_SETDIBITSTODEVICE) {
        b.iStartScan = r.U32(68);
        b.cScans = r.U32(72);
        b.cxDest = b.cxSrc;
        b.cyDest = b.cySrc;
      } else {
        b.dwRop = r.U32(68);
        b.cxDest = r.I32(72);
        b.cyDest = r.I32(76);
      }
      break;
    case EMR_PLGBLT:
      for (int i = 0; i < 3; ++i) b.aptlDest[i] = r.PointL(24 + 8 * size_t(i));
      b.xSrc = r.I32(48);
      b.ySrc = r.I32(52);
      b.cxSrc = r.I32(56);
      b.cySrc = r.I32(60);
      b.xformSrc = r.XFormAt(64);
      b.crBkColorSrc = r.U32(88);
      b.iUsageSrc = r.U32(92);
      b.src = ReadDib(r, 96);
      b.xMask = r.I32(112);
      b.yMask = r.I32(116);
      b.iUsageMask = r.U32(120);
      b.mask = ReadDib(r, 124);
      break;
    default:
      Fail("not a bitmap record", r.FileOffset());
  }
  return b;
}

EmrGradientFill ReadGradientFill(const EmfRecord& r) {
  EmrGradientFill g;
  g.rclBounds = r.RectL(8);
  const uint32_t nVer = r.U32(24), nTri = r.U32(28);
  g.ulMode = r.U32(32);
  const size_t per = g.ulMode == 2 ? 3 : 2;
  const std::string_view v = r.Span(36, nVer, 16);
  const std::string_view t = r.Span(36 + v.size(), nTri, 4 * per);
  for (uint32_t i = 0; i < nVer; ++i) {
    const size_t at = 36 + 16 * size_t(i);
    g.vertices.push_back({r.I32(at), r.I32(at + 4), r.U16(at + 8), r.U16(at + 10), r.U16(at + 12), r.U16(at + 14)});
  }
  for (size_t i = 0; i < t.size() / 4; ++i) g.indices.push_back(r.U32(36 + v.size() + 4 * i));
  return g;
}

EmrExtCreateFont ReadExtCreateFont(const EmfRecord& r) {
  EmrExtCreateFont f;
  f.ihFont = r.U32(8);
  LogFont& lf = f.elfLogFont;
  lf.lfHeight = r.I32(12);
  lf.lfWidth = r.I32(16);
  lf.lfEscapement = r.I32(20);
  lf.lfOrientation = r.I32(24);
  lf.lfWeight = r.I32(28);
  const std::string_view b = r.Span(32, 8, 1);
  lf.lfItalic = static_cast<uint8_t>(b[0]);
  lf.lfUnderline = static_cast<uint8_t>(b[1]);
  lf.lfStrikeOut = static_cast<uint8_t>(b[2]);
  lf.lfCharSet = static_cast<uint8_t>(b[3]);
  lf.lfOutPrecision = static_cast<uint8_t>(b[4]);
  lf.lfClipPrecision = static_cast<uint8_t>(b[5]);
  lf.lfQuality = static_cast<uint8_t>(b[6]);
  lf.lfPitchAndFamily = static_cast<uint8_t>(b[7]);
  lf.SetFaceName(Utf16Z(r.Span(40, LF_FACESIZE, 2), LF_FACESIZE));
  if (r.Size() >= 12 + 320) {
    f.extended = true;
    f.elfFullName = Utf16Z(r.Span(104, 64, 2), 64);
    f.elfStyle = Utf16Z(r.Span(232, 32, 2), 32);
  }
  return f;
}

EmrCreatePen ReadCreatePen(const EmfRecord& r) {
  EmrCreatePen p;
  p.ihPen = r.U32(8);
  p.lopn.lopnStyle = r.U32(12);
  p.lopn.lopnWidth = r.PointL(16);
  p.lopn.lopnColor = r.U32(24);
  return p;
}

EmrExtCreatePen ReadExtCreatePen(const EmfRecord& r) {
  EmrExtCreatePen p;
  p.ihPen = r.U32(8);
  p.dib = ReadDib(r, 12);
  p.elpPenStyle = r.U32(28);
  p.elpWidth = r.U32(32);
  p.elpBrushStyle = r.U32(36);
  p.elpColor = r.U32(40);
  p.elpHatch = r.U32(44);
  const uint32_t n = r.U32(48);
  r.Span(52, n, 4);
  for (uint32_t i = 0; i < n; ++i) p.styleEntries.push_back(r.U32(52 + 4 * size_t{i}));
  return p;
}

EmrCreateBrushIndirect ReadCreateBrushIndirect(const EmfRecord& r) {
  return {r.U32(8), r.U32(12), r.U32(16), r.U32(20)};
}

EmrCreateDibBrush ReadCreateDibBrush(const EmfRecord& r) {
  EmrCreateDibBrush b;
  b.ihBrush = r.U32(8);
  b.iUsage = r.U32(12);
  b.dib = ReadDib(r, 16);
  return b;
}

EmrCreatePalette ReadCreatePalette(const EmfRecord& r) {
  EmrCreatePalette p;
  p.ihPal = r.U32(8);
  p.palVersion = r.U16(12);
  const uint16_t n = r.U16(14);
  const std::string_view e = r.Span(16, n, 4);
  for (size_t i = 0; i < e.size(); i += 4)
    p.entries.push_back({static_cast<uint8_t>(e[i]), static_cast<uint8_t>(e[i + 1]), static_cast<uint8_t>(e[i + 2]),
                         static_cast<uint8_t>(e[i + 3])});
  return p;
}

EmfRegionData ParseRgnData(std::string_view data) {
  if (data.size() < 32) throw EmfError("Invalid metafile: region data shorter than its header");
  const EmfRecord view(data, 0);  // reuses the checked readers; the type field is unused
  const uint32_t headerSize = view.U32(0);
  const uint32_t count = view.U32(8);
  if (headerSize < 32) throw EmfError("Invalid metafile: bad region header");
  EmfRegionData rgn;
  rgn.rcBound = view.RectL(16);
  view.Span(headerSize, count, 16);
  for (uint32_t i = 0; i < count; ++i) rgn.rects.push_back(view.RectL(headerSize + 16 * size_t{i}));
  return rgn;
}

EmrRegion ReadRegion(const EmfRecord& r) {
  EmrRegion g;
  size_t at;
  if (r.Type() == EMR_FILLRGN) {
    g.rclBounds = r.RectL(8);
    g.cbRgnData = r.U32(24);
    g.ihBrush = r.U32(28);
    at = 32;
  } else if (r.Type() == EMR_FRAMERGN) {
    g.rclBounds = r.RectL(8);
    g.cbRgnData = r.U32(24);
    g.ihBrush = r.U32(28);
    g.szlStroke = {r.I32(32), r.I32(36)};
    at = 40;
  } else if (r.Type() == EMR_INVERTRGN || r.Type() == EMR_PAINTRGN) {
    g.rclBounds = r.RectL(8);
    g.cbRgnData = r.U32(24);
    at = 28;
  } else if (r.Type() == EMR_EXTSELECTCLIPRGN) {
    g.cbRgnData = r.U32(8);
    g.iMode = r.U32(12);
    at = 16;
  } else {
    Fail("not a region record", r.FileOffset());
  }
  if (g.cbRgnData) {
    try {
      g.region = ParseRgnData(r.Span(at, g.cbRgnData, 1));
    } catch (const EmfError&) {
      Fail("bad region data", r.FileOffset());
    }
  }
  return g;
}

namespace {

// The fixed part each record type needs, type and size included; 8 for
// types without parameters or unknown to us.
uint32_t MinimumSize(uint32_t type) {
  switch (type) {
    case EMR_HEADER: return 88;
    case EMR_POLYBEZIER: case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYBEZIERTO: case EMR_POLYLINETO:
    case EMR_POLYBEZIER16: case EMR_POLYGON16: case EMR_POLYLINE16: case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16: case EMR_POLYDRAW: case EMR_POLYDRAW16:
      return 28;
    case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16: return 32;
    case EMR_SETWINDOWEXTEX: case EMR_SETWINDOWORGEX: case EMR_SETVIEWPORTEXTEX: case EMR_SETVIEWPORTORGEX:
    case EMR_SETBRUSHORGEX: case EMR_MOVETOEX: case EMR_LINETO: case EMR_OFFSETCLIPRGN:
      return 16;
    case EMR_EOF: return 20;
    case EMR_SETMAPMODE: case EMR_SETBKMODE: case EMR_SETPOLYFILLMODE: case EMR_SETROP2:
    case EMR_SETSTRETCHBLTMODE: case EMR_SETTEXTALIGN: case EMR_SETTEXTCOLOR: case EMR_SETBKCOLOR:
    case EMR_RESTOREDC: case EMR_SELECTOBJECT: case EMR_DELETEOBJECT: case EMR_SELECTPALETTE:
    case EMR_SETMITERLIMIT: case EMR_SELECTCLIPPATH: case EMR_SETICMMODE: case EMR_SETARCDIRECTION:
    case EMR_SETMAPPERFLAGS: case EMR_SETLAYOUT:
      return 12;
    case EMR_EXCLUDECLIPRECT: case EMR_INTERSECTCLIPRECT: case EMR_ELLIPSE: case EMR_RECTANGLE:
    case EMR_FILLPATH: case EMR_STROKEANDFILLPATH: case EMR_STROKEPATH:
      return 24;
    case EMR_SCALEVIEWPORTEXTEX: case EMR_SCALEWINDOWEXTEX: return 24;
    case EMR_SETWORLDTRANSFORM: return 32;
    case EMR_MODIFYWORLDTRANSFORM: return 36;
    case EMR_CREATEPEN: return 28;
    case EMR_CREATEBRUSHINDIRECT: return 24;
    case EMR_ROUNDRECT: return 32;
    case EMR_ARC: case EMR_CHORD: case EMR_PIE: case EMR_ARCTO: return 40;
    case EMR_CREATEPALETTE: return 16;
    case EMR_FILLRGN: return 32;
    case EMR_FRAMERGN: return 40;
    case EMR_INVERTRGN: case EMR_PAINTRGN: return 28;
    case EMR_PLGBLT: return 140;
    case EMR_GRADIENTFILL: return 36;
    case EMR_ANGLEARC: return 28;
    case EMR_EXTFLOODFILL: return 24;
    case EMR_SETPIXELV: return 20;
    case EMR_EXTSELECTCLIPRGN: return 16;
    case EMR_BITBLT: return 100;
    case EMR_STRETCHBLT: case EMR_ALPHABLEND: case EMR_TRANSPARENTBLT: return 108;
    case EMR_MASKBLT: return 128;
    case EMR_SETDIBITSTODEVICE: return 76;
    case EMR_STRETCHDIBITS: return 80;
    case EMR_EXTCREATEFONTINDIRECTW: return 12 + 92;
    case EMR_EXTTEXTOUTA: case EMR_EXTTEXTOUTW: return 76;
    case EMR_POLYTEXTOUTA: case EMR_POLYTEXTOUTW: return 40;
    case EMR_SMALLTEXTOUT: return 36;
    case EMR_CREATEMONOBRUSH: case EMR_CREATEDIBPATTERNBRUSHPT: return 32;
    case EMR_EXTCREATEPEN: return 52;
    case EMR_GDICOMMENT: return 12;
    default: return 8;
  }
}

// Parses the records that carry counts or offsets so that their damage is
// found during the walk.
void CheckContent(const EmfRecord& r) {
  switch (r.Type()) {
    case EMR_POLYBEZIER: case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYBEZIERTO: case EMR_POLYLINETO:
    case EMR_POLYBEZIER16: case EMR_POLYGON16: case EMR_POLYLINE16: case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16:
      ReadPoly(r);
      break;
    case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16:
      ReadPolyPoly(r);
      break;
    case EMR_POLYDRAW: case EMR_POLYDRAW16: ReadPolyDraw(r); break;
    case EMR_EXTTEXTOUTA: case EMR_EXTTEXTOUTW: ReadExtTextOut(r); break;
    case EMR_POLYTEXTOUTA: case EMR_POLYTEXTOUTW: ReadPolyTextOut(r); break;
    case EMR_BITBLT: case EMR_STRETCHBLT: case EMR_MASKBLT: case EMR_SETDIBITSTODEVICE:
    case EMR_STRETCHDIBITS: case EMR_ALPHABLEND: case EMR_PLGBLT: case EMR_TRANSPARENTBLT:
      ReadBlt(r);
      break;
    case EMR_EXTCREATEPEN: ReadExtCreatePen(r); break;
    case EMR_CREATEMONOBRUSH: case EMR_CREATEDIBPATTERNBRUSHPT: ReadCreateDibBrush(r); break;
    case EMR_CREATEPALETTE: ReadCreatePalette(r); break;
    case EMR_FILLRGN: case EMR_EXTSELECTCLIPRGN: case EMR_FRAMERGN: case EMR_INVERTRGN: case EMR_PAINTRGN:
      ReadRegion(r);
      break;
    case EMR_GRADIENTFILL: ReadGradientFill(r); break;
    case EMR_GDICOMMENT: r.Span(12, r.U32(8), 1); break;
    default: break;
  }
}

}  // namespace

bool EnumEnhMetaFile(std::string_view bytes, const EmfRecordProc& proc) {
  const EnhMetaHeader header = ReadEnhMetaHeader(bytes);
  if (header.nBytes > bytes.size()) throw EmfError("Invalid metafile: the file is truncated");
  const std::string_view file = bytes.substr(0, header.nBytes < 88 ? bytes.size() : header.nBytes);
  size_t at = 0;
  while (at < file.size()) {
    if (file.size() - at < 8) Fail("record header cut off", at);
    const uint32_t type = Le32(file.data() + at);
    const uint32_t size = Le32(file.data() + at + 4);
    if (size < 8) Fail("record size below 8", at);
    if (size % 4 != 0) Fail("record size not a multiple of 4", at);
    if (size > file.size() - at) Fail("record runs past the end of the file", at);
    if (size < MinimumSize(type)) Fail("record too short for its type", at);
    const EmfRecord record(file.substr(at, size), at);
    CheckContent(record);
    if (!proc(record)) return false;
    at += size;
    if (type == EMR_EOF) return true;
  }
  throw EmfError("Invalid metafile: no end-of-file record");
}

namespace {

// Records that put something on the page (as opposed to state, objects,
// clipping, path construction and comments).
bool Draws(uint32_t type) {
  switch (type) {
    case EMR_POLYBEZIER: case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYBEZIERTO: case EMR_POLYLINETO:
    case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: case EMR_SETPIXELV: case EMR_ANGLEARC: case EMR_ELLIPSE:
    case EMR_RECTANGLE: case EMR_ROUNDRECT: case EMR_ARC: case EMR_CHORD: case EMR_PIE: case EMR_EXTFLOODFILL:
    case EMR_LINETO: case EMR_ARCTO: case EMR_POLYDRAW: case EMR_FILLPATH: case EMR_STROKEANDFILLPATH:
    case EMR_STROKEPATH: case EMR_FILLRGN: case EMR_FRAMERGN: case EMR_INVERTRGN: case EMR_PAINTRGN:
    case EMR_BITBLT: case EMR_STRETCHBLT: case EMR_MASKBLT: case EMR_PLGBLT: case EMR_SETDIBITSTODEVICE:
    case EMR_STRETCHDIBITS: case EMR_EXTTEXTOUTA: case EMR_EXTTEXTOUTW: case EMR_POLYBEZIER16:
    case EMR_POLYGON16: case EMR_POLYLINE16: case EMR_POLYBEZIERTO16: case EMR_POLYLINETO16:
    case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16: case EMR_POLYDRAW16: case EMR_POLYTEXTOUTA:
    case EMR_POLYTEXTOUTW: case EMR_ALPHABLEND: case EMR_TRANSPARENTBLT: case EMR_GRADIENTFILL:
    case EMR_SMALLTEXTOUT:
      return true;
    default: return false;
  }
}

}  // namespace

bool IsEmfPlusOnly(std::string_view bytes) {
  constexpr uint32_t kEmfPlusIdentifier = 0x2B464D45;  // "EMF+"
  bool emfPlus = false, draws = false;
  size_t index = 0;
  try {
    EnumEnhMetaFile(bytes, [&](const EmfRecord& r) {
      if (r.Type() == EMR_GDICOMMENT && r.Size() >= 16 && r.U32(12) == kEmfPlusIdentifier) emfPlus = true;
      if (Draws(r.Type())) draws = true;
      // EMF+ records start right after the header, in the first comment:
      // other files are told apart at their second record.
      return !draws && (emfPlus || index++ == 0);
    });
  } catch (const EmfError&) {
    return false;
  }
  return emfPlus && !draws;
}

}  // namespace gdi
