#pragma once
// The device that renders a page: everything the interpreter reports is
// drawn through the raster layer into an EMF+ recording held in memory for
// the page, and appended to the caller's stream when the page ends. The
// page code (or the document's rendering) then plays the recording onto a
// bitmap or a device context.
//
// Coordinates: PDF user space has y upwards, the raster layer y downwards.
// Every user-space point goes to the raster layer as (x, -y), and the world
// transform is F * CTM * F followed by a flip against the page height (F
// negates y): the device form of a matrix (M11 M12 M21 M22 Dx Dy) is
// (M11 -M12 -M21 M22 Dx -Dy).
//
// Errors of the raster layer (GdipError, named after the status) are not
// caught here: one raised while a content stream is drawn ends that stream,
// what was recorded stays, and the page frame still ends with EndPage.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pdf/content/export_device.h"
#include "platform/raster/bitmap.h"
#include "platform/raster/graphics.h"
#include "platform/raster/matrix.h"
#include "platform/raster/path.h"
#include "platform/raster/pen.h"

namespace rtl {
class Stream;
class MemoryStream;
}  // namespace rtl
namespace raster {
class Metafile;
class FontFamily;
class Bitmap;
class Brush;
}
namespace rtl {
class StringList;
}

namespace pdf {

class TgtPDGroup;
class TgtPDContentStream;

// One pending soft mask: from the "gs" that sets it to the next "gs" or "Q"
// the page's drawing goes into FSourceGSImage, and the composition then
// takes its alpha from FSMaskImage.
class TgtPDSMaskState {
 public:
  // The drawing target the content returns to (the page's graphics, or an
  // outer mask's content), with its pixel scale.
  std::unique_ptr<raster::Graphics> FGSBackedUpParentGraphics;
  double FParentScale = 1;
  std::unique_ptr<raster::Bitmap> FSourceGSImage;
  std::unique_ptr<raster::Bitmap> FSMaskImage;
  // The mask group's box in device pixels.
  raster::RectF FBBoxTransformedShapeBounds;
  // Bitmap pixels per page pixel (below 1 for bitmaps over the cap).
  double FScale = 1;
  // The bitmaps' pixels the mask can show, left and top to right and bottom
  // (exclusive): the page within the clip, and within the group's box
  // unless the backdrop itself shows. Nothing outside is drawn or composed.
  raster::Rect FRegion;
  // /S /Alpha: the mask's alpha counts instead of its luminosity.
  bool FAlpha = false;
};
class TgtPDTilingPattern;

class TgtPDImageDevice : public TgtPDExportDevice {
 public:
  // aImage (not owned) receives each finished page. aUseGDI is accepted and
  // not used; aUseDualEMFPlus records plain EMF records beside the EMF+ ones.
  TgtPDImageDevice(rtl::Stream* aImage, bool allowAntiAlias, bool aUseGDI, bool aUseDualEMFPlus);
  ~TgtPDImageDevice() override;

  bool CheckPageSlice(TgtObject*, double, double, int32_t, bool, bool, double, double, double, double) override {
    return true;
  }
  // The frame is (0, 0, page width, page height) in pixels; the page is
  // filled white unless TransparantBackground.
  void StartPage(int32_t nPage, TgtPDState& State) override;
  void EndPage() override;
  void SaveState(TgtPDState& State) override;
  // Restores the last saved graphics state (when there is one), then
  // reports the whole state again (UpdateAll) in every case.
  void RestoreState(TgtPDState& State) override;
  void ResetDevice(TgtPDState& State) override;
  // The first call of a page sets the world transform; later ones prepend
  // the device form of CTM. A page box below y = 0 moves a matrix whose Dy
  // is negative by the box's top (on a copy: the caller's matrix, which may
  // be a form's cached /Matrix, stays as it was).
  void UpdateCTM(TgtPDState& State, const TgtPDMatrix& CTM) override;
  // Flatness has no effect on drawing.
  void UpdateFlatness(TgtPDState&) override {}
  void UpdateLineJoin(TgtPDState& State) override;
  void UpdateLineCap(TgtPDState& State) override;
  void UpdateMiterLimit(TgtPDState& State) override;
  void UpdateLineWidth(TgtPDState& State) override;
  void UpdateFillColor(TgtPDState& State) override;
  void UpdateStrokeColor(TgtPDState& State) override;
  void UpdateFillOpacity(TgtPDState& State) override;
  void UpdateStrokeOpacity(TgtPDState& State) override;
  void UpdateTextMatrix(TgtPDState&) override {}
  void UpdateTextPos(TgtPDState&) override {}
  // Stroke patterns are not supported: the pen carries the stroke colour.
  void Stroke(TgtPDState& State) override;
  void Fill(TgtPDState& State) override;
  void EvenOddFill(TgtPDState& State) override;
  void Clip(TgtPDState& State) override;
  void EvenOddClip(TgtPDState& State) override;
  // Strokes the path, then makes its area the clip.
  void ClipToStrokePath(TgtPDState& State) override;

