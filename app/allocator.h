#pragma once
// How the process's allocator treats the large blocks of picture work.

namespace app {

// Every page allocates and frees picture buffers of several megabytes.
// Freed memory is kept for the next page instead of going back to the
// system, which would make every new buffer pay for its first touch again.
void KeepLargeBlocksForReuse();

}  // namespace app
