#pragma once
// The crypt stream: the filter stream of one encrypted PDF object, whose
// decoder decrypts and whose encoder encrypts with that object's key. Its
// class-level operations are the handler's primitives, thin wrappers over
// the program's one MD5 and one RC4, and the password padding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/filters/filter_stream.h"
#include "pdf/filters/security/decrypt.h"
#include "pdf/filters/security/encrypt.h"
#include "pdf/filters/security/encryption_settings.h"
#include "platform/rtl/md5.h"
#include "platform/rtl/rc4.h"

namespace pdf {

using TgtMD5Context = rtl::Md5Context;
using MD5Digest = rtl::Md5Digest;
using TgtRC4State = rtl::Rc4State;

class TgtCryptStream : public TgtFilterStream {
 public:
  // Over AStream, not owned unless the creator sets it (SetStreamOwned);
  // AStream may be null for a stream that only checks a password.
  // ACreateDate is the text the encryptor's file identifier comes from;
  // the settings, not AEncryptAlg and AKeyLength, choose cipher and key.
  TgtCryptStream(TgtStream* AStream, std::string_view ACreateDate, TgtEncryptionSettings* AEncryptSetings,
                 TgtCryptAlgorithm AEncryptAlg, int32_t AKeyLength, int32_t AObjNum, int32_t AGenNum);
  // Over the bytes of one string.
  TgtCryptStream(std::string AString, std::string_view ACreateDate, TgtEncryptionSettings* AEncryptSetings,
                 TgtCryptAlgorithm AEncryptAlg, int32_t AKeyLength, int32_t AObjNum, int32_t AGenNum);

  // Only decrypts: a stream of a file being read is never written, and an
  // encryptor per object would copy the settings for nothing. Writing to it
  // stores nothing and answers 0.
  static TgtCryptStream* Decrypting(TgtStream* AStream, TgtEncryptionSettings* AEncryptSetings, int32_t AObjNum,
                                    int32_t AGenNum);
  TgtStreamType GetType() override { return stCrypt; }
  // The decrypted bytes are the object's data as its filters have it.
  TgtStream* GetUndecodedStream() override { return this; }
  void SetStreamOwned(bool owned) { FStreamOwned = owned; }
  TgtDecrypt& Decryptor() const { return static_cast<TgtDecrypt&>(*FDecoder); }
  // Not for a stream made by Decrypting.
  TgtEncrypt& Encryptor() const { return static_cast<TgtEncrypt&>(*FEncoder); }

  static void MD5Init(TgtMD5Context& context) { rtl::Md5Init(context); }
  static void MD5Update(TgtMD5Context& context, const void* bytes, size_t count) {
    rtl::Md5Update(context, bytes, count);
  }
  // Wipes the context.
  static void MD5Final(TgtMD5Context& context, MD5Digest& digest) { rtl::Md5Final(context, digest); }
  // A key of 0 or more than 256 bytes raises ExInvalidKeyLen.
  static void RC4Init(TgtRC4State& state, const void* key, size_t length);
  static size_t RC4Crypt(TgtRC4State& state, const void* in, size_t count, void* out) {
    return rtl::Rc4Crypt(state, in, count, out);
  }
  // The password's first 32 bytes filled up to 32 with the padding string.
  static std::string PasswordPadding(std::string_view password);

 private:
  explicit TgtCryptStream(TgtStream* AStream) : TgtFilterStream(AStream, false) {}
};

}  // namespace pdf
