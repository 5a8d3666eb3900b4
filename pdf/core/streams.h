#pragma once
// The PDF core's byte streams: TgtStream, the reference-counted stream with
// one byte of look-ahead that every filter stream derives from, and the two
// byte streams over platform streams, TgtMemoryStream and TgtFileStream (a
// 256-byte window). Both show sub-ranges of their platform stream as streams
// of their own without copying. Positions are absolute positions in the
// platform stream; -1 is the only end-of-data signal.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "pdf/core/object.h"
#include "platform/rtl/streams.h"

namespace pdf {

enum TgtStreamType {
  stFile,
  stASCIIHex,
  stASCII85,
  stLZW,
  stRunLength,
  stCCITTFax,
  stDCT,
  stFlate,
  stJBIG2,
  stJPX,
  stCrypt,
  stWeird,
};

// The virtual operations are declared in the order filter streams override
// them. Read and Write are overloaded: a class that overrides one overload
// brings the others back with `using TgtStream::Read;` / `using TgtStream::Write;`.
class TgtStream : public TgtObject {
 public:
  // The concrete streams start with one reference, held by their creator.
  explicit TgtStream(int32_t initialRef = 1) : FRef(initialRef) {}
  TgtStream(const TgtStream&) = delete;
  TgtStream& operator=(const TgtStream&) = delete;

  virtual uint32_t Write(const uint8_t* Buffer, uint32_t Count) = 0;
  // The next byte (0..255) without consuming it; -1 at the end.
  virtual int LookChar() = 0;
  virtual int GetChar() = 0;
  virtual int64_t GetPosition() = 0;
  // The innermost byte stream under any filters.
  virtual TgtStream* GetBaseStream() = 0;
  // The stream that yields the data before decoding.
  virtual TgtStream* GetUndecodedStream() = 0;
  virtual int64_t GetSize() = 0;
  // Back to the first byte of the stream's data.
  virtual void Reset() = 0;
  virtual void SetPosition(int64_t APosition, rtl::SeekOrigin ADirection) = 0;
  // Count bytes into Buffer from its first character, bytes beyond those read
  // set to 0; a Buffer shorter than Count raises ExInvalidBuffer.
  virtual uint32_t Read(std::string& Buffer, uint32_t Count);
  // Up to Count bytes read and written to OutStream.
  virtual uint32_t Read(TgtStream& OutStream, uint32_t Count);
  // Up to Count bytes, fewer only at the end; the base calls GetChar.
  virtual uint32_t Read(uint8_t* Buffer, uint32_t Count);
  virtual uint32_t Write(std::string_view Buffer);
  // 0 in the base.
  virtual uint32_t Write(uint8_t AByte);
  // Encoders write their source's data encoded into OutStream; 0 in the base.
  virtual uint32_t Write(TgtStream& OutStream, uint32_t Count);
  // The platform stream underneath; none in the base.
  virtual rtl::Stream* GetTStream();
  virtual void Close();
  // One line of at most Count bytes: LF and CR LF end it and are not stored
  // (the LF of a CR LF is left unread); a lone CR is stored. Returns the
  // number of bytes stored.
  virtual uint32_t ReadLine(uint8_t* Buffer, int32_t Count);
  virtual int ReadRawChar();
  virtual TgtStreamType GetType() = 0;

  // Reads Stream to its end and writes everything with one Write, whose
  // result it returns; Count (0: the platform stream's size) is only a hint.
  uint32_t CopyFrom(TgtStream& Stream, uint32_t Count);

  // The new count. Whoever brings it to 0 deletes the stream (TgtStreamRef
  // does this).
  int32_t IncRef() { return ++FRef; }
  int32_t DecRef() { return --FRef; }
  int32_t RefCount() const { return FRef; }

