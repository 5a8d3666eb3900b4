#include "app/images_to_pdf.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "app/pending_output.h"
#include "app/run_context.h"
#include "docengine/bitmap_ops.h"
#include "docengine/settings.h"
#include "docengine/utils.h"
#include "pdfwriter/common/image_xobject.h"
#include "pdfwriter/pdf_engine.h"
#include "pdfwriter/settings.h"
#include "platform/gdi/canvas.h"
#include "platform/gdi/emf_records.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/picture.h"
#include "platform/graphics/quantize.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/streams.h"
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
double PageScale(int width, int height) {
  const double limit = kMaxPageSidePoints * docengine::ScreenDpi() / 72;
  const double side = std::max(width, height);
  return side > limit ? limit / side : 1.0;
}

}  // namespace

// How the workers make a page's picture: read once from the engine's
// settings when a run starts, so that they never touch the engine.
struct PictureRecipe {
  graphics::PixelFormat pixelFormat = graphics::pf24bit;
  int quality = 100;
  // The engine writes pictures as JPEG of the pixels as the settings give
  // them: the workers can compress them in its place.
  bool compress = true;
};

// One source made ready for its page.
struct PreparedPicture {
  std::u16string file;
  // What went wrong preparing it: the file's red line.
  std::exception_ptr error;
  // A metafile: loaded by the branch itself, and played by the engine once,
  // when its page is drawn.
  bool metafile = false;
  std::unique_ptr<graphics::Picture> picture;
  // JPEG data for the page (the file's own, or the pixels compressed as
  // the engine compresses them), stored width x height; turned clockwise by
  // a multiple of 90 degrees when placed.
  std::string jpeg;
  int width = 0;
  int height = 0;
  int turn = 0;
  // Pixels for the engine to draw, when it does not write JPEG (or, at 8
  // bits, writes palette indexes).
  std::unique_ptr<graphics::Bitmap> pixels;

  // A metafile's frame in pixels, unrounded (0 when it has no usable
  // frame): its page keeps the picture's true size, which rounding to whole
  // pixels would stretch by up to a pixel.
  double frameWidth = 0;
  double frameHeight = 0;

  // The size of the page the picture fills, before any scaling.
  int PageWidth() const { return turn % 180 ? height : width; }
  int PageHeight() const { return turn % 180 ? width : height; }
};

