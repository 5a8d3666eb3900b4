#include "docs/framework/vcl_canvas.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/raster/bitmap.h"
#include "platform/raster/flat_picture.h"
#include "platform/raster/graphics.h"
#include "platform/raster/metafile.h"
#include "platform/raster/status.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

namespace framework {

namespace {

// Bell, line feed, vertical tab, form feed, carriage return: they have no
// glyph, so they are drawn as blanks (and alone, not at all).
bool IsBreakCharacter(char16_t c) { return c == 7 || c == 10 || c == 11 || c == 12 || c == 13; }

graphics::Color ColorOf(const TgtRGBColor& c) { return static_cast<graphics::Color>(c.ToColorRef()); }

graphics::FontStyles StylesOf(TgtFontStyles styles) {
  graphics::FontStyles out;
  if (InSet(styles, fsBold)) out.Include(graphics::FontStyle::fsBold);
  if (InSet(styles, fsItalic)) out.Include(graphics::FontStyle::fsItalic);
  if (InSet(styles, fsUnderline)) out.Include(graphics::FontStyle::fsUnderline);
  if (InSet(styles, fsStrikeOut)) out.Include(graphics::FontStyle::fsStrikeOut);
  return out;
}

// An enhanced metafile (EMR_HEADER with its signature), a placeable WMF or
// a plain WMF header (memory or disk type, header size 9 words).
bool IsMetafile(const std::string& b) {
  const auto u8 = [&](size_t i) { return i < b.size() ? static_cast<uint8_t>(b[i]) : 0; };
  if (u8(0) == 1 && u8(1) == 0 && u8(2) == 0 && u8(3) == 0 && b.size() >= 44 && std::memcmp(&b[40], " EMF", 4) == 0)
    return true;
  if (u8(0) == 0xD7 && u8(1) == 0xCD && u8(2) == 0xC6 && u8(3) == 0x9A) return true;
  return (u8(0) == 1 || u8(0) == 2) && u8(1) == 0 && u8(2) == 9 && u8(3) == 0;
}

}  // namespace

TgtVCLCanvas::TgtVCLCanvas(gdi::Canvas& ACanvas) : FCanvas(&ACanvas), FToken(raster::Startup()) {}

TgtVCLCanvas::TgtVCLCanvas() { CreateCanvas(); }

TgtVCLCanvas::~TgtVCLCanvas() {
  FOwnCanvas.reset();
  FMetaFile.reset();
  raster::Shutdown(FToken);
}

void TgtVCLCanvas::CreateCanvas() {
  FOwnCanvas.reset();
  FMetaFile = std::make_unique<graphics::Metafile>();
  FOwnCanvas = std::make_unique<gdi::MetafileCanvas>(*FMetaFile);
  FCanvas = FOwnCanvas.get();
  if (!FToken) FToken = raster::Startup();
}

void TgtVCLCanvas::ApplyFont() {
  if (!Font()) return;  // every caller sets a font first; without one the canvas keeps its own
  graphics::Font& f = FCanvas->Font();
  f.SetName(Font()->Name);
  f.SetSize(Font()->Size);
  f.SetStyle(StylesOf(Font()->Style));
  // Text is coloured by the pen; the font's colour is not used.
  if (Pen()) f.SetColor(ColorOf(Pen()->Color));
}

gdi::Size TgtVCLCanvas::Measure(const std::u16string& AString) {
  ApplyFont();
  return FCanvas->TextExtent(AString);
}

gdi::Size TgtVCLCanvas::MeasurePrefixes(const std::u16string& AString, std::vector<int32_t>& AEnds) {
  ApplyFont();
  AEnds.assign(AString.size(), 0);
  if (AString.empty()) return FCanvas->TextExtent(AString);
  gdi::HDC dc = FCanvas->FontHandle();
  std::vector<int> dx(AString.size());
  gdi::Size size;
  if (!gdi::GetTextExtentExPointW(dc, AString, -1, nullptr, dx.data(), size))
    return TgtBaseCanvas::MeasurePrefixes(AString, AEnds);
  for (size_t i = 0; i < dx.size(); ++i) AEnds[i] = dx[i];
  // The height as Measure gives it: the font's cell height.
  gdi::TextMetricW tm;
  if (gdi::GetTextMetricsW(dc, tm)) size.cy = tm.tmHeight;
  return size;
}

std::unique_ptr<rtl::Stream> TgtVCLCanvas::GetImageStream(const std::vector<uint8_t>& ABytes) {
  return std::make_unique<rtl::MemoryStream>(std::string(ABytes.begin(), ABytes.end()));
}

void TgtVCLCanvas::DrawString(const std::u16string& AString, int32_t ALeft, int32_t ATop, bool AIsHighlighted) {
  if (AString.size() == 1 && IsBreakCharacter(AString[0])) return;
  std::u16string text = AString;
  for (char16_t& c : text)
    if (IsBreakCharacter(c)) c = u' ';
  ApplyFont();
  // The canvas's text output sets the background mode from its brush: a
  // solid brush paints the text cell, a clear one leaves what lies below.
  if (AIsHighlighted && Brush()) {
    FCanvas->Brush().SetStyle(graphics::bsSolid);
    FCanvas->Brush().SetColor(ColorOf(Brush()->Color));
  } else {
    FCanvas->Brush().SetStyle(graphics::bsClear);
  }
  FCanvas->TextOut(ALeft, ATop, text);
}

void TgtVCLCanvas::DrawImage(rtl::Stream* AStream, const gdi::Rect& ARect) {
  if (!AStream) return;
  AStream->Seek(0, rtl::SeekOrigin::Beginning);
  std::string bytes = AStream->ReadAll();
  const raster::RectF dest{static_cast<float>(ARect.left), static_cast<float>(ARect.top),
                           static_cast<float>(ARect.right - ARect.left), static_cast<float>(ARect.bottom - ARect.top)};
  try {
    if (IsMetafile(bytes)) {
      // Replayed as vectors, so its text stays text.
      rtl::MemoryStream source(std::move(bytes));
      std::unique_ptr<raster::Metafile> picture = raster::Replayable(raster::Metafile::FromStream(source));
      raster::Graphics g(FCanvas->Handle());
      g.SetPageUnit(raster::Unit::Pixel);
      g.DrawImage(*picture, dest);
      return;
    }
    rtl::MemoryStream source(std::move(bytes));
    const raster::Bitmap picture(source);
    // Over white first: a replay shows no ALPHABLEND, and alpha over a
    // metafile context would be recorded as one. A picture without alpha
    // (a photo) is drawn as it is, sparing a copy of its pixels.
    std::unique_ptr<raster::Bitmap> composed;
    const raster::PixelFormat format = picture.GetPixelFormat();
    if (format != raster::PixelFormat24bppRGB && format != raster::PixelFormat32bppRGB)
      composed = std::make_unique<raster::Bitmap>(raster::ComposedOnWhite(picture));
    raster::Graphics g(FCanvas->Handle());
    g.SetPageUnit(raster::Unit::Pixel);
    g.SetInterpolationMode(raster::InterpolationMode::HighQuality);
    g.DrawImage(composed ? *composed : picture, dest);
  } catch (const rtl::Exception&) {
    // A picture that does not decode draws nothing.
  }
}

void TgtVCLCanvas::DrawLine(const gdi::Point& AStartPoint, const gdi::Point& AEndPoint) {
  FCanvas->Pen().SetWidth(Pen()->Width);
  FCanvas->Pen().SetColor(ColorOf(Pen()->Color));
  FCanvas->MoveTo(AStartPoint.x, AStartPoint.y);
  FCanvas->LineTo(AEndPoint.x, AEndPoint.y);
}

void TgtVCLCanvas::DrawRect(const gdi::Rect& ARect, bool AIsFill, bool AIsStroke) {
  if (Brush()) FCanvas->Brush().SetColor(ColorOf(Brush()->Color));
  if (AIsFill) FCanvas->FillRect(ARect);
  if (AIsStroke) {
    // The frame is painted with the brush, one unit wide, in the pen's colour.
    if (Pen()) FCanvas->Brush().SetColor(ColorOf(Pen()->Color));
    FCanvas->FrameRect(ARect);
  }
}

std::unique_ptr<TgtBaseCanvas> MakeVCLCanvas(gdi::Canvas* ATarget) {
  if (ATarget) return std::make_unique<TgtVCLCanvas>(*ATarget);
  return std::make_unique<TgtVCLCanvas>();
}

}  // namespace framework
