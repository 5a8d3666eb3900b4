#pragma once
// A window on another byte stream: reads straight from the base stream at its
// current position and, when limited, ends after a given number of bytes. It
// lets a lexer work on a stretch of a larger stream without copying it.
#include <cstdint>

#include "pdf/core/streams.h"

namespace pdf {

class TgtEmbededStream : public TgtBaseStream {
 public:
  // AStream is neither owned nor counted: it must outlive the window.
  TgtEmbededStream(TgtStream* AStream, int64_t ALength, bool ALimited)
      : FStream(AStream), FLength(ALength), FLimited(ALimited) {}

  using TgtStream::Read;
  using TgtStream::Write;
  uint32_t Write(const uint8_t*, uint32_t) override { return 0; }
  // LookChar does not count against the length; GetChar does (an unlimited
  // window's count may go negative, to no effect).
  int LookChar() override { return FLimited && FLength <= 0 ? -1 : FStream->LookChar(); }
  int GetChar() override {
    if (FLimited && FLength <= 0) return -1;
    --FLength;
    return FStream->GetChar();
  }
  int64_t GetPosition() override { return FStream->GetPosition(); }
  // The bytes still allowed.
  int64_t GetSize() override { return FLength; }
  void Reset() override {}
  void SetPosition(int64_t, rtl::SeekOrigin) override {}
  uint32_t Read(uint8_t*, uint32_t) override { return 0; }
  TgtStreamType GetType() override { return stWeird; }
  TgtBaseStream* MakeSubStream(int64_t, int64_t, bool) override { return nullptr; }
  int64_t GetStart() override { return 0; }
  void MoveStart(int64_t) override {}

 private:
  TgtStream* FStream;
  int64_t FLength;
  bool FLimited;
};

}  // namespace pdf
