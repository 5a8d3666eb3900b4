#pragma once
// The encoding CMap of a Type0 font: a predefined CMap file from the CMap
// folder, an embedded CMap stream or one of the Identity CMaps, optionally
// paired with the CID-to-Unicode ("UCS2") CMap of the same character
// collection. A CMap folder holds the files either flat or, as poppler-data
// installs them, one folder deeper, one folder per character collection.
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
  // The CMap folder a new document starts with: the program folder's
  // CMAPS folder when there is one, else the folder poppler-data installs.
  static std::string DefaultFolder();

  // For a named /Encoding: "Identity", "Identity-H" (also written
  // "IdentityH") and "Identity-V", or the file CMapName of the folder
  // CMapPath. Collection is Registry-Ordering-UCS2 of the font. nullptr for
  // any other name (and for a name with a path separator, which would leave
  // the folder). A file that names another CMap with "usecmap" takes that
  // one's mappings under its own. A malformed number in a file raises
  // rtl::ConvertError.
  static std::unique_ptr<TgtPDCMap> MakeCMap(std::string_view Collection, std::string_view CMapName,
                                             const std::string& CMapPath);
  // For an embedded /Encoding stream, read decoded from its start; a CMap
  // it names with "usecmap" is looked up in CMapPath.
  static std::unique_ptr<TgtPDCMap> MakeCMapFromStream(TgtStream& Stream, std::string_view Collection,
                                                       std::string_view CMapName, const std::string& CMapPath = {});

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
  // The parsed programs; those of predefined files are shared by every
  // CMap over the same file.
  std::shared_ptr<const TgtPDCMapParser> FCMapParser;
  std::shared_ptr<const TgtPDCMapParser> FUCSParser;
};

}  // namespace pdf
