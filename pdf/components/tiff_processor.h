#pragma once
// Page images (page bitmaps, or BMP file images in a stream) turned into
// TIFF files or streams: one file per page, or one file holding the pages as
// frames. A page bitmap gives the frame its BMP file would give: a 32-bit
// page's fourth byte is not taken as alpha.
// Every frame goes straight into the target with its own resolution; no
// temporary file is made, so nothing in the shared temporary folder is
// read, overwritten or deleted, and a page named twice is simply written
// twice. Failures of the image layer raise raster::GdipError, whose
// message is the status name ("GenericError", "InvalidParameter", ...).
#include <cstdint>
#include <memory>
#include <string>

namespace graphics {
class Bitmap;
}
namespace raster {
class Bitmap;
}
namespace rtl {
class Stream;
}

namespace pdf {

class TgtTiffProcessor {
 public:
  TgtTiffProcessor();
  ~TgtTiffProcessor();
  TgtTiffProcessor(const TgtTiffProcessor&) = delete;
  TgtTiffProcessor& operator=(const TgtTiffProcessor&) = delete;

  // Nothing to look up: the TIFF encoder is always there. Kept so callers
  // read as the export run is described.
  void InitialiseTiff() {}

  // The page image as a one-frame TIFF tagged DPIX x DPIY dpi. A file that
  // cannot be created raises Win32Error.
  void CreateSinglePageTiff(rtl::Stream& aImageStream, const std::u16string& aTFilename, int32_t DPIX, int32_t DPIY);
  void CreateSinglePageTiff(rtl::Stream& aImageStream, rtl::Stream& aOutStream, int32_t DPIX, int32_t DPIY);
  void CreateSinglePageTiff(const graphics::Bitmap& aPage, const std::u16string& aTFilename, int32_t DPIX,
                            int32_t DPIY);
  void CreateSinglePageTiff(const graphics::Bitmap& aPage, rtl::Stream& aOutStream, int32_t DPIX, int32_t DPIY);

  // Index 0 begins the multi-frame file at the target; later indexes append
  // to that file whatever target they name (WrongState before index 0).
  // aPageNum names nothing here; it stays for the callers' sake.
  void CreateMultiPageTiff(rtl::Stream& aImageStream, const std::u16string& aTFilename, int32_t aIndexNo,
                           int32_t aPageNum, int32_t DPIX, int32_t DPIY);
  void CreateMultiPageTiff(rtl::Stream& aImageStream, rtl::Stream& aOutStream, int32_t aIndexNo, int32_t aPageNum,
                           int32_t DPIX, int32_t DPIY);
  void CreateMultiPageTiff(const graphics::Bitmap& aPage, const std::u16string& aTFilename, int32_t aIndexNo,
                           int32_t aPageNum, int32_t DPIX, int32_t DPIY);
  void CreateMultiPageTiff(const graphics::Bitmap& aPage, rtl::Stream& aOutStream, int32_t aIndexNo, int32_t aPageNum,
                           int32_t DPIX, int32_t DPIY);
  // Finishes the multi-frame file; WrongState when none was begun.
  void SaveMultiPageTiff();
  // True between index 0 and SaveMultiPageTiff.
  bool MultiPageBegun() const { return MasterTIFF != nullptr; }

 private:
  template <typename Target>
  void AddFrame(std::unique_ptr<raster::Bitmap> frame, Target& target, int32_t aIndexNo);

  // The first frame; its encoder holds the multi-frame file open.
  std::unique_ptr<raster::Bitmap> MasterTIFF;
};

}  // namespace pdf
