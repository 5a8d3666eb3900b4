#pragma once
// Stream objects: a stream dictionary joined to the TgtStream that yields the
// object's decoded data, and a reader of image sample rows over such data.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/core/containers.h"
#include "pdf/core/streams.h"

namespace pdf {

class TgtPDStream : public TgtPDBaseObject {
 public:
  // Direct, with no data stream and no dictionary.
  explicit TgtPDStream(TgtPDBaseDoc* AParentDoc);
  // Takes over the data stream reference and the dictionary; either may be
  // empty.
  TgtPDStream(TgtStreamRef AStream, std::unique_ptr<TgtPDDictionary> ADict, int32_t AObjNumber = -1,
              int32_t AGenNumber = -1);
  ~TgtPDStream() override;

  TgtPDDictionary* GetDict() const { return FDict.get(); }
  // Hands back the dictionary it replaces.
  std::unique_ptr<TgtPDDictionary> SetDict(std::unique_ptr<TgtPDDictionary> Value);
  TgtStream* GetStream() const { return FStream.get(); }
  TgtPDBaseDoc* GetParentDoc() const { return FParentDoc; }
  bool Isof(std::string_view ADictType) const { return FDict && FDict->IsDict(ADictType); }

  // The data stream's operations; without a data stream reads give -1 or 0.
  // Reset turns any failure into ExInvalidStream.
  void Reset();
  void Close();
  int GetChar();
  int LookChar();
  int64_t GetPosition();
  void SetPosition(int64_t Offset, rtl::SeekOrigin Origin);
  uint32_t Read(uint8_t* Buffer, uint32_t Count);
  uint32_t Read(std::string& Buffer, uint32_t Count);
  // Writing data marks the dictionary changed, so that an update saves it.
  uint32_t Write(const uint8_t* Buffer, uint32_t Count);
  uint32_t Write(std::string_view Buffer);
  // Exactly Count characters: one line's bytes, then zero bytes.
  std::string ReadLine(int32_t Count);

  // Over a sub-range of the data when it is a byte stream; nullptr (ADict
  // freed) otherwise.
  std::unique_ptr<TgtPDStream> MakeSubStream(int64_t AStart, int64_t ALength, bool ALimited,
                                             std::unique_ptr<TgtPDDictionary> ADict);
  int64_t GetStart();
  void MoveStart(int64_t Delta);

  // The dictionary and the data: the loaded bytes when nothing changed and
  // they are encoded, else the data prepared (kept encoded, copied undecoded
  // or compressed with Flate), /Length always the bytes written.
  int64_t SaveToStream(TgtStream* Stream, bool OnlyChanged, TgtPDXRef* XRef) override;

  // Shares the data stream (one more reference) with its own copy of the
  // dictionary, entries in the same order.
  TgtPDObjectPtr Clone() const override;
  // Numbers, the source's base stream (shared) and a copy of its dictionary
  // bound to this object's document.
  void Assign(const TgtPDBaseObject& ASourceObj) override;

 private:
  TgtStreamRef FStream;
  std::unique_ptr<TgtPDDictionary> FDict;
  TgtPDBaseDoc* FParentDoc = nullptr;
};

// Rows of image samples, one byte per sample: 1-bit samples unpacked to 0 or
// 1, 2- and 4-bit samples masked, 8-bit copied, 16-bit taken by their high
// byte. The data stream is borrowed.
class TgtPDImageStream {
 public:
  TgtPDImageStream(TgtStream* AStream, int32_t AWidth, int32_t ANoComp, int32_t ANoBits);

  // Reads the next row into the row buffer and returns it (the same buffer
  // each time; for 1 bit its length is padded to a multiple of 8).
  const std::vector<uint8_t>& GetLine();
  // The next pixel's components into APix, reading a row when needed.
  bool GetPixel(uint8_t* APix);
  void SkipLine();
  void Reset() { FStream->Reset(); }
  TgtStream* GetImageStream() const { return FStream; }
  int32_t SamplesPerRow() const { return FNoVals; }

 private:
  TgtStream* FStream;
  int32_t FWidth, FNoComps, FNoBits, FNoVals;
  std::vector<uint8_t> FImageLine;
  int32_t FImgIdx;
};

}  // namespace pdf
