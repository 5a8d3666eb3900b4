#pragma once
// The typed view over one PDF font dictionary: what every font has (kind,
// names, font descriptor data, embedded program, ToUnicode map, /Resources)
// and the factory that builds the concrete font for a dictionary. Simple
// fonts are in pd_8bit_font.h.
#include <cstdint>
#include <memory>
#include <string>

#include "pdf/content/matrix.h"
#include "pdf/core/element.h"
#include "pdf/fonts/cmap_parser.h"
#include "pdf/pages/rect.h"
#include "platform/graphics/font.h"
#include "platform/rtl/streams.h"

namespace pdf {

class TgtBuiltInFont;
class TgtFontProcessor;
class TgtPDDocument;
class TgtPDResource;

enum TgtPDFontType : uint8_t {
  UnknowType,
  Type1,
  Type1C,
  Type1COT,
  Type3,
  TrueType,
  TrueTypeOT,
  CIDType0,
  CIDType0C,
  CIDType0COT,
  CIDType2,
  CIDType2OT,
};

enum TgtWritingMode : uint8_t { wmHorizontal, wmVertical };

// Width and height in pixels.
struct TgtTextSize {
  int32_t cx = 0, cy = 0;
};

class TgtPDFont : public TgtPDElement {
 public:
  ~TgtPDFont() override;

  // The concrete font for a font dictionary by its /Subtype: Type1 and
  // MMType1 (kind Type1), Type1C, Type3, TrueType, and any other value
  // (UnknowType) give simple fonts, Type0 a composite font; nullptr for no
  // dictionary or no /Subtype. Resource becomes the parent element. The
  // font constructors' errors pass through.
  static std::unique_ptr<TgtPDFont> MakeFont(TgtPDDocument* ParentDoc, TgtPDResource* Resource,
                                             TgtPDDictionary* FontDict, const std::string& Tag);

  // Builds the dictionaries of a font made for writing.
  virtual void CreateFontDict() = 0;
  virtual bool IsCIDFont() const { return false; }
  virtual TgtWritingMode WritingMode() const { return wmHorizontal; }
  // Decodes the character code at the 1-based byte Index of Text: ByteCount
  // bytes, Code for the output device, the glyph name when the kind has
  // one, the advance Dx/Dy (text space per unit of font size) and an origin
  // shift Ox/Oy. Nonzero when a character was produced.
  virtual int32_t GetNextChar(const std::string& Text, int32_t Index, int32_t& ByteCount, uint32_t& Code,
                              std::string& GlyphName, double& Dx, double& Dy, double& Ox, double& Oy) = 0;
  virtual double GetCharWidth(uint32_t /*Code*/) const { return 0; }

  // Style: from the name, else from /Flags (ForceBold 0x40000, Italic 0x40,
  // Symbolic 0x4, Serif 0x2, FixedPitch 0x1).
  bool IsBold() const { return FIsBold || (FFlags & 0x40000) != 0; }
  bool IsItalic() const { return FIsItalic || (FFlags & 0x40) != 0; }
  bool IsSymbolic() const { return (FFlags & 0x4) != 0; }
  bool IsSerif() const { return (FFlags & 0x2) != 0; }
  bool IsFixedWidth() const { return (FFlags & 0x1) != 0; }
  bool Matches(const std::string& Tag) const { return Tag == FTag; }

  // Reads /FontDescriptor: flags, subset test, font program reference and
  // kind, embedding type, /MissingWidth, /Ascent, /Descent, /FontBBox. A
  // /FontFile, /FontFile2 or /FontFile3 that is not an indirect reference
  // raises rtl::InvalidCast.
  void LoadFontDescriptor(TgtPDDictionary* FontDict);

  // The decoded program that /FontFile, /FontFile2 or /FontFile3 names, read
  // once (at most kMaxWholeStream bytes, else ExOutofMemory) and kept; the
  // caller reads it from where the last reader left it. nullptr when there
  // is no reference or the object is missing or no stream (tried again at
  // the next call).
  rtl::MemoryStream* GetEmbeddedFontStream();
  // Copies the whole stream (from its start) into the font's own program and
  // rewinds that.
  void SetEmbeddedFontStream(rtl::Stream& Stream);
  // The file ExtFontName names, opened read-only on first use; nullptr when
  // there is no such file.
  rtl::Stream* GetExtFontStream();
  // /Resources of the font dictionary (Type 3 glyph procedures), viewed on
  // first use; nullptr without.
  TgtPDResource* GetResources();
  // A resources view owned elsewhere, which the font then never frees.
  void SetResources(TgtPDResource* Resource);
  TgtPDCMapParser* GetToUnicode() const { return FToUnicode.get(); }

  // Width and height in pixels of Text (single-byte characters) drawn in a
  // copy of VclFont on the screen context.
  static void GetTextExtent(const std::string& Text, const graphics::Font& VclFont, TgtTextSize& Size);

