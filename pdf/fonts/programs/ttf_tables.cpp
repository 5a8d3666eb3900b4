// The TrueType handler's table reading: the directory at Check, then every
// known table in a fixed order, so each routine finds the tables it needs.
#include <algorithm>
#include <cmath>

#include "pdf/fonts/programs/ttf_handler.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/unicode.h"

namespace pdf {

namespace {

// The 258 glyph names of the standard Macintosh order ('post' format 2).
constexpr const char* kMacGlyphNames[258] = {
    ".notdef", ".null", "nonmarkingreturn", "space", "exclam", "quotedbl", "numbersign", "dollar", "percent",
    "ampersand", "quotesingle", "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period",
    "slash", "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "colon",
    "semicolon", "less", "equal", "greater", "question", "at", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J",
    "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "bracketleft", "backslash",
    "bracketright", "asciicircum", "underscore", "grave", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k",
    "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "braceleft", "bar", "braceright",
    "asciitilde", "Adieresis", "Aring", "Ccedilla", "Eacute", "Ntilde", "Odieresis", "Udieresis", "aacute",
    "agrave", "acircumflex", "adieresis", "atilde", "aring", "ccedilla", "eacute", "egrave", "ecircumflex",
    "edieresis", "iacute", "igrave", "icircumflex", "idieresis", "ntilde", "oacute", "ograve", "ocircumflex",
    "odieresis", "otilde", "uacute", "ugrave", "ucircumflex", "udieresis", "dagger", "degree", "cent",
    "sterling", "section", "bullet", "paragraph", "germandbls", "registered", "copyright", "trademark", "acute",
    "dieresis", "notequal", "AE", "Oslash", "infinity", "plusminus", "lessequal", "greaterequal", "yen", "mu",
    "partialdiff", "summation", "product", "pi", "integral", "ordfeminine", "ordmasculine", "Omega", "ae",
    "oslash", "questiondown", "exclamdown", "logicalnot", "radical", "florin", "approxequal", "Delta",
    "guillemotleft", "guillemotright", "ellipsis", "nonbreakingspace", "Agrave", "Atilde", "Otilde", "OE", "oe",
    "endash", "emdash", "quotedblleft", "quotedblright", "quoteleft", "quoteright", "divide", "lozenge",
    "ydieresis", "Ydieresis", "fraction", "currency", "guilsinglleft", "guilsinglright", "fi", "fl", "daggerdbl",
    "periodcentered", "quotesinglbase", "quotedblbase", "perthousand", "Acircumflex", "Ecircumflex", "Aacute",
    "Edieresis", "Egrave", "Iacute", "Icircumflex", "Idieresis", "Igrave", "Oacute", "Ocircumflex", "apple",
    "Ograve", "Uacute", "Ucircumflex", "Ugrave", "dotlessi", "circumflex", "tilde", "macron", "breve",
    "dotaccent", "ring", "cedilla", "hungarumlaut", "ogonek", "caron", "Lslash", "lslash", "Scaron", "scaron",
    "Zcaron", "zcaron", "brokenbar", "Eth", "eth", "Yacute", "yacute", "Thorn", "thorn", "minus", "multiply",
    "onesuperior", "twosuperior", "threesuperior", "onehalf", "onequarter", "threequarters", "franc", "Gbreve",
    "gbreve", "Idotaccent", "Scedilla", "scedilla", "Cacute", "cacute", "Ccaron", "ccaron", "dcroat",
};

constexpr std::u16string_view kTableOrder[25] = {
    u"head", u"hhea", u"hmtx", u"loca", u"maxp", u"name", u"post", u"OS/2", u"cmap",
    u"glyf", u"cvt ", u"EBDT", u"EBLC", u"EBSC", u"fpgm", u"gasp", u"hdmx", u"kern",
    u"LTSH", u"prep", u"PCLT", u"VDMX", u"vhea", u"vmtx", u"CFF",
};

// A format 4 subtable whose segments overlap visits the same codes again; a
// real one visits each code once. Past this many visits the subtable is
// given up, so hostile segment lists end.
constexpr int64_t kMaxFormat4Visits = int64_t{16} * 65536;

[[noreturn]] void ItemNotFound() { throw ExFontProgram(std::u16string(u"Item not found")); }

TgtFontEncoding Lookup(const std::map<int, TgtFontEncoding>& map, int id) {
  auto it = map.find(id);
  if (it == map.end()) ItemNotFound();
  return it->second;
}

// Delphi-style Trim: blanks and control characters off both ends.
std::u16string Trim(std::u16string s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return s.substr(b, e - b);
}

std::u16string AsciiText(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (char c : bytes) out.push_back(static_cast<uint8_t>(c) < 0x80 ? static_cast<char16_t>(c) : u'?');
  return out;
}

std::u16string GlyphFormName(int32_t id) { return u"Glyph" + rtl::IntToStr(id); }

}  // namespace

uint16_t TgtTTFHandler::W() { return SwapBytes16(FBinaryReader->ReadUInt16()); }
uint32_t TgtTTFHandler::C() { return SwapBytes32(FBinaryReader->ReadUInt32()); }
float TgtTTFHandler::Fixed() {
  const int16_t whole = S();
  const uint16_t fraction = W();
  return static_cast<float>(whole + fraction / 65536.0);
}
void TgtTTFHandler::SeekTo(uint32_t offset) { FStream->SetPosition(offset); }

bool TgtTTFHandler::ReadDirectory(uint32_t position) {
  auto dir = std::make_unique<TgtTrueTypeTableDirectory>();
  try {
    if (position > FStream->Size()) return false;
    FStream->SetPosition(position);
    dir->FSfntVersion = Fixed();
    dir->FNumTables = W();
    dir->FSearchRange = W();
    dir->FEntrySelector = W();
    dir->FRangeShift = W();
    for (uint16_t i = 0; i < dir->FNumTables; ++i) {
      TgtTruetypeTableDirectoryEntry e;
      e.FTag = BytesToText(FBinaryReader->ReadBytes(4));
      e.FCheckSum = C();
      e.FOffset = C();
      e.FLength = C();
      dir->FTableEntries.push_back(std::move(e));
      if (FBinaryReader->IsEOF()) return false;
    }
  } catch (const std::exception&) {
    return false;
  }
  FTableDirectory = std::move(dir);
  return true;
}

void TgtTTFHandler::ReadTables() {
  for (std::u16string_view tag : kTableOrder)
    for (const auto& e : FTableDirectory->FTableEntries)
      if (e.FTag == tag) ReadTable(tag, e.FLength, e.FOffset - FTTCOffset);
  FGlyphWIdths.clear();
}

void TgtTTFHandler::ReadTable(std::u16string_view tag, uint32_t length, uint32_t offset) {
  using Routine = void (TgtTTFHandler::*)(uint32_t, uint32_t);
  static const std::pair<std::u16string_view, Routine> kRoutines[] = {
      {u"head", &TgtTTFHandler::ReadHeadTable}, {u"hhea", &TgtTTFHandler::ReadHheaTable},
      {u"hmtx", &TgtTTFHandler::ReadHmtxTable}, {u"loca", &TgtTTFHandler::ReadLocaTable},
      {u"maxp", &TgtTTFHandler::ReadMaxpTable}, {u"name", &TgtTTFHandler::ReadNameTable},
      {u"post", &TgtTTFHandler::ReadPostTable}, {u"OS/2", &TgtTTFHandler::ReadOs2Table},
      {u"cmap", &TgtTTFHandler::ReadCmapTable}, {u"glyf", &TgtTTFHandler::ReadGlyfTable},
      {u"cvt ", &TgtTTFHandler::ReadCvtTable},  {u"fpgm", &TgtTTFHandler::ReadFpgmTable},
      {u"gasp", &TgtTTFHandler::ReadGaspTable}, {u"hdmx", &TgtTTFHandler::ReadHdmxTable},
      {u"kern", &TgtTTFHandler::ReadKernTable}, {u"LTSH", &TgtTTFHandler::ReadLtshTable},
      {u"prep", &TgtTTFHandler::ReadPrepTable}, {u"PCLT", &TgtTTFHandler::ReadPcltTable},
      {u"vhea", &TgtTTFHandler::ReadVheaTable}, {u"vmtx", &TgtTTFHandler::ReadVmtxTable},
  };
  // EBDT, EBLC, EBSC, VDMX and CFF are named in the order but not read.
  for (const auto& [name, routine] : kRoutines)
    if (name == tag) return (this->*routine)(length, offset);
}

void TgtTTFHandler::ReadHeadTable(uint32_t, uint32_t offset) {
  SeekTo(offset);
  auto t = std::make_unique<TgtTrueTypeHeadTable>();
  t->FVersion = Fixed();
  t->FFontRevision = Fixed();
  t->FCheckSumAdjustment = C();
  t->FMagicNumber = C();
  t->FFlags = W();
  t->FUnitsPerEm = W();
  for (auto& b : t->FCreated) b = FBinaryReader->ReadByte();
  for (auto& b : t->FModified) b = FBinaryReader->ReadByte();
  t->FXMin = S();
  t->FYMin = S();
  t->FXMax = S();
  t->FYMax = S();
  t->FMacStyle = W();
  t->FLowestRecPPEM = W();
  t->FFontDirectionHint = S();
  t->FIndexToLocFormat = S();
  t->FGlyphDataFormat = S();
  FHeadTable = std::move(t);
}

void TgtTTFHandler::ReadHheaTable(uint32_t, uint32_t offset) {
  SeekTo(offset);
  auto t = std::make_unique<TgtTrueTypeHheaTable>();
  t->FVersion = Fixed();
  for (int16_t* f : {&t->FAscender, &t->FDescender, &t->FLineGap, &t->FAdvanceWidthMax, &t->FMinLeftSideBearing,
                     &t->FMinRightSideBearing, &t->FXMaxExtent, &t->FCaretSlopeRise, &t->FCaretSlopeRun,
                     &t->FReserved1, &t->FReserved2, &t->FReserved3, &t->FReserved4, &t->FReserved5,
                     &t->FMetricDataFormat})
    *f = S();
  t->FNumberOfHMetrics = W();
  FHheaTable = std::move(t);
}

void TgtTTFHandler::ReadHmtxTable(uint32_t, uint32_t offset) {
  SeekTo(offset);
  auto t = std::make_unique<TgtTrueTypeHmtxTable>();
  const uint16_t count = FHheaTable ? FHheaTable->FNumberOfHMetrics : 0;
  for (uint16_t i = 0; i < count; ++i) {
    TgtTrueTypeHmtxLongHorMetric m;
    m.FAdvanceWidth = W();
    m.FLeftSideBearing = S();
    t->FHMetrics.push_back(m);
  }
  // The trailing side bearings would need 'maxp', which is read later.
  FHmtxTable = std::move(t);
}

void TgtTTFHandler::ReadLocaTable(uint32_t length, uint32_t offset) {
  if (!FHeadTable) return;  // the offset format comes from 'head'
  SeekTo(offset);
  auto t = std::make_unique<TgtTrueTypeLocaTable>();
  const bool longOffsets = FHeadTable->FIndexToLocFormat != 0;
  const int64_t count = std::llround(std::nearbyint(length / (longOffsets ? 4.0 : 2.0)));
  std::vector<uint32_t> raw;
  if (longOffsets) {
    // Past the end of the stream every entry reads 0: one is enough.
    const int64_t n = std::min(count, (FStream->Size() - FStream->Position()) / 4 + 1);
    raw.reserve(static_cast<size_t>(std::max<int64_t>(0, n)));
    for (int64_t i = 0; i < n; ++i) raw.push_back(C());
  } else {
    for (int64_t i = 0; i < count; ++i) raw.push_back(uint32_t{W()} * 2);  // raises at the stream end
  }
  t->FOffsets = raw;
  for (size_t i = 1; i < raw.size(); ++i)
    if (raw[i] == raw[i - 1]) t->FOffsets[i - 1] = TgtTrueTypeLocaTable::kNoGlyphData;
  FLocaRaw = std::move(raw);
  FLocaTable = std::move(t);
}

void TgtTTFHandler::ReadMaxpTable(uint32_t, uint32_t offset) {
  SeekTo(offset);
  auto t = std::make_unique<TgtTrueTypeMaxpTable>();
  t->FVersion = Fixed();
  for (uint16_t* f : {&t->FNumOfGlyphs, &t->FMaxPoints, &t->FMaxContours, &t->FMaxCompositePoints,
                      &t->FMaxCompositeContours, &t->FMaxZones, &t->FMaxTwilightPoints, &t->FMaxStorage,
                      &t->FMaxFunctionDefs, &t->FMaxInstructionDefs, &t->FMaxStackElements,
                      &t->FMaxSizeOfInstructions, &t->FMaxComponentElements, &t->FMaxComponentDepth})
    *f = W();
  FMaxpTable = std::move(t);
}

void TgtTTFHandler::ReadNameTable(uint32_t, uint32_t offset) {
  SeekTo(offset);
  auto t = std::make_unique<TgtTrueTypeNameTable>();
  t->FFormat = W();
  t->FNumOfNameRecords = W();
  t->FOffset = W();
  std::map<uint16_t, std::u16string> macNames;  // name IDs 1, 3 and 4 of platform 1
  for (uint32_t n = 0; n < t->FNumOfNameRecords; ++n) {
    TgtTrueTypeNameRecord r;
    r.FPlatformID = W();
    r.FSpecificEncodingID = W();
    if (r.FPlatformID == 0) r.FEncoding = Lookup(FUnicodeEncoding, r.FSpecificEncodingID);
    else if (r.FPlatformID == 1)
      r.FEncoding = r.FSpecificEncodingID < 32 ? FMacintoshEncoding.at(r.FSpecificEncodingID) : TgtFontEncoding::Macintosh_Roman;
    else if (r.FPlatformID == 3) r.FEncoding = Lookup(FMicrosoftEncoding, r.FSpecificEncodingID);
    r.FLanguageID = W();
    r.FNameID = W();
    r.FLength = W();
    r.FOffset = W();
    SeekTo(offset + t->FOffset + r.FOffset);
    const std::u16string text = AsciiText(FBinaryReader->ReadBytes(r.FLength));
    r.FData = Trim(RemoveHashZero(text));
    const bool family = r.FNameID == 1 || r.FNameID == 3 || r.FNameID == 4;
    if (r.FPlatformID == 1 && family) macNames[r.FNameID] = r.FData;
    // Traditional Chinese records read as ASCII are noise; the Macintosh
    // names stand in for them.
    if (r.FLanguageID == 1028 && family && !macNames.empty()) {
      auto it = macNames.find(r.FNameID);
      r.FData = it == macNames.end() ? std::u16string() : it->second;
    }
    t->FNameRecords.push_back(std::move(r));
    SeekTo(offset + 6 + 12 * (n + 1));
  }
  FNameTable = std::move(t);
}

void TgtTTFHandler::ReadPostTable(uint32_t, uint32_t offset) {
  SeekTo(offset);
  auto t = std::make_unique<TgtTrueTypePostTable>();
  t->FFormat = Fixed();
  t->FItalicAngle = Fixed();
  t->FUnderlinePosition = S();
  t->FUnderlineThickness = S();
  t->FFixedPitch = C();
  t->FMinMemType42 = C();
  t->FMaxMemType42 = C();
  t->FMinMemType1 = C();
  t->FMaxMemType1 = C();
  if (t->FFormat == 2.0f) {
    t->FNumOfGlyphs = W();
    t->FGlyphNameIndex.resize(t->FNumOfGlyphs);
    int extra = 0;
    for (auto& index : t->FGlyphNameIndex) {
      index = W();
      if (index > 257) ++extra;
    }
    std::vector<std::u16string> names;
    names.reserve(static_cast<size_t>(extra));
    for (int i = 0; i < extra; ++i) names.push_back(FBinaryReader->ReadString());
    t->FGlyphNames.resize(t->FNumOfGlyphs);
    for (size_t g = 0; g < t->FGlyphNameIndex.size(); ++g) {
      const uint16_t index = t->FGlyphNameIndex[g];
      if (index < 258) t->FGlyphNames[g] = rtl::AsciiToU16(kMacGlyphNames[index]);
      else if (index - 258u < names.size()) t->FGlyphNames[g] = names[index - 258u];
    }
  } else if (t->FFormat == 3.0f) {
    const uint16_t count = FMaxpTable ? FMaxpTable->FNumOfGlyphs : 0;
    t->FGlyphNames.resize(count);
    t->FGlyphNameIndex.resize(count);
    for (uint16_t g = 0; g < count; ++g) {
      t->FGlyphNames[g] = GlyphFormName(g);
      t->FGlyphNameIndex[g] = g;
    }
  }
  FPostTable = std::move(t);
}

void TgtTTFHandler::ReadOs2Table(uint32_t, uint32_t offset) {
  SeekTo(offset);
  auto t = std::make_unique<TgtTrueTypeOS2Table>();
  t->FVersion = W();
  t->FAvgCharWidth = W();
  t->FWeightClass = W();
  t->FWidthClass = W();
  for (int16_t* f : {&t->FType, &t->FSubscriptXSize, &t->FSubscriptYSize, &t->FSubscriptXOffset,
                     &t->FSubscriptYOffset, &t->FSuperscriptXSize, &t->FSuperscriptYSize, &t->FSuperscriptXOffset,
                     &t->FSuperscriptYOffset, &t->FStrikeoutSize, &t->FStrikeoutPosition, &t->FFamilyClass})
    *f = S();
  for (auto& b : t->FPanose) b = FBinaryReader->ReadByte();
  t->FUnicodeRange1 = C();
  t->FUnicodeRange2 = C();
  t->FUnicodeRange3 = C();
  t->FUnicodeRange4 = C();
  for (int i = 0; i < 4; ++i) t->FVendID.push_back(FBinaryReader->ReadByte());
  for (uint16_t* f : {&t->FSelection, &t->FFirstCharIndex, &t->FLastCharIndex, &t->FTypoAscender,
                      &t->FTypoDescender, &t->FTypoLineGap, &t->FWinAscent, &t->FWinDescent})
    *f = W();
  t->FCodePageRange1 = C();
  t->FCodePageRange2 = C();
  FOs2Table = std::move(t);
}

void TgtTTFHandler::ReadCmapTable(uint32_t, uint32_t offset) {
  SeekTo(offset);
  auto t = std::make_unique<TgtTrueTypeCmapTable>();
  t->FVersion = W();
  t->FNumOfEncodingTables = W();
  for (uint16_t i = 0; i < t->FNumOfEncodingTables; ++i) {
    auto e = std::make_unique<TgtTrueTypeCmapEncodingTable>();
    e->FPlatformID = W();
    e->FEncodingID = W();
    e->FOffset = C();
    if (e->FPlatformID == 0) {
      if (e->FEncodingID <= 4) e->FEncoding = FUnicodeEncoding.at(e->FEncodingID);
    } else if (e->FPlatformID == 1) {
      e->FEncoding = Lookup(FMacintoshEncoding, e->FEncodingID);
    } else if (e->FPlatformID == 3) {
      e->FEncoding = Lookup(FMicrosoftEncoding, e->FEncodingID);
    } else {
      break;  // an unknown platform ends the list
    }
    t->FEncodingTables.push_back(std::move(e));
  }
  FCmapTable = std::move(t);
  for (auto& e : FCmapTable->FEncodingTables) {
    try {
      ReadCmapSubtable(*e, offset);
    } catch (const std::exception&) {
      // What the subtable mapped before the error stays.
    }
  }
}

void TgtTTFHandler::ReadCmapSubtable(TgtTrueTypeCmapEncodingTable& e, uint32_t cmapOffset) {
  SeekTo(cmapOffset + e.FOffset);
  e.FFormat = W();
  const int32_t numGlyphs = FMaxpTable ? FMaxpTable->FNumOfGlyphs : 0;
  auto& map = e.FCharacterCodeToGlyphId;
  auto record = [&](int32_t code, int32_t glyph) {
    if (static_cast<size_t>(glyph) >= e.FGlyphIdToCharacterCode.size()) e.FGlyphIdToCharacterCode.resize(glyph + 1, 0);
    e.FGlyphIdToCharacterCode[static_cast<size_t>(glyph)] = code;
  };
  switch (e.FFormat) {
    case 0: {
      auto f = std::make_unique<TgtTrueTypeCmapFormat0>();
      f->FFormat = 0;
      f->FLength = W();
      f->FVersion = W();
      for (auto& b : f->FGlyphIdArray) b = FBinaryReader->ReadByte();
      for (int c = 0; c < 256; ++c) {
        map[c] = f->FGlyphIdArray[static_cast<size_t>(c)];
        record(c, f->FGlyphIdArray[static_cast<size_t>(c)]);
      }
      e.FFormat0 = std::move(f);
      break;
    }
    case 2: {
      e.FFormat2 = std::make_unique<TgtTrueTypeCmapFormat2>();
      TgtTrueTypeCmapFormat2& t = *e.FFormat2;
      t.FFormat = 2;
      t.FLength = W();
      t.FVersion = W();
      uint16_t maxKey = 0;
      for (auto& k : t.FSubHeaderKeys) maxKey = std::max(maxKey, k = W());
      const int subHeaders = maxKey / 8 + 1;
      for (int i = 0; i < subHeaders; ++i) {
        TgtTrueTypeCmapFormat2SubHeader h;
        h.FFirstCode = W();
        h.FEntryCount = W();
        h.FIdDelta = S();
        h.FIdRangeOffset = W();
        t.FSubHeaders.push_back(h);
      }
      const int64_t arrayStart = 6 + 512 + 8 * int64_t{subHeaders};
      const int64_t words = std::max<int64_t>(0, (int64_t{t.FLength} - arrayStart) / 2);
      for (int64_t i = 0; i < words; ++i) t.FGlyphIndexArray.push_back(W());
      auto glyphAt = [&](int sub, int low) -> int32_t {
        const auto& h = t.FSubHeaders[static_cast<size_t>(sub)];
        if (low < h.FFirstCode || low >= h.FFirstCode + h.FEntryCount) return 0;
        // idRangeOffset counts bytes from its own field to the subrange's first entry.
        const int64_t field = 6 + 512 + 8 * int64_t{sub} + 6;
        const int64_t index = (field + h.FIdRangeOffset - arrayStart) / 2 + (low - h.FFirstCode);
        if (index < 0 || index >= static_cast<int64_t>(t.FGlyphIndexArray.size())) return 0;
        const uint16_t v = t.FGlyphIndexArray[static_cast<size_t>(index)];
        return v == 0 ? 0 : (v + h.FIdDelta) & 0xFFFF;
      };
      for (int high = 0; high < 256; ++high) {
        const int sub = t.FSubHeaderKeys[static_cast<size_t>(high)] / 8;
        if (sub == 0) {
          const int32_t g = glyphAt(0, high);
          if (g != 0 && g < numGlyphs) map[high] = g, record(high, g);
          continue;
        }
        for (int low = 0; low < 256; ++low) {
          const int32_t g = glyphAt(sub, low);
          if (g != 0 && g < numGlyphs) map[high << 8 | low] = g, record(high << 8 | low, g);
        }
      }
      break;
    }
    case 4: {
      auto owned = std::make_unique<TgtTrueTypeCmapFormat4>();
      TgtTrueTypeCmapFormat4& t = *owned;
      e.FFormat4 = std::move(owned);
      t.FFormat = 4;
      t.FLength = W();
      t.FVersion = W();
      t.FSegCount = W() / 2;
      t.FSearchRange = W();
      t.FEntrySelector = W();
      t.FRangeShift = W();
      auto words = [&](std::vector<uint16_t>& v, int64_t n) {
        v.reserve(static_cast<size_t>(std::max<int64_t>(0, n)));
        for (int64_t i = 0; i < n; ++i) v.push_back(W());
      };
      words(t.FEndCount, t.FSegCount);
      t.FReservePad = W();
      words(t.FStartCount, t.FSegCount);
      words(t.FIdDelta, t.FSegCount);
      words(t.FIdRangeOffset, t.FSegCount);
      words(t.FGlyphIdArray, int64_t{t.FLength} / 2 - 4 * int64_t{t.FSegCount} - 8);
      int64_t visits = 0;
      for (int i = 0; i < t.FSegCount; ++i) {
        const uint16_t start = t.FStartCount[static_cast<size_t>(i)], end = t.FEndCount[static_cast<size_t>(i)];
        if (start == 0xFFFF || end == 0xFFFF || end < start) continue;
        const uint16_t delta = t.FIdDelta[static_cast<size_t>(i)], range = t.FIdRangeOffset[static_cast<size_t>(i)];
        visits += end - start + 1;
        if (visits > kMaxFormat4Visits) throw ExFontProgram(std::u16string(u"Invalid cmap segments"));
        for (int32_t c = start; c <= end; ++c) {
          if (range == 0) {
            const int32_t g = (c + delta) & 0xFFFF;
            if (g < numGlyphs && map.emplace(c, g).second) record(c, g);
            continue;
          }
          const int64_t index = range / 2 + (c - start) + (i - int64_t{t.FSegCount});
          if (index < 0 || index >= static_cast<int64_t>(t.FGlyphIdArray.size()))
            throw ExFontProgram(std::u16string(u"Index out of bounds"));
          const uint16_t word = t.FGlyphIdArray[static_cast<size_t>(index)];
          if (word == 0) continue;
          const int32_t g = (word + delta) & 0xFFFF;
          if (g >= numGlyphs) continue;
          if (!map.emplace(c, g).second) throw ExFontProgram(std::u16string(u"Duplicates not allowed"));
          record(c, g);
        }
      }
      break;
    }
    case 6: {
      auto f = std::make_unique<TgtTrueTypeCmapFormat6>();
      f->FFormat = 6;
      f->FLength = W();
      f->FVersion = W();
      f->FFirstCode = W();
      f->FEntryCount = W();
      TgtTrueTypeCmapFormat6& t = *f;
      e.FFormat6 = std::move(f);
      for (uint16_t i = 0; i < t.FEntryCount; ++i) {
        t.FGlyphIdArray.push_back(W());
        map[t.FFirstCode + i] = t.FGlyphIdArray.back();
        record(t.FFirstCode + i, t.FGlyphIdArray.back());
      }
      break;
    }
    default: break;  // kept with its format, mapping nothing
  }
}

std::unique_ptr<TgtTrueTypeGlyfInfo> TgtTTFHandler::GetGlyfInfo(int32_t AGlyphId) {
  auto info = std::make_unique<TgtTrueTypeGlyfInfo>();
  info->FID = AGlyphId;
  if (FLocaTable && AGlyphId < static_cast<int32_t>(FLocaTable->FOffsets.size()))
    info->FOffset = FLocaTable->FOffsets[static_cast<size_t>(AGlyphId)];
  if (FPostTable && AGlyphId < static_cast<int32_t>(FPostTable->FGlyphNames.size()))
    info->FName = FPostTable->FGlyphNames[static_cast<size_t>(AGlyphId)];
  else
    info->FName = GlyphFormName(AGlyphId);
  if (info->FOffset == TgtTrueTypeLocaTable::kNoGlyphData) return info;
  SeekTo(static_cast<uint32_t>(FGlyfTableOffset) + info->FOffset);
  info->FNumberOfContour = S();
  info->FXMin = S();
  info->FYMin = S();
  info->FXMax = S();
  info->FYMax = S();
  info->FIsComposite = info->FNumberOfContour < 0;
  return info;
}

void TgtTTFHandler::ReadGlyfTable(uint32_t, uint32_t offset) {
  FGlyfTableOffset = static_cast<int32_t>(offset);
  const int32_t count = FMaxpTable ? FMaxpTable->FNumOfGlyphs : 0;
  for (int32_t id = 0; id < count; ++id) {
    if (FGlyfInfoDictionary.count(id)) continue;
    auto info = GetGlyfInfo(id);
    FGlyfIdNameDictionary[id] = info->FName;
    FGlyphIdByName.emplace(info->FName, id);
    FGlyfInfoDictionary[id] = std::move(info);
  }
}

void TgtTTFHandler::ReadCvtTable(uint32_t length, uint32_t offset) {
  SeekTo(offset);
  auto t = std::make_unique<TgtTrueTypeCvtTable>();
  const int64_t count = std::llround(std::nearbyint(length / 2.0));
  for (int64_t i = 0; i < count; ++i) t->FControlValues.push_back(S());
  FCvtTable = std::move(t);
}

void TgtTTFHandler::ReadFpgmTable(uint32_t length, uint32_t offset) {
  SeekTo(offset);
  auto t = std::make_unique<TgtTrueTypeFpgmTable>();
  t->FInstructions = FBinaryReader->ReadBytes(static_cast<int32_t>(std::min<uint32_t>(length, INT32_MAX)));
  FFpgmTable = std::move(t);
}

void TgtTTFHandler::ReadPrepTable(uint32_t length, uint32_t offset) {
  SeekTo(offset);
  auto t = std::make_unique<TgtTrueTypePrepTable>();
  t->FInstructions = FBinaryReader->ReadBytes(static_cast<int32_t>(std::min<uint32_t>(length, INT32_MAX)));
  FPrepTable = std::move(t);
}

void TgtTTFHandler::ReadGaspTable(uint32_t, uint32_t offset) {
  SeekTo(offset);
  auto t = std::make_unique<TgtTrueTypeGaspTable>();
  t->FVersion = W();
  t->FNumRanges = W();
  for (uint16_t i = 0; i < t->FNumRanges; ++i) {
    TgtTrueTypeGaspRangeRecord r;
    r.FRangeMaxPPEM = W();
    r.FRangeGaspBehavior = W();
    t->FGaspRange.push_back(r);
  }
  FGaspTable = std::move(t);
}

void TgtTTFHandler::ReadHdmxTable(uint32_t, uint32_t offset) {
  SeekTo(offset);
  auto t = std::make_unique<TgtTrueTypeHdmxTable>();
  t->FVersion = W();
  t->FNumOfDeviceRecords = S();
  t->FSizeOfDeviceRecord = static_cast<int32_t>(C());
  const int32_t numGlyphs = FMaxpTable ? FMaxpTable->FNumOfGlyphs : 0;
  for (int i = 0; i < t->FNumOfDeviceRecords; ++i) {
    // Past the end of the stream every byte reads 0; a record count larger
    // than the data would otherwise fill gigabytes with zeros.
    if (FBinaryReader->IsEOF()) break;
    TgtTrueTypeDeviceRecord r;
    r.FPixelSize = FBinaryReader->ReadByte();
    r.FMaximumWidth = FBinaryReader->ReadByte();
    r.Fwidths = FBinaryReader->ReadBytes(numGlyphs);
    r.Fwidths.resize(static_cast<size_t>(numGlyphs), '\0');
    t->FDeviceRecords.push_back(std::move(r));
  }
  FHdmxTable = std::move(t);
}

void TgtTTFHandler::ReadKernTable(uint32_t, uint32_t offset) {
  SeekTo(offset);
  auto t = std::make_unique<TgtTrueTypeKernTable>();
  t->FVersion = W();
  t->FNumOfSubTables = W();
  int64_t at = int64_t{offset} + 4;
  for (uint16_t i = 0; i < t->FNumOfSubTables; ++i) {
    FStream->SetPosition(at);
    TgtTrueTypeKernSubTable s;
    s.Version = W();
    s.Length = W();
    s.FCoverage = W();
    s.isHorizontal = s.FCoverage & 1;
    s.isMinimum = s.FCoverage & 2;
    s.isCrossStream = s.FCoverage & 4;
    s.isOverride = s.FCoverage & 8;
    s.Format = static_cast<uint8_t>(s.FCoverage >> 8);
    if (s.Format == 0) {
      s.SubTableFormat0 = std::make_unique<TgtTrueTypeKernSubTableFormat0>();
      s.SubTableFormat0->FNumOfKerningPairs = W();
      s.SubTableFormat0->FSearchRange = W();
      s.SubTableFormat0->FEntrySelector = W();
      s.SubTableFormat0->FRangeShift = W();
    } else if (s.Format == 2) {
      s.SubTableFormat2 = std::make_unique<TgtTrueTypeKernSubTableFormat2>();
    }
    const int32_t length = s.Length;
    t->KernSubTables.push_back(std::move(s));
    if (length < 6) break;  // the next subtable cannot be found
    at += length;
  }
  FKernTable = std::move(t);
}

void TgtTTFHandler::ReadLtshTable(uint32_t, uint32_t offset) {
  SeekTo(offset);
  auto t = std::make_unique<TgtTrueTypeLtshTable>();
  t->FVersion = W();
  t->FNumOfGlyphs = W();
  t->FYPels = FBinaryReader->ReadBytes(t->FNumOfGlyphs);
  t->FYPels.resize(t->FNumOfGlyphs, '\0');
  FLtshTable = std::move(t);
}

void TgtTTFHandler::ReadPcltTable(uint32_t, uint32_t offset) {
  SeekTo(offset);
  auto t = std::make_unique<TgtTrueTypePcltTable>();
  t->FVersion = Fixed();
  t->FFontNumber = C();
  for (uint16_t* f : {&t->FPitch, &t->FXHeight, &t->FStyle, &t->FTypeFamily, &t->FCapHeight, &t->FSymbolSet})
    *f = W();
  FPcltTable = std::move(t);
}

void TgtTTFHandler::ReadVheaTable(uint32_t, uint32_t offset) {
  SeekTo(offset);
  auto t = std::make_unique<TgtTrueTypeVheaTable>();
  t->FVersion = Fixed();
  for (int16_t* f : {&t->FAscent, &t->FDescent, &t->FLineGap, &t->FAdvanceHeightMax, &t->FMinTopSideBearing,
                     &t->FMinBottomSideBearing, &t->FYMaxExtent, &t->FCaretSlopeRise, &t->FCaretSlopeRun,
                     &t->FCaretOffset, &t->FReserved1, &t->FReserved2, &t->FReserved3, &t->FReserved4,
                     &t->FMetricDataFormat})
    *f = S();
  t->FNumOfLongVerMetrics = W();
  FVheaTable = std::move(t);
}

void TgtTTFHandler::ReadVmtxTable(uint32_t, uint32_t offset) {
  if (!FVheaTable) return;  // the metric count comes from 'vhea'
  SeekTo(offset);
  auto t = std::make_unique<TgtTrueTypeVmtxTable>();
  for (uint16_t i = 0; i < FVheaTable->FNumOfLongVerMetrics; ++i) {
    TgtTrueTypeVmtxLongVerMetric m;
    m.FAdvanceHeight = W();
    m.FTopSideBearing = W();
    t->FVMetrics.push_back(m);
  }
  const int32_t numGlyphs = FMaxpTable ? FMaxpTable->FNumOfGlyphs : 0;
  for (int32_t i = 0; i < numGlyphs - FVheaTable->FNumOfLongVerMetrics; ++i) {
    if (FStream->Size() - FStream->Position() < 2) break;
    t->FTopSideBearing.push_back(W());
  }
  FVmtxTable = std::move(t);
}

std::u16string TgtTTFHandler::RemoveHashZero(std::u16string_view AString) {
  std::u16string out;
  out.reserve(AString.size());
  for (char16_t c : AString)
    if (c != 0) out.push_back(c);
  return out;
}

}  // namespace pdf
