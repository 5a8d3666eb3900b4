#pragma once
// Format(fmt, args...): the runtime's printf-like text builder.
//   %[index:][-][width][.precision]type, type one of
//   d u x   integers (precision = least digits, x upper case)
//   e f g n floats ("." always; n groups thousands with ",")
//   s       texts (precision = most characters)
//   %%      a percent sign
// An index sets the argument taken next; later plain specifiers go on from
// there. A type that does not fit its argument, or a missing argument, raises
// ConvertError. The UTF-16 form converts byte-text arguments from UTF-8 and the
// byte form writes UTF-16 arguments as UTF-8.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace rtl {

class FormatArg {
 public:
  enum class Kind : uint8_t { Signed, Unsigned, Float, Text16, Text8 };

  template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                          !std::is_same_v<T, char> && !std::is_same_v<T, char8_t> &&
                                          !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t> &&
                                          !std::is_same_v<T, wchar_t>,
                                      int> = 0>
  FormatArg(T v) : bytes_(sizeof(T)) {  // NOLINT(google-explicit-constructor)
    if constexpr (std::is_signed_v<T>) {
      kind_ = Kind::Signed;
      i_ = v;
    } else {
      kind_ = Kind::Unsigned;
      u_ = v;
    }
  }
  FormatArg(float v) : kind_(Kind::Float), f_(v) {}
  FormatArg(double v) : kind_(Kind::Float), f_(v) {}
  FormatArg(long double v) : kind_(Kind::Float), f_(v) {}
  FormatArg(std::u16string_view v) : kind_(Kind::Text16), t16_(v) {}
  FormatArg(const std::u16string& v) : kind_(Kind::Text16), t16_(v) {}
  FormatArg(const char16_t* v) : kind_(Kind::Text16), t16_(v ? v : u"") {}
  FormatArg(std::string_view v) : kind_(Kind::Text8), t8_(v) {}
  FormatArg(const std::string& v) : kind_(Kind::Text8), t8_(v) {}
  FormatArg(const char* v) : kind_(Kind::Text8), t8_(v ? v : "") {}

  Kind kind() const { return kind_; }
  int bytes() const { return bytes_; }
  int64_t AsSigned() const { return i_; }
  uint64_t AsUnsigned() const { return u_; }
  long double AsFloat() const { return f_; }
  std::u16string_view AsText16() const { return t16_; }
  std::string_view AsText8() const { return t8_; }

 private:
  Kind kind_;
  int bytes_ = 8;
  union {
    int64_t i_;
    uint64_t u_;
    long double f_;
  };
  std::u16string_view t16_;
  std::string_view t8_;
};

std::u16string FormatList(std::u16string_view fmt, std::initializer_list<FormatArg> args);
std::string FormatList(std::string_view fmt, std::initializer_list<FormatArg> args);

template <class... A>
std::u16string Format(std::u16string_view fmt, const A&... args) {
  return FormatList(fmt, {FormatArg(args)...});
}

template <class... A>
std::string Format(std::string_view fmt, const A&... args) {
  return FormatList(fmt, {FormatArg(args)...});
}

}  // namespace rtl
