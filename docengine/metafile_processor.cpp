#include "docengine/metafile_processor.h"

#include <algorithm>
#include <cmath>

#include "docengine/settings.h"
#include "docengine/utils.h"
#include "docengine/wide_strings.h"
#include "platform/gdi/emf_records.h"
#include "platform/gdi/emf_writer.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/glyph_table.h"
#include "platform/gdi/metafile_play.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/raster/flat_picture.h"
#include "platform/rtl/streams.h"

namespace docengine {

std::unique_ptr<TgtMetafileReplayer> TgtCustomDocumentEngine::CreateMetafileProcessor() {
  auto processor = std::make_unique<TgtMetafileProcessor>(*this);
  processor->FCombineCharsToSentence = true;
  return processor;
}

namespace {

constexpr double kPi = 3.14159265358979323846;

int32_t RoundInt(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int32_t>(std::lround(std::clamp(v, -2e9, 2e9)));
}

// Windows-1252 for the bytes 0x80..0x9F; the rest is Latin-1.
char16_t FromCp1252(uint8_t b) {
  static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  return b >= 0x80 && b <= 0x9F ? high[b - 0x80] : static_cast<char16_t>(b);
}

graphics::PenStyle PenStyleOf(uint32_t style) {
  return style <= 6 ? static_cast<graphics::PenStyle>(style) : graphics::psSolid;
}

bool IsFillRop(uint32_t rop) {
  switch (rop) {
    case 0x42: case 0x1100A6: case 0x330008: case 0x440328: case 0x550009: case 0x5A0049: case 0xBB0226:
    case 0xC000CA: case 0xCC0020: case 0xEE0086: case 0xF00021: case 0xFB0A09: case 0xFF0062:
      return true;
    default:
      return false;
  }
}

// Width and height of a bitmap info both non-zero.
bool PatternHasPixels(std::string_view bmi) {
  if (bmi.size() < 12) return false;
  auto at = [&](size_t i) { return static_cast<uint8_t>(bmi[i]); };
  if ((at(0) | at(1) << 8) == 12) return (at(4) | at(5)) != 0 && (at(6) | at(7)) != 0;
  return (at(4) | at(5) | at(6) | at(7)) != 0 && (at(8) | at(9) | at(10) | at(11)) != 0;
}

bool IsSymbolOnlyFace(const std::u16string& face) {
  std::vector<int> charsets;
  GetFontCharsets(face, charsets);
  return charsets.size() == 1 && charsets[0] == gdi::SYMBOL_CHARSET;
}

// The short text record (no advances; a box unless ETO_NO_RECT, single
// bytes with ETO_SMALL_CHARS) written out as the full record it abbreviates,
// so that both are placed by the same code.
std::string ExtTextOutOfSmall(const gdi::EmfRecord& r) {
  constexpr uint32_t kNoRect = 0x100, kSmallChars = 0x200;
  const uint32_t n = r.U32(16), options = r.U32(20);
  const bool box = !(options & kNoRect), bytes = (options & kSmallChars) != 0;
  const gdi::Rect none{0, 0, -1, -1};
  const gdi::Rect clip = box ? r.RectL(36) : none;
  const std::string_view chars = r.Span(box ? 52 : 36, n, bytes ? 1 : 2);
  gdi::EmfRecordBuilder b(bytes ? gdi::EMR_EXTTEXTOUTA : gdi::EMR_EXTTEXTOUTW);
  b.RectL(none).U32(r.U32(24)).U32(r.U32(28)).U32(r.U32(32));  // bounds, graphics mode, scales
  b.I32(r.I32(8)).I32(r.I32(12)).U32(n).U32(76).U32(options & ~(kNoRect | kSmallChars));
  b.RectL(clip).U32(0).Bytes(chars);
  return b.Finish();
}

}  // namespace

TgtEMFAlignmentSet TextAlignmentFromFlags(uint32_t a) {
  TgtEMFAlignments vertical = TA_TOP, horizontal = TA_LEFT, update = TA_NOUPDATECP;
  if ((a & 24) == 24) {
    vertical = TA_BASELINE;
    a -= 24;
  } else if (a & 8) {
    vertical = TA_BOTTOM;
    a -= 8;
  }
  if ((a & 6) == 6) {
    horizontal = TA_CENTER;
    a -= 6;
  } else if (a & 2) {
    horizontal = TA_RIGHT;
    a -= 2;
  }
  if (a & 1) update = TA_UPDATECP;
  TgtEMFAlignmentSet set{update, horizontal, vertical};
  if (a & 256) set.Include(TA_RTLREADING);
  return set;
}

char16_t MapQuoteChar(char16_t c) {
  switch (c) {
    case 697: case 700: case 712: case 769: case 8242: case 42892: return 39;
    case 1645: return 42;
    case 8217: return 700;
    default: return c;
  }
}

TgtMetafileProcessor::TgtMetafileProcessor(TgtCustomDocumentEngine& engine) : FEngine(engine) {
  const auto& caps = engine.FCapabilities;
  const auto& render = engine.FItemsToRender;
  FProcessText = render.Has(irText) && caps.Has(ckText);
  FProcessImage = render.Has(irImage) && caps.Has(ckImage);
  FProcessShape = render.Has(irShape) && caps.Has(ckShape);
  UpdateMappingFactors();
}

TgtMetafileProcessor::~TgtMetafileProcessor() = default;

void TgtMetafileProcessor::Execute(const graphics::Metafile& metafile, double x, double y) {
  if (metafile.Empty()) return;
  if (metafile.HoldsEmf()) {
    Execute(std::string_view(metafile.EnhancedData()), x, y);
    return;
  }
  // A Windows metafile: drawn into an enhanced metafile of its size first.
  std::string emf = metafile.EnhancedData();
  if (emf.empty()) {
    rtl::MemoryStream wmf;
    metafile.SaveToStream(wmf);
    try {
      emf = gdi::ConvertWmfToEmf(wmf.Bytes());
    } catch (const rtl::Exception&) {
      return;  // a damaged WMF gives no items
    }
  }
  Execute(std::string_view(emf), x, y);
}

namespace {

// The records count in device units of the picture's reference device, and
// its frame need not start at the device's corner. Unless the device is the
// screen and the frame starts at (0, 0), the picture is first played into a
// recording on the screen the size of its frame, as the platform places a
// picture in a rectangle: the frame then fills the page whatever device
// recorded it, every mapping the picture sets up (metric modes included)
// becomes a world transform, and device units are the page's pixels.
// Empty when the picture needs no placing or cannot be placed.
//
// A picture drawn only in EMF+ records is always played this way when the
// program has installed an EMF+ player: the player records its drawing as
// classic records, opaque shapes as paths and pictures as bitmaps. What
// needs alpha comes out as ALPHABLEND layers, which the page cannot show
// over what lies below them, so such a picture is drawn instead onto a
// white bitmap at twice the page's resolution, placed as one picture.
std::string PlacedOnScreen(std::string_view emf, bool emfPlus) {
  const gdi::EnhMetaHeader h = gdi::ReadEnhMetaHeader(emf);
  const int64_t fw = int64_t{h.rclFrame.right} - h.rclFrame.left;
  const int64_t fh = int64_t{h.rclFrame.bottom} - h.rclFrame.top;
  double px = 0, py = 0;
  if (fw <= 0 || fh <= 0 || fw > INT32_MAX || fh > INT32_MAX || !gdi::ReferenceResolution(h, px, py)) return {};
  const double s = ScreenDpi();
  const double screen = s / 25.4;  // pixels per millimetre
  const bool sameDevice = std::fabs(px / screen - 1) < 1e-3 && std::fabs(py / screen - 1) < 1e-3;
  const bool atCorner = std::fabs(h.rclFrame.left * px / 100) < 0.5 && std::fabs(h.rclFrame.top * py / 100) < 0.5;
  if (sameDevice && atCorner && !emfPlus) return {};
  // The page is as large as the picture says (its width and height).
  const double w = std::round(fw * s / 2540), ht = std::round(fh * s / 2540);
  if (w < 1 || ht < 1 || w > 1e6 || ht > 1e6) return {};
  const gdi::Rect frame{0, 0, static_cast<int32_t>(fw), static_cast<int32_t>(fh)};
  const gdi::Rect page{0, 0, static_cast<int32_t>(w), static_cast<int32_t>(ht)};
  gdi::HDC dc = gdi::CreateEnhMetaFileW(nullptr, &frame, u"");
  if (!dc) return {};
  try {
    gdi::PlayEnhMetaFile(dc, emf, page);
  } catch (const rtl::Exception&) {
    // Damaged: a classic picture is replayed as it stands, up to the
    // damage; the EMF+ player keeps what it drew before the damage.
    if (!emfPlus) {
      gdi::CloseEnhMetaFile(dc);
      return {};
    }
  }
  std::string placed = gdi::CloseEnhMetaFile(dc);
  if (!emfPlus) return placed;
  if (!raster::HoldsAlphaBlend(placed)) return placed;
  return raster::EmfPlusOnBitmap(emf, frame, page);
}

}  // namespace

void TgtMetafileProcessor::Execute(std::string_view emf, double x, double y) {
  FStartX = x;
  FStartY = y;
  FFirstReplayItem = FEngine.FCurrentDocumentItemList ? FEngine.FCurrentDocumentItemList->size() : 0;
  std::string placed;
  try {
    // A picture drawn only in EMF+ records is played into classic ones.
    FEmfPlusOnly = gdi::IsEmfPlusOnly(emf);
    placed = PlacedOnScreen(emf, FEmfPlusOnly && gdi::HasEmfPlusPlayer());
  } catch (const gdi::EmfError&) {
    // Damaged: the replay below stops where the damage starts.
  }
  FPlaced = !placed.empty();
  if (FPlaced) emf = placed;
  try {
    FHandleCount = gdi::ReadEnhMetaHeader(emf).nHandles;
    gdi::EnumEnhMetaFile(emf, [this](const gdi::EmfRecord& r) {
      try {
        ReplayEmfRecord(r);
      } catch (const gdi::EmfError&) {
        // A record whose fields run outside it is skipped.
      }
      return true;
    });
  } catch (const gdi::EmfError&) {
    // A damaged file ends the replay at the damage; what came before stays.
  }
  ReplayFinished();
}

// --- mapping ---------------------------------------------------------------------------------

TgtPoint TgtMetafileProcessor::MapSize(double x, double y) const {
  const double wx = x * FXForm.eM11 + y * FXForm.eM21 + FXForm.eDx;
  const double wy = x * FXForm.eM12 + y * FXForm.eM22 + FXForm.eDy;
  const double s = ScreenDpi();
  const double rx = FEngine.FInputXRes > 0 ? s / FEngine.FInputXRes : 1.0;
  const double ry = FEngine.FInputYRes > 0 ? s / FEngine.FInputYRes : 1.0;
  const bool scaled = FMapMode == 7 || FMapMode == 8;
  return TgtPoint{(wx - FWindowOrigin.x) * (scaled ? FMapMXmul : 1.0) * rx,
                  (wy - FWindowOrigin.y) * (scaled ? FMapMYmul : 1.0) * ry};
}

TgtPoint TgtMetafileProcessor::MapPoint(double x, double y) const {
  TgtPoint p = MapSize(x, y);
  p.X += FViewPortOrigin.x;
  p.Y += FViewPortOrigin.y;
  return p;
}

TgtRect TgtMetafileProcessor::MapRect(const gdi::Rect& r) const {
  const TgtPoint a = MapPoint(r.left, r.top), b = MapPoint(r.right, r.bottom);
  return TgtRect{a.X, a.Y, b.X, b.Y};
}

TgtRect TgtMetafileProcessor::MapRect(const TgtRect& r) const {
  const TgtPoint a = MapPoint(r.Left, r.Top), b = MapPoint(r.Right, r.Bottom);
  return TgtRect{a.X, a.Y, b.X, b.Y};
}

TgtPoint TgtMetafileProcessor::Shifted(const gdi::Point& p) const {
  TgtPoint m = MapPoint(p.x, p.y);
  return TgtPoint{m.X + FStartX, m.Y + FStartY};
}

TgtPoint TgtMetafileProcessor::ShiftedAt(double x, double y) const {
  const TgtPoint m = MapPoint(x, y);
  return TgtPoint{m.X + FStartX, m.Y + FStartY};
}

bool TgtMetafileProcessor::MappingTurns() const {
  const TgtPoint o = MapSize(0, 0), ux = MapSize(1, 0), uy = MapSize(0, 1);
  const double ax = ux.X - o.X, ay = ux.Y - o.Y, bx = uy.X - o.X, by = uy.Y - o.Y;
  const double scale = std::max({std::fabs(ax), std::fabs(ay), std::fabs(bx), std::fabs(by)});
  if (!std::isfinite(scale) || scale <= 0) return false;
  // Single-precision transforms leave crumbs off the axes: those are not a turn.
  return std::fabs(ay) > 1e-6 * scale || std::fabs(bx) > 1e-6 * scale;
}

void TgtMetafileProcessor::UpdateMappingFactors() {
  if (FMapMode != 7 && FMapMode != 8) return;
  // A zero extent would divide by zero: that factor keeps its value.
  if (FWindowExtent.cx != 0) FMapMXmul = static_cast<double>(FViewPortExtent.cx) / FWindowExtent.cx;
  if (FWindowExtent.cy != 0) FMapMYmul = static_cast<double>(FViewPortExtent.cy) / FWindowExtent.cy;
}

double TgtMetafileProcessor::ScalePenWidth(double w) const {
  if ((FMapMode == 7 || FMapMode == 8) && FEngine.FInputXRes > 0) {
    const double d = static_cast<double>(ScreenDpi()) / FEngine.FInputXRes;
    const double v = std::round(FViewPortExtent.cx / d);
    // Kept with its fraction: the page draws thin lines as thin as they are.
    if (v != 0 && FWindowExtent.cx != 0) w = w / (FWindowExtent.cx / v) * d;
  }
  // The length the transform gives a horizontal unit: a mirrored or turned
  // picture keeps its pen widths.
  return w * std::hypot(FXForm.eM11, FXForm.eM12);
}

// The escapement is a direction in logical units (counter-clockwise as a
// y-down page shows it): a mapping that mirrors an axis, as every y-up
// picture's does, turns it the other way on the page. Degrees in [0, 360).
double TgtMetafileProcessor::PageAngle(double degrees) const {
  const double a = degrees * kPi / 180.0;
  const double lx = std::cos(a), ly = -std::sin(a);
  const bool scaled = FMapMode == 7 || FMapMode == 8;
  const double dx = (lx * FXForm.eM11 + ly * FXForm.eM21) * (scaled ? FMapMXmul : 1.0);
  const double dy = (lx * FXForm.eM12 + ly * FXForm.eM22) * (scaled ? FMapMYmul : 1.0);
  if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0 && dy == 0)) return degrees;
  double page = std::atan2(-dy, dx) * 180.0 / kPi;
  if (page < 0) page += 360;
  return std::fabs(page - 360) < 1e-9 ? 0 : page;
}

