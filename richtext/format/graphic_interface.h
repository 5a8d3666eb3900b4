#pragma once
// The one road by which the rich-text engine measures and draws: text
// extents, advances and caret positions, text output, lines, rectangles,
// pictures, clipping, mapping modes and world transforms, and the canvases
// it works on. The abstract class holds the device-independent algorithms
// (invisible characters, justification spacing, measuring on one canvas and
// drawing on another, the clip of a partly selected text); the plain-GDI and
// string-analysis implementations fill in the device calls.
//
// Strings are given as a pointer and a length: UTF-16 code units when
// Unicode is true, else bytes in the character set of the canvas font.
// BiDi tells that the text may hold right-to-left runs.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/canvas.h"
#include "platform/gdi/gdi.h"
#include "platform/graphics/color.h"

namespace graphics {
class Bitmap;
class Graphic;
class ImageList;
}  // namespace graphics

namespace richtext {

// Widths of the zero-width space, the soft hyphen and the word joiner on one
// canvas, measured once per record; -1 until measured.
struct TRVStringAdjRecord {
  int ZWSWidth = -1;
  int SHRWidth = -1;
  int WJWidth = -1;
};

// One horizontal range covered by a text range; further ranges follow in PNext.
struct TRVCoordRangeRecord {
  int Left = 0;
  int Right = 0;
  std::unique_ptr<TRVCoordRangeRecord> PNext;
  TRVCoordRangeRecord() = default;
  TRVCoordRangeRecord(int left, int right) : Left(left), Right(right) {}
  // Frees a long chain without recursing through it.
  ~TRVCoordRangeRecord();
};

struct TRVCanvasStoreFontParams {
  gdi::HFONT FontHandle = nullptr;
  uint8_t Charset = 0;
};

struct TRVCanvasStoreTransformParams {
  gdi::Size WindowExt;
  gdi::Point WindowOrg;
  gdi::XForm Transform;
};

// Advances and character cells of a measured string. Empty vectors are
// blocks that were not asked for.
class TCustomRVGlyphDXData {
 public:
  virtual ~TCustomRVGlyphDXData() = default;
  std::vector<int> PDX;     // advances, pixels
  std::vector<int> PXL;     // per character: left x of its cell from the text start
  std::vector<int> PXR;     // per character: right x of its cell
  std::vector<int> POrder;  // per character: its visual position
};

// Advances made by character placement (visual order, with glyphs) or by the
// plain extents (logical order).
class TRVWinGlyphDXData : public TCustomRVGlyphDXData {
 public:
  std::vector<uint16_t> PGlyphs;
  int nGlyphs = 0;
  std::vector<int> POrderRev;  // per visual position: the character there, -1 for none

  // True when Length <= 0 or some order entry is not 0 (the order was filled).
  bool CheckOrder(int Length) const;
  void FillReverseOrder(int Length);
  // Cells from advances in visual order and the reverse order.
  void FillCoordsBiDi(int Length);
  // Cells from cumulative right edges in PDX.
  void FillCoordsLTR(int Length);
  // Cells from widths in PDX.
  void FillCoordsLTR2(int Length);
  // Cumulative edges in PDX become widths.
  void MakeCharWidthsLTR(int Length);
};

// Advances that are logical-order widths of a string analysis.
class TRVUniscribeGlyphDXData : public TCustomRVGlyphDXData {};

// SpaceCount asking to spread the extra width over all expandable characters.
constexpr int RV_DISTRIBUTE_SPACING = -100;

class TRVGraphicInterface {
 public:
  virtual ~TRVGraphicInterface() = default;

