#include "platform/gdi/dc.h"
#include "platform/gdi/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/font_engine.h"
#include "platform/gdi/font_face.h"
#include "platform/gdi/metafile_dc.h"
#include "platform/gdi/registry.h"
#include "platform/graphics/font.h"
#include "platform/rtl/exceptions.h"

namespace gdi {

GdiObject::~GdiObject() = default;

FontObject::FontObject(const LogFont& lf, bool stock) : GdiObject(Kind::Font, stock), lf_(lf) {
  try {
    sized_ = std::make_unique<SizedFont>(lf_);
  } catch (const rtl::Exception&) {
    sized_.reset();  // no installed face can serve: every measuring call fails
  }
}

FontObject::FontObject(const LogFont& lf, std::unique_ptr<SizedFont> sized)
    : GdiObject(Kind::Font, false), lf_(lf), sized_(std::move(sized)) {}

FontObject::~FontObject() = default;

DC::DC() = default;
DC::~DC() = default;

int ScreenDC::DeviceCaps(int index) const {
  switch (index) {
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZSIZE: return 508;
    case VERTSIZE: return 381;
    case HORZRES: case DESKTOPHORZRES: return 1920;
    case VERTRES: case DESKTOPVERTRES: return 1440;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case LOGPIXELSX: case LOGPIXELSY: return 96;
    default: return 0;
  }
}

void LogFont::SetFaceName(std::u16string_view name) {
  std::fill(std::begin(lfFaceName), std::end(lfFaceName), u'\0');
  const size_t n = std::min<size_t>(name.size(), LF_FACESIZE - 1);
  std::copy_n(name.begin(), n, lfFaceName);
}

std::u16string LogFont::FaceName() const {
  size_t n = 0;
  while (n < LF_FACESIZE && lfFaceName[n]) ++n;
  return std::u16string(lfFaceName, n);
}

LogFont LogFontFromFont(const graphics::Font& font) {
  using graphics::FontStyle;
  LogFont lf;
  lf.lfHeight = font.Height();
  lf.lfWidth = font.Width();
  lf.lfEscapement = font.Orientation();
  lf.lfOrientation = font.Orientation();
  lf.lfWeight = font.Style().Has(FontStyle::fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = font.Style().Has(FontStyle::fsItalic) ? 1 : 0;
  lf.lfUnderline = font.Style().Has(FontStyle::fsUnderline) ? 1 : 0;
  lf.lfStrikeOut = font.Style().Has(FontStyle::fsStrikeOut) ? 1 : 0;
  lf.lfCharSet = font.Charset();
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = static_cast<uint8_t>(font.Quality());
  switch (font.Pitch()) {
    case graphics::FontPitch::fpFixed: lf.lfPitchAndFamily = FIXED_PITCH; break;
    case graphics::FontPitch::fpVariable: lf.lfPitchAndFamily = VARIABLE_PITCH; break;
    default: lf.lfPitchAndFamily = DEFAULT_PITCH; break;
  }
  lf.SetFaceName(font.Name());
  return lf;
}

// --- the registry ----------------------------------------------------------------------

ObjectRegistry& ObjectRegistry::Get() {
  static ObjectRegistry registry;
  return registry;
}

ObjectRegistry::~ObjectRegistry() {
  for (DC* dc : contexts) delete dc;
  for (GdiObject* o : objects)
    if (!o->IsStock()) delete o;
}

namespace {

std::unique_ptr<GdiObject> MakeStock(int index) {
  auto brush = [](COLORREF color, uint32_t style) {
    auto b = std::make_unique<BrushObject>(true);
    b->color = color;
    b->style = style;
    return b;
  };
  auto pen = [](COLORREF color, uint32_t style) {
    auto p = std::make_unique<PenObject>(true);
    p->color = color;
    p->style = style;
    return p;
  };
  auto font = [](int32_t height, int32_t weight, uint8_t charset, uint8_t pitch, std::u16string_view face) {
    LogFont lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = charset;
    lf.lfPitchAndFamily = pitch;
    lf.SetFaceName(face);
    return std::make_unique<FontObject>(lf, true);
  };
  switch (index) {
    case WHITE_BRUSH: case DC_BRUSH: return brush(0xFFFFFF, BS_SOLID);
    case LTGRAY_BRUSH: return brush(0xC0C0C0, BS_SOLID);
    case GRAY_BRUSH: return brush(0x808080, BS_SOLID);
    case DKGRAY_BRUSH: return brush(0x404040, BS_SOLID);
    case BLACK_BRUSH: return brush(0x000000, BS_SOLID);
    case NULL_BRUSH: return brush(0x000000, BS_NULL);
    case WHITE_PEN: return pen(0xFFFFFF, PS_SOLID);
    case BLACK_PEN: case DC_PEN: return pen(0x000000, PS_SOLID);
    case NULL_PEN: return pen(0x000000, PS_NULL);
    case OEM_FIXED_FONT: return font(12, FW_NORMAL, OEM_CHARSET, FIXED_PITCH | FF_MODERN, u"Terminal");
    case ANSI_FIXED_FONT: return font(13, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, u"Courier");
    case ANSI_VAR_FONT: return font(13, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, u"MS Sans Serif");
    case SYSTEM_FONT: case DEVICE_DEFAULT_FONT: return font(16, FW_BOLD, ANSI_CHARSET, 0, u"System");
    case SYSTEM_FIXED_FONT: return font(15, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, u"Fixedsys");
    case DEFAULT_GUI_FONT: return font(-11, FW_NORMAL, ANSI_CHARSET, 0, u"MS Shell Dlg");
    case DEFAULT_PALETTE: {
      // The twenty static colours of a palette device.
      static const uint8_t rgb[20][3] = {
          {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
          {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
          {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
          {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
      auto p = std::make_unique<PaletteObject>(true);
      for (auto& c : rgb) p->entries.push_back({c[0], c[1], c[2], 0});
      return p;
    }
    default: return nullptr;
  }
}

}  // namespace

GdiObject* ObjectRegistry::Stock(int index) {
  if (index < 0 || index >= static_cast<int>(stock.size())) return nullptr;
  if (!stock[index]) {
    stock[index] = MakeStock(index);
    if (!stock[index]) return nullptr;
    stock[index]->stockIndex_ = index;
    objects.insert(stock[index].get());
  }
  return stock[index].get();
}

BitmapObject* ObjectRegistry::DefaultBitmap() {
  if (!defaultBitmap) {
    defaultBitmap = std::make_unique<BitmapObject>(true);
    BitmapObject& b = *defaultBitmap;
    b.width = b.height = 1;
    b.bitCount = 1;
    b.bmi.assign(48, '\0');
    const uint32_t header[4] = {40, 1, 1, 1 | 1 << 16};
    std::memcpy(b.bmi.data(), header, sizeof header);
    b.bmi[44] = b.bmi[45] = b.bmi[46] = '\xFF';  // colour 1 is white
    b.bits.assign(4, '\0');
    objects.insert(defaultBitmap.get());
  }
  return defaultBitmap.get();
}

void ObjectRegistry::Release(GdiObject* o) {
  if (!o) return;
  --o->selections_;
  if (o->selections_ <= 0 && o->deletePending_ && !o->IsStock()) {
    objects.erase(o);
    delete o;
  }
}

void ObjectRegistry::Retain(const DcState& s) {
  Retain(s.font);
  Retain(s.pen);
  Retain(s.brush);
  Retain(s.palette);
  Retain(s.bitmap);
}

void ObjectRegistry::Release(const DcState& s) {
  Release(s.font);
  Release(s.pen);
  Release(s.brush);
  Release(s.palette);
  Release(s.bitmap);
}

bool ObjectRegistry::Delete(GdiObject* o) {
  if (!Live(o)) return false;
  if (o->IsStock()) return true;
  // Recorders drop the object from their handle tables now, as GDI does,
  // whether or not a context still holds it.
  for (MetafileDC* m : recorders) m->ObjectDeleted(o);
  if (o->selections_ > 0) {  // freed when the last context lets go of it
    o->deletePending_ = true;
    return true;
  }
  objects.erase(o);
  delete o;
  return true;
}

void ObjectRegistry::AddContext(DC* dc) {
  DcState& s = dc->State();
  Select(s.font, static_cast<FontObject*>(Stock(SYSTEM_FONT)));
  Select(s.pen, static_cast<PenObject*>(Stock(BLACK_PEN)));
  Select(s.brush, static_cast<BrushObject*>(Stock(WHITE_BRUSH)));
  Select(s.palette, static_cast<PaletteObject*>(Stock(DEFAULT_PALETTE)));
  if (dynamic_cast<MemoryDC*>(dc)) Select(s.bitmap, DefaultBitmap());
  contexts.insert(dc);
  if (MetafileDC* m = dc->AsMetafile()) recorders.insert(m);
}

void ObjectRegistry::ReleaseContext(DC* dc) {
  if (dc->State().bitmap) ReleaseBitmapWork(*dc->State().bitmap);
  for (const DcState& saved : dc->Saved()) Release(saved);
  Release(dc->State());
  contexts.erase(dc);
  if (MetafileDC* m = dc->AsMetafile()) recorders.erase(m);
  delete dc;
}

// --- mapping ---------------------------------------------------------------------------

void DC::ToDevice(double& x, double& y) const {
  const DcState& s = state_;
  const XForm& w = s.world;
  const double px = x * w.eM11 + y * w.eM21 + w.eDx;
  const double py = x * w.eM12 + y * w.eM22 + w.eDy;
  x = (px - s.windowOrg.x) * s.viewportExt.cx / s.windowExt.cx + s.viewportOrg.x;
  y = (py - s.windowOrg.y) * s.viewportExt.cy / s.windowExt.cy + s.viewportOrg.y;
}

bool DC::ToLogical(double& x, double& y) const {
  const DcState& s = state_;
  if (s.viewportExt.cx == 0 || s.viewportExt.cy == 0) return false;
  const double px = (x - s.viewportOrg.x) * s.windowExt.cx / s.viewportExt.cx + s.windowOrg.x;
  const double py = (y - s.viewportOrg.y) * s.windowExt.cy / s.viewportExt.cy + s.windowOrg.y;
  const XForm& w = s.world;
  const double det = double{w.eM11} * w.eM22 - double{w.eM12} * w.eM21;
  if (det == 0) return false;
  const double qx = px - w.eDx, qy = py - w.eDy;
  x = (qx * w.eM22 - qy * w.eM21) / det;
  y = (qy * w.eM11 - qx * w.eM12) / det;
  return true;
}

namespace {
int32_t RoundToInt(double v) {
  if (!(v > -2147483648.0)) return INT32_MIN;  // also NaN
  if (v >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(std::floor(v + 0.5));
}
}  // namespace

Point DC::ToDevicePoint(int32_t x, int32_t y) const {
  double dx = x, dy = y;
  ToDevice(dx, dy);
  return {RoundToInt(dx), RoundToInt(dy)};
}

double DC::ScaleX() const {
  const DcState& s = state_;
  const double px = std::fabs(double(s.viewportExt.cx) / s.windowExt.cx);
  const double py = std::fabs(double(s.viewportExt.cy) / s.windowExt.cy);
  return std::hypot(s.world.eM11 * px, s.world.eM12 * py);
}

double DC::ScaleY() const {
  const DcState& s = state_;
  const double px = std::fabs(double(s.viewportExt.cx) / s.windowExt.cx);
  const double py = std::fabs(double(s.viewportExt.cy) / s.windowExt.cy);
  return std::hypot(s.world.eM21 * px, s.world.eM22 * py);
}

bool DC::Identity() const { return ScaleX() == 1.0 && ScaleY() == 1.0; }

const SizedFont* DC::RealisedFont() {
  FontObject* font = state_.font;
  if (!font || !font->Sized()) return nullptr;
  if (Identity()) return font->Sized();
  LogFont lf = font->Log();
  lf.lfHeight = RoundToInt(lf.lfHeight * ScaleY());
  lf.lfWidth = RoundToInt(lf.lfWidth * ScaleX());
  if (lf.lfHeight == 0 && font->Log().lfHeight != 0) lf.lfHeight = font->Log().lfHeight < 0 ? -1 : 1;
  if (realised_ && realisedFor_ == font && std::memcmp(&realisedLog_, &lf, sizeof lf) == 0) return realised_.get();
  realised_.reset();
  realisedFor_ = nullptr;
  try {
    realised_ = std::make_unique<SizedFont>(lf, font->Sized()->GetFace());
  } catch (const rtl::Exception&) {
    return nullptr;
  }
  realisedFor_ = font;
  realisedLog_ = lf;
  return realised_.get();
}

int MemoryDC::DeviceCaps(int index) const { return ScreenDC().DeviceCaps(index); }

// --- contexts and objects ------------------------------------------------------------

HDC GetDC() {
  ObjectRegistry& r = ObjectRegistry::Get();
  RegistryLock guard(r.lock);
  auto dc = std::make_unique<ScreenDC>();
  r.AddContext(dc.get());
  return dc.release();
}

bool ReleaseDC(HDC dc) {
  ObjectRegistry& r = ObjectRegistry::Get();
  RegistryLock guard(r.lock);
  if (!r.Live(dc) || dc->AsMetafile()) return false;
  r.ReleaseContext(dc);
  return true;
}

HDC CreateCompatibleDC(HDC) {
  ObjectRegistry& r = ObjectRegistry::Get();
  RegistryLock guard(r.lock);
  auto dc = std::make_unique<MemoryDC>();
  r.AddContext(dc.get());
  return dc.release();
}

bool DeleteDC(HDC dc) {
  ObjectRegistry& r = ObjectRegistry::Get();
  RegistryLock guard(r.lock);
  if (!r.Live(dc)) return false;
  r.ReleaseContext(dc);
  return true;
}

int GetDeviceCaps(HDC dc, int index) {
  ObjectRegistry& r = ObjectRegistry::Get();
  RegistryLock guard(r.lock);
  return r.Live(dc) ? dc->DeviceCaps(index) : 0;
}

HFONT CreateFontIndirect(const LogFont& lf) {
  auto font = std::make_unique<FontObject>(lf, false);
  ObjectRegistry& r = ObjectRegistry::Get();
  RegistryLock guard(r.lock);
  return r.Add(std::move(font));
}

HFONT CreateFontForFace(const LogFont& lf, const Face& face) {
  std::unique_ptr<SizedFont> sized;
  try {
    sized = std::make_unique<SizedFont>(lf, face);
  } catch (const rtl::Exception&) {
    return nullptr;
  }
  auto font = std::make_unique<FontObject>(lf, std::move(sized));
  ObjectRegistry& r = ObjectRegistry::Get();
  RegistryLock guard(r.lock);
  return r.Add(std::move(font));
}

HGDIOBJ GetStockObject(int index) {
  ObjectRegistry& r = ObjectRegistry::Get();
  RegistryLock guard(r.lock);
  return r.Stock(index);
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  ObjectRegistry& r = ObjectRegistry::Get();
  RegistryLock guard(r.lock);
  if (!r.Live(dc) || !r.Live(object)) return nullptr;
  DcState& s = dc->State();
  GdiObject* previous = nullptr;
  switch (object->GetKind()) {
    case GdiObject::Kind::Font: previous = r.Select(s.font, static_cast<FontObject*>(object)); break;
    case GdiObject::Kind::Pen: previous = r.Select(s.pen, static_cast<PenObject*>(object)); break;
    case GdiObject::Kind::Brush: previous = r.Select(s.brush, static_cast<BrushObject*>(object)); break;
    case GdiObject::Kind::Bitmap: {
      // Only memory contexts hold bitmaps, and a bitmap sits in one at a time.
      if (dynamic_cast<MemoryDC*>(dc) == nullptr) return nullptr;
      auto* bitmap = static_cast<BitmapObject*>(object);
      if (bitmap != s.bitmap && !bitmap->IsStock())
        for (DC* other : r.contexts)
          if (other->State().bitmap == bitmap) return nullptr;
      // Drawing done through work pixels goes back into the bitmap's own format.
      if (s.bitmap && s.bitmap != bitmap) ReleaseBitmapWork(*s.bitmap);
      return r.Select(s.bitmap, bitmap);
    }
    case GdiObject::Kind::Palette:  // SelectPalette
    case GdiObject::Kind::Region:   // SelectClipRgn
      return nullptr;
  }
  if (MetafileDC* m = dc->AsMetafile()) m->RecordSelect(object);
  return previous;
}

// The previous object may have been freed by this very selection (it was
// deleted while selected), so its handle is converted without touching it.
template <class T>
T* AsHandle(HGDIOBJ object) {
  return reinterpret_cast<T*>(object);
}

HFONT SelectObject(HDC dc, HFONT font) { return AsHandle<FontObject>(SelectObject(dc, static_cast<HGDIOBJ>(font))); }
HPEN SelectObject(HDC dc, HPEN pen) { return AsHandle<PenObject>(SelectObject(dc, static_cast<HGDIOBJ>(pen))); }
HBRUSH SelectObject(HDC dc, HBRUSH brush) {
  return AsHandle<BrushObject>(SelectObject(dc, static_cast<HGDIOBJ>(brush)));
}
HBITMAP SelectObject(HDC dc, HBITMAP bitmap) {
  return AsHandle<BitmapObject>(SelectObject(dc, static_cast<HGDIOBJ>(bitmap)));
}

HFONT GetCurrentFont(HDC dc) {
  ObjectRegistry& r = ObjectRegistry::Get();
  RegistryLock guard(r.lock);
  return r.Live(dc) ? dc->Font() : nullptr;
}

bool DeleteObject(HGDIOBJ object) {
  ObjectRegistry& r = ObjectRegistry::Get();
  RegistryLock guard(r.lock);
  return r.Delete(object);
}

bool DeleteObject(HFONT o) { return DeleteObject(static_cast<HGDIOBJ>(o)); }
bool DeleteObject(HPEN o) { return DeleteObject(static_cast<HGDIOBJ>(o)); }
bool DeleteObject(HBRUSH o) { return DeleteObject(static_cast<HGDIOBJ>(o)); }
bool DeleteObject(HPALETTE o) { return DeleteObject(static_cast<HGDIOBJ>(o)); }
bool DeleteObject(HRGN o) { return DeleteObject(static_cast<HGDIOBJ>(o)); }
bool DeleteObject(HBITMAP o) { return DeleteObject(static_cast<HGDIOBJ>(o)); }

bool GetObjectW(HFONT font, LogFont& out) {
  ObjectRegistry& r = ObjectRegistry::Get();
  RegistryLock guard(r.lock);
  if (!r.LiveAs<FontObject>(font, GdiObject::Kind::Font)) return false;
  out = font->Log();
  return true;
}

const SizedFont* SelectedFont(HDC dc) {
  ObjectRegistry& r = ObjectRegistry::Get();
  RegistryLock guard(r.lock);
  if (!r.Live(dc)) return nullptr;
  return dc->RealisedFont();
}

bool TextEdges(HDC dc, std::u16string_view text, std::vector<int64_t>& edges, int32_t* height) {
  ObjectRegistry& r = ObjectRegistry::Get();
  RegistryLock guard(r.lock);
  if (!r.Live(dc)) return false;
  const SizedFont* font = dc->RealisedFont();
  if (!font) return false;
  const DcState& s = dc->State();
  const double sx = dc->ScaleX(), sy = dc->ScaleY();
  const bool identity = dc->Identity();
  const int32_t extra = identity ? s.characterExtra : RoundToInt(s.characterExtra * sx);
  font->Extent(text, extra, &edges);
  if (s.breakCount > 0 && s.breakExtra != 0) {
    // The extra is shared out over the break characters, the remainder one
    // unit at a time to the first of them.
    const int64_t total = identity ? s.breakExtra : RoundToInt(s.breakExtra * sx);
    const int64_t each = total / s.breakCount, rest = total % s.breakCount;
    const char16_t breakChar = font->Metrics().tmBreakChar;
    int64_t shift = 0, k = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == breakChar) {
        shift += each + (k < std::abs(rest) ? (rest < 0 ? -1 : 1) : 0);
        ++k;
      }
      edges[i] += shift;
    }
  }
  if (!identity && sx > 0)
    for (int64_t& e : edges) e = RoundToInt(e / sx);
  if (height) {
    const int32_t h = font->Metrics().tmHeight;
    *height = identity || sy <= 0 ? h : RoundToInt(h / sy);
  }
  return true;
}

bool LogicalTextMetrics(HDC dc, TextMetricW& tm) {
  ObjectRegistry& r = ObjectRegistry::Get();
  RegistryLock guard(r.lock);
  if (!r.Live(dc)) return false;
  const SizedFont* font = dc->RealisedFont();
  if (!font) return false;
  tm = font->Metrics();
  if (dc->Identity() || dc->ScaleX() <= 0 || dc->ScaleY() <= 0) return true;
  const double sx = dc->ScaleX(), sy = dc->ScaleY();
  for (int32_t* v : {&tm.tmHeight, &tm.tmAscent, &tm.tmDescent, &tm.tmInternalLeading, &tm.tmExternalLeading})
    *v = RoundToInt(*v / sy);
  for (int32_t* v : {&tm.tmAveCharWidth, &tm.tmMaxCharWidth, &tm.tmOverhang}) *v = RoundToInt(*v / sx);
  return true;
}

}  // namespace gdi
