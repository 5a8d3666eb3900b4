#include "platform/rtl/datetime.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"

namespace rtl {

namespace {

constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kUnixEpochDays = 25569;  // 1970-01-01
constexpr int64_t kFirstDay = -693593;     // 0001-01-01
constexpr int64_t kLastDay = 2958465;      // 9999-12-31

const char* const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char* const kShortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kLongDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Proleptic Gregorian calendar <-> days since 1970-01-01.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

bool IsLeapYear(int y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Whole days and milliseconds of the day; the time of a negative value is
// counted from the start of its day forwards, so its sign is dropped.
void Split(TDateTime dt, int64_t& days, int64_t& ms) {
  if (!(dt > kFirstDay - 1 && dt < kLastDay + 1)) throw ConvertError(u"Invalid date and time value");
  days = static_cast<int64_t>(std::trunc(dt));
  ms = std::llround(std::fabs(dt - static_cast<double>(days)) * kMsPerDay);
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    days += dt < 0 ? -1 : 1;
  }
  if (days < kFirstDay || days > kLastDay) throw ConvertError(u"Invalid date and time value");
}

TDateTime Compose(int64_t days, int64_t ms) {
  const double time = static_cast<double>(ms) / kMsPerDay;
  return days >= 0 ? static_cast<double>(days) + time : static_cast<double>(days) - time;
}

TDateTime FromLocalTm(const struct tm& t, int64_t ms) {
  const int64_t days = DaysFromCivil(t.tm_year + 1900LL, t.tm_mon + 1, t.tm_mday) + kUnixEpochDays;
  return Compose(days, ((t.tm_hour * 60LL + t.tm_min) * 60 + t.tm_sec) * 1000 + ms);
}

char LowerAscii(char32_t c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c); }

template <class CharT>
class DateFormatter {
 public:
  using View = std::basic_string_view<CharT>;
  using Text = std::basic_string<CharT>;

  DateFormatter(View pattern, TDateTime dt) : p_(pattern) {
    int64_t days, ms;
    Split(dt, days, ms);
    CivilFromDays(days - kUnixEpochDays, year_, month_, day_);
    dow_ = static_cast<int>(((days + 6) % 7 + 7) % 7);
    msec_ = static_cast<int>(ms % 1000);
    second_ = static_cast<int>(ms / 1000 % 60);
    minute_ = static_cast<int>(ms / 60000 % 60);
    hour_ = static_cast<int>(ms / 3600000);
  }

  Text Run() {
    size_t i = 0;
    char last = 0;  // the previous pattern letter, for m as minutes after h
    while (i < p_.size()) {
      const CharT c = p_[i];
      const char lc = Lower(i);
      if (c == '"' || c == '\'') {
        size_t end = p_.find(c, i + 1);
        if (end == View::npos) end = p_.size();
        out_.append(p_.substr(i + 1, end - i - 1));
        i = end + 1;
        continue;
      }
      if (lc == 'a') {
        if (MatchAmPm(i)) {
          last = 'a';
          continue;
        }
        out_ += c;
        ++i;
        continue;
      }
      if (lc != 'y' && lc != 'm' && lc != 'd' && lc != 'h' && lc != 'n' && lc != 's' && lc != 'z') {
        out_ += c;
        ++i;
        continue;
      }
      size_t count = 1;
      while (i + count < p_.size() && Lower(i + count) == lc) ++count;
      i += count;
      switch (lc) {
        case 'y':
          count <= 2 ? Number(year_ % 100, 2) : Number(year_, 4);
          break;
        case 'm':
          if (last == 'h' && count <= 2) {
            Number(minute_, static_cast<int>(count));
          } else if (count <= 2) {
            Number(month_, static_cast<int>(count));
          } else {
            Ascii(count == 3 ? kShortMonths[month_ - 1] : kLongMonths[month_ - 1]);
          }
          break;
        case 'd':
          if (count <= 2) Number(day_, static_cast<int>(count));
          else Ascii(count == 3 ? kShortDays[dow_] : kLongDays[dow_]);
          break;
        case 'h': {
          int h = hour_;
          if (TwelveHourAhead(i)) {
            h %= 12;
            if (h == 0) h = 12;
          }
          Number(h, count >= 2 ? 2 : 1);
          break;
        }
        case 'n':
          Number(minute_, count >= 2 ? 2 : 1);
          break;
        case 's':
          Number(second_, count >= 2 ? 2 : 1);
          break;
        case 'z':
          Number(msec_, count >= 3 ? 3 : 1);
          break;
      }
      last = lc;
    }
    return out_;
  }

