#include "pdf/filters/jbig2/jbig2_stream.h"

#include <algorithm>
#include <cstring>

#include "pdf/core/containers.h"
#include "pdf/core/objects.h"

namespace pdf {

namespace {

std::string CopyAll(TgtStream& s) {
  s.Reset();
  return ReadWholeStream(s);
}

}  // namespace

// ---- TgtJBIG2Decoder -----------------------------------------------------------

TgtJBIG2Decoder::TgtJBIG2Decoder(TgtStream* AJBIG2Stream, bool Aval, TgtStream* AGlobals) {
  Fjbig.SetIsWHiteHigh(!Aval);
  if (AJBIG2Stream) FJBIG2Stream = CopyAll(*AJBIG2Stream);
  if (AGlobals) {
    FGlobalCTX = std::make_unique<std::string>(CopyAll(*AGlobals));
    Fjbig.SetGlobals(Fjbig.ProcessGlobals(*FGlobalCTX));
  }
  Fjbig.SetIsWHiteHigh(Aval);
  Fjbig.Load(FJBIG2Stream);
}

void TgtJBIG2Decoder::DecodeOnce() {
  if (FIsDecoded) return;
  // A failed decode is not retried: the error comes out of this first read
  // and later reads find no data.
  FIsDecoded = true;
  TgtImageBitmap& bitmap = Fjbig.GetDecodedBitmap();
  FWidth = bitmap.GetWidth();
  FHeight = bitmap.GetHeight();
  // The page is done: its bytes are taken over and inverted where they lie.
  FbyteArray = std::move(bitmap.GetByteArray());
  if (!FIsBlackHigh)
    for (uint8_t& b : FbyteArray) b = static_cast<uint8_t>(~b);
}

int TgtJBIG2Decoder::GetChar() {
  DecodeOnce();
  if (FBytePos >= static_cast<int64_t>(FbyteArray.size())) return -1;
  return FbyteArray[static_cast<size_t>(FBytePos++)];
}

int TgtJBIG2Decoder::LookChar() {
  DecodeOnce();
  if (FBytePos >= static_cast<int64_t>(FbyteArray.size())) return -1;
  return FbyteArray[static_cast<size_t>(FBytePos)];
}

uint32_t TgtJBIG2Decoder::Read(uint8_t* Buffer, uint32_t Count) {
  DecodeOnce();
  const int64_t left = static_cast<int64_t>(FbyteArray.size()) - FBytePos;
  const uint32_t n = static_cast<uint32_t>(std::clamp<int64_t>(left, 0, Count));
  if (n) std::memcpy(Buffer, FbyteArray.data() + FBytePos, n);
  FBytePos += n;
  return n;
}

// ---- TgtJBIG2Stream ------------------------------------------------------------

TgtJBIG2Stream::TgtJBIG2Stream(TgtStream* Astream, TgtStream* AglobalCtx, bool AisWhiteHigh, bool AStreamOwned)
    : TgtFilterStream(Astream, AStreamOwned), globalCtx(AglobalCtx), FIsWhiteHigh(AisWhiteHigh) {
  FJBIG2Decoder = std::make_unique<TgtJBIG2Decoder>(Astream, AisWhiteHigh, AglobalCtx);
}

TgtJBIG2Stream::TgtJBIG2Stream(TgtStream* Astream, bool AStreamOwned) : TgtFilterStream(Astream, AStreamOwned) {}

TgtJBIG2Stream::~TgtJBIG2Stream() { FJBIG2Decoder.reset(); }

int TgtJBIG2Stream::GetChar() { return FJBIG2Decoder ? FJBIG2Decoder->GetChar() : -1; }
int TgtJBIG2Stream::LookChar() { return FJBIG2Decoder ? FJBIG2Decoder->LookChar() : -1; }

uint32_t TgtJBIG2Stream::Read(uint8_t* Buffer, uint32_t Count) {
  return FJBIG2Decoder ? FJBIG2Decoder->Read(Buffer, Count) : 0;
}

void TgtJBIG2Stream::Reset() {
  if (FStream) FStream->Reset();
  if (FJBIG2Decoder) FJBIG2Decoder->Reset();
}

void TgtJBIG2Stream::SetDecodeArray(const TgtPDBaseObject* ADecodeArray) {
  if (!ADecodeArray || !ADecodeArray->IsArray()) return;
  const TgtPDBaseObject* first = static_cast<const TgtPDArray*>(ADecodeArray)->Get(0);
  if (!first) return;
  long double v = 0;
  if (first->IsInteger()) v = static_cast<long double>(static_cast<const TgtPDInteger*>(first)->GetValue());
  else if (first->IsReal()) v = static_cast<const TgtPDReal*>(first)->GetValue();
  else return;
  if (v == 1.0L) FIsWhiteHigh = false;
}

TgtStream* TgtJBIG2Stream::Stream() {
  if (FStream) FStream->Reset();
  return FStream;
}

}  // namespace pdf