// The length the world transform gives a vertical unit (a y-up picture has
// a negative scale, its text is upright all the same).
double TgtMetafileProcessor::VerticalScale() const { return std::hypot(FXForm.eM21, FXForm.eM22); }

double TgtMetafileProcessor::HeightToPointSize(double h) { return -h * 72.0 / ScreenDpi(); }

// --- records ---------------------------------------------------------------------------------

void TgtMetafileProcessor::ReplayEmfRecord(const gdi::EmfRecord& r) {
  const uint32_t type = r.Type();
  if (type < 1 || (type > 98 && type != gdi::EMR_SMALLTEXTOUT && type != gdi::EMR_ALPHABLEND)) return;
  switch (type) {
    case gdi::EMR_SETWINDOWEXTEX: case gdi::EMR_SETWINDOWORGEX: case gdi::EMR_SETVIEWPORTEXTEX:
    case gdi::EMR_SETVIEWPORTORGEX: case gdi::EMR_SETMAPMODE: case gdi::EMR_SETBKMODE:
    case gdi::EMR_SETPOLYFILLMODE: case gdi::EMR_SETROP2: case gdi::EMR_SETSTRETCHBLTMODE:
    case gdi::EMR_SETTEXTALIGN: case gdi::EMR_SETTEXTCOLOR: case gdi::EMR_SETBKCOLOR: case gdi::EMR_MOVETOEX:
    case gdi::EMR_SCALEVIEWPORTEXTEX: case gdi::EMR_SCALEWINDOWEXTEX: case gdi::EMR_SAVEDC:
    case gdi::EMR_RESTOREDC: case gdi::EMR_SETWORLDTRANSFORM: case gdi::EMR_MODIFYWORLDTRANSFORM:
      StateRecord(r);
      break;
    case gdi::EMR_SELECTOBJECT: case gdi::EMR_CREATEPEN: case gdi::EMR_CREATEBRUSHINDIRECT:
    case gdi::EMR_DELETEOBJECT: case gdi::EMR_SELECTPALETTE: case gdi::EMR_CREATEPALETTE:
    case gdi::EMR_EXTCREATEFONTINDIRECTW: case gdi::EMR_CREATEMONOBRUSH: case gdi::EMR_CREATEDIBPATTERNBRUSHPT:
    case gdi::EMR_EXTCREATEPEN:
      ObjectRecord(r);
      break;
    case gdi::EMR_POLYBEZIER: case gdi::EMR_POLYGON: case gdi::EMR_POLYLINE: case gdi::EMR_POLYBEZIERTO:
    case gdi::EMR_POLYLINETO: case gdi::EMR_POLYPOLYLINE: case gdi::EMR_POLYPOLYGON: case gdi::EMR_ELLIPSE:
    case gdi::EMR_RECTANGLE: case gdi::EMR_ROUNDRECT: case gdi::EMR_ARC: case gdi::EMR_CHORD: case gdi::EMR_PIE:
    case gdi::EMR_LINETO: case gdi::EMR_POLYBEZIER16: case gdi::EMR_POLYGON16: case gdi::EMR_POLYLINE16:
    case gdi::EMR_POLYBEZIERTO16: case gdi::EMR_POLYLINETO16: case gdi::EMR_POLYPOLYLINE16:
    case gdi::EMR_POLYPOLYGON16: case gdi::EMR_POLYDRAW16: case gdi::EMR_FILLRGN:
      ShapeRecord(r);
      break;
    case gdi::EMR_BEGINPATH: case gdi::EMR_ENDPATH: case gdi::EMR_CLOSEFIGURE: case gdi::EMR_FILLPATH:
    case gdi::EMR_STROKEANDFILLPATH: case gdi::EMR_STROKEPATH: case gdi::EMR_SELECTCLIPPATH:
    case gdi::EMR_ABORTPATH: case gdi::EMR_INTERSECTCLIPRECT: case gdi::EMR_EXTSELECTCLIPRGN: case gdi::EMR_EOF:
      PathOrClipRecord(r);
      break;
    case gdi::EMR_EXTTEXTOUTA: case gdi::EMR_EXTTEXTOUTW:
      if (FProcessText) TextRecord(r);
      break;
    case gdi::EMR_SETPIXELV: {
      if (!FProcessShape) break;
      // One pixel of the device in the record's colour, whatever pen and
      // brush are selected (pictures finish their lines and dots with them).
      const TgtPoint a = Shifted(r.PointL(8));
      auto item = std::make_unique<TgtShapeItem>(true, stRectangle);
      item->SetPoints({a, TgtPoint{a.X + 1, a.Y + 1}});
      graphics::Pen pen;
      pen.SetStyle(graphics::psClear);
      graphics::Brush brush;
      brush.SetColor(static_cast<graphics::Color>(ConvertColor(r.U32(16))));
      item->SetPen(pen);
      item->SetBrush(brush);
      Append(std::move(item));
      break;
    }
    case gdi::EMR_SMALLTEXTOUT:
      if (FProcessText) {
        const std::string full = ExtTextOutOfSmall(r);
        TextRecord(gdi::EmfRecord(full, r.FileOffset()));
      }
      break;
    case gdi::EMR_BITBLT: case gdi::EMR_STRETCHBLT: case gdi::EMR_MASKBLT: case gdi::EMR_SETDIBITSTODEVICE:
    case gdi::EMR_STRETCHDIBITS: case gdi::EMR_ALPHABLEND:
      BlitFill(r);
      break;
    default:
      break;  // ignored records, comments (EMF+ included) and the miter and ICM values
  }
}

