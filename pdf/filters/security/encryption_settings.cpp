#include "pdf/filters/security/encryption_settings.h"

#include "pdf/filters/security/key_cache.h"

namespace pdf {

int KeyLengthOf(TgtPDFEncryptionLevel level) { return level == elRC4_40Bit ? 5 : 16; }

TgtEncryptionSettings::TgtEncryptionSettings() = default;
TgtEncryptionSettings::~TgtEncryptionSettings() = default;

int TgtEncryptionSettings::EffectiveRevision() const {
  if (FRevision != 0) return FRevision;
  switch (FLevel) {
    case elRC4_40Bit: return 2;
    case elRC4_128Bit: return 3;
    default: return 4;
  }
}

TgtKeyCache& TgtEncryptionSettings::KeyCache() const {
  if (!cache_) cache_ = std::make_unique<TgtKeyCache>();
  return *cache_;
}

void NoFieldTypeHook() {}

}  // namespace pdf
