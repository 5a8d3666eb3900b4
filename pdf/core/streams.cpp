#include "pdf/core/streams.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <typeinfo>
#include <vector>

#include "pdf/core/exceptions.h"

namespace pdf {

namespace {

constexpr uint32_t kCopyChunk = 1 << 16;

// A block of Count bytes, ExOutofMemory when it cannot be had.
std::vector<uint8_t> Allocate(size_t count) {
  try {
    return std::vector<uint8_t>(count);
  } catch (const std::bad_alloc&) {
    throw ExOutofMemory();
  } catch (const std::length_error&) {
    throw ExOutofMemory();
  }
}

}  // namespace

// ---- TgtStream -------------------------------------------------------------

uint32_t TgtStream::Read(uint8_t* Buffer, uint32_t Count) {
  uint32_t n = 0;
  for (; n < Count; ++n) {
    const int c = GetChar();
    if (c < 0) break;
    Buffer[n] = static_cast<uint8_t>(c);
  }
  return n;
}

uint32_t TgtStream::Read(std::string& Buffer, uint32_t Count) {
  if (Buffer.size() < Count) throw ExInvalidBuffer();
  std::vector<uint8_t> bytes = Allocate(Count);
  const uint32_t n = Read(bytes.data(), Count);
  if (Count) std::memcpy(Buffer.data(), bytes.data(), Count);
  return n;
}

uint32_t TgtStream::Read(TgtStream& OutStream, uint32_t Count) {
  std::vector<uint8_t> bytes = Allocate(std::min(Count, kCopyChunk));
  uint32_t total = 0;
  while (total < Count) {
    const uint32_t want = std::min<uint32_t>(Count - total, static_cast<uint32_t>(bytes.size()));
    const uint32_t got = Read(bytes.data(), want);
    if (got) OutStream.Write(bytes.data(), got);
    total += got;
    if (got < want) break;
  }
  return total;
}

uint32_t TgtStream::Write(std::string_view Buffer) {
  return Write(reinterpret_cast<const uint8_t*>(Buffer.data()), static_cast<uint32_t>(Buffer.size()));
}

uint32_t TgtStream::Write(uint8_t) { return 0; }
uint32_t TgtStream::Write(TgtStream&, uint32_t) { return 0; }
rtl::Stream* TgtStream::GetTStream() { return nullptr; }
void TgtStream::Close() {}
int TgtStream::ReadRawChar() { return -1; }

uint32_t TgtStream::ReadLine(uint8_t* Buffer, int32_t Count) {
  if (LookChar() < 0) return 0;
  uint32_t n = 0;
  for (int32_t i = 0; i < Count; ++i) {
    const int c = GetChar();
    if (c < 0 || c == '\n') break;
    if (c == '\r' && LookChar() == '\n') break;
    Buffer[n++] = static_cast<uint8_t>(c);
  }
  return n;
}

uint32_t TgtStream::CopyFrom(TgtStream& Stream, uint32_t Count) {
  // Read in blocks into a buffer that grows geometrically; the hint only
  // sizes the first block, the copy always runs to the end of Stream.
  int64_t hint = Count;
  if (hint == 0) {
    rtl::Stream* platform = Stream.GetTStream();
    hint = platform ? platform->Size() : 0;
  }
  size_t capacity = static_cast<size_t>(std::clamp<int64_t>(hint, 256, kCopyChunk * 16));
  std::vector<uint8_t> bytes = Allocate(capacity);
  size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      try {
        bytes.resize(bytes.size() * 2);
      } catch (const std::bad_alloc&) {
        throw ExOutofMemory();
      }
    }
    const uint32_t want = static_cast<uint32_t>(std::min<size_t>(bytes.size() - used, UINT32_MAX));
    const uint32_t got = Stream.Read(bytes.data() + used, want);
    used += got;
    if (got < want) break;
  }
  return Write(bytes.data(), static_cast<uint32_t>(used));
}

void TgtStreamRef::reset(TgtStream* adopted) {
  TgtStream* old = p_;
  p_ = adopted;
  if (old && old->DecRef() <= 0) delete old;
}

// ---- TgtMemoryStream -------------------------------------------------------

TgtMemoryStream::TgtMemoryStream(rtl::MemoryStream* AMemStream, int64_t AStart, int64_t ALength, bool ALimited,
                                 bool AIsOwned)
    : TgtMemoryStream(AIsOwned ? std::shared_ptr<rtl::MemoryStream>(AMemStream) : nullptr, AMemStream, AStart,
                      ALength, ALimited) {}

