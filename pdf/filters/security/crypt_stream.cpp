#include "pdf/filters/security/crypt_stream.h"

#include "pdf/core/exceptions.h"
#include "platform/rtl/pdf_security.h"

namespace pdf {

TgtCryptStream::TgtCryptStream(TgtStream* AStream, std::string_view ACreateDate,
                               TgtEncryptionSettings* AEncryptSetings, TgtCryptAlgorithm AEncryptAlg,
                               int32_t AKeyLength, int32_t AObjNum, int32_t AGenNum)
    : TgtFilterStream(AStream, false) {
  FDecoder = std::make_unique<TgtDecrypt>(AStream, ACreateDate, AEncryptSetings, AEncryptAlg, AKeyLength, AObjNum,
                                          AGenNum);
  FEncoder = std::make_unique<TgtEncrypt>(AStream, ACreateDate, AEncryptSetings, AEncryptAlg, AKeyLength, AObjNum,
                                          AGenNum);
}

TgtCryptStream::TgtCryptStream(std::string AString, std::string_view ACreateDate,
                               TgtEncryptionSettings* AEncryptSetings, TgtCryptAlgorithm AEncryptAlg,
                               int32_t AKeyLength, int32_t AObjNum, int32_t AGenNum)
    : TgtFilterStream(nullptr, false) {
  FDecoder = std::make_unique<TgtDecrypt>(AString, ACreateDate, AEncryptSetings, AEncryptAlg, AKeyLength, AObjNum,
                                          AGenNum);
  FEncoder = std::make_unique<TgtEncrypt>(std::move(AString), ACreateDate, AEncryptSetings, AEncryptAlg, AKeyLength,
                                          AObjNum, AGenNum);
}

TgtCryptStream* TgtCryptStream::Decrypting(TgtStream* AStream, TgtEncryptionSettings* AEncryptSetings,
                                           int32_t AObjNum, int32_t AGenNum) {
  auto* crypt = new TgtCryptStream(AStream);
  crypt->FDecoder = std::make_unique<TgtDecrypt>(AStream, std::string_view(), AEncryptSetings, cryptRC4, 0, AObjNum,
                                                 AGenNum);
  return crypt;
}

void TgtCryptStream::RC4Init(TgtRC4State& state, const void* key, size_t length) {
  if (length < 1 || length > rtl::kRc4MaxKey) throw ExInvalidKeyLen();
  rtl::Rc4Init(state, key, length);
}

std::string TgtCryptStream::PasswordPadding(std::string_view password) { return rtl::pdfsec::PadPassword(password); }

}  // namespace pdf
