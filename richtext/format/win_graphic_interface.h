#pragma once
// The graphic interface over plain context calls, with character placement
// for bidirectional text; and the one over whole-string analysis, which
// falls back to the plain calls for empty strings and strings it cannot
// analyse.
#include "richtext/format/graphic_interface.h"

namespace richtext {

class TRVWinGraphicInterface : public TRVGraphicInterface {
 public:
  void TextOut(gdi::Canvas& Canvas, int X, int Y, const void* Str, int Length, bool Unicode,
               bool ForMetafile) override;
  gdi::Size TextSizeBasic(gdi::Canvas& Canvas, const void* Str, int Length, bool Unicode, bool BiDi) override;
  uint32_t GetOutlineTextMetrics(gdi::Canvas& Canvas, uint32_t Size, gdi::OutlineTextMetricW* POTM) override;
  bool GetTextMetrics(gdi::Canvas& Canvas, gdi::TextMetricW& TM) override;
  bool FontHasLigationGlyphs(gdi::Canvas& Canvas) override;
  void SetTextAlign(gdi::Canvas& Canvas, uint32_t Flags) override;
  uint32_t GetTextAlign(gdi::Canvas& Canvas) override;
  int GetTextCharacterExtra(gdi::Canvas& Canvas) override;
  void SetTextCharacterExtra(gdi::Canvas& Canvas, int CharExtra) override;
  void GetTextExtentExPoint(gdi::Canvas& Canvas, const void* Str, int Length, int MaxExtent, bool Unicode, bool BiDi,
                            int* PCoords, int& Fit, gdi::Size& Size) override;
  void SetLogFont(gdi::Canvas& Canvas, const gdi::LogFont& LogFont) override;
  gdi::HFONT SetFontHandle(gdi::Canvas& Canvas, gdi::HFONT FontHandle) override;
  void SetDiagonalBrush(gdi::Canvas& Canvas, graphics::Color BackColor, graphics::Color ForeColor, int XOrg,
                        int YOrg) override;
  std::unique_ptr<gdi::Canvas> CreateScreenCanvas() override;
  void DestroyScreenCanvas(std::unique_ptr<gdi::Canvas> Canvas) override;
  std::unique_ptr<gdi::Canvas> CreateCompatibleCanvas(gdi::Canvas& Canvas) override;
  void DestroyCompatibleCanvas(std::unique_ptr<gdi::Canvas> Canvas) override;
  std::unique_ptr<gdi::Canvas> CreatePrinterCanvas() override;
  void GetViewportExtEx(gdi::Canvas& Canvas, gdi::Size& Size) override;
  void GetViewportOrgEx(gdi::Canvas& Canvas, gdi::Point& Point) override;
  void GetWindowExtEx(gdi::Canvas& Canvas, gdi::Size& Size) override;
  void GetWindowOrgEx(gdi::Canvas& Canvas, gdi::Point& Point) override;
  void SetViewportExtEx(gdi::Canvas& Canvas, int XExt, int YExt, gdi::Size* Size) override;
  void SetViewportOrgEx(gdi::Canvas& Canvas, int X, int Y, gdi::Point* Point) override;
  void SetWindowExtEx(gdi::Canvas& Canvas, int XExt, int YExt, gdi::Size* Size) override;
  void SetWindowOrgEx(gdi::Canvas& Canvas, int X, int Y, gdi::Point* Point) override;
  int GetMapMode(gdi::Canvas& Canvas) override;
  int SetMapMode(gdi::Canvas& Canvas, int Mode) override;
  bool SetGraphicsMode(gdi::Canvas& Canvas, bool Advanced) override;
  bool IsAdvancedGraphicsMode(gdi::Canvas& Canvas) override;
  bool GetWorldTransform(gdi::Canvas& Canvas, gdi::XForm& XForm) override;
  bool SetWorldTransform(gdi::Canvas& Canvas, const gdi::XForm& XForm) override;
  bool ModifyWorldTransform(gdi::Canvas& Canvas, const gdi::XForm& XForm) override;
  void InvalidateRect(void* Control, const gdi::Rect* lpRect) override;
  void IntersectClipRect(gdi::Canvas& Canvas, int X1, int Y1, int X2, int Y2) override;
  void ExcludeClipRect(gdi::Canvas& Canvas, int X1, int Y1, int X2, int Y2) override;
  void IntersectClipRectEx(gdi::Canvas& Canvas, int X1, int Y1, int X2, int Y2, gdi::HRGN& Rgn,
                           bool& RgnValid) override;
  void GetClipRgn(gdi::Canvas& Canvas, gdi::HRGN& Rgn, bool& RgnValid) override;
  void RemoveClipRgn(gdi::Canvas& Canvas, gdi::HRGN& Rgn, bool& RgnValid) override;
  void RestoreClipRgn(gdi::Canvas& Canvas, gdi::HRGN Rgn, bool RgnValid) override;
  void IntersectClipRgn(gdi::Canvas& Canvas, gdi::HRGN Rgn, bool RgnValid) override;
  void UnionClipRgn(gdi::Canvas& Canvas, gdi::HRGN Rgn, bool RgnValid) override;
  void FreeClipRgn(gdi::HRGN Rgn, bool RgnValid) override;
  int SaveCanvasState(gdi::Canvas& Canvas) override;
  void RestoreCanvasState(gdi::Canvas& Canvas, int State) override;
  void FillColorRect(gdi::Canvas& Canvas, const gdi::Rect& R, graphics::Color Color) override;
  void Polyline(gdi::Canvas& Canvas, const gdi::Point* Points, int Count) override;
  void DrawBitmap(gdi::Canvas& Canvas, int X, int Y, const graphics::Bitmap& bmp) override;
  void StretchDrawBitmap(gdi::Canvas& Canvas, const gdi::Rect& R, const graphics::Bitmap& bmp) override;
  void PrintBitmap(gdi::Canvas& Canvas, const gdi::Rect& R, const graphics::Bitmap& bmp) override;
  void DrawImageList(gdi::Canvas& Canvas, const graphics::ImageList& ImageList, int Index, int X, int Y,
                     graphics::Color BlendColor) override;
  int GetDeviceCaps(gdi::Canvas& Canvas, int Index) override;
  void ConvertPenToGeometric(gdi::Canvas& Canvas) override;
  void ConvertPenToCosmetic(gdi::Canvas& Canvas) override;
  std::unique_ptr<TCustomRVGlyphDXData> GetGlyphDX(gdi::Canvas& Canvas, const void* Str, int Length, int SpaceCount,
                                                   int ExtraSpaceWidth, bool Unicode, bool BiDi, bool NeedDX,
                                                   bool NeedCoords, int LeftNoExpIndex,
                                                   int RightNoExpIndex) override;
  void TextOutWithDX(gdi::Canvas& Canvas, int X, int Y, const void* Str, int Length, bool Unicode, bool ForMetafile,
                     const TCustomRVGlyphDXData& Data) override;
  int GetExpandableCharCount(gdi::Canvas& Canvas, const void* Str, int Length, bool Unicode, bool BiDi) override;
  void GetOutermostNonExpandableCharacters(gdi::Canvas& Canvas, const void* Str, int Length, bool Unicode, bool BiDi,
                                           bool Left, bool Right, int& LeftIndex, int& RightIndex) override;
  bool GetCaretPositions(gdi::Canvas& Canvas, const void* Str, int Length, int SpaceCount, int ExtraSpaceWidth,
                         bool Unicode, bool BiDi, int* PCP, int LeftNoExpIndex, int RightNoExpIndex) override;
  bool DoesTextOutSupportSpacing(int Length, bool BiDi) override;
  bool PreferMaxFit(gdi::Canvas& Canvas, bool BiDi, bool UseFormatCanvas, int Length, int EstimFit) override;
  void FillRectAlpha(gdi::Canvas& Canvas, const gdi::Rect& R, graphics::Color Color, int Opacity) override;

