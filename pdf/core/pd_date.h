#pragma once
// A small value object over a PDF date string, set only by its constructor.
#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/core/object.h"

namespace pdf {

class TgtPDDate : public TgtObject {
 public:
  TgtPDDate() = default;
  // Parsed as gtMethods::ParsePDFDate parses into a record of zeros, so a
  // date without an hour reads Hour 12.
  explicit TgtPDDate(std::string_view Text);

  uint16_t Year() const { return FYear; }
  uint16_t Month() const { return FMonth; }
  uint16_t Day() const { return FDay; }
  uint16_t Hour() const { return FHour; }
  uint16_t Minutes() const { return FMinutes; }
  uint16_t Seconds() const { return FSeconds; }

  // "D:" date text of the fields, without a time zone.
  std::string ToString() const;

 private:
  uint16_t FYear = 0, FMonth = 0, FDay = 0, FHour = 0, FMinutes = 0, FSeconds = 0;
};

}  // namespace pdf
