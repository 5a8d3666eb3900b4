#pragma once
// The dates of the metadata page: what a user types into a date field
// becomes a PDF date with its time zone, and a date stored in a file
// becomes a text the field shows and reads back unchanged.
#include <QString>
#include <optional>
#include <string>

class QLocale;

namespace app {

// "D:YYYYMMDDHHmmSS+HH'mm'" for a typed date: ISO 8601 ("2024-01-31",
// "2024-01-31 13:45", "2024-01-31T13:45:10+02:00"), the locale's short date
// with or without its short time ("31.01.24", "31.01.2024 13:45"), or a PDF
// date ("D:20240131"). A time left out is midnight; a date without a zone is
// local time. Two-digit years fall in 1970 to 2069. Blank text gives an
// empty text (no date); text that is no date gives nothing.
std::optional<std::u16string> PdfDateFromTyped(const QString& typed, const QLocale& locale);

// A stored PDF date as "2024-01-31 13:45:10+02:00" (without the zone when it
// has none); text that is no PDF date stays as it is.
QString TypedFromPdfDate(const std::u16string& stored);

}  // namespace app
