#pragma once
// Watermark templates: a text, a picture or a vector shape that the document
// component draws on the pages of a range (TgtCustomPDFDocument::
// InsertWatermark), and the pieces the text mark is placed with: page
// variables, line splitting and the automatic positions.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/components/component_utils.h"
#include "pdf/fonts/pd_font.h"
#include "pdf/pages/image.h"
#include "platform/graphics/font.h"
#include "platform/graphics/graphic.h"

namespace pdf {

enum TgtHorizontalPosition : uint8_t { hpLeft, hpCenter, hpRight, hpCustom };
enum TgtVerticalPosition : uint8_t { vpTop, vpMiddle, vpBottom, vpCustom };
enum TgtFontEncoding : uint8_t {
  feWinAnsiEncoding,
  feMacRomanEncoding,
  feMacExpertEncoding,
  feStandardEncoding,
  fePDFDocEncoding
};
enum TgtFontEmbedding : uint8_t { tfeNone, tfeFull, tfeSubset };
enum TgtRenderMode : uint8_t { rmFill, rmStroke, rmFillStroke };
using TgtWrtMode = TgtWritingMode;
enum TgtImageWatermarkOutputFormat : uint8_t { iwoBMP, iwoCCITT3, iwoCCITT4 };

// The colour value that stands for "no colour chosen" in the shapes; its
// low three bytes make it white where it is painted all the same.
inline constexpr uint32_t kWatermarkDefaultColor = 0x1FFFFFFF;

class TgtWatermarkTemplate {
 public:
  virtual ~TgtWatermarkTemplate() = default;
  const std::u16string& Name() const { return FName; }
  void SetName(const std::u16string& Value) { FName = Value; }

 private:
  std::u16string FName;
};

class TgtCustomWatermarkTemplate : public TgtWatermarkTemplate {
 public:
  int32_t Angle() const { return FAngle; }
  void SetAngle(int32_t Value) { FAngle = Value; }
  bool Overlay() const { return FOverlay; }
  void SetOverlay(bool Value) { FOverlay = Value; }
  // In the component's measurement unit, from the page's top-left corner.
  double X() const { return FX; }
  void SetX(double Value) { FX = Value; }
  double Y() const { return FY; }
  void SetY(double Value) { FY = Value; }
  TgtHorizontalPosition HorizPos() const { return FHorizPos; }
  void SetHorizPos(TgtHorizontalPosition Value) { FHorizPos = Value; }
  TgtVerticalPosition VertPos() const { return FVertPos; }
  void SetVertPos(TgtVerticalPosition Value) { FVertPos = Value; }

 private:
  int32_t FAngle = 0;
  bool FOverlay = false;
  double FX = 0, FY = 0;
  TgtHorizontalPosition FHorizPos = hpCustom;
  TgtVerticalPosition FVertPos = vpCustom;
};

class TgtTextWatermarkTemplate : public TgtCustomWatermarkTemplate {
 public:
  TgtTextWatermarkTemplate() { FFont.SetCharset(0); }

  const std::u16string& Text() const { return FText; }
  void SetText(const std::u16string& Value) { FText = Value; }
  // The template keeps its own copy.
  const graphics::Font& Font() const { return FFont; }
  void SetFont(const graphics::Font& Value) { FFont = Value; }
  TgtFontEncoding FontEncoding() const { return FFontEncoding; }
  void SetFontEncoding(TgtFontEncoding Value) { FFontEncoding = Value; }
  TgtFontEmbedding EmbedTrueTypeFonts() const { return FEmbed; }
  void SetEmbedTrueTypeFonts(TgtFontEmbedding Value) { FEmbed = Value; }
  graphics::Color StrokeColor() const { return FStrokeColor; }
  void SetStrokeColor(graphics::Color Value) { FStrokeColor = Value; }
  TgtRenderMode RenderMode() const { return FRenderMode; }
  void SetRenderMode(TgtRenderMode Value) { FRenderMode = Value; }
  TgtWrtMode WritingMode() const { return FWritingMode; }
  void SetWritingMode(TgtWrtMode Value) { FWritingMode = Value; }
  int32_t OpacityStroke() const { return FOpacityStroke; }
  void SetOpacityStroke(int32_t Value) { FOpacityStroke = Value; }

 private:
  std::u16string FText;
  graphics::Font FFont;
  TgtFontEncoding FFontEncoding = feWinAnsiEncoding;
  TgtFontEmbedding FEmbed = tfeNone;
  graphics::Color FStrokeColor = 0;
  TgtRenderMode FRenderMode = rmFill;
  TgtWrtMode FWritingMode = wmHorizontal;
  int32_t FOpacityStroke = 100;
};

class TgtImageWatermarkTemplate : public TgtCustomWatermarkTemplate {
 public:
  // nullptr until a picture is set.
  const graphics::Graphic* Image() const { return FImage.get(); }
  // Keeps a copy of a "TBitmap" or "TJPEGImage"; any other picture class
  // raises EUnsupportedImageError "Unsupported image format (<class>)" and
  // leaves the template as it was.
  void SetImage(const graphics::Graphic& Value);
  // Points in the component's unit; 0 takes the picture's own size.
  double Width() const { return FWidth; }
  void SetWidth(double Value) { FWidth = Value; }
  double Height() const { return FHeight; }
  void SetHeight(double Value) { FHeight = Value; }
  int32_t OpacityFill() const { return FOpacityFill; }
  void SetOpacityFill(int32_t Value) { FOpacityFill = Value; }
  TgtOutFormat ImageFormat() const { return FImageFormat; }
  void SetImageFormat(TgtOutFormat Value) { FImageFormat = Value; }
  TgtImageWatermarkOutputFormat OutputImageFormat() const { return FOutputImageFormat; }
  void SetOutputImageFormat(TgtImageWatermarkOutputFormat Value) { FOutputImageFormat = Value; }