void TgtMetafileProcessor::StateRecord(const gdi::EmfRecord& r) {
  switch (r.Type()) {
    case gdi::EMR_SETWINDOWEXTEX:
      FWindowExtent = gdi::Size{r.I32(8), r.I32(12)};
      UpdateMappingFactors();
      FIsWindowsExt = true;
      break;
    case gdi::EMR_SETWINDOWORGEX: FWindowOrigin = r.PointL(8); break;
    case gdi::EMR_SETVIEWPORTEXTEX:
      FViewPortExtent = gdi::Size{r.I32(8), r.I32(12)};
      UpdateMappingFactors();
      break;
    case gdi::EMR_SETVIEWPORTORGEX: FViewPortOrigin = r.PointL(8); break;
    case gdi::EMR_SETMAPMODE:
      FMapMode = r.I32(8);
      if (FMapMode == 1) {
        FViewPortOrigin = FWindowOrigin = gdi::Point{};
        FViewPortExtent = FWindowExtent = gdi::Size{1, 1};
        FMapMXmul = FMapMYmul = 1.0;
      }
      break;
    case gdi::EMR_SETBKMODE: FBKMode = static_cast<uint8_t>(r.U32(8)); break;
    case gdi::EMR_SETPOLYFILLMODE: FPolyFillMode = r.I32(8); break;
    case gdi::EMR_SETROP2: FROP2 = r.I32(8); break;
    case gdi::EMR_SETSTRETCHBLTMODE: FStretchMode = r.I32(8); break;
    case gdi::EMR_SETTEXTALIGN: FTextAlignment = TextAlignmentFromFlags(r.U32(8)); break;
    case gdi::EMR_SETTEXTCOLOR: FTextColor = ConvertColor(r.U32(8)); break;
    case gdi::EMR_SETBKCOLOR: FBKColor = ConvertColor(r.U32(8)); break;
    case gdi::EMR_MOVETOEX:
      FCurrentPathPoint = r.PointL(8);
      FUpdatePathX = FUpdatePathY = 0;
      break;
    case gdi::EMR_SCALEVIEWPORTEXTEX:
    case gdi::EMR_SCALEWINDOWEXTEX: {
      const int64_t xNum = r.I32(8), xDenom = r.I32(12), yNum = r.I32(16), yDenom = r.I32(20);
      if (xDenom == 0 || yDenom == 0) break;  // no scale can be taken from it
      gdi::Size& ext = r.Type() == gdi::EMR_SCALEVIEWPORTEXTEX ? FViewPortExtent : FWindowExtent;
      const int64_t cx = ext.cx * xNum / xDenom, cy = ext.cy * yNum / yDenom;
      ext = gdi::Size{static_cast<int32_t>(std::clamp<int64_t>(cx, INT32_MIN, INT32_MAX)),
                      static_cast<int32_t>(std::clamp<int64_t>(cy, INT32_MIN, INT32_MAX))};
      UpdateMappingFactors();
      break;
    }
    case gdi::EMR_SAVEDC: SaveState(); break;
    case gdi::EMR_RESTOREDC: {
      const size_t saved = FMetaState.size();
      RestoreState(r.I32(8));
      if (FMetaState.size() != saved) StateRestored();
      AppendClipReset();
      break;
    }
      break;
    case gdi::EMR_SETWORLDTRANSFORM:
      FXForm = r.XFormAt(8);
      FIsTransApplied = true;
      break;
    case gdi::EMR_MODIFYWORLDTRANSFORM: {
      const gdi::XForm xf = r.XFormAt(8);
      const uint32_t mode = r.U32(32);
      if (mode == 1) FXForm = gdi::XForm{};
      else if (mode == 2) gdi::CombineTransform(FXForm, xf, FXForm);
      else if (mode == 3) gdi::CombineTransform(FXForm, FXForm, xf);
      else FXForm = xf;
      FIsTransApplied = true;
      break;
    }
    default: break;
  }
}

// --- objects ---------------------------------------------------------------------------------

void TgtMetafileProcessor::StoreObject(uint32_t index, std::unique_ptr<TgtGDIOBJ> object) {
  // Objects keep their own index; one beyond the header's table size has no
  // place a later selection could name, so it is dropped.
  if (index == 0 || index >= FHandleCount) return;
  if (FGDIOBJList.size() < index) {
    while (FGDIOBJList.size() < index - 1) FGDIOBJList.push_back(std::make_unique<TgtGDIOBJ>(goNone));
    FGDIOBJList.push_back(std::move(object));
  } else {
    FGDIOBJList[index - 1] = std::move(object);
  }
  FGDIOBJ = FGDIOBJList[index - 1].get();
}

void TgtMetafileProcessor::SelectStockObject(uint32_t number) {
  switch (number) {
    case 0: case 18: FCurrentBrush = graphics::Brush(); break;
    case 1: FCurrentBrush = graphics::Brush(); FCurrentBrush.SetColor(0xC0C0C0); break;
    case 2: case 3: FCurrentBrush = graphics::Brush(); FCurrentBrush.SetColor(0x808080); break;
    case 4: FCurrentBrush = graphics::Brush(); FCurrentBrush.SetColor(0); break;
    case 5: FCurrentBrush = graphics::Brush(); FCurrentBrush.SetStyle(graphics::bsClear); break;
    case 6: FCurrentPen = graphics::Pen(); FCurrentPen.SetColor(0xFFFFFF); break;
    case 7: FCurrentPen = graphics::Pen(); FCurrentPen.SetColor(0); break;
    case 8: FCurrentPen = graphics::Pen(); FCurrentPen.SetStyle(graphics::psClear); break;
    case 19: FCurrentPen = graphics::Pen(); break;
    case 10: case 11: case 12: case 13: case 14: case 16: FCurrentFont.AssignFont(TgtFont()); break;
    case 15: FCurrentPalette = TgtPalette(); break;
    default: break;
  }
}

