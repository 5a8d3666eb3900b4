#pragma once
// The text-collecting device: every glyph the interpreter shows gets its box
// in page space (points, origin at the top left of the displayed page, y
// down) and its Unicode text; consecutive glyphs form text items, split
// where the text position was set; when the page ends the line analyser
// turns the items into the caller's line list.
//
// There is no drawing surface: the glyph's outline, the one the render
// device draws (glyph_outlines.h), is placed as the render device places it
// (text matrix, the device's own copy of the CTM, font size over an em of
// 50, rise, horizontal scaling) and bounded exactly. Paths,
// clips, colours and images do not change the text collected, so they are
// not drawn anywhere. Parsed font programs and outlines live in the
// document's TgtTextGlyphCache, so a device per page parses each program
// once per file.
//
// Type 3 text reaches DrawChar like any other (InterpretType3Chars is
// false: through the glyph procedures no text would be collected); its boxes
// come from the installed-font road.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdf/content/export_device.h"
#include "pdf/content/line_analyzer.h"
#include "pdf/content/text_glyph_cache.h"
#include "pdf/content/text_items.h"

namespace rtl {
class Stream;
}

namespace pdf {

class TgtPDFont;

// The installed-font map: a name without blanks to the installed name;
// names compare without regard to case.
struct TgtFontNameLess {
  bool operator()(const std::u16string& a, const std::u16string& b) const;
};
using TgtInstalledFontMap = std::map<std::u16string, std::u16string, TgtFontNameLess>;
// Every installed family, keyed by its name without blanks.
TgtInstalledFontMap InstalledFontMap();

// The item font's name for a PDF font name: up to the first "+" dropped,
// every "," and "-" dropped, then the first "PS", "MT", "Bold" and "Italic"
// (letter case kept); Bold and Italic tell whether the name held those.
std::u16string ItemFontName(const std::string& PDFName, bool& Bold, bool& Italic);

class TgtSearchDevice : public TgtPDExportDevice {
 public:
  // AStrList (not owned) receives the lines.
  explicit TgtSearchDevice(TgtWideStringList* AStrList);
  // Kept for its callers' shape: no item list, CIDToGIDNeeded true; it
  // collects nothing.
  TgtSearchDevice(rtl::Stream* aImage, bool allowAntiAlias, bool aUseGDI, bool aUseDualEMFPlus);
  ~TgtSearchDevice() override;

  bool CheckPageSlice(TgtObject*, double, double, int32_t, bool, bool, double, double, double, double) override {
    return true;
  }
  void StartPage(int32_t nPage, TgtPDState& State) override;
  void EndPage() override;
  void SaveState(TgtPDState& State) override;
  void RestoreState(TgtPDState& State) override;
  // The first call of a page sets the device's matrix; later ones prepend.
  // A page box below y = 0 moves a matrix whose Dy is negative by the
  // box's top (on a copy).
  void UpdateCTM(TgtPDState& State, const TgtPDMatrix& CTM) override;
  void UpdateFont(TgtPDState& State) override;
  void UpdateTextMatrix(TgtPDState&) override { FNewTJ = true; }
  void UpdateTextPos(TgtPDState&) override { FNewTJ = true; }
  void DrawChar(TgtPDState& State, double X, double Y, double Dx, double Dy, int32_t Code,
                const std::string& CharName) override;
  bool BeginType3Char(TgtPDState&, double, double, double, double, int32_t, const TgtUnicodes&, int32_t) override {
    return false;
  }
  void EndTextObject(TgtPDState&) override {}
  void DrawImage(TgtPDState& State, TgtPDImage* Image) override;
  void DrawFormXObject(TgtPDState& State, TgtPDForm* Form) override;
  void ResetDevice(TgtPDState& State) override;
  void NewTextObject(TgtPDState&) override { FNewTJ = true; }

  const TgtInstalledFontMap* FontList() const { return FFontList; }
  // Not owned; the caller sets it before the page is displayed.
  void SetFontList(const TgtInstalledFontMap* v) { FFontList = v; }
  TgtTextItemList& TextItems() { return FTextItems; }
  bool NewTJ() const { return FNewTJ; }
  void SetNewTJ(bool v) { FNewTJ = v; }
  bool MaintainTableAndColumn() const { return FMaintainTableAndColumn; }
  void SetMaintainTableAndColumn(bool v) { FMaintainTableAndColumn = v; }
  bool TrimSpaces() const { return FTrimSpaces; }
  void SetTrimSpaces(bool v) { FTrimSpaces = v; }
  TgtWideStringList* LineList() const { return FLineList; }

 protected:
  TgtWideStringList* FLineList = nullptr;
  // False when the lines' character boxes are never read (a private list
  // that keeps only texts).
  bool FLineBoxes = true;

 private:
  // The glyph's box in page space; false for an empty one.
  bool GlyphBox(TgtPDState& State, double X, double Y, int32_t Code, const std::string& CharName, double& X0,
                double& Y0, double& W, double& H);
  struct Pen {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int32_t rotation = 0;
    double space = 0, em = 0;
  };
  bool PenOf(TgtPDState& State, double X, double Y, double Dx, double Dy, Pen& P);
  double SpaceUnits(const TgtPDFont* Font);
  std::unique_ptr<graphics::Font> ItemFont(TgtPDState& State);
  // What the item font is made from; an appended glyph whose key is the
  // last item's keeps that item's font (the same font would be made).
  struct FontKey {
    const TgtPDFont* font = nullptr;
    int32_t size = 0;
    graphics::Color color = 0;
    bool operator==(const FontKey&) const = default;
  };
  FontKey KeyOf(TgtPDState& State);
  // Width and height from the item's character boxes.
  static void CompleteItem(TgtFormatingTextElement& Item);
  static void AppendTrail(TgtFormatingTextElement& Item, const std::u16string& Units);
  TgtAffine PageMap() const;

  const TgtInstalledFontMap* FFontList = nullptr;
  TgtTextItemList FTextItems;
  bool FHasItemList = true;
  bool FNewTJ = false;
  bool FMaintainTableAndColumn = false;
  bool FTrimSpaces = false;
  double FPageWidth = 0, FPageHeight = 0;
  // The CTM as the device knows it (PDF convention), and its saves.
  std::unique_ptr<TgtAffine> FMatrix;
  std::vector<std::unique_ptr<TgtAffine>> FStateStack;
  int FFormDepth = 0;

  // The current font's glyph source: its embedded program (opened with the
  // character map the render device prefers), or an installed face.
  TgtTextGlyphCache* FCache = nullptr;
  std::unique_ptr<TgtTextGlyphCache> FOwnCache;  // without a document
  std::shared_ptr<TgtTextProgram> FProgram;
  TgtSystemFace* FFace = nullptr;
  TgtPDFont* FFont = nullptr;

  // Item font parts that depend on the PDF font only.
  struct FontName {
    std::u16string name;
    bool bold = false, italic = false;
  };
  std::unordered_map<const TgtPDFont*, FontName> FItemNames;
  // The last fill colour worked out, by the colour it came from.
  const void* FColorSpaceSeen = nullptr;
  std::array<TgtColorComp, 4> FColorSeen{};
  graphics::Color FColor = 0;
  bool FColorKnown = false;
  FontKey FLastKey;
  // The last font whose word space was worked out, and that space.
  const TgtPDFont* FSpaceFont = nullptr;
  double FSpaceUnits = 0.25;
};

}  // namespace pdf
