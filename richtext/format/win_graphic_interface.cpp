#include "richtext/format/win_graphic_interface.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <unordered_set>

#include "platform/gdi/canvas.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/image_list.h"
#include "platform/print/printer_dc.h"
#include "platform/shaping/string_analysis.h"
#include "richtext/format/text_args.h"
#include "richtext/import/shared_funcs.h"

namespace richtext {

using detail::A;
using detail::NoLetterSpacing;
using detail::W;

namespace {

gdi::COLORREF Rgb(graphics::Color c) { return static_cast<gdi::COLORREF>(graphics::ColorToRGB(c)); }

// A canvas over a context of its own, freed with the canvas.
class OwnedCanvas : public gdi::Canvas {
 public:
  enum Kind { Screen, Memory };
  OwnedCanvas(gdi::HDC dc, Kind kind) : gdi::Canvas(dc), kind_(kind) {}
  ~OwnedCanvas() override {
    const gdi::HDC dc = Handle();
    SetHandle(nullptr);  // the canvas's objects leave the context first
    if (!dc) return;
    if (kind_ == Screen) gdi::ReleaseDC(dc);
    else gdi::DeleteDC(dc);
  }

 private:
  Kind kind_;
};

uint32_t PlacementFlags(bool Unicode, bool ligatures) {
  uint32_t flags = gdi::GCP_DIACRITIC | gdi::GCP_GLYPHSHAPE | gdi::GCP_REORDER;
  if (Unicode || ligatures) flags |= gdi::GCP_LIGATE;
  return flags;
}

// Character placement of the string; 0 on failure (or for byte text that is
// not one character a byte).
uint32_t Place(gdi::HDC dc, const void* Str, int Length, bool Unicode, uint32_t flags, shaping::GcpResults& r) {
  if (Length <= 0) return 0;
  if (Unicode) return shaping::GetCharacterPlacementW(dc, W(Str, Length), r, flags);
  std::u16string wide;
  if (!detail::WidenOneToOne(dc, Str, Length, wide)) return 0;
  return shaping::GetCharacterPlacementW(dc, wide, r, flags);
}

bool Extents(gdi::HDC dc, const void* Str, int Length, bool Unicode, int* edges, gdi::Size& size) {
  return Unicode ? gdi::GetTextExtentExPointW(dc, W(Str, Length), -1, nullptr, edges, size)
                 : gdi::GetTextExtentExPointA(dc, A(Str, Length), -1, nullptr, edges, size);
}

graphics::Font FontOfLogFont(const gdi::LogFont& lf, int ppi) {
  graphics::Font f;
  f.SetPixelsPerInch(ppi);
  f.SetName(lf.FaceName());
  f.SetHeight(lf.lfHeight);
  f.SetWidth(lf.lfWidth);
  graphics::FontStyles style;
  if (lf.lfWeight >= gdi::FW_BOLD) style.Include(graphics::FontStyle::fsBold);
  if (lf.lfItalic) style.Include(graphics::FontStyle::fsItalic);
  if (lf.lfUnderline) style.Include(graphics::FontStyle::fsUnderline);
  if (lf.lfStrikeOut) style.Include(graphics::FontStyle::fsStrikeOut);
  f.SetStyle(style);
  f.SetCharset(lf.lfCharSet);
  f.SetOrientation(lf.lfEscapement);
  const int pitch = lf.lfPitchAndFamily & 3;
  f.SetPitch(pitch == gdi::FIXED_PITCH      ? graphics::FontPitch::fpFixed
             : pitch == gdi::VARIABLE_PITCH ? graphics::FontPitch::fpVariable
                                            : graphics::FontPitch::fpDefault);
  if (lf.lfQuality <= gdi::CLEARTYPE_NATURAL_QUALITY) f.SetQuality(static_cast<graphics::FontQuality>(lf.lfQuality));
  return f;
}

// A bitmap selected into a memory context, both freed at the end of the scope.
struct SelectedBitmap {
  gdi::HDC mem = gdi::CreateCompatibleDC(nullptr);
  gdi::HBITMAP bitmap = nullptr;
  gdi::HBITMAP previous = nullptr;
  explicit SelectedBitmap(gdi::HBITMAP b) : bitmap(b) {
    if (mem && bitmap) previous = gdi::SelectObject(mem, bitmap);
  }
  ~SelectedBitmap() {
    if (mem && previous) gdi::SelectObject(mem, previous);
    if (mem) gdi::DeleteDC(mem);
    if (bitmap) gdi::DeleteObject(bitmap);
  }
  bool Ok() const { return mem && bitmap; }
};

}  // namespace

// --- text ------------------------------------------------------------------------------------

void TRVWinGraphicInterface::TextOut(gdi::Canvas& Canvas, int X, int Y, const void* Str, int Length, bool Unicode,
                                     bool) {
  const gdi::HDC dc = DrawDC(Canvas);
  if (Unicode) gdi::TextOutW(dc, X, Y, W(Str, Length));
  else gdi::TextOutA(dc, X, Y, A(Str, Length));
}

gdi::Size TRVWinGraphicInterface::TextSizeBasic(gdi::Canvas& Canvas, const void* Str, int Length, bool Unicode,
                                                bool BiDi) {
  const gdi::HDC dc = FontDC(Canvas);
  gdi::Size size;
  const int extra = gdi::GetTextCharacterExtra(dc);
  if (BiDi && Length > 0 && extra != 0) {
    NoLetterSpacing noSpacing(dc);
    const bool ok = Unicode ? gdi::GetTextExtentPoint32W(dc, W(Str, Length), size)
                            : gdi::GetTextExtentPoint32A(dc, A(Str, Length), size);
    if (!ok) return {};
    shaping::GcpResults r;
    const uint32_t placed = Place(dc, Str, Length, Unicode, PlacementFlags(Unicode, FontHasLigationGlyphs(Canvas)), r);
    if ((placed >> 16) > 0) {
      const int n = std::min<int>(Length, static_cast<int>(r.dx.size()));
      size.cx += GetCharSpacingWidthDelta(nullptr, n, extra, r.dx.data(), Unicode);
    } else {
      // Text placement refuses (a run too long to place): the spacing still
      // counts, over the characters' own advances.
      std::vector<int> widths(static_cast<size_t>(Length));
      gdi::Size whole;
      if (Extents(dc, Str, Length, Unicode, widths.data(), whole)) {
        for (int i = Length - 1; i >= 1; --i) widths[size_t(i)] -= widths[size_t(i - 1)];
        size.cx += GetCharSpacingWidthDelta(nullptr, Length, extra, widths.data(), Unicode);
      }
    }
    return size;
  }
  const bool ok = Unicode ? gdi::GetTextExtentPoint32W(dc, W(Str, Length), size)
                          : gdi::GetTextExtentPoint32A(dc, A(Str, Length), size);
  return ok ? size : gdi::Size{};
}

uint32_t TRVWinGraphicInterface::GetOutlineTextMetrics(gdi::Canvas& Canvas, uint32_t Size,
                                                       gdi::OutlineTextMetricW* POTM) {
  gdi::OutlineTextMetricW otm;
  if (!gdi::GetOutlineTextMetricsW(FontDC(Canvas), otm)) return 0;
  if (POTM && Size > 0) *POTM = otm;
  return sizeof(gdi::OutlineTextMetricW);
}

bool TRVWinGraphicInterface::GetTextMetrics(gdi::Canvas& Canvas, gdi::TextMetricW& TM) {
  TM = gdi::TextMetricW();
  return gdi::GetTextMetricsW(FontDC(Canvas), TM);
}

bool TRVWinGraphicInterface::FontHasLigationGlyphs(gdi::Canvas& Canvas) {
  return (gdi::GetFontLanguageInfo(FontDC(Canvas)) & gdi::GCP_LIGATE) != 0;
}

void TRVWinGraphicInterface::SetTextAlign(gdi::Canvas& Canvas, uint32_t Flags) {
  gdi::SetTextAlign(FontDC(Canvas), Flags);
}
uint32_t TRVWinGraphicInterface::GetTextAlign(gdi::Canvas& Canvas) { return gdi::GetTextAlign(FontDC(Canvas)); }
int TRVWinGraphicInterface::GetTextCharacterExtra(gdi::Canvas& Canvas) {
  return gdi::GetTextCharacterExtra(FontDC(Canvas));
}
void TRVWinGraphicInterface::SetTextCharacterExtra(gdi::Canvas& Canvas, int CharExtra) {
  gdi::SetTextCharacterExtra(FontDC(Canvas), CharExtra);
}

// Every extent here is a sum of advances, so the fitting part is found from
// one set of cumulative edges: the answer for each prefix without measuring
// each prefix again, in time linear in the length.
void TRVWinGraphicInterface::GetTextExtentExPoint(gdi::Canvas& Canvas, const void* Str, int Length, int MaxExtent,
                                                  bool Unicode, bool BiDi, int* PCoords, int& Fit,
                                                  gdi::Size& Size) {
  Fit = 0;
  Size = {};
  const gdi::HDC dc = FontDC(Canvas);
  if (Length <= 0) {
    Size = TextSize(Canvas, Str, 0, Unicode, BiDi);
    return;
  }
  const int extra = gdi::GetTextCharacterExtra(dc);
  const size_t n = size_t(Length);
  std::vector<int> edges(n);
  if (!BiDi || extra == 0) {
    gdi::Size whole;
    if (Extents(dc, Str, Length, Unicode, edges.data(), whole)) {
      std::vector<int> kept = edges;
      if (Unicode) AdjustCoordArray(static_cast<const char16_t*>(Str), Length, kept.data());
      while (Fit < Length && kept[size_t(Fit)] <= MaxExtent) ++Fit;
      if (PCoords) {
        const bool corrected = Unicode && !BiDi && kept != edges;
        std::copy(corrected ? kept.begin() : edges.begin(), corrected ? kept.end() : edges.end(), PCoords);
      }
      Size.cy = whole.cy;
      Size.cx = Fit == Length ? whole.cx : Fit > 0 ? edges[size_t(Fit - 1)] : 0;
      return;
    }
  }
  // Bidirectional text with letter spacing: the spacing as placement would
  // add it, character by character over the unspaced advances.
  gdi::Size whole;
  {
    NoLetterSpacing noSpacing(dc);
    if (!Extents(dc, Str, Length, Unicode, edges.data(), whole)) return;
  }
  const char16_t* w = Unicode ? static_cast<const char16_t*>(Str) : nullptr;
  int64_t sum = 0;
  int previous = 0;
  Fit = Length;
  for (int i = 0; i < Length; ++i) {
    int advance = edges[size_t(i)] - previous;
    previous = edges[size_t(i)];
    if (w && detail::IsInvisibleForWidth(w[i]) && (w[i] == 0x00AD || !rtl::IsWindowsNT6OrLater())) {
      advance = 0;
    } else {
      advance += GetCharSpacingWidthDelta(nullptr, 1, extra, &advance, false);
    }
    if (sum + advance > MaxExtent) {
      Fit = i;
      break;
    }
    sum += advance;
    if (PCoords) PCoords[i] = static_cast<int>(std::min<int64_t>(sum, INT_MAX));
  }
  Size.cx = static_cast<int>(std::min<int64_t>(sum, INT_MAX));
  Size.cy = whole.cy;
}

void TRVWinGraphicInterface::SetLogFont(gdi::Canvas& Canvas, const gdi::LogFont& LogFont) {
  Canvas.SetFont(FontOfLogFont(LogFont, Canvas.Font().PixelsPerInch()));
}

gdi::HFONT TRVWinGraphicInterface::SetFontHandle(gdi::Canvas& Canvas, gdi::HFONT FontHandle) {
  return gdi::SelectObject(FontDC(Canvas), FontHandle);
}

void TRVWinGraphicInterface::SetDiagonalBrush(gdi::Canvas& Canvas, graphics::Color BackColor,
                                              graphics::Color ForeColor, int XOrg, int YOrg) {
  Canvas.Brush().SetBitmap(nullptr);
  Canvas.Brush().SetColor(ForeColor);
  Canvas.Brush().SetStyle(graphics::bsFDiagonal);
  const gdi::HDC dc = DrawDC(Canvas);
  gdi::SetBkColor(dc, Rgb(BackColor));
  gdi::SetBkMode(dc, gdi::OPAQUE);
  // Hatches are laid from the device origin here; the origin asked for is
  // the one a screen scroll would keep, which a page does not need.
  (void)XOrg;
  (void)YOrg;
}

// --- canvases ----------------------------------------------------------------------------------

std::unique_ptr<gdi::Canvas> TRVWinGraphicInterface::CreateScreenCanvas() {
  return std::make_unique<OwnedCanvas>(gdi::GetDC(), OwnedCanvas::Screen);
}

void TRVWinGraphicInterface::DestroyScreenCanvas(std::unique_ptr<gdi::Canvas> Canvas) { Canvas.reset(); }

std::unique_ptr<gdi::Canvas> TRVWinGraphicInterface::CreateCompatibleCanvas(gdi::Canvas& Canvas) {
  const gdi::HDC source = FontDC(Canvas);
  auto canvas = std::make_unique<OwnedCanvas>(gdi::CreateCompatibleDC(source), OwnedCanvas::Memory);
  const gdi::HDC dc = canvas->Handle();
  if (gdi::GetGraphicsMode(source) == gdi::GM_ADVANCED) {
    gdi::SetGraphicsMode(dc, gdi::GM_ADVANCED);
    gdi::XForm x;
    if (gdi::GetWorldTransform(source, x)) gdi::SetWorldTransform(dc, x);
  }
  canvas->Font().SetPixelsPerInch(Canvas.Font().PixelsPerInch());
  return canvas;
}

void TRVWinGraphicInterface::DestroyCompatibleCanvas(std::unique_ptr<gdi::Canvas> Canvas) { Canvas.reset(); }

std::unique_ptr<gdi::Canvas> TRVWinGraphicInterface::CreatePrinterCanvas() {
  const gdi::HDC dc = print::CreatePrinterDC();
  if (!dc) return nullptr;
  auto canvas = std::make_unique<OwnedCanvas>(dc, OwnedCanvas::Memory);
  canvas->Font().SetPixelsPerInch(gdi::GetDeviceCaps(dc, gdi::LOGPIXELSY));
  return canvas;
}

// --- mapping -----------------------------------------------------------------------------------

void TRVWinGraphicInterface::GetViewportExtEx(gdi::Canvas& Canvas, gdi::Size& Size) {
  gdi::GetViewportExtEx(FontDC(Canvas), Size);
}
void TRVWinGraphicInterface::GetViewportOrgEx(gdi::Canvas& Canvas, gdi::Point& Point) {
  gdi::GetViewportOrgEx(FontDC(Canvas), Point);
}
void TRVWinGraphicInterface::GetWindowExtEx(gdi::Canvas& Canvas, gdi::Size& Size) {
  gdi::GetWindowExtEx(FontDC(Canvas), Size);
}
void TRVWinGraphicInterface::GetWindowOrgEx(gdi::Canvas& Canvas, gdi::Point& Point) {
  gdi::GetWindowOrgEx(FontDC(Canvas), Point);
}
void TRVWinGraphicInterface::SetViewportExtEx(gdi::Canvas& Canvas, int XExt, int YExt, gdi::Size* Size) {
  gdi::SetViewportExtEx(FontDC(Canvas), XExt, YExt, Size);
}
void TRVWinGraphicInterface::SetViewportOrgEx(gdi::Canvas& Canvas, int X, int Y, gdi::Point* Point) {
  gdi::SetViewportOrgEx(FontDC(Canvas), X, Y, Point);
}
void TRVWinGraphicInterface::SetWindowExtEx(gdi::Canvas& Canvas, int XExt, int YExt, gdi::Size* Size) {
  gdi::SetWindowExtEx(FontDC(Canvas), XExt, YExt, Size);
}
void TRVWinGraphicInterface::SetWindowOrgEx(gdi::Canvas& Canvas, int X, int Y, gdi::Point* Point) {
  gdi::SetWindowOrgEx(FontDC(Canvas), X, Y, Point);
}
int TRVWinGraphicInterface::GetMapMode(gdi::Canvas& Canvas) { return gdi::GetMapMode(FontDC(Canvas)); }
int TRVWinGraphicInterface::SetMapMode(gdi::Canvas& Canvas, int Mode) { return gdi::SetMapMode(FontDC(Canvas), Mode); }

bool TRVWinGraphicInterface::SetGraphicsMode(gdi::Canvas& Canvas, bool Advanced) {
  const gdi::HDC dc = FontDC(Canvas);
  const bool was = gdi::GetGraphicsMode(dc) == gdi::GM_ADVANCED;
  if (was != Advanced) {
    if (was) gdi::ModifyWorldTransform(dc, nullptr, gdi::MWT_IDENTITY);
    gdi::SetGraphicsMode(dc, Advanced ? gdi::GM_ADVANCED : gdi::GM_COMPATIBLE);
  }
  return was;
}

bool TRVWinGraphicInterface::IsAdvancedGraphicsMode(gdi::Canvas& Canvas) {
  return gdi::GetGraphicsMode(FontDC(Canvas)) != gdi::GM_COMPATIBLE;
}
bool TRVWinGraphicInterface::GetWorldTransform(gdi::Canvas& Canvas, gdi::XForm& XForm) {
  return gdi::GetWorldTransform(FontDC(Canvas), XForm);
}
bool TRVWinGraphicInterface::SetWorldTransform(gdi::Canvas& Canvas, const gdi::XForm& XForm) {
  return gdi::SetWorldTransform(FontDC(Canvas), XForm);
}
bool TRVWinGraphicInterface::ModifyWorldTransform(gdi::Canvas& Canvas, const gdi::XForm& XForm) {
  return gdi::ModifyWorldTransform(FontDC(Canvas), &XForm, gdi::MWT_LEFTMULTIPLY);
}

// There are no windows to invalidate: the preview control repaints on its own.
void TRVWinGraphicInterface::InvalidateRect(void*, const gdi::Rect*) {}

// --- clipping ----------------------------------------------------------------------------------

void TRVWinGraphicInterface::IntersectClipRect(gdi::Canvas& Canvas, int X1, int Y1, int X2, int Y2) {
  gdi::IntersectClipRect(FontDC(Canvas), X1, Y1, X2, Y2);
}
void TRVWinGraphicInterface::ExcludeClipRect(gdi::Canvas& Canvas, int X1, int Y1, int X2, int Y2) {
  gdi::ExcludeClipRect(FontDC(Canvas), X1, Y1, X2, Y2);
}
void TRVWinGraphicInterface::IntersectClipRectEx(gdi::Canvas& Canvas, int X1, int Y1, int X2, int Y2,
                                                 gdi::HRGN& Rgn, bool& RgnValid) {
  GetClipRgn(Canvas, Rgn, RgnValid);
  IntersectClipRect(Canvas, X1, Y1, X2, Y2);
}
void TRVWinGraphicInterface::GetClipRgn(gdi::Canvas& Canvas, gdi::HRGN& Rgn, bool& RgnValid) {
  Rgn = gdi::CreateRectRgn(0, 0, 1, 1);
  RgnValid = gdi::GetClipRgn(FontDC(Canvas), Rgn) == 1;
}
void TRVWinGraphicInterface::RemoveClipRgn(gdi::Canvas& Canvas, gdi::HRGN& Rgn, bool& RgnValid) {
  GetClipRgn(Canvas, Rgn, RgnValid);
  gdi::SelectClipRgn(FontDC(Canvas), nullptr);
}
void TRVWinGraphicInterface::RestoreClipRgn(gdi::Canvas& Canvas, gdi::HRGN Rgn, bool RgnValid) {
  gdi::SelectClipRgn(FontDC(Canvas), RgnValid ? Rgn : nullptr);
  if (Rgn) gdi::DeleteObject(Rgn);
}
void TRVWinGraphicInterface::IntersectClipRgn(gdi::Canvas& Canvas, gdi::HRGN Rgn, bool RgnValid) {
  if (RgnValid) gdi::ExtSelectClipRgn(FontDC(Canvas), Rgn, gdi::RGN_AND);
  else gdi::SelectClipRgn(FontDC(Canvas), nullptr);
}
void TRVWinGraphicInterface::UnionClipRgn(gdi::Canvas& Canvas, gdi::HRGN Rgn, bool RgnValid) {
  if (RgnValid) gdi::ExtSelectClipRgn(FontDC(Canvas), Rgn, gdi::RGN_OR);
}
void TRVWinGraphicInterface::FreeClipRgn(gdi::HRGN Rgn, bool) {
  if (Rgn) gdi::DeleteObject(Rgn);
}

int TRVWinGraphicInterface::SaveCanvasState(gdi::Canvas& Canvas) { return gdi::SaveDC(FontDC(Canvas)); }
void TRVWinGraphicInterface::RestoreCanvasState(gdi::Canvas& Canvas, int State) {
  gdi::RestoreDC(FontDC(Canvas), State);
}

// --- shapes and pictures -------------------------------------------------------------------------

void TRVWinGraphicInterface::FillColorRect(gdi::Canvas& Canvas, const gdi::Rect& R, graphics::Color Color) {
  const gdi::HBRUSH brush = gdi::CreateSolidBrush(Rgb(Color));
  gdi::FillRect(DrawDC(Canvas), R, brush);
  gdi::DeleteObject(brush);
}

void TRVWinGraphicInterface::Polyline(gdi::Canvas& Canvas, const gdi::Point* Points, int Count) {
  gdi::Polyline(DrawDC(Canvas), Points, Count);
}

void TRVWinGraphicInterface::DrawBitmap(gdi::Canvas& Canvas, int X, int Y, const graphics::Bitmap& bmp) {
  SelectedBitmap source(gdi::CreateBitmapFromGraphic(bmp));
  if (source.Ok()) gdi::BitBlt(DrawDC(Canvas), X, Y, bmp.Width(), bmp.Height(), source.mem, 0, 0, gdi::SRCCOPY);
}

void TRVWinGraphicInterface::StretchDrawBitmap(gdi::Canvas& Canvas, const gdi::Rect& R, const graphics::Bitmap& bmp) {
  SelectedBitmap source(gdi::CreateBitmapFromGraphic(bmp));
  if (source.Ok())
    gdi::StretchBlt(DrawDC(Canvas), R.left, R.top, R.right - R.left, R.bottom - R.top, source.mem, 0, 0, bmp.Width(),
                    bmp.Height(), gdi::SRCCOPY);
}

void TRVWinGraphicInterface::PrintBitmap(gdi::Canvas& Canvas, const gdi::Rect& R, const graphics::Bitmap& bmp) {
  PrintBitmapDIB(DrawDC(Canvas), R.left, R.top, R.right - R.left, R.bottom - R.top, bmp);
}

// The image with its transparent pixels in a colour it does not use, drawn
// as a transparent bitmap (which metafiles record as mask blits); a blend
// colour mixes half of it into every shown pixel.
void TRVWinGraphicInterface::DrawImageList(gdi::Canvas& Canvas, const graphics::ImageList& ImageList, int Index,
                                           int X, int Y, graphics::Color BlendColor) {
  graphics::Bitmap image = ImageList.Image(Index);
  if (image.Empty()) return;
  const bool blend = BlendColor != graphics::clNone;
  const graphics::Color with = graphics::ColorToRGB(BlendColor);
  std::unordered_set<graphics::Color> used;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      if (!ImageList.Opaque(Index, x, y)) continue;
      graphics::Color c = image.Pixel(x, y) & 0xFFFFFF;
      if (blend)
        c = graphics::RGB(static_cast<uint8_t>((graphics::GetRValue(c) + graphics::GetRValue(with)) / 2),
                          static_cast<uint8_t>((graphics::GetGValue(c) + graphics::GetGValue(with)) / 2),
                          static_cast<uint8_t>((graphics::GetBValue(c) + graphics::GetBValue(with)) / 2));
      image.SetPixel(x, y, c);
      used.insert(c);
    }
  // A key no shown pixel has: among width x height + 1 colours one is free.
  graphics::Color key = 1;
  while (used.count(key)) ++key;
  bool anyTransparent = false;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if (!ImageList.Opaque(Index, x, y)) {
        image.SetPixel(x, y, key);
        anyTransparent = true;
      }
  if (anyTransparent) {
    image.SetTransparentColor(key);
    image.SetTransparent(true);
  }
  Canvas.Draw(X, Y, image);
}

