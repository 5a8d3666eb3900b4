#pragma once
// JBIG2 segments as embedded in PDF (sequential organisation, no file
// header): the segment header, the segment-data classes and their type
// registry, and the small segments that describe a page.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "pdf/filters/jbig2/bitmap.h"
#include "pdf/filters/jbig2/io_stream.h"

namespace pdf {

class TgtJBIG2Document;
class TgtSegmentHeader;
class TgtRegionSegmentInformation;

// The base of every segment-data class. Init parses the segment from its
// own reader; whether it also decodes is up to the class.
class TgtISegmentData {
 public:
  virtual ~TgtISegmentData() = default;
  virtual void Init(TgtSegmentHeader& AHeader, std::unique_ptr<TgtIOStream> AIOStream) = 0;
};

// Segments that export bitmaps (symbol and pattern dictionaries).
class TgtIDictionary : public TgtISegmentData {
 public:
  virtual const std::vector<const TgtImageBitmap*>* GetDictionary() { return nullptr; }
};

// Region segments: the bitmap (decoded on the first call) and the region
// segment information.
class TgtIRegion : public TgtISegmentData {
 public:
  virtual TgtImageBitmap* GetRegionBitmap() = 0;
  virtual TgtRegionSegmentInformation* GetRegionInfo() { return nullptr; }
};

// The region segment information field that starts every region segment.
class TgtRegionSegmentInformation {
 public:
  explicit TgtRegionSegmentInformation(TgtIOStream* AsubInputStream = nullptr) : FsubInputStream(AsubInputStream) {}
  // Width, height, x, y (4 bytes each), 5 bits skipped, 3 bits external
  // combination operator (values above 3 replace).
  void ParseHeader();
  int64_t GetBitmapWidth() const { return FbitmapWidth; }
  int64_t GetBitmapHeight() const { return FbitmapHeight; }
  void SetBitmapWidth(int64_t AValue) { FbitmapWidth = AValue; }
  void SetBitmapHeight(int64_t AValue) { FbitmapHeight = AValue; }
  int64_t GetXLocation() const { return FxLocation; }
  int64_t GetYLocation() const { return FyLocation; }
  int GetCombinationOperator() const { return FCombOPerator; }

 private:
  TgtIOStream* FsubInputStream;
  int FCombOPerator = coOR;
  int64_t FbitmapWidth = 0, FbitmapHeight = 0;
  // Signed: a region may start left of or above the page.
  int64_t FxLocation = 0, FyLocation = 0;
};

class TgtPageInformation : public TgtISegmentData {
 public:
  void Init(TgtSegmentHeader& AHeader, std::unique_ptr<TgtIOStream> AIOStream) override;
  int64_t GetWidth() const { return FbitmapWidth; }
  // -1 when unknown (striped page).
  int64_t GetHeight() const { return FbitmapHieght; }
  bool IsCombinationOperatorOverrideAllowed() const { return FcombinationOperatorOverrideAllowed; }
  int GetCombinationOperator() const { return FCombinationOPerator; }
  int GetDefaultPixelValue() const { return FdefaultPixelValue; }
  bool IsStriped() const { return FisStriped; }

 private:
  std::unique_ptr<TgtIOStream> FsubInputStream;
  int64_t FbitmapWidth = 0, FbitmapHieght = 0;
  int64_t FresolutionX = 0, FresolutionY = 0;
  bool FcombinationOperatorOverrideAllowed = false;
  int FCombinationOPerator = coOR;
  bool FrequiresAuxiliaryBuffer = false;
  int FdefaultPixelValue = 0;
  bool FmightContainRefinements = false, FisLossless = false, FisStriped = false;
};

class TgtEndOfStripe : public TgtISegmentData {
 public:
  void Init(TgtSegmentHeader& AHeader, std::unique_ptr<TgtIOStream> AIOStream) override;
  // The last row of the stripe.
  int64_t GetLineNumber() const { return FlineNumber; }