  const std::string& Tag() const { return FTag; }
  // The resources view the font is listed in, for a font handed on to the
  // next view over the same font dictionary.
  void SetParentElement(TgtPDElement* Value) { FParentElement = Value; }
  void SetTag(const std::string& Value) { FTag = Value; }
  const std::string& Name() const { return FName; }
  const std::string& OrginalName() const { return FOrginalName; }
  TgtPDFontType FontType() const { return FFontType; }
  const std::string& BaseEncoding() const { return FBaseEncoding; }
  void SetBaseEncoding(const std::string& Value) { FBaseEncoding = Value; }
  const std::string& EncodingName() const { return FEncodingName; }
  const std::string& BaseFont() const { return FBaseFont; }
  uint8_t EmbeddingType() const { return FEmbeddingType; }
  const std::string& EmbeddedFontName() const { return FEmbeddedFontName; }
  const std::string& ExtFontName() const { return FExtFontName; }
  void SetExtFontName(const std::string& Value) { FExtFontName = Value; }
  int32_t Flags() const { return FFlags; }
  int32_t MissingWidth() const { return FMissingWidth; }
  const TgtPDMatrix* FontMatrix() const { return FFontMatrix.get(); }
  const TgtPDRect* FontBox() const { return FFontBox.get(); }
  double Ascent() const { return FAscent; }
  double Descent() const { return FDescent; }
  int32_t ItalicAngle() const { return FItalicAngle; }
  // Text width and height in points at VclFont's size: the font processor's
  // measure when this font has a working one, else the GDI extent x 0.75.
  double GetWidth(const std::string& Text, const graphics::Font& VclFont);
  double GetHeight(const std::string& Text, const graphics::Font& VclFont);
  double UnderscorePosition() const { return FUnderscorePosition; }
  double UnderscoreSize() const { return FUnderscoreSize; }
  int32_t FirstCharCode() const { return FFirstCharCode; }
  int32_t LastCharCode() const { return FLastCharCode; }
  // A writing font's processor, nullptr for a standard font or a reading
  // font; FontProcessorFailed tells whether its creation failed.
  TgtFontProcessor* FontProcessor() const { return FFontProcObj.get(); }
  bool FontProcessorFailed() const { return FFontProcFailed; }
  // The object number of the font program reference; -1 when none is held.
  int32_t EmbeddedFontObjNumber() const { return FEmbededFontObjNum; }

 protected:
  // Tag, Name and original name set, no program, not embedded.
  TgtPDFont(const std::string& Tag, const std::string& Name);
  TgtPDDocument* Doc() const;
  bool HasFontFileRef() const { return FEmbededFontObjNum != -1; }
  // A writing font's metrics: a standard font's built-in ones (codes 32 to
  // 255), or those a font processor made for VclFont reads; false when the
  // processor could not be made (the flag stays with this font).
  void TakeBuiltInMetrics(const TgtBuiltInFont& Metrics);
  bool TakeProcessorMetrics(const graphics::Font& VclFont);
  // The font processor measures only when this font's creation worked.
  bool ProcessorMeasures() const { return FFontProcObj && !FFontProcFailed; }

  double FStemV = 0;
  double FUnderscorePosition = 0, FUnderscoreSize = 0;
  std::unique_ptr<TgtFontProcessor> FFontProcObj;
  bool FFontProcFailed = false;
  int32_t FFirstCharCode = 0, FLastCharCode = 0;

  bool FResourcesInherited = false;
  TgtPDResource* FResources = nullptr;  // owned unless inherited
  std::string FBaseEncoding;
  std::string FTag;
  TgtPDFontType FFontType = UnknowType;
  std::unique_ptr<TgtPDMatrix> FFontMatrix;
  double FDescent = 0;
  std::unique_ptr<TgtPDRect> FFontBox;
  std::string FExtFontName;
  std::string FEmbeddedFontName;
  std::unique_ptr<rtl::Stream> FExtFontStream;
  std::unique_ptr<rtl::MemoryStream> FEmbeddedFontStream;
  double FAscent = 0;
  std::string FOrginalName;
  int32_t FFlags = 0;
  std::string FName;
  int32_t FMissingWidth = 0;
  // The /FontFile, /FontFile2 or /FontFile3 reference by its numbers (the
  // descriptor owns the reference object).
  int32_t FEmbededFontObjNum = -1;
  int32_t FEmbededFontGenNum = 0;
  bool FIsBold = false, FIsItalic = false;
  int32_t FItalicAngle = 0;
  std::string FEncodingName;
  std::string FBaseFont;
  uint8_t FEmbeddingType = 0;
  std::unique_ptr<TgtPDCMapParser> FToUnicode;
};

}  // namespace pdf
