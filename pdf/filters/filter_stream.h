#pragma once
// The three roles every stream filter is cut into: a decoder that pulls from
// the stream below it, an encoder, and the filter stream that holds both and
// sits in a chain of streams. The top of a chain owns the chain below it.
// TgtEOFStream stands in for a filter that cannot be decoded.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "pdf/core/streams.h"

namespace pdf {

class TgtEncryptionSettings;

class TgtDecodeBase : public TgtObject {
 public:
  virtual int LookChar() = 0;
  virtual int GetChar() = 0;
  virtual int64_t GetPosition() = 0;
  // The next byte of the undecoded data, or -1.
  virtual int ReadRawChar() = 0;
  // Restarts decoding from the start of the source.
  virtual void Reset() = 0;
};

class TgtDecode : public TgtDecodeBase {
 public:
  int LookChar() override { return 0; }
  int GetChar() override { return 0; }
  int64_t GetPosition() override { return -1; }
  int ReadRawChar() override { return -1; }
  void Reset() override {}
  // Only the decryptor answers true.
  virtual bool CheckPassword(TgtEncryptionSettings* Settings, std::string_view Password);
  // Up to Count decoded bytes, fewer only at the end. Decoders that keep
  // their output in a buffer copy from it in blocks; the default calls
  // GetChar.
  virtual uint32_t Read(uint8_t* Buffer, uint32_t Count);
  // Gives up work buffers kept between reads, ending the data until the next
  // Reset. Decoders without such buffers do nothing.
  virtual void ReleaseBuffers() {}
};

class TgtEncodeBase : public TgtObject {
 public:
  // Encodes the encoder's own source into OutStream.
  virtual uint32_t Write(TgtStream& OutStream, uint32_t Count) = 0;
  virtual uint32_t Write(const uint8_t* Buffer, uint32_t Count);
};

class TgtEncode : public TgtEncodeBase {
 public:
  uint32_t Write(TgtStream& OutStream, uint32_t Count) override;
  uint32_t Write(const uint8_t* Buffer, uint32_t Count) override;
};

// One link of a chain over its source. Positions, base and undecoded streams
// and the platform stream are the source's; SetPosition does nothing; the
// decoded size is unknown (0). When the filter stream owns its source it
// drops its reference to it when it goes.
class TgtFilterStream : public TgtStream {
 public:
  TgtFilterStream(TgtStream* AStream, bool AStreamOwned);
  ~TgtFilterStream() override;

  using TgtStream::Read;
  using TgtStream::Write;
  uint32_t Write(const uint8_t* Buffer, uint32_t Count) override;
  uint32_t Write(TgtStream& OutStream, uint32_t Count) override;
  int LookChar() override;
  int GetChar() override;
  int ReadRawChar() override;
  // Copies from the decoder's buffer: the bytes GetChar would give.
  uint32_t Read(uint8_t* Buffer, uint32_t Count) override;
  int64_t GetPosition() override;
  TgtStream* GetBaseStream() override;
  TgtStream* GetUndecodedStream() override;
  int64_t GetSize() override { return 0; }
  void Reset() override;
  void SetPosition(int64_t, rtl::SeekOrigin) override {}
  rtl::Stream* GetTStream() override;
  void Close() override;

  virtual bool CheckPassword(TgtEncryptionSettings* Settings, std::string_view Password);
  TgtStream* GetNextStream() const { return FStream; }
  TgtDecode* Decoder() const { return FDecoder.get(); }

 protected:
  std::unique_ptr<TgtEncode> FEncoder;
  std::unique_ptr<TgtDecode> FDecoder;
  TgtStream* FStream;
  bool FStreamOwned;
};

// The end of data for a filter that cannot be decoded: look-ahead and block
// reads find nothing, while GetChar still hands out the source's bytes.
class TgtEOFStream : public TgtFilterStream {
 public:
  // Borrows the source.
  explicit TgtEOFStream(TgtStream* AStream);
  // Takes over the caller's reference to the source: the chain builder closes
  // a chain with an end-of-data stream, and the chain must go with it.
  static TgtEOFStream* Over(TgtStream* AStream);

  using TgtFilterStream::Read;
  using TgtFilterStream::Write;
  int LookChar() override { return -1; }
  int GetChar() override;
  uint32_t Read(uint8_t*, uint32_t) override { return 0; }
  uint32_t Write(const uint8_t*, uint32_t) override { return 0; }
  uint32_t Write(TgtStream&, uint32_t) override { return 0; }
  void Reset() override;
  TgtStreamType GetType() override { return stWeird; }
};

// Source bytes read ahead in blocks, for decoders that take their input a
// byte at a time.
class TgtSourceBuffer {
 public:
  void Clear() { pos_ = end_ = 0; }
  // The next source byte, or -1 at its end.
  int Next(TgtStream& ASource) {
    if (pos_ == end_ && !Fill(ASource)) return -1;
    return buf_[pos_++];
  }

 private:
  bool Fill(TgtStream& ASource) {
    pos_ = 0;
    end_ = ASource.Read(buf_, sizeof buf_);
    return end_ > 0;
  }
  uint8_t buf_[4096];
  uint32_t pos_ = 0, end_ = 0;
};

// The most that one whole-stream read collects (font programs, CMaps, joined
// contents, image data copies).
inline constexpr size_t kMaxWholeStream = size_t{256} << 20;

// The rest of the stream's data from its current position, read in blocks.
// More than ACap bytes raises ExOutofMemory "Out of Memory" before the
// collected data grows past the cap.
// The decoders of the chain let go of their work buffers (see
// TgtDecode::ReleaseBuffers) once it has been read to its end.
std::string ReadWholeStream(TgtStream& AStream, size_t ACap = kMaxWholeStream);

// The decoders of the chain from AStream down give up their work buffers: a
// document keeps every stream's filter chain, so a reader done with a stream
// hands the buffers on to the next decoder instead of leaving them idle.
void ReleaseDecodeBuffers(TgtStream* AStream);

}  // namespace pdf
