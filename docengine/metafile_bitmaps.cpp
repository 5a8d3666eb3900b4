// The metafile records that carry bitmaps: placed images, the XOR/AND pairs
// of transparent pictures, pictures sent in bands of scan lines, and fills
// with a pattern brush. Each bitmap becomes an image item whose slot in the
// engine's resources holds it, with the record's raster operation as the
// bitmap's copy mode for the output engine. What the output engine cannot
// draw (raster operations other than a copy and the transparent pair) is
// turned, at the end of the replay, into what it shows on a white page.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "docengine/bitmap_ops.h"
#include "docengine/metafile_processor.h"
#include "docengine/settings.h"
#include "docengine/utils.h"
#include "platform/gdi/coded_dib.h"
#include "platform/gdi/emf_records.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/streams.h"

namespace docengine {

namespace {

constexpr uint32_t kXor = graphics::cmSrcInvert;
constexpr uint32_t kAnd = graphics::cmSrcAnd;
// A picture sent in bands never grows beyond what one decoded picture may be.
constexpr int64_t kMaxBandedPixels = int64_t{1} << 28;
// Run-length data rarely describes more than a few hundred pixels a byte.
constexpr int64_t kMaxRlePixelsPerByte = 2048;

// Where an image item lies, as a rectangle.
TgtRect PlaceOf(const TgtImageItem& item) {
  return TgtRect{item.FX, item.FY, item.FX + item.FWidth, item.FY + item.FHeight};
}

// A mask and its picture lie at one place; records of different kinds may
// round the same place a pixel apart.
bool SamePlace(const TgtImageItem& item, const TgtRect& place) {
  const TgtRect r = PlaceOf(item);
  return std::fabs(r.Left - place.Left) <= 1 && std::fabs(r.Top - place.Top) <= 1 &&
         std::fabs(r.Right - place.Right) <= 1 && std::fabs(r.Bottom - place.Bottom) <= 1;
}

// Operations the output engine draws as they are: a copy, and the two
// halves of a transparent picture.
bool PlainOrMaskOperation(uint32_t rop) { return rop == graphics::cmSrcCopy || rop == kXor || rop == kAnd; }

[[noreturn]] void InvalidBitmap() { throw graphics::InvalidGraphic(std::string_view("Bitmap image is not valid")); }

uint32_t Le32(std::string_view s, size_t at) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data()) + at;
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(std::string_view s, size_t at) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data()) + at;
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
void Put32(std::string& out, uint32_t v) {
  const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
  out.append(b, 4);
}
void Put16(std::string& out, uint16_t v) {
  const char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
  out.append(b, 2);
}

int32_t RoundInt(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int32_t>(std::lround(std::clamp(v, -2e9, 2e9)));
}

// Turns a bitmap over, top to bottom.
void FlipRows(graphics::Bitmap& bitmap) {
  const size_t bytes = static_cast<size_t>(bitmap.BytesPerLine());
  std::vector<char> row(bytes);
  for (int top = 0, bottom = bitmap.Height() - 1; top < bottom; ++top, --bottom) {
    std::memcpy(row.data(), bitmap.ScanLine(top), bytes);
    std::memcpy(bitmap.ScanLine(top), bitmap.ScanLine(bottom), bytes);
    std::memcpy(bitmap.ScanLine(bottom), row.data(), bytes);
  }
}

bool TopDownDib(std::string_view bmi) {
  return bmi.size() >= 12 && Le32(bmi, 0) != 12 && static_cast<int32_t>(Le32(bmi, 8)) < 0;
}

std::unique_ptr<graphics::Bitmap> DecodeBitmap(rtl::MemoryStream& bmp) {
  bmp.SetPosition(0);
  auto bitmap = std::make_unique<graphics::Bitmap>();
  bitmap->LoadFromStream(bmp);
  if (bitmap->Empty()) InvalidBitmap();
  return bitmap;
}

// The pattern repeated fx times across and fy times down, as 32-bit pixels.
graphics::Bitmap RepeatPattern(const graphics::Bitmap& pattern, int fx, int fy) {
  graphics::Bitmap one(pattern);
  if (one.PixelFormat() != graphics::pf32bit) one.SetPixelFormat(graphics::pf32bit);
  const int w = one.Width(), h = one.Height();
  graphics::Bitmap tile(w * fx, h * fy, graphics::pf32bit);
  for (int y = 0; y < tile.Height(); ++y) {
    const uint8_t* from = one.ScanLine(y % h);
    uint8_t* to = tile.ScanLine(y);
    for (int i = 0; i < fx; ++i) std::memcpy(to + size_t{4} * w * i, from, size_t{4} * w);
  }
  return tile;
}

}  // namespace

