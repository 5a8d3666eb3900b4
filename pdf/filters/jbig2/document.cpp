#include "pdf/filters/jbig2/document.h"

#include <algorithm>
#include <string>

#include "pdf/filters/jbig2/exception.h"

namespace pdf {

// ---- TgtJBIG2Globals -----------------------------------------------------------

TgtSegmentHeader* TgtJBIG2Globals::GetSegment(int64_t ASgmentNr) const {
  const auto it = FglobalSegments.find(ASgmentNr);
  return it == FglobalSegments.end() ? nullptr : it->second.get();
}

void TgtJBIG2Globals::AddSegment(int64_t ASegmentNr, std::unique_ptr<TgtSegmentHeader> Asegment) {
  FglobalSegments[ASegmentNr] = std::move(Asegment);
}

// ---- TgtJBIG2Page --------------------------------------------------------------

void TgtJBIG2Page::Add(std::unique_ptr<TgtSegmentHeader> AsegmentHeader) {
  const int64_t nr = AsegmentHeader->GetSegmentNumber();
  if (!FSegments.emplace(nr, std::move(AsegmentHeader)).second)
    throw TgtJBIG2Exception("JBIG2 segment number " + std::to_string(nr) + " occurs twice on page " +
                            std::to_string(FPageNumber));
}

TgtSegmentHeader* TgtJBIG2Page::GetSegment(int64_t Key) const {
  const auto it = FSegments.find(Key);
  if (it != FSegments.end()) return it->second.get();
  return FDocument ? FDocument->GetGlobalSegment(Key) : nullptr;
}

TgtPageInformation* TgtJBIG2Page::GetPageInformationSegment() const {
  for (const auto& [nr, header] : FSegments)
    if (header->GetSegmentType() == stPageInformation)
      return static_cast<TgtPageInformation*>(header->GetSegmentData());
  return nullptr;
}

int64_t TgtJBIG2Page::GetWidth() const {
  const TgtPageInformation* info = GetPageInformationSegment();
  return info ? info->GetWidth() : 0;
}

int64_t TgtJBIG2Page::GetHeight() {
  const TgtPageInformation* info = GetPageInformationSegment();
  if (!info) return 0;
  if (info->GetHeight() != -1) return info->GetHeight();
  GetBitmap();
  return FFinalHieght;
}

std::vector<TgtSegmentHeader*> TgtJBIG2Page::RegionsAndStripes(bool withStripes) const {
  std::vector<TgtSegmentHeader*> out;
  for (const auto& [nr, header] : FSegments)
    if (IsImmediateRegion(header->GetSegmentType()) || (withStripes && header->GetSegmentType() == stEndOfStripe))
      out.push_back(header.get());
  return out;
}

int TgtJBIG2Page::RegionOperator(const TgtPageInformation& info, TgtIRegion& region) const {
  const TgtRegionSegmentInformation* ri = region.GetRegionInfo();
  return info.IsCombinationOperatorOverrideAllowed() && ri ? ri->GetCombinationOperator()
                                                            : info.GetCombinationOperator();
}

namespace {

TgtIRegion& RegionOf(TgtSegmentHeader& header) {
  auto* region = dynamic_cast<TgtIRegion*>(header.GetSegmentData());
  if (!region) throw TgtJBIG2Exception("JBIG2 region segment without data");
  return *region;
}

}  // namespace

void TgtJBIG2Page::ComposeNormal(TgtPageInformation& info) {
  FFinalWidth = info.GetWidth();
  FFinalHieght = info.GetHeight();
  const std::vector<TgtSegmentHeader*> regions = RegionsAndStripes(false);
  if (FDocument) FDocument->CheckRegionBudget(regions);
  // One generic region over the whole of a white page: its bitmap becomes
  // the page, and no blank page is made first.
  bool whole = false;
  if (regions.size() == 1 && info.GetDefaultPixelValue() == 0 &&
      (regions[0]->GetSegmentType() == stImmediateGenericRegion ||
       regions[0]->GetSegmentType() == stImmediateLosslessGenericRegion)) {
    TgtIRegion& region = RegionOf(*regions[0]);
    const TgtRegionSegmentInformation* ri = region.GetRegionInfo();
    const int op = RegionOperator(info, region);
    whole = ri && ri->GetXLocation() == 0 && ri->GetYLocation() == 0 && ri->GetBitmapWidth() == FFinalWidth &&
            ri->GetBitmapHeight() == FFinalHieght && op != coAND && op != coXNOR;
  }
  if (whole) {
    // The size check of a bitmap comes before any decoding.
    TgtImageBitmap* bitmap = RegionOf(*regions[0]).GetRegionBitmap();
    FPageBitmap = std::make_unique<TgtImageBitmap>(std::move(*bitmap));
    regions[0]->ReleaseSegmentData();
    return;
  }
  FPageBitmap = std::make_unique<TgtImageBitmap>(FFinalWidth, FFinalHieght);
  if (info.GetDefaultPixelValue() == 1) FPageBitmap->SetByteArray(0xFF);
  for (TgtSegmentHeader* header : regions) {
    TgtIRegion& region = RegionOf(*header);
    const TgtImageBitmap* bitmap = region.GetRegionBitmap();
    const TgtRegionSegmentInformation* ri = region.GetRegionInfo();
    FPageBitmap->Blit(*bitmap, ri ? ri->GetXLocation() : 0, ri ? ri->GetYLocation() : 0, RegionOperator(info, region));
    // Nothing refers to an immediate region: its bitmap goes at once.
    header->ReleaseSegmentData();
  }
}

void TgtJBIG2Page::ComposeStriped(TgtPageInformation& info) {
  const std::vector<TgtSegmentHeader*> items = RegionsAndStripes(true);
  std::vector<TgtSegmentHeader*> regions;
  for (TgtSegmentHeader* header : items)
    if (header->GetSegmentType() != stEndOfStripe) regions.push_back(header);
  if (FDocument) FDocument->CheckRegionBudget(regions);
  FFinalHieght = 0;
  for (TgtSegmentHeader* header : items)
    if (header->GetSegmentType() == stEndOfStripe)
      FFinalHieght = static_cast<TgtEndOfStripe*>(header->GetSegmentData())->GetLineNumber() + 1;
  FFinalWidth = info.GetWidth();
  FPageBitmap = std::make_unique<TgtImageBitmap>(FFinalWidth, FFinalHieght);
  if (info.GetDefaultPixelValue() == 1) FPageBitmap->SetByteArray(0xFF);
  int64_t stripeTop = 0;
  for (TgtSegmentHeader* header : items) {
    if (header->GetSegmentType() == stEndOfStripe) {
      stripeTop = static_cast<TgtEndOfStripe*>(header->GetSegmentData())->GetLineNumber() + 1;
      continue;
    }
    TgtIRegion& region = RegionOf(*header);
    const TgtImageBitmap* bitmap = region.GetRegionBitmap();
    const TgtRegionSegmentInformation* ri = region.GetRegionInfo();
    FPageBitmap->Blit(*bitmap, ri ? ri->GetXLocation() : 0, stripeTop, RegionOperator(info, region));
    header->ReleaseSegmentData();
  }
}

TgtImageBitmap& TgtJBIG2Page::GetBitmap() {
  if (FComposed && FPageBitmap) return *FPageBitmap;
  TgtPageInformation* info = GetPageInformationSegment();
  if (!info) throw TgtJBIG2Exception("JBIG2 page " + std::to_string(FPageNumber) + " has no page information");
  if (info->IsStriped() && info->GetHeight() == -1)
    ComposeStriped(*info);
  else
    ComposeNormal(*info);
  FComposed = true;
  return *FPageBitmap;
}

// ---- TgtJBIG2Document ---------------------------------------------------------

TgtJBIG2Document::TgtJBIG2Document(std::string_view AData, TgtJBIG2Globals* AGlobals, bool AIsEmbedded)
    : FIsEmbedded(AIsEmbedded), FglobalSegments(AGlobals) {
  if (!FglobalSegments) {
    FownGlobals = std::make_unique<TgtJBIG2Globals>();
    FglobalSegments = FownGlobals.get();
  }
  FIOStream = std::make_unique<TgtIOStream>(AData, static_cast<int64_t>(AData.size()), 0);
  StreamParse();
}

TgtJBIG2Page* TgtJBIG2Document::GetPage(int64_t APageNumber) const {
  const auto it = FPages.find(APageNumber);
  return it == FPages.end() ? nullptr : it->second.get();
}

TgtSegmentHeader* TgtJBIG2Document::GetGlobalSegment(int64_t ASegmentNr) const {
  return FglobalSegments ? FglobalSegments->GetSegment(ASegmentNr) : nullptr;
}

void TgtJBIG2Document::ChargeRegionPixels(int64_t APixels) {
  if (APixels < 0 || APixels > kRegionPixelBudget - FRegionPixels)
    throw TgtJBIG2Exception("JBIG2 regions of more than " + std::to_string(kRegionPixelBudget) + " pixels in all");
  FRegionPixels += APixels;
}

void TgtJBIG2Document::CheckRegionBudget(const std::vector<TgtSegmentHeader*>& ARegions) {
  int64_t total = FRegionPixels;
  for (TgtSegmentHeader* header : ARegions) {
    auto* region = dynamic_cast<TgtIRegion*>(header->GetSegmentData());
    const TgtRegionSegmentInformation* ri = region ? region->GetRegionInfo() : nullptr;
    if (!ri) continue;
    TgtImageBitmap::CheckSize(ri->GetBitmapWidth(), ri->GetBitmapHeight());
    total += ri->GetBitmapWidth() * ri->GetBitmapHeight();
    if (total > kRegionPixelBudget)
      throw TgtJBIG2Exception("JBIG2 regions of more than " + std::to_string(kRegionPixelBudget) + " pixels in all");
  }
}

void TgtJBIG2Document::StreamParse() {
  int64_t offset = 0;
  TgtIOStream& s = *FIOStream;
  for (;;) {
    s.SetStreamPos(offset);
    if (s.GetStreamPos() != offset || s.ReadInt32() == -1) break;
    auto header = std::make_unique<TgtSegmentHeader>(this, ForganisationType, offset, s);
    // An unknown data length puts the next offset past the data.
    offset = header->GetSegmentDataStartOffset() + header->GetSegmentDataLength();
    const int32_t type = header->GetSegmentType();
    const int64_t page = header->GetPageAssocoation();
    if (page != 0) {
      auto& slot = FPages[page];
      if (!slot) slot = std::make_unique<TgtJBIG2Page>(this, page);
      slot->Add(std::move(header));
    } else {
      const int64_t nr = header->GetSegmentNumber();
      FglobalSegments->AddSegment(nr, std::move(header));
    }
    if (type == stEndOfFile) break;
  }
}

// ---- TgtJBIG2 -------------------------------------------------------------------

TgtJBIG2Globals* TgtJBIG2::ProcessGlobals(std::string_view AGlobalsData) {
  FDocument.reset();
  // The segments read their data through the globals document's reader, so
  // the document stays as long as they do.
  FGlobalsDocument = std::make_unique<TgtJBIG2Document>(AGlobalsData, nullptr, true);
  return FGlobalsDocument->GetGlobalSegments();
}

void TgtJBIG2::SetGlobals(TgtJBIG2Globals* AGlobals) {
  FDocument.reset();
  FGlobals = AGlobals;
}

TgtImageBitmap& TgtJBIG2::GetDecodedBitmap() {
  if (!FDocument) FDocument = std::make_unique<TgtJBIG2Document>(FInputStream, FGlobals, FIsEmbedded);
  TgtJBIG2Page* page = FDocument->GetPage(FImageindex);
  if (!page) throw TgtJBIG2Exception("JBIG2 data holds no segment for page " + std::to_string(FImageindex));
  return page->GetBitmap();
}

}  // namespace pdf
