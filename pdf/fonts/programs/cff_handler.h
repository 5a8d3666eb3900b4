#pragma once
// The handler of bare CFF font programs (PDF /FontFile3 /Type1C, or the CFF
// table of an OpenType font). Check parses the whole font set; every answer
// comes from its first font. Outlines come from the Type 2 charstring
// interpreter and are cached by glyph name. CID-keyed fonts are taken only
// in CID mode.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdf/fonts/programs/cff_data.h"
#include "pdf/fonts/programs/font_engine.h"
#include "pdf/fonts/programs/type1_glyphs.h"

namespace pdf {

class TgtType1CFFHandler : public TgtBaseFontHandler {
 public:
  TgtType1CFFHandler();
  ~TgtType1CFFHandler() override;

  TgtFontType GetFontType() override { return TgtFontType::ftCFF; }
  // Recognises and parses; afterwards the stream stands at 0. Damaged
  // structures of a recognised program raise (ExFontProgram).
  bool Check(rtl::Stream* AStream) override;
  // A glyph that draws nothing gives an empty outline; a name the font
  // lacks too. The first outline of a name is kept whatever the size.
  const TgtGlyphDrawingData* GetOutlineForGlyphName(const std::u16string& AGlyphName, float AFontsize, int32_t Adpi,
                                                    TgtFontEncoding AEncoding) override;
  // A size with a fraction raises a conversion error.
  const TgtGlyphDrawingData* GetOutlineForCharCode(int32_t ACharCode, float AFontsize, int32_t Adpi,
                                                   TgtFontEncoding AEncoding) override;
  // The ID is a charset key: the glyph index for a format 0 charset of a
  // name-keyed font, the SID (or CID) otherwise.
  const TgtGlyphDrawingData* GetOutlineForGlyphID(int32_t AGlyphId, float AFontsize, int32_t Adpi,
                                                  TgtFontEncoding AEncoding) override;
  bool IsCharCodeAvailable(int32_t, TgtFontEncoding) override { return false; }
  // Charset key to name, -1 for ".notdef"; two names of one key raise.
  const TgtGlyphIdNameDict& GetGlyphIdNameDict() override;
  void Close() override {}
  TgtFontProperties GetAllProperties() override;

  bool IsCID() const { return FisCID1; }
  void SetIsCID(bool v) { FisCID1 = v; }
  const std::vector<std::unique_ptr<TgtCFFDataLayout>>& Layouts() const { return FListCFFDataLayout; }
  const std::unordered_map<std::u16string, std::string>& GetCharStringsDict() const;
  std::vector<TgtFontEncoding> GetSupportedEncodings() const { return {TgtFontEncoding::None}; }
  // The glyph name of a charset key; empty when none.
  std::u16string GlyphName(int32_t key) const;
  // The glyph name a character code selects; empty when none.
  std::u16string GlyphNameOfCode(int32_t code) const;