int TRVWinGraphicInterface::GetDeviceCaps(gdi::Canvas& Canvas, int Index) {
  return gdi::GetDeviceCaps(FontDC(Canvas), Index);
}

// The pen made here replaces the canvas's own in the context until the
// canvas's pen changes; it is freed once no longer selected.
void TRVWinGraphicInterface::ConvertPenToGeometric(gdi::Canvas& Canvas) {
  const gdi::HDC dc = DrawDC(Canvas);
  gdi::LogBrush lb;
  lb.lbStyle = gdi::BS_SOLID;
  lb.lbColor = Rgb(Canvas.Pen().GetColor());
  const gdi::HPEN pen = gdi::ExtCreatePen(gdi::PS_GEOMETRIC | gdi::PS_SOLID | gdi::PS_ENDCAP_SQUARE,
                                          static_cast<uint32_t>(Canvas.Pen().Width()), lb, 0, nullptr);
  if (!pen) return;
  gdi::SelectObject(dc, pen);
  gdi::DeleteObject(pen);
}

void TRVWinGraphicInterface::ConvertPenToCosmetic(gdi::Canvas& Canvas) {
  const gdi::HDC dc = DrawDC(Canvas);
  const gdi::HPEN pen = gdi::CreatePen(gdi::PS_SOLID, Canvas.Pen().Width(), Rgb(Canvas.Pen().GetColor()));
  if (!pen) return;
  gdi::SelectObject(dc, pen);
  gdi::DeleteObject(pen);
}

