#include "docengine/render_interfaces.h"

#include <cmath>
#include <mutex>

#include "docengine/settings.h"
#include "platform/gdi/canvas.h"
#include "platform/gdi/gdi.h"
#include "platform/graphics/metafile.h"

namespace docengine {

namespace {

// Lengths here are rounded to the nearest pixel, ties to even.
int Round(double value) { return static_cast<int>(std::nearbyint(value)); }

std::mutex& SourceFactoryMutex() {
  static std::mutex mutex;
  return mutex;
}

TgtPagedMetafileSourceFactory& SourceFactory() {
  static TgtPagedMetafileSourceFactory factory;
  return factory;
}

}  // namespace

void SetPagedMetafileSourceFactory(TgtPagedMetafileSourceFactory factory) {
  std::lock_guard lock(SourceFactoryMutex());
  SourceFactory() = std::move(factory);
}

int TgtPagedMetafileSource::StreamPagedMetaFiles(int width, int height,
                                                 const std::function<void(const graphics::Metafile&)>& onPage) {
  std::unique_ptr<TgtMetafileList> pages = MakePagedMetaFiles(width, height);
  if (!pages) return 0;
  for (auto& page : *pages) {
    onPage(*page);
    page.reset();
  }
  return static_cast<int>(pages->size());
}

// --- the common part
// -----------------------------------------------------------------------

TgtExportInterface::~TgtExportInterface() { RestoreHandler(); }

TgtCustomDocumentEngine* TgtExportInterface::Engine() const { return FEngineLife.expired() ? nullptr : FEngine; }

void TgtExportInterface::SetEngine(TgtCustomDocumentEngine* engine) {
  if (engine == Engine()) return;
  RestoreHandler();
  FEngine = engine;
  FEngineLife = engine ? engine->LifeToken() : std::weak_ptr<void>();
}

void TgtExportInterface::SetDoEndDoc(bool value) {
  FDoEndDoc = value;
  TgtCustomDocumentEngine* engine = Engine();
  if (value || !engine || FHandlerInstalled) return;
  FAfterEndDoc = engine->OnAfterEndDoc;
  engine->OnAfterEndDoc = [this](rtl::Object* sender) { HandleAfterEndDoc(sender); };
  FHandlerInstalled = true;
}

void TgtExportInterface::HandleAfterEndDoc(rtl::Object* sender) {
  if (FAfterEndDoc) FAfterEndDoc(sender);
  FDocStarted = false;
  RestoreHandler();
}

void TgtExportInterface::RestoreHandler() {
  if (!FHandlerInstalled) return;
  FHandlerInstalled = false;
  TgtNotifyEvent saved = std::move(FAfterEndDoc);
  FAfterEndDoc = nullptr;
  if (TgtCustomDocumentEngine* engine = Engine()) engine->OnAfterEndDoc = std::move(saved);
}

TgtCustomDocumentEngine& TgtExportInterface::RequireEngine() const {
  TgtCustomDocumentEngine* engine = Engine();
  if (!engine) throw ENoEngine();
  return *engine;
}

void TgtExportInterface::BeginRendering() {
  TgtCustomDocumentEngine& engine = RequireEngine();
  // "Open" is this interface's own document: into a document the caller
  // began, the first page goes into the caller's current page.
  if (FDoBeginDoc && !FDocStarted) {
    FBeganDoc = true;
    engine.BeginDoc();
  } else if (FDocStarted) {
    engine.NewPage();
  }
  FDocStarted = true;
}

void TgtExportInterface::EndRendering() {
  TgtCustomDocumentEngine& engine = RequireEngine();
  if (FDoEndDoc) engine.EndDoc();
  FDocStarted = false;
}

void TgtExportInterface::Guarded(const std::function<void()>& render) {
  FBeganDoc = false;
  try {
    render();
  } catch (...) {
    TgtCustomDocumentEngine* engine = Engine();
    if (FBeganDoc && engine && engine->IsDocumentStarted()) {
      engine->AbandonDoc();
      FDocStarted = false;
    }
    FBeganDoc = false;
    throw;
  }
  FBeganDoc = false;
}

// --- HTML viewer
// ---------------------------------------------------------------------------

void TgtHtmlViewInterface::RenderDocument(TgtPagedMetafileSource& viewer) {
  TgtCustomDocumentEngine& engine = RequireEngine();
  Guarded([&] {
    TgtPageSettings& page = engine.Page();
    page.SetPaperSize(TgtPaperSize::Custom);
    engine.SetMeasurementUnit(muPixels);
    const int contentWidth = Round(page.Width() - (page.LeftMargin() + page.RightMargin()));
    const int formatWidth = viewer.FullDisplaySize(contentWidth).cx;
    viewer.FullDisplaySize(formatWidth);
    viewer.SetDefBackground(0xFFFFFF);
    const int height =
        Round(page.Height() - (page.TopMargin() + page.BottomMargin() + page.HeaderHeight() + page.FooterHeight()));
    // Each page goes to the engine as it is made: the document's pages are
    // never all in memory at once.
    int played = 0;
    viewer.StreamPagedMetaFiles(formatWidth, height, [&](const graphics::Metafile& metafile) {
      if (FAutoSizePage && formatWidth > Round(page.Width() - page.LeftMargin() - page.RightMargin()))
        page.SetWidth(metafile.Width() + page.LeftMargin() + page.RightMargin());
      if (played++ == 0)
        BeginRendering();
      else
        engine.NewPage();
      engine.PlayMetafile(metafile);
    });
    // No pages is no document either: ending one here would end the
    // caller's.
    if (played == 0) return;
    EndRendering();
  });
}

void TgtHtmlViewInterface::RenderDocument(const std::u16string& fileName) {
  TgtPagedMetafileSourceFactory factory;
  {
    std::lock_guard lock(SourceFactoryMutex());
    factory = SourceFactory();
  }
  std::unique_ptr<TgtPagedMetafileSource> viewer = factory ? factory() : nullptr;
  if (!viewer) throw EHtmlUnavailable();
  viewer->LoadFromFile(fileName);
  RenderDocument(*viewer);
}

// --- rich text
// -----------------------------------------------------------------------------

void TgtDuvoZareInterface::RenderDocument(TgtRichTextPrintObject& printObject, bool alreadyFormatted) {
  TgtCustomDocumentEngine& engine = RequireEngine();
  Guarded([&] {
    printObject.SetMetafileCompatibility(true);
    if (!alreadyFormatted) printObject.FormatPages({rfoImages, rfoComponents, rfoBullets});
    engine.SetMeasurementUnit(muPixels);
    TgtPageSettings& page = engine.Page();
    page.SetWidth(printObject.Preview100PercentWidth());
    page.SetHeight(printObject.Preview100PercentHeight());
    const int count = printObject.PagesCount();
    for (int i = 1; i <= count; ++i) {
      if (i == 1) {
        BeginRendering();
        // The setup dialog was cancelled or the output could not be made.
        if (engine.EngineStatus() != esStarted) return;
      } else {
        engine.NewPage();
      }
      if (!engine.Canvas()) return;
      printObject.DrawPreview(i, *engine.Canvas(), {0, 0, Round(page.Width()), Round(page.Height())});
    }
    EndRendering();
  });
}

void TgtDuvoZareInterface::RenderDocument(TgtRichTextReportHelper& helper) {
  TgtCustomDocumentEngine& engine = RequireEngine();
  Guarded([&] {
    helper.SetMetafileCompatibility(true);
    const TgtUnitType callersUnit = engine.MeasurementUnit();
    engine.SetMeasurementUnit(muPixels);
    TgtPageSettings& page = engine.Page();
    const int width = Round((page.Width() - page.LeftMargin()) - page.RightMargin());
    const int height =
        Round((((page.Height() - page.TopMargin()) - page.BottomMargin()) - page.HeaderHeight()) - page.FooterHeight());
    BeginRendering();
    // No document to draw into; the caller's unit stays pixels, as before.
    if (engine.EngineStatus() != esStarted || !engine.Canvas()) return;
    helper.Init(*engine.Canvas(), width);
    helper.FormatNextPage(height);
    // The count grows while formatting finds more content.
    for (int n = 0; n < helper.PagesCount(); ++n) {
      if (n > 0) engine.NewPage();
      if (!engine.Canvas()) return;
      helper.DrawPage(n + 1, *engine.Canvas(), true, height);
      helper.FormatNextPage(height);
    }
    EndRendering();
    engine.SetMeasurementUnit(callersUnit);
  });
}

}  // namespace docengine