namespace {

// The quarter turns that show a photo as its camera's EXIF orientation
// says; -1 for the mirrored ones, which a placement cannot show.
int TurnOf(int exifOrientation) {
  switch (exifOrientation) {
    case 1: return 0;
    case 3: return 180;
    case 6: return 90;
    case 8: return 270;
    default: return -1;
  }
}

// A JPEG file goes into the document as it is when compressing it again
// could give nothing the settings ask for: colours kept as they are and the
// highest quality. The data must be of a kind a PDF reader decodes.
bool PassesThrough(const graphics::JpegImage& jpeg, const PictureRecipe& recipe) {
  if (!recipe.compress || recipe.quality < 100) return false;
  if (recipe.pixelFormat != graphics::pf24bit && recipe.pixelFormat != graphics::pfDevice) return false;
  if (TurnOf(jpeg.ExifOrientation()) < 0) return false;
  pdfwriter::JpegHeaderInfo info;
  return pdfwriter::ReadJpegHeader(jpeg.Data(), info) && pdfwriter::JpegPassesThrough(info);
}

// Reads, checks and prepares one raster picture. Touches nothing but its
// arguments, so it runs on any thread.
void PrepareRaster(PreparedPicture& out, const PictureRecipe& recipe) {
  graphics::Picture picture;
  picture.LoadFromFile(out.file);
  if (picture.Width() <= 0 || picture.Height() <= 0) throw rtl::Exception(u"The picture has no size.");
  const graphics::Graphic* graphic = picture.GetGraphic();
  std::unique_ptr<graphics::Bitmap> upright;
  if (const auto* jpeg = dynamic_cast<const graphics::JpegImage*>(graphic)) {
    if (PassesThrough(*jpeg, recipe)) {
      // All of the coded data is read, so that damage shows now, as the
      // file's error, and not while the document is written.
      graphics::CheckJpegData(jpeg->Data());
      out.jpeg = jpeg->Data();
      out.width = jpeg->Width();
      out.height = jpeg->Height();
      out.turn = TurnOf(jpeg->ExifOrientation());
      return;
    }
    // A camera's photo is shown as the camera held it, as the preview
    // shows it.
    if (const int orientation = jpeg->ExifOrientation(); orientation != 1) {
      upright = std::make_unique<graphics::Bitmap>(graphics::Oriented(jpeg->Bitmap(), orientation));
      graphic = upright.get();
    } else {
      graphic = &jpeg->Bitmap();
    }
  }
  // An opaque picture: what the picture leaves transparent is white, with
  // soft edges blended.
  std::unique_ptr<graphics::Bitmap> flat = docengine::FlattenOntoWhite(*graphic);
  upright.reset();
  picture.SetGraphic(std::unique_ptr<graphics::Graphic>());
  out.width = flat->Width();
  out.height = flat->Height();
  if (!recipe.compress) {
    out.pixels = std::move(flat);
    return;
  }
  // At 8 bits the engine writes the palette indexes of a bitmap that has
  // its palette: made here, off the writer's thread.
  if (recipe.pixelFormat == graphics::pf8bit) {
    out.pixels = std::make_unique<graphics::Bitmap>(graphics::QuantizedColours(*flat));
    return;
  }
  // The pixels as the engine draws them at the chosen colour depth, then
  // compressed as it compresses them.
  if (recipe.pixelFormat != graphics::pf24bit) {
    auto converted = std::make_unique<graphics::Bitmap>(flat->Width(), flat->Height(), recipe.pixelFormat);
    docengine::CopyColours(*flat, *converted);
    flat = std::move(converted);
  }
  out.jpeg = docengine::EncodeJpegImageData(*flat, recipe.quality);
}

void Prepare(PreparedPicture& out, const PictureRecipe& recipe) {
  try {
    PrepareRaster(out, recipe);
  } catch (...) {
    out.jpeg.clear();
    out.pixels.reset();
    out.error = std::current_exception();
  }
}

// Prepares pictures on a few threads, each a bounded number ahead of the
// one the branch takes next, so that memory holds a handful of pictures
// whatever their count. With one thread the branch prepares each picture
// itself when it takes it.
class Preparer {
 public:
  Preparer(std::vector<PreparedPicture>& pictures, const PictureRecipe& recipe, int threads)
      : pictures_(pictures), recipe_(recipe), done_(pictures.size(), false) {
    if (threads <= 1) return;
    // Enough waiting work for every thread, and no more pictures held.
    ahead_ = static_cast<size_t>(threads) + 2;
    for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
  }
  ~Preparer() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
  }
  Preparer(const Preparer&) = delete;
  Preparer& operator=(const Preparer&) = delete;

  // The picture at index, prepared; indexes are taken in order.
  PreparedPicture& Take(size_t index) {
    PreparedPicture& p = pictures_[index];
    if (workers_.empty()) {
      if (!p.metafile) Prepare(p, recipe_);
      return p;
    }
    std::unique_lock lock(mutex_);
    taken_ = index;
    wake_.notify_all();
    ready_.wait(lock, [&] { return done_[index]; });
    return p;
  }

 private:
  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || (next_ < pictures_.size() && next_ < taken_ + ahead_); });
      if (stop_) return;
      const size_t index = next_++;
      if (!pictures_[index].metafile) {
        lock.unlock();
        Prepare(pictures_[index], recipe_);
        lock.lock();
      }
      done_[index] = true;
      ready_.notify_all();
    }
  }

  std::vector<PreparedPicture>& pictures_;
  const PictureRecipe recipe_;
  std::vector<bool> done_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_, ready_;
  size_t next_ = 0;
  size_t taken_ = 0;
  size_t ahead_ = 0;
  bool stop_ = false;
};

