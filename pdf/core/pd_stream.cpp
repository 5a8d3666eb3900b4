#include "pdf/core/pd_stream.h"

#include <cstring>

#include "pdf/core/exceptions.h"

namespace pdf {

TgtPDStream::TgtPDStream(TgtPDBaseDoc* AParentDoc) : TgtPDBaseObject(otStream, -1, -1), FParentDoc(AParentDoc) {}

TgtPDStream::TgtPDStream(TgtStreamRef AStream, std::unique_ptr<TgtPDDictionary> ADict, int32_t AObjNumber,
                         int32_t AGenNumber)
    : TgtPDBaseObject(otStream, AObjNumber, AGenNumber), FStream(std::move(AStream)), FDict(std::move(ADict)) {}

TgtPDStream::~TgtPDStream() = default;

std::unique_ptr<TgtPDDictionary> TgtPDStream::SetDict(std::unique_ptr<TgtPDDictionary> Value) {
  std::swap(FDict, Value);
  return Value;
}

void TgtPDStream::Reset() {
  if (!FStream) throw ExInvalidStream();
  try {
    FStream->Reset();
  } catch (...) {
    throw ExInvalidStream();
  }
}

void TgtPDStream::Close() {
  if (FStream) FStream->Close();
}
int TgtPDStream::GetChar() { return FStream ? FStream->GetChar() : -1; }
int TgtPDStream::LookChar() { return FStream ? FStream->LookChar() : -1; }
int64_t TgtPDStream::GetPosition() { return FStream ? FStream->GetPosition() : 0; }
void TgtPDStream::SetPosition(int64_t Offset, rtl::SeekOrigin Origin) {
  if (FStream) FStream->SetPosition(Offset, Origin);
}
uint32_t TgtPDStream::Read(uint8_t* Buffer, uint32_t Count) { return FStream ? FStream->Read(Buffer, Count) : 0; }
uint32_t TgtPDStream::Read(std::string& Buffer, uint32_t Count) { return FStream ? FStream->Read(Buffer, Count) : 0; }
uint32_t TgtPDStream::Write(const uint8_t* Buffer, uint32_t Count) {
  if (FDict) FDict->SetIsChanged(true);
  return FStream ? FStream->Write(Buffer, Count) : 0;
}
uint32_t TgtPDStream::Write(std::string_view Buffer) {
  if (FDict) FDict->SetIsChanged(true);
  return FStream ? FStream->Write(Buffer) : 0;
}

std::string TgtPDStream::ReadLine(int32_t Count) {
  std::string line(static_cast<size_t>(std::max(Count, 0)), '\0');
  if (FStream && Count > 0) FStream->ReadLine(reinterpret_cast<uint8_t*>(line.data()), Count);
  return line;
}

std::unique_ptr<TgtPDStream> TgtPDStream::MakeSubStream(int64_t AStart, int64_t ALength, bool ALimited,
                                                        std::unique_ptr<TgtPDDictionary> ADict) {
  auto* bytes = dynamic_cast<TgtBaseStream*>(FStream.get());
  if (!bytes) return nullptr;
  return std::make_unique<TgtPDStream>(TgtStreamRef(bytes->MakeSubStream(AStart, ALength, ALimited)),
                                       std::move(ADict));
}

int64_t TgtPDStream::GetStart() {
  auto* bytes = dynamic_cast<TgtBaseStream*>(FStream.get());
  return bytes ? bytes->GetStart() : 0;
}

void TgtPDStream::MoveStart(int64_t Delta) {
  if (auto* bytes = dynamic_cast<TgtBaseStream*>(FStream.get())) bytes->MoveStart(Delta);
}

TgtPDObjectPtr TgtPDStream::Clone() const {
  auto c = std::make_unique<TgtPDStream>(FStream, FDict ? FDict->CopyInOrder() : nullptr, FObjNumber, FGenNumber);
  c->FParentDoc = FParentDoc;
  return c;
}

void TgtPDStream::Assign(const TgtPDBaseObject& ASourceObj) {
  const auto* source = dynamic_cast<const TgtPDStream*>(&ASourceObj);
  if (!source) throw ExInvalidObject();
  TgtPDBaseObject::Assign(ASourceObj);
  FStream = TgtStreamRef::Share(source->FStream ? source->FStream->GetBaseStream() : nullptr);
  auto dict = std::make_unique<TgtPDDictionary>(FParentDoc);
  if (source->FDict) dict->Assign(*source->FDict);
  FDict = std::move(dict);
}

// ---- TgtPDImageStream ------------------------------------------------------

TgtPDImageStream::TgtPDImageStream(TgtStream* AStream, int32_t AWidth, int32_t ANoComp, int32_t ANoBits)
    : FStream(AStream), FWidth(AWidth), FNoComps(ANoComp), FNoBits(ANoBits) {
  const int64_t vals = static_cast<int64_t>(std::max(AWidth, 0)) * std::max(ANoComp, 0);
  if (vals > INT32_MAX - 8) throw ExOutOfMemory();
  FNoVals = static_cast<int32_t>(vals);
  try {
    FImageLine.resize(static_cast<size_t>(FNoBits == 1 ? (FNoVals + 7) / 8 * 8 : FNoVals));
  } catch (const std::bad_alloc&) {
    throw ExOutOfMemory();
  }
  FImgIdx = FNoVals;
}

const std::vector<uint8_t>& TgtPDImageStream::GetLine() {
  uint8_t* row = FImageLine.data();
  if (FNoBits == 1) {
    for (int32_t i = 0; i < FNoVals; i += 8) {
      const int c = FStream->GetChar();  // -1 at the end: its bits as they are
      for (int bit = 0; bit < 8; ++bit) row[i + bit] = static_cast<uint8_t>((c >> (7 - bit)) & 1);
    }
  } else if (FNoBits == 8) {
    for (int32_t i = 0; i < FNoVals; ++i) row[i] = static_cast<uint8_t>(FStream->GetChar());
  } else if (FNoBits == 16) {
    for (int32_t i = 0; i < FNoVals; ++i) {
      row[i] = static_cast<uint8_t>(FStream->GetChar());
      FStream->GetChar();
    }
  } else if (FNoBits > 0 && FNoBits < 8) {
    const uint32_t mask = (1u << FNoBits) - 1;
    uint32_t bits = 0;
    int held = 0;
    for (int32_t i = 0; i < FNoVals; ++i) {
      if (held < FNoBits) {
        bits = (bits << 8) | (static_cast<uint32_t>(FStream->GetChar()) & 0xFF);
        held += 8;
      }
      held -= FNoBits;
      row[i] = static_cast<uint8_t>((bits >> held) & mask);
    }
  } else {
    std::memset(row, 0, FImageLine.size());  // no such sample depth
  }
  return FImageLine;
}

bool TgtPDImageStream::GetPixel(uint8_t* APix) {
  if (FImgIdx >= FNoVals) {
    GetLine();
    FImgIdx = 0;
  }
  const int32_t n = std::min(FNoComps, static_cast<int32_t>(FImageLine.size()) - FImgIdx);
  if (n > 0) std::memcpy(APix, FImageLine.data() + FImgIdx, static_cast<size_t>(n));
  FImgIdx += FNoComps;
  return true;
}

void TgtPDImageStream::SkipLine() {
  const int64_t bytes = (static_cast<int64_t>(FNoVals) * std::max(FNoBits, 0) + 7) / 8;
  for (int64_t i = 0; i < bytes; ++i) FStream->GetChar();
}

}  // namespace pdf
