#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace orvandel::log {

// The locale's short date format with the year written in full: "M/d/yy"
// becomes "M/d/yyyy", "dd.MM.yy" becomes "dd.MM.yyyy". A two-digit year
// cannot tell 2042 from 1942 once the text has left the table: files, the
// clipboard, the command line and the chart carry the year in full.
QString fullYearDateFormat(const QLocale &locale);

QString fullYearDateText(const QDate &date, const QLocale &locale);

// As generalDateText, with the year in full.
QString fullYearDateTimeText(const QDateTime &localTime, const QLocale &locale);

} // namespace orvandel::log
