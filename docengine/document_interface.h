#pragma once
// The engine's operations as one abstract type, so that code driving an
// engine (the render interfaces, the shell) works with either engine variant.
// Each operation is the engine's own; releasing a pointer of this type never
// frees the engine, which belongs to its owner component.
#include <memory>
#include <string>
#include <vector>

#include "docengine/items.h"
#include "docengine/types.h"
#include "platform/graphics/color.h"

namespace graphics {
class Brush;
class Font;
class Graphic;
class Metafile;
class Pen;
class Picture;
}  // namespace graphics
namespace rtl {
class Stream;
}

namespace docengine {

class TgtBorder;
class TgtColumn;
class TgtDocInfo;
class TgtFrame;
class TgtImageSettings;
class TgtPageSettings;
class TgtPreferences;
class TgtRichTextRange;
class TgtTableSettings;
class TgtTextFormatting;
struct TSize;

class IgtDocumentEngine {
 public:
  virtual ~IgtDocumentEngine() = default;

  // --- property getters
  // ----------------------------------------------------------------
  virtual graphics::Color BackgroundColor() const = 0;
  virtual graphics::Picture& BackgroundImage() = 0;
  virtual TgtBackgroundDisplayType BackgroundImageDisplayType() const = 0;
  virtual graphics::Brush& Brush() = 0;
  virtual graphics::Font& DefaultFont() = 0;
  virtual const std::u16string& FileDescription() const = 0;
  virtual TgtDocInfo& DocInfo() = 0;
  virtual const std::u16string& FileExtension() const = 0;
  virtual const std::u16string& FileName() const = 0;
  virtual graphics::Font& Font() = 0;
  virtual TgtFrame& Frame() = 0;
  virtual TgtImageSettings& ImageSettings() = 0;
  virtual TgtPageSettings& Page() = 0;
  virtual TgtBorder& PageBorder() = 0;
  virtual graphics::Pen& Pen() = 0;
  virtual TgtPreferences& Preferences() = 0;
  virtual TgtTableSettings& TableSettings() = 0;
  virtual TgtTextFormatting& TextFormatting() = 0;

  // --- property setters (copies, except the text formatting, which is taken
  // over) ------
  virtual void SetBackgroundColor(graphics::Color value) = 0;
  virtual void SetBackgroundImage(const graphics::Picture& value) = 0;
  virtual void SetBackgroundImageDisplayType(TgtBackgroundDisplayType value) = 0;
  virtual void SetBrush(const graphics::Brush& value) = 0;
  virtual void SetDefaultFont(const graphics::Font& value) = 0;
  virtual void SetFileDescription(const std::u16string& value) = 0;
  virtual void SetDocInfo(const TgtDocInfo& value) = 0;
  virtual void SetFileExtension(const std::u16string& value) = 0;
  virtual void SetFileName(const std::u16string& value) = 0;
  virtual void SetFont(const graphics::Font& value) = 0;
  virtual void SetFrame(const TgtFrame& value) = 0;
  virtual void SetImageSettings(const TgtImageSettings& value) = 0;
  virtual void SetPage(const TgtPageSettings& value) = 0;
  virtual void SetPageBorder(const TgtBorder& value) = 0;
  virtual void SetPen(const graphics::Pen& value) = 0;
  virtual void SetPreferences(const TgtPreferences& value) = 0;
  virtual void SetTableSettings(const TgtTableSettings& value) = 0;
  virtual void SetTextFormatting(std::unique_ptr<TgtTextFormatting> value) = 0;

  // --- document and text
  // ---------------------------------------------------------------
  virtual void BeginDoc() = 0;
  virtual void EndDoc() = 0;
  virtual void NewPage() = 0;
  virtual void HTMLTextOut(double x, double y, const std::u16string& htmlText) = 0;
  virtual void TextOutV(double x, double y, const std::u16string& text, bool topDown) = 0;
  virtual void TextOut(double x, double y, const std::u16string& text) = 0;
  virtual void TextOut(double x, double y, const std::u16string& text, bool wrapAtMargin) = 0;
  virtual double TextOut(const std::u16string& text) = 0;
  virtual void TextOut(int columnNo, const std::u16string& text) = 0;
  virtual void TextRect(const TgtRect& rect, double x, double y, const std::u16string& text) = 0;

