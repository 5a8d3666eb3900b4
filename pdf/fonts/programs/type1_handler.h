#pragma once
// The handler of Type 1 font programs, in the segmented binary form (PFB)
// and the plain form (PFA, or a PDF /FontFile: cleartext, then the eexec
// part). Check reads the whole program once: the cleartext font dictionary
// line by line, then the decrypted private part with its Subrs and
// CharStrings. Outlines come from the charstring interpreter, cached by
// glyph name.
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pdf/fonts/programs/font_engine.h"
#include "pdf/fonts/programs/type1_glyphs.h"

namespace pdf {

class TgtType1PFBHandler : public TgtBaseFontHandler {
 public:
  TgtType1PFBHandler();
  ~TgtType1PFBHandler() override;

  TgtFontType GetFontType() override { return TgtFontType::ftType1; }
  // Accepts a PFB (0x80 0x01) or a first line with "%!PS-AdobeFont" or
  // "%!FontType", and loads it; damaged data of an accepted program raises
  // (ExFontProgram). The stream stands at 0 afterwards.
  bool Check(rtl::Stream* AStream) override;
  // The first request of a name is kept whatever its size; an empty name
  // gives nullptr, a name the font lacks an empty outline.
  const TgtGlyphDrawingData* GetOutlineForGlyphName(const std::u16string& AGlyphName, float AFontsize, int32_t Adpi,
                                                    TgtFontEncoding AEncoding) override;
  const TgtGlyphDrawingData* GetOutlineForCharCode(int32_t ACharCode, float AFontsize, int32_t Adpi,
                                                   TgtFontEncoding AEncoding) override;
  // The same as by character code.
  const TgtGlyphDrawingData* GetOutlineForGlyphID(int32_t AGlyphId, float AFontsize, int32_t Adpi,
                                                  TgtFontEncoding AEncoding) override;
  bool IsCharCodeAvailable(int32_t, TgtFontEncoding) override { return false; }
  // Code to glyph name; "Item not found" when the font has no encoding.
  const TgtGlyphIdNameDict& GetGlyphIdNameDict() override;
  // Drops the parsed tables; outlines already given stay valid.
  void Close() override;
  TgtFontProperties GetAllProperties() override { return FFontinfo; }

  // The encoding array of a program (either form) from its cleartext part
  // alone, code by code ("dup CODE /NAME put"); false when the program has
  // none or uses StandardEncoding. Codes it leaves out stay as they were.
  static bool ReadBuiltInEncoding(std::string_view AFontFile, std::array<std::string, 256>& Names);
  // Parses the whole font file (either form) into the handler's tables.
  void ReadPFBData(const std::string& AFontFile);
  // From the FontMatrix's vertical scale; 1000 without a usable one.
  double Units_per_em();
  // The glyph name of a code through the font's encoding; empty when none.
  std::u16string GetGlyphName(int32_t GlyphId);
  // The code of a glyph name as text; "-1" or empty when none.
  std::u16string GetGlyphID(const std::u16string& GlyphName);
  int32_t GetTwoArrLists(std::vector<float>& coords, std::vector<TgtCharStringCommand>& commands,
                         const std::u16string& glyphName);
  const TgtType1CharStrings& GetCharStringsDict() const { return FCharStringsDict; }
  const TgtType1CharStrings& GetCharStringDict() const { return FCharStringsDict; }
  const std::vector<std::string>& Subrs() const { return Fsubr; }
  std::vector<TgtFontEncoding> GetSupportedEncodings() const;
  const std::array<double, 6>& FontMatrix() const { return FFontMatrix; }

  static bool IsDigit(const std::u16string& text);
  // The parts of Str between delimiters.
  static void Split(char16_t Delimiter, const std::u16string& Str, std::vector<std::u16string>& ListOfStrings);

  std::u16string FontFullNameVa() const { return Info(u"FullName", u"Key not found!"); }
  std::u16string FontTypeVa() const { return Info(u"FontType", u"Key not Found"); }
  std::u16string FontVersionVa() const { return Info(u"version", u"Key not Found"); }
  std::u16string FontWeightVa() const { return Info(u"Weight", u"Key not Found"); }
  std::u16string FontisFixedVa() const { return Info(u"FixedPitch", u"Key not Found"); }
  std::u16string FontItalicAngleVa() const { return Info(u"ItalicAngle", u"key not found"); }
  std::u16string FontUnderlinePositionVa() const { return Info(u"UnderlinePosition", u"Key not Found"); }
  std::u16string GetUnderlineThickness() const { return Info(u"UnderlineThickness", u"Key not Found"); }
  std::u16string FontPaintTypeVa() const { return Info(u"PaintType", u"Key not Found"); }
  std::u16string FontEncodingTypeVa() const;
  std::u16string FontUniqueIDVa() const { return Info(u"UniqueID", u"Key not Found"); }
  std::u16string FontBBoxVa() const;
  // "FontName", else "/" and the full name; "Item not found" without both.
  std::u16string FontnameVa() const;
  std::u16string Fontascender() const { return BBoxText(3); }
  std::u16string Fontdescender() const { return BBoxText(1); }
  // The entries of GetGlyphIdNameDict; 0 when that raises.
  int32_t GetNumGlyph();

 private:
  class Parser;
  std::u16string Info(const char16_t* key, const char16_t* missing) const;
  std::u16string BBoxText(size_t index) const;
  void ClearTables();

  std::unordered_map<std::u16string, TgtGlyphDrawingData> FCache;
  std::u16string FLenIVVal;
  double FUnitPerEm = 1000;
  TgtFontProperties FFontinfo;
  bool FHasFontMatrix = false;
  std::vector<std::u16string> FFontBBox;  // four texts once read
  bool FHasExplicitEncoding = false;
  std::map<std::u16string, std::u16string> FFontdict;  // "Encoding" -> its name
  std::set<std::u16string> FPrivatedict;               // private keys seen
  TgtType1PrivateDict FPrivateForGlyphs;               // "lenIV" when it is a number
  std::vector<std::string> Fsubr;
  TgtType1CharStrings FCharStringsDict;
  std::map<int32_t, std::u16string> FEncodings;
  std::array<double, 6> FFontMatrix{};
  const std::map<int32_t, std::u16string>* FStdCharcodeAdobeProperties = nullptr;
  TgtGlyphIdNameDict FGlyphIdNameDict;
  // The interpreter's lists, kept between outlines.
  std::vector<float> FCoords;
  std::vector<TgtCharStringCommand> FCommands;
};

}  // namespace pdf
