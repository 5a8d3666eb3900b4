#pragma once
// The handler of CID-keyed CFF programs (PDF /FontFile3 /CIDFontType0C). An
// inner CFF handler in CID mode parses the font set; glyphs are asked by
// CID, named through the charset, and drawn with the global subroutines and
// the local ones of the Font DICT that FDSelect gives the glyph.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdf/fonts/programs/cff_handler.h"

namespace pdf {

class TgtCIDFontHandler : public TgtBaseFontHandler {
 public:
  TgtCIDFontHandler();
  ~TgtCIDFontHandler() override;

  TgtFontType GetFontType() override { return TgtFontType::ftType1; }
  // Accepts CFF data (version 1) that the inner handler parses; errors in a
  // recognised program raise. The stream stands at 0 afterwards.
  bool Check(rtl::Stream* AStream) override;
  // The first request of a name is kept whatever its size; a name the font
  // lacks gives an empty outline.
  const TgtGlyphDrawingData* GetOutlineForGlyphName(const std::u16string& AGlyphName, float AFontsize, int32_t Adpi,
                                                    TgtFontEncoding AEncoding) override;
  // Through the font's encoding to a charset key; a fractional size raises.
  const TgtGlyphDrawingData* GetOutlineForCharCode(int32_t ACharCode, float AFontsize, int32_t Adpi,
                                                   TgtFontEncoding AEncoding) override;
  // By CID; nullptr when the charset gives the CID no name.
  const TgtGlyphDrawingData* GetOutlineForGlyphID(int32_t AGlyphId, float AFontsize, int32_t Adpi,
                                                  TgtFontEncoding AEncoding) override;
  bool IsCharCodeAvailable(int32_t, TgtFontEncoding) override { return false; }
  // CID to glyph name; two names of one CID raise.
  const TgtGlyphIdNameDict& GetGlyphIdNameDict() override;
  // Drops the parsed font; afterwards only cached outlines are answered,
  // everything else raises "Argument out of range".
  void Close() override;
  // "Glyph Count", "FontName", "Units_per_em".
  TgtFontProperties GetAllProperties() override;

  int32_t GetTwoArrLists(std::vector<float>& coords, std::vector<TgtCharStringCommand>& commands,
                         const std::u16string& glyphName);
  const std::unordered_map<std::u16string, std::string>& GetCharStringsDict() const;
  std::vector<TgtFontEncoding> GetSupportedEncodings() const { return {TgtFontEncoding::None}; }
  int32_t NumGlyphs() const;
  std::u16string FontName() const;
  int32_t Units_per_em() const;
  // The glyph name of a CID; empty when none.
  std::u16string GlyphName(int32_t cid) const;

 private:
  const TgtCFFDataLayout& First() const;
  // The Font DICTs' local subroutines and each glyph name's Font DICT; a
  // damaged FDArray or FDSelect leaves glyphs without local subroutines.
  void ReadFontDicts(const std::shared_ptr<const std::string>& bytes);
  const TgtCFFIndex* LocalSubrs(const std::u16string& glyphName) const;
  // The units per em a glyph is drawn in: a Font DICT's FontMatrix scales
  // its glyphs after the Top DICT's.
  int32_t GlyphUnits(const std::u16string& glyphName) const;

  std::unordered_map<std::u16string, TgtGlyphDrawingData> FCache;
  std::unique_ptr<TgtType1CFFHandler> FCIDLikeCFF;
  int32_t FPointerAfterDSC = 0;
  TgtGlyphIdNameDict FGlyphIdNameDict;
  std::vector<std::unique_ptr<TgtCFFIndex>> FFontDictSubrs;
  std::unordered_map<std::u16string, int32_t> FFontDictOfGlyph;
  std::vector<int32_t> FFontDictUnits;  // 0: the Font DICT has no FontMatrix
  std::vector<float> FCoords;
  std::vector<TgtCharStringCommand> FCommands;
};

}  // namespace pdf