  // ---- text (image_device_text.cpp) ----
  // Chooses the glyph source for the state's font: its embedded program
  // (one per font dictionary and tag, kept), else an installed face by
  // name through FontList (a program that cannot be opened counts as none;
  // its subset tag is dropped from the name), else "Arial Unicode MS". A
  // font size of 0 becomes 8 (in the state) for an installed face.
  void UpdateFont(TgtPDState& State) override;
  // One glyph at the text position (X, Y) in the state's render mode: 0
  // fill, 1 stroke (pen width = line width / 10), 2 both, 3 nothing; 4 to 6
  // paint as 0 to 2 and, like 7, add the glyph to the text object's clip.
  void DrawChar(TgtPDState& State, double X, double Y, double Dx, double Dy, int32_t Code,
                const std::string& CharName) override;
  void EndString(TgtPDState& State) override;
  // Intersects the clip with the glyphs of the clipping render modes shown
  // since BT.
  void EndTextObject(TgtPDState& State) override;
  void NewTextObject(TgtPDState& State) override;
  void ClearFonts() override;
  // Name=value pairs from PDF font names (no blanks) to installed names;
  // not owned. Without a list every installed-face lookup falls back.
  rtl::StringList* FontList() const { return FFontList; }
  void SetFontList(rtl::StringList* List) { FFontList = List; }
  // For tests: the font programs loaded, and the current installed face
  // ("" when a program is current).
  size_t FontProgramCount() const { return FFontPrograms.size(); }
  std::u16string SystemFontName() const;

  // ---- images, forms and soft masks (image_device_images.cpp) ----
  // The image into the unit square of user space; one that cannot be
  // decoded draws nothing and drawing goes on. An image much larger than
  // the pixels it covers is reduced first (ImageReduction).
  void DrawImage(TgtPDState& State, TgtPDImage* Image) override;
  // The whole factors an image of that size is reduced by before it is
  // drawn at the current transform: where both its axes are at least twice
  // the target pixels they span (the clip aside), each is divided by as
  // much as keeps it at least that many pixels; 1 and 1 otherwise. The
  // pixels in between would only be copied, recorded and played to be
  // scaled away.
  void ImageReduction(int32_t Width, int32_t Height, int32_t& FactorX, int32_t& FactorY) const;
  void DrawFormXObject(TgtPDState& State, TgtPDForm* AForm) override;
  // Intersects the clip with the form's /BBox, whatever its corners.
  void ClipFormXObject(TgtPDForm* Form);
  // Draws the group into a new mask bitmap and makes it the state's
  // pending soft mask.
  void DrawGroupFormXObjectInsideSMask(TgtPDState& State, TgtPDGroup* Group, TgtPDForm* Form,
                                       TgtPDContentStream* ContentStream);
  // Sends the page's drawing into a content bitmap while a mask is pending.
  void UpdateExGStateforGroup(TgtPDState& State) override;
  // Composes the state's pending mask onto the drawing target below it.
  void EndExGState(TgtPDState& State) override;
  // Mask and content bitmaps above this many pixels are drawn at a reduced
  // resolution and scaled up.
  static constexpr int64_t kMaxMaskPixels = int64_t{1} << 26;
  // For tests: images drawn, those drawn through a 32-bit bitmap, and the
  // soft masks pending.
  int32_t ImagesDrawn() const { return FI; }
  int32_t BitmapImagesDrawn() const { return FTempImageIndex; }
  size_t PendingSoftMasks() const { return FSMasks.size(); }
  // ---- patterns and shadings (image_device_patterns.cpp) ----
  // Computes the shading's samples for the page: a pattern fill (ISSCN)
  // in the page's default space, "sh" in the current one. Axial and radial
  // shadings only; the others paint nothing.
  void ProcessShadingPattern(TgtPDState& State, TgtPDShadingPattern* AShadingPattern, const TgtPDMatrix& ACTM,
                             bool ISSCN) override;
  // "sh": the clip filled with the axial gradient, or the radial rings.
  void DoPathShade(TgtPDState& State) override;
  // The shading's parametric value at P on the axis S..E (t0 to t1;
  // before S or after E the end's value when that end is extended).
  static double GetParametricForTheCurrentPoint(double Px, double Py, double Sx, double Sy, double Ex, double Ey,
                                                double t0, double t1, const std::vector<bool>& Extend);
  // Caps that keep hostile patterns finite: samples along an axis or of
  // rings, cells drawn one by one (beyond it the texture brush), and the
  // pixels of one rendered cell (beyond it a lower resolution).
  static constexpr int32_t kMaxShadingSamples = 65536;
  static constexpr int64_t kMaxTilingCells = 100000;
  static constexpr int64_t kMaxCellPixels = int64_t{1} << 22;
  // Up to this many cells a tiling fill draws the cell's content in each
  // cell rather than a bitmap of it.
  static constexpr int64_t kMaxDrawnCells = 16;
  // Largest area onto which overlapping tiling cells are composed first.
  static constexpr int64_t kMaxComposedPixels = int64_t{1} << 24;
  // For tests: the texture mode and cell count of the last tiling fill.
  bool LastTilingWasTexture() const { return FLastTilingTexture; }
  int64_t LastTilingCells() const { return FLastTilingCells; }