std::unique_ptr<rtl::MemoryStream> BuildBitmapStream(std::string_view bmi, std::string_view bits, uint32_t scanLines) {
  if (bmi.size() < 12 || bits.empty()) InvalidBitmap();
  if (gdi::IsCodedDib(bmi)) {
    // Bits that are a JPEG or PNG file: the decoded picture as a BMP file,
    // so that everything after (hashing, raster operations) stays one road.
    auto bmp = std::make_unique<rtl::MemoryStream>();
    gdi::DecodeCodedDib(bmi, bits, graphics::kMaxPixelCount)->SaveToStream(*bmp);
    return bmp;
  }
  const uint32_t headerSize = Le32(bmi, 0);
  const bool core = headerSize == 12;
  if (!core && (headerSize < 40 || headerSize > bmi.size())) InvalidBitmap();
  int32_t width, height, xPpm = 0, yPpm = 0;
  uint16_t bitCount;
  uint32_t compression = 0, sizeImage = 0, clrUsed = 0, clrImportant = 0;
  if (core) {
    width = Le16(bmi, 4);
    height = Le16(bmi, 6);
    bitCount = Le16(bmi, 10);
  } else {
    width = static_cast<int32_t>(Le32(bmi, 4));
    height = static_cast<int32_t>(Le32(bmi, 8));
    bitCount = Le16(bmi, 14);
    compression = Le32(bmi, 16);
    sizeImage = Le32(bmi, 20);
    xPpm = static_cast<int32_t>(Le32(bmi, 24));
    yPpm = static_cast<int32_t>(Le32(bmi, 28));
    clrUsed = Le32(bmi, 32);
    clrImportant = Le32(bmi, 36);
  }
  if (scanLines != 0 && scanLines <= INT32_MAX && height != 0)
    height = height < 0 ? -static_cast<int32_t>(scanLines) : static_cast<int32_t>(scanLines);
  // Run-length data can claim any size; a picture far beyond what its
  // data could describe is refused before anything is allocated for it.
  if (!core && (compression == 1 || compression == 2)) {
    const int64_t pixels = std::abs(static_cast<int64_t>(width)) * std::abs(static_cast<int64_t>(height));
    if (pixels > std::max<int64_t>(int64_t{1} << 20, static_cast<int64_t>(bits.size()) * kMaxRlePixelsPerByte))
      InvalidBitmap();
  }

  // The colour table: bit-field masks (inside V4/V5 headers they sit at the
  // same place), or the palette the counts imply, read from inside the
  // bitmap info only; missing entries are black.
  std::string table;
  auto copyBytes = [&](size_t at, size_t count) {
    for (size_t i = 0; i < count; ++i) table.push_back(at + i < bmi.size() ? bmi[at + i] : '\0');
  };
  if (!core && (compression == 3 || compression == 6)) {
    copyBytes(40, compression == 3 ? 12 : 16);
  } else if (compression != 0 || bitCount <= 8 || clrUsed != 0) {
    const size_t entrySize = core ? 3 : 4;
    const size_t available = (bmi.size() - headerSize) / entrySize;
    uint64_t count = clrUsed != 0 ? clrUsed : bitCount <= 8 ? uint64_t{1} << bitCount : 0;
    // More than 256 entries mean nothing to an indexed picture, and a
    // deeper picture's table is a display hint: only what is there counts.
    count = bitCount <= 8 ? std::min<uint64_t>(count, 256) : std::min<uint64_t>(count, available);
    if (clrUsed != 0 && count != clrUsed) clrUsed = static_cast<uint32_t>(count);
    for (size_t i = 0; i < count; ++i) {
      const size_t at = headerSize + i * entrySize;
      if (bitCount == 1 && i == 1 && at + 3 > bmi.size()) {
        table.append("\xFF\xFF\xFF", 3);  // a monochrome bitmap without its table: black and white
      } else {
        copyBytes(at, 3);
      }
      table.push_back('\0');
    }
  }

  const uint32_t offBits = static_cast<uint32_t>(14 + 40 + table.size());
  std::string out;
  out.reserve(offBits + bits.size());
  out += "BM";
  Put32(out, static_cast<uint32_t>(offBits + bits.size()));
  Put32(out, 0);
  Put32(out, offBits);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(width));
  Put32(out, static_cast<uint32_t>(height));
  Put16(out, 1);
  Put16(out, bitCount);
  Put32(out, compression);
  Put32(out, sizeImage);
  Put32(out, static_cast<uint32_t>(xPpm));
  Put32(out, static_cast<uint32_t>(yPpm));
  Put32(out, clrUsed);
  Put32(out, clrImportant);
  out += table;
  out.append(bits.data(), bits.size());
  return std::make_unique<rtl::MemoryStream>(std::move(out));
}

// --- slots and items -------------------------------------------------------------------------

int TgtMetafileProcessor::ReserveSlot() {
  FEngine.FHashValueList.push_back(std::make_unique<TgtHashValue>());
  FEngine.FImageResourceList.emplace_back();
  const size_t n = FEngine.FImageResourceList.size() - 1;
  // The hash entry goes to the slot's index.
  auto& hashes = FEngine.FImageResourceHashList;
  if (hashes.size() < n) hashes.resize(n, nullptr);
  hashes.insert(hashes.begin() + static_cast<std::ptrdiff_t>(n), FEngine.FHashValueList.back().get());
  return static_cast<int>(n);
}

TgtImageItem& TgtMetafileProcessor::NewImageItem() {
  auto item = std::make_unique<TgtImageItem>();
  item->SetSettings(FEngine.ImageSettings());
  if (!item->Settings().AutoSize()) item->Settings().SetStretch(true);
  item->FIndexNo = ReserveSlot();
  item->FIsFromMetafile = true;
  FImageItem = std::move(item);
  return *FImageItem;
}

void TgtMetafileProcessor::ReleaseReservedSlot() {
  auto& slots = FEngine.FImageResourceList;
  auto& hashes = FEngine.FImageResourceHashList;
  if (slots.empty()) return;
  const size_t n = slots.size() - 1;
  slots.pop_back();
  if (n < hashes.size()) {
    TgtHashValue* hash = hashes[n];
    hashes.erase(hashes.begin() + static_cast<std::ptrdiff_t>(n));
    auto& owned = FEngine.FHashValueList;
    if (!owned.empty() && owned.back().get() == hash) owned.pop_back();
  }
}

// The current image is dropped together with the slot it reserved.
void TgtMetafileProcessor::FreeImageItem() {
  if (FImageItem && FImageItem->FIndexNo == static_cast<int32_t>(FEngine.FImageResourceList.size()) - 1 &&
      !FEngine.FImageResourceList.back().Picture)
    ReleaseReservedSlot();
  FImageItem.reset();
}

graphics::Bitmap* TgtMetafileProcessor::SlotBitmap(int slot) const {
  if (slot < 0 || static_cast<size_t>(slot) >= FEngine.FImageResourceList.size()) return nullptr;
  return dynamic_cast<graphics::Bitmap*>(FEngine.FImageResourceList[static_cast<size_t>(slot)].Picture.get());
}

void TgtMetafileProcessor::SetSlotBitmap(int slot, std::unique_ptr<graphics::Bitmap> bitmap) {
  if (slot < 0 || static_cast<size_t>(slot) >= FEngine.FImageResourceList.size()) return;
  FEngine.FImageResourceList[static_cast<size_t>(slot)].Picture = std::move(bitmap);
}

// Record bounds are inclusive: one is added to the right and bottom so that
// sizes taken from them are whole.
TgtRect TgtMetafileProcessor::BoundsRect(const gdi::EmrBlt& rec) const {
  return TgtRect{static_cast<double>(rec.rclBounds.left), static_cast<double>(rec.rclBounds.top),
                 static_cast<double>(rec.rclBounds.right) + 1, static_cast<double>(rec.rclBounds.bottom) + 1};
}

bool TgtMetafileProcessor::ClipRectSet() const {
  return FClipRect.Left != 0 || FClipRect.Top != 0 || FClipRect.Right - FClipRect.Left != 0 ||
         FClipRect.Bottom - FClipRect.Top != 0;
}

void TgtMetafileProcessor::AdjustToClip(const TgtPoint& q, const TgtRect& b) {
  TgtImageItem& item = *FImageItem;
  if (FClipRect.Left != q.X || FClipRect.Top != q.Y) item.Settings().SetCenter(true);
  if (b.Left == FClipRect.Left && b.Top == FClipRect.Top) {
    item.FX = FClipRect.Left;
    item.FY = FClipRect.Top;
  }
}

