#include "platform/rtl/streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"

namespace rtl {

Stream::~Stream() = default;

int64_t Stream::Size() {
  int64_t pos = Seek(0, SeekOrigin::Current);
  int64_t size = Seek(0, SeekOrigin::End);
  Seek(pos, SeekOrigin::Beginning);
  return size;
}

void Stream::SetSize(int64_t) {}

void Stream::ReadBuffer(void* buffer, int64_t count) {
  if (count != 0 && Read(buffer, count) != count) throw ReadError(u"Stream read error");
}

void Stream::WriteBuffer(const void* buffer, int64_t count) {
  if (count != 0 && Write(buffer, count) != count) throw WriteError(u"Stream write error");
}

int64_t Stream::CopyFrom(Stream& source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  constexpr int64_t kChunk = 1 << 16;
  std::string buffer(static_cast<size_t>(std::min(count, kChunk)), '\0');
  int64_t left = count;
  while (left > 0) {
    int64_t n = std::min(left, kChunk);
    source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    left -= n;
  }
  return count;
}

std::string Stream::ReadAll() {
  int64_t left = Size() - Position();
  if (left <= 0) return {};
  std::string out(static_cast<size_t>(left), '\0');
  out.resize(static_cast<size_t>(Read(out.data(), left)));
  return out;
}

// ---- MemoryStream ----

int64_t MemoryStream::Read(void* buffer, int64_t count) {
  int64_t size = Size();
  if (count <= 0 || pos_ >= size) return 0;
  int64_t n = std::min(count, size - pos_);
  std::memcpy(buffer, data_.data() + pos_, static_cast<size_t>(n));
  pos_ += n;
  return n;
}

int64_t MemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  int64_t end = pos_ + count;
  if (pos_ == Size()) {
    // At the end: one copy, no zero fill first.
    data_.append(static_cast<const char*>(buffer), static_cast<size_t>(count));
    pos_ = end;
    return count;
  }
  if (end > Size()) data_.resize(static_cast<size_t>(end), '\0');
  std::memcpy(data_.data() + pos_, buffer, static_cast<size_t>(count));
  pos_ = end;
  return count;
}

int64_t MemoryStream::Seek(int64_t offset, SeekOrigin origin) {
  int64_t base = origin == SeekOrigin::Beginning ? 0 : origin == SeekOrigin::Current ? pos_ : Size();
  int64_t target = base + offset;
  if (target < 0) target = 0;  // before the start is not a place to be
  pos_ = target;
  return pos_;
}

void MemoryStream::SetSize(int64_t size) {
  if (size < 0) size = 0;
  data_.resize(static_cast<size_t>(size), '\0');
  if (pos_ > size) pos_ = size;
}

void MemoryStream::Reserve(int64_t size) {
  if (size > 0 && static_cast<size_t>(size) > data_.capacity()) data_.reserve(static_cast<size_t>(size));
}

std::string MemoryStream::TakeBytes() {
  std::string out = std::move(data_);
  Clear();
  return out;
}

void MemoryStream::Clear() {
  data_.clear();
  pos_ = 0;
}

void MemoryStream::LoadFromStream(Stream& source) {
  source.SetPosition(0);
  int64_t size = source.Size();
  data_.assign(static_cast<size_t>(size), '\0');
  if (size) source.ReadBuffer(data_.data(), size);
  pos_ = 0;
}

void MemoryStream::LoadFromFile(const std::u16string& fileName) { LoadFromFile(ToUtf8(fileName)); }

void MemoryStream::LoadFromFile(const std::string& utf8FileName) {
  FileStream file(utf8FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

void MemoryStream::SaveToStream(Stream& target) { target.WriteBuffer(data_.data(), Size()); }

void MemoryStream::SaveToFile(const std::u16string& fileName) { SaveToFile(ToUtf8(fileName)); }

void MemoryStream::SaveToFile(const std::string& utf8FileName) {
  FileStream file(utf8FileName, fmCreate);
  SaveToStream(file);
}

// ---- FileStream ----

FileStream::FileStream(const std::u16string& fileName, uint16_t mode) { Open(ToUtf8(fileName), mode); }

FileStream::FileStream(const std::string& utf8FileName, uint16_t mode) { Open(utf8FileName, mode); }

void FileStream::Open(const std::string& path, uint16_t mode) {
  path_ = path;
  if ((mode & 0xFF00) == fmCreate) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
      throw FileCreateError(u"Cannot create file \"" + FromUtf8(path) + u"\". " +
                            FromUtf8(std::strerror(errno)));
    }
    struct stat st;
    seekable_ = ::fstat(fd_, &st) == 0 && (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode));
    return;
  }
  int access = mode & 3;
  int flags = access == fmOpenWrite ? O_WRONLY : access == fmOpenReadWrite ? O_RDWR : O_RDONLY;
  fd_ = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd_ >= 0) {
    struct stat st;
    const bool known = ::fstat(fd_, &st) == 0;
    seekable_ = known && (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode));
    if (known && S_ISDIR(st.st_mode)) {
      ::close(fd_);
      fd_ = -1;
      errno = EISDIR;
    }
  }
  if (fd_ < 0) {
    throw FileOpenError(u"Cannot open file \"" + FromUtf8(path) + u"\". " +
                        FromUtf8(std::strerror(errno)));
  }
}

FileStream::~FileStream() {
  if (fd_ >= 0) ::close(fd_);
}

int64_t FileStream::Read(void* buffer, int64_t count) {
  int64_t done = 0;
  auto* p = static_cast<char*>(buffer);
  while (done < count) {
    const size_t want = static_cast<size_t>(count - done);
    ssize_t n = seekable_ ? ::pread(fd_, p + done, want, static_cast<off_t>(pos_ + done)) : ::read(fd_, p + done, want);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  if (seekable_) pos_ += done;
  return done;
}

int64_t FileStream::Write(const void* buffer, int64_t count) {
  int64_t done = 0;
  auto* p = static_cast<const char*>(buffer);
  while (done < count) {
    const size_t want = static_cast<size_t>(count - done);
    ssize_t n = seekable_ ? ::pwrite(fd_, p + done, want, static_cast<off_t>(pos_ + done)) : ::write(fd_, p + done, want);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  if (seekable_) pos_ += done;
  return done;
}

int64_t FileStream::Seek(int64_t offset, SeekOrigin origin) {
  if (seekable_ && origin != SeekOrigin::End) {
    // What lseek answers: a place before the start is refused and the
    // position stays.
    int64_t target = offset;
    if (origin == SeekOrigin::Current && __builtin_add_overflow(pos_, offset, &target)) return -1;
    if (target < 0) return -1;
    pos_ = target;
    return pos_;
  }
  int whence = origin == SeekOrigin::Beginning ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
  off_t r = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (r < 0) return -1;
  if (seekable_) pos_ = static_cast<int64_t>(r);
  return static_cast<int64_t>(r);
}

void FileStream::SetSize(int64_t size) {
  int64_t pos = Position();
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    throw WriteError(u"Stream write error");
  }
  if (pos > size) SetPosition(size);
}

}  // namespace rtl