  // Draw the picture inline in the content instead of as an image object.
  bool FInLine = false;

 private:
  std::unique_ptr<graphics::Graphic> FImage;
  double FWidth = 0, FHeight = 0;
  int32_t FOpacityFill = 100;
  TgtOutFormat FImageFormat = ofBMP;
  TgtImageWatermarkOutputFormat FOutputImageFormat = iwoBMP;
};

class TgtShapeWatermark : public TgtWatermarkTemplate {
 public:
  graphics::Color StrokeColor() const { return FStrokeColor; }
  void SetStrokeColor(graphics::Color Value) { FStrokeColor = Value; }
  double PenWidth() const { return FPenWidth; }
  void SetPenWidth(double Value) { FPenWidth = Value; }
  int32_t OpacityStroke() const { return FOpacityStroke; }
  void SetOpacityStroke(int32_t Value) { FOpacityStroke = Value; }

 private:
  graphics::Color FStrokeColor = 0;
  double FPenWidth = 1.0;
  int32_t FOpacityStroke = 100;
};

class TgtOpenShapeWatermark : public TgtShapeWatermark {
 public:
  TgtPoint& InitialPoint() { return FInitialPoint; }
  const TgtPoint& InitialPoint() const { return FInitialPoint; }
  TgtPoint& EndPoint() { return FEndPoint; }
  const TgtPoint& EndPoint() const { return FEndPoint; }

 private:
  TgtPoint FInitialPoint, FEndPoint;
};

class TgtLineWatermarkTemplate : public TgtOpenShapeWatermark {};

class TgtCurveWaterMarkTemplate : public TgtOpenShapeWatermark {
 public:
  TgtPoint& FirstControlPoint() { return FFirst; }
  const TgtPoint& FirstControlPoint() const { return FFirst; }
  TgtPoint& SecondControlPoint() { return FSecond; }
  const TgtPoint& SecondControlPoint() const { return FSecond; }

 private:
  TgtPoint FFirst, FSecond;
};

class TgtClosedShapeWatermark : public TgtShapeWatermark {
 public:
  graphics::Color Fillcolor() const { return FFillcolor; }
  void SetFillcolor(graphics::Color Value) { FFillcolor = Value; }
  int32_t OpacityFill() const { return FOpacityFill; }
  void SetOpacityFill(int32_t Value) { FOpacityFill = Value; }

 private:
  graphics::Color FFillcolor = static_cast<graphics::Color>(kWatermarkDefaultColor);
  int32_t FOpacityFill = 100;
};

class TgtRectangleWatermarkTemplate : public TgtClosedShapeWatermark {
 public:
  TgtPoint& InitialPoint() { return FInitialPoint; }
  const TgtPoint& InitialPoint() const { return FInitialPoint; }
  TgtPoint& EndPoint() { return FEndPoint; }
  const TgtPoint& EndPoint() const { return FEndPoint; }

 private:
  TgtPoint FInitialPoint, FEndPoint;
};

class TgtCircleWaterMarkTemplate : public TgtClosedShapeWatermark {
 public:
  double Radius() const { return FRadius; }
  void SetRadius(double Value) { FRadius = Value; }
  TgtPoint& Center() { return FCenter; }
  const TgtPoint& Center() const { return FCenter; }

 private:
  double FRadius = 0;
  TgtPoint FCenter;
};

class TgtEllipseWaterMarkTemplate : public TgtClosedShapeWatermark {
 public:
  TgtPoint& Center() { return FCenter; }
  const TgtPoint& Center() const { return FCenter; }
  double MajorRadius() const { return FMajorRadius; }
  void SetMajorRadius(double Value) { FMajorRadius = Value; }
  double MinorRadius() const { return FMinorRadius; }
  void SetMinorRadius(double Value) { FMinorRadius = Value; }

 private:
  TgtPoint FCenter;
  double FMajorRadius = 0, FMinorRadius = 0;
};

class TgtPolygonWatermark : public TgtClosedShapeWatermark {
 public:
  TgtPoint& Center() { return FCenter; }
  const TgtPoint& Center() const { return FCenter; }
  int32_t NoOfSides() const { return FNoOfSides; }
  void SetNoOfSides(int32_t Value) { FNoOfSides = Value; }
  double SideLength() const { return FSideLength; }
  void SetSideLength(double Value) { FSideLength = Value; }

 private:
  TgtPoint FCenter;
  int32_t FNoOfSides = 0;
  double FSideLength = 0;
};

// The text cut at each LF and at each CR not followed by LF (the CR of a
// CR LF dropped), in the system code page; the text after the last break
// is the last line, empty when the text ends with a break. HasBreaks tells
// whether any break was found.
std::vector<std::string> SplitLines(const std::u16string& Text, bool& HasBreaks);

// The automatic position's X or Y in points from the two tables of rows
// tested in order. Custom positions are not handled here (the caller
// converts the template's own X and Y).
double WatermarkX(TgtHorizontalPosition Pos, int32_t Angle, double w, double h, double W);
double WatermarkY(TgtVerticalPosition Pos, int32_t Angle, double w, double h, double H);

}  // namespace pdf