void TgtMetafileProcessor::SelectObjectIndex(uint32_t index) {
  if (index == 0) return SelectStockObject(0);
  if (index & 0x80000000u) return SelectStockObject(index & 0x7FFFFFFFu);
  if (index > FGDIOBJList.size()) return;
  const TgtGDIOBJ& o = *FGDIOBJList[index - 1];
  switch (o.FGDIOBJType) {
    case goPen: FCurrentPen = o.FPen; break;
    case goBrush: FCurrentBrush = o.FBrush; break;
    case goFont:
      FCurrentFont.AssignFont(o.FFont);
      FCurrentFont.FSize = o.FFont.FSize;
      {
        auto known = FSymbolOnlyFaces.find(o.FFont.Name());
        if (known == FSymbolOnlyFaces.end())
          known = FSymbolOnlyFaces.emplace(o.FFont.Name(), IsSymbolOnlyFace(o.FFont.Name())).first;
        FSymbolCharsetFontIdx = known->second ? -1 : 1;
      }
      break;
    default: break;
  }
}

void TgtMetafileProcessor::ObjectRecord(const gdi::EmfRecord& r) {
  switch (r.Type()) {
    case gdi::EMR_SELECTOBJECT: SelectObjectIndex(r.U32(8)); break;
    case gdi::EMR_DELETEOBJECT: {
      const uint32_t i = r.U32(8);
      if (i == 0 || i > FGDIOBJList.size()) break;
      FGDIOBJList[i - 1] = std::make_unique<TgtGDIOBJ>(goNone);
      FGDIOBJ = FGDIOBJList[i - 1].get();
      break;
    }
    case gdi::EMR_SELECTPALETTE: {
      const uint32_t i = r.U32(8);
      if (i & 0x80000000u) SelectStockObject(i & 0x7FFFFFFFu);
      else if (i != 0 && i <= FGDIOBJList.size()) FCurrentPalette = FGDIOBJList[i - 1]->FPalette;
      break;
    }
    case gdi::EMR_CREATEPEN: {
      const gdi::EmrCreatePen rec = gdi::ReadCreatePen(r);
      auto o = std::make_unique<TgtGDIOBJ>(goPen);
      // Width 0 is one pixel of whatever device shows the page; any other
      // width is in logical units and scales with the picture.
      o->FPen.SetLineWidth(CreatedPenWidth(rec.lopn.lopnWidth.x, false));
      o->FPen.SetStyle(PenStyleOf(rec.lopn.lopnStyle));
      o->FPen.SetColor(ConvertColor(rec.lopn.lopnColor));
      StoreObject(rec.ihPen, std::move(o));
      break;
    }
    case gdi::EMR_EXTCREATEPEN: {
      const gdi::EmrExtCreatePen rec = gdi::ReadExtCreatePen(r);
      auto o = std::make_unique<TgtGDIOBJ>(goPen);
      // A cosmetic pen is one device pixel wide whatever its width field says.
      const bool geometric = (rec.elpPenStyle & gdi::PS_TYPE_MASK) == gdi::PS_GEOMETRIC;
      o->FPen.SetLineWidth(CreatedPenWidth(rec.elpWidth, !geometric));
      o->FPen.SetStyle(PenStyleOf(rec.elpPenStyle & 0xF));
      o->FPen.SetColor(ConvertColor(rec.elpColor));
      if ((rec.elpPenStyle & gdi::PS_TYPE_MASK) == gdi::PS_GEOMETRIC) {
        const uint32_t join = rec.elpPenStyle & gdi::PS_JOIN_MASK, cap = rec.elpPenStyle & gdi::PS_ENDCAP_MASK;
        o->FPenJoinStyle = join == 0x1000 ? pjsBevel : join == 0x2000 ? pjsMiter : join == 0 ? pjsRound : pjsNone;
        o->FPenCapStyle = cap == 0x100 ? pcsSquare : cap == 0x200 ? pcsFlat : cap == 0 ? pcsRound : pcsNone;
      }
      StoreObject(rec.ihPen, std::move(o));
      break;
    }
    case gdi::EMR_CREATEBRUSHINDIRECT: {
      const gdi::EmrCreateBrushIndirect rec = gdi::ReadCreateBrushIndirect(r);
      auto o = std::make_unique<TgtGDIOBJ>(goBrush);
      o->FBrush.SetColor(static_cast<graphics::Color>(ConvertColor(rec.lbColor)));
      if (rec.lbStyle == 1) {
        o->FBrush.SetStyle(graphics::bsClear);
      } else if (rec.lbStyle == 2 && rec.lbHatch <= 5) {
        o->FBrush.SetStyle(static_cast<graphics::BrushStyle>(graphics::bsHorizontal + rec.lbHatch));
      }
      StoreObject(rec.ihBrush, std::move(o));
      break;
    }
    case gdi::EMR_CREATEMONOBRUSH:
    case gdi::EMR_CREATEDIBPATTERNBRUSHPT: {
      const gdi::EmrCreateDibBrush rec = gdi::ReadCreateDibBrush(r);
      if (!rec.dib.Present()) break;
      auto o = std::make_unique<TgtGDIOBJ>(goBrush);
      // A pattern without pixels leaves a plain brush: it could tile nothing.
      const auto bmp = BuildBitmapStream(rec.dib.bmi, rec.dib.bits);
      if (PatternHasPixels(rec.dib.bmi)) {
        auto pattern = std::make_shared<graphics::Bitmap>();
        bmp->SetPosition(0);
        pattern->LoadFromStream(*bmp);
        o->FBrush.SetBitmap(std::move(pattern));
      }
      StoreObject(rec.ihBrush, std::move(o));
      break;
    }
    case gdi::EMR_CREATEPALETTE: {
      const gdi::EmrCreatePalette rec = gdi::ReadCreatePalette(r);
      auto o = std::make_unique<TgtGDIOBJ>(goPalette);
      o->FPalette.FLogPalette[0] = rec.palVersion | static_cast<uint32_t>(rec.entries.size() & 0xFFFF) << 16;
      if (!rec.entries.empty()) {
        const gdi::PaletteEntry& e = rec.entries[0];
        o->FPalette.FLogPalette[1] = e.peRed | e.peGreen << 8 | e.peBlue << 16 | static_cast<uint32_t>(e.peFlags) << 24;
      }
      StoreObject(rec.ihPal, std::move(o));
      break;
    }
    case gdi::EMR_EXTCREATEFONTINDIRECTW: {
      if (!FProcessText) break;
      const gdi::EmrExtCreateFont rec = gdi::ReadExtCreateFont(r);
      const gdi::LogFont& lf = rec.elfLogFont;
      auto o = std::make_unique<TgtGDIOBJ>(goFont);
      TgtFont& f = o->FFont;
      f.SetName(lf.FaceName());
      f.SetCharset(lf.lfCharSet);
      const int pitch = lf.lfPitchAndFamily & 3;
      if (pitch == 1) f.SetPitch(graphics::FontPitch::fpFixed);
      else if (pitch == 2) f.SetPitch(graphics::FontPitch::fpVariable);
      graphics::FontStyles style;
      if (lf.lfItalic) style.Include(graphics::FontStyle::fsItalic);
      if (lf.lfWeight == 700) style.Include(graphics::FontStyle::fsBold);
      if (lf.lfUnderline) style.Include(graphics::FontStyle::fsUnderline);
      if (lf.lfStrikeOut) style.Include(graphics::FontStyle::fsStrikeOut);
      f.SetStyle(style);
      if (FMapMode == 7 || FMapMode == 8) {
        // The height is a logical one: scaled like every vertical length,
        // by the factor's size only (a y-up picture's is negative, its text
        // is not upside down).
        const double ry = FEngine.FInputYRes > 0 ? static_cast<double>(ScreenDpi()) / FEngine.FInputYRes : 1.0;
        const double h = lf.lfHeight * std::fabs(FMapMYmul) * VerticalScale() * ry;
        f.FSize = FontPointSize(h);
        f.SetHeight(RoundInt(h));
      } else if (FMapMode == 0) {
        f.FSize = FontPointSize(lf.lfHeight * VerticalScale());
      } else {
        f.SetHeight(RoundInt(lf.lfHeight * VerticalScale()));
      }
      // A placed picture's sizes have all been through its whole mapping:
      // a large size there is a large font.
      if (!FPlaced && FMapMode != 7 && FMapMode != 8 && f.FSize > 100 && (FIsTransApplied || FIsWindowsExt))
        f.FSize /= 100;
      f.FRotateFont = lf.lfEscapement;
      f.FActualHieght = lf.lfHeight;
      FontCreated(f, lf);
      StoreObject(rec.ihFont, std::move(o));
      break;
    }
    default: break;
  }
}

// --- saved states ----------------------------------------------------------------------------