// --- advances ----------------------------------------------------------------------------------

std::unique_ptr<TCustomRVGlyphDXData> TRVWinGraphicInterface::GetGlyphDX(gdi::Canvas& Canvas, const void* Str,
                                                                         int Length, int SpaceCount,
                                                                         int ExtraSpaceWidth, bool Unicode, bool BiDi,
                                                                         bool NeedDX, bool NeedCoords,
                                                                         int LeftNoExpIndex, int RightNoExpIndex) {
  const gdi::HDC dc = FontDC(Canvas);
  const int n = std::max(0, Length);
  if (BiDi && n > 0) {
    const bool ligatures = FontHasLigationGlyphs(Canvas);
    NoLetterSpacing noSpacing(dc);
    auto data = std::make_unique<TRVWinGlyphDXData>();
    shaping::GcpResults r;
    const uint32_t placed = Place(dc, Str, n, Unicode, PlacementFlags(Unicode, ligatures), r);
    const bool wantOrder = NeedCoords || SpaceCount != 0;
    data->PDX.assign(size_t(2) * n + 16, 0);
    data->PGlyphs.assign(size_t(2) * n + 16, 0);
    const size_t glyphs = std::min(r.glyphs.size(), data->PGlyphs.size());
    std::copy_n(r.glyphs.begin(), glyphs, data->PGlyphs.begin());
    std::copy_n(r.dx.begin(), std::min(r.dx.size(), data->PDX.size()), data->PDX.begin());
    data->nGlyphs = static_cast<int>(glyphs);
    if (wantOrder) {
      data->POrder.assign(size_t(n), 0);
      for (size_t i = 0; i < size_t(n) && i < r.order.size(); ++i)
        data->POrder[i] = std::min<int>(static_cast<int>(r.order[i]), n - 1);
    }
    if ((placed >> 16) >= 1 && (!NeedCoords || data->CheckOrder(n))) {
      if (noSpacing.Saved() != 0) ApplyCharSpacingToDX(nullptr, data->nGlyphs, noSpacing.Saved(), data->PDX.data(), Unicode);
      const int* order = wantOrder ? data->POrder.data() : nullptr;
      if (SpaceCount > 0)
        ExpandSpacesInDX(Str, n, Unicode, data->PDX.data(), SpaceCount, ExtraSpaceWidth, order);
      else if (SpaceCount == RV_DISTRIBUTE_SPACING)
        DistributeSpacingToDX(Str, n, Unicode, data->PDX.data(), ExtraSpaceWidth, LeftNoExpIndex, RightNoExpIndex,
                              order);
      if (NeedCoords) {
        data->FillReverseOrder(n);
        data->FillCoordsBiDi(n);
      }
      return data;
    }
  }
  // Left to right: cumulative edges from the plain measure, without limit.
  auto data = std::make_unique<TRVWinGlyphDXData>();
  data->PDX.assign(size_t(n), 0);
  int fit = 0;
  gdi::Size size;
  if (n > 0)
    TRVWinGraphicInterface::GetTextExtentExPoint(Canvas, Str, n, INT_MAX, Unicode, BiDi, data->PDX.data(), fit, size);
  if (SpaceCount != 0) {
    data->MakeCharWidthsLTR(n);
    if (SpaceCount > 0)
      ExpandSpacesInDX(Str, n, Unicode, data->PDX.data(), SpaceCount, ExtraSpaceWidth, nullptr);
    else if (SpaceCount == RV_DISTRIBUTE_SPACING)
      DistributeSpacingToDX(Str, n, Unicode, data->PDX.data(), ExtraSpaceWidth, LeftNoExpIndex, RightNoExpIndex,
                            nullptr);
    if (NeedCoords) data->FillCoordsLTR2(n);
  } else {
    if (NeedCoords) data->FillCoordsLTR(n);
    if (NeedDX) data->MakeCharWidthsLTR(n);
  }
  return data;
}

