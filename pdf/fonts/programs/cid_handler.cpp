#include "pdf/fonts/programs/cid_handler.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/numbers.h"

namespace pdf {

TgtCIDFontHandler::TgtCIDFontHandler() = default;
TgtCIDFontHandler::~TgtCIDFontHandler() = default;

bool TgtCIDFontHandler::Check(rtl::Stream* AStream) {
  FStream = AStream;
  if (!AStream) return false;
  struct Rewind {
    rtl::Stream* s;
    ~Rewind() { s->SetPosition(0); }
  } rewind{AStream};
  AStream->SetPosition(0);
  char header[4] = {};
  const int64_t got = AStream->Read(header, sizeof header);
  // A bare CFF starts at 0.
  FPointerAfterDSC = 0;
  if (got < 4) return false;
  const auto major = static_cast<uint8_t>(header[0]), hdrSize = static_cast<uint8_t>(header[2]),
             offSize = static_cast<uint8_t>(header[3]);
  if (major != 1 || hdrSize < 4 || offSize > 4) return false;
  auto inner = std::make_unique<TgtType1CFFHandler>();
  inner->SetIsCID(true);
  // A set the inner handler cannot use (no font, no glyphs) has nothing to draw.
  if (!inner->Check(AStream) || inner->Layouts().empty()) return false;
  FCIDLikeCFF = std::move(inner);
  AStream->SetPosition(0);
  ReadFontDicts(std::make_shared<const std::string>(AStream->ReadAll()));
  return true;
}

void TgtCIDFontHandler::ReadFontDicts(const std::shared_ptr<const std::string>& bytes) {
  using Reader = TgtCFFHeaderAndIndexReader;
  FFontDictSubrs.clear();
  FFontDictOfGlyph.clear();
  FFontDictUnits.clear();
  try {
    TgtByteArrayReader in(bytes);
    const TgtCFFHeader header = Reader::ReadHeader(in);
    in.Seek(header.FHdrsize);
    Reader::ReadIndexData(in);  // names
    const auto tops = Reader::ReadIndexData(in);
    TgtByteArrayReader topBytes(tops->GetBytes(0));
    const auto top = Reader::ReadDictData(topBytes);
    const TgtCFFDictEntry* fdArray = top->GetEntry(u"FDArray");
    const TgtCFFDictEntry* fdSelect = top->GetEntry(u"FDSelect");
    const TgtCFFDictEntry* charStrings = top->GetEntry(u"Charstrings");
    if (!top->GetEntry(u"ROS") || !fdArray || !fdSelect || !charStrings) return;

    const TgtCFFDictEntry* topMatrix = top->GetEntry(u"FontMatrix");
    const double topScale = topMatrix && topMatrix->FOperands.size() > 3 ? topMatrix->FOperands[3] : 1.0;
    in.Seek(CFFWholeNumber(fdArray->GetNumberAt(0)));
    const auto fonts = Reader::ReadIndexData(in);
    for (int32_t i = 0; i < fonts->Fcount; ++i) {
      TgtByteArrayReader fontBytes(fonts->GetBytes(i));
      const auto font = Reader::ReadDictData(fontBytes);
      int32_t units = 0;
      if (const TgtCFFDictEntry* m = font->GetEntry(u"FontMatrix"); m && m->FOperands.size() > 3) {
        const double scale = static_cast<float>(topScale * m->FOperands[3]);
        const double u = std::floor(1.0 / (scale - 1e-10));
        if (std::isfinite(u) && u >= 1 && u <= 1e6) units = static_cast<int32_t>(u);
      }
      FFontDictUnits.push_back(units);
      std::unique_ptr<TgtCFFIndex> subrs;
      if (const TgtCFFDictEntry* priv = font->GetEntry(u"Private")) {
        const int32_t size = CFFWholeNumber(priv->GetNumberAt(0)), offset = CFFWholeNumber(priv->GetNumberAt(1));
        in.Seek(offset);
        TgtByteArrayReader privBytes(in.ReadBytes(std::max(size, 0)));
        const auto privDict = Reader::ReadDictData(privBytes);
        if (const TgtCFFDictEntry* local = privDict->GetEntry(u"Subrs")) {
          in.Seek(int64_t{offset} + CFFWholeNumber(local->GetNumberAt(0)));
          subrs = Reader::ReadIndexData(in);
        }
      }
      FFontDictSubrs.push_back(subrs ? std::move(subrs) : std::make_unique<TgtCFFIndex>(0));
    }

    in.Seek(CFFWholeNumber(charStrings->GetNumberAt(0)));
    const int32_t glyphs = in.ReadCard16();
    std::vector<int32_t> fdOfGlyph(static_cast<size_t>(std::max(glyphs, 0)), 0);
    in.Seek(CFFWholeNumber(fdSelect->GetNumberAt(0)));
    const int32_t format = in.ReadCard8();
    if (format == 0) {
      for (int32_t& fd : fdOfGlyph) fd = in.ReadCard8();
    } else if (format == 3) {
      const int32_t ranges = in.ReadCard16();
      int32_t first = in.ReadCard16();
      for (int32_t r = 0; r < ranges && in.HasRemaining(); ++r) {
        const int32_t fd = in.ReadCard8(), next = in.ReadCard16();
        for (int32_t g = std::max(first, 0); g < next && g < glyphs; ++g) fdOfGlyph[static_cast<size_t>(g)] = fd;
        first = next;
      }
    } else {
      return;
    }
    // Glyph g carries the charset's (g - 1)th name; the first glyph of a name
    // is the one the CharStrings dictionary holds.
    const TgtCFFDataLayout& f = First();
    FFontDictOfGlyph.emplace(u".notdef", fdOfGlyph.empty() ? 0 : fdOfGlyph[0]);
    if (f.FCFFCharset) {
      const auto& pairs = f.FCFFCharset->GetSIDNamePairs();
      for (size_t g = 1; g < fdOfGlyph.size() && g - 1 < pairs.size(); ++g)
        FFontDictOfGlyph.emplace(pairs[g - 1].FCharsetName, fdOfGlyph[g]);
    }
  } catch (const std::exception&) {
    FFontDictSubrs.clear();
    FFontDictOfGlyph.clear();
    FFontDictUnits.clear();
  }
}

int32_t TgtCIDFontHandler::GlyphUnits(const std::u16string& glyphName) const {
  auto it = FFontDictOfGlyph.find(glyphName);
  if (it != FFontDictOfGlyph.end() && it->second >= 0 && static_cast<size_t>(it->second) < FFontDictUnits.size() &&
      FFontDictUnits[static_cast<size_t>(it->second)] > 0)
    return FFontDictUnits[static_cast<size_t>(it->second)];
  return Units_per_em();
}

const TgtCFFIndex* TgtCIDFontHandler::LocalSubrs(const std::u16string& glyphName) const {
  const TgtCFFDataLayout& f = First();
  if (f.FLocalsubrindex) return f.FLocalsubrindex.get();  // a name-keyed font's own
  auto it = FFontDictOfGlyph.find(glyphName);
  if (it == FFontDictOfGlyph.end() || it->second < 0 || static_cast<size_t>(it->second) >= FFontDictSubrs.size())
    return nullptr;
  return FFontDictSubrs[static_cast<size_t>(it->second)].get();
}

const TgtCFFDataLayout& TgtCIDFontHandler::First() const {
  if (!FCIDLikeCFF || FCIDLikeCFF->Layouts().empty()) throw ExFontProgram(std::u16string(u"Argument out of range"));
  return *FCIDLikeCFF->Layouts().front();
}

void TgtCIDFontHandler::Close() {
  FCIDLikeCFF.reset();
  FFontDictUnits.clear();
  FFontDictSubrs.clear();
  FFontDictOfGlyph.clear();
}

std::u16string TgtCIDFontHandler::GlyphName(int32_t cid) const {
  const TgtCFFDataLayout& f = First();
  return f.FCFFCharset ? f.FCFFCharset->GetName(cid) : std::u16string();
}

int32_t TgtCIDFontHandler::GetTwoArrLists(std::vector<float>& coords, std::vector<TgtCharStringCommand>& commands,
                                          const std::u16string& glyphName) {
  const TgtCFFDataLayout& f = First();
  TgtType1Glyphs glyphs;
  return glyphs.GetTwoArrLists(coords, commands, f.FGlobalsubrindex, LocalSubrs(glyphName), nullptr, true, nullptr,
                               &f.FCharStringDict, glyphName);
}

const TgtGlyphDrawingData* TgtCIDFontHandler::GetOutlineForGlyphName(const std::u16string& AGlyphName,
                                                                     float AFontsize, int32_t Adpi,
                                                                     TgtFontEncoding) {
  if (auto it = FCache.find(AGlyphName); it != FCache.end()) return &it->second;
  FCoords.clear();
  FCommands.clear();
  GetTwoArrLists(FCoords, FCommands, AGlyphName);
  const float scale = static_cast<float>(Adpi / 72) * AFontsize;
  TgtGlyphDrawingData outline = TgtType1Glyphs::GetGraphicsPath(AGlyphName, FCoords,
                                                                static_cast<float>(GlyphUnits(AGlyphName)), FCommands, scale);
  return &FCache.emplace(AGlyphName, std::move(outline)).first->second;
}

const TgtGlyphDrawingData* TgtCIDFontHandler::GetOutlineForGlyphID(int32_t AGlyphId, float AFontsize, int32_t Adpi,
                                                                   TgtFontEncoding AEncoding) {
  const std::u16string name = GlyphName(AGlyphId);
  if (name.empty()) return nullptr;
  const int32_t size = CFFWholeNumber(AFontsize);
  return GetOutlineForGlyphName(name, static_cast<float>(size), Adpi, AEncoding);
}

const TgtGlyphDrawingData* TgtCIDFontHandler::GetOutlineForCharCode(int32_t ACharCode, float AFontsize,
                                                                    int32_t Adpi, TgtFontEncoding AEncoding) {
  const TgtCFFDataLayout& f = First();
  const int32_t key = f.FCFFEncoding ? f.FCFFEncoding->GetSID(ACharCode) : -1;
  const std::u16string name = f.FCFFCharset ? f.FCFFCharset->GetName(key) : std::u16string();
  const int32_t size = CFFWholeNumber(AFontsize);
  return GetOutlineForGlyphName(name, static_cast<float>(size), Adpi, AEncoding);
}

const TgtGlyphIdNameDict& TgtCIDFontHandler::GetGlyphIdNameDict() {
  FGlyphIdNameDict.clear();
  const TgtCFFDataLayout& f = First();
  for (const auto& [name, bytes] : f.FCharStringDict) {
    const int32_t cid = f.FCFFCharset ? f.FCFFCharset->GetSID(name) : -1;
    if (!FGlyphIdNameDict.emplace(cid, name).second) {
      FGlyphIdNameDict.clear();
      throw ExFontProgram(std::u16string(u"Duplicates not allowed"));
    }
  }
  return FGlyphIdNameDict;
}

const std::unordered_map<std::u16string, std::string>& TgtCIDFontHandler::GetCharStringsDict() const {
  return First().FCharStringDict;
}

int32_t TgtCIDFontHandler::NumGlyphs() const { return static_cast<int32_t>(First().FCharStringDict.size()); }

std::u16string TgtCIDFontHandler::FontName() const { return First().FFontName; }

int32_t TgtCIDFontHandler::Units_per_em() const {
  First();
  return FCIDLikeCFF->Units_per_em();
}

TgtFontProperties TgtCIDFontHandler::GetAllProperties() {
  TgtFontProperties p;
  p[u"Glyph Count"] = rtl::IntToStr(NumGlyphs());
  p[u"FontName"] = FontName();
  p[u"Units_per_em"] = rtl::IntToStr(Units_per_em());
  return p;
}

}  // namespace pdf
