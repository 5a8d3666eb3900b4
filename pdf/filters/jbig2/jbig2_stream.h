#pragma once
// The /JBIG2Decode filter: the embedded JBIG2 data of an image stream and
// its optional /JBIG2Globals, decoded whole (page 1) on the first read and
// then handed out a byte at a time, rows top first, (width + 7) / 8 bytes a
// row, inverted so that 1 is white as the image dictionary expects.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/filters/filter_stream.h"
#include "pdf/filters/jbig2/document.h"

namespace pdf {

class TgtPDBaseObject;

// Copies the data and the globals when it is built; errors of the decode
// (all EPDFProcessor) come out of the first read.
class TgtJBIG2Decoder {
 public:
  // Reads both streams from their start to their end; AGlobals may be null.
  TgtJBIG2Decoder(TgtStream* AJBIG2Stream, bool Aval, TgtStream* AGlobals);

  // The next output byte, or -1 at the end; decodes on the first call.
  int GetChar();
  int LookChar();
  // Up to Count output bytes.
  uint32_t Read(uint8_t* Buffer, uint32_t Count);
  // Back to the first output byte; nothing is decoded again.
  void Reset() { FBytePos = 0; }
  int64_t GetPosition() const { return FBytePos; }
  bool IsDecoded() const { return FIsDecoded; }
  // The decoded page's size; 0 before the first read.
  int32_t GetWidth() const { return FWidth; }
  int32_t GetHeight() const { return FHeight; }

 private:
  void DecodeOnce();

  std::string FJBIG2Stream;
  std::unique_ptr<std::string> FGlobalCTX;
  bool FIsBlackHigh = false;
  bool FIsDecoded = false;
  TgtJBIG2 Fjbig;
  std::vector<uint8_t> FbyteArray;  // the output bytes, already inverted
  int64_t FBytePos = 0;
  int32_t FWidth = 0, FHeight = 0;
};

class TgtJBIG2Stream : public TgtFilterStream {
 public:
  // The chain's constructor: the decoder copies both streams at once.
  TgtJBIG2Stream(TgtStream* Astream, TgtStream* AglobalCtx, bool AisWhiteHigh, bool AStreamOwned);
  // No decoder: reads end at once.
  TgtJBIG2Stream(TgtStream* Astream, bool AStreamOwned);
  ~TgtJBIG2Stream() override;

  using TgtFilterStream::Read;
  int GetChar() override;
  // Served from the decoded bytes, like GetChar.
  int LookChar() override;
  uint32_t Read(uint8_t* Buffer, uint32_t Count) override;
  void Reset() override;
  TgtStreamType GetType() override { return stJBIG2; }
  // A /Decode array whose first element is 1 clears the white-high flag;
  // the flag does not change the output (the image code applies /Decode).
  void SetDecodeArray(const TgtPDBaseObject* ADecodeArray);
  bool isWhiteHigh() const { return FIsWhiteHigh; }
  TgtStream* getGlobalCtx() const { return globalCtx; }
  void setGlobalCtx(TgtStream* Astream) { globalCtx = Astream; }
  // Resets the encoded stream and answers it.
  TgtStream* Stream();
  // Null for a stream built without a decoder.
  const TgtJBIG2Decoder* GetJBIG2Decoder() const { return FJBIG2Decoder.get(); }

 private:
  std::unique_ptr<TgtJBIG2Decoder> FJBIG2Decoder;
  TgtStream* globalCtx = nullptr;
  bool FIsWhiteHigh = true;
};

}  // namespace pdf
