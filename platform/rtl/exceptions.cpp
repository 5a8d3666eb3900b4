#include "platform/rtl/exceptions.h"

#include "platform/rtl/unicode.h"

namespace rtl {

Exception::Exception(std::u16string message)
    : message_(std::move(message)), utf8_(ToUtf8(message_)) {}

Exception::Exception(std::string_view utf8Message)
    : message_(FromUtf8(utf8Message)), utf8_(utf8Message) {}

Exception::~Exception() = default;

void Exception::SetMessage(std::u16string message) {
  message_ = std::move(message);
  utf8_ = ToUtf8(message_);
}

Abort::Abort() : Exception(std::u16string(u"Operation aborted")) {}

}  // namespace rtl