// The pictures of a run, each noted as a metafile or not by its name.
std::vector<PreparedPicture> Sources(const std::vector<std::u16string>& files) {
  std::vector<PreparedPicture> pictures(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    pictures[i].file = files[i];
    pictures[i].metafile = IsMetafileName(rtl::Lower(rtl::ExtractFileExt(files[i])));
  }
  return pictures;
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

PictureRecipe ImagesToPdfBranch::Recipe() const {
  const docengine::TgtImageSettings& s = engine_.ImageSettings();
  PictureRecipe recipe;
  recipe.pixelFormat = s.ImagePixelFormat();
  recipe.quality = s.JPEGQuality();
  // Settings under which the engine does more than compress the pixels
  // leave the drawing to it.
  recipe.compress = s.OutputImageFormat() == docengine::ifJPEG && !s.Transparent() && s.Inclination() == 0 &&
                    s.Opacity() >= 100 && !s.IsFrame();
  return recipe;
}

int ImagesToPdfBranch::ThreadCount() const {
  if (options_.threads > 0) return options_.threads;
  // A few are enough to keep the writer busy; more only add memory.
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

void ImagesToPdfBranch::OneFile(const std::vector<std::u16string>& files, RunContext& run) {
  const std::u16string name = run.ConfirmOutputName(run.Prefix() + u"converted.pdf", false);
  PendingOutput output(engine_, rtl::IncludeTrailingPathDelimiter(run.OutputFolder()), name);
  std::vector<PreparedPicture> pictures = Sources(files);
  Preparer preparer(pictures, Recipe(), ThreadCount());
  bool begun = false;
  int pages = 0;
  // The picture whose page is written next: with a page written when the
  // next one begins, a failure while writing belongs to the one before.
  std::u16string unwritten;
  try {
    for (size_t i = 0; i < pictures.size(); ++i) {
      PreparedPicture& picture = preparer.Take(i);
      if (Load(picture, run)) {
        StartPage(picture, !begun);
        begun = true;
        unwritten = picture.file;
        if (Draw(picture, run)) {
          ++pages;
        } else {
          // Its page was taken back: nothing of it is left to write.
          unwritten.clear();
        }
      }
      // Its pixels or data are the engine's now.
      picture = PreparedPicture{};
    }
    if (pages > 0) {
      engine_.EndDoc();
      output.Commit();
    } else if (begun) {
      engine_.AbandonDoc();
    }
    lent_.clear();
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
  std::vector<PreparedPicture> pictures = Sources(files);
  Preparer preparer(pictures, Recipe(), ThreadCount());
  for (size_t i = 0; i < pictures.size(); ++i) {
    PreparedPicture& picture = preparer.Take(i);
    if (!Load(picture, run)) {
      picture = PreparedPicture{};
      continue;
    }
    const std::u16string file = picture.file;
    // The question about an existing output names the file as it will be
    // written, so that it is asked about the real file; the engine drops the
    // ".pdf" and adds its own.
    const std::u16string base = rtl::ChangeFileExt(rtl::ExtractFileName(file), u"");
    PendingOutput output(engine_, folder, run.ConfirmOutputName(base + u".pdf", false));
    try {
      StartPage(picture, true);
      const bool drawn = Draw(picture, run);
      picture = PreparedPicture{};
      if (drawn) {
        engine_.EndDoc();
      } else {
        engine_.AbandonDoc();
      }
      lent_.clear();
      if (drawn) output.Commit();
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

bool ImagesToPdfBranch::Load(PreparedPicture& prepared, RunContext& run) {
  try {
    if (prepared.error) std::rethrow_exception(prepared.error);
    if (prepared.metafile) {
      prepared.picture = std::make_unique<graphics::Picture>();
      graphics::Picture& picture = *prepared.picture;
      picture.LoadFromFile(prepared.file);
      // A page needs a size; a metafile without one (a WMF without its
      // placeable header) cannot give it.
      if (picture.Width() <= 0 || picture.Height() <= 0) throw rtl::Exception(u"The picture has no size.");
      prepared.width = picture.Width();
      prepared.height = picture.Height();
      FrameOf(picture, prepared);
    }
    return true;
  } catch (const rtl::Abort&) {
    throw;
  } catch (const std::exception& e) {
    run.LogTimeStamp();
    run.Fail(run.Translate(u"Error: cannot load.") + u" " + rtl::ExtractFileName(prepared.file) + u": " +
             ExceptionMessage(e) + u"\r\n");
    return false;
  }
}

void ImagesToPdfBranch::FrameOf(const graphics::Picture& picture, PreparedPicture& prepared) {
  prepared.frameWidth = prepared.frameHeight = 0;
  const auto* metafile = dynamic_cast<const graphics::Metafile*>(picture.GetGraphic());
  // A WMF without placeable header has no frame of its own, and a picture
  // drawn only in EMF+ records is placed by its own player.
  if (!metafile || !metafile->HoldsEmf() || gdi::IsEmfPlusOnly(metafile->Data())) return;
  const double pixelsPerUnit = docengine::ScreenDpi() / 2540.0;
  const double w = metafile->MMWidth() * pixelsPerUnit, h = metafile->MMHeight() * pixelsPerUnit;
  // The rounded size is what the rest of the road was given; a frame that
  // does not round to it is not used.
  if (!(std::fabs(w - prepared.width) <= 1 && std::fabs(h - prepared.height) <= 1) || w < 1 || h < 1) return;
  prepared.frameWidth = w;
  prepared.frameHeight = h;
}

graphics::Metafile ImagesToPdfBranch::AtFrameSize(const graphics::Metafile& metafile,
                                                  const PreparedPicture& prepared) {
  // The picture is placed in whole pixels; a recording of it stretched by
  // what rounding took off fills the frame exactly.
  graphics::Metafile stretched;
  stretched.SetMMWidth(metafile.MMWidth());
  stretched.SetMMHeight(metafile.MMHeight());
  {
    gdi::MetafileCanvas canvas(stretched);
    gdi::HDC dc = canvas.Handle();
    gdi::SetGraphicsMode(dc, gdi::GM_ADVANCED);
    gdi::XForm scale;
    scale.eM11 = static_cast<float>(prepared.frameWidth / prepared.width);
    scale.eM22 = static_cast<float>(prepared.frameHeight / prepared.height);
    gdi::SetWorldTransform(dc, scale);
    canvas.StretchDraw(gdi::Rect{0, 0, prepared.width, prepared.height}, metafile);
    canvas.Finish();
  }
  return stretched;
}

void ImagesToPdfBranch::StartPage(const PreparedPicture& prepared, bool first) {
  docengine::TgtPageSettings& page = engine_.Page();
  page.SetPaperSize(docengine::TgtPaperSize::Custom);
  const int width = prepared.PageWidth(), height = prepared.PageHeight();
  const double scale = PageScale(width, height);
  if (scale >= 1 && prepared.frameWidth > 0) {
    page.SetWidth(prepared.frameWidth);
    page.SetHeight(prepared.frameHeight);
  } else {
    page.SetWidth(width * scale);
    page.SetHeight(height * scale);
  }
  if (first) {
    engine_.BeginDoc();
  } else {
    engine_.NewPage();
  }
  // The page before is written: the data it borrowed may go.
  if (lent_.size() > 1) lent_.erase(lent_.begin(), lent_.end() - 1);
}

bool ImagesToPdfBranch::Draw(PreparedPicture& prepared, RunContext& run) {
  if (!prepared.jpeg.empty()) {
    DrawJpegData(prepared);
    return true;
  }
  const graphics::Graphic* graphic = prepared.picture ? prepared.picture->GetGraphic() : nullptr;
  if (const auto* metafile = dynamic_cast<const graphics::Metafile*>(graphic)) {
    try {
      DrawMetafile(*metafile, prepared);
    } catch (const rtl::Abort&) {
      throw;
    } catch (const std::exception& e) {
      engine_.DiscardPage();
      run.LogTimeStamp();
      run.Fail(run.Translate(u"Error: cannot load.") + u" " + rtl::ExtractFileName(prepared.file) + u": " +
               ExceptionMessage(e) + u"\r\n");
      return false;
    }
    return true;
  }
  if (!prepared.pixels) return true;
  const double scale = PageScale(prepared.PageWidth(), prepared.PageHeight());
  if (scale < 1) {
    // A page made smaller than its picture is filled by it.
    engine_.DrawImage(docengine::TgtRect{0, 0, prepared.width * scale, prepared.height * scale}, *prepared.pixels);
  } else {
    engine_.DrawImage(0, 0, *prepared.pixels);
  }
  return true;
}

void ImagesToPdfBranch::DrawMetafile(const graphics::Metafile& metafile, const PreparedPicture& prepared) {
  const double scale = PageScale(prepared.PageWidth(), prepared.PageHeight());
  if (scale < 1) {
    engine_.PlayMetafile(FittedToPage(metafile, docengine::TgtRect{0, 0, prepared.width * scale,
                                                                   prepared.height * scale}));
  } else if (prepared.frameWidth > 0) {
    engine_.PlayMetafile(AtFrameSize(metafile, prepared));
  } else {
    engine_.PlayMetafile(metafile);
  }
}

graphics::Metafile ImagesToPdfBranch::FittedToPage(const graphics::Metafile& metafile,
                                                   const docengine::TgtRect& rect) const {
  // Drawn as the page's own recording would draw it, but played now, so
  // that a picture that cannot be drawn fails while its page can still be
  // taken back.
  const auto whole = [](double v) { return static_cast<int>(std::lround(std::clamp(v, -1e6, 1e6))); };
  const docengine::TgtPageSettings& page = engine_.Page();
  graphics::Metafile fitted;
  fitted.SetWidth(whole(std::max(page.NativeWidth(), 0.0)));
  fitted.SetHeight(whole(std::max(page.NativeHeight(), 0.0)));
  {
    gdi::MetafileCanvas canvas(fitted);
    canvas.StretchDraw(gdi::Rect{whole(rect.Left), whole(rect.Top), whole(rect.Right), whole(rect.Bottom)}, metafile);
    canvas.Finish();
  }
  return fitted;
}

void ImagesToPdfBranch::DrawJpegData(PreparedPicture& prepared) {
  const double scale = PageScale(prepared.PageWidth(), prepared.PageHeight());
  const double w = prepared.width * scale, h = prepared.height * scale;
  // The placement turns the picture about its rectangle's top-left corner,
  // counter-clockwise by the inclination: the rectangle is put where the
  // turned picture covers the page.
  docengine::TgtRect rect{0, 0, w, h};
  int inclination = 0;
  switch (prepared.turn) {
    case 90:
      rect = {h, 0, h + w, h};
      inclination = 270;
      break;
    case 180:
      rect = {w, h, 2 * w, 2 * h};
      inclination = 180;
      break;
    case 270:
      rect = {0, w, w, w + h};
      inclination = 90;
      break;
    default:
      break;
  }
  lent_.push_back(std::make_unique<rtl::MemoryStream>(std::move(prepared.jpeg)));
  docengine::TgtImageSettings& settings = engine_.ImageSettings();
  const int before = settings.Inclination();
  settings.SetInclination(inclination);
  try {
    engine_.DrawJPEGDirect(rect, prepared.width, prepared.height, *lent_.back());
  } catch (...) {
    settings.SetInclination(before);
    throw;
  }
  settings.SetInclination(before);
}

void ImagesToPdfBranch::Abandon() {
  if (!engine_.IsDocumentStarted()) {
    lent_.clear();
    return;
  }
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
  lent_.clear();
}

}  // namespace app