int TgtMetafileProcessor::FindImageAtRect(double left, double top, double right, double bottom) const {
  const TgtItemList* list = FEngine.FCurrentDocumentItemList;
  if (!list || list->empty()) return -1;
  const auto* last = dynamic_cast<const TgtImageItem*>(list->back());
  if (!last || dynamic_cast<const TgtImageStream*>(last)) return -1;
  if (last->FX == left && last->FY == top && last->FWidth == std::round(right - left) &&
      last->FHeight == std::round(bottom - top))
    return last->FIndexNo;
  return -1;
}

// The XOR that closes the transparent-bitmap idiom, at the recorded
// source's place. Only a recorded source counts: the initial (0, 0) would
// otherwise swallow the first picture placed there.
bool TgtMetafileProcessor::IsClosingXor(uint32_t rop) const {
  return rop == kXor && FMaskableSourceKnown && RoundInt(FImageItem->FX) == FCurrentMaskableSourceStartPoint.x &&
         RoundInt(FImageItem->FY) == FCurrentMaskableSourceStartPoint.y;
}

void TgtMetafileProcessor::NoteXorSource(const graphics::Bitmap& bitmap, bool withPosition) {
  FSourceforMaskEncountered = true;
  FImageSettings = std::make_unique<TgtImageSettings>();
  FImageSettings->Assign(FImageItem->Settings());
  FHightWidth = gdi::Point{bitmap.Width(), bitmap.Height()};
  FXorSourcePlace = PlaceOf(*FImageItem);
  if (withPosition) {
    FCurrentMaskableSourceStartPoint = gdi::Point{RoundInt(FImageItem->FX), RoundInt(FImageItem->FY)};
    FMaskableSourceKnown = true;
  }
}

// --- records ---------------------------------------------------------------------------------

void TgtMetafileProcessor::BitmapRecord(uint32_t type, const gdi::EmrBlt& rec) {
  if (type == gdi::EMR_ALPHABLEND) {
    if (FProcessImage) PlaceAlphaBlend(rec);
    return;
  }
  if (!PlacesBitmap(type, rec.dwRop)) return;
  if (PlaceTurnedBitmap(type, rec)) {
    FImageItem.reset();
    return;
  }
  switch (type) {
    case gdi::EMR_BITBLT: PlaceBitBlt(rec); break;
    case gdi::EMR_STRETCHBLT: if (FProcessImage) PlaceStretchBlt(rec); break;
    case gdi::EMR_MASKBLT: if (FProcessImage) PlaceMaskBlt(rec); break;
    case gdi::EMR_STRETCHDIBITS: if (FProcessImage) PlaceStretchDIBits(rec); break;
    case gdi::EMR_SETDIBITSTODEVICE: if (FProcessImage) PlaceDIBitsBand(rec); break;
    default: break;
  }
  FImageItem.reset();  // an image not appended by now is not part of the page
}

bool TgtMetafileProcessor::PlaceTurnedBitmap(uint32_t type, const gdi::EmrBlt& rec) {
  if (type == gdi::EMR_SETDIBITSTODEVICE || !MappingTurns()) return false;
  if (type != gdi::EMR_BITBLT && !FProcessImage) return true;
  // The destination's corners: its top edge gives the angle and the width.
  const double x0 = rec.xDest, y0 = rec.yDest;
  TgtPoint q = ShiftedAt(x0, y0);
  const TgtPoint pu = ShiftedAt(x0 + static_cast<double>(rec.cxDest), y0), pv = ShiftedAt(x0, y0 + static_cast<double>(rec.cyDest));
  const double ux = pu.X - q.X, uy = pu.Y - q.Y;
  double vx = pv.X - q.X, vy = pv.Y - q.Y;
  const double w = std::hypot(ux, uy);
  double cross = ux * vy - uy * vx;
  if (!std::isfinite(w) || !std::isfinite(cross) || w <= 0 || cross == 0) return true;  // nothing to see
  // A mirroring mapping: the picture is flipped top to bottom and drawn from
  // its other edge, which leaves a turn.
  const bool mirrored = cross < 0;
  if (mirrored) {
    q = pv;
    vx = -vx;
    vy = -vy;
    cross = -cross;
  }
  // A shear keeps the area: the height across the top edge.
  const double h = cross / w;
  double degrees = std::atan2(-uy, ux) * 180.0 / std::numbers::pi;
  if (degrees < 0) degrees += 360;
  const int inclination = RoundInt(degrees) % 360;

  TgtImageItem& item = NewImageItem();
  item.FX = q.X;
  item.FY = q.Y;
  item.FWidth = w;
  item.FHeight = h;
  item.FDisplayRect = TgtRect{q.X, q.Y, q.X + w, q.Y + h};
  item.Settings().SetStretch(true);
  item.Settings().SetCenter(false);
  item.Settings().SetInclination(inclination);
  // A turn by a fraction of a degree or a shear keeps its exact corners.
  const bool sheared = std::fabs(ux * vx + uy * vy) > 1e-6 * w * std::hypot(vx, vy);
  if (sheared || std::fabs(degrees - std::round(degrees)) > 1e-4)
    item.FPlacement = TgtImageItem::TgtPlacement{q.X, q.Y, ux, uy, vx, vy};

  auto bmp = BuildBitmapStream(rec.src.bmi, rec.src.bits);
  int pictureHeight = 0;
  if (mirrored) {
    std::unique_ptr<graphics::Bitmap> bitmap = DecodeBitmap(*bmp);
    FlipRows(*bitmap);
    pictureHeight = bitmap->Height();
    bmp = std::make_unique<rtl::MemoryStream>();
    bitmap->SaveToStream(*bmp);
  }
  std::unique_ptr<graphics::Bitmap> mask;
  if (type == gdi::EMR_MASKBLT && rec.mask.Present() && (rec.dwRop >> 24 & 0xFF) != (rec.dwRop >> 16 & 0xFF)) {
    const auto maskBmp = BuildBitmapStream(rec.mask.bmi, rec.mask.bits);
    mask = DecodeBitmap(*maskBmp);
  }
  if (StorePlacedBitmap(type, rec.dwRop, *bmp)) return true;
  FBltMask = mask.get();
  FBltMaskOrigin = gdi::Point{rec.xMask, rec.yMask};
  if (mask && mirrored) {
    // The mask is turned over with the picture: the rows it lays on the
    // picture are counted from the mask's other edge.
    FlipRows(*mask);
    FBltMaskOrigin.y = mask->Height() - rec.yMask - pictureHeight;
  }
  try {
    StoreImageResource(rec.dwRop, item.FIndexNo, *bmp);
  } catch (...) {
    FBltMask = nullptr;
    throw;
  }
  FBltMask = nullptr;
  return true;
}

