#pragma once
// Bitmap combinations shared by the image calls and the metafile replay,
// with the platform's rules for monochrome targets.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/color.h"

namespace graphics {
class Bitmap;
class Graphic;
}

namespace docengine {

// A pf1bit copy of the mask at (0, 0) of a width x height bitmap: white
// stays white, every other colour becomes black, as a blit to a monochrome
// bitmap does.
std::unique_ptr<graphics::Bitmap> MonoMask(const graphics::Bitmap& mask, int width, int height);

// Draws source at (0, 0) onto target with the raster operation. A colour
// source drawn onto a pf1bit target is first made monochrome as the
// platform does (white becomes 1, every other colour 0).
void DrawBitmapOnto(graphics::Bitmap& target, const graphics::Bitmap& source, uint32_t rop);

// A pf32bit copy stretched to width x height by nearest pixel, so a
// two-valued mask stays two-valued.
std::unique_ptr<graphics::Bitmap> StretchNearest(const graphics::Bitmap& source, int width, int height);

// What a raster operation draws with a source bitmap on a white page
// (picture, pf24bit), and which pixels it leaves as they were whatever lies
// beneath (unchanged, pf1bit: white where left alone, black where drawn).
// brush is the pattern colour of operations that use one. With a mask
// (a four-operation code, as MASKBLT draws), a mask pixel that is white at
// (x + maskX, y + maskY) selects the operation in the low three bytes and
// any other (or none) the one in the top byte.
struct RasterResult {
  std::unique_ptr<graphics::Bitmap> picture;
  std::unique_ptr<graphics::Bitmap> unchanged;
  bool anyUnchanged = false;
};
RasterResult ApplyOnWhite(const graphics::Bitmap& source, uint32_t rop, graphics::Color brush,
                          const graphics::Bitmap* mask = nullptr, int maskX = 0, int maskY = 0);

// The pixels an operation leaves alone, narrowed by a further operation
// with source at (0, 0): a pixel stays white only when both leave it.
void NarrowUnchanged(graphics::Bitmap& unchanged, const graphics::Bitmap& source, uint32_t rop,
                     graphics::Color brush);

// Whether drawing the picture onto a bitmap just copies the colours that
// Pixel gives: no alpha to blend, no transparent colour to leave out, and
// not 15 or 16 bits (drawing widens those by rounding).
bool DrawsAsPlainCopy(const graphics::Bitmap& picture);

// Gives target (of the same size, any pixel format) the colours of source,
// row by row: what drawing source at (0, 0) with SRCCOPY on a canvas of
// target gives when DrawsAsPlainCopy(source) holds.
void CopyColours(const graphics::Bitmap& source, graphics::Bitmap& target);

// The picture drawn onto a white pf24bit bitmap of its size, as a canvas
// draws it (alpha blended, a transparent colour left white), in one pass
// over the rows for PNG pictures and bitmaps.
std::unique_ptr<graphics::Bitmap> FlattenOntoWhite(const graphics::Graphic& picture);

// The JPEG data the engine writes for a bitmap (EncodeBitmapAsImage): a
// one-row bitmap is made two rows high, and at quality 90 and above colour
// keeps every chroma sample (4:4:4), so that drawings and screenshots get
// no colour fringes. Reads only its arguments and always gives the same
// bytes for them: pictures may be encoded on worker threads.
std::string EncodeJpegImageData(const graphics::Bitmap& bitmap, int quality);

}  // namespace docengine
