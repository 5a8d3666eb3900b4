#include "pdf/filters/jbig2/segments.h"

#include <string>

#include "pdf/filters/jbig2/document.h"
#include "pdf/filters/jbig2/exception.h"
#include "pdf/filters/jbig2/generic_region.h"
#include "pdf/filters/jbig2/halftone_region.h"
#include "pdf/filters/jbig2/huffman.h"
#include "pdf/filters/jbig2/refinement_region.h"
#include "pdf/filters/jbig2/symbol_dictionary.h"
#include "pdf/filters/jbig2/text_region.h"

namespace pdf {

namespace {

// A field read past the end (-1) is taken as the value it gives; only a
// negative or absurd size is refused by the caller.
int64_t Int32(TgtIOStream& s) { return s.ReadInt32(); }

template <class T>
std::unique_ptr<TgtISegmentData> Make() {
  return std::make_unique<T>();
}

struct Registry {
  TgtSegmentTypeEntry entries[64];
  Registry() {
    entries[0] = {&Make<TgtSymbolDictionary>, "symbol dictionary"};
    for (int t : {4, 6, 7}) entries[t] = {&Make<TgtTextRegion>, "text region"};
    entries[16] = {&Make<TgtPatternDictionary>, "pattern dictionary"};
    for (int t : {20, 22, 23}) entries[t] = {&Make<TgtHalftoneRegion>, "halftone region"};
    for (int t : {36, 38, 39}) entries[t] = {&Make<TgtGenericRegion>, "generic region"};
    for (int t : {40, 42, 43}) entries[t] = {&Make<TgtGenericRefinementRegion>, "generic refinement region"};
    entries[48] = {&Make<TgtPageInformation>, "page information"};
    entries[49].Name = "end of page";
    entries[50] = {&Make<TgtEndOfStripe>, "end of stripe"};
    entries[51].Name = "end of file";
    entries[52] = {&Make<TgtProfiles>, "profiles"};
    entries[53] = {&Make<TgtTable>, "tables"};
    entries[62].Name = "extension";
  }
};

}  // namespace

bool IsImmediateRegion(int32_t ASegmentType) {
  switch (ASegmentType) {
    case 6: case 7: case 22: case 23: case 38: case 39: case 42: case 43: return true;
    default: return false;
  }
}

const TgtSegmentTypeEntry& SegmentTypeEntry(int32_t ASegmentType) {
  static const Registry registry;
  static const TgtSegmentTypeEntry none;
  return ASegmentType >= 0 && ASegmentType < 64 ? registry.entries[ASegmentType] : none;
}

// ---- TgtRegionSegmentInformation --------------------------------------------

void TgtRegionSegmentInformation::ParseHeader() {
  TgtIOStream& s = *FsubInputStream;
  FbitmapWidth = Int32(s);
  FbitmapHeight = Int32(s);
  FxLocation = static_cast<int32_t>(Int32(s));
  FyLocation = static_cast<int32_t>(Int32(s));
  s.ReadBits(5);
  const int64_t op = s.ReadBits(3);
  FCombOPerator = op >= 0 && op <= 3 ? static_cast<int>(op) : coREPLACE;
}

// ---- page information, end of stripe ------------------------------------------

void TgtPageInformation::Init(TgtSegmentHeader&, std::unique_ptr<TgtIOStream> AIOStream) {
  FsubInputStream = std::move(AIOStream);
  TgtIOStream& s = *FsubInputStream;
  FbitmapWidth = Int32(s);
  const int64_t h = Int32(s);
  FbitmapHieght = h == 0xFFFFFFFF ? -1 : h;
  FresolutionX = Int32(s);
  FresolutionY = Int32(s);
  s.ReadBit();
  FcombinationOperatorOverrideAllowed = s.ReadBit() == 1;
  FrequiresAuxiliaryBuffer = s.ReadBit() == 1;
  const int64_t op = s.ReadBits(2);
  FCombinationOPerator = op < 0 ? coOR : static_cast<int>(op);
  FdefaultPixelValue = s.ReadBit() == 1 ? 1 : 0;
  FmightContainRefinements = s.ReadBit() == 1;
  FisLossless = s.ReadBit() == 1;
  const int64_t striping = s.ReadInt16();
  FisStriped = striping >= 0 && (striping & 0x8000) != 0;
}

void TgtEndOfStripe::Init(TgtSegmentHeader&, std::unique_ptr<TgtIOStream> AIOStream) {
  FsubInputStream = std::move(AIOStream);
  FlineNumber = Int32(*FsubInputStream);
}

// ---- TgtSegmentHeader ---------------------------------------------------------

TgtSegmentHeader::TgtSegmentHeader(TgtJBIG2Document* ADocument, int, int64_t AOffset, TgtIOStream& AIOStream)
    : FDocument(ADocument), FIOStream(&AIOStream) {
  try {
    Parse(AOffset);
  } catch (...) {
    throw TgtJBIG2Exception(kSegmentRenderingError);
  }
}

void TgtSegmentHeader::Parse(int64_t AOffset) {
  TgtIOStream& s = *FIOStream;
  const auto need = [](int64_t v) {
    if (v < 0) throw TgtJBIG2Exception(kSegmentRenderingError);
    return v;
  };
  s.SetStreamPos(AOffset);
  FSegmentNr = need(s.ReadInt32());
  const int64_t flags = need(s.ReadByte());
  FRetainFlag = (flags & 0x80) != 0;
  FPageAssocoationFieldSize = (flags & 0x40) != 0;
  FSEgmentType = static_cast<int32_t>(flags & 0x3F);

  const int64_t first = need(s.ReadByte());
  int64_t count = first >> 5;
  if (count > 4) {
    // The long form: a 29-bit count, then a retention bit per segment and
    // one for this one.
    count = ((first & 0x1F) << 24) | need(s.ReadBits(24));
    const int64_t retentionBytes = (count + 8) / 8;
    // Each referred-to number takes at least a byte.
    if (count > s.GetLength() - s.GetStreamPos()) throw TgtJBIG2Exception(kSegmentRenderingError);
    s.SkipBytes(retentionBytes);
  }
  const int width = FSegmentNr <= 256 ? 8 : FSegmentNr <= 65536 ? 16 : 32;
  FrtNumbers.reserve(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) FrtNumbers.push_back(need(s.ReadBits(width)));
  FPageAssocoation = need(FPageAssocoationFieldSize ? s.ReadInt32() : s.ReadByte());

  TgtJBIG2Page* page = FPageAssocoation != 0 && FDocument ? FDocument->GetPage(FPageAssocoation) : nullptr;
  for (int64_t n : FrtNumbers)
    FrtSegments.push_back(page ? page->GetSegment(n) : FDocument ? FDocument->GetGlobalSegment(n) : nullptr);

  FsegmentDataLength = need(s.ReadInt32());
  FsegmentDataStartOffset = s.GetStreamPos();
  FsegmentHeaderLength = FsegmentDataStartOffset - AOffset;
}

std::unique_ptr<TgtIOStream> TgtSegmentHeader::GetDataInputStream() const {
  // Unknown length (0xFFFFFFFF): the data runs to the end of the stream.
  return std::make_unique<TgtIOStream>(FIOStream->GetData(), FsegmentDataLength,
                                       FIOStream->GetOffset() + FsegmentDataStartOffset);
}

TgtISegmentData* TgtSegmentHeader::GetSegmentData() {
  if (FsegmentData) return FsegmentData.get();
  const TgtSegmentTypeEntry& entry = SegmentTypeEntry(FSEgmentType);
  if (!entry.Create) return nullptr;
  std::unique_ptr<TgtISegmentData> data = entry.Create();
  data->Init(*this, GetDataInputStream());
  FsegmentData = std::move(data);
  return FsegmentData.get();
}

}  // namespace pdf
