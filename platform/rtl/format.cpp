#include "platform/rtl/format.h"

#include <cctype>
#include <charconv>

#include "platform/rtl/codepage.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numbers.h"

namespace rtl {

namespace {

std::u16string ToU16(std::u16string_view s) { return std::u16string(s); }
// Byte texts are ANSI throughout the program.
std::u16string ToU16(std::string_view s) { return AnsiToWide(s); }

template <class CharT>
std::basic_string<CharT> FromAscii(const std::string& s) {
  return std::basic_string<CharT>(s.begin(), s.end());
}

template <class CharT>
std::basic_string<CharT> ArgText(const FormatArg& a) {
  if constexpr (std::is_same_v<CharT, char16_t>) {
    return a.kind() == FormatArg::Kind::Text16 ? std::u16string(a.AsText16()) : AnsiToWide(a.AsText8());
  } else {
    return a.kind() == FormatArg::Kind::Text8 ? std::string(a.AsText8()) : WideToAnsi(a.AsText16());
  }
}

// The integer as its unsigned bit pattern, limited to the argument's width.
uint64_t ArgBits(const FormatArg& a) {
  uint64_t v = a.kind() == FormatArg::Kind::Signed ? static_cast<uint64_t>(a.AsSigned()) : a.AsUnsigned();
  if (a.bytes() < 8) v &= (uint64_t{1} << (a.bytes() * 8)) - 1;
  return v;
}

template <class CharT>
class Formatter {
 public:
  using View = std::basic_string_view<CharT>;
  using Text = std::basic_string<CharT>;

  Formatter(View fmt, std::initializer_list<FormatArg> args) : fmt_(fmt), args_(args) {}

  Text Run() {
    Text out;
    size_t i = 0;
    const size_t n = fmt_.size();
    while (i < n) {
      const CharT c = fmt_[i++];
      if (c != '%') {
        out += c;
        continue;
      }
      if (i < n && fmt_[i] == '%') {
        out += '%';
        ++i;
        continue;
      }
      bool left = false;
      int width = -1, precision = -1;
      int number = ReadNumber(i);
      if (number >= 0 && i < n && fmt_[i] == ':') {
        next_ = static_cast<size_t>(number);
        ++i;
        number = -1;
      }
      if (number < 0) {
        if (i < n && fmt_[i] == '-') {
          left = true;
          ++i;
        }
        width = ReadNumber(i);
      } else {
        width = number;
      }
      if (i < n && fmt_[i] == '.') {
        ++i;
        precision = ReadNumber(i);
        if (precision < 0) Invalid();
      }
      if (i >= n) Invalid();
      const CharT type = fmt_[i++];
      Text piece = Convert(type, precision);
      if (width > 0 && piece.size() < static_cast<size_t>(width)) {
        Text pad(width - piece.size(), CharT(' '));
        piece = left ? piece + pad : pad + piece;
      }
      out += piece;
    }
    return out;
  }

 private:
  [[noreturn]] void Invalid() const {
    throw ConvertError(u"Format '" + ToU16(fmt_) + u"' invalid or incompatible with argument");
  }

  // Digits at i, or -1 when there are none.
  int ReadNumber(size_t& i) const {
    int value = -1;
    while (i < fmt_.size() && fmt_[i] >= '0' && fmt_[i] <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (fmt_[i] - '0');
      if (value > 1000000) Invalid();  // no real width is this large
      ++i;
    }
    return value;
  }

  const FormatArg& NextArg() {
    if (next_ >= args_.size()) throw ConvertError(u"No argument for format '" + ToU16(fmt_) + u"'");
    return args_.begin()[next_++];
  }

  static bool IsInteger(const FormatArg& a) {
    return a.kind() == FormatArg::Kind::Signed || a.kind() == FormatArg::Kind::Unsigned;
  }

  static Text PadDigits(std::string digits, int precision) {
    bool negative = !digits.empty() && digits[0] == '-';
    if (negative) digits.erase(0, 1);
    if (precision > static_cast<int>(digits.size())) digits.insert(0, precision - digits.size(), '0');
    return FromAscii<CharT>(negative ? "-" + digits : digits);
  }

  Text Convert(CharT type, int precision) {
    const FormatArg& a = NextArg();
    const auto code = static_cast<std::make_unsigned_t<CharT>>(type);
    const char t = code < 128 ? static_cast<char>(std::tolower(static_cast<int>(code))) : 0;
    switch (t) {
      case 'd':
        if (!IsInteger(a)) Invalid();
        return PadDigits(a.kind() == FormatArg::Kind::Signed ? std::to_string(a.AsSigned())
                                                               : std::to_string(a.AsUnsigned()),
                         precision);
      case 'u':
        if (!IsInteger(a)) Invalid();
        return PadDigits(std::to_string(ArgBits(a)), precision);
      case 'x':
        if (!IsInteger(a)) Invalid();
        return PadDigits(IntToHexBitsA(ArgBits(a), 0), precision);
      case 'e':
      case 'f':
      case 'g':
      case 'n': {
        if (a.kind() != FormatArg::Kind::Float) Invalid();
        const long double v = a.AsFloat();
        if (t == 'e') return FromAscii<CharT>(FloatToTextFDotA(v, ffExponent, precision < 0 ? 15 : precision, 3));
        if (t == 'g') return FromAscii<CharT>(FloatToTextFDotA(v, ffGeneral, precision < 0 ? 15 : precision, 3));
        return FromAscii<CharT>(FloatToTextFDotA(v, t == 'f' ? ffFixed : ffNumber, 18, precision < 0 ? 2 : precision));
      }
      case 's': {
        if (a.kind() != FormatArg::Kind::Text16 && a.kind() != FormatArg::Kind::Text8) Invalid();
        Text s = ArgText<CharT>(a);
        if (precision >= 0 && s.size() > static_cast<size_t>(precision)) s.resize(precision);
        return s;
      }
      default:
        Invalid();
    }
  }

  View fmt_;
  std::initializer_list<FormatArg> args_;
  size_t next_ = 0;
};

}  // namespace

std::u16string FormatList(std::u16string_view fmt, std::initializer_list<FormatArg> args) {
  return Formatter<char16_t>(fmt, args).Run();
}

std::string FormatList(std::string_view fmt, std::initializer_list<FormatArg> args) {
  return Formatter<char>(fmt, args).Run();
}

}  // namespace rtl
