// Blocks for a document's many small objects: per-thread free lists by size,
// so that making and freeing one costs a few instructions and no page fault
// of its own. Classes route their operator new and delete here; delete must
// get the size new was asked for (a sized delete of the dynamic type, as a
// virtual destructor gives). Blocks above 512 bytes come from the general
// heap.
#pragma once

#include <cstddef>

namespace rtl {

void* PoolNew(std::size_t size);
void PoolDelete(void* p, std::size_t size) noexcept;

}  // namespace rtl
