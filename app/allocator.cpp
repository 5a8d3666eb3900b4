#include "app/allocator.h"

#include <malloc.h>

namespace app {

void KeepLargeBlocksForReuse() {
  // Blocks up to the largest threshold glibc accepts come from the heap,
  // and the heap keeps up to 128 MiB of free memory at its top.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
}

}  // namespace app
