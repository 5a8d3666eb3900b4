#pragma once
// The program's one RC4 (the stream cipher of the PDF standard security
// handler). OpenSSL 3 keeps RC4 only in its legacy provider, so it is ours.
// Both the PDF toolkit and the PDF writer encrypt and decrypt with it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/exceptions.h"

namespace rtl {

// "RC4: Invalid key length": a key of 0 or more than 256 bytes.
class Rc4KeyLengthError : public Exception {
 public:
  Rc4KeyLengthError();
};

// 512 bytes owned by the caller: the working permutation, then a copy of it
// as it stood after the key schedule.
struct Rc4State {
  uint8_t S[256];
  uint8_t Initial[256];
};

inline constexpr size_t kRc4MaxKey = 256;

// The key schedule; a length outside 1..256 raises Rc4KeyLengthError and
// leaves the state as it was.
void Rc4Init(Rc4State& state, const void* key, size_t length);
// XORs count bytes with the keystream from the current permutation, both
// indices starting at 0: after Rc4Init, one call is one whole RC4 encryption.
// In and out may be the same buffer. Answers count.
size_t Rc4Crypt(Rc4State& state, const void* in, size_t count, void* out);

// Key schedule and one pass over data, in place.
void Rc4(std::string_view key, std::string& data);
void Rc4(std::string_view key, uint8_t* data, size_t count);

}  // namespace rtl
