#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/support/test_support.h"

using namespace rtl;

namespace {

// Sets TZ for one test and puts the old value back.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    Set(zone);
  }
  ~ScopedTimeZone() { Set(old_ ? old_->c_str() : nullptr); }
  static void Set(const char* zone) {
    if (zone) setenv("TZ", zone, 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, ms);
}

}  // namespace

TEST(DateTime, EncodesDaysFrom1899_12_30) {
  struct Case {
    int y, m, d;
    double days;
  } cases[] = {
      {1899, 12, 30, 0}, {1900, 1, 1, 2},      {1970, 1, 1, 25569},  {2000, 1, 1, 36526},
      {2024, 2, 29, 45351}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.days) << c.y << "-" << c.m << "-" << c.d;
    int y, m, d;
    DecodeDate(c.days, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
  }
  EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
  EXPECT_EQ(DayOfWeek(0), 7);  // a Saturday
  EXPECT_EQ(DayOfWeek(At(2021, 10, 27)), 4);
}

TEST(DateTime, RejectsInvalidParts) {
  EXPECT_THROW(EncodeDate(2023, 2, 29), ConvertError);
  EXPECT_THROW(EncodeDate(1900, 2, 29), ConvertError);  // not a leap year
  EXPECT_THROW(EncodeDate(0, 1, 1), ConvertError);
  EXPECT_THROW(EncodeDate(2020, 13, 1), ConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), ConvertError);
  EXPECT_THROW(EncodeTime(0, 60, 0, 0), ConvertError);
  EXPECT_THROW(EncodeTime(0, 0, 0, 1000), ConvertError);
  int a, b, c, d;
  for (double bad : {double(NAN), 1e10, -1e10, -693594.0}) {
    EXPECT_THROW(DecodeDate(bad, a, b, c), ConvertError) << bad;
    EXPECT_THROW(DecodeTime(bad, a, b, c, d), ConvertError) << bad;
    EXPECT_THROW(FormatDateTime(u"yyyy", bad), ConvertError) << bad;
  }
}

TEST(DateTime, DecodesTimesIncludingNegativeAndCarriedValues) {
  int h, n, s, ms, y, m, d;
  DecodeTime(At(2021, 10, 27, 14, 30, 5, 123), h, n, s, ms);
  EXPECT_EQ((h * 100 + n) * 100 + s, 143005);
  EXPECT_EQ(ms, 123);
  // Before 1899-12-30 the fraction still counts forward from midnight.
  DecodeDate(-1.25, y, m, d);
  DecodeTime(-1.25, h, n, s, ms);
  EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
  EXPECT_EQ(h, 6);
  // A time that rounds up to midnight belongs to the next day.
  const TDateTime almost = EncodeDate(2021, 1, 1) + 0.9999999999;
  EXPECT_EQ(FormatDateTime(u"yyyy-mm-dd hh:nn:ss.zzz", almost), u"2021-01-02 00:00:00.000");
}

TEST(DateTime, FormatsPatterns) {
  const TDateTime dt = At(2021, 10, 27, 14, 30, 5, 7);
  struct Case {
    const char16_t* pattern;
    const char16_t* text;
  } cases[] = {
      {u"yyyymmddhhnnss", u"20211027143005"},
      {u"yyyy-mm-dd hh:nn:ss.zzz", u"2021-10-27 14:30:05.007"},
      {u"d/m/yy z", u"27/10/21 7"},
      {u"ddd dddd mmm mmmm", u"Wed Wednesday Oct October"},
      {u"YYYY MM DD", u"2021 10 27"},
      {u"h:mm am/pm", u"2:30 pm"},  // m after h is the minute
      {u"hh:nn AM/PM", u"02:30 PM"},
      {u"h a/p, h ampm", u"2 p, 2 PM"},
      {u"'at' hh\"h\" yyyy\u5e74", u"at 14h 2021\u5e74"},
      {u"'am/pm' hh", u"am/pm 14"},  // a quoted marker keeps the 24-hour clock
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.pattern, dt), c.text) << rtl::ToUtf8(c.pattern);
  EXPECT_EQ(FormatDateTime(u"h am/pm", At(2021, 1, 1, 0, 15)), u"12 am");
  EXPECT_EQ(FormatDateTime(u"h am/pm", At(2021, 1, 1, 12, 15)), u"12 pm");
  EXPECT_EQ(FormatDateTime("yyyymmdd", dt), "20211027");
}

TEST(DateTime, StandardBiasIgnoresDaylightSaving) {
  struct Case {
    const char* zone;
    int bias;
  } cases[] = {
      {"UTC", 0},
      {"Europe/Berlin", -60},
      {"America/New_York", 300},
      {"America/St_Johns", 210},
      {"Asia/Kolkata", -330},
      {"Asia/Kathmandu", -345},
      {"Australia/Sydney", -600},  // daylight saving in January
      {"Europe/Dublin", 0},        // winter time is the zone data's "daylight" one
  };
  for (const Case& c : cases) {
    ScopedTimeZone tz(c.zone);
    EXPECT_EQ(StandardBiasMinutes(), c.bias) << c.zone;
  }
}

TEST(DateTime, FileTimesAsLocalTime) {
  {
    ScopedTimeZone tz("UTC");
    EXPECT_EQ(UnixTimeToLocalDateTime(0), 25569);
    EXPECT_EQ(FileTimeToLocalText(0), u"1970-01-01 00:00:00");
  }
  ScopedTimeZone tz("Europe/Berlin");
  EXPECT_EQ(FileTimeToLocalText(1625097600), u"2021-07-01 02:00:00");  // summer time
  EXPECT_EQ(FileTimeToLocalText(1609459200), u"2021-01-01 01:00:00");

  const auto file = testsupport::MakeTempDir("ft") / "f.txt";
  testsupport::WriteFile(file, "x");
  struct timespec times[2] = {{1625097600, 0}, {1625097600, 500000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  TDateTime created = 0, modified = 0;
  ASSERT_TRUE(GetFileTimes(FromUtf8(file.string()), &created, &modified));
  EXPECT_EQ(FormatDateTime(u"yyyy-mm-dd hh:nn:ss.zzz", modified), u"2021-07-01 02:00:00.500");
  EXPECT_GT(created, 0);
  EXPECT_FALSE(GetFileTimes(u"/no/such/file", &created, &modified));
}

TEST(DateTime, FileUnixTimesTellWhetherABirthTimeIsKnown) {
  const auto file = testsupport::MakeTempDir("fu") / "f.txt";
  testsupport::WriteFile(file, "x");
  struct timespec times[2] = {{1609459200, 0}, {1625097600, 900000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  FileUnixTimes t;
  ASSERT_TRUE(GetFileUnixTimes(FromUtf8(file.string()), t));
  EXPECT_EQ(t.modified, 1625097600);
  // Where a birth time is kept it is the real one, never the changed mtime.
  if (t.hasCreated) {
    EXPECT_GT(t.created, 1625097600);
  }
  EXPECT_FALSE(GetFileUnixTimes(u"/no/such/file", t));
}

TEST(DateTime, NowIsTheLocalClock) {
  ScopedTimeZone tz("Asia/Kolkata");
  const TDateTime utcNow = 25569 + time(nullptr) / 86400.0;
  EXPECT_NEAR(Now() - utcNow, 330.0 / 1440, 5.0 / 86400);
}