void TgtMetafileProcessor::PlaceBitBlt(const gdi::EmrBlt& rec) {
  const TgtRect bounds = BoundsRect(rec);
  const TgtRect B = MapRect(bounds);
  TgtImageItem& item = NewImageItem();
  const TgtPoint q = MapPoint(rec.xDest, rec.yDest), u = MapPoint(rec.cxDest, rec.cyDest);
  item.FX = q.X;
  item.FY = q.Y;
  item.FWidth = B.Right - B.Left;
  item.FHeight = B.Bottom - B.Top;
  item.FDisplayRect = TgtRect{q.X, q.Y, q.X + item.FWidth, q.Y + item.FHeight};
  if (FIsClipRect) {
    FClipRect = bounds;
    item.FWidth = FClipRect.Right - FClipRect.Left;
    item.FHeight = FClipRect.Bottom - FClipRect.Top;
  }
  if (ClipRectSet()) {
    AdjustToClip(q, B);
    FClipRect = TgtRect{};
  } else if (u.X != item.FWidth || u.Y != item.FHeight) {
    item.Settings().SetStretch(true);
  }
  item.FX += FStartX;
  item.FY += FStartY;

  const auto bmp = BuildBitmapStream(rec.src.bmi, rec.src.bits);
  if (StorePlacedBitmap(gdi::EMR_BITBLT, rec.dwRop, *bmp)) return;
  std::unique_ptr<graphics::Bitmap> bitmap = DecodeBitmap(*bmp);
  uint32_t rop = rec.dwRop;
  // A picture ORed in over an AND mask (the masked-icon form) is that
  // mask's source, as an XOR picture would be.
  const bool orSource = rop == graphics::cmSrcPaint && FBackedupMaskImageItemwithoutSource &&
                        SamePlace(item, PlaceOf(*FBackedupMaskImageItemwithoutSource));
  if (orSource) rop = kXor;
  if (rop == kXor) NoteXorSource(*bitmap, false);
  if (!PlainOrMaskOperation(rop)) {
    RasterResult shown = ApplyOnWhite(*bitmap, rop, FCurrentBrush.GetColor());
    bitmap = std::move(shown.picture);
    if (shown.anyUnchanged) FUnchangedPixels[item.FIndexNo] = std::move(shown.unchanged);
  }
  bitmap->SetCopyMode(rop);
  SetSlotBitmap(item.FIndexNo, std::move(bitmap));
  PairMask(rop);
}

void TgtMetafileProcessor::PlaceStretchBlt(const gdi::EmrBlt& rec) {
  TgtImageItem& item = NewImageItem();
  const TgtRect bounds = BoundsRect(rec);
  const TgtRect B = MapRect(bounds);
  FClipRect = StretchBltClip(rec, bounds);
  const TgtPoint q = MapPoint(rec.xDest, rec.yDest), u = MapSize(rec.cxDest, rec.cyDest);
  item.FX = q.X;
  item.FY = q.Y;
  item.FWidth = u.X;
  item.FHeight = u.Y;
  item.FDisplayRect = TgtRect{q.X, q.Y, q.X + std::fabs(u.X), q.Y + std::fabs(u.Y)};
  if (FIsClipRect) FClipRect = bounds;
  if (ClipRectSet()) {
    AdjustToClip(q, B);
    item.FWidth = FClipRect.Right - FClipRect.Left;
    item.FHeight = FClipRect.Bottom - FClipRect.Top;
    if (int64_t{rec.cxSrc} * rec.cxDest < 0) item.FWidth = -item.FWidth;
    if (int64_t{rec.cySrc} * rec.cyDest < 0) item.FHeight = -item.FHeight;
  } else {
    item.Settings().SetStretch(true);
  }
  item.FX += FStartX;
  item.FY += FStartY;

  const auto bmp = BuildBitmapStream(rec.src.bmi, rec.src.bits);
  if (StorePlacedBitmap(gdi::EMR_STRETCHBLT, rec.dwRop, *bmp)) return;
  const int k = FindImageAtRect(item.FX, item.FY, item.FX + item.FWidth, item.FY + item.FHeight);
  if (k == -1) StoreImageResource(rec.dwRop, item.FIndexNo, *bmp);
  else if (rec.dwRop == kXor || rec.dwRop == kAnd) CombineMaskImage(rec.dwRop, k, *bmp);
  else StoreImageResource(rec.dwRop, k, *bmp);
}

void TgtMetafileProcessor::PlaceMaskBlt(const gdi::EmrBlt& rec) {
  const TgtRect bounds = BoundsRect(rec);
  const TgtRect B = MapRect(bounds);
  TgtImageItem& item = NewImageItem();
  const TgtPoint q = MapPoint(rec.xDest, rec.yDest), u = MapPoint(rec.cxDest, rec.cyDest);
  item.FX = q.X;
  item.FY = q.Y;
  item.FWidth = B.Right - B.Left;
  item.FHeight = B.Bottom - B.Top;
  item.FDisplayRect = TgtRect{q.X, q.Y, q.X + item.FWidth, q.Y + item.FHeight};
  if (FIsClipRect) FClipRect = bounds;
  if (ClipRectSet()) {
    AdjustToClip(q, B);
    item.FWidth = FClipRect.Right - FClipRect.Left;
    item.FHeight = FClipRect.Bottom - FClipRect.Top;
    FClipRect = TgtRect{};
  } else {
    if (u.X != item.FWidth || u.Y != item.FHeight) item.Settings().SetStretch(true);
    item.FX = B.Left;
    item.FY = B.Top;
    item.FWidth = B.Right - B.Left;
    item.FHeight = B.Bottom - B.Top;
  }
  item.FX += FStartX;
  item.FY += FStartY;

  const auto bmp = BuildBitmapStream(rec.src.bmi, rec.src.bits);
  if (StorePlacedBitmap(gdi::EMR_MASKBLT, rec.dwRop, *bmp)) return;
  const int k = FindImageAtRect(item.FX, item.FY, item.FX + item.FWidth, item.FY + item.FHeight);
  // The record's mask chooses, pixel by pixel, between the foreground
  // operation (mask 1) and the background one in the top byte.
  std::unique_ptr<graphics::Bitmap> mask;
  if (rec.mask.Present() && (rec.dwRop >> 24 & 0xFF) != (rec.dwRop >> 16 & 0xFF)) {
    const auto maskBmp = BuildBitmapStream(rec.mask.bmi, rec.mask.bits);
    mask = DecodeBitmap(*maskBmp);
  }
  FBltMask = mask.get();
  FBltMaskOrigin = gdi::Point{rec.xMask, rec.yMask};
  try {
    StoreImageResource(rec.dwRop, k == -1 ? item.FIndexNo : k, *bmp);
  } catch (...) {
    FBltMask = nullptr;
    throw;
  }
  FBltMask = nullptr;
}

