// The date and time settings and the settable clock.
#include "platform/rtl/date_settings.h"

namespace rtl {

namespace detail {
// Read by Now() in datetime.cpp.
std::function<TDateTime()>& ClockOverride() {
  static std::function<TDateTime()> clock;
  return clock;
}
}  // namespace detail

DateTimeSettings& SystemDateTimeSettings() {
  static DateTimeSettings settings;
  return settings;
}

void SetClock(std::function<TDateTime()> Clock) { detail::ClockOverride() = std::move(Clock); }

}  // namespace rtl