  // --- rich text
  // -----------------------------------------------------------------------
  virtual void DrawRichText(TgtRichTextRange& richText, double left, double top, double right, double bottom,
                            int startPos, int endPos, graphics::Color backgroundColor) = 0;
  virtual void ExportRichText(const std::u16string& filePath, double left, double top, double right, double bottom,
                              int startPos, int endPos, graphics::Color backgroundColor) = 0;
  virtual void ExportRichText(rtl::Stream& fileStream, double left, double top, double right, double bottom,
                              int startPos, int endPos, graphics::Color backgroundColor) = 0;

  // --- drawing
  // -------------------------------------------------------------------------
  virtual void TextBox(const TgtRect& textRect, const std::u16string& text, TgtHAlignment hAlignment,
                       TgtVAlignment vAlignment) = 0;
  virtual void SetTextRotation(int angle) = 0;
  virtual void SetTextAlignment(TgtHAlignment alignment) = 0;
  virtual void DrawJPEGDirect(const TgtRect& rect, int imagePixelWidth, int imagePixelHeight, rtl::Stream& stream) = 0;
  virtual void DrawJPEGDirect(const TgtRect& imageRect, const graphics::Graphic& graphic) = 0;
  virtual void DrawImage(double x, double y, const graphics::Graphic& graphic) = 0;
  virtual void DrawImage(const TgtRect& imageRect, const graphics::Graphic& graphic) = 0;
  virtual void DrawImage(const TgtRect& imageRect, int index) = 0;
  virtual void DrawImage(int columnNo, double width, double height, const graphics::Graphic& graphic) = 0;
  virtual int AddImageAsResource(const graphics::Graphic& graphic) = 0;
  virtual void Line(double x1, double y1, double x2, double y2) = 0;
  virtual void Rectangle(double x1, double y1, double x2, double y2, bool isFill) = 0;
  virtual void RoundRect(double x1, double y1, double x2, double y2, double x3, double y3, bool isFill) = 0;
  virtual void Ellipse(double x1, double y1, double x2, double y2, bool isFill) = 0;
  virtual void Polygon(const std::vector<TgtPoint>& points, bool isFill) = 0;
  virtual void PolyLine(const std::vector<TgtPoint>& points) = 0;
  virtual void Arc(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) = 0;
  virtual void Pie(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                   bool isFill) = 0;
  virtual void Chord(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                     bool isFill) = 0;
  virtual void PolyBezier(const std::vector<TgtPoint>& points) = 0;

  // --- paragraphs and tables
  // -----------------------------------------------------------
  virtual void BeginPara() = 0;
  virtual void EndPara() = 0;
  virtual std::vector<std::unique_ptr<TgtColumn>>* BeginTable(double x, double y, int noColumns) = 0;
  virtual double NewRow(double height) = 0;
  virtual double NewRow() = 0;
  virtual void EndTable() = 0;

  // --- metafiles
  // -----------------------------------------------------------------------
  virtual void PlayMetafile(const graphics::Metafile& metafile) = 0;
  virtual void PlayMetafile(const TgtRect& destRect, const graphics::Metafile& metafile) = 0;
  virtual void PlayMetafile(double x, double y, const graphics::Metafile& metafile) = 0;

  // --- bands
  // ---------------------------------------------------------------------------
  virtual void BeginHeader() = 0;
  virtual void EndHeader() = 0;
  virtual void ClearHeader() = 0;
  virtual void BeginFooter() = 0;
  virtual void EndFooter() = 0;
  virtual void ClearFooter() = 0;
  virtual void BeginWaterMark() = 0;
  virtual void EndWaterMark() = 0;
  virtual void ClearWaterMark() = 0;
  virtual void BeginStamp() = 0;
  virtual void EndStamp() = 0;
  virtual void ClearStamp() = 0;

  // --- states and working page
  // ---------------------------------------------------------
  virtual int SaveEngineState() = 0;
  virtual void RestoreEngineState(int index) = 0;
  virtual void ClearEngineStates() = 0;
  virtual void SetWorkingPage(int pageNo) = 0;

  virtual TSize GetTextSize(const std::u16string& text, const graphics::Font& font) const = 0;
};

}  // namespace docengine
