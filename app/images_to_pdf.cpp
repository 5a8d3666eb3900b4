#include "app/images_to_pdf.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>

#include "app/run_context.h"
#include "docengine/plain_sheet.h"
#include "docengine/settings.h"
#include "docengine/utils.h"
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
#include "platform/rtl/unicode.h"

namespace app {

namespace {

bool IsMetafileName(const std::u16string& lowerExtension) {
  return lowerExtension == u".wmf" || lowerExtension == u".emf";
}

// The largest page side common viewers open: 14,400 points.
constexpr double kMaxPageSidePoints = 14400;

// The factor (at most 1) that brings a picture's page within the largest
// page side, keeping its aspect.
double PageScale(const graphics::Picture& picture) {
  const double limit = kMaxPageSidePoints * docengine::ScreenDpi() / 72;
  const double side = std::max(picture.Width(), picture.Height());
  return side > limit ? limit / side : 1.0;
}

std::filesystem::path PathOf(const std::u16string& name) { return std::filesystem::path(rtl::ToUtf8(name)); }

// Replays a metafile the way the PDF engine does when the page is made and
// keeps nothing: whatever the replay cannot do (an embedded bitmap that does
// not decode, one too large, memory running out) fails here, while the
// picture is loaded, and not half way through writing the document.
class ReplayProbe : public docengine::TgtCustomPlainSheetEngine {
 public:
  explicit ReplayProbe(const docengine::TgtCustomDocumentEngine& engine) {
    SetCapabilities(engine.Capabilities());
    SetItemsToRender(engine.ItemsToRender());
    SetInputXRes(engine.InputXRes());
    SetInputYRes(engine.InputYRes());
    SetMeasurementUnit(docengine::muPixels);
    Preferences().SetShowSetupDialog(false);
    Preferences().SetOpenAfterCreate(false);
    Preferences().SetProcessAfterEachPage(true);
    // Nothing is rendered: no page has the number 0.
    SetPagesToRender(u"0");
  }

  void Check(const graphics::Metafile& metafile, int width, int height) {
    docengine::TgtPageSettings& page = Page();
    page.SetPaperSize(docengine::TgtPaperSize::Custom);
    page.SetWidth(width);
    page.SetHeight(height);
    BeginDoc();
    try {
      PlayMetafile(metafile);
    } catch (...) {
      Discard();
      throw;
    }
    Discard();
  }

 private:
  void Discard() {
    SetAbortCreation(true);
    NewPage();
    SetAbortCreation(false);
  }
};

// The file a document is written to until it is complete: a hidden name
// beside the output, renamed to the output at the end, so that a run that
// fails (or is killed) never leaves a half-written PDF under the output's
// name, and an older file of that name stays whole until it is replaced.
class PendingOutput {
 public:
  PendingOutput(pdfwriter::TgtPDFEngine& engine, const std::u16string& folder, const std::u16string& name) {
    // The name the engine would write, which has its extension.
    engine.SetFileName(folder + name);
    final_ = engine.FileName() + u"." + engine.FileExtension();
    engine.SetFileName(folder + u"." + rtl::ExtractFileName(engine.FileName()) + u".partial");
    written_ = engine.FileName() + u"." + engine.FileExtension();
  }
  ~PendingOutput() {
    std::error_code ec;
    std::filesystem::remove(PathOf(written_), ec);
  }
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;

  // Gives the finished document its name.
  void Commit() {
    std::error_code ec;
    std::filesystem::rename(PathOf(written_), PathOf(final_), ec);
    if (ec) throw docengine::EFileCreateError();
  }