TgtMemoryStream::TgtMemoryStream(rtl::MemoryStream* AMemStream, bool AIsOwned)
    : TgtMemoryStream(AMemStream, 0, 0, false, AIsOwned) {}

TgtMemoryStream::TgtMemoryStream(std::shared_ptr<rtl::MemoryStream> owner, rtl::MemoryStream* mem, int64_t AStart,
                                 int64_t ALength, bool ALimited)
    : owner_(std::move(owner)), FMemStream(mem), FStart(AStart), FLength(ALength), FLimited(ALimited) {
  FMemStream->SetPosition(FStart);
}

TgtMemoryStream::~TgtMemoryStream() { Close(); }

int64_t TgtMemoryStream::End() {
  const int64_t size = FMemStream->Size();
  return FLimited ? std::min(size, FStart + FLength) : size;
}

int TgtMemoryStream::LookChar() {
  const int64_t pos = FMemStream->Position();
  if (pos < 0 || pos >= End()) return -1;
  return static_cast<uint8_t>(FMemStream->Bytes()[static_cast<size_t>(pos)]);
}

int TgtMemoryStream::GetChar() {
  const int c = LookChar();
  if (c >= 0) FMemStream->Seek(1, rtl::SeekOrigin::Current);
  return c;
}

int64_t TgtMemoryStream::Window(const uint8_t*& Begin, const uint8_t*& End) {
  // The bytes' own size, not the stream's virtual one: this is asked per token.
  const std::string& bytes = FMemStream->Bytes();
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto size = static_cast<int64_t>(bytes.size());
  const int64_t end = std::max<int64_t>(0, FLimited ? std::min(size, FStart + FLength) : size);
  const int64_t pos = std::clamp<int64_t>(FMemStream->Position(), 0, end);
  Begin = data + pos;
  // Within reach of a 32-bit Skip.
  End = data + std::min(end, pos + (int64_t{1} << 30));
  return pos;
}

void TgtMemoryStream::Skip(int32_t N) { FMemStream->Seek(N, rtl::SeekOrigin::Current); }

uint32_t TgtMemoryStream::Read(uint8_t* Buffer, uint32_t Count) {
  const int64_t pos = FMemStream->Position();
  const int64_t n = std::clamp<int64_t>(End() - pos, 0, Count);
  if (n == 0) return 0;
  std::memcpy(Buffer, FMemStream->Bytes().data() + pos, static_cast<size_t>(n));
  FMemStream->SetPosition(pos + n);
  return static_cast<uint32_t>(n);
}

uint32_t TgtMemoryStream::Write(const uint8_t* Buffer, uint32_t Count) {
  return static_cast<uint32_t>(FMemStream->Write(Buffer, Count));
}

uint32_t TgtMemoryStream::Write(uint8_t AByte) { return static_cast<uint32_t>(FMemStream->Write(&AByte, 1)); }

int64_t TgtMemoryStream::GetPosition() { return FMemStream->Position(); }
int64_t TgtMemoryStream::GetSize() { return FMemStream->Size(); }

void TgtMemoryStream::Reset() {
  FMemStream->SetPosition(FStart);
  FisSaved = true;
}

void TgtMemoryStream::SetPosition(int64_t APosition, rtl::SeekOrigin ADirection) {
  FMemStream->Seek(APosition, ADirection);
}

void TgtMemoryStream::Close() {
  if (!FisSaved) return;
  FMemStream->SetPosition(FStart);
  FisSaved = false;
}

TgtBaseStream* TgtMemoryStream::MakeSubStream(int64_t AStart, int64_t ALength, bool ALimited) {
  return new TgtMemoryStream(owner_, FMemStream, AStart, ALength, ALimited);
}

void TgtMemoryStream::MoveStart(int64_t Delta) {
  FStart += Delta;
  FMemStream->SetPosition(FStart);
}

// ---- TgtFileStream ---------------------------------------------------------

