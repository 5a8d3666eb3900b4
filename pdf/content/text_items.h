#pragma once
// The text items that the text-collecting device gathers on a page and the
// line analyser turns into lines: a run of glyphs with its text, a box per
// character and a box for the whole run, in points, y down. A run whose
// baseline is turned by a quarter, a half or three quarters of a turn on the
// page keeps its boxes in a frame turned with it, so that every run reads
// left to right along its own baseline (RotationFrame maps the page there).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/core/object.h"
#include "platform/graphics/font.h"

namespace pdf {

class TgtFormatingRect : public TgtObject {
 public:
  TgtFormatingRect() = default;
  TgtFormatingRect(double AX, double AY, double AWidth, double AHeight)
      : FX(AX), FY(AY), FHeight(AHeight), FWidth(AWidth) {}

  double X() const { return FX; }
  double Y() const { return FY; }
  double Width() const { return FWidth; }
  double Height() const { return FHeight; }
  void SetX(double v) { FX = v; }
  void SetY(double v) { FY = v; }
  void SetWidth(double v) { FWidth = v; }
  void SetHeight(double v) { FHeight = v; }
  double Left() const { return FX; }
  double Top() const { return FY; }
  double Right() const { return FX + FWidth; }
  double Bottom() const { return FY + FHeight; }

 private:
  double FX = 0, FY = 0, FHeight = 0, FWidth = 0;
};

enum TgtFormatingTextAlignment : uint8_t { ftaBaseLine, ftaSuperScript, ftaSubScript };

class TgtFormatingTextElement : public TgtObject {
 public:
  TgtFormatingTextElement() = default;

  std::u16string& Text() { return FText; }
  const std::u16string& Text() const { return FText; }
  void SetText(std::u16string v) { FText = std::move(v); }
  // nullptr until the device gives the item its font.
  const graphics::Font* Font() const { return FFont.get(); }
  void SetFont(std::unique_ptr<graphics::Font> v) { FFont = std::move(v); }
  TgtFormatingRect* BoundingRect() const { return FBoundingRect.get(); }
  void SetBoundingRect(std::unique_ptr<TgtFormatingRect> v) { FBoundingRect = std::move(v); }
  // One box per character, in order (kept by value: a page may hold a
  // million of them).
  std::vector<TgtFormatingRect>& CharBoundingRect() { return FCharBoundingRect; }
  const std::vector<TgtFormatingRect>& CharBoundingRect() const { return FCharBoundingRect; }
  TgtFormatingTextAlignment TextAlignment() const { return FTextAlignment; }
  void SetTextAlignment(TgtFormatingTextAlignment v) { FTextAlignment = v; }
  // The font's word space in the item's units; 0 when unknown (the
  // analyser then measures the item font's blank).
  double SpaceWidth() const { return FSpaceWidth; }
  void SetSpaceWidth(double v) { FSpaceWidth = v; }
  // Quarter turns (0 to 3, clockwise on the page) of the item's frame.
  int32_t Rotation() const { return FRotation; }
  void SetRotation(int32_t v) { FRotation = v & 3; }

 private:
  std::u16string FText;
  std::unique_ptr<graphics::Font> FFont;
  std::unique_ptr<TgtFormatingRect> FBoundingRect;
  std::vector<TgtFormatingRect> FCharBoundingRect;
  TgtFormatingTextAlignment FTextAlignment = ftaBaseLine;
  double FSpaceWidth = 0;
  int32_t FRotation = 0;
};

// Page points (x right, y down) into the frame of an item turned by
// Rotation quarter turns, and back.
void ToRotationFrame(int32_t Rotation, double& X, double& Y);
void FromRotationFrame(int32_t Rotation, double& X, double& Y);

using TgtTextItemList = std::vector<std::unique_ptr<TgtFormatingTextElement>>;

// The width in pixels of Text in Font on a 96-dpi bitmap canvas, through the
// platform's text measure. The width of " " is asked for every gap the line
// analyser weighs, so each font's answer is kept (process-wide: the font set
// is fixed).
int32_t TextWidthIn(const graphics::Font& Font, const std::u16string& Text);
// TextWidthIn(Font, " ") in points (the boxes' unit), 0 without a font.
double SpaceWidthOf(const graphics::Font* Font);

}  // namespace pdf