 protected:
  // Advances in visual order (PDX) and each character's visual position
  // (POrder, may be null) by placement for BiDi text, else widths in logical
  // order and the identity order.
  void GetDXAndOrder(gdi::Canvas& Canvas, const void* Str, int* POrder, int* PDX, bool BiDi, bool Unicode,
                     int Length);
};

class TRVUniscribeGraphicInterface : public TRVWinGraphicInterface {
 public:
  void TextOut(gdi::Canvas& Canvas, int X, int Y, const void* Str, int Length, bool Unicode,
               bool ForMetafile) override;
  gdi::Size TextSizeBasic(gdi::Canvas& Canvas, const void* Str, int Length, bool Unicode, bool BiDi) override;
  // PCoords must be null here: with coordinates the plain measure answers.
  void GetTextExtentExPoint(gdi::Canvas& Canvas, const void* Str, int Length, int MaxExtent, bool Unicode, bool BiDi,
                            int* PCoords, int& Fit, gdi::Size& Size) override;
  std::unique_ptr<TCustomRVGlyphDXData> GetGlyphDX(gdi::Canvas& Canvas, const void* Str, int Length, int SpaceCount,
                                                   int ExtraSpaceWidth, bool Unicode, bool BiDi, bool NeedDX,
                                                   bool NeedCoords, int LeftNoExpIndex,
                                                   int RightNoExpIndex) override;
  void TextOutWithDX(gdi::Canvas& Canvas, int X, int Y, const void* Str, int Length, bool Unicode, bool ForMetafile,
                     const TCustomRVGlyphDXData& Data) override;
  int GetExpandableCharCount(gdi::Canvas& Canvas, const void* Str, int Length, bool Unicode, bool BiDi) override;
  void GetOutermostNonExpandableCharacters(gdi::Canvas& Canvas, const void* Str, int Length, bool Unicode, bool BiDi,
                                           bool Left, bool Right, int& LeftIndex, int& RightIndex) override;
  bool GetCaretPositions(gdi::Canvas& Canvas, const void* Str, int Length, int SpaceCount, int ExtraSpaceWidth,
                         bool Unicode, bool BiDi, int* PCP, int LeftNoExpIndex, int RightNoExpIndex) override;
  bool DoesTextOutSupportSpacing(int Length, bool BiDi) override;
  bool PreferMaxFit(gdi::Canvas& Canvas, bool BiDi, bool UseFormatCanvas, int Length, int EstimFit) override;
};

}  // namespace richtext
