#include "pdf/fonts/programs/cid_handler.h"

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
  return true;
}

const TgtCFFDataLayout& TgtCIDFontHandler::First() const {
  if (!FCIDLikeCFF || FCIDLikeCFF->Layouts().empty()) throw ExFontProgram(std::u16string(u"Argument out of range"));
  return *FCIDLikeCFF->Layouts().front();
}

void TgtCIDFontHandler::Close() { FCIDLikeCFF.reset(); }

std::u16string TgtCIDFontHandler::GlyphName(int32_t cid) const {
  const TgtCFFDataLayout& f = First();
  return f.FCFFCharset ? f.FCFFCharset->GetName(cid) : std::u16string();
}

int32_t TgtCIDFontHandler::GetTwoArrLists(std::vector<float>& coords, std::vector<TgtCharStringCommand>& commands,
                                          const std::u16string& glyphName) {
  const TgtCFFDataLayout& f = First();
  TgtType1Glyphs glyphs;
  // A CID-keyed font has no local subroutines here; a name-keyed one keeps its own.
  return glyphs.GetTwoArrLists(coords, commands, f.FGlobalsubrindex, f.FLocalsubrindex.get(), nullptr, true, nullptr,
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
                                                                static_cast<float>(Units_per_em()), FCommands, scale);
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
