#include "pdf/core/objects.h"
#include "platform/rtl/block_pool.h"

namespace pdf {

void* TgtPDBaseObject::operator new(std::size_t size) { return rtl::PoolNew(size); }
void TgtPDBaseObject::operator delete(void* p, std::size_t size) noexcept { rtl::PoolDelete(p, size); }

}  // namespace pdf
