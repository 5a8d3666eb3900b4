#pragma once
// Byte streams: the abstract stream, a growable memory stream and a file
// stream. Positions and sizes are 64-bit.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

enum class SeekOrigin { Beginning, Current, End };

class Stream {
 public:
  virtual ~Stream();

  // Transfers up to count bytes; returns how many were transferred.
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  // Returns the new position.
  virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;

  virtual int64_t Size();
  virtual void SetSize(int64_t size);
  int64_t Position() { return Seek(0, SeekOrigin::Current); }
  void SetPosition(int64_t pos) { Seek(pos, SeekOrigin::Beginning); }

  // These raise ReadError / WriteError on a short transfer.
  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);
  void WriteBytes(std::string_view bytes) {
    WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  }

  // Copies count bytes from the source's current position; count 0 copies
  // the whole source from its start. Returns the bytes copied.
  int64_t CopyFrom(Stream& source, int64_t count);

  // The rest of the stream from the current position.
  std::string ReadAll();
};

class MemoryStream : public Stream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::string bytes) : data_(std::move(bytes)) {}

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  // Seeking past the end is allowed; a later write zero-fills the gap.
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  int64_t Size() override { return static_cast<int64_t>(data_.size()); }
  void SetSize(int64_t size) override;
  // Room for size bytes in all, so that writes up to there do not move the
  // bytes again; the size itself does not change.
  void Reserve(int64_t size);

  char* Memory() { return data_.data(); }
  const std::string& Bytes() const { return data_; }
  std::string TakeBytes();
  void Clear();

  void LoadFromStream(Stream& source);
  void LoadFromFile(const std::u16string& fileName);
  void LoadFromFile(const std::string& utf8FileName);
  void SaveToStream(Stream& target);
  void SaveToFile(const std::u16string& fileName);
  void SaveToFile(const std::string& utf8FileName);

 private:
  std::string data_;
  int64_t pos_ = 0;
};

// Open modes and share flags, combined with |.
enum : uint16_t {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmShareCompat = 0x0000,
  fmShareExclusive = 0x0010,
  fmShareDenyWrite = 0x0020,
  fmShareDenyRead = 0x0030,
  fmShareDenyNone = 0x0040,
  fmCreate = 0xFF00,
};

class FileStream : public Stream {
 public:
  // Raises FileOpenError / FileCreateError with the path in the message.
  // Share flags are accepted and have no effect here.
  FileStream(const std::u16string& fileName, uint16_t mode);
  FileStream(const std::string& utf8FileName, uint16_t mode);
  ~FileStream() override;
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  void SetSize(int64_t size) override;

  const std::string& FileName() const { return path_; }

 private:
  void Open(const std::string& path, uint16_t mode);
  int fd_ = -1;
  // A file that can seek keeps its position here and reads and writes at
  // it (pread/pwrite): the many seeks of a parser cost no system calls.
  // A pipe or terminal goes through the descriptor's own position.
  bool seekable_ = false;
  int64_t pos_ = 0;
  std::string path_;
};

// Names the platform layer's callers know these classes by.
using TStream = Stream;
using TMemoryStream = MemoryStream;
using TFileStream = FileStream;

}  // namespace rtl