  void AddMetaFileToGraphics(raster::Metafile*) {}
  // Prepends the translation (X, -Y) to the world transform.
  void Fortest(float X, float Y);

  // The smallest x and the largest y over the path's points (2147483647 and
  // -2147483648 for an empty path).
  virtual void GetPathLeftTop(const raster::Path& Path, float& Left, float& Top);
  // A new matrix with M12, M21 and Dy negated.
  virtual raster::Matrix FlipMatrix(const raster::Matrix& M);

  bool TransparantBackground() const { return FTransparantBackground; }
  void SetTransparantBackground(bool v) { FTransparantBackground = v; }

  // The user-space path of the state as a raster path (y negated), with
  // the fill mode.
  raster::Path ConvertPathToGPPath(const TgtPDState& State, raster::FillMode Mode) const;
  // The pen's dash from the state (before each stroke).
  void ApplyLineDash(const TgtPDState& State);

  // For tests: the drawing objects of the page being drawn (nullptr outside
  // a page).
  const raster::Pen* PagePen() const { return FPen.get(); }
  const raster::SolidBrush* PageBrush() const { return FBrush.get(); }
  raster::Graphics* PageGraphics() const { return FGraphics.get(); }
  // The matrix last set, in the device's convention (nullptr before the
  // first UpdateCTM of a page).
  const raster::Matrix* CurrentMatrix() const { return FCurrentMatrix.get(); }
  // More dashes than this on one stroke are drawn as a solid line: the
  // rasteriser would spend minutes on them.
  static constexpr double kMaxDashes = 1e6;
  // World transforms with an element beyond this (or singular ones) paint
  // nothing: the recording could not carry them.
  static constexpr double kMaxTransformValue = 1e7;

 protected:
  // Pattern fills of Fill and EvenOddFill (image_device_patterns.cpp).
  void FillWithTilingPattern(raster::Path& Path, TgtPDState& State);
  void FillWithShadingPattern(raster::Path& Path, TgtPDState& State);

  rtl::Stream* FImage;
  bool FAllowAntiAlias;
  int32_t FTempImageIndex = 0;
  std::unique_ptr<raster::Matrix> FCurrentMatrix;
  std::unique_ptr<raster::Pen> FPen;
  std::unique_ptr<raster::SolidBrush> FBrush;
  double FFillOpacity = 255, FStrokeOpacity = 255;
  int32_t FI = 0;
  std::unique_ptr<raster::Metafile> FGPImage;
  std::unique_ptr<raster::Graphics> FGraphics;
  double FWidth = 0, FHeight = 0, FPageHeight = 0;
  bool FUseDualEMFPLus;
  bool FTransparantBackground = false;

