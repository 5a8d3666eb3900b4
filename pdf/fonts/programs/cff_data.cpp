#include "pdf/fonts/programs/cff_data.h"

#include <cmath>

#include "pdf/core/gt_methods.h"
#include "pdf/fonts/programs/cff_tables.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/unicode.h"

namespace pdf {

namespace {

constexpr int64_t kMaxMissingIndexBytes = int64_t{1} << 24;

[[noreturn]] void OutOfRange() { throw ExFontProgram(std::u16string(u"Argument out of range")); }

std::u16string Ascii(std::string_view s) { return rtl::AsciiToU16(std::string(s)); }

}  // namespace

int32_t CFFWholeNumber(double value) {
  if (!std::isfinite(value) || value != std::trunc(value) || std::fabs(value) > 2147483647.0)
    throw ExFontProgram(u"'" + rtl::FloatToTextDot(value) + u"' is not a valid integer value");
  return static_cast<int32_t>(value);
}

// ---- INDEX ----

std::string_view TgtCFFIndex::Entry(int32_t i) const {
  if (i < 0 || static_cast<size_t>(i) + 1 >= FOffset.size()) OutOfRange();
  const int64_t start = int64_t{FOffset[static_cast<size_t>(i)]} - 1;
  const int64_t length = int64_t{FOffset[static_cast<size_t>(i) + 1]} - FOffset[static_cast<size_t>(i)];
  if (length < 0) throw ExFontProgram(std::u16string(u"Range check error"));
  if (start < 0 || start + length > static_cast<int64_t>(FData.size())) OutOfRange();
  return std::string_view(FData).substr(static_cast<size_t>(start), static_cast<size_t>(length));
}

std::string TgtCFFIndex::GetBytes(int32_t i) const { return std::string(Entry(i)); }

std::string TgtCFFIndex::GetBytes1(int32_t i) const {
  if (i < 0 || static_cast<size_t>(i) + 1 >= FOffset.size()) return {};
  return GetBytes(i);
}

// ---- operators ----

const TgtCFFCommands& TgtCFFCommands::Table() {
  static const TgtCFFCommands table = [] {
    TgtCFFCommands t;
    static const std::pair<int32_t, const char16_t*> kOperators[] = {
        // Top DICT
        {0, u"version"}, {1, u"Notice"}, {120, u"Copyright"}, {2, u"FullName"}, {3, u"FamilyName"},
        {4, u"Weight"}, {121, u"isFixedPitch"}, {122, u"ItalicAngle"}, {123, u"UnderlinePosition"},
        {124, u"UnderlineThickness"}, {125, u"PaintType"}, {126, u"CharstringType"}, {127, u"FontMatrix"},
        {13, u"UniqueID"}, {5, u"FontBBox"}, {128, u"StrokeWidth"}, {14, u"XUID"}, {15, u"charset"},
        {16, u"Encoding"}, {17, u"Charstrings"}, {18, u"Private"}, {1220, u"SyntheticBase"},
        {1221, u"PostScript"}, {1222, u"BaseFontName"}, {1223, u"BaseFontBlend"},
        // CIDFont
        {1230, u"ROS"}, {1231, u"CIDFontVersion"}, {1232, u"CIDFontRevision"}, {1233, u"CIDFontType"},
        {1234, u"CIDCount"}, {1235, u"UIDBase"}, {1236, u"FDArray"}, {1237, u"FDSelect"}, {1238, u"FontName"},
        // Private DICT
        {6, u"BlueValues"}, {7, u"OtherBlues"}, {8, u"FamilyBlues"}, {9, u"FamilyOtherBlues"},
        {129, u"BlueScale"}, {1210, u"BlueShift"}, {1211, u"BlueFuzz"}, {10, u"StdHW"}, {11, u"StdVW"},
        {1212, u"StemSnapH"}, {1213, u"StemSnapV"}, {1214, u"ForceBold"}, {1217, u"LanguageGroup"},
        {1218, u"ExpansionFactor"}, {1219, u"initialRandomSeed"}, {19, u"Subrs"}, {20, u"defaultWidthX"},
        {21, u"nominalWidthX"},
    };
    for (const auto& [key, name] : kOperators) t.RegisterCommand(key, name);
    return t;
  }();
  return table;
}

void TgtCFFCommands::RegisterCommand(int32_t key, const char16_t* name) {
  auto op = std::unique_ptr<TgtCFFCommands>(new TgtCFFCommands(key, name));
  FNameMap[name] = op.get();
  FKeyMap[key] = std::move(op);
}

std::unique_ptr<TgtCFFCommands> TgtCFFCommands::GetOperator(int32_t key) const {
  auto it = FKeyMap.find(key);
  if (it == FKeyMap.end()) return nullptr;
  return std::make_unique<TgtCFFCommands>(key, it->second->FCommandName);
}

const TgtCFFCommands* TgtCFFCommands::GetOperator(const std::u16string& name) const {
  auto it = FNameMap.find(name);
  return it == FNameMap.end() ? nullptr : it->second;
}

// ---- DICT ----

float TgtCFFDictEntry::GetNumberAt(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= FOperands.size()) OutOfRange();
  return FOperands[static_cast<size_t>(index)];
}

