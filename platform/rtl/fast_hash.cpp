#include "platform/rtl/fast_hash.h"

#include <xxhash.h>

#include <new>
#include <string>

#include "platform/rtl/streams.h"

namespace rtl {

struct FastHash::State {
  XXH3_state_t* xxh = XXH3_createState();
  State() {
    if (!xxh) throw std::bad_alloc();
    XXH3_128bits_reset(xxh);
  }
  ~State() { XXH3_freeState(xxh); }
};

FastHash::FastHash() : state_(std::make_unique<State>()) {}

FastHash::~FastHash() = default;

void FastHash::Update(const void* data, size_t length) {
  if (length) XXH3_128bits_update(state_->xxh, data, length);
}

void FastHash::UpdateNumber(int64_t value) {
  uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
  Update(bytes, sizeof bytes);
}

FastDigest FastHash::Digest() const {
  XXH128_canonical_t canonical;
  XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(state_->xxh));
  FastDigest out;
  for (size_t i = 0; i < out.size(); ++i) out[i] = canonical.digest[i];
  return out;
}

FastDigest FastDigestOf(std::string_view bytes) {
  XXH128_canonical_t canonical;
  XXH128_canonicalFromHash(&canonical, XXH3_128bits(bytes.data(), bytes.size()));
  FastDigest out;
  for (size_t i = 0; i < out.size(); ++i) out[i] = canonical.digest[i];
  return out;
}

FastDigest FastDigestOf(Stream& stream) {
  if (auto* memory = dynamic_cast<MemoryStream*>(&stream)) {
    memory->Seek(0, SeekOrigin::End);
    return FastDigestOf(memory->Bytes());
  }
  stream.SetPosition(0);
  FastHash hash;
  std::string chunk(size_t{1} << 16, '\0');
  for (;;) {
    const int64_t n = stream.Read(chunk.data(), static_cast<int64_t>(chunk.size()));
    if (n <= 0) break;
    hash.Update(chunk.data(), static_cast<size_t>(n));
  }
  return hash.Digest();
}

}  // namespace rtl
