#pragma once
// Dates and times as the runtime counts them: a double of days since
// 1899-12-30 00:00, the fraction being the time of day. Local time unless a
// name says otherwise.
#include <cstdint>
#include <string>
#include <string_view>

namespace rtl {

using TDateTime = double;

// Years 1..9999. The Encode forms raise ConvertError on a value out of range.
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& out);
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);

// A value outside years 1..9999 (or NaN) raises ConvertError. The time of a
// negative value is its fraction's magnitude: -1.25 is 1899-12-29 06:00.
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
void DecodeTime(TDateTime dt, int& hour, int& minute, int& second, int& msec);
// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime dt);

TDateTime Now();

// The English names FormatDateTime prints: months 1..12, days of the week
// 1 = Sunday .. 7 (as DayOfWeek gives them). Out of range gives "".
const char* LongMonthName(int month);
const char* ShortMonthName(int month);
const char* LongDayName(int dayOfWeek);
const char* ShortDayName(int dayOfWeek);

// Pattern letters, case-insensitive: y/yy, yyyy; m, mm, mmm, mmmm (minutes
// right after an h); d, dd, ddd, dddd; h, hh (12-hour when am/pm, a/p or
// ampm follows); n, nn; s, ss; z, zzz; am/pm, a/p, ampm. "/" and ":" stand
// as they are; text in single or double quotes is copied without the quotes;
// every other character is copied. Names are English.
std::u16string FormatDateTime(std::u16string_view pattern, TDateTime dt);
std::string FormatDateTime(std::string_view pattern, TDateTime dt);

// Minutes to add to local standard time to get UTC (UTC+1 gives -60), from
// the zone's standard offset: daylight saving time never counts.
int StandardBiasMinutes();

// Monotonic milliseconds since an arbitrary start; never wraps in practice.
uint64_t TickCountMs();

// A file system time (seconds and nanoseconds since 1970-01-01 UTC) as local
// time; ConvertError when the time cannot be converted.
TDateTime UnixTimeToLocalDateTime(int64_t seconds, int32_t nanoseconds = 0);
// The same as "yyyy-mm-dd hh:nn:ss".
std::u16string FileTimeToLocalText(int64_t seconds);

// The creation (birth) and last-write times of a file as local times; the
// creation time is the last-write time where the file system keeps none.
// False when the file cannot be examined.
bool GetFileTimes(std::u16string_view path, TDateTime* created, TDateTime* modified);

// The last-write and creation (birth) times of a file in seconds since
// 1970-01-01 UTC, as FileTimeToLocalText takes them. hasCreated is false
// where the file system records no creation time. False when the file
// cannot be examined.
struct FileUnixTimes {
  int64_t modified = 0;
  int64_t created = 0;
  bool hasCreated = false;
};
bool GetFileUnixTimes(std::u16string_view path, FileUnixTimes& out);

}  // namespace rtl