void TgtMetafileProcessor::PlaceStretchDIBits(const gdi::EmrBlt& rec) {
  const TgtRect bounds = BoundsRect(rec);
  const TgtRect B = MapRect(bounds);
  TgtImageItem& item = NewImageItem();
  const TgtPoint q = MapPoint(rec.xDest, rec.yDest);
  const TgtPoint u = StretchDIBitsSize(rec);
  item.FX = q.X;
  item.FY = q.Y;
  item.FWidth = u.X;
  item.FHeight = u.Y;
  item.FDisplayRect = TgtRect{q.X, q.Y, q.X + u.X, q.Y + u.Y};
  FClipRect = bounds;
  if (ClipRectSet()) {
    AdjustToClip(q, B);
    const TgtPoint size = StretchDIBitsClippedSize(rec, u);
    item.FWidth = size.X;
    item.FHeight = size.Y;
  } else {
    item.Settings().SetStretch(true);
  }
  item.FX += FStartX;
  item.FY += FStartY;

  const auto bmp = BuildBitmapStream(rec.src.bmi, rec.src.bits);
  if (StorePlacedBitmap(gdi::EMR_STRETCHDIBITS, rec.dwRop, *bmp)) return;
  const int k = FindImageAtRect(item.FX, item.FY, item.FX + item.FWidth, item.FY + item.FHeight);
  StoreImageResource(rec.dwRop, k == -1 ? item.FIndexNo : k, *bmp);
}

double TgtMetafileProcessor::InputXRes() const {
  return FEngine.FInputXRes > 0 ? FEngine.FInputXRes : ScreenDpi();
}
double TgtMetafileProcessor::InputYRes() const {
  return FEngine.FInputYRes > 0 ? FEngine.FInputYRes : ScreenDpi();
}

bool TgtMetafileProcessor::ReuseIdenticalResource(rtl::MemoryStream& bmp) {
  TgtImageItem& item = *FImageItem;
  const auto& hashes = FEngine.FImageResourceHashList;
  const size_t own = static_cast<size_t>(item.FIndexNo);
  if (own >= hashes.size() || !hashes[own]) return false;
  bmp.SetPosition(0);
  const int found = FEngine.FindImageByHash(bmp, *hashes[own]);
  if (found < 0 || found == item.FIndexNo) return false;  // none, or its own still empty entry
  ReleaseReservedSlot();
  item.FIndexNo = FEngine.MarkResourceReused(found);
  return true;
}

TgtPoint TgtMetafileProcessor::StretchDIBitsSize(const gdi::EmrBlt& rec) const {
  return FStretchMode == 4 ? TgtPoint{static_cast<double>(rec.cxDest), static_cast<double>(rec.cyDest)}
                           : MapPoint(rec.cxDest, rec.cyDest);
}

TgtPoint TgtMetafileProcessor::StretchDIBitsClippedSize(const gdi::EmrBlt&, const TgtPoint&) const {
  const double s = ScreenDpi();
  return TgtPoint{(FClipRect.Right - FClipRect.Left) * (FEngine.FInputXRes > 0 ? s / FEngine.FInputXRes : 1.0),
                  (FClipRect.Bottom - FClipRect.Top) * (FEngine.FInputYRes > 0 ? s / FEngine.FInputYRes : 1.0)};
}

// The bounds as device pixels: only origins and the resolution apply.
TgtRect TgtMetafileProcessor::StretchBltClip(const gdi::EmrBlt&, const TgtRect& bounds) const {
  const double s = ScreenDpi();
  const double rx = FEngine.FInputXRes > 0 ? s / FEngine.FInputXRes : 1.0;
  const double ry = FEngine.FInputYRes > 0 ? s / FEngine.FInputYRes : 1.0;
  return TgtRect{rx * (bounds.Left - FWindowOrigin.x) + FViewPortOrigin.x,
                 ry * (bounds.Top - FWindowOrigin.y) + FViewPortOrigin.y,
                 rx * (bounds.Right - FWindowOrigin.x) + FViewPortOrigin.x,
                 ry * (bounds.Bottom - FWindowOrigin.y) + FViewPortOrigin.y};
}

// The platform records pictures and fills with alpha this way; the page
// cannot blend with what lies below, so the picture is shown as it would
// look on white (as other raster operations are) and placed as a copy.
void TgtMetafileProcessor::PlaceAlphaBlend(const gdi::EmrBlt& rec) {
  const auto source = BuildBitmapStream(rec.src.bmi, rec.src.bits);
  std::unique_ptr<graphics::Bitmap> bitmap = DecodeBitmap(*source);
  const uint32_t constant = rec.dwRop >> 16 & 0xFF;
  // AC_SRC_ALPHA: the colours carry their alpha premultiplied.
  const bool perPixel = (rec.dwRop >> 24 & 0xFF) == 1 && bitmap->PixelFormat() == graphics::pf32bit;
  const int w = bitmap->Width(), h = bitmap->Height();
  graphics::Bitmap shown(w, h, graphics::pf24bit);
  std::vector<uint32_t> row(static_cast<size_t>(std::max(w, 0)));
  for (int y = 0; y < h; ++y) {
    bitmap->GetRow(y, row.data());
    for (uint32_t& px : row) {
      const uint32_t a = perPixel ? (px >> 24) * constant / 255 : constant;
      uint32_t out = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t c = px >> shift & 0xFF;
        const uint32_t src = perPixel ? c * constant / 255 : c;
        const uint32_t blended = perPixel ? src + 255 * (255 - a) / 255 : (src * a + 255 * (255 - a)) / 255;
        out |= std::min<uint32_t>(blended, 255) << shift;
      }
      px = out;
    }
    shown.SetRow(y, row.data());
  }
  rtl::MemoryStream file;
  shown.SaveToStream(file);
  // The composed picture as the record's bitmap: info header and bits.
  const std::string_view data(file.Bytes());
  if (data.size() < 54) return;
  const uint32_t offBits = Le32(data, 10);
  if (offBits <= 14 || offBits > data.size()) return;
  gdi::EmrBlt copy = rec;
  copy.dwRop = graphics::cmSrcCopy;
  copy.src.bmi = data.substr(14, offBits - 14);
  copy.src.bits = data.substr(offBits);
  copy.src.cbBmi = static_cast<uint32_t>(copy.src.bmi.size());
  copy.src.cbBits = static_cast<uint32_t>(copy.src.bits.size());
  BitmapRecord(gdi::EMR_STRETCHBLT, copy);
}

