#pragma once
// Device contexts and the drawing objects selected into them. A context
// holds the state the calls of gdi.h read and change; kinds of context (the
// reference screen, memory contexts, the metafile recorder) differ in their
// device capabilities, in which state changes they accept and in whether
// drawing is recorded.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/dc_state.h"
#include "platform/gdi/gdi.h"

namespace gdi {

class SizedFont;
struct Face;
class MetafileDC;
struct Surface;

class GdiObject {
 public:
  enum class Kind { Font, Pen, Brush, Palette, Region, Bitmap };
  virtual ~GdiObject();
  Kind GetKind() const { return kind_; }
  bool IsStock() const { return stock_; }
  // The stock number (0 to 19), -1 for created objects.
  int StockIndex() const { return stockIndex_; }

 protected:
  GdiObject(Kind kind, bool stock) : kind_(kind), stock_(stock) {}

 private:
  friend struct ObjectRegistry;
  Kind kind_;
  bool stock_;
  int stockIndex_ = -1;
  int selections_ = 0;           // how many contexts (and saved states) have it selected
  bool deletePending_ = false;   // DeleteObject came while it was selected
};

class FontObject : public GdiObject {
 public:
  FontObject(const LogFont& lf, bool stock);
  FontObject(const LogFont& lf, std::unique_ptr<SizedFont> sized);
  ~FontObject() override;
  const LogFont& Log() const { return lf_; }
  // The face at the logical font's size; null when no installed face can serve.
  const SizedFont* Sized() const { return sized_.get(); }

 private:
  LogFont lf_;
  std::unique_ptr<SizedFont> sized_;
};

class PenObject : public GdiObject {
 public:
  PenObject(bool stock) : GdiObject(Kind::Pen, stock) {}
  uint32_t style = PS_SOLID;  // style, cap, join and type bits
  uint32_t width = 0;
  COLORREF color = 0;
  bool extended = false;      // made by ExtCreatePen
  uint32_t brushStyle = BS_SOLID;
  uint32_t hatch = 0;
  std::vector<uint32_t> styleEntries;
};

class BrushObject : public GdiObject {
 public:
  BrushObject(bool stock) : GdiObject(Kind::Brush, stock) {}
  uint32_t style = BS_SOLID;
  COLORREF color = 0xFFFFFF;
  uint32_t hatch = 0;
  // Pattern brushes: the DIB's BITMAPINFO and bits.
  std::string bmi, bits;
  uint32_t usage = DIB_RGB_COLORS;
  bool mono = false;  // made from a 1-bit bitmap by CreatePatternBrush
};

class PaletteObject : public GdiObject {
 public:
  PaletteObject(bool stock) : GdiObject(Kind::Palette, stock) {}
  std::vector<PaletteEntry> entries;
};

class RegionObject : public GdiObject {
 public:
  RegionObject() : GdiObject(Kind::Region, false) {}
  Region region;
};

// A device-independent bitmap: its BITMAPINFO (header and colour table) and
// its bits, bottom-up or top-down as the header says.
class BitmapObject : public GdiObject {
 public:
  explicit BitmapObject(bool stock = false) : GdiObject(Kind::Bitmap, stock) {}
  std::string bmi, bits;
  int32_t width = 0, height = 0;  // height negative for top-down
  uint16_t bitCount = 0;
  // Formats below 32 bits are drawn on through 32-bit pixels (top row
  // first), made when first drawn on and written back into bits when read
  // as a source or deselected.
  std::vector<uint32_t> work;
  bool workChanged = false;
};

class DC {
 public:
  virtual ~DC();
  virtual int DeviceCaps(int index) const = 0;
  virtual bool AcceptsMapMode(int mode) const { return mode >= MM_TEXT && mode <= MM_ANISOTROPIC; }
  virtual MetafileDC* AsMetafile() { return nullptr; }
  // Pixels of the context's own (not a selected bitmap's); false for none.
  virtual bool OwnSurface(Surface&) const { return false; }

  FontObject* Font() const { return state_.font; }
  int MapMode() const { return state_.mapMode; }
  int CharacterExtra() const { return state_.characterExtra; }

  DcState& State() { return state_; }
  const DcState& State() const { return state_; }
  std::vector<DcState>& Saved() { return saved_; }

  // Logical to device coordinates (world transform, then window to
  // viewport) and back, unrounded.
  void ToDevice(double& x, double& y) const;
  bool ToLogical(double& x, double& y) const;
  Point ToDevicePoint(int32_t x, int32_t y) const;
  // Device units per logical unit along the x and y axes of the logical
  // space; the font is realised and advances are rounded at this scale.
  double ScaleX() const;
  double ScaleY() const;
  bool Identity() const;

  // The selected font realised at the device size; null when none can serve.
  const SizedFont* RealisedFont();

 protected:
  DC();

 private:
  DcState state_;
  std::vector<DcState> saved_;
  std::unique_ptr<SizedFont> realised_;
  LogFont realisedLog_;
  const FontObject* realisedFor_ = nullptr;
};

// The fixed reference screen: 96 pixels per inch, 1920 x 1440 pixels on
// 508 x 381 mm, 32 bits per pixel, whatever display the program runs on.
class ScreenDC : public DC {
 public:
  int DeviceCaps(int index) const override;
  bool AcceptsMapMode(int mode) const override { return mode == MM_TEXT; }
};

// A memory context: the reference screen's capabilities; a bitmap selected
// into it is the source of blits.
class MemoryDC : public DC {
 public:
  int DeviceCaps(int index) const override;
};

// The sized font selected into a live context, realised at the context's
// device size, or null (bad handle, or no face can serve).
const SizedFont* SelectedFont(HDC dc);

// The one text layout of a context: the cumulative right edge of every code
// unit in logical units, with character extra and justification. Advances
// are rounded in device units, then each edge is taken back to logical
// units, so the edges never drift from the device extent. height (may be
// null) gets the font's cell height in logical units. False without a font.
bool TextEdges(HDC dc, std::u16string_view text, std::vector<int64_t>& edges, int32_t* height);

// Text metrics of the realised font in the context's logical units.
bool LogicalTextMetrics(HDC dc, TextMetricW& tm);

// A font object for a face resolved elsewhere (a particular file or a member
// of a collection) at the logical font's size; null when the face cannot be
// loaded.
HFONT CreateFontForFace(const LogFont& lf, const Face& face);

}  // namespace gdi
