#pragma once
// The root of every exception the program raises. Messages are UTF-16, as the
// user sees them; what() gives a UTF-8 copy for logs and test output.
#include <exception>
#include <string>

namespace rtl {

class Exception : public std::exception {
 public:
  explicit Exception(std::u16string message);
  explicit Exception(std::string_view utf8Message);
  Exception(const Exception&) = default;
  Exception& operator=(const Exception&) = default;
  ~Exception() override;

  const std::u16string& Message() const noexcept { return message_; }
  void SetMessage(std::u16string message);
  const char* what() const noexcept override { return utf8_.c_str(); }

 private:
  std::u16string message_;
  std::string utf8_;
};

#define QUIRELLE_RTL_EXCEPTION(Name, Base) \
  class Name : public Base {               \
   public:                                 \
    using Base::Base;                      \
  };

QUIRELLE_RTL_EXCEPTION(StreamError, Exception)
QUIRELLE_RTL_EXCEPTION(ReadError, StreamError)
QUIRELLE_RTL_EXCEPTION(WriteError, StreamError)
QUIRELLE_RTL_EXCEPTION(FileOpenError, StreamError)
QUIRELLE_RTL_EXCEPTION(FileCreateError, StreamError)
QUIRELLE_RTL_EXCEPTION(ListError, Exception)
QUIRELLE_RTL_EXCEPTION(ConvertError, Exception)
QUIRELLE_RTL_EXCEPTION(InvalidCast, Exception)
QUIRELLE_RTL_EXCEPTION(OutOfMemory, Exception)
// A file that cannot be found, opened or read as a document source.
QUIRELLE_RTL_EXCEPTION(InOutError, Exception)

#undef QUIRELLE_RTL_EXCEPTION

// The silent abort: callers catch it and report nothing.
class Abort : public Exception {
 public:
  Abort();
};

}  // namespace rtl
