#include "platform/gdi/canvas.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/metafile_play.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/streams.h"

namespace gdi {

namespace {

COLORREF Rgb(graphics::Color c) { return static_cast<COLORREF>(graphics::ColorToRGB(c)); }

int Rop2Of(graphics::PenMode mode) {
  static constexpr int kRop2[] = {R2_BLACK,        R2_WHITE,     R2_NOP,        R2_NOT,       R2_COPYPEN,  R2_NOTCOPYPEN,
                                  R2_MERGEPENNOT,  R2_MASKPENNOT, R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN, R2_NOTMERGEPEN,
                                  R2_MASKPEN,      R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};
  return mode >= 0 && mode < 16 ? kRop2[mode] : R2_COPYPEN;
}

void Put32(std::string& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

// BITMAPINFO and bottom-up bits of a bitmap with the given rows (top first).
HBITMAP MakeDib(int width, int height, int bitCount, uint32_t compression, const std::string& extra,
                const uint8_t* rows, int stride, int32_t xPels, int32_t yPels, uint32_t colours) {
  std::string bmi(40, '\0');
  const size_t dibStride = ((size_t(width) * bitCount + 31) / 32) * 4;
  Put32(bmi, 0, 40);
  Put32(bmi, 4, static_cast<uint32_t>(width));
  Put32(bmi, 8, static_cast<uint32_t>(height));
  Put32(bmi, 12, 1u | static_cast<uint32_t>(bitCount) << 16);
  Put32(bmi, 16, compression);
  Put32(bmi, 20, static_cast<uint32_t>(dibStride * size_t(height)));
  Put32(bmi, 24, static_cast<uint32_t>(xPels));
  Put32(bmi, 28, static_cast<uint32_t>(yPels));
  Put32(bmi, 32, colours);
  bmi += extra;
  std::string bits(dibStride * size_t(height), '\0');
  for (int y = 0; y < height; ++y)
    std::memcpy(&bits[size_t(height - 1 - y) * dibStride], rows + size_t(y) * size_t(stride),
                std::min(dibStride, size_t(stride)));
  return CreateDIBitmap(bmi, bits);
}

std::string ColourTable(const std::vector<graphics::Color>& palette) {
  std::string t;
  for (graphics::Color c : palette) {
    t.push_back(static_cast<char>(graphics::GetBValue(c)));
    t.push_back(static_cast<char>(graphics::GetGValue(c)));
    t.push_back(static_cast<char>(graphics::GetRValue(c)));
    t.push_back('\0');
  }
  return t;
}

// 1 where the pixel has the transparent colour, 0 elsewhere; black and
// white in the colour table, so the AND blit keeps the background there.
HBITMAP MakeMask(const graphics::Bitmap& b, graphics::Color transparent) {
  const int w = b.Width(), h = b.Height();
  const int stride = ((w + 31) / 32) * 4;
  std::vector<uint8_t> rows(size_t(stride) * size_t(h), 0);
  const graphics::Color key = graphics::ColorToRGB(transparent);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((b.Pixel(x, y) & 0xFFFFFF) == key) rows[size_t(y) * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return MakeDib(w, h, 1, 0, ColourTable({graphics::clBlack, graphics::clWhite}), rows.data(), stride, 0, 0, 2);
}

// A bitmap selected into a memory context for the length of a blit.
struct Source {
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP previous = nullptr;
  void Select(HBITMAP b) {
    HBITMAP old = SelectObject(mem, b);
    if (!previous) previous = old;
  }
  ~Source() {
    if (previous) SelectObject(mem, previous);
    DeleteDC(mem);
  }
};

struct OwnedBitmap {
  HBITMAP b;
  ~OwnedBitmap() {
    if (b) DeleteObject(b);
  }
};

}  // namespace

HBITMAP CreateBitmapFromGraphic(const graphics::Bitmap& bitmap) {
  if (bitmap.Empty()) return nullptr;
  const int w = bitmap.Width(), h = bitmap.Height();
  const int32_t xp = bitmap.XPelsPerMeter(), yp = bitmap.YPelsPerMeter();
  switch (bitmap.PixelFormat()) {
    case graphics::pf1bit:
    case graphics::pf4bit:
    case graphics::pf8bit: {
      const int bits = bitmap.PixelFormat() == graphics::pf1bit ? 1 : bitmap.PixelFormat() == graphics::pf4bit ? 4 : 8;
      std::vector<graphics::Color> palette = bitmap.Palette();
      palette.resize(std::min<size_t>(size_t{1} << bits, std::max<size_t>(palette.size(), 2)), graphics::clBlack);
      return MakeDib(w, h, bits, 0, ColourTable(palette), bitmap.Bits(), bitmap.BytesPerLine(), xp, yp,
                     static_cast<uint32_t>(palette.size()));
    }
    case graphics::pf15bit:
      return MakeDib(w, h, 16, 0, {}, bitmap.Bits(), bitmap.BytesPerLine(), xp, yp, 0);
    case graphics::pf16bit: {
      std::string masks(12, '\0');
      Put32(masks, 0, 0xF800);
      Put32(masks, 4, 0x07E0);
      Put32(masks, 8, 0x001F);
      return MakeDib(w, h, 16, 3, masks, bitmap.Bits(), bitmap.BytesPerLine(), xp, yp, 0);
    }
    case graphics::pf24bit:
      return MakeDib(w, h, 24, 0, {}, bitmap.Bits(), bitmap.BytesPerLine(), xp, yp, 0);
    default:
      return MakeDib(w, h, 32, 0, {}, bitmap.Bits(), bitmap.BytesPerLine(), xp, yp, 0);
  }
}

// --- Canvas ----------------------------------------------------------------------------

Canvas::Canvas(HDC dc) : dc_(dc) {}

Canvas::~Canvas() { ReleaseObjects(); }

void Canvas::SetHandle(HDC dc) {
  if (dc == dc_) return;
  ReleaseObjects();
  dc_ = dc;
}

void Canvas::ReleaseObjects() {
  if (dc_) {
    if (fontHandle_) SelectObject(dc_, GetStockObject(SYSTEM_FONT));
    if (penHandle_) SelectObject(dc_, GetStockObject(BLACK_PEN));
    if (brushHandle_) SelectObject(dc_, GetStockObject(WHITE_BRUSH));
  }
  if (fontHandle_) DeleteObject(fontHandle_);
  if (penHandle_) DeleteObject(penHandle_);
  if (brushHandle_) DeleteObject(brushHandle_);
  fontHandle_ = nullptr;
  penHandle_ = nullptr;
  brushHandle_ = nullptr;
}

void Canvas::RequireHandle() const {
  if (!dc_) throw CanvasError(std::string_view("Canvas does not allow drawing"));
}

// Each object is made again only when its description changed; the new one
// is selected before the old one is deleted, so the context never holds a
// deleted object.
void Canvas::RequireFont() {
  RequireHandle();
  if (fontHandle_ && font_ == madeFont_) return;
  if (fontHandle_ && font_.GetColor() != madeFont_.GetColor()) {
    // A new colour alone needs no new font.
    graphics::Font recoloured = font_;
    recoloured.SetColor(madeFont_.GetColor());
    if (recoloured == madeFont_) {
      madeFont_ = font_;
      SetTextColor(dc_, Rgb(font_.GetColor()));
      return;
    }
  }
  HFONT made = CreateFontIndirectW(LogFontFromFont(font_));
  SelectObject(dc_, made);
  if (fontHandle_) DeleteObject(fontHandle_);
  fontHandle_ = made;
  madeFont_ = font_;
  SetTextColor(dc_, Rgb(font_.GetColor()));
}

void Canvas::RequirePen() {
  RequireHandle();
  if (penHandle_ && pen_ == madePen_) return;
  LogPen lp;
  lp.lopnStyle = pen_.Style() == graphics::psClear ? PS_NULL : static_cast<uint32_t>(pen_.Style());
  lp.lopnWidth = {pen_.Width(), 0};
  lp.lopnColor = Rgb(pen_.GetColor());
  HPEN made = CreatePenIndirect(lp);
  SelectObject(dc_, made);
  if (penHandle_) DeleteObject(penHandle_);
  penHandle_ = made;
  madePen_ = pen_;
  SetROP2(dc_, Rop2Of(pen_.Mode()));
}

void Canvas::RequireBrush() {
  RequireHandle();
  if (brushHandle_ && brush_ == madeBrush_) return;
  HBRUSH made = nullptr;
  if (brush_.Bitmap() && !brush_.Bitmap()->Empty()) {
    OwnedBitmap pattern{CreateBitmapFromGraphic(*brush_.Bitmap())};
    made = CreatePatternBrush(pattern.b);
  }
  if (!made) {
    LogBrush lb;
    lb.lbColor = Rgb(brush_.GetColor());
    switch (brush_.Style()) {
      case graphics::bsSolid: lb.lbStyle = BS_SOLID; break;
      case graphics::bsClear: lb.lbStyle = BS_NULL; break;
      default:
        lb.lbStyle = BS_HATCHED;
        lb.lbHatch = static_cast<uint32_t>(brush_.Style() - graphics::bsHorizontal);
        break;
    }
    made = CreateBrushIndirect(lb);
  }
  SelectObject(dc_, made);
  if (brushHandle_) DeleteObject(brushHandle_);
  brushHandle_ = made;
  madeBrush_ = brush_;
  if (brush_.Style() == graphics::bsClear && !brush_.Bitmap()) {
    SetBkMode(dc_, TRANSPARENT);
  } else {
    SetBkColor(dc_, Rgb(brush_.GetColor()));
    SetBkMode(dc_, OPAQUE);
  }
}

Point Canvas::PenPos() const {
  Point p;
  if (dc_) GetCurrentPositionEx(dc_, p);
  return p;
}

void Canvas::TextOut(int x, int y, std::u16string_view text) {
  RequireFont();
  RequireBrush();
  ExtTextOutW(dc_, x, y, 0, nullptr, text, nullptr);
  // A font of a hostile size can measure beyond the coordinate range.
  const int64_t end = int64_t{x} + TextWidth(text);
  MoveTo(static_cast<int>(std::clamp<int64_t>(end, INT32_MIN, INT32_MAX)), y);
}

void Canvas::TextRect(const Rect& rect, int x, int y, std::u16string_view text) {
  RequireFont();
  RequireBrush();
  uint32_t options = ETO_CLIPPED;
  if (brush_.Style() != graphics::bsClear) options |= ETO_OPAQUE;
  ExtTextOutW(dc_, x, y, options, &rect, text, nullptr);
}

Size Canvas::TextExtent(std::u16string_view text) {
  RequireFont();
  Size size;
  GetTextExtentPoint32W(dc_, text, size);
  TextMetricW tm;
  if (GetTextMetricsW(dc_, tm)) size.cy = tm.tmHeight;
  return size;
}

int Canvas::TextWidth(std::u16string_view text) { return TextExtent(text).cx; }
int Canvas::TextHeight(std::u16string_view text) { return TextExtent(text).cy; }

void Canvas::MoveTo(int x, int y) {
  RequireHandle();
  MoveToEx(dc_, x, y, nullptr);
}

void Canvas::LineTo(int x, int y) {
  RequirePen();
  RequireBrush();
  gdi::LineTo(dc_, x, y);
}

void Canvas::Rectangle(int l, int t, int r, int b) {
  RequirePen();
  RequireBrush();
  gdi::Rectangle(dc_, l, t, r, b);
}

void Canvas::Ellipse(int l, int t, int r, int b) {
  RequirePen();
  RequireBrush();
  gdi::Ellipse(dc_, l, t, r, b);
}

void Canvas::RoundRect(int l, int t, int r, int b, int w, int h) {
  RequirePen();
  RequireBrush();
  gdi::RoundRect(dc_, l, t, r, b, w, h);
}

void Canvas::Polygon(const Point* points, int count) {
  RequirePen();
  RequireBrush();
  gdi::Polygon(dc_, points, count);
}

void Canvas::Polyline(const Point* points, int count) {
  RequirePen();
  RequireBrush();
  gdi::Polyline(dc_, points, count);
}

void Canvas::PolyBezier(const Point* points, int count) {
  RequirePen();
  RequireBrush();
  gdi::PolyBezier(dc_, points, count);
}

void Canvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  RequirePen();
  RequireBrush();
  gdi::Arc(dc_, x1, y1, x2, y2, x3, y3, x4, y4);
}

void Canvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  RequirePen();
  RequireBrush();
  gdi::Pie(dc_, x1, y1, x2, y2, x3, y3, x4, y4);
}

void Canvas::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  RequirePen();
  RequireBrush();
  gdi::Chord(dc_, x1, y1, x2, y2, x3, y3, x4, y4);
}

