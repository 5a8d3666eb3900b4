#include "platform/rtl/rc4.h"

#include <cstring>
#include <utility>

namespace rtl {

Rc4KeyLengthError::Rc4KeyLengthError() : Exception(std::u16string(u"RC4: Invalid key length")) {}

void Rc4Init(Rc4State& state, const void* key, size_t length) {
  if (length < 1 || length > kRc4MaxKey) throw Rc4KeyLengthError();
  const auto* k = static_cast<const uint8_t*>(key);
  for (int i = 0; i < 256; ++i) state.S[i] = static_cast<uint8_t>(i);
  uint8_t j = 0;
  for (size_t i = 0; i < 256; ++i) {
    j = static_cast<uint8_t>(j + state.S[i] + k[i % length]);
    std::swap(state.S[i], state.S[j]);
  }
  std::memcpy(state.Initial, state.S, 256);
}

size_t Rc4Crypt(Rc4State& state, const void* in, size_t count, void* out) {
  const auto* src = static_cast<const uint8_t*>(in);
  auto* dst = static_cast<uint8_t*>(out);
  uint8_t* s = state.S;
  uint8_t i = 0, j = 0;
  for (size_t n = 0; n < count; ++n) {
    i = static_cast<uint8_t>(i + 1);
    j = static_cast<uint8_t>(j + s[i]);
    const uint8_t t = s[i];
    s[i] = s[j];
    s[j] = t;
    dst[n] = src[n] ^ s[static_cast<uint8_t>(s[i] + s[j])];
  }
  return count;
}

void Rc4(std::string_view key, uint8_t* data, size_t count) {
  Rc4State state;
  Rc4Init(state, key.data(), key.size());
  Rc4Crypt(state, data, count, data);
}

void Rc4(std::string_view key, std::string& data) {
  Rc4(key, reinterpret_cast<uint8_t*>(data.data()), data.size());
}

}  // namespace rtl
