#include "platform/rtl/rc4.h"

#include <cstring>
#include <utility>

namespace rtl {

Rc4KeyLengthError::Rc4KeyLengthError() : Exception(std::u16string(u"RC4: Invalid key length")) {}

void Rc4Init(Rc4State& state, const void* key, size_t length) {
  if (length < 1 || length > kRc4MaxKey) throw Rc4KeyLengthError();
  const auto* k = static_cast<const uint8_t*>(key);
  // Worked on in a local copy, which no store through the key can touch,
  // with the key index wrapped by hand instead of a division per step.
  uint8_t s[256];
  for (int i = 0; i < 256; ++i) s[i] = static_cast<uint8_t>(i);
  uint8_t j = 0;
  for (size_t i = 0, at = 0; i < 256; ++i) {
    j = static_cast<uint8_t>(j + s[i] + k[at]);
    std::swap(s[i], s[j]);
    if (++at == length) at = 0;
  }
  std::memcpy(state.S, s, 256);
  std::memcpy(state.Initial, s, 256);
}

size_t Rc4Crypt(Rc4State& state, const void* in, size_t count, void* out) {
  const auto* src = static_cast<const uint8_t*>(in);
  auto* dst = static_cast<uint8_t*>(out);
  // A local copy of the permutation: a store through dst may alias the
  // state, and the compiler would then read the permutation again after
  // every byte written.
  uint8_t s[256];
  std::memcpy(s, state.S, 256);
  uint8_t i = 0, j = 0;
  for (size_t n = 0; n < count; ++n) {
    i = static_cast<uint8_t>(i + 1);
    const uint8_t a = s[i];
    j = static_cast<uint8_t>(j + a);
    const uint8_t b = s[j];
    s[i] = b;
    s[j] = a;
    dst[n] = src[n] ^ s[static_cast<uint8_t>(a + b)];
  }
  std::memcpy(state.S, s, 256);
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