namespace {

// The read cache of all file streams in the process: aligned blocks of their
// platform streams, bounded in bytes together, so that many documents open at
// once (a merge of a hundred small files) share one budget instead of each
// keeping blocks of its own. A block never changes once cached: a reader pins
// it with its shared_ptr and copies from it outside the lock, and a write over
// it only takes it out of the cache. The platform streams are read outside the
// lock too, so a platform stream that itself reads a file stream cannot
// deadlock. The buffers of dropped blocks are kept for the next blocks read:
// freeing and allocating them anew would leave holes in the heap between
// the small objects allocated meanwhile.
class BlockCache {
 public:
  static constexpr int64_t kBlock = 1 << 16;
  // A stream's own blocks at most, as a single document kept before the
  // cache was shared, and the bytes of all blocks together.
  static constexpr int kPerOwner = 4;
  static constexpr size_t kMaxBlocks = 16;

  struct Block {
    const void* owner = nullptr;
    int64_t start = 0;
    int64_t count = 0;
    uint64_t used = 0;  // under the lock
    std::unique_ptr<uint8_t[]> data;
  };

  // Never destroyed: a file stream in a static may outlive any other static.
  static BlockCache& Instance() {
    static BlockCache* cache = new BlockCache;
    return *cache;
  }

  std::shared_ptr<Block> Find(const void* owner, int64_t start) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& b : blocks_)
      if (b->owner == owner && b->start == start) {
        b->used = ++clock_;
        return b;
      }
    return nullptr;
  }

  // A buffer of kBlock bytes, not zeroed, for a block of owner: room for it
  // is made first, so that the buffer of the block dropped serves again.
  std::unique_ptr<uint8_t[]> TakeBuffer(const void* owner) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      Trim(owner, nullptr, 1);
      if (!spare_.empty()) {
        std::unique_ptr<uint8_t[]> buffer = std::move(spare_.back());
        spare_.pop_back();
        return buffer;
      }
    }
    return std::make_unique_for_overwrite<uint8_t[]>(kBlock);
  }

  void Add(const std::shared_ptr<Block>& block) {
    std::lock_guard<std::mutex> lock(mutex_);
    block->used = ++clock_;
    blocks_.push_back(block);
    Trim(block->owner, block.get(), 0);
  }

  // Drops the owner's blocks that overlap [from, from + count); count < 0:
  // all of them.
  void Forget(const void* owner, int64_t from, int64_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = blocks_.size(); i-- > 0;) {
      const Block& b = *blocks_[i];
      if (b.owner == owner && (count < 0 || (b.start < from + count && from < b.start + kBlock))) Drop(i);
    }
    // Kept buffers go with the last file stream.
    if (blocks_.empty()) spare_.clear();
  }

  int64_t Bytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int64_t>(blocks_.size() + spare_.size()) * kBlock;
  }

 private:
  // Drops least recently used blocks other than keep until owner has room
  // for `room` more blocks, and so has the cache.
  void Trim(const void* owner, const Block* keep, size_t room) {
    size_t own = 0;
    for (const auto& b : blocks_) own += b->owner == owner;
    for (; own + room > kPerOwner && own > 0; --own) Evict(owner, keep);
    while (blocks_.size() + room > kMaxBlocks && Evict(nullptr, keep)) {
    }
  }

  // Drops the least recently used block, of owner only when given, never keep.
  bool Evict(const void* owner, const Block* keep) {
    auto victim = blocks_.end();
    for (auto it = blocks_.begin(); it != blocks_.end(); ++it) {
      if (it->get() == keep || (owner && (*it)->owner != owner)) continue;
      if (victim == blocks_.end() || (*it)->used < (*victim)->used) victim = it;
    }
    if (victim == blocks_.end()) return false;
    Drop(static_cast<size_t>(victim - blocks_.begin()));
    return true;
  }

  // Takes block i out; its buffer is kept unless a reader still copies from it.
  void Drop(size_t i) {
    std::shared_ptr<Block> b = std::move(blocks_[i]);
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(i));
    if (b.use_count() == 1 && blocks_.size() + spare_.size() < kMaxBlocks) spare_.push_back(std::move(b->data));
  }

  std::mutex mutex_;
  std::vector<std::shared_ptr<Block>> blocks_;
  std::vector<std::unique_ptr<uint8_t[]>> spare_;
  uint64_t clock_ = 0;
};

}  // namespace

// What the streams over one platform stream share: the platform stream, its
// blocks in the read cache and the buffered writes. Every access to the
// platform stream other than a buffered write flushes first, so while writes
// are pending the platform stream stands where they begin.
struct TgtFileStream::Shared {
  static constexpr int64_t kBlock = BlockCache::kBlock;
  static constexpr size_t kWriteBuffer = 1 << 16;
  using Block = BlockCache::Block;

