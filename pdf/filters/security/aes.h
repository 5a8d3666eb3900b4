#pragma once
// AES-128 as PDF strings and streams use it (crypt filter method AESV2):
// the key is the MD5 of the object-key context followed by "sAlT", the
// first 16 output bytes are the encryption of a zero block with that key
// (the initialisation vector), then the CBC encryption of the data with
// PKCS #5 padding. Each call sets up its own cipher context.
#include <cstdint>
#include <vector>

#include "platform/rtl/md5.h"

namespace pdf {

enum TgtxAESCipherMode { cmPDF };

class TgtxAESCrypt {
 public:
  // AMD5Data holds the object key material; it is copied, not changed.
  // Any mode but cmPDF or a key size but 128 leaves the output untouched.
  static void EncryptBytes(const std::vector<uint8_t>& AInputBytes, std::vector<uint8_t>& AOutputBytes,
                           TgtxAESCipherMode ACipherMode, int AKeyBits, const rtl::Md5Context& AMD5Data);
  // Input shorter than one block gives nothing. A damaged final partial
  // block is decrypted by ciphertext stealing when a whole block precedes
  // it. The padding is dropped only when its value is 1 to 16 and not longer
  // than the data; otherwise every byte is kept.
  static void DecryptBytes(const std::vector<uint8_t>& AInputBytes, std::vector<uint8_t>& AOutputBytes,
                           TgtxAESCipherMode ACipherMode, int AKeyBits, const rtl::Md5Context& AMD5Data);

  // The same over byte texts, for the security handler.
  static std::string Encrypt(std::string_view data, const rtl::Md5Context& objectKey);
  static std::string Decrypt(std::string_view data, const rtl::Md5Context& objectKey);
};

}  // namespace pdf
