// Pages turned into pictures: bitmaps, EMF+ recordings, image files and
// streams, and the clipboard. Every picture is the core document's
// recording of the page played onto the target.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <cairo.h>

#include "pdf/components/errors.h"
#include "pdf/components/ex_pro_document.h"
#include "pdf/components/page_range.h"
#include "pdf/components/page_views_release.h"
#include "pdf/components/tiff_processor.h"
#include "platform/gdi/cairo_dc.h"
#include "platform/gdi/canvas.h"
#include "platform/graphics/jpeg.h"
#include "platform/rtl/unicode.h"
#include "platform/system/clipboard.h"

namespace pdf {

namespace {

// The reference screen: the effective screen resolution everywhere.
constexpr double kScreenDpi = 96;

// Rounded to the nearest integer, halves to even (the default rounding
// mode).
int32_t R(double x) { return static_cast<int32_t>(std::nearbyint(x)); }

std::u16string Number(int32_t n) { return rtl::FromUtf8(std::to_string(n)); }

// The file-name part of the component's file name without every ".pdf"
// (any letter case), trimmed of blanks.
std::u16string BaseName(const std::u16string& fileName) {
  std::u16string base = fileName.substr(fileName.find_last_of(u"/\\") + 1);
  for (size_t i = 0; i + 4 <= base.size();) {
    const auto low = [&](size_t k) { return base[i + k] < 128 ? std::tolower(base[i + k]) : 0; };
    if (low(0) == '.' && low(1) == 'p' && low(2) == 'd' && low(3) == 'f')
      base.erase(i, 4);
    else
      ++i;
  }
  const size_t first = base.find_first_not_of(u" \t");
  if (first == std::u16string::npos) return {};
  return base.substr(first, base.find_last_not_of(u" \t") - first + 1);
}

std::u16string Extension(TgtImageType type) {
  switch (type) {
    case itBitmap:
      return u".bmp";
    case itJPEG:
      return u".jpeg";
    case itEMF:
      return u".emf";
    default:
      return u".tiff";
  }
}

// A page that gave no picture ends an export run.
[[noreturn]] void NoPicture(int32_t page) {
  throw EPDFException(u"Could not render page " + Number(page));
}

void WriteFile(const std::u16string& path, const std::string& bytes) {
  rtl::FileStream file(path, rtl::fmCreate);
  file.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// The BMP and TIFF settings on a page bitmap. The monochrome flag is
// applied only when set: clearing it would turn a 1-bit bitmap that the
// pixel format just made back into 32 bits.
void ApplyBitmapSettings(graphics::Bitmap& bitmap, const TgtImageProperties& p) {
  if (p.BMPpixelformat != graphics::pfCustom) bitmap.SetPixelFormat(p.BMPpixelformat);
  if (p.BMPMonochrome) bitmap.SetMonochrome(true);
}

// Drawing on the bitmap: a 32-bit one through a context over its own rows
// (no copy of the page in and out), others through a canvas that converts.
void DrawOn(graphics::Bitmap& bitmap, const std::function<void(gdi::HDC)>& draw) {
  if (bitmap.PixelFormat() != graphics::pf32bit) {
    std::unique_ptr<gdi::Canvas> canvas = gdi::BitmapCanvas(bitmap);  // writes back when it goes
    draw(canvas->Handle());
    return;
  }
  cairo_surface_t* surface = cairo_image_surface_create_for_data(bitmap.Bits(), CAIRO_FORMAT_RGB24, bitmap.Width(),
                                                                 bitmap.Height(), bitmap.BytesPerLine());
  const gdi::HDC dc = gdi::CreateCairoSurfaceDC(surface, static_cast<int>(kScreenDpi));
  cairo_surface_destroy(surface);  // the context holds its own reference
  if (!dc) throw gdi::CanvasError(std::string_view("The bitmap is too large to draw on"));
  try {
    draw(dc);
  } catch (...) {
    gdi::DeleteDC(dc);
    throw;
  }
  gdi::DeleteDC(dc);
}

void ApplyJpegSettings(graphics::JpegImage& jpeg, const TgtImageProperties& p) {
  jpeg.SetPixelFormat(p.JPEGpixelformat);
  jpeg.SetScale(p.JPEGScale);
  if (p.JPEGCompressionQuality != 0) jpeg.SetCompressionQuality(p.JPEGCompressionQuality);
  jpeg.SetSmoothing(p.JPEGSmoothing);
}

// The JPEG file the settings make of the page: what assigning the bitmap
// to the picture and saving it writes, without the picture's copy of it.
std::string EncodeJpeg(const graphics::Bitmap& page, const graphics::JpegImage& settings) {
  return graphics::EncodeJpeg(page, settings.CompressionQuality(), settings.Grayscale());
}

}  // namespace

std::unique_ptr<graphics::Bitmap> TgtExProPDFDocument::GetBitmap(int32_t aPageNumber, int32_t axDPI, int32_t ayDPI,
                                                                 int32_t aRotationAngle) {
  return PageBitmap(aPageNumber, axDPI, ayDPI, aRotationAngle, nullptr);
}

std::unique_ptr<graphics::Bitmap> TgtExProPDFDocument::PageBitmap(int32_t aPageNumber, int32_t axDPI, int32_t ayDPI,
                                                                  int32_t aRotationAngle,
                                                                  std::unique_ptr<graphics::Bitmap> spare) {
  try {
    if (!FPDDoc || aPageNumber < 1 || aPageNumber > PageCount()) return nullptr;
    const TgtPageSize size = GetPageSize(aPageNumber, muPoints);
    const int32_t width = R(size.Width * axDPI / 72), height = R(size.Height * ayDPI / 72);
    if (width < 1 || height < 1) return nullptr;
    // A spare of the size is made white again, as a new bitmap is: no
    // allocation (and first touch of its memory) for every page of a run.
    std::unique_ptr<graphics::Bitmap> bitmap;
    if (spare && spare->Width() == width && spare->Height() == height &&
        spare->PixelFormat() == graphics::pf32bit && spare->AlphaFormat() == graphics::afIgnored) {
      bitmap = std::move(spare);
      bitmap->Fill(graphics::clWhite);
    } else {
      spare.reset();
      bitmap = std::make_unique<graphics::Bitmap>(width, height);
    }
    graphics::SetBitmapResolution(*bitmap, ayDPI);
    DrawOn(*bitmap, [&](gdi::HDC dc) {
      RenderToDC(dc, static_cast<uint32_t>(R(kScreenDpi / 96 * width)),
                 static_cast<uint32_t>(R(kScreenDpi / 96 * height)), aPageNumber, axDPI, ayDPI, aRotationAngle, true,
                 true);
    });
    return bitmap;
  } catch (...) {
    return nullptr;
  }
}

std::unique_ptr<rtl::MemoryStream> TgtExProPDFDocument::GetMetaFile(int32_t aPageNumber, int32_t axDPI,
                                                                    int32_t ayDPI, int32_t aRotationAngle) {
  auto stream = std::make_unique<rtl::MemoryStream>();
  const TgtPageSize size = GetPageSize(aPageNumber, muPixels);
  RenderToStream(stream.get(), aPageNumber, R(size.Width * axDPI / 72), R(size.Height * ayDPI / 72), axDPI, ayDPI,
                 aRotationAngle, true, true);
  return stream;
}

void TgtExProPDFDocument::RenderToCanvas(int32_t PageNo, gdi::Canvas& ACanvas, TgtTextOutputPrecision,
                                         int32_t RotationAngle) {
  const TgtPageSize size = GetPageSize(PageNo, muPixels);
  RenderToDC(ACanvas.Handle(), static_cast<uint32_t>(R(size.Width)), static_cast<uint32_t>(R(size.Height)), PageNo,
             72, 72, RotationAngle, true, false);
}

void TgtExProPDFDocument::RenderToDC(gdi::HDC aDC, uint32_t aWidth, uint32_t aHeight, int32_t aPageNum,
                                     double axDPI, double ayDPI, int32_t aRotationAngle, bool aAntiAliasing,
                                     bool aForPrinting) {
  if (FPDDoc)
    FPDDoc->RenderToCanvas(aDC, aPageNum, aWidth, aHeight, axDPI, ayDPI, aRotationAngle, aAntiAliasing,
                           aForPrinting);
}

void TgtExProPDFDocument::RenderToStream(rtl::Stream* aEMFPlusStream, int32_t aPageNum, double aWidth,
                                         double aHeight, double axDPI, double ayDPI, int32_t aRotationAngle,
                                         bool aAntiAliasing, bool aForPrinting) {
  if (FPDDoc)
    FPDDoc->RenderToMetafile(aEMFPlusStream, aPageNum, static_cast<uint32_t>(std::max(0, R(aWidth))),
                             static_cast<uint32_t>(std::max(0, R(aHeight))), axDPI, ayDPI, aRotationAngle,
                             aAntiAliasing, aForPrinting);
}

void TgtExProPDFDocument::RenderToClipBoard(int32_t aPageNumber) {
  if (!FPDDoc || aPageNumber < 1 || aPageNumber > PageCount()) return;
  const TgtPageSize size = GetPageSize(aPageNumber, muPixels);
  const int32_t width = R(size.Width), height = R(size.Height);
  if (width < 1 || height < 1) return;
  auto bitmap = std::make_shared<graphics::Bitmap>(width, height);
  DrawOn(*bitmap, [&](gdi::HDC dc) {
    RenderToDC(dc, static_cast<uint32_t>(width), static_cast<uint32_t>(height), aPageNumber, 72, 72, 0, true, false);
  });
  sys::Clipboard& clipboard = sys::TheClipboard();
  clipboard.Clear();
  clipboard.SetBitmap(std::move(bitmap));
}

void TgtExProPDFDocument::RenderToClipBoard(int32_t aPageNumber, const gdi::Rect& aRegion) {
  if (!FPDDoc || aPageNumber < 1 || aPageNumber > PageCount()) return;
  const TgtPageSize size = GetPageSize(aPageNumber, muPixels);
  const int32_t width = R(size.Width), height = R(size.Height);
  if (width < 1 || height < 1 || aRegion.right < 1 || aRegion.bottom < 1) return;
  graphics::Bitmap page(width, height);
  DrawOn(page, [&](gdi::HDC dc) {
    RenderToDC(dc, static_cast<uint32_t>(width), static_cast<uint32_t>(height), aPageNumber, 72, 72, 0, true, false);
  });
  // The part of the region outside the page stays white.
  auto part = std::make_shared<graphics::Bitmap>(aRegion.right, aRegion.bottom, page.PixelFormat());
  for (int32_t y = 0; y < aRegion.bottom; ++y) {
    const int32_t sy = aRegion.top + y;
    if (sy < 0 || sy >= height) continue;
    for (int32_t x = 0; x < aRegion.right; ++x) {
      const int32_t sx = aRegion.left + x;
      if (sx >= 0 && sx < width) part->SetPixel(x, y, page.Pixel(sx, sy));
    }
  }
  sys::Clipboard& clipboard = sys::TheClipboard();
  clipboard.Clear();
  clipboard.SetBitmap(std::move(part));
}

void TgtExProPDFDocument::SaveAsImage(const std::u16string& aPageRange, TgtImageType aImagetype,
                                      const std::u16string& aLocation, const std::u16string& aFileNamePrefix,
                                      const TgtImageProperties* aImageProperties) {
  const TgtImageProperties defaults;
  const TgtImageProperties& p = aImageProperties ? *aImageProperties : defaults;
  TgtPageNumbers pages;
  ParsePageRange(aPageRange, PageCount(), pages);
  const std::u16string folder =
      aLocation.empty() ? rtl::FromUtf8(std::filesystem::current_path().string()) : aLocation;
  const std::u16string base = FileName().empty() ? std::u16string() : BaseName(FileName());
  const std::u16string ext = Extension(aImagetype);

  graphics::JpegImage jpeg;
  TgtTiffProcessor tiff;
  tiff.InitialiseTiff();
  bool Continue = true, Skip = false;
  size_t index = 0;
  std::unique_ptr<graphics::Bitmap> spare;  // the last page's, drawn on again
  try {
    for (; index < pages.size(); ++index) {
      const int32_t page = pages[index];
      std::u16string name;
      if (aImagetype == itMultiPageTIFF)
        name = !aFileNamePrefix.empty() ? aFileNamePrefix : !base.empty() ? base : u"TEMP";
      else if (!aFileNamePrefix.empty())
        name = aFileNamePrefix + u"_" + Number(page);
      else if (!base.empty())
        name = base + u"_Page_" + Number(page);
      else
        name = u"Page_" + Number(page);
      name += ext;

      // The page's picture is made before the handler is asked, as the
      // handler may look at what is about to be written.
      std::unique_ptr<graphics::Bitmap> bitmap;
      std::unique_ptr<rtl::MemoryStream> emf;
      const PageViewsRelease release(this, page);
      if (aImagetype == itEMF) {
        emf = GetMetaFile(page, p.xDPI, p.yDPI, 0);
      } else {
        bitmap = PageBitmap(page, p.xDPI, p.yDPI, 0, std::move(spare));
        if (!bitmap) NoPicture(page);
        if (aImagetype != itJPEG) ApplyBitmapSettings(*bitmap, p);
      }

      if (OnSaving) OnSaving(this, name, Continue, Skip);
      if (!Continue) break;
      const std::u16string path = folder + u"/" + name;

      switch (aImagetype) {
        case itBitmap: {
          rtl::FileStream file(path, rtl::fmCreate);
          bitmap->SaveToStream(file);
          break;
        }
        case itJPEG:
          ApplyJpegSettings(jpeg, p);
          WriteFile(path, EncodeJpeg(*bitmap, jpeg));
          break;
        case itEMF:
          WriteFile(path, emf->Bytes());
          break;
        case itSinglePageTIFF:
        case itMultiPageTIFF:
          if (aImagetype == itSinglePageTIFF)
            tiff.CreateSinglePageTiff(*bitmap, path, p.xDPI, p.yDPI);
          else
            tiff.CreateMultiPageTiff(*bitmap, path, static_cast<int32_t>(index), page, p.xDPI, p.yDPI);
          break;
      }
      spare = std::move(bitmap);
    }
  } catch (...) {
    // The frames written so far still make a valid file.
    if (tiff.MultiPageBegun()) {
      try {
        tiff.SaveMultiPageTiff();
      } catch (...) {
      }
    }
    throw;
  }
  if (tiff.MultiPageBegun()) tiff.SaveMultiPageTiff();
}

void TgtExProPDFDocument::SaveImageAsStream(const std::u16string& aPageRange,
                                            std::vector<std::unique_ptr<rtl::MemoryStream>>& aOutputStreamList,
                                            TgtImageType aImagetype, const TgtImageProperties* aImageProperties) {
  const TgtImageProperties defaults;
  const TgtImageProperties& p = aImageProperties ? *aImageProperties : defaults;
  TgtPageNumbers pages;
  ParsePageRange(aPageRange, PageCount(), pages);

  graphics::JpegImage jpeg;
  TgtTiffProcessor tiff;
  tiff.InitialiseTiff();
  if (aImagetype == itMultiPageTIFF && !pages.empty())
    aOutputStreamList.push_back(std::make_unique<rtl::MemoryStream>());
  std::unique_ptr<graphics::Bitmap> spare;  // the last page's, drawn on again
  for (size_t index = 0; index < pages.size(); ++index) {
    const int32_t page = pages[index];
    const PageViewsRelease release(this, page);
    if (aImagetype == itEMF) {
      aOutputStreamList.push_back(GetMetaFile(page, 1200, 1200, 0));
      continue;
    }
    std::unique_ptr<graphics::Bitmap> bitmap = PageBitmap(page, p.xDPI, p.yDPI, 0, std::move(spare));
    if (!bitmap) NoPicture(page);
    if (aImagetype == itMultiPageTIFF) {
      ApplyBitmapSettings(*bitmap, p);
      tiff.CreateMultiPageTiff(*bitmap, *aOutputStreamList.front(), static_cast<int32_t>(index), page, p.xDPI, p.yDPI);
      spare = std::move(bitmap);
      continue;
    }
    auto& out = aOutputStreamList.emplace_back(std::make_unique<rtl::MemoryStream>());
    switch (aImagetype) {
      case itBitmap:
        ApplyBitmapSettings(*bitmap, p);
        bitmap->SaveToStream(*out);
        break;
      case itJPEG:
        ApplyJpegSettings(jpeg, p);
        out->WriteBytes(EncodeJpeg(*bitmap, jpeg));
        break;
      default:
        tiff.CreateSinglePageTiff(*bitmap, *out, p.xDPI, p.yDPI);
        break;
    }
    spare = std::move(bitmap);
  }
  if (tiff.MultiPageBegun()) tiff.SaveMultiPageTiff();
}

}  // namespace pdf