  explicit Shared(rtl::Stream& f)
      : file(f), memory(typeid(f) == typeid(rtl::MemoryStream) ? static_cast<rtl::MemoryStream*>(&f) : nullptr) {}
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;
  ~Shared() { BlockCache::Instance().Forget(this, 0, -1); }

  rtl::Stream& file;
  // Set when the platform stream is a plain memory stream: reads copy from
  // its bytes, which a block cache would only duplicate. (A class derived
  // from it may read differently, so it goes through the cache.)
  rtl::MemoryStream* memory;
  std::string pending;
  int64_t pendingStart = 0;
  // The platform stream's size as last asked, -1 once anything may have
  // changed it: every parse asks, and asking costs system calls.
  int64_t size = -1;

  int64_t Size() {
    Flush();
    if (size < 0) size = file.Size();
    return size;
  }

  int64_t PlatformPosition() {
    return pending.empty() ? file.Position() : pendingStart + static_cast<int64_t>(pending.size());
  }

  void Write(const uint8_t* data, uint32_t count) {
    size = -1;
    if (pending.empty()) pendingStart = file.Position();
    if (pending.size() + count > kWriteBuffer) {
      Flush();
      if (count >= kWriteBuffer) {
        Forget(file.Position(), count);
        file.WriteBuffer(data, count);
        return;
      }
      pendingStart = file.Position();
    }
    pending.append(reinterpret_cast<const char*>(data), count);
  }

  void Flush() {
    if (pending.empty()) return;
    std::string bytes;
    bytes.swap(pending);
    Forget(pendingStart, static_cast<int64_t>(bytes.size()));
    file.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  }

  // Drops the cached blocks that a write over [from, from + count) touches.
  void Forget(int64_t from, int64_t count) {
    BlockCache::Instance().Forget(this, from, count);
  }

  std::shared_ptr<Block> Load(int64_t blockStart) {
    BlockCache& cache = BlockCache::Instance();
    std::shared_ptr<Block> b = cache.Find(this, blockStart);
    if (!b) {
      Flush();
      b = std::make_shared<Block>();
      b->owner = this;
      b->start = blockStart;
      // Only the first count bytes, read from the file, are looked at.
      b->data = cache.TakeBuffer(this);
      // Reading through the cache leaves the platform position where it was.
      const int64_t saved = file.Position();
      b->count = file.Seek(blockStart, rtl::SeekOrigin::Beginning) == blockStart
                     ? std::clamp<int64_t>(file.Read(b->data.get(), kBlock), 0, kBlock)
                     : 0;
      file.Seek(saved, rtl::SeekOrigin::Beginning);
      cache.Add(b);
    }
    return b;
  }

  // Up to count bytes at pos; fewer only at the end of the platform stream.
  int64_t ReadAt(int64_t pos, uint8_t* out, int64_t count) {
    Flush();  // a cached block may lie under pending writes
    if (memory) {
      const std::string& bytes = memory->Bytes();
      const int64_t n = pos < 0 ? 0 : std::clamp<int64_t>(static_cast<int64_t>(bytes.size()) - pos, 0, count);
      if (n > 0) std::memcpy(out, bytes.data() + pos, static_cast<size_t>(n));
      return n;
    }
    int64_t done = 0;
    while (done < count && pos >= 0) {
      const int64_t blockStart = pos - pos % kBlock;
      const std::shared_ptr<Block> b = Load(blockStart);
      const int64_t offset = pos - blockStart;
      const int64_t n = std::min(b->count - offset, count - done);
      if (n <= 0) break;
      std::memcpy(out + done, b->data.get() + offset, static_cast<size_t>(n));
      done += n;
      pos += n;
    }
    return done;
  }
};

int64_t TgtFileStream::CachedBytes() { return BlockCache::Instance().Bytes(); }

TgtFileStream::TgtFileStream(rtl::Stream& FileStream, int64_t AStart, int64_t ALength, bool ALimited)
    : TgtFileStream(std::make_shared<Shared>(FileStream), AStart, ALength, ALimited) {}

