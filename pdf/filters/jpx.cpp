#include "pdf/filters/jpx.h"

#include "platform/graphics/jpx.h"
#include "platform/rtl/streams.h"

namespace pdf {

TgtJPXStream::TgtJPXStream(TgtStream* AStream, bool AStreamOwned) : TgtFilterStream(AStream, AStreamOwned) {
  FDecoder = std::make_unique<TgtJPXDecode>(AStream);
}

void TgtJPXStream::GetDecodedStream(rtl::Stream& AStream) {
  FStream->Reset();
  rtl::MemoryStream encoded(ReadWholeStream(*this));
  AStream.SetPosition(0);
  graphics::TgtJPXBitmap picture;
  picture.LoadFromStream(encoded);
  // The BMP an ordinary bitmap assigned from the picture would write,
  // without copying the pixels into one.
  picture.graphics::Bitmap::SaveToStream(AStream);
  AStream.SetPosition(0);
}

}  // namespace pdf
