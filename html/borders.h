#pragma once
// Frames of the HTML layout: CSS borders in their nine styles, raised and
// sunken 3-D frames, plain fills and the clip that confines a box's drawing.
// Sides are always given left, top, right, bottom.
#include <array>
#include <cstdint>

#include "html/types.h"
#include "platform/gdi/gdi.h"

namespace gdi {
class Canvas;
}

namespace html {

class TSectionList;

// Four styles in one value, one byte each, left in the lowest byte.
constexpr uint32_t PackBorderStyles(BorderStyleType left, BorderStyleType top, BorderStyleType right,
                                    BorderStyleType bottom) {
  return uint32_t{left} | uint32_t{top} << 8 | uint32_t{right} << 16 | uint32_t{bottom} << 24;
}
using SideColors = std::array<Color, 4>;
inline SideColors MakeSideColors(Color left, Color top, Color right, Color bottom) {
  return {left, top, right, bottom};
}

// Each of red, green and blue times 0.75, rounded half to even; a system
// colour is resolved first.
Color DarkerColor(Color c);

// A quadrilateral filled in the colour (alternate fill); a side exactly one
// pixel thick is a one-pixel line instead. p: the side's start and end on
// the outer rectangle, then its end and start on the inner one.
void FillBorderSide(gdi::Canvas& canvas, const gdi::Point p[4], Color color, bool print, int side);

// The border between the outer and the inner rectangle (window pixels).
// bGround (clNone for none) fills the whole band first when a dashed, dotted
// or double side needs a ground between its strokes.
void DrawBorder(gdi::Canvas& canvas, gdi::Rect oRect, gdi::Rect iRect, bool print, Color bGround, uint32_t styles,
                const SideColors& colors);

void DrawRaisedLines(gdi::Canvas& canvas, int x1, int y1, int x2, int y2, bool raised, Color dark, Color light);
void DrawRaisedRectColors(gdi::Canvas& canvas, int x1, int y1, int x2, int y2, int thickness, bool raised,
                          Color dark, Color light);
void DrawRaisedRect(const TSectionList& list, gdi::Canvas& canvas, int x1, int y1, int x2, int y2, int thickness,
                    bool raised);
void FillRectColor(gdi::Canvas& canvas, int x1, int y1, int x2, int y2, Color color);
// The box of a form control: filled (button face when disabled), framed two
// pixels wide, silver and shadow by raised or sunken; black and one pixel on
// a monochrome printer.
void DrawFormControlRect(gdi::Canvas& canvas, int x1, int y1, int x2, int y2, Color color, bool disabled,
                         bool print, bool raised);

// Selects the rectangle (intersected with any clip in force) as the clip.
// The caller selects oldRegion back (null: no clip) and deletes both. With
// widenScaled a scaled rectangle grows one device pixel left, up and right,
// so that scaling never cuts a box's own edge.
void ClipToRect(gdi::Canvas& canvas, const gdi::Rect& rect, bool scaled, gdi::HRGN& oldRegion,
                gdi::HRGN& newRegion, bool widenScaled = false);
// What ClipToRect set up, undone.
void RestoreClip(gdi::Canvas& canvas, gdi::HRGN oldRegion, gdi::HRGN newRegion);

}  // namespace html