  // Readers of the first font's kept values.
  std::u16string FontName() const;
  int32_t NumGlyphs() const;
  int32_t Ascender() const;
  int32_t Descender() const;
  int32_t Units_per_em() const;
  std::u16string Version() const { return TopString(u"version"); }
  std::u16string Notice() const { return TopString(u"Notice"); }
  std::u16string Weight() const { return TopString(u"Weight"); }
  std::u16string Copyright() const { return TopString(u"Copyright"); }
  std::u16string FullName() const { return TopString(u"FullName"); }
  std::u16string FamilyName() const { return TopString(u"FamilyName"); }
  bool IsFixedPitch() const { return TopBool(u"isFixedPitch"); }
  float ItalicAngle() const { return TopNumber(u"ItalicAngle"); }
  float UnderLinePosition() const { return TopNumber(u"UnderLinePosition"); }
  float UnderLineThickness() const { return TopNumber(u"UnderLineThickness"); }
  float PaintType() const { return TopNumber(u"PaintType"); }
  float CharStringType() const { return TopNumber(u"CharstringType"); }
  float UniqueID() const { return TopNumber(u"UniqueID"); }
  float StrokeWidth() const { return TopNumber(u"StrokeWidth"); }
  std::optional<std::vector<float>> FontMatrix() const { return TopArray(u"FontMatrix"); }
  std::optional<std::vector<float>> FontBbox() const { return TopArray(u"FontBBox"); }
  std::optional<std::vector<float>> XUID() const { return TopArray(u"XUID"); }
  std::optional<std::vector<float>> BlueValues() const { return PrivateArray(u"BlueValues"); }
  std::optional<std::vector<float>> OtherBlues() const { return PrivateArray(u"OtherBlues"); }
  std::optional<std::vector<float>> FamilyBlues() const { return PrivateArray(u"FamilyBlues"); }
  std::optional<std::vector<float>> FamilyOtherBlues() const { return PrivateArray(u"FamilyOtherBlues"); }
  std::optional<std::vector<float>> StemSnapH() const { return PrivateArray(u"StemSnapH"); }
  std::optional<std::vector<float>> StemSnapV() const { return PrivateArray(u"StemSnapV"); }
  float BlueScale() const { return PrivateNumber(u"BlueScale"); }
  float BlueShift() const { return PrivateNumber(u"BlueShift"); }
  float BlueFuzz() const { return PrivateNumber(u"BlueFuzz"); }
  float StdHW() const { return PrivateNumber(u"StdHW"); }
  float StdVW() const { return PrivateNumber(u"StdVW"); }
  bool ForceBold() const { return PrivateBool(u"ForceBold"); }
  float LanguageGroup() const { return PrivateNumber(u"LanguageGroup"); }

  // SIDs 0-390 are standard strings, higher ones the String INDEX's entries
  // (empty when it has none).
  std::u16string ReadString(int32_t sid) const;

 private:
  bool ReadCFFData();
  std::unique_ptr<TgtCFFDataLayout> ParseFont(int32_t index);
  std::unique_ptr<TgtCFFCharset> ReadCharset(int32_t glyphs);
  std::unique_ptr<TgtCFFEncoding> ReadEncoding(const std::vector<int32_t>& keys);
  void ReadSupplement(TgtCFFEmbeddedEncoding& encoding);
  void StoreTopValues(const TgtCFFData& top, TgtCFFDataLayout& layout) const;
  void StorePrivateValues(const TgtCFFData& priv, TgtCFFDataLayout& layout) const;
  void Seek(int64_t offset) { FInput->Seek(FPointerAfterDSC + offset); }

  const TgtCFFDataLayout* First() const {
    return FListCFFDataLayout.empty() ? nullptr : FListCFFDataLayout.front().get();
  }
  std::u16string TopString(const char16_t* name) const;
  bool TopBool(const char16_t* name) const;
  float TopNumber(const char16_t* name) const;
  std::optional<std::vector<float>> TopArray(const char16_t* name) const;
  float PrivateNumber(const char16_t* name) const;
  bool PrivateBool(const char16_t* name) const;
  std::optional<std::vector<float>> PrivateArray(const char16_t* name) const;

  bool LisCID = false;
  std::unordered_map<std::u16string, TgtGlyphDrawingData> FCache;
  TgtFontType FTypeOfFont1 = TgtFontType::ftUnknown;
  int32_t FPointerAfterDSC = 0;
  std::vector<std::unique_ptr<TgtCFFDataLayout>> FListCFFDataLayout;
  bool FisCID1 = false;
  TgtCFFHeader FHeader;
  std::unique_ptr<TgtCFFIndex> FNameIndex, FTopDictIndex, FStringIndex, FGlobalsubrindex;
  std::unique_ptr<TgtByteArrayReader> FInput;
  TgtGlyphIdNameDict FGlyphIdNameDict;
  std::optional<int32_t> FUnitsPerEm;  // the first font's, once parsed
  // The interpreter's lists, kept between outlines.
  std::vector<float> FCoords;
  std::vector<TgtCharStringCommand> FCommands;
};

}  // namespace pdf