void TRVWinGraphicInterface::TextOutWithDX(gdi::Canvas& Canvas, int X, int Y, const void* Str, int Length,
                                           bool Unicode, bool ForMetafile, const TCustomRVGlyphDXData& Data) {
  const gdi::HDC dc = DrawDC(Canvas);
  NoLetterSpacing noSpacing(dc);
  const auto* win = dynamic_cast<const TRVWinGlyphDXData*>(&Data);
  if (win && win->nGlyphs > 0 && !ForMetafile && win->PDX.size() >= size_t(win->nGlyphs)) {
    const std::u16string_view glyphs(reinterpret_cast<const char16_t*>(win->PGlyphs.data()), size_t(win->nGlyphs));
    gdi::ExtTextOutW(dc, X, Y, gdi::ETO_GLYPH_INDEX, nullptr, glyphs, win->PDX.data());
    return;
  }
  // Advances only when there is one for every character.
  const int* dx = Length > 0 && Data.PDX.size() >= size_t(Length) ? Data.PDX.data() : nullptr;
  if (Unicode) gdi::ExtTextOutW(dc, X, Y, 0, nullptr, W(Str, Length), dx);
  else gdi::ExtTextOutA(dc, X, Y, 0, nullptr, A(Str, Length), dx);
}

void TRVWinGraphicInterface::GetDXAndOrder(gdi::Canvas& Canvas, const void* Str, int* POrder, int* PDX, bool BiDi,
                                           bool Unicode, int Length) {
  if (Length <= 0) return;
  const gdi::HDC dc = FontDC(Canvas);
  if (BiDi) {
    shaping::GcpResults r;
    const uint32_t placed =
        Place(dc, Str, Length, Unicode, PlacementFlags(Unicode, FontHasLigationGlyphs(Canvas)), r);
    if (placed != 0 && r.dx.size() >= size_t(Length) && r.order.size() >= size_t(Length)) {
      for (int i = 0; i < Length; ++i) {
        PDX[i] = r.dx[size_t(i)];
        if (POrder) POrder[i] = std::min<int>(static_cast<int>(r.order[size_t(i)]), Length - 1);
      }
      return;
    }
  }
  int fit = 0;
  gdi::Size size;
  TRVWinGraphicInterface::GetTextExtentExPoint(Canvas, Str, Length, INT_MAX, Unicode, false, PDX, fit, size);
  for (int i = Length - 1; i >= 1; --i) PDX[i] -= PDX[i - 1];
  if (POrder)
    for (int i = 0; i < Length; ++i) POrder[i] = i;
}

