#include "pdf/core/pd_date.h"

#include "pdf/core/gt_methods.h"

namespace pdf {

TgtPDDate::TgtPDDate(std::string_view Text) {
  gtMethods::TgtDateTimeRec d;
  gtMethods::ParsePDFDate(Text, d);
  FYear = d.Year;
  FMonth = d.Month;
  FDay = d.Day;
  FHour = d.Hour;
  FMinutes = d.Minute;
  FSeconds = d.Second;
}

std::string TgtPDDate::ToString() const {
  gtMethods::TgtDateTimeRec d;
  d.Year = FYear;
  d.Month = FMonth;
  d.Day = FDay;
  d.Hour = FHour;
  d.Minute = FMinutes;
  d.Second = FSeconds;
  return gtMethods::FormatPDFDate(d);
}

}  // namespace pdf
