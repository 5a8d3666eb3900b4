#pragma once
// A device-independent bitmap held in memory: pixel formats with their
// palettes, row access, transparency, and BMP files in and out.
//
// Rows are stored top row first, each padded to a multiple of 4 bytes, in the
// byte layout of the format (the layout BMP files use):
//   pf1bit/pf4bit/pf8bit  palette indices, high bits first
//   pf15bit               16-bit little-endian 0RRRRRGGGGGBBBBB
//   pf16bit               16-bit little-endian RRRRRGGGGGGBBBBB
//   pf24bit               B, G, R
//   pf32bit (= pfDevice)  B, G, R, A
// pfCustom is reported for files whose bit fields match neither 16-bit
// layout; their pixels are kept as 32-bit B, G, R, A.
// New 32-bit pixels, and pixels widened to 32 bits from another format, have
// alpha 0 (as the platform makes them): only code that writes alpha sets it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/graphic.h"

namespace graphics {

enum PixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TransparentMode { tmAuto, tmFixed };
// How the fourth byte of pf32bit pixels is meant: ignored, straight alpha, or
// alpha with the colours premultiplied.
enum AlphaFormat { afIgnored, afDefined, afPremultiplied };

// Raster operations (ROP3 codes) a bitmap's copy mode can hold.
enum : uint32_t {
  cmBlackness = 0x00000042,
  cmDstInvert = 0x00550009,
  cmMergeCopy = 0x00C000CA,
  cmMergePaint = 0x00BB0226,
  cmNotSrcCopy = 0x00330008,
  cmNotSrcErase = 0x001100A6,
  cmPatCopy = 0x00F00021,
  cmPatInvert = 0x005A0049,
  cmPatPaint = 0x00FB0A09,
  cmSrcAnd = 0x008800C6,
  cmSrcCopy = 0x00CC0020,
  cmSrcErase = 0x00440328,
  cmSrcInvert = 0x00660046,
  cmSrcPaint = 0x00EE0086,
  cmWhiteness = 0x00FF0062,
};

// Pixel bytes that a resize leaves undefined instead of zeroing them: new
// pixels are filled (or written by the caller) anyway.
template <typename T>
struct UnsetAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() = default;
  template <typename U>
  UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
};

class Bitmap : public Graphic {
 public:
  Bitmap();
  // A white bitmap of that size; a pf8bit one gets the gray ramp palette.
  Bitmap(int width, int height, graphics::PixelFormat format = pf32bit);
  // The same for a caller that writes every pixel itself (a decoder): the
  // pixels start undefined rather than white, only the row padding is set
  // as Bitmap(width, height, format) sets it. pf8bit, pf24bit and pf32bit;
  // other formats are filled white.
  static Bitmap Unfilled(int width, int height, graphics::PixelFormat format);
  Bitmap(const Bitmap& other);
  Bitmap& operator=(const Bitmap& other);
  Bitmap(Bitmap&& other) noexcept;
  Bitmap& operator=(Bitmap&& other) noexcept;
  ~Bitmap() override;

  // Graphic
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetWidth(int width) override;
  void SetHeight(int height) override;
  bool Empty() const override { return width_ == 0 || height_ == 0; }
  // Reads a BMP file (file header first); raises InvalidGraphic for damaged
  // or truncated data. A 32-bit file whose header has an alpha mask of
  // 0xFF000000 gives straight alpha (afDefined).
  void LoadFromStream(rtl::Stream& stream) override;
  // Writes a BMP file: file header, 40-byte info header, palette for formats
  // of 8 bits or fewer (bit-field masks for pf15bit/pf16bit), rows bottom-up.
  void SaveToStream(rtl::Stream& stream) const override;
  void Assign(const Graphic& source) override;
  std::u16string ClassName() const override { return u"TBitmap"; }
  std::unique_ptr<Graphic> NewSame() const override;

  // Keeps the pixels that still fit; new pixels are white (palette index of
  // white, or 0 when the palette has none).
  void SetSize(int width, int height);

  graphics::PixelFormat PixelFormat() const { return format_; }
  // Converts the pixels. To pf1bit: black/white by luminance; to pf4bit: the
  // 16-colour default palette; to pf8bit: the 256-colour halftone palette
  // (nearest colour). A bitmap *created* at pf8bit (constructor, or a format
  // change while empty) gets the gray ramp instead, so that gray bytes
  // written into its rows mean gray. pfDevice means pf32bit; pfCustom cannot
  // be chosen.
  void SetPixelFormat(graphics::PixelFormat format);
  int BitsPerPixel() const;

  // True for a pf1bit bitmap whose palette is black and white.
  bool Monochrome() const;
  // true converts to pf1bit (black/white); false turns a monochrome bitmap
  // into pf32bit.
  void SetMonochrome(bool value);

  // Palette of pf1bit/pf4bit/pf8bit bitmaps as 0x00BBGGRR entries.
  const std::vector<Color>& Palette() const { return palette_; }
  // Replaces the palette without touching the pixels. Indexed bitmaps take
  // at most 2^bits entries; other formats keep it for palette displays only.
  void SetPalette(std::vector<Color> palette);
  // Drawing ignores the palette (a copy made for a palette display).
  bool IgnorePalette() const { return ignorePalette_; }
  void SetIgnorePalette(bool value) { ignorePalette_ = value; }