int TRVWinGraphicInterface::GetExpandableCharCount(gdi::Canvas& Canvas, const void* Str, int Length, bool Unicode,
                                                   bool BiDi) {
  if (Length <= 0) return 0;
  std::vector<int> dx(static_cast<size_t>(Length)), order(static_cast<size_t>(Length));
  GetDXAndOrder(Canvas, Str, order.data(), dx.data(), BiDi, Unicode, Length);
  const std::vector<bool> starts = RVClusterStarts(Str, Length, Unicode);
  int count = 0;
  for (int i = 0; i < Length; ++i)
    if (dx[size_t(order[size_t(i)])] != 0 && starts[size_t(i)]) ++count;
  return count;
}

void TRVWinGraphicInterface::GetOutermostNonExpandableCharacters(gdi::Canvas& Canvas, const void* Str, int Length,
                                                                 bool Unicode, bool BiDi, bool, bool Right,
                                                                 int& LeftIndex, int& RightIndex) {
  LeftIndex = -1;
  RightIndex = -1;
  if (Length <= 0 || !Right) return;
  std::vector<int> dx(static_cast<size_t>(Length)), order(static_cast<size_t>(Length));
  GetDXAndOrder(Canvas, Str, order.data(), dx.data(), BiDi, Unicode, Length);
  const std::vector<bool> starts = RVClusterStarts(Str, Length, Unicode);
  int best = -1;
  for (int i = Length - 1; i >= 0; --i) {
    const int pos = order[size_t(i)];
    if (dx[size_t(pos)] == 0 || !starts[size_t(i)]) continue;
    if (RightIndex < 0 || pos > best) {
      RightIndex = i;
      best = pos;
    }
  }
}