void TgtMetafileProcessor::SaveState() {
  auto s = std::make_unique<TgtMetaState>();
  s->FFont.AssignFont(FCurrentFont);
  s->FBrush = FCurrentBrush;
  s->FPen = FCurrentPen;
  s->FCurrentTextColor = FTextColor;
  s->FBKMode = FBKMode;
  s->FMapMode = FMapMode;
  s->FXForm = FXForm;
  s->FWinExtent = FWindowExtent;
  s->FViewExtent = FViewPortExtent;
  s->FWinOrg = FWindowOrigin;
  s->FViewOrg = FViewPortOrigin;
  s->FTextAlign = static_cast<uint16_t>(FTextAlignment.Bits());
  FMetaState.push_back(std::move(s));
}

void TgtMetafileProcessor::RestoreState(int32_t relative) {
  // A stack: restoring a state also drops every state saved after it.
  const int64_t count = static_cast<int64_t>(FMetaState.size());
  if (count == 0 || relative == 0) return;
  const int64_t index = relative < 0 ? count + relative : relative - 1;
  if (index < 0 || index >= count) return;
  const TgtMetaState& s = *FMetaState[static_cast<size_t>(index)];
  FCurrentFont.AssignFont(s.FFont);
  FCurrentBrush = s.FBrush;
  FCurrentPen = s.FPen;
  FTextColor = s.FCurrentTextColor;
  FBKMode = static_cast<uint8_t>(s.FBKMode);
  FMapMode = s.FMapMode;
  FXForm = s.FXForm;
  FWindowExtent = s.FWinExtent;
  FViewPortExtent = s.FViewExtent;
  FWindowOrigin = s.FWinOrg;
  FViewPortOrigin = s.FViewOrg;
  FTextAlignment = TgtEMFAlignmentSet();
  for (int bit = 0; bit <= TA_MASK; ++bit)
    if (s.FTextAlign >> bit & 1) FTextAlignment.Include(static_cast<TgtEMFAlignments>(bit));
  UpdateMappingFactors();
  FMetaState.resize(static_cast<size_t>(index));
}

// --- items -----------------------------------------------------------------------------------

TgtDocumentItem* TgtMetafileProcessor::Append(std::unique_ptr<TgtDocumentItem> item) {
  return FEngine.AddDocumentItem(std::move(item));
}

void TgtMetafileProcessor::AddShape(TgtShapeType type, const std::vector<TgtPoint>& points) {
  auto item = std::make_unique<TgtShapeItem>(true, type);
  item->SetPoints(points);
  item->SetPen(FCurrentPen);
  item->SetBrush(FCurrentBrush);
  if (type == stRectangle && FROP2 == 11) item->FPen.SetColor(FBKColor);
  Append(std::move(item));
}

void TgtMetafileProcessor::AddOutline(const std::vector<TgtPoint>& points, bool closed, bool rectangle) {
  if (points.size() < 2) return;
  if (FInPath) {
    // A figure of its own in the path: moved to, and closed when the shape is.
    auto item = std::make_unique<TgtPolyDrawItem>();
    item->FNoPoints = static_cast<int32_t>(points.size() + (closed ? 1 : 0));
    item->SetPoints();
    for (size_t k = 0; k < points.size(); ++k) {
      item->FPoints[k] = points[k];
      item->FOperations[k] = k == 0 ? 6 : 2;
    }
    if (closed) {
      item->FPoints.back() = points[0];
      item->FOperations.back() = 3;
    }
    item->FPen = FCurrentPen;
    item->FBrush = FCurrentBrush;
    Append(std::move(item));
    return;
  }
  auto item = std::make_unique<TgtShapeItem>(true, closed ? stPolygon : stPolyLine);
  item->SetPoints(points);
  item->SetPen(FCurrentPen);
  item->SetBrush(FCurrentBrush);
  if (rectangle && FROP2 == 11) item->FPen.SetColor(FBKColor);
  Append(std::move(item));
}

void TgtMetafileProcessor::AddTurnedFigure(uint32_t type, const gdi::Rect& box, const gdi::Point& a,
                                           const gdi::Point& b) {
  const double l = std::min(box.left, box.right), rt = std::max(box.left, box.right);
  const double t = std::min(box.top, box.bottom), bm = std::max(box.top, box.bottom);
  if (type == gdi::EMR_RECTANGLE) {
    AddOutline({ShiftedAt(l, t), ShiftedAt(rt, t), ShiftedAt(rt, bm), ShiftedAt(l, bm)}, true, true);
    return;
  }
  const double cx = (l + rt) / 2, cy = (t + bm) / 2, rx = (rt - l) / 2, ry = (bm - t) / 2;
  // Curves become lines short enough that they stray less than a tenth of a
  // page pixel from the curve.
  const TgtPoint o = MapSize(0, 0), ux = MapSize(1, 0), uy = MapSize(0, 1);
  const double radius = std::max(rx * std::hypot(ux.X - o.X, ux.Y - o.Y), ry * std::hypot(uy.X - o.X, uy.Y - o.Y));
  const double need = std::ceil(kPi * std::sqrt(5 * radius));
  const double full = std::isfinite(need) ? std::clamp(need, 16.0, 2048.0) : 2048.0;
  // Points of the ellipse around (ex, ey) from angle `from`, `sweep`
  // radians on (negative: counter-clockwise as the page shows it).
  std::vector<TgtPoint> pts;
  auto arc = [&](double ex, double ey, double ax, double ay, double from, double sweep) {
    const int steps = std::max(2, static_cast<int>(std::ceil(full * std::fabs(sweep) / (2 * kPi))));
    for (int k = 0; k <= steps; ++k) {
      const double angle = from + sweep * k / steps;
      pts.push_back(ShiftedAt(ex + ax * std::cos(angle), ey + ay * std::sin(angle)));
    }
  };
  switch (type) {
    case gdi::EMR_ELLIPSE:
      arc(cx, cy, rx, ry, 0, 2 * kPi);
      pts.pop_back();
      AddOutline(pts, true, false);
      return;
    case gdi::EMR_ROUNDRECT: {
      // The corner is the size of the ellipse that rounds it.
      const double cw = std::min(std::fabs(static_cast<double>(a.x)) / 2, rx);
      const double ch = std::min(std::fabs(static_cast<double>(a.y)) / 2, ry);
      arc(rt - cw, t + ch, cw, ch, -kPi / 2, kPi / 2);
      arc(rt - cw, bm - ch, cw, ch, 0, kPi / 2);
      arc(l + cw, bm - ch, cw, ch, kPi / 2, kPi / 2);
      arc(l + cw, t + ch, cw, ch, kPi, kPi / 2);
      AddOutline(pts, true, false);
      return;
    }
    default: {
      // From the start radial to the end radial, counter-clockwise.
      auto angleOf = [&](const gdi::Point& p) {
        return std::atan2((p.y - cy) / (ry > 0 ? ry : 1), (p.x - cx) / (rx > 0 ? rx : 1));
      };
      const double from = angleOf(a);
      double sweep = from - angleOf(b);
      while (sweep <= 1e-9) sweep += 2 * kPi;
      arc(cx, cy, rx, ry, from, -sweep);
      if (type == gdi::EMR_PIE) pts.push_back(ShiftedAt(cx, cy));
      AddOutline(pts, type != gdi::EMR_ARC, false);
      return;
    }
  }
}

void TgtMetafileProcessor::AppendClipReset() {
  FClipRect = TgtRect{};
  auto clip = std::make_unique<TgtClipItem>();
  clip->SetRestore(true);
  clip->SetFromInsert(FClipRecatangle);
  Append(std::move(clip));
  FClipRecatangle = false;
}

