// Windows metafiles (WMF): the placeable and standard headers, and every
// record played through the context calls. On a recorder that turns the WMF
// into an enhanced metafile. Record parameters are 16-bit words, most of
// them in the reverse order of the call's arguments.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/metafile_play.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/registry.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/codepage.h"

namespace gdi {

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableSize = 22;
constexpr size_t kHeaderSize = 18;

[[noreturn]] void Fail(std::string_view what) { throw WmfError(what); }

uint16_t Le16(std::string_view b, size_t at) {
  if (at + 2 > b.size()) Fail("Invalid metafile: truncated data");
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
uint32_t Le32(std::string_view b, size_t at) { return Le16(b, at) | uint32_t{Le16(b, at + 2)} << 16; }

enum : uint16_t {
  META_EOF = 0x0000, META_REALIZEPALETTE = 0x0035, META_SETPALENTRIES = 0x0037, META_SETBKMODE = 0x0102,
  META_SETMAPMODE = 0x0103, META_SETROP2 = 0x0104, META_SETRELABS = 0x0105, META_SETPOLYFILLMODE = 0x0106,
  META_SETSTRETCHBLTMODE = 0x0107, META_SETTEXTCHAREXTRA = 0x0108, META_RESTOREDC = 0x0127,
  META_RESIZEPALETTE = 0x0139, META_DIBCREATEPATTERNBRUSH = 0x0142, META_SETLAYOUT = 0x0149,
  META_SETBKCOLOR = 0x0201, META_SETTEXTCOLOR = 0x0209, META_OFFSETVIEWPORTORG = 0x0211, META_LINETO = 0x0213,
  META_MOVETO = 0x0214, META_OFFSETCLIPRGN = 0x0220, META_FILLREGION = 0x0228, META_SETMAPPERFLAGS = 0x0231,
  META_SELECTPALETTE = 0x0234, META_POLYGON = 0x0324, META_POLYLINE = 0x0325, META_SETTEXTJUSTIFICATION = 0x020A,
  META_SETWINDOWORG = 0x020B, META_SETWINDOWEXT = 0x020C, META_SETVIEWPORTORG = 0x020D,
  META_SETVIEWPORTEXT = 0x020E, META_OFFSETWINDOWORG = 0x020F, META_SCALEWINDOWEXT = 0x0410,
  META_SCALEVIEWPORTEXT = 0x0412, META_EXCLUDECLIPRECT = 0x0415, META_INTERSECTCLIPRECT = 0x0416,
  META_ELLIPSE = 0x0418, META_FLOODFILL = 0x0419, META_FRAMEREGION = 0x0429, META_ANIMATEPALETTE = 0x0436,
  META_TEXTOUT = 0x0521, META_POLYPOLYGON = 0x0538, META_EXTFLOODFILL = 0x0548, META_RECTANGLE = 0x041B,
  META_SETPIXEL = 0x041F, META_ROUNDRECT = 0x061C, META_PATBLT = 0x061D, META_SAVEDC = 0x001E,
  META_PIE = 0x081A, META_STRETCHBLT = 0x0B23, META_ESCAPE = 0x0626, META_INVERTREGION = 0x012A,
  META_PAINTREGION = 0x012B, META_SELECTCLIPREGION = 0x012C, META_SELECTOBJECT = 0x012D,
  META_SETTEXTALIGN = 0x012E, META_ARC = 0x0817, META_CHORD = 0x0830, META_BITBLT = 0x0922,
  META_EXTTEXTOUT = 0x0A32, META_SETDIBTODEV = 0x0D33, META_DIBBITBLT = 0x0940, META_DIBSTRETCHBLT = 0x0B41,
  META_STRETCHDIB = 0x0F43, META_DELETEOBJECT = 0x01F0, META_CREATEPALETTE = 0x00F7,
  META_CREATEPATTERNBRUSH = 0x01F9, META_CREATEPENINDIRECT = 0x02FA, META_CREATEFONTINDIRECT = 0x02FB,
  META_CREATEBRUSHINDIRECT = 0x02FC, META_CREATEREGION = 0x06FF,
};

// One record: parameters read with bounds checks against the record.
class Rec {
 public:
  Rec(std::string_view bytes, size_t offset) : b_(bytes), offset_(offset) {}
  uint16_t Function() const { return Le16(b_, 4); }
  size_t Words() const { return (b_.size() - 6) / 2; }
  uint16_t W(size_t i) const {
    if (6 + 2 * i + 2 > b_.size()) Short();
    return Le16(b_, 6 + 2 * i);
  }
  int16_t S(size_t i) const { return static_cast<int16_t>(W(i)); }
  uint32_t D(size_t i) const { return W(i) | uint32_t{W(i + 1)} << 16; }
  std::string_view From(size_t word) const {
    if (6 + 2 * word > b_.size()) Short();
    return b_.substr(6 + 2 * word);
  }
  std::string_view Bytes(size_t word, size_t count) const {
    std::string_view rest = From(word);
    if (count > rest.size()) Short();
    return rest.substr(0, count);
  }
  [[noreturn]] void Short() const {
    Fail("Invalid metafile: record too short for its fields at offset " + std::to_string(offset_));
  }

 private:
  std::string_view b_;
  size_t offset_;
};

// A packed DIB split into BITMAPINFO (header, masks, colour table) and bits.
bool SplitDib(std::string_view dib, uint32_t usage, std::string& bmi, std::string& bits) {
  if (dib.size() < 4) return false;
  const uint32_t headerSize = Le32(dib, 0);
  if (headerSize == 12) {
    // The core header: widen it to the 40-byte form, RGBTRIPLE to RGBQUAD.
    if (dib.size() < 12) return false;
    const int32_t w = Le16(dib, 4), h = static_cast<int16_t>(Le16(dib, 6));
    const uint16_t count = Le16(dib, 10);
    const size_t colours = count <= 8 ? size_t{1} << count : 0;
    const size_t entry = usage == DIB_PAL_COLORS ? 2 : 3;
    if (dib.size() < 12 + colours * entry) return false;
    bmi = DibInfoHeader(w, h, count);
    for (size_t i = 0; i < colours; ++i) {
      if (entry == 2) {
        bmi.append(dib.substr(12 + i * 2, 2));
      } else {
        bmi.append(dib.substr(12 + i * 3, 3));
        bmi.push_back('\0');
      }
    }
    bits.assign(dib.substr(12 + colours * entry));
    return true;
  }
  if (headerSize < 40 || headerSize > dib.size()) return false;
  const uint16_t count = Le16(dib, 14);
  const uint32_t compression = Le32(dib, 16);
  const uint32_t used = Le32(dib, 32);
  size_t colours = used ? used : count <= 8 ? size_t{1} << count : 0;
  if (colours > 256 && count <= 8) return false;
  size_t masks = headerSize == 40 && (compression == 3 || compression == 6) ? (compression == 3 ? 12 : 16) : 0;
  const size_t entry = usage == DIB_PAL_COLORS ? 2 : 4;
  const size_t infoSize = headerSize + masks + colours * entry;
  if (infoSize > dib.size()) return false;
  bmi.assign(dib.substr(0, infoSize));
  bits.assign(dib.substr(infoSize));
  return true;
}

// A device-dependent Bitmap16 (1, 24 or 32 bits, top-down rows of
// widthBytes) as a bottom-up DIB; false for depths without a colour table.
bool Bitmap16ToDib(std::string_view b, std::string& bmi, std::string& bits) {
  if (b.size() < 10) return false;
  const int16_t width = static_cast<int16_t>(Le16(b, 2)), height = static_cast<int16_t>(Le16(b, 4));
  const int16_t widthBytes = static_cast<int16_t>(Le16(b, 6));
  const uint8_t planes = static_cast<uint8_t>(b[8]), bpp = static_cast<uint8_t>(b[9]);
  if (width <= 0 || height <= 0 || widthBytes <= 0 || planes != 1 || (bpp != 1 && bpp != 24 && bpp != 32))
    return false;
  // Rows narrower than the width claims would let the header size the copy.
  if (size_t(widthBytes) < (size_t(width) * bpp + 7) / 8) return false;
  const std::string_view data = b.substr(10);
  if (data.size() < size_t(widthBytes) * size_t(height)) return false;
  const size_t stride = ((size_t(width) * bpp + 31) / 32) * 4;
  const size_t rowBytes = std::min(size_t(widthBytes), (size_t(width) * bpp + 7) / 8);
  bits.assign(stride * size_t(height), '\0');
  for (int y = 0; y < height; ++y)
    std::memcpy(&bits[size_t(height - 1 - y) * stride], data.data() + size_t(y) * size_t(widthBytes), rowBytes);
  bmi = DibInfoHeader(width, height, bpp, static_cast<uint32_t>(bits.size()));
  if (bpp == 1) {
    const uint32_t used = 2;
    std::memcpy(&bmi[32], &used, 4);
    bmi.append(std::string("\0\0\0\0\xFF\xFF\xFF\0", 8));
  }
  return true;
}

// Plays the records into a context, with the WMF's own object table.
class Player {
 public:
  explicit Player(HDC dc, size_t objectCount) : dc_(dc), objects_(objectCount) {}
  ~Player() {
    for (HGDIOBJ o : objects_)
      if (o) DeleteObject(o);
  }

  void Play(const Rec& r);

 private:
  void Add(HGDIOBJ object) {
    // A record that makes no object still takes its entry, so that later
    // indices keep their meaning; a stock placeholder stands in.
    if (!object) object = GetStockObject(NULL_BRUSH);
    auto slot = std::find(objects_.begin(), objects_.end(), nullptr);
    if (slot == objects_.end()) slot = objects_.insert(objects_.end(), nullptr);
    *slot = object;
  }
  HGDIOBJ Object(uint16_t index) const { return index < objects_.size() ? objects_[index] : nullptr; }
  std::u16string Decode(std::string_view text) const;
  void Blit(uint32_t rop, int xs, int ys, int ws, int hs, int x, int y, int w, int h,
            std::string_view dib, bool packedDib, uint32_t usage);

  HDC dc_;
  std::vector<HGDIOBJ> objects_;
};

std::u16string Player::Decode(std::string_view text) const {
  LogFont lf;
  HFONT font = GetCurrentFont(dc_);
  const uint8_t charset = font && GetObjectW(font, lf) ? lf.lfCharSet : uint8_t{ANSI_CHARSET};
  const unsigned codePage = CharsetCodePage(charset);
  std::u16string out;
  if (codePage == 0) {
    // Symbol fonts: the byte is the character code.
    for (char c : text) out.push_back(static_cast<char16_t>(static_cast<uint8_t>(c)));
    return out;
  }
  try {
    return rtl::MultiByteToWide(codePage, text);
  } catch (const rtl::Exception&) {
    return rtl::MultiByteToWide(1252, text);
  }
}

void Player::Blit(uint32_t rop, int xs, int ys, int ws, int hs, int x, int y, int w, int h,
                  std::string_view dib, bool packedDib, uint32_t usage) {
  std::string bmi, bits;
  const bool ok = packedDib ? SplitDib(dib, usage, bmi, bits) : Bitmap16ToDib(dib, bmi, bits);
  if (!ok) return;
  StretchDIBits(dc_, x, y, w, h, xs, ys, ws, hs, bits, bmi, usage, rop);
}

void Player::Play(const Rec& r) {
  HDC dc = dc_;
  const uint16_t f = r.Function();
  switch (f) {
    case META_SETBKMODE: SetBkMode(dc, r.W(0)); break;
    case META_SETMAPMODE: SetMapMode(dc, r.W(0)); break;
    case META_SETROP2: SetROP2(dc, r.W(0)); break;
    case META_SETPOLYFILLMODE: SetPolyFillMode(dc, r.W(0)); break;
    case META_SETSTRETCHBLTMODE: SetStretchBltMode(dc, r.W(0)); break;
    case META_SETTEXTCHAREXTRA: SetTextCharacterExtra(dc, r.S(0)); break;
    case META_SETTEXTALIGN: SetTextAlign(dc, r.W(0)); break;
    case META_SETBKCOLOR: SetBkColor(dc, r.D(0) & 0xFFFFFF); break;
    case META_SETTEXTCOLOR: SetTextColor(dc, r.D(0) & 0xFFFFFF); break;
    case META_SETTEXTJUSTIFICATION: SetTextJustification(dc, r.S(1), r.S(0)); break;
    case META_SETWINDOWORG: SetWindowOrgEx(dc, r.S(1), r.S(0), nullptr); break;
    case META_SETWINDOWEXT: SetWindowExtEx(dc, r.S(1), r.S(0), nullptr); break;
    case META_SETVIEWPORTORG: SetViewportOrgEx(dc, r.S(1), r.S(0), nullptr); break;
    case META_SETVIEWPORTEXT: SetViewportExtEx(dc, r.S(1), r.S(0), nullptr); break;
    case META_OFFSETWINDOWORG:
    case META_OFFSETVIEWPORTORG: {
      Point p;
      const bool window = f == META_OFFSETWINDOWORG;
      if (window ? GetWindowOrgEx(dc, p) : GetViewportOrgEx(dc, p)) {
        const int x = p.x + r.S(1), y = p.y + r.S(0);
        window ? SetWindowOrgEx(dc, x, y, nullptr) : SetViewportOrgEx(dc, x, y, nullptr);
      }
      break;
    }
    case META_SCALEWINDOWEXT: ScaleWindowExtEx(dc, r.S(3), r.S(2), r.S(1), r.S(0), nullptr); break;
    case META_SCALEVIEWPORTEXT: ScaleViewportExtEx(dc, r.S(3), r.S(2), r.S(1), r.S(0), nullptr); break;
    case META_SAVEDC: SaveDC(dc); break;
    case META_RESTOREDC: RestoreDC(dc, r.S(0)); break;
    case META_MOVETO: MoveToEx(dc, r.S(1), r.S(0), nullptr); break;
    case META_LINETO: LineTo(dc, r.S(1), r.S(0)); break;
    case META_RECTANGLE: Rectangle(dc, r.S(3), r.S(2), r.S(1), r.S(0)); break;
    case META_ELLIPSE: Ellipse(dc, r.S(3), r.S(2), r.S(1), r.S(0)); break;
    case META_ROUNDRECT: RoundRect(dc, r.S(5), r.S(4), r.S(3), r.S(2), r.S(1), r.S(0)); break;
    case META_ARC:
    case META_PIE:
    case META_CHORD: {
      auto fn = f == META_ARC ? &Arc : f == META_PIE ? &Pie : &Chord;
      fn(dc, r.S(7), r.S(6), r.S(5), r.S(4), r.S(3), r.S(2), r.S(1), r.S(0));
      break;
    }
    case META_POLYGON:
    case META_POLYLINE: {
      const int n = r.S(0);
      if (n < 0) r.Short();
      std::vector<Point> pts(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) pts[i] = {r.S(1 + 2 * i), r.S(2 + 2 * i)};
      f == META_POLYGON ? Polygon(dc, pts.data(), n) : Polyline(dc, pts.data(), n);
      break;
    }
    case META_POLYPOLYGON: {
      const uint16_t polys = r.W(0);
      std::vector<int> counts(polys);
      size_t total = 0;
      for (size_t i = 0; i < polys; ++i) total += counts[i] = r.W(1 + i);
      // The counts come from the file: the points must be in the record.
      if (1 + size_t{polys} + 2 * total > r.Words()) r.Short();
      std::vector<Point> pts(total);
      const size_t at = 1 + polys;
      for (size_t i = 0; i < total; ++i) pts[i] = {r.S(at + 2 * i), r.S(at + 2 * i + 1)};
      PolyPolygon(dc, pts.data(), counts.data(), polys);
      break;
    }
    case META_SETPIXEL: SetPixel(dc, r.S(3), r.S(2), r.D(0) & 0xFFFFFF); break;
    case META_PATBLT: PatBlt(dc, r.S(5), r.S(4), r.S(3), r.S(2), r.D(0)); break;
    case META_TEXTOUT: {
      const uint16_t length = r.W(0);
      const size_t words = (size_t{length} + 1) / 2;
      const std::string_view text = r.Bytes(1, length);
      TextOutW(dc, r.S(2 + words), r.S(1 + words), Decode(text));
      break;
    }
    case META_EXTTEXTOUT: {
      const int y = r.S(0), x = r.S(1);
      const uint16_t length = r.W(2), options = r.W(3);
      size_t at = 4;
      Rect rect;
      const bool hasRect = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
      if (hasRect) {
        rect = {r.S(4), r.S(5), r.S(6), r.S(7)};
        at = 8;
      }
      const std::string_view text = r.Bytes(at, length);
      at += (size_t{length} + 1) / 2;
      const std::u16string wide = Decode(text);
      std::vector<int> dx;
      if (r.Words() >= at + length && wide.size() == length) {
        for (size_t i = 0; i < length; ++i) dx.push_back(r.S(at + i));
      }
      ExtTextOutW(dc, x, y, options & (ETO_OPAQUE | ETO_CLIPPED), hasRect ? &rect : nullptr, wide,
                  dx.empty() ? nullptr : dx.data());
      break;
    }
    case META_CREATEPENINDIRECT: {
      LogPen lp;
      lp.lopnStyle = r.W(0);
      lp.lopnWidth = {r.S(1), 0};
      lp.lopnColor = r.D(3) & 0xFFFFFF;
      Add(CreatePenIndirect(lp));
      break;
    }
    case META_CREATEBRUSHINDIRECT: {
      LogBrush lb;
      lb.lbStyle = r.W(0);
      lb.lbColor = r.D(1) & 0xFFFFFF;
      lb.lbHatch = r.W(3);
      if (lb.lbStyle != BS_SOLID && lb.lbStyle != BS_NULL && lb.lbStyle != BS_HATCHED) lb.lbStyle = BS_SOLID;
      Add(CreateBrushIndirect(lb));
      break;
    }
    case META_CREATEFONTINDIRECT: {
      LogFont lf;
      lf.lfHeight = r.S(0);
      lf.lfWidth = r.S(1);
      lf.lfEscapement = r.S(2);
      lf.lfOrientation = r.S(3);
      lf.lfWeight = r.S(4);
      const std::string_view b = r.Bytes(5, 8);
      lf.lfItalic = b[0];
      lf.lfUnderline = b[1];
      lf.lfStrikeOut = b[2];
      lf.lfCharSet = b[3];
      lf.lfOutPrecision = b[4];
      lf.lfClipPrecision = b[5];
      lf.lfQuality = b[6];
      lf.lfPitchAndFamily = b[7];
      std::string_view face = r.From(9).substr(0, 32);
      face = face.substr(0, std::min(face.find('\0'), face.size()));
      lf.SetFaceName(rtl::MultiByteToWide(1252, face));
      Add(CreateFontIndirectW(lf));
      break;
    }
    case META_DIBCREATEPATTERNBRUSH: {
      const uint32_t usage = r.W(0) == BS_PATTERN ? uint32_t{DIB_RGB_COLORS} : uint32_t{r.W(1)};
      std::string bmi, bits;
      HBRUSH brush = nullptr;
      if (SplitDib(r.From(2), usage, bmi, bits)) brush = CreateDIBPatternBrushPt(bmi + bits, usage);
      Add(brush);
      break;
    }
    case META_CREATEPATTERNBRUSH: {
      // A Bitmap16 header, 18 reserved bytes, then the pattern's bits.
      std::string bmi, bits;
      HBRUSH brush = nullptr;
      std::string b16(r.Bytes(0, 10));
      b16.append(r.From(14));
      if (Bitmap16ToDib(b16, bmi, bits)) brush = CreateDIBPatternBrushPt(bmi + bits, DIB_RGB_COLORS);
      Add(brush);
      break;
    }
    case META_CREATEPALETTE: {
      const uint16_t count = r.W(1);
      std::vector<PaletteEntry> entries(count);
      const std::string_view e = r.Bytes(2, size_t{count} * 4);
      for (size_t i = 0; i < count; ++i)
        entries[i] = {static_cast<uint8_t>(e[4 * i]), static_cast<uint8_t>(e[4 * i + 1]),
                      static_cast<uint8_t>(e[4 * i + 2]), static_cast<uint8_t>(e[4 * i + 3])};
      Add(CreatePalette(entries.data(), count));
      break;
    }
    case META_CREATEREGION: {
      // nextInChain, objectType, objectCount (2 words), regionSize,
      // scanCount, maxScan, bounding box, then the scans.
      const uint16_t scans = r.W(5);
      std::vector<Rect> rects;
      size_t at = 11;
      for (uint16_t s = 0; s < scans; ++s) {
        const uint16_t count = r.W(at);
        const int top = r.S(at + 1), bottom = r.S(at + 2);
        for (uint16_t i = 0; i + 1 < count; i += 2) {
          // Corners in any order, as CreateRectRgn takes them.
          const int l = r.S(at + 3 + i), rr = r.S(at + 4 + i);
          rects.push_back({std::min(l, rr), std::min(top, bottom), std::max(l, rr), std::max(top, bottom)});
        }
        at += 3 + count + 1;
      }
      HRGN region = CreateRectRgn(0, 0, 0, 0);
      if (region) region->region = Region::FromRects(rects);
      Add(region);
      break;
    }
    case META_SELECTOBJECT:
      if (HGDIOBJ o = Object(r.W(0))) {
        if (o->GetKind() == GdiObject::Kind::Region)
          SelectClipRgn(dc, static_cast<HRGN>(o));
        else
          SelectObject(dc, o);
      }
      break;
    case META_SELECTPALETTE:
      if (HGDIOBJ o = Object(r.W(0)); o && o->GetKind() == GdiObject::Kind::Palette)
        SelectPalette(dc, static_cast<HPALETTE>(o), false);
      break;
    case META_REALIZEPALETTE: RealizePalette(dc); break;
    case META_DELETEOBJECT: {
      const uint16_t i = r.W(0);
      if (i < objects_.size() && objects_[i]) {
        DeleteObject(objects_[i]);
        objects_[i] = nullptr;
      }
      break;
    }
    case META_SELECTCLIPREGION: {
      HGDIOBJ o = Object(r.W(0));
      SelectClipRgn(dc, o && o->GetKind() == GdiObject::Kind::Region ? static_cast<HRGN>(o) : nullptr);
      break;
    }
    case META_EXCLUDECLIPRECT: ExcludeClipRect(dc, r.S(3), r.S(2), r.S(1), r.S(0)); break;
    case META_INTERSECTCLIPRECT: IntersectClipRect(dc, r.S(3), r.S(2), r.S(1), r.S(0)); break;
    case META_FILLREGION: {
      HGDIOBJ rgn = Object(r.W(0)), brush = Object(r.W(1));
      if (rgn && brush && rgn->GetKind() == GdiObject::Kind::Region && brush->GetKind() == GdiObject::Kind::Brush)
        FillRgn(dc, static_cast<HRGN>(rgn), static_cast<HBRUSH>(brush));
      break;
    }
    case META_FRAMEREGION: {
      HGDIOBJ rgn = Object(r.W(0)), brush = Object(r.W(1));
      if (rgn && brush && rgn->GetKind() == GdiObject::Kind::Region && brush->GetKind() == GdiObject::Kind::Brush)
        FrameRgn(dc, static_cast<HRGN>(rgn), static_cast<HBRUSH>(brush), r.S(3), r.S(2));
      break;
    }
    case META_INVERTREGION: {
      HGDIOBJ rgn = Object(r.W(0));
      if (rgn && rgn->GetKind() == GdiObject::Kind::Region) InvertRgn(dc, static_cast<HRGN>(rgn));
      break;
    }
    case META_FLOODFILL: ExtFloodFill(dc, r.S(3), r.S(2), r.D(0) & 0xFFFFFF, FLOODFILLBORDER); break;
    case META_EXTFLOODFILL: ExtFloodFill(dc, r.S(4), r.S(3), r.D(1) & 0xFFFFFF, r.W(0)); break;
    case META_OFFSETCLIPRGN: OffsetClipRgn(dc, r.S(1), r.S(0)); break;
    case META_PAINTREGION: {
      HGDIOBJ rgn = Object(r.W(0));
      if (rgn && rgn->GetKind() == GdiObject::Kind::Region) {
        // Painting is filling with the selected brush.
        HBRUSH brush = static_cast<HBRUSH>(SelectObject(dc, GetStockObject(NULL_BRUSH)));
        SelectObject(dc, brush);
        FillRgn(dc, static_cast<HRGN>(rgn), brush);
      }
      break;
    }
    case META_DIBBITBLT:
    case META_DIBSTRETCHBLT:
    case META_BITBLT:
    case META_STRETCHBLT: {
      const bool stretch = f == META_DIBSTRETCHBLT || f == META_STRETCHBLT;
      const bool dib = f == META_DIBBITBLT || f == META_DIBSTRETCHBLT;
      const uint32_t rop = r.D(0);
      // The form without a bitmap has as many parameter words as the high
      // byte of the function says, one of them reserved.
      const bool noSource = r.Words() == size_t(f >> 8);
      if (stretch) {
        const int hs = r.S(2), ws = r.S(3), ys = r.S(4), xs = r.S(5);
        const size_t d = noSource ? 7 : 6;
        const int h = r.S(d), w = r.S(d + 1), y = r.S(d + 2), x = r.S(d + 3);
        if (noSource)
          PatBlt(dc, x, y, w, h, rop);
        else
          Blit(rop, xs, ys, ws, hs, x, y, w, h, r.From(10), dib, DIB_RGB_COLORS);
      } else {
        const int ys = r.S(2), xs = r.S(3);
        const size_t d = noSource ? 5 : 4;
        const int h = r.S(d), w = r.S(d + 1), y = r.S(d + 2), x = r.S(d + 3);
        if (noSource)
          PatBlt(dc, x, y, w, h, rop);
        else
          Blit(rop, xs, ys, w, h, x, y, w, h, r.From(8), dib, DIB_RGB_COLORS);
      }
      break;
    }
    case META_STRETCHDIB: {
      const uint32_t rop = r.D(0);
      const uint16_t usage = r.W(2);
      const int hs = r.S(3), ws = r.S(4), ys = r.S(5), xs = r.S(6);
      const int h = r.S(7), w = r.S(8), y = r.S(9), x = r.S(10);
      Blit(rop, xs, ys, ws, hs, x, y, w, h, r.From(11), true, usage);
      break;
    }
    case META_SETDIBTODEV: {
      const uint16_t usage = r.W(0), scans = r.W(1), start = r.W(2);
      const int ys = r.S(3), xs = r.S(4), h = r.S(5), w = r.S(6), y = r.S(7), x = r.S(8);
      std::string bmi, bits;
      if (SplitDib(r.From(9), usage, bmi, bits))
        SetDIBitsToDevice(dc, x, y, static_cast<uint32_t>(std::max(0, w)), static_cast<uint32_t>(std::max(0, h)),
                          xs, ys, start, scans, bits, bmi, usage);
      break;
    }
    default:
      // ESCAPE, palette animation, flood fills, relabs, mapper flags and
      // layout have no effect on our contexts.
      break;
  }
}

}  // namespace

WmfFile ReadWmf(std::string_view bytes) {
  WmfFile file;
  std::string_view rest = bytes;
  if (bytes.size() >= 4 && Le32(bytes, 0) == kPlaceableKey) {
    if (bytes.size() < kPlaceableSize) Fail("Invalid metafile: truncated placeable header");
    uint16_t sum = 0;
    for (size_t i = 0; i < 10; ++i) sum ^= Le16(bytes, 2 * i);
    if (sum != Le16(bytes, 20)) Fail("Invalid metafile: placeable header checksum mismatch");
    file.placeable = true;
    file.header = {static_cast<int16_t>(Le16(bytes, 6)), static_cast<int16_t>(Le16(bytes, 8)),
                   static_cast<int16_t>(Le16(bytes, 10)), static_cast<int16_t>(Le16(bytes, 12)), Le16(bytes, 14)};
    rest = bytes.substr(kPlaceableSize);
  }
  if (rest.size() < kHeaderSize) Fail("Invalid metafile: truncated header");
  const uint16_t type = Le16(rest, 0), headerWords = Le16(rest, 2);
  if ((type != 1 && type != 2) || headerWords != 9) Fail("Invalid metafile: bad header");
  const uint64_t size = uint64_t{Le32(rest, 6)} * 2;
  // Files often claim a little less or more than they hold: the records end
  // at the EOF record or at the end of the bytes, whichever comes first.
  file.records = rest.substr(0, std::max<uint64_t>(kHeaderSize, std::min<uint64_t>(size, rest.size())));
  if (size > rest.size()) file.records = rest;
  file.objectCount = Le16(rest, 10);
  return file;
}

bool PlayMetaFile(HDC dc, std::string_view wmf) {
  const WmfFile file = ReadWmf(wmf);
  // Walk the records once to check their sizes before anything is drawn.
  std::vector<Rec> records;
  for (size_t pos = kHeaderSize; pos < file.records.size();) {
    if (file.records.size() - pos < 6) Fail("Invalid metafile: truncated record at offset " + std::to_string(pos));
    const uint64_t bytes = uint64_t{Le32(file.records, pos)} * 2;
    if (bytes < 6 || bytes > file.records.size() - pos)
      Fail("Invalid metafile: bad record size at offset " + std::to_string(pos));
    records.emplace_back(file.records.substr(pos, bytes), pos);
    if (records.back().Function() == META_EOF) break;
    pos += bytes;
  }
  if (SaveDC(dc) == 0) return false;
  Surface surface;
  bool pixels = false;
  {
    ObjectRegistry& registry = ObjectRegistry::Get();
    RegistryLock guard(registry.lock);
    pixels = registry.Live(dc) && SurfaceOf(*dc, surface);
  }
  const WorkBudget budget(WorkBudget::ForSurface(pixels ? int64_t{surface.width} * surface.height : 0));
  {
    Player player(dc, file.objectCount);
    try {
      for (const Rec& r : records) {
        if (WorkBudget::Exhausted()) break;  // what is drawn so far stays
        player.Play(r);
      }
    } catch (...) {
      RestoreDC(dc, -1);
      throw;
    }
    // The file's own state goes first, so that its objects are no longer
    // selected when the player deletes them.
    RestoreDC(dc, -1);
  }
  return true;
}

namespace {

// Closes a recorder on every path, so a damaged file leaks no context.
struct Recording {
  HDC dc;
  ~Recording() {
    if (dc) CloseEnhMetaFile(dc);
  }
  std::string Close() {
    std::string bytes = CloseEnhMetaFile(dc);
    dc = nullptr;
    return bytes;
  }
};

std::string Convert(std::string_view wmf, const Rect* frame, int mapMode, Size window, bool placeWindow,
                    Point windowOrg) {
  Recording rec{CreateEnhMetaFileW(nullptr, frame, u"")};
  if (!rec.dc) Fail("Cannot record metafile");
  SetMapMode(rec.dc, mapMode);
  if (frame && (mapMode == MM_ANISOTROPIC || mapMode == MM_ISOTROPIC)) {
    // The picture size on the reference screen is the viewport; the file's
    // own window records map onto it.
    const int px = GetDeviceCaps(rec.dc, HORZRES), mmx = GetDeviceCaps(rec.dc, HORZSIZE);
    const int py = GetDeviceCaps(rec.dc, VERTRES), mmy = GetDeviceCaps(rec.dc, VERTSIZE);
    const int w = static_cast<int>((int64_t{frame->right} - frame->left) * px / (int64_t{mmx} * 100));
    const int h = static_cast<int>((int64_t{frame->bottom} - frame->top) * py / (int64_t{mmy} * 100));
    if (placeWindow) {
      SetWindowOrgEx(rec.dc, windowOrg.x, windowOrg.y, nullptr);
      SetWindowExtEx(rec.dc, window.cx, window.cy, nullptr);
    }
    SetViewportExtEx(rec.dc, std::max(1, w), std::max(1, h), nullptr);
  }
  PlayMetaFile(rec.dc, wmf);
  return rec.Close();
}

}  // namespace

std::string SetWinMetaFileBits(std::string_view wmf, int mapMode, int xExt, int yExt) {
  const Rect frame{0, 0, std::abs(xExt), std::abs(yExt)};
  const bool sized = (mapMode == MM_ANISOTROPIC || mapMode == MM_ISOTROPIC) && xExt != 0 && yExt != 0;
  if (mapMode < MM_TEXT || mapMode > MM_ANISOTROPIC) mapMode = MM_ANISOTROPIC;
  return Convert(wmf, sized ? &frame : nullptr, mapMode, {}, false, {});
}

std::string ConvertWmfToEmf(std::string_view wmf) {
  const WmfFile file = ReadWmf(wmf);
  if (file.placeable && file.header.inch != 0 && file.header.right != file.header.left &&
      file.header.bottom != file.header.top) {
    const WmfPlaceable& h = file.header;
    const int w = std::abs(h.right - h.left), ht = std::abs(h.bottom - h.top);
    const Rect frame{0, 0, static_cast<int32_t>(int64_t{w} * 2540 / h.inch),
                     static_cast<int32_t>(int64_t{ht} * 2540 / h.inch)};
    return Convert(wmf, &frame, MM_ANISOTROPIC, {h.right - h.left, h.bottom - h.top}, true, {h.left, h.top});
  }
  // No placeable header: the window extent counts in pixels of the
  // reference screen.
  Size ext;
  for (size_t pos = kHeaderSize; pos + 10 <= file.records.size();) {
    const uint64_t bytes = uint64_t{Le32(file.records, pos)} * 2;
    if (bytes < 6 || bytes > file.records.size() - pos) break;
    if (Le16(file.records, pos + 4) == META_SETWINDOWEXT && bytes >= 10) {
      ext = {static_cast<int16_t>(Le16(file.records, pos + 8)), static_cast<int16_t>(Le16(file.records, pos + 6))};
      break;
    }
    pos += bytes;
  }
  if (ext.cx != 0 && ext.cy != 0) {
    const Rect frame{0, 0, static_cast<int32_t>(std::abs(int64_t{ext.cx}) * 2540 / 96),
                     static_cast<int32_t>(std::abs(int64_t{ext.cy}) * 2540 / 96)};
    return Convert(wmf, &frame, MM_ANISOTROPIC, {}, false, {});
  }
  return Convert(wmf, nullptr, MM_TEXT, {}, false, {});
}

namespace {

std::string ConvertHook(std::string_view wmf) {
  try {
    return ConvertWmfToEmf(wmf);
  } catch (const rtl::Exception&) {
    throw graphics::InvalidGraphic(std::string_view("Invalid metafile"));
  }
}

}  // namespace

void InitGraphicsHooks() { graphics::SetWmfConverter(&ConvertHook); }

namespace {

// A picture converts its WMF when it is loaded, so the converter must be in
// place before the first picture loads, whatever loads it: installed when
// the program starts (any program that links the record code).
const bool kHooksInstalled = (InitGraphicsHooks(), true);

}  // namespace

}  // namespace gdi
