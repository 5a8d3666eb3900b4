#pragma once
// A platform stream handed on as a stream interface, with a bounded copy into
// another stream. The adapter never owns the stream it adapts.
#include <cstdint>

#include "platform/rtl/streams.h"

namespace pdf {

using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);

class TgtStreamAdapter {
 public:
  explicit TgtStreamAdapter(rtl::Stream& stream) : stream_(stream) {}

  rtl::Stream& Stream() const { return stream_; }

  // Copies up to cb bytes from the adapted stream's position into stm,
  // holding at most 1 MiB at a time. Never raises: a short write gives
  // E_FAIL, an exception E_UNEXPECTED; the counts (each optional) include
  // what was read and written before a failure.
  HRESULT CopyTo(rtl::Stream& stm, int64_t cb, int64_t* cbRead, int64_t* cbWritten);

  static constexpr int64_t kCopyBuffer = 1048576;

 private:
  rtl::Stream& stream_;
};

}  // namespace pdf