bool TRVWinGraphicInterface::GetCaretPositions(gdi::Canvas& Canvas, const void* Str, int Length, int SpaceCount,
                                               int ExtraSpaceWidth, bool Unicode, bool BiDi, int* PCP,
                                               int LeftNoExpIndex, int RightNoExpIndex) {
  if (!PCP) return true;
  const int n = std::max(0, Length);
  const gdi::HDC dc = FontDC(Canvas);
  if (BiDi && n > 0) {
    const bool ligatures = FontHasLigationGlyphs(Canvas);
    NoLetterSpacing noSpacing(dc);
    std::fill(PCP, PCP + n + 1, -1);
    shaping::GcpResults r;
    const uint32_t placed = Place(dc, Str, n, Unicode, PlacementFlags(Unicode, ligatures), r);
    if ((placed >> 16) > 0 && r.dx.size() >= size_t(n) && r.order.size() >= size_t(n) &&
        r.classes.size() >= size_t(n)) {
      std::vector<int> dx(r.dx.begin(), r.dx.begin() + n);
      std::vector<int> order(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) order[size_t(i)] = std::min<int>(static_cast<int>(r.order[size_t(i)]), n - 1);
      if (noSpacing.Saved() != 0) ApplyCharSpacingToDX(nullptr, n, noSpacing.Saved(), dx.data(), Unicode);
      std::vector<int> reverse(static_cast<size_t>(n), -1);
      for (int i = 0; i < n; ++i) reverse[size_t(order[size_t(i)])] = i;
      if (Unicode) {
        const char16_t* w = static_cast<const char16_t*>(Str);
        for (int i = 0; i < n; ++i)
          if (w[i] == 0x00AD || (!rtl::IsWindowsNT6OrLater() && (w[i] == 0x200B || w[i] == 0x2060)))
            dx[size_t(order[size_t(i)])] = 0;
      }
      if (SpaceCount > 0)
        ExpandSpacesInDX(Str, n, Unicode, dx.data(), SpaceCount, ExtraSpaceWidth, order.data());
      else if (SpaceCount == RV_DISTRIBUTE_SPACING)
        DistributeSpacingToDX(Str, n, Unicode, dx.data(), ExtraSpaceWidth, LeftNoExpIndex, RightNoExpIndex,
                              order.data());
      int x = 0;
      for (int pos = 0; pos < n; ++pos) {
        const int c = reverse[size_t(pos)];
        const int a = dx[size_t(pos)];
        if (c >= 0) {
          if (r.classes[size_t(c)] == shaping::GCPCLASS_HEBREW) {
            PCP[c + 1] = x;
            if (c == 0) PCP[0] = x + a;
          } else {
            PCP[c + 1] = x + a;
            if (c == 0) PCP[0] = x;
          }
        }
        x += a;
      }
      for (int i = 0; i <= n; ++i)
        if (PCP[i] == -1) PCP[i] = i == 0 ? 0 : PCP[i - 1];
      return true;
    }
  }
  PCP[0] = 0;
  if (n == 0) return true;
  int fit = 0;
  gdi::Size size;
  TRVWinGraphicInterface::GetTextExtentExPoint(Canvas, Str, n, INT_MAX, Unicode, BiDi, PCP + 1, fit, size);
  if (SpaceCount != 0) {
    std::vector<int> left(PCP, PCP + n);
    if (SpaceCount > 0)
      ExpandSpacesInCoords(Str, n, Unicode, left.data(), PCP + 1, nullptr, SpaceCount, ExtraSpaceWidth);
    else if (SpaceCount == RV_DISTRIBUTE_SPACING)
      DistributeSpacingInCoords(Str, n, Unicode, left.data(), PCP + 1, nullptr, ExtraSpaceWidth, LeftNoExpIndex,
                                RightNoExpIndex);
  }
  return true;
}

