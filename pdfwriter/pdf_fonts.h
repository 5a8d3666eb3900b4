#pragma once
// One font of a generated file: measured when first met, told which
// characters and glyphs the document uses, and turned into the texts and
// TrueType program of its objects at document end.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdfwriter/common/text_analysis.h"
#include "platform/graphics/font.h"

namespace gdi {
class DC;
using HDC = DC*;
}  // namespace gdi

namespace pdfwriter {

enum TgtFontType { ftTrueType, ftType1 };
enum TgtFontEncoding { feWinAnsi, feCID };

// A growable sorted array of 16-bit values; Count is the used length.
class TgtSortedWordArray {
 public:
  // The position the value was inserted at, or -(index + 1) when present.
  int32_t Add(uint16_t value);
  int32_t IndexOf(uint16_t value) const;
  std::vector<uint16_t> Values;
  int32_t Count = 0;
};

struct TgtPDFFontInfo {
  int32_t FfiFontObjRef = 0;
  double FfiWidths[256] = {};  // codes 32..255 are used
  int32_t FfiFlags = 0;
  struct { int32_t Left = -250, Top = -200, Right = 1000, Bottom = 900; } FfiFontBBox;
  double FfiAscent = 800, FfiDescent = -200, FfiCapHeight = 700;
  int32_t FfiAvgWidth = 576, FfiMaxWidth = 576;
  int32_t FfiStemH = 0, FfiStemV = 0;
  int32_t FfiItalicAngle = 0;
  double FfiStrikeoutSize = 0;
  int32_t FfiFontWeight = 400;
  double FfiStrikeoutPosition = 0;
  double FfiUnderscoreSize = 0;
  double FfiUnderscorePosition = -1;
  TgtFontType FfiType = ftTrueType;
  bool FfiIsFixedPitch = false;
};

class TgtPDFFont {
 public:
  TgtPDFFont(const graphics::Font& AFont, int32_t AFontObjRef, bool AIsCID, bool ASubset, bool ACharset);
  ~TgtPDFFont();

  const std::string& BaseFont() const { return FBaseFont; }
  const graphics::Font& Font() const { return FFont; }
  const TgtPDFFontInfo& FontInfo() const { return *FFontInfo; }
  bool Subset() const { return FSubset; }
  void SetSubset(bool value) { FSubset = value; }
  bool IsIdentityH() const { return FIsIdentityH; }
  void SetIsIdentityH(bool value) { FIsIdentityH = value; }
  TgtFontEncoding FontEncoding() const { return FFontEncoding; }
  void SetFontEncoding(TgtFontEncoding value) { FFontEncoding = value; }
  // Written as the standard Type 1 font of the face's name, not embedded
  // (the check marks of form fields).
  bool StandardType1() const { return FStandardType1; }
  void SetStandardType1(bool value) { FStandardType1 = value; }

  bool IsEqual(const graphics::Font& AFont) const;
  bool IsEqual(const graphics::Font& AFont, TgtFontEncoding AEncoding, bool AIsIdentityH) const;

  void AddUsedCharacters(const std::u16string& AText);
  // Records the glyphs of a shaped run with their advances (pixels at 1000
  // points) and the text each stands for, taken from the cluster map when
  // one is given: a ligature names all its characters. Without a map glyph
  // j stands for code unit j (n - 1 - j right to left), kept within the text.
  void AddUsedGlyphs(const std::u16string& AText, const TgtGlyphInfoList& AGlyphList, bool RTL,
                     const TgtWordArray& ALogClust = {});

  // The face's TrueType data, whole or as a subset of the used glyphs when
  // that is smaller; empty when the face cannot deliver it.
  std::string GetFontFile2();
  std::string GetFontFile2Subset();

  std::string GetType0FontDictionary(int32_t AFontNo, const std::string& AUnicodeObjRef,
                                     const std::string& ADesFontObjRef) const;
  std::string GetCIDFontDictionary(const std::string& AFontDescriptorRef, const std::string& Registry,
                                   const std::string& AOrdering) const;
  static std::string GetCIDFontRegistryEntry() { return "Adobe"; }
  static std::string GetCIDFontOrderingEntry() { return "Identity"; }
  std::string GetFontDescriptor(const std::string& AFontFile2Obj) const;
  // The ToUnicode CMap; empty for a font without glyphs.
  std::string GetCMap();

  // Glyph indices a subset keeps, each once.
  const std::vector<uint16_t>& UsedGlyphs() const { return FUsedGlyphs; }

  // Fills the character-to-glyph table from the face selected into the
  // context: entry k maps FusedGyphChar.Values[k] to FUsedGlyphTable[k], in
  // character order. Left empty when the face lacks a table it needs.
  void CreateTTFGlyphs(gdi::HDC ADc);
  // The first character whose entry holds the glyph; 0 when none does.
  char16_t CharacterOfGlyph(uint16_t glyph) const;
  std::vector<uint16_t> FUsedGlyphTable;
  TgtSortedWordArray FusedGyphChar;

 private:
  std::string SubsetPrefix() const { return FSubset ? "QRLSUB+" : ""; }

  std::string FBaseFont;
  std::string FPDFCMap;
  bool FSubset = false;
  std::u16string FIncludedCharCode;
  int32_t FFirstGlyph = 2147483647;
  int32_t FLastGlyph = 0;
  uint32_t FOffset = 0;
  TgtFontEncoding FFontEncoding = feWinAnsi;
  std::vector<uint16_t> FUsedGlyphs;
  bool FIsIdentityH = true;
  bool FStandardType1 = false;
  graphics::Font FFont;
  std::unique_ptr<TgtPDFFontInfo> FFontInfo;
  std::vector<int32_t> FCID, FWidths;
  std::vector<std::u16string> FCharCode;
};

// The character map of a face, read for CreateTTFGlyphs.
class TgtPDFTTFFont {
 public:
  // Reads the tables of the face selected into the context; Valid() is
  // false when "cmap", "head", "hmtx" or "hhea" is missing or the map has
  // no Unicode format-4 subtable.
  explicit TgtPDFTTFFont(gdi::HDC dc);
  bool Valid() const { return FValid; }
  // (character, glyph) in character order.
  const std::vector<std::pair<char16_t, uint16_t>>& Entries() const { return FEntries; }

 private:
  bool FValid = false;
  std::vector<std::pair<char16_t, uint16_t>> FEntries;
};

// A line's runs gathered into stores of one face and kind, each written as
// one text object.
struct TgtRunStore {
  std::u16string RunText;
  graphics::Font Font;
  TgtGlyphInfoList GlyphInfoList;
  TgtRunInfo RunInfo;
  TgtWordArray LogClust;
  int32_t Angle = 0;
};

}  // namespace pdfwriter