  // Row y (0 = top) in the layout above; raises InvalidGraphicOperation
  // ("Scan line index out of range") for a bad y.
  uint8_t* ScanLine(int y);
  const uint8_t* ScanLine(int y) const;
  // Distance in bytes between two rows (rows are padded to 4 bytes).
  int BytesPerLine() const { return stride_; }
  // The whole pixel buffer, top row first, BytesPerLine() x Height() bytes.
  uint8_t* Bits() { return pixels_.data(); }
  const uint8_t* Bits() const { return pixels_.data(); }

  // One pixel as 0x00BBGGRR in any format (nearest palette entry when
  // writing an indexed bitmap). Outside the bitmap: Pixel gives clNone and
  // SetPixel does nothing.
  Color Pixel(int x, int y) const;
  void SetPixel(int x, int y, Color color);
  // Row y as Width() words 0xAARRGGBB (B, G, R, A bytes in memory): the
  // colours Pixel gives, with the alpha byte of 32-bit pixels (0 for other
  // formats). SetRow writes each word as SetPixel writes its colour (the
  // alpha byte is ignored, a 32-bit pixel keeps its own). Both raise
  // InvalidGraphicOperation ("Scan line index out of range") for a bad y.
  void GetRow(int y, uint32_t* words) const;
  void SetRow(int y, const uint32_t* words);
  // Paints every pixel with the colour.
  void Fill(Color color);

  // Transparency for drawing: the transparent colour is the lower-left pixel
  // in tmAuto mode, or the colour set in tmFixed mode.
  Color TransparentColor() const;
  void SetTransparentColor(Color color);  // also switches to tmFixed
  graphics::TransparentMode TransparentMode() const { return transparentMode_; }
  void SetTransparentMode(graphics::TransparentMode mode);

  graphics::AlphaFormat AlphaFormat() const { return alphaFormat_; }
  void SetAlphaFormat(graphics::AlphaFormat format) { alphaFormat_ = format; }

  // The raster operation used when this bitmap is drawn (stored for the
  // metafile replay; the default is cmSrcCopy).
  uint32_t CopyMode() const { return copyMode_; }
  void SetCopyMode(uint32_t rop) { copyMode_ = rop; }

  // Resolution in pixels per metre, kept from a loaded BMP and written on
  // save (0 = not set).
  int32_t XPelsPerMeter() const { return xPelsPerMeter_; }
  int32_t YPelsPerMeter() const { return yPelsPerMeter_; }
  void SetPelsPerMeter(int32_t x, int32_t y) {
    xPelsPerMeter_ = x;
    yPelsPerMeter_ = y;
  }

  // Releases the pixels: the bitmap becomes 0 x 0.
  void FreeImage();

 private:
  void Reallocate(int width, int height, graphics::PixelFormat format, bool keep, bool fill = true);

  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
  graphics::PixelFormat format_ = pf32bit;
  std::vector<uint8_t, UnsetAllocator<uint8_t>> pixels_;
  std::vector<Color> palette_;
  graphics::TransparentMode transparentMode_ = tmAuto;
  Color transparentColor_ = clDefault;
  graphics::AlphaFormat alphaFormat_ = afIgnored;
  uint32_t copyMode_ = cmSrcCopy;
  bool ignorePalette_ = false;
  int32_t xPelsPerMeter_ = 0;
  int32_t yPelsPerMeter_ = 0;
};

// Writes the BMP file that Bitmap(width, height, format), its rows filled
// top row first, would save, without holding the whole picture: each row
// goes straight to its bottom-up place in the stream. In a memory stream the
// rows are written in place, in its bytes; other streams get each row from
// a row buffer (they seek there). Formats pf8bit (gray ramp palette),
// pf24bit and pf32bit. The file starts at the stream's position; when done
// the position is the file's end.
class BmpRowWriter {
 public:
  BmpRowWriter(rtl::Stream& stream, int width, int height, PixelFormat format);
  // Where row y (0 = top) goes, in the format's layout: every pixel byte
  // must be written; the bytes past the pixels are zero.
  uint8_t* Row(int y);
  // Puts row y, filled through Row(y), in its place; rows may come in any order.
  void WriteRow(int y);
  // Moves the stream to the end of the file.
  void Finish();

 private:
  void CheckRow(int y) const;

  rtl::Stream& stream_;
  rtl::MemoryStream* memory_ = nullptr;  // when the rows are written in place
  int64_t start_ = 0;
  int64_t offBits_ = 0;
  int64_t stride_ = 0;
  size_t used_ = 0;  // pixel bytes of a row
  int height_ = 0;
  std::vector<uint8_t> row_;
};

// Writes a BMP file of a pf32bit bitmap with straight alpha (afDefined)
// whose header names the fourth byte alpha, so that loading it gives the
// alpha back; any other bitmap as SaveToStream writes it.
void SaveBmpWithAlpha(const Bitmap& bitmap, rtl::Stream& stream);

// Stamps a resolution into the bitmap: DPI x 39.370079 rounded, plus 1,
// pixels per metre both ways (3781 for 96 dpi), so that a saved BMP carries it.
void SetBitmapResolution(Bitmap& bitmap, int dpi);

// The 16-colour default palette and the 256-colour halftone palette used by
// format conversions, and the gray ramp of new 8-bit bitmaps.
const std::vector<Color>& DefaultPalette16();
const std::vector<Color>& HalftonePalette256();
const std::vector<Color>& GrayPalette256();

}  // namespace graphics