void Canvas::FillRect(const Rect& r) {
  RequireBrush();
  gdi::FillRect(dc_, r, brushHandle_);
}

void Canvas::FrameRect(const Rect& r) {
  RequireBrush();
  if (r.right <= r.left || r.bottom <= r.top) return;
  gdi::FillRect(dc_, {r.left, r.top, r.right, r.top + 1}, brushHandle_);
  gdi::FillRect(dc_, {r.left, r.bottom - 1, r.right, r.bottom}, brushHandle_);
  gdi::FillRect(dc_, {r.left, r.top + 1, r.left + 1, r.bottom - 1}, brushHandle_);
  gdi::FillRect(dc_, {r.right - 1, r.top + 1, r.right, r.bottom - 1}, brushHandle_);
}

graphics::Color Canvas::Pixel(int x, int y) {
  RequireHandle();
  return static_cast<graphics::Color>(GetPixel(dc_, x, y));
}

void Canvas::SetPixel(int x, int y, graphics::Color color) {
  RequirePen();
  gdi::SetPixel(dc_, x, y, Rgb(color));
}

void Canvas::CopyRect(const Rect& dest, Canvas& source, const Rect& sourceRect) {
  RequireFont();
  RequireBrush();
  source.RequireBrush();
  StretchBlt(dc_, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, source.Handle(),
             sourceRect.left, sourceRect.top, sourceRect.right - sourceRect.left, sourceRect.bottom - sourceRect.top,
             copyMode_);
}