 private:
  // The world transform in doubles, so that a transform the recording
  // cannot carry is noticed before it reaches the graphics.
  struct World {
    double m[6] = {1, 0, 0, 1, 0, 0};
    bool usable = true;
  };
  struct Saved {
    raster::GraphicsState token;
    World world;
    const raster::Graphics* graphics;  // the target the token belongs to
  };
  void SetWorld(const World& w);
  bool CanPaint() const { return FGraphics && FWorld.usable; }
  void PaintFill(TgtPDState& State, raster::FillMode Mode);
  void ClipTo(TgtPDState& State, raster::FillMode Mode);
  // ApplyLineDash, then solid when the dashes would be too many for Path.
  void DashFor(const TgtPDState& State, const raster::Path& Path);

  std::vector<Saved> FStateStack;
  World FWorld;

  // ---- images, forms and soft masks ----
  // The transform onto the current target (scaled for a reduced bitmap).
  void SetTargetTransform(const raster::Matrix& M);
  // Mask bitmaps of the page's pixel size, reduced to the cap.
  void MaskBitmapSize(int& Width, int& Height, double& Scale) const;
  // The part of mask bitmaps of that size that a mask of the form can
  // show (see TgtPDSMaskState::FRegion); the group's box bounds it unless
  // the backdrop shows beyond it.
  raster::Rect MaskRegion(TgtPDForm* Form, int Width, int Height, double Scale, bool BackdropShows) const;
  // The target transform of an upright image, grown to whole target pixels.
  void SnapImageToPixels();
  std::unique_ptr<raster::Graphics> MakeBitmapGraphics(raster::Bitmap& Bitmap) const;
  // Composes (or, with compose false, drops) the masks above depth.
  void ComposeMasksAbove(size_t Depth, bool Compose);
  void ComposeTopMask();
  double FTargetScale = 1;
  std::vector<std::unique_ptr<TgtPDSMaskState>> FSMasks;  // pending, innermost last
  std::unique_ptr<TgtPDSMaskState> FNewMask;  // drawn, its content not yet started
  int FMaskDrawing = 0;  // mask groups being drawn
  // ---- patterns ----
  // The world a pattern's matrix is placed in: the page's default one, or
  // the cell's while a tiling cell is being drawn.
  World FPatternBase;
  bool FLastTilingTexture = false;
  int64_t FLastTilingCells = 0;
  void PatternMapping(TgtPDPattern* APattern, bool ISSCN, double (&M)[6]) const;
  void ProcessShadingPatternAxial(TgtPDShadingPattern& S, const double (&M)[6]);
  void ProcessShadingPatternRadial(TgtPDShadingPattern& S, const double (&M)[6]);
  std::unique_ptr<raster::Brush> CreateAxialGradientBrush(TgtPDShadingPattern& S);
  void DrawRadialRings(TgtPDShadingPattern& S);
  raster::Bitmap* RenderTilingCell(TgtPDTilingPattern& P, TgtPDState& State, double Factor);
  void DrawTilingCells(TgtPDTilingPattern& P, TgtPDState& State, const double (&ToDevice)[6], const double (&Cells)[4],
                       double BoxLeft, double BoxTop, double BoxW, double BoxH, double XStep, double YStep);
  // Area: the pattern-space bounds (left, right, bottom, top) to cover.
  void PaintTilingCells(TgtPDTilingPattern& P, bool TextureMode, const double (&ToDevice)[6], const double (&Area)[4],
                        double BoxLeft, double BoxTop, double BoxW, double BoxH, double XStep, double YStep,
                        const raster::RectF& DeviceArea);

  // ---- text ----
  struct FontProgram;
  struct SystemGlyphs;
  void SetSystemFont(const std::u16string& Name, int Style, TgtPDState& State);
  // Paints Glyph, placed in text space by Placement, under the world
  // transform World (the text matrix on the page's), by the render mode.
  void PaintGlyph(TgtPDState& State, const raster::Path& Glyph, const raster::Matrix& Placement,
                  const double (&World)[6]);
  void RestoreGlyphWorld();

  rtl::StringList* FFontList = nullptr;
  std::vector<std::unique_ptr<FontProgram>> FFontPrograms;
  FontProgram* FFontProgram = nullptr;  // current, when no installed face is
  std::map<std::u16string, std::unique_ptr<SystemGlyphs>> FSystemFaces;
  SystemGlyphs* FSystemFont = nullptr;  // current installed face
  int FSystemStyle = 0;
  bool FGlyphWorld = false;  // the graphics transform is a glyph's
  std::unique_ptr<raster::Path> FTextClip;  // device-space glyphs of modes 4 to 7
};

}  // namespace pdf