void TgtMetafileProcessor::PlaceDIBitsBand(const gdi::EmrBlt& rec) {
  // Each band is decoded with the rows it carries (a top-down band keeps its
  // orientation, so rows come out in display order).
  const auto bmp = BuildBitmapStream(rec.src.bmi, rec.src.bits, rec.cScans);
  std::unique_ptr<graphics::Bitmap> band = DecodeBitmap(*bmp);
  // A band's bounds cover its own rows: the picture spans the bands' bounds
  // together, growing downwards for a top-down picture and upwards for a
  // bottom-up one.
  const TgtRect bounds = BoundsRect(rec);
  const TgtPoint tl = MapPoint(bounds.Left, bounds.Top), br = MapPoint(bounds.Right, bounds.Bottom);
  const double left = tl.X + FStartX, top = tl.Y + FStartY, right = br.X + FStartX, bottom = br.Y + FStartY;
  if (rec.iStartScan == 0) {
    TgtImageItem& item = NewImageItem();
    item.FX = left;
    item.FY = top;
    item.FWidth = right - left;
    item.FHeight = bottom - top;
    item.FDisplayRect = TgtRect{item.FX, item.FY, item.FX + item.FWidth, item.FY + item.FHeight};
    Append(std::move(FImageItem));
  }
  const TgtItemList* list = FEngine.FCurrentDocumentItemList;
  if (!list || list->empty()) return;
  auto* last = dynamic_cast<TgtImageItem*>(list->back());
  if (!last || dynamic_cast<TgtImageStream*>(last)) return;
  if (!AppendBitmapBand(*last, std::move(band), TopDownDib(rec.src.bmi)) || rec.iStartScan == 0) return;
  const double x0 = std::min(last->FX, left), y0 = std::min(last->FY, top);
  const double x1 = std::max(last->FX + last->FWidth, right), y1 = std::max(last->FY + last->FHeight, bottom);
  last->FX = x0;
  last->FY = y0;
  last->FWidth = x1 - x0;
  last->FHeight = y1 - y0;
  last->FDisplayRect = TgtRect{x0, y0, x1, y1};
}

// Adds the band's rows to the picture in the last item's slot, whole rows
// at a time. Bands arrive in scan order: a top-down picture grows
// downwards, a bottom-up one upwards, so the rows end in display order.
// False when the rows could not be added.
bool TgtMetafileProcessor::AppendBitmapBand(TgtImageItem& last, std::unique_ptr<graphics::Bitmap> band,
                                            bool topDown) {
  const int n = last.FIndexNo;
  if (n < 0 || static_cast<size_t>(n) >= FEngine.FImageResourceList.size()) return false;
  graphics::Bitmap* old = SlotBitmap(n);
  if (FEngine.FImageResourceList[static_cast<size_t>(n)].Picture && !old) return false;  // not a bitmap slot
  if (!old || old->Empty()) {
    SetSlotBitmap(n, std::move(band));
    return true;
  }
  const int64_t height = int64_t{old->Height()} + band->Height();
  if (height * band->Width() > kMaxBandedPixels) return false;
  std::unique_ptr<graphics::Bitmap> top = std::make_unique<graphics::Bitmap>(*old);
  if (top->PixelFormat() != band->PixelFormat() || top->Palette() != band->Palette()) {
    // Bands that disagree are joined in true colour.
    top->SetPixelFormat(graphics::pf24bit);
    band->SetPixelFormat(graphics::pf24bit);
  }
  const graphics::Bitmap* first = topDown ? top.get() : band.get();
  const graphics::Bitmap* second = topDown ? band.get() : top.get();
  auto joined = std::make_unique<graphics::Bitmap>(band->Width(), static_cast<int>(height), band->PixelFormat());
  joined->SetPalette(band->Palette());
  joined->SetCopyMode(old->CopyMode());
  int y = 0;
  for (const graphics::Bitmap* part : {first, second}) {
    const size_t bytes = static_cast<size_t>(std::min(part->BytesPerLine(), joined->BytesPerLine()));
    for (int row = 0; row < part->Height(); ++row, ++y) std::memcpy(joined->ScanLine(y), part->ScanLine(row), bytes);
  }
  SetSlotBitmap(n, std::move(joined));
  return true;
}

// --- resources and the mask pairing ----------------------------------------------------------

void TgtMetafileProcessor::StoreImageResource(uint32_t rop, int slot, rtl::MemoryStream& bmp) {
  TgtImageItem& item = *FImageItem;
  // A picture ORed in over an AND mask (the masked-icon form) is that
  // mask's source, as an XOR picture would be.
  const bool orSource = rop == graphics::cmSrcPaint && FBackedupMaskImageItemwithoutSource &&
                        SamePlace(item, PlaceOf(*FBackedupMaskImageItemwithoutSource));
  if (IsClosingXor(rop)) {
    FMaskableSourceKnown = false;
    FreeImageItem();
    return;
  }
  if (orSource) rop = kXor;
  graphics::Bitmap* existing = slot != item.FIndexNo ? SlotBitmap(slot) : nullptr;
  // The mask of an XOR picture just placed there is that picture's mask,
  // not a change of its pixels: the two stay a pair.
  if (existing && existing->CopyMode() == kXor && rop == kAnd) existing = nullptr;
  if (existing) {
    // An image at the same place came just before: combined into its slot.
    std::unique_ptr<graphics::Bitmap> decoded = DecodeBitmap(bmp);
    auto combined = std::make_unique<graphics::Bitmap>(*existing);
    combined->SetCopyMode(rop);
    DrawBitmapOnto(*combined, *decoded, rop);
    SetSlotBitmap(slot, std::move(combined));
    if (auto left = FUnchangedPixels.find(slot); left != FUnchangedPixels.end())
      NarrowUnchanged(*left->second, *decoded, rop, FCurrentBrush.GetColor());
    FreeImageItem();
  } else {
    // A new resource, in the item's own slot. What another raster operation
    // draws depends on more than the bitmap: it is never shared.
    const bool plain = PlainOrMaskOperation(rop);
    TgtHashValue* hash = FEngine.FImageResourceHashList[static_cast<size_t>(item.FIndexNo)];
    int found = plain ? FEngine.FindImageByHash(bmp, *hash) : -1;
    if (found == item.FIndexNo) found = -1;  // its own, still empty entry
    std::unique_ptr<graphics::Bitmap> g;
    std::unique_ptr<graphics::Bitmap> unchanged;
    if (found < 0 || rop == kXor) {
      std::unique_ptr<graphics::Bitmap> decoded = DecodeBitmap(bmp);
      if (plain) {
        // Drawing with SRCCOPY onto a white picture: the decoded pixels.
        g = std::move(decoded);
        if (g->PixelFormat() != graphics::pf24bit) g->SetPixelFormat(graphics::pf24bit);
        g->SetCopyMode(graphics::cmSrcCopy);
      } else {
        RasterResult shown =
            ApplyOnWhite(*decoded, rop, FCurrentBrush.GetColor(), FBltMask, FBltMaskOrigin.x, FBltMaskOrigin.y);
        g = std::move(shown.picture);
        if (shown.anyUnchanged) unchanged = std::move(shown.unchanged);
      }
      if (rop == kXor) NoteXorSource(*g, !orSource);
    }
    if (found < 0) {
      g->SetCopyMode(rop);
      SetSlotBitmap(item.FIndexNo, std::move(g));
      if (unchanged) FUnchangedPixels[item.FIndexNo] = std::move(unchanged);
    } else {
      ReleaseReservedSlot();
      item.FIndexNo = FEngine.MarkResourceReused(found);
    }
    PairMask(rop);
  }
  if (rop == kAnd) FSourceforMaskEncountered = false;
}