void Canvas::Draw(int x, int y, const graphics::Graphic& graphic) {
  if (graphic.Empty()) return;
  StretchDraw({x, y, x + graphic.Width(), y + graphic.Height()}, graphic);
}

void Canvas::StretchDraw(const Rect& rect, const graphics::Graphic& graphic) {
  RequireHandle();
  if (graphic.Empty()) return;
  if (auto* metafile = dynamic_cast<const graphics::Metafile*>(&graphic)) {
    std::string converted;
    const std::string* emf = &metafile->EnhancedData();
    if (emf->empty()) {
      // A WMF held without conversion: convert it now.
      rtl::MemoryStream wmf;
      metafile->SaveToStream(wmf);
      converted = ConvertWmfToEmf(wmf.Bytes());
      emf = &converted;
    }
    PlayEnhMetaFile(dc_, *emf, rect);
    return;
  }
  if (auto* bitmap = dynamic_cast<const graphics::Bitmap*>(&graphic)) {
    DrawBitmap(rect, *bitmap, graphic.Transparent());
    return;
  }
  // Codec pictures draw through their bitmap.
  graphics::Bitmap through;
  through.Assign(graphic);
  DrawBitmap(rect, through, graphic.Transparent());
}

void Canvas::DrawBitmap(const Rect& rect, const graphics::Bitmap& bitmap, bool transparent) {
  const int w = bitmap.Width(), h = bitmap.Height();
  const int dw = rect.right - rect.left, dh = rect.bottom - rect.top;
  const bool alpha = bitmap.AlphaFormat() != graphics::afIgnored && bitmap.BitsPerPixel() == 32;
  // The bitmaps outlive the memory context, so they are never freed while
  // it still holds one of them.
  OwnedBitmap picture{nullptr}, mask{nullptr};
  Source source;
  if (alpha) {
    // AlphaBlend reads premultiplied colours.
    graphics::Bitmap premultiplied(bitmap);
    if (bitmap.AlphaFormat() == graphics::afDefined)
      for (int y = 0; y < h; ++y) {
        uint8_t* p = premultiplied.ScanLine(y);
        for (int x = 0; x < w; ++x, p += 4)
          for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * p[3] + 127) / 255);
      }
    picture.b = CreateBitmapFromGraphic(premultiplied);
    source.Select(picture.b);
    BlendFunction blend;
    blend.AlphaFormat = AC_SRC_ALPHA;
    AlphaBlend(dc_, rect.left, rect.top, dw, dh, source.mem, 0, 0, w, h, blend);
    return;
  }
  picture.b = CreateBitmapFromGraphic(bitmap);
  source.Select(picture.b);
  if (!transparent) {
    StretchBlt(dc_, rect.left, rect.top, dw, dh, source.mem, 0, 0, w, h, copyMode_);
    return;
  }
  // Picture XOR background, AND mask (white where transparent), XOR picture:
  // the background stays where the mask is white, the picture shows elsewhere.
  mask.b = MakeMask(bitmap, bitmap.TransparentColor());
  StretchBlt(dc_, rect.left, rect.top, dw, dh, source.mem, 0, 0, w, h, SRCINVERT);
  source.Select(mask.b);
  StretchBlt(dc_, rect.left, rect.top, dw, dh, source.mem, 0, 0, w, h, SRCAND);
  source.Select(picture.b);
  StretchBlt(dc_, rect.left, rect.top, dw, dh, source.mem, 0, 0, w, h, SRCINVERT);
}