 private:
  char Lower(size_t i) const {
    const auto code = static_cast<std::make_unsigned_t<CharT>>(p_[i]);
    return code < 128 ? LowerAscii(code) : 0;
  }

  bool LowerMatch(size_t i, std::string_view word) const {
    if (i + word.size() > p_.size()) return false;
    for (size_t k = 0; k < word.size(); ++k)
      if (Lower(i + k) != word[k]) return false;
    return true;
  }

  // am/pm and a/p take the case of the pattern; ampm writes AM or PM.
  bool MatchAmPm(size_t& i) {
    const bool pm = hour_ >= 12;
    if (LowerMatch(i, "am/pm")) {
      out_.append(p_.substr(pm ? i + 3 : i, 2));
      i += 5;
    } else if (LowerMatch(i, "a/p")) {
      out_ += p_[pm ? i + 2 : i];
      i += 3;
    } else if (LowerMatch(i, "ampm")) {
      Ascii(pm ? "PM" : "AM");
      i += 4;
    } else {
      return false;
    }
    return true;
  }

  // An hour uses the 12-hour clock when a later am/pm marker (outside quotes)
  // asks for it.
  bool TwelveHourAhead(size_t i) const {
    while (i < p_.size()) {
      const CharT c = p_[i];
      if (c == '"' || c == '\'') {
        size_t end = p_.find(c, i + 1);
        if (end == View::npos) return false;
        i = end + 1;
        continue;
      }
      if (LowerMatch(i, "am/pm") || LowerMatch(i, "a/p") || LowerMatch(i, "ampm")) return true;
      ++i;
    }
    return false;
  }

  void Ascii(std::string_view s) {
    for (char ch : s) out_ += static_cast<CharT>(ch);
  }

  void Number(int value, int minDigits) {
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) < minDigits) s.insert(0, minDigits - s.size(), '0');
    Ascii(s);
  }

  View p_;
  Text out_;
  int year_, month_, day_, dow_, hour_, minute_, second_, msec_;
};

}  // namespace

const char* LongMonthName(int month) { return month >= 1 && month <= 12 ? kLongMonths[month - 1] : ""; }
const char* ShortMonthName(int month) { return month >= 1 && month <= 12 ? kShortMonths[month - 1] : ""; }
const char* LongDayName(int dayOfWeek) { return dayOfWeek >= 1 && dayOfWeek <= 7 ? kLongDays[dayOfWeek - 1] : ""; }
const char* ShortDayName(int dayOfWeek) { return dayOfWeek >= 1 && dayOfWeek <= 7 ? kShortDays[dayOfWeek - 1] : ""; }

bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  out = static_cast<double>(DaysFromCivil(year, month, day) + kUnixEpochDays);
  return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& out) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
    return false;
  out = static_cast<double>(((hour * 60LL + minute) * 60 + second) * 1000 + msec) / kMsPerDay;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime dt;
  if (!TryEncodeDate(year, month, day, dt)) throw ConvertError(u"Invalid argument to date encode");
  return dt;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
  TDateTime dt;
  if (!TryEncodeTime(hour, minute, second, msec, dt)) throw ConvertError(u"Invalid argument to time encode");
  return dt;
}

void DecodeDate(TDateTime dt, int& year, int& month, int& day) {
  int64_t days, ms;
  Split(dt, days, ms);
  CivilFromDays(days - kUnixEpochDays, year, month, day);
}

