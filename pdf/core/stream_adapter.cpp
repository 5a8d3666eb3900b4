#include "pdf/core/stream_adapter.h"

#include <algorithm>
#include <vector>

namespace pdf {

HRESULT TgtStreamAdapter::CopyTo(rtl::Stream& stm, int64_t cb, int64_t* cbRead, int64_t* cbWritten) {
  HRESULT result = S_OK;
  int64_t read = 0, written = 0;
  try {
    if (cb > 0) {
      std::vector<char> buffer(static_cast<size_t>(std::min(cb, kCopyBuffer)));
      const int64_t size = static_cast<int64_t>(buffer.size());
      while (cb > 0 && result == S_OK) {
        int64_t chunk = std::min<int64_t>(cb, INT32_MAX);
        while (chunk > 0) {
          const int64_t r = stream_.Read(buffer.data(), std::min(chunk, size));
          if (r <= 0) {
            cb = 0;
            break;
          }
          read += r;
          const int64_t w = stm.Write(buffer.data(), r);
          written += std::max<int64_t>(w, 0);
          if (w != r) {
            result = E_FAIL;
            break;
          }
          chunk -= r;
          cb -= r;
        }
      }
    }
  } catch (...) {
    result = E_UNEXPECTED;
  }
  if (cbRead) *cbRead = read;
  if (cbWritten) *cbWritten = written;
  return result;
}

}  // namespace pdf