 private:
  std::unique_ptr<TgtIOStream> FsubInputStream;
  int64_t FlineNumber = 0;
};

class TgtProfiles : public TgtISegmentData {
 public:
  void Init(TgtSegmentHeader&, std::unique_ptr<TgtIOStream>) override {}
};

// Segment types and what they are.
enum TgtSegmentType : int32_t {
  stSymbolDictionary = 0,
  stIntermediateTextRegion = 4,
  stImmediateTextRegion = 6,
  stImmediateLosslessTextRegion = 7,
  stPatternDictionary = 16,
  stIntermediateHalftoneRegion = 20,
  stImmediateHalftoneRegion = 22,
  stImmediateLosslessHalftoneRegion = 23,
  stIntermediateGenericRegion = 36,
  stImmediateGenericRegion = 38,
  stImmediateLosslessGenericRegion = 39,
  stIntermediateRefinementRegion = 40,
  stImmediateRefinementRegion = 42,
  stImmediateLosslessRefinementRegion = 43,
  stPageInformation = 48,
  stEndOfPage = 49,
  stEndOfStripe = 50,
  stEndOfFile = 51,
  stProfiles = 52,
  stTables = 53,
  stExtension = 62,
};

// The immediate region types that a page composes.
bool IsImmediateRegion(int32_t ASegmentType);

// The segment-type registry: the factory of each type's data class. Types
// without data (end of page, end of file, extension, reserved) have none.
using TgtSegmentFactory = std::unique_ptr<TgtISegmentData> (*)();
struct TgtSegmentTypeEntry {
  TgtSegmentFactory Create = nullptr;
  const char* Name = nullptr;  // set for every type the decoder knows
};
const TgtSegmentTypeEntry& SegmentTypeEntry(int32_t ASegmentType);

class TgtSegmentHeader {
 public:
  // Parses the header at AOffset of the document's reader (T.88 7.2).
  // Raises TgtJBIG2Exception "segment rendring error" on damaged headers.
  TgtSegmentHeader(TgtJBIG2Document* ADocument, int AOrganisationType, int64_t AOffset, TgtIOStream& AIOStream);

  int64_t GetSegmentNumber() const { return FSegmentNr; }
  int32_t GetSegmentType() const { return FSEgmentType; }
  bool GetRetainFlag() const { return FRetainFlag; }
  int64_t GetPageAssocoation() const { return FPageAssocoation; }
  bool IsPageAssociationFieldSize4() const { return FPageAssocoationFieldSize; }
  // The unsigned 32-bit field; 0xFFFFFFFF when unknown.
  int64_t GetSegmentDataLength() const { return FsegmentDataLength; }
  int64_t GetSegmentDataStartOffset() const { return FsegmentDataStartOffset; }
  void SetSegmentDataStartOffset(int64_t AValue) { FsegmentDataStartOffset = AValue; }
  int64_t GetSegmentHeaderLength() const { return FsegmentHeaderLength; }
  // The segments referred to, in order; null where a number was not found.
  std::vector<TgtSegmentHeader*> GetRTSegments() const { return FrtSegments; }
  const std::vector<int64_t>& GetRTSegmentNumbers() const { return FrtNumbers; }
  // Built on the first call (registry class, then Init over a new reader
  // on the segment's data); later calls answer the same object. Null for
  // types without data.
  TgtISegmentData* GetSegmentData();
  // Drops the data object (an immediate region once its page has it).
  void ReleaseSegmentData() { FsegmentData.reset(); }
  std::unique_ptr<TgtIOStream> GetDataInputStream() const;
  TgtJBIG2Document* GetDocument() const { return FDocument; }

 private:
  void Parse(int64_t AOffset);

  TgtJBIG2Document* FDocument;
  int64_t FSegmentNr = 0;
  int32_t FSEgmentType = 0;
  bool FRetainFlag = false;
  int64_t FPageAssocoation = 0;
  bool FPageAssocoationFieldSize = false;
  std::vector<TgtSegmentHeader*> FrtSegments;
  std::vector<int64_t> FrtNumbers;
  int64_t FsegmentHeaderLength = 0, FsegmentDataLength = 0, FsegmentDataStartOffset = 0;
  std::unique_ptr<TgtISegmentData> FsegmentData;
  TgtIOStream* FIOStream;
};

}  // namespace pdf