 private:
  std::u16string final_;
  std::u16string written_;
};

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
  PendingOutput output(engine_, rtl::IncludeTrailingPathDelimiter(run.OutputFolder()), name);
  bool begun = false;
  // The picture whose page is written next: with a page written when the
  // next one begins, a failure while writing belongs to the one before.
  std::u16string unwritten;
  try {
    for (const std::u16string& file : files) {
      graphics::Picture picture;
      if (!Load(file, picture, run)) continue;
      StartPage(picture, !begun);
      begun = true;
      unwritten = file;
      Draw(file, picture, true);
    }
    if (begun) {
      engine_.EndDoc();
      output.Commit();
    }
  } catch (const rtl::Abort&) {
    Abandon();
    throw;
  } catch (const std::exception& e) {
    Abandon();
    ThrowNamingFile(unwritten, e);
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
    PendingOutput output(engine_, folder, run.ConfirmOutputName(base + u".pdf", false));
    try {
      StartPage(picture, true);
      Draw(file, picture, false);
      engine_.EndDoc();
      output.Commit();
    } catch (const rtl::Abort&) {
      Abandon();
      throw;
    } catch (const std::exception& e) {
      Abandon();
      ThrowNamingFile(file, e);
    }
  }
}

void ImagesToPdfBranch::ThrowNamingFile(const std::u16string& file, const std::exception& e) {
  // The engine's own errors keep their fixed texts; what else fails while a
  // page is written is told with the picture it came from.
  if (file.empty() || dynamic_cast<const docengine::EFileCreateError*>(&e)) throw;
  throw rtl::Exception(rtl::ExtractFileName(file) + u": " + ExceptionMessage(e));
}

bool ImagesToPdfBranch::Load(const std::u16string& file, graphics::Picture& picture, RunContext& run) {
  try {
    picture.LoadFromFile(file);
    // A camera's photo is shown as the camera held it, as the preview shows
    // it.
    if (const auto* jpeg = dynamic_cast<const graphics::JpegImage*>(picture.GetGraphic())) {
      if (const int orientation = jpeg->ExifOrientation(); orientation != 1) {
        picture.SetGraphic(std::make_unique<graphics::Bitmap>(graphics::Oriented(jpeg->Bitmap(), orientation)));
      }
    }
    // A page needs a size; a metafile without one (a WMF without its
    // placeable header) cannot give it.
    if (picture.Width() <= 0 || picture.Height() <= 0) throw rtl::Exception(u"The picture has no size.");
    Check(picture);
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

void ImagesToPdfBranch::Check(const graphics::Picture& picture) {
  // Everything the page needs is decoded now, so that a damaged picture is
  // reported here and not when the engine writes its page; the pixels are
  // not kept, since the engine holds its copy of every picture until the
  // document ends.
  const graphics::Graphic* graphic = picture.GetGraphic();
  if (const auto* jpeg = dynamic_cast<const graphics::JpegImage*>(graphic)) {
    // An eighth of the size reads all of the coded data in a fraction of
    // the time.
    graphics::JpegImage probe(*jpeg);
    probe.SetScale(graphics::jsEighth);
    probe.Bitmap();
  } else if (const auto* metafile = dynamic_cast<const graphics::Metafile*>(graphic)) {
    ReplayProbe(engine_).Check(*metafile, picture.Width(), picture.Height());
  }
}

void ImagesToPdfBranch::StartPage(const graphics::Picture& picture, bool first) {
  docengine::TgtPageSettings& page = engine_.Page();
  page.SetPaperSize(docengine::TgtPaperSize::Custom);
  const double scale = PageScale(picture);
  page.SetWidth(picture.Width() * scale);
  page.SetHeight(picture.Height() * scale);
  if (first) {
    engine_.BeginDoc();
  } else {
    engine_.NewPage();
  }
}

void ImagesToPdfBranch::Draw(const std::u16string& file, const graphics::Picture& picture, bool flattenPng) {
  const std::u16string ext = rtl::Lower(rtl::ExtractFileExt(file));
  const graphics::Graphic& graphic = *picture.GetGraphic();
  const double scale = PageScale(picture);
  // A page made smaller than its picture is filled by it.
  const docengine::TgtRect page{0, 0, graphic.Width() * scale, graphic.Height() * scale};
  if (IsMetafileName(ext)) {
    if (const auto* metafile = dynamic_cast<const graphics::Metafile*>(&graphic)) {
      if (scale < 1) {
        engine_.PlayMetafile(page, *metafile);
      } else {
        engine_.PlayMetafile(*metafile);
      }
      return;
    }
  }
  const auto drawImage = [&](const graphics::Graphic& image) {
    if (scale < 1) {
      engine_.DrawImage(page, image);
    } else {
      engine_.DrawImage(0, 0, image);
    }
  };
  if (flattenPng && ext == u".png") {
    // An opaque picture: what the PNG leaves transparent is white.
    graphics::Bitmap opaque(graphic.Width(), graphic.Height(), graphics::pf24bit);
    gdi::BitmapCanvas(opaque)->Draw(0, 0, graphic);
    drawImage(opaque);
    return;
  }
  drawImage(graphic);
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
