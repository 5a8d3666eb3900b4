#pragma once
// The second engine's picture replay: the main replay under a few rules of
// its own. Fonts keep their size in the platform font (whole points) and
// text is sized again from the record's height once a saved state has been
// restored; wide text is taken byte by byte unless a non-symbol font is
// selected; bitmap records at one place combine into one slot by their
// raster operations instead of pairing masks; clip rectangles only set the
// clip state.
#include <cstdint>

#include "docengine/metafile_processor.h"

namespace variant {

using docengine::TgtFont;
using docengine::TgtGDIOBJ;
using docengine::TgtMetaState;
using docengine::TgtPalette;

// A face every wide text can be written in when its own font has only the
// ANSI characters.
inline constexpr char16_t kWideTextFace[] = u"Arial Unicode MS";
inline constexpr uint8_t kWideTextCharset = 161;

class TgtMetafileProcessor : public docengine::TgtMetafileProcessor {
 public:
  using docengine::TgtMetafileProcessor::TgtMetafileProcessor;

  // A RESTOREDC has brought back a saved state (never cleared).
  bool FIsRestoredDC = false;

 protected:
  double FontPointSize(double height) const override;
  double CreatedPenWidth(double width, bool cosmetic) const override;
  void FontCreated(TgtFont& font, const gdi::LogFont& lf) override;
  void StateRestored() override { FIsRestoredDC = true; }
  bool ClipRectMakesItem() const override { return false; }
  graphics::Brush RegionBrush(uint32_t ihBrush) const override;
  std::u16string TextUnits(const gdi::EmrExtTextOut& rec, bool wideRecord, bool& wide) override;
  bool EmptyTextMakesItem() const override { return false; }
  graphics::Font TextItemFont(bool wide) override;
  bool KeepsTextWidth() const override { return false; }
  void TextAppended() override { FIsClipRect = false; }
  bool PlacesBitmap(uint32_t type, uint32_t rop) const override;
  docengine::TgtRect StretchBltClip(const gdi::EmrBlt& rec, const docengine::TgtRect& bounds) const override;
  docengine::TgtPoint StretchDIBitsSize(const gdi::EmrBlt& rec) const override;
  docengine::TgtPoint StretchDIBitsClippedSize(const gdi::EmrBlt& rec, const docengine::TgtPoint& size) const override;
  bool StorePlacedBitmap(uint32_t type, uint32_t rop, rtl::MemoryStream& bmp) override;
  // Nothing is left to pair or show on white at the end.
  void ReplayFinished() override {}

 private:
  // The current font sized again from its record's height under the
  // mapping now in force.
  void ResizeCurrentFont();
  // Into the slot of an image just before at the same place, combined by
  // the operation; otherwise a resource of its own (or an identical one).
  void StoreImageResource(uint32_t rop, int slot, rtl::MemoryStream& bmp);
};

}  // namespace variant