void TgtMetafileProcessor::ShapeRecord(const gdi::EmfRecord& r) {
  const uint32_t type = r.Type();
  const bool optional = type == gdi::EMR_POLYBEZIER || type == gdi::EMR_POLYBEZIERTO ||
                        type == gdi::EMR_POLYBEZIER16 || type == gdi::EMR_POLYBEZIERTO16 ||
                        type == gdi::EMR_POLYDRAW16;
  if (!optional && !FProcessShape) return;
  std::vector<TgtPoint> pts;
  switch (type) {
    case gdi::EMR_POLYBEZIER: case gdi::EMR_POLYGON: case gdi::EMR_POLYLINE: case gdi::EMR_POLYBEZIER16:
    case gdi::EMR_POLYGON16: case gdi::EMR_POLYLINE16: case gdi::EMR_POLYBEZIERTO: case gdi::EMR_POLYLINETO:
    case gdi::EMR_POLYBEZIERTO16: case gdi::EMR_POLYLINETO16: {
      const gdi::EmrPoly rec = gdi::ReadPoly(r);
      const bool to = type == gdi::EMR_POLYBEZIERTO || type == gdi::EMR_POLYLINETO ||
                      type == gdi::EMR_POLYBEZIERTO16 || type == gdi::EMR_POLYLINETO16;
      if (rec.points.empty()) return;
      if (to) pts.push_back(Shifted(FCurrentPathPoint));
      for (const gdi::Point& p : rec.points) pts.push_back(Shifted(p));
      TgtShapeType shape = stPolyBezier;
      if (type == gdi::EMR_POLYGON || type == gdi::EMR_POLYGON16) shape = stPolygon;
      if (type == gdi::EMR_POLYLINE || type == gdi::EMR_POLYLINE16 || type == gdi::EMR_POLYLINETO ||
          type == gdi::EMR_POLYLINETO16)
        shape = stPolyLine;
      AddShape(shape, pts);
      if (to) {
        FCurrentPathPoint = rec.points.back();
        FUpdatePathX = FUpdatePathY = 0;
      }
      return;
    }
    case gdi::EMR_POLYPOLYLINE: case gdi::EMR_POLYPOLYLINE16: {
      const gdi::EmrPolyPoly rec = gdi::ReadPolyPoly(r);
      auto item = std::make_unique<TgtPolyShapeItem>();
      size_t at = 0;
      for (uint32_t count : rec.counts) {
        if (count > rec.points.size() - at) break;  // counts beyond the points
        std::vector<TgtPoint> line;
        for (uint32_t k = 0; k < count; ++k) line.push_back(Shifted(rec.points[at++]));
        auto shape = std::make_unique<TgtShapeItem>(true, stPolyLine);
        shape->SetPoints(line);
        shape->SetPen(FCurrentPen);
        shape->SetBrush(FCurrentBrush);
        item->FShapes.push_back(std::move(shape));
      }
      Append(std::move(item));
      return;
    }
    case gdi::EMR_POLYPOLYGON: case gdi::EMR_POLYPOLYGON16: {
      const gdi::EmrPolyPoly rec = gdi::ReadPolyPoly(r);
      uint64_t total = 0;
      for (uint32_t c : rec.counts) total += c;
      if (rec.counts.empty() || total != rec.points.size()) return;  // counts that do not match the points
      auto item = std::make_unique<TgtPolyPolygonItem>();
      item->SetNoPoly(static_cast<int32_t>(rec.counts.size()));
      item->SetNoPoints();
      item->FNoPoints[0] = static_cast<int32_t>(rec.points.size());
      for (size_t k = 0; k < rec.counts.size(); ++k) item->FNoPoints[k + 1] = static_cast<int32_t>(rec.counts[k]);
      item->SetPoints();
      for (size_t k = 0; k < rec.points.size(); ++k) item->FPoints[k] = Shifted(rec.points[k]);
      item->SetPen(FCurrentPen);
      item->SetBrush(FCurrentBrush);
      item->SetFillAlternate(FillAlternate());
      Append(std::move(item));
      return;
    }
    case gdi::EMR_POLYDRAW16: {
      const gdi::EmrPolyDraw rec = gdi::ReadPolyDraw(r);
      if (rec.points.empty() || rec.types.size() < rec.points.size()) return;
      auto item = std::make_unique<TgtPolyDrawItem>();
      item->FNoPoints = static_cast<int32_t>(rec.points.size());
      item->SetPoints();
      for (size_t k = 0; k < rec.points.size(); ++k) {
        item->FPoints[k] = Shifted(rec.points[k]);
        item->FOperations[k] = static_cast<uint8_t>(rec.types[k]);
      }
      item->FPen = FCurrentPen;
      item->FBrush = FCurrentBrush;
      Append(std::move(item));
      return;
    }
    case gdi::EMR_FILLRGN: {
      const gdi::EmrRegion rec = gdi::ReadRegion(r);
      auto item = std::make_unique<TgtShapeItem>(true, stRectangle);
      item->SetPoints({TgtPoint{rec.rclBounds.left + FStartX, rec.rclBounds.top + FStartY},
                       TgtPoint{rec.rclBounds.right + FStartX, rec.rclBounds.bottom + FStartY}});
      graphics::Pen pen;
      pen.SetStyle(graphics::psClear);
      item->SetPen(pen);
      item->SetBrush(RegionBrush(rec.ihBrush));
      Append(std::move(item));
      return;
    }
    default: break;
  }
  // Box figures and lines.
  const gdi::Rect box = type == gdi::EMR_LINETO ? gdi::Rect{} : r.RectL(8);
  const gdi::Point p0{box.left, box.top}, p1{box.right, box.bottom};
  if (type != gdi::EMR_LINETO && MappingTurns()) {
    const gdi::Point a = type == gdi::EMR_ROUNDRECT || type == gdi::EMR_ARC || type == gdi::EMR_CHORD ||
                                 type == gdi::EMR_PIE
                             ? r.PointL(24)
                             : gdi::Point{};
    const gdi::Point b = type == gdi::EMR_ARC || type == gdi::EMR_CHORD || type == gdi::EMR_PIE ? r.PointL(32)
                                                                                               : gdi::Point{};
    AddTurnedFigure(type, box, a, b);
    return;
  }
  switch (type) {
    case gdi::EMR_ELLIPSE: AddShape(stEllipse, {Shifted(p0), Shifted(p1)}); break;
    case gdi::EMR_RECTANGLE: AddShape(stRectangle, {Shifted(p0), Shifted(p1)}); break;
    case gdi::EMR_ROUNDRECT: {
      const gdi::Point corner = r.PointL(24);
      // The corner is a size: scaled like the box, never moved.
      const TgtPoint o = MapSize(0, 0), cx = MapSize(corner.x, 0), cy = MapSize(0, corner.y);
      AddShape(stRoundRect, {Shifted(p0), Shifted(p1),
                             TgtPoint{std::hypot(cx.X - o.X, cx.Y - o.Y), std::hypot(cy.X - o.X, cy.Y - o.Y)}});
      break;
    }
    case gdi::EMR_ARC: case gdi::EMR_CHORD: case gdi::EMR_PIE: {
      const TgtShapeType shape = type == gdi::EMR_ARC ? stArc : type == gdi::EMR_CHORD ? stChord : stPie;
      AddShape(shape, {Shifted(p0), Shifted(p1), Shifted(r.PointL(24)), Shifted(r.PointL(32))});
      break;
    }
    case gdi::EMR_LINETO: {
      const gdi::Point to = r.PointL(8);
      auto item = std::make_unique<TgtShapeItem>(true, stLine);
      item->SetPoints({Shifted(FCurrentPathPoint), Shifted(to)});
      item->SetPen(FCurrentPen);
      item->SetBrush(FCurrentBrush);
      if (FGDIOBJ) {
        item->FPenJoinStyle = FGDIOBJ->FPenJoinStyle;
        item->FPenCapStyle = FGDIOBJ->FPenCapStyle;
      }
      Append(std::move(item));
      FCurrentPathPoint = to;
      FUpdatePathX = FUpdatePathY = 0;
      break;
    }
    default: break;
  }
}

void TgtMetafileProcessor::PathOrClipRecord(const gdi::EmfRecord& r) {
  const uint32_t type = r.Type();
  if (type >= gdi::EMR_BEGINPATH && type <= gdi::EMR_ABORTPATH) {
    auto item = std::make_unique<TgtPathItem>();
    switch (type) {
      case gdi::EMR_BEGINPATH: item->FPathOperation = poBeginPath; FInPath = true; break;
      case gdi::EMR_ENDPATH: item->FPathOperation = poEndPath; FInPath = false; break;
      case gdi::EMR_CLOSEFIGURE: item->FPathOperation = poCloseFigure; break;
      case gdi::EMR_FILLPATH: item->FPathOperation = poFillPath; break;
      case gdi::EMR_STROKEANDFILLPATH: item->FPathOperation = poStrokeAndFillPath; break;
      case gdi::EMR_STROKEPATH: item->FPathOperation = poStrokePath; break;
      case gdi::EMR_SELECTCLIPPATH: item->FPathOperation = poSelectClipPath; item->FMode = r.U32(8); break;
      case gdi::EMR_ABORTPATH: item->FPathOperation = poAbortPath; FInPath = false; break;
      default: return;  // flatten and widen are not replayed
    }
    if (type == gdi::EMR_FILLPATH || type == gdi::EMR_STROKEANDFILLPATH) item->FFillAlternate = FillAlternate();
    if (type == gdi::EMR_FILLPATH || type == gdi::EMR_STROKEANDFILLPATH || type == gdi::EMR_STROKEPATH) {
      item->SetPen(FCurrentPen);
      item->SetBrush(FCurrentBrush);
    }
    Append(std::move(item));
    return;
  }
  switch (type) {
    case gdi::EMR_INTERSECTCLIPRECT: {
      FIsClipRect = true;
      FClipRect = MapRect(r.RectL(8));
      if (!ClipRectMakesItem()) break;
      auto clip = std::make_unique<TgtClipItem>();
      clip->SetRects(1);
      clip->FClipRects[0] = TRect{RoundInt(FClipRect.Left + FStartX), RoundInt(FClipRect.Top + FStartY),
                                  RoundInt(FClipRect.Right + FStartX), RoundInt(FClipRect.Bottom + FStartY)};
      clip->SetFromInsert(true);
      clip->SetMode(1);
      clip->SetPen(FCurrentPen);
      clip->SetBrush(FCurrentBrush);
      Append(std::move(clip));
      FClipRecatangle = true;
      break;
    }
    case gdi::EMR_EXTSELECTCLIPRGN: {
      const gdi::EmrRegion rec = gdi::ReadRegion(r);
      if (rec.cbRgnData == 0) {
        FClipRect = TgtRect{};
        auto clip = std::make_unique<TgtClipItem>();
        clip->SetRestore(true);
        Append(std::move(clip));
        break;
      }
      const size_t n = rec.region.rects.size();
      if (n == 0) break;
      auto shifted = [this](const gdi::Rect& q) {
        return TRect{RoundInt(q.left + FStartX), RoundInt(q.top + FStartY), RoundInt(q.right + FStartX),
                     RoundInt(q.bottom + FStartY)};
      };
      auto clip = std::make_unique<TgtClipItem>();
      if (n == 1) {
        FIsClipRect = true;
        clip->SetRects(1);
        clip->FClipRects[0] = shifted(rec.region.rcBound);
      } else {
        clip->SetRects(static_cast<int32_t>(n + 1));
        clip->FClipRects[0] = shifted(rec.region.rcBound);
        for (size_t k = 0; k < n; ++k) clip->FClipRects[k + 1] = shifted(rec.region.rects[k]);
      }
      clip->SetMode(rec.iMode);
      clip->SetPen(FCurrentPen);
      clip->SetBrush(FCurrentBrush);
      Append(std::move(clip));
      break;
    }
    case gdi::EMR_EOF: {
      auto eof = std::make_unique<TgtEOFItem>();
      eof->SetStatus(true);
      Append(std::move(eof));
      FIsClipRect = false;
      break;
    }
    default: break;
  }
}