bool TRVWinGraphicInterface::DoesTextOutSupportSpacing(int, bool BiDi) { return !BiDi; }

bool TRVWinGraphicInterface::PreferMaxFit(gdi::Canvas&, bool, bool UseFormatCanvas, int Length, int EstimFit) {
  if (!UseFormatCanvas) return false;
  return Length / std::max(1, EstimFit) < 6;
}

// Tiles of at most 1000 x 1000 pixels, so that the temporary bitmap stays
// small whatever the rectangle.
void TRVWinGraphicInterface::FillRectAlpha(gdi::Canvas& Canvas, const gdi::Rect& R, graphics::Color Color,
                                           int Opacity) {
  if (Opacity <= 0 || Color == graphics::clNone || R.right <= R.left || R.bottom <= R.top) return;
  if (Opacity >= 255) {
    FillColorRect(Canvas, R, Color);
    return;
  }
  constexpr int kTile = 1000;
  const int64_t width = int64_t{R.right} - R.left, height = int64_t{R.bottom} - R.top;
  const int tw = static_cast<int>(std::min<int64_t>(kTile, width)), th = static_cast<int>(std::min<int64_t>(kTile, height));
  const gdi::HDC dc = DrawDC(Canvas);
  bool ok = false;
  try {
    SelectedBitmap tile(gdi::CreateCompatibleBitmap(nullptr, tw, th));
    if (tile.Ok()) {
      const gdi::HBRUSH brush = gdi::CreateSolidBrush(Rgb(Color));
      gdi::FillRect(tile.mem, gdi::Rect{0, 0, tw, th}, brush);
      gdi::DeleteObject(brush);
      gdi::BlendFunction blend;
      blend.SourceConstantAlpha = static_cast<uint8_t>(Opacity);
      ok = true;
      auto put = [&](int64_t x, int64_t y, int w, int h) {
        ok = ok && gdi::AlphaBlend(dc, static_cast<int>(x), static_cast<int>(y), w, h, tile.mem, 0, 0, w, h, blend);
      };
      const int64_t cols = width / kTile, rows = height / kTile;
      const int restW = static_cast<int>(width % kTile), restH = static_cast<int>(height % kTile);
      for (int64_t row = 0; row < rows && ok; ++row)
        for (int64_t col = 0; col < cols && ok; ++col) put(R.left + col * kTile, R.top + row * kTile, kTile, kTile);
      if (restW != 0)
        for (int64_t row = 0; row < rows && ok; ++row) put(R.left + cols * kTile, R.top + row * kTile, restW, kTile);
      if (restH != 0)
        for (int64_t col = 0; col < cols && ok; ++col) put(R.left + col * kTile, R.top + rows * kTile, kTile, restH);
      if (restW != 0 && restH != 0) put(R.left + cols * kTile, R.top + rows * kTile, restW, restH);
    }
  } catch (...) {
    ok = false;
  }
  if (!ok) FillColorRect(Canvas, R, Color);
}

}  // namespace richtext
