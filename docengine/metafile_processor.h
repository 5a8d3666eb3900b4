#pragma once
// Replays an enhanced metafile into engine items: a device-context-like state
// (objects, mapping, transform, saved states) is kept record by record, and
// every drawing, path, clip and text record becomes items of the engine's
// current page or band.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "docengine/document_engine.h"
#include "docengine/meta_state.h"

namespace gdi {
class EmfRecord;
struct EmrBlt;
struct EmrExtTextOut;
struct LogFont;
}  // namespace gdi
namespace graphics {
class Bitmap;
}
namespace rtl {
class MemoryStream;
}

namespace docengine {

enum TgtEMFAlignments {
  TA_NOUPDATECP, TA_UPDATECP, TA_LEFT, TA_RIGHT, TA_CENTER, TA_TOP, TA_BOTTOM, TA_BASELINE, TA_RTLREADING, TA_MASK
};
using TgtEMFAlignmentSet = EnumSet<TgtEMFAlignments>;

// The alignment set of a SETTEXTALIGN value.
TgtEMFAlignmentSet TextAlignmentFromFlags(uint32_t flags);
// Typographic quotes and primes that fonts often lack, turned into what
// every font has; 0 stays 0.
char16_t MapQuoteChar(char16_t c);

// A BMP file in memory from a record's bitmap info and bits: the file
// header, a 40-byte info header (core headers widened), the colour table the
// header implies (taken from inside the bitmap info, missing entries black)
// and the bits. scanLines, when not 0, replaces the height (sign kept): a
// band of a picture carries only that many rows. Bits that are a JPEG or
// PNG file (BI_JPEG, BI_PNG) give the decoded picture as a BMP file.
// InvalidGraphic for a header no bitmap can be made from, or a picture that
// cannot be decoded.
std::unique_ptr<rtl::MemoryStream> BuildBitmapStream(std::string_view bmi, std::string_view bits,
                                                     uint32_t scanLines = 0);

// Pattern fills place at most kMaxPatternTiles tiles: a finer pattern is
// repeated into a bigger tile (up to kMaxTileSide pixels a side), so the
// fill looks the same with fewer items.
constexpr int kMaxPatternTilesPerSide = 64;
constexpr int kMaxTileSide = 4096;

class TgtMetafileProcessor : public TgtMetafileReplayer {
 public:
  explicit TgtMetafileProcessor(TgtCustomDocumentEngine& engine);
  ~TgtMetafileProcessor() override;

  // An EMF or a WMF (which is first turned into an EMF of its size).
  void Execute(const graphics::Metafile& metafile, double x, double y) override;
  // The bytes of an EMF.
  void Execute(std::string_view emf, double x, double y);

  // Logical point to engine pixels, without the start offsets.
  TgtPoint MapPoint(double x, double y) const;
  TgtPoint MapSize(double cx, double cy) const;
  TgtRect MapRect(const gdi::Rect& r) const;
  TgtRect MapRect(const TgtRect& r) const;
  void UpdateMappingFactors();
  double ScalePenWidth(double w) const;
  double VerticalScale() const;
  double PageAngle(double degrees) const;
  // A palette-relative colour (0x02rrggbb) is the palette's nearest to
  // rrggbb: on a page of true colours, rrggbb itself. Other flagged values
  // (palette indexes) have no palette to look in here: black.
  static uint32_t ConvertColor(uint32_t color) {
    return color < 0x1000000 ? color : color >> 24 == 2 ? color & 0xFFFFFF : 0;
  }
  static double HeightToPointSize(double h);

  bool FCombineCharsToSentence = false;

  // --- state (read by the tests) ------------------------------------------------------------
  TgtCustomDocumentEngine& FEngine;
  double FStartX = 0;
  double FStartY = 0;
  int32_t FROP2 = 0;
  int32_t FStretchMode = 0;
  int32_t FPolyFillMode = 0;
  uint32_t FBKColor = 0xFFFFFF;
  int32_t FMapMode = 0;
  TgtFont FCurrentFont;
  graphics::Brush FCurrentBrush;
  graphics::Pen FCurrentPen;
  TgtPalette FCurrentPalette;
  TgtEMFAlignmentSet FTextAlignment{TA_LEFT};
  uint32_t FTextColor = 0;
  gdi::Point FCurrentPathPoint;
  // How far text drawn at the current position has moved it, in page
  // pixels (text may run in any direction).
  double FUpdatePathX = 0;
  double FUpdatePathY = 0;
  uint8_t FBKMode = 2;
  TgtRect FClipRect;
  int32_t FSymbolCharsetFontIdx = -1;
  // Whether a face has only the symbol character set, by face: a document
  // selects the same few faces over and over.
  std::unordered_map<std::u16string, bool> FSymbolOnlyFaces;
  // Entry i - 1 holds object index i; holes are goNone entries.
  std::vector<std::unique_ptr<TgtGDIOBJ>> FGDIOBJList;
  TgtGDIOBJ* FGDIOBJ = nullptr;
  bool FProcessText = false;
  bool FProcessImage = false;
  bool FProcessShape = false;
  bool FIsClipRect = false;
  bool FIsWindowsExt = false;
  bool FIsTransApplied = false;
  gdi::XForm FXForm;
  // Saved states, newest last.
  std::vector<std::unique_ptr<TgtMetaState>> FMetaState;
  bool FUnicodeFontIsDefined = false;
  gdi::Point FViewPortOrigin;
  gdi::Size FViewPortExtent{1, 1};
  gdi::Point FWindowOrigin;
  gdi::Size FWindowExtent{1, 1};
  double FMapMXmul = 1.0;
  double FMapMYmul = 1.0;
  // Glyph index to character, built at the first glyph-index text.
  std::map<uint16_t, char16_t> FUnicodeFont;
  bool FClipRecatangle = false;
  // Object table size the header allows.
  uint32_t FHandleCount = 0;
  // The picture draws only in EMF+ records.
  bool FEmfPlusOnly = false;
  // The picture was first placed on the screen (another reference device,
  // or a frame away from the device's corner).
  bool FPlaced = false;
  // Between BEGINPATH and ENDPATH (or ABORTPATH): figures become path parts.
  bool FInPath = false;

