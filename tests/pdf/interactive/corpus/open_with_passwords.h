#pragma once
// The form corpus runs open each file with the first of the corpus's
// passwords that it takes.
#include <filesystem>
#include <string>

#include "pdf/core/exceptions.h"
#include "pdf/core/pd_document.h"
#include "platform/rtl/unicode.h"

namespace formcorpus {

inline const char* const kPasswords[] = {"", "user", "view", "attachment"};

// "" on success, with the password it took; else the open's message.
inline std::string Open(pdf::TgtPDDocument& doc, const std::filesystem::path& f, std::string& password) {
  std::string error;
  for (const char* p : kPasswords) {
    try {
      doc.SetPassword(p);
      doc.LoadDocument(rtl::FromUtf8(f.string()));
      password = p;
      return "";
    } catch (const pdf::PDModelException::ExPasswordRequired& e) {
      error = rtl::ToUtf8(e.Message());
    } catch (const rtl::Exception& e) {
      return rtl::ToUtf8(e.Message());
    }
  }
  return error;
}

}  // namespace formcorpus
