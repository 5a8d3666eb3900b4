#pragma once
// The system's date and time display settings (the short and long date and
// time patterns, in FormatDateTime's pattern letters), with the en-US values
// as defaults, and a clock that tests can set so that texts made from the
// current time are predictable.
#include <functional>
#include <string>

#include "platform/rtl/datetime.h"

namespace rtl {

struct DateTimeSettings {
  std::u16string ShortDateFormat = u"m/d/yyyy";
  std::u16string LongDateFormat = u"dddd, mmmm d, yyyy";
  std::u16string ShortTimeFormat = u"h:nn ampm";
  std::u16string LongTimeFormat = u"h:nn:ss ampm";
};

// The process's settings; changed only by tests and at start-up.
DateTimeSettings& SystemDateTimeSettings();

// Now() answers Clock() while one is set; an empty function restores the
// real clock.
void SetClock(std::function<TDateTime()> Clock);

}  // namespace rtl
