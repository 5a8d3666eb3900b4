#pragma once
// What a document's encryption settings remember of the keys derived from
// them. Each entry is kept with the exact inputs it came from and is used
// only when every input is the same again, so a changed setting can never
// reach an old key.
#include <cstdint>
#include <string>

#include "pdf/filters/security/encryption_settings.h"

namespace pdf {

// The inputs of a derivation as one text: each part's length and bytes.
class KeyInputs {
 public:
  KeyInputs& Add(std::string_view part) {
    text_ += std::to_string(part.size());
    text_ += ':';
    text_.append(part);
    return *this;
  }
  KeyInputs& Add(int64_t value) { return Add(std::to_string(value)); }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

struct TgtKeyCache {
  // The last password that opened the document.
  struct Opened {
    std::string inputs;
    bool isOwner = false;
    std::string fileKey;
    std::string userPassword;  // found through the owner password
  };
  // The values written for the last output settings.
  struct Written {
    std::string inputs;
    std::string fileId, ownerKey, userKey, fileKey;
  };
  Opened opened;
  Written written;
};

}  // namespace pdf