void TgtMetafileProcessor::CombineMaskImage(uint32_t rop, int k, rtl::MemoryStream& bmp) {
  if (IsClosingXor(rop)) {
    FMaskableSourceKnown = false;
    FreeImageItem();
    return;
  }
  const graphics::Bitmap* picture = SlotBitmap(k);
  if (!picture) return StoreImageResource(rop, FImageItem->FIndexNo, bmp);
  std::unique_ptr<graphics::Bitmap> decoded = DecodeBitmap(bmp);
  auto combined = std::make_unique<graphics::Bitmap>(*picture);
  DrawBitmapOnto(*combined, *decoded, graphics::cmSrcCopy);
  combined->SetCopyMode(rop);
  SetSlotBitmap(FImageItem->FIndexNo, std::move(combined));
  Append(std::move(FImageItem));
}

void TgtMetafileProcessor::PairMask(uint32_t rop) {
  // A mask is brought to its source's size by nearest pixel, so it stays
  // two-valued; the slot's bitmap keeps its copy mode.
  auto fitMask = [this](int slot) {
    graphics::Bitmap* mask = SlotBitmap(slot);
    if (!mask || FHightWidth.x <= 0 || FHightWidth.y <= 0) return;
    if (mask->Width() == FHightWidth.x && mask->Height() == FHightWidth.y) return;
    std::unique_ptr<graphics::Bitmap> fitted = StretchNearest(*mask, FHightWidth.x, FHightWidth.y);
    fitted->SetCopyMode(mask->CopyMode());
    SetSlotBitmap(slot, std::move(fitted));
  };
  // A mask and a picture belong together only at one place; a mask left
  // without its picture is drawn on its own (at the end of the replay).
  if (rop == kAnd && !(FSourceforMaskEncountered && SamePlace(*FImageItem, FXorSourcePlace))) {
    PlaceHeldMask();
    FBackedupMaskImageItemwithoutSource = std::move(FImageItem);
    FHeldMaskAt = FEngine.FCurrentDocumentItemList ? FEngine.FCurrentDocumentItemList->size() : 0;
    return;
  }
  if (rop == kXor && FBackedupMaskImageItemwithoutSource &&
      !SamePlace(*FImageItem, PlaceOf(*FBackedupMaskImageItemwithoutSource)))
    PlaceHeldMask();
  if (rop == kXor && FBackedupMaskImageItemwithoutSource) {
    Append(std::move(FImageItem));
    std::unique_ptr<TgtImageItem> mask = std::move(FBackedupMaskImageItemwithoutSource);
    fitMask(mask->FIndexNo);
    if (FImageSettings) mask->SetSettings(*FImageSettings);
    Append(std::move(mask));
    FImageSettings.reset();
    return;
  }
  if (rop == kAnd) {
    fitMask(FImageItem->FIndexNo);
    if (FImageSettings) FImageItem->SetSettings(*FImageSettings);
    FImageSettings.reset();
  }
  Append(std::move(FImageItem));
}

// --- raster operations without their partner ------------------------------------------------

// A mask whose picture never came goes where it was drawn among the items.
void TgtMetafileProcessor::PlaceHeldMask() {
  if (!FBackedupMaskImageItemwithoutSource) return;
  TgtItemList* list = FEngine.FCurrentDocumentItemList;
  if (!list) return;
  const size_t at = std::clamp(FHeldMaskAt, FFirstReplayItem, list->size());
  list->insert(list->begin() + static_cast<std::ptrdiff_t>(at), FBackedupMaskImageItemwithoutSource.release());
}

// At the end of the replay, every image that the output engine would not
// draw as it is becomes what the platform shows on a white page: an XOR
// picture without its mask, an AND mask without its picture, and pictures
// of other operations that leave part of the page alone. Each becomes a
// picture with a mask of the pixels left unchanged (the pair the output
// engine draws), or a plain picture when it changes every pixel. Pairs are
// found as the output engine finds them: an XOR picture takes the next AND
// mask.
void TgtMetafileProcessor::ShowLoneRasterImages() {
  PlaceHeldMask();
  TgtItemList* list = FEngine.FCurrentDocumentItemList;
  if (!list) return;
  std::vector<size_t> lone, closing;
  std::optional<size_t> pending;
  const TgtImageItem* pairedPicture = nullptr;  // of the pair just completed
  for (size_t i = FFirstReplayItem; i < list->size(); ++i) {
    const auto* image = dynamic_cast<const TgtImageItem*>((*list)[i]);
    if (!image || !image->FIsFromMetafile || dynamic_cast<const TgtImageStream*>(image)) continue;
    const graphics::Bitmap* bitmap = SlotBitmap(image->FIndexNo);
    if (!bitmap) continue;
    const TgtImageItem* paired = std::exchange(pairedPicture, nullptr);
    if (bitmap->CopyMode() == kXor) {
      // The XOR that closes the transparent idiom restores what the pair
      // drew: it is not drawn again.
      if (paired && SamePlace(*image, PlaceOf(*paired))) {
        closing.push_back(i);
        continue;
      }
      if (pending) lone.push_back(*pending);
      pending = i;
    } else if (bitmap->CopyMode() == kAnd) {
      const auto* picture = pending ? dynamic_cast<const TgtImageItem*>((*list)[*pending]) : nullptr;
      if (picture && SamePlace(*picture, PlaceOf(*image))) {
        pairedPicture = picture;
      } else {
        if (pending) lone.push_back(*pending);
        lone.push_back(i);
      }
      pending.reset();
    } else if (FUnchangedPixels.count(image->FIndexNo)) {
      lone.push_back(i);
    }
  }
  if (pending) lone.push_back(*pending);
  // From the last, so that the masks put in and the items taken out leave
  // the places before alone.
  std::vector<std::pair<size_t, bool>> changes;
  for (size_t i : lone) changes.emplace_back(i, true);
  for (size_t i : closing) changes.emplace_back(i, false);
  std::sort(changes.rbegin(), changes.rend());
  std::map<int, ShownSlots> shown;
  for (const auto& [at, show] : changes) {
    if (show) {
      ShowOnWhite(at, shown);
    } else {
      delete (*list)[at];
      list->erase(list->begin() + static_cast<std::ptrdiff_t>(at));
    }
  }
  FUnchangedPixels.clear();
}

