#include "docengine/variant/metafile_processor.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "docengine/bitmap_ops.h"
#include "docengine/utils.h"
#include "platform/gdi/emf_records.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/streams.h"

namespace variant {

using docengine::TgtPoint;
using docengine::TgtRect;

namespace {

constexpr uint32_t kAnd = 0x008800C6;

int32_t RoundInt(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int32_t>(std::lround(std::clamp(v, -2147483647.0, 2147483647.0)));
}

}  // namespace

double TgtMetafileProcessor::FontPointSize(double height) const { return RoundInt(HeightToPointSize(height)); }

// No minimum: a width that rounds to 0 is the device's thinnest line.
double TgtMetafileProcessor::CreatedPenWidth(double width, bool) const {
  return RoundInt(std::fabs(ScalePenWidth(width)));
}

// The size lives in the platform font, in whole points.
void TgtMetafileProcessor::FontCreated(TgtFont& font, const gdi::LogFont&) {
  const int32_t points = RoundInt(font.FSize);
  if (points != 0) font.SetSize(points);
  font.FSize = 0;
}

graphics::Brush TgtMetafileProcessor::RegionBrush(uint32_t i) const {
  if (i != 0 && i <= FGDIOBJList.size()) return FGDIOBJList[i - 1]->FBrush;
  return FGDIOBJ ? FGDIOBJ->FBrush : FCurrentBrush;
}

// Wide records keep whole code units only under a font that is not a
// symbol face; otherwise each unit's low byte is the character code.
// Glyph indices are taken as they are, and quotes stay as recorded.
std::u16string TgtMetafileProcessor::TextUnits(const gdi::EmrExtTextOut& rec, bool wideRecord, bool& wide) {
  std::u16string units = CodeUnitsOf(rec, wideRecord);
  wide = false;
  if (FSymbolCharsetFontIdx == 1) {
    for (char16_t c : units) wide = wide || c > 255;
  } else if (wideRecord) {
    for (char16_t& c : units) c = static_cast<char16_t>(c & 0xFF);
  }
  return units;
}

void TgtMetafileProcessor::ResizeCurrentFont() {
  const double h = FCurrentFont.FActualHieght;
  if (FMapMode == 7 || FMapMode == 8) {
    const double d = docengine::ScreenDpi() / InputXRes();
    const double v = std::round(FViewPortExtent.cx / d);
    if (v == 0 || FWindowExtent.cx == 0) return;
    FCurrentFont.SetHeight(RoundInt(h / (FWindowExtent.cx / v) * d));
  } else if (FMapMode != 0) {
    // The vertical scale's size: a y-up picture's text is upright.
    FCurrentFont.SetHeight(RoundInt(h * VerticalScale()));
  } else {
    const int32_t points = RoundInt(HeightToPointSize(h * VerticalScale()));
    if (points != 0) FCurrentFont.SetSize(points);
  }
}

graphics::Font TgtMetafileProcessor::TextItemFont(bool wide) {
  if (FIsRestoredDC) ResizeCurrentFont();
  graphics::Font font = FCurrentFont;
  if (wide && (font.Charset() == 0 || font.Charset() == 1)) {
    font.SetCharset(kWideTextCharset);
    font.SetName(kWideTextFace);
  }
  return font;
}

// An AND mask blitted on its own changes nothing this engine can show.
bool TgtMetafileProcessor::PlacesBitmap(uint32_t type, uint32_t rop) const {
  return !(type == gdi::EMR_BITBLT && rop == kAnd);
}

TgtRect TgtMetafileProcessor::StretchBltClip(const gdi::EmrBlt& rec, const TgtRect&) const {
  const bool set = FClipRect.Left != 0 || FClipRect.Top != 0 || FClipRect.Right != 0 || FClipRect.Bottom != 0;
  if (!set) return FClipRect;
  return TgtRect{static_cast<double>(rec.rclBounds.left), static_cast<double>(rec.rclBounds.top),
                 static_cast<double>(rec.rclBounds.right), static_cast<double>(rec.rclBounds.bottom)};
}

TgtPoint TgtMetafileProcessor::StretchDIBitsSize(const gdi::EmrBlt& rec) const {
  return TgtPoint{static_cast<double>(rec.cxDest), static_cast<double>(rec.cyDest)};
}

// The clip gives the size along an axis only where the picture is
// stretched along it, or drawn from its source's corner.
TgtPoint TgtMetafileProcessor::StretchDIBitsClippedSize(const gdi::EmrBlt& rec, const TgtPoint& size) const {
  const double s = docengine::ScreenDpi();
  TgtPoint out = size;
  if (rec.cxSrc != rec.cxDest || int64_t{rec.cxSrc} - rec.xSrc == int64_t{rec.cxDest} - rec.xDest)
    out.X = (FClipRect.Right - FClipRect.Left) * s / InputXRes();
  if (rec.cySrc != rec.cyDest || int64_t{rec.cySrc} - rec.ySrc == int64_t{rec.cyDest} - rec.yDest)
    out.Y = (FClipRect.Bottom - FClipRect.Top) * s / InputYRes();
  return out;
}

bool TgtMetafileProcessor::StorePlacedBitmap(uint32_t type, uint32_t rop, rtl::MemoryStream& bmp) {
  // MASKBLT carries its background operation in the top byte; without the
  // mask only the foreground one applies.
  if (type == gdi::EMR_MASKBLT) rop &= 0x00FFFFFF;
  docengine::TgtImageItem& item = *FImageItem;
  item.FIsFromMetafile = false;
  const int k = FindImageAtRect(item.FX, item.FY, item.FX + item.FWidth, item.FY + item.FHeight);
  StoreImageResource(rop, k == -1 ? item.FIndexNo : k, bmp);
  FIsClipRect = false;
  return true;
}

void TgtMetafileProcessor::StoreImageResource(uint32_t rop, int slot, rtl::MemoryStream& bmp) {
  bmp.SetPosition(0);
  graphics::Bitmap decoded;
  decoded.LoadFromStream(bmp);
  if (decoded.Empty()) throw graphics::InvalidGraphic(std::string_view("Bitmap image is not valid"));
  docengine::TgtImageItem& item = *FImageItem;
  if (slot != item.FIndexNo) {
    if (const graphics::Bitmap* existing = SlotBitmap(slot)) {
      auto combined = std::make_unique<graphics::Bitmap>(*existing);
      combined->SetCopyMode(rop);
      docengine::DrawBitmapOnto(*combined, decoded, rop);
      SetSlotBitmap(slot, std::move(combined));
      FreeImageItem();
      return;
    }
  }
  // Drawn onto a new device bitmap, whose pixels start at zero.
  auto g = std::make_unique<graphics::Bitmap>(decoded.Width(), decoded.Height(), graphics::pf24bit);
  g->Fill(0);
  docengine::DrawBitmapOnto(*g, decoded, rop);
  g->SetCopyMode(rop);
  if (!ReuseIdenticalResource(bmp)) SetSlotBitmap(item.FIndexNo, std::move(g));
  Append(std::move(FImageItem));
}

}  // namespace variant
