#pragma once
// TIFF files written by libtiff straight into a stream (no temporary file):
// frames appended one at a time, each with its own size, format and
// resolution. 1-bit frames are CCITT group 4; colour, grey and palette
// frames LZW.
#include <memory>

typedef struct tiff TIFF;

namespace rtl {
class Stream;
}

namespace raster {

class Bitmap;

class TiffWriter {
 public:
  // Writes from the stream's current position; the stream must outlive the
  // writer (or be handed over). GenericError when libtiff cannot start.
  explicit TiffWriter(rtl::Stream& stream);
  explicit TiffWriter(std::unique_ptr<rtl::Stream> owned);
  ~TiffWriter();
  TiffWriter(const TiffWriter&) = delete;
  TiffWriter& operator=(const TiffWriter&) = delete;

  // pageFrame marks the frame as a page of a multi-page file. Win32Error
  // when the stream refuses the bytes.
  void AddFrame(const Bitmap& bitmap, bool pageFrame);
  // Finishes the file; Win32Error when the stream refused bytes.
  void Close();

  struct Io;

 private:
  void Open();

  std::unique_ptr<rtl::Stream> owned_;
  std::unique_ptr<Io> io_;
  TIFF* tif_ = nullptr;
};

}  // namespace raster