  // --- virtual operations, in their fixed order ---
  virtual void TextOut(gdi::Canvas& Canvas, int X, int Y, const void* Str, int Length, bool Unicode,
                       bool ForMetafile) = 0;
  virtual gdi::Size TextSizeBasic(gdi::Canvas& Canvas, const void* Str, int Length, bool Unicode, bool BiDi) = 0;
  // The size of the outline metrics (1 when there are some), POTM filled when given.
  virtual uint32_t GetOutlineTextMetrics(gdi::Canvas& Canvas, uint32_t Size, gdi::OutlineTextMetricW* POTM) = 0;
  virtual bool GetTextMetrics(gdi::Canvas& Canvas, gdi::TextMetricW& TM) = 0;
  virtual bool FontHasLigationGlyphs(gdi::Canvas& Canvas) = 0;
  virtual void SetTextAlign(gdi::Canvas& Canvas, uint32_t Flags) = 0;
  virtual uint32_t GetTextAlign(gdi::Canvas& Canvas) = 0;
  virtual int GetTextCharacterExtra(gdi::Canvas& Canvas) = 0;
  virtual void SetTextCharacterExtra(gdi::Canvas& Canvas, int CharExtra) = 0;
  virtual void GetTextExtentExPoint(gdi::Canvas& Canvas, const void* Str, int Length, int MaxExtent, bool Unicode,
                                    bool BiDi, int* PCoords, int& Fit, gdi::Size& Size) = 0;
  virtual void SetLogFont(gdi::Canvas& Canvas, const gdi::LogFont& LogFont) = 0;
  virtual gdi::HFONT GetFontHandle(gdi::Canvas& Canvas);
  virtual gdi::HFONT SetFontHandle(gdi::Canvas& Canvas, gdi::HFONT FontHandle) = 0;
  virtual void SetDiagonalBrush(gdi::Canvas& Canvas, graphics::Color BackColor, graphics::Color ForeColor, int XOrg,
                                int YOrg) = 0;
  virtual std::unique_ptr<gdi::Canvas> CreateScreenCanvas() = 0;
  virtual void DestroyScreenCanvas(std::unique_ptr<gdi::Canvas> Canvas) = 0;
  virtual std::unique_ptr<gdi::Canvas> CreateCompatibleCanvas(gdi::Canvas& Canvas) = 0;
  virtual void DestroyCompatibleCanvas(std::unique_ptr<gdi::Canvas> Canvas) = 0;
  // Null when there is no printer.
  virtual std::unique_ptr<gdi::Canvas> CreatePrinterCanvas() = 0;
  virtual void GetViewportExtEx(gdi::Canvas& Canvas, gdi::Size& Size) = 0;
  virtual void GetViewportOrgEx(gdi::Canvas& Canvas, gdi::Point& Point) = 0;
  virtual void GetWindowExtEx(gdi::Canvas& Canvas, gdi::Size& Size) = 0;
  virtual void GetWindowOrgEx(gdi::Canvas& Canvas, gdi::Point& Point) = 0;
  virtual void SetViewportExtEx(gdi::Canvas& Canvas, int XExt, int YExt, gdi::Size* Size) = 0;
  virtual void SetViewportOrgEx(gdi::Canvas& Canvas, int X, int Y, gdi::Point* Point) = 0;
  virtual void SetWindowExtEx(gdi::Canvas& Canvas, int XExt, int YExt, gdi::Size* Size) = 0;
  virtual void SetWindowOrgEx(gdi::Canvas& Canvas, int X, int Y, gdi::Point* Point) = 0;
  virtual int GetMapMode(gdi::Canvas& Canvas) = 0;
  virtual int SetMapMode(gdi::Canvas& Canvas, int Mode) = 0;
  // Whether the canvas was in advanced mode.
  virtual bool SetGraphicsMode(gdi::Canvas& Canvas, bool Advanced) = 0;
  virtual bool IsAdvancedGraphicsMode(gdi::Canvas& Canvas) = 0;
  virtual bool GetWorldTransform(gdi::Canvas& Canvas, gdi::XForm& XForm) = 0;
  virtual bool SetWorldTransform(gdi::Canvas& Canvas, const gdi::XForm& XForm) = 0;
  // The transform is multiplied on the left.
  virtual bool ModifyWorldTransform(gdi::Canvas& Canvas, const gdi::XForm& XForm) = 0;
  // No windows here: a control that wants repainting asks through its own
  // callback; the pointer is what the caller passes on.
  virtual void InvalidateRect(void* Control, const gdi::Rect* lpRect) = 0;
  virtual void IntersectClipRect(gdi::Canvas& Canvas, int X1, int Y1, int X2, int Y2) = 0;
  virtual void ExcludeClipRect(gdi::Canvas& Canvas, int X1, int Y1, int X2, int Y2) = 0;
  virtual void IntersectClipRectEx(gdi::Canvas& Canvas, int X1, int Y1, int X2, int Y2, gdi::HRGN& Rgn,
                                   bool& RgnValid) = 0;
  virtual void GetClipRgn(gdi::Canvas& Canvas, gdi::HRGN& Rgn, bool& RgnValid) = 0;
  virtual void RemoveClipRgn(gdi::Canvas& Canvas, gdi::HRGN& Rgn, bool& RgnValid) = 0;
  virtual void RestoreClipRgn(gdi::Canvas& Canvas, gdi::HRGN Rgn, bool RgnValid) = 0;
  virtual void IntersectClipRgn(gdi::Canvas& Canvas, gdi::HRGN Rgn, bool RgnValid) = 0;
  virtual void UnionClipRgn(gdi::Canvas& Canvas, gdi::HRGN Rgn, bool RgnValid) = 0;
  virtual void FreeClipRgn(gdi::HRGN Rgn, bool RgnValid) = 0;
  virtual int SaveCanvasState(gdi::Canvas& Canvas) = 0;
  virtual void RestoreCanvasState(gdi::Canvas& Canvas, int State) = 0;
  virtual void FillRect(gdi::Canvas& Canvas, const gdi::Rect& R);
  virtual void FillColorRect(gdi::Canvas& Canvas, const gdi::Rect& R, graphics::Color Color) = 0;
  virtual void Rectangle(gdi::Canvas& Canvas, int X1, int Y1, int X2, int Y2);
  virtual void Polyline(gdi::Canvas& Canvas, const gdi::Point* Points, int Count) = 0;
  virtual void Polygon(gdi::Canvas& Canvas, const gdi::Point* Points, int Count);
  virtual void DrawFocusRect(gdi::Canvas& Canvas, const gdi::Rect& Rect);
  virtual void MoveTo(gdi::Canvas& Canvas, int X, int Y);
  virtual void LineTo(gdi::Canvas& Canvas, int X, int Y);
  virtual void DrawBitmap(gdi::Canvas& Canvas, int X, int Y, const graphics::Bitmap& bmp) = 0;
  virtual void StretchDrawBitmap(gdi::Canvas& Canvas, const gdi::Rect& R, const graphics::Bitmap& bmp) = 0;
  virtual void DrawGraphic(gdi::Canvas& Canvas, int X, int Y, const graphics::Graphic& Graphic);
  virtual void StretchDrawGraphic(gdi::Canvas& Canvas, const gdi::Rect& R, const graphics::Graphic& Graphic);
  virtual void PrintBitmap(gdi::Canvas& Canvas, const gdi::Rect& R, const graphics::Bitmap& bmp);
  virtual void CopyRect(gdi::Canvas& DestCanvas, const gdi::Rect& Dest, gdi::Canvas& SourceCanvas,
                        const gdi::Rect& Source);
  virtual void DrawImageList(gdi::Canvas& Canvas, const graphics::ImageList& ImageList, int Index, int X, int Y,
                             graphics::Color BlendColor) = 0;
  virtual int GetDeviceCaps(gdi::Canvas& Canvas, int Index) = 0;
  virtual void ConvertPenToGeometric(gdi::Canvas& Canvas) = 0;
  virtual void ConvertPenToCosmetic(gdi::Canvas& Canvas) = 0;
  virtual std::unique_ptr<TCustomRVGlyphDXData> GetGlyphDX(gdi::Canvas& Canvas, const void* Str, int Length,
                                                           int SpaceCount, int ExtraSpaceWidth, bool Unicode,
                                                           bool BiDi, bool NeedDX, bool NeedCoords,
                                                           int LeftNoExpIndex, int RightNoExpIndex) = 0;
  virtual void TextOutWithDX(gdi::Canvas& Canvas, int X, int Y, const void* Str, int Length, bool Unicode,
                             bool ForMetafile, const TCustomRVGlyphDXData& Data) = 0;
  virtual int GetExpandableCharCount(gdi::Canvas& Canvas, const void* Str, int Length, bool Unicode, bool BiDi) = 0;
  virtual void GetOutermostNonExpandableCharacters(gdi::Canvas& Canvas, const void* Str, int Length, bool Unicode,
                                                   bool BiDi, bool Left, bool Right, int& LeftIndex,
                                                   int& RightIndex) = 0;
  // PCP receives Length + 1 caret positions.
  virtual bool GetCaretPositions(gdi::Canvas& Canvas, const void* Str, int Length, int SpaceCount,
                                 int ExtraSpaceWidth, bool Unicode, bool BiDi, int* PCP, int LeftNoExpIndex,
                                 int RightNoExpIndex) = 0;
  virtual bool DoesTextOutSupportSpacing(int Length, bool BiDi) = 0;
  virtual bool PreferMaxFit(gdi::Canvas& Canvas, bool BiDi, bool UseFormatCanvas, int Length, int EstimFit) = 0;
  virtual void FillRectAlpha(gdi::Canvas& Canvas, const gdi::Rect& R, graphics::Color Color, int Opacity) = 0;