void Canvas::Lock() {
  lock_.lock();
  ++lockCount_;
}

void Canvas::Unlock() {
  --lockCount_;
  lock_.unlock();
}

bool Canvas::TryLock() {
  if (!lock_.try_lock()) return false;
  ++lockCount_;
  return true;
}

// --- MetafileCanvas --------------------------------------------------------------------

MetafileCanvas::MetafileCanvas(graphics::Metafile& metafile, HDC ref) : metafile_(metafile) {
  InitGraphicsHooks();
  const Rect frame{0, 0, metafile.MMWidth(), metafile.MMHeight()};
  const bool sized = frame.right > 0 && frame.bottom > 0;
  HDC dc = CreateEnhMetaFileW(ref, sized ? &frame : nullptr, u"");
  if (!dc) throw CanvasError(std::string_view("Cannot create a metafile canvas on that reference device"));
  SetHandle(dc);
}

MetafileCanvas::~MetafileCanvas() {
  try {
    Finish();
  } catch (const rtl::Exception&) {
    // A destructor must not throw; the metafile keeps its previous content.
  }
}

void MetafileCanvas::Finish() {
  HDC dc = Handle();
  if (!dc) return;
  SetHandle(nullptr);
  std::string emf = CloseEnhMetaFile(dc);
  metafile_.SetEmfData(std::move(emf));
}

}  // namespace gdi
