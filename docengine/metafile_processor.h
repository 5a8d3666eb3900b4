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
#include <vector>

#include "docengine/document_engine.h"
#include "docengine/meta_state.h"

namespace gdi {
class EmfRecord;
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
  void UpdateMappingFactors();
  double ScalePenWidth(double w) const;
  static uint32_t ConvertColor(uint32_t color) { return color < 0x1000000 ? color : 0; }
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
  double FUpdatePathX = 0;
  uint8_t FBKMode = 2;
  TgtRect FClipRect;
  int32_t FSymbolCharsetFontIdx = -1;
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

 private:
  void ReplayEmfRecord(const gdi::EmfRecord& r);
  void StateRecord(const gdi::EmfRecord& r);
  void ObjectRecord(const gdi::EmfRecord& r);
  void ShapeRecord(const gdi::EmfRecord& r);
  void PathOrClipRecord(const gdi::EmfRecord& r);
  void TextRecord(const gdi::EmfRecord& r);
  void BlitFill(const gdi::EmfRecord& r);

  void StoreObject(uint32_t index, std::unique_ptr<TgtGDIOBJ> object);
  void SelectObjectIndex(uint32_t index);
  void SelectStockObject(uint32_t number);
  void SaveState();
  void RestoreState(int32_t relative);
  void AppendClipReset();
  TgtPoint Shifted(const gdi::Point& p) const;
  bool FillAlternate() const { return FPolyFillMode == 1 || FPolyFillMode == 0; }
  void AddShape(TgtShapeType type, const std::vector<TgtPoint>& points);
  TgtDocumentItem* Append(std::unique_ptr<TgtDocumentItem> item);
  std::u16string GlyphIndicesToText(const std::u16string& glyphs);
};

}  // namespace docengine