 private:
  int32_t FRef;
};

// Holds one reference to a stream and drops it when it goes; the stream is
// deleted when that was the last one.
class TgtStreamRef {
 public:
  TgtStreamRef() = default;
  // Takes over a reference the caller holds (a new stream's first one).
  explicit TgtStreamRef(TgtStream* adopted) noexcept : p_(adopted) {}
  // Adds a reference of its own.
  static TgtStreamRef Share(TgtStream* stream) {
    if (stream) stream->IncRef();
    return TgtStreamRef(stream);
  }
  TgtStreamRef(const TgtStreamRef& other) : p_(other.p_) {
    if (p_) p_->IncRef();
  }
  TgtStreamRef(TgtStreamRef&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
  TgtStreamRef& operator=(TgtStreamRef other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~TgtStreamRef() { reset(); }

  void reset(TgtStream* adopted = nullptr);
  // Gives up the reference without dropping it.
  TgtStream* release() noexcept {
    TgtStream* p = p_;
    p_ = nullptr;
    return p;
  }
  TgtStream* get() const noexcept { return p_; }
  TgtStream* operator->() const noexcept { return p_; }
  TgtStream& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

 private:
  TgtStream* p_ = nullptr;
};

// The base of the byte streams: their own base and undecoded stream.
class TgtBaseStream : public TgtStream {
 public:
  using TgtStream::TgtStream;
  TgtStream* GetBaseStream() override { return this; }
  TgtStream* GetUndecodedStream() override { return this; }
  // A new stream (one reference, the caller's) over the same platform stream.
  virtual TgtBaseStream* MakeSubStream(int64_t AStart, int64_t ALength, bool ALimited) = 0;
  virtual int64_t GetStart() = 0;
  virtual void MoveStart(int64_t Delta) = 0;
};

// Over a platform memory stream, whose position is the stream's position (so
// sub-streams share it). An owned memory stream lives as long as the stream
// or any of its sub-streams.
class TgtMemoryStream : public TgtBaseStream {
 public:
  TgtMemoryStream(rtl::MemoryStream* AMemStream, int64_t AStart, int64_t ALength, bool ALimited, bool AIsOwned);
  // Start 0, not limited.
  TgtMemoryStream(rtl::MemoryStream* AMemStream, bool AIsOwned);
  ~TgtMemoryStream() override;

  using TgtStream::Read;
  using TgtStream::Write;
  uint32_t Write(const uint8_t* Buffer, uint32_t Count) override;
  uint32_t Write(uint8_t AByte) override;
  int LookChar() override;
  int GetChar() override;
  uint32_t Read(uint8_t* Buffer, uint32_t Count) override;
  int64_t GetPosition() override;
  int64_t GetSize() override;
  void Reset() override;
  void SetPosition(int64_t APosition, rtl::SeekOrigin ADirection) override;
  rtl::Stream* GetTStream() override { return FMemStream; }
  void Close() override;
  TgtStreamType GetType() override { return stFile; }
  TgtBaseStream* MakeSubStream(int64_t AStart, int64_t ALength, bool ALimited) override;
  int64_t GetStart() override { return FStart; }
  void MoveStart(int64_t Delta) override;
  // The unread bytes up to where reading stops, for a reader that scans
  // them in place (a decoded content stream is read token by token); Skip
  // consumes N of them. Returns the stream position of Begin.
  int64_t Window(const uint8_t*& Begin, const uint8_t*& End);
  void Skip(int32_t N);

 private:
  TgtMemoryStream(std::shared_ptr<rtl::MemoryStream> owner, rtl::MemoryStream* mem, int64_t AStart, int64_t ALength,
                  bool ALimited);
  // Where reading stops.
  int64_t End();

  std::shared_ptr<rtl::MemoryStream> owner_;  // set when the platform stream is owned
  rtl::MemoryStream* FMemStream;
  int64_t FStart, FLength;
  bool FLimited;
  bool FisSaved = false;
};

// A 256-byte window over any platform stream, which it never frees and which
// must outlive it and its sub-streams. Refills come from a read cache of
// 64 KiB blocks (a few per stream, 1 MiB for all streams of the process
// together) shared by all sub-streams of one stream; writes are
// buffered and reach the platform stream before anything reads or seeks it,
// on Close, Flush and GetTStream. The destructor flushes too but swallows a
// failure, so a writer calls Close or Flush itself.
class TgtFileStream final : public TgtBaseStream {
 public:
  TgtFileStream(rtl::Stream& FileStream, int64_t AStart, int64_t ALength, bool ALimited);
  ~TgtFileStream() override;

  using TgtStream::Read;
  using TgtStream::Write;
  uint32_t Write(const uint8_t* Buffer, uint32_t Count) override;
  uint32_t Write(uint8_t AByte) override;
  // Defined here so that a caller that knows the concrete type (the lexer)
  // reads a byte without a call.
  int LookChar() override {
    if (FBufferIndex >= FBufferCount && !Refill()) return -1;
    return FBuffer[FBufferIndex];
  }
  int GetChar() override {
    if (FBufferIndex >= FBufferCount && !Refill()) return -1;
    return FBuffer[FBufferIndex++];
  }
  uint32_t Read(uint8_t* Buffer, uint32_t Count) override;
  // The window's unread bytes, for a reader that scans them in place (empty
  // until a LookChar or GetChar fills it); Skip consumes N of them.
  const uint8_t* WindowBegin() const { return FBuffer.get() + FBufferIndex; }
  const uint8_t* WindowEnd() const { return FBuffer.get() + FBufferCount; }
  void Skip(int32_t N) { FBufferIndex += N; }
  // The window position; after a write, the position of the next byte
  // written.
  int64_t GetPosition() override;
  int64_t GetSize() override;
  void Reset() override;
  // Empties the window; SeekOrigin::Current counts from GetPosition().
  void SetPosition(int64_t APosition, rtl::SeekOrigin ADirection) override;
  rtl::Stream* GetTStream() override;
  void Close() override;
  TgtStreamType GetType() override { return stFile; }
  TgtBaseStream* MakeSubStream(int64_t AStart, int64_t ALength, bool ALimited) override;
  int64_t GetStart() override { return FStart; }
  void MoveStart(int64_t Delta) override;
  // The length of a limited range (-1 when unlimited), as given: a caller
  // sizing a buffer by it also bounds it by the file.
  int64_t RangeLength() const { return FLimited ? FLength : -1; }
  // Shows another range of the same platform stream, read from its start
  // after the next Reset.
  void SetRange(int64_t AStart, int64_t ALength, bool ALimited);

  // Hands buffered writes to the platform stream; raises rtl::WriteError
  // when it refuses them.
  void Flush();

  static constexpr int kWindow = 256;
  // The bytes the read cache holds for all file streams of the process.
  static int64_t CachedBytes();

 private:
  struct Shared;
  TgtFileStream(std::shared_ptr<Shared> shared, int64_t AStart, int64_t ALength, bool ALimited);
  bool Refill();
  void EmptyWindowAt(int64_t position);

  std::shared_ptr<Shared> shared_;
  int64_t FStart, FLength;
  bool FLimited;
  bool FIsSaved = false;
  bool writing_ = false;  // written since last positioned: GetPosition follows the writes
  int32_t FBufferIndex = 0, FBufferCount = 0;
  int64_t FBufferPos, FPosition, FAbsPos;
  std::unique_ptr<uint8_t[]> FBuffer;  // the window, made on the first refill
};

}  // namespace pdf