bool TgtCFFDictEntry::GetBooleanAt(int32_t index) const { return CFFWholeNumber(GetNumberAt(index)) != 0; }

const TgtCFFDictEntry* TgtCFFData::GetEntry(const std::u16string& name) const {
  const TgtCFFCommands* op = TgtCFFCommands::Table().GetOperator(name);
  if (!op) return nullptr;
  for (auto it = FDictEntries.rbegin(); it != FDictEntries.rend(); ++it)
    if ((*it)->FOperators && (*it)->FOperators->GetCommandName() == op->GetCommandName()) return it->get();
  return nullptr;
}

// ---- readers ----

TgtCFFHeader TgtCFFHeaderAndIndexReader::ReadHeader(TgtByteArrayReader& reader) {
  TgtCFFHeader h;
  h.FMajor = reader.ReadCard8();
  h.FMinor = reader.ReadCard8();
  h.FHdrsize = reader.ReadCard8();
  h.FOffsize = reader.ReadOffSize();
  return h;
}

std::unique_ptr<TgtCFFIndex> TgtCFFHeaderAndIndexReader::ReadIndexData(TgtByteArrayReader& reader) {
  auto index = std::make_unique<TgtCFFIndex>();
  index->Fcount = reader.ReadCard16();
  if (index->Fcount == 0) return index;
  // A count read past the end is negative: there is no last offset to read.
  if (index->Fcount < 0) OutOfRange();
  index->FOffsize = reader.ReadOffSize();
  index->FOffset.reserve(static_cast<size_t>(index->Fcount) + 1);
  for (int32_t i = 0; i <= index->Fcount; ++i) index->FOffset.push_back(reader.ReadOffset(index->FOffsize));
  const int64_t length = int64_t{index->FOffset.back()} - index->FOffset.front();
  if (length > 0) {
    // Data past the end of the program reads as 0xFF bytes; offsets that
    // claim far more than the program holds are damage, not missing bytes.
    const int64_t from = reader.GetFilePointer();
    const int64_t have = std::clamp<int64_t>(reader.ALength() - from, 0, length);
    if (length - have > kMaxMissingIndexBytes) OutOfRange();
    index->FData.assign(static_cast<size_t>(length), '\xFF');
    reader.Seek(from);
    for (int64_t i = 0; i < have; ++i) index->FData[static_cast<size_t>(i)] = static_cast<char>(reader.Read());
    reader.Seek(from + length);
  }
  return index;
}

std::unique_ptr<TgtCFFData> TgtCFFHeaderAndIndexReader::ReadDictData(TgtByteArrayReader& reader) {
  auto dict = std::make_unique<TgtCFFData>();
  while (reader.HasRemaining())
    if (auto entry = ReadEntry(reader)) dict->FDictEntries.push_back(std::move(entry));
  return dict;
}

std::unique_ptr<TgtCFFDictEntry> TgtCFFHeaderAndIndexReader::ReadEntry(TgtByteArrayReader& reader) {
  auto entry = std::make_unique<TgtCFFDictEntry>();
  // Bytes past the end would read as operands for ever: the entry is
  // dropped when the DICT ends before its operator.
  while (reader.HasRemaining()) {
    const int32_t b0 = reader.Read();
    if (b0 <= 21) {
      entry->FOperators = ReadOperator(reader, b0);
      return entry;
    }
    if (b0 == 28 || b0 == 29 || (b0 >= 32 && b0 <= 254))
      entry->FOperands.push_back(ReadIntegerNumber(reader, b0));
    else if (b0 == 30)
      entry->FOperands.push_back(ReadRealNumber(reader, b0));
    else
      entry->FOperands.push_back(0);
  }
  return nullptr;
}

float TgtCFFHeaderAndIndexReader::ReadIntegerNumber(TgtByteArrayReader& reader, int32_t b0) {
  if (b0 >= 32 && b0 <= 246) return static_cast<float>(b0 - 139);
  if (b0 >= 247 && b0 <= 250) return static_cast<float>((b0 - 247) * 256 + reader.Read() + 108);
  if (b0 >= 251 && b0 <= 254) return static_cast<float>(-(b0 - 251) * 256 - reader.Read() - 108);
  if (b0 == 28) {
    const int32_t b1 = reader.Read(), b2 = reader.Read();
    return static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>((b1 & 0xFF) << 8 | (b2 & 0xFF))));
  }
  if (b0 == 29) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<uint32_t>(reader.Read() & 0xFF);
    return static_cast<float>(static_cast<int32_t>(v));
  }
  return 0;
}

float TgtCFFHeaderAndIndexReader::ReadRealNumber(TgtByteArrayReader& reader, int32_t) {
  std::string text;
  bool done = false;
  while (!done) {
    int32_t b = reader.Read();
    if (b < 0) b = 0xFF;
    for (int nibble : {b >> 4, b & 0x0F}) {
      if (nibble <= 9) text.push_back(static_cast<char>('0' + nibble));
      else if (nibble == 0xA) text.push_back('.');
      else if (nibble == 0xB) text.push_back('E');
      else if (nibble == 0xC) text += "E-";
      else if (nibble == 0xE) text.push_back('-');
      else if (nibble == 0xF) done = true;
    }
  }
  try {
    return static_cast<float>(gtMethods::PDFStrToFloat(text));
  } catch (const rtl::ConvertError& e) {
    throw ExFontProgram(e.Message());
  }
}

