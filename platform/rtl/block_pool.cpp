// Storage for the many small objects of a document (PDF objects, rich-text
// items): a document is read into hundreds of thousands of them that live
// until it closes, and the general heap spends more on each of them than
// making it does. Here each thread keeps a free list per size (16-byte
// steps up to 512 bytes) and carves new blocks from 64 KiB slabs. A thread
// hands its free blocks of a size to a shared list once it holds more than
// a few thousand of them, and all of them when it ends; threads draw on that
// list before they carve a new slab. So blocks freed by a thread that makes
// few objects (one that closes documents others read) are used again. Slabs
// are kept for the life of the program, as the general heap keeps small
// blocks.
//
// Under AddressSanitizer the objects come from the general heap, so that use
// after free, overflows and leaks of objects are still found.
#include <sys/mman.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "platform/rtl/block_pool.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUIRELLE_BLOCK_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUIRELLE_BLOCK_POOL 0
#endif
#endif
#ifndef QUIRELLE_BLOCK_POOL
#define QUIRELLE_BLOCK_POOL 1
#endif

namespace rtl {

#if QUIRELLE_BLOCK_POOL

namespace {

constexpr size_t kGrain = 16;
constexpr size_t kClasses = 32;  // blocks of 16 to 512 bytes: a page's entry list fits
constexpr size_t kSlabBytes = size_t{64} << 10;
// Slabs are cut from regions of one huge page where the system grants them:
// a large document's objects take thousands of 4 KiB pages otherwise, and
// the first touch of each is a page fault that costs more than the objects
// made on it. At most one region is partly used. The first slabs come from
// the general heap: a small document would pay for a whole huge page.
constexpr size_t kRegionBytes = size_t{2} << 20;
constexpr size_t kHeapSlabs = kRegionBytes / kSlabBytes;
constexpr uint32_t kHandOver = 4096;  // free blocks of one size a thread keeps

struct FreeBlock {
  FreeBlock* next;
};

// Blocks handed over by threads, and every slab (kept reachable).
struct SharedPool {
  std::mutex lock;
  FreeBlock* free[kClasses] = {};
  std::atomic<bool> any[kClasses] = {};
  std::vector<void*> slabs;
  char* region = nullptr;  // the rest of the current region
  char* regionEnd = nullptr;
};

SharedPool& Shared() {
  static SharedPool* pool = new SharedPool;  // never destroyed: objects may go after static destructors
  return *pool;
}

// Trivially destructible, so that it can still be used after the thread's
// destructors have run (an object freed by a static destructor).
struct LocalPool {
  FreeBlock* free[kClasses];
  // The last block of each list while it is not empty: a list is handed
  // over whole, and walking thousands of freed blocks to find its end
  // costs a cache miss each.
  FreeBlock* last[kClasses];
  uint32_t freed[kClasses];  // blocks pushed since the list was last handed over
  char* bump;
  char* end;
  bool armed;  // the hand-back below is registered
  bool ended;  // the hand-back has run: go to the shared list
};
thread_local LocalPool tLocal;

void PushShared(size_t c, FreeBlock* first, FreeBlock* last) {
  SharedPool& s = Shared();
  std::lock_guard<std::mutex> g(s.lock);
  last->next = s.free[c];
  s.free[c] = first;
  s.any[c].store(true, std::memory_order_relaxed);
}

// Up to kHandOver blocks of the shared list, so that threads that make
// objects at once each get some; *Last is set to the last of them.
FreeBlock* TakeShared(size_t c, FreeBlock** Last) {
  SharedPool& s = Shared();
  if (!s.any[c].load(std::memory_order_relaxed)) return nullptr;
  std::lock_guard<std::mutex> g(s.lock);
  FreeBlock* list = s.free[c];
  if (!list) return nullptr;
  FreeBlock* last = list;
  for (uint32_t n = 1; n < kHandOver && last->next; ++n) last = last->next;
  s.free[c] = last->next;
  last->next = nullptr;
  if (!s.free[c]) s.any[c].store(false, std::memory_order_relaxed);
  *Last = last;
  return list;
}

struct HandBack {
  ~HandBack() {
    LocalPool& l = tLocal;
    for (size_t c = 0; c < kClasses; ++c) {
      FreeBlock* first = l.free[c];
      if (!first) continue;
      PushShared(c, first, l.last[c]);
      l.free[c] = nullptr;
    }
    l.bump = l.end = nullptr;
    l.ended = true;
  }
  void Arm() {}
};
thread_local HandBack tHandBack;

void Arm(LocalPool& l) {
  if (l.armed) return;
  l.armed = true;
  tHandBack.Arm();  // constructs it, so that it runs when the thread ends
}

// A region aligned to its size, so that it can be one huge page; nullptr
// when the mapping fails.
char* MapRegion() {
  void* m = mmap(nullptr, 2 * kRegionBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) return nullptr;
  const auto base = reinterpret_cast<uintptr_t>(m);
  const uintptr_t aligned = (base + kRegionBytes - 1) & ~uintptr_t{kRegionBytes - 1};
  if (aligned > base) munmap(m, aligned - base);
  const uintptr_t tail = aligned + kRegionBytes;
  if (base + 2 * kRegionBytes > tail) munmap(reinterpret_cast<void*>(tail), base + 2 * kRegionBytes - tail);
  madvise(reinterpret_cast<void*>(aligned), kRegionBytes, MADV_HUGEPAGE);  // a hint: 4 KiB pages do as well
#ifdef MADV_POPULATE_WRITE
  // The region's pages in one call: where no huge page is granted, a fault
  // for each 4 KiB page costs more than the objects carved from it. A
  // region is taken only when the last is used up, so at most one is partly
  // used. A kernel without this advice refuses it, and the pages come on
  // first touch.
  madvise(reinterpret_cast<void*>(aligned), kRegionBytes, MADV_POPULATE_WRITE);
#endif
  return reinterpret_cast<char*>(aligned);
}

char* NewSlab() {
  SharedPool& s = Shared();
  std::lock_guard<std::mutex> g(s.lock);
  if (s.slabs.size() >= kHeapSlabs && static_cast<size_t>(s.regionEnd - s.region) < kSlabBytes) {
    if (char* r = MapRegion()) {
      s.region = r;
      s.regionEnd = r + kRegionBytes;
    } else {
      s.region = s.regionEnd = nullptr;
    }
  }
  char* slab;
  if (static_cast<size_t>(s.regionEnd - s.region) >= kSlabBytes) {
    slab = s.region;
    s.region += kSlabBytes;
  } else {
    slab = static_cast<char*>(std::malloc(kSlabBytes));
    if (!slab) throw std::bad_alloc();
  }
  s.slabs.push_back(slab);
  return slab;
}

// The paths past a pop from or a push onto the thread's own list, kept out
// of the two operators so that those stay a few instructions long.
[[gnu::noinline]] void* NewBlock(size_t c, LocalPool& l) {
  FreeBlock* last = nullptr;
  if (FreeBlock* list = TakeShared(c, &last)) {
    // The own list is empty here (the caller found it so).
    if (!l.ended) {
      Arm(l);
      l.free[c] = list->next;
      l.last[c] = last;
    } else if (list->next) {
      PushShared(c, list->next, last);
    }
    return list;
  }
  const size_t bytes = (c + 1) * kGrain;
  if (l.ended) {
    // Late in the thread's end: a block of its own, which goes to the shared
    // list when freed.
    void* p = std::malloc(bytes);
    if (!p) throw std::bad_alloc();
    return p;
  }
  Arm(l);
  if (static_cast<size_t>(l.end - l.bump) < bytes) {
    l.bump = NewSlab();
    l.end = l.bump + kSlabBytes;
  }
  void* p = l.bump;
  l.bump += bytes;
  return p;
}

[[gnu::noinline]] void FreeBlockSlow(size_t c, FreeBlock* b, LocalPool& l) {
  if (l.ended) {
    PushShared(c, b, b);
    return;
  }
  Arm(l);
  if (!l.free[c]) l.last[c] = b;
  b->next = l.free[c];
  l.free[c] = b;
  if (++l.freed[c] < kHandOver) return;
  PushShared(c, b, l.last[c]);
  l.free[c] = nullptr;
  l.freed[c] = 0;
}

}  // namespace

void* PoolNew(std::size_t size) {
  const size_t c = (size + kGrain - 1) / kGrain - 1;
  if (size == 0 || c >= kClasses) return ::operator new(size);
  LocalPool& l = tLocal;
  if (FreeBlock* b = l.free[c]) {
    l.free[c] = b->next;
    if (l.freed[c] > 0) --l.freed[c];
    return b;
  }
  // The rest of the thread's slab before the shared list: no lock, and a
  // document being read takes most of its blocks this way.
  const size_t bytes = (c + 1) * kGrain;
  if (static_cast<size_t>(l.end - l.bump) >= bytes) {
    void* p = l.bump;
    l.bump += bytes;
    return p;
  }
  return NewBlock(c, l);
}

void PoolDelete(void* p, std::size_t size) noexcept {
  if (!p) return;
  const size_t c = (size + kGrain - 1) / kGrain - 1;
  if (size == 0 || c >= kClasses) {
    ::operator delete(p);
    return;
  }
  auto* b = static_cast<FreeBlock*>(p);
  LocalPool& l = tLocal;
  if (l.armed && !l.ended && l.freed[c] + 1 < kHandOver) {
    if (!l.free[c]) l.last[c] = b;
    b->next = l.free[c];
    l.free[c] = b;
    ++l.freed[c];
    return;
  }
  FreeBlockSlow(c, b, l);
}

#else

void* PoolNew(std::size_t size) { return ::operator new(size); }
void PoolDelete(void* p, std::size_t size) noexcept { ::operator delete(p, size); }

#endif

}  // namespace rtl