TgtFileStream::TgtFileStream(std::shared_ptr<Shared> shared, int64_t AStart, int64_t ALength, bool ALimited)
    : shared_(std::move(shared)),
      FStart(AStart),
      FLength(ALength),
      FLimited(ALimited),
      FBufferPos(AStart),
      FPosition(AStart),
      FAbsPos(AStart) {
  shared_->Flush();
  shared_->file.Seek(FStart, rtl::SeekOrigin::Beginning);
}

TgtFileStream::~TgtFileStream() {
  try {
    Close();
  } catch (...) {
    // A destructor cannot report it; writers call Close or Flush first.
  }
}

void TgtFileStream::EmptyWindowAt(int64_t position) {
  FBufferIndex = FBufferCount = 0;
  FAbsPos = FBufferPos = FPosition = position;
  writing_ = false;
}

bool TgtFileStream::Refill() {
  FBufferPos += FBufferCount - FBufferIndex;
  const int64_t end = FStart + FLength;
  if (FLimited && (end <= FAbsPos || end <= FPosition + FBufferIndex)) return false;
  int64_t amount = kWindow;
  if (FLimited && FAbsPos + kWindow > end) amount = end - FAbsPos;
  if (!FBuffer) FBuffer = std::make_unique_for_overwrite<uint8_t[]>(kWindow);
  const int64_t c = shared_->ReadAt(FAbsPos, FBuffer.get(), amount);
  FPosition += FBufferIndex;
  FAbsPos += c;
  FBufferIndex = 0;
  FBufferCount = static_cast<int32_t>(c);
  writing_ = false;
  return c != 0;
}

uint32_t TgtFileStream::Read(uint8_t* Buffer, uint32_t Count) {
  uint32_t done = 0;
  while (done < Count) {
    if (FBufferIndex >= FBufferCount && !Refill()) break;
    const uint32_t n = std::min<uint32_t>(Count - done, static_cast<uint32_t>(FBufferCount - FBufferIndex));
    std::memcpy(Buffer + done, FBuffer.get() + FBufferIndex, n);
    FBufferIndex += static_cast<int32_t>(n);
    done += n;
  }
  return done;
}

uint32_t TgtFileStream::Write(const uint8_t* Buffer, uint32_t Count) {
  shared_->Write(Buffer, Count);
  writing_ = true;
  return Count;
}

uint32_t TgtFileStream::Write(uint8_t AByte) { return Write(&AByte, 1); }

int64_t TgtFileStream::GetPosition() {
  // A stream that has only been written reports where the next byte goes.
  if (writing_) return shared_->PlatformPosition();
  return FPosition + FBufferIndex;
}

int64_t TgtFileStream::GetSize() { return shared_->Size(); }

void TgtFileStream::Reset() {
  shared_->Flush();
  shared_->file.Seek(FStart, rtl::SeekOrigin::Beginning);
  EmptyWindowAt(FStart);
  FIsSaved = true;
}

void TgtFileStream::SetPosition(int64_t APosition, rtl::SeekOrigin ADirection) {
  // Relative to where this stream reads or writes, not to wherever the
  // shared platform stream happens to stand.
  if (ADirection == rtl::SeekOrigin::Current) {
    APosition += GetPosition();
    ADirection = rtl::SeekOrigin::Beginning;
  }
  shared_->Flush();
  int64_t pos = shared_->file.Seek(APosition, ADirection);
  if (pos < 0) pos = shared_->file.Position();  // a refused seek leaves the position
  EmptyWindowAt(pos);
}

rtl::Stream* TgtFileStream::GetTStream() {
  shared_->Flush();
  shared_->size = -1;  // the caller may change it
  return &shared_->file;
}

void TgtFileStream::Close() {
  shared_->Flush();
  shared_->file.Seek(FStart, rtl::SeekOrigin::Beginning);
}

void TgtFileStream::Flush() { shared_->Flush(); }

TgtBaseStream* TgtFileStream::MakeSubStream(int64_t AStart, int64_t ALength, bool ALimited) {
  return new TgtFileStream(shared_, AStart, ALength, ALimited);
}

void TgtFileStream::SetRange(int64_t AStart, int64_t ALength, bool ALimited) {
  FStart = AStart;
  FLength = ALength;
  FLimited = ALimited;
  EmptyWindowAt(FStart);
}

void TgtFileStream::MoveStart(int64_t Delta) {
  FStart += Delta;
  EmptyWindowAt(FStart);
}

}  // namespace pdf