int32_t TgtCFFHeaderAndIndexReader::ReadOperatorKey(TgtByteArrayReader& reader, int32_t b0) {
  if (b0 != 12) return b0;
  const int32_t b1 = reader.Read();
  return b1 <= 9 ? 12 * 10 + b1 : 12 * 100 + b1;
}

std::unique_ptr<TgtCFFCommands> TgtCFFHeaderAndIndexReader::ReadOperator(TgtByteArrayReader& reader, int32_t b0) {
  return TgtCFFCommands::Table().GetOperator(ReadOperatorKey(reader, b0));
}

// ---- encodings ----

void TgtCFFEncoding::Add(int32_t code, int32_t sid) {
  FEncodingPairs.push_back({code, sid});
  if (code >= 0 && code <= 255) {
    if (FLastByCode.empty()) FLastByCode.assign(256, -1);
    FLastByCode[static_cast<size_t>(code)] = static_cast<int32_t>(FEncodingPairs.size() - 1);
  }
}

int32_t TgtCFFEncoding::GetSID(int32_t code) const {
  if (code >= 0 && code <= 255) {
    if (FLastByCode.empty()) return -1;
    const int32_t at = FLastByCode[static_cast<size_t>(code)];
    return at < 0 ? -1 : FEncodingPairs[static_cast<size_t>(at)].FEncodingSID;
  }
  for (auto it = FEncodingPairs.rbegin(); it != FEncodingPairs.rend(); ++it)
    if (it->FEncodingCode == code) return it->FEncodingSID;
  return -1;
}

TgtCFFStandardEncoding::TgtCFFStandardEncoding(bool empty) {
  if (empty) return;
  const auto table = cfftables::StandardEncoding();
  for (int32_t code = 0; code < 256; ++code) Add(code, table[static_cast<size_t>(code)]);
}

TgtCFFExpertEncoding::TgtCFFExpertEncoding(bool empty) {
  if (empty) return;
  const auto table = cfftables::ExpertEncoding();
  for (int32_t code = 0; code < 256; ++code) Add(code, table[static_cast<size_t>(code)]);
}

// ---- charsets ----

void TgtCFFCharset::Add(int32_t key, std::u16string name) {
  const size_t at = FCharsetPairs.size();
  FLastByKey[key] = at;
  FFirstByName.try_emplace(name, at);
  FCharsetPairs.push_back({key, std::move(name)});
}

int32_t TgtCFFCharset::GetSID(const std::u16string& name) const {
  auto it = FFirstByName.find(name);
  return it == FFirstByName.end() ? -1 : FCharsetPairs[it->second].FCharsetSID;
}

std::u16string TgtCFFCharset::GetName(int32_t key) const {
  auto it = FLastByKey.find(key);
  return it == FLastByKey.end() ? std::u16string() : FCharsetPairs[it->second].FCharsetName;
}

namespace {
void FillPredefined(TgtCFFCharset& charset, std::span<const uint16_t> sids) {
  for (uint16_t sid : sids) charset.Add(sid, TgtCFFStandardStrings::GetName(sid));
}
}  // namespace

TgtCFFISOAdobeCharset::TgtCFFISOAdobeCharset() { FillPredefined(*this, cfftables::ISOAdobeCharset()); }
TgtCFFExpertCharset::TgtCFFExpertCharset() { FillPredefined(*this, cfftables::ExpertCharset()); }
TgtCFFExpertSubsetCharset::TgtCFFExpertSubsetCharset() { FillPredefined(*this, cfftables::ExpertSubsetCharset()); }

std::u16string TgtCFFStandardStrings::GetName(int32_t sid) { return Ascii(cfftables::StandardString(sid)); }

// ---- layout ----

void TgtCFFDataLayout::AddValueToTopDictOfPrimitives(const std::u16string& name,
                                                     const std::optional<TgtCFFPrimitive>& v) {
  if (v) FTopDictOfPrimitives.try_emplace(name, *v);
}
void TgtCFFDataLayout::AddValueToTopDictOfObjects(const std::u16string& name,
                                                  const std::optional<std::vector<float>>& v) {
  if (v) FTopDictOfObjects.try_emplace(name, *v);
}
void TgtCFFDataLayout::AddValueToPrivateDictOfPrimitives(const std::u16string& name,
                                                         const std::optional<TgtCFFPrimitive>& v) {
  if (v) FPrivatedictOfPrimitives.try_emplace(name, *v);
}
void TgtCFFDataLayout::AddValueToPrivateDictOfObjects(const std::u16string& name,
                                                      const std::optional<std::vector<float>>& v) {
  if (v) FPrivatedictOfObjects.try_emplace(name, *v);
}

}  // namespace pdf
