#pragma once
// Composite (Type0) fonts: one descendant CIDFont, an encoding CMap that
// turns byte sequences into CIDs, CID widths and an optional CIDToGIDMap.
// Read over a font dictionary of an opened file for the content
// interpreter; or made for writing shaped text: an Identity-H font with a
// TrueType descendant whose codes are the glyph ids of the shaping face,
// with /W, a ToUnicode CMap and the face's subset written for exactly the
// glyphs that were recorded.
#include <array>
#include <map>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/fonts/cmap.h"
#include "pdf/fonts/font_processor.h"
#include "pdf/fonts/glyph_info.h"
#include "pdf/fonts/gt_font.h"
#include "pdf/fonts/pd_font.h"

namespace pdf {

struct TCIDWidthExcep {
  uint16_t First = 0, Last = 0;  // inclusive
  double Width = 0;              // text space per unit of font size
};

// Vertical metrics of /W2 (text space per unit of font size): the vertical
// advance (negative: down) and the position vector from the horizontal to
// the vertical origin.
struct TCIDWidthExcepV {
  uint16_t First = 0, Last = 0;
  double Height = 0, Vx = 0, Vy = 0;
};

struct TCIDWidths {
  double DefWidth = 1.0;    // /DW
  double DefHeight = -1.0;  // /DW2: the vertical advance
  double DefVY = 0.88;      // /DW2: the vertical origin's height
  std::vector<TCIDWidthExcep> Exceps;  // the used entries only
  std::vector<TCIDWidthExcepV> ExcepsV;
};

class TgtPDCIDFont : public TgtPDFont {
 public:
  // Reading, over a Type0 dictionary (MakeFont). A dictionary without a
  // usable descendant, /CIDSystemInfo or encoding, or whose encoding CMap
  // cannot be read, gives a font without CMap. Raises what
  // LoadFontDescriptor raises.
  TgtPDCIDFont(TgtPDDocument* ParentDoc, const std::string& Name, const std::string& Tag, TgtPDDictionary* FontDict,
               TgtPDElement* ParentElement);
  // Writing: a font for the description, measured through a font processor
  // (a standard font name takes the built-in metrics); a failing processor
  // leaves the metrics empty and text measured through GDI.
  TgtPDCIDFont(TgtPDDocument* ParentDoc, const TgtFont& Font, TgtPDElement* ParentElement);
  ~TgtPDCIDFont() override;

  // The element's update, then the recorded glyphs' ToUnicode CMap, /W
  // entries and font program.
  void Update() override;
  void CreateFontDict() override;
  bool IsCIDFont() const override { return true; }
  TgtWritingMode WritingMode() const override;
  // Without CMap: one byte consumed, code 0, no advance, result 0. Else the
  // CID (as 16 bits) with its advance by the CMap's writing mode (vertical:
  // Dy from /DW2 or /W2, negative down the column, and Ox/Oy the shift from
  // the pen to the glyph's horizontal origin); Code then
  // becomes the glyph index for CIDFontType2 and OpenType CID-keyed fonts
  // with a CIDToGIDMap (0 for a CID beyond the map), or, for a font without
  // program, the Unicode value of the collection's UCS2 CMap, else the
  // ToUnicode value of the code's bytes (-1 when neither maps it).
  int32_t GetNextChar(const std::string& Text, int32_t Index, int32_t& ByteCount, uint32_t& Code,
                      std::string& GlyphName, double& Dx, double& Dy, double& Ox, double& Oy) override;
  // 0 without CMap or for a vertical CMap.
  double GetCharWidth(uint32_t CID) const override;

  // Reading: glyph index per CID from a CIDToGIDMap stream; writing: the
  // glyph ids recorded so far. nullptr when none.
  const std::vector<uint32_t>* GetCIDToGID() const { return FCIDToGID.get(); }
  std::string GetCollection() const { return {}; }
  const TgtPDCMap* CMap() const { return FCMap.get(); }
  // The Unicode value of the code Raw (its bytes) through the CMap's CID and
  // the collection's UCS2 CMap; -1 without them or when either lacks it.
  int64_t CollectionUnicode(const std::string& Raw) const;
  const TCIDWidths& Widths() const { return FWidths; }


  // Records the glyphs of one shaped run (glyph i stands for the code unit
  // i of Text): each new glyph id with its advance in points and its
  // character, once, at its first occurrence. Nothing for an empty list or
  // for a read font whose glyph list came from a CIDToGIDMap stream.
  void ProcessUniscribe(const std::u16string& Text, const graphics::Font& VclFont,
                        const TgtGlyphInfoList& GlyphList);
  // The same with the characters each glyph stands for (GlyphTexts[i] for
  // glyph i, written to ToUnicode as given): for runs whose glyphs are not one per code
  // unit in text order, such as right-to-left runs (glyphs in display
  // order) and ligatures (one glyph for several characters). A glyph with
  // no characters (a further glyph of a cluster) gets no ToUnicode entry.
  // GlyphTexts of another length than GlyphList: the plain form.
  void ProcessUniscribe(const std::u16string& Text, const graphics::Font& VclFont, const TgtGlyphInfoList& GlyphList,
                        const std::vector<std::u16string>& GlyphTexts);
  void FreeUnicribeList();
  // Pixels of the 96-dpi screen in points, rounded.
  static int32_t PixelsToPoints(int32_t Pixels);

  // The /ToUnicode text for the recorded glyphs, which it sorts by glyph id.
  std::string WriteToUnicodeCMap();
  // Appends the recorded (sorted) glyphs' widths to the descendant's /W.
  void WriteWidthsArray();

  const std::vector<int32_t>* UsedWidthList() const { return FUsedWidthList.get(); }
  const std::vector<int32_t>* UsedCharCodeList() const { return FUsedCharCodeList.get(); }

 private:
  void ReadWidths(TgtPDDictionary* Descendant);
  void ReadVerticalMetrics(TgtPDDictionary* Descendant);
  void ReadCIDToGIDMap(TgtPDDictionary* Descendant);
  void ReadToUnicode(TgtPDDictionary* FontDict);
  bool HasEmbeddedProgram();
  TgtPDDictionary* Descendant() const;
  int32_t WriteDescendentDict();
  int32_t WriteFontDescriptor();
  void UpdateCIDFontDict();
  // The shaping face as /FontFile2: a subset over the recorded glyph ids.
  void EmbedProgram();

  std::unique_ptr<TgtPDCMap> FCMap;
  TCIDWidths FWidths;
  std::unique_ptr<std::vector<uint32_t>> FCIDToGID;
  bool FCIDToGIDFromStream = false;
  std::string FFontEncoding;
  bool FIsCIDComplex = false;
  std::unique_ptr<std::vector<int32_t>> FUsedWidthList;
  std::unique_ptr<std::vector<int32_t>> FUsedCharCodeList;
  // Glyphs that stand for other than one code unit: their characters.
  std::map<uint32_t, std::u16string> FGlyphTexts;
  int32_t FToUnicodeObjNum = -1;
  int32_t FDescriptorObjNum = -1;
  // The face the recorded glyph ids belong to.
  std::unique_ptr<graphics::Font> FShapingFont;
};

}  // namespace pdf
