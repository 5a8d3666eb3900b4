#include "pdf/fonts/programs/otf_handler.h"

namespace pdf {

TgtOTFHandler::TgtOTFHandler() = default;
TgtOTFHandler::~TgtOTFHandler() = default;

bool TgtOTFHandler::Check(rtl::Stream* AStream) {
  if (!AStream) return false;
  const bool accepted = Check(AStream, 0);
  AStream->SetPosition(0);
  return accepted;
}

bool TgtOTFHandler::Check(rtl::Stream* AStream, uint32_t ATTCOffset) {
  FStream = AStream;
  FTTCOffset = ATTCOffset;
  if (!AStream || AStream->Size() <= 0) return false;
  if (!ReadOTFDirectory()) return false;
  bool known = false;
  for (const auto& e : FTableDirectory->FTableEntries)
    known = known || e.FTag == u"name" || e.FTag == u"hhea" || e.FTag == u"head" || e.FTag == u"maxp";
  if (!known) return false;
  FTypeOfFont = TgtFontType::ftTrueType;
  ReadTables();
  // Without CFF data there is nothing to draw: the font is left to the
  // handlers after this one.
  return FCFFAccepted;
}

bool TgtOTFHandler::ReadOTFDirectory() {
  FStream->SetPosition(0);
  FBinaryReader = std::make_unique<TgtBinaryReader>(FStream, TgtReaderEncoding::UTF8, false);
  auto dir = std::make_unique<TgtTrueTypeTableDirectory>();
  try {
    if (FBinaryReader->ReadBytes(4) != "OTTO") return false;
    auto w = [&] { return SwapBytes16(FBinaryReader->ReadUInt16()); };
    auto c = [&] { return SwapBytes32(FBinaryReader->ReadUInt32()); };
    dir->FSfntVersion = 2.0f;
    dir->FNumTables = w();
    dir->FSearchRange = w();
    dir->FEntrySelector = w();
    dir->FRangeShift = w();
    for (uint16_t i = 0; i < dir->FNumTables; ++i) {
      TgtTruetypeTableDirectoryEntry e;
      // Tags are trimmed: "CFF " is found as "CFF" (and "cvt " is never read).
      std::u16string tag = BytesToText(FBinaryReader->ReadBytes(4));
      while (!tag.empty() && tag.back() == u' ') tag.pop_back();
      while (!tag.empty() && tag.front() == u' ') tag.erase(tag.begin());
      e.FTag = std::move(tag);
      e.FCheckSum = c();
      e.FOffset = c();
      e.FLength = c();
      dir->FTableEntries.push_back(std::move(e));
      if (FBinaryReader->IsEOF()) return false;
    }
  } catch (const std::exception&) {
    return false;
  }
  FTableDirectory = std::move(dir);
  return true;
}

void TgtOTFHandler::ReadTable(std::u16string_view tag, uint32_t length, uint32_t offset) {
  if (tag == u"CFF") return ReadCFFTable(length, offset);
  TgtTTFHandler::ReadTable(tag, length, offset);
}

void TgtOTFHandler::ReadCFFTable(uint32_t length, uint32_t offset) {
  // A table reaching past the end of the font holds what is there.
  const int64_t size = FStream->Size();
  std::string bytes;
  if (offset < size) {
    FStream->SetPosition(offset);
    bytes.resize(static_cast<size_t>(std::min<int64_t>(length, size - offset)));
    bytes.resize(static_cast<size_t>(FStream->Read(bytes.data(), static_cast<int64_t>(bytes.size()))));
  }
  FCFFData = std::make_unique<rtl::MemoryStream>(std::move(bytes));
  FCFFHandler = std::make_unique<TgtType1CFFHandler>();
  FCFFAccepted = FCFFHandler->Check(FCFFData.get());
}

const TgtGlyphDrawingData* TgtOTFHandler::GetOutlineForGlyphName(const std::u16string& AGlyphName, float AFontsize,
                                                                 int32_t Adpi, TgtFontEncoding AEncoding) {
  return FCFFHandler ? FCFFHandler->GetOutlineForGlyphName(AGlyphName, AFontsize, Adpi, AEncoding) : nullptr;
}

const TgtGlyphDrawingData* TgtOTFHandler::GetOutlineForCharCode(int32_t ACharCode, float AFontsize, int32_t Adpi,
                                                                TgtFontEncoding AEncoding) {
  return FCFFHandler ? FCFFHandler->GetOutlineForCharCode(ACharCode, AFontsize, Adpi, AEncoding) : nullptr;
}

const TgtGlyphDrawingData* TgtOTFHandler::GetOutlineForGlyphID(int32_t AGlyphId, float AFontsize, int32_t Adpi,
                                                               TgtFontEncoding AEncoding) {
  return FCFFHandler ? FCFFHandler->GetOutlineForGlyphID(AGlyphId, AFontsize, Adpi, AEncoding) : nullptr;
}

const TgtGlyphIdNameDict& TgtOTFHandler::GetGlyphIdNameDict() {
  return FCFFHandler ? FCFFHandler->GetGlyphIdNameDict() : FNoGlyphs;
}

TgtFontProperties TgtOTFHandler::GetAllProperties() {
  return FCFFHandler ? FCFFHandler->GetAllProperties() : TgtFontProperties();
}

}  // namespace pdf
