#pragma once
// The framework's one concrete canvas: text, lines, rectangles and pictures
// drawn through a gdi::Canvas, either one the caller owns (a page's
// metafile canvas) or a metafile canvas of its own that serves for
// measuring. Made through the registered canvas factory.
#include <memory>

#include "docs/framework/classes.h"
#include "platform/raster/startup.h"

namespace graphics {
class Metafile;
}
namespace gdi {
class MetafileCanvas;
}

namespace framework {

class TgtVCLCanvas : public TgtBaseCanvas {
 public:
  // Draws on ACanvas, which stays the caller's and must outlive this canvas.
  explicit TgtVCLCanvas(gdi::Canvas& ACanvas);
  // Makes its own measuring surface (CreateCanvas).
  TgtVCLCanvas();
  ~TgtVCLCanvas() override;

  gdi::Size Measure(const std::u16string& AString) override;
  // One extent call: the font engine's extents are sums of per-glyph
  // advances without kerning, so each prefix width is what Measure gives.
  gdi::Size MeasurePrefixes(const std::u16string& AString, std::vector<int32_t>& AEnds) override;
  // A memory stream over a copy of the bytes.
  std::unique_ptr<rtl::Stream> GetImageStream(const std::vector<uint8_t>& ABytes) override;
  void DrawString(const std::u16string& AString, int32_t ALeft, int32_t ATop, bool AIsHighlighted) override;
  // Raster pictures are composed over white and drawn as one opaque bitmap;
  // EMF and WMF pictures are replayed as vectors. Data that does not decode
  // draws nothing. The stream is read from its start and stays the caller's.
  void DrawImage(rtl::Stream* AStream, const gdi::Rect& ARect) override;
  void DrawLine(const gdi::Point& AStartPoint, const gdi::Point& AEndPoint) override;
  void DrawRect(const gdi::Rect& ARect, bool AIsFill, bool AIsStroke) override;
  // Replaces the target with a new metafile canvas of the canvas's own.
  void CreateCanvas() override;

  gdi::Canvas& Target() const { return *FCanvas; }

 private:
  // The framework font, coloured with the pen, onto the target.
  void ApplyFont();

  gdi::Canvas* FCanvas = nullptr;
  std::unique_ptr<graphics::Metafile> FMetaFile;
  std::unique_ptr<gdi::MetafileCanvas> FOwnCanvas;
  raster::StartupToken FToken = 0;
};

// The factory RegisterCanvasClass takes.
std::unique_ptr<TgtBaseCanvas> MakeVCLCanvas(gdi::Canvas* ATarget);

}  // namespace framework
