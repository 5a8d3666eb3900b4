#include "app/pdf_dates.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

namespace app {

namespace {

// A wall-clock time, at an offset from UTC in seconds or, without one, local.
struct Moment {
  QDate date;
  QTime time;
  std::optional<int> offset;
};

int Number(const QRegularExpressionMatch& m, int group, int absent) {
  return m.capturedLength(group) > 0 ? m.captured(group).toInt() : absent;
}

std::optional<Moment> Checked(QDate date, QTime time, std::optional<int> offset) {
  if (!date.isValid() || !time.isValid() || date.year() < 1 || date.year() > 9999) return std::nullopt;
  if (offset && std::abs(*offset) >= 24 * 3600) return std::nullopt;
  return Moment{date, time, offset};
}

// "D:YYYY[MM[DD[HH[mm[SS]]]]][Z|+HH'mm'|-HH'mm']", the "D:" optional as
// many writers leave it out.
std::optional<Moment> FromPdfForm(const QString& text) {
  static const QRegularExpression form(
      R"(^(?:D:)?(\d{4})(\d{2})?(\d{2})?(\d{2})?(\d{2})?(\d{2})?(?:([Zz+-])(?:(\d{2})'?(?:(\d{2})'?)?)?)?$)");
  const QRegularExpressionMatch m = form.match(text);
  if (!m.hasMatch()) return std::nullopt;
  std::optional<int> offset;
  if (m.capturedLength(7) > 0) {
    const int sign = m.captured(7) == u"-" ? -1 : 1;
    offset = m.captured(7).compare(u"z", Qt::CaseInsensitive) == 0
                 ? 0
                 : sign * (Number(m, 8, 0) * 3600 + Number(m, 9, 0) * 60);
  }
  return Checked(QDate(Number(m, 1, 0), Number(m, 2, 1), Number(m, 3, 1)),
                 QTime(Number(m, 4, 0), Number(m, 5, 0), Number(m, 6, 0)), offset);
}

std::optional<Moment> FromIso(const QString& text) {
  static const QRegularExpression iso(
      R"(^(\d{4})-(\d{2})-(\d{2})(?:[Tt ]\s*(\d{2}):(\d{2})(?::(\d{2})(?:[.,]\d+)?)?\s*([Zz]|[+-]\d{2}(?::?\d{2})?)?)?$)");
  const QRegularExpressionMatch m = iso.match(text);
  if (!m.hasMatch()) return std::nullopt;
  std::optional<int> offset;
  if (m.capturedLength(7) > 0) {
    const QString zone = m.captured(7);
    const QString digits = QString(zone).remove(u':');
    offset = zone.compare(u"z", Qt::CaseInsensitive) == 0
                 ? 0
                 : (zone[0] == u'-' ? -1 : 1) * (digits.mid(1, 2).toInt() * 3600 + digits.mid(3, 2).toInt() * 60);
  }
  return Checked(QDate(Number(m, 1, 0), Number(m, 2, 0), Number(m, 3, 0)),
                 QTime(Number(m, 4, 0), Number(m, 5, 0), Number(m, 6, 0)), offset);
}

// The locale's short date, alone or followed by its short time (also with
// seconds). A four-digit year is tried before the locale's two digits.
std::optional<Moment> FromLocale(const QString& text, const QLocale& locale) {
  const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
  QStringList dates;
  if (!shortDate.contains(QStringLiteral("yyyy"))) dates << QString(shortDate).replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
  dates << shortDate;
  const QString shortTime = locale.timeFormat(QLocale::ShortFormat);
  QStringList times{shortTime};
  if (!shortTime.contains(QStringLiteral("ss"))) times << QString(shortTime).replace(QStringLiteral("mm"), QStringLiteral("mm:ss"));
  for (const QString& dateFormat : dates) {
    QDateTime parsed;
    for (const QString& timeFormat : times) {
      parsed = locale.toDateTime(text, dateFormat + u' ' + timeFormat);
      if (parsed.isValid()) break;
    }
    if (!parsed.isValid()) parsed = QDateTime(locale.toDate(text, dateFormat), QTime(0, 0));
    if (!parsed.isValid()) continue;
    QDate date = parsed.date();
    // Qt reads "24" for "yyyy" as the year 24: the locale's two digits decide.
    if (dateFormat != shortDate && date.year() < 1000) continue;
    // Two digits read as 19yy.
    if (!dateFormat.contains(QStringLiteral("yyyy")) && date.year() < 1970) date = date.addYears(100);
    return Checked(date, parsed.time(), std::nullopt);
  }
  return std::nullopt;
}

std::u16string PdfDate(const Moment& m) {
  int offset = 0;
  if (m.offset) {
    offset = *m.offset;
  } else {
    // A local time the clock skips keeps the zone of that day's noon.
    QDateTime local(m.date, m.time);
    if (!local.isValid()) local = QDateTime(m.date, QTime(12, 0));
    offset = local.offsetFromUtc();
  }
  const int a = std::abs(offset);
  char text[40];
  std::snprintf(text, sizeof text, "D:%04d%02d%02d%02d%02d%02d%c%02d'%02d'", m.date.year(), m.date.month(),
                m.date.day(), m.time.hour(), m.time.minute(), m.time.second(), offset < 0 ? '-' : '+', a / 3600,
                a % 3600 / 60);
  return QString::fromLatin1(text).toStdU16String();
}

}  // namespace

std::optional<std::u16string> PdfDateFromTyped(const QString& typed, const QLocale& locale) {
  const QString text = typed.trimmed();
  if (text.isEmpty()) return std::u16string();
  std::optional<Moment> m = FromIso(text);
  if (!m) m = FromPdfForm(text);
  if (!m) m = FromLocale(text, locale);
  if (!m) return std::nullopt;
  return PdfDate(*m);
}

QString TypedFromPdfDate(const std::u16string& stored) {
  const QString text = QString::fromStdU16String(stored).trimmed();
  const std::optional<Moment> m = FromPdfForm(text);
  if (!m) return QString::fromStdU16String(stored);
  QString shown = m->date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + m->time.toString(QStringLiteral("HH:mm:ss"));
  if (m->offset) {
    const int a = std::abs(*m->offset);
    shown += QStringLiteral("%1%2:%3")
                 .arg(QChar(*m->offset < 0 ? u'-' : u'+'))
                 .arg(a / 3600, 2, 10, QLatin1Char('0'))
                 .arg(a % 3600 / 60, 2, 10, QLatin1Char('0'));
  }
  return shown;
}

}  // namespace app
