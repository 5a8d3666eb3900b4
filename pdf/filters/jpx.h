#pragma once
// /JPXDecode: the filter passes the JPEG 2000 bytes through unchanged; the
// image code asks the filter stream for the decoded picture as a whole, as a
// BMP file.
#include "pdf/filters/filter_stream.h"

namespace rtl {
class Stream;
}

namespace pdf {

class TgtJPXDecode : public TgtDecode {
 public:
  explicit TgtJPXDecode(TgtStream* AStream) : FStream(AStream) {}
  // The source's next byte, unchanged.
  int GetChar() override { return FStream->GetChar(); }
  uint32_t Read(uint8_t* Buffer, uint32_t Count) override { return FStream->Read(Buffer, Count); }

 private:
  TgtStream* FStream;
};

class TgtJPXStream : public TgtFilterStream {
 public:
  TgtJPXStream(TgtStream* AStream, bool AStreamOwned);
  TgtStreamType GetType() override { return stJPX; }
  // Decodes the whole image from the start of the source and writes it into
  // AStream as a BMP file (8-bit grey with its palette, 24 or 32 bits),
  // leaving AStream at position 0. Raises graphics::EJpeg2000Error for data
  // that is not JPEG 2000 or does not decode, and graphics::InvalidGraphic
  // for an image beyond graphics::kMaxPixelCount.
  void GetDecodedStream(rtl::Stream& AStream);
};

}  // namespace pdf