  // --- shared algorithms ---
  static void InitRVStringAdjRecord(TRVStringAdjRecord& Rec) { Rec = TRVStringAdjRecord(); }
  // What to add to a measured width so that invisible characters count 0 (never positive).
  int GetTextWidthAdjustingDeltaEx(gdi::Canvas& Canvas, const void* Str, int Length, bool Unicode,
                                   TRVStringAdjRecord& Rec);
  int GetTextWidthAdjustingDelta(gdi::Canvas& Canvas, const void* Str, int Length, bool Unicode);
  // Removes the widths of invisible characters from cumulative edges (UTF-16 text).
  static void AdjustCoordArray(const char16_t* Str, int Length, int* PCoords);
  gdi::Size TextSize(gdi::Canvas& Canvas, const void* Str, int Length, bool Unicode, bool BiDi);
  int TextWidth(gdi::Canvas& Canvas, const std::u16string& S);
  int TextHeight(gdi::Canvas& Canvas, const std::u16string& S);
  void MaxFit(gdi::Canvas& Canvas, const void* Str, int Length, int Width, bool Unicode, bool BiDi, int& Fit,
              gdi::Size& Size);
  void Ellipse(gdi::Canvas& Canvas, int X1, int Y1, int X2, int Y2);
  void Line(gdi::Canvas& Canvas, int X1, int Y1, int X2, int Y2);
  void LineDragDropCaret(gdi::Canvas& Canvas, int X, int Y1, int Y2);
  void DrawTableResizeVLine(gdi::Canvas& Canvas, int X, int Y1, int Y2);
  void DrawTableResizeHLine(gdi::Canvas& Canvas, int X1, int X2, int Y);
  void MoveWindowOrgAdvanced(gdi::Canvas& Canvas, int DX, int DY);
  void CopyCanvasFont(gdi::Canvas& SourceCanvas, gdi::Canvas& DestCanvas, TRVCanvasStoreFontParams& OldState);
  void FinalizeCopyCanvasFont(gdi::Canvas& SourceCanvas, gdi::Canvas& DestCanvas,
                              const TRVCanvasStoreFontParams& OldState);
  void ScaleCanvasTransform(gdi::Canvas& Canvas, TRVCanvasStoreTransformParams& OldState, int ScaleFactor);
  void RestoreCanvasTransform(gdi::Canvas& Canvas, const TRVCanvasStoreTransformParams& OldState);
  void TextOutRef(gdi::Canvas& Canvas, gdi::Canvas& RefCanvas, int X, int Y, const void* Str, int Length,
                  bool Unicode, bool BiDi, bool ForMetafile, int LeftNoExpIndex, int RightNoExpIndex);
  void GetTextRangeCoords(gdi::Canvas& Canvas, const void* Str, int Length, int SpaceCount, int ExtraSpaceWidth,
                          bool Unicode, bool BiDi, int CharIndex1, int CharIndex2, TRVCoordRangeRecord& Coords,
                          int LeftNoExpIndex, int RightNoExpIndex);
  static void FreeAdditionalCoordRangeRecords(TRVCoordRangeRecord& Coords) { Coords.PNext.reset(); }
  bool ApplyTextRangeRegion(gdi::Canvas& Canvas, gdi::Canvas& RefCanvas, const void* Str, int Length,
                            int SpaceCount, int ExtraSpaceWidth, bool Unicode, bool BiDi, int CharIndex1,
                            int CharIndex2, int Left, int TextLeft, int Top, int Bottom, int LeftNoExpIndex,
                            int RightNoExpIndex);

