#include "docs/readers/word_document.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "docs/framework/registry.h"
#include "docs/framework/utils.h"
#include "docs/readers/layout/layout_engine.h"
#include "platform/gdi/canvas.h"
#include "platform/gdi/metafile_play.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

namespace readers {

using namespace framework;

namespace {

// A side in whole pixels, halves to the even one, within what a metafile
// header holds.
int32_t WholePixels(double pixels) {
  if (!std::isfinite(pixels) || pixels < 0) return 0;
  const double rounded = std::nearbyint(pixels);
  return rounded > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                        : static_cast<int32_t>(rounded);
}

}  // namespace

// --- handler ---

TgtWordDocumentHandler::TgtWordDocumentHandler(TgtBaseDocumentHandler* ADocument, TgtWordParserFactory AFactory)
    : FFactory(std::move(AFactory)), FMediator(std::make_unique<TgtDocumentMediator>(ADocument)) {}

TgtWordDocumentHandler::~TgtWordDocumentHandler() = default;

void TgtWordDocumentHandler::LoadDocument(const std::u16string& FileName) {
  FStream.reset();
  if (!rtl::FileExists(FileName)) throw ExFileNotFound();
  FFilename = FileName;
  try {
    FStream = std::make_unique<rtl::FileStream>(FileName, rtl::fmOpenRead | rtl::fmShareDenyNone);
  } catch (const rtl::FileOpenError&) {
    throw ExFileOpenError();
  }
  LoadDocument(*FStream);
}

void TgtWordDocumentHandler::LoadDocument(rtl::Stream& Stream) {
  if (!FFactory) throw ExgtException("No reader is set for this Word document class");
  Stream.Seek(0, rtl::SeekOrigin::Beginning);
  std::unique_ptr<TgtWordParser> parser = FFactory(Stream, *FMediator);
  if (!parser) throw ExgtException("The package holds no Word document");
  if (TgtMainDocumentParser* main = parser->GetDocumentParser()) main->Initialize();
  else throw ExgtException("The package holds no Word document");

  TgtWordLayoutEngine engine(parser.get());
  Fpages.clear();
  // The sections own the body the pages refer to: they are kept whatever
  // becomes of the layout.
  struct KeepSections {
    TgtWordDocumentHandler& handler;
    TgtWordLayoutEngine& engine;
    ~KeepSections() {
      for (auto& section : engine.ElementExtractor()->TakeSections()) handler.FSections.push_back(std::move(section));
    }
  } keep{*this, engine};
  while (std::unique_ptr<TgtWordPage> page = engine.GetNextPage()) Fpages.push_back(std::move(page));
  FIsLoaded = true;
}

std::vector<TgtDocItem*> TgtWordDocumentHandler::GetPageElements(int32_t AIndex) {
  if (AIndex < 1 || AIndex > GetPageCount())
    throw rtl::ListError(u"List index out of bounds (" + rtl::FromUtf8(std::to_string(AIndex)) + u")");
  return Fpages[AIndex - 1]->PageElements();
}

// --- page ---

TgtxWordDocumentPage::TgtxWordDocumentPage(TgtWordDocument* ADocument) : FDocument(ADocument) {}
TgtxWordDocumentPage::~TgtxWordDocumentPage() = default;

bool TgtxWordDocumentPage::Add(std::unique_ptr<TgtDocItem>) { return false; }

TgtPageSize TgtxWordDocumentPage::GetPageSize() {
  const TgtMeasurementUnit unit = FDocument ? FDocument->MeasurementUnit() : muPixels;
  if (unit == muPixels) return FPageSize;
  return {PointsToUnit(unit, FPageSize.Height * 72 / 96), PointsToUnit(unit, FPageSize.Width * 72 / 96)};
}

void TgtxWordDocumentPage::Draw(gdi::Canvas& ACanvas, int32_t AWidth, int32_t AHeight, int32_t, int32_t,
                                int32_t ARotation) {
  graphics::Metafile metafile;
  metafile.SetWidth(WholePixels(FPageSize.Width));
  metafile.SetHeight(WholePixels(FPageSize.Height));
  {
    gdi::MetafileCanvas recorder(metafile);
    std::unique_ptr<TgtBaseCanvas> canvas = CreateRegisteredCanvas(&recorder);
    if (canvas)
      for (TgtDocItem* item : FPageElements)
        if (item) item->Draw(*canvas);
    canvas.reset();
    recorder.Finish();
  }
  ACanvas.Brush().SetStyle(graphics::bsSolid);
  ACanvas.Brush().SetColor(graphics::clWhite);
  ACanvas.FillRect({0, 0, AWidth, AHeight});
  if (ARotation != 0) return;
  gdi::PlayEnhMetaFile(ACanvas.Handle(), metafile.EnhancedData(), {0, 0, AWidth, AHeight});
}

// --- document ---

TgtWordDocument::TgtWordDocument(TgtWordParserFactory AFactory, std::vector<std::u16string> AAcceptedFormats)
    : FAcceptedFormats(std::move(AAcceptedFormats)),
      FGDIPlusToken(raster::Startup()),
      FDOCHandler(std::make_unique<TgtWordDocumentHandler>(this, std::move(AFactory))) {}

TgtWordDocument::~TgtWordDocument() {
  FPages.clear();
  FDOCHandler.reset();
  FSections.clear();
  raster::Shutdown(FGDIPlusToken);
}

void TgtWordDocument::RefuseFormat(rtl::Stream&, const std::u16string&) {}

void TgtWordDocument::LoadFromFile(const std::u16string& FileName, const std::u16string&) {
  if (!rtl::FileExists(FileName)) return;
  std::u16string prediction;
  {
    std::unique_ptr<rtl::FileStream> probe;
    try {
      probe = std::make_unique<rtl::FileStream>(FileName, rtl::fmOpenRead | rtl::fmShareDenyNone);
    } catch (const rtl::FileOpenError&) {
      return;
    }
    prediction = TgtXDOCFramework::PredictFormat(probe.get());
    if (!FAcceptedFormats.empty() &&
        std::find(FAcceptedFormats.begin(), FAcceptedFormats.end(), prediction) == FAcceptedFormats.end()) {
      RefuseFormat(*probe, prediction);
      return;
    }
  }
  FIsLoaded = true;
  FFileName = FileName;
  FDOCHandler->LoadDocument(FileName);
  BuildPages();
}

void TgtWordDocument::LoadFromStream(rtl::Stream& Stream, const std::u16string&) {
  FIsLoaded = true;
  FStream = &Stream;
  FDOCHandler->LoadDocument(Stream);
  BuildPages();
}

void TgtWordDocument::BuildPages() {
  FPages.clear();
  for (auto& section : FDOCHandler->TakeSections()) FSections.push_back(std::move(section));
  int32_t number = 1;
  for (const auto& wordPage : FDOCHandler->Pages()) {
    auto page = std::make_unique<TgtxWordDocumentPage>(this);
    const TgtPageSize size = wordPage->GetPageSize();
    page->SetPageSize(size);
    page->PageElements() = wordPage->PageElements();
    page->DomElements() = wordPage->PageRawElements();
    page->SetPageNumber(number);
    FPages[number] = std::move(page);
    ++number;
  }
}

int32_t TgtWordDocument::GetPageCount() { return FIsLoaded ? FDOCHandler->GetPageCount() : 0; }

TgtPage* TgtWordDocument::GetPage(int32_t Index) {
  auto it = FPages.find(Index);
  return it == FPages.end() ? nullptr : it->second.get();
}

}  // namespace readers
