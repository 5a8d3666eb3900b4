#include "docs/readers/pdf_document.h"

#include <cmath>
#include <filesystem>
#include <limits>

#include "docengine/settings.h"
#include "docs/framework/errors.h"
#include "docs/framework/utils.h"
#include "pdfwriter/variant/pdf_engine.h"
#include "platform/gdi/canvas.h"
#include "platform/gdi/metafile_play.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/unicode.h"

namespace readers {

namespace {

// A recorded side: the nearest whole pixel, halves to the even one (the
// default rounding mode), kept within what a metafile header holds.
int32_t RecordedSide(double pixels) {
  if (!std::isfinite(pixels) || pixels < 0) return 0;
  const double rounded = std::nearbyint(pixels);
  return rounded > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                        : static_cast<int32_t>(rounded);
}

// The page drawn onto a new metafile canvas over the reference screen.
std::unique_ptr<graphics::Metafile> Record(framework::TgtBasePage& page, int32_t width, int32_t height) {
  auto metafile = std::make_unique<graphics::Metafile>();
  metafile->SetWidth(width);
  metafile->SetHeight(height);
  // Freeing the canvas completes the metafile, on a throw too.
  gdi::MetafileCanvas canvas(*metafile);
  page.Draw(canvas, width, height, 96, 96, 0);
  canvas.Finish();
  return metafile;
}

}  // namespace

TgtxPDFPage::TgtxPDFPage(TgtxPDFDocument* ADocument, std::unique_ptr<graphics::Metafile> AMetafile,
                         framework::TgtPageSize APointSize)
    : FPageSize(APointSize), FDocument(ADocument), FPageMetafile(std::move(AMetafile)) {}

TgtxPDFPage::~TgtxPDFPage() = default;

bool TgtxPDFPage::Add(std::unique_ptr<framework::TgtDocItem>) { return false; }

framework::TgtPageSize TgtxPDFPage::GetPageSize() {
  const framework::TgtMeasurementUnit unit = FDocument ? FDocument->MeasurementUnit() : framework::muPixels;
  return {framework::PointsToUnit(unit, FPageSize.Height), framework::PointsToUnit(unit, FPageSize.Width)};
}

void TgtxPDFPage::Draw(gdi::Canvas& ACanvas, int32_t AWidth, int32_t AHeight, int32_t, int32_t, int32_t) {
  gdi::PlayEnhMetaFile(ACanvas.Handle(), FPageMetafile->Data(), {0, 0, AWidth, AHeight});
}

TgtxPDFDocument::TgtxPDFDocument() : GDIPlusToken(raster::Startup()) {}

TgtxPDFDocument::~TgtxPDFDocument() {
  FPageCollection.clear();
  raster::Shutdown(GDIPlusToken);
}

framework::TgtPage* TgtxPDFDocument::GetPage(int32_t Index) {
  const auto it = FPageCollection.find(Index);
  return it == FPageCollection.end() ? nullptr : it->second.get();
}

void TgtxPDFDocument::Assign(framework::TgtBaseDocument& SourceDocument, const std::u16string& PageRange) {
  const framework::TgtPageRange pages = framework::ParsePageRange(PageRange, SourceDocument.GetPageCount());
  for (const int32_t n : pages) {
    DoBeginAssignPage(n);
    auto* page = dynamic_cast<framework::TgtBasePage*>(SourceDocument.GetPage(n));
    // The range was checked against the page count: a document that then
    // has no drawable page under the number is broken.
    if (!page) throw framework::ExgtException("Page " + std::to_string(n) + " of the source cannot be drawn");
    const framework::TgtPageSize size = page->GetPageSize();
    std::unique_ptr<graphics::Metafile> metafile = Record(*page, RecordedSide(size.Width), RecordedSide(size.Height));
    const int32_t number = GetPageCount() + 1;
    auto added = std::make_unique<TgtxPDFPage>(this, std::move(metafile),
                                               framework::TgtPageSize{size.Height * 0.75, size.Width * 0.75});
    added->SetPageNumber(number);
    FPageCollection[number] = std::move(added);
    DoEndAssignPage(n, number);
  }
}

bool TgtxPDFDocument::Save() {
  const int32_t count = GetPageCount();
  // The writer would end a document it never began and report nothing.
  if (count == 0) throw framework::ExgtException("The document has no pages");

  variant::TgtPDFEngine engine;
  engine.SetMeasurementUnit(docengine::muPixels);
  engine.SetInputXRes(96);
  engine.SetInputYRes(96);
  engine.Preferences().SetShowSetupDialog(false);
  engine.Preferences().SetOpenAfterCreate(false);
  engine.Preferences().SetEmbedTrueTypeFonts(pdfwriter::etfSubset);
  engine.Preferences().SetUseImagesAsResources(false);

  RequestOutput(framework::oiDocument, 1, count);
  std::u16string file;
  if (StreamOutput()) {
    if (!OutStream()) throw framework::ExgtException("No output for the document");
    engine.Preferences().SetOutputToUserStream(true);
    engine.SetUserStream(OutStream());
  } else {
    // Without a name the writer would make a hidden ".pdf" in the working folder.
    if (OutFilePath().empty()) throw framework::ExgtException("No output for the document");
    engine.SetFileName(OutFilePath());
    file = engine.FileName() + u"." + engine.FileExtension();
  }

  try {
    for (int32_t i = 1; i <= count; ++i) {
      engine.Page().SetPaperSize(docengine::TgtPaperSize::Custom);
      const framework::TgtPageSize size = GetPage(i)->GetPageSize();
      engine.Page().SetHeight(size.Height);
      engine.Page().SetWidth(size.Width);
      if (i == 1) engine.BeginDoc();
      else engine.NewPage();
      engine.PlayMetafile(static_cast<TgtxPDFPage*>(GetPage(i))->Metafile());
    }
    engine.EndDoc();
  } catch (...) {
    // The writer writes as it goes: a file it began holds half a PDF.
    const rtl::StringList* written = engine.EngineFileNames();
    const bool begun = !file.empty() && written && written->IndexOf(file) >= 0;
    engine.AbandonDoc();
    if (begun) {
      std::error_code ec;
      std::filesystem::remove(std::filesystem::path(rtl::ToUtf8(file)), ec);
    }
    throw;
  }
  return true;
}

void TgtxPDFDocument::LoadFromFile(const std::u16string&, const std::u16string&) {
  throw framework::ExgtException("Opening PDF files is not supported by this document class");
}

void TgtxPDFDocument::LoadFromStream(rtl::Stream&, const std::u16string&) {
  throw framework::ExgtException("Opening PDF files is not supported by this document class");
}

}  // namespace readers