// The item at `at` drawn from a slot of its own (its former slot may be
// shared), followed by its mask when it leaves pixels unchanged. Items of
// one slot share the new slots.
void TgtMetafileProcessor::ShowOnWhite(size_t at, std::map<int, ShownSlots>& shown) {
  TgtItemList& list = *FEngine.FCurrentDocumentItemList;
  auto& picture = dynamic_cast<TgtImageItem&>(*list[at]);
  const int slot = picture.FIndexNo;
  auto known = shown.find(slot);
  if (known == shown.end()) {
    const graphics::Bitmap& bitmap = *SlotBitmap(slot);
    std::unique_ptr<graphics::Bitmap> drawn, unchanged;
    if (auto left = FUnchangedPixels.find(slot); left != FUnchangedPixels.end()) {
      // Drawn onto white already when it was placed.
      drawn = std::make_unique<graphics::Bitmap>(bitmap);
      unchanged = std::move(left->second);
      FUnchangedPixels.erase(left);
    } else {
      RasterResult result = ApplyOnWhite(bitmap, bitmap.CopyMode(), FCurrentBrush.GetColor());
      drawn = std::move(result.picture);
      if (result.anyUnchanged) unchanged = std::move(result.unchanged);
    }
    ShownSlots slots;
    drawn->SetCopyMode(unchanged ? kXor : graphics::cmSrcCopy);
    slots.picture = ReserveSlot();
    SetSlotBitmap(slots.picture, std::move(drawn));
    if (unchanged) {
      unchanged->SetCopyMode(kAnd);
      slots.mask = ReserveSlot();
      SetSlotBitmap(slots.mask, std::move(unchanged));
    }
    known = shown.emplace(slot, slots).first;
  }
  picture.FIndexNo = known->second.picture;
  if (known->second.mask < 0) return;
  auto mask = std::make_unique<TgtImageItem>();
  mask->SetSettings(picture.Settings());
  mask->FX = picture.FX;
  mask->FY = picture.FY;
  mask->FWidth = picture.FWidth;
  mask->FHeight = picture.FHeight;
  mask->FDisplayRect = picture.FDisplayRect;
  mask->FPlacement = picture.FPlacement;
  mask->FIsFromMetafile = true;
  mask->FIndexNo = known->second.mask;
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at) + 1, mask.release());
}

// --- pattern fills ---------------------------------------------------------------------------

void TgtMetafileProcessor::TilePattern(const TgtPoint& a, const TgtPoint& b, const graphics::Bitmap& pattern) {
  auto clip = std::make_unique<TgtClipItem>();
  clip->SetRects(1);
  clip->FClipRects[0] = TRect{RoundInt(a.X), RoundInt(a.Y), RoundInt(b.X), RoundInt(b.Y)};
  clip->SetMode(1);
  clip->SetRestore(false);
  Append(std::move(clip));

  const double x0 = std::min(a.X, b.X), x1 = std::max(a.X, b.X);
  const double y0 = std::min(a.Y, b.Y), y1 = std::max(a.Y, b.Y);
  int w = pattern.Width(), h = pattern.Height();
  // A pattern without pixels, or a fill that is no area, places no tiles.
  if (w > 0 && h > 0 && std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1)) {
    const double cols = std::ceil((x1 - x0) / w), rows = std::ceil((y1 - y0) / h);
    const int fx = static_cast<int>(std::clamp(std::ceil(cols / kMaxPatternTilesPerSide), 1.0,
                                               static_cast<double>(std::max(1, kMaxTileSide / w))));
    const int fy = static_cast<int>(std::clamp(std::ceil(rows / kMaxPatternTilesPerSide), 1.0,
                                               static_cast<double>(std::max(1, kMaxTileSide / h))));
    auto tile = std::make_unique<graphics::Bitmap>(fx == 1 && fy == 1 ? graphics::Bitmap(pattern)
                                                                      : RepeatPattern(pattern, fx, fy));
    w = tile->Width();
    h = tile->Height();
    const int n = ReserveSlot();
    SetSlotBitmap(n, std::move(tile));

    // Tiles are whole; the clip trims them. Beyond the limit per side the
    // fill (wider than any page) is cut.
    const int across = static_cast<int>(std::min<double>(std::ceil((x1 - x0) / w), kMaxPatternTilesPerSide));
    const int down = static_cast<int>(std::min<double>(std::ceil((y1 - y0) / h), kMaxPatternTilesPerSide));
    for (int j = 0; j < down; ++j) {
      for (int i = 0; i < across; ++i) {
        // Tiles share the pattern's slot and reserve none of their own.
        auto t = std::make_unique<TgtImageItem>();
        t->SetSettings(FEngine.ImageSettings());
        t->Settings().SetStretch(true);
        t->Settings().SetTransparent(FBKMode == 1);
        t->FIsFromMetafile = true;
        t->FIndexNo = n;
        t->FX = x0 + static_cast<double>(i) * w;
        t->FY = y0 + static_cast<double>(j) * h;
        t->FWidth = w;
        t->FHeight = h;
        t->FDisplayRect = TgtRect{t->FX, t->FY, t->FX + w, t->FY + h};
        Append(std::move(t));
      }
    }
  }

  auto restore = std::make_unique<TgtClipItem>();
  restore->SetRestore(true);
  Append(std::move(restore));
}

}  // namespace docengine
