#pragma once
// The encoding CMap of a Type0 font: a predefined CMap file from the CMap
// folder, an embedded CMap stream or one of the Identity CMaps, optionally
// paired with the CID-to-Unicode ("UCS2") CMap of the same character
// collection.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "pdf/core/object.h"
#include "pdf/fonts/cmap_parser.h"

namespace pdf {

class TgtStream;

class TgtPDCMap : public TgtObject {
 public:
  // For a named /Encoding: "Identity", "Identity-H" (also written
  // "IdentityH") and "Identity-V", or a file CMapPath + CMapName. Collection
  // is Registry-Ordering-UCS2 of the font. nullptr for any other name (and
  // for a name with a path separator, which would leave the folder). A
  // malformed number in the file raises rtl::ConvertError.
  static std::unique_ptr<TgtPDCMap> MakeCMap(std::string_view Collection, std::string_view CMapName,
                                             const std::string& CMapPath);
  // For an embedded /Encoding stream, read decoded from its start.
  static std::unique_ptr<TgtPDCMap> MakeCMapFromStream(TgtStream& Stream, std::string_view Collection,
                                                       std::string_view CMapName);

  // The CID of the code at the 1-based Index of Text (or, for a font
  // without an embedded program and with a UCS2 CMap, its Unicode value);
  // ByteCount gets the code's length. -1 when the code is unmapped or Index
  // lies outside Text (ByteCount 1 then).
  int64_t GetCID(std::string_view Text, int32_t Index, bool HasEmbeddedProgram, int32_t& ByteCount) const;
  bool IsSingleByteCodeRange(uint32_t Code) const {
    return FCMapParser && FCMapParser->IsSingleByteCodeRange(Code);
  }

  const std::string& cMapName() const { return FcMapName; }
  const std::string& Collection() const { return FCollection; }
  uint8_t WMode() const { return FWMode; }
  const TgtPDCMapParser* CMapParser() const { return FCMapParser.get(); }
  const TgtPDCMapParser* UCSParser() const { return FUCSParser.get(); }

 private:
  TgtPDCMap(std::string_view Collection, std::string_view CMapName)
      : FcMapName(CMapName), FCollection(Collection) {}

  std::string FcMapName;
  std::string FCollection;
  uint8_t FWMode = 0;
  std::unique_ptr<rtl::Stream> FCMapStream;
  std::unique_ptr<rtl::Stream> FUCSStream;
  std::unique_ptr<TgtPDCMapParser> FCMapParser;
  std::unique_ptr<TgtPDCMapParser> FUCSParser;
};

}  // namespace pdf