void TgtMetafileProcessor::BlitFill(const gdi::EmfRecord& r) {
  const gdi::EmrBlt rec = gdi::ReadBlt(r);
  if (rec.src.Present()) return BitmapRecord(r.Type(), rec);
  if (r.Type() == gdi::EMR_ALPHABLEND) return;  // nothing to blend
  if (!FProcessShape) return;
  if (r.Type() == gdi::EMR_BITBLT) {
    if (!IsFillRop(rec.dwRop)) return;
    if (MappingTurns() && !FCurrentBrush.Bitmap()) {
      const double x0 = rec.xDest, y0 = rec.yDest, x1 = x0 + static_cast<double>(rec.cxDest), y1 = y0 + static_cast<double>(rec.cyDest);
      auto item = std::make_unique<TgtShapeItem>(true, stPolygon);
      item->SetPoints({ShiftedAt(x0, y0), ShiftedAt(x1, y0), ShiftedAt(x1, y1), ShiftedAt(x0, y1)});
      graphics::Pen pen = FCurrentPen;
      pen.SetStyle(graphics::psClear);
      item->SetPen(pen);
      item->SetBrush(FCurrentBrush);
      Append(std::move(item));
      return;
    }
    auto item = std::make_unique<TgtShapeItem>(true, stRectangle);
    const TgtPoint a = Shifted(gdi::Point{rec.xDest, rec.yDest});
    const TgtPoint b = Shifted(gdi::Point{static_cast<int32_t>(int64_t{rec.xDest} + rec.cxDest),
                                          static_cast<int32_t>(int64_t{rec.yDest} + rec.cyDest)});
    item->SetPoints({a, b});
    graphics::Pen pen = FCurrentPen;
    pen.SetStyle(graphics::psClear);
    item->SetPen(pen);
    graphics::Brush brush = FCurrentBrush;
    if (FBKMode == 1 && brush.Bitmap()) brush.SetColor(FTextColor);
    item->SetBrush(brush);
    Append(std::move(item));
    if (brush.Bitmap()) TilePattern(a, b, *brush.Bitmap());
    return;
  }
  TgtRect R;
  if (r.Type() == gdi::EMR_STRETCHBLT) {
    R = TgtRect{static_cast<double>(rec.rclBounds.left), static_cast<double>(rec.rclBounds.top),
                static_cast<double>(rec.rclBounds.right), static_cast<double>(rec.rclBounds.bottom)};
  } else {
    R = MapRect(rec.rclBounds);
  }
  const double s = ScreenDpi();
  const double rx = FEngine.FInputXRes > 0 ? s / FEngine.FInputXRes : 1.0;
  const double ry = FEngine.FInputYRes > 0 ? s / FEngine.FInputYRes : 1.0;
  const TgtPoint a{R.Left * rx + FStartX, R.Top * ry + FStartY}, b{R.Right * rx + FStartX, R.Bottom * ry + FStartY};
  if (R.Left != R.Right && R.Top != R.Bottom) {
    auto item = std::make_unique<TgtShapeItem>(true, stRectangle);
    graphics::Pen pen = FCurrentPen;
    graphics::Brush brush = FCurrentBrush;
    if (FBKMode == 2) {
      pen.SetColor(FBKColor);
    } else {
      brush.SetColor(FCurrentBrush.GetColor());
      pen.SetStyle(graphics::psClear);
    }
    if (FROP2 == 13) pen.SetColor(brush.GetColor());
    item->SetPoints({a, b});
    item->SetPen(pen);
    item->SetBrush(brush);
    Append(std::move(item));
  } else {
    auto item = std::make_unique<TgtShapeItem>(true, stLine);
    graphics::Pen pen = FCurrentPen;
    pen.SetColor(FCurrentBrush.GetColor());
    item->SetPoints({a, b});
    item->SetPen(pen);
    item->SetBrush(FCurrentBrush);
    Append(std::move(item));
  }
}

// --- text ------------------------------------------------------------------------------------

std::u16string TgtMetafileProcessor::GlyphIndicesToText(const std::u16string& glyphs) {
  if (!FUnicodeFontIsDefined) {
    gdi::HDC dc = gdi::GetDC();
    if (dc) {
      gdi::HFONT font = gdi::CreateFontIndirect(gdi::LogFontFromFont(FCurrentFont));
      gdi::HFONT old = font ? gdi::SelectObject(dc, font) : nullptr;
      if (font) FUnicodeFont = gdi::BuildGlyphTable(dc);
      if (old) gdi::SelectObject(dc, old);
      if (font) gdi::DeleteObject(font);
      gdi::ReleaseDC(dc);
    }
    FUnicodeFontIsDefined = true;
  }
  std::u16string text;
  for (char16_t g : glyphs) {
    const auto it = FUnicodeFont.find(g);
    text.push_back(it == FUnicodeFont.end() ? u'\0' : it->second);
  }
  return text;
}

