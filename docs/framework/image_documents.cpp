#include "docs/framework/image_documents.h"

#include <cmath>
#include <type_traits>

#include "docs/framework/registry.h"
#include "docs/framework/utils.h"
#include "platform/gdi/canvas.h"
#include "platform/gdi/dc.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/wic.h"
#include "platform/raster/bitmap.h"
#include "platform/raster/flat_picture.h"
#include "platform/raster/graphics.h"
#include "platform/raster/metafile.h"
#include "platform/raster/turned_picture.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/streams.h"

namespace framework {

namespace {

// The reference screen's context for the turned recordings, released on
// every path.
struct ScreenContext {
  gdi::HDC dc = gdi::GetDC();
  ~ScreenContext() {
    if (dc) gdi::ReleaseDC(dc);
  }
};

// The settings a page's picture is drawn with; metafiles get anti-aliased
// edges and text.
void SetUp(raster::Graphics& g, bool metafile) {
  g.SetPageUnit(raster::Unit::Pixel);
  g.SetInterpolationMode(raster::InterpolationMode::HighQuality);
  if (metafile) {
    g.SetTextContrast(4);
    g.SetPixelOffsetMode(raster::PixelOffsetMode::Half);
    g.SetSmoothingMode(raster::SmoothingMode::AntiAlias);
    g.SetTextRenderingHint(raster::TextRenderingHint::AntiAlias);
  } else {
    g.SetPixelOffsetMode(raster::PixelOffsetMode::HighQuality);
    g.SetSmoothingMode(raster::SmoothingMode::HighQuality);
  }
}

// Draws on white with the picture's own drawing: straight when the angle is
// 0, turned for the quarter turns, nothing but the white otherwise.
template <class Picture>
void DrawPicture(gdi::Canvas& ACanvas, int32_t AWidth, int32_t AHeight, int32_t ARotation, const Picture& picture,
                 float W, float H) {
  constexpr bool metafile = std::is_same_v<Picture, raster::Metafile>;
  raster::Graphics g(ACanvas.Handle());
  SetUp(g, metafile);
  const raster::RectF area{0, 0, static_cast<float>(AWidth), static_cast<float>(AHeight)};
  // Pixels are composed off the context unless it records.
  const bool layered = ACanvas.Handle()->AsMetafile() == nullptr;
  const auto turn = raster::QuarterTurn(ARotation, W, H);
  if (ARotation != 0 && !turn) {
    raster::DrawOnWhite(g, area, static_cast<const raster::Metafile*>(nullptr));
    return;
  }
  ScreenContext screen;
  if constexpr (std::is_same_v<Picture, raster::Bitmap>) {
    raster::DrawOnWhite(g, area, picture, turn ? &*turn : nullptr, screen.dc, layered);
  } else {
    raster::DrawOnWhite(g, area, &picture, turn ? &*turn : nullptr, {}, screen.dc, layered);
  }
}

}  // namespace

TgtImagePage::TgtImagePage(TgtImageHandler* AOwner, int32_t APixelWidth, int32_t APixelHeight)
    : FPixelHeight(APixelHeight), FPixelWidth(APixelWidth), FOwner(AOwner) {}

TgtImagePage::~TgtImagePage() = default;

bool TgtImagePage::Add(std::unique_ptr<TgtDocItem> AItem) {
  FItems.push_back(std::move(AItem));
  return true;
}

std::vector<TgtDocItem*> TgtImagePage::GetPageElements() {
  std::vector<TgtDocItem*> out;
  for (auto& item : FItems) out.push_back(item.get());
  return out;
}

TgtPageSize TgtImagePage::GetPageSize() {
  const TgtMeasurementUnit unit = FOwner ? FOwner->MeasurementUnit() : muPixels;
  return {PointsToUnit(unit, FPixelHeight * 0.75), PointsToUnit(unit, FPixelWidth * 0.75)};
}

void TgtImagePage::SetPicture(std::unique_ptr<raster::Bitmap> APicture) { FPicture = std::move(APicture); }

void TgtImagePage::Draw(gdi::Canvas& ACanvas, int32_t AWidth, int32_t AHeight, int32_t, int32_t,
                        int32_t ARotation) {
  // A TIFF frame is decoded at its first draw and kept.
  if (!FPicture && FOwner) FPicture = FOwner->DecodeFrame(PageNumber());
  if (!FPicture) return;
  DrawPicture(ACanvas, AWidth, AHeight, ARotation, *FPicture, static_cast<float>(FPicture->GetWidth()),
              static_cast<float>(FPicture->GetHeight()));
}

TMetafilePage::TMetafilePage(TgtImageHandler* AOwner, std::unique_ptr<graphics::Metafile> ASource,
                             std::unique_ptr<raster::Metafile> AReplay)
    : TgtImagePage(AOwner, ASource->Width(), ASource->Height()),
      FSource(std::move(ASource)),
      FReplay(std::move(AReplay)) {}

TMetafilePage::~TMetafilePage() = default;

void TMetafilePage::Draw(gdi::Canvas& ACanvas, int32_t AWidth, int32_t AHeight, int32_t, int32_t,
                         int32_t ARotation) {
  DrawPicture(ACanvas, AWidth, AHeight, ARotation, *FReplay, FReplay->GetWidth(), FReplay->GetHeight());
}

TgtImageHandler::TgtImageHandler() : GDIPlusToken(raster::Startup()) {}

TgtImageHandler::~TgtImageHandler() {
  FPageCollection.clear();
  FTIFFImage.reset();
  raster::Shutdown(GDIPlusToken);
}

void TgtImageHandler::Reset() {
  FPageCollection.clear();
  FTIFFImage.reset();
  FActiveFrame = -1;
  FPageCount = 1;
  FIsLoaded = false;
}

void TgtImageHandler::StorePage(int32_t Index, std::unique_ptr<TgtImagePage> APage) {
  APage->SetPageNumber(Index);
  FPageCollection[Index] = std::move(APage);
}

TgtPage* TgtImageHandler::GetPage(int32_t Index) {
  if (auto it = FPageCollection.find(Index); it != FPageCollection.end()) return it->second.get();
  if (!FTIFFImage || Index < 1 || Index > FPageCount) return nullptr;
  FTIFFImage->SelectActiveFrame(raster::FrameDimension::Page, Index - 1);
  FActiveFrame = Index - 1;
  StorePage(Index, std::make_unique<TgtImagePage>(this, FTIFFImage->GetWidth(), FTIFFImage->GetHeight()));
  return FPageCollection[Index].get();
}

std::unique_ptr<raster::Bitmap> TgtImageHandler::DecodeFrame(int32_t APageNumber) {
  if (!FTIFFImage || APageNumber < 1 || APageNumber > FPageCount) return nullptr;
  if (FActiveFrame != APageNumber - 1) {
    FTIFFImage->SelectActiveFrame(raster::FrameDimension::Page, APageNumber - 1);
    FActiveFrame = APageNumber - 1;
  }
  return std::make_unique<raster::Bitmap>(raster::ComposedOnWhite(*FTIFFImage));
}

void TgtImageHandler::LoadFromFile(const std::u16string& FileName, const std::u16string&) {
  Reset();
  FStream = nullptr;
  FOwnedStream.reset();
  if (!rtl::FileExists(FileName)) throw rtl::Exception(std::u16string(u"File Not found"));
  FFileName = FileName;
  std::unique_ptr<rtl::Stream> file;
  try {
    file = std::make_unique<rtl::FileStream>(FileName, rtl::fmOpenRead | rtl::fmShareDenyNone);
  } catch (const rtl::FileOpenError&) {
    throw rtl::Exception(std::u16string(u"Unable to open file"));
  }
  LoadFromStream(*file, u"");
  FOwnedStream = std::move(file);
  FStream = FOwnedStream.get();
}

void TgtImageHandler::LoadFromStream(rtl::Stream& Stream, const std::u16string&) {
  Reset();
  if (TgtXDOCFramework::PredictFormat(&Stream).find(u".tiff") != std::u16string::npos) {
    // Frames are decoded from the stream's start, each when its page is.
    FTIFFImage = std::make_unique<raster::Bitmap>(Stream);
    FActiveFrame = 0;
    FPageCount = FTIFFImage->GetFrameCount(raster::FrameDimension::Page);
  } else {
    Stream.Seek(0, rtl::SeekOrigin::Beginning);
    graphics::WicImage decoded;
    decoded.LoadFromStream(Stream);
    const raster::Bitmap picture(decoded.Bitmap());
    auto page = std::make_unique<TgtImagePage>(this, picture.GetWidth(), picture.GetHeight());
    // Composed over white once: transparent parts show white, never black,
    // and the page replays as one opaque bitmap.
    page->SetPicture(std::make_unique<raster::Bitmap>(raster::ComposedOnWhite(picture)));
    StorePage(1, std::move(page));
  }
  FIsLoaded = true;
  FStream = &Stream;
}

void TgtMetaFileHandler::LoadFromStream(rtl::Stream& Stream, const std::u16string&) {
  Reset();
  Stream.Seek(0, rtl::SeekOrigin::Beginning);
  auto source = std::make_unique<graphics::Metafile>();
  source->LoadFromStream(Stream);
  // The replay reads the same bytes: an EMF as it is, a WMF turned into one.
  rtl::MemoryStream bytes;
  source->SaveToStream(bytes);
  std::unique_ptr<raster::Metafile> replay = raster::Replayable(raster::Metafile::FromStream(bytes), [](raster::Graphics& g) { SetUp(g, true); });
  StorePage(1, std::make_unique<TMetafilePage>(this, std::move(source), std::move(replay)));
  FIsLoaded = true;
  FStream = &Stream;
}

void RegisterImageDocuments(TgtXDOCFramework& registry) {
  const struct {
    const TgtDocumentClass* cls;
    const char16_t* extension;
    const char16_t* description;
  } rows[] = {
      {DocumentClassOf<TgtTIFFHandler>(), u".tiff", u"TIFF"},
      {DocumentClassOf<TgtTIFFHandler>(), u".tif", u"TIFF"},
      {DocumentClassOf<TgtMetaFileHandler>(), u".wmf", u"Windows Metafile"},
      {DocumentClassOf<TgtMetaFileHandler>(), u".emf", u"Enhanced Metafile"},
      {DocumentClassOf<TgtJPEGHandler>(), u".jpg", u"JPEG"},
      {DocumentClassOf<TgtJPEGHandler>(), u".jpe", u"JPEG"},
      {DocumentClassOf<TgtJPEGHandler>(), u".jpeg", u"JPEG"},
      {DocumentClassOf<TgtPNGHandler>(), u".png", u"Portable Network Graphics"},
      {DocumentClassOf<TgtBitmapHandler>(), u".bmp", u"Bitmap"},
      {DocumentClassOf<TgtImageHandler>(), u".ico", u"Icon"},
      {DocumentClassOf<TgtImageHandler>(), u".gif", u"GIF "},
      {DocumentClassOf<TgtImageHandler>(), u".cur", u"Cursor"},
  };
  for (const auto& r : rows) registry.RegisterDocument(r.cls, r.extension, r.description);
}

}  // namespace framework
