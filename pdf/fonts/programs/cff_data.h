#pragma once
// The object model of a Compact Font Format program: header, INDEX, DICT
// entries with their operators, the per-font layout the CFF handler keeps,
// encodings, charsets and the standard strings, with the readers that make
// them from a byte-array reader. Reads past the end of the bytes answer -1
// through the reader; how each structure takes that is said below.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "pdf/fonts/programs/binary_reader.h"

namespace pdf {

struct TgtCFFHeader {
  int32_t FMinor = 0, FMajor = 0, FHdrsize = 0, FOffsize = 0;
};

class TgtCFFIndex {
 public:
  TgtCFFIndex() = default;
  // An INDEX of `count` entries and no data (a font without local Subrs).
  explicit TgtCFFIndex(int32_t count) : Fcount(count) {}

  // The bytes of entry i. An entry outside the offsets, or offsets outside
  // the data, raise "Argument out of range"; a negative length "Range check error".
  std::string GetBytes(int32_t i) const;
  // The same, but an empty array for an entry that does not exist.
  std::string GetBytes1(int32_t i) const;
  // GetBytes without the copy: valid while the INDEX lives.
  std::string_view Entry(int32_t i) const;

  int32_t Fcount = 0;
  int32_t FOffsize = 0;
  std::vector<int32_t> FOffset;  // Fcount + 1 offsets, 1-based, as read
  // The data bytes in file order; bytes missing at the end of the program
  // are held as 0xFF.
  std::string FData;
};

// An operator of a DICT; as a table, every registered operator by key and
// by name. Escaped operators 12 b1 have the key "12" followed by b1's digits.
class TgtCFFCommands {
 public:
  TgtCFFCommands(int32_t value, std::u16string name) : FCommandValue(value), FCommandName(std::move(name)) {}

  // The registered operators (built once, shared).
  static const TgtCFFCommands& Table();
  // A new operator object for a registered key, else none.
  std::unique_ptr<TgtCFFCommands> GetOperator(int32_t key) const;
  // The table's own object for a name, else nullptr.
  const TgtCFFCommands* GetOperator(const std::u16string& name) const;

  int32_t GetCommandValue() const { return FCommandValue; }
  void SetCommandValue(int32_t v) { FCommandValue = v; }
  const std::u16string& GetCommandName() const { return FCommandName; }
  void SetCommandName(std::u16string n) { FCommandName = std::move(n); }

 private:
  TgtCFFCommands() = default;
  void RegisterCommand(int32_t key, const char16_t* name);

  int32_t FCommandValue = 0;
  std::u16string FCommandName;
  std::map<int32_t, std::unique_ptr<TgtCFFCommands>> FKeyMap;
  std::unordered_map<std::u16string, const TgtCFFCommands*> FNameMap;
};

class TgtCFFDictEntry {
 public:
  float GetNumberAt(int32_t index) const;  // "Argument out of range" for a missing operand
  // The operand as a whole number, true when not 0; a fraction raises a conversion error.
  bool GetBooleanAt(int32_t index) const;
  std::vector<float> GetOperandList() const { return FOperands; }

  std::vector<float> FOperands;
  std::unique_ptr<TgtCFFCommands> FOperators;  // none for an unregistered key
};

class TgtCFFData : public TgtCFFDictEntry {
 public:
  // The last entry whose operator has that name; nullptr when none.
  const TgtCFFDictEntry* GetEntry(const std::u16string& name) const;
  std::vector<std::unique_ptr<TgtCFFDictEntry>> FDictEntries;
};

// The reader of one DICT's bytes.
using TgtCFFDataTypes = TgtByteArrayReader;

// A whole number from a DICT or charstring operand; a value with a fraction
// raises a conversion error (as ExFontProgram).
int32_t CFFWholeNumber(double value);

class TgtCFFHeaderAndIndexReader {
 public:
  static TgtCFFHeader ReadHeader(TgtByteArrayReader& reader);
  // The reader is left after the INDEX data. A count read past the end
  // comes out negative and raises "Argument out of range".
  static std::unique_ptr<TgtCFFIndex> ReadIndexData(TgtByteArrayReader& reader);
  // Every entry of the reader's remaining bytes; operands after the last
  // operator are dropped.
  static std::unique_ptr<TgtCFFData> ReadDictData(TgtByteArrayReader& reader);
  // One entry; nullptr when the bytes end before its operator.
  static std::unique_ptr<TgtCFFDictEntry> ReadEntry(TgtByteArrayReader& reader);
  static float ReadIntegerNumber(TgtByteArrayReader& reader, int32_t b0);
  // Nibbles to text, parsed with "." as decimal separator; text that is no
  // number raises a conversion error (as ExFontProgram).
  static float ReadRealNumber(TgtByteArrayReader& reader, int32_t b0);
  static int32_t ReadOperatorKey(TgtByteArrayReader& reader, int32_t b0);
  static std::unique_ptr<TgtCFFCommands> ReadOperator(TgtByteArrayReader& reader, int32_t b0);
};

// ---- encodings (code to SID, or to charset key) ----

struct TgtCodeSIDEncodingPair {
  int32_t FEncodingCode = 0, FEncodingSID = 0;
};

class TgtCFFEncoding {
 public:
  virtual ~TgtCFFEncoding() = default;
  void Add(int32_t code, int32_t sid);
  // The SID of the last pair with the code; -1 when none.
  int32_t GetSID(int32_t code) const;
  const std::vector<TgtCodeSIDEncodingPair>& GetEncodingPairs() const { return FEncodingPairs; }