  // --- image state of the bitmap records ----------------------------------------------------
  // The image being placed by the current record, until appended or freed.
  std::unique_ptr<TgtImageItem> FImageItem;
  // Width and height of the last XOR source bitmap.
  gdi::Point FHightWidth;
  // Settings of the last XOR source image, for its mask (a copy: the
  // source item may be freed before the mask arrives).
  std::unique_ptr<TgtImageSettings> FImageSettings;
  gdi::Point FCurrentMaskableSourceStartPoint;
  // Where the last XOR source lies: its mask is the AND at that place.
  TgtRect FXorSourcePlace;
  // A source position was recorded and no closing XOR has used it yet.
  bool FMaskableSourceKnown = false;
  bool FSourceforMaskEncountered = false;
  // An AND mask waiting for its source; shown on its own at the end of the
  // replay if none comes.
  std::unique_ptr<TgtImageItem> FBackedupMaskImageItemwithoutSource;
  // Slots drawn with a raster operation that leaves part of the page as it
  // was: those pixels (white), kept until the end of the replay.
  std::map<int, std::unique_ptr<graphics::Bitmap>> FUnchangedPixels;
  // The first item of the current item list that this replay appended.
  size_t FFirstReplayItem = 0;
  // Where the held-back mask was drawn among the items.
  size_t FHeldMaskAt = 0;
  // The mask of the MASKBLT being placed, and its origin.
  const graphics::Bitmap* FBltMask = nullptr;
  gdi::Point FBltMaskOrigin;

 protected:
  // --- where a replay under other rules differs (the defaults are this replay's) --------------
  // The point size of a font height in pixels.
  virtual double FontPointSize(double height) const { return HeightToPointSize(height); }
  // The page width of a created pen; cosmetic pens are one device pixel.
  virtual double CreatedPenWidth(double width, bool cosmetic) const;
  // A created font, sized, before it goes into the object table.
  virtual void FontCreated(TgtFont& /*font*/, const gdi::LogFont& /*lf*/) {}
  // A RESTOREDC that brought back a saved state.
  virtual void StateRestored() {}
  // Whether INTERSECTCLIPRECT appends a clip item; otherwise it sets the
  // clip state only.
  virtual bool ClipRectMakesItem() const { return true; }
  // The brush FILLRGN paints with.
  virtual graphics::Brush RegionBrush(uint32_t ihBrush) const;
  // The characters of a text record before control codes are left out;
  // wide is set when they need more than one byte each.
  virtual std::u16string TextUnits(const gdi::EmrExtTextOut& rec, bool wideRecord, bool& wide);
  // Whether a text record without characters still makes a text item.
  virtual bool EmptyTextMakesItem() const { return true; }
  // The font of a text item (its colour is set afterwards).
  virtual graphics::Font TextItemFont(bool wide);
  // Whether text items carry the measured width of their text.
  virtual bool KeepsTextWidth() const { return true; }
  // After a text record appended its item.
  virtual void TextAppended() {}
  // Whether a bitmap record with a bitmap is placed at all.
  virtual bool PlacesBitmap(uint32_t /*type*/, uint32_t /*rop*/) const { return true; }
  // STRETCHBLT's clip rectangle, from its bounds (right and bottom
  // included).
  virtual TgtRect StretchBltClip(const gdi::EmrBlt& rec, const TgtRect& bounds) const;
  // STRETCHDIBITS: the destination size, and the size under a clip.
  virtual TgtPoint StretchDIBitsSize(const gdi::EmrBlt& rec) const;
  virtual TgtPoint StretchDIBitsClippedSize(const gdi::EmrBlt& rec, const TgtPoint& size) const;
  // Stores the bitmap of the image being placed and appends its item;
  // false leaves it to this replay's resources and mask pairing.
  virtual bool StorePlacedBitmap(uint32_t /*type*/, uint32_t /*rop*/, rtl::MemoryStream& /*bmp*/) {
    return false;
  }
  // After the last record.
  virtual void ReplayFinished() { ShowLoneRasterImages(); }

