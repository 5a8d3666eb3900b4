// The writer side of the picture documents: pages of any document drawn
// onto bitmaps, and pages written out one picture file each.
#include <cmath>
#include <filesystem>
#include <limits>

#include "docs/framework/errors.h"
#include "docs/framework/image_documents.h"
#include "docs/framework/utils.h"
#include "platform/gdi/canvas.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/png.h"
#include "platform/raster/bitmap.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

namespace framework {

namespace {

// The nearest whole pixel, halves to the even one, kept within int32; a
// size that is no number gives 0, which the bitmap then refuses.
int32_t Side(double pixels) {
  if (!std::isfinite(pixels) || pixels < 0) return 0;
  const double rounded = std::nearbyint(pixels);
  return rounded > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                        : static_cast<int32_t>(rounded);
}

// The page drawn onto a white bitmap of that size; freeing the canvas puts
// the pixels into the bitmap.
graphics::Bitmap Drawn(TgtBasePage& page, int32_t width, int32_t height, int32_t dpi) {
  graphics::Bitmap bitmap(width, height, graphics::pf24bit);
  std::unique_ptr<gdi::Canvas> canvas = gdi::BitmapCanvas(bitmap);
  page.Draw(*canvas, width, height, dpi, dpi, 0);
  canvas.reset();
  return bitmap;
}

void WriteFile(const std::u16string& path, const std::string& bytes) {
  rtl::FileStream file(path, rtl::fmCreate);
  try {
    file.WriteBytes(bytes);
  } catch (...) {
    // A short file is worse than none.
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(rtl::ToUtf8(path)), ec);
    throw;
  }
}

}  // namespace

void TgtImageHandler::Assign(TgtBaseDocument& SourceDocument, const std::u16string& PageRange) {
  const TgtPageRange pages = ParsePageRange(PageRange, SourceDocument.GetPageCount());
  for (const int32_t n : pages) {
    DoBeginAssignPage(n);
    auto* page = dynamic_cast<TgtBasePage*>(SourceDocument.GetPage(n));
    // The range was checked against the page count: a document that then
    // has no drawable page under the number is broken.
    if (!page) throw ExgtException("Page " + std::to_string(n) + " of the source cannot be drawn");
    // The source answers in its unit (pixels in a conversion) and the
    // bitmap takes 96/72 of that: pictures come out at 4/3 of the page.
    const TgtPageSize size = page->GetPageSize();
    const int32_t width = Side(size.Width * 96 / 72), height = Side(size.Height * 96 / 72);
    auto added = std::make_unique<TgtImagePage>(this, width, height);
    added->SetPicture(std::make_unique<raster::Bitmap>(Drawn(*page, width, height, 72)));
    const int32_t number = static_cast<int32_t>(FPageCollection.size()) + 1;
    StorePage(number, std::move(added));
    DoEndAssignPage(n, number);
  }
  FPageCount = static_cast<int32_t>(FPageCollection.size());
}

graphics::Bitmap TgtImageHandler::PageBitmap(TgtImagePage& page) {
  if (!page.Picture() && FTIFFImage) page.SetPicture(DecodeFrame(page.PageNumber()));
  if (const raster::Bitmap* picture = page.Picture()) return picture->ToGraphicsBitmap();
  return Drawn(page, page.PixelWidth(), page.PixelHeight(), 96);
}

bool TgtImageHandler::SavePages(bool perPage,
                                const std::function<void(TgtImagePage& page, rtl::Stream& out)>& encode) {
  const int32_t count = FPageCount;
  for (int32_t i = 1; i <= count; ++i) {
    auto* page = static_cast<TgtImagePage*>(GetPage(i));
    if (!page) continue;  // a handler that was never filled
    RequestOutput(perPage || count != 1 ? oiPage : oiDocument, i, count);
    if (StreamOutput() ? !OutStream() : OutFilePath().empty())
      throw ExgtException("No output for the document");
    rtl::MemoryStream encoded;
    encode(*page, encoded);
    if (StreamOutput()) OutStream()->WriteBytes(encoded.Bytes());
    else WriteFile(OutFilePath(), encoded.Bytes());
  }
  return true;
}

bool TgtJPEGHandler::Save() {
  return SavePages(false, [this](TgtImagePage& page, rtl::Stream& out) {
    graphics::JpegImage jpeg;
    jpeg.Assign(PageBitmap(page));
    jpeg.SaveToStream(out);
  });
}

bool TgtPNGHandler::Save() {
  return SavePages(false, [this](TgtImagePage& page, rtl::Stream& out) {
    graphics::PngImage png;
    png.Assign(PageBitmap(page));
    png.SaveToStream(out);
  });
}

bool TgtBitmapHandler::Save() {
  return SavePages(false, [this](TgtImagePage& page, rtl::Stream& out) { PageBitmap(page).SaveToStream(out); });
}

bool TgtTIFFHandler::Save() {
  return SavePages(true, [this](TgtImagePage& page, rtl::Stream& out) {
    raster::Bitmap(PageBitmap(page)).Save(out, "image/tiff");
  });
}

bool TgtMetaFileHandler::Save() {
  SetMeasurementUnit(muPixels);
  return SavePages(false, [this](TgtImagePage& page, rtl::Stream& out) {
    const TgtPageSize size = page.GetPageSize();
    graphics::Metafile metafile;
    metafile.SetWidth(Side(size.Width));
    metafile.SetHeight(Side(size.Height));
    {
      gdi::MetafileCanvas canvas(metafile);
      // A metafile page's picture is its metafile, played as it is.
      if (auto* own = dynamic_cast<TMetafilePage*>(&page)) canvas.Draw(0, 0, own->Metafile());
      else canvas.Draw(0, 0, PageBitmap(page));
      canvas.Finish();
    }
    metafile.SaveToStream(out);
  });
}

}  // namespace framework