void DecodeTime(TDateTime dt, int& hour, int& minute, int& second, int& msec) {
  int64_t days, ms;
  Split(dt, days, ms);
  msec = static_cast<int>(ms % 1000);
  second = static_cast<int>(ms / 1000 % 60);
  minute = static_cast<int>(ms / 60000 % 60);
  hour = static_cast<int>(ms / 3600000);
}

int DayOfWeek(TDateTime dt) {
  int64_t days, ms;
  Split(dt, days, ms);
  return static_cast<int>(((days + 6) % 7 + 7) % 7) + 1;
}

namespace detail {
std::function<TDateTime()>& ClockOverride();
}

TDateTime Now() {
  if (const auto& clock = detail::ClockOverride()) return clock();
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return UnixTimeToLocalDateTime(ts.tv_sec, static_cast<int32_t>(ts.tv_nsec));
}

std::u16string FormatDateTime(std::u16string_view pattern, TDateTime dt) {
  return DateFormatter<char16_t>(pattern, dt).Run();
}

std::string FormatDateTime(std::string_view pattern, TDateTime dt) {
  return DateFormatter<char>(pattern, dt).Run();
}

int StandardBiasMinutes() {
  tzset();
  const time_t now = time(nullptr);
  struct tm t;
  if (!localtime_r(&now, &t)) return 0;
  // Daylight saving moves clocks forward, so the smaller of the January and
  // July offsets is the standard one, in either hemisphere (and for zones
  // whose data marks winter time as the "daylight" one).
  const int64_t year = t.tm_year + 1900LL;
  long offset = t.tm_gmtoff;
  for (int month : {1, 7}) {
    const time_t probe = static_cast<time_t>(DaysFromCivil(year, month, 1) * 86400 + 43200);
    struct tm p;
    if (localtime_r(&probe, &p)) offset = std::min(offset, p.tm_gmtoff);
  }
  return static_cast<int>(-offset / 60);
}

uint64_t TickCountMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

TDateTime UnixTimeToLocalDateTime(int64_t seconds, int32_t nanoseconds) {
  const time_t t = static_cast<time_t>(seconds);
  struct tm lt;
  if (!localtime_r(&t, &lt) || lt.tm_year + 1900LL < 1 || lt.tm_year + 1900LL > 9999)
    throw ConvertError(u"The file time cannot be converted to local time");
  return FromLocalTm(lt, std::clamp<int32_t>(nanoseconds, 0, 999999999) / 1000000);
}

std::u16string FileTimeToLocalText(int64_t seconds) {
  return FormatDateTime(u"yyyy-mm-dd hh:nn:ss", UnixTimeToLocalDateTime(seconds));
}

bool GetFileTimes(std::u16string_view path, TDateTime* created, TDateTime* modified) {
  struct statx st;
  if (statx(AT_FDCWD, ToUtf8(path).c_str(), 0, STATX_MTIME | STATX_BTIME, &st) != 0) return false;
  try {
    const TDateTime m = UnixTimeToLocalDateTime(st.stx_mtime.tv_sec, static_cast<int32_t>(st.stx_mtime.tv_nsec));
    if (modified) *modified = m;
    if (created) {
      *created = (st.stx_mask & STATX_BTIME)
                     ? UnixTimeToLocalDateTime(st.stx_btime.tv_sec, static_cast<int32_t>(st.stx_btime.tv_nsec))
                     : m;
    }
  } catch (const ConvertError&) {
    return false;
  }
  return true;
}

bool GetFileUnixTimes(std::u16string_view path, FileUnixTimes& out) {
  struct statx st;
  if (statx(AT_FDCWD, ToUtf8(path).c_str(), 0, STATX_MTIME | STATX_BTIME, &st) != 0) return false;
  out.modified = st.stx_mtime.tv_sec;
  out.hasCreated = (st.stx_mask & STATX_BTIME) != 0;
  out.created = out.hasCreated ? st.stx_btime.tv_sec : 0;
  return true;
}

}  // namespace rtl