  // --- services for those hooks --------------------------------------------------------------
  TgtDocumentItem* Append(std::unique_ptr<TgtDocumentItem> item);
  int FindImageAtRect(double left, double top, double right, double bottom) const;
  graphics::Bitmap* SlotBitmap(int slot) const;
  void SetSlotBitmap(int slot, std::unique_ptr<graphics::Bitmap> bitmap);
  void ReleaseReservedSlot();
  void FreeImageItem();
  static std::u16string CodeUnitsOf(const gdi::EmrExtTextOut& rec, bool wideRecord);
  // Pixels per inch of the records' pixels as the engine takes them (the
  // screen's when it sets none).
  double InputXRes() const;
  double InputYRes() const;
  // When the engine holds a resource identical to the bitmap file, the
  // image being placed drops its own slot and draws that one: true.
  bool ReuseIdenticalResource(rtl::MemoryStream& bmp);

 private:
  void ReplayEmfRecord(const gdi::EmfRecord& r);
  void StateRecord(const gdi::EmfRecord& r);
  void ObjectRecord(const gdi::EmfRecord& r);
  void ShapeRecord(const gdi::EmfRecord& r);
  void PathOrClipRecord(const gdi::EmfRecord& r);
  void TextRecord(const gdi::EmfRecord& r);
  void BlitFill(const gdi::EmfRecord& r);

  // Bitmap records and image resources.
  void BitmapRecord(uint32_t type, const gdi::EmrBlt& rec);
  // ALPHABLEND: the bitmap composed over white, placed as STRETCHBLT copies.
  void PlaceAlphaBlend(const gdi::EmrBlt& rec);
  void PlaceBitBlt(const gdi::EmrBlt& rec);
  void PlaceStretchBlt(const gdi::EmrBlt& rec);
  void PlaceMaskBlt(const gdi::EmrBlt& rec);
  void PlaceStretchDIBits(const gdi::EmrBlt& rec);
  void PlaceDIBitsBand(const gdi::EmrBlt& rec);
  TgtImageItem& NewImageItem();
  // An empty slot at the end of the resources, with its hash entry.
  int ReserveSlot();
  TgtRect BoundsRect(const gdi::EmrBlt& rec) const;
  void AdjustToClip(const TgtPoint& q, const TgtRect& b);
  bool ClipRectSet() const;
  bool IsClosingXor(uint32_t rop) const;
  void StoreImageResource(uint32_t rop, int slot, rtl::MemoryStream& bmp);
  void CombineMaskImage(uint32_t rop, int k, rtl::MemoryStream& bmp);
  void PairMask(uint32_t rop);
  void ShowLoneRasterImages();
  void PlaceHeldMask();
  // Slots of an image shown as on a white page: its picture and its mask
  // (-1 when every pixel is drawn).
  struct ShownSlots {
    int picture = -1;
    int mask = -1;
  };
  void ShowOnWhite(size_t at, std::map<int, ShownSlots>& shown);
  void NoteXorSource(const graphics::Bitmap& bitmap, bool withPosition);
  bool AppendBitmapBand(TgtImageItem& last, std::unique_ptr<graphics::Bitmap> band, bool topDown);
  void TilePattern(const TgtPoint& a, const TgtPoint& b, const graphics::Bitmap& pattern);

  void StoreObject(uint32_t index, std::unique_ptr<TgtGDIOBJ> object);
  void SelectObjectIndex(uint32_t index);
  void SelectStockObject(uint32_t number);
  void SaveState();
  void RestoreState(int32_t relative);
  void AppendClipReset();
  TgtPoint Shifted(const gdi::Point& p) const;
  bool FillAlternate() const { return FPolyFillMode == 1 || FPolyFillMode == 0; }
  void AddShape(TgtShapeType type, const std::vector<TgtPoint>& points);
  // The mapping turns or shears the picture: box figures and bitmaps can
  // no longer be placed by two corners.
  bool MappingTurns() const;
  // A logical point to the page, fractions kept.
  TgtPoint ShiftedAt(double x, double y) const;
  // A box figure (rectangle, ellipse, round rect, arc, chord, pie) under a
  // turning mapping: its outline in logical units, mapped point by point.
  void AddTurnedFigure(uint32_t type, const gdi::Rect& box, const gdi::Point& a, const gdi::Point& b);
  // Appends a mapped outline: a shape of its own, or a part of the path
  // being built.
  void AddOutline(const std::vector<TgtPoint>& points, bool closed, bool rectangle);
  // A bitmap record under a turning mapping: placed turned by the angle of
  // its top edge (mirrored pictures flipped first). False when the record
  // is left to the axis-aligned placement.
  bool PlaceTurnedBitmap(uint32_t type, const gdi::EmrBlt& rec);
  std::u16string GlyphIndicesToText(const std::u16string& glyphs);
};

}  // namespace docengine