 protected:
  std::vector<TgtCodeSIDEncodingPair> FEncodingPairs;
  std::vector<int32_t> FLastByCode;  // index of the last pair per code 0..255, -1 none
};

struct TgtCFFSupplement {
  int32_t FCode = 0, FGlyph = 0;
};
struct TgtCFFRange1 {
  int32_t Ffirst = 0, FnLeft = 0;
};
using TgtCFFRange2 = TgtCFFRange1;

// Supplements are kept; lookups use the pairs only.
class TgtCFFEmbeddedEncoding : public TgtCFFEncoding {
 public:
  int32_t FNSups = 0;
  std::vector<TgtCFFSupplement> FSupplement;
  const std::vector<TgtCFFSupplement>& GetSupplements() const { return FSupplement; }
};
class TgtCFFFormat0Encoding : public TgtCFFEmbeddedEncoding {
 public:
  int32_t FFormat = 0, FnCodes = 0;
  std::vector<int32_t> FCode;
};
class TgtCFFFormat1Encoding : public TgtCFFEmbeddedEncoding {
 public:
  int32_t FFormat = 0, FnRanges = 0;
  std::vector<TgtCFFRange1> FRange;
};
// 256 pairs, codes 0..255; unmapped codes SID 0. `empty` makes one without pairs.
class TgtCFFStandardEncoding : public TgtCFFEncoding {
 public:
  explicit TgtCFFStandardEncoding(bool empty = false);
};
class TgtCFFExpertEncoding : public TgtCFFEncoding {
 public:
  explicit TgtCFFExpertEncoding(bool empty = false);
};

// ---- charsets (key to glyph name) ----

struct TgtCFFSIDNameCharsetPair {
  int32_t FCharsetSID = 0;
  std::u16string FCharsetName;
};

class TgtCFFCharset {
 public:
  virtual ~TgtCFFCharset() = default;
  void Add(int32_t key, std::u16string name);
  // The key of the first pair with the name; -1 when none.
  int32_t GetSID(const std::u16string& name) const;
  // The name of the last pair with the key; empty when none.
  std::u16string GetName(int32_t key) const;
  const std::vector<TgtCFFSIDNameCharsetPair>& GetSIDNamePairs() const { return FCharsetPairs; }

 protected:
  std::vector<TgtCFFSIDNameCharsetPair> FCharsetPairs;
  std::unordered_map<int32_t, size_t> FLastByKey;
  std::unordered_map<std::u16string, size_t> FFirstByName;
};
class TgtCFFEmbeddedCharset : public TgtCFFCharset {};
class TgtCFFFormat0Charset : public TgtCFFEmbeddedCharset {
 public:
  int32_t FFormat = 0;
  std::vector<int32_t> FGlyph;
};
class TgtCFFFormat1Charset : public TgtCFFEmbeddedCharset {
 public:
  int32_t FFormat = 1;
  std::vector<TgtCFFRange1> FRange;
};
class TgtCFFFormat2Charset : public TgtCFFEmbeddedCharset {
 public:
  int32_t FFormat = 2;
  std::vector<TgtCFFRange2> FRange;
};
class TgtCFFISOAdobeCharset : public TgtCFFCharset {
 public:
  TgtCFFISOAdobeCharset();
};
class TgtCFFExpertCharset : public TgtCFFCharset {
 public:
  TgtCFFExpertCharset();
};
class TgtCFFExpertSubsetCharset : public TgtCFFCharset {
 public:
  TgtCFFExpertSubsetCharset();
};

class TgtCFFStandardStrings {
 public:
  // SIDs 0 to 390; empty outside.
  static std::u16string GetName(int32_t sid);
};

// A kept Top or Private DICT value: text, number or boolean.
using TgtCFFPrimitive = std::variant<std::u16string, float, bool>;

// What the handler keeps of one font of a set.
class TgtCFFDataLayout {
 public:
  std::u16string FFontName;
  std::unique_ptr<TgtCFFIndex> FLocalsubrindex;
  const TgtCFFIndex* FGlobalsubrindex = nullptr;  // the set's, owned by the handler
  std::unique_ptr<TgtCFFEncoding> FCFFEncoding;
  std::unique_ptr<TgtCFFCharset> FCFFCharset;
  std::map<std::u16string, TgtCFFPrimitive> FTopDictOfPrimitives, FPrivatedictOfPrimitives;
  std::map<std::u16string, std::vector<float>> FTopDictOfObjects, FPrivatedictOfObjects;
  // Type 2 charstrings by glyph name.
  std::unordered_map<std::u16string, std::string> FCharStringDict;

  // The first value stored under a name stays; absent values are not stored.
  void AddValueToTopDictOfPrimitives(const std::u16string& name, const std::optional<TgtCFFPrimitive>& v);
  void AddValueToTopDictOfObjects(const std::u16string& name, const std::optional<std::vector<float>>& v);
  void AddValueToPrivateDictOfPrimitives(const std::u16string& name, const std::optional<TgtCFFPrimitive>& v);
  void AddValueToPrivateDictOfObjects(const std::u16string& name, const std::optional<std::vector<float>>& v);
};

}  // namespace pdf