void TgtMetafileProcessor::TextRecord(const gdi::EmfRecord& r) {
  const bool wideRecord = r.Type() == gdi::EMR_EXTTEXTOUTW;
  const gdi::EmrExtTextOut rec = gdi::ReadExtTextOut(r);
  const uint32_t n = rec.nChars;

  // 1. The opaque background rectangle: painted in the background colour
  // whatever brush is selected, also without text (a record without
  // characters is how pictures paint plain backgrounds).
  const bool noRect = rec.rcl == gdi::Rect{0, 0, -1, -1};
  if ((rec.fOptions & gdi::ETO_OPAQUE) && !noRect && FProcessShape) {
    TgtPoint p0 = MapPoint(rec.rcl.left, rec.rcl.top), p1 = MapPoint(rec.rcl.right, rec.rcl.bottom);
    p0 = TgtPoint{p0.X + FStartX, p0.Y + FStartY};
    p1 = TgtPoint{p1.X + FStartX, p1.Y + FStartY};
    graphics::Pen pen = FCurrentPen;
    graphics::Brush brush = FCurrentBrush;
    std::unique_ptr<TgtShapeItem> item;
    if (MappingTurns() && rec.rcl.left != rec.rcl.right && rec.rcl.top != rec.rcl.bottom) {
      const gdi::Rect& q = rec.rcl;
      item = std::make_unique<TgtShapeItem>(true, stPolygon);
      p0 = ShiftedAt(q.left, q.top);
      p1 = ShiftedAt(q.right, q.bottom);
      item->SetPoints({p0, ShiftedAt(q.right, q.top), p1, ShiftedAt(q.left, q.bottom)});
      brush = graphics::Brush();
      brush.SetColor(FBKColor);
      pen.SetStyle(graphics::psClear);
      item->SetPen(pen);
      item->SetBrush(brush);
      Append(std::move(item));
    } else if (p0.X != p1.X && p0.Y != p1.Y) {
      item = std::make_unique<TgtShapeItem>(true, stRectangle);
      brush = graphics::Brush();
      brush.SetColor(FBKColor);
      pen.SetStyle(graphics::psClear);
    } else {
      item = std::make_unique<TgtShapeItem>(true, stLine);
      pen.SetColor(FCurrentBrush.GetColor());
    }
    if (item) {
      item->SetPoints({p0, p1});
      item->SetPen(pen);
      item->SetBrush(brush);
      Append(std::move(item));
    }
  }

  // 2-3. The string. Code units without a character (zeros, and below the
  // control codes of single-byte text, which have no glyph) are left out;
  // the advance the record gives them stays with the character before, so
  // that every character keeps its place.
  if (n == 0 && !EmptyTextMakesItem()) return;
  bool wide = false;
  const std::u16string units = TextUnits(rec, wideRecord, wide);
  auto kept = [wide](char16_t c) {
    if (c == 0) return false;
    if (wide) return true;
    const int low = c & 0xFF;
    return !(low == 127 || low == 129 || low == 141 || low == 143 || low == 144 || low == 157);
  };
  std::u16string text;
  for (char16_t c : units)
    if (kept(c)) text.push_back(c);

  // 4-5.
  auto item = std::make_unique<TgtTextItem>();
  item->SetIsFromMetafile(true);
  item->SetAlignment(FTextAlignment.Has(TA_RIGHT) ? haRight : FTextAlignment.Has(TA_CENTER) ? haCenter : haLeft);
  item->SetIsWideString(wide);

  // 9. The font first: advances missing from the record come from it.
  const graphics::Font font = TextItemFont(wide);
  item->SetFont(font);
  item->SetRotationAngle(RoundInt(PageAngle(FCurrentFont.FRotateFont / 10.0)));
  const double theta = item->RotationAngle() * kPi / 180.0;

  // 6. Spacing: the record's advances, or the font's where it gives none.
  // One entry per character drawn; what leads the first one moves the text.
  const double factor =
      std::hypot(FXForm.eM11, FXForm.eM12) * ((FMapMode == 7 || FMapMode == 8) ? std::fabs(FMapMXmul) : 1.0);
  const size_t stride = (rec.fOptions & gdi::ETO_PDY) ? 2 : 1;
  const bool haveDx = rec.offDx != 0 && rec.dx.size() >= size_t{n} * stride;
  double lead = 0, advance = 0;
  item->FCharSpaceArray.assign(text.size(), 0);
  if (haveDx) {
    size_t at = 0;
    for (size_t k = 0; k < units.size() && k < n; ++k) {
      const double dx = rec.dx[k * stride] * factor;
      if (kept(units[k])) ++at;
      if (at == 0) lead += dx;
      else item->FCharSpaceArray[at - 1] += dx;
      advance += dx;
    }
  } else {
    int previousEdge = 0;
    for (size_t k = 0; k < text.size(); ++k) {
      const int edge = GetTextExtent(std::u16string_view(text).substr(0, k + 1), font).cx;
      item->FCharSpaceArray[k] = edge - previousEdge;
      previousEdge = edge;
    }
    advance = previousEdge;
  }

  // 7. Position. Text at the current position starts where the text before
  // it ended, along that text's direction.
  const bool chained = FTextAlignment.Has(TA_UPDATECP) && FCombineCharsToSentence;
  double X, Y;
  if (chained) {
    const TgtPoint p = MapPoint(FCurrentPathPoint.x, FCurrentPathPoint.y);
    X = p.X + FUpdatePathX;
    Y = p.Y + FUpdatePathY;
  } else {
    const TgtPoint p = MapPoint(rec.ptlReference.x, rec.ptlReference.y);
    X = p.X;
    Y = p.Y;
  }
  X += FStartX;
  Y += FStartY;

  // 8. Clip.
  if (rec.fOptions & gdi::ETO_CLIPPED) {
    TgtRect clip = MapRect(rec.rcl);
    clip.Left += FStartX;
    clip.Right += FStartX;
    clip.Top += FStartY;
    clip.Bottom += FStartY;
    item->SetIsClipRect(true);
    item->SetClipRect(clip);
  }

  // 11. Chained text moves the current position by its advance: to its end
  // when left-aligned, to its start when right-aligned; centred text leaves
  // it where it is.
  const double width = text.empty() ? 0 : GetTextExtent(text, font).cx;
  if (chained && !FTextAlignment.Has(TA_CENTER)) {
    const double step = FTextAlignment.Has(TA_RIGHT) ? -advance : advance;
    FUpdatePathX += step * std::cos(theta);
    FUpdatePathY -= step * std::sin(theta);
  }
  if (KeepsTextWidth()) item->SetWidthOfTheText(width);

  // 12.
  if (FTextAlignment.Has(TA_RTLREADING)) item->SetBiDiMode(bdRightToLeft);

  // 13. Alignment offset. The item's point is where the page draws the
  // text from: one font size above its baseline, along the text's up
  // direction. From the reference point the baseline lies the font's ascent
  // below for top alignment and its descent above for bottom alignment.
  const double ry = FEngine.FInputYRes > 0 ? ScreenDpi() / FEngine.FInputYRes : 1.0;
  const double L = font.Size() * font.PixelsPerInch() / 72.0 * ry;
  gdi::TextMetricW tm;
  gdi::FontMetrics(font, tm);
  const double ascent = tm.tmAscent * ry, descent = tm.tmDescent * ry;
  const double V = FTextAlignment.Has(TA_BASELINE) ? L : FTextAlignment.Has(TA_BOTTOM) ? L + descent : L - ascent;
  const double h = lead + (FTextAlignment.Has(TA_CENTER) ? -advance / 2 : FTextAlignment.Has(TA_RIGHT) ? -advance : 0);
  const double c = std::cos(theta), sn = std::sin(theta);
  X += h * c - V * sn;
  Y -= h * sn + V * c;
  item->SetX(X);
  item->SetY(Y);

  // In opaque mode the text's cells are painted in the background colour
  // first, white included: from the cell top (the ascent above the
  // baseline), as long as the advance and as high as the font's cells.
  const bool opaqueCells = FBKMode != 1 && !text.empty() && FProcessShape && advance != 0;
  if (opaqueCells) {
    const double tx = X + (L - ascent) * sn, ty = Y + (L - ascent) * c;  // the cell's top-left corner
    const double H = ascent + descent;
    const TgtPoint a{tx, ty}, b{tx + advance * c, ty - advance * sn};
    const TgtPoint d{tx + H * sn, ty + H * c}, e{b.X + H * sn, b.Y + H * c};
    auto cells = std::make_unique<TgtShapeItem>(true, stPolygon);
    cells->SetPoints({a, b, e, d});
    graphics::Pen pen = FCurrentPen;
    pen.SetStyle(graphics::psClear);
    graphics::Brush brush;
    brush.SetColor(FBKColor);
    cells->SetPen(pen);
    cells->SetBrush(brush);
    Append(std::move(cells));
  }

  // 14. Colours.
  graphics::Font colored = item->Font();
  colored.SetColor(FTextColor);
  item->SetFont(colored);
  graphics::Brush brush;
  brush.SetColor(FBKColor);
  if (FBKMode == 1 || opaqueCells) brush.SetStyle(graphics::bsClear);
  item->SetBrush(brush);

  // 16.
  item->Lines().Add(text);
  Append(std::move(item));
  TextAppended();
}

std::u16string TgtMetafileProcessor::CodeUnitsOf(const gdi::EmrExtTextOut& rec, bool wideRecord) {
  if (rec.nChars == 0) return {};
  if (wideRecord) return rec.textW;
  std::u16string units;
  for (char c : rec.textA) units.push_back(c == 0 ? u'\0' : FromCp1252(static_cast<uint8_t>(c)));
  return units;
}

std::u16string TgtMetafileProcessor::TextUnits(const gdi::EmrExtTextOut& rec, bool wideRecord, bool& wide) {
  std::u16string units;
  if (wideRecord && rec.nChars != 0) {
    const bool glyphs = rec.fOptions & gdi::ETO_GLYPH_INDEX;
    units = glyphs ? GlyphIndicesToText(rec.textW) : rec.textW;
    if (!glyphs)
      for (char16_t& c : units) c = MapQuoteChar(c);
  } else {
    units = CodeUnitsOf(rec, wideRecord);
  }
  wide = false;
  if (FSymbolCharsetFontIdx == 1)
    for (char16_t c : units) wide = wide || c > 255;
  return units;
}

graphics::Font TgtMetafileProcessor::TextItemFont(bool /*wide*/) {
  graphics::Font font = FCurrentFont;
  if (FCurrentFont.FSize != 0) font.SetSize(RoundInt(FCurrentFont.FSize));
  return font;
}

// Width 0 is one pixel of whatever device shows the page; any other width
// is in logical units and scales with the picture.
double TgtMetafileProcessor::CreatedPenWidth(double width, bool cosmetic) const {
  return cosmetic || width == 0 ? 0 : std::fabs(ScalePenWidth(width));
}

graphics::Brush TgtMetafileProcessor::RegionBrush(uint32_t i) const {
  return i != 0 && i <= FGDIOBJList.size() && FGDIOBJList[i - 1]->FGDIOBJType == goBrush ? FGDIOBJList[i - 1]->FBrush
                                                                                          : FCurrentBrush;
}

}  // namespace docengine
