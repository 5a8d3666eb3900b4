#include "pdf/filters/filter_stream.h"

#include <algorithm>

#include "pdf/core/exceptions.h"

namespace pdf {

bool TgtDecode::CheckPassword(TgtEncryptionSettings*, std::string_view) { return false; }

uint32_t TgtDecode::Read(uint8_t* Buffer, uint32_t Count) {
  uint32_t n = 0;
  for (; n < Count; ++n) {
    const int c = GetChar();
    if (c < 0) break;
    Buffer[n] = static_cast<uint8_t>(c);
  }
  return n;
}

uint32_t TgtEncodeBase::Write(const uint8_t*, uint32_t) { return 0; }
uint32_t TgtEncode::Write(TgtStream&, uint32_t) { return 0; }
uint32_t TgtEncode::Write(const uint8_t*, uint32_t) { return 0; }

// ---- TgtFilterStream -------------------------------------------------------

TgtFilterStream::TgtFilterStream(TgtStream* AStream, bool AStreamOwned)
    : TgtStream(1), FStream(AStream), FStreamOwned(AStreamOwned) {}

TgtFilterStream::~TgtFilterStream() {
  // The decoder and encoder go first: they may still look at the source.
  FDecoder.reset();
  FEncoder.reset();
  if (FStreamOwned) TgtStreamRef(FStream).reset();
}

uint32_t TgtFilterStream::Write(const uint8_t* Buffer, uint32_t Count) {
  return FEncoder ? FEncoder->Write(Buffer, Count) : 0;
}

uint32_t TgtFilterStream::Write(TgtStream& OutStream, uint32_t Count) {
  return FEncoder ? FEncoder->Write(OutStream, Count) : 0;
}

int TgtFilterStream::LookChar() { return FDecoder ? FDecoder->LookChar() : -1; }
int TgtFilterStream::GetChar() { return FDecoder ? FDecoder->GetChar() : -1; }
int TgtFilterStream::ReadRawChar() { return FDecoder ? FDecoder->ReadRawChar() : -1; }

uint32_t TgtFilterStream::Read(uint8_t* Buffer, uint32_t Count) {
  return FDecoder ? FDecoder->Read(Buffer, Count) : 0;
}

int64_t TgtFilterStream::GetPosition() { return FStream ? FStream->GetPosition() : -1; }
TgtStream* TgtFilterStream::GetBaseStream() { return FStream ? FStream->GetBaseStream() : nullptr; }
TgtStream* TgtFilterStream::GetUndecodedStream() { return FStream ? FStream->GetUndecodedStream() : nullptr; }
rtl::Stream* TgtFilterStream::GetTStream() { return FStream ? FStream->GetTStream() : nullptr; }

void TgtFilterStream::Close() {
  if (FStream) FStream->Close();
}

void TgtFilterStream::Reset() {
  if (FDecoder) FDecoder->Reset();
}

bool TgtFilterStream::CheckPassword(TgtEncryptionSettings* Settings, std::string_view Password) {
  return FDecoder ? FDecoder->CheckPassword(Settings, Password) : false;
}

// ---- TgtEOFStream ----------------------------------------------------------

TgtEOFStream::TgtEOFStream(TgtStream* AStream) : TgtFilterStream(AStream, false) {}

TgtEOFStream* TgtEOFStream::Over(TgtStream* AStream) {
  auto* s = new TgtEOFStream(AStream);
  s->FStreamOwned = true;
  return s;
}

int TgtEOFStream::GetChar() { return FStream ? FStream->GetChar() : -1; }

void TgtEOFStream::Reset() {
  if (FStream) FStream->Reset();
}

// ---- whole-stream read -----------------------------------------------------

std::string ReadWholeStream(TgtStream& AStream, size_t ACap) {
  // Blocks go through a buffer on the stack: the result is allocated at the
  // size read (a short stream, such as an object stream, in one exact
  // allocation), never zero-filled ahead of the read.
  constexpr size_t kBlock = 1 << 15;
  uint8_t block[kBlock];
  std::string data;
  for (;;) {
    const size_t used = data.size();
    // One byte past the cap tells a stream of exactly ACap bytes from a
    // longer one.
    const size_t want = std::min(kBlock, ACap - used + 1);
    const uint32_t got = AStream.Read(block, static_cast<uint32_t>(want));
    if (used + got > ACap) throw ExOutofMemory();
    try {
      data.append(reinterpret_cast<const char*>(block), got);
    } catch (const std::bad_alloc&) {
      throw ExOutofMemory();
    }
    if (got < want) {
      ReleaseDecodeBuffers(&AStream);
      return data;
    }
  }
}

void ReleaseDecodeBuffers(TgtStream* AStream) {
  for (TgtStream* s = AStream; s;) {
    auto* filter = dynamic_cast<TgtFilterStream*>(s);
    if (!filter) break;
    if (filter->Decoder()) filter->Decoder()->ReleaseBuffers();
    s = filter->GetNextStream();
  }
}

}  // namespace pdf
