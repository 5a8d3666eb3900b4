#pragma once
// Raw AES-128 over whole 16-byte blocks (OpenSSL EVP, no padding) and
// random bytes from the kernel's generator (getrandom). The PDF security handler builds
// its string and stream conventions on top.
#include <cstddef>
#include <cstdint>

namespace crypto {

inline constexpr size_t kAesBlock = 16;

// ECB over length bytes (a multiple of 16); in and out may be the same
// buffer. False when OpenSSL refuses; out is then undefined.
bool Aes128EcbEncrypt(const uint8_t key[16], const uint8_t* in, size_t length, uint8_t* out);
bool Aes128EcbDecrypt(const uint8_t key[16], const uint8_t* in, size_t length, uint8_t* out);
// CBC chained from iv over length bytes (a multiple of 16).
bool Aes128CbcEncrypt(const uint8_t key[16], const uint8_t iv[16], const uint8_t* in, size_t length, uint8_t* out);
bool Aes128CbcDecrypt(const uint8_t key[16], const uint8_t iv[16], const uint8_t* in, size_t length, uint8_t* out);

// Cryptographically strong random bytes; false when the generator fails.
bool RandomBytes(void* out, size_t length);

}  // namespace crypto
