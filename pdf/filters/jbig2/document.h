#pragma once
// A JBIG2 data stream split into segments, its pages and the globals, and
// the composition of a page bitmap from its region segments.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pdf/filters/jbig2/segments.h"

namespace pdf {

// Segments of page association 0: those of the /JBIG2Globals stream and
// any that the page data carries.
class TgtJBIG2Globals {
 public:
  // Null when absent.
  TgtSegmentHeader* GetSegment(int64_t ASgmentNr) const;
  // Adds or replaces; the globals own the segment.
  void AddSegment(int64_t ASegmentNr, std::unique_ptr<TgtSegmentHeader> Asegment);

 private:
  std::map<int64_t, std::unique_ptr<TgtSegmentHeader>> FglobalSegments;
};

class TgtJBIG2Page {
 public:
  TgtJBIG2Page(TgtJBIG2Document* ADocument, int64_t APageNumber) : FDocument(ADocument), FPageNumber(APageNumber) {}

  // Raises TgtJBIG2Exception when the page already holds that number.
  void Add(std::unique_ptr<TgtSegmentHeader> AsegmentHeader);
  // This page's segment, else the document's global one, else null.
  TgtSegmentHeader* GetSegment(int64_t Key) const;
  // Composed on the first call. Raises TgtJBIG2Exception when the page has
  // no page information or needs a segment type the decoder lacks.
  TgtImageBitmap& GetBitmap();
  // The bitmap being composed (regions that refine the page read it); null
  // before composition starts.
  TgtImageBitmap* GetBitmapSoFar() const { return FPageBitmap.get(); }
  TgtPageInformation* GetPageInformationSegment() const;
  int64_t GetWidth() const;
  // Composes a striped page of unknown height to learn its final height.
  int64_t GetHeight();
  int64_t GetPageNumber() const { return FPageNumber; }

 private:
  void ComposeNormal(TgtPageInformation& info);
  void ComposeStriped(TgtPageInformation& info);
  std::vector<TgtSegmentHeader*> RegionsAndStripes(bool withStripes) const;
  int RegionOperator(const TgtPageInformation& info, TgtIRegion& region) const;

  std::map<int64_t, std::unique_ptr<TgtSegmentHeader>> FSegments;
  TgtJBIG2Document* FDocument;
  int64_t FPageNumber;
  std::unique_ptr<TgtImageBitmap> FPageBitmap;
  bool FComposed = false;
  int64_t FFinalHieght = 0, FFinalWidth = 0;
};

class TgtJBIG2Document {
 public:
  // Parses the embedded data (sequential organisation, no file header) at
  // once. AGlobals (borrowed; null makes empty ones of the document's own)
  // also receive the data's segments of page association 0. AData must
  // outlive the document.
  TgtJBIG2Document(std::string_view AData, TgtJBIG2Globals* AGlobals, bool AIsEmbedded = true);
  TgtJBIG2Document(const TgtJBIG2Document&) = delete;
  TgtJBIG2Document& operator=(const TgtJBIG2Document&) = delete;

  // Null when there is no page of that number.
  TgtJBIG2Page* GetPage(int64_t APageNumber) const;
  TgtSegmentHeader* GetGlobalSegment(int64_t ASegmentNr) const;
  TgtJBIG2Globals* GetGlobalSegments() const { return FglobalSegments; }
  int64_t GetAmountOfPages() const { return static_cast<int64_t>(FPages.size()); }
  // Region decoding is charged here before it starts: all the regions of
  // one document together may decode at most kRegionPixelBudget pixels, so
  // that a small file cannot ask for hours of decoding. Raises
  // TgtJBIG2Exception past the budget.
  static constexpr int64_t kRegionPixelBudget = int64_t{1} << 30;
  void ChargeRegionPixels(int64_t APixels);
  // Raises the same error at once when the regions' sizes already add up
  // to more than the budget, before any of them is decoded.
  void CheckRegionBudget(const std::vector<TgtSegmentHeader*>& ARegions);
  bool IsAmountOfPagesUnknown() const { return FamountOfPagesUnknown; }

 private:
  void StreamParse();

  std::map<int64_t, std::unique_ptr<TgtJBIG2Page>> FPages;
  int FFileHeaderLength = 9;
  int ForganisationType = 1;
  bool FamountOfPagesUnknown = true;
  bool FIsEmbedded = true;
  std::unique_ptr<TgtJBIG2Globals> FownGlobals;
  TgtJBIG2Globals* FglobalSegments;
  std::unique_ptr<TgtIOStream> FIOStream;
  int64_t FRegionPixels = 0;
};

// The decoder object behind the filter: the page data, the globals, and
// the page to decode (1).
class TgtJBIG2 {
 public:
  void Load(std::string_view AData) { FInputStream = AData; }
  // Parses a globals stream into a document of its own, which this object
  // keeps, and answers its segments.
  TgtJBIG2Globals* ProcessGlobals(std::string_view AGlobalsData);
  // Uses the globals (borrowed) and drops any document built so far.
  void SetGlobals(TgtJBIG2Globals* AGlobals);
  // The bitmap of page FImageindex, composed now; raises
  // TgtJBIG2Exception when there is no such page.
  TgtImageBitmap& GetDecodedBitmap();
  void SetIsWHiteHigh(bool AValue) { FWhiteHigh = AValue; }
  bool GetIsWhiteHigh() const { return FWhiteHigh; }
  void SetImageIndex(int32_t AValue) { FImageindex = AValue; }
  int32_t GetImageIndex() const { return FImageindex; }

 private:
  bool FIsEmbedded = true;
  bool FWhiteHigh = false;
  std::unique_ptr<TgtJBIG2Document> FGlobalsDocument;
  TgtJBIG2Globals* FGlobals = nullptr;
  // Built after the globals document and gone before it.
  std::unique_ptr<TgtJBIG2Document> FDocument;
  std::string_view FInputStream;
  int32_t FImageindex = 1;
};

}  // namespace pdf