  // Justification. POrder (may be null) maps each character to its entry in
  // PDX; without it character i uses entry i. Str may be null: then every
  // character counts as a cluster start.
  static void DistributeSpacingToDX(const void* Str, int Length, bool Unicode, int* PDX, int ExtraSpacing,
                                    int LeftNoExpIndex, int RightNoExpIndex, const int* POrder);
  static void ExpandSpacesInDX(const void* Str, int Length, bool Unicode, int* PDX, int SpaceCount,
                               int ExtraSpacing, const int* POrder);
  static void ExpandSpacesInCoords(const void* Str, int Length, bool Unicode, int* PCoordsL, int* PCoordsR,
                                   int* PCP, int SpaceCount, int ExtraSpacing);
  static void DistributeSpacingInCoords(const void* Str, int Length, bool Unicode, int* PCoordsL, int* PCoordsR,
                                        int* PCP, int ExtraSpacing, int LeftNoExpIndex, int RightNoExpIndex);
  static void ApplyCharSpacingToDX(const void* Str, int Length, int CharExtra, int* PDX, bool Unicode);
  static int GetCharSpacingWidthDelta(const void* Str, int Length, int CharExtra, const int* PDX, bool Unicode);

 protected:
  // The canvas's context with its font selected (measuring), or with all its
  // objects selected (drawing).
  static gdi::HDC FontDC(gdi::Canvas& Canvas) { return Canvas.FontHandle(); }
  static gdi::HDC DrawDC(gdi::Canvas& Canvas) { return Canvas.ObjectsHandle(); }
};

enum TRVTextEngine { rvteWindows, rvteUniscribe };

// Whether the string-analysis library is bound: always, here.
bool RVUsp10Loaded();
// The interface a style sheet makes for its text engine.
std::unique_ptr<TRVGraphicInterface> CreateRVGraphicInterface(TRVTextEngine Engine);

// True at each index where a character cluster starts (every index for byte
// text or a null string).
std::vector<bool> RVClusterStarts(const void* Str, int Length, bool Unicode);

}  // namespace richtext
