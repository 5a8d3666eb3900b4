#include "app/images_to_pdf.h"

#include <exception>
#include <memory>

#include "app/run_context.h"
#include "docengine/settings.h"
#include "pdfwriter/pdf_engine.h"
#include "pdfwriter/settings.h"
#include "platform/gdi/canvas.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/paths.h"

namespace app {

namespace {

bool IsMetafileName(const std::u16string& lowerExtension) {
  return lowerExtension == u".wmf" || lowerExtension == u".emf";
}

}  // namespace

ImagesToPdfBranch::ImagesToPdfBranch(pdfwriter::TgtPDFEngine& engine, const ImagesToPdfOptions& options)
    : engine_(engine), options_(options) {}

ImagesToPdfBranch::~ImagesToPdfBranch() = default;

void ImagesToPdfBranch::Run(const std::vector<std::u16string>& files, RunContext& run) {
  // A document an earlier failure could not close would swallow this run's
  // BeginDoc.
  Abandon();
  SetUpEngine();
  if (options_.separateFiles) {
    FilePerImage(files, run);
  } else {
    OneFile(files, run);
  }
}

void ImagesToPdfBranch::SetUpEngine() {
  engine_.SetMeasurementUnit(docengine::muPixels);
  docengine::TgtPreferences& preferences = engine_.Preferences();
  preferences.SetProcessAfterEachPage(true);
  preferences.SetShowSetupDialog(false);
  preferences.SetOpenAfterCreate(false);

  pdfwriter::TgtViewerPreferences& viewer = engine_.ViewerPreferences();
  if (options_.slideshow) {
    viewer.SetPageMode(pdfwriter::pmFullScreen);
    viewer.PresentationMode().SetDuration(options_.duration);
  } else {
    viewer.SetPageMode(pdfwriter::pmUseNone);
  }
  // The entries are listed in the order of the layout values, so "1 column"
  // is a single page at a time and "1 page" the continuous column.
  const int layout = options_.pageLayout >= 0 && options_.pageLayout <= pdfwriter::plTwoColumnLeft
                         ? options_.pageLayout
                         : pdfwriter::plSinglePage;
  viewer.SetPageLayout(static_cast<pdfwriter::TgtPageLayout>(layout));

  // The colour-depth entries are listed in the order of the pixel formats.
  const int depth =
      options_.colorDepth >= graphics::pfDevice && options_.colorDepth <= graphics::pf32bit ? options_.colorDepth
                                                                                             : graphics::pf24bit;
  engine_.ImageSettings().SetImagePixelFormat(static_cast<graphics::PixelFormat>(depth));
  engine_.ImageSettings().SetJPEGQuality(options_.quality);
}

void ImagesToPdfBranch::OneFile(const std::vector<std::u16string>& files, RunContext& run) {
  const std::u16string name = run.ConfirmOutputName(run.Prefix() + u"converted.pdf", false);
  engine_.SetFileName(rtl::IncludeTrailingPathDelimiter(run.OutputFolder()) + name);
  bool begun = false;
  try {
    for (const std::u16string& file : files) {
      graphics::Picture picture;
      if (!Load(file, picture, run)) continue;
      StartPage(picture, !begun);
      begun = true;
      Draw(file, picture, true);
    }
    if (begun) engine_.EndDoc();
  } catch (...) {
    Abandon();
    throw;
  }
}

void ImagesToPdfBranch::FilePerImage(const std::vector<std::u16string>& files, RunContext& run) {
  const std::u16string folder = rtl::IncludeTrailingPathDelimiter(run.OutputFolder());
  for (const std::u16string& file : files) {
    graphics::Picture picture;
    if (!Load(file, picture, run)) continue;
    // The question about an existing output names the file as it will be
    // written, so that it is asked about the real file; the engine drops the
    // ".pdf" and adds its own.
    const std::u16string base = rtl::ChangeFileExt(rtl::ExtractFileName(file), u"");
    engine_.SetFileName(folder + run.ConfirmOutputName(base + u".pdf", false));
    try {
      StartPage(picture, true);
      Draw(file, picture, false);
      engine_.EndDoc();
    } catch (...) {
      Abandon();
      throw;
    }
  }
}

bool ImagesToPdfBranch::Load(const std::u16string& file, graphics::Picture& picture, RunContext& run) {
  try {
    picture.LoadFromFile(file);
    // Decoded now, so that a damaged picture is reported here and not when
    // the engine writes its page; the pixels are not kept, since the engine
    // holds its copy of every picture until the document ends.
    if (const auto* jpeg = dynamic_cast<const graphics::JpegImage*>(picture.GetGraphic())) {
      // An eighth of the size reads all of the coded data in a fraction of
      // the time.
      graphics::JpegImage probe(*jpeg);
      probe.SetScale(graphics::jsEighth);
      probe.Bitmap();
    }
    // A page needs a size; a metafile without one (a WMF without its
    // placeable header) cannot give it.
    if (picture.Width() <= 0 || picture.Height() <= 0) throw rtl::Exception(u"The picture has no size.");
    return true;
  } catch (const rtl::Abort&) {
    throw;
  } catch (const std::exception& e) {
    run.LogTimeStamp();
    run.Fail(run.Translate(u"Error: cannot load.") + u" " + rtl::ExtractFileName(file) + u": " + ExceptionMessage(e) +
             u"\r\n");
    return false;
  }
}

void ImagesToPdfBranch::StartPage(const graphics::Picture& picture, bool first) {
  docengine::TgtPageSettings& page = engine_.Page();
  page.SetPaperSize(docengine::TgtPaperSize::Custom);
  page.SetWidth(picture.Width());
  page.SetHeight(picture.Height());
  if (first) {
    engine_.BeginDoc();
  } else {
    engine_.NewPage();
  }
}

void ImagesToPdfBranch::Draw(const std::u16string& file, const graphics::Picture& picture, bool flattenPng) {
  const std::u16string ext = rtl::Lower(rtl::ExtractFileExt(file));
  const graphics::Graphic& graphic = *picture.GetGraphic();
  if (IsMetafileName(ext)) {
    if (const auto* metafile = dynamic_cast<const graphics::Metafile*>(&graphic)) {
      engine_.PlayMetafile(*metafile);
      return;
    }
  }
  if (flattenPng && ext == u".png") {
    // An opaque picture: what the PNG leaves transparent is white.
    graphics::Bitmap opaque(graphic.Width(), graphic.Height(), graphics::pf24bit);
    gdi::BitmapCanvas(opaque)->Draw(0, 0, graphic);
    engine_.DrawImage(0, 0, opaque);
    return;
  }
  engine_.DrawImage(0, 0, graphic);
}

void ImagesToPdfBranch::Abandon() {
  if (!engine_.IsDocumentStarted()) return;
  // Ending the document with the abort flag deletes its file; nothing needs
  // drawing for that, and drawing again could fail as before.
  const docengine::TgtItemsToRender items = engine_.ItemsToRender();
  engine_.SetItemsToRender({});
  engine_.SetAbortCreation(true);
  try {
    engine_.NewPage();
  } catch (const std::exception&) {
    // The failure that brought us here is the one reported.
  }
  engine_.SetAbortCreation(false);
  engine_.SetItemsToRender(items);
}

}  // namespace app
