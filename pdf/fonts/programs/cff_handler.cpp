#include "pdf/fonts/programs/cff_handler.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/numbers.h"
#include "pdf/fonts/programs/type1_glyphs.h"

namespace pdf {

namespace {

using Reader = TgtCFFHeaderAndIndexReader;

std::u16string Text(const std::string& bytes) { return BytesToText(bytes); }

std::u16string Number(double v) { return rtl::FloatToTextFDot(v, rtl::ffGeneral, 15, 0); }

std::u16string List(const std::optional<std::vector<float>>& list) {
  std::u16string out;
  if (!list) return out;
  for (float v : *list) out += (out.empty() ? u"" : u", ") + Number(v);
  return out;
}

std::optional<TgtCFFPrimitive> GetNumber(const TgtCFFData& dict, const char16_t* name, float def) {
  const TgtCFFDictEntry* e = dict.GetEntry(name);
  return TgtCFFPrimitive(e ? e->GetNumberAt(0) : def);
}

std::optional<TgtCFFPrimitive> GetBoolean(const TgtCFFData& dict, const char16_t* name, bool def) {
  const TgtCFFDictEntry* e = dict.GetEntry(name);
  return TgtCFFPrimitive(e ? e->GetBooleanAt(0) : def);
}

std::optional<std::vector<float>> GetArray(const TgtCFFData& dict, const char16_t* name,
                                           std::optional<std::vector<float>> def = std::nullopt) {
  const TgtCFFDictEntry* e = dict.GetEntry(name);
  if (e) return e->GetOperandList();
  return def;
}

// An offset or count operand of a DICT entry; a fraction raises.
int32_t Whole(const TgtCFFDictEntry* e, int32_t index = 0) { return CFFWholeNumber(e->GetNumberAt(index)); }

}  // namespace

TgtType1CFFHandler::TgtType1CFFHandler() = default;
TgtType1CFFHandler::~TgtType1CFFHandler() = default;

bool TgtType1CFFHandler::Check(rtl::Stream* AStream) {
  FStream = AStream;
  if (!AStream) return false;
  struct Rewind {
    rtl::Stream* s;
    ~Rewind() { s->SetPosition(0); }
  } rewind{AStream};
  AStream->SetPosition(0);
  auto bytes = std::make_shared<std::string>(AStream->ReadAll());
  if (bytes->empty()) return false;
  // A bare CFF starts at 0; a PostScript resource wrapper is not read.
  FPointerAfterDSC = 0;
  FInput = std::make_unique<TgtByteArrayReader>(bytes);
  FInput->Seek(FPointerAfterDSC);
  const TgtCFFHeader h = Reader::ReadHeader(*FInput);
  if (h.FMajor != 1 || h.FHdrsize < 4 || h.FOffsize > 4) {
    FInput.reset();
    return false;
  }
  FTypeOfFont1 = TgtFontType::ftCFF;
  if (!ReadCFFData()) {
    FListCFFDataLayout.clear();
    FInput.reset();
    return false;
  }
  FUnitsPerEm = Units_per_em();  // asked for every outline
  return true;
}

bool TgtType1CFFHandler::ReadCFFData() {
  Seek(0);
  FHeader = Reader::ReadHeader(*FInput);
  FNameIndex = Reader::ReadIndexData(*FInput);
  FTopDictIndex = Reader::ReadIndexData(*FInput);
  FStringIndex = Reader::ReadIndexData(*FInput);
  FGlobalsubrindex = Reader::ReadIndexData(*FInput);
  if (FNameIndex->Fcount <= 0) return false;
  for (int32_t i = 0; i < FNameIndex->Fcount; ++i) {
    auto layout = ParseFont(i);
    if (!layout) return false;
    layout->FGlobalsubrindex = FGlobalsubrindex.get();
    FListCFFDataLayout.push_back(std::move(layout));
  }
  return true;
}

std::unique_ptr<TgtCFFDataLayout> TgtType1CFFHandler::ParseFont(int32_t index) {
  LisCID = false;
  auto layout = std::make_unique<TgtCFFDataLayout>();
  layout->FFontName = Text(FNameIndex->GetBytes(index));
  TgtByteArrayReader topBytes(FTopDictIndex->GetBytes(index));
  const std::unique_ptr<TgtCFFData> top = Reader::ReadDictData(topBytes);
  LisCID = top->GetEntry(u"ROS") != nullptr;
  StoreTopValues(*top, *layout);

  const TgtCFFDictEntry* charStrings = top->GetEntry(u"Charstrings");
  if (!charStrings) return nullptr;  // no glyphs to draw: not a font we take
  Seek(Whole(charStrings));
  const std::unique_ptr<TgtCFFIndex> glyphs = Reader::ReadIndexData(*FInput);
  const int32_t n = glyphs->Fcount;

  const TgtCFFDictEntry* charsetEntry = top->GetEntry(u"charset");
  const int32_t charset = charsetEntry ? Whole(charsetEntry) : 0;
  if (charset == 0) layout->FCFFCharset = std::make_unique<TgtCFFISOAdobeCharset>();
  else if (charset == 1) layout->FCFFCharset = std::make_unique<TgtCFFExpertCharset>();
  else if (charset == 2) layout->FCFFCharset = std::make_unique<TgtCFFExpertSubsetCharset>();
  else {
    Seek(charset);
    layout->FCFFCharset = ReadCharset(n);
    if (!layout->FCFFCharset) return nullptr;
  }

  auto& dict = layout->FCharStringDict;
  dict.reserve(static_cast<size_t>(std::max(n, 1)));
  dict.emplace(u".notdef", glyphs->GetBytes(0));
  const auto& pairs = layout->FCFFCharset->GetSIDNamePairs();
  std::vector<int32_t> keys(static_cast<size_t>(std::max(n - 1, 0)));
  for (int32_t g = 1; g < n; ++g) {
    if (static_cast<size_t>(g - 1) >= pairs.size()) throw ExFontProgram(std::u16string(u"Argument out of range"));
    const auto& pair = pairs[static_cast<size_t>(g - 1)];
    keys[static_cast<size_t>(g - 1)] = pair.FCharsetSID;
    if (!dict.count(pair.FCharsetName)) dict.emplace(pair.FCharsetName, glyphs->GetBytes(g));
  }

  const TgtCFFDictEntry* encodingEntry = top->GetEntry(u"Encoding");
  const int32_t encoding = encodingEntry ? Whole(encodingEntry) : 0;
  if (encoding == 0) layout->FCFFEncoding = std::make_unique<TgtCFFStandardEncoding>();
  else if (encoding == 1) layout->FCFFEncoding = std::make_unique<TgtCFFExpertEncoding>();
  else {
    Seek(encoding);
    layout->FCFFEncoding = ReadEncoding(keys);
  }

  if (LisCID) {
    if (!FisCID1) return nullptr;  // the CID-keyed handler takes it
    return layout;
  }
  const TgtCFFDictEntry* priv = top->GetEntry(u"Private");
  if (!priv) return nullptr;
  const auto size = static_cast<int64_t>(std::nearbyint(priv->GetNumberAt(0)));
  const auto offset = static_cast<int64_t>(std::nearbyint(priv->GetNumberAt(1)));
  // Bytes past the end would read as operands of no operator: the DICT
  // takes what the program holds.
  const int64_t start = FPointerAfterDSC + offset;
  const int64_t have = std::clamp<int64_t>(FInput->ALength() - start, 0, std::max<int64_t>(size, 0));
  Seek(offset);
  TgtByteArrayReader privBytes(FInput->ReadBytes(static_cast<int32_t>(have)));
  const std::unique_ptr<TgtCFFData> privDict = Reader::ReadDictData(privBytes);
  StorePrivateValues(*privDict, *layout);
  const TgtCFFDictEntry* subrs = privDict->GetEntry(u"Subrs");
  const int32_t subrsOffset = subrs ? Whole(subrs) : 0;
  if (subrsOffset != 0) {
    Seek(offset + subrsOffset);
    layout->FLocalsubrindex = Reader::ReadIndexData(*FInput);
  } else {
    layout->FLocalsubrindex = std::make_unique<TgtCFFIndex>(0);
  }
  return layout;
}

void TgtType1CFFHandler::StoreTopValues(const TgtCFFData& top, TgtCFFDataLayout& layout) const {
  for (const char16_t* name : {u"version", u"Notice", u"Copyright", u"FullName", u"FamilyName", u"Weight"}) {
    const TgtCFFDictEntry* e = top.GetEntry(name);
    layout.AddValueToTopDictOfPrimitives(
        name, TgtCFFPrimitive(e ? ReadString(static_cast<int32_t>(std::nearbyint(e->GetNumberAt(0)))) : u""));
  }
  layout.AddValueToTopDictOfPrimitives(u"isFixedPitch", GetBoolean(top, u"isFixedPitch", false));
  layout.AddValueToTopDictOfPrimitives(u"ItalicAngle", GetNumber(top, u"ItalicAngle", 0));
  layout.AddValueToTopDictOfPrimitives(u"UnderLinePosition", GetNumber(top, u"UnderlinePosition", -100));
  layout.AddValueToTopDictOfPrimitives(u"UnderLineThickness", GetNumber(top, u"UnderlineThickness", 50));
  layout.AddValueToTopDictOfPrimitives(u"PaintType", GetNumber(top, u"PaintType", 0));
  layout.AddValueToTopDictOfPrimitives(u"CharstringType", GetNumber(top, u"CharstringType", 2));
  layout.AddValueToTopDictOfPrimitives(u"UniqueID", GetNumber(top, u"UniqueID", 0));
  layout.AddValueToTopDictOfPrimitives(u"StrokeWidth", GetNumber(top, u"StrokeWidth", 0));
  layout.AddValueToTopDictOfObjects(u"FontMatrix",
                                    GetArray(top, u"FontMatrix", std::vector<float>{0.001f, 0, 0, 0.001f, 0, 0}));
  layout.AddValueToTopDictOfObjects(u"FontBBox", GetArray(top, u"FontBBox", std::vector<float>{0, 0, 0, 0}));
  layout.AddValueToTopDictOfObjects(u"XUID", GetArray(top, u"XUID"));
}

void TgtType1CFFHandler::StorePrivateValues(const TgtCFFData& priv, TgtCFFDataLayout& layout) const {
  for (const char16_t* name :
       {u"BlueValues", u"OtherBlues", u"FamilyBlues", u"FamilyOtherBlues", u"StemSnapH", u"StemSnapV"})
    layout.AddValueToPrivateDictOfObjects(name, GetArray(priv, name));
  layout.AddValueToPrivateDictOfPrimitives(u"BlueScale", GetNumber(priv, u"BlueScale", 0.039625f));
  layout.AddValueToPrivateDictOfPrimitives(u"BlueShift", GetNumber(priv, u"BlueShift", 7));
  layout.AddValueToPrivateDictOfPrimitives(u"BlueFuzz", GetNumber(priv, u"BlueFuzz", 1));
  for (const char16_t* name : {u"StdHW", u"StdVW", u"LanguageGroup", u"ExpansionFactor", u"initialRandomSeed",
                               u"defaultWidthX", u"nominalWidthX"})
    layout.AddValueToPrivateDictOfPrimitives(name, GetNumber(priv, name, 0));
  layout.AddValueToPrivateDictOfPrimitives(u"ForceBold", GetBoolean(priv, u"ForceBold", false));
}

std::u16string TgtType1CFFHandler::ReadString(int32_t sid) const {
  if (sid >= 0 && sid < 391) return TgtCFFStandardStrings::GetName(sid);
  if (!FStringIndex) return {};
  return Text(FStringIndex->GetBytes1(sid - 391));
}

std::unique_ptr<TgtCFFCharset> TgtType1CFFHandler::ReadCharset(int32_t glyphs) {
  const int32_t format = FInput->ReadCard8();
  const int32_t count = std::max(glyphs - 1, 0);
  auto name = [&](int32_t sid, std::u16string fallback) {
    try {
      return ReadString(sid);
    } catch (const rtl::Exception&) {
      return fallback;
    }
  };
  if (format == 0) {
    auto charset = std::make_unique<TgtCFFFormat0Charset>();
    charset->FFormat = 0;
    for (int32_t p = 0; p < count && FInput->HasRemaining(); ++p) {
      const int32_t sid = FInput->ReadSID();
      charset->FGlyph.push_back(sid);
      const std::u16string own = u"glyph" + rtl::IntToStr(sid);
      const std::u16string text = name(sid, u"");
      if (text.empty()) charset->Add(sid, own);
      else charset->Add(LisCID ? sid : p + 1, text);
    }
    return charset;
  }
  if (format == 1 || format == 2) {
    std::unique_ptr<TgtCFFCharset> result;
    std::vector<TgtCFFRange1>* ranges = nullptr;
    if (format == 1) {
      auto c = std::make_unique<TgtCFFFormat1Charset>();
      ranges = &c->FRange;
      result = std::move(c);
    } else {
      auto c = std::make_unique<TgtCFFFormat2Charset>();
      ranges = &c->FRange;
      result = std::move(c);
    }
    int32_t covered = 0;
    // A range read past the end covers nothing: the charset stops there.
    while (covered < count && FInput->HasRemaining()) {
      const int32_t first = FInput->ReadSID();
      const int32_t left = format == 1 ? FInput->ReadCard8() : FInput->ReadCard16();
      if (left < 0) break;
      ranges->push_back({first, left});
      const int32_t before = covered;
      for (int32_t k = 0; k <= left && covered < count; ++k, ++covered)
        result->Add(first + k, name(first + k, u"glyph" + rtl::IntToStr(before) + rtl::IntToStr(k)));
    }
    return result;
  }
  return nullptr;
}

std::unique_ptr<TgtCFFEncoding> TgtType1CFFHandler::ReadEncoding(const std::vector<int32_t>& keys) {
  const int32_t formatByte = FInput->ReadCard8();
  const int32_t format = formatByte & 0x7F;
  std::unique_ptr<TgtCFFEmbeddedEncoding> result;
  // Codes beyond the glyphs the font has pair with nothing and are dropped.
  if (format == 0) {
    auto e = std::make_unique<TgtCFFFormat0Encoding>();
    e->FFormat = formatByte;
    e->FnCodes = FInput->ReadCard8();
    for (int32_t j = 0; j < e->FnCodes; ++j) {
      const int32_t code = FInput->ReadCard8();
      e->FCode.push_back(code);
      if (static_cast<size_t>(j) < keys.size()) e->Add(code, keys[static_cast<size_t>(j)]);
    }
    result = std::move(e);
  } else if (format == 1) {
    auto e = std::make_unique<TgtCFFFormat1Encoding>();
    e->FFormat = formatByte;
    e->FnRanges = FInput->ReadCard8();
    size_t next = 0;
    for (int32_t i = 0; i < e->FnRanges; ++i) {
      const int32_t first = FInput->ReadCard8(), left = FInput->ReadCard8();
      e->FRange.push_back({first, left});
      for (int32_t code = first; code <= first + left && next < keys.size(); ++code) e->Add(code, keys[next++]);
    }
    result = std::move(e);
  } else {
    throw ExFontProgram(std::u16string(u"Unable to read font encoding"));
  }
  if (formatByte & 0x80) ReadSupplement(*result);
  return result;
}

void TgtType1CFFHandler::ReadSupplement(TgtCFFEmbeddedEncoding& encoding) {
  encoding.FNSups = FInput->ReadCard8();
  for (int32_t i = 0; i < encoding.FNSups; ++i) {
    const int32_t code = FInput->ReadCard8();
    encoding.FSupplement.push_back({code, FInput->ReadSID()});
  }
}

// ---- glyphs -----------------------------------------------------------------

const std::unordered_map<std::u16string, std::string>& TgtType1CFFHandler::GetCharStringsDict() const {
  static const std::unordered_map<std::u16string, std::string> none;
  return First() ? First()->FCharStringDict : none;
}

std::u16string TgtType1CFFHandler::GlyphName(int32_t key) const {
  const TgtCFFDataLayout* f = First();
  return f && f->FCFFCharset ? f->FCFFCharset->GetName(key) : std::u16string();
}

std::u16string TgtType1CFFHandler::GlyphNameOfCode(int32_t code) const {
  const TgtCFFDataLayout* f = First();
  if (!f || !f->FCFFEncoding) return {};
  const int32_t key = f->FCFFEncoding->GetSID(code);
  if (key < 0) return {};
  // The predefined encodings give SIDs, which name a glyph by its string
  // whatever the charset keys its glyphs by.
  if (dynamic_cast<const TgtCFFStandardEncoding*>(f->FCFFEncoding.get()) ||
      dynamic_cast<const TgtCFFExpertEncoding*>(f->FCFFEncoding.get()))
    return key == 0 ? std::u16string() : ReadString(key);
  return GlyphName(key);
}

const TgtGlyphDrawingData* TgtType1CFFHandler::GetOutlineForGlyphName(const std::u16string& AGlyphName,
                                                                      float AFontsize, int32_t Adpi,
                                                                      TgtFontEncoding) {
  if (auto it = FCache.find(AGlyphName); it != FCache.end()) return &it->second;
  const TgtCFFDataLayout* f = First();
  std::vector<float>& coords = FCoords;
  std::vector<TgtCharStringCommand>& commands = FCommands;
  coords.clear();
  commands.clear();
  if (f) {
    TgtType1Glyphs glyphs;
    glyphs.GetTwoArrLists(coords, commands, f->FGlobalsubrindex, f->FLocalsubrindex.get(), nullptr, true, nullptr,
                          &f->FCharStringDict, AGlyphName);
  }
  const float scale = static_cast<float>(Adpi / 72) * AFontsize;
  TgtGlyphDrawingData outline = TgtType1Glyphs::GetGraphicsPath(AGlyphName, coords,
                                                                static_cast<float>(Units_per_em()), commands, scale);
  return &FCache.emplace(AGlyphName, std::move(outline)).first->second;
}

const TgtGlyphDrawingData* TgtType1CFFHandler::GetOutlineForCharCode(int32_t ACharCode, float AFontsize, int32_t Adpi,
                                                                     TgtFontEncoding AEncoding) {
  const std::u16string name = GlyphNameOfCode(ACharCode);
  const int32_t size = CFFWholeNumber(AFontsize);
  return GetOutlineForGlyphName(name, static_cast<float>(size), Adpi, AEncoding);
}

const TgtGlyphDrawingData* TgtType1CFFHandler::GetOutlineForGlyphID(int32_t AGlyphId, float AFontsize, int32_t Adpi,
                                                                    TgtFontEncoding AEncoding) {
  const std::u16string name = GlyphName(AGlyphId);
  const int32_t size = CFFWholeNumber(AFontsize);
  return GetOutlineForGlyphName(name, static_cast<float>(size), Adpi, AEncoding);
}

const TgtGlyphIdNameDict& TgtType1CFFHandler::GetGlyphIdNameDict() {
  FGlyphIdNameDict.clear();
  const TgtCFFDataLayout* f = First();
  if (!f) return FGlyphIdNameDict;
  for (const auto& [name, bytes] : f->FCharStringDict) {
    const int32_t key = f->FCFFCharset ? f->FCFFCharset->GetSID(name) : -1;
    if (!FGlyphIdNameDict.emplace(key, name).second) {
      FGlyphIdNameDict.clear();
      throw ExFontProgram(std::u16string(u"Duplicates not allowed"));
    }
  }
  return FGlyphIdNameDict;
}

// ---- properties ---------------------------------------------------------------

std::u16string TgtType1CFFHandler::FontName() const { return First() ? First()->FFontName : std::u16string(); }

int32_t TgtType1CFFHandler::NumGlyphs() const {
  return First() ? static_cast<int32_t>(First()->FCharStringDict.size()) : 0;
}

int32_t TgtType1CFFHandler::Ascender() const {
  const auto box = FontBbox();
  if (!box || box->empty()) return -1;
  if (box->size() < 4) throw ExFontProgram(std::u16string(u"Argument out of range"));
  return static_cast<int32_t>(std::nearbyint((*box)[3]));
}

int32_t TgtType1CFFHandler::Descender() const {
  const auto box = FontBbox();
  if (!box || box->empty()) return -1;
  if (box->size() < 4) throw ExFontProgram(std::u16string(u"Argument out of range"));
  return static_cast<int32_t>(std::nearbyint((*box)[1]));
}

int32_t TgtType1CFFHandler::Units_per_em() const {
  if (FUnitsPerEm) return *FUnitsPerEm;
  const auto m = FontMatrix();
  if (!m || m->size() <= 3) return 1000;
  // In single precision, as the matrix is: 0.001 gives 1000.
  const float d = static_cast<float>((*m)[3] - 1e-10);
  const double units = std::floor(1.0f / d);
  return static_cast<int32_t>(std::clamp(units, -2147483648.0, 2147483647.0));
}

std::u16string TgtType1CFFHandler::TopString(const char16_t* name) const {
  if (!First()) return {};
  auto it = First()->FTopDictOfPrimitives.find(name);
  if (it == First()->FTopDictOfPrimitives.end()) return {};
  const auto* s = std::get_if<std::u16string>(&it->second);
  return s ? *s : std::u16string();
}

namespace {
float AsNumber(const std::map<std::u16string, TgtCFFPrimitive>& map, const char16_t* name) {
  auto it = map.find(name);
  if (it == map.end()) return 0;
  if (const auto* f = std::get_if<float>(&it->second)) return *f;
  if (const auto* b = std::get_if<bool>(&it->second)) return *b ? 1.0f : 0.0f;
  return 0;
}
bool AsBool(const std::map<std::u16string, TgtCFFPrimitive>& map, const char16_t* name) {
  auto it = map.find(name);
  if (it == map.end()) return false;
  if (const auto* b = std::get_if<bool>(&it->second)) return *b;
  return false;
}
std::optional<std::vector<float>> AsArray(const std::map<std::u16string, std::vector<float>>& map,
                                          const char16_t* name) {
  auto it = map.find(name);
  if (it == map.end()) return std::nullopt;
  return it->second;
}
}  // namespace

bool TgtType1CFFHandler::TopBool(const char16_t* name) const {
  return First() ? AsBool(First()->FTopDictOfPrimitives, name) : false;
}
float TgtType1CFFHandler::TopNumber(const char16_t* name) const {
  return First() ? AsNumber(First()->FTopDictOfPrimitives, name) : 0;
}
std::optional<std::vector<float>> TgtType1CFFHandler::TopArray(const char16_t* name) const {
  return First() ? AsArray(First()->FTopDictOfObjects, name) : std::nullopt;
}
float TgtType1CFFHandler::PrivateNumber(const char16_t* name) const {
  return First() ? AsNumber(First()->FPrivatedictOfPrimitives, name) : 0;
}
bool TgtType1CFFHandler::PrivateBool(const char16_t* name) const {
  return First() ? AsBool(First()->FPrivatedictOfPrimitives, name) : false;
}
std::optional<std::vector<float>> TgtType1CFFHandler::PrivateArray(const char16_t* name) const {
  return First() ? AsArray(First()->FPrivatedictOfObjects, name) : std::nullopt;
}

TgtFontProperties TgtType1CFFHandler::GetAllProperties() {
  TgtFontProperties p;
  p[u"Version"] = Version();
  p[u"Glyph Count"] = rtl::IntToStr(NumGlyphs());
  p[u"FontName"] = FontName();
  p[u"Ascender"] = rtl::IntToStr(Ascender());
  p[u"Descender"] = rtl::IntToStr(Descender());
  p[u"Units_per_em"] = rtl::IntToStr(Units_per_em());
  p[u"Notice"] = Notice();
  p[u"Weight"] = Weight();
  p[u"ItalicAngle"] = Number(ItalicAngle());
  p[u"PaintType"] = Number(PaintType());
  p[u"CharstringType"] = Number(CharStringType());
  p[u"FontMatrix"] = List(FontMatrix());
  p[u"UniqueID"] = Number(UniqueID());
  p[u"StrokeWidth"] = Number(StrokeWidth());
  p[u"XUID"] = List(XUID());
  p[u"BlueValues"] = List(BlueValues());
  p[u"OtherBlues"] = List(OtherBlues());
  p[u"FamilyBlues"] = List(FamilyBlues());
  p[u"FamilyOtherBlues"] = List(FamilyOtherBlues());
  p[u"BlueScale"] = Number(BlueScale());
  p[u"BlueShift"] = Number(BlueShift());
  p[u"BlueFuzz"] = Number(BlueFuzz());
  p[u"StdHW"] = Number(StdHW());
  p[u"StdVW"] = Number(StdVW());
  p[u"StemSnapH"] = List(StemSnapH());
  p[u"StemSnapV"] = List(StemSnapV());
  p[u"ForceBold"] = ForceBold() ? u"-1" : u"0";
  p[u"LanguageGroup"] = Number(LanguageGroup());
  p[u"Copyright"] = Copyright();
  p[u"FullName"] = FullName();
  return p;
}

}  // namespace pdf
