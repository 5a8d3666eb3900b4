#pragma once
// Simple fonts: one byte per character. Read over a font dictionary of an
// opened file (256 glyph names, 256 advance widths, ToUnicode map and the
// character decoding for the content interpreter), or made from a font
// description for text the program draws (measuring, then writing the font
// dictionary, its descriptor and the TrueType program).
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "pdf/fonts/font_processor.h"
#include "pdf/fonts/gt_font.h"
#include "pdf/fonts/pd_font.h"

namespace pdf {

class TgtBuiltInFont;

class TgtPD8bitFont : public TgtPDFont {
 public:
  // Reading: over FontDict of an opened document (MakeFont, Clone). Raises
  // what LoadFontDescriptor raises, and a damaged ToUnicode CMap's
  // conversion error.
  TgtPD8bitFont(TgtPDDocument* ParentDoc, TgtPDFontType FontType, const std::string& Name, const std::string& Tag,
                TgtPDDictionary* FontDict, TgtPDElement* ParentElement);
  // Writing: a TrueType font for the description. A standard font name
  // takes the built-in metrics; any other goes through a font processor,
  // whose failure leaves the metrics empty and text measured through GDI.
  TgtPD8bitFont(TgtPDDocument* ParentDoc, const TgtFont& Font, TgtPDElement* ParentElement);
  ~TgtPD8bitFont() override;

  // The name a reading font over a dictionary with this /BaseFont reports.
  static std::string ReadingName(const std::string& BaseFont);

  // A new reading font over the same dictionary, kind, name, tag, document
  // and parent element.
  std::unique_ptr<TgtPD8bitFont> Clone() const;

  int32_t GetNextChar(const std::string& Text, int32_t Index, int32_t& ByteCount, uint32_t& Code,
                      std::string& GlyphName, double& Dx, double& Dy, double& Ox, double& Oy) override;
  double GetCharWidth(uint32_t Code) const override { return Code < 256 ? FWidths[Code] : 0; }
  double GetWidth(uint32_t Code) const { return GetCharWidth(Code); }
  const std::string& GetGlyphName(uint32_t Code) const;

  using TgtPDFont::GetWidth;
  // The character spacing (Tc) that makes the written widths of Text add up
  // to its measured width; 0 for "" or a difference below 0.0001.
  double GetPDFCharSpacing(const std::string& Text, const graphics::Font& VclFont);
  // PDF /Flags from GDI's text metrics of the font.
  static int32_t GetGDIFontFlags(const graphics::Font& VclFont);

  // Writes the descriptor, the program (when the font has one) and the font
  // dictionary of a writing font, which becomes the base object; nothing
  // when the font already has one.
  void CreateFontDict() override;
  // Adds Stream's TrueType program as a new unfiltered stream object with
  // /Length1 and names it as /FontFile2 in DescriptorDict; the program also
  // becomes the font's embedded program. A collection ("ttcf" data) is
  // embedded as its member CollectionMember (-1: the member this font's
  // processor opened, else the first) taken out as a font of its own.
  void EmbedFontFile(TgtPDDictionary* DescriptorDict, rtl::Stream& Stream, int32_t CollectionMember = -1);
  // No glyph names or code maps of their own.
  std::string GetCharName(uint32_t /*Code*/) const { return {}; }
  void GetCodeToGIDMap() {}

  bool HasEncoding() const { return FHasEncoding; }
  bool HasDifferences() const { return FHasDifferences; }
  bool IsMacRomanEnc() const { return FUsesMacRomanEnc; }
  const std::string& FontEncoding() const { return FFontEncoding; }
  const std::array<double, 256>& CharWidths() const { return FCharWidths; }

 private:
  void ReadEncoding(TgtPDDictionary* FontDict, const TgtBuiltInFont* Metrics);
  // The decoded font program up to its "eexec" (or all of a shorter one);
  // empty when there is none.
  std::string ProgramCleartext();
  void ReadWidths(TgtPDDictionary* FontDict, const TgtBuiltInFont* Metrics);
  void ReadToUnicode(TgtPDDictionary* FontDict);
  // GlyphNameToUnicode of FEncoding[Code], looked up once per code: shown
  // text repeats a few codes many times.
  uint32_t UnicodeOfCode(uint8_t Code, bool Zapf);

  std::array<std::string, 256> FEncoding;
  std::array<uint32_t, 256> FUnicodeOfCode{};
  std::array<bool, 256> FUnicodeKnown{};
  bool FUnicodeOfCodeZapf = false;
  bool FHasEncoding = false;
  bool FHasDifferences = false;
  bool FUsesMacRomanEnc = false;
  std::string FFontEncoding;
  std::array<double, 256> FWidths{};
  std::array<double, 256> FCharWidths{};
};

}  // namespace pdf
